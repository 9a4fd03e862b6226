// Tests of the access-unit planners: snapping of video, audio, subpicture and highlight times, the
// DVD-Video limits they check, errors turned into program-chain errors, the navigation and DIVX
// lists, segment sizes and the decode numbering of plan tracks.
#include "dvd/planning/AUPlanners.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/BuildDebugSettings.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/VOBUIterator.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/tests/AUTestReaders.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/win32/Process.h"

namespace {

// Times in these tests are ticks of a 27 MHz clock, so an NTSC frame is 900,900 ticks and a field
// 450,450. The log text checked below agrees: 2,592,000 ticks is printed as 0.0960s.
constexpr int64_t kAUPlannersTestSecond = 27000000;
constexpr int64_t kAUPlannersTestVobu = 13513500; // 15 NTSC frames

// Wraps hand-made pictures in a reader that also announces video parameters. The hasVideo flag
// matters as much as the parameters: the planner's constructor throws when it is false.
autest::VectorReader AUPlannersTestVideoOf(std::vector<autest::HandUnit> units) {
    autest::VectorReader reader(std::move(units));
    reader.video = autest::Video(2);
    reader.hasVideo = true;
    return reader;
}

// Runs the video planner; the error it raises, if any, as pgc_error.
template <class Body> pgc_error AUPlannersTestCatchPGC(Body body) {
    // An exception of another type is not caught here and goes on to the test framework, which
    // reports it as a failure of the test.
    try {
        body();
    } catch (const pgc_error& error) {
        return error;
    }
    // FAIL() returns without a value and so cannot be used in a function that returns one.
    // ADD_FAILURE() records the failure, and an empty error is handed back so that the caller's
    // checks can still run.
    ADD_FAILURE() << "no pgc_error";
    return pgc_error("", PGCInfo());
}

std::vector<int64_t> AUPlannersTestPTSs(const AUList& list) {
    std::vector<int64_t> out;
    for (AUList::Iterator it = list.Begin(); !it.AtEnd(); ++it) out.push_back(it->PTS());
    return out;
}

// The first time is rounded to a field. Later times are measured from the unrounded first time,
// rounded to fields as a distance, and added to the rounded one. With a first time of 225,224 the
// B picture lies at -2: rounded alone it would give 0, but its distance of -225,226 gives -1
// field, so -450,450 is expected.
TEST(VideoAUPlannerTest, TimesSnapAroundTheRoundedFirstPTSFlooringTowardMinusInfinity) {
    struct Row {
        int64_t first;
        int64_t expectedRounded;
    } rows[] = {
        {1000, 0},                 // below half a field
        {225224, 0},               // one tick below half
        {225225, 450450},          // half a field rounds up
        {450450 + 225225, 900900}, // the same one field on
        {-225226, -450450},        // below minus half
    };
    // In the last row, -225,226 plus half a field is -1, and flooring -1 / 450,450 gives field -1,
    // hence -450,450. Division that truncates toward zero would give 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        autest::TestDomain d;
        CVNode& vob = d.AddVOB(10 * kAUPlannersTestSecond, kAUPlannersTestVobu);
        // An I picture, then a B picture shown one field and a tick before it (-1 field after
        // snapping: truncation would give 0) and a P picture 900,000 ticks long.
        std::vector<autest::HandUnit> units = {autest::Picture(row.first, 900000, 1000, 1, true),
                                               autest::Picture(row.first - 225226, 900900, 1000, 3),
                                               autest::Picture(row.first + 900900 + 225224, 900900, 1000, 2)};
        PlanVideo(vob.AULists(), AUPlannersTestVideoOf(units), autest::kNTSCField, vob, Tickler());
        const AUList& list = *vob.AULists().Find(kStreamVideo, 0);
        const int64_t r = row.expectedRounded;
        EXPECT_EQ(AUPlannersTestPTSs(list), (std::vector<int64_t>{r, r - 450450, r + 900900}));
        AUList::Iterator it = list.Begin();
        EXPECT_EQ(it->Duration(), 900900);
        EXPECT_EQ(list.Source(), 77u);
    }
}

