// Rectangles, regions, checks, pixel arithmetic, the grey dump and the diagnostic stream.
#include "video/stabiliser/zqp/ImagePrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "outside/vxl/vil/vil_save.h"

// Keeps pixel loops inside their images and runs them: rectangles and regions are clamped first,
// then per-pixel arithmetic, extremes or a grey dump walk what is left. The two-source operations
// go through Binary, which checks, sizes the destination, settles the rectangle and picks the byte
// or float form of BinaryLoop; the maximum and minimum share ExtremeOf in the same way. Failed
// checks do not stop an operation by themselves, since the results of the typed casts decide
// whether pixels are written. The one piece of shared state is the diagnostic stream, which
// zqp_printf writes to and zqp_dump uses through it.
zqp_rectangle zqp_intersection(const zqp_rectangle& a, const zqp_rectangle& b) {
    const int32_t i0 = std::max(a.i0, b.i0), i1 = std::min(a.i1, b.i1);
    const int32_t j0 = std::max(a.j0, b.j0), j1 = std::min(a.j1, b.j1);
    // Strict comparison makes ranges that merely touch, such as [0..4) and [4..8), give the
    // all-zero rectangle. Passed on as a working region, that result selects the whole view, so
    // test it with is_empty() where no overlap should mean no work.
    if (i0 < i1 && j0 < j1) return zqp_rectangle(i0, j0, i1, j1);
    return {};
}

zqp_rectangle zqp_transposed(const zqp_rectangle& r) {
    // The constructor takes both starts before both ends, so swapping i and j means swapping
    // within each pair.
    return zqp_rectangle(r.j0, r.i0, r.j1, r.i1);
}

zqp_rectangle zqp_region_or_image(const zqp_rectangle& r, const vil2_image_view_base& view) {
    // A backwards range such as [5..2) is not empty by is_empty(), so it is returned as it is and
    // covers nothing instead of growing to the whole view.
    if (!r.is_empty()) return r;
    return zqp_rectangle(0, 0, int32_t(view.ni()), int32_t(view.nj()));
}

std::ostream& operator<<(std::ostream& stream, const zqp_rectangle& r) {
    return stream << "zqp_rectangle [" << r.i0 << ".." << r.i1 << ")"
                  << " [" << r.j0 << ".." << r.j1 << ")";
}

zqp_rectangle zqp_held_to_view(const zqp_rectangle& r, const vil2_image_view_base& view) {
    const int32_t ni = int32_t(view.ni()), nj = int32_t(view.nj());
    // For ni = 10, [-3..14) becomes [0..10) and [12..20) becomes [10..10).
    return zqp_rectangle(std::clamp(r.i0, 0, ni), std::clamp(r.j0, 0, nj), std::clamp(r.i1, 0, ni),
                         std::clamp(r.j1, 0, nj));
}

zqp_region zqp_clip(const zqp_region& region, int32_t width, int32_t height) {
    const auto hold = [](int32_t value, int32_t limit) {
        // std::clamp needs its upper bound to be no lower than its lower one, so a negative limit
        // is raised to 0 first.
        return std::clamp(value, int32_t(0), std::max(limit, 0));
    };
    // The order follows the fields of zqp_region, where each end comes before its start.
    return {hold(region.col_end, width), hold(region.col_start, width), hold(region.row_end, height),
            hold(region.row_start, height)};
}

// ---- Diagnostics ----

std::ostream& zqp_diagnostics() {
    // Built on the first call and shared by all callers. A stream without a buffer has its bad bit
    // set, so insertions do nothing.
    static std::ostream stream(nullptr);
    return stream;
}

void zqp_attach_diagnostic_buffer(std::streambuf* buffer) {
    // The stream does not own the buffer: whoever attaches it must keep it alive until it is
    // detached or replaced.
    zqp_diagnostics().rdbuf(buffer);
    // With a buffer attached this leaves the stream ready to write. With nullptr the bad bit stays
    // set, so the stream discards its input again.
    zqp_diagnostics().clear();
}

void zqp_printf(const char* format, ...) {
    std::vector<char> text(65536);
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 65535 characters is cut off, as the last byte holds the terminator. The
    // formatting is done even when no buffer is attached.
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    zqp_diagnostics() << text.data();
}

namespace {

// The error reporter: failures are noted nowhere, so that the library stays silent.
void ReportFailure(const char* /*check*/, const char* /*caller*/) {}

} // namespace

// ---- Checks ----

