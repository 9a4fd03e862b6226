// The MPEG still encoder: heights by video mode, the order of its refusals, progress and cancel, failed
// encodes, the stream encoder's progress forwarding and the file deleter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/transcode/FileDeleter.h"
#include "dvd/transcode/MPEGStillEncoder.h"
#include "dvd/transcode/StreamEncoder.h"
#include "dvd/transcode/tests/StillTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace mpegstill_test {

using stilltest::DumpStill;
using stilltest::SolidPicture;

// Runs the still encoder against small solid pictures and judges it by three things: the text of
// the error it raises, the progress values it reports and what is left on disk. EncodeOver puts an
// older file at the target before each encode, so a file missing afterwards was removed by the
// encoder. Raised turns a KV_X into one comparable string, and LogProgress records each report and
// asks for a cancel at a chosen value. The last tests drive the base class's progress forwarding
// through a subclass that encodes nothing, then the scope-bound file deletion.
TEST(MPEGStillEncoder, VideoModeSetsTheHeightForTheWidth) {
    const struct {
        int32_t width, mode, height;
    } rows[] = {
        {720, 2, 480}, {704, 2, 480}, {480, 2, 480}, {352, 2, 240}, {176, 2, 240}, {96, 2, 240},
        {720, 1, 576}, {704, 1, 576}, {480, 1, 576}, {352, 1, 288}, {96, 1, 288},  {720, 0, 576},
    };
    for (const auto& row : rows) {
        MPEGStillEncoder encoder;
        // The width has to be in place before SetVideoMode, which picks the height from it: with
        // mode 2 a width of 480 gives 480 lines, but 352 gives 240.
        encoder.width = row.width;
        encoder.SetVideoMode(row.mode);
        EXPECT_EQ(encoder.videoMode, row.mode);
        EXPECT_EQ(encoder.height, row.height) << row.width << " " << row.mode;
    }
}

// "KV_X <code> <message> [<context>]" of what the call raised, or "no error".
template <class Call> std::string Raised(Call&& call) {
    // Only KV_X is turned into text; another exception type passes through and fails the calling
    // test. The message is kept exactly as raised, so one that starts with a blank shows two
    // blanks after the code.
    try {
        call();
    } catch (const KV_X& error) {
        // Checked without stopping, so each test that uses Raised also checks the domain and still
        // gets its text.
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        return "KV_X " + std::to_string(error.GetError()) + " " + error.what() + " [" + error.GetContext() +
               "]";
    }
    return "no error";
}

// The default cancelAt of -1 equals none of the reported values 10, 30 and 100, so a fresh log
// records without cancelling.
struct ProgressLog {
    std::vector<int64_t> done;
    int64_t cancelAt = -1;
};

// A nonzero answer asks for the cancel. The total is expected to be 100 on each call, so the
// values in `done` read as percentages.
int32_t LogProgress(int64_t done, int64_t total, void* userData) {
    auto* log = static_cast<ProgressLog*>(userData);
    EXPECT_EQ(total, 100);
    log->done.push_back(done);
    return done == log->cancelAt ? 1 : 0;
}

class StillEncoderFile : public stilltest::StillTest {
protected:
    // Encodes into T:\work\<name> after an older file was put there; what was raised.
    std::string EncodeOver(MPEGStillEncoder& encoder, WinPIPixmap* picture, const std::string& name,
                           ProgressLog* log = nullptr) {
        // Without this older file, a failed encode that left its target alone would look the same
        // as one that removed it.
        WriteBytes(File(name), "an older still");
        // Without a log both the callback and its user data are null, so LogProgress is not called
        // with a null log, which it would dereference.
        return Raised(
            [&] { encoder.EncodeFile(FileSpec(File(name)), picture, log ? LogProgress : nullptr, log); });
    }
};

TEST_F(StillEncoderFile, DefaultsEncodeAnNtscMpeg2FourThreeStillWithProgress) {
    MPEGStillEncoder encoder;
    auto picture = SolidPicture(720, 480, 30, 60, 90);
    ProgressLog log;
    EXPECT_EQ(EncodeOver(encoder, picture.get(), "d.m2v", &log), "no error");
    // A full encode reports 10, 30 and 100; the refusal and cancel tests below show how far a run
    // got by where this list breaks off.
    EXPECT_EQ(log.done, (std::vector<int64_t>{10, 30, 100}));
    const std::string dump = DumpStill(Bytes("d.m2v"));
    // rfind with position 0 is a test for a prefix: the dump must begin with this text. The bit
    // rate field counts in units of 400 bits a second, so 22500 is 9,000,000.
    EXPECT_EQ(dump.rfind("sequence_header size=720x480 aspect=2 frame_rate=4 bit_rate_value=22500 ", 0), 0u);
    EXPECT_EQ(dump.find("quant@"), std::string::npos);
    EXPECT_NE(dump.find("top_field_first=1 "), std::string::npos);
}