// The limit is 237,568 bytes (232 * 1024). When a sequence end follows the picture, 4 bytes are
// taken off before the check and from the listed size: 237,572 becomes 237,568 and passes, 237,573
// becomes 237,569 and fails. Compliance 3 lifts the limit, while 1 and 2 keep it just as 0 does.
TEST(VideoAUPlannerTest, PictureSizeLimitAndSequenceEnd) {
    struct Row {
        uint32_t size;
        bool sequenceEnd;
        uint32_t compliance;
        bool fails;
        // The size expected in the list. Failing rows hold 0, which is not compared, because the
        // loop moves on once the error has been checked.
        uint32_t listed;
    } rows[] = {
        {237568, false, 0, false, 237568}, {237569, false, 0, true, 0}, {237569, false, 3, false, 237569},
        {237572, true, 0, false, 237568},  {237573, true, 0, true, 0},  {1000000, false, 3, false, 1000000},
        {237569, false, 1, true, 0},       {237569, false, 2, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        autest::TestDomain d;
        d.domain.vobs.AssetCompliance = row.compliance;
        CVNode& vob = d.AddVOB(10 * kAUPlannersTestSecond, kAUPlannersTestVobu);
        autest::HandUnit big = autest::Picture(0, 900900, row.size, 1, true);
        big.picture.sequenceEndFollows = row.sequenceEnd ? 1 : 0;
        big.picture.pictureStructure = 0; // a top field: relaxed compliance takes it as a frame
        std::vector<autest::HandUnit> units = {big, autest::Picture(450450, 450450, 100, 2)};
        units[1].picture.pictureStructure = 1;
        if (row.fails) {
            pgc_error error = AUPlannersTestCatchPGC([&] {
                PlanVideo(vob.AULists(), AUPlannersTestVideoOf(units), autest::kNTSCField, vob, Tickler());
            });
            EXPECT_STREQ(error.what(), "Video picture size larger than buffer.");
            // Limits that the planner checks itself carry the code -1. An error of the stream
            // keeps its own code, as the -19016 tests show.
            EXPECT_EQ(error.GetError(), -1);
            continue;
        }
        PlanVideo(vob.AULists(), AUPlannersTestVideoOf(units), autest::kNTSCField, vob, Tickler());
        const AUList& list = *vob.AULists().Find(kStreamVideo, 0);
        EXPECT_EQ(list.Begin()->Size(), row.listed);
        // The list numbers structures differently from the reader: a top field is 0 in the
        // reader's picture and 1 in the list. Under compliance 3 the same picture is listed as 3,
        // a frame.
        EXPECT_EQ(list.Begin()->PictureStructure(), row.compliance == 3 ? 3u : 1u);
    }
}

// Two sources feed the list flags. Field order follows the structure of the first picture, here a
// bottom field, so TopFieldFirst() is false although the second picture is a top field. The
// progressive flag comes from the reader's video parameters.
TEST(VideoAUPlannerTest, ListFlagsFromTheFirstPictureAndTheParameters) {
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(10 * kAUPlannersTestSecond, kAUPlannersTestVobu);
    std::vector<autest::HandUnit> units = {autest::Picture(0, 450450, 100, 1, true),
                                           autest::Picture(450450, 450450, 100, 2)};
    units[0].picture.pictureStructure = 1; // bottom field first
    units[1].picture.pictureStructure = 0;
    autest::VectorReader reader = AUPlannersTestVideoOf(units);
    reader.video.progressive = true;
    PlanVideo(vob.AULists(), reader, autest::kNTSCField, vob, Tickler());
    const auto& list = dynamic_cast<const VideoAUList&>(*vob.AULists().Find(kStreamVideo, 0));
    EXPECT_FALSE(list.TopFieldFirst());
    EXPECT_TRUE(list.ProgressiveSequence());
    EXPECT_EQ(list.GOPCount(), 1u);

    autest::TestDomain none;
    CVNode& bare = none.AddVOB(kAUPlannersTestSecond, kAUPlannersTestVobu);
    autest::VectorReader noParams = AUPlannersTestVideoOf(units);
    // The parameters themselves stay filled in and just the flag is cleared, so the test shows
    // that the planner decides by the flag.
    noParams.hasVideo = false;
    try {
        // The planner is built directly, without PlanVideo, which shows that the check for
        // parameters is made on construction, before a picture is planned.
        VideoAUPlanner planner(bare.AULists(), noParams, autest::kNTSCField, bare);
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_STREQ(error.what(), "VideoAUPlanner: No video params?");
    }
}

// Two ways of failing are covered: the reader reports an error part-way through the stream, and
// the list rejects its contents when it is finished. Both must reach the caller as pgc_error with
// a message, a code and a context.
TEST(VideoAUPlannerTest, AStreamErrorComesOutAsAProgramChainErrorWithItsCodeAndTheVOBContext) {
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(10 * kAUPlannersTestSecond, kAUPlannersTestVobu);
    const int64_t offset = 27027000; // 30 frames
    // A nonzero offset is needed to tell relative from absolute times. The last picture read
    // before the failure lies at 27,027,000 + 24 * 900,900 = 48,648,600, and the error must report
    // 21,621,600.
    vob.SetTimeOffset(offset);
    std::vector<autest::HandUnit> units;
    for (int i = 0; i < 30; ++i)
        units.push_back(autest::Picture(offset + i * 900900, 900900, 100, i == 0 ? 1 : 2, i == 0));
    autest::VectorReader reader = AUPlannersTestVideoOf(units);
    // Pictures 0 to 24 are delivered and the read of number 25 fails, so the time in the error is
    // that of picture 24.
    reader.FailAt(25, -19016);
    pgc_error error =
        AUPlannersTestCatchPGC([&] { PlanVideo(vob.AULists(), reader, autest::kNTSCField, vob, Tickler()); });
    EXPECT_STREQ(error.what(), "DVDStream API video stream returned error = -19016");
    EXPECT_EQ(error.GetError(), -19016);
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    // The context: the PTS reached (picture 24), relative to the VOB's start.
    EXPECT_EQ(error.Info().time, 24 * 900900);

    // An error of the list while it is finished comes out the same way.
    autest::TestDomain late;
    // The VOB is one frame long, so the second picture, at 900,900, starts exactly where the VOB
    // ends.
    CVNode& shortVOB = late.AddVOB(900900, kAUPlannersTestVobu);
    std::vector<autest::HandUnit> two = {autest::Picture(0, 900900, 100, 1, true),
                                         autest::Picture(900900, 900900, 100, 2)};
    pgc_error runOff = AUPlannersTestCatchPGC([&] {
        PlanVideo(shortVOB.AULists(), AUPlannersTestVideoOf(two), autest::kNTSCField, shortVOB, Tickler());
    });
    EXPECT_STREQ(runOff.what(), "Video runs off the end of the VOB.");
    EXPECT_EQ(runOff.GetError(), -1);
}

// Progress is the time of the last planned picture over the VOB's duration. After the first slice
// of 20 that is picture 19, hence 19 / 50 and not 20 / 50, and the last report stays at 49 / 50
// instead of reaching 1.
TEST(VideoAUPlannerTest, ReportsProgressEveryTwentyPictures) {
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(50 * 900900, kAUPlannersTestVobu);
    autest::RecordingTickle impl;
    PlanVideo(vob.AULists(), autest::VideoReader(50, autest::kNTSCField, 100, autest::Video(2)),
              autest::kNTSCField, vob, Tickler(&impl));
    // Slices of 20, 20 and 10 pictures, then the call that finds the planner done.
    ASSERT_EQ(impl.values.size(), 4u);
    EXPECT_DOUBLE_EQ(impl.values[0], 19.0 / 50.0);
    EXPECT_DOUBLE_EQ(impl.values[1], 39.0 / 50.0);
    EXPECT_DOUBLE_EQ(impl.values[3], 49.0 / 50.0);
}

// Audio units are listed back to back whatever times the stream gives. Unit n gets n * 864,000, so
// the jumps before units 3 and 6 and the 400,000 ticks added to unit 8 leave no trace in the list.
// Total size and count show that no unit is dropped or added to make up for a jump.
TEST(AudioAUPlannerTest, KeepsGaplessTimesAndWarnsOncePerStream) {
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(10 * kAUPlannersTestSecond, kAUPlannersTestVobu);
    std::vector<autest::HandUnit> units;
    int64_t pts = 0;
    for (int i = 0; i < 10; ++i) {
        if (i == 3 || i == 6) pts += autest::kAC3Frame; // jumps of one frame period
        units.push_back(autest::Unit(0x30004, pts + (i == 8 ? 400000 : 0), autest::kAC3Frame, 1536));
        pts += autest::kAC3Frame;
    }
    autest::VectorReader reader(units, 1);
    // Capture has to begin before planning, since the warning is written while the units are being
    // read.
    debugcapture::Start();
    PlanAudio(vob.AULists(), reader, 1, vob, Tickler());
    const std::string out = debugcapture::Take();
    // Unit 3 arrives at 4 * 864,000 = 3,456,000 where 3 * 864,000 = 2,592,000 was expected. The
    // time printed in seconds is the expected one. Unit 6 jumps again, but the whole captured text
    // must equal this one line, so the second jump has to stay silent.
    EXPECT_EQ(out, "Audio PTS inconsistancy at 0.0960s in PGC \"\".  Found = 3456000 Expected = 2592000\n");
    const AUList& list = *vob.AULists().Find(kStreamAC3, 1);
    ASSERT_EQ(list.Count(), 10u);
    int64_t expected = 0;
    for (AUList::Iterator it = list.Begin(); !it.AtEnd(); ++it, expected += autest::kAC3Frame)
        EXPECT_EQ(it->PTS(), expected);
    EXPECT_EQ(list.TotalSize(), 15360u);

    // Jitter below half a frame is absorbed: no warning.
    autest::TestDomain quiet;
    CVNode& vob2 = quiet.AddVOB(10 * kAUPlannersTestSecond, kAUPlannersTestVobu);
    // The first unit is exact because the expected times are counted from it. The others are put
    // at the edges of the tolerance: half of an 864,000-tick frame is 432,000, so odd units come
    // 431,999 ticks late and even ones 432,000 early.
    std::vector<autest::HandUnit> jitter;
    for (int i = 0; i < 5; ++i)
        jitter.push_back(autest::Unit(0x30004,
                                      i * autest::kAC3Frame + (i == 0  ? 0
                                                               : i % 2 ? 431999
                                                                       : -432000),
                                      autest::kAC3Frame, 1536));
    debugcapture::Start();
    PlanAudio(vob2.AULists(), autest::VectorReader(jitter, 0), 0, vob2, Tickler());
    EXPECT_EQ(debugcapture::Take(), "");
}

// A change of frame size from 1,536 to 1,792 bytes at equal duration means another bit rate. The
// check comes before the unit is added: the error carries the time of the offending unit, and the
// list left in the VOB holds the two units before it.
TEST(AudioAUPlannerTest, ABitRateChangeIsRefused) {
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(10 * kAUPlannersTestSecond, kAUPlannersTestVobu);
    std::vector<autest::HandUnit> units = {
        autest::Unit(0x30004, 0, autest::kAC3Frame, 1536),
        autest::Unit(0x30004, autest::kAC3Frame, autest::kAC3Frame, 1536),
        autest::Unit(0x30004, 2 * autest::kAC3Frame, autest::kAC3Frame, 1792)};
    pgc_error error = AUPlannersTestCatchPGC(
        [&] { PlanAudio(vob.AULists(), autest::VectorReader(units, 0), 0, vob, Tickler()); });
    EXPECT_STREQ(error.what(), "Illegal seamless Audio bit rate change.");
    EXPECT_EQ(error.GetError(), -1);
    EXPECT_EQ(error.Info().time, 2 * autest::kAC3Frame);
    EXPECT_EQ(vob.AULists().Find(kStreamAC3, 0)->Count(), 2u);
}

// Several class codes share one kind of list: 0x30004 and 0x30009 give AC3, 0x30001 and 0x30006
// give PCM. The stream number passed to PlanAudio, here 2, is the one under which the list is
// found.
TEST(AudioAUPlannerTest, ListKindByClass) {
    struct Row {
        uint32_t classCode;
        int64_t duration;
        int32_t type;
        uint32_t frameSize;
    } rows[] = {
        {0x30004, 864000, kStreamAC3, 1536}, {0x30009, 864000, kStreamAC3, 1536},
        {0x30003, 648000, kStreamMPA, 768},  {0x30005, 288000, kStreamDTS, 1006},
        {0x30001, 45000, kStreamPCM, 320},   {0x30006, 45000, kStreamPCM, 320},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.classCode);
        autest::TestDomain d;
        CVNode& vob = d.AddVOB(kAUPlannersTestSecond, kAUPlannersTestVobu);
        std::vector<autest::HandUnit> units = {
            autest::Unit(row.classCode, 0, row.duration, row.frameSize),
            autest::Unit(row.classCode, row.duration, row.duration, row.frameSize)};
        autest::VectorReader reader(units, 2);
        // The PCM rows fit these parameters: 45,000 ticks at 48 kHz are 80 samples, and 80 samples
        // * 2 channels * 2 bytes make 320 bytes.
        reader.audio = autest::Audio(0, 48000, 2, 16);
        reader.hasAudio = true;
        PlanAudio(vob.AULists(), reader, 2, vob, Tickler());
        const AUList* list = vob.AULists().Find(row.type, 2);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->StreamType(), row.type);
        AUList::Iterator it = list->Begin();
        // The second unit is the one looked at, because its time shows that the list advances by
        // the duration belonging to its kind. The first would be 0 for every row.
        ++it;
        EXPECT_EQ(it->PTS(), row.duration);
    }
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(kAUPlannersTestSecond, kAUPlannersTestVobu);
    // A video class code has no audio list. The error keeps the domain kDomainKV with code 1,
    // unlike stream errors, which come out in kDomainDVD.
    std::vector<autest::HandUnit> video = {autest::Unit(0x10001, 0, 900900, 100)};
    try {
        PlanAudio(vob.AULists(), autest::VectorReader(video, 0), 0, vob, Tickler());
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
}

