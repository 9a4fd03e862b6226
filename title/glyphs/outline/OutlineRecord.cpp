// Building the character outline record from a shape set, and reading its fields.
#include "title/glyphs/outline/OutlineRecord.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "base/ByteOrder.h"
#include "title/glyphs/outline/Bytes.h"

namespace glyphs {

namespace {

using byteorder::GetLE32;
using byteorder::PutLE32;

// Layout: triangle index count at 0 and its offset at 4, outline point count at 8 and its offset
// at 12, hole count at 16, hole entries from 24. The entries begin inside these 32 bytes, so the
// last 8 bytes of a shape's header area stay zero.
constexpr size_t kShapeHeaderSize = 32;
// A point count, then the byte offset of the hole's points.
constexpr size_t kHoleEntrySize = 8;
// Bytes the size rule counts for each hole point (24 of them hold the point).
constexpr int64_t kHolePointCharge = 72;

int64_t Even(int64_t n) {
    // 3 becomes 4 and 4 stays 4. Even runs of 4-byte integers keep the parts after them on
    // multiples of 8 bytes from the record's start.
    return n + (n & 1);
}

int32_t Int(const uint8_t* at) {
    return int32_t(GetLE32(at));
}

// Copies the contour's points from `at` on; answers the byte after them.
size_t CopyPoints(uint8_t* record, size_t at, const CContour& contour) {
    for (const OutlinePoint& p : contour.points) {
        PutLEDouble(record + at, p.x);
        PutLEDouble(record + at + 8, p.y);
        PutLEDouble(record + at + 16, p.z);
        at += kRecordPointSize;
    }
    return at;
}

// The bounds of the outline and hole points: the first point sets all four.
struct Bounds {
    // Without this flag the zero defaults would count as a point and pull the origin into the
    // bounds.
    bool any = false;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    void Add(const CContour& contour) {
        for (const OutlinePoint& p : contour.points) {
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
                continue;
            }
            if (p.x < minX) minX = p.x;
            if (p.y < minY) minY = p.y;
            if (p.x > maxX) maxX = p.x;
            if (p.y > maxY) maxY = p.y;
        }
    }
};

} // namespace

int64_t OutlineRecordSize(const CShapeSet& set) {
    const int64_t n = int64_t(set.shapes.size());
    // Summed in 64 bits so the limit can be tested. One shape with 4 outline points, no holes and
    // 6 indices takes 64 + 8 + 32 + 96 + 24 = 224 bytes.
    int64_t size = int64_t(kRecordHeaderSize) + 4 * Even(n);
    for (const CShape& shape : set.shapes) {
        size += int64_t(kShapeHeaderSize) + int64_t(kHoleEntrySize) * int64_t(shape.holes.size());
        size += int64_t(kRecordPointSize) * int64_t(shape.outline.points.size());
        // Charges 72 bytes where CopyPoints writes 24, so a hole of 3 points adds 216 bytes and
        // fills 72. The surplus ends up as zeros at the end of the record.
        for (const CContour& hole : shape.holes) size += kHolePointCharge * int64_t(hole.points.size());
        size += int64_t(kRecordPointSize) * int64_t(shape.extraVertices.points.size());
        size += 4 * Even(int64_t(shape.triangles.size()));
        // Tested after each shape, so offsets inside an accepted record fit a signed 32-bit
        // integer.
        if (size > std::numeric_limits<int32_t>::max()) return -1;
    }
    return size;
}

