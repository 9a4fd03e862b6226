// The equaliser's filter sections: parameters, glide, designs and recursions.
#include "audio/equaliser/FilterSections.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace audio {

namespace {

// Runs the equaliser's bands as second-order recursive sections: shelves as a complex one-pole
// filter, cuts as a complex all-pass, peaks as an all-pass lattice. A setter stores the new value
// beside the previous one and calls updateCoefficients, which designs each channel whose values
// differ. process filters the active channels in turn and lets glideAfterSample move a gliding
// frequency and design again, so a change takes effect inside a block. Each design also writes
// plain biquad coefficients through setDisplay; getCoefficients hands those out, while the
// recursions run on their own forms.
constexpr float kFloatTwoPi = 6.2831855f;
constexpr double kLn10 = 2.30258509299;
constexpr float kHalfRoot2 = 0.70710677f;
constexpr float kRoot2 = 1.4142135f;

// The biased exponent of a float or double.
int Exponent(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return static_cast<int>((bits >> 23) & 0xFF);
}

int Exponent(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    return static_cast<int>((bits >> 52) & 0x7FF);
}

// The limit is 2^-111, far above the float denormals; the double version's is 2^-1021, just above
// its own.
void FlushTiny(float& state) {
    if (Exponent(state) < 16) state = 0.0f;
}

void FlushTiny(double& state) {
    if (Exponent(state) < 2) state = 0.0;
}

// One channel's states after a block: tiny ones go to 0 when the processor flagged a denormal operand,
// and when one is no finite number (a broken input sample) they all start again from 0, so that the
// section does not repeat it for ever.
template <class T> void SettleStates(std::initializer_list<std::vector<T>*> states, size_t channel) {
    // Reading the flag also clears it, so each channel reacts only to denormals met since the last
    // reading.
    const bool denormal = TakeDenormalFlag();
    bool finite = true;
    for (std::vector<T>* row : states) {
        if (denormal) FlushTiny((*row)[channel]);
        finite = finite && std::isfinite((*row)[channel]);
    }
    if (!finite)
        for (std::vector<T>* row : states) (*row)[channel] = 0;
}

// Complex division that divides by the divisor's component of larger magnitude first; NaN for both
// parts when the divisor is zero or an operand is not finite.
std::complex<float> Divide(std::complex<float> n, std::complex<float> d) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if ((d.real() == 0.0f && d.imag() == 0.0f) || !std::isfinite(n.real()) || !std::isfinite(n.imag()) ||
        !std::isfinite(d.real()) || !std::isfinite(d.imag()))
        return {nan, nan};
    // Dividing by the larger part keeps r within 1 and avoids squaring the divisor, which could
    // overflow. 1 / (3 + 4i) takes the second branch: r = 0.75, den = 6.25, result 0.12 - 0.16i.
    if (std::fabs(d.real()) >= std::fabs(d.imag())) {
        const float r = d.imag() / d.real();
        const float den = d.real() + r * d.imag();
        return {(n.real() + r * n.imag()) / den, (n.imag() - r * n.real()) / den};
    }
    const float r = d.real() / d.imag();
    const float den = d.imag() + r * d.real();
    return {(r * n.real() + n.imag()) / den, (r * n.imag() - n.real()) / den};
}

} // namespace

bool TakeDenormalFlag() {
#if defined(__x86_64__) || defined(__i386__)
    // MXCSR bit 1 (DE): an operand was denormal since the flag was last cleared.
    const unsigned int csr = _mm_getcsr();
    _mm_setcsr(csr & ~0x2u);
    return (csr & 0x2u) != 0;
#else
    return true;
#endif
}

double SectionGain(double dB) {
    // 10^(dB / 20) by way of exp: 20 dB gives 10, -20 dB gives 0.1.
    return std::exp(0.05 * dB * kLn10);
}

