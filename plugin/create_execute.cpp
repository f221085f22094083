#include "dialogs/run_main_dialog.h"
#include "figures/symbol_kind.h"
#include "host/VekLib.h"
#include "plugin/callback_guard.h"
#include "plugin/commands.h"
#include "plugin/delete_mode.h"
#include "plugin/delete_pick.h"
#include "plugin/handled_holes.h"
#include "plugin/pending_pass.h"
#include "plugin/selection_list.h"
#include "settings/settings.h"

#include <optional>
#include <string>
#include <vector>

namespace {

int RunConfirmation() {
    // Until the dialog has ended in OK, the pass that follows must not run,
    // also when the dialog could not be shown at all.
    SetPendingPass(PendingPass::Skip);
    const MainDialogOutcome outcome = RunMainDialog();
    if (outcome.modalResult != kDialogOk) {
        return kVekHandled;
    }
    const std::optional<DeleteMode> deleteMode = DeleteModeOf(outcome.deleteMode);
    if (!deleteMode) {
        // The dialog has saved its values; bring them into the record.
        LoadPlugInSettings();
        SetPendingPass(PendingPass::Run);
        return kVekHandled;
    }
    ::VekCtlSetReadyFunc(DeletePickOf(*deleteMode).ready, "");
    return kVekReadyReplaced;
}

// One line per kind, as "label count".
std::string Summary(const FigurePass& pass, const std::vector<int32_t>& counts) {
    std::string summary;
    for (size_t k = 0; k < pass.symbols.size(); ++k) {
        if (k != 0) {
            summary += '\n';
        }
        summary += pass.symbols[k].kind->summaryLabel;
        summary += std::to_string(counts[k]);
    }
    return summary;
}

int RunCreationPass() {
    const std::span<const SymbolKind* const> kinds = SymbolKinds();
    // A table that cannot be read stops the pass before the next one is read.
    for (const SymbolKind* kind : kinds) {
        if (!kind->loadTable()) {
            ::VekDlgMessageBox(kind->tableError);
            return kVekHandled;
        }
    }

    FigurePass pass = MakeFigurePass(PlugInSettings, kinds);
    std::vector<int32_t> counts(pass.symbols.size(), 0);
    HandledHoles handledHoles;
    {
        SelectionList list;
        SelectionEntry entry{};
        for (bool more = list.First(entry); more; more = list.Next(entry)) {
            ElementRef element{entry.second, entry.segment};
            const int hole = ::VekHolGetHoleId(&element);
            if (hole == kVekNoHole || !handledHoles.Insert(hole)) {
                continue;
            }
            // Each kind that is switched on decides by the hole's codes what it draws.
            for (size_t k = 0; k < pass.symbols.size(); ++k) {
                if (pass.symbols[k].enabled) {
                    DrawSymbolFigure(hole, counts[k], pass.symbols[k], pass);
                }
            }
        }
    }

    ::VekDlgMessageBox(Summary(pass, counts).c_str());
    return kVekHandled;
}

} // namespace

int CreateExecute(int event) noexcept {
    return GuardCallback(kVekHandled, [event] {
        switch (event) {
        case kVekEventConfirm:
            return RunConfirmation();
        case kVekEventProcess:
            if (TakePendingPass() == PendingPass::Skip) {
                return kVekHandled;
            }
            return RunCreationPass();
        default:
            return kVekUnhandled;
        }
    });
}
