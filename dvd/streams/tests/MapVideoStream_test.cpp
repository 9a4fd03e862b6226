// MPEG video and audio over an MPEG map: a program stream made by ffmpeg is mapped by the map builder,
// and the streams' pictures, frames and bytes are checked against ffprobe and ffmpeg's copies of the
// elementary streams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/streams/AudioStreamMPEGMap.h"
#include "dvd/streams/MPEGVideoStreamMPEGMap.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/streams/tests/WavTestTools.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Media made once for the whole program: a.mpg (2 s of 25 Hz MPEG-2 video, GOPs of 12 with two B
// pictures, and 44.1 kHz 128 kbit/s mp2) with v.m2v and a.mp2, ffmpeg's copies of its two streams;
// d.vob (1 s of DVD video with 48 kHz AC-3 and LPCM) with d.ac3, the copy of its AC-3 stream.
struct MapVideoMedia {
    // Stays empty until mkdtemp has succeeded. The destructor relies on that to tell whether there
    // is anything to remove.
    std::filesystem::path folder;
    // Empty when the media are complete, otherwise the reason. The tests compare it with an empty
    // string, so the reason appears in their failure message.
    std::string error;

    // Stops at the first failure and records it instead of throwing, so each test that needs the
    // media can report the cause.
    MapVideoMedia() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mapvideoXXXXXX").string();
        // mkdtemp replaces the X characters inside the string's own buffer, so the folder name can
        // be taken from the same string afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            error = "no temporary folder";
            return;
        }
        folder = pattern;
        if (!outsidetool::InUsrBin("ffmpeg")) {
            error = "ffmpeg is not installed";
            return;
        }
        // All file names in the command are relative, so both ffmpeg runs have to start in the
        // media folder.
        const std::string cd = "cd '" + folder.string() + "' && ";
        int status = 0;
        // One run makes both files (each from its own sources), one more takes out the streams.
        outsidetool::Run(
            cd + "ffmpeg -v error -y -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i "
                 "sine=frequency=440:sample_rate=44100 -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i "
                 "sine=frequency=440:sample_rate=48000 -map 0:v -map 1:a -t 2 -c:v mpeg2video -threads 1 -g "
                 "12 -bf 2 "
                 "-b:v 1M -c:a mp2 -b:a 128k -ar 44100 -f mpeg a.mpg -t 1 -map 2:v -map 3:a -map 3:a "
                 "-c:v mpeg2video -threads 1 -g 12 -b:v 2M -c:a:0 ac3 -b:a:0 192k -c:a:1 pcm_dvd -ac 2 -f "
                 "dvd d.vob "
                 ">/dev/null 2>&1 && "
                 "ffmpeg -v error -y -i a.mpg -i d.vob -map 0:v -c copy -f mpeg2video v.m2v "
                 "-map 0:a:0 -c copy -f mp2 a.mp2 -map 1:a:0 -c copy -f ac3 d.ac3 >/dev/null 2>&1",
            &status);
        // The two runs are joined with &&, so a failure of either one gives a nonzero status.
        if (status != 0) error = "ffmpeg failed";
    }
    ~MapVideoMedia() {
        // The overload with an error code does not throw, which matters in a destructor that runs
        // at program exit.
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    std::string Bytes(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
};

// The static is built on the first call and destroyed at exit, so the encoding time is spent once
// and the folder is removed at the end.
const MapVideoMedia& MapMedia() {
    static const MapVideoMedia media;
    return media;
}

// A session where one of the made media files was imported through the map builder.
class MapImportTest : public streamobj::FilesTest {
protected:
    void Import(const char* name) {
        // A fatal assertion leaves Import early with no session made, so the helpers below have
        // nothing to find.
        ASSERT_EQ(MapMedia().error, "");
        // The media file is copied into the test's own folder, so the shared original stays
        // untouched.
        WriteBytes(File(name), MapMedia().Bytes(name));
        MPEGMapBuilder builder(summary_.editor);
        builder.ParseFile(FileSpec(File(name)), Tickler());
        // The session comes last because the builder must first have entered the stream files in
        // the summary.
        session_ = streamobj::MakeSession(summary_, Folder());
    }
    // The stream object of the first stream file of that class.
    std::unique_ptr<DVDBaseStream> StreamOfClass(uint32_t classType) {
        // Walks the stream files in order and makes a stream for the first one whose class type
        // fits. The maker returns a bare pointer, which the result takes over. No match gives
        // null.
        auto files = summary_.editor.GetStreamFileArray();
        for (uint32_t i = 0; i < files.GetCount(); ++i) {
            Stream::StreamFileEditor file = files.GetAt(i);
            Stream::StreamInfoEditor info;
            file.GetStreamInfo(info);
            if (static_cast<uint32_t>(info.GetStreamClassType()) == classType)
                return std::unique_ptr<DVDBaseStream>(
                    DVDBaseSession::FindStreamMaker(classType)(session_, file.GetUniqueID()));
        }
        return nullptr;
    }

    // The session works on the records behind this summary. A test can therefore change a map
    // entry after Import and see the stream use it, or see what the stream wrote back.
    streamobj::Summary summary_;
    CountedPtr<DVDBaseSession> session_;
};

class MapVideoStreamTest : public MapImportTest {
protected:
    void SetUp() override {
        MapImportTest::SetUp();
        Import("a.mpg");
    }
    std::unique_ptr<MPEGVideoStreamMPEGMap> Video() {
        // A non-fatal check is used because gtest's fatal ones need a void function. Callers must
        // test the result themselves: a stream of another class, or none, comes back as null.
        std::unique_ptr<DVDBaseStream> stream = StreamOfClass(0x10003);
        EXPECT_NE(stream, nullptr);
        return std::unique_ptr<MPEGVideoStreamMPEGMap>(
            dynamic_cast<MPEGVideoStreamMPEGMap*>(stream.release()));
    }
    // Returns the map entries of the first stream file of that class, or an array with no entries
    // if there is none. The tests use them as the reference for what the stream reports.
    Stream::EntryArray Entries(uint32_t classType) {
        auto files = summary_.editor.GetStreamFileArray();
        for (uint32_t i = 0; i < files.GetCount(); ++i) {
            Stream::StreamFileEditor file = files.GetAt(i);
            Stream::StreamInfoEditor info;
            file.GetStreamInfo(info);
            if (static_cast<uint32_t>(info.GetStreamClassType()) != classType) continue;
            Stream::MPEGMapEditor map;
            file.GetMPEGMap(map);
            return map.GetEntryPoints();
        }
        return Stream::EntryArray();
    }
};

// An unexpected coding type becomes a question mark, which cannot match a letter from ffprobe.
const char* MapPictureType(uint32_t codingType) {
    return codingType == 1 ? "I" : codingType == 2 ? "P" : codingType == 3 ? "B" : "?";
}

TEST_F(MapVideoStreamTest, PicturesInDisplayOrderMatchFfprobeAndTheirBytesAreTheVideoStream) {
    auto video = Video();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->SeekToTime(0.0));
    std::vector<VideoAccessUnit> units;
    std::string bytes;
    int64_t gopStart = 0;
    // The loop reads the current picture before stepping, and stops at 1000 pictures so that a
    // stream without an end fails the count below instead of hanging.
    do {
        const VideoAccessUnit* unit = video->GetCurrentAccessUnit();
        units.push_back(*unit);
        std::string picture(unit->size, '\0');
        // positions count from the entry's start: the pictures before this one in the GOP
        if (video->GetPictureIndex() == 0) gopStart = int64_t(bytes.size());
        // Offsets for a read start again with each map entry. If a GOP began when 40000 bytes had
        // been collected and 45000 are collected now, this picture is read at 5000.
        const int64_t at = int64_t(bytes.size()) - gopStart;
        // The result is the number of bytes delivered. A short read would leave the zero-filled
        // rest in place, so the full size is required.
        ASSERT_EQ(video->ReadData(picture.data(), unit->size, at), int64_t(unit->size));
        bytes += picture;
    } while (video->NextAccessUnit() && units.size() < 1000);
    // 2 s at 25 pictures a second.
    EXPECT_EQ(units.size(), 50u);
    for (const VideoAccessUnit& unit : units) {
        EXPECT_EQ(unit.classType, 0x10003u);
        EXPECT_EQ(unit.secondPosition, VideoAccessUnit::kUnknownPosition);
        EXPECT_EQ(unit.bytePosition, VideoAccessUnit::kUnknownPosition); // not a video elementary file
        EXPECT_DOUBLE_EQ(unit.duration, 0.04);
    }
    // display order: by presentation time, on the 25 Hz field grid from the first entry's time
    std::stable_sort(units.begin(), units.end(), [](const VideoAccessUnit& a, const VideoAccessUnit& b) {
        // The units come in coding order, with a P picture ahead of the B pictures shown before
        // it. Sorting by time gives the order ffprobe lists.
        return a.presentationTime < b.presentationTime;
    });
    std::string types;
    for (size_t i = 0; i < units.size(); ++i) {
        types += MapPictureType(units[i].codingType);
        // Times are relative to the first entry, so picture i is due at i x 0.04 s; picture 10,
        // for example, at 0.4 s.
        EXPECT_NEAR(units[i].presentationTime, 0.04 * double(i), 1e-9) << i;
    }
    // The tr filter keeps the letters I, P and B and drops the line ends and separators ffprobe
    // adds.
    const std::string probed =
        outsidetool::Run("ffprobe -v error -show_entries frame=pict_type -of csv=p=0 '" +
                         (MapMedia().folder / "v.m2v").string() + "' | tr -cd IPB");
    EXPECT_EQ(types, probed);
    const std::string expected = MapMedia().Bytes("v.m2v");
    // This must hold before the subtraction at the end of the test, which is unsigned and would
    // wrap if more bytes had been read than exist.
    ASSERT_GE(expected.size(), bytes.size());
    EXPECT_TRUE(bytes == expected.substr(0, bytes.size()));
    // at most a sequence end code is left over
    EXPECT_LE(expected.size() - bytes.size(), 4u);
}

