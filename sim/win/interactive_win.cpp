// The --interactive window: the drawing drawn with GDI on a dark ground,
// picks by rubber band, click or Ctrl+A, confirmation by Enter or a right
// click, and an optional second thread that drives it with real input
// (SendInput) the way a user would.
#include "sim/host/harness.h"
#include "sim/host/input_script.h"
#include "sim/host/interactive.h"
#include "sim/drawing/json.h"
#include "sim/host/script.h"
#include "sim/win/win_text.h"
#include "ui/dc_guards.h"
#include "sim/win/screen_shot.h"

#include <windows.h>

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
constexpr int kPanelWidth = 214;
constexpr int kStatusRow = 20;
constexpr int kStatusHeight = 3 * kStatusRow + 8;
// A press that moves less than this is a click, not a drag.
constexpr int kDragThreshold = 4;
constexpr int kPickTolerancePx = 6;
constexpr double kZoomStep = 1.25;

// Messages the input thread sends; answered on the window's thread.
constexpr UINT kMsgToScreen = WM_APP + 1;
constexpr UINT kMsgDump = WM_APP + 2;
constexpr UINT kMsgRepaint = WM_APP + 3;

constexpr COLORREF kBackground = RGB(0x15, 0x18, 0x1d);
constexpr COLORREF kPanelFill = RGB(0x1c, 0x20, 0x26);
constexpr COLORREF kStatusFill = RGB(0x0d, 0x0f, 0x12);
constexpr COLORREF kRule = RGB(0x3a, 0x3f, 0x47);
constexpr COLORREF kText = RGB(0xd8, 0xdd, 0xe4);
constexpr COLORREF kDimText = RGB(0x8a, 0x90, 0x99);
constexpr COLORREF kPromptText = RGB(0xff, 0xff, 0xff);
constexpr COLORREF kErrorText = RGB(0xff, 0x70, 0x70);
constexpr COLORREF kHighlight = RGB(0xff, 0xb0, 0x00);
constexpr COLORREF kHoleGrey = RGB(0x8a, 0x90, 0x99);

// ---- Owners ----

struct GdiTraits {
    using Handle = HGDIOBJ;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { ::DeleteObject(h); }
};
using UniqueGdi = UniqueHandle<GdiTraits>;

struct MemoryDcTraits {
    using Handle = HDC;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { ::DeleteDC(h); }
};
using UniqueMemoryDc = UniqueHandle<MemoryDcTraits>;

// SaveDC / RestoreDC: whatever was selected inside goes back out.
class SavedDc {
  public:
    explicit SavedDc(HDC dc) noexcept : mDc(dc), mState(::SaveDC(dc)) {}
    ~SavedDc() {
        if (mState != 0) {
            ::RestoreDC(mDc, mState);
        }
    }
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;

  private:
    HDC mDc;
    int mState;
};

