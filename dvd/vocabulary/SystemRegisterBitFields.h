// Named bit fields of the player's system registers, their lookup by name with the project's own register bit
// fields, and the command-table keys.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class AVTreeKey;

namespace SystemRegisterBitFields {

// What a command can use of a bit field, by property index.
enum PropertyIndex : int32_t {
    kZero = 0,
    kMaximum = 1,
    kRegister = 2,
    kMask = 3,        // ((1 << width) - 1) << bit offset, 16 bits
    kInverseMask = 4, // the mask with its 16 bits inverted
    kUnit = 5,        // 1 << bit offset
    kBitOffset = 6,
    kWidth = 7, // significant bits of the maximum
};
inline constexpr int32_t kPropertyCount = 8;

// A named system-register field with its eight derived values in property-index order.
struct SystemBitField {
    std::string name;
    uint16_t values[kPropertyCount];
};

// The 40 fields in table order, built at load before the map that finds them by name.
inline constexpr int kSystemBitFieldCount = 40;
extern const SystemBitField kSystemBitFields[kSystemBitFieldCount];

// The eight values of a field of `registerNumber`, lowest bit `bitOffset` and largest value
// `maximum`, each of which may take any 32-bit value (a project's fields come from its file). The
// width counts the significant bits of the whole 32-bit maximum (70000 gives 17); the mask is
// formed in 64 bits and then cut to 16, and an offset of 16 or more leaves mask and unit 0 (the
// bits fall outside 16 bits). Maximum, register and offset are answered cut to their low 16 bits.
void DeriveValues(uint32_t registerNumber, uint32_t bitOffset, uint32_t maximum,
                  uint16_t (&values)[kPropertyCount]);

// The field of that name (case-sensitive), or null. Any thread may call it.
const SystemBitField* FindSystemBitField(std::string_view name) noexcept;
bool IsSystemBitField(std::string_view name) noexcept;

// A bit field that a project declares ("GPRMBitField": "GPRM", "BitOffset", "MaxValue"), with the
// 32-bit values the project stores, uncut.
struct ProjectBitField {
    uint32_t gprm;
    uint32_t bitOffset;
    uint32_t maxValue;
};
// Finds a project bit field by name. The project model supplies it over a project's "CMD" node
// (CMDEditor::GetProjectBitFieldLookup); this layer never reaches the project itself.
using ProjectBitFieldLookup = std::function<std::optional<ProjectBitField>(const std::string& name)>;

// The value at `property` of the field `name`: a system field first, then the project's field of
// that name through `project` (which may be empty). A project field answers what DeriveValues
// gives for its uncut 32-bit values. A property index outside 0 to 7 (it comes from a stored
// "setArgOneProperty" or "setArgTwoProperty") yields 0, and so does 0 itself. A name that is
// neither raises std::runtime_error "Undefined GPRM bit field : " followed by the name.
uint16_t BitFieldValue(const std::string& name, int32_t property, const ProjectBitFieldLookup& project);

// Text declared with the command-information exception; nothing reads it.
extern const std::string kCommandInfoExceptionName; // "CCmndInfoException "

} // namespace SystemRegisterBitFields

// Keys of the command table that the command compiler reads; its "Commands" elements are "Command" nodes.
namespace DravelCore::CommandTableKeys {
extern const AVTreeKey Commands;     // array, slot 0
extern const AVTreeKey uniqueCounts; // tree, slot 1; nothing reads it through this key
} // namespace DravelCore::CommandTableKeys
