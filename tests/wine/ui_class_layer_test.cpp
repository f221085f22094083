// The class layer on real windows under Wine: owners and counters, the
// module's resources, the dialog procedure, keys before the controls, data
// exchange both ways, owner-painted statics, the PNG writer.
#include "dialogs_test_support.h"
#include "res/resource.h"
#include "ui/dc_guards.h"
#include "ui/dialog.h"
#include "ui/dialog_placement.h"
#include "ui/gdi_objects.h"
#include "ui/module_state.h"
#include "ui/static_control.h"
#include "ui/win_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace dialog_tests;

namespace {

// Counts are compared with the number at the start, so objects already alive elsewhere in the
// process do not matter.
TEST(GdiOwners, CountWhatTheyCreateUntilItIsDeleted) {
    const int before = LiveGdiObjects();
    {
        UniquePen pen = MakePen(PS_SOLID, 2, RGB(255, 0, 0));
        UniqueBrush brush = MakeSolidBrush(RGB(1, 2, 3));
        ASSERT_TRUE(pen);
        ASSERT_TRUE(brush);
        EXPECT_EQ(::GetObjectType(pen.get()), static_cast<DWORD>(OBJ_PEN));
        EXPECT_EQ(LiveGdiObjects(), before + 2);
        // A move hands the handle over without creating anything: the source becomes empty and the
        // count stays at two.
        UniquePen moved = std::move(pen);
        EXPECT_FALSE(pen);
        EXPECT_EQ(LiveGdiObjects(), before + 2);
        // The bare handle is kept so that Windows can be asked about it after the owner has
        // deleted the pen; GetObjectType answers 0 for a dead handle.
        HPEN raw = moved.get();
        moved.reset();
        EXPECT_EQ(::GetObjectType(raw), 0u) << "the pen is deleted";
        EXPECT_EQ(LiveGdiObjects(), before + 1);
    }
    // The brush was never reset by hand, so the end of its scope must have deleted it.
    EXPECT_EQ(LiveGdiObjects(), before);
}

TEST(GdiOwners, ABitmapHandedToAControlStaysCountedUntilItComesBackAndIsDeleted) {
    const int before = LiveGdiObjects();
    UniqueBitmap bitmap = LoadModuleBitmap(IDB_LTYPE01);
    ASSERT_TRUE(bitmap);
    // release() gives up ownership but not the count, because the bitmap still exists.
    HBITMAP raw = bitmap.release();
    EXPECT_EQ(LiveGdiObjects(), before + 1);
    // Adopting must not count the handle a second time. The count goes from before + 1 to before;
    // a second increment would leave it one too high.
    AdoptBitmap(raw).reset();
    EXPECT_EQ(LiveGdiObjects(), before);
    EXPECT_EQ(::GetObjectType(raw), 0u);
}

TEST(ModuleResources, BitmapsComeFromTheModuleThatHoldsTheCode) {
    EXPECT_EQ(ModuleInstance(), ::GetModuleHandleW(nullptr)) << "the tests link the dialog code and resources";
    // The loop relies on the ten bitmap ids being consecutive.
    for (int id = IDB_LTYPE01; id <= IDB_LTYPE10; ++id) {
        UniqueBitmap bitmap = LoadModuleBitmap(id);
        ASSERT_TRUE(bitmap) << id;
        BITMAP info{};
        ASSERT_NE(::GetObjectW(bitmap.get(), sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 62);
        EXPECT_EQ(info.bmHeight, 23);
    }
    const int before = LiveGdiObjects();
    // No bitmap has this id, so the owner comes back empty and the counter must not move.
    EXPECT_FALSE(LoadModuleBitmap(999));
    EXPECT_EQ(LiveGdiObjects(), before) << "nothing loaded, nothing counted";
}

TEST(ModuleResources, LookupsNeverAnswerTheNullModule) {
    EXPECT_EQ(FindResourceModule(IDD_VORTANE, MAKEINTRESOURCEW(5)), ModuleInstance());
    // For an id without a template the lookup falls back to the module itself rather than to null.
    EXPECT_EQ(FindResourceModule(4242, MAKEINTRESOURCEW(5)), ModuleInstance());
    EXPECT_NE(CurrentResourceModule(), nullptr);
}

TEST(ModuleResources, TheGuardMakesTheModuleCurrentAndRestoresTheFormerChoice) {
    HINSTANCE own = ModuleInstance();
    // Any other loaded module would do: only its handle is compared, and no resource is read from
    // it.
    HINSTANCE other = ::GetModuleHandleW(L"kernel32.dll");
    {
        ModuleResourceGuard outer;
        EXPECT_EQ(CurrentResourceModule(), own);
        // A module instance set later (as DllMain does) is what the next guard makes current.
        SetModuleInstance(other);
        {
            // Built after SetModuleInstance, so it picks up the new instance, while the outer
            // guard keeps the choice it made earlier.
            ModuleResourceGuard inner;
            EXPECT_EQ(CurrentResourceModule(), other);
        }
        // The module instance is still the other one here. A guard that worked the choice out
        // again, instead of restoring the one it replaced, would fail.
        EXPECT_EQ(CurrentResourceModule(), own) << "the outer guard's choice is back";
        // Put back for the tests that follow, which load their templates and bitmaps from this
        // module.
        SetModuleInstance(own);
    }
    EXPECT_EQ(CurrentResourceModule(), own);
}

// Counts the two calls and passes them on to the base class, so the default behaviour stays in the
// test.
class TestApp : public CWinApp {
  public:
    int initCalls = 0;
    int exitCalls = 0;
    BOOL InitInstance() override {
        ++initCalls;
        return CWinApp::InitInstance();
    }
    int ExitInstance() override {
        ++exitCalls;
        return CWinApp::ExitInstance();
    }
};

TEST(ApplicationObject, TakesTheModuleInstanceAndRunsInitInstanceOnAttach) {
    HINSTANCE own = ModuleInstance();
    {
        // The object makes itself the current application when constructed and takes itself out
        // when destroyed, hence the inner scope.
        TestApp app;
        EXPECT_EQ(CWinApp::Current(), &app);
        // Attaching stores the instance before the checks below; passing the module's own handle
        // keeps ModuleInstance() unchanged for later tests.
        EXPECT_TRUE(CWinApp::ProcessAttach(own));
        EXPECT_EQ(app.mInstance, own);
        EXPECT_EQ(app.initCalls, 1);
        CWinApp::ProcessDetach();
        EXPECT_EQ(app.exitCalls, 1);
    }
    EXPECT_EQ(CWinApp::Current(), nullptr);
    EXPECT_EQ(ModuleInstance(), own);
}

// A plain dialog on the colour picker's template.
class ProbeDialog : public CDialog {
  public:
    ProbeDialog() : CDialog(IDD_COLOR_PICKER) {}

    // These fields are filled while the window exists and read after DoModal has returned, when
    // the window can no longer be asked.
    bool slotHeldThis = false;
    HINSTANCE templateModule = nullptr;
    int windowsWhileOpen = 0;
    std::vector<std::pair<WPARAM, HWND>> keysSeen;
    // The key to swallow. Zero is no virtual key, so by default every key is passed on.
    WPARAM consume = 0;

  protected:
    BOOL OnInitDialog() override {
        // Noted before the base class runs, which shows that the slot is already set when
        // OnInitDialog is entered.
        slotHeldThis = ::GetWindowLongPtrW(GetSafeHwnd(), DWLP_USER) == reinterpret_cast<LONG_PTR>(this);
        templateModule = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(GetSafeHwnd(), GWLP_HINSTANCE));
        windowsWhileOpen = LiveWindowObjects();
        return CDialog::OnInitDialog();
    }

  public:
    // Records key presses only, then either swallows the key by returning TRUE or leaves it to the
    // base class.
    BOOL PreTranslateMessage(MSG& msg) override {
        if (msg.message == WM_KEYDOWN) {
            keysSeen.emplace_back(msg.wParam, msg.hwnd);
            if (msg.wParam == consume) {
                return TRUE;
            }
        }
        return CDialog::PreTranslateMessage(msg);
    }
};

TEST(Dialog, EndsAsTheUserEndsIt) {
    struct Case {
        const char* script;
        INT_PTR result;
    };
    // The close box and Escape both have to end as Cancel, and Return as the default button OK.
    const Case cases[] = {
        {"ok", IDOK}, {"cancel", IDCANCEL}, {"close", IDCANCEL}, {"key ESCAPE", IDCANCEL}, {"key RETURN", IDOK},
    };
    const int windowsBefore = LiveWindowObjects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A fresh object for each case, so no handle or recorded key carries over.
        ProbeDialog dialog;
        const UiRun run = RunModal(dialog, c.script);
        EXPECT_UI_RAN(run);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "the slot is cleared at WM_NCDESTROY";
        // A window object that stayed registered after its dialog closed would show up here.
        EXPECT_EQ(LiveWindowObjects(), windowsBefore);
    }
}

