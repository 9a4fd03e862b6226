// MPEG-1 Layer II encoding: analysis filter bank, scale factors, psychoacoustic model 2, bit
// allocation, quantisation, CRC-16 and the frame writer, with the text tables they load.
#include "dvd/transcode/pipes/StereoPCMMPAEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/CRuntime.h"

namespace TesmarPipes {

namespace {

// One frame per channel is 3 blocks of 12 granules of 32 subband samples, which is also two model
// steps of 576 samples.
constexpr int32_t kMpaFrameSamples = 1152;
// Two interleaved 16-bit channels take 4 bytes per sample time, so one frame consumes 4608 input
// bytes.
constexpr int32_t kMpaFrameBytes = kMpaFrameSamples * 4;
constexpr int32_t kMpaSubbands = 32;
constexpr int32_t kMpaFft = 1024;
constexpr int32_t kMpaLines = kMpaFft / 2 + 1;
constexpr int32_t kMpaOutputBuffer = 131072;
constexpr int32_t kMpaWriterBytes = 4096;
// In kbit/s, and the position in the array is the value written to the header's bit-rate field.
// Entry 0 only fills its place: Configure searches from 1 and treats 0 as not found.
constexpr int32_t kMpaBitRates[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr double kMpaPi = 3.14159265358979323846;

// Signal-to-noise ratio in dB of each quantiser class, with no allocation first.
constexpr double kMpaClassSnr[18] = {0.00,  7.00,  11.00, 16.00, 20.84, 25.28, 31.59, 37.75, 43.84,
                                     49.89, 55.93, 61.96, 67.98, 74.01, 80.03, 86.05, 92.01, 98.01};

// Transmission patterns by the classes of the two scale-factor differences: three hex digits name
// the scale factor each part uses.
constexpr int32_t kMpaPatterns[5][5] = {{0x123, 0x122, 0x122, 0x133, 0x123},
                                        {0x113, 0x111, 0x111, 0x444, 0x113},
                                        {0x111, 0x111, 0x111, 0x333, 0x113},
                                        {0x222, 0x222, 0x222, 0x333, 0x123},
                                        {0x123, 0x122, 0x122, 0x133, 0x123}};

// One quantiser choice: steps is the number of levels, bits the width of one code, group the
// number of samples a code carries (1 or 3), and quant + 1 the index into kMpaClassSnr. In column
// 0 of a subband, bits is instead the width of that subband's allocation field.
struct AllocEntry {
    int32_t steps = 0, bits = 0, group = 0, quant = 0;
};
using AllocTable = std::array<std::array<AllocEntry, 16>, kMpaSubbands>;

std::string TablePath(const std::string& name) {
    FileSpec spec;
    GetAppRelativeSpec("components\\tables\\" + name, spec);
    return spec.GetPath();
}

// Opens a table file, printing the lookup lines on failure; null when it cannot be opened.
std::FILE* OpenMpaTable(const std::string& name) {
    const std::string path = TablePath(name);
    std::FILE* file = win32::OpenFileA(path.c_str(), "r");
    if (file == nullptr) {
        DebugPrintf("OpenTable: could not find %s\n", path.c_str());
        DebugPrintf("Check local directory './%s'\n", name.c_str());
    }
    return file;
}

// Lets a unique_ptr own the file, so the error throws in the table readers still close it.
struct MpaFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void AllocTableError(const std::string& name) {
    DebugPrintf("Please check bit allocation table %s\n", name.c_str());
    ThrowDVDErr(-27901);
}

// Reads "alloc_N": the subband limit, then rows of six integers. A row with indices out of range
// or fields out of their ranges is refused like a missing file.
int32_t ReadAllocTable(int32_t number, AllocTable& table) {
    const std::string name = "alloc_" + std::to_string(number);
    std::unique_ptr<std::FILE, MpaFileCloser> file(OpenMpaTable(name));
    if (!file) AllocTableError(name);
    char line[81];
    int32_t limit = 0;
    if (std::fgets(line, sizeof line, file.get()) == nullptr || std::sscanf(line, "%d", &limit) != 1 ||
        limit < 1 || limit > kMpaSubbands)
        AllocTableError(name);
    // Clears rows of a table read earlier, since the file need not mention every subband and
    // index.
    table = AllocTable{};
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        int32_t sb, q, steps, bits, group, quant;
        const int fields = std::sscanf(line, "%d %d %d %d %d %d", &sb, &q, &steps, &bits, &group, &quant);
        // A blank line, or one that does not begin with a number, is skipped; a line with one to
        // five numbers falls through to the error below.
        if (fields <= 0) continue;
        // The limits follow from later use: sb and q index the table, and quant + 1 must stay
        // within the 18 entries of kMpaClassSnr. Column 0 is exempt from the steps and group tests
        // because only its bits field is used.
        if (fields != 6 || sb < 0 || sb >= kMpaSubbands || q < 0 || q > 15 || bits < 0 || bits > 16 ||
            quant < 0 || quant > 16 || (q > 0 && (steps < 3 || steps > 65535 || (group != 1 && group != 3))))
            AllocTableError(name);
        table[size_t(sb)][size_t(q)] = {steps, bits, group, quant};
    }
    return limit;
}

// Reads "absthr_N": "table N" and 513 thresholds in dB; answers them as spectral energies.
std::vector<double> ReadAbsThreshold(int32_t number) {
    const std::string name = "absthr_" + std::to_string(number);
    std::unique_ptr<std::FILE, MpaFileCloser> file(OpenMpaTable(name));
    if (!file) {
        DebugPrintf("Please check %s table\n", name.c_str());
        ThrowDVDErr(-27909);
    }
    char line[81];
    long tableNumber = -1;
    // The number inside the file must match the one in its name, so a table copied under the wrong
    // name is refused.
    if (std::fgets(line, sizeof line, file.get()) == nullptr ||
        std::sscanf(line, "table %ld", &tableNumber) != 1 || tableNumber != number) {
        DebugPrintf("error in absthr table %s", name.c_str());
        ThrowDVDErr(-27910);
    }
    std::vector<double> energies(kMpaLines);
    for (int32_t j = 0; j < kMpaLines; ++j) {
        float db = 0;
        if (std::fgets(line, sizeof line, file.get()) == nullptr || std::sscanf(line, "%f", &db) != 1 ||
            !std::isfinite(db)) {
            DebugPrintf("error in absthr table %s", name.c_str());
            ThrowDVDErr(-27910);
        }
        // dB SPL to the energy of a spectral line, full scale (96 dB) giving a Hann-windowed
        // 1024-point line of amplitude 256 (48.16 dB).
        energies[size_t(j)] = std::pow(10.0, (double(db) - 96.0 + 48.16) / 10.0);
    }
    return energies;
}

// Real FFT of kMpaFft samples, lines 0 .. kMpaFft / 2, through one half-size complex FFT of the even
// and odd samples taken as real and imaginary parts. The complex transform is radix 2 over separate
// real and imaginary arrays, with the twiddles of each stage in a row of their own.
class MpaRealFft {
public:
    MpaRealFft() {
        constexpr size_t m = kHalf;
        // Reverses the 9 bits of each index below 512, so 1 maps to 256 and 3 to 384. Transform
        // stores its input in this order, which lets the butterflies run in place and end in
        // natural order.
        for (size_t i = 0; i < m; ++i) {
            size_t r = 0;
            for (size_t bit = 1, back = m >> 1; bit < m; bit <<= 1, back >>= 1)
                if (i & bit) r |= back;
            reverse_[i] = uint16_t(r);
        }
        // The rows lie one after another, with 1, 2, 4 and so on up to 256 entries, 511 in all.
        // Transform advances its own offset by len / 2 per stage and must keep to the same layout.
        for (size_t len = 2, at = 0; len <= m; len <<= 1)
            for (size_t k = 0; k < len / 2; ++k, ++at) {
                stageRe_[at] = std::cos(-2 * kMpaPi * double(k) / double(len));
                stageIm_[at] = std::sin(-2 * kMpaPi * double(k) / double(len));
            }
        for (size_t k = 0; k <= m; ++k) {
            postRe_[k] = std::cos(-2 * kMpaPi * double(k) / kMpaFft);
            postIm_[k] = std::sin(-2 * kMpaPi * double(k) / kMpaFft);
        }
    }

