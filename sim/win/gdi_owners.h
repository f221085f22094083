// Owners of the GDI handles the host's window and screenshots make.
#pragma once

#include "host/unique_handle.h"

#include <windows.h>

namespace sim {

struct GdiTraits {
    using Handle = HGDIOBJ;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { ::DeleteObject(h); }
};
using UniqueGdi = UniqueHandle<GdiTraits>;

struct MemoryDcTraits {
    using Handle = HDC;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { ::DeleteDC(h); }
};
using UniqueMemoryDc = UniqueHandle<MemoryDcTraits>;

} // namespace sim
