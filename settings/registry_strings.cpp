/*
 * Reads and writes texts in whichever registry CurrentRegistry returns. ReadSetting and
 * WriteSetting build the key path with MakeSettingsKey, pass it to RegReadString or RegWriteString
 * and turn their 0 or -1 into a bool. Those two take the path by value because they rewrite its
 * slashes.
 */
#include "settings/registry_backend.h"
#include "settings/registry_key.h"
#include "settings/settings.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A stored text of up to 254 characters with its zero byte fits.
constexpr uint32_t kValueBufferSize = 255;

void UseBackslashes(std::string& path) { std::replace(path.begin(), path.end(), '/', '\\'); }

} // namespace

// Read only from callbacks, never during static initialisation.
const std::string SettingsSubkey = "Vortane";

std::string MakeSettingsKey(std::string_view subkey) {
    std::string path = "SOFTWARE\\Gelvintra\\VEK\\";
    path.append(subkey);
    return path;
}

// On failure out keeps its previous text, since it is assigned only at the end.
int RegReadString(std::string keyPath, std::string_view valueName, std::string& out) {
    UseBackslashes(keyPath);
    RegistryBackend& registry = CurrentRegistry();
    UniqueRegistryKey key;
    if (!registry.OpenForRead(keyPath, *key.put())) {
        return -1;
    }
    char buffer[kValueBufferSize] = {};
    uint32_t size = kValueBufferSize;
    if (!registry.QueryValue(key.get(), std::string(valueName), buffer, size)) {
        return -1;
    }
    // Up to the first zero byte, never past what was returned; the type is not examined.
    const size_t returned = std::min<size_t>(size, kValueBufferSize);
    const void* zero = std::memchr(buffer, '\0', returned);
    // A stored "401" comes back as 4 bytes, the zero is found at index 3 and the length is 3.
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : returned;
    out.assign(buffer, length);
    return 0;
}

int RegWriteString(std::string keyPath, std::string_view valueName, std::string_view text) {
    UseBackslashes(keyPath);
    // The zero byte adds one to the size, so a text of 4294967295 bytes would wrap the 32-bit
    // count to 0.
    if (text.size() >= std::numeric_limits<uint32_t>::max()) {
        return -1;
    }
    RegistryBackend& registry = CurrentRegistry();
    UniqueRegistryKey key;
    if (!registry.CreateForWrite(keyPath, *key.put())) {
        return -1;
    }
    // REG_SZ data carries its terminating zero.
    const std::string data(text);
    // The copy guarantees a zero after the text, which a string_view does not promise, so size() +
    // 1 bytes can be read.
    const bool set = registry.SetStringValue(key.get(), std::string(valueName), data.c_str(),
                                             static_cast<uint32_t>(data.size() + 1));
    return set ? 0 : -1;
}

bool ReadSetting(std::string_view subkey, std::string_view valueName, std::string& out) {
    return RegReadString(MakeSettingsKey(subkey), valueName, out) == 0;
}

bool WriteSetting(std::string_view subkey, std::string_view valueName, std::string_view text) {
    return RegWriteString(MakeSettingsKey(subkey), valueName, text) == 0;
}
