// The two pickers on their own: selection by name, clicks and double
// clicks, the keyboard whichever control has the focus, the ten images.
#include "dialogs/vek_st_color_dlg.h"
#include "dialogs/vek_st_ltype_dlg.h"
#include "dialogs_test_support.h"
#include "pens/pens.h"
#include "res/resource.h"

#include <gtest/gtest.h>

using namespace dialog_tests;

namespace {

// Drives the colour and the line-type picker without the main dialog. Each modal case builds a new
// picker, may preset a name through SelectName, plays a script of clicks and keys through
// RunModal, and then reads the result code and the current and previous names from the picker
// object, which outlives its window. Where the focus, the caption or the images matter, the script
// writes a dump while the window is still open and ControlOf looks the control up by id. The first
// test calls SelectName with no window at all.
TEST(SelectName, MovesTheCurrentNameToThePreviousOneUnlessTheyAreEqual) {
    struct Case {
        const char* name;
        const char* cur;
        const char* prev;
    };
    // The comparison ignores letter case: maincolor01 leaves both names alone, the stored spelling
    // included, while maincolor07 is stored as written. Spaces count, so a leading blank makes
    // another name, and neither unknown nor empty names are refused.
    const Case cases[] = {
        {"MAINCOLOR01", "MAINCOLOR01", ""},
        {"maincolor01", "MAINCOLOR01", ""},
        {"MAINCOLOR07", "MAINCOLOR07", "MAINCOLOR01"},
        {"maincolor07", "maincolor07", "MAINCOLOR01"},
        {"GREEN", "GREEN", "MAINCOLOR01"},
        {"", "", "MAINCOLOR01"},
        {" MAINCOLOR01", " MAINCOLOR01", "MAINCOLOR01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VekStColorDlg picker(nullptr);
        EXPECT_EQ(picker.mCurName, "MAINCOLOR01");
        EXPECT_EQ(picker.mPrevName, "");
        picker.SelectName(c.name);
        EXPECT_EQ(picker.mCurName, c.cur);
        EXPECT_EQ(picker.mPrevName, c.prev);
    }
    // The same rule for line types: the second call differs in case alone, so it must not push
    // LINETYPE05 into the previous name, which stays LINETYPE01.
    VekStLTypeDlg lineTypes(nullptr);
    EXPECT_EQ(lineTypes.mCurName, "LINETYPE01");
    lineTypes.SelectName("LINETYPE05");
    lineTypes.SelectName("linetype05");
    EXPECT_EQ(lineTypes.mCurName, "LINETYPE05");
    EXPECT_EQ(lineTypes.mPrevName, "LINETYPE01");
}

struct PickCase {
    const char* preset; // null: as built
    // Steps separated by semicolons. They have to end the dialog, because RunModal returns when
    // DoModal does.
    const char* script;
    INT_PTR result;
    const char* cur;
    const char* prev;
};

// The names are compared after a cancel as well: a cancelled picker keeps the selection made in
// it, and the result code is what tells the two endings apart.
void RunColorCases(const std::vector<PickCase>& cases) {
    for (const PickCase& c : cases) {
        SCOPED_TRACE(std::string(c.preset ? c.preset : "-") + " / " + c.script);
        VekStColorDlg picker(nullptr);
        // A null preset leaves mPrevName empty until the first move. A preset with a different
        // name goes through SelectName, so MAINCOLOR01 is already the previous name when the
        // window opens.
        if (c.preset != nullptr) {
            picker.SelectName(c.preset);
        }
        const UiRun run = RunModal(picker, c.script);
        EXPECT_UI_RAN(run);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(picker.mCurName, c.cur);
        EXPECT_EQ(picker.mPrevName, c.prev);
    }
}

TEST(ColourPicker, ClicksSelectAndDoubleClicksAccept) {
    // MAINCOLOR01 is control 17015, and the others used here are 17030 plus their number: 17033
    // selects 03 and 17042 selects 12, so 03 ends as the previous name. Clicking the name that is
    // already selected, 17037 for MAINCOLOR07, moves nothing.
    RunColorCases({
        {nullptr, "click 17033; click 17042; ok", IDOK, "MAINCOLOR12", "MAINCOLOR03"},
        {"MAINCOLOR07", "click 17037; ok", IDOK, "MAINCOLOR07", "MAINCOLOR01"},
        {"MAINCOLOR07", "dblclick 17037", IDOK, "MAINCOLOR07", "MAINCOLOR01"},
        {nullptr, "dblclick 17046", IDOK, "MAINCOLOR16", "MAINCOLOR01"},
        {"maincolor07", "ok", IDOK, "maincolor07", "MAINCOLOR01"},
        {"PURPLE", "ok", IDOK, "PURPLE", "MAINCOLOR01"},
        {"PURPLE", "click 17015; ok", IDOK, "MAINCOLOR01", "PURPLE"},
        {nullptr, "click 17035; click 17036; cancel", IDCANCEL, "MAINCOLOR06", "MAINCOLOR05"},
    });
}

TEST(ColourPicker, TheKeyboardAcceptsOrCancelsWhicheverControlHasTheFocus) {
    // Controls 1 and 2 are OK and CANCEL: RETURN and SPACE accept even from CANCEL, and ESCAPE
    // cancels even from OK. Focusing 17044 by itself selects nothing, so SPACE there still accepts
    // MAINCOLOR01 with an empty previous name.
    RunColorCases({
        {nullptr, "click 17040; focus 2; key RETURN", IDOK, "MAINCOLOR10", "MAINCOLOR01"},
        {nullptr, "click 17040; focus 2; key SPACE", IDOK, "MAINCOLOR10", "MAINCOLOR01"},
        {nullptr, "click 17040; focus 1; key ESCAPE", IDCANCEL, "MAINCOLOR10", "MAINCOLOR01"},
        {nullptr, "focus 17044; key SPACE", IDOK, "MAINCOLOR01", ""},
        {nullptr, "close", IDCANCEL, "MAINCOLOR01", ""},
    });
}

// Does for VekStLTypeDlg what RunColorCases does for the colour picker, with LINETYPE01 as the
// name a new picker starts from.
void RunLineTypeCases(const std::vector<PickCase>& cases) {
    for (const PickCase& c : cases) {
        SCOPED_TRACE(std::string(c.preset ? c.preset : "-") + " / " + c.script);
        VekStLTypeDlg picker(nullptr);
        if (c.preset != nullptr) {
            picker.SelectName(c.preset);
        }
        const UiRun run = RunModal(picker, c.script);
        EXPECT_UI_RAN(run);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(picker.mCurName, c.cur);
        EXPECT_EQ(picker.mPrevName, c.prev);
    }
}

TEST(LineTypePicker, ClicksSelectDoubleClicksAcceptAndTheKeyboardWorksAsInTheColourPicker) {
    // LINETYPE02 to LINETYPE10 are controls 17078 to 17086. From LINETYPE05, clicking 17078 and
    // then 17086 goes by way of 02 to 10, so 02 is the previous name and 05 is gone. The empty
    // preset is a real selection that OK returns unchanged.
    RunLineTypeCases({
        {nullptr, "dblclick 17085", IDOK, "LINETYPE09", "LINETYPE01"},
        {"LINETYPE05", "click 17078; click 17086; ok", IDOK, "LINETYPE10", "LINETYPE02"},
        {"", "ok", IDOK, "", "LINETYPE01"},
        {"DOTTED", "ok", IDOK, "DOTTED", "LINETYPE01"},
        {nullptr, "click 17083; cancel", IDCANCEL, "LINETYPE07", "LINETYPE01"},
        {nullptr, "click 17083; focus 2; key RETURN", IDOK, "LINETYPE07", "LINETYPE01"},
        {nullptr, "click 17083; focus 2; key SPACE", IDOK, "LINETYPE07", "LINETYPE01"},
        {nullptr, "click 17083; key ESCAPE", IDCANCEL, "LINETYPE07", "LINETYPE01"},
        {nullptr, "click 17083; close", IDCANCEL, "LINETYPE07", "LINETYPE01"},
    });
}

TEST(LineTypePicker, EachControlShowsItsBitmapAsSoonAsItOpens) {
    const std::string dump = TempDir() + "ltype-picker.json";
    VekStLTypeDlg picker(nullptr);
    const UiRun run = RunModal(picker, "dump " + dump + "; cancel");
    EXPECT_UI_RAN(run);
    const nlohmann::json shown = ReadJson(dump);
    EXPECT_EQ(shown["title"], "Line Type Property");
    // In list order, which the loop relies on: the id of the first control stands apart from the
    // run 17078 to 17086, while the bitmap numbers are consecutive, so control 17086 must show
    // 17055.
    const int ids[] = {17016, 17078, 17079, 17080, 17081, 17082, 17083, 17084, 17085, 17086};
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(ControlOf(shown, ids[n])["image"], 17046 + n) << ids[n];
    }
}

TEST(ColourPicker, OpensWithItsCaptionAndTheFocusOnTheSelectedSwatch) {
    // Letter case does not matter for finding the swatch, and a name without a swatch, or an empty
    // one, puts the focus on the first, 17015.
    const std::pair<const char*, int> cases[] = {
        {nullptr, 17015}, {"MAINCOLOR07", 17037}, {"maincolor16", 17046}, {"PURPLE", 17015}, {"", 17015}};
    for (const auto& [preset, focused] : cases) {
        SCOPED_TRACE(preset != nullptr ? preset : "-");
        const std::string dump = TempDir() + "color-picker.json";
        VekStColorDlg picker(nullptr);
        if (preset != nullptr) {
            picker.SelectName(preset);
        }
        const UiRun run = RunModal(picker, "dump " + dump + "; cancel");
        EXPECT_UI_RAN(run);
        const nlohmann::json shown = ReadJson(dump);
        EXPECT_EQ(shown["title"], "Color Property");
        EXPECT_EQ(ControlOf(shown, focused)["focused"], true);
        // Sixteen swatches and the two buttons.
        EXPECT_EQ(shown["controls"].size(), 18u);
    }
}

// The keyboard alone: the arrow keys, Home and End move the selection and
// the focus together; at the edges they stay; Tab still reaches the buttons.
struct KeyCase {
    const char* preset; // null: as built
    // Written without a closing semicolon, since RunKeyCases adds one before its own dump step.
    const char* keys;
    const char* selected;
    const char* prev; // the selection before the last move
};

// Plays the keys, dumps the still open window and accepts with RETURN. Picker is one of the dialog
// classes and idOf the lookup from name to control id that belongs to it; a wrong pairing would
// look for the focus on the wrong controls.
template <typename Picker> void RunKeyCases(const std::vector<KeyCase>& cases, NameToControlId idOf) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.preset ? c.preset : "-") + " / " + c.keys);
        const std::string dump = TempDir() + "keys.json";
        Picker picker(nullptr);
        if (c.preset != nullptr) {
            picker.SelectName(c.preset);
        }
        const UiRun run = RunModal(picker, std::string(c.keys) + "; dump " + dump + "; key RETURN");
        EXPECT_UI_RAN(run);
        EXPECT_EQ(run.result, IDOK);
        EXPECT_EQ(picker.mCurName, c.selected);
        EXPECT_EQ(picker.mPrevName, c.prev);
        const nlohmann::json shown = ReadJson(dump);
        EXPECT_EQ(ControlOf(shown, idOf(c.selected))["focused"], true) << "the focus went with the selection";
    }
}

