// Tests of the raw-tree conversion steps of older project trees.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/session/engine/OldProjectSteps.h"
#include "dvd/tree/AVTree.h"

namespace old_project_steps_test {

using roottest::ParseTree;
using roottest::TreeText;

// Two program chains: P's entry points "e1" (part of title "t1") and "e2" ("t2"); Q's "f1" ("t3").
constexpr const char* kChains = R"(PGC = [
    P = { srpIDReference = "s1"; ttIDReference = "T"; entryType = false;
          entryPoint = [ e1 = { pttIDReference = "t1" }, e2 = { pttIDReference = "t2" } ] },
    Q = { srpIDReference = "s2"; ttIDReference = "T"; entryType = true;
          entryPoint = [ f1 = { pttIDReference = "t3" } ] } ])";

// The resolvers rewrite their text in place and report nothing back, so a failed lookup shows only
// as unchanged text. For "s2" the search-pointer lookup finds Q and writes "Q", while the other
// two leave "s2" alone. For "t2" the entry-point lookup writes "e2" and also hands back the owning
// chain, "P".
TEST(OldProjectSteps, ReferencesResolveToNodeNames) {
    const NodePtr pgcs = ParseTree(kChains);
    ASSERT_TRUE(pgcs);
    // The pointer leads into the tree that pgcs holds, so pgcs has to outlive every use of it.
    const AVTreeMultiNode* array = pgcs->AsMultiNode();
    struct Case {
        const char* text;
        const char* srp;
        const char* ptt;
        const char* title;
        const char* pttOwner;
    };
    // A title reference needs "entryType": P also carries "T" but is skipped.
    const Case cases[] = {
        {"s2", "Q", "s2", "s2", ""}, {"t3", "t3", "f1", "t3", "Q"},        {"t2", "t2", "e2", "t2", "P"},
        {"T", "T", "T", "Q", ""},    {"none", "none", "none", "none", ""},
    };
    for (const Case& c : cases) {
        // Each resolver gets its own copy of the text; with a shared string, the name written by
        // one would become the input of the next. The owner starts empty and has to stay empty
        // when no entry point matches.
        std::string srp = c.text, ptt = c.text, title = c.text, owner;
        ResolveSrpReference(array, srp);
        ResolvePttReferenceWithPGC(array, ptt, owner);
        ResolveTitleReference(array, title);
        EXPECT_EQ(srp, c.srp) << c.text;
        EXPECT_EQ(ptt, c.ptt) << c.text;
        EXPECT_EQ(title, c.title) << c.text;
        EXPECT_EQ(owner, c.pttOwner) << c.text;
    }
    // "s1" would resolve to "P" in the chains above, so the unchanged text shows that a null array
    // means no lookup rather than an error.
    std::string missing = "s1";
    ResolveSrpReference(nullptr, missing);
    EXPECT_EQ(missing, "s1");
}

TEST(OldProjectSteps, ReferenceKeyThatIsATreeIsABadCast) {
    const NodePtr pgcs = ParseTree(R"(PGC = [ P = { srpIDReference = { x = 1 } } ])");
    std::string text = "s1";
    // A key of the wrong type is not treated as a failed match: the exception reaches the caller.
    EXPECT_THROW(ResolveSrpReference(pgcs->AsMultiNode(), text), std::bad_cast);
}

TEST(OldProjectSteps, TransitionNames) {
    // The last three rows pass through unchanged: a name already in its current form, an empty
    // name, and one differing only in case. Matching is therefore case-sensitive, and mapping
    // "a_CrossFade" a second time does no harm.
    const std::pair<const char*, const char*> cases[] = {
        {"DefaultNoTransition", "NoTransition"},  {"DefaultRandom", "RandomTransition"},
        {"DefaultCrossfade", "a_CrossFade"},      {"DefaultLRBarWipe", "a_HorizWipe"},
        {"DefaultTBBarWipe", "a_VertWipe"},       {"DefaultDiagonalWipe", "a_DiagonalWipe"},
        {"DefaultCircleWipe", "b_IrisWipe"},      {"DefaultClockWipe", "a_ClockWipe"},
        {"a_CrossFade", "a_CrossFade"},           {"", ""},
        {"defaultclockwipe", "defaultclockwipe"},
    };
    for (const auto& [older, current] : cases) {
        std::string name = older;
        MapTransitionName(name);
        EXPECT_EQ(name, current) << older;
    }
}

