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

// A change to a DC that is undone when the guard goes: the change hands
// back what Undo needs to put the DC as it was (the former object, the
// saved state), and Undo skips a change that did not happen.
template <typename Taken, void (*Undo)(HDC, Taken) noexcept> class DcChange {
  public:
    DcChange(HDC dc, Taken taken) noexcept : mDc(dc), mTaken(taken) {}
    ~DcChange() { Undo(mDc, mTaken); }
    DcChange(const DcChange&) = delete;
    DcChange& operator=(const DcChange&) = delete;

  private:
    HDC mDc;
    Taken mTaken;
};

inline void SelectFormer(HDC dc, HGDIOBJ former) noexcept {
    if (former != nullptr && former != HGDI_ERROR) {
        ::SelectObject(dc, former);
    }
}

inline void RestoreSaved(HDC dc, int state) noexcept {
    if (state != 0) {
        ::RestoreDC(dc, state);
    }
}

// Selects an object and puts the former one back. Declare the owner of the
// object before the guard, so ours is deselected before it is deleted.
class SelectGuard : public DcChange<HGDIOBJ, SelectFormer> {
  public:
    SelectGuard(HDC dc, HGDIOBJ object) noexcept : DcChange(dc, ::SelectObject(dc, object)) {}
};

// SaveDC / RestoreDC: whatever was selected inside goes back out.
class SavedDc : public DcChange<int, RestoreSaved> {
  public:
    explicit SavedDc(HDC dc) noexcept : DcChange(dc, ::SaveDC(dc)) {}
};

// An opaque fill in one colour that creates no brush: the DC's background
// colour is set for it and restored.
inline void FillSolidRect(HDC dc, const RECT& rect, COLORREF color) noexcept {
    const COLORREF old = ::SetBkColor(dc, color);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}