TEST_F(MapVideoStreamTest, EntryAtTimeTakesTheNearerEntryAndTheLaterOneAtATie) {
    auto video = Video();
    ASSERT_NE(video, nullptr);
    Stream::EntryArray entries = Entries(0x10003);
    ASSERT_GE(entries.GetCount(), 3u);
    // The navigation is opened directly, since this test asks for entries without a seek before
    // it.
    video->OpenNavigation();
    // The timestamps are held as doubles so that the midpoint of two entries may fall on half a
    // tick without being cut.
    const double pts0 = entries.GetAt(0).GetPTS();
    const double pts1 = entries.GetAt(1).GetPTS();
    const double pts2 = entries.GetAt(2).GetPTS();
    // The midpoint of entries 1 and 2, measured from the first entry and converted from the 90 kHz
    // clock to seconds.
    const double half = ((pts1 + pts2) / 2 - pts0) / 90000.0;
    // A time before the start gives entry 0, and one far past the end gives the last entry. At the
    // midpoint the later entry wins; two ticks earlier, entry 1 is the nearer. The
    // header-container stream decides a tie the other way.
    struct Case {
        double seconds;
        uint32_t entry;
    } cases[] = {
        {-0.99, 0},
        {0.0, 0},
        {(pts1 - pts0) / 90000.0, 1},
        {half, 2},
        {half - 2 / 90000.0, 1},
        {1000.0, entries.GetCount() - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(video->EntryAtTime(c.seconds), c.entry) << c.seconds;
}

TEST_F(MapVideoStreamTest, ARepeatedPositionRedemultiplexesAndContiguousReadsContinue) {
    auto video = Video();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->SeekToTime(0.0));
    const std::string expected = MapMedia().Bytes("v.m2v");
    std::string a(1000, '\0');
    std::string b(1000, '\0');
    ASSERT_EQ(video->ReadData(a.data(), 1000, 0), 1000);
    // The position equals the end of the previous read, so the stream can carry on where it
    // stopped.
    ASSERT_EQ(video->ReadData(b.data(), 1000, 1000), 1000); // continues
    EXPECT_TRUE(a + b == expected.substr(0, 2000));
    // 500 lies before the 2000 already delivered. The demultiplexer runs forwards, so it has to
    // start again at the entry and pass over the first 500 bytes.
    ASSERT_EQ(video->ReadData(b.data(), 1000, 500), 1000); // goes back: starts again at the entry
    EXPECT_TRUE(b == expected.substr(500, 1000));
}

TEST_F(MapVideoStreamTest, NavigationSkipsEntriesWithoutVideoAndSizesFollowTheMap) {
    auto video = Video();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->SeekToTime(0.0));
    // At the very start both steps back are refused, and the GOP read next is still the first one.
    EXPECT_FALSE(video->PrevAccessUnit()); // the first picture of the first GOP
    EXPECT_FALSE(video->PrevGOP());
    // Copied, because the steps below move the current GOP.
    const VideoAccessUnit gop = *video->GetCurrentGOP();
    Stream::EntryArray entries = Entries(0x10003);
    // The entry's GOP end counts video bytes from the entry's start, so it serves as the size of
    // the whole GOP.
    EXPECT_EQ(gop.size, entries.GetAt(0).GetGOPEnd());
    ASSERT_TRUE(video->NextGOP());
    // NextGOP puts the cursor on the new GOP's first picture. One picture back therefore crosses
    // into entry 0 and must land on its last picture, at index count - 1.
    ASSERT_TRUE(video->PrevAccessUnit()); // the last picture of the previous GOP
    EXPECT_EQ(video->GetEntryIndex(), 0u);
    EXPECT_EQ(video->GetPictureIndex(), video->GetPictureCount() - 1);
    // the whole duration is the stored size
    EXPECT_EQ(video->GetSizeBetween(0.0, video->GetDuration(), false), video->GetStreamInfo().GetSize());
    uint64_t sum = 0;
    for (uint32_t i = 0; i < entries.GetCount(); ++i) sum += entries.GetAt(i).GetGOPEnd();
    EXPECT_EQ(video->GetSizeBetween(0.0, 100.0, false), sum);
    // An end before the start gives 0 and no wrapped difference.
    EXPECT_EQ(video->GetSizeBetween(1.0, 0.5, false), 0u);
}

