// Image handle operations: every pixel loop reads and writes through zkl_image_view, so the row order
// of either handle never matters; one loop per layout keeps format tests out of the inner loops.
#include "video/stabiliser/zkl/ImageHandle.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

enum class Layout { None, Grey, Rgb, Argb, Bgra };

// The pixel layout a packing and bit depth select; None for a pair no loop takes.
Layout LayoutOf(const zkl_image_handle& handle) {
    // The depth is tested with the packing because the pixel types chosen from the layout fix how
    // many bytes the loops step per pixel.
    switch (handle.packing) {
    case zkl_packing_grey:
        return handle.bpp == 8 ? Layout::Grey : Layout::None;
    case zkl_packing_argb:
    case zkl_packing_argb_other:
        return handle.bpp == 32 ? Layout::Argb : Layout::None;
    case zkl_packing_bgra:
    case zkl_packing_bgra_other:
        return handle.bpp == 32 ? Layout::Bgra : Layout::None;
    case zkl_packing_rgb:
        return handle.bpp == 24 ? Layout::Rgb : Layout::None;
    default:
        return Layout::None;
    }
}

// The loops that depend on this test need at least one pixel and a positive stride; a handle that
// fails it is left alone by the callers.
bool HasPixels(const zkl_image_handle& handle) {
    return handle.data != nullptr && handle.width > 0 && handle.height > 0 && handle.stride > 0;
}

uint8_t Grey(uint8_t red, uint8_t green, uint8_t blue) {
    // The weights add up to 1 and the cast truncates, so adding 0.5 rounds to nearest: pure red
    // gives 76.745, stored as 76, and white gives 255.5, stored as 255.
    return uint8_t(0.299 * red + 0.587 * green + 0.114 * blue + 0.5);
}

// Runs convert(source pixel, target pixel) over the source's pixels.
template <class From, class To, class Convert>
void ConvertPixels(const zkl_image_handle& src, const zkl_image_handle& dst, Convert convert) {
    const zkl_image_view<From> from(src);
    const zkl_image_view<To> to(dst);
    // The loop bounds come from the source alone, so the target must be at least as large;
    // zkl_image_convert passes only pairs of equal size.
    for (int32_t y = 0; y < from.height; ++y) {
        const uint8_t* in = from.row(y);
        uint8_t* out = to.row(y);
        for (int32_t x = 0; x < from.width; ++x, in += sizeof(From), out += sizeof(To)) convert(in, out);
    }
}

int32_t DownsampledExtent(int32_t extent, int32_t level) {
    // Levels above 30 are refused because 1 << level must still fit a signed 32-bit integer.
    if (level < 0 || level > 30 || extent <= 0) return 0;
    // Rounds up, so a cut block at the end counts: 1921 at level 2 gives (1921 + 3) >> 2 = 481.
    // The 64-bit sum keeps extents near the 32-bit limit from overflowing.
    return int32_t((int64_t(extent) + (int64_t{1} << level) - 1) >> level);
}

