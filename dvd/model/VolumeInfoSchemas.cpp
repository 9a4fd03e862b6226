// Descriptors of the generated schema classes: the volume information of a project: file systems, layers,
// layer break.
#include "dvd/model/VolumeInfoSchemas.h"

#include <iterator>

#include "dvd/model/TextDataSchemas.h"
#include "dvd/schemas/image/ImageSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Child rows of the volume node; the plain fields are not listed, as they come from the key group.
// ISO9660 is a Set, whose elements are kept by unique name, and so needs an EditorSet on top,
// whereas TXTDT_LU is an Array. Both list rows carry an element key, which is also where the
// prototype of the list is registered.
constinit const SchemaChild kVolInfoChildren[] = {
    {&VolInfoKeys::imageScript, SchemaChildKind::Tree, &Image::ImageScriptEditorBase::kSchema, nullptr},
    {&VolInfoKeys::ISO9660, SchemaChildKind::Set, &DravelCore::PrimaryVolumeDescriptorEditorBase::kSchema, &VolInfoKeys::ISO9660Element},
    {&VolInfoKeys::layerBreak, SchemaChildKind::Tree, &DravelCore::LayerBreakEditorBase::kSchema, nullptr},
    {&VolInfoKeys::TXTDT_LU, SchemaChildKind::Array, &DravelCore::TextDataEditorBase::kSchema, &VolInfoKeys::TXTDT_LUElement},
};

} // namespace

// Only addresses of other descriptors are stored, so it does not matter which file is initialized
// first.
constinit const SchemaClass VolInfoEditorBase::kSchema{"DravelCore::VolInfoEditorBase", &VolInfoKeys::kGroup,
    std::begin(kVolInfoChildren), std::end(kVolInfoChildren)};
// No child rows: both this class and the layer break hold plain fields only.
constinit const SchemaClass PrimaryVolumeDescriptorEditorBase::kSchema{"DravelCore::PrimaryVolumeDescriptorEditorBase", &PrimaryVolumeDescriptorKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass LayerBreakEditorBase::kSchema{"DravelCore::LayerBreakEditorBase", &LayerBreakKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
