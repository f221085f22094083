#include "sim/drawing/drawing.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

namespace {

// Up to this many figures (two cache lines of them) a segment is scanned for one.
constexpr std::size_t kScannedFigures = 8;

} // namespace

bool IdTable::FitsDense(int id) const {
    if (id < 0) {
        return false;
    }
    // Up to sixteen entries (64 bytes) per id held: a few times what the hash part takes for one.
    const std::size_t limit = std::max(mDense.size(), 16 * mCount + 4096);
    return static_cast<std::size_t>(id) < limit;
}

namespace {

std::size_t SparseHome(int id, std::size_t mask) {
    // Fibonacci hashing: ids in steps of any size spread over the table.
    return static_cast<std::size_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ULL) >> 32) &
           mask;
}

} // namespace

std::size_t IdTable::SparseFind(int id) const {
    if (mSparseCount == 0) {
        return kNone;
    }
    const std::size_t mask = mSparse.size() - 1;
    for (std::size_t i = SparseHome(id, mask);; i = (i + 1) & mask) {
        const SparseEntry& entry = mSparse[i];
        if (entry.slot == 0) {
            return kNone;
        }
        if (entry.id == id) {
            return entry.slot - 1;
        }
    }
}

void IdTable::SparseInsert(int id, std::size_t slot) {
    // At most three quarters full: half would double the table, and past the
    // second-level cache every probe of a scattered id is a miss.
    if (4 * (mSparseCount + 1) > 3 * mSparse.size()) {
        std::vector<SparseEntry> old = std::move(mSparse);
        mSparse.assign(std::max<std::size_t>(16, 2 * old.size()), SparseEntry{});
        mSparseCount = 0;
        for (const SparseEntry& entry : old) {
            if (entry.slot != 0) {
                SparseInsert(entry.id, entry.slot - 1);
            }
        }
    }
    const std::size_t mask = mSparse.size() - 1;
    std::size_t i = SparseHome(id, mask);
    while (mSparse[i].slot != 0) {
        i = (i + 1) & mask;
    }
    mSparse[i] = SparseEntry{id, static_cast<uint32_t>(slot + 1)};
    ++mSparseCount;
}

bool IdTable::SparseErase(int id) {
    if (mSparseCount == 0) {
        return false;
    }
    const std::size_t mask = mSparse.size() - 1;
    std::size_t i = SparseHome(id, mask);
    while (mSparse[i].slot != 0 && mSparse[i].id != id) {
        i = (i + 1) & mask;
    }
    if (mSparse[i].slot == 0) {
        return false;
    }
    // Backward shift: later entries of the run move up, so no probe stops early.
    for (std::size_t next = (i + 1) & mask; mSparse[next].slot != 0; next = (next + 1) & mask) {
        const std::size_t home = SparseHome(mSparse[next].id, mask);
        // The entry at next may fill the hole at i when its home is not in (i, next].
        const bool movable = i <= next ? (home <= i || home > next) : (home <= i && home > next);
        if (movable) {
            mSparse[i] = mSparse[next];
            i = next;
        }
    }
    mSparse[i] = SparseEntry{};
    --mSparseCount;
    return true;
}

std::size_t IdTable::Find(int id) const {
    if (id >= 0 && static_cast<std::size_t>(id) < mDense.size() && mDense[id] != 0) {
        return mDense[id] - 1;
    }
    return SparseFind(id);
}

bool IdTable::Insert(int id, std::size_t slot) {
    if (Find(id) != kNone) {
        return false;
    }
    // Slots are items of one drawing: four billion of them would not fit in memory.
    if (slot >= UINT32_MAX) {
        throw std::length_error("a drawing of more than four billion items");
    }
    if (FitsDense(id)) {
        if (static_cast<std::size_t>(id) >= mDense.size()) {
            mDense.resize(static_cast<std::size_t>(id) + 1, 0);
        }
        mDense[id] = static_cast<uint32_t>(slot + 1);
    } else {
        SparseInsert(id, slot);
    }
    ++mCount;
    return true;
}

void IdTable::Set(int id, std::size_t slot) {
    if (id >= 0 && static_cast<std::size_t>(id) < mDense.size() && mDense[id] != 0 && slot < UINT32_MAX) {
        mDense[id] = static_cast<uint32_t>(slot + 1);
        return;
    }
    Erase(id);
    Insert(id, slot);
}

