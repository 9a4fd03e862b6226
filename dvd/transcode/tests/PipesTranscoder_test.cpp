// The plug-in transcoders over the real MPEG video plug-in and sources made by ffmpeg: validation,
// reader choice and retries, parameters, ranges, cancelling, and the output judged by ffmpeg and
// ffprobe (strict decode, frame count, PSNR against ffmpeg's decode of the source).
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dvd/transcode/MPEGPluginEncoder.h"
#include "dvd/transcode/pipes/EncoderPlugin.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/M2VPluginTranscoder.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/transcode/tests/DshowTestSupport.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

using pipestest::Raised;

namespace {

// Runs real transcodes of small ffmpeg-made clips on a temporary drive and judges the results from
// outside with ffmpeg and ffprobe, next to a few tests that need no drive. A drive test makes its
// source, creates the registry from the plug-in folder, sets up a job and runs it, then decodes or
// probes the output. The three counters here steer the progress callback that the fixture's
// Transcode installs, so a test can make attempts throw or cancel at a chosen call. They are
// globals because the callback gets no user pointer; SetUp resets them, and blocks within one test
// must reset them by hand.
int g_calls = 0;
int g_throwFirst = 0;   // this many first calls throw
// Negative turns cancelling off; 0 would cancel at the very first call.
int g_cancelAfter = -1; // calls after which the callback asks to cancel

// Counts before it throws, so refused calls are in g_calls too. With g_throwFirst = 1 the first
// call throws and the second passes; with g_cancelAfter = 5 calls 1 to 5 return 0 and the sixth
// returns 1.
int32_t CountingProgress(StreamEncoder*, float) {
    ++g_calls;
    if (g_calls <= g_throwFirst) throw std::runtime_error("progress refused");
    // The test for >= 0 is needed: without it the default of -1 would be below any count and
    // cancel at once.
    return g_cancelAfter >= 0 && g_calls > g_cancelAfter ? 1 : 0;
}

class Transcoder : public dshowtest::GraphDrive {
protected:
    // Only lays out the folders and the plug-in; the registry is left to each test, because some
    // must first see the behaviour without one or add more DLLs to the folder. A missing tool is a
    // fatal failure here, so googletest skips the test body.
    void SetUp() override {
        GraphDrive::SetUp();
        for (const char* tool : {"ffmpeg", "ffprobe"})
            ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing (scripts/packages.txt)";
        std::filesystem::create_directories(Host() / "media");
        std::filesystem::create_directories(Host() / "app" / "TranscoderPlugins");
        std::filesystem::copy_file(PLUGIN_CORVANEMPEGVIDEO, Host() / "app" / "TranscoderPlugins" / "mpv.dll");
        // The counters outlive the fixture object, so values left by an earlier test would
        // otherwise leak into this one.
        g_calls = 0;
        g_throwFirst = 0;
        g_cancelAfter = -1;
    }
    // Takes things down in the reverse order of their making: the registry, built from DLLs on the
    // drive, goes before the drive does.
    void TearDown() override {
        (void)DestroyTranscoderRegistry();
        GraphDrive::TearDown();
    }
    // A program stream with MPEG-2 video and an MP2 and an AC-3 track.
    void MakeProgramStream(const std::string& name, const std::string& size, const std::string& rate,
                           double seconds) {
        // std::to_string writes a double with six decimals, so 0.8 becomes "0.800000". The same
        // length goes to all three inputs. Frame counts in the tests follow from it: 0.8 s at 25
        // gives 20 pictures, and 0.6 s at 30000/1001 gives 17.98, which comes out as 18.
        const std::string length = std::to_string(seconds);
        Make(name,
             "-f lavfi -i testsrc=size=" + size + ":rate=" + rate + ":duration=" + length +
                 " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + length +
                 " -f lavfi -i sine=frequency=660:sample_rate=48000:duration=" + length,
             "-map 0:v -map 1:a -map 2:a -c:v mpeg2video -b:v 8M -g 15 -c:a:0 mp2 -c:a:1 ac3 -f vob");
    }
    // Takes ffprobe's own entry syntax, such as "stream=width,height", and returns "key=value"
    // lines. Counting frames makes ffprobe decode the stream, so nb_read_frames is what could be
    // read and not what a header claims. Error text is merged into the result, so it shows up in
    // the message of a failed expectation.
    std::string Probe(const std::string& name, const std::string& entries) {
        return outsidetool::Run("ffprobe -v error -count_frames -show_entries " + entries +
                                " -of default=nw=1 '" + HostOf(name) + "' 2>&1");
    }
    // Turns any damage the decoder notices into a failure: "explode" makes the decoder give up on
    // an error and -xerror makes ffmpeg exit with a non-zero status. The status starts at -1, so a
    // run that never sets it fails as well.
    void ExpectStrictDecode(const std::string& name) {
        int status = -1;
        const std::string errors = outsidetool::Run(
            "ffmpeg -nostdin -v error -err_detect crccheck+bitstream+explode -xerror -threads 1 -i '" +
                HostOf(name) + "' -f null - 2>&1",
            &status);
        EXPECT_EQ(status, 0) << errors;
    }
    // Compares the pictures of the two files pair by pair with ffmpeg's psnr filter and returns
    // the average for luma in dB. The summary is an info message on the error stream, so this
    // command must neither lower the log level nor drop that stream.
    double LumaPsnr(const std::string& made, const std::string& source) {
        const std::string log =
            outsidetool::Run("ffmpeg -nostdin -threads 1 -i '" + HostOf(made) + "' -threads 1 -i '" +
                             HostOf(source) + "' -lavfi '[0:v][1:v]psnr' -f null - 2>&1");
        std::smatch match;
        // No summary, for example because a file could not be opened, gives -1, which fails any
        // lower bound a test sets.
        if (!std::regex_search(log, match, std::regex("PSNR y:([0-9.]+|inf)"))) return -1;
        // Identical pictures are reported as "inf"; a large finite number stands for that and
        // passes the same comparisons.
        return match[1] == "inf" ? 1000.0 : std::stod(match[1]);
    }
    // Installs CountingProgress on every job run through here, so the counters must be set before
    // the call. Exceptions from the job pass straight through to the test.
    void Transcode(M2VMotionPluginTranscoder& job, const std::string& source, const std::string& output) {
        job.SetOutputPath(WinOf(output));
        job.SetProgressCallback(CountingProgress);
        job.Transcode(FileSpec(WinOf(source).c_str()), nullptr);
    }
};

TEST_F(Transcoder, ValidationAndTheRegistry) {
    // Must come before the registry is created: the constructor itself raises when there is none.
    EXPECT_EQ(Raised([] { M2VPluginTranscoder none; }), "KV_X KVer 1");
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    // Each refusal has its own trigger: a size that does not fit the other settings or an ntsc of
    // 2 gives -1000, a wide of 2 gives -997 and an mpeg2 of 2 gives -996. The last two rows of
    // that kind use a size that is otherwise accepted, so only the flag can be the cause. 352x480
    // appears twice to show that it passes with wide 0 and is refused with wide 1.
    const struct {
        int32_t ntsc, wide, mpeg2, width, height, result;
    } rows[] = {
        {1, 0, 1, 720, 480, 0},     {1, 1, 1, 704, 480, 0},     {1, 0, 1, 480, 480, 0},
        {1, 0, 0, 352, 240, 0},     {1, 0, 1, 352, 480, 0},     {1, 1, 1, 352, 480, -1000},
        {1, 0, 0, 720, 480, -1000}, {0, 0, 1, 720, 576, 0},     {0, 0, 0, 352, 288, 0},
        {0, 0, 1, 720, 480, -1000}, {1, 0, 1, 640, 480, -1000}, {2, 0, 1, 720, 480, -1000},
        {1, 2, 1, 720, 480, -997},  {1, 0, 2, 720, 480, -996},  {0, 1, 1, 480, 576, 0},
    };
    for (const auto& row : rows) {
        M2VPluginTranscoder job;
        job.ntsc = row.ntsc;
        job.wide = row.wide;
        job.mpeg2 = row.mpeg2;
        job.width = row.width;
        job.height = row.height;
        EXPECT_EQ(job.Validate(), row.result)
            << row.ntsc << row.wide << row.mpeg2 << " " << row.width << "x" << row.height;
    }
    // A refused size fails every attempt before any file exists.
    MakeHostFile("media/any.mpg", "bytes");
    M2VMotionPluginTranscoder job;
    job.Init(0, 1, 640, 480, 0, 7);
    // Init's first argument runs opposite to the field: 0 sets ntsc to 1, and the tests pass 1 for
    // 25 frames per second.
    EXPECT_EQ(job.ntsc, 1);
    job.SetOutputPath(WinOf("refused.m2v"));
    EXPECT_NE(Raised([&] { job.Transcode(FileSpec(WinOf("any.mpg").c_str()), nullptr); }), "no error");
    EXPECT_FALSE(std::filesystem::exists(HostOf("refused.m2v")));
}

// The rows pin the limits from both sides: 17 is taken and 18 refused for NTSC, 15 is taken and 16
// refused for PAL. {17, 12} shows that the order of the offers does not matter, since PAL skips
// the 17 and still finds 12. When nothing fits, or nothing is offered, the answer is 0.
TEST(TranscoderGop, LargestOfferedLengthWithinTheLimit) {
    const struct {
        std::vector<int32_t> offered;
        int32_t ntsc;
        int32_t pal;
    } rows[] = {
        {{12, 15, 18}, 15, 15}, {{18, 24}, 0, 0}, {{17, 12}, 17, 12},
        {{16}, 16, 0},          {{}, 0, 0},       {{15, 15, 1}, 15, 15},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(M2VPluginTranscoder::ChooseGopLength(row.offered, true), row.ntsc) << row.offered.size();
        EXPECT_EQ(M2VPluginTranscoder::ChooseGopLength(row.offered, false), row.pal) << row.offered.size();
    }
}

TEST_F(Transcoder, Mpeg2FromAProgramStreamMatchesTheSource) {
    MakeProgramStream("src.mpg", "720x480", "30000/1001", 1.0);
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    M2VMotionPluginTranscoder job;
    job.Init(0, 1, 720, 480, 0, 0);
    job.SetEndTime(10.0); // beyond the source: up to its end
    Transcode(job, "src.mpg", "out.m2v");
    ExpectStrictDecode("out.m2v");
    // The stream's entries and the picture types from one ffprobe run.
    const pipestest::ProbedPictures probed = pipestest::ProbeStreamsAndPictureTypes(
        HostOf("out.m2v"), "codec_name,width,height,r_frame_rate,nb_read_frames", true);
    const std::string& probe = probed.streams;
    for (const char* line : {"codec_name=mpeg2video\n", "width=720\n", "height=480\n",
                             "r_frame_rate=30000/1001\n", "nb_read_frames=30\n"})
        EXPECT_NE(probe.find(line), std::string::npos) << line << probe;
    // A frame count and a clean decode would also pass for wrong or shifted pictures; comparing
    // with the source catches those.
    EXPECT_GE(LumaPsnr("out.m2v", "src.mpg"), 30.0);
    // A loose bound for 30 pictures: progress must come about once a picture, not just at the
    // start and end.
    EXPECT_GT(g_calls, 25);
    // Parameter 11 from the plug-in's 12, 15 and 18: 15, so an I picture every 15.
    const std::string& types = probed.types;
    EXPECT_EQ(types.substr(0, 1), "I");
    std::istringstream lines(types);
    std::string type;
    std::vector<int> intra;
    for (int index = 0; std::getline(lines, type);) {
        // Lines that name no picture type are passed over without advancing the index, so the
        // index counts pictures only.
        if (type.empty() || (type[0] != 'I' && type[0] != 'P' && type[0] != 'B')) continue;
        if (type[0] == 'I') intra.push_back(index);
        ++index;
    }
    // Fatal on purpose, since the next line reads intra[1].
    ASSERT_GE(intra.size(), 2u);
    EXPECT_EQ(intra[1], 15) << types;
}

TEST_F(Transcoder, PalRateAndMpeg1VcdConstraint) {
    MakeProgramStream("pal.mpg", "720x576", "25", 0.8);
    MakeProgramStream("ntsc.mpg", "352x240", "30000/1001", 0.6);
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    {
        // Frame-rate code 3: the reader runs at 25 frames per second.
        M2VMotionPluginTranscoder job;
        job.Init(1, 1, 720, 576, 0, 0);
        Transcode(job, "pal.mpg", "pal.m2v");
        ExpectStrictDecode("pal.m2v");
        const std::string probe = Probe("pal.m2v", "stream=r_frame_rate,height,nb_read_frames");
        for (const char* line : {"r_frame_rate=25/1\n", "height=576\n", "nb_read_frames=20\n"})
            EXPECT_NE(probe.find(line), std::string::npos) << line << probe;
    }
    {
        M2VMotionPluginTranscoder job;
        job.Init(0, 0, 352, 240, 0, 0);
        job.SetBitRate(2000000);
        // The capture brackets the transcode alone, and the text is compared whole, so any other
        // debug output during the run fails the test too.
        debugcapture::Start();
        Transcode(job, "ntsc.mpg", "vcd.m1v");
        const std::string printed = debugcapture::Take();
        EXPECT_EQ(
            printed,
            "M2VPluginTranscoder::Transcode : The VCD bitrate is constrained from 2000000 to 1151929 \n");
        // The cap is written back into the job, so the lowered rate is what a later run of the
        // same object would start from.
        EXPECT_EQ(job.bitRate, 1151929);
        ExpectStrictDecode("vcd.m1v");
        // 1151929 / 400 is 2879.8, rounded up to 2880, and 2880 x 400 is the 1152000 that ffprobe
        // reports.
        const std::string probe = Probe("vcd.m1v", "stream=codec_name,bit_rate,nb_read_frames");
        // The sequence header holds the rate in units of 400 bit/s, rounded up.
        for (const char* line : {"codec_name=mpeg1video\n", "bit_rate=1152000\n", "nb_read_frames=18\n"})
            EXPECT_NE(probe.find(line), std::string::npos) << line << probe;
    }
}

TEST_F(Transcoder, RetriesCancelAndCleanUp) {
    Make("clip.MOV", "-f lavfi -i testsrc=size=352x240:rate=30000/1001:duration=0.5",
         "-c:v qtrle -pix_fmt rgb24 -f mov");
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    {
        // The first run (the QuickTime reader for an upper-case "MOV") fails: the second attempt,
        // a second later, reads through the video graph and succeeds.
        g_throwFirst = 1;
        M2VMotionPluginTranscoder job;
        job.Init(0, 0, 352, 240, 0, 0);
        job.SetBitRate(1000000);
        const auto began = std::chrono::steady_clock::now();
        Transcode(job, "clip.MOV", "retry.m1v");
        EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1000));
        ExpectStrictDecode("retry.m1v");
        // Half a second at 30000/1001 is 15 pictures; a higher count would mean that something of
        // the failed attempt stayed in the file.
        EXPECT_NE(Probe("retry.m1v", "stream=nb_read_frames").find("nb_read_frames=15\n"), std::string::npos);
    }
    {
        // A cancel stops the reader; the chain drains and what was encoded stays decodable.
        g_calls = 0;
        g_throwFirst = 0;
        // Five calls pass and the sixth cancels, which leaves the five pictures expected below.
        g_cancelAfter = 5;
        M2VMotionPluginTranscoder job;
        job.Init(0, 0, 352, 240, 0, 0);
        job.SetBitRate(1000000);
        // Called directly, a cancelled job returns normally; only the stream encoder turns a
        // cancel into an exception.
        Transcode(job, "clip.MOV", "cancelled.m1v");
        ExpectStrictDecode("cancelled.m1v");
        const std::string probe = Probe("cancelled.m1v", "stream=nb_read_frames");
        EXPECT_NE(probe.find("nb_read_frames=5\n"), std::string::npos) << probe;
    }
    {
        // Three failing attempts a second apart: the last failure comes out, and the stream
        // encoder leaves no output file.
        g_calls = 0;
        g_throwFirst = 100;
        g_cancelAfter = -1;
        // This transcoder never gets CountingProgress, so g_throwFirst does not touch it and
        // g_calls stays at 0 for the job that follows.
        M2VMotionPluginTranscoder transcoder;
        DVDStreamEncoders::MPEGPluginEncoder encoder(transcoder);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(Raised([&] {
                      encoder.Encode(FileSpec(WinOf("clip.MOV").c_str()),
                                     FileSpec(WinOf("encoded.m2v").c_str()), nullptr, nullptr);
                  }),
                  "no error")
            << "without a progress callback nothing refuses";
        EXPECT_TRUE(std::filesystem::exists(HostOf("encoded.m2v")));
        M2VMotionPluginTranscoder job;
        job.Init(0, 0, 352, 240, 0, 0);
        job.SetBitRate(1000000);
        EXPECT_EQ(Raised([&] { Transcode(job, "clip.MOV", "failed.m1v"); }), "other: progress refused");
        // One call per attempt, as each attempt ends at its first report.
        EXPECT_EQ(g_calls, 3);
        EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2000));
    }
    {
        // Through the stream encoder: a missing source fails and no output file is left.
        M2VMotionPluginTranscoder transcoder;
        DVDStreamEncoders::MPEGPluginEncoder encoder(transcoder);
        // A file already at the output path shows that a failed encode removes whatever stands
        // there, not just what it wrote itself.
        MakeHostFile("media/stale.m2v", "old");
        EXPECT_NE(Raised([&] {
                      encoder.Encode(FileSpec(WinOf("absent.mpg").c_str()),
                                     FileSpec(WinOf("stale.m2v").c_str()), nullptr, nullptr);
                  }),
                  "no error");
        EXPECT_FALSE(std::filesystem::exists(HostOf("stale.m2v")));
    }
}

