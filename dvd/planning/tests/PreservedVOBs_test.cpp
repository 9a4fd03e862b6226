// Tests of the preservation of VOBs from a disc being edited: each test of a title program chain with
// its report line, the tolerances of times, the disc-session lookup and the stream helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "dvd/build/NavNodes.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/planning/EditOnDiscLayout.h"
#include "dvd/planning/PreservedVOBs.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"

namespace {

// Written as a VOBU entry's sequence end, it makes the video stream fail the test for being a VOB.
constexpr uint32_t kPVUnknown = 0xFFFFFFFF;

// A title chain "Movie" playing video stream 1 and audio stream 2 of the project's session, both from
// T:\proj\VIDEO_TS\VTS_01_1.VOB and 10 s long, with chapters at 0 and 5 s.
class PreservedVOBsTest : public mgrtest::SessionMgrTest {
public:
    void SetUp() override {
        // The base class goes first, because the project file and the project used below come from
        // it.
        SessionMgrTest::SetUp();
        MakeProjectFile("VIDEO_TS/VTS_01_1.VOB", 4096);
        video = project->AddStream(mgrtest::StreamRecord{.id = 1, .partFile = "VIDEO_TS\\VTS_01_1.VOB"});
        Stream::MPEGMapEditor map;
        // VOBU entries at 0 and 5 s: the stream moves its chapter points onto them.
        for (uint32_t pts : {0u, 450000u}) {
            Stream::EntryEditor entry = video.GetMPEGMap(map).GetEntryPoints().Append();
            entry.SetEntryType(1);
            entry.SetPTS(pts);
            entry.SetVideoDuration(3003);
            // Times are in 90 kHz units: 450,000 is 5 s, and a length of 45,045 is 0.5005 s, or 30
            // NTSC fields.
            entry.SetVOBUSPTM(pts);
            entry.SetVOBUEPTM(pts + 45045);
            // Zero is a known value, unlike kPVUnknown, and so the stream still counts as a VOB.
            entry.SetVOBUSEPTM(0);
            entry.SetCellID(1);
        }
        // These chapters are the reference that the chain's entry points are compared with, so
        // both have to name 0 and 5 s.
        video.GetChapterPoints().Append().SetTime(0.0);
        video.GetChapterPoints().Append().SetTime(5.0);
        project->AddStream(
            mgrtest::StreamRecord{.id = 2, .classType = 0x30004, .partFile = "VIDEO_TS\\VTS_01_1.VOB"});

        pgc = AddTitleChain("Movie");
    }
    // A title chain of that name playing both streams whole, with their chapters.
    PGCEditor AddTitleChain(const std::string& name) {
        PGCEditor chain = project->editor.GetPGCArray().Append();
        // Type 4 lets the chain into the tests; with 3 it is turned down before any reason is
        // written.
        chain.SetDomainType(4);
        chain.SetUserName(name);
        // Track type 1 is video and 2 is audio; the rows further down also insert 3 for
        // sub-pictures and 4 for highlights.
        AddSegment(chain.InsertTrackOfType(1, true), 1);
        AddSegment(chain.InsertTrackOfType(2, true), 2);
        chain.InsertEntryPointAtTime(0.0).SetPgcRelativeTime(0.0);
        chain.InsertEntryPointAtTime(5.0).SetPgcRelativeTime(5.0);
        return chain;
    }
    void TearDown() override {
        // The editors are let go before the base class ends the project they refer to. Tests with
        // rows call TearDown and SetUp themselves at the start of each row, so both must work
        // repeatedly: the first row replaces the fixture gtest made, and gtest tears down the last
        // one.
        pgc = PGCEditor();
        video = Stream::StreamFileEditor();
        SessionMgrTest::TearDown();
    }

    // Always appends, so calling it on a track that already has its segment is how the rows make a
    // track count as edited.
    SegmentEditor AddSegment(TrackEditor track, uint32_t stream) {
        SegmentEditor segment = track.AppendSegment();
        segment.GetStreamRef().SetSFRef(project->sfName);
        segment.GetStreamRef().SetStreamID(stream);
        // Start 0 and 10 s of play time cover the stream whole; the trimming rows move one of
        // these two values.
        segment.SetEsRelativeStart(0.0);
        segment.SetPgcRelativePlayTime(10.0);
        return segment;
    }
    SegmentEditor VideoSegment() { return pgc.GetVideoTrack().GetFirstSegment(); }
    SegmentEditor AudioSegment() { return pgc.GetAudioTrack().GetFirstSegment(); }
    // The editor returned works on the project's own tree, so setting a value through it changes
    // what the check reads.
    Stream::EntryEditor FirstEntry() {
        Stream::MPEGMapEditor map;
        return video.GetMPEGMap(map).GetEntryPoints().GetAt(0);
    }

