// Names of project list elements: new elements never take a name in use, file spellings of list
// keys, copies of session-file entries, and project files refused while binding.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RootTestSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/FadeEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/tests/EditorTestSupport.h"

using roottest::ParseTree;
using roottest::Project;

namespace {

// A project as a file may hold it: elements named by another program, a "pgc" counter behind the
// names in use and no counters for fades and session files.
const char kHeldNames[] = R"(DR = {
    Fades = { Afade = { } }
    PGC = [ Apgc = { }, Bpgc = { } ]
    sessionFiles = { Asf = { } }
    uniqueCounts = { pgc = 1 }
})";

// Tells which of the project's lists a row of the insertion test adds to, so one loop can compare
// the right list before and after.
enum class List { PGC, Fades, SF };

// The locator is fetched anew for each look at a list, so what is read after an insertion is the
// tree as it is then.
EditorLocator ListOf(DREditor& editor, List list) {
    switch (list) {
    case List::PGC:
        return editor.GetPGCNode();
    case List::Fades:
        return editor.GetFadesNode();
    case List::SF:
        break;
    }
    // Reached by List::SF, but also by a value without a case above. A new enumerator needs its
    // own case, or its rows would compare the session files.
    return editor.GetSessionFilesNode();
}

// The node of every element by name; a name held twice fails the lookup ("Item <name> is not
// unique.").
std::map<std::string, const AVTreeMultiNode*> ElementsByName(const EditorLocator& locator) {
    // Reads the list through a plain editor and not through the list's own class, so the check
    // does not depend on the class being tested.
    const editortest::PlainEditor list(locator);
    std::map<std::string, const AVTreeMultiNode*> nodes;
    for (uint32_t i = 0; i < list.GetChildCount(); ++i) {
        const std::string name = list.GetChildNameAt(i);
        // Looks the element up by name although the index is known, because only the look-up by
        // name fails on a duplicate. The stored addresses are good only as long as the tree lives.
        nodes[name] = list.FindChild(name).node;
    }
    return nodes;
}

} // namespace