TEST(Dialog, StoresItselfAtInitAndTakesTheTemplateFromTheModule) {
    ProbeDialog dialog;
    const int before = LiveWindowObjects();
    const UiRun run = RunModal(dialog, "cancel");
    EXPECT_UI_RAN(run);
    EXPECT_TRUE(dialog.slotHeldThis);
    EXPECT_EQ(dialog.templateModule, ModuleInstance());
    // Only the dialog itself counts; the controls of its template have no window object of their
    // own.
    EXPECT_EQ(dialog.windowsWhileOpen, before + 1);
}

TEST(Dialog, AMissingTemplateFailsWithoutAWindow) {
    class Missing : public CDialog {
      public:
        Missing() : CDialog(4242) {}
    } dialog;
    // Called directly instead of through RunModal, since no window will appear for a script to
    // work on.
    EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(Dialog, SeesKeysBeforeTheFocusedControlAndMayConsumeThem) {
    ProbeDialog dialog;
    dialog.consume = VK_RETURN;
    // Enter on the focused OK button would click it; consumed, the dialog stays open.
    const UiRun run = RunModal(dialog, "focus 1; key RETURN; key TAB; cancel");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(run.result, IDCANCEL);
    // Both keys were seen, the swallowed one included. Had Return reached the button, the dialog
    // would have closed with IDOK before Tab was sent.
    ASSERT_EQ(dialog.keysSeen.size(), 2u);
    EXPECT_EQ(dialog.keysSeen[0].first, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(::GetDlgCtrlID(dialog.keysSeen[0].second), 0) << "the window is gone, its id with it";
    EXPECT_EQ(dialog.keysSeen[1].first, static_cast<WPARAM>(VK_TAB));
}

// A plain top-level window that stands for the CAD's main window.
class OwnerWindow {
  public:
    // Shows and activates the window, because a dialog without a parent takes the active window as
    // its owner. Registering the class again for a second object fails without effect, as the
    // first registration is still in force.
    OwnerWindow(int x, int y, int width, int height) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VortaneTestOwner";
        ::RegisterClassW(&wc);
        mWindow = ::CreateWindowExW(0, L"VortaneTestOwner", L"owner", WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                                    nullptr, wc.hInstance, nullptr);
        ::ShowWindow(mWindow, SW_SHOW);
        ::SetForegroundWindow(mWindow);
        ::SetActiveWindow(mWindow);
    }
    ~OwnerWindow() { ::DestroyWindow(mWindow); }
    // Copies are forbidden because the destructor destroys the window, and two objects must not do
    // that to the same handle.
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND get() const { return mWindow; }

  private:
    HWND mWindow = nullptr;
};

class LargeDialog : public CDialog {
  public:
    LargeDialog() : CDialog(IDD_VORTANE) {}
    POINT placeAt{-1, -1}; // where OnInitDialog moves the dialog itself; -1: it does not

  protected:
    BOOL OnInitDialog() override {
        // Only x decides whether to move. The move comes before the base class call, so the
        // placing code meets a dialog that has already left its original position.
        if (placeAt.x >= 0) {
            ::SetWindowPos(GetSafeHwnd(), nullptr, placeAt.x, placeAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        return CDialog::OnInitDialog();
    }
};

// IsWindow comes first, so an owner destroyed along with the dialog counts as unusable.
bool WindowUsable(HWND window) { return ::IsWindow(window) && ::IsWindowEnabled(window); }

// A dialog without a parent: owned by the active window, which it disables
// while it runs; centred on it and kept inside the work area.
TEST(DialogOwner, ADialogWithoutAParentIsOwnedByTheActiveWindowAndKeptInsideTheWorkArea) {
    // Where the dialog ends up on each axis: centred on the owner, or at the
    // work area's first or last edge.
    enum Side { Centred, AtStart, AtEnd };
    struct Case {
        const char* name;
        RECT owner; // x, y, width, height
        Side x;
        Side y;
    };
    RECT w{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &w, 0);
    // The corner owners are too small to centre on without leaving the work area. The last two
    // have their middle outside it: left - 400 + 600 / 2 is left - 100, and right - 200 + 600 / 2
    // is right + 100.
    const Case cases[] = {
        {"centre", {(w.left + w.right - 800) / 2, (w.top + w.bottom - 600) / 2, 800, 600}, Centred, Centred},
        {"top left corner", {w.left, w.top, 200, 150}, AtStart, AtStart},
        {"top right corner", {w.right - 200, w.top, 200, 150}, AtEnd, AtStart},
        {"bottom left corner", {w.left, w.bottom - 150, 200, 150}, AtStart, AtEnd},
        {"bottom right corner", {w.right - 200, w.bottom - 150, 200, 150}, AtEnd, AtEnd},
        {"partly off screen, left and above", {w.left - 400, w.top - 300, 600, 400}, AtStart, AtStart},
        {"partly off screen, right and below", {w.right - 200, w.bottom - 100, 600, 400}, AtEnd, AtEnd},
    };
    // Checks one axis, so the same code serves left and right as well as top and bottom. Staying
    // inside the work area is required for every side.
    const auto expectSide = [](Side side, LONG low, LONG high, LONG ownerLow, LONG ownerHigh, LONG workLow,
                               LONG workHigh) {
        EXPECT_GE(low, workLow);
        EXPECT_LE(high, workHigh);
        switch (side) {
        case Centred:
            // Sums of edges are twice the middles, which avoids halves. A width of 301 centred on
            // 0..800 may lie at 249..550: the sums are 799 and 800, and the rounding costs 1.
            EXPECT_LE(std::abs((low + high) - (ownerLow + ownerHigh)), 1);
            break;
        case AtStart:
            EXPECT_EQ(low, workLow);
            break;
        case AtEnd:
            EXPECT_EQ(high, workHigh);
            break;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnerWindow owner(c.owner.left, c.owner.top, c.owner.right, c.owner.bottom);
        // The case means nothing unless the owner is active, so the test stops here if activation
        // failed.
        ASSERT_EQ(::GetActiveWindow(), owner.get());
        const std::string dump = TempDir() + "owned.json";
        LargeDialog dialog;
        // The dump is taken while the dialog is open, so it shows the owner's state during the
        // modal loop; the checks on the window itself come after it.
        const UiRun run = RunModal(dialog, "dump " + dump + "; cancel");
        EXPECT_UI_RAN(run);
        const nlohmann::json shown = ReadJson(dump);
        EXPECT_EQ(shown["owner"], reinterpret_cast<uintptr_t>(owner.get()));
        EXPECT_EQ(shown["ownerEnabled"], false) << "the owner is disabled while the dialog runs";
        EXPECT_TRUE(WindowUsable(owner.get())) << "and enabled again afterwards";
        EXPECT_EQ(::GetActiveWindow(), owner.get()) << "and active again";

        const RECT r = RectOf(shown);
        const RECT work{shown["workArea"][0], shown["workArea"][1], shown["workArea"][2], shown["workArea"][3]};
        // The real edges are read from the window, because the table holds width and height in the
        // last two fields.
        RECT o{};
        ::GetWindowRect(owner.get(), &o);
        expectSide(c.x, r.left, r.right, o.left, o.right, work.left, work.right);
        expectSide(c.y, r.top, r.bottom, o.top, o.bottom, work.top, work.bottom);
    }
}

TEST(DialogOwner, WithoutAnActiveWindowTheDialogIsUnownedAndCentredOnTheWorkArea) {
    // Depends on earlier tests having destroyed their owner windows; a leftover active one would
    // become the owner.
    ASSERT_EQ(::GetActiveWindow(), nullptr);
    const std::string dump = TempDir() + "unowned.json";
    LargeDialog dialog;
    const UiRun run = RunModal(dialog, "dump " + dump + "; cancel");
    EXPECT_UI_RAN(run);
    const nlohmann::json shown = ReadJson(dump);
    EXPECT_EQ(shown["owner"], 0);
    const RECT r = RectOf(shown);
    const auto& work = shown["workArea"];
    // The work area is listed as left, top, right, bottom, so elements 0 and 2 belong to x, and 1
    // and 3 to y. One unit of difference allows for rounding.
    EXPECT_LE(std::abs((r.left + r.right) - (work[0].get<int>() + work[2].get<int>())), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) - (work[1].get<int>() + work[3].get<int>())), 1);
}

TEST(DialogOwner, ADialogThatPlacesItselfStaysWhereItPutItself) {
    // An owner is present and active, so automatic centring would have something to centre on if
    // it ran.
    OwnerWindow owner(112, 84, 800, 600);
    const std::string dump = TempDir() + "placed.json";
    LargeDialog dialog;
    dialog.placeAt = POINT{5, 7};
    const UiRun run = RunModal(dialog, "dump " + dump + "; cancel");
    EXPECT_UI_RAN(run);
    const RECT r = RectOf(ReadJson(dump));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
}

TEST(DialogPlacement, ADialogLargerThanTheWorkAreaKeepsItsTopLeftCornerInside) {
    const RECT work{0, 0, 1024, 738};
    // Centred on the owner's middle at 200, the left edge would be 200 - 750 = -550. The dialog
    // cannot fit, so the left and top edges win and the right and bottom ones run over.
    const RECT placed = CentreInsideWorkArea(RECT{0, 0, 1500, 900}, RECT{100, 100, 300, 300}, work);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right - placed.left, 1500) << "the size stays";
}

// Data exchange both ways on the main dialog's template.
class Swatch : public CStatic {
  public:
    COLORREF color = RGB(10, 200, 30);
    // Stays 0 unless paint messages reach this class, so it proves the subclassing as well as the
    // drawing.
    int paints = 0;

  protected:
    bool OnPaint() override {
        ++paints;
        PaintDc dc(GetSafeHwnd());
        RECT client{};
        ::GetClientRect(GetSafeHwnd(), &client);
        FillSolidRect(dc.get(), client, color);
        return true;
    }
};

class ExchangeDialog : public CDialog {
  public:
    ExchangeDialog() : CDialog(IDD_VORTANE) {}

    int check = 0;
    std::string text;
    // A member of the dialog, so it outlives the control it is attached to.
    Swatch swatch;
    bool attachedAtInit = false;

  protected:
    // One list serves both directions: dx knows whether it loads the controls or saves them, so a
    // control added here is covered both ways.
    void DoDataExchange(DataExchange& dx) override {
        dx.Check(12009, check);
        dx.Text(12016, text);
        dx.Control(12011, swatch);
    }
    BOOL OnInitDialog() override {
        // The base class has to run first, because its loading exchange is what attaches the
        // swatch.
        const BOOL result = CDialog::OnInitDialog();
        attachedAtInit = swatch.GetSafeHwnd() == GetDlgItem(12011) && swatch.IsSubclassed();
        return result;
    }
};

TEST(DataExchange, LoadsTheControlsAtInitAndSavesThemAtOk) {
    const std::string dump = TempDir() + "exchange.json";
    ExchangeDialog dialog;
    dialog.check = 1;
    dialog.text = "before";
    // The order matters: the dump records what was loaded, the next two commands change it, and OK
    // saves the changes.
    const UiRun run = RunModal(dialog, "dump " + dump + "; text 12016 가공 코드 7; check 12009 0; ok");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_TRUE(dialog.attachedAtInit);
    const nlohmann::json shown = ReadJson(dump);
    EXPECT_EQ(ControlOf(shown, 12009)["checked"], true);
    EXPECT_EQ(ControlOf(shown, 12016)["text"], "before");
    EXPECT_EQ(dialog.check, 0);
    // The member holds code page 949 bytes, so the UTF-8 literal has to be converted before
    // comparing.
    EXPECT_EQ(dialog.text, Cp949(u8"가공 코드 7")) << "the text as typed, in the multibyte code page";
    EXPECT_EQ(dialog.swatch.GetSafeHwnd(), nullptr) << "detached when the control went away";
}

// Refuses the first saving exchanges it is told to, as a validating dialog does.
class RefusingDialog : public ExchangeDialog {
  public:
    int refusals = 0;
    int refused = 0;

  protected:
    void DoDataExchange(DataExchange& dx) override {
        // Loading is never refused and does not use up a refusal. The early return skips the base
        // class, so a refused save leaves the members as they were.
        if (dx.saving() && refused < refusals) {
            ++refused;
            dx.Fail();
            return;
        }
        ExchangeDialog::DoDataExchange(dx);
    }
};

TEST(DataExchange, ARefusedExchangeKeepsTheDialogOpenUntilOneSucceeds) {
    const std::string dump = TempDir() + "refused.json";
    RefusingDialog dialog;
    dialog.refusals = 1;
    dialog.text = "before";
    // The first OK is refused, the dump then shows the typed text still in the open dialog, and
    // the second OK saves the later text.
    const UiRun run = RunModal(dialog, "text 12016 first; ok; dump " + dump + "; text 12016 second; ok");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(dialog.refused, 1);
    EXPECT_EQ(ControlOf(ReadJson(dump), 12016)["text"], "first") << "still open after the refused OK";
    EXPECT_EQ(dialog.text, "second");
}

TEST(DataExchange, UpdateDataAnswersWhetherTheExchangeSucceeded) {
    RefusingDialog dialog;
    dialog.refusals = 1;
    // With refusals at 1, the first save is refused as 0 < 1 and the second passes as 1 < 1 is
    // false. No window exists here, so the exchange must also cope without controls.
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_TRUE(dialog.UpdateData(true));
    EXPECT_TRUE(dialog.UpdateData(false)) << "loading the controls is never refused";
    EXPECT_EQ(dialog.refused, 1);
}

TEST(DataExchange, CancelLeavesTheMembersAlone) {
    ExchangeDialog dialog;
    dialog.text = "kept";
    // Both controls are changed before Cancel, so a save on that path would alter the members.
    const UiRun run = RunModal(dialog, "text 12016 changed; check 12009 1; cancel");
    EXPECT_UI_RAN(run);
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(dialog.text, "kept");
    EXPECT_EQ(dialog.check, 0);
}

// Someone else's subclass on top of ours, as a host's hook or an IME puts one.
WNDPROC gForeignFormer = nullptr;
int gForeignSeen = 0;
// Starts as true, so the test also fails if WM_NCDESTROY never arrives.
bool gLayerLeftAtDestroy = true;

LRESULT CALLBACK ForeignProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    ++gForeignSeen;
    // Passed on before the check below, since the layer underneath removes its window property
    // while handling WM_NCDESTROY.
    const LRESULT result = ::CallWindowProcW(gForeignFormer, window, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        gLayerLeftAtDestroy = ::GetPropW(window, L"Vortane.CWnd") != nullptr;
    }
    return result;
}