TEST_F(MapVideoStreamTest, UnknownEntryFieldsAreCompletedWhenThePicturesAreBuilt) {
    Stream::EntryArray entries = Entries(0x10003);
    ASSERT_GE(entries.GetCount(), 2u);
    // The editor stays tied to the stored entry. What the stream writes later can be read through
    // it without fetching the entry again.
    Stream::EntryEditor entry = entries.GetAt(1);
    // The builder's values are kept so that the recomputed ones can be compared with them.
    const uint32_t pts = entry.GetPTS();
    const uint32_t sptm = entry.GetSPTM();
    const uint32_t duration = entry.GetVideoDuration();
    // All bits set marks a field as not known yet.
    entry.SetSPTM(0xFFFFFFFF);
    entry.SetVideoDuration(0xFFFFFFFF);
    auto video = Video();
    ASSERT_NE(video, nullptr);
    // The seek time is derived from the timestamps, which were left intact, so the seek finds
    // entry 1 despite the blanked fields.
    ASSERT_TRUE(video->SeekToTime((pts - entries.GetAt(0).GetPTS()) / 90000.0));
    EXPECT_EQ(video->GetEntryIndex(), 1u);
    // Called for its side effect: fetching a picture builds the entry's picture list, and that
    // fills in the two blanked fields.
    video->GetCurrentAccessUnit();
    EXPECT_EQ(entry.GetSPTM(), entry.GetPTS());
    EXPECT_EQ(entry.GetPTS(), pts);
    // The completed values must be the ones the map builder had found, so a map with gaps ends up
    // equal to a full one.
    EXPECT_EQ(entry.GetSPTM(), sptm);
    EXPECT_EQ(entry.GetVideoDuration(), duration);
}

