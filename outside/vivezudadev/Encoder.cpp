// Settings defaults, performance store and settings check of the encoder library stand-in.
#include "outside/vivezudadev/Encoder.h"

#include <cassert>
#include <cstring>

namespace vivezudadev {

// Keeps the encoder's settings as one flat byte record and fills, updates and checks it. The
// accessors build little-endian values byte by byte, so neither alignment nor the host's byte
// order matters; an offset that would run past the end fails an assert, and with asserts compiled
// out it reads as 0 or writes nothing. FillDefaults and StorePerformance work on a local
// SettingsRecord and copy it back whole, while CheckSettings only reads its copy and answers 0 or
// the code of the first rule broken.
uint32_t SettingsRecord::U32(size_t offset) const {
    assert(offset + 4 <= bytes_.size());
    if (offset + 4 > bytes_.size()) return 0;
    const uint8_t* p = bytes_.data() + offset;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The lowest byte goes first: a height of 576, 0x240, is stored as 40 02 00 00.
void SettingsRecord::SetU32(size_t offset, uint32_t value) {
    assert(offset + 4 <= bytes_.size());
    if (offset + 4 > bytes_.size()) return;
    uint8_t* p = bytes_.data() + offset;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

double SettingsRecord::F64(size_t offset) const {
    assert(offset + 8 <= bytes_.size());
    if (offset + 8 > bytes_.size()) return 0;
    uint64_t bits = 0;
    // Starting from the highest byte leaves the one at the offset lowest; the finished bits are
    // then copied into the double, not converted as a number.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes_[offset + i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void SettingsRecord::SetF64(size_t offset, double value) {
    assert(offset + 8 <= bytes_.size());
    if (offset + 8 > bytes_.size()) return;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes_[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

uint8_t SettingsRecord::U8(size_t offset) const {
    assert(offset < bytes_.size());
    return offset < bytes_.size() ? bytes_[offset] : 0;
}

void SettingsRecord::SetU8(size_t offset, uint8_t value) {
    assert(offset < bytes_.size());
    if (offset < bytes_.size()) bytes_[offset] = value;
}

namespace {

// The record as the library sees it: a view over the caller's block.
SettingsRecord Load(const uint8_t* record) {
    // The bytes are copied, so a change to the result reaches the caller's block only when it is
    // copied back, as StorePerformance does.
    SettingsRecord copy;
    std::memcpy(copy.Bytes(), record, kSettingsRecordSize);
    return copy;
}

} // namespace

void FillDefaults(uint8_t* record, uint32_t videoType, uint32_t pal) {
    if (record == nullptr) return;
    SettingsRecord r;
    const bool isPal = pal != 0;
    const bool mpeg1 = videoType == kMpeg1 || videoType == kVcd;
    r.SetU32(field::kVideoType, videoType);
    r.SetU32(field::kNFrames, isPal ? 12 : 15);
    r.SetU32(field::kMFrames, 3);
    r.SetU32(field::kClosedGopEvery, 0);
    r.SetU32(field::kAspectRatio, videoType == kVcd ? (isPal ? 8 : 12) : 2);
    r.SetU32(field::kFrameRateCode, isPal ? 3 : 4);
    r.SetF64(field::kFrameRate, isPal ? 25.0 : 29.97);
    const bool constant = videoType == kVcd;
    r.SetU32(field::kBitrateMode, constant ? 1 : 0);
    // Kept as the opposite of kBitrateMode, which is the field CheckSettings goes by, with 1 for
    // constant.
    r.SetU32(field::kVariableBitrate, constant ? 0 : 1);
    if (constant) {
        r.SetF64(field::kConstantBitrate, 1150000.0);
    } else {
        // Target and minimum follow from the maximum: for kSvcd, 2520000 gives 1890000 and 630000.
        const double maximum = videoType == kSvcd ? 2520000.0 : videoType == kMpeg1 ? 1856000.0 : 8000000.0;
        r.SetF64(field::kMaximumBitrate, maximum);
        r.SetF64(field::kTargetBitrate, maximum * 0.75);
        r.SetF64(field::kMinimumBitrate, maximum * 0.25);
    }
    r.SetU32(field::kVbvBufferSize, mpeg1 ? 20 : 112);
    r.SetU32(field::kMacroblockQuantization, 1);
    r.SetU32(field::kSequenceEndCode, 1);
    r.SetU32(field::kProfile, 4);
    r.SetU32(field::kLevel, 8);
    r.SetU32(field::kVideoFormat, isPal ? 1 : 2);
    r.SetU32(field::kColourPrimaries, isPal ? 5 : 6);
    r.SetU32(field::kTransfer, isPal ? 5 : 6);
    r.SetU32(field::kMatrix, isPal ? 5 : 6);
    uint32_t width = 720;
    uint32_t height = isPal ? 576 : 480;
    if (mpeg1) {
        width = 352;
        height = isPal ? 288 : 240;
    } else if (videoType == kSvcd) {
        width = 480;
    }
    r.SetU32(field::kDisplayWidth, width);
    r.SetU32(field::kDisplayHeight, height);
    r.SetU32(field::kWidth, width);
    r.SetU32(field::kHeight, height);
    // Each of these settings is three 32-bit words in a row. The MPEG-1 types get frame prediction
    // and the linear quantiser scale, since MPEG-1 has no other choice.
    for (size_t i = 0; i < 3; ++i) {
        r.SetU32(field::kFramePrediction + 4 * i, mpeg1 ? 1 : 0);
        r.SetU32(field::kQuantScaleType + 4 * i, mpeg1 ? 0 : 1);
        r.SetU32(field::kIntraVlcFormat + 4 * i, mpeg1 ? 0 : 1);
        r.SetU32(field::kAlternateScan + 4 * i, 0);
    }
    r.SetU32(field::kIntraDcPrecision, mpeg1 ? 0 : 1);
    r.SetU32(field::kFieldOrder, 1);
    r.SetU32(field::kReaction, 0);
    r.SetU32(field::kMinimumFramePercent, 25);
    r.SetU32(field::kPadFramePercent, 0);
    // Packs 4 above a set lowest bit, which makes the byte 9.
    r.SetU8(field::kMotionSearch, 4 << 1 | 1);
    r.SetU32(field::kSvcdUserBlocks, videoType == kSvcd ? 1 : 0);
    r.SetU32(field::kRateControlMode, 0);
    r.SetU32(field::kOnlineFlag, 0);
    r.SetU32(field::kPerformanceLevel, 16);
    std::memcpy(record, r.Bytes(), kSettingsRecordSize);
}

void StorePerformance(uint8_t* record, uint32_t online, uint32_t level) {
    if (record == nullptr) return;
    SettingsRecord r = Load(record);
    r.SetU32(field::kOnlineFlag, online);
    r.SetU32(field::kPerformanceLevel, level);
    std::memcpy(record, r.Bytes(), kSettingsRecordSize);
}

uint32_t CheckSettings(const uint8_t* record) {
    if (record == nullptr) return kCheckNullRecord;
    const SettingsRecord r = Load(record);
    const uint32_t type = r.U32(field::kVideoType);
    if (type > kDvd) return kCheckVideoType;
    const uint32_t width = r.U32(field::kWidth);
    const uint32_t height = r.U32(field::kHeight);
    if (width < 16 || height < 16 || width > 4096 || height > 4096) return kCheckFrameSize;
    const uint32_t code = r.U32(field::kFrameRateCode);
    if (code < 1 || code > 8) return kCheckFrameRate;
    const bool mpeg1 = type == kMpeg1 || type == kVcd;
    // Code 5 is 30 frames per second; the higher codes, 50 to 60, are refused for the MPEG-1
    // types.
    if (mpeg1 && code > 5) return kCheckFrameRate;
    const uint32_t vbv = r.U32(field::kVbvBufferSize);
    // MPEG-1 and MPEG-2 both carry a 10-bit buffer size in 16-kbit units (up to 1023); the disc
    // formats hold theirs at 112.
    if (vbv == 0 || vbv > 1023 || ((type == kSvcd || type == kDvd) && vbv > 112)) return kCheckVbv;
    const uint32_t n = r.U32(field::kNFrames);
    const uint32_t m = r.U32(field::kMFrames);
    if (n == 0 || m == 0 || n > 32 || (type == kDvd && n > 18)) return kCheckGop;
    // Any mode other than 1 counts as variable, and the maximum is then the rate held against the
    // limits below.
    const bool constant = r.U32(field::kBitrateMode) == 1;
    const double rate = constant ? r.F64(field::kConstantBitrate) : r.F64(field::kMaximumBitrate);
    // Written as a negation so that a NaN, which compares false with everything, is refused along
    // with zero and negative rates.
    if (!(rate > 0)) return kCheckBitrate;
    // A VCD must be constant and close to its nominal rate; the default of 1150000 lies inside
    // this window.
    if (type == kVcd && (!constant || rate < 1140000.0 || rate > 1151929.0)) return kCheckBitrate;
    if (type == kDvd && rate > 9800000.0) return kCheckBitrate;
    if (type == kSvcd && rate > 2778000.0) return kCheckBitrate;
    if (!constant && r.F64(field::kMinimumBitrate) > rate) return kCheckBitrate;
    // Tested last, so a record that also breaks a bitrate rule reports the bitrate; M equal to N
    // passes.
    if (m > n) return kCheckMGreaterThanN;
    return 0;
}

} // namespace vivezudadev
