// Descriptors of the generated schema classes: the project's fades and effects and of their typed parameter
// sets.
#include "dvd/model/FadeEffectSchemas.h"

#include <iterator>

#include "dvd/model/TrackSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

constinit const SchemaChild kFadeChildren[] = {
    {&FadeKeys::FadeStream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
    {&FadeKeys::ParamSet, SchemaChildKind::Tree, &DravelCore::ParamSetEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kFXChildren[] = {
    {&FXKeys::FXStream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
    {&FXKeys::ParamSet, SchemaChildKind::Tree, &DravelCore::ParamSetEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kParamSetChildren[] = {
    {&ParamSetKeys::BoolSet, SchemaChildKind::Set, &DravelCore::psBoolEditorBase::kSchema, &ParamSetKeys::BoolSetElement},
    {&ParamSetKeys::DoubleSet, SchemaChildKind::Set, &DravelCore::psDoubleEditorBase::kSchema, &ParamSetKeys::DoubleSetElement},
    {&ParamSetKeys::LongSet, SchemaChildKind::Set, &DravelCore::psLongEditorBase::kSchema, &ParamSetKeys::LongSetElement},
    {&ParamSetKeys::StringSet, SchemaChildKind::Set, &DravelCore::psStringEditorBase::kSchema, &ParamSetKeys::StringSetElement},
    {&ParamSetKeys::UInt32Set, SchemaChildKind::Set, &DravelCore::psUInt32EditorBase::kSchema, &ParamSetKeys::UInt32SetElement},
};

} // namespace

constinit const SchemaClass FadeEditorBase::kSchema{"DravelCore::FadeEditorBase", &FadeKeys::kGroup,
    std::begin(kFadeChildren), std::end(kFadeChildren)};
constinit const SchemaClass FXEditorBase::kSchema{"DravelCore::FXEditorBase", &FXKeys::kGroup,
    std::begin(kFXChildren), std::end(kFXChildren)};
constinit const SchemaClass ParamSetEditorBase::kSchema{"DravelCore::ParamSetEditorBase", &ParamSetKeys::kGroup,
    std::begin(kParamSetChildren), std::end(kParamSetChildren)};
constinit const SchemaClass psBoolEditorBase::kSchema{"DravelCore::psBoolEditorBase", &psBoolKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass psDoubleEditorBase::kSchema{"DravelCore::psDoubleEditorBase", &psDoubleKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass psLongEditorBase::kSchema{"DravelCore::psLongEditorBase", &psLongKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass psStringEditorBase::kSchema{"DravelCore::psStringEditorBase", &psStringKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass psUInt32EditorBase::kSchema{"DravelCore::psUInt32EditorBase", &psUInt32Keys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
