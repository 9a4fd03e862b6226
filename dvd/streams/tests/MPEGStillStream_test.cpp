// The MPEG still stream: importing a one-picture MPEG file and the refusals of anything else, its
// single access unit at time 0, its duration, size and data reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/MPEGStillStream.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace still_stream_test {

using streamobj::MakeSession;
using streamobj::Summary;

// The files made from one ffmpeg run of two pictures (I then P) of 720x480 at 29.97 frames/s.
struct StillMedia {
    std::string twoPictures; // sequence header, GOP, I picture, P picture; no end code
    size_t secondPicture = 0;
    size_t firstPicture = 0;
    // Stays false when ffmpeg is absent or fails, or when two picture start codes are not found;
    // the offsets are usable only when it is true.
    bool made = false;

    static const std::string& EndCode() {
        // The length 4 has to be given: the literal starts with zero bytes, and the constructor
        // without a length would stop at the first and yield an empty string.
        static const std::string code("\x00\x00\x01\xB7", 4);
        return code;
    }
    // Cutting at secondPicture drops the P picture, and the end code is put back because the
    // import refuses a still whose last four bytes are not that code.
    std::string SingleI() const { return twoPictures.substr(0, secondPicture) + EndCode(); }
    std::string SingleIWithoutEndCode() const { return twoPictures.substr(0, secondPicture); }
    std::string Video() const { return twoPictures + EndCode(); }
    // The headers in front of the first picture, then the P picture alone.
    std::string SingleP() const {
        return twoPictures.substr(0, firstPicture) + twoPictures.substr(secondPicture) + EndCode();
    }
};

// Made once per test program.
const StillMedia& Media() {
    // The lambda runs on the first call only, and a failed attempt is kept too, so tests check
    // made before they use the bytes.
    static StillMedia media = [] {
        StillMedia made;
        if (!outsidetool::InUsrBin("ffmpeg")) return made;
        std::string folder = (std::filesystem::temp_directory_path() / "stilltestXXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, which is why folder is a non-const string passed
        // through data().
        if (mkdtemp(folder.data()) == nullptr) return made;
        const std::string file = folder + "/two.m2v";
        int status = 0;
        // One group of pictures of up to 100 and no B pictures make the second of the two pictures
        // a P picture.
        outsidetool::Run(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
            "testsrc2=size=720x480:rate=30000/1001 -frames:v 2 -g 100 -bf 0 -c:v mpeg2video -threads 1 "
            "-f mpeg2video '" +
                file + "' >/dev/null 2>&1",
            &status);
        std::ifstream in(file, std::ios::binary);
        made.twoPictures = streamrest::ReadRest(in);
        std::error_code ignored;
        // The bytes are already in memory here. The error_code overload keeps a failed delete from
        // throwing out of the static's initialiser.
        std::filesystem::remove_all(folder, ignored);
        const std::string pictureCode("\x00\x00\x01\x00", 4);
        made.firstPicture = made.twoPictures.find(pictureCode);
        // The exit status is looked at only now, so that a failed run has its folder removed as
        // well.
        if (status != 0 || made.firstPicture == std::string::npos) return made;
        // The search resumes 4 bytes on, past the first start code; from firstPicture itself it
        // would find the same code again.
        made.secondPicture = made.twoPictures.find(pictureCode, made.firstPicture + 4);
        made.made = made.secondPicture != std::string::npos;
        return made;
    }();
    return media;
}

class StillFixture : public streamobj::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        session_ = MakeSession(summary_, Folder());
        session_->Open(FileSpec(File("s.ses")));
    }
    // Imports the file as a still through the session; the outcome text.
    std::string Import(const std::string& name, std::vector<DVDStream>& made) {
        // Raised turns the outcome into text: "no error" when nothing is thrown, otherwise a form
        // such as "KV_X DVer -19006".
        return testsupport::Raised(
            [&] { session_->ImportFile(session_, FileSpec(File(name)), 2, 0x20009, made, Tickler()); });
    }
    // A still stream with no source file whose StreamInfo has the frame rate.
    DVDStream Unencoded(double frameRate) {
        DVDStream stream;
        session_->CreateStream(session_, 2, 0x20009, "still", 1, stream, 0, 0, 0.0);
        // The rate is set after creation, through the stream's own StreamInfo, where the duration
        // tests expect it to take effect.
        stream.GetStreamInfo().SetFrameRate(frameRate);
        return stream;
    }

    // Declared before session_ and therefore destroyed after it, since the session is made with
    // this object.
    Summary summary_;
    CountedPtr<DVDBaseSession> session_;
};

class MPEGStill_Import : public StillFixture {};
class MPEGStill_Navigation : public StillFixture {};

TEST_F(MPEGStill_Import, TheFactoryMakesStillStreamsForMPEGStillsOnly) {
    DVDStream still = Unencoded(25.0);
    EXPECT_NE(dynamic_cast<MPEGStillStream*>(still.Get()), nullptr);
    DVDStream bitmap;
    session_->CreateStream(session_, 2, 0x20001, "bmp", 1, bitmap, 0, 0, 0.0);
    EXPECT_EQ(dynamic_cast<MPEGStillStream*>(bitmap.Get()), nullptr);
}

