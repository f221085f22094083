#include "settings/platform_registry.h"
#include "settings/registry_memory.h"

// Without Windows the process keeps its registry in memory.
RegistryBackend& PlatformRegistry() {
    static MemoryRegistry registry;
    return registry;
}