TEST_F(Transcoder, AGraphReaderThatCannotBeSetUpIsAFailedAttempt) {
    // No picture: every attempt's reader fails with the graph's COM error, and after the third the
    // error comes out (no run of the chain without a reader).
    Make("sound.mpg", "-f lavfi -i sine=frequency=440:duration=0.5", "-c:a mp2 -f vob");
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    M2VMotionPluginTranscoder job;
    job.Init(0, 1, 720, 480, 0, 0);
    const auto began = std::chrono::steady_clock::now();
    // Stays 0 if nothing is thrown, which fails the comparison below; an exception of another type
    // is not caught and fails the test by itself.
    com::HRESULT raised = 0;
    try {
        Transcode(job, "sound.mpg", "none.m2v");
    } catch (const com::_com_error& error) {
        raised = error.Error();
    }
    EXPECT_EQ(raised, int32_t(0x8004025D));
    // Three attempts have two pauses of a second between them.
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2000));
    EXPECT_FALSE(std::filesystem::exists(HostOf("none.m2v")));
    // The failure comes before any picture reaches the encoder, so progress is never reported.
    EXPECT_EQ(g_calls, 0);
}

// What the stream encoder's caller is told: (done, total) per report; cancels from the given call on.
struct EncodeLog {
    std::vector<std::pair<int64_t, int64_t>> reports;
    // The default is a count that is never reached, so by default nothing is cancelled.
    size_t cancelFrom = SIZE_MAX;
};
// The report is stored before the limit is checked, so the cancelling one is in the log: with
// cancelFrom = 5 the fifth report answers 1 and the log holds five. The user pointer must be an
// EncodeLog that outlives the encode.
int32_t LoggingEncodeProgress(int64_t done, int64_t total, void* user) {
    auto* log = static_cast<EncodeLog*>(user);
    log->reports.emplace_back(done, total);
    return log->reports.size() >= log->cancelFrom ? 1 : 0;
}