    // x: kMpaFft samples; out: kMpaFft / 2 + 1 lines.
    void Transform(const double* x, std::complex<double>* out) {
        constexpr size_t m = kHalf;
        for (size_t i = 0; i < m; ++i) {
            re_[reverse_[i]] = x[2 * i];
            im_[reverse_[i]] = x[2 * i + 1];
        }
        // Each stage merges pairs of transforms of half the length into transforms of length len,
        // reading the twiddles from the row that the constructor laid out for it.
        for (size_t len = 2, at = 0; len <= m; at += len / 2, len <<= 1) {
            const size_t half = len / 2;
            const double* wr = stageRe_ + at;
            const double* wi = stageIm_ + at;
            for (size_t i = 0; i < m; i += len) {
                double* ar = re_ + i;
                double* ai = im_ + i;
                for (size_t k = 0; k < half; ++k) {
                    const double br = ar[k + half], bi = ai[k + half];
                    const double vr = br * wr[k] - bi * wi[k], vi = br * wi[k] + bi * wr[k];
                    const double ur = ar[k], ui = ai[k];
                    ar[k] = ur + vr;
                    ai[k] = ui + vi;
                    ar[k + half] = ur - vr;
                    ai[k + half] = ui - vi;
                }
            }
        }
        // X[k] = E[k] + W^k O[k], E and O the transforms of the even and odd samples.
        for (size_t k = 0; k <= m; ++k) {
            const size_t a = k % m, b = (m - k) % m;
            const double zr = re_[a], zi = im_[a], mr = re_[b], mi = -im_[b];
            const double er = 0.5 * (zr + mr), ei = 0.5 * (zi + mi);
            // This is half the difference between the entry and its mirrored conjugate, divided by
            // i. For k = 0 it leaves the imaginary part of entry 0, so out[0] is the sum of all
            // samples and out[512] the even samples minus the odd ones.
            const double orr = 0.5 * (zi - mi), oi = -0.5 * (zr - mr);
            out[k] = {er + postRe_[k] * orr - postIm_[k] * oi, ei + postRe_[k] * oi + postIm_[k] * orr};
        }
    }

private:
    static constexpr size_t kHalf = kMpaFft / 2;
    uint16_t reverse_[kHalf] = {};
    double stageRe_[kHalf] = {}, stageIm_[kHalf] = {};
    double postRe_[kHalf + 1] = {}, postIm_[kHalf + 1] = {};
    double re_[kHalf] = {}, im_[kHalf] = {};
};

// Maps a frequency to the critical-band scale; 1000 Hz gives about 8.5.
double Bark(double hz) {
    return 13.0 * std::atan(0.00076 * hz) + 3.5 * std::atan((hz / 7500.0) * (hz / 7500.0));
}

// Spreading function between two critical-band positions (Bark).
double Spreading(double from, double to) {
    // The sign matters, as masking reaches further up than down: far from the masker the curve
    // falls by about 10 dB per unit of x upwards and 25 dB downwards. Equal positions give about 0
    // dB, a factor of 1.
    double x = (to - from) * 1.05;
    double extra = 0;
    // A dip on the upper side only, deepest at x = 1.5, where it takes off 8 dB.
    if (x >= 0.5 && x <= 2.5) extra = 8.0 * ((x - 0.5) * (x - 0.5) - 2.0 * (x - 0.5));
    x += 0.474;
    const double y = 15.811389 + 7.5 * x - 17.5 * std::sqrt(1.0 + x * x);
    // Below -60 dB the factor becomes exactly 0.
    return y <= -60.0 ? 0.0 : std::pow(10.0, (extra + y) / 10.0);
}

// Psychoacoustic model 2 for one channel: keeps the last 1024+ samples, the last two spectra for the
// predictability measure, and the partition tables of its sample rate.
class PsychoModel {
public:
    // Drops all signal state and rebuilds every table that depends on the rate, so it must run
    // before the first Analyse and whenever the rate changes. The thresholds must hold one energy
    // for each of the 513 lines.
    void Init(int32_t rate, const std::vector<double>& absThreshold) {
        absThr_ = absThreshold;
        history_.assign(kMpaFft, 0.0);
        for (auto& r : radius_) r.assign(kMpaLines, 0.0);
        // The phases of the last two spectra as unit phasors; silence has phase 0.
        for (auto& p : phaseCos_) p.assign(kMpaLines, 1.0);
        for (auto& p : phaseSin_) p.assign(kMpaLines, 0.0);
        partitionOf_.assign(kMpaLines, 0);
        std::vector<double> bark(kMpaLines);
        for (int32_t j = 0; j < kMpaLines; ++j) bark[size_t(j)] = Bark(double(j) * rate / kMpaFft);
        // Partitions of a third of a critical band (at least one line each).
        partitionBark_.clear();
        partitionWidth_.clear();
        int32_t current = -1;
        double start = -1;
        for (int32_t j = 0; j < kMpaLines; ++j) {
            if (current < 0 || bark[size_t(j)] - start >= 1.0 / 3.0) {
                ++current;
                start = bark[size_t(j)];
                partitionBark_.push_back(0);
                partitionWidth_.push_back(0);
            }
            partitionOf_[size_t(j)] = current;
            partitionBark_[size_t(current)] += bark[size_t(j)];
            partitionWidth_[size_t(current)] += 1;
        }
        const size_t parts = partitionBark_.size();
        // Turns the sums into mean positions, which the spreading table below needs.
        for (size_t b = 0; b < parts; ++b) partitionBark_[b] /= partitionWidth_[b];
        spread_.assign(parts * parts, 0.0);
        norm_.assign(parts, 0.0);
        for (size_t b = 0; b < parts; ++b) {
            double sum = 0;
            for (size_t bb = 0; bb < parts; ++bb) {
                // Row b is the partition being masked and column bb the one that masks it.
                // Spreading is not symmetric, so swapping the two would turn the masking slopes
                // round.
                spread_[b * parts + bb] = Spreading(partitionBark_[bb], partitionBark_[b]);
                sum += spread_[b * parts + bb];
            }
            // The reciprocal of the row sum makes the spread energy in Analyse a weighted mean, so
            // spreading by itself does not raise the level.
            norm_[b] = sum > 0 ? 1.0 / sum : 0.0;
        }
        window_.resize(kMpaFft);
        for (int32_t i = 0; i < kMpaFft; ++i)
            window_[size_t(i)] = 0.5 * (1 - std::cos(2 * kMpaPi * (i + 0.5) / kMpaFft));
        windowed_.assign(kMpaFft, 0.0);
        spectrum_.assign(kMpaLines, {});
    }

