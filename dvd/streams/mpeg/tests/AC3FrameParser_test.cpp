// Tests of the AC-3 first-frame parser: an AC-3 file and the AC-3 substream of a DVD program stream made
// by ffmpeg report the rates ffprobe reads; junk before the first frame is passed over; input the reader
// cannot read is still taken to its end with the reader's code reported.
#include "dvd/streams/mpeg/AC3FrameParser.h"
#include "dvd/streams/mpeg/ProgramStreamParser.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/streams/mpeg/tests/PackWalker.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// A named namespace keeps the using-directive below out of the other sources of a unity build.
namespace ac3_frame_tests {
namespace {

using namespace MPEGSystemStreamParser;

class RecordingAC3 : public AC3FrameParser {
public:
    std::vector<AC3StreamInfo> frames;
    std::vector<int32_t> errors;
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    void OnFrame(const AC3StreamInfo& info) override { frames.push_back(info); }
    void Error(int32_t code) override { errors.push_back(code); }
};

class Ac3PS1 : public PS1PacketParser {
public:
    RecordingAC3* ac3 = nullptr;
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    std::unique_ptr<Base> CreateSubstreamParser(uint8_t id) override {
        if (id != 0x80) return nullptr;
        auto p = std::make_unique<RecordingAC3>();
        ac3 = p.get();
        return p;
    }
};

class Ac3ProgramStream : public ProgramStreamParser {
public:
    Ac3PS1* ps1 = nullptr;
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    std::unique_ptr<Base> CreateStreamParser(uint8_t id) override {
        if (id != 0xBD) return nullptr;
        auto p = std::make_unique<Ac3PS1>();
        ps1 = p.get();
        return p;
    }
};

// bit_rate, sample_rate and channels of the first audio stream, as ffprobe reads them.
std::vector<uint32_t> Ac3Probe(const std::string& path) {
    std::istringstream in(mpegoutside::Run("ffprobe -v error -select_streams a:0 -show_entries"
                                           " stream=bit_rate,sample_rate,channels -of default=nw=1 '" +
                                           path + "'"));
    uint32_t bitRate = 0, sampleRate = 0, channels = 0;
    std::string row;
    while (std::getline(in, row)) {
        if (row.rfind("bit_rate=", 0) == 0) bitRate = uint32_t(std::stoul(row.substr(9)));
        if (row.rfind("sample_rate=", 0) == 0) sampleRate = uint32_t(std::stoul(row.substr(12)));
        if (row.rfind("channels=", 0) == 0) channels = uint32_t(std::stoul(row.substr(9)));
    }
    return {bitRate, sampleRate, channels};
}

class ElementaryAC3 : public mpegoutside::Scratch {};

TEST_F(ElementaryAC3, FirstFrameOfAFileAndOfADvdSubstreamMatchFfprobe) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is not installed";
    const std::string ac3 = Path("a.ac3");
    mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) +
                     "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -ac 1 -c:a ac3 -b:a 96k '" + ac3 +
                     "' 2>&1");
    std::vector<uint8_t> data = mpegoutside::ReadFile(ac3);
    ASSERT_GT(data.size(), 4000u);
    const std::vector<uint32_t> expected = Ac3Probe(ac3);
    ASSERT_EQ(expected[0], 96000u);
    // Junk without a sync word in front of the first frame.
    std::vector<uint8_t> junk(5000, 0x5A);
    data.insert(data.begin(), junk.begin(), junk.end());
    for (uint32_t seed : {0u, 1u, 2u}) {
        SCOPED_TRACE(seed);
        RecordingAC3 parser;
        pushtest::Feed(parser, data.data(),
                       seed == 0 ? std::vector<size_t>{data.size()}
                                 : pushtest::RandomBlocks(data.size(), seed, 900));
        ASSERT_EQ(parser.frames.size(), 1u);
        EXPECT_EQ(parser.frames[0].bitRate, expected[0]);
        EXPECT_EQ(parser.frames[0].sampleRate, expected[1]);
        EXPECT_EQ(parser.frames[0].channelCount, expected[2]);
        EXPECT_EQ(parser.GetPosition(), data.size());
    }

    // 44.1 kHz AC-3 is refused by the reader (within a 2048-byte window it answers that the window holds too
    // little); the parser reports the reader's code and takes the file to its end.
    const std::string ac3At44 = Path("a44.ac3");
    mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) +
                     "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 1 -c:a ac3 '" + ac3At44 + "' 2>&1");
    const std::vector<uint8_t> refused = mpegoutside::ReadFile(ac3At44);
    ASSERT_GT(refused.size(), 4000u);
    RecordingAC3 at44;
    pushtest::Feed(at44, refused.data(), pushtest::RandomBlocks(refused.size(), 6, 700));
    EXPECT_TRUE(at44.frames.empty());
    ASSERT_FALSE(at44.errors.empty());
    EXPECT_LT(at44.errors.front(), 0);
    EXPECT_LE(at44.errors.size(), refused.size() / 1024 + 2);
    EXPECT_EQ(at44.GetPosition(), refused.size());

    const std::string ps = Path("ps.mpg");
    mpegoutside::Run(
        std::string(mpegoutside::Ffmpeg()) +
        "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -f lavfi -i sine=frequency=440:sample_rate=48000"
        " -t 1 -map 0:v -map 1:a -c:v mpeg2video -threads 1 -c:a ac3 -b:a 192k -ac 2 -f dvd '" +
        ps + "' 2>&1");
    const std::vector<uint32_t> inPs = Ac3Probe(ps);
    const std::vector<uint8_t> psData = mpegoutside::ReadFile(ps);
    Ac3ProgramStream parser;
    pushtest::Feed(parser, psData.data(), pushtest::RandomBlocks(psData.size(), 3, 5000));
    ASSERT_NE(parser.ps1, nullptr);
    ASSERT_NE(parser.ps1->ac3, nullptr);
    ASSERT_EQ(parser.ps1->ac3->frames.size(), 1u);
    EXPECT_EQ(parser.ps1->ac3->frames[0].bitRate, inPs[0]);
    EXPECT_EQ(parser.ps1->ac3->frames[0].sampleRate, inPs[1]);
    EXPECT_EQ(parser.ps1->ac3->frames[0].channelCount, inPs[2]);
}

TEST(ElementaryAC3Bad, AReaderThatKeepsFailingStillMovesThroughTheInput) {
    std::vector<uint8_t> junk(100000);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 37 + 11);
    RecordingAC3 parser;
    pushtest::Feed(parser, junk.data(), pushtest::RandomBlocks(junk.size(), 4, 3000));
    EXPECT_TRUE(parser.frames.empty());
    EXPECT_EQ(parser.GetPosition(), junk.size());
    ASSERT_FALSE(parser.errors.empty());
    EXPECT_LT(parser.errors.front(), 0);
    // One attempt per 1024 new bytes at most, and one at the end.
    EXPECT_LE(parser.errors.size(), junk.size() / 1024 + 2);
}

} // namespace
} // namespace ac3_frame_tests
