// The DV audio packer: sample counts, shuffle positions, 12-bit codes and aux packs of the four
// configurations, and ffmpeg's DV demuxer reading the sound back from frames ffmpeg made.
#include "media/player/DVAudioPacker.h"

#include "media/player/tests/PlayerTesting.h"
#include "outside/vfw/tests/FfmpegOutputs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using delvar::CDVAudioPacker;

// Checks the packer from two sides: against a table of expected counts, positions and pack bytes,
// and by letting ffmpeg decode what was packed. The table tests configure a packer for a row, ask
// for frame stretches or let it write into a plain buffer, and compare bytes at places worked out
// by Block. The last test writes two ramps into frames ffmpeg made and compares the decoded sound
// pair by pair, in 12-bit codes at 32 kHz. Configure comes before the writing, except in the test
// of a packer without a set-up.
struct PackerRow {
    const char* name;
    bool ntsc;
    int32_t rate;
    // One entry longer than the pattern, so that the last shows the wrap: 48 kHz 525/60 has 6
    // counts for a pattern of 5 frames, and the sixth is 1600 again.
    std::vector<int32_t> firstCounts; // frames 0.. of the pattern
    // The samples are the sum over one pattern: 1600 + 4 x 1602 = 8008, and 2 x 1066 + 13 x 1068 =
    // 16016.
    int32_t patternFrames, patternSamples;
    // Follows the count within a row: two samples more raise it by 2, as in 0x54 for 1600 and 0x56
    // for 1602.
    std::vector<int32_t> pc1; // PC1 of the source packs for each of firstCounts
    // Bytes from a sample's place in the first half of the sequences to its counterpart in the
    // second, 5 x 12000 or 6 x 12000. At 48 kHz the right channel is there, at 32 kHz the same
    // pair again.
    uint32_t secondHalf;
    // Its length is also the number of sequences the tests walk, 10 or 12.
    std::vector<uint8_t> pc2BySequence;
    uint8_t pc3, pc4, header3;
    // Both values in the table are a block's start plus 8: 8168 is Block(0, 6) + 8 and 68168 is
    // Block(5, 6) + 8.
    uint32_t pair5;     // frame offset of sample pair 5
    // Where the counts vary this is the PC1 of the longer frame, 0x56 or 0x4F.
    int32_t nominalPc1; // with silence
};

