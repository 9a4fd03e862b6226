// The elliptic (Cauer) lowpass designer of the multiband crossovers: from a tolerance scheme (rate,
// passband ripple, stopband level, passband and stopband edges, highest order) it estimates the order,
// widens the transition band until the order fits, and hands out second-order sections with one gain.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace audio {

// The tolerance scheme and the analog, then digital, sections of one design.
struct IirDesignRecord {
    double passRipple = 0;
    double passRipple2 = 0;
    double stopLevel = 0;
    double passEdge1 = 0;
    double passEdge2 = 0;
    double stopEdge1 = 0;
    double stopEdge2 = 0;
    double sampleRate = 0;
    double gain = 0;
    // Per section the coefficients of s^2, s, 1; after the bilinear transform of z^0, z^-1, z^-2.
    std::vector<std::array<double, 3>> numerators;
    std::vector<std::array<double, 3>> denominators;
    int32_t order = 0;
    char kind = 0;
    char approximation = 0;
};

// Complete elliptic integral of the first kind of modulus k.
long double EllipticK(long double k);
// Jacobi sn, cn, dn of u with modulus m (only m squared matters).
void JacobiFunctions(long double u, long double m, long double* sn, long double* cn, long double* dn);
// Incomplete elliptic integral of the first kind of modulus m at the angle whose tangent is y.
long double EllipticF(long double y, long double m);

class CIirDesigner {
public:
    CIirDesigner() = default;

    // Designs the elliptic lowpass into record and sections; the steps' codes are not looked at, so
    // an infeasible estimate keeps the previous order.
    void designEllipticLowpass(double sampleRate, double passRipple, double stopLevel, double passEdge,
                               double stopEdge, int maxOrder);

    // The steps of a design; 0 on success, else the failure code.
    int32_t estimateOrder();
    int32_t prewarp();
    int32_t unwarp();
    int32_t computePrototype();
    int32_t transformPrototype();
    int32_t bilinearTransform();

    // The filter's response |H| at f Hz, from sections.
    double magnitudeAt(double hertz) const;

    IirDesignRecord record;
    // sectionCount, gain, then (n1, n2, d1, d2) per section.
    std::vector<double> sections;
    int32_t sectionCount = 0;

private:
    int32_t warpEdges(bool forward);
};

} // namespace audio
