// Program-chain editor rules: stream limits per domain, logical sequences, angle boundaries,
// content tests, title and stream-attribute look-ups, and reads that add children as logged changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "PgcTestSupport.h"
#include "RootTestSupport.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorShells.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"

using pgctest::PgcDocument;
using pgctest::RaisedText;

namespace {

// Segments of (start, play time) appended to the track.
void AddSegments(TrackEditor track, const std::vector<std::pair<double, double>>& segments) {
    // The editor is passed by value, yet the segments stay in the document after the call, because
    // the copy works on the same track node as the caller's editor.
    SegmentArray list = track.GetStreamArray();
    for (const auto& [start, play] : segments) {
        // Segments are stored in the order of the pairs and are not sorted by start time. The
        // angle row "segments out of order" depends on this.
        SegmentEditor segment = list.Append();
        segment.SetPgcRelativeStartTime(start);
        segment.SetPgcRelativePlayTime(play);
    }
}

} // namespace

TEST(PgcEditorLimits, StreamLimitsPerDomain) {
    struct Row {
        const char* domain;
        uint32_t video, audio, subpictureFlag0, subpictureFlag1, hilite;
    };
    // VMGM, VTSM and AMGM share the menu limits, FP allows no streams, and the empty domain and AG
    // get the same limits as VTS.
    const Row rows[] = {
        {"FP", 0, 0, 0, 0, 0},    {"VMGM", 1, 1, 3, 1, 1}, {"VTSM", 1, 1, 3, 1, 1}, {"AMGM", 1, 1, 3, 1, 1},
        {"VTS", 9, 8, 32, 32, 1}, {"", 9, 8, 32, 32, 1},   {"AG", 9, 8, 32, 32, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.domain);
        PgcDocument doc;
        // A fresh document per row keeps the domain of one row from reaching the next.
        doc.pgc.SetDomain(row.domain);
        EXPECT_EQ(doc.pgc.GetMaxStreamsOfType(1, 0), row.video);
        EXPECT_EQ(doc.pgc.GetMaxStreamsOfType(2, 0), row.audio);
        EXPECT_EQ(doc.pgc.GetMaxStreamsOfType(3, 0), row.subpictureFlag0);
        EXPECT_EQ(doc.pgc.GetMaxStreamsOfType(3, 1), row.subpictureFlag1);
        // The second argument acts as a flag: 0xFF gives the same limit as 1, so VMGM yields 1
        // here and 3 for flag 0.
        EXPECT_EQ(doc.pgc.GetMaxStreamsOfType(3, 0xFF), row.subpictureFlag1);
        EXPECT_EQ(doc.pgc.GetMaxStreamsOfType(4, 1), row.hilite);
        // Types outside 1 to 4, negative ones included, have a limit of 0 in all the domains
        // listed.
        for (const int32_t other : {0, 5, 6, -1})
            EXPECT_EQ(doc.pgc.GetMaxStreamsOfType(other, 0), 0u) << other;
    }
    PgcDocument amgm;
    amgm.pgc.SetDomain("AMGM");
    EXPECT_FALSE(amgm.pgc.IsMenu()); // menu limits, yet no menu
}

TEST(PgcEditorTracks, CountLogicalSequencesCountsChanges) {
    struct Row {
        std::vector<int32_t> types;
        // Runs parallel to types. It must not be longer, since the loop below uses its index to
        // pick a track.
        std::vector<uint32_t> sequences;
        int32_t type;
        uint32_t count;
    };
    // The result is the number of changes along the list, not of distinct numbers, and the
    // comparison behaves as if it began at 0. So {0, 0, 1, 1, 2} gives 2 (0 to 1, 1 to 2), {1, 1,
    // 2} also gives 2, and {2, 1, 2} gives 3 although it holds two distinct numbers. In the fourth
    // row the type 3 tracks carry 1, 1, 4, which gives 2; the 5 on the video track is skipped.
    const Row rows[] = {
        {{3, 3, 3, 3, 3}, {0, 0, 1, 1, 2}, 3, 2},
        {{3, 3, 3}, {1, 1, 2}, 3, 2},
        {{3, 3, 3}, {2, 1, 2}, 3, 3},
        {{1, 3, 2, 3, 3}, {5, 1, 1, 1, 4}, 3, 2}, // other types do not break a run
        {{1, 2}, {1, 1}, 3, 0},
        {{}, {}, 1, 0},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        TrackArray tracks = doc.WithTracks(row.types);
        for (uint32_t i = 0; i < row.sequences.size(); ++i)
            tracks.GetAt(i).SetLogicalSequence(row.sequences[i]);
        EXPECT_EQ(doc.pgc.CountLogicalSequences(row.type), row.count);
    }
}

