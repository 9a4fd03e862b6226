// Tests of the WAV reader: samples delivered in DVD LPCM order equal what ffmpeg's DVD muxer carries,
// chunks around the data, the formats refused with their texts, and damaged headers.
#include "dvd/streams/mpeg/WavStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/platform/io/FileStreams.h"
#include "dvd/streams/tests/WavTestTools.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using wavtest::PrivateStreamPayload;
using wavtest::ReadBytes;

// A WAV reader over bytes held in memory.
struct WavOverBytes {
    // source is given the address of in, so in must be declared first to be constructed before it,
    // and the whole object has to outlive any reader built over source.
    explicit WavOverBytes(const std::vector<uint8_t>& bytes)
        : in(std::string(bytes.begin(), bytes.end())), source(&in, nullptr) {}
    std::istringstream in;
    ios_rt_stream source;
};

// Everything the reader delivers, read in pieces of `piece` bytes through Read.
std::vector<uint8_t> WavReadAll(wav_rt_stream& stream, uint32_t piece = 10007) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(piece);
    // Rewinding first lets a test call this again on the same stream with another piece size and
    // still get everything from the start.
    EXPECT_EQ(stream.SetReadPos(0), 0);
    // A read that returns fewer bytes than asked ends the loop, and its status must still be 0.
    // When the total is a multiple of piece, one more read is needed, which delivers 0 bytes: 12
    // bytes in pieces of 1 take 13 reads.
    for (;;) {
        uint32_t got = 0;
        EXPECT_EQ(stream.Read(buffer.data(), piece, &got), 0);
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        if (got < piece) break;
    }
    return out;
}

// Appends the value least significant byte first, as RIFF numbers are stored: 48000 (0xBB80)
// becomes 80 BB 00 00.
void WavPut32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// The id is copied as exactly four characters, without a terminator. The size field holds the
// body's length without the pad byte that follows an odd body, so a 5-byte body is stored with
// size 5 but takes 14 bytes in all.
void WavChunk(std::vector<uint8_t>& bytes, const char* id, const std::vector<uint8_t>& body) {
    bytes.insert(bytes.end(), id, id + 4);
    WavPut32(bytes, uint32_t(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (body.size() & 1) bytes.push_back(0);
}

// Builds the 16-byte body of a "fmt " chunk: tag, channels, rate, bytes per second, bytes per
// sample period and bits. For 24-bit stereo at 48000 the period is 6 bytes and the byte rate
// 288000.
std::vector<uint8_t> WavFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint16_t align = uint16_t(channels * bits / 8);
    std::vector<uint8_t> f = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(channels), uint8_t(channels >> 8)};
    WavPut32(f, rate);
    WavPut32(f, rate * align);
    f.insert(f.end(), {uint8_t(align), uint8_t(align >> 8), uint8_t(bits), uint8_t(bits >> 8)});
    return f;
}

// RIFF WAVE file of the chunks given, in order.
std::vector<uint8_t> WavFile(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks) {
    // The form type goes into the body first because the RIFF size counts it; the stored size is
    // thus the file's length less 8.
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto& chunk : chunks) WavChunk(body, chunk.first, chunk.second);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    WavPut32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The samples of a WAV file (ffmpeg's or sox's): the bytes after the "data" chunk's header.
std::vector<uint8_t> WavSamples(const std::vector<uint8_t>& file) {
    // Chunks begin at offset 12, after "RIFF", the size and "WAVE". The loop needs a full 8-byte
    // chunk header to go on.
    for (size_t at = 12; at + 8 <= file.size();) {
        // Each byte is widened to 32 bits before the shift, so a top byte of 0x80 or more does not
        // run into the sign bit of an int.
        const uint32_t size = uint32_t(file[at + 4]) | uint32_t(file[at + 5]) << 8 |
                              uint32_t(file[at + 6]) << 16 | uint32_t(file[at + 7]) << 24;
        // The chunk's size is not applied here: everything up to the end of the file is returned,
        // so the samples come out alone only when "data" is the last chunk.
        if (std::string(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + 4)) == "data")
            return std::vector<uint8_t>(file.begin() + std::ptrdiff_t(at + 8), file.end());
        // An odd chunk is followed by a pad byte outside its size; without adding it the next
        // header would be read one byte too early.
        at += 8 + size + (size & 1);
    }
    return {};
}

