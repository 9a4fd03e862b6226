// Tests of the audio compression manager: ADPCM and MP3 streams of AVI files made by ffmpeg, decoded
// block by block into PCM and judged against ffmpeg's decode of the same files; format suggestion,
// stream sizes, output that waits for room, and refused calls.
#include "outside/vfw/Acm.h"
#include "outside/vfw/AviFile.h"
#include "outside/vfw/WaveFormat.h"

#include "VfwMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vfw {
namespace {

using namespace vfw::testing;

// One-second AVI files with a test picture and a 660 Hz mono tone supply the material; the sound
// is stream 1. OpenAudio loads a file into memory, Blocks cuts the sound into reads, and Convert
// sends these through an open stream, with prepare, convert and unprepare for each. Decoding is
// compared byte for byte with ffmpeg's, encoding by decoding again and measuring the error.
// Samples are 16-bit mono, so a count of samples becomes bytes by a factor of 2. The number of
// open streams shows whether closing and refused opens leave any behind.
std::string AudioAvi(const std::string& name, const std::string& codec) {
    return Make(name,
                "-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=frequency=660:sample_rate=44100 "
                "-t 1 -c:v mjpeg -c:a " +
                    codec);
}

// The file is opened on *bytes, so bytes has to outlive it: members are destroyed in reverse
// order, file first. Both sit behind pointers, so moving a Source does not move the objects.
struct Source {
    std::unique_ptr<MemorySource> bytes;
    std::unique_ptr<AviFile> file;
    std::vector<uint8_t> format; // with room for the extra bytes its extra-size word announces
};

Source OpenAudio(const std::string& path) {
    Source source;
    source.bytes = std::make_unique<MemorySource>(Bytes(path));
    // ASSERT works only in functions returning void, so a failure is recorded here and the callers
    // check source.file before using it.
    EXPECT_EQ(AviFile::Open(*source.bytes, source.file), kAviErrOk);
    if (source.file != nullptr) source.format = source.file->StreamFormat(1);
    return source;
}

// The stream's stored bytes, `count` samples a read.
std::vector<std::vector<uint8_t>> Blocks(const AviFile& file, int64_t count) {
    std::vector<std::vector<uint8_t>> blocks;
    for (int64_t at = 0; at < file.SampleCount(1); at += count) {
        int64_t bytes = 0;
        // Without a buffer the read only reports the size; the second read then fetches the bytes.
        EXPECT_EQ(file.Read(1, at, count, nullptr, 0, &bytes, nullptr), kAviErrOk);
        std::vector<uint8_t> block(static_cast<size_t>(bytes));
        EXPECT_EQ(file.Read(1, at, count, block.data(), bytes, &bytes, nullptr), kAviErrOk);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// Decodes every block through one stream, as the importer does: the first conversion with the
// start flag, the last with the end flag.
std::vector<uint8_t> Convert(HACMSTREAM stream, const std::vector<std::vector<uint8_t>>& blocks,
                             uint32_t room) {
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> out(room);
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The header holds bare pointers, so this copy must live until the header is unprepared.
        std::vector<uint8_t> in = blocks[i];
        AcmStreamHeader header;
        header.pbSrc = in.data();
        header.cbSrcLength = uint32_t(in.size());
        header.pbDst = out.data();
        header.cbDstLength = room;
        EXPECT_EQ(acmStreamPrepareHeader(stream, &header, 0), kMmsyserrNoError);
        // With a single block the start and the end flag go into the same call.
        uint32_t flags = kAcmStreamConvertBlockAlign;
        if (i == 0) flags |= kAcmStreamConvertStart;
        if (i + 1 == blocks.size()) flags |= kAcmStreamConvertEnd;
        EXPECT_EQ(acmStreamConvert(stream, &header, flags), kMmsyserrNoError);
        EXPECT_NE(header.fdwStatus & kAcmStreamHeaderDone, 0u);
        // out is reused, so the bytes after cbDstLengthUsed may be left from an earlier block and
        // must not be taken along.
        pcm.insert(pcm.end(), out.begin(), out.begin() + header.cbDstLengthUsed);
        EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), kMmsyserrNoError);
    }
    return pcm;
}

