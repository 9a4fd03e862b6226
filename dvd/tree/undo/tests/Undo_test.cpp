// Tests of the undo log: actions, merging, undo and redo, the guard, unbound use, bad paths.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/LoggedEdits.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/tree/undo/tests/UndoTestSupport.h"

namespace {

using namespace undotest;
using Lines = std::vector<std::string>;

// Checks an undo log against a small in-memory document. Every test starts with an empty document
// and an empty undo tree. Edits made through Set go to LogSetChild, which changes the document and
// records the change in the log; the tests then end, undo or abandon actions. Results are judged
// from both sides: the values left in the document, and the change and action records rendered as
// text lines, so a record that disagrees with the document shows up.
class UndoLog : public ::testing::Test {
protected:
    AVTreeMultiNode& Doc() { return *doc->AsMultiNode(); }
    // The temporary leaf lives until the end of the full expression, so its reference stays valid
    // for the whole logged call.
    void Set(const char* name, int32_t value) {
        AVUndo::LogSetChild(Doc(), N(name), IntLeaf(value).Ref(), &undo);
    }
    // The int child's value, or -1 when absent.
    int32_t Get(const char* name) {
        const auto it = doc->FindConst(name);
        // The tests store only positive values, so -1 cannot be mistaken for a stored number.
        return it.IsValid() ? static_cast<int32_t>(it->GetInt()) : -1;
    }

    NodePtr doc = new AVTree(N("Doc"));
    NodePtr undoRoot = new AVTree(N("Undo"));
    // Must stay declared after undoRoot: members are initialised in declaration order, and the
    // accessor is built from that pointer.
    AVUndoAccessor undo{undoRoot.Get()};
};

TEST_F(UndoLog, AnActionCoversItsChangesFromStartToEnd) {
    const uint32_t a = undo.BeginAction(7);
    EXPECT_EQ(a, 1u);
    Set("a", 1);
    Set("b", 2);
    Set("a", 3);
    undo.EndAction(a);
    EXPECT_EQ(ActionLines(undo.GetLog()), Lines({"ID 1 Start 1 End 3 Type 7 Repeated 0"}));
    // The data part is the value that was replaced. The first edits of a and b replaced nothing
    // and show "-", while the third saved a=1, the value needed to reverse it.
    EXPECT_EQ(ChangeLines(undo.GetLog()),
              Lines({"1 Doc/a type 0 to 0 from 0 data -", "2 Doc/b type 0 to 0 from 0 data -",
                     "3 Doc/a type 0 to 0 from 0 data a=1"}));

    // An action that records nothing is erased when it ends; its number is not reused.
    const uint32_t b = undo.BeginAction(7);
    EXPECT_EQ(b, 2u);
    undo.EndAction(b);
    EXPECT_EQ(ActionLines(undo.GetLog()), Lines({"ID 1 Start 1 End 3 Type 7 Repeated 0"}));
    EXPECT_EQ(undo.BeginAction(1), 3u);
}

TEST_F(UndoLog, AnActionBegunInsideAnotherMergesIntoItAtItsEnd) {
    const uint32_t a = undo.BeginAction(1);
    Set("a", 1);
    undo.BeginAction(2); // B, never ended
    Set("b", 2);
    Set("c", 3);
    undo.EndAction(a);
    // Action 2 began at change 2 and was still open. Ending action 1 absorbs it, so one record
    // remains with the outer type and the range 1 to 3, including the changes made after the inner
    // begin.
    EXPECT_EQ(ActionLines(undo.GetLog()), Lines({"ID 1 Start 1 End 3 Type 1 Repeated 0"}));
}

TEST_F(UndoLog, EndingAnUnknownActionRaisesAndErasesEveryAction) {
    undo.BeginAction(1);
    Set("a", 1);
    undo.BeginAction(2);
    try {
        undo.EndAction(99);
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), FourCharCode("KVer"));
        EXPECT_EQ(error.GetError(), 2);
        EXPECT_STREQ(error.what(), "AVUndo::End of an unknown Action - probably out of order undo.");
    }
    EXPECT_EQ(undo.GetLog().Actions().Count(), 0u);
    EXPECT_EQ(undo.GetLog().LastChangeNumber(), 1u); // the changes stay
}

