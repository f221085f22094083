/*
 * Runs the main dialog: loads the options, shows them, reads them back and stores them. The table
 * kOptionMembers pairs each row of kSettings with the member that holds it, and std::visit picks
 * the overload of TakeStored, StoredText or Exchange by that member's type. Opening goes from the
 * store to the members and then to the controls; saving goes from the members to the store. Clicks
 * arrive in OnCommand, which hands them to a handler; picked colours and line types are stored at
 * once.
 */
#include "dialogs/group_frames.h"
#include "dialogs/master_file_editor.h"
#include "dialogs/static_bitmap.h"
#include "dialogs/vek_st_color_dlg.h"
#include "dialogs/vek_st_ltype_dlg.h"
#include "dialogs/vortane_dlg.h"
#include "pens/pens.h"
#include "res/resource.h"
#include "settings/settings.h"
#include "ui/byte_limited_edit.h"

#include <string>
#include <variant>

namespace {

// The head check box greys with group 1, while mIsCheckHead keeps its value. Swatches and
// line-type images are in neither group list, so UpdateControlStates leaves them alone.
constexpr int kGroup1Controls[] = {IDC_LABEL_CODE1,  IDC_LAYER_FROM1, IDC_TILDE1,      IDC_LAYER_TO1,  IDC_HINT_CODE1,
                                   IDC_LABEL_LAYER1, IDC_LAYER1,      IDC_HINT_LAYER1, IDC_LABEL_PEN1, IDC_CHECK_HEAD};
constexpr int kGroup2Controls[] = {IDC_LABEL_CODE2,  IDC_LAYER_FROM2, IDC_TILDE2,      IDC_LAYER_TO2, IDC_HINT_CODE2,
                                   IDC_LABEL_LAYER2, IDC_LAYER2,      IDC_HINT_LAYER2, IDC_LABEL_PEN2};
constexpr int kImageControls[] = {IDC_LTYPE1, IDC_LTYPE2, IDC_LTYPE_HEAD};
constexpr int kEditControls[] = {IDC_LAYER_FROM1, IDC_LAYER_TO1, IDC_LAYER1,
                                 IDC_LAYER_FROM2, IDC_LAYER_TO2, IDC_LAYER2};

using SwitchMember = int VortaneDlg::*;
using TextMember = std::string VortaneDlg::*;
using SwatchMember = StaticMainColor VortaneDlg::*;
using OptionMember = std::variant<SwitchMember, TextMember, SwatchMember>;

// The member each option lives in, in the options' order: loading, saving
// and the exchange with the controls all walk the options with it.
constexpr OptionMember kOptionMembers[kSettingCount] = {
    &VortaneDlg::mIsCheck1,     &VortaneDlg::mLayerFrom1,   &VortaneDlg::mLayerTo1,    &VortaneDlg::mLayer1,
    &VortaneDlg::mColorStatic1, &VortaneDlg::mLType1,       &VortaneDlg::mIsCheckHead, &VortaneDlg::mColorStaticHead,
    &VortaneDlg::mLTypeHead,    &VortaneDlg::mIsCheck2,     &VortaneDlg::mLayerFrom2,  &VortaneDlg::mLayerTo2,
    &VortaneDlg::mLayer2,       &VortaneDlg::mColorStatic2, &VortaneDlg::mLType2,
};

// A switch is a number, a colour lives in its swatch, texts and line types are their stored texts.
constexpr bool EveryMemberHoldsItsKind() {
    for (int i = 0; i < kSettingCount; ++i) {
        const SettingKind kind = kSettings[i].kind;
        // The variant's index tells the type held: 0 int, 1 string, 2 swatch. At i = 4
        // mColorStatic1 gives 2, so kSettings[4] must be a Color or the build stops. Only kinds
        // are compared: the order among options of one kind has to be kept by hand.
        const size_t held = kind == SettingKind::Switch ? 0 : kind == SettingKind::Color ? 2 : 1;
        if (kOptionMembers[i].index() != held) {
            return false;
        }
    }
    return true;
}
static_assert(EveryMemberHoldsItsKind());

void TakeStored(int& on, const std::string& text) { on = SwitchOf(text); }
void TakeStored(std::string& member, const std::string& text) { member = text; }
void TakeStored(StaticMainColor& swatch, const std::string& text) { swatch.mColorName = text; }

// Any value but 0 is stored as "1".
std::string StoredText(int on) { return on != 0 ? "1" : "0"; }
std::string StoredText(const std::string& member) { return member; }
std::string StoredText(const StaticMainColor& swatch) { return swatch.mColorName; }

void Exchange(DataExchange& dx, const SettingRow& option, int& on) { dx.Check(option.control, on); }
void Exchange(DataExchange& dx, const SettingRow& option, std::string& member) {
    // A line type is shown as its image and never read back from it.
    if (option.kind == SettingKind::Text) {
        dx.Text(option.control, member);
    }
}
void Exchange(DataExchange& dx, const SettingRow& option, StaticMainColor& swatch) {
    // Binds the swatch to its control; the colour name itself does not travel through the
    // exchange.
    dx.Control(option.control, swatch);
}

} // namespace

