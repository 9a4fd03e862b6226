// Completing and resetting the buttons of a menu copied from a style template.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/engine/StyleButtons.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/session/tests/StyleTemplate.h"

namespace style_buttons_test {

class StyleButtonsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTemplateMapFactory(); }
    // Each call adds another page to the project and keeps it in page, because ResetStyleButtons
    // takes the page while the other calls take its menu.
    MenuCore::MenuEditor Menu(const styletemplate::Layout& layout) {
        page = styletemplate::AddPage(p.root, layout);
        return styletemplate::MenuOf(page);
    }
    // The labels of the menu's items, in order.
    static std::vector<std::string> Labels(MenuCore::MenuEditor& menu) {
        std::vector<std::string> labels;
        MenuCore::MenuItemArray items = menu.GetMenuItems();
        for (uint32_t n = 0; n < items.GetChildCount(); ++n) labels.push_back(items.GetAt(n).GetLabel());
        return labels;
    }
    static size_t CountLabel(MenuCore::MenuEditor& menu, const std::string& label) {
        size_t count = 0;
        for (const std::string& l : Labels(menu)) count += l == label;
        return count;
    }
    navproject::Project p;
    PGCEditor page;
};

TEST_F(StyleButtonsTest, MissingButtonsAreCopiedFromPresentOnes) {
    // Each made index takes two items, J and T, so two new indexes add 4. Folders stop at 4 while
    // chapters go to 6, so 5 and 6 are copied from 4, the last present. A gap is filled from
    // above: 3 and 4 come from 5, not from 2. With no folder at all, none is made.
    const struct {
        const char* what;
        std::vector<uint32_t> chapters;
        std::vector<uint32_t> folders;
        // Labels expected once each after filling in, and the Bounds source of each ("" none).
        std::vector<std::pair<std::string, std::string>> made;
        size_t added;
    } cases[] = {
        {"folders up to the chapters",
         {1, 2, 3, 4, 5, 6},
         {1, 2, 3, 4},
         {{"FOLDER 5 J", "FOLDER 4 J"}, {"FOLDER 6 T", "FOLDER 4 T"}},
         4},
        {"gaps from the next present index",
         {1, 2, 5},
         {},
         {{"CHAPTER 3 J", "CHAPTER 5 J"}, {"CHAPTER 4 T", "CHAPTER 5 T"}},
         4},
        {"only index-0 buttons", {}, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        styletemplate::Layout layout;
        layout.chapters = c.chapters;
        layout.folders = c.folders;
        MenuCore::MenuEditor menu = Menu(layout);
        const size_t before = menu.GetMenuItemCount();
        StyleButtons::FillInStyleButtons(menu);
        EXPECT_EQ(menu.GetMenuItemCount(), before + c.added);
        for (const auto& [label, source] : c.made) {
            EXPECT_EQ(CountLabel(menu, label), 1u) << label;
            MenuCore::MenuItemEditor made = menu.GetItemByLabel(label);
            MenuCore::MenuItemEditor from = menu.GetItemByLabel(source);
            // A copy keeps the bounds of its source, so equal bounds show which button it was made
            // from.
            EXPECT_EQ(made.GetBounds(), from.GetBounds()) << label;
        }
        // The map knows the new buttons, and the title caption is the last item.
        if (!c.chapters.empty()) {
            // After filling in, the chapters run without gaps, so the count equals the highest
            // index: 5 for {1, 2, 5}. The guard above keeps back() off an empty list.
            EXPECT_EQ(MenuTemplate::CountButtons(menu, MenuTemplate::kChapter), c.chapters.back());
        }
        EXPECT_EQ(Labels(menu).back(), "TITLE T");
    }
}

TEST_F(StyleButtonsTest, AMarkedIndexWithNoPresentButtonCannotBeFilledIn) {
    styletemplate::Layout layout;
    layout.chapters.clear();
    layout.folders.clear();
    MenuCore::MenuEditor menu = Menu(layout);
    // Builds the map before the odd item is added, so the map stays without chapter 2. The label
    // alone then asks for it.
    MenuTemplate::GetTemplateMap(menu);
    // An item the map does not know yet marks chapter 2: no present index can supply it.
    MenuCore::MenuItemEditor item = StyleButtons::AppendItemCopy(menu, menu.GetMenuItem(1));
    item.SetLabel("CHAPTER 2 J");
    try {
        StyleButtons::FillInStyleButtons(menu);
        // Reached only when nothing was thrown; the try block is there, instead of a plain throw
        // check, to compare the message.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not fill in Style buttons.");
    }
}

TEST_F(StyleButtonsTest, AHugeLabelIndexIsNotFilledIn) {
    styletemplate::Layout layout;
    layout.chapters = {1, 2};
    layout.folders.clear();
    MenuCore::MenuEditor menu = Menu(layout);
    MenuCore::MenuItemEditor item = StyleButtons::AppendItemCopy(menu, menu.GetMenuItem(1));
    item.SetLabel("CHAPTER 123456789012345678901234567890 J");
    // Here the map is rebuilt after the relabelling, so it has read the odd label. The index has
    // 30 digits, far past 32 or 64 bits, and must not make the fill-in add buttons up to it.
    MenuTemplate::GetTemplateMap(menu).Rebuild(menu);
    const size_t before = menu.GetMenuItemCount();
    StyleButtons::FillInStyleButtons(menu);
    EXPECT_EQ(menu.GetMenuItemCount(), before);
}

TEST_F(StyleButtonsTest, ResetLeavesEveryButtonDisabledNumberedAndUnlinked) {
    styletemplate::Layout layout;
    layout.folders = {1, 2, 3, 4};
    layout.indexes = 2;
    MenuCore::MenuEditor menu = Menu(layout);
    // A user's selection and a stale command on the title caption.
    menu.GetItemByLabel("CHAPTER 2 J").SetSelected(true);
    MenuCore::HLILayerEditor titleLayer;
    menu.GetItemByLabel("TITLE T").GetHLILayer(titleLayer);
    titleLayer.GetCommands().Append();
    MenuPGC::ResetStyleButtons(page);

    // Read after the reset, which also fills in folders 5 and 6, so the loop covers the new items
    // too.
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    uint32_t links = 0;
    for (uint32_t n = 0; n < items.GetChildCount(); ++n) {
        MenuCore::MenuItemEditor item = items.GetAt(n);
        const std::string label = item.GetLabel();
        int32_t category = 0;
        uint32_t index = 0;
        uint32_t letters = 0;
        MenuTemplate::ParseLabel(label, category, index, &letters);
        if (category == 0) {
            EXPECT_FALSE(item.GetDisabled()) << "background";
            continue;
        }
        EXPECT_TRUE(item.GetDisabled()) << label;
        EXPECT_FALSE(item.GetSelected()) << label;
        MenuCore::HLILayerEditor layer;
        item.GetHLILayer(layer);
        const bool link = (letters & MenuTemplate::kLinkLetter) != 0;
        const bool slot = link && (category == 6 || category == 7);
        // A slot is numbered by the index in its label, so the link item of chapter 3 gets 3.
        // Other items, links of other categories included, must hold 256.
        EXPECT_EQ(layer.GetButtonNumber(), slot ? index : 256u) << label;
        CommandArray commands = layer.GetCommands();
        // Link items end up with exactly one command and the others with none, so commands from
        // before the reset can't linger. The check must stop the test, as the next one reads
        // command 0.
        ASSERT_EQ(commands.GetChildCount(), link ? 1u : 0u) << label;
        if (link) {
            EXPECT_EQ(navproject::At(commands, 0).GetCommandType(), 2u) << label;
            links += slot;
        }
    }
    // Six chapter and six folder link items (folders 5 and 6 made by filling in).
    EXPECT_EQ(links, 12u);
    EXPECT_EQ(Labels(menu).back(), "TITLE T");
}

} // namespace style_buttons_test
