// The MPEG video stream over header containers on an ffmpeg-made MPEG-2 file: import and navigation
// build, pictures against ffprobe, read bytes against the file, entry points, cursors across a close,
// file ranges, sizes, and the refusals of bad imports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/operations/streams/SequenceHeaderCheck.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/streams/MPEGVideoStreamAVTree.h"
#include "dvd/streams/MPVEncoderStream.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace avtree_stream_tests {

using streamobj::MakeSession;
using streamobj::SetPartFile;
using streamobj::Summary;

// Runs the call and turns a thrown KV_X into its number, so a refusal can be compared in one
// expectation. A call that returns normally gives 0. An exception of another type passes through
// and fails the test in gtest. The encoder tests further down borrow this helper.
template <class Call> int32_t AVTreeErrorOf(Call&& call) {
    try {
        call();
    } catch (const KV_X& error) {
        return error.GetError();
    }
    return 0;
}

// The file made once for the program: 2 s of 29.97 frames/s, GOPs of 15 with 2 B pictures, the end code
// appended; and the picture types ffprobe lists in display order.
struct AVTreeMedia {
    std::vector<uint8_t> m2v;
    std::vector<uint8_t> still;
    std::string types;
};

// The lambda runs on the first call and its result is kept for the rest of the program, so the
// encodes are paid for once. Failures are not reported here: the members stay empty and the
// fixture's SetUp turns that into a test failure.
const AVTreeMedia& Media() {
    static const AVTreeMedia media = [] {
        AVTreeMedia m;
        if (!mpegoutside::HaveTool("ffmpeg") || !mpegoutside::HaveTool("ffprobe")) return m;
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/avtree_media_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return m;
        const std::string folder = pattern;
        // Two seconds at 30000/1001 frames a second come to 60 pictures, the number the duration
        // checks below are built on.
        mpegoutside::Run(
            std::string(mpegoutside::Ffmpeg()) +
            "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 2 -c:v mpeg2video -threads 1 -g 15 -bf 2 "
            "-f mpeg2video '" +
            folder + "/x.m2v' 2>&1");
        mpegoutside::Run(
            std::string(mpegoutside::Ffmpeg()) +
            "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -frames:v 1 -c:v mpeg2video -threads 1 "
            "-f mpeg2video '" +
            folder + "/s.m2v' 2>&1");
        m.m2v = mpegoutside::ReadFile(folder + "/x.m2v");
        m.still = mpegoutside::ReadFile(folder + "/s.m2v");
        // A failed encode leaves an empty vector. It must stay empty, because the end code alone
        // would make it look like a file.
        for (auto* bytes : {&m.m2v, &m.still})
            if (!bytes->empty()) bytes->insert(bytes->end(), {0x00, 0x00, 0x01, 0xB7});
        // The file is written back with its end code so that ffprobe reads the same bytes the
        // tests import.
        mpegoutside::WriteFile(folder + "/x.m2v", m.m2v);
        m.types = mpegoutside::Run("ffprobe -v error -select_streams v -show_entries frame=pict_type -of "
                                   "default=nw=1:nk=1 '" +
                                   folder + "/x.m2v'");
        // ffprobe prints one letter per line. Without the newlines the string has one character
        // per picture, so its length is the picture count and its index the display position.
        m.types.erase(std::remove(m.types.begin(), m.types.end(), '\n'), m.types.end());
        // The bytes are held in memory by now, so the folder can go before any test runs.
        mpegoutside::Run("rm -rf '" + folder + "'");
        return m;
    }();
    return media;
}

// The tests share one pattern: write the bytes into the test folder, describe them in the summary,
// make a session from it and open a stream on that session. The summary and the session are
// members, so they outlive the stream a test holds locally.
class AVTreeStream : public streamobj::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // A fatal assertion in SetUp keeps the test body from running, so the bodies can rely on
        // the media being there.
        ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
        ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is not installed";
        ASSERT_GT(Media().m2v.size(), 10000u) << "ffmpeg made no video";
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteBytes(File(name), std::string(bytes.begin(), bytes.end()));
    }
    // A session with one stream of the class on the file, imported and (optionally) navigated.
    std::unique_ptr<MPEGVideoStreamAVTree> Import(const std::string& name, bool build = true) {
        // The stream's record and its part file are entered before the session is made from the
        // summary. The stream then opens by the same id, 1. Passing false for build stops after
        // the import, which lets a test look at the state before navigation exists.
        SetPartFile(summary.AddStream(1, 0x10001, "clip"), File(name), Folder());
        session = MakeSession(summary, Folder());
        auto stream = std::make_unique<MPEGVideoStreamAVTree>(session, 1);
        stream->UpdateFromSource(FileSpec(File(name)));
        if (build) stream->BuildNavigation(nullptr, nullptr);
        return stream;
    }

    Summary summary;
    CountedPtr<DVDBaseSession> session;
};

