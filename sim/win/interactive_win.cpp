// The --interactive window: the drawing drawn with GDI on a dark ground,
// picks by rubber band, click or Ctrl+A, confirmation by Enter or a right
// click, and an optional second thread that drives it with real input
// (SendInput) the way a user would.
#include "sim/drawing/view.h"
#include "sim/host/harness.h"
#include "sim/host/input_script.h"
#include "sim/host/interactive.h"
#include "sim/host/script.h"
#include "sim/win/input_driver.h"
#include "sim/win/screen_shot.h"
#include "sim/win/win_text.h"
#include "sim/win/window_paint.h"
#include "ui/dc_guards.h"

#include <windows.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t kWindowClass[] = L"VekHostInteractiveView";
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 720;
constexpr int kPickTolerancePx = 6;
constexpr double kZoomStep = 1.25;

ViewArea AreaOf(const RECT& rect) {
    return {static_cast<double>(rect.left), static_cast<double>(rect.top), static_cast<double>(rect.right),
            static_cast<double>(rect.bottom)};
}

// ---- The window ----

class InteractiveWindow : public WindowShared {
  public:
    InteractiveWindow(Host& host, std::wstring title) : mHost(host), mTitle(std::move(title)) {}
    InteractiveWindow(const InteractiveWindow&) = delete;
    InteractiveWindow& operator=(const InteractiveWindow&) = delete;

    // Set on the window's thread; read once the window is gone.
    std::string inputWhileBusy;

    HWND window() const { return mWindow; }

