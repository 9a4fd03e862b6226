// Global buttons over chains of style menu pages: pages appended for large numbers, linking with the
// folder button winning, inserting a slot, and the page-index buttons.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/session/engine/MenuChainLayout.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/session/tests/StyleTemplate.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace menu_chains_test {

// Button categories as the MenuPGC calls take them. A slot can have a chapter button and a folder
// button under the same index, and a page number has an index button and a self button in the same
// way.
constexpr int32_t kRoot = 2;
constexpr int32_t kGoUp = 3;
constexpr int32_t kChapter = 6;
constexpr int32_t kFolder = 7;
constexpr int32_t kIndex = 8;
constexpr int32_t kIndexSelf = 9;

// Builds chains of style pages in an empty project. Tests act through MenuPGC on any page of a
// chain and read the outcome back with Target, which looks at one button of one page, or
// TargetName, which counts buttons through the chain.
class MenuChainsTest : public ::testing::Test {
protected:
    // Runs before a test adds its first page; the project itself is a member and exists by then.
    void SetUp() override { InstallTemplateMapFactory(); }
    // A page as a reset style menu leaves it: every slot, ROOT, GOUP and index button disabled.
    PGCEditor AddPage(const styletemplate::Layout& layout = styletemplate::Layout()) {
        // The page has to exist before it can be placed, and its buttons are switched off last, so
        // that a test starts with no slot in use.
        PGCEditor page = styletemplate::AddPage(p.root, layout);
        // Pages sit in a title set's menus, where appended pages are placed beside them.
        if (titleSet.empty()) titleSet = p.root.AppendVTS().GetName();
        // 0x656E is the letters "en", so the pages of a test sit together in the English menus of
        // one title set.
        NavLayout::PlacePGC(p.root, page, 3, false, titleSet, 0, 3, 0x656E, true);
        // NEXT and PREVIOUS are not in this list; Link sets those.
        for (int32_t category : {kRoot, kGoUp, kChapter, kFolder, kIndex, kIndexSelf})
            MenuPGC::DisableCategory(page, category);
        return page;
    }
    // Joins each page to the one before it and leaves both ends open: the first page gets no
    // PREVIOUS link and the last no NEXT link. That open end is where an appended page is
    // attached.
    std::vector<PGCEditor> AddChain(uint32_t pages,
                                    const styletemplate::Layout& layout = styletemplate::Layout()) {
        std::vector<PGCEditor> chain;
        for (uint32_t i = 0; i < pages; ++i) {
            chain.push_back(AddPage(layout));
            if (i > 0) Link(chain[i - 1], chain[i]);
        }
        return chain;
    }
    // SetButtonLinkToPGC takes the target first and the page that carries the button second. Both
    // directions are set, since the code under test walks forward for slots and back to find the
    // first page.
    static void Link(PGCEditor& from, PGCEditor& to) {
        MenuPGC::SetButtonLinkToPGC(to, from, MenuTemplate::kNext, 0);
        MenuPGC::SetButtonLinkToPGC(from, to, MenuTemplate::kPrevious, 0);
    }
    // With 0 entries the title has no entry points at all, a case one of the tests below needs.
    PGCEditor AddTitle(uint32_t entries) {
        PGCEditor title = p.root.AppendPGC();
        title.SetDomainType(4);
        for (uint32_t i = 0; i < entries; ++i) title.InsertEntryPointAt(i);
        return title;
    }
    // The editor stays unbound when the button leads nowhere, so callers test IsValid for the end
    // of a chain.
    static PGCEditor Target(PGCEditor& page, int32_t category, uint32_t index) {
        PGCEditor target;
        MenuTemplatePGC::GetSlotTargetPGC(target, page, uint32_t(category), index);
        return target;
    }
    // Here n is a number in the chain and not a slot of the page: with six slots a page, 7 is the
    // first button of the second page.
    static std::string TargetName(PGCEditor& page, uint32_t n) {
        std::string main, sub;
        MenuPGC::GetButtonTargetNames(main, sub, page, n, false);
        return main;
    }
    // Logged, so that a test can undo an action.
    navproject::Project p{"DR = { }", true};
    // Empty until the first AddPage creates the title set; later pages of the same test reuse it
    // by name.
    std::string titleSet;
};