class CountingStatic : public CStatic {
  public:
    int seen = 0;

  protected:
    LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        ++seen;
        return CStatic::WindowMessage(msg, wParam, lParam);
    }
};

TEST(WindowSubclass, ALayerTakenOffUnderAnotherPassesMessagesOnUntilTheWindowGoes) {
    HWND window = ::CreateWindowW(L"Static", L"before", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The system's procedure for this window class, also used further down to check the second
    // static control.
    const auto own = ::GetWindowLongPtrW(window, GWLP_WNDPROC);
    const int windowsBefore = LiveWindowObjects();
    {
        CountingStatic ours;
        ASSERT_TRUE(ours.SubclassWindow(window));
        // A second object is turned away while the first is attached; the temporary must not
        // disturb that one when it goes.
        EXPECT_FALSE(CountingStatic().SubclassWindow(window)) << "one object of ours per window";
        ::SetWindowTextW(window, L"ours");
        // SetWindowTextW sends its message directly, so the count has risen by the time it
        // returns.
        EXPECT_GT(ours.seen, 0);
        // Installed after ours, so it sits in front and keeps our procedure's address as the next
        // one to call. From now on that address has to keep working until the window is destroyed.
        gForeignFormer = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc)));
        EXPECT_EQ(LiveWindowObjects(), windowsBefore + 1);
    }
    // The object went while the window stays, with the other subclass in front.
    EXPECT_EQ(LiveWindowObjects(), windowsBefore);
    // Putting the original procedure back here would have cut the foreign subclass out of the
    // chain.
    EXPECT_EQ(::GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ForeignProc));
    // Reset so that only messages sent after our object has gone are counted.
    gForeignSeen = 0;
    ::SetWindowTextW(window, L"after");
    wchar_t text[16] = {};
    ::GetWindowTextW(window, text, 16);
    EXPECT_STREQ(text, L"after") << "the control's own procedure still answers";
    EXPECT_GT(gForeignSeen, 0);
    ::DestroyWindow(window);
    EXPECT_FALSE(gLayerLeftAtDestroy) << "the layer is gone with the window";

    // Without anything in front, taking the layer off puts the control's procedure back.
    HWND plain = ::CreateWindowW(L"Static", L"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    {
        CountingStatic ours;
        ASSERT_TRUE(ours.SubclassWindow(plain));
        EXPECT_NE(::GetWindowLongPtrW(plain, GWLP_WNDPROC), own);
    }
    // Comparing with the first window's procedure works because both windows are of the Static
    // class.
    EXPECT_EQ(::GetWindowLongPtrW(plain, GWLP_WNDPROC), own);
    EXPECT_EQ(::GetPropW(plain, L"Vortane.CWnd"), nullptr);
    ::DestroyWindow(plain);
}

