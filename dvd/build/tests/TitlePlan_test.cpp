// The title plan: grouping of title PGCs, disc numbering by ordering number, numbering within a title
// set, and its two errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/build/TitlePlan.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace titleplantest {

// The first argument of every direct AddPGC call here. PGCs of other domains are tried in the last
// test, through the overload that takes a PGC of the project.
constexpr int32_t kTitle = 4;

// One entry PGC of a title of its own ("t" + pgc name) in the title set.
void AddEntry(TitlePlan& plan, const std::string& vts, const std::string& pgc, uint32_t ordering) {
    plan.AddPGC(kTitle, vts, "t" + pgc, pgc, true, ordering);
}

TEST(TitlePlan, OrderingNumbersGiveTheDiscNumbers) {
    TitlePlan plan;
    AddEntry(plan, "A", "P1", 5);
    AddEntry(plan, "B", "P2", 2);
    // Ascending ordering numbers decide, not the order of adding: 2 goes before 5, so B's title
    // gets 1 and A's gets 2.
    plan.AssignTitleNumbers();
    EXPECT_EQ(plan.GetTitle("A", 1).GetTitleNumber(), 2);
    EXPECT_EQ(plan.GetTitle("B", 1).GetTitleNumber(), 1);
}

TEST(TitlePlan, EqualOrderingNumbersNumberTheLaterAddedFirst) {
    TitlePlan plan;
    AddEntry(plan, "A", "P1", 3);
    AddEntry(plan, "A", "P2", 3);
    AddEntry(plan, "A", "P3", 3);
    // Among equal ordering numbers the order of adding is reversed, so a plain stable sort by that
    // number would turn these results around.
    plan.AssignTitleNumbers();
    EXPECT_EQ(plan.GetTitle("A", 1).GetTitleNumber(), 3); // tP1
    EXPECT_EQ(plan.GetTitle("A", 2).GetTitleNumber(), 2); // tP2
    EXPECT_EQ(plan.GetTitle("A", 3).GetTitleNumber(), 1); // tP3
    // Within the title set: order of first appearance.
    EXPECT_EQ(plan.GetTitle("A", 1).GetTitleName(), "tP1");
    EXPECT_EQ(plan.GetTitle("A", 3).GetNumberInVTS(), 3);
}

TEST(TitlePlan, PGCsOfOneTitleShareItAndTitleSetsCountTheirOwn) {
    TitlePlan plan;
    // Q1 already creates title t1 and so gives it the first place in title set B. Its ordering
    // number 0 is not used: the entry PGCs' numbers 1, 4 and 7 put t2, t9 and t1 in that order. If
    // the 0 counted, t1 would come first.
    plan.AddPGC(kTitle, "B", "t1", "Q1", false, 0); // a PGC before its title's entry
    plan.AddPGC(kTitle, "B", "t1", "E1", true, 7);
    plan.AddPGC(kTitle, "B", "t2", "E2", true, 1);
    plan.AddPGC(kTitle, "A", "t9", "E9", true, 4);
    plan.AddPGC(kTitle, "B", "t1", "Q1", false, 0); // same name again: one name entry
    plan.AssignTitleNumbers();
    EXPECT_EQ(plan.CountTitles("A"), 1);
    EXPECT_EQ(plan.CountTitles("B"), 2);
    EXPECT_EQ(plan.CountTitles("C"), 0);
    const TitlePlanTitle& t1 = plan.GetTitle("B", 1);
    EXPECT_EQ(t1.GetEntryPGCName(), "E1");
    EXPECT_EQ(t1.GetOtherPGCNames(), (std::vector<std::string>{"Q1", "Q1"}));
    EXPECT_EQ(t1.GetTitleNumber(), 3);
    EXPECT_EQ(t1.GetNumberInVTS(), 1);
    EXPECT_EQ(plan.GetTitle("B", 2).GetTitleNumber(), 1);
    EXPECT_EQ(plan.GetTitle("B", 2).GetNumberInVTS(), 2);
    EXPECT_EQ(plan.GetTitle("A", 1).GetTitleNumber(), 2);
    EXPECT_EQ(plan.GetTitle("A", 1).GetNumberInVTS(), 1);
    EXPECT_EQ(plan.FindTitleOfPGC("Q1"), &t1);
    EXPECT_EQ(plan.FindTitleOfPGC("nope"), nullptr);
}

TEST(TitlePlan, ASecondCallNumbersOnlyTheTitlesAddedInBetween) {
    TitlePlan plan;
    AddEntry(plan, "A", "P1", 9);
    plan.AssignTitleNumbers();
    AddEntry(plan, "A", "P2", 1); // lower ordering number, added later
    AddEntry(plan, "A", "P3", 0);
    // P1 keeps number 1 in spite of its ordering number 9. The new titles continue from 2 in their
    // own order: P3 with 0 gets 2, and P2 with 1 gets 3.
    plan.AssignTitleNumbers();
    EXPECT_EQ(plan.GetTitle("A", 1).GetTitleNumber(), 1);
    EXPECT_EQ(plan.GetTitle("A", 2).GetTitleNumber(), 3);
    EXPECT_EQ(plan.GetTitle("A", 3).GetTitleNumber(), 2);
}

