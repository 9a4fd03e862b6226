// Command tables, program maps and highlight records of a project's program chains: table sizes and
// end addresses, the compiled words in their places, the program map's first cells, and the highlight
// record's general part, colour sets and button slots with each button's compiled command.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/NavNodes.h"
#include "dvd/ifo/CommandTables.h"
#include "dvd/ifo/PGCInfo.h"
#include "dvd/ifo/tests/CompilerProject.h"
#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/HighlightKeys.h"

namespace {

// A command element with the components given.
std::string CmdTablesCommand(const std::string& name, const std::string& components) {
    // The stored word 99 and isCompiled = false mark the command as not yet compiled. No expected
    // word in the tests is 99, so a stored word copied through without compiling would show up.
    return name + " = { command = 99ULL; isCompiled = false; components = { " + components + " } }";
}

std::string CmdTablesGoTo(const std::string& name, int line) {
    // The line lands in commandNum, and each goto in the project that a test looks for has its own
    // line. A word found in the wrong place therefore tells which command it came from.
    return CmdTablesCommand(name,
                            "commandType = 1; specificCommand = 1; commandNum = " + std::to_string(line));
}

// Words of the goto and break commands: 00 01 .. line, 00 02 ...
uint64_t CmdTablesGoToWord(uint64_t line) {
    // The line is or-ed into the low bits, so it must stay small enough not to touch the 00 01 at
    // the top; the tests use lines up to 36.
    return 0x0001000000000000ull | line;
}
constexpr uint64_t kCmdTablesBreakWord = 0x0002000000000000ull;

// Button actions b5 to b36: action p runs goto p.
std::string CmdTablesMoreActions() {
    // Each element brings its own leading comma, so the text can only be appended after an
    // existing element: CmdTablesProject puts it right behind b4.
    std::string text;
    for (int p = 5; p <= 36; ++p) {
        const std::string n = std::to_string(p);
        text += ",\n      b" + n + " = { Command = [ " + CmdTablesGoTo("k" + n, p) + " ] }";
    }
    return text;
}

// Title set V1 with title chains Pa (2 pre-commands; entry points e1 with one cell command, e2 with
// none, e3 with three), Pb (no command at all) and Pc (its second pre-command cannot be built), and the
// menu chain Pm, whose highlight segment has 36 button actions: goto 1 (then goto 30), goto 2, a link
// to Pm, break, then goto p for action p.
std::string CmdTablesProject() {
    // The ID references must match the names in the VTS part at the end of the text: Pa names V1,
    // t1 and s1, and s1 points back at Pa. Changing a name on one side alone breaks that link.
    return "DR = { PGC = [\n"
           "  Pa = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t1\";\n"
           "    srpIDReference = \"s1\"; PreCommand = [ " +
           CmdTablesGoTo("a1", 3) + ", " + CmdTablesCommand("a2", "commandType = 1; specificCommand = 2") +
           " ];\n"
           "    entryPoint = [ e1 = { isPTT = true; bPointType = \"PGENTRY\"; CellCommand = [ " +
           CmdTablesGoTo("x1", 5) +
           " ] },\n"
           "      e2 = { bPointType = \"JUMPPT\" },\n"
           "      e3 = { isPTT = true; bPointType = \"PGENTRY\"; CellCommand = [ " +
           CmdTablesGoTo("y1", 7) + ", " + CmdTablesGoTo("y2", 8) + ", " + CmdTablesGoTo("y3", 9) +
           " ] } ] },\n"
           "  Pb = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t2\"; srpIDReference = "
           "\"s2\";\n"
           "    entryPoint = [ f1 = { isPTT = true; bPointType = \"PGENTRY\" } ] },\n"
           "  Pc = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t2\"; srpIDReference = "
           "\"s3\";\n"
           "    PreCommand = [ " +
           CmdTablesGoTo("c1", 2) + ", " + CmdTablesCommand("c2", "commandType = 1; specificCommand = 4") +
           ", " + CmdTablesGoTo("c3", 4) +
           " ] },\n"
           "  Pm = { domain = \"VTSM\"; vtsIDReference = \"V1\"; srpIDReference = \"m2\";\n"
           "    track = [ h = { trackType = \"HILITE\"; Stream = [ s = { buttons = [\n"
           "      b1 = { Command = [ " +
           CmdTablesGoTo("k1", 1) + ", " + CmdTablesGoTo("k1b", 30) +
           " ] },\n"
           "      b2 = { Command = [ " +
           CmdTablesGoTo("k2", 2) +
           " ] },\n"
           "      b3 = { Command = [ " +
           CmdTablesCommand("k3", "commandType = 2; specificCommand = 4; mainDestination = \"Pm\"") +
           " ] },\n"
           "      b4 = { Command = [ " +
           CmdTablesCommand("k4", "commandType = 1; specificCommand = 2") + " ] }" + CmdTablesMoreActions() +
           " ] } ] } ] } ];\n"
           " VTS = [ V0 = { VTSTT = [ t0 = { } ] },\n"
           "   V1 = { VTSTT = [ t1 = { }, t2 = { } ];\n"
           "     VTS_PGCI_SRP = [ s1 = { bpIDReference = \"Pa\" }, s2 = { bpIDReference = \"Pb\" },\n"
           "       s3 = { bpIDReference = \"Pc\" } ];\n"
           "     VTSM = { VTSM_LU = [ L1 = { LCD = 25966; LU_PGCI_SRP = [ m1 = { bpIDReference = \"Pm\" },\n"
           "       m2 = { bpIDReference = \"Pm\" } ] } ] } } ] }";
}

// A fresh program chain record, bound in its own storage and cleared.
class CmdTablesRecord {
public:
    CmdTablesRecord() {
        pgci.Bind(nullptr, nullptr);
        pgci.Clear();
    }
    PGCI pgci;
};

// Writes the record as it stands. Tests that check header counts call Layout on the chain record
// first.
std::string CmdTablesBytes(BSPMolecule& record) {
    std::ostringstream out;
    record.Write(out, false);
    return out.str();
}

std::string CmdTablesHex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        // The cast to an unsigned byte comes before the shift because char may be signed: 0xFF
        // would otherwise be -1 and index before the digits.
        const auto b = static_cast<uint8_t>(c);
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// GoogleTest builds a new fixture for each test, so every test starts with uncompiled commands and
// a cleared record.
class CommandTables : public ::testing::Test {
protected:
    compilerproject::Project project{CmdTablesProject()};
    CmdTablesRecord record;
};

// Pa has 2 pre-commands, and e1 and e3 count one cell command each although e3 holds three; e2
// counts none. That makes 8 header bytes plus 4 commands of 8 bytes, 40 in all, and the end
// address 39 (hex 27) is the offset of the last byte.
TEST_F(CommandTables, SizedTableCountsOneCellCommandPerEntryPointWithCommands) {
    PGCEditor pa = project.Chain("Pa");
    SizeCommandTable(record.pgci, pa);
    // ASSERT rather than EXPECT, since the next line indexes the vector and must not run when it
    // is empty.
    ASSERT_EQ(record.pgci.commands.size(), 1u);
    PGC_CMDT& table = record.pgci.commands[0];
    EXPECT_EQ(table.preCommands.size(), 2u);
    EXPECT_EQ(table.postCommands.size(), 0u);
    EXPECT_EQ(table.cellCommands.size(), 2u);
    EXPECT_EQ(table.info.end.Get(), 39u);
    // Sizing only makes room: the slot is zero, not the 99 stored in the project, until
    // CompileCommandTable fills it.
    EXPECT_EQ(table.cellCommands[1].command.Get64(), 0u);

    // Laid out, the header holds the counts 2, 0, 2 and the end address; 4 zero words follow.
    record.pgci.Layout(0, nullptr);
    EXPECT_EQ(CmdTablesHex(CmdTablesBytes(table).substr(0, 8)), "00 02 00 00 00 02 00 27");
    EXPECT_EQ(CmdTablesBytes(table).size(), 8u + 4 * 8);
}

TEST_F(CommandTables, ChainWithoutCommandsGetsNoTable) {
    PGCEditor pb = project.Chain("Pb");
    SizeCommandTable(record.pgci, pb);
    EXPECT_TRUE(record.pgci.commands.empty());
    CompileCommandTable(project.volume, record.pgci, pb); // nothing to compile into
    EXPECT_TRUE(record.pgci.commands.empty());
    record.pgci.Layout(0, nullptr);
    // A start address of 0 stands for the absent table, even after Layout.
    EXPECT_EQ(record.pgci.general.commandsStart.Get(), 0u);
}

TEST_F(CommandTables, CompiledWordsGoToTheirPlacesAndAnEntryPointGivesItsFirstCommand) {
    PGCEditor pa = project.Chain("Pa");
    SizeCommandTable(record.pgci, pa);
    CompileCommandTable(project.volume, record.pgci, pa);
    PGC_CMDT& table = record.pgci.commands[0];
    EXPECT_EQ(table.preCommands[0].command.Get64(), CmdTablesGoToWord(3));
    EXPECT_EQ(table.preCommands[1].command.Get64(), kCmdTablesBreakWord);
    EXPECT_EQ(table.cellCommands[0].command.Get64(), CmdTablesGoToWord(5));
    // e2 has no command and takes no slot, so the first command of e3 is cell command 2 of the
    // table, not 3.
    EXPECT_EQ(table.cellCommands[1].command.Get64(), CmdTablesGoToWord(7));
    // The other cell commands of e3 are not compiled.
    EXPECT_FALSE(
        compilerproject::IsCompiled(pa.GetEntryPointArray().GetAt(2).GetCellCommandArray().GetAt(1)));

    record.pgci.Layout(0, nullptr);
    // Offset 8 is the first word after the header. Offset 32 is 8 + 3 * 8, the fourth word, which
    // is the second cell command behind two pre-commands and one cell command.
    EXPECT_EQ(CmdTablesHex(CmdTablesBytes(table).substr(8, 8)), "00 01 00 00 00 00 00 03");
    EXPECT_EQ(CmdTablesHex(CmdTablesBytes(table).substr(32, 8)), "00 01 00 00 00 00 00 07");
}

TEST_F(CommandTables, CompilerErrorEndsTheStepAndKeepsTheWordsBeforeIt) {
    PGCEditor pc = project.Chain("Pc");
    SizeCommandTable(record.pgci, pc);
    try {
        CompileCommandTable(project.volume, record.pgci, pc);
        // FAIL records the failure and returns from the test, so the checks after the catch run
        // only when the expected error came.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The text ends in a space, which the comparison includes.
        EXPECT_STREQ(error.what(), "Command Builder error : goTo ");
    }
    PGC_CMDT& table = record.pgci.commands[0];
    EXPECT_EQ(table.preCommands[0].command.Get64(), CmdTablesGoToWord(2));
    EXPECT_EQ(table.preCommands[1].command.Get64(), 0u);
    // c3 is a valid goto 4, yet its slot stays zero: the error at c2 leaves the loop before c3 is
    // reached.
    EXPECT_EQ(table.preCommands[2].command.Get64(), 0u);
}

// The programs have 2, 3 and 1 cells, so their first cells are 1, then 1 + 2 = 3, then 3 + 3 = 6.
TEST(CommandTablesProgramMap, FirstCellOfEachProgramFollowsTheCellsBeforeIt) {
    CmdTablesRecord record;
    CPGCNode node;
    for (const int cells : {2, 3, 1}) {
        CPGNode& program = node.AppendPG();
        for (int c = 0; c < cells; ++c) program.AppendCell();
    }
    SizeProgramMap(record.pgci, node);
    ASSERT_EQ(record.pgci.programMap.size(), 1u);
    PGC_PGMAP& map = record.pgci.programMap[0];
    ASSERT_EQ(map.entries.size(), 3u);
    EXPECT_EQ(map.entries[0].cell.Get(), 1u);
    EXPECT_EQ(map.entries[1].cell.Get(), 3u);
    EXPECT_EQ(map.entries[2].cell.Get(), 6u);
    record.pgci.Layout(0, nullptr);
    EXPECT_EQ(record.pgci.general.count.programs.Get(), 3u);
    // Three one-byte entries are written as four bytes, the last one zero, while the program count
    // stays 3.
    EXPECT_EQ(CmdTablesHex(CmdTablesBytes(map)), "01 03 06 00");

    // A second record is used because the first already holds a map; a chain node without programs
    // must add none.
    CmdTablesRecord empty;
    SizeProgramMap(empty.pgci, CPGCNode());
    EXPECT_TRUE(empty.pgci.programMap.empty());
}

// ---- Highlight records

// Bytes of button slot s (from 1) of a written record.
std::string CmdTablesSlot(const std::string& record, std::size_t s) {
    // A record is 22 bytes of general part, 24 bytes of colour sets (3 of 8 bytes) and 36 slots of
    // 18 bytes, 694 in all. Slot 19 thus starts at 46 + 18 * 18 = 370. Slots count from 1; 0 would
    // read into the colour sets.
    return record.substr(22 + 24 + (s - 1) * 18, 18);
}

// Highlight settings in a stream-file tree of their own, and the button actions of Pm's segment.
class CommandTablesHighlight : public CommandTables {
protected:
    void SetUp() override {
        // The schema is bound to the tree node before an editor is placed on it, and settings then
        // refers into that same tree, so later changes through settings are what Fill reads.
        Stream::HLIParamsEditorBase::kSchema.BindSchema(params.AsMultiNode(), 0);
        Stream::HLIParamsEditor editor(EditorLocator{params.AsMultiNode(), root->AsMultiNode(), {}, nullptr});
        editor.GetHLI(settings);
        pm = project.Chain("Pm");
        actions = pm.GetTrackAt(0).GetSegmentAt(0).GetButtonsArray();
    }
    // Call this before AddButtons, which reads the group count back from the settings to know how
    // many groups to fill in.
    void SetGroups(uint32_t groups) {
        StdFieldEditor<uint32_t>(settings, Stream::HLIKeys::nButtonGroups).Set(groups);
    }
    // `count` buttons in each group; button p of group g spans columns 10 g + p to 100 g + p.
    void AddButtons(uint32_t count) {
        // AddButton runs once per button number, not once per group; the loop below then finds
        // button p in every group.
        for (uint32_t p = 1; p <= count; ++p) settings.AddButton("");
        for (uint32_t g = 1; g <= settings.GetNButtonGroups(); ++g) {
            for (uint32_t p = 1; p <= count; ++p) {
                Stream::HLIButtonEditor button = settings.GetButton(int32_t(p), int32_t(g));
                button.SetLeft(10 * g + p);
                button.SetRight(100 * g + p);
                button.SetTop(20 + p);
                button.SetBottom(40 + p);
                // The colour number equals the group, so a slot filled from the wrong group
                // differs in colour as well as in columns.
                StdFieldEditor<uint32_t>(button, Stream::HLIButtonKeys::buttonColor).Set(g);
            }
        }
    }
    // When FillHighlight throws, the partial output is lost with the local stream. A test that
    // must inspect it calls FillHighlight with a stream of its own.
    std::string Fill() {
        std::ostringstream out;
        FillHighlight(project.volume, settings, pm, actions, out);
        return out.str();
    }

