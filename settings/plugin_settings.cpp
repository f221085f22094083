#include "pens/pens.h"
#include "settings/settings.h"

namespace {

// Where each of the 15 values lands, in the order of kSettingDefaults.
struct SettingField {
    int32_t PlugInSettingsRecord::*number;
    std::string PlugInSettingsRecord::*text;
};

using R = PlugInSettingsRecord;
constexpr SettingField kFields[kSettingCount] = {
    {&R::mIsCheck1, nullptr},  {nullptr, &R::mLayerFrom1}, {nullptr, &R::mLayerTo1},    {nullptr, &R::mLayer1},
    {&R::mColor1, nullptr},    {&R::mLType1, nullptr},     {&R::mIsCheckHead, nullptr}, {&R::mColorHead, nullptr},
    {&R::mLTypeHead, nullptr}, {&R::mIsCheck2, nullptr},   {nullptr, &R::mLayerFrom2},  {nullptr, &R::mLayerTo2},
    {nullptr, &R::mLayer2},    {&R::mColor2, nullptr},     {&R::mLType2, nullptr},
};

int32_t NumberOf(SettingKind kind, const std::string& text) {
    switch (kind) {
    case SettingKind::Switch:
        return SwitchOf(text);
    case SettingKind::Color:
        return HostColorOf(text);
    case SettingKind::LineType:
        return HostLineTypeOf(text);
    case SettingKind::Text:
        break;
    }
    return 0;
}

} // namespace

PlugInSettingsRecord PlugInSettings;

bool LoadPlugInSettings() {
    PlugInSettingsRecord loaded;
    for (int i = 0; i < kSettingCount; ++i) {
        const SettingDefault& setting = kSettingDefaults[i];
        std::string text;
        if (RegReadString(MakeSettingsKey(SettingsSubkey), setting.name, text) != 0) {
            // Registry failures never reach the user: the default serves even if it cannot be stored.
            text = setting.text;
            WriteSetting(SettingsSubkey, setting.name, setting.text);
        }
        if (setting.kind == SettingKind::Text) {
            loaded.*kFields[i].text = text;
        } else {
            loaded.*kFields[i].number = NumberOf(setting.kind, text);
        }
    }
    PlugInSettings = std::move(loaded);
    return true;
}