TEST_F(MapVideoStreamTest, WithoutATvSystemThePicturesCannotBeTimed) {
    auto video = Video();
    ASSERT_NE(video, nullptr);
    // Type 0 leaves the stream without a TV system, and so without a field length to time pictures
    // by.
    video->GetStreamInfo().SetTVSystem(static_cast<eVideoFormatType>(0));
    // The seek itself still works, since it uses the map's timestamps. The error comes when the
    // pictures are built.
    ASSERT_TRUE(video->SeekToTime(0.0));
    try {
        video->GetCurrentAccessUnit();
        // Reached if nothing was raised. Without this line the test would pass silently in that
        // case.
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -19007);
        EXPECT_STREQ(error.what(), "MPEGVideoStream does not have proper video op format");
    }
}

// Takes over the stream and narrows it to the audio class. Null goes in and out unchanged, so the
// callers' null check covers a missing stream as well.
std::unique_ptr<AudioStreamMPEGMap> MapAudioOf(std::unique_ptr<DVDBaseStream> stream) {
    return std::unique_ptr<AudioStreamMPEGMap>(dynamic_cast<AudioStreamMPEGMap*>(stream.release()));
}

TEST_F(MapVideoStreamTest, Mpeg44kAudioHasUnitsOf417BytesAndAFrameCountFromTheSize) {
    auto audio = MapAudioOf(StreamOfClass(0x30008));
    ASSERT_NE(audio, nullptr);
    audio->OpenNavigation();
    EXPECT_TRUE(audio->Is44k());
    // 1152 samples at 128 kbit/s and 44.1 kHz take 1152 x 128000 / 44100 / 8 = 417.96 bytes, cut
    // to 417.
    EXPECT_EQ(audio->GetCurrentAccessUnit()->size, 417u);
    const uint64_t size = audio->GetStreamInfo().GetSize();
    EXPECT_EQ(size, MapMedia().Bytes("a.mp2").size());
    // The 0.1 added before the cut lets a last frame that is slightly short still count: a
    // quotient of 76.95 gives 77, while 76.5 gives 76.
    EXPECT_EQ(audio->GetFrameCount(), uint32_t(double(size) / 417 + 0.1));
    // the whole duration is the stored size
    const double duration = audio->GetStreamInfo().GetDuration();
    EXPECT_EQ(audio->GetSizeBetween(0.0, duration, false), size);
    // the end is reached with the frame count
    const double end = audio->GetFrameCount() * 34560000.0 / 1323000000.0;
    // The end itself is a valid target, and the frame index then equals the frame count, one past
    // the last frame. A second later is refused.
    EXPECT_TRUE(audio->SeekToTime(end));
    EXPECT_EQ(audio->GetFrameIndex(), audio->GetFrameCount());
    EXPECT_FALSE(audio->SeekToTime(end + 1.0));
    // stepping back from the first frame changes nothing
    ASSERT_TRUE(audio->SeekToTime(0.0));
    // Copied before the step back, so that all four fields can be compared with the state after
    // the refusal.
    const VideoAccessUnit before = *audio->GetCurrentAccessUnit();
    EXPECT_FALSE(audio->PrevAccessUnit());
    const VideoAccessUnit after = *audio->GetCurrentAccessUnit();
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.bytePosition, before.bytePosition);
    EXPECT_EQ(after.secondPosition, before.secondPosition);
    EXPECT_EQ(after.presentationTime, before.presentationTime);
}

