// Tests of the Windows Media importer Bostrane, loaded from the test host's plug-ins folder beside the
// picture stretcher module, on ASF files ffmpeg made (WMV with WMA or PCM, two streams of each kind, six
// channels at 29.97 frames a second, a single frame): its resources and answers, descriptions, frames
// judged against ffmpeg's decode with the decodes they cost, both stretchers, audio in the host's channel
// order, and the handle slot's rules.
#include "ImportTesting.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdiplus/Startup.h"
#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/ostvane/Ostvane.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"
#include "outside/wmformat/WmFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace importers::testing {
namespace {

constexpr uint32_t kWmv = host::FourCC('W', 'M', 'V', '_');

const std::string& WmaFile() {
    static const std::string file =
        Make("bwm.asf", "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=44100 -t 2 "
                        "-c:v wmv2 -b:v 800k -c:a wmav2 -ac 2");
    return file;
}
const std::string& PcmFile() {
    static const std::string file =
        Make("bpcm.asf", "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=sample_rate=22050 -t 2 "
                         "-c:v wmv2 -b:v 600k -c:a pcm_s16le -ac 1");
    return file;
}
// FFmpeg's pictures of every frame of PcmFile, as B, G, R, A rows: decoded once for the tests that
// judge against them.
const std::string& PcmPictures() {
    static const std::string pictures =
        Decode(PcmFile(), "-map 0:v -fps_mode passthrough -pix_fmt bgra -f rawvideo");
    return pictures;
}
const std::string& SixFile() {
    static const std::string file = Make(
        "b6.asf", "-f lavfi -i testsrc=size=160x120:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 -t 1 "
                  "-c:v wmv2 -af aformat=channel_layouts=5.1 -c:a pcm_s16le");
    return file;
}
const std::string& MultiFile() {
    static const std::string file = Make(
        "bmulti.asf", "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i testsrc2=size=160x120:rate=25 "
                      "-f lavfi -i sine=sample_rate=44100 -t 1 -map 0:v -map 1:v -map 2:a -map 2:a -c:v wmv2 "
                      "-b:v:0 100k -b:v:1 900k -c:a wmav2 -b:a:0 64k -b:a:1 128k");
    return file;
}
const std::string& EightBitFile() {
    static const std::string file =
        Make("bu8.asf", "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=sample_rate=22050 -t 1 "
                        "-c:v wmv2 -c:a pcm_u8 -ac 1");
    return file;
}
const std::string& OneFrameFile() {
    static const std::string file =
        Make("bone.asf", "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 1 -c:v wmv2");
    return file;
}

class BostraneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const std::string* file :
             {&WmaFile(), &PcmFile(), &SixFile(), &MultiFile(), &EightBitFile(), &OneFrameFile()})
            ASSERT_FALSE(file->empty());
        MapFolders("Bostrane", {PLUGIN_BOSTRANE, PLUGIN_OSTVANE2});
    }
    static void TearDownTestSuite() {
        win32::UnmapDrive('P');
        win32::UnmapDrive('M');
    }
    void SetUp() override { Load(); }
    void TearDown() override { Unload(); }
    void Load() {
        host::TestHostConfig config;
        config.pluginsFolder = "P:\\";
        testHost_ = std::make_unique<host::TestHost>(config);
        testHost_->LoadPlugins();
        ASSERT_EQ(testHost_->Importers().size(), 1u);
    }
    void Unload() {
        for (auto& file : open_) Close(*testHost_, 0, *file);
        open_.clear();
        testHost_.reset();
    }
    OpenFile& Described(const std::string& name) {
        open_.push_back(Open(*testHost_, 0, name, kWmv));
        EXPECT_EQ(open_.back()->opened, host::kImportOk) << name;
        EXPECT_EQ(open_.back()->described, host::kImportOk) << name;
        return *open_.back();
    }
    int32_t Call(uint32_t selector, void* first, void* second) {
        return testHost_->CallImporter(0, selector, first, second);
    }
    // Frame `index` of a file at `fps` host frames a second into a buffer of width x height.
    int32_t Frame(OpenFile& file, host::Vrpix* pixels, int32_t index, int32_t timeBase = 25,
                  int32_t perFrame = 1) {
        const host::Rect bounds = host::vrpixGetBounds(pixels);
        host::ImportFrameRec request{};
        request.width = bounds.right;
        request.height = bounds.bottom;
        request.rowBytes = host::vrpixGetRowbytes(pixels);
        request.destination = host::vrpixGetPixels(pixels);
        request.timeBase = timeBase;
        request.frameDuration = perFrame;
        request.time = index * perFrame;
        request.pixelFormat = host::kImportPixelBgra;
        request.privateData = file.info.privateData;
        return Call(host::ImportSel_ImportFrame, reinterpret_cast<void*>(file.cell), &request);
    }

    std::unique_ptr<host::TestHost> testHost_;
    std::vector<std::unique_ptr<OpenFile>> open_;
};

