// Search-pointer lists: the menu and title orders followed step for step, sorted insertion, moves to
// the sorted place, look-ups, undo of the reordering, and search pointers naming no program chain.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "PgcTestSupport.h"

using navtest::NavProject;
using navtest::Order;
using navtest::PgcRow;
using SrpNames = std::vector<std::string>;

namespace {

// One sort case. Both lists hold program chain names, so a failed comparison shows directly which
// element went astray.
struct SrpOrderCase {
    const char* what;
    std::vector<PgcRow> rows; // list order before the sort
    SrpNames sorted;
};

// Menu rows: name, entry, group, menu ID.
PgcRow SrpMenuRow(const char* name, bool entry, const char* group, uint32_t menu) {
    // The title stays empty, since the menu order works on entry, group and menu number.
    return PgcRow{name, entry, group, menu, ""};
}
// Title rows: name, entry, group, title.
PgcRow SrpTitleRow(const char* name, bool entry, const char* group, const char* title) {
    // The menu number is fixed at 0, so it cannot influence the title order.
    return PgcRow{name, entry, group, 0, title};
}

} // namespace

TEST(SRPMenuOrder, SortFollowsTheSelectionSortStepByStep) {
    // In the first case all five share the empty group, so the non-entry a of menu 0 still goes
    // behind the entries. In the second, y is alone in the empty group, and its menu 0 puts it
    // ahead of E1. In the third, w has menu 1 but group G3, while that menu's entry E1 is in G1,
    // so w drops behind.
    const SrpOrderCase cases[] = {
        {"empty groups: entries by menu first, the others keep their order",
         {SrpMenuRow("a", false, "", 0), SrpMenuRow("b", true, "", 3), SrpMenuRow("c", false, "", 1),
          SrpMenuRow("d", true, "", 1), SrpMenuRow("e", true, "", 2)},
         {"d", "e", "b", "a", "c"}},
        {"groups that agree with their menus' entries go by menu, the entry first in its group",
         {SrpMenuRow("x", false, "G2", 2), SrpMenuRow("y", false, "", 0), SrpMenuRow("E2", true, "G2", 2),
          SrpMenuRow("z", false, "G1", 1), SrpMenuRow("E1", true, "G1", 1)},
         {"y", "E1", "z", "E2", "x"}},
        {"groups that disagree with their menus' entries come after, in byte order of group",
         {SrpMenuRow("v", false, "G4", 5), SrpMenuRow("w", false, "G3", 1), SrpMenuRow("E1", true, "G1", 1)},
         {"E1", "w", "v"}},
        {"two entries of one group are each less than the other: the later one wins the first place",
         {SrpMenuRow("P", true, "G", 2), SrpMenuRow("Q", true, "G", 1)},
         {"Q", "P"}},
        {"the same two in the other order swap again",
         {SrpMenuRow("Q", true, "G", 1), SrpMenuRow("P", true, "G", 2)},
         {"P", "Q"}},
    };
    // The last two cases give opposite results for the same two rows, so the comparison is not a
    // strict weak ordering and the outcome depends on the exact steps. Replacing the selection
    // sort with std::sort would break its precondition.
    for (const SrpOrderCase& c : cases) {
        // Sort (program chains resolved once) and the plain selection sort with MenuSRPLess make
        // the same moves.
        NavProject resolved, plain;
        resolved.Fill(resolved.Menu(), c.rows);
        plain.Fill(plain.Menu(), c.rows);
        // The counts are taken after both lists are filled, so the differences below hold only
        // what the sorts changed.
        const uint32_t resolvedBefore = resolved.Changes(), plainBefore = plain.Changes();
        MenuSRPArray menu = resolved.Menu();
        menu.Sort(resolved.pgcs);
        MenuSRPArray plainMenu = plain.Menu();
        // The comparison object needs the program chain list as well as the search pointers,
        // because entry and group belong to the program chain that a search pointer refers to.
        plainMenu.SelectionSort(MenuSRPLess{plain.pgcs, plainMenu});
        EXPECT_EQ(Order(menu), c.sorted) << c.what;
        EXPECT_EQ(Order(plainMenu), c.sorted) << c.what;
        // Equal orders are not enough: both ways must also record the same number of changes, so
        // the faster one may not add or save a step in the undo log.
        EXPECT_EQ(resolved.Changes() - resolvedBefore, plain.Changes() - plainBefore) << c.what;
    }
}

