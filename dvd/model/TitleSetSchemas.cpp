// Descriptors of the generated schema classes: title sets, menu parts, language units, search pointers and
// titles.
#include "dvd/model/TitleSetSchemas.h"

#include <iterator>

#include "dvd/model/StreamAttributeSchemas.h"
#include "dvd/model/TextDataSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

constinit const SchemaChild kVTSChildren[] = {
    {&VTSKeys::MenuStreamAttributes, SchemaChildKind::Tree, &DravelCore::StreamAttributesEditorBase::kSchema, nullptr},
    {&VTSKeys::TitleStreamAttributes, SchemaChildKind::Tree, &DravelCore::StreamAttributesEditorBase::kSchema, nullptr},
    {&VTSKeys::VTS_PGCI_SRP, SchemaChildKind::Array, &DravelCore::SRPEditorBase::kSchema, &VTSKeys::VTS_PGCI_SRPElement},
    {&VTSKeys::VTSM, SchemaChildKind::Tree, &DravelCore::VTSMEditorBase::kSchema, nullptr},
    {&VTSKeys::VTSTT, SchemaChildKind::Array, &DravelCore::TTEditorBase::kSchema, &VTSKeys::VTSTTElement},
};
constinit const SchemaChild kVTSMChildren[] = {
    {&VTSMKeys::VTSM_LU, SchemaChildKind::Array, &DravelCore::LUEditorBase::kSchema, &VTSMKeys::VTSM_LUElement},
};
constinit const SchemaChild kLUChildren[] = {
    {&LUKeys::LU_PGCI_SRP, SchemaChildKind::Array, &DravelCore::SRPEditorBase::kSchema, &LUKeys::LU_PGCI_SRPElement},
};
constinit const SchemaChild kTTChildren[] = {
    {&TTKeys::TT_PB_TY, SchemaChildKind::Tree, &DravelCore::TT_PB_TYEditorBase::kSchema, nullptr},
    {&TTKeys::TXTDT_LU, SchemaChildKind::Array, &DravelCore::TextDataEditorBase::kSchema, &TTKeys::TXTDT_LUElement},
};

} // namespace

constinit const SchemaClass VTSEditorBase::kSchema{"DravelCore::VTSEditorBase", &VTSKeys::kGroup,
    std::begin(kVTSChildren), std::end(kVTSChildren)};
constinit const SchemaClass VTSMEditorBase::kSchema{"DravelCore::VTSMEditorBase", &VTSMKeys::kGroup,
    std::begin(kVTSMChildren), std::end(kVTSMChildren)};
constinit const SchemaClass LUEditorBase::kSchema{"DravelCore::LUEditorBase", &LUKeys::kGroup,
    std::begin(kLUChildren), std::end(kLUChildren)};
constinit const SchemaClass SRPEditorBase::kSchema{"DravelCore::SRPEditorBase", &SRPKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass TTEditorBase::kSchema{"DravelCore::TTEditorBase", &TTKeys::kGroup,
    std::begin(kTTChildren), std::end(kTTChildren)};
constinit const SchemaClass TT_PB_TYEditorBase::kSchema{"DravelCore::TT_PB_TYEditorBase", &TT_PB_TYKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
