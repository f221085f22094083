// Owners of the GDI objects the module creates. GetGuiResources is no help
// under Wine, so the owners keep their own count of what is alive.
#pragma once

#include "host/unique_handle.h"

#include <windows.h>

// Objects created by our code and not yet deleted, also while a control holds them.
int LiveGdiObjects() noexcept;
void NoteGdiObjectCreated() noexcept;

void DeleteCountedGdiObject(HGDIOBJ object) noexcept;

using UniquePen = UniqueHandle<CloseTraits<HPEN, DeleteCountedGdiObject>>;
using UniqueBrush = UniqueHandle<CloseTraits<HBRUSH, DeleteCountedGdiObject>>;
using UniqueBitmap = UniqueHandle<CloseTraits<HBITMAP, DeleteCountedGdiObject>>;
using UniqueFont = UniqueHandle<CloseTraits<HFONT, DeleteCountedGdiObject>>;
using UniqueMemoryDc = UniqueHandle<CloseTraits<HDC, ::DeleteDC>>;

UniquePen MakePen(int style, int width, COLORREF color) noexcept;
UniqueBrush MakeSolidBrush(COLORREF color) noexcept;
UniqueFont MakeFont(const LOGFONTW& face) noexcept;
// A bitmap of ours that comes back from a control (STM_SETIMAGE answers the old one).
UniqueBitmap AdoptBitmap(HBITMAP bitmap) noexcept;