TEST_F(MenuChainsTest, ALargeNumberAppendsThePagesItNeeds) {
    // The project type decides whether an appended page shows its ROOT button: type 0 does, types
    // 1 and 2 do not.
    const struct {
        uint32_t projectType;
        bool rootEnabled;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projectType);
        p.root.SetProjectType(static_cast<eProjectType>(c.projectType));
        std::vector<PGCEditor> chain = AddChain(2);
        // The cases share one project and each adds another chain, so the count is taken afresh to
        // measure this case alone.
        const uint32_t pgcs = p.root.GetPGCCount();
        PGCEditor page = chain[1];
        // Goes in as a number in the chain and comes out as a slot of the page found. The search
        // starts at the second page but still counts from the first: 14 less two full pages of 6
        // is slot 2 of a third page, so one new page is enough.
        uint32_t n = 14;
        ASSERT_TRUE(MenuPGC::FindButtonPage(page, n, false, true));
        EXPECT_EQ(n, 2u);
        EXPECT_EQ(p.root.GetPGCCount(), pgcs + 1);
        // The call moves the editor it was given from the second page to the new one.
        EXPECT_FALSE(page.IsSameNode(chain[0]) || page.IsSameNode(chain[1]));
        EXPECT_EQ(page.GetDomainType(), 3);
        // The new page must be joined in both directions and must itself be the open end.
        EXPECT_TRUE(Target(chain[1], MenuTemplate::kNext, 0).IsSameNode(page));
        EXPECT_TRUE(Target(page, MenuTemplate::kPrevious, 0).IsSameNode(chain[1]));
        EXPECT_FALSE(Target(page, MenuTemplate::kNext, 0).IsValid());
        EXPECT_EQ(MenuPGC::IsButtonEnabled(page, kRoot, 0), c.rootEnabled);
        // The ROOT link leads to the first page in all three cases, even where the button is
        // disabled.
        EXPECT_TRUE(Target(page, kRoot, 0).IsSameNode(chain[0]));
        // Both counts are unsigned, so a sum of 0 means that each of them is 0: the new page
        // arrives with its slots off.
        EXPECT_EQ(MenuPGC::CountEnabledButtons(page, kChapter) + MenuPGC::CountEnabledButtons(page, kFolder),
                  0u);
        // The walk without appending finds the new page now and appends nothing more.
        PGCEditor again = chain[0];
        // The first call left 2 here, so the chain number has to be set again.
        n = 14;
        EXPECT_TRUE(MenuPGC::FindButtonPage(again, n, false));
        EXPECT_TRUE(again.IsSameNode(page));
        EXPECT_EQ(p.root.GetPGCCount(), pgcs + 1);
    }
}

TEST_F(MenuChainsTest, ALoopingChainIsNotGrown) {
    std::vector<PGCEditor> chain = AddChain(2);
    // The second page now leads back to the first, so the chain has no open end. 14 lies beyond
    // its 12 slots, and the search has to notice the loop, give up and append nothing.
    Link(chain[1], chain[0]);
    const uint32_t pgcs = p.root.GetPGCCount();
    PGCEditor page = chain[0];
    uint32_t n = 14;
    EXPECT_FALSE(MenuPGC::FindButtonPage(page, n, true, true));
    EXPECT_EQ(p.root.GetPGCCount(), pgcs);
}

