// Program-chain editor over its entry points, navigation control and children: numbering and name
// look-ups, chapters, seamless entry points, still time and plain ends, and the start-up
// registration of the program chain's child classes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PgcTestSupport.h"
#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SlideEditors.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ProgramChainControlKeys.h"

using pgctest::PgcDocument;
using pgctest::RaisedText;

namespace {

// Entry points at the times, in order.
std::vector<EntryPointEditor> WithEntryPoints(PGCEditor& pgc, const std::vector<double>& times) {
    std::vector<EntryPointEditor> points;
    // Each returned editor stays with its own node, not with an index, so a caller can still use
    // points[2] after later insertions have moved it along the list. The results match the order
    // in the list only when the times are given in ascending order.
    for (const double time : times) points.push_back(pgc.InsertEntryPointAtTime(time));
    return points;
}

// The navigation control's playback mode and still time.
void SetNavigation(PGCEditor& pgc, uint32_t playbackMode, uint32_t stillTime) {
    // The values are written straight into the navigation control's node through its keys, so the
    // tests can later compare what the program chain's own getters make of them.
    AVTree& nav = pgc.GetNavigationControl().AsTree();
    FieldKey::Set<uint32_t>(DravelCore::NavigationControlKeys::PGPlaybackMode, nav, playbackMode);
    FieldKey::Set<uint32_t>(DravelCore::NavigationControlKeys::stillTime, nav, stillTime);
}

} // namespace

TEST(PgcEditorEntryPoints, NumberingAndNames) {
    for (const bool bound : {false, true}) {
        PgcDocument doc(bound);
        const std::vector<EntryPointEditor> points = WithEntryPoints(doc.pgc, {0.0, 10.0, 20.0});
        EXPECT_EQ(doc.pgc.GetEntryPointCount(), 3u);
        // Numbers count from 1, so with three points 0 and 4 both give an invalid editor. The
        // largest 32-bit value is asked for as well, because arithmetic on the number must not
        // wrap round to an existing index.
        EXPECT_FALSE(doc.pgc.GetEntryPointByNumber(0).IsValid());
        EXPECT_TRUE(doc.pgc.GetEntryPointByNumber(1).IsSameNode(points[0]));
        EXPECT_TRUE(doc.pgc.GetEntryPointByNumber(3).IsSameNode(points[2]));
        EXPECT_FALSE(doc.pgc.GetEntryPointByNumber(4).IsValid());
        EXPECT_FALSE(doc.pgc.GetEntryPointByNumber(UINT32_MAX).IsValid());
        // This look-up counts from 0, so index 1 is the point with number 2. Past the end it
        // throws, where the look-up by number returns an invalid editor.
        EXPECT_TRUE(doc.pgc.GetEntryPointAt(1).IsSameNode(points[1]));
        EXPECT_EQ(RaisedText<BadEditorExcept>([&] { doc.pgc.GetEntryPointAt(3); }),
                  "Use of invalid editor : Not multi-node in container.");

        // The name is read back from the node because the insertion took only a time. The two name
        // look-ups agree on known and unknown names and differ on the empty one: Get throws, Find
        // returns an invalid editor.
        const std::string name = points[1].GetName();
        EXPECT_TRUE(doc.pgc.GetEntryPointByName(name).IsSameNode(points[1]));
        EXPECT_TRUE(doc.pgc.FindEntryPointByName(name).IsSameNode(points[1]));
        EXPECT_FALSE(doc.pgc.GetEntryPointByName("noSuchPoint").IsValid());
        EXPECT_FALSE(doc.pgc.FindEntryPointByName("noSuchPoint").IsValid());
        EXPECT_FALSE(doc.pgc.FindEntryPointByName("").IsValid());
        EXPECT_EQ(RaisedText<std::runtime_error>([&] { doc.pgc.GetEntryPointByName(""); }),
                  "Node name is empty");
    }
}

