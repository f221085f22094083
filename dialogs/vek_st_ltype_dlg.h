// The line-type picker "Line Type Property": ten pattern images, the chosen one framed in red.
#pragma once

#include "dialogs/name_picker_dlg.h"

class VekStLTypeDlg : public NamePickerDlg {
  public:
    explicit VekStLTypeDlg(CWnd* parent);

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnDestroy() override;

  private:
    void OnLineTypeClicked(std::string_view name);
    void OnLineTypeDblClk(std::string_view name);
};