    // root must stay declared before params: params is a reference to a node inside the tree that
    // root holds, and members are initialised in declaration order.
    NodePtr root{new AVTree(InternName("StreamFile"))};
    AVTree& params = *root->AsMultiNode()->AddChild(new AVTree(InternName("HLIParams"))).AsTree();
    Stream::HLIEditor settings;
    PGCEditor pm;
    ButtonActionArray actions;
};

// Two groups share the 36 slots, 18 each, so group 2 begins at slot 19 whatever the number of
// buttons in use.
TEST_F(CommandTablesHighlight, TwoGroupsFillSlotsOneToFourAndNineteenToTwentyTwo) {
    SetGroups(2);
    AddButtons(4);
    const std::string bytes = Fill();
    ASSERT_EQ(bytes.size(), 694u);
    // General part: 2 groups, 4 buttons.
    EXPECT_EQ(static_cast<uint8_t>(bytes[14]) >> 4, 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[17]), 4);
    for (std::size_t s = 1; s <= 36; ++s) {
        const std::string slot = CmdTablesSlot(bytes, s);
        const bool used = (s >= 1 && s <= 4) || (s >= 19 && s <= 22);
        // The comparison runs both ways: a used slot must hold something, and an unused one must
        // be all zeros.
        EXPECT_EQ(slot == std::string(18, '\0'), !used) << "slot " << s;
    }
    // Slot 19 is button 1 of group 2: colour set 2, columns 21 to 201, lines 21 to 41; neighbours
    // 0 become the button itself; the command of the first action, its first command only.
    EXPECT_EQ(CmdTablesHex(CmdTablesSlot(bytes, 19)),
              "81 50 C9 01 50 29 01 01 01 01 00 01 00 00 00 00 00 01");
    // Slot 4 is button 4 of group 1 and slot 22 the same button of group 2; both carry the break
    // command, since the groups share one list of actions.
    EXPECT_EQ(CmdTablesHex(CmdTablesSlot(bytes, 4).substr(6)), "04 04 04 04 00 02 00 00 00 00 00 00");
    EXPECT_EQ(CmdTablesHex(CmdTablesSlot(bytes, 22).substr(10)), "00 02 00 00 00 00 00 00");
    // Both m1 and m2 point at Pm, and the word ends in 2, the position of m2, which Pm names as
    // its own search pointer.
    EXPECT_EQ(CmdTablesHex(CmdTablesSlot(bytes, 3).substr(10)), "20 04 00 00 00 00 00 02");
}

