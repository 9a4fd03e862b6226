// The mouse tool chosen last, kept in the process-wide editor preferences ("CG Preferences", its
// enumeration "current tool"): read as a tool code, written as the index of that code's item.
#pragma once

#include <cstdint>

// GetCurrentTool and SetCurrentTool are the tools' own.
#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

// The index of the code's item in the tools enumeration; 0 for a code without one.
int32_t ToolIndexOfCode(int32_t code);

} // namespace Lumaret::Implementation
