// The output target interface's defaults, its status forwarding and the status thread.
#include "dvd/image/targets/ImageTarget.h"

#include <atomic>

#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace {

// Forwards status calls to a status object that may be null, gives the optional target operations
// harmless defaults, and runs a thread that wakes the status object periodically. SetStatus ties
// these together: it sets the expected duration, then starts or stops the thread. The driving
// thread and the status thread share the status object, so whoever owns that object must keep it
// alive until the thread has been joined. The period is one process-wide atomic shared by all
// targets.
constexpr uint32_t kStatusPeriodMs = 1000;
std::atomic<uint32_t> gStatusPeriodMs{kStatusPeriodMs};

} // namespace

void SetStatusThreadPeriodForTesting(uint32_t milliseconds) {
    // Relaxed order is enough because the number stands alone and publishes no other data.
    gStatusPeriodMs.store(milliseconds == 0 ? kStatusPeriodMs : milliseconds, std::memory_order_relaxed);
}

ImageTarget::StatusThread::StatusThread(TesmarStatus* status) : TesmarThread(1, 0, 4), status_(status) {}

ImageTarget::StatusThread::~StatusThread() {
    // The join belongs in this destructor: Run uses status_ and is an override of this class, so
    // both must still exist while the thread finishes.
    StopAndJoin();
}

void ImageTarget::StatusThread::Run() {
    // The period is loaded anew each round, so a change leaves a wait already begun at its old
    // length. The wait comes first, so the first Notify follows one full period after the start.
    while (!WaitForStopRequest(gStatusPeriodMs.load(std::memory_order_relaxed))) {
        if (status_ == nullptr) continue;
        try {
            status_->Notify();
        } catch (const KV_X& error) {
            if (error.GetError() != kErrUserCancel) return;
            // The operation that runs stops at its next cancel check; until then say so.
            try {
                // Asked again at each cancelled round, so the text follows the current duration:
                // 30000 gives the critical text, 0 the waiting one.
                const bool critical = status_->GetExpectedDuration() != 0;
                status_->SetMessage(targetmessages::Find(ImageBuilderMessages::kMediaPrompts,
                                                         critical ? targetmessages::kCriticalOperationCancel
                                                                  : targetmessages::kWaitingForCancel));
            } catch (...) {
            }
        } catch (...) {
            // Only the loop ends here. The owner's statusThread_ stays set, so StartStatusThread
            // starts no replacement until StopStatusThread has cleared it.
            return;
        }
    }
}

ImageTarget::ImageTarget(const Image::ImageSink& sink, TesmarStatus* status)
    : status_(status), sink_(std::make_unique<Image::ImageSink>(sink)) {}

ImageTarget::~ImageTarget() {
    statusThread_.reset();
    sink_.reset();
}

void ImageTarget::UpdateTargetInfo() {}

void ImageTarget::Finalize() {}

bool ImageTarget::EraseDisc() {
    return false;
}

bool ImageTarget::FormatDisc() {
    return false;
}

bool ImageTarget::ReleaseDevice() {
    return false;
}

void ImageTarget::Abort() {}

void ImageTarget::SetExclusiveAccess(bool) {}

bool ImageTarget::ReservedQuery(int32_t, int32_t, int32_t) {
    return false;
}

void ImageTarget::SetProgress(int64_t done) {
    if (status_ != nullptr) status_->SetProgress(done);
}

void ImageTarget::SetMessage(const TesmarMessage& message) {
    if (status_ != nullptr) status_->SetMessage(message);
}

void ImageTarget::SetMessageText(const std::string& text) {
    if (status_ != nullptr) status_->SetMessageText(text);
}

bool ImageTarget::PlaceFile(int64_t, universal_file_rt_stream&, int64_t) {
    return false;
}

std::string ImageTarget::GetMessageText() const {
    return status_ != nullptr ? status_->GetMessageText() : std::string();
}

int32_t ImageTarget::GetDestinationError() {
    // GetStream is virtual, so a subclass's stream supplies the error; with no stream the answer
    // is 0, the same as no failure.
    rt_stream* stream = GetStream();
    return stream != nullptr ? stream->GetError() : 0;
}

std::string ImageTarget::DescribeDestination() const {
    return "the target";
}

void ImageTarget::CheckCancel() {
    if (status_ != nullptr) status_->CheckCancel();
}

void ImageTarget::StartStatusThread() {
    if (status_ == nullptr || statusThread_ != nullptr) return;
    // A thread that cannot be made throws (KV_X 'OSer'); nothing is stored then.
    statusThread_ = std::make_unique<StatusThread>(status_);
    // The object is stored before it is resumed, so if Resume throws, the target still owns it and
    // the next stop or the destructor cleans it up.
    statusThread_->Resume();
}

void ImageTarget::StopStatusThread() {
    statusThread_.reset();
}

void ImageTarget::SetStatus(int64_t milliseconds) {
    if (status_ == nullptr) return;
    // The duration is set before the thread starts, so its first round already sees it.
    // SetStatus(30000) followed by SetStatus(60000) keeps the one running thread and changes only
    // the duration.
    status_->SetExpectedDuration(milliseconds);
    if (milliseconds != 0) {
        StartStatusThread();
    } else {
        StopStatusThread();
    }
}

void ImageTarget::WaitWhileBusy(int32_t, bool, int32_t) {}
