// The multiband compressor's crossovers, band delays, block re-buffer, band processing and DSP.
#include "audio/multiband/MultibandDsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {

namespace {

// The crossover lowpass's tolerance scheme: 0.3 dB ripple, 30 dB down 300 Hz above the passband edge.
constexpr double kPassRipple = -0.3;
// This holds for one pass. The crossover runs the design backward and then forward, so the stage's
// own figures double: 60 dB down, and 0.6 dB of ripple.
constexpr double kStopLevel = -30.0;
constexpr double kTransition = 300.0;
// The highest crossover, as a fraction of the rate, whose design stays clear of the unit circle.
constexpr double kHighestCrossover = 0.35;

void Copy(const float* src, float* dst, int frames) {
    if (src != dst && frames > 0) std::memmove(dst, src, static_cast<size_t>(frames) * sizeof(float));
}

} // namespace

CBiquadSection::CBiquadSection(int channels)
    : channels(channels), x1(static_cast<size_t>(channels)), x2(static_cast<size_t>(channels)),
      y1(static_cast<size_t>(channels)), y2(static_cast<size_t>(channels)) {}

// The states are left alone, so new coefficients carry on from the old history unless reset() is
// called. An exact identity is recognised here, and process() then copies instead of computing.
void CBiquadSection::setCoefficients(double nb0, double nb1, double nb2, double na1, double na2) {
    b0 = nb0;
    b1 = nb1;
    b2 = nb2;
    a1 = na1;
    a2 = na2;
    passThrough = a1 == 0 && a2 == 0 && b0 == 1 && b1 == 0 && b2 == 0;
}

void CBiquadSection::process(float** src, float** dst, int frames) {
    if (frames <= 0) return;
    for (int c = 0; c < channels; ++c) {
        const float* in = src[c];
        float* out = dst[c];
        if (passThrough) {
            // A copying section still keeps its history: its last two inputs are also its last two
            // outputs, so coefficients set later start from the true past. With a single frame the
            // older value is the previous call's x1, which is why it is read before x1 is
            // overwritten.
            const double previous = frames >= 2 ? in[frames - 2] : x1[c];
            x1[c] = y1[c] = in[frames - 1];
            x2[c] = y2[c] = previous;
            Copy(in, out, frames);
            continue;
        }
        double sx1 = x1[c], sx2 = x2[c], sy1 = y1[c], sy2 = y2[c];
        for (int i = 0; i < frames; ++i) {
            const double x = in[i];
            const double y = b0 * x + b1 * sx1 + b2 * sx2 - a1 * sy1 - a2 * sy2;
            sx2 = sx1;
            sx1 = x;
            sy2 = sy1;
            sy1 = y;
            out[i] = static_cast<float>(y);
        }
        // Denormal-prone output states go to exact zero; a state that turned non-finite starts again.
        if (std::fabs(sy1) < kSectionFlush) sy1 = 0.0;
        if (std::fabs(sy2) < kSectionFlush) sy2 = 0.0;
        if (!std::isfinite(sx1) || !std::isfinite(sx2) || !std::isfinite(sy1) || !std::isfinite(sy2))
            sx1 = sx2 = sy1 = sy2 = 0.0;
        x1[c] = sx1;
        x2[c] = sx2;
        y1[c] = sy1;
        y2[c] = sy2;
    }
}

void CBiquadSection::reset() {
    std::fill(x1.begin(), x1.end(), 0.0);
    std::fill(x2.begin(), x2.end(), 0.0);
    std::fill(y1.begin(), y1.end(), 0.0);
    std::fill(y2.begin(), y2.end(), 0.0);
}

CBiquadCascade::CBiquadCascade(int maxOrder)
    : sectionFilters(static_cast<size_t>(std::max((maxOrder + 1) / 2, 1))) {}

