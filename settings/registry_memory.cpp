/*
 * Keeps a registry in memory, with keys as a set of normalized paths and values in a map per path.
 * Opening or creating a key hands out a number that stands for its path, and queries, writes and
 * closes go through that number. The Put methods fill the store directly, without an open key or
 * an entry in the write log. Failure switches make single operations fail, and counters record
 * opens, closes and closes of unknown keys.
 */
#include "settings/registry_memory.h"

#include <cstring>

// Folds ASCII letters only; other bytes stay as they are. Stored and looked-up names must both
// pass through here to match.
std::string MemoryRegistry::Fold(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return folded;
}

// Folded, components joined by single backslashes, no leading or trailing one.
std::string MemoryRegistry::Normalize(std::string_view path) {
    // For example, "\Abc\\Def\" becomes "ABC\DEF": empty components are dropped.
    std::string out;
    size_t start = 0;
    // When start equals the size, the component is empty and the next start ends the loop, so a
    // trailing backslash adds nothing.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            if (!out.empty()) {
                out.push_back('\\');
            }
            out.append(Fold(path.substr(start, end - start)));
        }
        start = end + 1;
    }
    return out;
}

// "A\B\C" adds "A", "A\B" and "A\B\C", so each parent can be opened too.
void MemoryRegistry::AddKeyWithParents(const std::string& normalized) {
    for (size_t pos = normalized.find('\\'); pos != std::string::npos; pos = normalized.find('\\', pos + 1)) {
        mKeys.insert(normalized.substr(0, pos));
    }
    mKeys.insert(normalized);
}

// Numbers count upwards and are not reused after a close, so closing a key twice is noticed.
RegistryBackend::Key MemoryRegistry::Hand(const std::string& normalized) {
    const Key key = mNextKey++;
    mOpenKeys.emplace(key, normalized);
    ++mOpened;
    return key;
}

// Does not create a missing key, and leaves the caller's key untouched on failure.
bool MemoryRegistry::OpenForRead(const std::string& path, Key& key) {
    const std::string normalized = Normalize(path);
    if (fail.open || mKeys.count(normalized) == 0) {
        return false;
    }
    key = Hand(normalized);
    return true;
}

bool MemoryRegistry::CreateForWrite(const std::string& path, Key& key) {
    if (fail.create) {
        return false;
    }
    // An existing key is opened again with its values kept.
    const std::string normalized = Normalize(path);
    AddKeyWithParents(normalized);
    key = Hand(normalized);
    return true;
}

// As the registry answers a query into a buffer: the data only when it fits,
// and the data's size either way.
bool MemoryRegistry::QueryValue(Key key, const std::string& name, char* buffer, uint32_t& size) {
    const auto open = mOpenKeys.find(key);
    if (fail.query || open == mOpenKeys.end()) {
        return false;
    }
    const auto values = mValues.find(open->second);
    if (values == mValues.end()) {
        return false;
    }
    const auto value = values->second.find(Fold(name));
    if (value == values->second.end()) {
        return false;
    }
    const std::string& data = value->second.data;
    const uint32_t capacity = size;
    // With a capacity of 4 and 6 bytes of data, size becomes 6, the buffer stays untouched and the
    // result is false. The earlier failures leave size alone.
    size = static_cast<uint32_t>(data.size());
    if (data.size() > capacity) {
        return false;
    }
    if (!data.empty()) {
        std::memcpy(buffer, data.data(), data.size());
    }
    return true;
}

bool MemoryRegistry::SetStringValue(Key key, const std::string& name, const char* data, uint32_t size) {
    const auto open = mOpenKeys.find(key);
    if (fail.set || open == mOpenKeys.end()) {
        return false;
    }
    // Stores exactly size bytes, so a terminator is kept only when the caller counts it in.
    mValues[open->second][Fold(name)] = Value{kString, std::string(data, size)};
    // The logged path is folded, but the name keeps the caller's letter case.
    mWrites.push_back(open->second + "\\" + name);
    return true;
}

void MemoryRegistry::Close(Key key) {
    if (mOpenKeys.erase(key) == 0) {
        ++mBadCloses;
        return;
    }
    ++mClosed;
}

void MemoryRegistry::PutKey(std::string_view path) { AddKeyWithParents(Normalize(path)); }

void MemoryRegistry::PutString(std::string_view path, std::string_view name, std::string_view text) {
    std::string data(text);
    // Stored with its terminator, which TextOf takes off again.
    data.push_back('\0');
    PutValue(path, name, Value{kString, std::move(data)});
}

void MemoryRegistry::PutDword(std::string_view path, std::string_view name, uint32_t value) {
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    PutValue(path, name, Value{kDword, std::move(data)});
}

void MemoryRegistry::PutValue(std::string_view path, std::string_view name, Value value) {
    const std::string normalized = Normalize(path);
    AddKeyWithParents(normalized);
    mValues[normalized][Fold(name)] = std::move(value);
}

// Also resets the failure switches, the counters and the open keys, so keys handed out earlier
// must not be used afterwards.
void MemoryRegistry::Clear() { *this = MemoryRegistry(); }

bool MemoryRegistry::HasKey(std::string_view path) const { return mKeys.count(Normalize(path)) != 0; }

std::optional<MemoryRegistry::Value> MemoryRegistry::ValueOf(std::string_view path, std::string_view name) const {
    const auto values = mValues.find(Normalize(path));
    if (values == mValues.end()) {
        return std::nullopt;
    }
    const auto value = values->second.find(Fold(name));
    if (value == values->second.end()) {
        return std::nullopt;
    }
    return value->second;
}

// Gives nothing for a value of another type, and removes at most one terminator.
std::optional<std::string> MemoryRegistry::TextOf(std::string_view path, std::string_view name) const {
    std::optional<Value> value = ValueOf(path, name);
    if (!value || value->type != kString) {
        return std::nullopt;
    }
    std::string text = std::move(value->data);
    if (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

// A missing key and a key without values both count 0.
size_t MemoryRegistry::ValueCount(std::string_view path) const {
    const auto values = mValues.find(Normalize(path));
    return values == mValues.end() ? 0 : values->second.size();
}

// The previous backend is remembered before the swap, so nested guards restore in reverse order.
RegistryBackendGuard::RegistryBackendGuard(RegistryBackend& backend) : mPrevious(&CurrentRegistry()) {
    SetRegistryBackend(&backend);
}

RegistryBackendGuard::~RegistryBackendGuard() { SetRegistryBackend(mPrevious); }
