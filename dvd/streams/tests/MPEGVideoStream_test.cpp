// The MPEG video stream base: data availability, average bit rate, encoder parameters, field
// duration, and the field, second and tick conversions of the video streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "dvd/streams/MPEGVideoStream.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using streamobj::FilesTest;
using streamobj::MakeSession;
using streamobj::SetPartFile;
using streamobj::Summary;

// The code of the error the call raised ('DVer' or 'KVer'), 0 when none.
template <class Call> int32_t VideoErrorOf(Call&& call) {
    try {
        call();
    } catch (const KV_X& error) {
        // The number is what the tests compare. A call that raises nothing falls through to the 0
        // below.
        return error.GetError();
    }
    return 0;
}

using MPEGVideoStreamTest = FilesTest;

TEST_F(MPEGVideoStreamTest, DataIsAvailableOnlyWithAnExistingSourceFile) {
    Summary summary;
    summary.AddStream(1, 0x10003);
    SetPartFile(summary.AddStream(2, 0x10003), File("there.mpg"), Folder());
    // The record names gone.mpg but the test writes no such file. Having a source entry is
    // therefore not enough for data to be available.
    SetPartFile(summary.AddStream(3, 0x10003), File("gone.mpg"), Folder());
    WriteBytes(File("there.mpg"), "0123456789");
    CountedPtr<DVDBaseSession> session = MakeSession(summary, Folder());
    MPEGVideoStream none(session, 1);
    MPEGVideoStream there(session, 2);
    MPEGVideoStream gone(session, 3);
    EXPECT_FALSE(none.IsDataAvailable());
    EXPECT_TRUE(there.IsDataAvailable());
    EXPECT_FALSE(gone.IsDataAvailable()); // a proxy: its file does not resolve
    // The extension is taken from the source file's name and comes without the dot.
    EXPECT_EQ(there.GetDataFileExtension(), "mpg");
    // The motion streams' copy of encoder parameters does nothing; the base's clone is its class.
    MPEGMotionVideoStream motion(session, 2);
    std::unique_ptr<DVDBaseStream> copy(motion.Clone());
    // The cast succeeds if Clone built the derived class. A clone made by the base class would
    // give null here.
    EXPECT_NE(dynamic_cast<MPEGMotionVideoStream*>(copy.get()), nullptr);
    EXPECT_TRUE(copy->IsDataAvailable());
}

// One case for the average rate, which is size x 8 / duration in bits per second, rounded to the
// nearest whole number.
struct RateRow {
    const char* what;
    bool sourceFile;
    uint64_t size;
    double duration;
    int64_t rate;
};

// In the first row 1000000 bytes x 8 / 8 s gives 1000000. The last three rows each lack something
// the division needs, and must answer 0 instead of raising or dividing by zero.
const RateRow kRates[] = {
    {"1 MB over 8 s", true, 1000000, 8.0, 1000000},
    {"rounded to the nearest", true, 1, 3.0, 3}, // 8 / 3 = 2.67
    {"no source file, whatever the size", false, 5000000, 2.0, 0},
    {"a source file of 0 bytes", true, 0, 10.0, 0},
    {"a duration of 0", true, 1000, 0.0, 0},
};

TEST_F(MPEGVideoStreamTest, AverageBitRateIsTheSizeOverTheDuration) {
    for (const RateRow& row : kRates) {
        SCOPED_TRACE(row.what);
        Summary summary;
        Stream::StreamFileEditor file = summary.AddStream(1, 0x10003, "clip", row.duration);
        if (row.sourceFile) SetPartFile(file, File("clip.mpg"), Folder());
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        // The editor works on the same record the duration went into, so size and duration are
        // both stored before the session is made.
        info.SetSize(row.size);
        MPEGVideoStream stream(MakeSession(summary, Folder()), 1);
        EXPECT_EQ(stream.GetAverageBitRate(), row.rate);
    }
}

TEST_F(MPEGVideoStreamTest, ASizeBeyondTheSigned64BitRangeIsRefused) {
    Summary summary;
    Stream::StreamFileEditor file = summary.AddStream(1, 0x10003, "clip", 1.0);
    // The source file is needed here: without one the rate is 0 whatever the size, as the table
    // above shows, and the refusal would not be reached.
    SetPartFile(file, File("clip.mpg"), Folder());
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    // 2^63 is one more than the largest signed 64-bit number. Converted without a check it would
    // become negative, so the stream raises -19022.
    info.SetSize(uint64_t{1} << 63);
    MPEGVideoStream stream(MakeSession(summary, Folder()), 1);
    EXPECT_EQ(VideoErrorOf([&] { stream.GetAverageBitRate(); }), -19022);
}

