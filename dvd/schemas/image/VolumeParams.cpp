// Descriptor of the schema class of a volume's identification texts and dates.
#include "dvd/schemas/image/VolumeParams.h"

namespace Image {

constinit const SchemaClass VolumeParamsEditorBase::kSchema{"Image::VolumeParamsEditorBase",
                                                            &VolumeParamsKeys::kGroup, nullptr, nullptr};

} // namespace Image