    // The answer of CheckPreservable with the disc root, and the line it wrote.
    std::pair<bool, std::string> Check(const std::string& root = "T:\\") {
        std::string session;
        debugcapture::Start();
        bool answer = false;
        try {
            answer = CheckPreservable(pgc, root, &session);
        } catch (...) {
            // The capture is also ended when the check throws, so that it does not run on into the
            // next one.
            debugcapture::Take();
            throw;
        }
        // The engine's errors announce themselves on the standard output too: only the report stays.
        std::istringstream lines(debugcapture::Take());
        std::string out;
        // Reading by line drops the line ends, so each kept line gets its own back and can be
        // compared with the text from Because.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("EXCEPTION: ", 0) != 0) out += line + "\n";
        // The session name is compared only for a preserved chain; after a refusal it is not
        // looked at.
        if (answer) {
            EXPECT_EQ(session, project->sfName);
        }
        return {answer, out};
    }
    // The full stop is added here. The proxy reason already ends in one, so its expected line ends
    // in two.
    std::string Because(const std::string& reason) {
        return "PGC Movie (" + pgc.GetName() + ") not preserved because " + reason + ".\n";
    }

    // Lets the rows' functions, which are handed the fixture as a parameter, reach the inherited
    // project.
    mgrtest::MgrProject& Project() { return *project; }

    Stream::StreamFileEditor video;
    PGCEditor pgc;
};

} // namespace

TEST_F(PreservedVOBsTest, UnchangedTitleIsPreservedAndMenusAreNotWithoutALine) {
    EXPECT_EQ(Check(), std::make_pair(true, std::string()));
    // The second answer is false with an empty text, so a caller cannot count on a report line for
    // every refusal.
    pgc.SetDomainType(3);
    EXPECT_EQ(Check(), std::make_pair(false, std::string()));
}

TEST_F(PreservedVOBsTest, EachTestReportsItsReason) {
    // Each row changes one thing in an otherwise preservable chain, so the reason reported must
    // come from that change. The root is the default one except in the row where the disc itself
    // is the difference.
    const struct {
        const char* reason;
        std::function<void(PreservedVOBsTest&)> change;
        std::string root = "T:\\";
    } rows[] = {
        {"multi-angle is not supported",
         [](PreservedVOBsTest& t) { t.AddSegment(t.pgc.InsertTrackOfType(1, true), 1); }},
        {"sub-picture is not supported", [](PreservedVOBsTest& t) { t.pgc.InsertTrackOfType(3, true); }},
        {"HLI is not supported",
         [](PreservedVOBsTest& t) { t.AddSegment(t.pgc.InsertTrackOfType(4, true), 1); }},
        {"video was edited", [](PreservedVOBsTest& t) { t.AddSegment(t.pgc.GetVideoTrack(), 1); }},
        {"the start of the video was trimmed",
         [](PreservedVOBsTest& t) { t.VideoSegment().SetEsRelativeStart(0.5); }},
        {"there was an error setting the video stream",
         [](PreservedVOBsTest& t) { t.VideoSegment().GetStreamRef().SetStreamID(9); }},
        {"the video stream is a proxy.",
         [](PreservedVOBsTest& t) {
             // The new stream has no part file, and that is enough for it to be reported as a
             // proxy.
             t.Project().AddStream(mgrtest::StreamRecord{.id = 3});
             t.VideoSegment().GetStreamRef().SetStreamID(3);
         }},
        {"the video stream is not MPEG",
         [](PreservedVOBsTest& t) {
             Stream::StreamInfoEditor info;
             t.video.GetStreamInfo(info).SetStreamClassType(Stream::eStreamClassType(0x10001));
         }},
        {"the video stream is not a VOB",
         [](PreservedVOBsTest& t) { t.FirstEntry().SetVOBUSEPTM(kPVUnknown); }},
        {"the video stream is not on the target disc", [](PreservedVOBsTest&) {}, "T:\\other\\"},
        {"the end of the video was trimmed",
         [](PreservedVOBsTest& t) { t.VideoSegment().SetPgcRelativePlayTime(10.0 - 1001.0 / 30000.0); }},
        {"the chapter points have changed",
         [](PreservedVOBsTest& t) { t.pgc.GetEntryPointAt(1).SetPgcRelativeTime(5.1); }},
        {"the chapter points have changed", [](PreservedVOBsTest& t) { t.pgc.InsertEntryPointAtTime(7.0); }},
        // The stream moves its second chapter back onto its first access point: the walk still ends.
        {"the chapter points have changed",
         [](PreservedVOBsTest& t) {
             // Both access points now lie at 0, so a search for the next one after the first
             // chapter finds none that is later.
             Stream::MPEGMapEditor map;
             t.video.GetMPEGMap(map).GetEntryPoints().GetAt(1).SetPTS(0);
         }},
        {"the audio stream was edited", [](PreservedVOBsTest& t) { t.AddSegment(t.pgc.GetAudioTrack(), 2); }},
        {"the audio stream was changed",
         [](PreservedVOBsTest& t) { t.AudioSegment().GetStreamRef().SetSFRef("elsewhere"); }},
        {"the start of the audio stream was trimmed",
         [](PreservedVOBsTest& t) { t.AudioSegment().SetEsRelativeStart(0.1); }},
        {"the end of the audio stream was trimmed",
         [](PreservedVOBsTest& t) { t.AudioSegment().SetPgcRelativePlayTime(9.95); }},
    };
    for (const auto& row : rows) {
        // Changes are written into the project's tree, so each row needs a new project; otherwise
        // an earlier row's edit could be reported in place of its own.
        TearDown();
        SetUp();
        row.change(*this);
        EXPECT_EQ(Check(row.root), std::make_pair(false, Because(row.reason))) << row.reason;
    }
}

