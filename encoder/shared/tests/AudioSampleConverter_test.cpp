// Tests of the audio sample converter: output bytes of each sample type against the conversion
// table's values, channel maps, and values beyond the integer range.
#include "encoder/shared/AudioSampleConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace encoder_shared {
namespace {

std::vector<uint8_t> ConvertOne(int32_t type, float x) {
    AudioSampleConverter converter(1, type, 48000);
    converter.Allocate(1);
    converter.ChannelBuffers()[0][0] = x;
    converter.Convert(1);
    return std::vector<uint8_t>(converter.Output(), converter.Output() + converter.BytesPerSample());
}

TEST(AudioSampleConverter, SampleTypesWriteTheirBytes) {
    struct Row {
        int32_t type;
        float x;
        std::vector<uint8_t> bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {kSampleS16, 0.5f, {0xFF, 0x3F}},                // t(16383.5) = 16383
        {kSampleS16, -1.0f, {0x01, 0x80}},               // -32767
        {kSampleS8, -1.0f, {0x81}},                      // -127
        {kSampleU8, 1.0f, {0xFF}},                       // 0x80 + 127: the signal keeps its sign
        {kSampleU8, -1.0f, {0x01}},                      // 0x80 - 127
        {kSampleU8, 0.0f, {0x80}},                       // silence
        {kSampleU8, 0.5f, {0xBF}},                       // 0x80 + t(63.5)
        {kSampleFloat, -2.0f, {0x00, 0x00, 0x00, 0xC0}}, // copied, not clipped
        {kSampleS24, 1.0f, {0xB9, 0xFE, 0x7F}},          // t(2147399936) = 0x7FFEB900
        {kSampleS32, 1.0f, {0x00, 0xB9, 0xFE, 0x7F}},
        {kSampleFloat, 0.5f, {0x00, 0x00, 0x00, 0x3F}},
        {kSampleS16, 2.0f, {0xFE, 0xFF}},              // 65534: not clipped, low bits kept
        {kSampleS32, 4.0f, {0x00, 0xE4, 0xFA, 0xFF}},  // 8589599744 keeps its low 32 bits
        {kSampleS32, 1e30f, {0x00, 0x00, 0x00, 0x00}}, // far beyond 64 bits: a multiple of 2^32
        {kSampleS16, nan, {0x00, 0x00}},
        {kSampleS24, -std::numeric_limits<float>::infinity(), {0x00, 0x00, 0x00}},
    };
    for (const Row& row : rows) EXPECT_EQ(ConvertOne(row.type, row.x), row.bytes) << row.type << " " << row.x;
    for (const int32_t type : {0, 7, -1}) EXPECT_TRUE(ConvertOne(type, 0.5f).empty()) << type;
}

TEST(AudioSampleConverter, ChannelMapsReorderAndUnknownLayoutsWriteNothing) {
    struct Row {
        int32_t layout;
        std::vector<uint8_t> firstBytes; // the low byte of each output channel of sample 0
    };
    // Channel buffer k holds k / 32767 + tiny, so that output channel c shows which buffer it read.
    for (const Row& row : {Row{1, {0}}, Row{2, {0, 1}}, Row{3, {0, 1, 4, 5, 2, 3}}}) {
        AudioSampleConverter converter(row.layout, kSampleS16, 44100);
        converter.Allocate(3);
        converter.SetChannelMap({0, 1, 4, 5, 2, 3});
        for (uint32_t k = 0; k < converter.Channels(); ++k) {
            for (int s = 0; s < 3; ++s) converter.ChannelBuffers()[k][s] = (float(k) + 0.5f) / 32767.0f;
        }
        converter.Convert(2);
        std::vector<uint8_t> got;
        for (uint32_t c = 0; c < converter.Channels(); ++c) got.push_back(converter.Output()[2 * c]);
        EXPECT_EQ(got, row.firstBytes) << row.layout;
        // The second sample follows the first, interleaved.
        EXPECT_EQ(converter.Output()[2 * converter.Channels()], row.firstBytes[0]);
    }
    AudioSampleConverter none(4, kSampleS16, 48000);
    none.Allocate(16);
    EXPECT_EQ(none.Channels(), 0u);
    none.Convert(16); // nothing to write, no crash
    // A map naming a buffer that does not exist gives silence; Convert(0) writes nothing.
    AudioSampleConverter stereo(2, kSampleS16, 48000);
    stereo.Allocate(2);
    stereo.SetChannelMap({7});
    stereo.ChannelBuffers()[0][0] = stereo.ChannelBuffers()[1][0] = 1.0f;
    stereo.Output()[0] = 0xAA;
    stereo.Convert(0);
    EXPECT_EQ(stereo.Output()[0], 0xAA);
    stereo.Convert(5); // cut to the chunk
    EXPECT_EQ(stereo.Output()[0], 0);
    EXPECT_EQ(stereo.Output()[1], 0);
    EXPECT_EQ(stereo.Output()[2], 0);
    EXPECT_EQ(stereo.BitDepth(), 16u);
}

} // namespace
} // namespace encoder_shared
