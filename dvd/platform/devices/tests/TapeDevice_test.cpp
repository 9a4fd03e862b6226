// Tests of the tape device, the ANSI label records and the label writer against a simulated tape drive.
#include "dvd/platform/devices/TapeDevice.h"

#include "dvd/operations/devices/TapeSense.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/qorvel/Simulator.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The compression test counts upward from this number, and the write-protect test puts its second
// drive at 5, so OpenTape's drive has to stay below them.
constexpr int kTapeTarget = 4;

using Bytes = std::vector<uint8_t>;

// Each value is cut to its low eight bits, so an entry above 0xFF would lose its upper part
// without any error.
Bytes Of(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values) bytes.push_back(uint8_t(v));
    return bytes;
}

// The second member is the day of the year counted from 1: the 31 days of January plus 1 give 32.
// The file labels show the pair as "003032".
AnsiLabelDate FirstFebruary2003() {
    return {2003, 32};
}

// The 12-byte mode parameter list that sets a block length of 80, and the WRITE(6) of one block.
const Bytes kSelect80 = Of({0x00, 0x00, 0x10, 0x08, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50});
// MODE SELECT(6). Byte 4 is the parameter list length and has to match the 12 bytes of kSelect80.
// Byte 1 is 0 because no mode page follows the block descriptor; the compression test, which does
// send a page, expects 0x10 there.
const Bytes kSelect6Cdb = Of({0x15, 0x00, 0x00, 0x00, 0x0C, 0x00});
// Bit 0 of byte 1 selects fixed blocks, so the length in bytes 2 to 4 counts blocks and not bytes:
// 1 stands for 80 bytes once kSelect80 has been accepted.
const Bytes kWriteOneBlockCdb = Of({0x0A, 0x01, 0x00, 0x00, 0x01, 0x00});

// Combines the simulated bus of the base class with a fixed label date and one tape device held by
// the fixture. Labels written through ansi_device carry no date argument, so their expected bytes
// hold only while the fixed clock is set. SetClock is called on the class and not on a label, so
// the date would outlast the test if TearDown did not hand back a null clock.
class TapeDeviceTest : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        DeviceTestSim::SetUp();
        ANSITapeLabel::SetClock(&FirstFebruary2003);
    }
    void TearDown() override {
        // The device goes before the base class takes the simulation down. Without this reset it
        // would live until the fixture's destructor, which runs after TearDown.
        tape_.reset();
        ANSITapeLabel::SetClock(nullptr);
        DeviceTestSim::TearDown();
    }

    // A tape drive at kTapeTarget opened as the engine opens it; the command log starts empty.
    tape_device& OpenTape(qorvel::TapeConfig config = {}) {
        AddTape(kTapeTarget, config);
        block_device::device probe(Address(kTapeTarget)); // reads INQUIRY
        // The inquiry data comes from the short-lived probe. A second call within one test would
        // destroy the device of the first, and references or label writers made from it would
        // dangle.
        tape_ = std::make_unique<tape_device>(Address(kTapeTarget), probe.GetInquiry());
        qorvel::ClearCommandLog();
        return *tape_;
    }

    std::unique_ptr<tape_device> tape_;
};

// ---- Label records

const std::string kVol1 =
    std::string("VOL1") + "REEL1 " + std::string(27, ' ') + "Owner         " + std::string(28, ' ') + "4";

// HDR1/EOF1 with the file set "DVD", section 0001, the file number, generation 0001 version 01, the
// creation date, expiration " 00000", a blank accessibility byte and the block count.
std::string FileLabel1(const char* kind, const std::string& identifier17, const char* number4,
                       const char* date6, const char* blocks6) {
    // The widths add up to one block: 4 + 17 + 6 + 4 + 4 + 4 + 2 + 6 + 6 + 1 + 6 + 13 + 7 = 80.
    // Callers therefore pass a kind of 4 characters, an identifier already padded to 17, a number
    // of 4 digits, and a date and a block count of 6 characters each.
    return std::string(kind) + identifier17 + "DVD   " + "0001" + number4 + "0001" + "01" + date6 + " 00000" +
           " " + blocks6 + std::string(13, ' ') + std::string(7, ' ');
}

std::string FileLabel2(const char* kind, const char* block5, const char* record5) {
    // The widths are 4 + 1 + 5 + 5 + 35 + 2 + 28 = 80. The block length stands before the record
    // length, so WriteEOF2(32768, 2048) has to give "F3276802048" after the kind.
    return std::string(kind) + "F" + block5 + record5 + std::string(35, ' ') + "00" + std::string(28, ' ');
}

