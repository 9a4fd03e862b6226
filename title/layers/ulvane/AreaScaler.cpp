// Ulvane's row-streaming area scaler: separable alpha-weighted box reduction and linear enlargement.
#include "title/layers/ulvane/AreaScaler.h"

#include "title/layers/ulvane/LayerOperations.h"
#include "title/layers/ulvane/PixelLayer.h"
#include "title/layers/ulvane/PixelRoutines.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ulvane {

// The work is done in integers so rounding cannot build up along the table: a reduction hands the
// unused part of a split source pixel on as carry, an enlargement keeps its position as a fraction
// of n. The weights of an entry add up to 1 apart from rounding of the doubles.
WeightTable BuildWeights(int32_t source, int32_t destination) {
    const int64_t a = source;
    const int64_t n = destination;
    WeightTable table;
    table.entries.resize(size_t(n));
    // Equal sizes take this branch too and give first 1, whole 0, last 0 and advance 1, which is a
    // plain copy.
    if (a >= n) {
        table.header = double(n) / double(a);
        int64_t carry = 0;
        // Reducing 5 to 2 gives header 0.4. The first entry is 0.4 + 1 × 0.4 + 0.2 with advance 2
        // and carry 1; the second starts on the rest of that shared pixel, 0.2 + 2 × 0.4 + 0, with
        // advance 3. The advances add up to the 5 source pixels.
        for (WeightEntry& e : table.entries) {
            e.whole = int32_t((a + carry - n) / n);
            e.advance = e.whole + 1;
            e.first = double(n - carry) / double(a);
            carry = a + carry - n * (e.whole + 1);
            e.last = double(carry) / double(a);
        }
        return table;
    }
    // c / n is the weight of the right-hand neighbour and d / n that of the left, with c + d = n
    // throughout. The negative start lines up the centres of the two pictures. Enlarging 2 to 4
    // starts at c = -1 and yields p0, 0.75 p0 + 0.25 p1, 0.25 p0 + 0.75 p1, p1.
    int64_t c = (a - n) / 2;
    int64_t d = n - c;
    int64_t passed = 0;
    for (WeightEntry& e : table.entries) {
        // Before the first source centre, and once the last source pixel is reached, there is no
        // second neighbour to blend with, so the edge pixel counts alone.
        if (c < 1 || passed == a - 1) {
            e = {-1, 0, 1.0, 0.0};
        } else {
            e = {0, 0, double(d) / double(n), double(c) / double(n)};
        }
        c += a;
        d -= a;
        // The step belongs to the entry just written, because advance takes effect after its pixel
        // has been computed. It has to follow the assignments above, which reset advance to 0.
        if (c >= n) {
            c -= n;
            d += n;
            e.advance = 1;
            ++passed;
        }
    }
    return table;
}

AreaScaler* CreateScaler(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                         int32_t destinationHeight, FinalRounding rounding) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return nullptr;
    AreaScaler* scaler = new (std::nothrow) AreaScaler;
    if (scaler == nullptr) return nullptr;
    try {
        scaler->columns = BuildWeights(sourceWidth, destinationWidth);
        scaler->rows = BuildWeights(sourceHeight, destinationHeight);
        // Starting at 0 absorbs the -1 entries of an enlargement, so the ring has at least two
        // slots, enough for a blend of two rows.
        int32_t largest = 0;
        for (const WeightEntry& e : scaler->rows.entries) largest = std::max(largest, e.whole);
        scaler->ring.assign(size_t(2 + largest), std::vector<uint32_t>(size_t(sourceWidth), 0u));
        scaler->used.assign(scaler->ring.size() + 1, nullptr);
    } catch (const std::bad_alloc&) {
        delete scaler; // the half-built record goes with everything it holds
        return nullptr;
    }
    scaler->sourceWidth = sourceWidth;
    scaler->sourceHeight = sourceHeight;
    scaler->destinationWidth = destinationWidth;
    scaler->destinationHeight = destinationHeight;
    scaler->rowBytes = sourceWidth * 4;
    scaler->windowWidth = destinationWidth;
    scaler->rounding = rounding;
    // Set last, once the tables and buffers exist; ScaleRow and ScalerInputRow refuse a record
    // without it.
    scaler->valid = 1;
    return scaler;
}

bool DestroyScaler(AreaScaler* scaler) {
    if (scaler == nullptr) return false;
    delete scaler;
    return true;
}