    bool Create(std::string& error) {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_CROSS);
        wc.lpszClassName = kWindowClass;
        if (::RegisterClassExW(&wc) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            error = "cannot register the window class (error " + std::to_string(::GetLastError()) + ")";
            return false;
        }
        mFont.reset(MakeFont(FW_NORMAL));
        mBoldFont.reset(MakeFont(FW_BOLD));
        HWND window = ::CreateWindowExW(0, kWindowClass, mTitle.c_str(), WS_OVERLAPPEDWINDOW, 8, 8, kWindowWidth,
                                        kWindowHeight, nullptr, nullptr, instance, this);
        if (window == nullptr) {
            error = "cannot create the window (error " + std::to_string(::GetLastError()) + ")";
            return false;
        }
        mView.Fit(mHost.drawing, AreaOf(DrawingArea()));
        ::ShowWindow(window, SW_SHOW);
        ::SetForegroundWindow(window);
        ::UpdateWindow(window);
        return true;
    }

    // The command starts as the host starts it: pre-start, then the ready function.
    void StartCommand() {
        BusyScope busy(*this);
        Perform("start");
    }

    // What the module's message boxes become: real ones over the drawing.
    int ShowMessageBox(const std::string& utf8) {
        mMessage = utf8;
        Refresh(); // what the pass drew shows behind its summary
        const int result = ::MessageBoxW(mWindow, WideFromUtf8(utf8).c_str(), L"Vortane", MB_OK);
        return result != 0 ? result : IDOK;
    }

  private:
    enum class Drag { None, Band, Pan, PanOrConfirm };

    // Set while a host command runs; the module may open dialogs meanwhile,
    // whose loops still deliver messages here.
    class BusyScope {
      public:
        explicit BusyScope(InteractiveWindow& window) : mWindow(window) {
            mWindow.mBusy = true;
            mWindow.mNote.clear();
            mWindow.mNoteIsError = false;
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

    static HFONT MakeFont(int weight) {
        // NanumGothic has the Hangul; the face is what Wine finds for Korean anyway.
        return ::CreateFontW(-13, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"NanumGothic");
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
        try {
            auto* self = reinterpret_cast<InteractiveWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            if (msg == WM_NCCREATE) {
                self = static_cast<InteractiveWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
                self->mWindow = window;
                ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            }
            if (self == nullptr) {
                return ::DefWindowProcW(window, msg, wParam, lParam);
            }
            if (msg == WM_NCDESTROY) {
                ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                self->mWindow = nullptr;
                self->closed.store(true);
                ::PostQuitMessage(0);
                return ::DefWindowProcW(window, msg, wParam, lParam);
            }
            return self->Handle(msg, wParam, lParam);
        } catch (...) {
            return 0;
        }
    }

    // Input the user gives the drawing while a callback of the module runs
    // means the module's dialog did not hold the window off: a failure of
    // the run, never silently dropped.
    static const char* UserInputName(UINT msg, LPARAM lParam) {
        switch (msg) {
        case WM_LBUTTONDOWN:
            return "WM_LBUTTONDOWN";
        case WM_RBUTTONDOWN:
            return "WM_RBUTTONDOWN";
        case WM_MBUTTONDOWN:
            return "WM_MBUTTONDOWN";
        case WM_MOUSEWHEEL:
            return "WM_MOUSEWHEEL";
        case WM_KEYDOWN:
            return "WM_KEYDOWN";
        case WM_SYSKEYDOWN:
            return (lParam & (1 << 29)) == 0 ? "WM_SYSKEYDOWN" : nullptr;
        default:
            return nullptr;
        }
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
        if (mBusy) {
            if (const char* name = UserInputName(msg, lParam)) {
                if (inputWhileBusy.empty()) {
                    inputWhileBusy =
                        std::string(name) + " reached the drawing window while the module was in a callback";
                }
                return 0;
            }
        }
        switch (msg) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) {
                OnSize();
            }
            return 0;
        case WM_LBUTTONDOWN:
            OnButtonDown(Drag::Band, lParam);
            return 0;
        case WM_RBUTTONDOWN:
            OnButtonDown(Drag::PanOrConfirm, lParam);
            return 0;
        case WM_MBUTTONDOWN:
            OnButtonDown(Drag::Pan, lParam);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(lParam);
            return 0;
        case WM_MOUSELEAVE:
            mMouseInside = false;
            mHover.clear();
            Invalidate();
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            OnButtonUp(msg, lParam);
            return 0;
        case WM_CAPTURECHANGED:
            if (mDrag != Drag::None && reinterpret_cast<HWND>(lParam) != mWindow) {
                mDrag = Drag::None;
                Invalidate();
            }
            return 0;
        case WM_CONTEXTMENU:
            return 0; // a right click confirms; there is no menu
        case WM_MOUSEWHEEL:
            OnWheel(wParam, lParam);
            return 0;
        case WM_KEYDOWN:
            OnKey(static_cast<UINT>(wParam));
            return 0;
        case WM_SYSKEYDOWN:
            // Keys arrive this way while the window is active without focus; Alt ones stay the system's.
            if ((lParam & (1 << 29)) == 0) {
                OnKey(static_cast<UINT>(wParam));
                return 0;
            }
            return ::DefWindowProcW(mWindow, msg, wParam, lParam);
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                ::SetFocus(mWindow);
            }
            return 0;
        case WM_CLOSE:
            if (mBusy) {
                mCloseRequested = true; // the module is in a callback: close once it returned
            } else {
                ::DestroyWindow(mWindow);
            }
            return 0;
        case kMsgToScreen:
            MapToScreen(*reinterpret_cast<MapRequest*>(lParam));
            return 1;
        case kMsgDump:
            *reinterpret_cast<std::string*>(lParam) = Dump();
            return 1;
        case kMsgRepaint:
            Refresh();
            return 1;
        default:
            return ::DefWindowProcW(mWindow, msg, wParam, lParam);
        }
    }

    // ---- Actions ----

    void Perform(const std::string& command) {
        mHost.Trace("# window: " + command);
        std::string error;
        if (!mHost.RunCommand(command, error)) {
            mNote = error;
            mNoteIsError = true;
        }
    }

    // Runs after every action: status from the host's lines, a fresh
    // picture, and the deferred close.
    void AfterAction() {
        for (; mOutputSeen < mHost.output.size(); ++mOutputSeen) {
            const std::string& line = mHost.output[mOutputSeen];
            const auto take = [&](const char* prefix, std::string& slot) {
                const size_t n = std::char_traits<char>::length(prefix);
                if (line.compare(0, n, prefix) == 0) {
                    slot = line.substr(n);
                }
            };
            take("prompt: ", mPrompt);
            take("cursor: ", mCursor);
            if (line.compare(0, 7, "error: ") == 0) {
                mNote = line.substr(7);
                mNoteIsError = true;
            }
        }
        if (mWindow != nullptr) {
            Refresh();
            if (!mHost.moduleFailure.empty() || mCloseRequested) {
                ::DestroyWindow(mWindow);
            }
        }
        ++actionsDone;
    }

    // Event 7, then event 0 or the new ready function, as the script's
    // confirm. A finished pass has used up the selection: the command
    // starts again for the next pick, as a CAD repeats its command.
    void Confirm() {
        const size_t mark = mHost.output.size();
        {
            // The window stays enabled: the module's own dialogs must make
            // themselves modal over it, as they must in a CAD.
            BusyScope busy(*this);
            Perform("confirm");
            bool passRan = false;
            for (size_t i = mark; i < mHost.output.size(); ++i) {
                passRan = passRan || mHost.output[i].rfind("result: event 0 -> ", 0) == 0;
            }
            if (passRan && mHost.moduleFailure.empty()) {
                mHost.selection.clear();
                Perform("start");
            }
        }
    }

    void Pick(const std::string& command) {
        BusyScope busy(*this);
        Perform(command);
    }

    void PickBand(POINT a, POINT b) {
        const double x1 = mView.DrawingX(std::min(a.x, b.x));
        const double x2 = mView.DrawingX(std::max(a.x, b.x));
        const double y1 = mView.DrawingY(std::max(a.y, b.y));
        const double y2 = mView.DrawingY(std::min(a.y, b.y));
        Pick("pick box " + NumberText(x1) + " " + NumberText(y1) + " " + NumberText(x2) + " " + NumberText(y2));
    }

    void PickAt(POINT p) {
        const int segment = SegmentNear(mHost.drawing, mView, p.x, p.y, kPickTolerancePx, nullptr);
        if (segment == 0) {
            BusyScope busy(*this);
            mNote = "nothing to pick here";
            mNoteIsError = false;
            return;
        }
        Pick("pick segment " + std::to_string(segment));
    }

    void ClearSelection() {
        BusyScope busy(*this);
        mHost.selection.clear();
        mHost.Trace("# window: selection cleared");
    }

    void Fit() {
        BusyScope busy(*this);
        mView.Fit(mHost.drawing, AreaOf(DrawingArea()));
    }

    void OnKey(UINT vk) {
        if (mBusy) {
            return;
        }
        if (vk == VK_RETURN) {
            Confirm();
        } else if (vk == VK_ESCAPE) {
            if (mDrag == Drag::None) {
                ClearSelection();
                return;
            }
            // Esc during a drag drops the drag only.
            BusyScope busy(*this);
            mDrag = Drag::None;
            ::ReleaseCapture();
        } else if (vk == 'A' && ::GetKeyState(VK_CONTROL) < 0) {
            Pick("pick all");
        } else if (vk == 'F' || vk == VK_HOME) {
            Fit();
        }
    }

    void OnButtonDown(Drag kind, LPARAM lParam) {
        if (mBusy || mDrag != Drag::None) {
            return;
        }
        mDrag = kind;
        mDragStart = mDragNow = PointOf(lParam);
        mDragMoved = false;
        ::SetCapture(mWindow);
    }

    void OnMouseMove(LPARAM lParam) {
        const POINT p = PointOf(lParam);
        mMouse = p;
        if (!mMouseInside) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, mWindow, 0};
            ::TrackMouseEvent(&track);
            mMouseInside = true;
        }
        if (mDrag == Drag::None) {
            UpdateHover(p);
            Invalidate();
            return;
        }
        const bool wasMoved = mDragMoved;
        if (std::abs(p.x - mDragStart.x) > kDragThreshold || std::abs(p.y - mDragStart.y) > kDragThreshold) {
            mDragMoved = true;
        }
        if (mDrag == Drag::Pan || (mDrag == Drag::PanOrConfirm && mDragMoved)) {
            // A right drag pans from where it was pressed once it is a drag at all.
            const POINT from = mDrag == Drag::PanOrConfirm && !wasMoved ? mDragStart : mDragNow;
            mView.originX += p.x - from.x;
            mView.originY += p.y - from.y;
        }
        mDragNow = p;
        Invalidate();
    }

    void OnButtonUp(UINT msg, LPARAM lParam) {
        const Drag drag = mDrag;
        const bool fits = (msg == WM_LBUTTONUP && drag == Drag::Band) ||
                          (msg == WM_RBUTTONUP && drag == Drag::PanOrConfirm) ||
                          (msg == WM_MBUTTONUP && drag == Drag::Pan);
        if (!fits) {
            return;
        }
        const POINT p = PointOf(lParam);
        mDrag = Drag::None;
        ::ReleaseCapture();
        if (drag == Drag::Band) {
            if (mDragMoved) {
                PickBand(mDragStart, p);
            } else {
                PickAt(p);
            }
        } else if (drag == Drag::PanOrConfirm && !mDragMoved) {
            Confirm();
        } else {
            BusyScope busy(*this); // a pan ends
        }
    }

    void OnWheel(WPARAM wParam, LPARAM lParam) {
        if (mBusy) {
            return;
        }
        POINT p = PointOf(lParam); // in screen coordinates for a wheel
        ::ScreenToClient(mWindow, &p);
        const double notches = static_cast<short>(HIWORD(wParam)) / static_cast<double>(WHEEL_DELTA);
        BusyScope busy(*this);
        mView.ZoomAt(p.x, p.y, std::pow(kZoomStep, notches));
    }

    void OnSize() {
        const RECT area = DrawingArea();
        const int w = area.right - area.left;
        const int h = area.bottom - area.top;
        if (w <= 0 || h <= 0) {
            return;
        }
        // The centre of the view stays put when the window changes size.
        if (mAreaWidth > 0) {
            mView.originX += (w - mAreaWidth) / 2.0;
            mView.originY += (h - mAreaHeight) / 2.0;
        }
        mAreaWidth = w;
        mAreaHeight = h;
        Invalidate();
    }

    // ---- Queries ----

    static POINT PointOf(LPARAM lParam) {
        return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    }

    RECT ClientRect() const {
        RECT client{};
        ::GetClientRect(mWindow, &client);
        return client;
    }

    RECT DrawingArea() const {
        RECT area = ClientRect();
        area.right = std::max(area.left, area.right - kPanelWidth);
        area.bottom = std::max(area.top, area.bottom - kStatusHeight);
        return area;
    }

    void UpdateHover(POINT p) {
        const Figure* figure = nullptr;
        const int segmentId = SegmentNear(mHost.drawing, mView, p.x, p.y, kPickTolerancePx, &figure);
        mHover = segmentId == 0 ? std::string() : DescribeSegment(mHost.drawing, segmentId, *figure);
    }

    void MapToScreen(MapRequest& request) const {
        const double cx = mView.ClientX(request.x);
        const double cy = mView.ClientY(request.y);
        const RECT area = DrawingArea();
        request.inside = std::isfinite(cx) && std::isfinite(cy) && cx >= area.left + 1 && cx < area.right - 1 &&
                         cy >= area.top + 1 && cy < area.bottom - 1;
        request.screen = POINT{static_cast<LONG>(std::lround(request.inside ? cx : 0)),
                               static_cast<LONG>(std::lround(request.inside ? cy : 0))};
        ::ClientToScreen(mWindow, &request.screen);
    }

    std::string Dump() const {
        using Json = nlohmann::ordered_json;
        RECT window{};
        ::GetWindowRect(mWindow, &window);
        POINT origin{0, 0};
        ::ClientToScreen(mWindow, &origin);
        const auto rect = [](const RECT& r) { return Json::array({r.left, r.top, r.right, r.bottom}); };
        Json selection = Json::array();
        for (const SelectionEntry& entry : mHost.selection) {
            selection.push_back({entry.segment, entry.second});
        }
        wchar_t title[256] = {};
        ::GetWindowTextW(mWindow, title, 256);
        const Json dump = {{"title", Utf8FromWide(title)},
                           {"prompt", mPrompt},
                           {"cursor", mCursor},
                           {"message", mMessage},
                           {"note", mNote},
                           {"selection", selection},
                           {"scale", mView.scale},
                           {"fitScale", mView.fitScale},
                           {"originX", mView.originX},
                           {"originY", mView.originY},
                           {"clientOrigin", {origin.x, origin.y}},
                           {"window", rect(window)},
                           {"area", rect(DrawingArea())},
                           {"enabled", ::IsWindowEnabled(mWindow) != FALSE},
                           {"foreground", ::GetForegroundWindow() == mWindow},
                           {"active", ::GetActiveWindow() == mWindow},
                           {"handle", reinterpret_cast<uintptr_t>(mWindow)}};
        // A text that is no valid UTF-8 would make the dump fail: replaced, shown.
        return dump.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    }

    // ---- Painting ----

    void Invalidate() {
        if (mWindow != nullptr) {
            ::InvalidateRect(mWindow, nullptr, FALSE);
        }
    }

    void Refresh() {
        if (mWindow != nullptr) {
            ::InvalidateRect(mWindow, nullptr, FALSE);
            ::UpdateWindow(mWindow);
        }
    }

    void OnPaint() {
        const PaintDc paint(mWindow);
        if (!paint) {
            return;
        }
        const RECT client = ClientRect();
        const PaintState state{mHost,
                               mView,
                               client,
                               DrawingArea(),
                               static_cast<HFONT>(mFont.get()),
                               static_cast<HFONT>(mBoldFont.get()),
                               mDrag == Drag::Band && mDragMoved,
                               mDragStart,
                               mDragNow,
                               mMouse,
                               mMouseInside,
                               mPrompt,
                               mCursor,
                               mMessage,
                               mNote,
                               mNoteIsError,
                               mHover};
        PaintWindow(paint.get(), state);
    }

    Host& mHost;
    std::wstring mTitle;
    HWND mWindow = nullptr;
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
    std::string mPrompt;
    std::string mCursor;
    std::string mMessage;
    std::string mNote;
    bool mNoteIsError = false;
    std::string mHover;
};