TEST_F(PreservedVOBsTest, TimesWithinTheirTolerances) {
    const auto slideshow = [](PreservedVOBsTest& t) {
        // The flag is set directly on the slideshow's tree node. It has to be in place before
        // Check runs, as it selects how strictly the video's end is compared.
        FieldKey::Set<bool>(DravelCore::SlideshowKeys::isSlideshow, *t.pgc.GetSlideshow().GetLocator().node,
                            true);
    };
    // One NTSC frame, about 0.0334 s.
    const double frame = 1001.0 / 30000.0;
    const struct {
        const char* what;
        std::function<void(PreservedVOBsTest&)> change;
        const char* reason; // null: preserved
    } rows[] = {
        {"chapter moved by 1e-05 s",
         [](PreservedVOBsTest& t) { t.pgc.GetEntryPointAt(1).SetPgcRelativeTime(5.00001); }, nullptr},
        {"chapter moved by 0.1 s",
         [](PreservedVOBsTest& t) { t.pgc.GetEntryPointAt(1).SetPgcRelativeTime(5.1); },
         "the chapter points have changed"},
        {"audio 0.02 s short", [](PreservedVOBsTest& t) { t.AudioSegment().SetPgcRelativePlayTime(9.98); },
         nullptr},
        {"audio 0.05 s short", [](PreservedVOBsTest& t) { t.AudioSegment().SetPgcRelativePlayTime(9.95); },
         "the end of the audio stream was trimmed"},
        {"video 0.02 s short", [](PreservedVOBsTest& t) { t.VideoSegment().SetPgcRelativePlayTime(9.98); },
         "the end of the video was trimmed"},
        {"video 0.02 s short in a slideshow",
         [&](PreservedVOBsTest& t) {
             slideshow(t);
             t.VideoSegment().SetPgcRelativePlayTime(9.98);
         },
         nullptr},
        // Past the video's own test, the video track is held to the audio tracks' limit.
        {"video a frame short in a slideshow",
         [&](PreservedVOBsTest& t) {
             slideshow(t);
             // This leaves about 9.9666 s. As 0.02 s short is accepted and a frame short is not,
             // the limit lies between 0.02 and 0.0334 s.
             t.VideoSegment().SetPgcRelativePlayTime(10.0 - frame);
         },
         "the end of the audio stream was trimmed"},
    };
    for (const auto& row : rows) {
        TearDown();
        SetUp();
        row.change(*this);
        const auto [preserved, out] = Check();
        // A null reason stands for a preserved chain, which must also leave the report empty.
        EXPECT_EQ(preserved, row.reason == nullptr) << row.what;
        // Because is called only when there is a reason, since making its string from a null
        // pointer would be undefined.
        EXPECT_EQ(out, row.reason ? Because(row.reason) : "") << row.what;
    }
}

