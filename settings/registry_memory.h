// An in-memory registry under the current user: keys, typed values,
// injectable failures and a count of the keys handed out and closed, so a
// test can prove every key is closed on every path. Key and value names
// compare without regard to ASCII case, as the registry's do.
#pragma once

#include "settings/registry_backend.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class MemoryRegistry : public RegistryBackend {
  public:
    // The registry's own type numbers.
    static constexpr uint32_t kString = 1; // REG_SZ
    static constexpr uint32_t kBinary = 3; // REG_BINARY
    static constexpr uint32_t kDword = 4;  // REG_DWORD

    struct Value {
        uint32_t type = kString;
        std::string data;
    };

    // Set to make every later call of that kind fail.
    struct Failures {
        bool open = false;
        bool create = false;
        bool query = false;
        bool set = false;
    };
    Failures fail;

    bool OpenForRead(const std::string& path, Key& key) override;
    bool CreateForWrite(const std::string& path, Key& key) override;
    bool QueryValue(Key key, const std::string& name, char* buffer, uint32_t& size) override;
    bool SetStringValue(Key key, const std::string& name, const char* data, uint32_t size) override;
    void Close(Key key) override;

    // Test set-up; paths use "\" and missing keys on the path are created.
    void PutKey(std::string_view path);
    // As a REG_SZ written with its zero byte.
    void PutString(std::string_view path, std::string_view name, std::string_view text);
    void PutDword(std::string_view path, std::string_view name, uint32_t value);
    void PutValue(std::string_view path, std::string_view name, Value value);
    void Clear();

    bool HasKey(std::string_view path) const;
    std::optional<Value> ValueOf(std::string_view path, std::string_view name) const;
    // A REG_SZ's text without its final zero byte; nullopt for no value or another type.
    std::optional<std::string> TextOf(std::string_view path, std::string_view name) const;
    size_t ValueCount(std::string_view path) const;

    int KeysOpened() const { return mOpened; }
    int KeysClosed() const { return mClosed; }
    int KeysOpen() const { return static_cast<int>(mOpenKeys.size()); }
    // Closes of a key that was not open (never handed out, or closed twice).
    int BadCloses() const { return mBadCloses; }
    // "key path\value name" of every value set through the backend, in order.
    const std::vector<std::string>& Writes() const { return mWrites; }

  private:
    static std::string Normalize(std::string_view path);
    static std::string Fold(std::string_view text);
    void AddKeyWithParents(const std::string& normalized);
    Key Hand(const std::string& normalized);

    std::set<std::string> mKeys;
    // Keyed by normalized key path, then by folded value name.
    std::map<std::string, std::map<std::string, Value>> mValues;
    std::map<Key, std::string> mOpenKeys;
    Key mNextKey = 0x100;
    int mOpened = 0;
    int mClosed = 0;
    int mBadCloses = 0;
    std::vector<std::string> mWrites;
};

// Puts a registry in place for one scope and restores the one before it.
class RegistryBackendGuard {
  public:
    explicit RegistryBackendGuard(RegistryBackend& backend);
    ~RegistryBackendGuard();
    RegistryBackendGuard(const RegistryBackendGuard&) = delete;
    RegistryBackendGuard& operator=(const RegistryBackendGuard&) = delete;

  private:
    RegistryBackend* mPrevious;
};