TEST_F(AVTreeStream, ImportAndNavigationMatchTheFile) {
    const std::vector<uint8_t>& bytes = Media().m2v;
    Write("x.m2v", bytes);
    // Import and build run between Start and Take, and no expectation is set on what was captured.
    debugcapture::Start();
    auto stream = Import("x.m2v", false);
    MemoryStream memory(bytes);
    // The two sides have opposite senses, hence the negation: the stream info says the headers are
    // missing, the check says they are there. The check runs over the bytes in memory, independent
    // of the import.
    EXPECT_EQ(stream->GetStreamInfo().GetMissingSeqHdr(), !HasSequenceHeaderBeforeGOPs(memory));
    stream->BuildNavigation(nullptr, nullptr);
    debugcapture::Take();
    // 60 pictures of 1001/30000 s each make 2.002 s.
    EXPECT_NEAR(stream->GetStreamInfo().GetDuration(), 60 * 1001.0 / 30000.0, 1e-9);
    EXPECT_EQ(stream->GetStreamInfo().GetSize(), bytes.size());
    // The containers went to the parameter data file named after the session folder.
    EXPECT_TRUE(Exists("T:\\work.dat"));

    // Every picture in file order; their bytes make up the file.
    ASSERT_TRUE(stream->SeekToTime(0));
    std::vector<VideoAccessUnit> pictures;
    std::vector<uint8_t> read;
    // The seek has already placed the cursor on the first picture, so the loop reads first and
    // steps afterwards. Stepping first would lose that picture.
    do {
        // The unit is copied because the pointer leads to the stream's current picture, and the
        // loop moves the stream on.
        const VideoAccessUnit unit = *stream->GetCurrentAccessUnit();
        EXPECT_EQ(unit.classType, 0x10001u);
        pictures.push_back(unit);
        std::vector<uint8_t> piece(unit.size);
        // This class answers 0 for success, where the MPEG-map stream answers the number of bytes.
        // The offset 0 counts from the current picture, which is why the same argument delivers
        // successive pieces of the file.
        ASSERT_EQ(stream->ReadData(piece.data(), unit.size, 0), 0);
        read.insert(read.end(), piece.begin(), piece.end());
    } while (stream->NextAccessUnit());
    // A second step at the end must be refused again, without wrapping round to the start.
    EXPECT_FALSE(stream->NextAccessUnit());
    EXPECT_TRUE(read == bytes) << read.size() << " bytes read of " << bytes.size();
    ASSERT_EQ(pictures.size(), Media().types.size());
    // The pictures were collected in file order, where a P picture precedes the B pictures shown
    // before it. ffprobe's list is in display order, so they are sorted by time before comparing.
    std::sort(pictures.begin(), pictures.end(), [](const VideoAccessUnit& a, const VideoAccessUnit& b) {
        return a.presentationTime < b.presentationTime;
    });
    std::string types;
    // Coding types 1, 2 and 3 pick I, P and B. The mask keeps the index within the four letters,
    // and a type of 0 gives a question mark that cannot match.
    for (const VideoAccessUnit& unit : pictures) types += "?IPB"[unit.codingType & 3];
    EXPECT_EQ(types, Media().types);
    // The first picture carries the sequence header and GOP header in front of it.
    ASSERT_TRUE(stream->SeekToTime(0));
    const VideoAccessUnit first = *stream->GetCurrentAccessUnit();
    EXPECT_EQ(first.bytePosition, 0u);
    EXPECT_EQ(first.hasGOPHeader, 1);
    EXPECT_EQ(first.gopHeaderOffset, 22u); // sequence header 12 + sequence extension 10
    // The 22 bytes of sequence headers plus the 8-byte GOP header make 30, the distance to the
    // picture's own start code.
    EXPECT_EQ(first.headerBytes, 30u);
    EXPECT_EQ(first.codingType, 1u);
    EXPECT_EQ(first.pictureStructure, 2u);
    // A read that runs past the end of the file delivers no silent short buffer.
    std::vector<uint8_t> tail(100);
    int64_t result = 0;
    // The cursor is on the first picture at byte 0, so the offset is also a file position. It lies
    // 50 bytes before the end while 100 are asked for. Either an exception or a nonzero result is
    // accepted.
    const int32_t raised =
        AVTreeErrorOf([&] { result = stream->ReadData(tail.data(), 100, int64_t(bytes.size()) - 50); });
    EXPECT_TRUE(raised == -16072 || result != 0) << raised << " " << result;
    stream->CloseData();
    stream->CloseNavigation();
}