TEST(PgcEditorEntryPoints, TimesChaptersAndSelection) {
    PgcDocument doc;
    std::vector<EntryPointEditor> points = WithEntryPoints(doc.pgc, {0.0, 10.0, 20.0});
    EXPECT_TRUE(doc.pgc.GetNearestEntryPoint(15.0).IsSameNode(points[1])); // equal distance: the first
    // 16.0 is 6 away from the point at 10.0 and 4 away from the one at 20.0.
    EXPECT_TRUE(doc.pgc.GetNearestEntryPoint(16.0).IsSameNode(points[2]));
    // The range 5.0 to 25.0 leaves out the point at 0.0 and holds those at 10.0 and 20.0, so first
    // and last differ. The range 11.0 to 19.0 falls between two points and gives an invalid
    // editor.
    EXPECT_TRUE(doc.pgc.GetFirstEntryPointInRange(5.0, 25.0).IsSameNode(points[1]));
    EXPECT_TRUE(doc.pgc.GetLastEntryPointInRange(5.0, 25.0).IsSameNode(points[2]));
    EXPECT_FALSE(doc.pgc.GetFirstEntryPointInRange(11.0, 19.0).IsValid());
    const EntryPointEditor same = doc.pgc.InsertEntryPointAtTime(10.0); // after the equal time
    EXPECT_EQ(same.GetIndexInParent(), 2);
    EXPECT_EQ(same.GetPgcRelativeTime(), 10.0);
    // The list now holds five points: this new one, points[0], points[1], the second point at
    // 10.0, and points[2]. The chapter numbers and the erasure below work on that order.
    EXPECT_EQ(doc.pgc.InsertEntryPointAt(0).GetIndexInParent(), 0);
    PgcDocument empty;
    EXPECT_FALSE(empty.pgc.GetNearestEntryPoint(1.0).IsValid());

    // Only these two of the five points become chapters. Chapter numbers count from 1, with 0 for
    // an unknown name, while GetPTTEntryPoint counts from 0: points[2] has number 2 but is fetched
    // with 1.
    points[0].SetIsPTT(true);
    points[2].SetIsPTT(true);
    EXPECT_EQ(doc.pgc.GetPTTCount(), 2u);
    EXPECT_EQ(doc.pgc.GetPTTNumber(points[1].GetName()), 1u); // no chapter: the chapters before it
    EXPECT_EQ(doc.pgc.GetPTTNumber(points[2].GetName()), 2u);
    EXPECT_EQ(doc.pgc.GetPTTNumber("noSuchPoint"), 0u);
    EXPECT_TRUE(doc.pgc.GetPTTEntryPoint(1).IsSameNode(points[2]));
    EXPECT_FALSE(doc.pgc.GetPTTEntryPoint(2).IsValid());

    // Four of the five points stay selected, at indexes 0, 1, 3 and 4. Neighbours are among them,
    // so an erasure that stepped over the element after a removed one would leave too many. The
    // editor of points[1] must still reach its node once the others are gone.
    doc.pgc.SetAllEntryPointsSelected(true);
    points[1].SetSelected(false);
    doc.pgc.EraseSelectedEntryPoints();
    ASSERT_EQ(doc.pgc.GetEntryPointCount(), 1u);
    EXPECT_TRUE(doc.pgc.GetEntryPointAt(0).IsSameNode(points[1]));
}