std::string Num(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// ---- View and geometry ----

bool Drawable(const Figure& figure) {
    if (figure.type != 1 && figure.type != 2) {
        return false;
    }
    const int used = figure.type == 2 ? 3 : 4;
    for (int i = 0; i < used; ++i) {
        if (!std::isfinite(figure.v[i])) {
            return false;
        }
    }
    return figure.type != 2 || figure.v[2] >= 0;
}

struct Bounds {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void Extend(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool Empty() const { return !(minX <= maxX && minY <= maxY); }
};

Bounds BoundsOf(const Drawing& drawing) {
    Bounds bounds;
    for (const Segment& segment : drawing.segments) {
        for (const Figure& f : segment.figures) {
            if (!Drawable(f)) {
                continue;
            }
            if (f.type == 2) {
                bounds.Extend(f.v[0] - f.v[2], f.v[1] - f.v[2]);
                bounds.Extend(f.v[0] + f.v[2], f.v[1] + f.v[2]);
            } else {
                bounds.Extend(f.v[0], f.v[1]);
                bounds.Extend(f.v[2], f.v[3]);
            }
        }
    }
    return bounds;
}

// Drawing coordinates (y up) to client pixels (y down).
struct View {
    double scale = 1; // pixels per drawing unit
    double originX = 0;
    double originY = 0;
    double fitScale = 1;

    double ClientX(double x) const { return originX + x * scale; }
    double ClientY(double y) const { return originY - y * scale; }
    double DrawingX(double cx) const { return (cx - originX) / scale; }
    double DrawingY(double cy) const { return (originY - cy) / scale; }

    void Fit(const Drawing& drawing, const RECT& area) {
        Bounds b = BoundsOf(drawing);
        if (b.Empty()) {
            b = Bounds{0, 0, 100, 100};
        }
        const double w = std::max(b.maxX - b.minX, 1e-6);
        const double h = std::max(b.maxY - b.minY, 1e-6);
        const double areaW = std::max<double>(area.right - area.left, 10);
        const double areaH = std::max<double>(area.bottom - area.top, 10);
        scale = std::min(areaW / w, areaH / h) * 0.92;
        if (!std::isfinite(scale) || scale <= 0) {
            scale = 1;
        }
        fitScale = scale;
        originX = (area.left + area.right) / 2.0 - (b.minX + b.maxX) / 2 * scale;
        originY = (area.top + area.bottom) / 2.0 + (b.minY + b.maxY) / 2 * scale;
    }

    // The drawing point under the cursor stays where it is.
    void ZoomAt(double cx, double cy, double factor) {
        const double x = DrawingX(cx);
        const double y = DrawingY(cy);
        // Far enough to see a whole plate small or a hair's breadth large, and
        // never so far that pixel coordinates stop fitting GDI.
        scale = std::clamp(scale * factor, fitScale / 50, fitScale * 5000);
        originX = cx - x * scale;
        originY = cy + y * scale;
    }
};

// Liang-Barsky: the part of a line inside the rectangle; false when none is.
bool ClipLine(double& x1, double& y1, double& x2, double& y2, double left, double top, double right, double bottom) {
    double t0 = 0;
    double t1 = 1;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    const double ax = x1 + t0 * dx;
    const double ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

double DistanceToFigure(const Figure& f, double x, double y) {
    if (f.type == 2) {
        return std::abs(std::hypot(x - f.v[0], y - f.v[1]) - f.v[2]);
    }
    const double dx = f.v[2] - f.v[0];
    const double dy = f.v[3] - f.v[1];
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((x - f.v[0]) * dx + (y - f.v[1]) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (f.v[0] + t * dx), y - (f.v[1] + t * dy));
}

// ---- Colours and line types, as the SVG output shows them ----

COLORREF DisplayColor(int hostColor) {
    const std::string css = HostColorCss(hostColor); // "#rrggbb"
    const unsigned long value = std::strtoul(css.c_str() + 1, nullptr, 16);
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

COLORREF Blend(COLORREF over, COLORREF under, double alpha) {
    const auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a * alpha + b * (1 - alpha))); };
    return RGB(mix(GetRValue(over), GetRValue(under)), mix(GetGValue(over), GetGValue(under)),
               mix(GetBValue(over), GetBValue(under)));
}

// On-off lengths in pixels of the host line types; the SVG writer uses the
// same patterns, scaled by 1.2.
std::vector<DWORD> DashPattern(int lineType) {
    static const std::map<int, std::vector<int>> kPatterns = {
        {1, {6, 4}},  {2, {11, 3, 4, 3}}, {3, {11, 2, 3, 2, 3, 2}},
        {4, {3, 2}},  {5, {6, 3, 3, 3}},  {6, {6, 2, 3, 2, 3, 2}},
        {7, {10, 7}}, {8, {26, 5, 6, 5}}, {9, {23, 4, 6, 4, 6, 4}},
    };
    std::vector<DWORD> out;
    const auto found = kPatterns.find(lineType);
    if (found != kPatterns.end()) {
        for (const int px : found->second) {
            out.push_back(static_cast<DWORD>(std::max(1L, std::lround(px * 1.2))));
        }
    }
    return out;
}

class PenCache {
  public:
    HPEN Get(COLORREF color, int lineType, int width) {
        const auto key = std::make_tuple(color, lineType, width);
        auto found = mPens.find(key);
        if (found == mPens.end()) {
            LOGBRUSH brush{BS_SOLID, color, 0};
            const std::vector<DWORD> dashes = DashPattern(lineType);
            HPEN pen = nullptr;
            if (dashes.empty()) {
                pen = ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                     static_cast<DWORD>(width), &brush, 0, nullptr);
            } else {
                pen =
                    ::ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_ROUND,
                                   static_cast<DWORD>(width), &brush, static_cast<DWORD>(dashes.size()), dashes.data());
            }
            found = mPens.emplace(key, UniqueGdi(pen)).first;
        }
        return static_cast<HPEN>(found->second.get());
    }

  private:
    std::map<std::tuple<COLORREF, int, int>, UniqueGdi> mPens;
};

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (!out.empty()) {
            out += separator;
        }
        out += part;
    }
    return out;
}

