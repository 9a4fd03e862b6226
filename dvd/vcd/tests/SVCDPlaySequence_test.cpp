// The (S)VCD play sequence: list sizes and positions, play-item numbering, the links and selections
// made from menu buttons, and the shape of projects whose menus chain to each other.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/tests/SVCDProjectTestSupport.h"

namespace {

// The value of a link that leads to no list. It differs from 0, which is a real offset: that of
// the first list.
constexpr uint32_t kSeqOpen = 0xFFFFFFFFu;

// One menu button. The chain and entry are names, not indices, and an empty entry links to the
// chain as a whole.
struct SeqButton {
    std::string label;
    std::string chain;
    std::string entry;
};

// Tests call Kind first, then build chains, tracks and buttons, then run the formatter, and last
// read the lists back from the project. Chains and entry points must exist before a button or
// command can take their names. Links are checked against the offsets in the list-ID table, so
// that most expectations don't depend on the size of the lists before.
class SVCDPlaySequenceTest : public svcdtest::SVCDProjectTest {
protected:
    DREditor& Project() { return project->editor; }
    SVCDEditor Svcd() { return project->editor.GetSVCD(); }
    uint32_t IndexOf(PGCEditor& pgc) { return static_cast<uint32_t>(formatter->FindPGCIndex(pgc)); }

    // An (S)VCD track of the chain: a segment item of `sectors` or an MPEG track.
    SVCDTrackEditor AddTrack(PGCEditor& pgc, bool segmentItem, uint32_t sectors, uint32_t stream = 0) {
        SVCDTrackEditor track = Svcd().GetSVCDTracks().Append();
        // The track finds its chain by index, so the chain must already be in the project.
        track.SetPGCRefNo(IndexOf(pgc));
        track.SetIsSPItem(segmentItem);
        track.SetNoOfSectors(sectors);
        track.SetStreamNo(stream);
        return track;
    }
    // A menu chain with its segment item; buttons are given later with Buttons.
    PGCEditor Menu(uint32_t sectors = 150) {
        // The default of 150 sectors is one segment unit, so a menu uses up one play item number.
        PGCEditor menu = Chain(3, false, 0);
        AddTrack(menu, true, sectors);
        return menu;
    }
    // The menu's session-file entry (type 1, its menu in "menu"): one button per row with its label and
    // one link command.
    void Buttons(PGCEditor& menu, const std::vector<SeqButton>& buttons) {
        // Builds the entry as tree text. Labels and names go between quotes unescaped, so they
        // must not contain a quote themselves.
        std::string text = "SF = { SFType = 1; menu = { MenuItems = [ ";
        for (size_t i = 0; i < buttons.size(); ++i) {
            // Button numbers count from 1 while the node names B0, B1 and so on count from 0.
            text += (i ? ", B" : "B") + std::to_string(i) + " = { Label = \"" + buttons[i].label +
                    "\"; HLILayer = { ButtonNumber = " + std::to_string(i + 1) +
                    "; Commands = [ c = { components = { mainDestination = \"" + buttons[i].chain +
                    "\"; subDestination = \"" + buttons[i].entry + "\"; }; } ]; }; }";
        }
        text += " ]; }; }";
        std::istringstream in(text);
        NodePtr parsed(ParseAVTreeText(in));
        // The chain index keeps the names of several menus apart: chain 2 gets "menu2.ses". The
        // same name ties the menu's track to the entry, so both uses must match.
        const std::string name = "menu" + std::to_string(IndexOf(menu)) + ".ses";
        Project().GetSessionFilesSet().GetNode()->AddChildNamed(AVTreeRef(parsed.Get()), name.c_str());
        menu.InsertTrackOfType(4, true).AppendSegment().GetStreamRef().SetSFRef(name);
    }
    // A dummy movie title of `entries` entry points over an imported still, with its MPEG track.
    PGCEditor Title(uint32_t entries) {
        PGCEditor title = Chain(4, false, 0);
        title.SetIsDummyMovie(true);
        // A single still shown for 10 seconds stands in for the movie; the entry points are added
        // by index on top of it.
        Segments(title.InsertTrackOfType(1, true), Still(352, 240), {0.0}, 10.0);
        for (uint32_t e = 0; e < entries; ++e) title.InsertEntryPointAt(e);
        // Not a segment item, so the title is numbered among the MPEG tracks or their entries and
        // not from 1000 on.
        AddTrack(title, false, 1000);
        return title;
    }
    // The name is read from the project, so the entry must have been inserted first.
    std::string EntryName(PGCEditor& pgc, uint32_t e) { return pgc.GetEntryPointAt(e).GetName(); }