    // Takes 576 new samples and answers the signal-to-mask ratio (dB) of each subband.
    void Analyse(const double* samples, std::array<double, kMpaSubbands>& smr) {
        // Keeps the newest 448 of the 1024 samples and appends the 576 new ones. Both this overlap
        // and the phase prediction rely on calls arriving in time order without gaps.
        std::copy(history_.begin() + 576, history_.end(), history_.begin());
        std::copy(samples, samples + 576, history_.end() - 576);
        for (int32_t i = 0; i < kMpaFft; ++i) windowed_[size_t(i)] = history_[size_t(i)] * window_[size_t(i)];
        std::vector<std::complex<double>>& spectrum = spectrum_;
        fft_.Transform(windowed_.data(), spectrum.data());
        const size_t parts = partitionBark_.size();
        std::vector<double> energy(kMpaLines), energyB(parts, 0.0), cwB(parts, 0.0);
        for (int32_t j = 0; j < kMpaLines; ++j) {
            const auto at = size_t(j);
            const double re = spectrum[at].real(), im = spectrum[at].imag();
            const double r = std::sqrt(re * re + im * im);
            // The predicted phase 2 f1 - f2 from the phasors of the last two spectra.
            const double c1 = phaseCos_[0][at], s1 = phaseSin_[0][at];
            const double c2 = phaseCos_[1][at], s2 = phaseSin_[1][at];
            // Double-angle formulas give the cosine and sine of 2 f1, and the next line subtracts
            // f2 from that angle, so no arctangent is needed for any line.
            const double cDouble = c1 * c1 - s1 * s1, sDouble = 2 * s1 * c1;
            const double cPred = cDouble * c2 + sDouble * s2, sPred = sDouble * c2 - cDouble * s2;
            // Extends the last two magnitudes in a straight line. The result can be negative when
            // a line fades quickly, hence the absolute value in the denominator below.
            const double rPred = 2 * radius_[0][at] - radius_[1][at];
            // The older slot must be filled before the newer one is overwritten, and the
            // prediction above has to be read before either changes.
            radius_[1][at] = radius_[0][at];
            phaseCos_[1][at] = c1;
            phaseSin_[1][at] = s1;
            radius_[0][at] = r;
            phaseCos_[0][at] = r > 0 ? re / r : 1.0;
            phaseSin_[0][at] = r > 0 ? im / r : 0.0;
            const double dx = re - rPred * cPred;
            const double dy = im - rPred * sPred;
            const double denom = r + std::fabs(rPred);
            // The distance between actual and predicted line, scaled to 0 .. 1: 0 for a steady
            // tone predicted exactly, near 1 for noise. A line with no energy now or in the
            // prediction counts as unpredictable.
            const double c = denom > 0 ? std::sqrt(dx * dx + dy * dy) / denom : 1.0;
            energy[at] = r * r;
            energyB[size_t(partitionOf_[at])] += r * r;
            // Weighted by energy, so the strong lines decide how tonal a partition appears.
            cwB[size_t(partitionOf_[at])] += r * r * c;
        }
        std::vector<double> noise(parts);
        for (size_t b = 0; b < parts; ++b) {
            double ecb = 0, ct = 0;
            for (size_t bb = 0; bb < parts; ++bb) {
                ecb += energyB[bb] * spread_[b * parts + bb];
                ct += cwB[bb] * spread_[b * parts + bb];
            }
            const double cb = ecb > 0 ? ct / ecb : 1.0;
            // Maps unpredictability to tonality: 0.5 gives just under 0 and is clamped to 0, 0.05
            // gives about 0.99. The test keeps 0 away from the logarithm and treats it as fully
            // tonal.
            double tonality = cb > 0 ? -0.299 - 0.43 * std::log(cb) : 1.0;
            tonality = std::clamp(tonality, 0.0, 1.0);
            // Noise in a partition must stay 29 dB below a pure tone but only 6 dB below noise,
            // with a straight-line blend in between.
            const double snr = 29.0 * tonality + 6.0 * (1.0 - tonality);
            noise[b] = ecb * norm_[b] * std::pow(10.0, -snr / 10.0);
        }
        std::vector<double> threshold(kMpaLines);
        for (int32_t j = 0; j < kMpaLines; ++j) {
            const auto b = size_t(partitionOf_[size_t(j)]);
            // The partition's allowed noise is shared evenly among its lines, and no line goes
            // below the threshold in quiet.
            threshold[size_t(j)] = std::max(noise[b] / partitionWidth_[b], absThr_[size_t(j)]);
        }
        // 16 lines per subband; the lower subbands take the smallest threshold, the upper ones the mean.
        for (int32_t sb = 0; sb < kMpaSubbands; ++sb) {
            double sum = 0, minThr = 1e300, meanThr = 0;
            for (int32_t k = 0; k < 16; ++k) {
                const auto j = size_t(sb * 16 + k);
                sum += energy[j];
                minThr = std::min(minThr, threshold[j]);
                meanThr += threshold[j];
            }
            // The minimum is multiplied by 16 to compare with the energy sum of 16 lines; the
            // upper branch is already a sum over them.
            const double thr = sb < 13 ? minThr * 16 : meanThr;
            // The floors keep digital silence from reaching the logarithm as 0; it gives a
            // strongly negative ratio instead, which puts the subband last in the bit allocation.
            smr[size_t(sb)] = 10.0 * std::log10(std::max(sum, 1e-30) / std::max(thr, 1e-30));
        }
    }

private:
    std::vector<double> absThr_, history_, window_, partitionBark_, partitionWidth_, spread_, norm_;
    std::array<std::vector<double>, 2> radius_, phaseCos_, phaseSin_;
    std::vector<double> windowed_;
    std::vector<std::complex<double>> spectrum_;
    MpaRealFft fft_;
    std::vector<int32_t> partitionOf_;
};

// The analysis prototype: a 512-tap Kaiser-windowed low-pass (beta 11, stop band below -93 dB),
// symmetric about tap 256 with tap 0 zero, scaled to the gain the standard synthesis expects (sum 2).
// The bank must be power-complementary: a tone at a subband edge lands in both neighbours and comes
// back whole only when the response at half a subband (pi/64) is 1/sqrt(2) of the pass band. A cut-off
// of exactly pi/64 gives 1/2 there (every edge tone 3 dB low); this cut-off, found by minimising
// max | |H(w)|^2 + |H(pi/32 - w)|^2 - 1 | over the subband, keeps that sum within 0.013 dB of 1. Of the
// Kaiser shapes so balanced, beta 11 leaves the least uncancelled aliasing against the standard
// synthesis window of the decoders (measured through an outside decoder: 59 dB on a chord).
std::array<double, 512> MakePrototype() {
    std::array<double, 512> h{};
    const double beta = 11.0;
    const double cutoff = 1.145842984 * kMpaPi / 64;
    // Power series of the modified Bessel function of order zero, which shapes the Kaiser window.
    // The argument does not exceed beta = 11, for which the terms have died away long before the
    // 59th.
    const auto bessel = [](double x) {
        double sum = 1, term = 1;
        for (int k = 1; k < 60; ++k) {
            term *= (x / (2 * k)) * (x / (2 * k));
            sum += term;
        }
        return sum;
    };
    double total = 0;
    for (int32_t n = 1; n < 512; ++n) {
        const double t = n - 256.0;
        // At the centre tap the quotient would be 0 / 0, so its limit is used.
        const double sinc = t == 0 ? cutoff / kMpaPi : std::sin(cutoff * t) / (kMpaPi * t);
        const double r = t / 256.0;
        h[size_t(n)] = sinc * bessel(beta * std::sqrt(1 - r * r)) / bessel(beta);
        total += h[size_t(n)];
    }
    for (auto& v : h) v *= 2.0 / total;
    return h;
}

// Packs values into bytes, highest bit first, and hands them to the stream in large portions. Open
// must come before the first Put, and Finish after the last one, or the bytes still held are lost.
// The running bit count is what lets the frame writer measure its own output.
class MpaBitWriter {
public:
    void Open(rt_stream* out) {
        out_ = out;
        buffer_.assign(kMpaWriterBytes, 0);
        byte_ = 0;
        bit_ = 8;
        written_ = 0;
    }
    // Writes the lowest bits of value, most significant first: Put(5, 3) at the start of a byte
    // makes it 0xA0. Higher bits of value are ignored, and a width above 32 prints a message and
    // writes nothing.
    void Put(uint32_t value, int32_t bits) {
        if (bits > 32) {
            DebugPrintf("Cannot read or write more than %d bits at a time.\n", 32);
            return;
        }
        for (int32_t i = bits - 1; i >= 0; --i) {
            // Bits are only ever set, not cleared, so this relies on the bytes from the current
            // position onwards being zero, which Open and Drain see to.
            if ((value >> i) & 1u) buffer_[byte_] |= uint8_t(1u << (bit_ - 1));
            ++written_;
            if (--bit_ == 0) {
                bit_ = 8;
                // Writes out 4092 of the 4096 bytes and keeps the last 4, after which byte_ stands
                // at 4, right behind them.
                if (++byte_ == buffer_.size()) Drain(buffer_.size() - 4);
            }
        }
    }
    // Writes everything pending, the byte in progress included.
    void Finish() { Drain(byte_ + 1); }
    uint64_t BitsWritten() const noexcept { return written_; }

private:
    void Drain(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            uint32_t done = 0;
            const int32_t result = out_->Write(&buffer_[i], 1, &done);
            if (result != 0) ThrowDVDErr(result);
        }
        // The bytes after the written ones move to the front; byte_ never passes the buffer.
        std::copy(buffer_.begin() + ptrdiff_t(count), buffer_.end(), buffer_.begin());
        // Zeroes the freed tail, which Put needs for setting bits.
        std::fill(buffer_.end() - ptrdiff_t(count), buffer_.end(), 0);
        // Finish passes byte_ + 1, one more than byte_ itself, and the minimum stops the unsigned
        // subtraction from wrapping.
        byte_ -= std::min(count, byte_);
    }

