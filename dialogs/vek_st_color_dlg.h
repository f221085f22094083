// The colour picker "Color Property": sixteen swatches, the chosen one framed in red.
#pragma once

#include "dialogs/name_picker_dlg.h"
#include "dialogs/static_bk_color.h"

// A click on a swatch and a double-click (OnSwatchClicked, OnSwatchDblClk)
// are NamePickerDlg's: the two pickers handle them alike.
class VekStColorDlg : public NamePickerDlg {
  public:
    explicit VekStColorDlg(CWnd* parent);

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    static constexpr int kSwatchCount = 16;

    StaticBkColor mSwatches[kSwatchCount];
};
