// The pitch-shift engine's resampler, grain accumulator, transient detector, splice search, time
// stretcher and the engine that drives them chunk by chunk.
#include "audio/pitch/PitchShiftEngine.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "audio/framework/BlockProcessors.h"

namespace audio {

namespace {

// Shifts pitch in one of two ways, both reading the tracker's sample history. One stretches time
// by splicing segments at well-correlated places and resamples the result back to its old
// duration; the other overlaps pitch-period grains at a changed spacing. The engine's process
// hands out samples from an output buffer and calls makeChunk whenever that is used up. Pitch
// changes set values and a pending flag, and a change of method is crossfaded at the next chunk
// that allows it. Analysis and output times, in samples since the last reset, keep the two methods
// on the same place in the input.
constexpr double kPi = 3.14159265358979323846;

// Sets rounding toward zero for the resampler's arithmetic and restores the caller's mode on every
// way out.
class RoundingGuard {
public:
    // The old mode is read in the initialiser, before the body changes it.
    RoundingGuard() : saved_(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
    ~RoundingGuard() { std::fesetround(saved_); }
    RoundingGuard(const RoundingGuard&) = delete;
    RoundingGuard& operator=(const RoundingGuard&) = delete;

private:
    int saved_;
};

// The % operator keeps the sign of the index, so -1 with modulus 8 gives -1, which is moved up to
// 7. The modulus must be positive.
long long wrapIndex(long long index, long long modulus) {
    const long long m = index % modulus;
    return m < 0 ? m + modulus : m;
}

} // namespace

// ---- resampler ----

CSincResampler::CSincResampler(int channelCount)
    : channels(channelCount),
      input(static_cast<size_t>(channelCount), std::vector<float>(static_cast<size_t>(kBuffer))),
      table(static_cast<size_t>(kTable)) {
    buildKernel(1.0);
    // A ratio of 0 fails the tolerance test in process for any step, so the first call builds the
    // kernel for its own step.
    ratio = 0.0;
}

void CSincResampler::reset() {
    for (auto& row : input) std::fill(row.begin(), row.end(), 0.0f);
    // The zeroed rows count as history, so the first outputs fade in from silence. The kernel is
    // kept.
    fill = kHistory;
}

// The step is input samples per output sample. A step of 1 gives 2 taps on each side and cutoff
// 0.95. A step of 2 gives 2 + 15 / 2 = 9 taps and cutoff (0.95 - 0.75 * 0.35) / 2 = 0.344, because
// content above the new half rate would otherwise fold back. A step of 0.5 also has 9 taps but
// keeps 0.95, since no content has to go.
void CSincResampler::buildKernel(double step) {
    if (step >= 1.0) {
        zeroCrossings = 2 + static_cast<int>(30.0 * (1.0 - 1.0 / step)) / 2;
        cutoff = (0.95 - (1.0 - 1.0 / (step * step)) * 0.35) / step;
    } else {
        zeroCrossings = 2 + static_cast<int>(30.0 * (1.0 - step)) / 2;
        cutoff = 0.95;
    }
    zeroCrossings = std::min(zeroCrossings, 17);
    // Clears what a longer kernel left behind. process also reads entries from 256 * z on, which
    // must be 0.
    std::fill(table.begin(), table.end(), 0.0f);
    const int z = zeroCrossings;
    // Only one half of the symmetric kernel is stored, with 256 entries per input sample.
    for (int i = 0; i < 256 * z; ++i) {
        const double x = kPi * cutoff * i / 256.0;
        const double sinc = i == 0 ? 1.0 : std::sin(x) / x;
        // The window's angle runs from pi at the centre, where the window is 1, to 2 pi at the
        // edge, where it is 0.
        const double a = 2.0 * kPi * (256.0 * z + i) / (512.0 * z);
        const double blackman = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
        table[i] = static_cast<float>(cutoff * sinc * blackman);
    }
    ratio = step;
}

// Turns inCount samples into exactly the requested number, whatever step that needs. Input from
// earlier calls stays in the history, so consecutive calls join without a seam; the caller must
// therefore pass one continuous signal or call reset in between.
void CSincResampler::process(float** in, int inOffset, float** out, int outOffset, int inCount,
                             int* outCount) {
    const int wanted = std::max(0, *outCount);
    if (inCount <= 0) {
        for (int c = 0; c < channels; ++c) VecZero(out[c] + outOffset, wanted);
        return;
    }
    // Comes before the division by wanted.
    if (wanted == 0) return;
    RoundingGuard rounding;
    const double step = static_cast<double>(inCount) / wanted;
    // The sample counts are whole numbers, so the step wobbles from call to call. A kernel built
    // for 1.0 stays in use up to a step of 1.2 and down to about 0.83, which spares a rebuild for
    // each small change.
    if (step * 1.2 < ratio || ratio * 1.2 < step) buildKernel(step);
    const int z = zeroCrossings;
    // base: the call's sample index (history first) held at buffer position 0.
    long long base = 0;
    int consumed = 0;
    for (int j = 1; j <= wanted; ++j) {
        // The count starts at 1 because kDelay itself is where the last output of the previous
        // call stood: that call ended at kDelay + inCount, and keeping only the last kHistory
        // samples moves this point back by inCount.
        const double position = kDelay + step * j;
        const auto n = static_cast<long long>(position);
        // Bring in input until the taps after n are there.
        while (n + z >= base + fill && consumed < inCount) {
            if (fill == kBuffer) {
                // Keep from 32 samples before the current position on.
                const int keep = static_cast<int>(n - kDelay - base);
                for (auto& row : input) std::copy(row.begin() + keep, row.begin() + fill, row.begin());
                fill -= keep;
                base += keep;
            }
            const int take = std::min(kBuffer - fill, inCount - consumed);
            for (int c = 0; c < channels; ++c)
                std::copy(in[c] + inOffset + consumed, in[c] + inOffset + consumed + take,
                          input[c].begin() + fill);
            fill += take;
            consumed += take;
        }
        // The fraction in 1/256 steps: a position of 40.25 gives n = 40 and phase 64. It stays
        // below 256.
        const auto phase = static_cast<int>(256.0 * (position - static_cast<double>(n)));
        const auto at = static_cast<int>(n - base);
        for (int c = 0; c < channels; ++c) {
            const float* x = input[c].data();
            float y = 0.0f;
            // The table index is the distance from the position times 256. This loop takes the
            // sample at n and those before it, the next one the samples after it, so none counts
            // twice.
            for (int k = 0; k <= z; ++k) y += x[at - z + k] * table[256 * (z - k) + phase];
            for (int k = 1; k <= z; ++k) y += x[at + k] * table[256 * k - phase];
            out[c][outOffset + j - 1] = y;
        }
    }
    // Any input left unconsumed (only by rounding at the end) still enters the history.
    while (consumed < inCount) {
        if (fill == kBuffer) {
            // All outputs are made by now, so just the history for the next call has to survive.
            const int keep = fill - kHistory;
            for (auto& row : input) std::copy(row.begin() + keep, row.begin() + fill, row.begin());
            fill -= keep;
        }
        const int take = std::min(kBuffer - fill, inCount - consumed);
        for (int c = 0; c < channels; ++c)
            std::copy(in[c] + inOffset + consumed, in[c] + inOffset + consumed + take,
                      input[c].begin() + fill);
        fill += take;
        consumed += take;
    }
    // The last 65 samples become the next call's history.
    for (auto& row : input) std::copy(row.begin() + (fill - kHistory), row.begin() + fill, row.begin());
    fill = kHistory;
    *outCount = wanted;
}

// ---- grain overlap-add ----

CGrainOverlapAdd::CGrainOverlapAdd(int channelCount, int rate)
    : channels(channelCount), sampleRate(rate), accumulators{CAlignedChannelBuffer(channelCount, rate),
                                                             CAlignedChannelBuffer(channelCount, rate)},
      olderValid(rate), window(channelCount, 1024) {}

void CGrainOverlapAdd::reset() {
    accumulators[0].zero();
    accumulators[1].zero();
    older = 0;
    // The whole zeroed row counts as valid, so the first release after a reset is silence.
    olderValid = sampleRate;
}

// Puts a windowed grain into one accumulator, releases previousHop samples from the other and adds
// what is left there to the new one. With a hop of 100, 300 valid samples and a grain of 250,
// samples 0 to 99 go out, 100 to 299 are added at 0 to 199, and 250 are valid afterwards.
void CGrainOverlapAdd::addGrain(int previousHop, int rise, int fall, float** grain, int grainOffset,
                                float** out, int outOffset, int length, int* outCount) {
    length = std::clamp(length, 0, sampleRate);
    rise = std::clamp(rise, 0, length);
    // The rise has priority: with length 500, rise 256 and fall 300, the fall is cut to 244, so
    // the two slopes never overlap.
    fall = std::clamp(fall, 0, length - rise);
    float** newer = accumulators[1 - older].rows();
    float** old = accumulators[older].rows();
    window.applyStretchedFirstHalf(grain, grainOffset, newer, 0, rise);
    MoveChannels(channels, grain, grainOffset + rise, newer, rise, length - rise - fall);
    window.applyStretchedSecondHalf(grain, grainOffset + length - fall, newer, length - fall, fall);
    const int e = std::clamp(previousHop, 0, sampleRate);
    // Beyond olderValid the row holds remains of earlier grains, which must not be released.
    if (olderValid < e) ZeroChannels(channels, old, olderValid, e - olderValid);
    MoveChannels(channels, old, 0, out, outOffset, e);
    // The older accumulator's tail is carried whole, even where it outlasts the new grain.
    const int tail = std::max(0, olderValid - e);
    const int valid = std::max(length, tail);
    // The new row was the older one a step ago, so the part behind the grain is cleared before the
    // tail is added.
    ZeroChannels(channels, newer, length, valid - length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < tail; ++i) newer[c][i] += old[c][e + i];
    // The roles swap, and nothing has to be copied back.
    older = 1 - older;
    olderValid = valid;
    *outCount = e;
}

// ---- transient detector ----

CTransientDetector::CTransientDetector(int channelCount, int historyCapacity)
    : channels(channelCount), window(1, kFrame), fft(kFrame), frameBuf(channelCount, kFrame),
      previous(static_cast<size_t>(channelCount), std::vector<float>(64)),
      flux(static_cast<size_t>(historyCapacity / kStep + 1)), spectrum_(kFrame), magnitudes_(kFrame / 2 + 1) {
}

void CTransientDetector::reset() {
    for (auto& row : previous) std::fill(row.begin(), row.end(), 0.0f);
    std::fill(flux.begin(), flux.end(), 0.0f);
    framesComputed = 0;
}

// Frames are numbered from the last reset and stored in a ring. A frame not computed yet, or
// already overwritten, counts as 0.
float CTransientDetector::fluxOf(long long frame) const {
    const auto size = static_cast<long long>(flux.size());
    if (frame < 0 || frame >= framesComputed || frame < framesComputed - size) return 0.0f;
    return flux[static_cast<size_t>(wrapIndex(frame, size))];
}

// Computes the onset strength of each frame up to t + length, in order, since each one is compared
// with the levels left by the one before. It does nothing while the history does not reach that
// far.
void CTransientDetector::bringUp(const CSampleHistory& history, double t, int length) {
    const double newest = history.totalWritten;
    if (t + length > newest) return;
    const double oldest = std::max(newest - history.capacity, 0.0);
    const auto last = static_cast<long long>((t + length) / kStep);
    const auto size = static_cast<long long>(flux.size());
    // Frames that have left the history need no computing.
    framesComputed = std::max(framesComputed, static_cast<long long>(oldest / kStep) - size + 1);
    for (; framesComputed <= last; ++framesComputed) {
        const long long k = framesComputed;
        // Frame 0 starts at -64, before any sample, and so gets the strength 0 without a read.
        const double start = 64.0 * static_cast<double>(k) - 64.0;
        if (start + kFrame > newest) break; // not yet wholly in the history: computed later
        float frameFlux = 0.0f;
        if (start >= oldest) {
            int copied = 0;
            history.read(start, frameBuf.rows(), 0, kFrame, &copied);
            for (int c = 0; c < channels; ++c) {
                const float* x = frameBuf.rows()[c];
                for (int i = 0; i < kFrame; ++i) spectrum_[i] = x[i] * window.values[i];
                fft.forward(spectrum_.data());
                fft.magnitudes(spectrum_.data(), magnitudes_.data());
                float sum = 0.0f;
                int rising = 0;
                std::vector<float>& prev = previous[static_cast<size_t>(c)];
                for (int b = 5; b <= 61; ++b) {
                    // Magnitudes are cut to steps of 1/64, so smaller changes do not count as
                    // rises.
                    const float q = std::trunc(64.0f * magnitudes_[b]);
                    const float p = prev[b];
                    if (q > p) {
                        // A rise counts in full when it clearly exceeds 1.5625 times the old level
                        // and fades out below that. From 10 to 20, f is 4.375, the weight 0.967
                        // and the contribution 9.67.
                        const float f = q - 1.5625f * p;
                        const float weight = f > 4.6875f     ? 1.0f
                                             : f >= -4.6875f ? (f + 4.6875f) * 0.10666667f
                                                             : 0.0f;
                        sum += weight * (q - p);
                        ++rising;
                        prev[b] = q;
                    } else {
                        // The level follows a rise at once but falls by 5 percent a frame, so a
                        // short dip does not make the next frame look like an onset.
                        prev[b] = 0.95f * p;
                    }
                }
                float channelFlux = 0.25f * sum;
                // A large sum from fewer than 19 of the 57 bins is a change in a narrow band, such
                // as a new tone, and is dropped.
                if (rising < 19 && channelFlux > 20.0f) channelFlux = 0.0f;
                // The strongest channel decides, so an onset in one channel is not thinned out by
                // quiet ones.
                frameFlux = std::max(frameFlux, channelFlux);
            }
        }
        flux[static_cast<size_t>(wrapIndex(k, size))] = frameFlux;
    }
}

// Returns the distance in samples from the frame at t to the latest computed frame that has more
// than 80 percent of its strength, or 0 if there is none. The caller extends a straight copy by
// this much.
int CTransientDetector::lastStrongOffset(double t) const {
    const auto from = static_cast<long long>(std::max(t, 0.0) / kStep);
    const float reference = 0.8f * fluxOf(from);
    long long strong = from;
    for (long long k = from + 1; k < framesComputed; ++k)
        if (fluxOf(k) > reference) strong = k;
    return static_cast<int>(64 * (strong - from));
}

// Looks at frame times from t up to but not including t + length; with t = 100 the first is 128.
// On equal strengths the earlier frame wins. When it returns false, both outputs are untouched.
bool CTransientDetector::strongest(double t, int length, float* strength, double* time) const {
    bool found = false;
    const auto first = static_cast<long long>(std::ceil(std::max(t, 0.0) / kStep));
    for (long long k = first; 64.0 * static_cast<double>(k) < t + length && k < framesComputed; ++k) {
        const float f = fluxOf(k);
        if (!found || f > *strength) {
            *strength = f;
            *time = 64.0 * static_cast<double>(k);
            found = true;
        }
    }
    return found;
}

// ---- splice search ----

CSpliceSearch::CSpliceSearch(int channelCount, int referenceFrames, int width)
    : channels(channelCount), referenceLength(referenceFrames), searchWidth(width), fft2048(2048),
      fft4096(4096), fft8192(8192), chosen(referenceFrames + width < 2048   ? &fft2048
                                           : referenceFrames + width > 4095 ? &fft8192
                                                                            : &fft4096),
      reference(channelCount, 8192), candidate(channelCount, 8192) {}

// Correlates the segment at referenceTime with the stretch from candidateTime on. The candidate is
// longer than the reference by the search width, and both fit the chosen FFT, so no lag below that
// width wraps around. At 48 kHz, 1088 + 870 = 1958 samples go into 2048 points.
void CSpliceSearch::search(const CSampleHistory& history, double referenceTime, double candidateTime) {
    const int n = chosen->size;
    const int candidateCount = std::min(referenceLength + searchWidth, n);
    const int referenceCount = std::min(referenceLength, n);
    int got = 0;
    // The last search left spectra and correlations here, and the part behind the samples read
    // must be 0 for the transform.
    reference.zero();
    candidate.zero();
    history.read(candidateTime, candidate.rows(), 0, candidateCount, &got);
    history.read(referenceTime, reference.rows(), 0, referenceCount, &got);
    float* ref = reference.rows()[0];
    float* cand = candidate.rows()[0];
    // Two channels are searched as their mean; with any other count the first channel alone
    // decides.
    if (channels == 2) {
        const float* refRight = reference.rows()[1];
        const float* candRight = candidate.rows()[1];
        for (int i = 0; i < n; ++i) {
            ref[i] = (ref[i] + refRight[i]) * 0.5f;
            cand[i] = (cand[i] + candRight[i]) * 0.5f;
        }
    }
    double sum = 0.0;
    for (int i = 0; i < referenceCount; ++i) sum += static_cast<double>(ref[i]) * ref[i];
    // Taken before the correlation, which overwrites the reference with its spectrum.
    energy = static_cast<float>(sum);
    chosen->crossCorrelate(ref, cand);
    // Starting at 0 means that smallest is never above 0 and largest never below it; if no value
    // passes 0, the lag stays 0.
    smallest = largest = 0.0f;
    smallestLag = largestLag = 0;
    for (int k = 0; k < searchWidth && k < n; ++k) {
        if (cand[k] < smallest) {
            smallest = cand[k];
            smallestLag = k;
        }
        if (cand[k] > largest) {
            largest = cand[k];
            largestLag = k;
        }
    }
}

// A trough of -3 beside a peak of 4 gives 0.75. Silence gives 0, and a correlation with no
// positive value gives 1, which keeps the division from meeting 0.
float CSpliceSearch::quality() const {
    if (energy == 0.0f) return 0.0f;
    if (largest == 0.0f) return 1.0f;
    return -smallest / largest;
}

// Measures the distance from the highest peak to the next one beyond a zero crossing, towards the
// side with more room. 4000 stands for no usable period. With the peak at 600, the crossing at 550
// and the next peak at 400, the result is 200.
float CSpliceSearch::periodEstimate() const {
    const float* c = correlation();
    const int w = std::min(searchWidth, chosen->size);
    const int big = largestLag, small = smallestLag;
    if (-c[small] > c[big]) return 4000.0f;
    const auto argMax = [&](int from, int to) {
        int best = from;
        for (int i = from + 1; i < to; ++i)
            if (c[i] > c[best]) best = i;
        return best;
    };
    const auto argMin = [&](int from, int to) {
        int best = from;
        for (int i = from + 1; i < to; ++i)
            if (c[i] < c[best]) best = i;
        return best;
    };
    if (big > w / 2) {
        int i = big;
        while (i > 0 && c[i] >= 0.0f) --i;
        if (c[i] <= 0.0f) {
            // The crossing is so far off that a second peak may not fit into the range, so the
            // peak-to-crossing distance is taken as a quarter period.
            if (big - i > big / 2) return 4.0f * static_cast<float>(big - i);
            if (i <= 0) return 4000.0f;
            const int d = big - argMax(0, i);
            // A maximum less than 10 from the edge may be a slope cut off there; twice the
            // distance to the trough is used instead.
            if (d > big - 10) return 2.0f * static_cast<float>(big - argMin(0, std::max(big, 1)));
            return static_cast<float>(d);
        }
    } else {
        // The same steps, mirrored to the right.
        int i = big;
        while (i < w && c[i] >= 0.0f) ++i;
        if (i < w && c[i] <= 0.0f) {
            if (i - big > (w - big) / 2) return 4.0f * static_cast<float>(i - big);
            const int d = argMax(i, w) - big;
            if (d > w - big - 10) return 2.0f * static_cast<float>(argMin(big, w) - big);
            return static_cast<float>(d);
        }
    }
    return 4000.0f;
}

// ---- time stretcher ----

CTimeStretcher::CTimeStretcher(int channelCount, double rate, CPitchTracker* history)
    : channels(channelCount), sampleRate(rate), segment(static_cast<int>(rate * 0.022675736961451247)),
      searchWidth(static_cast<int>(rate * 0.018140589569160998)), fadeLimit(segment),
      spliceA(channelCount, 20000), spliceB(channelCount, 20000), tracker(history),
      transients(channelCount, history->capacity), splicer(channelCount, 0, segment, 0),
      searcher(channelCount, segment, searchWidth) {}

void CTimeStretcher::reset() {
    transients.reset();
}

// Starts a new timeline at inputTime. Setting lastTransient to the read time makes the next
// produce copy straight, without a search.
void CTimeStretcher::restart(double inputTime, double outputTime, float newRatio) {
    readTime = lastTransient = anchorTime = inputTime;
    transientThreshold = 10.0f;
    ratio = newRatio;
    // Zero when both times agree, as in the engine's calls after a chunk of stretching; otherwise
    // the lag between them, counted in stretched samples.
    outputOffset = (outputTime - inputTime) * newRatio;
}

// Moves the anchor to the read time and takes the progress made so far out of the offset. With
// ratio 2, anchor 0, offset 2000 and read time 900, the offset becomes 200 and the anchor 900,
// which still means input time 1000. Only the remaining 200 are then subject to the new ratio.
void CTimeStretcher::setRatio(float newRatio) {
    outputOffset -= (readTime - anchorTime) * ratio;
    anchorTime = readTime;
    ratio = newRatio;
}

int CTimeStretcher::copyStraight(float** out, int count) {
    int copied = 0;
    tracker->read(readTime, out, 0, count, &copied);
    // Advances by what the history delivered, which can be less than asked for.
    readTime += copied;
    return copied;
}

bool CTimeStretcher::checkTransient(double t, int length, float* strength, double* time) {
    transients.bringUp(*tracker, t, length);
    float s = 0.0f;
    double at = t;
    if (transients.strongest(t, length, &s, &at) && s > transientThreshold) {
        *strength = s;
        *time = at;
        return true;
    }
    // Each miss lowers the threshold by 12 percent, so weaker onsets are accepted the longer none
    // has been found.
    transientThreshold *= 0.88f;
    return false;
}

// Takes the best lag of each of six bands and weighs its correlation against its distance from the
// ideal lag. Right after a transient the distance costs nothing, later more and more: 1000 samples
// on, pull is 0.12 * 6 = 0.72, and a lag 400 away loses 3.5 percent of the correlation range. This
// draws the output back to its timeline.
int CTimeStretcher::chooseLag(int ideal) const {
    const float range = searcher.largest - searcher.smallest;
    const double pull = (1.0 - std::pow(0.88, (readTime - lastTransient) * 0.001)) * 6.0;
    const int w = searcher.searchWidth;
    // Rounded up so that six bands cover the width: 870 lags make bands of 145.
    const int run = (w - 1) / 6 + 1;
    const float* c = searcher.correlation();
    int chosenLag = 0;
    bool any = false;
    double best = 0.0;
    for (int r = 0; r < 6; ++r) {
        const int from = r * run;
        const int to = std::min(w, from + run);
        if (from >= to) break;
        int lag = from;
        for (int i = from + 1; i < to; ++i)
            if (c[i] > c[lag]) lag = i;
        // The best lag of the first band stands if no score is above 0.
        if (r == 0) chosenLag = lag;
        const double score = c[lag] - std::abs(ideal - lag) * range * pull / 8192.0;
        if (score > 0.0 && (!any || score > best)) {
            best = score;
            chosenLag = lag;
            any = true;
        }
    }
    return chosenLag;
}

// Writes the next piece of stretched signal, at most capacity samples, and returns its length. 0
// means that the history does not hold enough input yet or that there is no room; the read time is
// then at most moved up to the oldest sample.
int CTimeStretcher::produce(float** out, int capacity) {
    const int l = segment;
    const int w = searchWidth;
    // The input time at which a segment should start so that its end falls where the timeline will
    // be once the segment is out. Right after a restart at T, ratio 1 gives T and ratio 2 gives T
    // minus half a segment.
    const double target = (l + outputOffset) / ratio + anchorTime - l;
    // The search window is centred on the target but never begins before the last transient, so an
    // attack is not played twice by jumping back across it.
    double start = std::max(target - w / 2, lastTransient);
    const double newest = tracker->newestTime();
    const double oldest = std::max(newest - tracker->capacity, 0.0);
    start = std::max(start, oldest);
    readTime = std::max(readTime, oldest);
    // Checks the longest read that could follow, so no branch below has to stop halfway.
    if (readTime + l > newest || start + w + l > newest || capacity <= 0) return 0;
    int count = 0;
    float strength = 0.0f;
    double when = 0.0;
    // After a transient, or with nothing to stretch, the segment is copied and extended to the
    // last strong frame, so the attack is not cut by a splice.
    if (ratio == 1.0f || lastTransient == readTime) {
        transients.bringUp(*tracker, lastTransient, l);
        const int k = transients.lastStrongOffset(lastTransient);
        count = copyStraight(out, std::min(static_cast<long long>(l) + k, static_cast<long long>(capacity)));
    } else if (checkTransient(readTime, l, &strength, &when)) {
        // A transient passes through unstretched, up to its own time when it lies ahead.
        count = l;
        if (strength != 0.0f && when > readTime) {
            // Stops right at the transient; the next call finds the read time equal to
            // lastTransient and copies the attack in the branch above.
            count = std::max(1, static_cast<int>(when - readTime));
            // The further the copy has moved off the timeline, the stronger the next transient
            // must be: 1000 samples give a threshold of 153. This leaves room for splices that
            // catch up.
            const double miss = std::abs(target - (start + count)) * std::sqrt(6.0) * 0.0625;
            transientThreshold = std::clamp(static_cast<float>(miss), 18.0f, 280.0f);
        }
        count = copyStraight(out, std::min(count, capacity));
        lastTransient = readTime;
    } else if (start <= readTime && readTime - start < w) {
        count = copyStraight(out, std::min(l, capacity));
    } else {
        searcher.search(*tracker, readTime, start);
        const int lag = chooseLag(static_cast<int>(target - start));
        const double newStart = std::min(start + lag, newest);
        const auto period = static_cast<int>(searcher.periodEstimate());
        smoothedQuality = 0.8f * smoothedQuality + 0.2f * searcher.quality();
        // A period of 100 or more sets the fade, up to one segment. For shorter ones the fade is a
        // share of the segment: a smoothed quality of 0.5 gives half of it.
        int fade = period >= 100 ? std::min(l, period)
                                 : std::min(l, static_cast<int>(static_cast<float>(l) * smoothedQuality));
        if (newStart == readTime) {
            count = copyStraight(out, std::min(l, capacity));
        } else {
            const int length = std::min(l, capacity);
            int a = 0, b = 0;
            // spliceA holds the signal from the new place, spliceB its continuation from the old
            // one.
            tracker->read(newStart, spliceA.rows(), 0, length, &a);
            tracker->read(readTime, spliceB.rows(), 0, length, &b);
            // The new place can lie nearer the end of the history and give fewer samples; the rest
            // is silence, so stale samples cannot get in.
            ZeroChannels(channels, spliceA.rows(), a, b - std::min(a, b));
            fade = std::max(0, std::min({fade, a, b}));
            splicer.fadeFrames = fade;
            splicer.splice(spliceA.rows(), 0, spliceB.rows(), 0, out, 0, b);
            // Reading goes on behind the new place, which is where the splice has led.
            readTime = newStart + b;
            count = b;
        }
    }
    // Counts stretched samples, the unit in which target is worked out.
    outputOffset += count;
    return count;
}

// ---- engine ----

namespace {

// The silent start: 7000 samples, or more where two segments and a search width need longer to
// arrive (above about 170 kHz), so that the stretcher always finds its input.
int silentStart(int rate) {
    // The two factors must match those in the stretcher's constructor. 48 kHz needs 2 * 1088 + 870
    // + 512 = 3558, so 7000 holds; 192 kHz needs 2 * 4353 + 3482 + 512 = 12700.
    const int l = static_cast<int>(rate * 0.022675736961451247);
    const int w = static_cast<int>(rate * 0.018140589569160998);
    return std::max(7000, 2 * l + w + 512);
}

} // namespace

CPitchShiftEngine::CPitchShiftEngine(CPitchTracker* history, int rate)
    : sampleRate(rate), sampleRateD(rate), outDelay(silentStart(rate)), channels(history->channels),
      tracker(history), bufferLength(std::max(rate, 2 * silentStart(rate))),
      stretchBuf(channels, bufferLength), grainBuf(channels, bufferLength),
      overlapAdd(channels, bufferLength), grainResampler(channels), stretchResampler(channels),
      outBuf(channels, bufferLength), stretcher(channels, rate, history), switchBuf(channels, bufferLength),
      switchLength(static_cast<int>(rate * 0.04)) {
    reset();
}

// The silent start plus the delay of the one resampler that either path runs through.
int CPitchShiftEngine::getLatency() const {
    return outDelay + CSincResampler::kDelay;
}

// Clears the signal state of both paths and the tracker but keeps the pitch values and the chosen
// path, so the sound goes on with the same setting.
void CPitchShiftEngine::reset() {
    stretchBuf.zero();
    grainBuf.zero();
    outBuf.zero();
    switchBuf.zero();
    overlapAdd.reset();
    grainResampler.reset();
    stretchResampler.reset();
    tracker->reset();
    stretcher.reset();
    // The zeroed buffer counts as filled, so this much silence goes out while the history gathers
    // input.
    outValid = outDelay;
    outRead = 0;
    analysisTime = outputTime = 0.0;
    grain = hop = 256;
    firstBlock = true;
    switchPending = false;
    stretcher.restart(0.0, 0.0, 1.0f);
}

// Equal values select stretching with resampling, different ones the grains. No audio is made
// here: a change of path sets switchPending, and a later chunk does the crossfade. 1200 cents give
// a ratio of 2.
void CPitchShiftEngine::setPitch(float newCents, float newSecondCents) {
    cents = newCents;
    secondCents = newSecondCents;
    if (std::fabs(newCents - newSecondCents) < 0.0001f) {
        const auto r = static_cast<float>(std::exp2(newCents / 1200.0));
        if (!resampleMode) {
            resampleMode = true;
            switchPending = true;
            stretcher.restart(analysisTime, outputTime, r);
        } else {
            stretcher.setRatio(r);
        }
    } else if (resampleMode) {
        resampleMode = false;
        switchPending = true;
    }
}

// Stretches by the ratio and resamples by the same ratio, which keeps the duration and moves the
// pitch: 1088 stretched samples at ratio 2 become 544 output samples.
int CPitchShiftEngine::stretchChunk(float ratio, float** out, int outOffset, int capacity) {
    stretcher.setRatio(ratio);
    // No more stretched input than the output chunk can take after resampling.
    const int limit = std::min(bufferLength, static_cast<int>(capacity * ratio));
    const int n = stretcher.produce(stretchBuf.rows(), limit);
    // With too little input the timeline starts again at the present times, so no backlog builds
    // up.
    if (n == 0) stretcher.restart(analysisTime, outputTime, ratio);
    int m = static_cast<int>(n / ratio);
    m = std::min(m, capacity);
    if (m > 0) stretchResampler.process(stretchBuf.rows(), 0, out, outOffset, n, &m);
    outputTime += m;
    // Keeps the grain path's time in step, so that a switch can start from here.
    analysisTime = outputTime;
    return m;
}

// Adds one grain and returns the output samples this releases. The grain rises over the previous
// period and falls over the new one, centred on the analysis time.
int CPitchShiftEngine::grainStep(float ratio, float** out, int outOffset) {
    const int oldGrain = grain;
    int period = grain;
    // Moves on by whole grains until the analysis is ahead of the output. Shifting up makes more
    // grains than periods pass, so at times the loop does not run and the same input is used
    // again; shifting down skips periods.
    while (analysisTime <= outputTime) {
        period = static_cast<int>(tracker->periodAt(std::max(analysisTime, 0.0)));
        analysisTime += grain;
    }
    // Holds the grain within the buffers even for an extreme estimate.
    period = std::clamp(period, 16, bufferLength / 4);
    float** grainRows = grainBuf.rows();
    int released = 0;
    if (analysisTime == oldGrain) {
        // First step after a reset: prime the accumulator and drop what it releases.
        int got = 0;
        tracker->read(0.0, grainRows, 0, 2 * oldGrain, &got);
        ZeroChannels(channels, grainRows, got, 2 * oldGrain - got);
        overlapAdd.addGrain(hop, oldGrain, oldGrain, grainRows, 0, stretchBuf.rows(), 0, 2 * oldGrain,
                            &released);
    }
    int got = 0;
    const int length = oldGrain + period;
    tracker->read(std::max(analysisTime - oldGrain, 0.0), grainRows, 0, length, &got);
    ZeroChannels(channels, grainRows, got, length - got);
    int n = 0;
    overlapAdd.addGrain(hop, oldGrain, period, grainRows, 0, stretchBuf.rows(), 0, length, &n);
    // The spacing of the next grain sets the pitch: a grain of 256, one octave up and ratio 1 give
    // 128. At least 1, so that each step releases something.
    hop = std::max(1, static_cast<int>(oldGrain / (std::exp2(cents / 1200.0) / ratio)));
    grain = period;
    int m = static_cast<int>(n / ratio);
    if (m > 0) grainResampler.process(stretchBuf.rows(), 0, out, outOffset, n, &m);
    outputTime += m;
    return m;
}

// Renders the same stretch of output by both paths and crossfades them. The new path's samples end
// up in outBuf, the old path's in switchBuf. Each path starts from the same saved times, and at
// the end the times are those of the new path.
void CPitchShiftEngine::switchModes(float ratio) {
    const double startAnalysis = analysisTime, startOutput = outputTime;
    float** outRows = outBuf.rows();
    float** switchRows = switchBuf.rows();
    int made = 0;
    if (resampleMode) {
        stretcher.restart(analysisTime, outputTime, ratio);
        // The new path must not start with input left from its last use, perhaps long ago.
        stretchResampler.reset();
        int s = 0;
        while (s < switchLength) {
            const int m = stretchChunk(ratio, outRows, s, bufferLength - s);
            if (m == 0) break;
            s += m;
        }
        // The grains cover the same stretch of output from the same times.
        analysisTime = startAnalysis;
        outputTime = startOutput;
        int g = 0;
        while (g < switchLength && g < s) {
            const int m = grainStep(ratio, switchRows, g);
            if (m == 0) break;
            g += m;
        }
        // The old path may end sooner; the crossfade must not read older contents behind it.
        if (g < s) ZeroChannels(channels, switchRows, g, s - g);
        analysisTime = outputTime = startOutput + s;
        made = s;
    } else {
        int s = 0;
        while (s < switchLength) {
            // The stretcher is the old path here and is not restarted, so its samples continue
            // what has been played.
            const int m = stretchChunk(ratio, outRows, s, bufferLength - s);
            if (m == 0) break;
            s += m;
        }
        MoveChannels(channels, outRows, 0, switchRows, 0, s);
        overlapAdd.reset();
        grainResampler.reset();
        analysisTime = startAnalysis;
        outputTime = startOutput;
        int g = 0;
        while (g < switchLength) {
            const int m = grainStep(ratio, outRows, g);
            if (m == 0) break;
            g += m;
        }
        if (s < g) ZeroChannels(channels, switchRows, s, g - s);
        made = g;
    }
    // Falls short of switchLength when the input ran out.
    const int fade = std::min(switchLength, made);
    Crossfade(channels, outRows, 0, switchRows, 0, outRows, 0, fade);
    outValid = made;
}

void CPitchShiftEngine::makeChunk() {
    // Both paths resample by the second value; the grains add the rest of the shift through their
    // spacing.
    const auto ratio = static_cast<float>(std::exp2(secondCents / 1200.0));
    // In the first block after a reset no crossfade is made and the flag stays set for a later
    // chunk.
    if (switchPending && !firstBlock) {
        switchPending = false;
        switchModes(ratio);
    } else if (resampleMode) {
        outValid = stretchChunk(ratio, outBuf.rows(), 0, bufferLength);
    } else {
        outValid = grainStep(ratio, outBuf.rows(), 0);
    }
}

// Fills the block from outBuf and makes chunks as needed. Chunk and block lengths are independent:
// what a block does not use waits behind outRead for the next call.
int CPitchShiftEngine::process(float** out, int offset, int frames) {
    int delivered = 0;
    float** rows = outBuf.rows();
    while (delivered < frames) {
        if (outRead >= outValid) {
            outRead = 0;
            makeChunk();
            if (outValid <= 0) {
                // Not enough input for even one chunk: silence for the rest of the block, so that the
                // host's block is always filled and the call always ends.
                outValid = 0;
                ZeroChannels(channels, out, offset + delivered, frames - delivered);
                break;
            }
        }
        const int run = std::min(frames - delivered, outValid - outRead);
        MoveChannels(channels, rows, outRead, out, offset + delivered, run);
        outRead += run;
        delivered += run;
    }
    firstBlock = false;
    return 0;
}

} // namespace audio