// A VOB with a planned NTSC video list of n frames from 0 (decoding starts two fields early).
CVNode& AUPlannersTestVOBWithVideo(autest::TestDomain& d, uint32_t frames) {
    // The domain is passed in by the caller because the VOB returned by reference is added to it
    // and is used after this function ends.
    CVNode& vob = d.AddVOB(10 * kAUPlannersTestSecond, kAUPlannersTestVobu);
    PlanVideo(vob.AULists(), autest::VideoReader(frames, autest::kNTSCField, 100, autest::Video(2)),
              autest::kNTSCField, vob, Tickler());
    return vob;
}

// Starts and durations are brought to whole frames, counted from the video's first decoding time.
// 27,000,000 ticks are 29.97 frames and become 30, or 27,027,000. The third unit starts at
// 28,378,350, which is 31.5 frames, and moves to frame 32 at 28,828,800.
TEST(SPUAUPlannerTest, SubpicturesSnapToFramesFromTheFirstDecodedPicture) {
    autest::TestDomain d;
    CVNode& vob = AUPlannersTestVOBWithVideo(d, 60);
    // Reference: the first decoding time, -900,900. A unit half a field after a frame boundary stays
    // on it; one at half a field before the next boundary moves up (ties later).
    std::vector<autest::HandUnit> units = {autest::Unit(0x40000, 225225, kAUPlannersTestSecond, 2000),
                                           autest::Unit(0x40000, 27027000, 900900, 2000),
                                           autest::Unit(0x40000, 28378350, 900900, 2000)};
    PlanSubpicture(vob.AULists(), autest::VectorReader(units, 3), autest::kNTSCField, 3, vob, Tickler());
    const AUList& list = *vob.AULists().Find(kStreamSPU, 3);
    // 1 s lasts 30 frames; the second touches the first; the third lies half-way between two frame
    // boundaries and goes to the later one.
    EXPECT_EQ(AUPlannersTestPTSs(list), (std::vector<int64_t>{0, 27027000, 28828800}));
    EXPECT_EQ(list.Begin()->Duration(), 27027000);
}

