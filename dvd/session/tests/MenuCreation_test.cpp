// Sub-menus and chapters menus made under a style menu's buttons, finding a movie's menu button and
// pruning its chapter buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/engine/MenuCreation.h"
#include "dvd/session/engine/OldProjects.h"
#include "dvd/session/engine/StyleButtons.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/session/tests/StyleTemplate.h"

namespace menu_creation_test {

using filespectest::RaisedBy;

// Google Test builds a fresh fixture for every test, so the project and its title set start empty
// each time. The helpers put menus and movies into it, the tests call the menu-making functions,
// and the results are read back through button look-ups instead of the returned editors alone.
class MenuCreationTest : public ::testing::Test {
protected:
    // Runs before each test body, so the factory is in place before any style page is made or
    // queried.
    void SetUp() override { InstallTemplateMapFactory(); }
    // A reset style page in a title set's menus, with one entry point, that the project's title key
    // reaches (so pruning keeps it).
    PGCEditor AddMenu() {
        PGCEditor page = styletemplate::AddPage(p.root);
        // The first call makes the title set and keeps its name. Later menus of the same test land
        // in that same set.
        if (titleSet.empty()) titleSet = p.root.AppendVTS().GetName();
        NavLayout::PlacePGC(p.root, page, 3, false, titleSet, 0, 3, 0x656E, true);
        page.InsertEntryPointAt(0);
        MenuPGC::ResetStyleButtons(page);
        CommandArray keys = p.root.GetRemoteCommand().GetTitleCommandArray();
        // The command is appended, not replaced: after two calls the title key holds two jumps, so
        // both menus count as reached.
        CommandEditor key = keys.Append();
        CommandLinks::SetJumpAnywhere(key, page.GetName(), "");
        return page;
    }
    // Makes a domain 4 chain with one chapter entry point per requested entry. Nothing leads to
    // the movie until a test links it to a button.
    PGCEditor AddMovie(uint32_t entries, const std::u16string& name) {
        PGCEditor title = p.root.AppendPGC();
        title.SetDomainType(4);
        for (uint32_t i = 0; i < entries; ++i) {
            EntryPointEditor entry = title.InsertEntryPointAt(i);
            entry.SetPointKind(2);
            entry.SetIsPTT(true);
        }
        // Only the first entry point carries the name, and it is the one menu titles are taken
        // from. With no entries there is nothing to name and the argument goes unused.
        if (entries > 0) title.GetEntryPointAt(0).SetUserName(name);
        return title;
    }
    // Returns the chain that button n leads to, dropping the entry point found with it. Button
    // numbers start at 1. The result may be unbound, so tests that go on to use it check IsValid
    // first.
    static PGCEditor Target(PGCEditor& page, uint32_t n) {
        PGCEditor target;
        EntryPointEditor entry;
        MenuPGC::GetButtonTarget(target, entry, page, n, false);
        return target;
    }
    navproject::Project p;
    // Name of the title set shared by the menus of AddMenu; empty until the first one is made.
    std::string titleSet;
};

TEST_F(MenuCreationTest, ANewMenuWithoutTitleIsAnUntitledMenu) {
    PGCEditor parent = AddMenu();
    PGCEditor created;
    // The number and the title are passed as variables because CreateMenu can write to both: here
    // the empty title comes back filled in.
    uint32_t n = 1;
    std::u16string title;
    EXPECT_TRUE(MenuPGC::CreateMenu(created, parent, n, false, title, false, true));
    EXPECT_EQ(title, u"Untitled Menu");
    ASSERT_TRUE(created.IsValid());
    EXPECT_TRUE(Target(parent, 1).IsSameNode(created));
    EXPECT_TRUE(MenuPGC::IsButtonEnabled(parent, 7, 1));
    // The default title must show up in three places in the tree: the new menu's first entry
    // point, its own title button and the caption of the parent's button that leads to it.
    EXPECT_EQ(created.GetEntryPointAt(0).GetUserName(), u"Untitled Menu");
    EXPECT_TRUE(MenuPGC::IsButtonEnabled(created, 1, 0));
    EXPECT_EQ(MenuPGC::GetButtonText(created, 1, 0), u"Untitled Menu");
    EXPECT_EQ(MenuPGC::GetButtonCaption(parent, 1, false), u"Untitled Menu");
    EXPECT_FALSE(created.IsChaptersMenu());
    // The sub-menu goes up to its parent and has no buttons of its own yet.
    EXPECT_EQ(created.GetGoUpPGCReference(), parent.GetName());
    EXPECT_EQ(MenuPGC::CountChainButtons(created, false), 0u);

    // The parent has to be a menu; a movie in its place raises an error.
    PGCEditor movie = AddMovie(1, u"");
    EXPECT_EQ(RaisedBy([&] { MenuPGC::CreateMenu(created, movie, n, false, title, false, true); }),
              "KV_X DVer -37003");
}

TEST_F(MenuCreationTest, AChaptersMenuIsNamedAfterTheMovieAndNamesItBack) {
    PGCEditor parent = AddMenu();
    PGCEditor movie = AddMovie(3, u"Holiday");
    // The movie's first entry point is named Holiday, which gives the title "Holiday Chapters",
    // and its three entry points give three chapter buttons.
    MenuPGC::CreateChaptersMenu(parent, movie, 1, false, true);
    PGCEditor chapters = Target(parent, 1);
    ASSERT_TRUE(chapters.IsValid());
    EXPECT_TRUE(chapters.IsChaptersMenu());
    EXPECT_EQ(MenuPGC::GetButtonText(chapters, 1, 0), u"Holiday Chapters");
    // The relation is stored on both sides, so each chain's overview names the other one.
    EXPECT_EQ(chapters.GetOverview().GetRelatedPGCName(), movie.GetName());
    EXPECT_EQ(movie.GetOverview().GetRelatedPGCName(), chapters.GetName());
    EXPECT_EQ(MenuPGC::CountChainButtons(chapters, false), 3u);

    // A menu handed over where a movie is expected is refused by both calls, each with its own
    // error code.
    PGCEditor notATitle = AddMenu();
    EXPECT_EQ(RaisedBy([&] { MenuPGC::CreateChaptersMenu(parent, notATitle, 1, false, true); }),
              "KV_X DVer -37002");
    EXPECT_EQ(RaisedBy([&] { MenuPGC::LinkMovieToMenu(parent, notATitle, u""); }), "KV_X DVer -43028");
}

TEST_F(MenuCreationTest, TheMovieButtonIsFoundOutsideChaptersMenus) {
    PGCEditor parent = AddMenu();
    PGCEditor movie = AddMovie(2, u"Holiday");
    MenuPGC::CreateChaptersMenu(parent, movie, 1, false, true);
    PGCEditor found;
    // Only the chapters menu leads to the movie.
    EXPECT_EQ(MenuPGC::FindChaptersMenuButton(movie, found), 0u);
    EXPECT_FALSE(found.IsValid());

    PGCEditor other = AddMenu();
    // Two one-chapter movies take buttons 1 and 2, so that the movie linked next sits on button 3
    // and the number found can't be mistaken for a default.
    for (uint32_t k = 0; k < 2; ++k) {
        PGCEditor filler = AddMovie(1, u"Other");
        MenuPGC::LinkMovieToMenu(other, filler, u"Other");
    }
    EntryPointEditor first = movie.GetEntryPointAt(0);
    MenuPGC::LinkButton(movie, first, other, 3, false);
    // The parent's button still leads to the chapters menu, yet the search now answers with the
    // other menu, which links to the movie directly.
    EXPECT_EQ(MenuPGC::FindChaptersMenuButton(movie, found), 3u);
    EXPECT_TRUE(found.IsSameNode(other));
}

TEST_F(MenuCreationTest, PruningKeepsTheFirstEntryButtonAndDoesNothingWhenNothingGoes) {
    PGCEditor menu = AddMenu();
    PGCEditor other = AddMovie(1, u"Other");
    MenuPGC::LinkMovieToMenu(menu, other, u"Other");
    PGCEditor movie = AddMovie(3, u"Holiday");
    MenuPGC::LinkMovieToMenu(menu, movie, u"Holiday");
    // Linking a movie adds a button for each of its chapters: 1 for Other and 3 for Holiday make
    // 4.
    ASSERT_EQ(MenuPGC::CountChainButtons(menu, false), 4u);

    // The return value is the number of buttons removed: of Holiday's three, the one for the first
    // entry point stays and two go. Other keeps button 1, which leaves Holiday on button 2.
    EXPECT_EQ(MenuPGC::PruneMovieChapterButtons(movie), 2u);
    ASSERT_EQ(MenuPGC::CountChainButtons(menu, false), 2u);
    PGCEditor target;
    EntryPointEditor entry;
    MenuPGC::GetButtonTarget(target, entry, menu, 2, false);
    EXPECT_TRUE(target.IsSameNode(movie));
    EXPECT_EQ(entry.GetName(), movie.GetEntryPointAt(0).GetName());

    // Nothing left to remove: no layout, the menu stays compiled.
    styletemplate::MenuOf(menu).SetCompiled(true);
    EXPECT_EQ(MenuPGC::PruneMovieChapterButtons(movie), 0u);
    EXPECT_TRUE(styletemplate::MenuOf(menu).GetCompiled());
}

// The chapters-menu step of the old-project conversion: a button leading to a movie of three chapters
// gets a chapters menu under it; one leading to a movie of one chapter keeps leading to the movie.
TEST_F(MenuCreationTest, OldProjectsGetChaptersMenusForMoviesWithChapters) {
    PGCEditor page = AddMenu();
    PGCEditor holiday = AddMovie(3, u"Holiday");
    PGCEditor short_ = AddMovie(1, u"Short");
    MenuPGC::LinkMovieToMenu(page, holiday, u"Holiday");
    MenuPGC::LinkMovieToMenu(page, short_, u"Short");
    AddChaptersMenus(p.root);
    PGCEditor first = Target(page, 1);
    ASSERT_TRUE(first.IsValid());
    EXPECT_TRUE(first.IsChaptersMenu());
    EXPECT_EQ(first.GetOverview().GetRelatedPGCName(), holiday.GetName());
    EXPECT_EQ(MenuPGC::CountChainButtons(first, false), 3u);
    // Short was linked after Holiday's three chapter buttons, so it began as button 4. Finding it
    // at 2 shows that the buttons for Holiday's second and third chapters were removed as well.
    EXPECT_TRUE(Target(page, 2).IsSameNode(short_));
}

TEST_F(MenuCreationTest, AStyleCopyNeedsPageButtons) {
    // A layout without page buttons can't serve as a style, and the call must say so by throwing.
    styletemplate::Layout noPages;
    noPages.pageButtons = false;
    PGCEditor menu = styletemplate::AddPage(p.root, noPages);
    try {
        MenuPGC::PrepareStyleCopy(menu);
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not valid template.");
    }
    PGCEditor style = styletemplate::AddPage(p.root);
    MenuPGC::PrepareStyleCopy(style);
    // The same two button states are expected of a full style copy in the next test.
    EXPECT_TRUE(MenuPGC::IsButtonEnabled(style, 1, 0));
    EXPECT_FALSE(MenuPGC::IsButtonEnabled(style, 6, 1));
}

TEST_F(MenuCreationTest, AStyleMenuIsCopiedReadyForUseAndTheKeysJumpToIt) {
    // The style lives in a project of its own, so the copy has to cross from one tree to another.
    navproject::Project style;
    PGCEditor template_ = styletemplate::AddPage(style.root);
    PGCEditor created;
    ASSERT_TRUE(MenuPGC::CopyStyleMenu(template_, p.root, created));
    ASSERT_TRUE(created.IsValid());
    EXPECT_FALSE(created.IsSameNode(template_));
    RemoteCommandEditor keys = p.root.GetRemoteCommand();
    // The style page is added without AddMenu, so no test helper has put a command on the keys.
    // Each of the three arrays must then hold exactly one command, the jump to the copy.
    for (CommandArray commands :
         {keys.GetTitleCommandArray(), keys.GetRootCommandArray(), keys.GetChapterCommandArray()}) {
        ASSERT_EQ(commands.GetChildCount(), 1u);
        CommandEditor first = commands.GetAt(0);
        std::string sub;
        EXPECT_EQ(CommandLinks::GetDestinations(first, sub), created.GetName());
    }
    EXPECT_TRUE(MenuPGC::IsButtonEnabled(created, 1, 0));
    EXPECT_FALSE(MenuPGC::IsButtonEnabled(created, 6, 1));
    // Track type 2 is audio, as the stream count table further down shows. The one audio track is
    // counted on the source template, while the stream count is read from the project that
    // received the copy.
    EXPECT_EQ(template_.CountTracksOfType(2), 1u);
    EXPECT_EQ(p.root.GetVTSAt(0).GetMenuStreamAttributes().GetAudio().GetStreamCount(), 1u);
}

TEST_F(MenuCreationTest, AChaptersMenuForAButtonBeyondTheFirstPageGoesOnAnAppendedPage) {
    PGCEditor menu = AddMenu();
    // Each filler has a single chapter and so takes a single button; six of them fill the first
    // page.
    for (uint32_t k = 0; k < 6; ++k) {
        PGCEditor filler = AddMovie(1, u"Other");
        MenuPGC::LinkMovieToMenu(menu, filler, u"Other");
    }
    PGCEditor movie = AddMovie(2, u"Holiday");
    MenuPGC::CreateChaptersMenuForButton(menu, 7, movie);
    PGCEditor second;
    // The appended page is reached through the first page's NEXT button.
    MenuTemplatePGC::GetSlotTargetPGC(second, menu, MenuTemplate::kNext, 0);
    ASSERT_TRUE(second.IsValid());
    // Numbers run on across linked pages: button 7 asked of the first page is the first button of
    // the second.
    PGCEditor chapters = Target(menu, 7);
    ASSERT_TRUE(chapters.IsValid());
    EXPECT_TRUE(chapters.IsChaptersMenu());
    EXPECT_EQ(chapters.GetOverview().GetRelatedPGCName(), movie.GetName());
    EXPECT_EQ(MenuPGC::GetButtonCaption(menu, 7, false), u"Holiday Chapters");
}

// A menu made under a button of a later page leaves that page the selected chain (the page given is
// not); one made on the page given changes no selection.
TEST_F(MenuCreationTest, AMenuUnderALaterPagesButtonSelectsThatPage) {
    PGCEditor menu = AddMenu();
    for (uint32_t k = 0; k < 6; ++k) {
        PGCEditor filler = AddMovie(1, u"Other");
        MenuPGC::LinkMovieToMenu(menu, filler, u"Other");
    }
    menu.SetSelected(true);
    // CreateMenu may move this editor to another page, so a second one is passed and menu stays
    // bound to the first page.
    PGCEditor page = menu;
    PGCEditor created;
    uint32_t n = 7;
    std::u16string title = u"Extras";
    MenuPGC::CreateMenu(created, page, n, false, title, false, true);
    PGCEditor second;
    MenuTemplatePGC::GetSlotTargetPGC(second, menu, MenuTemplate::kNext, 0);
    ASSERT_TRUE(second.IsValid());
    // Both arguments now describe the place really used: the second page, and button 7 - 6 = 1 on
    // it.
    EXPECT_TRUE(page.IsSameNode(second));
    EXPECT_EQ(n, 1u);
    EXPECT_TRUE(second.IsSelected());
    EXPECT_FALSE(menu.IsSelected());
    EXPECT_FALSE(created.IsSelected());

    // Puts the selection back on the first page, so that a change made by the next call would
    // show.
    second.SetSelected(false);
    menu.SetSelected(true);
    PGCEditor same = second;
    PGCEditor another;
    // Button 2 belongs to the page passed in, so the editor does not move and the selection stays
    // where it was.
    n = 2;
    MenuPGC::CreateMenu(another, same, n, true, title, false, true);
    EXPECT_TRUE(same.IsSameNode(second));
    EXPECT_TRUE(menu.IsSelected());
    EXPECT_FALSE(second.IsSelected());
}

// With its lay-out flag, retitling a chain also removes the chains no command reaches; without it
// they stay.
TEST_F(MenuCreationTest, RetitlingWithLayoutRemovesTheChainsNothingReaches) {
    PGCEditor menu = AddMenu();
    PGCEditor linked = AddMovie(1, u"Linked");
    MenuPGC::LinkMovieToMenu(menu, linked, u"Linked");
    // Names are kept because a chain may be removed from the tree; looking it up by name
    // afterwards tells whether it is still there.
    const std::string linkedName = linked.GetName();
    const std::string strayName = AddMovie(1, u"Stray").GetName();
    const std::string menuName = menu.GetName();

    MenuPGC::SetChainTitle(menu, u"Holiday", false);
    EXPECT_TRUE(p.root.GetPGCByName(strayName).IsValid());
    MenuPGC::SetChainTitle(menu, u"Holiday", true);
    EXPECT_FALSE(p.root.GetPGCByName(strayName).IsValid());
    // The linked movie survives through the menu's button, and the menu itself through the title
    // key command added by AddMenu.
    EXPECT_TRUE(p.root.GetPGCByName(linkedName).IsValid());
    PGCEditor kept = p.root.GetPGCByName(menuName);
    ASSERT_TRUE(kept.IsValid());
    EXPECT_EQ(MenuPGC::GetButtonText(kept, 1, 0), u"Holiday");
}

TEST_F(MenuCreationTest, StreamCountsGrowToTheTracksWithinTheDomainMaximum) {
    // For example, ten audio tracks on a title raise the count from 0 to 8 and no further, while
    // two subpicture tracks leave a count of 4 alone: the count grows but never shrinks.
    const struct {
        const char* what;
        int32_t domain;
        int32_t trackType;
        uint32_t tracks;
        uint32_t countBefore;
        uint32_t countAfter;
    } cases[] = {
        {"menu audio stops at 1", 3, 2, 2, 0, 1},   {"menu subpicture stops at 3", 3, 3, 5, 0, 3},
        {"title audio stops at 8", 4, 2, 10, 0, 8}, {"a higher count stays", 4, 3, 2, 4, 4},
        {"manager menu subpicture", 2, 3, 2, 0, 2}, {"video tracks change nothing", 4, 1, 3, 0, 0},
    };
    // One title set serves all rows, so a count left by one row is still there for later ones.
    const std::string setName = p.root.AppendVTS().GetName();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PGCEditor pgc = p.root.AppendPGC();
        pgc.SetDomainType(c.domain);
        pgc.SetVtsIDReference(setName);
        for (uint32_t t = 0; t < c.tracks; ++t) pgc.AppendTrack().SetTrackTypeCode(c.trackType);
        // The domain decides where the counts are kept: 2 in the manager's menus, 3 in the title
        // set's menus, 4 in its titles.
        StreamAttributesEditor attributes = c.domain == 2 ? p.root.GetVMG().GetMenuStreamAttributes()
                                            : c.domain == 3
                                                ? p.root.GetVTSByName(setName).GetMenuStreamAttributes()
                                                : p.root.GetVTSByName(setName).GetTitleStreamAttributes();
        // The video row falls through to the audio count, which must stay at 0.
        AudioSPUAttributeEditor streams =
            c.trackType == 3 ? attributes.GetSubpicture() : attributes.GetAudio();
        // Sets the starting count explicitly: the title audio row leaves 8 behind, and the video
        // row, which reads the same attributes, needs 0.
        streams.ResizeStreams(c.countBefore);
        GrowStreamAttributeCount(c.trackType, p.root, pgc);
        EXPECT_EQ(streams.GetStreamCount(), c.countAfter);
    }
}

} // namespace menu_creation_test
