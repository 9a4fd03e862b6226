// Conversion of image buffers between YUY2, 32-bit B-G-R-A and 24-bit B-G-R pixels, copies, and the
// entry that converts and scales in the cheaper order. The routines in use are chosen once per
// process by processor class; every set gives the same bytes.
//
// Colour range of the YUY2 pixels, both ways: BT.601 luma weights (0.299, 0.587, 0.114) at full range,
// black 0 and white 255 with no offset of 16; colour differences at BT.601's studio-range ratio to
// luma, 224 / 219 of the full-range (0.5) scale, centred on 128 and clipped to 0 to 255. That is the
// studio range stretched by 255 / 219 about black and the chroma centre: saturated colours carry
// about 2.3 % more chroma than full-range (JFIF) BT.601 gives them, and the U of a saturated blue and
// the V of a saturated red are clipped at 255. Each pair's chroma is that of the pair's average.
#pragma once

#include "video/panzoom/global/image/PixResult.h"

#include <cstdint>

struct FXSBuffer;

namespace win32 {
class CpuidSource;
}

namespace morvith {

// (target pixels, target stride, source pixels, source stride, bytes per row, rows): copies the
// bytes of each row and nothing else. Answers 0.
using CopyRoutine = int32_t (*)(uint8_t* target, int32_t targetStride, const uint8_t* source,
                                int32_t sourceStride, int32_t rowBytes, int32_t rows);
// (width, height, target pixels, target stride, source pixels, source stride). Answers 0.
using ConvertRoutine = int32_t (*)(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                                   const uint8_t* source, int32_t sourceStride);

// The seven slots, in this order.
struct PixRoutines {
    CopyRoutine CopyRows = nullptr;
    ConvertRoutine ConvRGBQToYUY2 = nullptr;
    ConvertRoutine ConvYUY2ToRGBQ = nullptr;
    ConvertRoutine ConvRGB24ToYUY2 = nullptr;
    ConvertRoutine ConvYUY2ToRGB24 = nullptr;
    ConvertRoutine ConvRGB24ToRGBQ = nullptr;
    ConvertRoutine ConvRGBQToRGB24 = nullptr;
};

// The table PixInit filled; all slots null before it (or on a processor of class −1).
const PixRoutines& PixRoutineTable();

// The routine set of a processor class (3 SSE2, 2 SSE, 1 AMD's MMX extensions, 0 MMX); null for
// any other class. Every class's set is the plain routines: they are exact and no faster set beat
// them on this build's processors.
const PixRoutines* RoutinesOfClass(int32_t processorClass);

// The processor class from CPUID: leaf 1's EDX (ORed with leaf 0x80000001's EDX on "AuthenticAMD"),
// then 3 for bit 26, 2 for bit 25, 1 for bit 22, 0 for bit 23, else −1; −1 without CPUID.
int32_t PixDetectProcessor(const win32::CpuidSource& source);

// Detects the processor (the host's, or the one SetCpuidSourceForTesting gave) and copies its set
// into the table: 1 when one was installed, 0 (and an empty table) otherwise. Runs when the library
// loads; tests call it again after changing the source.
int32_t PixInit();
// Tests: PixInit asks `source` (null: the host's processor).
void SetCpuidSourceForTesting(const win32::CpuidSource* source);

// The plain routines themselves, the reference every set must equal.
int32_t PlainCopyRows(uint8_t* target, int32_t targetStride, const uint8_t* source, int32_t sourceStride,
                      int32_t rowBytes, int32_t rows);
int32_t PlainRGBQToYUY2(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                        const uint8_t* source, int32_t sourceStride);
int32_t PlainYUY2ToRGBQ(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                        const uint8_t* source, int32_t sourceStride);
int32_t PlainRGB24ToYUY2(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                         const uint8_t* source, int32_t sourceStride);
int32_t PlainYUY2ToRGB24(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                         const uint8_t* source, int32_t sourceStride);
int32_t PlainRGB24ToRGBQ(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                         const uint8_t* source, int32_t sourceStride);
int32_t PlainRGBQToRGB24(int32_t width, int32_t height, uint8_t* target, int32_t targetStride,
                         const uint8_t* source, int32_t sourceStride);

// Makes a buffer of the size and format (codes 0 to 3) with padded rows and uninitialised pixels:
// 6 for a null record, 5 for a width or height that is not positive, 4 for a format above 3, 7 when
// the memory cannot be had. The record is only changed on success.
int32_t PixBufferCreate(FXSBuffer* record, int32_t width, int32_t height, uint32_t format);
// Frees what PixBufferCreate made and clears the pixels; 6 for a missing record or pixels.
int32_t PixBufferFree(FXSBuffer* record);

// Copies the source's rows (source height rows of its row length) into the target: 6 for a missing
// record or pixels, 5 when a size is not positive, the target is smaller or a row does not fit its
// stride, 4 on a processor without a routine set.
int32_t PixCopy(FXSBuffer* target, const FXSBuffer* source);

// Converts the source into the target at the source's size (the target at least that size): a
// copy for equal formats, else the slot of the pair; 4 for any other pair, every pair with format
// 2, and a processor without a routine set; 5 and 6 as PixCopy.
int32_t PixConvert(FXSBuffer* target, const FXSBuffer* source);

// Converts and scales the source into the target, converting at the smaller of the two areas: a
// larger source is scaled first (into a temporary of the target's size in the source's format) and
// then converted; otherwise it is converted first (into a temporary of its own size in the target's
// format) and then scaled. The answer is the last step's; when the temporary cannot be made, its
// code, with the target untouched.
int32_t PixConvertScale(FXSBuffer* target, const FXSBuffer* source);

} // namespace morvith
