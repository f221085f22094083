// Pairs of numbers the host handed to the module (selection entries, hole
// segment entries), so that a call can check it is passed back one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace sim {

// Kept in hand-out order. The module nearly always passes back one of the
// pairs it was handed last, so only the others are looked up in an index,
// built up to date when first needed: a long pass costs no allocation per
// pair and no reach into a large table per call.
class HandedPairs {
  public:
    // The pairs added from here on are the latest batch.
    void StartBatch() { mBatchStart = mKeys.size(); }
    void Add(int32_t first, int32_t second) { mKeys.push_back(Key(first, second)); }
    bool Contains(int32_t first, int32_t second) const;

  private:
    static uint64_t Key(int32_t first, int32_t second) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) | static_cast<uint32_t>(second);
    }

    std::vector<uint64_t> mKeys;
    std::size_t mBatchStart = 0;
    mutable std::unordered_set<uint64_t> mIndex;
    mutable std::size_t mIndexed = 0; // mKeys[0, mIndexed) are in mIndex
};

} // namespace sim
