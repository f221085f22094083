// The main dialog on real windows: what it loads and writes back, how each
// way of ending it leaves the registry, the enabling rules, the picks.
#include "dialogs/run_main_dialog.h"
#include "dialogs/vortane_dlg.h"
#include "dialogs_test_support.h"
#include "pens/pens.h"
#include "res/resource.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace dialog_tests;

namespace {

// The fifteen values the dialog stores when the key has none. Stored and StoreDefaults also take
// their list of names from here, so a new setting has to be added for them to see it.
const std::map<std::string, std::string> kDefaults = {
    {"mIsCheck1", "1"},           {"mLayerFrom1", "401"},     {"mLayerTo1", "450"},      {"mLayer1", "910"},
    {"mColor1", "MAINCOLOR02"},   {"mLType1", "LINETYPE01"},  {"mIsCheckHead", "1"},     {"mColorHead", "MAINCOLOR02"},
    {"mLTypeHead", "LINETYPE01"}, {"mIsCheck2", "1"},         {"mLayerFrom2", "451"},    {"mLayerTo2", "499"},
    {"mLayer2", "910"},           {"mColor2", "MAINCOLOR02"}, {"mLType2", "LINETYPE01"},
};

// Runs the dialog on a registry key of the test's own by setting mSubKey, so these tests stay
// apart from the key that RunMainDialog uses.
class MainDialog : public ::testing::Test {
  protected:
    ScratchKey key{"VortaneDialogTest"};

    // The subkey has to be set before the dialog opens, because opening it already reads the
    // settings and writes the missing ones.
    UiRun Run(VortaneDlg& dialog, const std::string& script) {
        dialog.mSubKey = key.subkey();
        return RunModal(dialog, script);
    }

    // A value that is missing from the registry is left out of the map, so a comparison with
    // kDefaults fails on it. Values under other names are not seen here; ValueCount is there for
    // those.
    std::map<std::string, std::string> Stored() const {
        std::map<std::string, std::string> values;
        for (const auto& [name, text] : kDefaults) {
            if (auto value = key.Value(name)) {
                values[name] = *value;
            }
        }
        return values;
    }

    // Called at the start of each turn in the loops below, because a pick from the case before
    // stays in the registry.
    void StoreDefaults() const {
        for (const auto& [name, text] : kDefaults) {
            key.Set(name, text);
        }
    }
};

TEST_F(MainDialog, WithoutAKeyShowsTheDefaultsAndStoresThemEvenWhenCancelled) {
    const std::string dump = TempDir() + "defaults.json";
    VortaneDlg dialog;
    const UiRun run = Run(dialog, "dump " + dump + "; cancel");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(Stored(), kDefaults);
    // Stored looks up known names only, so this count is what would show a sixteenth value.
    EXPECT_EQ(key.ValueCount(), 15);

    const nlohmann::json shown = ReadJson(dump);
    EXPECT_EQ(shown["title"], Utf8(u8"육각볼트작성"));
    for (int id : {IDC_CHECK1, IDC_CHECK2, IDC_CHECK_HEAD}) {
        EXPECT_EQ(ControlOf(shown, id)["checked"], true) << id;
    }
    const std::pair<int, const char*> texts[] = {{IDC_LAYER_FROM1, "401"}, {IDC_LAYER_TO1, "450"}, {IDC_LAYER1, "910"},
                                                 {IDC_LAYER_FROM2, "451"}, {IDC_LAYER_TO2, "499"}, {IDC_LAYER2, "910"}};
    for (const auto& [id, text] : texts) {
        EXPECT_EQ(ControlOf(shown, id)["text"], text) << id;
    }
    // 17046 is the image that belongs to LINETYPE01, the default of all three.
    for (int id : {IDC_LTYPE1, IDC_LTYPE2, IDC_LTYPE_HEAD}) {
        EXPECT_EQ(ControlOf(shown, id)["image"], 17046) << id;
    }
    EXPECT_EQ(dialog.mColorStatic1.mColorName, "MAINCOLOR02");
    EXPECT_EQ(dialog.mColorStatic2.mColorName, "MAINCOLOR02");
    EXPECT_EQ(dialog.mColorStaticHead.mColorName, "MAINCOLOR02");
}

TEST_F(MainDialog, OnlyAMissingValueIsWrittenBack) {
    StoreDefaults();
    // 77 differs from the default, so overwriting it would show. mLayer2 is then removed, and it
    // alone has to come back as 910.
    key.Set("mLayer1", "77");
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, key.path().c_str(), "mLayer2");
    VortaneDlg dialog;
    const UiRun run = Run(dialog, "cancel");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(key.Value("mLayer1"), "77");
    EXPECT_EQ(key.Value("mLayer2"), "910");
    EXPECT_EQ(dialog.mLayer1, "77");
}

TEST_F(MainDialog, AStoredSwitchOpensCheckedOnlyWhenItIsOne) {
    struct Case {
        const char* stored;
        bool checked;
    };
    // Only the exact text "1" counts as on. "01" is the telling case: read as a number it would be
    // 1 as well.
    const Case cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"01", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored '") + c.stored + "'");
        StoreDefaults();
        key.Set("mIsCheck2", c.stored);
        key.Set("mIsCheckHead", c.stored);
        const std::string dump = TempDir() + "switch.json";
        VortaneDlg dialog;
        const UiRun run = Run(dialog, "dump " + dump + "; cancel");
        EXPECT_UI_RAN(run);
        const nlohmann::json shown = ReadJson(dump);
        EXPECT_EQ(ControlOf(shown, IDC_CHECK2)["checked"], c.checked);
        EXPECT_EQ(ControlOf(shown, IDC_CHECK_HEAD)["checked"], c.checked);
        EXPECT_EQ(dialog.mIsCheck2, c.checked ? 1 : 0);
        EXPECT_EQ(key.Value("mIsCheck2"), c.stored) << "never corrected in the registry";
    }
}

