// Tests of the simulated tape drive: answers, fixed and variable records, filemarks, reading with
// incorrect lengths, SPACE and LOCATE, block length and compression pages, load, the tape file, the end of
// the tape and write protection.
#include "outside/qorvel/tests/SimTestSupport.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qorvel::testing {
namespace {

// Sends raw SCSI commands to a simulated tape drive at address 0, 4 and checks both what comes
// back and what the drive holds afterwards. The fixture makes a private temporary folder and an
// adapter; a test then adds the tape, whose contents live in a file in that folder. Helpers build
// the common commands and fail the test unless the answer is GOOD, while tables of steps run in
// order on one tape, so a step starts where the last one left the position. Results are read from
// the answer's data and sense bytes and from GetTapeState. To open the same tape file again, a
// test calls Reset, AddAdapter and AddTape in that order.
class TapeTest : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qorvel-tape-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        AddAdapter();
    }
    void TearDown() override {
        SimulatorTest::TearDown();
        // The file goes first because rmdir removes only an empty folder.
        std::remove(TapePath().c_str());
        ::rmdir(folder_.c_str());
    }
    std::string TapePath() const { return folder_ + "/tape.bin"; }
    TapeConfig Config() const {
        TapeConfig config;
        config.imagePath = TapePath();
        return config;
    }
    Answer Send(const std::vector<uint8_t>& cdb, Dir dir, uint32_t length,
                const std::vector<uint8_t>& out = {}) {
        return testing::Send(0, 4, cdb, dir, length, out);
    }
    // Uses MODE SELECT(6) with a 4-byte header and one 8-byte descriptor, which makes the 12
    // bytes; no page follows. The length has 24 bits, high byte first, so 80 goes out as 00 00 50.
    // A length of 0 returns the drive to variable records, after which fixed reads and writes are
    // refused.
    void SetBlockLength(uint32_t length) {
        // The tape device's block length list: header 00 00 10 08, descriptor 7F 00 00 00 00 n(3).
        ExpectGood(Send({0x15, 0x00, 0x00, 0x00, 0x0C, 0x00}, Dir::Out, 12,
                        {0x00, 0x00, 0x10, 0x08, 0x7F, 0x00, 0x00, 0x00, 0x00, uint8_t(length >> 16),
                         uint8_t(length >> 8), uint8_t(length)}));
    }
    // WRITE(6) with the fixed bit clear, so bytes 2-4 count bytes and the command makes one
    // record. It insists on GOOD and so cannot be used inside the early warning zone, where even a
    // recorded write answers CHECK CONDITION.
    void WriteRecord(uint32_t bytes, uint8_t seed) {
        ExpectGood(Send({0x0A, 0x00, uint8_t(bytes >> 16), uint8_t(bytes >> 8), uint8_t(bytes), 0x00},
                        Dir::Out, bytes, RecordBytes(bytes, seed)));
    }
    void WriteFilemark() { ExpectGood(Send({0x10, 0x00, 0x00, 0x00, 0x01, 0x00}, Dir::None, 0)); }
    void Rewind() { ExpectGood(Send({0x01, 0, 0, 0, 0, 0}, Dir::None, 0)); }
    // Bytes 4-7 of the READ POSITION answer. The number counts objects, not bytes: a record and a
    // filemark each advance it by one.
    uint32_t Position() { return Send({0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::In, 20).Be32(4); }

    // The seed sets the first byte and the rest count up modulo 256: seed 1 starts 1F 20 21, seed
    // 2 starts 3E 3F 40. Records with different seeds therefore differ at every offset, and a read
    // from the wrong record shows up.
    static std::vector<uint8_t> RecordBytes(size_t size, uint8_t seed) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed * 31 + i);
        return bytes;
    }

    std::string folder_;
};

struct TapeAnswer {
    const char* name;
    std::vector<uint8_t> cdb;
    uint32_t length;
    // Pairs of an offset and the bytes expected there; bytes outside the pairs are not checked.
    // Offset plus size must stay within length, since the comparison does not test it.
    std::vector<std::pair<size_t, std::vector<uint8_t>>> expected;
};

