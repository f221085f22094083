/*
 * Loads the settings rows into the global record, turning each text into the value its kind needs.
 * A setting that cannot be read takes its default text, which is also written back.
 */
#include "pens/pens.h"
#include "settings/settings.h"

namespace {

int32_t NumberOf(SettingKind kind, const std::string& text) {
    switch (kind) {
    case SettingKind::Switch:
        return SwitchOf(text);
    case SettingKind::Color:
        // A name in no row gives host number 0 through the default row, here and for line types.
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

std::string ReadSettingOrDefault(std::string_view subkey, const SettingRow& setting) {
    std::string text;
    if (!ReadSetting(subkey, setting.name, text)) {
        // Registry failures never reach the user: the default serves even if it cannot be stored.
        text = setting.defaultText;
        WriteSetting(subkey, setting.name, text);
    }
    return text;
}

bool LoadPlugInSettings() {
    // Filled aside and moved in at the end, so an exception part way leaves PlugInSettings
    // unchanged.
    PlugInSettingsRecord loaded;
    for (const SettingRow& setting : kSettings) {
        const std::string text = ReadSettingOrDefault(SettingsSubkey, setting);
        if (setting.kind == SettingKind::Text) {
            loaded.*setting.text = text;
        } else {
            loaded.*setting.number = NumberOf(setting.kind, text);
        }
    }
    PlugInSettings = std::move(loaded);
    return true;
}
