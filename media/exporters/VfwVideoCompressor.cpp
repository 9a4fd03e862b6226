// Opening an installed video compressor for the compile, and compressing its frames.
#include "media/exporters/VfwVideoCompressor.h"

#include "base/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace exporters {

namespace {

// Open settles everything with an installed compressor by messages: state, quality, input and
// output formats, the start of the sequence and the largest frame. Compress then hands each frame
// to VfwRateControl, whose callback may run the compressor several times into the same buffer_.
// When delta frames are made, the frame kept is decompressed into previous_ as the reference for
// the next one. Open must have returned 0 before Compress, since its last step makes rate_.
constexpr uint32_t kCompressorHeaderBytes = 40;
constexpr int64_t kMostFormatBytes = 1048576;

constexpr uint32_t HandlerCode(char a, char b, char c, char d) {
    // Each character passes through uint8_t first, so a negative char cannot spread its sign bits
    // over the other bytes.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// A host code (first character most significant) as a handler code (first character lowest).
uint32_t HandlerOf(uint32_t code) {
    // Reverses the four bytes: 'cvid' as 0x63766964 becomes 0x64697663.
    return (code >> 24) | ((code >> 8) & 0xFF00) | ((code << 8) & 0xFF0000) | (code << 24);
}

intptr_t Send(vfw::HIC compressor, uint32_t message, const void* first, const void* second) {
    return vfw::ICSendMessage(compressor, message, reinterpret_cast<intptr_t>(first),
                              reinterpret_cast<intptr_t>(second));
}

} // namespace

// The two flags are set only after their begin message succeeded, so an Open that failed halfway
// is undone here as far as it got. Both ends must be sent while the compressor is still open.
VfwVideoCompressor::~VfwVideoCompressor() {
    if (compressor_ == nullptr) return;
    if (begun_) Send(compressor_, vfw::kIcmCompressEnd, nullptr, nullptr);
    if (decompressing_) Send(compressor_, vfw::kIcmDecompressEnd, nullptr, nullptr);
    vfw::ICClose(compressor_);
}

int32_t VfwVideoCompressor::Open(const VfwCompileSettings& s, uint16_t depth, int64_t dataRate) {
    handler_ = HandlerOf(s.compressor);
    compressor_ = vfw::ICOpen(vfw::kIcTypeVideo, handler_, vfw::kIcModeCompress);
    if (compressor_ == nullptr) return kCompileCompressorFailed;
    if (!s.compressorState.empty())
        vfw::ICSendMessage(compressor_, vfw::kIcmSetState,
                           reinterpret_cast<intptr_t>(s.compressorState.data()),
                           intptr_t(s.compressorState.size()));
    int32_t quality = CompressorQuality(s.quality);
    // -1 asks for the compressor's own default. The value is preset to the highest quality, which
    // stands if the compressor leaves it unwritten, and is capped while unsigned so that a huge
    // answer cannot turn negative.
    if (s.quality == -1) {
        uint32_t standard = kHighestQuality;
        vfw::ICSendMessage(compressor_, vfw::kIcmGetDefaultQuality, reinterpret_cast<intptr_t>(&standard), 0);
        quality = int32_t(std::min<uint32_t>(standard, kHighestQuality));
    }
    vfw::CompressorInfo info;
    vfw::ICGetInfo(compressor_, &info, sizeof info);

    // Bytes a second become bytes a frame: 300,000 at rate 30000 and scale 1001 gives 10,010. A
    // target of 0 means no limit to VfwRateControl.
    const int64_t target = s.rate > 0 ? dataRate * s.scale / s.rate : 0;
    // Delta frames only from a compressor that makes them.
    interval_ = (info.flags & vfw::kVidcfTemporal) != 0 ? std::max(s.keyInterval, 1) : 1;

    inputDepth_ = depth;
    inputFormat_ = UncompressedBitmapHeader(s.width, s.height, depth);
    // With no output buffer the message answers the format's size; the second call fills it. The
    // minimum of 40 bytes keeps the later read of the image size at offset 20 inside the header.
    const intptr_t formatBytes = Send(compressor_, vfw::kIcmCompressGetFormat, inputFormat_.data(), nullptr);
    if (formatBytes < int64_t(kCompressorHeaderBytes) || formatBytes > kMostFormatBytes)
        return kCompileCompressorFailed;
    outputFormat_.assign(size_t(formatBytes), 0);
    if (Send(compressor_, vfw::kIcmCompressGetFormat, inputFormat_.data(), outputFormat_.data()) !=
        vfw::kIcErrOk)
        return kCompileCompressorFailed;
    // Most compressors take 32-bit frames as they are; the planar YUV ones are given the chosen depth.
    if (handler_ != HandlerCode('Y', 'V', '9', '2') && handler_ != HandlerCode('Y', 'V', 'U', '9') &&
        handler_ != HandlerCode('I', 'Y', 'U', 'V') && depth != 32) {
        const std::vector<uint8_t> wide = UncompressedBitmapHeader(s.width, s.height, 32);
        // The 32-bit input is tried against the output format already obtained. Format and depth
        // change together, so callers must read InputDepth() after Open and not assume the depth
        // they passed.
        if (Send(compressor_, vfw::kIcmCompressQuery, wide.data(), outputFormat_.data()) == vfw::kIcErrOk) {
            inputFormat_ = wide;
            inputDepth_ = 32;
        }
    }
    if (Send(compressor_, vfw::kIcmCompressQuery, inputFormat_.data(), outputFormat_.data()) != vfw::kIcErrOk)
        return kCompileCompressorFailed;
    // A compressor that plans for the whole sequence is told of it first.
    if ((info.flags & vfw::kVidcfCompressFrames) != 0) {
        vfw::IcCompressFrames frames;
        frames.outputFormat = outputFormat_.data();
        frames.inputFormat = inputFormat_.data();
        frames.frameCount = std::max(s.end - s.first, 1);
        frames.quality = quality;
        frames.dataRate = int32_t(std::clamp<int64_t>(dataRate, 0, INT32_MAX));
        frames.keyRate = interval_;
        frames.rate = uint32_t(s.rate);
        frames.scale = uint32_t(s.scale);
        // The second argument is the structure's size, carried as a pointer value.
        if (Send(compressor_, vfw::kIcmCompressFramesInfo, &frames,
                 reinterpret_cast<const void*>(sizeof frames)) != vfw::kIcErrOk)
            return kCompileCompressorFailed;
    }
    if (Send(compressor_, vfw::kIcmCompressBegin, inputFormat_.data(), outputFormat_.data()) != vfw::kIcErrOk)
        return kCompileCompressorFailed;
    // Set before the checks below, so that a failure in them still ends the compression.
    begun_ = true;
    const intptr_t most =
        Send(compressor_, vfw::kIcmCompressGetSize, inputFormat_.data(), outputFormat_.data());
    if (most <= 0 || most > (intptr_t(1) << 30)) return kCompileCompressorFailed;
    buffer_.assign(size_t(most), 0);
    frameFormat_ = outputFormat_;
    // Delta frames are made against the frame before them as a player decodes it: the compressor's
    // own decompression of each frame written fills the previous-frame buffer.
    if (interval_ > 1) {
        const intptr_t bytes = Send(compressor_, vfw::kIcmDecompressGetFormat, outputFormat_.data(), nullptr);
        if (bytes < int64_t(kCompressorHeaderBytes) || bytes > kMostFormatBytes)
            return kCompileCompressorFailed;
        previousFormat_.assign(size_t(bytes), 0);
        if (Send(compressor_, vfw::kIcmDecompressGetFormat, outputFormat_.data(), previousFormat_.data()) !=
            vfw::kIcErrOk)
            return kCompileCompressorFailed;
        // Width, height and bit count sit at offsets 4, 8 and 14 of the bitmap header. They must
        // match the compile's size because previous_ is allocated from them.
        const auto width = int32_t(byteorder::GetLE32(previousFormat_.data() + 4));
        const auto height = int32_t(byteorder::GetLE32(previousFormat_.data() + 8));
        const uint16_t bits = byteorder::GetLE16(previousFormat_.data() + 14);
        if (width != s.width || height != s.height || bits == 0 || bits > 32) return kCompileCompressorFailed;
        if (Send(compressor_, vfw::kIcmDecompressBegin, outputFormat_.data(), previousFormat_.data()) !=
            vfw::kIcErrOk)
            return kCompileCompressorFailed;
        decompressing_ = true;
        // The zeros are never used as a reference: the first frame is forced to be a key frame,
        // which gets no previous picture.
        previous_.assign(size_t(BitmapRowBytes(width, bits)) * size_t(height), 0);
    }
    rate_ = std::make_unique<VfwRateControl>(uint32_t(std::clamp<int64_t>(target, 0, UINT32_MAX)), interval_,
                                             quality, (info.flags & vfw::kVidcfQuality) != 0,
                                             (info.flags & vfw::kVidcfCrunch) != 0);
    return 0;
}

int32_t VfwVideoCompressor::Compress(const uint8_t* bits, bool askKey, uint32_t* size, bool* key) {
    const VfwRateControl::Outcome outcome =
        rate_->Compress(askKey, [&](int32_t quality, bool wantKey, uint32_t limit) {
            CompressedFrame result;
            // Each try starts from a fresh header, because the compressor writes the frame's size
            // into it. The search ends on its last compression, so frameFormat_ and buffer_ both
            // belong to the frame kept.
            frameFormat_ = outputFormat_;
            uint32_t flags = 0;
            uint32_t chunk = 0;
            const intptr_t answer = vfw::ICCompress(
                compressor_, wantKey ? vfw::kIcCompressKeyFrame : 0, frameFormat_.data(), buffer_.data(),
                inputFormat_.data(), bits, &chunk, &flags, frame_, limit, uint32_t(quality),
                wantKey || !decompressing_ ? nullptr : previousFormat_.data(),
                wantKey || !decompressing_ ? nullptr : previous_.data());
            result.error = int32_t(answer);
            result.size = byteorder::GetLE32(frameFormat_.data() + 20);
            // Taken from the compressor's answer, not the request: a key frame it chose itself
            // also restarts the key-frame count.
            result.key = (flags & vfw::kAviIfKeyFrame) != 0;
            // An image size past the buffer is the compressor's fault, not bytes to write.
            if (result.error == 0 && result.size > buffer_.size())
                result.error = int32_t(vfw::kIcErrBadFormat);
            return result;
        });
    // Advanced once per picture, so all tries of one picture carry the same frame number.
    ++frame_;
    // On an error *size and *key are left unwritten.
    if (outcome.frame.error != 0) return kCompileCompressorFailed;
    // The frame kept becomes the next delta frame's reference (frameFormat_ holds its size).
    if (decompressing_ && vfw::ICDecompress(compressor_, 0, frameFormat_.data(), buffer_.data(),
                                            previousFormat_.data(), previous_.data()) != vfw::kIcErrOk)
        return kCompileCompressorFailed;
    *size = outcome.frame.size;
    *key = outcome.frame.key;
    return 0;
}

} // namespace exporters
