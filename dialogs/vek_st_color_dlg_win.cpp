/*
 * Sets up the colour picker on NamePickerDlg, which is handed the swatch-to-name lookups in both
 * directions.
 */
#include "dialogs/vek_st_color_dlg.h"
#include "pens/pens.h"
#include "res/resource.h"

VekStColorDlg::VekStColorDlg(CWnd* parent)
    : NamePickerDlg(IDD_COLOR_PICKER, parent, "MAINCOLOR01", SwatchIdOf, ColorNameOfSwatch, ArrowsAcross::WithinRow) {}

void VekStColorDlg::DoDataExchange(DataExchange& dx) {
    CDialog::DoDataExchange(dx);
    for (int row = 1; row <= kSwatchCount; ++row) {
        // Table rows count from 1, the swatches from 0.
        dx.Control(SwatchIdOf(ColorTable::RowAt(row).mName), mSwatches[row - 1]);
    }
}
