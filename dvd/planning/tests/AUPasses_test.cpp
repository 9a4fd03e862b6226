// Tests of the two access-unit passes of a domain: the video and audio attribute checks in their
// order and codes, the field period taken from the first video, preserved VOBs, the navigation list
// with or without a highlight stream, DIVX lists, and the re-applied attributes of a preserved VOB.
#include "dvd/planning/AUPasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/operations/compilation/PGCError.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/tests/AUTestReaders.h"

namespace {

// Times here are in ticks of 27 MHz: 15 NTSC frames of 900900 ticks make 13513500. A VOB of 30
// frames lasts 27027000 ticks, so it divides into exactly two VOBUs of this length.
constexpr int64_t kAUPassesTestVobu = 13513500; // 0.5 s of NTSC frames
constexpr uint32_t kAUPassesTestFrames = 30;    // 1.001 s of NTSC frames

// The message and code of the pgc_error the body raises; "none" when it raises nothing.
template <class Body> std::string AUPassesTestOutcome(Body body) {
    // Only pgc_error becomes text. Another exception type leaves this helper and gtest reports it
    // as a failure, so a wrong type can't pass as an expected outcome. A typical result is
    // "Inconsistent audio type. -31000".
    try {
        body();
    } catch (const pgc_error& error) {
        return std::string(error.what()) + " " + std::to_string(error.GetError());
    }
    return "none";
}

// A VOB of 1.001 s (NTSC) or 1.2 s (PAL) with one video track (track 1) whose pictures fit it.
CVNode& AUPassesTestVideoVOB(autest::TestDomain& d, autest::MapFactory& readers,
                             const VideoStreamParams& params) {
    // tvSystem 1 selects the PAL field; the other values, the unknown 3 among them, get NTSC
    // timing. Thirty frames of two fields give 60 x 450450 = 27027000 ticks for NTSC and 60 x
    // 540000 = 32400000 for PAL.
    const int64_t field = params.tvSystem == 1 ? autest::kPALField : autest::kNTSCField;
    CVNode& vob = d.AddVOB(kAUPassesTestFrames * 2 * field, kAUPassesTestVobu);
    autest::TestDomain::AddTrack(vob, 1, 0x10001);
    // The reader is registered under the same VOB and track number as the plan entry above, which
    // is how the passes find it. Each picture has 1000 bytes, a figure the segment size check in
    // PlansEveryStreamOfEveryVOB relies on.
    readers.Add(vob, 1, autest::VideoReader(kAUPassesTestFrames, field, 1000, params));
    return vob;
}

// Each row plans two VOBs in one domain: the first video fills the domain's attributes, the second
// is compared with them. Where a row differs in several attributes at once, the expected message
// fixes the order of the checks: aspect ratio, then compression, then size. The codes are -20406
// for standard and compression, -20405 for aspect ratio and -20403 for size.
TEST(FirstPassTest, TheFirstVideoSetsTheDomainAndTheOthersMustAgree) {
    using autest::Video;
    struct Row {
        const char* what;
        VideoStreamParams first;
        VideoStreamParams second;
        uint32_t compliance;
        std::string outcome;
    } rows[] = {
        {"same", Video(2), Video(2), 0, "none"},
        {"NTSC then PAL", Video(2), Video(1, 720, 480), 0, "Expected PAL video. -20406"},
        {"PAL then NTSC", Video(1, 720, 576), Video(2, 720, 576), 0, "Expected NTSC video. -20406"},
        {"unknown standard", Video(2), Video(3), 0, "Unsupported video format. -20406"},
        {"aspect before compression and size", Video(2), Video(2, 704, 480, 2, 0), 0,
         "Inconsistent video aspect ratio. -20405"},
        {"compression before size", Video(2), Video(2, 704, 480, 1, 0), 0,
         "Inconsistent video compression type. -20406"},
        {"704 after 720", Video(2), Video(2, 704, 480), 0,
         "Inconsistent video horizontal resolution. -20403"},
        {"sizes compared as 16-bit", Video(2), Video(2, 720 + 65536, 480), 0, "none"},
        {"height", Video(2), Video(2, 720, 576), 0, "Inconsistent video vertical resolution. -20403"},
        {"aspect 0 at compliance 1 reads 4:3", Video(2), Video(2, 720, 480, 0), 1, "none"},
        {"aspect 0 otherwise", Video(2), Video(2, 720, 480, 0), 0, "Inconsistent video aspect ratio. -20405"},
        {"aspect 0 at compliance 1 in the first video", Video(2, 720, 480, 0), Video(2), 1, "none"},
    };
    // A fresh domain and reader map for each row, because the first video's attributes stay in the
    // domain and would decide the next row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        autest::TestDomain d;
        autest::MapFactory readers;
        // Must be set before the pass runs: with 1, an aspect ratio of 0 is taken as 1, in the
        // first video as well as in a later one.
        d.domain.vobs.AssetCompliance = row.compliance;
        AUPassesTestVideoVOB(d, readers, row.first);
        CVNode& second = AUPassesTestVideoVOB(d, readers, row.second);
        EXPECT_EQ(AUPassesTestOutcome([&] { FirstPassAUPlanner(d.domain, readers, Tickler()); }),
                  row.outcome);
        // The aspect ratio is checked as well as the list, so the row whose first video has aspect
        // 0 proves that the domain stores the corrected 1 and not the raw 0. Rows that raise an
        // error are judged by their message alone.
        if (row.outcome == "none") {
            EXPECT_NE(second.AULists().Find(kStreamVideo, 0), nullptr);
            EXPECT_EQ(d.domain.video.AspectRatio, 1);
        }
    }
}

