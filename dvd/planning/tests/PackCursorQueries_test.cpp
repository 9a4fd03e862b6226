// Tests of the questions the data packer asks of a pack cursor: first and last pack, the number of the
// first unit that starts in the pack (and its LPCM frame number), the units that start in it and the
// bytes before the first of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/build/PackList.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/tests/PackTestStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using packtest::FixedChunkPlan;
using packtest::HandAUList;
using packtest::UnitsOfSizes;

// Header bytes (pack and packet header) and private header bytes of the packs planned here.
constexpr int32_t kQueryHeader = 20;
constexpr int32_t kQueryPrivate = 4;
constexpr int32_t kQueryFullPayload = 2048 - kQueryHeader - kQueryPrivate; // 2024

// Plans the list's packs in one VOBU, pack i with payloads[i] access-unit bytes when given, else the
// full payload, until the units are packed.
void PlanQueryPacks(PackList& list, ProgramStreamEntry& vobu, const std::vector<int32_t>& payloads) {
    std::unique_ptr<ChunkPlan> plan = list.Prototype().Clone();
    AUByteCursor cursor(list.AUs().Begin());
    for (size_t i = 0; !cursor.Iterator().AtEnd(); ++i) {
        plan->Plan(&vobu, cursor, i < payloads.size() ? payloads[i] : kQueryFullPayload);
        list.AppendPack(plan->auBytes, &vobu);
        cursor.Advance(plan->auBytes);
    }
    list.ResizeSCRs(uint32_t(list.PackCount()));
}

struct PackQueries {
    bool first;
    bool last;
    uint32_t unitNumber;
    int32_t unitCount;
    int32_t firstUnitOffset;
};

TEST(PackCursorQueries, UnitsStartingInEachPackAndTheBytesBeforeTheFirst) {
    // Units of 3000, 1000, 500 and 4000 bytes; the first pack takes 2020 bytes, so that 4 bytes of
    // stuffing follow its header.
    HandAUList aus(kStreamAC3, UnitsOfSizes({3000, 1000, 500, 4000}));
    PackList list(aus, nullptr, std::make_unique<FixedChunkPlan>(kQueryHeader, kQueryPrivate, INT64_MAX));
    ProgramStreamEntry vobu;
    PlanQueryPacks(list, vobu, {2020});
    ASSERT_EQ(list.PackCount(), 5);

    const std::vector<PackQueries> expected = {
        // Header 20, stuffing 4, private header 4, then unit 0 from its first byte.
        {true, false, 0, 1, 28},
        // 980 bytes of unit 0 before unit 1 begins: 24 + 980; units 1 and 2 start here.
        {false, false, 1, 2, 1004},
        // The pack begins 44 bytes into unit 2; unit 3 starts after its 456 remaining bytes.
        {false, false, 3, 1, 480},
        // Inside unit 3 throughout: no unit starts.
        {false, false, 4, 0, 0},
        // The last 408 bytes of unit 3 and padding.
        {false, true, 4, 0, 0},
    };
    PackCursor c = list.Begin();
    for (size_t i = 0; i < expected.size(); ++i, c.Next()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.IsFirstPack(), expected[i].first);
        EXPECT_EQ(c.IsLastPack(), expected[i].last);
        EXPECT_EQ(c.CurrentUnitNumber(), expected[i].unitNumber);
        EXPECT_EQ(c.UnitCount(), expected[i].unitCount);
        EXPECT_EQ(c.FirstUnitOffset(), expected[i].firstUnitOffset);
    }
    // Past the last pack: none of the questions reads beyond the list.
    ASSERT_TRUE(c.AtEnd());
    EXPECT_FALSE(c.IsFirstPack());
    EXPECT_FALSE(c.IsLastPack());
    EXPECT_EQ(c.UnitCount(), 0);
    EXPECT_EQ(c.FirstUnitOffset(), 0);
    // Walking back re-plans the packs to the same answers.
    c.Prev();
    c.Prev();
    EXPECT_EQ(c.CurrentUnitNumber(), 4u);
    c.Prev();
    EXPECT_EQ(c.FirstUnitOffset(), 480);
    EXPECT_EQ(c.UnitCount(), 1);
}

