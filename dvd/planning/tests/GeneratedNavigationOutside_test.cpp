// Generated navigation through the whole table build: a project with a remote-control audio key and
// jump-anywhere links between its titles gets its dispatchers and trampolines, is mirrored into a volume,
// built, placed and finished, and written as VIDEO_TS; dvdunauthor shows the generated blocks as text and
// libdvdread reads every file without a failed check.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/ifo/CaseDispatchers.h"
#include "dvd/ifo/JumpAnywhere.h"
#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
#include "dvd/planning/tests/TableBuildersVolume.h"

namespace {

// A jump-anywhere command to the chain named `to`.
std::string JumpAnywhere(const std::string& to) {
    return "{ components = { commandType = 3; specificCommand = 2147483647; mainDestination = \"" + to +
           "\"; subDestination = \"\" } }";
}

// Title set V1 with titles t1 (Pa) and t2 (Pb), each of whose pre-commands jumps anywhere to the other
// title; the root menu R and the manager's title menu M. The project's audio key sets register 1 to 100.
// Every chain but the generated ones plays one cell of 1 s.
std::string NavigationDiscText() {
    const auto jump = [](const char* to) { return "PreCommand = [ j = " + JumpAnywhere(to) + " ];"; };
    return "DR = { overview = { JumpAnywhere = true };\n"
           " RemoteCommand = { AudioCommand = [ a = { components = { commandType = 4; specificCommand = 1;\n"
           "   setArgOne = 1; setArgTwo = 100; directSet = true } } ] };\n"
           " PGC = [ M = { domain = \"VMGM\"; entryType = true; UseGlobalPalette = false; srpIDReference = "
           "\"M\" },\n"
           "  Pa = { domain = \"VTS\"; entryType = true; UseGlobalPalette = false; vtsIDReference = \"V1\"; "
           "ttIDReference = \"t1\";\n"
           "   srpIDReference = \"Pa\"; entryPoint = [ e1 = { isPTT = true; bPointType = \"PGENTRY\" } ]; " +
           jump("Pb") +
           " },\n"
           "  Pb = { domain = \"VTS\"; entryType = true; UseGlobalPalette = false; vtsIDReference = \"V1\"; "
           "ttIDReference = \"t2\";\n"
           "   srpIDReference = \"Pb\"; entryPoint = [ f1 = { isPTT = true; bPointType = \"PGENTRY\" } ]; " +
           jump("Pa") +
           " },\n"
           "  R = { domain = \"VTSM\"; entryType = true; UseGlobalPalette = false; vtsIDReference = \"V1\"; "
           "srpIDReference = \"R\" } ];\n"
           " VMG = { VMGM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ M = { bpIDReference = \"M\"; MenuID = 2 "
           "} ] "
           "} ] };\n"
           " VTS = [ V1 = { VTSTT = [ t1 = { }, t2 = { } ];\n"
           "   VTS_PGCI_SRP = [ Pa = { bpIDReference = \"Pa\" }, Pb = { bpIDReference = \"Pb\" } ];\n"
           "   VTSM = { VTSM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ R = { bpIDReference = \"R\"; MenuID = "
           "3 } "
           "] } ] } } ] }";
}

// A disc to play: first play jumps anywhere to title t1 (Pa), whose post-command jumps anywhere to title
// t2 (Pb) through the manager's trampoline and the root menu R; the audio key jumps anywhere to title t3
// (Pc). Titles and menus play one cell of 1 s; Pb and Pc end the play.
std::string NavigationRunText() {
    const auto title = [](const std::string& name, const std::string& title, const std::string& more) {
        return "  " + name +
               " = { domain = \"VTS\"; entryType = true; UseGlobalPalette = false; vtsIDReference = \"V1\"; "
               "ttIDReference = \"" +
               title + "\"; srpIDReference = \"" + name + "\";\n   entryPoint = [ " + name +
               "e = { isPTT = true; bPointType = \"PGENTRY\" } ]; " + more + " }";
    };
    return "DR = { overview = { JumpAnywhere = true };\n"
           " RemoteCommand = { AudioCommand = [ a = " +
           JumpAnywhere("Pc") +
           " ] };\n"
           " PGC = [ FP = { domain = \"FP\"; UseGlobalPalette = false; srpIDReference = \"FP\"; PreCommand = "
           "[ j = " +
           JumpAnywhere("Pa") +
           " ] },\n"
           "  M = { domain = \"VMGM\"; entryType = true; UseGlobalPalette = false; srpIDReference = \"M\" "
           "},\n" +
           title("Pa", "t1", "PostCommand = [ j = " + JumpAnywhere("Pb") + " ];") + ",\n" +
           title("Pb", "t2", "") + ",\n" + title("Pc", "t3", "") +
           ",\n"
           "  R = { domain = \"VTSM\"; entryType = true; UseGlobalPalette = false; vtsIDReference = \"V1\"; "
           "srpIDReference = \"R\" } ];\n"
           " VMG = { bpIDFirstPlayReference = \"FP\";\n"
           "  VMGM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ M = { bpIDReference = \"M\"; MenuID = 2 } ] } ] "
           "};\n"
           " VTS = [ V1 = { VTSTT = [ t1 = { }, t2 = { }, t3 = { } ];\n"
           "   VTS_PGCI_SRP = [ Pa = { bpIDReference = \"Pa\" }, Pb = { bpIDReference = \"Pb\" }, Pc = { "
           "bpIDReference = \"Pc\" } ];\n"
           "   VTSM = { VTSM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ R = { bpIDReference = \"R\"; MenuID = "
           "3 } "
           "] } ] } } ] }";
}

// The navigation structure step of a build: remote-control menus, jump-anywhere end actions and jumps,
// the title-set dispatchers; then the volume, the tables and the files, navigation files and VOBs.
struct NavigationDisc {
    tableproject::VideoFacts facts;
    tableproject::Project project;
    std::unique_ptr<tablesvolume::DrivenBuilders> builders;
    ifodisc::TempFolder folder;