// All rows share one device, so from the second row on the block length is already 80. Two
// commands are still expected for each label: a label writer sets the length every time and does
// not rely on what an earlier write left behind.
TEST_F(TapeDeviceTest, EachLabelIsAModeSelectOf80ThenOneFixedBlock) {
    tape_device& tape = OpenTape();
    ansi_device labels(&tape);
    struct Row {
        const char* name;
        std::function<void()> write;
        std::string expected;
    };
    // In the raw row the number 0x01020304 is stored high byte first and "VOLUMEXYZ" is cut to six
    // characters, so the block is 4 + 6 + 70 = 80 bytes with no label kind in front.
    const Row rows[] = {
        {"VOL1", [&] { labels.WriteVolumeLabel(); }, kVol1},
        {"HDR1", [&] { labels.WriteHDR1("DVD_IMAGE.DAT", 3); },
         FileLabel1("HDR1", "DVD_IMAGE.DAT    ", "0003", "003032", "000000")},
        {"HDR2", [&] { labels.WriteHDR2(2048, 2048); }, FileLabel2("HDR2", "02048", "02048")},
        {"EOF1", [&] { labels.WriteEOF1("DVD_IMAGE.DAT", 3, 4096); },
         FileLabel1("EOF1", "DVD_IMAGE.DAT    ", "0003", "003032", "004096")},
        {"EOF2", [&] { labels.WriteEOF2(32768, 2048); }, FileLabel2("EOF2", "32768", "02048")},
        {"raw", [&] { labels.WriteRawVolumeBlock(0x01020304, "VOLUMEXYZ"); },
         std::string("\x01\x02\x03\x04", 4) + "VOLUME" + std::string(70, ' ')},
    };
    for (const Row& row : rows) {
        // This checks the table and not the device: a miscounted run of blanks stops here with the
        // row's name and not as a long mismatch of bytes.
        ASSERT_EQ(row.expected.size(), 80u) << row.name;
        qorvel::ClearCommandLog();
        row.write();
        const auto log = qorvel::GetCommandLog();
        // An ASSERT, because the lines below index log[0] and log[1] and would read past a shorter
        // log.
        ASSERT_EQ(log.size(), 2u) << row.name;
        EXPECT_EQ(log[0].cdb, kSelect6Cdb) << row.name;
        EXPECT_EQ(log[0].dataOut, kSelect80) << row.name;
        EXPECT_EQ(log[1].cdb, kWriteOneBlockCdb) << row.name;
        EXPECT_EQ(log[1].dataOut, Text(row.expected)) << row.name;
        EXPECT_EQ(tape.GetBlockLength(), 80);
    }
}

// The date field has six characters: a blank for the years 19xx or "0" for 20xx, two digits of the
// year and three digits of the day. So 1999 day 365 gives " 99365", and 2003 day 32 gives "0" +
// "03" + "032".
TEST(ANSITapeLabel, CreationDateUsesZeroFromTheYear2000On) {
    const struct {
        int32_t year, day;
        const char* expected;
    } rows[] = {
        {2003, 32, "003032"},  // 1 February 2003
        {2010, 365, "010365"}, // 31 December 2010
        {2000, 1, "000001"},   {1999, 365, " 99365"}, {1987, 60, " 87060"}, {2024, 366, "024366"},
    };
    for (const auto& row : rows) {
        ANSITapeLabel label;
        // The date is passed in, so this test needs neither the fixture nor its clock.
        label.MakeFileLabel1("HDR1", "A", 1, 0, {row.year, row.day});
        // The date starts at offset 41, after the kind, identifier, file set, section, file
        // number, generation and version: 4 + 17 + 6 + 4 + 4 + 4 + 2.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(label.GetBytes()) + 41, 6), row.expected)
            << row.year;
    }
}

// Text keeps its start and numbers keep their end. The 26 letters are cut after the 17th, "Q";
// file number 10001 leaves "0001" and block count 2295104 leaves "295104". A null identifier gives
// the same 17 blanks as an empty one.
TEST(ANSITapeLabel, FieldsAreCutOrPaddedToTheirWidth) {
    const struct {
        const char* identifier;
        int32_t fileNumber, blockCount;
        std::string expected;
    } rows[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 7,
         FileLabel1("EOF1", "ABCDEFGHIJKLMNOPQ", "0001", "003032", "000007")},
        {"", 12, 0, FileLabel1("EOF1", std::string(17, ' '), "0012", "003032", "000000")},
        {nullptr, 9999, 999999, FileLabel1("EOF1", std::string(17, ' '), "9999", "003032", "999999")},
        // The counts of a large file keep their last digits (the block count modulo 1,000,000).
        {"IMAGE", 10001, 2295104, FileLabel1("EOF1", "IMAGE            ", "0001", "003032", "295104")},
    };
    for (const auto& row : rows) {
        ANSITapeLabel label;
        label.MakeFileLabel1("EOF1", row.identifier, row.fileNumber, row.blockCount, {2003, 32});
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(label.GetBytes()), 80), row.expected);
    }
    // A new label is blank throughout, so whatever a Make method does not fill in reads as spaces
    // and not as zero bytes.
    ANSITapeLabel blank;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blank.GetBytes()), 80), std::string(80, ' '));
    ANSITapeLabel label;
    // Unlike a large count, which is cut to its last digits, a negative block length is refused.
    // Raised is called through its class because this test has no fixture; it hands back the
    // exception that was thrown, or one with code 0 and domain 0 if there was none.
    const KV_X raised = devicetest::DeviceTestSim::Raised([&] { label.MakeFileLabel2("HDR2", -1, 2048); });
    EXPECT_EQ(raised.GetDomain(), kDomainOS);
    EXPECT_EQ(raised.GetError(), -9990);
}