TEST_F(PreservedVOBsTest, DiscSessionAndStreamParts) {
    std::string session;
    EXPECT_TRUE(FindDiscSession(pgc, "T:\\", session));
    EXPECT_EQ(session, project->sfName);
    // Cleared so that the empty string checked below shows that the failed lookups wrote nothing,
    // and is not hidden by the first result.
    session.clear();
    // An empty root matches no disc, although an empty string is formally the beginning of every
    // path.
    EXPECT_FALSE(FindDiscSession(pgc, "", session));
    EXPECT_FALSE(FindDiscSession(pgc, "T:\\other\\", session));
    EXPECT_EQ(session, "");

    BasicSessionFileMgr manager(project->editor, project->sfName, 1);
    DVDStream& stream = manager.GetStream();
    EXPECT_TRUE(IsVOBStream(stream));
    EXPECT_TRUE(IsStreamOnDisc(stream, "T:\\"));
    // The root may also be a folder further down the path, not just the drive.
    EXPECT_TRUE(IsStreamOnDisc(stream, "T:\\proj\\VIDEO_TS\\"));
    EXPECT_FALSE(IsStreamOnDisc(stream, ""));
    EXPECT_EQ(GetStreamPartPath(stream, 0), "T:\\proj\\VIDEO_TS\\VTS_01_1.VOB");
    // Indexes 0 and 1 both lead to the stream's one part; 2 is past it and gives an empty path,
    // not an error.
    EXPECT_EQ(GetStreamPartPath(stream, 1), "T:\\proj\\VIDEO_TS\\VTS_01_1.VOB");
    EXPECT_EQ(GetStreamPartPath(stream, 2), "");

    // A stream without parts: not on the disc, and its part path is the edit-on-disc error.
    project->AddStream(mgrtest::StreamRecord{.id = 4});
    // The manager now stands on another stream, so it is asked for the stream again below instead
    // of using the earlier reference.
    manager.OpenStream(4);
    EXPECT_FALSE(IsStreamOnDisc(manager.GetStream(), "T:\\"));
    EXPECT_FALSE(IsVOBStream(manager.GetStream()));
    EXPECT_EQ(testsupport::Raised([&] { GetStreamPartPath(manager.GetStream(), 1); }), "KV_X DVer -31200");
}

TEST_F(PreservedVOBsTest, ImportKeepsTheVOBOfAPreservedChain) {
    const struct {
        const char* what;
        std::function<void(PreservedVOBsTest&)> change;
        std::string root;
        bool entry;     // the title set's VOB file has an entry
        bool preserved; // and is kept
    } rows[] = {
        {"unchanged", [](PreservedVOBsTest&) {}, "T:\\", true, true},
        {"audio trimmed", [](PreservedVOBsTest& t) { t.AudioSegment().SetPgcRelativePlayTime(9.5); }, "T:\\",
         true, false},
        {"not on the disc", [](PreservedVOBsTest&) {}, "T:\\other\\", false, false},
    };
    for (const auto& row : rows) {
        TearDown();
        SetUp();
        row.change(*this);
        CVolumeNode volume(project->editor);
        CVTSNode& vts = volume.AppendTitleSet("VTS1");
        CVNode& vob = vts.Title().vobs.AppendBlock().AppendVNode();
        CCellNode& cell = vob.AppendCell();
        // The ID agrees with the cell number 1 in both VOBU entries made by SetUp.
        cell.ID = 1;
        // The duration has to equal the sum of the imported VOBUs: 30 fields of 450,450 ticks are
        // 13,513,500, taken twice. It is not the chain's 10 s, because the two entries cover only
        // about half a second each.
        cell.PlayTime = 2 * 13513500;
        CPGCNode& node = vts.Title().nav.AppendPGCToFirstLU();
        // The name is what ties the planned node to the project's chain, and so to the tests that
        // decide on its VOB.
        node.Ref = pgc.GetName();
        node.AppendPG().AppendCell();

        debugcapture::Start();
        // The constructor does the whole import, so the results can be read from the volume right
        // after it.
        PreservedVOBImport import(volume, row.root);
        debugcapture::Take();

        ASSERT_EQ(volume.VOBFiles().count("VTS_01_1.VOB"), row.entry ? 1u : 0u) << row.what;
        EXPECT_EQ(vob.Preserved, row.preserved) << row.what;
        // Without an entry there is nothing more to compare, and at() below would throw.
        if (!row.entry) continue;
        const VOBFileEntry& file = volume.VOBFiles().at("VTS_01_1.VOB");
        EXPECT_EQ(file.SourcePath, "T:\\proj\\VIDEO_TS\\VTS_01_1.VOB") << row.what;
        EXPECT_EQ(file.Rebuild, !row.preserved) << row.what;
        if (!row.preserved) {
            // A VOB that is not kept gets no VOBUs from the disc's map; its cell stays as it was
            // set up.
            EXPECT_TRUE(cell.VOBUs().empty()) << row.what;
            continue;
        }
        // VOBUs at 0 and 5 s (5.005 s on the field grid), 30 fields each.
        ASSERT_EQ(cell.VOBUs().size(), 2u);
        EXPECT_EQ(cell.StartTime, 0);
        EXPECT_EQ(cell.VOBUs()[0].PlayTime, 13513500);
        // 5 s are 135,000,000 ticks, or 299.7 fields; the nearest whole number is 300, and 300 x
        // 450,450 = 135,135,000.
        EXPECT_EQ(cell.VOBUs()[1].StartTime, 135135000);
    }
}