TEST(PgcEditorEntryPoints, SeamlessEntryPoints) {
    struct Row {
        const char* name;
        std::vector<double> times;
        uint32_t testedIndex;
        uint32_t stillBefore;  // still time of the entry point before the tested one
        bool commandBefore;    // a cell command there
        bool misalignedAngles; // angle tracks that disagree at the tested time
        bool seamless;
    };
    // The first row is the seamless case, and each other row breaks one condition. The first point
    // is placed at 5.0 to show that having no point before it is enough to refuse it, and two
    // points at 0.0 show that time 0 refuses even a point that has one before it.
    const Row rows[] = {
        {"plain point", {0.0, 10.0}, 1, 0, false, false, true},
        {"first point", {5.0, 10.0}, 0, 0, false, false, false},
        {"point at time 0", {0.0, 0.0}, 1, 0, false, false, false},
        {"still before it", {0.0, 10.0}, 1, 3, false, false, false},
        {"command before it", {0.0, 10.0}, 1, 0, true, false, false},
        {"misaligned angles", {0.0, 10.0}, 1, 0, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PgcDocument doc;
        std::vector<EntryPointEditor> points = WithEntryPoints(doc.pgc, row.times);
        // The first point has nothing before it, and subtracting 1 from its unsigned index would
        // wrap.
        if (row.testedIndex > 0) {
            points[row.testedIndex - 1].SetStillTime(row.stillBefore);
            if (row.commandBefore) points[row.testedIndex - 1].GetCellCommandArray().Append();
        }
        TrackArray tracks = doc.WithTracks({1, 1, 1});
        if (row.misalignedAngles) {
            // This segment runs from 5.0 for 5.0 and so ends exactly at the tested time, 10.0. The
            // segment on the other track gets a play time of 20.0 and carries on past it, so the
            // tracks have no common boundary there.
            SegmentEditor ends = tracks.GetAt(1).GetStreamArray().Append();
            ends.SetPgcRelativeStartTime(5.0);
            ends.SetPgcRelativePlayTime(5.0);
            SegmentEditor through = tracks.GetAt(2).GetStreamArray().Append();
            through.SetPgcRelativePlayTime(20.0);
        }
        EntryPointEditor tested = points[row.testedIndex];
        // CanEntryPointBeSeamless looks at the conditions alone and ignores the user flag.
        // IsEntryPointSeamless needs both, so setting the flag below changes the answer only in
        // the row that meets the conditions.
        EXPECT_EQ(doc.pgc.CanEntryPointBeSeamless(tested), row.seamless);
        EXPECT_FALSE(doc.pgc.IsEntryPointSeamless(tested)); // no user flag
        tested.SetUserSeamlessFlag(true);
        EXPECT_EQ(doc.pgc.IsEntryPointSeamless(tested), row.seamless);
    }
}

TEST(PgcEditorNavigation, StillTimeAndPlainEnd) {
    struct Row {
        const char* name;
        const char* domain;
        uint32_t playbackMode, navStill;
        uint32_t entryPoints;
        uint32_t lastStill;
        bool lastCommand;
        uint32_t pgcStill;
        bool plainEnd;
    };
    // The navigation still time counts only for a title whose playback mode is not 0: mode 1 with
    // still 5 gives 5, but mode 0 or a menu domain gives 0. A plain end needs that result to be 0,
    // at least one entry point, and a last point with neither still time nor cell command.
    const Row rows[] = {
        {"title, plain", "VTS", 0, 0, 2, 0, false, 0, true},
        {"title, still ignored without playback mode", "VTS", 0, 5, 2, 0, false, 0, true},
        {"title with still", "VTS", 1, 5, 2, 0, false, 5, false},
        {"title, playback mode without still", "VTS", 1, 0, 2, 0, false, 0, true},
        {"menu, still ignored", "VTSM", 1, 5, 2, 0, false, 0, true},
        {"no entry points", "VTS", 0, 0, 0, 0, false, 0, false},
        {"last point with still", "VTS", 0, 0, 2, 7, false, 0, false},
        {"last point with a command", "VTS", 0, 0, 2, 0, true, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PgcDocument doc;
        doc.pgc.SetDomain(row.domain);
        SetNavigation(doc.pgc, row.playbackMode, row.navStill);
        for (uint32_t i = 0; i < row.entryPoints; ++i) doc.pgc.InsertEntryPointAtTime(10.0 * i);
        if (row.entryPoints > 0) {
            // Only the last point decides how the chain ends. The check above also keeps the
            // unsigned count from wrapping when there are no points.
            EntryPointEditor last = doc.pgc.GetEntryPointAt(row.entryPoints - 1);
            last.SetStillTime(row.lastStill);
            if (row.lastCommand) last.GetCellCommandArray().Append();
        }
        // The first two getters return the stored values unchanged, and GetPGCStillTime applies
        // the conditions. In the second row the stored still time is 5 while the program chain's
        // is 0.
        EXPECT_EQ(doc.pgc.GetNavStillTime(), row.navStill);
        EXPECT_EQ(doc.pgc.GetPGPlaybackMode(), row.playbackMode);
        EXPECT_EQ(doc.pgc.GetPGCStillTime(), row.pgcStill);
        EXPECT_EQ(doc.pgc.HasPlainEnd(), row.plainEnd);
    }
}

TEST(PgcEditorNavigation, LinksAndChildEditors) {
    for (const bool bound : {false, true}) {
        PgcDocument doc(bound);
        doc.pgc.SetNextPGCReference("Bsrp");
        doc.pgc.SetPreviousPGCReference("Csrp");
        doc.pgc.SetGoUpPGCReference("Dsrp");
        EXPECT_EQ(doc.pgc.GetNextPGCReference(), "Bsrp");
        EXPECT_EQ(doc.pgc.GetPreviousPGCReference(), "Csrp");
        EXPECT_EQ(doc.pgc.GetGoUpPGCReference(), "Dsrp");
        EXPECT_EQ(doc.pgc.GetNavigationControl().GetName(), "PGC_NV_CTL");
        // A child made on demand takes its static container from the schema, so it has one only
        // when the document was bound.
        EXPECT_EQ(doc.pgc.GetNavigationControl().AsTree().HasStaticContainer(), bound);
        EXPECT_FALSE(doc.pgc.GetGlobalRCOverride().GetRoot());
        EXPECT_FALSE(doc.pgc.GetRemoteCommand().HasTitleCommands());
        EXPECT_EQ(doc.pgc.GetPreCommandArray().GetChildCount(), 0u);
        // The list is changed through a temporary editor, and the next call gets a new one. The
        // count of 1 shows that the command was stored in the tree.
        doc.pgc.GetPostCommandArray().Append();
        EXPECT_EQ(doc.pgc.GetPostCommandArray().GetChildCount(), 1u);
        // Selection is kept in the overview child, so a value set through the program chain must
        // be readable there too.
        EXPECT_FALSE(doc.pgc.IsSelected());
        doc.pgc.SetSelected(true);
        EXPECT_TRUE(doc.pgc.GetOverview().GetSelected());
        doc.pgc.SetUserName("Intro");
        EXPECT_EQ(doc.pgc.GetUserName(), "Intro");

        // Stream-control tables through the program chain, and the refused sizes.
        doc.pgc.SetAudStreamControl(2, true, 7);
        // Both variables start with values other than the expected ones, so the checks pass only
        // if the call writes them.
        bool available = false;
        uint32_t stream = 99;
        doc.pgc.GetAudStreamControl(2, available, stream);
        EXPECT_TRUE(available);
        EXPECT_EQ(stream, 7u);
        // Writing index 2 made the table grow to three entries, 0 to 2.
        EXPECT_EQ(doc.pgc.GetAudStreamControlArray().GetChildCount(), 3u);
        // The refused size must throw before the table is touched, which is why the count is still
        // 3 afterwards.
        EXPECT_THROW(doc.pgc.SetAudStreamControlCount(4000000000u), KV_X);
        EXPECT_EQ(doc.pgc.GetAudStreamControlArray().GetChildCount(), 3u);
        doc.pgc.SetSPStreamControlCount(4);
        uint32_t a = 1, b = 1, c = 1, d = 1;
        // Index 40 is past the four entries. The read clears every output, including the flag left
        // true by the audio read, and does not make the table grow.
        doc.pgc.GetSPStreamControl(40, available, a, b, c, d);
        EXPECT_FALSE(available);
        EXPECT_EQ(a + b + c + d, 0u);
        EXPECT_EQ(doc.pgc.GetSPStreamControlArray().GetChildCount(), 4u);
    }
}

TEST(PgcEditorButtons, CommandArrayIsMadeOnFirstRead) {
    NodePtr root(new AVTree(InternName("holder")));
    AVTree* node = root->AsTree()->NewChildTree("btn");
    ButtonActionEditor action(EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), nullptr});
    CommandArray commands;
    // The list editor is passed in unbound and comes back bound to the Command child, which this
    // read creates because the new node has none.
    action.GetCommandArray(commands);
    ASSERT_TRUE(commands.IsValid());
    EXPECT_EQ(commands.GetChildCount(), 0u);
    EXPECT_TRUE(action.HasChild("Command"));
}