TEST_F(BostraneTest, IsFoundByItsPropertyListAndAnswersAlone) {
    EXPECT_EQ(testHost_->Importers()[0].name, "WM Import Plugin");
    void* module = testHost_->Importers()[0].module;
    EXPECT_EQ(Resource(module, "IMPT", 1000), std::string("\0\0_VMW", 6));
    const std::string pipl = Resource(module, "PIPL", 16000);
    ASSERT_EQ(pipl.size(), 10u + 3 * 16 + 4 + 20 + 20);
    EXPECT_EQ(pipl.substr(10, 8), "BR4Ydnik");
    EXPECT_EQ(pipl.substr(26, 4), "TPMI");
    EXPECT_EQ(pipl.substr(46, 17), "\x10WM Import Plugin");
    EXPECT_EQ(pipl.substr(66 + 4, 4), "ANMe");
    EXPECT_EQ(pipl.substr(82, 17), "\x10WM Import Plugin");
    int32_t record[64] = {};
    EXPECT_EQ(Call(host::ImportSel_Probe28, record, record), host::kImportProbeAnswer);
    EXPECT_EQ(Call(host::ImportSel_Probe28, nullptr, nullptr), host::kImportProbeAnswer);
    for (const uint32_t selector : {2u, 10u, 11u, 12u, 13u, 15u, 17u, 23u, 24u, 27u, 500u}) {
        EXPECT_EQ(Call(selector, record, record), host::kImportUnsupported) << selector;
        EXPECT_EQ(Call(selector, nullptr, nullptr), host::kImportUnsupported) << selector;
    }
}

TEST_F(BostraneTest, StartupAndFormat) {
    host::ImporterInfoRec info;
    std::memset(&info, 0x4D, sizeof info);
    const int32_t initialised = com::CoInitializeCountOfThread();
    ASSERT_EQ(Call(host::ImportSel_Startup, &info, nullptr), host::kImportOk);
    EXPECT_EQ(com::CoInitializeCountOfThread(), initialised + 1);
    for (const int32_t one : {info.flags4, info.flags32, info.flags48}) EXPECT_EQ(one, 1);
    for (const int32_t zero : {info.flags8, info.flags12, info.flags24, info.flags28, info.flags36,
                               info.flags40, info.flags44, info.flags52})
        EXPECT_EQ(zero, 0);
    EXPECT_EQ(info.flags56, 0x4D4D4D4D);
    ASSERT_EQ(Call(host::ImportSel_Shutdown, nullptr, nullptr), host::kImportOk);
    EXPECT_EQ(com::CoInitializeCountOfThread(), initialised);

    host::ImportFormatRec format;
    std::memset(&format, 0x4D, sizeof format);
    ASSERT_EQ(Call(host::ImportSel_GetIndexedFormat, nullptr, &format), host::kImportOk);
    EXPECT_EQ(format.fileType, kWmv);
    EXPECT_EQ(format.flags, 0xE008u);
    EXPECT_EQ(format.word8, 0);
    EXPECT_STREQ(format.description, "Windows Media");
    EXPECT_STREQ(format.shortName, "Windows Media");
    EXPECT_EQ(std::string(format.extensions, 16), std::string("wmv\0wma\0asf\0\0\0\0\0", 16));
    EXPECT_EQ(Call(host::ImportSel_GetIndexedFormat, reinterpret_cast<void*>(intptr_t{1}), &format),
              host::kImportNoFormat);
}