TEST_F(UndoLog, AnUncommittedGuardRevertsNewestFirstAndRecordsNoRedo) {
    Set("a", 1);
    // Drops the record of the setup edit, so that the log holds only what the guard covers and
    // must be empty after the rollback.
    undo.GetLog().ClearChanges();
    const NodePtr before = doc->Clone();
    try {
        // Unwinding destroys the guard before the handler is entered, so the rollback is finished
        // when the checks run. It removes b, then takes a from 3 to 2 and from 2 to 1.
        AVUndo::Action guard(undo, 4, doc.Get());
        Set("a", 2);
        Set("a", 3); // reverted first: oldest first would leave 2
        Set("b", 5);
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(AVTreeRef(doc.Get()).Equals(AVTreeRef(before.Get())));
    EXPECT_EQ(Get("a"), 1);
    EXPECT_EQ(Get("b"), -1);
    EXPECT_EQ(undo.GetLog().Actions().Count(), 0u);
    EXPECT_EQ(undo.GetLog().Changes().Count(), 0u);
    EXPECT_EQ(undo.GetRedoLog().Changes().Count(), 0u);
    EXPECT_EQ(undo.GetRedoLog().Actions().Count(), 0u);
    EXPECT_EQ(undo.GetLastUndoSN(), 1u);
}

TEST_F(UndoLog, ACommittedGuardKeepsItsAction) {
    {
        AVUndo::Action guard(undo, 4, doc.Get());
        Set("a", 2);
        guard.Commit();
    }
    EXPECT_EQ(Get("a"), 2);
    EXPECT_EQ(ActionLines(undo.GetLog()), Lines({"ID 1 Start 1 End 1 Type 4 Repeated 0"}));
}

TEST_F(UndoLog, NestedGuardsMakeOneAction) {
    {
        AVUndo::Action outer(undo, 1, doc.Get());
        Set("a", 1);
        {
            AVUndo::Action inner(undo, 2, doc.Get());
            Set("b", 2);
            inner.Commit();
        }
        Set("c", 3);
        outer.Commit();
    }
    // The inner action, ended and committed, is merged when the outer one ends.
    EXPECT_EQ(ActionLines(undo.GetLog()), Lines({"ID 1 Start 1 End 3 Type 1 Repeated 0"}));
}

TEST_F(UndoLog, RepeatedBeginsOfOneTypeShareTheirNumberWhileOpen) {
    const AVUndoAccessor log = undo.GetLog();
    const uint32_t first = log.BeginAction(9, true);
    Set("a", 1);
    EXPECT_EQ(log.BeginAction(9, true), first);
    // This begin gives out number 2, and the next one, of the same type and also repeated, gets 2
    // again.
    EXPECT_NE(log.BeginAction(8, true), first); // another type
    const uint32_t third = log.BeginAction(8, true);
    EXPECT_EQ(third, 2u);
    log.EndOpenRepeatedAction();
    // Action 2 had no changes and is gone. Action 1 keeps End 0, since no EndAction was called for
    // it.
    EXPECT_EQ(ActionLines(log), Lines({"ID 1 Start 1 End 0 Type 9 Repeated 1"}));
    EXPECT_EQ(log.BeginAction(9, false), 3u); // not repeated: never continued
    EXPECT_EQ(log.BeginAction(9, true), 4u);  // the last one was not repeated
}

TEST_F(UndoLog, UndoWithRedoRecordsTheReverseInTheRedoLog) {
    Set("a", 1);
    const uint32_t a = undo.BeginAction(3);
    Set("a", 2);
    AVUndo::InsertChildAt(Doc(), N("s"), 0, IntLeaf(4).Ref(), &undo);
    undo.EndAction(a);
    // Changes 2 and 3 belong to the action. The insert of s is reversed first, so it becomes
    // change 1 of the redo log with s=4 saved, and a follows as change 2 with the value 2. Change
    // 1 of the undo log predates the action and stays, which makes the last undo number 1 + 1.
    undo.Undo(doc.Get(), true);
    EXPECT_EQ(Get("a"), 1);
    EXPECT_EQ(Get("s"), -1);
    EXPECT_EQ(ActionLines(undo.GetLog()), Lines());
    EXPECT_EQ(ChangeLines(undo.GetLog()), Lines({"1 Doc/a type 0 to 0 from 0 data -"}));
    EXPECT_EQ(undo.GetLastUndoSN(), 2u);
    const AVUndoAccessor redo = undo.GetRedoLog();
    EXPECT_EQ(ActionLines(redo), Lines({"ID 1 Start 1 End 2 Type 3 Repeated 0"}));
    EXPECT_EQ(ChangeLines(redo),
              Lines({"1 Doc/s type 0 to 0 from 0 data s=4", "2 Doc/a type 0 to 0 from 0 data a=2"}));

    // The redo log undone into the undo log makes the edits again.
    redo.UndoLastAction(doc.Get(), undo);
    EXPECT_EQ(Get("a"), 2);
    EXPECT_EQ(Get("s"), 4);

    // Beginning an action empties the redo log's changes.
    undo.Undo(doc.Get(), true);
    EXPECT_EQ(redo.Changes().Count(), 2u);
    undo.BeginAction(1);
    EXPECT_EQ(redo.Changes().Count(), 0u);
}

TEST_F(UndoLog, UndoTakesChangesMadeAfterTheLastActionEnded) {
    const uint32_t a = undo.BeginAction(1);
    Set("a", 1);
    undo.EndAction(a);
    Set("b", 2); // outside every action
    // The action covers change 1 only, yet change 2 is reversed as well: the undo works from the
    // newest change back to the action's start. Leaving b in place would keep an edit made on top
    // of a state that no longer exists.
    undo.Undo(doc.Get(), false);
    EXPECT_EQ(Get("a"), -1);
    EXPECT_EQ(Get("b"), -1);
    EXPECT_EQ(undo.GetLastUndoSN(), 1u);
    // Without an action Undo does nothing.
    Set("c", 3);
    // The action went away with the first undo, so the log holds a change but no action to undo.
    undo.Undo(doc.Get(), false);
    EXPECT_EQ(Get("c"), 3);
}

TEST_F(UndoLog, AnUnboundAccessorNumbersNothingAndEditsApplyDirectly) {
    const AVUndoAccessor unbound;
    EXPECT_FALSE(unbound.IsBound());
    EXPECT_EQ(unbound.BeginAction(5), 0u);
    EXPECT_EQ(unbound.NextChangeNumber(), 0u);
    AVUndo::LogSetChild(Doc(), N("a"), IntLeaf(7).Ref(), &unbound);
    EXPECT_EQ(Get("a"), 7);
    unbound.EndAction(0);
    // A bound log raises an error for an unknown number; an unbound one ignores it, so callers can
    // pass back the 0 they got from BeginAction.
    unbound.EndAction(12);
    unbound.Undo(doc.Get(), true);
    EXPECT_EQ(Get("a"), 7);
    try {
        // Unlike the calls above, asking for a change record cannot be quietly skipped, because
        // there is no log to hold it.
        unbound.NewChange("Doc/a", 0);
        FAIL() << "no error";
    } catch (const BadAccessorExcept& error) {
        EXPECT_STREQ(error.what(), "Use of invalid accessor : AVUndoAccessor");
    }
    {
        AVUndo::Action guard(unbound, 1, doc.Get());
        EXPECT_EQ(guard.GetID(), 0u);
        AVUndo::LogSetChild(Doc(), N("b"), IntLeaf(8).Ref(), &unbound);
    } // not committed: nothing to roll back
    EXPECT_EQ(Get("b"), 8);
    try {
        AVUndo::ActionAccessor().GetNode();
        FAIL() << "no error";
    } catch (const BadAccessorExcept& error) {
        EXPECT_STREQ(error.what(), "Use of invalid accessor : Action");
    }
}

TEST_F(UndoLog, TheLogIsATreeOfTheDocumentedKeys) {
    const uint32_t a = undo.BeginAction(2);
    Set("a", 1);
    undo.EndAction(a);
    undo.Undo(doc.Get(), true);
    const AVTreeMultiNode& root = *undoRoot->AsMultiNode();
    // The reads by position below rely on the fixed layout, so the test stops here if the root
    // does not have it.
    ASSERT_TRUE(root.HasStaticContainer());
    EXPECT_EQ(root.GetAt<uint32_t>(0), 1u); // lastUndoSN: no change left, so 0 + 1
    const AVTreeMultiNode* redo = root.FindConst("RedoStack").AsMultiNode();
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(redo->GetAt<uint32_t>(1), 1u); // an
    EXPECT_EQ(redo->GetAt<uint32_t>(2), 1u); // cn
    const AVTreeMultiNode* change = redo->FindConstPath("UndoArray/0").AsMultiNode();
    ASSERT_NE(change, nullptr);
    EXPECT_FALSE(change->HasStaticContainer());
    EXPECT_EQ(change->FindConst("path")->GetString(), "Doc/a");
    EXPECT_EQ(change->FindConst("cn")->GetInt(), 1u);
    EXPECT_FALSE(change->FindConst("type").IsValid()); // 0 is the default: not stored
    EXPECT_FALSE(change->FindConst("name").IsValid());
    const AVTreeMultiNode* action = redo->FindConstPath("ActionArray/0").AsMultiNode();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->HasStaticContainer());
    // The redo action takes over the type of the action that was undone.
    EXPECT_EQ(action->GetAt<uint32_t>(4), 2u); // Type
}

