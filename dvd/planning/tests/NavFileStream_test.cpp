// The navigation-file stream: which names it serves, IFO and BUP bytes, sector headers, ADP_ID, class names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/VolumeTree.h"
#include "dvd/planning/NavFileStream.h"

namespace {

// The 3000-byte chunk matches neither the 2048-byte plain sector nor the 2054-byte raw one, so
// reads stop in mid-sector: the first ends 952 bytes into the second plain sector. The stream has
// to carry its position from call to call.
std::vector<uint8_t> ReadAll(rt_stream& stream) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[3000];
    for (;;) {
        // Reset on each pass, so a Read that leaves the count alone ends the loop instead of
        // repeating the last chunk's length.
        uint32_t got = 0;
        const int32_t result = stream.Read(chunk, sizeof(chunk), &got);
        // Appended before the result is tested, so bytes delivered together with a non-OK result
        // are kept.
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (result != kStreamOK || got == 0) break;
    }
    return bytes;
}

std::vector<uint8_t> Served(CVolumeNode& plan, const std::string& name, bool raw) {
    dvd_nav_writer_rt_stream stream(plan, name, raw);
    return ReadAll(stream);
}

// A plan of two title sets with cleared records laid out as files.
class NavFilePlan : public ::testing::Test {
protected:
    void SetUp() override {
        plan_.AppendTitleSet("Main").Info().Layout(0, nullptr);
        plan_.AppendTitleSet("Extras").Info().Layout(0, nullptr);
        plan_.Manager().Info().Layout(0, nullptr);
        // Title set 2 keeps its defaults and serves as the unmarked counterpart in the raw sector
        // test.
        plan_.FindTitleSetByNumber(1).Copyrighted = true;
        plan_.FindTitleSetByNumber(1).CGMS = 2;
    }
    CVolumeNode plan_;
};

struct NameCase {
    const char* name;
    int number;
};

TEST(NavFileNames, TitleSetNumberOfName) {
    // 255 stands for a name outside the pattern: upper-case VTS or ATS, two digits, underscores,
    // one digit, a listed extension and nothing after it. The number comes from the name alone, so
    // 99 is returned without any plan to hold that title set.
    const NameCase cases[] = {
        {"VTS_01_0.IFO", 1},    {"ATS_01_0.IFO", 1},
        {"VTS_99_9.VOB", 99},   {"VTS_12_3.AOB", 12},
        {"VTS_07_0.BUP", 7},    {"VTS_1_0.IFO", 255},
        {"VTS_01_0.IFOX", 255}, {"VTS_0A_0.IFO", 255},
        {"VTS-01_0.IFO", 255},  {"VTS_01-0.IFO", 255},
        {"VTS_01_X.IFO", 255},  {"VTS_01_0.TXT", 255},
        {"VIDEO_TS.IFO", 255},  {"", 255},
        {"vts_01_0.ifo", 255},
    };
    for (const NameCase& c : cases) EXPECT_EQ(TitleSetNumberOfName(c.name), c.number) << c.name;
}

TEST_F(NavFilePlan, IFOAndBUPAreTheSameWholeSectors) {
    const std::vector<uint8_t> ifo = Served(plan_, "VTS_01_0.IFO", false);
    // Stops the test here, since the 12-byte comparison below would run past the end of an empty
    // vector.
    ASSERT_FALSE(ifo.empty());
    EXPECT_EQ(ifo.size() % 2048, 0u);
    EXPECT_EQ(std::string(ifo.begin(), ifo.begin() + 12), std::string(12, '\0')); // id left to the builders
    EXPECT_EQ(Served(plan_, "VTS_01_0.BUP", false), ifo);
    const std::vector<uint8_t> vmg = Served(plan_, "VIDEO_TS.IFO", false);
    EXPECT_EQ(vmg.size() % 2048, 0u);
    EXPECT_EQ(Served(plan_, "VIDEO_TS.BUP", false), vmg);
    // Serving twice gives the same bytes: the stream writes the records as they stand.
    EXPECT_EQ(Served(plan_, "VTS_01_0.IFO", false), ifo);
}