TEST(PgcEditorTracks, LookupsAndSelection) {
    PgcDocument doc;
    TrackArray tracks = doc.WithTracks({1, 2, 2, 3});
    // The end times are 12 for the first audio track, 5 + 2 = 7 for the second and 8 for the video
    // track. The longest audio track comes first, so taking the end of the last track would give a
    // wrong 7.
    AddSegments(tracks.GetAt(1), {{0.0, 12.0}});
    AddSegments(tracks.GetAt(2), {{5.0, 2.0}});
    AddSegments(tracks.GetAt(0), {{0.0, 8.0}});
    EXPECT_EQ(doc.pgc.GetTrackCount(), 4u);
    // With two audio tracks in the list, the first one is returned.
    EXPECT_TRUE(doc.pgc.GetAudioTrack().IsSameNode(tracks.GetAt(1)));
    EXPECT_FALSE(doc.pgc.GetHiliteTrack().IsValid());
    TrackEditor last;
    EXPECT_TRUE(doc.pgc.FindLastTrackOfType(2, last));
    EXPECT_TRUE(last.IsSameNode(tracks.GetAt(2)));
    // Starts out valid, so the check after the failed search proves that the search resets its
    // output.
    TrackEditor none = tracks.GetAt(0);
    EXPECT_FALSE(doc.pgc.FindTrackOfType(4, none));
    EXPECT_FALSE(none.IsValid());
    // The second argument counts from 0 among tracks of the given type: number 1 of type 2 is the
    // second audio track, at list index 2.
    EXPECT_TRUE(doc.pgc.GetTrackOfType(2, 1).IsSameNode(tracks.GetAt(2)));
    EXPECT_TRUE(doc.pgc.GetTrackByName(tracks.GetAt(3).GetName()).IsSameNode(tracks.GetAt(3)));
    EXPECT_FALSE(doc.pgc.GetTrackByName("noSuchTrack").IsValid());
    // An empty name raises, while an unknown name just gives an invalid editor. Callers that may
    // hold an empty name have to check it first.
    EXPECT_EQ(RaisedText<std::runtime_error>([&] { doc.pgc.GetTrackByName(""); }), "Node name is empty");
    EXPECT_EQ(doc.pgc.GetTracksEndTime(), 12.0);
    EXPECT_EQ(doc.pgc.GetVideoEndTime(), 8.0);
    EXPECT_EQ(doc.pgc.GetAudioEndTime(), 12.0);
    // The subpicture track has no segments, so its end time is 0 and not an error.
    EXPECT_EQ(doc.pgc.GetSubpictureEndTime(), 0.0);

    doc.pgc.SetAllTracksSelected(true);
    // Selection is stored in the track's overview, so one track can be taken out again after
    // selecting them all. The first audio track is then the one that survives the erase.
    tracks.GetAt(1).GetOverview().SetSelected(false);
    doc.pgc.EraseSelectedTracks();
    EXPECT_EQ(PgcDocument::Types(tracks), (std::vector<int32_t>{2}));
    // The new video track lands ahead of the remaining audio track. The appended track is given no
    // type and reads as type 0.
    doc.pgc.InsertTrackOfType(1, true);
    doc.pgc.AppendTrack();
    EXPECT_EQ(PgcDocument::Types(tracks), (std::vector<int32_t>{1, 2, 0}));
}

