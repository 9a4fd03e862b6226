// The data-CD target that cannot write (least form).
#include "dvd/image/targets/OstrelCDRomTarget.h"

#include "dvd/image/targets/TargetMessages.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace {
constexpr int32_t kCDRomUnimplemented = -19010;
} // namespace

void OstrelCDRomTarget::BeginImage(int64_t, int64_t, int32_t) {
    ThrowTesmarMessage(
        targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kCDRomUnimplemented));
}
