/*
 * Checks how the options are read from the registry into the global PlugInSettings record, and how
 * a value that cannot be read is replaced by its default and written back. Names, default texts
 * and kinds are spelled out here and compared with the kSettings table, which the helpers then
 * walk to print or overwrite a whole record. The loader cases each start from a fresh in-memory
 * registry and a scrambled record, load once, and compare the record and the list of writes.
 * Further tests inject registry failures and count opened and closed keys.
 */
#include "res/resource.h"
#include "settings/registry_memory.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kKey = "SOFTWARE\\Gelvintra\\VEK\\Vortane";

// The arrays of this file share one index: entry 3 is mLayer1 here and "910" in the default texts.
// The order is also the load order, so the expected writes follow it.
const char* const kNames[kSettingCount] = {"mIsCheck1",   "mLayerFrom1",  "mLayerTo1",  "mLayer1",    "mColor1",
                                           "mLType1",     "mIsCheckHead", "mColorHead", "mLTypeHead", "mIsCheck2",
                                           "mLayerFrom2", "mLayerTo2",    "mLayer2",    "mColor2",    "mLType2"};
const char* const kDefaultTexts[kSettingCount] = {"1",          "401", "450",         "910",         "MAINCOLOR02",
                                                  "LINETYPE01", "1",   "MAINCOLOR02", "LINETYPE01",  "1",
                                                  "451",        "499", "910",         "MAINCOLOR02", "LINETYPE01"};

// Every field as "name=value", through the options table, so a mismatch names the field.
std::vector<std::string> Describe(const PlugInSettingsRecord& r) {
    std::vector<std::string> fields;
    for (const SettingRow& row : kSettings) {
        // Only one of a row's two member pointers is set, so the kind has to be checked before
        // either is used. Texts are put in quotes to make blanks and empty values visible in a
        // failure message.
        fields.push_back(row.kind == SettingKind::Text ? std::string(row.name) + "='" + r.*row.text + "'"
                                                       : std::string(row.name) + "=" + std::to_string(r.*row.number));
    }
    return fields;
}

// Written out by hand and not derived from the table, so a wrong default there shows as a
// difference. The numbers are the default names after lookup: MAINCOLOR02 is 1 and LINETYPE01 is
// 0.
PlugInSettingsRecord DefaultRecord() {
    PlugInSettingsRecord r;
    r.mIsCheck1 = 1;
    r.mLayerFrom1 = "401";
    r.mLayerTo1 = "450";
    r.mLayer1 = "910";
    r.mColor1 = 1;
    r.mLType1 = 0;
    r.mIsCheckHead = 1;
    r.mColorHead = 1;
    r.mLTypeHead = 0;
    r.mIsCheck2 = 1;
    r.mLayerFrom2 = "451";
    r.mLayerTo2 = "499";
    r.mLayer2 = "910";
    r.mColor2 = 1;
    r.mLType2 = 0;
    return r;
}

// Fills PlugInSettings with values no load could give, so a field the loader skipped shows.
void Scramble() {
    // Walking the table is enough to reach the whole record, because a test below checks that each
    // row has a member of its own.
    for (const SettingRow& row : kSettings) {
        if (row.kind == SettingKind::Text) {
            PlugInSettings.*row.text = "stale";
        } else {
            PlugInSettings.*row.number = 77;
        }
    }
}

void StoreDefaults(MemoryRegistry& registry) {
    // Values stored this way do not appear in Writes(), so after this call an empty list means
    // that the loader itself wrote nothing.
    for (int i = 0; i < kSettingCount; ++i) {
        registry.PutString(kKey, kNames[i], kDefaultTexts[i]);
    }
}

std::vector<std::string> AllWrites() {
    std::vector<std::string> writes;
    for (const char* name : kNames) {
        // The registry lists a write with its key path in capitals and the value's name as the
        // loader spelled it.
        writes.push_back("SOFTWARE\\GELVINTRA\\VEK\\VORTANE\\" + std::string(name));
    }
    return writes;
}

// The lists are compared element by element, so the names have to be given in load order.
std::vector<std::string> WritesOf(std::initializer_list<const char*> names) {
    std::vector<std::string> writes;
    for (const char* name : names) {
        writes.push_back("SOFTWARE\\GELVINTRA\\VEK\\VORTANE\\" + std::string(name));
    }
    return writes;
}

