// The scan converter of the glyph rasteriser: a small software rasteriser with the interface of a
// fixed-function drawing library (model-view and projection matrices chosen by mode number, a
// viewport, an indexed vertex array and vertex strips) that writes 4-bit painter ids into a coverage
// grid. Every sub-sample whose centre a triangle covers (top-left rule) gets a new id through the
// painter-id map; triangles and spans are clipped to the grid. Arithmetic is single precision, as the
// finishing of a character sets it, and 11-bit fixed point per scan line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace glyphs {

// Matrix modes of SetMatrixMode.
inline constexpr int32_t kModelViewMode = 5888;
inline constexpr int32_t kProjectionMode = 5889;
// The largest grid side BeginGrid takes, in pixels.
inline constexpr int32_t kMaxGridPixels = 8192;

class CGlyphRasterizer {
public:
    CGlyphRasterizer() = default;

    // Starts drawing into a grid of width × height sub-samples (4 a pixel; the grid holds
    // width × height / 2 bytes, cleared here). False, drawing nothing until the next BeginGrid, for a
    // null grid or a side that is not positive or passes kMaxGridPixels pixels.
    bool BeginGrid(uint16_t* grid, int32_t ignored, int32_t width, int32_t height, int32_t ignored2);
    void MultMatrix(const double m[16]);
    void SetViewport(float x, float y, float width, float height);
    void SetMatrixMode(int32_t mode);
    void LoadIdentity();
    void Translate(double x, double y, double z);
    void Scale(double x, double y, double z);
    void EndGrid() {}
    // The vertex array: points + k × (stride / 8) doubles is vertex k (x, y).
    void SetVertexArray(int32_t coordinates, int32_t type, int32_t stride, const double* points);
    // Fills count / 3 triangles of the vertex array; indices are taken as given (each must name a
    // vertex of the array).
    void DrawTriangles(int32_t mode, int32_t count, int32_t type, const int32_t* indices);
    void DrawTrianglesOffset(int32_t mode, int32_t count, int32_t type, const int32_t* indices, double dx,
                             double dy);
    // DrawTrianglesOffset with the numbers of the triangles' edges (as FindTriangleEdges gives them for
    // these indices: entry 3t + j the number, below numbers, of triangle t's edge from its vertex j to
    // its vertex (j + 1) mod 3, one number for each pair of vertices in either direction), which spare
    // the constant routine finding each edge; the same samples are drawn. Null or no numbers: none.
    void DrawNumberedTriangles(int32_t count, const int32_t* indices, const int32_t* edgeNumbers,
                               int32_t numbers, double dx, double dy);
    void BeginStrip() { stripCount_ = 0; }
    void StripVertex(const double* point) { StripVertex(point[0], point[1]); }
    void StripVertex(double x, double y);
    void EndStrip() {}
    // Sets the map (new id of each old id) and the fill routine: one id for all sixteen writes it
    // whatever was there; a common value above 15 keeps the routine as it was.
    void SetPainterIds(const uint8_t ids[16]);
    // Narrows the grid towards its centre lines by a and b percent (0: none).
    void SetPerspective(float a, float b);
    // Moves a grid point as the perspective distortion moves the vertices of every filled triangle.
    void DistortPoint(float* x, float* y) const;
    // Maps a point to window coordinates as GLU's gluProject does (with a float viewport); a null
    // model-view uses the object's own matrices and viewport. 0 when the projected w is 0.
    int32_t Project(double x, double y, double z, const double* modelView, const double* projection,
                    const float* viewport, double* winX, double* winY, double* winZ) const;
    // (x, y, 0) through the object's own matrices and viewport: winX and winY as Project gives them, or
    // false, nothing written, when the projected w is 0.
    bool ProjectPoint(double x, double y, double* winX, double* winY) const {
        double win[3];
        if (!Projected<false>(x, y, 0.0, modelView_, projection_, viewport_, win)) return false;
        *winX = win[0];
        *winY = win[1];
        return true;
    }

