// Rectangle resampling: field set-up, clipping of both rectangles in proportion, the fixed-point
// set-up, and the area walk of each destination row with its coverage blend. Sums are 64-bit, so a
// coverage image holding more than full weight cannot wrap them.
#include "video/bitmap/MapRect.h"

#include <algorithm>
#include <cmath>

namespace zephrel {

namespace {

// A destination pixel is 4096 units wide and 2048 high, and its weight is the product of the two.
// MapRect clips the rectangles, converts them to these units and steps down the destination rows;
// for each row a RowStep walks the source columns and sums value times weight, and a row function
// turns the sums into pixels. Dividing a whole pixel's sum is therefore a shift by 23, and a
// weight shifted right by 11 is a coverage, with 4096 as full.
constexpr uint64_t kPixelUnits = uint64_t(1) << 23; // 4096 x 2048: one whole destination pixel

// trunc(value x scale) when it is finite and fits 32 bits.
bool FixedPoint(double value, double scale, int64_t& out) {
    const double scaled = value * scale;
    // The range is tested before the cast, since converting a double that does not fit is
    // undefined. NaN and infinity fail here as well. At scale 4096 the limit is 524288 pixels.
    if (!std::isfinite(scaled) || scaled <= -2147483648.0 || scaled >= 2147483648.0) return false;
    out = int64_t(scaled);
    return true;
}

uint16_t GetCoverage(const uint8_t* row, int64_t x) {
    return uint16_t(row[2 * x] | row[2 * x + 1] << 8);
}
void PutCoverage(uint8_t* row, int64_t x, uint64_t value) {
    // Coverage can grow past 4096 when layers overlap, so it is held at 65535 instead of wrapping
    // to a small weight.
    const uint64_t stored = std::min<uint64_t>(value, 0xFFFF);
    row[2 * x] = uint8_t(stored);
    row[2 * x + 1] = uint8_t(stored >> 8);
}

// Everything one call's rows share after set-up.
struct Walk {
    const uint8_t* sourceRows;
    // Bytes from one source row to the next, which is twice the stride when a single field is
    // read.
    int64_t sourceStep;
    int64_t sourceWidth;
    int64_t sourceRowCount;
    // Destination units that one source pixel covers. Enlarging to double width makes scaleX 8192,
    // halving makes it 2048.
    int64_t scaleX, scaleY;
    // The source column under the left edge, and how many of its units are still unused there.
    int64_t firstSourceColumn, xRem;
    // Units the first destination pixel receives, and units of the whole row.
    int64_t firstColumnUnits, widthUnits;
    int64_t firstColumn;
    MapRectRoutine routine;
};

// The source rows under one destination row of weight R, with r units left of the current row.
struct RowWeights {
    // rowWeight is the height of the destination row in units, at most 2048; remainder is what is
    // left of source row number row and stays between 1 and scaleY.
    int64_t row, rowWeight, remainder, scaleY;
    // Weight 2048 with remainder 500 and scaleY 1000 yields 500, 1000 and 548 for three successive
    // rows. Nothing is advanced here, because the same split is repeated for every source column;
    // MapRect moves on to the next destination row.
    template <class Add> void forEach(Add add) const {
        if (rowWeight <= remainder) {
            add(row, rowWeight);
            return;
        }
        add(row, remainder);
        int64_t left = rowWeight - remainder, next = row + 1;
        // The strict comparison leaves at least one unit for the final add.
        for (; left > scaleY; left -= scaleY, ++next) add(next, scaleY);
        add(next, left);
    }
};

// Channel sums of one destination pixel and its weight P.
struct Sums {
    uint64_t channel[3] = {0, 0, 0};
    uint64_t weight = 0;
};

// Holds the horizontal position within one destination row. It refers to the caller's Walk and
// RowWeights, so both must outlive it and stay unchanged while the row is produced.
class RowStep {
public:
    RowStep(const Walk& walk, const RowWeights& rows) : walk_(walk), rows_(rows) {}

    const uint8_t* sourceRow(int64_t row) const {
        // Rows beyond the edge repeat the last one, so rounding in the scales cannot lead to a
        // read outside the source.
        return walk_.sourceRows + std::clamp<int64_t>(row, 0, walk_.sourceRowCount - 1) * walk_.sourceStep;
    }
    int64_t sourceColumn(int64_t column) const {
        return std::clamp<int64_t>(column, 0, walk_.sourceWidth - 1);
    }

