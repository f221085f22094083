// Window searches for this process's dialogs.
#include "sim/win/own_dialog.h"

namespace sim {

namespace {

// Every dialog box has this class; read without allocating, for the window searches.
bool IsDialogClass(HWND window) noexcept {
    wchar_t name[128] = {};
    ::GetClassNameW(window, name, 128);
    return ::lstrcmpiW(name, L"#32770") == 0;
}

struct FoundDialog {
    bool enabledOnly = false;
    HWND window = nullptr;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) noexcept {
    auto* found = reinterpret_cast<FoundDialog*>(param);
    if (!IsOwnDialog(window) || (found->enabledOnly && !::IsWindowEnabled(window))) {
        return TRUE;
    }
    found->window = window;
    return FALSE; // the first in z-order is in front
}

HWND FirstDialog(bool enabledOnly) noexcept {
    FoundDialog found{enabledOnly};
    ::EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

struct HiddenDialogs {
    HWND except;
    bool any = false;
};

BOOL CALLBACK FindHiddenDialog(HWND window, LPARAM param) noexcept {
    auto* search = reinterpret_cast<HiddenDialogs*>(param);
    if (window != search->except && !::IsWindowVisible(window) && IsDialogClass(window)) {
        search->any = true;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindUnpainted(HWND window, LPARAM param) noexcept {
    if (::GetUpdateRect(window, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(param) = true;
        return FALSE;
    }
    return TRUE;
}

} // namespace

bool IsOwnDialog(HWND window) noexcept {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    return pid == ::GetCurrentProcessId() && ::IsWindowVisible(window) && IsDialogClass(window);
}

HWND FrontDialog() noexcept { return FirstDialog(true); }

HWND AnyOpenDialog() noexcept { return FirstDialog(false); }

bool HiddenDialogOnThread(DWORD threadId, HWND except) noexcept {
    HiddenDialogs search{except};
    ::EnumThreadWindows(threadId, FindHiddenDialog, reinterpret_cast<LPARAM>(&search));
    return search.any;
}

bool Gone(HWND window) noexcept { return !::IsWindow(window) || !::IsWindowVisible(window); }

bool PaintPending(HWND dialog) noexcept {
    bool pending = ::GetUpdateRect(dialog, nullptr, FALSE) != FALSE;
    if (!pending) {
        ::EnumChildWindows(dialog, FindUnpainted, reinterpret_cast<LPARAM>(&pending));
    }
    return pending;
}

} // namespace sim
