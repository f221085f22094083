// The harness as a native program: the module is linked in statically.
#include "master/host_folder_native.h"
#include "plugin/commands.h"
#include "sim/host/harness.h"

#include <algorithm>
#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The module takes the host program's path apart at backslashes, as on
// Windows; the native loader maps them back to slashes.
void SetHostPathFromThisProgram() {
    char path[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return;
    }
    std::string windowsStyle(path, static_cast<size_t>(length));
    std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
    SetHostExecutablePath(windowsStyle);
}

} // namespace

int main(int argc, char** argv) {
    SetHostPathFromThisProgram();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return sim::RunHarness(args, [](const std::string& modulePath, std::string& error) -> sim::StartupFunc {
        if (!modulePath.empty()) {
            error = "--module needs the Windows build of the harness";
            return nullptr;
        }
        return &Startup;
    });
}