// A title set of the disc with two titles, each in a VOB of its own and both on the disc: when one is
// edited the title set is rewritten whole, so neither VOB stays preserved (the unchanged one keeps the
// cell times the VOB planning gave it and gets no VOBUs from the disc), whichever title comes first,
// and the comparison with the disc marks it for rewriting without refusing it. Both unchanged, both
// VOBs are preserved and the title set is not rebuilt.
TEST_F(PreservedVOBsTest, ATitleSetWithOneTitleEditedIsRewrittenWhole) {
    const struct {
        const char* what;
        int edited; // index of the trimmed title, -1 for none
    } rows[] = {{"second title edited", 1}, {"first title edited", 0}, {"nothing edited", -1}};
    for (const auto& row : rows) {
        // Names the row in every failure below, as the checks in this loop add no text of their
        // own.
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        PGCEditor chains[2] = {pgc, AddTitleChain("Extra")};
        // Half a second is far beyond the audio tolerance, so exactly this chain fails its test
        // while the other would pass.
        if (row.edited >= 0) chains[row.edited].GetAudioTrack().GetFirstSegment().SetPgcRelativePlayTime(9.5);
        CVolumeNode volume(project->editor);
        CVTSNode& vts = volume.AppendTitleSet("VTS1");
        CVNode* vobs[2] = {};
        for (int i = 0; i < 2; ++i) {
            // The pointers are held while the second block is appended, so the test relies on the
            // nodes keeping their addresses.
            vobs[i] = &vts.Title().vobs.AppendBlock().AppendVNode();
            CCellNode& cell = vobs[i]->AppendCell();
            cell.ID = 1;
            // A start no import would produce here: a 7 afterwards shows that the cell was left
            // alone, a 0 that it was rebuilt from the disc.
            cell.StartTime = 7;
            cell.PlayTime = 2 * 13513500;
            CPGCNode& node = vts.Title().nav.AppendPGCToFirstLU();
            node.Ref = chains[i].GetName();
            // VOB numbers count from 1, so the first title's cell points to VOB 1 and the second's
            // to VOB 2.
            node.AppendPG().AppendCell().VobID = uint16_t(i + 1);
        }

        debugcapture::Start();
        ImportEditOnDiscLayout(volume, "T:\\");
        debugcapture::Take();

        // One edited title decides for both VOBs, so all expectations below hang on this single
        // value and not on the VOB's index.
        const bool whole = row.edited < 0;
        ASSERT_EQ(volume.VOBFiles().count("VTS_01_1.VOB"), 1u);
        EXPECT_EQ(volume.VOBFiles().at("VTS_01_1.VOB").Rebuild, !whole);
        const VIDEOTSLayout::VTS& entry = volume.Layout().Get("VTS1");
        // The title set keeps its number on the disc even when it is to be rewritten.
        EXPECT_EQ(entry.GetDiscNumber(), 1);
        EXPECT_EQ(entry.GetRewrite(), !whole);
        for (CVNode* vob : vobs) {
            EXPECT_EQ(vob->Preserved, whole);
            EXPECT_EQ(vob->Cells()[0].VOBUs().size(), whole ? 2u : 0u);
            EXPECT_EQ(vob->Cells()[0].StartTime, whole ? 0 : 7);
        }
        if (whole) continue;
        // Run only for the edited rows, to show that the comparison leaves the rewrite mark in
        // place and does not declare either VOB reused.
        CompareVolumeWithDisc(volume);
        EXPECT_TRUE(volume.Layout().Get("VTS1").GetRewrite());
        for (CVNode* vob : vobs) EXPECT_FALSE(vob->Reused);
    }
}
