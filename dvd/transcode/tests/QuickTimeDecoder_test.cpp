// The QuickTime decoder over movies and sound files made by ffmpeg: what it opens, the transport states
// and the rate-driven movie time, positions, the media description against ffprobe, pictures against
// ffmpeg's decode, the audio extraction against ffmpeg's resampling, and the preview window with its
// movie controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/transcode/quicktime/QuickTimeDecoder.h"
#include "dvd/transcode/tests/PcmCompare.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/quicktime/MovieControllers.h"
#include "outside/quicktime/Sound.h"
#include "outside/quicktime/WindowPorts.h"
#include "outside/win32-ui/tests/PostedMessages.h"
#include "outside/win32/Clock.h"

namespace qtdec {

// Movies made once for the whole suite: ffmpeg runs are the costly part.
class Media {
public:
    // The static is built on the first call, so the first test to ask pays for the ffmpeg runs and
    // later tests share the same folder and error text until the process ends.
    static Media& Get() {
        static Media media;
        return media;
    }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    // An empty error text is the success flag: a missing tool or a failed ffmpeg run appends to
    // it, so nothing else has to record the outcome.
    bool Made() const { return errors_.empty(); }
    const std::string& Errors() const { return errors_; }

private:
    // The order of the steps matters: words.srt must exist before words.mov is made from it, and
    // movie.mov before it is copied to CAPS.MOV and cut down to cut.mov.
    Media() : folder_("qtdecoder") {
        // Both tools are checked before returning, so one run names everything that has to be
        // installed, and no ffmpeg command is tried without them.
        for (const char* tool : {"ffmpeg", "ffprobe"})
            if (!outsidetool::InUsrBin(tool))
                errors_ += std::string(tool) + " is missing (scripts/packages.txt)\n";
        if (!errors_.empty()) return;
        // Two seconds at 30 frames a second give 60 frames. A row of 64 pixels at 3 bytes is 192
        // bytes, a multiple of four, so the tests can compute picture sizes without padding.
        const std::string picture = "-f lavfi -i testsrc=size=64x48:rate=30:duration=2";
        const std::string sound = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2";
        // The sine source has one channel and -ac 2 doubles it to stereo. Picture is mapped before
        // sound, which is why the tests expect track 1 to be video and track 2 audio.
        Make("movie.mov", picture + " " + sound + " -ac 2",
             "-map 0:v -map 1:a -c:v qtrle -pix_fmt rgb24 -c:a pcm_s16le");
        Make("silent.mov", picture, "-c:v qtrle -pix_fmt rgb24");
        // Mapping each input twice gives two picture tracks and two sound tracks, needed to see
        // whether disabling a kind reaches the second track as well.
        Make("doubled.mov", picture + " " + sound + " -ac 2",
             "-map 0:v -map 0:v -map 1:a -map 1:a -c:v qtrle -pix_fmt rgb24 -c:a pcm_s16le");
        // A picture track in units too fine for its length in 32-bit times: one frame a second.
        Make("long.mov", "-f lavfi -i testsrc=size=16x16:rate=1:duration=250",
             "-c:v qtrle -pix_fmt rgb24 -video_track_timescale 10000000");
        Make("sound.aiff", sound, "-c:a pcm_s16be");
        // Seven seconds span several one-second slices, and two channels of 16 bits make a source
        // frame 4 bytes, the numbers the slicing test counts with.
        Make("seven.aiff", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=7",
             "-ac 2 -c:a pcm_s16be");
        Make("high.aiff", "-f lavfi -i sine=frequency=440:sample_rate=96000:duration=0.5", "-c:a pcm_s16be");
        Make("movie.mp4", picture, "-c:v mpeg4");
        // The content is ASF although the name ends in .mov, so a decoder that went by the name
        // alone would accept it.
        Make("asf.mov", picture, "-f asf -c:v wmv2");
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before ffmpeg reads it on the next line.
        std::ofstream(Path("words.srt")) << "1\n00:00:00,000 --> 00:00:01,000\nword\n";
        // This movie holds a text track and neither picture nor sound, so it is a well-formed file
        // that still has nothing to play.
        Make("words.mov", "-i '" + Path("words.srt") + "'", "-c:s mov_text");
        std::filesystem::copy_file(Path("movie.mov"), Path("CAPS.MOV"));
        // Opening for output and closing at once leaves a file of zero bytes.
        std::ofstream(Path("empty.mov"));
        // Binary mode on both streams keeps the bytes as they are. ffmpeg normally writes the
        // movie's index after the media data, so the first third has the beginning of a movie but
        // not the index needed to load it.
        std::ifstream whole(Path("movie.mov"), std::ios::binary);
        std::string bytes(streamrest::ReadRest(whole));
        std::ofstream(Path("cut.mov"), std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    }
    // Runs one ffmpeg command and collects its complaint instead of stopping, so several failed
    // files can be reported together. The path stands in single quotes for the shell and so must
    // not contain one; 2>&1 brings the error text into the returned string.
    void Make(const std::string& name, const std::string& inputs, const std::string& output) {
        // Starts as a failure, so a run that leaves the status unset is not taken for a success.
        int status = -1;
        const std::string said = outsidetool::Run("ffmpeg -nostdin -v error -y " + inputs + " -threads 1 " +
                                                      output + " '" + Path(name) + "' 2>&1",
                                                  &status);
        if (status != 0) errors_ += name + ": " + said;
    }

    // Initialised before the constructor's body runs, which already needs Path() for the first
    // file it makes.
    outsidetool::ScratchFolder folder_;
    std::string errors_;
};

// Each test gets a new fixture object and with it a new decoder, while the media files are shared.
// The clock offset, the failure switches and the slice length are not part of the fixture, so they
// have to be put back by hand.
class QuickTimeDecoderTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so missing media shows as
    // one clear message rather than a row of failed opens.
    void SetUp() override { ASSERT_TRUE(Media::Get().Made()) << Media::Get().Errors(); }
    // Runs after a failed assertion too. Without it a clock offset or a forced failure left by one
    // test would change the results of the next one.
    void TearDown() override {
        win32::SetClockOffsetForTesting(0);
        qt::SetMoviesUnresolvedForTesting(false);
        qt::SetSoundConverterBeginFailsForTesting(false);
        qt::FailNextPtrsForTesting(0);
        QuickTimeDecoder::SetSliceSecondsForTesting(0);
    }
    static std::string Path(const std::string& name) { return Media::Get().Path(name); }
    // Opens a file for taking pictures (mode 2).
    void OpenOrFail(const std::string& name) { ASSERT_EQ(decoder.Open(Path(name).c_str(), 2), 0) << name; }
    // Extracted 16-bit sound at 44.1 kHz against ffmpeg's resampling of the file: the length within
    // slack frames, and a close match once aligned.
    static void ExpectFfmpegResampling(const std::string& name, int channels, const std::string& got,
                                       double slackFrames) {
        // The reference is made at 44100 Hz in 16-bit samples, so the caller must have extracted
        // with those same settings and this channel count.
        int status = -1;
        const std::string reference =
            outsidetool::Run("ffmpeg -v error -threads 1 -i '" + Path(name) + "' -ar 44100 -ac " +
                                 std::to_string(channels) + " -f s16le -",
                             &status);
        ASSERT_EQ(status, 0);
        // The slack is given in frames and the sizes are in bytes: with 2 channels and 256 frames
        // the lengths may differ by 2 x 2 x 256 = 1024 bytes. Two resamplers may treat the ends of
        // the sound differently.
        EXPECT_NEAR(double(got.size()), double(reference.size()), 2.0 * channels * slackFrames);
        EXPECT_GT(pcmcompare::AlignedSnr(got, reference, channels), 40.0);
    }

    // As a member it is destroyed after TearDown has run, so in the window tests the parent window
    // is already gone by then.
    QuickTimeDecoder decoder{nullptr};
};

// The extracted PCM and every progress report.
struct Extraction {
    // One object serves as the context pointer for both callbacks, so a test passes its address
    // twice when it wants sound and progress together. The blocks are appended in the order they
    // arrive, which lets two extractions be compared as whole strings.
    std::string bytes;
    std::vector<std::pair<int32_t, int32_t>> progress;
    // Lets a test check that an exception from the callback ends as an error code of the
    // extraction instead of escaping from it.
    bool throwInWrite = false;

