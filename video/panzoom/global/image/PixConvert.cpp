// Pixel conversions in integer arithmetic (full-range luma, chroma of each pair's average centred on
// 128; all shifts of signed values round toward minus infinity), the routine table, and the
// dispatch of copies, conversions and the convert-and-scale entry.
#include "video/panzoom/global/image/PixConvert.h"

#include "outside/win32/Cpuid.h"
#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/image/PixScale.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace morvith {

namespace {

// Null selects the host's processor. The object is not owned here and must stay alive for as long
// as PixInit may ask it.
std::atomic<const win32::CpuidSource*> g_cpuidSource{nullptr};
// Read without a lock by every copy and conversion, so PixInit has to finish before any of them
// starts.
PixRoutines g_routines;

uint8_t Clamp(int32_t value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

uint8_t Luma(int32_t r, int32_t g, int32_t b) {
    // The weights add up to 16384, and the shifts by 9 and 5 divide by that; 16 is half of the
    // last divisor and rounds. White gives 2439 + 4789 + 930 + 16 = 8174, and 8174 >> 5 is 255.
    // Shifting each channel separately is part of the exact result, so merging the shifts would
    // change some bytes.
    return Clamp((((r * 4899) >> 9) + ((g * 9617) >> 9) + ((b * 1868) >> 9) + 16) >> 5);
}

// The chroma of one pair from the sums of its two pixels' weighted channels.
uint8_t Chroma(int32_t sum) {
    // The shift by 15 removes the 14-bit weight scale and halves the two-pixel sum; 16384 rounds.
    // Two pure blue pixels sum to 4273290, which gives 130 + 128 = 258, clipped to 255.
    return Clamp(((sum + 16384) >> 15) + 128);
}

// The weights here and in VSum each add up to 0, so any grey gives a sum of 0 and a chroma of
// exactly 128.
int32_t USum(const uint8_t* bgr) {
    return -2828 * bgr[2] - 5551 * bgr[1] + 8379 * bgr[0];
}
int32_t VSum(const uint8_t* bgr) {
    return 8380 * bgr[2] - 7017 * bgr[1] - 1363 * bgr[0];
}

// Rows of B-G-R pixels `step` bytes apart into YUY2 pairs; the last pixel of an odd row pairs with
// itself for its chroma and leaves the pair's second luma byte 0.
template <int step>
void RgbRowsToYuy2(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                   const uint8_t* source, int32_t sourceStride) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = RowAt(source, sourceStride, y);
        uint8_t* out = RowAt(target, targetStride, y);
        // Each step writes 4 bytes for two pixels, so an odd width still fills a whole last pair:
        // 5 pixels need 12 target bytes.
        for (int32_t x = 0; x < width; x += 2) {
            const uint8_t* p0 = in + static_cast<size_t>(x) * step;
            const bool single = x + 1 == width;
            // Pointing at the same pixel twice keeps the pair average right and avoids reading
            // past the end of an odd row.
            const uint8_t* p1 = single ? p0 : p0 + step;
            // The byte order of a pair is first luma, U, second luma, V; Yuy2RowsToRgb reads the
            // same order.
            out[0] = Luma(p0[2], p0[1], p0[0]);
            out[1] = Chroma(USum(p0) + USum(p1));
            out[2] = single ? 0 : Luma(p1[2], p1[1], p1[0]);
            out[3] = Chroma(VSum(p0) + VSum(p1));
            out += 4;
        }
    }
}

