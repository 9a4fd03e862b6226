// Tests of the DV exporter Wyndal: the deliverable as the second interface's host loads and drives it
// (its entry, its check of the output description, its settings page, its questions, exports judged by
// FFmpeg, cancels and failures), and its exporter object with files of the tests' own for what the
// deliverable cannot be asked (the encoder's header, a closing Release, files of gigabytes).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "media/exporters/tests/ZpiPlugin.h"
#include "media/exporters/wyndal/SoftDvSettingsPage.h"
#include "media/exporters/wyndal/WyndalExporter.h"
#include "media/exporters/zpi/ExporterModule.h"
#include "media/exporters/zpi/ZpiRecords.h"
#include "outside/sathrel/Sathrel.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Modules.h"
#include "outside/win32/files/Drives.h"

namespace wyndal_tests {
namespace {

using namespace zpi;
using namespace zpitest;

std::string Shell(const std::string& command, int* status = nullptr) {
    return vfw::testing::Run(command, status);
}

// The host's pictures: smooth YUY2 ramps that move with the frame number, and the audio: 16-bit
// samples numbered by their sample frame.
uint8_t LumaAt(int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame) {
    return uint8_t(40 + 150 * x / width + 40 * y / height + frame % 16);
}

int16_t SampleAt(int64_t sampleFrame, int32_t channel) {
    return int16_t((sampleFrame * 13 + channel * 5000) % 30000 - 15000);
}

// The host side of one export: what it was asked, and when it answers other than 0.
struct HostSide {
    std::vector<int32_t> videoFrames;
    std::vector<ZPIAudioRecord> audioBlocks;
    std::vector<size_t> audioBeforeFrame; // video frames given when each audio block was asked
    ZPIFrameRecord firstFrame{};
    int32_t refuseFrame = -1;
    int32_t refuseAudioBlock = -1;
    bool draw = true; // false: the buffers are left as they are (files of gigabytes)
};

int32_t HostVideo(intptr_t value, ZPIFrameRecord* frame) {
    HostSide& host = *reinterpret_cast<HostSide*>(value);
    if (host.videoFrames.empty()) host.firstFrame = *frame;
    host.videoFrames.push_back(frame->frame);
    if (frame->frame == host.refuseFrame) return 2;
    if (!host.draw) return 0;
    for (int32_t y = 0; y < frame->height; ++y) {
        uint8_t* row = frame->topRow + ptrdiff_t(y) * frame->stride;
        for (int32_t x = 0; x < frame->width; ++x) {
            row[2 * x] = LumaAt(x, y, frame->width, frame->height, frame->frame);
            row[2 * x + 1] = uint8_t(x % 2 == 0 ? 100 + 40 * y / frame->height : 150 - 40 * x / frame->width);
        }
    }
    return 0;
}

int32_t HostAudio(intptr_t value, ZPIAudioRecord* audio) {
    HostSide& host = *reinterpret_cast<HostSide*>(value);
    host.audioBlocks.push_back(*audio);
    host.audioBeforeFrame.push_back(host.videoFrames.size());
    if (int32_t(host.audioBlocks.size()) - 1 == host.refuseAudioBlock) return 1;
    if (!host.draw) return 0;
    for (int32_t i = 0; i < audio->sampleFrames; ++i)
        for (int32_t c = 0; c < audio->audio.channels; ++c)
            byteorder::PutLE16(audio->buffer + size_t(i) * 4 + size_t(c) * 2,
                               uint16_t(SampleAt(audio->firstSampleFrame + i, c)));
    return 0;
}

ZPIOutputRecord Description(int32_t width, int32_t height, int32_t scale, int32_t duration, int32_t frames,
                            bool audio) {
    ZPIOutputRecord record;
    record.size = sizeof record;
    record.desc.width = width;
    record.desc.height = height;
    record.desc.fieldOrder = 2;
    record.desc.timeScale = scale;
    record.desc.frameDuration = duration;
    record.desc.frameCount = frames;
    if (audio) record.desc.audio = ZPIAudioDesc{0, 0, 2, 48000, 4, 16};
    return record;
}

ZPIExportRequest Request(HostSide& host) {
    return ZPIExportRequest{sizeof(ZPIExportRequest), 0, reinterpret_cast<intptr_t>(&host), &HostVideo,
                            &HostAudio};
}

// The deliverable loaded as the host loads it, its files on drive W: (a scratch folder).
class WyndalTest : public zpitest::ZpiPluginTest {
protected:
    static void SetUpTestSuite() { LoadPlugin(PLUGIN_WYNDAL); }
    void SetUp() override {
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
        PageNotices().clear();
        folder_ = vfw::testing::Scratch() / "wyndal";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        MapW();
        object_ = ZpiPluginTest::NewExporter();
    }
    void TearDown() override {
        EXPECT_EQ(execute_(object_, ZPICmd_Release, 0, nullptr), kZpiOk);
        win32::UnmapDrive('W');
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
    }
    void MapW(uint64_t capacity = 0, bool sizesKnown = true) {
        win32::DriveConfig drive;
        drive.hostFolder = folder_.string();
        drive.capacityBytes = capacity;
        drive.sizesKnown = sizesKnown;
        ASSERT_TRUE(win32::MapDrive('W', drive));
    }
    // The exporter of the deliverable (the same class as the tests').
    wyndal::WyndalExporter& Exporter() { return *reinterpret_cast<wyndal::WyndalExporter*>(object_); }
    void Name(const char* name) { std::strcpy(Exporter().FileName(), name); }
    std::string Host(const char* file) const { return (folder_ / file).string(); }
    // A new exporter of the deliverable writing the file.
    static uintptr_t NewExporter(const std::string& name) {
        const uintptr_t object = ZpiPluginTest::NewExporter();
        std::strcpy(reinterpret_cast<wyndal::WyndalExporter*>(object)->FileName(), name.c_str());
        return object;
    }
    static std::string Probe(const std::string& entries, const std::string& file) {
        return Shell("ffprobe -v error " + entries + " -of csv=p=0 '" + file + "' 2>&1");
    }