TEST_F(BostraneTest, DescribesVideoAndAudio) {
    OpenFile& file = Described("bwm.asf");
    const host::ImportFileInfoRec& info = file.info;
    EXPECT_EQ(info.hasVideo, 1);
    EXPECT_EQ(info.hasAudio, 1);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_EQ(info.depth, 32);
    EXPECT_EQ(info.videoCodec, host::FourCC('R', 'A', 'W', ' '));
    EXPECT_EQ(info.alphaKind, 5);
    EXPECT_EQ(info.byte206, 0);
    EXPECT_EQ(info.videoScale, 25); // 40 ms between samples
    EXPECT_EQ(info.frameDuration, 1);
    // The last sample (at 2.006 s, after the audio encoder's delay of 46 ms) and one frame.
    EXPECT_EQ(info.videoDuration, 51);
    EXPECT_EQ(info.pixelAspectX, 1);
    EXPECT_EQ(info.pixelAspectY, 1);
    EXPECT_EQ(info.channelKind, 2);
    EXPECT_EQ(info.sampleRate, 44100.0f);
    EXPECT_EQ(info.sampleType, 3);
    EXPECT_EQ(info.sequentialAudio, 1);
    EXPECT_EQ(info.sampleFrames, int64_t(44100) * 20460000 / 10000000);
    ASSERT_NE(info.privateData, nullptr);
    // Another file type is not ours.
    host::ImportFileRec other = file.record;
    other.fileType = host::FourCC('A', 'V', 'I', 'V');
    host::ImportFileInfoRec none{};
    EXPECT_EQ(Call(host::ImportSel_GetFileInfo, &other, &none), host::kImportUnsupported);
}

TEST_F(BostraneTest, MeasuresTheFrameRateOfItsSamples) {
    struct Row {
        const std::string& file;
        int32_t rate;
    };
    // 29.97 frames a second is described as 30 frames; a single sample measures 15.
    for (const Row& row : {Row{SixFile(), 30}, Row{OneFrameFile(), 15}, Row{PcmFile(), 25}}) {
        OpenFile& file = Described(fs::path(row.file).filename().string());
        EXPECT_EQ(file.info.videoScale, row.rate) << row.file;
        EXPECT_EQ(file.info.frameDuration, 1);
    }
}

TEST_F(BostraneTest, TakesTheStreamsOfTheHighestBitRates) {
    OpenFile& file = Described("bmulti.asf");
    host::Vrpix* pixels = host::vrpixNew(160, 120);
    ASSERT_EQ(Frame(file, pixels, 0), host::kImportOk);
    // The frame is the second video stream's (900 kbit/s) picture.
    const std::vector<std::string> decoded = vfw::testing::Decodes(
        MultiFile(), {"-map 0:v:1 -fps_mode passthrough -frames:v 1 -pix_fmt bgra -f rawvideo",
                      "-map 0:v:0 -fps_mode passthrough -frames:v 1 -pix_fmt bgra -f rawvideo"});
    const std::string& reference = decoded[0];
    const std::string& other = decoded[1];
    ASSERT_EQ(reference.size(), 160u * 120 * 4);
    std::vector<uint8_t> ours;
    for (int32_t y = 0; y < 120; ++y)
        ours.insert(ours.end(), PixelRow(pixels, y), PixelRow(pixels, y) + 160 * 4);
    EXPECT_GE(Psnr(ours.data(), reinterpret_cast<const uint8_t*>(reference.data()), ours.size()), 40.0);
    EXPECT_LT(Psnr(ours.data(), reinterpret_cast<const uint8_t*>(other.data()), ours.size()), 20.0);
    EXPECT_EQ(file.info.sampleRate, 44100.0f);
    host::vrpixDispose(pixels);
}