TEST_F(MenuChainsTest, TheFolderButtonWinsForMenusAndGoesForTitles) {
    PGCEditor page = AddPage();
    PGCEditor submenu = AddPage();
    PGCEditor title = AddTitle(1);
    // An unbound entry point makes a link to the target as a whole, without a place inside it.
    EntryPointEditor none;
    MenuPGC::LinkButton(submenu, none, page, 1, false);
    EXPECT_TRUE(MenuPGC::IsButtonEnabled(page, kFolder, 1));
    EXPECT_FALSE(MenuPGC::IsButtonEnabled(page, kChapter, 1));
    EXPECT_EQ(TargetName(page, 1), submenu.GetName());
    // With both enabled, reads take the folder button.
    MenuPGC::EnableButton(page, kChapter, 1);
    // Two different captions show which of the slot's two buttons a read takes.
    MenuPGC::SetButtonText(u"chapter", page, kChapter, 1);
    MenuPGC::SetButtonText(u"folder", page, kFolder, 1);
    EXPECT_EQ(MenuPGC::GetButtonCaption(page, 1, false), u"folder");

    EntryPointEditor entry = title.GetEntryPointAt(0);
    // Slot 1 still has both buttons enabled. Linking a title has to switch the folder button off,
    // or reads would go on taking the old submenu.
    MenuPGC::LinkButton(title, entry, page, 1, false);
    EXPECT_FALSE(MenuPGC::IsButtonEnabled(page, kFolder, 1));
    EXPECT_TRUE(MenuPGC::IsButtonEnabled(page, kChapter, 1));
    std::string main, sub;
    MenuPGC::GetButtonTargetNames(main, sub, page, 1, false);
    EXPECT_EQ(main, title.GetName());
    EXPECT_EQ(sub, entry.GetName());
    // A removed button loses its caption.
    EXPECT_EQ(MenuPGC::GetButtonText(page, kFolder, 1), u"");

    // A template without folder buttons takes a menu on its chapter button.
    styletemplate::Layout chaptersOnly;
    // Without folder buttons the slot has just its chapter button, which must then take the
    // submenu too.
    chaptersOnly.folders.clear();
    PGCEditor plain = AddPage(chaptersOnly);
    MenuPGC::LinkButton(submenu, none, plain, 1, false);
    EXPECT_TRUE(MenuPGC::IsButtonEnabled(plain, kChapter, 1));
    EXPECT_EQ(TargetName(plain, 1), submenu.GetName());
    // An unbound target empties the slot.
    PGCEditor nothing;
    MenuPGC::LinkButton(nothing, none, plain, 1, false);
    EXPECT_EQ(MenuPGC::CountChainButtons(plain, false), 0u);
}

TEST_F(MenuChainsTest, InsertingASlotMovesTheFollowingButtonsUp) {
    PGCEditor page = AddPage();
    std::vector<PGCEditor> titles;
    EntryPointEditor none;
    // Six links fill the six slots of the first page, so one more button cannot fit without a
    // second page.
    for (uint32_t k = 1; k <= 6; ++k) {
        titles.push_back(AddTitle(1));
        MenuPGC::LinkButton(titles.back(), none, page, k, false);
    }
    ASSERT_EQ(MenuPGC::CountChainButtons(page, false), 6u);
    const uint32_t pgcs = p.root.GetPGCCount();

    // Past count + 1: the slot opens at count + 1, on an appended second page, moving nothing.
    PGCEditor at = page;
    // 30 is cut to count + 1 = 7, which is slot 1 of the second page. The call writes the slot
    // back to n and may move the editor to another page, so both are set again before the next
    // insertion.
    uint32_t n = 30;
    MenuPGC::InsertButtonSlot(at, n, false);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(p.root.GetPGCCount(), pgcs + 1);
    EXPECT_EQ(MenuPGC::CountChainButtons(page, false), 6u);

    // At 2: buttons 2 to 6 move to 3 to 7, the sixth onto the second page; slot 2 is empty.
    at = page;
    n = 2;
    MenuPGC::InsertButtonSlot(at, n, false);
    // Slot 2 of the first page: the opened slot lies within the first six, so the editor stays
    // where it was.
    EXPECT_EQ(n, 2u);
    EXPECT_TRUE(at.IsSameNode(page));
    EXPECT_FALSE(MenuPGC::IsButtonEnabled(page, kChapter, 2));
    // Fills the opened slot, so that the count and the walk from 1 to 7 meet no gap.
    PGCEditor extra = AddTitle(1);
    MenuPGC::LinkButton(extra, none, page, 2, false);
    ASSERT_EQ(MenuPGC::CountChainButtons(page, false), 7u);
    const std::vector<std::string> expected = {titles[0].GetName(), extra.GetName(),     titles[1].GetName(),
                                               titles[2].GetName(), titles[3].GetName(), titles[4].GetName(),
                                               titles[5].GetName()};
    // The extra title comes second and the old ones keep their order. Number 7 is read across the
    // page border, which shows that the sixth title did move on.
    for (uint32_t k = 1; k <= 7; ++k) EXPECT_EQ(TargetName(page, k), expected[k - 1]) << k;
    // The second page and the extra title; no third page.
    EXPECT_EQ(p.root.GetPGCCount(), pgcs + 2);
}

