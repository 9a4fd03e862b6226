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

int32_t GetCurrentTool() {
    Lumaret::Structure* const preferences = GetPreferencesBall();
    if (preferences == nullptr) return 0;
    Lumaret::ReadOnlyStructure* editor = nullptr;
    if (static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes*>(preferences)
                ->GetStructure(kEditorKey, &editor) != 0 ||
        editor == nullptr)
        return 0;
    int32_t code = 0;
    (void)static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(editor)->GetInteger(kToolKey, &code);
    editor->Release();
    return code;
}

int32_t SetCurrentTool(int32_t code) {
    int32_t previous = 0;
    Lumaret::Structure* const preferences = GetPreferencesBall();
    if (preferences == nullptr) return 0;
    Lumaret::Structure* editor = nullptr;
    if (static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(preferences)
                ->GetStructure(kEditorKey, &editor) != 0 ||
        editor == nullptr)
        return 0;
    Lumaret::Enumeration* tool = nullptr;
    if (static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(editor)->GetEnumeration(kToolKey, &tool) ==
            0 &&
        tool != nullptr) {
        (void)static_cast<Lumaret::Access::Read::BasicTypes*>(tool)->GetInteger(&previous);
        (void)static_cast<Lumaret::EnumerationIndex*>(tool)->SetIndex(ToolIndexOfCode(code));
        tool->Release();
    }
    editor->Release();
    return previous;
}

} // namespace Lumaret::Implementation