TEST_F(MPEGStill_Import, AnIPictureBecomesTheStillsOneAccessUnit) {
    const StillMedia& media = Media();
    ASSERT_TRUE(media.made) << "ffmpeg could not make the still";
    WriteBytes(File("still.m2v"), media.SingleI());
    std::vector<DVDStream> made;
    ASSERT_EQ(Import("still.m2v", made), "no error");
    ASSERT_EQ(made.size(), 1u);
    DVDStream& still = made[0];
    Stream::StreamInfoEditor info = still.GetStreamInfo();
    // The access unit is the whole file, so its size counts the headers in front of the picture
    // and the end code behind it.
    EXPECT_EQ(info.GetAUInfoSize(), media.SingleI().size());
    EXPECT_EQ(info.GetPicPosition(), media.firstPicture);
    EXPECT_EQ(info.GetTemporalRef(), 0u);
    EXPECT_EQ(static_cast<uint32_t>(info.GetPicStruct()), 2u); // a frame picture
    EXPECT_EQ(info.GetFrameRight(), 720);
    // One field lasts 1001/60000 s, about 16.68 ms, so the still lasts about 33.37 ms.
    EXPECT_NEAR(still.GetDuration(), 1001.0 / 30000.0, 1e-6); // two fields of 29.97 frames/s
    EXPECT_EQ(still.GetSize(false), media.SingleI().size());
    // The unit is current straight after the import, with no seek before it.
    const VideoAccessUnit* unit = still.GetCurrentAccessUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->classType, 0x20009u);
    EXPECT_EQ(unit->size, media.SingleI().size());
    EXPECT_EQ(unit->headerBytes, media.firstPicture);
    EXPECT_EQ(unit->codingType, 1u);
    EXPECT_EQ(unit->hasGOPHeader, 1u);
    EXPECT_EQ(unit->sequenceEndFollows, 1u);
    EXPECT_EQ(unit->presentationTime, 0.0);
    // The bytes of the still file come back, and a read past its end delivers what there is.
    std::string bytes(8, '\0');
    EXPECT_EQ(still.ReadData(bytes.data(), 8, static_cast<int64_t>(media.SingleI().size()) - 8), 0);
    EXPECT_EQ(bytes, media.SingleI().substr(media.SingleI().size() - 8));
    std::string tail(8, 'x');
    // Eight bytes are asked for where four remain: the call still returns 0, and only the four
    // delivered bytes are compared.
    EXPECT_EQ(still.ReadData(tail.data(), 8, static_cast<int64_t>(media.SingleI().size()) - 4), 0);
    EXPECT_EQ(tail.substr(0, 4), StillMedia::EndCode());
}

TEST_F(MPEGStill_Import, FilesThatAreNotOneIPictureAreRefusedAndLeaveNoStream) {
    const StillMedia& media = Media();
    ASSERT_TRUE(media.made) << "ffmpeg could not make the still";
    // An empty message marks a row where any non-empty error text will do; the other rows must
    // match the text and the code -19006.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } rows[] = {
        {"noend.m2v", media.SingleIWithoutEndCode(), "no sequence end code in last four bytes of still"},
        {"video.m2v", media.Video(), "Import of a video as a still is not allowed"},
        {"p.m2v", media.SingleP(), "Import of a still must be an I-frame"},
        {"tiny.m2v", std::string("\x00\x00\x01", 3), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(File(row.name), row.bytes);
        std::vector<DVDStream> made;
        std::string message;
        // Caught here instead of through Import() because both what() and GetError() are compared.
        // If nothing is thrown, message stays empty and either branch below fails.
        try {
            session_->ImportFile(session_, FileSpec(File(row.name)), 2, 0x20009, made, Tickler());
        } catch (const KV_X& error) {
            message = error.what();
            if (*row.message != '\0') {
                EXPECT_EQ(error.GetError(), -19006);
            }
        }
        if (*row.message != '\0') {
            EXPECT_EQ(message, row.message);
        } else {
            EXPECT_FALSE(message.empty()); // a refusal of the reader's own
        }
        EXPECT_TRUE(made.empty());
        // The session is shared by all the rows, so a stream left behind by one refusal would also
        // show up in the rows after it.
        EXPECT_EQ(session_->GetStreamCount(), 0u);
    }
}

TEST_F(MPEGStill_Import, ARefusedUpdateLeavesTheStreamWithoutDataFile) {
    const StillMedia& media = Media();
    ASSERT_TRUE(media.made) << "ffmpeg could not make the still";
    WriteBytes(File("video.m2v"), media.Video());
    DVDStream still = Unencoded(29.97);
    EXPECT_EQ(testsupport::Raised([&] { still.UpdateFromSource(FileSpec(File("video.m2v"))); }),
              "KV_X DVer -19006");
    EXPECT_FALSE(still.HasSourceFile());
    // The same size that a still which never had a source reports, so the refused file's size has
    // not been taken over.
    EXPECT_EQ(still.GetSize(false), 229376u);
}

