// The --interactive window: the drawing drawn with GDI on a dark ground,
// picks by rubber band, click or Ctrl+A, confirmation by Enter or a right
// click, and an optional second thread that drives it with real input
// (SendInput) the way a user would.
#include "sim/host/harness.h"
#include "sim/host/input_script.h"
#include "sim/host/interactive.h"
#include "sim/win/interactive_window.h"
#include "sim/win/win_text.h"
#include "ui/dc_guards.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace sim {
namespace {

constexpr wchar_t kWindowClass[] = L"VekHostInteractiveView";
// At 96 DPI; in proportion at others, as far as the work area has room.
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 720;

ViewArea AreaOf(const RECT& rect) {
    return {static_cast<double>(rect.left), static_cast<double>(rect.top), static_cast<double>(rect.right),
            static_cast<double>(rect.bottom)};
}

// Keys that come as system keys while the window is active without focus;
// those with Alt stay the system's.
bool WithAlt(LPARAM keyData) { return (keyData & (1 << 29)) != 0; }

// Input the user gives the drawing while a callback of the module runs
// means the module's dialog did not hold the window off: a failure of
// the run, never silently dropped.
const char* UserInputName(UINT msg, LPARAM lParam) {
    static constexpr struct {
        UINT msg;
        const char* name;
    } kInput[] = {{WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
                  {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"}, {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
                  {WM_KEYDOWN, "WM_KEYDOWN"},         {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}};
    for (const auto& input : kInput) {
        // Alt chords, moves and releases are not counted, so Handle still processes them while
        // busy. F10 alone comes as WM_SYSKEYDOWN without Alt and does count.
        if (input.msg == msg && !(msg == WM_SYSKEYDOWN && WithAlt(lParam))) {
            return input.name;
        }
    }
    return nullptr;
}

} // namespace

// The order matters: the DPI comes first because fonts, window size and DrawingArea are scaled by
// it, then the window, then the fit to its client area, and only then is it shown. On false, error
// says which step failed.
bool InteractiveWindow::Create(std::string& error) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_CROSS);
    wc.lpszClassName = kWindowClass;
    // A class left from an earlier window of this process is used again.
    if (::RegisterClassExW(&wc) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error = "cannot register the window class (error " + std::to_string(::GetLastError()) + ")";
        return false;
    }
    {
        const WindowDc screen(nullptr);
        mScale.dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
    }
    // NanumGothic has the Hangul; the face is what Wine finds for Korean anyway.
    const auto font = [&](int weight) {
        // A negative height asks for the height of the characters without the internal leading. At
        // 144 DPI, 13 becomes 20.
        return ::CreateFontW(-mScale.Px(13), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"NanumGothic");
    };
    mFont.reset(font(FW_NORMAL));
    mBoldFont.reset(font(FW_BOLD));
    // These values stand if the work area cannot be read.
    RECT work{0, 0, 1024, 768};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // As large as it was made for, but never past the screen it is on.
    const int width = std::min<int>(mScale.Px(kWindowWidth), work.right - work.left);
    // At 144 DPI the wanted size is 1500 by 1080; a work area of 1920 by 1040 cuts it to 1500 by
    // 1040.
    const int height = std::min<int>(mScale.Px(kWindowHeight), work.bottom - work.top);
    // The gap to the edge is at most what the size leaves over: in the same case 12 pixels at the
    // left, but 0 at the top.
    const int x = work.left + std::min<int>(mScale.Px(8), work.right - work.left - width);
    const int y = work.top + std::min<int>(mScale.Px(8), work.bottom - work.top - height);
    // Passing this lets WM_NCCREATE tie the object to the window, so mWindow is set before the
    // call returns.
    HWND window = ::CreateWindowExW(0, kWindowClass, mTitle.c_str(), WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                                    nullptr, instance, this);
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

void InteractiveWindow::StartCommand() {
    BusyScope busy(*this);
    Perform("start");
}

// The host's message box hook while this object exists. It blocks in its own message loop, which
// still delivers messages to this window, so the text and picture are brought up to date first.
int InteractiveWindow::ShowMessageBox(const std::string& utf8) {
    mStatus.message = utf8;
    mStatus.messageFromModule = true;
    Refresh(); // what the pass drew shows behind its summary
    const int result = ::MessageBoxW(mWindow, WideFromUtf8(utf8).c_str(), L"Vortane", MB_OK);
    // MessageBoxW returns 0 when it fails; the caller then gets the same answer as for a press of
    // OK.
    return result != 0 ? result : IDOK;
}

// Finds the object through the window's user data and hands it the message. An exception must not
// leave a noexcept callback, so it ends here and the message is answered with 0.
LRESULT CALLBACK InteractiveWindow::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        auto* self = reinterpret_cast<InteractiveWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (msg == WM_NCCREATE) {
            self = static_cast<InteractiveWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            self->mWindow = window;
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        // Some messages arrive before WM_NCCREATE has stored the object, and these take the
        // default path.
        if (self == nullptr) {
            return ::DefWindowProcW(window, msg, wParam, lParam);
        }
        // The last message of a window: the link is cut in both directions, so later calls of
        // Invalidate and Refresh do nothing. The posted quit ends the loop in RunInteractive; the
        // object itself lives on.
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

LRESULT InteractiveWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (mBusy) {
        if (const char* name = UserInputName(msg, lParam)) {
            // Only the first such input is kept. RunInteractive reports it after the loop and
            // returns kExitMisuse.
            if (inputWhileBusy.empty()) {
                inputWhileBusy = std::string(name) + " reached the drawing window while the module was in a callback";
            }
            return 0;
        }
    }
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // Tells the system that the background is done, so nothing is cleared ahead of OnPaint.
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
        mStatus.hover.clear();
        Invalidate();
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        OnButtonUp(msg, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Capture lost to another window drops the drag without a pick or a confirmation.
        // OnButtonUp and OnKey reset mDrag before they release the capture themselves, so nothing
        // is left to do here for them.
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
    case WM_SYSKEYDOWN:
        if (WithAlt(lParam)) {
            // The default handling turns Alt+F4 into WM_CLOSE.
            return ::DefWindowProcW(mWindow, msg, wParam, lParam);
        }
        [[fallthrough]];
    case WM_KEYDOWN:
        OnKey(static_cast<UINT>(wParam));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            ::SetFocus(mWindow);
        }
        return 0;
    case WM_CLOSE:
        if (mBusy) {
            // AfterAction looks at this flag when the BusyScope ends and destroys the window then.
            mCloseRequested = true; // the module is in a callback: close once it returned
        } else {
            ::DestroyWindow(mWindow);
        }
        return 0;
    case kMsgToScreen:
        // lParam points to an object of the sender, which has to stay alive until the answer. The
        // answer 1 tells a finished request from the 0 that WindowProc gives after an exception.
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

// Call it inside a BusyScope: the scope clears the old note on entry, so an error noted here lasts
// until the next action.
void InteractiveWindow::Perform(const std::string& command) {
    mHost.Trace("# window: " + command);
    std::string error;
    if (!mHost.RunCommand(command, error)) {
        mStatus.note = error;
        mStatus.noteIsError = true;
    }
}

// Reads each output line once, with mOutputSeen as the place reached, and lets later lines replace
// earlier ones. "prompt: Select objects" puts "Select objects" in the prompt row.
void InteractiveWindow::AfterAction() {
    for (; mOutputSeen < mHost.output.size(); ++mOutputSeen) {
        const std::string& line = mHost.output[mOutputSeen];
        const auto take = [&](std::string_view prefix, std::string& slot) {
            const bool taken = line.starts_with(prefix);
            if (taken) {
                slot = line.substr(prefix.size());
            }
            return taken;
        };
        take("prompt: ", mStatus.prompt);
        take("cursor: ", mStatus.cursor);
        if (take("error: ", mStatus.note)) {
            mStatus.noteIsError = true;
        }
    }
    if (mWindow != nullptr) {
        Refresh();
        // DestroyWindow runs WM_NCDESTROY before it returns, so mWindow is null afterwards and
        // only the object's own members may be used.
        if (!mHost.moduleFailure.empty() || mCloseRequested) {
            ::DestroyWindow(mWindow);
        }
    }
    // Counted last, so whoever sees the number change finds the status and the picture already
    // updated.
    ++actionsDone;
}

// Runs the confirm command and then looks through the lines it added to the output for the result
// of event 0. Without that line no pass has finished, and the selection and the current ready
// function stay as they are for the next step.
void InteractiveWindow::Confirm() {
    const size_t mark = mHost.output.size();
    // Read before the command runs, as are the two counts, because the command can change all
    // three.
    const bool deleting = mHost.currentReady != mHost.registeredReady;
    const size_t segmentsBefore = mHost.drawing.Segments().size();
    // The window stays enabled: the module's own dialogs must make
    // themselves modal over it, as they must in a CAD.
    BusyScope busy(*this);
    mStatus.message.clear();
    Perform("confirm");
    bool passRan = false;
    for (size_t i = mark; i < mHost.output.size(); ++i) {
        // rfind with position 0 tests for a prefix only; it does not search the rest of the line.
        passRan = passRan || mHost.output[i].rfind("result: event 0 -> ", 0) == 0;
    }
    if (passRan && mHost.moduleFailure.empty()) {
        if (deleting) {
            const size_t deleted = segmentsBefore - mHost.drawing.Segments().size();
            mStatus.message = std::to_string(deleted) + (deleted == 1 ? " segment deleted" : " segments deleted");
            // The count takes the place of any text a message box left during the pass.
            mStatus.messageFromModule = false;
        }
        mHost.selection.clear();
        // Back to the registered function before start, so that a delete mode does not carry over
        // into the next round.
        mHost.currentReady = mHost.registeredReady;
        mStatus.cursor.clear(); // the command sets its own again
        Perform("start");
    }
}

// Runs the pick and then drops the new entries that were there already. With 5 and 7 selected, a
// pick that appends 7 and 9 leaves 5, 7, 9. Old entries are never removed or reordered.
void InteractiveWindow::Pick(const std::string& command) {
    BusyScope busy(*this);
    std::vector<SelectionEntry>& selection = mHost.selection;
    const size_t before = selection.size();
    Perform(command);
    std::set<std::pair<int, int>> entries;
    for (size_t i = 0; i < before; ++i) {
        entries.emplace(selection[i].segment, selection[i].second);
    }
    // emplace reports false for a pair already in the set and adds it otherwise, so doubles within
    // the new pick go too. The key is the pair: one segment with two different second values makes
    // two entries.
    const auto again =
        std::remove_if(selection.begin() + static_cast<long>(before), selection.end(),
                       [&](const SelectionEntry& e) { return !entries.emplace(e.segment, e.second).second; });
    if (again != selection.end()) {
        mHost.Trace("# window: " + std::to_string(selection.end() - again) + " selected already");
        selection.erase(again, selection.end());
    }
}

void InteractiveWindow::OnKey(UINT vk) {
    if (mBusy) {
        return;
    }
    if (vk == VK_RETURN) {
        Confirm();
    } else if (vk == VK_ESCAPE) {
        BusyScope busy(*this);
        if (mDrag == Drag::None) {
            mHost.selection.clear();
            mHost.Trace("# window: selection cleared");
            // The scope's destructor still runs on this return and repaints without the selection.
            return;
        }
        // Esc during a drag drops the drag only.
        mDrag = Drag::None;
        ::ReleaseCapture();
    } else if (vk == 'A' && ::GetKeyState(VK_CONTROL) < 0) {
        // GetKeyState is negative while the key is held. A without Ctrl does nothing.
        Pick("pick all");
    } else if (vk == 'F' || vk == VK_HOME) {
        BusyScope busy(*this);
        mView.Fit(mHost.drawing, AreaOf(DrawingArea()));
    }
}

namespace {

// Shows the file name alone: "jobs/plan.txt" gives "plan.txt". A path without a separator is used
// whole.
std::wstring TitleFor(const std::string& drawingPath) {
    const size_t slash = drawingPath.find_last_of("/\\");
    return L"Vortane - " + WideFromUtf8(slash == std::string::npos ? drawingPath : drawingPath.substr(slash + 1));
}

// The --input script's commands; none without one.
bool ParseInput(const InteractiveOptions& options, std::vector<InputCommand>& commands, std::string& error) {
    if (options.input && !ParseInputScript(*options.input, commands, error)) {
        error = "--input: " + error;
        return false;
    }
    return true;
}

} // namespace

// Parses the script only to find its errors, with no window made; the commands are discarded, and
// RunInteractive parses them again.
bool PrepareInteractive(const InteractiveOptions& options, std::string& error) {
    std::vector<InputCommand> commands;
    return ParseInput(options, commands, error);
}

int RunInteractive(Host& host, const InteractiveOptions& options, std::string& error) {
    std::vector<InputCommand> commands;
    if (!ParseInput(options, commands, error)) {
        return kExitBadInput;
    }
    InteractiveWindow window(host, TitleFor(options.drawingPath));
    if (!window.Create(error)) {
        return kExitBadInput;
    }
    // Runs before the input thread exists, so the script's first command meets a command already
    // started. Should the module fail here, the window is already destroyed and the loop below
    // ends at the waiting quit message.
    window.StartCommand();

    std::string inputError;
    std::thread input;
    if (options.input) {
        // The handle is copied on this thread, because mWindow turns null when the window goes.
        // The other captures are references, so the thread must be joined before they go out of
        // scope.
        input = std::thread([&, handle = window.window()] { inputError = RunInputScript(window, handle, commands); });
    }
    MSG msg{};
    // Ends on WM_QUIT (0) and on an error (-1) alike.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // Only after the join may inputError be read, since the thread writes it without a lock.
    // Destroying a thread that is still joinable would end the process.
    if (input.joinable()) {
        input.join();
    }
    if (!inputError.empty()) {
        error = "--input: " + inputError;
        return kExitMisuse;
    }
    if (!window.inputWhileBusy.empty()) {
        error = window.inputWhileBusy;
        return kExitMisuse;
    }
    return kExitOk;
}

} // namespace sim
