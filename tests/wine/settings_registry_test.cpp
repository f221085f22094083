// The settings store on the real registry of the Wine prefix, under the
// current user, on throwaway keys deleted afterwards.
#include "settings/settings.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Each key made through this prefix lies in one subtree, so the fixture can clear them with a
// single tree delete.
const std::string kScratchRoot = "SOFTWARE\\Gelvintra\\VEK\\VortaneTest";

// Any failed open counts as absent, so a key that refuses read access is reported like one that
// does not exist.
bool KeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(key);
    return true;
}

// The type and bytes as the registry stores them. Text keeps its terminating zero here, so "910"
// is four bytes long.
struct RawValue {
    DWORD type = 0;
    std::string data;
};

bool ReadRaw(const std::string& path, const char* name, RawValue& value) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    char buffer[1024];
    // In: the room in the buffer; out: the bytes stored. A value over 1024 bytes makes the query
    // fail; the longest one read here has 301.
    DWORD size = sizeof(buffer);
    const LONG result = ::RegQueryValueExA(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        return false;
    }
    // Copied by length, not as a C string, so the terminating zero stays visible to the tests.
    value.data.assign(buffer, size);
    return true;
}

// Every value of a key, so a key that exists before a test can be put back.
std::vector<std::pair<std::string, RawValue>> Snapshot(const std::string& path) {
    std::vector<std::pair<std::string, RawValue>> values;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return values;
    }
    for (DWORD i = 0;; ++i) {
        char name[256];
        // Both sizes have to be set anew on each round, because RegEnumValueA overwrites them with
        // the lengths it found.
        DWORD nameSize = sizeof(name);
        char data[1024];
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (::RegEnumValueA(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        // The returned name length leaves out the terminator, while the data length counts every
        // stored byte: a value "mColor1" holding the text "1" gives 7 and 2.
        values.push_back({std::string(name, nameSize), RawValue{type, std::string(data, dataSize)}});
    }
    ::RegCloseKey(key);
    return values;
}

// Deletes the scratch tree before as well as after each test, so keys left by an interrupted run
// cannot influence the next one.
class RealRegistryTest : public testing::Test {
  protected:
    // The result is ignored, since normally there is nothing to delete yet.
    void SetUp() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kScratchRoot.c_str()); }
    void TearDown() override {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kScratchRoot.c_str());
        EXPECT_FALSE(KeyExists(kScratchRoot));
    }
};

TEST_F(RealRegistryTest, WrittenTextIsAStringValueWithItsZeroByteAndReadsBack) {
    ASSERT_EQ(RegWriteString(kScratchRoot + "\\A", "mLayer1", "910"), 0);
    RawValue raw;
    ASSERT_TRUE(ReadRaw(kScratchRoot + "\\A", "mLayer1", raw));
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
    // The explicit length is needed: built from the literal alone, the expected string would end
    // before the zero byte.
    EXPECT_EQ(raw.data, std::string("910\0", 4));
    std::string out;
    EXPECT_EQ(RegReadString(kScratchRoot + "\\A", "mLayer1", out), 0);
    EXPECT_EQ(out, "910");
}

TEST_F(RealRegistryTest, WriteCreatesTheMissingKeysOnThePath) {
    // Neither B nor C exists at this point, so one write has to create three levels below the
    // scratch root.
    ASSERT_EQ(RegWriteString(kScratchRoot + "\\B\\C\\D", "v", "x"), 0);
    EXPECT_TRUE(KeyExists(kScratchRoot + "\\B\\C"));
    std::string out;
    EXPECT_EQ(RegReadString(kScratchRoot + "\\B\\C\\D", "v", out), 0);
    EXPECT_EQ(out, "x");
}