// A change record whose path does not lead to a node of the right kind: the undo stops with the
// error and the record stays in the log.
struct BadPathRow {
    const char* path;
    uint32_t type;
    // The expected message, or "no error" for a row whose undo must succeed.
    const char* error;
};

TEST_F(UndoLog, ChangeRecordsWithABadPathGiveTheUndoErrors) {
    Doc().NewChildArray("arr");
    Doc().NewChildTree("sub");
    Set("leaf", 4);
    // The last part of a path names the child to change, so the node that matters is its parent,
    // and the message gives the parent's path without the document name: "Doc/missing/x" reports
    // "/missing". Type 0 needs a tree as parent, so the array is refused; types 1 to 3 need an
    // array or set, so the leaf and the plain tree are refused.
    const BadPathRow rows[] = {
        {"Doc/missing/x", 0, "Tree undo on a non-tree: /missing"},
        {"Doc/arr/x", 0, "Tree undo on a non-tree: /arr"},
        {"Doc/leaf/x", 1, "Array undo on a non-container: /leaf"},
        {"Doc/leaf/x", 2, "Array undo on a non-container: /leaf"},
        {"Doc/sub/x", 3, "Array undo on a non-container: /sub"},
        {"Doc/sub/*/x", 0, "Tree undo on a non-tree: /sub/*"},
        {"noslash", 0, "Tree undo on a non-tree: noslash"},
        {"", 1, "Array undo on a non-container: "},
        {"Doc/a", 9, "no error"}, // other types do nothing
    };
    const AVUndoAccessor log = undo.GetLog();
    for (const BadPathRow& row : rows) {
        // A failed row leaves its record behind, and the setup edit logged one too; either would
        // upset the count checked below.
        log.ClearChanges();
        log.NewChange(row.path, row.type);
        std::string error = "no error";
        try {
            // The unbound accessor stands for no redo log, so the reversal is not recorded
            // anywhere.
            log.UndoLastChange(doc.Get(), AVUndoAccessor());
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, row.error) << row.path;
        EXPECT_EQ(log.Changes().Count(), std::string(row.error) == "no error" ? 0u : 1u) << row.path;
    }
    // Without a rollback root nothing is reached.
    log.ClearChanges();
    log.NewChange("Doc/a", 0);
    EXPECT_THROW(log.UndoLastChange(nullptr, AVUndoAccessor()), std::runtime_error);
}

