/*
 * Finds a drawing's segments, figures and holes by id without a scan on each call. IdTable maps an
 * id to a slot number; SegmentList and HoleList keep such tables beside their slots and bring them
 * up to date when a lookup runs Refresh. Objects can change after they were indexed, so a hit is
 * compared with the slot itself, and a mismatch leads to a Rebuild and a second try. Drawing
 * passes its calls to the two lists and, when a segment is removed, also takes its id out of the
 * holes.
 */
#include "sim/drawing.h"

#include <algorithm>

namespace sim {

namespace {

bool Holds(const Hole& hole, int segmentId) {
    return std::find(hole.segments.begin(), hole.segments.end(), segmentId) != hole.segments.end();
}

} // namespace

// In an empty table the limit is 4096, so id 4095 goes into the array and 4096 into the map; with
// 1000 ids held it is at least 16 * 1000 + 4096 = 20096. An id the array already spans fits in any
// case.
bool IdTable::FitsDense(int id) const {
    if (id < 0) {
        return false;
    }
    // Up to sixteen entries (64 bytes) per id held: about what a hash node and its bucket take.
    const std::size_t limit = std::max(mDense.size(), 16 * mCount + 4096);
    return static_cast<std::size_t>(id) < limit;
}

std::size_t IdTable::Find(int id) const {
    if (id >= 0 && static_cast<std::size_t>(id) < mDense.size() && mDense[id] != 0) {
        // The array stores slot + 1, since 0 marks an absent id.
        return mDense[id] - 1;
    }
    // An id that went into the map while the limit was low stays there even if the array later
    // grows past it, so both places are searched.
    if (!mSparse.empty()) {
        const auto found = mSparse.find(id);
        if (found != mSparse.end()) {
            return found->second;
        }
    }
    return kNone;
}

bool IdTable::Insert(int id, std::size_t slot) {
    if (Find(id) != kNone) {
        return false;
    }
    // The stored slot + 1 has to fit in 32 bits; a slot too large for that goes to the map.
    if (FitsDense(id) && slot < UINT32_MAX) {
        if (static_cast<std::size_t>(id) >= mDense.size()) {
            mDense.resize(static_cast<std::size_t>(id) + 1, 0);
        }
        mDense[id] = static_cast<uint32_t>(slot + 1);
    } else {
        mSparse.emplace(id, slot);
    }
    ++mCount;
    return true;
}

void IdTable::Erase(int id) {
    if (id >= 0 && static_cast<std::size_t>(id) < mDense.size() && mDense[id] != 0) {
        mDense[id] = 0;
        --mCount;
    } else if (mSparse.erase(id) != 0) {
        --mCount;
    }
}

void IdTable::Clear() {
    mDense.clear();
    mSparse.clear();
    mCount = 0;
}

// Appended slots are indexed on the next lookup; anything else that may
// have changed ids means reading every slot again.
void SegmentList::Refresh() const {
    if (Stale()) {
        Rebuild();
    } else if (mIndexedSlots < Slots().size()) {
        IndexSlots(mIndexedSlots);
    }
}

// mHighestId is not reset here: ids of removed segments and figures still count, so new ids do not
// reuse them.
void SegmentList::Rebuild() const {
    mSlotOf.Clear();
    mFigureSlotOf.Clear();
    mRepeatedIds = false;
    ClearStale();
    ++mFullPasses;
    IndexSlots(0);
}

void SegmentList::IndexSlots(size_type from) const {
    const std::vector<Segment>& slots = Slots();
    for (size_type slot = from; slot < slots.size(); ++slot) {
        if (IsDead(slot)) {
            continue;
        }
        const Segment& segment = slots[slot];
        mHighestId = std::max(mHighestId, segment.id);
        // The first of two with one id is the one found, as by a scan.
        mRepeatedIds |= !mSlotOf.Insert(segment.id, slot);
        for (const Figure& figure : segment.figures) {
            mHighestId = std::max(mHighestId, figure.id);
            // |= does not short-circuit, so each figure is inserted even after a repeat was found.
            mRepeatedIds |= !mFigureSlotOf.Insert(figure.id, slot);
        }
    }
    mIndexedSlots = slots.size();
}

SegmentList::size_type SegmentList::SlotOf(int id) const {
    Refresh();
    // A hit is checked, since a segment handed out for writing earlier may
    // have changed its id since; a stale hit reads everything again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const size_type slot = mSlotOf.Find(id);
        if (slot == kNone) {
            return kNone;
        }
        if (slot < Slots().size() && !IsDead(slot) && Slots()[slot].id == id) {
            return slot;
        }
        Rebuild();
    }
    return kNone;
}

Segment* SegmentList::Find(int id) const {
    const size_type slot = SlotOf(id);
    return slot == kNone ? nullptr : &Slots()[slot];
}

