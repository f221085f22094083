// The --ui automation: a second thread that drives the module's real
// dialogs with real window messages, one command at a time, each on the
// dialog in front.
#include "sim/host/files.h"
#include "sim/host/script.h"
#include "sim/host/ui_automation.h"
#include "sim/host/ui_script.h"
#include "sim/win/dialog_dump.h"
#include "sim/win/own_dialog.h"
#include "sim/win/real_input.h"
#include "sim/win/screen_shot.h"
#include "sim/win/win_text.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

// How long a dialog may take to appear, or to take in a command.
constexpr auto kDialogWait = std::chrono::seconds(15);
constexpr auto kPoll = std::chrono::milliseconds(5);

// Which numbered marks the dialogs' threads have taken from their queues, as
// a message hook on each thread sees them go (numbered across all runs of
// the automation in the process, so that one taken late is not mistaken
// for a later one). A marker message posted behind an action is taken only
// once the action's messages have been handled, or by the loop of a dialog
// that the action opened. A key no dialog acts on, sent behind real input,
// is taken once everything sent before it is, also the clicks the thread
// threw away (those on a window its modal dialog disabled): input reaches
// a thread in the order it was sent.
constexpr WORD kSentinelKey = VK_F24;
std::atomic<unsigned long long> gMarksSent{0};
std::atomic<unsigned long long> gMarkTaken{0};
UINT gMarkerMessage = 0;
// Set by the hook when it saw a mark go, so that a wait ends at once.
HANDLE gMarkTakenEvent = nullptr;

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code >= 0 && wParam == PM_REMOVE) {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        const unsigned long long mark = msg->message == gMarkerMessage ? msg->wParam
                                        : msg->message == WM_KEYUP && msg->wParam == kSentinelKey
                                            ? static_cast<ULONG_PTR>(::GetMessageExtraInfo())
                                            : 0;
        if (mark > gMarkTaken.load()) {
            gMarkTaken.store(mark);
            ::SetEvent(gMarkTakenEvent);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class Automation {
  public:
    std::vector<UiCommand> commands;
    std::atomic<bool> hostDone{false};
    std::string error;
    std::thread thread;

    void Run() noexcept {
        try {
            if (std::all_of(commands.begin(), commands.end(), [this](const UiCommand& c) { return RunCommand(c); })) {
                AwaitTheHostWithoutDialogs();
            }
        } catch (...) {
            error = "internal error";
        }
        if (!error.empty()) {
            CancelUntilTheHostIsDone();
        }
        for (auto& [thread, hook] : mHooks) {
            ::UnhookWindowsHookEx(hook);
        }
        mHooks.clear();
    }

  private:
    std::map<DWORD, HHOOK> mHooks;
    ModuleBitmaps mModuleBitmaps;

    // After a failed command the rest of the script cannot run: dialogs are
    // cancelled, so the host gets to its end and reports the failure instead
    // of waiting for ever.
    void CancelUntilTheHostIsDone() {
        while (!hostDone.load()) {
            HWND dialog = FrontDialog();
            if (dialog == nullptr) {
                std::this_thread::sleep_for(kPoll);
                continue;
            }
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            AwaitAction(dialog);
        }
    }

    // Nothing would answer a dialog that is open after the script's end:
    // the run fails at once, naming it, instead of waiting for ever.
    void AwaitTheHostWithoutDialogs() {
        while (!hostDone.load()) {
            if (HWND dialog = AnyOpenDialog()) {
                error = "the script ended while the dialog \"" + TextOf(dialog) + "\" is still open";
                return;
            }
            std::this_thread::sleep_for(kPoll);
        }
    }

    bool Fail(const UiCommand& command, const std::string& why) {
        error = ScriptError(command.source, why);
        return false;
    }

    bool Responded(const UiCommand& command, HWND dialog) {
        return AwaitAction(dialog) || Fail(command, "the dialog did not respond");
    }

    bool EnsureHook(HWND window) {
        const DWORD threadId = ::GetWindowThreadProcessId(window, nullptr);
        if (mHooks.count(threadId) == 0) {
            HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, threadId);
            if (hook == nullptr) {
                return false;
            }
            mHooks[threadId] = hook;
        }
        return true;
    }

    // Until the dialog's thread has taken the mark or the dialog went away; false on a timeout.
    static bool AwaitMark(HWND dialog, unsigned long long mark, Clock::time_point deadline) {
        while (gMarkTaken.load() < mark && !Gone(dialog)) {
            if (Clock::now() > deadline) {
                return false;
            }
            ::WaitForSingleObject(gMarkTakenEvent, static_cast<DWORD>(kPoll.count()));
        }
        return true;
    }

    // Waits until the dialog's thread has handled what is in its queue so
    // far and painted what that changed, or the dialog went away. A user sees
    // the screen before the next click; the paint comes only once the queue
    // is empty, after the marker. false on a timeout.
    bool Settle(HWND dialog) {
        EnsureHook(dialog);
        const unsigned long long mark = ++gMarksSent;
        if (!::PostMessageW(dialog, gMarkerMessage, static_cast<WPARAM>(mark), 0)) {
            return Gone(dialog);
        }
        const auto deadline = Clock::now() + kDialogWait;
        if (!AwaitMark(dialog, mark, deadline)) {
            return false;
        }
        while (!Gone(dialog) && PaintPending(dialog)) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // After an action: the dialog handled it and what its handling posted (or
    // closed), and a dialog that it opened is on screen. The close box posts
    // the dialog's cancel while it is handled, behind the first marker: a
    // second one queues behind the cancel.
    bool AwaitAction(HWND dialog) {
        if (!Settle(dialog) || !Settle(dialog)) {
            return false;
        }
        const DWORD threadId = ::GetWindowThreadProcessId(dialog, nullptr);
        return WaitUntil(kDialogWait, kPoll, [&] { return !HiddenDialogOnThread(threadId, dialog); });
    }

    // Waits until the dialog's thread has taken all real input sent so far, or the dialog is gone.
    bool AwaitInputTaken(HWND dialog, std::string& why) {
        if (!EnsureHook(dialog)) {
            why = "cannot watch the dialog's input";
            return false;
        }
        const unsigned long long mark = ++gMarksSent;
        INPUT keys[2] = {};
        for (INPUT& key : keys) {
            key.type = INPUT_KEYBOARD;
            key.ki.wVk = kSentinelKey;
            key.ki.dwExtraInfo = static_cast<ULONG_PTR>(mark);
        }
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, keys, sizeof(INPUT));
        if (!AwaitMark(dialog, mark, Clock::now() + kDialogWait)) {
            why = "the dialog did not take the input";
            return false;
        }
        return true;
    }

    // A real click on the middle of the control, or a double-click: its
    // second press 100 ms after the first by the events' time stamps, as a
    // hand gives it, sent once the first click has been handled and whatever
    // it opened is up. Returns once the dialog's thread has taken all of it
    // from its queue; false with why set when it could not.
    bool ClickControl(HWND dialog, HWND control, bool twice, std::string& why) {
        RECT r{};
        ::GetWindowRect(control, &r);
        if (!BringToFront(dialog)) {
            why = "the dialog did not come to the front";
            return false;
        }
        if (!MoveAndSettle(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2})) {
            why = "the pointer did not stay on the control";
            return false;
        }
        const DWORD start = ::GetTickCount();
        for (DWORD click = 0; click < (twice ? 2 : 1); ++click) {
            if (click > 0 && !AwaitAction(dialog)) {
                why = "the dialog did not respond";
                return false;
            }
            const DWORD at = start + 100 * click;
            SendMouse(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, at);
            SendMouse(MOUSEEVENTF_LEFTUP, 0, 0, 0, at + 20);
            if (!AwaitInputTaken(dialog, why)) {
                return false;
            }
        }
        return true;
    }

    // The key with SHIFT (1) and CTRL (2) held, to the control with the focus;
    // returns once the dialog's thread has taken it from its queue.
    bool PressKeyChord(HWND dialog, WORD vk, unsigned modifiers, std::string& why) {
        if (!BringToFront(dialog)) {
            why = "the dialog did not come to the front";
            return false;
        }
        const bool shift = (modifiers & 1) != 0;
        const bool ctrl = (modifiers & 2) != 0;
        if (shift) {
            SendKeys({{VK_SHIFT, false}});
        }
        if (ctrl) {
            SendKeys({{VK_CONTROL, false}});
        }
        SendKeys({{vk, false}, {vk, true}});
        if (ctrl) {
            SendKeys({{VK_CONTROL, true}});
        }
        if (shift) {
            SendKeys({{VK_SHIFT, true}});
        }
        return AwaitInputTaken(dialog, why);
    }

    // The dialog in front once its thread is idle; null when none came.
    HWND WaitForDialog() {
        HWND found = nullptr;
        WaitUntil(kDialogWait, kPoll, [&] {
            HWND dialog = FrontDialog();
            if (dialog != nullptr && Settle(dialog) && FrontDialog() == dialog) {
                found = dialog;
                return true;
            }
            // The host's script has ended: no dialog can come any more.
            return dialog == nullptr && hostDone.load();
        });
        return found;
    }

    bool RunCommand(const UiCommand& command) {
        if (command.verb == "wait") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(command.value)));
            return true;
        }
        HWND dialog = WaitForDialog();
        if (dialog == nullptr) {
            return Fail(command, "no dialog came");
        }
        const std::string& verb = command.verb;
        if (verb == "ok" || verb == "cancel") {
            HWND button = ::GetDlgItem(dialog, verb == "ok" ? IDOK : IDCANCEL);
            if (button == nullptr) {
                return Fail(command, "the dialog has no such button");
            }
            ::PostMessageW(button, BM_CLICK, 0, 0);
            return Responded(command, dialog);
        }
        if (verb == "close") {
            ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            return Responded(command, dialog);
        }
        if (verb == "dump") {
            return Write(command, DumpDialog(dialog, mModuleBitmaps));
        }
        if (verb == "shot") {
            return Shot(dialog, command);
        }
        if (verb == "key") {
            return Key(command, dialog, command.virtualKey);
        }

        HWND control = ::GetDlgItem(dialog, command.id);
        if (control == nullptr) {
            return Fail(command, "no control with this id");
        }
        if (const char* why = Unreachable(control)) {
            return Fail(command, "control " + std::to_string(command.id) + why);
        }
        if (verb == "mouseclick" || verb == "mousedblclick") {
            // Real input on the control's middle: whatever lies there then gets it.
            std::string why = "the dialog did not respond";
            const bool clicked = ClickControl(dialog, control, verb == "mousedblclick", why);
            return (clicked && AwaitAction(dialog)) || Fail(command, why);
        }
        const bool notifyStatic =
            HasClass(control, L"Static") && (::GetWindowLongW(control, GWL_STYLE) & SS_NOTIFY) != 0;
        if ((verb == "click" || verb == "dblclick" || verb == "check") && !notifyStatic &&
            !HasClass(control, L"Button")) {
            return Fail(command, "the control is neither a button nor a static that notifies clicks");
        }
        // A static that notifies gets what its click would send to the
        // dialog, through the queue as the click would come.
        const auto click = [&](WORD staticCode) {
            if (notifyStatic) {
                ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(command.id, staticCode),
                               reinterpret_cast<LPARAM>(control));
            } else {
                ::PostMessageW(control, BM_CLICK, 0, 0);
            }
        };
        const auto focus = [&] { SendWithTimeout(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE); };
        if (verb == "click") {
            click(STN_CLICKED);
        } else if (verb == "dblclick") {
            // What a double click sends: the click, then the double click.
            click(STN_CLICKED);
            click(STN_DBLCLK);
        } else if (verb == "text") {
            const std::wstring text = WideFromUtf8(command.value);
            if (!SendWithTimeout(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()))) {
                return Fail(command, "the control did not take the text");
            }
        } else if (verb == "type") {
            // The keyboard's characters, into the control, which gets the focus
            // first unless it has it (and so keeps its selection).
            if (FocusOnThreadOf(dialog) != control) {
                focus();
            }
            for (const wchar_t ch : WideFromUtf8(command.value)) {
                ::PostMessageW(control, WM_CHAR, ch, 1);
            }
        } else if (verb == "paste") {
            // What the edit's own context menu does with "Paste".
            focus();
            ::PostMessageW(control, WM_PASTE, 0, 0);
        } else if (verb == "check") {
            DWORD_PTR state = 0;
            SendWithTimeout(control, BM_GETCHECK, 0, 0, &state);
            if ((state == BST_CHECKED) == (command.value == "1")) {
                return true;
            }
            // A click, so that the dialog's handler runs as for the user.
            ::PostMessageW(control, BM_CLICK, 0, 0);
        } else if (verb == "focus") {
            focus();
        }
        return Responded(command, dialog);
    }

    // Why a user could not reach the control (null when they could).
    static const char* Unreachable(HWND control) {
        if (!::IsWindowVisible(control)) {
            return " is hidden: a user cannot reach it";
        }
        if (!::IsWindowEnabled(control)) {
            return " is disabled: a user cannot reach it";
        }
        return nullptr;
    }

    bool Key(const UiCommand& command, HWND dialog, UINT vk) {
        HWND target = FocusOnThreadOf(dialog);
        if (target == nullptr) {
            target = dialog;
        }
        if (const char* why = Unreachable(target)) {
            return Fail(command, "the focused control " + std::to_string(::GetDlgCtrlID(target)) + why);
        }
        if (command.modifiers != 0) {
            // Shift and Ctrl are states of the keyboard, which only real input sets.
            std::string why;
            return (PressKeyChord(dialog, static_cast<WORD>(vk), command.modifiers, why) && AwaitAction(dialog)) ||
                   Fail(command, why.empty() ? "the dialog did not respond" : why);
        }
        const UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
        const LPARAM down = 1 | static_cast<LPARAM>(scan) << 16;
        const LPARAM up = down | 1LL << 30 | 1LL << 31;
        ::PostMessageW(target, WM_KEYDOWN, vk, down);
        ::PostMessageW(target, WM_KEYUP, vk, up);
        return Responded(command, dialog);
    }

    bool Shot(HWND dialog, const UiCommand& command) {
        RgbImage image;
        const char* why = CaptureSteady(20, image, [&](RECT& rect) -> const char* {
            if (!Settle(dialog) || Gone(dialog)) {
                return "the dialog went away";
            }
            ::GetWindowRect(dialog, &rect);
            return nullptr;
        });
        return why == nullptr ? Write(command, EncodePng(image)) : Fail(command, why);
    }

    bool Write(const UiCommand& command, const std::string& data) {
        std::string why;
        return WriteWholeFile(command.value, data, &why) || Fail(command, "cannot write the file: " + why);
    }
};

std::unique_ptr<Automation> gAutomation;

} // namespace

bool StartUiAutomation(const std::string& script, std::string& error) {
    std::vector<UiCommand> commands;
    if (!ParseUiScript(script, commands, error)) {
        return false;
    }
    if (gAutomation != nullptr) {
        error = "the dialog automation runs already";
        return false;
    }
    if (gMarkerMessage == 0) {
        gMarkerMessage = ::RegisterWindowMessageW(L"VekHostUiAutomationMarker");
        gMarkTakenEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    gAutomation = std::make_unique<Automation>();
    gAutomation->commands = std::move(commands);
    gAutomation->thread = std::thread([automation = gAutomation.get()] { automation->Run(); });
    error.clear();
    return true;
}

bool FinishUiAutomation(std::string& error) {
    if (gAutomation == nullptr) {
        error = "the dialog automation was not started";
        return false;
    }
    gAutomation->hostDone.store(true);
    gAutomation->thread.join();
    error = gAutomation->error;
    gAutomation.reset();
    return error.empty();
}

} // namespace sim
