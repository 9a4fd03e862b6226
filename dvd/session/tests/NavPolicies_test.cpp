// Tests of the navigation layout's edge cases, placement policies, entry hand-over, title-set
// compaction, placement of copies and the build preparation run with the real chain placement.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "dvd/model/BuildHooks.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace navpolicies_test {

using navproject::Project;

// The language code "en" as two ASCII bytes. The tree texts below write the same value in decimal,
// LCD = 25966.
constexpr uint16_t kEn = 0x656E;

// The overview's "needsRefresh" (no accessor reads it).
bool NeedsRefresh(PGCEditor pgc) {
    // Reads the field by its key directly from the overview's node.
    return FieldKey::Get<bool>(DravelCore::PGCOverviewKeys::needsRefresh, *pgc.GetOverview().GetNode());
}

// A new chain added to the project with the defaults of every new chain.
PGCEditor NewChain(Project& project) {
    // The editor is bound to the chain inside the project, so returning it by value still gives
    // the tests a handle on the same chain.
    PGCEditor pgc;
    project.root.AddPGC(pgc);
    return pgc;
}

// One table row: the name shown when a check fails, the tree text of the project to start from,
// and the steps with their checks.
struct EdgeRow {
    const char* edge;
    const char* text;
    std::function<void(Project&)> check;
};