// The stated count is held to what the block really contains and to the sections allocated: 10
// values give (10 - 2) / 4 = 2 sections. A block too short for count and gain leaves the former
// design in place.
void CBiquadCascade::load(const std::vector<double>& result) {
    if (result.size() < 2) return;
    gain = result[1];
    const auto available = static_cast<int32_t>((result.size() - 2) / 4);
    sectionCount = std::clamp(static_cast<int32_t>(result[0]), 0,
                              std::min(available, static_cast<int32_t>(sectionFilters.size())));
    for (int32_t i = 0; i < sectionCount; ++i) {
        const double* s = &result[2 + 4 * static_cast<size_t>(i)];
        // The leading numerator coefficient is 1 because the whole gain is applied once, in
        // process().
        sectionFilters[static_cast<size_t>(i)].setCoefficients(1.0, s[0], s[1], s[2], s[3]);
    }
}

// src may be dst: each frame is read before it is written, and the sections then work on dst
// alone. &dst serves as a row array of one channel, which fits because the sections are built with
// the default single channel.
void CBiquadCascade::process(const float* src, float* dst, int frames) {
    const auto g = static_cast<float>(gain);
    for (int i = 0; i < frames; ++i) dst[i] = g * src[i];
    for (int32_t s = 0; s < sectionCount; ++s)
        sectionFilters[static_cast<size_t>(s)].process(&dst, &dst, frames);
}

void CBiquadCascade::reset() {
    for (auto& section : sectionFilters) section.reset();
}

CBlockDelay::CBlockDelay(int channels, int delay, int maxBlock)
    : channels(channels), delay(0), maxBlock(maxBlock), from_(channels), to_(channels) {
    setDelay(delay);
}

// Builds a new line, so the audio held in the old one is dropped. A negative delay counts as 0.
void CBlockDelay::setDelay(int frames) {
    delay = std::max(frames, 0);
    line_ = std::make_unique<CDelayLine>(channels, delay);
}

void CBlockDelay::process(float** src, int srcOffset, float** dst, int dstOffset, int frames) {
    if (!isValid() || frames <= 0) return;
    for (int c = 0; c < channels; ++c) {
        from_.cells[c] = src[c] + srcOffset;
        to_.cells[c] = dst[c] + dstOffset;
    }
    line_->process(from_.cells, to_.cells, frames);
}

void CBlockDelay::reset() {
    if (isValid()) line_->reset();
}

CLowpassRun::CLowpassRun(int channels, int maxOrder, int overlap) : tail(channels, std::max(overlap, 1)) {
    for (int c = 0; c < channels; ++c) {
        backward.emplace_back(maxOrder);
        forward.emplace_back(maxOrder);
    }
}

void CLowpassRun::reset() {
    tail.fill(0.0f);
    for (auto& cascade : backward) cascade.reset();
    for (auto& cascade : forward) cascade.reset();
}

CZeroPhaseLowpass::CZeroPhaseLowpass(int channels, int sampleRate, int blockLength, int overlap,
                                     double cutoff, int maxOrder)
    : channels(channels), maxOrder(maxOrder), blockLength(blockLength),
      overlap(overlap == -1 ? blockLength / 2 : std::max(overlap, 0)), sampleRate(sampleRate),
      warmUpFrames(std::max(static_cast<int>(kCrossoverFadeSeconds * sampleRate), 1)),
      fadeFrames(std::max(static_cast<int>(kCrossoverFadeSeconds * sampleRate), 1)),
      reversed(channels, blockLength + this->overlap), filtered(channels, blockLength + this->overlap),
      incomingOut(channels, std::max(blockLength, 1)),
      current(std::make_unique<CLowpassRun>(channels, maxOrder, this->overlap)),
      incoming(std::make_unique<CLowpassRun>(channels, maxOrder, this->overlap)) {
    // Set equal so that reset() below finds nothing pending and does not design a second time.
    requested_ = currentCutoff_ = static_cast<int>(cutoff);
    design(cutoff, *current);
    reset();
}

// One design serves every channel in both directions. load() keeps the states, so they have to be
// clear or be cleared: beginChange() and reset() do so afterwards, and setCutoff() calls this only
// at rest.
void CZeroPhaseLowpass::design(double cutoff, CLowpassRun& run) {
    designer.designEllipticLowpass(sampleRate, kPassRipple, kStopLevel, cutoff, cutoff + kTransition,
                                   maxOrder);
    for (int c = 0; c < channels; ++c) {
        run.backward[static_cast<size_t>(c)].load(designer.sections);
        run.forward[static_cast<size_t>(c)].load(designer.sections);
    }
}