// How each way of ending the dialog comes out; the texts and switches were
// edited before it, in an order a user can (the head switch is greyed once
// the bolts are off).
TEST_F(MainDialog, EachWayOfEndingGivesItsResultAndDeleteMode) {
    // membersRead tells whether the edited texts reach the dialog's members. Without it they keep
    // what was loaded from the registry.
    struct Case {
        const char* end;
        INT_PTR result;
        int deleteMode;
        bool membersRead;
    };
    // Only the three buttons set a delete mode: 12002 gives 0, 12001 gives 1 and 12008 gives 2.
    // They end with IDOK like a plain OK, so the result alone does not tell them apart; -1 means
    // no deletion was asked for.
    const Case cases[] = {
        {"ok", IDOK, -1, true},
        {"key RETURN", IDOK, -1, true},
        {"click 12002", IDOK, 0, true},
        {"click 12001", IDOK, 1, true},
        {"click 12008", IDOK, 2, true},
        {"cancel", IDCANCEL, -1, false},
        {"key ESCAPE", IDCANCEL, -1, false},
        {"close", IDCANCEL, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        StoreDefaults();
        VortaneDlg dialog;
        // Nothing after the blank means an empty text, so the first step clears mLayerFrom1.
        // Control 12029 belongs to mLayer2.
        const UiRun run = Run(dialog, std::string("text 12016 ; text 12029 5; check 12015 0; check 12009 0; ") + c.end);
        EXPECT_UI_RAN(run);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(dialog.mDeleteMode, c.deleteMode);
        EXPECT_EQ(dialog.mLayerFrom1, c.membersRead ? "" : "401");
        EXPECT_EQ(dialog.mLayer2, c.membersRead ? "5" : "910");
        // The check-box handlers flip the members on the click whatever follows.
        EXPECT_EQ(dialog.mIsCheck1, 0);
        EXPECT_EQ(dialog.mIsCheckHead, 0);
        EXPECT_EQ(Stored(), kDefaults) << "the dialog itself never saves the texts and switches";
    }
}

TEST_F(MainDialog, SaveSettingsWritesAllFifteenMembersAsTheyAre) {
    StoreDefaults();
    VortaneDlg dialog;
    // The dialog is never opened here, so the subkey is set by hand and nothing is loaded: what
    // gets saved is what the constructor and the lines below put in.
    dialog.mSubKey = key.subkey();
    dialog.mIsCheck1 = 0;
    dialog.mLayerFrom1 = "";
    dialog.mLayer2 = Cp949(u8"레이어");
    dialog.mColorStatic2.mColorName = "blue";
    dialog.mLTypeHead = "linetype04";
    // A switch is stored as "1" for any value but 0, so the 7 comes out as "1" below.
    dialog.mIsCheckHead = 7;
    dialog.SaveSettings();
    // Members the test left alone hold what the constructor gave them.
    const std::map<std::string, std::string> expected = {
        {"mIsCheck1", "0"},
        {"mLayerFrom1", ""},
        {"mLayerTo1", ""},
        {"mLayer1", ""},
        {"mColor1", "MAINCOLOR01"},
        {"mLType1", ""},
        {"mIsCheckHead", "1"},
        {"mColorHead", "MAINCOLOR01"},
        {"mLTypeHead", "linetype04"},
        {"mIsCheck2", "0"},
        {"mLayerFrom2", ""},
        {"mLayerTo2", ""},
        {"mLayer2", Cp949(u8"레이어")},
        {"mColor2", "blue"},
        {"mLType2", ""},
    };
    EXPECT_EQ(Stored(), expected);
}

TEST_F(MainDialog, UncheckingAGroupGreysExactlyItsListedControls) {
    struct Case {
        const char* script;
        std::set<int> disabled;
    };
    // The head switch 12015 belongs to the first group, while the head's swatch and line-type
    // image are not in the list and stay enabled.
    const std::set<int> group1 = {12020, 12016, 12023, 12017, 12003, 12021, 12018, 12004, 12022, 12015};
    const std::set<int> group2 = {12024, 12019, 12028, 12026, 12005, 12025, 12029, 12006, 12027};
    std::set<int> both = group1;
    both.insert(group2.begin(), group2.end());
    // Checking a group again must enable all of its controls, and the head switch by itself greys
    // nothing.
    const Case cases[] = {
        {"check 12009 0", group1},
        {"check 12010 0", group2},
        {"check 12009 0; check 12010 0", both},
        {"check 12009 0; check 12009 1", {}},
        {"check 12015 0", {}},
        {"check 12015 0; check 12015 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        StoreDefaults();
        const std::string dump = TempDir() + "enabled.json";
        VortaneDlg dialog;
        const UiRun run = Run(dialog, std::string(c.script) + "; dump " + dump + "; cancel");
        EXPECT_UI_RAN(run);
        const nlohmann::json shown = ReadJson(dump);
        // With the number of controls fixed, a control added to the dialog fails here until
        // someone decides which group it belongs to.
        ASSERT_EQ(shown["controls"].size(), 36u);
        for (const auto& control : shown["controls"]) {
            const int id = control["id"];
            // Compares every control and not just the listed ones, so one that is greyed by
            // mistake is found as well.
            EXPECT_EQ(control["enabled"], c.disabled.count(id) == 0) << "control " << id;
            EXPECT_EQ(control["visible"], true) << "control " << id;
        }
    }
}

TEST_F(MainDialog, AStoredSwitchOfZeroOpensWithTheGroupGreyed) {
    StoreDefaults();
    // No click happens in this run, so the greying has to come from opening the dialog and not
    // from the check box's handler.
    key.Set("mIsCheck1", "0");
    const std::string dump = TempDir() + "greyed.json";
    VortaneDlg dialog;
    const UiRun run = Run(dialog, "dump " + dump + "; cancel");
    EXPECT_UI_RAN(run);
    const nlohmann::json shown = ReadJson(dump);
    EXPECT_EQ(ControlOf(shown, IDC_LAYER_FROM1)["enabled"], false);
    EXPECT_EQ(ControlOf(shown, IDC_CHECK_HEAD)["enabled"], false);
    // The head's swatch stays usable although the head switch beside it is greyed with the group.
    EXPECT_EQ(ControlOf(shown, IDC_COLOR_HEAD)["enabled"], true);
    EXPECT_EQ(ControlOf(shown, IDC_LAYER_FROM2)["enabled"], true);
}

// Colour picks: the swatch takes the name at once and the registry has it
// at once, whatever ends the main dialog afterwards.
TEST_F(MainDialog, AColourPickIsShownAndStoredAtOnce) {
    // The script opens a picker from a swatch, picks in it and ends both dialogs. value names the
    // registry value that belongs to that swatch.
    struct Case {
        const char* script;
        const char* value;
        const char* picked; // null: nothing changes
    };
    // Swatch ids run with the names: 17037 is MAINCOLOR07 and 17042 is MAINCOLOR12. With two
    // clicks the last one counts, so the third case ends at 17033, MAINCOLOR03. That case leaves
    // through a delete button, and the pick stays stored all the same.
    const Case cases[] = {
        {"click 12011; click 17037; ok; cancel", "mColor1", "MAINCOLOR07"},
        {"click 12013; dblclick 17042; cancel", "mColor2", "MAINCOLOR12"},
        {"click 12030; click 17046; click 17033; ok; click 12002", "mColorHead", "MAINCOLOR03"},
        {"click 12011; click 17037; cancel; cancel", "mColor1", nullptr},
        {"click 12011; click 17037; key ESCAPE; cancel", "mColor1", nullptr},
        {"click 12011; click 17037; close; cancel", "mColor1", nullptr},
        {"click 12011; click 17040; focus 2; key RETURN; cancel", "mColor1", "MAINCOLOR10"},
        {"click 12011; click 17040; focus 2; key SPACE; cancel", "mColor1", "MAINCOLOR10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        StoreDefaults();
        VortaneDlg dialog;
        const UiRun run = Run(dialog, c.script);
        EXPECT_UI_RAN(run);
        // When the picker is left without taking the pick, the default written by StoreDefaults
        // has to be there still.
        const std::string expected = c.picked != nullptr ? c.picked : "MAINCOLOR02";
        EXPECT_EQ(key.Value(c.value), expected);
        const StaticMainColor& swatch = std::string(c.value) == "mColor1"   ? dialog.mColorStatic1
                                        : std::string(c.value) == "mColor2" ? dialog.mColorStatic2
                                                                            : dialog.mColorStaticHead;
        EXPECT_EQ(swatch.mColorName, expected);
        // A pick writes its own value only, so a layer text has to be unchanged.
        EXPECT_EQ(key.Value("mLayer1"), "910");
    }
}

// From the keyboard alone: Tab reaches the swatch and the line-type image,
// Space on them opens their picker as a click does, Enter and Esc keep
// their meaning there.
TEST_F(MainDialog, TabAndSpaceReachBothPickers) {
    StoreDefaults();
    const std::string onSwatch = TempDir() + "tab-swatch.json";
    const std::string colour = TempDir() + "space-colour.json";
    const std::string onImage = TempDir() + "tab-image.json";
    const std::string lineType = TempDir() + "space-ltype.json";
    VortaneDlg dialog;
    // A dump shows the dialog that is open at that moment, so the ones after Space describe the
    // pickers. Enter takes the colour picker's selection, and the next Tab goes on from the swatch
    // to the image. The first Escape closes the line-type picker, the second the main dialog.
    const UiRun run = Run(dialog, "key TAB; key TAB; key TAB; dump " + onSwatch + "; key SPACE; dump " + colour +
                                      "; key TAB; key RETURN; key TAB; dump " + onImage + "; key SPACE; dump " +
                                      lineType + "; key ESCAPE; key ESCAPE");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(ControlOf(ReadJson(onSwatch), IDC_COLOR1)["focused"], true);
    EXPECT_EQ(ReadJson(colour)["title"], "Color Property");
    EXPECT_EQ(ControlOf(ReadJson(onImage), IDC_LTYPE1)["focused"], true);
    EXPECT_EQ(ReadJson(lineType)["title"], "Line Type Property");
    // Enter in the colour picker took its selection: the swatch's own, stored again.
    EXPECT_EQ(key.Value("mColor1"), "MAINCOLOR02");
    EXPECT_EQ(key.Value("mLType1"), "LINETYPE01");
}

TEST_F(MainDialog, APickSurvivesTheDeleteButtonWhileEditedTextsDoNot) {
    StoreDefaults();
    VortaneDlg dialog;
    // Control 12018 is mLayer1. Its new text is lost, because the dialog writes no texts itself,
    // while the picker stored 17084, LINETYPE08, as soon as it was closed with OK.
    const UiRun run = Run(dialog, "text 12018 123; click 12014; click 17084; ok; click 12002");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(dialog.mDeleteMode, 0);
    EXPECT_EQ(key.Value("mLType2"), "LINETYPE08");
    EXPECT_EQ(key.Value("mLayer1"), "910");
}

TEST_F(MainDialog, ALineTypePickShowsItsImageAndIsStoredAtOnce) {
    // Each script leaves the main dialog open, because the test adds a dump to it and reads the
    // image shown after the pick.
    struct Case {
        const char* script;
        const char* value;
        int image; // control of the main dialog
        const char* picked;
    };
    // Line-type ids run with the names too: 17081 is LINETYPE05 and 17086 is LINETYPE10.
    // Double-click and Enter take the pick as OK does; Cancel, Escape and closing the window drop
    // it.
    const Case cases[] = {
        {"click 12012; click 17081; ok", "mLType1", IDC_LTYPE1, "LINETYPE05"},
        {"click 12014; dblclick 17085", "mLType2", IDC_LTYPE2, "LINETYPE09"},
        {"click 12031; click 17086; key RETURN", "mLTypeHead", IDC_LTYPE_HEAD, "LINETYPE10"},
        {"click 12012; click 17081; cancel", "mLType1", IDC_LTYPE1, nullptr},
        {"click 12014; click 17081; key ESCAPE", "mLType2", IDC_LTYPE2, nullptr},
        {"click 12031; click 17081; close", "mLTypeHead", IDC_LTYPE_HEAD, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        StoreDefaults();
        const std::string dump = TempDir() + "ltype.json";
        VortaneDlg dialog;
        const UiRun run = Run(dialog, std::string(c.script) + "; dump " + dump + "; cancel");
        EXPECT_UI_RAN(run);
        const std::string expected = c.picked != nullptr ? c.picked : "LINETYPE01";
        EXPECT_EQ(key.Value(c.value), expected);
        const nlohmann::json shown = ReadJson(dump);
        EXPECT_EQ(ControlOf(shown, c.image)["image"], LineTypeBitmapOf(expected));
        // The other two images must still show the default, which proves that the pick went to the
        // control it was opened from.
        for (int other : {IDC_LTYPE1, IDC_LTYPE2, IDC_LTYPE_HEAD}) {
            if (other != c.image) {
                EXPECT_EQ(ControlOf(shown, other)["image"], 17046) << other;
            }
        }
    }
}

TEST_F(MainDialog, StoredLineTypesAreShownAsWellAsPossibleAndSavedBackUnchanged) {
    StoreDefaults();
    // Names are matched without regard to case, so this one finds its image, 17048, two after that
    // of LINETYPE01. LINETYPE11 and the empty name have no image of their own and show 17046.
    key.Set("mLType1", "linetype03");
    key.Set("mLType2", "LINETYPE11");
    key.Set("mLTypeHead", "");
    key.Set("mColor2", "maincolor05");
    const std::string dump = TempDir() + "stored.json";
    VortaneDlg dialog;
    const UiRun run = Run(dialog, "dump " + dump + "; ok");
    EXPECT_UI_RAN(run);
    const nlohmann::json shown = ReadJson(dump);
    EXPECT_EQ(ControlOf(shown, IDC_LTYPE1)["image"], 17048);
    EXPECT_EQ(ControlOf(shown, IDC_LTYPE2)["image"], 17046);
    EXPECT_EQ(ControlOf(shown, IDC_LTYPE_HEAD)["image"], 17046);
    dialog.SaveSettings();
    EXPECT_EQ(key.Value("mLType1"), "linetype03");
    EXPECT_EQ(key.Value("mLType2"), "LINETYPE11");
    EXPECT_EQ(key.Value("mLTypeHead"), "");
    EXPECT_EQ(key.Value("mColor2"), "maincolor05");
}

TEST_F(MainDialog, APickerOpensWithTheSwatchsNameSelected) {
    StoreDefaults();
    // The lower-case spelling is the point: a picker that returned its own name for the selection
    // would store LINETYPE06 instead.
    key.Set("mLType2", "linetype06");
    VortaneDlg dialog;
    // OK without a click returns the name as it was handed over.
    const UiRun run = Run(dialog, "click 12014; ok; click 12011; ok; cancel");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(key.Value("mLType2"), "linetype06");
    EXPECT_EQ(key.Value("mColor1"), "MAINCOLOR02");
}

// The keyboard alone, from the main dialog: the swatch, Space, two steps
// right and Enter store the colour two swatches on.
TEST_F(MainDialog, APickerTakesItsValueFromTheKeyboardAlone) {
    StoreDefaults();
    VortaneDlg dialog;
    // Two steps right from MAINCOLOR02 end at MAINCOLOR04. In the line-type picker Down and Right
    // together go from LINETYPE01 to LINETYPE06. Enter takes the selection in both.
    const UiRun run = Run(dialog, "focus 12030; key SPACE; key RIGHT; key RIGHT; key RETURN; focus 12014; key SPACE; "
                                  "key DOWN; key RIGHT; key RETURN; cancel");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(key.Value("mColorHead"), "MAINCOLOR04");
    EXPECT_EQ(key.Value("mLType2"), "LINETYPE06");
}

// The right and bottom edges do not belong to the rectangle, so a point on the border of two
// touching controls counts for one of them only.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A real double-click on a swatch or image: its first click opens the
// picker over the main dialog, its second lands there and picks nothing;
// the next click picks.
TEST_F(MainDialog, TheDoubleClickThatOpensAPickerPicksNothingInIt) {
    struct Case {
        int control;
        const char* value;
        int picked; // the picker's control the later click picks
        const char* pickedName;
    };
    const Case cases[] = {
        {IDC_COLOR1, "mColor1", 17037, "MAINCOLOR07"},        {IDC_COLOR2, "mColor2", 17037, "MAINCOLOR07"},
        {IDC_COLOR_HEAD, "mColorHead", 17037, "MAINCOLOR07"}, {IDC_LTYPE1, "mLType1", 17083, "LINETYPE07"},
        {IDC_LTYPE2, "mLType2", 17083, "LINETYPE07"},         {IDC_LTYPE_HEAD, "mLTypeHead", 17083, "LINETYPE07"},
    };
    // Counts the cases in which the second press really hit a control that could have been picked
    // by it.
    int landedOnAPick = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        StoreDefaults();
        const std::string main = TempDir() + "dbl-main.json";
        const std::string picker = TempDir() + "dbl-picker.json";
        const std::string id = std::to_string(c.control);
        VortaneDlg dialog;
        // The main dialog is dumped first, because its control's position is needed later to work
        // out where the second press went. OK then takes whatever the picker has selected.
        const UiRun run = Run(dialog, "dump " + main + "; mousedblclick " + id + "; dump " + picker + "; ok; cancel");
        EXPECT_UI_RAN(run);
        const std::string old = kDefaults.at(c.value);
        EXPECT_EQ(key.Value(c.value), old) << "OK took the value the picker opened with";
        const nlohmann::json shown = ReadJson(picker);
        // 17037 is used by the colour cases only, so it tells which of the two pickers was opened.
        const bool colours = c.picked == 17037;
        EXPECT_EQ(shown["title"], colours ? "Color Property" : "Line Type Property");
        // The focus is still on the control of the old value, so the second press did not move the
        // selection.
        EXPECT_EQ(ControlOf(shown, colours ? SwatchIdOf(old) : LineTypeCtrlIdOf(old))["focused"], true);
        // Where the second press went: the picker's control under the pointer, if any.
        const RECT r = RectOf(ControlOf(ReadJson(main), c.control));
        // The centre of the control is taken as the place of the double-click.
        const POINT pointer{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        for (const auto& control : shown["controls"]) {
            const int under = control["id"];
            // The control of the old value is left out: a press on it would change nothing, so it
            // could not show whether the press was ignored.
            if (Contains(RectOf(control), pointer) && under != SwatchIdOf(old) && under != LineTypeCtrlIdOf(old)) {
                ++landedOnAPick;
            }
        }

        // A new dialog on the same key. The key still holds the old value, as checked above, so a
        // changed value can only come from this run.
        VortaneDlg again;
        const UiRun later =
            Run(again, "mouseclick " + id + "; mouseclick " + std::to_string(c.picked) + "; ok; cancel");
        EXPECT_UI_RAN(later);
        EXPECT_EQ(key.Value(c.value), c.pickedName) << "a fresh click picks";
    }
    // Without this, the test would also pass if every second press fell on empty ground, where
    // there is nothing to pick.
    EXPECT_GE(landedOnAPick, 2) << "the second press of some double-clicks lands on another swatch or image";
}

// RunMainDialog: the seam the create command calls, on the real key.
class RunMainDialogOnTheRealKey : public ::testing::Test {
  protected:
    // RunMainDialog creates its dialog itself and takes no subkey, so these tests have to work on
    // the key the program uses.
    ScratchKey key{"Vortane"};
};

TEST_F(RunMainDialogOnTheRealKey, SavesOnlyAfterOkWithoutADeleteMode) {
    // saved tells whether the edited values are in the registry after the call; if not, the
    // defaults are there.
    struct Case {
        const char* end;
        int modalResult;
        int deleteMode;
        bool saved;
    };
    const Case cases[] = {
        {"ok", kDialogOk, -1, true},          {"click 12001", kDialogOk, 1, false},
        {"click 12008", kDialogOk, 2, false}, {"click 12002", kDialogOk, 0, false},
        {"cancel", kDialogCancel, -1, false}, {"key ESCAPE", kDialogCancel, -1, false},
        {"close", kDialogCancel, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        std::string error;
        // The script has to be started first, since RunMainDialog returns only when the dialog has
        // ended. The texts are set before the group is switched off, as that greys their edits.
        // With the group off, its empty "from" does not stop OK.
        ASSERT_TRUE(sim::StartUiAutomation(std::string("text 12019 ; text 12026 600; check 12010 0; ") + c.end, error))
            << error;
        const MainDialogOutcome outcome = RunMainDialog();
        EXPECT_TRUE(sim::FinishUiAutomation(error)) << error;
        EXPECT_EQ(outcome.modalResult, c.modalResult);
        EXPECT_EQ(outcome.deleteMode, c.deleteMode);
        // Opening the dialog on an empty key has already stored the defaults, so an unsaved run
        // leaves 451 and not a missing value.
        EXPECT_EQ(key.Value("mLayerFrom2"), c.saved ? "" : "451");
        EXPECT_EQ(key.Value("mLayerTo2"), c.saved ? "600" : "499");
        EXPECT_EQ(key.Value("mIsCheck2"), c.saved ? "0" : "1");
        // All fifteen values are there after each way of ending, Cancel included, again because
        // opening writes them.
        EXPECT_EQ(key.ValueCount(), 15);
        // Back to the defaults for the next case.
        ::RegDeleteTreeA(HKEY_CURRENT_USER, key.path().c_str());
    }
}

// Ties an edit control to its registry value and to the Korean name by which a refusal calls it.
struct NumberField {
    int id;
    const char* value;
    const char8_t* name;
    bool mayBeEmpty;
};
// The order matters: the range test takes entries 0 and 1 and entries 3 and 4 as the "from" and
// "to" of a group.
const NumberField kNumberFields[] = {
    {IDC_LAYER_FROM1, "mLayerFrom1", u8"[육각볼트] 가공코드 시작", false},
    {IDC_LAYER_TO1, "mLayerTo1", u8"[육각볼트] 가공코드 끝", true},
    {IDC_LAYER1, "mLayer1", u8"[육각볼트] 작성레이어", false},
    {IDC_LAYER_FROM2, "mLayerFrom2", u8"[스크류 플러그] 가공코드 시작", false},
    {IDC_LAYER_TO2, "mLayerTo2", u8"[스크류 플러그] 가공코드 끝", true},
    {IDC_LAYER2, "mLayer2", u8"[스크류 플러그] 작성레이어", false},
};

// Reads the global settings, so LoadPlugInSettings has to run first or the text is that of an
// earlier load. Only the six number fields are known; any other name makes at() throw.
std::string PlugInSettingsText(const std::string& value) {
    const std::map<std::string, const std::string*> fields = {
        {"mLayerFrom1", &PlugInSettings.mLayerFrom1}, {"mLayerTo1", &PlugInSettings.mLayerTo1},
        {"mLayer1", &PlugInSettings.mLayer1},         {"mLayerFrom2", &PlugInSettings.mLayerFrom2},
        {"mLayerTo2", &PlugInSettings.mLayerTo2},     {"mLayer2", &PlugInSettings.mLayer2},
    };
    return *fields.at(value);
}

// The message is the first static control with a text. One without text, such as the control that
// holds an icon, is passed over. If there is none, the empty result fails the comparison with the
// expected message.
std::string TextOfMessageBox(const nlohmann::json& box) {
    for (const auto& control : box["controls"]) {
        if (control["class"] == "Static" && !control["text"].get<std::string>().empty()) {
            return control["text"];
        }
    }
    return {};
}

// Runs the dialog through RunMainDialog with the texts set, then OK. A
// refused OK: one message naming the field, the focus on it with its text
// selected, the dialog stays and nothing is saved; then Cancel.
class OkCheck {
  public:
    // The texts are set in the order given. An empty one leaves nothing after the blank, which
    // clears the field.
    explicit OkCheck(const std::vector<std::pair<int, std::string>>& texts) {
        for (const auto& [id, text] : texts) {
            mScript += "text " + std::to_string(id) + " " + text + "; ";
        }
    }

    // When a refusal is expected, the first "ok" brings up the message box, which is dumped, and
    // the second closes it. The main dialog is then dumped as it was left and ended with Cancel.
    // The two dumps are written in this branch only, so ExpectRefusal needs a run with refused
    // set.
    MainDialogOutcome Run(bool refused) {
        const std::string script =
            mScript + "ok; " + (refused ? "dump " + mBox + "; ok; dump " + mAfter + "; cancel" : "");
        std::string error;
        EXPECT_TRUE(sim::StartUiAutomation(script, error)) << error;
        const MainDialogOutcome outcome = RunMainDialog();
        EXPECT_TRUE(sim::FinishUiAutomation(error)) << error;
        return outcome;
    }

    // text is what was put into the field: the selection must reach from 0 to its length. That
    // length is counted in bytes, which fits as long as the texts are plain ASCII.
    void ExpectRefusal(int fieldId, const std::string& message, const std::string& text) const {
        const nlohmann::json shown = ReadJson(mBox);
        EXPECT_EQ(shown["title"], Utf8(u8"육각볼트작성"));
        EXPECT_EQ(TextOfMessageBox(shown), message);
        const nlohmann::json control = ControlOf(ReadJson(mAfter), fieldId);
        EXPECT_EQ(control["focused"], true);
        EXPECT_EQ(control["selection"], nlohmann::json::array({0, static_cast<int>(text.size())}));
    }

  private:
    std::string mScript;
    // Each check writes the same two files anew, so a refusal has to be examined before the next
    // check runs.
    std::string mBox = TempDir() + "box.json";
    std::string mAfter = TempDir() + "after.json";
};

// A layer that holds no whole number is refused; what is accepted is saved
// and read back as typed.
TEST_F(RunMainDialogOnTheRealKey, OkRefusesALayerWithoutAWholeNumberAndNamesIt) {
    const char* const values[] = {"abc", "", " 12", "12a", "-5", "99999999999", "+7"};
    for (const NumberField& field : kNumberFields) {
        // The "from" and "to" fields follow rules of their own and are covered by the range test
        // below.
        if (field.id != IDC_LAYER1 && field.id != IDC_LAYER2) {
            continue;
        }
        for (const char* value : values) {
            const std::string text = value;
            // The expected outcome comes from IsWholeNumberText and not from a fixed list, so this
            // test holds the dialog to the same rule as that function.
            const bool refused = !IsWholeNumberText(text);
            SCOPED_TRACE(std::string(field.value) + " '" + text + "'");
            OkCheck check({{field.id, text}});
            const MainDialogOutcome outcome = check.Run(refused);
            if (refused) {
                EXPECT_EQ(outcome.modalResult, kDialogCancel) << "the dialog stayed open after OK";
                check.ExpectRefusal(field.id, Utf8(field.name) + Utf8(u8"에는 정수를 입력하십시오."), text);
                // The defaults were stored when the dialog opened, so this shows that the refused
                // text did not replace them.
                EXPECT_EQ(key.Value(field.value), kDefaults.at(field.value)) << "nothing saved";
            } else {
                EXPECT_EQ(outcome.modalResult, kDialogOk);
                EXPECT_EQ(key.Value(field.value), text);
                // Fills the global settings from the registry again, so the next line checks the
                // way back and not a value left in memory.
                LoadPlugInSettings();
                EXPECT_EQ(PlugInSettingsText(field.value), text);
            }
            ::RegDeleteTreeA(HKEY_CURRENT_USER, key.path().c_str());
        }
    }
}

// The code range of a group: "from" a whole number of 0 or more, "to" empty
// or a whole number not below "from". Compared as unsigned codes, "-5"
// would take every hole, and "450 ~ 401" only 450.
TEST_F(RunMainDialogOnTheRealKey, OkRefusesACodeRangeThatTakesOtherCodesThanItSays) {
    // Says which of the two fields the message has to name; None means that OK goes through.
    enum Refused { None, From, To };
    struct Case {
        const char* from;
        const char* to;
        Refused refused;
        // The part of the message that follows the field's name; null where OK is accepted.
        const char8_t* why;
    };
    // "from" is checked before "to", so with "-5" in both the message names "from". "-0" counts as
    // 0: it passes as a "from", and as a "to" only when "from" is 0 as well. A number too large is
    // held at 2147483647, which is why 99999999999 as "from" puts that figure in the message and
    // refuses 450.
    const Case cases[] = {
        {"401", "450", None, nullptr},
        {"-5", "450", From, u8"에는 0 이상의 정수를 입력하십시오."},
        {"-0", "450", None, nullptr},
        {"0", "450", None, nullptr},
        {"0", "0", None, nullptr},
        {"0", "-0", None, nullptr},
        {"401", "-5", To, u8"에는 0 이상의 정수를 입력하거나 비워 두십시오."},
        {"-5", "-5", From, u8"에는 0 이상의 정수를 입력하십시오."},
        {"450", "401", To, u8"에는 가공코드 시작(450) 이상의 정수를 입력하거나 비워 두십시오."},
        {"401", "-0", To, u8"에는 가공코드 시작(401) 이상의 정수를 입력하거나 비워 두십시오."},
        {"450", "450", None, nullptr},
        {"450", "", None, nullptr},
        {"abc", "450", From, u8"에는 정수를 입력하십시오."},
        {"", "450", From, u8"에는 정수를 입력하십시오."},
        {"12a", "", From, u8"에는 정수를 입력하십시오."},
        {" 12", "450", None, nullptr},
        {"401", "abc", To, u8"에는 정수를 입력하거나 비워 두십시오."},
        {"401", " 12", To, u8"에는 가공코드 시작(401) 이상의 정수를 입력하거나 비워 두십시오."},
        {"+7", "99999999999", None, nullptr},
        {"99999999999", "450", To, u8"에는 가공코드 시작(2147483647) 이상의 정수를 입력하거나 비워 두십시오."},
    };
    // Both groups go through the same cases, since the rules are the same and only the controls
    // and names differ.
    const std::pair<const NumberField*, const NumberField*> groups[] = {{&kNumberFields[0], &kNumberFields[1]},
                                                                        {&kNumberFields[3], &kNumberFields[4]}};
    for (const auto& [from, to] : groups) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(from->value) + " '" + c.from + "' ~ '" + c.to + "'");
            OkCheck check({{from->id, c.from}, {to->id, c.to}});
            const MainDialogOutcome outcome = check.Run(c.refused != None);
            if (c.refused != None) {
                EXPECT_EQ(outcome.modalResult, kDialogCancel) << "the dialog stayed open after OK";
                const NumberField& named = c.refused == From ? *from : *to;
                // The selection is measured on the text of the refused field, so that text has to
                // be chosen along with the field.
                check.ExpectRefusal(named.id, Utf8(named.name) + Utf8(c.why), c.refused == From ? c.from : c.to);
                // Both values are checked, because a refusal of one field must keep the other from
                // being saved too.
                EXPECT_EQ(key.Value(from->value), kDefaults.at(from->value)) << "nothing saved";
                EXPECT_EQ(key.Value(to->value), kDefaults.at(to->value)) << "nothing saved";
            } else {
                EXPECT_EQ(outcome.modalResult, kDialogOk);
                EXPECT_EQ(key.Value(from->value), c.from);
                EXPECT_EQ(key.Value(to->value), c.to);
                LoadPlugInSettings();
                EXPECT_EQ(PlugInSettingsText(from->value), c.from);
                EXPECT_EQ(PlugInSettingsText(to->value), c.to);
            }
            ::RegDeleteTreeA(HKEY_CURRENT_USER, key.path().c_str());
        }
    }
}

// What the registry holds is loaded as written, also a range OK refuses.
TEST_F(RunMainDialogOnTheRealKey, AStoredRangeBelowZeroIsShownAsWrittenAndRefusedAtOk) {
    for (const auto& [name, text] : kDefaults) {
        key.Set(name, text);
    }
    // Both ends are below zero, and the dialog neither corrects nor drops them on loading.
    key.Set("mLayerFrom2", "-5");
    key.Set("mLayerTo2", "-9");
    const std::string shown = TempDir() + "stored-range.json";
    std::string error;
    // The first "ok" is refused and brings up the message, the second closes it, and Cancel then
    // ends the dialog that stayed open.
    ASSERT_TRUE(sim::StartUiAutomation("dump " + shown + "; ok; ok; cancel", error)) << error;
    const MainDialogOutcome outcome = RunMainDialog();
    EXPECT_TRUE(sim::FinishUiAutomation(error)) << error;
    EXPECT_EQ(outcome.modalResult, kDialogCancel);
    EXPECT_EQ(ControlOf(ReadJson(shown), IDC_LAYER_FROM2)["text"], "-5");
    EXPECT_EQ(ControlOf(ReadJson(shown), IDC_LAYER_TO2)["text"], "-9");
    EXPECT_EQ(key.Value("mLayerFrom2"), "-5");
    LoadPlugInSettings();
    EXPECT_EQ(PlugInSettings.mLayerFrom2, "-5") << "read as written";
}

TEST_F(RunMainDialogOnTheRealKey, BlanksAroundAStoredNumberPassAndAGreyedGroupIsNotChecked) {
    for (const auto& [name, text] : kDefaults) {
        key.Set(name, text);
    }
    // The blanks are accepted by the check and are saved as they stand, not trimmed.
    key.Set("mLayer1", " 12 ");
    // With its group on, this text would be refused. The script switches the group off before OK,
    // so the text is not checked and is saved back as it was.
    key.Set("mLayerFrom2", "abc");
    std::string error;
    ASSERT_TRUE(sim::StartUiAutomation("check 12010 0; ok", error)) << error;
    const MainDialogOutcome outcome = RunMainDialog();
    EXPECT_TRUE(sim::FinishUiAutomation(error)) << error;
    EXPECT_EQ(outcome.modalResult, kDialogOk);
    EXPECT_EQ(key.Value("mLayer1"), " 12 ");
    EXPECT_EQ(key.Value("mLayerFrom2"), "abc") << "a group that is off draws nothing";
}

TEST_F(RunMainDialogOnTheRealKey, ATextLongerThanTheStoreReadsBackIsRefusedAtOk) {
    // So many digits count as the largest number, which is not below the "from" of 401. That
    // leaves the length as the only ground for the refusal.
    const std::string digits(300, '7');
    std::string error;
    // "text" gets past the limit that stops typing, so the check at OK is what this run reaches.
    // Control 12017 is mLayerTo1.
    ASSERT_TRUE(
        sim::StartUiAutomation("text 12017 " + digits + "; ok; dump " + TempDir() + "long.json; ok; cancel", error))
        << error;
    const MainDialogOutcome outcome = RunMainDialog();
    EXPECT_TRUE(sim::FinishUiAutomation(error)) << error;
    EXPECT_EQ(outcome.modalResult, kDialogCancel);
    EXPECT_EQ(TextOfMessageBox(ReadJson(TempDir() + "long.json")),
              Utf8(u8"[육각볼트] 가공코드 끝에는 254바이트(한글 127자)까지 입력할 수 있습니다."));
    EXPECT_EQ(key.Value("mLayerTo1"), "450");
}

// Needed because a Hangul syllable is several bytes in UTF-8, and the string constructor can
// repeat only a single char.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Typing stops at what the store reads back, counted in its code page: a
// Hangul syllable takes two of the 254 bytes. What was typed is what the
// next load shows.
TEST_F(RunMainDialogOnTheRealKey, NoEditTakesMoreThanTheStoreReadsBack) {
    // typed goes in key by key, and kept is what the edit must hold afterwards.
    struct Case {
        std::string typed; // UTF-8
        std::string kept;  // UTF-8
        bool groupOff;     // a layer name is no whole number: saved with its group off
    };
    const std::string ga = Utf8(u8"가");
    // 127 syllables fill the 254 bytes exactly. After a leading "1", 126 of them make 253 bytes,
    // and the one byte left is too little for another syllable, so it stays unused.
    const Case cases[] = {
        {std::string(300, '9'), std::string(254, '9'), false},
        {Repeat(ga, 200), Repeat(ga, 127), true},
        {"1" + Repeat(ga, 200), "1" + Repeat(ga, 126), true},
    };
    for (const NumberField& field : kNumberFields) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(field.value) + " " + std::to_string(c.typed.size()) + " bytes typed");
            const std::string dump = TempDir() + "typed.json";
            const bool group1 = field.id == IDC_LAYER_FROM1 || field.id == IDC_LAYER_TO1 || field.id == IDC_LAYER1;
            std::string script = "type " + std::to_string(field.id) + " " + c.typed + "; dump " + dump + "; ";
            // A "from" as large as this leaves its "to" no room but empty.
            if (field.id == IDC_LAYER_FROM1 || field.id == IDC_LAYER_FROM2) {
                // 254 nines count as 2147483647, and the default "to" of 450 or 499 would be below
                // that, so OK would be refused. The "to" is cleared before the typing starts.
                script = "text " + std::to_string(field.id == IDC_LAYER_FROM1 ? IDC_LAYER_TO1 : IDC_LAYER_TO2) + " ; " +
                         script;
            }
            if (c.groupOff) {
                // Comes after the typing and the dump, because switching the group off greys the
                // edit.
                script += group1 ? "check 12009 0; " : "check 12010 0; ";
            }
            std::string error;
            ASSERT_TRUE(sim::StartUiAutomation(script + "ok", error)) << error;
            const MainDialogOutcome outcome = RunMainDialog();
            EXPECT_TRUE(sim::FinishUiAutomation(error)) << error;
            EXPECT_EQ(ControlOf(ReadJson(dump), field.id)["text"], c.kept);
            EXPECT_EQ(outcome.modalResult, kDialogOk);
            // The registry holds the text in code page 949, so it is converted before the
            // comparison. A missing value turns into "(none)" and can be told from an empty one.
            const std::string stored = Cp949ToUtf8(key.Value(field.value).value_or("(none)"));
            EXPECT_EQ(stored, c.kept);

            // The next opening shows it as it was typed.
            const std::string again = TempDir() + "again.json";
            // mSubKey is left as the constructor set it, so this dialog reads the key that
            // RunMainDialog has just saved to.
            VortaneDlg dialog;
            const UiRun run = RunModal(dialog, "dump " + again + "; cancel");
            EXPECT_UI_RAN(run);
            EXPECT_EQ(ControlOf(ReadJson(again), field.id)["text"], c.kept);
            ::RegDeleteTreeA(HKEY_CURRENT_USER, key.path().c_str());
        }
    }
}