TEST(NavLayoutEdges, EdgeTable) {
    const EdgeRow rows[] = {
        {"second first play unplaces the first", "DR = { }",
         [](Project& p) {
             PGCEditor a = NewChain(p);
             PGCEditor b = NewChain(p);
             // Domain 1 is first play. Such a chain has no tracks, which is checked both now and
             // after it has lost its place.
             NavLayout::PlacePGC(p.root, a, 1, false, "", 0, 0, 0, true);
             EXPECT_EQ(a.GetTrackArray().GetChildCount(), 0u);
             NavLayout::PlacePGC(p.root, b, 1, false, "", 0, 0, 0, true);
             // A project has one first play chain, named by a single reference in the manager. The
             // older chain therefore loses its domain altogether, instead of just its entry flag
             // as a menu does in the next row.
             EXPECT_EQ(a.GetDomain(), "");
             EXPECT_TRUE(NeedsRefresh(a));
             EXPECT_EQ(a.GetTrackArray().GetChildCount(), 0u);
             EXPECT_EQ(p.root.GetVMG().GetBpIDFirstPlayReference(), b.GetName());
             EXPECT_EQ(b.GetDomain(), "FP");
         }},
        {"entry root menu demotes the old entry", "DR = { VTS = [ V1 = { } ] }",
         [](Project& p) {
             PGCEditor a = NewChain(p);
             PGCEditor b = NewChain(p);
             NavLayout::PlacePGC(p.root, a, 3, true, "V1", 0, 3, kEn, true);
             // Same set, language and menu ID as the chain before, so both compete for one entry.
             NavLayout::PlacePGC(p.root, b, 3, true, "V1", 0, 3, kEn, true);
             EXPECT_FALSE(a.GetEntryType());
             EXPECT_TRUE(NeedsRefresh(a));
             EXPECT_TRUE(b.GetEntryType());
             EXPECT_EQ(NavLayout::FindEntryPGC(p.root, 3, "V1", 0, kEn, 3), b.GetName());
             // The demoted menu stays placed: its search pointer is still in the language unit and
             // just the entry flag has moved on.
             EXPECT_TRUE(p.MenuSRP("V1", kEn, a.GetName()).IsValid());
         }},
        {"title with an unknown set name gets a new set", "DR = { VTS = [ V1 = { VTSTT = [ t1 = { } ] } ] }",
         [](Project& p) {
             PGCEditor a = NewChain(p);
             // Title number 1 exists in V1, but an unknown set name must not fall back to V1. The
             // chain goes to a new set at index 1, which gets one title.
             NavLayout::PlacePGC(p.root, a, 4, true, "Nowhere", 1, 0, 0, true);
             ASSERT_EQ(p.root.GetVTSCount(), 2u);
             EXPECT_EQ(a.GetVtsIDReference(), p.root.GetVTSAt(1).GetName());
             EXPECT_NE(a.GetVtsIDReference(), "Nowhere");
             EXPECT_EQ(p.root.GetVTSAt(1).GetTitleCount(), 1u);
         }},
        {"title 1 of a set without titles appends it", "DR = { VTS = [ V1 = { } ] }",
         [](Project& p) {
             PGCEditor a = NewChain(p);
             // Number 1 is one past the last title of an empty set, so the title is made first and
             // the chain then refers to it by name.
             NavLayout::PlacePGC(p.root, a, 4, true, "V1", 1, 0, 0, true);
             ASSERT_EQ(p.root.GetVTSByName("V1").GetTitleCount(), 1u);
             EXPECT_EQ(a.GetTtIDReference(), p.root.GetVTSByName("V1").GetTTAt(0).GetName());
         }},
        {"a title of 3 angles gets 3 video tracks",
         "DR = { VTS = [ V1 = { VTSTT = [ t1 = { AGL_Ns = 3 } ] } ] }",
         [](Project& p) {
             PGCEditor a = NewChain(p);
             NavLayout::PlacePGC(p.root, a, 4, true, "V1", 1, 0, 0, true);
             // Angles multiply the video tracks alone: with AGL_Ns = 3 there are three of them,
             // but still one highlight track.
             EXPECT_EQ(a.GetTrackArray().CountVideoTracks(), 3u);
             EXPECT_EQ(a.GetTrackArray().CountOfType(4), 1u);
         }},
        {"title policy: one title set per title, an empty first set reused", "DR = { VTS = [ V1 = { } ] }",
         [](Project& p) {
             PGCEditor a = NewChain(p);
             PGCEditor b = NewChain(p);
             // V1 holds no title yet, so the first chain takes it instead of adding a set. For the
             // second chain V1 is occupied and a new set is appended.
             NavLayout::PlaceTitle(p.root, a);
             EXPECT_EQ(a.GetVtsIDReference(), "V1");
             NavLayout::PlaceTitle(p.root, b);
             ASSERT_EQ(p.root.GetVTSCount(), 2u);
             EXPECT_EQ(b.GetVtsIDReference(), p.root.GetVTSAt(1).GetName());
             // Each chain opens a title in a set of its own, so both are entries.
             EXPECT_TRUE(a.GetEntryType() && b.GetEntryType());
         }},
        {"title policy: a single title set", "DR = { overview = { subProjectType = 2 } }",
         [](Project& p) {
             PGCEditor a = NewChain(p);
             // These audio tracks must be there before the chain is placed, because the new title
             // set takes its audio stream count from the first chain.
             a.GetTrackArray().AddTrack(2, false);
             a.GetTrackArray().AddTrack(2, false);
             PGCEditor b = NewChain(p);
             NavLayout::PlaceTitle(p.root, a);
             NavLayout::PlaceTitle(p.root, b);
             ASSERT_EQ(p.root.GetVTSCount(), 1u);
             VTSEditor vts = p.root.GetVTSAt(0);
             EXPECT_EQ(vts.GetTitleCount(), 2u);
             // Both titles share one set, and the second chain is counted as title 2.
             EXPECT_EQ(p.root.GetTitleNumberOfPGC(b.GetName()), 2u);
             // The set made for the first title took its audio track count.
             EXPECT_EQ(vts.GetTitleStreamAttributes().GetAudio().GetStreamCount(), 2u);
         }},
        {"an unplaced title keeps its set and title until compaction",
         "DR = { VTS = [ V0 = { VTSTT = [ t0 = { } ] } ] }",
         [](Project& p) {
             PGCEditor a = NewChain(p);
             // This call adds a set although V0 is there and no chain refers to its title t0.
             NavLayout::PlaceTitleInOwnTitleSet(p.root, a);
             ASSERT_EQ(p.root.GetVTSCount(), 2u);
             const std::string set = a.GetVtsIDReference();
             // Taking the chain out leaves its set and title in place, so the count of sets is
             // still 2 and the set is found by its old name. Removing them is left to the
             // compaction below.
             NavLayout::PlacePGC(p.root, a, 5, false, "", 0, 0, 0, true);
             ASSERT_EQ(p.root.GetVTSCount(), 2u);
             EXPECT_EQ(p.root.GetVTSByName(set).GetTitleCount(), 1u);
             EXPECT_TRUE(NavLayout::CompactTitleSets(p.root));
             // Both sets held only unreferenced titles.
             EXPECT_EQ(p.root.GetVTSCount(), 0u);
         }},
    };
    for (const EdgeRow& row : rows) {
        SCOPED_TRACE(row.edge);
        // Each row gets a project of its own, so the order of the rows does not matter.
        Project project(row.text);
        row.check(project);
    }
}