    rt_stream* out_ = nullptr;
    std::vector<uint8_t> buffer_;
    size_t byte_ = 0;
    int32_t bit_ = 8;
    uint64_t written_ = 0;
};

// Feeds the lowest bits of value, highest first, into a CRC-16 with polynomial 0x8005. The result
// is passed into the next call, so fields of different widths can be chained in the order they
// appear in the frame.
uint16_t CrcBits(uint16_t crc, uint32_t value, int32_t bits) {
    for (int32_t i = bits - 1; i >= 0; --i) {
        const bool top = (crc & 0x8000) != 0;
        const bool in = ((value >> i) & 1u) != 0;
        crc = uint16_t(crc << 1);
        if (top != in) crc ^= 0x8005;
    }
    return crc;
}

} // namespace

struct MPAEncoderState {
    int32_t bitRate = 192;
    int32_t sampleRate = 44100;
    int32_t bitRateIndex = 10;
    int32_t rateIndex = 0;
    int32_t padding = 0;
    int32_t subbandLimit = 0;
    // -1 means that alloc holds no complete table; 0 cannot serve for that because it names a
    // table.
    int32_t tableNumber = -1;
    AllocTable alloc{};
    int32_t wholeSlots = 0;
    // fraction is the part of a byte by which the ideal frame length exceeds wholeSlots, and lag
    // is the running account that decides which frames get a padding byte.
    double fraction = 0, lag = 0;
    int64_t frames = 0;
    bool configured = false;
    rt_stream* in = nullptr;
    std::unique_ptr<buffered_rt_stream> out;
    MpaBitWriter writer;
    // The prototype with the sign of every second block of 64 taps folded in.
    std::array<double, 512> window = [] {
        std::array<double, 512> w = MakePrototype();
        for (size_t n = 0; n < 512; ++n)
            if ((n / 64) & 1) w[n] = -w[n];
        return w;
    }();
    // The modulation cos((2i + 1)(k - 16) pi / 64) of subband i, folded onto 32 inputs: column k
    // equals column 32 - k, column 48 + j is minus column 48 - j and column 48 is zero, so the inputs
    // are y[k] + y[32 - k] (k < 16), y[16] and y[48 - j] - y[48 + j] (j = 1 .. 15).
    std::array<std::array<double, 32>, kMpaSubbands> matrix = [] {
        std::array<std::array<double, 32>, kMpaSubbands> m{};
        for (int32_t i = 0; i < kMpaSubbands; ++i)
            for (int32_t c = 0; c < 32; ++c) {
                // Undoes the folded column order: columns 0 to 16 stand for k = 0 to 16, and
                // columns 17 to 31 for k = 47 down to 33. AnalyseGranule has to fill its folded
                // array in the same order.
                const int32_t k = c <= 16 ? c : 48 - (c - 16);
                m[size_t(i)][size_t(c)] = std::cos((2 * i + 1) * (k - 16) * kMpaPi / 64);
            }
        return m;
    }();
    std::array<std::array<double, 512>, 2> history{};
    int32_t historyOffset = 0;
    std::array<PsychoModel, 2> model;
    std::array<std::array<double, kMpaFrameSamples>, 2> pcm{};
    // [channel][block][granule][subband]
    double subband[2][3][12][kMpaSubbands] = {};
    // Indices into scaleFactors by channel, block and subband; a smaller index means a larger
    // factor.
    int32_t scale[2][3][kMpaSubbands] = {};
    int32_t scfsi[2][kMpaSubbands] = {};
    // Column of the subband's row in alloc; 0 means that nothing but the allocation field is sent
    // for it.
    int32_t allocation[2][kMpaSubbands] = {};
    std::array<std::array<double, kMpaSubbands>, 2> smr{};
    std::array<double, 63> scaleFactors{};
};

