// The character transform, the fragment loop and the geometry of the ten fragment kinds.
#include "title/glyphs/raster/FragmentRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/ByteOrder.h"
#include "title/glyphs/outline/Bytes.h"
#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/outline/OutlineRecord.h"
#include "title/glyphs/paint/Image.h"
#include "title/glyphs/raster/Angles.h"
#include "title/glyphs/render/Character.h"

namespace glyphs {

namespace {

// Angular step of a rounded join in BandStep and OffsetStep: the turn divided by this, cut to a
// whole number, gives the number of fan points, with 3 as the least.
constexpr double kSixteenthPi = 0.19634954084936207;
// These limits are compared with e, the new direction minus the old one plus π, so a straight run
// has e = π. Inner joins lie above π and outer joins below it, and the pairs mirror each other
// about π (1.1π and 0.9π, 1.51π and 0.49π). A turn under about 18 degrees gets no join.
constexpr double kInnerRounded = 3.455751918948773;   // 1.1π
constexpr double kOuterRounded = 2.827433388230814;   // 0.9π
constexpr double kInnerMitred = 3.8327430373795477;   // 1.22π
constexpr double kInnerMitreEnd = 4.743804906920587;  // 1.51π
constexpr double kOuterMitreEnd = 1.5393804002589986; // 0.49π
constexpr int32_t kVertexDoubles = 5130;
constexpr int32_t kTriangleMode = 4;
constexpr int32_t kIndexUnsigned = 5125;
// Stride between points. The vertex arrays below use two doubles of each 24-byte point and step
// over the rest.
constexpr int32_t kPointBytes = 24;
// One part in 28: SpokeStep splits a rounded join into 28 equal turns whatever its angle.
constexpr double kOneTwentyEighth = 0.03571428571428571;
constexpr double kDegree = 0.017453292519943295;

// Brings an angle into one turn. fmod keeps the sign of its input, so a negative remainder is
// lifted by 2π: −π/2 becomes 3π/2. A tiny negative angle can round up to 2π itself. The walkers
// rely on the result not being negative, because they use a negative direction as a mark.
double Reduce(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    return r;
}

// Measured from the floor, so negative values also give a part from 0 upwards: −0.25 gives 0.75.
double Frac(double v) {
    return v - std::floor(v);
}

// tan of an angle in radians; a zero angle (of either sign) is its own tangent exactly, so the call is
// skipped for it, as most characters have no shear.
double Tangent(double a) {
    return a == 0.0 ? a : std::tan(a);
}

// Rounds halves up (−0 may come out as +0). Without a branch: which way a character's origin rounds
// follows no pattern.
double RoundHalfUp(double v) {
    // For example 2.5 gives 3 and −2.5 gives −2.
    const double f = std::floor(v);
    return f + (v - f >= 0.5 ? 1.0 : 0.0);
}

// Undoes the type erasure of the operations table. The pointer must come from the create entry of
// this same table, since the cast checks nothing.
CGlyphRasterizer* R(void* object) {
    return static_cast<CGlyphRasterizer*>(object);
}

// The entries are matched to the members of RasterizerOps by position, so their order has to
// follow its declaration. Each entry forwards to a CGlyphRasterizer behind an untyped pointer,
// which lets CXyR drive the rasterizer without naming its type.
const RasterizerOps kGlyphRasterizerOps = {
    [] { return static_cast<void*>(new CGlyphRasterizer); },
    [](void* o) { delete R(o); },
    [](void* o, uint16_t* grid, int32_t w, int32_t h) { return R(o)->BeginGrid(grid, 0, w, h, 0); },
    [](void* o) { R(o)->EndGrid(); },
    [](void* o, float x, float y, float w, float h) { R(o)->SetViewport(x, y, w, h); },
    [](void* o, int32_t mode) { R(o)->SetMatrixMode(mode); },
    [](void* o) { R(o)->LoadIdentity(); },
    [](void* o, const double m[16]) { R(o)->MultMatrix(m); },
    [](void* o, double x, double y, double z) { R(o)->Translate(x, y, z); },
    [](void* o, double x, double y, double z) { R(o)->Scale(x, y, z); },
    [](void* o, float a, float b) { R(o)->SetPerspective(a, b); },
    [](void* o, double x, double y, double* wx, double* wy) {
        // A point that cannot be projected comes out as (0, 0), so the caller reads defined values
        // in either case.
        if (!R(o)->ProjectPoint(x, y, wx, wy)) *wx = *wy = 0.0;
    },
    [](void* o, const uint8_t ids[16]) { R(o)->SetPainterIds(ids); },
    [](void* o, int32_t c, int32_t t, int32_t s, const double* p) { R(o)->SetVertexArray(c, t, s, p); },
    [](void* o, int32_t m, int32_t n, int32_t t, const int32_t* i) { R(o)->DrawTriangles(m, n, t, i); },
    [](void* o, int32_t m, int32_t n, int32_t t, const int32_t* i, double dx, double dy) {
        R(o)->DrawTrianglesOffset(m, n, t, i, dx, dy);
    },
    [](void* o) { R(o)->BeginStrip(); },
    [](void* o, double x, double y) { R(o)->StripVertex(x, y); },
    [](void* o) { R(o)->EndStrip(); },
    [](void* o, int32_t kind, uint8_t* image, double length, double light, int32_t pass) {
        // Kinds 1 and 2 are the lit passes. Every other kind is a plain ramp, for which the light
        // is dropped.
        if (kind == 1) return R(o)->BeginOuterBevelPass(image, length, light, pass);
        if (kind == 2) return R(o)->BeginInnerBevelPass(image, length, light, pass);
        return R(o)->BeginRampPass(image, length, pass);
    },
    [](void* o, uint8_t* image, double dx, double dy) { R(o)->BeginOffsetRamp(image, dx, dy); },
    [](void* o, int32_t count, const int32_t* indices) { R(o)->DrawRampTriangles(count, indices); },
    [](void* o, int32_t kind, double x, double y, double a, double length) {
        CGlyphRasterizer* r = R(o);
        // Only the kinds with Length in their name take the length from the call; for the others
        // the argument is ignored. An unknown kind draws nothing.
        switch (kind) {
        case kOuterSpoke:
            r->OuterSpoke(x, y, a);
            break;
        case kOuterSpokeLength:
            r->OuterSpokeLength(x, y, a, length);
            break;
        case kInnerSpoke:
            r->InnerSpoke(x, y, a);
            break;
        case kInnerSpokeLength:
            r->InnerSpokeLength(x, y, a, length);
            break;
        case kOuterLitSpoke:
            r->OuterLitSpoke(x, y, a);
            break;
        case kOuterLitSpokeLength:
            r->OuterLitSpokeLength(x, y, a, length);
            break;
        case kOuterFlatLitSpoke:
            r->OuterFlatLitSpoke(x, y, a);
            break;
        case kInnerLitSpoke:
            r->InnerLitSpoke(x, y, a);
            break;
        case kInnerLitSpokeLength:
            r->InnerLitSpokeLength(x, y, a, length);
            break;
        case kInnerFlatLitSpoke:
            r->InnerFlatLitSpoke(x, y, a);
            break;
        default:
            break;
        }
    },
    [](void* o, int32_t strip, double x, double y) {
        // Strip 0 adds a vertex to the polygon being built, any other value adds one to the strip;
        // OffsetStep picks between them.
        if (strip == 0)
            R(o)->OffsetPolygonVertex(x, y);
        else
            R(o)->OffsetStripVertex(x, y);
    },
    [](void* o, int32_t n, const int32_t* i, const int32_t* numbers, int32_t count, double dx, double dy) {
        R(o)->DrawNumberedTriangles(n, i, numbers, count, dx, dy);
    },
};

} // namespace

// The table is a constant of static storage, so the reference may be kept for the life of the
// program.
const RasterizerOps& GlyphRasterizerOps() {
    return kGlyphRasterizerOps;
}

// Goes back through the table that created the object. The pointer is still null if no non-empty
// fragment list was ever rendered.
CXyR::~CXyR() {
    if (rasterizer != nullptr) ops_->destroy(rasterizer);
}

// Needs current_ to be set, which RenderFragments does before its first use; the image methods
// test current_ before they get here.
CFace& CXyR::Face() const {
    return *current_->face;
}

// The call that creates the rasterizer also binds the grid and sets up the character transform; a
// later call skips all three. The rasterizer is kept afterwards with its matrices, because the
// ramp and bevel methods draw with it and return at once without one.
void CXyR::RenderFragments(uint16_t* grid, std::vector<CFragment>& fragments) {
    if (fragments.empty()) return;
    // Set before the setup below, which reaches the face through it. It points into the caller's
    // vector and stays on the last fragment after the loop, so that vector must still be in place
    // when an image method runs later.
    current_ = &fragments.front();
    if (rasterizer == nullptr) {
        rasterizer = ops_->create();
        static_cast<void>(ops_->beginGrid(rasterizer, grid, Face().gridWidth, Face().gridHeight));
        SetUpCharacterTransform(fragments);
    }
    for (CFragment& fragment : fragments) {
        current_ = &fragment;
        // Skipped fragments draw nothing, and SetUpCharacterTransform leaves them out of the outer
        // box by the same test.
        if (fragment.skip == 1) continue;
        ops_->setPainterIds(rasterizer, fragment.ids);
        // The drawing methods take no width or offset of their own; they read these three members,
        // so they must be loaded before the switch.
        width_ = fragment.derivedWidth;
        offsetX_ = fragment.offsetDx;
        offsetY_ = fragment.offsetDy;
        switch (fragment.kind) {
        // The sign chooses the side of the contour: −1 puts the band 90 degrees clockwise from the
        // direction of travel, +1 counter-clockwise, with y pointing up.
        case kFragmentOutlineIn:
            DrawOutline(-1.0, Step::Band);
            break;
        case kFragmentOutlineOut:
            DrawOutline(1.0, Step::Band);
            break;
        case kFragmentFaceShadow:
            DrawFaceShadow();
            break;
        case kFragmentOutlineInShadow:
            DrawOutline(-1.0, Step::Shadow);
            break;
        case kFragmentOutlineOutShadow:
            DrawOutline(1.0, Step::Shadow);
            break;
        case kFragmentThickenVertical:
            DrawThickening({0.0, width_});
            break;
        case kFragmentThickenHorizontal:
            DrawThickening({width_, 0.0});
            break;
        case kFragmentThickenVerticalShadow:
            DrawThickeningShadow({0.0, width_});
            break;
        case kFragmentThickenHorizontalShadow:
            DrawThickeningShadow({width_, 0.0});
            break;
        default:
            // Every kind not listed above, the plain face among them, is filled with triangles.
            FillFace();
            break;
        }
    }
    ops_->endGrid(rasterizer);
}

CXyR::Point CXyR::Project(double x, double y) {
    Point p{};
    ops_->project(rasterizer, x, y, &p.x, &p.y);
    return p;
}

// Builds the matrices twice. Pass 1 finds where the origin lands without a shift; pass 2 repeats
// the setup with the shift that aligns it to whole pixels, plus the fractional part of the wanted
// origin. The reference box, box and outer box of the face are then replaced by their projections
// in pixels. As they are overwritten in place, a second run on the same face would project values
// already projected.
void CXyR::SetUpCharacterTransform(std::vector<CFragment>& fragments) {
    CFace& f = Face();
    const double gw = double(f.gridWidthF), gh = double(f.gridHeightF);
    double sx = 0.0, sy = 0.0, ox = 0.0, oy = 0.0;
    for (int32_t pass = 1; pass <= 2; ++pass) {
        // The viewport is measured in sub-samples. The −1 to 1 range spans gw of them, so a shift
        // of s sub-samples is 2s / gw, and 8 Frac / gw is that fraction of a pixel, which is 4
        // sub-samples wide.
        ops_->setViewport(rasterizer, 0.0f, 0.0f, f.gridWidthF, f.gridHeightF);
        ops_->setMatrixMode(rasterizer, kProjectionMode);
        ops_->loadIdentity(rasterizer);
        if (pass == 2)
            ops_->translate(rasterizer, 8.0 * Frac(f.originX) / gw, 8.0 * Frac(f.originY) / gh, 0.0);
        ops_->translate(rasterizer, 2.0 * sx / gw, 2.0 * sy / gh, 0.0);
        // The negative y factor turns the upward axis of the outlines into rows that count
        // downwards.
        ops_->scale(rasterizer, 1.0 / f.halfWidth, -1.0 / f.halfHeight, 0.0);
        ops_->setMatrixMode(rasterizer, kModelViewMode);
        ops_->loadIdentity(rasterizer);
        MultiplyRotation(f.rotation, 0.0, 0.0, 1.0);
        ops_->translate(rasterizer, -f.centreX, -f.centreY, 0.0);
        MultiplyShear(f.extraShear[0], f.extraShear[1]);
        ops_->scale(rasterizer, f.horizontalScale, f.verticalScale, 1.0);
        MultiplyShear(f.shear[0], f.shear[1]);
        ops_->setPerspective(rasterizer, float(f.perspective[0]), float(f.perspective[1]));
        const Point o = Project(0.0, 0.0);
        ox = o.x;
        oy = o.y;
        if (pass == 1) {
            // The shift that puts the projected origin on the next multiple of 4 sub-samples.
            const auto shift = [](double v) {
                // With v = 5.3, up is 6 and the shift 0.7 + 4 − 2 = 2.7, which lands on 8. A value
                // already aligned moves a full pixel: 8 goes to 12. The finite and size tests keep
                // the conversion to int32_t defined; outside them the remainder is taken as 0.
                const double up = std::ceil(v);
                const double whole = std::isfinite(up) && std::fabs(up) < 2147483647.0 ? up : 0.0;
                return (up - v) + 4.0 - double(int32_t(whole) % 4);
            };
            sx = shift(ox);
            sy = shift(oy);
        }
    }
    // Sub-samples to a pixel index. Rounding comes first because the aligned origin may fall a
    // hair short of its multiple of 4: 7.9999999 must give pixel 2, not 1. A value that does not
    // fit an int32_t gives 0.
    const auto toCell = [](double v) {
        const double h = RoundHalfUp(v);
        return std::isfinite(h) && std::fabs(h) < 2147483647.0 ? int32_t(h) / 4 : 0;
    };
    // Pass 2 added the fractional origin on purpose, so it is taken off before the cell is found.
    // With a fraction of 0.25 and ox = 9, 9 − 1 = 8 gives column 2.
    f.originColumn = toCell(ox - 4.0 * Frac(f.originX));
    f.originRow = toCell(oy - 4.0 * Frac(f.originY));

    // Copies are taken because the members are overwritten below while all four corners still
    // depend on the old values.
    const double x0 = f.referenceX, y0 = f.referenceY, w = f.referenceWidth, h = f.referenceHeight;
    const Point p0 = Project(x0, y0), p1 = Project(x0 + w, y0 + h);
    const Point p2 = Project(x0, y0 + h), p3 = Project(x0 + w, y0);
    // Lengths of projected edges, not differences of coordinates, so a rotated character keeps its
    // true width and height. The division by 4 turns sub-samples into pixels.
    f.referenceWidth = std::hypot(p2.x - p1.x, p2.y - p1.y) / 4.0;
    f.referenceHeight = std::hypot(p3.x - p1.x, p3.y - p1.y) / 4.0;
    f.referenceX = p0.x / 4.0;
    f.referenceY = p0.y / 4.0;

    // The farthest reach of the drawn fragments on each side, in face units. An offset counts only
    // towards the side it points to: a width of 2 with dx = −3 gives left 5 and right 2.
    double left = 0.0, right = 0.0, low = 0.0, high = 0.0;
    for (const CFragment& fragment : fragments) {
        if (fragment.skip == 1) continue;
        const double fw = fragment.derivedWidth, dx = fragment.offsetDx, dy = fragment.offsetDy;
        left = std::max({left, fw, dx < 0.0 ? fw - dx : fw});
        right = std::max({right, fw, dx > 0.0 ? fw + dx : fw});
        low = std::max({low, fw, dy < 0.0 ? fw - dy : fw});
        high = std::max({high, fw, dy > 0.0 ? fw + dy : fw});
    }
    // Moves for the corners in the order left low, right low, right high, left high. They are
    // added before projection, so the margin follows the rotation and shear of the character.
    const double moves[8] = {-left, -low, right, -low, right, high, -left, high};
    for (int32_t i = 0; i < 8; ++i) f.outerBox[i] += moves[i];
    for (int32_t i = 0; i < 4; ++i) {
        // Without bands or offsets the outer box is the box: a point the same to the bit projects the same.
        const bool same =
            std::bit_cast<uint64_t>(f.outerBox[2 * i]) == std::bit_cast<uint64_t>(f.box[2 * i]) &&
            std::bit_cast<uint64_t>(f.outerBox[2 * i + 1]) == std::bit_cast<uint64_t>(f.box[2 * i + 1]);
        const Point b = Project(f.box[2 * i], f.box[2 * i + 1]);
        // The comparison with the outer box has to come before this write, which replaces the
        // unprojected corner it needs.
        f.box[2 * i] = b.x / 4.0;
        f.box[2 * i + 1] = b.y / 4.0;
        const Point e = same ? b : Project(f.outerBox[2 * i], f.outerBox[2 * i + 1]);
        f.outerBox[2 * i] = e.x / 4.0;
        f.outerBox[2 * i + 1] = e.y / 4.0;
    }
    // The matrices have not changed since pass 2 projected the origin.
    f.projectedOriginX = ox / 4.0;
    f.projectedOriginY = oy / 4.0;
    ops_->setMatrixMode(rasterizer, kModelViewMode);
}

// Multiplies the current matrix by a rotation about the axis (x, y, z), in radians. The axis is
// brought to unit length first; a zero axis has no direction and leaves the matrix alone.
void CXyR::MultiplyRotation(double angle, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0) return;
    x /= length;
    y /= length;
    z /= length;
    // cos and sin of a zero angle (either sign) are exactly 1 and the angle: most characters are upright.
    const bool upright = angle == 0.0;
    const double c = upright ? 1.0 : std::cos(angle), s = upright ? angle : std::sin(angle), t = 1.0 - c;
    // Stored column by column. For the z axis, m[1] is the sine and m[4] its negative, so a
    // quarter turn takes (1, 0) to (0, 1).
    const double m[16] = {t * x * x + c,
                          t * x * y + z * s,
                          t * x * z - y * s,
                          0.0,
                          t * x * y - z * s,
                          t * y * y + c,
                          t * y * z + x * s,
                          0.0,
                          t * x * z + y * s,
                          t * y * z - x * s,
                          t * z * z + c,
                          0.0,
                          0.0,
                          0.0,
                          0.0,
                          1.0};
    ops_->multMatrix(rasterizer, m);
}