TEST(PgcEditorRegistration, ChildPathsReachTheirClasses) {
    PGCEditor::RegisterPrototypes();
    ButtonActionEditor::RegisterPrototypes();
    PGCEditor::RegisterPrototypes(); // again: each prototype replaced by an equal one
    // The paths are resolved against the class's schema, with no document involved. A missing
    // prototype and one of the wrong class both give null from the cast, so each check covers both
    // cases.
    const SchemaClass& pgc = DravelCore::PGCEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<EntryPointArray*>(pgc.FindEditor("entryPoint")), nullptr);
    EXPECT_NE(dynamic_cast<EntryPointEditor*>(pgc.FindEditor("entryPoint/Abp")), nullptr);
    EXPECT_NE(dynamic_cast<CommandEditor*>(pgc.FindEditor("entryPoint/Abp/CellCommand/Acmd")), nullptr);
    EXPECT_NE(dynamic_cast<eDVDTimeMarkerArray*>(pgc.FindEditor("eDVDTimeMarker")), nullptr);
    EXPECT_NE(dynamic_cast<eDVDTimeMarkerEditor*>(pgc.FindEditor("eDVDTimeMarker/Atm")), nullptr);
    EXPECT_NE(dynamic_cast<SlideshowEditor*>(pgc.FindEditor("slideshow")), nullptr);
    EXPECT_NE(dynamic_cast<TimelineEditor*>(pgc.FindEditor("timeline")), nullptr);
    EXPECT_NE(dynamic_cast<NavigationControlEditor*>(pgc.FindEditor("PGC_NV_CTL")), nullptr);
    EXPECT_NE(dynamic_cast<GlobalRCOverrideEditor*>(pgc.FindEditor("GlobalRCOverride")), nullptr);
    EXPECT_NE(dynamic_cast<AudStreamControlArray*>(pgc.FindEditor("PGC_AST_CTLT")), nullptr);
    EXPECT_NE(dynamic_cast<SPStreamControlArray*>(pgc.FindEditor("PGC_SPST_CTLT")), nullptr);
    EXPECT_NE(dynamic_cast<CommandArray*>(pgc.FindEditor("PreCommand")), nullptr);
    EXPECT_NE(dynamic_cast<CommandArray*>(pgc.FindEditor("PostCommand")), nullptr);
    EXPECT_NE(dynamic_cast<SlideEditor*>(pgc.FindEditor("track/Atrk/Stream/Astrm/Slide")), nullptr);
    EXPECT_NE(dynamic_cast<TransitionEditor*>(pgc.FindEditor("track/Atrk/Stream/Astrm/Transition")), nullptr);
    // Button actions have a schema of their own, filled by their own registration call above.
    const SchemaClass& action = DravelCore::ButtonActionEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<CommandArray*>(action.FindEditor("Command")), nullptr);
    EXPECT_NE(dynamic_cast<CommandEditor*>(action.FindEditor("Command/Acmd")), nullptr);
}

TEST(PgcEditorParent, EntryPointFindsItsProgramChain) {
    PgcDocument doc;
    EntryPointEditor point = doc.pgc.InsertEntryPointAtTime(3.0);
    // The point sits in the entry point list, so the search has to go past that list to reach the
    // chain. The result is compared by node, since two editors can stand for the same one.
    PGCEditor* parent = point.GetParentPGC();
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->IsSameNode(doc.pgc));
}
