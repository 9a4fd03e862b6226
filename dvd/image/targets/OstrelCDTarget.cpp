// The (S)VCD targets of the recording module (least form).
#include "dvd/image/targets/OstrelCDTarget.h"

#include "dvd/files/FileSpec.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace {
constexpr int32_t kCDTargetUnimplemented = -19010;
} // namespace

OstrelCDTarget::OstrelCDTarget(const Image::ImageSink& sink, const FileSpec& folder,
                               Image::DirEntry& directory, block_device::device& device, TesmarStatus* status,
                               int32_t ringBytes)
    : FileSetTarget(sink, status, device), folder_(std::make_unique<FileSpec>(folder)),
      directory_(std::make_unique<Image::DirEntry>(directory)), ringBytes_(ringBytes) {}

OstrelCDTarget::~OstrelCDTarget() = default;

void OstrelCDTarget::BeginImage(int64_t, int64_t, int32_t) {
    ThrowTesmarMessage(
        targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kCDTargetUnimplemented));
}
