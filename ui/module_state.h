// Which module the dialogs take their templates and bitmaps from: always
// the module that holds this code (Vortane.dll), never NULL, which in a DLL
// would find the host's resources.
#pragma once

#include "ui/gdi_objects.h"

#include <windows.h>

// The module's own instance: set from DllMain, else the module that holds this code.
HINSTANCE ModuleInstance() noexcept;
void SetModuleInstance(HINSTANCE instance) noexcept;

// Where resource lookups go while a command runs.
HINSTANCE CurrentResourceModule() noexcept;

// Makes the module's own resources current for a scope, then restores the former choice.
class ModuleResourceGuard {
  public:
    ModuleResourceGuard() noexcept;
    ~ModuleResourceGuard();
    ModuleResourceGuard(const ModuleResourceGuard&) = delete;
    ModuleResourceGuard& operator=(const ModuleResourceGuard&) = delete;

  private:
    HINSTANCE mPrevious;
};

// The module that holds resource id of this type: the current resource
// module when it has it, else our own module.
HINSTANCE FindResourceModule(int id, LPCWSTR type) noexcept;

// A bitmap resource of the module, counted; empty when it cannot be loaded.
UniqueBitmap LoadModuleBitmap(int id) noexcept;
