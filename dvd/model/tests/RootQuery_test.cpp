// Tests of the project root's navigation queries and its title preparation before a build.
#include <gtest/gtest.h>

#include <string>

#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/ProjectRootKeys.h"
#include "dvd/vocabulary/VideoManagerKeys.h"

namespace rootquery {

// Two title sets: V1 with titles t1, t2 (t1's entry program chain Pa) and a menu unit of language
// 0x656E ("en") holding m1, m2; V2 with titles u1, u2, u3 and title search pointers s2 (Pq), s3
// (Pb, the entry of u1). The video manager's unit of "en" holds g0, g1; its menu attributes are
// copyrighted (7); V1's title attributes are copyrighted (3), its menu attributes are not.
const char* const kQueryProject =
    "DR = { PGC = [\n"
    "  Pa = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t1\";\n"
    "         srpIDReference = \"s1\"; PTL_ID_FLD = 9; overview = { ptlCountryCode = 21843 } },\n"
    "  Pq = { domain = \"VTS\"; vtsIDReference = \"V2\"; ttIDReference = \"u1\"; srpIDReference = \"s2\" },\n"
    "  Pb = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V2\"; ttIDReference = \"u1\";\n"
    "         srpIDReference = \"s3\" },\n"
    "  Pm = { domain = \"VTSM\"; vtsIDReference = \"V1\"; srpIDReference = \"m2\" },\n"
    "  Pv = { domain = \"VMGM\"; srpIDReference = \"g1\" } ];\n"
    "  VMG = { VMGM_LU = [ Lg = { LCD = 25966; LU_PGCI_SRP = [ g0 = { bpIDReference = \"Pv\" },\n"
    "                                                       g1 = { bpIDReference = \"Pv\" } ] } ];\n"
    "          MenuStreamAttributes = { Video = { isCopyrighted = true; copyrights = 7 } } };\n"
    "  VTS = [\n"
    "    V1 = { VTSTT = [ t1 = { TT_PB_TY = { TT_TY = 1 } }, t2 = { } ]; VTS_PGCI_SRP = [ s1 = { "
    "bpIDReference = \"Pa\" } ];\n"
    "           VTSM = { VTSM_LU = [ L1 = { LCD = 25966; LU_PGCI_SRP = [ m1 = { bpIDReference = \"Pm\" },\n"
    "                                                                  m2 = { bpIDReference = \"Pm\" } ] } ] "
    "};\n"
    "           TitleStreamAttributes = { Video = { isCopyrighted = true; copyrights = 3 } };\n"
    "           MenuStreamAttributes = { Video = { copyrights = 1 } } },\n"
    "    V2 = { VTSTT = [ u1 = { }, u2 = { }, u3 = { } ];\n"
    "           VTS_PGCI_SRP = [ s2 = { bpIDReference = \"Pq\" }, s3 = { bpIDReference = \"Pb\" } ] } ] }";

// The project of the text, bound as an opened project is (flags 10) or left plain, logged.
struct QueryProject {
    // The declaration order matters: root is initialized from tree and undo, so both must be
    // declared before it, and both outlive it on destruction.
    NodePtr tree;
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor root;

    // The undo accessor goes into root in both modes, so bound decides only whether the schema is
    // applied. The text must parse to a tree, because root's initializer reads tree at once.
    explicit QueryProject(bool bound, const char* text = kQueryProject)
        : tree(roottest::ParseTree(text)), root(tree->AsMultiNode(), AVUndoAccessor(undo.Get())) {
        // Registration has to be done before the schema is bound or a query runs. EnsurePrototypes
        // registers on its first call only, so each new project can call it again.
        roottest::EnsurePrototypes();
        if (bound) root.BindSchema(10);
    }
};

// The `ptlCountryCode` of the program chain's overview.
uint32_t CountryCode(PGCEditor pgc) {
    return StdFieldEditor<uint32_t>(pgc.GetOverview(), DravelCore::PGCOverviewKeys::ptlCountryCode).Get();
}

} // namespace rootquery

using rootquery::CountryCode;
using rootquery::QueryProject;

