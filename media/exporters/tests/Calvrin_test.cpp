// Tests of the QuickTime exporter Calvrin, loaded from the test host's plug-ins folder and called as the
// host calls it: its resources, the exporter's description and QuickTime's start, the compressors and
// sound formats it lists (a sound compressor the host's profile excludes is not offered), the answers
// of the other selectors and Cinepak's options block.
#include "base/ByteOrder.h"
#include "media/exporters/tests/HostPictures.h"
#include "media/exporters/tests/PluginDrives.h"
#include "media/quicktime/Yolvin.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/quicktime/Compression.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Clock.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using byteorder::GetLE32;
using byteorder::PutLE32;
using vfw::testing::Scratch;

uint32_t Code(const char* text) {
    return host::FourCC(text[0], text[1], text[2], text[3]);
}

// The sound compressor of IMA ADPCM in 1024-byte blocks ('ms', 0, 17).
constexpr uint32_t kImaBlocks = 0x6D730011;

std::string Resource(void* module, const char* type, uint16_t id) {
    const win32::HRSRC found = win32::FindResourceA(module, win32::MakeIntResourceA(id), type);
    if (found == nullptr) return "";
    return std::string(static_cast<const char*>(win32::LoadResource(module, found)),
                       win32::SizeofResource(module, found));
}

std::string Le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(value >> (8 * i));
    return bytes;
}

class CalvrinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { exporters::testing::MapPluginDrives(PLUGIN_CALVRIN, "calvrin-plugins"); }
    static void TearDownTestSuite() { exporters::testing::UnmapPluginDrives(); }
    void SetUp() override { Load(""); }
    void TearDown() override { Unload(); }

    void Load(const std::string& profile, int32_t cancelAt = 0, int32_t renderMilliseconds = 0,
              int32_t width = 64, int32_t height = 48, std::vector<host::HostMarker> markers = {},
              std::vector<std::pair<int32_t, int32_t>> stills = {},
              int32_t cancelAnswer = host::kSuiteErrAbort,
              std::vector<host::TestHostConfig::StoredFrame> stored = {}, std::vector<int32_t> keyFrames = {},
              int32_t sampleRate = 48000, double toneHertz = 0) {
        host::ClearClassDataForTesting();
        host::TestHostConfig config;
        config.pluginsFolder = "P:\\";
        config.hostProfile = profile;
        // 25 frames a second unless a test says otherwise; stereo sound at 48 kHz for every frame.
        config.timeBase = timeBase_;
        config.frameDuration = frameDuration_;
        config.cancelAtProgressCall = cancelAt;
        config.renderMilliseconds = renderMilliseconds;
        config.width = width;
        config.height = height;
        config.markers = std::move(markers);
        config.stills = std::move(stills);
        config.cancelAnswer = cancelAnswer;
        config.storedFrames = std::move(stored);
        config.keyFrameRequests = std::move(keyFrames);
        config.sampleRate = sampleRate;
        config.toneHertz = toneHertz;
        host_ = std::make_unique<host::TestHost>(config);
        ASSERT_EQ(host_->LoadPlugins(), 1u);
        ASSERT_EQ(host_->Exporters().size(), 1u);
    }
    // The lists go with each test's host.
    void Unload() {
        if (host_ != nullptr) host_->Shutdown(0);
        host::MqDisposeHandle(
            static_cast<host::MqHandle>(host::GetClassData(host::LowFirstCode('C', 'O', 'M', 'P'))));
        host_.reset();
        host::ClearClassDataForTesting();
    }
    void StartUp() {
        host::ExporterInfo info;
        std::memset(&info, 0xCD, sizeof info);
        ASSERT_EQ(host_->Startup(0, &info), 0);
    }

    std::unique_ptr<host::TestHost> host_;
    // The timeline's time base and one frame's duration (the host's settings queries 12 and 11).
    int32_t timeBase_ = 25;
    int32_t frameDuration_ = 1;
};

TEST_F(CalvrinTest, ResourcesHoldTheHostsBytes) {
    void* module = host_->Exporters()[0].module;
    EXPECT_EQ(host_->Exporters()[0].name, "QuickTime");
    EXPECT_EQ(Resource(module, "TYPE", 1000), std::string("\0\0MPMC", 6));
    EXPECT_EQ(Resource(module, "TEXT", 1000), std::string("\0\0QuickTime\0", 12));
    // Version 1, 0, six properties of vendor 'Y4RB' (its bytes reversed), each key, id 0, length, data
    // padded to 4 bytes.
    const std::string vendor = "BR4Y";
    std::string pipl = std::string("\1\0", 2) + Le32(0) + Le32(6);
    const auto property = [&](const char* key, const std::string& data) {
        pipl += vendor + std::string{key[3], key[2], key[1], key[0]} + Le32(0) + Le32(uint32_t(data.size())) +
                data;
        pipl.append((4 - data.size() % 4) % 4, '\0');
    };
    property("kind", "MPMC");
    property("name", std::string("\x09QuickTime"));
    property("eMNA", std::string("\x17") + "CRVN QuickTime Compiler");
    property("ePVR", Le32(0x00010002));
    property("eSVR", Le32(1));
    property("eVER", Le32(0x00300000));
    EXPECT_EQ(Resource(module, "PIPL", 16000), pipl);
}

TEST_F(CalvrinTest, StartupDescribesTheExporterAndListsTheCompressors) {
    host::ExporterInfo info;
    std::memset(&info, 0xCD, sizeof info);
    ASSERT_EQ(host_->Startup(0, &info), 0);
    EXPECT_EQ(info.fileType, Code("MooV"));
    EXPECT_EQ(info.subtype, Code("????"));
    EXPECT_EQ(info.flags16, 1);
    EXPECT_EQ(info.flags20, 1);
    EXPECT_EQ(info.flags32, 1);
    EXPECT_STREQ(info.displayName, "QuickTime");
    EXPECT_NE(host::GetClassData(host::LowFirstCode('N', 'A', 'M', 'E')), nullptr);
    EXPECT_NE(host::GetClassData(host::LowFirstCode('C', 'O', 'M', 'P')), nullptr);
    // Shut down: the name list goes.
    EXPECT_EQ(host_->Shutdown(0), 0);
    EXPECT_EQ(host::GetClassData(host::LowFirstCode('N', 'A', 'M', 'E')), nullptr);
    uint8_t record[320];
    EXPECT_EQ(host_->VideoCodec(0, record, 0), 1);
}

TEST_F(CalvrinTest, DescribesEachVideoCompressor) {
    StartUp();
    struct Row {
        const char* type;
        const char* name;
        uint32_t depths;
        uint8_t rateConstrain, settings, temporal;
    };
    // The codec table's compressors in its order: depth flags 24 bits (16), and 8 (4) and 32 (32) for 'raw ';
    // Cinepak alone keeps to a data rate and compresses temporally; JPEG alone has a settings dialog.
    const Row rows[] = {
        {"dvc ", "DV - NTSC", 16, 0, 0, 0}, {"dvcp", "DV - PAL", 16, 0, 0, 0},
        {"raw ", "None", 52, 0, 0, 0},      {"jpeg", "Photo - JPEG", 16, 0, 1, 0},
        {"png ", "PNG", 16, 0, 0, 0},       {"cvid", "Cinepak", 16, 1, 0, 1},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        uint8_t record[320];
        std::memset(record, 0xCD, sizeof record);
        ASSERT_EQ(host_->VideoCodec(0, record, int32_t(i)), 0) << i;
        EXPECT_EQ(GetLE32(record + 4), Code(rows[i].type)) << i;
        const size_t length = std::strlen(rows[i].name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 8), length), rows[i].name);
        // No terminator is written.
        EXPECT_EQ(record[8 + length], 0xCD) << i;
        EXPECT_EQ(GetLE32(record + 265), rows[i].depths) << i;
        EXPECT_EQ(GetLE32(record + 269), 60u);
        EXPECT_EQ(record[294], 1);
        EXPECT_EQ(record[295], rows[i].rateConstrain) << i;
        EXPECT_EQ(record[296], rows[i].settings) << i;
        EXPECT_EQ(record[297], rows[i].temporal) << i;
        EXPECT_EQ(GetLE32(record + 307), 0xFFFFFFFFu);
        EXPECT_EQ(GetLE32(record + 311), 0xFFFFFFFFu);
    }
    uint8_t past[320];
    std::memset(past, 0xCD, sizeof past);
    EXPECT_EQ(host_->VideoCodec(0, past, int32_t(std::size(rows))), 1);
    EXPECT_EQ(GetLE32(past + 4), 0xCDCDCDCDu);
}

