// Tests of the title editors: playback-type flags, the title-type update, navigation-chain order, and a title
// set's title and part-of-title look-ups.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/model/EditorShells.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"

namespace {

// A project read from its text, bound as an opened project is (flags 10) or left plain, with a
// logged undo accessor.
struct TitleProject {
    // Members are initialised in declaration order, and root is built from both tree and undo, so
    // the two nodes must stay declared above it. They are also destroyed after it.
    NodePtr tree;
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor root;

    explicit TitleProject(const std::string& text, bool bound = true)
        : tree(roottest::ParseTree(text)), root(tree->AsMultiNode(), AVUndoAccessor(undo.Get())) {
        // Called for plain projects too, and ahead of BindSchema, so that no binding here runs
        // before it.
        roottest::EnsurePrototypes();
        if (bound) root.BindSchema(10);
    }
    PGCArray Pgcs() { return root.GetPGCArray(); }
    // Takes element 0, so the project text needs at least one title set before Vts() or
    // TitleNames() is used. The navigation-chain texts have none and go through Pgcs() alone.
    VTSEditor Vts() { return root.GetVTSArray().GetAt(0); }
    std::vector<std::string> TitleNames() {
        std::vector<std::string> names;
        // A new TTArray is made on every call, so the names show the tree as it is after an edit,
        // not as it was when the test fetched its own editors.
        for (const TTEditor& title : TTArray(Vts().GetVTSTTNode())) names.push_back(title.GetName());
        return names;
    }
};

// Titles "a" and "b". Title search pointers: the entry of "a" (P1, 2 chapters), a non-entry of "a"
// (P2: a plain entry point, then 3 chapters), the entry of "b" (P3, 1 chapter).
const char* const kPttProject =
    "DR = { PGC = [\n"
    "  P1 = { domain = \"VTS\"; entryType = true; ttIDReference = \"a\";\n"
    "    entryPoint = [ e1 = { isPTT = true }, e2 = { isPTT = true } ] },\n"
    "  P2 = { domain = \"VTS\"; ttIDReference = \"a\";\n"
    "    entryPoint = [ f0 = { }, f1 = { isPTT = true }, f2 = { isPTT = true }, f3 = { isPTT = true } ] },\n"
    "  P3 = { domain = \"VTS\"; entryType = true; ttIDReference = \"b\"; entryPoint = [ g1 = { isPTT = true "
    "} ] } ];\n"
    "  VTS = [ V = { VTS_PGCI_SRP = [ s1 = { bpIDReference = \"P1\" }, s2 = { bpIDReference = \"P2\" },\n"
    "    s3 = { bpIDReference = \"P3\" } ];\n"
    "    VTSTT = [ a = { }, b = { } ] } ] }";

// The node names of the program chains, in order.
std::vector<std::string> NamesOf(const std::vector<PGCEditor>& pgcs) {
    // Names are compared instead of editors, so a failed expectation prints both orders as
    // readable text.
    std::vector<std::string> names;
    for (const PGCEditor& pgc : pgcs) names.push_back(pgc.GetName());
    return names;
}

// The dynamic class of the editor; "null" for none.
std::string ClassOfEditor(const EditorBase* editor) {
    // The null test has to come first, because typeid of a dereferenced null pointer throws
    // std::bad_typeid. The text of name() depends on the compiler, so expected values are also
    // built with typeid and never written out as strings.
    return editor == nullptr ? "null" : typeid(*editor).name();
}

} // namespace