    SVCDSelectListEditor SelectList(uint32_t i) {
        SVCDSelectListEditor list;
        return Svcd().GetSelectList(i, list);
    }
    SVCDPlayListEditor PlayList(uint32_t i) {
        SVCDPlayListEditor list;
        return Svcd().GetPlayList(i, list);
    }
    // A list's position is not read from the list but from the list-ID table, at the index of its
    // ID. The formatter must have placed the list before this is of use.
    uint32_t OffsetOf(const SVCDSelectListEditor& list) {
        return Svcd().GetSVCDLotEntryAt(list.GetListID()).GetListIDOffset();
    }
    uint32_t OffsetOf(const SVCDPlayListEditor& list) {
        return Svcd().GetSVCDLotEntryAt(list.GetListID()).GetListIDOffset();
    }
    // Returns the plain offsets in stored order, which is the order the buttons are selected in.
    // The extended offsets are not included.
    std::vector<uint32_t> Selections(SVCDSelectListEditor list) {
        std::vector<uint32_t> out;
        EditorArray<SOFEditor> offsets = list.GetSelectionOffsets();
        for (uint32_t i = 0; i < offsets.GetCount(); ++i)
            out.push_back(offsets.GetAt(i).GetSelectionOffset());
        return out;
    }
};

// Positions count 8-byte units. A list takes 20 bytes plus 2 per button: 24 bytes or 3 units for
// two buttons, 26 padded to 32 or 4 units for three. With button areas, 4 bytes for each button
// and 16 more are added: 48 bytes or 6 units, and 54 padded to 56 or 7 units. An SVCD has the
// areas in its plain file, and its extended position stays 0.
TEST_F(SVCDPlaySequenceTest, MenuListsAdvanceThePositionsByTheirSize) {
    const struct {
        bool svcd;
        uint32_t buttons, psd, psdX;
    } rows[] = {{false, 2, 3, 6}, {false, 3, 4, 7}, {true, 2, 6, 0}};
    for (const auto& row : rows) {
        Kind(row.svcd);
        PGCEditor menu = Menu();
        // No chain is named "x". AddMenuSelectList needs just the number of buttons; the links are
        // resolved in BuildPlaySequence, which throws on an unknown chain.
        Buttons(menu, std::vector<SeqButton>(row.buttons, SeqButton{"play", "x", ""}));
        SVCDListPositions at;
        SVCDSelectListEditor list;
        formatter->AddMenuSelectList(menu, IndexOf(menu), at, list);
        EXPECT_EQ(at.psdOffset, row.psd) << row.buttons;
        EXPECT_EQ(at.psdXOffset, row.psdX) << row.buttons;
        EXPECT_EQ(at.listCounter, 1u);
        EXPECT_EQ(list.GetPlayItemNo(), 1000u);
        // Adding the list leaves its time-out open, since no links have been made yet.
        EXPECT_EQ(list.GetTimeoutListOffset(), kSeqOpen);
        EXPECT_EQ(formatter->nextSegmentItem, 1001u);
    }
}

TEST_F(SVCDPlaySequenceTest, ASlideshowOfFiveItemsTakesThreeUnits) {
    Kind(false);
    PGCEditor show = Chain(4, true, 0);
    Segments(show.InsertTrackOfType(1, true), 1, {0, 2, 4, 6, 8}, 2);
    // 151 sectors are one more than a unit holds, so each picture takes two item numbers: 1000,
    // 1002, 1004, 1006 and 1008.
    for (uint32_t i = 0; i < 5; ++i) AddTrack(show, true, 151, i).SetIsSlideShow(true);
    // One track gets a play time of 3.6 and the list waits 4, so the fraction is not cut off.
    Svcd().GetSVCDTracks().GetAt(1).SetPlayTime(3.6);
    SVCDListPositions at;
    formatter->StartPlaySequence(at);
    // Different starting points show that both positions advance by the list's own size: 14 bytes
    // and 2 for each of five items make 24, or 3 units, so 4 becomes 7 and 9 becomes 12.
    at.psdOffset = 4;
    at.psdXOffset = 9;
    SVCDPlayListEditor list;
    formatter->AddTitlePlayList(show, IndexOf(show), 0, at, list);
    EXPECT_EQ(at.psdOffset, 7u);
    EXPECT_EQ(at.psdXOffset, 12u);
    EXPECT_EQ(list.GetNoOfItems(), 5u);
    EXPECT_EQ(list.GetPlayItemWaitTime(), 4u);
    EXPECT_EQ(list.GetPlayItemNoAt(4).GetPlayItemNo(), 1008u); // two 150-sector units per item
    // The table keeps where the list starts, 9, and not the position after it, 12.
    EXPECT_EQ(Svcd().GetSVCDLotEntryAt(1).GetListIDOffsetX(), 9u);
}

// The size is the units times 8 plus 8 bytes for the end list: 255 gives 2048, 256 gives 2056, and
// no units still give 8. The segment address stays at 450 on both sides of the 2048-byte mark.
TEST_F(SVCDPlaySequenceTest, PlaySequenceSizeAndSegmentAddress) {
    Kind(true);
    const struct {
        uint32_t units, psdSize, address;
    } rows[] = {{255, 2048, 450}, {256, 2056, 450}, {0, 8, 450}};
    for (const auto& row : rows) {
        formatter->FinishPlaySequence(SVCDListPositions{1, row.units, 0});
        EXPECT_EQ(Svcd().GetPSDSize(), row.psdSize);
        EXPECT_EQ(Svcd().GetPSD_XSize(), 8u);
        EXPECT_EQ(Svcd().GetFirstSegmentAddress(), row.address);
    }
}

TEST_F(SVCDPlaySequenceTest, ChapterListsOfTwoTitlesNumberTheirEntriesOnward) {
    Kind(false);
    PGCEditor a = Title(3);
    PGCEditor b = Title(2);
    CommandEditor end = a.GetPostCommandArray().Append();
    // The empty entry name links to title b as a whole, which the checks below find as the play
    // list of b's first entry.
    CommandLinks::SetJumpAnywhere(end, b.GetName(), "");
    PGCEditor menu = Menu();
    std::vector<SeqButton> buttons;
    for (uint32_t e = 0; e < 3; ++e) buttons.push_back({"play", a.GetName(), EntryName(a, e)});
    for (uint32_t e = 0; e < 2; ++e) buttons.push_back({"play", b.GetName(), EntryName(b, e)});
    // Button order is a's three entries, then b's two. The later checks rely on it: select list 0
    // is the menu's, 1 to 3 belong to a, 4 and 5 to b, and play lists 0 to 4 follow the same
    // order.
    Buttons(menu, buttons);
    formatter->BuildPlaySequence();

    // ASSERT stops the test here, before lists that don't exist are read by index.
    ASSERT_EQ(Svcd().GetSVCDSelectListCount(), 6u);
    std::vector<uint32_t> items;
    // Entries are numbered from 100 across both titles, so b's first entry continues at 103 after
    // a's 100 to 102.
    for (uint32_t i = 1; i < 6; ++i) items.push_back(SelectList(i).GetPlayItemNo());
    EXPECT_EQ(items, (std::vector<uint32_t>{100, 101, 102, 103, 104}));
    ASSERT_EQ(Svcd().GetSVCDPlayListCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(PlayList(i).GetPlayItemNoAt(0).GetPlayItemNo(), 100 + i);
        EXPECT_EQ(PlayList(i).GetPlayingTime(), 0u);
        EXPECT_EQ(PlayList(i).GetAutoPauseWaitTime(), 5u);
        EXPECT_EQ(PlayList(i).GetRetListOffset(), 0u); // back to the menu's list at 0
    }
    // The menu selects the chapter lists in button order; a title's lists step through its entries.
    EXPECT_EQ(
        Selections(SelectList(0)),
        (std::vector<uint32_t>{OffsetOf(SelectList(1)), OffsetOf(SelectList(2)), OffsetOf(SelectList(3)),
                               OffsetOf(SelectList(4)), OffsetOf(SelectList(5))}));
    // Title a ends in title b; b has no post command, so its chapters only replay themselves.
    EXPECT_EQ(SelectList(1).GetNextListOffset(), OffsetOf(PlayList(1)));
    // List 2 is a's middle chapter: back goes to entry 0, while the time-out skips a's remaining
    // chapter and goes to where a ends, b's first play list.
    EXPECT_EQ(SelectList(2).GetPrevListOffset(), OffsetOf(PlayList(0)));
    EXPECT_EQ(SelectList(2).GetTimeoutListOffset(), OffsetOf(PlayList(3)));
    EXPECT_EQ(SelectList(2).GetTimeoutPGCIndex(), IndexOf(b));
    EXPECT_EQ(SelectList(1).GetPrevListOffset(), OffsetOf(SelectList(1))); // entry 0 replays itself
    // List 4 is b's entry 0. Its previous link doesn't cross into title a, and its next link stays
    // open.
    EXPECT_EQ(SelectList(4).GetPrevListOffset(), OffsetOf(SelectList(4)));
    EXPECT_EQ(SelectList(4).GetNextListOffset(), kSeqOpen);
    EXPECT_EQ(PlayList(0).GetNextListOffset(), OffsetOf(PlayList(1)));
    // Unlike the chapter select lists, play lists link across the border between the titles, in
    // both directions.
    EXPECT_EQ(PlayList(2).GetNextListOffset(), OffsetOf(PlayList(3)));
    EXPECT_EQ(PlayList(3).GetPrevListOffset(), OffsetOf(PlayList(2)));
    EXPECT_EQ(SelectList(3).GetNextListOffset(), OffsetOf(PlayList(3)));
    // Six select lists and five play lists share one run of IDs, which starts at 1, so the highest
    // is 11.
    EXPECT_EQ(Svcd().GetMaxListID(), 11u);
    EXPECT_EQ(Svcd().GetMaxSegmentNumber(), 1u);
    EXPECT_EQ(SelectList(0).GetWaitTimeForTimeout(), 255u);
    EXPECT_EQ(SelectList(0).GetLoopCount(), 1u);
}

TEST_F(SVCDPlaySequenceTest, ADefaultMenuGivesOnePlayListPerTitle) {
    Kind(true);
    PGCEditor a = Title(3);
    PGCEditor b = Title(2);
    PGCEditor menu = Menu();
    Buttons(menu, {{"play", a.GetName(), EntryName(a, 1)}, {"play", b.GetName(), EntryName(b, 0)}});
    // Must be set before BuildPlaySequence. Chapter lists are then left out: a has three entries
    // and its button names the second, yet each title gets one play list with its whole track,
    // items 2 and 3.
    Svcd().SetHasDefaultMenu(true);
    formatter->BuildPlaySequence();
    EXPECT_EQ(Svcd().GetSVCDSelectListCount(), 1u);
    ASSERT_EQ(Svcd().GetSVCDPlayListCount(), 2u);
    EXPECT_EQ(PlayList(0).GetPlayItemNoAt(0).GetPlayItemNo(), 2u);
    EXPECT_EQ(PlayList(1).GetPlayItemNoAt(0).GetPlayItemNo(), 3u);
    // With the default menu the wait time is 0, against 255 in the chapter test.
    EXPECT_EQ(SelectList(0).GetWaitTimeForTimeout(), 0u);
}

class SVCDButtonLinksTest : public SVCDPlaySequenceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SVCDButtonLinksTest, ButtonsSelectByKindAndLinkOnce) {
    const bool svcd = GetParam();
    {
        Kind(svcd);
        // All the chains are created before a button is made, as the menus refer to each other by
        // name. A title with one entry adds a play list but no chapter select list.
        PGCEditor title = Title(1);
        PGCEditor top = Menu();
        PGCEditor back = Menu();
        PGCEditor previous = Menu();
        PGCEditor next = Menu();
        // This menu gets no buttons and so no select list, which is why five menus give four
        // lists. The button that leads to it selects the top menu's own list instead.
        PGCEditor bare = Menu();
        for (PGCEditor* m : {&back, &previous, &next})
            Buttons(*m, {{"play", title.GetName(), EntryName(title, 0)}});
        Buttons(top, {{"NEXT", next.GetName(), ""},
                      {"none", title.GetName(), EntryName(title, 0)},
                      {"GOUP", back.GetName(), ""},
                      {"PREVIOUS", previous.GetName(), ""},
                      {"GOUP", next.GetName(), ""},
                      {"x", bare.GetName(), ""}});
        formatter->BuildPlaySequence();
        ASSERT_EQ(Svcd().GetSVCDSelectListCount(), 4u);
        SVCDSelectListEditor h = SelectList(0);
        const uint32_t own = OffsetOf(h);
        // Item order: none, x, then GOUP, GOUP, PREVIOUS, NEXT.
        EXPECT_EQ(Selections(h), (std::vector<uint32_t>{OffsetOf(PlayList(0)), own, OffsetOf(SelectList(1)),
                                                        OffsetOf(SelectList(3)), OffsetOf(SelectList(2)),
                                                        OffsetOf(SelectList(3))}));
        // Both GOUP buttons stay in the selections, but the return link can hold one target and
        // keeps the first, `back`.
        EXPECT_EQ(h.GetRetListOffset(), OffsetOf(SelectList(1))); // the first GOUP wins
        EXPECT_EQ(h.GetPrevListOffset(), OffsetOf(SelectList(2)));
        EXPECT_EQ(h.GetNextListOffset(), OffsetOf(SelectList(3)));
        // An SVCD has no extended offsets: its extended links stay open, while its extended
        // selections read 0. The area count is the other way round, 6 on an SVCD and 0 on a VCD.
        EXPECT_EQ(h.GetRetListOffsetX(),
                  svcd ? kSeqOpen : Svcd().GetSVCDLotEntryAt(SelectList(1).GetListID()).GetListIDOffsetX());
        EXPECT_EQ(h.GetSelectionAreaEntryCount(), svcd ? 6u : 0u);
        EXPECT_EQ(h.GetSelectionOffsets().GetAt(0).GetSelectionOffsetX(),
                  svcd ? 0u : Svcd().GetSVCDLotEntryAt(PlayList(0).GetListID()).GetListIDOffsetX());
        // Time-out to the first selected chain's first play list.
        EXPECT_EQ(h.GetTimeoutPGCIndex(), IndexOf(title));
        EXPECT_EQ(h.GetTimeoutListOffset(), OffsetOf(PlayList(0)));
    }
}
INSTANTIATE_TEST_SUITE_P(DiscKinds, SVCDButtonLinksTest, ::testing::Values(true, false));

