#include "figures/figures.h"
#include "host/VekLib.h"
#include "plugin/commands.h"
#include "plugin/segment_tag.h"

int CompareAll(int element) noexcept {
    try {
        const int type = ::VekElmGetType(element);
        if (type != kVekLine && type != kVekCircle) {
            return 0;
        }
        if (SegmentHasTag(::VekElmGetSegment(element), kBoltTagNumber, kBoltTagText)) {
            return 1;
        }
        return SegmentHasTag(::VekElmGetSegment(element), kPlugTagNumber, kPlugTagText) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int CompareBolt(int element) noexcept {
    try {
        const int type = ::VekElmGetType(element);
        if (type != kVekLine && type != kVekCircle) {
            return 0;
        }
        return SegmentHasTag(::VekElmGetSegment(element), kBoltTagNumber, kBoltTagText) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int CompareScrew(int element) noexcept {
    try {
        // A plug is six lines only, so circles are never part of one.
        if (::VekElmGetType(element) != kVekLine) {
            return 0;
        }
        return SegmentHasTag(::VekElmGetSegment(element), kPlugTagNumber, kPlugTagText) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