// Angles are in radians. In column order m[4] adds tan(a) · y to x and m[1] adds tan(b) · x to y,
// so a = π/4 moves (0, 10) to about (10, 10).
void CXyR::MultiplyShear(double a, double b) {
    double m[16] = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
    m[1] = Tangent(b);
    m[4] = Tangent(a);
    ops_->multMatrix(rasterizer, m);
}

// Bands are built from such pairs: each pair after the first closes a quadrilateral with the one
// before, so the order of a and b must stay the same along a strip.
void CXyR::Pair(Point a, Point b) {
    ops_->stripVertex(rasterizer, a.x, a.y);
    ops_->stripVertex(rasterizer, b.x, b.y);
}

// Draws the triangles of each shape by one of three routes: numbered edges when both the
// rasterizer and the outline offer them, else the offset call when there is an offset, else the
// plain call. The indices count within one shape, so the vertex array is set again for each.
void CXyR::FillFace() {
    COutlineSource* source = Face().outline;
    const int32_t shapes = source->GetShapeCount();
    for (int32_t i = 0; i < shapes; ++i) {
        ops_->setVertexArray(rasterizer, 2, kVertexDoubles, kPointBytes,
                             reinterpret_cast<const double*>(source->GetOutlinePoints(i)));
        const auto* indices = reinterpret_cast<const int32_t*>(source->GetTriangleIndices(i));
        const int32_t count = source->GetTriangleIndexCount(i);
        // The entry is optional. It is tested first, so the edges are not requested for a
        // rasterizer that cannot use them.
        const TriangleEdges* edges =
            ops_->drawNumberedTriangles != nullptr ? source->GetTriangleEdges(i) : nullptr;
        if (edges != nullptr)
            ops_->drawNumberedTriangles(rasterizer, count, indices, edges->numbers.data(), edges->count,
                                        offsetX_, offsetY_);
        else if (offsetX_ != 0.0 || offsetY_ != 0.0)
            ops_->drawTrianglesOffset(rasterizer, kTriangleMode, count, kIndexUnsigned, indices, offsetX_,
                                      offsetY_);
        else
            ops_->drawTriangles(rasterizer, kTriangleMode, count, kIndexUnsigned, indices);
    }
}

