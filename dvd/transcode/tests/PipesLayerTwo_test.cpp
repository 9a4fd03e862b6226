// The Layer II encoder filter: frame sizes, headers, CRC and padding, table choice and table-file
// errors, independent encodings, and a whole transcode net checked by ffprobe, ffmpeg and mpg123.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/transcode/pipes/SampleConverters.h"
#include "dvd/transcode/pipes/StereoPCMMPAEncoder.h"
#include "dvd/transcode/tests/PipesTestSupport.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

using namespace TesmarPipes;
using pipestest::Raised;

namespace {

const char* const kLayerTwoTables[] = {"alloc_0",  "alloc_1",  "alloc_2", "alloc_3",
                                       "absthr_0", "absthr_1", "absthr_2"};

std::string SlurpText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(streamrest::ReadRest(file));
}

// The host program's drive with the table files the build copied beside this program.
class LayerTwo : public pipestest::PipesDrive {
protected:
    void SetUp() override {
        PipesDrive::SetUp();
        for (const char* name : kLayerTwoTables)
            MakeHostFile(std::string("app/components/tables/") + name,
                         SlurpText(std::filesystem::path(MPA_TABLES_DIR) / name));
    }

    // Encodes the PCM bytes in one Process and Stop; answers the stream.
    std::vector<uint8_t> Encode(const std::vector<uint8_t>& pcm, int32_t bitRate, int32_t rate) {
        StereoPCMMPAEncoder encoder;
        encoder.Configure(bitRate, rate);
        MemoryStream source(pcm), result;
        encoder.GetInputPin().stream = &source;
        encoder.GetOutputPin().stream = &result;
        EXPECT_EQ(encoder.Process(OpenTickler(), kProcessAll), 0);
        encoder.Stop();
        return result.Data();
    }
};

// Interleaved stereo: a sine of hz at amplitude amp on both channels.
std::vector<uint8_t> SinePcm(size_t frames, double hz, double rate, double amp) {
    std::vector<uint8_t> bytes(frames * 4);
    for (size_t i = 0; i < frames; ++i) {
        const auto v = uint16_t(int16_t(std::lround(amp * std::sin(2 * M_PI * hz * double(i) / rate))));
        for (int c = 0; c < 2; ++c) {
            bytes[i * 4 + size_t(c) * 2] = uint8_t(v & 0xFF);
            bytes[i * 4 + size_t(c) * 2 + 1] = uint8_t(v >> 8);
        }
    }
    return bytes;
}

// Lengths of the frames found by walking the headers' sync words, with the frame size rule.
std::vector<size_t> FrameLengths(const std::vector<uint8_t>& s, int32_t kbps, int32_t rate) {
    std::vector<size_t> lengths;
    size_t at = 0;
    while (at + 4 <= s.size() && s[at] == 0xFF && (s[at + 1] & 0xF0) == 0xF0) {
        const size_t length = size_t(144 * kbps * 1000 / rate) + ((s[at + 2] >> 1) & 1);
        lengths.push_back(length);
        at += length;
    }
    return lengths;
}

struct TempFolder {
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "layertwoXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

void WriteMp2Bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, size_t count) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(count));
}

TEST_F(LayerTwo, WholeFramesOnlyAndOneZeroByteAtTheEnd) {
    EXPECT_EQ(Encode(std::vector<uint8_t>(4607, 0), 192000, 48000).size(), 1u);
    const auto one = Encode(std::vector<uint8_t>(4608, 0), 192000, 48000);
    ASSERT_EQ(one.size(), 577u);
    EXPECT_EQ(one.back(), 0);
    EXPECT_EQ(FrameLengths(one, 192, 48000).size(), 1u);
}