// Subpictures depend on the video list of the same VOB, because their frame grid starts at its
// first decoding time. Video must therefore be planned first, and without it the planner raises an
// error.
TEST(SPUAUPlannerTest, OverlapAndMissingVideoAreRefused) {
    autest::TestDomain d;
    CVNode& vob = AUPlannersTestVOBWithVideo(d, 60);
    // The first unit lasts 30 frames once snapped, and the second starts at frame 29, so they
    // share one frame.
    std::vector<autest::HandUnit> units = {autest::Unit(0x40000, 0, kAUPlannersTestSecond, 2000),
                                           autest::Unit(0x40000, 27027000 - 900900, 900900, 2000)};
    pgc_error overlap = AUPlannersTestCatchPGC([&] {
        PlanSubpicture(vob.AULists(), autest::VectorReader(units, 0), autest::kNTSCField, 0, vob, Tickler());
    });
    EXPECT_STREQ(overlap.what(), "Subpicture overlap.");
    // The time reported is the start of the unit already accepted, not that of the one which
    // overlaps it.
    EXPECT_EQ(overlap.Info().time, 0); // the last start

    autest::TestDomain empty;
    CVNode& noVideo = empty.AddVOB(10 * kAUPlannersTestSecond, kAUPlannersTestVobu);
    pgc_error missing = AUPlannersTestCatchPGC([&] {
        PlanSubpicture(noVideo.AULists(), autest::VectorReader(units, 0), autest::kNTSCField, 0, noVideo,
                       Tickler());
    });
    EXPECT_STREQ(missing.what(), "There must be video in every PGC.");
}

