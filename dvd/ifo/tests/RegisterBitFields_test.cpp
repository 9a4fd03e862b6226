// Tests of register bit fields in commands: property values of system and project fields, their
// resolution in set commands, and the compiled copy sequence.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/ifo/RegisterBitFields.h"
#include "dvd/ifo/tests/CompilerProject.h"

namespace bitfieldtest {

using Bytes = std::array<uint8_t, 8>;

// Packs the bytes first to last, so the first one ends in the top eight bits: {0x61, 0, 0, 0x0F,
// 0, 0x84, 0, 0} becomes 0x6100000F00840000. Expected words can therefore be written in the byte
// order of the command.
uint64_t BitFieldWord(const Bytes& bytes) {
    uint64_t word = 0;
    for (const uint8_t byte : bytes) word = (word << 8) | byte;
    return word;
}

// A project with a program chain Pa whose pre-commands are empty (a command that is no set).
compilerproject::Project EmptyProject() {
    // This one command stays at index 0, so whatever a test appends to the chain starts at index
    // 1.
    return compilerproject::Project("Pa", "commandType = 1; specificCommand = 2");
}

// The words of the chain's pre-commands from index `from` on, each compiled.
std::vector<uint64_t> CompileFrom(compilerproject::Project& project, const std::string& chain,
                                  uint32_t from) {
    // The project is taken by non-const reference because compiling changes its commands. With
    // `from` at or above the child count the result is empty.
    std::vector<uint64_t> words;
    CommandArray commands = project.Chain(chain).GetPreCommandArray();
    for (uint32_t i = from; i < commands.GetChildCount(); ++i) {
        CommandEditor command = commands.GetAt(i);
        CommandCompiler compiler(project.volume, command, project.Chain(chain));
        compiler.Compile();
        // Compile stores its result in the command itself, so the word is read only after it has
        // run.
        words.push_back(command.GetCommand());
    }
    return words;
}

// The expected words stand in the order in which the read sequence runs: copy the register, keep
// the field's bits, shift them down by dividing.
struct ReadCase {
    const char* field;
    std::array<Bytes, 3> words; // move, AND, divide; worked out by hand from the set command's layout
};

} // namespace bitfieldtest

using bitfieldtest::BitFieldWord;

