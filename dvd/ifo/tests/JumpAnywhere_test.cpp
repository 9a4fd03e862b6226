// Tests of jump-anywhere resolution: direct jumps, trampolines with the title-set dispatcher, shared
// trampolines, calls from titles, end actions and the root menu's block limit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dvd/ifo/JumpAnywhere.h"
#include "dvd/ifo/tests/CompilerProject.h"
#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/vocabulary/ProjectRootKeys.h"

namespace jumpanywhere_test {

using compilerproject::Project;
using navproject::At;

// A jump-anywhere command to the chain (and entry point), with extra components.
std::string Jump(const std::string& to, const std::string& extra = "", const std::string& sub = "") {
    // The text of extra lands just before the closing braces, so one component can be passed
    // without a trailing semicolon, while several need semicolons between them. The
    // specificCommand value 2147483647 marks the command as still unresolved; after resolution the
    // tests expect a real number there, such as 2 or 6.
    return "c = { components = { commandType = 3; specificCommand = 2147483647; mainDestination = \"" + to +
           "\"; subDestination = \"" + sub + "\"; " + extra + " } }";
}
// Builds a command that stores a constant in a general register. SetCommand(3, 5) compiles to
// 0x7100000300050000: the register is in bytes 2 and 3, the value in bytes 4 and 5, counting from
// 0.
std::string SetCommand(uint32_t reg, uint32_t value) {
    return "s = { components = { commandType = 4; specificCommand = 1; setArgOne = " + std::to_string(reg) +
           "; setArgTwo = " + std::to_string(value) + "; directSet = true } }";
}

// Property-list text for the command lists of the chains, one member per list. Several commands go
// into one member separated by commas, and an empty member leaves the list out of the project
// altogether.
struct Lists {
    // Each initialised, so that a case names only the lists it fills.
    std::string m{}, n{}, paPre{}, paPost{}, pbPre{}, root{};
};

// Manager menus M (entry, g1) and N (g2); title set V1 with titles t1 (entry chain Pa) and t2 (entry chain
// Pb) and the entry root menu R.
std::string Text(const Lists& l) {
    // Returns nothing for an empty list, so the chain has no such key at all rather than an empty
    // array.
    const auto list = [](const char* key, const std::string& items) {
        return items.empty() ? std::string() : std::string(" ") + key + " = [ " + items + " ];";
    };
    // The order of t1 and t2 matters: it gives them the title numbers 1 and 2 that the compiled
    // jumps are checked against.
    return "DR = { overview = { JumpAnywhere = true };\n"
           " PGC = [ M = { domain = \"VMGM\"; entryType = true; srpIDReference = \"g1\";" +
           list("PreCommand", l.m) +
           " },\n"
           "  N = { domain = \"VMGM\"; srpIDReference = \"g2\";" +
           list("PreCommand", l.n) +
           " },\n"
           "  Pa = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t1\";\n"
           "   srpIDReference = \"s1\"; entryPoint = [ e1 = { isPTT = true; bPointType = \"PGENTRY\" } ];" +
           list("PreCommand", l.paPre) + list("PostCommand", l.paPost) +
           " },\n"
           "  Pb = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t2\";\n"
           "   srpIDReference = \"s2\"; entryPoint = [ f1 = { isPTT = true; bPointType = \"PGENTRY\" } ];" +
           list("PreCommand", l.pbPre) +
           " },\n"
           "  R = { domain = \"VTSM\"; entryType = true; vtsIDReference = \"V1\"; srpIDReference = \"r1\";" +
           list("PreCommand", l.root) +
           " } ];\n"
           " VMG = { VMGM_LU = [ Lg = { LCD = 25966; LU_PGCI_SRP = [ g1 = { bpIDReference = \"M\"; MenuID = "
           "2 },\n"
           "   g2 = { bpIDReference = \"N\"; MenuID = 2 } ] } ] };\n"
           " VTS = [ V1 = { VTSTT = [ t1 = { }, t2 = { } ];\n"
           "   VTS_PGCI_SRP = [ s1 = { bpIDReference = \"Pa\" }, s2 = { bpIDReference = \"Pb\" } ];\n"
           "   VTSM = { VTSM_LU = [ L1 = { LCD = 25966; LU_PGCI_SRP = [ r1 = { bpIDReference = \"R\"; MenuID "
           "= 3 } ] } ] } } ] "
           "}";
}

// One resolver object carries its state through the three phases. The title-set dispatchers come
// last because their cases stem from the commands that ResolveAll sends through trampolines.
void RunAll(DREditor& root) {
    JumpAnywhereResolver resolver(root);
    resolver.EmitEndActionDispatchers();
    resolver.ResolveAll();
    resolver.EmitTitleSetDispatchers();
}

// The index counts from 0, whereas the goto targets inside compiled words count commands from 1.
// The chain is passed to the compiler along with the command, so pass the one that holds the list.
uint64_t CompileAt(Project& project, PGCEditor pgc, CommandArray commands, uint32_t index) {
    CommandEditor command = commands.GetAt(index);
    CommandCompiler compiler(project.volume, command, pgc);
    compiler.Compile();
    return command.GetCommand();
}

TEST(JumpAnywhere, ManagerMenuToATitleEntryBecomesJumpTTInPlace) {
    Project project(Text({.m = Jump("Pa")}));
    // Counted before resolution, so that the comparison below proves that no trampoline or
    // dispatcher was added for a jump the manager menu can make directly.
    const uint32_t chains = project.root.GetPGCCount();
    RunAll(project.root);
    EXPECT_EQ(project.root.GetPGCCount(), chains);
    ComponentsEditor jump = At(project.Chain("M").GetPreCommandArray(), 0);
    EXPECT_EQ(jump.GetCommandType(), 3u);
    EXPECT_EQ(jump.GetSpecificCommand(), 2u);
    // JumpTT 1: 30 02 00 00 00 01 00 00.
    EXPECT_EQ(CompileAt(project, project.Chain("M"), project.Chain("M").GetPreCommandArray(), 0),
              0x3002000000010000ULL);
    // The fixture starts with this flag set to true; a completed run must leave it cleared.
    EXPECT_FALSE(
        StdFieldEditor<bool>(project.root.GetOverview(), DravelCore::DROverviewKeys::JumpAnywhere).Get());
}

TEST(JumpAnywhere, HighlightedButtonGoesThroughTrampolineRootMenuAndDispatcher) {
    // The button number is what rules out the direct JumpTT of the previous test. R gets a command
    // of its own so that the test can see where the generated link is placed relative to it.
    Project project(Text({.m = Jump("Pa", "SetSysHL_BTNN = 3"), .root = SetCommand(1, 9)}));
    const uint32_t chains = project.root.GetPGCCount();
    RunAll(project.root);
    ASSERT_EQ(project.root.GetPGCCount(), chains + 2); // trampoline, dispatcher

    // The menu's command jumps (JumpSS) to a manager menu chain: the trampoline.
    ComponentsEditor jump = At(project.Chain("M").GetPreCommandArray(), 0);
    EXPECT_EQ(jump.GetSpecificCommand(), 6u);
    EXPECT_EQ(jump.GetDomainID(), 3u);
    PGCEditor trampoline = project.Chain(jump.GetMainDestination());
    ASSERT_TRUE(trampoline.IsValid());
    EXPECT_EQ(trampoline.GetDomain(), "VMGM");
    EXPECT_FALSE(trampoline.GetEntryType());
    // 0x656E is 25966, the LCD of the fixture's language unit Lg, so the trampoline must have been
    // entered in that unit.
    EXPECT_EQ(project.root.GetVMG().GetLCDOfMenuSRP(trampoline.GetSrpIDReference()), 0x656E);

    // Trampoline: register 15 := 1, JumpSS to the root menu of V1.
    CommandArray pre = trampoline.GetPreCommandArray();
    ASSERT_EQ(pre.GetChildCount(), 2u);
    // Bytes 2 and 3 hold register 15 (0x0F), bytes 4 and 5 the case number 1. The root menu reads
    // this register to know that it was entered by a trampoline.
    EXPECT_EQ(CompileAt(project, trampoline, pre, 0), 0x7100000F00010000ULL);
    EXPECT_EQ(At(pre, 1).GetSpecificCommand(), 6u);
    EXPECT_EQ(At(pre, 1).GetDomainID(), 2u);
    // Menu 3 is the MenuID the fixture gives to R. For this form of JumpSS the main destination
    // names the title set, not a chain.
    EXPECT_EQ(At(pre, 1).GetMenuID(), 3u);
    EXPECT_EQ(At(pre, 1).GetMainDestination(), "V1");

    // The root menu links to the dispatcher when register 15 is 1 or more; its own command follows.
    CommandArray root = project.Chain("R").GetPreCommandArray();
    // The link has to come first: placed after the menu's own commands, it would let them run
    // before a jump that is only passing through.
    ASSERT_EQ(root.GetChildCount(), 2u);
    EXPECT_EQ(At(root, 0).GetCommandType(), 2u);
    EXPECT_EQ(At(root, 0).GetSpecificCommand(), 4u);
    EXPECT_EQ(At(root, 0).GetCompArgOne(), 15u);
    EXPECT_EQ(At(root, 0).GetCompArgTwo(), 1u);
    EXPECT_EQ(At(root, 1).GetSetArgTwo(), 9u);
    PGCEditor dispatcher = project.Chain(At(root, 0).GetMainDestination());
    ASSERT_TRUE(dispatcher.IsValid());
    EXPECT_EQ(dispatcher.GetDomain(), "VTSM");
    EXPECT_FALSE(dispatcher.GetEntryType());

    // Case 1: g15 = 0; SetHL_BTNN 3; JumpVTS_TT 1.
    CommandArray cases = dispatcher.GetPreCommandArray();
    // A single case needs no comparison, so the block is just the three commands of that case.
    ASSERT_EQ(cases.GetChildCount(), 3u);
    // Register 15 is cleared before leaving. Otherwise the next ordinary visit to the root menu
    // would still find it at 1 or more and be sent to the dispatcher again.
    EXPECT_EQ(CompileAt(project, dispatcher, cases, 0), 0x7100000F00000000ULL);
    // The button number is stored multiplied by 1024: 3 * 1024 = 0x0C00, seen in bytes 4 and 5.
    EXPECT_EQ(CompileAt(project, dispatcher, cases, 1), 0x560000000C000000ULL);
    EXPECT_EQ(CompileAt(project, dispatcher, cases, 2), 0x3003000000010000ULL);
}

TEST(JumpAnywhere, EqualCommandsShareOneTrampoline) {
    Project project(Text({.m = Jump("Pa", "SetSysHL_BTNN = 3"), .n = Jump("Pa", "SetSysHL_BTNN = 3")}));
    const uint32_t chains = project.root.GetPGCCount();
    RunAll(project.root);
    // Two commands, yet still one trampoline and one dispatcher. Without sharing, the second
    // command would add another trampoline.
    EXPECT_EQ(project.root.GetPGCCount(), chains + 2);
    EXPECT_EQ(At(project.Chain("M").GetPreCommandArray(), 0).GetMainDestination(),
              At(project.Chain("N").GetPreCommandArray(), 0).GetMainDestination());
}

TEST(JumpAnywhere, TitleToTitleCallsTheTrampoline) {
    // No button or end action is needed to force the detour here: a title chain gets to the
    // manager menus by CallSS, and from there the route is the same as for a menu's jump.
    Project project(Text({.paPre = Jump("Pb")}));
    RunAll(project.root);
    ComponentsEditor call = At(project.Chain("Pa").GetPreCommandArray(), 0);
    EXPECT_EQ(call.GetSpecificCommand(), 8u); // CallSS
    EXPECT_EQ(call.GetDomainID(), 3u);
    PGCEditor trampoline = project.Chain(call.GetMainDestination());
    ASSERT_TRUE(trampoline.IsValid());
    EXPECT_EQ(trampoline.GetDomain(), "VMGM");
    PGCEditor dispatcher = project.Chain(At(project.Chain("R").GetPreCommandArray(), 0).GetMainDestination());
    CommandArray cases = dispatcher.GetPreCommandArray();
    // Without a button number the case shrinks to two commands: clear register 15, then jump. Pb
    // belongs to t2, hence title 2 in the word below.
    ASSERT_EQ(cases.GetChildCount(), 2u);
    // JumpVTS_TT 2.
    EXPECT_EQ(CompileAt(project, dispatcher, cases, 1), 0x3003000000020000ULL);
}

TEST(JumpAnywhere, EndActionsAreNumberedAndDispatchedOnRegister13) {
    // The two commands differ only in the value stored by their end action, 21 or 22. That is
    // enough to make them unequal, so they must not share a trampoline.
    const std::string first =
        Jump("Pa", "endAction = [ x = { components = { commandType = 4; specificCommand = 1; "
                   "setArgOne = 2; setArgTwo = 21; directSet = true } } ]");
    const std::string second =
        Jump("Pa", "endAction = [ x = { components = { commandType = 4; specificCommand = 1; "
                   "setArgOne = 2; setArgTwo = 22; directSet = true } } ]");
    // Runs once with an empty post-command list in Pa and once with a command there, since case 0
    // is filled differently in the two situations.
    for (const bool hadPostCommands : {false, true}) {
        Project project(Text({.m = first, .n = second, .paPost = hadPostCommands ? SetCommand(3, 5) : ""}));
        RunAll(project.root);
        // Both commands take trampolines, whose cases store their end-action numbers 1 and 2 in g13.
        const std::string t1 = At(project.Chain("M").GetPreCommandArray(), 0).GetMainDestination();
        const std::string t2 = At(project.Chain("N").GetPreCommandArray(), 0).GetMainDestination();
        EXPECT_NE(t1, t2);
        PGCEditor dispatcher =
            project.Chain(At(project.Chain("R").GetPreCommandArray(), 0).GetMainDestination());
        CommandArray cases = dispatcher.GetPreCommandArray();
        // if (g15 >= 2) goto 5; g15 = 0; g13 = 1; JumpVTS_TT 1; g15 = 0; g13 = 2; JumpVTS_TT 1.
        ASSERT_EQ(cases.GetChildCount(), 7u);
        // Index 2 is the third command: after the comparison and the clearing of register 15, case
        // 1 stores 1 in register 13 (0x0D). Case 2 starts at index 4, which is the goto target 5.
        EXPECT_EQ(CompileAt(project, dispatcher, cases, 2), 0x7100000D00010000ULL);
        EXPECT_EQ(CompileAt(project, dispatcher, cases, 5), 0x7100000D00020000ULL);

        // Pa's post-commands: if (g13 >= 1) goto 3; case 0; if (g13 >= 2) goto 5; case 1; case 2.
        PGCEditor pa = project.Chain("Pa");
        CommandArray post = pa.GetPostCommandArray();
        ASSERT_EQ(post.GetChildCount(), 5u);
        // Reads as register 0x0D, value 1, target 3. With register 13 at 2, control goes from
        // command 1 to 3 and on to 5, where case 2 begins.
        EXPECT_EQ(CompileAt(project, pa, post, 0), 0x00C1000D00010003ULL);
        // Case 0 applies when no end action was requested. It keeps the chain's own post-commands,
        // or holds an Exit if there were none, so the block has five commands either way.
        if (hadPostCommands) {
            EXPECT_EQ(CompileAt(project, pa, post, 1), 0x7100000300050000ULL);
        } else {
            EXPECT_EQ(At(post, 1).GetCommandType(), 3u); // Exit
            EXPECT_EQ(At(post, 1).GetSpecificCommand(), 1u);
        }
        EXPECT_EQ(CompileAt(project, pa, post, 2), 0x00C1000D00020005ULL);
        // 0x15 is 21, the value from the first end action; 0x16 in the next word is 22, from the
        // second.
        EXPECT_EQ(CompileAt(project, pa, post, 3), 0x7100000200150000ULL);
        EXPECT_EQ(CompileAt(project, pa, post, 4), 0x7100000200160000ULL);
    }
}

TEST(JumpAnywhere, LongEndActionsOfATitleOverflowIntoAChainOfTheSameTitle) {
    // Makes a jump to Pa whose end action has eight commands, storing base to base + 7 in register
    // 2. Different bases keep the two jumps unequal.
    const auto eight = [](uint32_t base) {
        std::string items;
        for (uint32_t i = 0; i < 8; ++i) items += (i ? ", " : "") + SetCommand(2, base + i);
        return Jump("Pa", "endAction = [ " + items + " ]");
    };
    Project project(Text({.m = eight(100), .n = eight(200)}));
    const uint32_t chains = project.root.GetPGCCount();
    RunAll(project.root);
    // Cases 0 (Exit) and 1 (8 commands) move into one chain of title t1, reached by LinkPGCN; case 2 stays.
    PGCEditor pa = project.Chain("Pa");
    CommandArray post = pa.GetPostCommandArray();
    // Kept whole, the block would take 19 commands: two comparisons, the Exit and twice eight.
    // After the move ten remain: one comparison, the link and the eight commands of case 2.
    ASSERT_EQ(post.GetChildCount(), 10u);
    ComponentsEditor link = At(post, 1);
    EXPECT_EQ(link.GetCommandType(), 2u);
    EXPECT_EQ(link.GetSpecificCommand(), 4u);
    PGCEditor overflow = project.Chain(link.GetMainDestination());
    ASSERT_TRUE(overflow.IsValid());
    EXPECT_EQ(overflow.GetDomain(), "VTS");
    EXPECT_EQ(overflow.GetVtsIDReference(), "V1");
    // The overflow chain must belong to the same title as Pa, and must not be an entry chain, or
    // it would compete with Pa as the start of t1.
    EXPECT_EQ(overflow.GetTtIDReference(), "t1");
    EXPECT_FALSE(overflow.GetEntryType());
    // Ten again: the comparison that separates cases 0 and 1, the Exit and the eight commands of
    // case 1.
    EXPECT_EQ(overflow.GetPreCommandArray().GetChildCount(), 10u);
    EXPECT_EQ(At(overflow.GetPreCommandArray(), 1).GetSpecificCommand(), 1u); // Exit of case 0
    // Compiled, the link names a program chain of the title set's titles.
    const uint64_t word = CompileAt(project, pa, post, 1);
    // The low 16 bits are masked out because they hold the chain number, which depends on where
    // the overflow chain was added; it is looked up and compared separately.
    EXPECT_EQ(word & 0xFFFFFFFFFFFF0000ULL, 0x2004000000000000ULL);
    EXPECT_EQ(word & 0xFFFF, project.root.GetSRPNumberOfPGC(4, "V1", 0, overflow.GetName()));
    // Two trampolines, one title-set dispatcher, one overflow chain.
    EXPECT_EQ(project.root.GetPGCCount(), chains + 4);
}

TEST(JumpAnywhere, FullRootMenuBlockFails) {
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += (i ? ", " : "") + SetCommand(1, i);
    // The button number matters here: a plain jump from M would become JumpTT and never touch the
    // root menu. With sixteen commands already in R, the link to the dispatcher would be the
    // seventeenth.
    Project project(Text({.m = Jump("Pa", "SetSysHL_BTNN = 3"), .root = sixteen}));
    EXPECT_EQ(compilerproject::ThrownText([&] { RunAll(project.root); }),
              "Overflowed VTSM root precommand block.");
}

TEST(JumpAnywhere, DestinationThatDoesNotExistIsAnErrorNotACrash) {
    Project project(Text({.m = Jump("Nowhere", "SetSysHL_BTNN = 3")}));
    // Only a fragment of the message is compared, so its remaining wording may change. If nothing
    // is thrown, the test records a failure instead of passing silently.
    try {
        RunAll(project.root);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("invalid editor"), std::string::npos) << error.what();
    }
}