// The sound formats: 'RAW ' at five rates of every sample kind, then the sound compressors, each with
// one list entry when it takes not every kind of input.
TEST_F(CalvrinTest, ListsTheSoundFormatsAndLeavesOutExcludedCompressors) {
    StartUp();
    uint8_t record[270];
    std::memset(record, 0xCD, sizeof record);
    ASSERT_EQ(host_->CallExporter(0, 3, record, reinterpret_cast<void*>(0)), 0);
    EXPECT_EQ(GetLE32(record + 4), Code("RAW "));
    const uint32_t rates = GetLE32(record + 265);
    ASSERT_EQ(host::MqRefSize(rates), 40);
    const auto* entries = static_cast<const uint8_t*>(host::MqRefAddress(rates));
    const uint32_t expected[] = {11025, 22050, 32000, 44100, 48000};
    for (size_t n = 0; n < 5; ++n) {
        EXPECT_EQ(GetLE32(entries + 8 * n), 15u);
        EXPECT_EQ(GetLE32(entries + 8 * n + 4), expected[n]);
    }
    host::MqDisposeRef(rates);
    struct Row {
        uint32_t format;
        const char* name;
        uint32_t mask; // 0: no list (every kind)
        uint8_t dialog = 0;
    };
    const auto offered = [&](const std::vector<Row>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            std::memset(record, 0xCD, sizeof record);
            ASSERT_EQ(host_->CallExporter(0, 3, record, reinterpret_cast<void*>(i + 1)), 0) << i;
            EXPECT_EQ(GetLE32(record + 4), rows[i].format) << i;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 9), std::strlen(rows[i].name)),
                      rows[i].name);
            EXPECT_EQ(record[8], rows[i].dialog) << i; // whether it has an options dialog
            const uint32_t list = GetLE32(record + 265);
            if (rows[i].mask == 0) {
                EXPECT_EQ(list, 0u) << i;
                continue;
            }
            ASSERT_EQ(host::MqRefSize(list), 8) << i;
            const auto* entry = static_cast<const uint8_t*>(host::MqRefAddress(list));
            EXPECT_EQ(GetLE32(entry), rows[i].mask) << i;
            EXPECT_EQ(GetLE32(entry + 4), 0xFFFFFFFFu) << i;
            host::MqDisposeRef(list);
        }
        std::memset(record, 0xCD, sizeof record);
        EXPECT_EQ(host_->CallExporter(0, 3, record, reinterpret_cast<void*>(rows.size() + 1)), 1);
        EXPECT_EQ(GetLE32(record + 4), 0xCDCDCDCDu);
    };
    // IMA takes 16-bit mono and stereo input only: 4 + 8.
    offered({{Code("ima4"), "IMA 4:1", 12},
             {kImaBlocks, "IMA ADPCM Blocks", 12, 1},
             {Code("ulaw"), "mu-Law 2:1", 0},
             {Code("alaw"), "A-Law 2:1", 0}});
    // The profile's decimal subtypes ('ima4' and 'ulaw'), spaces after the comma skipped.
    Unload();
    {
        std::ofstream profile(Scratch() / "calvrin.ini", std::ios::binary | std::ios::trunc);
        profile << "[codec]\r\nQTAudCodecExclude=" << Code("ima4") << ",  " << Code("ulaw") << "\r\n";
    }
    Load("M:\\calvrin.ini");
    StartUp();
    offered({{kImaBlocks, "IMA ADPCM Blocks", 12, 1}, {Code("alaw"), "A-Law 2:1", 0}});
}

TEST_F(CalvrinTest, AnswersFiveToSelectorFourAndNineToOthers) {
    EXPECT_EQ(host_->CallExporter(0, 4, nullptr, nullptr), 5);
    for (const int32_t selector : {5, 9, 12, 13, 14, -1})
        EXPECT_EQ(host_->CallExporter(0, selector, nullptr, nullptr), 9) << selector;
}

// A text of the dialog as its windows hold it: in the process's code page.
std::string Ansi(const std::u16string& text) {
    char bytes[256] = {};
    const int32_t made = win32::WideCharToMultiByte(win32::kCodePageAnsi, text.data(), int32_t(text.size()),
                                                    bytes, sizeof bytes);
    return std::string(bytes, size_t(std::max(made, 0)));
}

