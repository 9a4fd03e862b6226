// Checks of compressed audio formats, and palettes for 8-bit pictures: the host's palette builder (a
// histogram of 5-5-5 colours split by median cut), the 32,768-entry lookup table from each 5-5-5 colour to
// its nearest palette entry, and the mapping of 32-bit pixels through it.
#include "outside/host/Ivrane.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace host {

namespace {

// Reduces 32-bit pictures to 8-bit ones by way of 5-5-5 colour cells. PalBuilderAdd counts pixels
// per cell in a block held by reference; PalBuilderMakePalette splits the occupied cells into
// boxes, averages each box into an entry and has MakePalLookup fill the caller's table, which
// PalMap32To8 then reads. Counting and mapping both pack colours with Cell, so a pixel lands on
// the slot computed for its own cell. Histogram and palette are separate references, each with its
// own dispose call. ValidateAcmFormat shares nothing with the rest.
constexpr int32_t kCells = 32768;

// A 5-bit channel widened to 8 bits by repeating its top bits.
int32_t Widen(int32_t five) {
    // Repeating the top bits reaches both ends of the range: 0 stays 0, 16 becomes 132 and 31
    // becomes 255, where a plain shift would stop at 248.
    return (five << 3) | (five >> 2);
}

int32_t Cell(const uint8_t* bgra) {
    // Alpha plays no part. Blue 255, green 128, red 8 gives 1 << 10 | 16 << 5 | 31 = 1567.
    return (bgra[2] >> 3) << 10 | (bgra[1] >> 3) << 5 | (bgra[0] >> 3);
}

int32_t Channel(int32_t cell, int32_t channel) {
    // The channel numbers follow the byte order of palette entries, so one index serves both a
    // cell and an entry.
    return (cell >> (10 - 5 * channel)) & 31; // 0 red, 1 green, 2 blue
}

// A box of the colour cube: the cells of the histogram it holds.
struct Box {
    std::vector<int32_t> cells;
    // The sum of the pixel counts of its cells, in 64 bits because each count alone may fill 32.
    uint64_t weight = 0;
};

} // namespace

bool ValidateAcmFormat(const uint8_t* format, int32_t size) {
    // The fixed fields end at byte 18, so this check must precede the reads below.
    if (format == nullptr || size < 18) return false;
    const auto le16 = [format](int32_t at) { return uint32_t(format[at] | format[at + 1] << 8); };
    const auto le32 = [&](int32_t at) { return le16(at) | le16(at + 2) << 16; };
    // The 16-bit field at 16 counts the extra bytes after the fixed part: with 32 of them the
    // block must have at least 50.
    return le16(0) != 0 && le16(2) >= 1 && le16(2) <= 8 && le32(4) != 0 && le32(8) != 0 && le16(12) != 0 &&
           18 + int64_t(le16(16)) <= size;
}

void MakePalLookup(const uint8_t* palette, int32_t count, uint8_t* lookup) {
    if (lookup == nullptr) return;
    if (palette == nullptr || count <= 0) {
        // Without a palette the table is still defined: each colour maps to index 0.
        std::memset(lookup, 0, kCells);
        return;
    }
    // An index has to fit the table's single byte.
    count = std::min(count, 256);
    for (int32_t cell = 0; cell < kCells; ++cell) {
        const int32_t r = Widen(Channel(cell, 0));
        const int32_t g = Widen(Channel(cell, 1));
        const int32_t b = Widen(Channel(cell, 2));
        int32_t best = 0;
        int32_t bestDistance = INT32_MAX;
        for (int32_t n = 0; n < count; ++n) {
            const uint8_t* entry = palette + 4 * n;
            const int32_t dr = r - entry[0];
            const int32_t dg = g - entry[1];
            const int32_t db = b - entry[2];
            const int32_t distance = dr * dr + dg * dg + db * db;
            // The strict comparison gives equally near entries to the lowest index, so a repeated
            // colour later in the palette is not chosen.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = n;
            }
        }
        lookup[cell] = uint8_t(best);
    }
}

uint32_t PalBuilderNew() {
    const uint32_t builder = MqNewRef(int32_t(kCells * sizeof(uint32_t)));
    if (void* counts = builder != 0 ? MqRefAddress(builder) : nullptr) std::memset(counts, 0, kCells * 4);
    return builder;
}

int32_t PalBuilderAdd(uint32_t builder, const void* pixels, int32_t rowBytes, int32_t width, int32_t height) {
    auto* counts = static_cast<uint32_t*>(MqRefAddress(builder));
    // The exact size tells a builder from other references: a palette block has at most 1,024
    // bytes, a histogram 131,072.
    if (counts == nullptr || MqRefSize(builder) != int32_t(kCells * 4) || pixels == nullptr || width <= 0 ||
        height <= 0)
        return -1;
    const auto* row = static_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y, row += rowBytes)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t& count = counts[Cell(row + 4 * x)];
            // The count stops at its maximum; wrapping to 0 would make a very common colour look
            // absent.
            if (count != UINT32_MAX) ++count;
        }
    return 0;
}

