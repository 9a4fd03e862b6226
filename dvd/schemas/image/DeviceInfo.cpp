// Descriptors of a recording device's record and of its speed records.
#include "dvd/schemas/image/DeviceInfo.h"

#include <iterator>

#include "dvd/schemas/image/MediaInfoSchemas.h"

// clang-format off
namespace Image {

namespace {
constinit const SchemaChild kDeviceInfoChildren[] = {
    {&DeviceInfoKeys::media_info, SchemaChildKind::Tree, &PhysicalMediaSchema::kSchema, nullptr},
    {&DeviceInfoKeys::supportedSpeeds, SchemaChildKind::Array, &SupportedSpeedsEditorBase::kSchema, &DeviceInfoKeys::supportedSpeedsElement},
};
} // namespace

constinit const SchemaClass SupportedSpeedsEditorBase::kSchema{"Image::SupportedSpeedsEditorBase", &SupportedSpeedsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass DeviceInfoEditorBase::kSchema{"Image::DeviceInfoEditorBase", &DeviceInfoKeys::kGroup,
    std::begin(kDeviceInfoChildren), std::end(kDeviceInfoChildren)};

} // namespace Image
// clang-format on
