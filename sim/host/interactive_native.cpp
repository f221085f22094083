// The window exists only in the Windows build of the harness.
#include "sim/host/harness.h"
#include "sim/host/interactive.h"

namespace sim {

bool PrepareInteractive(const InteractiveOptions&, std::string& error) {
    error = "--interactive needs the Windows build of the harness";
    return false;
}

int RunInteractive(Host&, const InteractiveOptions&, std::string& error) {
    error = "--interactive needs the Windows build of the harness";
    return kExitBadInput;
}

} // namespace sim
