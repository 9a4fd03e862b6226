// Tests of the simulated recorder's state over time: immediate operations that keep it not ready, the
// next writable address of sequential media, the write buffer on the simulated clock, and the feature
// list that follows the loaded medium; CDBs and answer bytes as the MMC command set lays them out.
#include "outside/qorvel/tests/SimTestSupport.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <string>
#include <unistd.h>

namespace qorvel::testing {
namespace {

// CDBs of the MMC commands used here (multi-byte fields big-endian).
const std::vector<uint8_t> kStateTestUnitReady = {0x00, 0, 0, 0, 0, 0};
const std::vector<uint8_t> kStateInquiry = {0x12, 0, 0, 0, 0x24, 0};
const std::vector<uint8_t> kStateSync = {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::vector<uint8_t> kStateDiscInfo = {0x51, 0, 0, 0, 0, 0, 0, 0x00, 0x22, 0};
// READ TRACK INFORMATION, address type 01 (track number), track 1, 36 bytes.
const std::vector<uint8_t> kStateTrackInfo = {0x52, 0x01, 0, 0, 0, 0x01, 0, 0x00, 0x24, 0};
const std::vector<uint8_t> kStateCloseSession = {0x5B, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0};

// WRITE(10): 2A 00 lba(4) 00 blocks(2) 00.
std::vector<uint8_t> StateWrite10(uint32_t lba, uint16_t blocks) {
    return {0x2A,         0, uint8_t(lba >> 24),   uint8_t(lba >> 16), uint8_t(lba >> 8),
            uint8_t(lba), 0, uint8_t(blocks >> 8), uint8_t(blocks),    0};
}
// READ(10): 28 00 lba(4) 00 blocks(2) 00.
std::vector<uint8_t> StateRead10(uint32_t lba, uint16_t blocks) {
    return {0x28,         0, uint8_t(lba >> 24),   uint8_t(lba >> 16), uint8_t(lba >> 8),
            uint8_t(lba), 0, uint8_t(blocks >> 8), uint8_t(blocks),    0};
}

std::vector<uint8_t> StateBlocks(uint32_t blocks, uint8_t seed) {
    std::vector<uint8_t> bytes(size_t(blocks) * 2048);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(seed + i * 5 + (i >> 11));
    return bytes;
}

class DriveStateTest : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        char pattern[] = "/tmp/qorvel-states-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        AddAdapter({"SimBus", 8, 0x100000});
    }
    void TearDown() override {
        SimulatorTest::TearDown();
        std::remove(ImagePath().c_str());
        ::rmdir(folder_.c_str());
    }
    std::string ImagePath() const { return folder_ + "/states.img"; }
    RecorderConfig Config() const {
        RecorderConfig config;
        config.imagePath = ImagePath();
        config.capacityBlocks = 0x1000;
        return config;
    }
    Answer Send(const std::vector<uint8_t>& cdb, Dir dir, uint32_t length,
                const std::vector<uint8_t>& out = {}) {
        return testing::Send(0, 2, cdb, dir, length, out);
    }
    Answer WriteBlocks(uint32_t lba, const std::vector<uint8_t>& data) {
        return Send(StateWrite10(lba, uint16_t(data.size() / 2048)), Dir::Out, uint32_t(data.size()), data);
    }
    // The image's bytes of `blocks` blocks from `first` on (zeros past its end).
    std::vector<uint8_t> Image(uint32_t first, uint32_t blocks) const {
        std::vector<uint8_t> bytes(size_t(blocks) * 2048, 0);
        std::ifstream in(ImagePath(), std::ios::binary);
        in.seekg(std::streamoff(first) * 2048);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        return bytes;
    }
    // Selects the write parameters page 05 with byte 2 (BUFE 40, test write 10, write type in bits
    // 0-3) as given, the rest as the drive reports it.
    void SelectWriteParameters(uint8_t byte2) {
        Answer page = Send({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 0x50, 0}, Dir::In, 80);
        ExpectGood(page);
        page.data[0] = page.data[1] = 0;
        page.data[8 + 2] = byte2;
        ExpectGood(Send({0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x3C, 0}, Dir::Out, 60,
                        std::vector<uint8_t>(page.data.begin(), page.data.begin() + 60)));
    }