// Angle tracks are the video tracks that follow track 0 without a gap in the list. At time t a
// track can start a segment, end one, do both, or run through; the angles are misaligned when two
// of them differ in this. A track with nothing at t takes no part, which is why a lone ending
// angle gives false.
TEST(PgcEditorAngles, BoundaryAgreementOfAngleTracks) {
    using Segments = std::vector<std::pair<double, double>>;
    struct Row {
        const char* name;
        std::vector<int32_t> types;   // track types; track 0 is the main track
        std::vector<Segments> tracks; // segments per track
        double t;
        bool misaligned;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A start counts as being at t within a tolerance that lies between 0.0002 s and 0.0004 s. At
    // 10.0002 the first angle starts while the other ends (5 + 5 = 10), so they disagree; at
    // 10.0004 the first angle has nothing at t and drops out. In the NaN row -inf + inf is NaN as
    // well, and such segments must not hide the valid ones behind them. In the last row the
    // segment at 20 stands before the one at 10, which is then not found: the search relies on
    // segments sorted by start time.
    const Row rows[] = {
        {"one video track", {1}, {{{5, 5}, {10, 5}}}, 10.0, false},
        {"one ends at t, one runs through t", {1, 1, 1}, {{}, {{5, 5}}, {{5, 10}}}, 10.0, true},
        {"both angles cut at t", {1, 1, 1}, {{}, {{5, 5}, {10, 5}}, {{5, 5}, {10, 5}}}, 10.0, false},
        {"one starts, one ends", {1, 1, 1}, {{}, {{10, 5}}, {{5, 5}}}, 10.0, true},
        {"both run through t", {1, 1, 1}, {{}, {{5, 10}}, {{0, 20}}}, 10.0, false},
        {"start 0.0002 s after t counts", {1, 1, 1}, {{}, {{10.0002, 5}}, {{5, 5}}}, 10.0, true},
        {"start 0.0004 s after t does not", {1, 1, 1}, {{}, {{10.0004, 5}}, {{5, 5}}}, 10.0, false},
        {"start 0.0002 s before t counts", {1, 1, 1}, {{}, {{9.9998, 5}}, {{5, 5}}}, 10.0, true},
        {"walk ends at an audio track", {1, 2, 1, 1}, {{}, {}, {{10, 5}}, {{5, 5}}}, 10.0, false},
        {"main track is not an angle", {1, 1}, {{{10, 5}}, {{5, 5}}}, 10.0, false},
        {"a zero-length segment at t ends", {1, 1, 1}, {{}, {{10, 0}}, {{10, 5}}}, 10.0, true},
        {"NaN and infinite times",
         {1, 1, 1},
         {{}, {{nan, 5}, {10, 5}}, {{-inf, inf}, {nan, nan}, {5, 5}}},
         10.0,
         true},
        {"segments out of order", {1, 1, 1}, {{}, {{20, 5}, {10, 5}}, {{5, 5}}}, 10.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PgcDocument doc;
        TrackArray tracks = doc.WithTracks(row.types);
        // Rows may list an empty set of segments for a track, which keeps the indexes of tracks
        // and types in step.
        for (uint32_t i = 0; i < row.tracks.size(); ++i) AddSegments(tracks.GetAt(i), row.tracks[i]);
        EXPECT_EQ(doc.pgc.AreAnglesMisalignedAt(row.t), row.misaligned);
    }
    // A program chain without tracks gives false; the test must not reach for a main track that is
    // not there.
    PgcDocument empty;
    EXPECT_FALSE(empty.pgc.AreAnglesMisalignedAt(0.0));
}

TEST(PgcEditorAngles, TestAddsNoSegmentList) {
    PgcDocument doc;
    TrackArray tracks = doc.WithTracks({1, 1, 1});
    // The segment ends at 0 + 10 = 10, exactly the time tested, but track 1 has no segment to
    // disagree with it.
    AddSegments(tracks.GetAt(2), {{0, 10}});
    EXPECT_FALSE(doc.pgc.AreAnglesMisalignedAt(10.0));
    // Other reads add missing children as logged changes, so a test that fetched the segment list
    // of an empty track could mark a project as modified.
    EXPECT_FALSE(tracks.GetAt(1).HasChild("Stream"));
}

TEST(PgcEditorContent, MotionMenusAndMotionVideo) {
    struct Row {
        const char* name;
        const char* domain;
        int32_t type;       // the one track's type
        uint32_t classType; // its segment's stream class
        double play;        // its segment's play time
        bool motionVideo, motionMenu;
    };
    // Motion classes run from 0x10000 to 0x1FFFF, so the upper 16 bits are 1; 0xFFFF and 0x20000
    // are the neighbours on both sides. A motion menu needs a VMGM or VTSM domain plus either
    // motion video or audio with a play time above 0. AMGM fails because it does not count as a
    // menu.
    const Row rows[] = {
        {"menu with audio only", "VMGM", 2, 0, 5.0, false, true},
        {"title-set menu with audio", "VTSM", 2, 0, 0.5, false, true},
        {"menu with silent audio", "VTSM", 2, 0, 0.0, false, false},
        {"audio manager menu", "AMGM", 2, 0, 5.0, false, false},
        {"title with audio", "VTS", 2, 0, 5.0, false, false},
        {"menu with motion video", "VMGM", 1, 0x10000, 5.0, true, true},
        {"menu with highest motion class", "VMGM", 1, 0x1FFFF, 5.0, true, true},
        {"menu with a still", "VMGM", 1, 0x20000, 5.0, false, false},
        {"menu with class below motion", "VMGM", 1, 0xFFFF, 5.0, false, false},
        {"title with motion video", "VTS", 1, 0x10000, 5.0, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PgcDocument doc;
        doc.pgc.SetDomain(row.domain);
        TrackArray tracks = doc.WithTracks({row.type});
        SegmentEditor segment = tracks.GetAt(0).GetStreamArray().Append();
        segment.SetPgcRelativePlayTime(row.play);
        // The cast lets a row use class numbers at the edges of the range, whether or not the
        // enumeration names them.
        segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(row.classType));
        EXPECT_EQ(doc.pgc.HasMotionVideo(), row.motionVideo);
        EXPECT_EQ(doc.pgc.IsMotionMenu(), row.motionMenu);
    }
}

TEST(PgcEditorContent, SlideshowOnlyInTheTitleDomain) {
    struct Row {
        const char* domain;
        bool isSlideshow; // stored in the slideshow child; false: no child at all
        bool slideshow;
    };
    const Row rows[] = {{"VTS", true, true}, {"VTS", false, false}, {"VTSM", true, false},
                        {"FP", true, false}, {"", true, false},     {"AMGM", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.domain);
        for (const bool bound : {false, true}) {
            PgcDocument doc(bound);
            doc.pgc.SetDomain(row.domain);
            if (row.isSlideshow) {
                // The flags are written straight into the nodes, past the editor, so they are
                // present even in domains where the editor must ignore them.
                AVTree* slideshow = FieldKey::Locate(DravelCore::PGCKeys::slideshow, *doc.node);
                FieldKey::Set<bool>(DravelCore::SlideshowKeys::isSlideshow, *slideshow, true);
                AVTree* timeline = FieldKey::Locate(DravelCore::PGCKeys::timeline, *doc.node);
                FieldKey::Set<bool>(DravelCore::TimelineKeys::isTimelinePGC, *timeline, true);
            }
            EXPECT_EQ(doc.pgc.IsSlideshow(), row.slideshow);
            // IsTimeline() also depends on the title domain: the flag stored above is true in the
            // VTSM row, yet the answer is false.
            EXPECT_EQ(doc.pgc.IsTimeline(), row.slideshow);
            // The VTS row is left out, because there the read itself adds the slideshow child.
            if (!row.isSlideshow && std::string(row.domain) != "VTS") {
                EXPECT_FALSE(doc.pgc.HasChild("slideshow"));
            }
        }
    }
    PgcDocument menu;
    menu.pgc.SetDomain("VTSM");
    EXPECT_FALSE(menu.pgc.IsSlideshow());
    EXPECT_FALSE(menu.pgc.HasChild("slideshow")); // not touched outside the title domain
    // Unlike IsTimeline(), this call goes to the timeline child whatever the domain is.
    EXPECT_FALSE(menu.pgc.IsTimelinePGC());       // reading the timeline makes it
    EXPECT_TRUE(menu.pgc.HasChild("timeline"));
}

namespace {

// A project with one title set holding one title, and one program chain.
struct OneTitleProject {
    // Declared before the editors, so the project is built first and destroyed last, after the
    // editors that work on its tree.
    roottest::Project project{true};
    VTSEditor vts;
    TTEditor tt;
    PGCEditor pgc;

    OneTitleProject() {
        roottest::EnsurePrototypes();
        vts = project.editor.AppendVTS();
        tt = TTArray(vts.GetVTSTTNode()).Append();
        pgc = project.editor.AppendPGC();
    }
};

} // namespace

TEST(PgcEditorLookups, TitleOfTheProgramChain) {
    OneTitleProject p;
    p.pgc.SetVtsIDReference(p.vts.GetName());
    p.pgc.SetTtIDReference(p.tt.GetName());
    // The look-up goes in two steps: the title set by its name, then the title by name inside that
    // set.
    EXPECT_TRUE(p.pgc.GetTT().IsSameNode(p.tt));
    p.pgc.SetTtIDReference("noSuchTitle");
    EXPECT_FALSE(p.pgc.GetTT().IsValid());
    // The title reference is still unknown here too, but the title set is resolved first, so the
    // error comes from using an invalid title-set editor.
    p.pgc.SetVtsIDReference("noSuchTitleSet");
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { p.pgc.GetTT(); }),
              "Use of invalid editor : DravelCore::VTSEditorBase");
    p.pgc.SetVtsIDReference("");
    EXPECT_EQ(RaisedText<std::runtime_error>([&] { p.pgc.GetTT(); }), "Node name is empty");
}

