// Mavrel's bilinear four-corner map: layer views, the bilinear transform and its two stages, and the
// four second-stage passes that draw both branches of both decompositions.
#include "title/layers/mavrel/BilinearMap.h"

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/LayerUtilities.h"
#include "title/layers/mavrel/LineStages.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mavrel {

namespace {

// The coefficients' places.
enum : int { kX0, kXv, kXu, kXuv, kY0, kYv, kYu, kYuv };

// Corners beyond this (in pixels) are refused: no layer reaches them.
constexpr double kFarthest = 1073741824.0;

// Step sizes travel with the pixels, so the stage routines walk a transposed view's columns
// exactly as they walk a plain view's rows.
stage::PixelGrid GridOf(const Image& image) {
    return {image.Pixels(), image.PixelStep(), image.LineStep(), image.Width(), image.Height()};
}

// A view of a fresh zeroed scratch layer, or null.
std::unique_ptr<Image> ScratchImage(int64_t width, int64_t height) {
    // The bounds are tested in 64 bits, before the narrowing casts below could change the value.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
    CompositLayer* layer = CreateLayer(int32_t(width), int32_t(height), 1);
    if (layer == nullptr) return nullptr;
    auto image = std::make_unique<PLayerImage>(layer);
    // The view took its own reference in its constructor, so this gives back only the creator's,
    // and the layer lives as long as the view.
    DeleteLayer(layer);
    if (image->Pixels() == nullptr) return nullptr;
    return image;
}

} // namespace

// Adds a reference of its own, which the destructor gives back; callers can therefore release
// theirs once the view exists.
PLayerImage::PLayerImage(CompositLayer* layer) : layer_(layer) {
    AddRefCountLayer(layer_);
    if (BeginLayerAccess(&access_, layer_, nullptr) != 0 && access_.firstA != nullptr) {
        width_ = access_.width;
        height_ = access_.height;
        lineStep_ = access_.strideA;
    } else {
        // Width and height keep their initial 0 here, so a refused layer has null pixels and no
        // lines to walk.
        access_.firstA = nullptr;
    }
}

PLayerImage::~PLayerImage() {
    // The access ends while the reference is still held, because DeleteLayer may drop the last
    // one.
    EndLayerAccess(&access_);
    DeleteLayer(layer_);
}

// The new view opens its own reference and access, then takes over this view's geometry.
// Transposing a 100 × 50 view with line step 400 and pixel step 4 gives 50 × 100 with line step 4
// and pixel step 400; transposing again restores the first.
std::unique_ptr<PLayerImage> PLayerImage::View(bool transposed) const {
    auto image = std::make_unique<PLayerImage>(layer_);
    image->width_ = transposed ? height_ : width_;
    image->height_ = transposed ? width_ : height_;
    image->lineStep_ = transposed ? pixelStep_ : lineStep_;
    image->pixelStep_ = transposed ? lineStep_ : pixelStep_;
    return image;
}

std::unique_ptr<Image> PLayerImage::Clone() const {
    return View(false);
}

std::unique_ptr<Image> PLayerImage::ClippedClone(int32_t left, int32_t top, int32_t right,
                                                 int32_t bottom) const {
    CompositLayer* child = CreateClippedLayer(layer_);
    if (child == nullptr) return nullptr;
    const CompositRect rect{left, top, right, bottom};
    ClipLayer(child, &rect);
    auto image = std::make_unique<PLayerImage>(child);
    DeleteLayer(child);
    return image;
}

std::unique_ptr<Image> PLayerImage::TransposedClone() const {
    return View(true);
}

BilinearTransform::BilinearTransform(const double* coefficients, bool takesTies) : takesTies_(takesTies) {
    std::copy(coefficients, coefficients + 8, c_);
}

// Solves the four corner equations for each axis; w and h are divisors and must not be 0. The uv
// coefficient measures how far the corners are from a parallelogram: x corners 0, 100, 120, 20
// give 120 − 20 − 100 + 0 = 0, a plain affine map.
BilinearTransform BilinearTransform::FromCorners(const double* X, const double* Y, double w, double h) {
    const double c[8] = {X[0], (X[3] - X[0]) / h, (X[1] - X[0]) / w, (X[2] - X[3] - X[1] + X[0]) / (w * h),
                         Y[0], (Y[3] - Y[0]) / h, (Y[1] - Y[0]) / w, (Y[2] - Y[3] - Y[1] + Y[0]) / (w * h)};
    return BilinearTransform(c);
}

