// Descriptors of the generated schema classes: the DVD text data units and their text items.
#include "dvd/model/TextDataSchemas.h"

#include <iterator>

// clang-format off
namespace DravelCore {

namespace {

constinit const SchemaChild kTextDataChildren[] = {
    {&TextDataKeys::TXTDT_LU_SRP, SchemaChildKind::Array, &DravelCore::TextDataSRPEditorBase::kSchema, &TextDataKeys::TXTDT_LU_SRPElement},
};

} // namespace

constinit const SchemaClass TextDataEditorBase::kSchema{"DravelCore::TextDataEditorBase", &TextDataKeys::kGroup,
    std::begin(kTextDataChildren), std::end(kTextDataChildren)};
constinit const SchemaClass TextDataSRPEditorBase::kSchema{"DravelCore::TextDataSRPEditorBase", &TextDataSRPKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