void IdTable::Erase(int id) {
    if (id >= 0 && static_cast<std::size_t>(id) < mDense.size() && mDense[id] != 0) {
        mDense[id] = 0;
        --mCount;
    } else if (SparseErase(id)) {
        --mCount;
    }
}

void SegmentList::IndexSlot(size_type slot, const Segment& segment) const {
    mHighestId = std::max(mHighestId, segment.id);
    // The first of two with one id is the one found, as by a scan.
    mIndex.repeatedIds |= !mIndex.slotOf.Insert(segment.id, slot);
    for (size_type position = 0; position < segment.figures.size(); ++position) {
        const int figureId = segment.figures[position].id;
        mHighestId = std::max(mHighestId, figureId);
        if (mIndex.figureSlotOf.Insert(figureId, slot)) {
            mIndex.figurePosition.Set(figureId, position);
        } else {
            mIndex.repeatedIds = true;
        }
    }
}

SegmentList::size_type SegmentList::SlotOf(int id) const {
    return CheckedSlot(mIndex.slotOf, id, [id](const Segment& segment) { return segment.id == id; });
}

Segment* SegmentList::Find(int id) const {
    const size_type slot = SlotOf(id);
    return slot == kNone ? nullptr : &Slots()[slot];
}

Figure* SegmentList::FindFigure(int id, Segment** owner, size_type* position) const {
    size_type at = kNone;
    const size_type slot = CheckedSlot(mIndex.figureSlotOf, id, [&](const Segment& segment) {
        // A few figures are scanned: cheaper than a second table probe,
        // which for scattered ids is a cache miss.
        const bool few = segment.figures.size() <= kScannedFigures;
        at = few ? kNone : mIndex.figurePosition.Find(id);
        if (at < segment.figures.size() && segment.figures[at].id == id) {
            return true;
        }
        // Moved by an edit from outside: found by a scan, and remembered.
        at = 0;
        while (at < segment.figures.size() && segment.figures[at].id != id) {
            ++at;
        }
        if (at == segment.figures.size()) {
            return false;
        }
        if (!few) {
            mIndex.figurePosition.Set(id, at);
        }
        return true;
    });
    if (slot == kNone) {
        if (owner != nullptr) {
            *owner = nullptr;
        }
        return nullptr;
    }
    Segment& segment = Slots()[slot];
    if (owner != nullptr) {
        *owner = &segment;
    }
    if (position != nullptr) {
        *position = at;
    }
    return &segment.figures[at];
}

int SegmentList::HighestId() const {
    Refresh();
    return mHighestId;
}

void SegmentList::Add(Segment segment) {
    // Straight into the slots: the next lookup indexes it as appended.
    Slots().push_back(std::move(segment));
}

void SegmentList::NoteFigure(int figureId, int segmentId) {
    const size_type slot = SlotOf(segmentId);
    if (slot == kNone) {
        return;
    }
    mHighestId = std::max(mHighestId, figureId);
    // Indexing the segment as appended may have seen this figure already.
    mIndex.repeatedIds |= !mIndex.figureSlotOf.Insert(figureId, slot) && mIndex.figureSlotOf.Find(figureId) != slot;
    const std::vector<Figure>& figures = Slots()[slot].figures;
    if (!figures.empty() && figures.back().id == figureId) {
        mIndex.figurePosition.Set(figureId, figures.size() - 1);
        return;
    }
    // Put in among the others: those after it moved, as the insert itself moved them.
    for (size_type position = 0; position < figures.size(); ++position) {
        if (mIndex.figureSlotOf.Find(figures[position].id) == slot) {
            mIndex.figurePosition.Set(figures[position].id, position);
        }
    }
}

bool SegmentList::Remove(int id) {
    const size_type slot = SlotOf(id);
    if (slot == kNone) {
        return false;
    }
    for (const Figure& figure : Slots()[slot].figures) {
        if (mIndex.figureSlotOf.Find(figure.id) == slot) {
            mIndex.figureSlotOf.Erase(figure.id);
            mIndex.figurePosition.Erase(figure.id);
        }
    }
    mIndex.slotOf.Erase(id);
    MarkDead(slot);
    if (mIndex.repeatedIds) {
        MarkStale();
    }
    return true;
}

