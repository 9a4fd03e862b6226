// The input rules over the output record's packed fields.
#include "encoder/shared/InputRules.h"

#include <cmath>

#include "encoder/shared/OutputHints.h"
#include "outside/host/HostRecords.h"

namespace encoder_shared {

namespace {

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
        host::SetOutputU32(record, record::kRateScale, 1000);
        host::SetOutputU32(record, record::kRateValue, Truncated(double(*preferred) * 1000.0 + 0.01));
        return;
    }
    const uint32_t scale = host::OutputU32(record, record::kRateScale);
    const double rate =
        scale != 0 ? double(host::OutputU32(record, record::kRateValue)) / double(scale) : std::nan("");
    if (rate >= double(lowest) && rate <= double(highest)) return;
    host::SetOutputU32(record, record::kRateScale, 1000);
    host::SetOutputU32(record, record::kRateValue, Truncated(double(lowest) * 1000.0));
}

void ApplyAspectCode(uint8_t* record, uint32_t code) {
    struct Ratio {
        uint32_t a, b;
    };
    constexpr Ratio kRatios[] = {{1, 1}, {4, 3}, {16, 9}, {221, 100}};
    if (code < 1 || code > 4) return;
    const Ratio ratio = kRatios[code - 1];
    host::SetOutputU32(record, record::kAspectNumerator, host::OutputU32(record, record::kHeight) * ratio.a);
    host::SetOutputU32(record, record::kAspectDenominator, host::OutputU32(record, record::kWidth) * ratio.b);
}

Tondrel::VResult AdaptSampleType(uint8_t* record, const uint32_t* preferred, uint32_t flags) {
    if (preferred != nullptr) {
        constexpr uint32_t kPreferred[][2] = {{16, 5}, {8, 4}, {2, 3}, {1, 1}};
        for (const auto& row : kPreferred) {
            if (*preferred != row[0]) continue;
            host::SetOutputU32(record, record::kSampleType, row[1]);
            return Tondrel::kVOk;
        }
    }
    // (flag, type), widest first.
    constexpr uint32_t kFlags[][2] = {{16, 5}, {8, 4}, {2, 3}, {1, 1}};
    const uint32_t type = host::OutputU32(record, record::kSampleType);
    for (const auto& row : kFlags) {
        if ((flags & row[0]) != 0 && type == row[1]) return Tondrel::kVOk;
    }
    for (const auto& row : kFlags) {
        if ((flags & row[0]) == 0) continue;
        host::SetOutputU32(record, record::kSampleType, row[1]);
        return Tondrel::kVOk;
    }
    return Tondrel::kVErrNotFound;
}

void AdaptInterleaving(uint8_t* record, const uint32_t* preferred, uint32_t flags) {
    if (preferred != nullptr && (*preferred == 1 || *preferred == 2)) {
        host::SetOutputU32(record, record::kInterleaved, *preferred == 1 ? 1 : 0);
    } else if ((flags & 1) != 0) {
        host::SetOutputU32(record, record::kInterleaved, 1);
    } else if ((flags & 2) != 0) {
        host::SetOutputU32(record, record::kInterleaved, 0);
    }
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
    if (chunk != 0 && chunk != kAnyValue) host::SetOutputU32(record, record::kChunk, chunk);
}

} // namespace encoder_shared
