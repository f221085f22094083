// The registry the platform gives when no test has swapped in another one.
#pragma once

#include "settings/registry_backend.h"

RegistryBackend& PlatformRegistry();
