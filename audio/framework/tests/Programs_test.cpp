// The program store, chunks and the factory bank, checked against the chunk layout: big-endian
// 32-bit floats (normalised for VST parameters), word-swapped byte blocks, 64-byte names.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "TestEffect.h"

namespace {

using audio::testing::EffectOptions;
using audio::testing::TestEffect;

// Drives a small test effect through host opcodes and compares the bytes of its program store with
// values worked out by hand. Tests build an effect with make(), change it through parameters,
// program switches or incoming chunks, and read the result back with chunk(). With the default
// options a program is four 4-byte cells and a 64-byte name, 80 bytes, and a bank is five
// programs, 400 bytes. Offsets in the tests follow from that: the name of program k starts at 80 *
// k + 16.
struct ProgramsTest : ::testing::Test {
    // The factory text and its length are set before initialise(), so they are in place when the
    // effect builds its programs. A negative length means "work it out"; a test that wants a wrong
    // length passes one explicitly.
    TestEffect* make(const EffectOptions& options = {}, const std::string& factory = "",
                     int32_t length = -1) {
        auto* effect = new TestEffect(options);
        effect->factory = factory;
        // The length counts the terminating zero: 800 digits give 801.
        effect->factoryLength = length >= 0 ? length : static_cast<int32_t>(factory.size()) + 1;
        host.attach(effect->getAeffect());
        effect->initialise();
        return effect;
    }
    // Index 1 asks for the current program and 0 for the whole bank. The bytes are copied out of
    // the effect's memory, so a chunk taken before a change can still be compared with one taken
    // after it.
    std::vector<uint8_t> chunk(bool preset) {
        void* data = nullptr;
        const intptr_t size = host.dispatch(vst2::effGetChunk, preset ? 1 : 0, 0, &data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    static std::vector<uint8_t> Bytes(const std::vector<uint8_t>& from, size_t at, size_t count) {
        return std::vector<uint8_t>(from.begin() + at, from.begin() + at + count);
    }
    vst2::TestVstHost host;
};

TEST_F(ProgramsTest, TheStoreIsOneAllocationInChunkLayout) {
    TestEffect* effect = make();
    const audio::CProgramStore* store = effect->programStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->programSize(), 80);
    EXPECT_EQ(store->bankSize(), 400);
    // Per program one pointer for the row, four for its cells and one for its name: 30 pointers,
    // or 240 bytes where a pointer takes 8. The 400 bytes of program data follow them in the same
    // allocation.
    const size_t pointers = 5 * (1 + 4 + 1) * sizeof(void*);
    EXPECT_EQ(store->allocationSize(), pointers + 400);
    const uint8_t* begin = store->allocation();
    const uint8_t* end = begin + store->allocationSize();
    for (int32_t k = 0; k < 5; ++k) {
        const auto* row = reinterpret_cast<const uint8_t*>(store->row(k));
        // The row tables have to lie in the pointer part at the front, ahead of the first data
        // byte.
        EXPECT_GE(row, begin);
        EXPECT_LT(row, begin + pointers);
        EXPECT_EQ(store->programData(k), begin + pointers + 80 * k);
        for (int32_t cell = 0; cell < 4; ++cell)
            EXPECT_EQ(store->cell(k, cell), store->programData(k) + 4 * cell);
        // Four cells of 4 bytes come first, which puts the name at offset 16.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(store->name(k)), store->programData(k) + 16);
        EXPECT_LE(store->programData(k) + 80, end);
        char name[64];
        effect->getStoredProgramName(name, k);
        EXPECT_EQ(std::string(name), "Init " + std::to_string(k + 1));
    }
}

TEST_F(ProgramsTest, ChunksAreBigEndianCellsAndNames) {
    TestEffect* effect = make();
    EXPECT_EQ(chunk(true).size(), 80u);
    EXPECT_EQ(chunk(false).size(), 400u);
    host.setParameter(0, 0.5f);                      // 5 of 0..10: normalised 0.5
    effect->setParameter(2, 0.5f);                   // stored plain
    const std::vector<uint8_t> preset = chunk(true); // stores the current program first
    EXPECT_EQ(Bytes(preset, 0, 4), std::vector<uint8_t>({0x3F, 0x00, 0x00, 0x00}));
    // The same bytes as cell 0 for another reason: there a plain 5 was scaled to 0.5, here 0.5 is
    // the value itself.
    EXPECT_EQ(Bytes(preset, 8, 4), std::vector<uint8_t>({0x3F, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Bytes(preset, 12, 4), std::vector<uint8_t>({0x3F, 0x80, 0x00, 0x00})) << "Mode 1, plain";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(preset.data() + 16)), "Init 1");

    char name[] = "Bright room";
    host.dispatch(vst2::effSetProgramName, 0, 0, name);
    EXPECT_EQ(host.text(vst2::effGetProgramName), "Bright room");
    const std::vector<uint8_t> bank = chunk(false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bank.data() + 16)), "Bright room");
    // The second program starts at byte 80 and keeps its name, so the rename reached program 0
    // alone.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bank.data() + 80 + 16)), "Init 2");

