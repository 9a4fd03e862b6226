// The physical-image wrapper target: ownership of the inner target and the pass-through.
#include "dvd/image/targets/PhysicalTarget.h"

#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kPhysicalSectorSizeError = 8938000;
constexpr int32_t kPhysicalLogicalSector = 2048;

} // namespace

PhysicalTarget::PhysicalTarget(const Image::ImageSink& sink, std::unique_ptr<ImageTarget> inner,
                               TesmarStatus* status, int32_t startPSN)
    : ImageTarget(sink, status), inner_(std::move(inner)), startPSN_(startPSN) {
    if (!inner_) ThrowKVErr(kErrOutOfMemory);
}

PhysicalTarget::~PhysicalTarget() {
    inner_.reset();
}

void PhysicalTarget::BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) {
    if (sectorSize != kPhysicalLogicalSector) {
        ThrowDVDErrMsg(kPhysicalSectorSizeError, "PhysicalTarget works only with 2048-byte sectors");
    }
    dataSectors_ = static_cast<int32_t>(transferBytes >> 11);
    inner_->BeginImage(transferBytes, firstLayerBytes, sectorSize);
}

void PhysicalTarget::Preroll(int32_t testMode, uint32_t speed) {
    inner_->Preroll(testMode, speed);
}

void PhysicalTarget::Finalize() {
    inner_->Finalize();
}

rt_stream* PhysicalTarget::GetStream() {
    return inner_->GetStream();
}

void PhysicalTarget::EndImage() {
    inner_->EndImage();
}

void PhysicalTarget::SetProgress(int64_t done) {
    inner_->SetProgress(done);
}

void PhysicalTarget::SetMessage(const TesmarMessage& message) {
    inner_->SetMessage(message);
}

void PhysicalTarget::SetMessageText(const std::string& text) {
    inner_->SetMessageText(text);
}

void PhysicalTarget::CheckCancel() {
    inner_->CheckCancel();
}