TEST(TitleParts, ChapterCountsAndLookUpsOverTheTitleSearchPointers) {
    // Both kinds of project must give the same answers, so no look-up here may depend on a schema
    // being bound.
    for (const bool bound : {false, true}) {
        TitleProject project(kPttProject, bound);
        VTSEditor vts = project.Vts();
        PGCArray pgcs = project.Pgcs();
        SCOPED_TRACE(bound ? "bound" : "plain");
        // Indexes count from zero. Title "a" has 2 chapters in P1 and 3 in P2, which makes 5, as
        // f0 lacks isPTT and is left out. Index 2 lies past the last title and gives 0 instead of
        // an error.
        EXPECT_EQ(TitleSetTitles::GetPTTCountOfTitleIndex(vts, 0, pgcs), 5);
        EXPECT_EQ(TitleSetTitles::GetPTTCountOfTitleIndex(vts, 1, pgcs), 1);
        EXPECT_EQ(TitleSetTitles::GetPTTCountOfTitleIndex(vts, 2, pgcs), 0);
        EXPECT_EQ(TitleSetTitles::GetPTTCountOfTitle(vts, "b", pgcs), 1);
        // Unlike an index out of range, a name that is not found does not give 0: the count is
        // that of the first title.
        EXPECT_EQ(TitleSetTitles::GetPTTCountOfTitle(vts, "unknown", pgcs), 5); // index 0

        // Title and chapter numbers count from one here, unlike the indexes above. For {1, 3}, P1
        // uses up chapters 1 and 2, f0 is passed over, and f1 in P2 is the third. A zero or a
        // number past the end, in either place, yields two empty strings.
        struct Row {
            uint32_t title, ptt;
            std::string entryPoint, pgc;
        };
        const Row rows[] = {
            {1, 1, "e1", "P1"}, {1, 2, "e2", "P1"}, {1, 3, "f1", "P2"}, {1, 4, "f2", "P2"},
            {1, 5, "f3", "P2"}, {1, 6, "", ""},     {1, 0, "", ""},     {2, 1, "g1", "P3"},
            {3, 1, "", ""},     {0, 1, "", ""},
        };
        for (const Row& row : rows) {
            // The output starts with a text no row expects, so a failed look-up that left it
            // untouched would show up: it has to be cleared.
            std::string pgcName = "stale";
            EXPECT_EQ(TitleSetTitles::FindPTTEntryPoint(vts, row.title, row.ptt, pgcName, pgcs),
                      row.entryPoint)
                << row.title << "/" << row.ptt;
            EXPECT_EQ(pgcName, row.pgc) << row.title << "/" << row.ptt;
        }

        // Title-wide chapter numbers: the chapters before the program chain plus its own.
        EXPECT_EQ(TitleSetTitles::GetPTTNumber(vts, "P1", "e2", pgcs), 2);
        // 2 chapters of P1, then f1 and f2 of P2, make 4.
        EXPECT_EQ(TitleSetTitles::GetPTTNumber(vts, "P2", "f2", pgcs), 4);
        // Chapters are counted up to and including the entry point that is asked for. No chapter
        // of P2 has been reached at f0, so the 2 of P1 are the result.
        EXPECT_EQ(TitleSetTitles::GetPTTNumber(vts, "P2", "f0", pgcs), 2); // not a chapter
        // The count starts again for each title, so the 5 chapters of "a" do not carry over into
        // "b".
        EXPECT_EQ(TitleSetTitles::GetPTTNumber(vts, "P3", "g1", pgcs), 1);

        // P2 also refers to "a" but has no entryType, so P1 is the answer. A title that no program
        // chain refers to gives an empty name, as "c" shows.
        EXPECT_EQ(TitleSetTitles::FindEntryPGCNameOfTitle(vts, "a", pgcs), "P1");
        EXPECT_EQ(TitleSetTitles::FindEntryPGCNameOfTitle(vts, "b", pgcs), "P3");
        EXPECT_EQ(TitleSetTitles::FindEntryPGCNameOfTitle(vts, "c", pgcs), "");
    }
}