// The transcoder's fractions become whole percentages of 100, cut toward zero; a non-zero answer of
// the encoder's callback is a cancel; no callback or no encoder never cancels.
TEST(PluginEncoderProgress, FractionsBecomeTruncatedPercentages) {
    // A stream encoder whose Encode only keeps the callback, as every encoder does first.
    struct Keeper : StreamEncoder {
        void Encode(const FileSpec&, const FileSpec&, StreamEncodeProgressProc p, void* u) override {
            progress_ = p;
            userData_ = u;
        }
    };
    // 0.999 is the row that tells cutting from rounding: 99.9 must become 99, so 100 appears only
    // when the work is complete.
    const struct {
        float fraction;
        int64_t percent;
    } rows[] = {{0.0f, 0}, {0.5f, 50}, {0.999f, 99}, {1.0f, 100}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fraction);
        // Its Encode is never called, so it has no callback to ask.
        Keeper silent;
        EXPECT_FALSE(DVDStreamEncoders::MPEGPluginEncoder::ReportEncodeProgress(&silent, row.fraction));
        Keeper keeper;
        EncodeLog log;
        keeper.Encode(FileSpec(), FileSpec(), LoggingEncodeProgress, &log);
        EXPECT_FALSE(DVDStreamEncoders::MPEGPluginEncoder::ReportEncodeProgress(&keeper, row.fraction));
        ASSERT_EQ(log.reports.size(), 1u);
        EXPECT_EQ(log.reports[0], std::make_pair(row.percent, int64_t(100)));
        // Any report now reaches the limit, so the same fraction that was just accepted is
        // answered with a cancel.
        log.cancelFrom = 0;
        EXPECT_TRUE(DVDStreamEncoders::MPEGPluginEncoder::ReportEncodeProgress(&keeper, row.fraction));
    }
    EXPECT_FALSE(DVDStreamEncoders::MPEGPluginEncoder::ReportEncodeProgress(nullptr, 0.5f));
}

