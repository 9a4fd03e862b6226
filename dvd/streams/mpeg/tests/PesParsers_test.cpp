// Tests of the program stream, PES and private-stream parsers over hand-made packs and packets, each fed
// whole and in random block sizes: pack kinds, stepping over stray and unwanted start codes, MPEG-1 and
// MPEG-2 headers with their time stamps, DVD substream headers, navigation packets and bad input.
#include "dvd/streams/mpeg/ProgramStreamParser.h"
#include "dvd/streams/mpeg/tests/PackWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A named namespace keeps the using-directive below out of the other sources of a unity build.
namespace pes_tests {
namespace {

using namespace MPEGSystemStreamParser;
using PesBytes = std::vector<uint8_t>;

// An event a parser reported, as text, so that whole runs compare at once.
using PesLog = std::vector<std::string>;

// Appends everything offered to a vector; counts offers.
class PesSink : public Base {
public:
    PesBytes bytes;
    std::unique_ptr<Base> Clone() override { return std::make_unique<PesSink>(*this); }
    const uint8_t* Consume(const uint8_t* first, const uint8_t* last) override {
        bytes.insert(bytes.end(), first, last);
        return last;
    }
};

class LoggingPES : public PESParser {
public:
    LoggingPES(uint8_t id, PesLog* log) : PESParser(id), log_(log) {}
    std::unique_ptr<Base> Clone() override { return std::make_unique<LoggingPES>(*this); }
    int errors = 0;

protected:
    void OnPTS(uint64_t pts) override { log_->push_back("pts " + std::to_string(pts)); }
    void OnDTS(uint64_t dts) override { log_->push_back("dts " + std::to_string(dts)); }
    void Error(int32_t code) override {
        ++errors;
        log_->push_back("pes error " + std::to_string(code));
    }
    const uint8_t* Payload(const uint8_t* first, const uint8_t* last) override {
        if (GetPosition() == GetPacketStart() + GetHeaderLength())
            log_->push_back("payload header " + std::to_string(GetHeaderLength()));
        return PESParser::Payload(first, last);
    }

private:
    PesLog* log_;
};

class LoggingPS1 : public PS1PacketParser {
public:
    explicit LoggingPS1(PesLog* log) : log_(log) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }
    std::map<uint8_t, PesSink*> sinks;

protected:
    void OnPTS(uint64_t pts) override { log_->push_back("pts " + std::to_string(pts)); }
    void Error(int32_t code) override { log_->push_back("ps1 error " + std::to_string(code)); }
    std::unique_ptr<Base> CreateSubstreamParser(uint8_t id) override {
        auto sink = std::make_unique<PesSink>();
        sinks[id] = sink.get();
        return sink;
    }
    void OnAC3Header(const AC3SubstreamHeader& h) override {
        log_->push_back("ac3 " + std::to_string(h.substreamId) + " " + std::to_string(h.frameCount) + " " +
                        std::to_string(h.firstAccessUnit));
    }
    void OnLPCMHeader(const LPCMSubstreamHeader& h) override {
        log_->push_back("lpcm " + std::to_string(h.substreamId) + " " + std::to_string(h.firstAccessUnit) +
                        " q" + std::to_string(h.quantization) + " f" + std::to_string(h.samplingFrequency) +
                        " c" + std::to_string(h.channels) + " n" + std::to_string(h.frameNumber) + " d" +
                        std::to_string(h.dynamicRange));
    }

private:
    PesLog* log_;
};

class LoggingPS2 : public PS2PacketParser {
public:
    explicit LoggingPS2(PesLog* log) : log_(log) {}
    std::unique_ptr<Base> Clone() override { return std::make_unique<LoggingPS2>(*this); }

protected:
    void OnPCI(const PCIRecord& p) override {
        log_->push_back("pci " + std::to_string(p.navPackLBN) + " " + std::to_string(p.vobuStartPTM) + " " +
                        std::to_string(p.vobuEndPTM) + " " + std::to_string(p.vobuSeqEndPTM));
    }
    void OnDSI(const DSIRecord& d) override {
        log_->push_back("dsi " + std::to_string(d.navPackLBN) + " " + std::to_string(d.vobuEndAddress) + " " +
                        std::to_string(d.vobId) + " " + std::to_string(d.cellId) + " " +
                        std::to_string(d.vobuFirstRefEndAddress) + " " + std::to_string(d.cellElapsedTime));
    }

private:
    PesLog* log_;
};

// Logs packs, system headers and every packet dispatched, with its position; sub-parsers log into the
// same list. Stream ids in `wanted` get a parser; the rest are skipped.
class LoggingProgramStream : public ProgramStreamParser {
public:
    PesLog log;
    std::vector<uint8_t> wanted = {0xBD, 0xBF, 0xC0, 0xE0};
    LoggingPS1* ps1 = nullptr;

    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override {
        if (GetState() == kInPack && IsStartCodePending() && GetStartCodeId() != 0xBA)
            log.push_back("unit " + std::to_string(GetStartCodeId()) + " @" + std::to_string(GetPosition()));
        return ProgramStreamParser::Step(first, last);
    }
    void OnMPEG1PackHeader(const uint8_t*, const uint8_t*) override {
        log.push_back("pack1 @" + std::to_string(GetPackStart()));
    }
    void OnMPEG2PackHeader(const uint8_t* first, const uint8_t*) override {
        log.push_back("pack2 @" + std::to_string(GetPackStart()) + " stuffing " +
                      std::to_string(first[13] & 7));
    }
    void OnSystemHeader(const SystemHeader& h) override {
        log.push_back("system " + std::to_string(h.rateBound) + " " + std::to_string(h.audioBound) + " " +
                      std::to_string(h.videoBound));
    }
    void Error(int32_t code) override { log.push_back("ps error " + std::to_string(code)); }
    std::unique_ptr<Base> CreateStreamParser(uint8_t id) override {
        if (std::find(wanted.begin(), wanted.end(), id) == wanted.end()) return nullptr;
        if (id == 0xBD) {
            auto p = std::make_unique<LoggingPS1>(&log);
            ps1 = p.get();
            return p;
        }
        if (id == 0xBF) return std::make_unique<LoggingPS2>(&log);
        return std::make_unique<LoggingPES>(id, &log);
    }
};

// ---------------------------------------------------------------------------------------------------
// Byte builders, after the pack and packet layouts of the MPEG system streams.

void PesAppend(PesBytes& out, std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(uint8_t(b));
}

// The five bytes of a time stamp with the 4-bit prefix: '0010' PTS only, '0011' PTS of a pair, '0001' DTS.
void PesTimeStamp(PesBytes& out, uint8_t prefix, uint64_t ts) {
    out.push_back(uint8_t(prefix << 4 | (ts >> 29 & 0x0E) | 1));
    out.push_back(uint8_t(ts >> 22));
    out.push_back(uint8_t((ts >> 14 & 0xFE) | 1));
    out.push_back(uint8_t(ts >> 7));
    out.push_back(uint8_t((ts << 1 & 0xFE) | 1));
}

// MPEG-1 pack header: 00 00 01 BA, '0010' SCR, mux rate.
void PesMPEG1Pack(PesBytes& out) {
    PesAppend(out, {0, 0, 1, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x83});
}

// MPEG-2 pack header: '01' SCR, mux rate, 5 reserved bits and the stuffing length, then the stuffing.
void PesMPEG2Pack(PesBytes& out, int stuffing) {
    PesAppend(out, {0, 0, 1, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8 | stuffing});
    for (int i = 0; i < stuffing; ++i) out.push_back(0xFF);
}

// A packet: start code, length, then the given body.
void PesPacket(PesBytes& out, uint8_t id, const PesBytes& body) {
    PesAppend(out, {0, 0, 1, id, int(body.size() >> 8), int(body.size() & 0xFF)});
    out.insert(out.end(), body.begin(), body.end());
}

// An MPEG-2 PES body: flags '10' ..., PTS_DTS_flags, header data (time stamps), payload.
PesBytes PesMPEG2Body(bool pts, bool dts, const PesBytes& payload, uint64_t ptsValue = 90000,
                      uint64_t dtsValue = 87000) {
    PesBytes body = {0x81, uint8_t((pts ? 0x80 : 0) | (dts ? 0x40 : 0)), uint8_t(pts ? (dts ? 10 : 5) : 0)};
    if (pts) PesTimeStamp(body, dts ? 3 : 2, ptsValue);
    if (dts) PesTimeStamp(body, 1, dtsValue);
    body.insert(body.end(), payload.begin(), payload.end());
    return body;
}

PesLog RunPS(const PesBytes& data, const std::vector<size_t>& blocks) {
    LoggingProgramStream parser;
    pushtest::Feed(parser, data.data(), blocks);
    EXPECT_EQ(parser.GetPosition() + (parser.IsStartCodePending() ? 4 : 0), data.size());
    return parser.log;
}

// Feeds whole, in random blocks and byte by byte; every run must log the same.
PesLog RunPSEverySplit(const PesBytes& data) {
    const PesLog whole = RunPS(data, {data.size()});
    for (uint32_t seed : {1u, 2u, 3u}) {
        EXPECT_EQ(RunPS(data, pushtest::RandomBlocks(data.size(), seed, 50)), whole) << "seed " << seed;
    }
    EXPECT_EQ(RunPS(data, std::vector<size_t>(data.size(), 1)), whole) << "byte by byte";
    return whole;
}

TEST(PesProgramStream, MPEG1AndMPEG2PacksAreBothReported) {
    PesBytes data;
    PesMPEG1Pack(data);
    PesMPEG2Pack(data, 3);
    PesMPEG1Pack(data);
    const PesLog log = RunPSEverySplit(data);
    EXPECT_EQ(log, (PesLog{"pack1 @0", "pack2 @12 stuffing 3", "pack1 @29"}));
}

TEST(PesProgramStream, StrayEndCodeIsSteppedOverAndUnwantedPacketsSkippedByLength) {
    PesBytes data;
    PesMPEG2Pack(data, 0);
    PesAppend(data, {0, 0, 1, 0xB9});
    // An unwanted padding packet whose body holds a false pack start code.
    PesPacket(data, 0xBE, {0xFF, 0, 0, 1, 0xBA, 0x44, 0xFF, 0xFF});
    PesPacket(data, 0xE0, PesMPEG2Body(false, false, {1, 2, 3}));
    const PesLog log = RunPSEverySplit(data);
    EXPECT_EQ(log, (PesLog{"pack2 @0 stuffing 0", "unit 185 @14", "unit 190 @18", "unit 224 @32",
                           "payload header 9"}));
}

TEST(PesProgramStream, SystemHeaderFieldsAreDecoded) {
    PesBytes data;
    PesMPEG2Pack(data, 0);
    // rate_bound 20000 (0x4E20), audio_bound 2, fixed 0, CSPS 0, locks 1 1, video_bound 1.
    PesAppend(data,
              {0, 0, 1, 0xBB, 0, 12, 0x80, 0x9C, 0x41, 0x0B, 0xE1, 0xFF, 0xB9, 0xE0, 0xE8, 0xC0, 0xC0, 0x20});
    // Too short a system header (11 bytes).
    PesAppend(data, {0, 0, 1, 0xBB, 0, 5, 0x80, 0x9C, 0x41, 0x0B, 0xE1});
    PesMPEG1Pack(data);
    const PesLog log = RunPSEverySplit(data);
    EXPECT_EQ(log, (PesLog{"pack2 @0 stuffing 0", "unit 187 @14", "system 20000 2 1", "unit 187 @32",
                           "ps error -20400", "pack1 @43"}));
}

TEST(PesProgramStream, BadPackVersionIsReportedAndTheNextPackFound) {
    PesBytes data;
    PesAppend(data, {0, 0, 1, 0xBA, 0xC4, 0, 0, 0, 0, 0, 0, 0});
    PesMPEG1Pack(data);
    EXPECT_EQ(RunPSEverySplit(data), (PesLog{"ps error -20400", "pack1 @12"}));
}

TEST(PesProgramStream, AnInputCutInsideAPackHeaderOrPacketIsTold) {
    // A pack with 2 stuffing bytes, a padding packet skipped by its length, a video packet read by its own
    // parser, an end code; the input is cut after every byte. A cut is told when bytes that a unit's
    // header promised are missing: after the first byte past a start code and before the unit's last byte.
    // A cut between units, inside a start code still being scanned, right after a start code (nothing of
    // the unit read) or in the pack's stuffing (no data) loses nothing a header promised.
    struct Unit {
        size_t start;
        size_t end;
    };
    PesBytes data;
    PesMPEG2Pack(data, 2);
    const Unit pack{0, 14};
    PesPacket(data, 0xBE, {0xFF, 0xFF, 0xFF});
    const Unit padding{16, data.size()};
    PesPacket(data, 0xE0, PesMPEG2Body(true, false, {1, 2, 3, 4}));
    const Unit video{padding.end, data.size()};
    PesAppend(data, {0, 0, 1, 0xB9});
    for (size_t cut = 0; cut <= data.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        bool inside = false;
        for (const Unit& unit : {pack, padding, video})
            inside = inside || (cut > unit.start + 4 && cut < unit.end);
        for (const std::vector<size_t>& blocks : {std::vector<size_t>{cut}, std::vector<size_t>(cut, 1)}) {
            LoggingProgramStream parser;
            pushtest::Feed(parser, data.data(), blocks);
            parser.EndOnce();
            EXPECT_EQ(parser.EndsInsideUnit(), inside);
        }
    }
}

// A 64-byte pack with the SCR base: an MPEG-2 pack header and one video packet filling the pack, whose
// payload is `payload` bytes followed by zeros to the pack's end.
PesBytes PesDamagePack(uint64_t scr, size_t payload = 41) {
    PesBytes pack = {0,
                     0,
                     1,
                     0xBA,
                     uint8_t(0x44 | (scr >> 27 & 0x38) | (scr >> 28 & 3)),
                     uint8_t(scr >> 20),
                     uint8_t((scr >> 12 & 0xF8) | 4 | (scr >> 13 & 3)),
                     uint8_t(scr >> 5),
                     uint8_t((scr << 3 & 0xF8) | 4),
                     0x01,
                     0x01,
                     0x89,
                     0xC3,
                     0xF8};
    PesPacket(pack, 0xE0, PesMPEG2Body(false, false, PesBytes(payload, 0x55)));
    pack.resize(64, 0x00);
    return pack;
}

// The same pack in an MPEG-1 system stream (a Video CD's): the MPEG-1 pack header with the SCR and a mux
// rate of 1, and an MPEG-1 packet without time stamps (0x0F).
PesBytes PesDamageMPEG1Pack(uint64_t scr, size_t payload = 45) {
    PesBytes pack = {0,
                     0,
                     1,
                     0xBA,
                     uint8_t(0x21 | (scr >> 29 & 0x0E)),
                     uint8_t(scr >> 22),
                     uint8_t((scr >> 14 & 0xFE) | 1),
                     uint8_t(scr >> 7),
                     uint8_t((scr << 1 & 0xFE) | 1),
                     0x80,
                     0x00,
                     0x03};
    PesBytes body = {0x0F};
    body.insert(body.end(), payload, 0x55);
    PesPacket(pack, 0xE0, body);
    pack.resize(64, 0x00);
    return pack;
}

TEST(PesProgramStream, DamagedOrReorderedPacksAreNamedWithTheirPosition) {
    struct Case {
        const char* name;
        std::vector<PesBytes> packs;
        const char* damage;
    };
    PesBytes zeroed(64, 0x00);
    PesBytes longPacket = PesDamagePack(2000);
    longPacket[14 + 5] = 44 + 64; // the packet claims the next pack too
    PesBytes longMPEG1Packet = PesDamageMPEG1Pack(4000);
    longMPEG1Packet[12 + 5] = 46 + 64;
    PesBytes badHeader = PesDamagePack(3000);
    badHeader[4] = 0x00;
    const uint64_t top = (uint64_t(1) << 33) - 100;
    // A second stream with a clock of its own behind the first: the map's times tell of the join.
    std::vector<PesBytes> joined = {PesDamagePack(1000), PesDamagePack(2000), PesDamagePack(3000)};
    for (uint64_t k = 0; k < 20; ++k) joined.push_back(PesDamagePack(100 + 10 * k));
    const Case cases[] = {
        {"whole packs", {PesDamagePack(1000), PesDamagePack(2000), PesDamagePack(3000)}, ""},
        {"a packet ending before its pack, zeros after it",
         {PesDamagePack(1000), PesDamagePack(2000, 20), PesDamagePack(3000)},
         ""},
        {"a zeroed pack",
         {PesDamagePack(1000), PesDamagePack(2000), zeroed, PesDamagePack(4000)},
         "the bytes at byte 128 are no pack or packet: a pack is damaged"},
        {"a packet length running into the next pack",
         {PesDamagePack(1000), longPacket, PesDamagePack(3000), PesDamagePack(4000)},
         "the packet at byte 78 runs past the end of its pack: its length is damaged"},
        {"packs out of order",
         {PesDamagePack(1000), PesDamagePack(3000), PesDamagePack(2000), PesDamagePack(4000)},
         "the pack at byte 128 has an earlier clock than the pack before it: packs are out of order"},
        {"a clock across its wrap", {PesDamagePack(top), PesDamagePack(50), PesDamagePack(1050)}, ""},
        {"a second stream joined behind the first", joined, ""},
        // The packs after the empty sectors are still checked.
        {"empty sectors between the packs of a Video CD stream",
         {PesDamageMPEG1Pack(1000), PesDamageMPEG1Pack(2000), PesBytes(128, 0x00), PesDamageMPEG1Pack(3000),
          longMPEG1Packet, PesDamageMPEG1Pack(5000), PesDamageMPEG1Pack(6000)},
         "the packet at byte 332 runs past the end of its pack: its length is damaged"},
        {"less than a sector between the packs of a Video CD stream",
         {PesDamageMPEG1Pack(1000), PesDamageMPEG1Pack(2000), PesBytes(32, 0x00), PesDamageMPEG1Pack(3000)},
         "the bytes at byte 128 are no pack or packet: a pack is damaged"},
        {"empty sectors in a DVD stream",
         {PesDamagePack(1000), PesDamagePack(2000), PesBytes(64, 0x00), PesDamagePack(3000)},
         "the bytes at byte 128 are no pack or packet: a pack is damaged"},
        {"a damaged pack header",
         {PesDamagePack(1000), PesDamagePack(2000), badHeader, PesDamagePack(4000)},
         "the pack header at byte 128 is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PesBytes data;
        for (const PesBytes& pack : c.packs) data.insert(data.end(), pack.begin(), pack.end());
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            ProgramStreamParser parser;
            pushtest::Feed(parser, data.data(), pushtest::RandomBlocks(data.size(), seed, 30));
            parser.EndOnce();
            EXPECT_EQ(parser.GetDamage(), c.damage) << "seed " << seed;
        }
    }
}

struct PesHeaderCase {
    const char* name;
    PesBytes body;
    PesLog expected;
};

TEST(PesPacket, HeadersOfBothVersionsReportTheirTimeStamps) {
    PesBytes mpeg1Full = {0xFF, 0xFF, 0xFF, 0x40, 0x20};
    PesTimeStamp(mpeg1Full, 3, 180000);
    PesTimeStamp(mpeg1Full, 1, 177000);
    PesAppend(mpeg1Full, {0xAA, 0xBB});
    PesBytes mpeg1Pts = {};
    PesTimeStamp(mpeg1Pts, 2, 8589934591ull);
    PesAppend(mpeg1Pts, {0xAA});
    const std::vector<PesHeaderCase> cases = {
        // 6 + 3 stuffing + 2 STD + 10 time-stamp bytes.
        {"MPEG-1 stuffing, STD, PTS and DTS", mpeg1Full, {"pts 180000", "dts 177000", "payload header 21"}},
        {"MPEG-1 PTS only, the largest value", mpeg1Pts, {"pts 8589934591", "payload header 11"}},
        {"MPEG-1 no time stamps", {0x0F, 1, 2, 3}, {"payload header 7"}},
        // A literal PTS: 21 00 05 BF 21 is 90000.
        {"MPEG-2 PTS literal",
         {0x81, 0x80, 5, 0x21, 0x00, 0x05, 0xBF, 0x21, 9},
         {"pts 90000", "payload header 14"}},
        {"MPEG-2 PTS and DTS",
         PesMPEG2Body(true, true, {1}),
         {"pts 90000", "dts 87000", "payload header 19"}},
        // The largest PTS (every bit and marker set) beside a DTS of 0, as literal bytes.
        {"MPEG-2 largest PTS and DTS 0",
         {0x81, 0xC0, 10, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x00, 0x01, 0x00, 0x01, 7},
         {"pts 8589934591", "dts 0", "payload header 19"}},
        {"MPEG-2 markers cleared are not checked",
         {0x81, 0x80, 5, 0x20, 0x00, 0x04, 0xBF, 0x20, 9},
         {"pts 90000", "payload header 14"}},
        {"MPEG-2 DTS flag alone",
         {0x81, 0x40, 5, 0x11, 0x00, 0x05, 0xBF, 0x21, 9},
         {"dts 90000", "payload header 14"}},
        // Both flags with header bytes for one stamp: the PTS is told, then the missing DTS.
        {"MPEG-2 PTS and DTS flags, room for the PTS only",
         {0x81, 0xC0, 5, 0x21, 0x00, 0x05, 0xBF, 0x21, 9},
         {"pts 90000", "pes error -20400", "payload header 14"}},
        {"MPEG-2 header length 0", {0x81, 0x00, 0, 1, 2}, {"payload header 9"}},
        {"MPEG-2 PTS flag without header bytes",
         {0x81, 0x80, 0, 1, 2},
         {"pes error -20400", "payload header 9"}},
        {"MPEG-2 header longer than the packet", {0x81, 0x80, 20, 1, 2}, {"pes error -20400"}},
        {"not a packet header", {0x00, 1, 2, 3}, {"pes error -20400"}},
        {"MPEG-1 stuffing past the packet", {0xFF, 0xFF}, {"pes error -20400"}},
    };
    for (const PesHeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        PesBytes data;
        PesMPEG2Pack(data, 0);
        PesPacket(data, 0xE0, c.body);
        // The packet parser gives control back after each packet, bad or not: the next pack is seen.
        PesMPEG1Pack(data);
        PesLog expected = {"pack2 @0 stuffing 0", "unit 224 @14"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back("pack1 @" + std::to_string(20 + c.body.size()));
        EXPECT_EQ(RunPSEverySplit(data), expected);
    }
}

TEST(PesPacket, AStandaloneParserSkipsOtherStreamsAndFollowsItsOwn) {
    PesBytes data;
    PesPacket(data, 0xC0, PesMPEG2Body(true, false, {1, 2}, 1000));
    PesPacket(data, 0xE0, PesMPEG2Body(true, false, {9, 9}, 2000));
    PesPacket(data, 0xC0, PesMPEG2Body(true, false, {3}, 3000));
    PesLog log;
    LoggingPES parser(0xC0, &log);
    pushtest::Feed(parser, data.data(), pushtest::RandomBlocks(data.size(), 7, 5));
    EXPECT_EQ(log, (PesLog{"pts 1000", "payload header 14", "pts 3000", "payload header 14"}));
    EXPECT_EQ(parser.GetPosition(), data.size());
}

TEST(PesPrivateStream1, SubstreamHeadersAreReadAndPayloadsHandedOn) {
    PesBytes data;
    PesMPEG2Pack(data, 0);
    // AC-3 substream 0x80: 2 frames, first access unit 3: two bytes belong to an earlier frame.
    PesPacket(data, 0xBD, PesMPEG2Body(false, false, {0x80, 2, 0, 3, 0xEE, 0xEE, 0x0B, 0x77, 5}));
    // Its second packet: the pointer no longer skips anything.
    PesPacket(data, 0xBD, PesMPEG2Body(false, false, {0x80, 1, 0, 3, 6, 7}));
    // AC-3 substream 0x81 with pointer 1 and 0x82 with pointer 0: nothing skipped.
    PesPacket(data, 0xBD, PesMPEG2Body(false, false, {0x81, 1, 0, 1, 0x0B, 0x77}));
    PesPacket(data, 0xBD, PesMPEG2Body(false, false, {0x82, 0, 0, 0, 0x0B, 0x77}));
    // LPCM 0xA0: pointer 5 skips one byte; 16 bits, 48 kHz, 2 channels, frame number 3, range 0x80.
    PesPacket(data, 0xBD, PesMPEG2Body(false, false, {0xA0, 1, 0, 5, 0x03, 0x01, 0x80, 0x99, 1, 2}));
    // Subpicture 0x20: one header byte.
    PesPacket(data, 0xBD, PesMPEG2Body(false, false, {0x20, 0x00, 0x10}));
    // DTS 0x88: skipped whole, no sub-parser.
    PesPacket(data, 0xBD, PesMPEG2Body(false, false, {0x88, 1, 0, 1, 0x7F, 0xFE}));
    // An AC-3 header cut by the packet's end.
    PesPacket(data, 0xBD, PesMPEG2Body(false, false, {0x83, 1}));
    PesMPEG1Pack(data);

    for (uint32_t seed : {0u, 11u, 12u}) {
        SCOPED_TRACE(seed);
        LoggingProgramStream parser;
        const std::vector<size_t> blocks =
            seed == 0 ? std::vector<size_t>{data.size()} : pushtest::RandomBlocks(data.size(), seed, 9);
        pushtest::Feed(parser, data.data(), blocks);
        std::vector<std::string> events;
        for (const std::string& e : parser.log)
            if (e.rfind("unit", 0) != 0) events.push_back(e);
        EXPECT_EQ(events, (PesLog{"pack2 @0 stuffing 0", "ac3 128 2 3", "ac3 128 1 3", "ac3 129 1 1",
                                  "ac3 130 0 0", "lpcm 160 5 q0 f0 c1 n3 d128", "ps1 error -20400",
                                  "pack1 @" + std::to_string(data.size() - 12)}));
        ASSERT_NE(parser.ps1, nullptr);
        auto& sinks = parser.ps1->sinks;
        EXPECT_EQ(sinks.count(0x88), 0u);
        ASSERT_EQ(sinks.count(0x80), 1u);
        EXPECT_EQ(sinks[0x80]->bytes, (PesBytes{0x0B, 0x77, 5, 6, 7}));
        EXPECT_EQ(sinks[0x81]->bytes, (PesBytes{0x0B, 0x77}));
        EXPECT_EQ(sinks[0x82]->bytes, (PesBytes{0x0B, 0x77}));
        EXPECT_EQ(sinks[0xA0]->bytes, (PesBytes{1, 2}));
        EXPECT_EQ(sinks[0x20]->bytes, (PesBytes{0x00, 0x10}));
    }
}

TEST(PesPrivateStream1, PointerBeyondThePacketSkipsOnlyToItsEnd) {
    PesBytes data;
    PesMPEG2Pack(data, 0);
    PesPacket(data, 0xBD, PesMPEG2Body(false, false, {0x80, 1, 0x7F, 0xFF, 1, 2, 3}));
    PesMPEG1Pack(data);
    LoggingProgramStream parser;
    pushtest::Feed(parser, data.data(), {data.size()});
    EXPECT_EQ(parser.log.back(), "pack1 @" + std::to_string(data.size() - 12));
    EXPECT_EQ(parser.GetPosition(), data.size());
}

TEST(PesPrivateStream2, OnlyNavigationPacketsOfTheirLengthsAreDecoded) {
    PesBytes pci(980, 0);
    pci[0] = 0;
    pci[1 + 3] = 7;  // navPackLBN 7
    pci[1 + 15] = 9; // vobuStartPTM 9
    pci[1 + 19] = 10;
    pci[1 + 23] = 11;
    PesBytes dsi(1018, 0);
    dsi[0] = 1;
    dsi[1 + 7] = 7;
    dsi[1 + 11] = 0x20; // vobuEndAddress
    dsi[1 + 25] = 2;    // vobId
    dsi[1 + 27] = 3;    // cellId
    dsi[1 + 15] = 4;    // first reference end
    dsi[1 + 31] = 0xC0; // cell elapsed time
    PesBytes shortPci(300, 0);
    PesBytes wrongSubstream = dsi;
    wrongSubstream[0] = 0;
    PesBytes data;
    PesMPEG2Pack(data, 0);
    PesPacket(data, 0xBF, pci);
    PesPacket(data, 0xBF, dsi);
    PesPacket(data, 0xBF, shortPci);
    PesPacket(data, 0xBF, wrongSubstream);
    PesPacket(data, 0xBF, {});
    PesMPEG1Pack(data);
    PesLog events;
    for (const std::string& e : RunPSEverySplit(data))
        if (e.rfind("unit", 0) != 0) events.push_back(e);
    EXPECT_EQ(events, (PesLog{"pack2 @0 stuffing 0", "pci 7 9 10 11", "dsi 7 32 2 3 4 192",
                              "pack1 @" + std::to_string(data.size() - 12)}));
}

// A program stream parser that can be cloned, logging into a list outside itself.
class CloneableProgramStream : public ProgramStreamParser {
public:
    explicit CloneableProgramStream(PesLog* log) : log_(log) {}
    CloneableProgramStream(const CloneableProgramStream&) = default;
    std::unique_ptr<Base> Clone() override {
        auto copy = std::make_unique<CloneableProgramStream>(*this);
        copy->TakeStreamParsers(*this);
        return copy;
    }

protected:
    void OnMPEG1PackHeader(const uint8_t*, const uint8_t*) override {
        log_->push_back("pack1 @" + std::to_string(GetPackStart()));
    }
    std::unique_ptr<Base> CreateStreamParser(uint8_t id) override {
        log_->push_back("create " + std::to_string(id));
        return std::make_unique<LoggingPES>(id, log_);
    }

private:
    PesLog* log_;
};

TEST(PesProgramStream, CloneMovesTheSubParsersAndGoesOnWhereTheOriginalStood) {
    PesBytes data;
    PesMPEG1Pack(data);
    PesPacket(data, 0xE0, PesMPEG2Body(true, false, {1, 2, 3}, 1000));
    PesMPEG1Pack(data);
    PesPacket(data, 0xE0, PesMPEG2Body(true, false, {4, 5, 6}, 2000));
    PesLog wholeLog;
    {
        CloneableProgramStream whole(&wholeLog);
        pushtest::Feed(whole, data.data(), {data.size()});
    }
    // Cut inside the second packet's header.
    const size_t cut = 12 + 17 + 12 + 9;
    PesLog log;
    CloneableProgramStream original(&log);
    original.bytesOffered += cut;
    original.Consume(data.data(), data.data() + cut);
    std::unique_ptr<Base> clone = original.Clone();
    EXPECT_EQ(original.GetStreamParser(0xE0), nullptr);
    auto* copy = static_cast<CloneableProgramStream*>(clone.get());
    ASSERT_NE(copy->GetStreamParser(0xE0), nullptr);
    EXPECT_EQ(copy->GetPosition(), original.GetPosition());
    pushtest::Feed(*copy, data.data() + cut, {data.size() - cut});
    EXPECT_EQ(log, wholeLog);
    EXPECT_EQ(log, (PesLog{"pack1 @0", "create 224", "pts 1000", "payload header 14", "pack1 @29", "pts 2000",
                           "payload header 14"}));
    EXPECT_EQ(copy->GetPosition(), data.size());
    EXPECT_TRUE(copy->GetStreamParser(0xE0)->IsEnded());
}

// Hands the input to the parser its first start code calls for.
class PesRecogniser : public MPEGStreamParser {
public:
    PesSink program, video, pes;
    std::vector<uint8_t> asked;
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    Base* GetProgramStreamParser() override { return &program; }
    Base* GetVideoESParser() override { return &video; }
    Base* GetPESParser(uint8_t id) override {
        asked.push_back(id);
        return id == 0xC0 ? &pes : nullptr;
    }
};

TEST(PesRecognition, TheFirstKnownStartCodeChoosesTheParser) {
    struct Case {
        PesBytes data;
        int which; // 0 program, 1 video, 2 PES, 3 none
        size_t from;
    };
    const std::vector<Case> cases = {
        {{9, 0, 0, 1, 0xB9, 0, 0, 1, 0xBA, 0x44, 0, 0, 1, 0xB3}, 0, 5},
        {{0, 0, 1, 0xB3, 0x16, 0, 0, 1, 0xBA}, 1, 0},
        {{0xFF, 0, 0, 0, 1, 0xC0, 0, 3, 0x81, 0, 0}, 2, 2},
        {{0, 0, 1, 0xE0, 0, 3, 0x81, 0, 0, 0, 0, 1, 0xBA}, 3, 0},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u}) {
            PesRecogniser parser;
            pushtest::Feed(parser, c.data.data(), pushtest::RandomBlocks(c.data.size(), seed, 4));
            const PesBytes rest(c.data.begin() + long(c.from), c.data.end());
            EXPECT_EQ(parser.program.bytes, c.which == 0 ? rest : PesBytes{});
            EXPECT_EQ(parser.video.bytes, c.which == 1 ? rest : PesBytes{});
            EXPECT_EQ(parser.pes.bytes, c.which == 2 ? rest : PesBytes{});
            if (c.which == 3) {
                EXPECT_EQ(parser.asked, (std::vector<uint8_t>{0xE0}));
            }
            EXPECT_EQ(parser.GetPosition(), c.data.size());
        }
    }
}

} // namespace
} // namespace pes_tests
