// The PCM swapper and its filter, and the linear-interpolation rate converter: configuration checks,
// byte layouts (24-bit against ffmpeg's DVD linear PCM), stream errors, and the converter against a
// plain reference at odd block sizes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/transcode/pipes/PCMSwapper.h"
#include "dvd/transcode/pipes/SampleConverters.h"
#include "dvd/transcode/tests/PipesTestSupport.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

using namespace TesmarPipes;
using pipestest::Raised;

namespace {

// Checks the PCM byte swapper, the linear-interpolation rate converter and the filters around them
// by pushing known bytes through in-memory streams and comparing what comes out. Small rings stand
// between the test and the code, so a test decides how much input is waiting and how much room the
// output has. Expected values come from hand-written layouts, from ffmpeg, or from a simple
// floating-point reference that the converter must match sample for sample. The last test joins a
// pass-through, the converter and the swapper in one net and compares the result with ffmpeg's
// samples put through that reference.
std::vector<uint8_t> RingBytes(ring_rt_stream& ring) {
    std::vector<uint8_t> bytes(size_t(ring.GetDataAvailable()));
    uint32_t got = 0;
    EXPECT_EQ(ring.Read(bytes.data(), uint32_t(bytes.size()), &got), 0);
    bytes.resize(got);
    return bytes;
}

// An ASSERT needs a function returning void and leaves only this helper, so after a failed write
// the calling test still goes on. The stream must have room for all the bytes at once.
void PutBytes(rt_stream& stream, const std::vector<uint8_t>& bytes) {
    uint32_t written = 0;
    ASSERT_EQ(stream.Write(bytes.data(), uint32_t(bytes.size()), &written), 0);
    ASSERT_EQ(written, bytes.size());
}

// The standard fixes the sequence mt19937 gives for a seed, so the bytes are the same on every
// platform; each keeps the low eight bits of one draw.
std::vector<uint8_t> SeededBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) b = uint8_t(random());
    return bytes;
}

// The swapper's checks in their order, with the raised error and, where there is one, the text.
struct SwapperConfigCase {
    int32_t rate, bits, channels;
    bool grouped;
    const char* raised;
    // An empty text means that only the error code is compared.
    const char* text;
    // In bytes; 0 for refused configurations, where the test's variable keeps its starting value.
    int32_t unitSize;
};
// A unit is two frames: 2 x 2 channels x 2 bytes = 8, mono 16-bit 4, stereo 24-bit 12. Rows with
// several wrong values fix the order of the checks: 22050/8/5 is wrong in all three and reports
// the rate, 48000/20/5 reports the bits before the channels.
const SwapperConfigCase kSwapperConfigCases[] = {
    {48000, 16, 2, false, "no error", "", 8},
    {44100, 16, 1, false, "no error", "", 4},
    {48000, 24, 2, false, "no error", "", 12},
    {22050, 8, 5, false, "KV_X DVer -26203", "Only 48KHz or 44.1kHz sample rate is supported.", 0},
    {48000, 20, 5, false, "KV_X DVer -26202", "Only 16-bit and 24-bit streams are supported.", 0},
    {48000, 24, 1, false, "KV_X DVer -1", "", 0},
    {48000, 16, 1, true, "KV_X DVer -1", "", 0},
    {44100, 16, 6, false, "KV_X DVer -26204", "Only mono and stereo streams are supported.", 0},
    {44100, 16, 0, false, "KV_X DVer -26204", "Only mono and stereo streams are supported.", 0},
};