CFilterSection::CFilterSection(float sampleRate, int channelCount, int kind)
    : sampleRate(sampleRate), radiansPerHertz(kFloatTwoPi / sampleRate),
      channelCount(std::max(channelCount, 0)), kind(kind) {
    // The parameter hides the member, and only the member has been held at 0 or more. A negative
    // count would turn into a huge size here.
    const auto n = static_cast<size_t>(this->channelCount);
    active.assign(n, 0);
    omega.assign(n, radiansPerHertz * 20.0f);
    previousOmega = omega;
    gainDb.assign(n, 0.0f);
    previousGainDb = gainDb;
    bandwidth.assign(n, 0.0f);
    previousBandwidth = bandwidth;
    glideTarget.assign(n, 0.0f);
    glideDirection.assign(n, 1.0f);
    gliding.assign(n, 0);
    glideCounter.assign(n, 0);
    changedMark.assign(n, 0);
    numerator.assign(3 * n, 0.0f);
    denominator.assign(3 * n, 0.0f);
    for (size_t c = 0; c < n; ++c) numerator[3 * c] = denominator[3 * c] = 1.0f;
}

void CFilterSection::setFrequency(int channel, float hertz) {
    if (!valid(channel)) return;
    const auto c = static_cast<size_t>(channel);
    // With glide enabled omega normally stays put here, so current and previous are equal and the
    // frequency asks for no design; the glide steps do that.
    previousOmega[c] = omega[c];
    // tan(omega / 2) has its pole at half the rate, so the frequency is held 1 Hz below: 30000 Hz
    // at a rate of 44100 becomes 22049.
    if (hertz >= 0.5f * sampleRate) hertz = 0.5f * sampleRate - 1.0f;
    // At 0 Hz (or no number) the cut's weight divides by zero and the NaN stays in its states.
    if (!(hertz >= 1.0f)) hertz = 1.0f;
    const float angle = radiansPerHertz * hertz;
    if (glideEnabled) {
        glideTarget[c] = angle;
        // Glide steps are a fraction of omega, so a glide could not leave 0; such a start jumps to
        // the angle.
        if (omega[c] != 0.0f) {
            glideDirection[c] = angle >= omega[c] ? 1.0f : -1.0f;
            // A glide under way keeps its count, so that a target set again at every few samples (a host
            // automating at small blocks) is still reached, a step every glideInterval samples.
            if (gliding[c] == 0) glideCounter[c] = 0;
            gliding[c] = 1;
        } else {
            omega[c] = angle;
        }
    } else {
        omega[c] = angle;
    }
    updateCoefficients();
}

void CFilterSection::setGain(int channel, float dB) {
    if (!valid(channel)) return;
    previousGainDb[static_cast<size_t>(channel)] = gainDb[static_cast<size_t>(channel)];
    gainDb[static_cast<size_t>(channel)] = dB;
    updateCoefficients();
}

void CFilterSection::setBandwidth(int channel, float octaves) {
    if (!valid(channel)) return;
    previousBandwidth[static_cast<size_t>(channel)] = bandwidth[static_cast<size_t>(channel)];
    bandwidth[static_cast<size_t>(channel)] = octaves;
    updateCoefficients();
}

void CFilterSection::setActive(int channel, float value) {
    if (!valid(channel)) return;
    // The value is truncated: 0.9 is off, 1 is on. The reset clears the states of every channel,
    // not just this one.
    active[static_cast<size_t>(channel)] = static_cast<int>(value);
    reset();
}

void CFilterSection::getCoefficients(int channel, float* denominatorOut, float* numeratorOut) const {
    if (!valid(channel)) return;
    for (size_t i = 0; i < 3; ++i) {
        if (denominatorOut != nullptr) denominatorOut[i] = denominator[3 * static_cast<size_t>(channel) + i];
        if (numeratorOut != nullptr) numeratorOut[i] = numerator[3 * static_cast<size_t>(channel) + i];
    }
}

int CFilterSection::takeChanged(int channel) {
    if (!valid(channel) || changedMark[static_cast<size_t>(channel)] == 0) return 0;
    // One reading per mark: glideAfterSample sets it on arrival at the target, and a second call
    // returns 0.
    changedMark[static_cast<size_t>(channel)] = 0;
    return 1;
}

bool CFilterSection::dirty(int channel) const {
    const auto c = static_cast<size_t>(channel);
    // A design does not make this false. The previous value catches up at the next set or glide
    // step of the same parameter; until then a change on another channel designs this one again,
    // with the same coefficients.
    return omega[c] != previousOmega[c] || gainDb[c] != previousGainDb[c] ||
           bandwidth[c] != previousBandwidth[c];
}

