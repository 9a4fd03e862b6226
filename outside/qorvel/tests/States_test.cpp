// Tests of the simulated recorder's state over time: immediate operations that keep it not ready, the
// next writable address of sequential media, the write buffer on the simulated clock, and the feature
// list that follows the loaded medium; CDBs and answer bytes as the MMC command set lays them out.
#include "outside/qorvel/tests/SimTestSupport.h"

#include <cstdio>
#include <fstream>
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
