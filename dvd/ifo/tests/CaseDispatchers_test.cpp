// Tests of the generated dispatchers (binary search of compare-and-goto commands, overflow chains) and of
// the remote-control menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/ifo/CaseDispatchers.h"
#include "dvd/ifo/tests/CompilerProject.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SRPArray.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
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

// One line of text per command of the list: "?K>L" if register >= K go to 1-based line L, ">L" go to L,
// "@N" link to the N-th overflow chain (1-based, in `chains` order), "rA=V" set register A to V.
std::string DumpBlock(const CommandArray& commands, const std::vector<std::string>& chains) {
    std::string text;
    for (uint32_t i = 0; i < commands.GetChildCount(); ++i) {
        const ComponentsEditor c = navproject::At(commands, i);
        if (!text.empty()) text += ' ';
        if (c.GetCommandType() == 1) {
            if (c.GetComparisonType() == 4) text += "?" + std::to_string(c.GetCompArgTwo());
            text += ">" + std::to_string(c.GetCommandNum());
        } else if (c.GetCommandType() == 2) {
            size_t n = 0;
            while (n < chains.size() && chains[n] != c.GetMainDestination()) ++n;
            text += "@" + (n < chains.size() ? std::to_string(n + 1) : c.GetMainDestination());
        } else if (c.GetCommandType() == 4) {
            text += "r" + std::to_string(c.GetSetArgOne()) + "=" + std::to_string(c.GetSetArgTwo());
        } else {
            text += "?";
        }
    }
    return text;
}

// A dispatcher over the cases emitted into the pre-commands of manager menu Pw, which first receives
// `existing` commands; the chains it made, in order.
struct EmittedDispatcher {
    Project project{"Pw", ""};
    std::vector<std::string> chains;
    CommandArray target;

    EmittedDispatcher(const DispatchCaseList& cases, uint32_t existing) {
        target = project.Chain("Pw").GetPreCommandArray();
        target.Clear();
        for (uint32_t i = 0; i < existing; ++i) {
            CommandEditor command = target.Append();
            CommandLinks::MakeSet(command, 2, 1000 + i);
        }
        const uint32_t before = project.root.GetPGCCount();
        EmitDispatcher(target, cases, project.root, 2, "", 15);
        for (uint32_t i = before; i < project.root.GetPGCCount(); ++i)
            chains.push_back(project.root.GetPGCAt(i).GetName());
    }
    CommandArray Chain(size_t n) { return project.Chain(chains[n]).GetPreCommandArray(); }
    // "target: ..." then "N: ..." for each overflow chain.
    std::string Dump() {
        std::string text = "T: " + DumpBlock(target, chains);
        for (size_t n = 0; n < chains.size(); ++n)
            text += "\n" + std::to_string(n + 1) + ": " + DumpBlock(Chain(n), chains);
        return text;
    }
};

// Cases 1..count; case k holds "r1=k" then `extra(k)` commands "r3=k*100+j"; in a case whose key is a
// multiple of 10 a go-to to its fourth command and an "r3=k*100+99" it skips follow "r1=k" when `skips`.
// With `clear` every case first sets register 15 to 0.
DispatchCaseList MakeCases(int32_t count, const std::function<uint32_t(int32_t)>& extra, bool skips,
                           bool clear) {
    DispatchCaseList cases;
    for (int32_t k = 1; k <= count; ++k) {
        CommandArray commands = cases.AddCase(k);
        CommandEditor set = commands.Append();
        CommandLinks::MakeSet(set, 1, static_cast<uint32_t>(k));
        if (skips && k % 10 == 0) {
            CommandEditor skip = commands.Append();
            CommandLinks::MakeGoTo(skip, 3);
            CommandEditor skipped = commands.Append();
            CommandLinks::MakeSet(skipped, 3, static_cast<uint32_t>(k) * 100 + 99);
        }
        for (uint32_t j = 0; j < extra(k); ++j) {
            CommandEditor more = commands.Append();
            CommandLinks::MakeSet(more, 3, static_cast<uint32_t>(k) * 100 + j);
        }
    }
    if (clear) PrefixClearRegister(cases, 15);
    return cases;
}

