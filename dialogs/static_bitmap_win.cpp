#include "dialogs/static_bitmap.h"
#include "ui/module_state.h"

namespace {

// Wine sizes the control's window, border included, to the bitmap and then
// stretches the bitmap into the smaller inside: give the inside the
// bitmap's size, so the pattern shows pixel for pixel.
void FitClientToBitmap(HWND control, HBITMAP bitmap) noexcept {
    BITMAP info{};
    RECT client{};
    RECT window{};
    if (::GetObjectW(bitmap, sizeof info, &info) == 0 || !::GetClientRect(control, &client) ||
        !::GetWindowRect(control, &window)) {
        return;
    }
    if (client.right == info.bmWidth && client.bottom == info.bmHeight) {
        return;
    }
    const int frameX = (window.right - window.left) - client.right;
    const int frameY = (window.bottom - window.top) - client.bottom;
    // Nothing of the stretched picture may stay on screen.
    ::SetWindowPos(control, nullptr, 0, 0, info.bmWidth + frameX, info.bmHeight + frameY,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    ::InvalidateRect(control, nullptr, TRUE);
}

} // namespace

void SetStaticBitmap(HWND control, int bitmapId) noexcept {
    UniqueBitmap bitmap = LoadModuleBitmap(bitmapId);
    const LRESULT previous =
        ::SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.get()));
    AdoptBitmap(reinterpret_cast<HBITMAP>(previous)).reset();
    if (control != nullptr && bitmap) {
        FitClientToBitmap(control, bitmap.get());
        bitmap.release(); // the control's now
    }
}

void ReleaseStaticBitmap(HWND control) noexcept {
    if (control == nullptr) {
        return;
    }
    const LRESULT previous = ::SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, 0);
    AdoptBitmap(reinterpret_cast<HBITMAP>(previous)).reset();
}