TEST_F(BostraneTest, SequentialFramesCostOneDecodeEachAndMatchFfmpeg) {
    OpenFile& file = Described("bpcm.asf");
    const std::string& reference = PcmPictures();
    const size_t frameBytes = 160 * 120 * 4;
    ASSERT_EQ(reference.size(), 50 * frameBytes);
    host::Vrpix* pixels = host::vrpixNew(160, 120);
    const auto expectFrame = [&](int32_t frame) {
        std::vector<uint8_t> ours;
        for (int32_t y = 0; y < 120; ++y)
            ours.insert(ours.end(), PixelRow(pixels, y), PixelRow(pixels, y) + 160 * 4);
        EXPECT_GE(Psnr(ours.data(),
                       reinterpret_cast<const uint8_t*>(reference.data()) + size_t(frame) * frameBytes,
                       frameBytes),
                  40.0)
            << frame;
    };
    ASSERT_EQ(Frame(file, pixels, 0), host::kImportOk);
    expectFrame(0);
    for (int32_t frame = 1; frame < 6; ++frame) {
        const int64_t decodes = wmformat::SamplesDeliveredForTesting();
        ASSERT_EQ(Frame(file, pixels, frame), host::kImportOk);
        EXPECT_EQ(wmformat::SamplesDeliveredForTesting() - decodes, frame == 1 ? 2 : 1) << frame;
        expectFrame(frame);
    }
    const int64_t decodes = wmformat::SamplesDeliveredForTesting();
    ASSERT_EQ(Frame(file, pixels, 5), host::kImportOk);
    EXPECT_EQ(wmformat::SamplesDeliveredForTesting(), decodes); // the same index decodes nothing
    // A jump seeks; the frame after the last gives the last again.
    ASSERT_EQ(Frame(file, pixels, 30), host::kImportOk);
    expectFrame(30);
    ASSERT_EQ(Frame(file, pixels, 49), host::kImportOk);
    expectFrame(49);
    ASSERT_EQ(Frame(file, pixels, 50), host::kImportOk);
    expectFrame(49);
    ASSERT_EQ(Frame(file, pixels, 80), host::kImportOk);
    expectFrame(49);
    // No frame duration, time base or destination: 99.
    EXPECT_EQ(Frame(file, pixels, 3, 25, 0), host::kImportFrameFailed);
    EXPECT_EQ(Frame(file, pixels, 3, 0, 1), host::kImportFrameFailed);
    host::ImportFrameRec request{};
    request.width = 160;
    request.height = 120;
    request.timeBase = 25;
    request.frameDuration = 1;
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, reinterpret_cast<void*>(file.cell), &request),
              host::kImportFrameFailed);
    host::vrpixDispose(pixels);
}

// WMV 2 pictures of widths and heights that are no multiple of 16: every pixel of every column is what
// ffmpeg decodes.
TEST_F(BostraneTest, PicturesOfEveryWidthAreFfmpegsDecodePixelForPixel) {
    for (const PictureSize& size : kOddPictureSizes) {
        const std::string dimensions = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::string name = "width-" + dimensions + ".asf";
        SCOPED_TRACE(name);
        ASSERT_FALSE(
            Make(name, "-f lavfi -i testsrc2=size=" + dimensions + ":rate=25 -frames:v 3 -c:v wmv2").empty());
        const std::string reference =
            Decode((Scratch() / name).string(), "-map 0:v -fps_mode passthrough -pix_fmt bgra -f rawvideo");
        const size_t pixels = size_t(size.width) * size_t(size.height);
        ASSERT_EQ(reference.size(), 3 * pixels * 4);
        OpenFile& file = Described(name);
        host::Vrpix* buffer = host::vrpixNew(size.width, size.height);
        ASSERT_EQ(Frame(file, buffer, 1), host::kImportOk);
        EXPECT_EQ(FirstDifference(BgrOfBox(buffer, {0, 0, size.width, size.height}),
                                  BgrOfBgra(reference.data() + pixels * 4, pixels), size.width),
                  "");
        host::vrpixDispose(buffer);
    }
}

// A frame asked far past the last sample (a file's length may lie) shows the last sample after a few
// reads, as many as the distance has bits, not one read for every frame stepped back.
TEST_F(BostraneTest, AFrameFarPastTheEndCostsFewReads) {
    OpenFile& file = Described("bpcm.asf");
    const std::string& reference = PcmPictures();
    const size_t frameBytes = 160 * 120 * 4;
    host::Vrpix* pixels = host::vrpixNew(160, 120);
    const int64_t before = wmformat::RangesSetForTesting();
    ASSERT_EQ(Frame(file, pixels, 50000), host::kImportOk);  // 2,000 s past the end
    EXPECT_LT(wmformat::RangesSetForTesting() - before, 40); // 2 x 16 bits of 49,950 frames stepped back
    std::vector<uint8_t> ours;
    for (int32_t y = 0; y < 120; ++y)
        ours.insert(ours.end(), PixelRow(pixels, y), PixelRow(pixels, y) + 160 * 4);
    EXPECT_GE(
        Psnr(ours.data(), reinterpret_cast<const uint8_t*>(reference.data()) + 49 * frameBytes, frameBytes),
        40.0);
    host::vrpixDispose(pixels);
}

