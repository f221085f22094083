/*
 * Stands in for the main dialog: each run takes the oldest queued step, writes its values if the
 * outcome saves, and returns that outcome. Queue and run count are shared by the process, so clear
 * them between tests.
 */
#include "dialogs/scripted_dialog.h"
#include "settings/settings.h"

#include <deque>

namespace {

std::deque<ScriptedDialogStep>& Steps() {
    static std::deque<ScriptedDialogStep> steps;
    return steps;
}

int gRuns = 0;

} // namespace

void QueueDialogStep(ScriptedDialogStep step) { Steps().push_back(std::move(step)); }

void ClearScriptedDialog() {
    Steps().clear();
    gRuns = 0;
}

int ScriptedDialogRuns() { return gRuns; }

MainDialogOutcome RunMainDialog() {
    ++gRuns;
    ScriptedDialogStep step;
    if (!Steps().empty()) {
        step = std::move(Steps().front());
        Steps().pop_front();
    }
    if (step.outcome.SavesValues()) {
        for (const auto& [name, text] : step.savedValues) {
            WriteSetting(SettingsSubkey, name, text);
        }
    }
    return step.outcome;
}
