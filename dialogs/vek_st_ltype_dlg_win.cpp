#include "dialogs/static_bitmap.h"
#include "dialogs/vek_st_ltype_dlg.h"
#include "pens/pens.h"
#include "res/resource.h"

namespace {

const char* LineTypeNameOfControl(int controlId) {
    for (int row = 1; row <= kLineTypeTable.count; ++row) {
        const char* name = LineTypeTable::RowAt(row).mName;
        if (LineTypeCtrlIdOf(name) == controlId) {
            return name;
        }
    }
    return nullptr;
}

} // namespace

VekStLTypeDlg::VekStLTypeDlg(CWnd* parent) : NamePickerDlg(IDD_LTYPE_PICKER, parent, "LINETYPE01", LineTypeCtrlIdOf) {}

BOOL VekStLTypeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int row = 1; row <= kLineTypeTable.count; ++row) {
        const char* name = LineTypeTable::RowAt(row).mName;
        SetStaticBitmap(GetDlgItem(LineTypeCtrlIdOf(name)), LineTypeBitmapOf(name));
        if (row <= kLineTypeCount) {
            mImages[row - 1].SubclassDlgItem(LineTypeCtrlIdOf(name), GetSafeHwnd());
        }
    }
    return TRUE;
}

void VekStLTypeDlg::OnDestroy() {
    // The controls do not delete the images they were given.
    for (int row = 1; row <= kLineTypeTable.count; ++row) {
        ReleaseStaticBitmap(GetDlgItem(LineTypeCtrlIdOf(LineTypeTable::RowAt(row).mName)));
    }
}

// As the colour picker's swatches: each picker keeps its own handler names.
bool VekStLTypeDlg::OnCommand(int id, int code) {
    if (const char* name = LineTypeNameOfControl(id)) {
        switch (code) {
        case STN_CLICKED:
            OnLineTypeClicked(name);
            return true;
        case STN_DBLCLK:
            OnLineTypeDblClk(name);
            return true;
        default:
            return false;
        }
    }
    return CDialog::OnCommand(id, code);
}

void VekStLTypeDlg::OnLineTypeClicked(std::string_view name) { SelectName(name); }

void VekStLTypeDlg::OnLineTypeDblClk(std::string_view name) {
    SelectName(name);
    OnOK();
}
