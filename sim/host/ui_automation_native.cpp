// The dialogs are real windows only in the Windows build.
#include "sim/host/ui_automation.h"

namespace sim {

bool StartUiAutomation(const std::string&, std::string& error) {
    error = "dialog automation needs the Windows build of the harness";
    return false;
}

bool FinishUiAutomation(std::string& error) {
    error.clear();
    return true;
}

} // namespace sim
