// Deleting movies and menus: buttons, remote keys and post commands that led to the chain go, first
// play and the selection are remade, a bad number changes nothing, and undo restores the tree.
#include "dvd/operations/engine/PGCDeletion.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/compilation/FirstPlay.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"

namespace pgc_deletion_test {

using namespace PGCDeletion;

// Menus M1 (buttons A 2 to U, B 4 to T (style chapter button 1), C 7 to U, D unnumbered without
// commands), M2 and M3; titles T and U. The project's title key leads to T, its root key to U; M2's
// chapter key leads to T; U ends with a link to T, a link to M1 and a set.
const char* const kDeletionProject = R"(DR = {
    sessionFiles = {
        S1 = { SFType = 1; menu = { MenuItems = [
            A = { TextLayer = { On = true }; HLILayer = { ButtonNumber = 2; Commands = [ c = { components = {
                  commandType = 3; specificCommand = 2147483647; mainDestination = "U" } } ] } },
            B = { Label = "CHAPTER 1 J"; TextLayer = { On = true }; HLILayer = { ButtonNumber = 4; Commands = [ c = { components = {
                  commandType = 3; specificCommand = 2147483647; mainDestination = "T" } } ] } },
            C = { TextLayer = { On = true }; HLILayer = { ButtonNumber = 7; Commands = [ c = { components = {
                  commandType = 3; specificCommand = 2147483647; mainDestination = "U" } } ] } },
            D = { TextLayer = { On = true } } ] } };
        S2 = { SFType = 1; menu = { version = 1 } };
        S3 = { SFType = 1; menu = { version = 1 } } };
    RemoteCommand = {
        TitleCommand = [ k = { components = { commandType = 3; specificCommand = 2147483647; mainDestination = "T" } } ];
        RootCommand = [ k = { components = { commandType = 3; specificCommand = 2147483647; mainDestination = "U" } } ] };
    PGC = [
        M1 = { domain = "VMGM"; track = [ h = { trackType = "HILITE"; Stream = [ s = { streamRef = { SFRef = "S1" } } ] } ] },
        M2 = { domain = "VMGM"; track = [ h = { trackType = "HILITE"; Stream = [ s = { streamRef = { SFRef = "S2" } } ] } ];
               RemoteCommand = { ChapterCommand = [ k = { components = {
                   commandType = 3; specificCommand = 2147483647; mainDestination = "T" } } ] } },
        M3 = { domain = "VMGM"; track = [ h = { trackType = "HILITE"; Stream = [ s = { streamRef = { SFRef = "S3" } } ] } ] },
        T = { domain = "VTS"; entryPoint = [ e0 = { } ] },
        U = { domain = "VTS"; entryPoint = [ f0 = { } ];
              PostCommand = [
                  p0 = { components = { commandType = 3; specificCommand = 2147483647; mainDestination = "T" } },
                  p1 = { components = { commandType = 1; specificCommand = 1; commandNum = 1 } },
                  p2 = { components = { commandType = 3; specificCommand = 2147483647; mainDestination = "M1" } } ] } ] })";

class PGCDeletionTest : public ::testing::Test {
protected:
    // The project as tree text without empty lists and records (reads make those on demand and they
    // read the same as absent ones) and without the name counters, which no undo winds back.
    std::string Text() {
        std::ostringstream out;
        out << *project.root.GetNode();
        std::string text = out.str();
        static const std::regex empty(R"(\n\t*\w+ = \n\t*(\[\]|\{\n?\t*\});)");
        for (std::string next; (next = std::regex_replace(text, empty, "")) != text;) text = next;
        static const std::regex counters(R"(;?\n\tuniqueCounts = \n\t\{[^}]*\};?)");
        text = std::regex_replace(text, counters, "");
        return std::regex_replace(text, std::regex(";\n\\}$"), "\n}");
    }
    uint32_t LastActionType() { return project.root.GetAccessor().GetLog().Actions().Last().GetType(); }
    void UndoAll() {
        while (project.root.GetAccessor().GetLog().Actions().Count() != 0)
            project.root.GetAccessor().Undo(project.tree.Get(), false);
    }
    std::string FirstPlayTarget() {
        PGCEditor target;
        GetFirstPlayTarget(project.root, target);
        return target.IsValid() ? target.GetName() : "";
    }
    // The menu's buttons as "name:number" in item order.
    std::string Buttons(const std::string& menuName) {
        PGCEditor pgc = project.Chain(menuName);
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        std::string out;
        const MenuCore::MenuItemArray items = menu.GetMenuItems();
        for (uint32_t i = 0; i < items.GetCount(); ++i) {
            MenuCore::MenuItemEditor item = items.GetAt(i);
            out += item.GetName() + ":" +
                   (item.HasCommands() ? std::to_string(item.GetButtonNumber()) : "-") + " ";
        }
        return out;
    }
    // The main destinations of a command list, "-" for a command that is no link.
    static std::string Targets(const CommandArray& commands) {
        std::string out;
        for (uint32_t i = 0; i < commands.GetCount(); ++i) {
            CommandEditor command = commands.GetAt(i);
            out += command.IsCommandType3() ? command.GetComponents().GetMainDestination() : std::string("-");
            out += " ";
        }
        return out;
    }
    std::string SelectedMenus() {
        std::string out;
        for (uint32_t i = 0; i < CountMenus(project.root); ++i) {
            PGCEditor menu;
            GetMenuAt(project.root, i, menu);
            if (menu.GetOverview().GetSelected()) out += menu.GetName() + " ";
        }
        return out;
    }