TEST(StaticControl, PaintsItselfOnceSubclassed) {
    const std::string png = TempDir() + "swatch.png";
    const std::string json = TempDir() + "swatch.json";
    ExchangeDialog dialog;
    dialog.swatch.color = RGB(10, 200, 30);
    // Picture and dump are taken from the same open dialog, so the rectangles in the one fit the
    // pixels of the other.
    const UiRun run = RunModal(dialog, "shot " + png + "; dump " + json + "; cancel");
    EXPECT_UI_RAN(run);
    EXPECT_GT(dialog.swatch.paints, 0);
    Snapshot shot;
    ASSERT_TRUE(LoadSnapshot(png, json, shot));
    const RECT swatch = RectOf(ControlOf(shot.dump, 12011));
    // Sampled in the middle, away from any border the control may have.
    EXPECT_EQ(shot.At((swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2), RGB(10, 200, 30));
    // The other swatch of the template is not subclassed: the system paints it white.
    const RECT other = RectOf(ControlOf(shot.dump, 12013));
    EXPECT_EQ(shot.At((other.left + other.right) / 2, (other.top + other.bottom) / 2), RGB(255, 255, 255));
}

TEST(PngWriter, WritesWhatItWasGivenAcrossSeveralStoredBlocks) {
    RgbImage image;
    // That makes 604 * 150 = 90600 bytes, and a stored deflate block holds at most 65535.
    image.width = 201; // 201 * 3 + 1 bytes a row, 150 rows: more than one stored block
    image.height = 150;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Each channel follows a different pattern, so swapped channels or shifted rows change
            // the result. All values stay below 256, so the casts lose nothing.
            image.rgb.push_back(static_cast<uint8_t>(x));
            image.rgb.push_back(static_cast<uint8_t>(y));
            image.rgb.push_back(static_cast<uint8_t>(x ^ y));
        }
    }
    RgbImage back;
    ASSERT_TRUE(DecodePng(EncodePng(image), back));
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.height, image.height);
    EXPECT_EQ(back.rgb, image.rgb);
    // At() takes x before y; the blue part is 5 ^ 7 = 2.
    EXPECT_EQ(back.At(5, 7), RGB(5, 7, 5 ^ 7));
}