// Header bytes: sync, ID 1, layer 10, protection 0; rate and frequency indices; private 0, stereo,
// copyright and original set, no emphasis.
struct LayoutCase {
    int32_t bitRate, rate;
    uint8_t byte2;
    int32_t table, limit;
    size_t shortFrame, longFrame;
};
const LayoutCase kLayoutCases[] = {
    {192000, 48000, 0xA4, 0, 27, 576, 576}, {224000, 48000, 0xB4, 0, 27, 672, 672},
    {192000, 44100, 0xA0, 1, 30, 626, 627}, {64000, 44100, 0x40, 2, 8, 208, 209},
    {64000, 32000, 0x48, 3, 12, 288, 288},
};

TEST_F(LayerTwo, FrameLayoutFollowsRateAndTable) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    for (const auto& c : kLayoutCases) {
        SCOPED_TRACE(c.bitRate);
        StereoPCMMPAEncoder encoder;
        encoder.Configure(c.bitRate, c.rate);
        EXPECT_EQ(encoder.GetTableNumber(), c.table);
        EXPECT_EQ(encoder.GetSubbandLimit(), c.limit);
        const auto s = Encode(SinePcm(1152 * 40, 1000, c.rate, 12000), c.bitRate, c.rate);
        const auto lengths = FrameLengths(s, c.bitRate / 1000, c.rate);
        ASSERT_EQ(lengths.size(), 40u);
        size_t total = 0, padded = 0;
        for (size_t length : lengths) {
            total += length;
            padded += length == c.longFrame && c.longFrame != c.shortFrame;
            EXPECT_TRUE(length == c.shortFrame || length == c.longFrame);
        }
        EXPECT_EQ(s.size(), total + 1);
        EXPECT_EQ(s[0], 0xFF);
        EXPECT_EQ(s[1], 0xFC); // ID 1, layer 10, CRC present
        EXPECT_EQ(s[2] & 0xFD, c.byte2);
        EXPECT_EQ(s[3], 0x0C);
        // The lag rule pads as many frames as the fraction adds up to.
        const double slots = 144.0 * c.bitRate / c.rate;
        EXPECT_NEAR(double(padded), 40 * (slots - std::floor(slots)), 1.0);
        // Every allocation table decodes cleanly by an outside decoder.
        TempFolder folder;
        WriteMp2Bytes(folder.path / "t.mp2", s, s.size() - 1);
        int status = -1;
        const std::string out =
            outsidetool::Run("ffmpeg -nostdin -v error -err_detect crccheck+bitstream+explode -xerror -i '" +
                                 (folder.path / "t.mp2").string() + "' -threads 1 -f null - 2>&1",
                             &status);
        EXPECT_EQ(status, 0) << out;
    }
}

// Each table-file failure with its code and the text it prints first.
struct TableErrorCase {
    const char* file;
    const char* content; // null removes the file
    int32_t rate;
    const char* raised;
    const char* printed;
};
const TableErrorCase kTableErrorCases[] = {
    {"alloc_1", nullptr, 44100, "KV_X DVer -27901", "Please check bit allocation table alloc_1\n"},
    {"alloc_1", "thirty\n", 44100, "KV_X DVer -27901", "Please check bit allocation table alloc_1\n"},
    {"alloc_1", "30\n0 1 3 5 3\n", 44100, "KV_X DVer -27901", "Please check bit allocation table alloc_1\n"},
    {"alloc_1", "30\n40 1 3 5 3 0\n", 44100, "KV_X DVer -27901",
     "Please check bit allocation table alloc_1\n"},
    {"absthr_2", nullptr, 48000, "KV_X DVer -27909", "Please check absthr_2 table\n"},
    {"absthr_2", "table 1\n0\n", 48000, "KV_X DVer -27910", "error in absthr table absthr_2"},
    {"absthr_2", "table 2\n0\n1\n", 48000, "KV_X DVer -27910", "error in absthr table absthr_2"},
    {"absthr_2", "table 2\nnot a number\n", 48000, "KV_X DVer -27910", "error in absthr table absthr_2"},
};

