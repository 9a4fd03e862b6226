// Tests of the demultiplexing parsers: routed payload of hand-made program streams, the video start gate,
// private-stream-1 substreams, route replacement, clones and bad packets; and an outside check against
// the elementary streams mpeg2desc and ffmpeg take out of a DVD program stream made by ffmpeg.
#include "dvd/streams/mpeg/DemuxParsers.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/streams/mpeg/tests/PackWalker.h"

#include "dvd/platform/base/streams/tests/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace demux_parser_tests {
namespace {

using Bytes = std::vector<uint8_t>;

// A memory stream that notes its own deletion.
class WatchedStream : public MemoryStream {
public:
    explicit WatchedStream(bool* deleted) : deleted_(deleted) {}
    ~WatchedStream() override { *deleted_ = true; }

private:
    bool* deleted_;
};

// Counts the errors the demultiplexer and its sub-parsers report.
class CountingDemux : public DemuxMPEGStreamParser {
public:
    std::vector<int32_t> errors;
    void Error(int32_t code) override { errors.push_back(code); }
};

// An MPEG-2 pack header without stuffing.
Bytes DemuxPack() {
    return {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
}

// An MPEG-2 PES packet of the stream id without time stamps: 3 header bytes, then the payload.
Bytes DemuxPacket(uint8_t streamId, const Bytes& payload) {
    const size_t length = 3 + payload.size();
    Bytes p = {0x00, 0x00, 0x01, streamId, uint8_t(length >> 8), uint8_t(length), 0x81, 0x00, 0x00};
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

void DemuxAppend(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Video payload split over two packets, with a picture start code before the sequence header and the
// sequence header's start code cut between the packets; MPEG audio and AC-3 substreams 0x80 and 0x81.
struct DemuxSample {
    Bytes stream;
    Bytes video; // what a 0xE0 route must receive
    Bytes audio; // the whole 0xC0 payload
    Bytes ac3;   // substream 0x80 from its first access unit on
};

DemuxSample MakeDemuxSample() {
    DemuxSample s;
    const Bytes video1 = {0x11, 0x22, 0x00, 0x00, 0x01, 0x00, 0xAA, 0xBB, 0x00, 0x00};
    const Bytes video2 = {0x01, 0xB3, 0x16, 0x00, 0xF0, 0x00, 0x00, 0x01, 0xB8, 0x01, 0x02};
    const Bytes video3 = {0x00, 0x00, 0x01, 0x00, 0x07, 0x08, 0x09};
    s.video = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x00, 0x00, 0x01, 0xB8, 0x01, 0x02};
    DemuxAppend(s.video, video3);
    s.audio = {0xFF, 0xFD, 0x01, 0x02, 0x03};
    // AC-3 header: substream 0x80, one frame, first access unit 3 bytes after the pointer field.
    const Bytes ac3a = {0x80, 0x01, 0x00, 0x03, 0xE1, 0xE2, 0x0B, 0x77, 0x31, 0x32};
    const Bytes ac3b = {0x80, 0x00, 0x00, 0x00, 0x1C, 0x40};
    const Bytes other = {0x81, 0x01, 0x00, 0x01, 0x51, 0x52, 0x53};
    s.ac3 = {0x0B, 0x77, 0x31, 0x32, 0x1C, 0x40};
    DemuxAppend(s.stream, DemuxPack());
    DemuxAppend(s.stream, DemuxPacket(0xE0, video1));
    DemuxAppend(s.stream, DemuxPacket(0xC0, s.audio));
    DemuxAppend(s.stream, DemuxPacket(0xBD, ac3a));
    DemuxAppend(s.stream, DemuxPack());
    DemuxAppend(s.stream, DemuxPacket(0xE0, video2));
    DemuxAppend(s.stream, DemuxPacket(0xBD, other));
    DemuxAppend(s.stream, DemuxPacket(0xBE, {0xFF, 0xFF, 0xFF}));
    DemuxAppend(s.stream, DemuxPacket(0xBD, ac3b));
    DemuxAppend(s.stream, DemuxPack());
    DemuxAppend(s.stream, DemuxPacket(0xE0, video3));
    DemuxAppend(s.stream, {0x00, 0x00, 0x01, 0xB9});
    return s;
}

struct DemuxRouteCase {
    uint8_t streamId;
    uint8_t substreamId;
    Bytes DemuxSample::*expected;
};

TEST(DemuxParsers, RoutedStreamReceivesExactlyItsPayloadInAnyBlockSizes) {
    const DemuxSample sample = MakeDemuxSample();
    const DemuxRouteCase cases[] = {
        {0xE0, 0x00, &DemuxSample::video},
        {0xC0, 0x00, &DemuxSample::audio},
        {0xBD, 0x80, &DemuxSample::ac3},
    };
    for (const DemuxRouteCase& c : cases) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            auto* memory = new MemoryStream();
            CountedPtr<rt_stream> out(memory);
            CountingDemux demux;
            demux.Route(c.streamId, c.substreamId, out);
            pushtest::Feed(demux, sample.stream.data(),
                           pushtest::RandomBlocks(sample.stream.size(), seed, 40));
            EXPECT_EQ(memory->Data(), sample.*c.expected) << std::hex << int(c.streamId) << " seed " << seed;
            EXPECT_TRUE(demux.errors.empty());
        }
    }
}

TEST(DemuxParsers, EveryRouteOfOnePassGetsItsOwnStream) {
    const DemuxSample sample = MakeDemuxSample();
    auto* video = new MemoryStream();
    auto* ac3 = new MemoryStream();
    auto* unused = new MemoryStream();
    CountingDemux demux;
    demux.Route(0xE0, 0, CountedPtr<rt_stream>(video));
    demux.Route(0xBD, 0x80, CountedPtr<rt_stream>(ac3));
    demux.Route(0xE1, 0, CountedPtr<rt_stream>(unused));
    EXPECT_EQ(demux.GetRouteCount(), 3u);
    pushtest::Feed(demux, sample.stream.data(), {sample.stream.size()});
    EXPECT_EQ(video->Data(), sample.video);
    EXPECT_EQ(ac3->Data(), sample.ac3);
    EXPECT_TRUE(unused->Data().empty());
}

TEST(DemuxParsers, UnroutedInputWritesNothing) {
    const DemuxSample sample = MakeDemuxSample();
    CountingDemux demux;
    EXPECT_EQ(demux.CreateOutputParser(0xE0, 0), nullptr);
    pushtest::Feed(demux, sample.stream.data(), {sample.stream.size()});
    EXPECT_EQ(demux.GetPosition(), sample.stream.size());
    EXPECT_TRUE(demux.errors.empty());
}

TEST(DemuxParsers, VideoElementaryInputIsPassedFromItsSequenceHeader) {
    const Bytes es = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x00, 0x00, 0x01, 0x00, 0x55};
    auto* memory = new MemoryStream();
    CountingDemux demux;
    demux.Route(0xE0, 0, CountedPtr<rt_stream>(memory));
    // Junk before the first start code is dropped by the recogniser.
    Bytes input = {0x47, 0x00, 0x12};
    DemuxAppend(input, es);
    pushtest::Feed(demux, input.data(), pushtest::RandomBlocks(input.size(), 7, 5));
    EXPECT_EQ(memory->Data(), es);
}

