// Hint and host answers read from the output record, shared by the export plug-ins.
#include "encoder/shared/OutputHints.h"

#include <cstring>

#include "outside/host/HostRecords.h"
#include "outside/win32/files/WinPath.h"

namespace encoder_shared {

namespace {

using Tondrel::VResult;

constexpr VResult kHintRefused = 0xFFFFFFFF;

void Store(void* to, uint32_t value) {
    if (to != nullptr) *static_cast<uint32_t*>(to) = value;
}

struct LocaleRow {
    const char* locale;
    uint32_t code;
};
constexpr LocaleRow kLocales[] = {{"en_US", 0}, {"de_DE", 1}, {"fr_FR", 3}, {"ja_JP", 4}, {"it_IT", 5}};
constexpr char kBuildLocale[] = "en_US";

} // namespace

double RecordSampleRate(const uint8_t* record) {
    const uint64_t bits = uint64_t(host::OutputU32(record, 589)) | uint64_t(host::OutputU32(record, 593))
                                                                       << 32;
    double rate = 0;
    std::memcpy(&rate, &bits, sizeof rate);
    return rate;
}

void SetRecordSampleRate(uint8_t* record, double rate) {
    uint64_t bits = 0;
    std::memcpy(&bits, &rate, sizeof bits);
    host::SetOutputU32(record, 589, uint32_t(bits));
    host::SetOutputU32(record, 593, uint32_t(bits >> 32));
}

VResult HintFrameSize(const uint8_t* record, void* width, void* height) {
    if (record == nullptr) return Tondrel::kVErrNoProject;
    Store(width, host::OutputU32(record, 565));
    Store(height, host::OutputU32(record, 569));
    return Tondrel::kVOk;
}

VResult HintFrameRate(const uint8_t* record, void* rate) {
    if (record == nullptr) return Tondrel::kVErrNoProject;
    const float value = float(host::OutputU32(record, 573));
    const float scale = float(host::OutputU32(record, 577));
    if (rate != nullptr) *static_cast<float*>(rate) = scale != 0 ? value / scale : 0.0f;
    return Tondrel::kVOk;
}

VResult HintFieldType(const uint8_t* record, void* type) {
    if (record == nullptr) return Tondrel::kVErrNoProject;
    switch (host::OutputU32(record, 585)) {
    case 0:
        Store(type, 2);
        return Tondrel::kVOk;
    case 2:
        Store(type, 36);
        return Tondrel::kVOk;
    case 3:
        Store(type, 32);
        return Tondrel::kVOk;
    case 1:
        return kHintRefused;
    default:
        return Tondrel::kVOk;
    }
}

VResult HintChannelMask(const uint8_t* record, void* mask, ChannelMaskRefusal refusal) {
    if (record == nullptr) return Tondrel::kVErrNoProject;
    switch (host::OutputU32(record, 601)) {
    case 1:
        Store(mask, 4);
        return Tondrel::kVOk;
    case 2:
        Store(mask, 3);
        return Tondrel::kVOk;
    case 3:
        Store(mask, 63);
        return Tondrel::kVOk;
    default:
        if (refusal == ChannelMaskRefusal::kAnswer) return kHintRefused;
        Store(mask, kHintRefused);
        return Tondrel::kVOk;
    }
}

VResult HintSampleSize(const uint8_t* record, void* flag) {
    if (record == nullptr) return Tondrel::kVErrNoProject;
    switch (host::OutputU32(record, 597)) {
    case 1:
        Store(flag, 1);
        return Tondrel::kVOk;
    case 3:
        Store(flag, 2);
        return Tondrel::kVOk;
    case 4:
        Store(flag, 8);
        return Tondrel::kVOk;
    case 5:
    case 6:
        Store(flag, 16);
        return Tondrel::kVOk;
    default:
        return kHintRefused;
    }
}

VResult HintSampleRate(const uint8_t* record, void* rate) {
    if (record == nullptr) return Tondrel::kVErrNoProject;
    const double value = RecordSampleRate(record);
    Store(rate, value >= 0 && value < 4294967296.0 ? uint32_t(value) : 0);
    return Tondrel::kVOk;
}

VResult HintPixelAspect(const uint8_t* record, void* numerator, void* denominator) {
    if (record == nullptr) return Tondrel::kVErrNoProject;
    Store(numerator, host::OutputU32(record, 613));
    Store(denominator, host::OutputU32(record, 617));
    return Tondrel::kVOk;
}

VResult HintAvailable(const uint8_t* record) {
    return record != nullptr ? Tondrel::kVOk : Tondrel::kVErrNoProject;
}

VResult Language(uint32_t* code, uint32_t* subCode) {
    for (const LocaleRow& row : kLocales) {
        if (std::strcmp(row.locale, kBuildLocale) != 0) continue;
        if (code != nullptr) *code = row.code;
        if (subCode != nullptr) *subCode = 0;
        return Tondrel::kVOk;
    }
    return Tondrel::kVErrNotFound;
}

VResult HostText(const std::string& narrow, char16_t* buffer, uint32_t* count) {
    if (count == nullptr) return Tondrel::kVOk;
    return Tondrel::CopyTextTwoCall(win32::detail::AnsiToWide(narrow.c_str()), buffer, count);
}

} // namespace encoder_shared
