#include "settings/settings.h"

namespace {

// A text lands in a text member, every other kind in a number.
constexpr bool EveryRowLandsByItsKind() {
    for (const SettingRow& row : kSettings) {
        if ((row.kind == SettingKind::Text) != (row.text != nullptr) ||
            (row.number == nullptr) == (row.text == nullptr)) {
            return false;
        }
    }
    return true;
}
static_assert(EveryRowLandsByItsKind());

} // namespace

const SettingRow* FindSetting(std::string_view name) {
    for (const SettingRow& setting : kSettings) {
        if (name == setting.name) {
            return &setting;
        }
    }
    return nullptr;
}