// Three VOBs, of which just the last may count: the first is preserved, the second has no stream
// plan. The first has a different size (352x288), so if it were read by mistake the resolution
// checks below would show it.
TEST(FirstPassTest, TheFieldPeriodFollowsTheFirstVideoAndPreservedVOBsAreSkipped) {
    autest::TestDomain d;
    autest::MapFactory readers;
    CVNode& kept = AUPassesTestVideoVOB(d, readers, autest::Video(1, 352, 288));
    kept.Preserved = true;
    CVNode& noPlan = d.AddVOB(kAUPassesTestVobu, kAUPassesTestVobu);
    // A VOB without a plan must be passed over and not dereferenced.
    noPlan.SetStreamPlan(nullptr);
    CVNode& pal = AUPassesTestVideoVOB(d, readers, autest::Video(1, 720, 576, 2, 1));
    FirstPassAUPlanner(d.domain, readers, Tickler());
    // One reader opened means that the preserved VOB's track was not even looked at, though a
    // reader is registered for it.
    EXPECT_EQ(readers.opened, 1);
    EXPECT_EQ(kept.AULists().Size(), 0u);
    EXPECT_EQ(d.domain.video.VideoFormat, 1);
    EXPECT_EQ(d.domain.video.AspectRatio, 2);
    EXPECT_EQ(d.domain.video.HorizontalResolution, 720);
    EXPECT_EQ(d.domain.video.VerticalResolution, 576);
    // The cast to a reference throws std::bad_cast if the list is of another type, so the test
    // also pins the concrete class of the video list.
    const auto& list = dynamic_cast<const VideoAUList&>(*pal.AULists().Find(kStreamVideo, 0));
    EXPECT_EQ(list.FieldPeriod(), autest::kPALField);
}

