// Window searches for this process's dialogs.
#include "sim/win/own_dialog.h"

namespace sim {
namespace {

// The first window that enumerate hands out and match accepts; nothing is
// allocated, so that the searches stay noexcept.
template <typename Enumerate, typename Match> HWND FirstWindow(Enumerate enumerate, const Match& match) noexcept {
    // The system's callback is a plain function pointer and cannot capture, so the predicate and
    // the result travel through its LPARAM. The struct lives on the stack, which is enough as the
    // enumeration finishes before this returns.
    struct Search {
        const Match& match;
        HWND found = nullptr;
    } search{match};
    enumerate(
        [](HWND window, LPARAM param) noexcept -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (!s->match(window)) {
                return TRUE;
            }
            s->found = window;
            // FALSE stops the enumeration at the first match; without one, found stays null.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// With enabledOnly, a dialog disabled by a modal box of its own is passed over.
HWND FirstDialog(bool enabledOnly) noexcept {
    // The first in z-order is in front.
    return FirstWindow([](WNDENUMPROC visit, LPARAM param) { ::EnumWindows(visit, param); },
                       [&](HWND window) { return IsOwnDialog(window) && (!enabledOnly || ::IsWindowEnabled(window)); });
}

} // namespace

bool HasClass(HWND window, const wchar_t* name) noexcept {
    // Zeroed, so that a failed call leaves no name and matches no class.
    wchar_t found[128] = {};
    ::GetClassNameW(window, found, 128);
    return ::lstrcmpiW(found, name) == 0;
}

bool IsOwnDialog(HWND window) noexcept {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    return pid == ::GetCurrentProcessId() && ::IsWindowVisible(window) && HasClass(window, L"#32770");
}

HWND FrontDialog() noexcept { return FirstDialog(true); }

HWND AnyOpenDialog() noexcept { return FirstDialog(false); }

bool HiddenDialogOnThread(DWORD threadId, HWND except) noexcept {
    return FirstWindow([&](WNDENUMPROC visit, LPARAM param) { ::EnumThreadWindows(threadId, visit, param); },
                       [&](HWND window) {
                           return window != except && !::IsWindowVisible(window) && HasClass(window, L"#32770");
                       }) != nullptr;
}

bool Gone(HWND window) noexcept { return !::IsWindow(window) || !::IsWindowVisible(window); }

bool PaintPending(HWND dialog) noexcept {
    // Only asks whether an update region exists: nothing is validated or erased. EnumChildWindows
    // also reaches children of children.
    const auto unpainted = [](HWND window) { return ::GetUpdateRect(window, nullptr, FALSE) != FALSE; };
    return unpainted(dialog) ||
           FirstWindow([&](WNDENUMPROC visit, LPARAM param) { ::EnumChildWindows(dialog, visit, param); }, unpainted) !=
               nullptr;
}

bool SendWithTimeout(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, DWORD_PTR* result, UINT timeoutMs) noexcept {
    // True means the message was processed, even if the window answered 0; that answer is in
    // result.
    return ::SendMessageTimeoutW(window, msg, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, result) != 0;
}

HWND FocusOnThreadOf(HWND window) noexcept {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the size is set. Unlike GetFocus, it can see the focus of
    // another thread.
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

} // namespace sim
