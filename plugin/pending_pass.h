// What the confirmation step leaves for the creation pass that follows it.
#pragma once

enum class PendingPass { Run, Skip };

void SetPendingPass(PendingPass pending);
// Returns the pending outcome and resets it to Run.
PendingPass TakePendingPass();