// Holes are walked with the same sign as the outline, so the side of a hole its band falls on
// depends on the direction in which its points run.
void CXyR::DrawOutline(double side, Step step) {
    COutlineSource* source = Face().outline;
    const int32_t shapes = source->GetShapeCount();
    for (int32_t i = 0; i < shapes; ++i) {
        const uint8_t* shape = source->GetShape(i);
        WalkContour(source->GetOutlinePoints(i), outline_record::OutlinePointCount(shape), side, step);
        const int32_t holes = outline_record::HoleCount(shape);
        for (int32_t j = 0; j < holes; ++j)
            WalkContour(source->GetHolePoints(i, j), outline_record::HolePointCount(shape, j), side, step);
    }
}

// Runs BandStep over every segment, the closing one from last to first included, as one strip.
// Each step returns its direction, which the next needs to shape the join between them. A contour
// of fewer than two points has no segment and draws nothing.
void CXyR::WalkContour(const uint8_t* points, int32_t count, double side, Step step) {
    if (count < 2) return;
    const auto at = [points](int32_t k) {
        const OutlinePoint p = outline_record::PointAt(points, k);
        return Point{p.x, p.y};
    };
    const Point first = at(0), last = at(count - 1);
    // The direction of the closing segment, which is the one that arrives at the first point.
    const double a = Reduce(std::atan2(first.y - last.y, first.x - last.x));
    ops_->beginStrip(rasterizer);
    // A negative direction tells the first step to open the strip. Zero cannot carry a sign, so a
    // tiny negative angle takes its place.
    double prev = a != 0.0 ? -a : -0.000001;
    for (int32_t k = 0; k + 1 < count; ++k) prev = BandStep(at(k), at(k + 1), prev, side, step);
    static_cast<void>(BandStep(last, first, prev, side, step));
    ops_->endStrip(rasterizer);
}

