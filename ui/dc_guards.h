// Paired device-context calls as stack guards.
#pragma once

#include <windows.h>

// BeginPaint / EndPaint.
class PaintDc {
  public:
    explicit PaintDc(HWND window) noexcept : mWindow(window), mDc(::BeginPaint(window, &mPaint)) {}
    ~PaintDc() {
        if (mDc != nullptr) {
            ::EndPaint(mWindow, &mPaint);
        }
    }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;

    HDC get() const noexcept { return mDc; }
    explicit operator bool() const noexcept { return mDc != nullptr; }
    const PAINTSTRUCT& paint() const noexcept { return mPaint; }

  private:
    HWND mWindow;
    PAINTSTRUCT mPaint{};
    HDC mDc;
};

// GetDC / ReleaseDC; a null window gives the screen.
class WindowDc {
  public:
    explicit WindowDc(HWND window) noexcept : mWindow(window), mDc(::GetDC(window)) {}
    ~WindowDc() {
        if (mDc != nullptr) {
            ::ReleaseDC(mWindow, mDc);
        }
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const noexcept { return mDc; }
    explicit operator bool() const noexcept { return mDc != nullptr; }

  private:
    HWND mWindow;
    HDC mDc;
};

// Selects an object and puts the former one back. Declare the owner of the
// object before the guard, so ours is deselected before it is deleted.
class SelectGuard {
  public:
    SelectGuard(HDC dc, HGDIOBJ object) noexcept : mDc(dc), mOld(::SelectObject(dc, object)) {}
    ~SelectGuard() {
        if (mOld != nullptr && mOld != HGDI_ERROR) {
            ::SelectObject(mDc, mOld);
        }
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

  private:
    HDC mDc;
    HGDIOBJ mOld;
};

// SaveDC / RestoreDC: whatever was selected inside goes back out. Shaped
// like SelectGuard on purpose; one restores a whole DC state, the other one object.
class SavedDc {
  public:
    explicit SavedDc(HDC dc) noexcept : mDc(dc), mState(::SaveDC(dc)) {}
    ~SavedDc() {
        if (mState != 0) {
            ::RestoreDC(mDc, mState);
        }
    }
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;

  private:
    HDC mDc;
    int mState;
};

// An opaque fill in one colour that creates no brush: the DC's background
// colour is set for it and restored.
inline void FillSolidRect(HDC dc, const RECT& rect, COLORREF color) noexcept {
    const COLORREF old = ::SetBkColor(dc, color);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}