TEST_F(MapVideoStreamTest, EveryAudioUnitReadInOrderGivesTheElementaryStream) {
    auto audio = MapAudioOf(StreamOfClass(0x30008));
    ASSERT_NE(audio, nullptr);
    const std::string expected = MapMedia().Bytes("a.mp2");
    ASSERT_TRUE(audio->SeekToTime(0.0));
    std::string bytes;
    uint32_t units = 0;
    do {
        const VideoAccessUnit* unit = audio->GetCurrentAccessUnit();
        // The second position is the unit's place in the elementary stream. It must equal the
        // bytes read so far, which rules out gaps and overlaps.
        EXPECT_EQ(unit->secondPosition, bytes.size()) << "unit " << units;
        std::string frame(unit->size, '\0');
        // For audio the offset counts from the current unit, so 0 is right for each one. Video
        // reads in this file count from the start of the GOP instead.
        ASSERT_EQ(audio->ReadData(frame.data(), unit->size, 0), int64_t(unit->size)) << "unit " << units;
        bytes += frame;
        ++units;
    } while (audio->NextAccessUnit() && units < 1000);
    // The count estimated from the size must agree with the number of steps really possible.
    EXPECT_EQ(units, audio->GetFrameCount());
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected.substr(0, bytes.size()));
}

TEST_F(MapVideoStreamTest, SetFormatWritesTheChannelsBeforeRefusingARate) {
    auto audio = MapAudioOf(StreamOfClass(0x30008));
    ASSERT_NE(audio, nullptr);
    try {
        // The channel count is stored before the rate is checked. The call therefore fails with
        // the record half changed: 6 channels are in place, the sample rate is still 44100.
        audio->SetFormat(32000, 16, 6, 128000, 0);
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -19923);
        EXPECT_STREQ(error.what(), "Audio files must have a sample rate of 48k");
    }
    EXPECT_EQ(audio->GetStreamInfo().GetNumChannels(), 6u);
    EXPECT_EQ(audio->GetStreamInfo().GetSampleRate(), 44100u);
}