// A title's number counts titles over all title sets in list order. V1 holds t1 and t2, so u1 in
// V2 gets 2 + 1 = 3 and u3 gets 2 + 3 = 5. Numbers start at 1, which leaves 0 free to mean that
// nothing was found.
TEST(RootQueryTitles, NumbersRunAcrossTitleSetsInOrder) {
    // The same expectations run on a plain and a bound tree, because these queries must give the
    // same answers whether or not BindSchema has run.
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        QueryProject project(bound);
        DREditor& root = project.root;
        struct Row {
            const char* title;
            uint32_t number;
        };
        // "U1" gives 0 although u1 exists, so names are matched with their case. The empty name
        // matches no title either.
        for (const Row& row :
             {Row{"t1", 1}, Row{"t2", 2}, Row{"u1", 3}, Row{"u3", 5}, Row{"U1", 0}, Row{"", 0}}) {
            EXPECT_EQ(root.GetTitleNumber(row.title), row.number) << row.title;
        }
        EXPECT_EQ(root.GetTitleCount(), 5u);
        // The program chain leads to its title through ttIDReference: Pb names u1, which is title
        // 3 of the project.
        EXPECT_EQ(root.GetTitleNumberOfPGC("Pb"), 3u);
        EXPECT_EQ(root.GetTitleNumberOfPGC("Pv"), 0u); // no ttIDReference
        EXPECT_EQ(root.GetTitleNumberOfPGC("missing"), 0u);

        EXPECT_EQ(root.GetTitleNumberInVTS("V2", "u2"), 2u);
        // u2 exists, but in V2, so a search of V1 gives 0. A title set that does not exist, V9,
        // gives the same 0 and raises no error.
        EXPECT_EQ(root.GetTitleNumberInVTS("V1", "u2"), 0u);
        EXPECT_EQ(root.GetTitleNumberInVTS("V9", "u2"), 0u);
        // Pb again leads to u1, but here the count starts afresh in V2, so the answer is 1 where
        // the project-wide number was 3.
        EXPECT_EQ(root.GetTitleNumberInVTSOfPGC("V2", "Pb"), 1u);
        EXPECT_EQ(root.GetTitleNumberInVTSOfPGC("V2", "missing"), 0u);
    }
}

TEST(RootQueryTitles, EntryProgramChainAndTitleNameByNumber) {
    QueryProject project(true);
    DREditor& root = project.root;
    struct Row {
        uint32_t number;
        const char* entry;
    };
    // Title 2 (t2) and 4 (u2) have no entry program chain; 6 is past the last title.
    for (const Row& row : {Row{0, ""}, Row{1, "Pa"}, Row{2, ""}, Row{3, "Pb"}, Row{4, ""}, Row{6, ""}}) {
        // The string starts with other text so that an empty result proves the call cleared it; a
        // call that returned early without writing would leave "stale".
        std::string out = "stale";
        // Title 3 is u1, which two program chains name. Pq comes first in the list but has no
        // entryType, so the answer must be Pb.
        root.GetTitleEntryPGCName(out, row.number);
        EXPECT_EQ(out, row.entry) << row.number;
    }

    std::string name = "stale";
    root.GetTitleNameInVTS(name, "V2", 3);
    EXPECT_EQ(name, "u3");
    // V2 has three titles numbered from 1, so 0 and 4 are the values just outside each end of the
    // range.
    for (const uint32_t number : {0u, 4u}) {
        name = "stale";
        root.GetTitleNameInVTS(name, "V2", number);
        EXPECT_EQ(name, "") << number;
    }
    name = "stale";
    root.GetTitleNameInVTS(name, "V9", 1);
    EXPECT_EQ(name, "");
}

