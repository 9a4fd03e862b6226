// Walking chains of menu pages: the first page, a global button number's page and local number, the
// chain's button count and a button's target, with chains whose links loop or lead nowhere.
#include <gtest/gtest.h>

#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/MenuPagesSupport.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace menu_pages_test {

// Checks how walks over linked menu pages turn a button number counted across the chain into one
// page and a number local to it, and how button counts and link targets follow from that. Tests
// build their pages in the shared project `p`, then pass a page editor and a number that the walk
// changes in place, so both are input and result. MakeTitle has to run before LinkChapter, since
// `title` is unbound until then. Chains with looping or dangling links must still end each walk,
// on a definite page with a definite remainder.
class MenuPagesTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTemplateMapFactory(); }
    // Links chapter button `slot` of `page` to entry point `entry` of the title.
    void LinkChapter(PGCEditor& page, uint32_t slot, uint32_t entry) {
        EntryPointEditor point = title.GetEntryPointAt(entry);
        MenuPGC::SetButtonLinkToEntryPoint(title, point, page, MenuTemplate::kChapter, slot);
    }
    void MakeTitle(uint32_t entries) {
        title = p.root.AppendPGC();
        title.SetDomainType(4);
        for (uint32_t i = 0; i < entries; ++i) title.InsertEntryPointAt(i);
    }
    navproject::Project p;
    PGCEditor title;
};

TEST_F(MenuPagesTest, GlobalNumbersBecomePagesAndLocalNumbers) {
    std::vector<PGCEditor> chain = menupages::AddChain(p.root, 3, 4);
    const uint32_t pgcs = p.root.GetPGCCount();
    PGCEditor page = chain[2];
    MenuPGC::RewindToFirstPage(page);
    EXPECT_TRUE(page.IsSameNode(chain[0]));

    struct Case {
        uint32_t start;
        bool fromCurrent;
        uint32_t number;
        bool found;
        uint32_t pageIndex;
        uint32_t local;
    };
    // Each page passed on the way takes its 4 buttons off the number: 6 from page index 1 leaves 2
    // on page index 2. Without `fromCurrent` the walk rewinds first, so the start page does not
    // matter. A number that is too high stops on the last page, whose own buttons are not taken
    // off: 13 - 4 - 4 = 5.
    const Case cases[] = {
        {2, false, 1, true, 0, 1},   {2, false, 4, true, 0, 4}, {2, false, 5, true, 1, 1},
        {0, false, 12, true, 2, 4},  {1, true, 6, true, 2, 2},  {1, true, 4, true, 1, 4},
        {0, false, 13, false, 2, 5}, {2, true, 9, false, 2, 9},
    };
    for (const Case& c : cases) {
        // The walk rebinds the editor it is given, so it gets a copy and `chain` keeps its pages
        // for the next case.
        PGCEditor at = chain[c.start];
        uint32_t number = c.number;
        EXPECT_EQ(MenuPGC::FindButtonPage(at, number, c.fromCurrent), c.found) << c.number;
        EXPECT_TRUE(at.IsSameNode(chain[c.pageIndex])) << c.number;
        EXPECT_EQ(number, c.local) << c.number;
    }
    // The walk appends no page.
    EXPECT_EQ(p.root.GetPGCCount(), pgcs);
}

