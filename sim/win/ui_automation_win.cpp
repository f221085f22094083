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
#include "ui/dc_guards.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

// How long a dialog may take to appear, or to take in a command.
constexpr auto kDialogWait = std::chrono::seconds(15);
constexpr auto kPoll = std::chrono::milliseconds(5);

// Which message the dialog's thread has taken from its queue.
// A marker posted behind an action is taken from the queue only once the
// action's messages have been handled, or by the loop of a dialog that the
// action opened; a message hook on that thread sees it go.

// Numbered across all runs of the automation in the process, as the hook's record is.
std::atomic<unsigned long long> gMarkersPosted{0};
std::atomic<unsigned long long> gMarkerSeen{0};
UINT gMarkerMessage = 0;
// Set by the hook when it saw a marker go, so that a wait ends at once.
HANDLE gMarkerTaken = nullptr;

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code >= 0 && wParam == PM_REMOVE) {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg->message == gMarkerMessage && msg->wParam > gMarkerSeen.load()) {
            gMarkerSeen.store(msg->wParam);
            ::SetEvent(gMarkerTaken);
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
            bool ranAll = true;
            for (const UiCommand& command : commands) {
                if (!RunCommand(command)) {
                    ranAll = false;
                    break;
                }
            }
            if (ranAll) {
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

    void EnsureHook(HWND window) {
        const DWORD threadId = ::GetWindowThreadProcessId(window, nullptr);
        if (mHooks.count(threadId) == 0) {
            HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, threadId);
            if (hook != nullptr) {
                mHooks[threadId] = hook;
            }
        }
    }

    // Waits until the dialog's thread has handled what is in its queue so
    // far and painted what that changed, or the dialog went away. A user sees
    // the screen before the next click; the paint comes only once the queue
    // is empty, after the marker. false on a timeout.
    bool Settle(HWND dialog) {
        EnsureHook(dialog);
        const unsigned long long marker = ++gMarkersPosted;
        if (!::PostMessageW(dialog, gMarkerMessage, static_cast<WPARAM>(marker), 0)) {
            return Gone(dialog);
        }
        const auto deadline = Clock::now() + kDialogWait;
        while (gMarkerSeen.load() < marker) {
            if (Gone(dialog)) {
                return true;
            }
            if (Clock::now() > deadline) {
                return false;
            }
            ::WaitForSingleObject(gMarkerTaken, static_cast<DWORD>(kPoll.count()));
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
        const auto deadline = Clock::now() + kDialogWait;
        for (;;) {
            if (!HiddenDialogOnThread(threadId, dialog)) {
                return true;
            }
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(kPoll);
        }
    }

    // The dialog in front once its thread is idle; null when none came.
    HWND WaitForDialog() {
        const auto deadline = Clock::now() + kDialogWait;
        for (;;) {
            HWND dialog = FrontDialog();
            if (dialog != nullptr) {
                if (Settle(dialog) && FrontDialog() == dialog) {
                    return dialog;
                }
                if (Clock::now() > deadline) {
                    return nullptr;
                }
                continue;
            }
            // The host's script has ended: no dialog can come any more.
            if (hostDone.load() || Clock::now() > deadline) {
                return nullptr;
            }
            std::this_thread::sleep_for(kPoll);
        }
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
            return AwaitAction(dialog) || Fail(command, "the dialog did not respond");
        }
        if (verb == "close") {
            ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            return AwaitAction(dialog) || Fail(command, "the dialog did not respond");
        }
        if (verb == "dump") {
            return Write(command, Dump(dialog));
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
            const bool clicked = ClickControl(
                dialog, control, verb == "mousedblclick", [&] { return AwaitAction(dialog); }, why);
            return (clicked && AwaitAction(dialog)) || Fail(command, why);
        }
        const bool notifyStatic = ::lstrcmpiA(ClassOf(control).c_str(), "Static") == 0 &&
                                  (::GetWindowLongW(control, GWL_STYLE) & SS_NOTIFY) != 0;
        const bool button = ::lstrcmpiA(ClassOf(control).c_str(), "Button") == 0;
        if ((verb == "click" || verb == "dblclick" || verb == "check") && !notifyStatic && !button) {
            return Fail(command, "the control is neither a button nor a static that notifies clicks");
        }
        const auto notify = [&](WORD code) {
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(command.id, code), reinterpret_cast<LPARAM>(control));
        };
        // A static that notifies gets what its click would send to the
        // dialog, through the queue as the click would come.
        if (verb == "click") {
            if (notifyStatic) {
                notify(STN_CLICKED);
            } else {
                ::PostMessageW(control, BM_CLICK, 0, 0);
            }
        } else if (verb == "dblclick") {
            // What a double click sends: the click, then the double click.
            if (notifyStatic) {
                notify(STN_CLICKED);
                notify(STN_DBLCLK);
            } else {
                ::PostMessageW(control, BM_CLICK, 0, 0);
                ::PostMessageW(control, BM_CLICK, 0, 0);
            }
        } else if (verb == "text") {
            const std::wstring text = WideFromUtf8(command.value);
            DWORD_PTR result = 0;
            if (!::SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                                       5000, &result)) {
                return Fail(command, "the control did not take the text");
            }
        } else if (verb == "type") {
            // The keyboard's characters, into the control, which gets the focus
            // first unless it has it (and so keeps its selection).
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            DWORD_PTR result = 0;
            if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info) || info.hwndFocus != control) {
                ::SendMessageTimeoutW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE, SMTO_ABORTIFHUNG,
                                      5000, &result);
            }
            for (const wchar_t ch : WideFromUtf8(command.value)) {
                ::PostMessageW(control, WM_CHAR, ch, 1);
            }
        } else if (verb == "paste") {
            // What the edit's own context menu does with "Paste".
            DWORD_PTR result = 0;
            ::SendMessageTimeoutW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE, SMTO_ABORTIFHUNG,
                                  5000, &result);
            ::PostMessageW(control, WM_PASTE, 0, 0);
        } else if (verb == "check") {
            DWORD_PTR state = 0;
            ::SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
            const bool want = command.value == "1";
            if ((state == BST_CHECKED) == want) {
                return true;
            }
            // A click, so that the dialog's handler runs as for the user.
            ::PostMessageW(control, BM_CLICK, 0, 0);
        } else if (verb == "focus") {
            DWORD_PTR result = 0;
            ::SendMessageTimeoutW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE, SMTO_ABORTIFHUNG,
                                  5000, &result);
        }
        return AwaitAction(dialog) || Fail(command, "the dialog did not respond");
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
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        HWND target = dialog;
        if (::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus != nullptr) {
            target = info.hwndFocus;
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
        return AwaitAction(dialog) || Fail(command, "the dialog did not respond");
    }

    std::string Dump(HWND dialog) { return DumpDialog(dialog, mModuleBitmaps); }

    bool Shot(HWND dialog, const UiCommand& command) {
        // Wine copies a window's pixels to the screen when its thread idles;
        // take the picture once two in a row agree.
        RgbImage previous;
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            if (!Settle(dialog) || Gone(dialog)) {
                return Fail(command, "the dialog went away");
            }
            RECT rect{};
            ::GetWindowRect(dialog, &rect);
            RgbImage image;
            if (!CaptureScreen(rect, image)) {
                return Fail(command, "cannot read the screen");
            }
            if (attempt > 0 && image.width == previous.width && image.height == previous.height &&
                image.rgb == previous.rgb) {
                return Write(command, EncodePng(image));
            }
            previous = std::move(image);
        }
        return Write(command, EncodePng(previous));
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
        gMarkerTaken = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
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