TEST(SRPMenuOrder, SortingNoneOrOneElementLogsNothing) {
    for (const size_t count : {0u, 1u}) {
        NavProject doc;
        // Only the menu list is filled. The title list stays empty in both passes, so its sort is
        // tried with no elements each time.
        doc.Fill(doc.Menu(), std::vector<PgcRow>(count, SrpMenuRow("only", true, "", 1)));
        MenuSRPArray menu = doc.Menu();
        TitleSRPArray titles = doc.Titles();
        const uint32_t before = doc.Changes();
        menu.Sort(doc.pgcs);
        menu.SelectionSort(MenuSRPLess{doc.pgcs, menu});
        titles.Sort(doc.project.editor);
        EXPECT_EQ(doc.Changes(), before) << count;
        EXPECT_EQ(menu.GetChildCount(), count);
    }
}

TEST(SRPMenuOrder, OneUndoRestoresTheOrderBeforeASort) {
    NavProject doc;
    doc.Fill(doc.Menu(), {SrpMenuRow("a", false, "", 0), SrpMenuRow("b", true, "", 3),
                          SrpMenuRow("c", false, "", 1), SrpMenuRow("d", true, "", 1)});
    MenuSRPArray menu = doc.Menu();
    // The sort may take several moves. Wrapping them in one action lets a single Undo take all of
    // them back.
    const uint32_t action = doc.Log().BeginAction(1);
    menu.Sort(doc.pgcs);
    doc.Log().EndAction(action);
    // A fatal check, because the undo check below would prove nothing if the sort had left the
    // list as it was. The entries d (menu 1) and b (menu 3) lead, then a and c follow in their
    // starting order.
    ASSERT_EQ(Order(menu), (SrpNames{"d", "b", "a", "c"}));
    doc.Undo();
    EXPECT_EQ(Order(menu), (SrpNames{"a", "b", "c", "d"}));
}

TEST(SRPMenuOrder, AddSRPInsertsAtTheLowerBound) {
    NavProject doc;
    doc.Fill(doc.Menu(), {SrpMenuRow("E", true, "", 1), SrpMenuRow("F", true, "", 3)});
    // These two program chains get no search pointer yet. They must be in the list before AddSRP
    // refers to them, since a comparison with a reference that names no program chain raises an
    // error.
    doc.AddPGC(SrpMenuRow("plain", false, "", 0));
    doc.AddPGC(SrpMenuRow("first", true, "", 0));
    MenuSRPArray menu = doc.Menu();

    const SRPEditor appended = menu.AddSRP(2, "plain", doc.pgcs); // a non-entry goes after the entries
    // Order gives the names of the program chains referred to, not those of the search pointers:
    // this element shows as "plain" while its own name is "Csrp". Its menu 2 is lower than F's 3,
    // but being an entry counts first.
    EXPECT_EQ(Order(menu), (SrpNames{"E", "F", "plain"}));
    EXPECT_EQ(appended.GetMenuID(), 2u);
    // The returned editor stands on the element in the list, at its final index, so a caller can
    // go on editing it without looking it up.
    EXPECT_TRUE(appended.IsSameNode(menu.GetAt(2)));
    EXPECT_EQ(appended.GetName(), "Csrp"); // a unique name of the list

    const uint32_t action = doc.Log().BeginAction(1);
    // Menu 0 is lower than E's menu 1, so the new entry lands at index 0. It has an action of its
    // own, and the Undo below therefore leaves the earlier "plain" in place.
    const SRPEditor first = menu.AddSRP(0, "first", doc.pgcs); // an entry of a lower menu goes first
    doc.Log().EndAction(action);
    EXPECT_EQ(Order(menu), (SrpNames{"first", "E", "F", "plain"}));
    EXPECT_EQ(first.GetBpIDReference(), "first");
    doc.Undo(); // only the copy entered the log
    EXPECT_EQ(Order(menu), (SrpNames{"E", "F", "plain"}));
}

