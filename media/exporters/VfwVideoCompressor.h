// The AVI exporter's video compressor: an installed compressor opened for the compile's frame size and
// depth, its output format and largest frame, and each frame compressed under the data-rate control;
// a temporal compressor's delta frames refer to the frame before them, decompressed by the compressor.
#pragma once

#include "media/exporters/VfwCompileSettings.h"
#include "media/exporters/VfwRateControl.h"
#include "outside/vfw/Compressors.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace exporters {

class VfwVideoCompressor {
public:
    VfwVideoCompressor() = default;
    ~VfwVideoCompressor();
    VfwVideoCompressor(const VfwVideoCompressor&) = delete;
    VfwVideoCompressor& operator=(const VfwVideoCompressor&) = delete;

    // Opens the compressor of the settings with its kept state (may be empty) for frames of `depth`
    // bits (16, 24 or 32) and a video data rate in bytes a second (0: none). 0, or
    // kCompileCompressorFailed when it cannot be opened, refuses the format or the sequence, answers an
    // output format outside 0 to 1,048,576 bytes, or (making delta frames) cannot decompress its own
    // frames of the size.
    int32_t Open(const VfwCompileSettings& settings, uint16_t depth, int64_t dataRate);

    // The depth of the frames Compress takes: 32 when the compressor takes 32-bit frames directly.
    uint16_t InputDepth() const { return inputDepth_; }
    const std::vector<uint8_t>& OutputFormat() const { return outputFormat_; }
    // The stream's handler code (first character lowest).
    uint32_t Handler() const { return handler_; }
    uint32_t MaxFrameBytes() const { return uint32_t(buffer_.size()); }

    // Compresses the next frame (rows bottom-up at InputDepth): Output() holds *size bytes, *key tells
    // a key frame (askKey asks for one). 0, or kCompileCompressorFailed on the compressor's error or
    // when the frame kept cannot be decompressed as the next delta frame's reference.
    int32_t Compress(const uint8_t* bits, bool askKey, uint32_t* size, bool* key);
    const uint8_t* Output() const { return buffer_.data(); }

    const VfwRateControl* RateControl() const { return rate_.get(); }
    // A key frame every this many frames: 1 unless the compressor makes delta frames.
    int32_t KeyInterval() const { return interval_; }

private:
    vfw::HIC compressor_ = nullptr;
    bool begun_ = false;
    uint32_t handler_ = 0;
    uint16_t inputDepth_ = 0;
    std::vector<uint8_t> inputFormat_;
    std::vector<uint8_t> outputFormat_;
    std::vector<uint8_t> frameFormat_; // the output format of one frame, with its image size
    std::vector<uint8_t> buffer_;
    int32_t interval_ = 1;
    bool decompressing_ = false;
    std::vector<uint8_t> previousFormat_; // the decoded format of the previous-frame buffer
    std::vector<uint8_t> previous_;       // the last frame written, as a player decodes it
    std::unique_ptr<VfwRateControl> rate_;
    int32_t frame_ = 0;
};

} // namespace exporters
