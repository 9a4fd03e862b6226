// Tests of the AVI exporter Lunsk, loaded from the test host's plug-ins folder and called as the host
// calls it: its resources, the variants, compressor and audio-format lists of each variant, the
// selectors it does not answer, and a compile through the host's suites judged by what FFmpeg decodes.
#include "base/ByteOrder.h"
#include "media/exporters/tests/HostPictures.h"
#include "media/exporters/tests/PluginDrives.h"
#include "outside/host/Hadrel.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/vfw/Compressors.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32/Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using byteorder::GetLE32;
using byteorder::PutLE32;
using exporters::testing::HostPictures;
using exporters::testing::WriteRaw;
using vfw::testing::Decode;
using vfw::testing::Scratch;
using vfw::testing::StrictDecode;

constexpr uint32_t kAviv = host::FourCC('A', 'V', 'I', 'V');
constexpr uint32_t kAny = host::FourCC('?', '?', '?', '?');
constexpr uint32_t kDxms = host::FourCC('D', 'X', 'M', 'S');
constexpr uint32_t kRaw = host::FourCC('R', 'A', 'W', ' ');
constexpr uint32_t kDib = host::FourCC('D', 'I', 'B', ' ');

std::string Text(const uint8_t* field) {
    return reinterpret_cast<const char*>(field);
}

class LunskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { exporters::testing::MapPluginDrives(PLUGIN_LUNSK, "lunsk-plugins"); }
    static void TearDownTestSuite() { exporters::testing::UnmapPluginDrives(); }
    void SetUp() override {
        host::ClearClassDataForTesting();
        host::TestHostConfig config;
        config.pluginsFolder = "P:\\";
        host_ = std::make_unique<host::TestHost>(config);
        ASSERT_EQ(host_->LoadPlugins(), 1u);
        ASSERT_EQ(host_->Exporters().size(), 1u);
    }
    // The host frees its class data when it ends: the lists go with each test's host.
    void TearDown() override {
        host_.reset();
        host::SetMaxFileSizeForTesting(0);
        host::MqDisposeHandle(
            static_cast<host::MqHandle>(host::GetClassData(host::LowFirstCode('v', 'c', 'd', 'l'))));
        host::MqDisposePtr(host::GetClassData(host::LowFirstCode('a', 'c', 'd', 'l')));
        host::ClearClassDataForTesting();
    }

    // Selector 0 for the variant, on a record of 0xCD bytes.
    int32_t Startup(int32_t variant, host::ExporterInfo& info) {
        std::memset(&info, 0xCD, sizeof info);
        info.unused300 = variant;
        return host_->Startup(0, &info);
    }
    void StartUp() {
        host::ExporterInfo info;
        ASSERT_EQ(Startup(0, info), 20);
    }

    // A compile record of 64 x 48 'DIB ' frames at 25 a second and 16-bit stereo at 48 kHz into
    // M:\name; the host's byte offsets N lie at output byte N - 8.
    void SetCompile(const std::string& name, int32_t end) {
        host::CompileRecord& record = host_->Compile();
        const auto field = [&record](size_t hostOffset, uint32_t value) {
            host::SetOutputU32(record.output, hostOffset - 8, value);
        };
        field(8, 1);
        field(12, 1);
        field(16, kDib);
        field(20, 16);
        field(57, kRaw);
        field(573, 64);
        field(577, 48);
        field(581, 25);
        field(585, 1);
        const double rate = 48000;
        uint64_t bits = 0;
        std::memcpy(&bits, &rate, sizeof bits);
        field(597, uint32_t(bits));
        field(601, uint32_t(bits >> 32));
        field(605, 3);
        field(609, 2);
        field(617, 1);
        std::snprintf(record.outputFileName, sizeof record.outputFileName, "M:\\%s", name.c_str());
        record.wholeStart = 0;
        record.wholeEnd = end;
    }

    std::unique_ptr<host::TestHost> host_;
};

TEST_F(LunskTest, TheHostFindsItAsItsAviExporter) {
    EXPECT_EQ(host_->Exporters()[0].name, "Microsoft AVI");
    EXPECT_EQ(host_->Exporters()[0].fileName, fs::path(PLUGIN_LUNSK).filename().string());
}

TEST_F(LunskTest, StartupDescribesTheGenericAndTheDvVariant) {
    host::ExporterInfo info;
    ASSERT_EQ(Startup(0, info), 20);
    EXPECT_EQ(info.fileType, kAviv);
    EXPECT_EQ(info.subtype, kAny);
    EXPECT_EQ(info.flags16, 1);
    EXPECT_EQ(info.flags20, 1);
    EXPECT_EQ(info.flags32, 1);
    EXPECT_EQ(info.flags296, 4);
    // The generic variant's name is the class resource's: the record's name is not written.
    EXPECT_EQ(uint8_t(info.displayName[0]), 0xCD);

    ASSERT_EQ(Startup(1, info), 20);
    EXPECT_EQ(info.fileType, kAviv);
    EXPECT_EQ(info.subtype, kDxms);
    EXPECT_STREQ(info.displayName, "Microsoft DV AVI");
    EXPECT_EQ(info.flags16, 1);
    EXPECT_EQ(info.flags296, 4);

    host::ExporterInfo untouched;
    ASSERT_EQ(Startup(2, info), 21);
    std::memset(&untouched, 0xCD, sizeof untouched);
    untouched.unused300 = 2;
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0);
}

// The compressor list of each variant, from the built-in entries of the exporter's own resources.
TEST_F(LunskTest, EachVariantListsItsOwnCompressors) {
    StartUp();
    struct Row {
        uint32_t subtype;
        int32_t index;
        int32_t answer;
        uint32_t code;
        const char* name;
        uint32_t depths;
        uint32_t values[4];
    };
    const Row rows[] = {
        // The installed compressors by name, then 'DIB '.
        {kAny, 0, 0, host::FourCC('c', 'v', 'i', 'd'), "Cinepak", 16 | 32, {0, 0, 0, 0}},
        {kAny, 1, 0, host::FourCC('M', 'J', 'P', 'G'), "Motion JPEG", 16 | 32, {0, 0, 0, 0}},
        {kAny, 2, 0, kDib, "None", 4 | 8 | 16 | 32, {0, 0, 0, 0}},
        {kAny, 3, 1, 0, nullptr, 0, {}},
        {kDxms, 0, 0, host::FourCC('d', 's', 'v', 'n'), "DV (NTSC)", 16, {720, 480, 2997, 100}},
        {kDxms, 1, 0, host::FourCC('d', 's', 'v', 'p'), "DV (PAL)", 16, {720, 576, 25, 1}},
        {kDxms, 2, 1, 0, nullptr, 0, {}},
        {kDxms, -1, 1, 0, nullptr, 0, {}},
    };
    for (const Row& row : rows) {
        uint8_t record[323];
        std::memset(record, 0xCD, sizeof record);
        PutLE32(record + 319, row.subtype);
        ASSERT_EQ(host_->VideoCodec(0, record, row.index), row.answer) << row.index;
        if (row.answer != 0) {
            // Nothing of the record is written past the end.
            for (size_t n = 0; n < 319; ++n) ASSERT_EQ(record[n], 0xCD) << n;
            continue;
        }
        EXPECT_EQ(GetLE32(record + 4), row.code) << row.name;
        EXPECT_EQ(Text(record + 8), row.name);
        EXPECT_EQ(GetLE32(record + 265), row.depths) << row.name;
        EXPECT_EQ(GetLE32(record + 269), 4u);
        for (size_t n = 0; n < 4; ++n) EXPECT_EQ(GetLE32(record + 277 + 4 * n), row.values[n]) << row.name;
        EXPECT_EQ(record[293], 1);
        EXPECT_EQ(int32_t(GetLE32(record + 307)), -1) << "no default quality";
    }
}