TEST_F(LayerTwo, TableFileErrors) {
    for (const auto& c : kTableErrorCases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.content ? c.content : "(missing)"));
        const auto path = Host() / "app/components/tables" / c.file;
        const std::string saved = SlurpText(path);
        if (c.content)
            MakeHostFile(std::string("app/components/tables/") + c.file, c.content);
        else
            std::filesystem::remove(path);
        debugcapture::Start();
        const std::string raised = Raised([&] { StereoPCMMPAEncoder().Configure(192000, c.rate); });
        const std::string printed = debugcapture::Take();
        EXPECT_EQ(raised, c.raised);
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        MakeHostFile(std::string("app/components/tables/") + c.file, saved);
    }
    debugcapture::Start();
    EXPECT_EQ(Raised([] { StereoPCMMPAEncoder().Configure(192000, 22050); }), "KV_X DVer -27908");
    EXPECT_NE(debugcapture::Take().find("SmpFrqIndex: 22050 is not a legal sample rate\n"),
              std::string::npos);
    // A rate outside the Layer II table would make a free-format stream.
    EXPECT_EQ(Raised([] { StereoPCMMPAEncoder().Configure(200000, 48000); }), "KV_X DVer -27911");
    EXPECT_EQ(Raised([] { StereoPCMMPAEncoder().Configure(191999, 48000); }), "KV_X DVer -27911");
    // An encoder whose configuration failed encodes nothing and writes nothing.
    MemoryStream source(std::vector<uint8_t>(4608, 1)), result;
    StereoPCMMPAEncoder refused;
    EXPECT_EQ(Raised([&] { refused.Configure(192000, 22050); }), "KV_X DVer -27908");
    refused.GetInputPin().stream = &source;
    refused.GetOutputPin().stream = &result;
    EXPECT_EQ(Raised([&] { refused.Process(OpenTickler(), kProcessAll); }), "KV_X DVer -27908");
    refused.Stop();
    EXPECT_TRUE(result.Data().empty());
}

// A second encoding in the same process gives the bytes it gives alone.
TEST_F(LayerTwo, EncodingsDoNotLeakIntoEachOther) {
    const auto loud = SinePcm(1152 * 8, 3000, 48000, 30000);
    const std::vector<uint8_t> silence(1152 * 8 * 4, 0);
    const auto silenceAlone = Encode(silence, 192000, 48000);
    Encode(loud, 192000, 48000);
    EXPECT_EQ(Encode(silence, 192000, 48000), silenceAlone);
    const auto other = SinePcm(1152 * 8, 1000, 44100, 20000);
    const auto otherAlone = Encode(other, 192000, 44100);
    Encode(loud, 192000, 48000);
    EXPECT_EQ(Encode(other, 192000, 44100), otherAlone);
}