TEST(OldProjectSteps, StringChildInsertedAssignedOrRefused) {
    const NodePtr tree = ParseTree(R"(t = { s = "old"; n = 5 })");
    AVTreeMultiNode& node = *tree->AsMultiNode();
    SetStringChild(node, "s", "new");
    SetStringChild(node, "added", "text");
    EXPECT_EQ(node.FindConst("s")->GetString(), "new");
    EXPECT_EQ(node.FindConst("added")->GetString(), "text");
    // Only this one flag bit of the inserted leaf is compared; masking leaves its other flags out
    // of the test.
    EXPECT_EQ(node.FindConst("added")->GetFlags() & 0x8000, 0x8000);
    // A try block is used instead of EXPECT_THROW because the message is checked along with the
    // type. ADD_FAILURE covers the case where nothing is thrown.
    try {
        SetStringChild(node, "n", "x");
        ADD_FAILURE() << "a number leaf took a text";
    } catch (const std::bad_cast& error) {
        EXPECT_STREQ(error.what(), "bad cast");
    }
    // The refused assignment must leave the number leaf as it was, neither replaced nor converted.
    EXPECT_EQ(node.FindConst("n")->GetInt(), 5u);
}

TEST(OldProjectSteps, MenuLanguageUnitChildrenRenamed) {
    const NodePtr project = ParseTree(R"(DR = {
        VMG = { VMGM_LU = [ u = { VMGM_LCD = 1; VMGM_LU_PGCI_SRP = [ ] } ] };
        VTS = [ a = { VTSM = { VTSM_LU = [ u = { VTSM_LCD = 2 } ] } }, b = { } ] })");
    // Only the children of a language unit lose their prefix; the lists "VMGM_LU" and "VTSM_LU"
    // keep their names, as the paths below show. Title set b, which has no "VTSM", is passed over.
    RenameMenuLanguageUnitChildren(*project->AsMultiNode());
    const std::string text = TreeText(*project);
    // Searching the whole text finds an older name left anywhere in the tree, not just at its
    // former place.
    for (const char* gone : {"VMGM_LCD", "VMGM_LU_PGCI_SRP", "VTSM_LCD"})
        EXPECT_EQ(text.find(gone), std::string::npos) << text;
    EXPECT_TRUE(project->HasPath("VMG.VMGM_LU.u.LCD"));
    EXPECT_TRUE(project->HasPath("VMG.VMGM_LU.u.LU_PGCI_SRP"));
    EXPECT_TRUE(project->HasPath("VTS.a.VTSM.VTSM_LU.u.LCD"));
}

TEST(OldProjectSteps, CellCommandsMoveToEntryPoints) {
    const NodePtr pgcs = ParseTree(R"(PGC = [
        P = { CellCommand = [ e1 = { op = 7 } ]; entryPoint = [ e1 = { }, e2 = { } ] },
        Q = { CellCommand = [ ]; entryPoint = [ f1 = { } ] } ])");
    // Commands are matched to entry points by name. P's "e1" goes under entry point "e1" inside a
    // new "CellCommand" list and keeps its own name, so "e1" appears twice in the path. Entry
    // point "e2" has no command and gets no list.
    MoveCellCommandsToEntryPoints(*pgcs->AsMultiNode());
    EXPECT_FALSE(pgcs->HasPath("P.CellCommand"));
    EXPECT_TRUE(pgcs->HasPath("P.entryPoint.e1.CellCommand.e1.op"));
    EXPECT_FALSE(pgcs->HasPath("P.entryPoint.e2.CellCommand"));
    EXPECT_TRUE(pgcs->HasPath("Q.CellCommand")); // empty: kept
}

TEST(OldProjectSteps, SegmentStreamReferencesMove) {
    const NodePtr project = ParseTree(R"(DR = { PGC = [ P = { track = [ v = { Stream = [
        s = { sfReference = "Asf"; streamID = 4 } ] } ] } ] })");
    MoveSegmentStreamReferences(*project->AsMultiNode());
    const AVTreeBase::ConstChildIterator sf =
        project->FindConstPath("PGC.P.track.v.Stream.s.streamRef.SFRef");
    ASSERT_TRUE(sf.IsValid()) << TreeText(*project);
    EXPECT_EQ(sf->GetString(), "Asf");
    EXPECT_EQ(project->FindConstPath("PGC.P.track.v.Stream.s.streamRef.StreamID")->GetInt(), 4u);
    // The values are moved, not copied: the older keys must be gone once "streamRef" holds them.
    EXPECT_FALSE(project->HasPath("PGC.P.track.v.Stream.s.sfReference"));
    EXPECT_FALSE(project->HasPath("PGC.P.track.v.Stream.s.streamID"));
}

} // namespace old_project_steps_test

