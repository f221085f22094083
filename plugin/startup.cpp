/*
 * Registers the create callbacks with the host and sets the base folder from the host program's
 * folder.
 */
#include "host/VekLib.h"
#include "master/master.h"
#include "plugin/callback_guard.h"
#include "plugin/commands.h"

extern "C" int Startup(intptr_t, intptr_t, intptr_t, intptr_t hostArg) noexcept {
    return GuardCallback(-1, [hostArg] {
        const int registered = ::VekCtlRegisterVekLib2(CreateReady, PreStart, NoOpCallback, hostArg);
        if (registered <= 0) {
            return -1;
        }
        // Reached only after a successful registration; a refused one leaves BaseFolder as it was.
        BaseFolder = CutBeforeLastBackslash(GetHostProgramFolder());
        return 0;
    });
}

int PreStart() noexcept { return 0; }

void NoOpCallback() noexcept {}