TEST(PackCursorQueries, LpcmFrameNumberCountsUnitsModuloTwenty) {
    struct Case {
        uint32_t unitSize;
        uint32_t pack;
        uint32_t unitNumber;
        uint32_t frameNumber;
    };
    // Packs of 2024 bytes: units of 1012 bytes put every pack start on a unit's first byte (pack k at
    // unit 2k); units of 1000 bytes put pack 10 240 bytes into unit 20 and pack 15 360 bytes into unit 30.
    const Case cases[] = {
        {1012, 0, 0, 0}, {1012, 9, 18, 18}, {1012, 10, 20, 0}, {1000, 10, 21, 1}, {1000, 15, 31, 11},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.unitSize * 100 + k.pack);
        HandAUList aus(kStreamAPCM48, UnitsOfSizes(std::vector<uint32_t>(40, k.unitSize)));
        PackList list(aus, nullptr, std::make_unique<FixedChunkPlan>(kQueryHeader, kQueryPrivate, INT64_MAX));
        ProgramStreamEntry vobu;
        PlanQueryPacks(list, vobu, {});
        PackCursor c = list.Begin();
        for (uint32_t i = 0; i < k.pack; ++i) c.Next();
        EXPECT_EQ(c.CurrentUnitNumber(), k.unitNumber);
        EXPECT_EQ(c.LpcmFrameNumber(), k.frameNumber);
    }
}

TEST(PackCursorQueries, AnEmptyListHasNeitherAFirstNorALastPack) {
    HandAUList aus(kStreamAC3, UnitsOfSizes({}));
    PackList list(aus, nullptr, std::make_unique<FixedChunkPlan>(kQueryHeader, kQueryPrivate, INT64_MAX));
    PackCursor c = list.Begin();
    EXPECT_FALSE(c.IsFirstPack());
    EXPECT_FALSE(c.IsLastPack());
    EXPECT_EQ(c.CurrentUnitNumber(), 0u);
    EXPECT_EQ(c.UnitCount(), 0);
    EXPECT_EQ(c.FirstUnitOffset(), 0);

    // One pack: both first and last.
    HandAUList one(kStreamAC3, UnitsOfSizes({100}));
    PackList single(one, nullptr, std::make_unique<FixedChunkPlan>(kQueryHeader, kQueryPrivate, INT64_MAX));
    ProgramStreamEntry vobu;
    PlanQueryPacks(single, vobu, {});
    PackCursor p = single.Begin();
    EXPECT_TRUE(p.IsFirstPack());
    EXPECT_TRUE(p.IsLastPack());
    EXPECT_EQ(p.FirstUnitOffset(), kQueryHeader + kQueryPrivate);
}

TEST(PackCursorQueries, AZeroSizeUnitRaisesThePlansErrorInsteadOfAnAnswer) {
    HandAUList aus(kStreamAC3, UnitsOfSizes({0, 100}));
    PackList list(aus, nullptr, std::make_unique<FixedChunkPlan>(kQueryHeader, kQueryPrivate, INT64_MAX));
    ProgramStreamEntry vobu;
    list.AppendPack(100, &vobu);
    list.ResizeSCRs(1);
    PackCursor c = list.Begin();
    EXPECT_TRUE(c.IsFirstPack());
    EXPECT_EQ(c.CurrentUnitNumber(), 0u);
    for (int query = 0; query < 2; ++query) {
        try {
            if (query == 0)
                (void)c.UnitCount();
            else
                (void)c.FirstUnitOffset();
            ADD_FAILURE() << "no error";
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetError(), -1);
            EXPECT_STREQ(e.what(), "Adding empty chunk.");
        }
    }
}

} // namespace
