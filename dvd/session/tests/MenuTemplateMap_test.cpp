// The template map of a menu: the label grammar and its writer, button counts, link and caption items,
// extents, caption heights measured over FreeType, links written and cleared, moves and the lock, and
// the map's place as the menu node's cache.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace menu_template_map_test {

// Checks the map that groups a menu's items into buttons by the category and index read from their
// labels, and the operations that work through it. The first fixture parses a menu from short item
// texts and calls MenuTemplate on it directly; the chain fixture puts such a menu into a session
// file, which a menu chain shows, and reaches it through MenuPGC. The map is cached on the menu
// node, so callers share it, and a changed set of items is seen only after the map is invalidated.
// Letters in a label tell link items from caption items.
constexpr uint32_t J = MenuTemplate::kLinkLetter;
constexpr uint32_t T = MenuTemplate::kCaptionLetter;

// A menu parsed from the text of its items ("Label | other keys" per item).
class TemplateMapTest : public ::testing::Test {
protected:
    // Items are named I0, I1 and so on in list order, which later checks rely on. Text after the
    // first bar is pasted in as further keys, and without a bar the whole string is the label.
    // Nothing is escaped, so a label must not contain a double quote. A second call replaces the
    // tree held in `tree`; finish with the earlier editor first.
    MenuCore::MenuEditor Load(const std::vector<std::string>& items) {
        std::string text = "Menu = { MenuItems = [ ";
        for (size_t i = 0; i < items.size(); ++i) {
            const size_t bar = items[i].find('|');
            const std::string label = items[i].substr(0, bar);
            const std::string rest = bar == std::string::npos ? "" : items[i].substr(bar + 1);
            text += "I" + std::to_string(i) + " = { Label = \"" + label + "\"; " + rest + " }";
            text += i + 1 < items.size() ? ", " : " ";
        }
        text += "]; }";
        std::istringstream in(text);
        tree = NodePtr(ParseAVTreeText(in));
        return MenuCore::MenuEditor(
            EditorLocator{tree->AsMultiNode(), tree->AsMultiNode(), AVUndoAccessor(), nullptr});
    }
    NodePtr tree;
};

TEST(TemplateLabels, TheLabelGrammarEdgeByEdge) {
    struct Case {
        std::string label;
        int32_t category;
        uint32_t index;
        uint32_t letters;
    };
    // Letters are bits, with A as bit 0, and lower case is accepted. They are read from a single
    // field, so "NEXT J T" gives J alone unless quotes or brackets hold the field together. X as
    // the index reads as 0xFFFFFFFF, and an index too large for the type is held at 2147483647. An
    // unknown first word gives category 0 and drops the index and letters that follow.
    const Case cases[] = {
        {"ROOT", 2, 0, 0},
        {"TOP", 0, 0, 0},
        {"chapter 2 jt", 6, 2, J | T},
        {"CHAPTER X J", 6, 0xFFFFFFFFu, J},
        {"FOLDER 3", 7, 3, 0},
        {"CHAPTER 12", 6, 12, 0},
        {"CHAPTER 12 ", 6, 12, 0},
        {"BOGUS 1 J", 0, 0, 0},
        {"NEXT J", 4, 0, J},
        {"NEXT  J", 4, 0, 0}, // two spaces: field 2 is empty
        {"NEXT \"J T\" A", 4, 0, J | T},
        {"NEXT (J T) A", 4, 0, J | T},
        {"NEXT <J T>", 4, 0, J | T},
        {"NEXT [J {T A}] B", 4, 0, J | T | 1u},
        {"NEXT \"J T", 4, 0, J | T}, // an unclosed quote keeps the rest together
        {"NEXT J T", 4, 0, J},
        {"CHAPTER 123456789012345678901234567890 J", 6, 2147483647u, J},
    };
    for (const Case& c : cases) {
        // The outputs start with values no case expects, so a parse that left one unwritten, for
        // example on an unknown word, would show up.
        int32_t category = -5;
        uint32_t index = 77;
        uint32_t letters = 99;
        MenuTemplate::ParseLabel(c.label, category, index, &letters);
        EXPECT_EQ(category, c.category) << c.label;
        EXPECT_EQ(index, c.index) << c.label;
        EXPECT_EQ(letters, c.letters) << c.label;
        // The letters output is optional: null is accepted and the category is still delivered.
        MenuTemplate::ParseLabel(c.label, category, index, nullptr);
        EXPECT_EQ(category, c.category) << c.label;
    }
}

