// The QuickTime frame reader over movies made by ffmpeg, and the whole transcode chain (reader, scaler,
// encoder filter over the real MPEG video plug-in) judged by ffmpeg and ffprobe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/pipes/EncoderFilter.h"
#include "dvd/transcode/pipes/EncoderPlugin.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/ImageScaler.h"
#include "dvd/transcode/pipes/QTFrameReader.h"
#include "dvd/transcode/tests/PipesTestSupport.h"

using namespace TesmarPipes;
using pipestest::Raised;

namespace {

class PipesMovie : public pipestest::PipesDrive {
protected:
    void SetUp() override {
        PipesDrive::SetUp();
        for (const char* tool : {"ffmpeg", "ffprobe"})
            ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing (scripts/packages.txt)";
        std::filesystem::create_directories(Host() / "media");
    }
    std::string HostOf(const std::string& name) const { return (Host() / "media" / name).string(); }
    // Makes a movie with ffmpeg (one thread); arguments go between the inputs and the output.
    void MakeMovie(const std::string& name, const std::string& inputs, const std::string& output) {
        int status = -1;
        const std::string errors = outsidetool::Run("ffmpeg -nostdin -v error -y " + inputs + " -threads 1 " +
                                                        output + " '" + HostOf(name) + "' 2>&1",
                                                    &status);
        ASSERT_EQ(status, 0) << errors;
    }
    // A 352 x 240 lossless RGB movie at 30000/1001 frames per second with a sound track first.
    void MakeTestMovie(const std::string& name, double seconds = 2.0) {
        MakeMovie(name,
                  "-f lavfi -i testsrc=size=352x240:rate=30000/1001:duration=" + std::to_string(seconds) +
                      " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds),
                  "-map 1:a -map 0:v -c:a pcm_s16le -c:v qtrle -pix_fmt rgb24");
    }
    // Frame n of the movie as ffmpeg decodes it: rows of blue, green, red, top row first.
    std::string FfmpegFrame(const std::string& name, int n, int width, int height) {
        const std::string raw = HostOf(name + ".bgr");
        int status = -1;
        outsidetool::Run("ffmpeg -nostdin -v error -y -threads 1 -i '" + HostOf(name) +
                             "' -vf 'select=eq(n\\," + std::to_string(n) +
                             ")' -frames:v 1 -f rawvideo -pix_fmt bgr24 '" + raw + "' 2>&1",
                         &status);
        EXPECT_EQ(status, 0);
        std::ifstream file(raw, std::ios::binary);
        std::string bytes(streamrest::ReadRest(file));
        EXPECT_EQ(bytes.size(), size_t(width) * height * 3);
        return bytes;
    }
    std::string WinPath(const std::string& name) const { return "T:\\media\\" + name; }
};

// The picture's rows top first from a 24-bit bottom-up pixmap.
std::string TopDownRows(WinPIPixmap* picture) {
    const int32_t width = picture->GetWidth();
    const int32_t height = picture->GetHeight();
    std::string rows;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = picture->GetRowAddress(uint16_t(height - 1 - y));
        rows.append(reinterpret_cast<const char*>(row), size_t(width) * 3);
    }
    return rows;
}

} // namespace

TEST_F(PipesMovie, LoadReadsSizesTimesAndTheVideoTrackName) {
    MakeTestMovie("m.mov");
    QTFrameReaderFilterSync reader;
    reader.Open(FileSpec(WinPath("m.mov")));
    reader.Load();
    EXPECT_EQ(reader.width, 352);
    EXPECT_EQ(reader.height, 240);
    EXPECT_EQ(reader.targetWidth, 352);
    EXPECT_EQ(reader.targetHeight, 240);
    EXPECT_DOUBLE_EQ(reader.start, 0.0);
    EXPECT_NEAR(reader.end, 60 * 1001 / 30000.0, 1e-6);
    EXPECT_DOUBLE_EQ(reader.selectedEnd, reader.end);
    EXPECT_DOUBLE_EQ(reader.frameRate, 30.0);
    // The sound track comes first; the name is the picture track's handler.
    const std::string probe = outsidetool::Run("ffprobe -v error -select_streams v -show_entries "
                                               "stream_tags=handler_name -of default=nw=1:nk=1 '" +
                                               HostOf("m.mov") + "'");
    EXPECT_EQ(reader.GetName() + "\n", probe);
    EXPECT_NE(reader.GetName(), "SoundHandler");
}