// Draws the join at p between the direction prev and the segment p to q, then the segment's own
// band, and returns the direction of that segment. The result comes from Reduce and is not
// negative, so the opening mark is seen only once per contour.
double CXyR::BandStep(Point p, Point q, double prev, double side, Step step) {
    const double w = width_;
    const Point d{offsetX_, offsetY_};
    // A pair (p, p + r): the band's own pair, or the offset line's point swept along d.
    const auto emit = [&](Point at, double angle, double length) {
        // The offset point lies at the given length from the contour point. A shadow step draws
        // nothing between contour and offset line, only what that line sweeps along d.
        const Point o{at.x + length * std::cos(angle), at.y + length * std::sin(angle)};
        if (step == Step::Band)
            Pair(at, o);
        else
            Pair(o, {o.x + d.x, o.y + d.y});
    };
    const double normal = side * kHalfPi;
    if (prev < 0.0) {
        prev = -prev;
        emit(p, prev + normal, w);
    }
    const double c = Reduce(std::atan2(q.y - p.y, q.x - p.x));
    // Straight on gives π. From direction 0, a left turn to π/2 gives 3π/2 and a right turn to
    // 3π/2 gives π/2. The gap opens on the outside of the turn, so the inner side joins above π
    // and the outer side below it.
    const double e = Reduce(c - prev + kPi);
    enum class Join { None, Rounded, Mitred } join = Join::None;
    const bool mitred = mitredJoins != 0;
    // Mitres serve the middle range and sharper turns are rounded, because a mitre's tip runs far
    // out as the turn sharpens. A right angle on the inner side, e = 1.5π, is still mitred, since
    // the limit is 1.51π.
    if (side < 0.0) {
        if (!mitred)
            join = e > kInnerRounded ? Join::Rounded : Join::None;
        else if (e > kInnerMitreEnd)
            join = Join::Rounded;
        else if (e > kInnerMitred)
            join = Join::Mitred;
    } else {
        if (!mitred)
            join = e < kOuterRounded ? Join::Rounded : Join::None;
        else if (e < kOuterMitreEnd)
            join = Join::Rounded;
        else if (e < kOuterRounded)
            join = Join::Mitred;
    }
    const double theta0 = prev + normal;
    if (join == Join::Rounded) {
        // A turn of 1.6 rad gives 8 points; one of 0.5 rad gives 2, raised to 3.
        const int32_t n = std::max(3, int32_t(std::fabs(kPi - e) / kSixteenthPi));
        // Signed: above π it is negative, so the same loop sweeps the other way. After n steps the
        // angle is theta0 − (π − e), which is the normal of the new segment.
        const double g = (kPi - e) / n;
        for (int32_t k = 1; k <= n; ++k) emit(p, theta0 - k * g, w);
    } else if (join == Join::Mitred) {
        // Half the turn. Both offset lines meet at w / cos(h) from p: at a right angle h is π/4
        // and the tip lies at 1.414 w. The mitre limits keep h within 0.255π, so the tip stays
        // under 1.44 w and the cosine well away from 0.
        const double h = (kPi - e) / 2.0;
        emit(p, theta0 - h, w / std::cos(h));
        emit(p, theta0 - 2.0 * h, w);
    }
    emit(p, c + normal, w);
    emit(q, c + normal, w);
    return c;
}

