// Editor views: binding and detaching, reads of the node, unique names and their counters.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EditorTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/KeyGroup.h"

using namespace editortest;

namespace {

NameRecord gViewsPgc("pgc");
NameRecord gSf("sf");

// A document root "Project" holding the array "pgcArray" with the children given.
struct Document {
    NodePtr root = NewTree("Project");
    AVTreeArray* array = root->AsTree()->NewChildArray("pgcArray");

    EditorLocator ArrayLocator(ElementClass* elementClass) const {
        return EditorLocator{array, root->AsMultiNode(), AVUndoAccessor(), elementClass};
    }
    // The counter stored for a class name, or -1 when there is none.
    int64_t Counter(const char* className) const {
        const AVTreeBase::ConstChildIterator counts = std::as_const(*root).FindConst("uniqueCounts");
        if (!counts.IsValid()) return -1;
        const AVTreeBase::ConstChildIterator counter = counts.AsTree()->FindConst(className);
        return counter.IsValid() ? int64_t{counter->GetInt()} : -1;
    }
    bool HasCounters() const { return std::as_const(*root).FindConst("uniqueCounts").IsValid(); }
};

} // namespace

TEST(EditorViews, UniqueNamesCountInBase26WithTheLeastSignificantLetterFirst) {
    Document doc;
    PlainArray editor(doc.ArrayLocator(&gViewsPgc));
    struct Row {
        uint32_t call;
        const char* name;
    };
    const Row rows[] = {{1, "Apgc"},   {2, "Bpgc"},   {26, "Zpgc"},   {27, "AApgc"},  {28, "BApgc"},
                        {52, "ZApgc"}, {53, "ABpgc"}, {702, "ZZpgc"}, {703, "AAApgc"}};
    std::vector<std::string> names;
    for (uint32_t call = 1; call <= 703; ++call) names.push_back(editor.MakeUniqueName());
    for (const Row& row : rows) EXPECT_EQ(names[row.call - 1], row.name) << "call " << row.call;
    EXPECT_EQ(doc.Counter("pgc"), 703);
}

TEST(EditorViews, UniqueNamesWithoutElementClassUseUnknown) {
    Document doc;
    PlainArray editor(doc.ArrayLocator(nullptr));
    EXPECT_EQ(editor.MakeUniqueName(), "Aunknown");
    EXPECT_EQ(editor.MakeUniqueName(), "Bunknown");
    EXPECT_EQ(doc.Counter("unknown"), 2);
}

TEST(EditorViews, UniqueNamesWithoutRootAreTheBareClassNameAndStoreNothing) {
    Document doc;
    EditorLocator locator = doc.ArrayLocator(&gViewsPgc);
    locator.root = nullptr;
    PlainArray editor(locator);
    EXPECT_EQ(editor.MakeUniqueName(), "pgc");
    EXPECT_EQ(editor.MakeUniqueName(), "pgc");
    EXPECT_FALSE(doc.HasCounters());
}

TEST(EditorViews, MergeUniqueCountsKeepsTheLargerCounter) {
    struct Row {
        uint32_t project;
        uint32_t clipboard;
        int64_t expected;
    };
    const Row rows[] = {{3, 5, 5}, {9, 5, 9}, {0, 5, 5}, {5, 5, 5}, {4, 0, 4}};
    for (const Row& row : rows) {
        Document project;
        Document clipboard;
        PlainArray here(project.ArrayLocator(&gViewsPgc));
        PlainArray there(clipboard.ArrayLocator(&gViewsPgc));
        PlainArray thereSf(clipboard.ArrayLocator(&gSf));
        for (uint32_t i = 0; i < row.project; ++i) here.MakeUniqueName();
        for (uint32_t i = 0; i < row.clipboard; ++i) there.MakeUniqueName();
        thereSf.MakeUniqueName(); // a counter the project lacks is copied
        here.MergeUniqueCounts(there);
        EXPECT_EQ(project.Counter("pgc"), row.expected) << row.project << " " << row.clipboard;
        EXPECT_EQ(project.Counter("sf"), 1);
        EXPECT_EQ(clipboard.Counter("pgc"), row.clipboard == 0 ? -1 : int64_t{row.clipboard});
        // The next name continues after the larger counter.
        EXPECT_EQ(here.MakeUniqueName().front(), static_cast<char>('A' + row.expected));
    }
}