// The stream of that class in a session where d.vob was imported.
class MapDvdAudioTest : public MapImportTest {
protected:
    void SetUp() override {
        MapImportTest::SetUp();
        Import("d.vob");
    }
    std::unique_ptr<AudioStreamMPEGMap> Audio(uint32_t classType) {
        return MapAudioOf(StreamOfClass(classType));
    }
    // Every unit's bytes, read in order from the first.
    static std::string ReadUnits(AudioStreamMPEGMap& audio) {
        // Reads from the first unit to the last and joins the bytes. The checks are non-fatal
        // because the function returns a value, so after a failed read the loop goes on.
        std::string bytes;
        EXPECT_TRUE(audio.SeekToTime(0.0));
        uint32_t units = 0;
        // The bound of 2000 leaves room for LPCM, whose 80-sample units come to 600 a second.
        do {
            const VideoAccessUnit* unit = audio.GetCurrentAccessUnit();
            std::string frame(unit->size, '\0');
            EXPECT_EQ(audio.ReadData(frame.data(), unit->size, 0), int64_t(unit->size)) << "unit " << units;
            bytes += frame;
            ++units;
        } while (audio.NextAccessUnit() && units < 2000);
        EXPECT_EQ(units, audio.GetFrameCount());
        return bytes;
    }
};

TEST_F(MapDvdAudioTest, Ac3UnitsReadInOrderGiveTheElementaryStream) {
    auto audio = Audio(0x30009);
    ASSERT_NE(audio, nullptr);
    audio->OpenNavigation();
    EXPECT_EQ(audio->GetCurrentAccessUnit()->size, 768u); // 192 kbit/s x 1536 / 48000 / 8
    const double duration = audio->GetStreamInfo().GetDuration();
    EXPECT_EQ(audio->GetSizeBetween(0.0, duration, false), audio->GetStreamInfo().GetSize());
    const std::string expected = MapMedia().Bytes("d.ac3");
    const std::string bytes = ReadUnits(*audio);
    // An empty result would match any expected prefix, so it has to be ruled out before the
    // comparison below.
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == expected.substr(0, bytes.size()));
}

TEST_F(MapDvdAudioTest, LpcmUnitsReadInOrderGiveTheDemultiplexedSamples) {
    auto audio = Audio(0x30007);
    ASSERT_NE(audio, nullptr);
    audio->OpenNavigation();
    EXPECT_EQ(audio->GetCurrentAccessUnit()->size, 320u); // 80 samples of two 16-bit channels
    const double duration = audio->GetStreamInfo().GetDuration();
    EXPECT_EQ(audio->GetSizeBetween(0.0, duration, false), audio->GetStreamInfo().GetSize());
    const std::string vob = MapMedia().Bytes("d.vob");
    // No copy of the LPCM stream is made with the media. The expected samples are taken straight
    // from the program stream's private packets by a test helper, apart from the demultiplexer
    // under test.
    const std::vector<uint8_t> payload =
        wavtest::PrivateStreamPayload(std::vector<uint8_t>(vob.begin(), vob.end()), 0xA0, 7);
    const std::string expected(payload.begin(), payload.end());
    const std::string bytes = ReadUnits(*audio);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == expected.substr(0, bytes.size()));
}

// Seeks in any order restart the demultiplexer at the unit's map entry; each unit read then is the
// elementary stream's bytes at the unit's position.
void MapAudioSeeksReadTheUnitsBytes(AudioStreamMPEGMap& audio, const std::string& expected,
                                    double frameSeconds, const std::vector<uint32_t>& indices) {
    // The assertions return from this helper alone; the calling test has nothing left to do after
    // it.
    for (uint32_t index : indices) {
        SCOPED_TRACE(index);
        // The frame number times the frame length is the frame's exact start, and the seek must
        // turn it back into the same number.
        ASSERT_TRUE(audio.SeekToTime(index * frameSeconds));
        ASSERT_EQ(audio.GetFrameIndex(), index);
        const VideoAccessUnit* unit = audio.GetCurrentAccessUnit();
        std::string frame(unit->size, '\0');
        ASSERT_EQ(audio.ReadData(frame.data(), unit->size, 0), int64_t(unit->size));
        // The file copy is indexed by the unit's second position, so both the reported place and
        // the bytes read are checked.
        EXPECT_TRUE(frame == expected.substr(unit->secondPosition, unit->size));
        // a read from inside the unit, after one from its start, restarts as well
        std::string tail(10, '\0');
        // The read covers bytes 100 to 109 of the unit, which fits since the frames used here are
        // at least 417 bytes long. Its offset does not follow on from the previous read, which
        // ended at the unit's end.
        ASSERT_EQ(audio.ReadData(tail.data(), 10, 100), 10);
        EXPECT_TRUE(tail == expected.substr(unit->secondPosition + 100, 10));
    }
}