TEST_F(MenuChainsTest, PageIndexButtonsNeedThreePages) {
    styletemplate::Layout layout;
    // One index button more than the longest chain has pages, so button 4 must be off even when
    // the others are shown.
    layout.indexes = 4;
    for (uint32_t pages : {1u, 2u, 3u}) {
        SCOPED_TRACE(pages);
        std::vector<PGCEditor> chain = AddChain(pages, layout);
        // All index buttons are switched on first. Otherwise the expectations that they are off
        // would hold without the update doing anything.
        for (PGCEditor& page : chain)
            for (uint32_t j = 1; j <= 4; ++j) MenuPGC::EnableButton(page, kIndex, j);
        // Called on the last page, it has to update the pages before it as well.
        MenuPGC::UpdatePageIndexButtons(chain.back());
        for (uint32_t pg = 0; pg < pages; ++pg) {
            for (uint32_t j = 1; j <= 4; ++j) {
                // On the second of three pages, button 1 leads to page 1, number 2 shows as the
                // self button, button 3 leads to page 3 and number 4 is off. With one or two pages
                // nothing is shown.
                const bool shown = pages >= 3 && j <= pages;
                const bool self = shown && j == pg + 1;
                EXPECT_EQ(MenuPGC::IsButtonEnabled(chain[pg], kIndexSelf, j), self) << pg << " " << j;
                EXPECT_EQ(MenuPGC::IsButtonEnabled(chain[pg], kIndex, j), shown && !self) << pg << " " << j;
                if (shown) {
                    // A page's own number may lead to that page or nowhere; any other number must
                    // lead to its page.
                    EXPECT_TRUE(Target(chain[pg], self ? kIndexSelf : kIndex, j).IsSameNode(chain[j - 1]) ||
                                (self && !Target(chain[pg], kIndexSelf, j).IsValid()))
                        << pg << " " << j;
                }
            }
        }
    }
}

} // namespace menu_chains_test

