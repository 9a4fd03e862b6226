// The fragment renderer of one character: it sets up the character's transform in the scan converter,
// projects the face's reference values into pixels, and draws the character's fragments (the filled
// face, bands inside or outside the outline with rounded or mitred joins, shadows and thickenings)
// into its grid. The scan converter is reached only through an operation table, so that the geometry
// sent to it can be recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "title/glyphs/raster/GlyphRasterizer.h"

namespace glyphs {

class CFragment;
class CFace;

// The scan converter operations the fragment renderer uses, over an object made by create.
struct RasterizerOps {
    void* (*create)();
    void (*destroy)(void* object);
    bool (*beginGrid)(void* object, uint16_t* grid, int32_t width, int32_t height);
    void (*endGrid)(void* object);
    void (*setViewport)(void* object, float x, float y, float width, float height);
    void (*setMatrixMode)(void* object, int32_t mode);
    void (*loadIdentity)(void* object);
    void (*multMatrix)(void* object, const double m[16]);
    void (*translate)(void* object, double x, double y, double z);
    void (*scale)(void* object, double x, double y, double z);
    void (*setPerspective)(void* object, float a, float b);
    // Window coordinates of (x, y, 0) in sub-samples.
    void (*project)(void* object, double x, double y, double* winX, double* winY);
    void (*setPainterIds)(void* object, const uint8_t ids[16]);
    void (*setVertexArray)(void* object, int32_t coordinates, int32_t type, int32_t stride,
                           const double* points);
    void (*drawTriangles)(void* object, int32_t mode, int32_t count, int32_t type, const int32_t* indices);
    void (*drawTrianglesOffset)(void* object, int32_t mode, int32_t count, int32_t type,
                                const int32_t* indices, double dx, double dy);
    void (*beginStrip)(void* object);
    void (*stripVertex)(void* object, double x, double y);
    void (*endStrip)(void* object);
    // Image passes: kind 0 a ramp, 1 an outer bevel, 2 an inner bevel; a null image finishes the band
    // and answers the bands left.
    int32_t (*beginImagePass)(void* object, int32_t kind, uint8_t* image, double length, double light,
                              int32_t pass);
    void (*beginOffsetRamp)(void* object, uint8_t* image, double dx, double dy);
    void (*drawRampTriangles)(void* object, int32_t count, const int32_t* indices);
    void (*spoke)(void* object, int32_t kind, double x, double y, double angle, double length);
    // strip 0: OffsetPolygonVertex, 1: OffsetStripVertex.
    void (*offsetVertex)(void* object, int32_t strip, double x, double y);
    // The filled face's triangles with their edges numbered (CGlyphRasterizer::DrawNumberedTriangles), offset
    // by (dx, dy); a table without it gets drawTriangles or drawTrianglesOffset instead.
    void (*drawNumberedTriangles)(void* object, int32_t count, const int32_t* indices,
                                  const int32_t* edgeNumbers, int32_t numbers, double dx, double dy);
};

// The spoke kinds of RasterizerOps::spoke.
enum SpokeKind : int32_t {
    kOuterSpoke,
    kOuterSpokeLength,
    kInnerSpoke,
    kInnerSpokeLength,
    kOuterLitSpoke,
    kOuterLitSpokeLength,
    kOuterFlatLitSpoke,
    kInnerLitSpoke,
    kInnerLitSpokeLength,
    kInnerFlatLitSpoke,
};

// The table over CGlyphRasterizer.
const RasterizerOps& GlyphRasterizerOps();

class CXyR {
public:
    explicit CXyR(const RasterizerOps& ops = GlyphRasterizerOps()) : ops_(&ops) {}
    virtual ~CXyR();
    CXyR(const CXyR&) = delete;
    CXyR& operator=(const CXyR&) = delete;

    // Draws every fragment into the grid (the face's grid width × height sub-samples); nothing, and no
    // scan converter, for an empty array. The transform is set up on the first call of the character.
    void RenderFragments(uint16_t* grid, std::vector<CFragment>& fragments);

    // Outline images of the face's imageWidth × imageHeight pixels, drawn after RenderFragments with
    // its transform (widths in outline units, angles in degrees), pass after pass while the scan
    // converter asks for another band.
    void DrawOuterRamp(uint8_t* image, double width);
    void DrawInnerRamp(uint8_t* image, double width);
    void DrawOuterBevel(uint8_t* image, double width, double lightDegrees);
    void DrawInnerBevel(uint8_t* image, double width, double lightDegrees);
    void DrawOffsetRamp(uint8_t* image, double width, double angleDegrees, double depth);
    // The image of a parameter block of kind 1, 2, 3, 4 or 6 (u: the face's outline units per
    // sub-sample), stored in *slot; other kinds, or no grid pass yet, make none.
    void DrawParameterImage(const uint8_t block[32], class CImage** slot, double u);

    uint8_t mitredJoins = 0;    // character flag 0x400: mitred instead of rounded joins
    void* rasterizer = nullptr; // made on the first grid pass

private:
    struct Point {
        double x, y;
    };
    enum class Step { Band, Shadow };

    CFace& Face() const;
    void SetUpCharacterTransform(std::vector<CFragment>& fragments);
    void MultiplyRotation(double angle, double x, double y, double z);
    void MultiplyShear(double a, double b);
    Point Project(double x, double y);
    void Pair(Point a, Point b);
    void FillFace();
    void DrawOutline(double side, Step step);
    void WalkContour(const uint8_t* points, int32_t count, double side, Step step);
    double BandStep(Point p, Point q, double prev, double side, Step step);
    void DrawFaceShadow();
    void DrawThickening(Point v);
    void DrawThickeningShadow(Point v);
    void ClosedStrip(const uint8_t* points, int32_t count, Point from, Point to);
    // The outline images: a pass family (image pass kind, side, spoke kinds).
    struct SpokeFamily {
        int32_t passKind;
        double side;
        int32_t spoke, mitre, afterMitre;
    };
    void DrawOutlineImage(uint8_t* image, double width, double light, const SpokeFamily& family);
    void FillRampShapes();
    void SpokeContour(const uint8_t* points, int32_t count, const SpokeFamily& family);
    double SpokeStep(Point p, Point q, double prev, const SpokeFamily& family);
    void OffsetContour(const uint8_t* points, int32_t count, bool band);
    // The offset ramp's two walks: single points of the outer offset line, then the band's pairs.
    double OffsetPolygonStep(Point p, Point q, double prev) { return OffsetStep(p, q, prev, false); }
    double OffsetBandStep(Point p, Point q, double prev) { return OffsetStep(p, q, prev, true); }
    double OffsetStep(Point p, Point q, double prev, bool band);
    template <typename Walk> void EachContour(Walk walk);

    const RasterizerOps* ops_;
    CFragment* current_ = nullptr;
    double width_ = 0.0;
    double offsetX_ = 0.0;
    double offsetY_ = 0.0;
};

} // namespace glyphs
