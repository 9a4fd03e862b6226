// The elliptic lowpass designer: order estimate with widening, pre-warp, analog prototype from Jacobi
// elliptic functions, scaling to the passband edge and the bilinear transform.
#include "audio/multiband/IirDesigner.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace audio {

namespace {

constexpr double kTwoPi = 6.2831853071796;
constexpr long double kTolerance = 1e-15L;

} // namespace

long double EllipticK(long double k) {
    long double a = 1.0L;
    long double b = std::sqrt(std::max(0.0L, 1.0L - k * k));
    for (int i = 0; i < 99 && 0.5L * std::fabs(a - b) >= kTolerance; ++i) {
        const long double next = 0.5L * (a + b);
        b = std::sqrt(a * b);
        a = next;
    }
    return std::numbers::pi_v<long double> / (2.0L * a);
}

void JacobiFunctions(long double u, long double m, long double* sn, long double* cn, long double* dn) {
    // Descending Landen scale. The modulus enters through its square only, so its magnitude starts
    // the scale: a negative modulus (a stopband edge pre-warped past the Nyquist frequency) gives the
    // same functions instead of ending the scale at once.
    const long double modulus = std::fabs(m);
    long double a[100];
    long double c[100];
    a[0] = 1.0L;
    long double b = std::sqrt(std::max(0.0L, 1.0L - modulus * modulus));
    c[0] = modulus;
    int n = 0;
    while (n < 99 && c[n] >= kTolerance) {
        a[n + 1] = 0.5L * (a[n] + b);
        c[n + 1] = 0.5L * (a[n] - b);
        b = std::sqrt(a[n] * b);
        ++n;
    }
    long double phi = std::ldexp(a[n], n) * u;
    for (int j = n; j > 0; --j) phi = 0.5L * (phi + std::asin(c[j] / a[j] * std::sin(phi)));
    *sn = std::sin(phi);
    *cn = std::cos(phi);
    *dn = std::sqrt(std::max(0.0L, 1.0L - modulus * modulus * *sn * *sn));
}

long double EllipticF(long double y, long double m) {
    // The arithmetic-geometric form of the descending Landen transformation, with c the running
    // mean, d the complementary modulus and b the transformed cotangent of the angle.
    long double c = 1.0L;
    long double d = std::sqrt(std::max(0.0L, 1.0L - m * m));
    long double b = 1.0L / y;
    long double q = 0;
    long double s = 0;
    for (int step = 0; step < 100; ++step) {
        const long double e = c * d;
        const long double previous = c;
        c += d;
        b -= e / b;
        if (b == 0) b = 1e-15L * std::sqrt(e);
        s = b < 0 ? 1.0L : 0.0L;
        if (std::fabs(previous - d) <= kTolerance * previous) break;
        d = 2.0L * std::sqrt(e);
        q = 2.0L * q + s;
    }
    return (std::atan(c / b) + (q + s) * std::numbers::pi_v<long double>) / c;
}