OutlineRecordBlock BuildOutlineRecord(const CShapeSet& set, int32_t scale, const uint8_t* metrics) {
    const int64_t size = OutlineRecordSize(set);
    // Catches both special results: -1 for too large, and the bare 64 of an empty set. One shape,
    // even without points, already takes 104.
    if (size <= int64_t(kRecordHeaderSize)) return {};
    // The zero fill matters: padding, unused header fields, the hole surplus and absent metrics
    // are not written later.
    auto* record = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
    if (record == nullptr) throw std::bad_alloc();
    const int32_t n = int32_t(set.shapes.size());
    PutLE32(record + 32, uint32_t(size));
    PutLE32(record + 36, uint32_t(scale));
    PutLE32(record + 40, uint32_t(n));
    // The 20 bytes run from 44 to 63 and end exactly where the shape table begins.
    if (metrics != nullptr) std::memcpy(record + 44, metrics, kMetricsSize);
    // Two cursors run through the record: header over the shape headers, data over the points and
    // indices that follow the last header. For two shapes without holes the table is at 64, the
    // headers at 72 and 104, and data starts at 136.
    size_t header = kRecordHeaderSize + 4 * size_t(Even(n));
    size_t data = header;
    for (const CShape& shape : set.shapes) data += kShapeHeaderSize + kHoleEntrySize * shape.holes.size();
    Bounds bounds;
    int32_t i = 0;
    for (const CShape& shape : set.shapes) {
        uint8_t* h = record + header;
        PutLE32(record + kRecordHeaderSize + 4 * size_t(i), uint32_t(header));
        PutLE32(h + 8, shape.outline.Count());
        PutLE32(h + 12, uint32_t(data));
        // Outline, holes and extra vertices must be copied back to back in this order, since
        // triangle indices count through them as one run. With 4 outline points and a hole of 3,
        // index 4 is the first hole point and index 7 the first extra vertex.
        data = CopyPoints(record, data, shape.outline);
        PutLE32(h + 16, uint32_t(shape.holes.size()));
        size_t entry = 24;
        for (const CContour& hole : shape.holes) {
            PutLE32(h + entry, hole.Count());
            PutLE32(h + entry + 4, uint32_t(data));
            data = CopyPoints(record, data, hole);
            entry += kHoleEntrySize;
        }
        // No count or offset is stored for the extra vertices; they are reached by indexing on
        // past the hole points.
        data = CopyPoints(record, data, shape.extraVertices);
        PutLE32(h, uint32_t(shape.triangles.size()));
        PutLE32(h + 4, uint32_t(data));
        for (int32_t index : shape.triangles) {
            PutLE32(record + data, uint32_t(index));
            data += 4;
        }
        // Three indices take 12 bytes; skipping 4 more matches the rounding in OutlineRecordSize
        // and keeps the next shape's doubles on a multiple of 8.
        if (shape.triangles.size() % 2 != 0) data += 4;
        // Extra vertices do not take part in the bounds. A set without outline or hole points
        // leaves all four at 0.
        bounds.Add(shape.outline);
        for (const CContour& hole : shape.holes) bounds.Add(hole);
        header += kShapeHeaderSize + kHoleEntrySize * shape.holes.size();
        ++i;
    }
    PutLEDouble(record, bounds.minX);
    PutLEDouble(record + 8, bounds.minY);
    PutLEDouble(record + 16, bounds.maxX);
    PutLEDouble(record + 24, bounds.maxY);
    // The caller now owns the block and releases it through FreeOutlineRecord.
    return {record, int32_t(size)};
}

void FreeOutlineRecord(uint8_t* record) {
    // Matches the calloc in BuildOutlineRecord; a null record is allowed.
    std::free(record);
}