const PackerRow kRows[] = {
    {"48 kHz 525/60",
     true,
     48000,
     {1600, 1602, 1602, 1602, 1602, 1600},
     5,
     8008,
     {0x54, 0x56, 0x56, 0x56, 0x56, 0x54},
     60000,
     {0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
     0xC0,
     0xC0,
     0x3F,
     8168,
     0x56},
    {"48 kHz 625/50",
     false,
     48000,
     {1920, 1920},
     1,
     1920,
     {0x58, 0x58},
     72000,
     {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
     0xE0,
     0xC0,
     0xBF,
     68168,
     0x58},
    {"32 kHz 525/60",
     true,
     32000,
     {1066, 1068, 1068, 1068, 1068, 1068, 1068, 1066, 1068, 1068, 1068, 1068, 1068, 1068, 1068, 1066},
     15,
     16016,
     {0x4D, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4D, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4D},
     60000,
     std::vector<uint8_t>(10, 0x20),
     0xC0,
     0xD1,
     0x3F,
     8168,
     0x4F},
    {"32 kHz 625/50",
     false,
     32000,
     {1280, 1280},
     1,
     1280,
     {0x50, 0x50},
     72000,
     std::vector<uint8_t>(12, 0x20),
     0xE0,
     0xD1,
     0xBF,
     68168,
     0x50},
};

// Sequence s, audio block k: the block's first byte.
size_t Block(size_t s, size_t k) {
    // A sequence is 12000 bytes, or 150 blocks of 80; its audio blocks are number 6 and then one
    // in sixteen. Block(1, 2) is 12000 + 80 x 38 = 15040.
    return 12000 * s + 80 * (6 + 16 * k);
}

TEST(DVAudioPacker, FrameStretchesFollowEachPattern) {
    for (const PackerRow& row : kRows) {
        SCOPED_TRACE(row.name);
        CDVAudioPacker packer;
        ASSERT_EQ(packer.Configure(row.ntsc, row.rate, true), 0);
        // Summing the counts gives the expected offset, so a gap or overlap between neighbouring
        // frames fails at the frame where it begins.
        int64_t expectedOffset = 0;
        for (size_t f = 0; f < row.firstCounts.size(); ++f) {
            int64_t offset = -1;
            int32_t length = -1;
            packer.GetFrameSamples(int32_t(f), &offset, &length);
            EXPECT_EQ(offset, expectedOffset) << f;
            EXPECT_EQ(length, row.firstCounts[f] * 4) << f;
            expectedOffset += row.firstCounts[f] * 4;
        }
        int64_t offset = 0;
        int32_t length = 0;
        packer.GetFrameSamples(row.patternFrames, &offset, &length);
        EXPECT_EQ(offset, int64_t(row.patternSamples) * 4); // the next pattern starts there
        // Lands in the fourth pattern: at 48 kHz 525/60 frame 16 begins at 3 x 8008 + 1600 = 25624
        // sample pairs, which is byte 102496.
        packer.GetFrameSamples(3 * row.patternFrames + 1, &offset, &length);
        EXPECT_EQ(offset, (int64_t(3) * row.patternSamples + row.firstCounts[0]) * 4);
        // With false as the last argument a sample takes 2 bytes instead of a pair's 4, so offsets
        // and lengths halve.
        ASSERT_EQ(packer.Configure(row.ntsc, row.rate, false), 0);
        packer.GetFrameSamples(1, &offset, &length);
        EXPECT_EQ(offset, row.firstCounts[0] * 2);
        EXPECT_EQ(length, row.firstCounts[1] * 2);
    }
    // The 15-frame pattern's starts as the pattern lists them.
    CDVAudioPacker packer;
    ASSERT_EQ(packer.Configure(true, 32000, true), 0);
    // The steps are 1068 except after frames 0 and 7, which hold 1066, so this row pins where the
    // two short frames lie.
    const int64_t starts[] = {0,    1066, 2134,  3202,  4270,  5338,  6406, 7474,
                              8540, 9608, 10676, 11744, 12812, 13880, 14948};
    for (int32_t f = 0; f < 15; ++f) {
        int64_t offset = 0;
        int32_t length = 0;
        packer.GetFrameSamples(f, &offset, &length);
        EXPECT_EQ(offset, starts[f] * 4) << f;
    }
}

TEST(DVAudioPacker, SamplesAndPacksLandWhereTheStandardPutsThem) {
    for (const PackerRow& row : kRows) {
        SCOPED_TRACE(row.name);
        CDVAudioPacker packer;
        ASSERT_EQ(packer.Configure(row.ntsc, row.rate, true), 0);
        // Two frames, because at 525/60 the first two differ in sample count and so in the PC1
        // expected.
        for (size_t f = 0; f < 2; ++f) {
            std::vector<uint8_t> frame(row.ntsc ? 120000 : 144000, 0);
            const int32_t count = row.firstCounts[f];
            std::vector<uint8_t> samples(size_t(count) * 4, 0);
            // Pairs 0, 1 and 5: left 0x1234 / 1000, right 0xABCD (-21555) / -32768.
            for (const size_t n : {size_t(0), size_t(1), size_t(5)}) {
                // At 48 kHz the four bytes of a pair all differ, so exchanged bytes or channels
                // show.
                const uint16_t left = row.rate == 48000 ? 0x1234 : 1000;
                const uint16_t right = row.rate == 48000 ? 0xABCD : 0x8000;
                samples[4 * n] = uint8_t(left), samples[4 * n + 1] = uint8_t(left >> 8);
                samples[4 * n + 2] = uint8_t(right), samples[4 * n + 3] = uint8_t(right >> 8);
            }
            packer.WriteAudio(frame.data(), samples.data(), int32_t(samples.size()));
            // The places of pairs 0, 1 and 5 in turn: 488 is Block(0, 0) + 8 and 28328 is Block(2,
            // 3) + 8. Neighbouring pairs are scattered over sequences and blocks.
            for (const size_t at : {size_t(488), size_t(28328), size_t(row.pair5)}) {
                if (row.rate == 48000) {
                    // The frame holds the high byte first, the sample buffer the low one.
                    EXPECT_EQ(frame[at], 0x12) << at;
                    EXPECT_EQ(frame[at + 1], 0x34) << at;
                    EXPECT_EQ(frame[at + row.secondHalf], 0xAB) << at;
                    EXPECT_EQ(frame[at + row.secondHalf + 1], 0xCD) << at;
                } else { // 1000 -> 0x2F4, -32768 -> 0x800, and the pair again in the second half
                    for (const size_t base : {at, at + row.secondHalf}) {
                        // Two 12-bit codes share three bytes: the upper 8 bits of 0x2F4, the upper
                        // 8 bits of 0x800, then their low nibbles 4 and 0 together.
                        EXPECT_EQ(frame[base], 0x2F) << at;
                        EXPECT_EQ(frame[base + 1], 0x80) << at;
                        EXPECT_EQ(frame[base + 2], 0x40) << at;
                    }
                }
            }
            const size_t sequences = row.pc2BySequence.size();
            for (size_t s = 0; s < sequences; ++s) {
                const size_t header = 12000 * s;
                EXPECT_EQ(
                    std::vector<uint8_t>(frame.begin() + long(header) + 3, frame.begin() + long(header) + 8),
                    (std::vector<uint8_t>{row.header3, 0x08, 0x78, 0x78, 0x78}))
                    << s;
                for (size_t k = 0; k < 9; ++k) {
                    EXPECT_EQ(frame[Block(s, k)], 0x7F);
                    // The sequence number goes in the high nibble: sequence 3 gives 0x37.
                    EXPECT_EQ(frame[Block(s, k) + 1], uint8_t(s << 4 | 0x07));
                    EXPECT_EQ(frame[Block(s, k) + 2], k);
                }
                // The source pack changes places: block 3 in even sequences, block 0 in odd ones,
                // with the control pack one block later. The 3 skips the block's ID bytes.
                const size_t source = Block(s, s % 2 == 0 ? 3 : 0) + 3;
                const size_t control = Block(s, s % 2 == 0 ? 4 : 1) + 3;
                EXPECT_EQ(
                    std::vector<uint8_t>(frame.begin() + long(source), frame.begin() + long(source) + 5),
                    (std::vector<uint8_t>{0x50, uint8_t(row.pc1[f]), row.pc2BySequence[s], row.pc3, row.pc4}))
                    << s;
                EXPECT_EQ(
                    std::vector<uint8_t>(frame.begin() + long(control), frame.begin() + long(control) + 5),
                    (std::vector<uint8_t>{0x51, 0x13, 0xCF, 0xA0, 0xFF}))
                    << s;
                const size_t empty = Block(s, 6) + 3; // a pack area without a pack
                EXPECT_EQ(std::vector<uint8_t>(frame.begin() + long(empty), frame.begin() + long(empty) + 5),
                          std::vector<uint8_t>(5, 0xFF));
            }
        }
    }
}

// A configured packer silences every sequence of its standard, also in a damaged frame whose header
// byte claims the other system (its DSF bit set in a 525/60 frame, clear in a 625/50 one), and gives
// the frame its standard's header byte back.
TEST(DVAudioPacker, SilenceWritesTheNominalCountAndOnlyZeroSamples) {
    for (const PackerRow& row : kRows) {
        for (const bool damaged : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.name << (damaged ? " damaged" : ""));
            CDVAudioPacker packer;
            ASSERT_EQ(packer.Configure(row.ntsc, row.rate, true), 0);
            // The 0xAA filling tells a sample byte written as zero from one that was left alone.
            std::vector<uint8_t> frame(row.ntsc ? 120000 : 144000, 0xAA);
            frame[3] = damaged ? (row.ntsc ? 0xFF : 0x3F) : row.header3;
            packer.WriteSilence(frame.data());
            // The first 8 bytes of a block are its 3 ID bytes and a 5-byte pack, so the samples
            // are the 72 bytes from 8 on.
            for (size_t s = 0; s < row.pc2BySequence.size(); ++s)
                for (size_t k = 0; k < 9; ++k)
                    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + long(Block(s, k)) + 8,
                                                   frame.begin() + long(Block(s, k)) + 80),
                              std::vector<uint8_t>(72, 0))
                        << "sequence " << s << " block " << k;
            // PC1 is the second byte of the pack at + 3, hence + 4. One even and one odd sequence
            // are looked at, as the pack's block differs between them.
            EXPECT_EQ(frame[Block(0, 3) + 4], row.nominalPc1);
            EXPECT_EQ(frame[Block(1, 0) + 4], row.nominalPc1);
            EXPECT_EQ(frame[3], row.header3);
            EXPECT_EQ(frame[100], 0xAA); // a subcode byte stays
        }
    }
}

