/*
 * Decides which elements and segments a delete pick takes. The compare callbacks go through
 * AcceptForPick, which checks the element's figure type and then its segment's tag, while
 * PickTakesSegment applies the tag test alone. Both get their kinds from KindsOf.
 */
#include "figures/symbol_kind.h"
#include "host/VekLib.h"
#include "plugin/callback_guard.h"
#include "plugin/commands.h"
#include "plugin/delete_pick.h"

#include <cstring>
#include <span>

namespace {

// For a single kind the span points at the pick's own member, so the pick must outlive it.
std::span<const SymbolKind* const> KindsOf(const DeletePick& pick) {
    return pick.kind != nullptr ? std::span<const SymbolKind* const>(&pick.kind, 1) : SymbolKinds();
}

// Exactly the kind's text; a text attribute without a text is no match.
bool SegmentHasTag(int segmentId, const SymbolKind& kind) {
    // Zeroed first, so an answer the host does not fill in has a null text and is no match.
    AttributeValue value{};
    ::VekSgmGetAttribute(segmentId, kind.tagNumber, &value);
    return value.kind == kVekAttributeText && value.text != nullptr && std::strcmp(value.text, kind.tagText) == 0;
}

} // namespace

int AcceptForPick(const DeletePick& pick, int element) noexcept {
    return GuardCallback(0, [&] {
        const std::span<const SymbolKind* const> kinds = KindsOf(pick);
        uint32_t figureTypes = 0;
        for (const SymbolKind* kind : kinds) {
            figureTypes |= kind->figureTypes;
        }
        // The mask joins the types of all the pick's kinds, so under All a figure type of one kind
        // passes together with the tag of another.
        if ((FigureTypeBit(::VekElmGetType(element)) & figureTypes) == 0) {
            return 0;
        }
        // Each tag test asks the host for the segment again: the call order is fixed.
        for (const SymbolKind* kind : kinds) {
            if (SegmentHasTag(::VekElmGetSegment(element), *kind)) {
                return 1;
            }
        }
        return 0;
    });
}

bool PickTakesSegment(const DeletePick& pick, int segmentId) {
    for (const SymbolKind* kind : KindsOf(pick)) {
        if (SegmentHasTag(segmentId, *kind)) {
            return true;
        }
    }
    return false;
}

int CompareAll(int element) noexcept { return AcceptForPick(DeletePickOf(DeleteMode::All), element); }

int CompareBolt(int element) noexcept { return AcceptForPick(DeletePickOf(DeleteMode::Bolt), element); }

int CompareScrew(int element) noexcept { return AcceptForPick(DeletePickOf(DeleteMode::Screw), element); }
