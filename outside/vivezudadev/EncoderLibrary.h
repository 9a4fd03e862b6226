// The calling interface of the outside MPEG video encoder library "mpgvout.dll": the packed settings
// record it takes whole, the resource callback it asks for its host's functions, and the ordinals
// its host calls.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vivezudadev {

// The settings record (876 bytes, packed, little-endian) and the 8 bytes its host keeps behind it
// for the dialog library's copy. Fields are read and written at byte offsets; none is aligned.
inline constexpr size_t kSettingsRecordSize = 876;
inline constexpr size_t kSettingsBlockSize = kSettingsRecordSize + 8;

class SettingsRecord {
public:
    uint8_t* Bytes() { return bytes_.data(); }
    const uint8_t* Bytes() const { return bytes_.data(); }
    // Out-of-range offsets are a programming error: the accessors assert in debug builds and never
    // touch memory outside the block.
    uint32_t U32(size_t offset) const;
    void SetU32(size_t offset, uint32_t value);
    double F64(size_t offset) const;
    void SetF64(size_t offset, double value);
    uint8_t U8(size_t offset) const;
    void SetU8(size_t offset, uint8_t value);
    void Clear() { bytes_.fill(0); }

private:
    std::array<uint8_t, kSettingsBlockSize> bytes_{};
};

// Field offsets that both the library and its host use.
namespace field {
inline constexpr size_t kVideoType = 0;
inline constexpr size_t kPulldown = 4;
inline constexpr size_t kNFrames = 12;
inline constexpr size_t kMFrames = 16;
inline constexpr size_t kDropFrame = 20;
inline constexpr size_t kStartFrame = 24;
inline constexpr size_t kClosedGopEvery = 28;
inline constexpr size_t kDeinterlace = 32;
inline constexpr size_t kIgnoreFrameInterval = 36;
inline constexpr size_t kOptionBits = 40;
inline constexpr size_t kZero44 = 44;
inline constexpr size_t kAspectRatio = 48;
inline constexpr size_t kFrameRateCode = 52;
inline constexpr size_t kFrameRate = 56;
inline constexpr size_t kConstantBitrate = 64;
inline constexpr size_t kMaximumBitrate = 72;
inline constexpr size_t kVbvBufferSize = 84;
inline constexpr size_t kBitrateMode = 88;
inline constexpr size_t kMacroblockQuantization = 92;
inline constexpr size_t kSequenceEndCode = 100;
inline constexpr size_t kProfile = 104;
inline constexpr size_t kLevel = 108;
inline constexpr size_t kProgramSequence = 112;
// The library's own: the speed/quality trade-off stored by ordinal 3.
inline constexpr size_t kOnlineFlag = 116;
inline constexpr size_t kPerformanceLevel = 120;
inline constexpr size_t kVideoFormat = 392;
inline constexpr size_t kColourPrimaries = 396;
inline constexpr size_t kTransfer = 400;
inline constexpr size_t kMatrix = 404;
inline constexpr size_t kDisplayWidth = 408;
inline constexpr size_t kDisplayHeight = 412;
inline constexpr size_t kWriteSde = 416;
inline constexpr size_t kIntraDcPrecision = 436;
inline constexpr size_t kFieldOrder = 440;
inline constexpr size_t kFramePrediction = 444; // I, P, B at +0, +4, +8
inline constexpr size_t kQuantScaleType = 468;  // I, P, B
inline constexpr size_t kIntraVlcFormat = 480;  // I, P, B
inline constexpr size_t kAlternateScan = 492;   // I, P, B
inline constexpr size_t kProgressiveFrame = 508;
inline constexpr size_t kGlobalComplexity = 512; // I, P, B
inline constexpr size_t kReaction = 524;
inline constexpr size_t kBufferFullness = 528; // I, P, B
inline constexpr size_t kAverageActivity = 540;
inline constexpr size_t kVariableBitrate = 544;
inline constexpr size_t kMinimumFramePercent = 548;
inline constexpr size_t kPadFramePercent = 552;
inline constexpr size_t kMotionSearch = 812; // one byte
inline constexpr size_t kSvcdUserBlocks = 817;
inline constexpr size_t kTargetBitrate = 821;
inline constexpr size_t kMinimumBitrate = 829;
inline constexpr size_t kRateControlMode = 845;
inline constexpr size_t kNoise = 849;
inline constexpr size_t kWidth = 869;
inline constexpr size_t kHeight = 873;
} // namespace field

// Video types (format index) the record's first field holds.
enum VideoType : uint32_t { kMpeg1 = 0, kVcd = 1, kMpeg2 = 2, kSvcd = 3, kDvd = 4 };