TEST(ColourPicker, TheArrowKeysHomeAndEndMoveTheSelectionThroughTheGrid) {
    // Two rows of eight: LEFT and RIGHT change the number by one, UP and DOWN by eight. From 07,
    // RIGHT gives 08 and DOWN gives 16, which leaves 08 as the previous name. LEFT and RIGHT do
    // not wrap between the rows, so 08 and 09 are edges; the MAINCOLOR01 expected there comes from
    // the preset, not from a key.
    RunKeyCases<VekStColorDlg>(
        {
            {nullptr, "key RIGHT", "MAINCOLOR02", "MAINCOLOR01"},
            {nullptr, "key DOWN", "MAINCOLOR09", "MAINCOLOR01"},
            {"MAINCOLOR07", "key RIGHT; key DOWN", "MAINCOLOR16", "MAINCOLOR08"},
            {"MAINCOLOR07", "key DOWN; key LEFT; key UP", "MAINCOLOR06", "MAINCOLOR14"},
            {"MAINCOLOR05", "key END", "MAINCOLOR16", "MAINCOLOR05"},
            {"MAINCOLOR12", "key HOME", "MAINCOLOR01", "MAINCOLOR12"},
            // The edges: nothing moves, nothing else changes.
            {nullptr, "key LEFT; key UP; key HOME", "MAINCOLOR01", ""},
            {"MAINCOLOR08", "key RIGHT", "MAINCOLOR08", "MAINCOLOR01"},
            {"MAINCOLOR09", "key LEFT", "MAINCOLOR09", "MAINCOLOR01"},
            {"MAINCOLOR16", "key DOWN; key RIGHT; key END", "MAINCOLOR16", "MAINCOLOR01"},
            // From a button the keys start at the selection.
            {"MAINCOLOR03", "focus 2; key RIGHT", "MAINCOLOR04", "MAINCOLOR03"},
            // A name in no row is framed at the first swatch, and moves from there.
            {"PURPLE", "key RIGHT", "MAINCOLOR02", "PURPLE"},
        },
        SwatchIdOf);
}

