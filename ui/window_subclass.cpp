/*
 * Chains a window procedure in front of another and keeps its record on the heap, as a window
 * property under the caller's key. Installing creates the record; removing or forgetting the layer
 * frees it. If another procedure stands in front at removal, the record stays until
 * ForgetWindowSubclass takes it.
 */
#include "ui/window_subclass.h"

#include <new>

namespace {

bool InFront(HWND window, WNDPROC proc) noexcept {
    return ::GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(proc);
}

} // namespace

bool InstallWindowSubclass(HWND window, const wchar_t* key, WNDPROC proc, LONG_PTR data) noexcept {
    // A second layer under the same key would replace the property and lose the first record.
    if (window == nullptr || FindWindowSubclass(window, key) != nullptr) {
        return false;
    }
    auto* layer = new (std::nothrow) WindowSubclass{nullptr, data, false};
    if (layer == nullptr || !::SetPropW(window, key, layer)) {
        delete layer;
        return false;
    }
    // The layer is in place before the first message can reach proc.
    ::SetLastError(0);
    const LONG_PTR former = ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    // Zero alone does not prove failure, so the error code, cleared beforehand, decides.
    if (former == 0 && ::GetLastError() != 0) {
        ::RemovePropW(window, key);
        delete layer;
        return false;
    }
    layer->former = reinterpret_cast<WNDPROC>(former);
    return true;
}

WindowSubclass* FindWindowSubclass(HWND window, const wchar_t* key) noexcept {
    return static_cast<WindowSubclass*>(::GetPropW(window, key));
}

void RemoveWindowSubclass(HWND window, const wchar_t* key, WNDPROC proc) noexcept {
    WindowSubclass* layer = FindWindowSubclass(window, key);
    if (layer == nullptr) {
        return;
    }
    // Putting the former procedure back now would cut the one in front out of the chain.
    if (!InFront(window, proc)) {
        // Whoever stands in front calls proc still: it passes on from here.
        layer->passOn = true;
        return;
    }
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(layer->former));
    ::RemovePropW(window, key);
    delete layer;
}

WNDPROC ForgetWindowSubclass(HWND window, const wchar_t* key, WNDPROC proc) noexcept {
    WindowSubclass* layer = FindWindowSubclass(window, key);
    if (layer == nullptr) {
        return nullptr;
    }
    // Read before the record is deleted, because the caller still passes WM_NCDESTROY on to it.
    const WNDPROC former = layer->former;
    if (InFront(window, proc)) {
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(former));
    }
    ::RemovePropW(window, key);
    delete layer;
    return former;
}
