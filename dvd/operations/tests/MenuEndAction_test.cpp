// A chain's end action (hold, run-on, plain) set and read back, unchanged when set again, and the
// loop command of a menu's first entry point.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/formats/TreeText.h"

namespace menu_end_action_test {

// A menu "M" and a title "T", each with a 10 s video segment from 0 and entry points at 0 and 4 s.
const char* const kEndActionProject = R"(DR = { PGC = [ M = { domain = "VMGM";
        entryPoint = [ m0 = { }, m1 = { pgcRelativeTime = 4.0 } ];
        track = [ v = { trackType = "VIDEO"; Stream = [ s = { pgcRelativeStartTime = 0.0;
                        pgcRelativePlayTime = 10.0 } ] } ] },
    T = { domain = "VTS"; entryPoint = [ t0 = { }, t1 = { pgcRelativeTime = 4.0 } ];
        track = [ w = { trackType = "VIDEO"; Stream = [ u = { pgcRelativeStartTime = 0.0;
                        pgcRelativePlayTime = 10.0 } ] } ] } ] })";

class MenuEndActionTest : public ::testing::Test {
protected:
    std::string Text() {
        std::ostringstream out;
        out << *project.root.GetPGCArray().GetNode();
        return out.str();
    }
    navproject::Project project{kEndActionProject, true};
};

TEST_F(MenuEndActionTest, KindsReadBackAndSettingTheSameAgainChangesNothing) {
    PGCEditor menu = project.Chain("T");
    double extra = -1.0;
    SetMenuEndAction(menu, 0, 0.0);
    EXPECT_EQ(GetMenuEndAction(menu, extra), 0u);
    EXPECT_DOUBLE_EQ(extra, 0.0);
    const std::string held = Text();
    SetMenuEndAction(menu, 0, 0.0);
    EXPECT_EQ(Text(), held);
    SetMenuEndAction(menu, 1, 5.0);
    EXPECT_EQ(GetMenuEndAction(menu, extra), 1u);
    EXPECT_NEAR(extra, 5.0, 1e-9);
    const std::string runOn = Text();
    SetMenuEndAction(menu, 1, 5.0);
    EXPECT_EQ(Text(), runOn);
    SetMenuEndAction(menu, 2, 0.0);
    EXPECT_EQ(GetMenuEndAction(menu, extra), 2u);
    EXPECT_DOUBLE_EQ(extra, 0.0);
}

TEST_F(MenuEndActionTest, TheLoopCommandLinksTheFirstEntryPointToItself) {
    PGCEditor menu = project.Chain("M");
    SetMenuLoopCommand(menu);
    SetMenuLoopCommand(menu);
    CommandArray cells = menu.GetEntryPointAt(0).GetCellCommandArray();
    ASSERT_EQ(cells.GetCount(), 1u);
    ComponentsEditor link = cells.GetAt(0).GetComponents();
    // command type, specific command, main and sub-destination
    EXPECT_EQ(std::to_string(link.GetCommandType()) + " " + std::to_string(link.GetSpecificCommand()) + " " +
                  link.GetMainDestination() + " " + link.GetSubDestination(),
              "3 2147483647 M m0");
    ClearFirstEntryCellCommands(menu);
    EXPECT_EQ(menu.GetEntryPointAt(0).GetCellCommandArray().GetCount(), 0u);
}

} // namespace menu_end_action_test
