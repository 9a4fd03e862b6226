// The feature library's description of a frame buffer (size, stride, bits per pixel, channel
// packing, row order, pixels not owned), the row-order-independent view every pixel loop reads
// through, and the handle's copies, colour conversions, box downsampling and field views.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

// A plain value; data is owned only when zkl_image_alloc_like filled it (zkl_image_free releases it).
struct zkl_image_handle {
    int32_t width = 0;  // pixels per row
    int32_t height = 0; // rows
    int32_t stride = 0; // bytes from one stored row to the next (positive)
    int32_t bpp = 0;    // bits per pixel: 8, 24 or 32
    int32_t packing = 0;
    int32_t origin = 0;      // 0: the first stored row is the top row; any other: the bottom row
    uint8_t* data = nullptr; // the first stored row
};

// Packing codes: the bytes of one pixel in memory. Codes 5 and 8 read as 1 and 4 but are not warped;
// 2, 3, 6, 7 and 10 have no layout and no operation takes them.
inline constexpr int32_t zkl_packing_grey = 0;       // 8 bpp: grey
inline constexpr int32_t zkl_packing_argb = 1;       // 32 bpp: alpha, red, green, blue (the host's frames)
inline constexpr int32_t zkl_packing_bgra = 4;       // 32 bpp: blue, green, red, alpha
inline constexpr int32_t zkl_packing_argb_other = 5; // 32 bpp, read as packing 1
inline constexpr int32_t zkl_packing_bgra_other = 8; // 32 bpp, read as packing 4
inline constexpr int32_t zkl_packing_rgb = 9;        // 24 bpp: red, green, blue
inline constexpr int32_t zkl_origin_top_left = 0;
inline constexpr int32_t zkl_origin_bottom_right = 1;

// Narrow pixels, one byte per channel in memory order, and the wide accumulators of the
// interpolating and box-filtering loops, one 16-bit channel per byte channel: they start at zero,
// take scaled narrow pixels, and keep the low byte of each channel when stored.
template <int Channels> struct zkl_narrow_pixel {
    static constexpr int channels = Channels;
    uint8_t channel[Channels];
};
struct zkl_grey_pixel : zkl_narrow_pixel<1> {};
struct zkl_rgb_pixel : zkl_narrow_pixel<3> {};
struct zkl_argb_pixel : zkl_narrow_pixel<4> {};
struct zkl_bgra_pixel : zkl_narrow_pixel<4> {};
template <int Channels> struct zkl_wide_pixel {
    uint16_t channel[Channels] = {};
};

// The handle's fields with the address of the top row and the signed distance from a row to the
// one below it; pixel (x, y), y counted from the top, lies at row0 + y x row_step + x x pixel bytes.
template <class Pixel> struct zkl_image_view {
    explicit zkl_image_view(const zkl_image_handle& handle)
        : width(handle.width), height(handle.height), stride(handle.stride), bpp(handle.bpp),
          packing(handle.packing), origin(handle.origin), data(handle.data),
          row0(handle.origin == zkl_origin_top_left
                   ? handle.data
                   : handle.data + ptrdiff_t(handle.stride) * (handle.height - 1)),
          row_step(handle.origin == zkl_origin_top_left ? ptrdiff_t(handle.stride)
                                                        : -ptrdiff_t(handle.stride)) {}

    uint8_t* row(int32_t y) const { return row0 + ptrdiff_t(y) * row_step; }
    uint8_t* at(int32_t x, int32_t y) const { return row(y) + ptrdiff_t(x) * ptrdiff_t(sizeof(Pixel)); }

    int32_t width, height, stride, bpp, packing, origin;
    uint8_t* data;
    uint8_t* row0;
    ptrdiff_t row_step;
};

// Sets the fields: stride width x (bpp >> 3), origin 0, no data.
void zkl_image_init(zkl_image_handle& handle, int32_t width, int32_t height, int32_t packing, int32_t bpp);
// As zkl_image_init with the bits per pixel of the packing: 8 for 0, 32 for 1 to 8, 24 for 9 and 10,
// 0 for any other.
void zkl_image_init_for_packing(zkl_image_handle& handle, int32_t width, int32_t height, int32_t packing);
// dst takes every field of src but data, and a new uninitialised buffer of height x stride bytes
// that the caller frees with zkl_image_free (no buffer, data null, when either is not positive).
void zkl_image_alloc_like(zkl_image_handle& dst, const zkl_image_handle& src);
void zkl_image_free(zkl_image_handle& handle);

bool zkl_image_same_size(const zkl_image_handle& a, const zkl_image_handle& b);
bool zkl_image_same_stride(const zkl_image_handle& a, const zkl_image_handle& b);
bool zkl_image_same_format(const zkl_image_handle& a, const zkl_image_handle& b);

// Copies src.height rows of min(src.stride, dst.stride) bytes: stored row i to stored row i when the
// origins are equal, else to stored row dst.height - 1 - i (the picture keeps its orientation).
// Nothing is written when either has no data or dst has fewer rows.
void zkl_image_copy(const zkl_image_handle& src, const zkl_image_handle& dst);
// A copy when size, stride and format are the same; else, for handles of the same size, the
// conversions from ARGB, BGRA and RGB to RGB, grey or BGRA (grey = trunc(0.299 R + 0.587 G +
// 0.114 B + 0.5)). Any other pair leaves dst untouched.
void zkl_image_convert(const zkl_image_handle& src, const zkl_image_handle& dst);

// The handle of src downsampled by 2^level_x across and 2^level_y down: ceil(width / 2^level_x) x
// ceil(height / 2^level_y), a packed stride, the rest (data too) as in src. Levels outside 0..30 give
// no pixels.
void zkl_image_downsampled_handle(zkl_image_handle& out, const zkl_image_handle& src, int32_t level_x,
                                  int32_t level_y);
// Box-filters src into dst (made by zkl_image_downsampled_handle, of src's format): levels (0, 0)
// copy; (1, 0), (0, 1), (1, 1) and (2, 2) store the floor of each block's mean, for blocks wholly
// inside src (the last column or row of an odd size is not written). Other levels, formats without
// a loop, and a dst smaller than the downsampled size write nothing.
void zkl_image_downsample(const zkl_image_handle& src, const zkl_image_handle& dst, int32_t level_x,
                          int32_t level_y);

// The highest level of either direction zkl_image_reduce takes (a block of 2^24 pixels at most).
inline constexpr int32_t zkl_max_reduce_level = 12;
// Box-filters src into dst (of the size zkl_image_downsampled_handle gives, src's format) at any levels
// 0..zkl_max_reduce_level, writing every pixel of dst: each the floor of the mean of the pixels of its
// block that lie inside src (the blocks the last column or row cuts hold fewer). Where
// zkl_image_downsample writes a pixel the two agree. False, dst untouched, for other levels, sizes or
// formats.
[[nodiscard]] bool zkl_image_reduce(const zkl_image_handle& src, const zkl_image_handle& dst, int32_t level_x,
                                    int32_t level_y);

// Handles over every second stored row: height / 2 rows, twice the stride. The even field starts one
// row on when origin is exactly 1, the odd field when origin is 0; so with an even height they are
// the lines 0, 2, 4, ... and 1, 3, 5, ... counted from the top.
void zkl_image_even_field(zkl_image_handle& out, const zkl_image_handle& src);
void zkl_image_odd_field(zkl_image_handle& out, const zkl_image_handle& src);

// "zkl_image_handle [ 360x288 stride=360 bpp=8 origin=top-left packing=0 ]", no line end.
std::ostream& operator<<(std::ostream& out, const zkl_image_handle& handle);