TEST_F(StillEncoderFile, AspectCodesSevenAndElevenAreFourThreeAndTwoIsWide) {
    auto picture = SolidPicture(704, 576, 0, 0, 0);
    const struct {
        int32_t aspect;
        int32_t format;
        const char* header;
    } rows[] = {
        {7, 1, "aspect=2 frame_rate=3"}, {11, 1, "aspect=2 frame_rate=3"}, {2, 1, "aspect=3 frame_rate=3"},
        {1, 0, "aspect=8 frame_rate=3"}, {2, 0, "aspect=3 frame_rate=3"},
    };
    // The same aspect value can give different header codes by format: aspect 1 becomes 8 under
    // format 0, while aspect 2 becomes 3 under both formats.
    for (const auto& row : rows) {
        MPEGStillEncoder encoder;
        encoder.width = 704;
        // Mode 1 with a width of 704 gives a height of 576, which matches the picture; a picture
        // of another size makes the encode fail, as a later test shows.
        encoder.SetVideoMode(1);
        encoder.aspect = row.aspect;
        encoder.format = row.format;
        // An assertion, because the dump below has no meaning without a finished file.
        ASSERT_EQ(EncodeOver(encoder, picture.get(), "a.m2v"), "no error");
        EXPECT_EQ(
            DumpStill(Bytes("a.m2v")).rfind(std::string("sequence_header size=704x576 ") + row.header, 0), 0u)
            << row.aspect;
    }
}

TEST_F(StillEncoderFile, RefusalsComeInOrderAndLeaveNoFile) {
    auto picture = SolidPicture(720, 480, 0, 0, 0);
    const std::string refused = "KV_X -19909 Parameters not set properly for encode ";
    const struct {
        int32_t videoMode, aspect, format, width;
        int8_t quality;
        std::string outcome;
    } rows[] = {
        {3, 3, 2, 720, 1, refused + "[incorrect video mode]"},
        {0, 1, 1, 720, 1, refused + "[incorrect video mode]"},
        {1, 3, 2, 720, 1, refused + "[incorrect aspect]"},
        {2, 0, 1, 720, 1, refused + "[incorrect aspect]"},
        {2, 1, 2, 720, 0, refused + "[incorrect format]"},
        {2, 1, -1, 720, 1, refused + "[incorrect format]"},
        {2, 1, 1, 720, 0, "KV_X -1 incorrect quality []"},
        {2, 1, 1, 720, 32, "KV_X -1 incorrect quality []"},
        // The frame encoder's refusal of the mode: nothing is encoded at its former size.
        {2, 1, 0, 720, 1, "KV_X -1 Illegal mode and size for DVD. []"},
        {2, 1, 1, 640, 1, "KV_X -1 Illegal mode and size for DVD. []"},
        {2, 2, 1, 352, 1, "KV_X -1 Illegal mode and size for DVD. []"},
    };
    // Several rows hold more than one fault, which fixes the order of the checks. The first row
    // has a bad mode, aspect and format and names the mode; the row with format 2 and quality 0
    // names the format. Quality is refused at 0 and at 32, just outside its range.
    for (const auto& row : rows) {
        MPEGStillEncoder encoder;
        // The fields are written directly instead of through SetVideoMode, so a bad mode such as 3
        // reaches EncodeFile together with a height chosen here.
        encoder.videoMode = row.videoMode;
        encoder.aspect = row.aspect;
        encoder.format = row.format;
        encoder.width = row.width;
        encoder.height = row.width == 352 ? 240 : 480;
        encoder.quality = row.quality;
        ProgressLog log;
        EXPECT_EQ(EncodeOver(encoder, picture.get(), "r.m2v", &log), row.outcome);
        // A refusal also costs the caller the older file: it is gone although nothing was encoded.
        EXPECT_FALSE(Exists(File("r.m2v"))) << row.outcome;
        // The report of 10 comes before the parameters are checked and the one of 30 after, so a
        // refused encode shows just the first.
        EXPECT_EQ(log.done, std::vector<int64_t>{10});
    }
}