// A file whose first video sample is 43 ms late: each host frame, asked in sequence or by a jump, shows
// the picture FFmpeg shows at that frame's time when it decodes to 25 frames a second (the sample
// showing at the middle of the frame: host frame k shows sample k - 1).
TEST_F(BostraneTest, FramesOfALateStartingFileShowWhatFfmpegShowsAtTheirTime) {
    static const std::string late =
        Make("blate.asf", "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=sample_rate=22050 -t 2 "
                          "-vf settb=1/1000,setpts=PTS+43 -enc_time_base:v 1/1000 -fps_mode passthrough "
                          "-c:v wmv2 -b:v 600k -c:a pcm_s16le -ac 1");
    ASSERT_FALSE(late.empty());
    const std::string reference = Decode(late, "-map 0:v -fps_mode cfr -r 25 -pix_fmt bgra -f rawvideo");
    const size_t frameBytes = 160 * 120 * 4;
    ASSERT_GE(reference.size(), 40 * frameBytes);
    OpenFile& file = Described("blate.asf");
    host::Vrpix* pixels = host::vrpixNew(160, 120);
    std::vector<uint8_t> ours(frameBytes);
    for (const int32_t frame : {0, 1, 2, 3, 4, 5, 6, 20, 21, 22, 35, 10, 11}) {
        ASSERT_EQ(Frame(file, pixels, frame), host::kImportOk) << frame;
        for (int32_t y = 0; y < 120; ++y)
            std::memcpy(ours.data() + size_t(y) * 160 * 4, PixelRow(pixels, y), 160 * 4);
        // FFmpeg's picture of that time, and no neighbour of it, is the one shown (neighbouring
        // pictures of the test source differ by little).
        const auto psnr = [&](int32_t at) {
            return Psnr(ours.data(),
                        reinterpret_cast<const uint8_t*>(reference.data()) + size_t(at) * frameBytes,
                        frameBytes);
        };
        EXPECT_GE(psnr(frame), 40.0) << frame;
        // (FFmpeg's frames 0 and 1 both show the first sample.)
        if (frame > 0) {
            EXPECT_GT(psnr(frame), psnr(frame + 1)) << frame;
        }
        if (frame > 1) {
            EXPECT_GT(psnr(frame), psnr(frame - 1)) << frame;
        }
    }
    host::vrpixDispose(pixels);
}

// Host threads asking frames of one file at once are served one at a time: every thread gets the frame it
// asked for, although the reader's two buffers and its position are shared.
TEST_F(BostraneTest, ThreadsAskingFramesOfOneFileAreServedInTurn) {
    OpenFile& file = Described("bpcm.asf");
    const std::string& reference = PcmPictures();
    const size_t frameBytes = 160 * 120 * 4;
    ASSERT_EQ(reference.size(), 50 * frameBytes);
    constexpr int kThreads = 3;
    std::vector<double> worst(kThreads, 1000.0);
    std::vector<int32_t> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            host::Vrpix* pixels = host::vrpixNew(160, 120);
            std::vector<uint8_t> ours(frameBytes);
            // Each thread walks its own frames, some in sequence and some jumping.
            for (int32_t step = 0; step < 12; ++step) {
                const int32_t index = (t * 13 + step * (step % 3 == 0 ? 7 : 1)) % 50;
                if (Frame(file, pixels, index) != host::kImportOk) {
                    ++failures[size_t(t)];
                    continue;
                }
                for (int32_t y = 0; y < 120; ++y)
                    std::memcpy(ours.data() + size_t(y) * 160 * 4, PixelRow(pixels, y), 160 * 4);
                worst[size_t(t)] =
                    std::min(worst[size_t(t)], Psnr(ours.data(),
                                                    reinterpret_cast<const uint8_t*>(reference.data()) +
                                                        size_t(index) * frameBytes,
                                                    frameBytes));
            }
            host::vrpixDispose(pixels);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[size_t(t)], 0) << t;
        EXPECT_GE(worst[size_t(t)], 40.0) << t;
    }
}

