// The colour picker "Color Property": sixteen swatches, the chosen one framed in red.
#pragma once

#include "dialogs/name_picker_dlg.h"
#include "dialogs/static_bk_color.h"

class VekStColorDlg : public NamePickerDlg {
  public:
    static constexpr int kSwatchCount = 16;

    explicit VekStColorDlg(CWnd* parent);

    StaticBkColor mSwatches[kSwatchCount];

  protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code) override;

  private:
    void OnSwatchClicked(std::string_view name);
    void OnSwatchDblClk(std::string_view name);
};