TEST(Dispatcher, OverflowChainsHoldTheLongestPrefixThatFitsAndLinkOnward) {
    struct Row {
        const char* what;
        int32_t count;
        uint32_t existing;
        std::function<uint32_t(int32_t)> extra;
        const char* dump;
    };
    const Row rows[] = {
        // Worked by hand: nine cases of two lines and case 10 of four; the first eight (15 lines) fill
        // chain 1; the target holds the link in place of cases 1-8, then cases 9 and 10, whose go-to
        // (case line 4) moves to block line 8, past its "r3=1099".
        {"ten short cases", 10, 0, [](int32_t) { return 0u; },
         "T: ?9>3 @1 ?10>5 r1=9 r1=10 >8 r3=1099\n"
         "1: ?5>9 ?3>6 ?2>5 r1=1 r1=2 ?4>8 r1=3 r1=4 ?7>13 ?6>12 r1=5 r1=6 ?8>15 r1=7 r1=8"},
        // Emitted by the previous quadratic implementation, whose chains were checked by the outside
        // reader; kept to show the rewrite emits the same commands.
        {"forty mixed cases behind three commands", 40, 3, [](int32_t k) { return uint32_t(k * 7 % 4); },
         "T: r2=1000 r2=1001 r2=1002 ?40>6 @11 r1=40 >9 r3=4099\n"
         "1: ?3>10 ?2>7 r1=1 r3=100 r3=101 r3=102 r1=2 r3=200 r3=201 ?4>13 r1=3 r3=300 r1=4\n"
         "2: ?6>8 ?5>4 @1 r1=5 r3=500 r3=501 r3=502 ?7>12 r1=6 r3=600 r3=601 ?8>15 r1=7 r3=700 r1=8\n"
         "3: ?10>8 ?9>4 @2 r1=9 r3=900 r3=901 r3=902 ?11>14 r1=10 >12 r3=1099 r3=1000 r3=1001 r1=11 r3=1100\n"
         "4: ?13>5 ?12>4 @3 r1=12 ?14>10 r1=13 r3=1300 r3=1301 r3=1302 ?15>14 r1=14 r3=1400 r3=1401 r1=15 "
         "r3=1500\n"
         "5: ?17>5 ?16>4 @4 r1=16 ?18>10 r1=17 r3=1700 r3=1701 r3=1702 ?19>14 r1=18 r3=1800 r3=1801 r1=19 "
         "r3=1900\n"
         "6: ?21>7 ?20>4 @5 r1=20 >7 r3=2099 ?22>12 r1=21 r3=2100 r3=2101 r3=2102 r1=22 r3=2200 r3=2201\n"
         "7: ?24>6 ?23>4 @6 r1=23 r3=2300 ?25>8 r1=24 ?26>13 r1=25 r3=2500 r3=2501 r3=2502 r1=26 r3=2600 "
         "r3=2601\n"
         "8: ?28>6 ?27>4 @7 r1=27 r3=2700 ?29>8 r1=28 r1=29 r3=2900 r3=2901 r3=2902\n"
         "9: ?31>9 ?30>4 @8 r1=30 >7 r3=3099 r3=3000 r3=3001 ?32>12 r1=31 r3=3100 r1=32\n"
         "10: ?34>8 ?33>4 @9 r1=33 r3=3300 r3=3301 r3=3302 ?35>12 r1=34 r3=3400 r3=3401 ?36>15 r1=35 r3=3500 "
         "r1=36\n"
         "11: ?38>8 ?37>4 @10 r1=37 r3=3700 r3=3701 r3=3702 ?39>12 r1=38 r3=3800 r3=3801 r1=39 r3=3900"},
    };
    for (const Row& row : rows) {
        const DispatchCaseList cases = MakeCases(row.count, row.extra, true, false);
        EmittedDispatcher emitted(cases, row.existing);
        EXPECT_EQ(emitted.Dump(), row.dump) << row.what;
    }
}