    std::filesystem::path folder_;
    uintptr_t object_ = 0;
};

TEST_F(WyndalTest, TheEntryAndTheDescriptionsItTakes) {
    char name[64], kind[64], description[64];
    ZPIEntryStrings strings{sizeof name, name, sizeof kind, kind, sizeof description, description};
    ASSERT_EQ(execute_(1, ZPICmd_GetEntryStrings, 0, &strings), kZpiOk);
    EXPECT_STREQ(name, "Fenwright DV");
    EXPECT_STREQ(kind, "Exporter");
    EXPECT_STREQ(description, "Exports to Fenwright DV AVI format.");

    struct Row {
        int32_t width, height, scale, duration, frames;
        int32_t answer;
        const char* text; // null: no message
    };
    const char* size = "The configured frame size is not supported for this exporter!\n";
    const std::string rate = "The configured frame rate is not supported by this exporter.\n";
    const std::string size700 = std::string(size) + "(700x480)";
    const std::string size500 = std::string(size) + "(720x500)";
    const Row rows[] = {
        {720, 480, 30000, 1001, 0, kZpiMissing, nullptr},
        {720, 480, 30000, 1001, 10, kZpiOk, nullptr},
        {856, 576, 30000, 1001, 10, kZpiOk, nullptr}, // size and rate are checked apart
        {1024, 480, 25, 1, 10, kZpiOk, nullptr},
        {700, 480, 30000, 1001, 10, kZpiUnsupported, size700.c_str()},
        {720, 500, 25, 1, 10, kZpiUnsupported, size500.c_str()},
        {720, 480, 60000, 2002, 10, kZpiUnsupported, rate.c_str()},
        {720, 576, 2997, 100, 10, kZpiUnsupported, rate.c_str()},
    };
    for (const Row& row : rows) {
        win32::ResetMessageBoxes();
        const uintptr_t object = ZpiPluginTest::NewExporter();
        ZPIOutputRecord record =
            Description(row.width, row.height, row.scale, row.duration, row.frames, true);
        EXPECT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), row.answer)
            << row.width << "x" << row.height;
        EXPECT_EQ(MessageTexts(),
                  row.text != nullptr ? std::vector<std::string>{row.text} : std::vector<std::string>{})
            << row.width << "x" << row.height;
        // A refused description is not taken: Export still lacks its output.
        HostSide host;
        ZPIExportRequest request = Request(host);
        if (row.answer != kZpiOk) {
            EXPECT_EQ(execute_(object, ZPICmd_Export, 0, &request), kZpiWrongState);
        }
        EXPECT_EQ(execute_(object, ZPICmd_Release, 0, nullptr), kZpiOk);
    }
}

TEST_F(WyndalTest, ThePageEditsTheExportersNameInPlace) {
    const win32::Hwnd hostWindow = MakeHostWindow();
    std::FILE* file = std::fopen(Host("taken.avi").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // The save dialog opens at once; the chosen name goes into the exporter and the host is told.
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("W:\\clip"));
    const win32::Hwnd page = ShowPage(object_, hostWindow);
    ASSERT_NE(page, 0u);
    ASSERT_EQ(win32::FileDialogCalls().size(), 1u);
    const win32::FileDialogCall call = win32::FileDialogCalls()[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.title, "Save As Fenwright DV");
    EXPECT_EQ(call.filterBytes, std::string("Fenwright DV AVI File\0*.AVI\0All Files\0*.*\0\0", 43));
    EXPECT_EQ(call.defExt, "AVI");
    EXPECT_STREQ(Exporter().FileName(), "W:\\clip");
    EXPECT_EQ(PageNotices(), std::vector<win32::LParam>{static_cast<win32::LParam>(page)});
    // Validating is storing: ".AVI" is appended in the exporter.
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 1);
    EXPECT_STREQ(Exporter().FileName(), "W:\\clip.AVI");
    win32::SetDlgItemTextA(page, wyndal::kIdFileName, "");
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 0);
    EXPECT_STREQ(Exporter().FileName(), "");

    // An existing file: silently invalid; asked, the answer is kept for later validations.
    const std::string question =
        "The selected filename already exists!\nDo you want to overwrite it?\n(W:\\taken.avi)";
    win32::SetDlgItemTextA(page, wyndal::kIdFileName, "W:\\taken.avi");
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 0);
    EXPECT_TRUE(MessageTexts().empty());
    win32::QueueMessageBoxAnswer(win32::kIdNo);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAsking, 0), 0);
    win32::QueueMessageBoxAnswer(win32::kIdYes);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAsking, 0), 1);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 1);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(win32::MessageBoxCalls()[0].style, win32::kMbIconQuestion | win32::kMbYesNo);

    // "...": No to an existing file leaves the edit box as it was; Yes takes it without asking again.
    win32::SetDlgItemTextA(page, wyndal::kIdFileName, "W:\\other.avi");
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("W:\\taken.avi"));
    win32::QueueMessageBoxAnswer(win32::kIdNo);
    win32::SendMessageA(page, win32::kWmCommand, wyndal::kIdBrowse, 0);
    char text[300] = {};
    win32::GetWindowTextA(win32::GetDlgItem(page, wyndal::kIdFileName), text, sizeof text);
    EXPECT_STREQ(text, "W:\\other.avi");
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("W:\\taken.avi"));
    win32::QueueMessageBoxAnswer(win32::kIdYes);
    win32::SendMessageA(page, win32::kWmCommand, wyndal::kIdBrowse, 0);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 1);
    EXPECT_STREQ(Exporter().FileName(), "W:\\taken.avi");
    EXPECT_EQ(win32::MessageBoxCalls().size(), 4u);
    win32::DestroyWindow(hostWindow);
}

