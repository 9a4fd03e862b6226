// The push-parser family: sink base, capture sinks and the state machine with its start-code scanner.
#include "dvd/streams/mpeg/PushParser.h"

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace MPEGSystemStreamParser {

namespace {

// A count for the pending state: negative counts become 0, counts past 2^31-1 are cut to it.
int32_t ClampCount(int64_t n) noexcept {
    if (n < 0) return 0;
    if (n > INT32_MAX) return INT32_MAX;
    return int32_t(n);
}

#if defined(__x86_64__) || defined(__i386__)
// The AVX2 form of the search below, 64 positions per round with one branch: it answers the first
// position that ends a prefix, or the first position with fewer than 64 bytes from it to `last` (from
// which the narrower search goes on). Only called where the processor has AVX2.
__attribute__((target("avx2"))) const uint8_t* FindPrefixEndWide(const uint8_t* one,
                                                                 const uint8_t* last) noexcept {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi8(1);
    while (last - one >= 64) {
        const __m256i low = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(one)), ones),
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(one - 1)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(one - 2))),
                              zero));
        const __m256i high = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(one + 32)), ones),
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(one + 31)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(one + 30))),
                              zero));
        const __m256i any = _mm256_or_si256(low, high);
        if (!_mm256_testz_si256(any, any)) {
            const uint64_t mask = uint64_t(uint32_t(_mm256_movemask_epi8(low))) |
                                  uint64_t(uint32_t(_mm256_movemask_epi8(high))) << 32;
            return one + __builtin_ctzll(mask);
        }
        one += 64;
    }
    return one;
}
#endif

} // namespace

const uint8_t* FindPrefixEnd(const uint8_t* one, const uint8_t* last, bool wide) noexcept {
#if defined(__x86_64__) || defined(__i386__)
    if (wide) one = FindPrefixEndWide(one, last);
#else
    (void)wide;
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(1);
    while (last - one >= 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(one));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(one - 1));
        const __m128i twoBefore = _mm_loadu_si128(reinterpret_cast<const __m128i*>(one - 2));
        const __m128i hit =
            _mm_and_si128(_mm_cmpeq_epi8(here, ones), _mm_cmpeq_epi8(_mm_or_si128(before, twoBefore), zero));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return one + __builtin_ctz(unsigned(mask));
        one += 16;
    }
#endif
    return one;
}

bool WidePrefixSearch() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}

// ---------------------------------------------------------------------------------------------------
// Base

Base::~Base() = default;

void Base::Finish() {}

std::unique_ptr<Base> Base::Clone() {
    return std::make_unique<Base>(*this);
}

const uint8_t* Base::Consume(const uint8_t* /*first*/, const uint8_t* last) {
    return last;
}

void Base::EndOnce() {
    if (ended_) return;
    Finish();
    ended_ = true;
}

// ---------------------------------------------------------------------------------------------------
// Capture sinks

std::unique_ptr<Base> CaptureParser::Clone() {
    return std::make_unique<CaptureParser>(*this);
}

const uint8_t* CaptureParser::Consume(const uint8_t* first, const uint8_t* last) {
    if (target_ == nullptr || !(first < last)) return last;
    const size_t room = limit_ > target_->size() ? limit_ - target_->size() : 0;
    const size_t n = std::min(room, size_t(last - first));
    target_->insert(target_->end(), first, first + n);
    return last;
}

std::unique_ptr<Base> StringCaptureParser::Clone() {
    return std::make_unique<StringCaptureParser>(*this);
}

const uint8_t* StringCaptureParser::Consume(const uint8_t* first, const uint8_t* last) {
    if (target_ == nullptr || !(first < last)) return last;
    const size_t room = limit_ > target_->size() ? limit_ - target_->size() : 0;
    const size_t n = std::min(room, size_t(last - first));
    target_->append(reinterpret_cast<const char*>(first), n);
    return last;
}

std::unique_ptr<Base> RTStreamCaptureParser::Clone() {
    return std::make_unique<RTStreamCaptureParser>(*this);
}