namespace menu_chains_test {

// Links a title of `entries` entry points (each a program entry), after the chain's last button.
class MenuChainLinksTest : public MenuChainsTest {
protected:
    // The same title as AddTitle makes, with the kind of each entry point set to 2 as well.
    PGCEditor AddMovie(uint32_t entries) {
        PGCEditor title = AddTitle(entries);
        for (uint32_t i = 0; i < entries; ++i) title.GetEntryPointAt(i).SetPointKind(2);
        return title;
    }
    // The pages of the chain from `first` by NEXT, stopping at a page seen twice.
    static std::vector<PGCEditor> Pages(PGCEditor first) {
        std::vector<PGCEditor> pages;
        // An unbound NEXT target ends the walk. The limit of 50 keeps a faulty chain from running
        // on.
        for (PGCEditor page = first; page.IsValid() && pages.size() < 50;) {
            for (PGCEditor& seen : pages)
                if (seen.IsSameNode(page)) return pages;
            pages.push_back(page);
            page = Target(page, MenuTemplate::kNext, 0);
        }
        return pages;
    }
};

TEST_F(MenuChainLinksTest, CaptionsAreNumberedInVideoCDsAndCarryChapterNumbersInChaptersMenus) {
    // SVCD: "3. " and the movie's name on the third button.
    p.root.SetProjectType(static_cast<eProjectType>(1));
    PGCEditor menu = AddPage();
    // Two movies take buttons 1 and 2, so that the next one becomes the third and its number can
    // be told from a fixed prefix.
    for (uint32_t k = 1; k <= 2; ++k) {
        PGCEditor movie = AddMovie(1);
        MenuPGC::LinkMovieToButton(movie, menu, k, u"Other", false);
    }
    PGCEditor holiday = AddMovie(1);
    MenuPGC::LinkMovieToButton(holiday, menu, 3, u"Holiday", false);
    EXPECT_EQ(MenuPGC::GetButtonCaption(menu, 3, false), u"3. Holiday");
    EXPECT_EQ(MenuPGC::GetButtonCaption(menu, 1, false), u"1. Other");

    // DVD chapters menu: one button per chapter, " 1" to " 5" after the name.
    p.root.SetProjectType(static_cast<eProjectType>(0));
    PGCEditor chapters = AddPage();
    // This flag changes what one call does: the movie below has five chapters and fills five
    // buttons instead of one.
    chapters.GetOverview().SetIsChaptersMenuPGC(true);
    PGCEditor movie = AddMovie(5);
    MenuPGC::LinkMovieToButton(movie, chapters, 1, u"Holiday", false);
    ASSERT_EQ(MenuPGC::CountChainButtons(chapters, false), 5u);
    // Adding k to the character 0 gives a single digit, enough for the five chapters here.
    for (uint32_t k = 1; k <= 5; ++k)
        EXPECT_EQ(MenuPGC::GetButtonCaption(chapters, k, false), u"Holiday " + std::u16string(1, u'0' + k));
    // Every chapter button's entry point carries the same user name.
    EXPECT_EQ(movie.GetEntryPointAt(4).GetUserName(), u"Holiday");
}

TEST_F(MenuChainLinksTest, AMovieWithoutEntryPointsGetsItsGoUpTargetAndALayout) {
    PGCEditor menu = AddPage();
    // Marked as compiled beforehand, so that finding the mark gone at the end shows that the call
    // laid the menu out again.
    styletemplate::MenuOf(menu).SetCompiled(true);
    PGCEditor movie = AddTitle(0);
    MenuPGC::LinkMovieToButton(movie, menu, 1, u"", false);
    // With no entry point there is nothing to link, so no button is used; the movie still gets its
    // commands.
    EXPECT_EQ(MenuPGC::CountChainButtons(menu, false), 0u);
    std::string main, sub;
    // The first root command of the movie holds the way back up, and GetDestinations returns the
    // name it leads to.
    CommandEditor up = movie.GetRemoteCommand().GetRootCommandArray().GetAt(0);
    main = CommandLinks::GetDestinations(up, sub);
    EXPECT_EQ(main, menu.GetName());
    EXPECT_EQ(movie.GetPostCommandArray().GetChildCount(), 1u);
    EXPECT_FALSE(styletemplate::MenuOf(menu).GetCompiled());
}

TEST_F(MenuChainLinksTest, PlayAllChainsTheTitlesAndTheLastReturnsToItsPage) {
    PGCEditor menu = AddPage();
    // Turns play all on for this page before the titles are chained; SetPlayAll leaves the same
    // value in a later test.
    menu.GetOverview().SetClusterNavigation(static_cast<MenuCluster::eClusterNavigationType>(1));
    std::vector<PGCEditor> movies;
    for (uint32_t k = 1; k <= 3; ++k) {
        movies.push_back(AddMovie(2));
        EntryPointEditor first = movies.back().GetEntryPointAt(0);
        MenuPGC::LinkButton(movies.back(), first, menu, k, false);
    }
    MenuPGC::ChainTitles(menu, 1, false);
    // Each title's first post command leads to the title of the next button, and the third, having
    // none after it, leads back to the menu page.
    const std::string expected[] = {movies[1].GetName(), movies[2].GetName(), menu.GetName()};
    for (uint32_t k = 0; k < 3; ++k) {
        CommandEditor post = movies[k].GetPostCommandArray().GetAt(0);
        std::string sub;
        EXPECT_EQ(CommandLinks::GetDestinations(post, sub), expected[k]) << k;
    }
}

TEST_F(MenuChainLinksTest, AFixedGridChainKeepsFullPagesAndDropsTheEmptyOne) {
    styletemplate::Layout layout;
    layout.fixedGrid = true;
    std::vector<PGCEditor> chain = AddChain(3, layout);
    std::vector<std::string> order;
    EntryPointEditor none;
    // 4 + 3 + 2 = 9 buttons spread over pages of six, so each page has room left before the
    // reflow.
    const uint32_t perPage[] = {4, 3, 2};
    for (uint32_t pg = 0; pg < 3; ++pg)
        for (uint32_t k = 1; k <= perPage[pg]; ++k) {
            PGCEditor movie = AddTitle(1);
            // With true the number counts from the page given and not from the first page of the
            // chain, so k is a slot of this very page.
            MenuPGC::LinkButton(movie, none, chain[pg], k, true);
            order.push_back(movie.GetName());
        }
    // Started from the last page, it still has to close the gaps from the first one on: 4, 3 and 2
    // become 6 and 3, and the third page leaves the chain.
    MenuPGC::Reflow(chain[2], false);
    // Counted with true, the first page reports all 9 buttons and the second the 3 from there on;
    // the difference is the 6 on the first page itself.
    EXPECT_EQ(MenuPGC::CountChainButtons(chain[0], true) - MenuPGC::CountChainButtons(chain[1], true), 6u);
    EXPECT_EQ(MenuPGC::CountChainButtons(chain[1], true), 3u);
    EXPECT_FALSE(Target(chain[1], MenuTemplate::kNext, 0).IsValid());
    EXPECT_FALSE(MenuPGC::IsButtonEnabled(chain[1], MenuTemplate::kNext, 0));
    // Closing the gaps must not change the order in which the movies were linked.
    for (uint32_t k = 1; k <= 9; ++k) EXPECT_EQ(TargetName(chain[0], k), order[k - 1]) << k;
}

TEST_F(MenuChainLinksTest, FourteenMoviesMakeThreeClosedPagesOfSeparateButtons) {
    PGCEditor menu = AddPage();
    for (uint32_t k = 1; k <= 14; ++k) {
        PGCEditor movie = AddMovie(1);
        // Count + 1 is the first free number, so each movie goes to the end of the chain, and the
        // seventh and thirteenth make the chain grow.
        MenuPGC::LinkMovieToButton(movie, menu, MenuPGC::CountChainButtons(menu, false) + 1, u"Movie", false);
    }
    ASSERT_EQ(MenuPGC::CountChainButtons(menu, false), 14u);
    const std::vector<PGCEditor> pages = Pages(menu);
    // 14 buttons at six a page fill two pages and put two on a third.
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        PGCEditor page = pages[i];
        if (i > 0) {
            EXPECT_TRUE(Target(page, MenuTemplate::kPrevious, 0).IsSameNode(pages[i - 1])) << i;
            EXPECT_TRUE(MenuPGC::IsButtonEnabled(page, MenuTemplate::kPrevious, 0)) << i;
        }
        // RewindToFirstPage moves the editor it is given, so it works on a copy and page stays in
        // place for the checks below.
        PGCEditor first = page;
        MenuPGC::RewindToFirstPage(first);
        EXPECT_TRUE(first.IsSameNode(menu)) << i;
        // The buttons lie inside the frame and none overlaps another.
        MenuCore::MenuEditor pageMenu = styletemplate::MenuOf(page);
        std::vector<DoubleRect> rects;
        for (uint32_t slot = 1; slot <= 6; ++slot) {
            // The third page uses two of its six slots; unused ones have no place to check.
            // Category 6 is the chapter button.
            if (!MenuTemplate::IsButtonEnabled(pageMenu, 6, slot)) continue;
            // Extents are fractions of the frame, hence the limits 0 and 1 below.
            const DoubleRect r = MenuTemplate::GetButtonExtent(pageMenu, 6, slot);
            EXPECT_GE(r.x, 0.0);
            EXPECT_GE(r.y, 0.0);
            EXPECT_LE(r.x + r.width, 1.0);
            EXPECT_LE(r.y + r.height, 1.0);
            // Two rectangles overlap when each starts before the other ends on both axes. The
            // comparisons are strict, so buttons that merely touch are accepted.
            for (const DoubleRect& other : rects)
                EXPECT_FALSE(r.x < other.x + other.width && other.x < r.x + r.width &&
                             r.y < other.y + other.height && other.y < r.y + r.height)
                    << i << " " << slot;
            rects.push_back(r);
        }
    }
    // Every movie goes up to the page of its button.
    for (uint32_t k = 1; k <= 14; ++k) {
        PGCEditor target;
        EntryPointEditor entry;
        MenuPGC::GetButtonTarget(target, entry, menu, k, false);
        ASSERT_TRUE(target.IsValid()) << k;
        CommandEditor up = target.GetRemoteCommand().GetRootCommandArray().GetAt(0);
        std::string sub;
        // Six buttons a page: k = 6 gives page index 0, 7 gives 1 and 14 gives 2.
        EXPECT_EQ(CommandLinks::GetDestinations(up, sub), pages[(k - 1) / 6].GetName()) << k;
    }
}

