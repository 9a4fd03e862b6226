// Tests of the pack planners and their chunk plans on hand-made access units: header and payload sizes
// by stream kind, time stamps, VOBU membership and the VOBU sector counts, and bad input.
#include "dvd/build/PackPlanners.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "dvd/build/PackList.h"
#include "dvd/build/StreamChunkPlans.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using plannertest::EvenUnits;
using plannertest::HandUnit;
using plannertest::kFrameTicks;
using plannertest::PlannerVOB;

// What a cursor's re-planned pack shows.
struct PlannedPack {
    // Sizes are in bytes. A pack fills one 2048-byte sector, and total adds up every segment,
    // including those whose kind has no field here.
    int32_t header = 0;   // the leading header segment
    int32_t stuffing = 0; // stuffing and padding
    int32_t privateHeader = 0;
    int32_t data = 0;
    int32_t total = 0;
    bool hasPTS = false;
    std::vector<uint32_t> units; // unit of every data segment
    // Compared by address with the VOBUs of a PlannerVOB, so it is valid only while that object
    // lives.
    const ProgramStreamEntry* vobu = nullptr;
};

// Flattens each planned pack into one record by walking its segments, so a test can check packs by
// index without holding cursors. An empty list gives an empty vector, on which a per-pack loop
// would check nothing.
std::vector<PlannedPack> PacksOf(PackList& list) {
    std::vector<PlannedPack> packs;
    for (PackCursor pack = list.Begin(); !pack.AtEnd(); pack.Next()) {
        PlannedPack p;
        p.hasPTS = pack.Plan().hasPTS;
        p.vobu = pack.Entry();
        for (SegmentCursor segment = pack.FirstSegment(); !segment.AtEnd(); segment.Next()) {
            const ChunkSegment run = segment.Segment();
            p.total += run.bytes;
            // Header sizes are assigned, so the last such segment wins, while stuffing, padding
            // and data add up over all segments of the pack.
            if (run.kind == kChunkHeader) p.header = run.bytes;
            if (run.kind == kChunkStuffing || run.kind == kChunkPESPadding) p.stuffing += run.bytes;
            if (run.kind == kChunkPrivateHeader) p.privateHeader = run.bytes;
            if (run.kind == kChunkAUData) {
                p.data += run.bytes;
                // One entry per data segment: a pack with the tail of unit 0 and the whole of unit
                // 1 gives {0, 1}.
                p.units.push_back(segment.AUCursor().Iterator().Index());
            }
        }
        packs.push_back(p);
    }
    return packs;
}

// Every VOBU's sector count equals the packs of all lists that belong to it.
void ExpectVOBUCountsMatch(PlannerVOB& p) {
    // Recounts the packs from their own VOBU pointers over every list, because PackCount is one
    // total for all streams. A VOBU that no pack points to reads as 0 through operator[], so its
    // PackCount must be 0 too.
    std::map<const ProgramStreamEntry*, uint32_t> counted;
    for (auto& [key, list] : p.vob.PackLists())
        for (PackCursor pack = list->Begin(); !pack.AtEnd(); pack.Next()) ++counted[pack.Entry()];
    for (size_t i = 0; i < p.VOBUCount(); ++i)
        EXPECT_EQ(p.VOBU(i).PackCount, counted[&p.VOBU(i)]) << "VOBU " << i;
}

// A P picture of `size` bytes at frame i (pictures decoded in display order).
HandUnit Picture(uint32_t size, int i, uint32_t type = 2, uint32_t frameStart = 0) {
    // Presentation and decoding times are equal, both i frames from time 0. The type is 1 for I, 2
    // for P and 3 for B pictures.
    return HandUnit{size, i * kFrameTicks, i * kFrameTicks, kFrameTicks, false, frameStart, type, 3};
}