bool zqp_check_type(const vil2_image_view_base& a, const vil2_image_view_base& b, const char* caller) {
    if (a.pixel_format() == b.pixel_format()) return true;
    ReportFailure("zqp_check_type", caller);
    return false;
}

bool zqp_check_dimensions(const vil2_image_view_base& a, const vil2_image_view_base& b, const char* caller) {
    if (a.ni() == b.ni() && a.nj() == b.nj()) return true;
    ReportFailure("zqp_check_dimensions", caller);
    return false;
}

bool zqp_check_nplanes(const vil2_image_view_base& a, const vil2_image_view_base& b, const char* caller) {
    if (a.nplanes() == b.nplanes()) return true;
    ReportFailure("zqp_check_nplanes", caller);
    return false;
}

bool zqp_check_nplanes(const vil2_image_view_base& a, unsigned n, const char* caller) {
    if (a.nplanes() == n) return true;
    ReportFailure("zqp_check_nplanes", caller);
    return false;
}

namespace {

template <class T> bool SameTypedView(const vil2_image_view_base& a, const vil2_image_view_base& b) {
    // The pointer form of dynamic_cast gives null for another pixel type instead of throwing, so a
    // byte view compared with a float view is simply not the same.
    const auto* ta = dynamic_cast<const vil2_image_view<T>*>(&a);
    const auto* tb = dynamic_cast<const vil2_image_view<T>*>(&b);
    return ta != nullptr && tb != nullptr && *ta == *tb;
}

} // namespace

bool zqp_check_inplace(const vil2_image_view_base& a, const vil2_image_view_base& b, const char* caller) {
    // The result is true when the views differ, so an operation that cannot work in place goes
    // ahead on true.
    if (!SameTypedView<unsigned char>(a, b) && !SameTypedView<float>(a, b)) return true;
    ReportFailure("zqp_check_inplace", caller);
    return false;
}

void zqp_report_format(vil2_pixel_format /*format*/, const char* caller) {
    ReportFailure("pixel format", caller);
}

uint8_t zqp_low_byte(double value) {
    // The negated comparison also catches NaN, for which every ordering test is false. The limit
    // lies just under 2^63, about 9.223e18, so the conversion to int64_t below is always defined.
    if (!(std::fabs(value) < 9.2e18)) return 0;
    // Going through the unsigned type wraps negative values: 300.7 becomes 300 and gives 44, while
    // -1.5 becomes -1 and gives 255.
    return uint8_t(uint64_t(int64_t(value)) & 0xFF);
}

// ---- Arithmetic ----

