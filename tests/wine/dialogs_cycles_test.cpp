// Opening and closing the dialogs many times leaves nothing behind: our
// live GDI objects and windows go back to where they were (GetGuiResources
// tells nothing under Wine, so the owners count).
#include "dialogs/vortane_dlg.h"
#include "dialogs_test_support.h"
#include "ui/gdi_objects.h"
#include "ui/wnd.h"

#include <gtest/gtest.h>

using namespace dialog_tests;

namespace {

class CountingDlg : public VortaneDlg {
  public:
    int gdiAtInit = -1;
    int windowsAtInit = -1;
    int gdiAtDestroy = -1;

  protected:
    BOOL OnInitDialog() override {
        const BOOL result = VortaneDlg::OnInitDialog();
        gdiAtInit = LiveGdiObjects();
        windowsAtInit = LiveWindowObjects();
        return result;
    }
    void OnDestroy() override {
        gdiAtDestroy = LiveGdiObjects();
        VortaneDlg::OnDestroy();
    }
};

BOOL CALLBACK CountDialogs(HWND window, LPARAM count) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (::lstrcmpW(name, L"#32770") == 0) {
        ++*reinterpret_cast<int*>(count);
    }
    return TRUE;
}

TEST(Cycles, AHundredOpenAndCloseCyclesWithBothPickersLeaveNothingBehind) {
    ScratchKey key{"VortaneCycleTest"};
    const int gdiBefore = LiveGdiObjects();
    const int windowsBefore = LiveWindowObjects();
    for (int cycle = 0; cycle < 100; ++cycle) {
        SCOPED_TRACE(cycle);
        CountingDlg dialog;
        dialog.mSubKey = key.subkey();
        // Each cycle swaps a colour and a line type, so an image is replaced too.
        const char* lineType = cycle % 2 == 0 ? "17082" : "17016";
        const UiRun run = RunModal(dialog, std::string("click 12011; click 17035; ok; click 12012; click ") + lineType +
                                               "; ok; click 12031; cancel; cancel");
        ASSERT_TRUE(run.automationOk) << run.error;
        ASSERT_EQ(run.result, IDCANCEL);
        // While open: the three line-type images; the dialog, its three
        // swatches and its three line-type image controls.
        ASSERT_EQ(dialog.gdiAtInit, gdiBefore + 3);
        ASSERT_EQ(dialog.windowsAtInit, windowsBefore + 7);
        ASSERT_EQ(dialog.gdiAtDestroy, gdiBefore + 3) << "the replaced image was deleted";
        ASSERT_EQ(LiveGdiObjects(), gdiBefore);
        ASSERT_EQ(LiveWindowObjects(), windowsBefore);
    }
    int dialogs = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), CountDialogs, reinterpret_cast<LPARAM>(&dialogs));
    EXPECT_EQ(dialogs, 0);
}

} // namespace
