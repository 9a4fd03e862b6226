// The plate reverberator: delay lines, all-passes, input shelves, the tank and the DSP around it.
#include "audio/reverb/PlateReverb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio {

namespace {

// 1 / 44100 as the single-precision constant the lengths are scaled by.
constexpr float kPerBaseRate = 2.2675736545e-5f;
constexpr int kTankLengths[4] = {4217, 4453, 3163, 3719};
// Units 0 and 1 diffuse the input, 2 and 3 head the two branches, and 4 and 5 sit between a
// branch's two delay lines. The coefficients follow the same order.
constexpr int kAllpassLengths[6] = {379, 277, 908, 672, 2656, 1800};
constexpr float kAllpassCoefficients[6] = {0.625f, 0.625f, 0.7f, 0.7f, 0.5f, 0.5f};
constexpr int kPreDelayCapacity = 5000;
// Counted in samples and not scaled with the rate: about 23 ms at 44100 Hz, half that at 88200 Hz.
constexpr int kFade = 1024;
constexpr float kDampingCoefficient = 0.54f;

// The taps: base position, tank line (0-3) and sign; the first five make the left output.
struct Tap {
    int base;
    int line;
    float sign;
};
constexpr Tap kTaps[10] = {{263, 0, 1}, {2971, 0, 1}, {1993, 1, -1}, {1997, 2, 1}, {1063, 3, -1},
                           {353, 1, 1}, {3631, 1, 1}, {2111, 0, -1}, {2677, 3, 1}, {127, 2, -1}};

// A value that is no number fails the comparison and comes back unchanged, so
// recoverFromBrokenSamples can still find it in the states.
float Flushed(float v) {
    return std::fabs(v) < kPlateFlush ? 0.0f : v;
}

// False for no number, an infinity and a finite value past the plate's bound.
bool WithinPlateBound(float v) {
    return std::fabs(v) <= kPlateStateBound;
}

} // namespace

void CPlateDelay::allocate(int length) {
    // The requested length is kept beside the capacity because passesThrough tests it: a line of
    // length 1 has a buffer but still returns its input undelayed.
    allocated = length;
    capacity = std::max(length, 0);
    buffer.assign(static_cast<size_t>(capacity), 0.0f);
    // Equal read and write positions mean a delay of the full capacity, since tick reads a cell
    // before it overwrites it. A caller that wants a shorter delay must call setDelay afterwards.
    writeIndex = readIndex = oldReadIndex = 0;
    fadeLength = fadeCounter = 0;
}

void CPlateDelay::setDelay(int d, int fade) {
    if (d <= 0) return;
    if (d > capacity || buffer.empty()) {
        // The delay is the whole new capacity: the read comes before the write at the same index.
        allocate(d);
        return;
    }
    // Adding the capacity keeps the sum from going negative, as d is at most the capacity here.
    // With capacity 5000, write index 10 and d = 1024 the position is 4986 - 1000 = 3986.
    const int position = (writeIndex + capacity - d) % capacity;
    if (position == readIndex) return;
    oldReadIndex = readIndex;
    readIndex = position;
    // With a fade of 0 the length is 0 and tick takes the new position at once. The cap stops a
    // fade from outlasting one trip round the buffer.
    fadeLength = std::min(capacity, fade);
    fadeStep = fadeLength > 0 ? 1.0f / static_cast<float>(fadeLength) : 0.0f;
    // A fade that takes over a running one may be shorter than the count done: it ends at once.
    if (fadeCounter >= fadeLength) fadeCounter = 0;
}

// Returns the sample written d ticks ago for a delay of d. The read must stay ahead of the write,
// otherwise a delay equal to the capacity would return the input itself.
float CPlateDelay::tick(float v) {
    if (passesThrough()) return v;
    float out = 0;
    if (fadeLength > 0) {
        const int n = fadeCounter;
        const float w = static_cast<float>(n) * fadeStep;
        out = (1.0f - w) * buffer[static_cast<size_t>(oldReadIndex)] +
              w * buffer[static_cast<size_t>(readIndex)];
        // Both positions advance during the fade, so each keeps its own fixed distance behind the
        // write index.
        oldReadIndex = (oldReadIndex + 1) % capacity;
        readIndex = (readIndex + 1) % capacity;
        fadeCounter = n + 1;
        if (fadeCounter >= fadeLength) {
            // A length of 0 is what selects the plain read from the next tick on. The last faded
            // weight is one step short of 1, so the change to the plain read is no larger than any
            // other step.
            fadeLength = 0;
            fadeCounter = 0;
        }
    } else {
        out = buffer[static_cast<size_t>(readIndex)];
        readIndex = (readIndex + 1) % capacity;
    }
    buffer[static_cast<size_t>(writeIndex)] = v;
    writeIndex = (writeIndex + 1) % capacity;
    return out;
}