    explicit NavigationDisc(const std::string& text = NavigationDiscText(),
                            const std::vector<std::string>& playing = {"M", "R", "Pa", "Pb"})
        : project(text) {
        RemoteCommandPlanner remote;
        remote.Prepare(project.root);
        remote.Fill(project.root);
        remote.Emit(project.root);
        JumpAnywhereResolver resolver(project.root);
        resolver.EmitEndActionDispatchers();
        resolver.ResolveAll();
        resolver.EmitTitleSetDispatchers();
        tablesvolume::ChainCells cells;
        for (const std::string& chain : playing) cells[chain] = {tableproject::kTicksPerSecond};
        tablesvolume::MirrorProject(project, cells);
        builders = std::make_unique<tablesvolume::DrivenBuilders>(project.volume);
        tablesvolume::WriteVideoTs(project.volume, folder.Path());
        tablesvolume::WriteVobs(project.volume, folder.Path());
    }
};

using videots::ByValue;

// A command word as stored, most significant byte first.
uint64_t NavigationWord(const vm_cmd_t& command) {
    uint64_t word = 0;
    for (const uint8_t byte : command.bytes) word = (word << 8) | byte;
    return word;
}

TEST(GeneratedNavigationOutside, DvdunauthorShowsDispatchersAndTrampolines) {
    ASSERT_TRUE(ifodisc::ToolPresent("dvdunauthor")) << "dvdunauthor (dvdauthor) is not installed";
    NavigationDisc disc;
    int status = -1;
    std::string errors;
    const std::string xml = tablesvolume::Decompiled(disc.folder.Path() / "VIDEO_TS", status, errors);
    ASSERT_EQ(status, 0) << errors;
    tablesvolume::ExpectFragments(
        xml,
        {// The manager's trampolines: the jump number into register 15, then title set 1's root menu.
         "<!-- Menu 2/3 --> <pgc> <subpicture present=\"no\"/> <pre> g15 = 2; jump titleset 1 menu entry "
         "root; <!-- title=1 --> </pre> </pgc> <!-- Menu 3/3 --> <pgc> <subpicture present=\"no\"/> <pre> "
         "g15 = 1; jump titleset 1 menu entry root; <!-- title=1 --> </pre>",
         // The root menu links to the title set's dispatcher (its menu 3) while a jump is pending.
         "<pgc entry=\"root\"> <subpicture present=\"no\"/> <pre> if (g15 ge 1) { jump pgc 3; } </pre>",
         // The audio key's menu reads the title number and dispatches to each title's commands.
         "<pgc entry=\"audio\"> <subpicture present=\"no\"/> <pre> g15 = s4; g15 = g15 and 127; g15 = "
         "g15 / 1; if (g15 ge 2) { goto l7; } g15 = 0; g1 = 100; l7: g15 = 0; g1 = 100; </pre>",
         // The dispatcher: jump 1 (from title 1) goes to title 2, jump 2 to title 1, register 15 cleared.
         "<pre> if (g15 ge 2) { goto l4; } g15 = 0; jump title 2; l4: g15 = 0; jump title 1; </pre>",
         // Title to title: a call of the trampoline that stores the other title's jump number.
         "<!-- Title 1/2 --> <pgc> <pre> call vmgm menu 3 resume 1; </pre>",
         "<!-- Title 2/2 --> <pgc> <pre> call vmgm menu 2 resume 1; </pre>"});
}

// libdvdread reads the generated chains where the tables put them, in tables that agree with each other:
// three manager menus (the title menu and two trampolines), three title-set menus (root, audio, dispatcher)
// with their command counts.
TEST(GeneratedNavigationOutside, LibdvdreadReadsTheGeneratedChains) {
    NavigationDisc disc;
    EXPECT_EQ(videots::TableProblems(disc.folder.Path()), "");
    videots::Reader reader(disc.folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    {
        videots::Reader::Ifo vmg = reader.Open(0);
        ASSERT_NE(vmg, nullptr) << reader.log;
        ASSERT_NE(vmg->pgci_ut, nullptr);
        ASSERT_EQ(ByValue(vmg->pgci_ut->nr_of_lus), 1u);
        const pgcit_t* menus = vmg->pgci_ut->lu[0].pgcit;
        ASSERT_EQ(ByValue(menus->nr_of_pgci_srp), 3u);
        EXPECT_EQ(ByValue(menus->pgci_srp[0].entry_id), 0x82u);
        const uint64_t pre[] = {0, 2, 2};
        for (int k = 0; k < 3; ++k) {
            const pgc_t* chain = menus->pgci_srp[k].pgc;
            const pgc_command_tbl_t* commands = chain->command_tbl;
            EXPECT_EQ(commands == nullptr ? 0u : ByValue(commands->nr_of_pre), pre[k]) << k;
        }
        // The trampolines' first words: g15 = 2 and g15 = 1.
        EXPECT_EQ(NavigationWord(menus->pgci_srp[1].pgc->command_tbl->pre_cmds[0]), 0x7100000F00020000ULL);
        EXPECT_EQ(NavigationWord(menus->pgci_srp[2].pgc->command_tbl->pre_cmds[0]), 0x7100000F00010000ULL);
        ASSERT_NE(vmg->tt_srpt, nullptr);
        EXPECT_EQ(ByValue(vmg->tt_srpt->nr_of_srpts), 2u);
    }
    {
        videots::Reader::Ifo vts = reader.Open(1);
        ASSERT_NE(vts, nullptr) << reader.log;
        ASSERT_NE(vts->pgci_ut, nullptr);
        EXPECT_EQ(ByValue(vts->pgci_ut->lu[0].exists), 0xA0u); // root and audio menus
        const pgcit_t* menus = vts->pgci_ut->lu[0].pgcit;
        ASSERT_EQ(ByValue(menus->nr_of_pgci_srp), 3u);
        const uint64_t entries[] = {0x83, 0x85, 0x00};
        const uint64_t pre[] = {1, 8, 5};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(ByValue(menus->pgci_srp[k].entry_id), entries[k]) << k;
            const pgc_t* chain = menus->pgci_srp[k].pgc;
            const pgc_command_tbl_t* commands = chain->command_tbl;
            ASSERT_NE(commands, nullptr) << k;
            EXPECT_EQ(ByValue(commands->nr_of_pre), pre[k]) << k;
        }
        // The dispatcher's words, from the command tables: if (g15 >= 2) goto 4; g15 = 0; JumpVTS_TT 2;
        // g15 = 0; JumpVTS_TT 1.
        const uint64_t words[] = {0x00C1000F00020004ULL, 0x7100000F00000000ULL, 0x3003000000020000ULL,
                                  0x7100000F00000000ULL, 0x3003000000010000ULL};
        const pgc_command_tbl_t* dispatcher = menus->pgci_srp[2].pgc->command_tbl;
        for (int k = 0; k < 5; ++k) EXPECT_EQ(NavigationWord(dispatcher->pre_cmds[k]), words[k]) << k;
        ASSERT_NE(vts->vts_pgcit, nullptr);
        ASSERT_EQ(ByValue(vts->vts_pgcit->nr_of_pgci_srp), 2u);
    }
    EXPECT_FALSE(reader.ChecksFailed()) << reader.log;
}

// What libdvdnav did on a run: the titles it played cells of, in order (a title once per visit), the
// blocks it handed out, and what went wrong ("" after a stop).
struct NavigationRun {
    std::vector<int32_t> titles;
    int blocks = 0;
    std::string error;
};

constexpr int kNavigationSteps = 20000; // libdvdnav events before the run counts as hung

// Plays the folder from first play until libdvdnav stops. With `audioKeyInTitle`, the audio menu key is
// pressed once at the first navigation pack of that title.
NavigationRun PlayNavigation(const std::filesystem::path& folder, int32_t audioKeyInTitle = 0) {
    NavigationRun run;
    bool pressed = false;
    std::string keyError;
    run.error = dvdnavplay::Play(folder, kNavigationSteps, [&](dvdnav_t* nav, int event, const uint8_t*) {
        if (event == DVDNAV_NAV_PACKET || event == DVDNAV_BLOCK_OK) ++run.blocks;
        const int32_t title = dvdnavplay::CurrentTitle(nav);
        if (event == DVDNAV_NAV_PACKET && !pressed && audioKeyInTitle > 0 && title == audioKeyInTitle) {
            pressed = true;
            if (dvdnav_menu_call(nav, DVD_MENU_Audio) != DVDNAV_STATUS_OK)
                keyError = dvdnav_err_to_string(nav);
        }
        if (event == DVDNAV_CELL_CHANGE && title > 0 && (run.titles.empty() || run.titles.back() != title))
            run.titles.push_back(title);
    });
    run.error += keyError;
    return run;
}

// First play jumps to title 1 directly; title 1's jump anywhere at its end goes through the manager's
// trampoline, the root menu's link and the title set's dispatcher to title 2, which ends the play. Each
// title plays its one cell of 4 sectors; the menus on the way play none.
TEST(GeneratedNavigationOutside, LibdvdnavFollowsAJumpAnywhereToItsTitle) {
    NavigationDisc disc(NavigationRunText(), {"M", "R", "Pa", "Pb", "Pc"});
    EXPECT_EQ(videots::TableProblems(disc.folder.Path()), "");
    int status = -1;
    std::string errors;
    // The run goes the indirect way: title 1 calls the trampoline, which enters the root menu.
    tablesvolume::ExpectFragments(
        tablesvolume::Decompiled(disc.folder.Path() / "VIDEO_TS", status, errors),
        {"<post> call vmgm menu 2 resume 1; </post>",
         "<pre> g15 = 1; jump titleset 1 menu entry root; <!-- title=1 --> </pre>",
         "<!-- Menu 3/3 --> <pgc> <subpicture present=\"no\"/> <pre> g15 = 0; jump title 2; </pre>"});
    EXPECT_EQ(status, 0) << errors;
    const NavigationRun run = PlayNavigation(disc.folder.Path());
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.titles, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(run.blocks, 2 * static_cast<int>(tablesvolume::kVobuSectors));
}

// The audio key pressed in title 1 enters the title set's audio menu, which reads the title number and
// dispatches to the project's audio command: a jump to title 3, which ends the play.
TEST(GeneratedNavigationOutside, LibdvdnavFollowsTheAudioKeyToItsTitle) {
    NavigationDisc disc(NavigationRunText(), {"M", "R", "Pa", "Pb", "Pc"});
    const NavigationRun run = PlayNavigation(disc.folder.Path(), 1);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.titles, (std::vector<int32_t>{1, 3}));
}

} // namespace
