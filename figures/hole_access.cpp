#include "figures/figures.h"
#include "figures/hole_record_guard.h"

#include <algorithm>
#include <array>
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
    std::vector<double>& r = radii;
    std::vector<uint32_t>& c = codes;
    r.clear();
    c.clear();
    const HoleRecord& record = hole.record();
    if (record.itemCount > 0 && record.items != nullptr) {
        r.reserve(record.itemCount);
        c.reserve(record.itemCount);
        for (int i = 0; i < record.itemCount; ++i) {
            r.push_back(record.items[i].diameter * 0.5);
            c.push_back(record.items[i].code);
        }
    }
    hole.Release();

    // Exchange sort as the tables were always ordered: equal radii never swap.
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        for (size_t k = i; k < r.size(); ++k) {
            if (r[i] > r[k]) {
                std::swap(r[i], r[k]);
                std::swap(c[i], c[k]);
            }
        }
    }
    return true;
}
