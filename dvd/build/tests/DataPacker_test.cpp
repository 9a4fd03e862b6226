// Tests of the data packer: the bytes of video, audio, LPCM, subpicture and DIVX packs checked against
// the program-stream and DVD-Video layouts, the payload checks and the read errors.
#include "dvd/build/DataPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/PackList.h"
#include "dvd/build/PackPlanners.h"
#include "dvd/build/tests/PackerTestReader.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using packertest::MemoryReader;
using plannertest::EvenUnits;
using plannertest::HandUnit;
using plannertest::kFrameTicks;
using plannertest::PlannerVOB;

// Durations here count a 27 MHz clock: 27,000,000 x 0.032 = 864,000. Forty such frames, as two of
// the tests use, last 1.28 s.
constexpr int64_t kAC3FrameTicks = 864000; // 32 ms
// The sum of the picture sizes TwoGOPs lays out: 30,000 + 11 x 9,000 = 129,000 bytes per GOP,
// 258,000 for both. A source buffer has to be this long, or the second GOP at byte 129,000 would
// lie outside it.
constexpr size_t kTwoGOPBytes = 2 * (30000 + 11 * 9000);

// Where a data pack's parts lie, read from its own headers (MPEG-2 program stream layout).
struct PackLayout {
    // Both offsets count from the first byte of the pack, and pesEnd is one past the last byte, so
    // pesEnd minus the payload start is the payload length.
    uint32_t pesEnd = 0;      // end of the PES packet (its length field)
    uint32_t afterHeader = 0; // first byte after the PES header (and its stuffing)
    uint8_t scrambling = 0;   // PES scrambling_control
    uint8_t streamId = 0;
};

// Assumes the PES packet follows the 14-byte pack header directly, which puts the stream id at
// byte 17 and the length at 18 and 19. The length counts from byte 20: a stored 0x07EC is 2028, so
// the packet ends at 2048, the full pack. Byte 22 gives the size of the optional header fields
// that start at byte 23.
PackLayout LayoutOf(const uint8_t* pack) {
    PackLayout layout;
    layout.pesEnd = 20u + (uint32_t{pack[18]} << 8 | pack[19]);
    layout.afterHeader = 23u + pack[22];
    layout.scrambling = static_cast<uint8_t>((pack[20] >> 4) & 3);
    layout.streamId = pack[17];
    return layout;
}

// Builds a source in which a frame start can be recognised: each frame opens with the two given
// bytes and the rest is 0x5A, so a pointer that misses a start reads the wrong value. Frames must
// be at least two bytes long.
std::vector<uint8_t> FramedStream(uint32_t frames, uint32_t frameBytes, uint8_t first, uint8_t second) {
    std::vector<uint8_t> bytes(size_t{frames} * frameBytes, 0x5A);
    for (uint32_t i = 0; i < frames; ++i) {
        bytes[size_t{i} * frameBytes] = first;
        bytes[size_t{i} * frameBytes + 1] = second;
    }
    return bytes;
}

// Both time fields get i x kFrameTicks and the duration is one frame, so consecutive pictures join
// without a gap or reordering.
HandUnit PackerPicture(uint32_t size, int i, uint32_t type = 2, bool sequenceEnd = false) {
    return HandUnit{size, i * kFrameTicks, i * kFrameTicks, kFrameTicks, sequenceEnd, 12, type, 3};
}

// Pictures 0 and 12 are the large ones of type 1, the other 22 are of type 2. Tests pair this with
// a VOB made with 12 * kFrameTicks, so each GOP fills one VOBU.
std::vector<HandUnit> TwoGOPs(bool sequenceEnd) {
    std::vector<HandUnit> units;
    for (int i = 0; i < 24; ++i)
        units.push_back(PackerPicture(i % 12 == 0 ? 30000 : 9000, i, i % 12 == 0 ? 1 : 2));
    // Just the last picture carries the flag. With it set, the packer has four more bytes to write
    // than the source holds.
    units.back().sequenceEnd = sequenceEnd;
    return units;
}

// Joins code and message so that one comparison checks both. It takes the base class, so it serves
// pgc_error as well.
std::string PackerErrorText(const KV_X& e) {
    return std::to_string(e.GetError()) + " " + e.what();
}

