// Style menu actions over chains of style pages: titles over every page, button renames with the
// Video CD number dropped, motion settings capped and left alone when unchanged, the default drop
// shadow, captions from the movie's source, and the errors of bad editors and links.
#include "dvd/session/engine/StyleActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/compilation/FirstPlay.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/session/tests/StyleTemplate.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/UndoLog.h"

namespace style_actions_test {

using namespace StyleActions;

constexpr int32_t kStyleTestGoUp = 3;
constexpr int32_t kStyleTestChapter = 6;
constexpr int32_t kStyleTestFolder = 7;
constexpr int32_t kStyleTestRoot = 2;

class StyleActionsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTemplateMapFactory(); }
    // A page as a reset style menu leaves it: slots, ROOT and GOUP disabled; placed in a title set.
    PGCEditor AddPage() {
        PGCEditor page = styletemplate::AddPage(p.root);
        // Only the first call makes a title set. Later calls find the name filled in and put their
        // page in the same set, so all pages of one test share it.
        if (titleSet.empty()) titleSet = p.root.AppendVTS().GetName();
        NavLayout::PlacePGC(p.root, page, 3, false, titleSet, 0, 3, 0x656E, true);
        for (int32_t category : {kStyleTestRoot, kStyleTestGoUp, kStyleTestChapter, kStyleTestFolder})
            MenuPGC::DisableCategory(page, category);
        page.InsertEntryPointAt(0);
        return page;
    }
    // The project's title key leads to the page, so that a new layout keeps what it reaches.
    void ReachFromTitleKey(PGCEditor& page) {
        RemoteCommandEditor keys = p.root.GetRemoteCommand();
        EntryPointEditor first = page.GetEntryPointAt(0);
        CommandLinks::SetRCKeyToPGC(keys, 0, page, first);
    }
    // Domain type 4 makes the new program chain a title rather than a menu: SetStyleMenuTitle
    // refuses one with -37003. Its entry points stand for the chapters and are numbered from 0.
    PGCEditor AddTitle(uint32_t entries) {
        PGCEditor title = p.root.AppendPGC();
        title.SetDomainType(4);
        for (uint32_t i = 0; i < entries; ++i) title.InsertEntryPointAt(i);
        return title;
    }
    // A page the title key reaches, its buttons linked to the chapters of a new title, pages
    // appended as the chapters need; the chain's pages.
    std::vector<PGCEditor> ChainOfChapters(uint32_t chapters) {
        PGCEditor first = AddPage();
        ReachFromTitleKey(first);
        PGCEditor title = AddTitle(chapters);
        // Buttons count from 1 and entry points from 0, so button n leads to entry point n - 1.
        // The link is always asked of the first page, even when n is past its six slots: with 8
        // chapters, n = 7 and 8 end up on a second page.
        for (uint32_t n = 1; n <= chapters; ++n) {
            EntryPointEditor chapter = title.GetEntryPointAt(n - 1);
            MenuPGC::LinkButton(title, chapter, first, n, false);
        }
        std::vector<PGCEditor> chain;
        MenuPGC::VisitChainPages(first, [&](PGCEditor& page) { chain.push_back(page); });
        return chain;
    }
    MenuCore::MenuItemEditor Item(PGCEditor& page, const std::string& name) {
        return styletemplate::MenuOf(page).GetMenuItemByName(name);
    }
    uint32_t Actions() { return p.root.GetAccessor().GetLog().Actions().Count(); }

    navproject::Project p{"DR = { }", true};
    std::string titleSet;
};

