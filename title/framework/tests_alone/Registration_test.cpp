// The start-up registration of the framework's structure types and enumerations, in a process of its
// own: it runs once, registers exactly the listed identifiers with their names as they stand, and
// every nested type or enumeration a key names can be found.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "title/framework/Enumerations.h"
#include "title/framework/FrameworkStructureTables.h"
#include "title/framework/FrameworkStructures.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/UniversalKeyAccessor.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"

namespace {

using namespace structure_testing;
namespace ValueType = Lumaret::ValueType;
namespace Tables = Lumaret::Implementation::FrameworkTables;

// In a process of its own, started anew (the threadsafe style runs the program again up to here), in
// which nothing is registered yet: the other tests of this one register in theirs.
TEST(RegistrationOnce, TheFirstCallRegistersAndEveryLaterOneAnswersFalse) {
    // Set before the death test below, since the style is read when that test starts its child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations in the child are unknown to the parent, so the child turns them into
    // exit code 1 and the parent asks for 0. As _exit skips the flushing of streams,
    // fflush(nullptr) comes first, or the failure messages could be lost. The empty pattern
    // accepts whatever the child prints.
    EXPECT_EXIT(
        {
            GetLumaretEnvironment();
            EXPECT_FALSE(GetLumaretEnvironment()->GetStructureManager()->IsRegistered(0x1006E));
            EXPECT_TRUE(Lumaret::Implementation::RegisterFrameworkStructures());
            EXPECT_TRUE(GetLumaretEnvironment()->GetStructureManager()->IsRegistered(0x1006E));
            EXPECT_FALSE(Lumaret::Implementation::RegisterFrameworkStructures());
            EXPECT_FALSE(Lumaret::Implementation::RegisterFrameworkStructures());
            std::fflush(nullptr);
            _exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// The tests of this suite share one process-wide environment, set up once before the first of
// them. They may read the managers freely, but a test that registered something new would change
// what the others find.
class Registered : public ::testing::Test {
protected:
    // The caller's road: the environment's first start-up registers.
    static void SetUpTestSuite() {
        GetLumaretEnvironment()->StartUp();
        // The second call is deliberate: starting up again must leave the registrations as the
        // first call made them.
        GetLumaretEnvironment()->StartUp();
    }

    // Both managers belong to the environment and are only lent here, so nothing is released.
    static Lumaret::StructureManager& Structures() { return *GetLumaretEnvironment()->GetStructureManager(); }
    static Lumaret::EnumerationManager& Enumerations() {
        return *GetLumaretEnvironment()->GetEnumerationManager();
    }

    // Returns an empty handle when the identifier isn't found, after a failed expectation that
    // prints it in hexadecimal. Most callers use the handle at once, so they must pass a
    // registered identifier.
    static Held<Lumaret::StructureDescriptor> Descriptor(int32_t identifier) {
        Held<Lumaret::StructureDescriptor> descriptor;
        EXPECT_EQ(Structures().Find(identifier, descriptor.out()), 0) << std::hex << identifier;
        return descriptor;
    }

    // An unknown identifier gives an empty list with no failure of its own; the comparison in the
    // calling test is what reports it.
    static std::vector<std::string> ElementNames(int32_t identifier) {
        std::vector<std::string> names;
        Held<Lumaret::EnumerationDescriptor> descriptor;
        if (Enumerations().Find(identifier, descriptor.out()) != 0) return names;
        for (int32_t i = 0; i < descriptor->GetCount(); ++i) {
            Held<ReadOnlyStructure> element;
            EXPECT_EQ(ElementAt(descriptor.get(), i, element), 0);
            // Reads "Value" as a name, so this helper suits enumerations whose elements are names;
            // the tools further down hold integers there.
            names.push_back(Read(element.get(), "Value", Target::kName).value);
        }
        return names;
    }
};

// The identifiers as the tables of the registration list them.
const std::vector<int32_t> kExpectedStructures = {
    0x28,    0x108B6, 0x109C4, 0x1006E, 0x103E8, 0x1000A, 0x10014, 0x10028, 0x108E8, 0x10942,
    0xB,     0x1091A, 0x109CE, 0x108FC, 0x1E,    0x10938, 0x109D8, 0x109B0, 0x10992, 0x1099C,
    0x109A6, 0x10956, 0x10960, 0x108F2, 0xE,     0x11,    0x109BA, 0x10,    0xF,     0x1,
    0x107D0, 0x15230, 0x1085C, 0x107DA, 0x107E4, 0x107EE, 0x107F8, 0x107FD, 0x10802, 0x10816,
    0x10820, 0x10884, 0x1088E, 0x10898, 0x1082A, 0x10834, 0x1083E, 0x10848, 0x10910, 0x109E2};
// The order counts in this list and the one above, because they are compared element by element
// with the registration's own order. A new type has to be entered at the same place in both.
const std::vector<int32_t> kExpectedEnumerations = {
    0x1524E, 0x15258, 0x15262, 0x1526C, 0x15280, 0x14E2A, 0x15212, 0x1528A, 0x15276, 0x1529E, 0x14E48,
    0x14E3E, 0x1521C, 0x15226, 0x1523A, 0x15244, 0x15294, 0x14E34, 0x152A8, 0x152B2, 0x152BC};

TEST_F(Registered, ExactlyTheListedIdentifiersAreRegistered) {
    // Copied into a vector so that one comparison covers number, order and repeats, and a failure
    // prints both lists.
    const std::vector<int32_t> structures(std::begin(Tables::kStructureOrder),
                                          std::end(Tables::kStructureOrder));
    EXPECT_EQ(structures, kExpectedStructures);
    for (int32_t identifier : kExpectedStructures) {
        EXPECT_TRUE(Structures().IsRegistered(identifier)) << std::hex << identifier;
        int32_t type = 0;
        // Being registered is not enough: the descriptor found must also report the identifier it
        // was found under, which would reveal two entries that were swapped.
        EXPECT_TRUE(Descriptor(identifier)->GetStructureType(&type));
        EXPECT_EQ(type, identifier);
    }
    const std::vector<int32_t> enumerations(std::begin(Tables::kEnumerationOrder),
                                            std::end(Tables::kEnumerationOrder));
    EXPECT_EQ(enumerations, kExpectedEnumerations);
    for (int32_t identifier : kExpectedEnumerations) {
        EXPECT_TRUE(Enumerations().IsRegistered(identifier)) << std::hex << identifier;
    }
    // These three are named by keys of other types but are not registered by this start-up.
    for (int32_t unregistered : {0x108DE, 0x10906, 0x10924})
        EXPECT_FALSE(Structures().IsRegistered(unregistered));
}

TEST_F(Registered, NamesAreKeptAsTheyStandMisspellingsIncluded) {
    // The names are data that others may look up, so the spelling is compared letter for letter;
    // correcting "Unrestrcted" in the table would fail here.
    EXPECT_EQ(ElementNames(0x15258), (std::vector<std::string>{"Unrestrcted (C0/G0)", "G1", "C1"}));
    EXPECT_EQ(ElementNames(0x1524E), (std::vector<std::string>{"TrueType", "Corvane Type 1"}));
    EXPECT_EQ(ElementNames(0x1528A), (std::vector<std::string>{"left", "center", "right", "absolute tabs"}));
    EXPECT_EQ(ElementNames(0x15276), (std::vector<std::string>{"ZEB", "Word Processor"}));
    EXPECT_EQ(ElementNames(0x15280).size(), 11u);
    const Held<Lumaret::StructureDescriptor> style = Descriptor(0x10848);
    const std::vector<std::string> keys = KeyNames(style.get());
    // Single-digit numbers carry two spaces, which pads them to the width of "10". Since a space
    // sorts before a digit, "embellishment  9" comes before "embellishment 10" and the order by
    // characters is also the order by number.
    for (const char* key : {"embellishment  0", "embellishment  9", "embellishment 10", "embellishment 11",
                            "absolute embelishment sizes", "inner embellishment count", "depth angle"}) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
    EXPECT_EQ(keys.size(), 21u);
    EXPECT_EQ(style->GetType("embellishment  0"), ValueType::kStructure);
    // With one space the key is a different one and unknown, so its type is -1: keys are matched
    // exactly, without tidying of spaces.
    EXPECT_EQ(style->GetType("embellishment 0"), -1);
    // The list is checked as it was delivered, without sorting it first, because the order of the
    // keys is itself the thing tested.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST_F(Registered, EveryNestedIdentifierAKeyNamesIsRegisteredButTheThreeLeftToOthers) {
    const std::set<int32_t> leftToOthers = {0x108DE, 0x10906, 0x10924};
    // Counts the nested rows met, including those left to others, so that the end of the test can
    // tell whether the loop did any work.
    int nested = 0;
    for (const auto& row : Tables::kKeyRecords) {
        if (row.type == ValueType::kStructure) {
            ++nested;
            const Held<Lumaret::StructureDescriptor> owner = Descriptor(row.structure);
            Held<ReadOnlyStructure> description;
            // Asking a descriptor for a structure key gives the descriptor of the nested type,
            // found through its identifier, so this fails when that type isn't registered.
            const int32_t answer = owner->GetStructure(row.key, description.out());
            // For these the opposite is required: the identifier is absent and the read answers
            // something other than 0. If one of them is registered some day, this branch fails and
            // the set above has to be changed.
            if (leftToOthers.count(row.identifier) != 0) {
                EXPECT_FALSE(Structures().IsRegistered(row.identifier)) << row.key;
                EXPECT_NE(answer, 0) << row.key;
                continue;
            }
            // Stops the test on failure, since the handle is used right after and would be empty.
            ASSERT_EQ(answer, 0) << std::hex << row.structure << " \"" << row.key << "\"";
            int32_t type = 0;
            EXPECT_TRUE(description->GetStructureType(&type));
            EXPECT_EQ(type, row.identifier) << row.key;
        } else if (row.type == ValueType::kEnumeration && row.identifier != -1) {
            // Rows with the identifier -1 name no enumeration and were passed over by the
            // condition above.
            EXPECT_TRUE(Enumerations().IsRegistered(row.identifier))
                << std::hex << row.identifier << " " << row.key;
        }
    }
    // Without a lower bound, an empty table would pass the loop with nothing checked.
    EXPECT_GT(nested, 60);
}

TEST_F(Registered, DefaultsAndTypesComeFromTheDescriptions) {
    const Held<Lumaret::StructureDescriptor> text = Descriptor(0x1006E);
    Held<ReadOnlyStructure> font;
    ASSERT_EQ(text->GetStructure("font", font.out()), 0);
    int32_t type = 0;
    EXPECT_TRUE(font->GetStructureType(&type));
    EXPECT_EQ(type, 0x103E8);
    // Starts at 7 so that the 0.0 expected below can only come from the call.
    double kerning = 7;
    EXPECT_EQ(text->GetReal("kerning", &kerning), 0);
    EXPECT_EQ(kerning, 0.0);
    EXPECT_EQ(Read(text.get(), "small caps size", Target::kReal), (Answer{0, "50"}));
    // The answer 100 goes with a key that is recorded but has no description to take a default
    // from, unlike "small caps size" just above.
    EXPECT_EQ(Read(text.get(), "leading", Target::kReal), (Answer{100, ""})) << "recorded, not described";
    Held<ReadOnlyStructure> kerningDescription;
    // The description of a key is a structure of its own, whose keys such as "Step" and
    // "Percentage" are read like any others.
    ASSERT_EQ(text->GetKeyDescriptor("kerning", kerningDescription.out()), 0);
    EXPECT_EQ(Read(kerningDescription.get(), "Step", Target::kReal), (Answer{0, "0.0625"}));
    EXPECT_EQ(kerningDescription->GetType("Percentage"), ValueType::kFlag);

    EXPECT_EQ(Descriptor(0x28)->GetType("height"), ValueType::kReal);
    EXPECT_EQ(Read(Descriptor(0x28).get(), "width", Target::kReal), (Answer{0, "1"}));
    // A description without a type or default leaves the key untyped, so -1 is right here even
    // though the key is named by the type.
    EXPECT_EQ(Descriptor(0x10938)->GetType("filename"), -1) << "its description holds only the flag File";
    EXPECT_EQ(Descriptor(0x10938)->GetType("use style texture"), ValueType::kBoolean);

    // Integer and alias attributes.
    const Held<Lumaret::StructureDescriptor> ramp = Descriptor(0x107EE);
    EXPECT_EQ(ramp->GetType("repeat"), ValueType::kInteger);
    Held<ReadOnlyStructure> topStart;
    ASSERT_EQ(ramp->GetKeyDescriptor("top start", topStart.out()), 0);
    EXPECT_EQ(topStart->GetType("Min"), ValueType::kAlias);
    // An alias limit holds the name of another key instead of a number: the lower limit of "top
    // start" is whatever "bottom start" has, while its upper limit is the plain number 100.
    EXPECT_EQ(Read(topStart.get(), "Min", Target::kName), (Answer{0, "bottom start"}));
    EXPECT_EQ(Read(topStart.get(), "Max", Target::kReal), (Answer{0, "100"}));
    Held<ReadOnlyStructure> magnitude;
    ASSERT_EQ(Descriptor(0xE)->GetKeyDescriptor("magnitude", magnitude.out()), 0);
    // The two limits of one key need not be of the same type; each keeps the type it was described
    // with.
    EXPECT_EQ(magnitude->GetType("Min"), ValueType::kInteger);
    EXPECT_EQ(magnitude->GetType("Max"), ValueType::kReal);
}

// The tool rows as the tool manager's table gives them: value, identifier as text, name.
struct ToolText {
    int32_t value;
    const char* guid;
    const char* name;
};
// Row i is compared with element i of the enumeration, so the rows must keep that order, which
// doesn't follow the values: 103, for example, stands at index 7, before 102.
const ToolText kToolTexts[] = {
    {500, "D7D3D9D2-B380-11D5-A0AF-00B0D07BDC14", "Select-Move"},
    {0, "F8695833-D402-11D4-9E05-0080C87731D1", "Select"},
    {200, "F8695840-D402-11D4-9E05-0080C87731D1", "Move"},
    {204, "F8695843-D402-11D4-9E05-0080C87731D1", "Rotate"},
    {205, "A219CE50-C460-4505-91F5-F4A847CA0092", "Change Render Order"},
    {100, "F8695839-D402-11D4-9E05-0080C87731D1", "New Text Object"},
    {101, "D7D3D9D3-B380-11D5-A0AF-00B0D07BDC14", "New Text In A Box Object"},
    {103, "371E129E-270F-11D6-A0C4-00B0D07BDC14", "New Text Block"},
    {104, "371E129F-270F-11D6-A0C4-00B0D07BDC14", "New Vertical Text Object"},
    {105, "371E12A0-270F-11D6-A0C4-00B0D07BDC14", "New Vertical Text In A Box Object"},
    {106, "371E12A1-270F-11D6-A0C4-00B0D07BDC14", "New Vertical Text Block"},
    {102, "B61E57E3-5128-11D5-A0AA-00B0D07BDC14", "New Text On a Spline"},
    {107, "D94827F5-6DC7-11D6-A0D8-00B0D07BDC14", "New Vertical Text On a Spline"},
    {110, "F869583A-D402-11D4-9E05-0080C87731D1", "New Rectangle"},
    {111, "B61E57E4-5128-11D5-A0AA-00B0D07BDC14", "New Clipped-Corner Rectangle"},
    {112, "B61E57E5-5128-11D5-A0AA-00B0D07BDC14", "New Round Corner Rectangle"},
    {113, "954F0436-8552-11D5-A0AC-00B0D07BDC14", "New Round Rectangle"},
    {114, "F869583B-D402-11D4-9E05-0080C87731D1", "New Ellipse"},
    {115, "F869583C-D402-11D4-9E05-0080C87731D1", "New Arc"},
    {116, "F869583D-D402-11D4-9E05-0080C87731D1", "New Wedge"},
    {130, "D7D3D9CF-B380-11D5-A0AF-00B0D07BDC14", "New Graphic Logo"},
    {120, "14D067F6-85D3-11D5-A0AC-00B0D07BDC14", "New Bezier"},
    {121, "14D067F7-85D3-11D5-A0AC-00B0D07BDC14", "New Bezier Line"},
    {123, "CB498628-41C2-11D6-A0C9-00B0D07BDC14", "New Straight Line"},
    {206, "ABCF1844-5A35-493C-A89D-779164709DB4", "Duplicate"},
    {409, "14D067F9-85D3-11D5-A0AC-00B0D07BDC14", "Append Control Point"},
    {410, "3C931F66-50C5-11D6-A0CE-00B0D07BDC14", "Prepend Control Point"},
    {402, "F8695842-D402-11D4-9E05-0080C87731D1", "Delete Control Point"},
    {403, "D7D3D9D4-B380-11D5-A0AF-00B0D07BDC14", "Insert Control Point"},
    {408, "C3DD65A3-4892-11D6-A0CE-00B0D07BDC14", "Restart Extension"},
};

TEST_F(Registered, ToolElementsCarryTheirValueResourceIdentifierAndName) {
    Held<Lumaret::EnumerationDescriptor> tools;
    ASSERT_EQ(Enumerations().Find(0x14E34, tools.out()), 0);
    // Has to stop on a difference, because the loop uses the count of the enumeration to index the
    // table above.
    ASSERT_EQ(tools->GetCount(), 30);
    int32_t index = -1;
    // A descriptor also answers as an enumeration with a current element, here the first one,
    // "Select-Move".
    EXPECT_EQ(tools->GetIndex(&index), 0);
    EXPECT_EQ(index, 0);
    for (int32_t i = 0; i < tools->GetCount(); ++i) {
        SCOPED_TRACE(kToolTexts[i].name);
        Held<ReadOnlyStructure> tool;
        ASSERT_EQ(ElementAt(tools.get(), i, tool), 0);
        EXPECT_EQ(Read(tool.get(), "Value", Target::kInteger),
                  (Answer{0, std::to_string(kToolTexts[i].value)}));
        Lumaret::Guid guid{};
        ASSERT_EQ(tool->GetIdentifier("resource guid", &guid), 0);
        // Compared as text in capital letters without braces, the form GuidText produces, so that
        // a failure can be read against the table.
        EXPECT_EQ(GuidText(guid), kToolTexts[i].guid);
        EXPECT_EQ(Read(tool.get(), "english name", Target::kText, 1024), (Answer{0, kToolTexts[i].name}));
        // The length answered is that of the whole field, 1024, and not of the text in it: "Move"
        // has four characters and still gives 1024. A caller that sizes a buffer by it gets more
        // than the name needs.
        EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(tool.get())->GetLength("english name"), 1024)
            << "the capacity of the field";
    }
    Held<ReadOnlyStructure> last;
    // Valid indices run from 0 to 29, so the first one past the end and the one before the start
    // both answer -30.
    EXPECT_EQ(ElementAt(tools.get(), 30, last), -30);
    EXPECT_EQ(ElementAt(tools.get(), -1, last), -30);
}

TEST_F(Registered, AnIdentifierAlreadyHeldIsRefusedAndTheFirstStays) {
    // A descriptor with the taken identifier but no keys at all, so that a replacement would be
    // noticed at once.
    Held<Lumaret::StructureDescriptor> other(
        Lumaret::Implementation::BuildDescriptor(nullptr, nullptr, nullptr, nullptr, 0x28));
    EXPECT_EQ(Structures().Register(0x28, other.get()), 710);
    // "height" can still be found, which the empty descriptor could not provide, so the first
    // registration was kept.
    EXPECT_EQ(Descriptor(0x28)->GetType("height"), ValueType::kReal);
    Held<Lumaret::EnumerationDescriptor> kinds;
    ASSERT_EQ(Enumerations().Find(0x1524E, kinds.out()), 0);
    // Even the very descriptor that is already held is refused a second time.
    EXPECT_EQ(Enumerations().Register(0x1524E, kinds.get()), Lumaret::EnumerationManager::kAlreadyHeld);
    // The descriptor carries 0x1524E, so registering it under another number is refused with a
    // different answer from the one for a number already taken. A null descriptor gets the same
    // -30.
    EXPECT_EQ(Enumerations().Register(0x1524F, kinds.get()), -30) << "its own identifier differs";
    EXPECT_EQ(Enumerations().Register(0x1524F, nullptr), -30);
    // Shows that the two refused calls left nothing behind under this number. The null target is
    // accepted in this case, as there is nothing to hand over.
    EXPECT_EQ(Enumerations().Find(0x1524F, nullptr), Lumaret::EnumerationManager::kNotHeld);
}

// A colour record of the registered type 1: "alpha" keeps within [0, 1] by the type's descriptor.
TEST_F(Registered, TheColourTypeClampsAlpha) {
    // Declared before the structure that writes into it, so it is destroyed after it.
    struct Colour {
        double alpha = 0.5;
    } colour;
    const Lumaret::Implementation::KeyTableRow row[] = {{"alpha", ValueType::kReal, 0, 0, 0, -1}};
    // The record and the row are each passed as a begin and an end pointer, one past the last. The
    // 0x1 is the type whose registered descriptor supplies the limits, so the test depends on the
    // start-up done by the suite.
    Held<Lumaret::Implementation::WrappedStructure> structure(
        Lumaret::Implementation::UA_Details::UniversalKeyAccessor::Create(nullptr, &colour, &colour + 1, row,
                                                                          row + 1, 0x1, nullptr, nullptr));
    ASSERT_NE(structure.get(), nullptr);
    // Out-of-range writes answer 0 like any other and store the nearest limit: 1.5 becomes 1.0
    // and, below, -0.5 becomes 0.0.
    EXPECT_EQ(structure->SetReal("alpha", 1.5), 0);
    EXPECT_EQ(colour.alpha, 1.0);
    EXPECT_EQ(structure->SetReal("alpha", -0.5), 0);
    EXPECT_EQ(colour.alpha, 0.0);
    // A value inside the limits is stored unchanged, which rules out an accessor that only ever
    // writes the limits.
    EXPECT_EQ(structure->SetReal("alpha", 0.25), 0);
    EXPECT_EQ(colour.alpha, 0.25);
}

} // namespace
