/*
 * Checks the string functions over the registry, from MakeSettingsKey through RegWriteString and
 * RegReadString to ReadSetting and WriteSetting, against a MemoryRegistry. The fixture's guard
 * makes its own registry the current backend, so text written through those functions can be
 * looked up directly in the store, and values planted in the store can be read back through them.
 * After each fixture test the counters must show that the keys opened were closed again. The last
 * tests drive MemoryRegistry directly, because the others rely on its lookups and counts.
 */
#include "settings/registry_memory.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kKey = "SOFTWARE\\Gelvintra\\VEK\\Vortane";

class RegistryStringsTest : public testing::Test {
  protected:
    // Runs after the test body, so a leak fails the test that caused it. The counts catch
    // different slips: a key still open, a close of a key that was not open, and totals that
    // disagree.
    void TearDown() override {
        EXPECT_EQ(registry.KeysOpen(), 0) << "a key was left open";
        EXPECT_EQ(registry.BadCloses(), 0);
        EXPECT_EQ(registry.KeysOpened(), registry.KeysClosed());
    }

    MemoryRegistry registry;
    // Declared after registry because members are destroyed in reverse order: the guard goes first
    // and takes registry out of use as the backend while it still exists.
    RegistryBackendGuard guard{registry};
};

TEST(SettingsKey, IsTheVendorPathFollowedByTheSubkey) {
    EXPECT_EQ(MakeSettingsKey("Vortane"), kKey);
    // An empty subkey still leaves the trailing backslash. A slash is kept as it stands here; it
    // comes to mean the same as a backslash only when the path is looked up.
    EXPECT_EQ(MakeSettingsKey(""), "SOFTWARE\\Gelvintra\\VEK\\");
    EXPECT_EQ(MakeSettingsKey("A/B"), "SOFTWARE\\Gelvintra\\VEK\\A/B");
    EXPECT_EQ(SettingsSubkey, "Vortane");
}

TEST(SettingsBackend, NativeDefaultIsAnInMemoryRegistry) {
    // A null backend selects the default again, so the result does not depend on what an earlier
    // test installed.
    SetRegistryBackend(nullptr);
    EXPECT_NE(dynamic_cast<MemoryRegistry*>(&CurrentRegistry()), nullptr);
    MemoryRegistry mine;
    {
        RegistryBackendGuard guard(mine);
        EXPECT_EQ(&CurrentRegistry(), &mine);
    }
    EXPECT_NE(&CurrentRegistry(), &mine);
    EXPECT_NE(dynamic_cast<MemoryRegistry*>(&CurrentRegistry()), nullptr);
}

TEST_F(RegistryStringsTest, WrittenTextReadsBackAndIsStoredWithItsZeroByte) {
    ASSERT_EQ(RegWriteString(kKey, "mLayer1", "910"), 0);
    const auto value = registry.ValueOf(kKey, "mLayer1");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, MemoryRegistry::kString);
    // The length is passed because a plain literal would stop at the zero: three characters and
    // the zero make 4 bytes.
    EXPECT_EQ(value->data, std::string("910\0", 4));
    std::string out;
    EXPECT_EQ(RegReadString(kKey, "mLayer1", out), 0);
    EXPECT_EQ(out, "910");
}

TEST_F(RegistryStringsTest, WriteCreatesEveryMissingKeyOnThePath) {
    ASSERT_EQ(RegWriteString("SOFTWARE\\Gelvintra\\VEK\\New\\Deeper", "v", "x"), 0);
    EXPECT_TRUE(registry.HasKey("SOFTWARE\\Gelvintra"));
    EXPECT_TRUE(registry.HasKey("SOFTWARE\\Gelvintra\\VEK\\New"));
    EXPECT_EQ(registry.TextOf("SOFTWARE\\Gelvintra\\VEK\\New\\Deeper", "v"), "x");
}

TEST_F(RegistryStringsTest, SlashesInTheKeyPathReachTheSameKey) {
    ASSERT_EQ(RegWriteString("SOFTWARE/Gelvintra/VEK/Vortane", "mLayer2", "77"), 0);
    EXPECT_EQ(registry.TextOf(kKey, "mLayer2"), "77");
    std::string out;
    EXPECT_EQ(RegReadString("SOFTWARE/Gelvintra\\VEK/Vortane", "mLayer2", out), 0);
    EXPECT_EQ(out, "77");
    EXPECT_TRUE(ReadSetting("Vortane", "mLayer2", out));
    EXPECT_TRUE(WriteSetting("Sub/Key", "a", "b"));
    EXPECT_EQ(registry.TextOf("SOFTWARE\\Gelvintra\\VEK\\Sub\\Key", "a"), "b");
}

TEST_F(RegistryStringsTest, FailedReadLeavesTheOutputUnchanged) {
    std::string out = "keep";
    EXPECT_EQ(RegReadString(kKey, "mLayer1", out), -1) << "no key";
    EXPECT_EQ(out, "keep");
    // With the key present but empty, the read gets past opening and fails at the query instead,
    // so both ways of failing are covered.
    registry.PutKey(kKey);
    EXPECT_EQ(RegReadString(kKey, "mLayer1", out), -1) << "no value";
    EXPECT_EQ(out, "keep");
    EXPECT_FALSE(ReadSetting("Vortane", "mLayer1", out));
    EXPECT_EQ(out, "keep");
}

// One stored value and what reading it gives; text is not looked at when readable is false.
struct StoredCase {
    const char* what;
    MemoryRegistry::Value stored;
    bool readable;
    std::string text;
};

