// The volume analysis over projects made in memory: title plan and title-set order, attributes and
// flags of the domains, navigation records and the search-pointer order check.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <ios>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/TitlePlan.h"
#include "dvd/build/VolumeAnalysis.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/model/BuildHooks.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/DomainVideoTracks.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Process.h"

namespace analysistest {

// A project read from its text and bound as an opened project, with its volume.
struct AnalysedProject {
    // The order of these members is part of the set-up: root is built from the raw pointers of
    // tree and undo, and volume from root, and C++ initialises members in declaration order
    // whatever the initialiser list says. Moving root above tree or undo would hand it a pointer
    // that does not exist yet. Destruction runs the other way round, so the trees outlive the
    // editor and the volume that use them.
    NodePtr tree;
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor root;
    CVolumeNode volume;

    explicit AnalysedProject(const std::string& text)
        : tree(roottest::ParseTree(text)), root(tree->AsMultiNode(), AVUndoAccessor(undo.Get())),
          volume(root) {
        roottest::EnsurePrototypes();
        root.BindSchema(10);
    }
};

// A title PGC of title set `vts` and title `tt`; an entry PGC when `ordering` is not negative.
std::string TitlePGC(const std::string& name, const std::string& vts, const std::string& tt,
                     int ordering = -1) {
    // The brace stays open until the return, so the entry part can still be added. TitlePGC("E1",
    // "Early", "T1", 2) yields E1 = { domain = "VTS"; vtsIDReference = "Early"; ttIDReference =
    // "T1"; entryType = true; TitleOrderingNumber = 2 }.
    std::string text =
        name + " = { domain = \"VTS\"; vtsIDReference = \"" + vts + "\"; ttIDReference = \"" + tt + "\"";
    // Entry flag and ordering number come and go together; an ordering of 0 still makes an entry
    // PGC, as only negative values leave both out.
    if (ordering >= 0) text += "; entryType = true; TitleOrderingNumber = " + std::to_string(ordering);
    return text + " }";
}

// Title search pointers s<i> naming the PGCs in order.
std::string Pointers(const std::vector<std::string>& pgcs) {
    // The index in each pointer's name counts from 0, and the error tests rely on it:
    // Pointers({"E1", "E2", "P"}) names P by s2, which is the name the build log must then show.
    std::string text = "VTS_PGCI_SRP = [ ";
    for (std::size_t i = 0; i < pgcs.size(); ++i)
        text += (i ? ", s" : "s") + std::to_string(i) + " = { bpIDReference = \"" + pgcs[i] + "\" }";
    return text + " ]";
}

// (Ref, TitleNum) of every record of the navigation's units, in order.
std::vector<std::pair<std::string, int>> Records(const CNavNode& nav) {
    // Unit borders are lost in this flat list, so a test that cares about the number of units has
    // to check LUs() as well.
    std::vector<std::pair<std::string, int>> out;
    for (const CLUNode& unit : nav.LUs())
        for (const CPGCNode& pgc : unit.PGCs()) out.emplace_back(pgc.Ref, pgc.TitleNum);
    return out;
}

using Recs = std::vector<std::pair<std::string, int>>;

// Installs hooks that give a title set without titles one entry PGC ("added" + its name) and puts the
// previous hooks back afterwards; `none` installs empty hooks.
struct PlacementHooks {
    // The hooks that were installed before this object, held until the destructor hands them back.
    BuildHooks previous;
    explicit PlacementHooks(bool none = false) {
        // With `none` set, neither hook is assigned and the default-made BuildHooks goes in as it
        // is.
        BuildHooks hooks;
        if (!none) {
            hooks.addPGC = [](DREditor& root) { return root.AppendPGC(); };
            // Turns the fresh PGC into the one entry PGC of the named title set: the PGC gets its
            // domain and references, the set gets a title, and a search pointer ties the two
            // together.
            hooks.placePGC = [](DREditor& root, PGCEditor& pgc, int32_t domain, const std::string& vtsName) {
                VTSEditor vts = root.GetVTSByName(vtsName);
                pgc.SetDomainType(domain);
                pgc.SetVtsIDReference(vtsName);
                pgc.SetEntryType(true);
                // The same string has to name the title inserted below. For set "V" both are "tV";
                // with two different names the PGC would refer to a title that its set does not
                // list.
                pgc.SetTtIDReference("t" + vtsName);
                vts.GetVTSTTArray().InsertNamed(0, "t" + vtsName);
                // The navigation records are read by way of the search pointers, so without this
                // one the new PGC would not show up among the set's records.
                vts.GetVTS_PGCI_SRPArray().Append().SetBpIDReference(pgc.GetName());
            };
        }
        // InstallBuildHooks returns what it replaces, which makes the swap and the saving a single
        // step.
        previous = InstallBuildHooks(std::move(hooks));
    }
    ~PlacementHooks() { InstallBuildHooks(std::move(previous)); }
    // A copy would put the previous hooks back a second time, from a member that may already have
    // been moved from.
    PlacementHooks(const PlacementHooks&) = delete;
    PlacementHooks& operator=(const PlacementHooks&) = delete;
};

// Title set "Late" (ordering 5) is listed first, "Early" (ordering 2) second; Early's titles are listed
// entry(T1), P(T1), entry(T2), P(T2). The manager's unit "en" holds a non-entry and an entry menu.
const std::string kTwoSets =
    "DR = { AssetCompliance = 3; PGC = [\n" + TitlePGC("L1", "Late", "lt", 5) + ",\n" +
    TitlePGC("E1", "Early", "T1", 2) + ",\n" + TitlePGC("P1", "Early", "T1") + ",\n" +
    TitlePGC("E2", "Early", "T2", 3) + ",\n" + TitlePGC("P2", "Early", "T2") +
    ",\n"
    "  Mx = { domain = \"VMGM\" }, My = { domain = \"VMGM\"; entryType = true } ];\n"
    "  VMG = { VMGM_LU = [ Lg = { LCD = 25966; LU_PGCI_SRP = [ g0 = { bpIDReference = \"Mx\" }, "
    "g1 = { bpIDReference = \"My\" }, g2 = { bpIDReference = \"Mx\" } ] } ];\n"
    "          MenuStreamAttributes = { Video = { isCopyrighted = true; copyrights = 2; css = true; apsLevel "
    "= 1 } } "
    "};\n"
    "  VTS = [ Late = { VTSTT = [ lt = { } ]; " +
    Pointers({"L1"}) +
    " },\n"
    "          Early = { VTSTT = [ T1 = { }, T2 = { } ]; " +
    Pointers({"E1", "P1", "E2", "P2"}) +
    ";\n"
    "                    TitleStreamAttributes = { Video = { isCopyrighted = true; copyrights = 3; apsLevel "
    "= 2 } } } "
    "] }";

// Runs the whole analysis on kTwoSets and follows each kind of data from the project text to the
// volume nodes and the title plan.
TEST(VolumeAnalysis, CarriesThePlanOrderAttributesAndRecordsOver) {
    PlacementHooks hooks;
    AnalysedProject project(kTwoSets);
    VolumeAnalysis(project.volume).Run(0);

    ASSERT_EQ(project.volume.TitleSetCount(), 2u);
    // Title sets are numbered from 1 in sorted order. Early's lowest ordering number is 2 and
    // Late's is 5, so Early becomes number 1 although the project lists it second.
    const CVTSNode& early = project.volume.FindTitleSetByNumber(1);
    const CVTSNode& late = project.volume.FindTitleSetByNumber(2);
    EXPECT_EQ(early.Name(), "Early");
    EXPECT_EQ(late.Name(), "Late");
    EXPECT_EQ(project.root.GetVTSAt(0).GetName(), "Early"); // the project's array is sorted too

    // In a title domain the second value is the title's number within its own set, and a non-entry
    // PGC takes the number of the entry before it: E1 opens title 1, P1 stays in it, E2 opens
    // title 2. L1 is therefore 1 here, although its title is number 3 in the whole volume.
    EXPECT_EQ(Records(early.Title().nav), (Recs{{"E1", 1}, {"P1", 1}, {"E2", 2}, {"P2", 2}}));
    EXPECT_EQ(Records(late.Title().nav), (Recs{{"L1", 1}}));
    // In a menu domain the value counts the entry menus met so far. Mx comes before any entry and
    // gets 0, My raises the count to 1, and the second pointer to Mx keeps that 1, so one PGC can
    // have two records with different numbers.
    EXPECT_EQ(Records(project.volume.Manager().Menu().nav), (Recs{{"Mx", 0}, {"My", 1}, {"Mx", 1}}));
    ASSERT_EQ(project.volume.Manager().Menu().nav.LUs().size(), 1u);
    EXPECT_EQ(project.volume.Manager().Menu().nav.LUs()[0].LangCode, 25966u);

    const CVMGNode& manager = project.volume.Manager();
    EXPECT_TRUE(manager.Copyrighted);
    EXPECT_TRUE(manager.IsCSSEnabled);
    EXPECT_EQ(manager.CGMS, 2);
    EXPECT_EQ(manager.APS, 1);
    EXPECT_TRUE(early.Copyrighted);
    EXPECT_FALSE(early.IsCSSEnabled);
    EXPECT_EQ(early.CGMS, 3);
    EXPECT_EQ(early.APS, 2);
    EXPECT_FALSE(late.Copyrighted);
    // The project-wide AssetCompliance of 3 reaches the title blocks, while the menu blocks of the
    // same set keep 0.
    EXPECT_EQ(early.Title().vobs.AssetCompliance, 3u);
    EXPECT_EQ(early.Menu().vobs.AssetCompliance, 0u);
    EXPECT_EQ(early.Title().vobs.Flag1, 0);
    EXPECT_EQ(manager.Menu().vobs.Flag2, 0);

    // Run leaves its plan in the volume's holder, where it can be read afterwards. The orderings
    // 2, 3 and 5 become the gapless volume-wide numbers 1, 2 and 3; GetTitle itself is asked with
    // the number inside the set.
    TitlePlan& plan = TitlePlan::Get(project.volume.TitlePlanHolder());
    EXPECT_EQ(plan.GetTitle("Early", 1).GetTitleNumber(), 1);
    EXPECT_EQ(plan.GetTitle("Early", 2).GetTitleNumber(), 2);
    EXPECT_EQ(plan.GetTitle("Late", 1).GetTitleNumber(), 3);
}

// Gives each test a build log in a temporary folder of its own, because the ordering error only
// points to the log and the details have to be read from there.
class SearchPointerOrder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "srporderXXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer of the
        // string, and the folder name may be taken from pattern only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        LoadLogLevel();
        OpenBuildLog(win32::HostPathToDriveC(folder_.string()));
    }
    void TearDown() override {
        // The log is closed before its folder is deleted, so no open file is left inside it.
        CloseBuildLog();
        std::filesystem::remove_all(folder_);
    }
    // Closes the log first so that everything written is in the file when it is read. Call it
    // after the step under test, since later messages would no longer reach this log. TearDown
    // then closes a second time.
    std::string LogText() {
        CloseBuildLog();
        std::ifstream in(folder_ / "build.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path folder_;
};

// E1 makes T1 the current title and E2 moves on to T2; P belongs to T1 again, so the third pointer
// breaks the order.
TEST_F(SearchPointerOrder, AnotherTitleBetweenAPGCAndItsEntryIsReportedAndRefused) {
    AnalysedProject project("DR = { PGC = [ " + TitlePGC("E1", "V", "T1", 1) + ", " +
                            TitlePGC("E2", "V", "T2", 2) + ", " + TitlePGC("P", "V", "T1") +
                            " ];\n  VTS = [ V = { VTSTT = [ T1 = { }, T2 = { } ]; " +
                            Pointers({"E1", "E2", "P"}) + " } ] }");
    VTSEditor vts = project.root.GetVTSAt(0);
    // FillTitlePGCs is called directly instead of through Run, so the test has to append the
    // title-set node that Run would otherwise provide.
    CVTSNode& node = project.volume.AppendTitleSet("V");
    EXPECT_EQ(testsupport::RaisedWithMessage(
                  [&] { VolumeAnalysis(project.volume).FillTitlePGCs(vts, node.Title().nav); }),
              "KV_X DVer -1 SRP ordering error.  See build log.");
    EXPECT_EQ(Records(node.Title().nav), (Recs{{"E1", 1}, {"E2", 2}})); // records added before stay
    const std::string log = LogText();
    // The title named as expected is that of the last entry PGC (T2), and the other is the one P
    // itself refers to (T1).
    EXPECT_NE(
        log.find("Error!  Authoring script inconsistency.  The SRP ordering is wrong, should be correct.\n"
                 "VTS: V\n"
                 "We expected PGC: P (SRP: s2) \n"
                 "  to be in TT: T2 but was instead in TT: T1\n"),
        std::string::npos)
        << log;
}

// With no entry PGC before it, P is compared with an empty current title and refused at once; E1
// behind it is not reached, so no record is made.
TEST_F(SearchPointerOrder, AFirstPointerOfATitledNonEntryPGCIsRefused) {
    AnalysedProject project("DR = { PGC = [ " + TitlePGC("P", "V", "T1") + ", " +
                            TitlePGC("E1", "V", "T1", 1) + " ];\n  VTS = [ V = { VTSTT = [ T1 = { } ]; " +
                            Pointers({"P", "E1"}) + " } ] }");
    VTSEditor vts = project.root.GetVTSAt(0);
    CVTSNode& node = project.volume.AppendTitleSet("V");
    EXPECT_EQ(testsupport::RaisedWithMessage(
                  [&] { VolumeAnalysis(project.volume).FillTitlePGCs(vts, node.Title().nav); }),
              "KV_X DVer -1 SRP ordering error.  See build log.");
    EXPECT_TRUE(Records(node.Title().nav).empty());
    // The two blanks after "TT:" surround the empty name of the expected title.
    EXPECT_NE(LogText().find("  to be in TT:  but was instead in TT: T1\n"), std::string::npos);
}

TEST(VolumeAnalysisSort, UntitledSetsGoLastAndKeepTheirOrder) {
    struct SortCase {
        std::vector<std::pair<std::string, int>> sets; // name, ordering of its one title (-1: no title)
        std::vector<std::string> expected;
    };
    // In the second case B (1) and A (3) are ordered by number, then U1 and U2 follow in the order
    // they were listed. The third case has no titles at all and must come back unchanged.
    const SortCase cases[] = {
        {{{"A", 5}, {"B", 2}}, {"B", "A"}},
        {{{"U1", -1}, {"A", 3}, {"U2", -1}, {"B", 1}}, {"B", "A", "U1", "U2"}},
        {{{"U1", -1}, {"U2", -1}, {"U3", -1}}, {"U1", "U2", "U3"}},
        {{{"A", 1}, {"B", 2}, {"C", 3}}, {"A", "B", "C"}},
        {{{"C", 3}, {"B", 2}, {"A", 1}}, {"A", "B", "C"}},
    };
    for (const SortCase& c : cases) {
        std::string sets;
        TitlePlan plan;
        for (const auto& [name, ordering] : c.sets) {
            sets += (sets.empty() ? "" : ", ") + name + " = { }";
            // Sets marked -1 are kept out of the plan, which is what makes them untitled for the
            // sort. The check also keeps -1 from turning into a huge unsigned ordering number.
            if (ordering >= 0) plan.AddPGC(4, name, "t", "E" + name, true, static_cast<uint32_t>(ordering));
        }
        // Numbers are assigned once all PGCs are in the plan, as they depend on the full set of
        // orderings, and before the sort, which is given the finished plan.
        plan.AssignTitleNumbers();
        AnalysedProject project("DR = { VTS = [ " + sets + " ] }");
        VTSArray array = project.root.GetVTSArray();
        VolumeAnalysis(project.volume).SortTitleSets(array, plan);
        std::vector<std::string> order;
        // The names are read back from the project's own array, since the sort works on that array
        // in place.
        for (uint32_t i = 0; i < array.GetChildCount(); ++i) order.push_back(array.GetAt(i).GetName());
        EXPECT_EQ(order, c.expected) << sets;
    }
}

TEST(VolumeAnalysis, ATitleSetWithoutTitlesGetsOneThroughTheHooks) {
    const std::string text =
        "DR = { PGC = [ Pm = { domain = \"VTSM\"; vtsIDReference = \"V\"; entryType = true } ];\n"
        "  VTS = [ V = { VTSM = { VTSM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ m = { "
        "bpIDReference = \"Pm\" } ] } ] } } ] }";
    {
        // The inner block ends the life of these hooks, so the earlier ones are back before the
        // empty hooks below are installed.
        PlacementHooks hooks;
        AnalysedProject project(text);
        VolumeAnalysis(project.volume).Run(1);
        ASSERT_EQ(project.volume.TitleSetCount(), 1u);
        const CVTSNode& node = project.volume.FindTitleSetByNumber(1);
        // The name of the added PGC is picked by AppendPGC, so only the count and the title number
        // are compared. The size is asserted first because the next check indexes the list.
        ASSERT_EQ(Records(node.Title().nav).size(), 1u);
        EXPECT_EQ(Records(node.Title().nav)[0].second, 1);
        EXPECT_EQ(Records(node.Menu().nav), (Recs{{"Pm", 1}}));
        EXPECT_EQ(TitlePlan::Get(project.volume.TitlePlanHolder()).GetTitle("V", 1).GetTitleNumber(), 1);
    }
    PlacementHooks none(true);
    AnalysedProject project(text);
    // Without hooks the title set stays without a title and Run raises an error. Only the first 12
    // characters, up to the blank after the error number, are compared; the rest of the message is
    // left open.
    EXPECT_EQ(testsupport::RaisedWithMessage([&] { VolumeAnalysis(project.volume).Run(0); }).substr(0, 12),
              "KV_X KVer 1 ");
}

// The command preparation runs before the manager's records are read: the title key's generated menu
// (an entry menu 2 of unit "en", reading the title number first) is among them.
TEST(VolumeAnalysis, GeneratedRemoteMenusAreAmongTheManagersRecords) {
    PlacementHooks hooks;
    std::string text = kTwoSets;
    // The 7 characters replaced are exactly "DR = { ", and the new text opens the same brace
    // again, so the rest of kTwoSets still parses as before.
    text.replace(text.find("DR = { "), 7,
                 "DR = { RemoteCommand = { TitleCommand = [ b = { components = { commandType = 4; "
                 "specificCommand = 1; setArgOne = 2; setArgTwo = 7; directSet = true } } ] };\n ");
    AnalysedProject project(text);
    VolumeAnalysis(project.volume).Run(0);

    // 0x656E is 25966, the LCD of the unit Lg in kTwoSets. The generated menu is looked up by its
    // place because the test does not know its name.
    const std::string menu = NavLayout::FindEntryPGC(project.root, 2, "", 0, 0x656E, 2);
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(project.root.GetPGCByName(menu).GetPreCommandArray().GetAt(0).GetComponents().GetBitFieldName(),
              "TTN");
    const Recs records = Records(project.volume.Manager().Menu().nav);
    // My is already entry menu 1 of the unit, so the generated one has to carry 2. Its position
    // among the records is not checked.
    EXPECT_NE(std::find(records.begin(), records.end(), std::make_pair(menu, 2)), records.end());
}

TEST(VolumeAnalysis, BadProjectsFailWithAnError) {
    PlacementHooks hooks;
    struct BadCase {
        std::string project;
        std::string error;
    };
    const BadCase cases[] = {
        // The project preparation looks the PGC up first: the model's invalid-editor error.
        {"DR = { PGC = [ " + TitlePGC("E1", "V", "T1", 1) + " ];\n  VTS = [ V = { VTSTT = [ T1 = { } ]; " +
             Pointers({"E1", "Gone"}) + " } ] }",
         "Use of invalid editor : DravelCore::PGCEditorBase"},
        {"DR = { }", "no error"},
        {"DR = { PGC = [ ]; VTS = [ ]; VMG = { VMGM_LU = [ ] } }", "no error"},
        {"DR = { PGC = [ Pm = { domain = \"VMGM\" } ]; VMG = { VMGM_LU = [ L = { LU_PGCI_SRP = [ ] } ] } }",
         "no error"},
    };
    for (const BadCase& c : cases) {
        AnalysedProject project(c.project);
        EXPECT_EQ(testsupport::RaisedWithMessage([&] { VolumeAnalysis(project.volume).Run(0); }), c.error)
            << c.project;
        // None of the accepted projects lists a title set, so the volume must end up with none;
        // for the failing project the count is left open.
        if (c.error == "no error") {
            EXPECT_EQ(project.volume.TitleSetCount(), 0u) << c.project;
        }
    }
}

// The two fill steps are called without Run, so the project preparation does not get to the bad
// reference first and each step reports the pointer by its own name.
TEST(VolumeAnalysis, PointersNamingNoPGCAreEngineErrors) {
    AnalysedProject project("DR = { PGC = [ " + TitlePGC("E1", "V", "T1", 1) +
                            " ];\n  VMG = { VMGM_LU = [ L = { LCD = 1; LU_PGCI_SRP = [ g = { bpIDReference = "
                            "\"Nope\" } ] } ] };\n  VTS = [ V = { VTSTT = [ T1 = { } ]; " +
                            Pointers({"E1", "Gone"}) + " } ] }");
    VolumeAnalysis analysis(project.volume);
    LUArray units = project.root.GetVMG().GetVMGM_LUArray();
    EXPECT_EQ(testsupport::RaisedWithMessage(
                  [&] { analysis.FillMenuLUs(units, project.volume.Manager().Menu().nav); }),
              "KV_X DVer -1 Search pointer g names no PGC 'Nope'.");
    VTSEditor vts = project.root.GetVTSAt(0);
    CVTSNode& node = project.volume.AppendTitleSet("V");
    EXPECT_EQ(testsupport::RaisedWithMessage([&] { analysis.FillTitlePGCs(vts, node.Title().nav); }),
              "KV_X DVer -1 Search pointer s1 names no PGC 'Gone'.");
    // E1 was recorded before s1 failed, and the error does not take it back.
    EXPECT_EQ(Records(node.Title().nav), (Recs{{"E1", 1}}));
}

TEST(VolumeAnalysisFlags, LineTwentyOneVideoOfTheDomainsPGCs) {
    AnalysedProject project(
        "DR = { PGC = [ " + TitlePGC("E1", "V", "T1", 1) + ", " + TitlePGC("P", "V", "T1") +
        " ];\n  VMG = { VMGM_LU = [ L = { LCD = 1; LU_PGCI_SRP = [ g = { bpIDReference = \"P\" } "
        "] } ] };\n  VTS = [ V = { VTSTT = [ T1 = { } ]; " +
        Pointers({"E1", "Gone"}) + " } ] }");
    // P: a video track whose second segment carries captions of field 2.
    TrackEditor track = project.root.GetPGCByName("P").GetTrackArray().AddTrack(1, false);
    // The first segment has the same stream class as the second but no caption file, so the search
    // has to look beyond a track's first segment to find the captions.
    track.AppendSegment().SetStreamClassType(static_cast<Stream::eStreamClassType>(0x00010000u));
    SegmentEditor captioned = track.AppendSegment();
    captioned.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x00010000u));
    FileRef caption = captioned.GetLine21Field(2);
    caption.SetVersion(1);
    caption.SetFullPathName("captions.scc");

    PGCArray pgcs = project.root.GetPGCArray();
    TitleSRPArray titlePointers = project.root.GetVTSAt(0).GetVTS_PGCI_SRPArray();
    LUArray units = project.root.GetVMG().GetVMGM_LUArray();
    struct FlagCase {
        int32_t kind;
        bool titles, menus;
    };
    // Only field 2 has a caption file, so kind 1 finds nothing, and 0 and 3 are expected to match
    // nothing either. For kind 2 the answer depends on the pointers: the menu unit names P, while
    // the title pointers name E1, which has no track, and the absent Gone.
    const FlagCase cases[] = {{1, false, false}, {2, false, true}, {0, false, false}, {3, false, false}};
    for (const FlagCase& c : cases) {
        EXPECT_EQ(DomainHasVideoTrackOfKind(c.kind, pgcs, titlePointers), c.titles) << c.kind;
        EXPECT_EQ(DomainHasVideoTrackOfKind(c.kind, pgcs, units), c.menus) << c.kind;
    }
    titlePointers.Append().SetBpIDReference("P"); // the missing "Gone" is passed over
    // The pointers are now E1, Gone and P, so the search must get past Gone to reach P.
    // FillTitlePGCs, by contrast, raises an error on such a pointer.
    EXPECT_TRUE(DomainHasVideoTrackOfKind(2, pgcs, titlePointers));
}

} // namespace analysistest