    // Adds the source column's values under this destination row with horizontal weight wh.
    void addColumn(Sums& sums, int64_t column, int64_t wh) const {
        const int64_t x = sourceColumn(column);
        rows_.forEach([&](int64_t row, int64_t wv) {
            const uint8_t* at = sourceRow(row);
            const uint64_t weight = uint64_t(wh * wv);
            switch (walk_.routine) {
            case MapRectRoutine::Palette:
                sums.channel[0] += at[x] * weight;
                break;
            case MapRectRoutine::Rgbq:
                for (int c = 0; c < 3; ++c) sums.channel[c] += at[4 * x + c] * weight;
                break;
            // YUY2 keeps one U and V per pair: column 5 takes Y from byte 10, U from byte 9 and V
            // from byte 11.
            default:
                sums.channel[0] += at[2 * x] * weight;
                sums.channel[1] += at[4 * (x / 2) + 1] * weight;
                sums.channel[2] += at[4 * (x / 2) + 3] * weight;
                break;
            }
            sums.weight += weight;
        });
    }

    // The next u units of the row from the current source column on.
    Sums advance(int64_t units) {
        Sums sums;
        while (units > 0) {
            // With 1000 units left in the column, scaleX 3000 and 4096 units wanted, the pieces
            // are 1000, 3000 and 96. The 2904 units left over wait for the next call.
            const int64_t wh = std::min(units, columnRem_);
            addColumn(sums, column_, wh);
            units -= wh;
            columnRem_ -= wh;
            if (columnRem_ == 0) ++column_, columnRem_ = walk_.scaleX;
        }
        return sums;
    }

    // U and V of consecutive destination pairs, counted per source pair in half units from the
    // current position of the walk on.
    struct PairWalk {
        // In half units a source pair spans scaleX and a destination pair 4096, the same figures
        // as for single pixels.
        int64_t pair, remainder;
    };
    PairWalk startPairs() const {
        // An even column still has its odd partner ahead, so that one's full width is added. With
        // scaleX 4096, column 4 and 3000 units left, this gives pair 2 and 3548.
        return {column_ / 2, (columnRem_ + (column_ % 2 == 0 ? walk_.scaleX : 0)) / 2};
    }
    // Keeps its own position in pairs, apart from column_, and leaves the luma walk alone.
    void pairChroma(PairWalk& pairs, uint64_t& u, uint64_t& v) const {
        uint64_t su = 0, sv = 0;
        int64_t left = 4096;
        while (left > 0) {
            const int64_t w = std::min(left, pairs.remainder);
            const int64_t x = sourceColumn(2 * pairs.pair) / 2;
            rows_.forEach([&](int64_t row, int64_t wv) {
                const uint8_t* at = sourceRow(row);
                su += at[4 * x + 1] * uint64_t(w * wv);
                sv += at[4 * x + 3] * uint64_t(w * wv);
            });
            left -= w;
            pairs.remainder -= w;
            if (pairs.remainder == 0) ++pairs.pair, pairs.remainder = walk_.scaleX;
        }
        // The weights add up to 2^23 only for a destination row of full height, the one case in
        // which Yuy2Row calls this. Adding 2^22 rounds to nearest.
        u = (su + (uint64_t(1) << 22)) >> 23;
        v = (sv + (uint64_t(1) << 22)) >> 23;
    }