std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += "  /  ";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string Fixed(double value, int digits) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

// ---- The window ----

struct MapRequest {
    double x = 0;
    double y = 0;
    POINT screen{};
    bool inside = false;
};

class InteractiveWindow {
  public:
    InteractiveWindow(Host& host, std::wstring title) : mHost(host), mTitle(std::move(title)) {}
    InteractiveWindow(const InteractiveWindow&) = delete;
    InteractiveWindow& operator=(const InteractiveWindow&) = delete;

    // Read by the input thread.
    std::atomic<int> actionsDone{0};
    std::atomic<bool> closed{false};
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
        mView.Fit(mHost.drawing, DrawingArea());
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
        Pick("pick box " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2));
    }

    void PickAt(POINT p) {
        const int segment = SegmentNear(p, nullptr);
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
        mView.Fit(mHost.drawing, DrawingArea());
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

    std::set<int> HoleSegments() const {
        std::set<int> segments;
        for (const Hole& hole : mHost.drawing.holes) {
            segments.insert(hole.segments.begin(), hole.segments.end());
        }
        return segments;
    }

    // The segment of the figure nearest to a client point, 0 for none near.
    int SegmentNear(POINT p, const Figure** figure) const {
        const double x = mView.DrawingX(p.x);
        const double y = mView.DrawingY(p.y);
        double best = kPickTolerancePx / mView.scale;
        int found = 0;
        for (const Segment& segment : mHost.drawing.segments) {
            for (const Figure& f : segment.figures) {
                if (!Drawable(f)) {
                    continue;
                }
                const double d = DistanceToFigure(f, x, y);
                if (d <= best) {
                    best = d;
                    found = segment.id;
                    if (figure != nullptr) {
                        *figure = &f;
                    }
                }
            }
        }
        return found;
    }

    void UpdateHover(POINT p) {
        mHover.clear();
        const Figure* figure = nullptr;
        const int segmentId = SegmentNear(p, &figure);
        if (segmentId == 0) {
            return;
        }
        const Segment* segment = mHost.drawing.FindSegment(segmentId);
        std::vector<std::string> parts = {"segment " + std::to_string(segmentId),
                                          "figure " + std::to_string(figure->id),
                                          std::string(figure->type == 2 ? "circle" : "line"),
                                          "layer " + std::to_string(segment->layer),
                                          "colour " + std::to_string(figure->color),
                                          "line type " + std::to_string(figure->linetype)};
        for (const Hole& hole : mHost.drawing.holes) {
            if (std::find(hole.segments.begin(), hole.segments.end(), segmentId) != hole.segments.end()) {
                parts.push_back("hole " + std::to_string(hole.id));
            }
        }
        for (const auto& [number, text] : segment->attributes) {
            parts.push_back(std::to_string(number) + "=" + text);
        }
        mHover = Join(parts, ", ");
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
        RECT window{};
        ::GetWindowRect(mWindow, &window);
        POINT origin{0, 0};
        ::ClientToScreen(mWindow, &origin);
        const RECT area = DrawingArea();
        const auto rect = [](const RECT& r) {
            return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                   std::to_string(r.bottom) + "]";
        };
        std::string selection;
        for (const SelectionEntry& entry : mHost.selection) {
            selection += (selection.empty() ? "[" : ",[") + std::to_string(entry.segment) + "," +
                         std::to_string(entry.second) + "]";
        }
        wchar_t title[256] = {};
        ::GetWindowTextW(mWindow, title, 256);
        return "{\"title\":" + json::Quoted(Utf8FromWide(title)) + ",\"prompt\":" + json::Quoted(mPrompt) +
               ",\"cursor\":" + json::Quoted(mCursor) + ",\"message\":" + json::Quoted(mMessage) +
               ",\"note\":" + json::Quoted(mNote) + ",\"selection\":[" + selection + "]" +
               ",\"scale\":" + Num(mView.scale) + ",\"fitScale\":" + Num(mView.fitScale) +
               ",\"originX\":" + Num(mView.originX) + ",\"originY\":" + Num(mView.originY) + ",\"clientOrigin\":[" +
               std::to_string(origin.x) + "," + std::to_string(origin.y) + "]" + ",\"window\":" + rect(window) +
               ",\"area\":" + rect(area) + ",\"enabled\":" + (::IsWindowEnabled(mWindow) ? "true" : "false") +
               ",\"foreground\":" + (::GetForegroundWindow() == mWindow ? "true" : "false") +
               ",\"active\":" + (::GetActiveWindow() == mWindow ? "true" : "false") +
               ",\"handle\":" + std::to_string(reinterpret_cast<uintptr_t>(mWindow)) + "}\n";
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
        const int w = std::max<int>(client.right, 1);
        const int h = std::max<int>(client.bottom, 1);
        // Double-buffered: the whole picture is put together off screen.
        const UniqueMemoryDc memory(::CreateCompatibleDC(paint.get()));
        const UniqueGdi bitmap(::CreateCompatibleBitmap(paint.get(), w, h));
        if (!memory || !bitmap) {
            return;
        }
        const SelectGuard keepBitmap(memory.get(), bitmap.get());
        HDC dc = memory.get();
        FillSolidRect(dc, client, kBackground);
        DrawDrawing(dc);
        DrawBand(dc);
        DrawPanel(dc);
        DrawStatus(dc);
        ::BitBlt(paint.get(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
    }

    // wide: the pen is several pixels wide; circles then go as polygons,
    // which Wine draws smoother than a wide ellipse.
    void DrawFigure(HDC dc, const Figure& f, const RECT& area, bool wide = false) const {
        const double left = area.left - 8;
        const double top = area.top - 8;
        const double right = area.right + 8;
        const double bottom = area.bottom + 8;
        if (f.type == 1) {
            double x1 = mView.ClientX(f.v[0]);
            double y1 = mView.ClientY(f.v[1]);
            double x2 = mView.ClientX(f.v[2]);
            double y2 = mView.ClientY(f.v[3]);
            if (ClipLine(x1, y1, x2, y2, left, top, right, bottom)) {
                ::MoveToEx(dc, static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)), nullptr);
                ::LineTo(dc, static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
            }
            return;
        }
        const double cx = mView.ClientX(f.v[0]);
        const double cy = mView.ClientY(f.v[1]);
        const double r = f.v[2] * mView.scale;
        if (cx + r < left || cx - r > right || cy + r < top || cy - r > bottom) {
            return;
        }
        if (wide && r < 20000) {
            const int corners = std::clamp(static_cast<int>(r), 24, 720);
            std::vector<POINT> ring;
            for (int i = 0; i <= corners; ++i) {
                const double a = 2 * std::numbers::pi * i / corners;
                ring.push_back(POINT{static_cast<LONG>(std::lround(cx + r * std::cos(a))),
                                     static_cast<LONG>(std::lround(cy - r * std::sin(a)))});
            }
            ::Polyline(dc, ring.data(), static_cast<int>(ring.size()));
            return;
        }
        if (r < 20000) {
            ::Ellipse(dc, static_cast<int>(std::lround(cx - r)), static_cast<int>(std::lround(cy - r)),
                      static_cast<int>(std::lround(cx + r)) + 1, static_cast<int>(std::lround(cy + r)) + 1);
            return;
        }
        // A circle far larger than the window: its visible chords only.
        constexpr int kChords = 2048;
        for (int i = 0; i < kChords; ++i) {
            const double a0 = 2 * std::numbers::pi * i / kChords;
            const double a1 = 2 * std::numbers::pi * (i + 1) / kChords;
            double x1 = cx + r * std::cos(a0);
            double y1 = cy - r * std::sin(a0);
            double x2 = cx + r * std::cos(a1);
            double y2 = cy - r * std::sin(a1);
            if (ClipLine(x1, y1, x2, y2, left, top, right, bottom)) {
                ::MoveToEx(dc, static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)), nullptr);
                ::LineTo(dc, static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
            }
        }
    }

    void DrawDrawing(HDC dc) const {
        const RECT area = DrawingArea();
        PenCache pens; // declared before the saved state: deselected before deleted
        const SavedDc saved(dc);
        ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
        ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        const std::set<int> holeSegments = HoleSegments();
        std::set<int> selected;
        for (const SelectionEntry& entry : mHost.selection) {
            selected.insert(entry.second);
        }
        // The selection glows under the figures.
        ::SelectObject(dc, pens.Get(kHighlight, 0, 6));
        for (const Segment& segment : mHost.drawing.segments) {
            for (const Figure& f : segment.figures) {
                if (selected.count(f.id) != 0 && Drawable(f)) {
                    DrawFigure(dc, f, area, true);
                }
            }
        }
        std::set<int> layers;
        for (const Segment& segment : mHost.drawing.segments) {
            layers.insert(segment.layer);
        }
        const COLORREF holeColor = Blend(kHoleGrey, kBackground, 0.6);
        for (const int layer : layers) {
            for (const Segment& segment : mHost.drawing.segments) {
                if (segment.layer != layer) {
                    continue;
                }
                const bool hole = holeSegments.count(segment.id) != 0;
                for (const Figure& f : segment.figures) {
                    if (!Drawable(f)) {
                        continue;
                    }
                    ::SelectObject(dc, hole ? pens.Get(holeColor, f.linetype, 1)
                                            : pens.Get(DisplayColor(f.color), f.linetype, 2));
                    DrawFigure(dc, f, area);
                }
            }
        }
    }

    void DrawBand(HDC dc) const {
        if (mDrag != Drag::Band || !mDragMoved) {
            return;
        }
        const UniqueGdi pen(::CreatePen(PS_DOT, 1, RGB(0xff, 0xff, 0xff)));
        const SavedDc saved(dc);
        ::SelectObject(dc, pen.get());
        ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        ::SetBkMode(dc, TRANSPARENT);
        ::Rectangle(dc, std::min(mDragStart.x, mDragNow.x), std::min(mDragStart.y, mDragNow.y),
                    std::max(mDragStart.x, mDragNow.x) + 1, std::max(mDragStart.y, mDragNow.y) + 1);
    }

    void Text(HDC dc, const std::string& utf8, RECT rect, COLORREF color, UINT align = DT_LEFT) const {
        const std::wstring text = WideFromUtf8(utf8);
        ::SetTextColor(dc, color);
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                    align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }

    void Swatch(HDC dc, PenCache& pens, int x, int y, COLORREF color, int width) const {
        ::SelectObject(dc, pens.Get(color, 0, width));
        ::MoveToEx(dc, x, y, nullptr);
        ::LineTo(dc, x + 18, y);
    }

    void DrawPanel(HDC dc) const {
        const RECT client = ClientRect();
        const RECT area = DrawingArea();
        const RECT panel{area.right, client.top, client.right, area.bottom};
        FillSolidRect(dc, panel, kPanelFill);
        FillSolidRect(dc, RECT{panel.left, panel.top, panel.left + 1, panel.bottom}, kRule);
        PenCache pens;
        const SavedDc saved(dc);
        ::SetBkMode(dc, TRANSPARENT);
        ::SelectObject(dc, mBoldFont.get());
        const int left = panel.left + 12;
        int y = panel.top + 10;
        const auto row = [&](const std::string& text, COLORREF color, int indent = 0) {
            Text(dc, text, RECT{left + indent, y, panel.right - 8, y + 18}, color);
            y += 18;
        };
        row("Layers", kText);
        ::SelectObject(dc, mFont.get());
        // Per layer: its figures and the display colours they use.
        const std::set<int> holeSegments = HoleSegments();
        std::map<int, std::pair<size_t, std::set<int>>> layers;
        bool holeGeometry = false;
        for (const Segment& segment : mHost.drawing.segments) {
            auto& [count, colors] = layers[segment.layer];
            count += segment.figures.size();
            for (const Figure& f : segment.figures) {
                if (holeSegments.count(segment.id) != 0) {
                    holeGeometry = true;
                } else {
                    colors.insert(f.color);
                }
            }
        }
        for (const auto& [layer, info] : layers) {
            if (y > panel.bottom - 190) {
                row("...", kDimText);
                break;
            }
            // The colours of the layer's own figures, right-aligned on its row.
            int x = panel.right - 10 - 22 * static_cast<int>(std::min<size_t>(info.second.size(), 3));
            const int textRight = x - 4;
            for (const int color : info.second) {
                if (x > panel.right - 30) {
                    break;
                }
                Swatch(dc, pens, x, y + 9, DisplayColor(color), 3);
                x += 22;
            }
            Text(dc,
                 "layer " + std::to_string(layer) + ": " + std::to_string(info.first) +
                     (info.first == 1 ? " figure" : " figures"),
                 RECT{left, y, textRight, y + 18}, kText);
            y += 18;
        }
        y += 6;
        if (holeGeometry) {
            Swatch(dc, pens, left, y + 9, Blend(kHoleGrey, kBackground, 0.6), 2);
            row("hole geometry", kDimText, 26);
        }
        Swatch(dc, pens, left, y + 9, kHighlight, 5);
        row("selected", kDimText, 26);
        y += 10;
        ::SelectObject(dc, mBoldFont.get());
        row("Keys", kText);
        ::SelectObject(dc, mFont.get());
        for (const char* help :
             {"left drag: pick by band", "click: pick a segment", "Ctrl+A: pick all", "Enter, right click: confirm",
              "Esc: clear the selection", "wheel: zoom at cursor", "right/middle drag: pan", "F, Home: fit"}) {
            row(help, kDimText);
        }
    }

    void DrawStatus(HDC dc) const {
        const RECT client = ClientRect();
        const RECT status{client.left, client.bottom - kStatusHeight, client.right, client.bottom};
        FillSolidRect(dc, status, kStatusFill);
        FillSolidRect(dc, RECT{status.left, status.top, status.right, status.top + 1}, kRule);
        const SavedDc saved(dc);
        ::SetBkMode(dc, TRANSPARENT);
        const int left = status.left + 10;
        const int right = status.right - 10;
        const int split = status.left + (status.right - status.left) * 62 / 100;
        int y = status.top + 4;

        size_t figures = 0;
        for (const Segment& segment : mHost.drawing.segments) {
            figures += segment.figures.size();
        }
        ::SelectObject(dc, mBoldFont.get());
        Text(dc, mPrompt.empty() ? "(no prompt)" : mPrompt, RECT{left, y, split, y + kStatusRow}, kPromptText);
        ::SelectObject(dc, mFont.get());
        Text(dc, mCursor.empty() ? "" : "cursor: " + mCursor, RECT{split, y, right, y + kStatusRow}, kText, DT_RIGHT);
        y += kStatusRow;
        Text(dc, mMessage.empty() ? "" : "message: " + OneLine(mMessage), RECT{left, y, split, y + kStatusRow}, kText);
        Text(dc,
             std::to_string(mHost.drawing.segments.size()) + " segments, " + std::to_string(figures) + " figures, " +
                 std::to_string(mHost.drawing.holes.size()) + " holes, " + std::to_string(mHost.selection.size()) +
                 " selected",
             RECT{split, y, right, y + kStatusRow}, kText, DT_RIGHT);
        y += kStatusRow;
        const std::string third = !mNote.empty() ? mNote : mHover;
        Text(dc, third, RECT{left, y, split, y + kStatusRow}, mNoteIsError && !mNote.empty() ? kErrorText : kDimText);
        std::string where = "zoom " + Fixed(mView.scale / mView.fitScale * 100, 0) + "%";
        if (mMouseInside) {
            where =
                "x " + Fixed(mView.DrawingX(mMouse.x), 2) + "  y " + Fixed(mView.DrawingY(mMouse.y), 2) + "   " + where;
        }
        Text(dc, where, RECT{split, y, right, y + kStatusRow}, kDimText, DT_RIGHT);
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

// ---- The input thread: real input, one command at a time ----

class InputDriver {
  public:
    InputDriver(InteractiveWindow& window, std::vector<InputCommand> commands)
        : mWindow(window), mCommands(std::move(commands)) {}
    ~InputDriver() {
        if (mThread.joinable()) {
            mThread.join();
        }
    }
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    void Start() {
        mThread = std::thread([this] { Run(); });
    }

    // Joins the thread; false with error set when a command failed or the
    // window closed before the script's end.
    bool Finish(std::string& error) {
        if (mThread.joinable()) {
            mThread.join();
        }
        error = mError;
        return mError.empty();
    }

  private:
    // How long one action may take: a confirmation waits for its dialogs.
    static constexpr auto kActionWait = std::chrono::seconds(60);
    static constexpr auto kFrontWait = std::chrono::seconds(10);
    static constexpr auto kPoll = std::chrono::milliseconds(5);

    void Run() noexcept {
        try {
            mWindowHandle = mWindow.window();
            mExpected = mWindow.actionsDone.load();
            for (const InputCommand& command : mCommands) {
                if (mWindow.closed.load()) {
                    mError = "'" + command.source + "': the window was closed before it ran";
                    break;
                }
                if (!RunCommand(command)) {
                    break;
                }
            }
        } catch (...) {
            mError = "internal error of the input thread";
        }
        if (!mError.empty()) {
            EndTheRun();
        }
    }

    // After a failure the rest cannot run: dialogs are cancelled and the
    // window closed, so the run ends with the failure instead of hanging.
    void EndTheRun() {
        while (!mWindow.closed.load()) {
            ::EnumWindows(CancelDialog, 0);
            ::PostMessageW(mWindowHandle, WM_CLOSE, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    static BOOL CALLBACK CancelDialog(HWND window, LPARAM) noexcept {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(window, &pid);
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(window) && ::lstrcmpW(name, L"#32770") == 0) {
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        return TRUE;
    }

    bool Fail(const InputCommand& command, const std::string& why) {
        mError = "'" + command.source + "': " + why;
        return false;
    }

    bool ToScreen(const InputCommand& command, double x, double y, POINT& point) {
        MapRequest request;
        request.x = x;
        request.y = y;
        DWORD_PTR answered = 0;
        if (!::SendMessageTimeoutW(mWindowHandle, kMsgToScreen, 0, reinterpret_cast<LPARAM>(&request), SMTO_ABORTIFHUNG,
                                   10000, &answered) ||
            answered == 0) {
            return Fail(command, "the window did not answer");
        }
        if (!request.inside) {
            return Fail(command, "the point " + Num(x) + " " + Num(y) + " is outside the view");
        }
        point = request.screen;
        return true;
    }

    bool BringToFront(const InputCommand& command) {
        const DWORD thread = ::GetWindowThreadProcessId(mWindowHandle, nullptr);
        const auto deadline = Clock::now() + kFrontWait;
        for (;;) {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            if (::GetForegroundWindow() == mWindowHandle && ::GetGUIThreadInfo(thread, &info) &&
                info.hwndFocus == mWindowHandle && ::IsWindowEnabled(mWindowHandle)) {
                return true;
            }
            if (Clock::now() > deadline) {
                return Fail(command, "the window did not come to the front");
            }
            ::SetForegroundWindow(mWindowHandle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Waits until the window has finished the action the input started.
    bool AwaitAction(const InputCommand& command) {
        ++mExpected;
        const auto deadline = Clock::now() + kActionWait;
        while (mWindow.actionsDone.load() < mExpected) {
            if (mWindow.closed.load()) {
                return true; // closing is for the next command to notice
            }
            if (Clock::now() > deadline) {
                return Fail(command, "the window did not finish the action");
            }
            std::this_thread::sleep_for(kPoll);
        }
        return true;
    }

    static void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = dx;
        input.mi.dy = dy;
        input.mi.mouseData = data;
        input.mi.dwFlags = flags;
        ::SendInput(1, &input, sizeof input);
    }

    static void MoveTo(POINT p) {
        const LONG w = std::max(1, ::GetSystemMetrics(SM_CXSCREEN));
        const LONG h = std::max(1, ::GetSystemMetrics(SM_CYSCREEN));
        // Rounded up: 65536 steps over the screen land on the pixel itself
        // whichever way the system rounds back.
        const LONG dx = static_cast<LONG>((static_cast<long long>(p.x) * 65536 + w - 1) / w);
        const LONG dy = static_cast<LONG>((static_cast<long long>(p.y) * 65536 + h - 1) / h);
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, dx, dy);
    }

    // Under Wine the display reports each pointer warp back a little later,
    // so an older position can return after a newer one: a press or a wheel
    // turn waits until the pointer has stayed on its target for a while.
    static bool MoveAndSettle(POINT p) {
        constexpr int kStableChecks = 6;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int stable = 0;
        MoveTo(p);
        while (stable < kStableChecks) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            POINT now{};
            ::GetCursorPos(&now);
            if (now.x == p.x && now.y == p.y) {
                ++stable;
            } else {
                stable = 0;
                MoveTo(p);
            }
        }
        return true;
    }

    bool Drag(const InputCommand& command, POINT from, POINT to, DWORD down, DWORD up) {
        if (!MoveAndSettle(from)) {
            return Fail(command, "the pointer did not stay on the start point");
        }
        SendMouse(down);
        constexpr int kSteps = 8;
        for (int i = 1; i < kSteps; ++i) {
            MoveTo(POINT{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!MoveAndSettle(to)) {
            return Fail(command, "the pointer did not stay on the end point");
        }
        SendMouse(up);
        return true;
    }

    static void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys) {
        std::vector<INPUT> inputs;
        for (const auto& [vk, up] : keys) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = vk;
            input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
            input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            inputs.push_back(input);
        }
        ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }

    static void PressKey(InputKey key) {
        switch (key) {
        case InputKey::Confirm:
            SendKeys({{VK_RETURN, false}, {VK_RETURN, true}});
            break;
        case InputKey::ClearSelection:
            SendKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
            break;
        case InputKey::SelectAll:
            SendKeys({{VK_CONTROL, false}, {'A', false}, {'A', true}, {VK_CONTROL, true}});
            break;
        case InputKey::Fit:
            SendKeys({{'F', false}, {'F', true}});
            break;
        }
    }

    bool Shot(const InputCommand& command) {
        DWORD_PTR answered = 0;
        ::SendMessageTimeoutW(mWindowHandle, kMsgRepaint, 0, 0, SMTO_ABORTIFHUNG, 10000, &answered);
        // The screen catches up with the window's pixels when its thread
        // idles: take the picture once two in a row agree.
        RgbImage previous;
        for (int attempt = 0; attempt < 30; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            RECT rect{};
            if (!::GetWindowRect(mWindowHandle, &rect)) {
                return Fail(command, "the window went away");
            }
            RgbImage image;
            if (!CaptureScreen(rect, image)) {
                return Fail(command, "cannot read the screen");
            }
            const bool same = attempt > 0 && image.width == previous.width && image.height == previous.height &&
                              image.rgb == previous.rgb;
            previous = std::move(image);
            if (same) {
                break;
            }
        }
        return WriteWholeFile(command.file, EncodePng(previous)) || Fail(command, "cannot write the file");
    }

    bool RunCommand(const InputCommand& command) {
        using Kind = InputCommand::Kind;
        switch (command.kind) {
        case Kind::Wait:
            std::this_thread::sleep_for(std::chrono::milliseconds(command.number));
            return true;
        case Kind::Close: {
            ::PostMessageW(mWindowHandle, WM_CLOSE, 0, 0);
            const auto deadline = Clock::now() + kActionWait;
            while (!mWindow.closed.load()) {
                if (Clock::now() > deadline) {
                    return Fail(command, "the window did not close");
                }
                std::this_thread::sleep_for(kPoll);
            }
            return true;
        }
        case Kind::Dump: {
            std::string json;
            DWORD_PTR answered = 0;
            if (!::SendMessageTimeoutW(mWindowHandle, kMsgDump, 0, reinterpret_cast<LPARAM>(&json), SMTO_ABORTIFHUNG,
                                       10000, &answered) ||
                answered == 0) {
                return Fail(command, "the window did not answer");
            }
            return WriteWholeFile(command.file, json) || Fail(command, "cannot write the file");
        }
        case Kind::Shot:
            return Shot(command);
        default:
            break;
        }

        if (!BringToFront(command)) {
            return false;
        }
        POINT a{};
        POINT b{};
        switch (command.kind) {
        case Kind::Drag:
        case Kind::RightDrag:
        case Kind::MiddleDrag: {
            if (!ToScreen(command, command.v[0], command.v[1], a) ||
                !ToScreen(command, command.v[2], command.v[3], b)) {
                return false;
            }
            if (std::abs(a.x - b.x) <= kDragThreshold && std::abs(a.y - b.y) <= kDragThreshold) {
                return Fail(command, "the two points are too close on screen for a drag");
            }
            const bool left = command.kind == Kind::Drag;
            const bool right = command.kind == Kind::RightDrag;
            if (!Drag(command, a, b,
                      left    ? MOUSEEVENTF_LEFTDOWN
                      : right ? MOUSEEVENTF_RIGHTDOWN
                              : MOUSEEVENTF_MIDDLEDOWN,
                      left    ? MOUSEEVENTF_LEFTUP
                      : right ? MOUSEEVENTF_RIGHTUP
                              : MOUSEEVENTF_MIDDLEUP)) {
                return false;
            }
            break;
        }
        case Kind::Click:
        case Kind::RightClick: {
            if (!ToScreen(command, command.v[0], command.v[1], a)) {
                return false;
            }
            const bool left = command.kind == Kind::Click;
            if (!MoveAndSettle(a)) {
                return Fail(command, "the pointer did not stay on the point");
            }
            SendMouse(left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN);
            SendMouse(left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP);
            break;
        }
        case Kind::Wheel:
            if (!ToScreen(command, command.v[0], command.v[1], a)) {
                return false;
            }
            if (!MoveAndSettle(a)) {
                return Fail(command, "the pointer did not stay on the point");
            }
            SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(command.number * WHEEL_DELTA));
            break;
        case Kind::Key:
            PressKey(command.key);
            break;
        default:
            return Fail(command, "internal error: unhandled command");
        }
        return AwaitAction(command);
    }

    InteractiveWindow& mWindow;
    HWND mWindowHandle = nullptr;
    std::vector<InputCommand> mCommands;
    int mExpected = 0;
    std::string mError;
    std::thread mThread;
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

    InputDriver input(window, std::move(commands));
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
