// The spectral noise reducer: histogram noise tracking, MMSE-STSA gains, envelope-adaptive smoothing
// and the state record that travels with the effect's programs.
#include "audio/noise-reduction/NoiseReducer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "base/ByteOrder.h"

namespace audio {

namespace {

// Weight of the previous frame's result in the a-priori SNR; the current frame contributes the
// remaining 0.01, so a single noisy frame moves the gain very little.
constexpr double kAlpha = 0.99;
// These limits are also the outer ends of the four gain tables built in the constructor, so a
// clamped SNR falls inside one of them. Changing a limit means changing the tables with it.
constexpr float kSnrMin = 0.01f;
constexpr float kSnrMax = 100.0f;
// Levels are log10 of power, a tenth of their dB value: -8 stands for -80 dB.
constexpr float kInitialLevel = -8.0f;
// In histogram bins of 100/127 dB, so 20 bins are about 15.7 dB.
constexpr int kPeakSpan = 20;
constexpr int kHistogramWidth = 64;

// Offsets of the state record.
constexpr int kArrayBytes = CSpectralNoiseReducer::kStateSlots * 512;
// The record holds six arrays of six channel slots with 128 floats each, then seven scalars with
// six slots each, then four 32-bit words. That puts the scalars at 18432, the words from 18600 and
// the tag at 18612, which ends the record at 18616 bytes.
constexpr int kScalarsAt = 6 * kArrayBytes;
constexpr int kScalarBytes = CSpectralNoiseReducer::kStateSlots * 4;
constexpr int kReservedAt = kScalarsAt + 7 * kScalarBytes;
constexpr int kFreezeAt = kReservedAt + 4;
constexpr int kAlternationAt = kFreezeAt + 4;
constexpr int kTagAt = kAlternationAt + 4;
static_assert(kTagAt + 4 == CSpectralNoiseReducer::kStateSize);

// Two polynomials meet at |x| = 3.75: one in (x/3.75) squared, and one in 3.75/|x| that is scaled
// by exp(|x|)/sqrt(|x|).
double besselI0(double x) {
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        return 1.0 +
               t * (3.5156229 +
                    t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
    }
    const double t = 3.75 / ax;
    return std::exp(ax) / std::sqrt(ax) *
           (0.39894228 +
            t * (0.01328592 +
                 t * (0.00225319 +
                      t * (-0.00157565 +
                           t * (0.00916281 + t * (-0.02057706 +
                                                  t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

// Works on |x| with the same split as besselI0 and puts the sign back at the end, because I1 is an
// odd function.
double besselI1(double x) {
    const double ax = std::fabs(x);
    double value;
    if (ax < 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        value =
            ax * (0.5 + t * (0.87890594 +
                             t * (0.51498869 +
                                  t * (0.15084934 + t * (0.02658733 + t * (0.00301532 + t * 0.00032411))))));
    } else {
        const double t = 3.75 / ax;
        value =
            std::exp(ax) / std::sqrt(ax) *
            (0.39894228 +
             t * (-0.03988024 +
                  t * (-0.00362018 +
                       t * (0.00163801 + t * (-0.01031555 +
                                              t * (0.02282967 + t * (-0.02895312 +
                                                                     t * (0.01787654 - t * 0.00420059))))))));
    }
    return x < 0 ? -value : value;
}

// The bits go through an integer of fixed byte order, so the record reads the same on any host,
// and memcpy avoids an aliasing or misaligned access.
float readFloat(const std::uint8_t* p) {
    const std::uint32_t bits = byteorder::GetLE32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void writeFloat(std::uint8_t* p, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    byteorder::PutLE32(p, bits);
}

} // namespace

// The factors sqrt(v)/gamma of the usual formula are folded into the last square root. The result
// can exceed 1: a = 0.01 and xi = 100 give v = 1 and a gain of about 1.27. Over the tables' grid
// v/2 stays below 51, so the exponential inside the Bessel functions does not overflow before
// exp(-v/2) cancels it.
double mmseStsaGain(double a, double xi) {
    const double gamma = a + 1.0;
    const double v = xi / (1.0 + xi) * gamma;
    const double f = std::exp(-v / 2) * ((1.0 + v) * besselI0(v / 2) + v * besselI1(v / 2));
    return f * std::sqrt(std::numbers::pi / 4 * xi / ((1.0 + xi) * gamma));
}

// The steps divide each range by 63, not 64, so index 63 lands on the upper limit and index 64
// lies one step past it. Interpolation at the limit itself therefore still has a right-hand
// neighbour.
CMmseGainTable::CMmseGainTable(double xiMin, double xiMax)
    : xiMin_(xiMin), aStep_((100.0 - kAMin) / 63), xiStep_((xiMax - xiMin) / 63),
      table_(static_cast<size_t>(kSize * kSize)) {
    for (int i = 0; i < kSize; ++i)
        for (int j = 0; j < kSize; ++j)
            table_[static_cast<size_t>(i * kSize + j)] = static_cast<float>(mmseStsaGain(a(i), xi(j)));
}

// Bilinear interpolation between four grid points. For av = 100 the index is 63 and the fraction
// 0, so entry 64 is read but carries no weight.
float CMmseGainTable::lookup(float av, float xv) const {
    const double ia = (av - kAMin) / aStep_;
    const double jx = (xv - xiMin_) / xiStep_;
    // Arguments inside the ranges keep i and j within 0..63; the bounds (taken before the integer
    // conversion, so that no argument can make it undefined) guard rounding at the edges.
    const int i = static_cast<int>(std::fmin(std::fmax(ia, 0.0), kSize - 2.0));
    // The highest index is 63 because the interpolation also reads j + 1, and 64 is the last
    // column.
    const int j = static_cast<int>(std::fmin(std::fmax(jx, 0.0), kSize - 2.0));
    const double fa = (av - a(i)) / aStep_;
    const double fx = (xv - xi(j)) / xiStep_;
    return static_cast<float>((1 - fx) * ((1 - fa) * at(i, j) + fa * at(i + 1, j)) +
                              fx * ((1 - fa) * at(i, j + 1) + fa * at(i + 1, j + 1)));
}

// Here fs_ is in kHz, which is also samples per millisecond, so the frame period and the time
// constants below are in milliseconds.
CSpectralNoiseReducer::CSpectralNoiseReducer(int channels, int N, int sampleRate, int mode, int window)
    : CStftEngine(mode, channels, N, window), sampleRate_(sampleRate), fs_(sampleRate * 0.001),
      framePeriod_(0), cutoff_(0), scratch_(kStateSize) {
    if (channels > kStateSlots) throw std::invalid_argument("the noise reducer keeps at most six channels");
    if (sampleRate <= 0) throw std::invalid_argument("the noise reducer needs a sample rate");
    if (N != 1024) throw std::invalid_argument("the noise reducer works on N = 1024");
    framePeriod_ = hop() / fs_;
    // The upper edge in kHz becomes a bin number: 20 * 1024 / 44.1 + 0.5 truncates to 464. The
    // lower edge used below 44.1 kHz also gives 464 at 32 kHz, and at still lower rates the result
    // is held to N / 2.
    const double upper = sampleRate >= 44100 ? 20.0 : 14.512472;
    cutoff_ = std::min(static_cast<int>(upper * N / fs_ + 0.5), N / 2);
    // One-pole coefficients applied per sample: exp(-0.004 / fs_) is a time constant of 250 ms and
    // exp(-0.2 / fs_) one of 5 ms.
    slowCoefficient_ = static_cast<float>(std::exp(-0.004 / fs_));
    fastCoefficient_ = static_cast<float>(std::exp(-0.2 / fs_));
    // These two step once per block, not per sample, hence the frame period in the exponent; their
    // time constants are 5 ms and 25 ms.
    attackFollow_ = static_cast<float>(std::exp(-framePeriod_ / 5));
    releaseFollow_ = static_cast<float>(std::exp(-framePeriod_ / 25));
    // Entry i is the lower edge of histogram bin i in log10 units, from -12 at 0 to -2 at 127. The
    // extra entry 128 serves recordInRange as an upper bound.
    for (int i = 0; i <= kHistogramBins; ++i)
        binLevel_[static_cast<size_t>(i)] = static_cast<float>((-120.0 + i * 100.0 / 127) / 10);
    // One table per decade of a-priori SNR keeps the grid fine at low values, where one linear
    // grid up to 100 would have steps of about 1.6. The order must match the table choice in
    // processSpectrum.
    tables_.emplace_back(0.01, 0.1);
    tables_.emplace_back(0.1, 1.0);
    tables_.emplace_back(1.0, 10.0);
    tables_.emplace_back(10.0, 100.0);
    // A gain is a table's or the floor gain (at most 1): none is larger than the largest entry.
    gainCeiling_ = 1.0f;
    for (const CMmseGainTable& table : tables_)
        for (int i = 0; i < CMmseGainTable::kSize; ++i)
            for (int j = 0; j < CMmseGainTable::kSize; ++j)
                gainCeiling_ = std::max(gainCeiling_, table.at(i, j));
    state_.resize(static_cast<size_t>(channels));
    // The rings get their size only here; resetAll just fills them, so this must come before it.
    for (Channel& c : state_)
        for (auto& ring : c.ring) ring.resize(kRingLength);
    // Needs framePeriod_ for the starting coefficients, so it runs after the timing values are
    // set.
    resetAll();
}

// x = 0.5 gives an offset of 0 and a scale of 75, the values the members start with. x = 0 raises
// the noise estimate by 0.2, or 2 dB, and x = 1 lowers it by as much.
void CSpectralNoiseReducer::setReduction(float x) {
    noiseOffset_ = 0.2f - 0.4f * x;
    releaseScale_ = 150.0f * x;
}

void CSpectralNoiseReducer::setFloor(float dB) {
    floorGain_ = std::pow(10.0f, dB / 10.0f);
}

void CSpectralNoiseReducer::setThresholdOffset(float dB) {
    offset_ = dB / 10.0f;
}

// The levels are copied only on the change from off to on, so repeating the call with true keeps
// the first snapshot. Tracking goes on in level meanwhile, and switching off returns to the
// current estimate.
void CSpectralNoiseReducer::setFreeze(bool on) {
    if (on && !freeze_)
        for (Channel& c : state_) c.frozen = c.level;
    freeze_ = on;
}

void CSpectralNoiseReducer::reset() {
    CStftEngine::reset();
}

void CSpectralNoiseReducer::resetAll() {
    CStftEngine::reset();
    // estimateNoise writes entries 2 to 125 of these two arrays but also reads 1, 126 and 127,
    // which must stay zero.
    first_.fill(0.0f);
    second_.fill(0.0f);
    for (Channel& c : state_) {
        c.noise.fill(0.0f);
        c.stored.fill(0.0f);
        for (int h = 0; h < kHistogramBands; ++h) {
            const auto band = static_cast<size_t>(h);
            c.level[band] = c.candidate[band] = c.frozen[band] = kInitialLevel;
            // Starts at the top bin, so the first peak found in 2 to 125 counts as a drop and is
            // accepted.
            c.lastPeak[band] = kHistogramBins - 1;
            std::fill(c.ring[band].begin(), c.ring[band].end(),
                      static_cast<std::uint8_t>(kHistogramBins - 1));
            // The read position stays one ahead of the write position, so it points at the oldest
            // entry, the one the next write will replace.
            c.write[band] = 0;
            c.read[band] = 1;
            c.histogram[band].fill(0.0f);
            c.histogram[band][kHistogramBins - 1] = kRingLength;
        }
        // These are the times analyseBlock yields for silence with the starting release scale: 1 +
        // 5 = 6 ms and 5 + 75 = 80 ms.
        c.attackTime = 6.0f;
        c.releaseTime = 80.0f;
        c.attack = static_cast<float>(std::exp(-framePeriod_ / 6.0));
        c.release = static_cast<float>(std::exp(-framePeriod_ / 80.0));
        c.slow = c.fast = 0.0f;
        // Starting at the upper SNR limit makes the first gains about 0.99, so the signal passes
        // nearly unchanged until a noise estimate exists.
        c.prior.fill(kSnrMax);
        c.memory.fill(kSnrMax);
        c.gain.fill(1.0f);
        c.smoothed.fill(1.0f);
        c.posterior.fill(0.0f);
        c.display.fill(-140.0f);
        c.noiseDb = 10.0f * kInitialLevel;
    }
}

// Derives each channel's attack and release coefficients from its time signal; processSpectrum
// uses them to smooth the gains. The envelopes carry over from block to block.
void CSpectralNoiseReducer::analyseBlock(float** in, int channels, int n) {
    const auto T = static_cast<float>(framePeriod_);
    for (int ch = 0; ch < channels; ++ch) {
        Channel& c = state_[static_cast<size_t>(ch)];
        float deviation = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float s = std::fabs(in[ch][i]);
            c.slow = (1 - slowCoefficient_) * s + slowCoefficient_ * c.slow;
            c.fast = (1 - fastCoefficient_) * s + fastCoefficient_ * c.fast;
            deviation = std::max(deviation, std::fabs(s - c.slow));
        }
        // A block that strays far from its slow envelope gets a short attack: a deviation of 0
        // gives 6 ms, 0.5 gives 3.5 ms, and 1 or more gives 1 ms.
        float attack = std::max(1.0f, 1.0f + 5.0f * (1.0f - deviation));
        // A shorter time takes effect at once, while a longer one is approached gradually, so a
        // transient is met quickly and its effect fades out.
        if (attack > c.attackTime) attack = attack * (1 - attackFollow_) + c.attackTime * attackFollow_;
        c.attackTime = attack;
        c.attack = std::exp(-T / attack);
        // The closer the two envelopes are, the longer the release. With a scale of 75, a
        // difference of 0.2 gives u = 0.8 and 5 + 75 * 0.64 = 53 ms.
        const float u = 1.0f - std::fabs(c.fast - c.slow);
        float release = std::max(5.0f, 5.0f + releaseScale_ * u * u);
        if (release > c.releaseTime)
            release = release * (1 - releaseFollow_) + c.releaseTime * releaseFollow_;
        c.releaseTime = release;
        c.release = std::exp(-T / release);
    }
}

// Keeps, for each band of 64 spectrum bins, a sliding histogram of recent bin levels. The ring
// remembers which histogram bin each entry went to, so the oldest can be subtracted when a new one
// is added. With all 64 bins in range, a ring spans 128 calls.
void CSpectralNoiseReducer::updateHistograms(Channel& c, const float* re, const float* im) const {
    int band = -1;
    // The two end bins are cleared after every pass over a band, which also discards the negative
    // counts left there when old end entries are subtracted.
    auto closeBand = [&c](int h) {
        c.histogram[static_cast<size_t>(h)][0] = 0.0f;
        c.histogram[static_cast<size_t>(h)][kHistogramBins - 1] = 0.0f;
    };
    for (int k = 2; k < cutoff_; ++k) {
        const int h = k / kHistogramWidth;
        if (h != band) {
            if (band >= 0) closeBand(band);
            band = h;
        }
        const float power = re[k] * re[k] + im[k] * im[k];
        // Written as a negation so that a NaN power is skipped too. Skipped bins leave the ring
        // alone, so digital silence does not push out the history.
        if (!(power > 1e-12f && power < 1e-2f)) continue;
        // Maps -120 to -20 dB onto 0 to 127: a power of 1e-7 is -70 dB and gives 63.5, so bin 63.
        const auto index = static_cast<int>((10.0f * std::log10(power) + 120.0f) * 127.0f / 100.0f);
        const auto bin = static_cast<std::uint8_t>(std::clamp(index, 0, kHistogramBins - 1));
        auto& histogram = c.histogram[static_cast<size_t>(h)];
        auto& ring = c.ring[static_cast<size_t>(h)];
        int& write = c.write[static_cast<size_t>(h)];
        int& read = c.read[static_cast<size_t>(h)];
        ring[static_cast<size_t>(write)] = bin;
        write = (write + 1) % kRingLength;
        // Add and subtract must stay paired with the two ring steps; otherwise the counts drift
        // away from the ring's contents.
        histogram[bin] += 1.0f;
        histogram[ring[static_cast<size_t>(read)]] -= 1.0f;
        read = (read + 1) % kRingLength;
    }
    if (band >= 0) closeBand(band);
}

// Finds noise peaks in each band's smoothed histogram, moves the band level towards them, and
// turns the eight levels into noise power for the 128 gain bands. The smoothing arrays are shared
// by all channels, so channels must be handled one after another.
void CSpectralNoiseReducer::estimateNoise(Channel& c) {
    const auto firstScale = 0.2f / kRingLength;
    for (int h = 0; h < kHistogramBands; ++h) {
        const auto band = static_cast<size_t>(h);
        const auto& hist = c.histogram[band];
        // Two passes of a four-bin sum spread each count over seven bins. If a tenth of the ring
        // sits in bin 50, the result peaks at bin 49 with about 0.016, enough for both searches
        // below.
        for (int j = 2; j <= 125; ++j)
            first_[static_cast<size_t>(j)] = firstScale * (hist[j - 1] + hist[j] + hist[j + 1] + hist[j + 2]);
        for (int j = 2; j <= 125; ++j)
            second_[static_cast<size_t>(j)] =
                0.2f * (first_[j - 1] + first_[j] + first_[j + 1] + first_[j + 2]);
        int top = 0;
        float value = 0.005f;
        // Walks down from the loud end, climbs to the first peak of at least 0.005 and stops once
        // the curve falls; top stays 0 if nothing qualifies.
        for (int j = 125; j >= 2; --j) {
            if (second_[static_cast<size_t>(j)] >= value) {
                value = second_[static_cast<size_t>(j)];
                top = j;
            } else if (top != 0) {
                break;
            }
        }
        int bottom = 0;
        float bottomValue = 0.015f;
        // The same walk from the quiet end, with a threshold three times as high.
        for (int j = 2; j <= 125; ++j) {
            if (second_[static_cast<size_t>(j)] >= bottomValue) {
                bottomValue = second_[static_cast<size_t>(j)];
                bottom = j;
            } else if (bottom != 0) {
                break;
            }
        }
        const int lastBefore = c.lastPeak[band];
        // The lower peak counts only if the curve 20 bins above it has dropped below half its
        // height. A peak that moved up while a louder one exists is remembered in lastPeak but
        // leaves the candidate alone.
        if (bottom != 0 && bottom + kPeakSpan < kHistogramBins &&
            0.5f * bottomValue > second_[static_cast<size_t>(bottom + kPeakSpan)] && bottom != lastBefore) {
            if (bottom < lastBefore || bottom >= top) c.candidate[band] = histogramLevel(bottom);
            c.lastPeak[band] = bottom;
        }
        // Compares with the position from before this call, so a falling upper peak overrides
        // whatever the lower peak has just set.
        if (top != 0 && top < lastBefore) {
            c.candidate[band] = histogramLevel(top);
            c.lastPeak[band] = top;
        }
        // A difference above 4 dB is taken over at once, one between 1 and 4 dB closes by a tenth
        // per call, and a smaller one is ignored, which keeps the level from wandering.
        const float d = std::fabs(c.candidate[band] - c.level[band]);
        if (d > 0.4f)
            c.level[band] = c.candidate[band];
        else if (d > 0.1f)
            c.level[band] = 0.9f * c.level[band] + 0.1f * c.candidate[band];
    }
    float mean = 0.0f;
    for (float level : c.level) mean += level;
    mean /= kHistogramBands;
    float robust = 0.0f;
    // Bands above the mean count only as the mean, so one loud band hardly lifts the result: seven
    // at -8 and one at -4 have the mean -7.5 but give -7.9375.
    for (float level : c.level) robust += std::min(level, mean);
    robust /= kHistogramBands;
    if (!freeze_) c.noiseDb = 10.0f * robust;
    // While frozen, the ceiling follows the held noise level, but the threshold offset still acts
    // on it.
    const float ceiling = (freeze_ ? c.noiseDb / 10.0f : robust) + offset_;
    std::array<float, kHistogramBands> p{};
    for (int h = 0; h < kHistogramBands; ++h)
        p[static_cast<size_t>(h)] =
            std::min(freeze_ ? c.frozen[static_cast<size_t>(h)] : c.level[static_cast<size_t>(h)], ceiling);
    // Interpolates the log levels linearly across the 16 gain bands of each histogram band. The
    // slope is per spectrum bin and a gain band is four bins wide, hence the factor 4.
    for (int h = 0; h < kHistogramBands - 1; ++h) {
        const float slope = (p[static_cast<size_t>(h) + 1] - p[static_cast<size_t>(h)]) / 64.0f;
        for (int k = 0; k < 16; ++k)
            c.noise[static_cast<size_t>(16 * h + k)] =
                std::pow(10.0f, p[static_cast<size_t>(h)] + noiseOffset_ + 4.0f * slope * k);
    }
    // The last histogram band has no right-hand neighbour to interpolate towards, so its 16 gain
    // bands stay flat.
    for (int b = 112; b < kGainBands; ++b)
        c.noise[static_cast<size_t>(b)] = std::pow(10.0f, p[7] + noiseOffset_);
}

// Works in three passes: a gain per channel and band, the mean over channels, then smoothing and
// applying. The averaging needs all channels' gains, so the passes cannot be merged.
void CSpectralNoiseReducer::processSpectrum(float** re, float** im, int channels, int N) {
    // Calls take turns between filling the histograms and evaluating them, so the noise power is
    // renewed on every second call while gains are computed on each one.
    if (!alternate_) {
        for (int ch = 0; ch < channels; ++ch)
            updateHistograms(state_[static_cast<size_t>(ch)], re[ch], im[ch]);
    } else {
        for (int ch = 0; ch < channels; ++ch) estimateNoise(state_[static_cast<size_t>(ch)]);
    }
    alternate_ = !alternate_;

    for (int ch = 0; ch < channels; ++ch) {
        Channel& c = state_[static_cast<size_t>(ch)];
        const Bands& noise = useStored_ ? c.stored : c.noise;
        for (int b = 0; b < kGainBands; ++b) {
            const auto i = static_cast<size_t>(b);
            float power = 0.0f;
            for (int k = 4 * b; k < 4 * b + 4; ++k) power += re[ch][k] * re[ch][k] + im[ch][k] * im[ch][k];
            power *= 0.25f;
            c.display[i] = power > 1e-14f ? 10.0f * std::log10(power) : -140.0f;
            const float nb = noise[i];
            float gamma = 0.0f;
            float a = kSnrMax;
            // Without a noise estimate the SNR stays at its upper limit, which avoids a division
            // by zero and lets the band through.
            if (nb > 0.0f) {
                gamma = power / nb;
                a = std::clamp(gamma - 1.0f, kSnrMin, kSnrMax);
            }
            // Decision-directed estimate. With noise 1e-7 and power 1e-6, gamma is 10 and a is 9;
            // a memory of 2 then gives 0.99 * 2 + 0.01 * 9 = 2.07, which selects table 2.
            const auto xi =
                std::clamp(static_cast<float>(kAlpha * c.memory[i] + (1 - kAlpha) * a), kSnrMin, kSnrMax);
            c.posterior[i] = a;
            c.prior[i] = xi;
            const int table = xi < 0.1f ? 0 : (xi < 1.0f ? 1 : (xi < 10.0f ? 2 : 3));
            const float g = std::max(tables_[static_cast<size_t>(table)].lookup(a, xi), floorGain_);
            // Stores this channel's own gain squared times gamma for the next frame, before
            // averaging and smoothing change the gain.
            c.memory[i] = nb > 0.0f ? g * g * gamma : kSnrMax;
            c.gain[i] = g;
        }
    }
    // All channels get the mean gain, so gains of 1.0 and 0.5 both become 0.75. The smoothing that
    // follows still uses each channel's own times.
    if (channels > 1) {
        for (int b = 0; b < kGainBands; ++b) {
            float sum = 0.0f;
            for (int ch = 0; ch < channels; ++ch)
                sum += state_[static_cast<size_t>(ch)].gain[static_cast<size_t>(b)];
            for (int ch = 0; ch < channels; ++ch)
                state_[static_cast<size_t>(ch)].gain[static_cast<size_t>(b)] = sum / channels;
        }
    }
    for (int ch = 0; ch < channels; ++ch) {
        Channel& c = state_[static_cast<size_t>(ch)];
        for (int b = 0; b < kGainBands; ++b) {
            const auto i = static_cast<size_t>(b);
            // Table gains can exceed 1, so the limit keeps the reducer from amplifying a band.
            const float g = std::min(c.gain[i], 1.0f);
            const float previous = c.smoothed[i];
            c.smoothed[i] = g > previous ? g * (1 - c.attack) + previous * c.attack
                                         : g * (1 - c.release) + previous * c.release;
            for (int k = 4 * b; k < 4 * b + 4; ++k) {
                re[ch][k] *= c.smoothed[i];
                im[ch][k] *= c.smoothed[i];
            }
        }
        // The 128 bands of four bins cover 0 to 511; the Nyquist bin lies outside them and takes
        // the last band's gain.
        re[ch][N / 2] *= c.smoothed[kGainBands - 1];
        im[ch][N / 2] *= c.smoothed[kGainBands - 1];
    }
}

float CSpectralNoiseReducer::noiseLevel() const {
    float sum = 0.0f;
    for (const Channel& c : state_) sum += c.noiseDb;
    return sum / static_cast<float>(state_.size());
}

// Averages the channels' dB values, not their powers, and writes 128 floats to the caller's array.
void CSpectralNoiseReducer::getSpectrum(float* bands) const {
    for (int b = 0; b < kGainBands; ++b) {
        float sum = 0.0f;
        for (const Channel& c : state_) sum += c.display[static_cast<size_t>(b)];
        bands[b] = sum / static_cast<float>(state_.size());
    }
}

// Writes eight values in dB, held to a ceiling formed like the one in estimateNoise but from the
// channel mean. The noise offset set by setReduction is not included.
void CSpectralNoiseReducer::getNoiseProfile(float* bands) const {
    const float cap = noiseLevel() + 10.0f * offset_;
    for (int h = 0; h < kHistogramBands; ++h) {
        float sum = 0.0f;
        for (const Channel& c : state_)
            sum += freeze_ ? c.frozen[static_cast<size_t>(h)] : c.level[static_cast<size_t>(h)];
        bands[h] = std::min(10.0f * sum / static_cast<float>(state_.size()), cap);
    }
}

// The record is built in scratch_ and copied out at the end. Clearing it first leaves the slots of
// unused channels at zero. Histograms, rings and band levels are not part of the record.
void CSpectralNoiseReducer::saveState(void* record) {
    std::uint8_t* r = scratch_.data();
    std::fill(scratch_.begin(), scratch_.end(), std::uint8_t{0});
    for (size_t ch = 0; ch < state_.size(); ++ch) {
        const Channel& c = state_[ch];
        const Bands* arrays[] = {&c.posterior, &c.prior, &c.memory, &c.noise, &c.gain, &c.smoothed};
        // Address is array, then channel, then band: the smoothed gain (array 5) of channel 1,
        // band 2 lies at 15360 + 512 + 8 = 15880. restoreState and recordInRange use the same
        // order, so all three must change together.
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < kGainBands; ++b)
                writeFloat(r + a * kArrayBytes + ch * 512 + b * 4, (*arrays[a])[static_cast<size_t>(b)]);
        const float scalars[] = {c.attack, c.release, c.attackTime, c.releaseTime, c.slow, c.fast, c.noiseDb};
        for (int s = 0; s < 7; ++s) writeFloat(r + kScalarsAt + s * kScalarBytes + ch * 4, scalars[s]);
    }
    byteorder::PutLE32(r + kReservedAt, 0);
    byteorder::PutLE32(r + kFreezeAt, freeze_ ? 1 : 0);
    byteorder::PutLE32(r + kAlternationAt, alternate_ ? 1 : 0);
    byteorder::PutLE32(r + kTagAt, static_cast<std::uint32_t>(kStateTag));
    for (Channel& c : state_) c.stored = c.noise;
    std::memcpy(record, r, kStateSize);
}

bool CSpectralNoiseReducer::recordInRange(const std::uint8_t* r) const {
    // A value lies in its range when it is a number between the ends; a little room at the ends of the
    // computed ones for the rounding of the sums that made it.
    struct Range {
        float low;
        float high;
    };
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kRoom = 1.0001f;
    const Range arrays[6] = {
        {0.0f, kSnrMax},    // posterior SNR - 1: clamped, 0 before the first frame
        {kSnrMin, kSnrMax}, // a-priori SNR: clamped
        {0.0f, kLargest},   // decision-directed memory: G^2 gamma, or the SNR limit
        // Noise power: 10 to a histogram level plus the noise offset (at most 0.2), 0 before the first
        // estimate.
        {0.0f, std::pow(10.0f, binLevel_.back() + 0.2f) * kRoom},
        {0.0f, gainCeiling_ * kRoom}, // gain: a table's, or the floor gain
        {0.0f, 1.0f * kRoom},         // smoothed gain: the gain held to 1, smoothed
    };
    // The noise level's ends are negative, so multiplying the lower one and dividing the upper one
    // by kRoom widens the range on both sides.
    const Range scalars[7] = {
        {0.0f, 1.0f},                 // attack coefficient: exp(-T / attack time)
        {0.0f, 1.0f},                 // release coefficient: exp(-T / release time)
        {1.0f / kRoom, 6.0f * kRoom}, // attack time, ms: 1 + 5 (1 - deviation), at least 1
        {5.0f / kRoom, kLargest},     // release time, ms: 5 + 75 u^2, at least 5
        {0.0f, kLargest},             // slow envelope: a mean of magnitudes
        {0.0f, kLargest},             // fast envelope
        {10.0f * binLevel_.front() * kRoom, 10.0f * binLevel_.back() / kRoom}, // noise level, dB
    };
    // Both comparisons are false for a NaN, so it fails here without a separate test.
    const auto within = [](float value, const Range& range) {
        return value >= range.low && value <= range.high;
    };
    for (size_t ch = 0; ch < state_.size(); ++ch) {
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < kGainBands; ++b)
                if (!within(readFloat(r + a * kArrayBytes + ch * 512 + b * 4), arrays[a])) return false;
        for (int s = 0; s < 7; ++s)
            if (!within(readFloat(r + kScalarsAt + s * kScalarBytes + ch * 4), scalars[s])) return false;
    }
    return byteorder::GetLE32(r + kFreezeAt) <= 1 && byteorder::GetLE32(r + kAlternationAt) <= 1;
}

// Tag and ranges are checked before any member is written, so a refused record leaves no
// half-restored state. The copy into scratch_ also means the caller's record needs no particular
// alignment.
void CSpectralNoiseReducer::restoreState(const void* record) {
    std::memcpy(scratch_.data(), record, kStateSize);
    const std::uint8_t* r = scratch_.data();
    if (static_cast<std::int32_t>(byteorder::GetLE32(r + kTagAt)) != kStateTag) return;
    // A record the processing cannot have made (a value out of its range, or no number) would give
    // outputs of any size or none: it counts as untagged.
    if (!recordInRange(r)) return;
    freeze_ = byteorder::GetLE32(r + kFreezeAt) != 0;
    alternate_ = byteorder::GetLE32(r + kAlternationAt) != 0;
    for (size_t ch = 0; ch < state_.size(); ++ch) {
        Channel& c = state_[ch];
        Bands* arrays[] = {&c.posterior, &c.prior, &c.memory, &c.noise, &c.gain, &c.smoothed};
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < kGainBands; ++b)
                (*arrays[a])[static_cast<size_t>(b)] = readFloat(r + a * kArrayBytes + ch * 512 + b * 4);
        // The restored noise also becomes the stored profile. The live one is computed afresh from
        // the band levels at the next estimate, while the stored one stays until the next save or
        // restore.
        c.stored = c.noise;
        float* scalars[] = {&c.attack, &c.release, &c.attackTime, &c.releaseTime,
                            &c.slow,   &c.fast,    &c.noiseDb};
        for (int s = 0; s < 7; ++s) *scalars[s] = readFloat(r + kScalarsAt + s * kScalarBytes + ch * 4);
    }
}

} // namespace audio
