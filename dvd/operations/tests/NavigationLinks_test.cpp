// Navigation links: first play set, replaced and removed with one undo action each (none when
// nothing changes), end actions reusing their link, button links keeping or taking button numbers,
// remote keys, and the result codes of the end-action check.
#include "dvd/operations/engine/NavigationLinks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/operations/compilation/FirstPlay.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeText.h"

namespace navigation_links_test {

using namespace NavigationLinks;

// A menu "M" whose session file holds items A (button 4, a link), B (no commands) and C (button 7),
// and titles T (entry points e0, e1 at 5 s) and U.
const char* const kLinksProject = R"(DR = { sessionFiles = { Msf = { SFType = 1; menu = { MenuItems = [
        A = { TextLayer = { On = true }; HLILayer = { ButtonNumber = 4; Commands = [ c = { components = {
              commandType = 3; specificCommand = 2147483647; mainDestination = "U" } } ] } },
        B = { TextLayer = { On = true } },
        C = { TextLayer = { On = true }; HLILayer = { ButtonNumber = 7 } } ] } } };
    PGC = [ M = { domain = "VMGM"; track = [ h = { trackType = "HILITE";
                  Stream = [ s = { streamRef = { SFRef = "Msf" } } ] } ] },
            T = { domain = "VTS"; entryPoint = [ e0 = { }, e1 = { pgcRelativeTime = 5.0 } ] },
            U = { domain = "VTS"; entryPoint = [ f0 = { } ] } ] })";

class NavigationLinksTest : public ::testing::Test {
protected:
    // The same value before and after a call means that the call recorded no undo action.
    uint32_t LastAction() { return project.root.GetAccessor().GetLog().LastActionID(); }
    // The chains and the sessions' menus as tree text, with the manager's first-play reference: what
    // the edits change (the tree's name counters are not part of an undo).
    std::string Text() {
        std::ostringstream out;
        out << *project.root.GetPGCArray().GetNode() << *project.root.GetSessionFileByName("Msf").GetNode();
        out << project.root.GetVMG().GetBpIDFirstPlayReference();
        return out.str();
    }
    // An empty name stands for no first-play target, so tests can compare one string instead of
    // checking validity first.
    std::string FirstPlayTarget() {
        PGCEditor target;
        GetFirstPlayTarget(project.root, target);
        return target.IsValid() ? target.GetName() : "";
    }
    // Counts the first-play chains in the whole array, so that a replacement which adds a new
    // chain and leaves the old one behind is noticed even though the target looks right.
    uint32_t FirstPlayChains() {
        uint32_t count = 0;
        PGCArray chains = project.root.GetPGCArray();
        for (uint32_t i = 0; i < chains.GetCount(); ++i) count += chains.GetAt(i).IsFirstPlay() ? 1 : 0;
        return count;
    }
    // Goes from chain M through the stream reference of its highlight track to the menu in session
    // file Msf, so the fixture needs that reference for any button test.
    MenuCore::MenuEditor Menu() {
        PGCEditor menuPGC = project.Chain("M");
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(menuPGC, menu);
        return menu;
    }

    // googletest builds a new fixture object for each test, so every test starts from a freshly
    // parsed project and an edit in one cannot reach another.
    navproject::Project project{kLinksProject, true};
};

TEST_F(NavigationLinksTest, FirstPlayIsSetOnceReplacedAndRemovedAndUndoRestoresTheTree) {
    PGCEditor t = project.Chain("T");
    PGCEditor u = project.Chain("U");
    const std::string before = Text();
    SetFirstPlay(project.root, t);
    EXPECT_EQ(FirstPlayTarget(), "T");
    EXPECT_EQ(FirstPlayChains(), 1u);
    const uint32_t action = LastAction();
    SetFirstPlay(project.root, t); // the same target: no new action
    EXPECT_EQ(LastAction(), action);
    // Taken with T as first play, to be compared after the replacement by U is undone.
    const std::string withT = Text();
    SetFirstPlay(project.root, u);
    EXPECT_EQ(FirstPlayTarget(), "U");
    EXPECT_EQ(FirstPlayChains(), 1u);
    EXPECT_GT(LastAction(), action);
    // One undo must bring back the whole state with T: the replacement may not be spread over
    // several actions, or this would stop halfway.
    project.root.GetAccessor().Undo(project.tree.Get(), false);
    EXPECT_EQ(Text(), withT);
    RemoveFirstPlay(project.root);
    EXPECT_EQ(FirstPlayTarget(), "");
    EXPECT_EQ(FirstPlayChains(), 0u);
    // The flag chooses the kind of target: false gives T, the first title in the array, and true
    // gives the menu M, replacing T.
    SetDefaultFirstPlay(project.root, false);
    EXPECT_EQ(FirstPlayTarget(), "T");
    SetDefaultFirstPlay(project.root, true);
    EXPECT_EQ(FirstPlayTarget(), "M");
    // Four edits still stand here: first play to T, the removal and the two defaults, since the
    // change to U was undone above. The loop asks for one undo more than that, and the text must
    // still equal the start.
    for (int i = 0; i < 5; ++i) project.root.GetAccessor().Undo(project.tree.Get(), false);
    EXPECT_EQ(Text(), before);
}

