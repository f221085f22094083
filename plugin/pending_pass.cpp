/*
 * Holds one module-wide flag that the confirmation step sets and the creation pass consumes.
 */
#include "plugin/pending_pass.h"

namespace {

PendingPass gPendingPass = PendingPass::Run;

} // namespace

void SetPendingPass(PendingPass pending) { gPendingPass = pending; }

PendingPass TakePendingPass() {
    const PendingPass pending = gPendingPass;
    gPendingPass = PendingPass::Run;
    return pending;
}
