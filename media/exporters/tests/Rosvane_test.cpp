// Tests of the DV exporter Rosvane as the second interface's host loads and drives it: its entry, its
// check of the output description, its settings page with and without the DV encoder's RGB-219 mode,
// and its exports judged by FFmpeg against FFmpeg's own DV encoding of the host's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/exporters/rosvane/DvExportGraph.h"
#include "media/exporters/rosvane/DvSettingsPage.h"
#include "media/exporters/rosvane/RosvaneExporter.h"
#include "media/exporters/tests/HostPictures.h"
#include "media/exporters/tests/ZpiPlugin.h"
#include "media/exporters/zpi/LibraryEntry.h"
#include "media/exporters/zpi/ZpiRecords.h"
#include "outside/com/Com.h"
#include "outside/dshow/DvEncoder.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Modules.h"
#include "outside/win32/files/Drives.h"

namespace rosvane_tests {
namespace {

using namespace zpi;
using namespace zpitest;

int32_t NoVideo(intptr_t, ZPIFrameRecord*) {
    return 2;
}
int32_t NoAudio(intptr_t, ZPIAudioRecord*) {
    return 2;
}

class RosvaneTest : public zpitest::ZpiPluginTest {
protected:
    static void SetUpTestSuite() { LoadPlugin(PLUGIN_ROSVANE); }
    void SetUp() override {
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
        PageNotices().clear();
        object_ = NewExporter();
    }
    void TearDown() override {
        EXPECT_EQ(execute_(object_, ZPICmd_Release, 0, nullptr), kZpiOk);
        dshow::SetDvEncoderRgb219(false);
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
    }
    // The exporter of the deliverable (the same class as the tests').
    rosvane::RosvaneExporter& Exporter() { return *reinterpret_cast<rosvane::RosvaneExporter*>(object_); }
    // The box's own visible flag (the host's window is not shown).
    static bool Shown(win32::Hwnd page) {
        return (win32::GetWindowLongPtrA(win32::GetDlgItem(page, rosvane::kIdRgb219), win32::kGwlStyle) &
                win32::kWsVisible) != 0;
    }
    static bool Checked(win32::Hwnd page) {
        return win32::SendDlgItemMessageA(page, rosvane::kIdRgb219, win32::kBmGetCheck, 0, 0) ==
               static_cast<win32::LResult>(win32::kBstChecked);
    }
    static void Click(win32::Hwnd page, bool check) {
        win32::SendDlgItemMessageA(page, rosvane::kIdRgb219, win32::kBmSetCheck,
                                   check ? win32::kBstChecked : win32::kBstUnchecked, 0);
        win32::SendMessageA(page, win32::kWmCommand, rosvane::kIdRgb219,
                            static_cast<win32::LParam>(win32::GetDlgItem(page, rosvane::kIdRgb219)));
    }

