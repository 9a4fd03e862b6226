// Tests of the logged tree edits: the records they write, clamping, get-or-create, random undo.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/LoggedEdits.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/tree/undo/tests/UndoTestSupport.h"

namespace {

using namespace undotest;
using Lines = std::vector<std::string>;

// Child names in container order, unnamed children as "-".
std::string NamesInOrder(const AVTreeMultiNode& node) {
    std::string text;
    for (auto it = node.ChildBegin(); it != node.ChildEnd(); ++it) {
        if (!text.empty()) text += ',';
        text += it->GetName().IsNull() ? "-" : it->GetName().Text();
    }
    return text;
}

const AVTreeKey kWidth = AVTreeKey::MakeInt("Width", 0, 0, 0);
const AVTreeKey kZone = AVTreeKey::MakeTree("Zone", 1);
// A key's place in this array is its slot: Width has slot 0 and Zone slot 1, matching the last
// argument of their Make calls.
const AVTreeKey* const kStaticKeys[] = {&kWidth, &kZone};
// Slot -1 keeps this key out of the static slots, so its value lives in a named child; 3 is the
// default at which that child is removed.
const AVTreeKey kLooseKey = AVTreeKey::MakeInt("Loose", 3, 0, -1);

// Doc { arr [p, q, r, s], sub { k = 1 } }.
class LoggedEdits : public ::testing::Test {
protected:
    // Built with direct edits, which record nothing, so the tests start with an empty log. The
    // leaves of arr hold the character code of their name, hence p=112 and s=115 in the expected
    // lines.
    LoggedEdits() {
        arr = Doc().NewChildArray("arr");
        for (const char* name : {"p", "q", "r", "s"})
            arr->AddChild(new AVTreeLeaf(N(name), int32_t(name[0])));
        sub = Doc().NewChildTree("sub");
        sub->AddChild(new AVTreeLeaf(N("k"), int32_t(1)));
        log = undo.GetLog();
    }
    AVTreeMultiNode& Doc() { return *doc->AsMultiNode(); }
    Lines Recorded() { return ChangeLines(log); }