TEST_F(StyleActionsTest, AMenuTitleReachesEveryPageOfTheChainInOneUndoableAction) {
    // Thirteen chapters fill three pages of six.
    std::vector<PGCEditor> chain = ChainOfChapters(13);
    ASSERT_EQ(chain.size(), 3u);
    // Switched on first so that the rename has a flag to clear and the undo a value to bring back.
    p.root.GetOverview().SetUseDefaultTitle(true);
    const uint32_t before = Actions();
    // Called on the middle page, so the title has to travel both back to the first page and on to
    // the last.
    SetStyleMenuTitle(chain[1], u"Holiday 2026");
    for (PGCEditor& page : chain) EXPECT_EQ(MenuPGC::GetButtonText(page, 1, 0), u"Holiday 2026");
    EXPECT_FALSE(p.root.GetOverview().GetUseDefaultTitle());
    EXPECT_TRUE(Item(chain[0], "T").IsTextUserEdited());
    EXPECT_EQ(Actions(), before + 1);
    EXPECT_EQ(p.root.GetAccessor().GetLog().Actions().Last().GetType(), kUndoStyleRename);
    // The same title again changes nothing and opens no action.
    SetStyleMenuTitle(chain[2], u"Holiday 2026");
    EXPECT_EQ(Actions(), before + 1);
    // One undo has to restore both the text of all three pages and the default title flag, which
    // holds only if the rename logged them in the same action.
    p.root.GetAccessor().Undo(p.tree.Get(), false);
    for (PGCEditor& page : chain) EXPECT_EQ(MenuPGC::GetButtonText(page, 1, 0), u"");
    EXPECT_TRUE(p.root.GetOverview().GetUseDefaultTitle());
}

TEST_F(StyleActionsTest, AChapterCaptionNamesItsEntryPointWithoutTheVideoCDNumber) {
    // text is what the user types on button 3, name what its entry point must be called
    // afterwards, and caption what the button then shows. For a Video CD the number is shown on
    // the button but kept out of the name: typing "Beach" gives the name "Beach" and the caption
    // "3. Beach".
    const struct {
        uint32_t projectType;
        std::u16string text;
        std::u16string name;
        std::u16string caption;
    } rows[] = {
        {2, u"3. Beach", u"Beach", u"3. Beach"},    // VCD: the number the caption refresh wrote goes
        {2, u"Beach", u"Beach", u"3. Beach"},       // nothing to drop
        {0, u"3. Beach", u"3. Beach", u"3. Beach"}, // DVD: kept as typed
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.projectType);
        p.root.SetProjectType(static_cast<eProjectType>(row.projectType));
        // The rows share one project, so each takes a fresh page and title and points the title
        // key at its own page; captions of an earlier row can't satisfy a later one.
        PGCEditor page = AddPage();
        ReachFromTitleKey(page);
        PGCEditor title = AddTitle(4);
        for (uint32_t n = 1; n <= 3; ++n) {
            EntryPointEditor chapter = title.GetEntryPointAt(n - 1);
            MenuPGC::LinkButton(title, chapter, page, n, false);
        }
        MenuCore::MenuItemEditor caption = Item(page, "C3T");
        // The call gets no button number: it has to find from the item that "C3T" is the caption
        // of button 3, linked above to entry point 2.
        SetMenuItemText(page, caption, row.text);
        EXPECT_EQ(title.GetEntryPointAt(2).GetUserName(), row.name);
        EXPECT_EQ(MenuPGC::GetButtonCaption(page, 3, false), row.caption);
        EXPECT_TRUE(caption.IsTextUserEdited());
    }
}

TEST_F(StyleActionsTest, BadItemsAndLinksRaiseTheirErrors) {
    PGCEditor page = AddPage();
    PGCEditor title = AddTitle(1);
    PGCEditor unbound;
    MenuCore::MenuItemEditor none;
    MenuCore::MenuItemEditor next = Item(page, "N");
    MenuCore::MenuItemEditor chapter = Item(page, "C2T");
    MenuPGC::EnableButton(page, kStyleTestChapter, 2); // shown, but leading nowhere
    // The calls run later, in the loop, and capture the editors by reference, so those must stay
    // alive until it ends. The two -37020 rows reach the same unlinked chapter button 2, once
    // through its caption item and once by its index.
    const struct {
        const char* what;
        std::function<void()> call;
        const char* outcome;
    } rows[] = {
        {"unbound item", [&] { SetMenuItemText(page, none, u"x"); }, "KV_X DVer -37008"},
        {"NEXT caption", [&] { SetMenuItemText(page, next, u"x"); }, "KV_X DVer -48001"},
        {"chapter to nothing", [&] { SetMenuItemText(page, chapter, u"x"); }, "KV_X DVer -37020"},
        {"button to nothing", [&] { SetStyleButtonName(u"x", page, 2, false); }, "KV_X DVer -37020"},
        {"title as menu", [&] { SetStyleMenuTitle(title, u"x"); }, "KV_X DVer -37003"},
        {"unbound menu", [&] { (void)CountStyleButtons(unbound, false); }, "KV_X DVer -37003"},
    };
    for (const auto& row : rows) EXPECT_EQ(mgrtest::Outcome(row.call), row.outcome) << row.what;
}

