// The C interface's progress adapter and the engine's status text.
#include "dvd/session/engine/DRTickler.h"

#include <type_traits>

#include "dvd/api/DravelAPI.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Turns progress calls from the engine into calls of the caller's callback, one phase per status
// text. A new text closes the open phase through Progress(1.0) and opens its own with
// Progress(0.0); questions travel the same path and read their answer from whether a cancel was
// thrown. The status text kept here is shared by the process and has its own lock.
std::mutex gStatusTextLock;
std::string gStatusText;

} // namespace

void SetEngineStatusText(const std::string& text) {
    std::lock_guard<std::mutex> hold(gStatusTextLock);
    gStatusText = text;
}

std::string GetEngineStatusText() {
    std::lock_guard<std::mutex> hold(gStatusTextLock);
    return gStatusText;
}

static_assert(std::is_same_v<DR_Tickler::ProgressCallback, DR_ProgressCallback>);

DR_Tickler::DR_Tickler(ProgressCallback callback, uintptr_t userValue)
    : impl_(callback, userValue), questions_([this](const std::string& question) -> int16_t {
          if (impl_.callback_ == nullptr) return kAlertUnanswered;
          // After a cancel Progress skips the callback and throws nothing, so without this test
          // the question would count as accepted.
          if (impl_.IsCancelled()) return kAlertDeclined;
          try {
              // A phase of its own, even after a phase of the same text.
              const std::lock_guard<std::recursive_mutex> hold(impl_.lock_);
              if (impl_.statusText_ == question) impl_.SetStatusText(std::string());
              impl_.SetStatusText(question);
          } catch (const KV_X& error) {
              // A cancel answered to the previous phase's closing 1.0 lands here too and declines
              // the question unseen.
              if (error.GetError() == kErrUserCancel) return kAlertDeclined;
              throw;
          }
          return kAlertAccepted;
      }) {
    AttachImpl(&impl_);
}

DR_Tickler::~DR_Tickler() {
    try {
        impl_.Progress(1.0);
    } catch (...) {
        // A cancel answered to the closing report: the operation is over already.
    }
}

double DR_Tickler::GetCurrent() const {
    std::lock_guard<std::recursive_mutex> hold(impl_.lock_);
    return impl_.current_;
}

std::string DR_Tickler::GetPhaseText() const {
    std::lock_guard<std::recursive_mutex> hold(impl_.lock_);
    return impl_.statusText_;
}

void DR_Tickler::Impl::Refresh() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Progress(current_);
}

void DR_Tickler::Impl::Progress(double value) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const double d = value > 1.0 ? 1.0 : value;
    current_ = d;
    // Reports of 0.0, 0.4, 0.3 and 1.7 reach the callback as 0.0, 0.4 and 1.0, though current_
    // does drop to 0.3.
    if (!(d > lastReported_)) return;
    if (statusText_.empty()) return;
    lastReported_ = d;
    if (callback_ && !IsCancelled()) {
        const int32_t answer = callback_(float(d), userValue_);
        if ((answer & 0xFF) != 0) {
            SetCancelled();
            throw KV_X(kDomainDVD, kErrUserCancel, "Operation cancelled by user");
        }
    }
    if (current_ == 1.0) statusText_.clear();
}

void DR_Tickler::Impl::SetStatusText(const std::string& text) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (text == statusText_) return;
    // A phase already closed at 1.0 is not reported twice, since 1.0 is no rise.
    if (lastReported_ >= 0.0) Progress(1.0);
    statusText_ = text;
    current_ = 0.0;
    // Below zero, so that the opening 0.0 counts as a rise.
    lastReported_ = -1.0;
    SetEngineStatusText(text);
    if (!text.empty()) Progress(0.0);
}