// A net as the transcode pass builds it: reader, rate converter and encoder joined by 92160-byte
// connections, turning ffmpeg's 44.1 kHz WAV into 48 kHz Layer II that ffprobe, ffmpeg and mpg123 read.
TEST_F(LayerTwo, TranscodeNetMakesA48kHzStreamOutsideToolsRead) {
    for (const char* tool : {"ffmpeg", "ffprobe", "mpg123"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing (scripts/packages.txt)";
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string wav = (folder.path / "a.wav").string();
    int status = -1;
    std::string out = outsidetool::Run("ffmpeg -nostdin -v error -y -f lavfi -i "
                                       "'aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*997*t)+0.1*random(0):s="
                                       "44100:d=2' -threads 1 -c:a pcm_s16le '" +
                                           wav + "' 2>&1",
                                       &status);
    ASSERT_EQ(status, 0) << out;
    const std::string text = SlurpText(wav);
    const size_t data = text.find("data");
    ASSERT_NE(data, std::string::npos);

    MemoryStream source(std::vector<uint8_t>(text.begin(), text.end())), result;
    ASSERT_EQ(source.SetReadPos(int64_t(data) + 8), 0);
    {
        FilterNetSync net;
        auto* reader = new PassthroughFilter;
        auto* converter = new SRClinterp;
        auto* encoder = new StereoPCMMPAEncoder;
        converter->SetRates(44100, 48000);
        converter->SetCount(2);
        encoder->Configure(192000, 48000);
        net.AddFilter(reader, true);
        net.AddFilter(converter, true);
        net.AddFilter(encoder, true);
        reader->input.stream = &source;
        net.Connect(reader->output, converter->input, 92160, false);
        net.Connect(converter->output, encoder->GetInputPin(), 92160, false);
        encoder->GetOutputPin().stream = &result;
        net.Start();
        net.Process(OpenTickler(), kProcessAll);
        net.Stop();
        EXPECT_EQ(encoder->GetFramesEncoded(), 96000 / 1152);
    }
    const auto& s = result.Data();
    ASSERT_EQ(s.size(), size_t(96000 / 1152) * 576 + 1);
    const auto mp2 = folder.path / "a.mp2";
    WriteMp2Bytes(mp2, s, s.size() - 1);
    out = outsidetool::Run(
        "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,bit_rate -of csv=p=0 '" +
            mp2.string() + "' 2>&1",
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "mp2,48000,2,192000\n");
    out = outsidetool::Run("ffmpeg -nostdin -v error -err_detect crccheck+bitstream+explode -xerror -i '" +
                               mp2.string() + "' -threads 1 -f null - 2>&1",
                           &status);
    EXPECT_EQ(status, 0) << out;
    out = outsidetool::Run("mpg123 -t -v '" + mp2.string() + "' 2>&1", &status);
    EXPECT_NE(out.find("MPEG 1.0 L II cbr192 48000 stereo"), std::string::npos) << out;
    // With the final zero byte ffmpeg's strict decode refuses the stream; a flipped bit fails the CRC.
    WriteMp2Bytes(mp2, s, s.size());
    outsidetool::Run("ffmpeg -nostdin -v error -err_detect crccheck+bitstream+explode -xerror -i '" +
                         mp2.string() + "' -threads 1 -f null - 2>&1",
                     &status);
    EXPECT_NE(status, 0);
    auto flipped = s;
    flipped[576 * 3 + 8] ^= 0x10;
    WriteMp2Bytes(mp2, flipped, flipped.size() - 1);
    out = outsidetool::Run("ffmpeg -nostdin -v error -err_detect crccheck+bitstream+explode -i '" +
                               mp2.string() + "' -threads 1 -f null - 2>&1",
                           &status);
    EXPECT_NE(out.find("CRC mismatch"), std::string::npos) << out;
}

// A 440 Hz tone at 192 kbit/s comes back through ffmpeg's decoder, 481 samples late, with a
// signal-to-noise ratio of at least 35 dB.
TEST_F(LayerTwo, SineSurvivesTheRoundTrip) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const auto pcm = SinePcm(48000, 440, 48000, 16000);
    const auto s = Encode(pcm, 192000, 48000);
    WriteMp2Bytes(folder.path / "b.mp2", s, s.size() - 1);
    int status = -1;
    const std::string out = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -i '" + (folder.path / "b.mp2").string() +
            "' -threads 1 -f s16le -c:a pcm_s16le '" + (folder.path / "b.raw").string() + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << out;
    const std::string raw = SlurpText(folder.path / "b.raw");
    const auto sample = [](const char* p) {
        return double(int16_t(uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8)));
    };
    double signal = 0, noise = 0;
    const size_t delay = 481;
    for (size_t i = 2000; i + delay < 46000 && (i + delay) * 4 + 4 <= raw.size(); ++i) {
        const double want = sample(reinterpret_cast<const char*>(&pcm[i * 4]));
        const double got = sample(raw.data() + (i + delay) * 4);
        signal += want * want;
        noise += (got - want) * (got - want);
    }
    ASSERT_GT(noise, 0);
    const double snr = 10 * std::log10(signal / noise);
    RecordProperty("snr", std::to_string(snr));
    std::printf("SNR %.2f dB\n", snr);
    EXPECT_GE(snr, 35.0);
}