// Movie times are 32-bit: a 40-minute movie whose track counts microseconds still reports its length.
TEST_F(PipesMovie, ALongMovieInAFineTrackScaleKeepsItsLength) {
    MakeMovie("long.mov", "-f lavfi -i color=size=16x16:rate=1:duration=2400",
              "-c:v qtrle -pix_fmt rgb24 -video_track_timescale 1000000");
    QTFrameReaderFilterSync reader;
    reader.Open(FileSpec(WinPath("long.mov")));
    reader.Load();
    EXPECT_NEAR(reader.end, 2400.0, 1.0);
}

TEST_F(PipesMovie, FramesAreFlippedUprightAndMatchFfmpeg) {
    MakeTestMovie("m.mov");
    QTFrameReaderFilterSync reader;
    reader.Open(FileSpec(WinPath("m.mov")));
    reader.Load();
    reader.SetFrameRate(30000.0 / 1001.0);
    FrameQueue queue;
    reader.output.queue = &queue;
    reader.Start();
    for (int i = 0; i < 11; ++i) ASSERT_EQ(reader.Process(OpenTickler(), 1), 1);
    ASSERT_EQ(queue.size(), 11u);
    // Frames 0, 1 and 10 (back of the queue is the oldest).
    std::vector<PluginEncoderPUBitmap*> inOrder(queue.rbegin(), queue.rend());
    for (int n : {0, 1, 10}) {
        EXPECT_EQ(inOrder[size_t(n)]->frameNumber, n);
        EXPECT_EQ(inOrder[size_t(n)]->pixmap->GetDepth(), 24);
        EXPECT_TRUE(TopDownRows(inOrder[size_t(n)]->pixmap) == FfmpegFrame("m.mov", n, 352, 240)) << n;
    }
    pipestest::DeleteFrames(queue);
}

TEST_F(PipesMovie, EndOfRangeStopsOrLoops) {
    MakeTestMovie("m.mov", 1.0);
    QTFrameReaderFilterSync reader;
    reader.Open(FileSpec(WinPath("m.mov")));
    reader.Load();
    reader.SetFrameRate(30000.0 / 1001.0);
    reader.SetEndTime(reader.start + 5 * 1001 / 30000.0 - 1e-4);
    FrameQueue queue;
    reader.output.queue = &queue;
    reader.Start();
    EXPECT_EQ(reader.Process(OpenTickler(), kProcessAll), 5);
    // At the selected end: nothing more is rendered.
    EXPECT_EQ(reader.Process(OpenTickler(), 1), 0);
    reader.Pump();
    EXPECT_TRUE(reader.IsStopped());
    EXPECT_EQ(reader.FramesReady(), 0);
    EXPECT_EQ(reader.Process(OpenTickler(), 1), 0);
    // With loop set the reader starts again at the selected start.
    reader.SetLoop(true);
    reader.Start();
    EXPECT_EQ(reader.Process(OpenTickler(), kProcessAll), 5);
    reader.Pump();
    EXPECT_FALSE(reader.IsStopped());
    EXPECT_DOUBLE_EQ(reader.currentTime, reader.selectedStart);
    EXPECT_EQ(reader.Process(OpenTickler(), 2), 2);
    // Frame numbers go on across the loop.
    EXPECT_EQ(queue.front()->frameNumber, 6);
    reader.Stop();
    pipestest::DeleteFrames(queue);
}

