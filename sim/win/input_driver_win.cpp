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

// Plays a list of commands against the window as real mouse and keyboard input and returns the
// first failure as text. RunInputScript hands the list to an InputRun, which answers waits, dumps,
// shots and closing directly; for the others it brings the window to the front, has the window map
// drawing points to screen pixels, sends the input and waits. The two threads meet in
// WindowShared: the window has to raise actionsDone once for each action the input starts, and set
// closed when it goes. After a failure the window is closed, so that the run ends.
std::string NumberText(double value) {
    // Seventeen significant digits read back as the same double. The longest result has a sign, 17
    // digits, a point and an exponent such as e-308, 24 characters in all, so 40 are enough.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

namespace {

// How long one action may take: a confirmation waits for its dialogs.
constexpr auto kActionWait = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(5);

// The SendInput flags for pressing and releasing one mouse button, kept together so that a drag
// releases the button it pressed.
struct Buttons {
    DWORD down;
    DWORD up;
};

// Every kind that is not a left or right one falls through to the middle button, so this is meant
// for drags and clicks only.
Buttons ButtonsOf(InputCommand::Kind kind) {
    using Kind = InputCommand::Kind;
    if (kind == Kind::Drag || kind == Kind::Click) {
        return {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    }
    if (kind == Kind::RightDrag || kind == Kind::RightClick) {
        return {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP};
    }
    return {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
}

void PressKey(InputKey key) {
    // Ctrl goes down first and comes up last, so that the A arrives while it is held.
    if (key == InputKey::SelectAll) {
        SendKeys({{VK_CONTROL, false}, {'A', false}, {'A', true}, {VK_CONTROL, true}});
        return;
    }
    // The virtual key code of a letter is its capital in ASCII, hence the plain 'F', which is also
    // what any key not named here becomes.
    const WORD vk = key == InputKey::Confirm ? VK_RETURN : key == InputKey::ClearSelection ? VK_ESCAPE : 'F';
    SendKeys({{vk, false}, {vk, true}});
}

// The state of one run of a script. It is used by the input thread alone and keeps a reference to
// the shared state, which must outlive it.
class InputRun {
  public:
    InputRun(WindowShared& window, HWND handle) : mWindow(window), mWindowHandle(handle) {}

    std::string Run(const std::vector<InputCommand>& commands) noexcept {
        try {
            // Counting starts from the present value: with 3 actions already done, the first input
            // command waits for 4.
            mExpected = mWindow.actionsDone.load();
            for (const InputCommand& command : commands) {
                // Checked before each command, so a script that ends with Close succeeds, while
                // any command after it fails here.
                if (mWindow.closed.load()) {
                    mError = ScriptError(command.source, "the window was closed before it ran");
                    break;
                }
                if (!RunCommand(command)) {
                    break;
                }
            }
        } catch (...) {
            // Run is noexcept, so an exception that got out would end the process. As an error
            // text it still leads to EndTheRun below.
            mError = "internal error of the input thread";
        }
        if (!mError.empty()) {
            EndTheRun();
        }
        return mError;
    }

  private:
    // After a failure the rest cannot run: dialogs are cancelled and the
    // window closed, so the run ends with the failure instead of hanging.
    void EndTheRun() {
        // Repeated because cancelling one dialog may bring up the next. The messages are posted
        // and not sent, so a busy window cannot block this thread.
        while (!mWindow.closed.load()) {
            ::EnumWindows(CancelDialog, 0);
            ::PostMessageW(mWindowHandle, WM_CLOSE, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    static BOOL CALLBACK CancelDialog(HWND window, LPARAM) noexcept {
        // EnumWindows visits the top-level windows of other programs as well; this test keeps the
        // cancel away from them.
        if (IsOwnDialog(window)) {
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        return TRUE;
    }

    // Returns false so that a step can be written as "step || Fail(...)": the error is recorded
    // only when the step fails, and the whole expression is the result.
    bool Fail(const InputCommand& command, const std::string& why) {
        mError = ScriptError(command.source, why);
        return false;
    }

    // One of the window's own messages (input_driver.h), answered on its thread.
    bool Ask(const InputCommand& command, UINT msg, void* what) {
        // The window must answer with a non-zero value to confirm that it filled in what the
        // pointer refers to; zero counts as no answer.
        DWORD_PTR answered = 0;
        return (SendWithTimeout(mWindowHandle, msg, 0, reinterpret_cast<LPARAM>(what), &answered, 10000) &&
                answered != 0) ||
               Fail(command, "the window did not answer");
    }

    bool ToScreen(const InputCommand& command, double x, double y, POINT& point) {
        MapRequest request;
        request.x = x;
        request.y = y;
        if (!Ask(command, kMsgToScreen, &request)) {
            return false;
        }
        // A point outside the view would put the pointer on something other than the drawing, so
        // the command fails before any input is sent.
        if (!request.inside) {
            return Fail(command, "the point " + NumberText(x) + " " + NumberText(y) + " is outside the view");
        }
        point = request.screen;
        return true;
    }

    // Waits until the window has finished the action the input started;
    // closing is for the next command to notice.
    bool AwaitAction(const InputCommand& command) {
        // The counter only has to reach the expected value, so an action that finished before the
        // wait began is not missed.
        ++mExpected;
        return WaitUntil(kActionWait, kPoll,
                         [&] { return mWindow.actionsDone.load() >= mExpected || mWindow.closed.load(); }) ||
               Fail(command, "the window did not finish the action");
    }

    bool Drag(const InputCommand& command, POINT from, POINT to, Buttons buttons) {
        if (!MoveAndSettle(from)) {
            return Fail(command, "the pointer did not stay on the start point");
        }
        SendMouse(buttons.down);
        constexpr int kSteps = 8;
        // Seven moves at eighths of the way: from x 100 to 180 they go to 110, 120 and so on up to
        // 170, and the end point follows below. Multiplying before dividing keeps short distances:
        // 5 * 7 / 8 is 4, while 5 / 8 * 7 would be 0.
        for (int i = 1; i < kSteps; ++i) {
            MoveTo(POINT{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!MoveAndSettle(to)) {
            return Fail(command, "the pointer did not stay on the end point");
        }
        SendMouse(buttons.up);
        return true;
    }

    bool Shot(const InputCommand& command) {
        SendWithTimeout(mWindowHandle, kMsgRepaint, 0, 0, nullptr, 10000);
        RgbImage image;
        // The callback and CaptureSteady both return null for success and otherwise the reason,
        // which becomes the command's error.
        const char* why = CaptureSteady(30, image, [&](RECT& rect) -> const char* {
            return ::GetWindowRect(mWindowHandle, &rect) ? nullptr : "the window went away";
        });
        if (why != nullptr) {
            return Fail(command, why);
        }
        return WriteWholeFile(command.file, EncodePng(image)) || Fail(command, "cannot write the file");
    }

    bool RunCommand(const InputCommand& command) {
        using Kind = InputCommand::Kind;
        // These kinds start no counted action, so they return from here. Passing on to AwaitAction
        // would make them wait for a count that does not come.
        switch (command.kind) {
        case Kind::Wait:
            std::this_thread::sleep_for(std::chrono::milliseconds(command.number));
            return true;
        case Kind::Close:
            ::PostMessageW(mWindowHandle, WM_CLOSE, 0, 0);
            return WaitUntil(kActionWait, kPoll, [&] { return mWindow.closed.load(); }) ||
                   Fail(command, "the window did not close");
        case Kind::Dump: {
            std::string json;
            return Ask(command, kMsgDump, &json) &&
                   (WriteWholeFile(command.file, json) || Fail(command, "cannot write the file"));
        }
        case Kind::Shot:
            return Shot(command);
        default:
            break;
        }

        // Real input goes to whatever window is in front, and a window disabled by a modal dialog
        // takes none, so without this test the wait for the action would run into its time limit.
        if (!BringToFront(mWindowHandle) || !::IsWindowEnabled(mWindowHandle)) {
            return Fail(command, "the window did not come to the front");
        }
        POINT a{};
        POINT b{};
        switch (command.kind) {
        case Kind::Drag:
        case Kind::RightDrag:
        case Kind::MiddleDrag:
            // Both points are mapped before the button goes down, so a bad end point fails with
            // nothing pressed.
            if (!ToScreen(command, command.v[0], command.v[1], a) ||
                !ToScreen(command, command.v[2], command.v[3], b)) {
                return false;
            }
            // Measured in screen pixels, so the zoom matters. From 100,100 the point 104,103 is
            // refused and 105,100 is accepted, since one axis beyond the threshold is enough.
            if (std::abs(a.x - b.x) <= kDragThreshold && std::abs(a.y - b.y) <= kDragThreshold) {
                return Fail(command, "the two points are too close on screen for a drag");
            }
            if (!Drag(command, a, b, ButtonsOf(command.kind))) {
                return false;
            }
            break;
        case Kind::Click:
        case Kind::RightClick:
        case Kind::Wheel:
            if (!ToScreen(command, command.v[0], command.v[1], a)) {
                return false;
            }
            if (!MoveAndSettle(a)) {
                return Fail(command, "the pointer did not stay on the point");
            }
            if (command.kind == Kind::Wheel) {
                // One notch is WHEEL_DELTA, 120: a number of -2 gives -240, whose bits the cast to
                // DWORD keeps for the receiver to read as a signed value.
                SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(command.number * WHEEL_DELTA));
            } else {
                SendMouse(ButtonsOf(command.kind).down);
                SendMouse(ButtonsOf(command.kind).up);
            }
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
    // The value actionsDone must reach before the current action counts as finished.
    int mExpected = 0;
    std::string mError;
};

} // namespace

std::string RunInputScript(WindowShared& window, HWND handle, const std::vector<InputCommand>& commands) noexcept {
    return InputRun(window, handle).Run(commands);
}

} // namespace sim