VortaneDlg::VortaneDlg(CWnd* parent) : CDialog(IDD_VORTANE, parent) {
    mColorStatic1.mColorName = "MAINCOLOR01";
    mColorStatic2.mColorName = "MAINCOLOR01";
    mColorStaticHead.mColorName = "MAINCOLOR01";
}

void VortaneDlg::DoDataExchange(DataExchange& dx) {
    CDialog::DoDataExchange(dx);
    // A create (mDeleteMode -1) has its numbers checked, a delete (0 to 2) does not. The check
    // comes before the loop, so a refused field leaves all options as they were.
    if (dx.saving() && mDeleteMode < 0 && !CheckNumberFields(dx)) {
        dx.Fail();
        return;
    }
    for (int i = 0; i < kSettingCount; ++i) {
        std::visit([&](auto member) { Exchange(dx, kSettings[i], this->*member); }, kOptionMembers[i]);
    }
}

BOOL VortaneDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // No edit takes more than the settings store can read back.
    for (int id : kEditControls) {
        LimitEditBytes(GetDlgItem(id), static_cast<int>(kSettingTextMaxBytes));
    }
    for (int i = 0; i < 3; ++i) {
        mLTypeImages[i].SubclassDlgItem(kImageControls[i], GetSafeHwnd());
    }
    KeepTextsInsideGroupBoxes(GetSafeHwnd());
    // Loading comes before the images and the greying, which both read the members: until then the
    // line-type names are empty and both switches are 0.
    LoadSettings();
    ShowLineTypeBitmap(1, mLType1);
    ShowLineTypeBitmap(2, mLType2);
    ShowLineTypeBitmap(3, mLTypeHead);
    UpdateControlStates();
    return TRUE;
}

// WM_DESTROY reaches a dialog before its child windows go, so the image controls can still be
// found here.
void VortaneDlg::OnDestroy() {
    for (int id : kImageControls) {
        ReleaseStaticBitmap(GetDlgItem(id));
    }
}

void VortaneDlg::LoadSettings() {
    for (int i = 0; i < kSettingCount; ++i) {
        const std::string text = ReadSettingOrDefault(mSubKey, kSettings[i]);
        std::visit([&](auto member) { TakeStored(this->*member, text); }, kOptionMembers[i]);
    }
    // The controls show the members through the exchange that OK reads them back with.
    UpdateData(false);
}

// Reads the members, not the controls: text typed since the last saving exchange is not in them
// yet.
void VortaneDlg::SaveSettings() const {
    for (int i = 0; i < kSettingCount; ++i) {
        const std::string text =
            std::visit([this](auto member) { return StoredText(this->*member); }, kOptionMembers[i]);
        WriteSetting(mSubKey, kSettings[i].name, text);
    }
}

void VortaneDlg::UpdateControlStates() {
    for (int id : kGroup1Controls) {
        ::EnableWindow(GetDlgItem(id), mIsCheck1 != 0);
    }
    for (int id : kGroup2Controls) {
        ::EnableWindow(GetDlgItem(id), mIsCheck2 != 0);
    }
}

