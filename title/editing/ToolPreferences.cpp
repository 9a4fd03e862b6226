// The current tool in the editor preferences: the tool code read from "current tool", and a code
// written as the index of its item.
#include "title/editing/ToolPreferences.h"

#include <iterator>

#include "title/framework/EditorPreferences.h"
#include "title/framework/Enumerations.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

namespace {

constexpr const char* kEditorKey = "CG Preferences";
constexpr const char* kToolKey = "current tool";

// The tools enumeration's items by index, from index 1 on (index 0 is every other code).
constexpr int32_t kToolCodeOfIndex[] = {0,   200, 204, 205, 100, 101, 103, 104, 105, 106,
                                        102, 107, 110, 111, 112, 113, 114, 115, 116, 130,
                                        120, 121, 123, 206, 409, 410, 402, 403, 408};

} // namespace

int32_t ToolIndexOfCode(int32_t code) {
    for (int32_t i = 0; i < int32_t(std::size(kToolCodeOfIndex)); ++i) {
        if (kToolCodeOfIndex[i] == code) return i + 1;
    }
    return 0;
}

} // namespace Lumaret::Implementation