// owner, when given, is set on every path, to null when nothing is found. Both pointers lead into
// vectors, so adding a segment or a figure can invalidate them.
Figure* SegmentList::FindFigure(int id, Segment** owner) const {
    Refresh();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const size_type slot = mFigureSlotOf.Find(id);
        if (slot == kNone) {
            break;
        }
        if (slot < Slots().size() && !IsDead(slot)) {
            Segment& segment = Slots()[slot];
            for (Figure& figure : segment.figures) {
                if (figure.id == id) {
                    if (owner != nullptr) {
                        *owner = &segment;
                    }
                    return &figure;
                }
            }
        }
        Rebuild();
    }
    if (owner != nullptr) {
        *owner = nullptr;
    }
    return nullptr;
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
    mRepeatedIds |= !mFigureSlotOf.Insert(figureId, slot) && mFigureSlotOf.Find(figureId) != slot;
}

bool SegmentList::Remove(int id) {
    const size_type slot = SlotOf(id);
    if (slot == kNone) {
        return false;
    }
    for (const Figure& figure : Slots()[slot].figures) {
        // With a repeated figure id the table may point at another segment's slot, and that entry
        // must survive.
        if (mFigureSlotOf.Find(figure.id) == slot) {
            mFigureSlotOf.Erase(figure.id);
        }
    }
    mSlotOf.Erase(id);
    MarkDead(slot);
    // The table holds only the first of two equal ids. If slots 2 and 5 both have id 7, removing
    // slot 2 leaves 7 without an entry, and the full pass after MarkStale finds slot 5.
    if (mRepeatedIds) {
        MarkStale();
    }
    return true;
}

void HoleList::Refresh() const {
    if (Stale()) {
        Rebuild();
    } else if (mIndexedSlots < Slots().size()) {
        IndexSlots(mIndexedSlots);
    }
}

void HoleList::Rebuild() const {
    mSlotOf.Clear();
    mSlotOfSegment.Clear();
    mRepeats = false;
    ClearStale();
    ++mFullPasses;
    IndexSlots(0);
}

// A segment listed in two holes is indexed under the first one only; mRepeats records this for
// ForgetSegment.
void HoleList::IndexSlots(size_type from) const {
    const std::vector<Hole>& slots = Slots();
    for (size_type slot = from; slot < slots.size(); ++slot) {
        const Hole& hole = slots[slot];
        mRepeats |= !mSlotOf.Insert(hole.id, slot);
        for (const int segmentId : hole.segments) {
            mRepeats |= !mSlotOfSegment.Insert(segmentId, slot);
        }
    }
    mIndexedSlots = slots.size();
}

Hole* HoleList::Find(int id) const {
    Refresh();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const size_type slot = mSlotOf.Find(id);
        if (slot == kNone) {
            return nullptr;
        }
        if (slot < Slots().size() && Slots()[slot].id == id) {
            return &Slots()[slot];
        }
        Rebuild();
    }
    return nullptr;
}

Hole* HoleList::HoleOfSegment(int segmentId) const {
    Refresh();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const size_type slot = mSlotOfSegment.Find(segmentId);
        if (slot == kNone) {
            return nullptr;
        }
        if (slot < Slots().size() && Holds(Slots()[slot], segmentId)) {
            return &Slots()[slot];
        }
        Rebuild();
    }
    return nullptr;
}

void HoleList::ForgetSegment(int segmentId) {
    Refresh();
    if (mRepeats) {
        // A segment may be in more than one hole: every hole forgets it.
        for (Hole& hole : Slots()) {
            std::erase(hole.segments, segmentId);
        }
        mSlotOfSegment.Erase(segmentId);
        return;
    }
    // Without repeats at most one hole lists the segment, so a table lookup replaces the scan.
    Hole* hole = HoleOfSegment(segmentId);
    if (hole == nullptr) {
        return;
    }
    std::erase(hole->segments, segmentId);
    mSlotOfSegment.Erase(segmentId);
}

Segment* Drawing::FindSegment(int id) { return segments.Find(id); }

const Segment* Drawing::FindSegment(int id) const { return segments.Find(id); }

Hole* Drawing::FindHole(int id) { return holes.Find(id); }

const Hole* Drawing::FindHole(int id) const { return holes.Find(id); }

Figure* Drawing::FindFigure(int id, Segment** owner) { return segments.FindFigure(id, owner); }

const Hole* Drawing::FindHoleOfSegment(int segmentId) const { return holes.HoleOfSegment(segmentId); }

// Segment and figure ids share one range, so that an id handed to the
// wrong kind of call finds nothing instead of something unrelated.
int Drawing::NextSegmentId() const { return segments.HighestId() + 1; }

// Reserves nothing: two calls without an addition in between return the same number.
int Drawing::NextFigureId() const { return segments.HighestId() + 1; }

// The slot is indexed on the next lookup, so the id and figures can still be filled in through the
// reference until then. Adding another segment can move the slots and invalidate the reference.
Segment& Drawing::AddSegment(Segment segment) {
    segments.Add(std::move(segment));
    return segments.Slots().back();
}

void Drawing::NoteFigure(int figureId, int segmentId) { segments.NoteFigure(figureId, segmentId); }

// The holes are touched only once the segment was found and removed. A hole that loses its last
// segment stays in the list.
bool Drawing::RemoveSegment(int id) {
    if (!segments.Remove(id)) {
        return false;
    }
    holes.ForgetSegment(id);
    return true;
}

} // namespace sim
