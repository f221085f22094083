/*
 * Tests segments for the bolt and plug tags a delete mode takes, and keeps the active mode, which
 * is All until it is set.
 */
#include "plugin/segment_tag.h"
#include "figures/figures.h"
#include "host/VekLib.h"

#include <cstring>

namespace {

DeleteMode gActiveDeleteMode = DeleteMode::All;

} // namespace

bool SegmentHasTag(int segmentId, int number, const char* text) {
    AttributeValue value{};
    ::VekSgmGetAttribute(segmentId, number, &value);
    return value.kind == kVekAttributeText && value.text != nullptr && std::strcmp(value.text, text) == 0;
}

bool SegmentCarriesModeTag(int segmentId, DeleteMode mode) {
    // Screw skips the bolt test and Bolt skips the plug test, so only All can ask the host twice.
    const bool bolt = mode != DeleteMode::Screw && SegmentHasTag(segmentId, kBoltTagNumber, kBoltTagText);
    if (bolt) {
        return true;
    }
    return mode != DeleteMode::Bolt && SegmentHasTag(segmentId, kPlugTagNumber, kPlugTagText);
}

void SetActiveDeleteMode(DeleteMode mode) { gActiveDeleteMode = mode; }

DeleteMode ActiveDeleteMode() { return gActiveDeleteMode; }