TEST(DemuxParsers, VideoGateDropsEverythingBeforeTheFirstSequenceOrGopHeader) {
    const Bytes input = {0x00, 0x00, 0x01, 0x00, 0x12, 0x00, 0x00, 0x01, 0xB5, 0x00,
                         0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x00, 0x01, 0xB3, 0x44};
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        auto* memory = new MemoryStream();
        DemuxVideoParser gate(
            std::make_unique<MPEGSystemStreamParser::RTStreamCaptureParser>(CountedPtr<rt_stream>(memory)));
        pushtest::Feed(gate, input.data(), pushtest::RandomBlocks(input.size(), seed, 4));
        EXPECT_TRUE(gate.IsStarted());
        EXPECT_EQ(memory->Data(), Bytes(input.begin() + 9, input.end())) << "seed " << seed;
    }
    // No header at all: nothing passes.
    auto* memory = new MemoryStream();
    DemuxVideoParser gate(
        std::make_unique<MPEGSystemStreamParser::RTStreamCaptureParser>(CountedPtr<rt_stream>(memory)));
    const Bytes none = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xB5, 0x00, 0x00};
    pushtest::Feed(gate, none.data(), {none.size()});
    EXPECT_FALSE(gate.IsStarted());
    EXPECT_TRUE(memory->Data().empty());
}