TEST(EditorViews, MergeUniqueCountsDoesNothingWithoutRootsOrCounters) {
    Document project;
    Document clipboard; // has no "uniqueCounts"
    PlainArray here(project.ArrayLocator(&gViewsPgc));
    here.MergeUniqueCounts(PlainArray(clipboard.ArrayLocator(&gViewsPgc)));
    EXPECT_FALSE(project.HasCounters());

    PlainArray there(clipboard.ArrayLocator(&gViewsPgc));
    there.MakeUniqueName();
    EditorLocator rootless = project.ArrayLocator(&gViewsPgc);
    rootless.root = nullptr;
    PlainArray(rootless).MergeUniqueCounts(there);
    here.MergeUniqueCounts(PlainArray(EditorLocator{clipboard.array, nullptr, AVUndoAccessor(), &gViewsPgc}));
    EXPECT_FALSE(project.HasCounters());
    here.MergeUniqueCounts(here); // the same root
    EXPECT_FALSE(project.HasCounters());
}

TEST(EditorViews, EditorsOfADeadNodeAreInvalid) {
    NodePtr root = NewTree("Project");
    AVTree* title = root->AsTree()->NewChildTree("Title");
    title->NewChildTree("Chapter");
    PlainEditor editor(EditorLocator{title, root->AsMultiNode(), AVUndoAccessor(), nullptr});
    PlainArray container(EditorLocator{title, nullptr, AVUndoAccessor(), &gViewsPgc});
    PlainArray anonymous(EditorLocator{title, nullptr, AVUndoAccessor(), nullptr});
    PlainEditor copy(editor);
    PlainEditor assigned;
    assigned = editor;
    EXPECT_TRUE(editor.IsValid());
    EXPECT_EQ(editor.GetChildCount(), 1u);
    EXPECT_EQ(RegisteredEditors(title), 5u);

    root->AsTree()->RemoveChild("Title"); // the node and its cache die

    for (const EditorBase* dead :
         {static_cast<const EditorBase*>(&editor), static_cast<const EditorBase*>(&copy),
          static_cast<const EditorBase*>(&assigned)}) {
        EXPECT_FALSE(dead->IsValid());
        EXPECT_EQ(dead->GetChildCount(), 0u);
        EXPECT_FALSE(dead->HasChild("Chapter"));
        EXPECT_EQ(dead->GetIndexInParent(), 0);
        EXPECT_EQ(Raised<BadEditorExcept>([&] { dead->GetName(); }), "Use of invalid editor : EditorBase");
    }
    EXPECT_EQ(Raised<BadEditorExcept>([&] { container.GetChildAt(0); }), "Use of invalid editor : pgc");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { anonymous.GetChildAt(0); }), "Use of invalid editor : ");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { editor.RequireValid("Title"); }),
              "Use of invalid editor : Title");
    // Rebinding a detached editor works again.
    editor.Rebind(EditorLocator{root->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    EXPECT_EQ(editor.GetName(), "Project");
}

TEST(EditorViews, RegistrationFollowsCopiesAssignmentsAndRebinding) {
    NodePtr a = NewTree("a");
    NodePtr b = NewTree("b");
    AVTreeMultiNode* na = a->AsMultiNode();
    AVTreeMultiNode* nb = b->AsMultiNode();
    {
        PlainEditor first(EditorLocator{na, nullptr, AVUndoAccessor(), nullptr});
        EXPECT_EQ(RegisteredEditors(na), 1u);
        {
            PlainEditor second(first);
            EXPECT_EQ(RegisteredEditors(na), 2u);
            second = PlainEditor(EditorLocator{nb, nullptr, AVUndoAccessor(), nullptr});
            EXPECT_EQ(RegisteredEditors(na), 1u);
            EXPECT_EQ(RegisteredEditors(nb), 1u);
            const PlainEditor& same = second;
            second = same; // self-assignment keeps the registration
            EXPECT_EQ(RegisteredEditors(nb), 1u);
            second.Rebind(EditorLocator{});
            EXPECT_FALSE(second.IsValid());
            EXPECT_EQ(RegisteredEditors(nb), 0u);
            second.Rebind(first.GetLocator());
            EXPECT_TRUE(second.IsSameNode(first));
            EXPECT_EQ(RegisteredEditors(na), 2u);
        }
        EXPECT_EQ(RegisteredEditors(na), 1u);
    }
    EXPECT_EQ(RegisteredEditors(na), 0u);
}

TEST(EditorViews, KindChecksOfTreesAndArrays) {
    Document doc;
    PlainEditor tree(EditorLocator{doc.root->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    PlainEditor array(EditorLocator{doc.array, nullptr, AVUndoAccessor(), nullptr});
    EXPECT_EQ(Raised<BadEditorExcept>([&] { tree.AsArray(); }),
              "Use of invalid editor : Using an tree as an array.");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { array.AsTree(); }),
              "Use of invalid editor : Using an array as a tree.");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { array.GetName(); }),
              "Use of invalid editor : Using an array as a tree.");
    EXPECT_EQ(&tree.GetTreeNode(), doc.root->AsTree());
    EXPECT_EQ(&array.AsArray(), doc.array);
    EXPECT_EQ(tree.GetName(), "Project");
}