// Video headers take 23 bytes without stamps, 10 more with them and 3 more in the first pack. The
// room for data is therefore 2048 - 36 = 2012 in a stamped first pack, 2015 in a later stamped one
// and 2025 in a later one without stamps.
TEST(VideoPackPlanner, FirstPackTakesTheIPictureStampsAndLaterPacksCarry2025Bytes) {
    PlannerVOB p(2, 12 * kFrameTicks);
    std::vector<HandUnit> units;
    for (int i = 0; i < 24; ++i)
        units.push_back(Picture(i % 12 == 0 ? 30000 : 9000, i, i % 12 == 0 ? 1 : 2, 12));
    const auto& aus = p.AddStream(kStreamVideo, 0, units);
    PlanVideoPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false));
    std::vector<PlannedPack> packs = PacksOf(*p.vob.FindPackList({kStreamVideo, 0}));

    ASSERT_FALSE(packs.empty());
    EXPECT_EQ(packs[0].header, 36);
    EXPECT_EQ(packs[0].data, 2012);
    EXPECT_TRUE(packs[0].hasPTS);
    EXPECT_EQ(packs[1].header, 23);
    EXPECT_EQ(packs[1].data, 2025);
    EXPECT_FALSE(packs[1].hasPTS);
    int withPTS = 0;
    for (const PlannedPack& pack : packs) {
        EXPECT_EQ(pack.total, 2048);
        // The first pack is recognised by its address in the vector. It has both the stamps and
        // the 3 extra bytes, 33 + 3 = 36.
        EXPECT_EQ(pack.header, (pack.hasPTS ? 33 : 23) + (&pack == &packs[0] ? 3 : 0));
        withPTS += pack.hasPTS ? 1 : 0;
    }
    EXPECT_EQ(withPTS, 2); // one per I picture
    // The second GOP's packs belong to the second VOBU.
    EXPECT_EQ(packs.back().vobu, &p.VOBU(1));
    ExpectVOBUCountsMatch(p);
}

TEST(VideoPackPlanner, IPictureAfterTwoPictureStartsOpensTheNextPack) {
    PlannerVOB p(1, 12 * kFrameTicks);
    const auto& aus = p.AddStream(kStreamVideo, 0, {Picture(100, 0), Picture(100, 1), Picture(5000, 2, 1)});
    PlanVideoPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false));
    std::vector<PlannedPack> packs = PacksOf(*p.vob.FindPackList({kStreamVideo, 0}));
    ASSERT_GE(packs.size(), 2u);
    EXPECT_EQ(packs[0].data, 200);
    EXPECT_FALSE(packs[0].hasPTS);
    // 26 is the plain 23-byte header plus the first pack's 3 bytes, which leaves 1822 bytes to
    // stuff.
    EXPECT_EQ(packs[0].stuffing, 2048 - 26 - 200);
    EXPECT_TRUE(packs[1].hasPTS);
    // The 3 extra bytes are gone after pack 0, so the stamps alone make 23 + 10.
    EXPECT_EQ(packs[1].header, 33);
    EXPECT_EQ(packs[1].units.front(), 2u);
}

TEST(VideoPackPlanner, IPictureAfterAnotherPictureStartOpensTheNextPack) {
    // Pack 1 holds the end of a P picture and the whole of a B picture; the I picture starting behind
    // them would give the pack its stamps, which belong to the first picture that starts in a packet
    // (the B). The pack ends before the I picture, without stamps, and the I picture's pack has them.
    PlannerVOB p(1, 12 * kFrameTicks);
    const auto& aus =
        p.AddStream(kStreamVideo, 0, {Picture(3000, 0), Picture(100, 1, 3), Picture(5000, 2, 1)});
    PlanVideoPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false));
    std::vector<PlannedPack> packs = PacksOf(*p.vob.FindPackList({kStreamVideo, 0}));
    ASSERT_GE(packs.size(), 3u);
    EXPECT_EQ(packs[1].data, 3000 - 2022 + 100);
    EXPECT_FALSE(packs[1].hasPTS);
    EXPECT_EQ(packs[1].units, (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(packs[2].hasPTS);
    EXPECT_EQ(packs[2].header, 33);
    EXPECT_EQ(packs[2].units.front(), 2u);
}

TEST(VideoPackPlanner, IPictureStartPushedOutByTheStampsOpensTheNextPackWithThem) {
    // Pack 1 would take 5 bytes of the I picture with 23 header bytes, none with 33: it ends before
    // the picture, without stamps, and the picture's pack carries them.
    PlannerVOB p(1, 12 * kFrameTicks);
    // Picture 0 fills pack 0 exactly, 26 + 2022 = 2048. Picture 1 then leaves 2025 - 2020 = 5
    // bytes in pack 1, but a header with stamps has room for only 2015, less than picture 1
    // itself.
    const auto& aus = p.AddStream(kStreamVideo, 0, {Picture(2022, 0), Picture(2020, 1), Picture(3000, 2, 1)});
    PlanVideoPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false));
    std::vector<PlannedPack> packs = PacksOf(*p.vob.FindPackList({kStreamVideo, 0}));
    ASSERT_EQ(packs.size(), 4u);
    EXPECT_EQ(packs[1].header, 23);
    EXPECT_EQ(packs[1].data, 2020);
    EXPECT_EQ(packs[1].stuffing, 5);
    EXPECT_FALSE(packs[1].hasPTS);
    EXPECT_TRUE(packs[2].hasPTS);
    EXPECT_EQ(packs[2].header, 33);
    EXPECT_EQ(packs[2].units.front(), 2u);
}

