#include "sim/host/handed_pairs.h"

#include <algorithm>

namespace sim {

bool HandedPairs::Contains(int32_t first, int32_t second) const {
    const uint64_t key = Key(first, second);
    // The host hands out at most a capacity's worth at once; a longer batch
    // (a caller adding without batches) is looked up like the others.
    constexpr std::size_t kScanned = 32;
    if (mKeys.size() - mBatchStart <= kScanned &&
        std::find(mKeys.begin() + static_cast<std::ptrdiff_t>(mBatchStart), mKeys.end(), key) != mKeys.end()) {
        return true;
    }
    for (; mIndexed < mKeys.size(); ++mIndexed) {
        mIndex.insert(mKeys[mIndexed]);
    }
    return mIndex.count(key) != 0;
}

} // namespace sim