namespace {

// Turns 32 new samples of one channel into one sample for each subband. The history is a delay
// line, so each channel's granules must arrive in time order and exactly once.
void AnalyseGranule(MPAEncoderState& s, int32_t ch, const double* in32, double* out32) {
    auto& x = s.history[size_t(ch)];
    // x[0] is the newest sample after the shift.
    std::copy_backward(x.begin(), x.end() - 32, x.end());
    for (int32_t i = 0; i < 32; ++i) x[size_t(i)] = in32[31 - i];
    double y[64];
    // Each of the 64 sums collects the 8 window taps that lie 64 apart.
    for (int32_t k = 0; k < 64; ++k) {
        double sum = 0;
        for (int32_t j = 0; j < 8; ++j) sum += s.window[size_t(k + 64 * j)] * x[size_t(k + 64 * j)];
        y[k] = sum;
    }
    double folded[32];
    // Folding before the matrix halves its work to 32 * 32 products per granule; y[48] is left out
    // because its column is zero.
    for (int32_t k = 0; k < 16; ++k) folded[k] = y[k] + y[32 - k];
    folded[16] = y[16];
    for (int32_t j = 1; j < 16; ++j) folded[16 + j] = y[48 - j] - y[48 + j];
    for (int32_t i = 0; i < kMpaSubbands; ++i) {
        double sum = 0;
        for (int32_t c = 0; c < 32; ++c) sum += s.matrix[size_t(i)][size_t(c)] * folded[c];
        out32[i] = sum;
    }
}

// Number of scale factors sent for a selection code: three for 0, one for 2 and two for 1 or 3.
// The cost in the bit allocation and the switch in the frame writer must agree with it.
int32_t ScfCount(int32_t scfsi) {
    return scfsi == 0 ? 3 : scfsi == 2 ? 1 : 2;
}

// Encodes the 1152 samples per channel in s.pcm into one frame. The order of the stages matters:
// scale factors come from the subband samples, the selection may change them, the allocation needs
// the selection's cost and the model's ratios, and the CRC and the writer need all of these
// settled.
void EncodeMpaFrame(MPAEncoderState& s) {
    // Padding by the running lag.
    s.padding = 0;
    // At 192 kbit/s and 44100 Hz a frame should be 626.94 bytes long. lag starts at -0.94, so the
    // first 15 frames are padded to 627 bytes and the 16th stays at 626, which keeps the average
    // at the nominal rate. A whole-number length is never padded.
    if (s.fraction != 0) {
        if (s.lag > s.fraction - 1) {
            s.lag -= s.fraction;
        } else {
            s.padding = 1;
            s.lag += 1 - s.fraction;
        }
    }
    const int32_t budget = (s.wholeSlots + s.padding) * 8;
    const int32_t limit = s.subbandLimit;

    for (int32_t blk = 0; blk < 3; ++blk)
        for (int32_t gr = 0; gr < 12; ++gr)
            for (int32_t ch = 0; ch < 2; ++ch) {
                double in32[32];
                for (int32_t i = 0; i < 32; ++i)
                    in32[i] = s.pcm[size_t(ch)][size_t(blk * 384 + gr * 32 + i)] / 32768.0;
                AnalyseGranule(s, ch, in32, s.subband[ch][blk][gr]);
            }
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t blk = 0; blk < 3; ++blk)
            for (int32_t sb = 0; sb < kMpaSubbands; ++sb) {
                // Subbands above the limit are not transmitted; 63 lies outside the 63 factors, so
                // it marks them and must not be used as an index.
                if (sb >= limit) {
                    s.scale[ch][blk][sb] = 63;
                    continue;
                }
                double peak = 0;
                for (int32_t gr = 0; gr < 12; ++gr)
                    peak = std::max(peak, std::fabs(s.subband[ch][blk][gr][sb]));
                // Starts at the smallest factor and climbs until one exceeds the peak. A peak of
                // 0.9 passes over index 4 (0.794) and stops at index 3 (1.0). A silent block keeps
                // 62.
                int32_t index = 62;
                while (index > 0 && s.scaleFactors[size_t(index)] <= peak) --index;
                s.scale[ch][blk][sb] = index;
            }
    // Model: two analyses of 576 samples per frame, the larger ratio kept.
    for (int32_t ch = 0; ch < 2; ++ch) {
        std::array<double, 576> part;
        std::array<double, kMpaSubbands> a, b;
        for (int32_t i = 0; i < 576; ++i) part[size_t(i)] = s.pcm[size_t(ch)][size_t(i)] / 32768.0;
        // The first half must be analysed before the second, because the model carries its sample
        // history and last two spectra from call to call.
        s.model[size_t(ch)].Analyse(part.data(), a);
        for (int32_t i = 0; i < 576; ++i) part[size_t(i)] = s.pcm[size_t(ch)][size_t(576 + i)] / 32768.0;
        s.model[size_t(ch)].Analyse(part.data(), b);
        for (int32_t sb = 0; sb < kMpaSubbands; ++sb)
            s.smr[size_t(ch)][size_t(sb)] = std::max(a[size_t(sb)], b[size_t(sb)]);
    }
    // Selection information.
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t sb = 0; sb < limit; ++sb) {
            // Pointers into s.scale, so that a shared factor replaces the block's own. The
            // quantiser then divides by the factor that is actually sent.
            int32_t* f[3] = {&s.scale[ch][0][sb], &s.scale[ch][1][sb], &s.scale[ch][2][sb]};
            int32_t cls[2];
            for (int32_t k = 0; k < 2; ++k) {
                // Positive means that the later block is louder, as a louder block has a smaller
                // index. Indices 10, 8, 8 give differences 2 and 0, classes 3 and 2, and pattern
                // 0x222: all three blocks use 8. In each pattern a block that borrows an index
                // gets one no larger than its own, so its samples still fit.
                const int32_t d = *f[k] - *f[k + 1];
                cls[k] = d <= -3 ? 0 : d < 0 ? 1 : d == 0 ? 2 : d < 3 ? 3 : 4;
            }
            int32_t& sel = s.scfsi[ch][sb];
            switch (kMpaPatterns[cls[0]][cls[1]]) {
            case 0x123:
                sel = 0;
                break;
            case 0x122:
                sel = 3;
                *f[2] = *f[1];
                break;
            case 0x133:
                // Shares code 3 with the case above, since in both the second and third blocks use
                // one value. The writer sends entries 0 and 1, so entry 1 must hold the shared
                // factor.
                sel = 3;
                *f[1] = *f[2];
                break;
            case 0x113:
                sel = 1;
                *f[1] = *f[0];
                break;
            case 0x111:
                sel = 2;
                *f[1] = *f[2] = *f[0];
                break;
            case 0x222:
                sel = 2;
                *f[0] = *f[2] = *f[1];
                break;
            case 0x333:
                sel = 2;
                *f[0] = *f[1] = *f[2];
                break;
            default:
                sel = 2;
                // Reached by pattern 0x444, where the middle block is quieter than both
                // neighbours: the louder of the first and third then serves for all.
                if (*f[0] > *f[2]) *f[0] = *f[2];
                *f[1] = *f[2] = *f[0];
                break;
            }
        }
    // Bit allocation: always raise the subband with the worst mask-to-noise ratio that still fits.
    int32_t allocBits = 0;
    for (int32_t sb = 0; sb < limit; ++sb) allocBits += 2 * s.alloc[size_t(sb)][0].bits;
    // What remains after the 32-bit header, the 16-bit CRC and both channels' allocation fields.
    int32_t left = budget - 32 - 16 - allocBits;
    double mnr[2][kMpaSubbands];
    bool done[2][kMpaSubbands] = {};
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t sb = 0; sb < limit; ++sb) {
            s.allocation[ch][sb] = 0;
            mnr[ch][sb] = kMpaClassSnr[0] - s.smr[size_t(ch)][size_t(sb)];
        }
    // Bits for a subband's 36 samples in one frame: 12 codes when three samples share one,
    // otherwise 36.
    const auto sampleBits = [](const AllocEntry& e) { return e.group == 3 ? 12 * e.bits : 36 * e.bits; };
    // Each pass either raises one subband by a step or closes one, so the loop ends when every
    // subband is closed.
    for (;;) {
        int32_t bestCh = -1, bestSb = -1;
        double worst = 1e300;
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t sb = 0; sb < limit; ++sb)
                if (!done[ch][sb] && mnr[ch][sb] < worst) {
                    worst = mnr[ch][sb];
                    bestCh = ch;
                    bestSb = sb;
                }
        if (bestCh < 0) break;
        const auto& row = s.alloc[size_t(bestSb)];
        const int32_t current = s.allocation[bestCh][bestSb];
        const int32_t next = current + 1;
        // The largest index the allocation field can hold, 15 for a 4-bit field.
        const int32_t maxIndex = (1 << row[0].bits) - 1;
        int32_t cost = sampleBits(row[size_t(next)]);
        // The first step also pays for the 2-bit selection code and 6 bits per scale factor sent,
        // 20 bits for selection 0. Later steps pay only the difference in sample bits.
        if (current == 0)
            cost += 2 + 6 * ScfCount(s.scfsi[bestCh][bestSb]);
        else
            cost -= sampleBits(row[size_t(current)]);
        if (cost <= left) {
            left -= cost;
            s.allocation[bestCh][bestSb] = next;
            mnr[bestCh][bestSb] =
                kMpaClassSnr[row[size_t(next)].quant + 1] - s.smr[size_t(bestCh)][size_t(bestSb)];
            if (next >= maxIndex) done[bestCh][bestSb] = true;
        } else {
            // The subband stays closed for the rest of the frame, while the others may still spend
            // what is left.
            done[bestCh][bestSb] = true;
        }
    }
    // Header and CRC.
    const uint32_t headerLow = uint32_t(s.bitRateIndex) << 12 | uint32_t(s.rateIndex) << 10 |
                               uint32_t(s.padding) << 9 | 0u << 8 | 0u << 6 | 0u << 4 | 1u << 3 | 1u << 2 |
                               0u;
    // Covers the second half of the header, the allocation fields and the selection codes. The two
    // loops below must go through subbands and channels in the order and with the widths in which
    // the fields are written further down.
    uint16_t crc = CrcBits(0xFFFF, headerLow, 16);
    for (int32_t sb = 0; sb < limit; ++sb)
        for (int32_t ch = 0; ch < 2; ++ch)
            crc = CrcBits(crc, uint32_t(s.allocation[ch][sb]), s.alloc[size_t(sb)][0].bits);
    for (int32_t sb = 0; sb < limit; ++sb)
        for (int32_t ch = 0; ch < 2; ++ch)
            if (s.allocation[ch][sb] != 0) crc = CrcBits(crc, uint32_t(s.scfsi[ch][sb]), 2);

    MpaBitWriter& w = s.writer;
    const uint64_t start = w.BitsWritten();
    // The first 16 header bits: twelve sync bits, then MPEG-1, Layer II, and a 0 that announces
    // the CRC.
    w.Put(0xFFF, 12);
    w.Put(1, 1);
    w.Put(2, 2);
    w.Put(0, 1);
    w.Put(headerLow, 16);
    w.Put(crc, 16);
    for (int32_t sb = 0; sb < limit; ++sb)
        for (int32_t ch = 0; ch < 2; ++ch) w.Put(uint32_t(s.allocation[ch][sb]), s.alloc[size_t(sb)][0].bits);
    for (int32_t sb = 0; sb < limit; ++sb)
        for (int32_t ch = 0; ch < 2; ++ch)
            if (s.allocation[ch][sb] != 0) w.Put(uint32_t(s.scfsi[ch][sb]), 2);
    for (int32_t sb = 0; sb < limit; ++sb)
        for (int32_t ch = 0; ch < 2; ++ch) {
            if (s.allocation[ch][sb] == 0) continue;
            const int32_t* f = nullptr;
            // Block order matters here: case 1 sends entries 0 and 2, because the second block
            // borrowed the first one's factor, while code 3 sends entries 0 and 1.
            int32_t sf[3] = {s.scale[ch][0][sb], s.scale[ch][1][sb], s.scale[ch][2][sb]};
            f = sf;
            switch (s.scfsi[ch][sb]) {
            case 0:
                w.Put(uint32_t(f[0]), 6), w.Put(uint32_t(f[1]), 6), w.Put(uint32_t(f[2]), 6);
                break;
            case 1:
                w.Put(uint32_t(f[0]), 6), w.Put(uint32_t(f[2]), 6);
                break;
            case 2:
                w.Put(uint32_t(f[0]), 6);
                break;
            default:
                w.Put(uint32_t(f[0]), 6), w.Put(uint32_t(f[1]), 6);
                break;
            }
        }
    // Samples are sent in groups of three successive granules, since a grouped code joins three
    // samples of the same subband and channel.
    for (int32_t blk = 0; blk < 3; ++blk)
        for (int32_t gr = 0; gr < 12; gr += 3)
            for (int32_t sb = 0; sb < limit; ++sb)
                for (int32_t ch = 0; ch < 2; ++ch) {
                    if (s.allocation[ch][sb] == 0) continue;
                    const AllocEntry& e = s.alloc[size_t(sb)][size_t(s.allocation[ch][sb])];
                    const double factor = s.scaleFactors[size_t(s.scale[ch][blk][sb])];
                    uint32_t code[3];
                    for (int32_t k = 0; k < 3; ++k) {
                        const double x = s.subband[ch][blk][gr + k][sb] / factor;
                        // Only reports the sample; the clamp below still brings its code into
                        // range.
                        if (std::fabs(x) > 1.0)
                            DebugPrintf("Not scaled properly %d %d %d %d\n", ch, blk, gr + k, sb);
                        // Maps -1 .. 1 onto the levels 0 .. steps - 1. With 3 steps, -1 gives 0, 0
                        // gives 1, and exactly 1 would give 3, which the clamp lowers to 2.
                        const double q = std::floor(double(e.steps) * (x + 1.0) / 2.0);
                        code[k] = uint32_t(std::clamp(q, 0.0, double(e.steps - 1)));
                    }
                    if (e.group == 3) {
                        // The three codes become digits in base steps, the first being the lowest:
                        // 2, 1, 0 with 3 steps give 2 + 3 * 1 + 9 * 0 = 5.
                        w.Put(code[0] + uint32_t(e.steps) * (code[1] + uint32_t(e.steps) * code[2]), e.bits);
                    } else {
                        for (uint32_t c : code) w.Put(c, e.bits);
                    }
                }
    const uint64_t used = w.BitsWritten() - start;
    // Fills up with zero bits to the length the header implies, so that the next frame's sync word
    // starts where a decoder looks for it.
    for (uint64_t b = used; b < uint64_t(budget); ++b) w.Put(0, 1);
    ++s.frames;
}

} // namespace