// Example: a change from 500 to 800 Hz is under way and 900 is asked for. Only requested_ moves;
// process() completes the 800 Hz design and then begins the one for 900.
void CZeroPhaseLowpass::setCutoff(int hertz) {
    requested_ = hertz;
    if (atRest_) {
        // Nothing has been filtered since the states were cleared: no state belongs to another design.
        changing_ = false;
        if (hertz != currentCutoff_) design(hertz, *current);
        currentCutoff_ = hertz;
        return;
    }
    // A change under way finishes first; the request waits in requested_.
    if (!changing_ && hertz != currentCutoff_) beginChange(hertz);
}

void CZeroPhaseLowpass::beginChange(int hertz) {
    design(hertz, *incoming);
    // After an earlier swap this run still holds the states of the design heard before, so it is
    // cleared before it filters anything.
    incoming->reset();
    incomingCutoff_ = hertz;
    changePosition_ = 0;
    changing_ = true;
}

// Filters the block in reversed time, then forward. With n = 4 and c = 2, rev is x3 x2 x1 x0 0 0,
// and fil[4] and fil[5] are times -1 and -2, which are completed by adding tl from the previous
// block. Turned round again, fil runs from time -2 to 3, and the forward pass takes the first
// four, so the output is 2 frames late. The newest two wait in tl until the next block has rung
// into them. c must not exceed n.
void CZeroPhaseLowpass::run(CLowpassRun& pass, float** in, float** out) {
    const int n = blockLength;
    const int c = overlap;
    for (int ch = 0; ch < channels; ++ch) {
        float* rev = reversed.rows[ch];
        float* fil = filtered.rows[ch];
        float* tl = pass.tail.rows[ch];
        for (int i = 0; i < n; ++i) rev[i] = in[ch][n - 1 - i];
        std::fill(rev + n, rev + n + c, 0.0f);
        pass.backward[static_cast<size_t>(ch)].process(rev, fil, n + c);
        // What the backward pass rang into the zero padding belongs to the previous block's region.
        for (int j = 0; j < c; ++j) fil[n + j] += tl[j];
        // Saved after the old tail has been added and before the reversal, because tl is kept in
        // reversed time: tl[0] is the newest frame.
        std::copy(fil, fil + c, tl);
        std::reverse(fil, fil + n + c);
        pass.forward[static_cast<size_t>(ch)].process(fil, out[ch], n);
    }
}

void CZeroPhaseLowpass::process(float** in, float** out) {
    atRest_ = false;
    // The incoming design reads the input before the running one may overwrite it in place.
    if (changing_) run(*incoming, in, incomingOut.rows);
    run(*current, in, out);
    if (!changing_) return;
    const int n = blockLength;
    for (int ch = 0; ch < channels; ++ch) {
        const float* next = incomingOut.rows[ch];
        float* heard = out[ch];
        for (int i = 0; i < n; ++i) {
            // Counts from 1 after the warm-up. At 48000 Hz both spans are 960 frames: frames 1 to
            // 960 of a change leave the output alone, frame 961 mixes in 1/960 of the new design,
            // and frame 1920 reaches full weight.
            const int faded = changePosition_ + i + 1 - warmUpFrames;
            if (faded <= 0) continue;
            const float w =
                faded >= fadeFrames ? 1.0f : static_cast<float>(faded) / static_cast<float>(fadeFrames);
            heard[i] += w * (next[i] - heard[i]);
        }
    }
    changePosition_ += n;
    // A change ends only with a block: at 48000 Hz and 512 frames a block, after the fourth, at
    // 2048. The frames past 1920 already had weight 1, so the swap makes no step.
    if (changePosition_ < warmUpFrames + fadeFrames) return;
    std::swap(current, incoming);
    currentCutoff_ = incomingCutoff_;
    changing_ = false;
    if (requested_ != currentCutoff_) beginChange(requested_);
}

void CZeroPhaseLowpass::reset() {
    reversed.fill(0.0f);
    filtered.fill(0.0f);
    incomingOut.fill(0.0f);
    // With every state cleared the design last asked for is taken at once.
    changing_ = false;
    if (requested_ != currentCutoff_) design(requested_, *current);
    currentCutoff_ = requested_;
    current->reset();
    incoming->reset();
    atRest_ = true;
}

