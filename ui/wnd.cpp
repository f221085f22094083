/*
 * Ties a C++ object to an existing window and routes the window's messages to a virtual method.
 * SubclassWindow stores the object's pointer under kSubclassKey; SubclassProc looks it up for each
 * message and calls WindowMessage, which by default goes on to the former procedure. The tie ends
 * with whichever goes first, object or window, and the live count follows.
 */
#include "ui/wnd.h"
#include "ui/window_subclass.h"

#include <atomic>

namespace {

std::atomic<int> gLiveWindowObjects{0};

constexpr wchar_t kSubclassKey[] = L"Vortane.CWnd"; // one object of ours per control

} // namespace

int LiveWindowObjects() noexcept { return gLiveWindowObjects.load(); }

CWnd::~CWnd() {
    // Must come first, as it needs mHwnd; the detach below then covers windows attached without
    // subclassing.
    Unsubclass();
    DetachWindow();
}

void CWnd::AttachWindow(HWND window) noexcept {
    // A repeated attach is ignored, so an object adds at most one to the count.
    if (mHwnd == nullptr && window != nullptr) {
        mHwnd = window;
        ++gLiveWindowObjects;
    }
}

void CWnd::DetachWindow() noexcept {
    if (mHwnd != nullptr) {
        mHwnd = nullptr;
        --gLiveWindowObjects;
    }
}

bool CWnd::SubclassDlgItem(int id, HWND parent) noexcept { return SubclassWindow(::GetDlgItem(parent, id)); }

bool CWnd::SubclassWindow(HWND window) noexcept {
    if (window == nullptr || mHwnd != nullptr) {
        return false;
    }
    if (!InstallWindowSubclass(window, kSubclassKey, SubclassProc, reinterpret_cast<LONG_PTR>(this))) {
        return false;
    }
    AttachWindow(window);
    mSubclassed = true;
    return true;
}

void CWnd::Unsubclass() noexcept {
    if (mSubclassed && mHwnd != nullptr) {
        RemoveWindowSubclass(mHwnd, kSubclassKey, SubclassProc);
        mSubclassed = false;
        DetachWindow();
    }
}

LRESULT CWnd::WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return Default(msg, wParam, lParam); }

LRESULT CWnd::Default(UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    const WindowSubclass* layer = FindWindowSubclass(mHwnd, kSubclassKey);
    return layer != nullptr ? ::CallWindowProcW(layer->former, mHwnd, msg, wParam, lParam)
                            : ::DefWindowProcW(mHwnd, msg, wParam, lParam);
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        const WindowSubclass* layer = FindWindowSubclass(window, kSubclassKey);
        if (layer == nullptr) {
            return ::DefWindowProcW(window, msg, wParam, lParam);
        }
        auto* wnd = layer->passOn ? nullptr : reinterpret_cast<CWnd*>(layer->data);
        // Handled before WindowMessage is reached, so overrides of a subclassed control don't
        // receive this message.
        if (msg == WM_NCDESTROY) {
            // The window goes away before its object: let go of it here.
            if (wnd != nullptr) {
                wnd->mSubclassed = false;
                wnd->DetachWindow();
            }
            return ::CallWindowProcW(ForgetWindowSubclass(window, kSubclassKey, SubclassProc), window, msg, wParam,
                                     lParam);
        }
        if (wnd == nullptr) {
            return ::CallWindowProcW(layer->former, window, msg, wParam, lParam);
        }
        return wnd->WindowMessage(msg, wParam, lParam);
    } catch (...) {
        // An exception must not unwind into the system's message dispatch; the message is answered
        // with 0 instead.
        return 0;
    }
}