TEST(JumpAnywhere, MissingRootMenuIsCreatedAsTheEntryRootMenu) {
    // V9 has neither titles nor menus, so the root menu has to be made from nothing.
    navproject::Project project("DR = { VTS = [ V9 = { } ] }");
    PGCEditor menu = JumpAnywhereResolver::FindOrCreateRootMenu(project.root, "V9");
    EXPECT_TRUE(menu.GetEntryType());
    // Looks the menu up as an entry chain by language 0x656E and menu number 3, to show that it
    // was registered and not merely created.
    EXPECT_EQ(NavLayout::FindEntryPGC(project.root, 3, "V9", 0, 0x656E, 3), menu.GetName());
    // A second call must find the first menu instead of adding another.
    EXPECT_TRUE(JumpAnywhereResolver::FindOrCreateRootMenu(project.root, "V9").IsSameNode(menu));
}

// The compiled words of a command list.
std::vector<uint64_t> CompileAll(Project& project, PGCEditor pgc, CommandArray commands) {
    std::vector<uint64_t> words;
    // Order is kept, so word i belongs to command i and goto targets stay valid.
    for (uint32_t i = 0; i < commands.GetChildCount(); ++i)
        words.push_back(CompileAt(project, pgc, commands, i));
    return words;
}

// The generated blocks, compiled and stored in a minimal VIDEO_TS: the trampoline as first-play
// pre-commands, the three-case dispatcher and the title set's dispatcher case as title pre-commands.
TEST(JumpAnywhereOutside, DvdunauthorShowsDispatcherAndTrampolineBlocks) {
    // A missing tool fails the test rather than skipping it.
    ASSERT_TRUE(ifodisc::ToolPresent("dvdunauthor")) << "dvdunauthor (dvdauthor) is not installed";
    Project project(Text({.m = Jump("Pa", "SetSysHL_BTNN = 3")}));
    // The trampoline's jump names the title set by number once compiled, so the number is fixed
    // before anything is compiled; the expected text below says titleset 1.
    project.volume.Layout().GetOrCreate("V1").SetNumber(1);
    RunAll(project.root);
    PGCEditor trampoline = project.Chain(At(project.Chain("M").GetPreCommandArray(), 0).GetMainDestination());
    PGCEditor dispatcher = project.Chain(At(project.Chain("R").GetPreCommandArray(), 0).GetMainDestination());

    // Case 1 gets two commands and the others one each, so the goto targets depend on the length
    // of the case bodies and not just on the number of cases.
    DispatchCaseList cases;
    for (const auto& [key, values] :
         std::vector<std::pair<int32_t, std::vector<uint32_t>>>{{1, {11, 12}}, {2, {21}}, {3, {31}}}) {
        CommandArray commands = cases.AddCase(key);
        for (uint32_t value : values) {
            CommandEditor command = commands.Append();
            CommandLinks::MakeSet(command, 1, value);
        }
    }
    // N is given no commands in this project, so its empty list can receive the block.
    CommandArray block = project.Chain("N").GetPreCommandArray();
    // Six commands result: 1 compares with 2 and goes to 4; 2 and 3 are case 1; 4 compares with 3
    // and goes to 6; 5 is case 2; 6 is case 3. These are the labels l4 and l6 expected below.
    EmitDispatcher(block, cases, project.root, 2, "", 15);

    ifodisc::ChainCommands firstPlay, title;
    firstPlay.pre = CompileAll(project, trampoline, trampoline.GetPreCommandArray());
    title.pre = CompileAll(project, project.Chain("N"), block);
    const std::vector<uint64_t> arrival = CompileAll(project, dispatcher, dispatcher.GetPreCommandArray());
    // Appended after the block, never before it: the block's goto targets count from the start of
    // the list and would be off by the number of commands put in front. The arrival commands
    // contain no goto, so they can be moved.
    title.pre.insert(title.pre.end(), arrival.begin(), arrival.end());
    ifodisc::MinimalDisc disc(firstPlay, title);
    std::string errors;
    const std::string xml = ifodisc::DecompiledDisc(disc, errors);
    ASSERT_FALSE(xml.empty()) << errors;
    ifodisc::TempFolder folder;
    disc.WriteTo(folder.Path());
    // The tool prints a button as a multiple of 1024, so 3k is button 3. Each fragment covers one
    // generated part: the trampoline, the two comparisons, and the dispatcher's arrival commands.
    for (const char* text : {"g15 = 1; jump titleset 1 menu entry root;", "if (g15 ge 2) { goto l4; }",
                             "l4: if (g15 ge 3) { goto l6; }", "g15 = 0; button = 3k;", "jump title 1;"}) {
        EXPECT_NE(xml.find(text), std::string::npos) << text << "\n" << xml;
    }

    videots::Reader reader(folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    {
        // The handles live only in this block, so they are gone before the log is examined.
        videots::Reader::Ifo vmg = reader.Open(0);
        videots::Reader::Ifo vts = reader.Open(1);
        EXPECT_NE(vmg, nullptr);
        EXPECT_NE(vts, nullptr);
    }
    // Nothing about the information files in the reader's log (it reports the missing disc keys and
    // device of a folder), and tables that agree with each other.
    const std::string& log = reader.log;
    EXPECT_EQ(videots::TableProblems(folder.Path()), "");
    std::string lower = log;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char may hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("ifo"), std::string::npos) << log;
}

} // namespace jumpanywhere_test