TEST(TitleParts, ChainOrderDecidesWhichProgramChainHoldsAChapter) {
    // The entry of "a" leads to P3 (1 chapter) before P2 (2 chapters).
    TitleProject project(
        "DR = { PGC = [\n"
        "  P1 = { domain = \"VTS\"; entryType = true; ttIDReference = \"a\";\n"
        "    PGC_NV_CTL = { srpIDReferenceNextPGCN = \"P3\" }; entryPoint = [ e1 = { isPTT = true } ] },\n"
        "  P2 = { domain = \"VTS\"; ttIDReference = \"a\"; entryPoint = [ f1 = { isPTT = true }, "
        "f2 = { isPTT = true } ] },\n"
        "  P3 = { domain = \"VTS\"; ttIDReference = \"a\"; entryPoint = [ g1 = { isPTT = true } ] } ];\n"
        "  VTS = [ V = { VTS_PGCI_SRP = [ s1 = { bpIDReference = \"P1\" }, s2 = { bpIDReference = "
        "\"P2\" }, s3 = { bpIDReference = \"P3\" } ]; VTSTT = [ a = { } ] } ] }");
    VTSEditor vts = project.Vts();
    PGCArray pgcs = project.Pgcs();
    std::string pgcName;
    // The search pointers list P2 before P3, but the next reference of P1 pulls P3 forward. The
    // chapters thus run e1 = 1, g1 = 2, f1 = 3, f2 = 4; by search pointer order, chapter 2 would
    // have been f1.
    EXPECT_EQ(TitleSetTitles::FindPTTEntryPoint(vts, 1, 2, pgcName, pgcs), "g1");
    EXPECT_EQ(pgcName, "P3");
    EXPECT_EQ(TitleSetTitles::FindPTTEntryPoint(vts, 1, 4, pgcName, pgcs), "f2");
    // The reverse look-up has to use the same chain order, otherwise a number found here would
    // lead FindPTTEntryPoint to a different chapter.
    EXPECT_EQ(TitleSetTitles::GetPTTNumber(vts, "P2", "f1", pgcs), 3);
    EXPECT_EQ(TitleSetTitles::GetPTTNumber(vts, "P3", "g1", pgcs), 2);
}

TEST(TitleParts, ASearchPointerNamingNoProgramChainFailsWithTheInvalidEditorError) {
    TitleProject project(
        "DR = { PGC = [ P1 = { domain = \"VTS\"; entryType = true; ttIDReference = \"a\" } ];\n"
        "  VTS = [ V = { VTS_PGCI_SRP = [ s1 = { bpIDReference = \"gone\" }, s2 = { bpIDReference "
        "= \"P1\" } ]; VTSTT = [ a = { } ] } ] }");
    VTSEditor vts = project.Vts();
    PGCArray pgcs = project.Pgcs();
    // The key read on the unbound program-chain editor reports the framework's invalid-editor error.
    const std::string invalid = "Use of invalid editor : EditorBase";
    // The first pointer names "gone", which is not in the PGC array. The valid s2 behind it does
    // not rescue the call: the error is passed on and the pointer is not skipped.
    EXPECT_EQ(testsupport::Raised([&] { TitleSetTitles::GetPTTCountOfTitleIndex(vts, 0, pgcs); }), invalid);
    EXPECT_EQ(testsupport::Raised([&] { TitleSetTitles::RemoveUnreferencedTitles(vts, pgcs); }), invalid);
    // The failed removal leaves the title list as it was.
    EXPECT_EQ(project.TitleNames(), (std::vector<std::string>{"a"}));
}

TEST(TitleNavigationChain, NextReferencesPullTheirProgramChainsForward) {
    struct Row {
        std::vector<std::pair<std::string, std::string>> pgcs; // name, next reference
        std::vector<std::string> order;
    };
    // In the first row C is pulled up behind A, then D behind C, which leaves B for last. A
    // reference that is empty, names no listed chain or names one already placed moves nothing, so
    // the cycle and the self-reference both come to an end.
    const std::vector<Row> rows = {
        {{{"A", "C"}, {"B", ""}, {"C", "D"}, {"D", ""}}, {"A", "C", "D", "B"}},
        {{{"A", "B"}, {"B", "A"}, {"C", ""}}, {"A", "B", "C"}}, // a cycle back to the first
        {{{"A", "missing"}, {"B", "A"}, {"C", ""}}, {"A", "B", "C"}},
        {{{"B", ""}, {"A", "B"}}, {"B", "A"}}, // the first stays first
        {{{"A", "A"}}, {"A"}},
        {{}, {}},
    };
    for (const Row& row : rows) {
        std::string text = "DR = { PGC = [ ";
        for (std::size_t i = 0; i < row.pgcs.size(); ++i) {
            // The separator goes in front of each element but the first, so the row without chains
            // still gives a valid empty array.
            text += (i ? ", " : "") + row.pgcs[i].first + " = { PGC_NV_CTL = { srpIDReferenceNextPGCN = \"" +
                    row.pgcs[i].second + "\" } }";
        }
        TitleProject project(text + " ] }");
        std::vector<PGCEditor> list;
        // The sort works on a vector of editors, so the new order is read from this list and not
        // from the project's array.
        for (PGCEditor pgc : project.Pgcs()) list.push_back(pgc);
        SortPGCsByNavigationChain(list);
        EXPECT_EQ(NamesOf(list), row.order) << text;
    }
}

