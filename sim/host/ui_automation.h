// Dialog automation for `vekhost --ui`: drives the module's real dialog
// windows from a second thread with real window messages.
#pragma once

#include <string>

namespace sim {

// Starts the automation thread for a --ui script (sim/host/ui_script.h,
// parsed there; @FILE is read by the harness). Each command
// acts on the dialog that is in front at that moment (the enabled top-level
// dialog of this process), waiting for one to appear; a control that is
// disabled or hidden is refused, as a user could not reach it, and a
// dialog still open after the last command fails the script. Returns false
// with error set when the script does not parse or, natively, as there
// are no windows.
bool StartUiAutomation(const std::string& script, std::string& error);

// Waits for the thread to finish; false when a command failed (error set),
// or when commands were left unrun because no dialog came.
bool FinishUiAutomation(std::string& error);

} // namespace sim