TEST_F(SVCDPlaySequenceTest, AButtonNamingNoChainIsAnEditorError) {
    Kind(true);
    PGCEditor menu = Menu();
    Buttons(menu, {{"play", "nowhere", ""}});
    // Chain names are looked up while the sequence is built, not when the button is made. The
    // check accepts any exception type.
    EXPECT_ANY_THROW(formatter->BuildPlaySequence());
}

// A chained project: first play leads to the main menu, `pages` index pages, a slideshow of
// `pictures` pictures whose entries 1 and up the pages' buttons lead to.
class SVCDChainedTest : public SVCDPlaySequenceTest {
protected:
    // Call it once in a test, as pageChains is appended to and not cleared. The last two flags
    // each leave out one part that a chained project needs, for the shape tests.
    void Make(uint32_t pages, uint32_t pictures, bool firstPlay = true, bool slideshow = true) {
        Kind(false);
        PGCEditor fp = Chain(1, false, 0);
        mainMenu = Menu();
        // Make sets a next-chain reference on the main menu alone; with it the chained test
        // expects HasPGCChaining to hold.
        mainMenu.SetNextPGCReference("page");
        if (firstPlay) {
            CommandEditor link = fp.GetPreCommandArray().Append();
            CommandLinks::SetJumpAnywhere(link, mainMenu.GetName(), "");
        }
        for (uint32_t p = 0; p < pages; ++p) pageChains.push_back(Menu());
        show = Chain(4, slideshow, 0);
        Segments(show.InsertTrackOfType(1, true), 1, std::vector<double>(pictures, 0.0), 2);
        for (uint32_t e = 0; e < pictures; ++e) {
            // Each picture has its own entry point and its own one-unit track, so picture, entry
            // and play item run in step.
            show.InsertEntryPointAt(e);
            AddTrack(show, true, 150, e).SetPlayTime(3.0);
        }
        std::vector<SeqButton> buttons;
        // Entry 0 gets no button, so 20 pictures give 19 buttons.
        for (uint32_t e = 1; e < pictures; ++e)
            buttons.push_back({"play", show.GetName(), EntryName(show, e)});
        // All buttons go on the first page, and the other pages have none of their own. With no
        // pages, pageChains[0] would not exist.
        if (pages != 0) Buttons(pageChains[0], buttons);
    }
    PGCEditor mainMenu;
    std::vector<PGCEditor> pageChains;
    PGCEditor show;
};

