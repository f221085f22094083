#include "settings/settings.h"

// Read only from callbacks, never during static initialisation.
const std::string SettingsSubkey = "Vortane";

constinit const SettingDefault kSettingDefaults[kSettingCount] = {
    {"mIsCheck1", "1", SettingKind::Switch},
    {"mLayerFrom1", "401", SettingKind::Text},
    {"mLayerTo1", "450", SettingKind::Text},
    {"mLayer1", "910", SettingKind::Text},
    {"mColor1", "MAINCOLOR02", SettingKind::Color},
    {"mLType1", "LINETYPE01", SettingKind::LineType},
    {"mIsCheckHead", "1", SettingKind::Switch},
    {"mColorHead", "MAINCOLOR02", SettingKind::Color},
    {"mLTypeHead", "LINETYPE01", SettingKind::LineType},
    {"mIsCheck2", "1", SettingKind::Switch},
    {"mLayerFrom2", "451", SettingKind::Text},
    {"mLayerTo2", "499", SettingKind::Text},
    {"mLayer2", "910", SettingKind::Text},
    {"mColor2", "MAINCOLOR02", SettingKind::Color},
    {"mLType2", "LINETYPE01", SettingKind::LineType},
};
