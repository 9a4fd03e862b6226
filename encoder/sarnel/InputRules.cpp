// The negotiation rules over the working record's packed fields.
#include "encoder/sarnel/InputRules.h"

#include <cmath>

#include "encoder/shared/OutputHints.h"
#include "outside/host/HostRecords.h"

namespace sarnel {

namespace {

constexpr uint32_t kMaskMono = 4;
constexpr uint32_t kMaskStereo = 3;
constexpr uint32_t kMask51 = 63;
constexpr uint32_t kLayoutMono = 1;
constexpr uint32_t kLayoutStereo = 2;
constexpr uint32_t kLayout51 = 3;
constexpr int32_t kMessageUpmix = 11007;
constexpr int32_t kMessageBadLayout = 11008;

// trunc(x) into 32 bits; 0 for NaN or a value outside.
uint32_t Truncated(double x) {
    return x >= 0 && x < 4294967296.0 ? uint32_t(x) : 0;
}

} // namespace

std::optional<std::vector<uint32_t>> ListEntries(const uint32_t* words, size_t wordCount) {
    if (words == nullptr || wordCount == 0) return std::nullopt;
    if (words[0] > wordCount - 1) return std::nullopt;
    return std::vector<uint32_t>(words + 1, words + 1 + words[0]);
}

void AdaptFrameRate(uint8_t* record, const float* preferred, float lowest, float highest) {
    if (preferred != nullptr) {
        host::SetOutputU32(record, working::kRateScale, 1000);
        host::SetOutputU32(record, working::kRateValue, Truncated(double(*preferred) * 1000.0 + 0.01));
        return;
    }
    const uint32_t scale = host::OutputU32(record, working::kRateScale);
    const double rate =
        scale != 0 ? double(host::OutputU32(record, working::kRateValue)) / double(scale) : std::nan("");
    if (rate >= double(lowest) && rate <= double(highest)) return;
    host::SetOutputU32(record, working::kRateScale, 1000);
    host::SetOutputU32(record, working::kRateValue, Truncated(double(lowest) * 1000.0));
}

void AdaptFrameSize(uint8_t* record, const uint32_t* preferred, const std::vector<uint32_t>& pairs) {
    if (preferred != nullptr) {
        host::SetOutputU32(record, working::kWidth, preferred[0]);
        host::SetOutputU32(record, working::kHeight, preferred[1]);
        return;
    }
    if (pairs.size() < 2) return;
    const uint32_t width = host::OutputU32(record, working::kWidth);
    const uint32_t height = host::OutputU32(record, working::kHeight);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == width && pairs[i + 1] == height) return;
    }
    host::SetOutputU32(record, working::kWidth, pairs[0]);
    host::SetOutputU32(record, working::kHeight, pairs[1]);
}

void ApplyAspectCode(uint8_t* record, uint32_t code) {
    struct Ratio {
        uint32_t a, b;
    };
    constexpr Ratio kRatios[] = {{1, 1}, {4, 3}, {16, 9}, {221, 100}};
    if (code < 1 || code > 4) return;
    const Ratio ratio = kRatios[code - 1];
    host::SetOutputU32(record, working::kAspectNumerator,
                       host::OutputU32(record, working::kHeight) * ratio.a);
    host::SetOutputU32(record, working::kAspectDenominator,
                       host::OutputU32(record, working::kWidth) * ratio.b);
}

Tondrel::VResult AdaptSampleType(uint8_t* record, const uint32_t* preferred, uint32_t flags) {
    if (preferred != nullptr) {
        constexpr uint32_t kPreferred[][2] = {{16, 5}, {8, 4}, {2, 3}, {1, 1}};
        for (const auto& row : kPreferred) {
            if (*preferred != row[0]) continue;
            host::SetOutputU32(record, working::kSampleType, row[1]);
            return Tondrel::kVOk;
        }
    }
    // (flag, type), widest first.
    constexpr uint32_t kFlags[][2] = {{16, 5}, {8, 4}, {2, 3}, {1, 1}};
    const uint32_t type = host::OutputU32(record, working::kSampleType);
    for (const auto& row : kFlags) {
        if ((flags & row[0]) != 0 && type == row[1]) return Tondrel::kVOk;
    }
    for (const auto& row : kFlags) {
        if ((flags & row[0]) == 0) continue;
        host::SetOutputU32(record, working::kSampleType, row[1]);
        return Tondrel::kVOk;
    }
    return Tondrel::kVErrNotFound;
}

void AdaptInterleaving(uint8_t* record, const uint32_t* preferred, uint32_t flags) {
    if (preferred != nullptr && (*preferred == 1 || *preferred == 2)) {
        host::SetOutputU32(record, working::kInterleaved, *preferred == 1 ? 1 : 0);
    } else if ((flags & 1) != 0) {
        host::SetOutputU32(record, working::kInterleaved, 1);
    } else if ((flags & 2) != 0) {
        host::SetOutputU32(record, working::kInterleaved, 0);
    }
}

uint32_t ChannelMaskOf(uint32_t layout) {
    return layout == kLayoutMono     ? kMaskMono
           : layout == kLayoutStereo ? kMaskStereo
           : layout == kLayout51     ? kMask51
                                     : 0;
}

Tondrel::VResult AdaptChannelLayout(uint8_t* record, const uint32_t* preferred,
                                    const std::vector<uint32_t>& masks, int32_t* message) {
    *message = 0;
    const uint32_t layout = host::OutputU32(record, working::kLayout);
    if (preferred != nullptr) {
        if (*preferred == kMaskMono) {
            host::SetOutputU32(record, working::kLayout, kLayoutMono);
            return Tondrel::kVOk;
        }
        if (*preferred == kMaskStereo && (layout == kLayoutStereo || layout == kLayout51)) {
            host::SetOutputU32(record, working::kLayout, kLayoutStereo);
            return Tondrel::kVOk;
        }
        if (*preferred == kMask51 && layout == kLayout51) return Tondrel::kVOk;
    }
    const uint32_t own = ChannelMaskOf(layout);
    for (const uint32_t mask : masks) {
        if (own != 0 && mask == own) return Tondrel::kVOk;
    }
    if (masks.empty()) return Tondrel::kVOk;
    int32_t note = 0;
    for (const uint32_t mask : masks) {
        if (mask == kMaskMono) {
            host::SetOutputU32(record, working::kLayout, kLayoutMono);
            return Tondrel::kVOk;
        }
        if (mask == kMaskStereo) {
            if (layout == kLayoutStereo || layout == kLayout51) {
                host::SetOutputU32(record, working::kLayout, kLayoutStereo);
                return Tondrel::kVOk;
            }
            if (layout == kLayoutMono) note = kMessageUpmix;
        } else if (mask == kMask51) {
            if (layout == kLayout51) return Tondrel::kVOk;
            note = kMessageUpmix;
        } else {
            note = kMessageBadLayout;
        }
    }
    *message = note;
    return kMessageShown;
}

void AdaptSampleRate(uint8_t* record, const uint32_t* preferred, const std::vector<uint32_t>& rates) {
    if (preferred != nullptr) {
        encoder_shared::SetRecordSampleRate(record, double(*preferred));
        return;
    }
    if (rates.empty()) return;
    const double rate = encoder_shared::RecordSampleRate(record);
    for (const uint32_t one : rates) {
        if (double(one) == rate) return;
    }
    encoder_shared::SetRecordSampleRate(record, double(rates.back()));
}

void AdaptChunk(uint8_t* record, uint32_t chunk) {
    if (chunk != 0 && chunk != kAnyValue) host::SetOutputU32(record, working::kChunk, chunk);
}

} // namespace sarnel
