// The layer-break sequence of the two-disc cutting master.
#include "dvd/image/targets/MasterTarget.h"

#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/image/targets/BreakStreams.h"
#include "dvd/image/targets/DeviceTarget.h"
#include "dvd/image/targets/ImageTarget.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

#include <string>

namespace {

// Switches a running build from the first disc to the second when the image reaches the layer
// break. LayerBreakReached empties the stream, then ChangeDiscs closes the first disc, advances
// the package's layer, waits for new media and opens the target again for the remaining bytes. All
// of it runs inside the write that crosses the break, so an exception here surfaces through that
// write.
constexpr int32_t kMasterSecondLayerPrompt = -27205; // 'DVer' "Please insert media for second layer... "
constexpr int32_t kMasterValidatingMedia = -1001;    // 'HLer'
constexpr int32_t kMasterPrerollText = -1002;        // 'HLer'

[[noreturn]] void ThrowMasterInternal() {
    ThrowTesmarMessage(targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages,
                                            targetmessages::kInternalSoftwareError));
}

const TesmarMessage& MasterProgress(int32_t code) {
    return targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, code);
}

} // namespace

MasterTarget::~MasterTarget() = default;

void MasterTarget::Reserved() {}

void MasterTarget::LayerBreakReached(layer_brk_rt_stream& stream) {
    if (stream.GetBreak() == 0) ThrowMasterInternal();
    // The bytes before the break still wait in the target's ring: they belong on the first disc.
    if (const int32_t error = stream.Flush()) throw KV_X(kDomainTesmar, error);
    ChangeDiscs(stream.GetBreak(), stream.GetTotal());
}

void MasterTarget::ChangeDiscs(uint64_t breakPos, uint64_t totalBytes) {
    // MasterTarget is no base or descendant of ImageTarget; the cast finds the sibling base within
    // the complete object, so it needs a class that inherits both.
    auto* target = dynamic_cast<ImageTarget*>(this);
    if (breakPos == 0 || target == nullptr) ThrowMasterInternal();
    // Saved before the prompts replace it; an exception on the way skips the restoring call at the
    // end.
    const std::string saved = target->GetMessageText();
    target->Finalize();
    if (package_ != nullptr) package_->SetCurrentLayer(uint8_t(package_->GetCurrentLayer() + 1));
    AnnounceSecondDisc();
    auto* device = dynamic_cast<DeviceTarget*>(this);
    if (device == nullptr) ThrowMasterInternal();
    (void)device->WaitForMedia(
        targetmessages::Find(ImageBuilderMessages::kMediaPrompts, kMasterSecondLayerPrompt));
    target->SetMessage(MasterProgress(kMasterValidatingMedia));
    // The second disc is opened as a one-layer image, hence 0 for the first layer. A total of
    // 6144000 with the break at 4096000 leaves 2048000 bytes, or 1000 sectors.
    target->BeginImage(int64_t(totalBytes - breakPos), 0, 2048);
    target->CheckCancel();
    target->SetMessage(MasterProgress(kMasterPrerollText));
    target->Preroll(0, 0);
    target->CheckCancel();
    target->SetMessageText(saved);
}