namespace {

// dst(i, j, p) = op(a, b) over the rectangle and the planes every view has, walking plain pointers
// when both sources and the destination have unit i steps.
template <class T, class Op>
void BinaryLoop(const vil2_image_view<T>& a, const vil2_image_view<T>& b, vil2_image_view<T>& dst,
                const zqp_rectangle& r, Op op) {
    // A source with fewer planes than the destination limits the work, and the destination's
    // further planes are not written.
    const unsigned planes = std::min({a.nplanes(), b.nplanes(), dst.nplanes()});
    const std::ptrdiff_t as = a.istep(), bs = b.istep(), ds = dst.istep();
    for (unsigned p = 0; p < planes; ++p)
        for (int32_t j = r.j0; j < r.j1; ++j) {
            // This must come before the addresses are taken: a clamped i0 can equal the view's
            // width, where there is no pixel to refer to.
            if (r.i0 >= r.i1) continue;
            const T* pa = &a(unsigned(r.i0), unsigned(j), p);
            const T* pb = &b(unsigned(r.i0), unsigned(j), p);
            T* pd = &dst(unsigned(r.i0), unsigned(j), p);
            const int32_t n = r.i1 - r.i0;
            // With other steps neighbours lie apart in memory: in a view with three interleaved
            // planes and an i step of 3, pixel k is at pa[3 * k].
            if (as == 1 && bs == 1 && ds == 1)
                for (int32_t k = 0; k < n; ++k) pd[k] = op(pa[k], pb[k]);
            else
                for (int32_t k = 0; k < n; ++k) pd[k * ds] = op(pa[k * as], pb[k * bs]);
        }
}

// The typed part of a two-source operation: dst is sized like a; a rectangle beyond b is held to b
// too, and views whose formats differ from a's are not touched (nothing is written).
template <class ByteOp, class FloatOp>
zqp_rectangle Binary(const vil2_image_view_base& a, const vil2_image_view_base& b, vil2_image_view_base& dst,
                     const zqp_rectangle& region, const char* caller, ByteOp byte_op, FloatOp float_op) {
    // The results are dropped on purpose, so a mismatch is reported and the work goes on. The type
    // check runs only when the dimensions agree.
    if (zqp_check_dimensions(a, b, caller)) (void)zqp_check_type(a, dst, caller);
    dst.set_size(a.ni(), a.nj(), a.nplanes());
    // The default must be chosen before clamping. In a view 10 wide, [12..20) clamps to the empty
    // [10..10), and choosing afterwards would turn it into the whole image.
    const zqp_rectangle r = zqp_held_to_view(zqp_held_to_view(zqp_region_or_image(region, a), a), b);
    switch (a.pixel_format()) {
    case VIL2_PIXEL_FORMAT_BYTE: {
        using V = vil2_image_view<unsigned char>;
        const auto *ta = dynamic_cast<const V*>(&a), *tb = dynamic_cast<const V*>(&b);
        auto* td = dynamic_cast<V*>(&dst);
        // This is where a second source or destination of another pixel type stops the operation.
        // The destination has already been resized by then.
        if (ta == nullptr || tb == nullptr || td == nullptr) return {};
        BinaryLoop(*ta, *tb, *td, r, byte_op);
        return r;
    }
    case VIL2_PIXEL_FORMAT_FLOAT: {
        using V = vil2_image_view<float>;
        const auto *ta = dynamic_cast<const V*>(&a), *tb = dynamic_cast<const V*>(&b);
        auto* td = dynamic_cast<V*>(&dst);
        if (ta == nullptr || tb == nullptr || td == nullptr) return {};
        BinaryLoop(*ta, *tb, *td, r, float_op);
        return r;
    }
    default:
        // The destination keeps its new size here too, although no pixel is written.
        zqp_report_format(a.pixel_format(), caller);
        return {};
    }
}

using Byte = unsigned char;
// Sums and products of float pixels are formed in double precision before they are stored.
using Wide = double;

} // namespace

// Both operands are the same pixel, so the lambdas ignore the second one. Bytes wrap: 16 squared
// is 256 and stores 0.
zqp_rectangle zqp_arithmetic_sqr(const vil2_image_view_base& src, vil2_image_view_base& dst,
                                 const zqp_rectangle& region) {
    (void)zqp_check_type(src, dst, "zqp_arithmetic_sqr");
    // Squaring is the product of the source with itself; the dimension check then holds trivially.
    return Binary(
        src, src, dst, region, "zqp_arithmetic_sqr", [](Byte a, Byte) { return Byte(int(a) * int(a)); },
        [](float a, float) { return float(Wide(a) * Wide(a)); });
}

zqp_rectangle zqp_arithmetic_product(const vil2_image_view_base& a, const vil2_image_view_base& b,
                                     vil2_image_view_base& dst, const zqp_rectangle& region) {
    // Bytes multiply as int and keep the product modulo 256, so 20 * 13 = 260 stores 4.
    return Binary(
        a, b, dst, region, "zqp_arithmetic_product", [](Byte x, Byte y) { return Byte(int(x) * int(y)); },
        [](float x, float y) { return float(Wide(x) * Wide(y)); });
}

zqp_rectangle zqp_arithmetic_ratio(const vil2_image_view_base& a, const vil2_image_view_base& b,
                                   vil2_image_view_base& dst, const zqp_rectangle& region) {
    // Only the byte form needs the zero test, because integer division by zero is undefined. Float
    // division follows IEEE rules and gives an infinity or NaN. For bytes 7 / 2 stores 3.
    return Binary(
        a, b, dst, region, "zqp_arithmetic_ratio",
        [](Byte x, Byte y) { return y == 0 ? Byte(0) : Byte(unsigned(x) / unsigned(y)); },
        [](float x, float y) { return float(Wide(x) / Wide(y)); });
}

zqp_rectangle zqp_arithmetic_sum(const vil2_image_view_base& a, const vil2_image_view_base& b,
                                 vil2_image_view_base& dst, const zqp_rectangle& region) {
    // Byte sums wrap instead of saturating: 200 + 100 = 300 stores 44.
    return Binary(
        a, b, dst, region, "zqp_arithmetic_sum", [](Byte x, Byte y) { return Byte(int(x) + int(y)); },
        [](float x, float y) { return float(Wide(x) + Wide(y)); });
}

