#include "host/VekLib.h"
#include "master/master.h"
#include "plugin/commands.h"

extern "C" int Startup(intptr_t, intptr_t, intptr_t, intptr_t hostArg) noexcept {
    try {
        const int registered = ::VekCtlRegisterVekLib2(CreateReady, PreStart, NoOpCallback, hostArg);
        if (registered <= 0) {
            return -1;
        }
        BaseFolder = CutBeforeLastBackslash(GetHostProgramFolder());
        return 0;
    } catch (...) {
        return -1;
    }
}

int PreStart() noexcept { return 0; }

void NoOpCallback() noexcept {}