void PutOnClipboard(const std::string& utf8) {
    const std::wstring text = [&] {
        // The first call only asks for the length, the second fills the string. For an empty text
        // the length is 0, and the clipboard then gets nothing but the terminator.
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
        return wide;
    }();
    // Ends only this helper on failure, not the test that called it.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // The clipboard takes movable memory only. The extra character is for the terminator that
    // CF_UNICODETEXT needs and that text.size() does not count.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* copy = static_cast<wchar_t*>(::GlobalLock(memory));
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = L'\0';
    ::GlobalUnlock(memory);
    // After a successful call the memory belongs to the system, so it is not freed here.
    EXPECT_NE(::SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    ::CloseClipboard();
}

// Leaves no text format on the clipboard at all, which is a different case from a text of length
// 0.
void EmptyTheClipboard() {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
}

// Pasting takes as much of the clipboard's first line as fits, whole
// characters only; a megabyte on the clipboard leaves exactly what fits.
TEST_F(MainDialog, APasteTakesWhatFitsOfTheFirstLine) {
    const std::string ga = Utf8(u8"가");
    const std::string megabyte(1 << 20, '8');
    struct Case {
        int control;
        std::optional<std::string> clipboard; // nothing: an empty clipboard
        std::string kept;
    };
    // The paste replaces the stored text as a whole: 300 fives over "910" leave 254 fives. Only
    // the part before the line end counts, so "12" is left of two lines, and a 3 before the
    // megabyte leaves room for 253 eights. With no text or an empty one the field keeps its 450.
    const Case cases[] = {
        {IDC_LAYER2, std::string(300, '5'), std::string(254, '5')},
        {IDC_LAYER2, Repeat(ga, 200), Repeat(ga, 127)},
        {IDC_LAYER2, "7" + Repeat(ga, 200), "7" + Repeat(ga, 126)},
        {IDC_LAYER2, "12\r\n34", "12"},
        {IDC_LAYER_FROM1, megabyte, std::string(254, '8')},
        {IDC_LAYER_TO2, Repeat(ga, 1 << 20), Repeat(ga, 127)},
        {IDC_LAYER_FROM2, "3" + megabyte + "\n12", "3" + std::string(253, '8')},
        {IDC_LAYER_TO1, std::string(), "450"},
        {IDC_LAYER_TO1, std::nullopt, "450"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + ": " + (c.clipboard ? std::to_string(c.clipboard->size()) : "no") +
                     " bytes on the clipboard");
        StoreDefaults();
        // The clipboard outlasts a case, so it has to be set or emptied in each turn.
        if (c.clipboard) {
            PutOnClipboard(*c.clipboard);
        } else {
            EmptyTheClipboard();
        }
        const std::string dump = TempDir() + "pasted.json";
        VortaneDlg dialog;
        const UiRun run = Run(dialog, "paste " + std::to_string(c.control) + "; dump " + dump + "; cancel");
        EXPECT_UI_RAN(run);
        EXPECT_EQ(ControlOf(ReadJson(dump), c.control)["text"], c.kept);
    }
}

// A field at its limit refuses new characters only: Backspace, Delete,
// Home, End, the arrows with and without Shift and typing over a selection
// work as in any edit (the keys from the keyboard).
TEST_F(MainDialog, AFullFieldStillTakesTheKeysThatDoNotAddText) {
    StoreDefaults();
    std::string full;
    for (int i = 0; i < 254; ++i) {
        // The digits run 0 to 9 over and over, so a character lost or added at the wrong end
        // shifts the pattern and shows.
        full += static_cast<char>('0' + i % 10);
    }
    const std::string ga = Utf8(u8"가");
    // text, selStart and selEnd are the state after the keys. The positions count characters, not
    // bytes; equal ones mean a caret without a selection.
    struct Step {
        std::string keys;
        std::string text;
        int selStart;
        int selEnd;
    };
    const std::string after253 = full.substr(0, 253);
    // Each step goes on from the state the one before left. Near the end the field holds 254 bytes
    // in 253 characters. A syllable typed over one selected digit would make 255 bytes, so it is
    // refused and the selection stays. Over two selected digits it fits exactly, and the caret
    // ends at 252.
    const Step steps[] = {
        {"type 12018 " + full + "x", full, 254, 254},
        {"key END; key BACK", after253, 253, 253},
        {"type 12018 7", after253 + "7", 254, 254},
        {"type 12018 8", after253 + "7", 254, 254},
        {"key LEFT; key LEFT", after253 + "7", 252, 252},
        {"key HOME", after253 + "7", 0, 0},
        {"key DELETE", full.substr(1, 252) + "7", 0, 0},
        {"key SHIFT+RIGHT; key SHIFT+RIGHT", full.substr(1, 252) + "7", 0, 2},
        {"type 12018 " + ga, ga + full.substr(3, 250) + "7", 1, 1},
        {"key END; type 12018 5", ga + full.substr(3, 250) + "75", 253, 253},
        {"key SHIFT+LEFT; type 12018 " + ga, ga + full.substr(3, 250) + "75", 252, 253},
        {"key SHIFT+LEFT; type 12018 " + ga, ga + full.substr(3, 250) + ga, 252, 252},
    };
    std::string script;
    // All steps run in one dialog, and a file of its own for each step lets the states be checked
    // after it has closed.
    for (size_t i = 0; i < std::size(steps); ++i) {
        script += steps[i].keys + "; dump " + TempDir() + "full-" + std::to_string(i) + ".json; ";
    }
    VortaneDlg dialog;
    const UiRun run = Run(dialog, script + "cancel");
    EXPECT_UI_RAN(run);
    for (size_t i = 0; i < std::size(steps); ++i) {
        // Cut to 40 characters, since the first step alone carries 254 digits.
        SCOPED_TRACE(steps[i].keys.substr(0, 40));
        const nlohmann::json field = ControlOf(ReadJson(TempDir() + "full-" + std::to_string(i) + ".json"), IDC_LAYER1);
        EXPECT_EQ(field["text"], steps[i].text);
        EXPECT_EQ(field["selection"], nlohmann::json::array({steps[i].selStart, steps[i].selEnd}));
    }
}

} // namespace
