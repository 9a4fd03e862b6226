// Program chains, tracks and segments inside a whole project: the way up through the project
// root's classes, binding of new elements, and a project read from its text form.
#include <gtest/gtest.h>

#include "RootTestSupport.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"

TEST(PgcProject, WayUpFromASegmentToTheProgramChainList) {
    roottest::EnsurePrototypes();
    for (const bool bound : {false, true}) {
        roottest::Project project(true);
        // Binding must come before the elements are added, since the test checks that new tracks
        // and segments are bound like the rest of the project.
        if (bound) project.editor.BindSchema(8);
        PGCArray pgcs = project.editor.GetPGCArray();
        PGCEditor pgc = pgcs.Append();
        pgc.SetDomainType(4);
        TrackArray tracks = pgc.GetTrackArray();
        TrackEditor video = tracks.AddTrack(1, true);
        EXPECT_EQ(video.AsTree().HasStaticContainer(), bound);
        SegmentEditor segment = video.GetStreamArray().Append();
        EXPECT_EQ(segment.AsTree().HasStaticContainer(), bound);
        segment.SetPgcRelativeStartTime(10.0);
        segment.SetPgcRelativePlayTime(2.5);

        // The way up goes one level at a time: segment to track, track to program chain, program
        // chain to list. The results are pointers, so null has to be ruled out before use.
        TrackEditor* track = segment.GetParentTrack();
        ASSERT_NE(track, nullptr);
        EXPECT_TRUE(track->IsSameNode(video));
        PGCEditor* parent = track->GetParentPGC();
        ASSERT_NE(parent, nullptr);
        EXPECT_TRUE(parent->IsSameNode(pgc));
        // The editor reached from below reads the domain set above, which shows that it is a
        // working program-chain editor and not a bare node.
        EXPECT_TRUE(parent->IsTitle());
        PGCArray* list = pgc.GetParentPGCArray();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->IsSameNode(pgcs));
        // The one segment starts at 10.0 and plays 2.5, so the track list ends at 12.5.
        EXPECT_EQ(tracks.GetDuration(), 12.5);
    }
}

TEST(PgcProject, ReadProjectKeepsKeywordsAndNumbers) {
    roottest::EnsurePrototypes();
    // The two subpicture tracks share logical sequence 7, and one has an unknown decode keyword.
    // The checks below show that reading and binding do not drop it.
    const NodePtr tree = roottest::ParseTree(
        "DR = { PGC = [ Apgc = { domain = \"VTSM\"; track = [\n"
        "  Atrk = { trackType = \"VIDEO\" },\n"
        "  Btrk = { trackType = \"SUBPICTURE\"; decodeType = \"WIDE\"; logicalSequence = 7 },\n"
        "  Ctrk = { trackType = \"SUBPICTURE\"; decodeType = \"bogus\"; logicalSequence = 7 } ] } ] }");
    ASSERT_TRUE(tree);
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    // The schema is bound after parsing, so the values read as text have to be carried over into
    // the bound form.
    root.BindSchema(10);
    PGCEditor pgc = root.GetPGCArray().GetAt(0);
    EXPECT_TRUE(pgc.IsMenu());
    TrackArray tracks = pgc.GetTrackArray();
    EXPECT_EQ(tracks.CountSubpictureTracks(), 2u);
    EXPECT_EQ(tracks.CountSubpictureDecodeTypes(), 2); // WIDE and an unknown keyword
    bool other = false, wide = false, letterbox = false;
    // Looks at the tracks with logical sequence 7: Btrk sets wide, the unknown keyword of Ctrk
    // sets other, and letterbox keeps its false.
    tracks.GetSubpictureVariants(7, other, wide, letterbox);
    EXPECT_TRUE(other && wide && !letterbox);
    // Numbers are closed up to start at 1. Both tracks had 7, so both get 1 and remain variants of
    // the same stream.
    tracks.RenumberLogicalSequences();
    EXPECT_EQ(tracks.GetAt(1).GetLogicalSequence(), 1u);
    EXPECT_EQ(tracks.GetAt(2).GetLogicalSequence(), 1u); // variants of one stream keep one number
}

TEST(PgcProject, RegisteredProjectHandsOutSegmentChildClasses) {
    roottest::EnsurePrototypes();
    const SchemaClass& track = DravelCore::TrackEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<SegmentArray*>(track.FindEditor("Stream")), nullptr);
    // Inside a list any element name leads to the same child classes.
    EXPECT_NE(track.FindEditor("Stream/anyName/streamRef"), nullptr);
    EXPECT_EQ(track.FindEditor("Effect"), nullptr);
    const SchemaClass& root = DravelCore::DREditorBase::kSchema;
    EXPECT_NE(dynamic_cast<PGCArray*>(root.FindEditor("PGC")), nullptr);
    // The same classes must be reachable from the root by a longer path, not just from the class
    // that owns them.
    EXPECT_NE(dynamic_cast<PGCOverviewEditor*>(root.FindEditor("PGC/Xpgc/overview")), nullptr);
    // Tracks and program chains both have a child named overview, but with different editor
    // classes; the path decides which one is handed out.
    EXPECT_NE(dynamic_cast<TrackEditor::Overview*>(root.FindEditor("PGC/Xpgc/track/Atrk/overview")), nullptr);
}