TEST(TemplateLabels, FormatLabelRoundTrips) {
    struct Case {
        int32_t category;
        uint32_t index;
        uint32_t letters;
        const char* label;
    };
    // Index 0 and empty letters are left out of the text, as in "TITLE T", and several letters are
    // written as one field, "JT".
    for (const Case& c : {Case{7, 12, J | T, "FOLDER 12 JT"}, Case{1, 0, T, "TITLE T"},
                          Case{6, 0xFFFFFFFFu, J, "CHAPTER X J"}, Case{0, 0, 0, ""}}) {
        EXPECT_EQ(MenuTemplate::FormatLabel(c.category, c.index, c.letters), c.label);
        // Category 0 gives an empty label, which holds nothing to read back.
        if (c.category == 0) continue;
        int32_t category = 0;
        uint32_t index = 0;
        uint32_t letters = 0;
        MenuTemplate::ParseLabel(c.label, category, index, &letters);
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(letters, c.letters);
    }
}

TEST_F(TemplateMapTest, CountsStopAtTheFirstGapAndAtTwenty) {
    MenuCore::MenuEditor menu = Load({"CHAPTER 1 J", "CHAPTER 2 J", "CHAPTER 4 J", "NEXT J"});
    // Counting runs up from index 1 and ends at the missing 3, so CHAPTER 4 is not counted.
    EXPECT_EQ(MenuTemplate::CountButtons(menu, 6), 2u);
    EXPECT_FALSE(MenuTemplate::HasPageButtons(menu)); // (4, 0) alone
    std::vector<std::string> many;
    for (int i = 1; i <= 25; ++i)
        many.push_back("FOLDER " + std::to_string(i) + (i == 3 ? " J|Disabled = true;" : " J"));
    MenuCore::MenuEditor full = Load(many);
    EXPECT_EQ(MenuTemplate::CountButtons(full, 7), 20u);
    // A disabled button is no gap: folder 3 still counts towards the 20 and is only left out of
    // the enabled count, 20 - 1 = 19.
    EXPECT_EQ(MenuTemplate::CountEnabledButtons(full, 7), 19u);
    EXPECT_FALSE(MenuTemplate::IsButtonEnabled(full, 7, 3));
    MenuTemplate::EnableButton(full, 7, 3);
    EXPECT_EQ(MenuTemplate::CountEnabledButtons(full, 7), 20u);
    MenuTemplate::DisableCategory(full, 7);
    EXPECT_EQ(MenuTemplate::CountEnabledButtons(full, 7), 0u);
}

TEST_F(TemplateMapTest, TheLaterLinkItemSuppliesTheCommandsAndEveryItemIsKept) {
    MenuCore::MenuEditor menu =
        Load({"NEXT J|HLILayer = { Commands = [ a = { } ]; };",
              "NEXT J|HLILayer = { Commands = [ a = { }, b = { } ]; };", "NEXT", "PREVIOUS J", "a picture"});
    MenuTemplate::TemplateMap& map = MenuTemplate::GetTemplateMap(menu);
    MenuTemplate::TemplateButton& next = map.GetButton({4, 0});
    // All three NEXT items share the key (4, 0). I2 has no J, so the last item that can supply the
    // link is I1 with its two commands; I0's single command is not merged in.
    EXPECT_EQ(next.items.size(), 3u);
    EXPECT_EQ(next.linkItem.GetName(), "I1");
    EXPECT_EQ(next.commands.GetChildCount(), 2u);
    EXPECT_EQ(map.GetButton({0, 0}).items.size(), 1u); // no button: key (0, 0)
    EXPECT_TRUE(MenuTemplate::HasPageButtons(menu));
    try {
        // Looking up an absent button throws; it does not add an empty one to the map.
        map.GetButton({6, 1});
        ADD_FAILURE() << "an absent button";
    } catch (const std::range_error& error) {
        EXPECT_EQ(std::string(error.what()), "Button category not available.");
    }
    // The map is the node's cache: asked again, the same map.
    EXPECT_EQ(&MenuTemplate::GetTemplateMap(menu), &map);
}