// A block length of at least 1 keeps push() moving, since its loop advances by the room left in
// the block. outBlock has the larger of the two channel counts, so a processBlock() that writes a
// row per input channel has room.
CBlockRebuffer::CBlockRebuffer(int channels, int blockLength, int outputChannels)
    : blockLength(std::max(blockLength, 1)), inputChannels(channels),
      outputChannels(outputChannels == -1 ? channels : outputChannels), inBlock(channels, this->blockLength),
      outBlock(std::max(channels, this->outputChannels), this->blockLength) {}

void CBlockRebuffer::reset() {
    fill = 0;
    inBlock.fill(0.0f);
    outBlock.fill(0.0f);
}

void CBlockRebuffer::push(float** in, float** out, int frames) {
    for (int done = 0; done < frames;) {
        // n is at least 1, because fill returns to 0 as soon as it reaches blockLength. Example:
        // blocks of 512 and a push of 700 from fill 0 give out 512 frames of the last result,
        // process the block, give out 188 frames of the new result and leave fill at 188.
        const int n = std::min(frames - done, blockLength - fill);
        // Frame by frame so that the caller's input and output may be the same rows.
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < inputChannels; ++c) inBlock.rows[c][fill + i] = in[c][done + i];
            for (int c = 0; c < outputChannels; ++c) out[c][done + i] = outBlock.rows[c][fill + i];
        }
        fill += n;
        done += n;
        if (fill == blockLength) {
            processBlock(inBlock.rows, outBlock.rows);
            fill = 0;
        }
    }
}

CMultibandCore::CMultibandCore(int sampleRate, int channels, int blockLength, int bandCount, int maxOrder)
    : CBlockRebuffer(channels, blockLength, channels), sampleRate(sampleRate), channels(channels),
      bandCount(std::max(bandCount, 1)), maxOrder(maxOrder), scratch(channels, this->blockLength) {
    const int n = this->blockLength;
    const double rate = sampleRate;
    bandEdges.assign(static_cast<size_t>(this->bandCount), {0.0, 0.0});
    bandEdges[0].first = 20.0;
    for (int k = 0; k + 1 < this->bandCount; ++k) {
        // Equal steps in log frequency, each a third of the way from 20 Hz to half the rate, which
        // is 20 x (0.025 x rate). At 48000 Hz the two edges of a three-band split fall near 212.5
        // and 2258.5 Hz.
        const double edge = std::exp2(std::log2(20.0) + (k + 1) * std::log2(0.025 * rate) / 3.0);
        bandEdges[static_cast<size_t>(k)].second = edge;
        bandEdges[static_cast<size_t>(k + 1)].first = edge;
    }
    bandEdges.back().second = 0.5 * rate;
    for (int b = 0; b < this->bandCount; ++b) {
        bandBuffers.push_back(std::make_unique<CChannelBuffer>(channels, n));
        bandRows_.push_back(bandBuffers.back()->rows);
    }
    for (int k = 0; k + 1 < this->bandCount; ++k)
        crossovers.push_back(std::make_unique<CZeroPhaseLowpass>(
            channels, sampleRate, n, n / 2, bandEdges[static_cast<size_t>(k)].second, maxOrder));
    const int overlap = crossovers.empty() ? 0 : crossovers[0]->overlap;
    // A crossover's lowpass comes out overlap frames late, so the input it is subtracted from has
    // to wait as long.
    for (int k = 0; k + 1 < this->bandCount; ++k)
        inputDelays.push_back(std::make_unique<CBlockDelay>(channels, overlap, n));
    // A band does not pass the crossovers after the one that split it off, so it waits out their
    // lateness here. With three bands only band 0 needs this: (3 - 2 - 0) x overlap, one
    // crossover's worth. The last two bands come out of the same final stage.
    for (int k = 0; k + 2 < this->bandCount; ++k)
        bandDelays.push_back(std::make_unique<CBlockDelay>(channels, (this->bandCount - 2 - k) * overlap, n));
    for (int b = 0; b < this->bandCount; ++b) {
        auto compressor = std::make_unique<CCompressor>(channels, static_cast<float>(rate), 1.0f, 100.0f, 30);
        compressor->blend = 0.8f;
        compressor->autoRelease = false;
        compressor->lookahead = true;
        compressors.push_back(std::move(compressor));
    }
}