std::string ItemText(win32::Hwnd dialog, int32_t id) {
    char text[256] = {};
    win32::GetWindowTextA(id == 0 ? dialog : win32::GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

// Cinepak's options: the block starts with its defaults (0, 0, 1) and is shown in dialog 1000, whose
// check boxes 4, 5 and 6 hold bytes 2, 1 and 0; OK stores them, Cancel leaves the block as it was.
TEST_F(CalvrinTest, CinepakSettingsStartWithTheirDefaultsAndTheDialogKeepsThem) {
    // A Simplified-Chinese system's code page.
    ASSERT_TRUE(win32::SetAnsiCodePage(936));
    StartUp();
    uint8_t record[8];
    PutLE32(record, Code("cvid"));
    PutLE32(record + 4, 0);
    std::vector<std::string> shown;
    win32::QueueDialogStep([&shown](win32::Hwnd dialog) {
        for (const int32_t id : {0, 1, 2, 4, 5, 6, -1}) shown.push_back(ItemText(dialog, id));
        for (const int32_t box : {4, 5, 6})
            shown.push_back(
                std::to_string(win32::SendDlgItemMessageA(dialog, box, win32::kBmGetCheck, 0, 0)));
        return true;
    });
    win32::QueueDialogClick(4);
    win32::QueueDialogClick(6);
    win32::QueueDialogClick(1);
    ASSERT_EQ(host_->CallExporter(0, 6, record, nullptr), 0);
    EXPECT_EQ(shown,
              (std::vector<std::string>{Ansi(u"电影选项"), Ansi(u"确定"), Ansi(u"取消"), Ansi(u"增加压缩"),
                                        Ansi(u"较低帧率"), Ansi(u"提升低数据率(慢)"), Ansi(u"保持数据率在:"),
                                        "1", "0", "0"}));
    const uint32_t block = GetLE32(record + 4);
    ASSERT_EQ(host::MqRefSize(block), 3);
    const auto* options = static_cast<const uint8_t*>(host::MqRefAddress(block));
    EXPECT_EQ(std::vector<uint8_t>(options, options + 3), (std::vector<uint8_t>{1, 0, 0}));
    // A kept block stays as it is; Cancel drops what the boxes show.
    win32::QueueDialogClick(5);
    win32::QueueDialogClick(2);
    ASSERT_EQ(host_->CallExporter(0, 6, record, nullptr), 0);
    EXPECT_EQ(GetLE32(record + 4), block);
    EXPECT_EQ(std::vector<uint8_t>(options, options + 3), (std::vector<uint8_t>{1, 0, 0}));
    win32::ResetDialogScript();
    host::MqDisposeRef(block);
    win32::SetAnsiCodePage(1252);
}

// A compile record of `frames` 64 x 48 frames at 25 a second compressed by the type, and 16-bit stereo
// 'RAW ' sound at 48 kHz, into M:\\name.
std::vector<uint8_t> CompileRecord(const std::string& name, const char* type, int32_t frames,
                                   int32_t scale = 1, int32_t width = 64, int32_t height = 48) {
    std::vector<uint8_t> record(932, 0);
    const auto field = [&record](size_t at, uint32_t value) { PutLE32(record.data() + at, value); };
    record[8] = 1;
    record[12] = 1;
    field(16, Code(type));
    field(20, 16);
    field(24, 100);
    field(40, 1);
    field(57, Code("RAW "));
    field(573, uint32_t(width));
    field(577, uint32_t(height));
    field(581, 25);
    field(585, uint32_t(scale));
    field(597, 48000);
    field(601, 16);
    field(605, 1);
    const std::string path = "M:\\" + name;
    std::memcpy(record.data() + 644, path.c_str(), path.size() + 1);
    field(904, 0);
    field(908, uint32_t(frames));
    field(912, 3); // the test host's value
    return record;
}

std::string Tool(const std::string& command) {
    return vfw::testing::Run(command + " && echo =ok");
}

// FFmpeg's read of every packet of the movie, stopping at the first error (its exit status goes to
// `status`), and the outputs of Decode, in one run.
std::vector<std::string> ReadAndDecode(const std::string& path, const std::vector<std::string>& outputs,
                                       int* status) {
    return vfw::testing::CheckedDecodeWith("-xerror", path, outputs, status);
}

TEST_F(CalvrinTest, CompilesTheTimelineIntoAMovieFfmpegDecodesAsTheHostGaveIt) {
    StartUp();
    host::SetAGlobal(165, 0x400);
    std::vector<uint8_t> record = CompileRecord("calvrin-raw.mov", "raw ", 10);
    host::ClearFrameCacheCallsForTesting();
    ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0);
    host::SetAGlobal(165, 0);
    // The host's frame cache: its big frames freed before and after, its sound frames after the one
    // chunk of a second, and each of the ten pictures counted.
    std::vector<std::string> calls = {"PurgeBigFrames", "PurgeTypeFrames 4"};
    calls.insert(calls.end(), 10, "BenchmarkFrameAdd");
    calls.emplace_back("PurgeBigFrames");
    EXPECT_EQ(host::FrameCacheCallsForTesting(), calls);
    const std::string path = (Scratch() / "calvrin-raw.mov").string();
    int status = -1;
    const std::vector<std::string> decoded =
        ReadAndDecode(path, {"-map 0:v -pix_fmt rgb24 -f rawvideo", "-map 0:a -f s16le"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(
        Tool(
            "ffprobe -v error -show_entries stream=codec_type,codec_tag_string,duration,sample_rate,channels "
            "-of compact=p=0:nk=0 '" +
            path + "'"),
        "codec_type=video|codec_tag_string=raw |duration=0.400000\n"
        "codec_type=audio|codec_tag_string=sowt|sample_rate=48000|channels=2|duration=0.400000\n=ok\n");
    // mediainfo, a parser of its own, reads the same codecs and lengths.
    EXPECT_EQ(Tool("mediainfo --Inform='Video;%CodecID%|%Duration%|%FrameCount%' '" + path + "'"),
              "raw |400|10\n=ok\n");
    EXPECT_EQ(Tool("mediainfo --Inform='Audio;%CodecID%|%Duration%|%SamplingRate%' '" + path + "'"),
              "sowt|400|48000\n=ok\n");
    // The pictures are the host's, the sound its samples.
    const std::string& pictures = decoded[0];
    ASSERT_EQ(pictures.size(), size_t(10 * 64 * 48 * 3));
    size_t differing = 0;
    for (int32_t f = 0; f < 10; ++f)
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                uint8_t bgra[4];
                host::TestPixel(f, x, y, bgra);
                const auto* rgb =
                    reinterpret_cast<const uint8_t*>(pictures.data()) + ((size_t(f) * 48 + y) * 64 + x) * 3;
                differing += rgb[0] != bgra[2] || rgb[1] != bgra[1] || rgb[2] != bgra[0];
            }
    EXPECT_EQ(differing, 0u);
    const std::string& sound = decoded[1];
    ASSERT_EQ(sound.size(), size_t(10 * 1920 * 4));
    size_t wrong = 0;
    for (int64_t n = 0; n < 10 * 1920; ++n)
        for (int32_t c = 0; c < 2; ++c) {
            int16_t got = 0;
            std::memcpy(&got, sound.data() + n * 4 + c * 2, 2);
            wrong += got != int16_t(std::lround(host::TestSample(c, n, 48000) * 32767.0f));
        }
    EXPECT_EQ(wrong, 0u);
    // The maker's items, each with its zero, and the leading 'wide' and 'mdat' headers.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(bytes.find(std::string("@MQMCreated with Corvane Marquel 6.0\0", 37)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("@MQQCreated with QuickTime 4.0 or later\0", 40)), std::string::npos);
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\x08wide", 8));
    EXPECT_EQ(bytes.substr(12, 4), "mdat");
    const size_t moov = bytes.find("moov");
    ASSERT_NE(moov, std::string::npos);
    EXPECT_EQ(byteorder::GetBE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 8), moov - 4 - 8);
}

TEST_F(CalvrinTest, ARateOfScaleZeroMakesNoFileAndAStopKeepsAPlayableOne) {
    StartUp();
    std::vector<uint8_t> record = CompileRecord("calvrin-none.mov", "raw ", 10, 0);
    EXPECT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 9);
    EXPECT_FALSE(fs::exists(Scratch() / "calvrin-none.mov"));
    // The host stops the export at its third progress call (each picture taking 200 ms, so that the
    // display is told of every one): answer 2, the two pictures written kept in a whole file.
    Unload();
    win32::SetClockFrozenForTesting(true);
    Load("", 3, 200);
    StartUp();
    record = CompileRecord("calvrin-stopped.mov", "jpeg", 10);
    EXPECT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 2);
    const std::string path = (Scratch() / "calvrin-stopped.mov").string();
    EXPECT_EQ(Tool("ffmpeg -nostdin -v error -xerror -threads 1 -i '" + path + "' -f null -"), "=ok\n");
    EXPECT_EQ(Tool("ffprobe -v error -count_frames -select_streams v -show_entries "
                   "stream=codec_tag_string,nb_read_frames "
                   "-of csv=p=0 '" +
                   path + "'"),
              "jpeg,2\n=ok\n");
    win32::SetClockFrozenForTesting(false);
}

TEST_F(CalvrinTest, WideDvFramesAreStampedSixteenByNineAndEveryPictureCarriesItsSpacing) {
    Unload();
    Load("", 0, 0, 720, 576);
    StartUp();
    struct Case {
        uint32_t numerator, denominator;
        const char* frameAspect; // as a DV reader takes it from the frames themselves
        const char* spacing;     // as the container states it: the terms swapped, as the host writes them
    };
    const Case cases[] = {{32, 27, "64:45", "27:32"}, {10, 11, "16:15", "11:10"}};
    for (const Case& c : cases) {
        const std::string name = "calvrin-dv-" + std::to_string(c.numerator) + ".mov";
        std::vector<uint8_t> record = CompileRecord(name, "dvcp", 3, 1, 720, 576);
        PutLE32(record.data() + 924, c.numerator);
        PutLE32(record.data() + 928, c.denominator);
        ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0) << name;
        const std::string path = (Scratch() / name).string();
        EXPECT_EQ(Tool("ffprobe -v error -select_streams v -show_entries "
                       "stream=codec_tag_string,sample_aspect_ratio "
                       "-of csv=p=0 '" +
                       path + "'"),
                  std::string("dvcp,") + c.spacing + "\n=ok\n");
        // The stored frames as a DV stream: their display mode tells the aspect.
        const std::string dv = (Scratch() / (name + ".dv")).string();
        EXPECT_EQ(Tool("ffmpeg -nostdin -v error -y -i '" + path + "' -map 0:v -c copy -f dv '" + dv + "'"),
                  "=ok\n");
        EXPECT_EQ(Tool("ffprobe -v error -show_entries stream=sample_aspect_ratio -of csv=p=0 '" + dv + "'"),
                  std::string(c.frameAspect) + "\n=ok\n");
    }
}

TEST_F(CalvrinTest, AFailedCompileDeletesItsFile) {
    StartUp();
    // No codec of the type: the sequence cannot begin, and the file made for it goes.
    std::vector<uint8_t> record = CompileRecord("calvrin-failed.mov", "zzzz", 3);
    EXPECT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), -8961);
    EXPECT_FALSE(fs::exists(Scratch() / "calvrin-failed.mov"));
    // The host's 64-pixel rows are too short for 128-pixel frames: nothing past them is read.
    record = CompileRecord("calvrin-narrow.mov", "raw ", 3, 1, 128, 48);
    EXPECT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 9);
    EXPECT_FALSE(fs::exists(Scratch() / "calvrin-narrow.mov"));
}