TEST(PCMSwapper, ChecksTheConfigurationInOrder) {
    for (const auto& c : kSwapperConfigCases) {
        SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.bits) + "/" +
                     std::to_string(c.channels));
        int32_t unit = 0;
        // A throwing constructor ends the lambda before the assignment, so unit stays 0 for the
        // refused rows.
        EXPECT_EQ(Raised([&] { unit = PCMSwapper(c.rate, c.bits, c.channels, c.grouped).GetUnitSize(); }),
                  c.raised);
        EXPECT_EQ(unit, c.unitSize);
        // Raised gives the domain and code but not the text, so the swapper is built a second time
        // to read what().
        if (*c.text != '\0') {
            try {
                PCMSwapper(c.rate, c.bits, c.channels, c.grouped);
            } catch (const KV_X& error) {
                EXPECT_STREQ(error.what(), c.text);
            }
        }
    }
}

TEST(PCMSwapper, SixteenBitSwapsEverySample) {
    ring_rt_stream in(64), out(64);
    PutBytes(in, {1, 2, 3, 4, 5, 6, 7, 8});
    // The count is an upper limit in units, not a demand: 8 bytes are one unit, so the answer is 1
    // and not 100.
    EXPECT_EQ(PCMSwapper(48000, 16, 2, false).Copy(&in, &out, 100), 1);
    EXPECT_EQ(RingBytes(out), (std::vector<uint8_t>{2, 1, 4, 3, 6, 5, 8, 7}));
}

TEST(PCMSwapper, TwentyFourBitUnitFollowsTheDvdLayout) {
    std::vector<uint8_t> unit(12);
    // Every byte holds its own position, 0xA0 for the first to 0xAB for the last, so the result
    // shows directly where each one went.
    for (size_t i = 0; i < unit.size(); ++i) unit[i] = uint8_t(0xA0 + i);
    EXPECT_EQ(PCMSwapper(48000, 24, 2, false).SwapUnits(unit.data(), 1), 1);
    // The input is four little-endian samples, the first being A0 A1 A2 with A2 its high byte. The
    // output has the high and middle bytes of all four (A2 A1, A5 A4, A8 A7, AB AA), then their
    // four low bytes A0 A3 A6 A9.
    EXPECT_EQ(unit,
              (std::vector<uint8_t>{0xA2, 0xA1, 0xA5, 0xA4, 0xA8, 0xA7, 0xAB, 0xAA, 0xA0, 0xA3, 0xA6, 0xA9}));
}

// Whole units only: a tail shorter than a unit stays unread, and the count bounds the units taken.
TEST(PCMSwapper, MovesWholeUnitsUpToTheCount) {
    struct Case {
        size_t inputBytes;
        int64_t count;
        int64_t units;
        int64_t left;
    };
    // With units of 8 bytes, 15 bytes give one unit and leave 7, and 64 bytes with a count of 3
    // leave 64 - 24 = 40. A negative count acts like 0. The last row moves 5000 units in a single
    // call.
    for (const Case c : {Case{7, 10, 0, 7}, Case{15, 10, 1, 7}, Case{64, 3, 3, 40}, Case{64, 0, 0, 64},
                         Case{64, -5, 0, 64}, Case{40000, 100000, 5000, 0}}) {
        SCOPED_TRACE(c.inputBytes);
        ring_rt_stream in(65536), out(65536);
        const auto bytes = SeededBytes(c.inputBytes, 7);
        PutBytes(in, bytes);
        EXPECT_EQ(PCMSwapper(44100, 16, 2, false).Copy(&in, &out, c.count), c.units);
        EXPECT_EQ(in.GetDataAvailable(), c.left);
        const auto converted = RingBytes(out);
        ASSERT_EQ(converted.size(), size_t(c.units) * 8);
        // i ^ 1 flips the lowest bit and so names the other byte of the same sample: 0 and 1 trade
        // places, as do 2 and 3.
        for (size_t i = 0; i < converted.size(); ++i) EXPECT_EQ(converted[i], bytes[i ^ 1]) << i;
    }
}