// One codec to decode: name goes into the file name and the test's name, codec is ffmpeg's
// encoder, and tag is what the AVI must then carry. More than one block per read shows that a
// single conversion can take several.
struct Case {
    const char* name;
    const char* codec;
    uint16_t tag;
    uint32_t samplesPerBlock; // what acmStreamSize gives for one block, in frames
    int64_t blocksPerRead;
};

class AcmDecoding : public ::testing::TestWithParam<Case> {};

TEST_P(AcmDecoding, DecodesLikeFfmpeg) {
    const Case& c = GetParam();
    const std::string path = AudioAvi(std::string(c.name) + ".avi", c.codec);
    ASSERT_FALSE(path.empty());
    Source source = OpenAudio(path);
    ASSERT_NE(source.file, nullptr);
    WaveFormat wave;
    ASSERT_TRUE(UnpackWaveFormat(source.format.data(), source.format.size(), wave));
    ASSERT_EQ(wave.formatTag, c.tag);

    // Only the tag is filled in. The flag makes the suggestion go by it, and the checks below
    // expect the remaining fields to be completed from the source format.
    uint8_t suggested[18] = {};
    PutLe16(suggested, kWaveFormatPcm);
    ASSERT_EQ(acmFormatSuggest(nullptr, source.format.data(), suggested, sizeof suggested,
                               kAcmFormatSuggestWFormatTag),
              kMmsyserrNoError);
    WaveFormat pcm;
    ASSERT_TRUE(UnpackWaveFormat(suggested, sizeof suggested, pcm));
    EXPECT_EQ(pcm.formatTag, kWaveFormatPcm);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.samplesPerSecond, 44100u);
    EXPECT_EQ(pcm.bitsPerSample, 16);

    // Compared with the count after closing, so the check does not depend on what was open before.
    const int32_t open = OpenAcmStreamsForTesting();
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, source.format.data(), suggested, nullptr, 0, 0,
                            kAcmStreamOpenNonRealtime),
              kMmsyserrNoError);
    uint32_t perBlock = 0;
    ASSERT_EQ(acmStreamSize(stream, wave.blockAlign, &perBlock, kAcmStreamSizeSource), kMmsyserrNoError);
    // For IMA that is 2,041 x 2 = 4,082 bytes.
    EXPECT_EQ(perBlock, c.samplesPerBlock * 2);

    // The room must hold a whole read: three IMA blocks need 3 x 4,082 = 12,246 bytes.
    const std::vector<uint8_t> pcmBytes =
        Convert(stream, Blocks(*source.file, c.blocksPerRead), perBlock * uint32_t(c.blocksPerRead));
    const std::string reference = Decode(path, "-map 0:a -c:a pcm_s16le -f s16le");
    ASSERT_FALSE(reference.empty());
    // This has to stop the test on a mismatch, since memcmp would otherwise read past the shorter
    // buffer.
    ASSERT_EQ(pcmBytes.size(), reference.size());
    EXPECT_EQ(std::memcmp(pcmBytes.data(), reference.data(), reference.size()), 0);
    EXPECT_EQ(acmStreamClose(stream, 0), kMmsyserrNoError);
    EXPECT_EQ(OpenAcmStreamsForTesting(), open);
}