float CPlateDelay::tap(int p) const {
    if (capacity <= 0) return 0.0f;
    // The remainder of a negative number is negative in C++, hence the second addition and
    // remainder. With capacity 100, write index 10 and p = 30: -20, then 80.
    const int index = ((writeIndex - p) % capacity + capacity) % capacity;
    return buffer[static_cast<size_t>(index)];
}

// Empties the samples but leaves the read and write positions, so the delay last set survives. A
// running fade is dropped, which goes unheard because both positions now read zeros.
void CPlateDelay::clear() {
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    fadeLength = fadeCounter = 0;
}

// The line's output is stored and used only at the next step, so the loop is one sample longer
// than the line's delay. With k = 0 both products vanish and the unit is a plain delay; with k = 1
// it is an all-pass with the full coefficient.
float CPlateAllpass::step(float a, float k) {
    const float g = coefficient;
    const float z = feedback;
    const float v = a + k * g * z;
    const float y = z - g * k * v;
    feedback = Flushed(line.tick(v));
    return y;
}

void CShelfFilter::setup(int shelfDesign, float shelfCorner, float rate) {
    design = shelfDesign;
    corner = shelfCorner;
    sampleRate = rate;
    period = 1.0f / rate;
    gainDb = targetDb = 0;
    gliding = false;
    glideCounter = 0;
    designCoefficients();
}

void CShelfFilter::setGain(float dB) {
    // Compares with the gain the filter is heading for, so repeating the target of a running glide
    // changes nothing.
    if (dB == (gliding ? targetDb : gainDb)) return;
    targetDb = dB;
    if (atRest() || std::fabs(dB - gainDb) <= kShelfGlideStep) {
        gliding = false;
        // Reached when a glide is called back to the gain the coefficients already have: stopping
        // it is enough.
        if (dB == gainDb) return;
        gainDb = dB;
        designCoefficients();
        return;
    }
    // Only a fresh glide restarts the count. Resetting it for a new target in mid-glide would let
    // a host that sets the gain at every one-frame block hold the count below the interval, and
    // the gain would not move.
    if (!gliding) glideCounter = 0;
    gliding = true;
}

