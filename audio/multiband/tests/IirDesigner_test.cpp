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

class EllipticDesign : public testing::TestWithParam<DesignCase> {};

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
                         testing::Values(DesignCase{44100, 206.6, 506.6, 3, 506.6, true},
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

class PastNyquist : public testing::TestWithParam<NyquistCase> {};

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
                         testing::Values(NyquistCase{32000, 12800, 19180, -2.52205},
                                         NyquistCase{22050, 8750, 13250, -6.54075}));

} // namespace