TEST(PCMSwapper, StreamFailuresRaiseTheirCodes) {
    const auto bytes = SeededBytes(80, 3);
    // A limit is the number of bytes that pass before the stream fails, and INT64_MAX leaves that
    // side working. With code 0 the stream just comes up short.
    struct Case {
        const char* name;
        int64_t readLimit;
        int32_t readCode;
        int64_t writeLimit;
        int32_t writeCode;
        const char* raised;
        const char* text;
        size_t keptBytes;
    };
    // A stream that fails with its own code has that code raised unchanged (-39, -34); a transfer
    // that is merely short gets the swapper's code, -26207 for reading and -26206 for writing. The
    // input is ten units, 80 bytes, so the short write stops after 60 of them, while a failed read
    // lets nothing reach the output.
    const Case cases[] = {
        {"short read", 20, 0, INT64_MAX, 0, "KV_X DVer -26207", "Error reading wav data", 0},
        {"failed read", 0, -39, INT64_MAX, 0, "KV_X DVer -39", "Error reading wav data", 0},
        {"short write", INT64_MAX, 0, 60, 0, "KV_X DVer -26206", "Error writing wav data", 60},
        {"failed write", INT64_MAX, 0, 0, -34, "KV_X DVer -34", "Error writing wav data", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream in(bytes), out;
        in.FailReadsAt(c.readLimit, c.readCode);
        out.FailWritesAt(c.writeLimit, c.writeCode);
        PCMSwapper swapper(48000, 16, 2, false);
        EXPECT_EQ(Raised([&] { swapper.Copy(&in, &out, 100); }), c.raised);
        try {
            swapper.Copy(&in, &out, 100);
        } catch (const KV_X& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
        EXPECT_EQ(out.Data().size(), c.keptBytes);
    }
}

// Walks a DVD program stream and joins the sample bytes of its linear PCM packets.
std::vector<uint8_t> LpcmPayload(const std::string& file) {
    std::vector<uint8_t> payload;
    size_t i = 0;
    const auto at = [&](size_t k) { return uint8_t(file[k]); };
    while (i + 4 <= file.size()) {
        // Without the start code prefix 00 00 01 the walk moves on by one byte, so it finds its
        // place again after bytes that belong to no packet.
        if (at(i) != 0 || at(i + 1) != 0 || at(i + 2) != 1) {
            ++i;
            continue;
        }
        const uint8_t id = at(i + 3);
        // A pack header has no length field: it is 14 bytes, plus the stuffing bytes counted in
        // the low three bits of its last byte.
        if (id == 0xBA) {
            i += 14 + (at(i + 13) & 7);
            continue;
        }
        // 0xB9 is the program end code. The second test makes sure that both length bytes can be
        // read.
        if (id == 0xB9 || i + 6 > file.size()) break;
        // Big-endian, and counted from the byte after the field, hence the 6 in the end position.
        // The minimum keeps a packet cut off by the end of the file inside the buffer.
        const size_t length = size_t(at(i + 4)) << 8 | at(i + 5);
        const size_t end = std::min(file.size(), i + 6 + length);
        if (id == 0xBD) {
            // Byte 8 of the packet counts the optional header bytes that follow it. With 5 of them
            // the payload starts at i + 14, and after the 7 bytes of sub-stream number and audio
            // header the samples start at i + 21.
            const size_t data = i + 9 + at(i + 8);
            // 0xBD packets carry other private data too; linear PCM has the sub-stream numbers
            // 0xA0 to 0xA7, which the mask reduces to 0xA0.
            if (data + 7 <= end && (at(data) & 0xF8) == 0xA0)
                payload.insert(payload.end(), file.begin() + long(data + 7), file.begin() + long(end));
        }
        // Jumping to the packet's end, whatever its kind, keeps sample bytes that happen to look
        // like a start code from being parsed.
        i = end;
    }
    return payload;
}

TEST(PCMSwapper, TwentyFourBitOutputEqualsFfmpegDvdLinearPcm) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    std::string pattern = (std::filesystem::temp_directory_path() / "pcmswapXXXXXX").string();
    // mkdtemp overwrites the X characters in place, so pattern holds the real folder name only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    // 4000 units of 12 bytes, or 8000 stereo frames. Random bytes make a misplaced byte show up as
    // a difference.
    const auto raw = SeededBytes(12 * 4000, 24);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before ffmpeg reads it.
    std::ofstream((folder / "x.raw").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    int status = -1;
    const std::string errors = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f s24le -ar 48000 -ac 2 -i '" + (folder / "x.raw").string() +
            "' -threads 1 -c:a pcm_dvd -sample_fmt s32 -f dvd '" + (folder / "x.vob").string() + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << errors;
    std::ifstream vob((folder / "x.vob").string(), std::ios::binary);
    const auto theirs = LpcmPayload(std::string(streamrest::ReadRest(vob)));
    std::filesystem::remove_all(folder);

    MemoryStream in(raw), out;
    EXPECT_EQ(PCMSwapper(48000, 24, 2, false).Copy(&in, &out, 1 << 20), 4000);
    // Sizes first: a packet missed by the walk is then reported as a length and not as differing
    // samples.
    ASSERT_EQ(theirs.size(), raw.size());
    // EXPECT_TRUE over the comparison keeps a failure from printing 48000 bytes twice.
    EXPECT_TRUE(out.Data() == theirs);
}

TEST(PCMSampleSwapper, FilterPassesCountAndRaisesSwapperErrors) {
    // The filter takes bits before rate, the reverse of PCMSwapper. Swapped arguments still
    // compile, as both are integers.
    EXPECT_EQ(Raised([] { PCMSampleSwapper(16, 32000, 2, false); }), "KV_X DVer -26203");
    PCMSampleSwapper swapper(16, 48000, 1, false);
    EXPECT_EQ(swapper.Process(OpenTickler(), 10), 0); // unconnected
    ring_rt_stream in(64), out(64);
    swapper.input.stream = &in;
    swapper.output.stream = &out;
    // Mono 16-bit units are 4 bytes, so nine bytes are two units and one byte over. The first call
    // is held to one unit, the second takes the other, and the odd byte stays in the ring.
    PutBytes(in, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(swapper.Process(OpenTickler(), 1), 1);
    EXPECT_EQ(swapper.Process(OpenTickler(), kProcessAll), 1);
    EXPECT_EQ(RingBytes(out), (std::vector<uint8_t>{2, 1, 4, 3, 6, 5, 8, 7}));
    EXPECT_EQ(in.GetDataAvailable(), 1);
}

// ---- rate converter ----

std::string WhatSetRatesRaises(uint32_t from, uint32_t to) {
    // The converter lives inside the lambda, so every call starts from a fresh one and no earlier
    // rates can play a part.
    return Raised([&] {
        SRClinterp converter;
        converter.SetRates(from, to);
    });
}

TEST(SRClinterp, RefusesEqualRatesAndRatesFrom65535) {
    EXPECT_EQ(WhatSetRatesRaises(48000, 48000), "other: SRClinterp::Prepare - rates must be different");
    EXPECT_EQ(WhatSetRatesRaises(65535, 48000),
              "other: SRClinterp::Prepare - rates must be less than 65535 Hz");
    EXPECT_EQ(WhatSetRatesRaises(48000, 65535),
              "other: SRClinterp::Prepare - rates must be less than 65535 Hz");
    // 65534 is the highest rate accepted.
    EXPECT_EQ(WhatSetRatesRaises(65534, 48000), "no error");
    // Raised shows standard exceptions only as "other:" and their text, so the exception types are
    // checked separately here.
    EXPECT_THROW(SRClinterp().SetRates(1, 1), std::invalid_argument);
    EXPECT_THROW(SRClinterp().SetRates(70000, 1), std::out_of_range);
}

TEST(SRClinterp, StepIsTheRateRatioIn65536ths) {
    struct Case {
        uint32_t from, to, step, fraction;
    };
    // The ratio from/to is split into whole source frames and a rounded fraction: 48000/44100 =
    // 1.08844 gives 1 and 0.08844 x 65536 = 5796, and 44100/48000 = 0.91875 gives 0 and 60211. An
    // exact ratio such as 2 has fraction 0.
    for (const Case c : {Case{44100, 48000, 0, 60211}, Case{48000, 44100, 1, 5796},
                         Case{32000, 48000, 0, 43691}, Case{48000, 24000, 2, 0}}) {
        SRClinterp converter;
        converter.SetRates(c.from, c.to);
        converter.SetCount(2);
        converter.Start();
        EXPECT_EQ(converter.GetStep(), c.step) << c.from << "->" << c.to;
        EXPECT_EQ(converter.GetStepFraction(), c.fraction) << c.from << "->" << c.to;
    }
}

TEST(SRClinterp, InputConnectionMustHoldWholeFrames) {
    // A frame is 2 bytes per channel. 92162 is no multiple of 4, and 92166 divides by 2 for mono
    // but not by 12 for six channels.
    for (const auto& [size, channels, raised] : {std::tuple{92160, 2u, "no error"},
                                                 std::tuple{92162, 2u,
                                                            "other: SRC source buffer size not a modulo for "
                                                            "sample size and channels"},
                                                 std::tuple{92166, 1u, "no error"},
                                                 std::tuple{92166, 6u,
                                                            "other: SRC source buffer size not a modulo for "
                                                            "sample size and channels"}}) {
        FilterNetSync net;
        auto* source = new PassthroughFilter;
        auto* converter = new SRClinterp;
        converter->SetRates(44100, 48000);
        converter->SetCount(channels);
        net.AddFilter(source, true);
        net.AddFilter(converter, true);
        net.Connect(source->output, converter->input, size, false);
        // Connect stands outside Raised, so the size is refused when the net starts, not when the
        // pins are joined.
        EXPECT_EQ(Raised([&] { net.Start(); }), raised) << size;
    }
}

// Rates and channels set, pins pointed at the streams, started.
void StartConverter(SRClinterp& converter, uint32_t from, uint32_t to, uint32_t channels, rt_stream* in,
                    rt_stream* out) {
    // Rates and channel count come before Start, which needs both. The pins hold plain pointers,
    // so the caller keeps both streams alive while the converter runs.
    converter.SetRates(from, to);
    converter.SetCount(channels);
    converter.input.stream = in;
    converter.output.stream = out;
    converter.Start();
}

// The first call with count 1 takes one frame and writes it unchanged.
TEST(SRClinterp, FirstOutputFrameIsTheFirstInputFrame) {
    ring_rt_stream in(4096), out(4096);
    SRClinterp converter;
    StartConverter(converter, 44100, 48000, 2, &in, &out);
    // Two little-endian stereo frames: 0x1234 and -52, then 16384 and -16384.
    PutBytes(in, {0x34, 0x12, 0xCC, 0xFF, 0x00, 0x40, 0x00, 0xC0});
    EXPECT_EQ(converter.Process(OpenTickler(), 1), 1);
    // Output 0 lies exactly on the first frame, so the second one has no weight in it.
    EXPECT_EQ(RingBytes(out), (std::vector<uint8_t>{0x34, 0x12, 0xCC, 0xFF}));
}

// Plain reference: output frame k lies k x s / 65536 source frames in, between the frame at the whole
// position and the next, weighted by the fraction; there is an output while that next frame exists.
std::vector<int16_t> ReferenceConvert(const std::vector<int16_t>& in, uint32_t channels, uint32_t from,
                                      uint32_t to) {
    // The ratio is rounded to 65536ths as in the converter's step. An unrounded ratio would drift
    // away from the converter over a long input and the exact comparison would fail.
    const auto s = uint64_t(std::llround(double(from) / double(to) * 65536.0));
    const uint64_t frames = in.size() / channels;
    std::vector<int16_t> out;
    for (uint64_t k = 0;; ++k) {
        // Worked out from k each time, not by adding steps. For 44100 to 48000, s is 60211 and k =
        // 2 gives 120422: position 1, fraction 54886, so t is about 0.84.
        const uint64_t position = k * s / 65536;
        const double t = double(k * s % 65536) / 65536.0;
        // The only way out of the loop. The last input frame serves only as a right-hand
        // neighbour, so an input of one frame or none gives no output.
        if (position + 1 >= frames) break;
        for (uint32_t c = 0; c < channels; ++c) {
            const double value =
                in[(position + 1) * channels + c] * t + in[position * channels + c] * (1.0 - t);
            // The cast cuts toward zero, so 2.7 becomes 2 and -2.7 becomes -2. Rounding to nearest
            // would break the exact match with the converter.
            out.push_back(int16_t(int32_t(value)));
        }
    }
    return out;
}

// Feeds the input through rings of the given sizes in blocks of the given size, draining the output
// between calls, and answers every output sample.
std::vector<int16_t> Convert(const std::vector<int16_t>& samples, uint32_t channels, uint32_t from,
                             uint32_t to, size_t blockBytes, int32_t inRingBytes, int32_t outRingBytes) {
    std::vector<uint8_t> bytes;
    for (int16_t v : samples) {
        // Little-endian, low byte first. Going through uint16_t makes the shift work on the bit
        // pattern of negative samples.
        bytes.push_back(uint8_t(uint16_t(v) & 0xFF));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    ring_rt_stream in(inRingBytes), out(outRingBytes);
    SRClinterp converter;
    StartConverter(converter, from, to, channels, &in, &out);
    std::vector<uint8_t> produced;
    size_t fed = 0;
    // One round without progress does not end the run, only three in a row in which nothing was
    // fed, processed or drained. With tiny rings the converter often stops for lack of room, and
    // the drain lets it go on.
    for (int idle = 0; idle < 3;) {
        // Limited by the ring's free space so that the write is never refused; once all input is
        // fed this is 0 and the rounds only empty the converter.
        const size_t n = std::min({blockBytes, bytes.size() - fed, size_t(in.GetFreeSpace())});
        uint32_t written = 0;
        EXPECT_EQ(in.Write(bytes.data() + fed, uint32_t(n), &written), 0);
        fed += written;
        const int64_t done = converter.Process(OpenTickler(), kProcessAll);
        const auto drained = RingBytes(out);
        produced.insert(produced.end(), drained.begin(), drained.end());
        idle = (done == 0 && drained.empty() && written == 0) ? idle + 1 : 0;
    }
    std::vector<int16_t> result;
    // The samples are put together after the whole run, so it does not matter where one drain
    // ended and the next began.
    for (size_t i = 0; i + 1 < produced.size(); i += 2)
        result.push_back(int16_t(uint16_t(produced[i] | (produced[i + 1] << 8))));
    return result;
}

TEST(SRClinterp, MatchesThePlainReferenceAtOddBlockSizes) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    struct Case {
        uint32_t channels, from, to;
        size_t blockBytes;
        int32_t inRing, outRing;
    };
    // Block and ring sizes are written as bytes per frame times frames: 4 * 37 is 37 stereo
    // frames, and an output ring of 12 bytes holds just three. All rings hold whole frames, so
    // none is split at a ring's end here; that case has its own test. The last row yields about
    // eight outputs for every input frame.
    const Case cases[] = {
        {2, 44100, 48000, 4, 92160, 92160},         {2, 44100, 48000, 4 * 37, 400, 12},
        {2, 48000, 44100, 4 * 1001, 92160, 4 * 7},  {1, 22050, 48000, 2 * 13, 2 * 31, 2 * 5},
        {6, 48000, 32000, 12 * 5, 12 * 11, 12 * 3}, {2, 8000, 65534, 4 * 3, 4 * 9, 4 * 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to) + " block " +
                     std::to_string(c.blockBytes));
        std::vector<int16_t> samples(c.channels * 3001);
        for (auto& v : samples) v = int16_t(sample(random));
        // Full-scale extremes included: the weighted mean never leaves the 16-bit range.
        samples[0] = 32767;
        // The same channel one frame later, so the interpolation crosses the widest possible step,
        // 65535, which a signed 16-bit difference could not hold.
        samples[c.channels] = -32768;
        const auto expected = ReferenceConvert(samples, c.channels, c.from, c.to);
        const auto ours = Convert(samples, c.channels, c.from, c.to, c.blockBytes, c.inRing, c.outRing);
        // Checked before the contents, because frames lost or repeated at the end of the input
        // change only the length.
        ASSERT_EQ(ours.size(), expected.size());
        EXPECT_TRUE(ours == expected);
    }
}

// A ring whose read position sits mid-frame at the buffer's end: the next frame wraps, so the call
// prints the line and ends, leaving the frame in place.
TEST(SRClinterp, FrameSplitAtTheRingEndEndsTheCall) {
    ring_rt_stream in(16), out(64);
    // Writing and reading two bytes moves both ring positions to offset 2, half a stereo frame.
    PutBytes(in, {0, 0});
    std::vector<uint8_t> skip(2);
    uint32_t got = 0;
    ASSERT_EQ(in.Read(skip.data(), 2, &got), 0);
    SRClinterp converter;
    StartConverter(converter, 48000, 44100, 2, &in, &out);
    // Four frames fill the ring exactly, at offsets 2, 6, 10 and 14; the last has two bytes at the
    // end of the buffer and two at its start.
    PutBytes(in, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0});
    debugcapture::Start();
    // Frames at ring offsets 2, 6, 10 are whole; the third frame is the next one for output 1 and
    // reaches over the end (offset 14).
    const int64_t done = converter.Process(OpenTickler(), kProcessAll);
    EXPECT_EQ(debugcapture::Take(), "SRClinterp::Process - not enough data in src\n");
    // Process counts input frames taken, here three, not frames written.
    EXPECT_EQ(done, 3);
    // Two output frames of 4 bytes. Outputs 0 and 1 lie at source positions 0 and 1.088 and need
    // frames 0 to 2; output 2 at 2.177 would need the split frame 3.
    EXPECT_EQ(RingBytes(out).size(), 8u);
}

TEST(SRClinterp, StreamFailuresAreRaisedInTheTranscodeDomain) {
    ring_rt_stream in(64);
    MemoryStream out;
    out.FailWritesAt(0, kStreamOutOfMemory);
    SRClinterp converter;
    StartConverter(converter, 44100, 48000, 2, &in, &out);
    // Two frames are enough for an output, so the converter gets as far as the failing write.
    PutBytes(in, {1, 0, 2, 0, 3, 0, 4, 0});
    EXPECT_EQ(Raised([&] { converter.Process(OpenTickler(), kProcessAll); }), "KV_X TEer -16033");

    MemoryStream failingIn(std::vector<uint8_t>(16, 1));
    failingIn.FailReadsAt(0, -39);
    ring_rt_stream sink(64);
    // The converter that has just raised an error is set up again with new streams. This time the
    // output has room and the input holds 16 bytes, so only the read can fail.
    StartConverter(converter, 44100, 48000, 2, &failingIn, &sink);
    // The stream's own code comes through as it is, but in the domain TEer, where the swapper
    // raises DVer.
    EXPECT_EQ(Raised([&] { converter.Process(OpenTickler(), kProcessAll); }), "KV_X TEer -39");
}

} // namespace

