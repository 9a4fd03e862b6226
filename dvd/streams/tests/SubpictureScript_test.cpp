// Subpicture command scripts: the writer's lines, delays and sizes, and the compiler's sequence tables and
// refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/streams/subpicture/SubpictureCoder.h"
#include "dvd/streams/subpicture/SubpictureCompiler.h"
#include "dvd/streams/subpicture/SubpictureScript.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

using Stream::DataEditor;
using Stream::SPUParamsEditor;
using ScriptBytes = std::vector<uint8_t>;

// A stream file's "SPUParams" node with entries added through the schema's editors.
class ScriptParams : public ::testing::Test {
protected:
    // Each call adds a node with its own number, "SPUParams0", then "SPUParams1", under the same
    // root, so one test can hold several independent sets of parameters. The schema is bound to
    // the node before the editor is built on it.
    SPUParamsEditor Params() {
        const std::string name = "SPUParams" + std::to_string(made++);
        AVTreeMultiNode* node =
            root->AsMultiNode()->AddChild(new AVTree(InternName(name.c_str()))).AsMultiNode();
        Stream::SPUParamsEditorBase::kSchema.BindSchema(node, 0);
        return SPUParamsEditor(EditorLocator{node, root->AsMultiNode(), accessor, nullptr});
    }
    // The returned editor refers to the entry just appended, so a test goes on to set commands on
    // it. Entries are stored in the order of the calls, not of their times, which the sorting test
    // relies on.
    static DataEditor Add(SPUParamsEditor& params, double seconds) {
        Stream::SPUTracksEditor tracks;
        DataEditor entry;
        params.GetSPUTracks(tracks).AppendData(entry).SetCommandTime(seconds);
        return entry;
    }