// The expected frame count and pointer are worked out anew for each pack from the stream offset
// the reader recorded, independently of what the pack list says.
TEST(DataPacker, AC3PacksCountTheFramesStartingInThemAndPointAtTheFirst) {
    constexpr uint32_t kFrame = 1280;
    PlannerVOB p(2, 27000000);
    const auto& aus = p.AddStream(kStreamAC3, 2, EvenUnits(40, kFrame, kAC3FrameTicks));
    PlanAC3Packs(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 2);
    PackList& list = *p.vob.FindPackList({kStreamAC3, 2});
    MemoryReader reader(FramedStream(40, kFrame, 0x0B, 0x77));
    CDataPacker packer;
    bool sawTailAndTwo = false;
    for (PackCursor pack = list.Begin(); !pack.AtEnd(); pack.Next()) {
        uint8_t buffer[2048];
        // A non-zero fill makes a header byte that Pack fails to write show up as 0xEE, where a
        // cleared buffer could hide it behind an expected zero. It also wipes what the previous
        // pack left.
        std::memset(buffer, 0xEE, sizeof(buffer));
        packer.Pack(pack, 0, buffer, &reader);
        const PackLayout layout = LayoutOf(buffer);
        SCOPED_TRACE("pack " + std::to_string(pack.Index()));
        ASSERT_EQ(0, std::memcmp(buffer, "\x00\x00\x01\xBA", 4));
        EXPECT_EQ(layout.streamId, 0xBD);
        const uint8_t* sub = buffer + layout.afterHeader;
        EXPECT_EQ(sub[0], 0x82);
        // Four bytes come between the PES header and the audio: the sub-stream id (0x80 + stream
        // 2), the frame count and a two-byte pointer.
        const uint32_t payloadStart = layout.afterHeader + 4;
        const uint64_t offset = reader.offsets.back();
        const uint64_t length = layout.pesEnd - payloadStart;
        // Frames whose first byte lies in [offset, offset + length).
        const uint64_t firstFrame = (offset + kFrame - 1) / kFrame;
        // Rounding up both ends counts frame starts, not frames touched. With offset 2000 and
        // length 2000, firstFrame is 2 and endFrame is 4: frames 2 and 3 start at 2560 and 3840,
        // so the count is 2, and the tail of frame 1 is left out.
        const uint64_t endFrame = (offset + length + kFrame - 1) / kFrame;
        EXPECT_EQ(sub[1], endFrame - firstFrame);
        const uint32_t pointer = uint32_t{sub[2]} << 8 | sub[3];
        // A pack that holds just the tail of a frame has no start to point at, so its pointer is
        // left unchecked.
        if (endFrame > firstFrame) {
            // The pointer counts from its own last byte to the frame's first byte.
            const uint32_t at = layout.afterHeader + 3 + pointer;
            // In the example with offset 2000, frame 2 lies 2560 - 2000 = 560 bytes into the
            // payload and the pointer must be 561. A pointer of 1 means the first payload byte.
            EXPECT_EQ(at, payloadStart + firstFrame * kFrame - offset);
            EXPECT_EQ(buffer[at], 0x0B);
            EXPECT_EQ(buffer[at + 1], 0x77);
        }
        if (offset % kFrame != 0 && endFrame - firstFrame == 2) sawTailAndTwo = true;
    }
    // Proves that the loop met the hardest case, a pack opening inside a frame and holding two
    // further starts. Without this the checks could pass on simpler packs alone.
    EXPECT_TRUE(sawTailAndTwo);
}