    // Image passes: ramp (one byte a pixel) and lit bevel (shade and height bytes) images of
    // W / 4 × H / 4 pixels drawn over the grid's sub-samples, in horizontal bands when large. A begin
    // with an image starts a band (pass 0 plans the bands, a later pass takes the band the last finish
    // left) and answers 0; with a null image it finishes the band into the image and answers the bands
    // left. The image's outermost rows and columns are never written. Angles in degrees.
    int32_t BeginInnerBevelPass(uint8_t* image, double length, double lightDegrees, int32_t pass);
    int32_t BeginOuterBevelPass(uint8_t* image, double length, double lightDegrees, int32_t pass);
    int32_t BeginRampPass(uint8_t* image, double length, int32_t pass);
    // The whole-grid ramp thrown by (dx, dy); a null image finishes it.
    void BeginOffsetRamp(uint8_t* image, double dx, double dy);
    // Fills count / 3 triangles of the vertex array with the full ramp value.
    void DrawRampTriangles(int32_t count, const int32_t* indices);
    // Spokes from (x, y) at angle (radians), of the pass length or the given one, added to the strip.
    void InnerLitSpoke(double x, double y, double angle);
    void InnerLitSpokeLength(double x, double y, double angle, double length);
    void InnerFlatLitSpoke(double x, double y, double angle);
    void InnerSpoke(double x, double y, double angle);
    void InnerSpokeLength(double x, double y, double angle, double length);
    void OuterLitSpoke(double x, double y, double angle);
    void OuterLitSpokeLength(double x, double y, double angle, double length);
    void OuterFlatLitSpoke(double x, double y, double angle);
    void OuterSpoke(double x, double y, double angle);
    void OuterSpokeLength(double x, double y, double angle, double length);
    // The offset ramp's strip: a point and its offset twin, or one vertex of a fully filled strip.
    void OffsetPolygonVertex(double x, double y);
    void OffsetStripVertex(double x, double y);
    // The shade of a lit spoke at angle (radians) against the pass's light: 1..251.
    uint8_t ShadeOf(double angle) const;

    // For tests.
    const double* ModelView() const { return modelView_; }
    const double* Projection() const { return projection_; }
    const double* CurrentMatrix() const { return current_; }
    // The routine SetPainterIds chose: -1 the mapping routine, else the constant id.
    int32_t FillRoutine() const { return constant_; }
    // The ramp and shade samples of the band being drawn (between a begin and its finish), rows of
    // W samples from the band's top; the shade samples only in a lit pass.
    const std::vector<uint16_t>& RampSamples() const { return rampBuffer_; }
    const std::vector<uint8_t>& ShadeSamples() const { return shadeBuffer_; }
    int32_t BandTop() const { return bandTop_; }

private:
    struct Vertex {
        float x = 0.0f;
        float y = 0.0f;
    };

    // How an image pass's fill writes a sample.
    enum class RampRule : uint8_t { kFull, kOuter, kInner, kOuterLit, kInnerLit, kOffset };
    enum class PassKind : uint8_t { kNone, kRamp, kLit, kOffset };