void CMultibandCore::reset() {
    CBlockRebuffer::reset();
    for (auto& stage : crossovers) stage->reset();
    for (auto& line : inputDelays) line->reset();
    for (auto& line : bandDelays) line->reset();
    for (auto& band : bandBuffers) band->fill(0.0f);
    scratch.fill(0.0f);
    for (auto& compressor : compressors) compressor->reset();
}

// Splits from the bottom up: each crossover's lowpass becomes a band, and the delayed input less
// that band goes back into x as the next stage's input. x is therefore overwritten, and what
// remains at the end is the top band. Forming the rest by subtraction lets the bands add up to the
// delayed input, within float rounding.
void CMultibandCore::processBlock(float** x, float** y) {
    const int n = blockLength;
    for (size_t k = 0; k < crossovers.size(); ++k) {
        float** band = bandRows_[k];
        inputDelays[k]->process(x, 0, scratch.rows, 0, n);
        crossovers[k]->process(x, band);
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < n; ++i) scratch.rows[c][i] -= band[c][i];
            std::copy(scratch.rows[c], scratch.rows[c] + n, x[c]);
        }
    }
    float** top = bandRows_.back();
    for (int c = 0; c < channels; ++c) std::copy(x[c], x[c] + n, top[c]);
    for (size_t k = 0; k < bandDelays.size(); ++k)
        bandDelays[k]->process(bandRows_[k], 0, bandRows_[k], 0, n);
    processBands(bandRows_.data());
    for (int c = 0; c < channels; ++c) {
        // The bands are all split and compressed under solo too, so their states are up to date
        // when it ends. soloBand is a valid index here, because setSoloBand() sets soloActive only
        // for one.
        if (soloActive) {
            const float* solo = bandRows_[static_cast<size_t>(soloBand)][c];
            for (int i = 0; i < n; ++i) y[c][i] = solo[i] * outputGain;
        } else {
            for (int i = 0; i < n; ++i) {
                long double sum = 0;
                for (int b = 0; b < bandCount; ++b) sum += bandRows_[static_cast<size_t>(b)][c][i];
                y[c][i] = static_cast<float>(sum * outputGain);
            }
        }
    }
}

void CMultibandCore::processBands(float*** bands) {
    for (int b = 0; b < bandCount; ++b)
        compressors[static_cast<size_t>(b)]->process(bands[b], bands[b], blockLength);
}

void CMultibandCore::setCrossoverFrequency(double hertz, int index) {
    // These two rates have higher ceilings of their own for the upper crossover, 12800 and 8750
    // Hz, in place of the general 11200 and 7717.5. The lower crossover keeps the general limit at
    // every rate, for instance 16800 Hz at 48000.
    const bool heldHere = index == 2 && (sampleRate == 32000 || sampleRate == 22050);
    if (index == 2) {
        if (sampleRate == 32000 && hertz > 12800.0) hertz = 12800.0;
        if (sampleRate == 22050 && hertz > 8750.0) hertz = 8750.0;
    }
    // At other rates a crossover near half the rate widens its stopband edge so far past the Nyquist
    // frequency that the design's poles reach the unit circle (at 8000 Hz the effect's ranges allow
    // crossovers above 4000 Hz): it is held at 0.35 of the rate, where the poles stay within 0.87.
    if (!heldHere && hertz > kHighestCrossover * sampleRate) hertz = kHighestCrossover * sampleRate;
    // Crossovers count from 1: crossover i is the upper edge of band i - 1 and the lower edge of
    // band i. The stored edges keep the fraction, while the filter gets whole hertz.
    if (index <= 0 || index >= bandCount) return;
    bandEdges[static_cast<size_t>(index - 1)].second = hertz;
    bandEdges[static_cast<size_t>(index)].first = hertz;
    crossovers[static_cast<size_t>(index - 1)]->setCutoff(static_cast<int>(hertz));
}

void CMultibandCore::setSoloBand(int band) {
    soloBand = band;
    soloActive = band >= 0 && band < bandCount;
}

