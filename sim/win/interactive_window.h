// The --interactive window, whose work its three files share:
// interactive_win.cpp makes it, runs the host's commands from its input and
// drives the run; interactive_view_win.cpp moves the view with the mouse and
// answers the input thread; interactive_paint_win.cpp paints.
#pragma once

#include "sim/drawing/view.h"
#include "sim/host/host.h"
#include "sim/win/input_driver.h"
#include "sim/win/win_owners.h"

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace sim {

// At 96 DPI, in proportion at others.
constexpr int kPickTolerancePx = 6;

// Lengths of the window in pixels at 96 DPI, in proportion at any other.
struct Scale {
    int dpi = 96;
    int Px(int px) const { return ::MulDiv(px, dpi, 96); }
    int PanelWidth() const { return Px(214); }
    int StatusRow() const { return Px(20); }
    int StatusHeight() const { return 3 * StatusRow() + Px(8); }
};

// What the status rows show.
struct StatusTexts {
    std::string prompt;
    std::string cursor;
    std::string message;
    bool messageFromModule = true; // else the host's own line about the last pass
    std::string note;
    bool noteIsError = false;
    std::string hover;
};

class InteractiveWindow : public WindowShared {
  public:
    // While it exists, the module's message boxes are real ones over the drawing.
    InteractiveWindow(Host& host, std::wstring title) : mHost(host), mTitle(std::move(title)) {
        mPreviousMessageBox =
            std::exchange(host.onMessageBox, [this](const std::string& utf8) { return ShowMessageBox(utf8); });
    }
    ~InteractiveWindow() { mHost.onMessageBox = std::move(mPreviousMessageBox); }
    InteractiveWindow(const InteractiveWindow&) = delete;
    InteractiveWindow& operator=(const InteractiveWindow&) = delete;

    // Set on the window's thread; read once the window is gone.
    std::string inputWhileBusy;

    HWND window() const { return mWindow; }

    bool Create(std::string& error);

    // The command starts as the host starts it: pre-start, then the ready function.
    void StartCommand();

  private:
    enum class Drag { None, Band, Pan, PanOrConfirm };

    // Set while a host command runs; the module may open dialogs meanwhile,
    // whose loops still deliver messages here.
    class BusyScope {
      public:
        explicit BusyScope(InteractiveWindow& window) : mWindow(window) {
            mWindow.mBusy = true;
            mWindow.mStatus.note.clear();
            mWindow.mStatus.noteIsError = false;
        }
        ~BusyScope() {
            mWindow.mBusy = false;
            mWindow.AfterAction();
        }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

      private:
        InteractiveWindow& mWindow;
    };

    int ShowMessageBox(const std::string& utf8);
    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

    void Perform(const std::string& command);

    // Runs after every action: status from the host's lines, a fresh
    // picture, and the deferred close.
    void AfterAction();

    // Event 7, then event 0 or the new ready function, as the script's
    // confirm. A finished pass has used up the selection: as in a CAD's
    // command loop, the command the module registered starts again for the
    // next pick, after a delete mode too, whose count the status bar shows.
    void Confirm();

    // A pick adds what is not selected yet: picking an element again leaves one entry of it.
    void Pick(const std::string& command);
    void OnKey(UINT vk);
    void OnButtonDown(Drag kind, LPARAM lParam);
    void OnMouseMove(LPARAM lParam);
    void OnButtonUp(UINT msg, LPARAM lParam);
    void OnWheel(WPARAM wParam, LPARAM lParam);
    void OnSize();

    RECT DrawingArea() const;
    void MapToScreen(MapRequest& request) const;
    std::string Dump() const;

    void Invalidate();
    void Refresh();
    void OnPaint();
    // wide: the pen is several pixels wide; circles then go as polygons,
    // which Wine draws smoother than a wide ellipse.
    void DrawFigure(HDC dc, const Figure& f, const RECT& area, bool wide = false) const;
    void DrawDrawing(HDC dc, const RECT& area) const;
    void DrawBand(HDC dc) const;
    void DrawPanel(HDC dc, const RECT& client, const RECT& area) const;
    void DrawStatus(HDC dc, const RECT& client) const;

    Host& mHost;
    std::wstring mTitle;
    std::function<int(const std::string&)> mPreviousMessageBox;
    HWND mWindow = nullptr;
    Scale mScale;
    UniqueGdi mFont;
    UniqueGdi mBoldFont;
    View mView;
    int mAreaWidth = 0;
    int mAreaHeight = 0;

    bool mBusy = false;
    bool mCloseRequested = false;
    Drag mDrag = Drag::None;
    POINT mDragStart{};
    POINT mDragNow{};
    bool mDragMoved = false;
    POINT mMouse{};
    bool mMouseInside = false;

    size_t mOutputSeen = 0;
    StatusTexts mStatus;
};

} // namespace sim