// The pack plan is the same 24-bit stereo one for each case. The coding bytes must follow the
// parameters the reader reports, so changing reader.lpcm alone has to change the header.
TEST(DataPacker, LPCMHeaderStatesTheCodingAndTheFrameNumber) {
    struct Case {
        LPCMParameters params;
        uint8_t byte1High; // emphasis and mute bits
        // Bits 7-6 hold the sample size (16, 20, 24 bits as 0, 1, 2), bits 5-4 the sampling rate
        // and bits 2-0 the channels less one. Six channels of 20 bits at 48 kHz give 01 00 0 101,
        // which is 0x45.
        uint8_t byte2;
        // The last parameter passes through unchanged, as the 0x12 case shows against the 0x80 of
        // the others.
        uint8_t byte3;
    };
    const Case cases[] = {
        {{2, 96000, false, false, 24, 0x80}, 0x00, 0x91, 0x80},
        {{2, 48000, false, false, 16, 0x80}, 0x00, 0x01, 0x80},
        {{6, 48000, false, false, 20, 0x12}, 0x00, 0x45, 0x12},
        {{1, 44100, true, true, 16, 0x80}, 0xC0, 0x10, 0x80},
    };
    // 96,000 / 600 = 160 samples, times 2 channels, times 3 bytes. 600 units of 45,000 ticks make
    // exactly one second.
    constexpr uint32_t kUnit = 960; // 1/600 s of 96 kHz 24-bit stereo
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.byte2));
        PlannerVOB p(2, 27000000);
        auto& aus = p.AddStream(kStreamPCM, 1, EvenUnits(600, kUnit, 45000));
        PCMCodingMode mode;
        mode.SetBits(24, 1);
        mode.SetChannels(2, 1);
        aus.SetCodingMode(mode);
        PlanPCMPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 1);
        PackList& list = *p.vob.FindPackList({kStreamPCM, 1});
        MemoryReader reader(std::vector<uint8_t>(600 * kUnit, 0x11));
        reader.lpcm = c.params;
        CDataPacker packer;
        bool pastTwenty = false;
        for (PackCursor pack = list.Begin(); !pack.AtEnd(); pack.Next()) {
            uint8_t buffer[2048] = {};
            packer.Pack(pack, 0, buffer, &reader);
            const uint8_t* sub = buffer + LayoutOf(buffer).afterHeader;
            ASSERT_EQ(sub[0], 0xA1);
            // The first unit starting in this pack, rounded up as for AC-3: offset 2000 lies
            // inside unit 2, so the answer is 3.
            const uint64_t firstUnit = (reader.offsets.back() + kUnit - 1) / kUnit;
            // The number runs from 0 to 19 and starts over, so unit 41 is stored as 1. It shares
            // its byte with the emphasis and mute bits, hence the two masks.
            EXPECT_EQ(sub[4] & 0x1F, firstUnit % 20);
            EXPECT_EQ(sub[4] & 0xC0, c.byte1High);
            EXPECT_EQ(sub[5], c.byte2);
            EXPECT_EQ(sub[6], c.byte3);
            // Reaching unit 40 means the number has started over twice, so the modulo is really
            // exercised.
            pastTwenty = pastTwenty || firstUnit >= 40;
        }
        EXPECT_TRUE(pastTwenty);
    }
}

// Stream numbers 9 and 33 exceed what the id bits can hold, so these cases show the number being
// cut to its low bits.
TEST(DataPacker, StreamIdsOfMPEGAudioSubpictureAndDIVX) {
    PlannerVOB p(2, 27000000);
    const auto& mpa = p.AddStream(kStreamMPA, 9, EvenUnits(10, 576, 648000));
    PlanMPAPacks(p.vob.PackLists(), p.vob, mpa, VOBUIterator(p.vob, false), 9);
    const auto& spu = p.AddStream(kStreamSPU, 33, {{3000, 0, 0, 900000}});
    PlanSPUPacks(p.vob.PackLists(), p.vob, spu, VOBUIterator(p.vob, false), 33);
    const auto& divx = p.AddStream(kStreamDIVX, 0, EvenUnits(2, 1500, 27000000));
    PlanDIVXPacks(p.vob.PackLists(), p.vob, divx, VOBUIterator(p.vob, false));
    CDataPacker packer;
    // No source bytes are needed, as the checks look at ids that the packer writes itself.
    MemoryReader reader({});
    uint8_t buffer[2048] = {};

    PackCursor mpaPack = p.vob.FindPackList({kStreamMPA, 9})->Begin();
    packer.Pack(mpaPack, 0, buffer, &reader);
    EXPECT_EQ(buffer[17], 0xC1); // 0xC0 | (9 & 7)

    PackCursor spuPack = p.vob.FindPackList({kStreamSPU, 33})->Begin();
    packer.Pack(spuPack, 0, buffer, &reader);
    EXPECT_EQ(buffer[17], 0xBD);
    // 0x20 | (33 & 31) gives 0x21. The PES stream id is the shared private one, so this byte is
    // what tells subpicture streams apart.
    EXPECT_EQ(buffer[LayoutOf(buffer).afterHeader], 0x21);

    PackCursor divxPack = p.vob.FindPackList({kStreamDIVX, 0})->Begin();
    packer.Pack(divxPack, 0, buffer, &reader);
    // A DIVX pack has 0xFF as its sub-stream id and then an eight-byte signature, both ahead of
    // the data.
    const uint32_t at = LayoutOf(buffer).afterHeader;
    EXPECT_EQ(buffer[17], 0xBD);
    EXPECT_EQ(buffer[at], 0xFF);
    EXPECT_EQ(0, std::memcmp(buffer + at + 1, "\x44\x49\x56\x58\x31\x2E\x30\x23", 8));
}