namespace {

// A net as the transcode pass builds it for linear PCM at another rate: a source pass-through over a
// 44.1 kHz WAV made by ffmpeg, the rate converter, the swapper, joined by 92160-byte connections, with
// the swapper writing into memory. The result is ffmpeg's samples of the same file through the plain
// reference, in big-endian order.
TEST(AudioNet, ConvertsAFfmpegWavTo48kHzLinearPcm) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    std::string pattern = (std::filesystem::temp_directory_path() / "audionetXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    int status = -1;
    const std::string wavPath = (folder / "a.wav").string();
    // Left a 440 Hz tone, right a 997 Hz tone with ffmpeg's seeded noise: the channels differ.
    std::string errors = outsidetool::Run("ffmpeg -nostdin -v error -y -f lavfi -i "
                                          "'aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*997*t)+0.2*random(0):s="
                                          "44100:d=2' -threads 1 -c:a pcm_s16le '" +
                                              wavPath + "' 2>&1",
                                          &status);
    ASSERT_EQ(status, 0) << errors;
    // ffmpeg also decodes the WAV to bare samples, so the expected values do not depend on how
    // this test finds the sample data in the file.
    errors = outsidetool::Run("ffmpeg -nostdin -v error -y -i '" + wavPath +
                                  "' -threads 1 -f s16le -c:a pcm_s16le '" + (folder / "a.raw").string() +
                                  "' 2>&1",
                              &status);
    ASSERT_EQ(status, 0) << errors;
    const auto slurp = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        const std::string text(streamrest::ReadRest(file));
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    const auto wav = slurp(folder / "a.wav");
    const auto raw = slurp(folder / "a.raw");
    std::filesystem::remove_all(folder);
    // Two seconds at 44100 frames of 4 bytes.
    ASSERT_EQ(raw.size(), size_t(88200) * 4);
    const std::string text(wav.begin(), wav.end());
    // The WAV chunk that holds the samples starts with this four-letter name, followed by a 4-byte
    // length; the read position set below skips both, hence the 8.
    const size_t data = text.find("data");
    ASSERT_NE(data, std::string::npos);

    std::vector<int16_t> samples;
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
        samples.push_back(int16_t(uint16_t(raw[i] | (raw[i + 1] << 8))));
    const auto expected = ReferenceConvert(samples, 2, 44100, 48000);

    MemoryStream source(wav), result;
    ASSERT_EQ(source.SetReadPos(int64_t(data) + 8), 0);
    FilterNetSync net;
    auto* reader = new PassthroughFilter;
    auto* converter = new SRClinterp;
    // The swapper converts no rates: its 48000 has to name the rate the converter puts out.
    auto* swapper = new PCMSampleSwapper(16, 48000, 2, false);
    converter->SetRates(44100, 48000);
    converter->SetCount(2);
    net.AddFilter(reader, true);
    net.AddFilter(converter, true);
    net.AddFilter(swapper, true);
    // Only the two ends of the chain are set by hand; the pins between the filters get their
    // streams from Connect. 92160 bytes are whole 4-byte frames for the converter, which would
    // otherwise refuse to start.
    reader->input.stream = &source;
    net.Connect(reader->output, converter->input, 92160, false);
    net.Connect(converter->output, swapper->input, 92160, false);
    swapper->output.stream = &result;
    net.Start();
    // One call carries all 352800 source bytes through connections of 92160 bytes, so the filters
    // have to take turns until the source is empty. The answer equals the number of source bytes,
    // not of converted frames.
    EXPECT_EQ(net.Process(OpenTickler(), kProcessAll), int64_t(raw.size()));
    net.Stop();

    // 88200 input frames give 96000 output frames. That number is even, so the swapper, which
    // moves two frames at a time, has no frame left over.
    ASSERT_EQ(result.Data().size(), expected.size() * 2);
    size_t mismatches = 0;
    // Each expected sample is compared high byte first, the order the swapper writes. Counting the
    // differences gives one number instead of a message for every sample.
    for (size_t i = 0; i < expected.size(); ++i)
        mismatches += result.Data()[2 * i] != uint8_t(uint16_t(expected[i]) >> 8) ||
                      result.Data()[2 * i + 1] != uint8_t(uint16_t(expected[i]) & 0xFF);
    EXPECT_EQ(mismatches, 0u);
}

} // namespace
