#include "ui/wnd.h"

#include <atomic>
#include <commctrl.h>

namespace {

std::atomic<int> gLiveWindowObjects{0};

constexpr UINT_PTR kSubclassId = 0x566B; // one subclass of ours per control

} // namespace

int LiveWindowObjects() noexcept { return gLiveWindowObjects.load(); }

CWnd::~CWnd() {
    Unsubclass();
    DetachWindow();
}

void CWnd::AttachWindow(HWND window) noexcept {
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
    if (!::SetWindowSubclass(window, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        return false;
    }
    AttachWindow(window);
    mSubclassed = true;
    return true;
}

void CWnd::Unsubclass() noexcept {
    if (mSubclassed && mHwnd != nullptr) {
        ::RemoveWindowSubclass(mHwnd, SubclassProc, kSubclassId);
        mSubclassed = false;
        DetachWindow();
    }
}

LRESULT CWnd::WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return Default(msg, wParam, lParam); }

LRESULT CWnd::Default(UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    return ::DefSubclassProc(mHwnd, msg, wParam, lParam);
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR self) noexcept {
    try {
        auto* wnd = reinterpret_cast<CWnd*>(self);
        if (msg == WM_NCDESTROY) {
            // The window goes away before its object: let go of it here.
            wnd->Unsubclass();
            return ::DefSubclassProc(window, msg, wParam, lParam);
        }
        return wnd->WindowMessage(msg, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
