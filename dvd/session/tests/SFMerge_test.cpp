// Links between program chains: reachability from the project's roots with its depths and loops,
// retargeting links after renames with the fallbacks, and pruning the unreached chains and the
// session files no chain uses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/SFMerge.h"
#include "dvd/session/tests/MenuPagesSupport.h"
#include "dvd/session/tests/NavProject.h"

namespace sf_merge_test {

// Appends one command and turns it into a jump. The array comes in by value, yet the append must
// reach the project: callers pass temporaries such as GetPreCommandArray() and the links are later
// found through the chains. An empty entry names the chain alone, without an entry point.
void LinkCommand(CommandArray commands, const std::string& pgc, const std::string& entry = "") {
    CommandEditor command = commands.Append();
    CommandLinks::SetJumpAnywhere(command, pgc, entry);
}

// A new chain with one entry point.
PGCEditor NewPGC(DREditor& root) {
    PGCEditor pgc = root.AppendPGC();
    pgc.InsertEntryPointAt(0);
    return pgc;
}

// Reads back the chain name that LinkCommand wrote as the target of command i. The index must be
// in range, so callers check the child count first.
std::string MainOf(CommandArray commands, uint32_t i) {
    return commands.GetAt(i).GetComponents().GetMainDestination();
}

// First play -> menu M (pre-command); M's button 1 -> title T, button 2 -> M itself; T's post
// command -> M. Unreached: menu U, whose button leads to title V. T and V play session files of
// their own; one more session file is used by nothing.
struct LinkedProject {
    // Declared before the editors, so the project is built first and destroyed last.
    navproject::Project p;
    PGCEditor firstPlay, menu, unreached, title, other;
    std::string titleFile, otherFile, orphanFile, unreachedMenuFile;

