// A key handed out by the current registry backend, closed through it.
#pragma once

#include "host/unique_handle.h"
#include "settings/registry_backend.h"

struct RegistryKeyTraits {
    using Handle = RegistryBackend::Key;
    static constexpr Handle Invalid() noexcept { return RegistryBackend::kNoKey; }
    static void Close(Handle key) noexcept { CurrentRegistry().Close(key); }
};

using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;
