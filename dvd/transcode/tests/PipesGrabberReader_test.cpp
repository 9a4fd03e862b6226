// The video-graph frame reader over files made by ffmpeg: rate conversion by repeating and dropping
// frames, pictures as ffmpeg decodes them, the Windows Media and DV paths, bad sources, early ends
// and the bounded queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/pipes/DSGrabberFrameReader.h"
#include "dvd/transcode/pipes/FrameReader.h"
#include "dvd/transcode/tests/DshowTestSupport.h"

using namespace TesmarPipes;
using dshow::Ref;
using pipestest::Raised;

namespace {

// Fixture for reader tests over real clips. A test makes a file under the host's media directory,
// opens it through Spec, and usually lets ReadAll turn the delivered frames into a list of mean
// green values. With Ramp sources that list shows which source frame each output came from, so
// repeats and drops can be read off as differences.
class GrabberReader : public dshowtest::GraphDrive {
protected:
    void SetUp() override {
        GraphDrive::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a machine without ffmpeg
        // reports this one message and not a string of unreadable clips.
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
        std::filesystem::create_directories(Host() / "media");
    }
    // Frame n has the uniform luma 16 + 3n.
    static std::string Ramp(const std::string& size, const std::string& rate, double seconds) {
        // Neutral chroma makes each frame grey, so mean green rises with luma, by about 3.5 levels
        // per frame once video range is expanded. Keep clips short: 2 s at 30000/1001 ends near
        // N=59, luma 193, but N=80 would ask for 256 and the ramp would no longer tell frames
        // apart.
        return "-f lavfi -i \"nullsrc=size=" + size + ":rate=" + rate +
               ":duration=" + std::to_string(seconds) + ",geq=lum='16+3*N':cb=128:cr=128\"";
    }
    FileSpec Spec(const std::string& name) { return FileSpec(WinOf(name).c_str()); }