// YUY2 pairs into B-G-R pixels `step` bytes apart (a fourth byte carries the red value); of the last
// pair of an odd row only the first pixel is written.
template <int step>
void Yuy2RowsToRgb(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                   const uint8_t* source, int32_t sourceStride) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = RowAt(source, sourceStride, y);
        uint8_t* out = RowAt(target, targetStride, y);
        for (int32_t x = 0; x < width; x += 2) {
            const int32_t u = in[1] - 128;
            const int32_t v = in[3] - 128;
            // The factors are scaled by 16384. With V at 228, v is 100 and r is 2245800 >> 14 =
            // 137, so a luma of 100 gives red 237 and a luma of 200 is clipped to 255.
            const int32_t r = (v * 22458) >> 14;
            // The two products are shifted separately and each rounds down, so adding them before
            // one shift could change the result by 1. For u = 0 and v = 100 the value is -70.
            const int32_t g = ((u * -5512) >> 14) + ((v * -11439) >> 14);
            const int32_t b = (u * 28384) >> 14;
            // An odd width has no room for a second pixel in the target, although the source pair
            // still takes 4 bytes.
            const int count = x + 1 == width ? 1 : 2;
            for (int p = 0; p < count; ++p) {
                const int32_t luma = in[2 * p];
                out[0] = Clamp(luma + b);
                out[1] = Clamp(luma + g);
                out[2] = Clamp(luma + r);
                // With 3-byte pixels this byte would belong to the next pixel or lie past the row,
                // so the write exists only in the 4-byte version. The value is red and not a
                // constant 255, unlike in PlainRGB24ToRGBQ.
                if constexpr (step == 4) out[3] = out[2];
                out += step;
            }
            in += 4;
        }
    }
}

// Filled by position, so the order must follow the fields of PixRoutines. The six conversions
// share one type, and the compiler would accept two of them swapped.
constexpr PixRoutines kPlainRoutines = {&PlainCopyRows,    &PlainRGBQToYUY2,  &PlainYUY2ToRGBQ,
                                        &PlainRGB24ToYUY2, &PlainYUY2ToRGB24, &PlainRGB24ToRGBQ,
                                        &PlainRGBQToRGB24};

bool Present(const FXSBuffer* buffer) {
    return buffer != nullptr && buffer->pixels != nullptr;
}

// The target can take the source's rows: both sizes positive, rows within their strides, and the
// target at least the source's size.
bool TargetTakes(const FXSBuffer& target, const FXSBuffer& source) {
    return RowsFit(source) && RowsFit(target) && target.width >= source.width &&
           target.height >= source.height;
}

} // namespace

int32_t PlainCopyRows(uint8_t* target, int32_t targetStride, const uint8_t* source, int32_t sourceStride,
                      int32_t rowBytes, int32_t rows) {
    // Each row is addressed through its own stride, so the two buffers may differ in padding or
    // run in opposite directions. Bytes beyond rowBytes are left alone, and the rows must not
    // overlap.
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(RowAt(target, targetStride, y), RowAt(source, sourceStride, y),
                    static_cast<size_t>(rowBytes));
    return PixOk;
}

// The fourth source byte is stepped over and never read, so alpha has no effect on the result.
int32_t PlainRGBQToYUY2(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                        const uint8_t* source, int32_t sourceStride) {
    RgbRowsToYuy2<4>(width, height, target, targetStride, source, sourceStride);
    return PixOk;
}

int32_t PlainYUY2ToRGBQ(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                        const uint8_t* source, int32_t sourceStride) {
    Yuy2RowsToRgb<4>(width, height, target, targetStride, source, sourceStride);
    return PixOk;
}

int32_t PlainRGB24ToYUY2(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                         const uint8_t* source, int32_t sourceStride) {
    RgbRowsToYuy2<3>(width, height, target, targetStride, source, sourceStride);
    return PixOk;
}

int32_t PlainYUY2ToRGB24(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                         const uint8_t* source, int32_t sourceStride) {
    Yuy2RowsToRgb<3>(width, height, target, targetStride, source, sourceStride);
    return PixOk;
}

// The added fourth byte makes every pixel opaque. Source and target must be separate memory: the
// output grows by a byte per pixel and would overwrite input not yet read.
int32_t PlainRGB24ToRGBQ(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                         const uint8_t* source, int32_t sourceStride) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = RowAt(source, sourceStride, y);
        uint8_t* out = RowAt(target, targetStride, y);
        for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    return PixOk;
}

