// Global buttons over chains of style menu pages: pages appended for large numbers, linking with the
// folder button winning, inserting a slot, and the page-index buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/session/MenuChains.h"
#include "dvd/session/MenuPGC.h"
#include "dvd/session/MenuTemplate.h"
#include "dvd/session/NavLayout.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/session/tests/StyleTemplate.h"

namespace menu_chains_test {

constexpr int32_t kRoot = 2;
constexpr int32_t kGoUp = 3;
constexpr int32_t kChapter = 6;
constexpr int32_t kFolder = 7;
constexpr int32_t kIndex = 8;
constexpr int32_t kIndexSelf = 9;

class MenuChainsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTemplateMapFactory(); }
    // A page as a reset style menu leaves it: every slot, ROOT, GOUP and index button disabled.
    PGCEditor AddPage(const styletemplate::Layout& layout = styletemplate::Layout()) {
        PGCEditor page = styletemplate::AddPage(p.root, layout);
        // Pages sit in a title set's menus, where appended pages are placed beside them.
        if (titleSet.empty()) titleSet = p.root.AppendVTS().GetName();
        NavLayout::PlacePGC(p.root, page, 3, false, titleSet, 0, 3, 0x656E, true);
        for (int32_t category : {kRoot, kGoUp, kChapter, kFolder, kIndex, kIndexSelf})
            MenuPGC::DisableCategory(page, category);
        return page;
    }
    std::vector<PGCEditor> AddChain(uint32_t pages,
                                    const styletemplate::Layout& layout = styletemplate::Layout()) {
        std::vector<PGCEditor> chain;
        for (uint32_t i = 0; i < pages; ++i) {
            chain.push_back(AddPage(layout));
            if (i > 0) Link(chain[i - 1], chain[i]);
        }
        return chain;
    }
    static void Link(PGCEditor& from, PGCEditor& to) {
        MenuPGC::SetButtonLinkToPGC(to, from, MenuTemplate::kNext, 0);
        MenuPGC::SetButtonLinkToPGC(from, to, MenuTemplate::kPrevious, 0);
    }
    PGCEditor AddTitle(uint32_t entries) {
        PGCEditor title = p.root.AppendPGC();
        title.SetDomainType(4);
        for (uint32_t i = 0; i < entries; ++i) title.InsertEntryPointAt(i);
        return title;
    }
    static PGCEditor Target(PGCEditor& page, int32_t category, uint32_t index) {
        PGCEditor target;
        MenuTemplatePGC::GetSlotTargetPGC(target, page, uint32_t(category), index);
        return target;
    }
    static std::string TargetName(PGCEditor& page, uint32_t n) {
        std::string main, sub;
        MenuPGC::GetButtonTargetNames(main, sub, page, n, false);
        return main;
    }
    navproject::Project p;
    std::string titleSet;
};

TEST_F(MenuChainsTest, ALargeNumberAppendsThePagesItNeeds) {
    const struct {
        uint32_t projectType;
        bool rootEnabled;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projectType);
        p.root.SetProjectType(static_cast<eProjectType>(c.projectType));
        std::vector<PGCEditor> chain = AddChain(2);
        const uint32_t pgcs = p.root.GetPGCCount();
        PGCEditor page = chain[1];
        uint32_t n = 14;
        ASSERT_TRUE(MenuPGC::FindButtonPage(page, n, false, true));
        EXPECT_EQ(n, 2u);
        EXPECT_EQ(p.root.GetPGCCount(), pgcs + 1);
        EXPECT_FALSE(page.IsSameNode(chain[0]) || page.IsSameNode(chain[1]));
        EXPECT_EQ(page.GetDomainType(), 3);
        EXPECT_TRUE(Target(chain[1], MenuTemplate::kNext, 0).IsSameNode(page));
        EXPECT_TRUE(Target(page, MenuTemplate::kPrevious, 0).IsSameNode(chain[1]));
        EXPECT_FALSE(Target(page, MenuTemplate::kNext, 0).IsValid());
        EXPECT_EQ(MenuPGC::IsButtonEnabled(page, kRoot, 0), c.rootEnabled);
        EXPECT_TRUE(Target(page, kRoot, 0).IsSameNode(chain[0]));
        EXPECT_EQ(MenuPGC::CountEnabledButtons(page, kChapter) + MenuPGC::CountEnabledButtons(page, kFolder),
                  0u);
        // The walk without appending finds the new page now and appends nothing more.
        PGCEditor again = chain[0];
        n = 14;
        EXPECT_TRUE(MenuPGC::FindButtonPage(again, n, false));
        EXPECT_TRUE(again.IsSameNode(page));
        EXPECT_EQ(p.root.GetPGCCount(), pgcs + 1);
    }
}

