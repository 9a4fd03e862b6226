// Descriptors of the generated schema classes: the control blocks and play-list entries of a program chain.
#include "dvd/model/ProgramChainControlSchemas.h"

#include <iterator>

#include "dvd/model/EntryPointSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// The last member is null because a Tree child is a single node; the Array rows of other schema
// tables put their element key there.
constinit const SchemaChild kPlayListChildren[] = {
    {&PlayListKeys::bp, SchemaChildKind::Tree, &DravelCore::EntryPointEditorBase::kSchema, nullptr},
};

} // namespace

// The two null pointers form an empty child range: this kind has fields only. The same holds for
// the four descriptors below.
constinit const SchemaClass SPStreamControlEditorBase::kSchema{"DravelCore::SPStreamControlEditorBase", &SPStreamControlKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass AudStreamControlEditorBase::kSchema{"DravelCore::AudStreamControlEditorBase", &AudStreamControlKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass NavigationControlEditorBase::kSchema{"DravelCore::NavigationControlEditorBase", &NavigationControlKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass ColorPaletteEditorBase::kSchema{"DravelCore::ColorPaletteEditorBase", &ColorPaletteKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass GlobalRCOverrideEditorBase::kSchema{"DravelCore::GlobalRCOverrideEditorBase", &GlobalRCOverrideKeys::kGroup, nullptr, nullptr};
// The range is taken from the table itself, so a row added there is picked up here. As constinit
// data holding only addresses, the descriptor can point at the EntryPoint schema in another source
// file without depending on initialisation order.
constinit const SchemaClass PlayListEditorBase::kSchema{"DravelCore::PlayListEditorBase", &PlayListKeys::kGroup,
    std::begin(kPlayListChildren), std::end(kPlayListChildren)};

} // namespace DravelCore
// clang-format on