TEST_F(TapeTest, AnswersCarryTheBytesTheEngineReads) {
    AddTape(0, 4, Config());
    // The first byte of a mode answer is its length without that byte itself: 4 header + 16 page
    // bytes give 13 hex (19), and 8 descriptor bytes more give 1B (27). Header byte 3 is the
    // descriptor length, 0 or 8.
    const TapeAnswer cases[] = {
        {"INQUIRY",
         {0x12, 0, 0, 0, 0x24, 0},
         36,
         {{0, {0x01, 0x80}}, {8, {'S', 'I', 'M', 'T', 'A', 'P', 'E', ' '}}, {32, {'1', '.', '0', '0'}}}},
        {"compression page without block descriptor",
         {0x1A, 0x08, 0x0F, 0x00, 0x14, 0x00},
         20,
         {{0, {0x13, 0x00, 0x10, 0x00}}, {4, {0x0F, 0x0E, 0x40, 0x80}}}},
        // 40 bytes asked into 28: the transfer stops at the buffer.
        {"capacity form, bounded by the buffer",
         {0x1A, 0x00, 0x02, 0x00, 0x28, 0x00},
         28,
         {{0, {0x1B, 0x00, 0x10, 0x08}}, {4, {0, 0, 0, 0}}, {9, {0, 0, 0}}, {12, {0x02, 0x0E}}}},
        {"READ POSITION at the start",
         {0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         20,
         {{0, {0x80}}, {4, {0, 0, 0, 0}}}},
    };
    for (const TapeAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send(c.cdb, Dir::In, c.length);
        ExpectGood(answer);
        for (const auto& [at, bytes] : c.expected) {
            EXPECT_EQ(std::vector<uint8_t>(answer.data.begin() + long(at),
                                           answer.data.begin() + long(at + bytes.size())),
                      bytes)
                << "at byte " << at;
        }
    }
    ExpectGood(Send({0, 0, 0, 0, 0, 0}, Dir::None, 0));
    // READ(10) is a disk command, so the tape drive must refuse the operation code itself
    // (05/20/00) and not a field of the command.
    ExpectCheck(Send({0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, Dir::In, 512), 0x05, 0x20, 0x00);
}

TEST_F(TapeTest, ModeSenseReportsTheCartridgeTypeAndCapacityCode) {
    TapeConfig config = Config();
    config.mediumType = 0x84;
    config.capacityCode = 0x1A;
    AddTape(0, 4, config);
    // Header byte 1 the medium type; block descriptor byte 4 (answer byte 8) the capacity code.
    const Answer withDescriptor = Send({0x1A, 0x00, 0x02, 0x00, 0x1C, 0x00}, Dir::In, 28);
    ExpectGood(withDescriptor);
    EXPECT_EQ(withDescriptor.data[1], 0x84);
    // The last three descriptor bytes are the block length; zero means variable records, as no
    // block length has been set here.
    EXPECT_EQ(std::vector<uint8_t>(withDescriptor.data.begin() + 4, withDescriptor.data.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 0, 0x1A, 0, 0, 0}));
    EXPECT_EQ(withDescriptor.data[12], 0x02);
    // Without the descriptor the page follows the header at once.
    const Answer withoutDescriptor = Send({0x1A, 0x08, 0x02, 0x00, 0x14, 0x00}, Dir::In, 20);
    ExpectGood(withoutDescriptor);
    EXPECT_EQ(withoutDescriptor.data[1], 0x84);
    EXPECT_EQ(withoutDescriptor.data[4], 0x02);
}

TEST_F(TapeTest, LabelsBlocksAndFilemarksAreWrittenAsSent) {
    AddTape(0, 4, Config());
    SetBlockLength(80);
    EXPECT_EQ(GetTapeState(0, 4).blockLength, 80u);
    // The low byte of the block length sits at 4 header bytes + 7 = 11, and 50 hex is 80.
    EXPECT_EQ(Send({0x1A, 0x00, 0x00, 0x00, 0x0C, 0x00}, Dir::In, 12).data[11], 0x50);
    // One 80-byte label: 0A 01 00 00 01 00.
    ExpectGood(Send({0x0A, 0x01, 0x00, 0x00, 0x01, 0x00}, Dir::Out, 80, RecordBytes(80, 1)));
    SetBlockLength(0);
    // Variable write of 10,000 bytes: 0A 00 00 27 10 00.
    ExpectGood(Send({0x0A, 0x00, 0x00, 0x27, 0x10, 0x00}, Dir::Out, 10000, RecordBytes(10000, 2)));
    WriteFilemark();
    EXPECT_EQ(Position(), 3u);
    const TapeState state = GetTapeState(0, 4);
    // The object list holds a record as its length and a filemark as -1, in tape order.
    EXPECT_EQ(state.objects, (std::vector<int32_t>{80, 10000, -1}));
    EXPECT_EQ(state.position, 3u);
    // Fixed writes need a block length; a transfer larger than the buffer is refused.
    ExpectCheck(Send({0x0A, 0x01, 0x00, 0x00, 0x01, 0x00}, Dir::Out, 80, RecordBytes(80, 1)), 0x05, 0x24,
                0x00);
    // The command announces 00 01 00, which is 256 bytes, but only 100 are supplied.
    ExpectCheck(Send({0x0A, 0x00, 0x00, 0x01, 0x00, 0x00}, Dir::Out, 100, RecordBytes(100, 1)), 0x05, 0x24,
                0x00);
    // Neither refused write may leave an object behind, not even a partial one.
    EXPECT_EQ(GetTapeState(0, 4).objects.size(), 3u);
}

struct ReadStep {
    const char* name;
    uint32_t request; // variable READ(6) transfer length
    bool good;
    // 20 is an incorrect length, 80 a filemark and 08 the key BLANK CHECK at the end of data.
    uint8_t senseByte2; // key and flags when not good
    uint8_t asc, ascq;
    // The requested length minus the record's length: 150 - 200 = -50 and 80 - 50 = 30. With a
    // filemark or the end of data nothing is read, so it is the whole request.
    int32_t information;
    size_t delivered; // bytes that must equal the record's first bytes
    uint8_t seed;
};

TEST_F(TapeTest, VariableReadsReportLengthFilemarkAndEndOfData) {
    AddTape(0, 4, Config());
    WriteRecord(100, 1);
    WriteRecord(200, 2);
    WriteFilemark();
    WriteRecord(50, 3);
    WriteFilemark();
    Rewind();
    // The steps depend on their order. A read moves past the whole record even when it returns
    // only part of it: after 150 of 200 bytes the next read meets the filemark, not the other 50
    // bytes. A filemark is passed too, but the end of data is not.
    const ReadStep steps[] = {
        {"exact length", 100, true, 0, 0, 0, 0, 100, 1},
        {"record longer than asked", 150, false, 0x20, 0x00, 0x00, -50, 150, 2},
        {"filemark", 100, false, 0x80, 0x00, 0x01, 100, 0, 0},
        {"record shorter than asked", 80, false, 0x20, 0x00, 0x00, 30, 50, 3},
        {"second filemark", 100, false, 0x80, 0x00, 0x01, 100, 0, 0},
        {"end of data", 100, false, 0x08, 0x00, 0x05, 100, 0, 0},
        {"still at the end", 100, false, 0x08, 0x00, 0x05, 100, 0, 0},
    };
    for (const ReadStep& step : steps) {
        SCOPED_TRACE(step.name);
        const uint32_t n = step.request;
        const Answer answer =
            Send({0x08, 0x00, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0x00}, Dir::In, n);
        if (step.good) {
            ExpectGood(answer);
        } else {
            EXPECT_EQ(answer.status, kSsErr);
            EXPECT_EQ(answer.targetStatus, kStatusCheckCondition);
            // 70 hex is fixed-format current sense; the top bit added to it marks the information
            // field as valid, which the residue check relies on.
            EXPECT_EQ(answer.sense[0], 0xF0);
            EXPECT_EQ(answer.sense[2], step.senseByte2);
            EXPECT_EQ(answer.sense[12], step.asc);
            EXPECT_EQ(answer.sense[13], step.ascq);
            EXPECT_EQ(answer.Information(), step.information);
        }
        const std::vector<uint8_t> record = RecordBytes(step.delivered, step.seed);
        EXPECT_EQ(std::vector<uint8_t>(answer.data.begin(), answer.data.begin() + long(step.delivered)),
                  record);
        // The byte right behind the delivered data must still hold the buffer's fill value, so a
        // short or empty read that wrote too far is caught. When nothing is delivered this is byte
        // 0.
        if (step.delivered < n) {
            EXPECT_EQ(answer.data[step.delivered], 0xCC);
        }
    }
    // Three records and two filemarks; the two reads at the end of data did not move the position.
    EXPECT_EQ(Position(), 5u);
}

TEST_F(TapeTest, FixedReadsCountBlocks) {
    AddTape(0, 4, Config());
    SetBlockLength(80);
    // One command with a count of three and 240 bytes lays down three blocks of 80, which can then
    // be read in other groupings.
    ExpectGood(Send({0x0A, 0x01, 0x00, 0x00, 0x03, 0x00}, Dir::Out, 240, RecordBytes(240, 5)));
    WriteFilemark();
    Rewind();
    const std::vector<uint8_t> written = RecordBytes(240, 5);
    const Answer two = Send({0x08, 0x01, 0x00, 0x00, 0x02, 0x00}, Dir::In, 160);
    ExpectGood(two);
    EXPECT_EQ(two.data, std::vector<uint8_t>(written.begin(), written.begin() + 160));
    // One block, then the filemark: residue 1.
    const Answer past = Send({0x08, 0x01, 0x00, 0x00, 0x02, 0x00}, Dir::In, 160);
    EXPECT_EQ(past.sense[2], 0x80);
    EXPECT_EQ(past.sense[13], 0x01);
    EXPECT_EQ(past.Information(), 1);
    EXPECT_EQ(std::vector<uint8_t>(past.data.begin(), past.data.begin() + 80),
              std::vector<uint8_t>(written.begin() + 160, written.end()));
    ExpectCheck(Send({0x08, 0x03, 0x00, 0x00, 0x01, 0x00}, Dir::In, 80), 0x05, 0x24, 0x00); // fixed with SILI
    SetBlockLength(0);
    ExpectCheck(Send({0x08, 0x01, 0x00, 0x00, 0x01, 0x00}, Dir::In, 80), 0x05, 0x24, 0x00); // no block length
}

struct SpaceStep {
    const char* name;
    // 0 spaces over blocks, 1 over filemarks, 3 to the end of data, where the count has no effect.
    uint8_t code;
    int32_t count;
    uint32_t position; // after the command
    bool good;
    uint8_t senseByte2, ascq;
    // The part of the count not done, positive in both directions.
    int32_t residue;
};

TEST_F(TapeTest, SpaceOverBlocksAndFilemarks) {
    AddTape(0, 4, Config());
    // Objects: 0 R, 1 R, 2 R, 3 FM, 4 R, 5 R, 6 FM, 7 R; end of data at 8.
    for (int i = 0; i < 3; ++i) WriteRecord(10, uint8_t(i));
    WriteFilemark();
    WriteRecord(10, 4);
    WriteRecord(10, 5);
    WriteFilemark();
    WriteRecord(10, 7);
    Rewind();
    // A filemark met while spacing over blocks ends the command on its far side. Forward from 2,
    // three blocks pass object 2, meet the filemark at 3 and stop at 4 with 2 left. Backward from
    // 7, two blocks meet the filemark at 6 at once and stop at 6, also with 2 left. Each step
    // starts at the position of the one before, so inserting or reordering steps changes the later
    // rows.
    const SpaceStep steps[] = {
        {"two blocks", 0, 2, 2, true, 0, 0, 0},
        {"blocks across a filemark", 0, 3, 4, false, 0x80, 0x01, 2},
        {"one filemark", 1, 1, 7, true, 0, 0, 0},
        {"blocks into the end of data", 0, 5, 8, false, 0x08, 0x05, 4},
        {"one block back", 0, -1, 7, true, 0, 0, 0},
        {"blocks back across a filemark", 0, -2, 6, false, 0x80, 0x01, 2},
        {"one filemark back", 1, -1, 3, true, 0, 0, 0},
        {"filemarks back to the beginning", 1, -1, 0, false, 0x40, 0x04, 1},
        {"zero count", 0, 0, 0, true, 0, 0, 0},
        {"to the end of data", 3, 0, 8, true, 0, 0, 0},
    };
    for (const SpaceStep& step : steps) {
        SCOPED_TRACE(step.name);
        // The count is a 24-bit two's complement number, so -2 is sent as FF FF FE.
        const uint32_t count = uint32_t(step.count) & 0xFFFFFF;
        const Answer answer = Send(
            {0x11, step.code, uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count), 0x00}, Dir::None, 0);
        if (step.good) {
            ExpectGood(answer);
        } else {
            EXPECT_EQ(answer.targetStatus, kStatusCheckCondition);
            EXPECT_EQ(answer.sense[2], step.senseByte2);
            EXPECT_EQ(answer.sense[12], 0x00);
            EXPECT_EQ(answer.sense[13], step.ascq);
            EXPECT_EQ(answer.Information(), step.residue);
        }
        EXPECT_EQ(GetTapeState(0, 4).position, step.position);
    }
    // Code 2, sequential filemarks, is refused as an invalid field.
    ExpectCheck(Send({0x11, 0x02, 0, 0, 1, 0}, Dir::None, 0), 0x05, 0x24, 0x00);
    // LOCATE(10) to object 5, then past the end of data.
    ExpectGood(Send({0x2B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}, Dir::None, 0));
    EXPECT_EQ(Position(), 5u);
    // Object 32 lies past the end, so LOCATE reports BLANK CHECK, yet the tape does move: it stops
    // at the end of data, 8.
    ExpectCheck(Send({0x2B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00}, Dir::None, 0), 0x08, 0x00,
                0x05);
    EXPECT_EQ(Position(), 8u);
}

