// Break and truncation stream filters of the recorder targets.
#include "dvd/image/targets/BreakStreams.h"

#include "dvd/image/targets/MasterTarget.h"
#include "dvd/platform/devices/DeviceStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <new>

namespace {

// Filters that sit on an inner stream and compare the byte position of a write with a stored
// position. The two break filters share CrossBreak, which sends the bytes below the break, runs
// the callback and then sends the rest; GuardedCall turns what that callback throws into a result
// code. The truncation filter asks Limited how much may pass, forwards that much and, at the
// limit, lets Reached notify the callback and end the write with an error. None of them keeps a
// write position: Write and CopyFrom ask the inner stream for it.
constexpr int32_t kBreakInternalError = -19024; // 'DVer' "Internal Software Error"
constexpr int32_t kBreakMediaFull = -27208;     // 'DVer' "The target media is full. ..."

} // namespace

dvd_break_callback::~dvd_break_callback() = default;
endOfTransferCallBack::~endOfTransferCallBack() = default;

dvd_break_rt_stream::dvd_break_rt_stream(dvd_break_callback* callback, rt_stream* inner) noexcept
    : filter_rt_stream(inner), callback_(callback) {}

dvd_break_rt_stream::~dvd_break_rt_stream() = default;

void dvd_break_rt_stream::SetBreak(uint64_t position) {
    breakPos_ = position;
}

uint64_t dvd_break_rt_stream::GetBreak() {
    return breakPos_;
}

namespace {

// The break rule of both break filters for one operation of n bytes whose first byte goes to
// position p: part(offset, length, &done) moves bytes [offset, offset + length) of the operation
// through the inner stream; callBack runs the callback and answers 0 or the code of what it threw.
template <typename Part, typename CallBack>
int32_t CrossBreak(int64_t p, uint32_t n, uint64_t b, uint32_t* count, Part part, CallBack callBack) {
    // The negative check comes before the casts, which would turn such a position into a huge one.
    // An operation that ends exactly on the break does count as crossing: with b = 4096, p = 2048
    // and n = 2048 the callback runs now, and the next write, starting at 4096, does not run it
    // again.
    if (b == 0 || p < 0 || uint64_t(p) >= b || uint64_t(p) + n < b) return part(0, n, count);
    // Here p < b <= p + n, so the difference lies between 1 and n and fits 32 bits. Example: p =
    // 3000, n = 4096 and b = 4096 give a first part of 1096 bytes and a rest of 3000.
    const uint32_t first = uint32_t(b - uint64_t(p));
    if (first != 0) {
        const int32_t rc = part(0, first, count);
        if (rc != kStreamOK) return rc;
    }
    // When the callback fails, the rest is not sent and *count keeps the bytes of the first part,
    // so the caller can see how far the data got.
    const int32_t called = callBack();
    if (called != kStreamOK) return called;
    if (first == n) return kStreamOK;
    // Counted apart and then added, because `part` reports into the variable it is given and would
    // otherwise replace the first part's count.
    uint32_t rest = 0;
    const int32_t rc = part(first, n - first, &rest);
    *count += rest;
    return rc;
}

// A positioned write of n bytes at pos under the break rule.
template <typename CallBack>
int32_t WriteAtAcrossBreak(rt_stream* inner, int64_t pos, const void* buf, uint32_t n, uint32_t* written,
                           uint64_t b, CallBack callBack) {
    *written = 0;
    if (inner == nullptr) return kBreakInternalError;
    const uint8_t* bytes = static_cast<const uint8_t*>(buf);
    return CrossBreak(
        pos, n, b, written,
        [&](uint32_t offset, uint32_t length, uint32_t* done) {
            // For the second part `offset` is the length of the first, so it lands exactly at the
            // break position.
            return inner->WriteAt(pos + offset, bytes + offset, length, done);
        },
        callBack);
}

// Runs a break callback; 0, the code of a KV_X it threw, or -19024 for anything else.
template <typename Call> int32_t GuardedCall(Call call) {
    try {
        call();
    } catch (const KV_X& error) {
        return error.GetError();
    } catch (...) {
        return kBreakInternalError;
    }
    return kStreamOK;
}

} // namespace

int32_t dvd_break_rt_stream::CallBack() {
    // Without a callback the write is still split at the break, but goes on as if the callback had
    // succeeded.
    if (callback_ == nullptr) return kStreamOK;
    // The callback gets this filter and may arm a new position with SetBreak; the running write is
    // not affected, since CrossBreak holds the old position by value.
    return GuardedCall([this] { callback_->break_dance(this); });
}

int32_t dvd_break_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    return WriteAtAcrossBreak(GetInner(), pos, buf, n, written, breakPos_, [this] { return CallBack(); });
}

int32_t dvd_break_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    rt_stream* inner = GetInner();
    if (inner == nullptr) return kBreakInternalError;
    const uint8_t* bytes = static_cast<const uint8_t*>(buf);
    // The inner position is read once, before the first part moves it. The second part carries no
    // position of its own and goes wherever the inner stream stands after the callback.
    return CrossBreak(
        inner->GetWritePos(), n, breakPos_, written,
        [&](uint32_t offset, uint32_t length, uint32_t* done) {
            return inner->Write(bytes + offset, length, done);
        },
        [this] { return CallBack(); });
}

