// Outside check of the program stream and PES parsers: an MPEG-2 DVD program stream and an MPEG-1 VCD
// stream made by ffmpeg at test time are parsed in random block sizes; every pack, system header and
// packet must sit at the offset mpeg2desc (dvdauthor) lists, with the same time stamps, and the AC-3
// substream handed on must be the bytes ffmpeg itself takes out of the file.
#include "dvd/streams/mpeg/ProgramStreamParser.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/streams/mpeg/tests/PackWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// A named namespace keeps the using-directive below out of the other sources of a unity build.
namespace pes_outside_tests {
namespace {

using namespace MPEGSystemStreamParser;

// One unit of the stream as either side lists it.
struct PesListedUnit {
    // Byte position of the unit's first start-code byte, counted from the start of the file.
    uint64_t offset = 0;
    std::string kind;
    // Seconds, with -1 for a unit without the stamp. The comparison tests for >= 0, so a real
    // stamp of 0 still counts as present.
    double pts = -1;
    double dts = -1;
};

// Turns each matching row into one unit, in listing order, and skips the rest. A row "0000000e:
// pes video, pts 1.500 sec" gives offset 14, kind "video", pts 1.5 and dts left at -1.
std::vector<PesListedUnit> PesListMpeg2desc(const std::string& text) {
    static const std::regex line(R"(^([0-9a-f]{8}): (mpeg[12] pack hdr|system header|pes (\w+))(.*)$)");
    static const std::regex ptsField(R"(pts ([0-9.]+) sec)");
    static const std::regex dtsField(R"(dts ([0-9.]+) sec)");
    std::vector<PesListedUnit> units;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        std::smatch m;
        if (!std::regex_match(row, m, line)) continue;
        PesListedUnit unit;
        unit.offset = std::stoull(m[1].str(), nullptr, 16);
        // Group 3 takes part only in the "pes" alternative. Pack and system header rows use the
        // whole phrase, which PesKindOf and the pack hooks of PesCollector must spell the same
        // way.
        unit.kind = m[3].matched ? m[3].str() : m[2].str();
        const std::string rest = m[4].str();
        std::smatch t;
        if (std::regex_search(rest, t, ptsField)) unit.pts = std::stod(t[1].str());
        if (std::regex_search(rest, t, dtsField)) unit.dts = std::stod(t[1].str());
        units.push_back(unit);
    }
    return units;
}

// The names are compared as text with the listing's, so changing a word here breaks the match.
// Stream ids within the audio and video ranges are not told apart.
std::string PesKindOf(uint8_t id) {
    if (id == 0xBB) return "system header";
    if (id == 0xBD) return "private1";
    if (id == 0xBE) return "padding";
    if (id == 0xBF) return "private2";
    if (id >= 0xC0 && id <= 0xDF) return "audio";
    if (id >= 0xE0 && id <= 0xEF) return "video";
    return "other";
}

class PesCollector;

// Writes time stamps into the last unit of the collector's list, so that packet's unit must be
// added before its header is parsed. It points at the vector, not at an element, and so survives
// the list's growth.
class PesTimedParser : public PESParser {
public:
    PesTimedParser(uint8_t id, std::vector<PesListedUnit>* units) : PESParser(id), units_(units) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }
    int errors = 0;

protected:
    // Stamps count 90 kHz ticks; 180000 becomes 2.0, the unit the listing uses.
    void OnPTS(uint64_t pts) override { units_->back().pts = double(pts) / 90000.0; }
    void OnDTS(uint64_t dts) override { units_->back().dts = double(dts) / 90000.0; }
    void Error(int32_t) override { ++errors; }

private:
    std::vector<PesListedUnit>* units_;
};

// Stamps units as PesTimedParser does, and also counts substream headers and gathers one AC-3
// substream.
class PesTimedPS1 : public PS1PacketParser {
public:
    explicit PesTimedPS1(std::vector<PesListedUnit>* units) : units_(units) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }
    std::vector<uint8_t> ac3;
    int ac3Headers = 0, lpcmHeaders = 0, errors = 0;

