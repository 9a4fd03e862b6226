// Tests of the fragment renderer through a recording operation table: the transform set-up (the
// alignment shift, the origin cell), the dispatch of fragment kinds, the joins of the outline bands
// on both sides in both join modes, sweeps, skipped fragments and the empty array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "title/glyphs/paint/Image.h"
#include "title/glyphs/raster/Angles.h"
#include "title/glyphs/raster/FragmentRenderer.h"
#include "title/glyphs/raster/GlyphRasterizer.h"
#include "title/glyphs/render/Character.h"
#include "title/glyphs/tests/GlyphFixtures.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

struct Point2 {
    double x, y;
};

// What the renderer asked of the scan converter. Project answers (x + shift, y + shift): the
// matrices are recorded, not applied.
struct Recorder {
    // Static because the recorder is created by the table inside the renderer, on the first real
    // draw: a test must be able to reset the count before any instance exists.
    static inline int32_t made = 0;
    // Project has no recorder to ask for these, so they are shared by the whole process. A test
    // sets them before Render and puts back 0 straight after, or the next test would see its
    // origin moved.
    static inline double projectShiftX = 0.0, projectShiftY = 0.0;
    std::vector<std::string> calls;
    std::vector<std::vector<double>> translations;
    // One list for a strip. The points come in pairs, so even indices hold the first point of a
    // pair and odd ones the second.
    std::vector<std::vector<Point2>> strips;
    int32_t triangles = 0, offsetTriangles = 0, numberedTriangles = 0;
    // Written by the offset draw and by the numbered draw; a later draw overwrites an earlier one,
    // so it tells about the last of them.
    double offset[2] = {};
    // The numbered draws' edge numbers, one list a draw.
    std::vector<std::vector<int32_t>> edgeNumbers;
    int32_t gridWidth = 0, gridHeight = 0;
    // Image passes: the spokes (kind, point, angle, length), the begins (kind, length, pass flag), the
    // bands each finish reports left (then 0), the offset ramp's offset and vertices.
    struct Spoke {
        int32_t kind;
        double x, y, angle, length;
    };
    std::vector<Spoke> spokes;
    std::vector<std::vector<double>> begins;
    std::vector<int32_t> bandsLeft;
    std::vector<double> offsetRamp;
    int32_t offsetVertices[2] = {};
};

// The table hands its object around as an untyped pointer; what comes in here must be what the
// table's create entry returned.
Recorder* Rec(void* o) {
    return static_cast<Recorder*>(o);
}

// The entries are matched to the table's members by position, so their order here must follow the
// declaration of RasterizerOps. The lambdas capture nothing, which lets them convert to plain
// function pointers; whatever they record goes through the object pointer.
const RasterizerOps kRecording = {
    [] {
        ++Recorder::made;
        return static_cast<void*>(new Recorder);
    },
    [](void* o) { delete Rec(o); },
    [](void* o, uint16_t*, int32_t w, int32_t h) {
        Rec(o)->calls.push_back("BeginGrid");
        Rec(o)->gridWidth = w;
        Rec(o)->gridHeight = h;
        return true;
    },
    [](void* o) { Rec(o)->calls.push_back("EndGrid"); },
    [](void* o, float, float, float, float) { Rec(o)->calls.push_back("SetViewport"); },
    [](void* o, int32_t mode) { Rec(o)->calls.push_back("SetMatrixMode " + std::to_string(mode)); },
    [](void* o) { Rec(o)->calls.push_back("LoadIdentity"); },
    [](void* o, const double*) { Rec(o)->calls.push_back("MultMatrix"); },
    [](void* o, double x, double y, double z) {
        Rec(o)->calls.push_back("Translate");
        Rec(o)->translations.push_back({x, y, z});
    },
    [](void* o, double, double, double) { Rec(o)->calls.push_back("Scale"); },
    [](void* o, float, float) { Rec(o)->calls.push_back("SetPerspective"); },
    [](void*, double x, double y, double* wx, double* wy) {
        *wx = x + Recorder::projectShiftX;
        *wy = y + Recorder::projectShiftY;
    },
    [](void* o, const uint8_t*) { Rec(o)->calls.push_back("SetPainterIds"); },
    [](void* o, int32_t, int32_t, int32_t, const double*) { Rec(o)->calls.push_back("SetVertexArray"); },
    [](void* o, int32_t, int32_t count, int32_t, const int32_t*) { Rec(o)->triangles += count / 3; },
    [](void* o, int32_t, int32_t count, int32_t, const int32_t*, double dx, double dy) {
        // Counts are in indices, three to a triangle: a count of 6 adds 2.
        Rec(o)->offsetTriangles += count / 3;
        Rec(o)->offset[0] = dx;
        Rec(o)->offset[1] = dy;
    },
    [](void* o) { Rec(o)->strips.emplace_back(); },
    [](void* o, double x, double y) {
        // Relies on a strip having been begun: with no list yet, back() on the empty vector would
        // be undefined.
        Rec(o)->strips.back().push_back({x, y});
    },
    [](void* o) { Rec(o)->calls.push_back("EndStrip"); },
    [](void* o, int32_t kind, uint8_t* image, double length, double, int32_t pass) {
        Recorder& r = *Rec(o);
        // One entry serves both ends of a pass: a call with an image begins it and is logged, a
        // call with a null image finishes it and answers how many bands are left.
        if (image != nullptr) {
            r.begins.push_back({double(kind), length, double(pass)});
            return 0;
        }
        // With nothing scripted the finish answers 0, so an image is done after a single pass
        // unless a test fills bandsLeft.
        if (r.bandsLeft.empty()) return 0;
        const int32_t left = r.bandsLeft.front();
        r.bandsLeft.erase(r.bandsLeft.begin());
        return left;
    },
    [](void* o, uint8_t* image, double dx, double dy) {
        // Calls without an image leave the recorded offset as it was.
        if (image != nullptr) Rec(o)->offsetRamp = {dx, dy};
    },
    [](void* o, int32_t count, const int32_t*) { Rec(o)->triangles += count / 3; },
    [](void* o, int32_t kind, double x, double y, double angle, double length) {
        Rec(o)->spokes.push_back({kind, x, y, angle, length});
    },
    [](void* o, int32_t strip, double, double) { ++Rec(o)->offsetVertices[strip]; },
    [](void* o, int32_t count, const int32_t*, const int32_t* numbers, int32_t, double dx, double dy) {
        Rec(o)->numberedTriangles += count / 3;
        // Copies the numbers, one for each index drawn, so that they can be compared after the
        // renderer has returned.
        Rec(o)->edgeNumbers.emplace_back(numbers, numbers + count);
        Rec(o)->offset[0] = dx;
        Rec(o)->offset[1] = dy;
    },
};

