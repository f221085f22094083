#include "dialogs/vek_st_color_dlg.h"
#include "pens/pens.h"
#include "res/resource.h"

namespace {

// The colour name of a swatch control, or null for an id that is none.
const char* ColorNameOfSwatch(int controlId) {
    for (int row = 1; row <= kColorTable.count; ++row) {
        const char* name = ColorTable::RowAt(row).mName;
        if (SwatchIdOf(name) == controlId) {
            return name;
        }
    }
    return nullptr;
}

} // namespace

VekStColorDlg::VekStColorDlg(CWnd* parent) : NamePickerDlg(IDD_COLOR_PICKER, parent, "MAINCOLOR01", SwatchIdOf) {}

void VekStColorDlg::DoDataExchange(DataExchange& dx) {
    CDialog::DoDataExchange(dx);
    for (int row = 1; row <= kSwatchCount; ++row) {
        dx.Control(SwatchIdOf(ColorTable::RowAt(row).mName), mSwatches[row - 1]);
    }
}

BOOL VekStColorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

bool VekStColorDlg::OnCommand(int id, int code) {
    if (const char* name = ColorNameOfSwatch(id)) {
        switch (code) {
        case STN_CLICKED:
            OnSwatchClicked(name);
            return true;
        case STN_DBLCLK:
            OnSwatchDblClk(name);
            return true;
        default:
            return false;
        }
    }
    return CDialog::OnCommand(id, code);
}

void VekStColorDlg::OnSwatchClicked(std::string_view name) { SelectName(name); }

void VekStColorDlg::OnSwatchDblClk(std::string_view name) {
    SelectName(name);
    OnOK();
}
