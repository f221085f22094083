/*
 * Builds the option table at compile time and looks rows up by name. Four small functions, one for
 * each kind of option, fill in the default text and the record member that receives the value. A
 * pointer to member names a field, not an object, so one row serves any PlugInSettingsRecord.
 */
#include "settings/settings.h"

// Read only from callbacks, never during static initialisation.
const std::string SettingsSubkey = "Vortane";

namespace {

using R = PlugInSettingsRecord;

// Switch, Color and LineType set the number pointer and leave the text pointer null; Text does the
// reverse.
constexpr SettingRow Switch(const char* name, int32_t R::*member) {
    return {name, "1", SettingKind::Switch, member, nullptr};
}
constexpr SettingRow Text(const char* name, const char* defaultText, std::string R::*member) {
    return {name, defaultText, SettingKind::Text, nullptr, member};
}
constexpr SettingRow Color(const char* name, int32_t R::*member) {
    return {name, "MAINCOLOR02", SettingKind::Color, member, nullptr};
}
constexpr SettingRow LineType(const char* name, int32_t R::*member) {
    return {name, "LINETYPE01", SettingKind::LineType, member, nullptr};
}

} // namespace

// The two figure groups read alike because their options are alike.
constinit const SettingRow kSettings[kSettingCount] = {
    Switch("mIsCheck1", &R::mIsCheck1),
    Text("mLayerFrom1", "401", &R::mLayerFrom1),
    Text("mLayerTo1", "450", &R::mLayerTo1),
    Text("mLayer1", "910", &R::mLayer1),
    Color("mColor1", &R::mColor1),
    LineType("mLType1", &R::mLType1),
    Switch("mIsCheckHead", &R::mIsCheckHead),
    Color("mColorHead", &R::mColorHead),
    LineType("mLTypeHead", &R::mLTypeHead),
    Switch("mIsCheck2", &R::mIsCheck2),
    Text("mLayerFrom2", "451", &R::mLayerFrom2),
    Text("mLayerTo2", "499", &R::mLayerTo2),
    Text("mLayer2", "910", &R::mLayer2),
    Color("mColor2", &R::mColor2),
    LineType("mLType2", &R::mLType2),
};

// Case counts: "mLayerTo1" gives the row with default "450", "mlayerto1" gives null. The row is
// static, so the pointer stays valid.
const SettingRow* FindSetting(std::string_view name) {
    for (const SettingRow& setting : kSettings) {
        if (name == setting.name) {
            return &setting;
        }
    }
    return nullptr;
}