// The ADPCM counts belong to mono blocks of 1,024 bytes. For MS ADPCM a 7-byte block header
// already holds two samples and each further byte two more: 1,017 x 2 + 2 = 2,036. An MPEG-1 Layer
// III frame has 1,152 samples. The last argument ends each test's name with the codec's.
INSTANTIATE_TEST_SUITE_P(Codecs, AcmDecoding,
                         ::testing::Values(Case{"ima", "adpcm_ima_wav", kWaveFormatImaAdpcm, 2041, 3},
                                           Case{"msadpcm", "adpcm_ms", kWaveFormatMsAdpcm, 2036, 2},
                                           Case{"mp3", "libmp3lame", kWaveFormatMpegLayer3, 1152, 1}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(Acm, OutputWithoutRoomWaitsForTheNextConversion) {
    const std::string path = AudioAvi("ima.avi", "adpcm_ima_wav");
    Source source = OpenAudio(path);
    ASSERT_NE(source.file, nullptr);
    uint8_t pcm[18] = {};
    PutLe16(pcm, kWaveFormatPcm);
    ASSERT_EQ(acmFormatSuggest(nullptr, source.format.data(), pcm, sizeof pcm, kAcmFormatSuggestWFormatTag),
              kMmsyserrNoError);
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, source.format.data(), pcm, nullptr, 0, 0, 0), kMmsyserrNoError);
    const auto blocks = Blocks(*source.file, 1);
    // A room of 1,001 bytes takes whole frames: 1,000 bytes a call until the block's 4,082 are out.
    const std::vector<uint8_t> split = Convert(stream, {blocks[0], {}, {}, {}, {}}, 1001);
    // Four calls give 1,000 bytes each and the fifth the last 82. The four empty blocks bring no
    // input and only fetch what is waiting.
    EXPECT_EQ(split.size(), 4082u);
    const std::string reference = Decode(path, "-map 0:a -c:a pcm_s16le -f s16le");
    // Only the first block was converted, so the comparison covers just the start of the
    // reference.
    EXPECT_EQ(std::memcmp(split.data(), reference.data(), split.size()), 0);
    EXPECT_EQ(acmStreamClose(stream, 0), kMmsyserrNoError);
}

TEST(Acm, RefusesWhatItCannotDo) {
    // PCM and WMA need no or another decoder; a format without channels decodes nothing.
    for (const uint16_t tag : {kWaveFormatPcm, uint16_t(0x161), kWaveFormatImaAdpcm}) {
        WaveFormat source;
        source.formatTag = tag;
        // IMA ADPCM has a tag that can be decoded, so here the zero channels must cause the
        // refusal; the other two tags get a sound channel count.
        source.channels = tag == kWaveFormatImaAdpcm ? 0 : 2;
        source.samplesPerSecond = 44100;
        source.blockAlign = 1024;
        source.bitsPerSample = 4;
        const std::vector<uint8_t> block = PackWaveFormat(source);
        uint8_t pcm[18] = {};
        PutLe16(pcm, kWaveFormatPcm);
        EXPECT_EQ(acmFormatSuggest(nullptr, block.data(), pcm, sizeof pcm, kAcmFormatSuggestWFormatTag),
                  kAcmErrNotPossible)
            << tag;
        // Starts as something other than null, so that the check below proves a refused open
        // clears it.
        HACMSTREAM stream = reinterpret_cast<HACMSTREAM>(1);
        EXPECT_EQ(acmStreamOpen(&stream, nullptr, block.data(), pcm, nullptr, 0, 0, 0), kAcmErrNotPossible);
        EXPECT_EQ(stream, nullptr);
    }
    uint32_t size = 0;
    EXPECT_EQ(acmStreamSize(nullptr, 1024, &size, 0), kMmsyserrInvalHandle);
    // A made-up handle must give an error code, just as null does.
    EXPECT_EQ(acmStreamClose(reinterpret_cast<HACMSTREAM>(16), 0), kMmsyserrInvalHandle);

    Source source = OpenAudio(AudioAvi("ima.avi", "adpcm_ima_wav"));
    ASSERT_NE(source.file, nullptr);
    uint8_t pcm[18] = {};
    PutLe16(pcm, kWaveFormatPcm);
    // No flag this time: the suggestion has to succeed without being tied to the tag.
    ASSERT_EQ(acmFormatSuggest(nullptr, source.format.data(), pcm, sizeof pcm, 0), kMmsyserrNoError);
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, source.format.data(), pcm, nullptr, 0, 0, 0), kMmsyserrNoError);
    uint8_t in[1024] = {};
    uint8_t out[4096] = {};
    AcmStreamHeader header;
    header.pbSrc = in;
    header.cbSrcLength = sizeof in;
    header.pbDst = out;
    header.cbDstLength = sizeof out;
    // The header was never prepared, so converting and unpreparing must both refuse it, and the
    // stream must still close normally afterwards.
    EXPECT_EQ(acmStreamConvert(stream, &header, 0), kAcmErrUnprepared);
    EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), kAcmErrUnprepared);
    EXPECT_EQ(acmStreamClose(stream, 0), kMmsyserrNoError);
}