// The table without the numbered draw, as a table made before it had one.
const RasterizerOps kRecordingUnnumbered = [] {
    // A copy of the full table with one entry cleared, so both record alike elsewhere. kRecording
    // stands above it in the same file and is therefore initialised first.
    RasterizerOps ops = kRecording;
    ops.drawNumberedTriangles = nullptr;
    return ops;
}();

// One character: a face over the source, its fragments and the recording renderer.
struct Character {
    // The face points at the source and the renderer, and fragments point at the face, all members
    // of this object. A copied or moved Character would still refer to the old one, so keep it
    // where it was built.
    explicit Character(const std::vector<Pt>& outline, double originX = 0.0)
        : source({outline}, 4), renderer(kRecording) {
        const double none[2] = {0.0, 0.0};
        face.aspectRatio = 1.0;
        face.renderer = &renderer;
        face.SetFaceFromOutline(&source, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, originX, 0.0, none, none);
    }
    // The reference returned lasts until the next Add, since push_back may move the fragments.
    CFragment& Add(int32_t kind, double width, double angle = 0.0, double offset = 0.0, uint8_t skip = 0) {
        CFragment f;
        f.kind = kind;
        f.width = width;
        f.angle = angle;
        f.offset = offset;
        f.skip = skip;
        f.face = &face;
        fragments.push_back(f);
        return fragments.back();
    }
    // The order matters: fragments are prepared before the face is sized, and the face is sized
    // before drawing. At least one fragment must have been added, because an empty array leaves
    // the rasterizer null and there would be no recorder to return.
    Recorder& Render() {
        for (CFragment& f : fragments) f.PrepareFragment();
        face.ComputeImageSize();
        renderer.RenderFragments(grid, fragments);
        return *Rec(renderer.rasterizer);
    }
    RecordSource source;
    CFace face;
    CXyR renderer;
    std::vector<CFragment> fragments;
    // The recording table ignores the grid pointer, so this buffer need not match the size of the
    // face.
    uint16_t grid[4] = {};
};

// Compares with an absolute tolerance, since the points come from sines and cosines and need not
// be exact.
bool Same(Point2 a, Point2 b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
}

// The pairs of the strip whose first point is p: the join's steps plus the segment pairs there.
int32_t PairsAt(const std::vector<Point2>& strip, Point2 p) {
    // Goes two points at a time and looks at the first of each pair; the second lies across the
    // band and would not match the contour point.
    int32_t n = 0;
    for (size_t i = 0; i + 1 < strip.size(); i += 2) n += Same(strip[i], p) ? 1 : 0;
    return n;
}

// A contour A, B, C, D with a turn of `turn` radians (positive: left) at B and long legs.
std::vector<Pt> TurnAt(double turn) {
    // The segment into B runs along +x, so `turn` is also the direction of the segment out of it.
    // With 0.4π, C is near (130.9, 95.1) and D near (-169.1, 95.1); with 0 all four points lie on
    // one line.
    const Pt a{0, 0}, b{100, 0};
    const Pt c{b.x + 100 * std::cos(turn), b.y + 100 * std::sin(turn)};
    const Pt d{c.x - 300, c.y};
    return {a, b, c, d};
}