TEST_F(MapVideoStreamTest, Mpeg44kAudioUnitsAfterSeeksAreTheElementaryStreamsBytes) {
    auto audio = MapAudioOf(StreamOfClass(0x30008));
    ASSERT_NE(audio, nullptr);
    // An mp2 frame holds 1152 samples. The frame numbers mix jumps forwards and backwards and
    // include the very first frame, so the reads do not follow file order.
    MapAudioSeeksReadTheUnitsBytes(*audio, MapMedia().Bytes("a.mp2"), 1152.0 / 44100.0,
                                   {40, 5, 70, 41, 0, 69});
}

TEST_F(MapDvdAudioTest, Ac3UnitsAfterSeeksAreTheElementaryStreamsBytes) {
    auto audio = Audio(0x30009);
    ASSERT_NE(audio, nullptr);
    // An AC-3 frame holds 1536 samples, 32 ms at 48 kHz. Frame 29, the highest asked for, starts
    // at 0.928 s and so lies inside the 1 s file.
    MapAudioSeeksReadTheUnitsBytes(*audio, MapMedia().Bytes("d.ac3"), 1536.0 / 48000.0,
                                   {20, 3, 29, 21, 0, 28});
}

TEST_F(MapVideoStreamTest, WriteRangeAppendsTheSourceBytesBetweenTheEntriesOfTheTwoTimes) {
    auto video = Video();
    ASSERT_NE(video, nullptr);
    Stream::EntryArray entries = Entries(0x10003);
    ASSERT_GE(entries.GetCount(), 3u);
    const uint32_t pts0 = entries.GetAt(0).GetPTS();
    // The end is entry 2's time relative to entry 0, so the range should cover the first two
    // entries and stop where the third begins.
    double end = (entries.GetAt(2).GetPTS() - pts0) / 90000.0;
    multi_rt_stream out(false);
    video->WriteRange(out, 0.0, end);
    // Byte positions of entries count in the source file. The copied range is a piece of the
    // program stream with its audio packets, not the video bytes alone.
    const uint64_t from = entries.GetAt(0).GetBytePos();
    const uint64_t to = entries.GetAt(2).GetBytePos();
    // The length is checked before the buffer is compared, so missing or surplus output is caught
    // first.
    ASSERT_EQ(uint64_t(out.GetTotalSize()), to - from);
    std::string bytes(to - from, '\0');
    uint32_t got = 0;
    // The call answers 0 for success and gives the count through its last argument, so both are
    // checked.
    ASSERT_EQ(out.ReadAt(0, bytes.data(), uint32_t(bytes.size()), &got), 0);
    EXPECT_EQ(got, bytes.size());
    EXPECT_TRUE(bytes == MapMedia().Bytes("a.mpg").substr(from, to - from));
}

// A video elementary-stream file: the pictures' byte positions are their places in the file.
class MapElementaryVideoTest : public streamobj::FilesTest {};

TEST_F(MapElementaryVideoTest, PicturePositionsAreTheirStartCodesInTheFile) {
    ASSERT_EQ(MapMedia().error, "");
    const std::string file = MapMedia().Bytes("v.m2v");
    WriteBytes(File("v.m2v"), file);
    streamobj::Summary summary;
    MPEGMapBuilder builder(summary.editor);
    builder.ParseFile(FileSpec(File("v.m2v")), Tickler());
    CountedPtr<DVDBaseSession> session = streamobj::MakeSession(summary, Folder());
    auto files = summary.editor.GetStreamFileArray();
    // The file is a bare video stream, so the first stream file is used without searching by
    // class.
    ASSERT_GE(files.GetCount(), 1u);
    Stream::StreamFileEditor streamFile = files.GetAt(0);
    std::unique_ptr<DVDBaseStream> stream(
        DVDBaseSession::FindStreamMaker(0x10003)(session, streamFile.GetUniqueID()));
    auto* video = dynamic_cast<MPEGVideoStreamMPEGMap*>(stream.get());
    ASSERT_NE(video, nullptr);
    // the picture start codes of the file, in order
    std::vector<uint64_t> starts;
    // The length 4 is given because the pattern contains zero bytes, and a string made from the
    // literal alone would end at the first. Each search goes on behind the code just found.
    for (size_t at = file.find(std::string("\0\0\1\0", 4)); at != std::string::npos;
         at = file.find(std::string("\0\0\1\0", 4), at + 4))
        starts.push_back(at);
    ASSERT_TRUE(video->SeekToTime(0.0));
    size_t i = 0;
    do {
        const VideoAccessUnit* unit = video->GetCurrentAccessUnit();
        // Must stand before starts[i] is read, in case the stream reports more pictures than the
        // file has start codes.
        ASSERT_LT(i, starts.size());
        // the first picture of a GOP counts from the entry's first header
        if (video->GetPictureIndex() != 0) {
            // Later pictures in a GOP must sit exactly at their start code. For the first picture
            // the position is that of the headers in front of it, so it would not match.
            EXPECT_EQ(unit->bytePosition, starts[i]) << i;
        }
        // In a program stream the same field holds the unknown marker, because a picture's bytes
        // are split over packets there.
        EXPECT_NE(unit->bytePosition, VideoAccessUnit::kUnknownPosition);
        ++i;
    } while (video->NextAccessUnit() && i < 1000);
    // Equal counts show that no picture was skipped or reported twice.
    EXPECT_EQ(i, starts.size());
}

