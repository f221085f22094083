/*
 * Finds an owner and a position for modal dialogs. PlaceModalDialog collects the rectangles of
 * dialog, owner and monitor, and CentreInsideWorkArea does the arithmetic on them without calling
 * the system. Coordinates are screen coordinates, which can be negative on a monitor left of or
 * above the primary one.
 */
#include "ui/dialog_placement.h"

HWND DefaultDialogOwner() noexcept {
    HWND active = ::GetActiveWindow();
    if (active == nullptr) {
        return nullptr;
    }
    HWND root = ::GetAncestor(active, GA_ROOT);
    if (root == nullptr) {
        root = active;
    }
    // Gives the root itself when it has no popup open; with a dialog already open over it, the new
    // one is owned by that dialog.
    HWND popup = ::GetLastActivePopup(root);
    return popup != nullptr ? popup : root;
}

RECT CentreInsideWorkArea(const RECT& dialog, const RECT& anchor, const RECT& workArea) noexcept {
    const LONG width = dialog.right - dialog.left;
    const LONG height = dialog.bottom - dialog.top;
    // The difference may be negative: a dialog 400 wide on an anchor from 100 to 400 starts at 100
    // + (300 - 400) / 2 = 50.
    LONG left = anchor.left + ((anchor.right - anchor.left) - width) / 2;
    LONG top = anchor.top + ((anchor.bottom - anchor.top) - height) / 2;
    // Right and bottom first, so that a dialog too large for the work area
    // ends at its left and top edge.
    if (left + width > workArea.right) {
        left = workArea.right - width;
    }
    if (top + height > workArea.bottom) {
        top = workArea.bottom - height;
    }
    // A dialog 1200 wide centred in a work area from 0 to 1000 starts at -100, is moved to -200 by
    // the right edge, and ends at 0 here.
    if (left < workArea.left) {
        left = workArea.left;
    }
    if (top < workArea.top) {
        top = workArea.top;
    }
    return RECT{left, top, left + width, top + height};
}

void PlaceModalDialog(HWND dialog) noexcept {
    RECT rect{};
    if (!::GetWindowRect(dialog, &rect)) {
        return;
    }
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    // A hidden or minimised owner is nothing to centre on.
    const bool onOwner = owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(::MonitorFromWindow(onOwner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    RECT anchor = monitor.rcWork;
    if (onOwner && !::GetWindowRect(owner, &anchor)) {
        anchor = monitor.rcWork;
    }
    const RECT placed = CentreInsideWorkArea(rect, anchor, monitor.rcWork);
    if (placed.left != rect.left || placed.top != rect.top) {
        ::SetWindowPos(dialog, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
