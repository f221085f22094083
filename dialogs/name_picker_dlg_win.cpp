#include "dialogs/name_picker_dlg.h"
#include "pens/pens.h"
#include "ui/dc_guards.h"
#include "ui/gdi_objects.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

void DrawFrame(HWND dialog, HDC dc, int controlId, COLORREF color) {
    HWND control = ::GetDlgItem(dialog, controlId);
    if (control == nullptr) {
        return;
    }
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    // 3 pixels off and 2 wide at 96 DPI, as much larger as the dialog is.
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
    const int offset = ::MulDiv(3, dpi, 96);
    UniquePen pen = MakePen(PS_SOLID, ::MulDiv(2, dpi, 96), color);
    SelectGuard selectPen(dc, pen.get());
    SelectGuard selectBrush(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, rect.left - offset, rect.top - offset, rect.right + offset, rect.bottom + offset);
}

// Which mouse button a press is of (1 left, 2 right, 3 middle), 0 for no press.
int ButtonOf(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        return 2;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return 3;
    default:
        return 0;
    }
}

bool IsNavigationKey(WPARAM key) {
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

LONG CentreX(const RECT& r) { return (r.left + r.right) / 2; }

// The item a key moves to from items[from]. A row is the items with one top;
// up and down go to the next row that way, to its item nearest in column.
size_t TargetOf(const std::vector<RECT>& items, size_t from, WPARAM key, ArrowsAcross across) {
    const size_t last = items.size() - 1;
    switch (key) {
    case VK_HOME:
        return 0;
    case VK_END:
        return last;
    case VK_LEFT:
    case VK_RIGHT: {
        const size_t to = key == VK_LEFT ? (from == 0 ? 0 : from - 1) : std::min(from + 1, last);
        return across == ArrowsAcross::ThroughList || items[to].top == items[from].top ? to : from;
    }
    default: {
        const bool up = key == VK_UP;
        const LONG top = items[from].top;
        std::optional<LONG> row;
        for (const RECT& r : items) {
            if ((up ? r.top < top : r.top > top) && (!row || (up ? r.top > *row : r.top < *row))) {
                row = r.top;
            }
        }
        size_t best = from;
        LONG bestDistance = LONG_MAX;
        for (size_t i = 0; row && i < items.size(); ++i) {
            const LONG distance = std::abs(CentreX(items[i]) - CentreX(items[from]));
            if (items[i].top == *row && distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }
    }
}

} // namespace

void DrawSelectionFrames(HWND dialog, HDC dc, std::string_view prev, std::string_view cur, NameToControlId idOf) {
    if (!prev.empty()) {
        // The dialog's face, not the DC's background (white): the old red frame goes without a trace.
        DrawFrame(dialog, dc, idOf(prev), ::GetSysColor(COLOR_3DFACE));
    }
    if (!cur.empty()) {
        DrawFrame(dialog, dc, idOf(cur), RGB(255, 0, 0));
    }
}

NamePickerDlg::NamePickerDlg(int templateId, CWnd* parent, std::string initialName, NameToControlId idOf,
                             ControlIdToName nameOf, ArrowsAcross across)
    : CDialog(templateId, parent), mCurName(std::move(initialName)), mIdOf(idOf), mNameOf(nameOf), mAcross(across) {}

void NamePickerDlg::SelectName(std::string_view name) {
    if (EqualsNoCase(mCurName, name)) {
        return;
    }
    mPrevName = mCurName;
    mCurName = std::string(name);
    if (GetSafeHwnd() != nullptr) {
        // No erase: the old red frame stays until the next paint covers it.
        InvalidateRect(nullptr, FALSE);
    }
}

BOOL NamePickerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    mOpeningPress = LastMousePress();
    if (HWND selected = GetDlgItem(mIdOf(mCurName))) {
        ::SetFocus(selected);
        return FALSE;
    }
    return TRUE;
}

BOOL NamePickerDlg::PreTranslateMessage(MSG& msg) {
    if (IsOpeningDoubleClick(msg)) {
        return TRUE;
    }
    if (msg.message == WM_KEYDOWN) {
        switch (msg.wParam) {
        case VK_RETURN:
        case VK_SPACE:
            OnOK();
            return TRUE;
        case VK_ESCAPE:
            OnCancel();
            return TRUE;
        default:
            if (IsNavigationKey(msg.wParam) && OnNavigationKey(static_cast<UINT>(msg.wParam))) {
                return TRUE;
            }
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

// The first press after the opening one can be its double-click's second
// half: the same button, within the system's double-click time and distance.
bool NamePickerDlg::IsOpeningDoubleClick(const MSG& msg) {
    const int button = ButtonOf(msg.message);
    if (button == 0) {
        return false;
    }
    const MSG opening = std::exchange(mOpeningPress, MSG{});
    if (ButtonOf(opening.message) != button || msg.time - opening.time > ::GetDoubleClickTime()) {
        return false;
    }
    return std::abs(msg.pt.x - opening.pt.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
           std::abs(msg.pt.y - opening.pt.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

std::vector<HWND> NamePickerDlg::Items() const {
    std::vector<HWND> items;
    for (HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (mNameOf(::GetDlgCtrlID(child)) != nullptr) {
            items.push_back(child);
        }
    }
    return items;
}

// From the item with the focus, or from the selected one while the focus is
// on a button; the keys at the grid's edges stay where they are.
bool NamePickerDlg::OnNavigationKey(UINT key) {
    const std::vector<HWND> items = Items();
    if (items.empty()) {
        return false;
    }
    auto from = std::find(items.begin(), items.end(), ::GetFocus());
    if (from == items.end()) {
        from = std::find(items.begin(), items.end(), GetDlgItem(mIdOf(mCurName)));
    }
    std::vector<RECT> rects(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        ::GetWindowRect(items[i], &rects[i]);
    }
    const size_t start = from == items.end() ? 0 : static_cast<size_t>(from - items.begin());
    HWND target = items[TargetOf(rects, start, key, mAcross)];
    SelectName(mNameOf(::GetDlgCtrlID(target)));
    ::SendMessageW(GetSafeHwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
    // As the dialog manager does for the keys it moves the focus with: the focus cues show.
    ::SendMessageW(GetSafeHwnd(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    return true;
}

bool NamePickerDlg::OnPaint() {
    PaintDc dc(GetSafeHwnd());
    DrawSelectionFrames(GetSafeHwnd(), dc.get(), mPrevName, mCurName, mIdOf);
    return true;
}

bool NamePickerDlg::OnCommand(int id, int code) {
    if (const char* name = mNameOf(id)) {
        switch (code) {
        case STN_CLICKED:
            OnNameClicked(name);
            return true;
        case STN_DBLCLK:
            OnNameDblClk(name);
            return true;
        default:
            return false;
        }
    }
    return CDialog::OnCommand(id, code);
}

void NamePickerDlg::OnNameClicked(std::string_view name) { SelectName(name); }

void NamePickerDlg::OnNameDblClk(std::string_view name) {
    SelectName(name);
    OnOK();
}