protected:
    void OnPTS(uint64_t pts) override { units_->back().pts = double(pts) / 90000.0; }
    void OnDTS(uint64_t dts) override { units_->back().dts = double(dts) / 90000.0; }
    void Error(int32_t) override { ++errors; }
    void OnAC3Header(const AC3SubstreamHeader&) override { ++ac3Headers; }
    void OnLPCMHeader(const LPCMSubstreamHeader&) override { ++lpcmHeaders; }
    std::unique_ptr<Base> CreateSubstreamParser(uint8_t id) override {
        // The capture parser gets a pointer to this object's own vector, so this object must stay
        // in place while that parser is in use. Other substreams get no parser, but their headers
        // are still counted.
        if (id == 0x80) return std::make_unique<CaptureParser>(&ac3, SIZE_MAX);
        return nullptr;
    }

private:
    std::vector<PesListedUnit>* units_;
};

class PesCountedPS2 : public PS2PacketParser {
public:
    std::unique_ptr<Base> Clone() override { return nullptr; }
    int pci = 0, dsi = 0;

protected:
    void OnPCI(const PCIRecord&) override { ++pci; }
    void OnDSI(const DSIRecord&) override { ++dsi; }
};

// Builds the list in stream order from two sources: the pack hooks add packs, Step adds everything
// else. The raw pointers refer to parsers handed over to the base class; ps1 and ps2 stay null
// until their stream's parser is created.
class PesCollector : public ProgramStreamParser {
public:
    std::vector<PesListedUnit> units;
    std::vector<PesTimedParser*> pes;
    PesTimedPS1* ps1 = nullptr;
    PesCountedPS2* ps2 = nullptr;
    int errors = 0;
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override {
        // Runs before the base class acts on the start code, so the unit exists when a sub-parser
        // reports a stamp. Starting at 0xBB leaves out 0xBA, which the pack hooks list, and the
        // end code 0xB9.
        if (GetState() == kInPack && IsStartCodePending() && GetStartCodeId() >= 0xBB)
            units.push_back({GetPosition(), PesKindOf(GetStartCodeId())});
        return ProgramStreamParser::Step(first, last);
    }
    void OnMPEG1PackHeader(const uint8_t*, const uint8_t*) override {
        // The header has already been read when this hook runs, so the pack's remembered start is
        // used, not the current position.
        units.push_back({GetPackStart(), "mpeg1 pack hdr"});
    }
    void OnMPEG2PackHeader(const uint8_t*, const uint8_t*) override {
        units.push_back({GetPackStart(), "mpeg2 pack hdr"});
    }
    void Error(int32_t) override { ++errors; }
    std::unique_ptr<Base> CreateStreamParser(uint8_t id) override {
        if (id == 0xBD) {
            auto p = std::make_unique<PesTimedPS1>(&units);
            ps1 = p.get();
            return p;
        }
        if (id == 0xBF) {
            auto p = std::make_unique<PesCountedPS2>();
            ps2 = p.get();
            return p;
        }
        // Ids such as padding (0xBE) get no parser, yet Step has already listed them.
        if (id < 0xC0) return nullptr;
        auto p = std::make_unique<PesTimedParser>(id, &units);
        pes.push_back(p.get());
        return p;
    }
};

class PesOutside : public mpegoutside::Scratch {
protected:
    // Parses the file in random blocks and compares with mpeg2desc's listing.
    void CompareWithMpeg2desc(const std::string& path, uint32_t seed, size_t* listedCount,
                              PesCollector& parser) {
        const std::vector<uint8_t> data = mpegoutside::ReadFile(path);
        // A fatal check here ends only this helper; the calling test goes on.
        ASSERT_GT(data.size(), 100000u);
        const std::vector<PesListedUnit> listed =
            PesListMpeg2desc(mpegoutside::Run("mpeg2desc < '" + path + "' 2>/dev/null"));
        ASSERT_GT(listed.size(), 100u);
        *listedCount = listed.size();
        // The fixed seed makes a failing split repeatable. Half the draws give blocks of up to
        // 3000 bytes, the others at most 16, which split headers and start codes.
        pushtest::Feed(parser, data.data(), pushtest::RandomBlocks(data.size(), seed, 3000));
        // Must be fatal, as the loop indexes both lists with the same i.
        ASSERT_EQ(parser.units.size(), listed.size());
        size_t stamped = 0;
        for (size_t i = 0; i < listed.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "unit " << i << " at " << listed[i].offset);
            EXPECT_EQ(parser.units[i].offset, listed[i].offset);
            EXPECT_EQ(parser.units[i].kind, listed[i].kind);
            // mpeg2desc prints seconds cut to three decimals.
            EXPECT_EQ(parser.units[i].pts >= 0, listed[i].pts >= 0);
            EXPECT_EQ(parser.units[i].dts >= 0, listed[i].dts >= 0);
            if (listed[i].pts >= 0) {
                // A cut value stands for anything from itself to 0.001 above, so the check centres
                // on the middle. 48003 ticks are 0.53337 s, printed 0.533 and compared with
                // 0.5335. The 1e-9 absorbs rounding at the edges.
                EXPECT_NEAR(parser.units[i].pts, listed[i].pts + 0.0005, 0.0005 + 1e-9);
            }
            if (listed[i].dts >= 0) {
                EXPECT_NEAR(parser.units[i].dts, listed[i].dts + 0.0005, 0.0005 + 1e-9);
            }
            stamped += listed[i].pts >= 0;
        }
        // Without this floor, two lists with no stamps at all would agree.
        EXPECT_GT(stamped, 20u);
        EXPECT_EQ(parser.errors, 0);
        // Sub-parsers count their own errors, which the collector's counter does not include.
        for (const PesTimedParser* p : parser.pes) EXPECT_EQ(p->errors, 0);
        EXPECT_EQ(parser.GetPosition(), data.size());
    }
};

