// A writer's text on its way out: gathered in a buffer of bounded size and
// handed to the sink whenever it fills, so no whole document is held.
#pragma once

#include "sim/drawing/drawing.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace sim {

class TextOut {
  public:
    // Large enough that the system's writing costs it little per byte.
    static constexpr std::size_t kPiece = std::size_t{1} << 20;

    explicit TextOut(const TextSink& sink) : mSink(sink), mData(new char[mCapacity]) {}

    // Inline and without a size check beyond one compare: a result file is
    // millions of short pieces.
    TextOut& operator<<(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        mSize += text.size();
        return *this;
    }
    // A literal's length is known: its copy is a few moves, not a call.
    template <std::size_t N> TextOut& operator<<(const char (&text)[N]) {
        return *this << std::string_view(text, N - 1);
    }
    TextOut& operator<<(char c) { return *this << std::string_view(&c, 1); }

    // Room for up to n bytes written in place, taken by Used(end).
    char* Room(std::size_t n) {
        if (mSize + n > mCapacity) {
            Grow(n);
        }
        return mData.get() + mSize;
    }
    void Used(const char* end) { mSize = static_cast<std::size_t>(end - mData.get()); }

    // Between items: hands the buffer on once it holds a piece.
    void Pass() {
        if (mSize >= kPiece) {
            Hand();
        }
    }
    // false once the sink refused a piece: the rest need not be made.
    bool Ok() const { return mOk; }
    // At the end; false when the sink refused a piece.
    bool Finish() {
        Hand();
        return mOk;
    }

  private:
    // Only an item larger than the slack (a text of a megabyte) gets here.
    void Grow(std::size_t more) {
        const std::size_t capacity = 2 * (mSize + more);
        std::unique_ptr<char[]> data(new char[capacity]);
        std::memcpy(data.get(), mData.get(), mSize);
        mData = std::move(data);
        mCapacity = capacity;
    }
    void Hand() {
        if (mOk && mSize != 0) {
            mOk = mSink(std::string_view(mData.get(), mSize));
        }
        mSize = 0;
    }

    const TextSink& mSink;
    std::size_t mCapacity = kPiece + (std::size_t{16} << 10);
    std::unique_ptr<char[]> mData;
    std::size_t mSize = 0;
    bool mOk = true;
};

// A writer's whole text, for small drawings.
template <typename Write> std::string WholeText(Write write) {
    std::string text;
    write([&](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

} // namespace sim