void HoleList::IndexSlot(size_type slot, const Hole& hole) const {
    mIndex.repeats |= !mIndex.slotOf.Insert(hole.id, slot);
    for (size_type position = 0; position < hole.segments.size(); ++position) {
        const int segmentId = hole.segments[position];
        if (mIndex.slotOfSegment.Insert(segmentId, slot)) {
            mIndex.segmentPosition.Set(segmentId, position);
            continue;
        }
        mIndex.repeats = true;
        if (mIndex.slotOfSegment.Find(segmentId) != slot) {
            mIndex.furtherHoles.emplace(segmentId, slot);
        }
    }
}

void HoleList::IndexPositions(size_type slot, size_type from) const {
    const std::vector<int>& segments = Slots()[slot].segments;
    for (size_type position = from; position < segments.size(); ++position) {
        if (mIndex.slotOfSegment.Find(segments[position]) == slot) {
            mIndex.segmentPosition.Set(segments[position], position);
        }
    }
}

Hole* HoleList::Find(int id) const {
    const size_type slot = CheckedSlot(mIndex.slotOf, id, [id](const Hole& hole) { return hole.id == id; });
    return slot == kNone ? nullptr : &Slots()[slot];
}

Hole* HoleList::HoleOfSegment(int segmentId) const {
    const size_type slot = CheckedSlot(mIndex.slotOfSegment, segmentId, [&](const Hole& hole) {
        const size_type at = mIndex.segmentPosition.Find(segmentId);
        if (at < hole.segments.size() && hole.segments[at] == segmentId) {
            return true;
        }
        // Moved by an edit from outside: found by a scan, and remembered.
        const auto found = std::find(hole.segments.begin(), hole.segments.end(), segmentId);
        if (found == hole.segments.end()) {
            return false;
        }
        mIndex.segmentPosition.Set(segmentId, static_cast<size_type>(found - hole.segments.begin()));
        return true;
    });
    return slot == kNone ? nullptr : &Slots()[slot];
}

void HoleList::ForgetSegment(int segmentId) {
    Refresh();
    // Every hole holding it forgets it: the first, and any further ones the index keeps.
    auto forget = [&](size_type slot) {
        std::vector<int>& segments = Slots()[slot].segments;
        const auto first = std::find(segments.begin(), segments.end(), segmentId);
        if (first == segments.end()) {
            return;
        }
        const auto from = static_cast<size_type>(first - segments.begin());
        segments.erase(std::remove(first, segments.end(), segmentId), segments.end());
        IndexPositions(slot, from);
    };
    const Hole* hole = HoleOfSegment(segmentId);
    mIndex.slotOfSegment.Erase(segmentId);
    mIndex.segmentPosition.Erase(segmentId);
    if (hole != nullptr) {
        forget(static_cast<size_type>(hole - Slots().data()));
    }
    if (mIndex.repeats) {
        const auto [first, last] = mIndex.furtherHoles.equal_range(segmentId);
        for (auto further = first; further != last; ++further) {
            if (further->second < Slots().size()) {
                forget(further->second);
            }
        }
        mIndex.furtherHoles.erase(segmentId);
    }
}

Segment* Drawing::FindSegment(int id) { return segments.Find(id); }

const Segment* Drawing::FindSegment(int id) const { return segments.Find(id); }

Hole* Drawing::FindHole(int id) { return holes.Find(id); }

const Hole* Drawing::FindHole(int id) const { return holes.Find(id); }

Figure* Drawing::FindFigure(int id, Segment** owner, std::size_t* position) {
    return segments.FindFigure(id, owner, position);
}

const Hole* Drawing::FindHoleOfSegment(int segmentId) const { return holes.HoleOfSegment(segmentId); }

// Segment and figure ids share one range, so that an id handed to the
// wrong kind of call finds nothing instead of something unrelated.
int Drawing::NextSegmentId() const { return segments.HighestId() + 1; }

int Drawing::NextFigureId() const { return segments.HighestId() + 1; }

Segment& Drawing::AddSegment(Segment segment) {
    segments.Add(std::move(segment));
    return segments.Slots().back();
}

void Drawing::NoteFigure(int figureId, int segmentId) { segments.NoteFigure(figureId, segmentId); }

bool Drawing::RemoveSegment(int id) {
    if (!segments.Remove(id)) {
        return false;
    }
    holes.ForgetSegment(id);
    return true;
}

} // namespace sim