TEST(TitlePlan, ATitleWithTwoEntryPGCsIsNumberedOnce) {
    TitlePlan plan;
    plan.AddPGC(kTitle, "A", "t1", "E1", true, 1);
    plan.AddPGC(kTitle, "A", "t1", "E1b", true, 5);
    AddEntry(plan, "A", "P2", 6);
    plan.AssignTitleNumbers();
    // The later entry PGC takes over as the title's entry. Its ordering numbers 1 and 5 both lie
    // below 6, so the test does not tell which one places the title; it shows that the title uses
    // up one number, since otherwise P2 would get 3.
    EXPECT_EQ(plan.GetTitle("A", 1).GetEntryPGCName(), "E1b");
    EXPECT_EQ(plan.GetTitle("A", 1).GetTitleNumber(), 1);
    EXPECT_EQ(plan.GetTitle("A", 2).GetTitleNumber(), 2);
}

TEST(TitlePlan, ErrorsCarryTheirContext) {
    TitlePlan plan;
    AddEntry(plan, "B", "P1", 1);
    AddEntry(plan, "B", "P2", 2);
    plan.AddPGC(kTitle, "C", "tOnlyOthers", "Q", false, 0);
    // A try block rather than EXPECT_THROW, because the error's fields are read afterwards.
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        plan.GetTitle("B", 3);
        ADD_FAILURE();
    } catch (const TitlePlan::errTitleNotFound& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), -31230);
        EXPECT_STREQ(error.what(), "TitlePlan -- title not found.");
        EXPECT_EQ(error.Context(), (std::pair<std::string, std::string>("B", "3")));
    }
    // Numbers within a title set start at 1. An unknown title set throws as well, whereas
    // CountTitles answers 0 for one.
    for (int n : {0, -1}) EXPECT_THROW(plan.GetTitle("B", n), TitlePlan::errTitleNotFound) << n;
    EXPECT_THROW(plan.GetTitle("Z", 1), TitlePlan::errTitleNotFound);
    // Before numbering, and for a title whose PGCs are all non-entry PGCs, even after it.
    const auto unnumbered = [&](const TitlePlanTitle& title) {
        try {
            title.GetTitleNumber();
        } catch (const TitlePlan::errTitleNumberNotAssigned& error) {
            EXPECT_EQ(error.GetError(), -31232);
            EXPECT_STREQ(error.what(), "TitlePlan -- title number not assigned.");
            return error.Context().first + "/" + error.Context().second;
        }
        // The explicit std::string is needed: both returns of the lambda must have the same type,
        // and the one in the handler is a std::string.
        return std::string("numbered");
    };
    EXPECT_EQ(unnumbered(plan.GetTitle("B", 1)), "B/tP1");
    plan.AssignTitleNumbers();
    EXPECT_EQ(unnumbered(plan.GetTitle("B", 1)), "numbered");
    // This title has no entry PGC, and so no ordering number to be placed by.
    EXPECT_EQ(unnumbered(plan.GetTitle("C", 1)), "C/tOnlyOthers");
}

TEST(TitlePlan, OnlyTitleDomainPGCsOfTheProjectAreEntered) {
    roottest::EnsurePrototypes();
    NodePtr tree = roottest::ParseTree(
        "DR = { PGC = [\n"
        "  Fp = { domain = \"FP\"; entryType = true; TitleOrderingNumber = 1 },\n"
        "  Mg = { domain = \"VMGM\"; entryType = true; ttIDReference = \"t1\"; TitleOrderingNumber = 1 },\n"
        "  Ms = { domain = \"VTSM\"; vtsIDReference = \"A\"; entryType = true; ttIDReference = \"t1\" },\n"
        "  P1 = { domain = \"VTS\"; vtsIDReference = \"A\"; ttIDReference = \"t1\"; entryType = true; "
        "TitleOrderingNumber = 5 },\n"
        "  P2 = { domain = \"VTS\"; vtsIDReference = \"A\"; ttIDReference = \"t1\" },\n"
        "  P3 = { domain = \"VTS\"; vtsIDReference = \"B\"; ttIDReference = \"t1\"; entryType = true; "
        "TitleOrderingNumber = 2 } ] }");
    ASSERT_TRUE(tree);
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    root.BindSchema(10);
    TitlePlan plan;
    // All six PGCs are offered, and AddPGC itself passes over those outside the VTS domain. If Mg
    // were entered, its ordering number 1 would put it ahead of P3. The name t1 occurs in title
    // sets A and B and still makes two titles.
    for (uint32_t i = 0; i < root.GetPGCCount(); ++i) plan.AddPGC(root.GetPGCAt(i));
    plan.AssignTitleNumbers();
    ASSERT_EQ(plan.CountTitles("A"), 1);
    ASSERT_EQ(plan.CountTitles("B"), 1);
    EXPECT_EQ(plan.CountTitles(""), 0);
    EXPECT_EQ(plan.GetTitle("A", 1).GetEntryPGCName(), "P1");
    EXPECT_EQ(plan.GetTitle("A", 1).GetOtherPGCNames(), std::vector<std::string>{"P2"});
    EXPECT_EQ(plan.GetTitle("A", 1).GetTitleNumber(), 2);
    EXPECT_EQ(plan.GetTitle("B", 1).GetTitleNumber(), 1);
    // Ms is an entry PGC that names title set A and title t1, so its domain is what keeps it out.
    EXPECT_EQ(plan.FindTitleOfPGC("Ms"), nullptr);
}

} // namespace titleplantest
