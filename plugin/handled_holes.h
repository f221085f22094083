// The holes a creation pass has handled. Hole numbers are mostly small and
// dense, so they are a bit each in a table that grows by copying bits, never
// by rehashing; a number far above the others goes to a hash set.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

class HandledHoles {
  public:
    // True when the hole was not handled yet (and is now).
    bool Insert(int hole) {
        // Far ones stay where they went, also once the table has grown past them.
        if (!mFar.empty() && mFar.count(hole) != 0) {
            return false;
        }
        const auto bit = static_cast<std::size_t>(hole);
        if (hole >= 0 && (bit < mBits.size() * 64 || bit < 64 * mCount + kDenseStart)) {
            if (bit >= mBits.size() * 64) {
                mBits.resize(std::max(bit / 64 + 1, 2 * mBits.size()), 0);
            }
            const uint64_t mask = uint64_t{1} << (bit % 64);
            if ((mBits[bit / 64] & mask) != 0) {
                return false;
            }
            mBits[bit / 64] |= mask;
        } else if (!mFar.insert(hole).second) {
            return false;
        }
        ++mCount;
        return true;
    }

  private:
    static constexpr std::size_t kDenseStart = 1 << 16;
    std::vector<uint64_t> mBits;
    std::unordered_set<int> mFar;
    std::size_t mCount = 0;
};