StereoPCMMPAEncoder::StereoPCMMPAEncoder() : input(this), output(this), state_(new MPAEncoderState) {
    for (int32_t i = 0; i < 63; ++i) state_->scaleFactors[size_t(i)] = 2.0 * std::pow(2.0, -double(i) / 3.0);
}

StereoPCMMPAEncoder::~StereoPCMMPAEncoder() = default;

void StereoPCMMPAEncoder::Configure(int32_t bitRate, int32_t sampleRate) {
    MPAEncoderState& s = *state_;
    // Cleared first and set again only at the end, so after any throw in between Process refuses
    // to encode.
    s.configured = false;
    // Takes bits per second and drops the remainder, so 192500 counts as 192.
    const int32_t kbps = bitRate / 1000;
    int32_t rateIndex = -1;
    if (sampleRate == 44100)
        rateIndex = 0;
    else if (sampleRate == 48000)
        rateIndex = 1;
    else if (sampleRate == 32000)
        rateIndex = 2;
    if (rateIndex < 0) {
        DebugPrintf("SmpFrqIndex: %ld is not a legal sample rate\n", long(sampleRate));
        DebugPrintf("error, invalid sampling frequency: %d Hz\n", sampleRate);
        ThrowDVDErr(-27908);
    }
    int32_t index = 0;
    for (int32_t i = 1; i < 15; ++i)
        if (kMpaBitRates[i] == kbps) index = i;
    if (index == 0) {
        const std::string text = "Bit rate of " + std::to_string(kbps) + " kbit/s is not a Layer II rate";
        ThrowDVDErrMsg(-27911, text.c_str());
    }
    s.bitRate = kbps;
    s.sampleRate = sampleRate;
    s.bitRateIndex = index;
    s.rateIndex = rateIndex;
    // The allocation table depends on the rate per channel: 192 kbit/s gives 96, which selects
    // table 1 at 44100 Hz but table 0 at 48000 Hz. The listed rates have no value between 48 and
    // 56 or between 80 and 96, so the last branch is left with 32000 Hz at 48 or less.
    const int32_t perChannel = kMpaBitRates[index] / 2;
    int32_t table;
    if (sampleRate == 48000 && perChannel >= 56)
        table = 0;
    else if (perChannel >= 56 && perChannel <= 80)
        table = 0;
    else if (sampleRate != 48000 && perChannel >= 96)
        table = 1;
    else if (sampleRate != 32000 && perChannel <= 48)
        table = 2;
    else
        table = 3;
    if (table != s.tableNumber) {
        // ReadAllocTable clears and refills s.alloc in place. If it throws midway, -1 makes the
        // next Configure read the table again instead of keeping a partial one.
        s.tableNumber = -1;
        s.subbandLimit = ReadAllocTable(table, s.alloc);
        s.tableNumber = table;
    }
    // Bytes per frame, from its length in milliseconds times the bytes per millisecond. 192 kbit/s
    // gives exactly 576 at 48000 Hz and 626.94 at 44100 Hz.
    const double slots = 1152.0 / (sampleRate / 1000.0) * (kbps / 8.0);
    s.wholeSlots = int32_t(slots);
    s.fraction = slots - s.wholeSlots;
    s.lag = -s.fraction;
    // Each encoding starts from silence with the thresholds of its own rate.
    DebugPrintf("absthr[][] sampling frequency index: %d\n", rateIndex);
    // The threshold files are numbered by rising sample rate, 0 for 32000 Hz up to 2 for 48000 Hz,
    // which differs from the header's rate index.
    const auto threshold = ReadAbsThreshold(rateIndex == 0 ? 1 : rateIndex == 1 ? 2 : 0);
    for (auto& m : s.model) m.Init(sampleRate, threshold);
    for (auto& h : s.history) h.fill(0.0);
    s.frames = 0;
    s.configured = true;
}