TEST_F(MenuChainsTest, ALoopingChainIsNotGrown) {
    std::vector<PGCEditor> chain = AddChain(2);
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
    EntryPointEditor none;
    MenuPGC::LinkButton(submenu, none, page, 1, false);
    EXPECT_TRUE(MenuPGC::IsButtonEnabled(page, kFolder, 1));
    EXPECT_FALSE(MenuPGC::IsButtonEnabled(page, kChapter, 1));
    EXPECT_EQ(TargetName(page, 1), submenu.GetName());
    // With both enabled, reads take the folder button.
    MenuPGC::EnableButton(page, kChapter, 1);
    MenuPGC::SetButtonText(u"chapter", page, kChapter, 1);
    MenuPGC::SetButtonText(u"folder", page, kFolder, 1);
    EXPECT_EQ(MenuPGC::GetButtonCaption(page, 1, false), u"folder");

    EntryPointEditor entry = title.GetEntryPointAt(0);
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
    for (uint32_t k = 1; k <= 6; ++k) {
        titles.push_back(AddTitle(1));
        MenuPGC::LinkButton(titles.back(), none, page, k, false);
    }
    ASSERT_EQ(MenuPGC::CountChainButtons(page, false), 6u);
    const uint32_t pgcs = p.root.GetPGCCount();

    // Past count + 1: the slot opens at count + 1, on an appended second page, moving nothing.
    PGCEditor at = page;
    uint32_t n = 30;
    MenuPGC::InsertButtonSlot(at, n, false);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(p.root.GetPGCCount(), pgcs + 1);
    EXPECT_EQ(MenuPGC::CountChainButtons(page, false), 6u);

    // At 2: buttons 2 to 6 move to 3 to 7, the sixth onto the second page; slot 2 is empty.
    at = page;
    n = 2;
    MenuPGC::InsertButtonSlot(at, n, false);
    EXPECT_EQ(n, 2u);
    EXPECT_TRUE(at.IsSameNode(page));
    EXPECT_FALSE(MenuPGC::IsButtonEnabled(page, kChapter, 2));
    PGCEditor extra = AddTitle(1);
    MenuPGC::LinkButton(extra, none, page, 2, false);
    ASSERT_EQ(MenuPGC::CountChainButtons(page, false), 7u);
    const std::vector<std::string> expected = {titles[0].GetName(), extra.GetName(),     titles[1].GetName(),
                                               titles[2].GetName(), titles[3].GetName(), titles[4].GetName(),
                                               titles[5].GetName()};
    for (uint32_t k = 1; k <= 7; ++k) EXPECT_EQ(TargetName(page, k), expected[k - 1]) << k;
    // The second page and the extra title; no third page.
    EXPECT_EQ(p.root.GetPGCCount(), pgcs + 2);
}

TEST_F(MenuChainsTest, PageIndexButtonsNeedThreePages) {
    styletemplate::Layout layout;
    layout.indexes = 4;
    for (uint32_t pages : {1u, 2u, 3u}) {
        SCOPED_TRACE(pages);
        std::vector<PGCEditor> chain = AddChain(pages, layout);
        for (PGCEditor& page : chain)
            for (uint32_t j = 1; j <= 4; ++j) MenuPGC::EnableButton(page, kIndex, j);
        MenuPGC::UpdatePageIndexButtons(chain.back());
        for (uint32_t pg = 0; pg < pages; ++pg) {
            for (uint32_t j = 1; j <= 4; ++j) {
                const bool shown = pages >= 3 && j <= pages;
                const bool self = shown && j == pg + 1;
                EXPECT_EQ(MenuPGC::IsButtonEnabled(chain[pg], kIndexSelf, j), self) << pg << " " << j;
                EXPECT_EQ(MenuPGC::IsButtonEnabled(chain[pg], kIndex, j), shown && !self) << pg << " " << j;
                if (shown)
                    EXPECT_TRUE(Target(chain[pg], self ? kIndexSelf : kIndex, j).IsSameNode(chain[j - 1]) ||
                                (self && !Target(chain[pg], kIndexSelf, j).IsValid()))
                        << pg << " " << j;
            }
        }
    }
}

} // namespace menu_chains_test