bool CFilterSection::glideAfterSample(int channel) {
    const auto c = static_cast<size_t>(channel);
    if (gliding[c] == 0) return false;
    if (static_cast<float>(++glideCounter[c]) < glideInterval) return false;
    // Saved before the step so that dirty sees a difference; otherwise updateCoefficients could
    // skip the design.
    previousOmega[c] = omega[c];
    glideCounter[c] = 0;
    // The step is proportional, so it spans the same musical interval at any frequency. With omega
    // 0.1, glideStep 0.01 and target 0.1015 the steps give 0.101, then 0.10201, which has passed
    // the target and is set to 0.1015.
    omega[c] = omega[c] + glideDirection[c] * glideStep * omega[c];
    if ((glideDirection[c] < 0.0f && glideTarget[c] > omega[c]) ||
        (glideDirection[c] > 0.0f && glideTarget[c] < omega[c])) {
        omega[c] = glideTarget[c];
        gliding[c] = 0;
        changedMark[c] = 1;
    }
    updateCoefficients();
    return true;
}

void CFilterSection::setDisplay(int channel, const double (&b)[3], const double (&a)[3]) {
    const auto c = 3 * static_cast<size_t>(channel);
    for (size_t i = 0; i < 3; ++i) {
        numerator[c + i] = static_cast<float>(b[i]);
        denominator[c + i] = static_cast<float>(a[i]);
    }
}

CShelvingSection::CShelvingSection(float sampleRate, int channelCount, int kind)
    : CFilterSection(sampleRate, channelCount, kind) {
    const auto n = static_cast<size_t>(this->channelCount);
    // A pass-through until the first design.
    b0.assign(n, 1.0);
    b1.assign(n, 0.0);
    b2.assign(n, 0.0);
    a1.assign(n, 0.0);
    a2.assign(n, 0.0);
    poleRe.assign(n, 0.0);
    poleIm.assign(n, 0.0);
    inputScale.assign(n, 0.0);
    direct.assign(n, 1.0);
    residueRe.assign(n, 0.0);
    residueIm.assign(n, 0.0);
    s0.assign(n, 0.0);
    s1.assign(n, 0.0);
}

void CShelvingSection::reset() {
    std::fill(s0.begin(), s0.end(), 0.0);
    std::fill(s1.begin(), s1.end(), 0.0);
}

void CShelvingSection::updateCoefficients() {
    for (int c = 0; c < channelCount; ++c)
        if (dirty(c)) design(c);
}

