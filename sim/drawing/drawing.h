// The simulated host's drawing: segments of figures, holes over segments.
// Portable; the VekLib calls and the harness work on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sim {

struct Figure {
    int id = 0;
    int type = 1; // 1 line, 2 circle, anything else is kept as it is
    // Line: x1, y1, x2, y2. Circle: cx, cy, r.
    double v[4] = {0, 0, 0, 0};
    int color = 0;
    int linetype = 0;
    // The pen record's field after the line type, once the module set a pen.
    std::optional<int> penflag;
};

struct Segment {
    int id = 0;
    int layer = 0;
    std::map<int, std::string> attributes; // UTF-8
    std::set<int> nullAttributes;          // given as null: a text attribute without text
    std::vector<Figure> figures;
    std::string fault; // "", "figures" or "nofigures"
    // The two arguments the module created the segment with.
    std::optional<std::pair<int, int>> created;
};

struct HoleItem {
    uint32_t code = 0;
    double diameter = 0.0;
};

struct Hole {
    int id = 0;
    int status = 0;
    std::vector<int> segments;
    std::vector<HoleItem> items;
    std::string fault; // "", "read" or "segments"
};

struct Drawing;

// id -> slot. Ids are mostly small and dense (the host hands them out in
// order), so they sit in a flat table; an id far above the others goes to an
// open-addressed hash table instead of stretching the flat one, so that a
// drawing of scattered ids costs about what a dense one does.
class IdTable {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t Find(int id) const;
    // False, leaving the slot there, when the id is already in.
    bool Insert(int id, std::size_t slot);
    // Inserts or replaces.
    void Set(int id, std::size_t slot);
    void Erase(int id);

  private:
    bool FitsDense(int id) const;
    std::size_t SparseFind(int id) const;
    void SparseInsert(int id, std::size_t slot);
    bool SparseErase(int id);

    // Eight bytes, so that a probe run shares its cache lines.
    struct SparseEntry {
        int id = 0;
        uint32_t slot = 0; // slot + 1; 0: empty
    };

    std::vector<uint32_t> mDense;     // slot + 1; 0 for none
    std::vector<SparseEntry> mSparse; // linear probing, a power of two long, at most 3/4 full
    std::size_t mSparseCount = 0;
    std::size_t mCount = 0;
};