TEST_F(AVTreeStream, EntryPointsPreferTheEarlierOnATie) {
    Write("x.m2v", Media().m2v);
    debugcapture::Start();
    auto stream = Import("x.m2v");
    debugcapture::Take();
    stream->OpenNavigation();
    // The list ends with a sentinel, so the last real entry is at size() - 2. At least four items
    // are needed because entry 3 is read below as the end of entry 2.
    const auto& entries = stream->GetNavigationParams().GetSeqHeaders(false).Units();
    ASSERT_GE(entries.size(), 4u);
    // The sort keys count fields, and a field of this video lasts 1001/60000 s. A key times this
    // value is a time in seconds.
    const double field = 1001.0 / 60000.0;
    const uint32_t k1 = entries[1].sort.key;
    const uint32_t k2 = entries[2].sort.key;
    // An even key makes k1 / 2 an exact midpoint. With a key of 30, for example, field 15 is the
    // tie and gives entry 0, while field 16 is nearer to entry 1.
    ASSERT_EQ(k1 % 2, 0u);
    EXPECT_EQ(stream->FindEntryPoint(0)->sort.key, 0u);
    // Halfway between two entries: the earlier one (an MPEG-map stream takes the later).
    EXPECT_EQ(stream->FindEntryPoint(k1 / 2 * field)->sort.key, 0u);
    EXPECT_EQ(stream->FindEntryPoint((k1 / 2 + 1) * field)->sort.key, k1);
    EXPECT_EQ(stream->FindEntryPoint(k1 * field)->sort.key, k1);
    // After the end: the last real entry, never the sentinel.
    EXPECT_EQ(stream->FindEntryPoint(100)->sort.key, entries[entries.size() - 2].sort.key);
    double reached = -1;
    // The extra 0.01 s is less than one field (about 0.0167 s), so entry 2 stays the nearest. The
    // second argument returns the time really reached, which is the entry's and not the one asked
    // for.
    EXPECT_TRUE(stream->SeekToTimeEx(k2 * field + 0.01, reached));
    EXPECT_NEAR(reached, k2 * field, 1e-9);
    const VideoAccessUnit gopUnit = *stream->GetCurrentGOP();
    EXPECT_EQ(gopUnit.hasGOPHeader, 1);
    // An entry has no length of its own here: duration and size both come out as differences to
    // the following entry.
    EXPECT_NEAR(gopUnit.duration, (entries[3].sort.key - k2) * field, 1e-9);
    EXPECT_EQ(gopUnit.size, entries[3].sort.offset - entries[2].sort.offset);
    EXPECT_EQ(stream->GetCurrentOffset(), gopUnit.bytePosition);
    while (stream->NextGOP()) {
    }
    // The failed step leaves the cursor on the last real entry and does not move it to the
    // sentinel.
    EXPECT_NEAR(stream->GetCurrentGOP()->presentationTime, entries[entries.size() - 2].sort.key * field,
                1e-9);
    EXPECT_TRUE(stream->PrevGOP());
    const double entry1 = k1 * field;

    // Cursors survive a close and reopen of navigation.
    ASSERT_TRUE(stream->SeekToTime(entry1));
    // One step past the entry makes the picture and its GOP start at different bytes, so the two
    // cursors are checked separately after the reopen.
    ASSERT_TRUE(stream->NextAccessUnit());
    const VideoAccessUnit picture = *stream->GetCurrentAccessUnit();
    const VideoAccessUnit entry = *stream->GetCurrentGOP();
    stream->CloseNavigation();
    stream->OpenNavigation();
    EXPECT_EQ(stream->GetCurrentAccessUnit()->bytePosition, picture.bytePosition);
    EXPECT_EQ(stream->GetCurrentGOP()->bytePosition, entry.bytePosition);
}

