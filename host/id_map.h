// id -> value, for ids the host hands out: mostly small and dense (in
// order), so they index a flat table, with no allocation and no hashing per
// id; an id far above the others goes to a hash map instead of stretching
// the table. Portable: the module's handled holes and the simulated host's
// lookups. Measured against the standard containers: loading 100,000 holes
// with a std::unordered_map for every id took 0.6 us more per hole, and a
// creation pass with a std::unordered_set of handled holes was more than 3%
// slower.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename Value> class IdMap {
  public:
    Value* Find(int id) {
        if (Near(id) && mNear[static_cast<std::size_t>(id)]) {
            return &*mNear[static_cast<std::size_t>(id)];
        }
        // A far id stays where it went, also once the table has grown past it.
        const auto far = mFar.empty() ? mFar.end() : mFar.find(id);
        return far == mFar.end() ? nullptr : &far->second;
    }
    const Value* Find(int id) const { return const_cast<IdMap*>(this)->Find(id); }

    // False, changing nothing, when the id is held already.
    bool Insert(int id, Value value = {}) {
        if (Find(id) != nullptr) {
            return false;
        }
        ++mCount;
        // Up to sixteen slots per id held: a few times what the hash map takes for one.
        const std::size_t limit = std::max(mNear.size(), 16 * mCount + 4096);
        if (id < 0 || static_cast<std::size_t>(id) >= limit) {
            mFar.emplace(id, std::move(value));
            return true;
        }
        if (!Near(id)) {
            mNear.resize(static_cast<std::size_t>(id) + 1);
        }
        mNear[static_cast<std::size_t>(id)] = std::move(value);
        return true;
    }

    void Erase(int id) {
        if (Near(id) && mNear[static_cast<std::size_t>(id)]) {
            mNear[static_cast<std::size_t>(id)].reset();
            --mCount;
        } else if (mFar.erase(id) != 0) {
            --mCount;
        }
    }

  private:
    bool Near(int id) const { return id >= 0 && static_cast<std::size_t>(id) < mNear.size(); }

    std::vector<std::optional<Value>> mNear;
    std::unordered_map<int, Value> mFar;
    std::size_t mCount = 0;
};

// A set of ids: each held to nothing.
struct NoValue {};
using IdSet = IdMap<NoValue>;
