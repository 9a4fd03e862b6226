// The elliptic lowpass designer against its tolerance scheme: the order estimate and its widening, the
// section layout, the DC gain, the response computed from the sections, the elliptic-function helpers
// and designs whose widened stopband edge lies past the Nyquist frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "audio/multiband/IirDesigner.h"

namespace {

using namespace audio;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Db(double magnitude) {
    return 20.0 * std::log10(magnitude);
}

// The order estimate alone for a lowpass of 0.3 dB ripple and 30 dB attenuation.
int EstimatedOrder(double passEdge, double stopEdge) {
    CIirDesigner designer;
    designer.record.kind = 'L';
    designer.record.approximation = 'E';
    designer.record.passRipple = -0.3;
    designer.record.stopLevel = -30.0;
    designer.record.passEdge1 = passEdge;
    designer.record.stopEdge1 = stopEdge;
    EXPECT_EQ(designer.estimateOrder(), 0);
    return designer.record.order;
}

struct DesignCase {
    double rate;
    double passEdge;
    double stopEdge;
    int order;
    double widenedStop; // Hz, the stopband edge the design ended at
    bool firstOrderSection;
};

class EllipticDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P(EllipticDesign, OrderSectionsGainAndResponseMeetTheScheme) {
    const DesignCase& c = GetParam();
    CIirDesigner designer;
    designer.designEllipticLowpass(c.rate, -0.3, -30.0, c.passEdge, c.stopEdge, 4);
    EXPECT_EQ(designer.record.order, c.order);
    EXPECT_EQ(designer.sectionCount, (c.order + 1) / 2);
    ASSERT_EQ(designer.sections.size(), 2u + 4u * static_cast<size_t>(designer.sectionCount));
    EXPECT_EQ(designer.sections[0], designer.sectionCount);
    // The record keeps the edges in rad/s after the design.
    EXPECT_NEAR(designer.record.stopEdge1 / kTwoPi, c.widenedStop, 0.05);
    EXPECT_NEAR(designer.record.passEdge1 / kTwoPi, c.passEdge, 1e-9);
    // A first-order section has no z^-2 terms.
    EXPECT_EQ(designer.sections[3] == 0.0 && designer.sections[5] == 0.0, c.firstOrderSection);