TEST(DVAudioPacker, AnUnconfiguredPackerOnlyClearsSamplesAndAnOddRateKeepsTheSetUp) {
    CDVAudioPacker packer;
    EXPECT_EQ(packer.Rate(), 0);
    EXPECT_TRUE(packer.Ntsc());
    std::vector<uint8_t> frame(144000, 0xAA);
    frame[3] = 0xBF; // 12 sequences by the DSF bit
    packer.WriteSilence(frame.data());
    std::vector<uint8_t> expected(144000, 0xAA);
    expected[3] = 0xBF;
    for (size_t s = 0; s < 12; ++s)
        for (size_t k = 0; k < 9; ++k) std::fill_n(expected.begin() + long(Block(s, k)) + 8, 72, 0);
    // Comparing the whole frame also shows that headers, block IDs and pack areas were left as
    // they were.
    EXPECT_EQ(frame, expected);

    ASSERT_EQ(packer.Configure(false, 48000, true), 0);
    // A refused rate must change nothing: the system asked for differs here too, and it is not
    // taken over either.
    EXPECT_EQ(packer.Configure(true, 44100, true), -1);
    EXPECT_EQ(packer.Rate(), 48000);
    EXPECT_FALSE(packer.Ntsc());
    int64_t offset = 0;
    int32_t length = 0;
    packer.GetFrameSamples(1, &offset, &length);
    EXPECT_EQ(offset, 1920 * 4);
    EXPECT_EQ(length, 1920 * 4);
}

