// The 15 persisted options: registry access and the process-wide record.
#pragma once

#include "res/resource.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

// The main dialog's figure groups, each in its own frame: the hex bolts
// (with their head) and the screw plugs.
constexpr int kHexBoltGroup = 1;
constexpr int kScrewPlugGroup = 2;

// One persisted option: its value name (also its member's name in the
// record and in the main dialog), the text stored when it is missing, how
// the text reads, the dialog's control that shows it, the group whose frame
// holds that control, and where it lands in the record (number for a
// switch, colour or line type, text for a text).
struct SettingRow {
    const char* name;
    const char* defaultText;
    SettingKind kind;
    int control;
    int group;
    int32_t PlugInSettingsRecord::*number;
    std::string PlugInSettingsRecord::*text;
};

// The 15 options in load and save order, the one list that the loader, the
// record and the dialog's exchange walk. The two figure groups read alike
// because their options are alike.
constexpr int kSettingCount = 15;
inline constexpr std::array<SettingRow, kSettingCount> kSettings = [] {
    using R = PlugInSettingsRecord;
    using enum SettingKind;
    // clang-format off
    return std::array<SettingRow, kSettingCount>{{
        {"mIsCheck1",    "1",           Switch,   IDC_CHECK1,      kHexBoltGroup,   &R::mIsCheck1,    nullptr},
        {"mLayerFrom1",  "401",         Text,     IDC_LAYER_FROM1, kHexBoltGroup,   nullptr,          &R::mLayerFrom1},
        {"mLayerTo1",    "450",         Text,     IDC_LAYER_TO1,   kHexBoltGroup,   nullptr,          &R::mLayerTo1},
        {"mLayer1",      "910",         Text,     IDC_LAYER1,      kHexBoltGroup,   nullptr,          &R::mLayer1},
        {"mColor1",      "MAINCOLOR02", Color,    IDC_COLOR1,      kHexBoltGroup,   &R::mColor1,      nullptr},
        {"mLType1",      "LINETYPE01",  LineType, IDC_LTYPE1,      kHexBoltGroup,   &R::mLType1,      nullptr},
        {"mIsCheckHead", "1",           Switch,   IDC_CHECK_HEAD,  kHexBoltGroup,   &R::mIsCheckHead, nullptr},
        {"mColorHead",   "MAINCOLOR02", Color,    IDC_COLOR_HEAD,  kHexBoltGroup,   &R::mColorHead,   nullptr},
        {"mLTypeHead",   "LINETYPE01",  LineType, IDC_LTYPE_HEAD,  kHexBoltGroup,   &R::mLTypeHead,   nullptr},
        {"mIsCheck2",    "1",           Switch,   IDC_CHECK2,      kScrewPlugGroup, &R::mIsCheck2,    nullptr},
        {"mLayerFrom2",  "451",         Text,     IDC_LAYER_FROM2, kScrewPlugGroup, nullptr,          &R::mLayerFrom2},
        {"mLayerTo2",    "499",         Text,     IDC_LAYER_TO2,   kScrewPlugGroup, nullptr,          &R::mLayerTo2},
        {"mLayer2",      "910",         Text,     IDC_LAYER2,      kScrewPlugGroup, nullptr,          &R::mLayer2},
        {"mColor2",      "MAINCOLOR02", Color,    IDC_COLOR2,      kScrewPlugGroup, &R::mColor2,      nullptr},
        {"mLType2",      "LINETYPE01",  LineType, IDC_LTYPE2,      kScrewPlugGroup, &R::mLType2,      nullptr},
    }};
    // clang-format on
}();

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