// Puts the host's message-box handler back however the run ends.
class MessageBoxScope {
  public:
    MessageBoxScope(Host& host, InteractiveWindow& window) : mHost(host), mPrevious(host.onMessageBox) {
        host.onMessageBox = [&window](const std::string& utf8) { return window.ShowMessageBox(utf8); };
    }
    ~MessageBoxScope() { mHost.onMessageBox = mPrevious; }
    MessageBoxScope(const MessageBoxScope&) = delete;
    MessageBoxScope& operator=(const MessageBoxScope&) = delete;

  private:
    Host& mHost;
    std::function<int(const std::string&)> mPrevious;
};

std::wstring TitleFor(const std::string& drawingPath) {
    const size_t slash = drawingPath.find_last_of("/\\");
    return L"Vortane - " + WideFromUtf8(slash == std::string::npos ? drawingPath : drawingPath.substr(slash + 1));
}

} // namespace

bool PrepareInteractive(const InteractiveOptions& options, std::string& error) {
    std::vector<InputCommand> commands;
    if (options.input && !ParseInputScript(*options.input, commands, error)) {
        error = "--input: " + error;
        return false;
    }
    return true;
}

int RunInteractive(Host& host, const InteractiveOptions& options, std::string& error) {
    std::vector<InputCommand> commands;
    if (options.input && !ParseInputScript(*options.input, commands, error)) {
        error = "--input: " + error;
        return kExitBadInput;
    }
    InteractiveWindow window(host, TitleFor(options.drawingPath));
    if (!window.Create(error)) {
        return kExitBadInput;
    }
    const MessageBoxScope boxes(host, window);
    window.StartCommand();

    InputDriver input(window, window.window(), std::move(commands));
    if (options.input) {
        input.Start();
    }
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (!input.Finish(error)) {
        error = "--input: " + error;
        return kExitMisuse;
    }
    if (!window.inputWhileBusy.empty()) {
        error = window.inputWhileBusy;
        return kExitMisuse;
    }
    return kExitOk;
}

} // namespace sim