// One registry state and what a load must make of it. arrange gets an empty registry, expect gets
// a record that already holds the defaults, and writes names the values the loader has to store,
// in order.
struct LoaderCase {
    const char* what;
    std::function<void(MemoryRegistry&)> arrange;
    std::function<void(PlugInSettingsRecord&)> expect; // changes from the default record
    std::vector<std::string> writes;
    // A value whose stored text must be exactly this afterwards.
    const char* checkedName = nullptr;
    // Looked at only when checkedName is set.
    std::optional<std::string> checkedText = std::nullopt;
};

// For cases in which the loaded record equals the defaults.
void Keep(PlugInSettingsRecord&) {}

std::vector<LoaderCase> LoaderCases() {
    // The lengths lie around the limit: 254 characters and the zero byte make 255 bytes and are
    // read, 255 characters make 256 and are not. The lambdas below capture these strings by value
    // because they are called after this function has returned.
    const std::string c300(300, '4');
    const std::string c254(254, '5');
    const std::string c255(255, '6');
    return {
        {"no key at all", [](MemoryRegistry&) {}, Keep, AllWrites()},
        {"empty key", [](MemoryRegistry& r) { r.PutKey(kKey); }, Keep, AllWrites()},
        {"every value stored", StoreDefaults, Keep, {}},
        {"only mLayer2 missing",
         [](MemoryRegistry& r) {
             for (int i = 0; i < kSettingCount; ++i) {
                 // One gap among stored values shows that defaults are filled in value by value,
                 // not for the key as a whole.
                 if (std::string(kNames[i]) != "mLayer2") {
                     r.PutString(kKey, kNames[i], kDefaultTexts[i]);
                 }
             }
         },
         Keep, WritesOf({"mLayer2"}), "mLayer2", "910"},
        {"partial key: group 1 only",
         [](MemoryRegistry& r) {
             // Three of the fifteen values are stored, so the other twelve get their defaults
             // written, and the three keep their texts.
             r.PutString(kKey, "mIsCheck1", "0");
             r.PutString(kKey, "mLayerFrom1", "100");
             r.PutString(kKey, "mLayerTo1", "200");
         },
         [](PlugInSettingsRecord& e) {
             e.mIsCheck1 = 0;
             e.mLayerFrom1 = "100";
             e.mLayerTo1 = "200";
         },
         WritesOf({"mLayer1", "mColor1", "mLType1", "mIsCheckHead", "mColorHead", "mLTypeHead", "mIsCheck2",
                   "mLayerFrom2", "mLayerTo2", "mLayer2", "mColor2", "mLType2"}),
         "mIsCheck1", "0"},
        {"switch 0 is kept as stored",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             r.PutString(kKey, "mIsCheck1", "0");
         },
         [](PlugInSettingsRecord& e) { e.mIsCheck1 = 0; },
         {},
         "mIsCheck1",
         "0"},
        {"switches TRUE, empty and 01 are off",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             // A switch is on only for the exact text "1". The other texts were readable all the
             // same, so they count as off and are not replaced by the default.
             r.PutString(kKey, "mIsCheck1", "TRUE");
             r.PutString(kKey, "mIsCheckHead", "");
             r.PutString(kKey, "mIsCheck2", "01");
         },
         [](PlugInSettingsRecord& e) { e.mIsCheck1 = e.mIsCheckHead = e.mIsCheck2 = 0; },
         {},
         "mIsCheck1",
         "TRUE"},
        {"switches other texts are off",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             r.PutString(kKey, "mIsCheck1", " 1");
             r.PutString(kKey, "mIsCheckHead", "yes");
             r.PutString(kKey, "mIsCheck2", "2");
         },
         [](PlugInSettingsRecord& e) { e.mIsCheck1 = e.mIsCheckHead = e.mIsCheck2 = 0; },
         {}},
        {"switches 0 and 1 mixed",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             r.PutString(kKey, "mIsCheckHead", "0");
         },
         [](PlugInSettingsRecord& e) { e.mIsCheckHead = 0; },
         {}},
        {"colours by name in any case",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             // The name's number less one is the result: MAINCOLOR16 gives 15, maincolor05 gives 4
             // and MainColor01 gives 0.
             r.PutString(kKey, "mColor1", "MAINCOLOR16");
             r.PutString(kKey, "mColorHead", "maincolor05");
             r.PutString(kKey, "mColor2", "MainColor01");
         },
         [](PlugInSettingsRecord& e) {
             e.mColor1 = 15;
             e.mColorHead = 4;
             e.mColor2 = 0;
         },
         {}},
        {"unknown colour name gives 0 and stays stored",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             r.PutString(kKey, "mColor1", "PURPLE");
         },
         [](PlugInSettingsRecord& e) { e.mColor1 = 0; },
         {},
         "mColor1",
         "PURPLE"},
        {"line types by name, host numbers out of table order",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             r.PutString(kKey, "mLType1", "LINETYPE05");
             r.PutString(kKey, "mLTypeHead", "linetype02");
             r.PutString(kKey, "mLType2", "LINETYPE10");
         },
         [](PlugInSettingsRecord& e) {
             // The number cannot be worked out from the digits in the name: LINETYPE05 gives 1 and
             // linetype02 gives 4, while LINETYPE10 gives 9.
             e.mLType1 = 1;
             e.mLTypeHead = 4;
             e.mLType2 = 9;
         },
         {}},
        {"unknown line-type name gives 0 and stays stored",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             // The result 0 for an unknown name equals the number of the default LINETYPE01, so
             // the record does not differ here; the empty write list and the kept text show that
             // no default was used.
             r.PutString(kKey, "mLType2", "LINETYPE11");
         },
         Keep,
         {},
         "mLType2",
         "LINETYPE11"},
        {"empty text is read, no default written",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             // An empty text counts as present. The layer stays empty and does not become 401, and
             // the empty colour matches no name and gives 0.
             r.PutString(kKey, "mLayerFrom1", "");
             r.PutString(kKey, "mColor2", "");
         },
         [](PlugInSettingsRecord& e) {
             e.mLayerFrom1 = "";
             e.mColor2 = 0;
         },
         {},
         "mLayerFrom1",
         ""},
        {"texts are stored unchanged",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             // Blanks, letters and bytes above 0x7F must come through as they are, since the
             // loader does not check layer texts.
             r.PutString(kKey, "mLayerTo2", " 12abc ");
             r.PutString(kKey, "mLayer2", "\xB0\xA1");
         },
         [](PlugInSettingsRecord& e) {
             e.mLayerTo2 = " 12abc ";
             e.mLayer2 = "\xB0\xA1";
         },
         {}},
        {"300-character value is unreadable and replaced",
         [c300](MemoryRegistry& r) {
             StoreDefaults(r);
             // Too long to be read, so the value is treated like a missing one: the default is
             // used and also overwrites the stored text.
             r.PutString(kKey, "mLayer1", c300);
         },
         Keep, WritesOf({"mLayer1"}), "mLayer1", "910"},
        {"254-character value is read",
         [c254](MemoryRegistry& r) {
             StoreDefaults(r);
             r.PutString(kKey, "mLayerFrom2", c254);
         },
         [c254](PlugInSettingsRecord& e) { e.mLayerFrom2 = c254; },
         {},
         "mLayerFrom2",
         c254},
        {"255-character value does not fit with its zero byte",
         [c255](MemoryRegistry& r) {
             StoreDefaults(r);
             r.PutString(kKey, "mLayerFrom2", c255);
         },
         Keep, WritesOf({"mLayerFrom2"}), "mLayerFrom2", "451"},
        {"DWORD 1 reads as the one-byte text 1 and is off as a switch",
         [](MemoryRegistry& r) {
             StoreDefaults(r);
             // A DWORD 1 is stored as the bytes 01 00 00 00, and read as text it ends at the first
             // zero byte. What is left is the single byte 0x01, which is not the character "1", so
             // the switch is off. The value was readable, so nothing is written.
             r.PutDword(kKey, "mIsCheck1", 1);
             r.PutDword(kKey, "mLayer1", 1);
         },
         [](PlugInSettingsRecord& e) {
             e.mIsCheck1 = 0;
             e.mLayer1 = "\x01";
         },
         {}},
        {"values in another key are not seen",
         [](MemoryRegistry& r) {
             // A sibling key and the parent key hold the switch as 0; if the loader looked in
             // either, the default 1 would not come out.
             r.PutString("SOFTWARE\\Gelvintra\\VEK\\Other", "mIsCheck1", "0");
             r.PutString("SOFTWARE\\Gelvintra\\VEK", "mIsCheck1", "0");
         },
         Keep, AllWrites()},
    };
}