// Leaves the histories alone and writes only the five coefficients, using gainDb and not the
// glide's target. The arithmetic mixes long double with values rounded to float on purpose of the
// casts, so moving a cast changes the coefficients slightly.
void CShelfFilter::designCoefficients() {
    using L = long double;
    const L gdb = gainDb;
    // The dead band is read in the gain's own single precision, so that -0.3 itself is inside it.
    if (gainDb >= -0.3f && gainDb <= 0.3f) {
        // Inside the dead band the filter copies its input, because y = x once the other
        // coefficients are 0.
        b0 = 1;
        b1 = b2 = a1 = a2 = 0;
        return;
    }
    const L t = period;
    const L fc = corner;
    L g = std::pow(10.0L, gdb / 20.0L);
    // A cut is designed as the boost of the same size: -6 dB gives g = 0.501, then 1.995. The swap
    // further down turns it back into a cut.
    if (gdb < 0) g = 1.0L / g;
    // Keeps h above 1 and below g: at 3 dB g is 1.413 and h 1.384, at 6 dB g is 1.995 and h 1.402.
    // Were h equal to g, o would be 0 and the 1 / o below would divide by zero.
    const L h = std::fabs(gdb) > 3 ? 1.402L : 0.98L * g;
    const auto g2 = static_cast<float>(g * g);
    const auto h2 = static_cast<float>(h * h);
    L n[3];
    L d[3];
    if (design == 1) {
        // The tangent pre-warps the corner for the bilinear transform: 800 Hz at a rate of 44100
        // gives about 5032 radians per second instead of 5027. The corner has to stay below half
        // the rate.
        const L w = 2 * std::tan(std::numbers::pi_v<L> * fc * t) / t;
        const auto v = static_cast<float>(0.1L * w);
        const auto v2 = static_cast<float>(static_cast<L>(v) * v);
        const L lv = v;
        const L r = ((g2 - 2 * g - 1) * h2 - 2 * g * g * g) * w * w * v2 + w * w * w * w * g2 * (1 - h2);
        const L o = w * w * lv * lv * (h2 - g2) / (r + lv * lv * lv * lv * g * g * (g2 - h2));
        const auto tt = static_cast<float>(std::sqrt(g2 / ((g - 1) * (g - 1) + 1 / o)));
        const auto u = static_cast<float>(std::sqrt(o));
        const L vv = t * t * lv * lv * g;
        const L ww = (vv + 4) * u;
        const L f = 2 * t * lv;
        n[0] = (f + ww) * tt;
        n[1] = 2 * (vv - 4) * tt * u;
        n[2] = (ww - f) * tt;
        const L e = t * t * v2;
        const L a = (e + 4) * tt;
        d[0] = (f + a) * u;
        d[1] = 2 * u * tt * (e - 4);
        d[2] = u * (a - f);
    } else {
        const auto w = static_cast<float>(2 * std::tan(std::numbers::pi_v<L> * fc * t) / t);
        const auto hh = static_cast<float>(30.0L * w);
        const auto hh2 = static_cast<float>(static_cast<L>(hh) * hh);
        const L lw = w;
        const L lh = hh;
        const L dd = (h2 * (g2 + 2 * g - 1) - 2 * g * g * g) * lw * lw * hh2 +
                     lw * lw * lw * lw * g * g * (g2 - h2) - lh * lh * lh * lh * g * g * (h2 - 1);
        const L o = lw * lw * lh * lh * (h2 - g2) / dd;
        const auto tt = static_cast<float>(std::sqrt(o));
        const L m = t * t * hh2;
        const L u = (m + 4 * g) * tt;
        const L e = 2 * t * lh;
        const auto s = static_cast<float>(std::sqrt(g2 / ((g - 1) * (g - 1) + 1 / o)));
        n[0] = (e + u) * s;
        n[1] = 2 * s * (m - 4 * g) * tt;
        n[2] = s * (u - e);
        const L q = s * (m + 4);
        d[0] = (e + q) * tt;
        d[1] = 2 * tt * s * (m - 4);
        d[2] = tt * (q - e);
    }
    // A cut is the exact inverse of the boost.
    if (gdb < 0) std::swap(n, d);
    // Dividing by d[0] makes the factor of the current output 1, which is why no such coefficient
    // is stored. The swap has to come first, so that a cut is divided by its own denominator.
    b0 = static_cast<float>(n[0] / d[0]);
    b1 = static_cast<float>(n[1] / d[0]);
    b2 = static_cast<float>(n[2] / d[0]);
    a1 = static_cast<float>(d[1] / d[0]);
    a2 = static_cast<float>(d[2] / d[0]);
}

// Splits the call at the glide steps, so the gain's path does not depend on the host's block size.
// With 15 samples counted and 64 to do, the runs are 5, 20, 20 and 19. in and out may be the same
// buffer.
void CShelfFilter::process(const float* in, float* out, int frames) {
    for (int done = 0; done < frames;) {
        const int n = gliding ? std::min(frames - done, kShelfGlideInterval - glideCounter) : frames - done;
        run(in + done, out + done, n);
        done += n;
        if (!gliding) continue;
        glideCounter += n;
        if (glideCounter < kShelfGlideInterval) continue;
        glideCounter = 0;
        // From 0 to 2.5 dB the gain goes 1, 2, 2.5, one step each 20 samples; the last, shorter
        // step lands exactly on the target and ends the glide.
        const float left = targetDb - gainDb;
        if (std::fabs(left) <= kShelfGlideStep) {
            gainDb = targetDb;
            gliding = false;
        } else {
            gainDb += left > 0.0f ? kShelfGlideStep : -kShelfGlideStep;
        }
        designCoefficients();
    }
    // Done once a call, not at each sample. Under silent input the outputs then reach exactly 0,
    // and atRest lets the next gain change apply at once.
    if (std::fabs(y1) < kShelfFlush) y1 = 0.0f;
    if (std::fabs(y2) < kShelfFlush) y2 = 0.0f;
}

void CShelfFilter::run(const float* in, float* out, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Copied before out[i] is written, since the second shelf of each pair runs in place.
        const float x = in[i];
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
}