TEST_F(CalvrinTest, MarkersBecomeChaptersAndLinksBeforeTheEnd) {
    // Data 4 the chapter text, 5 the link, 6 its frame target; a marker at or after the end is left out.
    std::vector<host::HostMarker> markers(3);
    markers[0].time = 0;
    markers[0].texts[1] = "Opening";
    markers[1].time = 5;
    markers[1].texts[1] = "Middle";
    markers[1].texts[2] = "http://example.invalid/%s%n";
    markers[1].texts[3] = "frame";
    markers[2].time = 10;
    markers[2].texts[1] = "Gone";
    Unload();
    Load("", 0, 0, 64, 48, markers);
    StartUp();
    std::vector<uint8_t> record = CompileRecord("calvrin-marks.mov", "raw ", 10);
    PutLE32(record.data() + 916, 916); // the test host's value for its markers
    ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0);
    const std::string path = (Scratch() / "calvrin-marks.mov").string();
    EXPECT_EQ(Tool("ffmpeg -nostdin -v error -xerror -threads 1 -i '" + path + "' -f null -"), "=ok\n");
    const std::string chapters = Tool(
        "ffprobe -v error -show_chapters -show_entries chapter=start_time:chapter_tags=title -of csv=p=0 '" +
        path + "'");
    // Each text sample lasts one unit at its marker, empty edits between: FFmpeg lists the two chapters
    // where their markers are (it adds entries of its own for the samples around the empty edit).
    EXPECT_EQ(chapters.find("0.000000,Opening\n"), 0u) << chapters;
    EXPECT_NE(chapters.find("0.200000,Middle\n"), std::string::npos) << chapters;
    EXPECT_EQ(chapters.find("Gone"), std::string::npos) << chapters;
    // The link track's one sample: its text.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string link = "A<http://example.invalid/%s%n> T<frame>";
    const size_t at = bytes.find(link);
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, 2u);
    EXPECT_EQ(uint8_t(bytes[at - 2]) << 8 | uint8_t(bytes[at - 1]), int(link.size()));
    EXPECT_NE(bytes.find("HREFTrack"), std::string::npos);
    EXPECT_NE(bytes.find("Chapter Track"), std::string::npos);
    EXPECT_EQ(bytes.find("Gone"), std::string::npos);
}

// Timelines of 29.97 and 25 frames a second, the host counting its time in units of its time base
// (query 12) and its frames in units of one frame's duration (query 11): the movie has the record's rate
// and every frame as ffprobe counts them, and a chapter where each marker is.
TEST_F(CalvrinTest, MoviesOfEachRateHoldEveryFrameAndTheirChaptersWhereTheMarkersAre) {
    struct Row {
        int32_t value, scale; // frames per second = value / scale, the host's time base and frame's duration
        const char* stream;   // ffprobe's rate and frame count
        const char* seventh;  // the start of the chapter at frame 7
    };
    for (const Row& row :
         {Row{30000, 1001, "30000/1001,12", "0.233567"}, Row{25, 1, "25/1,12", "0.280000"}}) {
        std::vector<host::HostMarker> markers(2);
        markers[0].texts[1] = "Opening";
        markers[1].time = 7 * row.scale; // frame 7
        markers[1].texts[1] = "Seventh";
        timeBase_ = row.value;
        frameDuration_ = row.scale;
        Unload();
        Load("", 0, 0, 64, 48, markers);
        StartUp();
        const std::string name = "calvrin-" + std::to_string(row.value) + ".mov";
        std::vector<uint8_t> record = CompileRecord(name, "raw ", 12, row.scale);
        PutLE32(record.data() + 581, uint32_t(row.value));
        PutLE32(record.data() + 916, 916); // the test host's value for its markers
        ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0) << name;
        const std::string path = (Scratch() / name).string();
        // The stream's line, then the chapters (id, time base, start, start time, end, end time, title):
        // FFmpeg adds entries of its own for the empty edits between the text samples, so a chapter of
        // each marker's text must start at the marker.
        const std::string probed = Tool("ffprobe -v error -count_frames -select_streams v -show_entries "
                                        "stream=r_frame_rate,nb_read_frames "
                                        "-show_chapters -of csv=p=0 '" +
                                        path + "'");
        EXPECT_EQ(probed.substr(0, probed.find('\n')), row.stream) << probed;
        std::set<std::pair<std::string, std::string>> chapters;
        std::istringstream lines(probed);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
            if (fields.size() == 7) chapters.emplace(fields[6], fields[3]);
        }
        EXPECT_TRUE(chapters.count({"Opening", "0.000000"})) << probed;
        EXPECT_TRUE(chapters.count({"Seventh", row.seventh})) << probed;
    }
}

TEST_F(CalvrinTest, OptimisedStillsAreOneSampleAndAStopAnsweredSevenIsAWholeExport) {
    // Frames 2 to 5 show one picture: with optimised stills it is one sample four frames long.
    Unload();
    Load("", 0, 0, 64, 48, {}, {{2, 6}});
    StartUp();
    std::vector<uint8_t> record = CompileRecord("calvrin-stills.mov", "raw ", 10);
    record[48] = 1;
    ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0);
    const std::string path = (Scratch() / "calvrin-stills.mov").string();
    EXPECT_EQ(
        Tool("ffprobe -v error -select_streams v -show_entries packet=pts_time,duration_time -of csv=p=0 '" +
             path + "'"),
        "0.000000,0.040000\n0.040000,0.040000\n0.080000,0.160000\n0.240000,0.040000\n0.280000,0.040000\n"
        "0.320000,0.040000\n0.360000,0.040000\n=ok\n");
    // Answer 7 at the third progress call: the export ends there, complete, and answers 0.
    Unload();
    win32::SetClockFrozenForTesting(true);
    Load("", 3, 200, 64, 48, {}, {}, 7);
    StartUp();
    record = CompileRecord("calvrin-seven.mov", "raw ", 10);
    EXPECT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0);
    win32::SetClockFrozenForTesting(false);
    const std::string seven = (Scratch() / "calvrin-seven.mov").string();
    EXPECT_EQ(Tool("ffmpeg -nostdin -v error -xerror -threads 1 -i '" + seven + "' -f null -"), "=ok\n");
    EXPECT_EQ(
        Tool("ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of "
             "csv=p=0 '" +
             seven + "'"),
        "2\n=ok\n");
    // The maker's item marks a whole export.
    std::ifstream in(seven, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(bytes.find("@MQMCreated with Corvane Marquel 6.0"), std::string::npos);
}

TEST_F(CalvrinTest, StoredFramesOfAMovieSourceAreCopiedUnlessRecompressed) {
    // The source: three PAL DV frames in a movie, their bytes and description as the host holds them.
    const std::string source = (Scratch() / "calvrin-source.mov").string();
    ASSERT_EQ(
        Tool("ffmpeg -nostdin -v error -y -threads 1 -f lavfi -i testsrc=size=720x576:rate=25 -frames:v 3 "
             "-c:v dvvideo -pix_fmt yuv420p -bitexact '" +
             source + "'"),
        "=ok\n");
    const std::string stream = vfw::testing::Decode(source, "-map 0:v -c copy -f rawvideo");
    ASSERT_EQ(stream.size(), 3u * 144000u);
    qt::FSSpec spec;
    spec.path = source;
    int16_t ref = 0;
    ASSERT_EQ(qtOpenMovieFile(&spec, &ref, qt::fsRdPerm), qt::noErr);
    qt::Movie movie = nullptr;
    int16_t resId = 0;
    ASSERT_EQ(qtNewMovieFromFile(&movie, ref, &resId, nullptr, 0, nullptr), qt::noErr);
    qtCloseMovieFile(ref);
    qt::Handle description = qtNewHandle(0);
    ASSERT_EQ(qtGetMediaSampleDescription(qtGetTrackMedia(qtGetMovieIndTrackType(
                                              movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType)),
                                          1, description),
              qt::noErr);
    qtDisposeMovie(movie);
    std::vector<host::TestHostConfig::StoredFrame> stored(3);
    for (int32_t i = 0; i < 3; ++i) {
        stored[size_t(i)].frame = i;
        stored[size_t(i)].info = {2, 0x566F6F4D, 720, 576, 24, Code("dvcp"), 1, i, 144000, 1, i};
        stored[size_t(i)].bytes.assign(stream.begin() + i * 144000, stream.begin() + (i + 1) * 144000);
        stored[size_t(i)].description = description;
    }
    struct Case {
        uint32_t mode, limit;
        bool copied;
    };
    // Mode 1 always recompresses; mode 2 copies only within the limit (1 KB/s is far below a DV frame).
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {2, 1, false}, {2, 100000, true}};
    for (const Case& c : cases) {
        Unload();
        Load("", 0, 0, 720, 576, {}, {}, host::kSuiteErrAbort, stored);
        StartUp();
        const std::string name =
            "calvrin-copy-" + std::to_string(c.mode) + "-" + std::to_string(c.limit) + ".mov";
        std::vector<uint8_t> record = CompileRecord(name, "dvcp", 3, 1, 720, 576);
        PutLE32(record.data() + 32, c.limit);
        PutLE32(record.data() + 36, c.mode);
        ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0) << name;
        const std::string path = (Scratch() / name).string();
        int status = -1;
        const std::string written = ReadAndDecode(path, {"-map 0:v -c copy -f rawvideo"}, &status)[0];
        EXPECT_EQ(status, 0) << name;
        ASSERT_EQ(written.size(), stream.size()) << name;
        EXPECT_EQ(written == stream, c.copied) << name;
    }
    qtDisposeHandle(description);
}

