// Tests of the MPEG-1 audio header tables and frame lengths: the bit-rate rows of every layer against
// the standard's values, lengths in whole slots, and streams of every layer, rate and padding whose
// frames ffprobe lists, read by the push parser and by the elementary audio parser.
#include "dvd/streams/MPEGAudioHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/streams/ElementaryAudio.h"
#include "dvd/streams/mpeg/ElementaryParsers.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/streams/mpeg/tests/PackWalker.h"

namespace {

// ISO/IEC 11172-3 bit rates (kbit/s) for bitrate_index 1 to 14, typed from the standard.
struct StandardRow {
    uint32_t layerField; // 3 Layer I, 2 Layer II, 1 Layer III
    uint32_t kbits[14];
};
constexpr StandardRow kStandardRows[] = {
    {3, {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}},
    {2, {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}},
    {1, {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
};

TEST(MPEGAudioHeader, BitRatesOfEveryLayerAreTheStandardsRows) {
    for (const StandardRow& row : kStandardRows) {
        SCOPED_TRACE(row.layerField);
        for (uint32_t index = 1; index <= 14; ++index)
            EXPECT_EQ(MPEGAudioBitRate(row.layerField, index), row.kbits[index - 1] * 1000) << index;
        EXPECT_EQ(MPEGAudioBitRate(row.layerField, 0), 0u);  // free format
        EXPECT_EQ(MPEGAudioBitRate(row.layerField, 15), 0u); // forbidden
    }
    EXPECT_EQ(MPEGAudioBitRate(0, 5), 0u); // reserved layer
    EXPECT_EQ(MPEGAudioSampleRate(0), 44100u);
    EXPECT_EQ(MPEGAudioSampleRate(1), 48000u);
    EXPECT_EQ(MPEGAudioSampleRate(2), 32000u);
    EXPECT_EQ(MPEGAudioSampleRate(3), 0u);
    EXPECT_EQ(MPEGAudioSamplesPerFrame(kMPEGAudioLayerI), 384u);
    EXPECT_EQ(MPEGAudioSamplesPerFrame(kMPEGAudioLayerII), 1152u);
    EXPECT_EQ(MPEGAudioSamplesPerFrame(kMPEGAudioLayerIII), 1152u);
}

TEST(MPEGAudioHeader, FrameLengthsCountWholeSlots) {
    struct Case {
        uint32_t layer, bitRate, sampleRate, padding, length;
    };
    const Case cases[] = {
        {kMPEGAudioLayerI, 384000, 32000, 0, 576},   {kMPEGAudioLayerI, 384000, 32000, 1, 580},
        {kMPEGAudioLayerI, 448000, 44100, 0, 484},   {kMPEGAudioLayerI, 448000, 44100, 1, 488},
        {kMPEGAudioLayerII, 192000, 48000, 0, 576},  {kMPEGAudioLayerII, 192000, 44100, 0, 626},
        {kMPEGAudioLayerII, 192000, 44100, 1, 627},  {kMPEGAudioLayerII, 128000, 44100, 0, 417},
        {kMPEGAudioLayerII, 128000, 44100, 1, 418},  {kMPEGAudioLayerIII, 128000, 44100, 0, 417},
        {kMPEGAudioLayerIII, 320000, 48000, 0, 960}, {kMPEGAudioLayerII, 192000, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MPEGAudioFrameLength(c.layer, c.bitRate, c.sampleRate, c.padding), c.length)
            << c.layer << " " << c.bitRate << " " << c.sampleRate << " " << c.padding;
}

// Frame header of a layer field, bitrate_index, sampling_frequency and padding bit (no CRC, stereo).
std::vector<uint8_t> FrameOf(uint32_t layer, uint32_t index, uint32_t frequency, uint32_t padding,
                             uint32_t length) {
    std::vector<uint8_t> frame(length, 0);
    frame[0] = 0xFF;
    frame[1] = uint8_t(0xF8 | layer << 1 | 1);
    frame[2] = uint8_t(index << 4 | frequency << 2 | padding << 1);
    return frame;
}

class LengthLog : public MPEGSystemStreamParser::AudioElementaryParser {
public:
    std::vector<std::pair<uint64_t, uint32_t>> frames; // position, length
    int errors = 0;
    std::unique_ptr<Base> Clone() override { return std::make_unique<LengthLog>(*this); }

protected:
    void OnFrame(const MPEGSystemStreamParser::AudioFrame& frame) override {
        frames.push_back({frame.framePosition, frame.frameLength});
    }
    void Error(int32_t) override { ++errors; }
};

class MPEGAudioFramesOutside : public mpegoutside::Scratch {};

// For every layer and sampling frequency, a stream of each bit rate unpadded and padded: ffprobe's
// packet sizes are the lengths; the push parser reports them, and the elementary audio parser over a
// constant-rate stream of each finds its first frame's length as the frame size.
TEST_F(MPEGAudioFramesOutside, EveryLayerRateAndPaddingHasTheLengthFfprobeLists) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is not installed";
    const uint32_t rates[3] = {44100, 48000, 32000};
    for (uint32_t layer : {kMPEGAudioLayerI, kMPEGAudioLayerII, kMPEGAudioLayerIII}) {
        for (uint32_t frequency = 0; frequency < 3; ++frequency) {
            SCOPED_TRACE(std::to_string(layer) + " " + std::to_string(frequency));
            std::vector<uint8_t> stream;
            std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> written; // index, padding, position
            for (uint32_t index = 1; index <= 14; ++index) {
                for (uint32_t padding : {0u, 1u}) {
                    const uint32_t length = MPEGAudioFrameLength(layer, MPEGAudioBitRate(layer, index),
                                                                 rates[frequency], padding);
                    written.push_back({index, padding, stream.size()});
                    const std::vector<uint8_t> frame = FrameOf(layer, index, frequency, padding, length);
                    stream.insert(stream.end(), frame.begin(), frame.end());
                }
            }
            const std::string path = Path("t.mpa");
            mpegoutside::WriteFile(path, stream);
            std::istringstream listing(mpegoutside::Run(
                "ffprobe -v error -f mp3 -show_entries packet=pos,size -of csv=p=0 '" + path + "'"));
            std::map<std::pair<uint32_t, uint32_t>, uint32_t> probed; // (index, padding) -> size
            std::vector<std::pair<uint64_t, uint32_t>> packets;
            unsigned long size = 0, pos = 0;
            for (std::string row; std::getline(listing, row);)
                if (sscanf(row.c_str(), "%lu,%lu", &size, &pos) == 2)
                    packets.push_back({pos, uint32_t(size)});
            ASSERT_EQ(packets.size(), written.size());
            for (size_t i = 0; i < written.size(); ++i) {
                ASSERT_EQ(packets[i].first, std::get<2>(written[i])) << i;
                probed[{std::get<0>(written[i]), std::get<1>(written[i])}] = packets[i].second;
            }

            LengthLog parser;
            pushtest::Feed(parser, stream.data(), pushtest::RandomBlocks(stream.size(), frequency + 7, 3000));
            EXPECT_EQ(parser.frames, packets);
            EXPECT_EQ(parser.errors, 0);

            for (uint32_t index = 1; index <= 14; ++index) {
                for (uint32_t first : {0u, 1u}) {
                    std::vector<uint8_t> bytes(5, 0x11);
                    for (uint32_t f = 0; f < 4; ++f) {
                        const uint32_t padding = (first + f) & 1;
                        const std::vector<uint8_t> frame =
                            FrameOf(layer, index, frequency, padding, probed[{index, padding}]);
                        bytes.insert(bytes.end(), frame.begin(), frame.end());
                    }
                    MemoryStream file(bytes);
                    mpeg_audio_stream mpeg(&file);
                    ASSERT_EQ(mpeg.Parse(), 0) << index;
                    EXPECT_EQ(mpeg.GetBaseOffset(), 5);
                    EXPECT_EQ(mpeg.GetFrameSize(), int32_t(probed[{index, first}])) << index << " " << first;
                    EXPECT_EQ(mpeg.GetBitRate(), int32_t(MPEGAudioBitRate(layer, index)));
                    EXPECT_EQ(mpeg.GetBitRateIndex(), int32_t(index));
                    EXPECT_EQ(mpeg.GetSampleRate(), double(rates[frequency]));
                    EXPECT_EQ(mpeg.GetLayerBits(), int32_t(layer));
                    EXPECT_EQ(mpeg.GetSamplesPerFrame(), int32_t(MPEGAudioSamplesPerFrame(layer)));
                    // Frame bytes: the shorter length that holds the bit rate's bytes of a frame, the
                    // unpadded one only where frames need no padding.
                    const uint64_t unpadded = probed[{index, 0}];
                    const bool holds =
                        unpadded * 8 * rates[frequency] >=
                        uint64_t{MPEGAudioBitRate(layer, index)} * MPEGAudioSamplesPerFrame(layer);
                    EXPECT_EQ(mpeg.GetFrameBytes(), int32_t(holds ? unpadded : probed[{index, 1}])) << index;
                }
            }
        }
    }
}

} // namespace