// The encoder runs the transcoder it is handed, with that transcoder's settings (MPEG-1 at 352 x 240
// here, where a transcoder of its own would make MPEG-2 at 720 x 480); a cancel removes the output.
TEST_F(Transcoder, StreamEncoderDrivesTheGivenTranscoderAndACancelLeavesNoOutput) {
    MakeProgramStream("clip.mpg", "352x240", "30000/1001", 1.0);
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    {
        M2VMotionPluginTranscoder transcoder;
        transcoder.Init(0, 0, 352, 240, 0, 0);
        transcoder.SetBitRate(1000000);
        DVDStreamEncoders::MPEGPluginEncoder encoder(transcoder);
        EncodeLog log;
        encoder.Encode(FileSpec(WinOf("clip.mpg").c_str()), FileSpec(WinOf("given.m1v").c_str()),
                       LoggingEncodeProgress, &log);
        // The encoder writes the path into the caller's own object, which shows that it works on
        // that transcoder and not on a copy.
        EXPECT_EQ(transcoder.outputPath, WinOf("given.m1v"));
        const std::string probe = Probe("given.m1v", "stream=codec_name,width,height,nb_read_frames");
        // One search string over three lines, so it also relies on ffprobe printing these entries
        // next to each other in this order.
        EXPECT_NE(probe.find("codec_name=mpeg1video\nwidth=352\nheight=240\n"), std::string::npos) << probe;
        EXPECT_NE(probe.find("nb_read_frames=30\n"), std::string::npos) << probe;
        ExpectStrictDecode("given.m1v");
        ASSERT_FALSE(log.reports.empty());
        // Percentages may repeat, since cutting can map neighbouring fractions to the same number,
        // but they must not fall back or pass 100.
        for (size_t i = 0; i < log.reports.size(); ++i) {
            EXPECT_EQ(log.reports[i].second, 100);
            EXPECT_LE(log.reports[i].first, 100);
            if (i > 0) {
                EXPECT_GE(log.reports[i].first, log.reports[i - 1].first);
            }
        }
    }
    {
        M2VMotionPluginTranscoder transcoder;
        transcoder.Init(0, 0, 352, 240, 0, 0);
        DVDStreamEncoders::MPEGPluginEncoder encoder(transcoder);
        EncodeLog log;
        log.cancelFrom = 5;
        EXPECT_EQ(Raised([&] {
                      encoder.Encode(FileSpec(WinOf("clip.mpg").c_str()),
                                     FileSpec(WinOf("cancelled.m1v").c_str()), LoggingEncodeProgress, &log);
                  }),
                  "KV_X DVer -19012");
        // Nothing is reported after the cancel, so a cancel is not retried the way a failed
        // attempt is.
        EXPECT_EQ(log.reports.size(), 5u);
        EXPECT_FALSE(std::filesystem::exists(HostOf("cancelled.m1v")));
    }
}