int32_t PlainRGBQToRGB24(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                         const uint8_t* source, int32_t sourceStride) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = RowAt(source, sourceStride, y);
        uint8_t* out = RowAt(target, targetStride, y);
        // Copies blue, green and red and drops the fourth byte.
        for (int32_t x = 0; x < width; ++x, in += 4, out += 3) std::memcpy(out, in, 3);
    }
    return PixOk;
}

// Refers to the live table, so a later PixInit changes what the caller sees through it.
const PixRoutines& PixRoutineTable() {
    return g_routines;
}

const PixRoutines* RoutinesOfClass(int32_t processorClass) {
    return processorClass >= 0 && processorClass <= 3 ? &kPlainRoutines : nullptr;
}

int32_t PixDetectProcessor(const win32::CpuidSource& source) {
    if (!source.HasCpuid()) return -1;
    uint32_t features = source.Query(1).edx;
    const win32::CpuidRegisters vendor = source.Query(0);
    // Holds exactly the 12 vendor characters without a terminator, which is why it is compared
    // with memcmp and not as a string.
    char text[12];
    for (int i = 0; i < 4; ++i) {
        // The vendor text runs through EBX, EDX and ECX, lowest byte first: an EBX of 0x68747541
        // yields "Auth".
        text[i] = static_cast<char>(vendor.ebx >> (8 * i));
        text[4 + i] = static_cast<char>(vendor.edx >> (8 * i));
        text[8 + i] = static_cast<char>(vendor.ecx >> (8 * i));
    }
    // AMD reports its MMX extensions in the extended leaf, so bit 22 is found only after this
    // merge. Other vendors are not asked for that leaf.
    if (std::memcmp(text, "AuthenticAMD", 12) == 0) features |= source.Query(0x80000001u).edx;
    // Tested from the highest class down, because a processor with SSE2 normally sets the SSE and
    // MMX bits as well and would otherwise land in a lower class.
    if (features & (1u << 26)) return 3;
    if (features & (1u << 25)) return 2;
    if (features & (1u << 22)) return 1;
    if (features & (1u << 23)) return 0;
    return -1;
}

int32_t PixInit() {
    const win32::CpuidSource* source = g_cpuidSource.load();
    const PixRoutines* set =
        RoutinesOfClass(PixDetectProcessor(source != nullptr ? *source : win32::HostCpuidSource()));
    // Without a set the table is emptied, so routines from an earlier call do not linger; PixCopy
    // and PixConvert then answer PixErrFormat.
    g_routines = set != nullptr ? *set : PixRoutines{};
    return set != nullptr ? 1 : 0;
}

void SetCpuidSourceForTesting(const win32::CpuidSource* source) {
    // Has no effect on the installed routines until PixInit runs again.
    g_cpuidSource.store(source);
}

int32_t PixBufferCreate(FXSBuffer* record, int32_t width, int32_t height, uint32_t format) {
    if (record == nullptr) return PixErrNull;
    if (width <= 0 || height <= 0) return PixErrSize;
    // The format is unsigned, so one upper bound covers the range. Format 2 can be created here
    // even though PixConvert has no routine for it.
    if (format > FxsFormatRGB24) return PixErrFormat;
    FXSBuffer made;
    made.format = format;
    made.width = width;
    made.height = height;
    made.bitsPerPixel = FormatBits(format);
    if (!AllocateBuffer(&made, 0)) return PixErrMemory;
    *record = made;
    return PixOk;
}

int32_t PixBufferFree(FXSBuffer* record) {
    // The pixels are cleared on release, so a second call on the same record ends here with
    // PixErrNull and frees nothing twice.
    if (!Present(record)) return PixErrNull;
    ReleaseBuffer(record);
    return PixOk;
}