TEST_F(StyleActionsTest, AButtonRenameOfAFolderRetitlesTheMenuItLeadsTo) {
    PGCEditor page = AddPage();
    PGCEditor sub = AddPage();
    // Only page hangs on the title key; sub is reached through button 1 alone. Both must be
    // reachable, since retitling lays the menus out again and drops what no command leads to.
    ReachFromTitleKey(page);
    EntryPointEditor none;
    // The unbound entry point makes this a link to the menu itself; it reads back below as the
    // name of sub with index 0.
    MenuPGC::LinkButton(sub, none, page, 1, false);
    p.root.GetOverview().SetUseDefaultTitle(true);
    SetStyleButtonName(u"Extras", page, 1, false);
    EXPECT_EQ(sub.GetEntryPointAt(0).GetUserName(), u"Extras");
    EXPECT_EQ(MenuPGC::GetButtonText(sub, 1, 0), u"Extras");
    EXPECT_EQ(GetStyleButtonName(page, 1, false), u"Extras");
    EXPECT_TRUE(MenuPGC::IsButtonCaptionUserEdited(page, 1, false));
    EXPECT_FALSE(p.root.GetOverview().GetUseDefaultTitle());
    std::string link;
    // Starts at a value the link can't have here, so the 0 expected below proves that the call
    // wrote it.
    uint32_t index = 9;
    GetStyleButtonLink(page, 1, link, index);
    EXPECT_EQ(link, sub.GetName());
    EXPECT_EQ(index, 0u);
}

TEST_F(StyleActionsTest, MotionIsCappedAtSixtySecondsAndTheSameSettingsLeaveTheRenderAlone) {
    std::vector<PGCEditor> chain = ChainOfChapters(8);
    ASSERT_EQ(chain.size(), 2u);
    // A background picture and a shown thumbnail on each page: what the motion flags live on.
    for (PGCEditor& page : chain) {
        MenuCore::ImageLayerEditor image;
        Item(page, "B").GetImageLayer(image).SetOn(true);
        MenuCore::ThumbLayerEditor thumb(Item(page, "C1J").GetThumbLayerNode());
        thumb.SetOn(true);
    }
    // Sets the flag by hand on each page; nothing is rendered. A call that drops the render shows
    // up as the flag being false again.
    const auto compiled = [&](bool value) {
        for (PGCEditor& page : chain) styletemplate::MenuOf(page).SetCompiled(value);
    };
    compiled(true);
    ASSERT_TRUE(SetStyleMotion(chain[1], true, true, 90.0));
    for (PGCEditor& page : chain) {
        MenuCore::MenuEditor menu = styletemplate::MenuOf(page);
        EXPECT_EQ(menu.GetMotionDuration(), 60.0);
        EXPECT_TRUE(menu.IsBackgroundMotion());
        EXPECT_TRUE(menu.HasMotionThumbs());
        EXPECT_FALSE(menu.GetCompiled()); // its render dropped
    }
    compiled(true);
    // 60.0 is what the first call stored after capping 90.0, so these settings equal the present
    // ones and the flags set just before must survive.
    ASSERT_TRUE(SetStyleMotion(chain[0], true, true, 60.0));
    for (PGCEditor& page : chain) EXPECT_TRUE(styletemplate::MenuOf(page).GetCompiled());
}