    // Must run before the first advance; otherwise the walk would begin at column 1.
    void start() {
        column_ = walk_.firstSourceColumn;
        columnRem_ = walk_.xRem;
    }

private:
    const Walk& walk_;
    const RowWeights& rows_;
    int64_t column_ = 0;
    int64_t columnRem_ = 0;
};

void PaletteRow(const Walk& walk, RowStep& step, uint8_t* out) {
    int64_t rest = walk.widthUnits, x = walk.firstColumn, units = walk.firstColumnUnits;
    for (; rest > 0; ++x, rest -= units, units = std::min<int64_t>(rest, 4096)) {
        units = std::min(units, rest);
        // The old pixel takes no part, so a partly covered one is scaled by its weight: value 200
        // over half a pixel is stored as 100.
        out[x] = uint8_t(step.advance(units).channel[0] >> 23);
    }
}

void RgbqRow(const Walk& walk, RowStep& step, uint8_t* out, uint8_t* coverage) {
    int64_t rest = walk.widthUnits, x = walk.firstColumn, units = walk.firstColumnUnits;
    for (; rest > 0; ++x, rest -= units, units = std::min<int64_t>(rest, 4096)) {
        units = std::min(units, rest);
        Sums sums = step.advance(units);
        uint8_t* pixel = out + 4 * x;
        const uint64_t c = GetCoverage(coverage, x);
        // A wholly covered pixel replaces the old one, and coverage 0 means there is nothing to
        // keep. Otherwise the old bytes join with their stored weight: old 100 at coverage 2048
        // and new 200 over half a pixel give 150 and coverage 4096.
        if (sums.weight != kPixelUnits && c != 0) {
            for (int k = 0; k < 3; ++k) sums.channel[k] += pixel[k] * (c << 11);
            sums.weight += c << 11;
        }
        // The weight is at least 1, as neither units nor rowWeight can be 0. The fourth byte of
        // the pixel is left as it was.
        for (int k = 0; k < 3; ++k) pixel[k] = uint8_t(sums.channel[k] / sums.weight);
        PutCoverage(coverage, x, sums.weight >> 11);
    }
}

void Yuy2Row(const Walk& walk, RowStep& step, const RowWeights& rows, uint8_t* out, uint8_t* coverage,
             int64_t coverageWidth) {
    int64_t rest = walk.widthUnits, x = walk.firstColumn, units = walk.firstColumnUnits;
    // At unchanged width and with at most two source rows involved, the chroma summed per pixel is
    // averaged over the pair, and the separate pair walk is not needed.
    const bool wholeUnits = walk.scaleX == 4096 && (rows.rowWeight <= rows.remainder ||
                                                    rows.rowWeight - rows.remainder <= rows.scaleY);
    while (rest > 0) {
        units = std::min(units, rest);
        // General step: the pixel's luma, and its pair's chroma, blended by the coverage.
        const Sums sums = step.advance(units);
        uint8_t* pair = out + 4 * (x / 2);
        const uint64_t c = GetCoverage(coverage, x);
        // x ^ 1 is the other pixel of the pair, 4 for 5 and 5 for 4. Chroma belongs to both, so
        // its old weight is the sum of both coverages; a partner beyond the coverage row counts as
        // 0.
        const uint64_t p = (x ^ 1) < coverageWidth ? GetCoverage(coverage, x ^ 1) : 0;
        const uint64_t own = c << 11, shared = (c + p) << 11;
        out[2 * x] = uint8_t((sums.channel[0] + out[2 * x] * own) / (own + sums.weight));
        pair[1] = uint8_t((sums.channel[1] + pair[1] * shared) / (shared + sums.weight));
        pair[3] = uint8_t((sums.channel[2] + pair[3] * shared) / (shared + sums.weight));
        PutCoverage(coverage, x, (own + sums.weight) >> 11);
        rest -= units;
        ++x;
        units = std::min<int64_t>(rest, 4096);
        // Pair step: whole pairs of a full-height row are produced together, without the old pixels.
        if (rows.rowWeight != 2048 || x % 2 != 0 || rest < 8192) continue;
        // Taken from the current position, so that the pair walk and the advance calls below cover
        // the same stretch of source.
        RowStep::PairWalk pairs = step.startPairs();
        // A rest of 20000 units gives two pairs, and the remaining 3616 go back to the general
        // step.
        for (int64_t count = rest / 8192; count > 0; --count, x += 2, rest -= 8192) {
            const Sums even = step.advance(4096);
            const Sums odd = step.advance(4096);
            uint64_t u = 0, v = 0;
            if (wholeUnits) {
                // Two whole pixels weigh 2^24 together, and adding half of that rounds to nearest.
                u = (even.channel[1] + odd.channel[1] + kPixelUnits) >> 24;
                v = (even.channel[2] + odd.channel[2] + kPixelUnits) >> 24;
            } else {
                step.pairChroma(pairs, u, v);
            }
            uint8_t* to = out + 2 * x;
            to[0] = uint8_t((even.channel[0] + (kPixelUnits >> 1)) >> 23);
            to[1] = uint8_t(u);
            to[2] = uint8_t((odd.channel[0] + (kPixelUnits >> 1)) >> 23);
            to[3] = uint8_t(v);
            // Both pixels were replaced outright, so their coverage is set to full, not added to.
            PutCoverage(coverage, x, 4096);
            PutCoverage(coverage, x + 1, 4096);
        }
        units = std::min<int64_t>(rest, 4096);
    }
}

} // namespace

// Without a coverage image only palette destinations are served; with one, only the two colour
// formats, and its pixels must be two bytes each. Neither destination nor coverage dimensions are
// compared here, as MapRect clips to the smaller.
MapRectRoutine ChooseMapRect(const bmp_image* destination, const bmp_image* coverage,
                             const int32_t* sourceSize) {
    if (sourceSize != nullptr) return MapRectRoutine::None;
    if (coverage == nullptr)
        return destination->format == kFormatPalette8 ? MapRectRoutine::Palette : MapRectRoutine::None;
    if (coverage->bytes_per_pixel != 2) return MapRectRoutine::None;
    if (destination->format == kFormatRgbq) return MapRectRoutine::Rgbq;
    if (destination->format == kFormatYuy2) return MapRectRoutine::Yuy2;
    return MapRectRoutine::None;
}

void MapRect(bmp_image* destination, bmp_image* coverage, float dx0, float dy0, float dx1, float dy1,
             const bmp_image* source, const int32_t* sourceSize, float sx0, float sy0, float sx1, float sy1,
             int32_t flags) {
    const MapRectRoutine routine = ChooseMapRect(destination, coverage, sourceSize);
    if (routine == MapRectRoutine::None) return;

    // An interlaced source in field mode is read as the field: every second row, each field as
    // many rows as it has, its row k centred on frame row 2k (even) or 2k + 1 (odd).
    const uint8_t* sourceRows = source->pixels;
    int64_t sourceStep = source->stride;
    int64_t sourceRowCount = source->height;
    double top = sy0;
    float bottom = sy1;
    if ((flags & 2) != 0 && (source->field_flags & 2) != 0) {
        sourceStep *= 2;
        const double shift = (flags & 1) != 0 ? -0.25 : 0.25;
        // Halving puts the centre of frame row 2k at k + 0.25 and that of row 2k + 1 at k + 0.75;
        // the shift brings either to k + 0.5, the centre of field row k.
        top = double(sy0) * 0.5 + shift;
        bottom = float(double(sy1) * 0.5 + shift);
        if ((flags & 1) != 0) {
            sourceRows += source->stride;
            // Of 5 frame rows the odd field has 2 and the even field 3.
            sourceRowCount = source->height / 2;
        } else {
            sourceRowCount = (int64_t(source->height) + 1) / 2;
        }
    }
    // An empty source would give the clamps in RowStep an upper bound below the lower one.
    if (source->width <= 0 || sourceRowCount <= 0) return;

    // Both rectangles clipped in proportion: the extents stay as first formed while edges move.
    const int32_t boundWidth =
        coverage != nullptr ? std::min(coverage->width, destination->width) : destination->width;
    const int32_t boundHeight =
        coverage != nullptr ? std::min(coverage->height, destination->height) : destination->height;
    const double sourceWidth = source->width, sourceHeight = double(sourceRowCount);
    const float dw = dx1 - dx0, dh = dy1 - dy0, sw = sx1 - sx0, sh = float(double(bottom) - top);
    // Drawing source -10 to 90 onto 0 to 200 moves dx0 to 20. The source edges go first, because
    // they shift destination edges that are then clipped themselves.
    if (sx0 < 0) dx0 = float(dx0 - double(dw) * sx0 / sw), sx0 = 0;
    if (top < 0) dy0 = float(dy0 - double(dh) * top / sh), top = 0;
    if (sx1 > sourceWidth) dx1 = float(dx1 - (sx1 - sourceWidth) * dw / sw), sx1 = float(sourceWidth);
    if (bottom > sourceHeight)
        dy1 = float(dy1 - (bottom - sourceHeight) * dh / sh), bottom = float(sourceHeight);
    // Here the source edge follows: dx0 at -20 with the same extents moves sx0 on by 10. These
    // four steps keep the writes inside destination and coverage.
    if (dx0 < 0) sx0 = float(sx0 - double(sw) * dx0 / dw), dx0 = 0;
    if (dy0 < 0) top = top - double(sh) * dy0 / dh, dy0 = 0;
    if (dx1 > boundWidth) sx1 = float(sx1 - (dx1 - double(boundWidth)) * sw / dw), dx1 = float(boundWidth);
    if (dy1 > boundHeight)
        bottom = float(bottom - (dy1 - double(boundHeight)) * sh / dh), dy1 = float(boundHeight);

    int64_t x0f = 0, y0f = 0, x1f = 0, y1f = 0, s0x = 0, s1x = 0, s0y = 0, s1y = 0;
    if (!FixedPoint(dx0, 4096, x0f) || !FixedPoint(dy0, 2048, y0f) || !FixedPoint(dx1, 4096, x1f) ||
        !FixedPoint(dy1, 2048, y1f) || !FixedPoint(sx0, 4096, s0x) || !FixedPoint(sx1, 4096, s1x) ||
        !FixedPoint(top, 2048, s0y) || !FixedPoint(bottom, 2048, s1y))
        return;
    const int64_t widthUnits = x1f - x0f, heightUnits = y1f - y0f;
    if (widthUnits < 1 || heightUnits < 1 || x0f < 0 || y0f < 0) return;
    // Scales rounded up (by just under one), so that the walk never passes the last source pixel
    // the rectangle touches; one where the source extent is empty or reversed.
    const auto scaleOf = [](double quotient) {
        const double scale = std::trunc(quotient + 0.99999);
        return std::isfinite(scale) && scale >= 1 && scale < 2147483648.0 ? int64_t(scale) : int64_t(1);
    };
    // Reducing 300 columns to 100 gives 1365.33, rounded up to 1366; 300 columns then supply
    // 409800 units for the 409600 needed.
    const int64_t scaleX = scaleOf(double(widthUnits) * 4096 / double(s1x - s0x));
    const int64_t scaleY = scaleOf(double(heightUnits) * 2048 / double(s1y - s0y));
    const double sourceX = std::trunc(double(scaleX) * sx0), sourceY = std::trunc(double(scaleY) * top);
    // Written as a negated condition so that NaN is turned away too; the upper limit keeps the
    // casts within 64 bits.
    if (!(sourceX >= 0 && sourceY >= 0 && sourceX < 9.0e18 && sourceY < 9.0e18)) return;
    const int64_t sx = int64_t(sourceX), sy = int64_t(sourceY);

    Walk walk{};
    walk.sourceRows = sourceRows;
    walk.sourceStep = sourceStep;
    walk.sourceWidth = source->width;
    walk.sourceRowCount = sourceRowCount;
    walk.scaleX = scaleX;
    walk.scaleY = scaleY;
    walk.firstSourceColumn = sx / scaleX;
    // Between 1 and scaleX, never 0. With scaleX 8192 and sx0 1.5, sx is 12288, which gives column
    // 1 with 4096 units left.
    walk.xRem = scaleX - sx % scaleX;
    // A left edge at 1.5 leaves 2048 units of column 1, or fewer if the rectangle ends inside that
    // pixel.
    walk.firstColumnUnits = std::min(4096 - x0f % 4096, widthUnits);
    walk.widthUnits = widthUnits;
    walk.firstColumn = x0f / 4096;
    walk.routine = routine;

    int64_t row = y0f / 2048;
    // Even for rows whose parity equals flags bit 0, the ones drawn in field mode.
    int64_t parity = row ^ (flags & 1);
    int64_t remaining = heightUnits;
    RowWeights rows{sy / scaleY, std::min(2048 - y0f % 2048, heightUnits), scaleY - sy % scaleY, scaleY};
    for (;;) {
        // Rows of the other field are not drawn, but the stepping below still runs for them, so
        // the source position stays right.
        if ((flags & 2) == 0 || (parity & 1) == 0) {
            RowStep step(walk, rows);
            step.start();
            uint8_t* out = destination->pixels + row * destination->stride;
            uint8_t* weights = coverage != nullptr ? coverage->pixels + row * coverage->stride : nullptr;
            switch (routine) {
            case MapRectRoutine::Palette:
                PaletteRow(walk, step, out);
                break;
            case MapRectRoutine::Rgbq:
                RgbqRow(walk, step, out, weights);
                break;
            default:
                Yuy2Row(walk, step, rows, out, weights, coverage->width);
                break;
            }
        }
        remaining -= rows.rowWeight;
        // Leaving before row is advanced keeps it from passing the last row of the rectangle.
        if (remaining <= 0) break;
        // Remainder 500 less 2048 is -1548; adding scaleY 1000 twice gives 452 and moves two
        // source rows on, just where forEach stopped.
        rows.remainder -= rows.rowWeight;
        while (rows.remainder < 1) rows.remainder += scaleY, ++rows.row;
        ++row;
        ++parity;
        rows.rowWeight = std::min<int64_t>(remaining, 2048);
    }
}

} // namespace zephrel