TEST_F(MPEGVideoStreamTest, EncoderParamsAreTheStreamFilesVideoParameters) {
    Summary summary;
    Stream::StreamFileEditor file = summary.AddStream(1, 0x10001);
    MPEGVideoStream stream(MakeSession(summary, Folder()), 1);
    EditorBase& params = stream.GetEncoderParams();
    // The method returns the general editor type. The cast shows that a video stream hands out the
    // video parameters.
    auto* video = dynamic_cast<Stream::MPVEPARAMEditor*>(&params);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->IsValid());
    video->SetMPVPARAMSTART(1.5);
    Stream::MPVEPARAMEditor stored;
    // The value is read back through the stream file and not through the stream, which shows that
    // the editor writes to the stored record and not to a copy.
    EXPECT_EQ(file.GetMPEGVideoParams(stored).GetMPVPARAMSTART(), 1.5);
    // A clone has its own editor over the same record.
    std::unique_ptr<DVDBaseStream> copy(stream.Clone());
    // Different addresses but the same value below: each stream object owns its editor, and both
    // editors reach one record.
    EXPECT_NE(&copy->GetEncoderParams(), &params);
    EXPECT_EQ(dynamic_cast<Stream::MPVEPARAMEditor&>(copy->GetEncoderParams()).GetMPVPARAMSTART(), 1.5);
}

TEST_F(MPEGVideoStreamTest, FieldDurationIsHalfAFrame) {
    struct Row {
        double frameRate;
        double field;
    };
    // A field is 1 / (2 x frame rate): 25 frames a second give 0.02 s. A rate of 0 means no field
    // duration and gives 0, not infinity.
    const Row rows[] = {{25.0, 0.02}, {29.97, 1.0 / 59.94}, {0.0, 0.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frameRate);
        Summary summary;
        Stream::StreamFileEditor file = summary.AddStream(1, 0x10003);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        info.SetFrameRate(row.frameRate);
        MPEGVideoStream stream(MakeSession(summary, Folder()), 1);
        EXPECT_DOUBLE_EQ(stream.GetFieldDuration(), row.field);
    }
}

TEST_F(MPEGVideoStreamTest, BytesAtBitRateEstimatesFromTheStoredRate) {
    Summary summary;
    Stream::StreamFileEditor file = summary.AddStream(1, 0x10003);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    info.SetBitRate(8000000);
    MPEGVideoStream stream(MakeSession(summary, Folder()), 1);
    // 8000000 bits a second for 2 s is 16000000 bits, or 2000000 bytes.
    EXPECT_EQ(BytesAtBitRate(stream, 2.0), 2000000u);
    EXPECT_EQ(BytesAtBitRate(stream, 0.0000011), 1u); // 1.1 bytes, truncated
    // Negative and not-a-number durations must be caught before the conversion to an unsigned
    // size, which has no defined result for them.
    EXPECT_EQ(BytesAtBitRate(stream, -1.0), 0u);
    EXPECT_EQ(BytesAtBitRate(stream, std::nan("")), 0u);
}

TEST(MPEGVideoTime, FieldsSecondsAndTicks) {
    // These are exact comparisons of doubles, so the functions must produce precisely these values
    // and not merely close ones.
    EXPECT_EQ(FieldDuration(kVideoFormatNTSC), 0.01668333333333333);
    EXPECT_EQ(FieldDuration(kVideoFormatPAL), 0.02);
    EXPECT_EQ(FieldDuration(kVideoFormatUndetermined), 0.0);
    EXPECT_EQ(SecondsToFields(0.5, kVideoFormatPAL), 25);
    // Half a second holds 0.5 x 59.94 = 29.97 fields. Truncation would give 29, which is why the
    // function rounds.
    EXPECT_EQ(SecondsToFields(0.5, kVideoFormatNTSC), 30); // 29.97 rounded
    EXPECT_EQ(SecondsToFields(0.5, 2), 0);
    EXPECT_EQ(SecondsToFields(std::nan(""), kVideoFormatPAL), 0);
    // The product does not fit an integer. It gives 0, like the not-a-number case above and an
    // unknown format.
    EXPECT_EQ(SecondsToFields(1e300, kVideoFormatPAL), 0);
    EXPECT_DOUBLE_EQ(FieldsToSeconds(60, kVideoFormatNTSC), 1.001);
    EXPECT_EQ(FieldsToSeconds(60, 7), 0.0);
    // Ticks run at 27 MHz: 27027000 / 27000000 = 1.001 s. Negative tick counts keep their sign.
    EXPECT_EQ(TicksToSeconds(27027000), 1.001);
    EXPECT_EQ(TicksToSeconds(-13500000), -0.5);
}

TEST(MPEGVideoTime, TheAccessUnitRecordStartsEmpty) {
    const VideoAccessUnit unit;
    EXPECT_EQ(unit.classType, 0u);
    EXPECT_EQ(unit.presentationTime, 0.0);
    EXPECT_EQ(unit.bytePosition, 0u);
    // The marker for an unknown position is not 0, because 0 is a real place at the start of a
    // file. A fresh record holds 0, so code that does not know a position has to store the marker
    // itself.
    EXPECT_EQ(VideoAccessUnit::kUnknownPosition, 0xDEADBEEFDEADBEEFull);
}

} // namespace
