// Tests of the navigation layout group: new program chains, their placement, and the command forms of
// the navigation builders.
#include <gtest/gtest.h>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace navlayout_test {

using navproject::At;
using navproject::Project;

TEST(AddPGC, NewChainHasOneChapterEntryAndTheDefaultPalette) {
    Project project;
    PGCEditor first;
    PGCEditor second;
    project.root.AddPGC(first);
    project.root.AddPGC(second);
    ASSERT_EQ(project.root.GetPGCCount(), 2u);
    // Checks that the caller's editor is bound to the very node in the project's list, so later
    // changes through it reach the project.
    EXPECT_TRUE(project.root.GetPGCAt(1).IsSameNode(second));
    EXPECT_NE(first.GetName(), second.GetName());
    ASSERT_EQ(first.GetEntryPointCount(), 1u);
    EntryPointEditor entry = first.GetEntryPointAt(0);
    EXPECT_EQ(entry.GetBPointType(), "PGENTRY");
    EXPECT_TRUE(entry.GetIsPTT());
    EXPECT_EQ(entry.GetPgcRelativeTime(), 0.0);
    uint32_t y = 0, cr = 0, cb = 0;
    // Entries are read as Y, Cr, Cb, with Cr before Cb. Entry 11 is video white (luma 235, neutral
    // chroma 128) and entry 15 is video black (luma 16). Entry 0 has unequal chroma values, so
    // swapping Cr and Cb would be noticed there.
    first.GetPaletteEntry(11, y, cr, cb);
    EXPECT_EQ(std::vector<uint32_t>({y, cr, cb}), std::vector<uint32_t>({235, 128, 128}));
    first.GetPaletteEntry(15, y, cr, cb);
    EXPECT_EQ(std::vector<uint32_t>({y, cr, cb}), std::vector<uint32_t>({16, 128, 128}));
    first.GetPaletteEntry(0, y, cr, cb);
    EXPECT_EQ(std::vector<uint32_t>({y, cr, cb}), std::vector<uint32_t>({81, 240, 90}));
    EXPECT_EQ(first.GetTimeInterval(), 1u);
    EXPECT_EQ(first.GetDomainType(), 5);
}

TEST(PlacePGC, ManagerMenuEntryInEnglishUnitAndDemotionOfThePreviousEntry) {
    Project project;
    PGCEditor a;
    PGCEditor b;
    project.root.AddPGC(a);
    project.root.AddPGC(b);
    // The arguments after the chain are the domain (2, manager menu), the entry flag, the title
    // set name, the title number, the menu ID and the language code. The set name is empty and the
    // title number 0 because manager menus belong to no title set. 0x656E is "en" in ASCII.
    NavLayout::PlacePGC(project.root, a, 2, true, "", 0, 2, 0x656E, true);
    EXPECT_EQ(a.GetDomain(), "VMGM");
    EXPECT_TRUE(a.GetEntryType());
    SRPEditor srp = project.MenuSRP("", 0x656E, a.GetName());
    ASSERT_TRUE(srp.IsValid());
    EXPECT_EQ(srp.GetMenuID(), 2u);
    // The link runs both ways: the search pointer was found by the chain's name, and the chain
    // stores the search pointer's name.
    EXPECT_EQ(a.GetSrpIDReference(), srp.GetName());
    // A manager menu gets one video and one highlight track.
    EXPECT_EQ(a.GetTrackArray().CountVideoTracks(), 1u);
    EXPECT_EQ(a.GetTrackArray().CountOfType(4), 1u);

    // The second chain asks for the same domain, language and menu ID. A slot has one entry, so
    // placing b as the entry has to clear the flag of a.
    NavLayout::PlacePGC(project.root, b, 2, true, "", 0, 2, 0x656E, true);
    // The chain is looked up again by name, so the flag comes from the project and not from the
    // editor held since before the second placement.
    EXPECT_FALSE(project.Chain(a.GetName()).GetEntryType());
    EXPECT_TRUE(b.GetEntryType());
    EXPECT_EQ(NavLayout::FindEntryPGC(project.root, 2, "", 0, 0x656E, 2), b.GetName());
}

TEST(PlacePGC, TitleSetMenuWithAnUnknownNameAppendsATitleSetOfItsOwnName) {
    Project project;
    PGCEditor menu;
    project.root.AddPGC(menu);
    // The unknown name is not taken over for the new set. The chain must refer to the name that
    // the set was really given, otherwise the look-up of its search pointer by set name would
    // miss.
    NavLayout::PlacePGC(project.root, menu, 3, false, "nosuchset", 0, 3, 0x656E, true);
    ASSERT_EQ(project.root.GetVTSCount(), 1u);
    const std::string vts = project.root.GetVTSAt(0).GetName();
    EXPECT_NE(vts, "nosuchset");
    EXPECT_EQ(menu.GetVtsIDReference(), vts);
    // The entry flag was passed as false, and being the first menu of a new set does not change
    // that.
    EXPECT_FALSE(menu.GetEntryType());
    EXPECT_TRUE(project.MenuSRP(vts, 0x656E, menu.GetName()).IsValid());
}