void CShelvingSection::design(int channel) {
    const auto c = static_cast<size_t>(channel);
    const double g = gainDb[c];
    const double k = std::tan(static_cast<double>(omega[c]) / 2.0);
    // v comes from the size of the gain, so a cut is the inverse of the boost, numerator and
    // denominator swapped: +6 dB followed by -6 dB at one corner gives the input back. A kind 0
    // boost has gain 4 v k2 / 4 k2 = v at 0 Hz and 1 at half the rate; kind 2 has them the other
    // way round.
    const double v = SectionGain(std::fabs(g));
    const double r = std::sqrt(2.0);
    const double k2 = k * k;
    const double rootVK = k * std::sqrt(v) * std::sqrt(2.0);
    double b[3] = {1, 0, 0};
    double a[3] = {1, 0, 0};
    if (g != 0.0 && (kind == 0 || kind == 2)) {
        if (kind == 0 && g > 0) {
            const double d1 = 1 + r * k + k2;
            b[0] = (1 + rootVK + v * k2) / d1;
            b[1] = 2 * (v * k2 - 1) / d1;
            b[2] = (1 - rootVK + v * k2) / d1;
            a[1] = 2 * (k2 - 1) / d1;
            a[2] = (1 - r * k + k2) / d1;
        } else if (kind == 0) {
            const double d2 = 1 + rootVK + v * k2;
            b[0] = (1 + r * k + k2) / d2;
            b[1] = 2 * (k2 - 1) / d2;
            b[2] = (1 - r * k + k2) / d2;
            a[1] = 2 * (v * k2 - 1) / d2;
            a[2] = (1 - rootVK + v * k2) / d2;
        } else if (g > 0) {
            const double d1 = 1 + r * k + k2;
            b[0] = (v + rootVK + k2) / d1;
            b[1] = 2 * (k2 - v) / d1;
            b[2] = (v - rootVK + k2) / d1;
            a[1] = 2 * (k2 - 1) / d1;
            a[2] = (1 - r * k + k2) / d1;
        } else {
            const double d3 = v + rootVK + k2;
            const double rootOverV = std::sqrt(2.0 / v) * k;
            // d4 is d3 / v, so a1 and a2 come out as if scaled by d3, like the numerator.
            const double d4 = 1 + rootOverV + k2 / v;
            b[0] = (1 + r * k + k2) / d3;
            b[1] = 2 * (k2 - 1) / d3;
            b[2] = (1 - r * k + k2) / d3;
            a[1] = 2 * (k2 / v - 1) / d4;
            a[2] = (1 - rootOverV + k2 / v) / d4;
        }
    }
    b0[c] = b[0];
    b1[c] = b[1];
    b2[c] = b[2];
    a1[c] = a[1];
    a2[c] = a[2];
    setDisplay(channel, b, a);
    // Every shelving design has a pair of complex poles (the prototype's, which a cut moves with its
    // gain). The 0 dB pass-through keeps the prototype's pole with no residue, so that the state goes on
    // following the input and a gain leaving 0 dB finds it valid. The transfer function splits into
    // direct + g r / (1 - p z^-1) + g conj(r) / (1 - conj(p) z^-1), g = 1 - |p|: matching the powers of
    // z^-1 gives direct = b2 / a2, 2 g Re(r) = b0 - direct and 2 g Re(r conj(p)) = direct a1 - b1.
    const bool passThrough = a[1] == 0.0 && a[2] == 0.0;
    const double d1 = 1 + r * k + k2;
    const double poleA1 = passThrough ? 2 * (k2 - 1) / d1 : a[1];
    const double poleA2 = passThrough ? (1 - r * k + k2) / d1 : a[2];
    const double imaginary2 = poleA2 - 0.25 * poleA1 * poleA1;
    // Written as negations so that a NaN also lands here. Past this check a2, 1 - |p| and the
    // imaginary part are positive, which the divisions below depend on.
    if (!(poleA2 > 0.0 && poleA2 < 1.0) || !(imaginary2 > 0.0)) {
        // No pole inside the unit circle off the real axis (a frequency held at the rate's edges): the
        // section is its direct gain and starts its state again.
        poleRe[c] = poleIm[c] = inputScale[c] = residueRe[c] = residueIm[c] = 0.0;
        direct[c] = b[0];
        s0[c] = s1[c] = 0.0;
        return;
    }
    // The pole solves z^2 + a1 z + a2 = 0: real part -a1 / 2, squared size a2. With a1 = -1.8 and
    // a2 = 0.82 it is 0.9 + 0.1i, and inputScale is 1 - 0.906 = 0.094.
    poleRe[c] = -0.5 * poleA1;
    poleIm[c] = std::sqrt(imaginary2);
    inputScale[c] = 1.0 - std::sqrt(poleA2);
    if (passThrough) {
        direct[c] = b[0];
        residueRe[c] = residueIm[c] = 0.0;
        return;
    }
    direct[c] = b[2] / a[2];
    residueRe[c] = (b[0] - direct[c]) / (2.0 * inputScale[c]);
    const double conjugateProduct = (direct[c] * a[1] - b[1]) / (2.0 * inputScale[c]);
    residueIm[c] = (conjugateProduct - residueRe[c] * poleRe[c]) / poleIm[c];
}

