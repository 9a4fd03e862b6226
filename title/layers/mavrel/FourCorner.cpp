// Mavrel's projective four-corner map in two separable stages: each stage maps lines through their
// own one-dimensional projective map, split once where the scale passes 1.
#include "title/layers/mavrel/FourCorner.h"

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/LayerUtilities.h"
#include "title/layers/mavrel/LineStages.h"
#include "title/layers/mavrel/SoleAccess.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>

namespace mavrel {

namespace {

using stage::Ceil;
using stage::LineMap;
using stage::MapLine;
using stage::PixelGrid;
using stage::Trunc;

// Draws a source layer through a projective matrix in two passes of one-dimensional line maps. The
// matrix comes from corners or from eight entries, and FourCornerMap tests it, takes a shortcut
// for whole-pixel shifts, and otherwise boxes the result on the destination. ChooseStageOrder then
// picks one of four pass orders, and RunOrder reduces each of them to RowsFirst by exchanging axes
// in both the matrix and the pixel grids. The enumerators below index the matrix entries.
enum : int { kA, kB, kC, kD, kE, kF, kG, kH };

bool Finite(const FourCornerMatrix& matrix) {
    return std::all_of(std::begin(matrix.m), std::end(matrix.m), [](double v) { return std::isfinite(v); });
}

// Rows first in the stage's own coordinates: the source grid's lines along x into a scratch of
// (right − left) × lines, then each scratch column along y into the destination's column grid, within
// [bandLow, bandHigh) along it (the box's extent that way). rowField: the parity of destination
// positions kept along the second stage's lines (−1 all); lineField: the parity of its lines kept
// (−1 all).
int32_t RowsFirst(const PixelGrid& source, const double* M, const PixelGrid& columns, int64_t left,
                  int64_t right, int64_t bandLow, int64_t bandHigh, int32_t rowField, int32_t lineField) {
    const int64_t bw = right - left;
    // Nothing to map counts as success; 0 is kept for a scratch that is too wide for int32_t or
    // cannot be made.
    if (bw <= 0 || source.lines <= 0 || source.length <= 0) return 1;
    if (bw > std::numeric_limits<int32_t>::max()) return 0;
    CompositLayer* scratch = CreateLayer(int32_t(bw), source.lines, 1);
    if (scratch == nullptr) return 0;
    const PixelGrid rows{scratch->pixels, 4, scratch->stride, int32_t(bw), source.lines};
    const auto all = [](int64_t) { return true; };
    for (int32_t v = 0; v < source.lines; ++v) {
        const double vc = v + 0.5;
        const double T = M[kH] * vc + 1;
        // At a fixed v the x equation becomes (a u + b) / (G u + T). Subtracting left × (G u + T)
        // from the numerator shifts the result to scratch columns: A = 2, C = 10, B = G = H = 0
        // and left = 4 give 2u + 6.
        const LineMap map{M[kA] - double(left) * M[kG], M[kB] * vc + M[kC] - double(left) * T, M[kG], T};
        MapLine(source.Line(v), rows.Line(v), map, all);
    }
    // The second stage solves the x equation for u at a fixed destination x and puts that into the
    // y equation, leaving a ratio of two linear terms in v. Its denominator r1 v + r0 does not
    // depend on x, so it is computed once for all columns.
    const double r1 = M[kA] * M[kH] - M[kG] * M[kB], r0 = M[kA] - M[kG] * M[kC];
    const PixelGrid scratchColumns = rows.Transposed();
    // Only the box: near a corner the first stage spreads a little of the picture past the edge that
    // ends there, which the second stage would otherwise carry along the edge beyond the corner,
    // outside the quadrilateral.
    const auto parity = [rowField, bandLow, bandHigh](int64_t n) {
        return n >= bandLow && n < bandHigh && (rowField < 0 || (n & 1) == rowField);
    };
    for (int64_t X = left; X < right; ++X) {
        if (lineField >= 0 && (X & 1) != lineField) continue;
        const double xc = double(X) + 0.5;
        // The numerator does change with the column, and is taken at the pixel centre xc.
        const LineMap map{xc * (M[kH] * M[kD] - M[kG] * M[kE]) + M[kA] * M[kE] - M[kB] * M[kD],
                          xc * (M[kD] - M[kG] * M[kF]) + M[kA] * M[kF] - M[kC] * M[kD], r1, r0};
        MapLine(scratchColumns.Line(X - left), columns.Line(X), map, parity);
    }
    DeleteLayer(scratch);
    return 1;
}

// Gives the same map for a source whose axes are exchanged: the factors of u and v trade places,
// while C and F stay because they belong to neither.
FourCornerMatrix SwapUV(const FourCornerMatrix& m) {
    return FourCornerMatrix{{m.m[kB], m.m[kA], m.m[kC], m.m[kE], m.m[kD], m.m[kF], m.m[kH], m.m[kG]}};
}

// The destination's rows and the box on it, and the field (−1 for a frame).
struct MapTarget {
    PixelGrid rows;
    int64_t left, top, right, bottom;
    int32_t field;
};

// Orders 3 and 4 read the source by columns with u and v exchanged; orders 2 and 4 run rows first
// with x and y exchanged as well (the destination then taken by rows, the field choosing lines).
int32_t RunOrder(int32_t order, PixelGrid grid, FourCornerMatrix used, const MapTarget& t) {
    // Grid and matrix must change together; exchanging only one of them would draw a mirrored
    // picture.
    if (order >= 3) {
        grid = grid.Transposed();
        used = SwapUV(used);
    }
    const double* U = used.m;
    if (order == 1 || order == 3)
        return RowsFirst(grid, U, t.rows.Transposed(), t.left, t.right, t.top, t.bottom, t.field, -1);
    // Exchanging x with y swaps the A, B, C row with D, E, F, and exchanging u with v swaps the
    // pairs inside each row. For order 4 the two transpositions of the grid cancel, so the first
    // stage reads the source's own rows but produces y.
    const double S[8] = {U[kE], U[kD], U[kF], U[kB], U[kA], U[kC], U[kH], U[kG]};
    return RowsFirst(grid.Transposed(), S, t.rows, t.top, t.bottom, t.left, t.right, -1, t.field);
}

// How far s lies outside 0..size, negative when inside. For size 100, -20 gives 20, 130 gives 30
// and 40 gives -40.
double Distance(double s, double size) {
    return std::max(-s, s - size);
}

// Rank among equals: 4, then 2, 1, 3.
int32_t TieOrder(int32_t order) {
    return order == 4 ? 0 : order == 2 ? 1 : order == 1 ? 2 : 3;
}

} // namespace

// Entries are solved for a unit square and divided by w or h. For a 100 × 100 source with x = 0,
// 100, 75, 25 and y = 0, 0, 100, 100, H is 0.01, B is 0.5 and E is 2; the bottom-left corner then
// has W = 2 and lands at (50 / 2, 200 / 2) = (25, 100). A zero width or height leaves entries that
// are not finite, which the test refuses.
FourCornerMatrix MatrixFromCorners(const double* x, const double* y, double w, double h) {
    FourCornerMatrix r{};
    const double Sx = x[0] - x[1] + x[2] - x[3], Sy = y[0] - y[1] + y[2] - y[3];
    // Both sums vanish exactly for a parallelogram. The map is then affine, and G and H keep the 0
    // they were initialised with.
    if (Sx == 0 && Sy == 0) {
        r.m[kA] = (x[1] - x[0]) / w;
        r.m[kB] = (x[2] - x[1]) / h;
        r.m[kC] = x[0];
        r.m[kD] = (y[1] - y[0]) / w;
        r.m[kE] = (y[2] - y[1]) / h;
        r.m[kF] = y[0];
        return r;
    }
    const double dx1 = x[1] - x[2], dx2 = x[3] - x[2], dy1 = y[1] - y[2], dy2 = y[3] - y[2];
    const double den = dx1 * dy2 - dx2 * dy1;
    if (den == 0) {
        // Three corners on a line: no projective map; the test refuses the NaN entries.
        std::fill(std::begin(r.m), std::end(r.m), std::nan(""));
        return r;
    }
    // G and H come first because A, B, D and E are built from them, already divided by w and h.
    r.m[kG] = (Sx * dy2 - Sy * dx2) / den / w;
    r.m[kH] = (dx1 * Sy - Sx * dy1) / den / h;
    r.m[kA] = (x[1] - x[0]) / w + r.m[kG] * x[1];
    r.m[kB] = (x[3] - x[0]) / h + r.m[kH] * x[3];
    r.m[kC] = x[0];
    r.m[kD] = (y[1] - y[0]) / w + r.m[kG] * y[1];
    r.m[kE] = (y[3] - y[0]) / h + r.m[kH] * y[3];
    r.m[kF] = y[0];
    return r;
}

// Reads exactly eight doubles and does not check for null; the pointer must be valid.
FourCornerMatrix MatrixFromArray(const double* entries) {
    FourCornerMatrix r{};
    std::copy(entries, entries + 8, r.m);
    return r;
}

FourCornerMatrix SourceCornerMatrix(CompositLayer* source, const double* x, const double* y) {
    if (x == nullptr || y == nullptr) {
        FourCornerMatrix refused{};
        std::fill(std::begin(refused.m), std::end(refused.m), std::nan(""));
        return refused;
    }
    int32_t w = 0, h = 0;
    GetLayerWidthAndHeight(source, &w, &h);
    return MatrixFromCorners(x, y, w, h);
}

// Sends the source's corners through the given matrix and fits a new one to the results, so the
// entries returned come from the same construction as those made from corner arrays.
FourCornerMatrix SourceMatrixThroughCorners(CompositLayer* source, const double* matrix) {
    if (matrix == nullptr) return SourceCornerMatrix(source, nullptr, nullptr);
    int32_t w = 0, h = 0;
    GetLayerWidthAndHeight(source, &w, &h);
    const FourCornerMatrix m = MatrixFromArray(matrix);
    double x[4], y[4];
    const double u[4] = {0, double(w), double(w), 0}, v[4] = {0, 0, double(h), double(h)};
    for (int i = 0; i < 4; ++i) {
        const double W = m.m[kG] * u[i] + m.m[kH] * v[i] + 1;
        x[i] = (m.m[kA] * u[i] + m.m[kB] * v[i] + m.m[kC]) / W;
        y[i] = (m.m[kD] * u[i] + m.m[kE] * v[i] + m.m[kF]) / W;
    }
    return MatrixFromCorners(x, y, w, h);
}

int32_t TestFourCornerMatrix(const FourCornerMatrix& matrix, double width, double height) {
    if (!Finite(matrix)) return 0;
    const double g = width * matrix.m[kG], h = height * matrix.m[kH];
    // W is 1, 1 + g, 1 + h and 1 + g + h at the four corners. Being linear, it is positive over
    // the whole source when it is positive there. The sum needs its own test: g = h = -0.6 passes
    // the first two, yet W is -0.2 at the far corner.
    return g > -1 && h > -1 && g + h > -1 ? 1 : 0;
}

int32_t ChooseStageOrder(const FourCornerMatrix& matrix, double w, double h, double bw, double bh) {
    const double A = matrix.m[kA], B = matrix.m[kB], C = matrix.m[kC], D = matrix.m[kD], E = matrix.m[kE],
                 F = matrix.m[kF], G = matrix.m[kG], H = matrix.m[kH];
    const double p = D * H - E * G, q = H * A - G * B;
    if (p != 0 && q != 0) {
        // Each entry measures how far outside the source the line lies on which that order's first
        // stage collapses to a single point. For order 1 this is the row v where x no longer
        // depends on u, and there the second stage's denominator is zero as well.
        const double distance[5] = {0, Distance((G * C - A) / q, h), Distance((E - H * F) / p, w),
                                    Distance((H * C - B) / -q, w), Distance((D - G * F) / -p, h)};
        int32_t best = 4;
        // The comparison is strict and starts from 4, so equal distances resolve as 4, 2, 1, 3.
        for (int32_t order : {2, 1, 3})
            if (distance[order] > distance[best]) best = order;
        return best;
    }
    // With p zero, orders 2 and 4 have a first-stage spread that is the same on every line, so the
    // larger constant wins. A tie goes to the smaller scratch, w × bh against h × bh.
    if (p == 0 && q != 0) {
        const double e = std::fabs(E - H * F), c = std::fabs(D - G * F);
        if (e != c) return e > c ? 2 : 4;
        return w * bh < h * bh ? 2 : 4;
    }
    // The same reasoning with the roles exchanged leaves orders 1 and 3.
    if (q == 0 && p != 0) {
        const double d = std::fabs(H * C - B), f = std::fabs(G * C - A);
        if (d != f) return d > f ? 3 : 1;
        return w * bw < h * bw ? 3 : 1;
    }
    const double value[5] = {0, std::fabs(G * C - A), std::fabs(E - H * F), std::fabs(H * C - B),
                             std::fabs(D - G * F)};
    bool marked[5] = {false, true, false, false, false};
    double largest = value[1];
    for (int32_t order = 2; order <= 4; ++order) {
        // Values within a relative 0.00001 count as equal, so rounding does not decide between
        // them. A zero maximum is compared exactly to avoid dividing by it.
        const bool equal =
            largest == 0 ? value[order] == 0 : std::fabs(value[order] - largest) / largest < 0.00001;
        if (equal) {
            marked[order] = true;
        } else if (value[order] > largest) {
            largest = value[order];
            std::fill(std::begin(marked), std::end(marked), false);
            marked[order] = true;
        }
    }
    // Pixels in each order's scratch layer. Halving a 640 × 480 source gives a 320 × 240 box;
    // orders 1 and 2 are marked with 0.5 each, both cost 153600, and TieOrder then prefers 2.
    const double work[5] = {0, h * bw, w * bh, w * bw, h * bh};
    int32_t best = 0;
    for (int32_t order = 1; order <= 4; ++order) {
        if (!marked[order]) continue;
        if (best == 0 || work[order] < work[best] ||
            (work[order] == work[best] && TieOrder(order) < TieOrder(best)))
            best = order;
    }
    return best;
}

int32_t FourCornerMap(CompositLayer* destination, CompositLayer* source, CompositLayer* transposed,
                      const FourCornerMatrix& matrix, int32_t field) {
    if (destination == nullptr || source == nullptr) return 0;
    int32_t w = 0, h = 0;
    GetLayerWidthAndHeight(source, &w, &h);
    if (TestFourCornerMatrix(matrix, w, h) == 0) return 0;
    if (w <= 0 || h <= 0) return 1;
    const double* M = matrix.m;
    // An unscaled shift by whole pixels needs no resampling and goes to the ordinary compositing
    // call. Fields are excluded because that call takes no row parity, and the 1e9 bound keeps the
    // casts of C and F within int32_t.
    if (field < 0 && M[kA] == 1 && M[kB] == 0 && M[kD] == 0 && M[kE] == 1 && M[kG] == 0 && M[kH] == 0 &&
        M[kC] == std::trunc(M[kC]) && M[kF] == std::trunc(M[kF]) && std::fabs(M[kC]) < 1e9 &&
        std::fabs(M[kF]) < 1e9) {
        // The source's rectangle moved by C and F: a 100 × 50 source with C = 10 and F = -5 gives
        // 10, -5, 110, 45.
        const CompositRect rect{int32_t(M[kC]), int32_t(M[kF]), int32_t(M[kC] + w), int32_t(M[kF] + h)};
        CompositLayer* child = CreateClippedLayer(destination);
        if (child == nullptr) return 0;
        ClipLayer(child, &rect);
        const int32_t result = CompositOnBottomLayerCorrect(source, child);
        DeleteLayer(child);
        return result;
    }
    const SoleAccess to(destination);
    if (!to.granted || to.record.firstA == nullptr) return 0;
    const int32_t Wd = to.record.width, Hd = to.record.height;
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{double(w), 0.0},
                               std::pair{double(w), double(h)}, std::pair{0.0, double(h)}}) {
        // The matrix test has already shown W to be positive at these corners, so the divisions
        // hold and the box of the four points encloses the whole image.
        const double W = M[kG] * u + M[kH] * v + 1;
        const double x = (M[kA] * u + M[kB] * v + M[kC]) / W, y = (M[kD] * u + M[kE] * v + M[kF]) / W;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const int64_t left = Trunc(std::floor(std::max(minX, 0.0)), 0, Wd);
    const int64_t top = Trunc(std::floor(std::max(minY, 0.0)), 0, Hd);
    const int64_t right = Ceil(std::min(maxX, double(Wd)), 0, Wd);
    const int64_t bottom = Ceil(std::min(maxY, double(Hd)), 0, Hd);
    // A quadrilateral wholly outside the destination ends here as success, before access to the
    // source is requested.
    if (right <= left || bottom <= top) return 1;
    const double bw = double(right - left), bh = double(bottom - top);

    const SoleAccess from(source);
    if (!from.granted || from.record.firstA == nullptr) return 0;
    const MapTarget target{{to.record.firstA, 4, to.record.strideA, Wd, Hd}, left, top, right, bottom, field};
    const int32_t order = ChooseStageOrder(matrix, w, h, bw, bh);
    // The copy is consulted only for orders 3 and 4; for the others its size is not even checked.
    if (order >= 3 && transposed != nullptr) {
        // Read the transposed copy by rows instead, with u and v exchanged, and choose again.
        int32_t tw = 0, th = 0;
        GetLayerWidthAndHeight(transposed, &tw, &th);
        // The copy must have exchanged dimensions: a 640 × 480 source needs one of 480 × 640.
        if (tw != h || th != w) return 0;
        const SoleAccess other(transposed);
        if (!other.granted || other.record.firstA == nullptr) return 0;
        const FourCornerMatrix swapped = SwapUV(matrix);
        // Under the swapped matrix order 3 corresponds to 1 and order 4 to 2. Choosing afresh can
        // still differ from that where ties are broken, so the order is not simply reduced by 2.
        return RunOrder(ChooseStageOrder(swapped, h, w, bw, bh),
                        {other.record.firstA, 4, other.record.strideA, h, w}, swapped, target);
    }
    return RunOrder(order, {from.record.firstA, 4, from.record.strideA, w, h}, matrix, target);
}

} // namespace mavrel