class SettingsLoaderTest : public testing::Test {
  protected:
    void TearDown() override {
        // Checks the registry as the test leaves it. Tests that replace the registry in a loop
        // repeat these checks inside the loop, as only the last state would be seen here.
        EXPECT_EQ(registry.KeysOpen(), 0) << "a key was left open";
        EXPECT_EQ(registry.BadCloses(), 0);
        EXPECT_EQ(registry.KeysOpened(), registry.KeysClosed());
    }

    MemoryRegistry registry;
    // Declared after the registry it refers to, so it is destroyed before it.
    RegistryBackendGuard guard{registry};
};

TEST(SettingDefaults, ListTheFifteenValuesInLoadOrder) {
    const SettingKind kinds[kSettingCount] = {
        SettingKind::Switch,   SettingKind::Text,   SettingKind::Text,  SettingKind::Text,     SettingKind::Color,
        SettingKind::LineType, SettingKind::Switch, SettingKind::Color, SettingKind::LineType, SettingKind::Switch,
        SettingKind::Text,     SettingKind::Text,   SettingKind::Text,  SettingKind::Color,    SettingKind::LineType};
    for (int i = 0; i < kSettingCount; ++i) {
        SCOPED_TRACE(kNames[i]);
        EXPECT_STREQ(kSettings[i].name, kNames[i]);
        EXPECT_STREQ(kSettings[i].defaultText, kDefaultTexts[i]);
        EXPECT_EQ(kSettings[i].kind, kinds[i]);
    }
}