TEST(FragmentRenderer, EmptyArrayMakesNoRasterizer) {
    Character c(TurnAt(0.3));
    // Earlier tests have counted their own recorders, so the count starts afresh here.
    Recorder::made = 0;
    std::vector<CFragment> none;
    c.renderer.RenderFragments(c.grid, none);
    EXPECT_EQ(c.renderer.rasterizer, nullptr);
    EXPECT_EQ(Recorder::made, 0);
}

TEST(FragmentRenderer, AlignmentShiftOfPassOne) {
    // The shift lifts ox to a whole number and on to a multiple of 4: 12 + 4 = 16, 10.3 + 0.7 + 1
    // = 12, -3.25 + 7.25 = 4. An origin already on a multiple still moves by a full 4.
    const struct Row { double ox, sx; } rows[] = {{12.0, 4.0}, {10.3, 1.7}, {-3.25, 7.25}};
    // The remainder of a negative ceil(ox) keeps its sign: -3.25 moves by 0.25 + 4 + 3.
    for (const Row& row : rows) {
        Character c({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
        c.Add(kFragmentFace, 0.0);
        Recorder::projectShiftX = row.ox;
        Recorder::projectShiftY = 0.0;
        Recorder& r = c.Render();
        // Put back before the assertion below, which would leave the test at once on failure and
        // carry the shift into the next one.
        Recorder::projectShiftX = 0.0;
        // Pass 1 translates by (0, 0); pass 2 by the fractional origin, then by the shift.
        ASSERT_GE(r.translations.size(), 5u);
        // Pass 1 records two translations, the zero shift and the centring; pass 2 records three,
        // the fractional origin, the shift and the centring. That makes five, with the shift of
        // pass 2 at index 3.
        EXPECT_EQ(r.translations[0][0], 0.0);
        const double gw = double(c.face.gridWidthF);
        // The shift is handed over as 2 · sx / gridWidth; multiplying by half the grid width
        // brings it back to grid units.
        EXPECT_NEAR(r.translations[3][0] * gw / 2.0, row.sx, 1e-9) << row.ox;
        EXPECT_EQ(r.calls.front(), "BeginGrid");
        EXPECT_EQ(r.calls.back(), "EndGrid");
    }
}

TEST(FragmentRenderer, OriginCellRoundsHalvesUp) {
    // The fraction of the origin, times 4, is taken off ox first; the rest is rounded with halves
    // going up and divided by 4. So 9.5 with origin 0.5 gives 7.5, then 8, then column 2, while
    // 7.49 gives 7 and column 1. -0.5 rounds to 0, not to -1.
    const struct Row {
        double ox, originX;
        int32_t column;
    } rows[] = {{7.5, 0.0, 2}, {7.49, 0.0, 1}, {9.5, 0.5, 2}, {3.5, 0.0, 1}, {-0.5, 0.0, 0}};
    for (const Row& row : rows) {
        Character c({{0, 0}, {40, 0}, {40, 20}, {0, 20}}, row.originX);
        c.Add(kFragmentFace, 0.0);
        Recorder::projectShiftX = row.ox;
        c.Render();
        Recorder::projectShiftX = 0.0;
        EXPECT_EQ(c.face.originColumn, row.column) << row.ox;
    }
}

TEST(FragmentRenderer, KindsOutsideTheTableFillTheFace) {
    // Values just below and above the known kinds and far from them; the width of 1 must have no
    // effect. The quadrilateral is filled as 2 triangles.
    for (int32_t kind : {0, 10, -1, 1000}) {
        Character c({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
        c.Add(kind, 1.0);
        Recorder& r = c.Render();
        EXPECT_EQ(r.triangles, 2) << kind;
        EXPECT_EQ(r.offsetTriangles, 0) << kind;
        EXPECT_TRUE(r.strips.empty()) << kind;
    }
    Character c({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    // An angle of 90 points along +x, and one unit of offset is four outline units in this set-up,
    // so the face moves by 2 · 4 = 8.
    c.Add(kFragmentFace, 0.0, 90.0, 2.0);
    Recorder& r = c.Render();
    EXPECT_EQ(r.triangles, 0);
    EXPECT_EQ(r.offsetTriangles, 2) << "a moved face";
    EXPECT_NEAR(r.offset[0], 8.0, 1e-9);
}

TEST(FragmentRenderer, NumberedFacesGoThroughTheNumberedDraw) {
    // The source offers numbers: the face, moved or not, is drawn with them and its offset; a table
    // without the numbered draw still gets the plain ones.
    for (const double offset : {0.0, 2.0}) {
        // With offset 0 the numbered draw is still expected, so the choice depends on the numbers
        // being there and not on the face being moved.
        Character c({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
        c.source.numbered = true;
        c.Add(kFragmentFace, 0.0, 90.0, offset);
        Recorder& r = c.Render();
        EXPECT_EQ(r.triangles + r.offsetTriangles, 0) << offset;
        EXPECT_EQ(r.numberedTriangles, 2) << offset;
        ASSERT_EQ(r.edgeNumbers.size(), 1u);
        EXPECT_EQ(r.edgeNumbers[0], c.source.GetTriangleEdges(0)->numbers) << offset;
        EXPECT_NEAR(r.offset[0], 4.0 * offset, 1e-9);
    }
    // Built by hand because Character is tied to the full table. The steps are those of
    // Character::Render: prepare, size, draw.
    RecordSource source({{{0, 0}, {40, 0}, {40, 20}, {0, 20}}}, 4);
    source.numbered = true;
    CFace face;
    CXyR renderer(kRecordingUnnumbered);
    const double none[2] = {0.0, 0.0};
    face.aspectRatio = 1.0;
    face.renderer = &renderer;
    face.SetFaceFromOutline(&source, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, none, none);
    std::vector<CFragment> fragments(1);
    fragments[0].kind = kFragmentFace;
    fragments[0].face = &face;
    fragments[0].skip = 0;
    fragments[0].PrepareFragment();
    face.ComputeImageSize();
    uint16_t grid[4] = {};
    renderer.RenderFragments(grid, fragments);
    EXPECT_EQ(Rec(renderer.rasterizer)->triangles, 2);
    EXPECT_EQ(Rec(renderer.rasterizer)->numberedTriangles, 0);
}

TEST(FragmentRenderer, SkippedFragmentsAreNeitherDrawnNorMeasured) {
    Character c({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    c.Add(kFragmentFace, 0.0);
    // The last argument marks the fragment as skipped. Its width of 5 would show in the outer box
    // if it were measured.
    c.Add(kFragmentOutlineOut, 5.0, 0.0, 0.0, 1);
    Recorder& r = c.Render();
    EXPECT_TRUE(r.strips.empty());
    int32_t ids = 0;
    // The painter ids are set once for a fragment that is drawn, so their count is the number of
    // fragments that got through.
    for (const std::string& call : r.calls) ids += call == "SetPainterIds" ? 1 : 0;
    EXPECT_EQ(ids, 1);
    // The extents are all 0: the outer box is projected unmoved (Project adds nothing here).
    const double box[8] = {0, 0, 40, 0, 40, 20, 0, 20};
    // The face keeps its boxes divided by 4 after rendering, hence the division; these values are
    // exact in binary, so plain equality will do.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.face.outerBox[i], box[i] / 4.0) << i;
    // Drawn, the same band moves the outer box by its width (20 units).
    Character drawn({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    drawn.Add(kFragmentOutlineOut, 5.0);
    drawn.Render();
    // A width of 5 is 20 outline units: the first corner goes from 0 to -20, and the third
    // corner's y from 20 to 40.
    EXPECT_EQ(drawn.face.outerBox[0], -20.0 / 4.0);
    EXPECT_EQ(drawn.face.outerBox[5], 40.0 / 4.0);
}

TEST(FragmentRenderer, JoinsOfTheBands) {
    // A left turn needs a join on the inner band and a right turn on the outer one; the opposite
    // band and a straight run get none. Mitred mode on the inner side depends on the angle: 0.6π
    // stays rounded, 0.4π becomes a mitre of 2 pairs and 0.15π drops the join, whereas the outer
    // side still gets its mitre at 0.15π.
    const struct Row {
        const char* name;
        double turn; // radians, positive left
        int32_t kind;
        bool mitred;
        int32_t joinPairs; // rounded steps, 2 for a mitre, 0 for none
    } rows[] = {
        {"left 0.6π inner, rounded off", 0.6 * kPi, kFragmentOutlineIn, false, 9},
        {"left 0.6π inner, mitred on", 0.6 * kPi, kFragmentOutlineIn, true, 9},
        {"left 0.4π inner, rounded off", 0.4 * kPi, kFragmentOutlineIn, false, 6},
        {"left 0.4π inner, mitred on", 0.4 * kPi, kFragmentOutlineIn, true, 2},
        {"left 0.15π inner, rounded off", 0.15 * kPi, kFragmentOutlineIn, false, 3},
        {"left 0.15π inner, mitred on", 0.15 * kPi, kFragmentOutlineIn, true, 0},
        {"right 0.15π outer, rounded off", -0.15 * kPi, kFragmentOutlineOut, false, 3},
        {"right 0.15π outer, mitred on", -0.15 * kPi, kFragmentOutlineOut, true, 2},
        {"left turn outer", 0.6 * kPi, kFragmentOutlineOut, false, 0},
        {"right turn inner", -0.6 * kPi, kFragmentOutlineIn, false, 0},
        {"straight on inner", 0.0, kFragmentOutlineIn, false, 0},
        {"straight on outer, mitred", 0.0, kFragmentOutlineOut, true, 0},
    };
    for (const Row& row : rows) {
        Character c(TurnAt(row.turn));
        c.renderer.mitredJoins = row.mitred ? 1 : 0;
        c.Add(row.kind, 1.0);
        Recorder& r = c.Render();
        ASSERT_EQ(r.strips.size(), 1u) << row.name;
        // At B: the pair ending the segment into B, the join's pairs, the pair starting the next one.
        EXPECT_EQ(PairsAt(r.strips[0], {100, 0}), row.joinPairs + 2) << row.name;
    }
}

TEST(FragmentRenderer, ShadowStepsSweepTheOffsetLine) {
    // A contour without height, all points on the x axis, which is enough here because the sweep's
    // pairs depend on the offset and not on the shape.
    Character c(TurnAt(0.0));
    c.Add(kFragmentOutlineOutShadow, 1.0, 0.0, 2.0);
    Recorder& r = c.Render();
    ASSERT_EQ(r.strips.size(), 1u);
    // Every pair is (o, o + d), d = (0, 8) units.
    for (size_t i = 0; i + 1 < r.strips[0].size(); i += 2) {
        // Angle 0 points along +y and the offset of 2 counts four outline units each, which gives
        // (0, 8).
        EXPECT_NEAR(r.strips[0][i + 1].x - r.strips[0][i].x, 0.0, 1e-9);
        EXPECT_NEAR(r.strips[0][i + 1].y - r.strips[0][i].y, 8.0, 1e-9);
    }
}

TEST(FragmentRenderer, SweepsAndThickenings) {
    const std::vector<Pt> square = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    // The square has 4 points and its closed strip repeats the first, so 5 pairs or 10 points. The
    // vertical thickening with a shadow adds 5 more strips to its two closed ones, 7 in all.
    const struct Row {
        int32_t kind;
        double offset;
        size_t strips;
        size_t pairsInFirst;
    } rows[] = {
        {kFragmentFaceShadow, 2.0, 1, 5},      // closed: the first point once more
        {kFragmentThickenVertical, 0.0, 2, 5}, // +v and -v
        {kFragmentThickenHorizontal, 0.0, 2, 5},
        {kFragmentThickenVerticalShadow, 2.0, 2 + 5, 5}, // two closed strips and one per point
    };
    for (const Row& row : rows) {
        Character c(square);
        c.Add(row.kind, 1.0, 0.0, row.offset);
        Recorder& r = c.Render();
        ASSERT_EQ(r.strips.size(), row.strips) << row.kind;
        EXPECT_EQ(r.strips[0].size(), 2 * row.pairsInFirst) << row.kind;
    }
}

// The character transform worked out step by step on a scan converter of its own, with the library's
// trigonometry and the general projection: what the set-up must leave, to the bit.
struct ReferenceTransform {
    // Pass 1 runs with no shift just to find where the origin lands; pass 2 rebuilds both matrices
    // from identity with the shift that came out of it. What remains in r afterwards is pass 2.
    // Since the result is compared bit for bit, neither the order of the steps nor the way a
    // factor is written may be rearranged, even where the algebra is equal.
    explicit ReferenceTransform(const CFace& f) {
        const double gw = double(f.gridWidthF), gh = double(f.gridHeightF);
        double sx = 0.0, sy = 0.0;
        for (int32_t pass = 1; pass <= 2; ++pass) {
            r.SetViewport(0.0f, 0.0f, f.gridWidthF, f.gridHeightF);
            r.SetMatrixMode(kProjectionMode);
            r.LoadIdentity();
            // The factor 8 is 2 / gw times 4 grid units for one unit of origin: an origin of 3.37
            // moves by 0.37 · 4 = 1.48 grid units. Taking floor keeps the fraction non-negative,
            // so -2.6 gives 0.4.
            if (pass == 2)
                r.Translate(8.0 * (f.originX - std::floor(f.originX)) / gw,
                            8.0 * (f.originY - std::floor(f.originY)) / gh, 0.0);
            r.Translate(2.0 * sx / gw, 2.0 * sy / gh, 0.0);
            // The negative y factor turns the picture over, and the zero flattens the depth.
            r.Scale(1.0 / f.halfWidth, -1.0 / f.halfHeight, 0.0);
            r.SetMatrixMode(kModelViewMode);
            r.LoadIdentity();
            Rotate(f.rotation);
            r.Translate(-f.centreX, -f.centreY, 0.0);
            Shear(f.extraShear[0], f.extraShear[1]);
            r.Scale(f.horizontalScale, f.verticalScale, 1.0);
            Shear(f.shear[0], f.shear[1]);
            // The narrowing to float is part of the result; passing the doubles on could change
            // the last bits.
            r.SetPerspective(float(f.perspective[0]), float(f.perspective[1]));
            const Point2 o = Project(0.0, 0.0);
            if (pass == 1) {
                // For v ≥ 0 the shift lies from 1 up to but not including 5; 5.2 gives 0.8 + 4 - 2
                // = 2.8 and lands on 8. For negative v the remainder is zero or negative and the
                // shift can come close to 8.
                auto shift = [](double v) {
                    return (std::ceil(v) - v) + 4.0 - double(int32_t(std::ceil(v)) % 4);
                };
                sx = shift(o.x);
                sy = shift(o.y);
            }
        }
    }
    // The axis-angle rotation about (0, 0, 1): the terms of the other axes are zeros, which leave +0 for
    // a sine of −0 and t + c, not 1, on the diagonal.
    void Rotate(double angle) {
        const double c = std::cos(angle), s = std::sin(angle);
        const double m[16] = {0.0 + c, 0.0 + s, 0.0,           0.0, 0.0 - s, 0.0 + c, 0.0, 0.0,
                              0.0,     0.0,     (1.0 - c) + c, 0.0, 0.0,     0.0,     0.0, 1.0};
        r.MultMatrix(m);
    }
    void Shear(double a, double b) {
        // The tangents are stored as they come, so a shear of -0.0 stays -0.0 in the matrix,
        // unlike the sine in Rotate. The angles are in radians.
        double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m[1] = std::tan(b);
        m[4] = std::tan(a);
        r.MultMatrix(m);
    }
    Point2 Project(double x, double y) const {
        Point2 p{0.0, 0.0};
        double z = 0.0;
        static_cast<void>(r.Project(x, y, 0.0, nullptr, nullptr, nullptr, &p.x, &p.y, &z));
        return p;
    }
    CGlyphRasterizer r;
};

// Stricter than ==, which takes +0 and -0 for equal; the sign of a zero is part of what is
// checked.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FragmentRenderer, CharacterTransformIsItsStepsToTheBit) {
    // Zero angles of either sign, shears, rotations, perspective and fractional origins.
    const struct Row {
        // The row with -0.0 checks the signs of zeros, the one with 1e-300 angles so small that
        // the cosine is exactly 1 while sine and tangent are not zero. The origins include a
        // negative one, whose fraction is counted from the floor.
        double rotation, shear[2], extraShear[2], perspective[2], origin[2];
    } rows[] = {
        {0.0, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}},
        {-0.0, {-0.0, 0.0}, {0.0, -0.0}, {0.0, 0.0}, {3.37, 1.81}},
        {0.4, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {-2.6, 0.5}},
        {0.0, {0.2, -0.1}, {0.0, 0.0}, {15.0, 0.0}, {20.0, 7.25}},
        {-2.5, {-0.3, 0.0}, {0.1, 0.25}, {0.0, -12.0}, {0.75, 0.0}},
        {1e-300, {1e-300, -1e-300}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}},
    };
    const std::vector<Pt> outline = {{0, 0}, {40, 0}, {40, 20}, {10, 35}, {0, 20}};
    for (const Row& row : rows) {
        RecordSource source({outline}, 4);
        // Rendering overwrites the boxes and the reference rectangle of a face with their
        // projected values. `before` gets the same outline and size but is not rendered, so it
        // still holds the inputs the expected values are worked out from.
        CFace face, before;
        for (CFace* f : {&face, &before}) {
            f->aspectRatio = 1.0;
            f->SetFaceFromOutline(&source, 1.0, 1.5, 1.0, row.shear[0], row.shear[1], row.rotation,
                                  row.origin[0], row.origin[1], row.perspective, row.extraShear);
        }
        std::vector<CFragment> fragments(1);
        fragments[0].face = &face;
        fragments[0].kind = kFragmentFace;
        std::fill(std::begin(fragments[0].ids), std::end(fragments[0].ids), uint8_t(2));
        fragments[0].PrepareFragment();
        face.ComputeImageSize();
        before.ComputeImageSize();
        // Guards the buffer below, which would be empty for a face without width.
        ASSERT_GT(face.gridWidth, 0);
        std::vector<uint16_t> grid(size_t(face.gridWidth) * size_t(face.gridHeight) / 4);
        // Made without a table, so it draws with the real scan converter; that is what permits the
        // cast to CGlyphRasterizer below.
        CXyR renderer;
        face.renderer = &renderer;
        renderer.RenderFragments(grid.data(), fragments);
        const auto* drawn = static_cast<const CGlyphRasterizer*>(renderer.rasterizer);

        const ReferenceTransform want(before);
        EXPECT_EQ(std::memcmp(drawn->ModelView(), want.r.ModelView(), 16 * sizeof(double)), 0)
            << row.rotation;
        EXPECT_EQ(std::memcmp(drawn->Projection(), want.r.Projection(), 16 * sizeof(double)), 0)
            << row.rotation;
        // Leaving the model-view matrix selected is part of the state the set-up must hand on.
        EXPECT_EQ(drawn->CurrentMatrix(), drawn->ModelView());
        const Point2 origin = want.Project(0.0, 0.0);
        EXPECT_TRUE(SameBits(face.projectedOriginX, origin.x / 4.0)) << row.rotation;
        EXPECT_TRUE(SameBits(face.projectedOriginY, origin.y / 4.0)) << row.rotation;
        // Written with floor so that halves go up on both sides of zero: -0.5 becomes 0, where
        // std::round would give -1. The integer division then cuts towards zero, so a rounded -3
        // ends in cell 0, not in cell -1.
        auto cell = [](double v, double whole) {
            v -= 4.0 * (whole - std::floor(whole));
            const double f = std::floor(v);
            return int32_t(v - f >= 0.5 ? f + 1.0 : f) / 4;
        };
        EXPECT_EQ(face.originColumn, cell(origin.x, row.origin[0])) << row.rotation;
        EXPECT_EQ(face.originRow, cell(origin.y, row.origin[1])) << row.rotation;
        // The boxes hold four corners as x, y pairs, so corner i sits at 2i and 2i + 1.
        for (int32_t i = 0; i < 4; ++i) {
            // The fragment has no width or offset: the outer box is projected unmoved.
            const Point2 b = want.Project(before.box[2 * i], before.box[2 * i + 1]);
            const Point2 e = want.Project(before.outerBox[2 * i], before.outerBox[2 * i + 1]);
            EXPECT_TRUE(SameBits(face.box[2 * i], b.x / 4.0) && SameBits(face.box[2 * i + 1], b.y / 4.0))
                << i;
            EXPECT_TRUE(SameBits(face.outerBox[2 * i], e.x / 4.0) &&
                        SameBits(face.outerBox[2 * i + 1], e.y / 4.0))
                << i;
        }
        const Point2 p0 = want.Project(before.referenceX, before.referenceY);
        const Point2 p1 = want.Project(before.referenceX + before.referenceWidth,
                                       before.referenceY + before.referenceHeight);
        const Point2 p2 = want.Project(before.referenceX, before.referenceY + before.referenceHeight);
        EXPECT_TRUE(SameBits(face.referenceX, p0.x / 4.0) && SameBits(face.referenceY, p0.y / 4.0));
        // The width is the length of the projected edge between the two corners at y + height, so
        // it holds for a rotated or sheared rectangle too, where a difference of x alone would
        // fall short.
        EXPECT_TRUE(SameBits(face.referenceWidth, std::hypot(p2.x - p1.x, p2.y - p1.y) / 4.0));
    }
}

// Outline ramp images. The spokes at point p of the strips, by kind.
std::vector<int32_t> SpokesAt(const Recorder& r, Pt p) {
    // Kept in the order of drawing, which the mitred corners compare as well as the number.
    std::vector<int32_t> kinds;
    for (const Recorder::Spoke& s : r.spokes)
        if (std::fabs(s.x - p.x) < 1e-9 && std::fabs(s.y - p.y) < 1e-9) kinds.push_back(s.kind);
    return kinds;
}

TEST(OutlineRamps, SpokesAndJoinsByTurn) {
    // A left turn at B, or (the contour walked backwards) a right turn from direction π there, so that
    // no direction wraps past a full turn.
    const struct {
        double turn;
        bool backwards;
        size_t outer, inner; // spokes at the turning point
    } rows[] = {
        {0.3, false, 1, 1}, {0.4, false, 1, 29}, {0.4, true, 29, 1}, {0.6, false, 2, 30}, {0.6, true, 30, 2}};
    for (const auto& row : rows) {
        for (bool outer : {true, false}) {
            std::vector<Pt> contour = TurnAt(row.turn);
            // Walked backwards, the contour reaches B in direction π + turn and leaves it in
            // direction π: for 0.4, from about 3.54 to 3.14, a right turn well inside one full
            // turn.
            if (row.backwards) std::reverse(contour.begin(), contour.end());
            Character c(contour);
            c.Add(kFragmentFace, 0.0);
            // Rendering the face comes first because it creates the rasterizer; the ramp's spokes
            // then go into the same recorder.
            Recorder& r = c.Render();
            std::vector<uint8_t> image(size_t(c.face.imageWidth) * size_t(c.face.imageHeight), 0);
            if (outer)
                c.renderer.DrawOuterRamp(image.data(), 5.0);
            else
                c.renderer.DrawInnerRamp(image.data(), 5.0);
            EXPECT_EQ(SpokesAt(r, {100, 0}).size(), outer ? row.outer : row.inner)
                << row.turn << " " << outer;
            // No bands were scripted as left, so the first finish ends the image.
            EXPECT_EQ(r.begins.size(), 1u);
        }
    }
}

TEST(OutlineRamps, DirectionWrappingPastAFullTurnGetsTheExtraSpoke) {
    // The directions at (100, 0) are about -0.1, that is just below 2π, and +0.1. The turn of 0.2
    // rad is below those that get a join, so the second spoke comes from the wrap alone.
    Character c({{0, 10}, {100, 0}, {200, 10}, {100, 50}});
    c.Add(kFragmentFace, 0.0);
    Recorder& r = c.Render();
    std::vector<uint8_t> image(size_t(c.face.imageWidth) * size_t(c.face.imageHeight), 0);
    c.renderer.DrawOuterRamp(image.data(), 5.0);
    EXPECT_EQ(SpokesAt(r, {100, 0}).size(), 2u) << "from just below 2π to just above 0: no join";
}

TEST(OutlineRamps, MitredCornersEndByKind) {
    // A right turn of 0.6 rad: e = 0.81π, a mitre on the outer side (after the extra spoke of a direction
    // that wraps below 0).
    for (bool bevel : {true, false}) {
        Character c(TurnAt(-0.6));
        c.renderer.mitredJoins = 1;
        c.Add(kFragmentFace, 0.0);
        Recorder& r = c.Render();
        // Room for two bytes a pixel, as the bevel images need; the plain ramp uses half of it.
        std::vector<uint8_t> image(size_t(c.face.imageWidth) * size_t(c.face.imageHeight) * 2, 0);
        if (bevel)
            c.renderer.DrawOuterBevel(image.data(), 5.0, 30.0);
        else
            c.renderer.DrawOuterRamp(image.data(), 5.0);
        const std::vector<int32_t> expected =
            bevel ? std::vector<int32_t>{kOuterLitSpoke, kOuterLitSpokeLength, kOuterFlatLitSpoke}
                  : std::vector<int32_t>{kOuterSpoke, kOuterSpokeLength, kOuterSpoke};
        EXPECT_EQ(SpokesAt(r, {100, 0}), expected) << bevel;
        for (const Recorder::Spoke& s : r.spokes)
            if ((s.kind == kOuterLitSpokeLength || s.kind == kOuterSpokeLength) && s.x == 100 && s.y == 0) {
                // The angle inside the cosine comes to 0.6 / 2 = 0.3, so the spoke to the mitre's
                // tip is 5 / cos 0.3, about 5.23, longer than the band's width of 5.
                EXPECT_NEAR(s.length, 5.0 / std::cos((kPi - (kPi - 0.6)) / 2), 1e-9);
            }
    }
}

TEST(OutlineRamps, ParameterImagesTakeTheirKindsWidths) {
    // Lays out a parameter block of 32 bytes: the kind in byte 0, then three doubles at 8, 16 and
    // 24. memcpy is used because a byte vector may not be written through a double pointer.
    auto block = [](int32_t kind, double width, double second, double third) {
        std::vector<uint8_t> b(32, 0);
        b[0] = uint8_t(kind);
        std::memcpy(b.data() + 8, &width, 8);
        std::memcpy(b.data() + 16, &second, 8);
        std::memcpy(b.data() + 24, &third, 8);
        return b;
    };
    // With w = 1.5 the expected length is 6u + 2 for kinds 1, 3 and 4 and 6u for kind 2. Kind 6 is
    // checked by its offset instead, and the last four kinds must leave the image pointer null.
    const struct {
        int32_t kind;
        bool made;
        int32_t bytes;
        double extra; // added to 4 u w
    } rows[] = {{1, true, 1, 2},  {2, true, 1, 0},  {3, true, 2, 2},  {4, true, 2, 2}, {6, true, 1, 0},
                {5, false, 0, 0}, {7, false, 0, 0}, {0, false, 0, 0}, {8, false, 0, 0}};
    for (const auto& row : rows) {
        Character c(TurnAt(0.3));
        c.Add(kFragmentFace, 0.0);
        Recorder& r = c.Render();
        CImage* image = nullptr;
        const double u = c.face.unitsPerSubSample;
        c.renderer.DrawParameterImage(block(row.kind, 1.5, 45.0, 2.0).data(), &image, u);
        EXPECT_EQ(image != nullptr, row.made) << row.kind;
        if (image == nullptr) continue;
        EXPECT_EQ(image->width, c.face.imageWidth);
        EXPECT_EQ(image->bytesPerPixel, row.bytes) << row.kind;
        if (row.kind == 6) {
            ASSERT_EQ(r.offsetRamp.size(), 2u);
            // Kind 6 reads the second double as an angle in degrees and the third as a distance: x
            // takes the sine and y the cosine, the same sense of angle as for fragment offsets.
            EXPECT_NEAR(r.offsetRamp[0], 4 * u * 2.0 * std::sin(45.0 * kPi / 180), 1e-9);
            EXPECT_NEAR(r.offsetRamp[1], 4 * u * 2.0 * std::cos(45.0 * kPi / 180), 1e-9);
            EXPECT_GT(r.offsetVertices[0], 0);
            EXPECT_GT(r.offsetVertices[1], 0);
        } else {
            ASSERT_EQ(r.begins.size(), 1u);
            EXPECT_NEAR(r.begins[0][1], 4 * u * 1.5 + row.extra, 1e-9) << row.kind;
        }
        // The image made by the call belongs to the caller.
        delete image;
    }
}

TEST(OutlineRamps, TallImagesAreDrawnPassAfterPass) {
    for (uint8_t mitred : {0, 1}) {
        Character c(TurnAt(0.6));
        c.renderer.mitredJoins = mitred;
        c.Add(kFragmentFace, 0.0);
        Recorder& r = c.Render();
        // The answers of three finishes in turn. A non-zero one asks for another pass and is given
        // to the next begin as its flag, so the begins see 0, 2, 1 and the final 0 ends the
        // drawing.
        r.bandsLeft = {2, 1, 0};
        std::vector<uint8_t> image(size_t(c.face.imageWidth) * size_t(c.face.imageHeight) * 2, 0);
        c.renderer.DrawInnerBevel(image.data(), 4.0, 10.0);
        ASSERT_EQ(r.begins.size(), 3u) << int(mitred);
        EXPECT_EQ(r.begins[0][2], 0);
        EXPECT_EQ(r.begins[1][2], 2);
        EXPECT_EQ(r.begins[2][2], 1);
        EXPECT_EQ(r.begins[2][0], 2) << "the inner bevel's pass";
    }
}

} // namespace
