// The image formatter's progress sink over a status object.
#include "dvd/image/ImageFeedBack.h"

#include "dvd/platform/io/Status.h"

// Turns a step's range, position and text into the total, progress and message of one status
// object, the caller's or its own. SetRange comes first, as SetPosition and Restart work from the
// stored bounds: range 100 to 300 gives total 200, and position 150 progress 50.
imageFeedBack::imageFeedBack(TesmarStatus* status)
    : ownStatus_(std::make_unique<TesmarStatus>()), status_(status != nullptr ? status : ownStatus_.get()) {}

imageFeedBack::~imageFeedBack() = default;

void imageFeedBack::SetRange(int32_t start, int32_t end) {
    start_ = start;
    end_ = end;
    status_->SetTotal(int64_t{end} - start);
}

void imageFeedBack::SetPosition(int32_t position) {
    status_->SetProgress(int64_t{position} - start_);
    status_->CheckCancel();
}

void imageFeedBack::Restart() {
    status_->SetTotal(int64_t{end_} - start_);
    status_->CheckCancel();
}

void imageFeedBack::SetText(const std::string& text) {
    status_->SetMessageText(text);
    status_->CheckCancel();
}

void imageFeedBack::GetText(std::string& text) {
    text = status_->GetMessageText();
}