TEST(NavLayoutPolicies, RootMenuIsTheEntryOnlyWhileTheSetHasNone) {
    Project project;
    PGCEditor first = NewChain(project);
    first.GetTrackArray().AddTrack(2, false);
    PGCEditor second = NewChain(project);
    // No title set exists yet, so placing the root menu has to create one. The menu is its entry
    // because the set has no other.
    NavLayout::PlaceRootMenu(project.root, first);
    ASSERT_EQ(project.root.GetVTSCount(), 1u);
    VTSEditor vts = project.root.GetVTSAt(0);
    EXPECT_EQ(first.GetDomain(), "VTSM");
    EXPECT_TRUE(first.GetEntryType());
    // Root menus are placed with menu ID 3 in the English unit.
    EXPECT_EQ(project.MenuSRP(vts.GetName(), kEn, first.GetName()).GetMenuID(), 3u);
    // The set now has a root menu entry. The second menu joins the same set without taking the
    // entry over, in contrast to PlacePGC with its entry flag set.
    NavLayout::PlaceRootMenu(project.root, second);
    EXPECT_FALSE(second.GetEntryType());
    EXPECT_TRUE(first.GetEntryType());
    EXPECT_EQ(project.root.GetVTSCount(), 1u);
}

TEST(NavLayoutPolicies, CompactionErasesEmptyUnitsThenEmptySetsFromTheLast) {
    // V1 holds nothing but a language unit without search pointers. The unit must be erased before
    // the set can count as empty, which is why the order of the two steps matters.
    Project project(R"(DR = { VTS = [ V1 = { VTSM = { VTSM_LU = [ u = { LCD = 25966 } ] } },
                                      V2 = { VTSTT = [ t = { } ] } ] })");
    PGCEditor title = NewChain(project);
    // Makes the title of V2 referenced by a chain, which is what keeps V2 through the compaction.
    NavLayout::PlacePGC(project.root, title, 4, true, "V2", 1, 0, 0, true);
    EXPECT_TRUE(NavLayout::CompactTitleSets(project.root));
    ASSERT_EQ(project.root.GetVTSCount(), 1u);
    EXPECT_EQ(project.root.GetVTSAt(0).GetName(), "V2");
    // The result tells whether anything was erased. A second run finds nothing left to remove, so
    // it returns false.
    EXPECT_FALSE(NavLayout::CompactTitleSets(project.root));
}