int32_t CIirDesigner::estimateOrder() {
    IirDesignRecord& r = record;
    const double epsilon2 = std::pow(10.0, -0.1 * r.passRipple) - 1.0;
    const double a = std::pow(10.0, -0.1 * r.stopLevel);
    double selectivity = 0;
    switch (r.kind) {
    case 'L':
        selectivity = r.stopEdge1 / r.passEdge1;
        break;
    case 'H':
        selectivity = r.passEdge1 / r.stopEdge1;
        break;
    case 'P':
        if (r.stopEdge1 > r.passEdge1 * r.passEdge2 / r.stopEdge2)
            r.stopEdge2 = r.passEdge1 * r.passEdge2 / r.stopEdge1;
        else
            r.stopEdge1 = r.passEdge1 * r.passEdge2 / r.stopEdge2;
        selectivity = (r.stopEdge2 - r.stopEdge1) / (r.passEdge2 - r.passEdge1);
        break;
    case 'S': {
        const double f = r.stopEdge1 * r.stopEdge2 / r.passEdge2;
        if (r.passEdge1 > f)
            r.passEdge2 = r.stopEdge1 * r.stopEdge2 / r.passEdge1;
        else
            r.passEdge1 = f;
        selectivity = (r.passEdge2 - r.passEdge1) / (r.stopEdge2 - r.stopEdge1);
        break;
    }
    default:
        return 3;
    }
    const double d = (a - 1.0) / epsilon2;
    double n = 0;
    switch (r.approximation) {
    case 'B':
        n = std::log10(d) / (2.0 * std::log10(selectivity));
        break;
    case 'C':
    case 'I':
        n = std::acosh(std::sqrt(d)) / std::acosh(selectivity);
        break;
    case 'E': {
        const long double k = 1.0L / selectivity;
        const long double k1 = 1.0L / std::sqrt(static_cast<long double>(d));
        if (!(k <= 0.9999L) || !(k1 >= 2e-8L)) return 4;
        n = static_cast<double>(EllipticK(k) * EllipticK(std::sqrt(1.0L - k1 * k1)) /
                                (EllipticK(std::sqrt(1.0L - k * k)) * EllipticK(k1)));
        break;
    }
    default:
        return 3;
    }
    if (!(n <= 200.0)) return 4;
    r.order = static_cast<int32_t>(std::ceil(n));
    return 0;
}

int32_t CIirDesigner::warpEdges(bool forward) {
    IirDesignRecord& r = record;
    const double twoRate = 2.0 * r.sampleRate;
    auto warp = [&](double& w) {
        w = forward ? twoRate * std::tan(w / twoRate) : twoRate * std::atan(w / twoRate);
    };
    switch (r.kind) {
    case 'L':
    case 'H':
        warp(r.passEdge1);
        warp(r.stopEdge1);
        return 0;
    case 'P':
    case 'S':
        warp(r.passEdge1);
        warp(r.passEdge2);
        warp(r.stopEdge1);
        warp(r.stopEdge2);
        return 0;
    default:
        return 3;
    }
}

int32_t CIirDesigner::prewarp() {
    return warpEdges(true);
}

int32_t CIirDesigner::unwarp() {
    return warpEdges(false);
}

namespace {

// The selectivity of the pre-warped edges: stopband over passband edge for a lowpass; for a bandstop
// the smaller of the two that the lowpass-to-bandstop mapping gives at the stopband edges, which is
// the passband width over the stopband width when the edges are geometrically symmetric.
long double PrototypeSelectivity(const IirDesignRecord& r) {
    if (r.kind == 'L') return static_cast<long double>(r.stopEdge1) / r.passEdge1;
    const long double width = static_cast<long double>(r.passEdge2) - r.passEdge1;
    const long double centre2 = static_cast<long double>(r.passEdge1) * r.passEdge2;
    const long double low = r.stopEdge1;
    const long double high = r.stopEdge2;
    return std::min(std::fabs(width * low / (centre2 - low * low)),
                    std::fabs(width * high / (high * high - centre2)));
}

} // namespace

