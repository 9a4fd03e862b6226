// Tests of project register bit fields whose stored offset or maximum does not fit 16 bits: the values the
// command compiler's lookup answers are derived from the whole 32-bit values.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dvd/vocabulary/SystemRegisterBitFields.h"

namespace {

using SystemRegisterBitFields::BitFieldValue;
using SystemRegisterBitFields::ProjectBitField;
using SystemRegisterBitFields::ProjectBitFieldLookup;

// A lookup that knows one field, "wide", with the given stored values.
ProjectBitFieldLookup OneField(uint32_t gprm, uint32_t offset, uint32_t maximum) {
    return [=](const std::string& name) -> std::optional<ProjectBitField> {
        if (name == "wide") return ProjectBitField{gprm, offset, maximum};
        return std::nullopt;
    };
}

TEST(BitFieldWide, ProjectFieldsAreDerivedFromTheirWhole32BitValues) {
    struct Case {
        uint32_t gprm, offset, maximum;
        uint16_t values[SystemRegisterBitFields::kPropertyCount]; // 0, max, register, mask, inverse, unit,
                                                                  // offset, width
    };
    const Case cases[] = {
        {2, 0, 70000, {0, 4464, 2, 0xFFFF, 0x0000, 1, 0, 17}},
        {2, 65542, 1, {0, 1, 2, 0x0000, 0xFFFF, 0, 6, 1}},
        {2, 16, 1, {0, 1, 2, 0x0000, 0xFFFF, 0, 16, 1}},
        {2, 32, 255, {0, 255, 2, 0x0000, 0xFFFF, 0, 32, 8}},
        {2, 0xFFFFFFFF, 255, {0, 255, 2, 0x0000, 0xFFFF, 0, 0xFFFF, 8}},
        {2, 0, 0xFFFFFFFF, {0, 0xFFFF, 2, 0xFFFF, 0x0000, 1, 0, 32}},
        {2, 4, 0x80000000, {0, 0, 2, 0xFFF0, 0x000F, 16, 4, 32}},
        {65538, 6, 1, {0, 1, 2, 0x0040, 0xFFBF, 0x0040, 6, 1}},
        {2, 15, 3, {0, 3, 2, 0x8000, 0x7FFF, 0x8000, 15, 2}},
    };
    for (const Case& c : cases) {
        const ProjectBitFieldLookup lookup = OneField(c.gprm, c.offset, c.maximum);
        for (int32_t property = 0; property < SystemRegisterBitFields::kPropertyCount; ++property)
            EXPECT_EQ(BitFieldValue("wide", property, lookup), c.values[property])
                << "offset " << c.offset << ", maximum " << c.maximum << ", property " << property;
    }
}

TEST(BitFieldWide, DeriveValuesTakesTheSystemTableRowsUnchanged) {
    uint16_t values[SystemRegisterBitFields::kPropertyCount];
    SystemRegisterBitFields::DeriveValues(8, 10, 36, values);
    const SystemRegisterBitFields::SystemBitField* system =
        SystemRegisterBitFields::FindSystemBitField("HL_BTNN");
    ASSERT_NE(system, nullptr);
    for (int32_t property = 0; property < SystemRegisterBitFields::kPropertyCount; ++property)
        EXPECT_EQ(values[property], system->values[property]) << property;
}

} // namespace