using WavFiles = wavtest::ToolFolder;

// The same samples take two ways: through ffmpeg's DVD muxer, whose LPCM payload becomes the
// expected bytes, and straight through the reader. Size, format and content must then agree.
TEST_F(WavFiles, SamplesComeInTheOrderOfTheDvdMuxersLpcm) {
    // Two different tones, so that a channel swap shows.
    const std::string tones = "-f lavfi -i 'aevalsrc=0.8*sin(440*2*PI*t)|0.5*sin(1000*2*PI*t):s=48000:d=2'";
    // The 24-bit files are made by sox as wavpcm because ffmpeg writes 24-bit WAV with the
    // extensible tag, which the reader refuses. sampleFormat holds extra encoder options for the
    // DVD run and is empty for 16 bits.
    struct Case {
        const char* name;
        const char* tool;
        std::string make;
        const char* sampleFormat;
        uint32_t bits;
        uint32_t channels;
    };
    // ffmpeg's cases give their output arguments (all made by one run over the tones), sox's the
    // whole command.
    const Case cases[] = {
        {"s16.wav", "ffmpeg", "-c:a pcm_s16le s16.wav", "", 16, 2},
        {"m16.wav", "ffmpeg", "-ac 1 -c:a pcm_s16le m16.wav", "", 16, 1},
        {"s24.wav", "sox", "-n -r 48000 -c 2 -b 24 -t wavpcm s24.wav synth 2 sine 440 sine 1000",
         "-sample_fmt s32", 24, 2},
        {"m24.wav", "sox", "-n -r 48000 -c 1 -b 24 -t wavpcm m24.wav synth 2 sine 440", "-sample_fmt s32", 24,
         1},
    };
    // One ffmpeg run makes the WAV files, one more puts each into a DVD program stream of its own
    // ("s16.wav.mpg" ...); the same bytes as a run each.
    std::string tonesOutputs, inputs, muxes;
    // The index ties the two lists together: input number i is mapped to the i-th output, so
    // inputs and muxes must grow in the same order.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (std::string(c.tool) == "ffmpeg")
            tonesOutputs += " " + c.make;
        else
            Make(c.tool, c.make);
        inputs += std::string(" -i ") + c.name;
        muxes +=
            " -map " + std::to_string(i) + " -c:a pcm_dvd " + c.sampleFormat + " -f dvd " + c.name + ".mpg";
    }
    // The WAV files must all exist before the second run, which takes them as its inputs.
    Make("ffmpeg", "-v error -y " + tones + tonesOutputs);
    Make("ffmpeg", "-v error -y" + inputs + muxes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The DVD LPCM substream 0xA0, after its 7-byte header (substream, frame count, first
        // access unit, emphasis/frame number, quantisation/rate/channels, dynamic range).
        const std::vector<uint8_t> expected =
            PrivateStreamPayload(ReadBytes(File((std::string(c.name) + ".mpg").c_str())), 0xA0, 7);
        // Two seconds of samples, for example 2 * 48000 * 2 * 3 = 576000 bytes for 24-bit stereo.
        // This stops the test early if the payload is cut short, since the positioned read below
        // indexes into expected.
        ASSERT_EQ(expected.size(), 2u * 48000 * c.channels * (c.bits / 8));

        std::ifstream in(File(c.name), std::ios::binary);
        ios_rt_stream source(&in, nullptr);
        wav_rt_stream wav(&source);
        EXPECT_EQ(wav.GetSampleRate(), 48000u);
        EXPECT_EQ(wav.GetBitsPerSample(), c.bits);
        EXPECT_EQ(wav.GetChannels(), c.channels);
        int64_t size = 0;
        EXPECT_EQ(wav.GetSize(&size), 0);
        EXPECT_EQ(size, int64_t(expected.size()));
        EXPECT_TRUE(WavReadAll(wav) == expected);
        // The default piece of 10007 bytes is no multiple of a group, so reads end inside groups;
        // 196608 is a multiple of every group size used here (4, 6, 8 and 12).
        EXPECT_TRUE(WavReadAll(wav, 65536 * 3) == expected);
        // A read at a later group boundary (through the positioned read) sees the same bytes.
        const uint32_t group = 2 * c.channels * c.bits / 8;
        const int64_t at = int64_t(group) * 40001;
        std::vector<uint8_t> piece(100);
        uint32_t got = 0;
        EXPECT_EQ(wav.ReadAt(at, piece.data(), 100, &got), 0);
        EXPECT_EQ(got, 100u);
        EXPECT_TRUE(std::equal(piece.begin(), piece.end(), expected.begin() + at));
    }
}

