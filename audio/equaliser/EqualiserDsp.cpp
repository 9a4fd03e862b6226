// The equaliser's chain, parameter hand-over and response curve.
#include "audio/equaliser/EqualiserDsp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "audio/framework/ValueScale.h"

namespace audio {

namespace {

// The order in which changed parameters reach the sections.
constexpr int32_t kApplyOrder[] = {0, 5, 9, 13, 7, 11, 15, 8, 12, 16, 6, 10, 14, 1, 4, 3, 2, 17, 20, 19, 18};

// Rounds a half upwards, so 0.5 becomes 1 and 0.49 becomes 0. The result is a whole number, which
// makes the later casts to int and the comparisons with 0 and 1 exact.
float RoundSwitch(float value) {
    return std::floor(value + 0.5f);
}

// The first value of every parameter differs from these, so the first pass applies them all.
std::array<float, kEqVstParameters> InitialCache() {
    // Two marks are needed because -1 can be a real gain in dB, while a switch, frequency or
    // bandwidth does not take it.
    std::array<float, kEqVstParameters> cache{};
    for (int32_t i = 0; i < kEqVstParameters; ++i) {
        // Picks indices 0, 3, 7, 11, 15 and 19. The mid bands repeat every four indices from 5, so
        // (11 - 5) % 4 == 2 marks 11 as a gain.
        const bool gain = i == kEqOutputGain || i == kEqLowGain || i == kEqHighGain ||
                          (i >= kEqMid1On && i <= 16 && (i - kEqMid1On) % 4 == 2);
        cache[static_cast<size_t>(i)] = gain ? -999.0f : -1.0f;
    }
    return cache;
}

} // namespace

// applyParameters rounds the values of these indices before it compares them with the cache; an
// index left out here would reach the int casts unrounded.
bool IsEqualizerSwitch(int32_t index) {
    return index == kEqLowOn || index == kEqLowMode || index == kEqMid1On || index == kEqMid2On ||
           index == kEqMid3On || index == kEqHighOn || index == kEqHighMode;
}

CResponseCurve::CResponseCurve() {
    // A logarithmic map of the point numbers onto 20 Hz to 20 kHz, used only to lay out the grid.
    const CRangeMap grid(0.0f, static_cast<float>(kResponsePoints - 1), 20.0f, 20000.0f, true);
    // The grid does not depend on the sample rate, so it is laid out once. With even logarithmic
    // steps the middle point, 129, lies at sqrt(20 * 20000), about 632 Hz.
    for (int i = 0; i < kResponsePoints; ++i)
        frequencies[static_cast<size_t>(i)] = grid.toDisplay(static_cast<float>(i));
    for (auto& curve : curves) curve.fill(0.0f);
}

// Works out |H|^2 directly from the real coefficients, without complex numbers. The leading
// denominator coefficient is taken as 1, so the caller must pass coefficients normalised that way,
// for a denominator of 1 + a1 z^-1 + a2 z^-2.
void CResponseCurve::evaluate(int curve, double b0, double b1, double b2, double a1, double a2, float factor,
                              float rate) {
    if (curve < 0 || curve >= kCurveCount) return;
    // The cosines depend only on the rate and the factor, so all seven curves share one set of
    // tables, and a change of gain or frequency costs no trigonometry.
    if (rate != cachedRate || factor != cachedFactor) {
        cachedRate = rate;
        cachedFactor = factor;
        const double perHertz = 2.0 * std::numbers::pi / (static_cast<double>(rate) * factor);
        for (size_t i = 0; i < kResponsePoints; ++i) {
            // The angle per sample of the point's frequency: 1000 Hz at 48000 Hz with factor 1
            // gives 2 pi / 48, about 0.131.
            const double theta = perHertz * frequencies[i];
            cosOmega[i] = std::cos(theta);
            cos2Omega[i] = std::cos(2.0 * theta);
        }
    }
    auto& out = curves[static_cast<size_t>(curve)];
    const float nyquist = rate / 2.0f;
    for (size_t i = 0; i < kResponsePoints; ++i) {
        // Written as a negation so that a NaN on either side also ends up here. At 32000 Hz the
        // points from 16 kHz upwards become NaN; at 44100 Hz the whole grid stays below 22050 Hz.
        if (!(frequencies[i] < nyquist)) {
            out[i] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        // The squared magnitude of b0 + b1 z^-1 + b2 z^-2 on the unit circle, multiplied out; d
        // below is the same expansion with 1, a1 and a2.
        const double n =
            b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * b1 * (b0 + b2) * cosOmega[i] + 2.0 * b0 * b2 * cos2Omega[i];
        const double d =
            1.0 + a1 * a1 + a2 * a2 + 2.0 * a1 * (1.0 + a2) * cosOmega[i] + 2.0 * a2 * cos2Omega[i];
        // n and d are squares already, hence 10 and not 20: b0 = 2 with the other coefficients at
        // zero gives n / d = 4, about 6.02 dB. A numerator of exactly zero gives minus infinity.
        out[i] = static_cast<float>(10.0 * std::log10(n / d));
    }
}

// Adding decibels multiplies magnitudes, which is what sections in series do. A NaN in an enabled
// curve carries into the sum; a disabled curve may hold old values, since it is skipped. The
// caller provides room for kResponsePoints floats.
void CResponseCurve::sum(float* out) const {
    std::fill(out, out + kResponsePoints, 0.0f);
    for (size_t k = 0; k < kCurveCount; ++k) {
        if (!enabled[k]) continue;
        for (size_t i = 0; i < kResponsePoints; ++i) out[i] += curves[k][i];
    }
}

CEqualizerDsp::CEqualizerDsp(int channels, int sampleRate, int outputChannels, int blockSize)
    : CPluginDsp(channels, static_cast<float>(sampleRate), outputChannels, blockSize),
      CBlockedProcessor(channels, blockSize, outputChannels == 0 ? channels : outputChannels),
      // Only channels that have both an input and an output are filtered.
      channels_(std::max(0, outputChannels == 0 ? channels : std::min(channels, outputChannels))),
      cached_(InitialCache()) {
    // Qualified because the constructor's int parameter of the same name hides the method.
    const float rate = CPluginDsp::sampleRate();
    for (auto& peak : peaks_) peak = std::make_unique<CPeakingSection>(rate, channels_);
    lowShelf_ = std::make_unique<CShelvingSection>(rate, channels_, 0);
    highShelf_ = std::make_unique<CShelvingSection>(rate, channels_, 2);
    lowCut_ = std::make_unique<CCutSection>(rate, channels_, 0);
    highCut_ = std::make_unique<CCutSection>(rate, channels_, 2);
    const auto n = static_cast<size_t>(channels_);
    outputGainDb_.assign(n, 0.0f);
    gainDirty_.assign(n, 0);
    // Each band keeps its switch, mode and dirty mark per channel. All marks start at zero, so
    // nothing is published until applyParameters or a section reports a change.
    for (Band* band : {&low_, &high_, &mid_[0], &mid_[1], &mid_[2]}) {
        band->on.assign(n, 0);
        band->mode.assign(n, 0);
        band->dirty.assign(n, 0);
    }
    responses_.assign(n, std::vector<float>(kResponsePoints, 0.0f));
    for (size_t c = 0; c < n; ++c) curves_.push_back(std::make_unique<CResponseCurve>());
}

CEqualizerDsp::~CEqualizerDsp() = default;

int32_t CEqualizerDsp::getLatency() {
    return 0;
}

// Both sections of an edge band are in the list at all times; setActive decides which of them
// takes effect. The pointers are borrowed from the unique_ptr members and must not be deleted.
std::array<CFilterSection*, 7> CEqualizerDsp::chain() const {
    return {lowShelf_.get(), lowCut_.get(),    peaks_[0].get(), peaks_[1].get(),
            peaks_[2].get(), highShelf_.get(), highCut_.get()};
}

void CEqualizerDsp::processCore(float** inputs, float** work, int frames) {
    // Both base classes have a process, so the name is qualified to choose the one that works in
    // sub-blocks.
    CBlockedProcessor::process(inputs, work, frames);
}

// The gain loop also carries the signal from in to out, so it has to run at 0 dB too: the sections
// after it read and write out only. The factor is 10^(dB / 20), so 20 dB gives 10 and -6 dB about
// 0.501.
void CEqualizerDsp::processSubBlock(float** in, float** out, int frames) {
    for (int c = 0; c < channels_; ++c) {
        // No smoothing: a new gain starts with the next sub-block.
        const auto factor =
            static_cast<float>(std::exp(0.05 * outputGainDb_[static_cast<size_t>(c)] * 2.30258509299));
        const float* source = in[c];
        float* target = out[c];
        for (int i = 0; i < frames; ++i) target[i] = factor * source[i];
    }
    for (CFilterSection* section : chain()) section->process(out, out, frames);
}

// Takes the switch and the mode together, because either one changes which section runs. On with
// mode 1 activates the cut, on with mode 0 the shelf, and off silences neither the signal nor the
// settings but deactivates both sections. The caller passes rounded values.
void CEqualizerDsp::applyBandSwitch(Band& band, CShelvingSection& shelf, CCutSection& cut, float on,
                                    float mode) {
    for (int c = 0; c < channels_; ++c) {
        const auto k = static_cast<size_t>(c);
        band.on[k] = static_cast<int>(on);
        band.mode[k] = static_cast<int>(mode);
        // Only one section of a band is active; both keep the band's frequency.
        cut.setActive(c, band.mode[k] == 1 ? static_cast<float>(band.on[k]) : 0.0f);
        shelf.setActive(c, band.mode[k] != 0 ? 0.0f : static_cast<float>(band.on[k]));
        band.dirty[k] = 1;
    }
}

void CEqualizerDsp::applyParameters(CParameterSet& parameters) {
    for (const int32_t index : kApplyOrder) {
        if (!parameters.isChanged(index)) continue;
        // The changed mark goes even when the value turns out to be the same, so the parameter is
        // not looked at again until the next change.
        float value = parameters.getValueInRangeAndClear(index);
        // Rounding comes before the comparison, so a switch moving from 0.7 to 0.9 is 1 both times
        // and counts as unchanged.
        if (IsEqualizerSwitch(index)) value = RoundSwitch(value);
        float& cached = cached_[static_cast<size_t>(index)];
        if (value == cached) continue;
        cached = value;
        if (index == kEqOutputGain) {
            std::fill(outputGainDb_.begin(), outputGainDb_.end(), value);
            std::fill(gainDirty_.begin(), gainDirty_.end(), 1);
        } else if (index >= kEqMid1On && index <= 16) {
            // Index 11 gives (11 - 5) / 4 = 1 and (11 - 5) % 4 = 2: the gain of the second mid
            // band.
            const auto n = static_cast<size_t>((index - kEqMid1On) / 4);
            CPeakingSection& peak = *peaks_[n];
            for (int c = 0; c < channels_; ++c) {
                switch ((index - kEqMid1On) % 4) {
                case 0:
                    mid_[n].on[static_cast<size_t>(c)] = static_cast<int>(value);
                    peak.setActive(c, value);
                    break;
                case 1:
                    peak.setFrequency(c, value);
                    break;
                case 2:
                    peak.setGain(c, value);
                    break;
                default:
                    peak.setBandwidth(c, value);
                    break;
                }
                mid_[n].dirty[static_cast<size_t>(c)] = 1;
            }
        } else {
            const bool lowBand = index < kEqMid1On;
            Band& band = lowBand ? low_ : high_;
            CShelvingSection& shelf = lowBand ? *lowShelf_ : *highShelf_;
            CCutSection& cut = lowBand ? *lowCut_ : *highCut_;
            const int32_t onIndex = lowBand ? kEqLowOn : kEqHighOn;
            const int32_t modeIndex = lowBand ? kEqLowMode : kEqHighMode;
            if (index == onIndex) {
                // The partner value comes from the parameter set and not from cached_, because in
                // the first pass the mode's entry still holds its starting mark of -1 when the
                // switch is applied.
                applyBandSwitch(band, shelf, cut, value, RoundSwitch(parameters.getValue(modeIndex)));
            } else if (index == modeIndex) {
                applyBandSwitch(band, shelf, cut, RoundSwitch(parameters.getValue(onIndex)), value);
            } else {
                const bool gain = index == kEqLowGain || index == kEqHighGain;
                for (int c = 0; c < channels_; ++c) {
                    if (gain) {
                        shelf.setGain(c, value);
                    } else {
                        // The shelf and the cut both receive the frequency, whichever is active,
                        // so a change of mode finds it already set. The gain goes to the shelf
                        // alone.
                        shelf.setFrequency(c, value);
                        cut.setFrequency(c, value);
                    }
                    band.dirty[static_cast<size_t>(c)] = 1;
                }
            }
        }
    }
}

void CEqualizerDsp::evaluate(int c, const CFilterSection& section, int curve) {
    float a[3], b[3];
    section.getCoefficients(c, a, b);
    // a[0] is not passed on, because the response formula takes it as 1.
    curves_[static_cast<size_t>(c)]->evaluate(curve, b[0], b[1], b[2], a[1], a[2], 1.0f, sampleRate());
}

// Enables at most one of the band's two curves. A band that is off needs no new values, since sum
// skips its curves; they are computed afresh when the band is switched on.
void CEqualizerDsp::curveForEdge(int c, const Band& band, CShelvingSection& shelf, CCutSection& cut,
                                 int shelfCurve, int cutCurve) {
    CResponseCurve& curve = *curves_[static_cast<size_t>(c)];
    const auto k = static_cast<size_t>(c);
    const bool on = band.on[k] != 0;
    const bool cutMode = band.mode[k] != 0;
    curve.enable(cutCurve, on && cutMode);
    curve.enable(shelfCurve, on && !cutMode);
    if (on)
        evaluate(c, cutMode ? static_cast<const CFilterSection&>(cut) : shelf,
                 cutMode ? cutCurve : shelfCurve);
}

void CEqualizerDsp::publishResponse(CParameterSet& parameters) {
    for (int c = 0; c < channels_; ++c) {
        const auto k = static_cast<size_t>(c);
        // A glide that has just ended shows its final coefficients once more. Every section is asked,
        // so that no mark is left standing.
        for (int n = 0; n < 3; ++n)
            if (peaks_[n]->takeChanged(c) != 0) mid_[n].dirty[k] = 1;
        // The bitwise | makes both calls run; with || a change in the shelf would leave the cut's
        // mark standing.
        if ((lowShelf_->takeChanged(c) | lowCut_->takeChanged(c)) != 0) low_.dirty[k] = 1;
        if ((highShelf_->takeChanged(c) | highCut_->takeChanged(c)) != 0) high_.dirty[k] = 1;
        // Only channels with a mark are recomputed, and in them only the marked bands; the other
        // curves are reused by the sum.
        if (gainDirty_[k] == 0 && low_.dirty[k] == 0 && high_.dirty[k] == 0 && mid_[0].dirty[k] == 0 &&
            mid_[1].dirty[k] == 0 && mid_[2].dirty[k] == 0)
            continue;
        responseChanged_ = true;
        if (low_.dirty[k] != 0)
            curveForEdge(c, low_, *lowShelf_, *lowCut_, CResponseCurve::kLowShelf, CResponseCurve::kLowCut);
        if (high_.dirty[k] != 0)
            curveForEdge(c, high_, *highShelf_, *highCut_, CResponseCurve::kHighShelf,
                         CResponseCurve::kHighCut);
        CResponseCurve& curve = *curves_[k];
        for (int n = 0; n < 3; ++n) {
            if (mid_[n].dirty[k] == 0) continue;
            const int which = CResponseCurve::kMid1 + n;
            curve.enable(which, mid_[n].on[k] != 0);
            if (mid_[n].on[k] != 0) evaluate(c, *peaks_[n], which);
        }
        std::vector<float>& response = responses_[k];
        curve.sum(response.data());
        // The output gain is the same at every frequency, so it is added once per point after the
        // sum.
        for (float& point : response) point += outputGainDb_[k];
        gainDirty_[k] = low_.dirty[k] = high_.dirty[k] = 0;
        for (Band& mid : mid_) mid.dirty[k] = 0;
    }
    // The record carries the first channel only; applyParameters gives every channel the same
    // values. The other channels stay readable through response().
    if (responseChanged_ && channels_ > 0)
        parameters.setBlob(kEqResponse, responses_[0].data(), kResponseBytes, 0);
    responseChanged_ = false;
}

// cached_ is left as it is, so applyParameters will not resend unchanged values after a resume:
// the sections must keep their settings through reset().
void CEqualizerDsp::onResume() {
    for (CFilterSection* section : chain()) {
        section->glideEnabled = true;
        section->reset();
    }
    CPluginDsp::onWake();
}

void CEqualizerDsp::onSuspend() {
    // Covers the inactive sections as well, since a mode change while suspended can make one of
    // them active.
    for (CFilterSection* section : chain()) section->glideEnabled = false;
}

} // namespace audio