    // The log lives in a tree apart from the document, so recording does not alter what the tests
    // compare. undo is declared after undoRoot because its initializer uses it.
    NodePtr doc = new AVTree(N("Doc"));
    NodePtr undoRoot = new AVTree(N("Undo"));
    AVUndoAccessor undo{undoRoot.Get()};
    AVUndoAccessor log;
    AVTreeArray* arr = nullptr;
    AVTree* sub = nullptr;
};

// A record describes the reverse, not the edit: an insert is logged as type 1 (erase), an erase as
// type 2 with the lost child, and a set as type 0 with the old value, or "-" when there was no
// child.
TEST_F(LoggedEdits, EachEditRecordsItsChangeForItsChild) {
    const Value five = IntLeaf(5);
    AVUndo::LogSetChild(*sub, N("x"), five.Ref(), &undo);
    AVUndo::LogSetChild(*sub, N("k"), five.Ref(), &undo);
    AVUndo::LogSetChildAt(*sub, 0, IntLeaf(6).Ref(), &undo); // "k"
    AVUndo::InsertChildAt(*arr, N("n"), 9, five.Ref(), &undo);
    AVUndo::EraseChildAt(*arr, 0, &undo);
    // n goes from 3 to 0, and its reverse is 0 to 4, because "to" is counted before the child is
    // taken out. The next call makes that very move and records 3 to 0.
    AVUndo::MoveChild(*arr, 3, 0, &undo);
    AVUndo::MoveChild(*arr, 0, 4, &undo);
    EXPECT_EQ(Recorded(), Lines({
                              "1 Doc/sub/x type 0 to 0 from 0 data -",
                              "2 Doc/sub/k type 0 to 0 from 0 data k=1",
                              "3 Doc/sub/k type 0 to 0 from 0 data k=5",
                              "4 Doc/arr/n type 1 to 4 from 0 data -",
                              "5 Doc/arr/p type 2 to 0 from 0 data p=112",
                              "6 Doc/arr/n type 3 to 4 from 0 data -",
                              "7 Doc/arr/n type 3 to 0 from 3 data -",
                          }));
    EXPECT_EQ(NamesInOrder(*sub), "k,x");
    EXPECT_EQ(sub->FindConst("k")->GetInt(), 6u);
    EXPECT_EQ(NamesInOrder(*arr), "q,r,s,n");
}

// Each row of Doc/rows is an unnamed tree: a record of an edit inside it names the row by the index
// a search from the front finds, after every logged change of the rows around it.
TEST_F(LoggedEdits, RecordsNameUnnamedRowsByTheirIndexAfterEveryChangeOfTheRows) {
    AVTreeArray* rows = Doc().NewChildArray("rows");
    const NodePtr emptyRow(new AVTree());
    const AVTreeRef row(emptyRow.Get());
    for (int32_t k = 0; k < 5; ++k) AVUndo::InsertChildAt(*rows, NameAtom(), 9, row, &undo);
    // The expected index comes from a plain search by node address, independent of how the logged
    // edits find it.
    const auto plainIndexOf = [&](const AVTreeBase* row) {
        uint32_t i = 0;
        while (i < rows->ChildCount() && rows->At(i).Node() != row) ++i;
        return i;
    };
    // The steps build on each other: three inserts take the 5 rows to 8 and three removals bring
    // them back to 5. The two reorders need that count, since their order lists five indexes.
    const struct {
        const char* step;
        void (*change)(AVTreeArray&, const AVUndoAccessor&, const AVTreeRef& row);
    } cases[] = {
        {"insert at the front", [](AVTreeArray& a, const AVUndoAccessor& u,
                                   const AVTreeRef& r) { AVUndo::InsertChildAt(a, NameAtom(), 0, r, &u); }},
        {"insert in the middle", [](AVTreeArray& a, const AVUndoAccessor& u,
                                    const AVTreeRef& r) { AVUndo::InsertChildAt(a, NameAtom(), 3, r, &u); }},
        {"insert at the end", [](AVTreeArray& a, const AVUndoAccessor& u,
                                 const AVTreeRef& r) { AVUndo::InsertChildAt(a, NameAtom(), 9, r, &u); }},
        {"remove the front",
         [](AVTreeArray& a, const AVUndoAccessor& u, const AVTreeRef&) { AVUndo::EraseChildAt(a, 0, &u); }},
        {"remove the middle",
         [](AVTreeArray& a, const AVUndoAccessor& u, const AVTreeRef&) { AVUndo::EraseChildAt(a, 2, &u); }},
        {"remove the end",
         [](AVTreeArray& a, const AVUndoAccessor& u, const AVTreeRef&) { AVUndo::EraseChildAt(a, 9, &u); }},
        {"move the end to the front",
         [](AVTreeArray& a, const AVUndoAccessor& u, const AVTreeRef&) { AVUndo::MoveChild(a, 9, 0, &u); }},
        {"move the front to the end",
         [](AVTreeArray& a, const AVUndoAccessor& u, const AVTreeRef&) { AVUndo::MoveChild(a, 0, 9, &u); }},
        {"reverse with the log",
         [](AVTreeArray& a, const AVUndoAccessor& u, const AVTreeRef&) {
             AVUndo::ReorderChildren(a, {4, 3, 2, 1, 0}, &u);
         }},
        {"reverse without it",
         [](AVTreeArray& a, const AVUndoAccessor&, const AVTreeRef&) {
             // No record is written, but the rows change places all the same, and the edits that
             // follow must name the new indexes.
             AVUndo::ReorderChildren(a, {4, 3, 2, 1, 0}, nullptr);
         }},
    };
    int32_t value = 0;
    for (const auto& c : cases) {
        c.change(*rows, undo, row);
        for (uint32_t i = 0; i < rows->ChildCount(); ++i) {
            AVTreeMultiNode* edited = rows->At(i).AsMultiNode();
            AVUndo::LogSetChild(*edited, N("v"), IntLeaf(++value).Ref(), &undo);
            const std::string line = Recorded().back();
            // Cuts out the path: in "12 Doc/rows/3/v type 0" the first space is at 2 and " type"
            // at 15, so it takes 15 - 2 - 1 = 12 characters from position 3.
            const std::string path = line.substr(line.find(' ') + 1, line.find(" type") - line.find(' ') - 1);
            EXPECT_EQ(path, "Doc/rows/" + std::to_string(plainIndexOf(edited)) + "/v")
                << c.step << ", row " << i;
        }
    }
    EXPECT_EQ(rows->ChildCount(), 5u);
}

TEST_F(LoggedEdits, AMoveOntoItselfOrItsNextPlaceDoesNothing) {
    // "to" means in front of the child now at that index. Taking out r at 2 and putting it before
    // s at 3 gives the same order, and so does 2 to 2.
    AVUndo::MoveChild(*arr, 2, 3, &undo);
    AVUndo::MoveChild(*arr, 2, 2, &undo);
    EXPECT_EQ(Recorded(), Lines());
    EXPECT_EQ(NamesInOrder(*arr), "p,q,r,s");
    // From 3 to 0 records the move from 0 to 4, which puts the child back.
    AVUndo::MoveChild(*arr, 3, 0, &undo);
    EXPECT_EQ(Recorded(), Lines({"1 Doc/arr/s type 3 to 4 from 0 data -"}));
    EXPECT_EQ(NamesInOrder(*arr), "s,p,q,r");
    AVUndo::MoveChild(*arr, 0, 4, nullptr);
    EXPECT_EQ(NamesInOrder(*arr), "p,q,r,s");
    // Indexes past the end are clamped: from to the last child, to to the count.
    AVUndo::MoveChild(*arr, 9, 1, nullptr);
    EXPECT_EQ(NamesInOrder(*arr), "p,s,q,r");
}

TEST_F(LoggedEdits, AReorderIsRecordedAsTheMovesThatMakeItOrDoneInOnePassWithoutALog) {
    // The order lists old indexes by new place: s (3), q (1), p (0), r (2). Moving s from 3 to 0
    // gives s, p, q, r, and moving q from 2 to 1 completes it. The reverses are 0 to 4 and 1 to 3.
    AVUndo::ReorderChildren(*arr, {3, 1, 0, 2}, &undo);
    EXPECT_EQ(NamesInOrder(*arr), "s,q,p,r");
    EXPECT_EQ(Recorded(),
              Lines({"1 Doc/arr/s type 3 to 4 from 0 data -", "2 Doc/arr/q type 3 to 3 from 1 data -"}));
    while (log.LastChangeNumber() != 0) log.UndoLastChange(doc.Get(), AVUndoAccessor());
    EXPECT_EQ(NamesInOrder(*arr), "p,q,r,s");
    // The log is empty again here, so the last check of this test also shows that this call
    // recorded nothing.
    AVUndo::ReorderChildren(*arr, {3, 1, 0, 2}, nullptr);
    EXPECT_EQ(NamesInOrder(*arr), "s,q,p,r");
    // The order there is, and an order that names a child twice, change and record nothing.
    AVUndo::ReorderChildren(*arr, {0, 1, 2, 3}, &undo);
    EXPECT_THROW(AVUndo::ReorderChildren(*arr, {0, 1, 1, 2}, &undo), std::invalid_argument);
    EXPECT_EQ(NamesInOrder(*arr), "s,q,p,r");
    EXPECT_EQ(Recorded(), Lines());
}

TEST_F(LoggedEdits, EraseAndInsertClampTheirIndex) {
    // An erase is clamped to the last child, 3 of four. The insert below is clamped to the count,
    // which is 3 after the erase, so both records hold 3 and not 99.
    AVUndo::EraseChildAt(*arr, 99, &undo);
    EXPECT_EQ(NamesInOrder(*arr), "p,q,r");
    AVUndo::InsertChildAt(*arr, N("t"), 99, IntLeaf(1).Ref(), &undo);
    EXPECT_EQ(NamesInOrder(*arr), "p,q,r,t");
    EXPECT_EQ(Recorded(),
              Lines({"1 Doc/arr/s type 2 to 3 from 0 data s=115", "2 Doc/arr/t type 1 to 3 from 0 data -"}));
}

TEST_F(LoggedEdits, SettingAnEmptyValueOnAMissingChildRecordsOnlyTheChange) {
    // An empty value stands for removal. The set is recorded even though there is no child to
    // remove.
    const AVTreeRef result = AVUndo::LogSetChild(*sub, N("none"), AVTreeRef(), &undo);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(NamesInOrder(*sub), "k");
    EXPECT_EQ(Recorded(), Lines({"1 Doc/sub/none type 0 to 0 from 0 data -"}));
    // Inserting an empty value into an array records nothing.
    EXPECT_TRUE(AVUndo::InsertChildAt(*arr, N("e"), 0, AVTreeRef(), &undo).IsEmpty());
    EXPECT_EQ(Recorded().size(), 1u);
}

TEST_F(LoggedEdits, EditsOnAnEmptyContainerFailBeforeRecording) {
    AVTreeArray* empty = Doc().NewChildArray("empty");
    // With no child there is nothing to clamp to, so these edits throw. LogSetChildAt does not
    // clamp: index 5 in a container of one child is an error.
    EXPECT_THROW(AVUndo::EraseChildAt(*empty, 0, &undo), std::out_of_range);
    EXPECT_THROW(AVUndo::MoveChild(*empty, 0, 3, &undo), std::out_of_range);
    EXPECT_THROW(AVUndo::LogSetChildAt(*sub, 5, IntLeaf(1).Ref(), &undo), std::out_of_range);
    EXPECT_EQ(Recorded(), Lines());
}

TEST_F(LoggedEdits, TheRecordIsWrittenBeforeTheEdit) {
    // A static tree without a key of that name refuses the child after the record was made.
    AVTree* fixed = Doc().NewChildTree("fixed");
    fixed->SetStatic(std::begin(kStaticKeys), std::end(kStaticKeys), 0);
    EXPECT_THROW(AVUndo::LogSetChild(*fixed, N("Height"), IntLeaf(2).Ref(), &undo), std::runtime_error);
    EXPECT_EQ(Recorded(), Lines({"1 Doc/fixed/Height type 0 to 0 from 0 data -"}));
}

TEST_F(LoggedEdits, StaticSlotsAreSetAndResetInPlace) {
    AVTree* fixed = Doc().NewChildTree("fixed");
    fixed->SetStatic(std::begin(kStaticKeys), std::end(kStaticKeys), 0);
    AVUndo::LogSetChild(*fixed, N("Width"), IntLeaf(40).Ref(), &undo);
    EXPECT_EQ(fixed->GetAt<uint32_t>(0), 40u);
    // A slot can't leave a static tree, so erasing it puts back the default, 0. The record is
    // still of type 2 and keeps the lost 40.
    AVUndo::EraseChildAt(*fixed, 0, &undo);
    EXPECT_EQ(fixed->GetAt<uint32_t>(0), 0u);
    AVUndo::EraseChildAt(*fixed, 0, &undo); // at its default: nothing
    AVUndo::EraseChildAt(*fixed, 1, &undo); // a subtree slot never made: nothing
    EXPECT_EQ(Recorded(), Lines({"1 Doc/fixed/Width type 0 to 0 from 0 data -",
                                 "2 Doc/fixed/Width type 2 to 0 from 0 data Width=40"}));
}

TEST_F(LoggedEdits, GetChildTreeReplacesAChildOfAnotherKind) {
    sub->AddChild(new AVTreeLeaf(N("x"), int32_t(5)));
    // x is a leaf, so it is replaced and its 5 goes into the record. The second call finds a tree
    // and records nothing, which leaves two lines for three calls.
    AVTree* made = AVTreeBase::GetChildTree(*sub, N("x"), &undo);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNameText(), "x");
    EXPECT_EQ(made->ChildCount(), 0u);
    EXPECT_EQ(AVTreeBase::GetChildTree(*sub, N("x"), &undo), made); // a tree is kept
    AVTreeArray* list = AVTreeBase::GetChildArray(*sub, N("list"), &undo);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetNameText(), "list");
    EXPECT_EQ(Recorded(),
              Lines({"1 Doc/sub/x type 0 to 0 from 0 data x=5", "2 Doc/sub/list type 0 to 0 from 0 data -"}));
    EXPECT_EQ(AVTree::GetEmpty().ChildCount(), 0u); // the shared value was only copied
    EXPECT_EQ(AVTree::GetEmpty().GetNameText(), "empty");
    EXPECT_EQ(AVTreeArray::GetEmpty().GetStorageClass(), StorageClass::Array);
    EXPECT_EQ(AVTreeBase::GetChildTreeAt(Doc(), 1), sub);
    // Access by index gives null, not an exception, for a child of the other kind and for an index
    // past the end.
    EXPECT_EQ(AVTreeBase::GetChildTreeAt(Doc(), 0), nullptr); // "arr" is an array
    EXPECT_EQ(AVTreeBase::GetChildArrayAt(Doc(), 0), arr);
    EXPECT_EQ(AVTreeBase::GetChildArrayAt(Doc(), 7), nullptr);
}