// In the input the high digit of a byte names the sample and the low digit its place, 0 being
// least significant. A group delivers the upper two bytes of each sample, high byte first (02 01,
// 12 11 ...), then all the low bytes (00 10 ...). In mono a group is two samples, so 6 bytes.
TEST(Wav, A24BitGroupIsSplitIntoUpperAndLowBytes) {
    const std::vector<uint8_t> stereo = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12,
                                         0x20, 0x21, 0x22, 0x30, 0x31, 0x32};
    WavOverBytes s(WavFile({{"fmt ", WavFormat(1, 2, 48000, 24)}, {"data", stereo}}));
    wav_rt_stream wavStereo(&s.source);
    EXPECT_EQ(WavReadAll(wavStereo),
              (std::vector<uint8_t>{0x02, 0x01, 0x12, 0x11, 0x22, 0x21, 0x32, 0x31, 0x00, 0x10, 0x20, 0x30}));
    const std::vector<uint8_t> mono = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12};
    WavOverBytes m(WavFile({{"fmt ", WavFormat(1, 1, 44100, 24)}, {"data", mono}}));
    wav_rt_stream wavMono(&m.source);
    EXPECT_EQ(WavReadAll(wavMono), (std::vector<uint8_t>{0x02, 0x01, 0x12, 0x11, 0x00, 0x10}));
}

// The delivered order is 2 1 4 3 6 5 8 7 10 9 and so on, with positions counted in that order and
// not in the file's. Position 2 lies inside the first 8-byte group and gives 4 3 6 5 8, running
// into the second. A read at or across the end returns 0 with a smaller count.
TEST(Wav, ReadsFromInsideAGroupStartAtThePositionAsked) {
    const std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    WavOverBytes w(WavFile({{"fmt ", WavFormat(1, 2, 48000, 16)}, {"data", samples}}));
    wav_rt_stream wav(&w.source);
    std::vector<uint8_t> piece(5);
    uint32_t got = 0;
    EXPECT_EQ(wav.ReadAt(2, piece.data(), 5, &got), 0);
    EXPECT_EQ(piece, (std::vector<uint8_t>{4, 3, 6, 5, 8}));
    EXPECT_EQ(wav.ReadAt(14, piece.data(), 5, &got), 0);
    EXPECT_EQ(got, 2u); // the end of the data
    EXPECT_EQ(wav.ReadAt(16, piece.data(), 5, &got), 0);
    EXPECT_EQ(got, 0u);
    // Starts at 1 so that the check below proves the refused write set it to 0.
    uint32_t written = 1;
    EXPECT_EQ(wav.Write(piece.data(), 5, &written), -1);
    EXPECT_EQ(written, 0u);
}

TEST_F(WavFiles, ListBeforeDataIsSkippedAndAfterItDeliveredAsSamples) {
    Make("ffmpeg", "-v error -y -f lavfi -i 'aevalsrc=sin(440*2*PI*t)|0.5*sin(1000*2*PI*t):s=48000:d=0.5' "
                   "-c:a pcm_s16le x.wav");
    const std::vector<uint8_t> samples = WavSamples(ReadBytes(File("x.wav")));
    ASSERT_EQ(samples.size(), 96000u);
    // These are 17 bytes, so WavChunk adds a pad byte and the reader has to step over 18 to find
    // the next chunk.
    const std::vector<uint8_t> before = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 5,
                                         0,   0,   0,   't', 'e', 's', 't', 0};
    // After the data: a LIST chunk of 24 bytes in all, a whole number of 8-byte groups.
    std::vector<uint8_t> after = {'L', 'I', 'S', 'T', 16, 0, 0, 0};
    for (uint8_t i = 0; i < 16; ++i) after.push_back(uint8_t(0x40 + i));
    std::vector<uint8_t> data = samples;
    data.insert(data.end(), after.begin(), after.end());
    // The data chunk is appended by hand after WavFile has stored the RIFF size, so that size
    // covers only the LIST and format chunks. The reader is still expected to deliver what lies
    // beyond it.
    std::vector<uint8_t> file = WavFile({{"LIST", before}, {"fmt ", WavFormat(1, 2, 48000, 16)}});
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    // The size names the samples alone, although 24 more bytes follow. All of them are expected in
    // the output, so the reader takes the data to run to the end of the file.
    WavPut32(file, uint32_t(samples.size()));
    file.insert(file.end(), data.begin(), data.end());

    std::vector<uint8_t> expected = data;
    // 16-bit samples only have their two bytes exchanged, low byte first in the file and high byte
    // first in LPCM; the trailing chunk is swapped just the same.
    for (size_t i = 0; i + 1 < expected.size(); i += 2) std::swap(expected[i], expected[i + 1]);
    WavOverBytes w(file);
    wav_rt_stream wav(&w.source);
    // RIFF header 12, LIST header 8 and padded body 18, format header 8 and body 16, data header
    // 8: 70 in all.
    EXPECT_EQ(wav.GetDataStart(), 12 + 8 + 18 + 8 + 16 + 8);
    EXPECT_TRUE(WavReadAll(wav) == expected);
}

