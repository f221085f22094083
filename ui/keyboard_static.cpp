#include "ui/keyboard_static.h"
#include "ui/dc_guards.h"

bool KeyboardStatic::FocusCueHidden() noexcept {
    return mHideFocus || (Default(WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
}

LRESULT KeyboardStatic::WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND window = GetSafeHwnd();
    switch (msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const LRESULT result = CStatic::WindowMessage(msg, wParam, lParam);
        // The whole control again, so the focus rectangle comes or goes.
        ::InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    case WM_UPDATEUISTATE: {
        const LRESULT result = CStatic::WindowMessage(msg, wParam, lParam);
        if ((HIWORD(wParam) & UISF_HIDEFOCUS) != 0) {
            // UIS_INITIALIZE leaves it to the system's own state.
            mHideFocus = LOWORD(wParam) == UIS_SET;
        }
        ::InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    case WM_PAINT: {
        const LRESULT result = CStatic::WindowMessage(msg, wParam, lParam);
        if (::GetFocus() == window && !FocusCueHidden()) {
            WindowDc dc(window);
            RECT client{};
            ::GetClientRect(window, &client);
            ::InflateRect(&client, -1, -1);
            ::DrawFocusRect(dc.get(), &client);
        }
        return result;
    }
    case WM_KEYDOWN:
        // Once per press (not for the key's repeats), as on the press of a click.
        if (wParam == VK_SPACE && (lParam & (1 << 30)) == 0) {
            ::SendMessageW(::GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), STN_CLICKED),
                           reinterpret_cast<LPARAM>(window));
            return 0;
        }
        break;
    default:
        break;
    }
    return CStatic::WindowMessage(msg, wParam, lParam);
}