TEST(LineTypePicker, TheArrowKeysMoveThroughTheListAndBetweenItsRows) {
    // The rows hold 01 to 04, 05 to 07 and 08 to 10, so DOWN twice from 04 passes 07 and ends on
    // 10. Unlike in the colour grid, LEFT and RIGHT cross from row to row. In the last case the
    // empty previous name is the preset that END replaced.
    RunKeyCases<VekStLTypeDlg>(
        {
            {nullptr, "key RIGHT", "LINETYPE02", "LINETYPE01"},
            // Rows 2 and 3 begin in the second column: down from the first
            // image goes to the nearest one below.
            {nullptr, "key DOWN", "LINETYPE05", "LINETYPE01"},
            {"LINETYPE04", "key RIGHT", "LINETYPE05", "LINETYPE04"},
            {"LINETYPE05", "key LEFT", "LINETYPE04", "LINETYPE05"},
            {"LINETYPE04", "key DOWN; key DOWN", "LINETYPE10", "LINETYPE07"},
            {"LINETYPE09", "key UP; key UP", "LINETYPE03", "LINETYPE06"},
            {"LINETYPE06", "key END", "LINETYPE10", "LINETYPE06"},
            {"LINETYPE06", "key HOME", "LINETYPE01", "LINETYPE06"},
            {nullptr, "key LEFT; key UP", "LINETYPE01", ""},
            {"LINETYPE10", "key RIGHT; key DOWN", "LINETYPE10", "LINETYPE01"},
            {"LINETYPE08", "key DOWN", "LINETYPE08", "LINETYPE01"},
            {"", "key END", "LINETYPE10", ""},
        },
        LineTypeCtrlIdOf);
}

TEST(Pickers, TabStillReachesOkAndCancelAndTheKeysKeepTheirMeaningThere) {
    const std::string onOk = TempDir() + "tab-ok.json";
    VekStColorDlg picker(nullptr);
    // From an earlier swatch the first Tab would go to the next swatch instead of OK.
    picker.SelectName("MAINCOLOR16");
    // The last swatch has the focus: Tab goes on to OK, then CANCEL.
    const UiRun run = RunModal(picker, "key TAB; dump " + onOk + "; key TAB; key LEFT; key ESCAPE");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(ControlOf(ReadJson(onOk), IDOK)["focused"], true);
    EXPECT_EQ(run.result, IDCANCEL);
    // LEFT was pressed with the focus on CANCEL and took 16 to 15; ESCAPE then closes the picker
    // without restoring 16.
    EXPECT_EQ(picker.mCurName, "MAINCOLOR15") << "the arrow moved the selection from the button";
}

} // namespace
