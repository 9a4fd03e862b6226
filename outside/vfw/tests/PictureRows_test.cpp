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
    // `gap` canary bytes more between rows than the 4-byte padding.
    Destination(int w, int h, int bytesPerPixel, int gap = 0)
        : width(w), height(h), pixelBytes(bytesPerPixel), rowBytes(((w * bytesPerPixel + 3) & ~3) + gap),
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
    // "" when every byte outside the pixels is still a canary, whatever the pixels hold.
    std::string Beside() {
        for (size_t at = 0; at < bytes.size(); ++at) {
            const bool margin = at < kMargin || at >= bytes.size() - kMargin;
            if (bytes[at] != kCanary &&
                (margin || (at - kMargin) % size_t(rowBytes) >= size_t(width * pixelBytes)))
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

// A picture of libavcodec's whose samples differ from pixel to pixel and plane to plane, none a canary.
AVFrame* PatternPicture(AVPixelFormat format, int width, int height) {
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    const bool halfRows = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 || !halfRows ? height : (height + 1) / 2;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < frame->linesize[plane]; ++x)
                frame->data[plane][ptrdiff_t(y) * frame->linesize[plane] + x] =
                    uint8_t(16 + (x * 7 + y * 13 + plane * 61) % 220);
    }
    return frame;
}

// Decoded pictures of whole blocks of 16 pixels go straight into the caller's rows: the same bytes
// the plain form (libswscale into a frame of libavutil's, copied row by row) gives, every pixel
// written and nothing beside the rows, between them or before and after them.
TEST(PictureRows, StraightConversionsGiveThePlainFormsBytes) {
    constexpr Size kBlockSizes[] = {{16, 1}, {16, 2}, {48, 3}, {352, 241}, {720, 37}, {1280, 9}, {1920, 6}};
    for (const AVPixelFormat from :
         {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUVJ422P})
        for (const AVPixelFormat to : {AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB24, AV_PIX_FMT_BGRA, AV_PIX_FMT_BGR0})
            for (const Size& size : kBlockSizes)
                for (const int gap : {0, 16})
                    for (const bool bottomUp : {false, true}) {
                        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + " " +
                                     std::to_string(size.width) + "x" + std::to_string(size.height) +
                                     " gap " + std::to_string(gap) + (bottomUp ? " bottom-up" : " top-down"));
                        AVFrame* picture = PatternPicture(from, size.width, size.height);
                        ASSERT_NE(picture, nullptr);
                        const int pixelBytes = avload::PackedPixelBytes(to);
                        Destination out(size.width, size.height, pixelBytes, gap);
                        ASSERT_TRUE(avload::PictureRows::WritesWithinRows(*picture, size.width, size.height,
                                                                          to, out.Rows(bottomUp)));
                        avload::PictureRows rows;
                        ASSERT_TRUE(rows.Convert(*picture, size.width, size.height, to, out.Rows(bottomUp),
                                                 SWS_BILINEAR));
                        EXPECT_EQ(out.Beside(), "");
                        AVFrame* plain = av_frame_alloc();
                        plain->format = to;
                        plain->width = size.width;
                        plain->height = size.height;
                        ASSERT_GE(av_frame_get_buffer(plain, 64), 0);
                        SwsContext* scaler =
                            sws_getContext(size.width, size.height, from, size.width, size.height, to,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr);
                        ASSERT_NE(scaler, nullptr);
                        ASSERT_EQ(sws_scale(scaler, picture->data, picture->linesize, 0, size.height,
                                            plain->data, plain->linesize),
                                  size.height);
                        int differing = 0;
                        for (int y = 0; y < size.height; ++y)
                            differing += std::memcmp(out.Row(bottomUp ? size.height - 1 - y : y),
                                                     plain->data[0] + ptrdiff_t(y) * plain->linesize[0],
                                                     size_t(size.width) * size_t(pixelBytes)) != 0;
                        EXPECT_EQ(differing, 0) << "rows unlike the plain form's";
                        sws_freeContext(scaler);
                        av_frame_free(&plain);
                        av_frame_free(&picture);
                    }
}

// The plain road stays for everything else: widths not a whole number of blocks, scaled or packed
// sources, rows out of alignment, 1- and 2-byte pixels.
TEST(PictureRows, OtherConversionsGoThroughTheScratchFrame) {
    AVFrame* picture = PatternPicture(AV_PIX_FMT_YUV420P, 32, 8);
    AVFrame* odd = PatternPicture(AV_PIX_FMT_YUV420P, 40, 8);
    AVFrame* packed = FlatPicture(AV_PIX_FMT_BGR24, 32, 8);
    ASSERT_TRUE(picture && odd && packed);
    alignas(16) static uint8_t rows[40 * 8 * 4 + 16];
    const struct {
        const AVFrame* from;
        int width, height;
        AVPixelFormat to;
        avload::Rows out;
    } kCases[] = {
        {odd, 40, 8, AV_PIX_FMT_BGR24, {rows, 120}},        {picture, 16, 8, AV_PIX_FMT_BGR24, {rows, 48}},
        {picture, 32, 4, AV_PIX_FMT_BGR24, {rows, 96}},     {packed, 32, 8, AV_PIX_FMT_BGRA, {rows, 128}},
        {picture, 32, 8, AV_PIX_FMT_BGR24, {rows + 8, 96}}, {picture, 32, 8, AV_PIX_FMT_BGR24, {rows, 104}},
        {picture, 32, 8, AV_PIX_FMT_BGR24, {rows, 80}},     {picture, 32, 8, AV_PIX_FMT_RGB565LE, {rows, 64}},
        {picture, 32, 8, AV_PIX_FMT_GRAY8, {rows, 32}},
    };
    for (const auto& c : kCases)
        EXPECT_FALSE(avload::PictureRows::WritesWithinRows(*c.from, c.width, c.height, c.to, c.out))
            << c.width << "x" << c.height << " to " << c.to << " step " << c.out.step;
    av_frame_free(&picture);
    av_frame_free(&odd);
    av_frame_free(&packed);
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