zqp_rectangle zqp_arithmetic_difference(const vil2_image_view_base& a, const vil2_image_view_base& b,
                                        vil2_image_view_base& dst, const zqp_rectangle& region) {
    // A negative byte difference wraps as well: 10 - 20 = -10 stores 246.
    return Binary(
        a, b, dst, region, "zqp_arithmetic_difference", [](Byte x, Byte y) { return Byte(int(x) - int(y)); },
        [](float x, float y) { return float(Wide(x) - Wide(y)); });
}

namespace {

template <class T, class Better>
T Extreme(const vil2_image_view<T>& view, const zqp_rectangle& r, T start, Better better) {
    T best = start;
    for (unsigned p = 0; p < view.nplanes(); ++p)
        for (int32_t j = r.j0; j < r.j1; ++j)
            for (int32_t i = r.i0; i < r.i1; ++i) {
                const T v = view(unsigned(i), unsigned(j), p);
                // The comparisons passed in are strict and false for NaN, so NaN pixels are passed
                // over.
                if (better(v, best)) best = v;
            }
    // A rectangle that covers nothing gives back the start value, as does one holding only NaN.
    return best;
}

template <class Better>
double ExtremeOf(const vil2_image_view_base& src, const zqp_rectangle& region, Byte byte_start, Better better,
                 const char* caller) {
    const zqp_rectangle r = zqp_held_to_view(zqp_region_or_image(region, src), src);
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // The byte start also tells the direction: 0 means a maximum is sought, so floats start at
    // -infinity, and any other value means a minimum. A new caller has to keep to this pairing.
    const float float_start = byte_start == 0 ? -infinity : infinity;
    if (const auto* bytes = dynamic_cast<const vil2_image_view<Byte>*>(&src))
        return Extreme(*bytes, r, byte_start, better);
    if (const auto* floats = dynamic_cast<const vil2_image_view<float>*>(&src))
        return Extreme(*floats, r, float_start, better);
    zqp_report_format(src.pixel_format(), caller);
    return float_start;
}

} // namespace

double zqp_arithmetic_max(const vil2_image_view_base& src, const zqp_rectangle& region) {
    // The lambda is generic because the same one compares bytes or floats, depending on the view's
    // type.
    return ExtremeOf(
        src, region, 0, [](auto v, auto best) { return v > best; }, "zqp_arithmetic_max");
}

double zqp_arithmetic_min(const vil2_image_view_base& src, const zqp_rectangle& region) {
    return ExtremeOf(
        src, region, 255, [](auto v, auto best) { return v < best; }, "zqp_arithmetic_min");
}

// ---- Dump ----

void zqp_dump(const zqp_region& region, const vil_memory_image_of<float>& buffer, const char* file_name) {
    // The loops use the clipped region, while the diagnostic line prints the bounds as they were
    // passed in.
    const zqp_region r = zqp_clip(region, buffer.width(), buffer.height());
    // Starting from opposite infinities lets the first ordinary value set both. If nothing is
    // covered they stay so, and the range below is then negative infinity.
    double minimum = std::numeric_limits<double>::infinity(), maximum = -minimum;
    for (int32_t row = r.row_start; row < r.row_end; ++row)
        for (int32_t col = r.col_start; col < r.col_end; ++col) {
            const double v = buffer[row][col];
            if (v < minimum) minimum = v;
            if (v > maximum) maximum = v;
        }
    zqp_printf("zqp_dump: row=%4d %4d, col=%4d %4d;  min/max = %9.5f, %9.5f  save : %s\n", region.row_start,
               region.row_end, region.col_start, region.col_end, minimum, maximum,
               file_name ? file_name : "");
    vil_memory_image_of<unsigned char> grey(buffer.width(), buffer.height());
    // A range of zero would divide by zero, hence the test in the loop. With minimum 2 and maximum
    // 6, the value 3 maps to 0.25 * 255 = 63.75 and is stored as 63; a NaN pixel becomes 0 in
    // zqp_low_byte.
    const double range = maximum - minimum;
    for (int32_t row = r.row_start; row < r.row_end; ++row)
        for (int32_t col = r.col_start; col < r.col_end; ++col)
            grey[row][col] = range > 0 ? zqp_low_byte((buffer[row][col] - minimum) / range * 255.0) : 0;
    // Without a file name the call only writes its diagnostic line, and the grey image is dropped.
    if (file_name != nullptr) (void)vil_save(grey, file_name);
}