// HLI kinds of the navigation list, one per VOBU.
std::vector<uint32_t> AUPlannersTestKinds(const AUList& list) {
    std::vector<uint32_t> out;
    for (AUList::Iterator it = list.Begin(); !it.AtEnd(); ++it) out.push_back(it->HLIKind());
    return out;
}

// The highlight runs from 14,414,400 to 41,441,400. VOBU 3 starts at 40,540,500, so the end falls
// a frame into it and it still gets a repeat, while VOBU 4 gets none.
TEST(NavigationPlanTest, AHighlightOverThreeVOBUsGivesNewRepeatRepeat) {
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(5 * kAUPlannersTestVobu, kAUPlannersTestVobu);
    // Starts a frame into VOBU 1 and ends inside VOBU 3.
    std::vector<autest::HandUnit> units = {
        autest::Unit(0x50000, kAUPlannersTestVobu + 900900, 2 * kAUPlannersTestVobu, 694)};
    PlanNavigationWithHighlights(vob.AULists(), autest::kNTSCField, 0, VOBUIterator(vob, false),
                                 autest::VectorReader(units), vob, Tickler());
    const AUList& list = *vob.AULists().Find(kStreamNAV, 0);
    EXPECT_EQ(AUPlannersTestKinds(list), (std::vector<uint32_t>{0, 1, 2, 2, 0}));
    AUList::Iterator it = list.Begin();
    ++it;
    // The entry of the VOBU where the highlight begins holds its full start and duration, not the
    // part that falls inside that VOBU.
    EXPECT_EQ(it->HLIPTS(), kAUPlannersTestVobu + 900900);
    EXPECT_EQ(it->HLIDuration(), 2 * kAUPlannersTestVobu);
    EXPECT_EQ(list.Source(), 77u);

    // Planning without a highlight reader still makes one entry per VOBU, each with kind 0 and
    // counted as 979 bytes, so five give 4,895.
    autest::TestDomain plain;
    CVNode& vob2 = plain.AddVOB(5 * kAUPlannersTestVobu, kAUPlannersTestVobu);
    PlanNavigation(vob2.AULists(), autest::kNTSCField, VOBUIterator(vob2, false));
    const AUList& list2 = *vob2.AULists().Find(kStreamNAV, 0);
    EXPECT_EQ(AUPlannersTestKinds(list2), (std::vector<uint32_t>(5, 0)));
    EXPECT_EQ(list2.TotalSize(), 5u * 979);
}

// A VOBU can carry one highlight. Touching the same VOBU is enough to overflow, even when the
// highlights do not overlap in time: in the second row the first ends at 14,414,400 and the next
// starts at 15,315,300, both inside VOBU 1.
TEST(NavigationPlanTest, TwoHighlightsInOneVOBUOverflow) {
    struct Row {
        const char* what;
        std::vector<autest::HandUnit> units;
        // The time expected in the error. With two highlights it is the start of the earlier one,
        // not of the one that finds no room. A single highlight that ends before the first VOBU
        // has no VOBU to go to and reports its own start.
        int64_t contextTime;
    } rows[] = {
        {"two in one VOBU",
         {autest::Unit(0x50000, 900900, 900900, 694), autest::Unit(0x50000, 3 * 900900, 900900, 694)},
         900900},
        {"one ends in the VOBU where the next starts",
         {autest::Unit(0x50000, 0, kAUPlannersTestVobu + 900900, 694),
          autest::Unit(0x50000, kAUPlannersTestVobu + 2 * 900900, 900900, 694)},
         0},
        {"one before the first VOBU",
         {autest::Unit(0x50000, -2 * kAUPlannersTestVobu, 900900, 694)},
         -2 * kAUPlannersTestVobu},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        autest::TestDomain d;
        CVNode& vob = d.AddVOB(3 * kAUPlannersTestVobu, kAUPlannersTestVobu);
        pgc_error error = AUPlannersTestCatchPGC([&] {
            PlanNavigationWithHighlights(vob.AULists(), autest::kNTSCField, 0, VOBUIterator(vob, false),
                                         autest::VectorReader(row.units), vob, Tickler());
        });
        EXPECT_STREQ(error.what(), "HLI buffer overflow.");
        EXPECT_EQ(error.GetError(), -31000);
        EXPECT_EQ(error.Info().time, row.contextTime);
    }
    // Back to back in consecutive VOBUs is fine.
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(3 * kAUPlannersTestVobu, kAUPlannersTestVobu);
    // The end of a highlight is exclusive. The first ends at 13,513,500, exactly where VOBU 1
    // starts, so it does not occupy VOBU 1 and the second can begin there. Both count as new,
    // giving 1, 1, 0.
    std::vector<autest::HandUnit> ok = {autest::Unit(0x50000, 0, kAUPlannersTestVobu, 694),
                                        autest::Unit(0x50000, kAUPlannersTestVobu, kAUPlannersTestVobu, 694)};
    PlanNavigationWithHighlights(vob.AULists(), autest::kNTSCField, 0, VOBUIterator(vob, false),
                                 autest::VectorReader(ok), vob, Tickler());
    EXPECT_EQ(AUPlannersTestKinds(*vob.AULists().Find(kStreamNAV, 0)), (std::vector<uint32_t>{1, 1, 0}));
}