TEST_F(TemplateMapTest, AForeignCacheIsRefused) {
    MenuCore::MenuEditor menu = Load({"NEXT J"});
    menu.SetCache(new PGCCache());
    try {
        // A cache of another type on the node is reported as an error and not replaced by a
        // template map.
        MenuTemplate::GetTemplateMap(menu);
        ADD_FAILURE() << "a foreign cache";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Could not set MenuEditor cache.");
    }
}

TEST_F(TemplateMapTest, ExtentsOfCaptionsAndAnchors) {
    const std::string bounds = "|Bounds = { Left = 0.1; Top = 0.2; Right = 0.6; Bottom = 0.5; };";
    MenuCore::MenuEditor menu =
        Load({"TITLE T" + bounds, "CHAPTER 1 T" + bounds,
              "CHAPTER 2 J|Bounds = { Left = 0.2; Top = 0.2; Right = 0.4; Bottom = 0.6; };",
              "CHAPTER 2|Bounds = { Left = 0.5; Top = 0.7; Right = 0.6; Bottom = 0.9; };"});
    const auto expectRect = [](const DoubleRect& r, double x, double y, double w, double h) {
        EXPECT_NEAR(r.x, x, 1e-12);
        EXPECT_NEAR(r.y, y, 1e-12);
        EXPECT_NEAR(r.width, w, 1e-12);
        EXPECT_NEAR(r.height, h, 1e-12);
    };
    // The caption's box is 0.5 by 0.3, yet the extent keeps only its corner: the size is 0.4 by
    // 0.14 for the title and 0.4 by 0.08 for a chapter caption.
    expectRect(MenuTemplate::GetButtonExtent(menu, 1, 0), 0.1, 0.2, 0.4, 0.14);
    expectRect(MenuTemplate::GetButtonExtent(menu, 6, 1), 0.1, 0.2, 0.4, 0.08);
    // Without a caption the extent is the union of the item boxes: from (0.2, 0.2) to (0.6, 0.9),
    // which is 0.4 by 0.7.
    expectRect(MenuTemplate::GetButtonExtent(menu, 6, 2), 0.2, 0.2, 0.4, 0.7);
    // An absent button gives an empty rectangle here, where GetButton would throw.
    expectRect(MenuTemplate::GetButtonExtent(menu, 6, 9), 0, 0, 0, 0);
    // The anchor is the centre of the link item alone, (0.3, 0.4); the item without letters does
    // not shift it.
    const DoublePoint anchor = MenuTemplate::GetButtonAnchor(menu, 6, 2);
    EXPECT_NEAR(anchor.x, 0.3, 1e-12);
    EXPECT_NEAR(anchor.y, 0.4, 1e-12);
    // The same extent with its corner measured from the anchor: 0.2 - 0.3 = -0.1 and 0.2 - 0.4 =
    // -0.2.
    expectRect(MenuTemplate::GetButtonExtentFromAnchor(menu, 6, 2), -0.1, -0.2, 0.4, 0.7);
    EXPECT_EQ(MenuTemplate::GetButtonAnchor(menu, 1, 0).x, 0.0); // no link item
}