// Items in drawing order, used like a std::vector. The drawing keeps id
// lookups over them; anything handed out for writing may change an id, so
// it makes the next lookup read every item again. The host's own deletes
// only mark a slot dead, and the next access through this interface closes
// the gaps in one pass: a delete pass stays linear. List is the derived list,
// which keeps its own id tables in mIndex (a full index starts it again from
// empty) and adds a live slot to them in IndexSlot.
template <typename T, typename List> class ItemList {
  public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    ItemList() = default;
    ItemList& operator=(std::initializer_list<T> items) {
        Writable() = items;
        return *this;
    }

    iterator begin() { return Writable().begin(); }
    iterator end() { return Writable().end(); }
    const_iterator begin() const { return Readable().begin(); }
    const_iterator end() const { return Readable().end(); }
    const_iterator cbegin() const { return Readable().cbegin(); }
    const_iterator cend() const { return Readable().cend(); }

    size_type size() const { return Readable().size(); }
    bool empty() const { return Readable().empty(); }
    size_type capacity() const { return Readable().capacity(); }
    void reserve(size_type count) { mItems.reserve(count); }

    reference operator[](size_type i) { return Writable()[i]; }
    const_reference operator[](size_type i) const { return Readable()[i]; }
    reference at(size_type i) { return Writable().at(i); }
    const_reference at(size_type i) const { return Readable().at(i); }
    reference front() { return Writable().front(); }
    const_reference front() const { return Readable().front(); }
    reference back() { return Writable().back(); }
    const_reference back() const { return Readable().back(); }

    void push_back(const T& item) { Writable().push_back(item); }
    void push_back(T&& item) { Writable().push_back(std::move(item)); }
    template <typename... Args> reference emplace_back(Args&&... args) {
        return Writable().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { Writable().pop_back(); }
    iterator insert(const_iterator at, const T& item) { return Writable().insert(at, item); }
    iterator insert(const_iterator at, T&& item) { return Writable().insert(at, std::move(item)); }
    iterator erase(const_iterator at) { return Writable().erase(at); }
    iterator erase(const_iterator first, const_iterator last) { return Writable().erase(first, last); }
    void clear() { Writable().clear(); }

  protected:
    static constexpr size_type kNone = IdTable::kNone;

    // The raw slots, dead ones included: for the drawing's own lookups, which
    // must neither compact nor count as a change.
    std::vector<T>& Slots() const { return mItems; }
    bool IsDead(size_type slot) const { return slot < mDead.size() && mDead[slot]; }
    void MarkDead(size_type slot) const {
        if (mDead.size() < mItems.size()) {
            mDead.resize(mItems.size(), false);
        }
        if (!mDead[slot]) {
            mDead[slot] = true;
            ++mDeadCount;
        }
    }
    // Set by every change the lookups cannot follow; cleared by a full index.
    void MarkStale() const { mStale = true; }

    // Appended slots are indexed on the next lookup; anything else that may
    // have changed ids means reading every slot again.
    void Refresh() const {
        if (mStale) {
            Rebuild();
        } else if (mIndexedSlots < mItems.size()) {
            IndexFrom(mIndexedSlots);
        }
    }
    void Rebuild() const {
        Self().mIndex = {};
        mStale = false;
        ++mFullPasses;
        IndexFrom(0);
    }
    // How often the lookups have read every slot.
    int FullPasses() const { return mFullPasses; }

    // The live slot table holds for id, when holds accepts its item, else
    // kNone. A hit is checked, since an item handed out for writing earlier
    // may have changed since; a stale hit reads everything again once.
    template <typename Holds> size_type CheckedSlot(const IdTable& table, int id, const Holds& holds) const {
        Refresh();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const size_type slot = table.Find(id);
            if (slot == kNone) {
                return kNone;
            }
            if (slot < mItems.size() && !IsDead(slot) && holds(mItems[slot])) {
                return slot;
            }
            Rebuild();
        }
        return kNone;
    }

  private:
    const List& Self() const { return static_cast<const List&>(*this); }

    void IndexFrom(size_type from) const {
        for (size_type slot = from; slot < mItems.size(); ++slot) {
            if (!IsDead(slot)) {
                Self().IndexSlot(slot, mItems[slot]);
            }
        }
        mIndexedSlots = mItems.size();
    }

    std::vector<T>& Writable() {
        Compact();
        mStale = true;
        return mItems;
    }
    const std::vector<T>& Readable() const {
        Compact();
        return mItems;
    }
    void Compact() const {
        if (mDeadCount == 0) {
            return;
        }
        size_type kept = 0;
        for (size_type slot = 0; slot < mItems.size(); ++slot) {
            if (!IsDead(slot)) {
                if (kept != slot) {
                    mItems[kept] = std::move(mItems[slot]);
                }
                ++kept;
            }
        }
        mItems.erase(mItems.begin() + static_cast<difference_type>(kept), mItems.end());
        mDead.clear();
        mDeadCount = 0;
        // The slots moved: every index into them is void.
        mStale = true;
    }

    // Mutable: a const drawing still closes gaps and indexes lazily.
    mutable std::vector<T> mItems;
    mutable std::vector<bool> mDead;
    mutable size_type mDeadCount = 0;
    mutable bool mStale = true;
    mutable size_type mIndexedSlots = 0;
    mutable int mFullPasses = 0;
};

// Segments, with lookups of segments and figures by id.
class SegmentList : public ItemList<Segment, SegmentList> {
  public:
    using ItemList::operator=;

  private:
    friend struct Drawing;
    friend class ItemList;

    size_type SlotOf(int id) const;
    Segment* Find(int id) const;
    Figure* FindFigure(int id, Segment** owner, size_type* position) const;
    int HighestId() const;
    void Add(Segment segment);
    void NoteFigure(int figureId, int segmentId);
    bool Remove(int id);
    void IndexSlot(size_type slot, const Segment& segment) const;