TEST_F(RealRegistryTest, SlashesInTheKeyPathReachTheSameKey) {
    ASSERT_EQ(RegWriteString("SOFTWARE/Gelvintra/VEK/VortaneTest/S", "v", "slash"), 0);
    EXPECT_TRUE(KeyExists(kScratchRoot + "\\S"));
    std::string out;
    EXPECT_EQ(RegReadString(kScratchRoot + "\\S", "v", out), 0);
    EXPECT_EQ(out, "slash");
    out.clear();
    // Slashes and backslashes mixed in one path have to reach the same key too.
    EXPECT_EQ(RegReadString("SOFTWARE/Gelvintra\\VEK/VortaneTest/S", "v", out), 0);
    EXPECT_EQ(out, "slash");
    EXPECT_TRUE(WriteSetting("VortaneTest/T", "w", "1"));
    EXPECT_TRUE(ReadSetting("VortaneTest\\T", "w", out));
    EXPECT_EQ(out, "1");
}

// Pins the limit from both sides: 254 characters plus the zero make 255 bytes and can be read,
// while 255 characters make 256 bytes and are refused.
TEST_F(RealRegistryTest, ValuesBeyondTheBufferAreUnreadableAndLeaveTheOutputUnchanged) {
    const std::string key = kScratchRoot + "\\L";
    const std::string c254(254, 'a');
    const std::string c255(255, 'b');
    const std::string c300(300, 'c');
    ASSERT_EQ(RegWriteString(key, "v254", c254), 0);
    ASSERT_EQ(RegWriteString(key, "v255", c255), 0);
    ASSERT_EQ(RegWriteString(key, "v300", c300), 0);
    RawValue raw;
    ASSERT_TRUE(ReadRaw(key, "v300", raw));
    EXPECT_EQ(raw.data.size(), 301u) << "the whole text was stored";

    // A marker that no stored value equals, so a failed read that cleared or partly filled the
    // output would show.
    std::string out = "keep";
    EXPECT_EQ(RegReadString(key, "v254", out), 0);
    EXPECT_EQ(out, c254);
    out = "keep";
    EXPECT_EQ(RegReadString(key, "v255", out), -1);
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(RegReadString(key, "v300", out), -1);
    EXPECT_EQ(out, "keep");
}

TEST_F(RealRegistryTest, MissingValueOrKeyLeavesTheOutputUnchanged) {
    ASSERT_EQ(RegWriteString(kScratchRoot + "\\M", "present", "1"), 0);
    std::string out = "keep";
    EXPECT_EQ(RegReadString(kScratchRoot + "\\M", "absent", out), -1);
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(RegReadString(kScratchRoot + "\\NoSuchKey", "present", out), -1);
    EXPECT_EQ(out, "keep");
    EXPECT_FALSE(ReadSetting("VortaneTest\\NoSuchKey", "present", out));
    EXPECT_EQ(out, "keep");
}

TEST_F(RealRegistryTest, DwordOneReadsAsTheOneByteTextOne) {
    const std::string path = kScratchRoot + "\\W";
    // Writing any value first creates the key, because the RegOpenKeyExA below opens only existing
    // ones.
    ASSERT_EQ(RegWriteString(path, "other", "x"), 0);
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(::RegSetValueExA(key, "mIsCheck1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one)),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    std::string out;
    ASSERT_EQ(RegReadString(path, "mIsCheck1", out), 0);
    // The DWORD 1 is stored as the bytes 01 00 00 00, and the text ends at the first zero. What
    // remains is the byte 1, not the digit '1' (0x31), so SwitchOf answers 0.
    EXPECT_EQ(out, "\x01");
    EXPECT_EQ(SwitchOf(out), 0);
}

// LoadPlugInSettings works on the plug-in's own key; whatever it held is put back afterwards.
class PlugInKeyTest : public testing::Test {
  protected:
    // The state has to be recorded before the delete; afterwards nothing is left to restore.
    void SetUp() override {
        existed = KeyExists(key);
        saved = Snapshot(key);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    }
    void TearDown() override {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
        // Without an earlier key, the delete above already restores the former state.
        if (!existed) {
            return;
        }
        HKEY restored = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                    nullptr, &restored, nullptr),
                  ERROR_SUCCESS);
        // Type and byte count are written back as saved, so a value that is not text survives as
        // well.
        for (const auto& [name, value] : saved) {
            ::RegSetValueExA(restored, name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                             static_cast<DWORD>(value.data.size()));
        }
        ::RegCloseKey(restored);
    }

    const std::string key = MakeSettingsKey(SettingsSubkey);
    bool existed = false;
    std::vector<std::pair<std::string, RawValue>> saved;
};