TEST_F(CalvrinTest, CompressedSoundIsWrittenInTheRecordsFormat) {
    StartUp();
    struct Case {
        uint32_t format;
        const char* tag; // as ffprobe names it
        size_t packet;   // sample frames a packet
        double snr;      // decoded against the host's samples, in dB
    };
    // IMA in 1024-byte blocks (1017 stereo frames) goes in a version-1 description with its 'wave'
    // information, the others in version-0 ones.
    const Case cases[] = {{Code("ima4"), "ima4", 64, 20.0},
                          {kImaBlocks, "ms[0][17]", 1017, 20.0},
                          {Code("ulaw"), "ulaw", 1, 30.0},
                          {Code("alaw"), "alaw", 1, 30.0}};
    for (const Case& c : cases) {
        const std::string name = "calvrin-sound-" + std::to_string(c.format) + ".mov";
        std::vector<uint8_t> record = CompileRecord(name, "raw ", 10);
        PutLE32(record.data() + 57, c.format);
        ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0) << name;
        const std::string path = (Scratch() / name).string();
        int status = -1;
        const std::string sound = ReadAndDecode(path, {"-map 0:a -f s16le"}, &status)[0];
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(Tool("ffprobe -v error -select_streams a -show_entries "
                       "stream=codec_tag_string,sample_rate,channels "
                       "-of csv=p=0 '" +
                       path + "'"),
                  std::string(c.tag) + ",48000,2\n=ok\n");
        // The sound description: version 1 with the packet's frames and a 'wave' extension naming the
        // format for the block format, version 0 for the others.
        const std::vector<uint8_t> bytes = vfw::testing::Bytes(path);
        const std::string file(bytes.begin(), bytes.end());
        const size_t soun = file.find("soun");
        const size_t entry = file.find("stsd", soun);
        ASSERT_NE(entry, std::string::npos) << name;
        const auto* d = reinterpret_cast<const uint8_t*>(file.data() + entry + 12);
        const bool one = c.packet > 64;
        EXPECT_EQ(byteorder::GetBE16(d + 16), one ? 1 : 0) << name;
        if (one) {
            EXPECT_EQ(byteorder::GetBE32(d + 36), c.packet) << name;
            EXPECT_EQ(byteorder::GetBE32(d + 44), 1024u) << name;
            EXPECT_EQ(file.substr(entry + 12 + 52 + 4, 16), std::string("wave\0\0\0\x0c"
                                                                        "frma"
                                                                        "ms\0\x11",
                                                                        16))
                << name;
        }
        // 0.4 s of sound (the last packet padded out).
        ASSERT_GE(sound.size(), size_t(10 * 1920 * 4)) << name;
        ASSERT_LT(sound.size(), size_t(10 * 1920 * 4) + c.packet * 4) << name;
        double signal = 0, noise = 0;
        for (int64_t n = 0; n < 10 * 1920; ++n)
            for (int32_t ch = 0; ch < 2; ++ch) {
                int16_t got = 0;
                std::memcpy(&got, sound.data() + n * 4 + ch * 2, 2);
                const double want = host::TestSample(ch, n, 48000) * 32767.0;
                signal += want * want;
                noise += (got - want) * (got - want);
            }
        EXPECT_GE(10 * std::log10(signal / std::max(noise, 1.0)), c.snr) << name;
    }
}

// 8-bit 'raw ' output: the host's palette builder makes 256 colours from every frame, which the movie
// carries as its pictures' colour table; a palette the record gives (black and white here) is used as
// it is.
TEST_F(CalvrinTest, EightBitPicturesIndexTheHostsPalette) {
    StartUp();
    struct Case {
        const char* name;
        std::vector<uint8_t> palette; // R, G, B, 0 entries; empty: built from the frames
    };
    const Case cases[] = {{"calvrin-pal8-built.mov", {}},
                          {"calvrin-pal8-given.mov", {0, 0, 0, 0, 255, 255, 255, 0}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> record = CompileRecord(c.name, "raw ", 10);
        PutLE32(record.data() + 20, 4);
        uint32_t given = 0;
        if (!c.palette.empty()) {
            given = host::MqNewRef(int32_t(c.palette.size()));
            std::memcpy(host::MqRefAddress(given), c.palette.data(), c.palette.size());
            PutLE32(record.data() + 49, given);
        }
        ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0) << c.name;
        if (given != 0) host::MqDisposeRef(given);
        const std::string path = (Scratch() / c.name).string();
        int status = -1;
        const std::string pictures = ReadAndDecode(path, {"-map 0:v -pix_fmt rgb24 -f rawvideo"}, &status)[0];
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(
            Tool("ffprobe -v error -select_streams v -show_entries stream=codec_tag_string,pix_fmt,nb_frames "
                 "-of csv=p=0 '" +
                 path + "'"),
            "raw ,pal8,10\n=ok\n")
            << c.name;
        ASSERT_EQ(pictures.size(), size_t(10 * 64 * 48 * 3)) << c.name;
        std::vector<uint8_t> host(pictures.size());
        for (int32_t f = 0; f < 10; ++f)
            for (int32_t y = 0; y < 48; ++y)
                for (int32_t x = 0; x < 64; ++x) {
                    uint8_t bgra[4];
                    host::TestPixel(f, x, y, bgra);
                    uint8_t* rgb = host.data() + ((size_t(f) * 48 + y) * 64 + x) * 3;
                    rgb[0] = bgra[2], rgb[1] = bgra[1], rgb[2] = bgra[0];
                }
        const auto* decoded = reinterpret_cast<const uint8_t*>(pictures.data());
        if (c.palette.empty()) {
            // 256 colours of the pictures' 5-5-5 histogram: within 35 dB of the host's pictures.
            EXPECT_GE(vfw::testing::Psnr(decoded, host.data(), host.size()), 35.0) << c.name;
        } else {
            // Every pixel is one of the two colours.
            EXPECT_EQ(std::count_if(decoded, decoded + pictures.size(),
                                    [](uint8_t v) { return v != 0 && v != 255; }),
                      0)
                << c.name;
        }
    }
}

// A sound compressor's options dialog (the IMA block format's block size, chosen by the script) keeps
// its 'wave' information as the state block; a cancelled dialog keeps the block as it was; a compile
// hands the state to the converter, whose blocks then have that size.
TEST_F(CalvrinTest, SoundSettingsKeepTheCompressorsChoiceForTheCompile) {
    StartUp();
    uint8_t settings[8];
    PutLE32(settings, kImaBlocks);
    PutLE32(settings + 4, 0);
    qt::SetSoundOptionsChoiceForTesting(512);
    ASSERT_EQ(host_->CallExporter(0, 7, settings, nullptr), 0);
    const uint32_t state = GetLE32(settings + 4);
    ASSERT_NE(state, 0u);
    const auto* kept = static_cast<const char*>(host::MqRefAddress(state));
    const std::string wave(kept, size_t(host::MqRefSize(state)));
    // 'frma' naming the format, its block description with 512 bytes a block, the terminator.
    ASSERT_EQ(wave.size(), size_t(12 + 28 + 8));
    EXPECT_EQ(wave.substr(0, 12), std::string("\0\0\0\x0c"
                                              "frma"
                                              "ms\0\x11",
                                              12));
    EXPECT_EQ(GetLE32(reinterpret_cast<const uint8_t*>(kept) + 12 + 8 + 12) & 0xFFFF, 512u);
    qt::SetSoundOptionsChoiceForTesting(0);
    ASSERT_EQ(host_->CallExporter(0, 7, settings, nullptr), 0);
    EXPECT_EQ(GetLE32(settings + 4), state);

    std::vector<uint8_t> record = CompileRecord("calvrin-imablocks-512.mov", "raw ", 10);
    PutLE32(record.data() + 57, kImaBlocks);
    PutLE32(record.data() + 53, state);
    ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0);
    host::MqDisposeRef(state);
    const std::string path = (Scratch() / "calvrin-imablocks-512.mov").string();
    EXPECT_EQ(Tool("ffmpeg -nostdin -v error -xerror -threads 1 -i '" + path + "' -f null -"), "=ok\n");
    EXPECT_EQ(Tool("ffprobe -v error -select_streams a -show_entries packet=size -of csv=p=0 '" + path +
                   "' | sort -u"),
              "512\n=ok\n");
}