// The domain picks the list that is searched: 2 the video manager's menu unit, 3 the menu unit of
// the named title set, 4 that set's VTS_PGCI_SRP, 6 the audio manager's menu unit. The position
// counts from 1, and 0 means not found.
TEST(RootQuerySearchPointers, PositionWithinTheDomainsList) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        QueryProject project(bound);
        DREditor& root = project.root;
        struct Row {
            int32_t domain;
            const char* vts;
            uint32_t language;
            const char* srp;
            uint32_t number;
        };
        // The language 0x656E is the 25966 stored as LCD in the project text. 0x1656E has the same
        // low 16 bits and so finds the same unit. Domain 4 has no language units, so its rows pass
        // 0.
        const Row rows[] = {
            {2, "", 0x656E, "g1", 2},   {2, "", 0x1656E, "g1", 2}, // low 16 bits of the language
            {2, "", 0x6672, "g1", 0},                              // no unit of that language
            {3, "V1", 0x656E, "m2", 2}, {3, "V1", 0x656E, "s1", 0}, {3, "V9", 0x656E, "m2", 0},
            {4, "V2", 0, "s3", 2},      {4, "V2", 0, "s1", 0},      {4, "V2", 0, "", 0},
            {5, "V2", 0x656E, "s3", 0}, {7, "V1", 0x656E, "m2", 0}, {1, "", 0x656E, "g1", 0},
            {6, "", 0x656E, "g1", 0}, // no audio manager
        };
        for (const Row& row : rows) {
            EXPECT_EQ(root.GetSRPNumber(row.domain, row.vts, row.language, row.srp), row.number)
                << row.domain << " " << row.vts << " " << row.language << " " << row.srp;
        }
        EXPECT_FALSE(root.HasAMG()); // the query made none
        // The row with language 0x6672 looked for a unit that does not exist. The count is still
        // 1, so a failed look-up adds no unit to the tree.
        EXPECT_EQ(root.GetVMG().GetMenuLUCount(), 1u);
        EXPECT_EQ(root.GetSRPNumberOfPGC(4, "V2", 0, "Pb"), 2u);
        // Both m1 and m2 refer to Pm, yet the answer is 2. The program chain's own srpIDReference,
        // "m2", decides, not the first search pointer that refers to it.
        EXPECT_EQ(root.GetSRPNumberOfPGC(3, "V1", 0x656E, "Pm"), 2u);
        EXPECT_EQ(root.GetSRPNumberOfPGC(4, "V2", 0, "missing"), 0u);
    }
}

TEST(RootQuerySearchPointers, AudioManagerMenuUnit) {
    QueryProject project(true,
                         "DR = { AMG = { AMGM_LU = [ La = { LCD = 25966; LU_PGCI_SRP = [ a0 = { }, a1 = { }, "
                         "a2 = { } ] } ] } }");
    // The search pointers here carry no bpIDReference, so the look-up goes by their names alone:
    // a2 is third in its unit, and "zz" is absent and gives 0.
    EXPECT_EQ(project.root.GetSRPNumber(6, "", 0x656E, "a2"), 3u);
    EXPECT_EQ(project.root.GetSRPNumber(6, "", 0x656E, "zz"), 0u);
}

TEST(RootQueryStreamAttributes, DomainChoosesTheAttributeSet) {
    QueryProject project(true);
    DREditor& root = project.root;
    VTSEditor v1 = root.GetVTSByName("V1");
    // The editor starts out valid, so the check after the domain 1 call shows that a domain
    // without attributes resets it.
    StreamAttributesEditor out = v1.GetTitleStreamAttributes();

    root.GetStreamAttributes(1, "V1", out);
    EXPECT_FALSE(out.IsValid());
    struct Row {
        int32_t domain;
        const char* vts;
        const AVTreeMultiNode* node;
    };
    // The expected values are node addresses, so a row passes only when the very same node is
    // returned, not an equal one. Domain 2 ignores the title set name. The V9 row follows rows
    // that left a valid editor, so it also checks the reset.
    const Row rows[] = {
        {2, "V1", root.GetVMG().GetMenuStreamAttributes().GetNode()},
        {3, "V1", v1.GetMenuStreamAttributes().GetNode()},
        {4, "V1", v1.GetTitleStreamAttributes().GetNode()},
        {5, "V1", v1.GetTitleStreamAttributes().GetNode()},
        {7, "V1", v1.GetTitleStreamAttributes().GetNode()},
        {4, "V9", nullptr},
    };
    for (const Row& row : rows) {
        root.GetStreamAttributes(row.domain, row.vts, out);
        EXPECT_EQ(out.IsValid() ? out.GetNode() : nullptr, row.node) << row.domain << " " << row.vts;
    }
}