    // Reads every frame the reader delivers at rate; pictures deleted, their mean green kept.
    std::vector<double> ReadAll(DSGrabberFrameReaderFilterSync& reader, double rate) {
        // The rate is set before Start and the output queue is connected before the first Process,
        // which delivers nothing while unconnected in the synthetic reader's test.
        reader.SetFrameRate(rate);
        FrameQueue queue;
        reader.output.queue = &queue;
        reader.Start();
        std::vector<double> means;
        // Asking for one frame at a time keeps at most one picture in the queue. The first answer
        // other than 1 ends the run, so the length of the result is the number of frames
        // delivered.
        while (reader.Process(OpenTickler(), 1) == 1) {
            // New frames enter at the front, so the back is the oldest one.
            PluginEncoderPUBitmap* frame = queue.back();
            queue.pop_back();
            // Numbers must run from 0 without gaps on the output side, even where a source frame
            // is repeated or dropped.
            EXPECT_EQ(frame->frameNumber, int32_t(means.size()));
            means.push_back(MeanGreen(frame->pixmap));
            delete frame;
        }
        reader.Stop();
        pipestest::DeleteFrames(queue);
        // The queue is local to this call, so the reader must not keep its address. A test that
        // goes on using the reader has to connect a new queue first.
        reader.output.queue = nullptr;
        return means;
    }
    static double MeanGreen(WinPIPixmap* picture) {
        // Green is the middle of the three bytes per pixel, so the result does not depend on
        // whether blue or red comes first. Row padding is left out because x stops at the width.
        // The picture must not be empty, or the division has no meaning.
        double sum = 0;
        const int32_t w = picture->GetWidth();
        const int32_t h = picture->GetHeight();
        for (int32_t r = 0; r < h; ++r) {
            const uint8_t* row = picture->GetRowAddress(uint16_t(r));
            for (int32_t x = 0; x < w; ++x) sum += row[x * 3 + 1];
        }
        return sum / double(w * h);
    }
};

TEST_F(GrabberReader, RatesConvertByRepeatingOrDropping) {
    Make("pal.mpg", Ramp("176x144", "25", 2.0), "-c:v mpeg2video -q:v 2 -g 12 -f vob");
    Make("ntsc.mpg", Ramp("176x144", "30000/1001", 2.0), "-c:v mpeg2video -q:v 2 -g 15 -f vob");
    {
        // 25 read at 30000/1001: every source frame shows, one in five twice (six outputs per five).
        DSGrabberFrameReaderFilterSync reader;
        reader.Open(Spec("pal.mpg"));
        reader.Load();
        EXPECT_EQ(reader.width, 176);
        EXPECT_EQ(reader.height, 144);
        EXPECT_EQ(reader.GetName(), "DirectShowFilterGrabber");
        // The preferred MPEG video decoder went in first and decodes the pictures.
        Ref<dshow::IBaseFilter> preferred = dshowtest::Named(reader.Graph(), u"Tesmar Video Decoder (S)");
        ASSERT_TRUE(preferred);
        EXPECT_EQ(dshowtest::PeerFilterName(dshowtest::Pin(preferred.Get(), u"Output").Get()),
                  u"Video Renderer");
        const std::vector<double> means = ReadAll(reader, 30000.0 / 1001.0);
        // Two seconds at 30000/1001 is about 60 outputs; the lower bound allows for a few lost at
        // the ends.
        ASSERT_GE(means.size(), 55u);
        int repeats = 0;
        for (size_t i = 1; i < means.size(); ++i) {
            EXPECT_GE(means[i], means[i - 1] - 0.5) << i; // never backwards
            // A new source frame adds about 3.5 to the mean and a repeat adds almost nothing, so
            // 0.5 separates the two even with lossy coding noise. About 60 outputs should hold 60
            // / 6 = 10 repeats.
            repeats += std::fabs(means[i] - means[i - 1]) < 0.5;
        }
        EXPECT_NEAR(double(repeats), double(means.size()) / 6.0, 1.5);
    }
    {
        // 30000/1001 read at 25: one source frame in six dropped, none repeated.
        DSGrabberFrameReaderFilterSync reader;
        reader.Open(Spec("ntsc.mpg"));
        reader.Load();
        const std::vector<double> means = ReadAll(reader, 25.0);
        ASSERT_GE(means.size(), 45u);
        std::vector<double> steps;
        for (size_t i = 1; i < means.size(); ++i) steps.push_back(means[i] - means[i - 1]);
        std::vector<double> sorted = steps;
        std::sort(sorted.begin(), sorted.end());
        // Drops make up about a fifth of the steps, so the median is the step between neighbouring
        // source frames and is not pulled up by the doubled ones.
        const double usual = sorted[sorted.size() / 2];
        // The checks below are relative to this step. If it were near zero, a flat sequence could
        // not be told from a moving one.
        ASSERT_GT(usual, 1.5);
        int drops = 0;
        for (double step : steps) {
            EXPECT_GT(step, 0.5 * usual) << ::testing::PrintToString(steps); // no repeats
            // Skipping a source frame joins two steps into one, about 7 where 3.5 is usual, which
            // is over the 1.5 limit. Six source frames give five outputs with one drop, so about
            // 50 outputs should show 50 / 5 = 10.
            drops += step > 1.5 * usual;
        }
        EXPECT_NEAR(double(drops), double(means.size()) / 5.0, 1.5);
    }
}

TEST_F(GrabberReader, PicturesMatchFfmpegsDecode) {
    // An odd size (rows padded to 4 bytes) in a lossless codec: bytes equal ffmpeg's own decode.
    Make("odd.avi", "-f lavfi -i testsrc=size=177x97:rate=25:duration=0.4", "-c:v ffv1 -pix_fmt bgr0");
    const std::string raw = HostOf("odd.bgr");
    // Starting from -1 means a run that never reports a status fails the check below.
    int status = -1;
    outsidetool::Run("ffmpeg -nostdin -v error -y -threads 1 -i '" + HostOf("odd.avi") +
                         "' -frames:v 1 -f rawvideo -pix_fmt bgr24 '" + raw + "' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(raw, std::ios::binary);
    const std::string expected(streamrest::ReadRest(in));
    // Raw video has no row padding, so the size is exactly 177 * 97 * 3 = 51507 bytes. Checking it
    // first keeps the substr offsets below within the string.
    ASSERT_EQ(expected.size(), 177u * 97u * 3u);

    DSGrabberFrameReaderFilterSync reader;
    reader.Open(Spec("odd.avi"));
    reader.Load();
    ASSERT_EQ(reader.width, 177);
    ASSERT_EQ(reader.height, 97);
    reader.SetFrameRate(25.0);
    FrameQueue queue;
    reader.output.queue = &queue;
    reader.Start();
    ASSERT_EQ(reader.Process(OpenTickler(), 1), 1);
    // The frame stays in the queue, so this pointer is good until DeleteFrames.
    WinPIPixmap* picture = queue.back()->pixmap;
    // Memory rows are bottom-up: the last memory row is the top of the picture.
    for (int32_t r = 0; r < 97; ++r) {
        const uint8_t* row = picture->GetRowAddress(uint16_t(96 - r));
        // A row holds 177 * 3 = 531 picture bytes and is padded to 532; the extra byte is not
        // compared.
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(row), 177 * 3),
                  expected.substr(size_t(r) * 177 * 3, 177 * 3))
            << "row " << r;
    }
    reader.Stop();
    pipestest::DeleteFrames(queue);
}