    int made = 0;
    NodePtr root{new AVTree(InternName("StreamFile"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    // Members are initialised in the order they are declared, so undoRoot has to stay above
    // accessor, which takes its pointer.
    AVUndoAccessor accessor{undoRoot.Get()};
};

// The start argument is the address given to the first sequence. The bytes come back even when the
// compiler refuses the script, so a test can count what had already been written. A caller that
// cares about refusal must pass a result pointer.
ScriptBytes ScriptCompiled(const std::string& script, uint16_t start, int* result = nullptr) {
    std::istringstream in(script);
    std::ostringstream out;
    const int r = CompileSubpictureScript(in, out, start);
    if (result != nullptr) *result = r;
    const std::string bytes = out.str();
    return ScriptBytes(bytes.begin(), bytes.end());
}

// ---- Writer -------------------------------------------------------------------------------------

TEST_F(ScriptParams, StartAndColourEntryGivesSixLinesAndCompilesToItsCountedSize) {
    SPUParamsEditor params = Params();
    DataEditor entry = Add(params, 0.0);
    entry.SetDisplayCommand(1);
    entry.SetColorValues(0, 1, 2, 3); // back, pat, e1, e2
    std::ostringstream script;
    // The constructor does the whole job: it writes the script to the stream and counts the
    // compiled size. The calls after it just read the outcome.
    MetaAssembler assembler(params, script, true, nullptr);
    // The values stored as back, pat, e1, e2 come out in the order e1, e2, pat, back, so 0, 1, 2,
    // 3 is written as 2, 3, 1, 0. Contrast values change places in the same way.
    EXPECT_EQ(script.str(),
              "// SetDisplayOn\nCMD_START 0\nSTA_DSP\n// SetColor\nSET_COLOR (2, 3, 1, 0)\nCMD_END\n");
    // Nine bytes: 2 for the delay, 2 for the address of the next sequence, 1 for STA_DSP, 3 for
    // SET_COLOR and 1 for the end mark.
    EXPECT_EQ(assembler.CommandAreaSize(), 9);
    EXPECT_EQ(assembler.ErrorFlag(), 0);

    const ScriptBytes table = ScriptCompiled(script.str(), 100);
    // With a single sequence the address field holds the sequence's own address, 100 or 0x64. In
    // the colour bytes the first pair is packed with its second value high (2, 3 gives 0x32), the
    // second pair with its first value high (1, 0 gives 0x10).
    EXPECT_EQ(table, (ScriptBytes{0x00, 0x00, 0x00, 0x64, 0x01, 0x03, 0x32, 0x10, 0xFF}));
}

TEST_F(ScriptParams, EveryCommandKindCompilesToExactlyTheCountedSize) {
    SPUParamsEditor params = Params();
    params.SetPXDWidth(720);
    params.SetPXDHeight(480);
    params.SetPXDTopFieldOffset(0);
    params.SetPXDBottomFieldOffset(1200);
    DataEditor on = Add(params, 0.5);
    on.SetDisplayCommand(0);
    on.SetColorValues(0, 1, 2, 3);
    on.SetContrastValues(0, 15, 15, 15);
    on.SetDisplayAreaValues(0, 0, 479, 719);
    on.SetImageOffsetValue(0);
    // This entry is earlier than the one at 0.5 s although it is added after it. The counted size
    // does not depend on the order.
    Add(params, 0.25).SetDisplayCommand(1);
    Add(params, 3.0).SetDisplayCommand(2);
    std::ostringstream script;
    MetaAssembler assembler(params, script, false, nullptr);
    ASSERT_EQ(assembler.ErrorFlag(), 0);
    // The bracket is the full entry: 4 bytes of delay and address, display 1, colour 3, contrast
    // 3, area 7, image offset 5, end 1, which makes 24. The two entries with a display command
    // alone take 6 each, so the total is 36.
    EXPECT_EQ(assembler.CommandAreaSize(), (4 + 1 + 3 + 3 + 7 + 5 + 1) + 6 + 6);
    // The script counts field offsets from the start of the unit, whose header of two 16-bit
    // numbers takes 4 bytes. Field offsets 0 and 1200 therefore become 4 and 1204.
    EXPECT_NE(script.str().find("SET_DSPXA (4, 1204)\n"), std::string::npos) << script.str();
    EXPECT_NE(script.str().find("SET_CONTR (15, 15, 15, 0)\n"), std::string::npos) << script.str();
    // The area is set as top, left, bottom, right but written as left, right, top, bottom.
    EXPECT_NE(script.str().find("SET_DAREA (0, 719, 0, 479)\n"), std::string::npos) << script.str();
    // Writer and compiler count bytes separately, and this ties them together: a command whose
    // size changes in one must change in the other.
    EXPECT_EQ(ScriptCompiled(script.str(), 300).size(),
              static_cast<std::size_t>(assembler.CommandAreaSize()));
}

TEST_F(ScriptParams, ImageOffsetSkipsTheStartLinesInEachField) {
    // Six lines of 8 pixels, each line a different picture so that coded lengths differ.
    WinPIPixmap pixmap(8, -6, 8);
    for (uint16_t y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) pixmap.GetRowAddress(y)[x] = uint8_t(x < y ? 1 : (x + y) % 4);
    std::vector<uint8_t> pixels(1024);
    uint32_t size = 0;
    std::vector<uint32_t> lines;
    EncodeSubpicturePixels(&pixmap, 0, 0, 0, 0, pixels.data(), uint32_t(pixels.size()), size, lines);
    ASSERT_EQ(lines.size(), 6u);
    SPUParamsEditor params = Params();
    params.SetPXDSize(size);
    params.SetPXDWidth(8);
    params.SetPXDHeight(6);
    params.SetPXDTopFieldOffset(lines[0]);
    params.SetPXDBottomFieldOffset(lines[1]);
    Add(params, 0.0).SetImageOffsetValue(2);
    std::ostringstream script;
    // The coded pixels are passed in because the offsets of later lines depend on how long each
    // earlier line came out. The tests with offset 0, or with no image offset, pass null instead.
    MetaAssembler assembler(params, script, true, pixels.data());
    const std::string expected =
        "SET_DSPXA (" + std::to_string(4 + lines[4]) + ", " + std::to_string(4 + lines[5]) + ")\n";
    EXPECT_NE(script.str().find(expected), std::string::npos) << script.str();
}

TEST(MetaAssemblerDelay, FramesThenDelayUnitsTruncated) {
    struct Case {
        double seconds;
        bool ntsc;
        int32_t delay;
    };
    // One unit is 1024 ticks of the 90 kHz clock. Ten seconds of NTSC is 300 frames at 29.97 per
    // second, or 900900 ticks, and 900900 / 1024 = 879.8 gives 879. Without the step through
    // frames it would be 900000 / 1024 = 878.9 and so 878, which makes this the row that proves
    // the step.
    const Case cases[] = {{1.0, true, 87}, {1.0, false, 87},  {0.0, true, 0},
                          {0.0, false, 0}, {2.0, false, 175}, {10.0, true, 879}};
    for (const Case& c : cases)
        EXPECT_EQ(MetaAssembler::DelayFor(c.seconds, c.ntsc), c.delay)
            << c.seconds << (c.ntsc ? " NTSC" : " PAL");
}

TEST_F(ScriptParams, SequencesSortedByDelayEqualDelaysInStoredOrderEmptyEntryWritesNothing) {
    SPUParamsEditor params = Params();
    // The latest entry is stored first and must come out last. The two entries at 1.0 s share
    // delay 87 and must keep their stored order, so the sort has to be stable.
    Add(params, 2.0).SetDisplayCommand(2);
    Add(params, 1.0).SetDisplayCommand(0);
    Add(params, 1.0).SetDisplayCommand(1);
    Add(params, 0.5); // no flag: an empty sequence
    std::ostringstream script;
    MetaAssembler assembler(params, script, false, nullptr);
    EXPECT_EQ(script.str(), "// SetDisplayOn\nCMD_START 87\nFSTA_DSP\nCMD_END\n"
                            "// SetDisplayOn\nCMD_START 87\nSTA_DSP\nCMD_END\n"
                            "// SetDisplayOff\nCMD_START 175\nSTP_DSP\nCMD_END\n");
    // Three sequences of 6 bytes each. The entry at 0.5 s adds nothing to the count, not even a
    // CMD_START and CMD_END pair.
    EXPECT_EQ(assembler.CommandAreaSize(), 18);

    // When every entry is empty the script is empty too and the area is 0. The compiler refuses an
    // empty script, so a caller has to handle this case before compiling.
    SPUParamsEditor empty = Params();
    Add(empty, 0.0);
    std::ostringstream nothing;
    MetaAssembler none(empty, nothing, true, nullptr);
    EXPECT_EQ(nothing.str(), "");
    EXPECT_EQ(none.CommandAreaSize(), 0);
}

TEST_F(ScriptParams, DisplayAreaChecksInOrderAndWriteNothing) {
    struct Case {
        uint32_t top, left, bottom, right;
        const char* text;
    };
    // Each row removes the fault that the row before reported and keeps the rest: the first is too
    // tall, too wide and odd, the last just odd. The message therefore shows which check runs
    // first. A bottom of 99 passes against a height of 99.
    const Case cases[] = {
        {1, 0, 100, 800, "SPU MetaAssembler: PXD size is shorter than display area."},
        {1, 0, 99, 800, "SPU MetaAssembler: PXD size is narrower than display area."},
        {1, 0, 99, 719, "MetaAssembler: Subpicture display area starts on an odd line"},
    };
    for (const Case& c : cases) {
        SPUParamsEditor params = Params();
        params.SetPXDWidth(720);
        params.SetPXDHeight(99);
        // This entry is valid and sorts before the bad one. The stream must still be empty
        // afterwards, so no text may go out before the later entry has been checked.
        Add(params, 0.0).SetDisplayCommand(1);
        Add(params, 1.0).SetDisplayAreaValues(c.top, c.left, c.bottom, c.right);
        std::ostringstream script;
        try {
            MetaAssembler assembler(params, script, true, nullptr);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetDomain(), kDomainDVD);
            EXPECT_EQ(error.GetError(), -1);
            EXPECT_STREQ(error.what(), c.text);
        }
        EXPECT_EQ(script.str(), "") << c.text;
    }
}

// A buffer that refuses every write.
class ScriptRefusingBuffer : public std::streambuf {
protected:
    // Returning end of file makes the output stream set its badbit on the first character written.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(ScriptParams, RuntimeErrorIsPrintedAndSetsTheFlag) {
    SPUParamsEditor params = Params();
    Add(params, 0.0).SetDisplayCommand(1);
    ScriptRefusingBuffer refusing;
    std::ostream script(&refusing);
    // With this mask the failed write throws std::ios_base::failure, which derives from
    // std::runtime_error. Without it the stream would fail silently and the error path would not
    // be reached.
    script.exceptions(std::ios::badbit);
    debugcapture::Start();
    // Unlike the KV_X errors of the display area checks, a runtime error does not leave the
    // constructor. The caller learns of it from ErrorFlag and has to look there.
    MetaAssembler assembler(params, script, true, nullptr);
    const std::string printed = debugcapture::Take();
    EXPECT_EQ(assembler.ErrorFlag(), -1);
    EXPECT_EQ(printed.rfind("   Error: ", 0), 0u) << printed;
    EXPECT_EQ(printed.back(), '\n');
}

// ---- Compiler -----------------------------------------------------------------------------------

struct ScriptCompileCase {
    const char* name;
    const char* script;
    uint16_t start;
    ScriptBytes expected;
};

TEST(SubpictureCompiler, ScriptsCompileToTheirTables) {
    // Each table is a 16-bit time, the 16-bit address of the next sequence, the commands and 0xFF.
    // From start 100 a 6-byte sequence puts the second one at 106 (0x6A), and the last repeats its
    // own address. Area numbers take 12 bits each, so 0 and 719 pack to 00 02 CF. The CHG_COLCON
    // length of 16 counts itself: 2 + 4 + 6 + 4.
    const std::vector<ScriptCompileCase> cases = {
        {"one start command at 100",
         "CMD_START 0\nSTA_DSP\nCMD_END\n",
         100,
         {0x00, 0x00, 0x00, 0x64, 0x01, 0xFF}},
        {"two sequences: the first points at the second, the last at itself",
         "CMD_START 0 STA_DSP CMD_END CMD_START 50 STP_DSP CMD_END",
         100,
         {0x00, 0x00, 0x00, 0x6A, 0x01, 0xFF, 0x00, 0x32, 0x00, 0x6A, 0x02, 0xFF}},
        {"SET_COLOR 2, 3, 1, 0",
         "CMD_START 0 SET_COLOR (2, 3, 1, 0) CMD_END",
         0,
         {0x00, 0x00, 0x00, 0x00, 0x03, 0x32, 0x10, 0xFF}},
        {"SET_CONTR 15, 0, 15, 0",
         "CMD_START 0 SET_CONTR(15,0,15,0) CMD_END",
         0,
         {0x00, 0x00, 0x00, 0x00, 0x04, 0x0F, 0xF0, 0xFF}},
        {"SET_DAREA 0, 719, 0, 479",
         "CMD_START 0 SET_DAREA (0, 719, 0, 479) CMD_END",
         0,
         {0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x02, 0xCF, 0x00, 0x01, 0xDF, 0xFF}},
        {"SET_DSPXA with a bare minus and a negative number",
         "CMD_START 0 SET_DSPXA (-, -1) CMD_END",
         0,
         {0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0xFF, 0xFF, 0xFF}},
        {"CHG_COLCON with pixel controls and an end entry",
         "CMD_START 0 CHG_COLCON (<2, 9, 10> [{16, 1, 2, 3, 4, 5, 6, 7, 8}], <0, 0, 0>) CMD_END",
         0,
         {0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x10, 0x00, 0x02, 0x10, 0x0A,
          0x00, 0x10, 0x12, 0x34, 0x56, 0x78, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"comments of three kinds and blank lines",
         "# heading\nCMD_START 7 // start\n\n/* a\n * block **/ STA_DSP\n#x\nCMD_END",
         0x1234,
         {0x00, 0x07, 0x12, 0x34, 0x01, 0xFF}},
        {"start time and address wrap to 16 bits",
         "CMD_START 65537 STA_DSP CMD_END",
         0xFFFE,
         {0x00, 0x01, 0xFF, 0xFE, 0x01, 0xFF}},
    };
    for (const ScriptCompileCase& c : cases) {
        int result = -1;
        EXPECT_EQ(ScriptCompiled(c.script, c.start, &result), c.expected) << c.name;
        EXPECT_EQ(result, 0) << c.name;
    }
}

TEST(SubpictureCompiler, RefusedScriptsReportTheLineAndTheNextCompileStartsClean) {
    struct Case {
        const char* script;
        const char* message;
        std::size_t bytesLeft;
    };
    const Case cases[] = {
        {"", "syntax error, near line 1", 0},
        {"\n\n", "syntax error, near line 3", 0},
        {"CMD_START 0 NOP CMD_END", "syntax error, near line 1", 0},
        {"CMD_START 0\nSTA_DSP\nRSET_DAREA (0, 0, 0, 0)\nCMD_END", "syntax error, near line 3", 0},
        {"CMD_START 0 CMD_END", "syntax error, near line 1", 0},
        {"CMD_START 0 SET_COLOR (1, 2, 3) CMD_END", "syntax error, near line 1", 0},
        {"/*\n\n*/ sta_dsp", "syntax error, near line 1", 0},
        {"CMD_START 0 STA_DSP CMD_END\nCMD_START 1 STA_DSP CMD_END\nCMD_START\n", "syntax error, near line 4",
         6},
    };
    for (const Case& c : cases) {
        debugcapture::Start();
        int result = 0;
        // Output written before the error stays in the stream, so the result and not the size
        // tells whether a script was accepted.
        const ScriptBytes left = ScriptCompiled(c.script, 0, &result);
        EXPECT_EQ(debugcapture::Take(), c.message) << c.script;
        EXPECT_EQ(result, 1) << c.script;
        EXPECT_EQ(left.size(), c.bytesLeft) << c.script;
    }
    // A refused script with commands collected and a sequence pending leaves nothing behind.
    debugcapture::Start();
    // The text breaks off inside a colour list, with one finished sequence held back and a display
    // command already collected. If the compiler kept either between calls, the next table would
    // hold extra bytes.
    ScriptCompiled("CMD_START 0 STA_DSP CMD_END CMD_START 5 STP_DSP SET_COLOR (1", 0);
    debugcapture::Take();
    EXPECT_EQ(ScriptCompiled("CMD_START 0 STA_DSP CMD_END", 100),
              (ScriptBytes{0x00, 0x00, 0x00, 0x64, 0x01, 0xFF}));
}

TEST(SubpictureCompiler, LongListsAreReadWithoutRecursionAndTheStateLimitRefuses) {
    // Many sequences: the script list does not deepen the parse.
    std::string many;
    // Each line compiles to 7 bytes: 4 for time and address, two commands of 1 and the end mark.
    for (int i = 0; i < 20000; ++i) many += "CMD_START 1 STA_DSP STP_DSP CMD_END\n";
    int result = -1;
    EXPECT_EQ(ScriptCompiled(many, 0, &result).size(), 20000u * 7u);
    EXPECT_EQ(result, 0);

    // A colour change list keeps two states per earlier entry: a short one fits, a very long one
    // exceeds the 200 states.
    auto change = [](int entries) {
        std::string s = "CMD_START 0 CHG_COLCON (";
        for (int i = 0; i < entries; ++i) s += i == 0 ? "<0, 0, 1>" : ", <0, 0, 1>";
        return s + ") CMD_END";
    };
    // The 4 bytes of time and address are followed by the command byte and its 16-bit length, then
    // 4 bytes per entry and the end mark: 4 + 3 + 200 + 1 = 208.
    EXPECT_EQ(ScriptCompiled(change(50), 0, &result).size(), 4u + 3u + 50u * 4u + 1u);
    EXPECT_EQ(result, 0);
    debugcapture::Start();
    // The parser gives up in the middle of the first sequence, so nothing has been written. The
    // message differs from a syntax error, but the result is the same 1.
    EXPECT_TRUE(ScriptCompiled(change(100000), 0, &result).empty());
    EXPECT_EQ(debugcapture::Take(), "pcyacc internal stack overflow, near line 1");
    EXPECT_EQ(result, 1);
}

TEST(SubpictureCompiler, AnyTextGivesZeroOrOne) {
    // The texts end inside a command, a list or a block comment, hold bytes outside ASCII, or give
    // a number too large for 64 bits. What matters is that the compiler returns; which of the two
    // results it gives is left open.
    const char* const texts[] = {"CMD_START",
                                 "CMD_START -",
                                 "CMD_START 1 CHG_COLCON (",
                                 "(((((",
                                 "/*",
                                 "CMD_START 0 CHG_COLCON (<1,2,3>[",
                                 "\x01\xFF\x80",
                                 "CMD_START 0 STA_DSP CMD_END }",
                                 "CMD_START 99999999999999999999 STA_DSP CMD_END"};
    for (const char* text : texts) {
        debugcapture::Start();
        int result = -1;
        ScriptCompiled(text, 0, &result);
        debugcapture::Take();
        EXPECT_TRUE(result == 0 || result == 1) << text;
    }
}

} // namespace