    // Project's arithmetic: win gets x, y and, when depth is asked for, z; false when w is 0.
    template <bool depth>
    static bool Projected(double x, double y, double z, const double* modelView, const double* projection,
                          const float* viewport, double win[3]) {
        const double in[4] = {x, y, z, 1.0};
        double v[4], u[4];
        for (int r = 0; r < 4; ++r) {
            v[r] = 0.0;
            for (int k = 0; k < 4; ++k) v[r] += modelView[4 * k + r] * in[k];
        }
        for (int r = 0; r < 4; ++r) {
            u[r] = 0.0;
            for (int k = 0; k < 4; ++k) u[r] += projection[4 * k + r] * v[k];
        }
        if (u[3] == 0.0) return false;
        win[0] = (u[0] / u[3] + 1.0) * double(viewport[2]) * 0.5 + double(viewport[0]);
        win[1] = (u[1] / u[3] + 1.0) * double(viewport[3]) * 0.5 + double(viewport[1]);
        if (depth) win[2] = (u[2] / u[3] + 1.0) * 0.5;
        return true;
    }
    Vertex Transform(double x, double y) const;
    // Distorts and holds the vertices; false when one is not finite.
    bool PrepareVertices(Vertex v[3]) const;
    bool PrepareVertex(Vertex& v) const;
    // The scan rule over prepared vertices, for rows in [rowFirst, rowEnd) and columns within the grid.
    // The visitor hears Begin(vertices, order top/middle/bottom, cross product) once (false: nothing
    // drawn), Left(edge, row) when an edge is the left one from that row on, Row(row, first column,
    // end column, left x, right x) for every row with covered samples, and Next() after every row.
    template <typename Visitor>
    void ScanTriangle(const Vertex v[3], int64_t rowFirst, int64_t rowEnd, Visitor& visit);
    void FillTriangle(Vertex a, Vertex b, Vertex c);
    // Fills a triangle of prepared vertices into the grid.
    void FillPrepared(const Vertex v[3]);
    // Rows first .. end − 1 of one part of a triangle, its left and right edges at fixed-point x xl and
    // xr in the first row and moving by sl and sr a row, in 64-bit arithmetic: through the constant
    // routine (whole tiles only) or the mapping one.
    void ConstantRows(int64_t first, int64_t end, int64_t xl, int64_t sl, int64_t xr, int64_t sr);
    void MappedRows(int64_t first, int64_t end, int64_t xl, int64_t sl, int64_t xr, int64_t sr);
    // An edge of the triangles a constant draw unites: rows first .. end − 1 (not clipped), its
    // fixed-point x at row first and step a row (these four worked out for a batch's new edges at
    // once), its weight (+1 for each triangle it bounds on the left, −1 for each on the right) and its
    // upper and lower vertices (relative indices).
    struct UnitedEdge {
        int64_t first, end, x, step;
        int32_t weight, top, bottom;
    };
    // A weight added to a row's count from a column on.
    struct RowEvent {
        int32_t row, column, weight;
    };
    // A part of a triangle whose edges (indices into the batch's edges) may cross in rows from .. end − 1,
    // its rows held within the grid's (from below end).
    struct PartCheck {
        int32_t from, end;
        int32_t left, right;
    };
    // The united draws' scratch, and the pool that lends it to one draw at a time (one for the library,
    // shared by the threads).
    struct UnionScratch;
    struct ScratchPool;
    static ScratchPool& Pool();
    // A scratch from the pool (or a new one), and one given back to it.
    static std::unique_ptr<UnionScratch> TakeScratch();
    static void GiveScratch(std::unique_ptr<UnionScratch> scratch) noexcept;
    // The constant routine's indexed draw over prepared vertices (NaN x: not finite; vertex k of the
    // indices at prepared[k − first]); allNear when every vertex is finite and near the grid.
    // edgeNumbers, when not null, numbers the triangles' edges (below numbers) as DrawNumberedTriangles
    // takes them.
    void UniteTriangles(const Vertex* prepared, int32_t first, int32_t vertices, const int32_t* indices,
                        int32_t triangles, bool allNear, const int32_t* edgeNumbers, int32_t numbers);
    // A vertex in fixed point as the scan rule rounds it: x + 0.5 and y − 0.5 sub-samples, times 2048,
    // and its first row (an edge's rows within the grid are the difference of its vertices' held ones).
    struct FixedVertex {
        int64_t x = 0, y = 0, row = 0;
        int64_t within = 0; // the row held within the grid's rows, 0 .. height
    };
    // The first row (in sub-samples) at or below a vertex: an edge from a down to b has rows from the
    // first of a to the first of b.
    static int64_t FirstRow(int64_t y) { return (y + 2047) >> 11; }
    // Works out the x and step of the batch's edges made since the last call, then adds the corrections
    // of the parts waiting for them.
    void ResolveEdges(const Vertex* prepared);
    // Adds the corrections of a part (rows from .. end − 1, within the grid) whose edges cross: rows
    // where its left edge's column passes its right edge's cover nothing. The edges' distance changes
    // linearly (by the difference of their steps a row), so it is least at the part's last row where
    // that difference is not above 0 and at its first one elsewhere: edges in order there are in order
    // throughout; only others are walked row by row.
    void CrossedRows(const UnitedEdge& left, const UnitedEdge& right, int64_t from, int64_t end) {
        auto at = [](const UnitedEdge& e, int64_t row) { return e.x + (row - e.first) * e.step; };
        if (at(left, end - 1) > at(right, end - 1) ||
            (right.step > left.step && at(left, from) > at(right, from))) [[unlikely]]
            CrossedRowsFrom(left, right, from, end);
    }
    void CrossedRowsFrom(const UnitedEdge& left, const UnitedEdge& right, int64_t from, int64_t end);
    // Fills the rows of the united edges' and corrections' counts where they are above 0.
    void FillUnited();
    int32_t BeginBandedPass(uint8_t* image, double length, PassKind kind, double lightDegrees, int32_t pass);
    int32_t FinishBand();
    void RampTriangle(Vertex a, Vertex b, Vertex c, const float ramp[3], const float shade[3], RampRule rule);
    void RampStripVertex(double x, double y, RampRule rule);
    void Spoke(double x, double y, double angle, double length, RampRule rule, int32_t litKind);
    void FillSpan(int32_t row, int64_t left, int64_t right);