TEST(NavLayoutHandOver, NextChainOfTheSlotBecomesTheEntryPerDomain) {
    Project project("DR = { VTS = [ V1 = { } ] }");
    PGCEditor m[3];
    PGCEditor s[3];
    PGCEditor t[3];
    // The chains are created in turn as m, s, t, so the neighbours in the project's list belong to
    // other domains. An heir found by taking the next chain in that list would be wrong.
    for (int i = 0; i < 3; ++i) {
        m[i] = NewChain(project);
        s[i] = NewChain(project);
        t[i] = NewChain(project);
    }
    // Manager menus m0 (entry), m1; title-set menus s0 (entry, ID 3), s1 (ID 2), s2 (ID 3); titles t0
    // (entry), t1 of title 1 and t2 of title 2.
    NavLayout::PlacePGC(project.root, m[0], 2, true, "", 0, 2, kEn, true);
    NavLayout::PlacePGC(project.root, m[1], 2, false, "", 0, 2, kEn, true);
    NavLayout::PlacePGC(project.root, s[0], 3, true, "V1", 0, 3, kEn, true);
    NavLayout::PlacePGC(project.root, s[1], 3, false, "V1", 0, 2, kEn, true);
    NavLayout::PlacePGC(project.root, s[2], 3, false, "V1", 0, 3, kEn, true);
    NavLayout::PlacePGC(project.root, t[0], 4, true, "V1", 1, 0, 0, true);
    NavLayout::PlacePGC(project.root, t[1], 4, false, "V1", 1, 0, 0, true);
    // Number 2 is one past the titles of V1, so this chain gets a second title. That makes it a
    // neighbour of t1 that must not inherit.
    NavLayout::PlacePGC(project.root, t[2], 4, false, "V1", 2, 0, 0, true);
    struct Row {
        const char* domain;
        PGCEditor* leaving;
        PGCEditor* heir;
        PGCEditor* notHeir;
    };
    // The rows share one project and run in order. In the third row t0 passes the entry to t1; in
    // the fourth t1 leaves in turn, and since t2 belongs to title 2, nobody inherits.
    const Row rows[] = {
        {"VMGM", &m[0], &m[1], nullptr},
        {"VTSM: the next of the same menu ID", &s[0], &s[2], nullptr},
        {"VTS: the next of the same title", &t[0], &t[1], nullptr},
        {"VTS: the next is another title's", &t[1], nullptr, &t[2]},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.domain);
        // Called while the leaving chain is still placed, since its domain, set, title or menu ID
        // tell which chains can follow it.
        NavLayout::HandOverEntry(project.root, *row.leaving);
        if (row.heir != nullptr) {
            EXPECT_TRUE(row.heir->GetEntryType());
        }
        if (row.notHeir != nullptr) {
            EXPECT_FALSE(row.notHeir->GetEntryType());
        }
    }
    // First play and unplaced chains hand nothing over.
    PGCEditor loose = NewChain(project);
    // Comparing the text of the whole tree shows that no field of any chain was changed, not just
    // that no entry flag was set.
    const std::string before = roottest::TreeText(*project.tree);
    NavLayout::HandOverEntry(project.root, loose);
    EXPECT_EQ(roottest::TreeText(*project.tree), before);
}

// A title-set menu unit whose search pointers give the menu IDs 3, 2, 3: the leaving entry's heir is
// the next of its own menu ID, not the next search pointer.
TEST(NavLayoutHandOver, TitleSetMenuPassesOverOtherMenuIDs) {
    Project project(R"(DR = {
        VTS = [ V1 = { VTSM = { VTSM_LU = [ u = { LCD = 25966; LU_PGCI_SRP = [
            a = { MenuID = 3; bpIDReference = "A" }, b = { MenuID = 2; bpIDReference = "B" },
            c = { MenuID = 3; bpIDReference = "C" } ] } ] } } ];
        PGC = [ A = { domain = "VTSM"; vtsIDReference = "V1"; srpIDReference = "a"; entryType = true },
                B = { domain = "VTSM"; vtsIDReference = "V1"; srpIDReference = "b" },
                C = { domain = "VTSM"; vtsIDReference = "V1"; srpIDReference = "c" } ] })");
    // A is the entry and its search pointer a has menu ID 3. Next in the unit is b with ID 2,
    // which is passed over, and c with ID 3 makes C the heir.
    PGCEditor leaving = project.Chain("A");
    NavLayout::HandOverEntry(project.root, leaving);
    EXPECT_TRUE(project.Chain("C").GetEntryType());
    EXPECT_FALSE(project.Chain("B").GetEntryType());
}