std::unique_ptr<Transform> BilinearTransform::Clone() const {
    return std::make_unique<BilinearTransform>(*this);
}

// Only the constant terms move, since a shift leaves every slope, and with it the choice of
// branches, unchanged.
std::unique_ptr<Transform> BilinearTransform::Translated(double dx, double dy) const {
    auto moved = std::make_unique<BilinearTransform>(*this);
    moved->c_[kX0] += dx;
    moved->c_[kY0] += dy;
    return moved;
}

// The uv coefficients are symmetric in u and v and stay in place. The tie rule flips so that a
// straight column at exactly 45 degrees is drawn by one decomposition of the pair and not by both.
std::unique_ptr<Transform> BilinearTransform::Transposed() const {
    auto turned = std::make_unique<BilinearTransform>(*this);
    std::swap(turned->c_[kXu], turned->c_[kXv]);
    std::swap(turned->c_[kYu], turned->c_[kYv]);
    turned->takesTies_ = !takesTies_;
    return turned;
}

std::unique_ptr<Transform> BilinearTransform::Mirrored() const {
    auto mirrored = std::make_unique<BilinearTransform>(*this);
    // The first four coefficients belong to x and the last four to y, so exchanging the halves
    // exchanges the axes.
    std::swap_ranges(mirrored->c_, mirrored->c_ + 4, mirrored->c_ + 4);
    return mirrored;
}

void BilinearTransform::Map(double u, double v, double* x, double* y) const {
    *x = c_[kX0] + c_[kXu] * u + c_[kXv] * v + c_[kXuv] * u * v;
    *y = c_[kY0] + c_[kYu] * u + c_[kYv] * v + c_[kYuv] * u * v;
}

void BilinearTransform::MapRect(double left, double top, double right, double bottom, double* xs,
                                double* ys) const {
    Map(left, top, &xs[0], &ys[0]);
    Map(right, top, &xs[1], &ys[1]);
    Map(right, bottom, &xs[2], &ys[2]);
    Map(left, bottom, &xs[3], &ys[3]);
}

// Moves pixels along x only. With v held at the row's centre, x is linear in u, hence the constant
// divisor 0 u + 1. Scratch line `line` then holds source line `line` already at its destination
// columns.
void BilinearTransform::FirstStage(const Image& source, int32_t line, const Image& scratch) const {
    const double v = line + 0.5;
    const stage::LineMap map{c_[kXuv] * v + c_[kXu], c_[kXv] * v + c_[kX0], 0, 1};
    stage::MapLine(GridOf(source).Line(line), GridOf(scratch).Line(line), map, [](int64_t) { return true; });
}

LineBranches BilinearTransform::Branches(int32_t line, int32_t length) const {
    // Along the destination column the source curve u(v) has slope −K / L(v)², K = dxdv dxdu +
    // dxduv (X − x0), L(v) = dxduv v + dxdu (the row's x scale). This decomposition draws where
    // |du/dv| < 1, i.e. |L(v)| > r: the first branch L(v) < −r, the second L(v) > r.
    const double X = line + 0.5;
    // K stays the same when u and v are exchanged, so both decompositions get the same r for a
    // column. That is what makes their shares of the curve complementary: one takes the slopes
    // below 1, the other those above.
    const double r = std::sqrt(std::fabs(c_[kXv] * c_[kXu] + c_[kXuv] * (X - c_[kX0])));
    const double n = length;
    LineBranches b{{0, 0}, {0, 0}};
    const double s = c_[kXuv], t = c_[kXu];
    // Without a uv term L is the constant t and the cuts below would divide by 0. The whole line
    // is decided at once: t = 2 with r = 1 gives the second branch all of [0, n).
    if (s == 0) {
        const bool first = takesTies_ ? t <= -r : t < -r;
        const bool second = takesTies_ ? t >= r : t > r;
        if (first) b.hi[0] = n;
        if (second) b.hi[1] = n;
        return b;
    }
    // These are the positions where L(v) equals −r and r. With s = 0.01, t = 0.5, r = 1 and n =
    // 100 they are −150 and 50: the first branch clamps to nothing and the second draws [50, 100).
    const double cutLow = (-t - r) / s, cutHigh = (r - t) / s;
    // A rising L is below −r before cutLow and above r after cutHigh; a falling L turns both sides
    // round.
    if (s > 0) {
        b.lo[0] = 0, b.hi[0] = std::clamp(cutLow, 0.0, n);
        b.lo[1] = std::clamp(cutHigh, 0.0, n), b.hi[1] = n;
    } else {
        b.lo[0] = std::clamp(cutLow, 0.0, n), b.hi[0] = n;
        b.lo[1] = 0, b.hi[1] = std::clamp(cutHigh, 0.0, n);
    }
    return b;
}