TEST(ListNames, EveryInsertionPathTakesANameNotInUse) {
    roottest::EnsurePrototypes();
    struct Row {
        const char* what;
        List list;
        std::function<std::string(DREditor&)> add; // the new element's name
        const char* expected;
    };
    // The counter gives the letter: 0 makes A, 1 makes B. The held "pgc = 1" would thus give
    // "Bpgc", which is in use, so the next free name is "Cpgc". Fades and session files have no
    // counter and start at A, which is taken, so B is expected.
    const Row rows[] = {
        {"AppendPGC", List::PGC, [](DREditor& e) { return e.AppendPGC().GetName(); }, "Cpgc"},
        {"InsertPGCAt", List::PGC, [](DREditor& e) { return e.InsertPGCAt(0).GetName(); }, "Cpgc"},
        {"AppendPGCCopy", List::PGC, [](DREditor& e) { return e.AppendPGCCopy(e.GetPGCAt(0)).GetName(); },
         "Cpgc"},
        {"PGCArray::InsertNew", List::PGC, [](DREditor& e) { return e.GetPGCArray().InsertNew(1).GetName(); },
         "Cpgc"},
        {"PGCArray::AppendNew", List::PGC, [](DREditor& e) { return e.GetPGCArray().AppendNew().GetName(); },
         "Cpgc"},
        {"PGCArray::Insert", List::PGC,
         [](DREditor& e) {
             PGCArray pgcs = e.GetPGCArray();
             return pgcs.Insert(pgcs.GetAt(1), 0).GetName();
         },
         "Cpgc"},
        {"PGCArray::Append", List::PGC,
         [](DREditor& e) {
             PGCArray pgcs = e.GetPGCArray();
             return pgcs.Append(pgcs.GetAt(0)).GetName();
         },
         "Cpgc"},
        {"FadeSet::Append", List::Fades,
         [](DREditor& e) {
             FadeSet fades = e.GetFadesSet();
             return fades.Append(fades.GetAt(0)).GetName();
         },
         "Bfade"},
        {"FadeSet::Insert", List::Fades,
         [](DREditor& e) {
             FadeSet fades = e.GetFadesSet();
             return fades.Insert(fades.GetAt(0), 0).GetName();
         },
         "Bfade"},
        {"FadeSet::InsertNew", List::Fades,
         [](DREditor& e) { return e.GetFadesSet().InsertNew(0).GetName(); }, "Bfade"},
        {"SFSet::AddNew", List::SF, [](DREditor& e) { return e.GetSessionFilesSet().AddNew().GetName(); },
         "Bsf"},
        {"SFSet::AddCopy", List::SF,
         [](DREditor& e) {
             SFSet set = e.GetSessionFilesSet();
             return set.AddCopy(set.GetAt(0)).GetName();
         },
         "Bsf"},
        {"SFSet::Append", List::SF,
         [](DREditor& e) {
             SFSet set = e.GetSessionFilesSet();
             return set.Append(set.GetAt(0)).GetName();
         },
         "Bsf"},
        {"SFSet::InsertNew", List::SF,
         [](DREditor& e) { return e.GetSessionFilesSet().InsertNew(0).GetName(); }, "Bsf"},
    };
    // Each way of inserting is tried on the tree as parsed and on the same tree after binding, as
    // both have to skip names in use.
    for (const bool bound : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (bound ? ", project read and bound" : ", plain project"));
            // Parsed again for each row, since every row adds an element and moves a counter. A
            // shared tree would make the expected names depend on the order of the rows.
            NodePtr root = ParseTree(kHeldNames);
            ASSERT_TRUE(root);
            DREditor editor(root->AsMultiNode(), AVUndoAccessor());
            if (bound) editor.BindSchema(10);
            const std::map<std::string, const AVTreeMultiNode*> before =
                ElementsByName(ListOf(editor, row.list));

            std::string added;
            // An exception is turned into text here, so a failing row is reported and the
            // remaining rows still run.
            EXPECT_EQ(testsupport::Raised([&] { added = row.add(editor); }), "no error");
            EXPECT_EQ(added, row.expected);

            std::map<std::string, const AVTreeMultiNode*> after;
            // Reading the names back is a check in itself: had the new element taken a name in
            // use, the look-up inside would raise.
            EXPECT_EQ(testsupport::Raised([&] { after = ElementsByName(ListOf(editor, row.list)); }),
                      "no error");
            EXPECT_EQ(after.size(), before.size() + 1);
            // The same name must still lead to the same node address, which shows that no old
            // element was overwritten. A name that has vanished fails as well, since after[name]
            // then yields a null pointer.
            for (const auto& [name, node] : before) EXPECT_EQ(after[name], node) << name << " replaced";
        }
    }
}

TEST(ListNames, AddNewAfterFindOrAddOfTheFirstName) {
    Project project;
    SFSet set = project.editor.GetSessionFilesSet();
    // This name comes from the caller and not from the counter, and it is the very name the
    // counter would hand out first. AddNew has to notice that it is taken and go on to "Bsf".
    const SFEditor named = set.FindOrAdd("Asf");
    const SFEditor added = set.AddNew();
    EXPECT_EQ(added.GetName(), "Bsf");
    EXPECT_TRUE(set.Find("Asf").IsSameNode(named));
    EXPECT_EQ(set.GetChildCount(), 2u);
    // Names given by the caller and names made by the set both enter the list of added names, in
    // the order they were added.
    EXPECT_EQ(set.GetCache().GetAddedNames(), (std::vector<std::string>{"Asf", "Bsf"}));
}