TEST(DataPacker, ScramblingBitsAreTheLowTwoBitsGiven) {
    PlannerVOB p(2, 27000000);
    const auto& aus = p.AddStream(kStreamAC3, 0, EvenUnits(10, 1280, kAC3FrameTicks));
    PlanAC3Packs(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 0);
    CDataPacker packer;
    // Mark 5 is the one that needs masking: 5 & 3 = 1. Shifted unmasked into byte 20 it would
    // reach bit 6 and spoil the '10' marker checked below.
    for (uint8_t mark : {0, 1, 2, 3, 5}) {
        MemoryReader reader({});
        PackCursor pack = p.vob.FindPackList({kStreamAC3, 0})->Begin();
        uint8_t buffer[2048] = {};
        packer.Pack(pack, mark, buffer, &reader);
        EXPECT_EQ(LayoutOf(buffer).scrambling, mark & 3);
        EXPECT_EQ(buffer[20] & 0xC0, 0x80); // the '10' marker bits stay
    }
}

TEST(DataPacker, VideoPacksMustOpenEachVOBUWithAStartCode) {
    struct Case {
        std::vector<uint8_t> start;
        int32_t code; // 0: packs fine
    };
    // One zero before the 01 is too few, and extra zeros are accepted. A start code one byte late
    // fails, since the data must open with zeros. A run of 21 zeros passes even though no 01
    // follows it.
    const Case cases[] = {
        {{0x00, 0x01, 0xB3}, -20402},        {{0x00, 0x00, 0x01, 0xB3}, 0},
        {{0x00, 0x00, 0x00, 0x01, 0xB3}, 0}, {std::vector<uint8_t>(21, 0x00), 0},
        {{0x01, 0x00, 0x00, 0x01}, -20402},  {{0x00, 0x00, 0x02, 0x01}, -20402},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.size());
        PlannerVOB p(2, 12 * kFrameTicks);
        const auto& aus = p.AddStream(kStreamVideo, 0, TwoGOPs(false));
        PlanVideoPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false));
        std::vector<uint8_t> bytes(kTwoGOPBytes, 0x33);
        std::copy(c.start.begin(), c.start.end(), bytes.begin());
        MemoryReader reader(bytes);
        // The check keeps its state in the class, not the object, so a new packer alone would
        // inherit what an earlier case left behind.
        CDataPacker::ResetGOPCheck();
        CDataPacker packer;
        PackCursor pack = p.vob.FindPackList({kStreamVideo, 0})->Begin();
        uint8_t buffer[2048] = {};
        if (c.code == 0) {
            EXPECT_NO_THROW(packer.Pack(pack, 0, buffer, &reader));
            EXPECT_EQ(buffer[17], 0xE0);
            continue;
        }
        try {
            packer.Pack(pack, 0, buffer, &reader);
            ADD_FAILURE() << "no error";
        } catch (const pgc_error& e) {
            EXPECT_EQ(PackerErrorText(e),
                      "-20402 Failed to find a sequence start code at the start of a GOP");
        }
    }
}