int32_t dvd_break_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    rt_stream* inner = GetInner();
    if (inner == nullptr) return kBreakInternalError;
    // The offset is ignored because the source is a stream: the second CopyFrom relies on `src`
    // standing where the first one stopped.
    return CrossBreak(
        inner->GetWritePos(), n, breakPos_, copied,
        [&](uint32_t, uint32_t length, uint32_t* done) { return inner->CopyFrom(src, length, done); },
        [this] { return CallBack(); });
}

layer_brk_rt_stream::layer_brk_rt_stream(MasterTarget* callback, rt_stream* inner) noexcept
    : filter_rt_stream(inner), callback_(callback) {}

layer_brk_rt_stream::~layer_brk_rt_stream() = default;

void layer_brk_rt_stream::SetBreak(uint64_t position) {
    breakPos_ = position;
}
uint64_t layer_brk_rt_stream::GetBreak() {
    return breakPos_;
}
// Only stored; the break rule does not use the total.
void layer_brk_rt_stream::SetTotal(uint64_t total) {
    totalBytes_ = total;
}
uint64_t layer_brk_rt_stream::GetTotal() {
    return totalBytes_;
}

int32_t layer_brk_rt_stream::CallBack() {
    if (callback_ == nullptr) return kStreamOK;
    return GuardedCall([this] { callback_->LayerBreakReached(*this); });
}

int32_t layer_brk_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    // The break position is read once: the callback resets it for the second disc, and the rest of
    // this write still goes at the old break position.
    return WriteAtAcrossBreak(GetInner(), pos, buf, n, written, breakPos_, [this] { return CallBack(); });
}

truncate_rt_stream::truncate_rt_stream(rt_stream* inner, endOfTransferCallBack* callback,
                                       uint64_t limit) noexcept
    : filter_rt_stream(inner), limit_(limit), callback_(callback) {}

truncate_rt_stream::~truncate_rt_stream() = default;

uint64_t truncate_rt_stream::GetLimit() {
    return limit_;
}
void truncate_rt_stream::SetLimit(uint64_t limit) {
    limit_ = limit;
}
void truncate_rt_stream::SetCallback(endOfTransferCallBack* callback) {
    callback_ = callback;
}
endOfTransferCallBack* truncate_rt_stream::GetCallback() {
    return callback_;
}

// Decides how much of a write may pass. With a limit of 10000, a write of 2048 bytes at 8192 would
// end at 10240, so 1808 bytes are allowed and `reached` is set. A write that ends exactly at the
// limit passes whole, yet still sets `reached`.
int32_t truncate_rt_stream::Limited(int64_t pos, uint32_t n, uint32_t* allowed, bool* reached) const {
    *allowed = n;
    *reached = false;
    if (limit_ == 0) return kStreamOK;
    // A caller that goes on writing after the limit was reported ends up here and gets the
    // internal error instead of "media full".
    if (pos < 0 || uint64_t(pos) >= limit_) return kBreakInternalError;
    if (uint64_t(pos) + n >= limit_) {
        *allowed = uint32_t(limit_ - uint64_t(pos));
        *reached = true;
    }
    return kStreamOK;
}

// Called once the allowed bytes have gone through, so the caller receives an error together with a
// valid count of the bytes written.
int32_t truncate_rt_stream::Reached() {
    if (callback_ == nullptr) return kBreakInternalError;
    callback_->EndOfTransfer();
    return kBreakMediaFull;
}

int32_t truncate_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    rt_stream* inner = GetInner();
    if (inner == nullptr) return kBreakInternalError;
    uint32_t allowed = 0;
    bool reached = false;
    int32_t rc = Limited(pos, n, &allowed, &reached);
    if (rc != kStreamOK) return rc;
    rc = inner->WriteAt(pos, buf, allowed, written);
    // An error of the inner stream wins over the limit: the callback is not told of an end that
    // the data did not reach.
    if (rc != kStreamOK || !reached) return rc;
    return Reached();
}

int32_t truncate_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    rt_stream* inner = GetInner();
    if (inner == nullptr) return kBreakInternalError;
    uint32_t allowed = 0;
    bool reached = false;
    int32_t rc = Limited(inner->GetWritePos(), n, &allowed, &reached);
    if (rc != kStreamOK) return rc;
    rc = inner->Write(buf, allowed, written);
    if (rc != kStreamOK || !reached) return rc;
    return Reached();
}

int32_t truncate_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    rt_stream* inner = GetInner();
    if (inner == nullptr) return kBreakInternalError;
    uint32_t allowed = 0;
    bool reached = false;
    int32_t rc = Limited(inner->GetWritePos(), n, &allowed, &reached);
    if (rc != kStreamOK) return rc;
    rc = inner->CopyFrom(src, allowed, copied);
    if (rc != kStreamOK || !reached) return rc;
    return Reached();
}

// The base starts with no inner stream, because device_ can only be made after the base is
// constructed; AttachInner supplies it at the end.
dvdr_filter_rt_stream::dvdr_filter_rt_stream(block_device::device* recorder)
    : truncate_rt_stream(nullptr, nullptr, 0) {
    // The nothrow form yields null on a failed allocation, so the caller gets the KV_X
    // out-of-memory error rather than std::bad_alloc.
    device_.reset(new (std::nothrow) device_rt_stream(recorder));
    if (!device_) ThrowKVErr(kErrOutOfMemory);
    AttachInner(device_.get());
}

dvdr_filter_rt_stream::~dvdr_filter_rt_stream() = default;