uint32_t PalBuilderMakePalette(uint32_t builder, uint8_t* lookup, int32_t colours) {
    const auto* counts = static_cast<const uint32_t*>(MqRefAddress(builder));
    if (counts == nullptr || MqRefSize(builder) != int32_t(kCells * 4) || colours <= 0 || colours > 256)
        return 0;
    std::vector<Box> boxes(1);
    for (int32_t cell = 0; cell < kCells; ++cell)
        if (counts[cell] != 0) {
            // Empty cells stay out, so a box has weight 0 only when no pixel was ever counted.
            boxes[0].cells.push_back(cell);
            boxes[0].weight += counts[cell];
        }
    // Median cut: the heaviest box that still holds two cells is split along its widest channel at the
    // weighted median, until there are as many boxes as colours.
    while (int32_t(boxes.size()) < colours) {
        Box* widest = nullptr;
        for (Box& box : boxes)
            if (box.cells.size() > 1 && (widest == nullptr || box.weight > widest->weight)) widest = &box;
        // Fewer occupied cells than colours: no box can be split further, and the entries left
        // over stay zero.
        if (widest == nullptr) break;
        std::array<int32_t, 3> low = {31, 31, 31};
        std::array<int32_t, 3> high = {0, 0, 0};
        for (const int32_t cell : widest->cells)
            for (int32_t c = 0; c < 3; ++c) {
                low[size_t(c)] = std::min(low[size_t(c)], Channel(cell, c));
                high[size_t(c)] = std::max(high[size_t(c)], Channel(cell, c));
            }
        int32_t axis = 0;
        // On equal spreads the earlier channel wins: red, then green, then blue.
        for (int32_t c = 1; c < 3; ++c)
            if (high[size_t(c)] - low[size_t(c)] > high[size_t(axis)] - low[size_t(axis)]) axis = c;
        std::vector<int32_t> cells = std::move(widest->cells);
        std::sort(cells.begin(), cells.end(), [axis](int32_t a, int32_t b) {
            // The cell number breaks ties, so the same histogram gives the same split each time.
            return Channel(a, axis) != Channel(b, axis) ? Channel(a, axis) < Channel(b, axis) : a < b;
        });
        uint64_t half = 0;
        size_t split = 0;
        // Cells join the lower part while it holds at most half the weight, and the last cell is
        // left for the upper. Counts 2, 2, 2, 2 split after two cells; counts 5, 1, 1, 1 stop at
        // once with split 0.
        while (split + 1 < cells.size() && (half + counts[cells[split]]) * 2 <= widest->weight)
            half += counts[cells[split++]];
        // A heavy first cell leaves split at 0; at least one cell must go to the lower part, or
        // the box would not shrink and the loop could repeat without end.
        split = std::max<size_t>(split, 1);
        Box upper;
        upper.cells.assign(cells.begin() + std::ptrdiff_t(split), cells.end());
        cells.resize(split);
        widest->cells = std::move(cells);
        widest->weight = 0;
        for (const int32_t cell : widest->cells) widest->weight += counts[cell];
        for (const int32_t cell : upper.cells) upper.weight += counts[cell];
        // Appending may move the boxes in memory and invalidate `widest`, so it comes after the
        // last use of that pointer.
        boxes.push_back(std::move(upper));
    }
    const uint32_t palette = MqNewRef(colours * 4);
    auto* entries = static_cast<uint8_t*>(palette != 0 ? MqRefAddress(palette) : nullptr);
    if (entries == nullptr) return 0;
    std::memset(entries, 0, size_t(colours) * 4);
    // The weight test keeps an empty histogram from dividing by zero; its palette is all zeros.
    for (size_t n = 0; n < boxes.size() && boxes[n].weight > 0; ++n)
        for (int32_t c = 0; c < 3; ++c) {
            uint64_t sum = 0;
            for (const int32_t cell : boxes[n].cells) sum += uint64_t(Widen(Channel(cell, c))) * counts[cell];
            // The mean is weighted by pixel count and rounded: one pixel of 0 and three of 255
            // give (765 + 2) / 4 = 191.
            entries[4 * n + size_t(c)] = uint8_t((sum + boxes[n].weight / 2) / boxes[n].weight);
        }
    // A null lookup is accepted here: MakePalLookup returns at once and the palette is still
    // handed out.
    MakePalLookup(entries, colours, lookup);
    return palette;
}

void PalBuilderDispose(uint32_t builder) {
    if (builder != 0) MqDisposeRef(builder);
}

void PaletteDispose(uint32_t palette) {
    if (palette != 0) MqDisposeRef(palette);
}

void PalMap32To8(const void* source, int32_t sourceRowBytes, void* destination, int32_t destinationRowBytes,
                 int32_t width, int32_t height, const uint8_t* lookup) {
    if (source == nullptr || destination == nullptr || lookup == nullptr) return;
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    // Cell yields at most 32,767, so a full-sized table is never read past its end.
    for (int32_t y = 0; y < height; ++y, in += sourceRowBytes, out += destinationRowBytes)
        for (int32_t x = 0; x < width; ++x) out[x] = lookup[Cell(in + 4 * x)];
}

} // namespace host
