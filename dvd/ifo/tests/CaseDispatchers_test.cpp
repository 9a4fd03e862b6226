// Tests of the generated dispatchers (binary search of compare-and-goto commands, overflow chains) and of
// the remote-control menus.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/ifo/CaseDispatchers.h"
#include "dvd/ifo/tests/CompilerProject.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SRPArray.h"
#include "dvd/session/CommandLinks.h"
#include "dvd/session/NavLayout.h"
#include "dvd/session/tests/NavProject.h"

namespace casedispatchers_test {

using compilerproject::Project;

// Words of the DVD command set, written down from the command-word tables: "if (g15 >= key) goto line"
// (type 0, sub-command 1, compare 4 with a value) and "g<reg> = value" (type 3, move, value source).
uint64_t GoToIfAtLeast(uint32_t reg, uint32_t key, uint32_t line) {
    return 0x00C1000000000000ULL | uint64_t(reg) << 32 | uint64_t(key) << 16 | line;
}
uint64_t SetValue(uint32_t reg, uint32_t value) {
    return 0x7100000000000000ULL | uint64_t(reg) << 32 | uint64_t(value) << 16;
}
uint64_t LinkPGCN(uint32_t pgc) {
    return 0x2004000000000000ULL | pgc;
}

// A case whose commands set general register 1 to each value.
void AddSetCase(DispatchCaseList& cases, int32_t key, const std::vector<uint32_t>& values) {
    CommandArray commands = cases.AddCase(key);
    for (uint32_t value : values) {
        CommandEditor command = commands.Append();
        CommandLinks::MakeSet(command, 1, value);
    }
}

// The compiled words of the chain's pre-commands.
std::vector<uint64_t> CompilePre(Project& project, const std::string& chain) {
    std::vector<uint64_t> words;
    PGCEditor pgc = project.Chain(chain);
    CommandArray commands = pgc.GetPreCommandArray();
    for (uint32_t i = 0; i < commands.GetChildCount(); ++i) {
        CommandEditor command = commands.GetAt(i);
        CommandCompiler compiler(project.volume, command, pgc);
        compiler.Compile();
        words.push_back(command.GetCommand());
    }
    return words;
}

TEST(Dispatcher, ThreeCasesTakeSixLines) {
    Project project("Pw", "");
    project.Chain("Pw").GetPreCommandArray().Clear();
    DispatchCaseList cases;
    AddSetCase(cases, 1, {11, 12});
    AddSetCase(cases, 2, {21});
    AddSetCase(cases, 3, {31});
    EXPECT_EQ(DispatchLines(cases.Cases(), 0, 3), 6u);
    CommandArray target = project.Chain("Pw").GetPreCommandArray();
    EmitDispatcher(target, cases, project.root, 2, "", 15);
    EXPECT_EQ(CompilePre(project, "Pw"),
              (std::vector<uint64_t>{GoToIfAtLeast(15, 2, 4), SetValue(1, 11), SetValue(1, 12),
                                     GoToIfAtLeast(15, 3, 6), SetValue(1, 21), SetValue(1, 31)}));
}

TEST(Dispatcher, ClearingTheRegisterInEveryCaseTakesNineLines) {
    Project project("Pw", "");
    project.Chain("Pw").GetPreCommandArray().Clear();
    DispatchCaseList cases;
    AddSetCase(cases, 1, {11, 12});
    AddSetCase(cases, 2, {21});
    AddSetCase(cases, 3, {31});
    PrefixClearRegister(cases, 15);
    CommandArray target = project.Chain("Pw").GetPreCommandArray();
    EmitDispatcher(target, cases, project.root, 2, "", 15);
    EXPECT_EQ(CompilePre(project, "Pw"),
              (std::vector<uint64_t>{GoToIfAtLeast(15, 2, 5), SetValue(15, 0), SetValue(1, 11),
                                     SetValue(1, 12), GoToIfAtLeast(15, 3, 8), SetValue(15, 0),
                                     SetValue(1, 21), SetValue(15, 0), SetValue(1, 31)}));
}

TEST(Dispatcher, GoToInsideACaseFollowsTheCase) {
    Project project("Pw", "");
    project.Chain("Pw").GetPreCommandArray().Clear();
    DispatchCaseList cases;
    AddSetCase(cases, 1, {11});
    CommandArray second = cases.AddCase(2);
    second.Append();
    CommandEditor skip = second.GetAt(0);
    CommandLinks::MakeGoTo(skip, 1); // to the case's second command
    CommandEditor set = second.Append();
    CommandLinks::MakeSet(set, 1, 22);
    CommandArray target = project.Chain("Pw").GetPreCommandArray();
    EmitDispatcher(target, cases, project.root, 2, "", 15);
    // Line 3 holds the case's go-to, now to line 4.
    EXPECT_EQ(navproject::At(target, 2).GetCommandNum(), 4u);
}

TEST(Dispatcher, EightAndNineCommandsMoveTheFirstCaseIntoOneOverflowChain) {
    Project project("Pw", "");
    project.Chain("Pw").GetPreCommandArray().Clear();
    DispatchCaseList cases;
    AddSetCase(cases, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    AddSetCase(cases, 2, {11, 12, 13, 14, 15, 16, 17, 18, 19});
    const uint32_t chains = project.root.GetPGCCount();
    CommandArray target = project.Chain("Pw").GetPreCommandArray();
    EmitDispatcher(target, cases, project.root, 2, "", 15);
    ASSERT_EQ(project.root.GetPGCCount(), chains + 1);
    PGCEditor overflow = project.root.GetPGCAt(chains);
    const std::string name = overflow.GetName();
    EXPECT_EQ(overflow.GetDomain(), "VMGM");
    EXPECT_FALSE(overflow.GetEntryType());
    EXPECT_EQ(project.root.GetVMG().GetLCDOfMenuSRP(overflow.GetSrpIDReference()), 0x656E);
    const uint32_t number = project.root.GetSRPNumberOfPGC(2, "", 0x656E, name);
    std::vector<uint64_t> expected{GoToIfAtLeast(15, 2, 3), LinkPGCN(number)};
    for (uint32_t v = 11; v <= 19; ++v) expected.push_back(SetValue(1, v));
    EXPECT_EQ(CompilePre(project, "Pw"), expected);
    std::vector<uint64_t> moved;
    for (uint32_t v = 1; v <= 8; ++v) moved.push_back(SetValue(1, v));
    EXPECT_EQ(CompilePre(project, name), moved);
    // The caller's cases are left as they were.
    EXPECT_EQ(cases.GetCase(1).GetChildCount(), 8u);
}

TEST(Dispatcher, OverflowChainsOfATitleSetMenuStayInThatTitleSet) {
    Project project("Pm", "");
    project.Chain("Pm").GetPreCommandArray().Clear();
    DispatchCaseList cases;
    AddSetCase(cases, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    AddSetCase(cases, 2, {11, 12, 13, 14, 15, 16, 17, 18, 19});
    CommandArray target = project.Chain("Pm").GetPreCommandArray();
    EmitDispatcher(target, cases, project.root, 3, "V1", 15);
    PGCEditor overflow = project.root.GetPGCAt(project.root.GetPGCCount() - 1);
    EXPECT_EQ(overflow.GetDomain(), "VTSM");
    EXPECT_EQ(overflow.GetVtsIDReference(), "V1");
    EXPECT_FALSE(overflow.GetEntryType());
}

TEST(Dispatcher, OverflowOfATitleEndActionBlockGoesToAChainOfTheSameTitle) {
    Project project("Pa", "");
    project.Chain("Pa").GetPreCommandArray().Clear();
    DispatchCaseList cases;
    AddSetCase(cases, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    AddSetCase(cases, 1, {11, 12, 13, 14, 15, 16, 17, 18, 19});
    PGCArray before = project.root.GetPGCArray();
    const int32_t chapters = project.root.GetVTSByName("V1").GetPTTCountOfTitle("t1", before);
    CommandArray target = project.Chain("Pa").GetPostCommandArray();
    EmitDispatcher(target, cases, project.root, 4, "V1", 13);
    PGCEditor overflow = project.root.GetPGCAt(project.root.GetPGCCount() - 1);
    EXPECT_EQ(overflow.GetDomain(), "VTS");
    EXPECT_EQ(overflow.GetVtsIDReference(), "V1");
    EXPECT_EQ(overflow.GetTtIDReference(), "t1");
    EXPECT_FALSE(overflow.GetEntryType());
    EXPECT_FALSE(overflow.GetEntryPointAt(0).GetIsPTT());
    PGCArray pgcs = project.root.GetPGCArray();
    EXPECT_EQ(project.root.GetVTSByName("V1").GetPTTCountOfTitle("t1", pgcs), chapters);
    // The link names the new chain, which a title's LinkPGCN reaches.
    EXPECT_EQ(navproject::At(target, 1).GetMainDestination(), overflow.GetName());
    EXPECT_EQ(navproject::At(target, 1).GetSpecificCommand(), 4u);
}

TEST(Dispatcher, FirstPlayAndAudioManagerBlocksCannotOverflow) {
    for (int32_t domain : {1, 6}) {
        Project project("Pw", "");
        DispatchCaseList cases;
        AddSetCase(cases, 0, {1, 2, 3, 4, 5, 6, 7, 8});
        AddSetCase(cases, 1, {11, 12, 13, 14, 15, 16, 17, 18, 19});
        const uint32_t chains = project.root.GetPGCCount();
        CommandArray target = project.Chain("Pw").GetPostCommandArray();
        EXPECT_EQ(
            compilerproject::ThrownText([&] { EmitDispatcher(target, cases, project.root, domain, "", 13); }),
            "Overflowed precommand block.");
        EXPECT_EQ(project.root.GetPGCCount(), chains) << domain;
    }
}

TEST(Dispatcher, ErrorsOfTheCaseLists) {
    Project project("Pw", "");
    DispatchCaseList cases;
    AddSetCase(cases, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    CommandArray target = project.Chain("Pv").GetPreCommandArray();
    EXPECT_EQ(compilerproject::ThrownText([&] { EmitDispatcher(target, cases, project.root, 2, "", 15); }),
              "Overflowed precommand block.");
    EXPECT_EQ(compilerproject::ThrownText([&] { cases.AddCase(1); }), "Added duplicate title.");
    EXPECT_EQ(compilerproject::ThrownText([&] { cases.GetCase(2); }), "Case for title not found.");
    EXPECT_TRUE(cases.HasCase(1));
    EXPECT_FALSE(cases.HasCase(2));
    RemoteCommandPlanner planner;
    EXPECT_EQ(compilerproject::ThrownText([&] { planner.TitleSetList("V1", 2); }), "Illegal menu id.");
    EXPECT_EQ(compilerproject::ThrownText([&] { planner.TitleSetList("V1", 8); }), "Illegal menu id.");
}

// Title sets V1 (titles t1, t2) and V2 (t3, t4, t5); the project's audio key sets register 1 to 100, the
// title chain of t2 has its own list setting it to 200; the title key jumps nowhere but is used.
const char* const kRemoteProject =
    "DR = { RemoteCommand = { AudioCommand = [ a = { components = { commandType = 4; specificCommand = 1;\n"
    "   setArgOne = 1; setArgTwo = 100; directSet = true } } ];\n"
    "  TitleCommand = [ b = { components = { commandType = 4; specificCommand = 1; setArgOne = 2;\n"
    "   setArgTwo = 7; directSet = true } } ] };\n"
    " PGC = [ T1 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t1\"; "
    "srpIDReference = \"s1\" },\n"
    "  T2 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t2\"; "
    "srpIDReference = \"s2\";\n"
    "   RemoteCommand = { AudioCommand = [ c = { components = { commandType = 4; specificCommand = 1; "
    "setArgOne = 1;\n"
    "    setArgTwo = 200; directSet = true } } ] } },\n"
    "  T3 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V2\"; ttIDReference = \"t3\"; "
    "srpIDReference = \"s3\" },\n"
    "  T4 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V2\"; ttIDReference = \"t4\"; "
    "srpIDReference = \"s4\" },\n"
    "  T5 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V2\"; ttIDReference = \"t5\"; "
    "srpIDReference = \"s5\" } ];\n"
    " VTS = [ V1 = { VTSTT = [ t1 = { }, t2 = { } ];\n"
    "   VTS_PGCI_SRP = [ s1 = { bpIDReference = \"T1\" }, s2 = { bpIDReference = \"T2\" } ] },\n"
    "  V2 = { VTSTT = [ t3 = { }, t4 = { }, t5 = { } ];\n"
    "   VTS_PGCI_SRP = [ s3 = { bpIDReference = \"T3\" }, s4 = { bpIDReference = \"T4\" }, s5 = { "
    "bpIDReference = \"T5\" } ] } ] }";

TEST(RemoteCommandPlanner, TitlesAreNumberedAcrossTitleSets) {
    navproject::Project project(kRemoteProject);
    RemoteCommandPlanner planner;
    planner.Prepare(project.root);
    DispatchCaseList& second = planner.TitleSetList("V2", 5);
    ASSERT_EQ(second.Size(), 3u);
    EXPECT_EQ(second.Cases()[0].GetKey(), 3);
    EXPECT_EQ(second.Cases()[2].GetKey(), 5);
    EXPECT_EQ(planner.TitleSetList("V1", 5).Size(), 2u);
    EXPECT_EQ(planner.TitleMenuList().Size(), 5u);
    // Root menu key unused: its list stays empty.
    EXPECT_TRUE(planner.TitleSetList("V1", 3).Empty());
}

TEST(RemoteCommandPlanner, MenusReadTheTitleNumberAndDispatchToEachTitlesCommands) {
    navproject::Project project(kRemoteProject);
    RemoteCommandPlanner planner;
    planner.Prepare(project.root);
    planner.Fill(project.root);
    planner.Emit(project.root);

    const std::string titleMenu = NavLayout::FindEntryPGC(project.root, 2, "", 0, 0x656E, 2);
    ASSERT_FALSE(titleMenu.empty());
    // Three commands read TTN into register 15; five cases of two commands and four compares (14 lines)
    // do not fit behind them, so the whole search moves into one manager menu chain linked from line 4.
    CommandArray title = project.Chain(titleMenu).GetPreCommandArray();
    ASSERT_EQ(title.GetChildCount(), 4u);
    EXPECT_EQ(navproject::At(title, 0).GetBitFieldName(), "TTN");
    EXPECT_EQ(navproject::At(title, 0).GetSetArgOne(), 15u);
    PGCEditor search = project.Chain(navproject::At(title, 3).GetMainDestination());
    ASSERT_TRUE(search.IsValid());
    EXPECT_EQ(search.GetDomain(), "VMGM");
    EXPECT_EQ(search.GetPreCommandArray().GetChildCount(), 14u);
    // Compares with 3 and with 2, then title 1's case: clear register 15, the project's title command.
    EXPECT_EQ(navproject::At(search.GetPreCommandArray(), 0).GetCompArgTwo(), 3u);
    EXPECT_EQ(navproject::At(search.GetPreCommandArray(), 1).GetCompArgTwo(), 2u);
    EXPECT_EQ(navproject::At(search.GetPreCommandArray(), 2).GetSetArgOne(), 15u);
    EXPECT_EQ(navproject::At(search.GetPreCommandArray(), 3).GetSetArgTwo(), 7u);

    const std::string audio1 = NavLayout::FindEntryPGC(project.root, 3, "V1", 0, 0x656E, 5);
    const std::string audio2 = NavLayout::FindEntryPGC(project.root, 3, "V2", 0, 0x656E, 5);
    ASSERT_FALSE(audio1.empty());
    ASSERT_FALSE(audio2.empty());
    EXPECT_TRUE(NavLayout::FindEntryPGC(project.root, 3, "V1", 0, 0x656E, 3).empty());
    EXPECT_EQ(project.Chain(audio1).GetDomain(), "VTSM");

    // V1: compare with 2 goto 7 (1-based), case 1 (clear 15, project's 100), case 2 (clear, own 200).
    CommandArray first = project.Chain(audio1).GetPreCommandArray();
    ASSERT_EQ(first.GetChildCount(), 3u + 5u);
    EXPECT_EQ(navproject::At(first, 3).GetCompArgTwo(), 2u);
    EXPECT_EQ(navproject::At(first, 3).GetCommandNum(), 7u);
    EXPECT_EQ(navproject::At(first, 4).GetSetArgOne(), 15u);
    EXPECT_EQ(navproject::At(first, 4).GetSetArgTwo(), 0u);
    EXPECT_EQ(navproject::At(first, 5).GetSetArgTwo(), 100u);
    EXPECT_EQ(navproject::At(first, 7).GetSetArgTwo(), 200u);

    // V2: its titles are cases 3, 4, 5; the middle key 4 splits them.
    CommandArray second = project.Chain(audio2).GetPreCommandArray();
    ASSERT_EQ(second.GetChildCount(), 3u + 8u);
    EXPECT_EQ(navproject::At(second, 3).GetCompArgTwo(), 4u);
    EXPECT_EQ(navproject::At(second, 6).GetCompArgTwo(), 5u);
}

} // namespace casedispatchers_test