// The floor of the mean of each block of 2^level_x x 2^level_y pixels, summed per output row in 32-bit
// column sums (a block of up to 2^24 pixels cannot overflow them). With partial false only the blocks
// wholly inside src are written (the rest of dst is left as it was); with it true the blocks that the
// last column or row cuts take the mean of the pixels they hold, so that every pixel of dst is written.
template <class Pixel>
void BlockMeans(const zkl_image_handle& src, const zkl_image_handle& dst, int32_t level_x, int32_t level_y,
                bool partial) {
    constexpr int kChannels = Pixel::channels;
    const zkl_image_view<Pixel> from(src);
    const zkl_image_view<Pixel> to(dst);
    const int32_t fx = 1 << level_x, fy = 1 << level_y;
    // A width of 10 at level 2 gives 3 columns with partial set, the last holding 2 pixels, and
    // otherwise 2 columns, with source columns 8 and 9 unread.
    const int32_t columns = partial ? DownsampledExtent(from.width, level_x) : from.width >> level_x;
    const int32_t rows = partial ? DownsampledExtent(from.height, level_y) : from.height >> level_y;
    // The source columns the blocks hold (64-bit: a block may reach past the largest width).
    const int32_t read = int32_t(std::min<int64_t>(from.width, int64_t(columns) << level_x));
    // One sum per channel of each output column, cleared for every output row; the source is thus
    // read row by row in storage order instead of block by block.
    std::vector<uint32_t> sums(size_t(columns) * kChannels);
    for (int32_t i = 0; i < rows; ++i) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int32_t top = i << level_y;
        const int32_t bottom = int32_t(std::min<int64_t>(from.height, int64_t(top) + fy));
        for (int32_t y = top; y < bottom; ++y) {
            const uint8_t* in = from.row(y);
            for (int32_t x = 0; x < read; ++x, in += sizeof(Pixel)) {
                uint32_t* sum = &sums[size_t(x >> level_x) * kChannels];
                for (int c = 0; c < kChannels; ++c) sum[c] += in[c];
            }
        }
        uint8_t* out = to.row(i);
        for (int32_t j = 0; j < columns; ++j, out += sizeof(Pixel)) {
            // The divisor is the number of pixels really summed: with width 10 and level 2, column
            // 2 starts at 8 and holds min(4, 10 - 8) = 2 per row. Without partial blocks it is
            // always the full block size.
            const uint32_t count =
                uint32_t(std::min(fx, from.width - (j << level_x))) * uint32_t(bottom - top);
            // The integer division gives the floor, and a mean of bytes never exceeds 255, so the
            // cast loses nothing.
            for (int c = 0; c < kChannels; ++c) out[c] = uint8_t(sums[size_t(j) * kChannels + c] / count);
        }
    }
}

// Runs BlockMeans over the pixel type of src's layout; false for a layout no loop takes.
bool BlockMeansOfLayout(const zkl_image_handle& src, const zkl_image_handle& dst, int32_t level_x,
                        int32_t level_y, bool partial) {
    // Only the source's layout is looked at, yet the target is written with the same pixel type;
    // callers must have checked that both formats match.
    switch (LayoutOf(src)) {
    case Layout::Grey:
        BlockMeans<zkl_grey_pixel>(src, dst, level_x, level_y, partial);
        return true;
    case Layout::Rgb:
        BlockMeans<zkl_rgb_pixel>(src, dst, level_x, level_y, partial);
        return true;
    case Layout::Argb:
        BlockMeans<zkl_argb_pixel>(src, dst, level_x, level_y, partial);
        return true;
    case Layout::Bgra:
        BlockMeans<zkl_bgra_pixel>(src, dst, level_x, level_y, partial);
        return true;
    case Layout::None:
        break;
    }
    return false;
}

} // namespace

// Describes tightly packed rows stored top first, for example a stride of 15 for 5 pixels of 24
// bits. Any buffer the handle pointed to is forgotten, not freed, so release it beforehand.
void zkl_image_init(zkl_image_handle& handle, int32_t width, int32_t height, int32_t packing, int32_t bpp) {
    handle.width = width;
    handle.height = height;
    handle.bpp = bpp;
    handle.packing = packing;
    handle.stride = width * (bpp >> 3);
    handle.origin = zkl_origin_top_left;
    handle.data = nullptr;
}

void zkl_image_init_for_packing(zkl_image_handle& handle, int32_t width, int32_t height, int32_t packing) {
    // A packing outside 0 to 10 keeps depth 0 and so stride 0, for which zkl_image_alloc_like
    // allocates nothing.
    int32_t bpp = 0;
    if (packing == 0)
        bpp = 8;
    else if (packing >= 1 && packing <= 8)
        bpp = 32;
    else if (packing == 9 || packing == 10)
        bpp = 24;
    zkl_image_init(handle, width, height, packing, bpp);
}

void zkl_image_alloc_like(zkl_image_handle& dst, const zkl_image_handle& src) {
    // This also copies the source's data pointer, so the next statement must replace it, or both
    // handles would refer to the same pixels. A buffer dst held before is not freed, and the new
    // one is uninitialised.
    dst = src;
    dst.data =
        src.height > 0 && src.stride > 0 ? new uint8_t[size_t(src.height) * size_t(src.stride)] : nullptr;
}