bool OutlineRecordFits(const uint8_t* record, int32_t size) {
    // The order counts: the size field at 32 is read after the null test and after 64 bytes are
    // known to be there.
    if (record == nullptr || size < int32_t(kRecordHeaderSize) || Int(record + 32) != size) return false;
    const int64_t L = size;
    // A run of count items of itemSize bytes from offset lies inside the record.
    auto inside = [L](int64_t offset, int64_t count, int64_t itemSize) {
        // offset <= L is tested before L - offset is used, and the division avoids a product that
        // could overflow. Negative offsets and counts fail here, so the callers can pass raw
        // signed fields.
        return offset >= 0 && count >= 0 && offset <= L && count <= (L - offset) / itemSize;
    };
    const int64_t shapes = Int(record + 40);
    if (!inside(int64_t(kRecordHeaderSize), shapes, 4)) return false;
    for (int64_t i = 0; i < shapes; ++i) {
        const int64_t header = Int(record + kRecordHeaderSize + 4 * size_t(i));
        // The fixed 32 bytes are checked before the fields in them are read; the hole entries,
        // whose number is one of those fields, follow in a second check.
        if (!inside(header, 1, int64_t(kShapeHeaderSize))) return false;
        const uint8_t* shape = record + header;
        const int64_t holes = Int(shape + 16);
        if (!inside(header + 24, holes, int64_t(kHoleEntrySize))) return false;
        const int64_t points = Int(shape + 8), pointsAt = Int(shape + 12);
        if (!inside(pointsAt, points, int64_t(kRecordPointSize))) return false;
        for (int64_t j = 0; j < holes; ++j) {
            const uint8_t* entry = shape + 24 + kHoleEntrySize * size_t(j);
            if (!inside(Int(entry + 4), Int(entry), int64_t(kRecordPointSize))) return false;
        }
        const int64_t triangles = Int(shape), trianglesAt = Int(shape + 4);
        if (!inside(trianglesAt, triangles, 4)) return false;
        // An index names a point of the run that starts at the outline points.
        const int64_t reachable = (L - pointsAt) / int64_t(kRecordPointSize);
        for (int64_t k = 0; k < triangles; ++k) {
            const int64_t index = Int(record + trianglesAt + 4 * k);
            if (index < 0 || index >= reachable) return false;
        }
    }
    return true;
}

namespace outline_record {

double MinX(const uint8_t* record) {
    return GetLEDouble(record);
}
double MinY(const uint8_t* record) {
    return GetLEDouble(record + 8);
}
double MaxX(const uint8_t* record) {
    return GetLEDouble(record + 16);
}
double MaxY(const uint8_t* record) {
    return GetLEDouble(record + 24);
}
int32_t Size(const uint8_t* record) {
    return Int(record + 32);
}
int32_t Scale(const uint8_t* record) {
    return Int(record + 36);
}
int32_t ShapeCount(const uint8_t* record) {
    return Int(record + 40);
}
const uint8_t* Metrics(const uint8_t* record) {
    // Points into the record, so it is valid as long as the record is.
    return record + 44;
}
const uint8_t* Shape(const uint8_t* record, int32_t i) {
    // i must lie in 0 to ShapeCount - 1; it is not checked here. The result is what the readers
    // with a shape parameter expect.
    return record + Int(record + kRecordHeaderSize + 4 * size_t(i));
}
int32_t TriangleIndexCount(const uint8_t* shape) {
    return Int(shape);
}
int32_t OutlinePointCount(const uint8_t* shape) {
    return Int(shape + 8);
}
int32_t HoleCount(const uint8_t* shape) {
    return Int(shape + 16);
}
int32_t HolePointCount(const uint8_t* shape, int32_t j) {
    return Int(shape + 24 + kHoleEntrySize * size_t(j));
}
const uint8_t* OutlinePoints(const uint8_t* record, int32_t i) {
    // Takes the record as well as i because stored offsets count from the record's first byte, not
    // from the shape header.
    return record + Int(Shape(record, i) + 12);
}
const uint8_t* HolePoints(const uint8_t* record, int32_t i, int32_t j) {
    return record + Int(Shape(record, i) + 24 + kHoleEntrySize * size_t(j) + 4);
}
const uint8_t* TriangleIndices(const uint8_t* record, int32_t i) {
    return record + Int(Shape(record, i) + 4);
}
OutlinePoint PointAt(const uint8_t* points, int32_t k) {
    // k may run past the outline count into the hole points and extra vertices, which is how a
    // triangle index is resolved.
    const uint8_t* at = points + kRecordPointSize * size_t(k);
    return {GetLEDouble(at), GetLEDouble(at + 8), GetLEDouble(at + 16)};
}
int32_t IndexAt(const uint8_t* indices, int32_t k) {
    // The value belongs with PointAt on OutlinePoints of the same shape, not on HolePoints.
    return Int(indices + 4 * size_t(k));
}

} // namespace outline_record

} // namespace glyphs
