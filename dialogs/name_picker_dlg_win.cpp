#include "dialogs/name_picker_dlg.h"
#include "pens/pens.h"
#include "ui/dc_guards.h"
#include "ui/gdi_objects.h"

namespace {

void DrawFrame(HWND dialog, HDC dc, int controlId, COLORREF color) {
    HWND control = ::GetDlgItem(dialog, controlId);
    if (control == nullptr) {
        return;
    }
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    UniquePen pen = MakePen(PS_SOLID, 2, color);
    SelectGuard selectPen(dc, pen.get());
    SelectGuard selectBrush(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, rect.left - 3, rect.top - 3, rect.right + 3, rect.bottom + 3);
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
                             ControlIdToName nameOf)
    : CDialog(templateId, parent), mCurName(std::move(initialName)), mIdOf(idOf), mNameOf(nameOf) {}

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

BOOL NamePickerDlg::PreTranslateMessage(MSG& msg) {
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
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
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
