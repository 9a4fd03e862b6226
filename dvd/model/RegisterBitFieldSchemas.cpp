// Descriptors of the generated schema classes: the command-editor settings and general-register bit fields,
// and their message.
#include "dvd/model/RegisterBitFieldSchemas.h"

#include <iterator>

// clang-format off
namespace DravelCore {

namespace {

constinit const SchemaChild kCMDChildren[] = {
    {&CMDKeys::GPRMBitFields, SchemaChildKind::Array, &DravelCore::GPRMBitFieldEditorBase::kSchema, &CMDKeys::GPRMBitFieldsElement},
};

} // namespace

constinit const SchemaClass CMDEditorBase::kSchema{"DravelCore::CMDEditorBase", &CMDKeys::kGroup,
    std::begin(kCMDChildren), std::end(kCMDChildren)};
constinit const SchemaClass GPRMBitFieldEditorBase::kSchema{"DravelCore::GPRMBitFieldEditorBase", &GPRMBitFieldKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
