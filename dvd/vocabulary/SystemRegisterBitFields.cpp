// Named bit fields of the player's system registers, their lookup by name with the project's own register bit
// fields, and the command-table keys.
#include "dvd/vocabulary/SystemRegisterBitFields.h"

#include <map>
#include <stdexcept>

#include "dvd/tree/AVTreeKey.h"

namespace SystemRegisterBitFields {

// Turns a register number, bit offset and maximum into the eight values a command can use of a bit
// field, and answers them by field name. At load, Field runs each table row through DeriveValues,
// and kByName then indexes the finished table. BitFieldValue looks there first and asks the
// project's lookup only for other names, deriving those values anew on each call. Both kinds of
// field thus follow the same arithmetic.
void DeriveValues(uint32_t registerNumber, uint32_t bitOffset, uint32_t maximum,
                  uint16_t (&values)[kPropertyCount]) {
    uint32_t width = 0; // 0 to 32
    // Counts the shifts until nothing is left: 36 is 100100 in binary and gives 6. A maximum of 0
    // gives width 0 and so an empty mask, while the unit still depends on the offset alone.
    for (uint32_t m = maximum; m != 0; m >>= 1) ++width;
    // Shifts stay below 64 bits: width <= 32 and the offset is below 16 when it is shifted by.
    const uint64_t mask = bitOffset < 16 ? ((((uint64_t{1} << width) - 1u) << bitOffset) & 0xFFFFu) : 0u;
    values[kZero] = 0;
    // The cut can make this disagree with the width: 70000 is stored as 4464, yet its width is 17.
    values[kMaximum] = static_cast<uint16_t>(maximum);
    values[kRegister] = static_cast<uint16_t>(registerNumber);
    // Bits beyond the sixteenth are already gone: maximum 7 at offset 14 gives 0x1C000, cut to
    // 0xC000.
    values[kMask] = static_cast<uint16_t>(mask);
    // With an empty mask this is 0xFFFF, so ANDing a register with it leaves the register
    // unchanged.
    values[kInverseMask] = static_cast<uint16_t>(~mask & 0xFFFFu);
    values[kUnit] = static_cast<uint16_t>(bitOffset < 16 ? (1u << bitOffset) : 0u);
    values[kBitOffset] = static_cast<uint16_t>(bitOffset);
    values[kWidth] = static_cast<uint16_t>(width);
}

namespace {

// For HL_BTNN (register 8, offset 10, maximum 36) this gives width 6, mask 0xFC00, inverse mask
// 0x03FF and unit 1024. The mask covers whole bits, so it also admits 37 to 63.
SystemBitField Field(const char* name, uint16_t registerNumber, uint16_t bitOffset, uint16_t maximum) {
    SystemBitField field{name, {}};
    DeriveValues(registerNumber, bitOffset, maximum, field.values);
    return field;
}

} // namespace

// clang-format off
const SystemBitField kSystemBitFields[kSystemBitFieldCount] = {
    Field("M_LCD_lower", 0, 0, 255),       Field("M_LCD_upper", 0, 8, 255),
    Field("ASTN", 1, 0, 7),                Field("SPSTN", 2, 0, 63),
    Field("SP_disp_flag", 2, 6, 1),        Field("AGLN", 3, 0, 9),
    Field("TTN", 4, 0, 99),                Field("VTS_TTN", 5, 0, 99),
    Field("TT_PGCN", 6, 0, 32767),         Field("PTTN", 7, 0, 99),
    Field("HL_BTNN", 8, 10, 36),           Field("NV_TMR", 9, 0, 65535),
    Field("NV_TMR_PGCN", 10, 0, 32767),    Field("ACH4_mixing_ACH0", 11, 12, 1),
    Field("ACH3_mixing_ACH0", 11, 11, 1),  Field("ACH2_mixing_ACH0", 11, 10, 1),
    Field("ACH4_mixing_ACH1", 11, 4, 1),   Field("ACH3_mixing_ACH1", 11, 3, 1),
    Field("ACH2_mixing_ACH1", 11, 2, 1),   Field("CTY_CD_lower", 12, 0, 255),
    Field("CTY_CD_upper", 12, 8, 255),     Field("PTL_LVL", 13, 0, 8),
    Field("P_CFG_aspect", 14, 10, 3),      Field("P_CFG_mode", 14, 8, 3),
    Field("P_CFG_AC3", 15, 14, 1),         Field("P_CFG_MPEG", 15, 12, 1),
    Field("P_CFG_DTS", 15, 11, 1),         Field("P_CFG_SDDS", 15, 10, 1),
    Field("P_CFG_PCM_K", 15, 7, 1),        Field("P_CFG_AC3_K", 15, 6, 1),
    Field("P_CFG_MPEG_K", 15, 4, 1),       Field("P_CFG_DTS_K", 15, 3, 1),
    Field("P_CFG_SDDS_K", 15, 2, 1),       Field("AST_LCD_lower", 16, 0, 255),
    Field("AST_LCD_upper", 16, 8, 255),    Field("AST_LCD_ext", 17, 0, 255),
    Field("SPST_LCD_lower", 18, 0, 255),   Field("SPST_LCD_upper", 18, 8, 255),
    Field("SPST_LCD_ext", 19, 0, 255),     Field("P_RCD", 20, 0, 63),
};
// clang-format on

namespace {

// Filled from the array in table order, after it; byte-wise, case-sensitive order.
const std::map<std::string, const SystemBitField*, std::less<>> kByName = [] {
    // The map points into the static table, whose elements never move. It has to stay below the
    // table in this file, since initialisation within a file follows the order of definition.
    std::map<std::string, const SystemBitField*, std::less<>> map;
    for (const SystemBitField& field : kSystemBitFields) map.emplace(field.name, &field);
    return map;
}();

} // namespace

const SystemBitField* FindSystemBitField(std::string_view name) noexcept {
    // std::less<> lets find compare the string_view directly, so no temporary std::string is
    // allocated inside this noexcept function.
    const auto it = kByName.find(name);
    return it == kByName.end() ? nullptr : it->second;
}

bool IsSystemBitField(std::string_view name) noexcept {
    return FindSystemBitField(name) != nullptr;
}

uint16_t BitFieldValue(const std::string& name, int32_t property, const ProjectBitFieldLookup& project) {
    if (const SystemBitField* field = FindSystemBitField(name))
        return property >= 0 && property < kPropertyCount ? field->values[property] : uint16_t{0};
    std::optional<ProjectBitField> own;
    // Calling an empty std::function would throw std::bad_function_call, so it is tested first and
    // counts as a name not found.
    if (project) own = project(name);
    // This comes before the property check, so an unknown name throws even when the property is
    // out of range.
    if (!own) throw std::runtime_error("Undefined GPRM bit field : " + name);
    // Keeps the index below inside the array; property 0 needs no derivation because its value is
    // 0 anyway.
    if (property < 1 || property >= kPropertyCount) return 0;
    uint16_t values[kPropertyCount];
    DeriveValues(own->gprm, own->bitOffset, own->maxValue, values);
    return values[property];
}

const std::string kCommandInfoExceptionName("CCmndInfoException ");

} // namespace SystemRegisterBitFields

namespace DravelCore::CommandTableKeys {
// These two keys stand alone, without a node name, prototype slot or KeyGroup in this namespace.
const AVTreeKey Commands = AVTreeKey::MakeArray("Commands", 0);
const AVTreeKey uniqueCounts = AVTreeKey::MakeTree("uniqueCounts", 1);
} // namespace DravelCore::CommandTableKeys