TEST(AudioPackPlanners, EveryPackCarriesAPTS) {
    struct Case {
        int32_t kind;
        uint32_t frame;
        int64_t period;
        int32_t privateHeader;
    };
    // At 27000000 ticks a second the periods are 32 ms for AC-3 and 24 ms for MPEG audio. Every
    // frame is smaller than the data room of a pack; with larger frames some packs could not hold
    // a frame start, and so no PTS.
    const Case cases[] = {
        {kStreamAC3, 1792, 864000, 4}, {kStreamAC3, 768, 864000, 4},  {kStreamAC3, 2000, 864000, 4},
        {kStreamMPA, 1152, 648000, 0}, {kStreamMPA, 1728, 648000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " frames of " + std::to_string(c.frame));
        PlannerVOB p(4, 27000000);
        // The division rounds down: 108000000 / 864000 gives 125 AC-3 frames and 108000000 /
        // 648000 gives 166 MPEG frames, so no frame runs past the last VOBU.
        const auto& aus = p.AddStream(c.kind, 1, EvenUnits(4 * 27000000 / c.period, c.frame, c.period));
        VOBUIterator vobus(p.vob, false);
        if (c.kind == kStreamAC3)
            PlanAC3Packs(p.vob.PackLists(), p.vob, aus, vobus, 1);
        else
            PlanMPAPacks(p.vob.PackLists(), p.vob, aus, vobus, 1);
        PackList& list = *p.vob.FindPackList({c.kind, 1});
        uint64_t bytes = 0;
        for (const PlannedPack& pack : PacksOf(list)) {
            EXPECT_TRUE(pack.hasPTS);
            EXPECT_EQ(pack.total, 2048);
            EXPECT_EQ(pack.privateHeader, c.privateHeader);
            // An upper bound, since a pack may be cut short to let the next one hold a frame
            // start, and the first header is 3 bytes longer. For AC-3 the bound is 2048 - 28 - 4 =
            // 2016.
            EXPECT_LE(pack.data, 2048 - 28 - c.privateHeader);
            bytes += pack.data;
        }
        // Shortening a pack hands its bytes on to the next one; the sum shows that none is lost or
        // planned twice.
        EXPECT_EQ(bytes, aus.TotalSize());
        EXPECT_EQ(list.SCRs().size(), size_t(list.PackCount()));
        ExpectVOBUCountsMatch(p);
    }
}

TEST(AudioPackPlanners, APackWithoutAFrameStartShortensThePacksBefore) {
    // Three 1792-byte frames. The third pack would hold only the tail of the last frame: the second
    // pack is shortened to end before that frame, which leaves it without a frame start, so the first
    // is shortened too. Every pack then starts one byte before its frame.
    PlannerVOB p(1, 27000000);
    const auto& aus = p.AddStream(kStreamAC3, 0, EvenUnits(3, 1792, 864000));
    PlanAC3Packs(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 0);
    std::vector<PlannedPack> packs = PacksOf(*p.vob.FindPackList({kStreamAC3, 0}));
    ASSERT_EQ(packs.size(), 3u);
    // At full size the first two packs would take 2048 - 31 - 4 = 2013 bytes each, leaving 1350
    // bytes from inside the last frame, which starts at 3584. The cuts move to 1791 and 3583, one
    // byte ahead of a frame, and the three payloads still add up to 3 * 1792 = 5376.
    const int32_t payloads[] = {1791, 1792, 1793};
    const int32_t headers[] = {31, 31, 28}; // the buffer extension while the first frame is under the cursor
    for (size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i].data, payloads[i]) << i;
        EXPECT_EQ(packs[i].header, headers[i]) << i;
        EXPECT_TRUE(packs[i].hasPTS) << i;
    }
    EXPECT_EQ(p.VOBU(0).PackCount, 3u);
}

TEST(AudioPackPlanners, MPEGAudioStartsEveryVOBUWithAWholeFrame) {
    PlannerVOB p(4, 27000000);
    // VOBU boundaries fall at 41.67, 83.33 and exactly 125 frames, so the rule is tried both where
    // a boundary cuts a frame and where it meets a frame start.
    const auto& aus = p.AddStream(kStreamMPA, 0, EvenUnits(160, 1152, 648000));
    PlanMPAPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 0);
    PackList& list = *p.vob.FindPackList({kStreamMPA, 0});
    const ProgramStreamEntry* previous = nullptr;
    for (PackCursor pack = list.Begin(); !pack.AtEnd(); pack.Next()) {
        // Only a change of VOBU is checked. Offset 0 means that the pack's first data byte is the
        // first byte of a frame.
        if (previous != nullptr && pack.Entry() != previous) {
            EXPECT_EQ(pack.AUCursor().Offset(), 0) << pack.Index();
        }
        previous = pack.Entry();
    }
}

