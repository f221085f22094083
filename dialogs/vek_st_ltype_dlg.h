// The line-type picker "Line Type Property": ten pattern images, the chosen one framed in red.
#pragma once

#include "dialogs/name_picker_dlg.h"
#include "ui/keyboard_static.h"

// Declared as VekStColorDlg is; what they share lives in NamePickerDlg.
class VekStLTypeDlg : public NamePickerDlg {
  public:
    static constexpr int kLineTypeCount = 10;

    explicit VekStLTypeDlg(CWnd* parent);

    // The ten images, for the focus cue.
    KeyboardStatic mImages[kLineTypeCount];

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnDestroy() override;

  private:
    void OnLineTypeClicked(std::string_view name);
    void OnLineTypeDblClk(std::string_view name);
};