TEST_F(WavFiles, FormatsOutsideDvdLpcmAreRefusedWithTheirTexts) {
    struct Case {
        const char* name;
        const char* tool;
        std::string make;
        const char* raised;
    };
    // ffmpeg's cases give their output arguments (all made by one run over the tone), sox's the whole
    // command.
    const Case cases[] = {
        {"r32.wav", "ffmpeg", "-t 0.2 -ac 2 -ar 32000 -c:a pcm_s16le r32.wav",
         "DVer -26203 Only 48KHz or 44.1kHz sample rate is supported."},
        {"u8.wav", "ffmpeg", "-t 0.2 -ac 2 -c:a pcm_u8 u8.wav",
         "DVer -26202 Only 16-bit & 24-bit wav streams are supported."},
        {"c3.wav", "sox", "-n -r 48000 -c 3 -b 16 -t wavpcm c3.wav synth 0.2 sine 440",
         "DVer -26204 Only mono and stereo streams are supported."},
        {"ext24.wav", "ffmpeg", "-t 0.2 -ac 2 -c:a pcm_s24le ext24.wav",
         "DVer -26207 Unsupported wav encoding format."},
    };
    std::string toneOutputs;
    for (const Case& c : cases) {
        if (std::string(c.tool) == "ffmpeg")
            toneOutputs += " " + c.make;
        else
            Make(c.tool, c.make);
    }
    Make("ffmpeg", "-v error -y -f lavfi -i 'sine=frequency=440:sample_rate=48000'" + toneOutputs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "ext24.wav") {
            const std::vector<uint8_t> bytes = ReadBytes(File(c.name));
            ASSERT_GT(bytes.size(), 22u);
            // With the format chunk first, its body starts at 12 + 8 = 20, where the tag lies low
            // byte first. The check proves that the refusal below comes from the extensible tag.
            EXPECT_EQ(bytes[20] | bytes[21] << 8, 0xFFFE); // ffmpeg writes the extensible format
        }
        std::ifstream in(File(c.name), std::ios::binary);
        ios_rt_stream source(&in, nullptr);
        // The refusal is raised by the constructor, so building the reader inside the lambda is
        // all it takes.
        EXPECT_EQ(wavtest::Raised([&] { wav_rt_stream wav(&source); }), c.raised);
    }
}