TEST_F(SVCDChainedTest, TwentyPicturesOnThreePages) {
    Make(3, 20);
    ASSERT_TRUE(formatter->HasPGCChaining());
    formatter->BuildPlaySequence();
    ASSERT_EQ(Svcd().GetSVCDSelectListCount(), 4u);
    ASSERT_EQ(Svcd().GetSVCDPlayListCount(), 21u);
    // Play lists 0 to 19 hold one picture each; the slideshow's list with all of them comes after,
    // at index 20.
    SVCDPlayListEditor showList = PlayList(20);
    EXPECT_EQ(Selections(SelectList(0)),
              (std::vector<uint32_t>{OffsetOf(showList), OffsetOf(SelectList(1))}));
    // A page takes up to nine selections, so 20 pictures split into 9, 9 and 2. They are spread
    // over the pages anew, whatever page the buttons were on.
    EXPECT_EQ(SelectList(1).GetSelectionOffsetCount(), 9u);
    EXPECT_EQ(SelectList(2).GetSelectionOffsetCount(), 9u);
    EXPECT_EQ(SelectList(3).GetSelectionOffsetCount(), 2u);
    // The pages take items 1000 to 1002 and the main menu follows with 1003, though its list is
    // the first and its track was added before theirs.
    EXPECT_EQ(SelectList(0).GetPlayItemNo(), 1000u + 3);
    EXPECT_EQ(SelectList(1).GetPlayItemNo(), 1001u - 1);
    EXPECT_EQ(SelectList(3).GetPlayItemNo(), 1003u - 1);
    EXPECT_EQ(SelectList(2).GetPrevListOffset(), OffsetOf(SelectList(1)));
    EXPECT_EQ(SelectList(1).GetNextListOffset(), OffsetOf(SelectList(2)));
    EXPECT_EQ(SelectList(2).GetRetListOffset(), OffsetOf(SelectList(0)));
    for (uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(PlayList(i).GetNoOfItems(), 1u);
        // A picture chosen from a page waits 255, while the slideshow list, which shares the same
        // play items, moves on after 5.
        EXPECT_EQ(PlayList(i).GetPlayItemWaitTime(), 255u);
        EXPECT_EQ(showList.GetPlayItemNoAt(i).GetPlayItemNo(),
                  PlayList(i).GetPlayItemNoAt(0).GetPlayItemNo());
    }
    EXPECT_EQ(showList.GetPlayItemWaitTime(), 5u);
    EXPECT_EQ(showList.GetNextListOffset(), OffsetOf(SelectList(0)));
    EXPECT_EQ(SelectList(0).GetWaitTimeForTimeout(), 255u);
}

