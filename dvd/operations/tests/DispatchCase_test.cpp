// Tests of the dispatcher case, the numbered command components and the overflow menu program chains.
#include <gtest/gtest.h>

#include <utility>

#include "dvd/model/CommandEditor.h"
#include "dvd/operations/DispatchCase.h"
#include "dvd/operations/NumberedComponents.h"
#include "dvd/operations/OverflowMenuPGC.h"
#include "dvd/session/tests/NavProject.h"

namespace dispatchcase_test {

TEST(DispatchCase, StartsEmptyAndCopiesAreIndependent) {
    navproject::Project project; // registers the editor classes
    DispatchCase original(7);
    EXPECT_EQ(original.GetKey(), 7);
    EXPECT_EQ(original.GetCommands().GetChildCount(), 0u);
    original.GetCommands().Append().GetComponents().SetCommandType(4);

    DispatchCase copy(original);
    copy.GetCommands().Append();
    copy.GetCommands().GetAt(0).GetComponents().SetCommandType(2);
    EXPECT_EQ(copy.GetKey(), 7);
    EXPECT_EQ(original.GetCommands().GetChildCount(), 1u);
    EXPECT_EQ(original.GetCommands().GetAt(0).GetComponents().GetCommandType(), 4u);
    EXPECT_EQ(copy.GetCommands().GetChildCount(), 2u);

    DispatchCase assigned(1);
    assigned = copy;
    copy.GetCommands().EraseChildAt(0);
    EXPECT_EQ(assigned.GetKey(), 7);
    ASSERT_EQ(assigned.GetCommands().GetChildCount(), 2u);
    EXPECT_EQ(assigned.GetCommands().GetAt(0).GetComponents().GetCommandType(), 2u);
    // New commands get distinct names inside the case.
    EXPECT_NE(assigned.GetCommands().GetAt(0).GetName(), assigned.GetCommands().GetAt(1).GetName());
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
    SRPEditor srp = project.MenuSRP("V1", 0x656E, setMenu.GetName());
    ASSERT_TRUE(srp.IsValid());
    EXPECT_EQ(srp.GetMenuID(), 3u);
    EXPECT_EQ(setMenu.GetEntryPointCount(), 1u);

    PGCEditor managerMenu;
    AddOverflowManagerMenuPGC(project.root, managerMenu);
    EXPECT_EQ(managerMenu.GetDomain(), "VMGM");
    EXPECT_FALSE(managerMenu.GetEntryType());
    srp = project.MenuSRP("", 0x656E, managerMenu.GetName());
    ASSERT_TRUE(srp.IsValid());
    EXPECT_EQ(srp.GetMenuID(), 2u);
    EXPECT_EQ(project.root.GetPGCCount(), 2u);
}

} // namespace dispatchcase_test
