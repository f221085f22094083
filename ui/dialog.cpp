/*
 * Runs modal dialogs and routes their messages to virtual handlers. DoModal puts the object on a
 * per-thread stack and passes its pointer through DialogBoxParamW to DialogProc, which stores it
 * in the window at WM_INITDIALOG and finds it there for later messages. Meanwhile a message hook
 * offers the modal loop's messages to PreTranslateMessage of the dialog on top of the stack.
 * Messages that arrive before WM_INITDIALOG find no object and get the default handling.
 */
#include "ui/dialog.h"
#include "host/unique_handle.h"
#include "ui/dialog_placement.h"
#include "ui/module_state.h"

#include <vector>

namespace {

using UniqueHook = UniqueHandle<CloseTraits<HHOOK, ::UnhookWindowsHookEx>>;

// A modal dialog procedure sees keys only after the focused control has,
// so a message filter of the dialog's modal loop hands them to the
// innermost running dialog first.
thread_local std::vector<CDialog*> tModalDialogs;
// One hook serves all nested dialogs of the thread: the first ModalScope sets it and the last one
// removes it.
thread_local UniqueHook tMessageFilter;
thread_local MSG tLastMousePress{};

bool IsButtonPress(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// Answering 1 tells the modal loop that the message is dealt with, so it is not dispatched to the
// control. Exceptions end here because they must not unwind through user32.
LRESULT CALLBACK MessageFilterProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        if (code == MSGF_DIALOGBOX && !tModalDialogs.empty()) {
            auto* msg = reinterpret_cast<MSG*>(lParam);
            if (IsButtonPress(msg->message)) {
                // Copied before the window check, so a press is kept even when PreTranslateMessage
                // consumes it or it belongs to a window outside the dialog.
                tLastMousePress = *msg;
            }
            CDialog* dialog = tModalDialogs.back();
            HWND window = dialog->GetSafeHwnd();
            // The dialog is on the stack before WM_INITDIALOG attaches its window, so the handle
            // can still be null here.
            if (window != nullptr && (msg->hwnd == window || ::IsChild(window, msg->hwnd)) &&
                dialog->PreTranslateMessage(*msg)) {
                return 1;
            }
        }
    } catch (...) {
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Keeps a dialog on the stack while its modal loop runs. Scopes end in reverse order, so the pop
// takes off the dialog this scope pushed.
class ModalScope {
  public:
    explicit ModalScope(CDialog& dialog) {
        tModalDialogs.push_back(&dialog);
        if (!tMessageFilter) {
            tMessageFilter.reset(::SetWindowsHookExW(WH_MSGFILTER, MessageFilterProc, nullptr, ::GetCurrentThreadId()));
        }
    }
    ~ModalScope() {
        tModalDialogs.pop_back();
        if (tModalDialogs.empty()) {
            tMessageFilter.reset();
        }
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

} // namespace

const MSG& LastMousePress() noexcept { return tLastMousePress; }

INT_PTR CDialog::DoModal() {
    // RT_DIALOG follows UNICODE; the wide lookup needs the wide form.
    const LPCWSTR dialogType = MAKEINTRESOURCEW(5);
    HINSTANCE module = FindResourceModule(mTemplateId, dialogType);
    // Without a parent the dialog is owned by the window the user works in,
    // so the dialog box call disables it for the modal loop and gives it
    // back activation at the end.
    HWND owner = mParent != nullptr ? mParent->GetSafeHwnd() : DefaultDialogOwner();
    // Must come before the dialog box call, which returns only after the dialog has ended.
    ModalScope scope(*this);
    return ::DialogBoxParamW(module, MAKEINTRESOURCEW(mTemplateId), owner, DialogProc, reinterpret_cast<LPARAM>(this));
}

// user32 only marks the dialog as ended: this call returns, the current handler runs on, and the
// modal loop stops afterwards.
void CDialog::EndDialog(int result) noexcept { ::EndDialog(GetSafeHwnd(), result); }

bool CDialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(GetSafeHwnd(), saveAndValidate);
    DoDataExchange(dx);
    return !dx.failed();
}

BOOL CDialog::PreTranslateMessage(MSG&) { return FALSE; }

void CDialog::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnInitDialog() {
    UpdateData(false);
    return TRUE;
}

void CDialog::DoDataExchange(DataExchange&) {}

bool CDialog::OnCommand(int id, int code) {
    // BN_CLICKED is 0, the code that Enter and Escape also arrive with as IDOK and IDCANCEL, so
    // the keys take the same path as the buttons.
    if (code != BN_CLICKED) {
        return false;
    }
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

INT_PTR CDialog::DialogMessage(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        // TRUE lets the system set the initial focus; an override that sets the focus itself
        // returns FALSE.
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_PAINT:
        // FALSE leaves the painting to the dialog manager. A handler that answers true has to
        // validate the update region, as BeginPaint does, or WM_PAINT keeps coming.
        return OnPaint() ? TRUE : FALSE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        CDialog* self = nullptr;
        if (msg == WM_INITDIALOG) {
            self = reinterpret_cast<CDialog*>(lParam);
            ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
            // Attached before DialogMessage, since OnInitDialog loads the controls through this
            // handle.
            self->AttachWindow(window);
            RECT before{};
            ::GetWindowRect(window, &before);
            const INT_PTR result = self->DialogMessage(msg, wParam, lParam);
            // Only the top left corner is compared: a dialog that grew from 300 to 400 wide but
            // kept its corner is still placed, with its new size.
            RECT after{};
            // A dialog that placed itself during initialisation stays where it put itself.
            if (::GetWindowRect(window, &after) && after.left == before.left && after.top == before.top) {
                PlaceModalDialog(window);
            }
            return result;
        } else {
            self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
        }
        if (self == nullptr) {
            return FALSE;
        }
        // The last message a window gets. With the pointer cleared, a later call would leave
        // through the null check above and not reach the object.
        if (msg == WM_NCDESTROY) {
            ::SetWindowLongPtrW(window, DWLP_USER, 0);
            self->DetachWindow();
            return FALSE;
        }
        return self->DialogMessage(msg, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}