TEST(PgcEditorLookups, DomainNamesAndStreamAttributes) {
    OneTitleProject p;
    p.pgc.SetVtsIDReference(p.vts.GetName());
    // No title has this name. GetDomainVTSAndTT() hands the reference out as stored, without
    // looking it up.
    p.pgc.SetTtIDReference("Xtt");
    struct Row {
        const char* domain;
        int32_t code;
        bool namesVTS;
    };
    const Row rows[] = {{"FP", 1, false}, {"VMGM", 2, false}, {"VTSM", 3, true}, {"VTS", 4, true},
                        {"", 5, false},   {"AMGM", 6, false}, {"AG", 7, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.domain);
        p.pgc.SetDomain(row.domain);
        int32_t code = 0;
        // The "stale" text shows that the title-set name is cleared for domains that have none,
        // and not merely left alone.
        std::string vts = "stale", tt;
        p.pgc.GetDomainVTSAndTT(code, vts, tt);
        EXPECT_EQ(code, row.code);
        // The program chain refers to the title set throughout, but its name is reported for VTSM
        // and VTS alone.
        EXPECT_EQ(vts, row.namesVTS ? p.vts.GetName() : "");
        EXPECT_EQ(tt, "Xtt");
    }

    StreamAttributesEditor attributes;
    p.pgc.SetDomain("VMGM");
    p.pgc.GetStreamAttributes(attributes);
    // Nodes are compared, not contents, so a copy of the attributes or an equal set from elsewhere
    // would fail.
    EXPECT_EQ(attributes.GetNode(), p.project.editor.GetVMG().GetMenuStreamAttributesNode().node);
    p.pgc.SetDomain("VTSM");
    p.pgc.GetStreamAttributes(attributes);
    EXPECT_EQ(attributes.GetNode(), p.vts.GetMenuStreamAttributesNode().node);
    p.pgc.SetDomain("VTS");
    p.pgc.GetStreamAttributes(attributes);
    EXPECT_EQ(attributes.GetNode(), p.vts.GetTitleStreamAttributesNode().node);
    // The editor still holds the title attributes from the step before, so this also proves that
    // it is reset for the first-play domain.
    p.pgc.SetDomain("FP");
    p.pgc.GetStreamAttributes(attributes);
    EXPECT_FALSE(attributes.IsValid());
    for (const char* domain : {"", "AMGM", "AG"}) { // their title-set name is the empty one
        p.pgc.SetDomain(domain);
        EXPECT_EQ(RaisedText<std::runtime_error>([&] { p.pgc.GetStreamAttributes(attributes); }),
                  "Node name is empty")
            << domain;
    }
}

