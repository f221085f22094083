// One move-only owner for every kind of handle; a Traits type names the
// handle type, its invalid value and how to close it.
#pragma once

#include <utility>

// The traits of nearly every owner: the handle type, the function that
// closes one (its result is not looked at) and the invalid value.
template <typename H, auto CloseFunction, H kInvalid = H{}> struct CloseTraits {
    using Handle = H;
    static constexpr Handle Invalid() noexcept { return kInvalid; }
    static void Close(Handle h) noexcept { CloseFunction(h); }
};

template <typename Traits> class UniqueHandle {
  public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle h) noexcept : mHandle(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : mHandle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    Handle get() const noexcept { return mHandle; }
    explicit operator bool() const noexcept { return mHandle != Traits::Invalid(); }

    Handle release() noexcept { return std::exchange(mHandle, Traits::Invalid()); }

    void reset(Handle h = Traits::Invalid()) noexcept {
        Handle old = std::exchange(mHandle, h);
        if (old != Traits::Invalid()) {
            Traits::Close(old);
        }
    }

    // For out-parameters of C calls: closes what is held, then hands out the slot.
    Handle* put() noexcept {
        reset();
        return &mHandle;
    }

  private:
    Handle mHandle = Traits::Invalid();
};