TEST(SRPMenuOrder, MoveToSortedPlace) {
    struct Row {
        const char* what;
        uint32_t index;   // the search pointer moved
        uint32_t newMenu; // its new MenuID
        int32_t place;
        SrpNames order;
    };
    // The starting entries are d (1), e (2) and b (3). Setting d to menu 5 carries it past e and
    // b, but it stops before the non-entries a and c, at index 2. Setting e to the 2 it already
    // has leaves it at index 1.
    const Row rows[] = {
        {"a lower menu moves to the front", 2, 0, 0, {"b", "d", "e", "a", "c"}},
        {"a higher menu moves behind the entries below it", 0, 5, 2, {"e", "b", "d", "a", "c"}},
        {"already in place", 1, 2, 1, {"d", "e", "b", "a", "c"}},
    };
    for (const Row& row : rows) {
        NavProject doc;
        doc.Fill(doc.Menu(),
                 {SrpMenuRow("d", true, "", 1), SrpMenuRow("e", true, "", 2), SrpMenuRow("b", true, "", 3),
                  SrpMenuRow("a", false, "", 0), SrpMenuRow("c", false, "", 0)});
        MenuSRPArray menu = doc.Menu();
        SRPEditor srp = menu.GetAt(row.index);
        // The menu number changes before the action opens, so the action holds the move alone. The
        // order comes back after Undo even though the number that caused the move was set
        // separately.
        srp.SetMenuID(row.newMenu);
        const uint32_t action = doc.Log().BeginAction(1);
        EXPECT_EQ(menu.MoveToSortedPlace(srp, doc.pgcs), row.place) << row.what;
        doc.Log().EndAction(action);
        EXPECT_EQ(Order(menu), row.order) << row.what;
        doc.Undo();
        EXPECT_EQ(Order(menu), (SrpNames{"d", "e", "b", "a", "c"})) << row.what;
    }
}

TEST(SRPTitleOrder, SortFollowsTheSelectionSortStepByStep) {
    // In the second case A is in group Y, so n2 of Y goes before n1 of X although X comes first in
    // byte order. In the third case the entry's group is empty, so byte order decides and n1 of X
    // comes first.
    const SrpOrderCase cases[] = {
        {"by title number, the entry first, the others in their order",
         {SrpTitleRow("b2", false, "", "t2"), SrpTitleRow("a1", false, "", "t1"),
          SrpTitleRow("A", true, "", "t1"), SrpTitleRow("B", true, "", "t2"),
          SrpTitleRow("a2", false, "", "t1")},
         {"A", "a1", "a2", "B", "b2"}},
        {"the group of the title's entry before other groups, the empty group last",
         {SrpTitleRow("n3", false, "", "t1"), SrpTitleRow("n1", false, "X", "t1"),
          SrpTitleRow("n2", false, "Y", "t1"), SrpTitleRow("A", true, "Y", "t1")},
         {"A", "n2", "n1", "n3"}},
        {"without an entry group the groups go in byte order",
         {SrpTitleRow("n2", false, "Y", "t1"), SrpTitleRow("n1", false, "X", "t1"),
          SrpTitleRow("A", true, "", "t1")},
         {"A", "n1", "n2"}},
    };
    for (const SrpOrderCase& c : cases) {
        NavProject doc;
        doc.Fill(doc.Titles(), c.rows);
        TitleSRPArray titles = doc.Titles();
        const uint32_t action = doc.Log().BeginAction(1);
        // This sort takes the project's root editor, where the menu sort takes the program chain
        // list.
        titles.Sort(doc.project.editor);
        doc.Log().EndAction(action);
        EXPECT_EQ(Order(titles), c.sorted) << c.what;
        doc.Undo(); // one undo brings back the order before
        SrpNames before;
        // Fill adds the search pointers in row order, so the row names are also the order that
        // Undo must bring back.
        for (const PgcRow& row : c.rows) before.push_back(row.name);
        EXPECT_EQ(Order(titles), before) << c.what;
    }
}