// Runs ffmpeg or twolame; the test fails on a non-zero status with the tool's own words.
void RunTool(const std::string& command) {
    int status = -1;
    const std::string out = outsidetool::Run(command + " 2>&1", &status);
    ASSERT_EQ(status, 0) << command << "\n" << out;
}

// ffmpeg's decodes of Layer II files (ours have their trailing zero byte cut off) as 16-bit stereo, in
// the files' order, all from one run: each file is an input of its own with an output of its own.
std::vector<std::string> DecodeMp2s(const std::vector<std::filesystem::path>& files) {
    std::string inputs;
    std::string outputs;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto raw = std::filesystem::path(files[i]).replace_extension(".dec");
        inputs += " -i '" + files[i].string() + "'";
        outputs +=
            " -map " + std::to_string(i) + ":a -threads 1 -f s16le -c:a pcm_s16le '" + raw.string() + "'";
    }
    std::vector<std::string> decoded;
    RunTool("ffmpeg -nostdin -v error -y" + inputs + outputs);
    for (const auto& mp2 : files)
        decoded.push_back(SlurpText(std::filesystem::path(mp2).replace_extension(".dec")));
    return decoded;
}

int16_t StereoSample(const std::string& bytes, size_t frame, int channel) {
    const size_t at = frame * 4 + size_t(channel) * 2;
    return int16_t(uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8));
}

// The decoder's delay in frames against the source: the shift in [0, 2000) with the least squared error
// over 8192 frames taken from the middle.
size_t DecodeDelay(const std::string& source, const std::string& decoded) {
    const size_t start = source.size() / 8, count = 8192;
    size_t best = 0;
    double bestError = 1e300;
    for (size_t shift = 0; shift < 2000; ++shift) {
        if ((start + shift + count) * 4 > decoded.size()) break;
        double error = 0;
        for (size_t i = start; i < start + count && error < bestError; ++i) {
            const double d = double(StereoSample(decoded, i + shift, 0)) - StereoSample(source, i, 0);
            error += d * d;
        }
        if (error < bestError) bestError = error, best = shift;
    }
    return best;
}

// Signal-to-noise ratio in dB of a decode against its source over both channels, aligned by the
// decoder's delay; a quarter second at each end is left out.
double DecodeSnr(const std::string& source, const std::string& decoded) {
    const size_t delay = DecodeDelay(source, decoded);
    const size_t frames = source.size() / 4, edge = 12000;
    double signal = 0, noise = 0;
    for (size_t i = edge; i + edge < frames && (i + delay + 1) * 4 <= decoded.size(); ++i)
        for (int c = 0; c < 2; ++c) {
            const double want = StereoSample(source, i, c);
            const double d = double(StereoSample(decoded, i + delay, c)) - want;
            signal += want * want;
            noise += d * d;
        }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

// The level in dB of a tone of hz in a decode against the level of the same tone in its source, both
// measured by correlation with the tone over a whole number of its periods from the middle of the file.
double ToneGainDb(const std::string& source, const std::string& decoded, double hz, double rate) {
    const auto level = [&](const std::string& pcm, size_t from) {
        const size_t count = size_t(std::floor(24000 * hz / rate)) * size_t(std::lround(rate / hz));
        const size_t n = std::max<size_t>(count, 24000);
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            const double phase = 2 * M_PI * hz * double(i) / rate;
            const double v = StereoSample(pcm, from + i, 0);
            re += v * std::cos(phase);
            im += v * std::sin(phase);
        }
        return std::hypot(re, im);
    };
    return 20 * std::log10(level(decoded, 24000) / level(source, 24000));
}