void CShelvingSection::process(float** inputs, float** outputs, int frames) {
    for (int ch = 0; ch < channelCount; ++ch) {
        const auto c = static_cast<size_t>(ch);
        // An inactive channel writes nothing: its output buffer keeps what it held and its states
        // stand still.
        if (active[c] == 0) continue;
        const float* in = inputs[ch];
        float* out = outputs[ch];
        // The design in locals, taken again after a glide step has redesigned it (which may clear the
        // state, so the state is handed back first).
        double pr = 0, pim = 0, scale = 0, d = 0, rr = 0, ri = 0;
        const auto load = [&] {
            pr = poleRe[c];
            pim = poleIm[c];
            scale = inputScale[c];
            d = direct[c];
            rr = residueRe[c];
            ri = residueIm[c];
        };
        load();
        double re = s0[c], im = s1[c];
        for (int i = 0; i < frames; ++i) {
            const double x = in[i];
            // State = pole * state + scale * input, in complex numbers. nextRe waits in its own
            // variable because the imaginary part still needs the old re.
            const double nextRe = pr * re - pim * im + scale * x;
            im = pr * im + pim * re;
            re = nextRe;
            // The two conjugate branches add up to twice the real part of residue times state.
            out[i] = static_cast<float>(d * x + 2.0 * (rr * re - ri * im));
            if (gliding[c] == 0) continue;
            s0[c] = re;
            s1[c] = im;
            if (!glideAfterSample(ch)) continue;
            load();
            re = s0[c];
            im = s1[c];
        }
        s0[c] = re;
        s1[c] = im;
        // Settled once per block, so a NaN in the input spoils the rest of that block but not the
        // next one.
        SettleStates({&s0, &s1}, c);
    }
}

CCutSection::CCutSection(float sampleRate, int channelCount, int kind)
    : CFilterSection(sampleRate, channelCount, kind) {
    const auto n = static_cast<size_t>(this->channelCount);
    pr.assign(n, 0.0f);
    pi.assign(n, 0.0f);
    qr.assign(n, 0.0f);
    qi.assign(n, 0.0f);
    s0.assign(n, 0.0f);
    s1.assign(n, 0.0f);
    s2.assign(n, 0.0f);
    s3.assign(n, 0.0f);
    // The corner starts at 20 Hz.
    for (int c = 0; c < this->channelCount; ++c) design(c);
}

void CCutSection::reset() {
    for (auto* states : {&s0, &s1, &s2, &s3}) std::fill(states->begin(), states->end(), 0.0f);
}

void CCutSection::updateCoefficients() {
    for (int c = 0; c < channelCount; ++c)
        if (dirty(c)) design(c);
}

void CCutSection::design(int channel) {
    const auto c = static_cast<size_t>(channel);
    const float k = std::tan(omega[c] / 2.0f);
    // One pole of the analogue second-order Butterworth filter, scaled by k; the bilinear
    // transform takes it to z. At a quarter of the rate k = 1, z = 0.414i and q = 0.707 + 0.707i.
    const std::complex<float> p = k * std::complex<float>(-kHalfRoot2, kHalfRoot2);
    const std::complex<float> z = Divide(1.0f + p, 1.0f - p);
    pr[c] = z.real();
    pi[c] = z.imag();
    // q has size 1 and makes the complex all-pass read 1 at 0 Hz. z = 1 would leave 0 / 0, which
    // Divide turns into NaN.
    const std::complex<float> q = Divide(1.0f - std::conj(z), 1.0f - z);
    qr[c] = q.real();
    qi[c] = q.imag();
    const double d = static_cast<double>(k) * k;
    const double e = d + kRoot2 * k + 1.0;
    double b[3];
    // The biquad with the same poles: kind 2 puts both zeros at half the rate (low-pass), other
    // kinds at 0 Hz (high-pass). With k = 1 the low-pass b is 0.293, 0.586, 0.293.
    if (kind == 2) {
        b[0] = b[2] = d / e;
        b[1] = 2 * d / e;
    } else {
        b[0] = b[2] = 1 / e;
        b[1] = -2 / e;
    }
    const double a[3] = {1.0, 2 * (d - 1) / e, (d + 1 - kRoot2 * k) / e};
    setDisplay(channel, b, a);
}