TEST_F(TemplateMapTest, MovingIgnoresTheLockAndCaptionsHonourIt) {
    MenuCore::MenuEditor menu =
        Load({"CHAPTER 1 J|locked = true; Bounds = { Left = 0.2; Top = 0.2; Right = 0.4; Bottom = 0.4; };",
              "CHAPTER 1 T|locked = true; Bounds = { Left = 0.2; Top = 0.4; Right = 0.4; Bottom = 0.5; }; "
              "TextLayer = { On = true; Text = \"old\"; };"});
    // The point is the new place of the anchor. The link item's centre goes from (0.3, 0.3) to
    // (0.5, 0.5), and the same shift of 0.2 applies to the caption, taking its top from 0.4 to
    // 0.6.
    MenuTemplate::MoveButton(DoublePoint{0.5, 0.5}, menu, 6, 1);
    const DoubleRect moved = menu.GetMenuItem(0).GetBounds();
    EXPECT_NEAR(moved.x, 0.4, 1e-12);
    EXPECT_NEAR(moved.y, 0.4, 1e-12);
    EXPECT_NEAR(menu.GetMenuItem(1).GetBounds().y, 0.6, 1e-12);
    MenuCore::MenuItemEditor caption = menu.GetMenuItem(1);
    const uint32_t notified = caption.GetNotifyID();
    MenuTemplate::SetButtonText(u"new", menu, 6, 1);
    EXPECT_EQ(MenuTemplate::GetButtonText(menu, 6, 1), u"old");
    // The notify ID advances although the lock kept the old text, so a changed ID does not prove
    // that the caption changed.
    EXPECT_EQ(caption.GetNotifyID(), notified + 1);
    MenuTemplate::SetButtonTextUserEdited(true, menu, 6, 1);
    EXPECT_FALSE(MenuTemplate::IsButtonTextUserEdited(menu, 6, 1));
}

TEST_F(TemplateMapTest, CaptionHeightsAreTheMeasuredTextsOver540) {
    const std::string font = "TextLayer = { On = true; Font = { Face = \"DejaVu Sans\"; Size = 24; }; };";
    MenuCore::MenuEditor menu =
        Load({"CHAPTER 1 T|Bounds = { Left = 0.1; Top = 0.1; Right = 0.9; Bottom = 0.15; }; " + font,
              "CHAPTER 2 T|Bounds = { Left = 0.1; Top = 0.3; Right = 0.2; Bottom = 0.35; }; " + font});
    const std::u16string text = u"Chapter one of the long caption";
    // Setting the text also refits the height of the item's box to the wrapped text. The two
    // captions differ only in box width, 0.8 against 0.1, so any difference in height comes from
    // wrapping.
    MenuTemplate::SetButtonText(text, menu, 6, 1);
    MenuTemplate::SetButtonText(text, menu, 6, 2);
    const DoubleRect wide = menu.GetMenuItem(0).GetBounds();
    const DoubleRect narrow = menu.GetMenuItem(1).GetBounds();
    EXPECT_EQ(MenuTemplate::GetButtonText(menu, 6, 1), text);
    EXPECT_NEAR(wide.x, 0.1, 1e-12);
    EXPECT_NEAR(wide.width, 0.8, 1e-12);
    // One line of a 24-point face is some tens of pixels of 540; the narrow box wraps it into more.
    EXPECT_GT(wide.height * 540, 15.0);
    EXPECT_LT(wide.height * 540, 80.0);
    EXPECT_GT(narrow.height, wide.height * 1.5);
}

TEST_F(TemplateMapTest, LinksAreWrittenAndClearedOnTheFirstCommand) {
    MenuCore::MenuEditor menu =
        Load({"FOLDER 1 J|HLILayer = { Commands = [ a = { components = { commandType = 3; "
              "specificCommand = 2147483647; mainDestination = \"pgc1\"; }; } ]; };",
              "FOLDER 2 J"});
    // The existing first command is rewritten in place: the count stays 1, the type and specific
    // command are replaced, and the old destination "pgc1" is emptied.
    MenuTemplate::ClearButtonLink(menu, 7, 1);
    CommandArray commands = MenuTemplate::GetButtonCommands(menu, 7, 1);
    ASSERT_EQ(commands.GetChildCount(), 1u);
    ComponentsEditor cleared = commands.GetAt(0).GetComponents();
    EXPECT_EQ(cleared.GetCommandType(), 2u);
    EXPECT_EQ(cleared.GetSpecificCommand(), 1u);
    EXPECT_EQ(cleared.GetLinkSIns(), 5u);
    EXPECT_EQ(cleared.GetMainDestination(), "");
    // An empty list gets its command first.
    MenuTemplate::ClearButtonLink(menu, 7, 2);
    EXPECT_EQ(MenuTemplate::GetButtonCommands(menu, 7, 2).GetChildCount(), 1u);
    // The slot interface through the installed factory sees the same buttons.
    const MenuTemplate::Factory previous = MenuTemplate::InstallFactory(nullptr);
    InstallTemplateMapFactory();
    EXPECT_TRUE(MenuTemplate::ForMenu(menu)->HasSlot(7, 2));
    EXPECT_FALSE(MenuTemplate::ForMenu(menu)->HasSlot(7, 3));
    (void)MenuTemplate::InstallFactory(previous);
}

} // namespace menu_template_map_test