TEST_F(PesOutside, DvdProgramStreamMatchesMpeg2descAndFfmpeg) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("mpeg2desc")) << "mpeg2desc (dvdauthor) is not installed";
    const std::string& ps = mpegoutside::SharedDvd().programStream;
    const std::string& ac3 = mpegoutside::SharedDvd().ac3;
    PesCollector parser;
    size_t listed = 0;
    CompareWithMpeg2desc(ps, 31, &listed, parser);
    // The helper passes back only the number of units, so the listing is made again to count
    // substream rows.
    const std::string text = mpegoutside::Run("mpeg2desc < '" + ps + "' 2>/dev/null");
    size_t pciListed = 0, dsiListed = 0, ac3Listed = 0, lpcmListed = 0;
    // Stepping one past each hit keeps find from returning the same one again.
    for (size_t at = 0; (at = text.find("private2, PCI", at)) != std::string::npos; ++at) ++pciListed;
    for (size_t at = 0; (at = text.find("private2, DSI", at)) != std::string::npos; ++at) ++dsiListed;
    for (size_t at = 0; (at = text.find("AC3 audio 0", at)) != std::string::npos; ++at) ++ac3Listed;
    for (size_t at = 0; (at = text.find("LPCM audio 0", at)) != std::string::npos; ++at) ++lpcmListed;
    // Stays null if no private stream 2 packet came, so this must stop the test before the pointer
    // is used.
    ASSERT_NE(parser.ps2, nullptr);
    EXPECT_GT(pciListed, 0u);
    EXPECT_EQ(parser.ps2->pci, int(pciListed));
    EXPECT_EQ(parser.ps2->dsi, int(dsiListed));
    ASSERT_NE(parser.ps1, nullptr);
    EXPECT_EQ(parser.ps1->ac3Headers, int(ac3Listed));
    EXPECT_EQ(parser.ps1->lpcmHeaders, int(lpcmListed));
    EXPECT_EQ(parser.ps1->errors, 0);
    const std::vector<uint8_t> expected = mpegoutside::ReadFile(ac3);
    // An empty or tiny extraction would make the byte comparison meaningless.
    ASSERT_GT(expected.size(), 10000u) << "ffmpeg took no AC-3 substream out of " << ps;
    EXPECT_TRUE(parser.ps1->ac3 == expected)
        << parser.ps1->ac3.size() << " bytes against " << expected.size();
}

TEST_F(PesOutside, VcdProgramStreamMatchesMpeg2desc) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("mpeg2desc")) << "mpeg2desc (dvdauthor) is not installed";
    const std::string vcd = Path("vcd.mpg");
    mpegoutside::Run(
        std::string(mpegoutside::Ffmpeg()) +
        "-f lavfi -i testsrc2=size=352x240:rate=30000/1001 -f lavfi -i sine=frequency=440:sample_rate=44100"
        " -t 2 -target ntsc-vcd -threads 1 '" +
        vcd + "' 2>&1");
    PesCollector parser;
    size_t listed = 0;
    CompareWithMpeg2desc(vcd, 32, &listed, parser);
    size_t packs = 0;
    // Both lists would also agree on MPEG-2 packs; this count shows that the MPEG-1 pack path was
    // the one exercised.
    for (const PesListedUnit& u : parser.units) packs += u.kind == "mpeg1 pack hdr";
    EXPECT_GT(packs, 50u);
}

} // namespace
} // namespace pes_outside_tests