TEST(SRPTitleOrder, AddSRPAndMoveToSortedPlace) {
    NavProject doc;
    doc.Fill(doc.Titles(), {SrpTitleRow("A", true, "", "t1"), SrpTitleRow("a1", false, "", "t1"),
                            SrpTitleRow("B", true, "", "t2")});
    doc.AddPGC(SrpTitleRow("a2", false, "", "t1"));
    TitleSRPArray titles = doc.Titles();
    // The new search pointer takes position 0 in the comparisons: it goes before the title's other
    // program chains of its group.
    const SRPEditor added = titles.AddSRP("a2", doc.project.editor);
    EXPECT_EQ(Order(titles), (SrpNames{"A", "a2", "a1", "B"}));
    // The title list's AddSRP takes no menu number, and the new search pointer reads 0.
    EXPECT_EQ(added.GetMenuID(), 0u);

    // a1 now belongs to title t2: it moves before the first element it is less than.
    doc.pgcs.FindByName("a1").SetTtIDReference("t2");
    // The editor is taken while a1 is still at index 2, behind A and a2.
    SRPEditor moved = titles.GetAt(2);
    titles.Append().SetBpIDReference("a2"); // a later non-entry of t2 stands at index 4
    // This changes the program chain, so both search pointers that refer to a2, at index 1 and
    // index 4, now belong to t2. The moved a1 ends between them at index 3, right behind the entry
    // B.
    doc.pgcs.FindByName("a2").SetTtIDReference("t2");
    EXPECT_EQ(titles.MoveToSortedPlace(moved, doc.project.editor), 3);
    EXPECT_EQ(Order(titles), (SrpNames{"A", "a2", "B", "a1", "a2"}));
    // Nothing it is less than: it stays.
    SRPEditor last = titles.GetAt(4);
    EXPECT_EQ(titles.MoveToSortedPlace(last, doc.project.editor), 4);
}