TEST_F(GrabberReader, ResizedPicturesAreTheSectionDrawOfTheDecodedPicture) {
    // Whole-picture enlargements and reductions, and a few rows cropped: each delivered picture has the
    // bytes of the decoded picture (ffmpeg's own decode of a lossless clip) put in a 24-bit section and
    // drawn onto one of the target size by the reader's crop.
    const struct Case {
        // The 720x496 source is the cropping case: it has the target's width and 16 rows too many,
        // inside the 486 to 511 range that the crop rule test shows being cropped. The others are
        // too short or too tall for that and are scaled whole.
        int32_t width, height, targetWidth, targetHeight;
    } cases[] = {{177, 97, 352, 240}, {640, 360, 352, 240}, {480, 300, 720, 480}, {720, 496, 720, 480}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string name = "resize" + size;
        Make(name + ".avi", "-f lavfi -i testsrc=size=" + size + ":rate=25:duration=0.2",
             "-c:v ffv1 -pix_fmt bgr0");
        int status = -1;
        outsidetool::Run("ffmpeg -nostdin -v error -y -threads 1 -i '" + HostOf(name + ".avi") +
                             "' -frames:v 1 -f rawvideo -pix_fmt bgr24 '" + HostOf(name + ".bgr") + "' 2>&1",
                         &status);
        ASSERT_EQ(status, 0);
        std::ifstream in(HostOf(name + ".bgr"), std::ios::binary);
        const std::string decoded(streamrest::ReadRest(in));
        ASSERT_EQ(decoded.size(), size_t(c.width) * size_t(c.height) * 3);
        WinPIPixmap picture(c.width, c.height, 24);
        // ffmpeg writes the top row first while the pixmap is bottom-up, so row 0 of the file goes
        // to memory row height - 1.
        for (int32_t r = 0; r < c.height; ++r)
            std::memcpy(picture.GetRowAddress(uint16_t(c.height - 1 - r)),
                        decoded.data() + size_t(r) * c.width * 3, size_t(c.width) * 3);
        WinPIPixmap expected(c.targetWidth, c.targetHeight, 24);
        DrawCroppedFrame(&picture, &expected,
                         ComputeFrameCrop(c.width, c.height, c.targetWidth, c.targetHeight), c.width,
                         c.height, c.targetWidth, c.targetHeight);

        DSGrabberFrameReaderFilterSync reader;
        reader.Open(Spec(name + ".avi"));
        reader.Load();
        reader.SetTargetSize(c.targetWidth, c.targetHeight);
        reader.SetFrameRate(25.0);
        FrameQueue queue;
        reader.output.queue = &queue;
        reader.Start();
        ASSERT_EQ(reader.Process(OpenTickler(), 1), 1) << size;
        WinPIPixmap* delivered = queue.back()->pixmap;
        ASSERT_EQ(delivered->GetWidth(), c.targetWidth);
        ASSERT_EQ(delivered->GetHeight(), c.targetHeight);
        // Both pictures are bottom-up, so equal row numbers are compared without a flip.
        for (int32_t r = 0; r < c.targetHeight; ++r)
            ASSERT_EQ(std::memcmp(delivered->GetRowAddress(uint16_t(r)), expected.GetRowAddress(uint16_t(r)),
                                  size_t(c.targetWidth) * 3),
                      0)
                << size << " row " << r;
        reader.Stop();
        pipestest::DeleteFrames(queue);
    }
}

