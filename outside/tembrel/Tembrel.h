// The outside scaler library: one entry that scales a picture and converts it between the codes
// 'BGRA', 'VUYA' and 'YUYV', over libswscale. It records its calls while a test asks it to.
#pragma once

#include <cstdint>
#include <vector>

// Scales the source picture (width × height pixels at the given first-row address; negative row bytes
// mean the rows run upward in memory) into the destination picture, converting between the codes.
// The first argument and the twelfth are 0 and the last 1 for every caller. Returns 0, or −1 for an
// unknown code, a null picture, a size below 1 or row bytes shorter than a row, −2 when the scaler
// refuses the pair. The destination is written only on success.
extern "C" int32_t Tembrel(int32_t reserved, uint32_t sourceCode, const void* source, int32_t sourceRowBytes,
                           int32_t sourceWidth, int32_t sourceHeight, uint32_t destinationCode,
                           void* destination, int32_t destinationRowBytes, int32_t destinationWidth,
                           int32_t destinationHeight, int32_t reserved2, int32_t flags);

namespace tembrel {

inline constexpr uint32_t kCodeBgra = 0x41524742; // 'BGRA': bytes B, G, R, A
inline constexpr uint32_t kCodeVuya = 0x41595556; // 'VUYA': bytes V, U, Y, A (studio range)
inline constexpr uint32_t kCodeYuyv = 0x56595559; // 'YUYV': Y0, U, Y1, V for two pixels

// One call of the entry, as it was made.
struct Call {
    uint32_t sourceCode = 0;
    const void* source = nullptr;
    int32_t sourceRowBytes = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    uint32_t destinationCode = 0;
    void* destination = nullptr;
    int32_t destinationRowBytes = 0;
    int32_t destinationWidth = 0;
    int32_t destinationHeight = 0;
    int32_t result = 0;
};

// A planar picture in one of libav's pixel formats (an AVPixelFormat value), for the outside libraries
// that convert through this one (the DV codec). Not recorded as calls.
struct Planes {
    int32_t format = -1;
    uint8_t* data[4] = {};
    int32_t linesize[4] = {};
    int32_t width = 0;
    int32_t height = 0;
};

// A picture of one of the codes scaled into the planes, or the planes into such a picture; the same
// checks and results as the entry. Into the planes each chroma sample is the mean of the pixels it
// covers; out of them chroma is interpolated bicubically.
int32_t ScaleIntoPlanes(uint32_t code, const void* source, int32_t rowBytes, int32_t width, int32_t height,
                        const Planes& to);
int32_t ScaleFromPlanes(const Planes& from, uint32_t code, void* destination, int32_t rowBytes, int32_t width,
                        int32_t height);

// The calls made since a test turned recording on, oldest first (any thread). RecordCalls(true) empties
// the record and keeps later calls; RecordCalls(false) empties it and keeps none (the state at load).
std::vector<Call> RecordedCalls();
void RecordCalls(bool on);

} // namespace tembrel
