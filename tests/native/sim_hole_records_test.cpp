#include "host/VekLib.h"
#include "sim/host/host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class SimHoleRecords : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        auto drawing = sim::ParseDrawing(R"({"segments": [{"id": 1}, {"id": 2}],
            "holes": [{"id": 1, "segments": [1], "items": [{"code": 401, "diameter": 10}]},
                      {"id": 2, "segments": [2], "fault": "read"}]})",
                                         error);
        ASSERT_TRUE(drawing) << error;
        host.drawing = *drawing;
        sim::SetCurrentHost(&host);
    }
    void TearDown() override { sim::SetCurrentHost(nullptr); }

    sim::Host host;
};

TEST_F(SimHoleRecords, AReadFollowedByOneFreeIsClean) {
    HoleRecord record{};
    ASSERT_EQ(VekHolGetHoleData(1, &record), 0);
    EXPECT_EQ(host.liveHoleRecords(), 1);
    EXPECT_EQ(VekHoleFreeHoleData(&record), 0);
    EXPECT_EQ(host.liveHoleRecords(), 0);
    EXPECT_TRUE(host.CheckHoleRecords());
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(SimHoleRecords, ManyRecordsAtOnceAreEachTheirOwn) {
    HoleRecord a{};
    HoleRecord b{};
    ASSERT_EQ(VekHolGetHoleData(1, &a), 0);
    ASSERT_EQ(VekHolGetHoleData(1, &b), 0);
    EXPECT_NE(a.items, b.items) << "every read hands out a fresh array";
    EXPECT_EQ(VekHoleFreeHoleData(&b), 0);
    EXPECT_EQ(a.items[0].code, 401u) << "freeing one leaves the other intact";
    EXPECT_EQ(VekHoleFreeHoleData(&a), 0);
    EXPECT_TRUE(host.CheckHoleRecords());
}

TEST_F(SimHoleRecords, ARecordNeverFreedIsALeak) {
    HoleRecord record{};
    ASSERT_EQ(VekHolGetHoleData(1, &record), 0);
    EXPECT_FALSE(host.CheckHoleRecords());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "error: the hole record of hole 1 was never freed");
    EXPECT_EQ(host.liveHoleRecords(), 0) << "the check releases what was left";
}

TEST_F(SimHoleRecords, ReadingIntoAFilledRecordAgainLeaksTheFirstArray) {
    HoleRecord record{};
    ASSERT_EQ(VekHolGetHoleData(1, &record), 0);
    ASSERT_EQ(VekHolGetHoleData(1, &record), 0);
    EXPECT_EQ(VekHoleFreeHoleData(&record), 0);
    EXPECT_FALSE(host.CheckHoleRecords());
    EXPECT_EQ(host.errors, std::vector<std::string>{"error: the hole record of hole 1 was never freed"});
}

TEST_F(SimHoleRecords, FreeingTwiceIsReportedOnce) {
    HoleRecord record{};
    ASSERT_EQ(VekHolGetHoleData(1, &record), 0);
    EXPECT_EQ(VekHoleFreeHoleData(&record), 0);
    EXPECT_EQ(VekHoleFreeHoleData(&record), -1);
    EXPECT_FALSE(host.CheckHoleRecords());
    EXPECT_EQ(host.errors, std::vector<std::string>{"error: the hole record of hole 1 was freed twice"});
    EXPECT_EQ(host.trace.back(), "VekHoleFreeHoleData(record) = -1");
}

TEST_F(SimHoleRecords, FreeingARecordTheHostNeverFilledIsMisuse) {
    HoleRecord zeroed{};
    HoleRecord garbage;
    std::memset(&garbage, 0xCD, sizeof garbage);
    // The read fails and leaves the record as it was: freeing it is misuse too.
    HoleRecord failedRead{};
    ASSERT_EQ(VekHolGetHoleData(2, &failedRead), -1);
    for (HoleRecord* record : {&zeroed, &garbage, &failedRead}) {
        host.errors.clear();
        EXPECT_EQ(VekHoleFreeHoleData(record), -1);
        EXPECT_EQ(host.errors,
                  std::vector<std::string>{"error: a hole record that VekHolGetHoleData never filled was freed"});
    }
    EXPECT_FALSE(host.CheckHoleRecords());
}

TEST_F(SimHoleRecords, ACopyOfAFreedRecordCountsAsFreedTwice) {
    HoleRecord record{};
    ASSERT_EQ(VekHolGetHoleData(1, &record), 0);
    HoleRecord copy = record;
    EXPECT_EQ(VekHoleFreeHoleData(&record), 0);
    EXPECT_EQ(VekHoleFreeHoleData(&copy), -1);
    EXPECT_EQ(host.errors, std::vector<std::string>{"error: the hole record of hole 1 was freed twice"});
}

} // namespace