// NTSC and PAL exports with audio, and a wide picture the codec scales, as FFmpeg reads them.
TEST_F(WyndalTest, ExportsDvAndPcmThatFfmpegReads) {
    struct Case {
        const char* name;
        int32_t width, height, scale, duration;
        int32_t stride;
        int32_t blockFrames;
        int32_t lastBlockFrames; // the sound of frame 30 alone: the timeline's end
        const char* video;       // ffprobe's codec, tag, size, rate and frame count
        const char* audio;
        bool comparePicture;
    };
    const Case cases[] = {
        // 31 × 1001 × 48000 / 30000 = 49,649 sample frames in all, 31 × 1920 = 59,520 at 25 frames a second.
        {"ntsc", 720, 480, 30000, 1001, 1440, 48048, 1601, "unknown,KXWQ,720,480,2997/100,31\n",
         "pcm_s16le,48000,2\n", true},
        {"pal", 720, 576, 25, 1, 1440, 57600, 1920, "unknown,KXWQ,720,576,25/1,31\n", "pcm_s16le,48000,2\n",
         true},
        {"wide", 856, 576, 30000, 1001, 1712, 48048, 1601, "unknown,KXWQ,856,576,2997/100,31\n",
         "pcm_s16le,48000,2\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uintptr_t object = NewExporter(std::string("W:\\") + c.name + ".avi");
        ZPIOutputRecord record = Description(c.width, c.height, c.scale, c.duration, 31, true);
        ASSERT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), kZpiOk);
        HostSide host;
        ZPIExportRequest request = Request(host);
        ASSERT_EQ(execute_(object, ZPICmd_Export, 0, &request), kZpiOk);
        EXPECT_EQ(execute_(object, ZPICmd_Release, 0, nullptr), kZpiOk);
        EXPECT_TRUE(MessageTexts().empty());

        // Frames 0 to 30 in order into a top-down YUY2 buffer; audio before frames 0 and 30.
        ASSERT_EQ(host.videoFrames.size(), 31u);
        for (int32_t n = 0; n < 31; ++n) EXPECT_EQ(host.videoFrames[size_t(n)], n);
        EXPECT_EQ(host.firstFrame.size, sizeof(ZPIFrameRecord));
        EXPECT_EQ(host.firstFrame.pixelFormat, kZpiPixelYuy2);
        EXPECT_EQ(host.firstFrame.stride, c.stride);
        EXPECT_EQ(host.firstFrame.bitsPerPixel, 16);
        EXPECT_EQ(host.firstFrame.constant3, 3);
        ASSERT_EQ(host.audioBlocks.size(), 2u);
        EXPECT_EQ(host.audioBeforeFrame, (std::vector<size_t>{0, 30}));
        for (size_t b = 0; b < 2; ++b) {
            EXPECT_EQ(host.audioBlocks[b].size, sizeof(ZPIAudioRecord));
            EXPECT_EQ(host.audioBlocks[b].audio.word1, 1);
            EXPECT_EQ(host.audioBlocks[b].audio.sampleRate, 48000);
            EXPECT_EQ(host.audioBlocks[b].sampleFrames, b == 0 ? c.blockFrames : c.lastBlockFrames);
            EXPECT_EQ(host.audioBlocks[b].firstSampleFrame, int64_t(b) * c.blockFrames);
        }
        const int64_t samples = int64_t(c.blockFrames) + c.lastBlockFrames;

        const std::string file = Host((std::string(c.name) + ".avi").c_str());
        EXPECT_EQ(Probe("-select_streams v -show_entries stream=codec_name,codec_tag_string,width,height,"
                        "r_frame_rate,nb_frames",
                        file),
                  c.video);
        EXPECT_EQ(Probe("-select_streams a -show_entries stream=codec_name,sample_rate,channels", file),
                  c.audio);
        // One read of the file: every packet decoded, stopping at the first error; the audio; and the
        // picture of frame 5.
        int status = -1;
        const std::vector<std::string> decoded = vfw::testing::DecodeOutputs(
            "-xerror -c:v dvvideo", file,
            {"-f null", "-map 0:a -f s16le", "-map 0:v -vf 'select=eq(n\\,5)' -frames:v 1 -f rawvideo"},
            &status);
        EXPECT_EQ(status, 0);
        // Every sample frame of the two blocks, in order.
        const std::string& pcm = decoded[1];
        ASSERT_EQ(pcm.size(), size_t(samples) * 4);
        bool samplesMatch = true;
        for (int64_t i = 0; i < samples && samplesMatch; ++i)
            for (int32_t ch = 0; ch < 2; ++ch)
                samplesMatch =
                    samplesMatch && int16_t(byteorder::GetLE16(reinterpret_cast<const uint8_t*>(pcm.data()) +
                                                               i * 4 + ch * 2)) == SampleAt(i, ch);
        EXPECT_TRUE(samplesMatch);
        // The picture of frame 5 as the host drew it.
        const std::string& luma = decoded[2];
        // The decoder's planar picture: its luma plane first.
        ASSERT_GE(luma.size(), size_t(720) * size_t(c.height));
        if (c.comparePicture) {
            std::vector<uint8_t> drawn(size_t(720) * size_t(c.height));
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < 720; ++x)
                    drawn[size_t(y) * 720 + size_t(x)] = LumaAt(x, y, 720, c.height, 5);
            EXPECT_GT(
                vfw::testing::Psnr(drawn.data(), reinterpret_cast<const uint8_t*>(luma.data()), drawn.size()),
                38.0);
        }
    }
}