    const double dc = designer.magnitudeAt(0.0);
    EXPECT_NEAR(dc, c.order % 2 == 0 ? 0.96605 : 1.0, 1e-5);
    for (double f = 0; f <= c.passEdge; f += c.passEdge / 200.0) {
        const double level = Db(designer.magnitudeAt(f));
        // The order is rounded up without re-solving the degree equation: the ripple may pass its
        // bounds by a ten-thousandth of a decibel.
        EXPECT_LE(level, 1e-3) << f;
        EXPECT_GE(level, -0.3 - 1e-3) << f;
    }
    for (double f = c.widenedStop; f < 0.5 * c.rate; f += 10.0)
        EXPECT_LE(Db(designer.magnitudeAt(f)), -30.0 + 1e-6) << f;
    // Stable: every pole inside the unit circle.
    for (int32_t s = 0; s < designer.sectionCount; ++s) {
        const double d1 = designer.sections[4 + 4 * s];
        const double d2 = designer.sections[5 + 4 * s];
        EXPECT_LT(std::fabs(d2), 1.0);
        EXPECT_LT(std::fabs(d1), 1.0 + d2);
    }
}

INSTANTIATE_TEST_SUITE_P(Crossovers, EllipticDesign,
                         ::testing::Values(DesignCase{44100, 206.6, 506.6, 3, 506.6, true},
                                           DesignCase{44100, 2134.4, 2434.4, 4, 3240.2, false},
                                           DesignCase{44100, 50.0, 350.0, 2, 350.0, false},
                                           DesignCase{48000, 212.5, 512.5, 3, 512.5, true}));

TEST(EllipticDesign, WideningStepsThroughTheEstimates) {
    // 2134.4 Hz needs order 6 at 2434.4 Hz; each widening by a tenth lowers the estimate until 4 fits.
    const struct {
        double stop;
        int order;
    } steps[] = {{2434.4, 6}, {2677.84, 5}, {2945.624, 5}, {3240.186, 4}};
    for (const auto& step : steps) EXPECT_EQ(EstimatedOrder(2134.4, step.stop), step.order) << step.stop;
    EXPECT_EQ(EstimatedOrder(206.6, 506.6), 3);
    EXPECT_EQ(EstimatedOrder(50.0, 350.0), 2);
}

TEST(EllipticDesign, InfeasibleEstimateKeepsThePreviousOrder) {
    CIirDesigner designer;
    designer.record.kind = 'L';
    designer.record.approximation = 'E';
    designer.record.passRipple = -0.3;
    designer.record.stopLevel = -30.0;
    designer.record.passEdge1 = 1000.0;
    designer.record.stopEdge1 = 1000.05; // k above 0.9999
    designer.record.order = 7;
    EXPECT_EQ(designer.estimateOrder(), 4);
    EXPECT_EQ(designer.record.order, 7);
    designer.record.kind = 'X';
    EXPECT_EQ(designer.estimateOrder(), 3);
}

TEST(EllipticFunctions, KnownValuesAndInverses) {
    EXPECT_NEAR(static_cast<double>(EllipticK(0.0L)), std::numbers::pi / 2, 1e-15);
    // K(1/sqrt 2) = Gamma(1/4)^2 / (4 sqrt(pi)).
    EXPECT_NEAR(static_cast<double>(EllipticK(std::sqrt(0.5L))), 1.8540746773013719, 1e-14);
    for (const long double k : {0.1L, 0.5L, 0.9L, 0.999L}) {
        const long double bigK = EllipticK(k);
        long double sn = 0, cn = 0, dn = 0;
        JacobiFunctions(bigK, k, &sn, &cn, &dn);
        EXPECT_NEAR(static_cast<double>(sn), 1.0, 1e-12) << static_cast<double>(k);
        for (const long double u : {0.1L, 0.4L, 0.8L}) {
            JacobiFunctions(u * bigK, k, &sn, &cn, &dn);
            EXPECT_NEAR(static_cast<double>(sn * sn + cn * cn), 1.0, 1e-14);
            EXPECT_NEAR(static_cast<double>(dn * dn + k * k * sn * sn), 1.0, 1e-14);
            // F is the inverse of sn: F(atan(sn / cn), k) = u.
            EXPECT_NEAR(static_cast<double>(EllipticF(sn / cn, k)), static_cast<double>(u * bigK), 1e-12);
            long double sn2 = 0, cn2 = 0, dn2 = 0;
            JacobiFunctions(u * bigK, -k, &sn2, &cn2, &dn2);
            EXPECT_EQ(sn, sn2);
        }
    }
}

struct NyquistCase {
    double rate;
    double passEdge;
    double stopEdge;  // Hz, where the widening ends, above half the rate
    double nyquistDb; // the level the design reaches at half the rate
};

class PastNyquist : public ::testing::TestWithParam<NyquistCase> {};

TEST_P(PastNyquist, DesignStaysFiniteAndStable) {
    const NyquistCase& c = GetParam();
    CIirDesigner designer;
    designer.designEllipticLowpass(c.rate, -0.3, -30.0, c.passEdge, c.passEdge + 300.0, 4);
    EXPECT_EQ(designer.record.order, 4);
    // The widening ends past half the rate, where the pre-warp's tangent has changed sign.
    EXPECT_EQ(EstimatedOrder(c.passEdge, c.stopEdge), 4);
    EXPECT_GT(EstimatedOrder(c.passEdge, c.stopEdge / 1.1), 4);
    EXPECT_GT(c.stopEdge, 0.5 * c.rate);
    for (const double value : designer.sections) EXPECT_TRUE(std::isfinite(value));
    for (int32_t s = 0; s < designer.sectionCount; ++s) {
        const std::complex<double> d1 = designer.sections[4 + 4 * s];
        const std::complex<double> d2 = designer.sections[5 + 4 * s];
        const std::complex<double> root = std::sqrt(d1 * d1 - 4.0 * d2);
        EXPECT_LT(std::abs((-d1 + root) / 2.0), 1.0);
        EXPECT_LT(std::abs((-d1 - root) / 2.0), 1.0);
    }
    // The passband still holds; the band above it is the filter's own, recorded here at Nyquist.
    EXPECT_GE(Db(designer.magnitudeAt(c.passEdge)), -0.3 - 1e-3);
    const double nyquist = Db(designer.magnitudeAt(0.5 * c.rate));
    EXPECT_TRUE(std::isfinite(nyquist));
    RecordProperty("NyquistLevelDb", std::to_string(nyquist));
    EXPECT_NEAR(nyquist, c.nyquistDb, 0.01);
}

INSTANTIATE_TEST_SUITE_P(HighCrossover, PastNyquist,
                         ::testing::Values(NyquistCase{32000, 12800, 19180, -2.52205},
                                           NyquistCase{22050, 8750, 13250, -6.54075}));

// The other approximations and the bandstop transform, run step by step as the lowpass entry does,
// against the closed forms of their squared magnitudes at the pre-warped frequency 2 fs tan(pi f / fs):
// Butterworth 1 / (1 + e^2 x^2N), Chebyshev 1 / (1 + e^2 T_N(x)^2) with x over the passband edge,
// inverse Chebyshev d^2 T_N(1/x)^2 / (1 + d^2 T_N(1/x)^2), d^2 = 1 / (A - 1), with x over the stopband
// edge; a bandstop reads the lowpass at |x| = width w / (centre^2 - w^2).
struct FamilyCase {
    char approximation;
    char kind;
    double passEdge1, passEdge2, stopEdge1, stopEdge2; // Hz
    int order;                                         // after the transform
};

double Chebyshev(int n, double x) {
    x = std::fabs(x);
    return x <= 1.0 ? std::cos(n * std::acos(x)) : std::cosh(n * std::acosh(x));
}

class DesignFamilies : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(DesignFamilies, ResponseFollowsItsClosedForm) {
    const FamilyCase& c = GetParam();
    constexpr double rate = 44100.0;
    CIirDesigner designer;
    IirDesignRecord& r = designer.record;
    r.approximation = c.approximation;
    r.kind = c.kind;
    r.sampleRate = rate;
    r.gain = 1.0;
    r.passRipple = r.passRipple2 = -1.0;
    r.stopLevel = -40.0;
    r.passEdge1 = c.passEdge1;
    r.passEdge2 = c.passEdge2;
    r.stopEdge1 = c.stopEdge1;
    r.stopEdge2 = c.stopEdge2;
    ASSERT_EQ(designer.estimateOrder(), 0);
    const int prototypeOrder = r.order;
    for (double* edge : {&r.passEdge1, &r.passEdge2, &r.stopEdge1, &r.stopEdge2}) *edge *= kTwoPi;
    ASSERT_EQ(designer.prewarp(), 0);
    const IirDesignRecord warped = r;
    ASSERT_EQ(designer.computePrototype(), 0);
    ASSERT_EQ(designer.transformPrototype(), 0);
    ASSERT_EQ(designer.bilinearTransform(), 0);
    EXPECT_EQ(r.order, c.order);
    EXPECT_EQ(r.numerators.size(), static_cast<size_t>((r.order + 1) / 2));