TEST_F(PipesMovie, LoadTwiceClosesTheFirstMovie) {
    MakeTestMovie("a.mov", 0.5);
    MakeTestMovie("b.mov", 0.5);
    QTFrameReaderFilterSync reader;
    reader.Open(FileSpec(WinPath("a.mov")));
    reader.Load();
    const int16_t first = reader.movieFile;
    reader.Open(FileSpec(WinPath("b.mov")));
    reader.Load();
    EXPECT_NE(reader.movieFile, first);
    // The first movie's file is no longer open.
    EXPECT_EQ(qt::CloseMovieFile(first), qt::badMovieFileRef);
    reader.Close();
    EXPECT_FALSE(reader.movieOpen);
    EXPECT_TRUE(reader.IsStopped());
    reader.Close();
}

TEST_F(PipesMovie, TargetSizeIsDrawnByTheReader) {
    MakeTestMovie("m.mov", 0.5);
    QTFrameReaderFilterSync reader;
    reader.Open(FileSpec(WinPath("m.mov")));
    reader.Load();
    reader.SetTargetSize(720, 480);
    FrameQueue queue;
    reader.output.queue = &queue;
    reader.Start();
    ASSERT_EQ(reader.Process(OpenTickler(), 1), 1);
    EXPECT_EQ(queue.front()->pixmap->GetWidth(), 720);
    EXPECT_EQ(queue.front()->pixmap->GetHeight(), 480);
    pipestest::DeleteFrames(queue);
}

TEST_F(PipesMovie, BadMoviesAreErrors) {
    MakeTestMovie("good.mov", 0.5);
    // Truncated to its first 2000 bytes, garbage, sound only, missing.
    {
        std::ifstream in(HostOf("good.mov"), std::ios::binary);
        std::string bytes(streamrest::ReadRest(in));
        std::ofstream(HostOf("cut.mov"), std::ios::binary) << bytes.substr(0, 2000);
    }
    std::ofstream(HostOf("junk.mov"), std::ios::binary) << std::string(5000, 'x');
    MakeMovie("sound.mov", "-f lavfi -i sine=duration=0.5", "-c:a pcm_s16le");
    const struct {
        const char* name;
        const char* raised;
        const char* text;
    } rows[] = {
        {"junk.mov", "KV_X OSer -2010", "Quicktime could not create Movie"},
        {"sound.mov", "KV_X KVer 1", "QuickTime reported invalid display region"},
    };
    for (const auto& row : rows) {
        QTFrameReaderFilterSync reader;
        reader.Open(FileSpec(WinPath(row.name)));
        EXPECT_EQ(Raised([&] { reader.Load(); }), row.raised) << row.name;
        try {
            reader.Load();
        } catch (const KV_X& error) {
            EXPECT_STREQ(error.what(), row.text) << row.name;
        }
    }
    // A cut movie either fails to open or ends early; it never hangs or crashes.
    QTFrameReaderFilterSync cut;
    cut.Open(FileSpec(WinPath("cut.mov")));
    const std::string raised = Raised([&] {
        cut.Load();
        FrameQueue queue;
        cut.output.queue = &queue;
        cut.Start();
        while (cut.Process(OpenTickler(), 1) == 1) {
            pipestest::DeleteFrames(queue);
        }
        pipestest::DeleteFrames(queue);
    });
    EXPECT_TRUE(raised.rfind("KV_X OSer", 0) == 0 || raised == "no error") << raised;
    QTFrameReaderFilterSync missing;
    EXPECT_EQ(Raised([&] { missing.Open(FileSpec(WinPath("none.mov"))); }), "KV_X DVer -19005");
}