int32_t PixCopy(FXSBuffer* target, const FXSBuffer* source) {
    if (!Present(target) || !Present(source)) return PixErrNull;
    // Formats are not compared, only sizes and row lengths: a direct caller has to pass matching
    // formats, as PixConvert does.
    if (!TargetTakes(*target, *source) || CopyRowBytes(*source) > CopyRowBytes(*target)) return PixErrSize;
    if (g_routines.CopyRows == nullptr) return PixErrFormat;
    // Only the source's area is written, so a larger target keeps its remaining columns and rows.
    return g_routines.CopyRows(target->pixels, target->stride, source->pixels, source->stride,
                               static_cast<int32_t>(CopyRowBytes(*source)), source->height);
}

int32_t PixConvert(FXSBuffer* target, const FXSBuffer* source) {
    if (!Present(target) || !Present(source)) return PixErrNull;
    if (target->format == source->format) return PixCopy(target, source);
    ConvertRoutine routine = nullptr;
    const uint32_t from = source->format;
    const uint32_t to = target->format;
    if (from == FxsFormatRGBQ && to == FxsFormatYUY2)
        routine = g_routines.ConvRGBQToYUY2;
    else if (from == FxsFormatYUY2 && to == FxsFormatRGBQ)
        routine = g_routines.ConvYUY2ToRGBQ;
    else if (from == FxsFormatRGB24 && to == FxsFormatYUY2)
        routine = g_routines.ConvRGB24ToYUY2;
    else if (from == FxsFormatYUY2 && to == FxsFormatRGB24)
        routine = g_routines.ConvYUY2ToRGB24;
    else if (from == FxsFormatRGB24 && to == FxsFormatRGBQ)
        routine = g_routines.ConvRGB24ToRGBQ;
    else if (from == FxsFormatRGBQ && to == FxsFormatRGB24)
        routine = g_routines.ConvRGBQToRGB24;
    // Null for an unsupported pair and also for a supported one when the table is empty. It is
    // tested before the sizes, so a pair with both problems answers PixErrFormat.
    if (routine == nullptr) return PixErrFormat;
    if (!TargetTakes(*target, *source)) return PixErrSize;
    return routine(source->width, source->height, target->pixels, target->stride, source->pixels,
                   source->stride);
}

int32_t PixConvertScale(FXSBuffer* target, const FXSBuffer* source) {
    if (!Present(target) || !Present(source)) return PixErrNull;
    // Equal sizes need no temporary, so they are settled by a single copy or conversion.
    if (target->width == source->width && target->height == source->height)
        return target->format == source->format ? PixCopy(target, source) : PixConvert(target, source);
    if (target->format == source->format) return PixScale(target, source);
    // Widened to 64 bits before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and pick
    // the wrong order.
    const uint64_t sourceArea =
        uint64_t{static_cast<uint32_t>(source->width)} * static_cast<uint32_t>(source->height);
    const uint64_t targetArea =
        uint64_t{static_cast<uint32_t>(target->width)} * static_cast<uint32_t>(target->height);
    FXSBuffer temporary;
    int32_t result = PixOk;
    // Shrinking 4000 x 3000 to 400 x 300 converts 120,000 pixels instead of 12,000,000. Equal
    // areas of different shape, such as 200 x 50 to 100 x 100, take the other branch.
    if (sourceArea > targetArea) {
        result = PixBufferCreate(&temporary, target->width, target->height, source->format);
        if (result != PixOk) return result;
        result = PixScale(&temporary, source);
        // The temporary starts uninitialised, so the second step runs only if the first one filled
        // it; otherwise the target is not touched.
        if (result == PixOk) result = PixConvert(target, &temporary);
    } else {
        result = PixBufferCreate(&temporary, source->width, source->height, target->format);
        if (result != PixOk) return result;
        // The temporary has the source's size and the target's format, so this step only converts
        // and the next only scales.
        result = PixConvert(&temporary, source);
        if (result == PixOk) result = PixScale(target, &temporary);
    }
    // Reached whether the steps succeeded or failed; the earlier returns happen only when no
    // temporary was made.
    PixBufferFree(&temporary);
    return result;
}

} // namespace morvith