    uintptr_t object_ = 0;
};

TEST_F(RosvaneTest, TakesOnlyTheTwoDvFormatsInEitherFieldOrder) {
    char name[64], kind[64], description[64];
    ZPIEntryStrings strings{sizeof name, name, sizeof kind, kind, sizeof description, description};
    ASSERT_EQ(execute_(1, ZPICmd_GetEntryStrings, 0, &strings), kZpiOk);
    EXPECT_STREQ(name, "Microsoft DV");
    EXPECT_STREQ(kind, "Exporter");
    EXPECT_STREQ(description, "Exports to the Video for Windows (DV) file format.");

    const std::string fieldOrder =
        "Only 'Upper First' and 'Lower First' frame modes are supported by this exporter.\n";
    const std::string rate = "The configured frame rate is not supported by this exporter.\n";
    const std::string size = "The configured frame size is not supported for this exporter!\n";
    struct Row {
        int32_t fieldOrder, width, height, scale, duration;
        int32_t answer;
        std::string text; // empty: no message
        int32_t dvFormat;
    };
    const Row rows[] = {
        {1, 720, 480, 30000, 1001, kZpiOk, "", 2000},
        {2, 720, 480, 60000, 2002, kZpiOk, "", 2000}, // the same rate in double precision
        {2, 720, 576, 25, 1, kZpiOk, "", 2001},
        {1, 720, 576, 50, 2, kZpiOk, "", 2001},
        // The field order is looked at before the rate.
        {0, 720, 480, 2997, 100, kZpiUnsupported, fieldOrder, 0},
        {3, 720, 480, 30000, 1001, kZpiUnsupported, fieldOrder, 0},
        {1, 720, 480, 2997, 100, kZpiUnsupported, rate, 0},
        {1, 720, 480, 30, 1, kZpiUnsupported, rate, 0},
        {1, 720, 480, 25, 0, kZpiUnsupported, rate, 0},
        {1, 720, 480, 25, 1, kZpiUnsupported, size + "(720x480)", 0},
        {2, 720, 576, 30000, 1001, kZpiUnsupported, size + "(720x576)", 0},
        {2, 856, 480, 30000, 1001, kZpiUnsupported, size + "(856x480)", 0},
    };
    for (const Row& row : rows) {
        win32::ResetMessageBoxes();
        const uintptr_t object = NewExporter();
        ZPIOutputRecord record;
        record.size = sizeof record;
        record.desc.width = row.width;
        record.desc.height = row.height;
        record.desc.fieldOrder = row.fieldOrder;
        record.desc.timeScale = row.scale;
        record.desc.frameDuration = row.duration;
        record.desc.frameCount = 10;
        const std::string label = std::to_string(row.fieldOrder) + " " + std::to_string(row.width) + "x" +
                                  std::to_string(row.height) + " " + std::to_string(row.scale) + "/" +
                                  std::to_string(row.duration);
        EXPECT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), row.answer) << label;
        EXPECT_EQ(MessageTexts(),
                  row.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.text})
            << label;
        if (row.answer == kZpiOk) {
            EXPECT_EQ(reinterpret_cast<rosvane::RosvaneExporter*>(object)->DvFormat(), row.dvFormat) << label;
        } else {
            EXPECT_EQ(win32::MessageBoxCalls()[0].style, win32::kMbIconStop);
            // A refused description leaves the output unset.
            ZPIExportRequest request{sizeof(ZPIExportRequest), 0, 0, &NoVideo, &NoAudio};
            EXPECT_EQ(execute_(object, ZPICmd_Export, 0, &request), kZpiWrongState) << label;
        }
        EXPECT_EQ(execute_(object, ZPICmd_Release, 0, nullptr), kZpiOk);
    }
}

TEST_F(RosvaneTest, TheRgb219BoxIsHiddenWhenTheEncoderLacksIt) {
    const win32::Hwnd host = MakeHostWindow();
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("R:\\tape"));
    const win32::Hwnd page = ShowPage(object_, host);
    ASSERT_NE(page, 0u);
    ASSERT_EQ(win32::FileDialogCalls().size(), 1u);
    const win32::FileDialogCall call = win32::FileDialogCalls()[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.title, "Save As DV");
    EXPECT_EQ(call.filterBytes, std::string("AVI File\0*.AVI\0All Files\0*.*\0\0", 30));
    EXPECT_EQ(call.defExt, "AVI");
    EXPECT_EQ(PageNotices(), std::vector<win32::LParam>{static_cast<win32::LParam>(page)});
    EXPECT_FALSE(Shown(page));
    // Validating alone stores nothing; storing takes the name with ".AVI" and both flags 0.
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAsking, 0), 1);
    EXPECT_STREQ(Exporter().Settings().fileName, "");
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 1);
    EXPECT_STREQ(Exporter().Settings().fileName, "R:\\tape.AVI");
    EXPECT_EQ(Exporter().Settings().rgb219Supported, 0u);
    EXPECT_EQ(Exporter().Settings().rgb219On, 0u);
    win32::SetDlgItemTextA(page, rosvane::kIdFileName, "");
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 0);
    EXPECT_TRUE(MessageTexts().empty());
    win32::DestroyWindow(host);
}