// Here the key exists but holds no values; the next test covers the key that is missing
// altogether.
TEST_F(PlugInKeyTest, LoadOnAnEmptyKeyWritesTheFifteenDefaults) {
    HKEY empty = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &empty, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(empty);

    EXPECT_TRUE(LoadPlugInSettings());

    const auto values = Snapshot(key);
    // Together with the loop below, the equal count shows that nothing besides the listed settings
    // was written.
    EXPECT_EQ(values.size(), static_cast<size_t>(kSettingCount));
    for (const SettingRow& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        RawValue raw;
        ASSERT_TRUE(ReadRaw(key, setting.name, raw));
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(raw.data, std::string(setting.defaultText) + '\0');
    }
    // The same load also has to fill the structure: names, layers and switches parsed from the
    // defaults just stored.
    EXPECT_EQ(PlugInSettings.mIsCheck1, 1);
    EXPECT_EQ(PlugInSettings.mLayerFrom1, "401");
    EXPECT_EQ(PlugInSettings.mLayerTo1, "450");
    EXPECT_EQ(PlugInSettings.mLayer1, "910");
    EXPECT_EQ(PlugInSettings.mColor1, 1);
    EXPECT_EQ(PlugInSettings.mLType1, 0);
    EXPECT_EQ(PlugInSettings.mIsCheckHead, 1);
    EXPECT_EQ(PlugInSettings.mColorHead, 1);
    EXPECT_EQ(PlugInSettings.mLTypeHead, 0);
    EXPECT_EQ(PlugInSettings.mIsCheck2, 1);
    EXPECT_EQ(PlugInSettings.mLayerFrom2, "451");
    EXPECT_EQ(PlugInSettings.mLayerTo2, "499");
    EXPECT_EQ(PlugInSettings.mLayer2, "910");
    EXPECT_EQ(PlugInSettings.mColor2, 1);
    EXPECT_EQ(PlugInSettings.mLType2, 0);
}

TEST_F(PlugInKeyTest, LoadWithoutAnyKeyCreatesItAndKeepsStoredValuesAsTheyAre) {
    ASSERT_FALSE(KeyExists(key));
    EXPECT_TRUE(LoadPlugInSettings());
    EXPECT_EQ(Snapshot(key).size(), static_cast<size_t>(kSettingCount));

    // Stored names turn into list positions: "maincolor16" becomes 15, but "LINETYPE05" becomes 1,
    // so a line type's position is not its number less one.
    ASSERT_TRUE(WriteSetting(SettingsSubkey, "mColor1", "maincolor16"));
    ASSERT_TRUE(WriteSetting(SettingsSubkey, "mLType2", "LINETYPE05"));
    ASSERT_TRUE(WriteSetting(SettingsSubkey, "mIsCheck2", "0"));
    EXPECT_TRUE(LoadPlugInSettings());
    EXPECT_EQ(PlugInSettings.mColor1, 15);
    EXPECT_EQ(PlugInSettings.mLType2, 1);
    EXPECT_EQ(PlugInSettings.mIsCheck2, 0);
    RawValue raw;
    ASSERT_TRUE(ReadRaw(key, "mColor1", raw));
    // Eleven characters and the zero: loading parsed the text but did not write the number back
    // over it.
    EXPECT_EQ(raw.data, std::string("maincolor16\0", 12));
}

} // namespace
