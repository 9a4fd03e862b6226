// The image library's lowest layer: working rectangles of views and regions of buffers, argument
// checks, pixel arithmetic on views, the grey dump of a float buffer and the library's diagnostic
// stream (which discards what it is given unless a test attaches a buffer).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <streambuf>

#include "outside/vxl/vil/vil_memory_image_of.h"
#include "outside/vxl/vil2/vil2_image_view.h"

// i counts columns of a view, j rows; the ranges are half open. Only equal ends make it empty.
struct zqp_rectangle {
    int32_t i0 = 0;
    int32_t i1 = 0;
    int32_t j0 = 0;
    int32_t j1 = 0;

    zqp_rectangle() = default;
    zqp_rectangle(int32_t i_start, int32_t j_start, int32_t i_end, int32_t j_end)
        : i0(i_start), i1(i_end), j0(j_start), j1(j_end) {}

    void clear() { *this = zqp_rectangle(); }
    bool is_empty() const { return i1 == i0 || j1 == j0; }
    bool contains(int32_t i, int32_t j) const { return j0 <= j && j < j1 && i0 <= i && i < i1; }
    bool operator==(const zqp_rectangle&) const = default;
};

zqp_rectangle zqp_intersection(const zqp_rectangle& a, const zqp_rectangle& b);
zqp_rectangle zqp_transposed(const zqp_rectangle& r);
// The rectangle's bounds held to the view's extent one by one (a backwards range stays backwards and so
// covers nothing), so that loops over it stay inside the view.
zqp_rectangle zqp_held_to_view(const zqp_rectangle& r, const vil2_image_view_base& view);
// r, or the whole view when r is empty.
zqp_rectangle zqp_region_or_image(const zqp_rectangle& r, const vil2_image_view_base& view);
// "zqp_rectangle [i0..i1) [j0..j1)" without a line end.
std::ostream& operator<<(std::ostream& stream, const zqp_rectangle& r);

// The corner detector's working area: rows row_start to row_end - 1, columns col_start to col_end - 1.
// A stage that shrinks it can leave a start at or past its end: then it covers nothing.
struct zqp_region {
    int32_t col_end = 0;
    int32_t col_start = 0;
    int32_t row_end = 0;
    int32_t row_start = 0;

    int32_t width() const { return col_end - col_start; }
    int32_t height() const { return row_end - row_start; }
    bool covers_nothing() const { return width() <= 0 || height() <= 0; }
    // The region with `by` pixels taken from every side.
    zqp_region shrunk(int32_t by) const {
        return {col_end - by, col_start + by, row_end - by, row_start + by};
    }
    bool operator==(const zqp_region&) const = default;
};

// The corner detector's buffers.
using zqp_float_buffer = vil_memory_image_of<float>;
using zqp_byte_buffer = vil_memory_image_of<unsigned char>;

// The region's bounds limited to a buffer of width x height, so that its loops stay inside the buffer.
zqp_region zqp_clip(const zqp_region& region, int32_t width, int32_t height);

// Diagnostics. The stream has no buffer, so what is written to it goes nowhere; tests attach one to read
// it (nullptr detaches it again). zqp_printf formats with printf rules into a 65536-byte buffer first.
std::ostream& zqp_diagnostics();
void zqp_attach_diagnostic_buffer(std::streambuf* buffer);
void zqp_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Argument checks: true when the condition holds. A failure is handed to the error reporter, which
// writes nothing.
bool zqp_check_type(const vil2_image_view_base& a, const vil2_image_view_base& b, const char* caller);
bool zqp_check_dimensions(const vil2_image_view_base& a, const vil2_image_view_base& b, const char* caller);
bool zqp_check_nplanes(const vil2_image_view_base& a, const vil2_image_view_base& b, const char* caller);
bool zqp_check_nplanes(const vil2_image_view_base& a, unsigned n, const char* caller);
// True when a and b are not the same view of the same pixels (8-bit and float views; views of other
// formats always count as different).
bool zqp_check_inplace(const vil2_image_view_base& a, const vil2_image_view_base& b, const char* caller);
// Hands an unsupported pixel format and the operation that met it to the error reporter.
void zqp_report_format(vil2_pixel_format format, const char* caller);

// Pixel arithmetic over the rectangle (the whole of the first source when it is empty) and every
// plane; dst takes the first source's size. 8-bit results keep the low 8 bits of the integer result,
// float results are computed in extended precision. A failed check is reported and the operation goes
// on; an unsupported format writes nothing and gives the empty rectangle. The result is the rectangle
// written. Rectangle bounds beyond the view are held to it.
zqp_rectangle zqp_arithmetic_sqr(const vil2_image_view_base& src, vil2_image_view_base& dst,
                                 const zqp_rectangle& region);
zqp_rectangle zqp_arithmetic_product(const vil2_image_view_base& a, const vil2_image_view_base& b,
                                     vil2_image_view_base& dst, const zqp_rectangle& region);
// 8-bit: the truncated quotient; a zero divisor stores 0.
zqp_rectangle zqp_arithmetic_ratio(const vil2_image_view_base& a, const vil2_image_view_base& b,
                                   vil2_image_view_base& dst, const zqp_rectangle& region);
zqp_rectangle zqp_arithmetic_sum(const vil2_image_view_base& a, const vil2_image_view_base& b,
                                 vil2_image_view_base& dst, const zqp_rectangle& region);
zqp_rectangle zqp_arithmetic_difference(const vil2_image_view_base& a, const vil2_image_view_base& b,
                                        vil2_image_view_base& dst, const zqp_rectangle& region);
// Largest pixel (8-bit from 0, float from -infinity); -infinity for an unsupported format.
double zqp_arithmetic_max(const vil2_image_view_base& src, const zqp_rectangle& region);
// Smallest pixel (8-bit from 255, float from +infinity); +infinity for an unsupported format.
double zqp_arithmetic_min(const vil2_image_view_base& src, const zqp_rectangle& region);

// The low 8 bits of a value truncated toward zero; 0 for a NaN or a value beyond 64-bit integers.
uint8_t zqp_low_byte(double value);

// Writes the buffer over the region as an 8-bit grey image of the buffer's size, stretched so that the
// region's minimum is 0 and its maximum 255 (a region of one value stores 0), after a line on the
// diagnostic stream. Pixels outside the region are 0. The format follows the name's extension; a
// failed save is not reported.
void zqp_dump(const zqp_region& region, const vil_memory_image_of<float>& buffer, const char* file_name);