TEST_F(AVTreeStream, WriteRangeAndSizes) {
    const std::vector<uint8_t>& bytes = Media().m2v;
    Write("x.m2v", bytes);
    debugcapture::Start();
    auto stream = Import("x.m2v");
    debugcapture::Take();
    multi_rt_stream out(false);
    // The end is passed by reference and comes back changed: 0 asks for everything up to the end
    // and returns as the stream's duration.
    double end = 0;
    stream->WriteRange(out, 0, end);
    EXPECT_NEAR(end, stream->GetDuration(), 1e-12);
    // Ten spare bytes let surplus output show up as a larger count. A buffer of the exact size
    // would hide it.
    std::vector<uint8_t> copy(bytes.size() + 10);
    uint32_t got = 0;
    (void)out.Read(copy.data(), uint32_t(copy.size()), &got);
    copy.resize(got);
    EXPECT_TRUE(copy == bytes) << got;

    EXPECT_EQ(stream->GetSize(false), bytes.size());
    EXPECT_EQ(stream->GetSizeBetween(0, stream->GetStreamInfo().GetDuration(), false), bytes.size());
    // A start after the end gives 0, so the unsigned difference cannot wrap to a huge size.
    EXPECT_EQ(stream->GetSizeBetween(1, 0.5, false), 0u);
    stream->OpenNavigation();
    const auto& entries = stream->GetNavigationParams().GetSeqHeaders(false).Units();
    const double field = 1001.0 / 60000.0;
    // Between two entry times the size is the distance between the entries' file offsets.
    EXPECT_EQ(stream->GetSizeBetween(entries[1].sort.key * field, entries[2].sort.key * field, false),
              entries[2].sort.offset - entries[1].sort.offset);
    EXPECT_EQ(AVTreeErrorOf([&] { stream->SetLine21Data(1, "", 0.0, 0, "", 0.0); }), -19010);
}

TEST_F(AVTreeStream, VideoFormatComesFromTheTVSystem) {
    summary.AddStream(1, 0x10001, "pal");
    summary.AddStream(2, 0x10001, "none");
    // GetStreamInfo ties the editor to stream 3's record, so the TV system is stored in the
    // summary before the session is made. Stream 1 is set through its own stream object instead,
    // after construction.
    Stream::StreamInfoEditor info;
    summary.AddStream(3, 0x10001, "ntsc").GetStreamInfo(info);
    info.SetTVSystem(static_cast<eVideoFormatType>(2));
    session = MakeSession(summary, Folder());
    MPEGVideoStreamAVTree palStream(session, 1);
    palStream.GetStreamInfo().SetTVSystem(static_cast<eVideoFormatType>(1));
    EXPECT_EQ(palStream.GetVideoFormat(), kVideoFormatPAL);
    MPEGVideoStreamAVTree none(session, 2);
    // Stream 2 got no TV system, and the query raises -19007 instead of falling back to a default
    // format.
    EXPECT_EQ(AVTreeErrorOf([&] { none.GetVideoFormat(); }), -19007);
    EXPECT_EQ(MPEGVideoStreamAVTree(session, 3).GetVideoFormat(), kVideoFormatNTSC);
    // Without a source file the size is estimated from the bit rate, and nothing is open to read.
    EXPECT_EQ(none.GetSize(false), 0u);
    EXPECT_FALSE(none.IsDataAvailable());
    EXPECT_NE(AVTreeErrorOf([&] {
                  char b[4];
                  none.ReadData(b, 4, 0);
              }),
              0);
}

TEST_F(AVTreeStream, BadImportsAreRefused) {
    // A still picture imported as video.
    Write("s.m2v", Media().still);
    debugcapture::Start();
    {
        SetPartFile(summary.AddStream(1, 0x10001, "still"), File("s.m2v"), Folder());
        session = MakeSession(summary, Folder());
        MPEGVideoStreamAVTree stream(session, 1);
        // The file holds a single picture, and the import itself refuses it with -19931, before
        // any navigation is built.
        EXPECT_EQ(AVTreeErrorOf([&] { stream.UpdateFromSource(FileSpec(File("s.m2v"))); }), -19931);
    }
    // A bit_rate_value of 0 gives no duration estimate instead of a division by zero.
    std::vector<uint8_t> zeroRate = Media().m2v;
    // The sequence header starts at byte 0. Its 18-bit bit_rate_value fills bytes 8 and 9 and the
    // top two bits of byte 10. The mask 0x3F clears those two bits and keeps the other fields that
    // share the byte.
    zeroRate[8] = 0;
    zeroRate[9] = 0;
    zeroRate[10] = uint8_t(zeroRate[10] & 0x3F);
    Write("z.m2v", zeroRate);
    {
        SetPartFile(summary.AddStream(2, 0x10001, "zero"), File("z.m2v"), Folder());
        // The session is made again because the second stream was added to the summary after the
        // first one had been made.
        session = MakeSession(summary, Folder());
        MPEGVideoStreamAVTree stream(session, 2);
        stream.UpdateFromSource(FileSpec(File("z.m2v")));
        EXPECT_EQ(stream.GetStreamInfo().GetDuration(), 0.0);
    }
    debugcapture::Take();
}

} // namespace avtree_stream_tests