// Ignores both arguments, encodes all whole frames the input holds at the time and answers 0
// whatever the number.
int64_t StereoPCMMPAEncoder::Process(OpenTickler, int64_t) {
    MPAEncoderState& s = *state_;
    // Without a Configure that succeeded there is no rate, table or model to encode with.
    if (!s.configured) ThrowDVDErr(-27908);
    // The streams are picked up on the first call that finds both pins connected; until then each
    // call returns 0 and tries again. The writer keeps a plain pointer to s.out, so the buffered
    // stream has to exist first and outlive it.
    if (!opened_) {
        if (!input.IsConnected() || !output.IsConnected()) return 0;
        s.in = input.stream;
        s.out = std::make_unique<buffered_rt_stream>(output.stream, 0, kMpaOutputBuffer);
        s.writer.Open(s.out.get());
        opened_ = true;
    }
    // A remainder below 4608 bytes stays in the input, where later data can complete it.
    const int64_t frames = s.in->GetReadRemaining() / kMpaFrameBytes;
    std::vector<uint8_t> bytes(kMpaFrameBytes);
    for (int64_t f = 0; f < frames; ++f) {
        uint32_t got = 0;
        const int32_t result = s.in->Read(bytes.data(), kMpaFrameBytes, &got);
        // An error that still delivered some bytes is not raised; the rest of the frame is filled
        // with silence and encoded.
        if (result != 0 && got == 0) ThrowDVDErr(result);
        std::fill(bytes.begin() + got, bytes.end(), 0);
        for (int32_t i = 0; i < kMpaFrameSamples; ++i) {
            const size_t at = size_t(i) * 4;
            // Little-endian pairs, first channel first: bytes FF 7F give 32767. The cast through
            // 16 bits restores the sign.
            s.pcm[0][size_t(i)] = int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8));
            s.pcm[1][size_t(i)] = int16_t(uint16_t(bytes[at + 2] | bytes[at + 3] << 8));
        }
        EncodeMpaFrame(s);
    }
    return 0;
}

// The writer must empty into the buffered stream before that stream is flushed, or the last bytes
// would stay behind. Nothing happens if Process never opened the streams.
void StereoPCMMPAEncoder::Stop() {
    if (!opened_) return;
    state_->writer.Finish();
    const int32_t result = state_->out->Flush();
    if (result != 0) ThrowDVDErr(result);
}

// Counts from the last successful Configure, which sets it back to 0.
int64_t StereoPCMMPAEncoder::GetFramesEncoded() const noexcept {
    return state_->frames;
}
int32_t StereoPCMMPAEncoder::GetSubbandLimit() const noexcept {
    return state_->subbandLimit;
}
int32_t StereoPCMMPAEncoder::GetTableNumber() const noexcept {
    return state_->tableNumber;
}

} // namespace TesmarPipes