TEST_F(NavFilePlan, OtherNamesGiveEmptyStreams) {
    for (const char* name : {"VTS_01_1.VOB", "ATS_01_0.IFO", "VTS_1_0.IFO", "VTS_00_0.IFO", "VTS_03_0.IFO",
                             "VTS_99_0.BUP", "VIDEO_TS.VOB", "VTS_01_0.AOB", "readme.txt"}) {
        // Marked and opened raw, the setting in which headers are added, so this also shows that
        // an unserved name yields no header bytes. ATS_01_0.IFO is refused although its name gives
        // title set 1, and VTS_03_0.IFO because the plan has two title sets.
        plan_.SetEncryptionStatus(1);
        dvd_nav_writer_rt_stream stream(plan_, name, true);
        EXPECT_EQ(stream.GetInner(), nullptr) << name;
        EXPECT_TRUE(ReadAll(stream).empty()) << name;
    }
}

TEST_F(NavFilePlan, RawMarkedSectorsCarryTheCopyControlHeader) {
    const std::vector<uint8_t> plain = Served(plan_, "VTS_01_0.IFO", true); // not marked: no headers
    plan_.SetEncryptionStatus(1);
    EXPECT_EQ(Served(plan_, "VTS_01_0.IFO", false), plain); // marked, not raw: plain sectors
    const std::vector<uint8_t> raw = Served(plan_, "VTS_01_0.IFO", true);
    // Only the whole sectors are compared: a read past the last payload still meets a synthesised header.
    ASSERT_GE(raw.size(), plain.size() / 2048 * 2054);
    // Raw sector s starts at 2054 * s with 6 header bytes and then the payload: for s = 1 the
    // header is at 2054 and bytes 2060 to 4107 must equal plain bytes 2048 to 4095.
    for (std::size_t s = 0; s < plain.size() / 2048; ++s) {
        EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 2054 * s, raw.begin() + 2054 * s + 6),
                  (std::vector<uint8_t>{0xA0, 0, 0, 0, 0, 0}))
            << s;
        EXPECT_TRUE(
            std::equal(plain.begin() + 2048 * s, plain.begin() + 2048 * (s + 1), raw.begin() + 2054 * s + 6));
    }
    dvd_nav_writer_rt_stream stream(plan_, "VTS_01_0.IFO", true);
    EXPECT_TRUE(stream.IsMarked());
    EXPECT_EQ(stream.Protection(), (std::array<uint32_t, 4>{1, 0, 2, 0}));
    // Title set 2 is not marked copyrighted: the header stays zero.
    const std::vector<uint8_t> second = Served(plan_, "VTS_02_0.IFO", true);
    ASSERT_GE(second.size(), 2054u);
    EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.begin() + 6), std::vector<uint8_t>(6, 0));
}

TEST_F(NavFilePlan, ManagerFileTakesTheADPSwitch) {
    plan_.SetADPFlag(1);
    EXPECT_EQ(Served(plan_, "VIDEO_TS.IFO", false)[0x2F] & 3, 1);
    // The record in the plan holds the value as well, not just the served bytes.
    EXPECT_EQ(plan_.Manager().Info().mat.adpId.value.Get(), 1u);
    plan_.SetADPFlag(0);
    EXPECT_EQ(Served(plan_, "VIDEO_TS.BUP", false)[0x2F] & 3, 0);
}

struct ClassNameCase {
    uint32_t value;
    const char* name;
};

TEST(StreamClassNames, EveryClassPrintsItsNameAndOthersNothing) {
    const ClassNameCase cases[] = {
#include "StreamClassNames.inc"
    };
    // Guards the included table: the loop below would pass unnoticed over a row that was dropped.
    EXPECT_EQ(sizeof(cases) / sizeof(cases[0]), 31u);
    for (const ClassNameCase& c : cases) {
        std::ostringstream out;
        StreamClass::Print(out, c.value);
        EXPECT_EQ(out.str(), c.name);
    }
    for (uint32_t unknown : {0x1u, 0x10007u, 0x40002u, 0x60000u, 0xFFFFFFFFu}) {
        std::ostringstream out;
        StreamClass::Print(out, unknown);
        EXPECT_EQ(out.str(), "") << unknown;
    }
}

} // namespace