// The JPEG compressor's own settings (its chroma sampling: 4 big-endian bytes), chosen in its dialog
// through selector 6, kept by the host and handed to the compressor by the compile: ffprobe reads the
// sampling of the pictures back.
TEST_F(CalvrinTest, ImageCodecSettingsChosenInTheirDialogReachTheCompiledMovie) {
    StartUp();
    uint8_t settings[8];
    PutLE32(settings, Code("jpeg"));
    PutLE32(settings + 4, 0);
    // Cancelled, nothing is kept; without a current port the dialog is placed in the default box.
    qt::SetCodecSettingsChoiceForTesting(-1);
    ASSERT_EQ(host_->CallExporter(0, 6, settings, nullptr), 0);
    EXPECT_EQ(GetLE32(settings + 4), 0u);
    const auto placed = [] {
        const qt::Rect at = qt::LastCodecSettingsRectForTesting();
        return std::vector<int>{at.top, at.left, at.bottom, at.right};
    };
    EXPECT_EQ(placed(), (std::vector<int>{100, 100, 300, 300}));
    struct Case {
        int32_t choice;
        const char* stream;
    };
    for (const Case& c :
         {Case{-1, "jpeg,yuvj420p,5"}, Case{1, "jpeg,yuvj422p,5"}, Case{2, "jpeg,yuvj444p,5"}}) {
        if (c.choice >= 0) {
            qt::SetCodecSettingsChoiceForTesting(c.choice);
            ASSERT_EQ(host_->CallExporter(0, 6, settings, nullptr), 0);
            const uint32_t state = GetLE32(settings + 4);
            ASSERT_EQ(host::MqRefSize(state), 4) << c.choice;
            const auto* kept = static_cast<const uint8_t*>(host::MqRefAddress(state));
            EXPECT_EQ(std::vector<uint8_t>(kept, kept + 4),
                      (std::vector<uint8_t>{0, 0, 0, uint8_t(c.choice)}));
        }
        const std::string name = "calvrin-jpeg-settings-" + std::to_string(c.choice) + ".mov";
        std::vector<uint8_t> record = CompileRecord(name, "jpeg", 5);
        PutLE32(record.data() + 44, GetLE32(settings + 4));
        ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0) << c.choice;
        const std::string path = (Scratch() / name).string();
        EXPECT_EQ(Tool("ffmpeg -nostdin -v error -xerror -threads 1 -i '" + path + "' -f null -"), "=ok\n");
        EXPECT_EQ(
            Tool("ffprobe -v error -select_streams v -show_entries stream=codec_tag_string,pix_fmt,nb_frames "
                 "-of csv=p=0 '" +
                 path + "'"),
            std::string(c.stream) + "\n=ok\n");
    }
    // With a port current the dialog is placed at its bounds; a cancelled dialog keeps the state.
    const uint32_t state = GetLE32(settings + 4);
    qt::GWorldPtr world = nullptr;
    const qt::Rect box{0, 0, 48, 64};
    ASSERT_EQ(qtNewGWorld(&world, qt::k32ARGBPixelFormat, &box), qt::noErr);
    qt::GrafPtr before = nullptr;
    qtGetPort(&before);
    qtMacSetPort(world);
    qt::SetCodecSettingsChoiceForTesting(-1);
    ASSERT_EQ(host_->CallExporter(0, 6, settings, nullptr), 0);
    qtMacSetPort(before);
    qtDisposeGWorld(world);
    EXPECT_EQ(placed(), (std::vector<int>{0, 0, 48, 64}));
    EXPECT_EQ(GetLE32(settings + 4), state);
    host::MqDisposeRef(state);
}

// A data-rate limit (in KiB a second) is handed to the sequence of any compressor as bytes a second.
TEST_F(CalvrinTest, ADataRateLimitIsHandedToTheSequence) {
    StartUp();
    std::vector<uint8_t> record = CompileRecord("calvrin-jpeg-limit.mov", "jpeg", 3);
    PutLE32(record.data() + 32, 100);
    qt::ResetCompressedFramesForTesting();
    ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0);
    const std::vector<qt::CompressedFrameForTesting> frames = qt::CompressedFramesForTesting();
    ASSERT_EQ(frames.size(), 3u);
    for (const qt::CompressedFrameForTesting& frame : frames) EXPECT_EQ(frame.dataRate, 102400);
}

// Cinepak under a data-rate limit, over the stand-in's scripted frame sizes (key frames 2,000 + 30 x
// quality bytes, difference frames 500 + 8 x quality): intervals of five pictures, checked once per
// five-frame audio chunk.
TEST_F(CalvrinTest, CinepakIntervalsAreRedoneUntilTheyFitOrControlEnds) {
    Unload();
    Load("", 0, 0, 128, 96);
    StartUp();
    qt::SetScriptedCinepakForTesting(true);
    struct Case {
        uint32_t limit;
        uint8_t improve; // the option to improve low data rates
        size_t compressed;
        bool allBest;
    };
    // 2,000 KB/s holds every interval at quality 1023, written once; 1 KB/s holds none: the first
    // interval is tried nine times, a quality 256 lower each time down to both at 0, where the limit
    // cannot be met; it is written at those qualities, and so is the second, as it comes, and the user is
    // told once. Improving low data rates, an interval well under 2,000 KB/s is tried again at a rate
    // parameter 10,240 higher, and kept when that try makes no more bytes.
    const Case cases[] = {{2000, 0, 10, true}, {1, 0, 50, false}, {2000, 1, 20, true}};
    for (const Case& c : cases) {
        const std::string name =
            "calvrin-cvid-" + std::to_string(c.limit) + "-" + std::to_string(c.improve) + ".mov";
        std::vector<uint8_t> record = CompileRecord(name, "cvid", 10, 1, 128, 96);
        const uint32_t options = host::MqNewRef(3);
        auto* block = static_cast<uint8_t*>(host::MqRefAddress(options));
        block[0] = c.improve, block[1] = 0, block[2] = 1;
        PutLE32(record.data() + 32, c.limit);
        PutLE32(record.data() + 40, 5);
        PutLE32(record.data() + 44, options);
        PutLE32(record.data() + 609, 5);
        qt::ResetCompressedFramesForTesting();
        const size_t told = host_->Journal().errors.size();
        ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0) << name;
        host::MqDisposeRef(options);
        const std::vector<qt::CompressedFrameForTesting> frames = qt::CompressedFramesForTesting();
        EXPECT_EQ(frames.size(), c.compressed) << name;
        const bool allBest = std::all_of(frames.begin(), frames.end(), [](const auto& f) {
            return f.spatialQuality == 1023 && f.temporalQuality == 1023;
        });
        EXPECT_EQ(allBest, c.allBest) << name;
        if (!c.allBest) {
            for (size_t f = frames.size() - 10; f < frames.size(); ++f)
                EXPECT_EQ(frames[f].spatialQuality | frames[f].temporalQuality, 0u) << f;
        }
        EXPECT_EQ(host_->Journal().errors.size() - told, c.allBest ? 0u : 1u) << name;
        if (c.improve != 0 && frames.size() == 20) {
            // Each interval's second try asks the codec for 10,240 bytes a second more.
            EXPECT_EQ(frames[5].dataRate, frames[0].dataRate + 10240);
            EXPECT_EQ(frames[10].dataRate, frames[0].dataRate);
        }
        // Every frame is in the file once, as the last try made it.
        const std::string path = (Scratch() / name).string();
        const std::string packets =
            Tool("ffprobe -v quiet -select_streams v -show_entries packet=size -of csv=p=0 '" + path + "'");
        EXPECT_EQ(std::count(packets.begin(), packets.end(), '\n'), 11) << packets;
    }
    qt::SetScriptedCinepakForTesting(false);
}

// Decoded 16-bit sound of `channels` channels holds the host's tone in each: its frequency from the
// zero crossings (within a cycle over the whole), its peak at the level (within 1 %).
void ExpectTone(const std::string& sound, int channels, int32_t rate, double hertz, double level) {
    const size_t frames = sound.size() / 2 / size_t(channels);
    ASSERT_GT(frames, size_t(rate / 10));
    for (int c = 0; c < channels; ++c) {
        int crossings = 0, peak = 0;
        int16_t previous = 0;
        for (size_t n = 0; n < frames; ++n) {
            int16_t sample = 0;
            std::memcpy(&sample, sound.data() + (n * size_t(channels) + size_t(c)) * 2, 2);
            if (n > 0 && (previous < 0) != (sample < 0)) ++crossings;
            peak = std::max(peak, std::abs(int(sample)));
            previous = sample;
        }
        const double seconds = double(frames) / rate;
        EXPECT_NEAR(crossings / 2.0 / seconds, hertz, 1.0 / seconds) << c;
        EXPECT_NEAR(peak / 32767.0, level, 0.01) << c;
    }
}