int32_t OstvaneStretches() {
    void* module = win32::LoadLibraryA("P:\\Ostvane2.dll");
    if (module == nullptr) return -1;
    auto counts = reinterpret_cast<ostvane::StretcherCountsFunction>(
        win32::GetProcAddress(module, "OstvaneStretcherCounts"));
    int32_t stretches = -1;
    if (counts != nullptr) counts(nullptr, &stretches);
    win32::FreeLibrary(module);
    return stretches;
}

TEST_F(BostraneTest, ScaledFramesAreStretchedByTheOutsideStretcherOnlyWithGdiplusAndIt) {
    const auto scaledFrame = [&]() {
        OpenFile& file = Described("bpcm.asf");
        host::Vrpix* pixels = host::vrpixNew(80, 60);
        gdi::RecordBlitsForTesting(true);
        EXPECT_EQ(Frame(file, pixels, 2), host::kImportOk);
        const uint32_t blits = gdi::RecordedBlitCount();
        gdi::BlitCall call;
        const bool stretched =
            blits > 0 && gdi::RecordedBlit(0, &call) && call.kind == gdi::BlitKind::StretchDIBits;
        gdi::RecordBlitsForTesting(false);
        // The picture arrives scaled: the source's mean colour survives.
        double sum = 0;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 80; ++x) sum += PixelRow(pixels, y)[4 * x + 1];
        EXPECT_GT(sum / (80 * 60), 20.0);
        host::vrpixDispose(pixels);
        return stretched;
    };
    // Without gdiplus.dll: GDI.
    Unload();
    gdiplus::LeaveGdiplusModule();
    Load();
    EXPECT_TRUE(scaledFrame());
    // With gdiplus.dll and Ostvane2.dll beside the plug-in: the outside stretcher.
    Unload();
    ASSERT_TRUE(gdiplus::EnterGdiplusModule());
    Load();
    const int32_t before = OstvaneStretches();
    EXPECT_FALSE(scaledFrame());
    EXPECT_GT(OstvaneStretches(), before);
    // With gdiplus.dll but without Ostvane2.dll: GDI again.
    Unload();
    const fs::path stretcher = PluginFolder("Bostrane") / "Ostvane2.dll";
    fs::rename(stretcher, Scratch() / "Ostvane2.dll.away");
    Load();
    EXPECT_TRUE(scaledFrame());
    Unload();
    fs::rename(Scratch() / "Ostvane2.dll.away", stretcher);
    gdiplus::LeaveGdiplusModule();
    Load();
}

