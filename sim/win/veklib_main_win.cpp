// SimHostMain: the harness inside VekLib.dll, so that the module, loaded the
// way a CAD host loads it, finds its host calls in this very library.
#include "host/unique_handle.h"
#include "sim/host/harness.h"
#include "sim/win/win_owners.h"
#include "sim/win/win_text.h"

#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

using sim::UniqueModule;

namespace {

// Straight to the handle: the C library's stream may be what crashed.
void WriteLine(DWORD stdHandle, const char* line) noexcept {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(stdHandle), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

[[noreturn]] void ReportAndExit(const char* what) noexcept {
    const char* callback = sim::RunningCallback();
    const char* where = *callback != '\0' ? callback : "the harness";
    char line[192];
    std::snprintf(line, sizeof line, "error: %s in %s\n", what, where);
    WriteLine(STD_OUTPUT_HANDLE, line);
    std::snprintf(line, sizeof line, "vekhost: the module failed: %s in %s\n", what, where);
    WriteLine(STD_ERROR_HANDLE, line);
    sim::WriteTraceAfterCrash();
    // Not ExitProcess: the static destructors it runs would work over what
    // the crash left, and one of them ends a running dialog automation
    // thread with a second abort.
    ::TerminateProcess(::GetCurrentProcess(), sim::kExitCrash);
    for (;;) {
    }
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS*) noexcept { ReportAndExit("crash"); }

// The module's C++ runtime ends an escaped exception with abort(); the C
// library (and so this handler) is shared with it.
void ReportAbort(int) noexcept { ReportAndExit("abort"); }

sim::StartupFunc LoadModule(UniqueModule& module, const std::string& modulePath, std::string& error) {
    const std::wstring path =
        modulePath.empty() ? sim::ProgramFolder() + L"\\Vortane.dll" : sim::WideFromUtf8(modulePath);
    module.reset(::LoadLibraryW(path.c_str()));
    if (!module) {
        error =
            "cannot load the module " + sim::Utf8FromWide(path) + " (error " + std::to_string(::GetLastError()) + ")";
        return nullptr;
    }
    const FARPROC startup = ::GetProcAddress(module.get(), "Startup");
    if (startup == nullptr) {
        error = sim::Utf8FromWide(path) + " has no Startup export";
        return nullptr;
    }
    return reinterpret_cast<sim::StartupFunc>(reinterpret_cast<void*>(startup));
}

} // namespace

// argv: the arguments after the program name, UTF-8.
extern "C" int SimHostMain(int argc, const char* const* argv) {
    // Lines go out exactly as written: LF only, UTF-8.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // No error boxes for a missing DLL or a crash: a headless run must end.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(ReportCrash);
    std::signal(SIGABRT, ReportAbort);

    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    UniqueModule module;
    const int code = sim::RunHarness(
        args, [&module](const std::string& path, std::string& error) { return LoadModule(module, path, error); });
    return code;
}
