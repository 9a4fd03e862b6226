// Descriptors of the generated schema classes: button actions, web-enhanced events and time markers.
#include "dvd/model/ButtonActionSchemas.h"

#include <iterator>

#include "dvd/model/ProgramChainSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Each row holds nothing but addresses and a kind, so it can be constant-initialised even though
// the command schema is defined in another file. With constinit, a row that needed run-time
// initialisation would fail to compile.
constinit const SchemaChild kButtonActionChildren[] = {
    {&ButtonActionKeys::Command, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &ButtonActionKeys::CommandElement},
    {&ButtonActionKeys::eDVDEvent, SchemaChildKind::Array, &DravelCore::eDVDEventEditorBase::kSchema, &ButtonActionKeys::eDVDEventElement},
};

} // namespace

// The two ends come from the table itself, so a row added there is picked up without a count to
// update.
constinit const SchemaClass ButtonActionEditorBase::kSchema{"DravelCore::ButtonActionEditorBase", &ButtonActionKeys::kGroup,
    std::begin(kButtonActionChildren), std::end(kButtonActionChildren)};
constinit const SchemaClass eDVDEventEditorBase::kSchema{"DravelCore::eDVDEventEditorBase", &eDVDEventKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass eDVDTimeMarkerEditorBase::kSchema{"DravelCore::eDVDTimeMarkerEditorBase", &eDVDTimeMarkerKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