TEST_F(RegistryStringsTest, ReadTakesDataUpToTheFirstZeroAndNeverPastTheReturnedLength) {
    const std::string c254(254, 'a');
    const std::string c255(255, 'b');
    // At most 255 bytes of data can be read, and a terminating zero counts as one of them: 254
    // characters and a zero make 255 and pass, 255 and a zero make 256 and fail, 255 without a
    // zero pass. The stored type does not matter: the dword 0x00313233 lies low byte first as 33
    // 32 31 00 and reads as "321".
    const StoredCase cases[] = {
        {"empty text", {MemoryRegistry::kString, std::string("\0", 1)}, true, ""},
        {"no data at all", {MemoryRegistry::kString, ""}, true, ""},
        {"254 characters and zero", {MemoryRegistry::kString, c254 + '\0'}, true, c254},
        {"255 characters and zero", {MemoryRegistry::kString, c255 + '\0'}, false, ""},
        {"255 characters, no zero", {MemoryRegistry::kString, c255}, true, c255},
        {"300 characters", {MemoryRegistry::kString, std::string(300, 'c') + '\0'}, false, ""},
        {"no terminating zero", {MemoryRegistry::kString, "450"}, true, "450"},
        {"zero inside", {MemoryRegistry::kString, std::string("45\0junk\0", 8)}, true, "45"},
        {"dword 1", {MemoryRegistry::kDword, std::string("\x01\0\0\0", 4)}, true, "\x01"},
        {"dword 0x00313233", {MemoryRegistry::kDword, std::string("\x33\x32\x31\0", 4)}, true, "321"},
        {"binary", {MemoryRegistry::kBinary, std::string("MAINCOLOR03")}, true, "MAINCOLOR03"},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.what);
        registry.PutValue(kKey, "v", c.stored);
        // Set anew for each case, so that an empty text read successfully differs from an output
        // left alone.
        std::string out = "unchanged";
        if (c.readable) {
            EXPECT_EQ(RegReadString(kKey, "v", out), 0);
            EXPECT_EQ(out, c.text);
        } else {
            EXPECT_EQ(RegReadString(kKey, "v", out), -1);
            EXPECT_EQ(out, "unchanged");
        }
    }
}

TEST_F(RegistryStringsTest, A254CharacterTextRoundTripsAndA255CharacterOneDoesNot) {
    const std::string c254(254, 'x');
    const std::string c255(255, 'y');
    ASSERT_EQ(RegWriteString(kKey, "a", c254), 0);
    // The write succeeds although it stores 256 bytes with the zero; the limit shows only in the
    // read below, which leaves the earlier text in out.
    ASSERT_EQ(RegWriteString(kKey, "b", c255), 0);
    std::string out;
    EXPECT_EQ(RegReadString(kKey, "a", out), 0);
    EXPECT_EQ(out, c254);
    EXPECT_EQ(RegReadString(kKey, "b", out), -1);
    EXPECT_EQ(out, c254);
}

TEST_F(RegistryStringsTest, FailuresOfEachCallAreReportedAndCloseTheKey) {
    registry.PutString(kKey, "v", "1");
    std::string out = "keep";

    // A flag stays in force until cleared, so each is switched off before the next step is made to
    // fail.
    registry.fail.open = true;
    EXPECT_EQ(RegReadString(kKey, "v", out), -1);
    registry.fail.open = false;

    registry.fail.query = true;
    EXPECT_EQ(RegReadString(kKey, "v", out), -1);
    registry.fail.query = false;
    EXPECT_EQ(out, "keep");

    registry.fail.create = true;
    EXPECT_EQ(RegWriteString(kKey, "v", "2"), -1);
    EXPECT_FALSE(WriteSetting("Vortane", "v", "2"));
    registry.fail.create = false;

    registry.fail.set = true;
    EXPECT_EQ(RegWriteString(kKey, "v", "3"), -1);
    registry.fail.set = false;

    EXPECT_EQ(registry.TextOf(kKey, "v"), "1");
    // The query and the set failures each had a key open, and closed it.
    EXPECT_EQ(registry.KeysOpened(), 2);
}

TEST(MemoryRegistry, NamesCompareWithoutRegardToCase) {
    MemoryRegistry registry;
    registry.PutString("Software\\A", "Name", "x");
    EXPECT_TRUE(registry.HasKey("SOFTWARE\\a"));
    EXPECT_EQ(registry.TextOf("software\\A", "NAME"), "x");
    EXPECT_EQ(registry.ValueCount("SOFTWARE\\A"), 1u);
}

// Uses a registry of its own without the fixture, whose TearDown would fail on the two bad closes
// made here: the repeated one and the one of kNoKey.
TEST(MemoryRegistry, CountsClosesOfKeysThatAreNotOpen) {
    MemoryRegistry registry;
    registry.PutKey("K");
    RegistryBackend::Key key = RegistryBackend::kNoKey;
    ASSERT_TRUE(registry.OpenForRead("K", key));
    EXPECT_EQ(registry.KeysOpen(), 1);
    registry.Close(key);
    registry.Close(key);
    registry.Close(RegistryBackend::kNoKey);
    EXPECT_EQ(registry.KeysClosed(), 1);
    EXPECT_EQ(registry.BadCloses(), 2);
}

TEST(MemoryRegistry, QueryReportsTheSizeOfDataThatDoesNotFit) {
    MemoryRegistry registry;
    registry.PutString("K", "v", "12345");
    RegistryBackend::Key key = RegistryBackend::kNoKey;
    ASSERT_TRUE(registry.OpenForRead("K", key));
    char buffer[4] = {'-', '-', '-', '-'};
    // Goes in as the room in the buffer and comes back as the size needed: five characters and the
    // zero make 6, more than 4, so nothing is copied.
    uint32_t size = sizeof(buffer);
    EXPECT_FALSE(registry.QueryValue(key, "v", buffer, size));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(buffer, 4), "----");
    registry.Close(key);
}

} // namespace