TEST_F(LunskTest, WithoutAListNoCompressorIsListed) {
    uint8_t record[323];
    std::memset(record, 0xCD, sizeof record);
    PutLE32(record + 319, kAny);
    EXPECT_EQ(host_->VideoCodec(0, record, 0), 1);
}

TEST_F(LunskTest, AudioFormatsOfEachVariant) {
    StartUp();
    uint8_t record[281];
    // DV: uncompressed audio at three rates, as 16-byte entries in host memory.
    std::memset(record, 0xCD, sizeof record);
    PutLE32(record + 277, kDxms);
    ASSERT_EQ(host_->AudioFormat(0, record, 0), 0);
    EXPECT_EQ(GetLE32(record + 4), kRaw);
    ASSERT_EQ(GetLE32(record + 265), 3u);
    const uint32_t rates = GetLE32(record + 269);
    ASSERT_EQ(host::MqRefSize(rates), 48);
    const auto* entries = static_cast<const uint8_t*>(host::MqRefAddress(rates));
    // 44,100 as a little-endian double is 0x40E5888000000000.
    const uint8_t second[16] = {3, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x88, 0xE5, 0x40, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(entries + 16, second, 16), 0);
    const double expected[] = {32000, 44100, 48000};
    for (size_t n = 0; n < 3; ++n) {
        double rate = 0;
        std::memcpy(&rate, entries + 16 * n + 4, 8);
        EXPECT_EQ(rate, expected[n]);
    }
    host::MqDisposeRef(rates);
    std::memset(record, 0xCD, sizeof record);
    PutLE32(record + 277, kDxms);
    EXPECT_EQ(host_->AudioFormat(0, record, 1), 1);
    EXPECT_EQ(GetLE32(record + 4), 0xCDCDCDCDu);

    // Generic: uncompressed audio at any rate, then the compression manager's formats.
    std::memset(record, 0xCD, sizeof record);
    PutLE32(record + 277, kAny);
    ASSERT_EQ(host_->AudioFormat(0, record, 0), 0);
    EXPECT_EQ(GetLE32(record + 4), kRaw);
    EXPECT_EQ(GetLE32(record + 265), 0u);
    EXPECT_EQ(GetLE32(record + 269), 0u);
    int32_t index = 1;
    for (;; ++index) {
        std::memset(record, 0xCD, sizeof record);
        PutLE32(record + 277, kAny);
        const int32_t answer = host_->AudioFormat(0, record, index);
        if (answer != 0) {
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(GetLE32(record + 4), 0xCDCDCDCDu);
            break;
        }
        EXPECT_NE(GetLE32(record + 4), kRaw);
        EXPECT_FALSE(Text(record + 9).empty()) << index;
        // Each format with the rates of the compression manager's list, as 16-byte entries.
        const uint32_t count = GetLE32(record + 265);
        EXPECT_GT(count, 0u) << index;
        EXPECT_LE(count, 32u) << index;
        const uint32_t list = GetLE32(record + 269);
        ASSERT_EQ(host::MqRefSize(list), int32_t(16 * count)) << index;
        const auto* listed = static_cast<const uint8_t*>(host::MqRefAddress(list));
        if (GetLE32(record + 4) == 0x11) {
            // IMA ADPCM: 8,000 first (0x40BF400000000000), 48,000 last.
            const uint8_t lowest[16] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0xBF, 0x40, 2, 0, 0, 0};
            EXPECT_EQ(std::memcmp(listed, lowest, 16), 0);
            ASSERT_EQ(count, 7u);
            double rate = 0;
            std::memcpy(&rate, listed + 16 * 6 + 4, 8);
            EXPECT_EQ(rate, 48000.0);
        }
        host::MqDisposeRef(list);
    }
    EXPECT_GT(index, 1) << "the compression manager lists formats";
}

TEST_F(LunskTest, SelectorsItDoesNotAnswerGive9) {
    for (const int32_t selector : {3, 4, 5, 7, 8, 9, 10, 11, 14, 15, 16, -1})
        EXPECT_EQ(host_->CallExporter(0, selector, nullptr, nullptr), 9) << selector;
    EXPECT_EQ(host_->Shutdown(0), 0);
}

