// Tests of the project's named register bit fields: derived values of any stored offset and maximum, the
// selectors, the CMD factory and binding, and the command compiler's lookup over the records.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "dvd/model/CMDEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/vocabulary/SystemRegisterBitFields.h"

namespace {

// A project whose CMD node holds the given "GPRMBitFields" elements (tree text of the array's items).
struct BitFieldProject {
    NodePtr root;
    DREditor editor;
    explicit BitFieldProject(const std::string& fields)
        : root(roottest::ParseTree("DR = { cmdEditor = { GPRMBitFields = [ " + fields + " ]; }; }")),
          editor(root->AsMultiNode(), AVUndoAccessor()) {}

    GPRMBitFieldArray Fields() {
        GPRMBitFieldArray fields;
        editor.GetCmdEditor().GetGPRMBitFieldArray(fields);
        return fields;
    }
};

std::string Record(const std::string& name, uint32_t gprm, uint32_t offset, uint32_t maximum) {
    return name + " = { GPRM = " + std::to_string(gprm) + "; BitOffset = " + std::to_string(offset) +
           "; MaxValue = " + std::to_string(maximum) + "; }";
}

struct DerivedCase {
    uint32_t maximum;
    uint32_t offset;
    uint16_t width;
    uint16_t mask;
    uint16_t inverted;
    uint16_t lowestBit;
};

// Stored (MaxValue, BitOffset) and the 16-bit values the record answers.
constexpr DerivedCase kDerivedCases[] = {
    {1, 6, 1, 0x0040, 0xFFBF, 0x0040},
    {255, 8, 8, 0xFF00, 0x00FF, 0x0100},
    {36, 10, 6, 0xFC00, 0x03FF, 0x0400},
    {7, 0, 3, 0x0007, 0xFFF8, 0x0001},
    {65535, 0, 16, 0xFFFF, 0x0000, 0x0001},
    {0, 0, 0, 0x0000, 0xFFFF, 0x0001},
    {0, 9, 0, 0x0000, 0xFFFF, 0x0200},
    {255, 12, 8, 0xF000, 0x0FFF, 0x1000},        // bits above bit 15 are cut off
    {70000, 0, 17, 0xFFFF, 0x0000, 0x0001},      // wider than 16 bits
    {0xFFFFFFFF, 0, 32, 0xFFFF, 0x0000, 0x0001}, // 1 << 32 must not be formed in 32 bits
    {0xFFFFFFFF, 15, 32, 0x8000, 0x7FFF, 0x8000},
    {1, 16, 1, 0x0000, 0xFFFF, 0x0000}, // offset 16 and above: nothing left in 16 bits
    {1, 31, 1, 0x0000, 0xFFFF, 0x0000},
    {1, 32, 1, 0x0000, 0xFFFF, 0x0000},
    {255, 65542, 8, 0x0000, 0xFFFF, 0x0000}, // not taken as offset 6
    {1, 0xFFFFFFFF, 1, 0x0000, 0xFFFF, 0x0000},
};

TEST(BitFieldRecord, DerivedValuesOfAnyStoredOffsetAndMaximum) {
    std::string items;
    for (size_t i = 0; i < std::size(kDerivedCases); ++i) {
        if (i != 0) items += ", ";
        items += Record("f" + std::to_string(i), 3, kDerivedCases[i].offset, kDerivedCases[i].maximum);
    }
    BitFieldProject project(items);
    GPRMBitFieldArray fields = project.Fields();
    ASSERT_EQ(fields.GetChildCount(), std::size(kDerivedCases));
    for (size_t i = 0; i < std::size(kDerivedCases); ++i) {
        const DerivedCase& c = kDerivedCases[i];
        SCOPED_TRACE("MaxValue " + std::to_string(c.maximum) + ", BitOffset " + std::to_string(c.offset));
        const GPRMBitFieldEditor field = fields.GetAt(static_cast<uint32_t>(i));
        EXPECT_EQ(field.GetMaxValue(), c.maximum);
        EXPECT_EQ(field.GetBitOffset(), c.offset);
        EXPECT_EQ(field.GetWidth(), c.width);
        EXPECT_EQ(field.GetMask(), c.mask);
        EXPECT_EQ(field.GetInvertedMask(), c.inverted);
        EXPECT_EQ(field.GetLowestBit(), c.lowestBit);
        EXPECT_EQ(field.GetProperty(1), static_cast<uint16_t>(c.maximum));
        EXPECT_EQ(field.GetProperty(2), 3);
        EXPECT_EQ(field.GetProperty(3), c.mask);
        EXPECT_EQ(field.GetProperty(4), c.inverted);
        EXPECT_EQ(field.GetProperty(5), c.lowestBit);
        EXPECT_EQ(field.GetProperty(6), static_cast<uint16_t>(c.offset));
        EXPECT_EQ(field.GetProperty(7), c.width);
    }
}

TEST(BitFieldRecord, ARecordWithoutKeysIsAnEmptyField) {
    BitFieldProject project("empty = { }");
    const GPRMBitFieldEditor field = project.Fields().FindByName("empty");
    ASSERT_TRUE(field.IsValid());
    EXPECT_EQ(field.GetWidth(), 0);
    EXPECT_EQ(field.GetMask(), 0);
    EXPECT_EQ(field.GetInvertedMask(), 0xFFFF);
    EXPECT_EQ(field.GetLowestBit(), 1);
    for (int32_t selector : {1, 2, 6, 7}) EXPECT_EQ(field.GetProperty(selector), 0) << selector;
}

TEST(BitFieldRecord, SelectorsOutsideOneToSevenGiveZero) {
    BitFieldProject project(Record("all", 0xFFFF, 0, 0xFFFF));
    const GPRMBitFieldEditor field = project.Fields().FindByName("all");
    for (int32_t selector : {0, 8, -1, 1000, INT32_MIN})
        EXPECT_EQ(field.GetProperty(selector), 0) << selector;
    EXPECT_EQ(field.GetProperty(1), 0xFFFF);
}

// A record holding a system field's row answers every selector as the system table does.
TEST(BitFieldRecord, TheHighlightedButtonRowAnswersAsTheSystemTable) {
    BitFieldProject project(Record("button", 8, 10, 36));
    const GPRMBitFieldEditor field = project.Fields().FindByName("button");
    const SystemRegisterBitFields::SystemBitField* system =
        SystemRegisterBitFields::FindSystemBitField("HL_BTNN");
    ASSERT_NE(system, nullptr);
    for (int32_t selector = 0; selector < SystemRegisterBitFields::kPropertyCount; ++selector)
        EXPECT_EQ(field.GetProperty(selector), system->values[selector]) << selector;
    EXPECT_EQ(field.GetProperty(3), 0xFC00);
}

// Node names of the tree store compare without regard to case; an empty name is refused.
TEST(BitFieldList, FindByNameIgnoresCaseAndAnUnknownNameGivesAnUnboundEditor) {
    BitFieldProject project(Record("score", 3, 4, 15) + ", " + Record("lives", 4, 0, 9));
    GPRMBitFieldArray fields = project.Fields();
    EXPECT_EQ(fields.FindByName("lives").GetGPRM(), 4u);
    EXPECT_EQ(fields.FindByName("SCORE").GetGPRM(), 3u);
    EXPECT_FALSE(fields.FindByName("score2").IsValid());
    EXPECT_EQ(testsupport::Raised([&] { fields.FindByName(""); }), "Node name is empty");
}

TEST(BitFieldFactory, CMDPathsGiveTheRegisteredPrototypes) {
    roottest::EnsurePrototypes();
    const SchemaClass& cmd = DravelCore::CMDEditorBase::kSchema;
    const EditorBase* own = cmd.FindEditor("");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(typeid(*own), typeid(CMDEditor));
    const EditorBase* list = cmd.FindEditor("GPRMBitFields");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(typeid(*list), typeid(GPRMBitFieldArray));
    const EditorBase* element = cmd.FindEditor("GPRMBitFields/anyName");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(typeid(*element), typeid(GPRMBitFieldEditor));
    EXPECT_EQ(cmd.FindEditor("gprmNames"), nullptr);
    EXPECT_EQ(cmd.FindEditor("GPRMBitFields/anyName/MaxValue"), nullptr);
    EXPECT_EQ(cmd.FindEditor("gprmbitfields"), nullptr);
    const EditorBase* fromRoot = DravelCore::DREditorBase::kSchema.FindEditor("cmdEditor/GPRMBitFields/x");
    ASSERT_NE(fromRoot, nullptr);
    EXPECT_EQ(typeid(*fromRoot), typeid(GPRMBitFieldEditor));
}

TEST(BitFieldBinding, BindingTheProjectBindsEveryRecordAndKeepsGprmNames) {
    NodePtr root = roottest::ParseTree(
        "DR = { VersionNumber = 12; cmdEditor = { gprmNames = [ \"a\", \"b\" ]; GPRMBitFields = [ " +
        Record("score", 3, 4, 15) + ", " + Record("lives", 4, 0, 9) + " ]; }; }");
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    editor.BindSchema(10);
    CMDEditor cmd = editor.GetCmdEditor();
    GPRMBitFieldArray fields;
    cmd.GetGPRMBitFieldArray(fields);
    ASSERT_EQ(fields.GetChildCount(), 2u);
    for (const GPRMBitFieldEditor& field : fields) {
        EXPECT_TRUE(field.AsTree().HasStaticContainer());
    }
    EXPECT_EQ(fields.FindByName("score").GetMask(), 0x00F0);
    const std::string text = roottest::TreeText(*root);
    EXPECT_NE(text.find("\"b\""), std::string::npos) << text;
}

// The command compiler's lookup reaches the records and answers what GetProperty answers.
TEST(BitFieldLookup, TheCompilerLookupAnswersAsTheRecords) {
    std::string items;
    for (size_t i = 0; i < std::size(kDerivedCases); ++i) {
        if (i != 0) items += ", ";
        items += Record("f" + std::to_string(i), 0x10005, kDerivedCases[i].offset, kDerivedCases[i].maximum);
    }
    BitFieldProject project(items);
    const SystemRegisterBitFields::ProjectBitFieldLookup lookup =
        project.editor.GetCmdEditor().GetProjectBitFieldLookup();
    GPRMBitFieldArray fields = project.Fields();
    for (size_t i = 0; i < std::size(kDerivedCases); ++i) {
        const std::string name = "f" + std::to_string(i);
        const GPRMBitFieldEditor field = fields.FindByName(name);
        for (int32_t selector = -1; selector <= SystemRegisterBitFields::kPropertyCount; ++selector)
            EXPECT_EQ(SystemRegisterBitFields::BitFieldValue(name, selector, lookup),
                      field.GetProperty(selector))
                << name << " " << selector;
    }
    EXPECT_EQ(SystemRegisterBitFields::BitFieldValue("f8", SystemRegisterBitFields::kWidth, lookup), 17);
    EXPECT_EQ(SystemRegisterBitFields::BitFieldValue("f8", SystemRegisterBitFields::kMask, lookup), 0xFFFF);
    EXPECT_EQ(SystemRegisterBitFields::BitFieldValue("f0", SystemRegisterBitFields::kRegister, lookup), 5);
}

TEST(BitFieldLookup, SystemNamesComeFirstAndUnknownNamesAreRefused) {
    BitFieldProject project(Record("HL_BTNN", 1, 0, 1) + ", " + Record("score", 3, 4, 15));
    const SystemRegisterBitFields::ProjectBitFieldLookup lookup =
        project.editor.GetCmdEditor().GetProjectBitFieldLookup();
    EXPECT_EQ(SystemRegisterBitFields::BitFieldValue("HL_BTNN", SystemRegisterBitFields::kMask, lookup),
              0xFC00);
    EXPECT_EQ(SystemRegisterBitFields::BitFieldValue("score", SystemRegisterBitFields::kMask, lookup),
              0x00F0);
    EXPECT_EQ(testsupport::Raised([&] { SystemRegisterBitFields::BitFieldValue("scores", 1, lookup); }),
              "Undefined GPRM bit field : scores");
    EXPECT_EQ(testsupport::Raised([&] { SystemRegisterBitFields::BitFieldValue("", 1, lookup); }),
              "Undefined GPRM bit field : ");
    // System names are exact; another case reaches the project's records, whose names ignore case.
    EXPECT_EQ(SystemRegisterBitFields::BitFieldValue("hl_btnn", SystemRegisterBitFields::kMask, lookup),
              0x0001);
    EXPECT_EQ(SystemRegisterBitFields::BitFieldValue("Score", SystemRegisterBitFields::kMask, lookup),
              0x00F0);
    EXPECT_EQ(lookup("missing"), std::nullopt);
    ASSERT_TRUE(lookup("score").has_value());
    EXPECT_EQ(lookup("score")->bitOffset, 4u);
}

// The lookup reads the records when it is called, and an unbound CMD editor finds nothing.
TEST(BitFieldLookup, SeesLaterRecordsAndAnUnboundEditorFindsNothing) {
    BitFieldProject project(Record("score", 3, 4, 15));
    const SystemRegisterBitFields::ProjectBitFieldLookup lookup =
        project.editor.GetCmdEditor().GetProjectBitFieldLookup();
    GPRMBitFieldArray fields = project.Fields();
    NodePtr added = roottest::ParseTree(Record("lives", 4, 0, 9));
    fields.AsArray().AddChild(added.Get());
    ASSERT_TRUE(lookup("lives").has_value());
    EXPECT_EQ(lookup("lives")->maxValue, 9u);
    EXPECT_EQ(CMDEditor().GetProjectBitFieldLookup()("score"), std::nullopt);
}

} // namespace
