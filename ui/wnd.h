// A thin, non-owning wrapper of a window; controls it subclasses see their
// messages in WindowMessage first.
#pragma once

#include <windows.h>

// Windows our objects are attached to right now (dialogs and subclassed controls).
int LiveWindowObjects() noexcept;

class CWnd {
  public:
    CWnd() noexcept = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const noexcept { return mHwnd; }
    int GetDlgCtrlID() const noexcept { return ::GetDlgCtrlID(mHwnd); }
    HWND GetDlgItem(int id) const noexcept { return ::GetDlgItem(mHwnd, id); }
    // A null rectangle and no erase: the whole client area is painted again over what is there.
    void InvalidateRect(const RECT* rect, BOOL erase) noexcept { ::InvalidateRect(mHwnd, rect, erase); }

    // Routes the control's messages through WindowMessage until it is destroyed.
    bool SubclassDlgItem(int id, HWND parent) noexcept;
    bool SubclassWindow(HWND window) noexcept;
    bool IsSubclassed() const noexcept { return mSubclassed; }

  protected:
    virtual LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // The control's own handling of a message.
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

    // Dialogs attach themselves at WM_INITDIALOG and detach at WM_NCDESTROY.
    void AttachWindow(HWND window) noexcept;
    void DetachWindow() noexcept;

  private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
    void Unsubclass() noexcept;

    HWND mHwnd = nullptr;
    bool mSubclassed = false;
};
