/*
 * Decides which module resources are loaded from. A ModuleResourceGuard sets the current choice
 * for its scope; without one, lookups use the module's own instance, which is worked out on first
 * use if nobody has set it.
 */
#include "ui/module_state.h"

namespace {

// RT_BITMAP follows UNICODE; the wide calls here need the wide form.
const LPCWSTR kBitmapType = MAKEINTRESOURCEW(2);

HINSTANCE gInstance = nullptr;
HINSTANCE gResourceModule = nullptr;

// The function's own address identifies the module. The reference count is left alone, so no
// FreeLibrary is owed.
HINSTANCE ModuleOfThisCode() noexcept {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ModuleOfThisCode), &module);
    return module;
}

} // namespace

HINSTANCE ModuleInstance() noexcept {
    if (gInstance == nullptr) {
        gInstance = ModuleOfThisCode();
    }
    return gInstance;
}

void SetModuleInstance(HINSTANCE instance) noexcept { gInstance = instance; }

HINSTANCE CurrentResourceModule() noexcept { return gResourceModule != nullptr ? gResourceModule : ModuleInstance(); }

// The former choice is saved before it is replaced, so nested guards unwind in order; null is a
// valid former choice.
ModuleResourceGuard::ModuleResourceGuard() noexcept : mPrevious(gResourceModule) { gResourceModule = ModuleInstance(); }

ModuleResourceGuard::~ModuleResourceGuard() { gResourceModule = mPrevious; }

HINSTANCE FindResourceModule(int id, LPCWSTR type) noexcept {
    HINSTANCE current = CurrentResourceModule();
    if (::FindResourceW(current, MAKEINTRESOURCEW(id), type) != nullptr) {
        return current;
    }
    // Not searched here: an id that neither module has fails in the caller's load.
    return ModuleInstance();
}

UniqueBitmap LoadModuleBitmap(int id) noexcept {
    HINSTANCE module = FindResourceModule(id, kBitmapType);
    UniqueBitmap bitmap(::LoadBitmapW(module, MAKEINTRESOURCEW(id)));
    if (bitmap) {
        NoteGdiObjectCreated();
    }
    return bitmap;
}
