/*
 * Keeps a drawing's segments and holes together with lookups by id that are updated within each
 * change, so a find needs no refresh. Segments are reached through iterators and pointers into
 * their list, holes by index into mHoles, from which RemoveSegment takes no hole away. An addition
 * that repeats a segment, figure or hole id, or claims a segment already in a hole, is refused and
 * leaves no entry behind. Finds return const pointers; changes go through the Add, Set and Remove
 * methods.
 */
#include "sim/drawing/drawing.h"

#include <algorithm>

namespace sim {

Drawing::Drawing(const Drawing& other) { *this = other; }

// The lists are copied, the lookups made anew: they point into the lists.
Drawing& Drawing::operator=(const Drawing& other) {
    if (this == &other) {
        return *this;
    }
    Drawing copy;
    for (const Segment& segment : other.mSegments) {
        copy.AddSegment(segment);
    }
    for (const Hole& hole : other.mHoles) {
        copy.AddHole(hole);
    }
    // The source may have held higher ids that were removed since; adding only its remaining
    // segments would lose that number.
    copy.mHighestId = other.mHighestId;
    return *this = std::move(copy);
}

Segment* Drawing::Find(int id) const {
    const SegmentAt* found = mSegmentById.Find(id);
    return found == nullptr ? nullptr : &**found;
}

const Segment* Drawing::FindSegment(int id) const { return Find(id); }

const Hole* Drawing::FindHole(int id) const {
    const std::size_t* slot = mHoleById.Find(id);
    return slot == nullptr ? nullptr : &mHoles[*slot];
}

// On a miss owner is set to null, while position is left as it was.
const Figure* Drawing::FindFigure(int id, const Segment** owner, std::size_t* position) const {
    const Place* place = mFigureById.Find(id);
    if (owner != nullptr) {
        *owner = place == nullptr ? nullptr : place->segment;
    }
    if (place == nullptr) {
        return nullptr;
    }
    if (position != nullptr) {
        *position = place->position;
    }
    return &place->segment->figures[place->position];
}

const Hole* Drawing::FindHoleOfSegment(int segmentId) const {
    const std::size_t* slot = mHoleOfSegment.Find(segmentId);
    return slot == nullptr ? nullptr : &mHoles[*slot];
}

// Into the list first: the lookups point into it.
const Segment* Drawing::AddSegment(Segment segment) {
    mSegments.push_back(std::move(segment));
    const SegmentAt last = std::prev(mSegments.end());
    const std::vector<Figure>& figures = last->figures;
    if (mSegmentById.Insert(last->id, last)) {
        std::size_t indexed = 0;
        while (indexed < figures.size() && mFigureById.Insert(figures[indexed].id, Place{&*last, indexed})) {
            ++indexed;
        }
        if (indexed == figures.size()) {
            mHighestId = std::max(mHighestId, last->id);
            for (const Figure& figure : figures) {
                mHighestId = std::max(mHighestId, figure.id);
            }
            return &*last;
        }
        // Takes back only what was inserted: with figure ids 5, 6, 5 the loop above stops at
        // indexed 2, and 6 and 5 are erased again.
        while (indexed-- > 0) {
            mFigureById.Erase(figures[indexed].id);
        }
        mSegmentById.Erase(last->id);
    }
    mSegments.pop_back();
    return nullptr;
}

const Figure* Drawing::AddFigure(int segmentId, std::size_t position, Figure figure) {
    Segment* segment = Find(segmentId);
    const int id = figure.id;
    // Position 0 is a placeholder that the loop after the insert overwrites. Inserting at 1 among
    // three figures gives the new one 1 and moves the old 1 and 2 to 2 and 3.
    if (segment == nullptr || !mFigureById.Insert(id, Place{segment, 0})) {
        return nullptr;
    }
    std::vector<Figure>& figures = segment->figures;
    position = std::min(position, figures.size());
    mHighestId = std::max(mHighestId, id);
    figures.insert(figures.begin() + static_cast<std::ptrdiff_t>(position), std::move(figure));
    // Those after it moved up one, as the insert moved them.
    for (std::size_t i = position; i < figures.size(); ++i) {
        mFigureById.Find(figures[i].id)->position = i;
    }
    return &figures[position];
}

bool Drawing::AddHole(Hole hole) {
    if (mHoleById.Find(hole.id) != nullptr) {
        return false;
    }
    const std::size_t slot = mHoles.size();
    for (std::size_t i = 0; i < hole.segments.size(); ++i) {
        // Fails when the segment is in another hole or twice in this one; the entries made before
        // i are then taken out.
        if (!mHoleOfSegment.Insert(hole.segments[i], slot)) {
            while (i-- > 0) {
                mHoleOfSegment.Erase(hole.segments[i]);
            }
            return false;
        }
    }
    mHoleById.Insert(hole.id, slot);
    mHoles.push_back(std::move(hole));
    return true;
}

bool Drawing::SetLayer(int segmentId, int layer) {
    Segment* segment = Find(segmentId);
    if (segment != nullptr) {
        segment->layer = layer;
    }
    return segment != nullptr;
}

bool Drawing::SetAttribute(int segmentId, int number, std::string text) {
    Segment* segment = Find(segmentId);
    if (segment != nullptr) {
        segment->attributes[number] = std::move(text);
        // A number that now has a text must no longer be marked as given null.
        segment->nullAttributes.erase(number);
    }
    return segment != nullptr;
}

bool Drawing::SetPen(int figureId, int color, int linetype, int penflag) {
    const Place* place = mFigureById.Find(figureId);
    if (place == nullptr) {
        return false;
    }
    Figure& figure = place->segment->figures[place->position];
    figure.color = color;
    figure.linetype = linetype;
    figure.penflag = penflag;
    return true;
}

bool Drawing::RemoveSegment(int id) {
    const SegmentAt* found = mSegmentById.Find(id);
    if (found == nullptr) {
        return false;
    }
    // Copied because found points into the table, whose entry is erased before the list's own
    // element.
    const SegmentAt segment = *found;
    for (const Figure& figure : segment->figures) {
        mFigureById.Erase(figure.id);
    }
    if (const std::size_t* slot = mHoleOfSegment.Find(id)) {
        std::vector<int>& segments = mHoles[*slot].segments;
        // One erase is enough: AddHole refuses a hole that lists a segment twice.
        segments.erase(std::find(segments.begin(), segments.end(), id));
        mHoleOfSegment.Erase(id);
    }
    mSegmentById.Erase(id);
    mSegments.erase(segment);
    return true;
}

} // namespace sim