CPlateReverb::CPlateReverb(int rate, int inputs, int outputs, int maxFrames)
    : sampleRate(rate), rateFactor(static_cast<float>(rate) * kPerBaseRate), inputs_(inputs),
      outputs_(outputs), filtered1_(static_cast<size_t>(std::max(maxFrames, 1))),
      filtered2_(static_cast<size_t>(std::max(maxFrames, 1))) {
    // Every delay a size can ask for is truncated from the base length times a factor of at most this.
    const float largest = SizeFactor(100.0f);
    for (size_t i = 0; i < tank.size(); ++i) {
        tankLengths[i] = static_cast<int>(static_cast<float>(kTankLengths[i]) * rateFactor);
        // The capacity covers the factor at 100 %, about 1.35, and is not less than the unscaled
        // length. rescale's products therefore fit, and setDelay need not reallocate while audio
        // runs.
        tank[i].allocate(
            std::max(tankLengths[i], static_cast<int>(static_cast<float>(tankLengths[i]) * largest)));
        tank[i].setDelay(static_cast<int>(tankLengths[i] * 0.5), 0);
        tank[i].fadeLength = tank[i].fadeCounter = 0;
    }
    for (size_t i = 0; i < allpass.size(); ++i) {
        // Kept untruncated, unlike the tank lengths, so the size is applied to the exact product
        // and truncated once.
        scaledLengths[i] = rateFactor * static_cast<float>(kAllpassLengths[i]);
        allpass[i].coefficient = kAllpassCoefficients[i];
        const int length = static_cast<int>(scaledLengths[i]);
        allpass[i].line.allocate(std::max(length, static_cast<int>(scaledLengths[i] * largest)));
        allpass[i].line.setDelay(static_cast<int>(length * 0.5), 0);
        allpass[i].line.fadeLength = allpass[i].line.fadeCounter = 0;
    }
    for (auto& line : preDelay) {
        line.allocate(kPreDelayCapacity);
        line.setDelay(1024, kFade);
    }
    for (size_t i = 0; i < taps.size(); ++i)
        taps[i] = static_cast<int>(static_cast<float>(kTaps[i].base) * rateFactor * 0.5f);
    const auto r = static_cast<float>(rate);
    // Shelves 0 and 1 serve the first input, 2 and 3 the second; the even ones are low shelves,
    // the odd ones high.
    for (size_t pair = 0; pair < 2; ++pair) {
        shelf[2 * pair].setup(1, 800.0f, r);
        shelf[2 * pair + 1].setup(3, 1000.0f, r);
    }
    // Whatever has more than one input counts as stereo, even with a single output, so that branch
    // of process checks the output count itself.
    layout = inputs == 1 && outputs == 1 ? Layout::kMono
             : inputs == 1               ? Layout::kMonoToStereo
                                         : Layout::kStereo;
    clear();
}

float CPlateReverb::SizeFactor(float percent) {
    // fmax takes the other argument for no number.
    const float held = std::fmin(std::fmax(percent, 0.0f), 100.0f);
    // 0 % gives about 0.123, 50 % about 0.736 and 100 % about 1.350, just under the 1.35 that
    // updateDecay subtracts from.
    return ((held + 10.0f) * 0.008181f - 0.2f) * 1.5f + 0.3f;
}

void CPlateReverb::reservePreDelay(float longestMs) {
    // Written as a negation so that no number returns here as well.
    if (!(longestMs > 0.0f)) return;
    const float samples = static_cast<float>(sampleRate) * longestMs * 0.001f;
    // A length no int can hold is no pre-delay: the lines keep the capacity they have.
    if (!(samples < 2.0e9f)) return;
    // The extra sample matches setPreDelay: 200 ms at 48000 Hz needs 9601, more than the initial
    // 5000.
    const int needed = static_cast<int>(samples) + 1;
    for (auto& line : preDelay) {
        if (needed <= line.capacity) continue;
        // Allocating empties the line and resets its delay to the capacity, so the starting delay
        // is set again.
        line.allocate(needed);
        line.setDelay(1024, kFade);
    }
}

void CPlateReverb::updateDecay() {
    // Reflectivity 0 to 1 maps to 0.3 to 0.9. With 0.6 and size 0.8, d is 0.66, c about 0.050 and
    // the decay about 0.176; the ceiling is about 0.46, which keeps the loop gain below 1.
    const float d = 0.3f + 0.6f * reflectivity;
    const float c = std::pow(1.35f - size, 5.0f);
    decay = 0.634f * d * d * d * (1.0f - c * d);
    // For small sizes c * d can exceed 1 and turn the product negative, as at 0 % where c is about
    // 2.78 and d is 0.9. The floor keeps a short tail instead.
    if (decay < 0.1f) decay = 0.1f;
}