TEST_F(LoggedEdits, AValueInsideTheReplacedChildIsCopiedFirst) {
    AVTree* outer = sub->NewChildTree("outer");
    AVTree* inner = outer->NewChildTree("inner");
    inner->AddChild(new AVTreeLeaf(N("v"), int32_t(9)));
    // Setting outer drops the node that owns inner, so a value not copied beforehand would be gone
    // before it is stored.
    AVUndo::LogSetChild(*sub, N("outer"), AVTreeRef(inner), &undo);
    const AVTree* replaced = sub->FindConst("outer").AsTree();
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->FindConst("v")->GetInt(), 9u);
    AVUndo::LogSetChildAt(*sub, 1, AVTreeRef(const_cast<AVTree*>(replaced)), &undo); // onto itself
    // Looked up again, since the set may have put another node in place of the one `replaced`
    // points to.
    EXPECT_EQ(sub->FindConst("outer").AsTree()->FindConst("v")->GetInt(), 9u);
}

TEST_F(LoggedEdits, FieldKeyEditsOfNamedChildrenAreLogged) {
    // sub has no static slots. Setting 8 adds a child where there was none, setting the default 3
    // removes it and saves the 8, and Locate adds a Zone child.
    FieldKey::Set<int32_t>(kLooseKey, *sub, 8, &undo);
    FieldKey::Set<int32_t>(kLooseKey, *sub, 3, &undo); // the default: the child goes
    FieldKey::Locate(kZone, *sub, &undo);
    EXPECT_EQ(Recorded(), Lines({"1 Doc/sub/Loose type 0 to 0 from 0 data -",
                                 "2 Doc/sub/Loose type 0 to 0 from 0 data Loose=8",
                                 "3 Doc/sub/Zone type 0 to 0 from 0 data -"}));
    // A null accessor changes the value without a record, so the count stays at 3.
    FieldKey::Set<int32_t>(kLooseKey, *sub, 8, nullptr);
    EXPECT_EQ(Recorded().size(), 3u);
    EXPECT_EQ(FieldKey::Get<int32_t>(kLooseKey, *sub), 8);
}