    struct Index {
        IdTable slotOf;       // segment id -> slot
        IdTable figureSlotOf; // figure id -> slot of its segment
        // Figure id -> where it sits in its segment; checked at every use, so
        // a figure moved from outside is only slower to find.
        IdTable figurePosition;
        // Two items with one id (only by an edit from outside): a delete must
        // bring the next one forward.
        bool repeatedIds = false;
    };
    mutable Index mIndex;
    // Never lowered: new ids stay above every id the drawing holds or held.
    mutable int mHighestId = 0;
};

// Shaped like SegmentList on purpose: each list keeps its own id tables.
// Holes, with lookups of holes by id and of the hole holding a segment.
class HoleList : public ItemList<Hole, HoleList> {
  public:
    using ItemList::operator=;

  private:
    friend struct Drawing;
    friend class ItemList;

    Hole* Find(int id) const;
    Hole* HoleOfSegment(int segmentId) const;
    void ForgetSegment(int segmentId);
    // After the segments of the hole in this slot moved from position from on.
    void IndexPositions(size_type slot, size_type from) const;
    void IndexSlot(size_type slot, const Hole& hole) const;

    struct Index {
        IdTable slotOf;        // hole id -> slot
        IdTable slotOfSegment; // segment id -> slot of its first hole
        // Segment id -> where it sits in its first hole (checked at every use).
        IdTable segmentPosition;
        // Segment id -> slots of the further holes holding it (only by an edit from outside).
        std::unordered_multimap<int, size_type> furtherHoles;
        // A hole id twice, or a segment in two holes (only by an edit from outside).
        bool repeats = false;
    };
    mutable Index mIndex;
};

// The lookups answer as a scan from the front would. A pointer they return
// is for reading and for edits that keep the ids; an id is changed through
// the lists (a reference kept from earlier never makes a lookup answer with
// another item, but the new id may stay unfound until the lists are touched).
struct Drawing {
    SegmentList segments;
    HoleList holes;

    Segment* FindSegment(int id);
    const Segment* FindSegment(int id) const;
    Hole* FindHole(int id);
    const Hole* FindHole(int id) const;
    // The figure with this id and the segment holding it, or nullptrs;
    // position: where it sits among the segment's figures.
    Figure* FindFigure(int id, Segment** owner = nullptr, std::size_t* position = nullptr);
    // The first hole whose segments hold this segment, or nullptr.
    const Hole* FindHoleOfSegment(int segmentId) const;
    int NextSegmentId() const;
    int NextFigureId() const;

    // The host's own edits. They keep the lookups current, so a pass of host
    // calls never reads the whole drawing again.
    Segment& AddSegment(Segment segment);
    // A figure the host has just put into this segment.
    void NoteFigure(int figureId, int segmentId);
    // Deletes the segment and drops it from the holes; false when there is none.
    bool RemoveSegment(int id);

    // How often the lookups have read all segments or all holes: once each at
    // the first lookups, and again only after a change from outside.
    int FullIndexPasses() const { return segments.FullPasses() + holes.FullPasses(); }
};

// Reads a drawing file; on a fault returns nullopt and sets error to one
// line naming the field and the line of the file.
std::optional<Drawing> ParseDrawing(std::string_view json, std::string& error);

// Where a writer's text goes, in order, a piece of about 1 MiB at a time:
// no whole document is held. false refuses the piece and ends the writing.
using TextSink = std::function<bool(std::string_view piece)>;

// The result file; false when the sink refused a piece.
bool WriteDrawingJson(const Drawing& drawing, const TextSink& sink);
// The picture; before: the drawing as loaded, shown faintly under the result when given.
bool WriteDrawingSvg(const Drawing& drawing, const Drawing* before, const TextSink& sink);
// The same texts whole, for small drawings.
std::string WriteDrawingJson(const Drawing& drawing);
std::string WriteDrawingSvg(const Drawing& drawing, const Drawing* before = nullptr);

// Display colour of a host colour number (the module's sixteen), as "#rrggbb".
std::string HostColorCss(int hostColor);

} // namespace sim