namespace old_project_steps_test {

// Commands in every place a program chain holds them; the chains of kChains are the targets.
TEST(OldProjectSteps, CommandDestinationsResolved) {
    // The targets are in this same tree: "srp1" and "ptt1" lead to P, "ttT" to Q. Track v without
    // streams and button b2 without commands must be passed over.
    const NodePtr pgcs = ParseTree(R"(PGC = [
        P = { srpIDReference = "srp1"; entryPoint = [ e1 = { pttIDReference = "ptt1";
              CellCommand = [ c = { components = { mainDestination = "tt9"; subDestination = "srp1" } } ] } ];
              PreCommand = [ a = { components = { mainDestination = "srp1"; subDestination = "" } },
                             b = { components = { mainDestination = "ptt1" } },
                             c = { components = { mainDestination = "Menu"; subDestination = "x" } } ];
              track = [ v = { trackType = "VIDEO" }, h = { trackType = "HILITE"; stream = [ s = { buttons = [
                  b1 = { Command = [ c = { components = { mainDestination = "ttT" } } ] }, b2 = { } ] } ] } ] },
        Q = { ttIDReference = "ttT"; entryType = true;
              PostCommand = [ p = { components = { mainDestination = "srpNone"; subDestination = "ptt1" } } ] } ])");
    ConvertCommandDestinations(*pgcs->AsMultiNode());
    struct Case {
        const char* components;
        const char* main;
        const char* sub; // nullptr: the field was removed
    };
    // A destination naming an entry point becomes a pair: "ptt1" turns into main "P" and sub "e1",
    // though b had no sub field. When "srp1" resolves to "P", the empty sub is removed. Unknown
    // names stay, as "Menu" and its "x" do. A sub is resolved even if its main is not: "ptt1" in Q
    // gives "e1", and main keeps "srpNone".
    const Case cases[] = {
        {"P.PreCommand.a.components", "P", nullptr},
        {"P.PreCommand.b.components", "P", "e1"},
        {"P.PreCommand.c.components", "Menu", "x"},
        {"P.entryPoint.e1.CellCommand.c.components", "tt9", "P"},
        {"P.track.h.stream.s.buttons.b1.Command.c.components", "Q", nullptr},
        {"Q.PostCommand.p.components", "srpNone", "e1"},
    };
    for (const Case& c : cases) {
        const std::string path = c.components;
        const AVTreeBase::ConstChildIterator main = pgcs->FindConstPath(path + ".mainDestination");
        ASSERT_TRUE(main.IsValid()) << path;
        EXPECT_EQ(main->GetString(), c.main) << path;
        const AVTreeBase::ConstChildIterator sub = pgcs->FindConstPath(path + ".subDestination");
        if (c.sub == nullptr) {
            EXPECT_FALSE(sub.IsValid()) << path;
            // The iterator is invalid here, so the row ends before the value is read.
            continue;
        }
        ASSERT_TRUE(sub.IsValid()) << path;
        EXPECT_EQ(sub->GetString(), c.sub) << path;
    }
}

TEST(OldProjectSteps, TrackWithoutTypeIsTheTreesError) {
    const NodePtr pgcs = ParseTree(R"(PGC = [ P = { track = [ t = { } ] } ])");
    // A missing "trackType" is an error even for a track with no streams, whereas missing streams
    // or commands are simply skipped.
    EXPECT_THROW(ConvertCommandDestinations(*pgcs->AsMultiNode()), std::runtime_error);
}

} // namespace old_project_steps_test

namespace old_project_steps_test {

TEST(OldProjectSteps, EditedByApplication1LooksAtTheFirstRecord) {
    // No history and an empty list both count as false. In the last row the first record has
    // application 2, so the 1 in the second record does not matter.
    const std::pair<const char*, bool> cases[] = {
        {"DR = { }", false},
        {"DR = { History = { EditHistory = [ ] } }", false},
        {"DR = { History = { EditHistory = [ eHistory = { application = 1 } ] } }", true},
        {"DR = { History = { EditHistory = [ eHistory = { application = 2 }, eHistory = { application = 1 } "
         "] } }",
         false},
    };
    roottest::EnsurePrototypes();
    for (const auto& [text, expected] : cases) {
        const NodePtr tree = ParseTree(text);
        // The editor works on the node owned by tree, which is declared first and so is destroyed
        // after it.
        DREditor project(tree->AsMultiNode(), AVUndoAccessor());
        EXPECT_EQ(WasEditedByApplication1(project), expected) << text;
    }
}

} // namespace old_project_steps_test