void VortaneDlg::ShowLineTypeBitmap(int which, std::string name) {
    const int target = which == 1 ? IDC_LTYPE1 : which == 2 ? IDC_LTYPE2 : IDC_LTYPE_HEAD;
    SetStaticBitmap(GetDlgItem(target), LineTypeBitmapOf(name));
}

bool VortaneDlg::OnCommand(int id, int code) {
    if (code == BN_CLICKED) { // also STN_CLICKED of the swatches and images
        switch (id) {
        case IDC_CHECK1:
            OnCheck1();
            return true;
        case IDC_CHECK2:
            OnCheck2();
            return true;
        case IDC_CHECK_HEAD:
            OnCheckHead();
            return true;
        case IDC_DELETE_ALL:
            OnDeleteMode(0);
            return true;
        case IDC_DELETE_BOLTS:
            OnDeleteMode(1);
            return true;
        case IDC_DELETE_SCREWS:
            OnDeleteMode(2);
            return true;
        case IDC_MASTER_FILE1:
            OnMasterFile(MasterKind::Bolt);
            return true;
        case IDC_MASTER_FILE2:
            OnMasterFile(MasterKind::ScrewPlug);
            return true;
        case IDC_COLOR1:
            OnColorPick(mColorStatic1, "mColor1");
            return true;
        case IDC_COLOR2:
            OnColorPick(mColorStatic2, "mColor2");
            return true;
        case IDC_COLOR_HEAD:
            OnColorPick(mColorStaticHead, "mColorHead");
            return true;
        case IDC_LTYPE1:
            OnLineTypePick(mLType1, 1, "mLType1");
            return true;
        case IDC_LTYPE2:
            OnLineTypePick(mLType2, 2, "mLType2");
            return true;
        case IDC_LTYPE_HEAD:
            OnLineTypePick(mLTypeHead, 3, "mLTypeHead");
            return true;
        default:
            break;
        }
    }
    return CDialog::OnCommand(id, code);
}

// The handlers flip the member; the automatic check box flips itself on the same click.
void VortaneDlg::OnCheck1() {
    // Flipping keeps step with the box only if both start alike, which the UpdateData(false) at
    // the end of LoadSettings provides.
    mIsCheck1 = mIsCheck1 == 0 ? 1 : 0;
    UpdateControlStates();
}

void VortaneDlg::OnCheck2() {
    mIsCheck2 = mIsCheck2 == 0 ? 1 : 0;
    UpdateControlStates();
}

void VortaneDlg::OnCheckHead() {
    mIsCheckHead = mIsCheckHead == 0 ? 1 : 0;
    UpdateControlStates();
}

void VortaneDlg::OnDeleteMode(int mode) {
    // Set before OnOK, because DoDataExchange tests it when saving: a half-typed code then does
    // not hold up a delete.
    mDeleteMode = mode;
    OnOK();
}

void VortaneDlg::OnMasterFile(MasterKind kind) {
    OpenInTextEditor(MasterFileForEditor(kind));
    OnCancel();
}

void VortaneDlg::OnColorPick(StaticMainColor& swatch, const char* valueName) {
    VekStColorDlg picker(this);
    picker.SelectName(swatch.mColorName);
    if (picker.DoModal() != IDOK) {
        return;
    }
    swatch.mColorName = picker.mCurName;
    InvalidateRect(nullptr, FALSE);
    // Written at once, so the pick stays stored even if the main dialog is cancelled later.
    // valueName must be the name kSettings has for this option, or LoadSettings would not read it
    // back.
    WriteSetting(mSubKey, valueName, swatch.mColorName);
}

void VortaneDlg::OnLineTypePick(std::string& lineType, int which, const char* valueName) {
    VekStLTypeDlg picker(this);
    picker.SelectName(lineType);
    if (picker.DoModal() != IDOK) {
        return;
    }
    lineType = picker.mCurName;
    // Unlike a swatch, the image is not painted from the member, so it has to be set anew.
    ShowLineTypeBitmap(which, lineType);
    WriteSetting(mSubKey, valueName, lineType);
}