    LinkedProject() {
        InstallTemplateMapFactory();
        firstPlay = NewPGC(p.root);
        NavLayout::PlacePGC(p.root, firstPlay, 1, false, "", 0, 0, 0, true);
        menu = menupages::AddPage(p.root, 2);
        NavLayout::PlaceRootMenu(p.root, menu);
        unreached = menupages::AddPage(p.root, 2);
        // Placed the same way as the first menu, yet the reach test expects it to be missing from
        // the roots. Being a root menu page is therefore not enough to be kept.
        NavLayout::PlaceRootMenu(p.root, unreached);
        // The page brings a session file of its own, found through the first segment of its track
        // of type 4. The name is noted now because the page may be gone after pruning.
        unreachedMenuFile = unreached.GetTrackOfType(4, 0).GetFirstSegment().GetStreamRef().GetSFRef();
        title = AddTitle(titleFile);
        other = AddTitle(otherFile);
        orphanFile = p.root.AddSessionFileEntry().GetName();
        LinkCommand(firstPlay.GetPreCommandArray(), menu.GetName());
        EntryPointEditor entry = title.GetEntryPointAt(0);
        // The destination comes first and the page that carries the button after it. Swapping the
        // two would reverse the link and change what is reachable.
        MenuPGC::SetButtonLinkToEntryPoint(title, entry, menu, MenuTemplate::kChapter, 1);
        MenuPGC::SetButtonLinkToPGC(menu, menu, MenuTemplate::kChapter, 2);
        // Closes the loop menu -> title -> menu. Together with button 2, which leads from the menu
        // to itself, it makes a walk that does not remember visited chains run forever.
        LinkCommand(title.GetPostCommandArray(), menu.GetName());
        // The single link to this title starts at the unreached menu, so the title is unreached as
        // well.
        MenuPGC::SetButtonLinkToPGC(other, unreached, MenuTemplate::kChapter, 1);
    }
    // Gives the title a session file that no other chain uses, so that pruning the title decides
    // whether the file is still in use. The file's name goes back through the argument.
    PGCEditor AddTitle(std::string& file) {
        PGCEditor pgc = NewPGC(p.root);
        NavLayout::PlaceTitle(p.root, pgc);
        file = p.root.AddSessionFileEntry().GetName();
        pgc.InsertTrackOfType(1, true).AppendSegment().GetStreamRef().SetSFRef(file);
        return pgc;
    }
    // Looks the chain up by name, which still works when pruning has removed the node an editor
    // stood on.
    bool Has(const std::string& name) { return p.root.GetPGCArray().FindByName(name).IsValid(); }
    bool HasFile(const std::string& name) { return p.root.HasSessionFile(name); }
};

TEST(SFMergeReach, DepthsParentsAndLoops) {
    LinkedProject lp;
    SFMerge::PGCNameSet roots;
    SFMerge::CollectRootLinkTargets(lp.p.root, roots);
    EXPECT_EQ(roots, (SFMerge::PGCNameSet{lp.firstPlay.GetName(), lp.menu.GetName()}));
    PGCArray pgcs = lp.p.root.GetPGCArray();
    SFMerge::ReachabilityMap reached;
    // Starts from first play alone, although the menu is a root too. As a start the menu would
    // have depth 0; this way it gets depth 1 and a parent.
    SFMerge::ComputeReachability(pgcs, SFMerge::PGCNameSet{lp.firstPlay.GetName()}, reached);
    // First play, menu and title. The size is asserted before the reads below, since [] on a map
    // can add a missing key and hide its absence.
    ASSERT_EQ(reached.size(), 3u);
    EXPECT_EQ(reached[lp.firstPlay.GetName()].depth, 0u);
    EXPECT_EQ(reached[lp.menu.GetName()].depth, 1u);
    EXPECT_EQ(reached[lp.menu.GetName()].parent, lp.firstPlay.GetName());
    // Reached only through the menu's button: depth 2, although the title links back to the menu.
    EXPECT_EQ(reached[lp.title.GetName()].depth, 2u);
    EXPECT_EQ(reached[lp.title.GetName()].parent, lp.menu.GetName());
}

TEST(SFMergePrune, WhatEachOptionRemoves) {
    struct Case {
        bool removeMenus, removeTitles, removeSessionFiles;
        // The expected state after pruning; chains that are reached have no column because they
        // must survive in every row.
        bool unreachedKept, otherKept, orphanKept, otherFileKept;
    };
    // In the first row only titles are removed: the unreached title goes, but its file and the
    // orphan stay because files are not pruned. In the third, menus and files go: the title stays
    // and keeps its file in use, while the orphan is dropped.
    const Case cases[] = {
        {false, true, false, true, false, true, true}, {true, true, true, false, false, false, false},
        {true, false, true, false, true, false, true}, {false, false, false, true, true, true, true},
        {false, false, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        const std::string row = std::to_string(c.removeMenus) + std::to_string(c.removeTitles) +
                                std::to_string(c.removeSessionFiles);
        // Pruning changes the project, so each row starts from a new one.
        LinkedProject lp;
        const std::string unreached = lp.unreached.GetName(), other = lp.other.GetName();
        const std::string kept[] = {lp.firstPlay.GetName(), lp.menu.GetName(), lp.title.GetName()};
        SFMerge::PruneUnreachablePGCs(lp.p.root, c.removeMenus, c.removeTitles, c.removeSessionFiles);
        for (const std::string& name : kept) EXPECT_TRUE(lp.Has(name)) << row << name;
        EXPECT_TRUE(lp.HasFile(lp.titleFile)) << row;
        EXPECT_EQ(lp.Has(unreached), c.unreachedKept) << row;
        // Shares the menu's column, which works because every row that removes menus also removes
        // session files. A row with menus removed and files kept would need a column of its own.
        EXPECT_EQ(lp.HasFile(lp.unreachedMenuFile), c.unreachedKept) << row;
        EXPECT_EQ(lp.Has(other), c.otherKept) << row;
        EXPECT_EQ(lp.HasFile(lp.orphanFile), c.orphanKept) << row;
        EXPECT_EQ(lp.HasFile(lp.otherFile), c.otherFileKept) << row;
    }
}

TEST(SFMergeRetarget, RenamesFallbacksAndBrokenLinks) {
    navproject::Project p;
    PGCEditor a = NewPGC(p.root);
    PGCEditor b = NewPGC(p.root);
    const std::string entryOfA = a.GetEntryPointAt(0).GetName();
    PGCArray pgcs = p.root.GetPGCArray();
    const SFMerge::PGCRenameMap renames{{"Old", a.GetName()}};
    struct Case {
        std::string target, sub, fallback;
        // Each list starts with two commands, the link and a plain one. So 2 means the list was
        // kept and 0 that the broken link took the plain command with it.
        uint32_t countAfter;
        std::string mainAfter;
    };
    const Case cases[] = {
        {"Old", "", "", 2, a.GetName()},           // renamed, valid
        {"Old", entryOfA, "", 2, a.GetName()},     // renamed, its entry point exists
        {"Gone", "", b.GetName(), 2, b.GetName()}, // broken: the fallback
        {"Gone", "", "", 0, ""},                   // broken, no fallback: the list is emptied
        {a.GetName(), "nosuch", "", 0, ""},        // a missing entry point breaks the link
        {a.GetName(), "nosuch", b.GetName(), 2, b.GetName()},
    };
    for (const Case& c : cases) {
        PGCEditor holder = NewPGC(p.root);
        CommandArray list = holder.GetPreCommandArray();
        LinkCommand(list, c.target, c.sub);
        list.Append(); // a command that is no link
        SFMerge::RetargetLinkCommands(list, pgcs, renames, c.fallback);
        ASSERT_EQ(list.GetChildCount(), c.countAfter) << c.target << c.sub;
        // An emptied list has no command 0 to read.
        if (c.countAfter == 0) continue;
        EXPECT_EQ(MainOf(list, 0), c.mainAfter) << c.target << c.sub;
        // These are the rows that took the fallback. The entry point belonged to the broken
        // target, so "nosuch" must not be carried over to the new chain.
        if (c.mainAfter == b.GetName()) {
            EXPECT_EQ(list.GetAt(0).GetComponents().GetSubDestination(), "");
        }
    }
    // End actions: a broken link there empties the end-action list only.
    PGCEditor holder = NewPGC(p.root);
    CommandArray list = holder.GetPreCommandArray();
    LinkCommand(list, a.GetName());
    // The outer command links to an existing chain and the broken link sits one level deeper, in
    // its end actions. With no fallback the inner list goes from 1 to 0 while the outer one keeps
    // its command.
    LinkCommand(list.GetAt(0).GetComponents().GetEndActionArray(), "Gone");
    SFMerge::RetargetLinkCommands(list, pgcs, renames, "");
    EXPECT_EQ(list.GetChildCount(), 1u);
    EXPECT_EQ(list.GetAt(0).GetComponents().GetEndActionArray().GetChildCount(), 0u);
}

TEST(SFMergeRetarget, AChainsMenuButtonsFallBackToItselfItsPreCommandsEmpty) {
    InstallTemplateMapFactory();
    navproject::Project p;
    PGCEditor page = menupages::AddPage(p.root, 2);
    PGCEditor next = menupages::AddPage(p.root, 2);
    PGCEditor title = NewPGC(p.root);
    MenuPGC::SetButtonLinkToPGC(next, page, MenuTemplate::kNext, 0);
    MenuPGC::SetButtonLinkToPGC(title, page, MenuTemplate::kChapter, 1);
    LinkCommand(page.GetPreCommandArray(), "Left behind");
    // This reference alone carries the old name N0, which the rename map turns into the page's
    // present name. The NEXT button was linked by the present name and must come through
    // unchanged.
    page.GetNavigationControl().SetSrpIDReferenceNextPGCN("N0");
    // The NEXT link names the next page by its old name; the chapter's title was not brought along.
    const std::string nextName = next.GetName();
    // Erasing the title leaves the chapter button pointing at a chain that no longer exists.
    p.root.GetPGCArray().EraseByName(title.GetName());
    const SFMerge::PGCRenameMap renames{{"N0", nextName}};
    SFMerge::RetargetPGCLinks(page, renames);
    std::string main, sub;
    MenuPGC::GetButtonDestination(main, sub, page, MenuTemplate::kChapter, 1);
    EXPECT_EQ(main, page.GetName());
    MenuPGC::GetButtonDestination(main, sub, page, MenuTemplate::kNext, 0);
    EXPECT_EQ(main, nextName);
    // Buttons fall back to the page itself, but a pre-command doing so would make the page jump to
    // itself on entry. The broken link therefore empties the list.
    EXPECT_EQ(page.GetPreCommandArray().GetChildCount(), 0u);
    EXPECT_EQ(page.GetNavigationControl().GetSrpIDReferenceNextPGCN(), nextName);
}

} // namespace sf_merge_test