TEST_F(StillEncoderFile, CancelAtTenOrThirtyLeavesNoFile) {
    auto picture = SolidPicture(720, 480, 0, 0, 0);
    for (const int64_t at : {10, 30}) {
        MPEGStillEncoder encoder;
        ProgressLog log;
        log.cancelAt = at;
        EXPECT_EQ(EncodeOver(encoder, picture.get(), "c.m2v", &log), "KV_X -19012  User canceled []");
        // The value that was answered with a cancel is the last one reported, so the encoder stops
        // at once and does not go on to 100.
        EXPECT_EQ(log.done.back(), at);
        EXPECT_FALSE(Exists(File("c.m2v")));
    }
    // The answer at 100 is not looked at.
    MPEGStillEncoder encoder;
    ProgressLog log;
    log.cancelAt = 100;
    EXPECT_EQ(EncodeOver(encoder, picture.get(), "c.m2v", &log), "no error");
    EXPECT_TRUE(Exists(File("c.m2v")));
}

TEST_F(StillEncoderFile, FailedEncodesRaiseTheResultAndRemoveTheFile) {
    MPEGStillEncoder encoder;
    // The encoder still has its default size of 720x480, so this 352x240 picture does not fit and
    // the encode fails after the parameter checks have passed.
    auto small = SolidPicture(352, 240, 0, 0, 0);
    EXPECT_EQ(EncodeOver(encoder, small.get(), "f.m2v"), "KV_X -1  Error encoding still. []");
    EXPECT_FALSE(Exists(File("f.m2v")));
    // A null picture ends in the same error as one of the wrong size. The same encoder object is
    // used for all three failures, so an earlier failure does not change the later results.
    EXPECT_EQ(EncodeOver(encoder, nullptr, "f.m2v"), "KV_X -1  Error encoding still. []");
    EXPECT_FALSE(Exists(File("f.m2v")));
    auto picture = SolidPicture(720, 480, 0, 0, 0);
    // The directory "no" does not exist, so the output cannot be created there; that too comes out
    // as the general encoding error.
    EXPECT_EQ(
        Raised([&] { encoder.EncodeFile(FileSpec(File("no/f.m2v")), picture.get(), nullptr, nullptr); }),
        "KV_X -1  Error encoding still. []");
}

// Encode does nothing but keep the callback and its user data in the base class's members, which
// is what ReportProgress reads. The forwarding can so be tested without a stream.
class CountingEncoder : public StreamEncoder {
public:
    void Encode(const FileSpec&, const FileSpec&, StreamEncodeProgressProc progress,
                void* userData) override {
        progress_ = progress;
        userData_ = userData;
    }
};

TEST(StreamEncoder, ReportForwardsToTheCallbackWidenedAndAnswersZeroWithoutOne) {
    CountingEncoder encoder;
    // Encode has not run yet, so there is no callback to ask and the answer is 0, meaning go on.
    EXPECT_EQ(StreamEncoder::ReportProgress(5, 10, encoder), 0);
    ProgressLog log;
    // The largest 32-bit value serves as the trigger, so the test also covers the upper end of
    // what is widened to 64 bits.
    log.cancelAt = 2147483647;
    encoder.Encode(
        FileSpec(), FileSpec(),
        [](int64_t done, int64_t total, void* user) -> int32_t {
            // LogProgress cannot be used here because it insists on a total of 100. Each call
            // stores the done value and then the total, so the log holds pairs.
            auto* seen = static_cast<ProgressLog*>(user);
            seen->done.push_back(done);
            seen->done.push_back(total);
            return done == seen->cancelAt ? 7 : 0;
        },
        &log);
    EXPECT_EQ(StreamEncoder::ReportProgress(3, 100, encoder), 0);
    // The callback's 7 comes back unchanged instead of being reduced to 1, and the total of -1
    // keeps its sign when widened.
    EXPECT_EQ(StreamEncoder::ReportProgress(2147483647, -1, encoder), 7);
    EXPECT_EQ(log.done, (std::vector<int64_t>{3, 100, 2147483647, -1}));
}

class FileDeleterTest : public stilltest::StillTest {};

TEST_F(FileDeleterTest, DeletesTheFileAndSwallowsEveryError) {
    WriteBytes(File("x.tmp"), "x");
    { FileDeleter deleter(File("x.tmp")); }
    // The deleter on the line above went out of scope at its closing brace, and its destructor
    // removed the file.
    EXPECT_FALSE(Exists(File("x.tmp")));
    { FileDeleter missing(File("x.tmp")); }
    { FileDeleter nowhere("Q:\\no\\such\\drive.tmp"); }
    { FileDeleter empty(""); }
    // A file that no deleter names stays, so the missing file above is the deleter's work and not
    // a fault in how the test looks for files.
    WriteBytes(File("kept.tmp"), "x");
    EXPECT_TRUE(Exists(File("kept.tmp")));
}

} // namespace mpegstill_test