TEST_F(UndoLog, AFailedUndoStopsWithTheChangesUndoneSoFar) {
    NodePtr sub = Doc().NewChildTree("sub");
    const uint32_t a = undo.BeginAction(1);
    AVUndo::LogSetChild(*sub->AsMultiNode(), N("x"), IntLeaf(1).Ref(), &undo);
    Set("y", 2);
    undo.EndAction(a);
    Doc().RemoveChild("sub"); // unlogged: the first change's parent is gone
    // Change 2, the edit of y, is reversed first and succeeds. Change 1 then fails because its
    // parent is missing, so only its record is left.
    EXPECT_THROW(undo.Undo(doc.Get(), false), std::runtime_error);
    EXPECT_EQ(Get("y"), -1);
    EXPECT_EQ(ChangeLines(undo.GetLog()), Lines({"1 Doc/sub/x type 0 to 0 from 0 data -"}));
}

TEST_F(UndoLog, AGuardThatCannotUndoWritesTheErrorAndDoesNotThrow) {
    NodePtr sub = Doc().NewChildTree("sub");
    debugcapture::Start();
    {
        // The inner scope makes the guard's destructor run before the captured text is taken.
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program; the error is written out instead.
        AVUndo::Action guard(undo, 1, doc.Get());
        AVUndo::LogSetChild(*sub->AsMultiNode(), N("x"), IntLeaf(1).Ref(), &undo);
        Doc().RemoveChild("sub");
    }
    EXPECT_EQ(debugcapture::Take(), "Undo failed in ~Action: Tree undo on a non-tree: /sub\n");
}

