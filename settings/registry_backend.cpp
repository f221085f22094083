/*
 * Chooses the registry the settings use: the swapped-in backend, or the platform's when none is
 * set.
 */
#include "settings/registry_backend.h"
#include "settings/platform_registry.h"

namespace {

RegistryBackend* gSwapped = nullptr;

} // namespace

RegistryBackend& CurrentRegistry() { return gSwapped != nullptr ? *gSwapped : PlatformRegistry(); }

// The backend is not owned and must outlive its use. Swap only while no key is open, because
// CloseRegistryKey closes through whichever backend is current.
void SetRegistryBackend(RegistryBackend* backend) { gSwapped = backend; }
