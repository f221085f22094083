// Which top-level windows are this process's dialogs, for the dialog
// automation and for the input driver, which cancels them after a failure.
#pragma once

#include <windows.h>

namespace sim {

// A visible dialog (class #32770) of this process, enabled or not.
bool IsOwnDialog(HWND window) noexcept;

} // namespace sim