// The tree text without the project's "uniqueCounts": the name counters only grow, so that an undone
// name is never handed out again.
std::string WithoutNameCounters(const std::string& text) {
    const size_t start = text.find("\tuniqueCounts = ");
    if (start == std::string::npos) return text;
    // The block ends at the first closing line after its start, and the 4 steps over that tab,
    // brace, semicolon and newline. Without a closing line the rest of the text is cut.
    const size_t end = text.find("\t};\n", start);
    return text.substr(0, start) + text.substr(end == std::string::npos ? text.size() : end + 4);
}

TEST_F(MenuChainLinksTest, UndoingTheLastLinkRestoresTheTree) {
    PGCEditor menu = AddPage();
    // Fills the first page before the measured action, so that the last link has to append a page,
    // the larger change to undo.
    for (uint32_t k = 1; k <= 6; ++k) {
        PGCEditor movie = AddMovie(1);
        MenuPGC::LinkMovieToButton(movie, menu, k, u"Movie", false);
    }
    // The seventh movie needs a second page.
    PGCEditor last = AddMovie(2);
    // Reading these makes their empty containers, unlogged; made here they are part of both texts.
    p.root.GetOverview();
    last.GetPostCommandArray();
    last.GetRemoteCommand().GetRootCommandArray();
    last.GetRemoteCommand().GetChapterCommandArray();
    // Taken after the containers exist and before the action opens, so it holds just what the undo
    // must bring back.
    const std::string before = WithoutNameCounters(roottest::TreeText(*p.tree));
    {
        // The action groups all the edits of the link, including the new page, into one step. The
        // block ends it before Undo runs.
        AVUndo::Action action(p.root, 4321);
        MenuPGC::LinkMovieToButton(last, menu, 7, u"Last", false);
        action.Commit();
    }
    // Shows that the link did change the tree; without this, an action that did nothing would pass
    // the comparison below.
    ASSERT_EQ(Pages(menu).size(), 2u);
    p.root.GetAccessor().Undo(p.tree.Get(), false);
    EXPECT_EQ(WithoutNameCounters(roottest::TreeText(*p.tree)), before);
}

