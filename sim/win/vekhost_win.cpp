// vekhost.exe: loads VekLib.dll from beside itself and runs its harness
// with the command line as UTF-8; --version answers without the harness.
#include "sim/win/win_owners.h"
#include "sim/win/win_text.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef VORTANE_VERSION
#error "VORTANE_VERSION names the release this host belongs to (set by CMake)"
#endif

using sim::UniqueModule;

namespace {

using UniqueArgv = UniqueHandle<CloseTraits<LPWSTR*, ::LocalFree>>;

using SimHostMainFunc = int (*)(int, const char* const*);

// The module's version as Windows reads it from the file (what its
// properties show): the FileVersion text of its first language block, or
// why there is none.
std::string DescribeModuleVersion(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        const DWORD error = ::GetLastError();
        // Tells a readable file that carries no version data from one that could not be read,
        // which is reported with its error number.
        return error == ERROR_RESOURCE_TYPE_NOT_FOUND || error == ERROR_RESOURCE_DATA_NOT_FOUND
                   ? "no version resource"
                   : "cannot be read (error " + std::to_string(error) + ")";
    }
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        return "cannot be read (error " + std::to_string(::GetLastError()) + ")";
    }
    struct Translation {
        WORD language;
        WORD codePage;
    };
    // VerQueryValueW sets this to point into block rather than to a copy, so block has to live
    // until the text has been converted at the end.
    void* found = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &found, &length) ||
        length < sizeof(Translation)) {
        return "no language block";
    }
    const auto* first = static_cast<const Translation*>(found);
    wchar_t query[64];
    // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\FileVersion. Four
    // digits per WORD make the path 36 characters long, well within the 64.
    std::swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", first->language, first->codePage);
    if (!::VerQueryValueW(block.data(), query, &found, &length) || length == 0) {
        return "no FileVersion";
    }
    return sim::Utf8FromWide(static_cast<const wchar_t*>(found));
}

// vekhost --version [--module PATH]: the host's release and the version of
// the module it would load.
int PrintVersions(const std::vector<std::string>& args) {
    std::wstring module = sim::ProgramFolder() + L"\\Vortane.dll";
    // args[0] is --version itself, so a module path makes three arguments. A count other than one
    // or three, or a different second word, ends in the usage message.
    if (args.size() == 3 && args[1] == "--module") {
        module = sim::WideFromUtf8(args[2]);
    } else if (args.size() != 1) {
        std::fprintf(stderr, "usage: vekhost --version [--module PATH]\n");
        return 2;
    }
    std::printf("vekhost %s\n", VORTANE_VERSION);
    std::printf("module: %s: %s\n", sim::Utf8FromWide(module).c_str(), DescribeModuleVersion(module).c_str());
    return 0;
}

} // namespace

int main() {
    int argc = 0;
    const UniqueArgv wideArgs(::CommandLineToArgvW(::GetCommandLineW(), &argc));
    if (!wideArgs) {
        std::fprintf(stderr, "vekhost: cannot read the command line\n");
        return 2;
    }
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name, which SimHostMain does not expect in its
    // arguments.
    for (int i = 1; i < argc; ++i) {
        args.push_back(sim::Utf8FromWide(wideArgs.get()[i]));
    }
    // Handled before the library is loaded, so the versions can be printed even when VekLib.dll is
    // absent or broken.
    if (!args.empty() && args[0] == "--version") {
        return PrintVersions(args);
    }
    // Holds pointers into the strings of args, so args must stay unchanged until simHostMain has
    // returned.
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }

    // A full path makes Windows load the copy beside the program instead of searching its usual
    // folders for the name.
    const std::wstring library = sim::ProgramFolder() + L"\\VekLib.dll";
    const UniqueModule vekLib(::LoadLibraryW(library.c_str()));
    if (!vekLib) {
        std::fprintf(stderr, "vekhost: cannot load %s (error %lu)\n", sim::Utf8FromWide(library).c_str(),
                     ::GetLastError());
        return 2;
    }
    // GetProcAddress knows nothing of the signature, so SimHostMainFunc has to be kept in step
    // with the exported function by hand.
    const auto simHostMain =
        reinterpret_cast<SimHostMainFunc>(reinterpret_cast<void*>(::GetProcAddress(vekLib.get(), "SimHostMain")));
    if (simHostMain == nullptr) {
        std::fprintf(stderr, "vekhost: %s has no SimHostMain\n", sim::Utf8FromWide(library).c_str());
        return 2;
    }
    // The array has no null pointer at its end; the count alone bounds it. vekLib is released only
    // after this call returns, so the library stays loaded while its code runs, and the result
    // becomes the exit code.
    return simHostMain(static_cast<int>(argv.size()), argv.data());
}