int32_t CIirDesigner::computePrototype() {
    IirDesignRecord& r = record;
    if (r.kind != 'L' && r.kind != 'S') return 10 * 3 + 3;
    if (r.approximation != 'B' && r.approximation != 'C' && r.approximation != 'I' && r.approximation != 'E')
        return 10 * 3 + 3;
    const int32_t n = r.order;
    if (n <= 0) return 10 * 4 + 3;
    const auto count = static_cast<size_t>((n + 1) / 2);
    r.numerators.assign(count, {0, 0, 0});
    r.denominators.assign(count, {0, 0, 0});

    const long double epsilon = std::sqrt(std::pow(10.0L, -0.1L * r.passRipple) - 1.0L);
    const long double a = std::pow(10.0L, -0.1L * r.stopLevel);
    const bool odd = n % 2 == 1;
    long double gain = 1.0L;
    size_t section = 0;
    // A first-order section sigma / (s + sigma) for odd orders, then the pole pairs (with their zero
    // pairs where the approximation has them) as second-order sections of unit gain at DC.
    const auto firstOrder = [&](long double sigma) {
        r.numerators[0] = {0, 0, static_cast<double>(sigma)};
        r.denominators[0] = {0, 1, static_cast<double>(sigma)};
        section = 1;
    };
    const auto allPole = [&](long double sigma, long double omega) {
        const long double pole = sigma * sigma + omega * omega;
        r.numerators[section] = {0, 0, static_cast<double>(pole)};
        r.denominators[section++] = {1, static_cast<double>(-2.0L * sigma), static_cast<double>(pole)};
    };
    const auto withZeros = [&](long double sigma, long double omega, long double zeta) {
        const long double pole = sigma * sigma + omega * omega;
        r.numerators[section] = {1, 0, static_cast<double>(zeta * zeta)};
        r.denominators[section++] = {1, static_cast<double>(-2.0L * sigma), static_cast<double>(pole)};
        gain *= pole / (zeta * zeta);
    };
    const long double pi = std::numbers::pi_v<long double>;

    switch (r.approximation) {
    case 'B': {
        // |H|^2 = 1 / (1 + epsilon^2 w^(2N)): the poles lie on the circle of radius epsilon^(-1/N).
        const long double radius = std::pow(epsilon, -1.0L / n);
        if (odd) firstOrder(radius);
        for (int i = 1; i <= n / 2; ++i) {
            const long double theta = pi * (2 * i - 1) / (2.0L * n);
            allPole(-radius * std::sin(theta), radius * std::cos(theta));
        }
        break;
    }
    case 'C': {
        // |H|^2 = 1 / (1 + epsilon^2 T_N(w)^2): the poles lie on an ellipse; even orders start at
        // the bottom of the ripple.
        const long double alpha = std::asinh(1.0L / epsilon) / n;
        if (odd)
            firstOrder(std::sinh(alpha));
        else
            gain = std::pow(10.0L, 0.05L * r.passRipple);
        for (int i = 1; i <= n / 2; ++i) {
            const long double theta = pi * (2 * i - 1) / (2.0L * n);
            allPole(-std::sinh(alpha) * std::sin(theta), std::cosh(alpha) * std::cos(theta));
        }
        break;
    }
    case 'I': {
        // Normalised to the stopband edge: |H|^2 = d^2 T_N(1/w)^2 / (1 + d^2 T_N(1/w)^2) with
        // d^2 = 1 / (A - 1); the poles are the reciprocals of the Chebyshev poles of ripple d, the
        // zeros lie at 1 / cos of their angles.
        const long double alpha = std::asinh(std::sqrt(a - 1.0L)) / n;
        if (odd) firstOrder(1.0L / std::sinh(alpha));
        for (int i = 1; i <= n / 2; ++i) {
            const long double theta = pi * (2 * i - 1) / (2.0L * n);
            const long double sigma = -std::sinh(alpha) * std::sin(theta);
            const long double omega = std::cosh(alpha) * std::cos(theta);
            const long double magnitude = sigma * sigma + omega * omega;
            withZeros(sigma / magnitude, -omega / magnitude, 1.0L / std::cos(theta));
        }
        break;
    }
    default: {
        const long double k = 1.0L / PrototypeSelectivity(r);
        const long double k1 = epsilon / std::sqrt(a - 1.0L);
        const long double bigK = EllipticK(k);
        const long double bigK1 = EllipticK(k1);
        const long double complement = std::sqrt(std::max(0.0L, 1.0L - k * k));
        const long double v0 = EllipticF(1.0L / epsilon, std::sqrt(1.0L - k1 * k1)) * bigK / (n * bigK1);
        long double s0 = 0;
        long double c0 = 0;
        long double d0 = 0;
        JacobiFunctions(v0, complement, &s0, &c0, &d0);
        if (odd)
            firstOrder(s0 * c0 / (1.0L - s0 * s0));
        else
            gain = std::pow(10.0L, 0.05L * r.passRipple);
        for (int i = 1; i <= n / 2; ++i) {
            const int m = odd ? 2 * i : 2 * i - 1;
            long double sn = 0;
            long double cn = 0;
            long double dn = 0;
            JacobiFunctions(m * bigK / n, k, &sn, &cn, &dn);
            const long double b = 1.0L - s0 * s0 * dn * dn;
            withZeros(-cn * dn * s0 * c0 / b, sn * d0 / b, 1.0L / (k * sn));
        }
        break;
    }
    }
    r.gain = static_cast<double>(gain);
    return 0;
}