TEST_F(WyndalTest, AsksAboutDiskSpaceAndReferenceFilesBeforeCreatingAnything) {
    ZPIOutputRecord record = Description(720, 480, 30000, 1001, 10, false);
    ASSERT_EQ(execute_(object_, ZPICmd_SetOutput, 0, &record), kZpiOk);
    Name("W:\\clip.avi");
    HostSide host;
    ZPIExportRequest request = Request(host);
    // 10 frames need 1,202,296 bytes (1 MiB truncated); 1,000,000 bytes are free (0 MiB). No: 9 and
    // nothing more.
    MapW(1000000);
    win32::QueueMessageBoxAnswer(win32::kIdNo);
    EXPECT_EQ(execute_(object_, ZPICmd_Export, 0, &request), kZpiCannotCreate);
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{
                  "There is not enough disk space available at the chosen location, continue ?\n\nW:\\\n"
                  "(Required Size: 1 MB, Available: 0 MB)"});
    EXPECT_EQ(win32::MessageBoxCalls()[0].style, win32::kMbIconQuestion | win32::kMbYesNo);
    EXPECT_FALSE(std::filesystem::exists(Host("clip.avi")));
    EXPECT_TRUE(host.videoFrames.empty());
    // A volume that does not tell its free space is not asked about.
    win32::ResetMessageBoxes();
    MapW(0, false);
    EXPECT_EQ(execute_(object_, ZPICmd_Export, 0, &request), kZpiOk);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(host.videoFrames.size(), 10u);

    // 16,700 frames need more than 2,000,000,000 bytes: the reference AVI is asked for.
    const uintptr_t object = NewExporter("W:\\long.avi");
    record = Description(720, 480, 30000, 1001, 16700, false);
    ASSERT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), kZpiOk);
    win32::QueueMessageBoxAnswer(win32::kIdNo);
    EXPECT_EQ(execute_(object, ZPICmd_Export, 0, &request), kZpiCannotCreate);
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{
                  "The video is too long to be saved as a regular AVI file!\nThe file will be saved as a "
                  "Reference AVI which can't be moved afterwards!\nContinue?"});
    EXPECT_FALSE(std::filesystem::exists(Host("long.avi")));
    EXPECT_EQ(execute_(object, ZPICmd_Release, 0, nullptr), kZpiOk);
}