// The null device is refused in the constructor already, so a label writer that exists has been
// given a tape.
TEST_F(TapeDeviceTest, ALabelWriterNeedsATape) {
    const KV_X raised = Raised([] { ansi_device labels(nullptr); });
    EXPECT_EQ(raised.GetDomain(), kDomainKV);
    EXPECT_EQ(raised.GetError(), 1);
}

// ---- Transfers

TEST_F(TapeDeviceTest, TransfersCountBlocksInFixedModeAndBytesInVariableMode) {
    tape_device& tape = OpenTape();
    qorvel::SetDataOutLogLimit(UINT32_MAX); // the written blocks are compared whole
    // With block length 0 the CDB carries the byte count: 10000 is 0x2710, and byte 1 is 0.
    // Otherwise it carries whole blocks with byte 1 set to 1: 8192 / 2048 = 4, while 5000 / 2048 =
    // 2 and the odd 904 bytes are left out of the count. The last row fills the 24-bit length
    // field to its maximum, 0xFFFFFF.
    const struct {
        int32_t blockLength;
        int32_t bytes;
        Bytes read, write;
    } rows[] = {
        {0, 10000, Of({0x08, 0x00, 0x00, 0x27, 0x10, 0x00}), Of({0x0A, 0x00, 0x00, 0x27, 0x10, 0x00})},
        {2048, 8192, Of({0x08, 0x01, 0x00, 0x00, 0x04, 0x00}), Of({0x0A, 0x01, 0x00, 0x00, 0x04, 0x00})},
        {2048, 5000, Of({0x08, 0x01, 0x00, 0x00, 0x02, 0x00}), Of({0x0A, 0x01, 0x00, 0x00, 0x02, 0x00})},
        {80, 80, Of({0x08, 0x01, 0x00, 0x00, 0x01, 0x00}), Of({0x0A, 0x01, 0x00, 0x00, 0x01, 0x00})},
        {1, 0xFFFFFF, Of({0x08, 0x01, 0xFF, 0xFF, 0xFF, 0x00}), Of({0x0A, 0x01, 0xFF, 0xFF, 0xFF, 0x00})},
    };
    for (const auto& row : rows) {
        tape.SetBlockLength(row.blockLength);
        uint8_t cdb[12];
        int32_t length = 0;
        // The commands in this loop are formatted and read back but not sent, so they need no data
        // buffer although the CDB names a length.
        block_device::command read(&tape, block_device::kDirectionIn, nullptr, 0);
        tape.FormatRead(read, row.bytes, 77); // the block address is not used
        read.GetCDB(cdb, &length);
        // GetCDB sets the length, so this comparison also proves that the command has six bytes.
        EXPECT_EQ(Bytes(cdb, cdb + length), row.read) << row.bytes;
        block_device::command write(&tape, block_device::kDirectionOut, nullptr, 0);
        tape.FormatWrite(write, row.bytes, 77);
        write.GetCDB(cdb, &length);
        EXPECT_EQ(Bytes(cdb, cdb + length), row.write) << row.bytes;
    }
    // A variable-length write of 10,000 bytes as the drive sees it.
    tape.SetBlockLength(0);
    // Cleared after SetBlockLength, so that the single expected entry is the write itself.
    qorvel::ClearCommandLog();
    const Bytes data(10000, 0x5A);
    tape.Write(10000, data.data(), 0);
    const auto log = qorvel::GetCommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].cdb, Of({0x0A, 0x00, 0x00, 0x27, 0x10, 0x00}));
    EXPECT_EQ(log[0].dataOut, data);
}

