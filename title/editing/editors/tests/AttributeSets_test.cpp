// The descriptor attribute sets as the structure manager gives them after start-up, against the
// values of their table (data/attribute_sets.tsv), and the limits they put on written values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "title/editing/editors/tests/EditorTesting.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/StructureManager.h"

namespace {

using namespace editor_tests;
namespace ValueType = Lumaret::ValueType;

// One row of the table, fields in column order. The value stays text because kind decides how it
// is parsed: as a number for real and integer, as a key name for alias, and not at all for the
// rest.
struct AttributeRow {
    int32_t structure;
    std::string key;
    std::string set;
    std::string attribute;
    std::string kind;
    std::string value;
};

std::vector<AttributeRow> Rows() {
    std::vector<AttributeRow> rows;
    for (std::vector<std::string>& cells : ReadRows("attribute_sets.tsv")) {
        // Pads a short row with empty cells, so that indexing up to cells[5] stays in bounds;
        // cells beyond the sixth are dropped.
        cells.resize(6);
        // The structure type is hexadecimal text: 108B6, with or without a 0x prefix, becomes
        // 67766.
        rows.push_back({static_cast<int32_t>(std::strtol(cells[0].c_str(), nullptr, 16)), cells[1], cells[2],
                        cells[3], cells[4], cells[5]});
    }
    return rows;
}

class AttributeSets : public StartedEditors {
protected:
    // The key's attribute set through the structure manager, with a reference for the caller.
    static Lumaret::ReadOnlyStructure* KeyLimits(int32_t structure, const std::string& key) {
        Lumaret::StructureDescriptor* descriptor = nullptr;
        // A failed lookup of the type or of the key both end in null, which the caller has to
        // check before use.
        if (GetLumaretEnvironment()->GetStructureManager()->Find(structure, &descriptor) != 0) return nullptr;
        Lumaret::ReadOnlyStructure* limits = nullptr;
        if (descriptor->GetKeyDescriptor(key.c_str(), &limits) != 0) limits = nullptr;
        // Only the descriptor's reference is given back here; the one on limits passes to the
        // caller, who must release it.
        static_cast<Lumaret::ReferenceCount*>(descriptor)->Release();
        return limits;
    }
    // A set, so the comparison with the table ignores the order in which the keys are listed.
    static std::set<std::string> AttributeNames(Lumaret::ReadOnlyStructure* limits) {
        const std::vector<std::string> names = structure_testing::KeyNames(limits);
        return {names.begin(), names.end()};
    }
};

TEST_F(AttributeSets, EveryDescribedKeyCarriesItsSetsValuesAndFlags) {
    const std::vector<AttributeRow> rows = Rows();
    // The fixed counts keep a missing or shortened table from passing: with no rows the loop below
    // would check nothing. They have to change together with the table.
    ASSERT_EQ(rows.size(), 193u);
    // Groups the rows by structure and key. The pointers refer into rows, which must therefore
    // stay unmodified while the map is in use.
    std::map<std::pair<int32_t, std::string>, std::vector<const AttributeRow*>> keys;
    for (const AttributeRow& row : rows) keys[{row.structure, row.key}].push_back(&row);
    EXPECT_EQ(keys.size(), 56u);
    for (const auto& [where, attributes] : keys) {
        const std::string what =
            std::to_string(where.first) + " \"" + where.second + "\" " + attributes[0]->set;
        Lumaret::ReadOnlyStructure* const limits = KeyLimits(where.first, where.second);
        ASSERT_NE(limits, nullptr) << what;
        std::set<std::string> expected;
        for (const AttributeRow* row : attributes) {
            const char* const attribute = row->attribute.c_str();
            expected.insert(row->attribute);
            const std::string at = what + " " + row->attribute;
            if (row->kind == "real") {
                EXPECT_EQ(limits->GetType(attribute), ValueType::kReal) << at;
                // Starts at -1 so that a getter that succeeds without writing shows up as a
                // mismatch wherever the table holds another value.
                double value = -1;
                EXPECT_EQ(limits->GetReal(attribute, &value), 0) << at;
                EXPECT_EQ(value, std::strtod(row->value.c_str(), nullptr)) << at;
            } else if (row->kind == "integer") {
                EXPECT_EQ(limits->GetType(attribute), ValueType::kInteger) << at;
                int32_t value = -1;
                EXPECT_EQ(limits->GetInteger(attribute, &value), 0) << at;
                // Parsed as a real and truncated, so an integer written as 12.0 in the table also
                // matches 12.
                EXPECT_EQ(value, static_cast<int32_t>(std::strtod(row->value.c_str(), nullptr))) << at;
            } else if (row->kind == "alias") {
                EXPECT_EQ(limits->GetType(attribute), ValueType::kAlias) << at;
                const char* named = nullptr;
                EXPECT_EQ(limits->GetAlias(attribute, &named), 0) << at;
                EXPECT_STREQ(named, row->value.c_str()) << at;
            } else {
                // A flag has no value to compare, only its type. Any kind other than the three
                // above lands here too.
                EXPECT_EQ(limits->GetType(attribute), ValueType::kFlag) << at;
            }
        }
        // Equality works both ways: an attribute the table lacks fails just as a missing one does.
        EXPECT_EQ(AttributeNames(limits), expected) << what << ": no attribute beyond the set's";
        limits->Release();
    }
}

// A record written through a structure of a registered type.
struct Written {
    double first;
    double second;
    int32_t count;
};

// Lays a structure of a registered type over record_, so a test can write through the keys and
// look at the stored fields directly. The fixture holds one ball at a time, and record_ keeps its
// values from one structure to the next.
class LimitedWrites : public StartedEditors {
protected:
    // A structure of the type with the keys over the record's fields (first, second; count last).
    Lumaret::Structure* Over(int32_t structureType, const char* first, const char* second,
                             const char* count = "count") {
        // Each entry ties a key name to a field by its offset. The names must be the registered
        // type's own for its limits to apply; a test passes "unused" for a slot it does not need.
        table_[0] = {first, ValueType::kReal, 0, 0, offsetof(Written, first), -1};
        table_[1] = {second, ValueType::kReal, 0, 0, offsetof(Written, second), -1};
        table_[2] = {count, ValueType::kInteger, 0, 0, offsetof(Written, count), -1};
        // Overwrites ball_, so a second call within one test needs TearDown first.
        ball_ = Lumaret::Implementation::CreateEditorBall(&state_, nullptr, "limits ball");
        return Lumaret::Implementation::CreateEditorStructure(ball_, &record_, &record_ + 1,
                                                              std::begin(table_), std::end(table_),
                                                              structureType, &modified_, {});
    }
    void TearDown() override { Lumaret::Implementation::ReleaseEditorBall(ball_); }