// The index runs over the accepted plug-ins and not over the registry: three are registered, but
// the nameless one is passed over, so 0 is "good", 1 is another one and 2 is already out of range.
TEST_F(Transcoder, FindTranscoderCountsOnlyPluginsThatAcceptRequestOne) {
    EXPECT_EQ(Raised([] { (void)FindTranscoder(0); }), "KV_X KVer 1");
    const std::filesystem::path folder = Host() / "app" / "TranscoderPlugins";
    // The extra DLLs must be in the folder before the registry is created for them to be counted.
    std::filesystem::copy_file(PLUGIN_FAKE_NAMELESS, folder / "a_nameless.dll");
    std::filesystem::copy_file(PLUGIN_FAKE_GOOD, folder / "b_good.dll");
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    int32_t count = 0;
    ASSERT_EQ(GetTranscoderCount(&count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(FindTranscoder(0)->GetName(), "good");
    EXPECT_EQ(FindTranscoder(0), GetCurrentTranscoder());
    EXPECT_NE(FindTranscoder(1), FindTranscoder(0));
    // One past the last accepted plug-in, although the registry counts three, then a negative and
    // a very large index.
    for (int32_t index : {2, -1, 1 << 30}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Raised([&] { (void)FindTranscoder(index); }), "KV_X DVer -108");
    }
}

TEST(PluginTranscodeCleanUp, StopFailuresAreSwallowedAndValueTestsHold) {
    struct ThrowingStop : TesmarPipes::Filter {
        int stops = 0;
        void Stop() override {
            // Counted before the throw, so the test can tell a swallowed failure from a Stop that
            // was never called.
            ++stops;
            throw KV_X(kDomainDVD, -1);
        }
    } element;
    StopIgnoringErrors(element);
    EXPECT_EQ(element.stops, 1);
    // 2 and -1 show that these are tests for exact values: -1 counts as non-zero, and 2 is both
    // "not one" and "two".
    const struct {
        int32_t v;
        bool notOne, two, nonZero;
    } rows[] = {
        {0, true, false, false}, {1, false, false, true}, {2, true, true, true}, {-1, true, false, true}};
    for (const auto& row : rows) {
        EXPECT_EQ(IsNotOne(row.v), row.notOne) << row.v;
        EXPECT_EQ(IsTwo(row.v), row.two) << row.v;
        EXPECT_EQ(IsNonZero(row.v), row.nonZero) << row.v;
    }
}

} // namespace
