// Standard colour tables and the kind step with its bitmap-information block.
#include "foundation/toolbox/StandardTables.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/LittleEndian.h"
#include "foundation/toolbox/MemoryManager.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kEntriesOffset = offsetof(ColorTable, ctTable);
// The kind sits inside a plain byte array, so TableKind and GiveTableKind move it with memcpy at
// this offset rather than through a typed field.
constexpr size_t kKindOffset = offsetof(ColorTable, reservedBytes) + 4;
constexpr int32_t kInfoHeaderBytes = 40;

} // namespace

uint8_t elvast::toolbox::RampValue(int32_t i, int32_t n, bool inverted) {
    // The division truncates and inversion comes after it: for n = 3 the ramp is 0, 127, 255 and
    // the inverted one 255, 128, 0. A ramp of one has no step to divide by and gets 0, or 255
    // inverted.
    const int32_t v = n > 1 ? i * 255 / (n - 1) : 0;
    return uint8_t(inverted ? 255 - v : v);
}

CTabHandle elvast::toolbox::MakePlaneTable(int32_t n, const uint8_t* red, const uint8_t* green,
                                           const uint8_t* blue, int32_t seed) {
    // ctSize holds the count less one in 16 signed bits, so 32768 entries (ctSize 32767) is the
    // most it can describe.
    if (n < 1 || n > 32768) return nullptr;
    auto table = reinterpret_cast<CTabHandle>(NewHandleClear(Size(kEntriesOffset + 8 * size_t(n))));
    if (table == nullptr) return nullptr;
    (*table)->ctSeed = seed;
    (*table)->ctSize = int16_t(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        // Multiplying by 257 repeats the byte in both halves, 0x80 giving 0x8080, so the shift by
        // 8 in GiveTableKind gets the same byte back.
        const ColorEntry entry{
            int16_t(i), RGBColor{uint16_t(red[i] * 257), uint16_t(green[i] * 257), uint16_t(blue[i] * 257)}};
        std::memcpy(reinterpret_cast<uint8_t*>(*table) + kEntriesOffset + 8 * size_t(i), &entry,
                    sizeof entry);
    }
    return table;
}

CTabHandle elvast::toolbox::MakeGrayRamp(int32_t n, bool inverted) {
    if (n < 1 || n > 32768) return nullptr;
    std::vector<uint8_t> plane(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) plane[size_t(i)] = RampValue(i, n, inverted);
    return MakePlaneTable(n, plane.data(), plane.data(), plane.data(), n + 500);
}

CTabHandle elvast::toolbox::MakeRampCube(int32_t n) {
    // The largest cube that passes has 32 levels, as 32 x 32 x 32 is exactly 32768.
    if (n < 1 || int64_t(n) * n * n > 32768) return nullptr;
    const int32_t count = n * n * n;
    const auto cells = static_cast<size_t>(count);
    std::vector<uint8_t> red(cells), green(cells), blue(cells);
    for (int32_t b = 0; b < n; ++b)
        for (int32_t g = 0; g < n; ++g)
            for (int32_t r = 0; r < n; ++r) {
                // Red varies fastest and blue slowest: with n = 6, the levels r 1, g 2, b 3 land
                // at 1 + 12 + 108 = 121.
                const size_t at = size_t(r + g * n + b * n * n);
                red[at] = RampValue(r, n);
                green[at] = RampValue(g, n);
                blue[at] = RampValue(b, n);
            }
    return MakePlaneTable(count, red.data(), green.data(), blue.data(), n + 800);
}

// A null table answers 0, the same as a table without a kind.
int16_t elvast::toolbox::TableKind(CTabHandle table) {
    int16_t kind = 0;
    if (table != nullptr)
        std::memcpy(&kind, reinterpret_cast<const uint8_t*>(*table) + kKindOffset, sizeof kind);
    return kind;
}

void elvast::toolbox::GiveTableKind(CTabHandle table, int16_t kind) {
    if (table == nullptr) return;
    std::memcpy(reinterpret_cast<uint8_t*>(*table) + kKindOffset, &kind, sizeof kind);
    if (kind < 1 || kind > 3) {
        if ((*table)->reservedHandle != nullptr) DisposeHandle((*table)->reservedHandle);
        (*table)->reservedHandle = nullptr;
        return;
    }
    const int32_t entries = (*table)->ctSize + 1;
    // At least four slots are reserved: 2 entries give 40 + 16 = 56 bytes, 16 entries give 40 + 64
    // = 104.
    const int32_t slots = entries > 4 ? entries : 4;
    const Size bytes = kInfoHeaderBytes + 4 * slots;
    // A block that is already large enough is kept and refilled; a smaller one is replaced without
    // copying, since the header fields and colours are written again below.
    if ((*table)->reservedHandle == nullptr || GetHandleSize((*table)->reservedHandle) < bytes) {
        if ((*table)->reservedHandle != nullptr) DisposeHandle((*table)->reservedHandle);
        (*table)->reservedHandle = NewHandleClear(bytes);
        if ((*table)->reservedHandle == nullptr) return;
    }
    // The address is taken only now because the step above may have replaced the block. Width,
    // height, bit count and image size (offsets 4, 8, 14 and 20) are not written here, so they are
    // zero in a new block and unchanged in a kept one.
    auto* block = reinterpret_cast<uint8_t*>(*(*table)->reservedHandle);
    elvast::toolbox::PutField32(block, kInfoHeaderBytes); // biSize
    elvast::toolbox::PutField16(block + 12, 1);           // biPlanes
    elvast::toolbox::PutField32(block + 16, 0);           // biCompression: plain pixels
    elvast::toolbox::PutField32(block + 24, 0);           // biXPelsPerMeter
    elvast::toolbox::PutField32(block + 28, 0);           // biYPelsPerMeter
    const bool indexed = gbits_per_pixel <= 8;
    elvast::toolbox::PutField32(block + 32, indexed ? uint32_t(entries) : 0); // biClrUsed
    elvast::toolbox::PutField32(block + 36, indexed ? uint32_t(entries) : 0); // biClrImportant
    uint8_t* list = block + kInfoHeaderBytes;
    for (int32_t i = 0; i < entries; ++i) {
        const ColorEntry entry = TableEntry(table, i);
        // The entry's value, not its position, picks the slot. Indices take two bytes instead of
        // four, so the same space holds twice as many: with 16 slots, values up to 31 fit when
        // indexed and up to 15 otherwise.
        if (entry.value < 0 || entry.value >= (indexed ? 2 * slots : slots)) continue;
        const uint8_t red = uint8_t(entry.rgb.red >> 8), green = uint8_t(entry.rgb.green >> 8),
                      blue = uint8_t(entry.rgb.blue >> 8);
        if (indexed) {
            // The colour is packed with red in the lowest byte, the reverse of the blue-first
            // slots below. A failed lookup stores index 0.
            const uint32_t index = gdi::GetNearestPaletteIndex(
                gcurrent_palette, uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16);
            elvast::toolbox::PutField16(list + 2 * size_t(entry.value),
                                        uint16_t(index == gdi::kClrInvalid ? 0 : index));
        } else {
            uint8_t* slot = list + 4 * size_t(entry.value);
            slot[0] = blue;
            slot[1] = green;
            slot[2] = red;
            slot[3] = 0;
        }
    }
    (*table)->ctSeed = 0;
}
