// The character outline record: every shape of one character flattened into one block whose references
// are byte offsets from its first byte, so that it can be copied, swapped to a file and read back
// unchanged. Little-endian 32-bit integers and IEEE doubles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "title/glyphs/outline/Contours.h"

namespace glyphs {

inline constexpr size_t kRecordHeaderSize = 64;
inline constexpr size_t kMetricsSize = 20;
inline constexpr size_t kRecordPointSize = 24;

// A record made by BuildOutlineRecord: free it with FreeOutlineRecord.
struct OutlineRecordBlock {
    uint8_t* record = nullptr;
    int32_t size = 0;
};

// The size rule: 64 + 4 × n' + per shape 32 + 8 H + 24 P + 72 × hole points + 24 × extra vertices +
// 4 I' (n', I' rounded up to even). -1 when it passes 32 bits.
int64_t OutlineRecordSize(const CShapeSet& set);
// The record of the set with the scale value and the 20 metrics bytes; no record (null, 0) for an empty
// set or one too large for 32-bit offsets. Throws std::bad_alloc when memory runs out.
OutlineRecordBlock BuildOutlineRecord(const CShapeSet& set, int32_t scale, const uint8_t* metrics);
void FreeOutlineRecord(uint8_t* record);
// Whether the size bytes at `record` hold a record the readers below may follow: its size field is
// size, and every table offset, count, point run and triangle index lies inside it.
bool OutlineRecordFits(const uint8_t* record, int32_t size);

// Readers of a record made by BuildOutlineRecord (they trust its offsets).
namespace outline_record {
double MinX(const uint8_t* record);
double MinY(const uint8_t* record);
double MaxX(const uint8_t* record);
double MaxY(const uint8_t* record);
int32_t Size(const uint8_t* record);
int32_t Scale(const uint8_t* record);
int32_t ShapeCount(const uint8_t* record);
const uint8_t* Metrics(const uint8_t* record);
const uint8_t* Shape(const uint8_t* record, int32_t i);
int32_t TriangleIndexCount(const uint8_t* shape);
int32_t OutlinePointCount(const uint8_t* shape);
int32_t HoleCount(const uint8_t* shape);
int32_t HolePointCount(const uint8_t* shape, int32_t j);
const uint8_t* OutlinePoints(const uint8_t* record, int32_t i);
const uint8_t* HolePoints(const uint8_t* record, int32_t i, int32_t j);
const uint8_t* TriangleIndices(const uint8_t* record, int32_t i);
// Point k (x, y, z doubles) counted from `points`, and triangle index k.
OutlinePoint PointAt(const uint8_t* points, int32_t k);
int32_t IndexAt(const uint8_t* indices, int32_t k);
} // namespace outline_record

} // namespace glyphs