// Packs inside a VOBU open in the 0x33 fill, which the start-code check would reject, so the loop
// succeeds only if the check skips them.
TEST(DataPacker, OnlyTheFirstVideoPackOfAVOBUIsChecked) {
    PlannerVOB p(2, 12 * kFrameTicks);
    const auto& aus = p.AddStream(kStreamVideo, 0, TwoGOPs(true));
    PlanVideoPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false));
    // The second GOP starts at byte 30000 + 11 x 9000 of the stream.
    std::vector<uint8_t> bytes(kTwoGOPBytes, 0x33);
    const uint8_t code[] = {0x00, 0x00, 0x01, 0xB3};
    std::copy(code, code + 4, bytes.begin());
    std::copy(code, code + 4, bytes.begin() + 30000 + 11 * 9000);
    MemoryReader reader(bytes);
    CDataPacker::ResetGOPCheck();
    CDataPacker packer;
    PackList& list = *p.vob.FindPackList({kStreamVideo, 0});
    // Declared outside the loop because the last pack's bytes are examined after it. The source
    // ends in 0x33, so the end code found there must come from the packer.
    uint8_t buffer[2048] = {};
    for (PackCursor pack = list.Begin(); !pack.AtEnd(); pack.Next())
        ASSERT_NO_THROW(packer.Pack(pack, 0, buffer, &reader));
    // The last pack ends its PES packet with the sequence end code.
    const PackLayout layout = LayoutOf(buffer);
    EXPECT_EQ(0, std::memcmp(buffer + layout.pesEnd - 4, "\x00\x00\x01\xB7", 4));
}

// The GOP header's fourth byte after its start code: the last time-code bit, then closed_gop (0x40)
// and broken_link (0x20).
TEST(DataPacker, AnOpenFirstGOPOfAVOBIsMarkedBrokenLink) {
    // Sequence header (00 00 01 B3, 8 bytes), sequence extension (00 00 01 B5, 6 bytes), then the GOP
    // header at byte 22 with a time code of 0 (only its marker bit set).
    const uint8_t sequence[] = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x01, 0xE0, 0x24, 0x23, 0x4D, 0xC0,
                                0x00, 0x00, 0x00, 0x01, 0xB5, 0x14, 0x8A, 0x00, 0x01, 0x00, 0x00};
    const uint8_t picture[] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x0F};
    struct Case {
        const char* name;
        uint8_t flags;     // the GOP header's fourth byte in the source
        bool pictureFirst; // a picture header comes before the GOP header
        uint8_t expected;  // that byte in the VOB
    };
    // An open GOP gets 0x20 added and keeps its other bits, so 0x80 becomes 0xA0. A closed one
    // stays as it is. The search ends at the first picture header, so a GOP header behind it is
    // not touched.
    const Case cases[] = {
        {"open", 0x00, false, 0x20},
        {"open, last time-code bit set", 0x80, false, 0xA0},
        {"closed", 0x40, false, 0x40},
        {"already broken", 0x20, false, 0x20},
        {"no GOP header before the picture", 0x00, true, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlannerVOB p(2, 12 * kFrameTicks);
        const auto& aus = p.AddStream(kStreamVideo, 0, TwoGOPs(false));
        PlanVideoPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false));
        std::vector<uint8_t> bytes(kTwoGOPBytes, 0x33);
        auto at = std::copy(std::begin(sequence), std::end(sequence), bytes.begin());
        if (c.pictureFirst) at = std::copy(std::begin(picture), std::end(picture), at);
        const uint8_t gop[] = {0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, c.flags};
        // 22 after the two sequence headers, or 28 when the 6-byte picture header comes between.
        // The flags byte is 7 further on, at 29 or 35.
        const size_t gopAt = size_t(at - bytes.begin());
        std::copy(std::begin(gop), std::end(gop), at);
        // The second GOP, open as well, opens the second VOBU: it follows the first inside the VOB.
        const size_t secondAt = 30000 + 11 * 9000;
        std::copy(std::begin(sequence), std::end(sequence), bytes.begin() + secondAt);
        std::copy(std::begin(gop), std::end(gop), bytes.begin() + secondAt + sizeof sequence);
        // The copied header carries the flags of the case, so they are cleared to make this GOP
        // open each time. It must still read 0x00 afterwards: the mark belongs to the first GOP of
        // the VOB alone.
        bytes[secondAt + sizeof sequence + 7] = 0x00;
        MemoryReader reader(bytes);
        CDataPacker::ResetGOPCheck();
        CDataPacker packer;
        PackList& list = *p.vob.FindPackList({kStreamVideo, 0});
        std::vector<uint8_t> stream; // the video payload of the VOB, pack after pack
        for (PackCursor pack = list.Begin(); !pack.AtEnd(); pack.Next()) {
            uint8_t buffer[2048] = {};
            ASSERT_NO_THROW(packer.Pack(pack, 0, buffer, &reader));
            const PackLayout layout = LayoutOf(buffer);
            stream.insert(stream.end(), buffer + layout.afterHeader, buffer + layout.pesEnd);
        }
        // Holds because TwoGOPs(false) asks for no sequence end code. It has to stop the test on
        // failure, as the lines below index into the stream.
        ASSERT_EQ(stream.size(), bytes.size());
        EXPECT_EQ(stream[gopAt + 7], c.expected);
        EXPECT_EQ(stream[secondAt + sizeof sequence + 7], 0x00);
        // Nothing else of the source changes.
        stream[gopAt + 7] = bytes[gopAt + 7];
        EXPECT_TRUE(stream == bytes);
    }
}