namespace {

using Quadratic = std::array<double, 3>; // coefficients of s^2, s, 1

// The roots of a s^2 + b s + c in complex arithmetic (a != 0).
std::array<std::complex<double>, 2> QuadraticRoots(std::complex<double> a, std::complex<double> b,
                                                   std::complex<double> c) {
    const std::complex<double> root = std::sqrt(b * b - 4.0 * a * c);
    return {(-b + root) / (2.0 * a), (-b - root) / (2.0 * a)};
}

// The real monic quadratic with the roots r and its conjugate.
Quadratic ConjugatePair(std::complex<double> root) {
    return {1.0, -2.0 * root.real(), std::norm(root)};
}

// One prototype polynomial under s -> width s / (s^2 + centre^2), as monic quadratics: a first-order
// a1 s + a0 gives one, a second-order a2 s^2 + a1 s + a0 two (each prototype root p gives the roots
// of p s^2 - width s + p centre^2; the pair of one p with the pair of its conjugate make two real
// quadratics), a constant a0 two of s^2 + centre^2. Returns the factor divided out, the prototype's
// constant term.
double BandstopFactors(const Quadratic& q, bool firstOrder, double width, double centre2,
                       std::vector<Quadratic>* out) {
    if (firstOrder) {
        out->push_back({1.0, q[1] * width / q[2], centre2});
        return q[2];
    }
    if (q[0] == 0 && q[1] == 0) {
        // A constant (the numerator of an all-pole section): a0 (s^2 + centre^2)^2.
        out->push_back({1.0, 0.0, centre2});
        out->push_back({1.0, 0.0, centre2});
        return q[2];
    }
    const std::complex<double> p = QuadraticRoots(q[0], q[1], q[2])[0];
    const auto s = QuadraticRoots(p, -width, p * centre2);
    out->push_back(ConjugatePair(s[0]));
    out->push_back(ConjugatePair(s[1]));
    return q[2];
}

} // namespace

int32_t CIirDesigner::transformPrototype() {
    IirDesignRecord& r = record;
    if (r.approximation == 0) return 3;
    const bool firstOrder = r.order % 2 == 1;
    if (r.kind == 'S') {
        // Lowpass to bandstop over the width and the geometric centre of the edges the prototype is
        // normalised to (the stopband edges for the inverse Chebyshev, else the passband edges):
        // every section becomes two (a first-order one, one) and the order doubles.
        const bool stopNormalised = r.approximation == 'I';
        const double low = stopNormalised ? r.stopEdge1 : r.passEdge1;
        const double high = stopNormalised ? r.stopEdge2 : r.passEdge2;
        const double width = high - low;
        const double centre2 = low * high;
        std::vector<Quadratic> numerators;
        std::vector<Quadratic> denominators;
        for (size_t i = 0; i < r.numerators.size(); ++i) {
            const bool first = firstOrder && i == 0;
            const double top = BandstopFactors(r.numerators[i], first, width, centre2, &numerators);
            const double bottom = BandstopFactors(r.denominators[i], first, width, centre2, &denominators);
            r.gain *= top / bottom;
        }
        r.numerators = std::move(numerators);
        r.denominators = std::move(denominators);
        r.order *= 2;
        return 0;
    }
    if (r.kind != 'L') return 3;
    const double w = r.approximation == 'I' ? r.stopEdge1 : r.passEdge1;
    for (size_t i = 0; i < r.numerators.size(); ++i) {
        for (auto* triple : {&r.numerators[i], &r.denominators[i]}) {
            if (firstOrder && i == 0) {
                (*triple)[2] *= w;
            } else {
                (*triple)[1] *= w;
                (*triple)[2] *= w * w;
            }
        }
    }
    return 0;
}

