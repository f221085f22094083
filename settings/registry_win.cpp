/*
 * Carries out the backend calls on the Windows registry and offers the one shared object through
 * PlatformRegistry. Keys travel as RegistryBackend::Key values cast from HKEY. A key from
 * OpenForRead or CreateForWrite serves the query or set calls and must then go to Close.
 */
#include "host/unique_handle.h"
#include "settings/platform_registry.h"

#include <windows.h>

namespace {

using UniqueHkey = UniqueHandle<CloseTraits<HKEY, ::RegCloseKey>>;

HKEY ToHkey(RegistryBackend::Key key) { return reinterpret_cast<HKEY>(key); }
RegistryBackend::Key ToKey(HKEY key) { return reinterpret_cast<RegistryBackend::Key>(key); }

// The current user's registry through the narrow functions; the caller owns
// the keys handed out and gives them back through Close.
class Win32Registry final : public RegistryBackend {
  public:
    bool OpenForRead(const std::string& path, Key& key) override {
        UniqueHkey opened;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) {
            return false;
        }
        // release() gives up ownership, so opened does not close the key the caller now holds.
        key = ToKey(opened.release());
        return true;
    }

    bool CreateForWrite(const std::string& path, Key& key) override {
        UniqueHkey created;
        // Opens the key if it exists, otherwise creates it along with missing parents.
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, created.put(), nullptr) != ERROR_SUCCESS) {
            return false;
        }
        key = ToKey(created.release());
        return true;
    }

    bool QueryValue(Key key, const std::string& name, char* buffer, uint32_t& size) override {
        // bytes goes in as the buffer's capacity and comes out as the data's size; data that does
        // not fit makes the call fail, with size holding the bytes needed.
        DWORD bytes = size;
        const LONG result =
            ::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &bytes);
        size = bytes;
        return result == ERROR_SUCCESS;
    }

    bool SetStringValue(Key key, const std::string& name, const char* data, uint32_t size) override {
        return ::RegSetValueExA(ToHkey(key), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data), size) ==
               ERROR_SUCCESS;
    }

    void Close(Key key) override { ::RegCloseKey(ToHkey(key)); }
};

} // namespace

RegistryBackend& PlatformRegistry() {
    static Win32Registry registry;
    return registry;
}