// The emitted blocks read once: block 0 the target, block n overflow chain n; in each command the kind
// (1 go-to, 2 link, 4 set), the compare key (0: none), the 1-based go-to line, the linked block, the set
// register and value.
struct PlainCommand {
    uint32_t type, key, line, block, reg, value;
};
std::vector<std::vector<PlainCommand>> ReadBlocks(EmittedDispatcher& emitted) {
    std::vector<std::vector<PlainCommand>> blocks;
    for (size_t n = 0; n <= emitted.chains.size(); ++n) {
        const CommandArray commands = n == 0 ? emitted.target : emitted.Chain(n - 1);
        std::vector<PlainCommand>& block = blocks.emplace_back();
        for (uint32_t i = 0; i < commands.GetChildCount(); ++i) {
            const ComponentsEditor c = navproject::At(commands, i);
            PlainCommand plain{c.GetCommandType(), 0, c.GetCommandNum(), 0, c.GetSetArgOne(),
                               c.GetSetArgTwo()};
            if (c.GetComparisonType() == 4) plain.key = c.GetCompArgTwo();
            if (plain.type == 2) {
                const auto at =
                    std::find(emitted.chains.begin(), emitted.chains.end(), c.GetMainDestination());
                EXPECT_NE(at, emitted.chains.end()) << "link to " << c.GetMainDestination();
                plain.block = static_cast<uint32_t>(at - emitted.chains.begin()) + 1;
            }
            block.push_back(plain);
        }
    }
    return blocks;
}

// Runs the dispatcher with register 15 holding `key` as a player would: a compare-and-goto jumps when
// the register is at least its key, a go-to jumps, a link starts the linked block at its first line,
// other commands run in order until the block ends. Returns the values of the "r1=" sets in run order.
std::vector<uint32_t> RunDispatcher(const std::vector<std::vector<PlainCommand>>& blocks, uint32_t key) {
    std::vector<uint32_t> reached;
    size_t block = 0;
    size_t line = 0;
    for (uint32_t steps = 0; steps < 100000 && line < blocks[block].size(); ++steps) {
        const PlainCommand& c = blocks[block][line++];
        if (c.type == 1 && key >= c.key) {
            line = c.line - 1;
        } else if (c.type == 2) {
            block = c.block;
            line = 0;
        } else if (c.type == 4 && c.reg == 1) {
            reached.push_back(c.value);
        }
    }
    return reached;
}

TEST(Dispatcher, SixHundredCasesReachEveryCaseOnceWithinTheBlockLimit) {
    struct Row {
        const char* what;
        uint32_t existing;
        std::function<uint32_t(int32_t)> extra;
        bool skips;
        size_t chains; // 0: not worked out by hand
    };
    const Row rows[] = {
        // Three lines a case: five cases (15 lines) fill chain 1, then the link and five more (17 lines
        // less one) each later chain, until the link and the last five cases (16 lines) fit the target:
        // (600 - 5) / 5 = 119 chains.
        {"uniform", 0, [](int32_t) { return 0u; }, false, 119},
        {"mixed behind three commands", 3, [](int32_t k) { return uint32_t(k * 7 % 4); }, true, 0},
    };
    for (const Row& row : rows) {
        const DispatchCaseList cases = MakeCases(600, row.extra, row.skips, true);
        EmittedDispatcher emitted(cases, row.existing);
        if (row.chains != 0) {
            EXPECT_EQ(emitted.chains.size(), row.chains) << row.what;
        }
        const std::vector<std::vector<PlainCommand>> blocks = ReadBlocks(emitted);
        std::vector<uint32_t> copies(601);
        for (size_t n = 0; n < blocks.size(); ++n) {
            EXPECT_LE(blocks[n].size(), kDispatchBlockLimit) << row.what << " block " << n;
            for (const PlainCommand& c : blocks[n])
                if (c.type == 4 && c.reg == 1 && c.value <= 600) ++copies[c.value];
        }
        for (uint32_t k = 1; k <= 600; ++k) {
            EXPECT_EQ(copies[k], 1u) << row.what << " case " << k;
            // The case's own commands run first; no jump follows a case, so later cases may run after.
            const std::vector<uint32_t> reached = RunDispatcher(blocks, k);
            ASSERT_FALSE(reached.empty()) << row.what << " case " << k;
            EXPECT_EQ(reached.front(), k) << row.what;
        }
    }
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