    // The most vertices DrawTrianglesOffset prepares ahead of its triangles (on the stack).
    static constexpr int32_t kPreparedVertices = 2048;

    // The shades of the last two lit spokes.
    uint8_t previousShade_ = 0, currentShade_ = 0;
    double modelView_[16] = {};  // column-major: (row r, column c) at 4c + r
    double projection_[16] = {}; // column-major
    float viewport_[4] = {};
    float mapping_[4] = {}; // width / 2, x + width / 2, height / 2, y + height / 2
    float stripX_[4] = {}, stripY_[4] = {};
    float perspective_[2] = {};
    // Centre x, Da - H, Da, centre y, Db - W, Db, W, H.
    float perspectiveConstants_[8] = {};
    float workingX_[3] = {}, workingY_[3] = {};
    double spokeLength_ = 0.0;
    double offset_[2] = {};
    int32_t vertexCoordinates_ = 0;
    int32_t vertexStride_ = 0;
    const double* vertices_ = nullptr;
    uint16_t* grid_ = nullptr;
    int32_t gridWidth_ = 0, gridHeight_ = 0; // sub-samples
    uint8_t* image_ = nullptr;
    int32_t pixelsPerRow_ = 0;
    int32_t passRowLength_ = 0;
    uint16_t map_[4][16] = {}; // entry k shifted to bits 12..15, 8..11, 4..7, 0..3
    double* current_ = modelView_;
    int32_t stripCount_ = 0;
    std::vector<uint8_t> shadeBuffer_;
    std::vector<uint16_t> rampBuffer_;
    double lightAngle_ = 0.0;
    PassKind pass_ = PassKind::kNone;
    int32_t bandsLeft_ = 0, firstRow_ = 0, endRow_ = 0, bandStep_ = 0;
    int32_t bandTop_ = 0, bandBottom_ = 0; // sub-sample rows of the band's buffers
    int32_t constant_ = -1;                // the fill routine: -1 mapping, 0..15 constant
    // The scratch of the united draw under way (lent by the library's pool for the draw).
    UnionScratch* scratch_ = nullptr;
};

} // namespace glyphs