// The host's pictures compressed by the real Cinepak encoder under a data-rate limit of 66 KiB a second,
// with 8 kHz sound (31.25 KiB a second) checked once a second: at the best quality the pictures alone
// take about 95 KiB a second, so the interval is tried again at lower qualities until the file's packets,
// as ffprobe reads them, keep within a tenth of the limit; FFmpeg decodes every packet. The codec makes
// key frames of its own next to the rate's, which roll the interval back once, not on every try.
TEST_F(CalvrinTest, RealCinepakPicturesKeepToTheLimit) {
    Unload();
    Load("", 0, 0, 128, 96, {}, {}, host::kSuiteErrAbort, {}, {}, 8000, 1000);
    StartUp();
    constexpr uint32_t kLimit = 66;
    const std::string name = "calvrin-cvid-real.mov";
    std::vector<uint8_t> record = CompileRecord(name, "cvid", 25, 1, 128, 96);
    PutLE32(record.data() + 597, 8000);
    const uint32_t options = host::MqNewRef(3);
    static_cast<uint8_t*>(host::MqRefAddress(options))[2] = 1; // increase compression
    PutLE32(record.data() + 32, kLimit);
    PutLE32(record.data() + 40, 5);
    PutLE32(record.data() + 44, options);
    qt::ResetCompressedFramesForTesting();
    ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0);
    host::MqDisposeRef(options);
    const std::vector<qt::CompressedFrameForTesting> frames = qt::CompressedFramesForTesting();
    EXPECT_GT(frames.size(), 25u); // tried again
    const std::string path = (Scratch() / name).string();
    int status = -1;
    const std::string sound = ReadAndDecode(path, {"-map 0:a -f s16le"}, &status)[0];
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Tool("mediainfo --Inform='Video;%CodecID%|%Duration%|%FrameCount%' '" + path + "'"),
              "cvid|1000|25\n=ok\n");
    // The sound through the rollback and the tries: the host's 1 kHz tone at half scale, whole.
    ExpectTone(sound, 2, 8000, 1000, 0.5);
    const std::string packets =
        Tool("ffprobe -v error -show_entries packet=codec_type,size -of csv=p=0 '" + path + "'");
    int64_t pictureBytes = 0, soundBytes = 0;
    int pictures = 0;
    for (size_t at = 0; at < packets.size() && packets.compare(at, 3, "=ok") != 0;) {
        const size_t comma = packets.find(',', at), end = packets.find('\n', at);
        const bool picture = packets.compare(at, comma - at, "video") == 0;
        (picture ? pictureBytes : soundBytes) += std::stoll(packets.substr(comma + 1, end - comma - 1));
        pictures += picture;
        at = end + 1;
    }
    EXPECT_EQ(pictures, 25);
    EXPECT_EQ(soundBytes, 8000 * 4); // the whole second of sound
    // One second of pictures and sound.
    EXPECT_LE(double(pictureBytes + soundBytes), kLimit * 1024 * 1.1);
    EXPECT_GT(double(pictureBytes + soundBytes), kLimit * 1024 * 0.5); // not thrown away either
}

// A Cinepak compile of ten frames under a data-rate limit with key frames every 4 pictures and the
// given options block, through the stand-in's scripted frames (sizes, not pictures); the compressed
// frames and the video packets' durations and flags as ffprobe reads them.
struct CinepakRun {
    std::vector<qt::CompressedFrameForTesting> frames;
    std::string packets, sound;
};
CinepakRun CompileCinepak(host::TestHost& host, const std::string& name, uint32_t limit, uint8_t lower,
                          uint8_t increase, int32_t chunk) {
    std::vector<uint8_t> record = CompileRecord(name, "cvid", 10, 1, 128, 96);
    const uint32_t options = host::MqNewRef(3);
    auto* block = static_cast<uint8_t*>(host::MqRefAddress(options));
    block[0] = 0, block[1] = lower, block[2] = increase;
    PutLE32(record.data() + 32, limit);
    PutLE32(record.data() + 40, 4);
    PutLE32(record.data() + 44, options);
    PutLE32(record.data() + 609, uint32_t(chunk));
    qt::ResetCompressedFramesForTesting();
    const int32_t answer = host.CallExporter(0, 8, record.data(), nullptr);
    host::MqDisposeRef(options);
    EXPECT_EQ(answer, 0) << name;
    const std::string path = (Scratch() / name).string();
    return {qt::CompressedFramesForTesting(),
            Tool("ffprobe -v quiet -select_streams v -show_entries packet=duration_time,flags -of csv=p=0 '" +
                 path + "'"),
            Tool("ffprobe -v quiet -select_streams a -show_entries stream=codec_tag_string,duration_ts -of "
                 "csv=p=0 '" +
                 path + "'")};
}

// A key frame the host asks for one picture after one of the key-frame rate drops the interval: the
// movie is rebuilt from what came before and the interval compressed again at three times the rate, so
// that the host's key frame stands alone; it then sets the rate back.
TEST_F(CalvrinTest, AKeyFrameRightAfterTheRatesOneRollsTheIntervalBack) {
    Unload();
    Load("", 0, 0, 128, 96, {}, {}, host::kSuiteErrAbort, {}, {5});
    StartUp();
    qt::SetScriptedCinepakForTesting(true);
    const CinepakRun run = CompileCinepak(*host_, "calvrin-cvid-rollback.mov", 2000, 0, 1, 8);
    // Pictures 0-5, then 0-7 again, then 8 and 9.
    ASSERT_EQ(run.frames.size(), 16u);
    std::string keys;
    for (const auto& f : run.frames) keys += f.key ? 'K' : '_';
    EXPECT_EQ(keys, "K___KKK____K__K_");
    EXPECT_EQ(run.packets, "0.040000,K_\n0.040000,__\n0.040000,__\n0.040000,__\n0.040000,__\n"
                           "0.040000,K_\n0.040000,__\n0.040000,__\n0.040000,K_\n0.040000,__\n=ok\n");
    // The rebuilt movie keeps the sound written before the interval.
    EXPECT_EQ(run.sound, "sowt,19200\n=ok\n");
    qt::SetScriptedCinepakForTesting(false);
}

// In lower-frame-rate mode (increase compression off) an interval over the limit is redone at the next
// lower frame rates that divide 25: 5 a second (one picture for five frames, still over), then 1, where
// the frame rate is used up and the limit cannot be met: the one picture for the ten frames is kept, the
// sound is whole, and the user is told.
TEST_F(CalvrinTest, LowerFrameRatesWriteOnePictureForSeveralFrames) {
    Unload();
    Load("", 0, 0, 128, 96);
    StartUp();
    qt::SetScriptedCinepakForTesting(true);
    const CinepakRun run = CompileCinepak(*host_, "calvrin-cvid-lower.mov", 1, 1, 0, 5);
    EXPECT_EQ(run.frames.size(), 7u);
    EXPECT_EQ(run.packets, "0.400000,K_\n=ok\n");
    EXPECT_EQ(run.sound, "sowt,19200\n=ok\n");
    EXPECT_EQ(host_->Journal().errors.size(), 1u);
    qt::SetScriptedCinepakForTesting(false);
}

// At 29.97 frames a second an interval of ten scripted pictures (110,846 bytes at the best quality)
// times the time scale of 30,000 passes 2^31: its rate (332,205 bytes a second) is over a 425 KB/s
// target less the sound's 192,000 bytes a second (243,200), and the interval is tried four times, at
// lower qualities, before it fits.
TEST_F(CalvrinTest, CinepakRatesOfLongIntervalsInFineTimeScalesAreWhole) {
    Unload();
    Load("", 0, 0, 128, 96);
    StartUp();
    qt::SetScriptedCinepakForTesting(true);
    std::vector<uint8_t> record = CompileRecord("calvrin-cvid-ntsc.mov", "cvid", 10, 1001, 128, 96);
    PutLE32(record.data() + 581, 30000);
    const uint32_t options = host::MqNewRef(3);
    static_cast<uint8_t*>(host::MqRefAddress(options))[2] = 1;
    PutLE32(record.data() + 32, 425);
    PutLE32(record.data() + 40, 10);
    PutLE32(record.data() + 44, options);
    PutLE32(record.data() + 609, 10);
    qt::ResetCompressedFramesForTesting();
    ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0);
    host::MqDisposeRef(options);
    const std::vector<qt::CompressedFrameForTesting> frames = qt::CompressedFramesForTesting();
    ASSERT_EQ(frames.size(), 40u);
    EXPECT_EQ(frames[30].spatialQuality, 511u);
    EXPECT_EQ(frames[30].temporalQuality, 767u);
    qt::SetScriptedCinepakForTesting(false);
}

} // namespace

