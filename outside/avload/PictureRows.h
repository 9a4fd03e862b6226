// Pictures of the outside media libraries into callers' rows of packed pixels and back, for the
// stand-ins over them: conversions through libswscale that write and read nothing beside the rows they
// are given and leave no column of them unwritten.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace avload {

// Packed rows in a caller's buffer: the top row's address and the step in bytes to the next row below
// it (negative for rows stored bottom-up).
struct Rows {
    uint8_t* top = nullptr;
    ptrdiff_t step = 0;
};

// Bytes a pixel of the packed formats the stand-ins hand out and take; 0 for any other format.
inline int PackedPixelBytes(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_GRAY8:
    case AV_PIX_FMT_PAL8:
        return 1;
    case AV_PIX_FMT_RGB565LE:
    case AV_PIX_FMT_RGB555LE:
    case AV_PIX_FMT_YUYV422:
    case AV_PIX_FMT_UYVY422:
        return 2;
    case AV_PIX_FMT_BGR24:
    case AV_PIX_FMT_RGB24:
        return 3;
    case AV_PIX_FMT_BGRA:
    case AV_PIX_FMT_RGBA:
    case AV_PIX_FMT_ARGB:
    case AV_PIX_FMT_ABGR:
    case AV_PIX_FMT_BGR0:
    case AV_PIX_FMT_RGB0:
    case AV_PIX_FMT_0RGB:
    case AV_PIX_FMT_0BGR:
        return 4;
    default:
        return 0;
    }
}

// libswscale's vector code works in whole blocks of pixels: it writes past a row's last pixel, past the
// last row (and before the first of rows stored bottom-up), reads past its source rows the same way,
// and where a destination row leaves no room for a whole block it leaves the columns past the last
// multiple of 8 unwritten. Given a caller's rows of exactly a picture's size it therefore overwrites
// what lies beside them and leaves the right edge of a picture whose width is not a multiple of 16
// black. A converter scales between frames libavutil allocates (padded and aligned as that code needs)
// and copies the caller's rows into and out of them. One converter serves one thread at a time.
class PictureRows {
public:
    PictureRows() = default;
    ~PictureRows() {
        sws_freeContext(scaler_);
        av_frame_free(&from_);
        av_frame_free(&to_);
    }
    PictureRows(const PictureRows&) = delete;
    PictureRows& operator=(const PictureRows&) = delete;

    // Settings of the scaler (colour ranges and matrices), applied after it is made or kept and
    // before it runs.
    using Adjust = std::function<void(SwsContext*)>;

    // A decoded picture (a frame of libavcodec's: its planes are padded already) into width x height
    // pixels of the packed format `to`, each row `width` pixels long; false when libswscale has no
    // such conversion or memory runs out (the rows are then untouched).
    bool Convert(const AVFrame& from, int width, int height, AVPixelFormat to, Rows out, int flags,
                 const Adjust& adjust = {}) {
        if (WritesWithinRows(from, width, height, to, out)) return ScaleInto(from, to, out, flags, adjust);
        if (!Scratch(to_, width, height, to)) return false;
        if (!Scale(from, *to_, flags, adjust)) return false;
        CopyOut(*to_, out);
        return true;
    }
    // A caller's packed rows of width x height pixels of `from` into the frame (its own size and format,
    // allocated by libavutil); nothing past the rows is read.
    bool Convert(const uint8_t* top, ptrdiff_t step, int width, int height, AVPixelFormat from, AVFrame& to,
                 int flags, const Adjust& adjust = {}) {
        if (!CopyIn(top, step, width, height, from)) return false;
        return Scale(*from_, to, flags, adjust);
    }
    // A caller's packed rows into another caller's rows of toWidth x toHeight pixels of `to`.
    bool Convert(const uint8_t* top, ptrdiff_t step, int width, int height, AVPixelFormat from, int toWidth,
                 int toHeight, AVPixelFormat to, Rows out, int flags, const Adjust& adjust = {}) {
        if (!CopyIn(top, step, width, height, from)) return false;
        return Convert(*from_, toWidth, toHeight, to, out, flags, adjust);
    }