int32_t CIirDesigner::bilinearTransform() {
    IirDesignRecord& r = record;
    if (r.numerators.empty() || r.denominators.empty()) return 2;
    const double beta = 2.0 * r.sampleRate;
    const bool firstOrder = r.order % 2 == 1;
    for (size_t i = 0; i < r.numerators.size(); ++i) {
        double scale[2] = {0, 0};
        int which = 0;
        for (auto* triple : {&r.numerators[i], &r.denominators[i]}) {
            const double a2 = (*triple)[0];
            const double a1 = (*triple)[1];
            const double a0 = (*triple)[2];
            if (firstOrder && i == 0) {
                const double d = a0 + beta * a1;
                *triple = {1.0, (a0 - beta * a1) / d, 0.0};
                scale[which++] = d;
            } else {
                const double d = a0 + beta * a1 + beta * beta * a2;
                *triple = {1.0, 2.0 * (a0 - beta * beta * a2) / d, (a0 + beta * beta * a2 - beta * a1) / d};
                scale[which++] = d;
            }
        }
        r.gain *= scale[0] / scale[1];
    }
    return 0;
}

void CIirDesigner::designEllipticLowpass(double sampleRate, double passRipple, double stopLevel,
                                         double passEdge, double stopEdge, int maxOrder) {
    IirDesignRecord& r = record;
    r.approximation = 'E';
    r.kind = 'L';
    r.sampleRate = sampleRate;
    r.gain = 1.0;
    r.passRipple = r.passRipple2 = passRipple;
    r.passRipple = r.passRipple2 = std::max(r.passRipple, r.passRipple2);
    r.stopLevel = stopLevel;
    r.passEdge1 = passEdge;
    r.passEdge2 = 0;
    r.stopEdge1 = stopEdge;
    r.stopEdge2 = 0;

    estimateOrder();
    // Widening the stopband edge by a tenth at a time; the bound on the steps only guards a scheme
    // that no widening can meet (every step lowers the estimate).
    for (int step = 0; step < 1000 && r.order > maxOrder; ++step) {
        r.stopEdge1 *= 1.1;
        if (estimateOrder() != 0) break;
    }
    r.passEdge1 *= kTwoPi;
    r.passEdge2 *= kTwoPi;
    r.stopEdge1 *= kTwoPi;
    r.stopEdge2 *= kTwoPi;
    prewarp();
    computePrototype();
    transformPrototype();
    bilinearTransform();
    unwarp();

    sectionCount = static_cast<int32_t>((r.order + 1) * 0.5);
    sections.assign(2 + 4 * static_cast<size_t>(std::max(sectionCount, 0)), 0.0);
    sections[0] = sectionCount;
    sections[1] = r.gain;
    for (int32_t i = 0; i < sectionCount && static_cast<size_t>(i) < r.numerators.size(); ++i) {
        double* s = &sections[2 + 4 * static_cast<size_t>(i)];
        s[0] = r.numerators[i][1];
        s[1] = r.numerators[i][2];
        s[2] = r.denominators[i][1];
        s[3] = r.denominators[i][2];
    }
}

double CIirDesigner::magnitudeAt(double hertz) const {
    if (sections.size() < 2) return 0;
    const std::complex<double> z1 = std::polar(1.0, -kTwoPi * hertz / record.sampleRate);
    std::complex<double> h = sections[1];
    for (int32_t i = 0; i < sectionCount; ++i) {
        const double* s = &sections[2 + 4 * static_cast<size_t>(i)];
        h *= (1.0 + s[0] * z1 + s[1] * z1 * z1) / (1.0 + s[2] * z1 + s[3] * z1 * z1);
    }
    return std::abs(h);
}

} // namespace audio