// Option bits of field::kOptionBits.
inline constexpr uint32_t kOptionSceneGop = 0x10;
inline constexpr uint32_t kOptionAutoGop = 0x20;
inline constexpr uint32_t kOptionNoiseControl = 0x100;
inline constexpr uint32_t kOptionGopPlacement = 0x10000;

// Answers of the settings check: 0 acceptable, below kCheckErrorBase a warning, from it an error.
inline constexpr uint32_t kCheckErrorBase = 0x20000;

// The host's resource callback: a narrow function name in, that function (or null) out.
using ResourceCallback = void* (*)(const char* name);

// Ordinals of "mpgvout.dll" and their signatures (plain C calls).
inline constexpr uint16_t kOrdinalDefaults = 2;
inline constexpr uint16_t kOrdinalPerformance = 3;
inline constexpr uint16_t kOrdinalCheckSettings = 17;
using DefaultsFunction = void (*)(uint8_t* record, uint32_t videoType, uint32_t pal);
using PerformanceFunction = void (*)(uint8_t* record, uint32_t online, uint32_t level, uint32_t reserved);
using CheckSettingsFunction = uint32_t (*)(ResourceCallback callback, const uint8_t* record, uint32_t,
                                           uint32_t);

// Four-character codes as the library reads them: the first character in the high byte.
constexpr uint32_t FourCC(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

// A preview picture the host asks for with a frame (ordinal 7, kEncodePreview): the host fills
// the size, code ('BGR3', 'BGR4' or 0), picture buffer (null for other codes) and row size; the
// encoder writes the picture and then sets status bits, kPreviewValid before kPreviewDone, on its
// own thread while another thread may be reading status.
inline constexpr uint32_t kPreviewValid = 0x20;
inline constexpr uint32_t kPreviewDone = 0x100;
struct PreviewPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fourcc = 0;
    std::atomic<uint32_t> status{0};
    uint8_t* bytes = nullptr;
    uint32_t rowBytes = 0;
};
// What goes with the frame: the descriptor, read by the encoder during the call only.
struct PreviewRequest {
    PreviewPicture* picture = nullptr;
};

struct bufstream;
struct EncoderInstance;

// Encoding ordinals. Create (4) asks the callback for "malloc" and "free" and takes a copy of
// the record; firstFrame numbers the first frame for the chapter table. Init (5) starts encoding
// into output with the option flags below and their values in flag-bit order. Encode (7) takes
// one frame ('BGR3', 'BGR4', 'I420', 'UYVY' or 'YV12'; a negative pitch steps upwards, packed
// codes only) and, with kEncodePreview, fills and marks the request's picture before it returns.
// Finish (6) flushes the delayed pictures (abort 0) and ends the pass's statistics. Free (1)
// frees the instance. Non-zero answers are failures.
inline constexpr uint16_t kOrdinalFree = 1;
inline constexpr uint16_t kOrdinalCreate = 4;
inline constexpr uint16_t kOrdinalInit = 5;
inline constexpr uint16_t kOrdinalFinish = 6;
inline constexpr uint16_t kOrdinalEncode = 7;
using CreateFunction = EncoderInstance* (*)(ResourceCallback callback, const uint8_t* record,
                                            uint32_t firstFrame);
using InitFunction = int32_t (*)(EncoderInstance* instance, bufstream* output, uint32_t flags,
                                 const uintptr_t* options);
using EncodeFunction = int32_t (*)(EncoderInstance* instance, const uint8_t* frame, int32_t pitch,
                                   uint32_t width, uint32_t height, uint32_t fourcc, uint32_t flags,
                                   PreviewRequest* request);
using FinishFunction = int32_t (*)(EncoderInstance* instance, uint32_t abort);
using FreeFunction = void (*)(EncoderInstance* instance);

// Init option flags. kInitSetting's value is an encoder setting (0: none); kInitStatistics's the
// statistics stream (its files hold records of at most 255 bytes); kInitChapters's a pointer to
// a ChapterEntry table that the encoder reads while it encodes (entries added later count).
inline constexpr uint32_t kInitSetting = 0x10;
inline constexpr uint32_t kInitStatistics = 0x100;
inline constexpr uint32_t kInitSecondPass = 0x200;
inline constexpr uint32_t kInitSecondPassToo = 0x400;
inline constexpr uint32_t kInitTwoPass = 0x800;
inline constexpr uint32_t kInitChapters = 0x1000;
inline constexpr uint32_t kEncodePreview = 0x2000;

// A chapter table entry: the frame starts a closed GOP with an I picture. The table ends with
// the frame kChapterEnd.
struct ChapterEntry {
    uint32_t frame;
    uint32_t value;
};
inline constexpr uint32_t kChapterEnd = 0xFFFFFFFFu;

} // namespace vivezudadev
