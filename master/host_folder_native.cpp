/*
 * Keeps a settable path in a function-local static, built on first use, and cuts it anew for each
 * folder request.
 */
#include "master/host_folder_native.h"
#include "master/master.h"

namespace {

std::string& HostExecutablePath() {
    static std::string path;
    return path;
}

} // namespace

void SetHostExecutablePath(std::string path) { HostExecutablePath() = std::move(path); }

std::string GetHostProgramFolder() { return CutBeforeLastBackslash(HostExecutablePath()); }
