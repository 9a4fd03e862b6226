// The owning pass-through base of the wrapper targets.
#include "dvd/image/targets/WrappingTarget.h"

#include "dvd/tree/diagnostics/KV_X.h"

// Forwards each call unchanged to the owned inner target, adding no state, locking or error
// handling, so whatever the inner target throws reaches the caller. After ReleaseInner, none of
// these forwards may run, because they dereference inner_ unchecked.
WrappingTarget::WrappingTarget(const Image::ImageSink& sink, std::unique_ptr<ImageTarget> inner,
                               TesmarStatus* status)
    : ImageTarget(sink, status), inner_(std::move(inner)) {
    // Tests the member, since the parameter is already empty after the move.
    if (!inner_) ThrowKVErr(kErrOutOfMemory);
}

// Does nothing further to the inner target if ReleaseInner has already emptied inner_.
WrappingTarget::~WrappingTarget() = default;

void WrappingTarget::BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) {
    inner_->BeginImage(transferBytes, firstLayerBytes, sectorSize);
}

void WrappingTarget::Preroll(int32_t testMode, uint32_t speed) {
    inner_->Preroll(testMode, speed);
}

void WrappingTarget::Finalize() {
    inner_->Finalize();
}

rt_stream* WrappingTarget::GetStream() {
    return inner_->GetStream();
}

void WrappingTarget::EndImage() {
    inner_->EndImage();
}

void WrappingTarget::SetProgress(int64_t done) {
    inner_->SetProgress(done);
}

void WrappingTarget::SetMessage(const TesmarMessage& message) {
    inner_->SetMessage(message);
}

void WrappingTarget::SetMessageText(const std::string& text) {
    inner_->SetMessageText(text);
}

// An exception from the inner check passes through here.
void WrappingTarget::CheckCancel() {
    inner_->CheckCancel();
}
