#include "sim/host/handed_pairs.h"

#include <algorithm>

namespace sim {

bool HandedPairs::Contains(int32_t first, int32_t second) const {
    const uint64_t key = Key(first, second);
    if (std::find(mKeys.begin() + static_cast<std::ptrdiff_t>(mBatchStart), mKeys.end(), key) != mKeys.end()) {
        return true;
    }
    for (; mIndexed < mKeys.size(); ++mIndexed) {
        mIndex.insert(mKeys[mIndexed]);
    }
    return mIndex.count(key) != 0;
}

} // namespace sim
