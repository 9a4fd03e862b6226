// Descriptors of the generated schema classes: the edit history of a project.
#include "dvd/model/EditHistorySchemas.h"

#include <iterator>

// clang-format off
namespace DravelCore {

namespace {

constinit const SchemaChild kHistoryChildren[] = {
    {&HistoryKeys::EditHistory, SchemaChildKind::Array, &DravelCore::ScriptEditedEditorBase::kSchema, &HistoryKeys::EditHistoryElement},
    {&HistoryKeys::LastEdit, SchemaChildKind::Tree, &DravelCore::ScriptEditedEditorBase::kSchema, nullptr},
};

} // namespace

constinit const SchemaClass HistoryEditorBase::kSchema{"DravelCore::HistoryEditorBase", &HistoryKeys::kGroup,
    std::begin(kHistoryChildren), std::end(kHistoryChildren)};
constinit const SchemaClass ScriptEditedEditorBase::kSchema{"DravelCore::ScriptEditedEditorBase", &ScriptEditedKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