TEST_F(TapeDeviceTest, EmptyOrOversizedTransfersRaiseBeforeAnythingIsSent) {
    tape_device& tape = OpenTape();
    tape.SetBlockLength(2048);
    qorvel::ClearCommandLog();
    uint8_t buffer[4096] = {};
    int32_t count = 0;
    // These all fail on their arguments alone. 1000 bytes at a block length of 2048 would be 0
    // blocks, and 0x1000000 is one more than the 24-bit block length field can hold.
    const std::function<void()> calls[] = {
        [&] { tape.Write(0, buffer, 0); },           [&] { tape.Read(0, buffer, 0); },
        [&] { tape.Write(1000, buffer, 0); }, // less than one fixed block
        [&] { tape.Write(-2048, buffer, 0); },       [&] { tape.ReadBlock(0, buffer, &count); },
        [&] { tape.ReadBlock(-5, buffer, &count); }, [&] { tape.SetBlockLength(-1); },
        [&] { tape.SetBlockLength(0x1000000); },     [&] { tape.WriteFilemarks(-1); },
    };
    for (const auto& call : calls) {
        const KV_X raised = Raised(call);
        EXPECT_EQ(raised.GetDomain(), kDomainOS);
        EXPECT_EQ(raised.GetError(), -9990);
    }
    // Set to a value the call cannot produce, so that the 0 below proves that ReadBlock wrote it
    // before raising.
    count = 99;
    EXPECT_EQ(Raised([&] { tape.ReadBlock(0, buffer, &count); }).GetError(), -9990);
    EXPECT_EQ(count, 0); // cleared before raising
    EXPECT_TRUE(qorvel::GetCommandLog().empty());
    // The two refused SetBlockLength calls must not have changed the remembered length.
    // GetBlockLength can send commands of its own, as the capacity test shows, so it is asked
    // after the log has been checked.
    EXPECT_EQ(tape.GetBlockLength(), 2048);
}

// ---- Reading records

TEST_F(TapeDeviceTest, ReadBlockGivesTheRecordLengthAndNothingAtAFilemarkOrTheEnd) {
    tape_device& tape = OpenTape();
    // In variable mode each Write makes one record of exactly its own length, which is what the
    // two incorrect-length reads below depend on.
    tape.SetBlockLength(0);
    Bytes shortRecord(100), longRecord(3000);
    for (size_t i = 0; i < shortRecord.size(); ++i) shortRecord[i] = uint8_t(i);
    // The pattern wraps at 256 but changes with each byte, so data taken from a wrong offset would
    // usually not match.
    for (size_t i = 0; i < longRecord.size(); ++i) longRecord[i] = uint8_t(i * 7);
    tape.Write(int32_t(shortRecord.size()), shortRecord.data(), 0);
    tape.Write(int32_t(longRecord.size()), longRecord.data(), 0);
    tape.WriteFilemarks(1);
    tape.Rewind();

    Bytes buffer(4000, 0xEE);
    int32_t count = -1;
    // The count is the request less the information field: 500 - 400 = 100. With a longer record
    // the field is negative and the count stays at the full request.
    tape.ReadBlock(500, buffer.data(), &count); // a shorter record: ILI, information +400
    EXPECT_EQ(count, 100);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 100), shortRecord);
    tape.ReadBlock(2000, buffer.data(), &count); // a longer record: ILI, information -1000
    EXPECT_EQ(count, 2000);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 2000),
              Bytes(longRecord.begin(), longRecord.begin() + 2000));
    // A read moves past the whole record, so the 1,000 bytes that did not fit are skipped and this
    // read meets the filemark, not the rest of the record.
    tape.ReadBlock(500, buffer.data(), &count); // the filemark: 00/00/01
    EXPECT_EQ(count, 0);
    // The count is 0 at a filemark and at the end of data alike. Byte 13 of the sense, the
    // qualifier, is what tells a caller which of the two it was.
    EXPECT_EQ(tape.GetSense()->GetBytes()[13], 0x01);
    tape.ReadBlock(500, buffer.data(), &count); // end of data: 08/00/05
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tape.GetSense()->GetBytes()[13], 0x05);

    const auto log = qorvel::GetCommandLog();
    ASSERT_GE(log.size(), 4u);
    // Counted back from the end of the log, this is the first of the four reads, each of which is
    // one command. 0x01F4 is 500.
    EXPECT_EQ(log[log.size() - 4].cdb, Of({0x08, 0x00, 0x00, 0x01, 0xF4, 0x00})); // variable, 500 bytes
}