TEST(ListNames, AppendedProgramChainsStayFoundByName) {
    // A project saved by another program: two chains, no counters.
    NodePtr root = roottest::ReadProject("DR = { PGC = [ Apgc = { }, Bpgc = { } ] }");
    ASSERT_TRUE(root);
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    std::vector<std::string> names;
    // With no counter in the file the search starts at A and passes over "Apgc" and "Bpgc". The
    // next two appends go on from there with D and E.
    for (int i = 0; i < 3; ++i) names.push_back(editor.AppendPGC().GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Cpgc", "Dpgc", "Epgc"}));
    for (const char* name : {"Apgc", "Bpgc", "Cpgc", "Dpgc", "Epgc"}) {
        // The look-up by name raises if two chains share a name, so this checks that all five are
        // unique and not merely present.
        EXPECT_EQ(testsupport::Raised([&] { EXPECT_TRUE(editor.GetPGCByName(name).IsValid()); }), "no error")
            << name;
    }
}

TEST(ListNames, TheLastCounterIsRefusedInsteadOfWrapping) {
    // 4294967295 is the largest 32-bit value. The pgc counter stands one below it and can give one
    // more name; the sf counter is already there and can give none.
    NodePtr root = roottest::ReadProject("DR = { uniqueCounts = { pgc = 4294967294; sf = 4294967295 } }");
    ASSERT_TRUE(root);
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(testsupport::Raised([&] { editor.AppendPGC(); }), "no error"); // the last name
    // The first append moved the counter to its last value. Going on would wrap it to 0 and start
    // over with names already given out, so the call raises.
    EXPECT_EQ(testsupport::Raised([&] { editor.AppendPGC(); }), "KV_X KVer 2");
    // The refused append leaves no half-made element: only the first chain is there.
    EXPECT_EQ(editor.GetPGCCount(), 1u);

    SFSet set = editor.GetSessionFilesSet();
    EXPECT_EQ(testsupport::Raised([&] { set.AddNew(); }), "KV_X KVer 2");
    EXPECT_EQ(set.GetChildCount(), 0u);
    // The name is refused before the set notes it, so neither the list nor the added names change.
    EXPECT_TRUE(set.GetCache().GetAddedNames().empty());
}

// ---- List keys spelled in another letter case.

TEST(ListNames, ListsSpelledInAnotherCaseFindTheirParents) {
    roottest::EnsurePrototypes();
    for (const uint32_t flags : {8u, 10u}) {
        SCOPED_TRACE(flags);
        // The class spells these keys "PGC" and "track". Here both are in the other letter case,
        // so a parent look-up that compared the text exactly would miss them.
        NodePtr root = ParseTree("DR = { pgc = [ Apgc = { TRACK = [ Atrack = { } ] } ] }");
        ASSERT_TRUE(root);
        DREditor editor(root->AsMultiNode(), AVUndoAccessor());
        editor.BindSchema(flags);
        PGCEditor pgc = editor.GetPGCAt(0);
        TrackEditor track = pgc.GetTrackArray().GetAt(0);

        PGCEditor* parent = nullptr;
        EXPECT_EQ(testsupport::Raised([&] { parent = track.GetParentPGC(); }), "no error");
        ASSERT_NE(parent, nullptr);
        // The parent is reached from the track upwards and must be the node that was reached from
        // the root downwards.
        EXPECT_TRUE(parent->IsSameNode(pgc));
        PGCArray* chains = nullptr;
        EXPECT_EQ(testsupport::Raised([&] { chains = pgc.GetParentPGCArray(); }), "no error");
        EXPECT_NE(chains, nullptr);
        EXPECT_EQ(testsupport::Raised([&] { EXPECT_TRUE(track.GetRootEditor().IsSameNode(editor)); }),
                  "no error");
        // Saved under the keys' spelling.
        const std::string saved = roottest::TreeText(*root);
        // The tab before and the " =" after limit the match to the key itself, so the element name
        // "Apgc" does not count as "pgc".
        EXPECT_NE(saved.find("\tPGC ="), std::string::npos) << saved;
        EXPECT_NE(saved.find("\ttrack ="), std::string::npos) << saved;
        EXPECT_EQ(saved.find("\tpgc ="), std::string::npos) << saved;
        EXPECT_EQ(saved.find("\tTRACK ="), std::string::npos) << saved;
    }
}

// ---- Copies of session-file entries.

TEST(ListNames, AddCopyTakesTheEntryAsItIs) {
    // A bound project: the copy holds a key the entry's class lacks and is still taken, unbound.
    Project project;
    project.editor.BindSchema(8);
    SFSet set = project.editor.GetSessionFilesSet();
    // The source stands alone, outside the project, and its own name "x" is not taken over: the
    // set names the copy "Asf".
    NodePtr source = ParseTree("x = { oddKey = 1; SFType = 1 }");
    SFEditor copy;
    EXPECT_EQ(testsupport::Raised([&] {
                  copy = set.AddCopy(SFEditor(EditorLocator{source->AsMultiNode(), nullptr, {}, nullptr}));
              }),
              "no error");
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetName(), "Asf");
    // The key the class does not know survives the copy, so the data of such an entry is not lost.
    EXPECT_TRUE(copy.HasChild("oddKey"));
    EXPECT_EQ(static_cast<uint32_t>(copy.GetSFType()), 1u);
    EXPECT_EQ(set.GetChildCount(), 1u);
    EXPECT_EQ(set.GetCache().GetAddedNames(), std::vector<std::string>{"Asf"});
}

