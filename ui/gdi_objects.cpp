/*
 * Creates GDI objects in owners that delete them, and keeps an atomic count of those alive. A
 * failed creation leaves the count as it was.
 */
#include "ui/gdi_objects.h"

#include <atomic>

namespace {

std::atomic<int> gLiveGdiObjects{0};

} // namespace

int LiveGdiObjects() noexcept { return gLiveGdiObjects.load(); }

void NoteGdiObjectCreated() noexcept { ++gLiveGdiObjects; }

void DeleteCountedGdiObject(HGDIOBJ object) noexcept {
    // An object that could not be deleted still exists, so it stays counted.
    if (object != nullptr && ::DeleteObject(object)) {
        --gLiveGdiObjects;
    }
}

UniquePen MakePen(int style, int width, COLORREF color) noexcept {
    UniquePen pen(::CreatePen(style, width, color));
    if (pen) {
        NoteGdiObjectCreated();
    }
    return pen;
}

UniqueBrush MakeSolidBrush(COLORREF color) noexcept {
    UniqueBrush brush(::CreateSolidBrush(color));
    if (brush) {
        NoteGdiObjectCreated();
    }
    return brush;
}

UniqueFont MakeFont(const LOGFONTW& face) noexcept {
    UniqueFont font(::CreateFontIndirectW(&face));
    if (font) {
        NoteGdiObjectCreated();
    }
    return font;
}

// Adds nothing to the count: the bitmap must have been counted when it was created, or its
// deletion would take off one too many.
UniqueBitmap AdoptBitmap(HBITMAP bitmap) noexcept { return UniqueBitmap(bitmap); }