// Checks the arithmetic of a field read down to the final words. For HL_BTNN, a register holding
// 0x0C00 gives 0x0C00 after the AND with 0xFC00, and 3 after the division by 1024.
TEST(RegisterBitFields, ReadSequenceCompilesToMoveAndDivide) {
    const bitfieldtest::ReadCase cases[] = {
        // SPRM 4 (code 0x84) into GPRM 15, AND 0x007F, divide by 1.
        {"TTN",
         {{{0x61, 0x00, 0x00, 0x0F, 0x00, 0x84, 0, 0},
           {0x79, 0x00, 0x00, 0x0F, 0x00, 0x7F, 0, 0},
           {0x76, 0x00, 0x00, 0x0F, 0x00, 0x01, 0, 0}}}},
        // SPRM 8, AND 0xFC00, divide by 1024.
        {"HL_BTNN",
         {{{0x61, 0x00, 0x00, 0x0F, 0x00, 0x88, 0, 0},
           {0x79, 0x00, 0x00, 0x0F, 0xFC, 0x00, 0, 0},
           {0x76, 0x00, 0x00, 0x0F, 0x04, 0x00, 0, 0}}}},
        // The project's field: GPRM 3 (a general register, no 0x80), mask 0x00F0, unit 16.
        {"Lives",
         {{{0x61, 0x00, 0x00, 0x0F, 0x00, 0x03, 0, 0},
           {0x79, 0x00, 0x00, 0x0F, 0x00, 0xF0, 0, 0},
           {0x76, 0x00, 0x00, 0x0F, 0x00, 0x10, 0, 0}}}},
    };
    for (const bitfieldtest::ReadCase& c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh project for each case keeps the count at four; in a shared one the commands of
        // earlier cases would add up.
        compilerproject::Project project = bitfieldtest::EmptyProject();
        CommandArray commands = project.Chain("Pa").GetPreCommandArray();
        // The last argument is the general register that receives the field. It shows up as 0x0F
        // in the fourth byte of all three words.
        EmitBitFieldRead(commands, c.field, 15);
        ASSERT_EQ(commands.GetChildCount(), 4u);
        const std::vector<uint64_t> words = bitfieldtest::CompileFrom(project, "Pa", 1);
        // Stops the test here if a command is missing, because the loop below indexes three words
        // unconditionally.
        ASSERT_EQ(words.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(words[i], BitFieldWord(c.words[i])) << i;
    }
}

// Before compilation the commands hold property numbers, not values: the register number (2), the
// mask (3) and the divisor (5) are looked up later by field name.
TEST(RegisterBitFields, ReadSequenceCommandsBeforeCompilation) {
    compilerproject::Project project = bitfieldtest::EmptyProject();
    CommandArray commands = project.Chain("Pa").GetPreCommandArray();
    EmitBitFieldRead(commands, "TTN", 15);
    struct Row {
        uint32_t op;
        bool direct;
        uint32_t property;
    };
    // The operation is the low digit of the compiled first byte, and a direct operand adds 0x10 to
    // it: 1 gives 0x61, 9 gives 0x79 and 6 gives 0x76. Only the move reads a register, so only it
    // is not direct.
    const Row rows[] = {{1, false, 2}, {9, true, 3}, {6, true, 5}};
    for (uint32_t i = 0; i < 3; ++i) {
        ComponentsEditor components = commands.GetAt(i + 1).GetComponents();
        EXPECT_EQ(components.GetCommandType(), 4u);
        EXPECT_EQ(components.GetSpecificCommand(), rows[i].op);
        EXPECT_EQ(components.GetDirectSet(), rows[i].direct);
        EXPECT_EQ(components.GetSetArgOne(), 15u);
        EXPECT_EQ(components.GetSetArgTwoProperty(), rows[i].property);
        // Each command must carry the name itself, since each is resolved on its own.
        EXPECT_EQ(components.GetBitFieldName(), "TTN");
    }
}

// An unknown property number yields 0, while an unknown field name throws, whichever property is
// asked for.
TEST(RegisterBitFields, PropertiesOfSystemAndProjectFields) {
    compilerproject::Project project = bitfieldtest::EmptyProject();
    struct Row {
        const char* field;
        uint32_t property;
        uint16_t value;
    };
    // Property 4 is the 16-bit complement of the mask in property 3: 0x00F0 gives 0xFF0F, and the
    // empty mask of Flat gives 0xFFFF. The two numbers with the top bit set would be negative if
    // compared as signed, and so would slip under an upper bound.
    const Row rows[] = {
        {"Lives", 1, 10},
        {"Lives", 2, 3},
        {"Lives", 3, 0x00F0},
        {"Lives", 4, 0xFF0F},
        {"Lives", 5, 16},
        {"Lives", 6, 4},
        {"Lives", 7, 4},
        {"Lives", 0, 0},
        {"Lives", 8, 0},
        {"Flat", 7, 0},
        {"Flat", 3, 0},
        {"Flat", 4, 0xFFFF},
        {"HL_BTNN", 3, 0xFC00},
        {"HL_BTNN", 5, 1024},
        {"HL_BTNN", 2, 8},
        {"TTN", 3, 0x007F},
        {"ACH2_mixing_ACH0", 3, 0x0400},
        {"TTN", 8, 0},
        {"TTN", 0xFFFFFFFF, 0},
        {"Lives", 0x80000000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " " + std::to_string(row.property));
        EXPECT_EQ(GetBitFieldProperty(row.field, row.property, project.root), row.value);
    }
    try {
        GetBitFieldProperty("Nope", 3, project.root);
        // Reached only when the call returns normally, so a missing exception cannot pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Undefined GPRM bit field : Nope");
    }
}

// Resolution writes the looked-up values over the set arguments but keeps the property numbers, so
// it can run again on the same command.
TEST(RegisterBitFields, ResolutionFillsTheSetArgumentsOnce) {
    {
        compilerproject::Project project("Pa",
                                         "commandType = 4; specificCommand = 1; bitFieldName = \"SPSTN\"; "
                                         "setArgOne = 6; setArgTwoProperty = 2");
        ComponentsEditor components = project.Command("Pa").GetComponents();
        // The second pass starts from the results of the first and must change nothing. Argument
        // one has no property, so its 6 is kept both times.
        for (int pass = 0; pass < 2; ++pass) {
            ResolveBitFieldReferences(components, project.root);
            EXPECT_EQ(components.GetSetArgTwo(), 2u) << pass;
            EXPECT_TRUE(components.GetIsSetArgSPRM()) << pass;
            EXPECT_EQ(components.GetSetArgOne(), 6u) << pass;
            EXPECT_EQ(components.GetSetArgTwoProperty(), 2u) << pass;
        }
    }
    {
        // A project field's register goes to the destination; the source stays a general register.
        compilerproject::Project project("Pa",
                                         "commandType = 4; specificCommand = 1; bitFieldName = \"Lives\"; "
                                         "setArgOneProperty = 2; setArgTwoProperty = 4; isSetArgSPRM = true");
        ComponentsEditor components = project.Command("Pa").GetComponents();
        ResolveBitFieldReferences(components, project.root);
        EXPECT_EQ(components.GetSetArgOne(), 3u);
        EXPECT_EQ(components.GetSetArgTwo(), 0xFF0Fu);
        // The flag was set to true in the command text, so resolution has to clear it actively for
        // a project field.
        EXPECT_FALSE(components.GetIsSetArgSPRM());
    }
    {
        // Not a set command, or no property: nothing changes.
        for (const char* text :
             {"commandType = 6; specificCommand = 1; bitFieldName = \"TTN\"; setArgTwoProperty = 2; "
              "setArgTwo = 77",
              "commandType = 4; specificCommand = 1; bitFieldName = \"TTN\"; setArgTwo = 77"}) {
            // The first text has a property but command type 6; the second has type 4 but no
            // property. Either is enough to leave the 77 in place.
            SCOPED_TRACE(text);
            compilerproject::Project project("Pa", text);
            ComponentsEditor components = project.Command("Pa").GetComponents();
            ResolveBitFieldReferences(components, project.root);
            EXPECT_EQ(components.GetSetArgTwo(), 77u);
            EXPECT_FALSE(components.GetIsSetArgSPRM());
        }
    }
}

// The compiler resolves the fields when it is made: an unknown name fails there, leaving the word alone.
TEST(RegisterBitFields, UnknownFieldFailsWhenCompiled) {
    compilerproject::Project project("Pa", "commandType = 4; specificCommand = 1; bitFieldName = \"Nope\"; "
                                           "setArgOne = 2; setArgTwoProperty = 3");
    // The starting text doubles as the result when nothing is thrown, so the comparison below then
    // fails with a readable message.
    std::string failure = "no error";
    try {
        project.Compile("Pa");
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, "Undefined GPRM bit field : Nope");
    // 99 is the word the command held before the attempt; a failed lookup must neither overwrite
    // it nor mark the command as compiled.
    EXPECT_EQ(project.Command("Pa").GetCommand(), 99u);
    EXPECT_FALSE(compilerproject::IsCompiled(project.Command("Pa")));
}