// PCM to ADPCM: the suggested format of 16-bit mono at 44.1 kHz has blocks of 1,024 bytes holding
// (1,024 - 4) x 2 + 1 = 2,041 samples; block-aligned conversions take whole blocks' samples only, the
// end conversion pads the rest; the blocks decode back through a decoding stream.
TEST(Acm, EncodesPcmToAdpcmInWholeBlocks) {
    WaveFormat pcm;
    pcm.formatTag = kWaveFormatPcm;
    pcm.channels = 1;
    pcm.samplesPerSecond = 44100;
    pcm.bitsPerSample = 16;
    pcm.blockAlign = 2;
    // 44,100 samples of 2 bytes each.
    pcm.averageBytesPerSecond = 88200;
    const std::vector<uint8_t> source = PackWaveFormat(pcm);
    for (const uint16_t tag : {kWaveFormatImaAdpcm, kWaveFormatMsAdpcm}) {
        // Room for the longer of the two formats, 18 + 32 = 50 bytes.
        uint8_t suggested[64] = {};
        PutLe16(suggested, tag);
        ASSERT_EQ(acmFormatSuggest(nullptr, source.data(), suggested, sizeof suggested,
                                   kAcmFormatSuggestWFormatTag),
                  kMmsyserrNoError);
        // The MS ADPCM branch comes to 2,036.
        const uint32_t samples = tag == kWaveFormatImaAdpcm ? 2041 : (1024 - 7) * 2 + 2;
        EXPECT_EQ(Le16(suggested + 2), 1);
        EXPECT_EQ(Le32(suggested + 4), 44100u);
        // The division drops the fraction: 45,158,400 / 2,041 gives 22,125 for IMA, and 45,158,400
        // / 2,036 gives 22,179 for MS ADPCM.
        EXPECT_EQ(Le32(suggested + 8), 44100u * 1024 / samples);
        EXPECT_EQ(Le16(suggested + 12), 1024);
        EXPECT_EQ(Le16(suggested + 14), 4);
        // IMA adds only the samples-per-block word. MS ADPCM follows it with a coefficient count
        // and seven pairs of 16-bit coefficients: 2 + 2 + 28 = 32.
        EXPECT_EQ(Le16(suggested + 16), tag == kWaveFormatImaAdpcm ? 2 : 32);
        EXPECT_EQ(Le16(suggested + 18), samples);
        // Too small a block for the extra bytes (2 or 32 of them).
        EXPECT_EQ(acmFormatSuggest(nullptr, source.data(), suggested, 19, kAcmFormatSuggestWFormatTag),
                  kAcmErrNotPossible);
        HACMSTREAM stream = nullptr;
        ASSERT_EQ(acmStreamOpen(&stream, nullptr, source.data(), suggested, nullptr, 0, 0,
                                kAcmStreamOpenNonRealtime),
                  kMmsyserrNoError);
        uint32_t unit = 0;
        // Asked from the destination side: how many PCM bytes fill one block of 1,024.
        ASSERT_EQ(acmStreamSize(stream, 1024, &unit, kAcmStreamSizeDestination), kMmsyserrNoError);
        EXPECT_EQ(unit, samples * 2);
        // Two whole blocks and 50 samples over, so that the block-aligned conversion has something
        // to leave behind.
        std::vector<int16_t> wave(samples * 2 + 50);
        for (size_t n = 0; n < wave.size(); ++n) wave[n] = int16_t(8000 * std::sin(double(n) * 0.05));
        std::vector<uint8_t> blocks(4096);
        AcmStreamHeader header;
        header.pbSrc = reinterpret_cast<uint8_t*>(wave.data());
        header.cbSrcLength = uint32_t(wave.size() * 2);
        header.pbDst = blocks.data();
        header.cbDstLength = uint32_t(blocks.size());
        ASSERT_EQ(acmStreamPrepareHeader(stream, &header, 0), kMmsyserrNoError);
        ASSERT_EQ(
            acmStreamConvert(stream, &header,
                             kAcmStreamConvertStart | kAcmStreamConvertBlockAlign | kAcmStreamConvertEnd),
            kMmsyserrNoError);
        // The block-align flag wins over the end flag: of IMA's 8,264 source bytes 8,164 are used,
        // and the 100 bytes left are not padded into a third block.
        EXPECT_EQ(header.cbSrcLengthUsed, unit * 2);
        EXPECT_EQ(header.cbDstLengthUsed, 2048u);
        // The same prepared header goes on within the same two buffers, now at the first unused
        // source byte and behind the two finished blocks.
        header.pbSrc += header.cbSrcLengthUsed;
        header.cbSrcLength = 100;
        header.pbDst = blocks.data() + 2048;
        header.cbDstLength = 2048;
        ASSERT_EQ(acmStreamConvert(stream, &header, kAcmStreamConvertEnd), kMmsyserrNoError);
        EXPECT_EQ(header.cbSrcLengthUsed, 100u);
        // Fifty samples still make a full block, padded by the encoder.
        EXPECT_EQ(header.cbDstLengthUsed, 1024u);
        acmStreamUnprepareHeader(stream, &header, 0);
        EXPECT_EQ(acmStreamClose(stream, 0), kMmsyserrNoError);

        // Decoded again, the blocks give the wave back closely.
        uint8_t back[18] = {};
        PutLe16(back, kWaveFormatPcm);
        ASSERT_EQ(acmFormatSuggest(nullptr, suggested, back, sizeof back, kAcmFormatSuggestWFormatTag),
                  kMmsyserrNoError);
        ASSERT_EQ(acmStreamOpen(&stream, nullptr, suggested, back, nullptr, 0, 0, 0), kMmsyserrNoError);
        // All three blocks go in at once; at most 3 x 4,082 = 12,246 bytes come out, far less than
        // the room.
        const std::vector<uint8_t> decoded =
            Convert(stream, {std::vector<uint8_t>(blocks.begin(), blocks.begin() + 3072)}, 65536);
        // The padded third block decodes to more samples than went in, so the size is a lower
        // bound and only the wave's own length is compared.
        ASSERT_GE(decoded.size(), wave.size() * 2);
        double squares = 0;
        for (size_t n = 0; n < wave.size(); ++n) {
            int16_t sample = 0;
            std::memcpy(&sample, decoded.data() + 2 * n, 2);
            squares += (double(sample) - wave[n]) * (double(sample) - wave[n]);
        }
        // Peak signal-to-noise ratio in decibels. ADPCM is lossy, so equality cannot be asked for;
        // 40 dB allows a root mean square error of 1% of the peak, about 328. The floor of 1.0
        // avoids dividing by zero on a perfect match.
        EXPECT_GE(10 * std::log10(32767.0 * 32767.0 * double(wave.size()) / std::max(squares, 1.0)), 40.0)
            << tag;
        EXPECT_EQ(acmStreamClose(stream, 0), kMmsyserrNoError);
    }
    // 8-bit PCM, and a destination that is not the suggested format, are refused.
    WaveFormat bytes = pcm;
    // Sample width and block size change together, so the format stays consistent and the refusal
    // is due to the 8 bits.
    bytes.bitsPerSample = 8;
    bytes.blockAlign = 1;
    const std::vector<uint8_t> eight = PackWaveFormat(bytes);
    uint8_t suggested[64] = {};
    PutLe16(suggested, kWaveFormatImaAdpcm);
    EXPECT_EQ(
        acmFormatSuggest(nullptr, eight.data(), suggested, sizeof suggested, kAcmFormatSuggestWFormatTag),
        kAcmErrNotPossible);
    ASSERT_EQ(
        acmFormatSuggest(nullptr, source.data(), suggested, sizeof suggested, kAcmFormatSuggestWFormatTag),
        kMmsyserrNoError);
    // Changes the samples-per-block word, which no longer agrees with blocks of 1,024 bytes, while
    // the tag and the other fields stay as suggested.
    PutLe16(suggested + 18, 100);
    HACMSTREAM stream = reinterpret_cast<HACMSTREAM>(1);
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, source.data(), suggested, nullptr, 0, 0, 0),
              kAcmErrNotPossible);
    EXPECT_EQ(stream, nullptr);
    // Every stream opened above has been closed, and the refused open must not have been counted.
    EXPECT_EQ(OpenAcmStreamsForTesting(), 0);
}

} // namespace
} // namespace vfw