// Joins the contour moved by from to the same contour moved by to. The loop runs one step past the
// end and takes point 0 again, which closes the ring.
void CXyR::ClosedStrip(const uint8_t* points, int32_t count, Point from, Point to) {
    if (count < 1) return;
    ops_->beginStrip(rasterizer);
    for (int32_t k = 0; k <= count; ++k) {
        const OutlinePoint p = outline_record::PointAt(points, k < count ? k : 0);
        Pair({p.x + from.x, p.y + from.y}, {p.x + to.x, p.y + to.y});
    }
    ops_->endStrip(rasterizer);
}

// Covers only the area the contours sweep along the offset; this method does not fill the face
// itself.
void CXyR::DrawFaceShadow() {
    COutlineSource* source = Face().outline;
    const Point d{offsetX_, offsetY_};
    const int32_t shapes = source->GetShapeCount();
    for (int32_t i = 0; i < shapes; ++i) {
        const uint8_t* shape = source->GetShape(i);
        ClosedStrip(source->GetOutlinePoints(i), outline_record::OutlinePointCount(shape), {0.0, 0.0}, d);
        for (int32_t j = 0; j < outline_record::HoleCount(shape); ++j)
            ClosedStrip(source->GetHolePoints(i, j), outline_record::HolePointCount(shape, j), {0.0, 0.0}, d);
    }
}

