// The harness as a native program: the module is linked in statically.
#include "plugin/commands.h"
#include "sim/harness.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return sim::RunHarness(args, [](const std::string& modulePath, std::string& error) -> sim::StartupFunc {
        if (!modulePath.empty()) {
            error = "--module needs the Windows build of the harness";
            return nullptr;
        }
        return &Startup;
    });
}
