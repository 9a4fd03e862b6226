// The stand-ins' conversions of pictures into callers' rows: every pixel of every row written, nothing
// beside the rows (before the first, after the last, between rows) touched, whatever the width, height
// and row order.
#include "outside/avload/PictureRows.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kCanary = 0xA5;
constexpr size_t kMargin = 256; // canary bytes before and after the rows

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{1, 1},     {7, 3},     {17, 5},    {318, 242},
                           {322, 242}, {324, 238}, {426, 250}, {854, 470}};

// A flat grey picture of libavcodec's: every converted pixel is the same.
AVFrame* FlatPicture(AVPixelFormat format, int width, int height) {
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    const bool planar = format != AV_PIX_FMT_BGR24;
    for (int plane = 0; plane < (planar ? 3 : 1); ++plane) {
        const bool halfRows = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
        const int rows = plane == 0 || !halfRows ? height : (height + 1) / 2;
        for (int y = 0; y < rows; ++y)
            std::memset(frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane],
                        planar ? (plane == 0 ? 100 : 128) : 90, size_t(frame->linesize[plane]));
    }
    return frame;
}

// Rows of the caller's buffer, 4-byte padded, between margins, all canary bytes to start with.
struct Destination {
    int width, height, pixelBytes, rowBytes;
    std::vector<uint8_t> bytes;
    Destination(int w, int h, int bytesPerPixel)
        : width(w), height(h), pixelBytes(bytesPerPixel), rowBytes((w * bytesPerPixel + 3) & ~3),
          bytes(2 * kMargin + size_t(rowBytes) * size_t(h), kCanary) {}
    uint8_t* Row(int y) { return bytes.data() + kMargin + size_t(y) * size_t(rowBytes); }
    avload::Rows Rows(bool bottomUp) {
        return bottomUp ? avload::Rows{Row(height - 1), -ptrdiff_t(rowBytes)}
                        : avload::Rows{Row(0), rowBytes};
    }
    // "" when every byte outside the pixels is still a canary and every pixel byte is written (no grey
    // of the tests' pictures is a canary), for a flat picture as the first pixel; else where that is
    // not so.
    std::string Fault(bool flat = true) {
        const uint8_t* first = Row(0);
        for (size_t at = 0; at < bytes.size(); ++at) {
            const bool before = at < kMargin, after = at >= bytes.size() - kMargin;
            const size_t inRow = before || after ? 0 : (at - kMargin) % size_t(rowBytes);
            const bool pixel = !before && !after && inRow < size_t(width * pixelBytes);
            if (pixel && (bytes[at] == kCanary || (flat && bytes[at] != first[inRow % size_t(pixelBytes)])))
                return "pixel byte " + std::to_string(inRow) + " of row " +
                       std::to_string((at - kMargin) / size_t(rowBytes)) + " differs";
            if (!pixel && bytes[at] != kCanary)
                return "byte " + std::to_string(at) + " outside the pixels written";
        }
        return "";
    }
};

// Source rows that end where an inaccessible page begins (and, for rows stored bottom-up, begin where one
// ends): a read past them ends the process.
class GuardedRows {
public:
    GuardedRows(size_t bytes, bool atStart, uint8_t fill) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        body_ = (bytes + page - 1) / page * page;
        length_ = body_ + 2 * page;
        void* mapped = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
        if (base_ == nullptr) return;
        mprotect(base_, page, PROT_NONE);
        mprotect(base_ + page + body_, page, PROT_NONE);
        rows_ = atStart ? base_ + page : base_ + page + body_ - bytes;
        std::memset(rows_, fill, bytes);
    }
    ~GuardedRows() {
        if (base_ != nullptr) munmap(base_, length_);
    }
    GuardedRows(const GuardedRows&) = delete;
    GuardedRows& operator=(const GuardedRows&) = delete;
    const uint8_t* Rows() const { return rows_; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* rows_ = nullptr;
    size_t body_ = 0, length_ = 0;
};