TEST_F(RosvaneTest, TheRgb219BoxStoresItsStateWhenTheEncoderHasIt) {
    dshow::SetDvEncoderRgb219(true);
    const std::filesystem::path folder = vfw::testing::Scratch() / "rosvane";
    std::filesystem::create_directories(folder);
    std::FILE* file = std::fopen((folder / "taken.avi").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    win32::DriveConfig drive;
    drive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('R', drive));

    const win32::Hwnd host = MakeHostWindow();
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::Cancel());
    const win32::Hwnd page = ShowPage(object_, host);
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(Shown(page));
    EXPECT_FALSE(Checked(page));
    win32::SetDlgItemTextA(page, rosvane::kIdFileName, "R:\\out.avi");
    Click(page, true);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 1);
    EXPECT_EQ(Exporter().Settings().rgb219Supported, 1u);
    EXPECT_EQ(Exporter().Settings().rgb219On, 1u);
    Click(page, false);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 1);
    EXPECT_EQ(Exporter().Settings().rgb219On, 0u);

    // An existing file: silently invalid, asked with text 21, the Yes kept for the next validation.
    win32::SetDlgItemTextA(page, rosvane::kIdFileName, "R:\\taken.avi");
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 0);
    win32::QueueMessageBoxAnswer(win32::kIdYes);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 1);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 1);
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{
                  "The selected filename already exists!\nDo you want to overwrite it?\n(R:\\taken.avi)"});
    EXPECT_STREQ(Exporter().Settings().fileName, "R:\\taken.avi");
    win32::DestroyWindow(host);

    // A page made again shows the stored state.
    dshow::SetDvEncoderRgb219(true);
    Exporter().TakeSettings(rosvane::DvSettings{{}, 1, 1});
    const win32::Hwnd host2 = MakeHostWindow();
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::Cancel());
    EXPECT_TRUE(Checked(ShowPage(object_, host2)));
    win32::DestroyWindow(host2);
    win32::UnmapDrive('R');
}

// The host side of one export: the frames asked for, the first record, and the frame answered with
// `answer` instead of 0.
struct HostSide {
    std::vector<int32_t> frames;
    ZPIFrameRecord first{};
    int32_t answerAt = -1;
    int32_t answer = 0;
    int32_t audioCalls = 0;
};

int32_t HostVideo(intptr_t value, ZPIFrameRecord* frame) {
    HostSide& host = *reinterpret_cast<HostSide*>(value);
    if (host.frames.empty()) host.first = *frame;
    host.frames.push_back(frame->frame);
    if (frame->frame == host.answerAt) return host.answer;
    // The host's picture top-down through the negative stride, 3 bytes a pixel.
    for (int32_t y = 0; y < frame->height; ++y) {
        uint8_t* row = frame->topRow + ptrdiff_t(y) * frame->stride;
        for (int32_t x = 0; x < frame->width; ++x) {
            uint8_t bgra[4];
            host::TestPixel(frame->frame, x, y, bgra);
            std::memcpy(row + 3 * x, bgra, 3);
        }
    }
    return 0;
}

int32_t HostAudio(intptr_t value, ZPIAudioRecord*) {
    ++reinterpret_cast<HostSide*>(value)->audioCalls;
    return 2;
}