TEST(AudioPackPlanners, PCMAndDTSPacksCarryTheirFixedPayload) {
    struct Case {
        int32_t kind;
        uint16_t bits;
        uint32_t frame; // LPCM: 1/600 s of stereo samples; DTS: the frame
        int frames;
        int32_t payload;
    };
    // The frame counts make each stream an exact multiple of the payload, so the last pack is full
    // too: 251 * 320 = 40 * 2008, and 40 * 1006 = 20 * 2012. All streams also end inside the first
    // one-second VOBU, so no boundary can cut a pack short.
    const Case cases[] = {
        {kStreamPCM, 16, 320, 251, 2008}, {kStreamPCM, 24, 480, 167, 2004}, {kStreamPCM, 20, 400, 201, 2010},
        {kStreamDTS, 0, 2013, 40, 2013},  {kStreamDTS, 0, 1006, 40, 2012},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " payload " + std::to_string(c.payload));
        PlannerVOB p(2, 27000000);
        auto& aus =
            p.AddStream(c.kind, 0, EvenUnits(c.frames, c.frame, c.kind == kStreamPCM ? 45000 : 288000));
        VOBUIterator vobus(p.vob, false);
        if (c.kind == kStreamPCM) {
            PCMCodingMode mode;
            mode.SetBits(c.bits, 1);
            mode.SetChannels(2, 1);
            // The sample format must be on the list before planning; the payload differs with the
            // sample size.
            aus.SetCodingMode(mode);
            PCMPackPlanner planner(p.vob.PackLists(), p.vob, aus, vobus, 0);
            // Building the planner directly lets the test read its payload before any pack is
            // planned.
            EXPECT_EQ(planner.FixedPayload(), c.payload);
            RunPackPlanner(planner);
        } else {
            DTSPackPlanner planner(p.vob.PackLists(), p.vob, aus, vobus, 0);
            EXPECT_EQ(planner.FixedPayload(), c.payload);
            RunPackPlanner(planner);
        }
        std::vector<PlannedPack> packs = PacksOf(*p.vob.FindPackList({c.kind, 0}));
        ASSERT_FALSE(packs.empty());
        for (const PlannedPack& pack : packs) {
            EXPECT_EQ(pack.data, c.payload);
            EXPECT_TRUE(pack.hasPTS);
            EXPECT_EQ(pack.total, 2048);
        }
        // A 2013-byte frame fills the payload alone, while 1006-byte frames go two to a pack and
        // give 20 packs for 40 frames.
        if (c.payload == 2013) {
            EXPECT_EQ(packs.size(), size_t(c.frames)); // one frame per pack
        }
    }
}

TEST(AudioPackPlanners, BadAudioParametersAreRefused) {
    PlannerVOB p(1, 27000000);
    // 1000 bytes is not a frame size the planner takes, unlike the 1006 and 2013 used above.
    auto& dts = p.AddStream(kStreamDTS, 0, EvenUnits(4, 1000, 288000));
    EXPECT_EQ(plannertest::ErrorText(
                  [&] { PlanDTSPacks(p.vob.PackLists(), p.vob, dts, VOBUIterator(p.vob, false), 0); }),
              "Illegal DTS data rate.");
    auto& pcm = p.AddStream(kStreamPCM, 1, EvenUnits(4, 320, 45000));
    // The first pass has 0 channels with 16 bits, the second 2 channels with 0 bits. Either zero
    // must end in the same error.
    for (uint16_t channels : {0, 2}) {
        PCMCodingMode mode;
        mode.SetChannels(channels, 1);
        mode.SetBits(channels == 0 ? 16 : 0, 1);
        pcm.SetCodingMode(mode);
        EXPECT_EQ(plannertest::ErrorText(
                      [&] { PlanPCMPacks(p.vob.PackLists(), p.vob, pcm, VOBUIterator(p.vob, false), 1); }),
                  "Illegal LPCM sample size.");
    }
}