TEST(TitleRemoval, UnreferencedTitlesGoConsecutiveOnesIncluded) {
    // t2 and t3 are named by no program chain of a title search pointer; t5 only by a program chain
    // outside the search pointers.
    TitleProject project(
        "DR = { PGC = [ P1 = { ttIDReference = \"t1\" }, P4 = { ttIDReference = \"t4\" }, "
        "P5 = { ttIDReference = \"t5\" } ];\n"
        "  VTS = [ V = { VTS_PGCI_SRP = [ s1 = { bpIDReference = \"P1\" }, s4 = { bpIDReference "
        "= \"P4\" } ];\n"
        "    VTSTT = [ t1 = { }, t2 = { }, t3 = { }, t4 = { }, t5 = { } ] } ] }");
    VTSEditor vts = project.Vts();
    PGCArray pgcs = project.Pgcs();
    // t2 and t3 are neighbours on purpose: a loop that erased t2 and then stepped on would skip
    // t3, which has just moved into its place.
    TitleSetTitles::RemoveUnreferencedTitles(vts, pgcs);
    EXPECT_EQ(project.TitleNames(), (std::vector<std::string>{"t1", "t4"}));
}

TEST(TitleType, OneSequentialProgramChainGivesZeroAnythingMoreOne) {
    struct Row {
        const char* pgcs; // the PGC array's elements
        uint32_t titleType;
    };
    // Only chains of domain VTS that refer to the title count, which is why the VTSM row still
    // gives 0. A single chain gives 1 as soon as it has a next, previous or go-up reference or a
    // PGPlaybackMode of 1. The reference alone decides, since P9 is not in the array.
    const Row rows[] = {
        {"P1 = { domain = \"VTS\"; ttIDReference = \"a\" }", 0},
        {"P1 = { domain = \"VTS\"; ttIDReference = \"other\" }", 0}, // unreferenced
        {"P1 = { domain = \"VTSM\"; ttIDReference = \"a\" }, P2 = { domain = \"VTS\"; ttIDReference = \"a\" "
         "}",
         0},
        {"P1 = { domain = \"VTS\"; ttIDReference = \"a\" }, P2 = { domain = \"VTS\"; ttIDReference = \"a\" }",
         1},
        {"P1 = { domain = \"VTS\"; ttIDReference = \"a\"; PGC_NV_CTL = { srpIDReferenceNextPGCN = \"P9\" } }",
         1},
        {"P1 = { domain = \"VTS\"; ttIDReference = \"a\"; PGC_NV_CTL = { srpIDReferencePreviousPGCN = \"P9\" "
         "} }",
         1},
        {"P1 = { domain = \"VTS\"; ttIDReference = \"a\"; PGC_NV_CTL = { srpIDReferenceGoUpPGCN = \"P9\" } }",
         1},
        {"P1 = { domain = \"VTS\"; ttIDReference = \"a\"; PGC_NV_CTL = { PGPlaybackMode = 1 } }", 1},
    };
    for (const bool bound : {false, true}) {
        for (const Row& row : rows) {
            // The title starts with the other value, so the update is seen.
            TitleProject project(std::string("DR = { PGC = [ ") + row.pgcs +
                                     " ]; VTS = [ V = { VTSTT = [ a = { TT_PB_TY = { TT_TY = " +
                                     (row.titleType ? "0" : "1") + " } } ] } ] }",
                                 bound);
            PGCArray pgcs = project.Pgcs();
            VTSEditor vts = project.Vts();
            // The texts hold no search pointers: the title's chains are found through the PGC
            // array that is passed in.
            TitleSetTitles::UpdateTitleTypes(vts, pgcs);
            TTEditor title = TTArray(vts.GetVTSTTNode()).GetAt(0);
            EXPECT_EQ(title.GetTT_PB_TY().GetTT_TY(), row.titleType)
                << row.pgcs << (bound ? " bound" : " plain");
            // The predicate and the stored type must agree, 0 standing for true. That includes the
            // title no chain refers to, so despite its name the predicate also holds for none.
            EXPECT_EQ(title.IsOneSequentialPGCTitle(pgcs), row.titleType == 0) << row.pgcs;
        }
    }
}