const uint8_t* RTStreamCaptureParser::Consume(const uint8_t* first, const uint8_t* last) {
    if (!(first < last) || error_ != 0) return last;
    if (!stream_) {
        error_ = kStreamFailed;
        return last;
    }
    while (first < last) {
        const uint32_t chunk = uint32_t(std::min<size_t>(size_t(last - first), INT32_MAX));
        uint32_t written = 0;
        const int32_t rc = stream_->Write(first, chunk, &written);
        if (rc < 0 || written == 0 || written > chunk) {
            error_ = rc < 0 ? rc : kStreamFailed;
            break;
        }
        first += written;
    }
    return last;
}

// ---------------------------------------------------------------------------------------------------
// StateMachineBase

StateMachineBase::StateMachineBase() : headerCapture_(&header_, kHeaderLimit) {}

StateMachineBase::StateMachineBase(const StateMachineBase& other)
    : Base(other), position_(other.position_), pending_(other.pending_), sink_(other.sink_),
      startCodePending_(other.startCodePending_), scanState_(other.scanState_), heldCount_(other.heldCount_),
      header_(other.header_), headerCapture_(other.headerCapture_), scanByte_(other.scanByte_) {
    std::memcpy(startCode_, other.startCode_, sizeof startCode_);
    std::memcpy(held_, other.held_, sizeof held_);
    headerCapture_.Rebind(&header_);
    if (sink_ == &other.headerCapture_) sink_ = &headerCapture_;
}

StateMachineBase::~StateMachineBase() = default;

void StateMachineBase::Error(int32_t /*code*/) {}

void StateMachineBase::Finish() {
    FlushHold();
    scanState_ = 0;
}

const uint8_t* StateMachineBase::Account(const uint8_t* p, const uint8_t* q) {
    if (!(p < q)) return q;
    if (sink_ != nullptr) {
        sink_->bytesOffered += uint64_t(q - p);
        const uint8_t* stop = sink_->Consume(p, q);
        // A sink answers a position inside the run; anything else is taken as the nearer end.
        if (stop < p) stop = p;
        if (stop < q) q = stop;
    }
    position_ += uint64_t(q - p);
    startCodePending_ = false;
    return q;
}

void StateMachineBase::FlushHold() {
    if (heldCount_ == 0) return;
    const uint8_t n = heldCount_;
    heldCount_ = 0;
    Account(held_, held_ + n);
}

void StateMachineBase::PassThroughHold(const uint8_t* p, const uint8_t* q) {
    const size_t n = size_t(q - p);
    if (n >= 3) {
        FlushHold();
        Account(p, q - 3);
        std::memcpy(held_, q - 3, 3);
        heldCount_ = 3;
        return;
    }
    const size_t excess = heldCount_ + n > 3 ? heldCount_ + n - 3 : 0;
    if (excess > 0) {
        uint8_t out[3];
        std::memcpy(out, held_, excess);
        std::memmove(held_, held_ + excess, heldCount_ - excess);
        heldCount_ = uint8_t(heldCount_ - excess);
        Account(out, out + excess);
    }
    std::memcpy(held_ + heldCount_, p, n);
    heldCount_ = uint8_t(heldCount_ + n);
}

const uint8_t* StateMachineBase::ScanStartCode(const uint8_t* p, const uint8_t* last) {
    while (p < last) {
        switch (scanState_) {
        case 0: {
            // No zero carried: the first 00 00 01 has its 01 at p + 2 or later. Each 01 found is
            // checked against the two bytes before it; one that ends no prefix rules out the next two
            // positions too (a prefix's 01 follows two zeros).
            const uint8_t* one = last - p > 2 ? p + 2 : last;
            one = FindPrefixEnd(one, last, WidePrefixSearch());
            while (one < last) {
                // The wide search stops on a prefix's 01 itself: only a miss needs the byte search.
                if (*one != 1) one = static_cast<const uint8_t*>(std::memchr(one, 1, size_t(last - one)));
                if (one == nullptr) break;
                if (one[-1] == 0 && one[-2] == 0) {
                    if (one + 1 < last) return one + 1;
                    scanState_ = 3; // the identifier is the next block's first byte
                    return nullptr;
                }
                if (last - one <= 3) break;
                one += 3;
            }
            // No prefix ends in the block: its trailing zeros (at most two count) carry on.
            if (last - p >= 1 && last[-1] == 0) scanState_ = (last - p >= 2 && last[-2] == 0) ? 2 : 1;
            return nullptr;
        }
        case 1:
            scanState_ = *p == 0 ? 2 : 0;
            ++p;
            break;
        case 2: {
            // Any number of zero bytes may come before the 01: a run of them (padding is often all
            // zeros) is passed over eight bytes at a time.
            uint64_t word = 0;
            while (last - p >= 8 && (std::memcpy(&word, p, 8), word == 0)) p += 8;
            while (p < last && *p == 0) ++p;
            if (p == last) return nullptr;
            scanState_ = *p == 1 ? 3 : 0;
            ++p;
            break;
        }
        default:
            scanState_ = 0;
            return p;
        }
    }
    return nullptr;
}