TEST_F(CommandTablesHighlight, TimesNeighboursColoursAndCountsFromTheSettings) {
    SetGroups(1);
    AddButtons(2);
    // Times are written in 90 kHz ticks: 1.5 s is 135000, hex 00 02 0F 58 at byte 2. The duration
    // -1 becomes all ones, and 0.00001 s is 0.9 tick, rounded to 1.
    StdFieldEditor<double>(settings, Stream::HLIKeys::time).Set(1.5);
    settings.SetDuration(-1.0);
    settings.SetSelectDuration(0.00001); // rounds to 1 tick
    settings.SetButtonOffset(3);
    settings.SetForceSelect(2);
    Stream::HLIButtonEditor first = settings.GetButton(1, 1);
    first.SetUpperButton(40);
    first.SetLowerButton(2);
    first.SetLeftButton(36);
    first.SetRightButton(37);
    first.SetSelectionAction(true);
    Stream::HLIButtonColorEditor set2 = settings.GetColorSet(2);
    Stream::HLIColorEditor colors;
    // The values are written in the reverse of the argument order, four bits each: 4, 3, 2, 1
    // gives the bytes 12 34, and D, C, B, A gives AB CD.
    set2.GetSelectionColor(colors).SetValues(4, 3, 2, 1); // back, pattern, e1, e2
    set2.GetActionContrast(colors).SetValues(0xD, 0xC, 0xB, 0xA);

    const std::string bytes = Fill();
    EXPECT_EQ(CmdTablesHex(bytes.substr(0, 22)),
              "00 00 00 02 0F 58 FF FF FF FF 00 00 00 01 10 00 03 02 02 00 02 00");
    // Colour set 2: selection colours e2 e1 pattern background, then the action contrasts last.
    EXPECT_EQ(CmdTablesHex(bytes.substr(22 + 8, 8)), "12 34 00 00 00 00 AB CD");
    // Upper 40 and right 37 are out of range: the button itself; 36 is kept; auto action set.
    EXPECT_EQ(CmdTablesHex(CmdTablesSlot(bytes, 1).substr(0, 10)), "40 B0 65 41 50 29 01 02 24 01");
}