    const double e2 = std::pow(10.0, 0.1) - 1.0;
    const double d2 = 1.0 / (std::pow(10.0, 4.0) - 1.0);
    const bool stopNormalised = c.approximation == 'I';
    const double edge = stopNormalised ? warped.stopEdge1 : warped.passEdge1;
    const double low = stopNormalised ? warped.stopEdge1 : warped.passEdge1;
    const double high = stopNormalised ? warped.stopEdge2 : warped.passEdge2;
    for (double f = 10.0; f < 0.5 * rate; f *= 1.01) {
        const double w = 2.0 * rate * std::tan(std::numbers::pi * f / rate);
        const double x = c.kind == 'L' ? w / edge : (high - low) * w / (low * high - w * w);
        double expected2 = 0;
        const int n = prototypeOrder;
        if (c.approximation == 'B') expected2 = 1.0 / (1.0 + e2 * std::pow(x, 2 * n));
        if (c.approximation == 'C') expected2 = 1.0 / (1.0 + e2 * std::pow(Chebyshev(n, x), 2));
        if (c.approximation == 'I') {
            const double t2 = d2 * std::pow(Chebyshev(n, 1.0 / x), 2);
            expected2 = t2 / (1.0 + t2);
        }
        const std::complex<double> z1 = std::polar(1.0, -kTwoPi * f / rate);
        std::complex<double> h = r.gain;
        for (size_t s = 0; s < r.numerators.size(); ++s) {
            const auto& b = r.numerators[s];
            const auto& a = r.denominators[s];
            h *= (b[0] + b[1] * z1 + b[2] * z1 * z1) / (a[0] + a[1] * z1 + a[2] * z1 * z1);
        }
        if (c.approximation == 'E') {
            // No closed form: the bandstop meets its scheme, 1 dB ripple outside the passband edges
            // and 40 dB inside the stopband edges (given geometrically symmetric).
            const double level = Db(std::abs(h));
            if (f <= c.passEdge1 || f >= c.passEdge2) {
                EXPECT_GE(level, -1.0 - 1e-3) << f;
                EXPECT_LE(level, 1e-3) << f;
            }
            if (f >= c.stopEdge1 && f <= c.stopEdge2) {
                EXPECT_LE(level, -40.0 + 1e-3) << f;
            }
        } else {
            ASSERT_NEAR(std::abs(h), std::sqrt(expected2), 1e-9) << c.approximation << c.kind << " " << f;
        }
    }
    ASSERT_EQ(designer.unwarp(), 0);
    EXPECT_NEAR(r.passEdge1 / kTwoPi, c.passEdge1, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Prototypes, DesignFamilies,
                         ::testing::Values(FamilyCase{'B', 'L', 1000, 0, 2000, 0, 8},
                                           FamilyCase{'C', 'L', 1000, 0, 2000, 0, 5},
                                           FamilyCase{'I', 'L', 1000, 0, 2000, 0, 5},
                                           FamilyCase{'B', 'L', 1000, 0, 3000, 0, 5},
                                           FamilyCase{'C', 'L', 1000, 0, 1500, 0, 7},
                                           FamilyCase{'B', 'S', 500, 4000, 1000, 2000, 10},
                                           FamilyCase{'C', 'S', 500, 4000, 1000, 2000, 8},
                                           FamilyCase{'I', 'S', 500, 4000, 1000, 2000, 8},
                                           FamilyCase{'E', 'S', 500, 4000, 1000, 2000, 6}));

TEST(DesignFamilies, UnknownKindsAndApproximationsFail) {
    CIirDesigner designer;
    designer.record.order = 3;
    designer.record.approximation = 'E';
    designer.record.kind = 'P';
    EXPECT_EQ(designer.computePrototype(), 33);
    EXPECT_EQ(designer.transformPrototype(), 3);
    designer.record.kind = 'L';
    designer.record.approximation = 'X';
    EXPECT_EQ(designer.computePrototype(), 33);
    designer.record.approximation = 'B';
    designer.record.order = 0;
    EXPECT_EQ(designer.computePrototype(), 43);
}

} // namespace