// Tones on and between subband edges keep their level through an outside decoder: the analysis bank
// is power-complementary, so a tone split between two neighbouring subbands comes back whole.
TEST_F(LayerTwo, TonesKeepTheirLevelAcrossSubbandEdges) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::vector<double> tones = {40.0, 375.0, 750.0, 1500.0, 15000.0};
    std::vector<std::vector<uint8_t>> sources;
    std::vector<std::filesystem::path> files;
    for (const double hz : tones) {
        sources.push_back(SinePcm(48000 * 2, hz, 48000, 8000));
        const auto s = Encode(sources.back(), 384000, 48000);
        files.push_back(folder.path / ("tone" + std::to_string(files.size()) + ".mp2"));
        WriteMp2Bytes(files.back(), s, s.size() - 1);
    }
    std::vector<std::string> decodes;
    ASSERT_NO_FATAL_FAILURE(decodes = DecodeMp2s(files));
    for (size_t i = 0; i < tones.size(); ++i) {
        SCOPED_TRACE(tones[i]);
        const std::string& decoded = decodes[i];
        ASSERT_GT(decoded.size(), 4u * 72000);
        const std::string source(sources[i].begin(), sources[i].end());
        EXPECT_NEAR(ToneGainDb(source, decoded, tones[i], 48000), 0.0, 0.1);
    }
}

// A sweep, a chord and pink noise made by ffmpeg, encoded by us and by twolame at the same rate with the
// same psychoacoustic model and decoded by ffmpeg: our signal-to-noise ratio is within 1 dB of twolame's.
struct FidelityCase {
    const char* name;
    const char* source; // lavfi graph of stereo 48 kHz
};
const FidelityCase kFidelityCases[] = {
    {"sweep", "aevalsrc='0.5*sin(2*PI*20*4/log(1000)*(exp(t/4*log(1000))-1))':s=48000:d=4"},
    {"chord", "aevalsrc='0.12*sin(2*PI*261.63*t)+0.12*sin(2*PI*329.63*t)+0.12*sin(2*PI*392*t)+"
              "0.12*sin(2*PI*523.25*t)+0.06*sin(2*PI*3136*t)':s=48000:d=4"},
    {"pink", "anoisesrc=color=pink:seed=84:amplitude=0.35:r=48000:d=4"},
};

