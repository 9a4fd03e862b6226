// The records a source decoder reports about what it opened: the media kinds, and the stream and
// still-picture entries of a media description.
#pragma once

#include <cstdint>
#include <vector>

// What a source or one of its streams is: 0x10000 marks video, 0x20000 audio, 0x40000 a still
// picture; the low 16 bits name the format.
using MediaKind = uint32_t;

inline constexpr MediaKind kMediaUnknown = 2;
inline constexpr MediaKind kMediaStillBMP = 0x40001;
inline constexpr MediaKind kMediaStillLayered = 0x40002;
inline constexpr MediaKind kMediaStillJPEG = 0x40003;
inline constexpr MediaKind kMediaStillTGA = 0x40004;
inline constexpr MediaKind kMediaStillPNG = 0x40005;
inline constexpr MediaKind kMediaStillTIFF = 0x40006;
inline constexpr MediaKind kMediaStillGIF = 0x40007;
inline constexpr MediaKind kMediaStillPICT = 0x40008;

struct VideoStreamInfo {
    int32_t index = 0;
    MediaKind kind = kMediaUnknown;
    int32_t width = 0;
    int32_t height = 0;
    double frameDuration = 0.0; // seconds per frame; 0 when unknown
    int32_t bitRate = 0;        // bits per second; 0 when unknown
    double frameRate = 0.0;     // frames per second; 0 when unknown
    uint32_t aspect = 0;        // horizontal part << 16 | vertical part; 0 when unknown
};

struct AudioStreamInfo {
    int32_t index = 0;
    MediaKind kind = kMediaUnknown;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    int32_t bitRate = 0;
};

// One still picture or one layer of a layered picture: id 1 for a plain picture, else the layer
// number; the names are empty for a plain picture. The 8-bit name holds the first 32 bytes of the
// layer's name, without room for a terminating NUL when the name is that long.
struct StillStreamInfo {
    int32_t id = 0;
    char name[32] = {};
    char16_t wideName[128] = {};
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
};

// A description of an opened source, owned by the caller.
struct MediaInfo {
    MediaKind kind = kMediaUnknown;
    uint32_t reserved = 0;
    uint64_t reserved64 = 0; // the file's size in bytes for a still picture
    int32_t width = 0;
    int32_t height = 0;
    int64_t frameCount = 0;
    double duration = 0.0; // seconds
    std::vector<VideoStreamInfo> video;
    std::vector<AudioStreamInfo> audio;
    std::vector<StillStreamInfo> stills;
};
