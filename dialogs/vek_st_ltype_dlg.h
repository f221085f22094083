// The line-type picker "Line Type Property": ten pattern images, the chosen one framed in red.
#pragma once

#include "dialogs/name_picker_dlg.h"
#include "ui/keyboard_static.h"

// Declared as VekStColorDlg is: each picker adds only its template and its
// controls; clicks on the images (OnLineTypeClicked, OnLineTypeDblClk) and all
// else are NamePickerDlg's.
class VekStLTypeDlg : public NamePickerDlg {
  public:
    explicit VekStLTypeDlg(CWnd* parent);

  protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;

  private:
    static constexpr int kLineTypeCount = 10;

    // The ten images, for the focus cue.
    KeyboardStatic mImages[kLineTypeCount];
};