// Tank, all-pass and tap positions must follow the same size, so they change together. The lines
// cross-fade to their new delays, while the taps move at once.
void CPlateReverb::rescale() {
    for (size_t i = 0; i < taps.size(); ++i)
        taps[i] = static_cast<int>(static_cast<float>(kTaps[i].base) * rateFactor * size);
    for (size_t i = 0; i < tank.size(); ++i)
        tank[i].setDelay(static_cast<int>(static_cast<float>(tankLengths[i]) * size), kFade);
    for (size_t i = 0; i < allpass.size(); ++i) {
        allpass[i].line.setDelay(static_cast<int>(scaledLengths[i] * size), kFade);
        allpass[i].coefficient = kAllpassCoefficients[i];
    }
}

void CPlateReverb::setPreDelay(float ms) {
    // The added sample keeps 0 ms at a delay of 1, because setDelay ignores 0 and would leave the
    // old delay in place. 10 ms at 44100 Hz gives 442.
    const int d = static_cast<int>(static_cast<float>(sampleRate) * ms * 0.001f) + 1;
    for (auto& line : preDelay) line.setDelay(d, kFade);
}

void CPlateReverb::setAbsorption(float value) {
    reflectivity = 1.0f - value;
    updateDecay();
}

void CPlateReverb::setSize(float percent) {
    // Set first, since both calls below read it.
    size = SizeFactor(percent);
    updateDecay();
    rescale();
}

void CPlateReverb::setDensity(float percent) {
    density = percent * 0.01f;
}

void CPlateReverb::setLowDamping(float dB) {
    shelf[0].setGain(dB);
    shelf[2].setGain(dB);
}

void CPlateReverb::setHighDamping(float dB) {
    shelf[1].setGain(dB);
    shelf[3].setGain(dB);
}

void CPlateReverb::setMix(float percent) {
    // 100 % gives a wet gain of 0.5. The dry gain stays 1, so the mix adds reverb to the full
    // input and does not fade the input out.
    wetGain = percent * 0.01f * 0.5f;
    dryGain = 1.0f;
}

// Silences the lines and the feedback states but keeps parameters and delays. The damping states
// and the shelf histories are left as they are, and recoverFromBrokenSamples resets those itself.
void CPlateReverb::clear() {
    feedback.fill(0.0f);
    for (auto& unit : allpass) {
        unit.feedback = 0;
        unit.line.clear();
    }
    for (auto& line : preDelay) line.clear();
    for (auto& line : tank) line.clear();
}

float CPlateReverb::damp(int which, float v) {
    float& s = damping[static_cast<size_t>(which)];
    // A one-pole low-pass, 0.46 of the input plus 0.54 of the last state: a step to 1 gives 0.46,
    // then about 0.708.
    s = Flushed(v + (s - v) * kDampingCoefficient);
    return s;
}

void CPlateReverb::tankStep(float s, float* left, float* right) {
    const float a = allpass[1].step(allpass[0].step(s, density), density);
    // The first branch takes the second one's output from the previous sample, while the second
    // takes the first one's output from this sample, just below. Swapping the order would shift
    // that one-sample delay to the other crossing.
    float v = feedback[2] * decay + a;
    v = allpass[2].step(v, 1.0f);
    v = tank[0].tick(v);
    v = damp(0, v);
    v = allpass[4].step(v, 1.0f);
    feedback[1] = tank[2].tick(v);
    v = feedback[1] * decay + a;
    v = allpass[3].step(v, 1.0f);
    v = tank[1].tick(v);
    v = damp(1, v);
    v = allpass[5].step(v, 1.0f);
    feedback[2] = tank[3].tick(v);
    const float branches = std::fabs(feedback[1]) + std::fabs(feedback[2]);
    if (!(branches <= loudest_)) loudest_ = branches;
    // Read after all four lines have ticked, so the taps see this sample's writes. Index i / 5
    // sends taps 0 to 4 left and 5 to 9 right.
    float sums[2] = {0, 0};
    for (size_t i = 0; i < 10; ++i)
        sums[i / 5] += kTaps[i].sign * tank[static_cast<size_t>(kTaps[i].line)].tap(taps[i]);
    *left = preDelay[0].tick(sums[0]);
    *right = preDelay[1].tick(sums[1]);
}