void zkl_image_free(zkl_image_handle& handle) {
    // The pointer must be the start of an array made with new[]. The field handles made below
    // borrow their source's memory, sometimes from its second row, and must not be passed here.
    // Clearing the pointer makes a repeated call on this handle harmless, but copies of the handle
    // keep the old address.
    delete[] handle.data;
    handle.data = nullptr;
}

bool zkl_image_same_size(const zkl_image_handle& a, const zkl_image_handle& b) {
    return a.width == b.width && a.height == b.height;
}

bool zkl_image_same_stride(const zkl_image_handle& a, const zkl_image_handle& b) {
    return a.stride == b.stride;
}

bool zkl_image_same_format(const zkl_image_handle& a, const zkl_image_handle& b) {
    return a.packing == b.packing && a.bpp == b.bpp;
}

void zkl_image_copy(const zkl_image_handle& src, const zkl_image_handle& dst) {
    // A target with fewer rows than the source is refused outright, whereas a differing stride
    // only limits how many bytes of each row are copied.
    if (src.data == nullptr || dst.data == nullptr || src.stride <= 0 || dst.stride <= 0 ||
        src.height > dst.height)
        return;
    const size_t bytes = size_t(std::min(src.stride, dst.stride));
    const bool flip = src.origin != dst.origin;
    for (int32_t i = 0; i < src.height; ++i) {
        // With opposite origins the rows go in from the target's last stored row backwards: 4 rows
        // into a target of 6 fill stored rows 5, 4, 3 and 2. With equal origins they fill rows 0
        // to 3.
        const int32_t target = flip ? dst.height - 1 - i : i;
        // memmove allows the two rows to overlap, as when both handles refer to the same memory.
        std::memmove(dst.data + ptrdiff_t(target) * dst.stride, src.data + ptrdiff_t(i) * src.stride, bytes);
    }
}

void zkl_image_convert(const zkl_image_handle& src, const zkl_image_handle& dst) {
    // The origin is not part of this test, since the copy itself reverses the rows when the
    // origins differ.
    if (zkl_image_same_size(src, dst) && zkl_image_same_stride(src, dst) && zkl_image_same_format(src, dst)) {
        zkl_image_copy(src, dst);
        return;
    }
    // From here on the function either converts one of the pairs listed below or returns with the
    // target untouched; it reports nothing to the caller in either case.
    if (!zkl_image_same_size(src, dst) || !HasPixels(src) || !HasPixels(dst)) return;
    const Layout from = LayoutOf(src);
    const bool toRgb = dst.packing == zkl_packing_rgb && dst.bpp == 24;
    const bool toGrey = dst.packing == zkl_packing_grey && dst.bpp == 8;
    if (from == Layout::Argb && toRgb) {
        ConvertPixels<zkl_argb_pixel, zkl_rgb_pixel>(src, dst, [](const uint8_t* in, uint8_t* out) {
            // In this layout byte 0 is alpha, so the colours start at byte 1; alpha is dropped.
            out[0] = in[1];
            out[1] = in[2];
            out[2] = in[3];
        });
    } else if (from == Layout::Argb && toGrey) {
        ConvertPixels<zkl_argb_pixel, zkl_grey_pixel>(
            src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = Grey(in[1], in[2], in[3]); });
    } else if (from == Layout::Bgra && toRgb) {
        ConvertPixels<zkl_bgra_pixel, zkl_rgb_pixel>(src, dst, [](const uint8_t* in, uint8_t* out) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        });
    } else if (from == Layout::Bgra && toGrey) {
        ConvertPixels<zkl_bgra_pixel, zkl_grey_pixel>(
            src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = Grey(in[2], in[1], in[0]); });
    } else if (from == Layout::Rgb && dst.bpp == 8) {
        ConvertPixels<zkl_rgb_pixel, zkl_grey_pixel>(
            src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = Grey(in[0], in[1], in[2]); });
    } else if (from == Layout::Rgb && dst.packing == zkl_packing_bgra && dst.bpp == 32) {
        // The alpha byte of the target is left as it was.
        ConvertPixels<zkl_rgb_pixel, zkl_bgra_pixel>(src, dst, [](const uint8_t* in, uint8_t* out) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        });
    }
}

