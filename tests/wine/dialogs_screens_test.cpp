// What the dialogs put on the screen, read back from screenshots: swatch
// colours, the red selection frame, the line-type images; and the pictures
// of the three dialogs in out/.
#include "dialogs/vek_st_color_dlg.h"
#include "dialogs/vek_st_ltype_dlg.h"
#include "dialogs/vortane_dlg.h"
#include "dialogs_test_support.h"
#include "pens/pens.h"
#include "res/resource.h"
#include "ui/module_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace dialog_tests;

namespace {

// Checks what the dialogs paint by opening them and reading pixels back. Shoot runs a dialog
// modally with a script that takes a picture and a control dump back to back, and the resulting
// Snapshot turns screen coordinates from the dump into pixels of the picture. The helpers test
// places derived from the control rectangles: FrameBands picks strips around a control for the
// frame checks, BitmapPixels supplies the resource an image is compared with, and FocusDots
// measures the dotted focus rectangle. Tests of the main dialog first point it at a scratch
// registry key.
constexpr uint32_t kRed = RGB(255, 0, 0);

const char* const kColorNames[] = {"MAINCOLOR01", "MAINCOLOR02", "MAINCOLOR03", "MAINCOLOR04",
                                   "MAINCOLOR05", "MAINCOLOR06", "MAINCOLOR07", "MAINCOLOR08",
                                   "MAINCOLOR09", "MAINCOLOR10", "MAINCOLOR11", "MAINCOLOR12",
                                   "MAINCOLOR13", "MAINCOLOR14", "MAINCOLOR15", "MAINCOLOR16"};
// Entry n goes with bitmap IDB_LTYPE01 + n, so the order must stay that of the line types.
const int kLineTypeIds[] = {17016, 17078, 17079, 17080, 17081, 17082, 17083, 17084, 17085, 17086};

// Opens the dialog, takes a screenshot and a dump, then runs the rest of the script.
Snapshot Shoot(CDialog& dialog, const std::string& before, const std::string& after, const std::string& name) {
    const std::string png = TempDir() + name + ".png";
    const std::string json = TempDir() + name + ".json";
    // The parts are joined as they are: before must be empty or end in a semicolon, and after must
    // close the dialog or DoModal never returns. Nothing may come between shot and dump, because
    // the rectangles in the dump have to fit the picture.
    const UiRun run = RunModal(dialog, before + "shot " + png + "; dump " + json + "; " + after);
    EXPECT_UI_RAN(run);
    Snapshot shot;
    EXPECT_TRUE(LoadSnapshot(png, json, shot)) << png;
    return shot;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Right and bottom are exclusive, so rectangles that merely touch, one ending at 10 and the other
// starting at 10, do not intersect.
bool Intersects(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The band is in screen coordinates. Parts of it outside the picture read as 0xFFFFFFFF, which
// equals no RGB value, so they cannot produce a match.
bool AnyPixel(const Snapshot& shot, const RECT& band, uint32_t color) {
    for (int y = band.top; y < band.bottom; ++y) {
        for (int x = band.left; x < band.right; ++x) {
            if (shot.At(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

// The four places just outside a control where its selection frame runs
// (3 pixels off its window rectangle, 2 wide), each across the middle of a
// side; a place that lies near another control tells nothing and is left out.
std::vector<RECT> FrameBands(const RECT& r, const std::vector<RECT>& others) {
    // A sixth to each side of the centre makes a band the middle third of the side: for a control
    // 66 wide w is 11 and the band is 22 long. This keeps it away from the corners.
    const int w = (r.right - r.left) / 6;
    const int h = (r.bottom - r.top) / 6;
    const POINT c = Centre(r);
    // Each band is four pixels deep and leaves out the pixel next to the control. With top at 100
    // it covers rows 95 to 98, with bottom at 140 rows 141 to 144.
    const RECT bands[] = {
        {c.x - w, r.top - 5, c.x + w, r.top - 1},
        {c.x - w, r.bottom + 1, c.x + w, r.bottom + 5},
        {r.left - 5, c.y - h, r.left - 1, c.y + h},
        {r.right + 1, c.y - h, r.right + 5, c.y + h},
    };
    std::vector<RECT> clear;
    for (const RECT& band : bands) {
        bool nearOther = false;
        for (const RECT& o : others) {
            // Grown by 5, the reach of the bands, so that a neighbour's own frame is not taken for
            // the frame of this control.
            const RECT grown{o.left - 5, o.top - 5, o.right + 5, o.bottom + 5};
            nearOther = nearOther || Intersects(band, grown);
        }
        if (!nearOther) {
            clear.push_back(band);
        }
    }
    return clear;
}

// The red frame is around the chosen control, on every side that can be
// seen, and around none of the others.
void ExpectRedFrameAroundOnly(const Snapshot& shot, const std::vector<int>& ids, int chosen) {
    std::vector<RECT> rects;
    for (int id : ids) {
        rects.push_back(RectOf(ControlOf(shot.dump, id)));
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        std::vector<RECT> others = rects;
        // The control's own rectangle has to go: grown by 5 it would overlap all four of its bands
        // and FrameBands would return nothing. Erasing from a copy keeps the indices of rects and
        // ids in step.
        others.erase(others.begin() + static_cast<long>(i));
        const std::vector<RECT> bands = FrameBands(rects[i], others);
        // An id that is not in the list, such as 0, makes every control take the other branch,
        // which demands that no red frame is seen at all.
        if (ids[i] == chosen) {
            // Without a visible side the loop below would pass without looking at a pixel.
            ASSERT_FALSE(bands.empty());
            for (const RECT& band : bands) {
                EXPECT_TRUE(AnyPixel(shot, band, kRed)) << "around " << ids[i];
            }
        } else {
            for (const RECT& band : bands) {
                EXPECT_FALSE(AnyPixel(shot, band, kRed)) << "around " << ids[i];
            }
        }
    }
}

// Nothing but the dialog's face colour is left where a frame has been:
// the frame of the previous selection is erased without a white ring.
void ExpectNoRingAroundAny(const Snapshot& shot, const std::vector<int>& ids, int chosen) {
    std::vector<RECT> rects;
    for (int id : ids) {
        rects.push_back(RectOf(ControlOf(shot.dump, id)));
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        // The chosen control is left out because its bands hold the red frame, not the face
        // colour.
        if (ids[i] == chosen) {
            continue;
        }
        std::vector<RECT> others = rects;
        others.erase(others.begin() + static_cast<long>(i));
        for (const RECT& band : FrameBands(rects[i], others)) {
            for (int y = band.top; y < band.bottom; ++y) {
                for (int x = band.left; x < band.right; ++x) {
                    // Stops at the first wrong pixel, since a leftover ring would otherwise be
                    // reported once for each of its pixels.
                    ASSERT_EQ(shot.At(x, y), ::GetSysColor(COLOR_3DFACE))
                        << "around " << ids[i] << " at " << x << "," << y;
                }
            }
        }
    }
}

std::vector<int> SwatchIds() {
    std::vector<int> ids;
    for (const char* name : kColorNames) {
        ids.push_back(SwatchIdOf(name));
    }
    return ids;
}

TEST(ColourPickerOnScreen, EachSwatchShowsItsColourAndOnlyTheChosenOneHasTheRedFrame) {
    struct Case {
        const char* preset;
        const char* clicks;
        int framed;
    };
    // A name without a swatch is framed at the first one, 17015. In the last case the frame moves
    // from 17046 to 17033 to 17040, so two old frames have to be gone by the time of the picture.
    const Case cases[] = {
        {"MAINCOLOR07", "", 17037},
        {"maincolor07", "", 17037},
        {"MAINCOLOR01", "", 17015},
        {"no such colour", "", 17015},
        {"MAINCOLOR07", "click 17042; ", 17042},
        {"MAINCOLOR16", "click 17033; click 17040; ", 17040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " / " + c.clicks);
        VekStColorDlg picker(nullptr);
        picker.SelectName(c.preset);
        const Snapshot shot = Shoot(picker, c.clicks, "cancel", "color-picker");
        for (const char* name : kColorNames) {
            // The centre is clear of both markings: the red frame runs outside the control and the
            // focus rectangle along its inside edge.
            const POINT p = Centre(RectOf(ControlOf(shot.dump, SwatchIdOf(name))));
            EXPECT_EQ(shot.At(p.x, p.y), ColorRefOf(name)) << name;
        }
        ExpectRedFrameAroundOnly(shot, SwatchIds(), c.framed);
        ExpectNoRingAroundAny(shot, SwatchIds(), c.framed);
    }
}

TEST(ColourPickerOnScreen, AnEmptySelectionDrawsNoRedFrame) {
    VekStColorDlg picker(nullptr);
    picker.SelectName("");
    const Snapshot shot = Shoot(picker, "", "cancel", "color-empty");
    // No swatch has the id 0, so each of them is checked for the absence of red. This differs from
    // an unknown name, which frames the first swatch.
    ExpectRedFrameAroundOnly(shot, SwatchIds(), 0);
}

// Reads a bitmap resource of the module into the same RGB form as the screenshots. If it cannot be
// loaded or queried the image is returned unfilled, which the width check in ExpectShowsBitmap
// catches.
RgbImage BitmapPixels(int id) {
    RgbImage image;
    UniqueBitmap bitmap = LoadModuleBitmap(id);
    BITMAP info{};
    if (!bitmap || ::GetObjectW(bitmap.get(), sizeof info, &info) == 0) {
        return image;
    }
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks GetDIBits for rows from the top down; with a positive one the picture
    // would come out upside down.
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel is one uint32_t and the rows have no padding. At 24 bits a row of 62
    // pixels would take 186 bytes and be padded to 188, and the plain vector would no longer fit.
    format.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth * info.bmHeight));
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap.get(), 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    image.width = info.bmWidth;
    image.height = info.bmHeight;
    for (uint32_t p : pixels) {
        // In this format red is in bits 16 to 23 and blue in the lowest byte, the reverse of a
        // COLORREF: 0x00E0A010 gives E0, A0, 10.
        image.rgb.push_back(static_cast<uint8_t>(p >> 16));
        image.rgb.push_back(static_cast<uint8_t>(p >> 8));
        image.rgb.push_back(static_cast<uint8_t>(p));
    }
    return image;
}

// The control shows exactly the bitmap inside its border, pixel for pixel.
void ExpectShowsBitmap(const Snapshot& shot, int controlId, int bitmapId) {
    const RECT r = RectOf(ControlOf(shot.dump, controlId));
    const RgbImage expected = BitmapPixels(bitmapId);
    ASSERT_EQ(expected.width, 62);
    // The border is worked out from the width and then has to fit the height too. A control 66
    // wide has a border of 2; at 65 the division gives 1, and 62 + 2 is not 65, so an uneven
    // border fails the next check.
    const int border = (r.right - r.left - expected.width) / 2;
    EXPECT_GE(border, 1);
    EXPECT_EQ(r.right - r.left, expected.width + 2 * border) << "the inside has the bitmap's size";
    EXPECT_EQ(r.bottom - r.top, expected.height + 2 * border);
    // Mismatches are counted so that a wrong picture gives one failure instead of thousands.
    int wrong = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            wrong += shot.At(r.left + border + x, r.top + border + y) != expected.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels of control " << controlId << " differ from bitmap " << bitmapId;
    // If the resource itself were blank, a blank control would match it; enough white pixels in
    // row 11 show that there is a pattern to compare.
    int white = 0;
    for (int x = 0; x < expected.width; ++x) {
        white += expected.At(x, 11) == RGB(255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(white, 10) << "a pattern, not an empty picture";
}

TEST(LineTypePickerOnScreen, EachControlShowsItsPatternAndOnlyTheChosenOneHasTheRedFrame) {
    struct Case {
        const char* preset;
        const char* clicks;
        int framed;
    };
    // LINETYPE11 has no image of its own and is framed at the first one, 17016.
    const Case cases[] = {
        {"LINETYPE01", "", 17016},
        {"LINETYPE05", "", 17081},
        {"linetype10", "", 17086},
        {"LINETYPE11", "", 17016},
        {"LINETYPE05", "click 17079; ", 17079},
    };
    std::vector<int> ids(std::begin(kLineTypeIds), std::end(kLineTypeIds));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " / " + c.clicks);
        VekStLTypeDlg picker(nullptr);
        picker.SelectName(c.preset);
        // The focus away from the images, whose pixels are compared.
        const Snapshot shot = Shoot(picker, std::string("focus 1; ") + c.clicks, "cancel", "ltype-picker");
        for (int n = 0; n < 10; ++n) {
            // Checked for the chosen image as well: selecting it must leave the pixels inside its
            // border alone.
            ExpectShowsBitmap(shot, kLineTypeIds[n], IDB_LTYPE01 + n);
        }
        ExpectRedFrameAroundOnly(shot, ids, c.framed);
        ExpectNoRingAroundAny(shot, ids, c.framed);
    }
}

class MainDialogOnScreen : public ::testing::Test {
  protected:
    // Each test gets its own fixture, and ScratchKey removes the registry key when it is built and
    // when it is destroyed, so no values carry over from one test to the next.
    ScratchKey key{"VortaneScreenTest"};
};

TEST_F(MainDialogOnScreen, SwatchesShowTheDisplayColourOfTheirNamesAndImagesTheirPatterns) {
    // The values must be in the registry before the dialog opens. They cover an exact name, one in
    // lower case and one that does not exist, for which the dialog falls back to white and to the
    // first line type.
    key.Set("mColor1", "MAINCOLOR05");
    key.Set("mColor2", "maincolor16");
    key.Set("mColorHead", "no such colour");
    key.Set("mLType1", "LINETYPE04");
    key.Set("mLType2", "linetype08");
    key.Set("mLTypeHead", "LINETYPE00");
    VortaneDlg dialog;
    dialog.mSubKey = key.subkey();
    const Snapshot shot = Shoot(dialog, "", "cancel", "main-colours");
    const std::pair<int, uint32_t> swatches[] = {
        {IDC_COLOR1, RGB(224, 224, 0)}, {IDC_COLOR2, RGB(128, 128, 0)}, {IDC_COLOR_HEAD, RGB(255, 255, 255)}};
    for (const auto& [id, color] : swatches) {
        const RECT r = RectOf(ControlOf(shot.dump, id));
        // The whole inside of the sunken edge.
        for (const POINT p : {Centre(r), POINT{r.left + 2, r.top + 2}, POINT{r.right - 3, r.bottom - 3}}) {
            EXPECT_EQ(shot.At(p.x, p.y), color) << "swatch " << id;
        }
    }
    ExpectShowsBitmap(shot, IDC_LTYPE1, IDB_LTYPE04);
    ExpectShowsBitmap(shot, IDC_LTYPE2, IDB_LTYPE08);
    ExpectShowsBitmap(shot, IDC_LTYPE_HEAD, IDB_LTYPE01);
}

TEST_F(MainDialogOnScreen, APickedColourRepaintsTheSwatchAndAPickedLineTypeItsImage) {
    // The key holds no values here, so the dialog starts from its defaults. Steps after a click on
    // 12013 or 12031 go to the picker it opens: 17045 is MAINCOLOR15, confirmed with ok, and the
    // double click on 17082 takes LINETYPE06 and closes the picker by itself. IDC_LTYPE1 must keep
    // the first pattern.
    VortaneDlg dialog;
    dialog.mSubKey = key.subkey();
    const Snapshot shot =
        Shoot(dialog, "click 12013; click 17045; ok; click 12031; dblclick 17082; ", "cancel", "main-picked");
    const POINT p = Centre(RectOf(ControlOf(shot.dump, IDC_COLOR2)));
    EXPECT_EQ(shot.At(p.x, p.y), RGB(128, 0, 128));
    ExpectShowsBitmap(shot, IDC_LTYPE_HEAD, IDB_LTYPE06);
    ExpectShowsBitmap(shot, IDC_LTYPE1, IDB_LTYPE01);
}

// The swatch and the line-type image that Tab reaches show the standard
// focus rectangle: the pixels along their inside edge change, the middle not.
TEST_F(MainDialogOnScreen, AFocusedSwatchOrImageShowsTheFocusRectangle) {
    struct Case {
        const char* tabs;
        int id;
    };
    // Three Tabs from the opening focus reach the first swatch, and a fourth reaches the line-type
    // image after it.
    const Case cases[] = {{"key TAB; key TAB; key TAB; ", IDC_COLOR1},
                          {"key TAB; key TAB; key TAB; key TAB; ", IDC_LTYPE1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string before = TempDir() + "unfocused.png";
        const std::string json = TempDir() + "focused.json";
        VortaneDlg dialog;
        dialog.mSubKey = key.subkey();
        // One picture before the Tabs and one after them in the same run, so the window has the
        // same place in both and differences inside the control come from the focus.
        const Snapshot shot = Shoot(dialog, "shot " + before + "; " + c.tabs, "cancel", "focused");
        const nlohmann::json control = ControlOf(shot.dump, c.id);
        EXPECT_EQ(control["focused"], true);
        // The copy keeps the origin and the dump; replacing its image alone lets both pictures be
        // read with the same screen coordinates.
        Snapshot unfocused = shot;
        ASSERT_TRUE(ReadPng(before, unfocused.image));
        const RECT r = RectOf(control);
        int edge = 0;
        int inner = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (shot.At(x, y) == unfocused.At(x, y)) {
                    continue;
                }
                const bool nearEdge = x < r.left + 5 || x >= r.right - 5 || y < r.top + 5 || y >= r.bottom - 5;
                (nearEdge ? edge : inner) += 1;
            }
        }
        // A control 66 wide needs more than 33 changed pixels near its edge, while a single one
        // further inside fails the check below.
        EXPECT_GT(edge, (r.right - r.left) / 2) << "a dotted rectangle along the inside";
        EXPECT_EQ(inner, 0);
    }
}

// The dotted rectangle runs just inside the border: along its top edge the
// colour changes over and over.
int FocusDots(const Snapshot& shot, const RECT& r) {
    int changes = 0;
    // Looks at five rows and keeps the busiest, because the row of the dots depends on the
    // thickness of the border. A plain row counts 0, a dotted one up to a change at each step;
    // taking the maximum keeps stray changes in several rows from adding up.
    for (int y = r.top + 1; y < r.top + 6; ++y) {
        int row = 0;
        for (int x = r.left + 4; x < r.right - 5; ++x) {
            row += shot.At(x, y) != shot.At(x + 1, y) ? 1 : 0;
        }
        changes = std::max(changes, row);
    }
    return changes;
}

// In the pickers too: the selected swatch or image has the focus when they open.
TEST(PickersOnScreen, TheFocusedSwatchOrImageShowsTheFocusRectangle) {
    VekStColorDlg colours(nullptr);
    colours.SelectName("MAINCOLOR05");
    VekStLTypeDlg lineTypes(nullptr);
    lineTypes.SelectName("LINETYPE05");
    const std::pair<CDialog*, int> cases[] = {{&colours, 17035}, {&lineTypes, 17081}};
    for (const auto& [picker, selected] : cases) {
        SCOPED_TRACE(selected);
        const Snapshot shot = Shoot(*picker, "", "cancel", "picker-focus");
        const nlohmann::json control = ControlOf(shot.dump, selected);
        // Without the focus on this control the count of dots below would say nothing about the
        // drawing.
        ASSERT_EQ(control["focused"], true);
        const RECT r = RectOf(control);
        EXPECT_GT(FocusDots(shot, r), (r.right - r.left) / 3);
    }
}

// The keys move the red frame with the focus, as a click moves it.
TEST(PickersOnScreen, TheArrowKeysMoveTheRedFrameAndTheFocusRectangle) {
    struct Case {
        bool colours;
        const char* preset;
        const char* keys;
        int framed;
    };
    // From LINETYPE01, DOWN goes to 05 and 08 and RIGHT to 09, which is control 17085. END
    // followed by HOME ends on 17015 and has to erase the frames at both 17037 and 17046.
    const Case cases[] = {
        {true, "MAINCOLOR07", "key RIGHT; key DOWN; ", 17046},
        {true, "MAINCOLOR07", "key DOWN; key LEFT; key UP; ", 17036},
        {true, "MAINCOLOR07", "key END; key HOME; ", 17015},
        {false, "LINETYPE04", "key RIGHT; ", 17081},
        {false, "LINETYPE01", "key DOWN; key DOWN; key RIGHT; ", 17085},
        {false, "LINETYPE06", "key END; ", 17086},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " / " + c.keys);
        VekStColorDlg colours(nullptr);
        VekStLTypeDlg lineTypes(nullptr);
        // Both dialogs are built but one of them is run. The cast gives the two branches their
        // common base type, which the conditional needs to yield a reference.
        NamePickerDlg& picker = c.colours ? static_cast<NamePickerDlg&>(colours) : lineTypes;
        picker.SelectName(c.preset);
        const Snapshot shot = Shoot(picker, c.keys, "cancel", "picker-keys");
        std::vector<int> ids =
            c.colours ? SwatchIds() : std::vector<int>(std::begin(kLineTypeIds), std::end(kLineTypeIds));
        ExpectRedFrameAroundOnly(shot, ids, c.framed);
        ExpectNoRingAroundAny(shot, ids, c.framed);
        const nlohmann::json control = ControlOf(shot.dump, c.framed);
        EXPECT_EQ(control["focused"], true);
        const RECT r = RectOf(control);
        EXPECT_GT(FocusDots(shot, r), (r.right - r.left) / 3) << "the focus rectangle is on the framed one";
    }
}

// A picker that gets the UI state a dialog opened with the mouse has: focus
// cues hidden until the keyboard is used (here Tab), as the system sends it.
class MouseOpenedPicker : public VekStColorDlg {
  public:
    MouseOpenedPicker() : VekStColorDlg(nullptr) {}
    // The cues are switched on before the base class sees the Tab, so the state is already right
    // when the focus moves and the next swatch is drawn.
    BOOL PreTranslateMessage(MSG& msg) override {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
            SendToChildren(MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS));
        }
        return VekStColorDlg::PreTranslateMessage(msg);
    }

  protected:
    BOOL OnInitDialog() override {
        // The base class sets up the picker first; hiding the cues afterwards makes this the last
        // word on the state before the script looks at the window.
        const BOOL result = VekStColorDlg::OnInitDialog();
        SendToChildren(MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS));
        return result;
    }

  private:
    // Visits the direct children one by one. SendMessageW returns after the child has handled the
    // message, so all of them have the new state when the loop ends.
    void SendToChildren(WPARAM state) {
        for (HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            ::SendMessageW(child, WM_UPDATEUISTATE, state, 0);
        }
    }
};

TEST(PickersOnScreen, TheFocusRectangleFollowsTheDialogsUiState) {
    MouseOpenedPicker picker;
    picker.SelectName("MAINCOLOR05");
    const std::string hidden = TempDir() + "cues-hidden.png";
    // The first picture is taken before Tab and the second after it, with the focus moved from
    // 17035 to 17036. Tab moves the focus without selecting.
    const Snapshot shot = Shoot(picker, "shot " + hidden + "; key TAB; ", "cancel", "cues-shown");
    Snapshot before = shot;
    ASSERT_TRUE(ReadPng(hidden, before.image));
    const RECT first = RectOf(ControlOf(shot.dump, 17035));
    // Exactly 0 can be asked for because the swatch is one flat colour, so any change along these
    // rows would be a dot.
    EXPECT_EQ(FocusDots(before, first), 0) << "no focus rectangle while the cues are hidden";
    const nlohmann::json next = ControlOf(shot.dump, 17036);
    ASSERT_EQ(next["focused"], true);
    const RECT r = RectOf(next);
    EXPECT_GT(FocusDots(shot, r), (r.right - r.left) / 3) << "Tab shows them";
}

// Pictures of the three dialogs for people to look at.
TEST_F(MainDialogOnScreen, PicturesOfTheThreeDialogsGoToOut) {
    const std::string out = OutDir();
    VortaneDlg dialog;
    dialog.mSubKey = key.subkey();
    // Each picker is cancelled before the next one is opened, and the last cancel closes the main
    // dialog.
    const UiRun run = RunModal(dialog, "shot " + out + "dialog-main.png; click 12011; shot " + out +
                                           "dialog-color.png; cancel; click 12012; shot " + out +
                                           "dialog-linetype.png; cancel; cancel");
    EXPECT_UI_RAN(run);
    // Checks no more than that each file can be decoded and is wider than 300 pixels; the pictures
    // stay in place after the test.
    for (const char* name : {"dialog-main.png", "dialog-color.png", "dialog-linetype.png"}) {
        RgbImage image;
        EXPECT_TRUE(ReadPng(out + name, image)) << name;
        EXPECT_GT(image.width, 300) << name;
    }
}

} // namespace
