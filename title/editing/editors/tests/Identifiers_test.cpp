// The enumerations and structure types the editors name, as the environment's start-up registers them:
// every enumeration's names in value order (data/enumeration_names.tsv) and the key names of the
// style data, spelled as they stand.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "title/editing/editors/tests/EditorTesting.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/StructureManager.h"

namespace {

using namespace editor_tests;
using structure_testing::Held;

// Enumeration to its names by value; a value the table leaves open is an empty name.
std::map<int32_t, std::vector<std::string>> ExpectedNames() {
    // Each row holds the enumeration's identifier, a value and that value's name. The value is
    // used as the index, so the rows need not be sorted.
    std::map<int32_t, std::vector<std::string>> names;
    for (std::vector<std::string>& cells : ReadRows("enumeration_names.tsv")) {
        // A row with fewer cells is padded with empty strings, so that reading the third cell
        // stays within the vector.
        cells.resize(3);
        std::vector<std::string>& list = names[std::atoi(cells[0].c_str())];
        const auto at = static_cast<size_t>(std::atoi(cells[1].c_str()));
        // The list only ever grows. A first row with value 2 makes three entries, of which 0 and 1
        // stay empty until their own rows arrive.
        if (list.size() <= at) list.resize(at + 1);
        list[at] = cells[2];
    }
    return names;
}

// An identifier that is not registered gives an empty list, which the caller's size check then
// reports. An element that has no readable name still adds "(none)", so that later names keep
// their index.
std::vector<std::string> RegisteredNames(int32_t identifier) {
    std::vector<std::string> names;
    Held<Lumaret::EnumerationDescriptor> descriptor;
    if (GetLumaretEnvironment()->GetEnumerationManager()->Find(identifier, descriptor.out()) != 0)
        return names;
    for (int32_t i = 0; i < descriptor->GetCount(); ++i) {
        Held<Lumaret::ReadOnlyStructure> element;
        const char* value = nullptr;
        if (structure_testing::ElementAt(descriptor.get(), i, element) == 0)
            element->GetAlias("Value", &value);
        // The name is copied into a string while the element that supplied it is still held; the
        // element goes at the end of each turn.
        names.emplace_back(value != nullptr ? value : "(none)");
    }
    return names;
}

using Identifiers = StartedEditors;

// The sizes must agree before the names are compared, since one index runs through both lists. A
// value left open in the table counts towards the size, but its registered name is not checked.
TEST_F(Identifiers, EveryEnumerationListsItsNamesInValueOrder) {
    const auto expected = ExpectedNames();
    EXPECT_EQ(expected.size(), 20u);
    for (const auto& [identifier, names] : expected) {
        std::vector<std::string> registered = RegisteredNames(identifier);
        ASSERT_EQ(registered.size(), names.size()) << identifier;
        for (size_t i = 0; i < names.size(); ++i) {
            if (!names[i].empty()) {
                EXPECT_EQ(registered[i], names[i]) << identifier << " value " << i;
            }
        }
    }
    EXPECT_EQ(expected.at(86616).front(), "Unrestrcted (C0/G0)");
    Held<Lumaret::EnumerationDescriptor> tools;
    ASSERT_EQ(GetLumaretEnvironment()->GetEnumerationManager()->Find(85556, tools.out()), 0);
    EXPECT_EQ(tools->GetCount(), 30) << "one element per row of the tool table";
}

// Keys are found by their exact spelling, blanks included, and an unknown key has type -1. Tidying
// a key in the registration would therefore break each lookup that uses the present form.
TEST_F(Identifiers, TheStyleDataKeysKeepTheirSpelling) {
    Held<Lumaret::StructureDescriptor> style;
    ASSERT_EQ(GetLumaretEnvironment()->GetStructureManager()->Find(0x10848, style.out()), 0);
    // The number takes up two places after one blank: 9 gives "embellishment  9" and 10 gives
    // "embellishment 10".
    for (int i = 0; i < 12; ++i) {
        const std::string key =
            std::string(i < 10 ? "embellishment  " : "embellishment ") + std::to_string(i);
        EXPECT_EQ(style->GetType(key.c_str()), Lumaret::ValueType::kStructure) << '"' << key << '"';
    }
    EXPECT_EQ(style->GetType("embellishment 0"), -1) << "a one-digit number has two blanks before it";
    EXPECT_EQ(style->GetType("absolute embelishment sizes"), Lumaret::ValueType::kBoolean);
    EXPECT_EQ(style->GetType("absolute embellishment sizes"), -1);
    Held<Lumaret::StructureDescriptor> layout;
    ASSERT_EQ(GetLumaretEnvironment()->GetStructureManager()->Find(68066, layout.out()), 0);
    EXPECT_EQ(layout->GetType("layout type"), Lumaret::ValueType::kEnumeration);
    EXPECT_EQ(layout->GetType("layout direction"), Lumaret::ValueType::kEnumeration);
}

} // namespace