void BilinearTransform::SecondStageFirst(const Image& scratch, int32_t line, const Image& destination,
                                         const LineBranches& branches) const {
    SecondStage(scratch, line, destination, branches.lo[0], branches.hi[0]);
}

void BilinearTransform::SecondStageSecond(const Image& scratch, int32_t line, const Image& destination,
                                          const LineBranches& branches) const {
    SecondStage(scratch, line, destination, branches.lo[1], branches.hi[1]);
}

// Draws one destination column from the scratch line of the same index, for source positions lo to
// hi. Both images must be transposed views, so that their lines are destination columns.
void BilinearTransform::SecondStage(const Image& scratch, int32_t line, const Image& destination, double lo,
                                    double hi) const {
    // Written as a negation so that a NaN bound also counts as an empty branch.
    if (!(hi > lo)) return;
    // u eliminated between x and y at the column's centre X: y(v) = (P v² + Q v + R) / (S v + T).
    const double X = line + 0.5 - c_[kX0];
    stage::LineMap map{c_[kYuv] * X - c_[kYu] * c_[kXv] + c_[kYv] * c_[kXu] + c_[kY0] * c_[kXuv],
                       c_[kYu] * X + c_[kY0] * c_[kXu], c_[kXuv], c_[kXu]};
    // For an affine map both uv coefficients are 0, so P and S vanish and y(v) is a straight line.
    map.P = c_[kYv] * c_[kXuv] - c_[kYuv] * c_[kXv];
    // The pole, the turning points and the points of slope ±1 cut the branch into monotonic pieces
    // drawn each by one method.
    std::vector<double> cuts{lo, hi};
    // Only roots strictly inside the branch are added; its two ends are already in the list.
    const auto add = [&](const stage::Roots& roots) {
        for (int i = 0; i < roots.count; ++i)
            if (roots.r[i] > lo && roots.r[i] < hi) cuts.push_back(roots.r[i]);
    };
    if (map.S != 0) add({{-map.T / map.S, 0}, 1});
    // The numerator of dy/dv: (2 P v + Q)(S v + T) − S (P v² + Q v + R), with the Q S v terms
    // cancelled.
    add(stage::SolveQuadratic(map.P * map.S, 2 * map.P * map.T, map.Q * map.T - map.R * map.S));
    add(stage::UnitSlopeRoots(map, 1));
    add(stage::UnitSlopeRoots(map, -1));
    std::sort(cuts.begin(), cuts.end());
    const stage::PixelLine in = GridOf(scratch).Line(line), out = GridOf(destination).Line(line);
    if (in.count <= 0 || out.count <= 0) return;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double a = cuts[i], b = cuts[i + 1];
        // Coinciding cuts leave empty pieces, and an end on the pole has no finite y; both kinds
        // are passed over.
        if (!(b > a) || !std::isfinite(map.At(a)) || !std::isfinite(map.At(b))) continue;
        stage::MapPiece(in, out, map, a, b, [](int64_t) { return true; });
    }
}