TEST_F(BostraneTest, SixChannelsComeThroughDiscreteOutputInTheHostsOrder) {
    OpenFile& file = Described("b6.asf");
    EXPECT_EQ(file.info.channelKind, 6);
    EXPECT_EQ(file.info.sampleType, 3);
    const std::string reference = Decode(SixFile(), "-map 0:a -c:a pcm_s16le -f s16le");
    const auto* pcm = reinterpret_cast<const int16_t*>(reference.data());
    int32_t answer = -1;
    const auto out = Audio(*testHost_, 0, file, 0, 4000, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    // The file's front left, right, centre, low frequency, back left, back right.
    constexpr int kHostOutput[6] = {0, 1, 4, 5, 2, 3};
    for (int channel = 0; channel < 6; ++channel)
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ(out[size_t(kHostOutput[channel])][size_t(i)],
                      float(pcm[size_t(i) * 6 + size_t(channel)]) / 32768.0f)
                << channel << " " << i;
}

TEST_F(BostraneTest, StereoComesAsPcmInSequenceWithSilencePastTheEnd) {
    OpenFile& file = Described("bwm.asf");
    const std::string reference = Decode(WmaFile(), "-map 0:a -c:a pcm_s16le -f s16le");
    const auto* pcm = reinterpret_cast<const int16_t*>(reference.data());
    const size_t frames = reference.size() / 4;
    int32_t answer = -1;
    auto out = Audio(*testHost_, 0, file, 0, 3000, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(out[1][size_t(i)], float(pcm[size_t(i) * 2 + 1]) / 32768.0f) << i;
    // In sequence: a request elsewhere goes on where the last ended; at 0 it starts again.
    out = Audio(*testHost_, 0, file, 70000, 100, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    EXPECT_EQ(out[0][0], float(pcm[3000 * 2]) / 32768.0f);
    out = Audio(*testHost_, 0, file, 0, 10, &answer);
    EXPECT_EQ(out[0][5], float(pcm[10]) / 32768.0f);
    // Past the end of the description: silence; a start beyond it: 1.
    const int64_t total = file.info.sampleFrames;
    ASSERT_GT(int64_t(frames), 0);
    Audio(*testHost_, 0, file, 0, 1, &answer);
    for (int64_t at = 1; at + 30000 < total; at += 30000) Audio(*testHost_, 0, file, -1, 30000, &answer);
    out = Audio(*testHost_, 0, file, -1, 40000, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    EXPECT_EQ(out[0].back(), 0.0f);
    EXPECT_EQ(out[1].back(), 0.0f);
}

TEST_F(BostraneTest, TheHandleSlotKeepsItsReader) {
    OpenFile& file = Described("bpcm.asf");
    const intptr_t first = file.cell;
    std::string said;
    win32::SetDebugOutputSink([&said](const std::string& text) { said += text; });
    EXPECT_EQ(Call(host::ImportSel_OpenFile, &file.cell, &file.record), host::kImportOk);
    win32::SetDebugOutputSink(nullptr);
    EXPECT_EQ(file.cell, first);
    EXPECT_EQ(said, "file already open\n");
    intptr_t empty = 0;
    EXPECT_EQ(Call(host::ImportSel_ReleaseFile, &empty, nullptr), host::kImportUnsupported);
    EXPECT_EQ(Call(host::ImportSel_CloseFile, &empty, nullptr), host::kImportUnsupported);
    // Released, reopened with the kept description: described again without measuring.
    intptr_t slot = file.cell;
    ASSERT_EQ(Call(host::ImportSel_ReleaseFile, &slot, nullptr), host::kImportOk);
    EXPECT_EQ(slot, 0);
    void* kept = file.info.privateData;
    file.record.privateCell = &kept;
    file.cell = 0;
    ASSERT_EQ(Call(host::ImportSel_OpenFile, &file.cell, &file.record), host::kImportOk);
    file.record.fileRef = file.cell;
    host::ImportFileInfoRec again{};
    again.privateData = kept;
    ASSERT_EQ(Call(host::ImportSel_GetFileInfo, &file.record, &again), host::kImportOk);
    EXPECT_EQ(again.videoScale, 25);
    EXPECT_EQ(again.sampleFrames, file.info.sampleFrames);
    // Readers are given back at close.
    const int32_t readers = wmformat::LiveReadersForTesting();
    Close(*testHost_, 0, file);
    open_.clear();
    EXPECT_EQ(wmformat::LiveReadersForTesting(), readers - 2);
}

TEST_F(BostraneTest, FilesItCannotReadAreRefused) {
    std::ofstream(Scratch() / "text.wmv") << "no media here";
    auto text = Open(*testHost_, 0, "text.wmv", kWmv);
    EXPECT_EQ(text->opened, host::kImportLibraryError);
    EXPECT_EQ(text->cell, 0);
    auto missing = Open(*testHost_, 0, "missing.wmv", kWmv);
    EXPECT_EQ(missing->opened, host::kImportLibraryError);
    wmformat::FailNextReaderCreationsForTesting(1);
    auto noReader = Open(*testHost_, 0, "bpcm.asf", kWmv);
    EXPECT_EQ(noReader->opened, host::kImportNoMemory);
    wmformat::FailNextReaderCreationsForTesting(0);
}

// The offset of the audio stream's wave format in an ASF file: the type-specific data of the stream
// properties object whose stream type is audio (the type's GUID, the error correction type's GUID, the
// time offset, the two data lengths, the flags and a reserved word come first).
long AsfWaveFormat(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kAudioMedia[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                                0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
    for (size_t at = 0; at + 16 <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, kAudioMedia, 16) == 0)
            return long(at) + 16 + 16 + 8 + 4 + 4 + 2 + 4;
    return -1;
}

TEST_F(BostraneTest, DamagedFilesGetTheirAnswers) {
    const std::vector<uint8_t> good = Bytes(EightBitFile());
    const long wave = AsfWaveFormat(good);
    ASSERT_GT(wave, 0);
    ASSERT_EQ(vfw::Le16(good.data() + wave + 2), 1u); // one channel of 8 bits, as made
    ASSERT_EQ(vfw::Le16(good.data() + wave + 14), 8u);
    // Cut files lose the end's duration and wave formats the decoder cannot take, or whose block does
    // not fit a wave format, are refused (2); a channel count of 0, an extra size beyond the block or a
    // wrong tag are read as the decoder finds them.
    struct Row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        int32_t opened;
    };
    const std::vector<Row> rows = {
        {"cut100", [](std::vector<uint8_t>& b) { b.resize(100); }, host::kImportLibraryError},
        {"cuthalf", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, host::kImportLibraryError},
        {"cutheader", [&](std::vector<uint8_t>& b) { b.resize(size_t(wave) + 10); },
         host::kImportLibraryError},
        {"fourbits", [&](std::vector<uint8_t>& b) { vfw::PutLe16(b.data() + wave + 14, 4); },
         host::kImportLibraryError},
        {"zerorate", [&](std::vector<uint8_t>& b) { vfw::PutLe32(b.data() + wave + 4, 0); },
         host::kImportLibraryError},
        {"nochannels", [&](std::vector<uint8_t>& b) { vfw::PutLe16(b.data() + wave + 2, 0); },
         host::kImportOk},
        {"extrasize", [&](std::vector<uint8_t>& b) { vfw::PutLe16(b.data() + wave + 16, 0xFFFF); },
         host::kImportOk},
        {"extensible", [&](std::vector<uint8_t>& b) { vfw::PutLe16(b.data() + wave, 0xFFFE); },
         host::kImportOk},
        // A block of 34,513 channels of 63,048 bits, past the 16 bits a wave format gives it.
        {"hugeblock",
         [&](std::vector<uint8_t>& b) {
             vfw::PutLe16(b.data() + wave + 2, 34513);
             vfw::PutLe16(b.data() + wave + 14, 63048);
         },
         host::kImportLibraryError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes = good;
        row.damage(bytes);
        const std::string name = std::string("damaged-") + row.name + ".asf";
        WriteFile(name, bytes);
        auto file = Open(*testHost_, 0, name, kWmv);
        EXPECT_EQ(file->opened, row.opened);
        if (file->opened != host::kImportOk) {
            EXPECT_EQ(file->cell, 0);
            continue;
        }
        EXPECT_EQ(file->described, host::kImportOk);
        EXPECT_EQ(file->info.channelKind, 1);
        host::Vrpix* pixels = host::vrpixNew(160, 120);
        EXPECT_EQ(Frame(*file, pixels, 20), host::kImportOk);
        host::vrpixDispose(pixels);
        int32_t answer = -1;
        Audio(*testHost_, 0, *file, 0, 30000, &answer);
        EXPECT_EQ(answer, host::kImportOk);
        Close(*testHost_, 0, *file);
    }
}

// Unsigned 8-bit samples come at the scale of the signed form, as ffmpeg converts them: (value - 128) / 128.
TEST_F(BostraneTest, EightBitAudioKeepsItsLevel) {
    OpenFile& file = Described("bu8.asf");
    EXPECT_EQ(file.info.channelKind, 1);
    EXPECT_EQ(file.info.sampleType, 2);
    const std::string reference = Decode(EightBitFile(), "-map 0:a -f f32le");
    const auto* theirs = reinterpret_cast<const float*>(reference.data());
    ASSERT_GE(reference.size(), 20000u * 4);
    int32_t answer = -1;
    const auto out = Audio(*testHost_, 0, file, 0, 20000, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    float loudest = 0;
    for (size_t i = 0; i < 20000; ++i) {
        ASSERT_EQ(out[0][i], theirs[i]) << i;
        loudest = std::max(loudest, std::abs(out[0][i]));
    }
    EXPECT_GT(loudest, 0.1f); // the sine of ffmpeg's source, not silence
}

} // namespace
} // namespace importers::testing