void zkl_image_downsampled_handle(zkl_image_handle& out, const zkl_image_handle& src, int32_t level_x,
                                  int32_t level_y) {
    // Only the geometry is new: data still points at the source's full-size pixels. Give the
    // handle a buffer of its own, for instance through zkl_image_alloc_like, before using it as a
    // target. A 1920x1080 image of 32 bits at levels 1 and 1 becomes 960x540 with stride 3840.
    out = src;
    out.width = DownsampledExtent(src.width, level_x);
    out.height = DownsampledExtent(src.height, level_y);
    out.stride = out.width * (src.bpp >> 3);
}

void zkl_image_downsample(const zkl_image_handle& src, const zkl_image_handle& dst, int32_t level_x,
                          int32_t level_y) {
    if (level_x == 0 && level_y == 0) {
        zkl_image_copy(src, dst);
        return;
    }
    // Just these level pairs are reduced here; for others the target stays as it was, without any
    // report.
    const bool handled = (level_x == 1 && level_y == 0) || (level_x == 0 && level_y == 1) ||
                         (level_x == 1 && level_y == 1) || (level_x == 2 && level_y == 2);
    // The target must have the rounded-up size even though cut blocks are not written: a width of
    // 5 at level 1 needs 3 columns, of which the first 2 are filled.
    if (!handled || !HasPixels(src) || !HasPixels(dst) || !zkl_image_same_format(src, dst) ||
        dst.width < DownsampledExtent(src.width, level_x) ||
        dst.height < DownsampledExtent(src.height, level_y))
        return;
    BlockMeansOfLayout(src, dst, level_x, level_y, false);
}

bool zkl_image_reduce(const zkl_image_handle& src, const zkl_image_handle& dst, int32_t level_x,
                      int32_t level_y) {
    // BlockMeans walks width pixels along each row, so the stride must cover them. The product is
    // taken in 64 bits because a large width times the pixel size could overflow 32.
    const auto rowsHeld = [](const zkl_image_handle& handle) {
        return HasPixels(handle) && int64_t(handle.stride) >= int64_t(handle.width) * (handle.bpp >> 3);
    };
    // The levels are checked before anything is shifted by them. Unlike zkl_image_downsample, the
    // target size must match exactly, and each refusal is reported as false with the target
    // unwritten. Levels 0 and 0 pass and copy pixel by pixel, since each block is then one pixel.
    if (level_x < 0 || level_y < 0 || level_x > zkl_max_reduce_level || level_y > zkl_max_reduce_level ||
        !rowsHeld(src) || !rowsHeld(dst) || !zkl_image_same_format(src, dst) ||
        dst.width != DownsampledExtent(src.width, level_x) ||
        dst.height != DownsampledExtent(src.height, level_y))
        return false;
    return BlockMeansOfLayout(src, dst, level_x, level_y, true);
}

void zkl_image_even_field(zkl_image_handle& out, const zkl_image_handle& src) {
    // The field is a window on the source's own memory: doubling the stride skips every second
    // row, so writes through it change the source, and it is valid only as long as the source's
    // buffer. An odd height rounds down, so 5 rows give a field of 2.
    out = src;
    out.height = src.height / 2;
    out.stride = 2 * src.stride;
    // With rows stored bottom-up and a height of 4, image rows 2 and 0 are stored rows 1 and 3, so
    // the even field starts one stored row in.
    if (src.origin == zkl_origin_bottom_right && src.data != nullptr) out.data = src.data + src.stride;
}

void zkl_image_odd_field(zkl_image_handle& out, const zkl_image_handle& src) {
    out = src;
    out.height = src.height / 2;
    out.stride = 2 * src.stride;
    // The mirror case of the even field: stored top-down, image rows 1, 3 and so on begin at
    // stored row 1, while a bottom-up image of even height already has an odd row first.
    if (src.origin == zkl_origin_top_left && src.data != nullptr) out.data = src.data + src.stride;
}

std::ostream& operator<<(std::ostream& out, const zkl_image_handle& handle) {
    // Any origin other than 0 prints as bottom-right; the data pointer is not shown and no line
    // end is written.
    return out << "zkl_image_handle [ " << handle.width << "x" << handle.height << " stride=" << handle.stride
               << " bpp=" << handle.bpp << " origin=" << (handle.origin == 0 ? "top-left" : "bottom-right")
               << " packing=" << handle.packing << " ]";
}