// Values up to 512 are their own codes, and beyond that the steps widen: 1023 gives 767 and 32767
// gives 2047. Negative input mirrors the complement, so -32768 gives -2048 as 32767 gives 2047.
TEST(DVAudioPacker, TwelveBitCodes) {
    const struct {
        int16_t in;
        int32_t out;
    } rows[] = {{0, 0},       {511, 511},      {512, 512},    {1023, 767},   {1024, 768}, {2047, 1023},
                {4095, 1279}, {8191, 1535},    {16383, 1791}, {32767, 2047}, {-1, -1},    {-512, -512},
                {-513, -513}, {-32768, -2048}, {16384, 1792}, {-2, -2}};
    for (const auto& row : rows) EXPECT_EQ(delvar::QuantiseTo12Bits(row.in), row.out) << row.in;
}

// ffmpeg's DV demuxer reads the sound back from frames whose pictures ffmpeg made.
int16_t RampLeft(int64_t i) {
    // Starts at -32768, climbs by 37 and wraps within 16 bits. The right channel falls by 53 from
    // 32767 instead, so exchanged channels show as errors.
    return int16_t((i * 37) % 65536 - 32768);
}
int16_t RampRight(int64_t i) {
    return int16_t(32767 - (i * 53) % 65536);
}

TEST(DVAudioPackerOutside, FfmpegReadsTheSoundBack) {
    const struct {
        bool ntsc;
        int32_t rate;
    } rows[] = {{true, 48000}, {false, 48000}, {true, 32000}, {false, 32000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.ntsc ? "525/60 " : "625/50 ") + std::to_string(row.rate));
        // At 525/60, 12 frames hold two whole 5-frame patterns at 48 kHz and both short frames, 0
        // and 7, at 32 kHz. At 625/50 the count does not vary, so fewer will do.
        const int32_t frames = row.ntsc ? 12 : 5;
        const size_t frameBytes = row.ntsc ? 120000 : 144000;
        const std::string packed = playertest::ScratchPath("packer-audio.dv");
        std::vector<uint8_t> bytes = playertest::FfmpegDVFrames(row.ntsc, frames);
        ASSERT_EQ(bytes.size(), frameBytes * size_t(frames)) << "ffmpeg could not make the DV frames";
        bool ok = false;

        CDVAudioPacker packer;
        ASSERT_EQ(packer.Configure(row.ntsc, row.rate, true), 0);
        int64_t total = 0;
        for (int32_t f = 0; f < frames; ++f) {
            int64_t offset = 0;
            int32_t length = 0;
            packer.GetFrameSamples(f, &offset, &length);
            std::vector<uint8_t> samples(static_cast<size_t>(length));
            for (int32_t i = 0; i < length / 4; ++i) {
                // The ramp runs on over frame borders, so a frame given the wrong stretch of
                // samples shows in the decoded sound.
                const int64_t n = offset / 4 + i;
                const auto left = uint16_t(RampLeft(n));
                const auto right = uint16_t(RampRight(n));
                samples[size_t(4 * i)] = uint8_t(left), samples[size_t(4 * i + 1)] = uint8_t(left >> 8);
                samples[size_t(4 * i + 2)] = uint8_t(right), samples[size_t(4 * i + 3)] = uint8_t(right >> 8);
            }
            packer.WriteAudio(bytes.data() + frameBytes * size_t(f), samples.data(), length);
            total += length / 4;
        }
        // The temporary stream closes at the end of the statement, so the file is complete before
        // ffprobe reads it.
        std::ofstream(packed, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

        const std::string probe =
            playertest::RunTool("ffprobe -v error -f dv -select_streams a:0 -show_entries "
                                "stream=sample_rate,channels -of csv=p=0 '" +
                                    packed + "'",
                                &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(probe, std::to_string(row.rate) + ",2\n");
        // Each stream's samples, decoded in one run.
        const std::vector<std::string> streams = row.rate == 48000
                                                     ? std::vector<std::string>{"0:a:0"}
                                                     : std::vector<std::string>{"0:a:0", "0:a:1"};
        std::vector<std::string> outputs;
        // At 32 kHz the pair is written in both halves of the frame and ffmpeg gives them as two
        // stereo streams, each of which must hold the whole sound.
        for (const std::string& stream : streams)
            outputs.push_back("-map " + stream + " -f s16le -acodec pcm_s16le");
        const ffmpegoutputs::Outputs decoded =
            ffmpegoutputs::Run("ffmpeg -v error -threads 1 -f dv", packed, outputs, packed + ".decoded");
        for (size_t s = 0; s < streams.size(); ++s) {
            const std::string& stream = streams[s];
            const std::string& pcm = decoded.bytes[s];
            ASSERT_EQ(decoded.status, 0) << stream << ": " << decoded.printed;
            // Two channels of 16 bits make 4 bytes for a pair; a lost or added frame fails here
            // before samples are compared.
            ASSERT_EQ(int64_t(pcm.size()), total * 4) << stream;
            int64_t wrong = 0;
            for (int64_t n = 0; n < total; ++n) {
                const auto left =
                    int16_t(uint16_t(uint8_t(pcm[size_t(4 * n)]) | uint8_t(pcm[size_t(4 * n + 1)]) << 8));
                const auto right =
                    int16_t(uint16_t(uint8_t(pcm[size_t(4 * n + 2)]) | uint8_t(pcm[size_t(4 * n + 3)]) << 8));
                // 16-bit samples come back as sent, 12-bit ones re-quantise to the code written; the
                // codes DV keeps for a lost sample (0x8000, 0x800) the reader turns into silence.
                const auto back = [&row](int16_t decoded, int16_t sent) {
                    if (row.rate == 48000) return sent == -32768 ? decoded == 0 : decoded == sent;
                    const int32_t code = delvar::QuantiseTo12Bits(sent);
                    return code == -2048 ? decoded == 0 : delvar::QuantiseTo12Bits(decoded) == code;
                };
                // Wrong pairs are counted and reported once, so a failure does not print a line
                // for each of thousands of samples.
                wrong += !back(left, RampLeft(n)) || !back(right, RampRight(n));
            }
            EXPECT_EQ(wrong, 0) << stream;
        }
        std::remove(packed.c_str());
    }
}

} // namespace