TEST(PlacePGC, TitleNumberOneUsesTheExistingTitleOrAppendsOne) {
    Project project("DR = { VTS = [ V1 = { VTSTT = [ t1 = { } ] } ] }");
    PGCEditor a;
    PGCEditor b;
    project.root.AddPGC(a);
    project.root.AddPGC(b);
    // Title numbers start at 1, so number 1 finds t1. Number 2 below is one past the only title,
    // so a title is appended and the set then has two.
    NavLayout::PlacePGC(project.root, a, 4, true, "V1", 1, 0, 0, true);
    EXPECT_EQ(a.GetTtIDReference(), "t1");
    NavLayout::PlacePGC(project.root, b, 4, true, "V1", 2, 0, 0, true);
    EXPECT_EQ(project.root.GetVTSByName("V1").GetTitleCount(), 2u);
    EXPECT_NE(b.GetTtIDReference(), "t1");
    // Each placed chain has its own title search pointer in the set, one for a and one for b.
    EXPECT_EQ(project.root.GetVTSByName("V1").GetTitleSRPCount(), 2u);
    // Taken out again (domain 5), its title search pointer is erased.
    NavLayout::PlacePGC(project.root, b, 5, false, "", 0, 0, 0, true);
    EXPECT_EQ(project.root.GetVTSByName("V1").GetTitleSRPCount(), 1u);
    EXPECT_EQ(b.GetDomain(), "");
}

TEST(SyncTracks, SurplusSubpictureSharingALogicalTrackIsErasedUntilTheCountIsRight) {
    Project project;
    PGCEditor menu;
    project.root.AddPGC(menu);
    // Placement already gives the menu the tracks of its domain, among them one subpicture track,
    // which the steps below build on.
    NavLayout::PlacePGC(project.root, menu, 2, false, "", 0, 2, 0x656E, true);
    TrackArray tracks = menu.GetTrackArray();
    ASSERT_EQ(tracks.CountSubpictureTracks(), 1u);
    // Logical subpicture tracks 1 and 2, the second made of two tracks (two variants of one stream).
    tracks.FindByType(3).SetLogicalSequence(1);
    // Counted as tracks there are now three, but as logical tracks two. The stream count of 1 is
    // therefore exceeded both by a whole logical track and by its second variant, and removing a
    // single track would not be enough.
    tracks.AddTrack(3, false).SetLogicalSequence(2);
    tracks.AddTrack(3, false).SetLogicalSequence(2);
    ASSERT_EQ(tracks.CountSubpictureTracks(), 3u);
    // The result tells whether the tracks were changed. The first call removes the surplus and
    // returns true; the second finds the counts right and returns false.
    EXPECT_TRUE(NavLayout::SyncTracks(menu));
    // The manager's menus have one subpicture stream: one logical track of one track is left.
    EXPECT_EQ(tracks.CountSubpictureTracks(), 1u);
    EXPECT_FALSE(NavLayout::SyncTracks(menu));
}

TEST(SyncTracks, DamagedStreamCountsAreRefusedWithoutAddingTracks) {
    Project project;
    PGCEditor menu;
    project.root.AddPGC(menu);
    NavLayout::PlacePGC(project.root, menu, 2, false, "", 0, 2, 0x656E, true);
    // Taken after placement, so the comparison at the end shows that the refused call added
    // nothing to the tracks the menu already had.
    const uint32_t before = menu.GetTrackArray().GetChildCount();
    StreamAttributesEditor attributes;
    menu.GetStreamAttributes(attributes);
    // This is the largest 32-bit value. The count has to be checked before tracks are added to
    // match it, since adding first and checking later would leave the menu changed.
    attributes.GetSubpicture().SetStreamCount(0xFFFFFFFF);
    // The exception is caught by hand because its text is checked too. Reaching the line after the
    // call means nothing was thrown, which is recorded as a failure.
    try {
        NavLayout::SyncTracks(menu);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_STREQ(error.what(), "Stream count beyond what a disc holds.");
    }
    EXPECT_EQ(menu.GetTrackArray().GetChildCount(), before);
}