// The arguments of Make, in the same order.
struct ChainedShapeRow {
    uint32_t pages, pictures;
    bool firstPlay, slideshow;
};
class SVCDChainedShapeTest : public SVCDChainedTest, public ::testing::WithParamInterface<ChainedShapeRow> {};

TEST_P(SVCDChainedShapeTest, AnIncompleteShapeIsAnEngineError) {
    const ChainedShapeRow row = GetParam();
    Make(row.pages, row.pictures, row.firstPlay, row.slideshow);
    EXPECT_THROW(formatter->BuildPlaySequence(), KV_X);
    // The error must come before lists are added, so a refused project is left without a partial
    // play sequence. Two pages fail because they hold 18 selections, short of 20 pictures.
    EXPECT_EQ(Svcd().GetSVCDSelectListCount(), 0u);
    EXPECT_EQ(Svcd().GetSVCDPlayListCount(), 0u);
}
// No first-play target, no slideshow, 20 pictures on two pages, no index page.
INSTANTIATE_TEST_SUITE_P(Shapes, SVCDChainedShapeTest,
                         ::testing::Values(ChainedShapeRow{3, 20, false, true},
                                           ChainedShapeRow{3, 20, true, false},
                                           ChainedShapeRow{2, 20, true, true},
                                           ChainedShapeRow{0, 3, true, true}));

} // namespace