// The first call for a stream number fills its table entry and a later call is compared with it.
// Linear PCM is compared by channels, then quantization, then rate; AC-3 may change channels or
// rate between VOBs. A rate must be supported before it is compared, which is why 44.1 kHz gives
// "unsupported" and not "Inconsistent".
TEST(AudioAttributesTest, SetThenCheckedInOrder) {
    using autest::Audio;
    struct Row {
        const char* what;
        AudioStreamParams first;
        AudioStreamParams second;
        std::string outcome;
    } rows[] = {
        {"AC-3 channel counts may differ", Audio(1, 48000, 6), Audio(1, 48000, 2), "none"},
        {"AC-3 rates are not compared", Audio(1, 48000, 2), Audio(1, 96000, 2), "none"},
        {"coding type", Audio(1), Audio(2), "Inconsistent audio type. -31000"},
        {"PCM channels", Audio(0, 48000, 2), Audio(0, 48000, 6),
         "Inconsistent number of audio channels. -31000"},
        {"PCM bits before rate", Audio(0, 48000, 2, 16), Audio(0, 96000, 2, 24),
         "Inconsistent audio quantization. -31000"},
        {"PCM rate", Audio(0, 48000, 2), Audio(0, 96000, 2), "Inconsistent audio sampling rate. -31000"},
        {"44.1 kHz", Audio(0), Audio(0, 44100), "unsupported audio sampling rate. -31000"},
        {"no audio coding", Audio(1), Audio(3),
         "Setting audio info on stream which is not an audio type????? -31000"},
        {"coding above DTS", Audio(1), Audio(5),
         "Setting audio info on stream which is not an audio type????? -31000"},
        {"rate a hair off 48 kHz", Audio(0), Audio(0, 47999.9999), "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        autest::TestDomain d;
        CVNode& vob = d.AddVOB(kAUPassesTestVobu, kAUPassesTestVobu);
        std::vector<AudioInfo> table;
        // The table starts empty, and this first call both sizes it to 8 entries and fills entry
        // 3. The last argument is the tolerant flag; false makes an unsupported rate an error.
        SetOrCheckAudioAttributes(3, row.first, table, vob, false);
        ASSERT_EQ(table.size(), 8u);
        EXPECT_EQ(table[3].Coding, int32_t(row.first.coding));
        // An entry not yet set holds coding 3. That value therefore can't be accepted from a
        // stream, as the "no audio coding" row shows.
        EXPECT_EQ(table[0].Coding, 3);
        EXPECT_EQ(AUPassesTestOutcome([&] { SetOrCheckAudioAttributes(3, row.second, table, vob, false); }),
                  row.outcome);
    }
    // The entry's values: quantization 16 for coded audio, the rate code, the channels.
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(kAUPassesTestVobu, kAUPassesTestVobu);
    std::vector<AudioInfo> table;
    // 24 bits are passed in for AC-3, yet the entry must read 16; the PCM stream on the next line
    // keeps its 24.
    SetOrCheckAudioAttributes(0, autest::Audio(1, 48000, 6, 24), table, vob, false);
    SetOrCheckAudioAttributes(1, autest::Audio(0, 96000, 2, 24), table, vob, false);
    // With the tolerant flag true, 44.1 kHz is stored as rate code 1 and raises nothing. 48 kHz
    // gives code 2 and 96 kHz code 3.
    SetOrCheckAudioAttributes(2, autest::Audio(2, 44100, 2), table, vob, true);
    EXPECT_EQ(table[0].Quantization, 16);
    EXPECT_EQ(table[0].SamplingRate, 2);
    EXPECT_EQ(table[0].Channels, 6);
    EXPECT_EQ(table[1].Quantization, 24);
    EXPECT_EQ(table[1].SamplingRate, 3);
    EXPECT_EQ(table[2].SamplingRate, 1);
}

TEST(AudioAttributesTest, AStreamNumberPastTheTableIsRefusedWithTheVOBContext) {
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(kAUPassesTestVobu, kAUPassesTestVobu);
    vob.SetTimeOffset(27027000);
    std::vector<AudioInfo> table;
    // 8 is the first number past the table. The largest 32-bit value guards against a check that
    // adds one and wraps to 0, or that compares as signed and sees -1.
    for (uint32_t s : {8u, 9u, 255u, 0xFFFFFFFFu}) {
        try {
            SetOrCheckAudioAttributes(s, autest::Audio(1), table, vob, false);
            // ADD_FAILURE records the miss and lets the loop go on to the remaining numbers, where
            // FAIL would leave the test.
            ADD_FAILURE() << s;
        } catch (const pgc_error& error) {
            EXPECT_STREQ(error.what(), "Audio stream number out of range.");
            EXPECT_EQ(error.GetError(), -31000);
            EXPECT_EQ(error.Info().time, 0); // the VOB's start
        }
    }
    // No call has succeeded so far, so the table gets its 8 entries even when the stream number is
    // refused. The next call then shows that 7, the last index, is accepted.
    EXPECT_EQ(table.size(), 8u);
    SetOrCheckAudioAttributes(7, autest::Audio(1), table, vob, false);
    EXPECT_EQ(table[7].Coding, 1);
}

// A domain after its first pass: n VOBs of NTSC video; each gets the extra tracks the test adds.
struct AUPassesTestPlanned {
    // The constructor builds the VOBs and their video but runs no pass. Tests add their extra
    // tracks first and then call Run, or call the passes themselves when they need to change
    // something between them.
    explicit AUPassesTestPlanned(int vobs) {
        for (int i = 0; i < vobs; ++i) AUPassesTestVideoVOB(d, readers, autest::Video(2));
    }
    // Looks in the first block alone, so an index is valid only for VOBs held there.
    CVNode& VOB(size_t i) { return d.domain.vobs.Blocks().front().VOB(i); }
    // The track number ties the plan entry to its reader, while the stream number selects the
    // entry in the domain's audio table. 31 frames of 32 ms stay just inside the 1.001 s of the
    // VOB; a 32nd would run past its end.
    void AddAC3(CVNode& vob, uint16_t track, uint16_t stream, const AudioStreamParams& params) {
        autest::TestDomain::AddTrack(vob, track, 0x30004, stream);
        readers.Add(vob, track, autest::AC3Reader(31, stream, params)); // 0.992 s
    }
    // Linear PCM of 16 bits at 48 kHz: 100 frames of 1/600 s.
    void AddPCM(CVNode& vob, uint16_t track, uint16_t stream, uint16_t channels) {
        autest::TestDomain::AddTrack(vob, track, 0x30001, stream);
        std::vector<autest::HandUnit> units;
        for (int i = 0; i < 100; ++i)
            units.push_back(autest::Unit(0x30001, i * 45000, 45000, channels * 160u));
        autest::VectorReader reader(units, stream);
        reader.audio = autest::Audio(0, 48000, channels, 16);
        reader.hasAudio = true;
        readers.Add(vob, track, reader);
    }
    // The order matters: the second pass refuses a domain whose video format is not known, and the
    // first pass is what sets it.
    void Run() {
        FirstPassAUPlanner(d.domain, readers, Tickler());
        SecondPassAUPlanner(d.domain, readers, Tickler());
    }
    autest::TestDomain d;
    autest::MapFactory readers;
};

// The two VOBs differ on purpose: the first has audio and a subpicture but no highlight, the
// second has audio and a highlight. One run thus covers both kinds of navigation list.
TEST(SecondPassTest, PlansEveryStreamOfEveryVOB) {
    AUPassesTestPlanned p(2);
    CVNode& first = p.VOB(0);
    p.AddAC3(first, 2, 1, autest::Audio(1, 48000, 6));
    autest::TestDomain::AddTrack(first, 3, 0x40000, 2);
    p.readers.Add(first, 3, autest::VectorReader({autest::Unit(0x40000, 0, 900900, 400)}, 2));
    CVNode& second = p.VOB(1);
    p.AddAC3(second, 2, 1, autest::Audio(1, 48000, 2)); // another channel count: fine for AC-3
    autest::TestDomain::AddTrack(second, 4, 0x50000);
    // A highlight over the first VOBU.
    p.readers.Add(second, 4, autest::VectorReader({autest::Unit(0x50000, 0, kAUPassesTestVobu, 694)}));
    p.Run();

    EXPECT_EQ(first.AULists().Find(kStreamAC3, 1)->Count(), 31u);
    EXPECT_EQ(first.AULists().Find(kStreamSPU, 2)->Count(), 1u);
    // One bit per stream number: stream 2 gives the mask 4. The track number, 3, plays no part in
    // it.
    EXPECT_EQ(first.SubpictureStreams, 1u << 2);
    EXPECT_EQ(p.d.domain.audio[1].Coding, 1);
    // The first VOB's 6 channels stay in the table; the 2 channels of the second are accepted but
    // don't overwrite them.
    EXPECT_EQ(p.d.domain.audio[1].Channels, 6);
    // Without a highlight stream: the plain navigation list, one packet per VOBU.
    const AUList& plain = *first.AULists().Find(kStreamNAV, 0);
    EXPECT_EQ(plain.Count(), 2u);
    for (AUList::Iterator it = plain.Begin(); !it.AtEnd(); ++it) EXPECT_EQ(it->HLIKind(), 0u);
    // With one: the highlight list replaces it.
    const AUList& highlighted = *second.AULists().Find(kStreamNAV, 0);
    // The highlight unit runs from 0 to 13513500, the length of the first VOBU, so the first
    // packet carries it. The count stays at one packet per VOBU.
    EXPECT_EQ(highlighted.Begin()->HLIKind(), 1u);
    EXPECT_EQ(highlighted.Count(), 2u);
    // Segment sizes.
    const ESPlan& plan = *first.StreamPlan();
    EXPECT_EQ(plan.At(0).segments.front().totalBytes, kAUPassesTestFrames * 1000u);
    EXPECT_EQ(plan.At(1).segments.front().totalBytes, 31u * 1536);
    EXPECT_EQ(plan.At(2).segments.front().totalBytes, 400u);
    // No DIVX list without an owner asking for one.
    EXPECT_EQ(first.AULists().Find(kStreamDIVX, 0), nullptr);
}

// Audio is compared across VOBs through the domain's table, so the fault shows when the second VOB
// is reached. The AC-3 case also shows that a rate must be supported even for a coding whose rates
// are not compared.
TEST(SecondPassTest, AudioChecksAcrossVOBs) {
    for (bool pcm : {true, false}) {
        SCOPED_TRACE(pcm ? "linear PCM channels differ" : "AC-3 at 44.1 kHz");
        AUPassesTestPlanned p(2);
        if (pcm) {
            p.AddPCM(p.VOB(0), 2, 0, 2);
            p.AddPCM(p.VOB(1), 2, 0, 1);
        } else {
            p.AddAC3(p.VOB(0), 2, 0, autest::Audio(1));
            p.AddAC3(p.VOB(1), 2, 0, autest::Audio(1, 44100));
        }
        EXPECT_EQ(AUPassesTestOutcome([&] { p.Run(); }), pcm ? "Inconsistent number of audio channels. -31000"
                                                             : "unsupported audio sampling rate. -31000");
        // The first VOB was planned before the error.
        EXPECT_NE(p.VOB(0).AULists().Find(kStreamNAV, 0), nullptr);
        EXPECT_EQ(p.VOB(1).AULists().Find(kStreamNAV, 0), nullptr);
    }
}

TEST(SecondPassTest, PreservedVOBsAreUntouchedAndTheStandardMustBeKnown) {
    AUPassesTestPlanned p(2);
    p.AddAC3(p.VOB(1), 2, 0, autest::Audio(1, 44100)); // would fail if it were checked
    FirstPassAUPlanner(p.d.domain, p.readers, Tickler());
    // Set between the passes, so this VOB already owns a video list from the first one. The second
    // pass must then neither add to it nor remove it.
    p.VOB(1).Preserved = true;
    const int opened = p.readers.opened;
    SecondPassAUPlanner(p.d.domain, p.readers, Tickler());
    // The count must not move at all, so the second pass doesn't open the first VOB's video again
    // either; it has no other track. The audio table stays empty because the one audio track
    // belongs to the preserved VOB.
    EXPECT_EQ(p.readers.opened, opened);
    EXPECT_EQ(p.VOB(1).AULists().Size(), 1u); // the video list of the first pass only
    EXPECT_EQ(p.d.domain.audio.size(), 0u);

    // Puts the domain back to an unknown standard after a good run. This error is caught as KV_X
    // with code -1, unlike the pgc_error of the attribute checks.
    p.d.domain.video.VideoFormat = 0;
    try {
        SecondPassAUPlanner(p.d.domain, p.readers, Tickler());
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_STREQ(error.what(), "Video format not supported on DVD.");
        EXPECT_EQ(error.GetError(), -1);
    }
}

// The domain is built by hand inside a real CVTSNode, since the interval is read from the owner.
// The VOB has one cell with one VOBU that spans all 27027000 ticks.
TEST(SecondPassTest, DIVXListsWhenTheOwnerAsksForThem) {
    CVTSNode vts;
    vts.DIVXInterval = 4;
    DomainContent& domain = vts.Title();
    domain.vobs.AppendBlock();
    CVNode& vob = domain.vobs.Blocks().front().AppendVNode();
    vob.PlayTime = kAUPassesTestFrames * 900900;
    CCellNode& cell = vob.AppendCell();
    cell.AppendVOBU().PlayTime = vob.PlayTime;
    // The plan has to be attached before the passes run, because a VOB with a null plan is skipped
    // by the first of them.
    vob.SetStreamPlan(std::make_shared<ESPlan>(0, 0));
    autest::TestDomain::AddTrack(vob, 1, 0x10001);
    autest::MapFactory readers;
    readers.Add(vob, 1, autest::VideoReader(kAUPassesTestFrames, autest::kNTSCField, 1000, autest::Video(2)));
    FirstPassAUPlanner(domain, readers, Tickler());
    SecondPassAUPlanner(domain, readers, Tickler());
    // Every fourth of the 30 pictures is listed, starting at 0; 28 is the last multiple of 4 below
    // 30, which makes 8.
    EXPECT_EQ(vob.AULists().Find(kStreamDIVX, 0)->Count(), 8u); // pictures 0, 4, ... 28
}

TEST(SecondPassTest, ProgressRunsOverTheVOBsByDuration) {
    AUPassesTestPlanned p(2);
    p.AddAC3(p.VOB(0), 2, 0, autest::Audio(1));
    // The first pass gets an empty Tickler so that the recorded values come from the second pass
    // alone.
    FirstPassAUPlanner(p.d.domain, p.readers, Tickler());
    autest::RecordingTickle impl;
    SecondPassAUPlanner(p.d.domain, p.readers, Tickler(&impl));
    // Has to be an ASSERT: calling back() on an empty vector is undefined.
    ASSERT_FALSE(impl.values.empty());
    EXPECT_DOUBLE_EQ(impl.values.back(), 1.0);
    // Progress may stand still but not fall. The 1e-12 allows for rounding when the shares of the
    // VOBs are added up.
    for (size_t i = 1; i < impl.values.size(); ++i) EXPECT_LE(impl.values[i - 1], impl.values[i] + 1e-12);
}

// The mask has room for streams 0 to 31, so 32 is the first number without a bit. It must be
// refused before the shift, and the mask must remain 0.
TEST(SecondPassTest, ASubpictureStreamNumberPastTheBitTableIsRefused) {
    AUPassesTestPlanned p(1);
    autest::TestDomain::AddTrack(p.VOB(0), 3, 0x40000, 32);
    p.readers.Add(p.VOB(0), 3, autest::VectorReader({autest::Unit(0x40000, 0, 900900, 400)}, 32));
    EXPECT_EQ(AUPassesTestOutcome([&] { p.Run(); }), "Subpicture stream number out of range. -31000");
    EXPECT_EQ(p.VOB(0).SubpictureStreams, 0u);
}

TEST(ApplyVOBStreamAttributesTest, ThePreservedVOBsAttributesReachTheDomain) {
    autest::TestDomain d;
    autest::MapFactory readers;
    CVNode& vob = AUPassesTestVideoVOB(d, readers, autest::Video(1, 720, 576, 2));
    autest::TestDomain::AddTrack(vob, 2, 0x30004, 1);
    readers.Add(vob, 2, autest::AC3Reader(1, 1, autest::Audio(1, 48000, 6)));
    autest::TestDomain::AddTrack(vob, 3, 0x40000, 5);
    // The reader has no units at all, yet stream 5 is marked: the mark depends on the track having
    // a reader, not on its content.
    readers.Add(vob, 3, autest::VectorReader({}, 5));
    autest::TestDomain::AddTrack(vob, 4, 0x40000, 6); // no reader: skipped
    ApplyVOBStreamAttributes(vob, false, readers);
    EXPECT_EQ(d.domain.video.VideoFormat, 1);
    EXPECT_EQ(d.domain.video.VerticalResolution, 576);
    EXPECT_EQ(d.domain.audio[1].Channels, 6);
    EXPECT_EQ(vob.SubpictureStreams, 1u << 5);
    // Just the attributes are taken over here; unlike the two passes, the call builds no
    // access-unit lists.
    EXPECT_EQ(vob.AULists().Size(), 0u);

    // Tolerant: an odd rate is kept as code 1 and subpictures are not marked.
    autest::TestDomain d2;
    autest::MapFactory readers2;
    CVNode& vob2 = AUPassesTestVideoVOB(d2, readers2, autest::Video(2));
    autest::TestDomain::AddTrack(vob2, 2, 0x30004, 0);
    readers2.Add(vob2, 2, autest::AC3Reader(1, 0, autest::Audio(1, 44100)));
    autest::TestDomain::AddTrack(vob2, 3, 0x40000, 0);
    readers2.Add(vob2, 3, autest::VectorReader({}, 0));
    // The same 44.1 kHz AC-3 that stops the second pass is accepted here through the tolerant
    // flag. Subpicture stream 0 does have a reader, so the empty mask comes from the flag and not
    // from a skipped track.
    ApplyVOBStreamAttributes(vob2, true, readers2);
    EXPECT_EQ(d2.domain.audio[0].SamplingRate, 1);
    EXPECT_EQ(vob2.SubpictureStreams, 0u);
}

} // namespace
