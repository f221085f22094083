// The input thread: real input, one command at a time, each waiting until
// the window has acted on it.
#include "sim/host/files.h"
#include "sim/host/script.h"
#include "sim/win/input_driver.h"
#include "sim/win/own_dialog.h"
#include "sim/win/real_input.h"
#include "sim/win/screen_shot.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

} // namespace

std::string NumberText(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

class InputDriver::Thread {
  public:
    Thread(WindowShared& window, HWND handle, std::vector<InputCommand> commands)
        : mWindow(window), mWindowHandle(handle), mCommands(std::move(commands)) {}
    ~Thread() {
        if (mThread.joinable()) {
            mThread.join();
        }
    }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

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
            mExpected = mWindow.actionsDone.load();
            for (const InputCommand& command : mCommands) {
                if (mWindow.closed.load()) {
                    mError = ScriptError(command.source, "the window was closed before it ran");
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
        if (IsOwnDialog(window)) {
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        return TRUE;
    }

    bool Fail(const InputCommand& command, const std::string& why) {
        mError = ScriptError(command.source, why);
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
            return Fail(command, "the point " + NumberText(x) + " " + NumberText(y) + " is outside the view");
        }
        point = request.screen;
        return true;
    }

    bool BringToFront(const InputCommand& command) {
        if (!sim::BringToFront(mWindowHandle) || !::IsWindowEnabled(mWindowHandle)) {
            return Fail(command, "the window did not come to the front");
        }
        return true;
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

    WindowShared& mWindow;
    HWND mWindowHandle;
    std::vector<InputCommand> mCommands;
    int mExpected = 0;
    std::string mError;
    std::thread mThread;
};

InputDriver::InputDriver(WindowShared& window, HWND handle, std::vector<InputCommand> commands)
    : mThread(std::make_unique<Thread>(window, handle, std::move(commands))) {}

InputDriver::~InputDriver() = default;

void InputDriver::Start() { mThread->Start(); }

bool InputDriver::Finish(std::string& error) { return mThread->Finish(error); }

} // namespace sim