TEST_F(CommandTablesHighlight, EachGroupsShareOfTheSlotsCanBeFilled) {
    for (const uint32_t groups : {1u, 2u, 3u}) {
        SetGroups(groups);
        AddButtons(36 / groups);
        const std::string bytes = Fill();
        ASSERT_EQ(bytes.size(), 694u);
        for (std::size_t s = 1; s <= 36; ++s) {
            // Turns a slot into the button number within its group. With 2 groups, slot 19 gives
            // 18 % 18 + 1 = 1; with 3 groups, slot 13 gives 12 % 12 + 1 = 1.
            const uint64_t p = (s - 1) % (36 / groups) + 1;
            const std::string word = CmdTablesHex(CmdTablesSlot(bytes, s).substr(10));
            // Buttons 3 and 4 are left out because their actions are a link and a break; all
            // others run the goto of their own number.
            if (p == 1 || p == 2 || p >= 5) {
                // The explicit length 7 is needed: without it the string would end at its first
                // zero byte and be empty.
                EXPECT_EQ(word, CmdTablesHex(std::string("\0\x01\0\0\0\0\0", 7) + char(p)))
                    << groups << " groups, slot " << s;
            }
        }
        // The settings are reused by the next round, so the count and the buttons of all three
        // possible groups are emptied; leftovers would mix with the buttons that AddButtons adds.
        settings.SetButtonCount(0);
        for (int32_t g = 1; g <= 3; ++g) {
            Stream::HLIButtonArray buttons = settings.GetButtons(g);
            while (buttons.GetCount() > 0) buttons.Erase(0);
        }
    }
}

