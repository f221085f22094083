// Scripted outcomes for the main-dialog seam, so tests drive the
// confirmation step without a window. An empty queue answers OK (create).
#pragma once

#include "dialogs/run_main_dialog.h"

#include <string>
#include <utility>
#include <vector>

struct ScriptedDialogStep {
    MainDialogOutcome outcome{kDialogOk, kNoDeleteButton};
    // Written with WriteSetting on OK without a delete mode, as the real dialog saves.
    std::vector<std::pair<std::string, std::string>> savedValues;
};

void QueueDialogStep(ScriptedDialogStep step);
void ClearScriptedDialog();
// Runs since the last clear.
int ScriptedDialogRuns();