// Sweeps every contour by v and by −v as separate strips, so the face grows by the width on both
// sides along one axis.
void CXyR::DrawThickening(Point v) {
    COutlineSource* source = Face().outline;
    const int32_t shapes = source->GetShapeCount();
    const Point minus{-v.x, -v.y};
    for (int32_t i = 0; i < shapes; ++i) {
        const uint8_t* shape = source->GetShape(i);
        const int32_t n = outline_record::OutlinePointCount(shape);
        ClosedStrip(source->GetOutlinePoints(i), n, {0.0, 0.0}, v);
        ClosedStrip(source->GetOutlinePoints(i), n, {0.0, 0.0}, minus);
        for (int32_t j = 0; j < outline_record::HoleCount(shape); ++j) {
            const int32_t m = outline_record::HolePointCount(shape, j);
            ClosedStrip(source->GetHolePoints(i, j), m, {0.0, 0.0}, v);
            ClosedStrip(source->GetHolePoints(i, j), m, {0.0, 0.0}, minus);
        }
    }
}

void CXyR::DrawThickeningShadow(Point v) {
    COutlineSource* source = Face().outline;
    const int32_t shapes = source->GetShapeCount();
    const Point d{offsetX_, offsetY_};
    // The two edges of the thickened contour, p + v and p − v, each with its copy moved by the
    // offset.
    const Point plus{v.x, v.y}, plusD{v.x + d.x, v.y + d.y};
    const Point minus{-v.x, -v.y}, minusD{d.x - v.x, d.y - v.y};
    for (int32_t i = 0; i < shapes; ++i) {
        const uint8_t* shape = source->GetShape(i);
        const uint8_t* points = source->GetOutlinePoints(i);
        const int32_t n = outline_record::OutlinePointCount(shape);
        ClosedStrip(points, n, plus, plusD);
        ClosedStrip(points, n, minus, minusD);
        // The segment from p - v to p + v swept along d, at every point and once more at the first.
        for (int32_t k = 0; n > 0 && k <= n; ++k) {
            const OutlinePoint p = outline_record::PointAt(points, k < n ? k : 0);
            ops_->beginStrip(rasterizer);
            Pair({p.x + plus.x, p.y + plus.y}, {p.x + plusD.x, p.y + plusD.y});
            Pair({p.x + minus.x, p.y + minus.y}, {p.x + minusD.x, p.y + minusD.y});
            ops_->endStrip(rasterizer);
        }
        for (int32_t j = 0; j < outline_record::HoleCount(shape); ++j) {
            const int32_t m = outline_record::HolePointCount(shape, j);
            ClosedStrip(source->GetHolePoints(i, j), m, plus, plusD);
            ClosedStrip(source->GetHolePoints(i, j), m, minus, minusD);
        }
    }
}

// Outline ramp images.

template <typename Walk> void CXyR::EachContour(Walk walk) {
    // Calls walk with points and count for each outline and then for its holes, shape by shape.
    COutlineSource* source = Face().outline;
    const int32_t shapes = source->GetShapeCount();
    for (int32_t i = 0; i < shapes; ++i) {
        const uint8_t* shape = source->GetShape(i);
        walk(source->GetOutlinePoints(i), outline_record::OutlinePointCount(shape));
        const int32_t holes = outline_record::HoleCount(shape);
        for (int32_t j = 0; j < holes; ++j)
            walk(source->GetHolePoints(i, j), outline_record::HolePointCount(shape, j));
    }
}

// The face itself, drawn before the contours in every ramp image.
void CXyR::FillRampShapes() {
    COutlineSource* source = Face().outline;
    const int32_t shapes = source->GetShapeCount();
    for (int32_t i = 0; i < shapes; ++i) {
        ops_->setVertexArray(rasterizer, 2, 0, kPointBytes,
                             reinterpret_cast<const double*>(source->GetOutlinePoints(i)));
        ops_->drawRampTriangles(rasterizer, source->GetTriangleIndexCount(i),
                                reinterpret_cast<const int32_t*>(source->GetTriangleIndices(i)));
    }
}