TEST(CommandLinks, FormsWriteTheirComponents) {
    Project project("DR = { PGC = [ P = { } ] }");
    CommandArray commands = project.Chain("P").GetPreCommandArray();
    for (int i = 0; i < 4; ++i) commands.Append();
    CommandEditor goTo = commands.GetAt(0);
    // The target is passed counting from 0 but stored counting from 1, so position 0 is written as
    // command number 1.
    CommandLinks::MakeGoTo(goTo, 0);
    EXPECT_EQ(At(commands, 0).GetCommandType(), 1u);
    EXPECT_EQ(At(commands, 0).GetSpecificCommand(), 1u);
    EXPECT_EQ(At(commands, 0).GetCommandNum(), 1u);
    CommandEditor link = commands.GetAt(1);
    CommandLinks::MakeNamedLink(link, "Q");
    // The comparison is added to the command that is already a link. The link's type, form and
    // destination "Q" must survive it, which the checks below confirm together with the
    // comparison's own fields.
    CommandLinks::MakeCompare(link, 15, 2);
    EXPECT_EQ(At(commands, 1).GetCommandType(), 2u);
    EXPECT_EQ(At(commands, 1).GetSpecificCommand(), 4u);
    EXPECT_EQ(At(commands, 1).GetMainDestination(), "Q");
    EXPECT_EQ(At(commands, 1).GetComparisonType(), 4u);
    EXPECT_EQ(At(commands, 1).GetCompArgOne(), 15u);
    EXPECT_EQ(At(commands, 1).GetCompArgTwo(), 2u);
    EXPECT_TRUE(At(commands, 1).GetDirectCompare());
    CommandEditor set = commands.GetAt(2);
    CommandLinks::MakeSet(set, 13, 7);
    EXPECT_EQ(At(commands, 2).GetCommandType(), 4u);
    EXPECT_EQ(At(commands, 2).GetSpecificCommand(), 1u);
    EXPECT_EQ(At(commands, 2).GetSetArgOne(), 13u);
    EXPECT_EQ(At(commands, 2).GetSetArgTwo(), 7u);
    EXPECT_TRUE(At(commands, 2).GetDirectSet());
    CommandEditor clear = commands.GetAt(3);
    // This form takes no value, and the second argument reads 0. MakeSet above stores the value it
    // is given, 7.
    CommandLinks::MakeSetOne(clear, 15);
    EXPECT_EQ(At(commands, 3).GetSetArgOne(), 15u);
    EXPECT_EQ(At(commands, 3).GetSetArgTwo(), 0u);
}

TEST(CommandLinks, CopyMovesTheGoToTargetAlongWhenItStaysAboveZero) {
    Project project("DR = { PGC = [ P = { }, Q = { } ] }");
    CommandArray from = project.Chain("P").GetPreCommandArray();
    CommandArray to = project.Chain("Q").GetPreCommandArray();
    // Eight commands on each side cover the highest position used by the rows, 7.
    for (int i = 0; i < 8; ++i) {
        from.Append();
        to.Append();
    }
    struct Row {
        uint32_t sourcePosition, number, destinationPosition, expected;
    };
    // The target moves by the distance between the positions. 5 copied from position 2 to 7
    // becomes 5 + 7 - 2 = 10. From 6 to 0 it would become -1, so 5 is kept. A number of 0 stays 0,
    // although the distance from 3 to 5 would make it 2.
    for (const Row row : {Row{2, 5, 7, 10}, Row{6, 5, 0, 5}, Row{3, 0, 5, 0}}) {
        CommandEditor source = from.GetAt(row.sourcePosition);
        source.GetComponents().SetCommandType(1);
        source.GetComponents().SetCommandNum(row.number);
        CommandEditor destination = to.GetAt(row.destinationPosition);
        CommandLinks::CopyCommand(destination, source);
        EXPECT_EQ(At(to, row.destinationPosition).GetCommandNum(), row.expected) << row.sourcePosition;
        EXPECT_EQ(At(to, row.destinationPosition).GetCommandType(), 1u);
    }
}

TEST(CommandLinks, InsertMovesOnlyTargetsBehindThePosition) {
    Project project("DR = { PGC = [ P = { } ] }");
    CommandArray commands = project.Chain("P").GetPreCommandArray();
    // With an insertion at 3, the target 4 lies behind the position and moves to 5, while the
    // target 3 is equal to it and stays. The new command lands after these two, so they are still
    // read at indices 0 and 1.
    commands.Append().GetComponents().SetCommandNum(4);
    commands.Append().GetComponents().SetCommandNum(3);
    CommandLinks::InsertCommandAt(commands, 3);
    ASSERT_EQ(commands.GetChildCount(), 3u);
    EXPECT_EQ(At(commands, 0).GetCommandNum(), 5u);
    EXPECT_EQ(At(commands, 1).GetCommandNum(), 3u);
}

} // namespace navlayout_test