bool SetScalerWindow(AreaScaler* scaler, int32_t x, int32_t y, int32_t width) {
    // The sum is taken in 64 bits so that a large x + width cannot wrap past the test. y may equal
    // the height: the window then holds no rows and the next ScaleRow returns false.
    if (scaler == nullptr || x < 0 || y < 0 || int64_t(x) + width > scaler->destinationWidth ||
        y > scaler->destinationHeight)
        return false;
    scaler->nextRow = y;
    scaler->windowX = x;
    scaler->windowWidth = width;
    // Old pixels stay in the ring, but with both counters at 0 the slots are refilled before they
    // are read. The caller has to start feeding again at the first source row of the new window.
    scaler->buffered = 0;
    scaler->ringStart = 0;
    return true;
}

uint32_t* ScalerInputRow(AreaScaler* scaler) {
    if (scaler == nullptr || scaler->valid == 0) return nullptr;
    // The slot moves as ScaleRow changes ringStart and buffered, so ask for the pointer again
    // after each call instead of keeping it.
    const size_t slot = size_t(scaler->ringStart + scaler->buffered) % scaler->ring.size();
    return scaler->ring[slot].data();
}

namespace {

// The weights of a footprint along one axis; the count of pixels that count.
int32_t AxisWeights(const WeightEntry& e, double header, double* weights) {
    // An entry with whole -1 has a single weight. Otherwise a zero last is left out, so that no
    // pixel beyond the footprint is read.
    if (e.whole < 0) {
        weights[0] = 1.0;
        return 1;
    }
    int32_t count = 0;
    weights[count++] = e.first;
    for (int32_t i = 0; i < e.whole; ++i) weights[count++] = header;
    if (e.last != 0) weights[count++] = e.last;
    return count;
}

// What truncation forgives of a sum that falls just short of a whole number. The weights of a
// footprint add up to 1 only within the rounding of double sums, so an opaque footprint sums to
// 254.99999999999997 and a uniform colour to c × (1 − 1e-16): truncated bare they would lose a level.
// The slack is far above that rounding and far below the steps of 1 / (source width × height) by
// which a true sum can fall short of a whole number for pictures up to ten million pixels, so 127.5
// still truncates to 127.
constexpr double kTruncationSlack = 1e-7;

// The clamp matters for colours, which are divided by an alpha already rounded. Equal parts of
// opaque full red and a transparent pixel give alpha 127.5, truncated to 127, and red 32512.5 /
// 127 = 256.004, which has to become 255.
uint32_t ToByte(double value, FinalRounding rounding) {
    const double whole =
        rounding == FinalRounding::Truncate ? std::trunc(value + kTruncationSlack) : std::nearbyint(value);
    return whole <= 0 ? 0u : whole >= 255 ? 255u : uint32_t(whole);
}

void ComputeRow(uint32_t* destination, const AreaScaler& s, int32_t rowCount) {
    const WeightEntry& r = s.rows.entries[size_t(s.nextRow)];
    std::vector<double> rowWeights(size_t(std::max(r.whole, 0)) + 2);
    // More rows may be on hand than have weights: reducing 4 to 2 with rows passed directly, the
    // third row triggers the output but belongs to the next footprint.
    const int32_t rows = std::min(AxisWeights(r, s.rows.header, rowWeights.data()), rowCount);
    std::vector<double> columnWeights(size_t(s.sourceWidth) + 2);
    // Counts from the start of the supplied rows and not from windowX, so those rows must begin at
    // the source column where the window's first footprint starts.
    int64_t position = 0;
    for (int32_t j = 0; j < s.windowWidth; ++j) {
        const WeightEntry& c = s.columns.entries[size_t(s.windowX + j)];
        const int32_t columns = AxisWeights(c, s.columns.header, columnWeights.data());
        double weight = 0;
        double blue = 0;
        double green = 0;
        double red = 0;
        double others = 0; // the weights of every pixel but the last summed
        for (int32_t y = 0; y < rows; ++y) {
            const uint32_t* row = s.used[size_t(y)] + position;
            for (int32_t x = 0; x < columns; ++x) {
                const bool last = y == rows - 1 && x == columns - 1;
                // The last pixel takes whatever is left of 1, so the weights used add up to 1
                // however the products were rounded.
                const double w = last ? 1.0 - others : rowWeights[size_t(y)] * columnWeights[size_t(x)];
                others += w;
                const uint32_t p = row[x];
                // Colours are weighted by alpha as well as area, so the colour stored in a
                // transparent pixel does not bleed into its neighbours. Dividing by the resulting
                // alpha below undoes this, and the zero case is split off to avoid dividing by 0.
                const double wa = w * double(p >> 24);
                weight += wa;
                blue += wa * double(p & 0xFF);
                green += wa * double((p >> 8) & 0xFF);
                red += wa * double((p >> 16) & 0xFF);
            }
        }
        const uint32_t alpha = ToByte(weight, s.rounding);
        if (alpha == 0) {
            destination[j] = 0;
        } else {
            const double inverse = 1.0 / double(alpha);
            destination[j] = alpha << 24 | ToByte(red * inverse, s.rounding) << 16 |
                             ToByte(green * inverse, s.rounding) << 8 | ToByte(blue * inverse, s.rounding);
        }
        position += c.advance;
    }
}

} // namespace