// Draws a ramp or bevel image in as many passes as the rasterizer asks for, repeating the face and
// all its contours in each. Without an earlier RenderFragments call that had fragments there is no
// rasterizer, and the image is left untouched.
void CXyR::DrawOutlineImage(uint8_t* image, double width, double light, const SpokeFamily& family) {
    if (rasterizer == nullptr || current_ == nullptr || image == nullptr) return;
    int32_t pass = 0;
    // The bands left only go down; a scan converter that answered otherwise would never end.
    for (int32_t left = 0;;) {
        static_cast<void>(ops_->beginImagePass(rasterizer, family.passKind, image, width, light, pass));
        // Shared with the fragment drawing, which loads its own width again for each fragment.
        width_ = width;
        FillRampShapes();
        EachContour([&](const uint8_t* points, int32_t count) { SpokeContour(points, count, family); });
        // A null image ends the pass, and the answer is the number of the next one, with 0 or less
        // for none.
        const int32_t next = ops_->beginImagePass(rasterizer, family.passKind, nullptr, 0.0, 0.0, 0);
        // Answers of 3, 2, 1 and 0 give four passes; a repeated 3 ends the loop after the second.
        // On the first round left is 0 and only the sign counts.
        if (next <= 0 || (left != 0 && next >= left)) break;
        left = pass = next;
    }
}

// The counterpart of WalkContour for images: the same closing direction and opening mark, but the
// steps send spokes, an angle and a length at a point, in place of finished pairs.
void CXyR::SpokeContour(const uint8_t* points, int32_t count, const SpokeFamily& family) {
    if (count < 2) return;
    const auto at = [points](int32_t k) {
        const OutlinePoint p = outline_record::PointAt(points, k);
        return Point{p.x, p.y};
    };
    const Point first = at(0), last = at(count - 1);
    const double a = Reduce(std::atan2(first.y - last.y, first.x - last.x));
    ops_->beginStrip(rasterizer);
    double prev = a != 0.0 ? -a : -0.000001;
    for (int32_t k = 0; k + 1 < count; ++k) prev = SpokeStep(at(k), at(k + 1), prev, family);
    prev = SpokeStep(last, first, prev, family);
    // Once more over the first segment: the strip closes.
    static_cast<void>(SpokeStep(first, at(1), prev, family));
    ops_->endStrip(rasterizer);
}

double CXyR::SpokeStep(Point p, Point q, double prev, const SpokeFamily& family) {
    const double normal = family.side * kHalfPi;
    // Every spoke starts at p; q only supplies the direction. The far end of a segment is
    // therefore drawn by the next step, which is why the contour walk goes over its first segment
    // twice.
    auto spoke = [&](int32_t kind, double angle, double length) {
        ops_->spoke(rasterizer, kind, p.x, p.y, angle, length);
    };
    if (prev < 0.0) {
        prev = -prev;
        spoke(family.spoke, prev + normal, width_);
    }
    const double c = Reduce(std::atan2(q.y - p.y, q.x - p.x));
    // A turn of more than 0.5 rad closes the last segment's quadrilateral as a rectangle.
    if (std::fabs(c - prev) > 0.5) spoke(family.spoke, prev + normal, width_);
    const double e = Reduce(c - prev + kPi);
    const double theta0 = prev + normal;
    const bool outer = family.side > 0.0;
    enum class Join { None, Rounded, Mitred } join = Join::None;
    // The same limits as in BandStep, so bands and ramps change from rounded to mitred at the same
    // turns.
    if (mitredJoins == 0) {
        if (outer ? e < kOuterRounded : e > kInnerRounded) join = Join::Rounded;
    } else if (outer) {
        join = e >= kOuterRounded ? Join::None : e < kOuterMitreEnd ? Join::Rounded : Join::Mitred;
    } else {
        join = e <= kInnerMitred ? Join::None : e > kInnerMitreEnd ? Join::Rounded : Join::Mitred;
    }
    if (join == Join::Rounded) {
        // The 28th spoke stands at theta0 − (π − e), the normal of the new segment. The sign of π
        // − e sets the direction of the sweep.
        const double g = (kPi - e) * kOneTwentyEighth;
        for (int32_t k = 1; k <= 28; ++k) spoke(family.spoke, theta0 - k * g, width_);
    } else if (join == Join::Mitred) {
        const double h = (kPi - e) / 2.0;
        // The tip needs its own length, w / cos(h), so it uses the family's mitre kind. The spoke
        // after it has a separate kind too, and the early return keeps the ordinary one from being
        // drawn over it.
        spoke(family.mitre, theta0 - h, width_ / std::cos(h));
        spoke(family.afterMitre, c + normal, width_);
        return c;
    }
    spoke(family.spoke, c + normal, width_);
    return c;
}

void CXyR::DrawOuterRamp(uint8_t* image, double width) {
    DrawOutlineImage(image, width, 0.0, {0, 1.0, kOuterSpoke, kOuterSpokeLength, kOuterSpoke});
}

// Side −1 turns the normals to the other side of the contour. Plain ramps use the same kind of
// spoke after a mitre as elsewhere and pass 0 for the light.
void CXyR::DrawInnerRamp(uint8_t* image, double width) {
    DrawOutlineImage(image, width, 0.0, {0, -1.0, kInnerSpoke, kInnerSpokeLength, kInnerSpoke});
}

// The light angle goes to the rasterizer with the start of each pass, in degrees as given. Unlike
// the plain ramps, the spoke after a mitre is the flat lit kind.
void CXyR::DrawOuterBevel(uint8_t* image, double width, double lightDegrees) {
    DrawOutlineImage(image, width, lightDegrees,
                     {1, 1.0, kOuterLitSpoke, kOuterLitSpokeLength, kOuterFlatLitSpoke});
}

void CXyR::DrawInnerBevel(uint8_t* image, double width, double lightDegrees) {
    DrawOutlineImage(image, width, lightDegrees,
                     {2, -1.0, kInnerLitSpoke, kInnerLitSpokeLength, kInnerFlatLitSpoke});
}

