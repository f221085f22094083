// A control's messages routed through a procedure of ours in front of its
// own, by SetWindowLongPtrW: user32 alone, so the module imports nothing
// from COMCTL32 and loads the same whatever copy of it, and whatever
// manifest, its host has. Our layers live no longer than the controls of
// the module's own modal dialogs.
#pragma once

#include <windows.h>

// One layer of ours on a window: the procedure it stands in front of and
// what the layer's procedure works with.
struct WindowSubclass {
    WNDPROC former = nullptr;
    LONG_PTR data = 0;
    // Taken off while another procedure stood in front of it: the layer's
    // procedure passes every message on.
    bool passOn = false;
};

// Puts proc in front of the window's procedure, its layer kept on the
// window under key. False when the window has a layer under key already.
bool InstallWindowSubclass(HWND window, const wchar_t* key, WNDPROC proc, LONG_PTR data) noexcept;

// The window's layer under key, or null.
WindowSubclass* FindWindowSubclass(HWND window, const wchar_t* key) noexcept;

// Takes the layer off: the former procedure goes back when proc is still in
// front; otherwise proc stays in the chain and passes messages on.
void RemoveWindowSubclass(HWND window, const wchar_t* key, WNDPROC proc) noexcept;

// At WM_NCDESTROY: forgets the layer and answers the procedure the message
// goes on to (null when the window had no layer under key).
WNDPROC ForgetWindowSubclass(HWND window, const wchar_t* key, WNDPROC proc) noexcept;