// The dialog shows each option in its control, framed with its figure group.
TEST(SettingDefaults, NameEachOptionsControlAndGroup) {
    const int controls[kSettingCount] = {IDC_CHECK1,      IDC_LAYER_FROM1, IDC_LAYER_TO1,  IDC_LAYER1,     IDC_COLOR1,
                                         IDC_LTYPE1,      IDC_CHECK_HEAD,  IDC_COLOR_HEAD, IDC_LTYPE_HEAD, IDC_CHECK2,
                                         IDC_LAYER_FROM2, IDC_LAYER_TO2,   IDC_LAYER2,     IDC_COLOR2,     IDC_LTYPE2};
    for (int i = 0; i < kSettingCount; ++i) {
        SCOPED_TRACE(kNames[i]);
        EXPECT_EQ(kSettings[i].control, controls[i]);
        // The head's options are the bolts': the bolt switch greys the head switch too.
        EXPECT_EQ(kSettings[i].group, i < 9 ? kHexBoltGroup : kScrewPlugGroup);
    }
}

// Describe and Scramble see the record through the table: it must reach every member once.
TEST(SettingDefaults, EachRowLandsInItsOwnMemberOfItsKind) {
    // Each row writes its own index into the record. If two rows shared a member, the later number
    // would replace the earlier one and appear twice in the description.
    PlugInSettingsRecord record;
    for (int i = 0; i < kSettingCount; ++i) {
        const SettingRow& row = kSettings[i];
        SCOPED_TRACE(row.name);
        // Asserted and not just expected, because the next lines write through whichever pointer
        // is set, and a null member pointer must not be used.
        ASSERT_EQ(row.text != nullptr, row.kind == SettingKind::Text);
        ASSERT_EQ(row.number != nullptr, row.kind != SettingKind::Text);
        if (row.text != nullptr) {
            record.*row.text = std::to_string(i);
        } else {
            record.*row.number = i;
        }
        // The lookup has to return the table's own row, not a copy, so the addresses are compared.
        EXPECT_EQ(FindSetting(row.name), &row);
    }
    EXPECT_EQ(FindSetting("mColor3"), nullptr);
    // Names are matched with their case here, unlike the value names in the registry.
    EXPECT_EQ(FindSetting("mcolor1"), nullptr);
    // Written in declaration order, the record must read 0..14 in table order.
    const std::vector<std::string> seen{"mIsCheck1=0",  "mLayerFrom1='1'", "mLayerTo1='2'",    "mLayer1='3'",
                                        "mColor1=4",    "mLType1=5",       "mIsCheckHead=6",   "mColorHead=7",
                                        "mLTypeHead=8", "mIsCheck2=9",     "mLayerFrom2='10'", "mLayerTo2='11'",
                                        "mLayer2='12'", "mColor2=13",      "mLType2=14"};
    EXPECT_EQ(Describe(record), seen);
    // Describe reads through the same table that filled the record, so two rows with swapped
    // members would still look right there. Reading some members by name catches such a swap.
    EXPECT_EQ(record.mIsCheck1, 0);
    EXPECT_EQ(record.mLayerFrom1, "1");
    EXPECT_EQ(record.mColor1, 4);
    EXPECT_EQ(record.mIsCheckHead, 6);
    EXPECT_EQ(record.mLTypeHead, 8);
    EXPECT_EQ(record.mLayer2, "12");
    EXPECT_EQ(record.mLType2, 14);
}