const uint8_t* StateMachineBase::CallStep(const uint8_t* first, const uint8_t* last) {
    const uint8_t* next = Step(first, last);
    if (next < first) return first;
    if (next > last) return last;
    return next;
}

const uint8_t* StateMachineBase::Consume(const uint8_t* first, const uint8_t* last) {
    if (!(first < last)) return first;
    while (first < last) {
        switch (pending_) {
        case kScanForByte: {
            const void* hit = std::memchr(first, scanByte_, size_t(last - first));
            if (hit == nullptr) {
                Account(first, last);
                return last;
            }
            // The distance becomes a count, which the count state takes next.
            pending_ = ClampCount(static_cast<const uint8_t*>(hit) - first);
            break;
        }
        case kFindStartCode: {
            const uint8_t* id = ScanStartCode(first, last);
            if (id == nullptr) {
                PassThroughHold(first, last);
                return last;
            }
            PassThroughHold(first, id);
            // The prefix 00 00 01 is the end of the hold; it is accounted later with the identifier.
            heldCount_ = heldCount_ >= 3 ? uint8_t(heldCount_ - 3) : 0;
            FlushHold();
            pending_ = 0;
            startCode_[3] = *id;
            startCodePending_ = true;
            first = id + 1;
            break;
        }
        case kYield:
            pending_ = 0;
            return first;
        case kPassAll: {
            const uint8_t* stop = Account(first, last);
            if (stop == last) return last;
            pending_ = 0;
            first = stop;
            break;
        }
        default: {
            if (pending_ < 0) pending_ = 0; // no setter makes another state; taken as a count of 0
            const size_t remaining = size_t(last - first);
            if (remaining < size_t(pending_)) {
                Account(first, last);
                pending_ -= int32_t(remaining);
                return last;
            }
            const uint8_t* stop = Account(first, first + pending_);
            pending_ = 0;
            first = CallStep(stop, last);
            break;
        }
        }
    }
    return last;
}

void StateMachineBase::SetState(int32_t state, Base* sink, int64_t count) {
    // Bytes held by an interrupted scan go out first, through the sink they were scanned for.
    FlushHold();
    scanState_ = 0;
    pending_ = state >= 0 ? ClampCount(count) : state;
    sink_ = sink;
    if (startCodePending_) {
        Account(startCode_, startCode_ + 4);
        startCodePending_ = false;
        if (pending_ >= 0) pending_ = std::max(0, pending_ - 4);
    }
}

void StateMachineBase::Skip(int64_t n) {
    SetState(0, nullptr, n);
}

void StateMachineBase::SkipAll() {
    SetState(kPassAll, nullptr, 0);
}

void StateMachineBase::FindStartCode() {
    SetState(kFindStartCode, nullptr, 0);
}

void StateMachineBase::FindStartCodeInto(Base* sink) {
    SetState(kFindStartCode, sink, 0);
}

void StateMachineBase::ScanForByte(uint8_t b) {
    scanByte_ = b;
    SetState(kScanForByte, nullptr, 0);
}

void StateMachineBase::PassAll(Base* sink) {
    SetState(kPassAll, sink, 0);
}

void StateMachineBase::Capture(Base* sink, int64_t n) {
    SetState(0, sink, n);
}

void StateMachineBase::Yield() {
    SetState(kYield, nullptr, 0);
}

} // namespace MPEGSystemStreamParser
