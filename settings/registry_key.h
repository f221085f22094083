// A key handed out by the current registry backend, closed through it.
#pragma once

#include "host/unique_handle.h"
#include "settings/registry_backend.h"

inline void CloseRegistryKey(RegistryBackend::Key key) noexcept { CurrentRegistry().Close(key); }

using UniqueRegistryKey = UniqueHandle<CloseTraits<RegistryBackend::Key, CloseRegistryKey, RegistryBackend::kNoKey>>;