TEST(Automation, RejectsScriptsItCannotRun) {
    // Bad scripts are rejected at the start, before any dialog opens: an unknown command, missing
    // or malformed arguments, a check state other than 0 or 1, an unknown key and a negative wait.
    for (const char* script : {"jump", "click", "click x", "check 12009 2", "key NOPE", "dump", "wait -1"}) {
        std::string error;
        EXPECT_FALSE(sim::StartUiAutomation(script, error)) << script;
        EXPECT_NE(error.find('\''), std::string::npos) << "names the command: " << error;
    }
}

TEST(Automation, FailsACommandForWhichNoDialogCame) {
    std::string error;
    // The script itself is valid, so starting succeeds; the failure is reported only on finishing,
    // as no dialog was ever opened.
    ASSERT_TRUE(sim::StartUiAutomation("ok", error)) << error;
    EXPECT_FALSE(sim::FinishUiAutomation(error));
    EXPECT_NE(error.find("no dialog"), std::string::npos) << error;
}

TEST(Automation, FailsOnAControlTheDialogHasNot) {
    ProbeDialog dialog;
    // The failing command comes first, so the result also shows what happens to the dialog when a
    // script breaks off.
    const UiRun run = RunModal(dialog, "click 4242; cancel");
    EXPECT_FALSE(run.automationOk);
    EXPECT_NE(run.error.find("4242"), std::string::npos) << run.error;
    // The dialog is cancelled rather than left waiting for the rest of the script.
    EXPECT_EQ(run.result, IDCANCEL);
}