// Any answer but 0 from the host cancels; a write that fails ends the export. Either way the file is
// finished with what was written.
TEST_F(WyndalTest, CancelsAndFailuresFinishTheFile) {
    struct Case {
        const char* file;
        int32_t refuseFrame;
        int32_t refuseAudioBlock;
        uint64_t capacity;
        int32_t answer;
        std::string text;
        const char* frames;   // ffprobe's count of video packets, or null
        bool finished = true; // the file decodes strictly: finished with what it holds
    };
    const Case cases[] = {
        {"frame.avi", 35, -1, 0, kZpiCancelled, "Operation was canceled!", "35\n"},
        {"audio.avi", -1, 1, 0, kZpiCancelled, "Operation was canceled!", "30\n"},
        // Room for the two audio blocks and 60 frames but not for the index: the file cannot be finished.
        {"index.avi", -1, -1, 2048 + 2 * (8 + 192192) + 60 * 120008 + 10, kZpiFailed,
         "Writing frame failed\n(file: W:\\index.avi)", nullptr, false},
        // Room for the header and 20 frames only.
        {"full.avi", -1, -1, 2048 + 20 * 120008 + 100, kZpiFailed,
         "Writing frame failed\n(file: W:\\full.avi)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        win32::ResetMessageBoxes();
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(entry);
        MapW(c.capacity);
        const uintptr_t object = NewExporter(std::string("W:\\") + c.file);
        ZPIOutputRecord record = Description(720, 480, 30000, 1001, 60, true);
        ASSERT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), kZpiOk);
        HostSide host;
        host.refuseFrame = c.refuseFrame;
        host.refuseAudioBlock = c.refuseAudioBlock;
        ZPIExportRequest request = Request(host);
        if (c.capacity != 0) win32::QueueMessageBoxAnswer(win32::kIdYes); // the disk-space question
        EXPECT_EQ(execute_(object, ZPICmd_Export, 0, &request), c.answer);
        ASSERT_FALSE(MessageTexts().empty());
        EXPECT_EQ(MessageTexts().back(), c.text);
        EXPECT_EQ(win32::MessageBoxCalls().back().style, win32::kMbIconStop);
        EXPECT_EQ(execute_(object, ZPICmd_Release, 0, nullptr), kZpiOk);
        if (c.frames != nullptr) {
            EXPECT_EQ(
                Probe("-count_packets -select_streams v -show_entries stream=nb_read_packets", Host(c.file)),
                c.frames);
        }
        if (c.finished) {
            int status = -1;
            vfw::testing::DecodeOutputs(std::string(vfw::testing::kStrictInput) + " -c:v dvvideo",
                                        Host(c.file), {"-f null"}, &status);
            EXPECT_EQ(status, 0);
        }
    }
}

} // namespace

// ---- The exporter object in the tests' own program, with its own files and encoder.

namespace {

// The encoder's header as the exporter hands it, and a DV frame of the codec's for every picture.
struct EncoderCalls {
    std::vector<gdi::BitmapInfoHeader> headers;
    int32_t failAt = -1;
    std::vector<uint8_t> frame; // copied into every output frame when not empty
};
EncoderCalls g_encoder;

int32_t RecordingEncode(const gdi::BitmapInfoHeader* header, const void* pixels, void* frame) {
    g_encoder.headers.push_back(*header);
    if (int32_t(g_encoder.headers.size()) - 1 == g_encoder.failAt) return -6;
    if (!g_encoder.frame.empty()) {
        std::memcpy(frame, g_encoder.frame.data(), g_encoder.frame.size());
        return 0;
    }
    return SoftCodecEncodeDV(header, pixels, frame);
}

// Real files that leave the frames between the first and the last as holes: a file of gigabytes
// takes only its headers, index and two frames on the disk.
struct SparseOutputs final : AviOutputs {
    uint32_t frameBytes = 120000;
    uint32_t frames = 0; // frames of the whole export
    uint32_t framesSeen = 0;

    struct Output final : AviOutput {
        SparseOutputs* owner;
        int descriptor;
        Output(SparseOutputs* o, int d) : owner(o), descriptor(d) {}
        ~Output() override { ::close(descriptor); }
        bool Write(const void* data, uint32_t size) override {
            if (size == owner->frameBytes) {
                const uint32_t n = owner->framesSeen++;
                if (n != 0 && n + 1 != owner->frames) {
                    // A hole, as long as the frame (also at the end of the file).
                    const off_t end = ::lseek(descriptor, size, SEEK_CUR);
                    struct stat status {};
                    return end >= 0 && ::fstat(descriptor, &status) == 0 &&
                           (status.st_size >= end || ::ftruncate(descriptor, end) == 0);
                }
            }
            return ::write(descriptor, data, size) == ssize_t(size);
        }
        int64_t Position() override { return ::lseek(descriptor, 0, SEEK_CUR); }
        bool Seek(int64_t position) override { return ::lseek(descriptor, position, SEEK_SET) == position; }
    };
    static std::string HostName(const std::string& name) {
        std::string host = name;
        for (char& c : host)
            if (c == '\\') c = '/';
        return host;
    }
    std::unique_ptr<AviOutput> Open(const std::string& name) {
        const int descriptor = ::open(HostName(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (descriptor < 0) return nullptr;
        return std::make_unique<Output>(this, descriptor);
    }
    std::unique_ptr<AviOutput> CreateMain(const std::string& name, bool) override { return Open(name); }
    std::unique_ptr<AviOutput> CreateReference(const std::string& name) override { return Open(name); }
};

class WyndalExporterTest : public testing::Test {
protected:
    void SetUp() override {
        win32::ResetMessageBoxes();
        g_encoder = EncoderCalls{};
        folder_ = vfw::testing::Scratch() / "wyndal-object";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        module_ = std::make_unique<ZPIExporterModule>(nullptr, 0, ZPIEntry{});
    }
    void TearDown() override {
        module_.reset();
        win32::ResetMessageBoxes();
        std::filesystem::remove_all(folder_);
    }
    // The exporter's answer to an export of the description into the file.
    int32_t Export(wyndal::WyndalExporter& exporter, const ZPIOutputRecord& description,
                   const std::string& file, HostSide& host) {
        std::strcpy(exporter.FileName(), file.c_str());
        ZPIOutputRecord record = description;
        EXPECT_EQ(exporter.Dispatch(ZPICmd_SetOutput, 0, &record), kZpiOk);
        ZPIExportRequest request = Request(host);
        return exporter.Dispatch(ZPICmd_Export, 0, &request);
    }

    std::filesystem::path folder_;
    std::unique_ptr<ZPIExporterModule> module_;
};

TEST_F(WyndalExporterTest, TheEncoderGetsAYuy2HeaderOfThePictureAndTheFileItsFrameSize) {
    struct Row {
        int32_t width, height, scale, duration;
        uint32_t frameSize, rate;
    };
    const Row rows[] = {{720, 480, 30000, 1001, 120000, 2997},
                        {856, 576, 30000, 1001, 144000, 2997},
                        {1024, 480, 25, 1, 120000, 2500}};
    for (const Row& row : rows) {
        g_encoder = EncoderCalls{};
        wyndal::WyndalExporter exporter(*module_, SystemAviOutputs(), &RecordingEncode);
        const std::string file = (folder_ / "header.avi").string();
        HostSide host;
        ASSERT_EQ(Export(exporter, Description(row.width, row.height, row.scale, row.duration, 3, false),
                         file, host),
                  kZpiOk);
        ASSERT_EQ(g_encoder.headers.size(), 3u);
        const gdi::BitmapInfoHeader& header = g_encoder.headers[0];
        EXPECT_EQ(header.size, 0xD8000028u);
        EXPECT_EQ(header.width, row.width);
        EXPECT_EQ(header.height, row.height);
        EXPECT_EQ(header.planes, 1);
        EXPECT_EQ(header.bitCount, 16);
        EXPECT_EQ(header.compression, byteorder::GetLE32(reinterpret_cast<const uint8_t*>("YUY2")));
        EXPECT_EQ(header.sizeImage, 0u);
        EXPECT_EQ(header.xPelsPerMeter | header.yPelsPerMeter | int32_t(header.clrUsed | header.clrImportant),
                  0);
        EXPECT_TRUE(host.audioBlocks.empty());
        const std::vector<uint8_t> bytes = vfw::testing::Bytes(file);
        ASSERT_GE(bytes.size(), 2048u);
        EXPECT_EQ(byteorder::GetLE32(&bytes[56]), 1u); // streams
        EXPECT_EQ(byteorder::GetLE32(&bytes[60]), row.frameSize);
        EXPECT_EQ(byteorder::GetLE32(&bytes[64]), uint32_t(row.width));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[112]), 4), "KXWQ");
        EXPECT_EQ(byteorder::GetLE32(&bytes[132]), row.rate);
    }
}

