// Outside check of the push parsers: a DVD program stream made by ffmpeg at test time is walked through
// the state machine in random block sizes; every pack header, system header and packet it finds must be
// the one mpeg2desc (dvdauthor) lists at the same offset, and every byte must be accounted once. A
// missing tool fails the test.
#include "dvd/streams/mpeg/tests/PackWalker.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace {

// One line of mpeg2desc about a system-level unit: offset, what it is, and the length it printed.
struct ListedUnit {
    uint64_t offset = 0;
    std::string kind; // "pack", "system" or the packet kind ("video", "private1", ...)
    uint32_t length = 0;
};

std::vector<ListedUnit> ListUnits(const std::string& text) {
    static const std::regex line(R"(^([0-9a-f]{8}): (mpeg[12] pack hdr|system header|pes (\w+))(.*)$)");
    static const std::regex lengthField(R"(length=(\d+))");
    std::vector<ListedUnit> units;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        std::smatch m;
        if (!std::regex_match(row, m, line)) continue;
        ListedUnit unit;
        unit.offset = std::stoull(m[1].str(), nullptr, 16);
        unit.kind = m[3].matched                                   ? m[3].str()
                    : m[2].str().find("pack") != std::string::npos ? "pack"
                                                                   : "system";
        std::smatch l;
        const std::string rest = m[4].str();
        if (std::regex_search(rest, l, lengthField)) unit.length = uint32_t(std::stoul(l[1].str()));
        units.push_back(unit);
    }
    return units;
}

// The mpeg2desc kind of a start-code identifier.
std::string KindOf(uint8_t id) {
    if (id == 0xBA) return "pack";
    if (id == 0xBB) return "system";
    if (id == 0xBD) return "private1";
    if (id == 0xBE) return "padding";
    if (id == 0xBF) return "private2";
    if (id >= 0xC0 && id <= 0xDF) return "audio";
    if (id >= 0xE0 && id <= 0xEF) return "video";
    return "other";
}

class PushOutside : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/push_outside_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        if (!folder_.empty()) outsidetool::Run("rm -rf '" + folder_ + "'");
    }
    std::string folder_;
};

TEST_F(PushOutside, ProgramStreamInRandomBlocksMatchesMpeg2desc) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(outsidetool::InUsrBin("mpeg2desc")) << "mpeg2desc (dvdauthor) is not installed";
    const std::string path = folder_ + "/ps.mpg";
    outsidetool::Run("ffmpeg -nostdin -hide_banner -loglevel error -y"
                     " -f lavfi -i testsrc2=size=720x480:rate=30000/1001"
                     " -f lavfi -i sine=frequency=1000:sample_rate=48000 -t 1"
                     " -c:v mpeg2video -threads 1 -b:v 4M -c:a ac3 -b:a 192k -f dvd '" +
                     path + "' 2>&1");
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << "ffmpeg made no " << path;
    const std::vector<uint8_t> data(streamrest::ReadRest(file));
    ASSERT_GT(data.size(), 100000u);

    const std::vector<ListedUnit> listed =
        ListUnits(outsidetool::Run("mpeg2desc < '" + path + "' 2>/dev/null"));
    ASSERT_GT(listed.size(), 100u);

    pushtest::PackWalker whole;
    pushtest::Feed(whole, data.data(), {data.size()});
    ASSERT_EQ(whole.units.size(), listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "unit " << i << " at " << listed[i].offset);
        const pushtest::PackUnit& unit = whole.units[i];
        EXPECT_EQ(unit.position, listed[i].offset);
        EXPECT_EQ(KindOf(unit.id), listed[i].kind);
        if (listed[i].kind != "pack") {
            EXPECT_EQ(unit.length, listed[i].length);
        }
        // The units tile the file: each ends where the next begins.
        const uint64_t end = unit.position + (unit.id == 0xBA ? unit.length : 6u + unit.length);
        EXPECT_EQ(end, i + 1 < listed.size() ? listed[i + 1].offset : data.size());
    }
    EXPECT_EQ(whole.errors, 0);
    EXPECT_EQ(whole.GetPosition(), data.size());

    // Large and small blocks, and small ones only (every header split somewhere).
    for (size_t largest : {size_t(70000), size_t(40)}) {
        SCOPED_TRACE(largest);
        pushtest::PackWalker pieces;
        const std::vector<size_t> blocks = pushtest::RandomBlocks(data.size(), uint32_t(largest), largest);
        pushtest::Feed(pieces, data.data(), blocks);
        EXPECT_EQ(pieces.units, whole.units);
        EXPECT_EQ(pieces.GetPosition(), data.size());
        EXPECT_EQ(pieces.bytesOffered, data.size());
        EXPECT_EQ(pieces.errors, 0);
        EXPECT_LE(pieces.largestHeader, 14u);
    }
}

} // namespace
