// Descriptors of the least forms of the the disc-image script schema class that the volume information holds.
#include "dvd/schemas/image/ImageSchemas.h"

#include "dvd/vocabulary/ImageScriptKeys.h"

// clang-format off
namespace Image {

constinit const SchemaClass ImageScriptEditorBase::kSchema{"Image::ImageScriptEditorBase", &ImageScriptKeys::kGroup, nullptr, nullptr};

} // namespace Image
// clang-format on