// The chain the transcoders build: reader, scaler and encoder filter in one net over the MPEG video
// plug-in loaded from the plug-in folder; its output goes through a ring and a pass-through into a file.
TEST_F(PipesMovie, WholeChainMakesMpeg2ThatFfmpegAccepts) {
    MakeTestMovie("m.mov", 2.0);
    std::filesystem::create_directories(Host() / "app" / "TranscoderPlugins");
    std::filesystem::copy_file(PLUGIN_CORVANEMPEGVIDEO, Host() / "app" / "TranscoderPlugins" / "mpv.dll");
    PluginLoader loader;
    loader.LoadFolder();
    ASSERT_EQ(loader.plugins.size(), 1u);
    EXPECT_EQ(loader.plugins[0]->GetName(), "Corvane MPEG Video Encoder");

    auto* reader = new QTFrameReaderFilterSync;
    auto* scaler = new ImageScalerFilter;
    auto* encoder = new PluginMPVFilterSimple;
    auto* pass = new PassthroughFilter;
    ASSERT_TRUE(loader.plugins[0]->AttachFilter(*encoder));
    encoder->params.ApplyDefaults();
    encoder->params.PresetMPEG2NTSC();
    encoder->params.PresetMPEG2Extra();
    // The plug-in lists the GOP lengths it offers.
    std::vector<int32_t> gops;
    dynamic_cast<PluginEncoderParamSpecific*>(encoder->params.Find(11))->GetValues(&gops);
    EXPECT_EQ(gops, (std::vector<int32_t>{12, 15, 18}));

    reader->Open(FileSpec(WinPath("m.mov")));
    reader->Load();
    reader->SetFrameRate(30000.0 / 1001.0);
    scaler->sourceWidth = reader->width;
    scaler->sourceHeight = reader->height;
    scaler->targetWidth = 720;
    scaler->targetHeight = 480;
    FrameQueue decoded;
    FrameQueue scaled;
    reader->output.queue = &decoded;
    scaler->input.queue = &decoded;
    scaler->output.queue = &scaled;
    encoder->pictureInput.queue = &scaled;
    universal_file_rt_stream out(WinPath("out.m2v").c_str(), kFileStreamWrite | kFileStreamTruncate);
    int64_t frames = 0;
    {
        FilterNetSync net;
        net.AddFilter(reader, true);
        net.AddFilter(scaler, true);
        net.AddFilter(encoder, true);
        net.AddFilter(pass, true);
        net.Connect(encoder->output, pass->input, 1 << 16, false);
        pass->output.stream = &out;
        net.Start();
        int64_t got = 0;
        while ((got = net.Process(OpenTickler(), 1)) > 0) frames += got;
        net.Stop();
        // What the encoder's stop left in the ring goes on to the file.
        EXPECT_EQ(pass->Process(OpenTickler(), kProcessAll) >= 0, true);
        EXPECT_TRUE(encoder->inFlight.empty());
    }
    ASSERT_EQ(out.Flush(), 0);
    EXPECT_EQ(frames, 60);
    int status = -1;
    const std::string errors =
        outsidetool::Run("ffmpeg -nostdin -v error -err_detect crccheck+bitstream+explode "
                         "-xerror -threads 1 -i '" +
                             HostOf("out.m2v") + "' -f null - 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
    // The stream's entries and the picture types from one ffprobe run.
    const pipestest::ProbedPictures probed = pipestest::ProbeStreamsAndPictureTypes(
        HostOf("out.m2v"), "codec_name,width,height,r_frame_rate", false);
    const std::string& probe = probed.streams;
    for (const char* line :
         {"codec_name=mpeg2video\n", "width=720\n", "height=480\n", "r_frame_rate=30000/1001\n"})
        EXPECT_NE(probe.find(line), std::string::npos) << line << probe;
    // Pictures in display order: an I picture every 15.
    const std::string& types = probed.types;
    std::istringstream lines(types);
    std::string type;
    std::vector<int> intra;
    int index = 0;
    // One line per picture starts with its type; other lines (side data) are skipped.
    while (std::getline(lines, type)) {
        if (type.empty() || (type[0] != 'I' && type[0] != 'P' && type[0] != 'B')) continue;
        if (type[0] == 'I') intra.push_back(index);
        ++index;
    }
    EXPECT_EQ(index, 60);
    // libavcodec codes the picture that ends the stream as an I picture.
    if (!intra.empty() && intra.back() == index - 1) intra.pop_back();
    EXPECT_EQ(intra, (std::vector<int>{0, 15, 30, 45})) << types;
}