TEST_F(MenuPagesTest, ButtonTargetsAcrossThePages) {
    MakeTitle(6);
    std::vector<PGCEditor> chain = menupages::AddChain(p.root, 2, 4);
    for (uint32_t slot = 1; slot <= 4; ++slot) LinkChapter(chain[0], slot, slot - 1);
    LinkChapter(chain[1], 1, 4);
    LinkChapter(chain[1], 2, 5);
    // Two chapter buttons of page 2 are left disabled.
    MenuPGC::DisableCategory(chain[1], MenuTemplate::kChapter);
    MenuPGC::EnableButton(chain[1], MenuTemplate::kChapter, 1);
    MenuPGC::EnableButton(chain[1], MenuTemplate::kChapter, 2);
    // With false the count rewinds and covers both pages, 4 + 2 enabled; with true it starts at
    // the given page and finds 2. CountChapterButtons also starts at the given page but includes
    // disabled buttons, hence 4 and 8.
    EXPECT_EQ(MenuPGC::CountChainButtons(chain[1], false), 6u);
    EXPECT_EQ(MenuPGC::CountChainButtons(chain[1], true), 2u);
    EXPECT_EQ(ChapterMenu::CountChapterButtons(chain[1]), 4u);
    EXPECT_EQ(ChapterMenu::CountChapterButtons(chain[0]), 8u);

    PGCEditor target;
    EntryPointEditor entry;
    // Starting on the second page does not shift the number: 6 is counted from the first page, so
    // 6 - 4 = 2 is the slot linked to entry 5.
    MenuPGC::GetButtonTarget(target, entry, chain[1], 6, false);
    EXPECT_TRUE(target.IsSameNode(title));
    EXPECT_TRUE(entry.IsSameNode(title.GetEntryPointAt(5)));
    ChapterMenu::GetChapterTarget(target, entry, chain[0], 5);
    EXPECT_TRUE(entry.IsSameNode(title.GetEntryPointAt(4)));
    // Beyond the chain's count: unbound.
    MenuPGC::GetButtonTarget(target, entry, chain[0], 7, false);
    // Both editors were bound by the calls above, so a failed lookup has to unbind them, not just
    // leave them alone.
    EXPECT_FALSE(target.IsValid());
    EXPECT_FALSE(entry.IsValid());

    uint32_t chapter = 6;
    PGCEditor page = chain[1];
    EXPECT_TRUE(ChapterMenu::LocateChapter(page, chapter, false));
    EXPECT_TRUE(page.IsSameNode(chain[1]));
    EXPECT_EQ(chapter, 2u);

    PGCEditor notAMenu = title;
    // A title is rejected with an exception, not counted as a chain of zero buttons.
    EXPECT_THROW(MenuPGC::CountChainButtons(notAMenu, false), KV_X);
}

TEST_F(MenuPagesTest, ALoopingChainEndsEveryWalk) {
    // Three pages whose NEXT and PREVIOUS links go round (a hand-edited project).
    std::vector<PGCEditor> chain = menupages::AddChain(p.root, 3, 4);
    menupages::LinkPages(chain[2], chain[0]);
    PGCEditor page = chain[1];
    MenuPGC::RewindToFirstPage(page); // 1 -> 0 -> 2, then 1 again: stops on page 2
    EXPECT_TRUE(page.IsSameNode(chain[2]));
    uint32_t number = 100;
    page = chain[0];
    EXPECT_FALSE(MenuPGC::FindButtonPage(page, number, true));
    EXPECT_TRUE(page.IsSameNode(chain[2]));
    // Two pages are passed before the walk would return to its start: 100 - 4 - 4 = 92.
    EXPECT_EQ(number, 92u);
    EXPECT_EQ(MenuPGC::CountChainButtons(chain[0], true), 12u);
    EXPECT_EQ(ChapterMenu::CountChapterButtons(chain[0]), 12u);

    // A page that links to itself, and a page without chapter slots.
    PGCEditor alone = menupages::AddPage(p.root, 4);
    menupages::LinkPages(alone, alone);
    EXPECT_EQ(MenuPGC::CountChainButtons(alone, false), 4u);
    PGCEditor empty = menupages::AddPage(p.root, 0);
    number = 5;
    EXPECT_FALSE(MenuPGC::FindButtonPage(empty, number, true));
    EXPECT_EQ(number, 5u);
}

TEST_F(MenuPagesTest, ALinkToAMissingPageEndsTheChain) {
    std::vector<PGCEditor> chain = menupages::AddChain(p.root, 2, 4);
    PGCEditor gone = menupages::AddPage(p.root, 4);
    menupages::LinkPages(chain[1], gone);
    // Only the page goes; the link to it on `chain[1]` stays and now leads nowhere. The walk
    // therefore ends on `chain[1]` with 10 - 4 = 6.
    p.root.GetPGCArray().EraseByName(gone.GetName());
    uint32_t number = 10;
    PGCEditor page = chain[0];
    EXPECT_FALSE(MenuPGC::FindButtonPage(page, number, true));
    EXPECT_TRUE(page.IsSameNode(chain[1]));
    EXPECT_EQ(number, 6u);
}

} // namespace menu_pages_test
