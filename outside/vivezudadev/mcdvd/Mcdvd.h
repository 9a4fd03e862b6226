// The calling interface of the outside DV codec library "MCDVD_32.dll": compress one picture into a DV
// frame (ordinal 1) and decompress one frame into a picture (ordinal 2), for the 525-line system
// (720 × 480, 120,000 bytes, 4:1:1) and the 625-line system (720 × 576, 144,000 bytes, 4:2:0).
#pragma once

#include <cstdint>
#include <vector>

// Pictures are 'BGRA', 'VUYA' or 'YUYV' (codes as the scaler library names them) at a first-row
// address with signed row bytes (negative: rows run upward in memory); the height says the system.
// Flags: 0x10000 is accepted (the image renderer sets it on every call); 2: the caller's picture is
// half width (360 pixels) and either full height or half height (240, 288), the frame full size, and
// the codec scales between them; 4 (compress): the
// frame is marked 16:9. Other bits are ignored. The trailing arguments are 0 for every caller.
// Results: 0, or a negative code of mcdvd:: below; the frame or picture is written only on success and
// nothing is read past frameBytes.
extern "C" int32_t mcdvd_compress(const void* source, int32_t sourceRowBytes, void* frame, int32_t frameBytes,
                                  int32_t width, int32_t height, int32_t reserved, uint32_t flags,
                                  uint32_t code, int32_t reserved2, int32_t reserved3);
extern "C" int32_t mcdvd_decompress(const void* frame, int32_t frameBytes, void* destination,
                                    int32_t destinationRowBytes, int32_t width, int32_t height,
                                    uint32_t flags, uint32_t code, int32_t reserved, int32_t reserved2);

namespace mcdvd {

inline constexpr uint16_t kOrdinalCompress = 1;
inline constexpr uint16_t kOrdinalDecompress = 2;

inline constexpr uint32_t kFlagHalfWidth = 2;
inline constexpr uint32_t kFlagWide = 4;
inline constexpr uint32_t kFlagRenderer = 0x10000;

inline constexpr int32_t kFrameBytes525 = 120000;
inline constexpr int32_t kFrameBytes625 = 144000;

inline constexpr int32_t kErrorNullBuffer = -1;
inline constexpr int32_t kErrorPictureSize =
    -2; // not 720 × 480 or 576 (with flag 2: 360 × 480, 576, 240 or 288), or row bytes too short
inline constexpr int32_t kErrorPictureFormat = -3; // not 'BGRA', 'VUYA' or 'YUYV'
inline constexpr int32_t kErrorShortFrame = -4;    // fewer frame bytes than the system's frame
inline constexpr int32_t kErrorBadFrame = -5;      // no DV frame of the picture's system, or undecodable
inline constexpr int32_t kErrorCodec = -6;         // libavcodec refused

// One call as it was made.
struct Call {
    bool compress = false;
    uint32_t flags = 0;
    uint32_t code = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameBytes = 0;
    int32_t result = 0;
};

// The calls made since a test turned recording on, oldest first (any thread). RecordCalls(true) empties
// the record and keeps later calls; RecordCalls(false) empties it and keeps none (the state at load).
std::vector<Call> RecordedCalls();
void RecordCalls(bool on);

} // namespace mcdvd
