// The entry menu of first play: one title-set menu marked, the Title, Menu and Chapter keys linked to
// it; and the rules of a movie's end action to a menu button.
#include "dvd/session/streams/EntryMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace entry_menu_test {

// Title-set menus A (the entry so far) and B, video-manager menu V, movie T with an end link and U
// without; the Title key list holds a second command that must stay.
class EntryMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        tree = roottest::ReadProject("DR = { RemoteCommand = { TitleCommand = [ a = { components = { "
                                     "commandType = 3; specificCommand = "
                                     "2147483647; mainDestination = \"T\"; subDestination = \"t0\"; }; }, b "
                                     "= { components = { commandType "
                                     "= 2; }; } ]; }; PGC = [ A = { domain = \"VTSM\"; entryType = true; }, "
                                     "B = { domain = \"VTSM\"; }, V "
                                     "= { domain = \"VMGM\"; }, T = { domain = \"VTS\"; PostCommand = [ p = "
                                     "{ components = { commandType = "
                                     "3; }; } ]; }, U = { domain = \"VTS\"; } ]; }");
        ASSERT_TRUE(tree);
        root = DREditor(tree->AsMultiNode(), AVUndoAccessor());
    }
    std::string Marks() {
        std::string marks;
        for (const char* name : {"A", "B", "V"}) marks += root.GetPGCByName(name).GetEntryType() ? "1" : "0";
        return marks;
    }
    // "main/sub" of the list's first command, with the list's size.
    std::string Key(uint32_t list) {
        CommandEditor command;
        RemoteCommandEditor remote = root.GetRemoteCommand();
        CommandLinks::GetRCKeyCommand(remote, list, command);
        if (!command.IsValid()) return "none";
        std::string sub;
        return CommandLinks::GetDestinations(command, sub) + "/" + sub;
    }

    NodePtr tree;
    DREditor root;
};

TEST_F(EntryMenuTest, BindingMarksOneMenuAndLinksTheThreeKeys) {
    PGCEditor b = root.GetPGCByName("B");
    EXPECT_EQ(&EntryMenu::BindEntryMenu(root, b), &b);
    EXPECT_EQ(Marks(), "010");
    for (uint32_t list : {0u, 1u, 5u}) EXPECT_EQ(Key(list), "B/") << list;
    EXPECT_EQ(root.GetRemoteCommand().GetTitleCommandArray().GetCount(), 2u);
    EXPECT_EQ(root.GetRemoteCommand().GetRootCommandArray().GetCount(), 1u);
    // Binding again rewrites the same first commands; a video-manager menu leaves none marked.
    PGCEditor v = root.GetPGCByName("V");
    EntryMenu::BindEntryMenu(root, v);
    EXPECT_EQ(Marks(), "000");
    for (uint32_t list : {0u, 1u, 5u}) EXPECT_EQ(Key(list), "V/") << list;
    EXPECT_EQ(root.GetRemoteCommand().GetChapterCommandArray().GetCount(), 1u);
}

TEST_F(EntryMenuTest, EndActionButtonRules) {
    PGCEditor t = root.GetPGCByName("T"), u = root.GetPGCByName("U"), a = root.GetPGCByName("A"), none;
    const struct {
        PGCEditor* movie;
        uint32_t button;
        int32_t code;
    } rows[] = {
        {&none, 1, -43028}, {&a, 1, -43002}, {&t, 0, -43029}, {&t, 37, -43029},
        {&t, 1, 0},         {&t, 36, 0},     {&u, 5, -43017}, {&u, 0, -43029},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EntryMenu::CheckEndActionButton(*row.movie, row.button), row.code) << row.button;
}

} // namespace entry_menu_test
