// Which top-level windows are this process's dialogs, for the dialog
// automation and for the input driver, which cancels them after a failure.
#pragma once

#include <windows.h>

namespace sim {

// A visible dialog (class #32770) of this process, enabled or not.
bool IsOwnDialog(HWND window) noexcept;
// The visible, enabled top-level dialog of this process that is in front.
HWND FrontDialog() noexcept;
// A visible dialog of this process, enabled or not.
HWND AnyOpenDialog() noexcept;
// A hidden dialog on this thread other than except: one still being made or ended.
bool HiddenDialogOnThread(DWORD threadId, HWND except) noexcept;
// Destroyed or hidden.
bool Gone(HWND window) noexcept;
// The dialog or one of its controls still has something to paint.
bool PaintPending(HWND dialog) noexcept;
// The window has this class (any case); read without allocating.
bool HasClass(HWND window, const wchar_t* name) noexcept;
// A message to a window of another thread, given up (false) should that
// thread hang.
bool SendWithTimeout(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, DWORD_PTR* result = nullptr,
                     UINT timeoutMs = 5000) noexcept;
// The window with the keyboard focus on the window's thread; null for none.
HWND FocusOnThreadOf(HWND window) noexcept;

} // namespace sim