    TestState state_;
    Lumaret::Implementation::SuperReferenceBall* ball_ = nullptr;
    Lumaret::Implementation::KeyTableEntry table_[3];
    Written record_{};
    bool modified_ = false;
};

// An out-of-range angle is accepted and stored wrapped: 370 - 360 = 10 and -10 + 360 = 350.
TEST_F(LimitedWrites, AnglesWrapIntoAWholeTurn) {
    Lumaret::Structure* const placement = Over(0x108B6, "angle", "unused");
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(placement->SetReal("angle", 370.0), 0);
    EXPECT_EQ(ReadReal(placement, "angle").value, 10.0);
    EXPECT_EQ(placement->SetReal("angle", -10.0), 0);
    EXPECT_EQ(ReadReal(placement, "angle").value, 350.0);
}

TEST_F(LimitedWrites, TopStartNeverFallsBelowBottomStart) {
    Lumaret::Structure* const ramp = Over(0x107EE, "top start", "bottom start");
    ASSERT_NE(ramp, nullptr);
    // Set directly in the record, because top start begins at 0 and would hold bottom start down
    // to 0. From 80, bottom start takes 30, a top start of 20 is raised to 30, and a bottom start
    // of 45 is cut to 30.
    record_.first = 80.0;
    EXPECT_EQ(ramp->SetReal("bottom start", 30.0), 0);
    EXPECT_EQ(ramp->SetReal("top start", 20.0), 0);
    EXPECT_EQ(ReadReal(ramp, "top start").value, 30.0);
    EXPECT_EQ(ramp->SetReal("bottom start", 45.0), 0);
    EXPECT_EQ(ReadReal(ramp, "bottom start").value, 30.0) << "nor bottom start above top start";
}

TEST_F(LimitedWrites, OpacityAndEmbellishmentCountAreClamped) {
    Lumaret::Structure* const group = Over(0x108F2, "opacity", "unused");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->SetReal("opacity", 1.5), 0);
    EXPECT_EQ(ReadReal(group, "opacity").value, 1.0);
    // Releases the first ball before Over replaces the pointer; the fixture's own TearDown then
    // releases the second.
    TearDown();
    Lumaret::Structure* const style = Over(0x10848, "depth angle", "unused", "inner embellishment count");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->SetInteger("inner embellishment count", 13), 0);
    // Reads the field itself, which shows that the clamped number is what gets stored: 13 becomes
    // 12, and -1 becomes 0.
    EXPECT_EQ(record_.count, 12);
    EXPECT_EQ(style->SetInteger("inner embellishment count", -1), 0);
    EXPECT_EQ(record_.count, 0);
}

// Reads the defaults from the descriptor, without any structure or record. The 50 is separate from
// the 75 that TypeSpec gives smallCapsSize initially.
TEST_F(AttributeSets, TheFontSizeAndSmallCapsDefaults) {
    Lumaret::StructureDescriptor* descriptor = nullptr;
    ASSERT_EQ(GetLumaretEnvironment()->GetStructureManager()->Find(0x1006E, &descriptor), 0);
    double size = 0, smallCaps = 0;
    EXPECT_EQ(descriptor->GetReal("size", &size), 0);
    EXPECT_EQ(descriptor->GetReal("small caps size", &smallCaps), 0);
    EXPECT_EQ(size, 1.0);
    EXPECT_EQ(smallCaps, 50.0);
    static_cast<Lumaret::ReferenceCount*>(descriptor)->Release();
}

} // namespace
