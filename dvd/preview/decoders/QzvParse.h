// Reader of layered RGB pictures in the Dapplor format ("qzv"): lists the layers and decodes any one
// layer into a 32-bit pixmap, alone or placed on the canvas all layers span.
#pragma once

#include "dvd/platform/base/geometry/Rectangles.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

class WinPIPixmap;
struct MediaInfo;

// One layer as the listing found it. Sizes may be negative or huge in a bad file; RenderLayer
// refuses such layers.
struct LayerRecord {
    struct Channel {
        int16_t id = 0;      // 0 red, 1 green, 2 blue, -1 transparency, others skipped
        uint32_t length = 0; // bytes of channel data in the file
    };
    int32_t number = 0; // 1 for the first layer
    int32_t top = 0;
    int32_t left = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channelCount = 0; // at most 8
    std::array<Channel, 8> channels{};
};

// Owns its C stream. Numbers in the file are big-endian. Not thread-safe; the still decoder calls
// it under its own lock. Bad input never throws (beyond std::bad_alloc): the listing writes its
// message to the debug output and answers false, decoding answers false.
class CQzvParse {
public:
    // Layers larger than this in pixels (or wider or higher than kMaxSide) are refused before any
    // pixmap is made.
    static constexpr int64_t kMaxPixels = int64_t(1) << 25;
    static constexpr int32_t kMaxSide = 30000;

    CQzvParse() = default;
    CQzvParse(const CQzvParse&) = delete;
    CQzvParse& operator=(const CQzvParse&) = delete;
    ~CQzvParse();

    // Opens the file for binary reading, a drive path through the platform's C runtime, any other
    // as a host path; "CQzvParse::Open: Could not open file" and false when it cannot be opened.
    bool Open(const char* path);
    // Takes an already open stream (memory streams included); false for none.
    bool Adopt(std::FILE* file);
    void Close();

    // Lists the layers into the record's stills (one 32-bit entry per layer) and counts them in its
    // frame count; kind, width and height are left to the caller.
    bool GrabDapplor(MediaInfo* record);
    // Decodes layer `number` (1 for the first) into `target` as 32 bits per pixel, rows bottom-up.
    // With `wholeCanvas` the layer sits at its place on the canvas of all layers and everything
    // around it is 0x00FFFFFF. With `crop`, an all-zero rectangle is first set to the opaque bounds
    // (top-down coordinates) and the picture is cut to it. False without a file, for a number not
    // listed, a layer too large for the file, or a failed channel read.
    bool RenderLayer(int32_t number, WinPIPixmap* target, bool wholeCanvas, PixelRect* crop);

    const std::vector<LayerRecord>& GetLayers() const { return layers_; }
    uint32_t GetDataOffset() const { return dataOffset_; }

    // Reads `count` bytes into `out` and turns each field of `layout` to host order. The layout is a
    // list of "1", "2" or "4" (bytes per field), each with an optional repeat count in brackets
    // ("1[6]"), separated by "," or " ". A short read, any other character, or a total other than
    // `count` gives false.
    static bool ReadFields(std::FILE* file, uint32_t count, const char* layout, uint8_t* out);
    // One channel of width x height bytes into `out`: raw rows of `rowLength` bytes (the bytes past
    // the width skipped) or PackBits rows, each cut at the width. False for another compression
    // code or a short read.
    static bool ReadChannel(std::FILE* file, int32_t rowLength, int32_t width, int32_t height, uint8_t* out);
    // The smallest top-down rectangle holding every pixel of the bottom-up 32-bit pixels whose
    // fourth byte is not 0; (0, 0, width, height) when there is none.
    static PixelRect OpaqueBounds(const uint8_t* pixels, int32_t width, int32_t height);

private:
    bool DecodeLayer(const LayerRecord& layer, int32_t canvasWidth, int32_t canvasHeight, WinPIPixmap* target,
                     bool wholeCanvas);
    bool ReadLayer(int32_t number, MediaInfo* record);
    int64_t Remaining();

    std::FILE* file_ = nullptr;
    std::vector<LayerRecord> layers_;
    uint32_t dataOffset_ = 0;
};
