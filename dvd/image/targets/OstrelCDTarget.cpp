// The CD targets of the recording module (least forms) and the IMAPI placeholder.
#include "dvd/image/targets/OstrelCDTarget.h"

#include "dvd/files/FileSpec.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace {

constexpr int32_t kCDTargetUnimplemented = -19010;

[[noreturn]] void ThrowCDTargetUnimplemented() {
    ThrowTesmarMessage(
        targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kCDTargetUnimplemented));
}

} // namespace

OstrelCDTarget::OstrelCDTarget(const Image::ImageSink& sink, const FileSpec& folder,
                               const Image::DirEntry& root, block_device::device& device,
                               TesmarStatus* status, int32_t)
    : OstrelTarget(sink, device, status), folder_(std::make_unique<FileSpec>(folder)),
      root_(std::make_unique<Image::DirEntry>(root)) {}

OstrelCDTarget::~OstrelCDTarget() = default;

void OstrelCDTarget::BeginImage(int64_t, int64_t, int32_t) {
    ThrowCDTargetUnimplemented();
}

void OstrelCDRomTarget::BeginImage(int64_t, int64_t, int32_t) {
    ThrowCDTargetUnimplemented();
}

ImapiTarget::ImapiTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status)
    : FileSetTarget(sink, status, device) {}

std::string ImapiTarget::GetDriveLetter() {
    return "UnknownDriveName";
}
