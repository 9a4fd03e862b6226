// Tests of the navigation command compiler: every command group with its names resolved, the failures
// with their texts, and the node left as it was after a failure.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/NavigationCommands.h"
#include "dvd/ifo/tests/CompilerProject.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace compilertest {

using Bytes = std::array<uint8_t, 8>;

uint64_t Word(const Bytes& bytes) {
    uint64_t word = 0;
    for (const uint8_t byte : bytes) word = (word << 8) | byte;
    return word;
}

// The chain whose first pre-command is compiled, the command's components, and the stored word's bytes
// worked out by hand from the layout of each command group.
struct CompiledCase {
    const char* name;
    const char* chain;
    std::string components;
    Bytes bytes;
};

const std::vector<CompiledCase>& CompiledCases() {
    static const std::vector<CompiledCase> cases = {
        {"GoToWithValueCompare",
         "Pa",
         "commandType = 1; specificCommand = 1; commandNum = 4; comparisonType = 4; directCompare = true; "
         "compArgOne = 15; compArgTwo = 2",
         {0x00, 0xC1, 0x00, 0x0F, 0x00, 0x02, 0x00, 0x04}},
        {"GoToWithSystemRegisterCompare",
         "Pa",
         "commandType = 1; specificCommand = 1; commandNum = 9; comparisonType = 2; compArgOne = 3; "
         "compArgTwo = 8; isCompArgSPRM = true",
         {0x00, 0x21, 0x00, 0x03, 0x00, 0x88, 0x00, 0x09}},
        {"Break", "Pa", "commandType = 1; specificCommand = 2", {0x00, 0x02, 0, 0, 0, 0, 0, 0}},
        {"SetTmpPML",
         "Pa",
         "commandType = 1; specificCommand = 3; commandNum = 5; parentalLevel = 3",
         {0x00, 0x03, 0, 0, 0, 0, 0x03, 0x05}},
        // A link group with a comparison: the title chain Pc is the third title search pointer.
        {"LinkPGCNWithCompare",
         "Pa",
         "commandType = 2; specificCommand = 4; mainDestination = \"Pc\"; comparisonType = 4; directCompare "
         "= "
         "true; compArgOne = 15; compArgTwo = 1",
         {0x20, 0xC4, 0x00, 0x0F, 0x00, 0x01, 0x00, 0x03}},
        {"LinkPGCNInTitleSetMenuLanguage",
         "Pm",
         "commandType = 2; specificCommand = 4; mainDestination = \"Pm\"",
         {0x20, 0x04, 0, 0, 0, 0, 0x00, 0x02}},
        {"LinkSIns",
         "Pa",
         "commandType = 2; specificCommand = 1; linkSIns = 5; highlightButton = 3",
         {0x20, 0x01, 0, 0, 0, 0, 0x0C, 0x05}},
        // e3 is the second program entry of Pa and its second chapter; its cell is 3.
        {"LinkPTTN",
         "Pa",
         "commandType = 2; specificCommand = 5; mainDestination = \"e3\"",
         {0x20, 0x05, 0, 0, 0, 0, 0x00, 0x02}},
        {"LinkPGN",
         "Pa",
         "commandType = 2; specificCommand = 6; mainDestination = \"e3\"; highlightButton = 1",
         {0x20, 0x06, 0, 0, 0, 0, 0x04, 0x02}},
        {"LinkPGNEmptyName", "Pa", "commandType = 2; specificCommand = 6", {0x20, 0x06, 0, 0, 0, 0, 0, 0}},
        {"LinkCN",
         "Pa",
         "commandType = 2; specificCommand = 7; mainDestination = \"e3\"; highlightButton = 2",
         {0x20, 0x07, 0, 0, 0, 0, 0x08, 0x03}},
        {"LinkCNEmptyName", "Pa", "commandType = 2; specificCommand = 7", {0x20, 0x07, 0, 0, 0, 0, 0, 0}},
        {"LinkUnknownCodeGivesNothing",
         "Pa",
         "commandType = 2; specificCommand = 9",
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"Exit", "Pa", "commandType = 3; specificCommand = 1", {0x30, 0x01, 0, 0, 0, 0, 0, 0}},
        {"JumpTT",
         "Pa",
         "commandType = 3; specificCommand = 2; mainDestination = \"Pb\"",
         {0x30, 0x02, 0, 0, 0, 0x03, 0, 0}},
        {"JumpTTUnknownTitleFallsBackToTitle1",
         "Pa",
         "commandType = 3; specificCommand = 2; mainDestination = \"Px\"",
         {0x30, 0x02, 0, 0, 0, 0x01, 0, 0}},
        // A jump compares registers only: bit 55 stays clear although directCompare is set.
        {"JumpCompareIsAlwaysRegister",
         "Pa",
         "commandType = 3; specificCommand = 2; mainDestination = \"Pb\"; comparisonType = 2; directCompare "
         "= "
         "true; compArgOne = 5; compArgTwo = 6",
         {0x30, 0x22, 0, 0, 0, 0x03, 0x05, 0x06}},
        {"JumpCompareSystemRegister",
         "Pa",
         "commandType = 3; specificCommand = 2; mainDestination = \"Pb\"; comparisonType = 2; compArgOne = "
         "5; "
         "compArgTwo = 6; isCompArgSPRM = true",
         {0x30, 0x22, 0, 0, 0, 0x03, 0x05, 0x86}},
        {"JumpVTS_TT",
         "Pa",
         "commandType = 3; specificCommand = 3; mainDestination = \"Pb\"",
         {0x30, 0x03, 0, 0, 0, 0x02, 0, 0}},
        {"JumpVTS_PTT",
         "Pa",
         "commandType = 3; specificCommand = 5; mainDestination = \"Pb\"; subDestination = \"f2\"",
         {0x30, 0x05, 0x00, 0x02, 0, 0x02, 0, 0}},
        {"JumpSSFirstPlay",
         "Pa",
         "commandType = 3; specificCommand = 6; domainID = 0; menuID = 0",
         {0x30, 0x06, 0, 0, 0, 0x00, 0, 0}},
        {"JumpSSManagerMenu",
         "Pa",
         "commandType = 3; specificCommand = 6; domainID = 1; menuID = 3",
         {0x30, 0x06, 0, 0, 0, 0x43, 0, 0}},
        // Pv's search pointer g2 is the second of the manager's "en" unit.
        {"JumpSSManagerChain",
         "Pa",
         "commandType = 3; specificCommand = 6; domainID = 3; mainDestination = \"Pv\"",
         {0x30, 0x06, 0x00, 0x02, 0, 0xC0, 0, 0}},
        {"JumpSSTitleSetMenu",
         "Pa",
         "commandType = 3; specificCommand = 6; domainID = 2; menuID = 3; mainDestination = \"V1\"",
         {0x30, 0x06, 0x00, 0x01, 0x02, 0x83, 0, 0}},
        {"JumpSSTitleSetMenuNoName",
         "Pa",
         "commandType = 3; specificCommand = 6; domainID = 2; menuID = 3",
         {0x30, 0x06, 0x00, 0x01, 0x00, 0x83, 0, 0}},
        {"CallSSManagerChainResumeCell",
         "Pa",
         "commandType = 3; specificCommand = 8; domainID = 3; menuID = 4; mainDestination = \"Pv\"; "
         "subDestination = \"e3\"",
         {0x30, 0x08, 0x00, 0x02, 0x03, 0xC4, 0, 0}},
        {"CallSSResumeCellDefault",
         "Pa",
         "commandType = 3; specificCommand = 8; domainID = 1; menuID = 4",
         {0x30, 0x08, 0x00, 0x00, 0x01, 0x44, 0, 0}},
        {"SetValue",
         "Pa",
         "commandType = 4; specificCommand = 1; directSet = true; setArgOne = 9; setArgTwo = 10",
         {0x71, 0x00, 0x00, 0x09, 0x00, 0x0A, 0, 0}},
        {"SetSystemRegisterSource",
         "Pa",
         "commandType = 4; specificCommand = 1; setArgOne = 2; setArgTwo = 4; isSetArgSPRM = true",
         {0x61, 0, 0, 0x02, 0x00, 0x84, 0, 0}},
        {"SetWithLink",
         "Pa",
         "commandType = 4; specificCommand = 1; directSet = true; setArgOne = 9; setArgTwo = 10; linkType = "
         "4; "
         "mainDestination = \"Pc\"",
         {0x71, 0x04, 0x00, 0x09, 0x00, 0x0A, 0x00, 0x03}},
        {"SetSTN",
         "Pa",
         "commandType = 5; specificCommand = 1; directSet = true; AGLN = 2; AGLFlag = true; SPSTN = 5; "
         "SP_DISP_FLAG = true; SPFlag = true; ASTN = 3; AFlag = true",
         {0x51, 0x00, 0x00, 0x83, 0xC5, 0x82, 0, 0}},
        {"SetSTNRegisters",
         "Pa",
         "commandType = 5; specificCommand = 1; AGLN = 1; AGLFlag = true; SPSTN = 2; SPFlag = true; ASTN = "
         "3; "
         "AFlag = true",
         {0x41, 0x00, 0x00, 0x83, 0x82, 0x81, 0, 0}},
        {"SetNVTMR",
         "Pa",
         "commandType = 5; specificCommand = 2; directSet = true; NV_TMR = 4660; subDestination = \"Pc\"",
         {0x52, 0x00, 0x12, 0x34, 0x00, 0x03, 0, 0}},
        {"SetGPRMMD",
         "Pa",
         "commandType = 5; specificCommand = 3; directSet = true; GPRM = 2; modeTimer = true; initialValue = "
         "5",
         {0x53, 0x00, 0x00, 0x05, 0x00, 0x82, 0, 0}},
        {"SetAMXMD",
         "Pa",
         "commandType = 5; specificCommand = 4; directSet = true; ACH2_mix_ACH1 = true; ACH4_mix_ACH1 = "
         "true; "
         "ACH3_mix_ACH0 = true; ACH4_mix_ACH0 = true",
         {0x54, 0x00, 0x00, 0x00, 0x18, 0x14, 0, 0}},
        {"SetAMXMDRegister",
         "Pa",
         "commandType = 5; specificCommand = 4; GPRM = 7",
         {0x44, 0, 0, 0, 0, 0x07, 0, 0}},
        {"SetHL_BTNNButton",
         "Pa",
         "commandType = 5; specificCommand = 6; directSet = true; SetSysHL_BTNN = 4",
         {0x56, 0, 0, 0, 0x10, 0, 0, 0}},
        {"SetHL_BTNNButtonFallsBackToHighlightButton",
         "Pa",
         "commandType = 5; specificCommand = 6; directSet = true; highlightButton = 3",
         {0x56, 0, 0, 0, 0x0C, 0, 0, 0}},
        {"SetHL_BTNNRegisterZeroUsesHighlightButton",
         "Pa",
         "commandType = 5; specificCommand = 6; GPRM = 0; highlightButton = 5",
         {0x46, 0, 0, 0, 0, 0x05, 0, 0}},
        {"SetSystemWithLink",
         "Pa",
         "commandType = 5; specificCommand = 6; directSet = true; SetSysHL_BTNN = 3; linkType = 6; "
         "mainDestination = \"e3\"",
         {0x56, 0x06, 0, 0, 0x0C, 0, 0x00, 0x02}},
        {"UnknownCommandTypeIsZero", "Pa", "commandType = 12; specificCommand = 1", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    return cases;
}

// A command the builder cannot make, or a link combined with a comparison where that is not allowed.
struct FailingCase {
    const char* name;
    const char* chain;
    std::string components;
    std::string reason;
};

const std::vector<FailingCase>& FailingCases() {
    static const std::vector<FailingCase> cases = {
        {"GoToUnknownCode", "Pa", "commandType = 1; specificCommand = 4", "goTo "},
        {"JumpUnknownCode", "Pa", "commandType = 3; specificCommand = 4", "jump "},
        {"SetSystemUnknownCode", "Pa", "commandType = 5; specificCommand = 5", "setSystem "},
        {"SetCompareAndLink", "Pa",
         "commandType = 4; specificCommand = 1; directSet = true; comparisonType = 1; linkType = 4; "
         "mainDestination = \"Pc\"",
         "Attempt to combine link and compare in command when not allowed."},
        {"SetSystemCompareAndLink", "Pa",
         "commandType = 5; specificCommand = 6; directSet = true; comparisonType = 3; linkType = 1",
         "Attempt to combine link and compare in command when not allowed."},
        {"LinkGroupCompareAndLinkType", "Pa",
         "commandType = 2; specificCommand = 4; mainDestination = \"Pc\"; comparisonType = 1; linkType = 4",
         "Attempt to combine link and compare in command when not allowed."},
        {"LinkCNUnknownEntryPoint", "Pa", "commandType = 2; specificCommand = 7; mainDestination = \"zz\"",
         "Failed to find cell/program zz"},
        {"SetLinkCNUnknownEntryPoint", "Pa",
         "commandType = 4; specificCommand = 1; directSet = true; linkType = 7; mainDestination = \"zz\"",
         "Failed to find cell/program zz"},
        {"CallSSUnknownResumeEntryPoint", "Pa",
         "commandType = 3; specificCommand = 8; domainID = 1; subDestination = \"zz\"",
         "Failed to find cell/program zz"},
    };
    return cases;
}

std::string Failure(compilerproject::Project& project, const std::string& chain) {
    try {
        project.Compile(chain);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

} // namespace compilertest

using compilertest::Word;

TEST(CommandCompiler, CompilesEveryGroupWithNamesResolved) {
    for (const compilertest::CompiledCase& c : compilertest::CompiledCases()) {
        SCOPED_TRACE(c.name);
        compilerproject::Project project(c.chain, c.components);
        EXPECT_EQ(project.Compile(c.chain), Word(c.bytes));
        EXPECT_TRUE(compilerproject::IsCompiled(project.Command(c.chain)));
    }
}

TEST(CommandCompiler, FailuresNameTheReasonAndLeaveTheNodeUnchanged) {
    for (const compilertest::FailingCase& c : compilertest::FailingCases()) {
        SCOPED_TRACE(c.name);
        compilerproject::Project project(c.chain, c.components);
        const std::string failure = compilertest::Failure(project, c.chain);
        EXPECT_EQ(failure, "Command Builder error : " + c.reason);
        CommandEditor command = project.Command(c.chain);
        EXPECT_EQ(command.GetCommand(), 99u);
        EXPECT_FALSE(compilerproject::IsCompiled(command));
    }
}

TEST(CommandCompiler, JumpTTWithoutAnyTitleFails) {
    compilerproject::Project project(
        "DR = { PGC = [ Pa = { domain = \"VMGM\"; PreCommand = [ " +
        compilerproject::CommandText("commandType = 3; specificCommand = 2; mainDestination = \"Pa\"") +
        " ] } ] }");
    EXPECT_EQ(compilertest::Failure(project, "Pa"), "Command Builder error : no titles found");
    EXPECT_EQ(project.Command("Pa").GetCommand(), 99u);
}

// Group 7 takes no link without a comparison; group 8 keeps it. The link is LinkSIns 5 with button 3,
// which shows in the low 16 bits as 0x0C05.
TEST(CommandCompiler, CompareAndSetLinkGroupsWithoutComparison) {
    const std::string common =
        "specificCommand = 1; directSet = true; setArgOne = 2; setArgTwo = 7; linkType = 1; linkSIns = 5; "
        "highlightButton = 3";
    compilerproject::Project plain("Pa", "commandType = 7; " + common);
    const uint64_t seven = plain.Compile("Pa");
    EXPECT_EQ(seven >> 56, 0xB1u);
    EXPECT_EQ(seven & 0xFFFF, 0u);
    CCommandBuilder builder;
    CInstruction* expected = builder.CompareAndSetLink(1, 1);
    expected->SetSetDestination(2);
    expected->SetSetSourceValue(7);
    EXPECT_EQ(seven, builder.Build());

    compilerproject::Project linked("Pa", "commandType = 8; " + common);
    const uint64_t eight = linked.Compile("Pa");
    EXPECT_EQ(eight >> 56, 0xD1u);
    EXPECT_EQ(eight & 0xFFFF, 0x0C05u);
}

// A set-compare-link may carry both a comparison and a link.
TEST(CommandCompiler, SetCompareLinkTakesComparisonAndLink) {
    compilerproject::Project project(
        "Pa", "commandType = 6; specificCommand = 1; directSet = true; compArgOne = 4; setArgTwo = 9; "
              "comparisonType = 4; directCompare = true; compArgTwo = 2; linkType = 1; linkSIns = 5; "
              "highlightButton = 3");
    const uint64_t word = project.Compile("Pa");
    CCommandBuilder builder;
    CInstruction* main = builder.SetCompareLink(1, 1);
    main->SetSharedRegister(4);
    main->SetSetSourceValue(9);
    main->SetCompareOperator(4, 1);
    main->SetCompareRightValue(2);
    builder.LinkSIns(5, 3);
    EXPECT_EQ(word, builder.Build());
    EXPECT_EQ(word >> 56, 0x91u);
    EXPECT_EQ(word & 0xFFFF, 0x0C05u);
}

// A name lookup's own error passes through without the compiler's prefix, leaving the node unchanged.
TEST(CommandCompiler, NameLookupErrorsPassThrough) {
    {
        // Pz's search pointer is in no language unit of the manager.
        compilerproject::Project project("Pz",
                                         "commandType = 2; specificCommand = 4; mainDestination = \"Pv\"");
        std::string thrown;
        try {
            project.Compile("Pz");
        } catch (const std::string& text) {
            thrown = text;
        }
        EXPECT_EQ(thrown, "Failed to find PGC SRP zz");
        EXPECT_EQ(project.Command("Pz").GetCommand(), 99u);
    }
    {
        // A manager chain that does not exist: reading its search pointer is the framework's error.
        compilerproject::Project project(
            "Pa", "commandType = 3; specificCommand = 6; domainID = 3; mainDestination = \"Nowhere\"");
        const std::string failure = compilertest::Failure(project, "Pa");
        EXPECT_NE(failure, "no error");
        EXPECT_NE(failure.rfind("Command Builder error : ", 0), 0u) << failure;
        EXPECT_EQ(project.Command("Pa").GetCommand(), 99u);
    }
    {
        // LinkPGN of an entry point the chain does not have reads an unbound editor.
        compilerproject::Project project("Pa",
                                         "commandType = 2; specificCommand = 6; mainDestination = \"zz\"");
        const std::string failure = compilertest::Failure(project, "Pa");
        EXPECT_NE(failure, "no error");
        EXPECT_NE(failure.rfind("Command Builder error : ", 0), 0u) << failure;
        EXPECT_FALSE(compilerproject::IsCompiled(project.Command("Pa")));
    }
}

TEST(CommandCompiler, TitleSetNumbersComeFromTheLayout) {
    const std::string jump =
        "commandType = 3; specificCommand = 6; domainID = 2; menuID = 3; mainDestination = ";
    {
        compilerproject::Project project("Pa", jump + "\"V7\"");
        EXPECT_EQ(testsupport::Raised([&] { project.Compile("Pa"); }), "KV_X DVer -1");
        try {
            project.Compile("Pa");
        } catch (const KV_X& error) {
            EXPECT_EQ(std::string(error.what()), "VIDEOTSLayout::VTS not found.");
        }
    }
    {
        compilerproject::Project project("Pa", jump + "\"V9\"");
        project.volume.Layout().GetOrCreate("V9"); // entered, not numbered yet
        try {
            project.Compile("Pa");
            ADD_FAILURE() << "no error";
        } catch (const KV_X& error) {
            EXPECT_EQ(std::string(error.what()), "VIDEOTSLayout not ready.");
        }
        EXPECT_EQ(project.Command("Pa").GetCommand(), 99u);
    }
    {
        // A volume numbers its title sets by their place in it, on first use.
        compilerproject::Project project("Pa", jump + "\"V1\"");
        CVolumeNode volume(project.root);
        volume.AppendTitleSet("V1");
        volume.AppendTitleSet("V0");
        CommandEditor command = project.Command("Pa");
        CommandCompiler compiler(volume, command, project.Chain("Pa"));
        compiler.Compile();
        EXPECT_EQ(command.GetCommand(), Word({0x30, 0x06, 0x00, 0x01, 0x01, 0x83, 0, 0}));
    }
}

TEST(CommandCompiler, MenuLanguageOfTheChainsSearchPointer) {
    struct Row {
        const char* chain;
        uint16_t language;
    };
    for (const Row& row : {Row{"Pm", 0x656E}, Row{"Pv", 0x656E}, Row{"Pa", 0}}) {
        SCOPED_TRACE(row.chain);
        compilerproject::Project project(row.chain, "commandType = 1; specificCommand = 2");
        CommandCompiler compiler(project.volume, project.Command(row.chain), project.Chain(row.chain));
        EXPECT_EQ(compiler.GetMenuLanguage(), row.language);
    }
}

TEST(CommandCompiler, CompilingAgainGivesTheSameWord) {
    compilerproject::Project project("Pa", "commandType = 3; specificCommand = 2; mainDestination = \"Pb\"");
    const uint64_t first = project.Compile("Pa");
    EXPECT_EQ(project.Compile("Pa"), first);
}
