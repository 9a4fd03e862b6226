// Outlines of draw objects and glyphs. A parametric primitive (rectangle, ellipse, quadrant, triangle,
// rounded, clipped or rounded-ends box, logo) becomes an equivalent control-point path. The outline
// callbacks Valdric calls with a glyph parameter object write a glyph's outline stream: contours of
// 16.16 fixed-point points, y growing downwards as in the font engine's outlines (a contour header of
// its byte length and the value 24, runs of straight segments, each contour closed by a copy of its
// first point), and fill the glyph box (width, height,
// origin x, origin y in glyph units). Each answers the stream's length in bytes (the same with no buffer,
// which writes nothing), 0 for no outline. Logo outlines need the bitmap tracer, which is not there yet:
// a logo answers no outline.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Objects.h"
#include "title/glyphs/GlyphRecords.h"

namespace restrel {

// Glyphs whose rasterising would take more sub-samples than this get no outline.
inline constexpr double kLargestGlyphSamples = 6000000.0;

// The control points of the primitive's outline (for target 16 closed by a copy of its first point);
// then the primitive becomes the target. Other targets only change the primitive.
void ConvertPrimitiveToPath(uint32_t target, GE_RECORD& graphic);
ControlPoints PrimitiveOutlinePoints(const GE_RECORD& graphic, uint32_t target);

// Writes outline streams into a buffer of a size, or only counts their bytes with no buffer.
class OutlineStream {
public:
    OutlineStream(uint8_t* buffer, int32_t size) : buffer_(buffer), size_(size) {}
    // One closed contour of straight segments through the points (x, y pairs in glyph units).
    void AddContour(const std::vector<double>& points);
    int32_t Length() const { return overflow_ ? -1 : int32_t(length_); }

private:
    void Put16(uint32_t value);
    void Put32(uint32_t value);
    void PutPoint(double x, double y);
    uint8_t* buffer_;
    int32_t size_;
    size_t length_ = 0;
    bool overflow_ = false;
};

// The glyph box: width, height, origin x, origin y.
void WriteGlyphBox(uint8_t* box, int32_t width, int32_t height, int32_t originX, int32_t originY);

// The scale of a graphic's outline and its box, its sides held within 0x7FFF glyph units.
struct GraphicOutlineScale {
    double scale = 4.0;
    int32_t width = 0, height = 0;
};
GraphicOutlineScale GraphicScale(double width, double height);

int32_t CharacterOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                         const GRFixedMatrix* matrix);
int32_t LogoOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                    const GRFixedMatrix* matrix);
int32_t GraphicOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                       const GRFixedMatrix* matrix);
int32_t UnderlineOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                         const GRFixedMatrix* matrix);
int32_t SplineUnderlineOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                               const GRFixedMatrix* matrix);

} // namespace restrel
