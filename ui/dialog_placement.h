// Where a modal dialog goes when it does not place itself: centred on its
// owner (on the work area when it has none), then moved just enough to lie
// inside the work area of that monitor.
#pragma once

#include <windows.h>

// The owner a dialog built without a parent gets: the root of the window
// that is active on this thread, or that root's last active popup; null
// when no window of this thread is active.
HWND DefaultDialogOwner() noexcept;

// dialog keeps its size; anchor is what it is centred on. A dialog larger
// than the work area keeps its top left corner (and caption) inside it.
RECT CentreInsideWorkArea(const RECT& dialog, const RECT& anchor, const RECT& workArea) noexcept;

// Moves the dialog window as above, by its owner and its monitor.
void PlaceModalDialog(HWND dialog) noexcept;