TEST_F(GrabberReader, WindowsMediaAndDvPaths) {
    Make("clip.wmv", "-f lavfi -i testsrc=size=176x144:rate=25:duration=0.5", "-c:v wmv2");
    Make("clip.dv", "-f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=0.3", "-target ntsc-dv");
    {
        DSGrabberFrameReaderFilterSync reader;
        reader.Open(Spec("clip.wmv"));
        reader.Load();
        EXPECT_TRUE(dshowtest::Named(reader.Graph(), u"ASF Reader"));
        EXPECT_FALSE(reader.HasDVDecoder());
        // Half a second at 25 is 12 or 13 frames, so 10 leaves room for a few missing at the ends;
        // the DV clip below has about 9 and must give 7.
        EXPECT_GE(ReadAll(reader, 25.0).size(), 10u);
    }
    {
        DSGrabberFrameReaderFilterSync reader;
        reader.Open(Spec("clip.dv"));
        reader.Load();
        EXPECT_FALSE(dshowtest::Named(reader.Graph(), u"ASF Reader"));
        EXPECT_TRUE(reader.HasDVDecoder());
        EXPECT_EQ(reader.width, 720);
        EXPECT_EQ(reader.height, 480);
        EXPECT_GE(ReadAll(reader, 30000.0 / 1001.0).size(), 7u);
    }
}

TEST_F(GrabberReader, BadSources) {
    Make("two.mpg", Ramp("176x144", "25", 1.0), "-frames:v 2 -c:v mpeg2video -f vob");
    Make("sound.mpg", "-f lavfi -i sine=frequency=440:duration=0.5", "-c:a mp2 -f vob");
    Make("full.mpg", Ramp("176x144", "25", 1.0), "-c:v mpeg2video -f vob");
    // The file still begins as real MPEG data but breaks off after 700 bytes, unlike noise.mpg,
    // which is one byte repeated.
    std::filesystem::resize_file(HostOf("full.mpg"), 700);
    MakeHostFile("media/noise.mpg", std::string(4096, '\x5A'));
    MakeHostFile("media/upper.XTL", "not a timeline");

    DSGrabberFrameReaderFilterSync missing;
    EXPECT_EQ(Raised([&] { missing.Open(Spec("absent.mpg")); }), "KV_X DVer -19005");

    // Runs a source from Open to Stop and returns the outcome as text. Open stands outside the try
    // block, so the files passed here must exist; errors from Load, Start or Stop are what is
    // being told apart.
    auto loadError = [&](const std::string& name) {
        DSGrabberFrameReaderFilterSync reader;
        reader.Open(Spec(name));
        try {
            reader.Load();
            reader.SetFrameRate(25.0);
            FrameQueue queue;
            reader.output.queue = &queue;
            reader.Start();
            reader.Stop();
        } catch (const com::_com_error& error) {
            char text[16];
            // The unsigned cast prints a negative result code as eight hex digits; with "COM " and
            // the terminator that is 13 characters, within the 16.
            std::snprintf(text, sizeof text, "COM %08X", unsigned(error.Error()));
            return std::string(text);
        } catch (...) {
            // The bare throw raises the exception being handled again, inside Raised, which then
            // turns it into its usual text.
            return Raised([] { throw; });
        }
        return std::string("no error");
    };
    EXPECT_EQ(loadError("two.mpg"), "KV_X DVer -26400");
    EXPECT_EQ(loadError("sound.mpg"), "COM 8004025D");
    // For damaged data the test asks for some error, without fixing which one.
    EXPECT_NE(loadError("full.mpg"), "no error");
    EXPECT_NE(loadError("noise.mpg"), "no error");
    // Only the lower-case extension is a timeline: the upper-case one goes to the plain graph.
    DSGrabberFrameReaderFilterSync upper;
    upper.Open(Spec("upper.XTL"));
    EXPECT_FALSE(upper.timeline);
}