void CPlateReverb::process(float** in, float** out, int frames) {
    if (inputs_ < 1 || outputs_ < 1) return;
    // The work buffers hold the constructor's maxFrames, and the clamp keeps the shelves from
    // writing past them.
    frames = std::min(frames, static_cast<int>(filtered1_.size()));
    float left = 0;
    float right = 0;
    switch (layout) {
    case Layout::kMono:
        // Without the tank's first line (its allocation failed) the dry input passes, never the
        // work buffer's stale samples.
        if (tank[0].buffer.empty()) {
            if (out[0] != in[0]) std::copy(in[0], in[0] + frames, out[0]);
            return;
        }
        shelf[0].process(in[0], filtered1_.data(), frames);
        shelf[1].process(filtered1_.data(), filtered1_.data(), frames);
        for (int i = 0; i < frames; ++i) {
            tankStep(filtered1_[static_cast<size_t>(i)], &left, &right);
            // The single output gets the mean of both sides.
            out[0][i] = (left + right) * wetGain * 0.5f + in[0][i] * dryGain;
        }
        break;
    case Layout::kMonoToStereo:
        shelf[0].process(in[0], filtered1_.data(), frames);
        shelf[1].process(filtered1_.data(), filtered1_.data(), frames);
        for (int i = 0; i < frames; ++i) {
            // Held back before the outputs are written, as out[0] may be the input buffer.
            const float dry = in[0][i];
            tankStep(filtered1_[static_cast<size_t>(i)], &left, &right);
            out[0][i] = left * wetGain + dry * dryGain;
            out[1][i] = right * wetGain + dry * dryGain;
        }
        break;
    case Layout::kStereo:
        shelf[0].process(in[0], filtered1_.data(), frames);
        shelf[1].process(filtered1_.data(), filtered1_.data(), frames);
        shelf[2].process(in[1], filtered2_.data(), frames);
        shelf[3].process(filtered2_.data(), filtered2_.data(), frames);
        for (int i = 0; i < frames; ++i) {
            const float dry1 = in[0][i];
            const float dry2 = in[1][i];
            // The tank has one input, so it gets the mean of the two filtered channels; the stereo
            // image comes from the taps alone.
            tankStep((filtered1_[static_cast<size_t>(i)] + filtered2_[static_cast<size_t>(i)]) * 0.5f, &left,
                     &right);
            out[0][i] = left * wetGain + dry1 * dryGain;
            if (outputs_ > 1) out[1][i] = right * wetGain + dry2 * dryGain;
        }
        break;
    }
    recoverFromBrokenSamples();
}

// Runs once a call, after the output is written. A wild value in any checked state silences the
// whole plate, because the feedback paths would otherwise carry it round again.
void CPlateReverb::recoverFromBrokenSamples() {
    bool broken = !(loudest_ <= kPlateStateBound) || !WithinPlateBound(feedback[1]) ||
                  !WithinPlateBound(feedback[2]) || !WithinPlateBound(damping[0]) ||
                  !WithinPlateBound(damping[1]);
    for (const auto& unit : allpass) broken = broken || !WithinPlateBound(unit.feedback);
    for (const auto& filter : shelf)
        broken = broken || !WithinPlateBound(filter.x1) || !WithinPlateBound(filter.x2) ||
                 !WithinPlateBound(filter.y1) || !WithinPlateBound(filter.y2);
    loudest_ = 0.0f;
    if (!broken) return;
    clear();
    // clear leaves these and the shelf histories untouched, and a broken value in either would
    // feed straight back into the emptied tank.
    damping.fill(0.0f);
    for (auto& filter : shelf) filter.x1 = filter.x2 = filter.y1 = filter.y2 = 0.0f;
}

CReverbDsp::CReverbDsp(int inputChannels, int sampleRate, int outputChannels, int blockSize)
    : CPluginDsp(inputChannels, static_cast<float>(sampleRate), outputChannels, blockSize),
      CBlockedProcessor(inputChannels, blockSize, outputChannels == 0 ? inputChannels : outputChannels) {
    enableSilenceSleep(false);
    // Resolves 0 outputs to the input count just as the base class call does, so both agree on the
    // channels.
    plate = std::make_unique<CPlateReverb>(sampleRate, inputChannels,
                                           outputChannels == 0 ? inputChannels : outputChannels,
                                           std::max(blockSize, 1));
}

int32_t CReverbDsp::onSleep() {
    plate->clear();
    return 0;
}

void CReverbDsp::processCore(float** inputs, float** work, int frames) {
    CBlockedProcessor::process(inputs, work, frames);
}

// frames should not exceed the block size the plate was built with, as the plate handles no more
// than that in one call.
void CReverbDsp::processSubBlock(float** in, float** out, int frames) {
    plate->process(in, out, frames);
}

} // namespace audio
