#include "figures/figures.h"
#include "figures/hole_record_guard.h"
#include "figures/radius_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

bool GetHoleCenter(int holeId, Point& center) {
    if (holeId == kVekNoHole) {
        return false;
    }
    {
        HoleRecordGuard hole;
        if (!hole.Read(holeId) || hole.record().status != kVekHoleReady) {
            return false;
        }
    }

    std::array<HoleSegmentEntry, kVekHoleSegmentCapacity> entries{};
    const int segmentCount = ::VekHolGetHoleSegmentId(holeId, entries.data(), kVekHoleSegmentCapacity);
    if (segmentCount == kVekFailed) {
        return false;
    }

    // Not cleared per segment: only the records the host reports filled are read.
    std::array<FigureRecord, kVekSegmentFigureCapacity> figures;
    bool found = false;
    Point last;
    for (int s = 0; s < std::min(segmentCount, kVekHoleSegmentCapacity); ++s) {
        const int figureCount = ::VekFigGetFigure2(&entries[s], figures.data(), kVekSegmentFigureCapacity);
        if (figureCount == 0) {
            return false;
        }
        for (int f = 0; f < std::min(figureCount, kVekSegmentFigureCapacity); ++f) {
            if (figures[f].type == kVekCircle) {
                last = Point{figures[f].v[0], figures[f].v[1]};
                found = true;
                break;
            }
        }
    }
    // Without any circle there is no centre to draw at: the hole counts as unreadable.
    if (!found) {
        return false;
    }
    center = last;
    return true;
}

bool GetHoleRadii(int holeId, std::vector<double>& radii, std::vector<uint32_t>& codes) {
    HoleRecordGuard hole;
    if (!hole.Read(holeId) || hole.record().status != kVekHoleReady) {
        return false;
    }
    // Filled in place: a pass hands the same two lists in for every hole.
    const HoleRecord& record = hole.record();
    const size_t count = record.items != nullptr ? static_cast<size_t>(std::max(record.itemCount, 0)) : 0;
    radii.resize(count);
    codes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        radii[i] = record.items[i].diameter * 0.5;
        codes[i] = record.items[i].code;
    }
    hole.Release();

    SortByRadius(radii, codes);
    return true;
}

namespace {

// Counts over positions 0..n-1.
class Fenwick {
  public:
    // all: every position starts at 1, else at 0.
    Fenwick(size_t n, bool all) : mTree(n + 1, 0) {
        for (size_t i = 1; all && i <= n; ++i) {
            mTree[i] = static_cast<uint32_t>(i & (~i + 1));
        }
    }
    void Add(size_t at, int32_t delta) {
        for (size_t i = at + 1; i < mTree.size(); i += i & (~i + 1)) {
            mTree[i] += static_cast<uint32_t>(delta);
        }
    }
    // The sum over [begin, end).
    uint32_t Sum(size_t begin, size_t end) const { return Prefix(end) - Prefix(begin); }
    // The position of the (k + 1)-th 1 when every count is 0 or 1.
    size_t FindNth(uint32_t k) const {
        size_t at = 0;
        size_t step = 1;
        while (step * 2 < mTree.size()) {
            step *= 2;
        }
        for (; step > 0; step /= 2) {
            if (at + step < mTree.size() && mTree[at + step] <= k) {
                at += step;
                k -= mTree[at];
            }
        }
        return at;
    }

  private:
    uint32_t Prefix(size_t end) const {
        uint32_t sum = 0;
        for (size_t i = end; i > 0; i -= i & (~i + 1)) {
            sum += mTree[i];
        }
        return sum;
    }
    std::vector<uint32_t> mTree;
};

// The order the exchange sort leaves a run of equal radii in. Pass i carries
// the smallest radius from i on to i and moves each earlier running minimum
// to where the next one stood. Seen from one radius: while smaller ones are
// left, every pass takes the first smaller one out of the items no greater,
// and when equal ones stand before it, the first of those moves behind the
// last (to where the smaller one was); once none is left they come out in
// the order they stand. So the equal ones form a ring that turns by one per
// smaller item behind them and takes each later equal one in at its end.
// at: their positions, ascending; smaller: the positions of smaller radii.
void OrderEqualRun(const std::vector<uint32_t>& at, const Fenwick& smaller, size_t count, std::vector<uint32_t>& out) {
    const size_t n = at.size();
    // The ring as a list with a start: one joins at the end by going in before the start.
    std::vector<uint32_t> inserted(n, 0);
    size_t start = 0;
    for (size_t j = 1; j < n; ++j) {
        start = (start + smaller.Sum(at[j - 1] + 1, at[j])) % j;
        inserted[j] = static_cast<uint32_t>(start);
        ++start;
    }
    start = (start + smaller.Sum(at[n - 1] + 1, count)) % n;
    // Where each insertion ends up: the later ones are already in place.
    Fenwick free(n, true);
    std::vector<uint32_t> ring(n);
    for (size_t j = n; j-- > 0;) {
        const size_t slot = free.FindNth(inserted[j]);
        free.Add(slot, -1);
        ring[slot] = at[j];
    }
    out.insert(out.end(), ring.begin() + static_cast<std::ptrdiff_t>(start), ring.end());
    out.insert(out.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(start));
}

} // namespace

void SortByRadius(std::vector<double>& radii, std::vector<uint32_t>& codes) {
    // A NaN is neither greater nor smaller than anything, so the sort never
    // moves one and orders the rest around it as if it were not there. In
    // order, nothing is ever greater than what follows it: nothing moves, and
    // a pass, which reads every hole, allocates nothing for it.
    bool ordered = true;
    double last = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < radii.size() && ordered; ++i) {
        ordered = !(radii[i] < last);
        last = std::isnan(radii[i]) ? last : radii[i];
    }
    if (ordered) {
        return;
    }
    std::vector<uint32_t> numbers;
    numbers.reserve(radii.size());
    for (size_t i = 0; i < radii.size(); ++i) {
        if (!std::isnan(radii[i])) {
            numbers.push_back(static_cast<uint32_t>(i));
        }
    }
    const size_t count = numbers.size();
    std::vector<std::pair<double, uint32_t>> byRadius(count);
    for (size_t j = 0; j < count; ++j) {
        byRadius[j] = {radii[numbers[j]], static_cast<uint32_t>(j)};
    }
    std::sort(byRadius.begin(), byRadius.end());

    std::vector<uint32_t> order;
    order.reserve(count);
    Fenwick smaller(count, false);
    std::vector<uint32_t> run;
    for (size_t first = 0; first < count;) {
        size_t end = first + 1;
        while (end < count && !(byRadius[first].first < byRadius[end].first)) {
            ++end;
        }
        run.clear();
        for (size_t j = first; j < end; ++j) {
            run.push_back(byRadius[j].second);
        }
        if (run.size() == 1) {
            order.push_back(run[0]);
        } else {
            OrderEqualRun(run, smaller, count, order);
        }
        for (const uint32_t j : run) {
            smaller.Add(j, 1);
        }
        first = end;
    }

    std::vector<double> sortedRadii = radii;
    std::vector<uint32_t> sortedCodes = codes;
    for (size_t j = 0; j < count; ++j) {
        sortedRadii[numbers[j]] = radii[numbers[order[j]]];
        sortedCodes[numbers[j]] = codes[numbers[order[j]]];
    }
    radii.swap(sortedRadii);
    codes.swap(sortedCodes);
}