TEST_F(TapeDeviceTest, ReadBlockCountsFromTheSenseOfAnIncorrectLength) {
    tape_device& tape = OpenTape();
    struct Row {
        const char* name;
        qorvel::Fault fault;
        int32_t count;  // after the read
        int32_t raised; // the code ReadBlock raises, 0 for none
    };
    // Builds a fault for opcode 0x08, READ(6), the command that ReadBlock sends.
    auto fault = [](uint8_t key, uint8_t asc, uint8_t ascq, bool ili, int32_t information) {
        qorvel::Fault f;
        f.opcode = 0x08;
        f.senseKey = key;
        f.asc = asc;
        f.ascq = ascq;
        f.ili = ili;
        f.information = information;
        return f;
    };
    // All rows ask for 500 bytes. Information 300 gives 500 - 300 = 200, -300 means a longer
    // record and so the full 500, and 1000 would give -500, which becomes 0. An incorrect length
    // without information leaves no way to work out a count and raises. A medium error raises key,
    // code and qualifier packed into one number: 03, 11 and 00 give 0x031100.
    const Row rows[] = {
        {"shorter", fault(0, 0, 0, true, 300), 200, 0},
        {"longer", fault(0, 0, 0, true, -300), 500, 0},
        {"residue above the request clamps to 0", fault(0, 0, 0, true, 1000), 0, 0},
        {"ILI without information", fault(0, 0, 0, true, 0), 0, -9991},
        {"medium error", fault(3, 0x11, 0x00, false, 0), 0, 0x031100},
        {"filemark", fault(0, 0, 1, false, 500), 0, 0},
        {"valid sense without ILI", fault(0, 0, 0, false, 0), 0, 0},
    };
    uint8_t buffer[500];
    for (const Row& row : rows) {
        qorvel::QueueFault(adapter_, kTapeTarget, row.fault);
        // Starts at -1, so that a 0 afterwards was written by ReadBlock, in the rows that raise as
        // well.
        int32_t count = -1;
        const KV_X raised = Raised([&] { tape.ReadBlock(500, buffer, &count); });
        EXPECT_EQ(raised.GetError(), row.raised) << row.name;
        EXPECT_EQ(raised.GetDomain(), row.raised != 0 ? kDomainOS : 0u) << row.name;
        EXPECT_EQ(count, row.count) << row.name;
    }
}

// ---- Positioning

TEST_F(TapeDeviceTest, SpacingOverAFilemarkCompletes) {
    tape_device& tape = OpenTape();
    tape.SetBlockLength(0);
    const Bytes record(64, 0x11);
    tape.Write(64, record.data(), 0);
    tape.WriteFilemarks(1);
    tape.Write(64, record.data(), 0);
    tape.Rewind();
    // The first argument selects the unit, 0 for blocks and 1 for filemarks. Of the three blocks
    // asked for, one lies before the filemark, so 3 - 1 = 2 are left over. Space returns normally,
    // and a caller learns of the shortfall from the sense alone.
    EXPECT_EQ(Raised([&] { tape.Space(0, 3); }).GetError(), 0); // blocks: stops at the filemark, 00/00/01
    EXPECT_EQ(tape.GetSense()->GetBytes()[13], 0x01);
    EXPECT_EQ(GetSenseInformation(*tape.GetSense()), 2); // two blocks not spaced
}

// Each row is run once with SPACE and once with LOCATE, since both have to sort the conditions
// alike. Reaching a mark or an end of the tape is an answer and not a failure. The sixth row has
// the qualifier of a filemark together with the incorrect-length bit, and there the bit decides.
TEST_F(TapeDeviceTest, PositionConditionsPassAndOtherFailuresRaise) {
    tape_device& tape = OpenTape();
    const struct {
        uint8_t key, asc, ascq;
        bool ili;
        int32_t raised;
    } rows[] = {
        {0x00, 0x00, 0x01, false, 0},        // filemark
        {0x0D, 0x00, 0x02, false, 0},        // end of partition or medium
        {0x00, 0x00, 0x04, false, 0},        // beginning of partition or medium
        {0x08, 0x00, 0x05, false, 0},        // end of data
        {0x00, 0x00, 0x03, false, 0x000003}, // setmark: raises its code
        {0x00, 0x00, 0x01, true, -9991},     // an incorrect length always raises
        {0x05, 0x24, 0x00, false, 0x052400}, // invalid field in the CDB
        {0x03, 0x14, 0x00, false, 0x031400}, // recorded entity not found
    };
    for (const auto& row : rows) {
        for (const int which : {0, 1}) {
            qorvel::Fault fault;
            // The fault has to name the opcode of the call made below: 0x11 is SPACE(6) and 0x2B
            // is LOCATE(10).
            fault.opcode = which == 0 ? 0x11 : 0x2B;
            fault.senseKey = row.key;
            fault.asc = row.asc;
            fault.ascq = row.ascq;
            fault.ili = row.ili;
            fault.filemark = row.ascq == 0x01;
            qorvel::QueueFault(adapter_, kTapeTarget, fault);
            const KV_X raised = Raised([&] {
                if (which == 0)
                    tape.Space(1, 1);
                else
                    tape.Locate(7);
            });
            EXPECT_EQ(raised.GetError(), row.raised) << which << " " << int(row.asc) << "/" << int(row.ascq);
        }
    }
}