TEST(DemuxParsers, AC3GateStartsTheStreamAtItsFirstFrameHeader) {
    // A first packet whose pointer names a byte inside a frame (as a cut leaves it): the tail of that
    // frame, a sync word with a reserved sample-rate code, one with a frame-size code past the table
    // and one of another bit-stream version go; the stream starts at the first real frame header
    // (sample-rate code 0, frame-size code 28, bit-stream identification 8).
    const Bytes tail = {0x12, 0x0B, 0x77, 0x00, 0x00, 0xC0, 0x40, 0x0B, 0x77, 0x00,
                        0x00, 0x26, 0x40, 0x0B, 0x77, 0x00, 0x00, 0x1C, 0x88, 0x05};
    const Bytes frames = {0x0B, 0x77, 0xAB, 0xCD, 0x1C, 0x40, 0x0B, 0x77, 0x99};
    Bytes input = tail;
    DemuxAppend(input, frames);
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        auto* memory = new MemoryStream();
        DemuxAC3Parser gate(
            std::make_unique<MPEGSystemStreamParser::RTStreamCaptureParser>(CountedPtr<rt_stream>(memory)));
        pushtest::Feed(gate, input.data(), pushtest::RandomBlocks(input.size(), seed, 4));
        EXPECT_TRUE(gate.IsStarted());
        EXPECT_EQ(memory->Data(), frames) << "seed " << seed;
    }
    // No frame header at all: nothing passes.
    auto* memory = new MemoryStream();
    DemuxAC3Parser gate(
        std::make_unique<MPEGSystemStreamParser::RTStreamCaptureParser>(CountedPtr<rt_stream>(memory)));
    pushtest::Feed(gate, tail.data(), {tail.size()});
    gate.EndOnce();
    EXPECT_FALSE(gate.IsStarted());
    EXPECT_TRUE(memory->Data().empty());
}

TEST(DemuxParsers, ReplacedRouteReleasesItsStream) {
    bool firstDeleted = false;
    bool secondDeleted = false;
    CountedPtr<rt_stream> first(new WatchedStream(&firstDeleted));
    {
        DemuxMPEGStreamParser demux;
        demux.Route(0xE0, 0, first);
        EXPECT_EQ(first.UseCount(), 2);
        first.Release();
        EXPECT_FALSE(firstDeleted);
        demux.Route(0xE0, 0, CountedPtr<rt_stream>(new WatchedStream(&secondDeleted)));
        EXPECT_TRUE(firstDeleted);
        EXPECT_FALSE(secondDeleted);
        EXPECT_EQ(demux.GetRouteCount(), 1u);
        EXPECT_EQ(demux.GetRoute(0xE0, 0).UseCount(), 2);
        EXPECT_FALSE(demux.GetRoute(0xE0, 1));
    }
    // The last reference went with the parser.
    EXPECT_TRUE(secondDeleted);
}

TEST(DemuxParsers, OutputParserKeepsItsStreamUntilTheParserGoes) {
    bool deleted = false;
    const DemuxSample sample = MakeDemuxSample();
    auto demux = std::make_unique<DemuxMPEGStreamParser>();
    demux->Route(0xE0, 0, CountedPtr<rt_stream>(new WatchedStream(&deleted)));
    const size_t half = sample.stream.size() / 2;
    demux->bytesOffered += half;
    demux->Consume(sample.stream.data(), sample.stream.data() + half);
    demux->Route(0xE0, 0, CountedPtr<rt_stream>());
    EXPECT_FALSE(deleted);
    demux.reset();
    EXPECT_TRUE(deleted);
}

TEST(DemuxParsers, CloneTakesOverTheSubParsersAndGoesOn) {
    const DemuxSample sample = MakeDemuxSample();
    for (size_t cut : {size_t(5), size_t(30), size_t(61), sample.stream.size() - 3}) {
        auto* memory = new MemoryStream();
        DemuxMPEGStreamParser demux;
        demux.Route(0xE0, 0, CountedPtr<rt_stream>(memory));
        demux.Route(0xBD, 0x80, CountedPtr<rt_stream>(new MemoryStream()));
        demux.bytesOffered += cut;
        demux.Consume(sample.stream.data(), sample.stream.data() + cut);
        std::unique_ptr<MPEGSystemStreamParser::Base> clone = demux.Clone();
        const Bytes rest(sample.stream.begin() + long(cut), sample.stream.end());
        pushtest::Feed(*clone, rest.data(), {rest.size()});
        EXPECT_EQ(memory->Data(), sample.video) << "cut at " << cut;
        // The source has nothing left to pass on.
        const size_t before = memory->Data().size();
        pushtest::Feed(demux, rest.data(), {rest.size()});
        EXPECT_EQ(memory->Data().size(), before);
    }
}