TEST(NavigationPlanTest, AHighlightStreamErrorCarriesItsCode) {
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(3 * kAUPlannersTestVobu, kAUPlannersTestVobu);
    autest::VectorReader reader({autest::Unit(0x50000, 0, kAUPlannersTestVobu, 694),
                                 autest::Unit(0x50000, kAUPlannersTestVobu, kAUPlannersTestVobu, 694)});
    // The first highlight is read and the second read fails. The stream's code must appear both in
    // the message and in GetError(), as it does for video, with HLI naming the stream.
    reader.FailAt(1, -19016);
    pgc_error error = AUPlannersTestCatchPGC([&] {
        PlanNavigationWithHighlights(vob.AULists(), autest::kNTSCField, 0, VOBUIterator(vob, false), reader,
                                     vob, Tickler());
    });
    EXPECT_STREQ(error.what(), "DVDStream API HLI stream returned error = -19016");
    EXPECT_EQ(error.GetError(), -19016);
}

// The list is drawn from the planned video: pictures 0, 3 and 6 of 7 are taken, and the first
// keeps its video decoding time of -900,900.
TEST(DIVXPlanTest, EveryNthPicture) {
    autest::TestDomain d;
    CVNode& vob = AUPlannersTestVOBWithVideo(d, 7);
    PlanDIVX(vob.AULists(), 3);
    const AUList& list = *vob.AULists().Find(kStreamDIVX, 0);
    EXPECT_EQ(AUPlannersTestPTSs(list), (std::vector<int64_t>{0, 3 * 900900, 6 * 900900}));
    EXPECT_EQ(list.Begin().DecodingTime(), -900900);

    autest::TestDomain none;
    CVNode& bare = none.AddVOB(kAUPlannersTestSecond, kAUPlannersTestVobu);
    // Without a video list nothing is added and no error is raised, unlike subpicture planning,
    // which refuses such a VOB.
    PlanDIVX(bare.AULists(), 3);
    EXPECT_EQ(bare.AULists().Size(), 0u);
}

// A segment's size is the sum of the units that its stretch of VOB time covers in the list
// matching the track. The lists must be planned before SizeSegments is called, as it reads its
// bytes from them.
TEST(SizeSegmentsTest, SegmentsTakeTheBytesOfTheirUnits) {
    autest::TestDomain d;
    CVNode& vob = AUPlannersTestVOBWithVideo(d, 30); // 1.001 s of 100-byte pictures
    PlanAudio(vob.AULists(), autest::AC3Reader(20, 0, autest::Audio(1)), 0, vob, Tickler()); // 0.64 s
    PlanSubpicture(vob.AULists(),
                   autest::VectorReader(
                       {autest::Unit(0x40000, 0, 900900, 500), autest::Unit(0x40000, 900900, 900900, 700)}),
                   autest::kNTSCField, 1, vob, Tickler());
    ESPlan& plan = *vob.StreamPlan();
    // The decode number picks the list: the subpicture track uses 1 because its units were planned
    // as stream 1. Offsets and lengths are in ticks on the VOB's time line.
    auto addTrack = [&](uint32_t format, uint16_t decode, std::vector<std::pair<int64_t, int64_t>> segments) {
        ESTrack& track = plan.AppendTrack();
        track.format = format;
        track.decodeNumber = decode;
        for (auto [offset, length] : segments) {
            ESSegment s;
            s.VOBOffset = offset;
            s.duration = length;
            track.segments.push_back(s);
        }
    };
    // Ten pictures of 100 bytes give 1,000. The segment of zero length gets 0 without an error.
    // The last asks for 25 frames where 20 remain, and gets 2,000.
    addTrack(0x10001, 0, {{0, 10 * 900900}, {10 * 900900, 0}, {10 * 900900, 25 * 900900}});
    addTrack(0x30004, 0, {{0, 5 * autest::kAC3Frame}, {5 * autest::kAC3Frame, 20 * autest::kAC3Frame}});
    // The third segment lies after both units. Its list exists but has nothing there, so the size
    // is 0 and no error follows.
    addTrack(0x40000, 1, {{0, 900900}, {900900, 900900}, {2 * 900900, 900900}});
    // No navigation list was planned for this VOB, so the 694 bytes expected for the highlight
    // segment do not come from a list.
    addTrack(0x50000, 0, {{0, kAUPlannersTestSecond}});
    SizeSegments(plan, vob.AULists());
    auto sizes = [&](size_t i) {
        std::vector<uint64_t> out;
        for (const ESSegment& s : plan.At(i).segments) out.push_back(s.totalBytes);
        return out;
    };
    EXPECT_EQ(sizes(0), (std::vector<uint64_t>{1000, 0, 2000}));
    EXPECT_EQ(sizes(1), (std::vector<uint64_t>{5 * 1536, 15 * 1536}));
    // The audio segment past the list's end is cut to the audio it covers.
    EXPECT_EQ(plan.At(1).segments.back().duration, 15 * autest::kAC3Frame);
    EXPECT_EQ(sizes(2), (std::vector<uint64_t>{500, 700, 0}));
    EXPECT_EQ(sizes(3), (std::vector<uint64_t>{694}));

    addTrack(0x30004, 5, {{0, kAUPlannersTestSecond}}); // no list for stream 5: no content
    try {
        SizeSegments(plan, vob.AULists());
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Segment has no content.");
    }
    ESPlan odd(0, 0);
    ESTrack& track = odd.AppendTrack();
    // The track has no segments, so the error must come from its format, which matches none of the
    // known kinds.
    track.format = 0x30000;
    EXPECT_THROW(SizeSegments(odd, vob.AULists()), std::runtime_error);
}