void CCutSection::process(float** inputs, float** outputs, int frames) {
    for (int ch = 0; ch < channelCount; ++ch) {
        const auto c = static_cast<size_t>(ch);
        if (active[c] == 0) continue;
        const float* in = inputs[ch];
        float* out = outputs[ch];
        const bool lowPass = kind == 2;
        for (int i = 0; i < frames; ++i) {
            // One complex all-pass yields both filters: its real part is the low-pass, its
            // imaginary part the high-pass. The imaginary part reaches -1 at half the rate, so
            // negating the input keeps the signal's polarity there.
            const float v = lowPass ? in[i] : -in[i];
            const float o = qr[c] * v + s0[c];
            const float t = qi[c] * v + s1[c];
            // s2 and s3 still hold o and t of the previous sample, so the output must be formed
            // before they are overwritten.
            out[i] = lowPass ? s2[c] - pr[c] * o + pi[c] * t : s3[c] - pr[c] * t - pi[c] * o;
            s0[c] = pr[c] * o + pi[c] * t;
            s1[c] = pr[c] * t - pi[c] * o;
            s2[c] = o;
            s3[c] = t;
            // A step replaces the coefficients but not the states. The loop reads the members at
            // each sample, so there are no copies to reload as in the shelving section.
            glideAfterSample(ch);
        }
        SettleStates({&s0, &s1, &s2, &s3}, c);
    }
}

CPeakingSection::CPeakingSection(float sampleRate, int channelCount)
    : CFilterSection(sampleRate, channelCount, 0) {
    const auto n = static_cast<size_t>(this->channelCount);
    k1.assign(n, 0.0f);
    k2.assign(n, 0.0f);
    c0.assign(n, 1.0f);
    c1.assign(n, 0.0f);
    c2.assign(n, 0.0f);
    s1.assign(n, 0.0f);
    s2.assign(n, 0.0f);
    s3.assign(n, 0.0f);
    for (int c = 0; c < this->channelCount; ++c) {
        omega[static_cast<size_t>(c)] = radiansPerHertz * 200.0f;
        bandwidth[static_cast<size_t>(c)] = 1.0f;
        previousOmega[static_cast<size_t>(c)] = omega[static_cast<size_t>(c)];
        previousBandwidth[static_cast<size_t>(c)] = 1.0f;
        // Nothing is dirty at this point, so design is called directly; at the initial 0 dB it
        // sets the pass-through.
        design(c);
    }
}

void CPeakingSection::reset() {
    for (auto* states : {&s1, &s2, &s3}) std::fill(states->begin(), states->end(), 0.0f);
}

void CPeakingSection::updateCoefficients() {
    for (int c = 0; c < channelCount; ++c)
        if (dirty(c)) design(c);
}