    std::string folder_;
};

// An immediate operation and the NOT READY cause it answers with: 04/08 long write in progress for a
// close, 04/07 operation in progress for a format or blank.
struct ImmediateStateCase {
    const char* name;
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> parameters;
    uint8_t ascq;
};

const ImmediateStateCase kImmediateStateCases[] = {
    {"CLOSE SESSION, IMMED", {0x5B, 0x01, 0x02, 0, 0x00, 0x01, 0, 0, 0, 0}, {}, 0x08},
    {"CLOSE TRACK, IMMED", {0x5B, 0x01, 0x01, 0, 0x00, 0x01, 0, 0, 0, 0}, {}, 0x08},
    // FORMAT UNIT with FmtData (byte 1 bit 4) and format code 1; parameter header byte 1 bit 1
    // IMMED, descriptor length 0008, one descriptor: blocks 00000100, type 00, parameter 000800.
    {"FORMAT UNIT, IMMED",
     {0x04, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0x00, 0x02, 0x00, 0x08, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00},
     0x07},
    {"BLANK minimal, IMMED", {0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0x07},
};

TEST_F(DriveStateTest, ImmediateOperationsKeepEveryMediaCommandNotReadyForTheirAnswers) {
    RecorderConfig config = Config();
    config.immediatePolls = 4;
    AddRecorder(0, 2, config);
    const std::vector<uint8_t> data = StateBlocks(2, 0x31);
    for (const ImmediateStateCase& c : kImmediateStateCases) {
        SCOPED_TRACE(c.name);
        const RecorderState before = GetRecorderState(0, 2);
        const Dir dir = c.parameters.empty() ? Dir::None : Dir::Out;
        ExpectGood(Send(c.cdb, dir, uint32_t(c.parameters.size()), c.parameters));
        // Four media commands are refused without running ...
        ExpectCheck(WriteBlocks(0x10, data), 0x02, 0x04, c.ascq);
        ExpectCheck(Send(StateRead10(0, 1), Dir::In, 2048), 0x02, 0x04, c.ascq);
        ExpectCheck(Send(kStateSync, Dir::None, 0), 0x02, 0x04, c.ascq);
        // REQUEST SENSE reports the last refusal (and counts for nothing);
        const Answer sense = Send({0x03, 0, 0, 0, 0x12, 0}, Dir::In, 18);
        ExpectGood(sense);
        EXPECT_EQ(sense.data[2] & 0x0F, 0x02);
        EXPECT_EQ(sense.data[12], 0x04);
        EXPECT_EQ(sense.data[13], c.ascq);
        // commands that need no medium answer meanwhile and do not count either ...
        ExpectGood(Send(kStateInquiry, Dir::In, 36));
        ExpectGood(Send({0x46, 0x02, 0, 0, 0, 0, 0, 0, 0x08, 0}, Dir::In, 8));
        ExpectCheck(Send(kStateTestUnitReady, Dir::None, 0), 0x02, 0x04, c.ascq);
        const RecorderState during = GetRecorderState(0, 2);
        EXPECT_EQ(during.blocksWritten, before.blocksWritten);
        EXPECT_EQ(during.syncCount, before.syncCount);
        // ... and the fifth runs.
        ExpectGood(WriteBlocks(0x10, data));
        EXPECT_EQ(Image(0x10, 2), data);
        ExpectGood(Send(kStateTestUnitReady, Dir::None, 0));
    }
}

TEST_F(DriveStateTest, TimedImmediateOperationsEndOnTheSimulatedClock) {
    RecorderConfig config = Config();
    config.immediateMilliseconds = 500;
    AddRecorder(0, 2, config);
    for (const ImmediateStateCase& c : kImmediateStateCases) {
        SCOPED_TRACE(c.name);
        const Dir dir = c.parameters.empty() ? Dir::None : Dir::Out;
        ExpectGood(Send(c.cdb, dir, uint32_t(c.parameters.size()), c.parameters));
        // However often it is asked, the drive stays busy until 500 ms have passed.
        for (int i = 0; i < 20; ++i) ExpectCheck(Send(kStateTestUnitReady, Dir::None, 0), 0x02, 0x04, c.ascq);
        AdvanceClock(499);
        ExpectCheck(Send(kStateDiscInfo, Dir::In, 34), 0x02, 0x04, c.ascq);
        AdvanceClock(1);
        ExpectGood(Send(kStateDiscInfo, Dir::In, 34));
        ExpectGood(Send(kStateTestUnitReady, Dir::None, 0));
    }
    // Without IMMED the operation is over when it answers.
    ExpectGood(Send(kStateCloseSession, Dir::None, 0));
    ExpectGood(Send(kStateTestUnitReady, Dir::None, 0));
}

// READ DISC INFORMATION byte 2: erasable (bit 4), state of the last session (bits 2-3: 00 empty, 01
// incomplete, 11 complete) and disc status (bits 0-1: 00 empty, 01 incomplete, 10 complete).
// READ TRACK INFORMATION byte 7 bit 0: next writable address valid; bytes 12-15: that address;
// bytes 16-19: free blocks.
TEST_F(DriveStateTest, SequentialMediumTakesWritesOnlyAtTheNextWritableAddress) {
    RecorderConfig config = Config();
    config.sequential = true;
    AddRecorder(0, 2, config);
    EXPECT_EQ(Send(kStateDiscInfo, Dir::In, 34).data[2], 0x00);
    const std::vector<uint8_t> first = StateBlocks(4, 0x11);
    ExpectGood(WriteBlocks(0, first));
    Answer track = Send(kStateTrackInfo, Dir::In, 36);
    ExpectGood(track);
    EXPECT_EQ(track.data[7] & 0x01, 0x01);
    EXPECT_EQ(track.Be32(12), 4u);
    EXPECT_EQ(track.Be32(16), 0x1000u - 4);
    EXPECT_EQ(Send(kStateDiscInfo, Dir::In, 34).data[2], 0x05);

    // Before, past or far from the next writable address: refused, nothing recorded.
    const std::vector<uint8_t> other = StateBlocks(2, 0x22);
    for (const uint32_t lba : {0u, 3u, 5u, 0x800u}) {
        SCOPED_TRACE(lba);
        ExpectCheck(WriteBlocks(lba, other), 0x05, 0x21, 0x02);
    }
    EXPECT_EQ(Image(0, 4), first);
    EXPECT_EQ(Image(4, 2), std::vector<uint8_t>(2 * 2048, 0));
    EXPECT_EQ(Image(0x800, 2), std::vector<uint8_t>(2 * 2048, 0));
    EXPECT_EQ(GetRecorderState(0, 2).blocksWritten, 4);
    ExpectGood(WriteBlocks(4, other));
    EXPECT_EQ(Send(kStateTrackInfo, Dir::In, 36).Be32(12), 6u);

    // A test write is not recorded and leaves the address where it was; test writes go on from
    // where the previous one ended until the stream is flushed.
    SelectWriteParameters(0x10);
    ExpectGood(WriteBlocks(6, other));
    ExpectCheck(WriteBlocks(6, other), 0x05, 0x21, 0x02);
    ExpectGood(WriteBlocks(8, other));
    EXPECT_EQ(Send(kStateTrackInfo, Dir::In, 36).Be32(12), 6u);
    ExpectGood(Send(kStateSync, Dir::None, 0));
    ExpectCheck(WriteBlocks(10, other), 0x05, 0x21, 0x02);
    ExpectGood(WriteBlocks(6, other));
    EXPECT_EQ(Image(6, 4), std::vector<uint8_t>(4 * 2048, 0));
    SelectWriteParameters(0x00);

    // A finalised disc has no next writable address and takes no write, test write or not.
    ExpectGood(Send(kStateCloseSession, Dir::None, 0));
    EXPECT_EQ(Send(kStateDiscInfo, Dir::In, 34).data[2], 0x0E);
    EXPECT_EQ(Send(kStateTrackInfo, Dir::In, 36).data[7] & 0x01, 0x00);
    ExpectCheck(WriteBlocks(6, other), 0x05, 0x21, 0x02);
    ExpectCheck(WriteBlocks(0, other), 0x05, 0x21, 0x02);
    SelectWriteParameters(0x10);
    ExpectCheck(WriteBlocks(6, other), 0x05, 0x21, 0x02);
    EXPECT_EQ(Image(0, 4), first);
    EXPECT_EQ(Image(4, 2), other);
    EXPECT_EQ(Image(6, 2), std::vector<uint8_t>(2 * 2048, 0));
    // Reading is not affected; a blank makes the medium writable from the start again.
    const Answer back = Send(StateRead10(0, 4), Dir::In, 4 * 2048);
    ExpectGood(back);
    EXPECT_EQ(back.data, first);
    SelectWriteParameters(0x00);
    ExpectGood(Send({0xA1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, 0));
    ExpectGood(WriteBlocks(0, other));
}

TEST_F(DriveStateTest, RandomAccessMediumTakesAnyAddressAndWritesAfterClosing) {
    AddRecorder(0, 2, Config());
    const std::vector<uint8_t> data = StateBlocks(1, 0x33);
    ExpectGood(WriteBlocks(0x20, data));
    ExpectGood(WriteBlocks(0x10, data));
    ExpectGood(Send(kStateCloseSession, Dir::None, 0));
    ExpectGood(WriteBlocks(0x08, data));
    EXPECT_EQ(Image(0x08, 1), data);
}

// The write buffer drains at the current write speed: kB/s are bytes per millisecond, so at 2048 kB/s
// one 2048-byte block a millisecond of the simulated clock. The buffer holds 32 blocks here.
struct StreamingCase {
    const char* name;
    uint8_t byte2;   // write parameters page byte 2: BUFE 40, test write 10
    uint16_t blocks; // written first
    uint64_t gapMs;  // before the next write
    bool lost;       // the next write answers 03/0C/09
};

TEST_F(DriveStateTest, BufferRunningDryLosesTheStreamUnlessBufferUnderrunFreeIsOn) {
    RecorderConfig config = Config();
    config.writeSpeeds = {1024, 2048};
    config.bufferBytes = 32 * 2048;
    AddRecorder(0, 2, config);
    const StreamingCase cases[] = {
        {"16 blocks last 16 ms", 0x00, 16, 16, false},
        {"16 blocks do not last 17 ms", 0x00, 16, 17, true},
        {"the buffer holds 32 of 64 blocks", 0x00, 64, 32, false},
        {"32 blocks do not last 33 ms", 0x00, 64, 33, true},
        {"BUFE on: resumes after 17 ms", 0x40, 16, 17, false},
        {"BUFE on: resumes after a minute", 0x40, 1, 60000, false},
        {"test write, BUFE off", 0x10, 16, 17, true},
        {"test write, BUFE on", 0x50, 16, 17, false},
    };
    uint32_t lba = 0;
    for (const StreamingCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectWriteParameters(c.byte2);
        const bool testWrite = (c.byte2 & 0x10) != 0;
        const std::vector<uint8_t> first = StateBlocks(c.blocks, uint8_t(lba));
        ExpectGood(WriteBlocks(lba, first));
        AdvanceClock(c.gapMs);
        const std::vector<uint8_t> next = StateBlocks(1, 0xEE);
        const Answer answer = WriteBlocks(lba + c.blocks, next);
        if (c.lost) {
            ExpectCheck(answer, 0x03, 0x0C, 0x09);
        } else {
            ExpectGood(answer);
        }
        // What came before is recorded; the refused write is not.
        EXPECT_EQ(Image(lba, c.blocks), testWrite ? std::vector<uint8_t>(first.size(), 0) : first);
        EXPECT_EQ(Image(lba + c.blocks, 1), c.lost || testWrite ? std::vector<uint8_t>(2048, 0) : next);
        // A new stream starts with the next write.
        ExpectGood(WriteBlocks(lba + c.blocks, next));
        ExpectGood(Send(kStateSync, Dir::None, 0));
        lba += c.blocks + 1;
    }

    // A flush ends the stream: no loss however long the host waits afterwards.
    SelectWriteParameters(0x00);
    ExpectGood(WriteBlocks(lba, StateBlocks(1, 1)));
    ExpectGood(Send(kStateSync, Dir::None, 0));
    AdvanceClock(60000);
    ExpectGood(WriteBlocks(lba + 1, StateBlocks(1, 2)));
    // At half the speed the same 16 blocks last twice as long: SET CD SPEED 1024 kB/s.
    ExpectGood(Send({0xBB, 0, 0xFF, 0xFF, 0x04, 0x00, 0, 0, 0, 0, 0, 0}, Dir::None, 0));
    EXPECT_EQ(GetRecorderState(0, 2).currentWriteSpeed, 1024);
    ExpectGood(Send(kStateSync, Dir::None, 0));
    ExpectGood(WriteBlocks(lba + 2, StateBlocks(16, 3)));
    AdvanceClock(32);
    ExpectGood(WriteBlocks(lba + 18, StateBlocks(16, 4)));
    AdvanceClock(33);
    ExpectCheck(WriteBlocks(lba + 34, StateBlocks(1, 5)), 0x03, 0x0C, 0x09);
}

// GET CONFIGURATION answers as MMC lays them out. Header: data length (4 bytes, everything after
// itself), 2 reserved, current profile (2). Each descriptor: feature code (2), byte 2 = version << 2 |
// persistent 02 | current 01, additional length, then:
// 0000 profile list: 4-byte profile descriptors (number (2), byte 2 bit 0 current, reserved).
// 001F DVD Read, version 2: byte 4 bit 7 MULTI110, byte 6 bit 1 DualRW, bit 0 DualR.
// 002D CD Track at Once, version 2: byte 4 BUF 40, R-W raw 10, R-W pack 08, test write 04, CD-RW 02,
//      R-W subcode 01; bytes 6-7 data block types supported (bit n: type n).
// 002F DVD-R/-RW Write, version 2: byte 4 BUF 40, RDL 08, test write 04, DVD-RW SL 02.
// 0107 Real Time Streaming, version 3: byte 4 RBCB 10, SCS 08, MP2A 04, WSPD 02, SW 01.
// FFDE vendor speed feature: 8 bytes, two lists of a 16-bit count and 4-byte entries, 4 reserved.
const std::vector<uint8_t> kProfileListDvdR = {0x00, 0x00, 0x03, 0x14, 0x00, 0x09, 0x00, 0x00,
                                               0x00, 0x0A, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
                                               0x00, 0x11, 0x01, 0x00, 0x00, 0x14, 0x00, 0x00};
const std::vector<uint8_t> kVendorSpeeds = {0xFF, 0xDE, 0x01, 0x18, 0, 0, 0,    0,    0, 0,
                                            0,    0,    0x00, 0x01, 0, 0, 0x0A, 0xD2, 0, 0x01,
                                            0,    0,    0x0A, 0xD2, 0, 0, 0,    0};

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct ConfigurationCase {
    const char* name;
    int target;
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> expected; // the whole answer
};

TEST_F(DriveStateTest, ConfigurationListsTheDrivesFeaturesWithTheLoadedMediumCurrent) {
    RecorderConfig dvdR = Config();
    dvdR.profiles = {0x0009, 0x000A, 0x0010, 0x0011, 0x0014};
    dvdR.currentProfile = 0x0011;
    dvdR.currentProfiles = {0x0011};
    dvdR.features = {0x001F, 0x002D, 0x002F, 0x0107, 0x0035}; // 0035 is not one the drive models
    dvdR.wrenmoorList1 = {2770};
    dvdR.wrenmoorList2 = {2770};
    AddRecorder(0, 2, dvdR);
    RecorderConfig cdR = dvdR;
    cdR.imagePath.clear();
    cdR.currentProfile = 0x0009;
    cdR.currentProfiles = {0x0009};
    AddRecorder(0, 3, cdR);
    RecorderConfig open = dvdR;
    open.imagePath.clear();
    AddRecorder(0, 4, open);
    ExpectGood(testing::Send(0, 4, {0x1B, 0, 0, 0, 0x02, 0}, Dir::None, 0)); // eject: no medium
    // A DVD-R-only drive with dual layer, a short capabilities page and no vendor feature.
    RecorderConfig plain = Config();
    plain.imagePath.clear();
    plain.profiles = {0x0011, 0x0015};
    plain.currentProfile = 0x0015;
    plain.currentProfiles = {0x0015};
    plain.features = {0x0107, 0x002F, 0x002D};
    plain.capabilitiesPageLength = 0x14;
    AddRecorder(0, 5, plain);

    const std::vector<uint8_t> all = {0x46, 0x00, 0x00, 0x00, 0, 0, 0, 0x01, 0x00, 0};
    const std::vector<uint8_t> currentOnly = {0x46, 0x01, 0x00, 0x00, 0, 0, 0, 0x01, 0x00, 0};
    const ConfigurationCase cases[] = {
        {"DVD-R loaded, every feature", 2, all,
         Joined({{0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x11},
                 kProfileListDvdR,
                 {0x00, 0x1F, 0x09, 0x04, 0x00, 0x00, 0x00, 0x00},
                 {0x00, 0x2D, 0x08, 0x04, 0x46, 0x00, 0x01, 0x01},
                 {0x00, 0x2F, 0x09, 0x04, 0x46, 0x00, 0x00, 0x00},
                 {0x01, 0x07, 0x0D, 0x04, 0x0C, 0x00, 0x00, 0x00},
                 kVendorSpeeds})},
        {"DVD-R loaded, current features", 2, currentOnly,
         Joined({{0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x11},
                 kProfileListDvdR,
                 {0x00, 0x1F, 0x09, 0x04, 0x00, 0x00, 0x00, 0x00},
                 {0x00, 0x2F, 0x09, 0x04, 0x46, 0x00, 0x00, 0x00},
                 {0x01, 0x07, 0x0D, 0x04, 0x0C, 0x00, 0x00, 0x00},
                 kVendorSpeeds})},
        {"DVD-R loaded, from feature 0020",
         2,
         {0x46, 0x00, 0x00, 0x20, 0, 0, 0, 0x01, 0x00, 0},
         Joined({{0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00, 0x11},
                 {0x00, 0x2D, 0x08, 0x04, 0x46, 0x00, 0x01, 0x01},
                 {0x00, 0x2F, 0x09, 0x04, 0x46, 0x00, 0x00, 0x00},
                 {0x01, 0x07, 0x0D, 0x04, 0x0C, 0x00, 0x00, 0x00},
                 kVendorSpeeds})},
        {"DVD-R loaded, the one feature 002D although not current",
         2,
         {0x46, 0x02, 0x00, 0x2D, 0, 0, 0, 0x01, 0x00, 0},
         {0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x11, 0x00, 0x2D, 0x08, 0x04, 0x46, 0x00, 0x01, 0x01}},
        {"CD-R loaded, current features", 3, currentOnly,
         Joined({{0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x09},
                 {0x00, 0x00, 0x03, 0x14, 0x00, 0x09, 0x01, 0x00, 0x00, 0x0A, 0x00, 0x00,
                  0x00, 0x10, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00},
                 {0x00, 0x2D, 0x09, 0x04, 0x46, 0x00, 0x01, 0x01},
                 {0x01, 0x07, 0x0D, 0x04, 0x0C, 0x00, 0x00, 0x00},
                 kVendorSpeeds})},
        {"no medium, every feature", 4, all,
         Joined({{0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x00},
                 {0x00, 0x00, 0x03, 0x14, 0x00, 0x09, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00,
                  0x00, 0x10, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00},
                 {0x00, 0x1F, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00},
                 {0x00, 0x2D, 0x08, 0x04, 0x46, 0x00, 0x01, 0x01},
                 {0x00, 0x2F, 0x08, 0x04, 0x46, 0x00, 0x00, 0x00},
                 {0x01, 0x07, 0x0C, 0x04, 0x0C, 0x00, 0x00, 0x00},
                 kVendorSpeeds})},
        {"no medium, current features", 4, currentOnly,
         Joined({{0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00, 0x00},
                 {0x00, 0x00, 0x03, 0x14, 0x00, 0x09, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00,
                  0x00, 0x10, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00},
                 kVendorSpeeds})},
        {"DVD-R DL loaded, a DVD-R-only drive", 5, all,
         Joined({{0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x15},
                 {0x00, 0x00, 0x03, 0x08, 0x00, 0x11, 0x00, 0x00, 0x00, 0x15, 0x01, 0x00},
                 {0x00, 0x2D, 0x08, 0x04, 0x44, 0x00, 0x01, 0x01},
                 {0x00, 0x2F, 0x09, 0x04, 0x4C, 0x00, 0x00, 0x00},
                 {0x01, 0x07, 0x0D, 0x04, 0x08, 0x00, 0x00, 0x00}})},
    };
    for (const ConfigurationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = testing::Send(0, c.target, c.cdb, Dir::In, 256);
        ExpectGood(answer);
        ASSERT_GE(answer.data.size(), c.expected.size());
        EXPECT_EQ(std::vector<uint8_t>(answer.data.begin(), answer.data.begin() + long(c.expected.size())),
                  c.expected);
        EXPECT_EQ(answer.data[c.expected.size()], 0xCC); // nothing more
    }
    // A short allocation gets the first bytes; the header still counts the whole list.
    const Answer cut = testing::Send(0, 2, {0x46, 0x00, 0x00, 0x00, 0, 0, 0, 0x00, 0x0C, 0}, Dir::In, 16);
    ExpectGood(cut);
    EXPECT_EQ(cut.data, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00,
                                              0x03, 0x14, 0xCC, 0xCC, 0xCC, 0xCC}));
    // Loading a medium again makes its profile and features current again.
    LoadMedium(0, 4);
    ExpectCheck(testing::Send(0, 4, kStateTestUnitReady, Dir::None, 0), 0x06, 0x28, 0x00);
    const Answer loaded = testing::Send(0, 4, all, Dir::In, 256);
    EXPECT_EQ(loaded.Be32(0), 0x58u);
    EXPECT_EQ(loaded.Be16(6), 0x11u);
    EXPECT_EQ(loaded.data[8 + 16 + 2], 0x01); // profile 0011 current
}

// Near the end of the simulated clock nothing wraps: an operation started there ends at the last
// millisecond, and a buffer left for that long has run dry.
TEST_F(DriveStateTest, StatesHoldAtTheEndOfTheClock) {
    RecorderConfig config = Config();
    config.immediateMilliseconds = 1000;
    AddRecorder(0, 2, config);
    ExpectGood(WriteBlocks(0, StateBlocks(16, 1)));
    AdvanceClock(std::numeric_limits<uint64_t>::max() - 10);
    ExpectCheck(WriteBlocks(16, StateBlocks(1, 2)), 0x03, 0x0C, 0x09);
    ExpectGood(Send({0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, 0));
    AdvanceClock(9);
    ExpectCheck(Send(kStateTestUnitReady, Dir::None, 0), 0x02, 0x04, 0x07);
    AdvanceClock(1000);
    ExpectGood(Send(kStateTestUnitReady, Dir::None, 0));
}

TEST_F(DriveStateTest, ClockMovesOnlyWhenAdvancedAndSaturates) {
    EXPECT_EQ(ClockMilliseconds(), 0u);
    AdvanceClock(250);
    AdvanceClock(0);
    EXPECT_EQ(ClockMilliseconds(), 250u);
    AdvanceClock(std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ClockMilliseconds(), std::numeric_limits<uint64_t>::max());
    AdvanceClock(1);
    EXPECT_EQ(ClockMilliseconds(), std::numeric_limits<uint64_t>::max());
    Reset();
    EXPECT_EQ(ClockMilliseconds(), 0u);
}

} // namespace
} // namespace qorvel::testing