// For subpictures the number is (index - 1) * stride plus the variant when that is 1 or 2. With
// stride 3 and index 2, variants 1 and 2 give 4 and 5, while 0 and 3 add nothing and give 3. Audio
// uses index - 1 and ignores the stride. Video gives 0 whatever the index.
TEST(StreamNumberTest, DecodeNumbersOfPlanTracks) {
    struct Row {
        uint32_t classCode, stride, index, variant, expected;
    } rows[] = {
        {0x10001, 3, 2, 1, 0}, {0x20009, 3, 2, 1, 0}, {0x40000, 3, 2, 1, 4}, {0x40000, 3, 2, 2, 5},
        {0x40000, 3, 2, 0, 3}, {0x40000, 3, 2, 3, 3}, {0x30004, 3, 2, 1, 1}, {0x50000, 1, 1, 0, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StreamNumber(row.classCode, row.stride, row.index, row.variant), row.expected)
            << row.classCode;
    ESPlan plan(0, 0);
    // Three of the five formats are audio: 0x30004, 0x30001 and 0x3000A. The count goes by class
    // of format, not by one particular coding.
    for (uint32_t format : {0x10001u, 0x30004u, 0x30001u, 0x40000u, 0x3000Au})
        plan.AppendTrack().format = format;
    EXPECT_EQ(CountAudioTracks(plan), 3);
}

} // namespace