TEST_F(LoggedEdits, FieldKeyWritesOfStaticSlotsAreLoggedWhenGivenAnAccessor) {
    AVTree* fixed = Doc().NewChildTree("fixed");
    fixed->SetStatic(std::begin(kStaticKeys), std::end(kStaticKeys), 0);
    const uint32_t action = undo.BeginAction(1);
    // A slot has a value from the start, so the first record saves Width=0 and not "-". The undo
    // below runs from the last record to the first, and the slot goes from 12 to 0, 30 and 0.
    FieldKey::Set<int32_t>(kWidth, *fixed, 30, &undo);
    FieldKey::Reset(kWidth, *fixed, &undo);
    FieldKey::Set<int32_t>(kWidth, *fixed, 12, &undo);
    undo.EndAction(action);
    EXPECT_EQ(Recorded(), Lines({"1 Doc/fixed/Width type 0 to 0 from 0 data Width=0",
                                 "2 Doc/fixed/Width type 0 to 0 from 0 data Width=30",
                                 "3 Doc/fixed/Width type 0 to 0 from 0 data Width=0"}));
    EXPECT_EQ(FieldKey::Get<int32_t>(kWidth, *fixed), 12);
    undo.Undo(doc.Get(), false);
    EXPECT_EQ(FieldKey::Get<int32_t>(kWidth, *fixed), 0);
    FieldKey::Set<int32_t>(kWidth, *fixed, 5); // no accessor: written directly
    EXPECT_EQ(FieldKey::Get<int32_t>(kWidth, *fixed), 5);
    EXPECT_EQ(undo.GetLog().Changes().Count(), 0u);
}