// One block for the re-buffering, one overlap per crossover, and the compressors' lookahead, read
// from the first since they are all built alike. Three bands with blocks of 512 give 2 x 256 + 512
// = 1024 plus the lookahead. A single band has no crossover to ask, hence the early return.
int32_t CMultibandCore::getLatency() const {
    const int32_t lookahead = compressors.empty() ? 0 : compressors[0]->getLatency();
    if (bandCount < 2) return lookahead + blockLength;
    return lookahead + (bandCount - 1) * crossovers[0]->overlap + blockLength;
}

CMultibandDsp::CMultibandDsp(int inputChannels, int sampleRate, int outputChannels, int blockSize)
    : CPluginDsp(inputChannels, static_cast<float>(sampleRate), outputChannels, blockSize),
      CBlockedProcessor(inputChannels, blockSize, outputChannels == 0 ? inputChannels : outputChannels) {
    enableSilenceSleep(true);
    enableDelayedDryPath(true);
    // The band setters and getReduction() test against the same 3 bands, so they must change
    // together with this call.
    core = std::make_unique<CMultibandCore>(sampleRate, inputChannels, blockSize, 3, 4);
}

int32_t CMultibandDsp::getLatency() {
    return core->getLatency();
}

// Processing resumes from cleared lines and filters, so nothing from before the sleep is heard
// again, and a cutoff set before then is taken at once.
int32_t CMultibandDsp::onSleep() {
    core->reset();
    return 0;
}

void CMultibandDsp::processCore(float** inputs, float** work, int frames) {
    CBlockedProcessor::process(inputs, work, frames);
}

void CMultibandDsp::processSubBlock(float** in, float** out, int frames) {
    core->push(in, out, frames);
    // Outputs beyond the input channels carry nothing.
    for (int c = core->outputChannels; c < subOutputs.size; ++c) std::fill(out[c], out[c] + frames, 0.0f);
}

void CMultibandDsp::setThreshold(float dB, int band) {
    if (band >= 0 && band < 3) core->compressors[static_cast<size_t>(band)]->setThreshold(dB);
}

void CMultibandDsp::setRatio(float ratio, int band) {
    if (band >= 0 && band < 3) core->compressors[static_cast<size_t>(band)]->setRatio(ratio);
}

void CMultibandDsp::setAttack(float ms, int band) {
    if (band >= 0 && band < 3)
        core->compressors[static_cast<size_t>(band)]->attackCoef = OnePoleCoefficient(sampleRate(), ms);
}

void CMultibandDsp::setRelease(float ms, int band) {
    if (band >= 0 && band < 3)
        core->compressors[static_cast<size_t>(band)]->releaseCoef = OnePoleCoefficient(sampleRate(), ms);
}

void CMultibandDsp::setBandGain(float dB, int band) {
    if (band >= 0 && band < 3)
        core->compressors[static_cast<size_t>(band)]->makeUpGain =
            static_cast<float>(std::pow(10.0, dB / 20.0));
}

// A v of 10 sets 1024 Hz. Any index other than 1 or 2 is ignored.
void CMultibandDsp::setCrossover(float v, int index) {
    if (index == 1 || index == 2) core->setCrossoverFrequency(std::exp2(static_cast<double>(v)), index);
}

void CMultibandDsp::setSolo(float x) {
    soloOn = static_cast<int>(std::trunc(x));
    core->setSoloBand(x >= 0.5f ? selectedBand : -1);
}

// The choice is kept while solo is off, for the next setSolo() to use; with solo on, the solo
// moves at once.
void CMultibandDsp::setSelectedBand(int band) {
    selectedBand = band;
    if (soloOn != 0) core->setSoloBand(band);
}

// dB x 0.05 is dB / 20, so 6 dB gives a factor of about 1.995. processBlock() applies it to a
// soloed band as well.
void CMultibandDsp::setMakeUp(float dB) {
    core->outputGain = static_cast<float>(std::pow(10.0, dB * 0.05));
}

float CMultibandDsp::getReduction(int band) {
    if (band < 0 || band >= 3) return 0.0f;
    return core->compressors[static_cast<size_t>(band)]->takeMeter();
}

} // namespace audio