TEST_F(CommandTablesHighlight, ButtonsTheSettingsDoNotHoldRaiseTheEditorsError) {
    SetGroups(1);
    AddButtons(4);
    // The count now claims a fifth button while only four exist, so the lookup of button 5 fails.
    // Any exception type is accepted.
    settings.SetButtonCount(5);
    EXPECT_ANY_THROW(Fill());
}

TEST_F(CommandTablesHighlight, MoreButtonsThanTheGroupsShareOrMoreThanThreeGroupsAreRefused) {
    struct Case {
        uint32_t groups, count;
    };
    // The limits are 36, 18 and 12 buttons for 1, 2 and 3 groups, so 37, 19 and 13 are each one
    // too many. Four groups are refused even with a single button.
    for (const Case c : {Case{2, 19}, Case{3, 13}, Case{1, 37}, Case{4, 1}, Case{3, 63}}) {
        SetGroups(c.groups);
        settings.SetButtonCount(c.count);
        std::ostringstream out;
        EXPECT_THROW(FillHighlight(project.volume, settings, pm, actions, out), std::runtime_error)
            << c.groups << " groups, " << c.count << " buttons";
        // The refusal comes before the first byte is written, so the caller's stream holds no
        // partial record.
        EXPECT_TRUE(out.str().empty());
    }
    // A time the 32-bit field cannot hold is refused too.
    SetGroups(1);
    settings.SetButtonCount(0);
    // Only -1 is known from the tests above to be accepted as a negative duration; -2 is refused.
    settings.SetDuration(-2.0);
    EXPECT_THROW(Fill(), std::runtime_error);
    // At 90000 ticks a second, 47721.86 s is 4294967400 ticks, just above the 32-bit maximum of
    // 4294967295; 47721.85 s is 4294966500 and fits.
    settings.SetDuration(47721.86);
    EXPECT_THROW(Fill(), std::runtime_error);
    settings.SetDuration(47721.85);
    EXPECT_EQ(Fill().size(), 694u);
}