TEST_F(TapeDeviceTest, PositioningCommandsSendTheirBytes) {
    tape_device& tape = OpenTape();
    tape.SetBlockLength(0);
    const Bytes record(32, 0x22);
    for (int i = 0; i < 3; ++i) tape.Write(32, record.data(), 0);
    struct Row {
        std::function<void()> call;
        Bytes cdb;
    };
    // The rows depend on their order, because each starts where the one before left the tape. The
    // three records occupy positions 0 to 2; Locate(2) and then one block back lead to the 1 that
    // ReadPosition must answer. Locate(0x01020304) lies far past the data and still has to return
    // without raising. Negative counts are sent as 24-bit two's complement: -1 is FF FF FF and -2
    // is FF FF FE.
    const Row rows[] = {
        {[&] { tape.Rewind(); }, Of({0x01, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {[&] { tape.Locate(0x01020304); }, Of({0x2B, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00})},
        {[&] { tape.Locate(2); }, Of({0x2B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00})},
        {[&] { EXPECT_EQ(tape.ReadPosition(), 2); },
         Of({0x34, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {[&] { tape.Space(0, -1); }, Of({0x11, 0x00, 0xFF, 0xFF, 0xFF, 0x00})},
        {[&] { EXPECT_EQ(tape.ReadPosition(), 1); },
         Of({0x34, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {[&] { tape.Locate(3); }, Of({0x2B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00})},
        {[&] { tape.WriteFilemarks(2); }, Of({0x10, 0x00, 0x00, 0x00, 0x02, 0x00})},
        {[&] { tape.Space(1, -2); }, Of({0x11, 0x01, 0xFF, 0xFF, 0xFE, 0x00})},
        {[&] { tape.Unload(); }, Of({0x1B, 0x00, 0x00, 0x00, 0x00, 0x00})},
    };
    for (const Row& row : rows) {
        qorvel::ClearCommandLog();
        row.call();
        const auto log = qorvel::GetCommandLog();
        // Exactly one entry: none of these calls may send a helper command along with its own.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].cdb, row.cdb);
    }
}

// ---- Mode pages

TEST_F(TapeDeviceTest, CompressionIsSetOnlyOnADriveThatCanCompress) {
    const struct {
        bool capable, enable;
        uint8_t byte2;
    } rows[] = {{true, true, 0xC0}, {true, false, 0x40}, {false, true, 0}, {false, false, 0}};
    int target = kTapeTarget;
    for (const auto& row : rows) {
        qorvel::TapeConfig config;
        config.compressionCapable = row.capable;
        // Each row gets a drive of its own, at targets 5 to 8, so no row sees the setting that an
        // earlier one wrote.
        AddTape(++target, config);
        // Written by hand, with just the device type for sequential access set, so no probe is
        // needed.
        const uint8_t inquiry[block_device::kInquiryBytes] = {0x01};
        tape_device tape(Address(target), inquiry);
        qorvel::ClearCommandLog();
        tape.SetCompression(row.enable);
        const auto log = qorvel::GetCommandLog();
        ASSERT_EQ(log.size(), row.capable ? 2u : 1u);
        EXPECT_EQ(log[0].cdb, Of({0x1A, 0x08, 0x0F, 0x00, 0x14, 0x00}));
        EXPECT_EQ(log[0].bufferLength, 20u);
        if (!row.capable) continue;
        // The 20 bytes (0x14) are a 4-byte header and the 16-byte page, without a block
        // descriptor, as byte 1 of the MODE SENSE asked for.
        EXPECT_EQ(log[1].cdb, Of({0x15, 0x10, 0x00, 0x00, 0x14, 0x00}));
        const Bytes& page = log[1].dataOut;
        ASSERT_EQ(page.size(), 20u);
        EXPECT_EQ(Bytes(page.begin(), page.begin() + 8),
                  Of({0x00, 0x00, 0x10, 0x00, 0x0F, 0x0E, row.byte2, 0x80}));
        // Bytes 8 to 15 of the list lie between the two comparisons and are not checked.
        EXPECT_EQ(Bytes(page.begin() + 16, page.end()), Of({0, 0, 0, 0}));
    }
}

TEST_F(TapeDeviceTest, CapacityComesFromTheModeSenseBlockDescriptor) {
    qorvel::TapeConfig config;
    config.blockLength = 512;
    // SetBlockLength is not called in this test, so the 512 has to come from the drive.
    tape_device& tape = OpenTape(config);
    EXPECT_EQ(tape.GetBlockLength(), 512); // READ CAPACITY fails on a tape; MODE SENSE(6) answers
    const auto log = qorvel::GetCommandLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].cdb[0], 0x25);
    // Byte 1 stays 0, where the compression test expects 0x08. That bit would leave out the block
    // descriptor, which is where the length is read from here.
    EXPECT_EQ(log[1].cdb, Of({0x1A, 0x00, 0x02, 0x00, 0x28, 0x00}));
    EXPECT_EQ(log[1].bufferLength, 28u); // 40 asked, the buffer bounds the transfer
}

TEST_F(TapeDeviceTest, TheDeviceAnswersOneAndKeepsTheSenseOfItsLastCommand) {
    tape_device& tape = OpenTape();
    EXPECT_EQ(tape.GetClassConstant(), 1);
    EXPECT_EQ(tape.GetInquiry()[0] & 0x1F, 0x01); // sequential-access device
    const uint8_t* cleared = tape.GetSense()->GetBytes();
    EXPECT_EQ(cleared[0], 0);
    qorvel::Fault fault;
    fault.opcode = 0x11;
    fault.senseKey = 0x03;
    fault.asc = 0x14;
    fault.information = 0x01020304;
    qorvel::QueueFault(adapter_, kTapeTarget, fault);
    EXPECT_EQ(Raised([&] { tape.Space(0, 1); }).GetError(), 0x031400);
    // In fixed-format sense bit 7 of byte 0 says that the information field is valid, the low half
    // of byte 2 is the key, byte 12 is the additional code, and bytes 3 to 6 hold the information,
    // high byte first.
    const uint8_t* sense = tape.GetSense()->GetBytes();
    EXPECT_EQ(sense[0] & 0x80, 0x80);
    EXPECT_EQ(sense[2] & 0x0F, 0x03);
    EXPECT_EQ(sense[12], 0x14);
    EXPECT_EQ(Bytes(sense + 3, sense + 7), Of({0x01, 0x02, 0x03, 0x04}));
}

// ---- The end of the tape and write protection

// Reads the tape from its start with variable reads and answers the records up to the first
// filemark or the end of data.
std::vector<Bytes> RecordsFromTheStart(tape_device& tape) {
    // The caller's block length may still be a fixed one: the label test gets here after writing
    // 80-byte blocks and still receives one record for each read.
    tape.Rewind();
    std::vector<Bytes> records;
    for (;;) {
        // A new buffer for each record, because the last one was shrunk to its record. 4096 has to
        // be at least the longest record written, or a record would come back cut.
        Bytes buffer(4096);
        int32_t count = 0;
        tape.ReadBlock(int32_t(buffer.size()), buffer.data(), &count);
        // A count of 0 ends the list at a filemark and at the end of data. Tests that care which
        // it was look at byte 13 of the sense afterwards.
        if (count == 0) return records;
        buffer.resize(size_t(count));
        records.push_back(buffer);
    }
}

// Different seeds start with different bytes, so records of two seeds cannot be taken for each
// other when the tape is read back.
Bytes Seeded(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 13);
    return bytes;
}

// The early warning (0/00/02) becomes the packed code 2 that the write raises; the data is on the
// tape all the same.
TEST_F(TapeDeviceTest, WritesInTheEarlyWarningZoneRaiseAndAreRecorded) {
    qorvel::TapeConfig config;
    config.capacityBytes = 1000;
    config.earlyWarningBytes = 200; // warning from 800 bytes on
    tape_device& tape = OpenTape(config);
    tape.SetBlockLength(0);
    const Bytes first = Seeded(500, 1), second = Seeded(400, 2);
    // The rows run in order on one tape: the first ends at 500 bytes, the second at 900, which is
    // past 800.
    const struct {
        const char* name;
        std::function<void()> write;
        int32_t raised;
    } rows[] = {
        {"500 bytes, before the zone", [&] { tape.Write(500, first.data(), 0); }, 0},
        {"to 900 bytes, in the zone", [&] { tape.Write(400, second.data(), 0); }, 0x000002},
        {"a filemark in the zone", [&] { tape.WriteFilemarks(1); }, 0x000002},
    };
    for (const auto& row : rows) {
        const KV_X raised = Raised(row.write);
        EXPECT_EQ(raised.GetError(), row.raised) << row.name;
        EXPECT_EQ(raised.GetDomain(), row.raised != 0 ? kDomainOS : 0u) << row.name;
    }
    // The second record is here although its write raised. A caller that took code 2 for a failed
    // write and sent the record again would have it on the tape twice.
    EXPECT_EQ(RecordsFromTheStart(tape), (std::vector<Bytes>{first, second}));
    EXPECT_EQ(tape.GetSense()->GetBytes()[13], 0x01); // the reads stopped at the filemark
}

// VOLUME OVERFLOW (0D/00/02) becomes the packed code 0x0D0002: the record that does not fit is not on
// the tape, the ones before it are.
TEST_F(TapeDeviceTest, WritesPastTheEndRaiseVolumeOverflowAndRecordNothing) {
    qorvel::TapeConfig config;
    config.capacityBytes = 1000;
    config.earlyWarningBytes = 100; // warning from 900 bytes on
    tape_device& tape = OpenTape(config);
    tape.SetBlockLength(0);
    const Bytes first = Seeded(600, 1), tooLong = Seeded(500, 2), last = Seeded(400, 3), extra = Seeded(1, 4);
    // The running total decides each row. 600 + 500 = 1100 does not fit in 1000, and the refused
    // record uses up no room, so 600 + 400 = 1000 still fits and raises just the early warning.
    // After that not even one byte or a filemark is accepted.
    const struct {
        const char* name;
        std::function<void()> write;
        int32_t raised;
    } rows[] = {
        {"600 bytes", [&] { tape.Write(600, first.data(), 0); }, 0},
        {"500 bytes past the end", [&] { tape.Write(500, tooLong.data(), 0); }, 0x0D0002},
        {"400 bytes up to the end", [&] { tape.Write(400, last.data(), 0); }, 0x000002},
        {"one byte on the full tape", [&] { tape.Write(1, extra.data(), 0); }, 0x0D0002},
        {"a filemark on the full tape", [&] { tape.WriteFilemarks(1); }, 0x0D0002},
    };
    for (const auto& row : rows) {
        const KV_X raised = Raised(row.write);
        EXPECT_EQ(raised.GetError(), row.raised) << row.name;
        EXPECT_EQ(raised.GetDomain(), row.raised != 0 ? kDomainOS : 0u) << row.name;
    }
    EXPECT_EQ(RecordsFromTheStart(tape), (std::vector<Bytes>{first, last}));
    EXPECT_EQ(tape.GetSense()->GetBytes()[13], 0x05); // end of data: nothing else was recorded
}

// Labels are fixed 80-byte blocks: the label that meets the end raises and is not on the tape.
TEST_F(TapeDeviceTest, ALabelThatMeetsTheEndOfTheTapeRaisesVolumeOverflow) {
    qorvel::TapeConfig config;
    config.capacityBytes = 200; // room for two labels
    // With no warning zone the second label can end at 160 of 200 bytes without raising. The third
    // would end at 240 and is refused whole; the 40 bytes left over do not receive a part of it.
    config.earlyWarningBytes = 0;
    tape_device& tape = OpenTape(config);
    ansi_device labels(&tape);
    labels.WriteVolumeLabel();
    EXPECT_EQ(Raised([&] { labels.WriteHDR1("DVD_IMAGE.DAT", 1); }).GetError(), 0);
    EXPECT_EQ(Raised([&] { labels.WriteHDR2(2048, 2048); }).GetError(), 0x0D0002);
    const std::vector<Bytes> records = RecordsFromTheStart(tape);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].begin(), records[0].end()), kVol1);
    EXPECT_EQ(std::string(records[1].begin(), records[1].begin() + 4), "HDR1");
}

TEST_F(TapeDeviceTest, AWriteProtectedTapeRaisesDataProtectAndKeepsItsRecords) {
    tape_device& writer = OpenTape();
    writer.SetBlockLength(0);
    const Bytes record = Seeded(300, 7);
    writer.Write(300, record.data(), 0);
    writer.WriteFilemarks(1);
    // The same cartridge, write protected, in a second drive.
    constexpr int kProtectedTarget = 5;
    qorvel::TapeConfig config;
    // The path names the image file of the drive that OpenTape added, by adapter 0 and target, so
    // the second drive finds the record and filemark written above. It has to follow the naming
    // that AddTape uses.
    config.imagePath = MediumPath("tape-0-" + std::to_string(kTapeTarget) + ".tape");
    config.writeProtected = true;
    AddTape(kProtectedTarget, config);
    block_device::device probe(Address(kProtectedTarget));
    // A local device, because tape_ still holds the writer.
    tape_device tape(Address(kProtectedTarget), probe.GetInquiry());
    tape.SetBlockLength(0);
    ansi_device labels(&tape);
    const Bytes other = Seeded(100, 9);
    const struct {
        const char* name;
        std::function<void()> write;
    } rows[] = {
        {"a record", [&] { tape.Write(100, other.data(), 0); }},
        {"a filemark", [&] { tape.WriteFilemarks(1); }},
        {"a label", [&] { labels.WriteVolumeLabel(); }},
    };
    // Key 07 with code 27 packs into 0x072700, and all three kinds of write have to give it.
    for (const auto& row : rows) {
        const KV_X raised = Raised(row.write);
        EXPECT_EQ(raised.GetDomain(), kDomainOS) << row.name;
        EXPECT_EQ(raised.GetError(), 0x072700) << row.name;
    }
    // The label row asked for 80-byte blocks before its write was refused, so variable mode is set
    // again for the reads.
    tape.SetBlockLength(0);
    EXPECT_EQ(RecordsFromTheStart(tape), (std::vector<Bytes>{record}));
    // The simulator lists a record by its length and a filemark as -1, so this shows that the
    // three refused writes added nothing and removed nothing.
    EXPECT_EQ(qorvel::GetTapeState(adapter_, kProtectedTarget).objects, (std::vector<int32_t>{300, -1}));
}

} // namespace