// Checks the map, clips to the quadrilateral's bounding box, runs the first stage of both
// decompositions into scratch layers, and then composes the destination column by column from the
// two.
int32_t BilinearMap(CompositLayer* destination, CompositLayer* source, const BilinearTransform& transform) {
    if (destination == nullptr || source == nullptr) return 0;
    const double* c = transform.Coefficients();
    if (!std::all_of(c, c + 8, [](double v) { return std::isfinite(v); })) return 0;
    const PLayerImage D(destination);
    const PLayerImage S(source);
    const int32_t w = S.Width(), h = S.Height(), Wd = D.Width(), Hd = D.Height();
    if (w <= 0 || h <= 0 || Wd <= 0 || Hd <= 0) return 0;
    double xs[4], ys[4];
    transform.MapRect(0, 0, w, h, xs, ys);
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(xs[i]) <= kFarthest && std::fabs(ys[i]) <= kFarthest)) return 0;
    // The Jacobian is linear in u and v: zero at every corner means no area anywhere.
    double largest = 0;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{double(w), 0.0},
                               std::pair{double(w), double(h)}, std::pair{0.0, double(h)}}) {
        // The u v terms of the two products cancel, which is what makes this expression linear.
        // Absolute values are compared because a folded quadrilateral has corners of opposite
        // sign.
        const double j =
            (c[kXu] + c[kXuv] * v) * (c[kYv] + c[kYuv] * u) - (c[kXv] + c[kXuv] * u) * (c[kYu] + c[kYuv] * v);
        largest = std::max(largest, std::fabs(j));
    }
    if (!(largest > 1e-9)) return 0;

    const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    // Rounding outwards keeps partly covered edge pixels. For x from 10.3 to 50.2 on a destination
    // 40 wide, left is 10 and right is 40, a box of 30 columns.
    const auto left = int32_t(std::clamp(std::floor(minX), 0.0, double(Wd)));
    const auto top = int32_t(std::clamp(std::floor(minY), 0.0, double(Hd)));
    const auto right = int32_t(std::clamp(std::ceil(maxX), 0.0, double(Wd)));
    const auto bottom = int32_t(std::clamp(std::ceil(maxY), 0.0, double(Hd)));
    if (right <= left || bottom <= top) return 1;

    const std::unique_ptr<Image> V = D.ClippedClone(left, top, right, bottom);
    if (V == nullptr || V->Pixels() == nullptr) return 0;
    // The clipped view counts from its own corner, so the map is shifted to match. T2 is made from
    // T1 and inherits the shift.
    const std::unique_ptr<Transform> T1 = transform.Translated(-left, -top);
    const std::unique_ptr<Transform> T2 = T1->Transposed();
    const std::unique_ptr<Image> St = S.TransposedClone();
    // A has one line for each source row and B one for each source column. Both are as wide as the
    // box because the first stage has already placed pixels in x.
    const std::unique_ptr<Image> A = ScratchImage(right - left, h), B = ScratchImage(right - left, w);
    if (A == nullptr || B == nullptr) return 0;
    // Both first stages must finish before any pass below: the second stage reads across all
    // scratch lines, and the source is not read again once the destination is being written.
    for (int32_t v = 0; v < h; ++v) T1->FirstStage(S, v, *A);
    for (int32_t u = 0; u < w; ++u) T2->FirstStage(*St, u, *B);

    // Transposed, each line is a destination column. A box of 30 columns and a source of 8 rows
    // make At 8 wide and 30 high, matching the 30 lines of Vt.
    const std::unique_ptr<Image> At = A->TransposedClone(), Bt = B->TransposedClone(),
                                 Vt = V->TransposedClone();
    // Four passes over the destination's columns; where the map folds, the branch drawn last covers.
    struct Pass {
        // Borrowed from the owners above, which outlive the passes.
        const Transform* transform;
        const Image* scratch;
        bool first;
    };
    // Transposing keeps the uv coefficient, so T2 answers the same. When it is not negative the
    // order is T1 first branch, T2 second, T1 second, T2 first; when negative, each pass takes the
    // other branch.
    const bool reversed = T1->Reversed();
    const Pass passes[4] = {{T1.get(), At.get(), !reversed},
                            {T2.get(), Bt.get(), T2->Reversed()},
                            {T1.get(), At.get(), reversed},
                            {T2.get(), Bt.get(), !T2->Reversed()}};
    for (const Pass& pass : passes)
        for (int32_t x = 0; x < Vt->Height(); ++x) {
            // The scratch width is the number of source positions along the column: h for T1 and w
            // for T2.
            const LineBranches branches = pass.transform->Branches(x, pass.scratch->Width());
            if (pass.first)
                pass.transform->SecondStageFirst(*pass.scratch, x, *Vt, branches);
            else
                pass.transform->SecondStageSecond(*pass.scratch, x, *Vt, branches);
        }
    return 1;
}

} // namespace mavrel
