#include "figures/figures.h"
#include "host/VekLib.h"
#include "plugin/commands.h"
#include "plugin/segment_tag.h"

namespace {

bool IsLineOrCircle(int element) {
    const int type = ::VekElmGetType(element);
    return type == kVekLine || type == kVekCircle;
}

// Each tag test asks the host for the segment again: the call order is fixed.
bool ElementHasTag(int element, int number, const char* text) {
    return SegmentHasTag(::VekElmGetSegment(element), number, text);
}

// The catch-all of every compare function: a failed test refuses the element.
template <typename Test> int AcceptIf(int element, Test test) noexcept {
    try {
        return test(element) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

int CompareAll(int element) noexcept {
    return AcceptIf(element, [](int e) {
        return IsLineOrCircle(e) &&
               (ElementHasTag(e, kBoltTagNumber, kBoltTagText) || ElementHasTag(e, kPlugTagNumber, kPlugTagText));
    });
}

int CompareBolt(int element) noexcept {
    return AcceptIf(element, [](int e) { return IsLineOrCircle(e) && ElementHasTag(e, kBoltTagNumber, kBoltTagText); });
}

int CompareScrew(int element) noexcept {
    // A plug is six lines only, so circles are never part of one.
    return AcceptIf(element, [](int e) {
        return ::VekElmGetType(e) == kVekLine && ElementHasTag(e, kPlugTagNumber, kPlugTagText);
    });
}