TEST(SPUPackPlanner, PacksNeverMixUnitsAndOnlyUnitStartsCarryAPTS) {
    PlannerVOB p(2, 27000000);
    // The units need 2, 1 and 3 packs. The first splits into 2016 + 984 bytes and the last into
    // 2019 + 2024 + 57; the 500-byte unit has a pack to itself although the pack before it has
    // room left.
    const std::vector<HandUnit> units = {
        {3000, 0, 0, 900000}, {500, 1000000, 1000000, 900000}, {4100, 30000000, 30000000, 900000}};
    const auto& aus = p.AddStream(kStreamSPU, 3, units);
    PlanSPUPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 3);
    std::vector<PlannedPack> packs = PacksOf(*p.vob.FindPackList({kStreamSPU, 3}));
    ASSERT_EQ(packs.size(), 6u);
    // 23 bytes, 5 more for a PTS and 3 more in the first pack. Unlike the AC-3 case above, pack 1
    // lacks those 3 bytes although it still holds the first unit.
    const int32_t headers[] = {31, 23, 28, 28, 23, 23};
    const bool pts[] = {true, false, true, true, false, false};
    for (size_t i = 0; i < packs.size(); ++i) {
        SCOPED_TRACE(i);
        // A single data segment proves that the pack holds bytes of one unit only.
        ASSERT_EQ(packs[i].units.size(), 1u);
        EXPECT_EQ(packs[i].header, headers[i]);
        EXPECT_EQ(packs[i].hasPTS, pts[i]);
        EXPECT_EQ(packs[i].privateHeader, 1);
    }
    EXPECT_EQ(packs[0].data, 2048 - 31 - 1);
    // The last unit starts at 30000000, past the second VOBU's start at 27000000.
    EXPECT_EQ(packs[5].vobu, &p.VOBU(1));
}

TEST(NAVPackPlanner, OnePackPerVOBU) {
    PlannerVOB p(5, 27000000 / 2);
    // The unit period equals the VOBU length, so exactly one NAV unit falls into each VOBU.
    const auto& aus = p.AddStream(kStreamNAV, 0, EvenUnits(5, kNavAccessUnitBytes, 27000000 / 2));
    PlanNAVPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false));
    std::vector<PlannedPack> packs = PacksOf(*p.vob.FindPackList({kStreamNAV, 0}));
    ASSERT_EQ(packs.size(), 5u);
    for (size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i].vobu, &p.VOBU(i));
        EXPECT_EQ(packs[i].header, 44);
        EXPECT_EQ(packs[i].privateHeader, 1);
        EXPECT_EQ(packs[i].data, 979);
        // The three sizes above make 44 + 1 + 979 = 1024 bytes, so the total also covers 1024
        // bytes that they do not show.
        EXPECT_EQ(packs[i].total, 2048);
        EXPECT_EQ(p.VOBU(i).PackCount, 1u);
    }
}

// Each block builds its own PlannerVOB, so a plan broken off by an error cannot affect the next
// case.
TEST(PackPlanners, BadStreamsGiveTheirErrorsInsteadOfLooping) {
    {
        PlannerVOB p(1, 27000000);
        // A picture without bytes cannot move the cursor forward, so the planner has to raise an
        // error or it would plan the same spot forever.
        const auto& aus = p.AddStream(kStreamVideo, 0, {Picture(0, 0, 1), Picture(500, 1)});
        EXPECT_EQ(plannertest::ErrorText(
                      [&] { PlanVideoPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false)); }),
                  "Adding empty chunk.");
    }
    {
        PlannerVOB p(1, 27000000);
        const auto& aus = p.AddStream(kStreamAC3, 0, {HandUnit{0, 0, 0, 864000}});
        EXPECT_EQ(plannertest::ErrorText(
                      [&] { PlanAC3Packs(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 0); }),
                  "Adding empty chunk.");
    }
    {
        // Frames larger than a pack: the packs without a frame start are kept, the plan ends.
        PlannerVOB p(2, 27000000);
        // A 5000-byte frame spans more than two packs, so no shortening can give every pack a
        // frame start. Only the byte sum is checked: all 100000 bytes must be planned once.
        const auto& aus = p.AddStream(kStreamAC3, 0, EvenUnits(20, 5000, 864000));
        PlanAC3Packs(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 0);
        uint64_t bytes = 0;
        for (const PlannedPack& pack : PacksOf(*p.vob.FindPackList({kStreamAC3, 0}))) bytes += pack.data;
        EXPECT_EQ(bytes, aus.TotalSize());
    }
    {
        PlannerVOB p(2, 27000000);
        // Three units meet two VOBUs: the third starts at 54000000, where the VOB ends, so there
        // is no VOBU left for its pack.
        const auto& aus = p.AddStream(kStreamNAV, 0, EvenUnits(3, kNavAccessUnitBytes, 27000000));
        EXPECT_EQ(plannertest::ErrorText(
                      [&] { PlanNAVPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false)); }),
                  "VOBUIterator dereferenced at its end.");
    }
}

} // namespace
