// The DV frame parser over synthetic frames: pack positions, sequence counts, and the display mode
// written and read in each system, with short and foreign buffers.
#include "media/player/DVFrame.h"

#include "media/player/tests/PlayerTesting.h"

#include <gtest/gtest.h>

#include <libdv/dv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using delvar::CDVFrame;

// Byte offsets inside a sequence of the source control pack: position 40 stands in the third VAUX
// block (240 + 3 + 80 x 2 + 5 x 10) in even sequences, position 1 in the first (240 + 3 + 5) in odd ones.
constexpr size_t kEvenPackOffset = 453;
constexpr size_t kOddPackOffset = 248;

size_t PackAt(size_t sequence) {
    return 12000 * sequence + (sequence % 2 == 0 ? kEvenPackOffset : kOddPackOffset);
}

// A buffer of exactly `bytes` (so that the address checker sees any read past it), its DSF bit, and a
// source control pack with the given PC1-PC4 in every sequence it holds.
std::vector<uint8_t> MakeFrame(size_t bytes, bool dsf, size_t packedSequences, uint8_t pc1, uint8_t pc2,
                               uint8_t pc3, uint8_t pc4) {
    std::vector<uint8_t> frame(bytes, 0);
    frame[3] = dsf ? 0xBF : 0x3F;
    for (size_t i = 0; i < packedSequences; ++i) {
        const size_t at = PackAt(i);
        frame[at] = 0x61;
        frame[at + 1] = pc1;
        frame[at + 2] = pc2;
        frame[at + 3] = pc3;
        frame[at + 4] = pc4;
    }
    return frame;
}

TEST(DVVaux, PacksStandAtTheirBlockAndSlotWithPc1InTheLowBits) {
    std::vector<uint8_t> sequence(12000, 0);
    const struct {
        uint32_t position;
        size_t offset;
    } rows[] = {{0, 243},  {14, 313}, {15, 323}, {29, 393}, {30, 403},
                {40, 453}, {44, 473}, {45, 243}, {61, 248}};
    for (const auto& row : rows) {
        std::fill(sequence.begin(), sequence.end(), 0);
        delvar::CDVSequence(sequence.data()).GetVaux().WritePack(row.position, 0x62, 0x44332211);
        EXPECT_EQ(std::vector<uint8_t>(sequence.begin() + long(row.offset),
                                       sequence.begin() + long(row.offset) + 5),
                  (std::vector<uint8_t>{0x62, 0x11, 0x22, 0x33, 0x44}))
            << row.position;
        uint8_t type = 0;
        uint32_t data = 0;
        delvar::CDVSequence(sequence.data()).GetVaux().ReadPack(row.position, &type, &data);
        EXPECT_EQ(type, 0x62);
        EXPECT_EQ(data, 0x44332211u);
    }
}

TEST(DVFrame, SequenceCountFollowsTheDsfBitAndAKnownShortLength) {
    const struct {
        size_t bytes;
        bool dsf;
        uint32_t length;
        uint32_t count;
    } rows[] = {{144000, true, 144000, 12}, {144000, true, 0, 12},       {144000, false, 144000, 10},
                {120000, true, 120000, 10}, {120000, false, 120000, 10}, {144000, true, 143999, 10}};
    for (const auto& row : rows) {
        std::vector<uint8_t> frame = MakeFrame(row.bytes, row.dsf, 0, 0, 0, 0, 0);
        EXPECT_EQ(CDVFrame(frame.data(), row.length).GetSequenceCount(), row.count) << row.length;
    }
}

// One row: a frame, a mode to set (or none), what the frame's packs hold afterwards, and what reading
// it answers.
struct AspectRow {
    std::string name;
    size_t bytes;
    bool dsf;
    uint32_t length;
    size_t packed;    // sequences given a source control pack
    uint8_t pc2, pc3; // their PC2 and PC3 before
    int32_t setMode;  // -1: not set
    uint16_t setResult;
    uint8_t pc2After, pc3After; // in every packed sequence the operation visits
    size_t visited;             // sequences that may change
    uint16_t getResult;
    uint32_t readMode;
};

