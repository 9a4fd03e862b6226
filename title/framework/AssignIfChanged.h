// Change-detecting copies: a plain variable kept in step with a value read from elsewhere. Each copy
// converts its source to the destination's kind, compares, stores only a different value and tells
// the caller which happened, so that a change is reported upward only when there was one.
#pragma once

#include <cstdint>

#include "title/framework/Structures.h"

namespace Lumaret {
class ReadOnlyEnumeration;
}

namespace Lumaret::Implementation {

// The outcome of a copy.
enum CopyOutcome : int32_t {
    kCopyRefused = 0,   // the source could not be read or converted; the destination is untouched
    kCopyUnchanged = 1, // the converted value equals the destination; nothing stored
    kCopyChanged = 2,   // the destination now holds the converted value
};

// Reals compare equal when the destination minus the source lies strictly inside (-1e-6, 1e-6).
inline constexpr double kRealTolerance = 1e-6;

// Text sources are records {count, pointer}: at most count characters are read, up to the first
// terminator within them; a null pointer is a missing text and refused. Integer texts follow C's
// integer notation (decimal, 0x hexadecimal, 0 octal) with optional white space around the number and
// a sign in front; real texts the C locale's real notation the same way; anything else is refused.
// A structure source is read through its "Default" key, an enumeration through its current value.

[[nodiscard]] int32_t AssignIfChanged(int32_t& destination, int32_t source);
[[nodiscard]] int32_t AssignIfChanged(int32_t& destination, double source); // rounded down
[[nodiscard]] int32_t AssignIfChanged(int32_t& destination, bool source);
[[nodiscard]] int32_t AssignIfChanged(int32_t& destination, const StringBuffer& source);
[[nodiscard]] int32_t AssignIfChanged(int32_t& destination, const WStringBuffer& source);
[[nodiscard]] int32_t AssignIfChanged(int32_t& destination, ReadOnlyStructure* source);
[[nodiscard]] int32_t AssignIfChanged(int32_t& destination, ReadOnlyEnumeration* source);

[[nodiscard]] int32_t AssignIfChanged(double& destination, int32_t source);
[[nodiscard]] int32_t AssignIfChanged(double& destination, double source);
[[nodiscard]] int32_t AssignIfChanged(double& destination, bool source);
[[nodiscard]] int32_t AssignIfChanged(double& destination, const StringBuffer& source);
[[nodiscard]] int32_t AssignIfChanged(double& destination, const WStringBuffer& source);
[[nodiscard]] int32_t AssignIfChanged(double& destination, ReadOnlyStructure* source);
[[nodiscard]] int32_t AssignIfChanged(double& destination, ReadOnlyEnumeration* source);

[[nodiscard]] int32_t AssignIfChanged(bool& destination, int32_t source);
[[nodiscard]] int32_t AssignIfChanged(bool& destination, double source);
[[nodiscard]] int32_t AssignIfChanged(bool& destination, bool source);
[[nodiscard]] int32_t AssignIfChanged(bool& destination, const StringBuffer& source);
[[nodiscard]] int32_t AssignIfChanged(bool& destination, const WStringBuffer& source);
[[nodiscard]] int32_t AssignIfChanged(bool& destination, ReadOnlyStructure* source);
[[nodiscard]] int32_t AssignIfChanged(bool& destination, ReadOnlyEnumeration* source);

// Names are never compared: a successful read always counts as a change.
[[nodiscard]] int32_t AssignIfChanged(const char*& destination, ReadOnlyStructure* source);
[[nodiscard]] int32_t AssignIfChanged(const char*& destination, ReadOnlyEnumeration* source);

// The truth words of the framework, letter case ignored and nothing trimmed (a false word decides):
// 0 and the value, or 130 for any other text and for a missing one. out is written only on 0.
[[nodiscard]] int32_t BooleanFromText(const StringBuffer& text, bool* out);
[[nodiscard]] int32_t BooleanFromText(const WStringBuffer& text, bool* out);

} // namespace Lumaret::Implementation