    const std::string longName(100, 'x');
    host.dispatch(vst2::effSetProgramName, 0, 0, const_cast<char*>(longName.c_str()));
    // A 64-byte name cell holds 63 characters and the terminator.
    EXPECT_EQ(host.text(vst2::effGetProgramName), std::string(63, 'x'));
    // However long a host's name, the cell keeps its first 63 characters.
    for (const size_t length : {size_t{255}, size_t{256}, size_t{4000}}) {
        // 255 and 256 lie on either side of what one byte can count, so a length kept in a byte
        // would show up here.
        const std::string longer(length, 'y');
        host.dispatch(vst2::effSetProgramName, 0, 0, const_cast<char*>(longer.c_str()));
        EXPECT_EQ(host.text(vst2::effGetProgramName), std::string(63, 'y')) << length;
    }
}

TEST_F(ProgramsTest, ByteBlocksTravelWordSwapped) {
    TestEffect* effect = make({.blockSize = 8});
    // Parameter 3 is now a block of 8 bytes in place of a 4-byte cell, so a program takes 84 bytes
    // and the block starts at offset 12.
    EXPECT_EQ(effect->programSize(), 3 * 4 + 8 + 64);
    const uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    effect->parameterSet()->setBlob(3, block, 0, 0);
    const std::vector<uint8_t> preset = chunk(true);
    // Each group of four bytes is reversed on its own: 1 2 3 4 becomes 4 3 2 1, and the second
    // group stays second.
    EXPECT_EQ(Bytes(preset, 12, 8), std::vector<uint8_t>({4, 3, 2, 1, 8, 7, 6, 5}));

    std::vector<uint8_t> changed = preset;
    // The first byte of a swapped word is the last one in memory, so this change has to come back
    // as the fourth byte of the block.
    changed[12] = 0x40;
    host.dispatch(vst2::effSetChunk, 1, static_cast<intptr_t>(changed.size()), changed.data());
    uint8_t back[8] = {};
    effect->parameterSet()->getBlob(3, back, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>({1, 2, 3, 0x40, 5, 6, 7, 8}));
}

TEST_F(ProgramsTest, SwitchingProgramsRestoresEach) {
    TestEffect* effect = make({.editor = true});
    // Only the live value changes here. The switch below has to store it in program 0 before
    // recalling program 1, or the 60 would be lost.
    effect->setParameter(2, 60);
    host.dispatch(vst2::effSetProgram, 0, 1);
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), 25) << "B starts from the defaults";
    effect->setParameter(2, 80);
    host.dispatch(vst2::effSetProgram, 0, 0);
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), 60);
    host.dispatch(vst2::effSetProgram, 0, 1);
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), 80);
    // Three switches have run by now; a depth of 0 shows that each recall that was entered was
    // also left.
    EXPECT_EQ(effect->parameterSet()->recallDepth(), 0);
}

TEST_F(ProgramsTest, APresetChunkChangesOnlyTheCurrentProgram) {
    TestEffect* effect = make();
    host.dispatch(vst2::effSetProgram, 0, 2);
    const std::vector<uint8_t> before = chunk(false);
    std::vector<uint8_t> preset(80, 0);
    preset[8] = 0x42; // Amount 32 (0x42000000)
    std::memcpy(preset.data() + 16, "Given", 6);
    host.dispatch(vst2::effSetChunk, 1, 80, preset.data());
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), 32);
    const std::vector<uint8_t> after = chunk(false);
    // Program 2 covers bytes 160 to 239, and the 320 bytes around it must be as they were.
    for (size_t at = 0; at < 400; ++at)
        if (at / 80 != 2) {
            ASSERT_EQ(after[at], before[at]) << at;
        }
    EXPECT_EQ(host.text(vst2::effGetProgramName), "Given");
}

