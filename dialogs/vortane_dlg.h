// The main dialog: the options of the two figure groups and the way the command goes on.
#pragma once

#include "dialogs/static_main_color.h"
#include "master/master.h"
#include "ui/dialog.h"
#include "ui/keyboard_static.h"

#include <string>

class VortaneDlg : public CDialog {
  public:
    explicit VortaneDlg(CWnd* parent = nullptr);

    std::string mSubKey = "Vortane";
    // -1 create; 0 delete all, 1 delete hex bolts, 2 delete screw plugs.
    int mDeleteMode = -1;
    // The options, named as their registry values; kSettings gives each its control.
    int mIsCheck1 = 0;
    std::string mLayerFrom1;
    std::string mLayerTo1;
    std::string mLayer1;
    int mIsCheckHead = 0;
    int mIsCheck2 = 0;
    std::string mLayerFrom2;
    std::string mLayerTo2;
    std::string mLayer2;
    StaticMainColor mColorStatic1;
    StaticMainColor mColorStatic2;
    StaticMainColor mColorStaticHead;
    std::string mLType1;
    std::string mLType2;
    std::string mLTypeHead;
    // The three line-type images, for the focus cue and Space.
    KeyboardStatic mLTypeImages[3];

    void LoadSettings();
    // Writes the 15 members; needs no window.
    void SaveSettings() const;
    void UpdateControlStates();
    // which: 1 group 1, 2 group 2, anything else the bolt head.
    void ShowLineTypeBitmap(int which, std::string name);

  protected:
    // OK refuses a number field of an enabled group that holds no whole
    // number (the code "to" may be empty), a code below 0 and a code "to"
    // smaller than its "from", naming the field, before any member changes;
    // the delete buttons are not checked.
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnDestroy() override;

  private:
    bool CheckNumberFields(DataExchange& dx);
    void OnCheck1();
    void OnCheck2();
    void OnCheckHead();
    void OnDeleteMode(int mode);
    void OnMasterFile(MasterKind kind);
    void OnColorPick(StaticMainColor& swatch, const char* valueName);
    void OnLineTypePick(std::string& lineType, int which, const char* valueName);
};