TEST_F(CommandTablesHighlight, NoButtonsWritesTheGeneralPartOnly) {
    SetGroups(3);
    const std::string bytes = Fill();
    ASSERT_EQ(bytes.size(), 694u);
    // The size does not shrink without buttons: the 36 slots, 648 bytes from offset 46, are
    // written as zeros.
    EXPECT_EQ(bytes.substr(46), std::string(648, '\0'));
}

// ---- The highlight stream

class CommandTablesStream : public streamobj::FilesTest {
protected:
    void SetUp() override {
        // An override replaces the base SetUp, so it is called explicitly, before Folder and File
        // are used.
        FilesTest::SetUp();
        summary_.AddStream(1, 0x50000, "menu");
        summary_.AddStream(2, 0x40000, "menu");
        session_ = streamobj::MakeSession(summary_, Folder());
        session_->Open(FileSpec(File("menu.ses")));
    }
    // The method shares its name with the Stream namespace. Stream::HLIEditor in the tests still
    // works because the lookup of a name before :: ignores functions.
    DVDStream Stream(uint32_t id) {
        DVDStream out;
        session_->GetStreamByUniqueID(session_, id, out);
        return out;
    }

    streamobj::Summary summary_;
    CountedPtr<DVDBaseSession> session_;
    compilerproject::Project project{CmdTablesProject()};
};

