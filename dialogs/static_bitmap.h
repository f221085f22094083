// Bitmaps of the module's resources in SS_BITMAP statics.
#pragma once

#include <windows.h>

// Hands the bitmap to the control, which then holds it; the image the control held before is deleted.
void SetStaticBitmap(HWND control, int bitmapId) noexcept;
// Takes the image back from the control and deletes it (when its dialog goes away).
void ReleaseStaticBitmap(HWND control) noexcept;