TEST_F(UndoLog, AGuardOfAnEditorUsesItsAccessorAndRoot) {
    EditorLocator locator;
    locator.node = &Doc();
    locator.root = &Doc();
    locator.accessor = undo;
    const NodeEditor editor(locator);
    {
        AVUndo::Action guard(editor, 6);
        EXPECT_EQ(guard.GetID(), 1u);
        // Recorded through the fixture's accessor, not the editor. Its reversal shows that the
        // guard took the same log and document from the editor's locator.
        Set("a", 1);
    }
    EXPECT_EQ(Get("a"), -1);
}

TEST_F(UndoLog, ArrayCursorsFollowTheirElement) {
    const AVUndoAccessor log = undo.GetLog();
    ArrayAccessor<AVUndo::Change> changes = log.Changes();
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(changes.Append(), i);
    // Index 9 lies beyond the four elements, so the new one is placed at the end, at index 4.
    EXPECT_EQ(changes.InsertNamedAt(N("named"), 9), 4u);
    changes.SetIndex(2);
    // Kept to compare identity: after element 0 is erased, the same node must be found one index
    // lower.
    AVTreeMultiNode* third = changes.Current().GetNode();
    changes.EraseAt(0);
    EXPECT_EQ(changes.At(1).GetNode(), third);
    changes.SetIndex(1);
    EXPECT_EQ(changes.CurrentIndex(), 1u);
    // Nothing is erased: four elements remain, and the last of them has index 3.
    changes.EraseAt(9); // past the end: the last becomes current
    EXPECT_EQ(changes.CurrentIndex(), 3u);
    while (changes.Count() != 0) changes.EraseCurrent();
    EXPECT_FALSE(changes.HasCurrent());
    // At on an empty array gives a record without a node instead of raising an error.
    EXPECT_EQ(changes.At(0).GetNode(), nullptr);
}

} // namespace
