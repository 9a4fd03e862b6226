// Compiled project commands stored in a minimal VIDEO_TS folder and read back by outside readers:
// dvdunauthor decompiles them, libdvdread returns their bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dvd/ifo/RegisterBitFields.h"
#include "dvd/ifo/tests/CompilerProject.h"
#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/ifo/tests/VideoTsCheck.h"

extern "C" {
#include <dvdread/ifo_types.h>
}

namespace compileroutside {

// The commands of the fixture project's title chain Pa, in order, with what dvdunauthor prints for each:
// a dispatcher line that jumps over the next commands, a link to the third title chain (Pc) under a
// comparison, the title-number read into g15 (three commands), and a button set from a register.
struct DecompiledCase {
    const char* name;
    const char* components;
    const char* text;
};

const std::vector<DecompiledCase>& DecompiledCases() {
    static const std::vector<DecompiledCase> cases = {
        {"DispatcherGoTo",
         "commandType = 1; specificCommand = 1; commandNum = 4; comparisonType = 4; directCompare = true; "
         "compArgOne = 15; compArgTwo = 2",
         "if (g15 ge 2) { goto l4; }"},
        {"LinkPGCNWithCompare",
         "commandType = 2; specificCommand = 4; mainDestination = \"Pc\"; comparisonType = 4; directCompare "
         "= "
         "true; compArgOne = 15; compArgTwo = 1",
         "if (g15 ge 1) { jump pgc 3; }"},
        {"JumpToChapter",
         "commandType = 3; specificCommand = 5; mainDestination = \"Pb\"; subDestination = \"f2\"",
         "jump title 2 chapter 2;"},
    };
    return cases;
}

// What dvdunauthor prints for the three commands of the title-number read into g15: the fourth command,
// the one the dispatcher's goto names.
const char* const kTitleNumberRead = "l4: g15 = s4; g15 = g15 and 127; g15 = g15 / 1;";

// The fixture project with the commands of DecompiledCases as Pa's pre-commands, then the title-number
// read appended; every pre-command compiled, their words in order.
std::vector<uint64_t> CompiledWords() {
    std::string commands;
    for (std::size_t i = 0; i < DecompiledCases().size(); ++i) {
        if (i != 0) commands += ", ";
        commands +=
            "c" + std::to_string(i) + " = { components = { " + DecompiledCases()[i].components + " } }";
    }
    compilerproject::Project project(compilerproject::ProjectText("Pa", commands));
    CommandArray pre = project.Chain("Pa").GetPreCommandArray();
    EmitBitFieldRead(pre, "TTN", 15);
    std::vector<uint64_t> words;
    for (uint32_t i = 0; i < pre.GetChildCount(); ++i) {
        CommandEditor command = pre.GetAt(i);
        CommandCompiler compiler(project.volume, command, project.Chain("Pa"));
        compiler.Compile();
        words.push_back(command.GetCommand());
    }
    return words;
}

} // namespace compileroutside

TEST(CommandCompilerOutside, DvdunauthorDecompilesTheCompiledCommands) {
    ASSERT_TRUE(ifodisc::ToolPresent("dvdunauthor")) << "dvdunauthor (dvdauthor) is not installed";
    ifodisc::ChainCommands firstPlay, title;
    title.pre = compileroutside::CompiledWords();
    ASSERT_EQ(title.pre.size(), compileroutside::DecompiledCases().size() + 3);
    ifodisc::MinimalDisc disc(firstPlay, title);
    std::string errors;
    const std::string xml = ifodisc::DecompiledDisc(disc, errors);
    ASSERT_FALSE(xml.empty()) << errors;
    for (const compileroutside::DecompiledCase& c : compileroutside::DecompiledCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(xml.find(c.text), std::string::npos) << xml;
    }
    EXPECT_NE(xml.find(compileroutside::kTitleNumberRead), std::string::npos) << xml;
}

TEST(CommandCompilerOutside, LibdvdreadReturnsTheCompiledWords) {
    ifodisc::ChainCommands firstPlay, title;
    title.pre = compileroutside::CompiledWords();
    ifodisc::MinimalDisc disc(firstPlay, title);
    ifodisc::TempFolder folder;
    disc.WriteTo(folder.Path());

    EXPECT_EQ(videots::TableProblems(folder.Path()), "");
    videots::Reader reader(folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    videots::Reader::Ifo vts = reader.Open(1);
    ASSERT_NE(vts, nullptr) << reader.log;
    ASSERT_NE(vts->vts_pgcit, nullptr);
    ASSERT_GE(vts->vts_pgcit->nr_of_pgci_srp, 1);
    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
    ASSERT_NE(pgc, nullptr);
    // libdvdread's structures are packed: their fields are copied out, never bound to a reference.
    const pgc_command_tbl_t* table = pgc->command_tbl;
    ASSERT_NE(table, nullptr);
    const std::size_t count = table->nr_of_pre;
    ASSERT_EQ(count, title.pre.size());
    const vm_cmd_t* commands = table->pre_cmds;
    for (std::size_t i = 0; i < count; ++i) {
        uint64_t read = 0;
        for (std::size_t b = 0; b < 8; ++b) read = (read << 8) | commands[i].bytes[b];
        EXPECT_EQ(read, title.pre[i]) << i;
    }
}
