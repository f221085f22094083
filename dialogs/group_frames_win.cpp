/*
 * Collects the dialog's group boxes and left-aligned statics, then narrows the texts that cross a
 * frame. Both lists are filled before any comparison, so the order of the child windows does not
 * matter.
 */
#include "dialogs/group_frames.h"

#include <vector>

namespace {

bool IsClass(HWND window, const wchar_t* name) {
    // A longer class name is cut to 15 characters and still cannot equal the short names asked
    // for.
    wchar_t cls[16] = {};
    ::GetClassNameW(window, cls, 16);
    return ::lstrcmpiW(cls, name) == 0;
}

RECT RectInDialog(HWND dialog, HWND control) {
    // The rectangle is mapped from screen to dialog coordinates as two points, its opposite
    // corners.
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

} // namespace

void KeepTextsInsideGroupBoxes(HWND dialog) noexcept {
    std::vector<RECT> frames;
    std::vector<HWND> texts;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if (IsClass(child, L"Button") && (style & BS_TYPEMASK) == BS_GROUPBOX) {
            frames.push_back(RectInDialog(dialog, child));
        } else if (IsClass(child, L"Static") && (style & SS_TYPEMASK) == SS_LEFT) {
            texts.push_back(child);
        }
    }
    // The frame line is an edge drawn inside the group box's right side.
    const LONG line = ::GetSystemMetrics(SM_CXEDGE);
    for (HWND text : texts) {
        const RECT r = RectInDialog(dialog, text);
        for (const RECT& frame : frames) {
            const POINT start{r.left, r.top};
            // With a frame ending at 200, an edge of 2 and a text from 150 to 210, the new width
            // is 48.
            if (::PtInRect(&frame, start) && r.right > frame.right - line) {
                ::SetWindowPos(text, nullptr, 0, 0, frame.right - line - r.left, r.bottom - r.top,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
}
