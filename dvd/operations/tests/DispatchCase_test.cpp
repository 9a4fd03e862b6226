// Tests of the dispatcher case, the numbered command components and the overflow menu program chains.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/operations/compilation/DispatchCase.h"
#include "dvd/operations/compilation/OverflowMenuPGC.h"
#include "dvd/operations/engine/NumberedComponents.h"
#include "dvd/session/tests/NavProject.h"

namespace dispatchcase_test {

// Each copy is followed by an edit to one side and a check of the other, so a command tree shared
// by two cases would show up as a wrong count or type.
TEST(DispatchCase, StartsEmptyAndCopiesAreIndependent) {
    navproject::Project project; // registers the editor classes
    DispatchCase original(7);
    EXPECT_EQ(original.GetKey(), 7);
    EXPECT_EQ(original.GetCommands().GetChildCount(), 0u);
    original.GetCommands().Append().GetComponents().SetCommandType(4);

    // The copy begins with the one command of type 4; it then gains a second and its first becomes
    // type 2, while the original must still hold one command of type 4.
    DispatchCase copy(original);
    copy.GetCommands().Append();
    copy.GetCommands().GetAt(0).GetComponents().SetCommandType(2);
    EXPECT_EQ(copy.GetKey(), 7);
    EXPECT_EQ(original.GetCommands().GetChildCount(), 1u);
    EXPECT_EQ(original.GetCommands().GetAt(0).GetComponents().GetCommandType(), 4u);
    EXPECT_EQ(copy.GetCommands().GetChildCount(), 2u);

    // The target has its own key and an empty tree, and assignment must replace both. Erasing from
    // the source afterwards leaves it one command, while the target must keep two.
    DispatchCase assigned(1);
    assigned = copy;
    copy.GetCommands().EraseChildAt(0);
    EXPECT_EQ(assigned.GetKey(), 7);
    ASSERT_EQ(assigned.GetCommands().GetChildCount(), 2u);
    EXPECT_EQ(assigned.GetCommands().GetAt(0).GetComponents().GetCommandType(), 2u);
    // New commands get distinct names inside the case.
    EXPECT_NE(assigned.GetCommands().GetAt(0).GetName(), assigned.GetCommands().GetAt(1).GetName());
}

// Moves hand the tree over: containers that insert or erase move their elements instead of cloning
// every command tree.
static_assert(std::is_nothrow_move_constructible_v<DispatchCase>);
// Vector erase shifts later elements down by move assignment, while growth uses the move
// constructor, and for copyable types only when it is noexcept; hence both are asserted.
static_assert(std::is_nothrow_move_assignable_v<DispatchCase>);
static_assert(std::is_nothrow_move_constructible_v<NumberedComponents>);
static_assert(std::is_nothrow_move_assignable_v<NumberedComponents>);

TEST(DispatchCase, MovesKeepTheTreeAndErasingKeepsTheOthers) {
    navproject::Project project;
    DispatchCase original(7);
    original.GetCommands().Append().GetComponents().SetCommandType(4);
    // The node's address identifies the tree: a clone would have equal contents but another
    // address. Moved-from objects are not read again.
    const AVTreeMultiNode* tree = original.GetCommands().GetNode();

    DispatchCase moved(std::move(original));
    EXPECT_EQ(moved.GetKey(), 7);
    EXPECT_EQ(moved.GetCommands().GetNode(), tree);
    DispatchCase assigned(1);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetKey(), 7);
    EXPECT_EQ(assigned.GetCommands().GetNode(), tree);
    EXPECT_EQ(assigned.GetCommands().GetAt(0).GetComponents().GetCommandType(), 4u);

    // Erasing key 1 shifts keys 2 and 3 down one place, so the case with key 3 goes from index 2
    // to index 1 and must bring its node along.
    std::vector<DispatchCase> cases;
    for (int32_t key = 1; key <= 3; ++key) cases.emplace_back(key);
    const AVTreeMultiNode* last = cases[2].GetCommands().GetNode();
    cases.erase(cases.begin());
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[1].GetKey(), 3);
    EXPECT_EQ(cases[1].GetCommands().GetNode(), last);

    // The same check for the numbered type, through both move construction and move assignment
    // over an object that already has number 9.
    NumberedComponents components(5);
    components.GetComponents().SetMainDestination("menu");
    const AVTreeMultiNode* node = components.GetComponents().GetNode();
    NumberedComponents taken(std::move(components));
    EXPECT_EQ(taken.GetNumber(), 5);
    EXPECT_EQ(taken.GetComponents().GetNode(), node);
    NumberedComponents given(9);
    given = std::move(taken);
    EXPECT_EQ(given.GetNumber(), 5);
    EXPECT_EQ(given.GetComponents().GetMainDestination(), "menu");
}

TEST(NumberedComponents, CopiesAreIndependentAndStartAtDefaults) {
    navproject::Project project;
    NumberedComponents first(3);
    EXPECT_EQ(first.GetComponents().GetCommandType(), 0u);
    EXPECT_EQ(first.GetComponents().GetMainDestination(), "");
    first.GetComponents().SetCommandType(2);
    first.GetComponents().SetMainDestination("menu");

    NumberedComponents second(first);
    second.GetComponents().SetMainDestination("title");
    second.SetNumber(4);
    EXPECT_EQ(first.GetComponents().GetMainDestination(), "menu");
    EXPECT_EQ(second.GetComponents().GetCommandType(), 2u);
    EXPECT_EQ(first.GetNumber(), 3);

    // The assignment takes number 4, type 2 and "title"; the later change of the source to type 5
    // must not reach it.
    NumberedComponents third(9);
    third = second;
    second.GetComponents().SetCommandType(5);
    EXPECT_EQ(third.GetNumber(), 4);
    EXPECT_EQ(third.GetComponents().GetCommandType(), 2u);
    EXPECT_EQ(third.GetComponents().GetMainDestination(), "title");
}

TEST(OverflowMenuPGC, PlacedAsOrdinaryEnglishMenus) {
    navproject::Project project("DR = { VTS = [ V1 = { } ] }");
    PGCEditor setMenu;
    AddOverflowTitleSetMenuPGC(project.root, "V1", setMenu);
    EXPECT_EQ(setMenu.GetDomain(), "VTSM");
    EXPECT_FALSE(setMenu.GetEntryType());
    EXPECT_EQ(setMenu.GetVtsIDReference(), "V1");
    // The language code 0x656E is "en" in ASCII. Looking the menu up by its own name proves that
    // it was entered in the title set's menu table.
    SRPEditor srp = project.MenuSRP("V1", 0x656E, setMenu.GetName());
    ASSERT_TRUE(srp.IsValid());
    EXPECT_EQ(srp.GetMenuID(), 3u);
    EXPECT_EQ(setMenu.GetEntryPointCount(), 1u);

    PGCEditor managerMenu;
    AddOverflowManagerMenuPGC(project.root, managerMenu);
    EXPECT_EQ(managerMenu.GetDomain(), "VMGM");
    EXPECT_FALSE(managerMenu.GetEntryType());
    // An empty title set name selects the manager's menus here.
    srp = project.MenuSRP("", 0x656E, managerMenu.GetName());
    ASSERT_TRUE(srp.IsValid());
    EXPECT_EQ(srp.GetMenuID(), 2u);
    // The project text declares no program chains, so two means that each call added exactly one.
    EXPECT_EQ(project.root.GetPGCCount(), 2u);
}

} // namespace dispatchcase_test