// Each call either takes in a source row or writes a destination row. If wantsRow is 0 after an
// output, the current source row is still needed and must be offered again. The two forms place
// rows in the ring differently, so keep to one form until SetScalerWindow resets the counters.
bool ScaleRow(uint32_t* destination, const uint32_t* source, AreaScaler* scaler) {
    if (scaler == nullptr || scaler->valid == 0 || destination == nullptr) return false;
    AreaScaler& s = *scaler;
    s.produced = 0;
    s.wantsRow = 0;
    if (s.nextRow >= s.destinationHeight) return false;
    const WeightEntry& e = s.rows.entries[size_t(s.nextRow)];
    const int32_t slots = int32_t(s.ring.size());
    int32_t rowCount = 0;
    if (source != nullptr) {
        const bool lastRow = s.nextRow == s.destinationHeight - 1;
        // Rows are stored until the one in hand follows the whole part of the footprint. The last
        // destination row has no source row after it, so it is finished with the final row in hand
        // instead of waiting for another.
        if (s.buffered < e.whole + 1 && !(s.buffered == e.whole && lastRow)) {
            uint32_t* slot = s.ring[size_t(s.buffered)].data();
            // A caller may have written straight into this slot, in which case there is nothing to
            // copy.
            if (slot != source) std::copy(source, source + s.sourceWidth, slot);
            ++s.buffered;
            s.wantsRow = 1;
            return true;
        }
        for (int32_t i = 0; i < s.buffered; ++i) s.used[size_t(i)] = s.ring[size_t(i)].data();
        s.used[size_t(s.buffered)] = source;
        rowCount = s.buffered + 1;
    } else {
        // Here buffered counts the rows before the one just written at ScalerInputRow, so buffered
        // + 1 rows are available. Reducing 5 to 2, the first output needs 3 rows: two calls ask
        // for more and the third writes.
        const int32_t needed = e.whole + 1 + (e.last != 0 ? 1 : 0);
        if (s.buffered + 1 < needed) {
            ++s.buffered;
            s.wantsRow = 1;
            return true;
        }
        rowCount = s.buffered + 1;
        for (int32_t i = 0; i < rowCount; ++i)
            s.used[size_t(i)] = s.ring[size_t((s.ringStart + i) % slots)].data();
        // Moving the start drops the finished rows without copying. A source row shared with the
        // next footprint becomes its first row.
        s.ringStart = (s.ringStart + e.advance) % slots;
    }
    s.produced = 1;
    s.buffered -= e.advance;
    // Below zero means that the row in hand was used up as well, so the count returns to 0 and a
    // fresh row is requested.
    if (s.buffered < 0) {
        s.buffered += 1;
        s.wantsRow = 1;
    }
    ComputeRow(destination, s, rowCount);
    ++s.nextRow;
    if (s.nextRow >= s.destinationHeight) s.wantsRow = 0;
    return true;
}

namespace {

int32_t AdvanceSum(const WeightTable& table, int64_t k) {
    // Clamping lets a rectangle reach outside the destination: edges beyond the table count as its
    // start or end.
    const size_t end = size_t(std::clamp<int64_t>(k, 0, int64_t(table.entries.size())));
    int32_t sum = 0;
    for (size_t i = 0; i < end; ++i) sum += table.entries[i].advance;
    return sum;
}

} // namespace