// a.mpg in the sectors of a VCD ".DAT" file: 44 bytes of RIFF header, then 2352-byte sectors of a
// 24-byte header starting with the CD sync pattern, 2324 payload bytes and a 4-byte trailer.
std::string MapCdxaOf(const std::string& payload) {
    // 16 bytes of RIFF text plus 28 zero bytes make the 44-byte header. The explicit length keeps
    // the zero bytes inside the literal.
    std::string file = std::string("RIFF\0\0\0\0CDXAfmt ", 16) + std::string(28, '\0');
    const std::string sync("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12);
    for (size_t at = 0; at < payload.size(); at += 2324) {
        // The last slice is usually shorter and is filled up with zeros, since sectors have a
        // fixed size.
        std::string data = payload.substr(at, 2324);
        data.resize(2324, '\0');
        // 12 sync + 12 zero + 2324 payload + 4 trailer bytes make 2352.
        file += sync + std::string(12, '\0') + data + std::string(4, '\0');
    }
    return file;
}

TEST_F(MapElementaryVideoTest, AVcdDatFileIsReadThroughItsSectorPayload) {
    ASSERT_EQ(MapMedia().error, "");
    WriteBytes(File("AVSEQ01.DAT"), MapCdxaOf(MapMedia().Bytes("a.mpg")));
    streamobj::Summary summary;
    MPEGMapBuilder builder(summary.editor);
    builder.ParseFile(FileSpec(File("AVSEQ01.DAT")), Tickler());
    CountedPtr<DVDBaseSession> session = streamobj::MakeSession(summary, Folder());
    auto files = summary.editor.GetStreamFileArray();
    std::unique_ptr<DVDBaseStream> stream;
    // The loop ends as soon as a video stream has been made; the file also holds an audio stream,
    // which is passed over.
    for (uint32_t i = 0; i < files.GetCount() && !stream; ++i) {
        Stream::StreamFileEditor file = files.GetAt(i);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        if (static_cast<uint32_t>(info.GetStreamClassType()) == 0x10003)
            stream.reset(DVDBaseSession::FindStreamMaker(0x10003)(session, file.GetUniqueID()));
    }
    auto* video = dynamic_cast<MPEGVideoStreamMPEGMap*>(stream.get());
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->SeekToTime(0.0));
    std::string bytes;
    do {
        // The size is taken before the read, and each GOP is then fetched in one piece from offset
        // 0 of its entry.
        const uint32_t size = video->GetCurrentGOP()->size;
        std::string gop(size, '\0');
        ASSERT_EQ(video->ReadData(gop.data(), size, 0), int64_t(size));
        // Joined over all entries, the GOPs must give the same video stream as the plain a.mpg.
        // Any sector header or trailer taken for payload would break the match.
        bytes += gop;
    } while (video->NextGOP());
    const std::string expected = MapMedia().Bytes("v.m2v");
    // Checked first because the difference below is unsigned. Up to four bytes may be left over,
    // the length of a sequence end code.
    ASSERT_GE(expected.size(), bytes.size());
    EXPECT_LE(expected.size() - bytes.size(), 4u);
    EXPECT_TRUE(bytes == expected.substr(0, bytes.size()));
}

} // namespace