// Each audio block is 30 frames' worth of sample frames; at 192 kHz the product of rate, duration and 30
// passes 32 bits (49,026 sample frames there, not 192,192).
TEST_F(WyndalExporterTest, AudioBlocksHoldThirtyFramesOfSamplesAtEveryRate) {
    struct Row {
        int32_t sampleRate, height, scale, duration;
        int32_t blockFrames;
    };
    const Row rows[] = {
        {48000, 480, 30000, 1001, 48048}, {48000, 576, 25, 1, 57600}, {192000, 480, 30000, 1001, 192192}};
    for (const Row& row : rows) {
        g_encoder = EncoderCalls{};
        g_encoder.frame.assign(row.height == 480 ? 120000 : 144000, 0);
        wyndal::WyndalExporter exporter(*module_, SystemAviOutputs(), &RecordingEncode);
        // 31 frames: the first block is whole, the second holds the last frame's sound.
        ZPIOutputRecord description = Description(720, row.height, row.scale, row.duration, 31, true);
        description.desc.audio.sampleRate = row.sampleRate;
        HostSide host;
        host.draw = false;
        ASSERT_EQ(Export(exporter, description, (folder_ / "rate.avi").string(), host), kZpiOk);
        ASSERT_EQ(host.audioBlocks.size(), 2u);
        EXPECT_EQ(host.audioBlocks[0].sampleFrames, row.blockFrames) << row.sampleRate;
        EXPECT_EQ(host.audioBlocks[1].sampleFrames, row.blockFrames / 30) << row.sampleRate;
    }
}

// A DV frame of the codec's for a picture of the host's at that height.
std::vector<uint8_t> EncodedFrame(int32_t height) {
    std::vector<uint8_t> pixels(size_t(1440) * size_t(height));
    ZPIFrameRecord record;
    record.width = 720;
    record.height = height;
    record.stride = 1440;
    record.topRow = pixels.data();
    HostSide drawer;
    HostVideo(reinterpret_cast<intptr_t>(&drawer), &record);
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = 720;
    header.height = height;
    header.planes = 1;
    header.bitCount = 16;
    header.compression = sathrel::kCompressionYuy2;
    std::vector<uint8_t> frame(height == 480 ? 120000 : 144000);
    EXPECT_EQ(SoftCodecEncodeDV(&header, pixels.data(), frame.data()), 0);
    return frame;
}