void CPeakingSection::design(int channel) {
    const auto c = static_cast<size_t>(channel);
    const double g = gainDb[c];
    const double n = bandwidth[c];
    const double w0 = omega[c];
    const double fs = sampleRate;
    const double g0 = referenceGain;
    const double gain = std::pow(10.0, g / 20.0);
    double gb = 0;
    // gb is the gain at the band edges: 3 dB short of the peak beyond 6 dB either way, otherwise
    // the geometric mean of peak and reference. With a reference of 1, 12 dB gives 9, -12 gives -9
    // and 4 gives 2.
    if (g > 6)
        gb = std::pow(10.0, (g - 3) / 20.0);
    else if (g < -6)
        gb = std::pow(10.0, (g + 3) / 20.0);
    else
        gb = std::sqrt(gain * g0);
    // With a reference of 1, gain, gb and g0 coincide here and the quotients below would be 0 / 0.
    if (gain == 1.0) {
        const double b[3] = {1, 0, 0};
        const double a[3] = {1, 0, 0};
        setDisplay(channel, b, a);
        k1[c] = k2[c] = 0.0f;
        c0[c] = 1.0f;
        c1[c] = c2[c] = 0.0f;
        return;
    }
    const double gg = gain * gain;
    const double gbb = gb * gb;
    const double g00 = g0 * g0;
    const double w = std::tan(w0 / 2);
    const double w1 = w0 * std::pow(2.0, -n / 2);
    const double f = std::fabs(gg - gbb);
    const double gDiff00 = std::fabs(gg - g00);
    const double fDiff00 = std::fabs(gbb - g00);
    const double omega0 = fs * w0;
    const double omegaN = std::numbers::pi * fs;
    // The edges lie n / 2 octaves either side of the centre, so the upper one is omega0^2 /
    // omega1. With n = 2 and a centre of 1000 they are 500 and 2000, and deltaOmega is 1500.
    const double omega1 = omega0 * std::pow(2.0, -n / 2);
    const double deltaOmega = omega0 * omega0 / omega1 - omega1;
    // With a reference of 1, gb lies between reference and peak for boost and cut alike, so both
    // differences share a sign and the root is real.
    const double p = deltaOmega * std::sqrt((gbb - g00) / (gg - gbb));
    const double spread = (omegaN * omegaN - omega0 * omega0) * (omegaN * omegaN - omega0 * omega0);
    // g1 is the gain the analogue peak has at half the rate. Designing for it, instead of
    // returning to g0 there, keeps a high band from being squeezed against the upper end.
    const double g1 =
        std::sqrt((g00 * spread + gg * p * p * omegaN * omegaN) / (spread + p * p * omegaN * omegaN));
    const double g01 = std::fabs(gg - g0 * g1);
    const double g11 = std::fabs(gg - g1 * g1);
    const double f01 = std::fabs(gbb - g0 * g1);
    const double f11 = std::fabs(gbb - g1 * g1);
    const double w2 = std::sqrt(g11 / gDiff00) * w * w;
    const double t = std::sqrt(fDiff00 / f11) * w2;
    const auto dw = static_cast<float>(2 * std::atan(t / std::tan(w1 / 2)) - w1);
    const double bigDw = (1 + t) * std::tan(static_cast<double>(dw) / 2);
    const double cc = f11 * bigDw * bigDw - 2 * w2 * (f01 - std::sqrt(fDiff00 * f11));
    const double dd = 2 * w2 * (g01 - std::sqrt(gDiff00 * g11));
    const double divisor = f == 0.0 ? f + 1e-9 : f;
    // Rounding can push these slightly below 0, which the square root would turn into NaN.
    const double aa = std::max(0.0, (cc + dd) / divisor);
    const double bb = std::max(0.0, (gg * cc + gbb * dd) / divisor);
    const double a = std::sqrt(aa);
    const double b = std::sqrt(bb);
    const double den = 1 + w2 + a;
    // The coefficient sums fix both ends: at 0 Hz the gain is 4 g0 w2 / 4 w2 = g0, at half the
    // rate 4 g1 / 4 = g1.
    const double num[3] = {(g1 + g0 * w2 + b) / den, -2 * (g1 - g0 * w2) / den, (g1 - b + g0 * w2) / den};
    const double poles[3] = {1.0, -2 * (1 - w2) / den, (1 + w2 - a) / den};
    setDisplay(channel, num, poles);
    k1[c] = static_cast<float>(poles[1] / (poles[2] + 1));
    k2[c] = static_cast<float>(poles[2]);
    const auto m = static_cast<float>((g0 + g1) / 2);
    const auto r = static_cast<float>(b / a);
    // The all-pass in process reads 1 at both ends and -1 at its centre, so c0 + c1 gives m at the
    // ends and c0 - c1 gives r at the centre. The c2 path adds (g0 - g1) / 2 at 0 Hz and takes it
    // away at half the rate: with g0 = 1 and g1 = 1.2, m = 1.1 becomes 1.0 and 1.2.
    c0[c] = (m + r) / 2;
    c1[c] = (m - r) / 2;
    c2[c] = static_cast<float>(-(static_cast<double>(k2[c]) + 1) * (g1 - g0) / 4);
}

void CPeakingSection::process(float** inputs, float** outputs, int frames) {
    for (int ch = 0; ch < channelCount; ++ch) {
        const auto c = static_cast<size_t>(ch);
        if (active[c] == 0) continue;
        const float* in = inputs[ch];
        float* out = outputs[ch];
        for (int i = 0; i < frames; ++i) {
            const float x = in[i];
            const float w = x - k2[c] * s2[c];
            const float u = w - k1[c] * s1[c];
            const float y1 = k1[c] * u + s1[c];
            const float a = k2[c] * w + s2[c];
            // s3 is w of the previous sample, so e has to be formed before the states move on.
            const float e = s3[c] + y1;
            out[i] = c0[c] * x + c1[c] * a + c2[c] * e;
            s1[c] = u;
            s2[c] = y1;
            s3[c] = w;
            glideAfterSample(ch);
        }
        SettleStates({&s1, &s2, &s3}, c);
    }
}

} // namespace audio