namespace menu_template_chain_test {

// A project with one menu chain whose highlight track shows a menu session file of the given items.
class TemplateChainTest : public menu_template_map_test::TemplateMapTest {
protected:
    // Run this before Menu() or any use of `chain` or `title`. The parsed items go into the menu
    // of a new session file entry, and the chain's highlight segment refers to that entry by name,
    // which is the path MenuPGC takes from the chain to the menu.
    void Make(const std::vector<std::string>& items) {
        MenuCore::MenuEditor parsed = Load(items);
        SFEditor entry = p.root.AddSessionFileEntry();
        entry.SetSFType(static_cast<DravelCore::SFType>(1));
        MenuCore::MenuEditor menu;
        entry.GetMenu(menu);
        menu.AssignTree(parsed.GetNode());
        chain = p.root.AppendPGC();
        chain.SetDomainType(3);
        chain.InsertTrackOfType(4, true).AppendSegment().GetStreamRef().SetSFRef(entry.GetName());
        title = p.root.AppendPGC();
        title.SetDomainType(4);
        title.InsertEntryPointAt(0);
    }
    // Looks the menu up through the chain again, so the editor is bound to the same menu that the
    // MenuPGC calls work on.
    MenuCore::MenuEditor Menu() {
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(chain, menu);
        return menu;
    }
    navproject::Project p;
    PGCEditor chain;
    PGCEditor title;
};

TEST_F(TemplateChainTest, ChainTwinsReachTheMenuOfTheChain) {
    Make({"CHAPTER 1 J|ThumbLayer = { StreamPos = 2.5; UserEditedSreamPos = true; };", "TITLE T", "NEXT J",
          "PREVIOUS J"});
    EXPECT_TRUE(MenuPGC::HasButton(chain, 6, 1));
    EXPECT_TRUE(MenuPGC::HasPageButtons(chain));
    // A title has no menu to look in; the answer is false and not an exception.
    EXPECT_FALSE(MenuPGC::HasPageButtons(title));
    bool edited = false;
    EXPECT_EQ(MenuPGC::GetChapterThumbPosition(chain, 1, edited), 2.5);
    EXPECT_TRUE(edited);
    // Chapter 2 does not exist. The position falls back to 0 and `edited` is written as well,
    // clearing the true left by the call before.
    EXPECT_EQ(MenuPGC::GetChapterThumbPosition(chain, 2, edited), 0.0);
    EXPECT_FALSE(edited);
    MenuCore::MenuItemEditor link;
    MenuPGC::GetChapterLinkItem(chain, 1, link);
    const uint32_t notified = link.GetNotifyID();
    MenuPGC::SetChapterThumbPosition(7.0, false, chain, 1);
    EXPECT_EQ(MenuPGC::GetChapterThumbPosition(chain, 1, edited), 7.0);
    EXPECT_FALSE(edited);
    // Writing the position and the flag together advances the link item's notify ID once, not once
    // per value.
    EXPECT_EQ(link.GetNotifyID(), notified + 1);
    MenuCore::MenuItemEditor caption;
    EXPECT_TRUE(MenuPGC::GetTitleTextItem(chain, caption));
    EXPECT_EQ(caption.GetLabel(), "TITLE T");
    // Links to a chain and back.
    MenuPGC::SetButtonLinkToPGC(title, chain, 4, 0);
    std::string mainDestination;
    std::string subDestination;
    MenuPGC::GetButtonDestination(mainDestination, subDestination, chain, 4, 0);
    EXPECT_EQ(mainDestination, title.GetName());
    EXPECT_EQ(subDestination, "");
    EntryPointEditor entry = title.GetEntryPointAt(0);
    // The second link replaces the first on the same button: the main destination had no sub
    // destination with it before, and now the entry point's name fills it.
    MenuPGC::SetButtonLinkToEntryPoint(title, entry, chain, 4, 0);
    MenuPGC::GetButtonDestination(mainDestination, subDestination, chain, 4, 0);
    EXPECT_EQ(subDestination, entry.GetName());
    // The highlight number 3 ends up in the first command of the (5, 0) button, next to the link
    // itself.
    MenuPGC::SetButtonLinkWithHighlight(title, 3, chain, 5, 0);
    MenuCore::MenuEditor menu = Menu();
    EXPECT_EQ(MenuTemplate::GetButtonCommands(menu, 5, 0).GetAt(0).GetComponents().GetSetSysHL_BTNN(), 3u);
}

TEST_F(TemplateChainTest, FontsSkipLockedItemsButNotTheirAlignment) {
    Make({"CHAPTER 1 T|TextLayer = { On = true; Text = \"a\"; Font = { Face = \"Old\"; Size = 10; }; };",
          "CHAPTER 2 T|locked = true; TextLayer = { On = true; Text = \"b\"; Font = { Face = \"Old\"; Size = "
          "10; }; };"});
    MenuCore::MenuEditor menu = Menu();
    MenuCore::HSLEditor colour = menu.GetMenuItem(0).GetTextColor();
    // kAnyIndex applies the call to every caption of category 6, so one call reaches both the
    // unlocked chapter 1 and the locked chapter 2. The locked one keeps its face and size but
    // takes alignment 2.
    MenuPGC::SetButtonFont(0, 0, "DejaVu Sans", 30, 0, colour, 0x02 | 0x04, 2, chain, 6,
                           MenuTemplate::kAnyIndex);
    uint32_t script = 0, charSet = 0, size = 0, style = 0, alignment = 0;
    std::string face;
    MenuPGC::GetButtonFont(chain, 6, 1, script, charSet, face, size, style, colour, alignment);
    EXPECT_EQ(face, "DejaVu Sans");
    EXPECT_EQ(size, 30u);
    EXPECT_EQ(alignment, 2u);
    MenuPGC::GetButtonFont(chain, 6, 2, script, charSet, face, size, style, colour, alignment);
    EXPECT_EQ(face, "Old");
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(alignment, 2u);
    // Chapter 3 is absent, and the getter then leaves its outputs as they were; a caller has to
    // preset them.
    face = "untouched";
    MenuPGC::GetButtonFont(chain, 6, 3, script, charSet, face, size, style, colour, alignment);
    EXPECT_EQ(face, "untouched");
}

TEST_F(TemplateChainTest, AnInvalidatedMapIsBuiltAgain) {
    Make({"FOLDER 1 J"});
    // This first query builds the map. Without it the map would be built after the append below,
    // and the stale answer could not be seen.
    EXPECT_FALSE(MenuPGC::HasButton(chain, 7, 2));
    MenuCore::MenuEditor menu = Menu();
    menu.GetMenuItems().Append().SetLabel("FOLDER 2 J");
    EXPECT_FALSE(MenuPGC::HasButton(chain, 7, 2)); // the map is not updated by item changes
    MenuPGC::InvalidateTemplateMap(chain);
    EXPECT_TRUE(MenuPGC::HasButton(chain, 7, 2));
    EXPECT_EQ(MenuPGC::CountButtons(chain, 7), 2u);
}

// A project with a background still (720 x 480), a subpicture stream framed at (180, 120) to
// (900, 360), and a menu entry whose background item shows the still (or nothing).
TEST(SubpictureOverlay, TheStreamsFramePlacedWithinTheBackgroundsAsFractions) {
    const auto stream = [](const char* id, const char* kind, const char* frame) {
        return std::string(
                   "{ SFType = 0; session = { CurrentVersion = 6; StreamFileArray = [ a = { StreamInfo = { "
                   "UniqueID = ") +
               id + "; StreamClassType = " + kind + "; FrameRect = { " + frame + " } } } ] } }";
    };
    // The entries are named bg, spu and m, and the calls below refer to them by those names and by
    // the stream IDs 1 and 2. I0 is the item that takes the overlay; `background` adds its image
    // layer or nothing.
    const auto project = [&](const std::string& background, bool locked) {
        return "DR = { sessionFiles = { bg = " +
               stream("1", "131081", "Left = 0; Top = 0; Right = 720; Bottom = 480") +
               "; spu = " + stream("2", "262144", "Left = 180; Top = 120; Right = 900; Bottom = 360") +
               "; m = { SFType = 1; menu = { locked = " + (locked ? "true" : "false") +
               "; MenuItems = [ I0 = { Bounds = { Left = 0.2; Top = 0.2; Right = 0.4; Bottom = 0.4 }; " +
               background + " }, I1 = { Label = \"x\" } ] } } } }";
    };
    for (const bool withBackground : {true, false}) {
        SCOPED_TRACE(withBackground);
        navproject::Project p(project(
            withBackground ? "ImageLayer = { Stream = { SFRef = \"bg\"; StreamID = 1 } };" : "", false));
        MenuCore::MenuEditor menu;
        p.root.GetSessionFileByName("m").GetMenu(menu);
        ASSERT_TRUE(MenuTemplate::SetSubpictureOverlay(menu, "spu", 2, false));
        MenuCore::MenuItemEditor item = menu.GetMenuItem(0);
        // The item's box is widened from its 0.2 to 0.4 square to the whole menu, so the fractions
        // of the sub rectangle relate to the full picture.
        const DoubleRect bounds = item.GetBounds();
        EXPECT_NEAR(bounds.x, 0.0, 1e-9);
        EXPECT_NEAR(bounds.width, 1.0, 1e-9);
        EXPECT_NEAR(bounds.height, 1.0, 1e-9);
        MenuCore::SubpictureLayerEditor layer;
        item.GetSubpictureLayer(layer);
        EXPECT_TRUE(layer.GetOn());
        EXPECT_EQ(layer.GetSource(), 4u);
        StreamRefEditor shown;
        layer.GetStream(shown);
        EXPECT_EQ(shown.GetSFRef(), "spu");
        EXPECT_EQ(shown.GetStreamID(), 2u);
        MenuCore::SubRectEditor rect;
        layer.GetSubRect(rect);
        // Over the 720 x 480 still: 180 / 720 = 0.25, 120 / 480 = 0.25 and 360 / 480 = 0.75, while
        // 900 / 720 = 1.25 is held at 1. With no background to measure against, the overlay fills
        // the whole area.
        const double expected[4] = {withBackground ? 0.25 : 0.0, withBackground ? 0.25 : 0.0, 1.0,
                                    withBackground ? 0.75 : 1.0};
        EXPECT_NEAR(rect.GetLeft(), expected[0], 1e-9);
        EXPECT_NEAR(rect.GetTop(), expected[1], 1e-9);
        EXPECT_NEAR(rect.GetRight(), expected[2], 1e-9);
        EXPECT_NEAR(rect.GetBottom(), expected[3], 1e-9);
    }
    navproject::Project locked(project("", true));
    MenuCore::MenuEditor menu;
    locked.root.GetSessionFileByName("m").GetMenu(menu);
    // A locked menu refuses the overlay before anything is written: the layer stays off and the
    // box keeps its left edge at 0.2. Passing true as the last argument goes past the lock.
    EXPECT_FALSE(MenuTemplate::SetSubpictureOverlay(menu, "spu", 2, false));
    EXPECT_FALSE(menu.GetMenuItem(0).IsSubpictureLayerOn());
    EXPECT_NEAR(menu.GetMenuItem(0).GetBounds().x, 0.2, 1e-9);
    EXPECT_TRUE(MenuTemplate::SetSubpictureOverlay(menu, "spu", 2, true));
    EXPECT_TRUE(menu.GetMenuItem(0).IsSubpictureLayerOn());
}

} // namespace menu_template_chain_test