// Draws in a single pass between two beginOffsetRamp calls: the first binds the image and the
// offset, the last, with a null image, ends it. The faces come first, then the polygons of all
// contours, then all their bands.
void CXyR::DrawOffsetRamp(uint8_t* image, double width, double angleDegrees, double depth) {
    if (rasterizer == nullptr || current_ == nullptr || image == nullptr) return;
    width_ = width;
    // The angle is measured from the y axis: 0 degrees gives (0, depth) and 90 degrees gives
    // (depth, 0) to rounding.
    ops_->beginOffsetRamp(rasterizer, image, depth * std::sin(angleDegrees * kDegree),
                          depth * std::cos(angleDegrees * kDegree));
    FillRampShapes();
    for (bool band : {false, true})
        EachContour([&](const uint8_t* points, int32_t count) { OffsetContour(points, count, band); });
    ops_->beginOffsetRamp(rasterizer, nullptr, 0.0, 0.0);
}

void CXyR::OffsetContour(const uint8_t* points, int32_t count, bool band) {
    if (count < 2) return;
    const auto at = [points](int32_t k) {
        const OutlinePoint p = outline_record::PointAt(points, k);
        return Point{p.x, p.y};
    };
    const Point first = at(0), last = at(count - 1);
    const double a = Reduce(std::atan2(first.y - last.y, first.x - last.x));
    ops_->beginStrip(rasterizer);
    double prev = a != 0.0 ? -a : -0.000001;
    // The step is chosen once for the whole contour, since a contour is walked either as a polygon
    // or as a band.
    const auto step = band ? &CXyR::OffsetBandStep : &CXyR::OffsetPolygonStep;
    for (int32_t k = 0; k + 1 < count; ++k) prev = (this->*step)(at(k), at(k + 1), prev);
    static_cast<void>((this->*step)(last, first, prev));
    ops_->endStrip(rasterizer);
}

// Follows the offset line on the +90 degree side only and rounds each join that opens there,
// whatever mitredJoins says. As a band it sends the contour point and then the offset point; as a
// polygon, the offset point alone.
double CXyR::OffsetStep(Point p, Point q, double prev, bool band) {
    const double w = width_;
    // A point of the outer offset line, alone or as the pair (from, point).
    auto emit = [&](Point from, double angle) {
        const Point r{from.x + w * std::cos(angle), from.y + w * std::sin(angle)};
        if (band) {
            ops_->offsetVertex(rasterizer, 1, from.x, from.y);
            ops_->offsetVertex(rasterizer, 1, r.x, r.y);
        } else {
            ops_->offsetVertex(rasterizer, 0, r.x, r.y);
        }
    };
    if (prev < 0.0) {
        prev = -prev;
        emit(p, prev + kHalfPi);
    }
    const double c = Reduce(std::atan2(q.y - p.y, q.x - p.x));
    const double e = Reduce(c - prev + kPi);
    const double theta0 = prev + kHalfPi;
    if (e < kOuterRounded) {
        // The branch holds only for e below 0.9π, so π − e is positive and needs no absolute
        // value, unlike the count in BandStep.
        const int32_t n = std::max(3, int32_t((kPi - e) / kSixteenthPi));
        for (int32_t k = 1; k <= n; ++k) emit(p, theta0 - k * (kPi - e) / n);
    }
    emit(p, c + kHalfPi);
    emit(q, c + kHalfPi);
    return c;
}

// Creates and draws the image that a parameter block describes, once: a slot already filled is
// left as it is. An unsupported kind returns before anything is allocated, so its slot stays null.
// The new image is handed over through the slot as a raw pointer, and nothing here deletes it.
void CXyR::DrawParameterImage(const uint8_t block[32], CImage** slot, double u) {
    if (slot == nullptr || *slot != nullptr || rasterizer == nullptr || current_ == nullptr) return;
    const int32_t kind = int32_t(byteorder::GetLE32(block));
    if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 6) return;
    // The block is little-endian: the kind at byte 0, a width at 8, and at 16 an angle in degrees,
    // which is the light for the bevels and the offset direction for kind 6. The double at 24 is
    // read for kind 6 alone, as its depth.
    const double width = GetLEDouble(block + 8), second = GetLEDouble(block + 16);
    // The two bevel kinds take two bytes a pixel, the ramps one.
    const int32_t bytes = kind == 3 || kind == 4 ? 2 : 1;
    auto* image = new CImage(Face().imageWidth, Face().imageHeight, bytes);
    *slot = image;
    uint8_t* pixels = image->pixels.data();
    switch (kind) {
    case 1:
        // The outer ramp and both bevels are drawn 2 wider than the scaled width; the inner and
        // offset ramps are not. With u = 1 and a width of 3, this gives 14 here and 12 for the
        // inner ramp.
        DrawOuterRamp(pixels, 4 * u * width + 2);
        break;
    case 2:
        DrawInnerRamp(pixels, 4 * u * width);
        break;
    case 3:
        DrawOuterBevel(pixels, 4 * u * width + 2, second);
        break;
    case 4:
        DrawInnerBevel(pixels, 4 * u * width + 2, second);
        break;
    default:
        DrawOffsetRamp(pixels, 4 * u * width, second, 4 * u * GetLEDouble(block + 24));
        break;
    }
}

} // namespace glyphs