// Only a whole program or a whole bank is taken: any other length changes nothing at all; the
// contents of a whole one are held to what the parameters can take.
TEST_F(ProgramsTest, HostChunksOfAnyOtherLengthAreRefused) {
    TestEffect* effect = make();
    host.dispatch(vst2::effSetProgram, 0, 1);
    host.setParameter(0, 0.3f);
    const std::vector<uint8_t> before = chunk(false);
    // As long as the largest size claimed below, so that a call which did read that far would stay
    // inside the buffer.
    std::vector<uint8_t> filled(10000, 0x41); // 12.0 in every cell
    struct Case {
        int32_t preset;
        intptr_t size;
    };
    // The sizes sit one byte to either side of 80 and 400, and each valid length is also sent as
    // the wrong kind: 400 as a program, 80 as a bank. A negative size is refused like the others.
    for (const Case& c : {Case{1, 79}, Case{1, 81}, Case{1, 6}, Case{1, 400}, Case{1, 10000}, Case{0, 399},
                          Case{0, 401}, Case{0, 80}, Case{0, 10000}, Case{1, -5}}) {
        EXPECT_EQ(host.dispatch(vst2::effSetChunk, c.preset, c.size, filled.data()), 0);
        EXPECT_FLOAT_EQ(host.getParameter(0), 0.3f) << c.preset << " " << c.size;
        // Comparing the whole bank finds a partial write to a program that isn't current, which
        // the parameter check alone would miss.
        ASSERT_EQ(chunk(false), before) << c.preset << " " << c.size;
    }
    // A right length doesn't help when there is no data.
    EXPECT_EQ(host.dispatch(vst2::effSetChunk, 1, 80, nullptr), 0);
    ASSERT_EQ(chunk(false), before);

    // A whole bank whose name cells hold no terminator: names come back cut at 63 bytes.
    host.dispatch(vst2::effSetChunk, 0, 400, filled.data());
    char name[64];
    effect->getStoredProgramName(name, 4);
    // 0x41 is also the letter A, so the name cell holds 64 of them and the last one gives way to
    // the terminator.
    EXPECT_EQ(std::string(name), std::string(63, 'A'));
    EXPECT_FLOAT_EQ(host.getParameter(0), 1.0f) << "12.0 normalised is held to 1";

    std::vector<uint8_t> odd(80, 0);
    const auto put = [&](size_t at, uint32_t bits) {
        // Writes the high byte first by shifting 24, 16, 8 and 0 bits: 0x7FC00000 is stored as 7F
        // C0 00 00.
        for (int i = 0; i < 4; ++i) odd[at + i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
    };
    put(0, 0x7FC00000); // NaN for a VST parameter: its default
    put(4, 0x40000000); // 2.0 normalised: cut to 1
    put(8, 0xFF800000); // minus infinity for a plain one: its default
    host.dispatch(vst2::effSetChunk, 1, 80, odd.data());
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(0), 5);
    // The cut to 1 gives the top of this parameter's range, 20, whereas the two values that aren't
    // finite fall back to defaults.
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(1), 20);
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), 25);
}

// Gives two lower-case digits per byte, with a leading zero where needed, so 0x0a becomes "0a" and
// 400 bytes become 800 digits. The third character of the buffer is for the terminator.
std::string HexOf(const std::vector<uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (const uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

TEST_F(ProgramsTest, TheFactoryBankLoadsOnlyAtItsLength) {
    std::vector<uint8_t> bank(400, 0);
    for (int32_t k = 0; k < 5; ++k) {
        uint8_t* program = bank.data() + 80 * k;
        program[8] = 0x41; // Amount 8 + 2k: 0x41000000 is 8
        // The second byte moves the float on by 2 each time: 0x41200000 is 10 and 0x41400000 is
        // 12. At k = 4 it is 0x80, which reaches into the exponent and gives 16, so the rule holds
        // for all five programs.
        program[9] = static_cast<uint8_t>(0x20 * k);
        std::snprintf(reinterpret_cast<char*>(program + 16), 64, "Factory %d", k + 1);
    }
    std::string text = HexOf(bank);
    ASSERT_EQ(text.size(), 800u);
    for (char& c : text) c = static_cast<char>(std::toupper(c)); // either letter case
    {
        TestEffect* effect = make({}, text);
        char name[64];
        effect->getStoredProgramName(name, 3);
        EXPECT_STREQ(name, "Factory 4");
        EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), 8) << "program 0 recalled";
    }
    struct Row {
        std::string text;
        int32_t length;
        const char* what;
    };
    std::string bad = text;
    // Digit 10 belongs to byte 5, in the first program. The text keeps its 800 digits, so the bad
    // digit is the one reason to refuse it.
    bad[10] = 'g';
    // The first row is consistent in itself, 798 digits and a terminator, but holds only 399
    // bytes; the second has the right text with a length that leaves out the terminator.
    for (const Row& row :
         {Row{text.substr(0, 798), 799, "short"}, Row{text, 800, "length without terminator"},
          Row{bad, 801, "not a hexadecimal digit"}}) {
        TestEffect* effect = make({}, row.text, row.length);
        char name[64];
        effect->getStoredProgramName(name, 3);
        // Program 3 lies far behind the bad digit and program 0 contains it. Both must show the
        // built-in state, so a refused bank leaves nothing half loaded.
        EXPECT_STREQ(name, "Init 4") << row.what;
        EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), 25) << row.what;
    }
}

TEST_F(ProgramsTest, RecallTellsTheEditorOfBlocksAndValues) {
    TestEffect* effect = make({.blockSize = 8, .editor = true});
    audio::testing::TestEditor* editor = effect->testEditor();
    // Drops the notices gathered while the effect was being set up, so that the counts below come
    // from the one program switch.
    editor->parameters.clear();
    editor->blobs.clear();
    host.dispatch(vst2::effSetProgram, 0, 1);
    ASSERT_EQ(editor->blobs.size(), 1u);
    EXPECT_EQ(editor->blobs[0].index, 3);
    // For a block the notice carries the size in bytes, 8, as its value.
    EXPECT_FLOAT_EQ(editor->blobs[0].value, 8);
    // The three float parameters; the block is reported in the other list and not counted here.
    EXPECT_EQ(editor->parameters.size(), 3u);
}

} // namespace