TEST(NavLayoutCopies, CopiesArePlacedBesideTheirSource) {
    Project project;
    PGCEditor menu = NewChain(project);
    PGCEditor setMenu = NewChain(project);
    PGCEditor title = NewChain(project);
    // 0x6672 is "fr". A menu outside the English unit shows that the copy follows the language of
    // its source and not a fixed default.
    NavLayout::PlacePGC(project.root, menu, 2, true, "", 0, 2, 0x6672, true);
    NavLayout::PlaceRootMenu(project.root, setMenu);
    NavLayout::PlaceTitle(project.root, title);
    struct Row {
        PGCEditor* source;
        int32_t domain;
        const char* copyDomain;
    };
    // The last row uses the title again with domain 5, for which the copy has to stay unplaced.
    const Row rows[] = {{&menu, 2, "VMGM"}, {&setMenu, 3, "VTSM"}, {&title, 4, "VTS"}, {&title, 5, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.domain);
        PGCEditor copy = project.root.AppendPGCCopy(*row.source);
        // The appended copy carries the domain and references of its source. They are cleared
        // before placement, otherwise the copy would still name the source's search pointer, title
        // set and title as its own.
        copy.SetDomain("");
        copy.SetSrpIDReference("");
        copy.SetVtsIDReference("");
        copy.SetTtIDReference("");
        NavLayout::PlaceDuplicate(project.root, *row.source, copy, row.domain);
        EXPECT_EQ(copy.GetDomain(), row.copyDomain);
        if (row.domain == 2) {
            // The source is the entry of its menu, and the copy placed beside it in the same unit
            // must not take that over.
            EXPECT_FALSE(copy.GetEntryType());
            EXPECT_TRUE(project.MenuSRP("", 0x6672, copy.GetName()).IsValid());
            EXPECT_EQ(project.MenuSRP("", 0x6672, copy.GetName()).GetMenuID(), 2u);
        } else if (row.domain == 3) {
            EXPECT_FALSE(copy.GetEntryType());
            // A menu copy stays in the title set of its source and gets a search pointer of its
            // own there, with the root menu ID 3.
            EXPECT_EQ(copy.GetVtsIDReference(), setMenu.GetVtsIDReference());
            EXPECT_EQ(project.MenuSRP(copy.GetVtsIDReference(), kEn, copy.GetName()).GetMenuID(), 3u);
        } else if (row.domain == 4) {
            // A title copy differs from the menu copies: it goes to another title set, where it is
            // the entry.
            EXPECT_TRUE(copy.GetEntryType());
            EXPECT_NE(copy.GetVtsIDReference(), title.GetVtsIDReference());
        }
    }
}

// The build preparation gives a title set that holds only menus a title made by the real chain
// defaults and placement.
TEST(NavLayoutBuildHooks, PreparationAddsARealTitleToAMenuOnlyTitleSet) {
    // The hooks are shared by the whole process, so the ones in force are kept and put back after
    // the preparation; other tests would otherwise run with these.
    const BuildHooks previous = GetBuildHooks();
    NavLayout::InstallNavLayoutBuildHooks();
    Project project("DR = { VTS = [ V1 = { } ] }");
    PGCEditor menu = NewChain(project);
    NavLayout::PlaceRootMenu(project.root, menu);
    // The menu is the only chain before the preparation, so a second one afterwards must have been
    // made by it.
    ASSERT_EQ(project.root.GetPGCCount(), 1u);
    PrepareNavigationForBuild(project.root);
    // Restored before the checks below, as a failing ASSERT leaves the test at once.
    InstallBuildHooks(previous);

    ASSERT_EQ(project.root.GetPGCCount(), 2u);
    // New chains are appended, so the menu keeps index 0 and the added title is at index 1.
    PGCEditor title = project.root.GetPGCAt(1);
    VTSEditor vts = project.root.GetVTSByName("V1");
    EXPECT_EQ(title.GetDomain(), "VTS");
    EXPECT_TRUE(title.GetEntryType());
    EXPECT_EQ(title.GetVtsIDReference(), "V1");
    ASSERT_EQ(vts.GetTitleCount(), 1u);
    // The records must agree in both directions: the chain names its title and its search pointer,
    // and the search pointer names the chain.
    EXPECT_EQ(title.GetTtIDReference(), vts.GetTTAt(0).GetName());
    ASSERT_EQ(vts.GetTitleSRPCount(), 1u);
    EXPECT_EQ(vts.GetTitleSRPAt(0).GetBpIDReference(), title.GetName());
    EXPECT_EQ(title.GetSrpIDReference(), vts.GetTitleSRPAt(0).GetName());
    // The defaults of a new chain and the tracks of its domain.
    ASSERT_EQ(title.GetEntryPointCount(), 1u);
    EXPECT_EQ(title.GetEntryPointAt(0).GetBPointType(), "PGENTRY");
    uint32_t y = 0, cr = 0, cb = 0;
    // Luma 235 in entry 11 comes from the default palette of a new chain, which shows that the
    // title was made with those defaults and not as a bare node.
    title.GetPaletteEntry(11, y, cr, cb);
    EXPECT_EQ(y, 235u);
    EXPECT_EQ(title.GetTrackArray().CountVideoTracks(), 1u);
    EXPECT_EQ(title.GetTrackArray().CountOfType(4), 1u);
    // The menu is untouched.
    EXPECT_EQ(menu.GetDomain(), "VTSM");
    EXPECT_TRUE(menu.GetEntryType());
}

} // namespace navpolicies_test
