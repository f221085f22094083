// SimHostMain: the harness inside VekLib.dll, so that the module, loaded the
// way a CAD host loads it, finds its host calls in this very library.
#include "sim/host/harness.h"
#include "sim/win/win_owners.h"
#include "sim/win/win_text.h"

#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string_view>

using sim::UniqueModule;

namespace {

DWORD gMainThread = 0;
// The thread that is writing the report: a second fault ends the process at once.
volatile LONG gReportingThread = 0;

// Straight to the handle: the C library's stream may be what crashed.
void WriteLine(DWORD stdHandle, const char* line) noexcept {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(stdHandle), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

const char* ExceptionName(DWORD code) noexcept {
    static constexpr struct {
        DWORD code;
        const char* name;
    } kNames[] = {{EXCEPTION_ACCESS_VIOLATION, "access violation"},
                  {EXCEPTION_BREAKPOINT, "breakpoint"},
                  {EXCEPTION_SINGLE_STEP, "single step"},
                  {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
                  {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
                  {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
                  {EXCEPTION_INT_OVERFLOW, "integer overflow"},
                  {EXCEPTION_FLT_DIVIDE_BY_ZERO, "floating-point division by zero"},
                  {EXCEPTION_FLT_INVALID_OPERATION, "invalid floating-point operation"},
                  {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
                  {EXCEPTION_IN_PAGE_ERROR, "in-page error"},
                  {EXCEPTION_NONCONTINUABLE_EXCEPTION, "noncontinuable exception"}};
    for (const auto& known : kNames) {
        if (known.code == code) {
            return known.name;
        }
    }
    return "exception";
}

// "Module.dll+0x1a2b", or the bare address when no module holds it.
void DescribeAddress(const void* address, char* out, size_t size) noexcept {
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    char name[MAX_PATH * 3];
    if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<LPCWSTR>(address), &module) &&
        ::GetModuleFileNameW(module, path, MAX_PATH) > 0) {
        const size_t slash = std::wstring_view(path).find_last_of(L"\\/");
        const wchar_t* base = slash == std::wstring_view::npos ? path : path + slash + 1;
        if (::WideCharToMultiByte(CP_UTF8, 0, base, -1, name, sizeof name, nullptr, nullptr) > 0) {
            const auto offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module);
            std::snprintf(out, size, "%s+0x%llx", name, static_cast<unsigned long long>(offset));
            return;
        }
    }
    std::snprintf(out, size, "0x%llx (in no module)",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
}

// A thread other than the main one, by id and where it was started, which
// tells whose thread it is.
void DescribeThread(char* out, size_t size) noexcept {
    const DWORD id = ::GetCurrentThreadId();
    using QueryThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int kThreadStartAddress = 9; // ThreadQuerySetWin32StartAddress
    const auto query = reinterpret_cast<QueryThread>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    void* start = nullptr;
    if (query != nullptr && query(::GetCurrentThread(), kThreadStartAddress, &start, sizeof start, nullptr) == 0 &&
        start != nullptr) {
        char where[MAX_PATH * 3 + 32];
        DescribeAddress(start, where, sizeof where);
        std::snprintf(out, size, "thread 0x%lx (started at %s), not the main thread", id, where);
    } else {
        std::snprintf(out, size, "thread 0x%lx, not the main thread", id);
    }
}

// what: the fault itself; the report adds the thread and the main thread's callback.
[[noreturn]] void ReportAndExit(const char* what) noexcept {
    const LONG self = static_cast<LONG>(::GetCurrentThreadId());
    const LONG reporting = ::InterlockedCompareExchange(&gReportingThread, self, 0);
    if (reporting != 0) {
        if (reporting != self) {
            // The first report ends the process.
            ::Sleep(INFINITE);
        }
        ::TerminateProcess(::GetCurrentProcess(), sim::kExitCrash);
    }
    // Copied first: the main thread may be changing it.
    char callback[96];
    std::snprintf(callback, sizeof callback, "%s", sim::RunningCallback());
    const char* where = callback[0] != '\0' ? callback : "the harness";
    char report[1024];
    if (::GetCurrentThreadId() == gMainThread) {
        std::snprintf(report, sizeof report, "%s on the main thread, in %s", what, where);
    } else {
        char thread[MAX_PATH * 3 + 96];
        DescribeThread(thread, sizeof thread);
        std::snprintf(report, sizeof report, "%s on %s; the main thread is in %s", what, thread, where);
    }
    char line[1100];
    std::snprintf(line, sizeof line, "error: %s\n", report);
    WriteLine(STD_OUTPUT_HANDLE, line);
    std::snprintf(line, sizeof line, "vekhost: %s\n", report);
    WriteLine(STD_ERROR_HANDLE, line);
    sim::WriteTraceAfterCrash(report);
    // Not ExitProcess: the static destructors it runs would work over what
    // the crash left, and one of them ends a running dialog automation
    // thread with a second abort.
    ::TerminateProcess(::GetCurrentProcess(), sim::kExitCrash);
    for (;;) {
    }
}

// Names the fault, its code and the instruction as module+offset, so a
// crash in the module, in the host or in Wine tells itself apart.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) noexcept {
    char what[MAX_PATH * 3 + 160] = "crash";
    const EXCEPTION_RECORD* record = info != nullptr ? info->ExceptionRecord : nullptr;
    if (record != nullptr) {
        char at[MAX_PATH * 3 + 32];
        DescribeAddress(record->ExceptionAddress, at, sizeof at);
        char detail[64] = "";
        if ((record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record->ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
            record->NumberParameters >= 2) {
            const ULONG_PTR access = record->ExceptionInformation[0];
            std::snprintf(detail, sizeof detail, " %s 0x%llx",
                          access == 0   ? "reading"
                          : access == 1 ? "writing"
                                        : "executing",
                          static_cast<unsigned long long>(record->ExceptionInformation[1]));
        }
        std::snprintf(what, sizeof what, "crash: %s%s (0x%08lx) at %s", ExceptionName(record->ExceptionCode), detail,
                      record->ExceptionCode, at);
    }
    ReportAndExit(what);
}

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
    gMainThread = ::GetCurrentThreadId();
    ::SetUnhandledExceptionFilter(ReportCrash);
    std::signal(SIGABRT, ReportAbort);

    const std::vector<std::string> args(argv, argv + argc);
    UniqueModule module;
    return sim::RunHarness(
        args, [&module](const std::string& path, std::string& error) { return LoadModule(module, path, error); });
}