TEST(PgcEditorLookups, ParentIsTheListNotTheRoot) {
    OneTitleProject p;
    // The direct parent of a program chain is the list that holds it; the root lies one level
    // higher, so asking for it as the parent gives null.
    EXPECT_EQ(p.pgc.GetParentDREditor(), nullptr);
    ASSERT_NE(p.pgc.GetParentPGCArray(), nullptr);
}

TEST(PgcEditorUndo, ReadsThatAddChildrenModifyTheProject) {
    struct Read {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*read)(PGCEditor&);
    };
    // The name is the child that the read is expected to create, and is checked with HasChild()
    // afterwards.
    const Read reads[] = {
        {"overview", [](PGCEditor& pgc) { (void)pgc.IsSelected(); }},
        {"slideshow", [](PGCEditor& pgc) { (void)pgc.IsSlideshow(); }},
        {"timeline", [](PGCEditor& pgc) { (void)pgc.IsTimelinePGC(); }},
        {"track", [](PGCEditor& pgc) { (void)pgc.GetTrackCount(); }},
        {"PGC_NV_CTL", [](PGCEditor& pgc) { (void)pgc.GetPGCStillTime(); }},
        {"PreCommand", [](PGCEditor& pgc) { (void)pgc.GetPreCommandArray().GetChildCount(); }},
        {"RemoteCommand", [](PGCEditor& pgc) { (void)pgc.GetRemoteCommand(); }},
        {"entryPoint", [](PGCEditor& pgc) { (void)pgc.HasPlainEnd(); }},
    };
    roottest::EnsurePrototypes();
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        for (const bool logged : {true, false}) {
            roottest::Project project(logged);
            PGCEditor pgc = project.editor.AppendPGC();
            // Code 4 is the title domain. The slideshow row needs it, because IsSlideshow() leaves
            // the child alone in other domains.
            pgc.SetDomainType(4);
            // Adding the chain and setting its domain are changes too. They are marked as saved so
            // that the read is the sole cause of a modified project.
            project.editor.MarkSaved();
            ASSERT_FALSE(project.editor.IsModified());
            read.read(pgc);
            EXPECT_TRUE(pgc.HasChild(read.name));
            // An editor without undo log records nothing, so the project reads as unmodified.
            EXPECT_EQ(project.editor.IsModified(), logged);
        }
    }
}