TEST(SRPArrayLookups, ReferencesClonesAndEntries) {
    NavProject doc;
    doc.Fill(doc.Menu(), {SrpMenuRow("p", false, "", 1), SrpMenuRow("q", true, "", 2)});
    MenuSRPArray menu = doc.Menu();
    menu.Append().SetBpIDReference("p"); // a second search pointer of "p"
    // With two search pointers of "p", at 0 and 2, the first one wins. A missing name gives the
    // count, 3 here, so a caller must compare the result with the count before using it as an
    // index.
    EXPECT_EQ(menu.IndexOfReference("p"), 0);
    EXPECT_EQ(menu.IndexOfReference("q"), 1);
    EXPECT_EQ(menu.IndexOfReference("nothing"), 3); // the count
    EXPECT_TRUE(menu.FindByReference("p").IsSameNode(menu.GetAt(0)));
    EXPECT_FALSE(menu.FindByReference("nothing").IsValid());

    PGCEditor entry;
    menu.FindEntryPGCByMenuID(2, doc.pgcs, entry);
    EXPECT_EQ(entry.GetName(), "q");
    // The editor still holds q from the call before, so an invalid result shows that a failed
    // search clears the output.
    menu.FindEntryPGCByMenuID(1, doc.pgcs, entry); // menu 1's only search pointer is no entry
    EXPECT_FALSE(entry.IsValid());
    EXPECT_TRUE(menu.GetAt(1).IsEntry(doc.pgcs));
    EXPECT_FALSE(menu.HasLine21Data(1, doc.pgcs)); // no video tracks

    // Clone hands over a new object that the caller must delete, hence the unique_ptr.
    const std::unique_ptr<EditorBase> menuClone(menu.Clone());
    EXPECT_NE(dynamic_cast<MenuSRPArray*>(menuClone.get()), nullptr);
    const std::unique_ptr<EditorBase> titleClone(doc.Titles().Clone());
    // The dynamic type of a clone differs by list: a menu list clones to its own type, a title
    // list to an SRPArray, and a plain SRPArray to an EditorArray of SRPEditor. Code that casts a
    // clone must expect the type given here.
    EXPECT_NE(dynamic_cast<SRPArray*>(titleClone.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TitleSRPArray*>(titleClone.get()), nullptr);
    // The copy into an SRPArray object drops the title type, so the clone below is made by
    // SRPArray itself.
    const SRPArray plainList = doc.Titles();
    const std::unique_ptr<EditorBase> plainClone(plainList.Clone());
    EXPECT_EQ(dynamic_cast<SRPArray*>(plainClone.get()), nullptr);
    EXPECT_NE(dynamic_cast<EditorArray<SRPEditor>*>(plainClone.get()), nullptr);
}

TEST(SRPArrayLookups, EntryOfTitle) {
    NavProject doc;
    doc.Fill(doc.Titles(), {SrpTitleRow("a1", false, "", "t1"), SrpTitleRow("A", true, "", "t1"),
                            SrpTitleRow("B", true, "", "t2")});
    PGCEditor entry;
    // a1 stands before A in the list, but the search is by title and entry flag: t2 leads to B. No
    // program chain belongs to t3, and the editor that held B is cleared.
    doc.Titles().FindEntryPGCOfTitle("t2", doc.pgcs, entry);
    EXPECT_EQ(entry.GetName(), "B");
    doc.Titles().FindEntryPGCOfTitle("t3", doc.pgcs, entry);
    EXPECT_FALSE(entry.IsValid());
}

TEST(SRPBadInput, ASearchPointerNamingNoProgramChain) {
    const std::string invalid = "Use of invalid editor : DravelCore::PGCEditorBase";
    // An unknown name and an empty reference must fail alike, with the same error text.
    for (const char* reference : {"ghost", ""}) {
        NavProject doc;
        doc.Fill(doc.Menu(),
                 {SrpMenuRow("d", true, "", 1), SrpMenuRow("e", true, "", 2), SrpMenuRow("a", false, "", 0)});
        MenuSRPArray menu = doc.Menu();
        menu.Append().SetBpIDReference(reference);
        const SrpNames before = Order(menu);

        // Both sorts fail with the invalid-editor error before any move.
        const uint32_t changes = doc.Changes();
        EXPECT_EQ(pgctest::RaisedText<BadEditorExcept>([&] { menu.Sort(doc.pgcs); }), invalid);
        EXPECT_EQ(pgctest::RaisedText<BadEditorExcept>([&] {
                      menu.SelectionSort(MenuSRPLess{doc.pgcs, menu});
                  }),
                  invalid);
        EXPECT_EQ(doc.Changes(), changes);
        TitleSRPArray titles = doc.Titles();
        titles.Append().SetBpIDReference(reference);
        // A second element is needed because a list of one sorts without any comparison, and the
        // bad reference would then go unnoticed.
        titles.Append().SetBpIDReference("d");
        const uint32_t titleChanges = doc.Changes();
        EXPECT_EQ(pgctest::RaisedText<BadEditorExcept>([&] { titles.Sort(doc.project.editor); }), invalid);
        EXPECT_EQ(doc.Changes(), titleChanges);
        EXPECT_EQ(Order(menu), before);

        // Moving a good search pointer: the move to the front is made and logged, then the
        // comparison with the bad one fails; one undo restores the order.
        SRPEditor srp = menu.GetAt(2);
        const uint32_t action = doc.Log().BeginAction(1);
        // The error is caught inside RaisedText, so EndAction below still runs and closes the
        // action with the first move in it. Without that, Undo would have no finished action to
        // take back.
        EXPECT_EQ(pgctest::RaisedText<BadEditorExcept>([&] { menu.MoveToSortedPlace(srp, doc.pgcs); }),
                  invalid);
        doc.Log().EndAction(action);
        // The list is left changed after the error, with "a" in front, so a caller that catches it
        // must undo the action to get the old order back.
        EXPECT_EQ(Order(menu)[0], "a");
        doc.Undo();
        EXPECT_EQ(Order(menu), before);
    }
}