TEST(DVFrame, AspectModesWrittenAndReadInEachSystem) {
    const AspectRow rows[] = {
        // PC2 0xF8 / PC3 0xFC carry bits other than DISP and BCSYS that must survive.
        {"mode 2 in 625/50: DISP 7, BCSYS 1", 144000, true, 144000, 12, 0xF8, 0xFC, 2, 0, 0xFF, 0xFD, 12, 0,
         2},
        {"mode 2 in 525/60: DISP 2, BCSYS 0", 120000, false, 120000, 10, 0xF8, 0xFC, 2, 0, 0xFA, 0xFC, 10, 0,
         2},
        {"mode 1 in 625/50: DISP 1, BCSYS 0", 144000, true, 144000, 12, 0xF8, 0xFD, 1, 0, 0xF9, 0xFC, 12, 0,
         1},
        {"mode 0 in 625/50: DISP 0, BCSYS 1", 144000, true, 144000, 12, 0xFF, 0xFC, 0, 0, 0xF8, 0xFD, 12, 0,
         0},
        {"mode 0 in 525/60: DISP 0, BCSYS 0", 120000, false, 120000, 10, 0xFF, 0xFD, 0, 0, 0xF8, 0xFC, 10, 0,
         0},
        {"mode 3: DISP 1, BCSYS 1", 144000, true, 144000, 12, 0x00, 0x00, 3, 0, 0x01, 0x01, 12, 0, 3},
        {"mode 4: DISP 6, BCSYS 1", 144000, true, 144000, 12, 0x00, 0x00, 4, 0, 0x06, 0x01, 12, 0, 4},
        {"mode 5 fails untouched", 144000, true, 144000, 12, 0x01, 0x00, 5, 0xFFFF, 0x01, 0x00, 0, 0, 1},
        {"length 0 with DSF set visits 12", 144000, true, 0, 12, 0x00, 0x00, 1, 0, 0x01, 0x00, 12, 0, 1},
        {"144,000 bytes, DSF clear: 10 visited", 144000, false, 144000, 12, 0x00, 0x00, 1, 0, 0x01, 0x00, 10,
         0, 1},
        {"120,000 bytes, DSF set: both fail", 120000, true, 120000, 10, 0x02, 0x00, 1, 0xFFFF, 0x02, 0x00, 0,
         0xFFFF, 0},
        {"60,000 bytes, DSF clear: both fail", 60000, false, 60000, 5, 0x02, 0x00, 1, 0xFFFF, 0x02, 0x00, 0,
         0xFFFF, 0},
        {"119,999 bytes, DSF clear: both fail", 119999, false, 119999, 9, 0x02, 0x00, 2, 0xFFFF, 0x02, 0x00,
         0, 0xFFFF, 0},
        {"BCSYS 1 with DISP 3 reads 1", 144000, true, 144000, 12, 0x03, 0x01, -1, 0, 0x03, 0x01, 0, 0, 1},
        {"BCSYS 1 with DISP 5 reads 1", 144000, true, 144000, 12, 0x05, 0x01, -1, 0, 0x05, 0x01, 0, 0, 1},
        {"BCSYS 1 with DISP 2 reads 3", 144000, true, 144000, 12, 0x02, 0x01, -1, 0, 0x02, 0x01, 0, 0, 3},
        {"BCSYS 0 with DISP 4 reads 0", 120000, false, 120000, 10, 0x04, 0x00, -1, 0, 0x04, 0x00, 0, 0, 0},
        {"BCSYS 2 reads 0", 120000, false, 120000, 10, 0x01, 0x02, -1, 0, 0x01, 0x02, 0, 0, 0},
        {"no packs at all read 0", 144000, true, 144000, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const AspectRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> frame = MakeFrame(row.bytes, row.dsf, row.packed, 0x5A, row.pc2, row.pc3, 0xA5);
        const std::vector<uint8_t> before = frame;
        CDVFrame dv(frame.data(), row.length);
        if (row.setMode >= 0) {
            EXPECT_EQ(dv.SetAspectMode(uint32_t(row.setMode)), row.setResult);
        }
        for (size_t i = 0; i < row.packed; ++i) {
            const size_t at = PackAt(i);
            const bool changed = i < row.visited;
            EXPECT_EQ(frame[at], 0x61) << i;
            EXPECT_EQ(frame[at + 1], 0x5A) << i;
            EXPECT_EQ(frame[at + 2], changed ? row.pc2After : row.pc2) << i;
            EXPECT_EQ(frame[at + 3], changed ? row.pc3After : row.pc3) << i;
            EXPECT_EQ(frame[at + 4], 0xA5) << i;
        }
        if (row.visited == 0) {
            EXPECT_EQ(frame, before);
        }
        uint32_t mode = 99;
        EXPECT_EQ(dv.GetAspectMode(&mode), row.getResult);
        EXPECT_EQ(mode, row.getResult == 0 ? row.readMode : 99u);
    }
}

// A known length below one DIF sequence is refused before any byte of it is read: buffers of exactly
// that length, so that the address checker sees a read of the DSF byte past the end.
TEST(DVFrame, AKnownLengthBelowOneSequenceIsRefusedUnread) {
    for (const uint32_t length : {1u, 2u, 3u, 4u, 11999u}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> frame(length, 0xBF);
        const std::vector<uint8_t> before = frame;
        CDVFrame dv(frame.data(), length);
        uint32_t mode = 99;
        EXPECT_EQ(dv.GetAspectMode(&mode), delvar::kDVFailed);
        EXPECT_EQ(mode, 99u);
        EXPECT_EQ(dv.SetAspectMode(2), delvar::kDVFailed);
        EXPECT_EQ(frame, before);
        if (length <= 3) {
            EXPECT_EQ(dv.GetSequenceCount(), 10u); // no DSF byte to read
        }
    }
}

TEST(DVFrame, AMissingPackReadsAsMode0AndMixedModesFail) {
    const struct {
        uint8_t othersPc2;
        uint16_t result;
        uint32_t mode;
    } rows[] = {{0x00, 0, 0}, {0x01, 0xFFFF, 99}};
    for (const auto& row : rows) {
        std::vector<uint8_t> frame = MakeFrame(120000, false, 10, 0, row.othersPc2, 0, 0);
        frame[PackAt(0)] = 0xFF; // sequence 0 has no source control pack
        uint32_t mode = 99;
        EXPECT_EQ(CDVFrame(frame.data(), 120000).GetAspectMode(&mode), row.result);
        EXPECT_EQ(mode, row.mode);
        // The pack missing in a later sequence: sequence 0 reads its own value.
        frame = MakeFrame(120000, false, 10, 0, row.othersPc2, 0, 0);
        frame[PackAt(7)] = 0xFF;
        mode = 99;
        EXPECT_EQ(CDVFrame(frame.data(), 120000).GetAspectMode(&mode), row.result);
    }
}

TEST(DVFrame, ASequenceWithoutThePackIsNotGivenOne) {
    std::vector<uint8_t> frame = MakeFrame(144000, true, 12, 0, 0, 0, 0);
    frame[PackAt(5)] = 0x60;
    const std::vector<uint8_t> pack5(frame.begin() + long(PackAt(5)), frame.begin() + long(PackAt(5)) + 5);
    EXPECT_EQ(CDVFrame(frame.data(), 144000).SetAspectMode(2), 0);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + long(PackAt(5)), frame.begin() + long(PackAt(5)) + 5),
              pack5);
    EXPECT_EQ(frame[PackAt(4) + 2], 0x07);
}

