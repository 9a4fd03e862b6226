// Tests of the raw-tree conversion steps of older project trees.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/session/OldProjectSteps.h"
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

TEST(OldProjectSteps, ReferencesResolveToNodeNames) {
    const NodePtr pgcs = ParseTree(kChains);
    ASSERT_TRUE(pgcs);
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
        std::string srp = c.text, ptt = c.text, title = c.text, owner;
        ResolveSrpReference(array, srp);
        ResolvePttReferenceWithPGC(array, ptt, owner);
        ResolveTitleReference(array, title);
        EXPECT_EQ(srp, c.srp) << c.text;
        EXPECT_EQ(ptt, c.ptt) << c.text;
        EXPECT_EQ(title, c.title) << c.text;
        EXPECT_EQ(owner, c.pttOwner) << c.text;
    }
    std::string missing = "s1";
    ResolveSrpReference(nullptr, missing);
    EXPECT_EQ(missing, "s1");
}

TEST(OldProjectSteps, ReferenceKeyThatIsATreeIsABadCast) {
    const NodePtr pgcs = ParseTree(R"(PGC = [ P = { srpIDReference = { x = 1 } } ])");
    std::string text = "s1";
    EXPECT_THROW(ResolveSrpReference(pgcs->AsMultiNode(), text), std::bad_cast);
}

TEST(OldProjectSteps, TransitionNames) {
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
    EXPECT_EQ(node.FindConst("added")->GetFlags() & 0x8000, 0x8000);
    try {
        SetStringChild(node, "n", "x");
        ADD_FAILURE() << "a number leaf took a text";
    } catch (const std::bad_cast& error) {
        EXPECT_STREQ(error.what(), "bad cast");
    }
    EXPECT_EQ(node.FindConst("n")->GetInt(), 5u);
}

TEST(OldProjectSteps, MenuLanguageUnitChildrenRenamed) {
    const NodePtr project = ParseTree(R"(DR = {
        VMG = { VMGM_LU = [ u = { VMGM_LCD = 1; VMGM_LU_PGCI_SRP = [ ] } ] };
        VTS = [ a = { VTSM = { VTSM_LU = [ u = { VTSM_LCD = 2 } ] } }, b = { } ] })");
    RenameMenuLanguageUnitChildren(*project->AsMultiNode());
    const std::string text = TreeText(*project);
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
    EXPECT_FALSE(project->HasPath("PGC.P.track.v.Stream.s.sfReference"));
    EXPECT_FALSE(project->HasPath("PGC.P.track.v.Stream.s.streamID"));
}

} // namespace old_project_steps_test
