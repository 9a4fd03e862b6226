// The similarity fits: a null vector of the centred pairs' 2n x 3 system, and RANSAC over it.
#include "video/stabiliser/zkl/Similarity.h"

#include "outside/vxl/vnl/algo/vnl_svd.h"
#include "video/stabiliser/zmv/RansacIter.h"

namespace {

zkl_transform Identity() {
    zkl_transform identity;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) identity(r, c) = r == c ? 1.0 : 0.0;
    return identity;
}

// The inverse through the singular value decomposition, nothing zeroed.
zkl_transform SvdInverse(const zkl_transform& transform) {
    vnl_matrix<double> matrix(3, 3);
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) matrix(r, c) = transform(r, c);
    const vnl_matrix<double> inverse = vnl_svd<double>(matrix).inverse();
    zkl_transform out;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) out(r, c) = inverse(r, c);
    return out;
}

} // namespace

// Fits x' = a x + b y + tx, y' = -b x + a y + ty by least squares. True means only that the sizes
// were usable: coincident points_a can still give a non-finite transform, which estimate scores as
// all outliers. On false, transform is untouched.
bool zkl_fit_similarity(const zkl_point_list& points_a, const zkl_point_list& points_b,
                        zkl_transform& transform) {
    const size_t n = points_a.size();
    if (points_b.size() != n || n < 3) return false;
    double ax = 0, ay = 0, bx = 0, by = 0;
    for (size_t i = 0; i < n; ++i) {
        ax += points_a[i].x();
        ay += points_a[i].y();
        bx += points_b[i].x();
        by += points_b[i].y();
    }
    // Subtracting each set's centroid removes the translation, leaving a, b and a common scale as
    // the unknowns.
    ax /= double(n);
    ay /= double(n);
    bx /= double(n);
    by /= double(n);
    vnl_matrix<double> system(unsigned(2 * n), 3);
    for (size_t i = 0; i < n; ++i) {
        const double x = points_a[i].x() - ax, y = points_a[i].y() - ay;
        const unsigned row = unsigned(2 * i);
        // Each pair gives two equations that (a, b, 1) solves: a x + b y - x' = 0 here, and a y -
        // b x - y' = 0 in the next row.
        system(row, 0) = x;
        system(row, 1) = y;
        system(row, 2) = -(points_b[i].x() - bx);
        system(row + 1, 0) = y;
        system(row + 1, 1) = -x;
        system(row + 1, 2) = -(points_b[i].y() - by);
    }
    const std::vector<double> v = vnl_svd<double>(system).nullvector();
    // The null vector is known only up to scale and sign; dividing by its last element makes that
    // element 1.
    const double a = v[0] / v[2];
    const double b = v[1] / v[2];
    transform = Identity();
    transform(0, 0) = a;
    transform(0, 1) = b;
    // The translation carries the centroid of points_a onto that of points_b: with a = 0, b = 1
    // and centroids (2, 3) and (10, 10) it is (7, 12).
    transform(0, 2) = bx - a * ax - b * ay;
    transform(1, 0) = -b;
    transform(1, 1) = a;
    transform(1, 2) = by + b * ax - a * ay;
    return true;
}

// Sums the squared distances of a mapped forward from b and of b mapped back from a. Nothing
// divides by the third coordinate, so both maps need the third row 0 0 1.
double zkl_transfer_error(const zkl_transform& transform, const zkl_transform& inverse,
                          const vgl_point_2d<double>& a, const vgl_point_2d<double>& b) {
    double error = 0;
    const double from[2][3] = {{a.x(), a.y(), 1}, {b.x(), b.y(), 1}};
    const zkl_transform* maps[2] = {&transform, &inverse};
    for (int side = 0; side < 2; ++side) {
        const double* p = from[side];
        const double* q = from[1 - side];
        for (unsigned r = 0; r < 3; ++r) {
            const zkl_transform& m = *maps[side];
            const double d = m(r, 0) * p[0] + m(r, 1) * p[1] + m(r, 2) * p[2] - q[r];
            if (r < 2) error += d * d;
        }
    }
    return error;
}

bool zkl_ransac_similarity::estimate(const zkl_point_list& points_a, const zkl_point_list& points_b,
                                     zkl_transform& transform, std::vector<uint8_t>& flags) {
    const size_t n = points_a.size();
    if (n < 3 || points_b.size() != n) return false;
    // The limit applies to the two-way sum: at threshold 3, a pure shift that misses by 2 both
    // ways scores 8 < 9 and is an inlier.
    const double t2 = double(threshold) * double(threshold);
    zmv_ransac_iter iterator(3, int(n), 0);
    // Stays the identity if no fit is accepted; estimate still returns true then.
    zkl_transform best = Identity();
    zkl_point_list sampleA(3), sampleB(3);
    while (!iterator.done()) {
        for (int j = 0; j < 3; ++j) {
            sampleA[size_t(j)] = points_a[size_t(iterator.sample()[size_t(j)])];
            sampleB[size_t(j)] = points_b[size_t(iterator.sample()[size_t(j)])];
        }
        zkl_transform fitted;
        if (zkl_fit_similarity(sampleA, sampleB, fitted)) {
            const zkl_transform inverse = SvdInverse(fitted);
            // Each outlier costs a flat t2, so far-off pairs can't dominate: errors 1, 4 and 50
            // with t2 = 9 score 14, with count 2.
            double score = 0;
            int count = 0;
            for (size_t i = 0; i < n; ++i) {
                const double e = zkl_transfer_error(fitted, inverse, points_a[i], points_b[i]);
                if (!(e < t2)) { // e >= t2, and a degenerate fit's NaN errors count as outliers too
                    score += t2;
                } else {
                    score += e;
                    ++count;
                }
            }
            if (iterator.offer(score, count)) best = fitted;
        }
        iterator.next();
    }
    transform = best;
    // The winner is not refitted to its inliers, so the result rests on three pairs; this pass
    // only rebuilds the flags and count for it.
    const zkl_transform inverse = SvdInverse(best);
    flags.assign(n, 0);
    inliers = 0;
    for (size_t i = 0; i < n; ++i) {
        if (zkl_transfer_error(best, inverse, points_a[i], points_b[i]) < t2) {
            flags[i] = 1;
            ++inliers;
        }
    }
    return true;
}
