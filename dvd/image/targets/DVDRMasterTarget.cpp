// The cutting-master target (least form).
#include "dvd/image/targets/DVDRMasterTarget.h"

#include "dvd/image/targets/TargetMessages.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace {
// Sets up an MMC recorder target that also holds the package, then turns the image away at
// BeginImage by throwing the message found under this number in the image builder's table.
constexpr int32_t kMasterUnimplemented = -19010;
} // namespace

DVDRMasterTarget::DVDRMasterTarget(const Image::ImageSink& sink, DVD_DDPPackage& package,
                                   block_device::device& device, TesmarStatus* status, int32_t ringBytes)
    : MtFujiTarget(sink, device, status, ringBytes), package_(&package) {}

DVDRMasterTarget::~DVDRMasterTarget() = default;

// The arguments stay unnamed because the throw comes whatever the sizes are.
void DVDRMasterTarget::BeginImage(int64_t, int64_t, int32_t) {
    ThrowTesmarMessage(
        targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kMasterUnimplemented));
}
