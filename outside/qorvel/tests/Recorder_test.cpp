// Tests of the simulated MMC recorder: each command's answer bytes, mode pages, features and the
// vendor speed feature, speeds, immediate operations, tray and lock, and the image file.
#include "outside/qorvel/tests/SimTestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qorvel::testing {
namespace {

// Expected bytes at an offset of an answer.
struct Bytes {
    // Counted from the start of the whole answer, headers included: byte 28 of a mode page behind
    // an 8-byte header is written as 8 + 28.
    size_t at;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Text(const char* text) {
    // The terminating null is left out, since the identification fields of INQUIRY are padded with
    // spaces and not ended by a zero.
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

void ExpectBytes(const Answer& answer, const std::vector<Bytes>& expected) {
    for (const Bytes& want : expected) {
        // The range is checked before the slice is taken, because iterators past the end of the
        // answer would be undefined. A failed assertion leaves this helper only; the calling test
        // goes on.
        ASSERT_LE(want.at + want.bytes.size(), answer.data.size());
        const std::vector<uint8_t> got(answer.data.begin() + long(want.at),
                                       answer.data.begin() + long(want.at + want.bytes.size()));
        EXPECT_EQ(got, want.bytes) << "at byte " << want.at;
    }
}

class RecorderTest : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qorvel-recorder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        AddAdapter({"SimBus", 8, 0x100000});
    }
    void TearDown() override {
        SimulatorTest::TearDown();
        // rmdir removes an empty folder only, so the image goes first. A test that creates a
        // second image in the folder removes that one itself.
        std::remove(ImagePath().c_str());
        ::rmdir(folder_.c_str());
    }
    std::string ImagePath() const { return folder_ + "/disc.img"; }
    // Capacity 0x230540 blocks of 2048 bytes; the other values are the defaults.
    RecorderConfig Config() const {
        RecorderConfig config;
        config.imagePath = ImagePath();
        // Answers that carry a block count show 0x230540, while READ CAPACITY carries the address
        // of the last block, one less: 0x23053F.
        config.capacityBlocks = 0x230540;
        return config;
    }
    Answer Send(const std::vector<uint8_t>& cdb, Dir dir, uint32_t length,
                const std::vector<uint8_t>& out = {}) {
        // The qualified name is needed because this member hides the free function of the same
        // name. Tests that talk to another target call the free function directly.
        return testing::Send(0, 2, cdb, dir, length, out);
    }