namespace {

// Two time bases meet in a piece: esStart is a position in the source stream, and offsetInCell a
// position in the cell. The first ends up as the segment's startTime, the second goes into its
// VOBOffset.
SegmentPiece AUPlannersTestPiece(uint32_t id, int64_t esStart, int64_t offset, int64_t length) {
    SegmentPiece piece;
    piece.SFRef = "sf";
    piece.streamID = id;
    piece.esStart = esStart;
    piece.offsetInCell = offset;
    piece.length = length;
    return piece;
}

// Pieces with matching keys in successive cells are joined into one track. A segment's VOBOffset
// is the total duration of the cells before it plus its offset in its own cell, so pieces of the
// second cell start at 2 s.
TEST(BuildStreamPlanTest, TracksByPieceKeyAndSegmentsOnTheVOBTimeLine) {
    const int64_t s = kAUPlannersTestSecond;
    CellPlan first;
    first.duration = 2 * s;
    first.pieces[StreamPieceKey{0x20009, 1, 3, 0}] = {AUPlannersTestPiece(1, 5 * s, 0, 2 * s)};
    first.pieces[StreamPieceKey{0x30004, 2, 3, 0}] = {AUPlannersTestPiece(2, 0, 0, s),
                                                      AUPlannersTestPiece(2, s, s, 0)};
    // Formats 0x40001 here and 0x40000 in the second cell must end up in one track of format
    // 0x40000. Their offsets are s / 2 from this cell and 2 * s from the next.
    first.pieces[StreamPieceKey{0x40001, 2, 1, 3}] = {AUPlannersTestPiece(3, 0, s / 2, s)};
    // The sole piece of this key has no length, so no track may be made for it. The audio count of
    // 1 at the end confirms this.
    first.pieces[StreamPieceKey{0x30003, 1, 3, 0}] = {AUPlannersTestPiece(4, 0, 0, 0)}; // nothing of it
    CellPlan second;
    second.duration = s;
    second.pieces[StreamPieceKey{0x10001, 1, 3, 0}] = {AUPlannersTestPiece(1, 7 * s, 0, s)};
    // The extra fields are set to nonzero values so that the checks at the end can tell whether
    // they were carried over into the segment.
    SegmentPiece subpicture = AUPlannersTestPiece(3, 0, 0, s);
    subpicture.cutKind = 2;
    subpicture.PGCName = "PGC";
    subpicture.line21Field1 = 1;
    subpicture.line21Path1 = "cc.scc";
    second.pieces[StreamPieceKey{0x40000, 2, 1, 3}] = {subpicture};
    second.pieces[StreamPieceKey{0x40000, 2, 2, 3}] = {AUPlannersTestPiece(5, 0, 0, s)};

    std::unique_ptr<ESPlan> plan = BuildStreamPlan({first, second}, 4, 5);
    EXPECT_EQ(plan->ModeA(), 4);
    EXPECT_EQ(plan->ModeB(), 5);
    struct Row {
        uint16_t track, decodeNumber;
        int32_t decodeType;
        uint32_t format;
        std::vector<int64_t> offsets;
    } rows[] = {
        {1, 0, 3, 0x10001, {0, 2 * s}},     // the still recorded as MPEG video, joined by the video
        {2, 1, 3, 0x30004, {0}},            // the empty piece is left out
        {2, 4, 1, 0x40000, {s / 2, 2 * s}}, // stride 3, index 2, variant 1
        {2, 5, 2, 0x40000, {2 * s}},        // variant 2
    };
    // ASSERT stops the test here if the count differs, because the loop below indexes the plan by
    // row.
    ASSERT_EQ(plan->Count(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const ESTrack& track = plan->At(i);
        EXPECT_EQ(track.trackNumber, rows[i].track);
        EXPECT_EQ(track.decodeNumber, rows[i].decodeNumber);
        EXPECT_EQ(track.decodeType, rows[i].decodeType);
        EXPECT_EQ(track.format, rows[i].format);
        std::vector<int64_t> offsets;
        for (const ESSegment& segment : track.segments) offsets.push_back(segment.VOBOffset);
        EXPECT_EQ(offsets, rows[i].offsets);
        // Tracks point back to the plan that holds them, so the pointer must be that of the plan
        // returned.
        EXPECT_EQ(track.plan, plan.get());
    }
    const ESSegment& copied = plan->At(2).segments.back();
    EXPECT_EQ(copied.StreamID, 3u);
    EXPECT_EQ(copied.duration, s);
    // Building a plan leaves the sizes at 0. They are filled in later by SizeSegments, once the
    // lists exist.
    EXPECT_EQ(copied.totalBytes, 0u);
    EXPECT_EQ(copied.counter, 2);
    EXPECT_EQ(copied.texts[0], "PGC");
    EXPECT_EQ(copied.texts[3], "cc.scc");
    EXPECT_EQ(copied.flag1, 1);
    EXPECT_EQ(plan->At(0).segments.back().startTime, 7 * s);
    EXPECT_EQ(CountAudioTracks(*plan), 1);
}

// Choice 7 makes BuildStreamPlan write its plan, and choice 8 makes SizeSegments write the sized
// one. The choices and the folder are settings outside the test, so they must be set before the
// calls and put back afterwards, or later tests would write dumps too.
TEST(BuildStreamPlanTest, PlanDumpKindsSevenAndEightReceiveTheBuiltAndTheSizedPlans) {
    std::string pattern = (std::filesystem::temp_directory_path() / "esplandumpXXXXXX").string();
    // mkdtemp replaces the six X's inside the string itself, so the folder's path must be taken
    // from pattern after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    BuildDebugSettings settings;
    settings.PlanChoices[7] = settings.PlanChoices[8] = 1;
    ArmPlanChoices(settings);
    SetDumpFolder(win32::HostPathToDriveC(folder.string()));

    CellPlan cell;
    cell.duration = kAUPlannersTestSecond;
    cell.pieces[StreamPieceKey{0x10001, 1, 3, 0}] = {AUPlannersTestPiece(1, 0, 0, kAUPlannersTestSecond)};
    std::unique_ptr<ESPlan> plan = BuildStreamPlan({cell}, 0, 0);
    BuildStreamPlan({cell}, 0, 0); // a second VOB's plan is appended
    autest::TestDomain d;
    CVNode& vob = AUPlannersTestVOBWithVideo(d, 30);
    SizeSegments(*plan, vob.AULists());
    // The settings are cleared before the files are checked, so a failed check cannot leave
    // dumping switched on.
    ArmPlanChoices(BuildDebugSettings());
    SetDumpFolder("");

    auto fileText = [&](const char* name) {
        // If the file does not exist the result is an empty string, and the checks of the opening
        // text below then fail.
        std::ifstream in(folder / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string built = fileText("ESPlans_1.out");
    const std::string head = "Adding plan...\n\nESPLAN\n  esTRACK:\n\t   track#: \t1\n";
    EXPECT_EQ(built.rfind(head, 0), 0u) << built;
    EXPECT_EQ(built.size() % 2, 0u);
    // The same cell was built twice, so the file must consist of two equal halves. This shows that
    // the second dump was appended without replacing or altering the first.
    EXPECT_EQ(built.substr(built.size() / 2), built.substr(0, built.size() / 2));
    const std::string sized = fileText("ESPlans_2.out");
    EXPECT_EQ(sized.rfind("\nESPLAN\n  esTRACK:\n", 0), 0u) << sized;
    std::filesystem::remove_all(folder);
}

} // namespace
