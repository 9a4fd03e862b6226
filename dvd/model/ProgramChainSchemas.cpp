// Descriptors of the generated schema classes: program chains, their overview, navigation commands and
// command components.
#include "dvd/model/ProgramChainSchemas.h"

#include <iterator>

#include "dvd/model/ButtonActionSchemas.h"
#include "dvd/model/EntryPointSchemas.h"
#include "dvd/model/ProgramChainControlSchemas.h"
#include "dvd/model/SlideTransitionSchemas.h"
#include "dvd/model/TrackSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Defines constant descriptors that tell schema-driven code which child nodes belong to a program
// chain, its overview, a command and a command's components. Each table row joins a child key, a
// storage kind and the descriptor of the node kept there; Array rows also carry the key of a
// single element, while Tree rows leave it null. A descriptor then ties a class name and a key
// group to the begin and end of its table. The editor classes pass these descriptors to
// SchemaEditor when they are constructed.
constinit const SchemaChild kPGCChildren[] = {
    {&PGCKeys::eDVDTimeMarker, SchemaChildKind::Array, &DravelCore::eDVDTimeMarkerEditorBase::kSchema, &PGCKeys::eDVDTimeMarkerElement},
    {&PGCKeys::entryPoint, SchemaChildKind::Array, &DravelCore::EntryPointEditorBase::kSchema, &PGCKeys::entryPointElement},
    {&PGCKeys::GlobalRCOverride, SchemaChildKind::Tree, &DravelCore::GlobalRCOverrideEditorBase::kSchema, nullptr},
    {&PGCKeys::NextCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &PGCKeys::NextCommandElement},
    {&PGCKeys::overview, SchemaChildKind::Tree, &DravelCore::PGCOverviewEditorBase::kSchema, nullptr},
    {&PGCKeys::PGC_AST_CTLT, SchemaChildKind::Array, &DravelCore::AudStreamControlEditorBase::kSchema, &PGCKeys::PGC_AST_CTLTElement},
    {&PGCKeys::PGC_NV_CTL, SchemaChildKind::Tree, &DravelCore::NavigationControlEditorBase::kSchema, nullptr},
    {&PGCKeys::PGC_PLT, SchemaChildKind::Array, &DravelCore::ColorPaletteEditorBase::kSchema, &PGCKeys::PGC_PLTElement},
    {&PGCKeys::PGC_SPST_CTLT, SchemaChildKind::Array, &DravelCore::SPStreamControlEditorBase::kSchema, &PGCKeys::PGC_SPST_CTLTElement},
    {&PGCKeys::PlayList, SchemaChildKind::Array, &DravelCore::PlayListEditorBase::kSchema, &PGCKeys::PlayListElement},
    {&PGCKeys::PostCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &PGCKeys::PostCommandElement},
    {&PGCKeys::PreCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &PGCKeys::PreCommandElement},
    {&PGCKeys::PreviousCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &PGCKeys::PreviousCommandElement},
    {&PGCKeys::RemoteCommand, SchemaChildKind::Tree, &DravelCore::RemoteCommandEditorBase::kSchema, nullptr},
    {&PGCKeys::slideshow, SchemaChildKind::Tree, &DravelCore::SlideshowEditorBase::kSchema, nullptr},
    {&PGCKeys::timeline, SchemaChildKind::Tree, &DravelCore::TimelineEditorBase::kSchema, nullptr},
    {&PGCKeys::track, SchemaChildKind::Array, &DravelCore::TrackEditorBase::kSchema, &PGCKeys::trackElement},
};
// Commands and components refer to each other: a command has one components tree, and the
// endAction array in that tree holds commands again. Code that walks the descriptors has to stop
// where the data stops, since following the pointers alone would never end.
constinit const SchemaChild kCommandChildren[] = {
    {&CommandKeys::components, SchemaChildKind::Tree, &DravelCore::ComponentsEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kComponentsChildren[] = {
    {&ComponentsKeys::endAction, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &ComponentsKeys::endActionElement},
};

} // namespace

// constinit makes the build fail if this would need run-time initialization. The tables take only
// the addresses of other descriptors, so references across source files, or to one defined further
// down, do not depend on start-up order. std::end follows the array, so a new row needs no count
// to be updated.
constinit const SchemaClass PGCEditorBase::kSchema{"DravelCore::PGCEditorBase", &PGCKeys::kGroup,
    std::begin(kPGCChildren), std::end(kPGCChildren)};
// Two null pointers form an empty range: an overview has no child rows, and a loop from begin to
// end runs zero times.
constinit const SchemaClass PGCOverviewEditorBase::kSchema{"DravelCore::PGCOverviewEditorBase", &PGCOverviewKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass CommandEditorBase::kSchema{"DravelCore::CommandEditorBase", &CommandKeys::kGroup,
    std::begin(kCommandChildren), std::end(kCommandChildren)};
constinit const SchemaClass ComponentsEditorBase::kSchema{"DravelCore::ComponentsEditorBase", &ComponentsKeys::kGroup,
    std::begin(kComponentsChildren), std::end(kComponentsChildren)};

} // namespace DravelCore
// clang-format on