    std::string folder_;
};

struct AnswerCase {
    const char* name;
    std::vector<uint8_t> cdb;
    // The size of the host's buffer. Where the command has an allocation length of its own, the
    // two have to be kept in step, such as 0x24 in the INQUIRY bytes and 36 here.
    uint32_t length;
    std::vector<Bytes> expected;
};

TEST_F(RecorderTest, AnswersCarryTheBytesTheEngineReads) {
    AddRecorder(0, 2, Config());
    // Length fields leave themselves out. MODE SENSE(10) of page 05 holds 8 header bytes and 2 +
    // 0x32 page bytes, 60 in all, and reports 60 - 2 = 0x3A. The profile list reports 0x14, so 24
    // bytes are answered and byte 24 still shows 0xCC, the value of buffer bytes the recorder did
    // not write. In READ DVD STRUCTURE 00 the last sector is 0x030000 + 0x23053F = 0x26053F.
    const AnswerCase cases[] = {
        {"INQUIRY",
         {0x12, 0, 0, 0, 0x24, 0},
         36,
         {{0, {0x05}}, {8, Text("SIMCORP ")}, {16, Text("SIMWRITER 1     ")}, {32, Text("1.00")}}},
        {"READ CAPACITY",
         {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         8,
         {{0, {0x00, 0x23, 0x05, 0x3F, 0, 0, 0x08, 0}}}},
        {"MODE SENSE(6) block descriptor",
         {0x1A, 0, 0, 0, 0x1C, 0},
         28,
         {{0, {0x0B, 0, 0, 8}}, {4, {0x00, 0x23, 0x05, 0x40}}, {9, {0x00, 0x08, 0x00}}}},
        {"MODE SENSE(10) page 05",
         {0x5A, 0, 0x05, 0, 0, 0, 0, 0, 0x50, 0},
         80,
         {{0, {0x00, 0x3A}}, {6, {0, 0}}, {8, {0x05, 0x32}}}},
        {"MODE SENSE(10) page 2A",
         {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 0x28, 0},
         40,
         {{8, {0x2A, 0x20}}, {8 + 20, {0x00, 0x00}}, {8 + 28, {0x2B, 0x48}}}},
        {"GET CONFIGURATION header",
         {0x46, 0x02, 0, 0, 0, 0, 0, 0, 0x08, 0},
         8,
         {{0, {0, 0, 0, 0x14, 0, 0, 0x00, 0x11}}}},
        {"GET CONFIGURATION profile list",
         {0x46, 0x01, 0, 0, 0, 0, 0, 0, 0x40, 0},
         64,
         {{0, {0, 0, 0, 0x14, 0, 0, 0x00, 0x11}},
          {8,
           {0x00, 0x00, 0x03, 0x0C, 0x00, 0x11, 0x01, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}},
          {24, {0xCC}}}},
        {"GET PERFORMANCE",
         {0xAC, 0x14, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0},
         24,
         {{0, {0, 0, 0, 0x14, 0x02}}, {12, {0x00, 0x00, 0x2B, 0x48}}}},
        {"READ DISC INFORMATION",
         {0x51, 0, 0, 0, 0, 0, 0, 0, 0x20, 0},
         32,
         {{0, {0x00, 0x20, 0x00, 0x01, 0x01, 0x01, 0x01}}, {21, {79, 59, 74}}}},
        {"READ TRACK INFORMATION",
         {0x52, 0x01, 0, 0, 0, 0x01, 0, 0, 0x24, 0},
         36,
         {{0, {0x00, 0x22, 0x01, 0x01}},
          {6, {0x41, 0x01}},
          {12, {0, 0, 0, 0}},
          {16, {0x00, 0x23, 0x05, 0x40}}}},
        {"READ FORMAT CAPACITIES",
         {0x23, 0, 0, 0, 0, 0, 0, 0, 0x14, 0},
         20,
         {{0, {0,    0,    0,    0x10, 0x00, 0x23, 0x05, 0x40, 0x02, 0x00,
               0x08, 0x00, 0x00, 0x23, 0x05, 0x40, 0x00, 0x00, 0x08, 0x00}}}},
        {"READ DVD STRUCTURE C0",
         {0xAD, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0x08, 0, 0},
         8,
         {{0, {0x00, 0x06, 0, 0, 0, 0, 0, 0}}}},
        {"READ DVD STRUCTURE 00",
         {0xAD, 0, 0, 0, 0, 0, 0, 0x00, 0, 0x14, 0, 0},
         20,
         {{0, {0x08, 0x02, 0, 0}}, {8, {0x00, 0x03, 0x00, 0x00, 0x00, 0x26, 0x05, 0x3F}}}},
        {"VENDOR READ", {0xF1, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0}, 16, {{0, std::vector<uint8_t>(16, 0)}}},
        {"REQUEST SENSE, nothing pending",
         {0x03, 0, 0, 0, 0x12, 0},
         18,
         {{0, {0x70, 0x00, 0x00}}, {7, {24}}}},
    };
    for (const AnswerCase& c : cases) {
        // The row's name is added to failures raised inside the helpers too, which would otherwise
        // not tell which command was sent.
        SCOPED_TRACE(c.name);
        const Answer answer = Send(c.cdb, Dir::In, c.length);
        ExpectGood(answer);
        ExpectBytes(answer, c.expected);
    }
}

struct RefusalCase {
    const char* name;
    std::vector<uint8_t> cdb;
    Dir dir;
    uint32_t length;
    // The three sense values expected with the check condition: the key gives the class of error,
    // asc and ascq the exact reason.
    uint8_t key, asc, ascq;
};

TEST_F(RecorderTest, RefusesWithTheSenseOfEachFault) {
    AddRecorder(0, 2, Config());
    // The first two rows sit on the edge of the disc: a read starting at 0x230540 is one past the
    // last block, and a write of two blocks at 0x23053F starts inside and ends outside. The third
    // row asks for 2 blocks, 4096 bytes, with a 2048-byte buffer; its address is valid, so it is
    // refused as a bad command field (24) and not as a bad address (21).
    const RefusalCase cases[] = {
        {"READ(10) past the last block",
         {0x28, 0, 0x00, 0x23, 0x05, 0x40, 0, 0x00, 0x01, 0},
         Dir::In,
         2048,
         0x05,
         0x21,
         0x00},
        {"WRITE(10) running past the end",
         {0x2A, 0, 0x00, 0x23, 0x05, 0x3F, 0, 0x00, 0x02, 0},
         Dir::Out,
         4096,
         0x05,
         0x21,
         0x00},
        {"WRITE(10) larger than its buffer",
         {0x2A, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0},
         Dir::Out,
         2048,
         0x05,
         0x24,
         0x00},
        {"unknown mode page", {0x5A, 0, 0x1D, 0, 0, 0, 0, 0, 0x28, 0}, Dir::In, 40, 0x05, 0x24, 0x00},
        {"GET CONFIGURATION return type 3",
         {0x46, 0x03, 0, 0, 0, 0, 0, 0, 0x08, 0},
         Dir::In,
         8,
         0x05,
         0x24,
         0x00},
        {"CLOSE with no function", {0x5B, 0, 0x00, 0, 0, 0x01, 0, 0, 0, 0}, Dir::None, 0, 0x05, 0x24, 0x00},
        {"READ TRACK INFORMATION of track 2",
         {0x52, 0x01, 0, 0, 0, 0x02, 0, 0, 0x24, 0},
         Dir::In,
         36,
         0x05,
         0x24,
         0x00},
        {"INQUIRY of a vital product data page",
         {0x12, 0x01, 0x80, 0, 0x24, 0},
         Dir::In,
         36,
         0x05,
         0x24,
         0x00},
        {"GET PERFORMANCE of another type",
         {0xAC, 0x14, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x03, 0},
         Dir::In,
         24,
         0x05,
         0x24,
         0x00},
        {"READ DVD STRUCTURE of another format",
         {0xAD, 0, 0, 0, 0, 0, 0, 0x11, 0, 0x08, 0, 0},
         Dir::In,
         8,
         0x05,
         0x24,
         0x00},
        {"MODE SELECT(10) of a short list",
         {0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x06, 0},
         Dir::Out,
         6,
         0x05,
         0x1A,
         0x00},
        {"FORMAT UNIT without its parameter list",
         {0x04, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         Dir::Out,
         4,
         0x05,
         0x1A,
         0x00},
        {"unknown opcode", {0xEE, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, 0, 0x05, 0x20, 0x00},
        {"READ(6), a tape command", {0x08, 0, 0, 0, 0x10, 0}, Dir::In, 16, 0x05, 0x20, 0x00},
    };
    // Sense key 05 is ILLEGAL REQUEST. The additional codes separate an unknown opcode (20), an
    // address out of range (21), a bad field in the command (24) and a parameter list of the wrong
    // length (1A).
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCheck(Send(c.cdb, c.dir, c.length), c.key, c.asc, c.ascq);
    }
}

TEST_F(RecorderTest, WriteParametersAreKeptAsSelected) {
    AddRecorder(0, 2, Config());
    // The recorder's own sequence for a test write in session-at-once mode: read page 05, clear the
    // mode data length, set page byte 2 to 0x12, write back min(58 + 2, 80) bytes.
    Answer sensed = Send({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 0x50, 0}, Dir::In, 80);
    ExpectGood(sensed);
    // The length field does not count its own two bytes, hence the + 2: 58 + 2 = 60. The cap keeps
    // the list inside the 80 bytes that were read.
    const uint32_t length = std::min<uint32_t>(sensed.Be16(0) + 2, 80);
    // The commands below carry 0x3C as a fixed number, so a change of the page's size has to show
    // up here first.
    EXPECT_EQ(length, 60u);
    sensed.data[0] = sensed.data[1] = 0;
    // The page follows an 8-byte header, so list byte 10 is page byte 2. 0x12 is the test write
    // bit 0x10 together with write type 2.
    sensed.data[10] = 0x12;
    const std::vector<uint8_t> list(sensed.data.begin(), sensed.data.begin() + length);
    ExpectGood(Send({0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x3C, 0}, Dir::Out, length, list));
    const RecorderState state = GetRecorderState(0, 2);
    EXPECT_EQ(state.writeParametersPage[0], 0x05);
    EXPECT_EQ(state.writeParametersPage[1], 0x32);
    EXPECT_EQ(state.writeParametersPage[2], 0x12);
    // Reading the page back shows that the selected value is also what the drive reports, not just
    // what its state holds.
    EXPECT_EQ(Send({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 0x50, 0}, Dir::In, 80).data[10], 0x12);

    std::vector<uint8_t> wrongLength = list;
    // List byte 9 is the page length. 0x30 in place of 0x32 no longer matches the page the
    // recorder keeps, so the whole list is refused.
    wrongLength[9] = 0x30;
    ExpectCheck(Send({0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x3C, 0}, Dir::Out, length, wrongLength), 0x05, 0x26,
                0x00);
    std::vector<uint8_t> otherPage = list;
    // List byte 8 is the page code. A page other than 05 gets the same answer, invalid field in
    // parameter list (26).
    otherPage[8] = 0x0D;
    ExpectCheck(Send({0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x3C, 0}, Dir::Out, length, otherPage), 0x05, 0x26,
                0x00);
    EXPECT_EQ(GetRecorderState(0, 2).writeParametersPage[2], 0x12); // refused lists change nothing
}

struct SpeedCase {
    const char* name;
    std::vector<uint8_t> cdb;
    // The write speed in kB/s that the drive is expected to settle on, not the one asked for.
    uint16_t current;
};

TEST_F(RecorderTest, SetSpeedSnapsToTheConfiguredSpeeds) {
    RecorderConfig config = Config();
    config.writeSpeeds = {1385, 2770, 5540, 11080};
    AddRecorder(0, 2, config);
    // The second recorder differs only in its shorter capabilities page. The page length leaves
    // out the first two bytes, so 0x14 makes a page of 22 bytes and the speed moves from bytes
    // 28-29 to bytes 20-21.
    config.capabilitiesPageLength = 0x14;
    AddRecorder(0, 3, config);
    // The drive takes the highest listed speed that does not exceed the request, and the lowest
    // one when the request is below the list. 0x1388 is 5000 and gives 2770, although 5540 is
    // nearer; 0x02C2 is 706 and gives 1385.
    const SpeedCase cases[] = {
        {"x4 = 706 kB/s, below the lowest", {0xBB, 0, 0xFF, 0xFF, 0x02, 0xC2, 0, 0, 0, 0, 0, 0}, 1385},
        {"exactly a listed speed", {0xBB, 0, 0xFF, 0xFF, 0x0A, 0xD2, 0, 0, 0, 0, 0, 0}, 2770},
        {"between two speeds", {0xBB, 0, 0xFF, 0xFF, 0x13, 0x88, 0, 0, 0, 0, 0, 0}, 2770},
        {"above the highest", {0xBB, 0, 0xFF, 0xFF, 0x4E, 0x20, 0, 0, 0, 0, 0, 0}, 11080},
        {"the maximum", {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 11080},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectGood(testing::Send(0, 2, c.cdb, Dir::None, 0));
        ExpectGood(testing::Send(0, 3, c.cdb, Dir::None, 0));
        EXPECT_EQ(GetRecorderState(0, 2).currentWriteSpeed, c.current);
        // A page longer than 24 bytes reports the speed at page bytes 28-29, a shorter one at 20-21.
        const Answer longPage = testing::Send(0, 2, {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 0x28, 0}, Dir::In, 40);
        EXPECT_EQ(longPage.data[9], 0x20);
        EXPECT_EQ(longPage.Be16(8 + 28), c.current);
        // The long page leaves the older position at zero, so a reader has to choose the position
        // by the page length.
        EXPECT_EQ(longPage.Be16(8 + 20), 0u);
        const Answer shortPage = testing::Send(0, 3, {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 0x28, 0}, Dir::In, 40);
        EXPECT_EQ(shortPage.data[9], 0x14);
        EXPECT_EQ(shortPage.Be16(8 + 20), c.current);
        EXPECT_EQ(shortPage.Be16(0), 2u + 0x14 + 2 + 4); // header 8 + page 22 - 2
    }
}

TEST_F(RecorderTest, VendorSpeedFeatureListsFollowTheParsedLayout) {
    RecorderConfig config = Config();
    config.wrenmoorList1 = {2770, 5540};
    config.wrenmoorList2 = {2770, 5540, 8310};
    AddRecorder(0, 2, config);
    // The length query: bytes 2-3 are the low half of the data length.
    const Answer header = Send({0x46, 0x02, 0xFF, 0xDE, 0, 0, 0, 0, 0x08, 0}, Dir::In, 8);
    ExpectGood(header);
    ExpectBytes(header, {{0, {0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x11}}});
    // This is 0x2C = 44, the length without its own four bytes, while header and feature together
    // take 8 + 4 + 0x24 = 48. The second request therefore gets an answer four bytes short of the
    // full one.
    const uint32_t n = header.Be16(2);
    const Answer feature =
        Send({0x46, 0x02, 0xFF, 0xDE, 0, 0, 0, uint8_t(n >> 8), uint8_t(n), 0}, Dir::In, n);
    ExpectGood(feature);
    // The first list starts at byte 20 with a two-byte count, then one four-byte speed per entry:
    // 20 + 2 + 2 * 4 = 30, where the second list starts. That one ends at 30 + 2 + 3 * 4 = 44,
    // just inside the shortened answer.
    ExpectBytes(feature, {{8, {0xFF, 0xDE, 0x01, 0x24}},
                          {20, {0x00, 0x02, 0, 0, 0x0A, 0xD2, 0, 0, 0x15, 0xA4}},
                          {30, {0x00, 0x03, 0, 0, 0x0A, 0xD2, 0, 0, 0x15, 0xA4, 0, 0, 0x20, 0x76}}});
    // Listed among the current features after the profile list.
    const Answer all = Send({0x46, 0x01, 0, 0, 0, 0, 0, 0x00, 0x80, 0}, Dir::In, 128);
    // 0x3C + 4 = 64 bytes: the 8-byte header, 16 bytes of profile list and the 40-byte feature,
    // which therefore starts at byte 24.
    ExpectBytes(all, {{0, {0, 0, 0, 0x3C}}, {8, {0x00, 0x00}}, {24, {0xFF, 0xDE}}});
}

TEST_F(RecorderTest, FeatureAnswersForOddDrives) {
    RecorderConfig odd = Config();
    // The header then names no current profile, while the list marks two profiles as current. Byte
    // 2 of a profile entry carries that mark, independent of the header.
    odd.currentProfile = 0;
    odd.currentProfiles = {0x0011, 0x0014};
    odd.extraFeatureBytes = {0x00, 0x01, 0x03, 0x04, 0, 0, 0, 0, 0x00, 0x01, 0x03, 0x10};
    AddRecorder(0, 2, odd);
    RecorderConfig bare = Config();
    // Without profiles the profile list feature disappears altogether: the answer is the 8-byte
    // header with length 4, and the buffer after it stays untouched. The header still names 0x0011
    // as current.
    bare.profiles.clear();
    AddRecorder(0, 3, bare);
    RecorderConfig old = Config();
    // Such a drive does not know GET CONFIGURATION and refuses it as an unknown opcode, 05/20/00.
    old.answersMmc = false;
    AddRecorder(0, 4, old);

    const std::vector<uint8_t> all = {0x46, 0x00, 0, 0, 0, 0, 0, 0x00, 0x40, 0};
    const Answer oddAnswer = testing::Send(0, 2, all, Dir::In, 64);
    ExpectGood(oddAnswer);
    // 8 header + 16 profile list + 12 raw bytes (the last descriptor claims more than there is).
    ExpectBytes(oddAnswer, {{0, {0, 0, 0, 0x20, 0, 0, 0x00, 0x00}},
                            {12, {0x00, 0x11, 0x01, 0x00, 0x00, 0x14, 0x01, 0x00}},
                            {24, {0x00, 0x01, 0x03, 0x04, 0, 0, 0, 0, 0x00, 0x01, 0x03, 0x10}}});
    const Answer bareAnswer = testing::Send(0, 3, all, Dir::In, 64);
    ExpectGood(bareAnswer);
    ExpectBytes(bareAnswer, {{0, {0, 0, 0, 0x04, 0, 0, 0x00, 0x11}}, {8, {0xCC}}});
    ExpectCheck(testing::Send(0, 4, all, Dir::In, 64), 0x05, 0x20, 0x00);
    // Return type 2 names one feature: a feature the drive lacks gives the header alone.
    const Answer one = testing::Send(0, 2, {0x46, 0x02, 0x00, 0x2F, 0, 0, 0, 0, 0x40, 0}, Dir::In, 64);
    ExpectBytes(one, {{0, {0, 0, 0, 0x04}}});
}

struct ImmediateCase {
    const char* name;
    std::vector<uint8_t> cdb;
    // Empty for a command without a data phase; the loop then sends it with no direction and
    // length 0.
    std::vector<uint8_t> parameters;
    uint8_t ascq = 0x07; // NOT READY 04/xx: 08 long write in progress, 07 operation in progress
};

TEST_F(RecorderTest, ImmediateOperationsReportInProgressForTheConfiguredPolls) {
    RecorderConfig config = Config();
    // Two TEST UNIT READY commands after an immediate operation find the drive busy and the third
    // finds it ready. The rows share one recorder, so each has to use up its polls before the next
    // command is sent.
    config.immediatePolls = 2;
    AddRecorder(0, 2, config);
    // The immediate bit sits in different places: bit 0 of command byte 1 for CLOSE and START STOP
    // UNIT, bit 4 of that byte for BLANK, and for FORMAT UNIT bit 1 of byte 1 in the parameter
    // list.
    const ImmediateCase cases[] = {
        {"CLOSE SESSION", {0x5B, 0x01, 0x02, 0, 0x00, 0x01, 0, 0, 0, 0}, {}, 0x08},
        {"FORMAT UNIT",
         {0x04, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x00, 0x02, 0x00, 0x08, 0x00, 0x23, 0x05, 0x40, 0x00, 0x00, 0x00, 0x00},
         0x07},
        {"BLANK", {0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0x07},
        {"START STOP UNIT", {0x1B, 0x01, 0, 0, 0x01, 0}, {}, 0x07},
    };
    const std::vector<uint8_t> ready = {0, 0, 0, 0, 0, 0};
    for (const ImmediateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Dir dir = c.parameters.empty() ? Dir::None : Dir::Out;
        ExpectGood(Send(c.cdb, dir, uint32_t(c.parameters.size()), c.parameters));
        ExpectCheck(Send(ready, Dir::None, 0), 0x02, 0x04, c.ascq);
        ExpectCheck(Send(ready, Dir::None, 0), 0x02, 0x04, c.ascq);
        ExpectGood(Send(ready, Dir::None, 0));
    }
    const RecorderState state = GetRecorderState(0, 2);
    // One CLOSE with function 2 counts as a session. The later CLOSE with function 1 goes into the
    // separate count of closed tracks.
    EXPECT_EQ(state.sessionsClosed, 1);
    EXPECT_EQ(state.formats, 1);
    EXPECT_EQ(state.blanks, 1);
    // Without the immediate bit the drive is ready at once.
    ExpectGood(Send({0x5B, 0x00, 0x01, 0, 0x00, 0x01, 0, 0, 0, 0}, Dir::None, 0));
    ExpectGood(Send(ready, Dir::None, 0));
    EXPECT_EQ(GetRecorderState(0, 2).tracksClosed, 1);
}

TEST_F(RecorderTest, TrayAndRemovalLock) {
    AddRecorder(0, 2, Config());
    // Byte 4 of START STOP UNIT decides: 0x02 ejects, and 0x03, with the start bit added, loads.
    const std::vector<uint8_t> eject = {0x1B, 0, 0, 0, 0x02, 0};
    const std::vector<uint8_t> load = {0x1B, 0, 0, 0, 0x03, 0};
    const std::vector<uint8_t> ready = {0, 0, 0, 0, 0, 0};
    ExpectGood(Send({0x1E, 0, 0, 0, 0x01, 0}, Dir::None, 0));
    EXPECT_TRUE(GetRecorderState(0, 2).removalPrevented);
    // Byte 6 of the capabilities page reports the lock in bit 1, so a host can see it without
    // trying to eject.
    EXPECT_EQ(Send({0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 0x28, 0}, Dir::In, 40).data[8 + 6] & 0x02, 0x02);
    // The refusal, medium removal prevented, must also leave the tray where it was. The lock has
    // to be released before the same eject command succeeds.
    ExpectCheck(Send(eject, Dir::None, 0), 0x05, 0x53, 0x02);
    EXPECT_FALSE(GetRecorderState(0, 2).trayOpen);
    ExpectGood(Send({0x1E, 0, 0, 0, 0x00, 0}, Dir::None, 0));
    ExpectGood(Send(eject, Dir::None, 0));
    EXPECT_TRUE(GetRecorderState(0, 2).trayOpen);
    // An open tray answers NOT READY, medium not present, to commands that need a disc.
    ExpectCheck(Send(ready, Dir::None, 0), 0x02, 0x3A, 0x02);
    ExpectCheck(Send({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::In, 8), 0x02, 0x3A, 0x02);
    ExpectGood(Send({0x12, 0, 0, 0, 0x24, 0}, Dir::In, 36)); // needs no medium
    ExpectGood(Send(load, Dir::None, 0));
    // Loading with the command leaves no unit attention behind: the first TEST UNIT READY is good,
    // unlike after LoadMedium in the tests below.
    ExpectGood(Send(ready, Dir::None, 0));
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    // The block number i >> 11 is added because 7 * 2048 is a multiple of 256: without it each
    // block would hold the same bytes, and a block written to the wrong place would go unnoticed.
    // With seed 3, block 0 starts with 3 and block 1 with 4.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + (i >> 11));
    return bytes;
}

std::vector<uint8_t> FileBytes(const std::string& path, size_t offset, size_t size) {
    std::ifstream file(path, std::ios::binary);
    // The buffer starts as zeros and a short read leaves the rest as it is, so bytes past the end
    // of the file come back as zeros.
    std::vector<uint8_t> bytes(size, 0);
    file.seekg(long(offset));
    file.read(reinterpret_cast<char*>(bytes.data()), long(size));
    return bytes;
}

TEST_F(RecorderTest, WrittenBlocksReachTheImageAndReadBack) {
    AddRecorder(0, 2, Config());
    const std::vector<uint8_t> data = Pattern(16 * 2048, 3);
    // WRITE(10) of 16 blocks at LBA 0x100.
    ExpectGood(Send({0x2A, 0, 0x00, 0x00, 0x01, 0x00, 0, 0x00, 0x10, 0}, Dir::Out, 16 * 2048, data));
    // The data is expected in the file as soon as the write has answered; SYNCHRONIZE CACHE is
    // sent only further down.
    EXPECT_EQ(FileBytes(ImagePath(), 0x100 * 2048, data.size()), data);
    const Answer back = Send({0x28, 0, 0x00, 0x00, 0x01, 0x00, 0, 0x00, 0x10, 0}, Dir::In, 16 * 2048);
    ExpectGood(back);
    EXPECT_EQ(back.data, data);
    // Blocks never written read as zeros.
    EXPECT_EQ(Send({0x28, 0, 0x00, 0x20, 0x00, 0x00, 0, 0x00, 0x01, 0}, Dir::In, 2048).data,
              std::vector<uint8_t>(2048, 0));
    RecorderState state = GetRecorderState(0, 2);
    EXPECT_EQ(state.blocksWritten, 16);
    // The write began at 0x100 and took 0x10 blocks, so the next one goes to 0x110. READ TRACK
    // INFORMATION has to report the same address in bytes 12-15.
    EXPECT_EQ(state.nextWritableAddress, 0x110u);
    EXPECT_EQ(state.discStatus, 1);
    // The low two bits of byte 2 are the disc status: 1 for a disc that is begun but not closed, 2
    // once the session has been closed.
    EXPECT_EQ(Send({0x51, 0, 0, 0, 0, 0, 0, 0, 0x20, 0}, Dir::In, 32).data[2] & 3, 1);
    EXPECT_EQ(Send({0x52, 0x01, 0, 0, 0, 0x01, 0, 0, 0x24, 0}, Dir::In, 36).Be32(12), 0x110u);
    ExpectGood(Send({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, 0));
    ExpectGood(Send({0x5B, 0, 0x02, 0, 0, 0x01, 0, 0, 0, 0}, Dir::None, 0));
    state = GetRecorderState(0, 2);
    EXPECT_EQ(state.syncCount, 1);
    EXPECT_EQ(state.discStatus, 2);

    // Another drive over the same file sees the blocks; a full blank empties it.
    Reset();
    // Reset also takes away the adapter that SetUp added, so it has to be added again before a
    // recorder can be. The image file stays on disk.
    AddAdapter();
    AddRecorder(0, 2, Config());
    EXPECT_EQ(Send({0x28, 0, 0x00, 0x00, 0x01, 0x00, 0, 0x00, 0x10, 0}, Dir::In, 16 * 2048).data, data);
    // Blanking type 0 erases the full disc, and without the immediate bit the drive is ready for
    // the read that follows.
    ExpectGood(Send({0xA1, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, 0));
    EXPECT_EQ(Send({0x28, 0, 0x00, 0x00, 0x01, 0x00, 0, 0x00, 0x01, 0}, Dir::In, 2048).data,
              std::vector<uint8_t>(2048, 0));
}

TEST_F(RecorderTest, TestWriteDiscardsTheData) {
    AddRecorder(0, 2, Config());
    Answer page = Send({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 0x50, 0}, Dir::In, 80);
    page.data[0] = page.data[1] = 0;
    page.data[10] = 0x12;
    ExpectGood(Send({0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x3C, 0}, Dir::Out, 60,
                    std::vector<uint8_t>(page.data.begin(), page.data.begin() + 60)));
    ExpectGood(Send({0x2A, 0, 0, 0, 0, 0, 0, 0x00, 0x04, 0}, Dir::Out, 4 * 2048, Pattern(4 * 2048, 9)));
    const RecorderState state = GetRecorderState(0, 2);
    // A test write answers like a real one but is counted apart, and the image still reads as
    // zeros where the data would have gone.
    EXPECT_EQ(state.blocksWritten, 0);
    EXPECT_EQ(state.testBlocksWritten, 4);
    EXPECT_EQ(FileBytes(ImagePath(), 0, 4 * 2048), std::vector<uint8_t>(4 * 2048, 0));
}

TEST_F(RecorderTest, AcceptedCommandsWithoutAnswers) {
    AddRecorder(0, 2, Config());
    struct Accepted {
        const char* name;
        std::vector<uint8_t> cdb;
        // The length sent is the size of this list and has to agree with the command's own length
        // field: 0x16 stands for the 22 bytes of the time stamp, which are a 2-byte length of 0x14
        // and the 20 bytes it counts.
        std::vector<uint8_t> parameters;
    };
    const Accepted cases[] = {
        {"SEND DVD STRUCTURE copyright",
         {0xBF, 0, 0, 0, 0, 0, 0, 0x05, 0x00, 0x08, 0, 0},
         {0x00, 0x06, 0x00, 0x00, 0xAC, 0x00, 0x00, 0x00}},
        {"SEND DVD STRUCTURE time stamp",
         {0xBF, 0, 0, 0, 0, 0, 0, 0x0F, 0x00, 0x16, 0, 0},
         {0x00, 0x14, 0,   0,   0,   0,   0,   0,   '2', '0', '0',
          '3',  '0',  '2', '0', '1', '1', '2', '0', '0', '0', '0'}},
        {"RESERVE TRACK", {0x53, 0, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0}, {}},
        {"VENDOR WRITE", {0xF0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0}, std::vector<uint8_t>(2048, 1)},
        {"SET maximum speed", {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {}},
        {"SYNCHRONIZE CACHE", {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        const Dir dir = c.parameters.empty() ? Dir::None : Dir::Out;
        ExpectGood(Send(c.cdb, dir, uint32_t(c.parameters.size()), c.parameters));
    }
}

const std::vector<uint8_t> kTestUnitReady = {0x00, 0, 0, 0, 0, 0};

// Sends the reset device request block to the recorder at (0, 2).
void SendResetBlock() {
    // This reset travels as a request block through PassThrough, not through ResetDrive, and has
    // to leave the same attention behind.
    SrbExecScsi block;
    block.header.command = kScResetDev;
    block.header.hostAdapter = 0;
    block.target = 2;
    EXPECT_EQ(PassThrough(&block), kSsComp);
}

TEST_F(RecorderTest, LoadAndResetAreReportedOnceAsUnitAttention) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*event)();
        uint8_t asc;
    };
    // Code 28 reports a possible medium change and 29 a reset. With both pending the reset is
    // reported in either order and the medium change is not reported afterwards, since the second
    // TEST UNIT READY is already good.
    const Case cases[] = {
        {"medium load", [] { LoadMedium(0, 2); }, 0x28},
        {"reset", [] { ResetDrive(0, 2); }, 0x29},
        {"reset block", [] { SendResetBlock(); }, 0x29},
        {"reset, then load",
         [] {
             ResetDrive(0, 2);
             LoadMedium(0, 2);
         },
         0x29},
        {"load, then reset",
         [] {
             LoadMedium(0, 2);
             ResetDrive(0, 2);
         },
         0x29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty simulator, so an attention left by one case cannot answer
        // for the next.
        Reset();
        AddAdapter();
        AddRecorder(0, 2, Config());
        c.event();
        // INQUIRY answers and leaves the attention pending.
        ExpectGood(Send({0x12, 0, 0, 0, 0x24, 0}, Dir::In, 36));
        ExpectCheck(Send(kTestUnitReady, Dir::None, 0), 0x06, c.asc, 0x00);
        ExpectGood(Send(kTestUnitReady, Dir::None, 0));
    }
    // Any command, not only TEST UNIT READY, reports it; the command does not run.
    Reset();
    AddAdapter();
    AddRecorder(0, 2, Config());
    ResetDrive(0, 2);
    ExpectCheck(Send({0x2A, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0}, Dir::Out, 2048, Pattern(2048, 4)), 0x06, 0x29,
                0x00);
    // The write met the pending attention, so it recorded nothing; a host has to send it again.
    EXPECT_EQ(GetRecorderState(0, 2).blocksWritten, 0);
}

TEST_F(RecorderTest, LoadClosesTheTrayAndRequestSenseTakesTheAttention) {
    AddRecorder(0, 2, Config());
    ExpectGood(Send({0x1B, 0, 0, 0, 0x02, 0}, Dir::None, 0)); // eject
    ExpectCheck(Send(kTestUnitReady, Dir::None, 0), 0x02, 0x3A, 0x02);
    LoadMedium(0, 2);
    EXPECT_FALSE(GetRecorderState(0, 2).trayOpen);
    // REQUEST SENSE hands over the attention as data with good status: key in byte 2, codes in
    // bytes 12 and 13. That also uses it up, so the TEST UNIT READY at the end is good.
    const Answer sense = Send({0x03, 0, 0, 0, 0x20, 0}, Dir::In, 32);
    ExpectGood(sense);
    EXPECT_EQ(sense.data[2] & 0x0F, 0x06);
    EXPECT_EQ(sense.data[12], 0x28);
    EXPECT_EQ(sense.data[13], 0x00);
    ExpectGood(Send(kTestUnitReady, Dir::None, 0));
}

TEST_F(RecorderTest, ADiscChangeLoadsABlankDiscAndKeepsTheWrittenOne) {
    RecorderConfig config = Config();
    config.sequential = true;
    AddRecorder(0, 2, config);
    const std::vector<uint8_t> first(2048, 0x11);
    ExpectGood(Send({0x2A, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0}, Dir::Out, 2048, first));
    ExpectGood(Send({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, 0));
    ExpectGood(Send({0x1B, 0, 0, 0, 0x02, 0}, Dir::None, 0)); // eject
    const std::string second = folder_ + "/second.img";
    LoadBlankMedium(0, 2, second);
    EXPECT_FALSE(GetRecorderState(0, 2).trayOpen);
    EXPECT_EQ(GetRecorderState(0, 2).nextWritableAddress, 0u);
    // The attention has to be taken here, as it would otherwise be the answer to the write below
    // and the new disc would stay empty.
    ExpectCheck(Send(kTestUnitReady, Dir::None, 0), 0x06, 0x28, 0x00);
    // The new disc takes a write at block 0 again; the first disc's file keeps its block.
    const std::vector<uint8_t> other(2048, 0x22);
    ExpectGood(Send({0x2A, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0}, Dir::Out, 2048, other));
    const Answer back = Send({0x28, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0}, Dir::In, 2048);
    ExpectGood(back);
    EXPECT_EQ(std::vector<uint8_t>(back.data.begin(), back.data.begin() + 2048), other);
    std::ifstream in(ImagePath(), std::ios::binary);
    std::vector<uint8_t> kept(2048);
    in.read(reinterpret_cast<char*>(kept.data()), 2048);
    EXPECT_EQ(kept, first);
    // The fixture removes only the first image, and its folder can be removed only when it is
    // empty.
    std::remove(second.c_str());
}

// Space the image file takes ahead of a recording goes back when the disc leaves the drive: the file
// holds what was written, its size that of the written blocks, and blocks past them read as zeros.
// A disc whose file the host cannot store any more (its room used up, as on a full disk) takes no more:
// the write answers ILLEGAL REQUEST, packet does not fit in available space, and records nothing; a
// disc change brings a disc of another size, which READ CAPACITY reports.
TEST_F(RecorderTest, ADiscWhoseFileHasNoRoomLeftTakesNoMore) {
    RecorderConfig config = Config();
    // Room for three blocks. The first write takes two; the second needs two more, and is refused
    // as a whole although one of its blocks would still fit, so the count stays at 2.
    config.hostRoomBytes = 3 * 2048;
    AddRecorder(0, 2, config);
    const std::vector<uint8_t> two(2 * 2048, 0x33);
    ExpectGood(Send({0x2A, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0}, Dir::Out, two.size(), two));
    ExpectCheck(Send({0x2A, 0, 0, 0, 0, 2, 0, 0x00, 0x02, 0}, Dir::Out, two.size(), two), 0x05, 0x63, 0x01);
    EXPECT_EQ(GetRecorderState(0, 2).blocksWritten, 2);

    const std::string smaller = folder_ + "/smaller.img";
    // The last argument is the new disc's capacity in blocks: 1000 blocks make 999 = 0x3E7 the
    // last address.
    LoadBlankMedium(0, 2, smaller, 1000);
    ExpectCheck(Send(kTestUnitReady, Dir::None, 0), 0x06, 0x28, 0x00);
    const Answer capacity = Send({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::In, 8);
    ExpectGood(capacity);
    ExpectBytes(capacity, {{0, {0x00, 0x00, 0x03, 0xE7, 0x00, 0x00, 0x08, 0x00}}});
    std::remove(smaller.c_str());
}

TEST_F(RecorderTest, AnImageFileKeepsNoSpaceBeyondItsWrittenBlocks) {
    RecorderConfig config = Config();
    config.sequential = true;
    AddRecorder(0, 2, config);
    const std::vector<uint8_t> data = Pattern(48 * 2048, 7);
    // Three writes follow each other without a gap, at blocks 0, 16 and 32, so block 48 is the
    // first one not written.
    for (uint8_t part = 0; part < 3; ++part) {
        const std::vector<uint8_t> piece(data.begin() + long(part) * 16 * 2048,
                                         data.begin() + long(part + 1) * 16 * 2048);
        ExpectGood(
            Send({0x2A, 0, 0, 0, 0, uint8_t(16 * part), 0, 0x00, 0x10, 0}, Dir::Out, 16 * 2048, piece));
    }
    const Answer past = Send({0x28, 0, 0, 0, 0, 48, 0, 0x00, 0x01, 0}, Dir::In, 2048);
    ExpectGood(past);
    EXPECT_EQ(std::vector<uint8_t>(past.data.begin(), past.data.begin() + 2048),
              std::vector<uint8_t>(2048, 0));
    ExpectGood(Send({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, 0));
    ExpectGood(Send({0x1B, 0, 0, 0, 0x02, 0}, Dir::None, 0)); // eject
    const std::string second = folder_ + "/second.img";
    LoadBlankMedium(0, 2, second); // the written disc's file is closed
    struct stat info {};
    ASSERT_EQ(::stat(ImagePath().c_str(), &info), 0);
    // 48 blocks of 2048 bytes: the read of block 48 above must not have made the file longer.
    EXPECT_EQ(info.st_size, off_t(data.size()));
    // Allocated bytes (st_blocks counts 512-byte units): the written blocks and at most one block more.
    EXPECT_LE(uint64_t(info.st_blocks) * 512, data.size() + uint64_t(info.st_blksize));
    EXPECT_EQ(FileBytes(ImagePath(), 0, data.size()), data);
    std::remove(second.c_str());
}

TEST_F(RecorderTest, ReservedWriteTypesAreRefusedAsInvalidParameters) {
    AddRecorder(0, 2, Config());
    Answer sensed = Send({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 0x50, 0}, Dir::In, 80);
    ExpectGood(sensed);
    std::vector<uint8_t> list(sensed.data.begin(), sensed.data.begin() + 60);
    list[0] = list[1] = 0;
    const std::vector<uint8_t> select = {0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x3C, 0};
    // Page byte 2 (list byte 10): write type in bits 0-3, test write bit 4. Types 0 packet, 1 track at
    // once, 2 session at once, 3 raw and 4 layer jump are taken; 5 to F are reserved.
    struct Case {
        uint8_t byte2;
        bool taken;
    };
    // 0x13 and 0x15 carry the test write bit, which does not affect whether the type in the low
    // four bits is taken. 0x08 and 0x0F show that the type's highest bit is examined too.
    const Case cases[] = {{0x00, true},  {0x01, true},  {0x02, true},  {0x13, true}, {0x04, true},
                          {0x05, false}, {0x08, false}, {0x0F, false}, {0x15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte2));
        // Read anew for each row because accepted rows change the page. The refused rows follow
        // the accepted 0x04, so that value has to survive them.
        const uint8_t before = GetRecorderState(0, 2).writeParametersPage[2];
        list[10] = c.byte2;
        const Answer answer = Send(select, Dir::Out, 60, list);
        if (c.taken) {
            ExpectGood(answer);
            EXPECT_EQ(GetRecorderState(0, 2).writeParametersPage[2], c.byte2);
        } else {
            ExpectCheck(answer, 0x05, 0x26, 0x00);
            EXPECT_EQ(GetRecorderState(0, 2).writeParametersPage[2], before); // nothing taken
        }
    }
}

TEST_F(RecorderTest, ConfiguredSynchronizeCacheFailureAnswersOnce) {
    AddRecorder(0, 2, Config());
    const std::vector<uint8_t> sync = {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The failure is armed for one SYNCHRONIZE CACHE. The TEST UNIT READY in between does not use
    // it up, and the failed flush is not counted; the next flush succeeds and makes the count 1.
    FailNextSynchronizeCache(0, 2, 0x03, 0x0C, 0x00);
    ExpectGood(Send(kTestUnitReady, Dir::None, 0)); // other commands are not touched
    ExpectCheck(Send(sync, Dir::None, 0), 0x03, 0x0C, 0x00);
    EXPECT_EQ(GetRecorderState(0, 2).syncCount, 0);
    ExpectGood(Send(sync, Dir::None, 0));
    EXPECT_EQ(GetRecorderState(0, 2).syncCount, 1);
}

} // namespace
} // namespace qorvel::testing

namespace qorvel::testing {
namespace {

// Disc conditions a recorder's configuration sets: write protection (READ DISC STRUCTURE C0 byte 4),
// free blocks of READ TRACK INFORMATION, the DVD+RW background format status (READ DISC INFORMATION
// byte 7), and the features 0004, 0023 and 002E.
TEST_F(RecorderTest, DiscConditionsComeFromTheConfiguration) {
    RecorderConfig config = Config();
    config.writeProtection = 0x06;
    // Set to 0 although nothing is written in this test; the default drive above reports the whole
    // capacity, 0x230540, in the same bytes.
    config.freeBlocks = 0;
    config.backgroundFormat = 0x03;
    config.profiles = {0x0009, 0x0011, 0x0014};
    config.currentProfile = 0x0014;
    config.currentProfiles = {0x0014};
    config.features = {0x0004, 0x0023, 0x002E};
    AddRecorder(0, 2, config);
    ExpectBytes(Send({0xAD, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x08, 0, 0}, Dir::In, 8), {{4, {0x06}}});
    ExpectBytes(Send({0x52, 0x01, 0, 0, 0, 1, 0, 0x00, 0x24, 0}, Dir::In, 36), {{16, {0, 0, 0, 0}}});
    ExpectBytes(Send({0x51, 0, 0, 0, 0, 0, 0, 0x00, 0x20, 0}, Dir::In, 32), {{7, {0x03}}});
    // Current features: the profile list (8 profiles' worth of bytes), Write Protect, Formattable (a
    // rewritable disc); CD Mastering is listed but not current on a DVD-RW.
    const Answer current = Send({0x46, 0x01, 0, 0, 0, 0, 0, 0x00, 0x80, 0}, Dir::In, 128);
    // Three profiles make a list of 4 + 3 * 4 = 16 bytes, so Write Protect starts at 8 + 16. It
    // takes 4 + 4 bytes, which puts Formattable at 8 + 24. The 0x01 in byte 2 of both is the
    // current bit.
    ExpectBytes(current, {{8 + 16, {0x00, 0x04, 0x01, 0x04, 0x02}}, {8 + 24, {0x00, 0x23, 0x01, 0x04}}});
    // Bytes 2-3 name the first feature wanted, so 002E comes directly behind the header. Its byte
    // 2 is 0x04, with the current bit clear, which is why the request for current features does
    // not show it.
    const Answer all = Send({0x46, 0x00, 0, 0x2E, 0, 0, 0, 0x00, 0x80, 0}, Dir::In, 128);
    ExpectBytes(all, {{8, {0x00, 0x2E, 0x04, 0x04, 0x44}}});
}

// SEND DVD STRUCTURE is kept with the block it came at; a session-at-once DVD-R is closed by the flush
// after writes that fill the reserved zone, not before.
TEST_F(RecorderTest, StructuresAreRecordedAndTheFlushClosesAFullZone) {
    RecorderConfig config = Config();
    config.sequential = true;
    AddRecorder(0, 2, config);
    Answer page = Send({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 0x50, 0}, Dir::In, 80);
    const uint32_t length = std::min<uint32_t>(page.Be16(0) + 2, 80);
    page.data[0] = page.data[1] = 0;
    page.data[10] = 0x02; // session at once
    ExpectGood(Send({0x55, 0x10, 0, 0, 0, 0, 0, 0x00, uint8_t(length), 0}, Dir::Out, length,
                    std::vector<uint8_t>(page.data.begin(), page.data.begin() + length)));
    // RESERVE TRACK sets the zone to two blocks. The single-block writes below fill it in two
    // steps, so a flush can be seen both before and after it is full.
    ExpectGood(Send({0x53, 0, 0, 0, 0, 0, 0, 0, 2, 0}, Dir::None, 0));
    const std::vector<uint8_t> copyControl = {0x00, 0x06, 0, 0, 0x04, 0, 0, 0};
    ExpectGood(Send({0xBF, 0, 0, 0, 0, 0, 0, 0x05, 0x00, 0x08, 0, 0}, Dir::Out, 8, copyControl));
    ExpectGood(Send({0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, Dir::Out, 2048, std::vector<uint8_t>(2048, 0x11)));
    ExpectGood(Send({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, 0));
    EXPECT_EQ(GetRecorderState(0, 2).discStatus, 1); // one of two reserved blocks
    ExpectGood(Send({0xBF, 0, 0, 0, 0, 0, 0, 0x05, 0x00, 0x08, 0, 0}, Dir::Out, 8, copyControl));
    ExpectGood(Send({0x2A, 0, 0, 0, 0, 1, 0, 0, 1, 0}, Dir::Out, 2048, std::vector<uint8_t>(2048, 0x22)));
    ExpectGood(Send({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, 0));
    const RecorderState state = GetRecorderState(0, 2);
    // No CLOSE command was sent: the status went from 1 to 2 with the flush that followed the
    // second block.
    EXPECT_EQ(state.discStatus, 2);
    // Asserted because the lines below index the list. The first structure came before any write
    // and carries block 0; the second came after one block and carries 1.
    ASSERT_EQ(state.structures.size(), 2u);
    EXPECT_EQ(state.structures[0].format, 0x05);
    EXPECT_EQ(state.structures[0].atBlock, 0u);
    EXPECT_EQ(state.structures[1].atBlock, 1u);
    // The list is kept as it was sent, with its 4-byte header.
    EXPECT_EQ(state.structures[1].bytes, copyControl);
}

} // namespace
} // namespace qorvel::testing