TEST(Wav, DamagedHeadersAreRefused) {
    const std::vector<uint8_t> format = WavFormat(1, 2, 48000, 16);
    std::vector<uint8_t> pastEnd = WavFile({{"fmt ", format}});
    // The size bytes F0 FF FF 7F read as 0x7FFFFFF0, while only two bytes follow the chunk's
    // header.
    pastEnd.insert(pastEnd.end(), {'j', 'u', 'n', 'k', 0xF0, 0xFF, 0xFF, 0x7F, 0, 0});
    std::vector<uint8_t> notRiff = WavFile({{"fmt ", format}, {"data", {1, 2, 3, 4}}});
    notRiff[3] = 'X';
    std::vector<uint8_t> notWave = WavFile({{"fmt ", format}, {"data", {1, 2, 3, 4}}});
    notWave[8] = 'w';
    std::vector<uint8_t> shortFormat = format;
    // Fourteen bytes end just before the bits per sample field.
    shortFormat.resize(14);
    const std::vector<uint8_t> cases[] = {
        {},                                                       // empty
        {'R', 'I', 'F', 'F', 4, 0},                               // cut inside the header
        notRiff,                                                  // not RIFF
        notWave,                                                  // not WAVE
        WavFile({{"data", {1, 2, 3, 4}}, {"fmt ", format}}),      // data before the format
        WavFile({{"fmt ", shortFormat}, {"data", {1, 2, 3, 4}}}), // format chunk too short
        WavFile({{"fmt ", format}}),                              // no data chunk
        pastEnd,                                                  // a chunk past the end of the file
    };
    int index = 0;
    for (const auto& bytes : cases) {
        SCOPED_TRACE(index++);
        WavOverBytes w(bytes);
        // Only the first 11 characters, the error code, are compared; the rest of the text is left
        // open.
        EXPECT_EQ(wavtest::Raised([&] { wav_rt_stream wav(&w.source); }).substr(0, 11), "DVer -26207");
    }
    // A null source is refused with a different kind of error, not as a damaged file.
    EXPECT_EQ(wavtest::Raised([] { wav_rt_stream wav(nullptr); }).substr(0, 6), "KVer 1");
}

// A source whose reads fail with -36 beyond a position.
class WavFailingSource : public file_rt_stream {
public:
    WavFailingSource(std::vector<uint8_t> bytes, int64_t failFrom)
        : bytes_(std::move(bytes)), failFrom_(failFrom) {}
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        *got = 0;
        // The end of the request decides, not its start: with failFrom_ at 100 a read ending at
        // 100 succeeds, while one from 90 for 20 bytes fails as a whole and delivers nothing.
        if (pos + n > failFrom_) return -36;
        const int64_t count = std::min<int64_t>(n, std::max<int64_t>(int64_t(bytes_.size()) - pos, 0));
        std::copy_n(bytes_.begin() + pos, count, static_cast<uint8_t*>(buf));
        *got = uint32_t(count);
        // A read cut by the end of the bytes reports kStreamNoMoreData, yet got still holds the
        // count that was copied.
        return count < n ? kStreamNoMoreData : kStreamOK;
    }
    int32_t WriteAt(int64_t, const void*, uint32_t, uint32_t* written) override {
        *written = 0;
        return -1;
    }
    int32_t GetSize(int64_t* size) override {
        *size = int64_t(bytes_.size());
        return 0;
    }
    int32_t SetSize(int64_t) override { return -1; }

private:
    std::vector<uint8_t> bytes_;
    int64_t failFrom_;
};

TEST(Wav, ReadErrorsOfTheSourceAreRaisedWithTheirCode) {
    // The file is 108 bytes with samples from 44 on. The constructor must stay below 100, as an
    // error there would escape the test. The 8 bytes asked for lie at 44 to 51, so the expected
    // error relies on the reader requesting a larger block from its source, past 100.
    WavFailingSource source(
        WavFile({{"fmt ", WavFormat(1, 2, 48000, 16)}, {"data", std::vector<uint8_t>(64)}}), 100);
    wav_rt_stream wav(&source);
    std::vector<uint8_t> buffer(8);
    uint32_t got = 0;
    EXPECT_EQ(wavtest::Raised([&] { (void)wav.ReadAt(0, buffer.data(), 8, &got); }).substr(0, 8), "DVer -36");
}

} // namespace

