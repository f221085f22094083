/*
 * Puts the pattern images into the line-type picker and takes them back when it closes; choosing
 * is left to NamePickerDlg.
 */
#include "dialogs/static_bitmap.h"
#include "dialogs/vek_st_ltype_dlg.h"
#include "pens/pens.h"
#include "res/resource.h"

VekStLTypeDlg::VekStLTypeDlg(CWnd* parent)
    : NamePickerDlg(IDD_LTYPE_PICKER, parent, "LINETYPE01", LineTypeCtrlIdOf, LineTypeNameOfCtrl,
                    ArrowsAcross::ThroughList) {}

BOOL VekStLTypeDlg::OnInitDialog() {
    const BOOL focusLeftToTheSystem = NamePickerDlg::OnInitDialog();
    for (int row = 1; row <= kLineTypeTable.count; ++row) {
        const char* name = LineTypeTable::RowAt(row).mName;
        SetStaticBitmap(GetDlgItem(LineTypeCtrlIdOf(name)), LineTypeBitmapOf(name));
        // A row past the tenth would still get its image, but mImages has no element to subclass
        // for it.
        if (row <= kLineTypeCount) {
            mImages[row - 1].SubclassDlgItem(LineTypeCtrlIdOf(name), GetSafeHwnd());
        }
    }
    return focusLeftToTheSystem;
}

void VekStLTypeDlg::OnDestroy() {
    // The controls do not delete the images they were given.
    for (int row = 1; row <= kLineTypeTable.count; ++row) {
        // Walks the same rows as OnInitDialog, so each control given an image is visited.
        ReleaseStaticBitmap(GetDlgItem(LineTypeCtrlIdOf(LineTypeTable::RowAt(row).mName)));
    }
}