// A compile through the host's render and audio suites: FFmpeg finds every chunk through the legacy
// index of the one-piece file, decodes the test host's frames (their MD5s against those of the host's
// pictures) and samples exactly, and the host's progress display is asked once a frame.
TEST_F(LunskTest, CompileWritesTheTimelineThroughTheSuites) {
    SetCompile("lunsk.avi", 10);
    ASSERT_EQ(host_->CompileWithSuites(0), 0);
    const std::string path = (Scratch() / "lunsk.avi").string();
    int strict = -1;
    const std::vector<std::string> decoded = vfw::testing::StrictDecodeWith(
        path, {"-map 0:v -pix_fmt bgr24 -f framemd5", "-map 0:a -f s16le -c:a pcm_s16le"}, &strict);
    EXPECT_EQ(strict, 0);
    // The reader's trace of each 'idx1' entry: "n: tag=0x63643030 flags=0x10 pos=... len=...".
    const std::string trace = vfw::testing::Run("ffprobe -v trace '" + path + "' 2>&1");
    EXPECT_EQ(trace.find("longs_per_entry"), std::string::npos) << "no OpenDML index in one piece";
    size_t videoEntries = 0;
    size_t audioEntries = 0;
    for (size_t at = 0; (at = trace.find(": tag=0x", at)) != std::string::npos; ++at) {
        const std::string entry = trace.substr(at, trace.find('\n', at) - at);
        EXPECT_NE(entry.find(" flags=0x10 "), std::string::npos) << entry;
        videoEntries += entry.find("tag=0x63643030") != std::string::npos ? 1 : 0; // '00dc'
        audioEntries += entry.find("tag=0x62773130") != std::string::npos ? 1 : 0; // '01wb'
    }
    EXPECT_EQ(videoEntries, 10u);
    EXPECT_EQ(audioEntries, 10u);
    const std::string pictures = HostPictures(10, 64, 48);
    const std::string raw = WriteRaw((Scratch() / "lunsk.bgr").string(), pictures);
    const std::vector<std::string> expected =
        vfw::testing::FrameMd5s("-f rawvideo -pix_fmt bgr24 -s 64x48 -r 25 -i '" + raw + "'");
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_EQ(vfw::testing::Md5sOfFrames(decoded[0]), expected);
    const std::string& audio = decoded[1];
    ASSERT_EQ(audio.size(), size_t(19200) * 4); // 0.4 s of 16-bit stereo
    for (int64_t n = 0; n < 19200; n += 101)
        for (int32_t c = 0; c < 2; ++c) {
            int16_t sample = 0;
            std::memcpy(&sample, audio.data() + (n * 2 + c) * 2, 2);
            EXPECT_EQ(sample, int16_t(std::trunc(double(host::TestSample(c, n, 48000)) * 32767.0))) << n;
        }
    EXPECT_EQ(host_->Journal().renderedFrames, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(host_->Journal().progressCalls, 10);
}

// The user's stop at the progress display keeps the frames written so far in a playable file.
TEST_F(LunskTest, AStopAtTheProgressDisplayKeepsAPlayableFile) {
    host::TestHostConfig config = host_->Config();
    config.cancelAtProgressCall = 5;
    host_.reset();
    host_ = std::make_unique<host::TestHost>(config);
    ASSERT_EQ(host_->LoadPlugins(), 1u);
    SetCompile("stopped.avi", 10);
    ASSERT_EQ(host_->CompileWithSuites(0), 2);
    const std::string video =
        Decode((Scratch() / "stopped.avi").string(), "-map 0:v -pix_fmt bgr24 -f rawvideo");
    EXPECT_EQ(video.size(), size_t(4) * 64 * 48 * 3);
}

// Failures give their answers and leave no file: a render failure (9), a compressor the exporter cannot
// open (24), and the volume's size limit stops with a shorter, playable file (2).
TEST_F(LunskTest, FailuresAndTheSizeLimit) {
    struct Row {
        const char* name;
        int32_t renderFailFrame;
        uint32_t compressor;
        int64_t maxFileSize;
        int32_t answer;
        bool kept;
    };
    const Row rows[] = {
        {"render-failed.avi", 3, kDib, 0, 9, false},
        {"no-compressor.avi", -1, host::FourCC('X', 'V', 'I', 'D'), 0, 24, false},
        // DV of a size the codec does not take: its refusal is a compressor failure, not a chunk.
        {"dv-size.avi", -1, host::FourCC('d', 's', 'v', 'n'), 0, 24, false},
        {"limited.avi", -1, kDib, 60 * 1024, 2, true},
    };
    for (const Row& row : rows) {
        host::TestHostConfig config = host_->Config();
        config.renderFailTime = row.renderFailFrame;
        config.renderFailAnswer = row.renderFailFrame >= 0 ? host::kSuiteErrGeneric : 0;
        host_.reset();
        host_ = std::make_unique<host::TestHost>(config);
        ASSERT_EQ(host_->LoadPlugins(), 1u);
        host::SetMaxFileSizeForTesting(row.maxFileSize);
        SetCompile(row.name, 100);
        host::SetOutputU32(host_->Compile().output, 16 - 8, row.compressor);
        // A file of the same name from before goes first.
        vfw::testing::Run("echo old > '" + (Scratch() / row.name).string() + "'");
        EXPECT_EQ(host_->CompileWithSuites(0), row.answer) << row.name;
        const fs::path path = Scratch() / row.name;
        EXPECT_EQ(fs::exists(path), row.kept) << row.name;
        if (row.kept) {
            EXPECT_LE(fs::file_size(path), uint64_t(row.maxFileSize));
            const std::string packets = vfw::testing::Run("ffprobe -v error -count_packets -select_streams "
                                                          "v:0 -show_entries stream=nb_read_packets -of "
                                                          "csv=p=0 '" +
                                                          path.string() + "'");
            ASSERT_FALSE(packets.empty());
            EXPECT_GT(std::stoi(packets), 2);
            EXPECT_LT(std::stoi(packets), 100);
        }
    }
}

// DV through the image renderer: FFmpeg decodes every frame strictly, as close to the host's pictures
// as its own DV encoder comes, with the audio beside it.
TEST_F(LunskTest, DvFramesDecodeCloseToTheHostsPictures) {
    struct Row {
        uint32_t code;
        int32_t height;
        int32_t rate;
        int32_t scale;
        size_t frameBytes;
    };
    for (const Row& row : {Row{host::FourCC('d', 's', 'v', 'n'), 480, 30000, 1001, 120000},
                           Row{host::FourCC('d', 's', 'v', 'p'), 576, 25, 1, 144000}}) {
        const std::string name = "dv-" + std::to_string(row.height) + ".avi";
        SetCompile(name, 3);
        uint8_t* output = host_->Compile().output;
        host::SetOutputU32(output, 16 - 8, row.code);
        host::SetOutputU32(output, 573 - 8, 720);
        host::SetOutputU32(output, 577 - 8, uint32_t(row.height));
        host::SetOutputU32(output, 581 - 8, uint32_t(row.rate));
        host::SetOutputU32(output, 585 - 8, uint32_t(row.scale));
        ASSERT_EQ(host_->CompileWithSuites(0), 0) << name;
        const std::string path = (Scratch() / name).string();
        int strict = -1;
        const std::vector<std::string> decoded = vfw::testing::StrictDecodeWith(
            path,
            {"-map 0:v -c copy -f rawvideo", "-map 0:v -pix_fmt bgr24 -f rawvideo",
             "-map 0:a -f s16le -c:a pcm_s16le"},
            &strict);
        EXPECT_EQ(strict, 0) << name;
        // The record's rate and every frame, as ffprobe reads them.
        EXPECT_EQ(vfw::testing::Run("ffprobe -v error -select_streams v:0 -show_entries "
                                    "stream=codec_name,r_frame_rate,nb_frames -of csv=p=0 '" +
                                    path + "'"),
                  "dvvideo," + std::to_string(row.rate) + "/" + std::to_string(row.scale) + ",3\n")
            << name;
        EXPECT_EQ(decoded[0].size(), 3 * row.frameBytes) << name;
        // FFmpeg's own DV encoder on the same pictures is the yardstick: the test pattern's fine red
        // detail loses to the 4:1:1 chroma of either.
        const std::string pictures = HostPictures(3, 720, row.height);
        const std::string raw = WriteRaw((Scratch() / (name + ".bgr")).string(), pictures);
        const std::string reference = vfw::testing::Make(
            "reference-" + name, "-f rawvideo -pix_fmt bgr24 -s 720x" + std::to_string(row.height) + " -r " +
                                     std::to_string(row.rate) + "/" + std::to_string(row.scale) + " -i '" +
                                     raw + "' -c:v dvvideo -pix_fmt yuv411p");
        ASSERT_FALSE(reference.empty());
        const double ours = exporters::testing::Psnr(decoded[1], pictures);
        const double theirs =
            exporters::testing::Psnr(Decode(reference, "-map 0:v -pix_fmt bgr24 -f rawvideo"), pictures);
        EXPECT_GE(ours, theirs - 0.5) << name;
        EXPECT_GE(ours, 32.0) << name;
        EXPECT_EQ(decoded[2].size(), size_t(3 * int64_t(row.scale) * 48000 / row.rate) * 4) << name;
    }
}

// The stand-in's compressors over libavcodec: Motion JPEG makes key frames only; Cinepak, a temporal
// compressor, takes the record's key-frame interval (a key frame every fourth frame, delta frames
// between). FFmpeg decodes every frame strictly, as close to the host's pictures as its own encoder
// at the same quantiser comes, and the audio goes beside it as with uncompressed frames.
TEST_F(LunskTest, InstalledCompressorsDecodeCloseToTheHostsPictures) {
    struct Row {
        const char* name;
        uint32_t code;
        uint32_t quality;
        uint32_t keyInterval;
        const char* codec;
        const char* reference; // FFmpeg's encoder at the same quantiser
        const char* flags;
        double least;
    };
    const Row rows[] = {
        {"mjpg.avi", host::FourCC('M', 'J', 'P', 'G'), 90, 0, "mjpeg\n",
         "-c:v mjpeg -q:v 4 -pix_fmt yuvj420p", "K_\nK_\nK_\nK_\nK_\nK_\nK_\nK_\nK_\nK_\n", 28.0},
        {"cvid.avi", host::FourCC('c', 'v', 'i', 'd'), 75, 4, "cinepak\n", "-c:v cinepak -g 4 -q:v 25",
         "K_\n__\n__\n__\nK_\n__\n__\n__\nK_\n__\n", 25.0},
    };
    const std::string pictures = HostPictures(10, 64, 48);
    const std::string raw = WriteRaw((Scratch() / "installed.bgr").string(), pictures);
    for (const Row& row : rows) {
        SetCompile(row.name, 10);
        uint8_t* output = host_->Compile().output;
        host::SetOutputU32(output, 16 - 8, row.code);
        host::SetOutputU32(output, 24 - 8, row.quality); // quality 9,000: quantiser 4; 7,500: 25
        host::SetOutputU32(output, 40 - 8, row.keyInterval);
        ASSERT_EQ(host_->CompileWithSuites(0), 0) << row.name;
        const std::string path = (Scratch() / row.name).string();
        int strict = -1;
        const std::vector<std::string> decoded = vfw::testing::StrictDecodeWith(
            path, {"-map 0:v -pix_fmt bgr24 -f rawvideo", "-map 0:a -f s16le -c:a pcm_s16le"}, &strict);
        EXPECT_EQ(strict, 0) << row.name;
        const std::map<std::string, std::string> probed = vfw::testing::ProbeSections(
            "-v error -select_streams v:0 -show_entries stream=codec_name:packet=flags", path);
        EXPECT_EQ(vfw::testing::Section(probed, "stream"), row.codec);
        EXPECT_EQ(vfw::testing::Section(probed, "packet"), row.flags);
        const std::string reference =
            vfw::testing::Make(std::string("reference-") + row.name,
                               "-f rawvideo -pix_fmt bgr24 -s 64x48 -r 25 -i '" + raw + "' " + row.reference);
        ASSERT_FALSE(reference.empty());
        const double ours = exporters::testing::Psnr(decoded[0], pictures);
        const double theirs =
            exporters::testing::Psnr(Decode(reference, "-map 0:v -pix_fmt bgr24 -f rawvideo"), pictures);
        EXPECT_GE(ours, theirs - 0.5) << row.name;
        EXPECT_GE(ours, row.least) << row.name;
        EXPECT_EQ(decoded[1].size(), size_t(19200) * 4) << row.name;
    }
    EXPECT_EQ(vfw::OpenCompressorsForTesting(), 0);
}

// The host's pictures at widths and heights that are no multiple of 16, stored ('DIB ') and through the
// installed MJPEG and Cinepak compressors (a key frame and a delta frame; Cinepak takes sides of multiples
// of 4 alone):
// every pixel of every column decodes as the host's picture (stored) or as FFmpeg's own encode of it at
// the same quantiser decodes.
TEST_F(LunskTest, PicturesOfEveryWidthAreWrittenPixelForPixel) {
    struct Size {
        int32_t width, height;
    };
    const Size sizes[] = {{318, 242}, {322, 242}, {324, 244}, {426, 250}, {854, 470}};
    for (const Size& size : sizes) {
        const std::string dimensions = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::string pictures = HostPictures(2, size.width, size.height);
        const std::string raw = WriteRaw((Scratch() / ("width-" + dimensions + ".bgr")).string(), pictures);
        struct Codec {
            const char* name;
            uint32_t code, quality;
            const char* reference; // FFmpeg's encoder at the same quantiser; null: the pictures themselves
        };
        const Codec codecs[] = {
            {"dib", kDib, 100, nullptr},
            {"mjpg", host::FourCC('M', 'J', 'P', 'G'), 90, "-c:v mjpeg -q:v 4 -pix_fmt yuvj420p"},
            {"cvid", host::FourCC('c', 'v', 'i', 'd'), 75, "-c:v cinepak -g 2 -q:v 25"}};
        for (const Codec& codec : codecs) {
            if (codec.code == host::FourCC('c', 'v', 'i', 'd') &&
                (size.width % 4 != 0 || size.height % 4 != 0))
                continue;
            const std::string name = std::string("width-") + codec.name + "-" + dimensions + ".avi";
            SCOPED_TRACE(name);
            SetCompile(name, 2);
            uint8_t* output = host_->Compile().output;
            host::SetOutputU32(output, 573 - 8, uint32_t(size.width));
            host::SetOutputU32(output, 577 - 8, uint32_t(size.height));
            host::SetOutputU32(output, 16 - 8, codec.code);
            host::SetOutputU32(output, 24 - 8, codec.quality);
            host::SetOutputU32(output, 40 - 8, 2); // a key frame every other frame
            ASSERT_EQ(host_->CompileWithSuites(0), 0);
            int strict = -1;
            const std::string decoded = vfw::testing::StrictDecodeWith(
                (Scratch() / name).string(), {"-map 0:v -pix_fmt bgr24 -f rawvideo"}, &strict)[0];
            EXPECT_EQ(strict, 0);
            std::string expected = pictures;
            if (codec.reference != nullptr) {
                const std::string reference =
                    vfw::testing::Make("reference-" + name, "-f rawvideo -pix_fmt bgr24 -s " + dimensions +
                                                                " -r 25 -i '" + raw + "' " + codec.reference);
                ASSERT_FALSE(reference.empty());
                expected = Decode(reference, "-map 0:v -pix_fmt bgr24 -f rawvideo");
            }
            ASSERT_EQ(decoded.size(), expected.size());
            size_t differing = 0;
            for (size_t n = 0; n < decoded.size(); ++n) differing += decoded[n] != expected[n];
            EXPECT_EQ(differing, 0u);
        }
    }
}

// DV goes through the host's queue of frames rendered ahead: the workers give every frame back, a
// still's repeats are neither rendered nor written, and a queued render that fails fails the compile.
TEST_F(LunskTest, DvRendersAheadThroughTheHostsQueue) {
    win32::SetProcessorCountForTesting(2);
    struct Row {
        const char* name;
        int32_t renderFailFrame;
        int32_t answer;
        std::vector<int32_t> queued;
    };
    const Row rows[] = {{"dv-stills.avi", -1, 0, {0, 1, 2, 6, 7}},
                        {"dv-queue-failed.avi", 6, 9, {0, 1, 2, 6, 7}}};
    for (const Row& row : rows) {
        host::TestHostConfig config = host_->Config();
        config.stills = {{2, 6}};
        config.renderFailTime = row.renderFailFrame;
        config.renderFailAnswer = row.renderFailFrame >= 0 ? host::kSuiteErrGeneric : 0;
        host_.reset();
        host_ = std::make_unique<host::TestHost>(config);
        ASSERT_EQ(host_->LoadPlugins(), 1u);
        SetCompile(row.name, 8);
        uint8_t* output = host_->Compile().output;
        host::SetOutputU32(output, 16 - 8, host::FourCC('d', 's', 'v', 'p'));
        host::SetOutputU32(output, 573 - 8, 720);
        host::SetOutputU32(output, 577 - 8, 576);
        output[48 - 8] = 1; // optimise stills
        EXPECT_EQ(host_->CompileWithSuites(0), row.answer) << row.name;
        const host::HostJournal& journal = host_->Journal();
        EXPECT_EQ(journal.queuedFrames, row.queued) << row.name;
        EXPECT_TRUE(journal.renderedFrames.empty());
        // Every frame rendered is given back; a failed render holds nothing.
        EXPECT_EQ(journal.releasedFrames, int32_t(row.queued.size()) - (row.answer != 0 ? 1 : 0)) << row.name;
        const std::string path = (Scratch() / row.name).string();
        if (row.answer != 0) {
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        EXPECT_EQ(StrictDecode(path), 0);
        EXPECT_EQ(
            vfw::testing::Run("ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 '" +
                              path + "'"),
            "0\n1\n2\n6\n7\n");
        EXPECT_EQ(journal.progressCalls, 8);
    }
    win32::SetProcessorCountForTesting(0);
}

// The stored DV frames of an AVI file FFmpeg made: four PAL frames of 144,000 bytes.
std::vector<std::string> StoredDvFrames() {
    const std::string file = vfw::testing::Make(
        "stored-source.avi",
        "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 4 -c:v dvvideo -pix_fmt yuv420p");
    const std::string bytes = Decode(file, "-map 0:v -c copy -f rawvideo");
    std::vector<std::string> frames;
    for (size_t at = 0; at + 144000 <= bytes.size(); at += 144000) frames.push_back(bytes.substr(at, 144000));
    return frames;
}

// Timeline frames 2 to 5 show the stored frames of a DV AVI source: they are written as stored, byte for
// byte, unless recompression is asked for (mode 1, or mode 2 under a data-rate limit) or the source
// does not match the output (its size, its file type).
TEST_F(LunskTest, StoredDvFramesOfAMatchingSourceAreCopiedByteForByte) {
    const std::vector<std::string> source = StoredDvFrames();
    ASSERT_EQ(source.size(), 4u);
    struct Row {
        const char* name;
        int32_t recompress;
        int32_t kilobytes;
        int32_t width;
        uint32_t fileType;
        bool copied;
    };
    const Row rows[] = {
        {"copied.avi", 0, 0, 720, kAviv, true},
        {"recompressed.avi", 1, 0, 720, kAviv, false},
        {"limited-mode-2.avi", 2, 4000, 720, kAviv, false},
        {"unlimited-mode-2.avi", 2, 0, 720, kAviv, true},
        {"limited-mode-0.avi", 0, 4000, 720, kAviv, true},
        {"other-size.avi", 0, 0, 360, kAviv, false},
        {"other-type.avi", 0, 0, 720, host::FourCC('M', 'o', 'o', 'V'), false},
    };
    for (const Row& row : rows) {
        host::TestHostConfig config = host_->Config();
        config.storedFrames.clear();
        for (int32_t n = 0; n < 4; ++n) {
            host::TestHostConfig::StoredFrame stored;
            stored.frame = 2 + n;
            stored.info = {host::kSourceFrameStored,
                           row.fileType,
                           row.width,
                           576,
                           24,
                           host::LowFirstCode('d', 'v', 's', 'd'),
                           1,
                           n,
                           144000,
                           1,
                           n};
            stored.bytes.assign(source[size_t(n)].begin(), source[size_t(n)].end());
            config.storedFrames.push_back(stored);
        }
        host_.reset();
        host_ = std::make_unique<host::TestHost>(config);
        ASSERT_EQ(host_->LoadPlugins(), 1u);
        SetCompile(row.name, 8);
        uint8_t* output = host_->Compile().output;
        host::SetOutputU32(output, 16 - 8, host::FourCC('d', 's', 'v', 'p'));
        host::SetOutputU32(output, 32 - 8, uint32_t(row.kilobytes));
        host::SetOutputU32(output, 36 - 8, uint32_t(row.recompress));
        host::SetOutputU32(output, 573 - 8, 720);
        host::SetOutputU32(output, 577 - 8, 576);
        ASSERT_EQ(host_->CompileWithSuites(0), 0) << row.name;
        const std::string path = (Scratch() / row.name).string();
        int strict = -1;
        const std::string written =
            vfw::testing::StrictDecodeWith(path, {"-map 0:v -c copy -f rawvideo"}, &strict)[0];
        EXPECT_EQ(strict, 0) << row.name;
        ASSERT_EQ(written.size(), size_t(8) * 144000) << row.name;
        for (size_t n = 0; n < 4; ++n)
            EXPECT_EQ(written.compare((2 + n) * 144000, 144000, source[n]) == 0, row.copied)
                << row.name << " " << n;
        const host::HostJournal& journal = host_->Journal();
        const std::vector<int32_t> copiedFrames = {2, 3, 4, 5};
        const std::vector<int32_t> rendered = {0, 1, 6, 7};
        const std::vector<int32_t> all = {0, 1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(journal.storedFramesGiven, row.copied ? copiedFrames : std::vector<int32_t>()) << row.name;
        EXPECT_EQ(journal.queuedFrames, row.copied ? rendered : all) << row.name;
    }
}

// 8-bit output: with the record's palette (here a 6 x 6 x 6 colour cube) each pixel FFmpeg decodes is
// the cube's nearest colour to the host's; without one the host builds a palette from a first pass
// over every frame, then tells its progress display the pass is done.
TEST_F(LunskTest, EightBitFramesUseTheRecordsPaletteOrOneBuiltFromTheFrames) {
    for (const bool recordPalette : {true, false}) {
        const std::string name = recordPalette ? "pal8-cube.avi" : "pal8-built.avi";
        SetCompile(name, 10);
        uint8_t* output = host_->Compile().output;
        host::SetOutputU32(output, 20 - 8, 4);
        uint32_t palette = 0;
        if (recordPalette) {
            palette = host::MqNewRef(216 * 4);
            auto* entries = static_cast<uint8_t*>(host::MqRefAddress(palette));
            for (int32_t n = 0; n < 216; ++n) {
                entries[4 * n] = uint8_t(n / 36 * 51);
                entries[4 * n + 1] = uint8_t(n / 6 % 6 * 51);
                entries[4 * n + 2] = uint8_t(n % 6 * 51);
                entries[4 * n + 3] = 0;
            }
        }
        host::SetOutputU32(output, 49 - 8, palette);
        ASSERT_EQ(host_->CompileWithSuites(0), 0) << name;
        if (palette != 0) host::MqDisposeRef(palette);
        const std::string path = (Scratch() / name).string();
        int strict = -1;
        const std::string shown =
            vfw::testing::StrictDecodeWith(path, {"-map 0:v -pix_fmt bgr24 -f rawvideo"}, &strict)[0];
        EXPECT_EQ(strict, 0) << name;
        EXPECT_EQ(vfw::testing::Run(
                      "ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 '" +
                      path + "'"),
                  "pal8\n");
        const std::string pictures = HostPictures(10, 64, 48);
        ASSERT_EQ(shown.size(), pictures.size()) << name;
        if (recordPalette) {
            // Half a step of the cube, and the three bits the lookup drops.
            int32_t most = 0;
            for (size_t n = 0; n < pictures.size(); ++n)
                most = std::max(most, std::abs(int32_t(uint8_t(shown[n])) - int32_t(uint8_t(pictures[n]))));
            EXPECT_LE(most, 26 + 7);
        } else {
            EXPECT_GE(exporters::testing::Psnr(shown, pictures), 30.0) << name;
        }
        std::vector<int32_t> rendered;
        for (int32_t pass = recordPalette ? 1 : 0; pass < 2; ++pass)
            for (int32_t f = 0; f < 10; ++f) rendered.push_back(f);
        EXPECT_EQ(host_->Journal().renderedFrames, rendered) << name;
        EXPECT_EQ(host_->Journal().progressCalls, recordPalette ? 10 : 11) << name;
        const host::TestHostConfig config = host_->Config();
        host_.reset();
        host_ = std::make_unique<host::TestHost>(config);
        ASSERT_EQ(host_->LoadPlugins(), 1u);
    }
}

// The record's audio format an ACM format tag: the audio is written compressed, as FFmpeg reads it,
// with as many samples as the timeline's (the last block padded out) beside the frames.
TEST_F(LunskTest, CompressedAudioIsWrittenInTheRecordsFormat) {
    SetCompile("ima.avi", 10);
    host::SetOutputU32(host_->Compile().output, 57 - 8, 0x11);
    ASSERT_EQ(host_->CompileWithSuites(0), 0);
    const std::string path = (Scratch() / "ima.avi").string();
    int strict = -1;
    const std::vector<std::string> decoded = vfw::testing::StrictDecodeWith(
        path, {"-map 0:a -f s16le -c:a pcm_s16le", "-map 0:v -pix_fmt bgr24 -f rawvideo"}, &strict);
    EXPECT_EQ(strict, 0);
    EXPECT_EQ(vfw::testing::Run(
                  "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 '" +
                  path + "'"),
              "adpcm_ima_wav\n");
    // 19,200 sample frames in blocks of 2,041.
    EXPECT_EQ(decoded[0].size(), size_t(10) * 2041 * 4);
    EXPECT_EQ(decoded[1].size(), size_t(10) * 64 * 48 * 3);
}

// A scripted compressor whose frames grow with the quality: 200 bytes and a tenth of the quality,
// each a key frame; it takes 24- and 32-bit frames and records the limits and qualities it was given.
struct ScriptedSizes {
    static inline std::vector<uint32_t> limits;
    static inline std::vector<uint32_t> qualities;
    static inline std::vector<uint32_t> depths;
    static inline intptr_t failAtFrame = -1;
    static intptr_t Driver(uintptr_t, vfw::HIC, uint32_t message, intptr_t first, intptr_t second) {
        switch (message) {
        case vfw::kDrvOpen:
            return 1;
        case vfw::kIcmGetInfo: {
            auto* info = reinterpret_cast<vfw::CompressorInfo*>(first);
            info->flags = vfw::kVidcfQuality;
            return intptr_t(sizeof *info);
        }
        case vfw::kIcmCompressGetFormat: {
            if (second == 0) return 40;
            const auto* in = reinterpret_cast<const uint8_t*>(first);
            auto* out = reinterpret_cast<uint8_t*>(second);
            std::memcpy(out, in, 40);
            PutLE32(out + 16, host::LowFirstCode('T', 'S', 'T', 'C'));
            byteorder::PutLE16(out + 14, 24);
            return vfw::kIcErrOk;
        }
        case vfw::kIcmCompressQuery: {
            const uint16_t depth = byteorder::GetLE16(reinterpret_cast<const uint8_t*>(first) + 14);
            return depth == 24 || depth == 32 ? vfw::kIcErrOk : vfw::kIcErrBadFormat;
        }
        case vfw::kIcmCompressBegin:
            depths.push_back(byteorder::GetLE16(reinterpret_cast<const uint8_t*>(first) + 14));
            return vfw::kIcErrOk;
        case vfw::kIcmCompressGetSize:
            return 4096;
        case vfw::kIcmCompress: {
            const auto* request = reinterpret_cast<const vfw::IcCompress*>(first);
            if (request->frameNumber == failAtFrame) return vfw::kIcErrMemory;
            limits.push_back(request->frameSize);
            qualities.push_back(request->quality);
            const uint32_t size = 200 + request->quality / 10;
            std::memset(request->output, int(request->frameNumber), size);
            PutLE32(request->outputFormat + 20, size);
            *request->outFlags = vfw::kAviIfKeyFrame;
            return vfw::kIcErrOk;
        }
        default:
            return vfw::kIcErrOk;
        }
    }
};

std::vector<uint32_t> PacketSizes(const std::string& path) {
    std::vector<uint32_t> sizes;
    const std::string text = vfw::testing::Run(
        "ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + path + "'");
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        sizes.push_back(uint32_t(std::stoul(text.substr(at, end - at))));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return sizes;
}

// Stills: with optimise stills the frames a rendered frame's repeat count covers are empty chunks,
// which FFmpeg shows as the picture before them; without it every frame is rendered and written.
TEST_F(LunskTest, OptimisedStillsWriteRepeatsAsEmptyFrames) {
    for (const bool optimise : {true, false}) {
        host::TestHostConfig config = host_->Config();
        config.stills = {{2, 6}};
        host_.reset();
        host_ = std::make_unique<host::TestHost>(config);
        ASSERT_EQ(host_->LoadPlugins(), 1u);
        const std::string name = optimise ? "stills.avi" : "no-stills.avi";
        SetCompile(name, 8);
        host_->Compile().output[48 - 8] = optimise ? 1 : 0;
        ASSERT_EQ(host_->CompileWithSuites(0), 0);
        const std::string path = (Scratch() / name).string();
        // FFmpeg reads no packet of an empty chunk: the pictures after the repeats keep their times.
        const std::string times = vfw::testing::Run(
            "ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 '" + path + "'");
        EXPECT_EQ(times, optimise ? "0\n1\n2\n6\n7\n" : "0\n1\n2\n3\n4\n5\n6\n7\n") << name;
        const std::vector<int32_t> rendered =
            optimise ? std::vector<int32_t>{0, 1, 2, 6, 7} : std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(host_->Journal().renderedFrames, rendered);
        EXPECT_EQ(host_->Journal().progressCalls, 8);
        // The pictures FFmpeg decodes are those of the frames rendered (a still's for each repeat).
        const size_t full = 64 * 48 * 3;
        std::string expected;
        for (const int32_t frame : rendered) {
            const int32_t picture = frame >= 2 && frame < 6 ? 2 : frame;
            const std::string upTo = HostPictures(picture + 1, 64, 48);
            expected += upTo.substr(upTo.size() - full);
        }
        const std::string shown = Decode(path, "-map 0:v -pix_fmt bgr24 -f rawvideo -vsync passthrough");
        EXPECT_TRUE(shown == expected) << name;
    }
}

// An installed compressor through the data-rate control: without a data rate every frame is made
// once at the record's quality with no size limit; with one, the quality search keeps each frame
// within its budget. FFmpeg reads the packets as the compressor made them.
TEST_F(LunskTest, AnInstalledCompressorRunsUnderTheDataRate) {
    constexpr uint32_t kHandler = host::LowFirstCode('t', 's', 't', 'c');
    ASSERT_TRUE(vfw::ICInstall(vfw::kIcTypeVideo, kHandler, &ScriptedSizes::Driver, "sizes",
                               vfw::kIcInstallFunction));
    struct Row {
        const char* name;
        uint32_t kilobytes;
        uint32_t fail;
        int32_t answer;
    };
    for (const Row& row :
         {Row{"icm-free.avi", 0, 0, 0}, Row{"icm-rate.avi", 10, 0, 0}, Row{"icm-failed.avi", 0, 4, 24}}) {
        ScriptedSizes::limits.clear();
        ScriptedSizes::qualities.clear();
        ScriptedSizes::depths.clear();
        ScriptedSizes::failAtFrame = row.fail > 0 ? intptr_t(row.fail) : -1;
        SetCompile(row.name, 25);
        uint8_t* output = host_->Compile().output;
        host::SetOutputU32(output, 12 - 8, 0); // video alone
        host::SetOutputU32(output, 16 - 8, host::FourCC('T', 'S', 'T', 'C'));
        host::SetOutputU32(output, 24 - 8, 50); // quality 50 %
        host::SetOutputU32(output, 32 - 8, row.kilobytes);
        ASSERT_EQ(host_->CompileWithSuites(0), row.answer) << row.name;
        const std::string path = (Scratch() / row.name).string();
        if (row.answer != 0) {
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        // The compressor takes the 32-bit frames as the host renders them.
        EXPECT_EQ(ScriptedSizes::depths, std::vector<uint32_t>{32});
        const std::vector<uint32_t> sizes = PacketSizes(path);
        ASSERT_EQ(sizes.size(), 25u) << row.name;
        if (row.kilobytes == 0) {
            EXPECT_EQ(ScriptedSizes::limits, std::vector<uint32_t>(25, 0xFFFFFF));
            EXPECT_EQ(ScriptedSizes::qualities, std::vector<uint32_t>(25, 5000));
            EXPECT_EQ(sizes, std::vector<uint32_t>(25, 700));
            continue;
        }
        // 10 KB a second at 25 frames is 409 bytes a frame, which quality 50 % (700 bytes) passes: the
        // search lowers it, and the carry of unused bytes stays within two frames' worth.
        EXPECT_GT(ScriptedSizes::qualities.size(), 25u) << "the search compresses again";
        uint32_t total = 0;
        for (size_t n = 0; n < sizes.size(); ++n) {
            EXPECT_LE(sizes[n], 2 * 409u) << n;
            total += sizes[n];
        }
        EXPECT_LE(total, 25u * 409u + 2 * 409u);
        EXPECT_GT(total, 25u * 300u);
    }
    EXPECT_TRUE(vfw::ICRemove(vfw::kIcTypeVideo, kHandler, 0));
    EXPECT_EQ(vfw::OpenCompressorsForTesting(), 0);
}

// A scripted compressor with a settings dialog: its state is what the last ICM_SETSTATE gave it, and a
// confirmed dialog appends "+" to it.
struct ScriptedDialog {
    static inline std::string state;
    static inline std::vector<std::string> statesSet;
    static inline intptr_t dialogAnswer = vfw::kIcErrOk;
    static intptr_t Driver(uintptr_t /*value*/, vfw::HIC /*instance*/, uint32_t message, intptr_t first,
                           intptr_t second) {
        switch (message) {
        case vfw::kDrvOpen:
            return first == intptr_t(vfw::kIcModeCompress) ? 1 : 0;
        case vfw::kIcmSetState:
            state.assign(reinterpret_cast<const char*>(first), size_t(second));
            statesSet.push_back(state);
            return second;
        case vfw::kIcmConfigure:
            if (dialogAnswer == vfw::kIcErrOk) state += "+";
            return dialogAnswer;
        case vfw::kIcmGetState:
            if (first == 0) return intptr_t(state.size());
            std::memcpy(reinterpret_cast<void*>(first), state.data(), std::min(state.size(), size_t(second)));
            return intptr_t(std::min(state.size(), size_t(second)));
        default:
            return 0;
        }
    }
};

// Indeo 4.1 keeps its extra settings beside the state: the block holds both, each after its length,
// and both go back to the compressor before its dialog.
struct ScriptedIndeo {
    static inline std::string extra;
    static inline std::vector<std::string> extrasSet;
    static intptr_t Driver(uintptr_t value, vfw::HIC instance, uint32_t message, intptr_t first,
                           intptr_t second) {
        switch (message) {
        case host::kIcmIviSetData:
            extra.assign(reinterpret_cast<const char*>(first), size_t(second));
            extrasSet.push_back(extra);
            return vfw::kIcErrOk;
        case host::kIcmIviGetData:
            if (first != 0)
                std::memcpy(reinterpret_cast<void*>(first), extra.data(),
                            std::min(extra.size(), size_t(second)));
            return intptr_t(extra.size());
        case vfw::kIcmConfigure:
            if (ScriptedDialog::dialogAnswer == vfw::kIcErrOk) extra += "#";
            return ScriptedDialog::Driver(value, instance, message, first, second);
        default:
            return ScriptedDialog::Driver(value, instance, message, first, second);
        }
    }
};

TEST_F(LunskTest, IndeoSettingsKeepTheirExtraDataAfterTheState) {
    constexpr uint32_t kHandler = host::LowFirstCode('i', 'v', '4', '1');
    ASSERT_TRUE(vfw::ICInstall(vfw::kIcTypeVideo, kHandler, &ScriptedIndeo::Driver, "indeo",
                               vfw::kIcInstallFunction));
    ScriptedDialog::state = "s";
    ScriptedDialog::statesSet.clear();
    ScriptedDialog::dialogAnswer = vfw::kIcErrOk;
    ScriptedIndeo::extra = "xy";
    ScriptedIndeo::extrasSet.clear();
    uint8_t record[8];
    PutLE32(record, host::FourCC('I', 'V', '4', '1'));
    PutLE32(record + 4, 0);
    ASSERT_EQ(host_->CodecSettings(0, record), 0);
    const uint32_t first = GetLE32(record + 4);
    const uint8_t expected[] = {2, 0, 0, 0, 's', '+', 3, 0, 0, 0, 'x', 'y', '#'};
    ASSERT_EQ(host::MqRefSize(first), int32_t(sizeof expected));
    EXPECT_EQ(std::memcmp(host::MqRefAddress(first), expected, sizeof expected), 0);
    EXPECT_TRUE(ScriptedIndeo::extrasSet.empty());

    // Again: the kept state and extra data go back first.
    ScriptedDialog::state.clear();
    ScriptedIndeo::extra.clear();
    ASSERT_EQ(host_->CodecSettings(0, record), 0);
    EXPECT_EQ(ScriptedDialog::statesSet, std::vector<std::string>{"s+"});
    EXPECT_EQ(ScriptedIndeo::extrasSet, std::vector<std::string>{"xy#"});
    const uint32_t second = GetLE32(record + 4);
    const uint8_t again[] = {3, 0, 0, 0, 's', '+', '+', 4, 0, 0, 0, 'x', 'y', '#', '#'};
    ASSERT_EQ(host::MqRefSize(second), int32_t(sizeof again));
    EXPECT_EQ(std::memcmp(host::MqRefAddress(second), again, sizeof again), 0);
    host::MqDisposeRef(second);
    EXPECT_TRUE(vfw::ICRemove(vfw::kIcTypeVideo, kHandler, 0));
    EXPECT_EQ(vfw::OpenCompressorsForTesting(), 0);
}

TEST_F(LunskTest, CompressorSettingsKeepTheConfirmedStateAsALengthAndItsBytes) {
    constexpr uint32_t kHandler = host::LowFirstCode('t', 's', 't', 'c');
    ASSERT_TRUE(vfw::ICInstall(vfw::kIcTypeVideo, kHandler, &ScriptedDialog::Driver, "scripted",
                               vfw::kIcInstallFunction));
    ScriptedDialog::state = "q7";
    ScriptedDialog::statesSet.clear();
    ScriptedDialog::dialogAnswer = vfw::kIcErrOk;
    uint8_t record[8];
    PutLE32(record, host::FourCC('T', 'S', 'T', 'C')); // the host's code, upper case
    PutLE32(record + 4, 0);
    ASSERT_EQ(host_->CodecSettings(0, record), 0);
    // Without a kept state nothing is set; the confirmed state is kept as its length and bytes.
    EXPECT_TRUE(ScriptedDialog::statesSet.empty());
    const uint32_t first = GetLE32(record + 4);
    ASSERT_NE(first, 0u);
    const uint8_t expected[] = {3, 0, 0, 0, 'q', '7', '+'};
    ASSERT_EQ(host::MqRefSize(first), 7);
    EXPECT_EQ(std::memcmp(host::MqRefAddress(first), expected, 7), 0);

    // The kept state goes to the compressor first; a cancelled dialog keeps the block.
    ScriptedDialog::state = "other";
    ScriptedDialog::dialogAnswer = -1;
    ASSERT_EQ(host_->CodecSettings(0, record), 0);
    EXPECT_EQ(ScriptedDialog::statesSet, std::vector<std::string>{"q7+"});
    EXPECT_EQ(GetLE32(record + 4), first);

    // Confirmed again: the new block replaces the old one, which is freed.
    ScriptedDialog::dialogAnswer = vfw::kIcErrOk;
    ASSERT_EQ(host_->CodecSettings(0, record), 0);
    const uint32_t second = GetLE32(record + 4);
    EXPECT_NE(second, first);
    EXPECT_EQ(host::MqRefAddress(first), nullptr);
    const uint8_t again[] = {4, 0, 0, 0, 'q', '7', '+', '+'};
    ASSERT_EQ(host::MqRefSize(second), 8);
    EXPECT_EQ(std::memcmp(host::MqRefAddress(second), again, 8), 0);
    host::MqDisposeRef(second);
    EXPECT_EQ(vfw::OpenCompressorsForTesting(), 0);

    // A compressor that is not installed changes nothing.
    PutLE32(record, host::FourCC('N', 'O', 'N', 'E'));
    PutLE32(record + 4, 0);
    EXPECT_EQ(host_->CodecSettings(0, record), 0);
    EXPECT_EQ(GetLE32(record + 4), 0u);
    EXPECT_TRUE(vfw::ICRemove(vfw::kIcTypeVideo, kHandler, 0));
}

} // namespace