TEST(RootQueryStreamAttributes, CopyrightOfTitleSetsComesFromTheTitleAttributes) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        QueryProject project(bound);
        DREditor& root = project.root;
        struct Row {
            int32_t domain;
            const char* vts;
            bool copyrighted;
            uint32_t copyrights;
        };
        // Domain 3 reads V1's title attributes (copyrighted, 3), not its menu attributes (1).
        const Row rows[] = {{2, "", true, 7},    {3, "V1", true, 3},  {4, "V1", true, 3},
                            {3, "V2", false, 0}, {1, "V1", false, 0}, {5, "V1", false, 0},
                            {6, "", false, 0},   {4, "V9", false, 0}};
        for (const Row& row : rows) {
            EXPECT_EQ(root.GetIsCopyrighted(row.domain, row.vts), row.copyrighted)
                << row.domain << " " << row.vts;
            EXPECT_EQ(root.GetCopyrights(row.domain, row.vts), row.copyrights)
                << row.domain << " " << row.vts;
        }
    }
}

TEST(RootQueryProjectKind, SubProjectType2OnlyForDVDVideo) {
    struct Row {
        uint32_t projectType, subProjectType;
        bool expected;
    };
    for (const Row& row :
         {Row{0, 2, true}, Row{0, 1, false}, Row{1, 2, false}, Row{2, 2, false}, Row{0, 0, false}}) {
        // Each row gets a fresh, empty project, so no value carries over from the row before. Both
        // conditions must hold: type 0 with sub-type 1 fails, and so does type 1 with sub-type 2.
        QueryProject project(true, "DR = { }");
        project.root.SetProjectType(static_cast<eProjectType>(row.projectType));
        StdFieldEditor<uint32_t>(project.root.GetOverview(), DravelCore::DROverviewKeys::subProjectType)
            .Set(row.subProjectType);
        EXPECT_EQ(project.root.IsSubProjectType2(), row.expected)
            << row.projectType << " " << row.subProjectType;
    }
}

TEST(RootQuerySweep, PrepareTitleNavigationResetsParentalFieldsOnlyWithoutParentalManagement) {
    for (const bool hasPTL : {false, true}) {
        SCOPED_TRACE(hasPTL ? "parental management" : "none");
        QueryProject project(true);
        DREditor& root = project.root;
        // The flag must be set before PrepareTitleNavigation runs, since it decides whether the
        // parental fields are kept or reset.
        StdFieldEditor<bool>(root.GetVMG().GetOverview(), DravelCore::VMGOverviewKeys::initialHasPTL)
            .Set(hasPTL);
        // Pv has no country code in the text, so the value it reads before the sweep is kept here
        // to show that the sweep leaves it alone when the flag is on.
        const uint32_t defaultCode = CountryCode(root.GetPGCByName("Pv"));
        // The sweep also sets the title types, whatever the flag says: t1 starts with TT_TY 1 in
        // the text and must end at 0, while u1 starts with none and must end at 1.
        root.PrepareTitleNavigation();

        PGCEditor pa = root.GetPGCByName("Pa");
        // With the flag off, the 9 and the 21843 from the text become 0 and 0x5A5A. With it on,
        // both stay as they were read.
        EXPECT_EQ(pa.GetPTL_ID_FLD(), hasPTL ? 9u : 0u);
        EXPECT_EQ(CountryCode(pa), hasPTL ? 21843u : 0x5A5Au);
        // Pv is a menu program chain of the video manager, so this shows that the reset reaches
        // beyond the chains of titles.
        EXPECT_EQ(CountryCode(root.GetPGCByName("Pv")), hasPTL ? defaultCode : 0x5A5Au);
        // t1 has one plain title program chain: a one-sequential-program-chain title (type 0).
        EXPECT_EQ(root.GetVTSByName("V1").GetTTByName("t1").GetTT_PB_TY().GetTT_TY(), 0u);
        // u1 has two program chains.
        EXPECT_EQ(root.GetVTSByName("V2").GetTTByName("u1").GetTT_PB_TY().GetTT_TY(), 1u);
    }
}