bool MapScalerRect(const AreaScaler* scaler, LayerRect* rect) {
    if (scaler == nullptr || rect == nullptr) return false;
    const LayerRect in = *rect;
    // The advances before an edge give the source pixel where that footprint starts. The extra 1
    // in the sizes takes in the pixel shared with the next footprint: for 5 to 2, destination
    // pixel 0 maps to 2 + 1 = 3 source pixels.
    const int32_t x = AdvanceSum(scaler->columns, in.x);
    const int32_t y = AdvanceSum(scaler->rows, in.y);
    *rect = {x, y, AdvanceSum(scaler->columns, int64_t(in.x) + in.width) - x + 1,
             AdvanceSum(scaler->rows, int64_t(in.y) + in.height) - y + 1};
    return true;
}

namespace {

bool SameRect(const LayerRect& a, const LayerRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Fills a ring slot from row `y` of the source access (cleared when that row does not exist).
void FillSlot(uint32_t* slot, int32_t width, const LayerAccess& from, bool haveSource, int32_t y) {
    const bool exists = haveSource && y >= from.y && y < from.y + from.height;
    const uint32_t* row =
        exists ? reinterpret_cast<const uint32_t*>(from.address + int64_t(y - from.y) * from.stride)
               : nullptr;
    CopySegment(slot, 0, width, row, from.x, from.width, Routines().CopyPixels, Routines().ClearPixels);
}

bool StreamRows(const LayerAccess& to, const LayerAccess& from, bool haveSource, AreaScaler* scaler) {
    const int32_t end = to.y + to.height;
    int32_t y = to.y;
    int32_t sourceRow = 0;
    FillSlot(ScalerInputRow(scaler), scaler->sourceWidth, from, haveSource, sourceRow);
    // One call can both write a row and ask for the next, so the two flags are tested separately.
    // When neither is set the scaler has run out of rows, and the loop ends with a false result.
    while (y < end) {
        ScaleRow(reinterpret_cast<uint32_t*>(to.address + int64_t(y - to.y) * to.stride), nullptr, scaler);
        if (scaler->wantsRow != 0)
            FillSlot(ScalerInputRow(scaler), scaler->sourceWidth, from, haveSource, ++sourceRow);
        else if (scaler->produced == 0)
            break;
        if (scaler->produced != 0) ++y;
    }
    return y == end;
}

} // namespace

bool ScaleLayer(Lumaret::StubLayer* destination, Lumaret::StubLayer* source, bool notify,
                FinalRounding rounding) {
    if (destination == nullptr || source == nullptr) return false;
    LayerRect dBounds;
    LayerRect sBounds;
    LayerRect dValid;
    LayerRect sValid;
    if (!Interface(destination)->GetBounds(&dBounds) || !Interface(source)->GetBounds(&sBounds) ||
        !Interface(destination)->GetValidRect(&dValid) || !Interface(source)->GetValidRect(&sValid))
        return false;
    if (SameRect(dValid, sValid))
        return CopyLayer(destination, source, Routines().CopyPixels, Routines().ClearPixels, notify);
    AreaScaler* scaler = CreateScaler(sBounds.width, sBounds.height, dBounds.width, dBounds.height, rounding);
    if (scaler == nullptr) return false;
    LayerRect mapped = dValid;
    bool done = SetScalerWindow(scaler, dValid.x, dValid.y, dValid.width) && MapScalerRect(scaler, &mapped);
    Lumaret::StubLayer* rows = done ? CreateClipped(source) : nullptr;
    if (rows != nullptr) {
        Interface(rows)->SetClipRect(&mapped);
        LayerAccess to;
        LayerAccess from;
        done = BeginWholeAccess(&to, destination) != 0;
        if (done) {
            // A source that cannot be accessed is not a failure: FillSlot then clears each row and
            // the destination becomes transparent.
            const bool haveSource = BeginWholeAccess(&from, rows) != 0;
            done = StreamRows(to, from, haveSource, scaler);
            if (done && notify) {
                const LayerRect granted{to.x, to.y, to.width, to.height};
                Interface(destination)->NotifyChanged(&granted);
            }
            if (haveSource) EndAccess(&from);
            EndAccess(&to);
        }
        Release(rows);
    } else {
        done = false;
    }
    DestroyScaler(scaler);
    return done;
}

} // namespace ulvane