namespace encoder_stream_tests {
namespace {

using avtree_stream_tests::AVTreeErrorOf;
using streamobj::MakeSession;
using streamobj::SetPartFile;
using streamobj::Summary;

// An encoder stream of a fixed duration.
class FixedEncoderStream : public MPVEncoderStream {
public:
    // The given length takes the place of a real encode, so the size estimate can be checked
    // without a file.
    FixedEncoderStream(const CountedPtr<DVDBaseSession>& session, uint32_t id, double seconds)
        : MPVEncoderStream(session, id), seconds_(seconds) {}
    double GetDuration() override { return seconds_; }

private:
    double seconds_;
};

using EncoderStream = streamobj::FilesTest;

TEST_F(EncoderStream, EstimateIsTenMegabytesPlusTenKilobytesASecond) {
    Summary summary;
    summary.AddStream(1, 0x10002, "clip");
    CountedPtr<DVDBaseSession> session = MakeSession(summary, Folder());
    // 10 x 1048576 bytes plus 60 x 10240 bytes is 11100160. A duration of 0 leaves the fixed part,
    // 10485760.
    EXPECT_EQ(FixedEncoderStream(session, 1, 60).GetEstimatedFileSize(), 11100160u);
    EXPECT_EQ(FixedEncoderStream(session, 1, 0).GetEstimatedFileSize(), 10485760u);
    // Without an encoded file and without sources: no duration yet.
    MPVEncoderStream plain(session, 1);
    EXPECT_EQ(plain.GetDuration(), 0.0);
    // Asking for the thumbnail file raises -19019 while there is none; AreThumbsEncoded answers
    // the same question without raising.
    EXPECT_EQ(AVTreeErrorOf([&] { plain.GetThumbFile(); }), -19019);
    EXPECT_FALSE(plain.AreThumbsEncoded());
}

// A stream name, and the name of the temporary file that CreateTempFile derives from it in the
// session folder.
struct ProbeCase {
    const char* name;
    const char* probe;
};

TEST_F(EncoderStream, TempFileProbeNeverTouchesAnExistingFile) {
    const ProbeCase cases[] = {
        {"my.movie.take", "my_movie_take.tmp"},
        {"a.name.of.forty.characters.for.the.probe", "a_name_of_forty_characters_.tmp"},
        {"..\\up/and.away", "___up_and_away.tmp"},
    };
    uint32_t id = 0;
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Summary summary;
        summary.AddStream(++id, 0x10002, c.name);
        CountedPtr<DVDBaseSession> session = MakeSession(summary, Folder());
        FixedEncoderStream stream(session, id, 1);
        // Success leaves nothing behind: the file is gone again when the call returns.
        EXPECT_TRUE(stream.CreateTempFile());
        EXPECT_FALSE(Exists(File(c.probe)));
        // A file of that name now exists. The call must report false and leave the contents as
        // they were.
        WriteBytes(File(c.probe), "keep me");
        EXPECT_FALSE(stream.CreateTempFile());
        EXPECT_EQ(ReadBytes(File(c.probe)), "keep me");
    }
}

// Derived to reuse the ffmpeg check, the Write helper and the summary and session members. The
// separate name gives these tests their own suite.
class EncoderStreamFile : public avtree_stream_tests::AVTreeStream {};

TEST_F(EncoderStreamFile, EncodedFileGivesDurationAndWriteRangeIsRefused) {
    Write("e.m2v", avtree_stream_tests::Media().m2v);
    SetPartFile(summary.AddStream(1, 0x10002, "enc"), File("e.m2v"), Folder());
    session = MakeSession(summary, Folder());
    DVDStream handle;
    session->MakeStream(session, 1, handle);
    // The session picks the stream class from the record's class type, and 0x10002 must give the
    // encoder stream.
    ASSERT_NE(dynamic_cast<MPVEncoderStream*>(handle.Get()), nullptr);
    MPVEncoderStream stream(session, 1);
    debugcapture::Start();
    stream.UpdateFromSource(FileSpec(File("e.m2v")));
    stream.BuildNavigation(nullptr, nullptr);
    debugcapture::Take();
    EXPECT_NEAR(stream.GetDuration(), 60 * 1001.0 / 30000.0, 1e-9);
    multi_rt_stream out(false);
    double end = 0;
    // Import and navigation work as for a plain video stream, yet copying a range is refused with
    // -19010 although the encoded file exists.
    EXPECT_EQ(AVTreeErrorOf([&] { stream.WriteRange(out, 0, end); }), -19010);
}

} // namespace
} // namespace encoder_stream_tests