TEST(TitlePlaybackType, DefaultsFlagsInOrderAndBitNumbersOutOfRange) {
    TitleProject fresh("DR = { VTS = [ V = { VTSTT = [ a = { } ] } ] }");
    TTEditor title = TTArray(fresh.Vts().GetVTSTTNode()).GetAt(0);
    // The title node is empty, so these values are defaults: 1 for AGL_Ns and the four numbered
    // flags, 0 or false for the others.
    EXPECT_EQ(title.GetAGL_Ns(), 1u);
    TT_PB_TYEditor type = title.GetTT_PB_TY();
    EXPECT_EQ(type.GetTT_TY(), 0u);
    EXPECT_FALSE(type.GetUOP0());
    EXPECT_FALSE(type.GetUOP1());
    for (uint32_t bit = 1; bit <= 4; ++bit) EXPECT_EQ(title.GetTT_PB_TYBit(bit), 1u) << bit;

    TitleProject read("DR = { VTS = [ V = { VTSTT = [ a = { TT_PB_TY = { TT_PB_TY1 = 0; TT_PB_TY2 = 1; "
                      "TT_PB_TY3 = 0; TT_PB_TY4 = 7 } } ] } ] }");
    TTEditor stored = TTArray(read.Vts().GetVTSTTNode()).GetAt(0);
    const uint32_t expected[] = {0, 1, 0, 7};
    // Stored values replace the defaults and come back unchanged: the 7 is not reduced to 0 or 1.
    for (uint32_t bit = 1; bit <= 4; ++bit) EXPECT_EQ(stored.GetTT_PB_TYBit(bit), expected[bit - 1]) << bit;
    // 0 and 5 lie just outside the valid range 1 to 4, and the last value is the greatest a
    // uint32_t can hold.
    for (const uint32_t bit : {0u, 5u, 0xFFFFFFFFu}) {
        EXPECT_EQ(testsupport::Raised([&] { stored.GetTT_PB_TYBit(bit); }),
                  "GetTT_PB_TYBit: bit number out of range")
            << bit;
        // The call is repeated because the check above compares only the message, while this one
        // fixes the exception type.
        EXPECT_THROW(stored.GetTT_PB_TYBit(bit), std::range_error);
    }
    // The text stores no TT_TY, so the setter must add the value. It is read back through a newly
    // fetched TT_PB_TY editor, which shows that it reached the tree.
    stored.SetTT_TY(1);
    EXPECT_EQ(stored.GetTT_PB_TY().GetTT_TY(), 1u);
}

TEST(TitleRegistration, TheRootFactoryReachesTheTitleClasses) {
    // No TitleProject is built in this test, so its constructor cannot do the registration and it
    // has to be called here.
    roottest::EnsurePrototypes();
    const SchemaClass& root = DravelCore::DREditorBase::kSchema;
    // The dynamic class is compared, so an editor of a mere base class at one of these paths would
    // fail. Arrays and their elements are separate steps of a path and have separate classes.
    EXPECT_EQ(ClassOfEditor(root.FindEditor("VTS/Avts/VTSTT")), typeid(TTArray).name());
    EXPECT_EQ(ClassOfEditor(root.FindEditor("VTS/Avts/VTSTT/Att")), typeid(TTEditor).name());
    EXPECT_EQ(ClassOfEditor(root.FindEditor("VTS/Avts/VTSTT/Att/TT_PB_TY")), typeid(TT_PB_TYEditor).name());
    EXPECT_EQ(ClassOfEditor(root.FindEditor("VTS/Avts/VTSTT/Att/TXTDT_LU")),
              typeid(EditorArray<TextDataEditor>).name());
    EXPECT_EQ(ClassOfEditor(root.FindEditor("VTS/Avts/VTSTT/Att/TXTDT_LU/Atd")),
              typeid(TextDataEditor).name());
    EXPECT_EQ(ClassOfEditor(root.FindEditor("VTS/Avts/TitleStreamAttributes/Subpicture/Streams")),
              typeid(StreamAttributeArray).name());
    // A path that goes one step below a known class finds no editor, and not the nearest one above
    // it.
    EXPECT_EQ(ClassOfEditor(root.FindEditor("VTS/Avts/VTSTT/Att/TT_PB_TY/more")), "null");
}