// Random edits of every kind, all logged in one action, then undone: the document is as it was.
// Undoing the redo log then makes the edits again.
TEST_F(LoggedEdits, UndoingARandomEditSequenceRestoresTheDocument) {
    AVTree* fixed = Doc().NewChildTree("fixed");
    fixed->SetStatic(std::begin(kStaticKeys), std::end(kStaticKeys), 0);
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // Gives 0 to n - 1. n must not be 0, which is why counts are tested, or raised by 1 or 2,
    // before a pick.
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    int counter = 0;
    auto freshName = [&] { return N(("n" + std::to_string(counter++)).c_str()); };

    // Every multi-node of the document, the static tree's subtree slots left out.
    auto containers = [&] {
        // The vector is its own queue: containers found are appended and visited later. The loop
        // goes by index because push_back may move the elements. The document itself is the first
        // entry, so the result is not empty.
        std::vector<AVTreeMultiNode*> found{&Doc()};
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (found[i]->HasStaticContainer()) continue;
            for (auto it = found[i]->ChildBegin(); it != found[i]->ChildEnd(); ++it) {
                if (AVTreeMultiNode* child = it.AsMultiNode()) found.push_back(child);
            }
        }
        return found;
    };

    const NodePtr start = doc->Clone();
    // One action spans the 300 steps, so a single Undo takes them back together.
    const uint32_t action = undo.BeginAction(1);
    for (int step = 0; step < 300; ++step) {
        // Collected anew in each step, because the edit before may have removed or replaced
        // containers.
        const std::vector<AVTreeMultiNode*> all = containers();
        AVTreeMultiNode& node = *all[pick(static_cast<uint32_t>(all.size()))];
        const bool isTree = node.GetStorageClass() == StorageClass::Tree;
        const uint32_t count = node.ChildCount();
        Value value = IntLeaf(static_cast<int32_t>(pick(1000)));
        // One value in four is an empty tree, one in four an empty array and the rest are numbers,
        // so new containers keep appearing for later steps to edit.
        switch (pick(4)) {
        case 0:
            value = Value(new AVTree(N("t")));
            break;
        case 1:
            value = Value(new AVTreeArray(N("a")));
            break;
        default:
            break;
        }
        if (node.HasStaticContainer()) {
            // Edits of the static tree stay on slot 0, Width: it is set, or put back to its
            // default.
            if (pick(2) == 0) {
                AVUndo::LogSetChild(node, N("Width"), IntLeaf(static_cast<int32_t>(pick(50))).Ref(), &undo);
            } else {
                AVUndo::EraseChildAt(node, 0, &undo);
            }
            continue;
        }
        switch (pick(6)) {
        case 0: // set a new or an existing named child, or remove it
            if (isTree) {
                const NameAtom name =
                    count != 0 && pick(2) == 0 ? node.GetChildRefAt(pick(count))->GetName() : freshName();
                AVUndo::LogSetChild(node, name, pick(5) == 0 ? AVTreeRef() : value.Ref(), &undo);
            }
            break;
        case 1: // a value of the child's own kind: assignment does not change kinds
            if (isTree && count != 0) {
                const uint32_t index = pick(count);
                const int32_t kind = node.GetChildRefAt(index)->GetStorageClass();
                Value same = IntLeaf(static_cast<int32_t>(pick(1000)));
                if (kind == StorageClass::Tree) {
                    same = Value(new AVTree(N("t")));
                    same.holder->AsMultiNode()->AddChild(new AVTreeLeaf(freshName(), int32_t(1)));
                } else if (kind == StorageClass::Array) {
                    same = Value(new AVTreeArray(N("a")));
                }
                AVUndo::LogSetChildAt(node, index, same.Ref(), &undo);
            }
            break;
        case 2:
        case 3:
            // Unnamed children go into arrays alone, since there a path can name a child by index.
            // The position runs up to count + 1, one more than the largest legal one, so that
            // clamping is exercised.
            AVUndo::InsertChildAt(node, pick(4) == 0 && !isTree ? NameAtom() : freshName(), pick(count + 2),
                                  value.Ref(), &undo);
            break;
        case 4:
            // Erasing from an empty container throws, hence the test. The index may equal count,
            // which is clamped to the last child.
            if (count != 0) AVUndo::EraseChildAt(node, pick(count + 1), &undo);
            break;
        default: {
            if (isTree) AVTreeBase::GetChildTree(node, freshName(), &undo);
            std::vector<AVTreeMultiNode*> arrays;
            // The list from the start of the step still holds: GetChildTree with a fresh name adds
            // a child and removes none. An array needs two children before a move can change it.
            for (AVTreeMultiNode* candidate : all) {
                if (candidate->GetStorageClass() == StorageClass::Array && candidate->ChildCount() > 1) {
                    arrays.push_back(candidate);
                }
            }
            if (arrays.empty()) break;
            AVTreeMultiNode& array = *arrays[pick(static_cast<uint32_t>(arrays.size()))];
            const uint32_t size = array.ChildCount();
            AVUndo::MoveChild(array, pick(size + 1), pick(size + 2), &undo);
            break;
        }
        }
    }
    undo.EndAction(action);
    ASSERT_GT(undo.GetLog().Changes().Count(), 200u);
    uint32_t perType[4] = {};
    const ArrayAccessor<AVUndo::Change> changes = undo.GetLog().Changes();
    // The mask keeps the index within the four counters.
    for (uint32_t i = 0; i < changes.Count(); ++i) ++perType[changes.At(i).GetType() & 3];
    // With too few records of one type, the undo below would say little about that kind of
    // reverse.
    for (uint32_t type = 0; type < 4; ++type) EXPECT_GT(perType[type], 10u) << "type " << type;
    const NodePtr edited = doc->Clone();
    // Shows that the edits did not cancel out; otherwise the comparison after the undo would prove
    // nothing.
    EXPECT_FALSE(AVTreeRef(doc.Get()).Equals(AVTreeRef(start.Get())));

    undo.Undo(doc.Get(), true);
    EXPECT_TRUE(AVTreeRef(doc.Get()).Equals(AVTreeRef(start.Get())));
    EXPECT_EQ(undo.GetLog().Changes().Count(), 0u);

    // Redo is an undo of the redo log with the undo root as target: the edits are made again and
    // their reverses go into the undo log. Calling BeginAction(type) on the root first would have
    // cleared the redo changes.
    undo.GetRedoLog().UndoLastAction(doc.Get(), undo);
    EXPECT_TRUE(AVTreeRef(doc.Get()).Equals(AVTreeRef(edited.Get())));
}

} // namespace
