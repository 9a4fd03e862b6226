// The compile record's fields at the host's offsets, the set-up values derived from them, and the audio
// formats written, read back by FFmpeg from a file the writer made.
#include "media/exporters/VfwCompileSettings.h"

#include "base/ByteOrder.h"
#include "media/exporters/OdmlAviWriter.h"
#include "outside/vfw/tests/VfwMedia.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace exporters {
namespace {

using byteorder::GetLE16;
using byteorder::GetLE32;

// Writes a 32-bit value at the host's offset N of the compile record (byte N - 8 of the output record).
void Put(host::CompileRecord& record, size_t hostOffset, uint32_t value) {
    // The subtraction is unsigned, so hostOffset must be at least 8; a smaller one would wrap to a
    // huge index. Host offset 57, for example, lands on output byte 49, so the fields need not be
    // aligned.
    host::SetOutputU32(record.output, hostOffset - 8, value);
}

TEST(VfwCompileSettings, FieldsAtTheHostOffsets) {
    auto record = std::make_unique<host::CompileRecord>();
    std::memset(record.get(), 0, sizeof *record);
    // Each pair is a host offset and the value stored there. The expectations below name the field
    // each one must reach: offset 24 holds 75, which must come back as quality.
    const uint32_t values[][2] = {{8, 1},     {12, 1},   {16, 0x4D4A5047}, {20, 16},   {24, 75},
                                  {32, 900},  {36, 2},   {40, 15},         {57, 0x11}, {573, 720},
                                  {577, 576}, {581, 25}, {585, 1},         {605, 4},   {609, 3},
                                  {613, 50},  {617, 2},  {621, 16},        {625, 15}};
    for (const auto& value : values) Put(*record, value[0], value[1]);
    // This flag is a single byte, so it is set directly; Put would also overwrite the three bytes
    // after it.
    record->output[48 - 8] = 1;
    // The sample rate is an eight-byte double at offsets 597 to 604, ending just before the sample
    // type at 605. It goes in as two 32-bit halves, low half first. For 44100 the low half is zero
    // and the high half is 0x40E58880, so swapped halves would not read back as 44100.
    const double rate = 44100;
    uint64_t bits = 0;
    std::memcpy(&bits, &rate, 8);
    Put(*record, 597, uint32_t(bits));
    Put(*record, 601, uint32_t(bits >> 32));
    std::strcpy(record->outputFileName, "M:\\out.avi");
    record->wholeStart = 3;
    record->wholeEnd = 30;
    record->sequenceId = 9;

    const VfwCompileSettings s = ReadCompileSettings(*record);
    EXPECT_TRUE(s.video);
    EXPECT_TRUE(s.audio);
    EXPECT_EQ(s.compressor, 0x4D4A5047U);
    EXPECT_EQ(s.depthFlags, 16U);
    // Quality is read back unscaled; CompressorQuality does the scaling, turning 75 into 7500.
    EXPECT_EQ(s.quality, 75);
    EXPECT_EQ(s.dataRateKilobytes, 900);
    EXPECT_EQ(s.recompress, 2);
    EXPECT_EQ(s.keyInterval, 15);
    EXPECT_TRUE(s.optimiseStills);
    EXPECT_EQ(s.audioFormat, 0x11U);
    EXPECT_EQ(s.width, 720);
    EXPECT_EQ(s.height, 576);
    EXPECT_EQ(s.rate, 25);
    EXPECT_EQ(s.scale, 1);
    EXPECT_EQ(s.sampleRate, 44100.0);
    EXPECT_EQ(s.sampleType, 4);
    EXPECT_EQ(s.channelLayout, 3);
    EXPECT_EQ(s.bufferFactor, 50);
    EXPECT_EQ(s.interleave, 2);
    EXPECT_EQ(s.aspectNumerator, 16);
    EXPECT_EQ(s.aspectDenominator, 15);
    EXPECT_EQ(s.path, "M:\\out.avi");
    EXPECT_EQ(s.first, 3);
    EXPECT_EQ(s.end, 30);
    EXPECT_EQ(s.sequenceId, 9);
}

TEST(VfwCompileSettings, SampleTypesOutsideTheHostsAreRefused) {
    VfwCompileSettings s;
    s.audio = true;
    // A layout that is accepted, so the refusals below can come only from the sample type.
    s.channelLayout = 2;
    for (int32_t type : {0, 7, -1}) {
        s.sampleType = type;
        EXPECT_EQ(CheckCompileSettings(s), kCompileFailed) << type;
        EXPECT_TRUE(PcmStreamFormat(48000, type, 2).empty()) << type;
    }
    for (int32_t type = 1; type <= 6; ++type) {
        s.sampleType = type;
        EXPECT_EQ(CheckCompileSettings(s), 0) << type;
    }
    // Now the type is good and the layout is not: 4 lies outside the layouts 1 to 3 that the
    // format tests use.
    s.sampleType = 3;
    s.channelLayout = 4;
    EXPECT_EQ(CheckCompileSettings(s), kCompileFailed);
    s.audio = false;
    s.sampleType = 9;
    EXPECT_EQ(CheckCompileSettings(s), 0); // no audio written, nothing to refuse
}

TEST(VfwCompileSettings, InterleaveDataRateAndWidescreen) {
    struct Interleave {
        int32_t option, rate, scale;
        bool compressed;
        int32_t frames;
    };
    // Uncompressed audio follows the option: 1 gives one frame, 2 half a second, 4 two seconds,
    // and 0 and 3 one second. Fractions are dropped, so 25 fps gives 12 for half a second and
    // 30000/1001 gives 29 for a whole one. Half a second at 1 fps would be 0 and is raised to 1.
    // Compressed audio gets one second whichever option is set, as options 1 and 4 show.
    const Interleave interleaves[] = {
        {1, 25, 1, false, 1},        {2, 25, 1, false, 12},      {4, 25, 1, false, 50}, {0, 25, 1, false, 25},
        {3, 30000, 1001, false, 29}, {1, 30000, 1001, true, 29}, {4, 25, 1, true, 25},  {2, 1, 1, false, 1},
    };
    for (const Interleave& row : interleaves)
        EXPECT_EQ(AudioInterleaveFrames(row.option, row.rate, row.scale, row.compressed), row.frames)
            << row.option << " " << row.rate << "/" << row.scale;

    // Zero stays zero. Otherwise the rate is multiplied by 1024 and the second argument taken off:
    // 1000 gives 1024000 - 176400 = 847600. For 100 the result would be negative, 102400 - 176400,
    // so it is held at 0.
    EXPECT_EQ(VideoDataRate(0, 176400), 0);
    EXPECT_EQ(VideoDataRate(1000, 176400), 1000 * 1024 - 176400);
    EXPECT_EQ(VideoDataRate(100, 176400), 0);
    EXPECT_EQ(CompressorQuality(75), 7500);

    struct Aspect {
        int32_t numerator, denominator;
        bool wide;
    };
    // 64/45 is about 1.4222 and counts as wide, while 1.423 does not, so the comparison is tight.
    // A zero denominator must answer false.
    const Aspect aspects[] = {{6, 5, true},        {1422, 1000, true}, {64, 45, true}, {16, 15, false},
                              {1423, 1000, false}, {1, 1, false},      {1, 0, false}};
    for (const Aspect& row : aspects)
        EXPECT_EQ(IsWidescreen(row.numerator, row.denominator), row.wide)
            << row.numerator << "/" << row.denominator;
}

TEST(VfwCompileSettings, AudioFormatBytes) {
    struct Row {
        int32_t type, layout;
        uint16_t tag, channels, blockAlign, bits;
        uint32_t mask;      // extensible only
        uint16_t subformat; // extensible only
    };
    // One or two channels of 8-bit, 16-bit or float samples use the plain header, with tag 1 for
    // integer and 3 for float. 24-bit, 32-bit integer and six-channel audio use the extensible
    // one, where the subformat carries that 1 or 3 instead. Block align is channels times bits /
    // 8, so six channels of 32 bits give 24.
    const Row rows[] = {
        {1, 1, 1, 1, 1, 8, 0, 0},         {2, 2, 1, 2, 2, 8, 0, 0},         {3, 2, 1, 2, 4, 16, 0, 0},
        {6, 2, 3, 2, 8, 32, 0, 0},        {4, 2, 0xFFFE, 2, 6, 24, 3, 1},   {5, 1, 0xFFFE, 1, 4, 32, 1, 1},
        {3, 3, 0xFFFE, 6, 12, 16, 63, 1}, {6, 3, 0xFFFE, 6, 24, 32, 63, 3},
    };
    // The end of the subformat identifier, the same for integer and float; the 32-bit value before
    // it tells them apart.
    static const uint8_t kTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    for (const Row& row : rows) {
        const std::vector<uint8_t> f = PcmStreamFormat(48000, row.type, row.layout);
        const bool extensible = row.tag == 0xFFFE;
        // This must stop the test on failure, because the reads below use fixed offsets and would
        // run past a shorter vector. The extensible size is the plain 18 bytes plus the 22
        // announced at offset 16.
        ASSERT_EQ(f.size(), extensible ? 40U : 18U) << row.type;
        EXPECT_EQ(GetLE16(f.data()), row.tag);
        EXPECT_EQ(GetLE16(f.data() + 2), row.channels);
        EXPECT_EQ(GetLE32(f.data() + 4), 48000U);
        EXPECT_EQ(GetLE32(f.data() + 8), 48000U * row.blockAlign);
        EXPECT_EQ(GetLE16(f.data() + 12), row.blockAlign);
        EXPECT_EQ(GetLE16(f.data() + 14), row.bits);
        EXPECT_EQ(GetLE16(f.data() + 16), extensible ? 22 : 0);
        if (!extensible) continue;
        EXPECT_EQ(GetLE16(f.data() + 18), 0);
        EXPECT_EQ(GetLE32(f.data() + 20), row.mask);
        // Reading 32 bits also checks that the two bytes above the 16-bit subformat are zero.
        EXPECT_EQ(GetLE32(f.data() + 24), row.subformat);
        EXPECT_EQ(std::memcmp(f.data() + 28, kTail, 12), 0);
    }
    // With six channels, the pair 2, 3 trades places with the pair 4, 5. The order is its own
    // inverse, so it serves equally as a source or a destination index.
    EXPECT_EQ(OutputChannelOrder(3), (std::vector<uint32_t>{0, 1, 4, 5, 2, 3}));
    EXPECT_EQ(OutputChannelOrder(2), (std::vector<uint32_t>{0, 1}));
}

// Audio alone through the writer in each format; FFmpeg names the codec and the channel layout.
TEST(VfwCompileSettings, FfmpegReadsEachAudioFormat) {
    struct Row {
        int32_t type, layout;
        const char* codec;
        int channels;
        // Extensible formats name their layout (mask 1, front left, for mono); "" for the others.
        const char* layoutName;
    };
    const Row rows[] = {
        {3, 2, "pcm_s16le", 2, ""},       {6, 2, "pcm_f32le", 2, ""},
        {4, 2, "pcm_s24le", 2, "stereo"}, {5, 1, "pcm_s32le", 1, "1 channels (FL)"},
        {3, 3, "pcm_s16le", 6, "5.1"},    {2, 1, "pcm_u8", 1, ""},
    };
    for (const Row& row : rows) {
        // Type and layout are both in the name, so rows sharing a type, such as 3-2 and 3-3, get
        // separate files.
        const std::string path = (vfw::testing::Scratch() / ("audio-" + std::to_string(row.type) + "-" +
                                                             std::to_string(row.layout) + ".avi"))
                                     .string();
        const std::vector<uint8_t> format = PcmStreamFormat(48000, row.type, row.layout);
        OdmlAviWriter writer;
        ASSERT_EQ(writer.Open(path, vfw::AviMainHeader{}, 4LL << 30), 0);
        vfw::AviStreamHeader header;
        header.fccType = vfw::kStreamTypeAudio;
        ASSERT_EQ(writer.AddStream(header, format), 0);
        // Taken from the format itself, so the data always fills whole blocks: 24-bit stereo has
        // 6-byte blocks and needs 288000 bytes for one second.
        const uint32_t blockAlign = GetLE16(format.data() + 12);
        const std::vector<uint8_t> second(48000 * blockAlign, 0);
        ASSERT_EQ(
            writer.WriteChunk(0, second.data(), uint32_t(second.size()), ChunkType('w', 'b'), kAviKeyFrame),
            0);
        // The file has to be finished before ffprobe and the decoder open it below.
        ASSERT_EQ(writer.Finish(0, 48000), 0);
        const std::string probe = vfw::testing::Run(
            "ffprobe -v error -show_entries stream=codec_name,channels,channel_layout,sample_rate -of "
            "default=nw=1 '" +
            path + "'");
        // The output has one key=value per line, so the newline in the search makes the whole
        // value match; without it, channels=1 would also match channels=16.
        EXPECT_NE(probe.find(std::string("codec_name=") + row.codec + "\n"), std::string::npos) << probe;
        EXPECT_NE(probe.find("channels=" + std::to_string(row.channels) + "\n"), std::string::npos) << probe;
        if (*row.layoutName != 0) {
            EXPECT_NE(probe.find(std::string("channel_layout=") + row.layoutName + "\n"), std::string::npos)
                << probe;
        }
        EXPECT_NE(probe.find("sample_rate=48000\n"), std::string::npos) << probe;
        // One second of samples decodes.
        const std::string decoded = vfw::testing::Decode(path, "-map 0:a -f f32le -c:a pcm_f32le");
        // Decoding converts to 32-bit float, so a sample takes 4 bytes whatever its stored width:
        // six channels give 48000 * 4 * 6 = 1152000 bytes.
        EXPECT_EQ(decoded.size(), size_t(48000) * 4 * size_t(row.channels)) << row.codec;
    }
}

} // namespace
} // namespace exporters