namespace {

// A WAV file whose "data" chunk holds exactly `data` to the end of the file (no pad byte).
std::vector<uint8_t> WavWithData(const std::vector<uint8_t>& format, const std::vector<uint8_t>& data) {
    // The data is appended here and not through WavChunk, whose pad byte would count as a sample
    // byte: {1, 2, 3} would become 4 bytes, a whole 16-bit stereo period, where the case expects
    // none.
    std::vector<uint8_t> file = WavFile({{"fmt ", format}});
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    WavPut32(file, uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

TEST(Wav, OddLengthsDeliverEveryWholeSamplePeriodAndGetSizeSaysSo) {
    // delivered holds whole sample periods only: 13 bytes of 16-bit stereo give 13 / 4 = 3
    // periods, so 12 bytes, and 11 bytes of 24-bit stereo give one period of 6.
    struct Case {
        const char* name;
        uint16_t bits;
        uint16_t channels;
        std::vector<uint8_t> data;
        std::vector<uint8_t> delivered;
    };
    const Case cases[] = {
        {"16-bit stereo, 3 periods",
         16,
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11}},
        {"16-bit mono, 1 period", 16, 1, {1, 2}, {2, 1}},
        {"16-bit stereo, 3 periods and a stray byte",
         16,
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         {2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11}},
        // A group, then the lone period in the same layout: upper two bytes of each sample, most
        // significant first, then the low bytes.
        {"24-bit stereo, 3 periods",
         24,
         2,
         {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x21, 0x22, 0x30, 0x31, 0x32, 0x40, 0x41, 0x42, 0x50,
          0x51, 0x52},
         {0x02, 0x01, 0x12, 0x11, 0x22, 0x21, 0x32, 0x31, 0x00, 0x10, 0x20, 0x30, 0x42, 0x41, 0x52, 0x51,
          0x40, 0x50}},
        {"24-bit mono, 3 periods",
         24,
         1,
         {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x21, 0x22},
         {0x02, 0x01, 0x12, 0x11, 0x00, 0x10, 0x22, 0x21, 0x20}},
        {"24-bit stereo, 1 period and 5 stray bytes",
         24,
         2,
         {0x40, 0x41, 0x42, 0x50, 0x51, 0x52, 9, 9, 9, 9, 9},
         {0x42, 0x41, 0x52, 0x51, 0x40, 0x50}},
        {"16-bit stereo, less than a period", 16, 2, {1, 2, 3}, {}},
        {"24-bit mono, no data", 24, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavOverBytes w(WavWithData(WavFormat(1, c.channels, 48000, c.bits), c.data));
        wav_rt_stream wav(&w.source);
        int64_t size = -1;
        EXPECT_EQ(wav.GetSize(&size), 0);
        EXPECT_EQ(size, int64_t(c.delivered.size()));
        // Pieces of 1 and 5 bytes make reads start and stop inside groups, including the shorter
        // last one.
        for (uint32_t piece : {1u, 5u, 10007u}) EXPECT_EQ(WavReadAll(wav, piece), c.delivered) << piece;
        // From every position (inside groups too) to the end and past it.
        for (size_t at = 0; at <= c.delivered.size() + 1; ++at) {
            // The buffer is longer than the longest case (18 bytes), so each read reaches the end;
            // got starts at 99 to show that it is set even when nothing is left.
            std::vector<uint8_t> piece(32, 0xEE);
            uint32_t got = 99;
            EXPECT_EQ(wav.ReadAt(int64_t(at), piece.data(), 32, &got), 0);
            // The comparison comes first because at goes one past the end, where the unsigned
            // subtraction would wrap.
            const size_t left = at < c.delivered.size() ? c.delivered.size() - at : 0;
            ASSERT_EQ(got, left) << at;
            if (left > 0) {
                EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + std::ptrdiff_t(left),
                                       c.delivered.begin() + std::ptrdiff_t(at)))
                    << at;
            }
        }
    }
}

TEST_F(WavFiles, AnOddNumberOfSamplePeriodsEndsAsInTheDvdMuxersLpcm) {
    // 48001 periods; ffmpeg's DVD muxer carries every one of them for 16-bit stereo samples.
    Make("sox", "-n -r 48000 -c 2 -b 16 -t wavpcm s16.wav synth 48001s sine 440 sine 1000");
    Make("ffmpeg", "-v error -y -i s16.wav -threads 1 -c:a pcm_dvd -f dvd s16.wav.mpg");
    const std::vector<uint8_t> expected = PrivateStreamPayload(ReadBytes(File("s16.wav.mpg")), 0xA0, 7);
    ASSERT_EQ(expected.size(), 48001u * 4);
    std::ifstream in(File("s16.wav"), std::ios::binary);
    ios_rt_stream source(&in, nullptr);
    wav_rt_stream wav(&source);
    int64_t size = 0;
    EXPECT_EQ(wav.GetSize(&size), 0);
    EXPECT_EQ(size, int64_t(expected.size()));
    EXPECT_TRUE(WavReadAll(wav) == expected);
}

} // namespace
