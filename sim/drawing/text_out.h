// A writer's text on its way out: gathered in a buffer of bounded size and
// handed to the sink whenever it fills, so no whole document is held.
#pragma once

#include "sim/drawing/drawing.h"

#include <string>
#include <string_view>

namespace sim {

class TextOut {
  public:
    static constexpr std::size_t kPiece = std::size_t{64} << 10;

    explicit TextOut(const TextSink& sink) : mSink(sink) { mText.reserve(kPiece + 1024); }

    TextOut& operator<<(std::string_view text) {
        mText += text;
        return *this;
    }
    TextOut& operator<<(char c) {
        mText += c;
        return *this;
    }
    // false once the sink refused a piece: the rest need not be made.
    bool Ok() const { return mOk; }

    // Between items: hands the buffer on once it holds a piece.
    void Pass() {
        if (mText.size() >= kPiece) {
            Hand();
        }
    }
    // At the end; false when the sink refused a piece.
    bool Finish() {
        Hand();
        return mOk;
    }

  private:
    void Hand() {
        if (mOk && !mText.empty()) {
            mOk = mSink(mText);
        }
        mText.clear();
    }

    const TextSink& mSink;
    std::string mText;
    bool mOk = true;
};

} // namespace sim
