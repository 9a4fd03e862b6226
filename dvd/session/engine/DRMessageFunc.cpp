// The process-wide last-error holder of the C interface.
#include "dvd/session/engine/DRMessageFunc.h"

namespace DR_UTILITIES {

namespace {
DR_MessageFunc gLastError;
} // namespace

DR_MessageFunc::~DR_MessageFunc() = default;

void DR_MessageFunc::Set(const std::string& text, int32_t newCode) {
    std::string copy = text; // allocated before the lock is taken
    const std::lock_guard<std::mutex> hold(lock_);
    message_.swap(copy);
    code_ = newCode;
}

void DR_MessageFunc::Reset() noexcept {
    SetCodeOnly(0);
}

void DR_MessageFunc::SetCodeOnly(int32_t newCode) noexcept {
    std::string old;
    const std::lock_guard<std::mutex> hold(lock_);
    message_.swap(old); // the old text is freed after the lock is given back
    code_ = newCode;
}

std::string DR_MessageFunc::Message() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return message_;
}

int32_t DR_MessageFunc::Code() const noexcept {
    const std::lock_guard<std::mutex> hold(lock_);
    return code_;
}

DR_MessageFunc& LastError() {
    return gLastError;
}

} // namespace DR_UTILITIES