TEST(DataPacker, DTSPayloadMustOpenWithTheSyncWord) {
    for (bool good : {true, false}) {
        PlannerVOB p(2, 27000000);
        const auto& aus = p.AddStream(kStreamDTS, 0, EvenUnits(4, 2013, 288000));
        PlanDTSPacks(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 0);
        // Just the first two bytes of the sync word are present and 0x5A follows, so the packer
        // can insist on no more than 0x7F 0xFE.
        MemoryReader reader(FramedStream(4, 2013, good ? 0x7F : 0x00, good ? 0xFE : 0x00));
        CDataPacker packer;
        PackCursor pack = p.vob.FindPackList({kStreamDTS, 0})->Begin();
        uint8_t buffer[2048] = {};
        if (good) {
            EXPECT_NO_THROW(packer.Pack(pack, 0, buffer, &reader));
            // The DTS sub-stream ids start at 0x88, and this is stream 0.
            EXPECT_EQ(buffer[LayoutOf(buffer).afterHeader], 0x88);
            continue;
        }
        try {
            packer.Pack(pack, 0, buffer, &reader);
            ADD_FAILURE() << "no error";
        } catch (const pgc_error& e) {
            EXPECT_EQ(PackerErrorText(e), "-31000 Failed to find DTS frame start");
        }
    }
}

TEST(DataPacker, ReadErrorsAndBadCursorsStopThePack) {
    PlannerVOB p(2, 27000000);
    const auto& aus = p.AddStream(kStreamAC3, 0, EvenUnits(40, 1280, kAC3FrameTicks));
    PlanAC3Packs(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 0);
    PackList& list = *p.vob.FindPackList({kStreamAC3, 0});
    CDataPacker packer;
    uint8_t buffer[2048] = {};

    MemoryReader reader({});
    // Makes the very first read fail. The reader's code must come through unchanged, with the
    // stream's name and the time of the pack in the text.
    reader.failRead = 0;
    reader.failCode = -19016;
    PackCursor first = list.Begin();
    try {
        packer.Pack(first, 0, buffer, &reader);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(PackerErrorText(e), "-19016 Error reading data from stream Stream A. Time = 0 seconds.");
    }

    PackCursor end = list.End();
    EXPECT_THROW(packer.Pack(end, 0, buffer, &reader), std::out_of_range);
    // Leaves one clock value for a list with more packs, so the cursor can still step to the
    // second pack but its value is gone. This damages the list and therefore comes last.
    list.SCRs().resize(1);
    PackCursor second = list.Begin();
    second.Next();
    try {
        packer.Pack(second, 0, buffer, &reader);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

} // namespace