TEST(ListNames, ARefusedCopyLeavesTheSetAsItWas) {
    // Copies whose session cannot take the version: a bound entry whose session holds a key the
    // session class lacks, and a session whose version is a text.
    NodePtr boundEntry = ParseTree("x = { session = { oddKey = 1 } }");
    // Binding with flags 0 lets the unknown key in the session pass, so the refusal comes only
    // later, inside AddCopy.
    DravelCore::SFEditorBase::kSchema.BindSchema(boundEntry->AsMultiNode(), 0);
    NodePtr textVersion = ParseTree("x = { session = { CurrentVersion = \"six\" } }");
    struct Row {
        const char* what;
        // A bare pointer into the two trees above, whose NodePtr variables have to live until the
        // loop is done.
        AVTreeMultiNode* source;
        const char* outcome;
    };
    const Row rows[] = {
        {"unknown key in the session", boundEntry->AsMultiNode(),
         "Named item (oddKey) not found in container"},
        {"text version", textVersion->AsMultiNode(), "bad_cast"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Project project;
        SFSet set = project.editor.GetSessionFilesSet();
        // An entry made beforehand shows that the refused copy leaves existing ones alone, and it
        // puts "sf = 1" into the text, which the comparison below needs.
        set.AddNew();
        const std::string before = roottest::TreeText(project.Root());
        EXPECT_EQ(testsupport::Raised([&] {
                      set.AddCopy(SFEditor(EditorLocator{row.source, nullptr, {}, nullptr}));
                  }),
                  row.outcome);
        EXPECT_EQ(set.GetChildCount(), 1u);
        EXPECT_EQ(set.GetCache().GetAddedNames(), std::vector<std::string>{"Asf"});
        // Only the name counter moved on.
        std::string expected = before;
        const std::string counter = "sf = 1";
        ASSERT_NE(expected.find(counter), std::string::npos) << before;
        expected.replace(expected.find(counter), counter.size(), "sf = 2");
        // The whole project is compared as text, so any other trace of the refused copy would
        // show, wherever in the tree it was left.
        EXPECT_EQ(roottest::TreeText(project.Root()), expected);
        // The refused copy used up "Bsf". Names are not given back, so the next entry is "Csf" and
        // a gap remains.
        EXPECT_EQ(set.AddNew().GetName(), "Csf");
    }
}

// ---- Project files refused while binding.

TEST(ListNames, ARefusedProjectFileNamesTheNode) {
    struct Row {
        // The path names an element by its name if it has one and by its index if not: in
        // "DR/PGC/Bpgc/track/1" the chain has a name, while the bare 7 is the second item of its
        // list.
        const char* text;
        // The last two rows hold the same text: flags 8 refuse the unknown key in a session file,
        // and 10, which is 8 with bit 2 added, accept it.
        uint32_t flags;
        const char* refusal; // message " at " path
    };
    const Row rows[] = {
        {"DR = { VTS = [ 5 ] }", 10, "bad cast at DR/VTS/0"},
        {"DR = { PGC = [ [ 1 ] ] }", 10,
         "Illegal operator (Static arrays are not currently supported.) on static tree. at DR/PGC/0"},
        {"DR = { PGC = [ Apgc = { }, Bpgc = { track = [ Atrack = { }, 7 ] } ] }", 10,
         "bad cast at DR/PGC/Bpgc/track/1"},
        {"DR = { bogus = 1 }", 8, "Named item (bogus) not found in container at DR"},
        {"DR = { sessionFiles = { Asf = { stray = 1 } } }", 8,
         "Named item (stray) not found in container at DR/sessionFiles/Asf"},
        {"DR = { sessionFiles = { Asf = { stray = 1 } } }", 10, "no error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        NodePtr root = ParseTree(row.text);
        ASSERT_TRUE(root);
        DREditor editor(root->AsMultiNode(), AVUndoAccessor());
        // Comparing the message together with the path shows that the error names the node at
        // fault and not just the root where the binding began.
        EXPECT_EQ(roottest::RefusalOf([&] { editor.BindSchema(row.flags); }), row.refusal);
    }
}
