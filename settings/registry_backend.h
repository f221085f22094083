// The registry as the settings store needs it. The DLL binds the Win32
// registry; native tests bind an in-memory one.
#pragma once

#include <cstdint>
#include <string>

class RegistryBackend {
  public:
    using Key = intptr_t;
    static constexpr Key kNoKey = 0;

    virtual ~RegistryBackend() = default;
    // Under the current user; paths use "\" only.
    virtual bool OpenForRead(const std::string& path, Key& key) = 0;
    virtual bool CreateForWrite(const std::string& path, Key& key) = 0;
    // size: buffer capacity in, bytes returned out; false when the value is
    // missing or does not fit.
    virtual bool QueryValue(Key key, const std::string& name, char* buffer, uint32_t& size) = 0;
    virtual bool SetStringValue(Key key, const std::string& name, const char* data, uint32_t size) = 0;
    virtual void Close(Key key) = 0;
};

RegistryBackend& CurrentRegistry();
// Tests swap the backend; nullptr restores the platform one.
void SetRegistryBackend(RegistryBackend* backend);
