// The 15 persisted options: registry access and the process-wide record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The two figure groups read alike as their options do; the dialog holds
// the same members, which ForEachSetting pairs with these.
struct PlugInSettingsRecord {
    int32_t mIsCheck1 = 0;
    std::string mLayerFrom1;
    std::string mLayerTo1;
    std::string mLayer1;
    int32_t mColor1 = 0;
    int32_t mLType1 = 0;
    int32_t mIsCheckHead = 0;
    int32_t mColorHead = 0;
    int32_t mLTypeHead = 0;
    int32_t mIsCheck2 = 0;
    std::string mLayerFrom2;
    std::string mLayerTo2;
    std::string mLayer2;
    int32_t mColor2 = 0;
    int32_t mLType2 = 0;
};

extern PlugInSettingsRecord PlugInSettings;
extern const std::string SettingsSubkey;

enum class SettingKind { Switch, Text, Color, LineType };

// One persisted option: its value name, the text stored when it is missing,
// how the text reads, and where it lands in the record (number for a
// switch, colour or line type, text for a text).
struct SettingRow {
    const char* name;
    const char* defaultText;
    SettingKind kind;
    int32_t PlugInSettingsRecord::*number;
    std::string PlugInSettingsRecord::*text;
};

// The 15 options in load and save order.
constexpr int kSettingCount = 15;
extern const SettingRow kSettings[kSettingCount];
// The option of that value name, or null.
const SettingRow* FindSetting(std::string_view name);

std::string MakeSettingsKey(std::string_view subkey);
int RegReadString(std::string keyPath, std::string_view valueName, std::string& out);
int RegWriteString(std::string keyPath, std::string_view valueName, std::string_view text);
bool ReadSetting(std::string_view subkey, std::string_view valueName, std::string& out);
bool WriteSetting(std::string_view subkey, std::string_view valueName, std::string_view text);
// The stored text of the option; when it cannot be read, its default, which
// is then written back (a failed write is not reported: the default serves).
std::string ReadSettingOrDefault(std::string_view subkey, const SettingRow& setting);
bool LoadPlugInSettings();

// "1" without regard to case is on; anything else is off.
int32_t SwitchOf(std::string_view text);

// The longest text a value can hold and still be read back: the read
// buffer is 255 bytes with the zero byte, counted in the stored code page.
constexpr size_t kSettingTextMaxBytes = 254;

// A whole number as the dialog accepts it: blanks around an optional sign
// and at least one decimal digit, nothing else. Its size is not limited:
// TextToInt saturates at the 32-bit limits.
bool IsWholeNumberText(std::string_view text);
// The whole number a text begins with, read as IsWholeNumberText reads it
// but whatever follows the digits; 0 when no digit follows the sign.
int32_t TextToInt(std::string_view text);