// Ten seconds of PAL (250 frames, not a multiple of the 30-frame audio block) and of NTSC: the host is
// asked for the timeline's sound and no more, and the sound ends with the pictures as mediainfo and
// ffprobe read the file.
TEST_F(WyndalExporterTest, TheSoundEndsWithThePictures) {
    struct Row {
        const char* name;
        int32_t height, scale, duration, frames;
        int64_t samples;       // the timeline's sample frames at 48 kHz
        const char* durations; // mediainfo's video and audio durations in ms
        std::vector<int32_t> blocks;
    };
    const Row rows[] = {
        {"pal",
         576,
         25,
         1,
         250,
         480000,
         "10000|\n10000\n",
         {57600, 57600, 57600, 57600, 57600, 57600, 57600, 57600, 19200}},
        {"ntsc",
         480,
         30000,
         1001,
         300,
         480480,
         "10010|\n10010\n",
         {48048, 48048, 48048, 48048, 48048, 48048, 48048, 48048, 48048, 48048}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_encoder = EncoderCalls{};
        g_encoder.frame = EncodedFrame(row.height);
        wyndal::WyndalExporter exporter(*module_, SystemAviOutputs(), &RecordingEncode);
        const std::string file = (folder_ / (std::string(row.name) + ".avi")).string();
        HostSide host;
        host.draw = false; // lengths only: the samples and pictures are judged above
        ASSERT_EQ(Export(exporter, Description(720, row.height, row.scale, row.duration, row.frames, true),
                         file, host),
                  kZpiOk);
        std::vector<int32_t> blocks;
        int64_t asked = 0;
        for (const ZPIAudioRecord& block : host.audioBlocks) {
            EXPECT_EQ(block.firstSampleFrame, asked);
            blocks.push_back(block.sampleFrames);
            asked += block.sampleFrames;
        }
        EXPECT_EQ(blocks, row.blocks);
        EXPECT_EQ(asked, row.samples);
        EXPECT_EQ(Shell("mediainfo --Inform='Video;%Duration%|' '" + file +
                        "'; mediainfo --Inform='Audio;%Duration%' '" + file + "'"),
                  std::string(row.durations));
        int status = -1;
        const std::vector<std::string> decoded = vfw::testing::DecodeOutputs(
            "-xerror -c:v dvvideo", file, {"-map 0:v -f null", "-map 0:a -f s16le"}, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(decoded[1].size(), size_t(row.samples) * 4);
    }
}

// NTSC at 44.1 kHz gives 1,471.47 sample frames a picture: each 30-frame block carries the fraction the
// one before left, so that the file's sound is the timeline's floor(44,100 × 1001 × frames / 30,000)
// sample frames at every length, as the stream's header tells ffprobe and as ffmpeg decodes it.
TEST_F(WyndalExporterTest, NtscSoundAt44100CarriesTheFractionOfEachBlock) {
    struct Row {
        int32_t frames;
        int64_t samples;
    };
    const Row rows[] = {{1, 1471}, {30, 44144}, {299, 439969}, {300, 441441}, {301, 442912}, {600, 882882}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frames);
        g_encoder = EncoderCalls{};
        g_encoder.frame = EncodedFrame(480);
        wyndal::WyndalExporter exporter(*module_, SystemAviOutputs(), &RecordingEncode);
        const std::string file = (folder_ / "ntsc44.avi").string();
        ZPIOutputRecord description = Description(720, 480, 30000, 1001, row.frames, true);
        description.desc.audio.sampleRate = 44100;
        HostSide host;
        host.draw = false;
        ASSERT_EQ(Export(exporter, description, file, host), kZpiOk);
        int64_t asked = 0;
        for (const ZPIAudioRecord& block : host.audioBlocks) {
            EXPECT_EQ(block.firstSampleFrame, asked);
            EXPECT_LE(block.sampleFrames, 44145);
            asked += block.sampleFrames;
        }
        EXPECT_EQ(asked, row.samples);
        EXPECT_EQ(Shell("ffprobe -v error -select_streams a:0 -show_entries stream=nb_frames -of csv=p=0 '" +
                        file + "'"),
                  std::to_string(row.samples) + "\n");
        int status = -1;
        const std::vector<std::string> decoded = vfw::testing::DecodeOutputs(
            "-xerror -c:v dvvideo", file, {"-map 0:v -f null", "-map 0:a -f s16le"}, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(decoded[1].size(), size_t(row.samples) * 4);
    }
}

TEST_F(WyndalExporterTest, AFrameTheEncoderRefusesEndsTheExportAsAWriteFailure) {
    wyndal::WyndalExporter exporter(*module_, SystemAviOutputs(), &RecordingEncode);
    g_encoder.failAt = 2;
    const std::string file = (folder_ / "refused.avi").string();
    HostSide host;
    EXPECT_EQ(Export(exporter, Description(720, 480, 30000, 1001, 10, false), file, host), kZpiFailed);
    EXPECT_EQ(host.videoFrames.size(), 3u);
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
    // Finished with the two frames before it.
    const std::vector<uint8_t> bytes = vfw::testing::Bytes(file);
    ASSERT_GE(bytes.size(), 2048u);
    EXPECT_EQ(byteorder::GetLE32(&bytes[48]), 2u);
    EXPECT_FALSE(exporter.Writer().IsOpen());
}

TEST_F(WyndalExporterTest, ReleaseFinishesAnOpenFile) {
    auto* exporter = new wyndal::WyndalExporter(*module_);
    const std::string file = (folder_ / "open.avi").string();
    ASSERT_TRUE(exporter->Writer().Open(file, true));
    AviVideoInfo video{720, 480, wyndal::kCodecKxwq, 30000, 1001, 1, 0};
    ASSERT_TRUE(exporter->Writer().Begin(&video, nullptr));
    const std::vector<uint8_t> frame(120000, 0);
    ASSERT_TRUE(exporter->Writer().WriteVideo(frame.data(), 0));
    EXPECT_EQ(exporter->Dispatch(ZPICmd_Release, 0, nullptr), kZpiOk);
    const std::vector<uint8_t> bytes = vfw::testing::Bytes(file);
    ASSERT_EQ(bytes.size() % 2048, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), "RIFF");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[2048 + 120008]), 4), "idx1");
}