// Exports of the deliverable into drive V: (a scratch folder).
class RosvaneExportTest : public RosvaneTest {
protected:
    void SetUp() override {
        RosvaneTest::SetUp();
        folder_ = vfw::testing::Scratch() / "rosvane-export";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        win32::DriveConfig drive;
        drive.hostFolder = folder_.string();
        ASSERT_TRUE(win32::MapDrive('V', drive));
    }
    void TearDown() override {
        RosvaneTest::TearDown();
        win32::UnmapDrive('V');
    }
    // Describes 720 x height at scale/duration with `frames` frames, names the file, exports; the answer.
    int32_t Export(const char* name, int32_t height, int32_t scale, int32_t duration, int32_t frames,
                   HostSide& host, const rosvane::DvSettings& base = {}) {
        rosvane::DvSettings settings = base;
        std::snprintf(settings.fileName, sizeof settings.fileName, "V:\\%s", name);
        Exporter().TakeSettings(settings);
        ZPIOutputRecord record;
        record.size = sizeof record;
        record.desc.width = 720;
        record.desc.height = height;
        record.desc.fieldOrder = 2;
        record.desc.timeScale = scale;
        record.desc.frameDuration = duration;
        record.desc.frameCount = frames;
        EXPECT_EQ(execute_(object_, ZPICmd_SetOutput, 0, &record), kZpiOk);
        ZPIExportRequest request{sizeof(ZPIExportRequest), 0, reinterpret_cast<intptr_t>(&host), &HostVideo,
                                 &HostAudio};
        return execute_(object_, ZPICmd_Export, 0, &request);
    }
    std::string Host(const char* name) const { return (folder_ / name).string(); }
    static std::string Probe(const std::string& entries, const std::string& file) {
        return vfw::testing::Run("ffprobe -v error " + entries + " -of csv=p=0 '" + file + "' 2>&1");
    }

    std::filesystem::path folder_;
};