TEST(EditorViews, ChildReads) {
    NodePtr root = NewTree("Project");
    AVTree* tree = root->AsTree();
    tree->NewChildTree("alpha");
    tree->AddChild(new AVTreeLeaf(InternName("beta"), int32_t{4}));
    tree->NewChildArray("gamma");
    PlainEditor editor(EditorLocator{tree, tree, AVUndoAccessor(), nullptr});

    EXPECT_EQ(editor.GetChildCount(), 3u);
    EXPECT_EQ(editor.GetChildNameAt(0), "alpha");
    EXPECT_EQ(editor.GetChildNameAt(99), "gamma"); // clamped to the last child
    EXPECT_TRUE(editor.HasChild("BETA"));
    EXPECT_FALSE(editor.HasChild(""));
    EXPECT_FALSE(editor.HasChild("delta"));

    const EditorLocator alpha = editor.GetChildAt(0);
    EXPECT_EQ(alpha.node, tree->Find("alpha").AsMultiNode());
    EXPECT_EQ(alpha.root, tree);
    EXPECT_EQ(editor.GetChildAt(2).node, tree->Find("gamma").AsMultiNode());
    EXPECT_EQ(Raised<BadEditorExcept>([&] { editor.GetChildAt(1); }),
              "Use of invalid editor : Not multi-node in container.");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { editor.GetChildAt(3); }),
              "Use of invalid editor : Not multi-node in container.");

    EXPECT_EQ(editor.FindChild("Gamma").node, tree->Find("gamma").AsMultiNode());
    EXPECT_EQ(Raised<std::runtime_error>([&] { editor.FindChild(""); }), "Node name is empty");
    const EditorLocator absent = editor.FindChild("delta");
    EXPECT_EQ(absent.node, nullptr);
    EXPECT_EQ(absent.root, nullptr);
    EXPECT_FALSE(PlainEditor(absent).IsValid());
    EXPECT_EQ(editor.FindChild("beta").node, nullptr); // a scalar is not an editor's node

    PlainEditor empty(EditorLocator{tree->Find("alpha").AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    EXPECT_EQ(Raised<std::out_of_range>([&] { empty.GetChildNameAt(0); }), "index out of range");
}

TEST(EditorViews, PositionAndParentKind) {
    NodePtr root = NewTree("Project");
    AVTree* tree = root->AsTree();
    AVTreeArray* array = tree->NewChildArray("list");
    array->NewChildTree("x");
    AVTree* second = array->NewChildTree("y");
    PlainEditor element(EditorLocator{second, tree, AVUndoAccessor(), nullptr});
    PlainEditor top(EditorLocator{tree, tree, AVUndoAccessor(), nullptr});
    PlainEditor unbound;
    EXPECT_EQ(element.GetIndexInParent(), 1);
    EXPECT_TRUE(element.IsInDynamicParent());
    EXPECT_EQ(top.GetIndexInParent(), 0);
    EXPECT_FALSE(top.IsInDynamicParent());
    EXPECT_EQ(unbound.GetIndexInParent(), 0);
    EXPECT_FALSE(unbound.IsInDynamicParent());
}

TEST(EditorViews, EqualTreesAndSameNodes) {
    NodePtr a = NewTree("a");
    NodePtr b = NewTree("b");
    a->AsTree()->AddChild(new AVTreeLeaf(InternName("n"), int32_t{1}));
    b->AsTree()->AddChild(new AVTreeLeaf(InternName("n"), int32_t{1}));
    PlainEditor ea(EditorLocator{a->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    PlainEditor eb(EditorLocator{b->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    EXPECT_TRUE(ea.HasEqualTree(eb));
    EXPECT_FALSE(ea.IsSameNode(eb));
    b->AsTree()->AddChild(new AVTreeLeaf(InternName("m"), int32_t{1}));
    EXPECT_FALSE(ea.HasEqualTree(eb));
}

TEST(EditorViews, IndexOfNameRaisesNamedItemNotFound) {
    Document doc;
    doc.array->NewChildTree("Apgc");
    doc.array->NewChildTree("Bpgc");
    PlainArray editor(doc.ArrayLocator(&gViewsPgc));
    EXPECT_EQ(editor.IndexOfName("bpgc"), 1u);
    EXPECT_EQ(Raised<NamedItemNotFound>([&] { editor.IndexOfName("Cpgc"); }),
              "Item Cpgc not found in array.");
    const NamedItemNotFound error("x");
    const std::runtime_error& base = error;
    EXPECT_STREQ(base.what(), "Item x not found in array.");
    const BadEditorExcept copy = BadEditorExcept("text");
    EXPECT_STREQ(BadEditorExcept(copy).what(), "Use of invalid editor : text");
}

TEST(EditorViews, UnbindSchemaAndArrayLocator) {
    NodePtr root = NewTree("Project");
    AVTree* tree = root->AsTree();
    PlainEditor editor(EditorLocator{tree, tree, AVUndoAccessor(), nullptr});
    const EditorLocator pgcs = editor.GetArrayLocator(gViewsPgc);
    EXPECT_EQ(ChildNames(*tree), "pgcArray");
    EXPECT_EQ(pgcs.node, tree->Find("pgcArray").AsMultiNode());
    EXPECT_EQ(pgcs.elementClass, &gViewsPgc);
    EXPECT_EQ(pgcs.root, tree);
    EXPECT_EQ(editor.GetArrayLocator(gViewsPgc).node, pgcs.node); // found, not made again
    const PlainArray fromParent(editor, gViewsPgc);
    EXPECT_EQ(fromParent.GetNode(), pgcs.node);
    EXPECT_EQ(fromParent.GetElementClass(), &gViewsPgc);

    const AVTreeKey* const* none = nullptr;
    EXPECT_FALSE(tree->HasStaticContainer());
    editor.UnbindSchema(0);
    EXPECT_EQ(tree->StaticKeysBegin(), none);
}

TEST(EditorViews, ElementClassPrototypeIsACloneNamingItsClass) {
    NameRecord record("vts");
    const PlainArray original;
    SetElementPrototype(record, original);
    EditorContainerBase* prototype = GetElementPrototype(record);
    ASSERT_NE(prototype, nullptr);
    EXPECT_NE(prototype, &original);
    EXPECT_EQ(prototype->GetElementClass(), &record);
    EXPECT_EQ(dynamic_cast<PlainArray*>(prototype), prototype);
    SetElementPrototype(record, original); // replaces (and deletes) the first
    EXPECT_EQ(GetElementPrototype(record)->GetElementClass(), &record);
    record.Prototype().Reset();
}

TEST(EditorViews, ConstEditorIsAReadOnlyView) {
    NodePtr root = NewTree("Project");
    root->AsTree()->NewChildTree("x");
    const ConstEditorBase view(root->AsMultiNode());
    EXPECT_TRUE(view.IsValid());
    EXPECT_EQ(view.GetName(), "Project");
    EXPECT_EQ(view.GetChildCount(), 1u);
    EXPECT_EQ(RegisteredEditors(root->AsMultiNode()), 0u);
    const ConstEditorBase unbound;
    EXPECT_EQ(unbound.GetChildCount(), 0u);
    EXPECT_EQ(Raised<BadEditorExcept>([&] { unbound.CheckValid(); }), "Use of invalid editor : EditorBase");
}

// ---- Unique names never name an element the list holds.

namespace {

// The counter of the class set to a value, as a file may carry it.
void SetCounter(Document& doc, const char* className, uint32_t value) {
    AVTree* counts = doc.root->AsTree()->GetOrCreateChildTree("uniqueCounts");
    const AVTreeBase::ChildIterator counter = counts->Find(className);
    if (counter.IsValid()) {
        counts->SetAt<uint32_t>(counter.Index(), value);
    } else {
        counts->AddChild(new AVTreeLeaf(InternName(className), value));
    }
}

} // namespace

TEST(EditorViews, UniqueNamesSkipNamesTheListHolds) {
    // Counters missing or behind the elements a file holds; names compared without letter case, as
    // the tree finds them; a name held twice in an array is in use, not an error.
    struct Row {
        const char* what;
        std::vector<const char*> held;
        int64_t counter; // -1: none stored
        const char* expected;
        uint32_t expectedCounter;
    };
    const Row rows[] = {
        {"no counter, A held", {"Apgc"}, -1, "Bpgc", 2},
        {"counter behind", {"Apgc", "Bpgc", "Cpgc"}, 1, "Dpgc", 4},
        {"gap after the counter", {"Bpgc", "Dpgc"}, 0, "Apgc", 1},
        {"gap skipped only as far as needed", {"Cpgc"}, 1, "Bpgc", 2},
        {"other letter case", {"APGC", "bpgc"}, -1, "Cpgc", 3},
        {"a name held twice", {"Apgc", "Apgc"}, -1, "Bpgc", 2},
        {"past Z", {"Zpgc", "AApgc"}, 25, "BApgc", 28},
        {"other classes do not count", {"Asf", "Aunknown"}, -1, "Apgc", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Document doc;
        for (const char* name : row.held) doc.array->AddChild(new AVTree(InternName(name)));
        if (row.counter >= 0) SetCounter(doc, "pgc", static_cast<uint32_t>(row.counter));
        PlainArray editor(doc.ArrayLocator(&gViewsPgc));
        EXPECT_EQ(editor.MakeUniqueName(), row.expected);
        EXPECT_EQ(doc.Counter("pgc"), int64_t{row.expectedCounter});
    }
}

TEST(EditorViews, UniqueNamesOfASetSkipNamesTheSetHolds) {
    // A set is a tree of named elements: an element added under a name it holds would replace it.
    Document doc;
    AVTree* set = doc.root->AsTree()->NewChildTree("Fades");
    set->AddChild(new AVTree(InternName("Afade")));
    NameRecord fade("fade");
    EditorSet<PlainEditor> fades(EditorLocator{set, doc.root->AsMultiNode(), AVUndoAccessor(), &fade});
    const AVTreeMultiNode* kept = set->Find("Afade").AsMultiNode();
    EXPECT_EQ(fades.AppendNew().GetName(), "Bfade");
    EXPECT_EQ(ChildNames(*set), "Afade,Bfade");
    EXPECT_EQ(set->Find("Afade").AsMultiNode(), kept);
}

TEST(EditorViews, UniqueNamesStopAtTheLastCounterInsteadOfWrapping) {
    Document doc;
    SetCounter(doc, "pgc", 0xFFFFFFFEu);
    PlainArray editor(doc.ArrayLocator(&gViewsPgc));
    // The last counter still names an element: seven letters (26 + ... + 26^6 < 2^32 - 1).
    const std::string last = editor.MakeUniqueName();
    EXPECT_EQ(last.size(), 7u + 3u);
    EXPECT_EQ(last.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 7u);
    EXPECT_EQ(doc.Counter("pgc"), int64_t{0xFFFFFFFFu});

    const auto refused = [](PlainArray& list) {
        try {
            list.MakeUniqueName();
        } catch (const KV_X& error) {
            return std::to_string(error.GetDomain() == kDomainKV) + " " + std::to_string(error.GetError()) +
                   " " + error.what();
        }
        return std::string("no error");
    };
    const std::string expected = "1 2 No unique name is left for a new \"pgc\" element.";
    EXPECT_EQ(refused(editor), expected);
    EXPECT_EQ(doc.Counter("pgc"), int64_t{0xFFFFFFFFu});
    // An insertion is refused before anything changes.
    const NodePtr value = NewTree("value");
    EXPECT_THROW(editor.InsertChildAt(*value->AsMultiNode(), 0), KV_X);
    EXPECT_EQ(doc.array->ChildCount(), 0u);

    // Reaching the end while skipping held names refuses too and stores nothing.
    Document full;
    SetCounter(full, "pgc", 0xFFFFFFFEu);
    full.array->AddChild(new AVTree(InternName(last)));
    PlainArray fullEditor(full.ArrayLocator(&gViewsPgc));
    EXPECT_EQ(refused(fullEditor), expected);
    EXPECT_EQ(full.Counter("pgc"), int64_t{0xFFFFFFFEu});
}