TEST(IsWholeNumberText, TakesBlanksAroundASignedNumberOfAnySizeAndNothingElse) {
    struct Case {
        const char* text;
        bool whole;
    };
    // The form is checked, not the range: 99999999999 does not fit in 32 bits and still passes. A
    // sign has to touch its digits, so "- 1" fails, and the full-width digits are refused as well.
    const Case cases[] = {
        {"12", true},   {" 12 ", true}, {"\t-5\r\n", true}, {"+7", true},    {"99999999999", true}, {"0", true},
        {"", false},    {"   ", false}, {"abc", false},     {"12a", false},  {"1 2", false},        {"-", false},
        {"+-1", false}, {"- 1", false}, {"１２", false},    {"0x10", false}, {"1.5", false},        {"1e3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWholeNumberText(c.text), c.whole) << "'" << c.text << "'";
    }
}

TEST(SwitchOf, IsOnOnlyForTheTextOne) {
    EXPECT_EQ(SwitchOf("1"), 1);
    // The single byte 0x01 is in the list because that is what a stored DWORD 1 turns into when it
    // is read as text.
    for (const char* text : {"0", "", "TRUE", "true", "01", " 1", "1 ", "2", "-1", "\x01", "on"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SwitchOf(text), 0);
    }
}

TEST_F(SettingsLoaderTest, FillsTheRecordFromEachRegistryState) {
    for (const LoaderCase& c : LoaderCases()) {
        SCOPED_TRACE(c.what);
        // The assignment replaces the contents and keeps the object, so the guard still refers to
        // the right registry while stored values, writes and counters start afresh.
        registry = MemoryRegistry();
        c.arrange(registry);
        // Has to come just before the load: a member the loader left alone then keeps a stale
        // value and differs from the expected record.
        Scramble();
        // The load succeeds in each of these cases, even for unknown names and unreadable values.
        EXPECT_TRUE(LoadPlugInSettings());
        PlugInSettingsRecord expected = DefaultRecord();
        // The case applies its changes on top of the defaults, so a case lists only the fields
        // that differ.
        c.expect(expected);
        EXPECT_EQ(Describe(PlugInSettings), Describe(expected));
        EXPECT_EQ(registry.Writes(), c.writes);
        if (c.checkedName != nullptr) {
            EXPECT_EQ(registry.TextOf(kKey, c.checkedName), c.checkedText);
        }
        EXPECT_EQ(registry.KeysOpen(), 0);
        EXPECT_EQ(registry.BadCloses(), 0);
    }
}

TEST_F(SettingsLoaderTest, FirstLoadLeavesAllFifteenDefaultsInTheKey) {
    LoadPlugInSettings();
    EXPECT_EQ(registry.ValueCount(kKey), static_cast<size_t>(kSettingCount));
    for (int i = 0; i < kSettingCount; ++i) {
        SCOPED_TRACE(kNames[i]);
        const auto value = registry.ValueOf(kKey, kNames[i]);
        // Ends the test if the value is missing, since the next lines look inside it.
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, MemoryRegistry::kString);
        // The stored data includes the closing zero byte, as is usual for registry strings.
        EXPECT_EQ(value->data, std::string(kDefaultTexts[i]) + '\0');
    }
    // A second load finds everything and writes nothing more.
    const size_t writes = registry.Writes().size();
    LoadPlugInSettings();
    EXPECT_EQ(registry.Writes().size(), writes);
}