TEST_F(MPEGStill_Navigation, TheUnitIsFoundWithinAQuarterFieldOfTimeZero) {
    const StillMedia& media = Media();
    ASSERT_TRUE(media.made) << "ffmpeg could not make the still";
    WriteBytes(File("still.m2v"), media.SingleI());
    std::vector<DVDStream> made;
    ASSERT_EQ(Import("still.m2v", made), "no error");
    DVDStream& still = made[0];
    // A frame of this still lasts about 33.37 ms and a quarter of that is 8.34 ms, which is why
    // 0.008 is found on either side of zero and 0.009 is not.
    const struct {
        double time;
        bool found;
    } rows[] = {{0.0, true}, {0.008, true}, {-0.008, true}, {0.009, false}, {1.0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.time);
        EXPECT_EQ(still.SeekToTime(row.time), row.found);
        // The -1.0 shows whether the call wrote to it: a failed seek must leave it alone, and a
        // successful one gives the unit's time, so asking for 0.008 yields 0.0.
        double reached = -1.0;
        EXPECT_EQ(still.SeekToTimeEx(row.time, reached), row.found);
        EXPECT_EQ(reached, row.found ? 0.0 : -1.0);
    }
    // With a single unit there is nowhere to step to in either direction, and that unit also
    // serves as the current GOP.
    EXPECT_FALSE(still.NextAccessUnit());
    EXPECT_FALSE(still.PrevAccessUnit());
    EXPECT_FALSE(still.NextGOP());
    EXPECT_FALSE(still.PrevGOP());
    EXPECT_EQ(still.GetCurrentGOP(), still.GetCurrentAccessUnit());
}

TEST_F(MPEGStill_Navigation, AStillWithoutStoredDurationLastsOneFrame) {
    // Without an import the duration is one over the frame rate, 1/25 = 0.04 s, and a rate of 0
    // must give 0 rather than a division by zero. The tolerance of 1e-12 also tells 1/29.97 from
    // 1001/30000, which differ by about 3e-8.
    const struct {
        double frameRate;
        double duration;
    } rows[] = {{29.97, 1.0 / 29.97}, {25.0, 0.04}, {0.0, 0.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frameRate);
        DVDStream still = Unencoded(row.frameRate);
        EXPECT_NEAR(still.GetDuration(), row.duration, 1e-12);
        // Read after GetDuration(), so a value stored by that call is enough.
        EXPECT_NEAR(still.GetStreamInfo().GetDuration(), row.duration, 1e-12); // stored
    }
}

TEST_F(MPEGStill_Navigation, AStillWithoutSourceIsNotYetEncoded) {
    DVDStream still = Unencoded(29.97);
    EXPECT_EQ(still.GetSize(false), 229376u);
    // The size does not depend on the range asked for: ten seconds, far longer than the still,
    // gives the same number.
    EXPECT_EQ(still.GetSizeBetween(0.0, 10.0, true), 229376u);
    char byte = 0;
    // Size queries work without a source, but reading and seeking need the encoded data and raise
    // -19915.
    EXPECT_EQ(testsupport::Raised([&] { still.ReadData(&byte, 1, 0); }), "KV_X DVer -19915");
    EXPECT_EQ(testsupport::Raised([&] { still.SeekToTime(0.0); }), "KV_X DVer -19915");
    still.SetAUInfoSize(1234);
    EXPECT_EQ(still.GetStreamInfo().GetSize(), 1234u);
}

TEST_F(MPEGStill_Navigation, EncoderParametersAreCopiedIntoTheOtherStreamFile) {
    DVDStream source = Unencoded(29.97);
    DVDStream target = Unencoded(29.97);
    Stream::StreamFileEditor sourceFile;
    ASSERT_TRUE(session_->FindStreamFile(source.GetUniqueID(), sourceFile));
    Stream::StillParamsEditor params;
    sourceFile.GetStillParms(params);
    NodePtr marker(new AVTree(InternName("Marker")));
    // The child is added through the editor and never written back, so the test relies on params
    // editing the stream file's own tree.
    params.SetNamedChild(*marker->AsMultiNode(), "Marker");
    Stream::StreamFileEditor targetFile;
    ASSERT_TRUE(session_->FindStreamFile(target.GetUniqueID(), targetFile));
    Stream::StillParamsEditor old;
    targetFile.GetStillParms(old);
    NodePtr stale(new AVTree(InternName("Stale")));
    // A child that only the target has tells replacing from merging: after the copy it must be
    // gone.
    old.SetNamedChild(*stale->AsMultiNode(), "Stale");
    source.CopyEncoderParams(targetFile);
    Stream::StillParamsEditor copied;
    // Fetched anew instead of reusing old, which was obtained before the copy replaced the
    // parameters.
    targetFile.GetStillParms(copied);
    EXPECT_TRUE(copied.HasChild("Marker"));
    EXPECT_FALSE(copied.HasChild("Stale"));
}

} // namespace still_stream_test