TEST_F(NavigationLinksTest, AnEndActionReusesItsLinkAndTakesAHighlightButton) {
    PGCEditor t = project.Chain("T");
    PGCEditor u = project.Chain("U");
    PGCEditor m = project.Chain("M");
    EntryPointEditor f0 = u.GetEntryPointAt(0);
    SetEndAction(t, u, f0);
    EntryPointEditor none;
    // A second end action on the same title, now to a menu and without an entry point. It must
    // rewrite the command made for U, so the count below stays 1.
    SetEndAction(t, m, none);
    CommandArray post = t.GetPostCommandArray();
    ASSERT_EQ(post.GetCount(), 1u);
    ComponentsEditor components = post.GetAt(0).GetComponents();
    EXPECT_EQ(components.GetCommandType(), 3u);
    EXPECT_EQ(components.GetSpecificCommand(), 2147483647u);
    EXPECT_EQ(components.GetMainDestination(), "M");
    // The first link named f0, an entry point of U. Left in place it would name an entry point
    // that M does not have.
    EXPECT_EQ(components.GetSubDestination(), "");
    SetEndActionHighlightButton(t, 3);
    // The button goes into the existing link command, not into a new one.
    EXPECT_EQ(post.GetAt(0).GetComponents().GetSetSysHL_BTNN(), 3u);
    struct Row {
        PGCEditor title;
        PGCEditor target;
        EntryPointEditor entryPoint;
        int32_t expected;
    };
    // The check returns a code instead of raising. A menu in the place of the title gives -43002,
    // while a missing entry point for a title target and an unbound title both give -43028.
    const Row rows[] = {
        {t, u, f0, 0},
        {m, u, f0, -43002},
        {t, u, none, -43028},
        {PGCEditor(), u, f0, -43028},
    };
    for (Row row : rows)
        EXPECT_EQ(CheckEndActionEditors(row.title, row.target, row.entryPoint), row.expected);
}

TEST_F(NavigationLinksTest, ButtonLinksKeepTheirNumberOrTakeTheNextAndRemoteKeysLink) {
    MenuCore::MenuEditor menu = Menu();
    PGCEditor t = project.Chain("T");
    MenuCore::MenuItemEditor a = menu.GetMenuItem(0);
    MenuCore::MenuItemEditor b = menu.GetMenuItem(1);
    // A already has button 4 and a link to U, so linking it again changes the destination but must
    // not renumber the button.
    LinkButtonToPGC(menu, a, t);
    EXPECT_EQ(a.GetButtonNumber(), 4u);
    EntryPointEditor e1 = t.GetEntryPointAt(1);
    LinkButtonToEntryPoint(menu, b, e1);
    EXPECT_EQ(b.GetButtonNumber(), 8u); // the highest in use (7) + 1
    std::string pgcName, entryName;
    MenuCore::HLILayerEditor layer;
    b.GetHLILayer(layer);
    // B had no commands in the project, so the single command found here is the one the call made.
    ASSERT_EQ(layer.GetCommands().GetCount(), 1u);
    CommandEditor link = layer.GetCommands().GetAt(0);
    // The chain name is returned and the entry point name is written to the second argument.
    // Checking both tells a link to e1 from a link to the chain alone.
    pgcName = CommandLinks::GetDestinations(link, entryName);
    EXPECT_EQ(pgcName, "T");
    EXPECT_EQ(entryName, "e1");
    PGCEditor u = project.Chain("U");
    EntryPointEditor f0 = u.GetEntryPointAt(0);
    SetRemoteKeyLink(t, u, f0);
    CommandEditor key;
    RemoteCommandEditor remote = t.GetRemoteCommand();
    // Reads the command of key 1 back through the chain's remote commands; it must lead to U, the
    // target passed to SetRemoteKeyLink.
    CommandLinks::GetRCKeyCommand(remote, 1, key);
    ASSERT_TRUE(key.IsValid());
    EXPECT_EQ(key.GetComponents().GetMainDestination(), "U");
    CommandArray post = t.GetPostCommandArray();
    SetEndAction(t, u, f0);
    // The blank command beside the end-action link shows what the removal spares: of the two
    // commands only the link goes, and one remains. The array editor was obtained before the link
    // was made, yet it sees the later changes.
    post.Append();
    RemoveLinkCommands(post);
    EXPECT_EQ(post.GetCount(), 1u);
}

} // namespace navigation_links_test