TEST(DemuxParsers, PacketHeaderLongerThanItsPacketIsReportedAndSkipped) {
    DemuxSample sample = MakeDemuxSample();
    // A video packet of 4 bytes whose header claims 9 more header bytes.
    Bytes bad = DemuxPack();
    DemuxAppend(bad, {0x00, 0x00, 0x01, 0xE0, 0x00, 0x04, 0x81, 0x00, 0x09, 0x00});
    DemuxAppend(bad, sample.stream);
    auto* memory = new MemoryStream();
    CountingDemux demux;
    demux.Route(0xE0, 0, CountedPtr<rt_stream>(memory));
    pushtest::Feed(demux, bad.data(), {bad.size()});
    ASSERT_FALSE(demux.errors.empty());
    EXPECT_EQ(demux.errors.front(), -20400);
    EXPECT_EQ(memory->Data(), sample.video);
}

// ---------------------------------------------------------------------------------------------------
// Outside check on a DVD program stream made by ffmpeg (made once for the program).

class DemuxOutside : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!mpegoutside::HaveTool("ffmpeg") || !mpegoutside::HaveTool("mpeg2desc")) return;
        char pattern[] = "/tmp/demux_outside_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        folder_ = pattern;
        const std::string& ps = mpegoutside::SharedDvd().programStream;
        // The video on standard output: the same bytes as its -o file output, which writes in small
        // unbuffered pieces and takes seconds.
        mpegoutside::Run("mpeg2desc -v 0 < '" + ps + "' > '" + folder_ + "/v.m2v' 2>/dev/null");
        input_ = mpegoutside::ReadFile(ps);
        video_ = mpegoutside::ReadFile(folder_ + "/v.m2v");
        ac3_ = mpegoutside::ReadFile(mpegoutside::SharedDvd().ac3);
    }
    static void TearDownTestSuite() {
        if (!folder_.empty()) mpegoutside::Run("rm -rf '" + folder_ + "'");
    }
    void SetUp() override {
        ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
        ASSERT_TRUE(mpegoutside::HaveTool("mpeg2desc")) << "mpeg2desc (dvdauthor) is not installed";
        ASSERT_GT(input_.size(), 100000u) << "ffmpeg made no program stream";
    }

    static std::string folder_;
    static Bytes input_;
    static Bytes video_;
    static Bytes ac3_;
};

std::string DemuxOutside::folder_;
Bytes DemuxOutside::input_;
Bytes DemuxOutside::video_;
Bytes DemuxOutside::ac3_;

TEST_F(DemuxOutside, VideoRouteEqualsMpeg2descOutput) {
    ASSERT_GT(video_.size(), 100000u) << "mpeg2desc wrote no video";
    for (uint32_t seed : {3u, 11u}) {
        auto* memory = new MemoryStream();
        CountingDemux demux;
        demux.Route(0xE0, 0, CountedPtr<rt_stream>(memory));
        pushtest::Feed(demux, input_.data(), pushtest::RandomBlocks(input_.size(), seed));
        EXPECT_TRUE(memory->Data() == video_) << memory->Data().size() << " bytes against " << video_.size();
        EXPECT_TRUE(demux.errors.empty());
    }
}

TEST_F(DemuxOutside, Ac3RouteEqualsFfmpegCopyAndOthersAreSkipped) {
    ASSERT_GT(ac3_.size(), 10000u) << "ffmpeg took no AC-3 stream out";
    auto* ac3 = new MemoryStream();
    auto* lpcm = new MemoryStream();
    CountingDemux demux;
    demux.Route(0xBD, 0x80, CountedPtr<rt_stream>(ac3));
    demux.Route(0xBD, 0x81, CountedPtr<rt_stream>(lpcm));
    pushtest::Feed(demux, input_.data(), pushtest::RandomBlocks(input_.size(), 5));
    EXPECT_TRUE(ac3->Data() == ac3_) << ac3->Data().size() << " bytes against " << ac3_.size();
    EXPECT_TRUE(lpcm->Data().empty());
    EXPECT_TRUE(demux.errors.empty());
}

} // namespace
} // namespace demux_parser_tests