TEST_F(StyleActionsTest, AStyleOfTheTemplateBecomesTheProjectsSelectedFirstPlayMenu) {
    navproject::Project style{"DR = { }", true};
    PGCEditor plain = styletemplate::AddPage(style.root, [] {
        styletemplate::Layout layout;
        layout.pageButtons = false;
        return layout;
    }());
    plain.SetUserName("Plain");
    PGCEditor classic = styletemplate::AddPage(style.root);
    classic.SetUserName("Classic");
    PGCEditor templateMenu, created;
    EXPECT_FALSE(ApplyStyle(style.root, p.root, templateMenu, created, "Modern", 3));
    EXPECT_FALSE(created.IsValid());
    EXPECT_FALSE(p.root.GetOverview().GetEnableDropShadow());

    ASSERT_TRUE(ApplyStyle(style.root, p.root, templateMenu, created, "Classic", 3));
    // templateMenu is the template's own page, not a copy; created is the new menu in the project.
    EXPECT_TRUE(templateMenu.IsSameNode(classic));
    ASSERT_TRUE(created.IsValid());
    EXPECT_TRUE(created.IsMenu());
    EXPECT_TRUE(created.GetOverview().GetSelected());
    EXPECT_TRUE(p.root.GetOverview().GetEnableDropShadow());
    PGCEditor firstPlay;
    GetFirstPlayTarget(p.root, firstPlay);
    ASSERT_TRUE(firstPlay.IsValid());
    EXPECT_EQ(firstPlay.GetName(), created.GetName());
    // A style without page buttons is found but makes no menu.
    PGCEditor none;
    // True means only that the style was found, so a caller must also check whether the new menu
    // is valid before using it.
    EXPECT_TRUE(ApplyStyle(style.root, p.root, templateMenu, none, "Plain", 3));
    EXPECT_FALSE(none.IsValid());
}

TEST_F(StyleActionsTest, TheDefaultDropShadowIsBlackAtThreeQuartersWithDropShadowsOn) {
    ApplyDefaultDropShadow(p.root);
    MenuCore::ShadowEditor shadow = p.root.GetOverview().GetDefaults().GetShadow();
    MenuCore::HSLEditor colour;
    double opacity = 0, blur = 0, distance = 0, angle = 0;
    shadow.GetShadow(colour, opacity, blur, distance, angle);
    // 0.75 and 4.0 have exact binary forms and are compared exactly. The distance, 1/240, and the
    // angle, 1/3, do not, so they are allowed a few units of rounding.
    EXPECT_EQ(opacity, 0.75);
    EXPECT_EQ(blur, 4.0);
    EXPECT_DOUBLE_EQ(distance, 0.0041666666666666666);
    EXPECT_DOUBLE_EQ(angle, 0.3333333333333333);
    EXPECT_EQ(colour.GetHue(), 0.0);
    EXPECT_EQ(colour.GetSaturation(), 0.0);
    EXPECT_EQ(colour.GetLightness(), 0.0);
    EXPECT_TRUE(p.root.GetOverview().GetEnableDropShadow());
}

// A movie linked without a caption is named after its source file.
class StyleCaptionTest : public mgrtest::SessionMgrTest {};

TEST_F(StyleCaptionTest, TheSourceFileNameWithoutItsExtensionElseVideoClip) {
    const struct {
        const char* file;
        std::u16string caption;
    } rows[] = {{"holiday.mpg", u"holiday"}, {"a.b.m2v", u"a.b"}, {"", u"Video Clip"}};
    uint32_t id = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        if (*row.file != '\0') MakeProjectFile(row.file, 16);
        project->AddStream(
            {.id = id, .classType = 0x10003, .tvSystem = 2, .duration = 5.0, .partFile = row.file});
        PGCEditor movie = project->editor.GetPGCArray().Append();
        movie.SetDomainType(4);
        TrackEditor video = movie.InsertTrackOfType(1, true);
        // This segment ties the movie to the file: it plays the whole 5 seconds of stream id,
        // whose partFile is the row's name. Only the last extension goes, so "a.b.m2v" gives
        // "a.b".
        project->AddSegment(video, id, 0.0, 5.0, 0.0);
        movie.InsertEntryPointAtTime(0.0);
        EXPECT_EQ(DefaultMovieCaption(movie), row.caption);
        ++id;
    }
}

} // namespace style_actions_test
