// The contract of the composition row operations: one call mixes every processed row of an export
// call. The operation is chosen, and the rows located, by the exports (Compose.h).
#pragma once

#include <cstdint>

namespace zephrel {

// Where an image's processed rows are: the first byte of the first row, and the bytes from one
// processed row to the next (stride x row step). An image an operation does not touch is all zero.
struct RowPlane {
    uint8_t* first = nullptr;
    intptr_t pitch = 0;
};

// One call of a row operation. count is pixels per row (bytes for the constant-weight operations);
// keys hold 16-bit weights (0 to 4096) or 8-bit ones (0 to 128) as the operation expects.
struct ComposeRows {
    int32_t count = 0;
    int32_t rows = 0;
    RowPlane destination, first, second, key1, key2;
    // Constant weights of the first and the second source (4096 - W and W).
    int32_t weight1 = 0, weight2 = 0;
    // 0x00RRGGBB for 32-bit colour destinations, 0x00YYUUVV for YUY2 ones.
    uint32_t colour = 0;
};

using ComposeOp = void (*)(const ComposeRows& rows);

// The twelve row operations, in the order of the working table.
enum ComposeOpIndex : int {
    kComposeRgbqKey16 = 0,
    kComposeRgbqKey8 = 1,
    kComposeYuy2Key16 = 2,
    kComposeYuy2Key16Aligned = 3,
    kComposeYuy2Key8 = 4,
    kComposeYuy2Key8Aligned = 5,
    kComposeBytesWeight = 6,
    kComposeBytesWeightAligned = 7,
    kComposeColorRgbqTwoKeys = 8,
    kComposeColorYuy2TwoKeys = 9,
    kComposeColorRgbqKey = 10,
    kComposeColorYuy2Key = 11,
};
inline constexpr int kComposeOpCount = 12;

// Processor levels: 0 plain, 1 MMX, 2 MMX with the integer shuffle (SSE registers unusable),
// 3 SSE, 4 SSE and SSE2.
inline constexpr int kLevelCount = 5;

// The variants a row operation can have. The MMX-with-shuffle variant computes what the MMX one
// does, so the MMX routine serves both; levels 1 to 4 share the MMX routine unless they have an
// SSE2 one.
enum class ComposeVariant { Plain, Mmx, Sse2 };

// The routine of an operation's variant, null where the operation has none (operation 10 has only the
// plain one; only operations 3, 5 and 7 have an SSE2 one; the aligned operations share the plain and
// MMX routines of their unaligned ones, which these answer for them).
ComposeOp ComposeRoutine(int op, ComposeVariant variant);

// The level table: row `op` names the routine of each level 0 to 4, in the order of the operations.
struct ComposeLevelRow {
    const char* name;
    ComposeOp levels[kLevelCount];
};
const ComposeLevelRow& ComposeLevels(int op);

} // namespace zephrel