TEST_F(SettingsLoaderTest, ReadOrDefaultWritesTheDefaultOnlyWhenTheValueCannotBeRead) {
    const SettingRow& layer = *FindSetting("mLayer1");
    const std::string otherKey = "SOFTWARE\\Gelvintra\\VEK\\Other";
    // The first argument names a subkey beside the usual one. It does not exist yet, so the
    // default is returned and also written there.
    EXPECT_EQ(ReadSettingOrDefault("Other", layer), "910");
    EXPECT_EQ(registry.TextOf(otherKey, "mLayer1"), "910");
    EXPECT_EQ(registry.Writes().size(), 1u);
    registry.PutString(otherKey, "mLayer1", "");
    EXPECT_EQ(ReadSettingOrDefault("Other", layer), "") << "an empty text is a value";
    // Still the one write from the first call: the empty text put in by the test is not counted,
    // and reading it caused no new write.
    EXPECT_EQ(registry.Writes().size(), 1u);
    EXPECT_EQ(registry.ValueCount(kKey), 0u) << "only the named subkey is touched";
}

TEST_F(SettingsLoaderTest, KeySpelledInAnotherCaseIsTheSameKey) {
    // The key path and the value's name both differ in case from what the loader asks for. The
    // stored 0 differs from the default 1, so the result shows that it was found.
    registry.PutString("software\\gelvintra\\vek\\vortane", "MISCHECK1", "0");
    LoadPlugInSettings();
    EXPECT_EQ(PlugInSettings.mIsCheck1, 0);
}

// One way for the registry to fail. writesExpected counts the writes that got through, so it is 0
// where creating the key or setting a value fails.
struct FailureCase {
    const char* what;
    MemoryRegistry::Failures failures;
    bool stored; // values present before the load
    size_t writesExpected;
};

TEST_F(SettingsLoaderTest, RegistryFailuresStillGiveTheDefaultsAndNeverStopTheLoad) {
    // The four flags stand for open, create, query and set, in this order. Where only reading
    // fails, all fifteen defaults are written over the stored values; where writing fails, the
    // defaults still reach the record.
    const FailureCase cases[] = {
        {"cannot create the key", {false, true, false, false}, false, 0},
        {"cannot set a value", {false, false, false, true}, false, 0},
        {"cannot open, can write", {true, false, false, false}, true, 15},
        {"cannot query, can write", {false, false, true, false}, true, 15},
        {"nothing works", {true, true, true, true}, false, 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        registry = MemoryRegistry();
        if (c.stored) {
            for (int i = 0; i < kSettingCount; ++i) {
                // "0" is not the default of any option, so a load that did read these values would
                // not give the default record.
                registry.PutString(kKey, kNames[i], "0");
            }
        }
        registry.fail = c.failures;
        Scramble();
        EXPECT_TRUE(LoadPlugInSettings());
        EXPECT_EQ(Describe(PlugInSettings), Describe(DefaultRecord()));
        EXPECT_EQ(registry.Writes().size(), c.writesExpected);
        EXPECT_EQ(registry.KeysOpen(), 0) << "a key was left open";
        EXPECT_EQ(registry.KeysOpened(), registry.KeysClosed());
        EXPECT_EQ(registry.BadCloses(), 0);
    }
}

TEST_F(SettingsLoaderTest, EachReadAndWriteOpensAndClosesItsOwnKey) {
    // No key: the first read cannot open it and its write creates it; the 14
    // reads after it open the key, miss the value and write: 1 + 14 * 2 keys.
    LoadPlugInSettings();
    // Fourteen values need one key to read and another to write, which makes 28, and the first
    // needs only the key its write creates.
    EXPECT_EQ(registry.KeysOpened(), 29);
    // All present: 15 reads, each with its own key.
    LoadPlugInSettings();
    // The second load adds 15 to the 29 keys before it. Equal counts of opened and closed keys
    // show that none stays open between reads.
    EXPECT_EQ(registry.KeysOpened(), 44);
    EXPECT_EQ(registry.KeysClosed(), 44);
}

} // namespace