TEST_F(LayerTwo, SignalToNoiseMatchesTwolame) {
    for (const char* tool : {"ffmpeg", "twolame"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing (scripts/packages.txt)";
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const auto raw = folder.path / "in.raw";
    for (const auto& c : kFidelityCases) {
        RunTool("ffmpeg -nostdin -v error -y -f lavfi -i \"" + std::string(c.source) +
                "\" -ac 2 -threads 1 -f s16le -c:a pcm_s16le '" + raw.string() + "'");
        const std::string source = SlurpText(raw);
        ASSERT_EQ(source.size(), 4u * 48000 * 4);
        for (const int32_t kbps : {192, 384}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(kbps));
            const auto ours = Encode(std::vector<uint8_t>(source.begin(), source.end()), kbps * 1000, 48000);
            WriteMp2Bytes(folder.path / "ours.mp2", ours, ours.size() - 1);
            RunTool("twolame --quiet -r -s 48000 -N 2 -m s -P 2 -b " + std::to_string(kbps) + " '" +
                    raw.string() + "' '" + (folder.path / "ref.mp2").string() + "'");
            std::vector<std::string> decodes;
            ASSERT_NO_FATAL_FAILURE(decodes =
                                        DecodeMp2s({folder.path / "ours.mp2", folder.path / "ref.mp2"}));
            const double ourSnr = DecodeSnr(source, decodes[0]);
            const double refSnr = DecodeSnr(source, decodes[1]);
            std::printf("%s %d kbit/s: SNR %.2f dB, twolame %.2f dB\n", c.name, kbps, ourSnr, refSnr);
            EXPECT_GE(ourSnr, refSnr - 1.0);
        }
    }
}

// The four bit-allocation tables as the standard lays them out: per run of subbands the width of the
// allocation field and the step counts its indices 1, 2, ... select (index 0 allocates nothing).
struct AllocRun {
    int first, last, nbal;
    std::vector<int> steps;
};
struct AllocLayout {
    const char* file;
    int limit;
    std::vector<AllocRun> runs;
};
const std::vector<int> kStepsWide = {3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535};
const std::vector<int> kStepsHigh = {3,    7,    15,   31,   63,    127,   255,  511,
                                     1023, 2047, 4095, 8191, 16383, 32767, 65535};
const std::vector<int> kStepsLow = {3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767};
// Tables 0 and 1 share their first 23 subbands; table 1 has three more of the last kind.
std::vector<AllocRun> HighRateRuns(int last) {
    return {{0, 2, 4, kStepsHigh},
            {3, 10, 4, kStepsWide},
            {11, 22, 3, {3, 5, 7, 9, 15, 31, 65535}},
            {23, last, 2, {3, 5, 65535}}};
}
const AllocLayout kAllocLayouts[] = {
    {"alloc_0", 27, HighRateRuns(26)},
    {"alloc_1", 30, HighRateRuns(29)},
    {"alloc_2", 8, {{0, 1, 4, kStepsLow}, {2, 7, 3, {3, 5, 9, 15, 31, 63, 127}}}},
    {"alloc_3", 12, {{0, 1, 4, kStepsLow}, {2, 11, 3, {3, 5, 9, 15, 31, 63, 127}}}},
};

// The quantiser class of a step count: bits per code word (per three samples when grouped), grouping
// and class number.
struct QuantClass {
    int steps, bits, group, quant;
};
const QuantClass kQuantClasses[] = {
    {3, 5, 3, 0},       {5, 7, 3, 1},       {7, 3, 1, 2},      {9, 10, 3, 3},     {15, 4, 1, 4},
    {31, 5, 1, 5},      {63, 6, 1, 6},      {127, 7, 1, 7},    {255, 8, 1, 8},    {511, 9, 1, 9},
    {1023, 10, 1, 10},  {2047, 11, 1, 11},  {4095, 12, 1, 12}, {8191, 13, 1, 13}, {16383, 14, 1, 14},
    {32767, 15, 1, 15}, {65535, 16, 1, 16},
};

// Every row of each table file, in order: subband, index, steps, bits, group and class, with index 0
// giving the allocation field's width; nothing more and nothing left out.
TEST_F(LayerTwo, AllocationTablesHoldTheStandardRows) {
    for (const auto& layout : kAllocLayouts) {
        SCOPED_TRACE(layout.file);
        std::ifstream file(std::filesystem::path(MPA_TABLES_DIR) / layout.file);
        int limit = 0;
        ASSERT_TRUE(file >> limit);
        EXPECT_EQ(limit, layout.limit);
        for (const auto& run : layout.runs)
            for (int sb = run.first; sb <= run.last; ++sb) {
                ASSERT_EQ(run.steps.size() + 1, size_t(1) << run.nbal);
                for (int q = 0; q <= int(run.steps.size()); ++q) {
                    std::array<int, 6> want = {sb, q, 0, run.nbal, 0, 0};
                    if (q > 0) {
                        const auto* c = std::find_if(
                            std::begin(kQuantClasses), std::end(kQuantClasses),
                            [&](const QuantClass& k) { return k.steps == run.steps[size_t(q - 1)]; });
                        ASSERT_NE(c, std::end(kQuantClasses));
                        want = {sb, q, c->steps, c->bits, c->group, c->quant};
                    }
                    std::array<int, 6> got{};
                    for (int& v : got) ASSERT_TRUE(file >> v) << "subband " << sb << " index " << q;
                    EXPECT_EQ(got, want) << "subband " << sb << " index " << q;
                }
            }
        int extra = 0;
        EXPECT_FALSE(file >> extra) << "rows after the last subband";
    }
}

} // namespace