    navproject::Project project{kDeletionProject, true};
};

TEST_F(PGCDeletionTest, DeletingAMovieSweepsButtonsKeysAndPostCommandsInOneUndoableAction) {
    const std::string before = Text();
    DeleteMovie(project.root, 0); // T
    EXPECT_FALSE(project.root.GetPGCArray().FindByName("T").IsValid());
    EXPECT_EQ(LastActionType(), 16u);
    // B led to T and is gone; A and C follow on from the lowest number.
    EXPECT_EQ(Buttons("M1"), "A:2 C:3 D:- ");
    RemoteCommandEditor keys = project.root.GetRemoteCommand();
    EXPECT_EQ(Targets(keys.GetTitleCommandArray()), "");
    EXPECT_EQ(Targets(keys.GetRootCommandArray()), "U ");
    EXPECT_EQ(Targets(project.Chain("M2").GetRemoteCommand().GetChapterCommandArray()), "");
    // U's first link led to T: every link of its post commands goes, the set stays.
    EXPECT_EQ(Targets(project.Chain("U").GetPostCommandArray()), "- ");
    UndoAll();
    EXPECT_EQ(Text(), before);
}

// The index of a menu's style buttons, built before the deletion, no longer holds the erased button.
TEST_F(PGCDeletionTest, AStyleMenusButtonIndexForgetsTheErasedButton) {
    PGCEditor menu = project.Chain("M1");
    ASSERT_TRUE(MenuPGC::IsButtonEnabled(menu, 6, 1));
    DeleteMovie(project.root, 0); // T, which B led to
    EXPECT_FALSE(MenuPGC::HasButton(menu, 6, 1));
    EXPECT_FALSE(MenuPGC::IsButtonEnabled(menu, 6, 1));
}

TEST_F(PGCDeletionTest, APostCommandListWhoseFirstLinkLeadsElsewhereKeepsItsLinks) {
    DeleteMenu(project.root, 0); // M1: U's second link led there, its first to T
    EXPECT_EQ(LastActionType(), 7u);
    EXPECT_EQ(Targets(project.Chain("U").GetPostCommandArray()), "T - M1 ");
}

TEST_F(PGCDeletionTest, DeletingTheFirstPlayTargetMakesADefaultFirstPlayOfTheSameKind) {
    const struct {
        const char* target;
        bool menu;
        uint32_t number;
        const char* next;
    } rows[] = {{"M2", true, 1, "M1"}, {"T", false, 0, "U"}, {"U", false, 1, "T"}, {"M1", true, 0, "M2"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        const std::string before = Text();
        PGCEditor target = project.Chain(row.target);
        NavigationLinks::SetFirstPlay(project.root, target);
        ASSERT_EQ(FirstPlayTarget(), row.target);
        if (row.menu) {
            DeleteMenu(project.root, row.number);
        } else {
            DeleteMovie(project.root, row.number);
        }
        EXPECT_EQ(FirstPlayTarget(), row.next);
        EXPECT_EQ(LastActionType(), row.menu ? 7u : 16u);
        UndoAll();
        EXPECT_EQ(Text(), before);
    }
}

TEST_F(PGCDeletionTest, TheOnlySelectedMenuHandsTheSelectionToTheMenuAtItsNumber) {
    const struct {
        std::vector<std::string> selected;
        uint32_t number;
        const char* after;
    } rows[] = {
        {{"M3"}, 2, "M2 "},       // the last one: the new last
        {{"M1"}, 0, "M2 "},       // the one now at number 0
        {{"M1", "M3"}, 0, "M3 "}, // two selected: nothing moves
        {{"M2"}, 0, "M2 "},       // another one selected: it stays
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        const std::string before = Text();
        {
            AVUndo::Action select(project.root, 1); // so that UndoAll takes the selection back too
            for (const std::string& name : row.selected) project.Chain(name).GetOverview().SetSelected(true);
            select.Commit();
        }
        DeleteMenu(project.root, row.number);
        EXPECT_EQ(SelectedMenus(), row.after);
        UndoAll();
        EXPECT_EQ(Text(), before);
    }
}

TEST_F(PGCDeletionTest, ANumberPastTheLastChainChangesNothing) {
    const std::string before = Text();
    EXPECT_ANY_THROW(DeleteMovie(project.root, 2));
    EXPECT_ANY_THROW(DeleteMenu(project.root, 3));
    EXPECT_EQ(Text(), before);
}

} // namespace pgc_deletion_test