namespace {

// One Cinepak compile of `frames` frames at 25 a second with 48 kHz stereo sound (187.5 KiB a second)
// under the limit (KiB a second, 0 for none) and options block, intervals and audio chunks of `interval`
// frames: the movie's rate in KiB a second (its packets' bytes, as ffprobe reads them, over its length),
// its sound's bytes, and (with decode) FFmpeg's strict read of every packet.
struct LimitedMovie {
    double rate = 0;
    int64_t soundBytes = 0;
    int status = -1;
};
LimitedMovie CompileUnderLimit(host::TestHost& host, const std::string& name, int32_t frames, int32_t width,
                               int32_t height, uint32_t limit, const std::array<uint8_t, 3>& chosen,
                               int32_t interval, bool decode) {
    std::vector<uint8_t> record = CompileRecord(name, "cvid", frames, 1, width, height);
    const uint32_t options = host::MqNewRef(3);
    std::memcpy(host::MqRefAddress(options), chosen.data(), 3);
    PutLE32(record.data() + 32, limit);
    PutLE32(record.data() + 40, uint32_t(interval));
    PutLE32(record.data() + 44, options);
    PutLE32(record.data() + 609, uint32_t(interval));
    const int32_t answer = host.CallExporter(0, 8, record.data(), nullptr);
    host::MqDisposeRef(options);
    EXPECT_EQ(answer, 0) << name;
    const std::string path = (Scratch() / name).string();
    LimitedMovie movie;
    if (decode) ReadAndDecode(path, {"-map 0:v -f null"}, &movie.status);
    const std::string packets =
        Tool("ffprobe -v error -show_entries packet=codec_type,size -of csv=p=0 '" + path + "'");
    int64_t bytes = 0;
    for (size_t at = 0; at < packets.size() && packets.compare(at, 3, "=ok") != 0;) {
        const size_t comma = packets.find(',', at), end = packets.find('\n', at);
        const int64_t size = std::stoll(packets.substr(comma + 1, end - comma - 1));
        bytes += size;
        if (packets.compare(at, comma - at, "audio") == 0) movie.soundBytes += size;
        at = end + 1;
    }
    movie.rate = double(bytes) / 1024.0 * 25.0 / frames;
    return movie;
}

// A movie made under a limit, after one made under the next looser limit at `previous` KiB a second: its
// rate is no higher; the host's error suite was told at most once (of the errors from `told` on), in
// the string table's words, and only of a limit the movie does not keep.
void ExpectKeptOrTold(const LimitedMovie& movie, uint32_t limit, const std::vector<std::string>& errors,
                      size_t told, double& previous) {
    EXPECT_LE(movie.rate, previous);
    previous = movie.rate;
    ASSERT_LE(errors.size() - told, 1u);
    if (errors.size() == told) {
        if (limit != 0) EXPECT_LE(movie.rate, double(limit));
        return;
    }
    EXPECT_GT(movie.rate, double(limit));
    EXPECT_EQ(errors.back(), "QuickTime: The movie could not be kept to " + std::to_string(limit) +
                                 " KB a second: it was written at the lowest settings reached.");
}

// Limits from none down past the sound's rate, over the stand-in's scripted Cinepak sizes (pictures of
// 330 KiB a second at the best quality), for each choice of options (increase compression; with a lower
// frame rate too; a lower frame rate alone; none, which lowers the frame rate): the movie's rate never
// rises as the limit falls, a limit the user is not told of is kept, and the whole timeline's sound is
// in every movie (a lowered frame rate once skipped the chunks a picture stood over).
TEST_F(CalvrinTest, ATighterDataRateLimitNeverMakesALargerMovie) {
    Unload();
    Load("", 0, 0, 128, 96);
    StartUp();
    qt::SetScriptedCinepakForTesting(true);
    const std::array<uint8_t, 3> choices[] = {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}};
    const uint32_t limits[] = {0, 600, 500, 400, 350, 300, 250, 220, 210, 200, 190, 150, 1};
    for (const auto& chosen : choices) {
        double previous = 1e30;
        for (const uint32_t limit : limits) {
            const std::string name = "calvrin-cvid-limit-" + std::to_string(chosen[1]) +
                                     std::to_string(chosen[2]) + "-" + std::to_string(limit) + ".mov";
            SCOPED_TRACE(name);
            const size_t told = host_->Journal().errors.size();
            const LimitedMovie movie = CompileUnderLimit(*host_, name, 20, 128, 96, limit, chosen, 5, false);
            EXPECT_EQ(movie.soundBytes, 48000 * 4 * 20 / 25);
            ExpectKeptOrTold(movie, limit, host_->Journal().errors, told, previous);
        }
    }
    qt::SetScriptedCinepakForTesting(false);
}

// The same over the real Cinepak encoder's pictures (about 95 KiB a second at the best quality), at
// limits it keeps, keeps at a lower quality, and cannot keep: FFmpeg reads every movie.
TEST_F(CalvrinTest, ATighterDataRateLimitNeverMakesALargerMovieOfRealCinepakPictures) {
    Unload();
    Load("", 0, 0, 128, 96);
    StartUp();
    double previous = 1e30;
    for (const uint32_t limit : {0u, 260u, 200u, 100u}) {
        const std::string name = "calvrin-cvid-real-limit-" + std::to_string(limit) + ".mov";
        SCOPED_TRACE(name);
        const size_t told = host_->Journal().errors.size();
        const LimitedMovie movie = CompileUnderLimit(*host_, name, 10, 128, 96, limit, {0, 0, 1}, 5, true);
        EXPECT_EQ(movie.status, 0);
        EXPECT_EQ(movie.soundBytes, 48000 * 4 * 10 / 25);
        ExpectKeptOrTold(movie, limit, host_->Journal().errors, told, previous);
    }
    // The tightest two were not kept.
    EXPECT_EQ(host_->Journal().errors.size(), 2u);
}

} // namespace

namespace {

// The host's pictures at widths and heights that are no multiple of 16, through the world the exporter
// converts them into: stored ('raw ') every pixel of every column is the host's, and as JPEG every pixel
// is what FFmpeg's own encode of them at the same quantiser and conversion decodes to.
TEST_F(CalvrinTest, PicturesOfEveryWidthAreWrittenPixelForPixel) {
    struct Size {
        int32_t width, height;
    };
    const Size sizes[] = {{318, 242}, {322, 242}, {324, 244}, {426, 250}, {854, 470}};
    for (const Size& size : sizes) {
        Unload();
        Load("", 0, 0, size.width, size.height);
        StartUp();
        const std::string dimensions = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::string pictures = exporters::testing::HostPictures(2, size.width, size.height);
        const std::string raw = exporters::testing::WriteRaw(
            (Scratch() / ("calvrin-width-" + dimensions + ".bgr")).string(), pictures);
        for (const char* type : {"raw ", "jpeg"}) {
            const std::string name = std::string("calvrin-width-") + type[0] + "-" + dimensions + ".mov";
            SCOPED_TRACE(name);
            std::vector<uint8_t> record = CompileRecord(name, type, 2, 1, size.width, size.height);
            ASSERT_EQ(host_->CallExporter(0, 8, record.data(), nullptr), 0);
            int status = -1;
            const std::string decoded = ReadAndDecode((Scratch() / name).string(),
                                                      {"-map 0:v -pix_fmt bgr24 -f rawvideo"}, &status)[0];
            EXPECT_EQ(status, 0);
            std::string expected = pictures;
            if (type[0] == 'j') {
                const std::string reference = vfw::testing::Make(
                    "reference-" + name, "-f rawvideo -pix_fmt bgr24 -s " + dimensions + " -r 25 -i '" + raw +
                                             "' -sws_flags bicubic+accurate_rnd+full_chroma_int "
                                             "-c:v mjpeg -q:v 1 -pix_fmt yuvj420p");
                ASSERT_FALSE(reference.empty());
                expected = vfw::testing::Decode(reference, "-map 0:v -pix_fmt bgr24 -f rawvideo");
            }
            ASSERT_EQ(decoded.size(), expected.size());
            size_t differing = 0;
            for (size_t n = 0; n < decoded.size(); ++n) differing += decoded[n] != expected[n];
            EXPECT_EQ(differing, 0u);
        }
    }
}

} // namespace