// A 1.5 GB file read through its 'idx1', and a reference export whose "REF " records lead to DV frames in
// the numbered files.
TEST_F(WyndalExporterTest, LargeExportsReadInFfmpeg) {
    // One real DV frame of the codec, copied for every picture.
    g_encoder.frame = EncodedFrame(480);
    struct Case {
        const char* name;
        uint32_t frames;
        bool reference;
    };
    for (const Case& c : {Case{"normal", 12500, false}, Case{"reference", 16700, true}}) {
        SCOPED_TRACE(c.name);
        SparseOutputs outputs;
        outputs.frames = c.frames;
        wyndal::WyndalExporter exporter(*module_, outputs, &RecordingEncode);
        const std::string file = (folder_ / (std::string(c.name) + ".avi")).string();
        HostSide host;
        host.draw = false;
        win32::ResetMessageBoxes();
        win32::QueueMessageBoxAnswer(win32::kIdYes); // free space (when the disk has not enough)
        win32::QueueMessageBoxAnswer(win32::kIdYes); // the reference AVI
        ASSERT_EQ(Export(exporter, Description(720, 480, 30000, 1001, int32_t(c.frames), true), file, host),
                  kZpiOk);
        EXPECT_EQ(host.videoFrames.size(), c.frames);
        EXPECT_EQ(Shell("ffprobe -v error -count_packets -select_streams v -show_entries "
                        "stream=codec_tag_string,nb_read_packets -of csv=p=0 '" +
                        file + "' 2>&1"),
                  "KXWQ," + std::to_string(c.frames) + "\n");
        EXPECT_EQ(Shell("ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 '" +
                        file + "' 2>&1"),
                  "pcm_s16le\n");
        if (!c.reference) {
            EXPECT_GT(std::filesystem::file_size(file), 1500000000u);
            std::filesystem::remove(file);
            continue;
        }
        const std::vector<uint8_t> bytes = vfw::testing::Bytes(file);
        // The main file holds the audio and the records; the frames are in files of at least
        // 2,000,000,000 bytes each but the last.
        EXPECT_LT(bytes.size(), 120000000u);
        EXPECT_EQ(std::filesystem::file_size(folder_ / "reference.000"), 16666u * 120008u);
        EXPECT_EQ(std::filesystem::file_size(folder_ / "reference.001"), 34u * 120008u);
        // The first and the last frame through their records.
        const size_t index = 2044 + byteorder::GetLE32(&bytes[2040]);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(&bytes[index]), 4), "idx1");
        std::vector<size_t> videoChunks;
        for (size_t entry = index + 8; entry + 16 <= index + 8 + byteorder::GetLE32(&bytes[index + 4]);
             entry += 16)
            if (std::memcmp(&bytes[entry], "00db", 4) == 0)
                videoChunks.push_back(2044 + byteorder::GetLE32(&bytes[entry + 8]));
        ASSERT_EQ(videoChunks.size(), c.frames);
        for (const size_t chunk : {videoChunks.front(), videoChunks.back()}) {
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(&bytes[chunk + 8]), 4), "REF ");
            const uint32_t offset = byteorder::GetLE32(&bytes[chunk + 12]);
            const uint32_t length = byteorder::GetLE32(&bytes[chunk + 20]);
            const std::string name(reinterpret_cast<const char*>(&bytes[chunk + 24]), length - 1);
            EXPECT_EQ(name.substr(0, name.size() - 3), file.substr(0, file.size() - 3));
            std::FILE* referenced = std::fopen(name.c_str(), "rb");
            ASSERT_NE(referenced, nullptr) << name;
            std::vector<uint8_t> stored(120008);
            ASSERT_EQ(std::fseek(referenced, long(offset), SEEK_SET), 0);
            ASSERT_EQ(std::fread(stored.data(), 1, stored.size(), referenced), stored.size());
            std::fclose(referenced);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data()), 4), "00db");
            EXPECT_EQ(byteorder::GetLE32(&stored[4]), 120000u);
            const std::string dv = (folder_ / "frame.dv").string();
            std::FILE* out = std::fopen(dv.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(stored.data() + 8, 1, 120000, out);
            std::fclose(out);
            int status = -1;
            EXPECT_EQ(Shell("ffmpeg -nostdin -v error -xerror -threads 1 -f dv -i '" + dv +
                                "' -f null - 2>&1 && echo =ok",
                            &status),
                      "=ok\n");
        }
        for (const char* number : {"000", "001"})
            std::filesystem::remove(folder_ / (std::string("reference.") + number));
    }
}

} // namespace
} // namespace wyndal_tests
