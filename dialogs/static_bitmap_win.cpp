#include "dialogs/static_bitmap.h"
#include "ui/dc_guards.h"
#include "ui/module_state.h"

namespace {

// A dialog font's base units as the dialog manager measures them: the mean
// width of the 52 letters and the height.
SIZE BaseUnitsOf(HDC dc, HFONT font) noexcept {
    const SelectGuard select(dc, font);
    SIZE letters{};
    TEXTMETRICW metrics{};
    if (!::GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters) ||
        !::GetTextMetricsW(dc, &metrics)) {
        return SIZE{0, 0};
    }
    return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

// How much larger the control's dialog lays itself out than at 96 DPI, per
// axis: its base units now over those of its font at 96 DPI. The font's
// pixels grow in whole steps, so the layout grows by less or more than the
// DPI does; following it, the images keep their room between their
// neighbours. Both axes 1:1 at 96 DPI.
bool LayoutScale(HWND control, SIZE& now, SIZE& at96) noexcept {
    HWND dialog = ::GetParent(control);
    const WindowDc screen(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
    auto* font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW face{};
    RECT units{0, 0, 4, 8};
    if (dpi == 96 || font == nullptr || ::GetObjectW(font, sizeof face, &face) == 0 ||
        !::MapDialogRect(dialog, &units)) {
        return false;
    }
    const int points = ::MulDiv(face.lfHeight < 0 ? -face.lfHeight : face.lfHeight, 72, dpi);
    face.lfHeight = -::MulDiv(points, 96, 72);
    face.lfWidth = 0;
    const UniqueFont font96 = MakeFont(face);
    at96 = font96 ? BaseUnitsOf(screen.get(), font96.get()) : SIZE{0, 0};
    now = SIZE{units.right, units.bottom};
    return at96.cx > 0 && at96.cy > 0 && now.cx > 0 && now.cy > 0;
}

// The bitmap grown with the dialog's layout: each of its pixels becomes
// whole pixels (no blending), so the pattern stays crisp. At 96 DPI the
// bitmap itself.
UniqueBitmap ScaledWithDialog(UniqueBitmap bitmap, HWND control) noexcept {
    BITMAP info{};
    SIZE now{};
    SIZE at96{};
    if (!bitmap || control == nullptr || !LayoutScale(control, now, at96) ||
        ::GetObjectW(bitmap.get(), sizeof info, &info) == 0) {
        return bitmap;
    }
    const int width = ::MulDiv(info.bmWidth, now.cx, at96.cx);
    const int height = ::MulDiv(info.bmHeight, now.cy, at96.cy);
    const WindowDc screen(nullptr);
    UniqueBitmap scaled(::CreateCompatibleBitmap(screen.get(), width, height));
    const UniqueMemoryDc from(::CreateCompatibleDC(screen.get()));
    const UniqueMemoryDc to(::CreateCompatibleDC(screen.get()));
    if (!scaled || !from || !to) {
        return bitmap;
    }
    NoteGdiObjectCreated();
    {
        const SelectGuard source(from.get(), bitmap.get());
        const SelectGuard target(to.get(), scaled.get());
        ::SetStretchBltMode(to.get(), COLORONCOLOR);
        ::StretchBlt(to.get(), 0, 0, width, height, from.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    return scaled;
}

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
    UniqueBitmap bitmap = ScaledWithDialog(LoadModuleBitmap(bitmapId), control);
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