    // Whether a conversion of `from` into `out` goes straight into the caller's rows (no scratch frame,
    // no copy): only libswscale's unscaled 4:2:0 and 4:2:2 conversions into 3- and 4-byte pixels, a
    // width of whole blocks of 16 pixels, and rows aligned as the scratch frame's are. Those write each
    // row's pixels and nothing past them, and give the bytes the scratch frame would; the decoders
    // hand their pictures over this road once per frame.
    static bool WritesWithinRows(const AVFrame& from, int width, int height, AVPixelFormat to, Rows out) {
        if (from.width != width || from.height != height || width <= 0 || height <= 0 || width % 16 != 0)
            return false;
        switch (AVPixelFormat(from.format)) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUV422P:
        case AV_PIX_FMT_YUVJ422P:
            break;
        default:
            return false;
        }
        const int bytes = PackedPixelBytes(to);
        const uintptr_t alignment = uintptr_t(out.top) | uintptr_t(out.step < 0 ? -out.step : out.step);
        return (bytes == 3 || bytes == 4) && out.top != nullptr && (alignment & 15) == 0 &&
               (out.step < 0 ? -out.step : out.step) >= ptrdiff_t(width) * bytes;
    }

private:
    // The frame of that size and packed format, kept while they stay.
    static bool Scratch(AVFrame*& frame, int width, int height, AVPixelFormat format) {
        if (width <= 0 || height <= 0 || PackedPixelBytes(format) == 0) return false;
        if (frame != nullptr && frame->width == width && frame->height == height && frame->format == format)
            return true;
        av_frame_free(&frame);
        frame = av_frame_alloc();
        if (frame == nullptr) return false;
        frame->width = width;
        frame->height = height;
        frame->format = format;
        // Rows aligned to 64 bytes: room for the widest vector blocks.
        if (av_frame_get_buffer(frame, 64) < 0) {
            av_frame_free(&frame);
            return false;
        }
        return true;
    }
    bool CopyIn(const uint8_t* top, ptrdiff_t step, int width, int height, AVPixelFormat format) {
        if (top == nullptr || !Scratch(from_, width, height, format)) return false;
        const size_t bytes = size_t(width) * size_t(PackedPixelBytes(format));
        for (int y = 0; y < height; ++y)
            std::memcpy(from_->data[0] + ptrdiff_t(y) * from_->linesize[0], top + ptrdiff_t(y) * step, bytes);
        return true;
    }
    static void CopyOut(const AVFrame& from, Rows out) {
        const size_t bytes = size_t(from.width) * size_t(PackedPixelBytes(AVPixelFormat(from.format)));
        for (int y = 0; y < from.height; ++y)
            std::memcpy(out.top + ptrdiff_t(y) * out.step, from.data[0] + ptrdiff_t(y) * from.linesize[0],
                        bytes);
    }
    bool Scale(const AVFrame& from, AVFrame& to, int flags, const Adjust& adjust) {
        scaler_ = sws_getCachedContext(scaler_, from.width, from.height, AVPixelFormat(from.format), to.width,
                                       to.height, AVPixelFormat(to.format), flags, nullptr, nullptr, nullptr);
        if (scaler_ == nullptr) return false;
        if (adjust) adjust(scaler_);
        return sws_scale(scaler_, from.data, from.linesize, 0, from.height, to.data, to.linesize) ==
               to.height;
    }

    // A same-size conversion straight into the caller's rows (see WritesWithinRows).
    bool ScaleInto(const AVFrame& from, AVPixelFormat to, Rows out, int flags, const Adjust& adjust) {
        scaler_ = sws_getCachedContext(scaler_, from.width, from.height, AVPixelFormat(from.format),
                                       from.width, from.height, to, flags, nullptr, nullptr, nullptr);
        if (scaler_ == nullptr) return false;
        if (adjust) adjust(scaler_);
        uint8_t* planes[4] = {out.top, nullptr, nullptr, nullptr};
        const int steps[4] = {int(out.step), 0, 0, 0};
        return sws_scale(scaler_, from.data, from.linesize, 0, from.height, planes, steps) == from.height;
    }

    SwsContext* scaler_ = nullptr;
    AVFrame* from_ = nullptr; // the caller's source rows, copied
    AVFrame* to_ = nullptr;   // the conversion, before it is copied into the caller's rows
};

} // namespace avload