    static int32_t Write(const uint8_t* data, int32_t count, void* context) {
        auto* self = static_cast<Extraction*>(context);
        // Thrown before anything is appended, so a refused write leaves the collected bytes as
        // they were.
        if (self->throwInWrite) throw std::runtime_error("write refused");
        self->bytes.append(reinterpret_cast<const char*>(data), size_t(count));
        return 0;
    }
    static bool Progress(void* context, int32_t done, int32_t total) {
        static_cast<Extraction*>(context)->progress.emplace_back(done, total);
        return true;
    }
};

// Reads ffprobe's name=value lines for one stream into a map. ffprobe prints the stream section
// before the format section and emplace keeps the first value, so a name found in both, such as
// duration, has the stream's value.
std::map<std::string, std::string> ProbeStream(const std::string& path, const std::string& select) {
    std::map<std::string, std::string> values;
    std::istringstream lines(outsidetool::Run("ffprobe -v error -select_streams " + select +
                                              " -show_streams -show_format '" + path + "'"));
    for (std::string line; std::getline(lines, line);) {
        // Section marks such as [STREAM] have no equals sign and are skipped. The split is at the
        // first one, so a value may contain more of them.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return values;
}

// Packs four letters with the first in the highest byte: "moov" becomes 0x6D6F6F76. The array of 5
// is four letters and the terminator, so a literal of another length does not compile. The casts
// to uint8_t keep a char above 127 from being sign-extended over the other bytes.
constexpr qt::OSType Code(const char (&c)[5]) {
    return qt::OSType(uint8_t(c[0])) << 24 | qt::OSType(uint8_t(c[1])) << 16 |
           qt::OSType(uint8_t(c[2])) << 8 | qt::OSType(uint8_t(c[3]));
}

// A decoder with a parent window for its preview window; messages posted to the parent are kept.
class QuickTimeWindowTest : public QuickTimeDecoderTest {
protected:
    void SetUp() override {
        QuickTimeDecoderTest::SetUp();
        // The parent has the default window procedure and does nothing of its own, so what the
        // tests find in its queue was put there by others.
        win32::WndClassA parentClass;
        parentClass.windowProc = win32::DefWindowProcA;
        parentClass.className = "QuickTimeTestParent";
        win32::WndClassA known;
        // A window class outlives the test that registered it, and registering the same name twice
        // fails, so the second and later tests find it here and skip the registration.
        if (!win32::GetClassInfoA(nullptr, parentClass.className, &known)) {
            ASSERT_NE(win32::RegisterClassA(&parentClass), 0);
        }
        // The parent is visible because a child counts as visible only when its parents are. It
        // stands at 0, 0, so the screen rectangles read by RectOf can be compared directly with
        // the places asked for inside the parent.
        parent = win32::CreateWindowExA(0, "QuickTimeTestParent", nullptr, win32::kWsVisible, 0, 0, 400, 300,
                                        0, 0, nullptr, nullptr);
        ASSERT_NE(parent, 0u);
    }
    void TearDown() override {
        // One test destroys the parent itself, so the handle is checked first.
        if (win32::IsWindow(parent)) win32::DestroyWindow(parent);
        // Empties the queue so that leftover messages do not reach the next test. A paint message
        // is not removed by PeekMessage while its window still has an area to update, so the loop
        // stops there; otherwise it could go round for ever.
        win32::Msg drained;
        while (win32::PeekMessageA(&drained, 0, 0, 0, win32::kPmRemove) &&
               drained.message != win32::kWmPaint) {
        }
        QuickTimeDecoderTest::TearDown();
    }
    // The messages posted to the parent, taken off its queue.
    std::vector<win32::Msg> PostedToParent() { return win32test::TakePosted(parent); }
    // The rectangle is in screen coordinates, and right and bottom lie one past the last pixel:
    // left 20 and width 64 give right 84.
    static win32::Rect RectOf(win32::Hwnd window) {
        win32::Rect rect;
        win32::GetWindowRect(window, &rect);
        return rect;
    }
    // Returns the events offered so far to the controller made last in the whole process, so a
    // test must not create another one between making its window and asking.
    static std::vector<uint16_t> ControllerEvents() {
        return qt::MCEventsForTesting(qt::NewestMovieControllerForTesting());
    }
    static bool Has(const std::vector<uint16_t>& events, uint16_t what) {
        return std::find(events.begin(), events.end(), what) != events.end();
    }

    win32::Hwnd parent = 0;
};

} // namespace qtdec

using qtdec::Code;
using qtdec::Extraction;
using qtdec::QuickTimeDecoderTest;
using qtdec::QuickTimeWindowTest;

// Codes not in the table get kind 2, and the comparison is by exact letters: 'jpeg' gives 0x40003
// while 'Jpeg' falls through to 2. The codes starting 0x6D73 are written as numbers because only
// their first two bytes, 'm' and 's', are letters.
TEST(QuickTimeDecoderCodec, ClassifiesTheCodesOfTheTable) {
    const struct {
        qt::OSType code;
        MediaKind kind;
    } rows[] = {
        {Code("IV41"), 0x10000}, {Code("yuv2"), 0x10000}, {Code("MPEG"), 0x10002},
        {Code("moov"), 0x10002}, {Code("myuv"), 0x10003}, {Code("dvc "), 0x1000A},
        {Code("dvpp"), 0x1000A}, {Code("MAC3"), 0x20000}, {Code("NONE"), 0x20000},
        {Code("sowt"), 0x20000}, {Code("ulaw"), 0x20000}, {0x6D730002, 0x20000},
        {0x6D730011, 0x20000},   {0x6D730055, 0x20004},   {Code(".SGI"), 0x40000},
        {Code("y420"), 0x40000}, {Code("WRLE"), 0x40001}, {Code("avr "), 0x40003},
        {Code("jpeg"), 0x40003}, {Code("tga "), 0x40004}, {Code("png "), 0x40005},
        {Code("tiff"), 0x40006}, {Code("gif "), 0x40007}, {Code("PNTG"), 0x40008},
        {Code("avc1"), 2},       {Code("alis"), 2},       {0, 2},
        {Code("Jpeg"), 2},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QuickTimeDecoder::ClassifyCodec(row.code), row.kind) << std::hex << row.code;
}

// Opening answers 0 for success and -1 for refusal. The rows cover content that does not match its
// name, a file with neither picture nor sound, a truncated one, an empty one and one that does not
// exist; CAPS.MOV shows that the ending may be in capitals.
TEST_F(QuickTimeDecoderTest, OpensMoviesAndSoundFilesOnly) {
    const struct {
        const char* name;
        int32_t result;
    } rows[] = {
        {"movie.mov", 0},  {"CAPS.MOV", 0},   {"sound.aiff", 0}, {"movie.mp4", -1},   {"asf.mov", -1},
        {"words.mov", -1}, {"empty.mov", -1}, {"cut.mov", -1},   {"missing.mov", -1},
    };
    for (const auto& row : rows) {
        // A new decoder for each row keeps a movie opened by one row from answering for the next.
        QuickTimeDecoder fresh(nullptr);
        EXPECT_EQ(fresh.Open(Path(row.name).c_str(), 2), row.result) << row.name;
        // With null pointers the size call serves as a question whether a movie is open. It
        // answers 0 for sound.aiff as well, although that file has no picture.
        EXPECT_EQ(fresh.GetVideoSize(nullptr, nullptr), row.result == 0 ? 0 : -1) << row.name;
    }
    EXPECT_EQ(decoder.Open(nullptr, 2), -1);
    // A movie file that fails to load closes the movie opened before.
    OpenOrFail("movie.mov");
    EXPECT_EQ(decoder.Open(Path("cut.mov").c_str(), 2), -1);
    EXPECT_EQ(decoder.HasVideo(), -1);
    EXPECT_EQ(decoder.Play(false), -1);
}

TEST_F(QuickTimeDecoderTest, UnresolvedMediaAnswersMinusTwo) {
    // Must be set before the open, since it is the open that reports it. The answer is -2 here,
    // apart from the -1 for a file that is no movie, so a caller can tell the two cases apart.
    qt::SetMoviesUnresolvedForTesting(true);
    EXPECT_EQ(decoder.Open(Path("movie.mov").c_str(), 2), -2);
    EXPECT_EQ(decoder.HasVideo(), -1);
}

// The yes-or-no questions of the decoder answer 0 for yes and -1 for no, so they must not be used
// as plain truth values.
TEST_F(QuickTimeDecoderTest, ReportsTracksAndSize) {
    OpenOrFail("movie.mov");
    EXPECT_EQ(decoder.HasVideo(), 0);
    EXPECT_EQ(decoder.HasAudio(), 0);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(decoder.GetVideoSize(&width, &height), 0);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // Opening a second file without closing the first replaces it: the picture track of the movie
    // is gone and only the sound remains.
    OpenOrFail("sound.aiff");
    EXPECT_EQ(decoder.HasVideo(), -1);
    EXPECT_EQ(decoder.HasAudio(), 0);
    EXPECT_EQ(decoder.Close(), 0);
    EXPECT_EQ(decoder.HasAudio(), -1);
    EXPECT_EQ(decoder.Play(false), -1);
}

// The states exclude each other: from playing, neither another play nor a fast forward nor a
// reverse is accepted, and a pause or stop has to come first. A refused request answers -1 and
// leaves the current state running.
TEST_F(QuickTimeDecoderTest, TransportFollowsTheStateBits) {
    OpenOrFail("movie.mov");
    EXPECT_EQ(decoder.Stop(true), -1); // already stopped
    EXPECT_EQ(decoder.Play(false), 0);
    EXPECT_EQ(decoder.IsPlaying(), 0);
    EXPECT_EQ(decoder.Play(false), -1);
    EXPECT_EQ(decoder.FastForward(2), -1);
    EXPECT_EQ(decoder.Reverse(2), -1);
    EXPECT_EQ(decoder.Pause(), 0);
    EXPECT_EQ(decoder.IsPaused(), 0);
    EXPECT_EQ(decoder.Pause(), -1);
    double before = 0.0;
    ASSERT_EQ(decoder.GetPosition(&before), 0);
    // Allowed here because the movie is paused; the same call was refused while it was playing.
    EXPECT_EQ(decoder.FastForward(2), 0);
    EXPECT_EQ(decoder.IsPlaying(), -1); // fast forward is its own state
    // The offset is in milliseconds and absolute: 400 ms at twice the speed moves the movie 0.8
    // seconds. The tolerance of 0.1 leaves room for the real time the test itself takes.
    win32::SetClockOffsetForTesting(400);
    double after = 0.0;
    ASSERT_EQ(decoder.GetPosition(&after), 0);
    EXPECT_NEAR(after - before, 0.8, 0.1); // twice the normal speed
    EXPECT_EQ(decoder.FastForward(1), -1);
    // Stopping this way keeps the position, which the check after the reverse run depends on: it
    // expects to have started from where the fast forward ended.
    EXPECT_EQ(decoder.Stop(false), 0);
    // The argument selects a speed and is not the factor itself: 2 gave twice the speed above, 3
    // gives four times.
    EXPECT_EQ(decoder.Reverse(3), 0);
    // Going from 400 to 500 adds 100 ms, and at four times backwards that is 0.4 seconds.
    win32::SetClockOffsetForTesting(500);
    double back = 0.0;
    ASSERT_EQ(decoder.GetPosition(&back), 0);
    EXPECT_NEAR(back, after - 0.4, 0.1); // four times backwards
    EXPECT_EQ(decoder.IsDone(), -1);
    // Another 500 ms at four times backwards would be 2 seconds, more than the roughly 0.4 seconds
    // left, so the movie is held at 0 and counts as done.
    win32::SetClockOffsetForTesting(1000);
    EXPECT_EQ(decoder.IsDone(), 0); // back at the start
}

TEST_F(QuickTimeDecoderTest, PlayingRunsToTheEnd) {
    OpenOrFail("movie.mov");
    // A movie just opened stands at 0 and is not done, although a reverse run that gets back to 0
    // is. The direction of play decides which end counts.
    EXPECT_EQ(decoder.IsDone(), -1);
    EXPECT_EQ(decoder.Play(false), 0);
    // Half a second past the end of the 2-second movie: the position must stay at 2.0 and not run
    // on to 2.5.
    win32::SetClockOffsetForTesting(2500);
    EXPECT_EQ(decoder.IsDone(), 0);
    double at = 0.0;
    EXPECT_EQ(decoder.GetPosition(&at), 0);
    EXPECT_NEAR(at, 2.0, 0.05);
}

TEST_F(QuickTimeDecoderTest, FramesLandOnTheirWholeSecond) {
    OpenOrFail("movie.mov");
    EXPECT_EQ(decoder.SeekFrame(45), 0);
    double at = 0.0;
    EXPECT_EQ(decoder.GetPosition(&at), 0);
    EXPECT_DOUBLE_EQ(at, 1.0);
    int64_t frame = -1;
    EXPECT_EQ(decoder.GetFramePosition(&frame), 0);
    EXPECT_EQ(frame, 30);
    // A seek by seconds keeps fractions, but the frame is still counted from the whole second: 0.5
    // is cut to 0, so frame 0 and not 15.
    EXPECT_EQ(decoder.Seek(0.5), 0);
    EXPECT_EQ(decoder.GetFramePosition(&frame), 0);
    EXPECT_EQ(frame, 0);
    OpenOrFail("sound.aiff");
    EXPECT_EQ(decoder.SeekFrame(1), -1); // no picture track
}

// Times far beyond what a 32-bit movie time holds are held at the movie's ends, not overflowed.
TEST_F(QuickTimeDecoderTest, FarTimesLandOnTheEnds) {
    OpenOrFail("movie.mov");
    double length = 0.0;
    ASSERT_EQ(decoder.GetLength(nullptr, &length), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so a plain range check would let it through; it must end
    // at the start like the far negative time.
    const struct {
        double seconds;
        double expected;
    } cases[] = {{1e12, length}, {-1e12, 0.0}, {nan, 0.0}};
    for (const auto& c : cases) {
        // Every row starts from 2.0 seconds, so the rows that expect 0.0 cannot pass just because
        // the position did not move.
        EXPECT_EQ(decoder.Seek(2.0), 0);
        EXPECT_EQ(decoder.Seek(c.seconds), 0) << c.seconds;
        double at = -1.0;
        EXPECT_EQ(decoder.GetPosition(&at), 0);
        EXPECT_NEAR(at, c.expected, 1.0 / 30) << c.seconds;
    }
    int32_t size = 0;
    // A null buffer asks for the size alone: a 40-byte header and 48 rows of 192 bytes, 9256 in
    // all. The far time is held in the same way as in Seek.
    EXPECT_EQ(decoder.GetFrame(1e12, &size, nullptr), 0);
    EXPECT_EQ(size, 40 + 64 * 3 * 48);
    Extraction got;
    // Both ends of the range lie past the end of the movie, so it holds no sound. That is a
    // success with nothing written, not an error.
    EXPECT_EQ(decoder.ExtractAudioRange(2, 44100, 16, 1e12, 2e12, Extraction::Write, &got, nullptr, nullptr),
              0);
    EXPECT_TRUE(got.bytes.empty());
}

// A long movie whose picture track counts in units too fine for 32-bit times still finds its frames.
TEST_F(QuickTimeDecoderTest, FramesOfALongMovieInFineUnits) {
    OpenOrFail("long.mov");
    // At 10000000 units a second, 240 seconds are 2400000000 units, more than the 2147483647 a
    // signed 32-bit time can hold. With one frame a second the frame number equals the second.
    EXPECT_EQ(decoder.Seek(240.0), 0);
    int64_t frame = -1;
    EXPECT_EQ(decoder.GetFramePosition(&frame), 0);
    EXPECT_EQ(frame, 240);
    EXPECT_EQ(decoder.SeekFrame(230), 0);
    double at = 0.0;
    EXPECT_EQ(decoder.GetPosition(&at), 0);
    EXPECT_DOUBLE_EQ(at, 230.0);
}

TEST_F(QuickTimeDecoderTest, LengthGuessesThirtyFramesASecondUntilDescribed) {
    OpenOrFail("movie.mov");
    int64_t frames = 0;
    double seconds = 0.0;
    EXPECT_EQ(decoder.GetLength(&frames, &seconds), 0);
    EXPECT_NEAR(seconds, 2.0, 1.0 / 30);
    // Before GetMediaInfo the count is the length times an assumed 30, cut to a whole number, and
    // so depends on the length rather than on the track.
    EXPECT_EQ(frames, int64_t(seconds * 30));
    MediaInfo info;
    // Describing the movie has a lasting effect: from here on GetLength returns the frame count
    // found by the description. Either output pointer of GetLength may be null.
    ASSERT_EQ(decoder.GetMediaInfo(88, &info), 0);
    EXPECT_EQ(decoder.GetLength(&frames, nullptr), 0);
    EXPECT_EQ(frames, info.frameCount);
    QuickTimeDecoder closed(nullptr);
    EXPECT_EQ(closed.GetLength(&frames, &seconds), -1);
    // A failed call still clears the count, so a caller that ignores the answer does not go on
    // with the 60 or so frames of the earlier movie.
    EXPECT_EQ(frames, 0);
}

TEST_F(QuickTimeDecoderTest, MediaInfoOnlyForTheRecordSize) {
    OpenOrFail("movie.mov");
    // The sizes just beside 88 and zero are refused. The values set beforehand show that a refusal
    // leaves the record untouched.
    for (int32_t size : {87, 89, 0}) {
        MediaInfo info;
        info.kind = 0x1234;
        info.duration = -5.0;
        EXPECT_EQ(decoder.GetMediaInfo(size, &info), -1);
        EXPECT_EQ(info.kind, 0x1234u);
        EXPECT_EQ(info.duration, -5.0);
    }
    EXPECT_EQ(decoder.GetMediaInfo(88, nullptr), -1);
}

// Numbers that ffprobe also knows are compared with its answer; track indices, kinds and the bit
// rate are the decoder's own and are compared with constants. A name ffprobe did not print would
// be an empty string, on which std::stoi throws and so fails the test.
TEST_F(QuickTimeDecoderTest, MediaInfoAgreesWithFfprobe) {
    OpenOrFail("movie.mov");
    MediaInfo info;
    ASSERT_EQ(decoder.GetMediaInfo(88, &info), 0);
    auto video = qtdec::ProbeStream(Path("movie.mov"), "v:0");
    auto audio = qtdec::ProbeStream(Path("movie.mov"), "a:0");
    EXPECT_EQ(info.kind, 0x10002u);
    EXPECT_EQ(info.width, std::stoi(video["width"]));
    EXPECT_EQ(info.height, std::stoi(video["height"]));
    EXPECT_EQ(info.frameCount, std::stoll(video["nb_frames"]));
    // One frame of tolerance, a thirtieth of a second, since the movie and the track may count
    // time in different units.
    EXPECT_NEAR(info.duration, std::stod(video["duration"]), 1.0 / 30);
    ASSERT_EQ(info.video.size(), 1u);
    // Track indices start at 1 and run across the kinds, so the sound track after the one picture
    // track is 2.
    EXPECT_EQ(info.video[0].index, 1);
    EXPECT_EQ(info.video[0].kind, 0x10000u); // 'rle ' is a still codec, reported as video
    EXPECT_EQ(info.video[0].width, std::stoi(video["width"]));
    EXPECT_NEAR(info.video[0].frameRate, 30.0, 1e-6);
    EXPECT_NEAR(info.video[0].frameDuration, 1.0 / 30, 1e-6);
    ASSERT_EQ(info.audio.size(), 1u);
    EXPECT_EQ(info.audio[0].index, 2);
    EXPECT_EQ(info.audio[0].kind, 0x20000u); // 'sowt'
    EXPECT_EQ(info.audio[0].channels, std::stoi(audio["channels"]));
    EXPECT_EQ(info.audio[0].sampleRate, std::stoi(audio["sample_rate"]));
    EXPECT_EQ(info.audio[0].bitsPerSample, 16);
    // The expected rate is 48000 x 16 = 768000: samples a second times bits a sample, with the two
    // channels not multiplied in.
    EXPECT_EQ(info.audio[0].bitRate, 48000 * 16);
    // The picture track was listed under video above, and a track must not appear in both lists.
    EXPECT_TRUE(info.stills.empty());
}

TEST_F(QuickTimeDecoderTest, NullBufferReportsTheSizeAndMovesOnlyForATime) {
    OpenOrFail("movie.mov");
    const int32_t needed = 40 + 64 * 3 * 48; // rows of 192 bytes need no padding
    int32_t size = 0;
    // A negative time means the current position, so this asks for the size and leaves the movie
    // at 0.
    EXPECT_EQ(decoder.GetFrame(-1.0, &size, nullptr), 0);
    EXPECT_EQ(size, needed);
    double at = -1.0;
    decoder.GetPosition(&at);
    EXPECT_EQ(at, 0.0);
    // With a real time the movie moves even though no picture is copied; a caller that asks for
    // the size first has already done the seek.
    EXPECT_EQ(decoder.GetFrame(1.5, &size, nullptr), 0);
    decoder.GetPosition(&at);
    EXPECT_DOUBLE_EQ(at, 1.5);
    std::vector<uint8_t> small(100);
    // The size goes both ways: on entry it holds the room in the buffer, on return the bytes
    // needed. It is set on refusal too, so the caller can allocate and try again.
    size = int32_t(small.size());
    EXPECT_EQ(decoder.GetFrame(0.5, &size, small.data()), -1);
    EXPECT_EQ(size, needed);
    // A buffer without a size is refused, because there is no telling how much may be written.
    EXPECT_EQ(decoder.GetFrame(0.5, nullptr, small.data()), -1);
}

TEST_F(QuickTimeDecoderTest, PictureAtOneSecondMatchesFfmpeg) {
    OpenOrFail("movie.mov");
    int32_t size = 0;
    // The usual two calls: the first gives the size to allocate, the second fills the buffer. Both
    // name the same time, so the movie stands at the same frame for both.
    ASSERT_EQ(decoder.GetFrame(1.0, &size, nullptr), 0);
    std::vector<uint8_t> buffer(size_t(size), 0);
    ASSERT_EQ(decoder.GetFrame(1.0, &size, buffer.data()), 0);
    // The header, byte by byte: size 40, 64 x 48, 1 plane, 24 bits, BI_RGB.
    const uint8_t header[16] = {40, 0, 0, 0, 64, 0, 0, 0, 48, 0, 0, 0, 1, 0, 24, 0};
    EXPECT_EQ(std::memcmp(buffer.data(), header, sizeof header), 0);
    // Bytes 16 to 19 are the compression field, where zero means plain uncompressed rows.
    EXPECT_EQ(buffer[16] | buffer[17] | buffer[18] | buffer[19], 0);
    int status = -1;
    // -ss before -i seeks in the input, and one frame is written as bare rows without a header: 64
    // x 48 x 3 = 9216 bytes.
    const std::string reference =
        outsidetool::Run("ffmpeg -v error -threads 1 -ss 1 -i '" + Path("movie.mov") +
                             "' -frames:v 1 -f rawvideo -pix_fmt bgr24 -",
                         &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(reference.size(), size_t(64 * 48 * 3));
    // The average difference of a byte out of 255. Row y from ffmpeg is row 47 - y here, so
    // ffmpeg's first row is compared with the bytes from 40 + 47 x 192 = 9064 on.
    double difference = 0.0;
    for (int y = 0; y < 48; ++y) // ours bottom-up, ffmpeg's top first
        for (int x = 0; x < 64 * 3; ++x)
            difference += std::abs(int(buffer[40 + size_t(47 - y) * 192 + size_t(x)]) -
                                   int(uint8_t(reference[size_t(y) * 192 + size_t(x)])));
    EXPECT_LT(difference / double(reference.size()), 2.0);
}

TEST_F(QuickTimeDecoderTest, ExtractedSoundMatchesFfmpegResampling) {
    OpenOrFail("movie.mov");
    Extraction got;
    ASSERT_EQ(decoder.ExtractAudio(2, 44100, 16, Extraction::Write, &got, Extraction::Progress, &got), 0);
    ExpectFfmpegResampling("movie.mov", 2, got.bytes, 256);
    // Flattening reports 0 to 50 of 100, the conversion the second half up to the whole.
    ASSERT_FALSE(got.progress.empty());
    EXPECT_EQ(got.progress.front(), std::make_pair(0, 100));
    // The two halves are told apart by the total: 100 while flattening, another number during the
    // conversion. The flag is not reset, so a later report that falls back below 50 percent fails.
    bool secondHalf = false;
    for (const auto& [done, total] : got.progress) {
        const double percent = 100.0 * done / total;
        if (total != 100) secondHalf = true;
        if (secondHalf)
            EXPECT_GE(percent, 50.0);
        else
            EXPECT_LE(percent, 50.0);
    }
    // Without this the loop would also pass if the conversion had reported nothing.
    EXPECT_TRUE(secondHalf);
    EXPECT_EQ(got.progress.back().first, got.progress.back().second);
    // A range to the end: end 0 and end -1 mean the same, as they do for the graph decoder.
    for (const double end : {0.0, -1.0}) {
        Extraction range;
        ASSERT_EQ(
            decoder.ExtractAudioRange(2, 44100, 16, 0.0, end, Extraction::Write, &range, nullptr, nullptr),
            0);
        // Compared inside EXPECT_TRUE so that a failure prints the two facts that help and not
        // hundreds of kilobytes of raw sound.
        EXPECT_TRUE(range.bytes == got.bytes) << end << ": " << range.bytes.size() << " bytes";
    }
}

// A range is flattened a slice at a time: the sound is the same as from the range in one piece
// (one converter runs through the slices, here also resampling), the largest block held is one
// slice, and progress runs once from 0 to the whole over the range.
TEST_F(QuickTimeDecoderTest, ExtractionInSlicesHoldsOneSliceAndGivesTheSameSound) {
    OpenOrFail("seven.aiff");
    constexpr int32_t kStereoFrameBytes = 4; // what the flattened sound holds a source frame in
    // The first range is the whole file. The second starts and ends between whole seconds, and the
    // third is 1.75 seconds long, so with one-second slices its last slice is a short one.
    const struct {
        double start;
        double end;
    } ranges[] = {{0.0, 0.0}, {0.5, 6.5}, {1.25, 3.0}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.start);
        QuickTimeDecoder::SetSliceSecondsForTesting(0); // the range fits one slice
        // The peak is kept for the whole process and only grows, so it has to be reset before each
        // of the two extractions that are compared.
        qt::ResetPeakHandleSizeForTesting();
        Extraction whole;
        ASSERT_EQ(decoder.ExtractAudioRange(2, 44100, 16, range.start, range.end, Extraction::Write, &whole,
                                            nullptr, nullptr),
                  0);
        const int32_t wholePeak = qt::PeakHandleSizeForTesting();
        QuickTimeDecoder::SetSliceSecondsForTesting(1);
        qt::ResetPeakHandleSizeForTesting();
        Extraction sliced;
        ASSERT_EQ(decoder.ExtractAudioRange(2, 44100, 16, range.start, range.end, Extraction::Write, &sliced,
                                            Extraction::Progress, &sliced),
                  0);
        EXPECT_TRUE(sliced.bytes == whole.bytes) << sliced.bytes.size() << " against " << whole.bytes.size();
        const int32_t slicePeak = qt::PeakHandleSizeForTesting();
        // A slice of one second is a header of 84 bytes and 48000 frames of 4 bytes, with one
        // frame allowed for rounding: 192088 bytes at most.
        EXPECT_LE(slicePeak, 84 + (48000 + 1) * kStereoFrameBytes);
        // End 0 stands for the end of the file, so its length of 7 seconds is put in to find the
        // length of the range.
        const double seconds = (range.end > 0.0 ? range.end : 7.0) - range.start;
        // Shows that the comparison run really held its range in one block. Even the shortest
        // range, 1.75 x 48000 x 4 = 336000 bytes, is larger than the slice limit, so the two runs
        // cannot have worked alike.
        EXPECT_GE(wholePeak, int32_t(seconds * 48000 * kStereoFrameBytes));
        ASSERT_FALSE(sliced.progress.empty());
        EXPECT_EQ(sliced.progress.front().first, 0);
        EXPECT_EQ(sliced.progress.back().first, sliced.progress.back().second);
        double last = 0.0;
        // The total may be a small number, so fractions are compared with a step of one unit. The
        // first and last reports are checked above; this makes sure that progress does not start
        // again with each slice.
        for (const auto& [done, total] : sliced.progress) {
            const double fraction = double(done) / total;
            EXPECT_GE(fraction, last - 1.0 / total) << done << " of " << total; // one unit of rounding
            EXPECT_LE(fraction, 1.0);
            last = fraction;
        }
    }
    // The whole file in slices, against ffmpeg's resampling of it.
    QuickTimeDecoder::SetSliceSecondsForTesting(1);
    Extraction got;
    ASSERT_EQ(decoder.ExtractAudio(2, 44100, 16, Extraction::Write, &got, nullptr, nullptr), 0);
    ExpectFfmpegResampling("seven.aiff", 2, got.bytes, 256);
}

// A rate beyond what the sound header's 16.16 rate holds still gives sound at the right speed.
TEST_F(QuickTimeDecoderTest, SoundAboveTheHeaderRateKeepsItsSpeed) {
    // The file runs at 96000 Hz, while an unsigned 16.16 number stops just below 65536. A rate
    // wrapped to 96000 - 65536 = 30464 would stretch half a second to about 1.58 seconds, far
    // outside the slack of 256 frames.
    OpenOrFail("high.aiff");
    Extraction got;
    ASSERT_EQ(decoder.ExtractAudio(1, 44100, 16, Extraction::Write, &got, nullptr, nullptr), 0);
    ExpectFfmpegResampling("high.aiff", 1, got.bytes, 256);
}

TEST_F(QuickTimeDecoderTest, EightBitSoundIsOffsetBinary) {
    OpenOrFail("sound.aiff");
    Extraction got;
    // The output rate equals the rate of the file, so the count follows directly: 0.5 x 48000 x 1
    // channel x 1 byte = 24000.
    ASSERT_EQ(decoder.ExtractAudioRange(1, 48000, 8, 0.5, 1.0, Extraction::Write, &got, nullptr, nullptr), 0);
    // Half a second of one channel at one byte a sample, around the offset 128.
    EXPECT_NEAR(double(got.bytes.size()), 24000.0, 256.0);
    double sum = 0.0;
    int high = 0;
    for (char c : got.bytes) {
        sum += uint8_t(c);
        high = std::max(high, int(uint8_t(c)));
    }
    EXPECT_NEAR(sum / double(got.bytes.size()), 128.0, 2.0);
    // Silence would also have an average of 128, so the peak is needed to show that there is a
    // tone. An eighth of 127 is about 16, which puts the expected peak near 144, above the limit
    // of 136.
    EXPECT_GT(high, 128 + 8); // the sine's amplitude is about an eighth of full scale
}

// Each cause is set up alone on the same open movie, and the byte check at the end covers them
// all: none of the failures may hand over any sound.
TEST_F(QuickTimeDecoderTest, ExtractionFailuresAnswerMinusOne) {
    OpenOrFail("movie.mov");
    Extraction got;
    qt::SetSoundConverterBeginFailsForTesting(true);
    EXPECT_EQ(decoder.ExtractAudio(2, 44100, 16, Extraction::Write, &got, nullptr, nullptr), -1);
    EXPECT_TRUE(got.bytes.empty());
    qt::SetSoundConverterBeginFailsForTesting(false);
    // Makes the next pointer allocation fail, so the extraction has to give up in the middle of
    // its work and still answer with an error code.
    qt::FailNextPtrsForTesting(1);
    EXPECT_EQ(decoder.ExtractAudio(2, 44100, 16, Extraction::Write, &got, nullptr, nullptr), -1);
    got.throwInWrite = true;
    EXPECT_EQ(decoder.ExtractAudio(2, 44100, 16, Extraction::Write, &got, nullptr, nullptr), -1);
    got.throwInWrite = false;
    EXPECT_EQ(decoder.ExtractAudio(2, 44100, 12, Extraction::Write, &got, nullptr, nullptr),
              -1); // no such format
    // After this the movie is still open but has no enabled sound track, which must be refused
    // just like a file that was made without one.
    EXPECT_EQ(decoder.DisableAudio(), 0);
    EXPECT_EQ(decoder.HasAudio(), -1);
    EXPECT_EQ(decoder.ExtractAudio(2, 44100, 16, Extraction::Write, &got, nullptr, nullptr), -1);
    EXPECT_TRUE(got.bytes.empty());
    OpenOrFail("silent.mov");
    EXPECT_EQ(decoder.ExtractAudio(2, 44100, 16, Extraction::Write, &got, nullptr, nullptr), -1);
}

TEST_F(QuickTimeDecoderTest, DisablingPicturesLeavesNoVisualTrack) {
    OpenOrFail("movie.mov");
    EXPECT_EQ(decoder.DisableVideo(), 0);
    EXPECT_EQ(decoder.HasVideo(), -1);
    // With the pictures disabled there is no track to count frames in, so the movie answers as a
    // sound file does.
    EXPECT_EQ(decoder.SeekFrame(10), -1);
    MediaInfo info;
    // The description is made from the enabled tracks: the picture track is missing from it and
    // the sound track is still there.
    ASSERT_EQ(decoder.GetMediaInfo(88, &info), 0);
    EXPECT_TRUE(info.video.empty());
    EXPECT_EQ(info.audio.size(), 1u);
}

// Every track of the kind goes, not every other one: the enabled tracks are counted afresh after each.
TEST_F(QuickTimeDecoderTest, DisablingTakesEveryTrackOfTheKind) {
    {
        // Checks first, on a decoder of its own, that the file really has two tracks of each kind.
        // If it had one, the empty lists below would say nothing about the second.
        QuickTimeDecoder whole{nullptr};
        ASSERT_EQ(whole.Open(Path("doubled.mov").c_str(), 2), 0);
        MediaInfo info;
        ASSERT_EQ(whole.GetMediaInfo(88, &info), 0);
        ASSERT_EQ(info.video.size(), 2u);
        ASSERT_EQ(info.audio.size(), 2u);
    }
    OpenOrFail("doubled.mov");
    MediaInfo info;
    EXPECT_EQ(decoder.DisableVideo(), 0);
    EXPECT_EQ(decoder.DisableAudio(), 0);
    ASSERT_EQ(decoder.GetMediaInfo(88, &info), 0);
    EXPECT_TRUE(info.video.empty());
    EXPECT_TRUE(info.audio.empty());
}

// These calls belong to the shared decoder interface. Most answer -1, while SendPrivateControl and
// SelectStream accept the call and answer 0. The last check shows that none of them disturbed the
// open movie.
TEST_F(QuickTimeDecoderTest, SlotsThisDecoderDoesNotServe) {
    OpenOrFail("movie.mov");
    int64_t value = 0;
    EXPECT_EQ(decoder.OpenWithAudio(Path("movie.mov").c_str(), nullptr, nullptr, nullptr, 1), -1);
    EXPECT_EQ(decoder.SeekByte(0), -1);
    EXPECT_EQ(decoder.GetBytePosition(&value), -1);
    EXPECT_EQ(decoder.InsertOverlayRenderer(), -1);
    EXPECT_EQ(decoder.SetOverlayImage(nullptr, 0, 0, nullptr), -1);
    const uint32_t colours[kOverlayColours] = {1, 2, 3, 4};
    EXPECT_EQ(decoder.SetOverlayImage(colours, 0, 0, colours), -1);
    EXPECT_EQ(decoder.SetOverlayRect(0, 0, 1, 1, colours), -1);
    EXPECT_EQ(decoder.OpenStream(nullptr, nullptr, 0), -1);
    EXPECT_EQ(decoder.SplitToStreams(Path("movie.mov").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr),
              -1);
    EXPECT_EQ(decoder.SendPrivateControl(1, 2), 0);
    EXPECT_EQ(decoder.SelectStream(1, nullptr, 0), 0);
    decoder.SetOption(5);
    decoder.SetUserValue(9);
    EXPECT_EQ(decoder.HasVideo(), 0);
}

TEST(QuickTimeSoundStandIn, RefusesBrokenSoundResources) {
    qt::Handle sound = qt::NewHandle(30);
    ASSERT_NE(sound, nullptr);
    qt::SoundComponentData info;
    uint32_t frames = 0;
    uint32_t offset = 0;
    EXPECT_EQ(qt::ParseSndHeader(sound, &info, &frames, &offset), qt::badFormat); // format 0
    // Format 1, one sampled synthesizer, one buffer command at 20, an extended header claiming frames
    // that the handle does not hold.
    const uint8_t head[] = {0, 1, 0, 1, 0, 5, 0, 0, 0, 0, 0, 1, 0x80, 0x51, 0, 0, 0, 0, 0, 20};
    // The data starts at 84 and 8 more bytes follow, which is room for two frames of two 16-bit
    // channels and no more.
    ASSERT_EQ(qt::SetHandleSize(sound, 84 + 8), qt::noErr);
    std::memcpy(sound->bytes.data(), head, sizeof head);
    // The numbers in the header are stored with the highest byte first, so setting the last byte
    // of a field is enough for a small value.
    sound->bytes[20 + 7] = 2;                                                     // two channels
    sound->bytes[20 + 20] = char(0xFF);                                           // extended header
    sound->bytes[20 + 25] = 3;                                                    // three frames
    sound->bytes[20 + 49] = 16;                                                   // 16-bit
    EXPECT_EQ(qt::ParseSndHeader(sound, &info, &frames, &offset), qt::badFormat); // 12 bytes of data needed
    // Two frames need 2 x 2 x 2 = 8 bytes, exactly what is there, so the same header is now
    // accepted.
    sound->bytes[20 + 25] = 2;
    EXPECT_EQ(qt::ParseSndHeader(sound, &info, &frames, &offset), qt::noErr);
    EXPECT_EQ(frames, 2u);
    EXPECT_EQ(offset, 84u);
    EXPECT_EQ(info.format, qt::kTwosComplement);
    qt::DisposeHandle(sound);
    qt::SoundComponentData odd = info;
    // Everything but the source format is valid, so the refusal can only come from the format, and
    // the converter pointer must stay null.
    odd.format = Code("ima4");
    qt::SoundConverter converter = nullptr;
    EXPECT_EQ(qt::SoundConverterOpen(&odd, &info, &converter), qt::badFormat);
    EXPECT_EQ(converter, nullptr);
}

TEST_F(QuickTimeWindowTest, WindowSlotsNeedAMovie) {
    // A value no call would give, so the checks can see that a refused call left the output alone.
    // The parent is a real window, which leaves the missing movie as the cause.
    win32::Hwnd window = 7;
    EXPECT_EQ(decoder.CreateVideoWindow(&window, parent, 0, 0, 64, 48, true), -1);
    EXPECT_EQ(decoder.CreateHiddenVideoWindow(&window, parent), -1);
    EXPECT_EQ(window, 7u);
    EXPECT_EQ(decoder.MoveVideoWindow(0, 0, 64, 48), -1);
    EXPECT_EQ(decoder.ShowVideoWindow(true), -1);
    // A failed open leaves no movie either.
    EXPECT_EQ(decoder.Open(Path("empty.mov").c_str(), 1), -1);
    EXPECT_EQ(decoder.CreateVideoWindow(&window, parent, 0, 0, 64, 48, true), -1);
    EXPECT_EQ(window, 7u);
}

// The decoder keeps one window and one controller for an open movie. Later create calls place and
// show the same window anew instead of adding another.
TEST_F(QuickTimeWindowTest, TheWindowIsMadeOnceAndReused) {
    ASSERT_EQ(decoder.Open(Path("movie.mov").c_str(), 1), 0);
    // The count covers the whole process, so the tests compare with the number at the start and
    // not with fixed values.
    const int32_t controllers = qt::LiveMovieControllersForTesting();
    win32::Hwnd window = 0;
    // The place is given as top, left, width, height: 10, 20, 64, 48 puts left at 20, top at 10,
    // right at 20 + 64 = 84 and bottom at 10 + 48 = 58.
    ASSERT_EQ(decoder.CreateVideoWindow(&window, parent, 10, 20, 64, 48, true), 0);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(win32::GetParent(window), parent);
    EXPECT_TRUE(win32::IsWindowVisible(window));
    const win32::Rect placed = RectOf(window);
    EXPECT_EQ(placed.left, 20);
    EXPECT_EQ(placed.top, 10);
    EXPECT_EQ(placed.right, 84);
    EXPECT_EQ(placed.bottom, 58);
    EXPECT_NE(qt::GetNativeWindowPort(window), nullptr);
    EXPECT_EQ(qt::LiveMovieControllersForTesting(), controllers + 1);
    const qt::MovieController controller = qt::NewestMovieControllerForTesting();
    // The controller is there to receive events, but its own bar stays hidden, and it draws into
    // the port of this window.
    EXPECT_EQ(qt::MCGetVisible(controller), 0);
    EXPECT_EQ(qt::MCGetControllerPort(controller), qt::GetNativeWindowPort(window));

    win32::Hwnd again = 0;
    // The second call applies its own place, size and visibility to the existing window, here
    // hiding it.
    ASSERT_EQ(decoder.CreateVideoWindow(&again, parent, 0, 0, 32, 24, false), 0);
    EXPECT_EQ(again, window);
    EXPECT_FALSE(win32::IsWindowVisible(window));
    EXPECT_EQ(RectOf(window).right, 32);
    EXPECT_EQ(qt::NewestMovieControllerForTesting(), controller);
    win32::Hwnd hidden = 0;
    ASSERT_EQ(decoder.CreateHiddenVideoWindow(&hidden, parent), 0);
    EXPECT_EQ(hidden, window);
    // A hidden window is given a placeholder size of 10 x 10 at the origin.
    EXPECT_EQ(RectOf(window).right, 10);
    EXPECT_EQ(RectOf(window).bottom, 10);
    EXPECT_EQ(qt::LiveMovieControllersForTesting(), controllers + 1);
}

TEST_F(QuickTimeWindowTest, MovingSizesTheWindowAndTheMovieBox) {
    ASSERT_EQ(decoder.Open(Path("movie.mov").c_str(), 1), 0);
    win32::Hwnd window = 0;
    ASSERT_EQ(decoder.CreateVideoWindow(&window, parent, 0, 0, 64, 48, false), 0);
    const struct {
        // The second row repeats the first, because a move to the place the window already has
        // must succeed too. The third enlarges the picture to twice its size, and the last goes
        // back.
        int32_t top, left, width, height;
    } rows[] = {{5, 6, 32, 24}, {5, 6, 32, 24}, {40, 30, 128, 96}, {0, 0, 64, 48}};
    for (const auto& row : rows) {
        ASSERT_EQ(decoder.MoveVideoWindow(row.top, row.left, row.width, row.height), 0);
        const win32::Rect rect = RectOf(window);
        EXPECT_EQ(rect.left, row.left);
        EXPECT_EQ(rect.top, row.top);
        EXPECT_EQ(rect.right - rect.left, row.width);
        EXPECT_EQ(rect.bottom - rect.top, row.height);
        // The picture is drawn at the window's size: its last row is drawn too.
        EXPECT_EQ(win32::SendMessageA(window, win32::kWmPaint, 0, 0), 0);
        qt::GWorldPtr port = qt::GetNativeWindowPort(window);
        qt::Rect bounds;
        qt::GetPortBounds(port, &bounds);
        EXPECT_EQ(bounds.right, row.width);
        EXPECT_EQ(bounds.bottom, row.height);
        // The rows of the port are stored top first, so the last one starts at height - 1 rows
        // from the base.
        const uint8_t* last = qt::GetPixBaseAddr(port) + (row.height - 1) * qt::GetPixRowBytes(port);
        // Counts the zero bytes of the row; if all width x 3 of them were zero, the picture would
        // have stopped short of the bottom edge.
        EXPECT_NE(std::count(last, last + row.width * 3, uint8_t(0)), row.width * 3);
    }
    EXPECT_EQ(decoder.ShowVideoWindow(true), 0);
    EXPECT_TRUE(win32::IsWindowVisible(window));
    EXPECT_EQ(decoder.ShowVideoWindow(false), 0);
    EXPECT_FALSE(win32::IsWindowVisible(window));

    // A sound file gets a window but has no picture to move.
    ASSERT_EQ(decoder.Open(Path("sound.aiff").c_str(), 1), 0);
    win32::Hwnd same = 0;
    EXPECT_EQ(decoder.CreateVideoWindow(&same, parent, 0, 0, 16, 16, true), 0);
    EXPECT_EQ(same, window);
    // The window outlives the change of movie. Moving also sizes the picture and fails without
    // one, while showing and hiding need only the window and an open movie.
    EXPECT_EQ(decoder.MoveVideoWindow(0, 0, 20, 20), -1);
    EXPECT_EQ(decoder.ShowVideoWindow(false), 0);
}

TEST_F(QuickTimeWindowTest, APaintDrawsThePictureAtThePositionIntoThePort) {
    ASSERT_EQ(decoder.Open(Path("movie.mov").c_str(), 1), 0);
    win32::Hwnd window = 0;
    ASSERT_EQ(decoder.CreateVideoWindow(&window, parent, 0, 0, 64, 48, true), 0);
    ASSERT_EQ(decoder.Seek(1.0), 0);
    // UpdateWindow sends the paint message at once if an area is waiting, so the result can be
    // checked without a message loop. The empty update area afterwards shows that the paint was
    // completed.
    ASSERT_TRUE(win32::UpdateWindow(window));
    EXPECT_FALSE(win32::GetUpdateRect(window, nullptr, false));
    EXPECT_TRUE(Has(ControllerEvents(), qt::updateEvt));

    qt::GWorldPtr port = qt::GetNativeWindowPort(window);
    qt::Rect bounds;
    qt::GetPortBounds(port, &bounds);
    ASSERT_EQ(bounds.right, 64);
    ASSERT_EQ(bounds.bottom, 48);
    int32_t size = 0;
    // A negative time takes the picture at the current position, so it is the same one the paint
    // has just drawn.
    ASSERT_EQ(decoder.GetFrame(-1.0, &size, nullptr), 0);
    std::vector<uint8_t> frame(size_t(size), 0);
    ASSERT_EQ(decoder.GetFrame(-1.0, &size, frame.data()), 0);
    // The picture's rows are bottom-up, the port's top first; both 24-bit rows of 192 bytes.
    const int32_t rowBytes = qt::GetPixRowBytes(port);
    ASSERT_EQ(rowBytes, 192);
    const uint8_t* pixels = qt::GetPixBaseAddr(port);
    int differing = 0;
    for (int32_t y = 0; y < 48; ++y)
        differing += std::memcmp(pixels + y * rowBytes, frame.data() + 40 + (47 - y) * 192, 192) != 0;
    // The rows must be equal to the byte, unlike in the comparison with ffmpeg, because both
    // pictures come from the same decoder at the same size.
    EXPECT_EQ(differing, 0);
}

// A sound file has nothing to draw, so the window must fill the area itself. Otherwise old pixels
// would remain, as would an update area that brings further paint messages.
TEST_F(QuickTimeWindowTest, AnUpdateNobodyDrawsIsErased) {
    ASSERT_EQ(decoder.Open(Path("sound.aiff").c_str(), 1), 0);
    win32::Hwnd window = 0;
    ASSERT_EQ(decoder.CreateVideoWindow(&window, parent, 0, 0, 16, 8, true), 0);
    ASSERT_TRUE(win32::UpdateWindow(window));
    EXPECT_FALSE(win32::GetUpdateRect(window, nullptr, false));
    qt::GWorldPtr port = qt::GetNativeWindowPort(window);
    const uint8_t* pixels = qt::GetPixBaseAddr(port);
    const int32_t rowBytes = qt::GetPixRowBytes(port);
    int notWhite = 0;
    // Compares the 48 bytes of pixels in each row and leaves out any padding up to the full row
    // length.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16 * 3; ++x) notWhite += pixels[y * rowBytes + x] != 0xFF;
    EXPECT_EQ(notWhite, 0);
}

TEST_F(QuickTimeWindowTest, MouseDownsStayWithTheWindowAndGoToTheParent) {
    ASSERT_EQ(decoder.Open(Path("movie.mov").c_str(), 1), 0);
    win32::Hwnd window = 0;
    ASSERT_EQ(decoder.CreateVideoWindow(&window, parent, 0, 0, 64, 48, false), 0);
    // Throws away what was posted while the window was made, so that each row below counts its own
    // message alone.
    PostedToParent();
    const struct {
        uint32_t message;
        uint16_t event; // what the controller is offered (nullEvent: nothing of that kind)
        bool offered;   // whether it is offered at all
        bool postedToParent;
    } rows[] = {
        {win32::kWmLButtonDown, qt::mouseDown, false, true},
        {win32::kWmLButtonUp, qt::mouseUp, true, true},
        {win32::kWmMouseMove, qt::nullEvent, true, true},
        {win32::kWmRButtonDown, qt::mouseDown, false, false},
        {win32::kWmKeyDown, qt::keyDown, true, false},
        {win32::kWmKeyUp, qt::keyUp, true, false},
    };
    for (const auto& row : rows) {
        // The controller's list only grows, so a new event shows as a size one larger than before,
        // with the event itself at the end.
        const size_t before = ControllerEvents().size();
        // The shift binds tighter than the or: x = 5 is in the low 16 bits and y = 6 in the high
        // ones, together 393221. The parent must receive the value unchanged.
        const win32::LParam where = 5 | 6 << 16;
        win32::SendMessageA(window, row.message, 1, where);
        const std::vector<uint16_t> events = ControllerEvents();
        if (row.offered) {
            ASSERT_EQ(events.size(), before + 1) << row.message;
            EXPECT_EQ(events.back(), row.event) << row.message;
        } else {
            EXPECT_EQ(events.size(), before) << row.message;
        }
        const std::vector<win32::Msg> posted = PostedToParent();
        if (row.postedToParent) {
            // A fatal check, because the lines after it read the first message and there must be
            // one.
            ASSERT_EQ(posted.size(), 1u) << row.message;
            EXPECT_EQ(posted[0].message, row.message);
            EXPECT_EQ(posted[0].wParam, 1u);
            EXPECT_EQ(posted[0].lParam, where);
        } else {
            EXPECT_TRUE(posted.empty()) << row.message;
        }
    }
}

TEST_F(QuickTimeWindowTest, TheWindowHandlesItsOwnMessages) {
    ASSERT_EQ(decoder.Open(Path("movie.mov").c_str(), 1), 0);
    win32::Hwnd window = 0;
    ASSERT_EQ(decoder.CreateVideoWindow(&window, parent, 0, 0, 64, 48, true), 0);
    EXPECT_EQ(win32::SendMessageA(window, win32::kWmEnterSizeMove, 0, 0), 0);
    EXPECT_EQ(win32::SendMessageA(window, win32::kWmExitSizeMove, 0, 0), 0);
    // Started just before the move message, so that the text taken afterwards belongs to that
    // message.
    debugcapture::Start();
    EXPECT_EQ(win32::SendMessageA(window, win32::kWmMove, 0, 0), 0);
    EXPECT_NE(debugcapture::Take().find("UpdatePort\n"), std::string::npos);
    // A window moved behind the decoder's back is placed again.
    win32::MoveWindow(window, 1, 1, 10, 10, false);
    ASSERT_EQ(decoder.MoveVideoWindow(0, 0, 64, 48), 0);
    EXPECT_EQ(RectOf(window).right, 64);

    const int32_t controllers = qt::LiveMovieControllersForTesting();
    // The default handling of a close message would destroy the window. Here it closes the movie
    // and its controller and hides the window, which stays for the next movie.
    EXPECT_EQ(win32::SendMessageA(window, win32::kWmClose, 0, 0), 0);
    EXPECT_TRUE(win32::IsWindow(window));
    EXPECT_FALSE(win32::IsWindowVisible(window));
    EXPECT_EQ(qt::LiveMovieControllersForTesting(), controllers - 1);
    EXPECT_EQ(decoder.HasVideo(), -1);
    EXPECT_EQ(decoder.Play(false), -1);
    // The window still exists, but without an open movie it cannot be shown.
    EXPECT_EQ(decoder.ShowVideoWindow(true), -1);
    // Painting a window without a movie only validates it.
    EXPECT_EQ(win32::SendMessageA(window, win32::kWmPaint, 0, 0), 0);
}

TEST_F(QuickTimeWindowTest, CloseHidesTheWindowAndTheDecoderDestroysIt) {
    // Held by pointer so that the test can end the decoder's life itself and look at what is left.
    auto owned = std::make_unique<QuickTimeDecoder>(nullptr);
    ASSERT_EQ(owned->Open(Path("movie.mov").c_str(), 2), 0);
    const int32_t controllers = qt::LiveMovieControllersForTesting();
    win32::Hwnd window = 0;
    ASSERT_EQ(owned->CreateVideoWindow(&window, parent, 0, 0, 64, 48, true), 0);
    // Closing drops the controller along with the movie but keeps the window, hidden, for the next
    // open.
    EXPECT_EQ(owned->Close(), 0);
    EXPECT_TRUE(win32::IsWindow(window));
    EXPECT_FALSE(win32::IsWindowVisible(window));
    EXPECT_EQ(qt::LiveMovieControllersForTesting(), controllers);

    ASSERT_EQ(owned->Open(Path("movie.mov").c_str(), 2), 0);
    win32::Hwnd again = 0;
    ASSERT_EQ(owned->CreateVideoWindow(&again, parent, 0, 0, 64, 48, true), 0);
    EXPECT_EQ(again, window);
    EXPECT_EQ(qt::LiveMovieControllersForTesting(), controllers + 1);
    ASSERT_TRUE(win32::UpdateWindow(window));
    // The destructor is what finally destroys the window, and with it the port and the controller.
    // No handle may be left behind.
    owned.reset();
    EXPECT_FALSE(win32::IsWindow(window));
    EXPECT_EQ(qt::GetNativeWindowPort(window), nullptr);
    EXPECT_EQ(qt::LiveMovieControllersForTesting(), controllers);
}

TEST_F(QuickTimeWindowTest, AWindowGoneWithItsParentIsMadeAnew) {
    ASSERT_EQ(decoder.Open(Path("movie.mov").c_str(), 2), 0);
    const int32_t controllers = qt::LiveMovieControllersForTesting();
    win32::Hwnd window = 0;
    ASSERT_EQ(decoder.CreateVideoWindow(&window, parent, 0, 0, 64, 48, true), 0);
    // Destroying a parent destroys its children first, so the preview window goes without the
    // decoder having asked. The decoder has to notice, because its port and controller vanish with
    // the window.
    win32::DestroyWindow(parent);
    EXPECT_FALSE(win32::IsWindow(window));
    EXPECT_EQ(qt::GetNativeWindowPort(window), nullptr);
    EXPECT_EQ(qt::LiveMovieControllersForTesting(), controllers);
    // The old handle must not be used again: with no window left, the move is refused although the
    // movie is still open.
    EXPECT_EQ(decoder.MoveVideoWindow(0, 0, 32, 24), -1);
    // The movie draws into its own buffer again, and pictures still come.
    int32_t size = 0;
    ASSERT_EQ(decoder.GetFrame(0.5, &size, nullptr), 0);
    std::vector<uint8_t> frame(size_t(size), 0);
    EXPECT_EQ(decoder.GetFrame(0.5, &size, frame.data()), 0);

    win32::Hwnd fresh = 0;
    // A parent of 0 is allowed and gives a top-level window, unlike the invalid handle tried
    // further down.
    ASSERT_EQ(decoder.CreateVideoWindow(&fresh, 0, 0, 0, 64, 48, true), 0);
    EXPECT_NE(fresh, window);
    EXPECT_TRUE(win32::IsWindow(fresh));
    EXPECT_EQ(win32::GetParent(fresh), 0u);
    EXPECT_TRUE(win32::UpdateWindow(fresh));
    EXPECT_EQ(decoder.MoveVideoWindow(0, 0, 32, 24), 0);
    // A parent that is no window makes no window.
    QuickTimeDecoder other(nullptr);
    ASSERT_EQ(other.Open(Path("movie.mov").c_str(), 1), 0);
    win32::Hwnd none = 0;
    EXPECT_EQ(other.CreateVideoWindow(&none, 0x7FFFFFF0, 0, 0, 64, 48, true), -1);
    EXPECT_EQ(none, 0u);
}

// The answer is 1 for messages that have a matching event and 0 for the others, which are still
// filled in as a null event with time and place.
TEST(QuickTimeWindowStandIn, EventsOfMessages) {
    const struct {
        uint32_t message;
        uint16_t what;
        int32_t answer;
    } rows[] = {
        {win32::kWmLButtonDown, qt::mouseDown, 1}, {win32::kWmRButtonUp, qt::mouseUp, 1},
        {win32::kWmKeyDown, qt::keyDown, 1},       {win32::kWmKeyUp, qt::keyUp, 1},
        {win32::kWmPaint, qt::updateEvt, 1},       {win32::kWmMouseMove, qt::nullEvent, 0},
        {win32::kWmUser, qt::nullEvent, 0},
    };
    for (const auto& row : rows) {
        // The window handle is deliberately not a real one, since the translation needs the
        // message alone. The negative x shows that the sign survives into the event's 16-bit
        // place.
        const win32::Msg message{0x7FFFFFF0, row.message, 65, 0, 1234, win32::Point{-3, 9}};
        qt::EventRecord event;
        EXPECT_EQ(qt::WinEventToMacEvent(&message, &event), row.answer) << row.message;
        EXPECT_EQ(event.what, row.what) << row.message;
        EXPECT_EQ(event.when, 1234u);
        EXPECT_EQ(event.where.h, -3);
        EXPECT_EQ(event.where.v, 9);
    }
    EXPECT_EQ(qt::WinEventToMacEvent(nullptr, nullptr), 0);
    // Ports only for windows; a controller needs a movie.
    EXPECT_EQ(qt::CreatePortAssociation(0x7FFFFFF0, nullptr, 0), nullptr);
    // Null arguments must be harmless for these calls, since a window may go away before it has a
    // port or a controller.
    qt::DestroyPortAssociation(nullptr);
    EXPECT_EQ(qt::NewMovieController(nullptr, nullptr, qt::mcTopLeftMovie), nullptr);
    EXPECT_EQ(qt::MCIsPlayerEvent(nullptr, nullptr), 0);
    // Clears the current port, which the erase below depends on: with none set there is nowhere to
    // draw.
    qt::SetGWorld(nullptr, nullptr);
    const qt::Rect everything{0, 0, 100, 100};
    qt::EraseRect(&everything); // no current port: nothing
}