// ffprobe and libdv read the display mode stamped into frames ffmpeg made.
TEST(DVFrameOutside, TheStampedModeIsWhatReadersShow) {
    const struct {
        bool ntsc;
        int32_t mode; // -1: left as ffmpeg wrote it
        const char* ratio;
        int wide;
    } rows[] = {{false, 2, "16:9", 1}, {true, 2, "16:9", 1}, {false, -1, "4:3", 0}, {false, 0, "4:3", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.ntsc) + " " + std::to_string(row.mode));
        const size_t frameBytes = row.ntsc ? 120000 : 144000;
        std::vector<uint8_t> bytes = playertest::FfmpegDVFrames(row.ntsc, 3);
        ASSERT_EQ(bytes.size(), 3 * frameBytes) << "ffmpeg could not make the DV frames";
        for (size_t f = 0; f < 3; ++f) {
            CDVFrame frame(bytes.data() + f * frameBytes, uint32_t(frameBytes));
            uint32_t mode = 99;
            ASSERT_EQ(frame.GetAspectMode(&mode), 0); // ffmpeg writes 4:3 full format
            EXPECT_EQ(mode, 0u);
            if (row.mode >= 0) {
                ASSERT_EQ(frame.SetAspectMode(uint32_t(row.mode)), 0);
            }
        }
        const std::string path = playertest::ScratchPath("stamped.dv");
        playertest::WriteFile(path, bytes);
        bool ok = false;
        const std::string ratio =
            playertest::RunTool("ffprobe -v error -f dv -select_streams v:0 -show_entries "
                                "stream=display_aspect_ratio -of csv=p=0 '" +
                                    path + "'",
                                &ok);
        std::remove(path.c_str());
        ASSERT_TRUE(ok) << "ffprobe failed";
        EXPECT_EQ(ratio, std::string(row.ratio) + "\n");
        dv_decoder_t* decoder = dv_decoder_new(FALSE, FALSE, FALSE);
        ASSERT_NE(decoder, nullptr);
        ASSERT_GE(dv_parse_header(decoder, bytes.data()), 0);
        EXPECT_EQ(dv_format_wide(decoder), row.wide);
        dv_decoder_free(decoder);
    }
}

} // namespace