// The peak signal-to-noise ratio of one channel (0 blue, 1 green, 2 red) of decoded B, G, R pictures
// against the pictures; 0 for sizes that differ.
double ChannelPsnr(const std::string& decoded, const std::string& pictures, size_t channel) {
    if (decoded.size() != pictures.size() || pictures.empty()) return 0;
    const auto* a = reinterpret_cast<const uint8_t*>(decoded.data());
    const auto* b = reinterpret_cast<const uint8_t*>(pictures.data());
    double squares = 0;
    for (size_t n = channel; n < pictures.size(); n += 3) {
        const double d = double(a[n]) - double(b[n]);
        squares += d * d;
    }
    const double mean = squares / double(pictures.size() / 3);
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// NTSC and PAL exports, with and without the encoder's RGB-219 mode, as ffprobe and ffmpeg read them:
// DV video only, every frame, the rate, the picture's aspect and field order, and each colour of the
// pictures within 1 dB of FFmpeg's own DV encoding of them.
TEST_F(RosvaneExportTest, WritesDvAviThatFfmpegReadsAsCloseAsItsOwnEncode) {
    struct Case {
        const char* name;
        int32_t height, scale, duration;
        bool offered, on;   // the encoder's RGB-219 mode
        const char* pixels; // the decoder's pixel format
        const char* video;  // ffprobe's codec, tag, size, pixel format, rate, frames
        const char* frame;  // the first frame's sample aspect, interlacing, top field first
        int32_t videoFormat, rgb219;
    };
    constexpr int32_t kFrames = 12;
    const Case cases[] = {
        {"ntsc.avi", 480, 30000, 1001, false, false, "yuv411p",
         "dvvideo,dvsd,720,480,yuv411p,30000/1001,12\n", "8:9,1,0\n", 2000, -1},
        {"pal.avi", 576, 25, 1, true, false, "yuv420p", "dvvideo,dvsd,720,576,yuv420p,25/1,12\n",
         "16:15,1,0\n", 2001, 0},
        {"studio.avi", 576, 25, 1, true, true, "yuv420p", "dvvideo,dvsd,720,576,yuv420p,25/1,12\n",
         "16:15,1,0\n", 2001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win32::ResetMessageBoxes();
        dshow::SetDvEncoderRgb219(c.offered);
        EXPECT_EQ(execute_(object_, ZPICmd_Release, 0, nullptr), kZpiOk);
        object_ = NewExporter();
        HostSide host;
        rosvane::DvSettings settings;
        settings.rgb219Supported = c.offered ? 1 : 0;
        settings.rgb219On = c.on ? 1 : 0;
        ASSERT_EQ(Export(c.name, c.height, c.scale, c.duration, kFrames, host, settings), kZpiOk);
        EXPECT_TRUE(MessageTexts().empty());
        EXPECT_EQ(host.audioCalls, 0);
        // Frames 0 to 11 in order into a bottom-up 24-bit buffer.
        std::vector<int32_t> expected(kFrames);
        for (int32_t n = 0; n < kFrames; ++n) expected[size_t(n)] = n;
        EXPECT_EQ(host.frames, expected);
        EXPECT_EQ(host.first.size, sizeof(ZPIFrameRecord));
        EXPECT_EQ(host.first.pixelFormat, kZpiPixelBgr);
        EXPECT_EQ(host.first.width, 720);
        EXPECT_EQ(host.first.height, c.height);
        EXPECT_EQ(host.first.stride, -2160);
        EXPECT_EQ(host.first.bitsPerPixel, 24);
        EXPECT_EQ(host.first.constant3, 3);
        const dshow::DvEncoderSettings told = dshow::LastDvEncoderSettings();
        EXPECT_EQ(told.videoFormat, c.videoFormat);
        EXPECT_EQ(told.dvFormat, 2007);
        EXPECT_EQ(told.resolution, 2012);
        EXPECT_EQ(told.rgb219, c.rgb219);

        const std::string file = Host(c.name);
        EXPECT_EQ(Probe("-count_frames -show_entries stream=codec_name,codec_tag_string,width,height,pix_fmt,"
                        "r_frame_rate,nb_read_frames",
                        file),
                  c.video);
        EXPECT_EQ(Probe("-show_entries stream=display_aspect_ratio", file), "4:3\n");
        EXPECT_EQ(Probe("-read_intervals %+#1 -show_entries frame=sample_aspect_ratio,interlaced_frame,"
                        "top_field_first",
                        file),
                  c.frame);
        EXPECT_EQ(Probe("-select_streams a -show_entries stream=codec_name", file), "");
        int strict = -1;
        const std::string ours =
            vfw::testing::StrictDecodeWith(file, {"-pix_fmt bgr24 -f rawvideo"}, &strict)[0];
        EXPECT_EQ(strict, 0);

        // The host's pictures (in RGB-219 mode taken as studio levels, so spread to full range) against
        // ours and FFmpeg's own DV encoding of them, decoded.
        std::string pictures = exporters::testing::HostPictures(kFrames, 720, c.height);
        if (c.on)
            for (char& level : pictures)
                level = char(std::clamp(((int32_t(uint8_t(level)) - 16) * 255 + 109) / 219, 0, 255));
        const std::string raw =
            exporters::testing::WriteRaw(Host((std::string(c.name) + ".bgr").c_str()), pictures);
        const std::string theirs = Host((std::string(c.name) + ".dv").c_str());
        int status = -1;
        vfw::testing::Run("ffmpeg -nostdin -v error -y -threads 1 -f rawvideo -pix_fmt bgr24 -s 720x" +
                              std::to_string(c.height) + " -i '" + raw + "' -c:v dvvideo -pix_fmt " +
                              c.pixels + " '" + theirs + "' 2>&1",
                          &status);
        ASSERT_EQ(status, 0);
        const std::string reference = vfw::testing::Decode(theirs, "-pix_fmt bgr24 -f rawvideo");
        for (size_t channel = 0; channel < 3; ++channel)
            EXPECT_GT(ChannelPsnr(ours, pictures, channel), ChannelPsnr(reference, pictures, channel) - 1.0)
                << "channel " << channel;
    }
}

// A cancel or a failed frame aborts the graph with text 19 and keeps the partial file; a file that cannot
// be created answers 9 with text 11; no frames answer 0 with nothing asked and nothing written.
TEST_F(RosvaneExportTest, CancelsFailuresAndFilesItCannotCreate) {
    struct Case {
        const char* name;
        int32_t frames, answerAt, answer;
        int32_t result;
        std::vector<std::string> texts;
        size_t asked; // frames the host was asked for, at least
        bool written;
    };
    const std::string writing = "Writing frame failed\n(file: V:\\";
    const Case cases[] = {
        {"cancel.avi",
         10,
         3,
         kZpiCancelled,
         kZpiCancelled,
         {writing + "cancel.avi)", "Operation was canceled!"},
         4,
         true},
        {"failed.avi", 10, 3, 1, kZpiFailed, {writing + "failed.avi)"}, 4, true},
        {"missing\\x.avi", 10, -1, 0, kZpiCannotCreate, {"Can't create file V:\\missing\\x.avi."}, 0, false},
        {"empty.avi", 0, -1, 0, kZpiOk, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win32::ResetMessageBoxes();
        EXPECT_EQ(execute_(object_, ZPICmd_Release, 0, nullptr), kZpiOk);
        object_ = NewExporter();
        HostSide host;
        host.answerAt = c.answerAt;
        host.answer = c.answer;
        EXPECT_EQ(Export(c.name, 480, 30000, 1001, c.frames, host), c.result);
        EXPECT_EQ(MessageTexts(), c.texts);
        EXPECT_GE(host.frames.size(), c.asked);
        if (c.answerAt >= 0) {
            EXPECT_EQ(host.frames.back(), c.answerAt); // nothing asked after the refusal
        }
        if (c.asked == 0) {
            EXPECT_TRUE(host.frames.empty());
        }
        std::string hostName = c.name;
        std::replace(hostName.begin(), hostName.end(), '\\', '/');
        EXPECT_EQ(std::filesystem::exists(folder_ / hostName), c.written);
    }
}

// A disk that fills during the export: the write failure is answered with its message, and the file is
// finished with the frames it holds, which ffprobe counts and FFmpeg decodes strictly.
TEST_F(RosvaneExportTest, AFullDiskAnswersItsFailureAndLeavesAFinishedFile) {
    win32::UnmapDrive('V');
    win32::DriveConfig drive;
    drive.hostFolder = folder_.string();
    drive.capacityBytes = 1000000; // the header and a few frames of 120,000 bytes
    ASSERT_TRUE(win32::MapDrive('V', drive));
    HostSide host;
    EXPECT_EQ(Export("full.avi", 480, 30000, 1001, 30, host), kZpiFailed);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Writing frame failed\n(file: V:\\full.avi)"});
    EXPECT_LT(host.frames.size(), 30u);
    const std::string file = Host("full.avi");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(vfw::testing::StrictDecode(file), 0);
    const std::string counted =
        Probe("-count_packets -select_streams v -show_entries stream=nb_read_packets", file);
    EXPECT_GE(std::atoi(counted.c_str()), 3) << counted;
    EXPECT_LE(std::atoi(counted.c_str()), 8) << counted;
}

// The graph holds the source, the encoder and the builder's multiplexer and file writer, nothing between
// them; torn down, it holds nothing.
TEST_F(RosvaneExportTest, TheSourceFeedsTheEncoderAndTheEncoderTheMuxDirectly) {
    ZPIExporterModule module(nullptr, 0, EntryOf<rosvane::RosvaneExporter>());
    ZPIOutputDesc desc;
    desc.width = 720;
    desc.height = 480;
    desc.fieldOrder = 1;
    desc.timeScale = 30000;
    desc.frameDuration = 1001;
    desc.frameCount = 2;
    rosvane::DvSettings settings;
    std::strcpy(settings.fileName, "V:\\graph.avi");
    com::CoInitialize(nullptr);
    {
        rosvane::DvExportGraph graph(module, desc, settings, rosvane::kDvFormatNtsc, nullptr, nullptr);
        HostSide host;
        const ZPIExportRequest request{sizeof(ZPIExportRequest), 0, reinterpret_cast<intptr_t>(&host),
                                       &HostVideo, &HostAudio};
        EXPECT_EQ(graph.Run(request), kZpiOk);
        EXPECT_EQ(graph.FilterNames(),
                  (std::vector<std::u16string>{u"AVI Mux", u"File Writer", u"My Video Source Filter",
                                               u"DV Video Encoder"}));
        EXPECT_EQ(graph.TearDown(), kZpiOk);
        EXPECT_TRUE(graph.FilterNames().empty());
        EXPECT_EQ(host.frames, (std::vector<int32_t>{0, 1}));
    }
    com::CoUninitialize();
    EXPECT_EQ(Probe("-count_frames -show_entries stream=codec_name,nb_read_frames", Host("graph.avi")),
              "dvvideo,2\n");
}

} // namespace
} // namespace rosvane_tests
