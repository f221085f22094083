// Owners of the Win32 handles the host's Windows side makes: GDI objects
// and memory DCs (window, screenshots), loaded modules (entry points).
#pragma once

#include "host/unique_handle.h"

#include <windows.h>

namespace sim {

using UniqueGdi = UniqueHandle<CloseTraits<HGDIOBJ, ::DeleteObject>>;
using UniqueMemoryDc = UniqueHandle<CloseTraits<HDC, ::DeleteDC>>;
using UniqueModule = UniqueHandle<CloseTraits<HMODULE, ::FreeLibrary>>;

} // namespace sim
