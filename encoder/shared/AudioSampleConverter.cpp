// Sample conversion by type: scale as a 32-bit float, product in double precision, truncation
// toward zero, low bits kept.
#include "encoder/shared/AudioSampleConverter.h"

#include <cmath>
#include <cstring>

namespace encoder_shared {

namespace {

// t(x * scale) as a 64-bit integer whose low bits are those of the exact product (0 for NaN and
// infinities).
inline uint64_t TruncatedBits(float x, float scale) {
    const double exact = double(x) * double(scale);
    // The common case: the conversion itself truncates toward zero (NaN fails both tests).
    if (exact > -9223372036854774784.0 && exact < 9223372036854774784.0) return uint64_t(int64_t(exact));
    const double product = std::trunc(exact);
    if (!std::isfinite(product)) return 0;
    if (std::fabs(product) < 9223372036854775808.0) return uint64_t(int64_t(product));
    // Beyond 2^63 the value is a multiple of 2^11: reduce it modulo 2^64 exactly.
    double reduced = std::fmod(product, 18446744073709551616.0);
    if (reduced < 0) reduced += 18446744073709551616.0;
    return reduced >= 9223372036854775808.0
               ? uint64_t(int64_t(reduced - 9223372036854775808.0)) ^ (uint64_t{1} << 63)
               : uint64_t(int64_t(reduced));
}

constexpr float kScale8 = 127.0f;
constexpr float kScale16 = 32767.0f;
constexpr float kScale32 = 2147399936.0f; // 0x4EFFFD72

} // namespace

AudioSampleConverter::AudioSampleConverter(int32_t layout, int32_t sampleType, double sampleRate)
    : layout_(layout), sampleType_(sampleType), sampleRate_(sampleRate) {
    channels_ = layout == 1 ? 1 : layout == 2 ? 2 : layout == 3 ? 6 : 0;
    static constexpr uint32_t kBytes[] = {0, 1, 1, 2, 3, 4, 4};
    bytesPerSample_ = sampleType >= 1 && sampleType <= 6 ? kBytes[sampleType] : 0;
    for (uint32_t c = 0; c < channels_; ++c) map_.push_back(c);
}

uint32_t AudioSampleConverter::BitDepth() const {
    static constexpr uint32_t kDepth[] = {0, 8, 0, 16, 24, 32, 32};
    return sampleType_ >= 1 && sampleType_ <= 6 ? kDepth[sampleType_] : 0;
}

void AudioSampleConverter::Allocate(uint32_t chunk) {
    chunk_ = chunk;
    buffers_.assign(channels_, std::vector<float>(chunk, 0.0f));
    pointers_.clear();
    for (std::vector<float>& buffer : buffers_) pointers_.push_back(buffer.data());
    output_.assign(size_t(bytesPerSample_) * channels_ * chunk, 0);
}

void AudioSampleConverter::SetChannelMap(const std::vector<uint32_t>& map) {
    map_ = map;
}

namespace {

// One sample type's loop: the type is fixed for the whole chunk. sources[c] is the buffer output
// channel c reads, null for silence.
template <int32_t Type>
void ConvertAs(uint32_t n, uint32_t channels, const float* const* sources, uint8_t* out) {
    for (uint32_t s = 0; s < n; ++s) {
        for (uint32_t c = 0; c < channels; ++c) {
            const float x = sources[c] != nullptr ? sources[c][s] : 0.0f;
            if constexpr (Type == kSampleS8) {
                *out++ = uint8_t(TruncatedBits(x, kScale8));
            } else if constexpr (Type == kSampleU8) {
                // 128 + t(x x 127): silence at 0x80, full scale up at 0xFF. Subtracting instead, as
                // one description of this converter has it, would invert the signal.
                *out++ = uint8_t(0x80 + TruncatedBits(x, kScale8));
            } else if constexpr (Type == kSampleS16) {
                const uint64_t v = TruncatedBits(x, kScale16);
                *out++ = uint8_t(v);
                *out++ = uint8_t(v >> 8);
            } else if constexpr (Type == kSampleS24) {
                const uint64_t v = TruncatedBits(x, kScale32);
                *out++ = uint8_t(v >> 8);
                *out++ = uint8_t(v >> 16);
                *out++ = uint8_t(v >> 24);
            } else if constexpr (Type == kSampleS32) {
                const uint64_t v = TruncatedBits(x, kScale32);
                for (int shift = 0; shift < 32; shift += 8) *out++ = uint8_t(v >> shift);
            } else {
                uint32_t bits = 0;
                std::memcpy(&bits, &x, 4);
                for (int shift = 0; shift < 32; shift += 8) *out++ = uint8_t(bits >> shift);
            }
        }
    }
}

} // namespace

void AudioSampleConverter::Convert(uint32_t n) {
    if (n > chunk_) n = chunk_;
    uint8_t* out = output_.data();
    std::vector<const float*> sources(channels_, nullptr);
    for (uint32_t c = 0; c < channels_; ++c) {
        const uint32_t from = c < map_.size() ? map_[c] : channels_;
        if (from < channels_) sources[c] = buffers_[from].data();
    }
    switch (sampleType_) {
    case kSampleS8:
        return ConvertAs<kSampleS8>(n, channels_, sources.data(), out);
    case kSampleU8:
        return ConvertAs<kSampleU8>(n, channels_, sources.data(), out);
    case kSampleS16:
        return ConvertAs<kSampleS16>(n, channels_, sources.data(), out);
    case kSampleS24:
        return ConvertAs<kSampleS24>(n, channels_, sources.data(), out);
    case kSampleS32:
        return ConvertAs<kSampleS32>(n, channels_, sources.data(), out);
    case kSampleFloat:
        return ConvertAs<kSampleFloat>(n, channels_, sources.data(), out);
    default:
        return;
    }
}

} // namespace encoder_shared