TEST_F(GrabberReader, ProcessEndsWhenTheGraphStopsAndStopEndsTheThread) {
    // Video for 1 s, sound for 3 s: the selected end lies past the last picture.
    Make("short.mpg", Ramp("176x144", "25", 1.0) + " -f lavfi -i sine=frequency=440:duration=3",
         "-c:v mpeg2video -c:a mp2 -f vob");
    DSGrabberFrameReaderFilterSync reader;
    reader.Open(Spec("short.mpg"));
    reader.Load();
    // The sound sets the length, so the selected end is about 3 s although pictures stop after 1
    // s.
    EXPECT_GT(reader.end, 2.5);
    const std::vector<double> means = ReadAll(reader, 25.0);
    EXPECT_GE(means.size(), 20u);
    // One second of pictures is about 25 frames. Filling up to the selected end with the last
    // picture would give about 75, so this bound shows that Process ended with the video.
    EXPECT_LE(means.size(), 30u);

    // Left alone the queue stays bounded; Stop ends the thread and empties it.
    FrameQueue queue;
    // ReadAll cleared the connection, so it is made again before this second run of the same
    // reader.
    reader.output.queue = &queue;
    reader.SetEndTime(1.0);
    reader.Start();
    // Waits up to 50 * 20 ms = 1 s for the reader to fill its own queue while nobody calls
    // Process. The further 200 ms gives a queue without a limit time to grow past 20, as the
    // second of video has about 25 pictures.
    for (int i = 0; i < 50 && reader.FramesReady() < 17; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(reader.FramesReady(), 20);
    EXPECT_GE(reader.FramesReady(), 17);
    reader.Stop();
    EXPECT_EQ(reader.FramesReady(), 0);
    EXPECT_TRUE(reader.IsStopped());
    // After Stop, Process must return 0 and not wait for frames that will not come.
    EXPECT_EQ(reader.Process(OpenTickler(), 1), 0);
}

TEST_F(GrabberReader, TimelinesPlayTheirClipsInSequence) {
    MakeDarkThenLightTimeline("seq.xtl");
    DSGrabberFrameReaderFilterSync reader;
    reader.Open(Spec("seq.xtl"));
    EXPECT_TRUE(reader.timeline);
    reader.Load();
    EXPECT_TRUE(dshowtest::Named(reader.Graph(), u"Timeline Source"));
    EXPECT_EQ(reader.width, 176);
    EXPECT_NEAR(reader.end, 0.8, 1e-6);
    const std::vector<double> means = ReadAll(reader, 25.0);
    // The timeline lasts 0.8 s, or 20 frames at 25, and the cut falls at frame 10, 0.4 s in. This
    // check also keeps the fixed index range of the first loop inside the list.
    ASSERT_GE(means.size(), 18u);
    for (size_t i = 0; i < 10; ++i) EXPECT_LT(means[i], 60.0) << i;
    for (size_t i = 10; i < means.size(); ++i) EXPECT_GT(means[i], 180.0) << i;

    // Timelines that cannot be played: no video group, not a timeline, a missing clip.
    Make("tone.wav", "-f lavfi -i sine=duration=0.4", "-c:a pcm_s16le");
    MakeHostFile("media/sound.xtl", "<timeline><group type=\"audio\"><clip src=\"T:\\media\\tone.wav\" "
                                    "start=\"0\" stop=\"0.4\"/></group></timeline>");
    MakeHostFile("media/junk.xtl", "<notes/>");
    MakeHostFile("media/gone.xtl",
                 "<timeline><group type=\"video\" width=\"176\" height=\"144\">"
                 "<clip src=\"T:\\media\\gone.avi\" start=\"0\" stop=\"1\"/></group></timeline>");
    const struct {
        const char* name;
        com::HRESULT error;
    } rows[] = {
        {"sound.xtl", int32_t(0x8004025F)}, {"junk.xtl", com::kEFail}, {"gone.xtl", int32_t(0x80070002)}};
    for (const auto& row : rows) {
        DSGrabberFrameReaderFilterSync bad;
        bad.Open(Spec(row.name));
        // Zero matches no row, so a Load that raises nothing fails the comparison.
        com::HRESULT raised = 0;
        try {
            bad.Load();
        } catch (const com::_com_error& error) {
            raised = error.Error();
        }
        EXPECT_EQ(raised, row.error) << row.name;
    }
}

} // namespace
