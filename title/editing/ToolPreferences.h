// The mouse tool chosen last, kept in the process-wide editor preferences ("CG Preferences", its
// enumeration "current tool"): read as a tool code, written as the index of that code's item.
#pragma once

#include <cstdint>

namespace Lumaret::Implementation {

// The tool code that "current tool" holds; 0 when the preferences or the key cannot be read.
int32_t GetCurrentTool();
// Writes the index of the code's item (index 0 for a code without one) and answers the code held
// before; 0 when the preferences or the key cannot be read (nothing written then).
int32_t SetCurrentTool(int32_t code);
// The index of the code's item in the tools enumeration; 0 for a code without one.
int32_t ToolIndexOfCode(int32_t code);

} // namespace Lumaret::Implementation
