// vekhost.exe: loads VekLib.dll from beside itself and runs its harness
// with the command line as UTF-8.
#include "host/unique_handle.h"
#include "sim/win/win_owners.h"
#include "sim/win/win_text.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

using sim::UniqueModule;

namespace {

using UniqueArgv = UniqueHandle<CloseTraits<LPWSTR*, ::LocalFree>>;

using SimHostMainFunc = int (*)(int, const char* const*);

} // namespace

int main() {
    int argc = 0;
    const UniqueArgv wideArgs(::CommandLineToArgvW(::GetCommandLineW(), &argc));
    if (!wideArgs) {
        std::fprintf(stderr, "vekhost: cannot read the command line\n");
        return 2;
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(sim::Utf8FromWide(wideArgs.get()[i]));
    }
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }

    const std::wstring library = sim::ProgramFolder() + L"\\VekLib.dll";
    const UniqueModule vekLib(::LoadLibraryW(library.c_str()));
    if (!vekLib) {
        std::fprintf(stderr, "vekhost: cannot load %s (error %lu)\n", sim::Utf8FromWide(library).c_str(),
                     ::GetLastError());
        return 2;
    }
    const auto simHostMain =
        reinterpret_cast<SimHostMainFunc>(reinterpret_cast<void*>(::GetProcAddress(vekLib.get(), "SimHostMain")));
    if (simHostMain == nullptr) {
        std::fprintf(stderr, "vekhost: %s has no SimHostMain\n", sim::Utf8FromWide(library).c_str());
        return 2;
    }
    return simHostMain(static_cast<int>(argv.size()), argv.data());
}