TEST_F(MenuChainLinksTest, ChainTitlesAndPlayAllReachEveryPageAndEndOnMenusThatLeadToEachOther) {
    std::vector<PGCEditor> chain = AddChain(2);
    std::vector<PGCEditor> other = AddChain(2);
    EntryPointEditor none;
    // Each chain's first chapter slot leads to the other chain.
    MenuPGC::LinkButton(other[0], none, chain[0], 1, true);
    // LinkButton puts a menu on the slot's folder button, so the chapter button of the same slot
    // is switched on separately.
    MenuPGC::EnableButton(chain[0], kChapter, 1);
    MenuPGC::LinkButton(chain[0], none, other[0], 1, true);
    MenuPGC::EnableButton(other[0], kChapter, 1);
    // Set through the second page, the title has to reach the first one too. Category 1 with index
    // 0, read below, is the title button.
    MenuPGC::SetChainTitle(chain[1], u"Holiday", false);
    for (PGCEditor& page : chain) {
        EXPECT_TRUE(MenuPGC::IsButtonEnabled(page, 1, 0));
        EXPECT_EQ(MenuPGC::GetButtonText(page, 1, 0), u"Holiday");
    }
    // The setting follows the buttons from one chain into the other. As each leads back to the
    // other, the walk has to stop at pages it has already done or it would not end.
    MenuPGC::SetPlayAll(1, chain[0], true);
    for (PGCEditor* page : {&chain[0], &chain[1], &other[0], &other[1]})
        EXPECT_EQ(static_cast<uint32_t>(page->GetOverview().GetClusterNavigation()), 1u);
}

TEST_F(MenuChainLinksTest, CaptionFontsReachEveryPage) {
    std::vector<PGCEditor> chain = AddChain(2);
    MenuCore::HSLEditor none;
    ChainFont font;
    font.face = "DejaVu Sans";
    font.size = 30;
    // The font holds a pointer, so the editor it points to must live as long as the font is in
    // use. It is unbound here, and the colours read back are not checked.
    font.colour = &none;
    font.mask = 2 | 4;
    font.alignment = 1;
    // The button font is set from the last page and the title font from the first, so that the
    // change has to travel through the chain in both directions.
    MenuPGC::SetChainButtonFont(font, chain[1], false);
    MenuPGC::SetChainTitleFont(font, chain[0], false);
    for (PGCEditor& page : chain) {
        ChainFont read;
        MenuCore::HSLEditor colour;
        MenuPGC::GetChapterButtonFont(page, read, colour);
        EXPECT_EQ(read.face, "DejaVu Sans");
        EXPECT_EQ(read.size, 30u);
        EXPECT_EQ(read.alignment, 1u);
        ChainFont title;
        MenuPGC::GetTitleFont(page, title, colour);
        EXPECT_EQ(title.face, "DejaVu Sans");
    }
}

} // namespace menu_chains_test