TEST_F(CommandTablesStream, WriteHighlightSavesTheSessionAndClearsTheUnitSize) {
    DVDStream stream = Stream(1);
    // The size is set to a non-zero value first, so that the 0 checked at the end can only come
    // from WriteHighlight.
    stream.GetStreamInfo().SetAUInfoSize(694);
    // A cast to a reference throws std::bad_cast when the parameters are of another type, which
    // ends the test at this line.
    auto& params = dynamic_cast<Stream::HLIParamsEditor&>(stream.GetEncoderParams());
    Stream::HLIEditor settings;
    params.GetHLI(settings);
    settings.SetButtonCount(0);
    StdFieldEditor<double>(settings, Stream::HLIKeys::time).Set(2.0);
    PGCEditor pm = project.Chain("Pm");
    ButtonActionArray actions = pm.GetTrackAt(0).GetSegmentAt(0).GetButtonsArray();

    std::ostringstream out;
    WriteHighlight(project.volume, stream, pm, actions, out);
    ASSERT_EQ(out.str().size(), 694u);
    // Bytes 2 to 5 hold the start time: 2.0 s * 90000 = 180000, hex 2BF20.
    EXPECT_EQ(CmdTablesHex(out.str().substr(2, 4)), "00 02 BF 20"); // 180000 ticks
    EXPECT_EQ(stream.GetStreamInfo().GetAUInfoSize(), 0u);
    EXPECT_TRUE(Exists(File("menu.ses")));
}

TEST_F(CommandTablesStream, WriteHighlightRefusesAStreamWithoutHighlightParameters) {
    DVDStream stream = Stream(2);
    stream.GetStreamInfo().SetAUInfoSize(10);
    PGCEditor pm = project.Chain("Pm");
    ButtonActionArray actions = pm.GetTrackAt(0).GetSegmentAt(0).GetButtonsArray();
    std::ostringstream out;
    try {
        WriteHighlight(project.volume, stream, pm, actions, out);
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), FourCharCode("KVer"));
        EXPECT_EQ(error.GetError(), 1);
    }
    EXPECT_TRUE(out.str().empty());
    // The size is still 10 and nothing was written, so the parameter check comes before both the
    // output and the clearing of the unit size.
    EXPECT_EQ(stream.GetStreamInfo().GetAUInfoSize(), 10u);
}

} // namespace