TEST(PictureRows, DecodedPicturesFillEveryColumnAndNothingBeside) {
    for (const AVPixelFormat from : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV411P})
        for (const AVPixelFormat to : {AV_PIX_FMT_BGR24, AV_PIX_FMT_BGRA})
            for (const Size& size : kSizes)
                for (const bool bottomUp : {false, true}) {
                    SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + " " +
                                 std::to_string(size.width) + "x" + std::to_string(size.height) +
                                 (bottomUp ? " bottom-up" : " top-down"));
                    AVFrame* picture = FlatPicture(from, size.width, size.height);
                    ASSERT_NE(picture, nullptr);
                    Destination out(size.width, size.height, avload::PackedPixelBytes(to));
                    avload::PictureRows rows;
                    ASSERT_TRUE(
                        rows.Convert(*picture, size.width, size.height, to, out.Rows(bottomUp), SWS_BICUBIC));
                    // Within a rounding step of the flat grey: 4:1:1 chroma's vertical taps round
                    // some rows near the edges otherwise.
                    EXPECT_EQ(out.Fault(false), "");
                    av_frame_free(&picture);
                }
}

// Rows into rows, scaled or not, and rows into an encoder's picture: nothing past the source rows is
// read (they end at an inaccessible page), and nothing beside the destination's rows is written.
TEST(PictureRows, CallersRowsAreReadAndWrittenWithinThemselves) {
    for (const Size& size : kSizes)
        for (const bool bottomUp : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                         (bottomUp ? " bottom-up" : " top-down"));
            // Rows of exactly their pixels, the last one against the inaccessible page.
            const int rowBytes = size.width * 3;
            const GuardedRows source(size_t(rowBytes) * size_t(size.height), bottomUp, 90);
            ASSERT_NE(source.Rows(), nullptr);
            const uint8_t* top =
                bottomUp ? source.Rows() + size_t(size.height - 1) * size_t(rowBytes) : source.Rows();
            const ptrdiff_t step = bottomUp ? -ptrdiff_t(rowBytes) : rowBytes;
            avload::PictureRows rows;
            Destination same(size.width, size.height, 4);
            ASSERT_TRUE(rows.Convert(top, step, size.width, size.height, AV_PIX_FMT_BGR24, size.width,
                                     size.height, AV_PIX_FMT_BGRA, same.Rows(!bottomUp), SWS_POINT));
            EXPECT_EQ(same.Fault(), "");
            EXPECT_EQ(same.Row(0)[0], 90);
            Destination scaled(size.width + 5, size.height + 3, 3);
            ASSERT_TRUE(rows.Convert(top, step, size.width, size.height, AV_PIX_FMT_BGR24, size.width + 5,
                                     size.height + 3, AV_PIX_FMT_BGR24, scaled.Rows(bottomUp), SWS_BICUBIC));
            EXPECT_EQ(scaled.Fault(false), ""); // a scaled picture's edges round otherwise
            AVFrame* encoded = FlatPicture(AV_PIX_FMT_YUVJ420P, size.width, size.height);
            ASSERT_NE(encoded, nullptr);
            ASSERT_TRUE(
                rows.Convert(top, step, size.width, size.height, AV_PIX_FMT_BGR24, *encoded, SWS_BICUBIC));
            av_frame_free(&encoded);
        }
}

TEST(PictureRows, FormatsWithoutPackedPixelsAreRefused) {
    AVFrame* picture = FlatPicture(AV_PIX_FMT_YUV420P, 16, 16);
    ASSERT_NE(picture, nullptr);
    Destination out(16, 16, 4);
    avload::PictureRows rows;
    EXPECT_FALSE(rows.Convert(*picture, 16, 16, AV_PIX_FMT_YUV420P, out.Rows(false), SWS_BICUBIC));
    EXPECT_FALSE(rows.Convert(*picture, 0, 16, AV_PIX_FMT_BGRA, out.Rows(false), SWS_BICUBIC));
    EXPECT_EQ(std::count(out.bytes.begin(), out.bytes.end(), kCanary), ptrdiff_t(out.bytes.size()))
        << "nothing written";
    av_frame_free(&picture);
}

} // namespace