TEST(Automation, RefusesWhatAUserCouldNotReachNamingTheCommandAndTheControl) {
    class Greyed : public ProbeDialog {
      protected:
        BOOL OnInitDialog() override {
            // The base class runs first, then one control is disabled and another hidden, before
            // the script can touch either.
            const BOOL result = ProbeDialog::OnInitDialog();
            ::EnableWindow(GetDlgItem(17032), FALSE);
            ::ShowWindow(GetDlgItem(17033), SW_HIDE);
            return result;
        }
    };
    struct Case {
        const char* command;
        const char* error;
    };
    // The message quotes the whole command with its arguments, then gives the control and the
    // reason, so a long script's failing step can be found.
    const Case cases[] = {
        {"click 17032", "'click 17032': control 17032 is disabled: a user cannot reach it"},
        {"dblclick 17032", "'dblclick 17032': control 17032 is disabled: a user cannot reach it"},
        {"text 17032 x", "'text 17032 x': control 17032 is disabled: a user cannot reach it"},
        {"type 17032 x", "'type 17032 x': control 17032 is disabled: a user cannot reach it"},
        {"check 17032 1", "'check 17032 1': control 17032 is disabled: a user cannot reach it"},
        {"focus 17032", "'focus 17032': control 17032 is disabled: a user cannot reach it"},
        {"click 17033", "'click 17033': control 17033 is hidden: a user cannot reach it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Greyed dialog;
        // The trailing OK would close the dialog with IDOK, so an IDCANCEL result proves that the
        // script stopped at the refused command.
        const UiRun run = RunModal(dialog, std::string(c.command) + "; ok");
        EXPECT_FALSE(run.automationOk);
        EXPECT_EQ(run.error, c.error);
        EXPECT_EQ(run.result, IDCANCEL) << "cancelled, not left open";
    }
}

TEST(Automation, FailsAtOnceWhenTheScriptEndsWithADialogOpen) {
    ProbeDialog dialog;
    // A steady clock, so a change of the system time cannot upset the limit checked at the end.
    const auto started = std::chrono::steady_clock::now();
    // The only command closes nothing, so the script runs out while the dialog is still open.
    const UiRun run = RunModal(dialog, "dump " + TempDir() + "left-open.json");
    EXPECT_FALSE(run.automationOk);
    EXPECT_EQ(run.error, "the script ended while the dialog \"Color Property\" is still open");
    EXPECT_EQ(run.result, IDCANCEL);
    // A generous limit: it separates failing at once from waiting for a long timeout, without
    // depending on the speed of the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

} // namespace