TEST_F(TapeTest, WritingInTheMiddleDropsWhatFollows) {
    AddTape(0, 4, Config());
    WriteRecord(10, 1);
    WriteRecord(20, 2);
    WriteFilemark();
    WriteRecord(30, 3);
    // Position 1 is just behind the 10-byte record. The next write replaces the 20-byte record and
    // also removes the filemark and the 30-byte record after it.
    ExpectGood(Send({0x2B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, Dir::None, 0));
    WriteRecord(40, 4);
    EXPECT_EQ(GetTapeState(0, 4).objects, (std::vector<int32_t>{10, 40}));
    // A zero filemark count only flushes.
    ExpectGood(Send({0x2B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, Dir::None, 0));
    ExpectGood(Send({0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, Dir::None, 0));
    EXPECT_EQ(GetTapeState(0, 4).objects.size(), 2u);
}

struct CompressionCase {
    const char* name;
    bool capable;
    // Bit 7 switches compression on and bit 6 says the drive is capable of it, so C0 asks for both
    // and 40 leaves it off.
    uint8_t pageByte2; // sent
    bool good;
    bool enabled; // afterwards
};

TEST_F(TapeTest, CompressionFollowsTheDriveCapability) {
    const CompressionCase cases[] = {
        {"enable on a capable drive", true, 0xC0, true, true},
        {"disable on a capable drive", true, 0x40, true, false},
        {"enable on a drive without compression", false, 0xC0, false, false},
    };
    for (const CompressionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's drive has to go before another with a different capability can take
        // the same address; the adapter goes with it and is added again.
        Reset();
        AddAdapter();
        TapeConfig config = Config();
        config.compressionCapable = c.capable;
        AddTape(0, 4, config);
        const Answer sensed = Send({0x1A, 0x08, 0x0F, 0x00, 0x14, 0x00}, Dir::In, 20);
        EXPECT_EQ(sensed.data[6] & 0x40, c.capable ? 0x40 : 0x00);
        // The page as the tape device sends it back: 15 10 00 00 14 00.
        std::vector<uint8_t> list(sensed.data.begin(), sensed.data.end());
        // The answer cannot be sent back unchanged: the length byte is reserved in MODE SELECT and
        // must be zero, and the medium type and device-specific byte get the values for sending.
        list[0] = 0x00, list[1] = 0x00, list[2] = 0x10, list[3] = 0x00, list[4] = 0x0F, list[5] = 0x0E;
        list[6] = c.pageByte2;
        list[7] = 0x80;
        // The page starts at byte 4 and is 16 bytes long, so these are its last four bytes.
        for (int i = 16; i < 20; ++i) list[size_t(i)] = 0;
        const Answer selected = Send({0x15, 0x10, 0x00, 0x00, 0x14, 0x00}, Dir::Out, 20, list);
        if (c.good) {
            ExpectGood(selected);
        } else {
            // 26 is an invalid field in the parameter list, whereas 24 would blame the command
            // bytes. The refused page must leave compression off.
            ExpectCheck(selected, 0x05, 0x26, 0x00);
        }
        EXPECT_EQ(GetTapeState(0, 4).compressionEnabled, c.enabled);
        EXPECT_EQ(Send({0x1A, 0x08, 0x0F, 0x00, 0x14, 0x00}, Dir::In, 20).data[6] & 0x80,
                  c.enabled ? 0x80 : 0);
    }
}

TEST_F(TapeTest, UnloadedTapeIsNotReady) {
    AddTape(0, 4, Config());
    WriteRecord(10, 1);
    // START/LOAD with bit 0 of byte 4 clear unloads; the same command with the bit set loads
    // again.
    ExpectGood(Send({0x1B, 0, 0, 0, 0x00, 0}, Dir::None, 0));
    EXPECT_FALSE(GetTapeState(0, 4).loaded);
    ExpectCheck(Send({0, 0, 0, 0, 0, 0}, Dir::None, 0), 0x02, 0x3A, 0x00);
    ExpectCheck(Send({0x08, 0, 0, 0, 10, 0}, Dir::In, 10), 0x02, 0x3A, 0x00);
    ExpectGood(Send({0x1B, 0, 0, 0, 0x01, 0}, Dir::None, 0));
    // The write had left the position at 1. Loading starts at the beginning again, so the record
    // can be read without a rewind.
    EXPECT_EQ(Position(), 0u);
    ExpectGood(Send({0x08, 0, 0, 0, 10, 0}, Dir::In, 10));
}

TEST_F(TapeTest, TapeFileOutlivesTheDrive) {
    AddTape(0, 4, Config());
    WriteRecord(100, 1);
    WriteFilemark();
    WriteRecord(7, 2);
    // Drops the drive, so that the file alone carries the tape's contents to the next one.
    Reset();
    {
        // A torn last entry (a length without its bytes) is dropped when the tape is loaded.
        std::ofstream file(TapePath(), std::ios::binary | std::ios::app);
        // Whichever byte order the length has, it promises far more than the two bytes that
        // follow.
        const char torn[6] = {0x00, 0x00, 0x10, 0x00, 'x', 'y'};
        file.write(torn, sizeof torn);
    }
    AddAdapter();
    AddTape(0, 4, Config());
    EXPECT_EQ(GetTapeState(0, 4).objects, (std::vector<int32_t>{100, -1, 7}));
    const Answer first = Send({0x08, 0x00, 0x00, 0x00, 100, 0x00}, Dir::In, 100);
    ExpectGood(first);
    EXPECT_EQ(first.data, RecordBytes(100, 1));
    // A file of another format is taken as a blank tape.
    Reset();
    {
        std::ofstream file(TapePath(), std::ios::binary | std::ios::trunc);
        file << "not a tape at all";
    }
    AddAdapter();
    AddTape(0, 4, Config());
    EXPECT_TRUE(GetTapeState(0, 4).objects.empty());
    // A blank tape has its end of data at position 0, so the first read already answers BLANK
    // CHECK.
    ExpectCheck(Send({0x08, 0x00, 0x00, 0x00, 10, 0x00}, Dir::In, 10), 0x08, 0x00, 0x05);
}

// ---- Medium limits and write protection

// One write command and the answer expected in the fixed-format sense: byte 2 carries EOM (40) with
// the key, bytes 3-6 the residue, bytes 12/13 ASC/ASCQ.
struct LimitStep {
    const char* name;
    std::vector<uint8_t> cdb;
    uint32_t dataBytes;
    bool check;         // CHECK CONDITION rather than GOOD
    uint8_t senseByte2; // EOM | key
    // Residue in the command's own unit: bytes for a variable write, blocks for a fixed one,
    // filemarks for a filemark command.
    int32_t information;
};

// Runs the steps on the tape already at 0, 4, each writing on from where the last stopped. A step
// without data is sent with no transfer direction.
void RunLimitSteps(const std::vector<LimitStep>& steps) {
    for (const LimitStep& step : steps) {
        const Answer answer = Send(0, 4, step.cdb, step.dataBytes != 0 ? Dir::Out : Dir::None, step.dataBytes,
                                   std::vector<uint8_t>(step.dataBytes, 0x3C));
        if (!step.check) {
            ExpectGood(answer);
            continue;
        }
        // Only the low four bits are the key: 4D is EOM with key D, volume overflow. The whole
        // byte is compared on the next line, so a missing EOM bit is still noticed.
        ExpectCheck(answer, step.senseByte2 & 0x0F, 0x00, 0x02);
        EXPECT_EQ(answer.sense[2], step.senseByte2) << step.name;
        EXPECT_EQ(answer.Information(), step.information) << step.name;
    }
}

// The count is in blocks when fixed and in bytes otherwise: 300 variable bytes are 00 01 2C.
std::vector<uint8_t> Write6(bool fixed, uint32_t count) {
    return {0x0A, uint8_t(fixed ? 1 : 0), uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count), 0x00};
}

const std::vector<uint8_t> kOneFilemark = {0x10, 0x00, 0x00, 0x00, 0x01, 0x00};

TEST_F(TapeTest, WritesInsideTheEarlyWarningZoneAreRecordedAndReported) {
    TapeConfig config = Config();
    config.capacityBytes = 1000;
    config.earlyWarningBytes = 200; // warning from 800 bytes on
    AddTape(0, 4, config);
    // The totals are 300, 799 and 850 against a threshold of 800. The write that crosses it is
    // recorded in full, so its CHECK CONDITION has key 0 and residue 0: a warning, and no reason
    // to send the data again.
    RunLimitSteps({
        {"300 bytes, before the zone", Write6(false, 300), 300, false, 0, 0},
        {"to 799 bytes, still before it", Write6(false, 499), 499, false, 0, 0},
        {"to 850 bytes, inside it", Write6(false, 51), 51, true, 0x40, 0},
        {"a filemark inside it", kOneFilemark, 0, true, 0x40, 0},
    });
    EXPECT_EQ(GetTapeState(0, 4).objects, (std::vector<int32_t>{300, 499, 51, -1}));
    // Fixed blocks reaching the zone are all recorded.
    SetBlockLength(50);
    RunLimitSteps({{"two fixed blocks to 950 bytes", Write6(true, 2), 100, true, 0x40, 0}});
    EXPECT_EQ(GetTapeState(0, 4).objects, (std::vector<int32_t>{300, 499, 51, -1, 50, 50}));
    // Writing back before the zone drops what followed and answers GOOD again.
    ExpectGood(Send({0x2B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, Dir::None, 0));
    // The block length of 50 is still set. 300 + 50 = 350 bytes is below 800, so the warning
    // depends on where the tape stands, not on having once reached the zone.
    RunLimitSteps({{"rewritten from 300 bytes", Write6(true, 1), 50, false, 0, 0}});
    EXPECT_EQ(GetTapeState(0, 4).objects, (std::vector<int32_t>{300, 50}));
}

TEST_F(TapeTest, DataBeyondTheCapacityIsNotRecorded) {
    TapeConfig config = Config();
    config.capacityBytes = 1000;
    config.earlyWarningBytes = 100;
    AddTape(0, 4, config);
    WriteRecord(600, 1);
    // 600 + 500 exceeds 1000, so nothing of that record is kept and the residue is all 500 bytes.
    // 600 + 400 is exactly the capacity and still fits, with only the warning. After that neither
    // one byte nor a filemark has room.
    RunLimitSteps({
        {"a record that does not fit", Write6(false, 500), 500, true, 0x4D, 500},
        {"one that fills the tape", Write6(false, 400), 400, true, 0x40, 0},
        {"one byte more", Write6(false, 1), 1, true, 0x4D, 1},
        {"a filemark on the full tape", kOneFilemark, 0, true, 0x4D, 1},
    });
    EXPECT_EQ(GetTapeState(0, 4).objects, (std::vector<int32_t>{600, 400}));
    // What was written before reads back whole.
    Rewind();
    const Answer first = Send({0x08, 0x00, 0x00, 0x02, 0x58, 0x00}, Dir::In, 600);
    ExpectGood(first);
    EXPECT_EQ(first.data, RecordBytes(600, 1));

    // Fixed blocks: those that fit are recorded, the residue counts the others.
    Rewind();
    SetBlockLength(300);
    // Written from the beginning, so both old records go. Three blocks make 900 bytes and the
    // fourth would make 1200; the residue of 1 is in blocks.
    RunLimitSteps({{"four blocks, room for three", Write6(true, 4), 1200, true, 0x4D, 1}});
    const TapeState state = GetTapeState(0, 4);
    EXPECT_EQ(state.objects, (std::vector<int32_t>{300, 300, 300}));
    EXPECT_EQ(state.position, 3u);
}

TEST_F(TapeTest, AWriteProtectedCartridgeRefusesWrites) {
    AddTape(0, 4, Config());
    // The contents must be written while the tape is still writable; the protected drive then
    // opens the same file.
    WriteRecord(100, 1);
    WriteFilemark();
    Reset();
    AddAdapter();
    TapeConfig config = Config();
    config.writeProtected = true;
    AddTape(0, 4, config);
    const std::vector<uint8_t> noFilemarks = {0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Zero counts are included because they would write nothing: protection is reported before the
    // count matters.
    for (const auto& cdb : {Write6(false, 10), Write6(false, 0), kOneFilemark, noFilemarks}) {
        const Answer answer = Send(cdb, Dir::Out, 10);
        ExpectCheck(answer, 0x07, 0x27, 0x00);
        // The whole byte is compared, so no EOM or filemark flag may accompany the key DATA
        // PROTECT.
        EXPECT_EQ(answer.sense[2], 0x07) << int(cdb[0]);
    }
    EXPECT_EQ(GetTapeState(0, 4).objects, (std::vector<int32_t>{100, -1}));
    EXPECT_EQ(Position(), 0u);
    // The header's device-specific byte reports it: WP with buffered mode 1.
    EXPECT_EQ(Send({0x1A, 0x08, 0x0F, 0x00, 0x14, 0x00}, Dir::In, 20).data[2], 0x90);
    // Reading is not affected.
    const Answer record = Send({0x08, 0x00, 0x00, 0x00, 100, 0x00}, Dir::In, 100);
    ExpectGood(record);
    EXPECT_EQ(record.data, RecordBytes(100, 1));
}

} // namespace
} // namespace qorvel::testing
