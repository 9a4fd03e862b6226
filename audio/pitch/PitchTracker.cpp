// The input history, the per-frame period detector and the tracker's framing, outlier correction
// and period lookup.
#include "audio/pitch/PitchTracker.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace audio {

namespace {

// Index of the largest (or smallest) value over [from, to), the first of equals; from when empty.
int argMax(const float* r, int from, int to) {
    int best = from;
    for (int i = from + 1; i < to; ++i)
        if (r[i] > r[best]) best = i;
    return best;
}

int argMin(const float* r, int from, int to) {
    int best = from;
    for (int i = from + 1; i < to; ++i)
        if (r[i] < r[best]) best = i;
    return best;
}

// The remainder takes the sign of the dividend in C++, so an index before the start needs the
// modulus added: -1 with modulus 8 gives 7. The modulus must be positive.
int wrap(long long index, int modulus) {
    const long long m = index % modulus;
    return static_cast<int>(m < 0 ? m + modulus : m);
}

int hopOf(double rate) {
    return static_cast<int>(rate * 0.010666666666666666);
}
int windowOf(double rate) {
    return static_cast<int>(rate * 0.021333333333333333);
}

// The smallest power of two, at least 4, that holds two windows. At 44100 Hz the window is 940
// samples, two take 1880, and the frame becomes 2048.
int frameSizeOf(double rate) {
    int n = 4;
    while (n < 2 * windowOf(rate)) n *= 2;
    return n;
}

// Entries for about two seconds of hops, made even. At 44100 Hz the hop is 470, 88200 / 470
// truncates to 187, and the result is 188. The lower bound of 1 on the hop keeps very low rates
// from dividing by zero.
int historyLengthOf(double rate) {
    const int hop = std::max(1, hopOf(rate));
    return static_cast<int>(2.0 * rate / hop) / 2 * 2 + 2;
}

// The power of bin k of a packed power spectrum of n points.
float& binPower(float* spectrum, int n, int k) {
    // Bin 0 sits first, bin n / 2 last and the others at odd places: for n = 8, bins 0 to 4 are at
    // 0, 1, 3, 5 and 7.
    if (k == 0) return spectrum[0];
    if (2 * k >= n) return spectrum[n - 1];
    return spectrum[2 * k - 1];
}

// Outlier correction weights, newest entry first.
constexpr float kClusterWeights[20] = {2.0f, 2.5f, 3.0f, 3.5f,  4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 6.5f,
                                       7.0f, 6.0f, 5.5f, 4.25f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f, 0.5f};

} // namespace

CSampleHistory::CSampleHistory(int channelCount, int capacityFrames)
    : channels(channelCount), capacity(std::max(1, capacityFrames)),
      store(channelCount, std::max(1, capacityFrames)) {}

void CSampleHistory::write(float** source, int offset, int count) {
    if (count <= 0) return;
    int skip = 0;
    if (count > capacity) {
        // Only the last capacity samples can be kept; the earlier ones still count as written.
        skip = count - capacity;
        // Moving the index past the dropped samples puts the kept ones where a complete write
        // would have left them. With capacity 8 and count 11, three are skipped and the index
        // advances by 3 first.
        writeIndex = wrap(static_cast<long long>(writeIndex) + skip, capacity);
    }
    float** rows = store.rows();
    int done = skip;
    while (done < count) {
        // A run stops at the end of the ring, so a write takes at most two passes: up to the end,
        // then from slot 0.
        const int run = std::min(count - done, capacity - writeIndex);
        for (int c = 0; c < channels; ++c) VecCopy(source[c] + offset + done, rows[c] + writeIndex, run);
        writeIndex = (writeIndex + run) % capacity;
        done += run;
    }
    totalWritten += count;
}

void CSampleHistory::read(double time, float** destination, int dstOffset, int count, int* outCount) const {
    int copied = 0;
    // A NaN time becomes the end of the history, where nothing is stored after the start, so the
    // read copies nothing.
    if (std::isnan(time)) time = totalWritten;
    time = std::clamp(time, totalWritten - capacity, totalWritten);
    // The samples stored after the start: at most a whole store.
    const int back = static_cast<int>(std::min<double>(totalWritten - time, capacity));
    int index = wrap(static_cast<long long>(writeIndex) - back, capacity);
    const int wanted = std::min(std::max(count, 0), back);
    float** rows = store.rows();
    while (copied < wanted) {
        const int run = std::min(wanted - copied, capacity - index);
        for (int c = 0; c < channels; ++c) VecCopy(rows[c] + index, destination[c] + dstOffset + copied, run);
        index = (index + run) % capacity;
        copied += run;
    }
    if (outCount != nullptr) *outCount = copied;
}

void CSampleHistory::reset() {
    // Until capacity samples have been written, the readable window reaches before time 0, so the
    // slots must hold silence and not the previous signal.
    store.zero();
    writeIndex = 0;
    totalWritten = 0.0;
}

CPeriodDetector::CPeriodDetector(int n, double rate)
    : size(n), sampleRate(rate), fft(n), window(1, n, 0, 0), work(static_cast<size_t>(n)) {}

int CPeriodDetector::minimumLag() const {
    return std::max(50, static_cast<int>(sampleRate * 0.001));
}

// Works in one buffer that holds the weighted frame, then its spectrum, then its autocorrelation.
// The last two picks, the last two global lags, the last zero-lag value and the compress switch
// carry over between calls, so frames must arrive in stream order.
int CPeriodDetector::detect(const float* frame) {
    const int n = size;
    const int minLag = minimumLag();
    const int maxLag = n / 2;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(frame[i])) return 0;
        work[i] = frame[i] * window.values[i];
    }
    float* r = work.data();
    if (!compress) {
        // Centre clipping against the largest sample value (0 when every sample is negative).
        float m = 0.0f;
        for (int i = 0; i < n; ++i) m = std::max(m, r[i]);
        // Samples below the clip level become zero, while the rest keep their full value instead
        // of being lowered by it. A largest value of 0.5 clears everything under 0.15.
        const float clip = clipRatio * m;
        for (int i = 0; i < n; ++i)
            if (std::fabs(r[i]) < clip) r[i] = 0.0f;
    }
    fft.forward(r);
    fft.powerSpectrum(r);

    // Truncates to a bin: with n = 2048 at 48000 Hz, 3000 Hz is bin 128 and 1000 Hz is bin 42.
    const auto bin = [&](double hz) { return static_cast<int>(hz * n / sampleRate); };
    const auto bandSum = [&](int from, int to) {
        double sum = 0.0;
        for (int k = std::max(0, from); k < std::min(to, n / 2 + 1); ++k) sum += binPower(r, n, k);
        return sum;
    };
    const double high = bandSum(bin(3000.0), bin(6000.0));
    const double low = bandSum(bin(100.0), bin(1000.0));
    // With no energy in the low band the ratio is set to 10, which passes both thresholds below:
    // compression goes off and the bins from cutoff up are cleared.
    const double v = low == 0.0 ? 10.0 : high / low;
    if (v > 2.0) compress = false;
    if (v > 4.0)
        for (int k = std::max(0, bin(cutoff)); k <= n / 2; ++k) binPower(r, n, k) = 0.0f;
    if (compress)
        for (int k = 0; k <= n / 2; ++k) binPower(r, n, k) = std::pow(binPower(r, n, k), 0.25f);
    // The inverse transform of a power spectrum is the autocorrelation, so r[0] now measures the
    // energy of the processed frame and r[i] its likeness to itself i samples later.
    fft.inverse(r);
    // A silent frame has no period: it gives no estimate, so that the lookup falls back on its
    // neighbours or the last period handed out.
    if (!std::isfinite(r[0]) || !(r[0] > 0.0f)) return 0;

    // The near candidate around the expected lag.
    const float expected = searchRatio * P1 > std::fabs(P1 - P2) ? P1 : 0.0f;
    int near = 0;
    if (expected > 0.0f) {
        // Searches from 80 to 120 percent of the expected lag. Picks of 200 and 170 differ by less
        // than 40, so 200 is expected and lags 160 to 239 are searched. A near of 0 means no
        // candidate.
        int e = static_cast<int>(0.8f * expected);
        if (e < 1) e = 0;
        const int width = std::min(static_cast<int>(0.4f * expected), maxLag - e);
        if (width > 0) near = argMax(r, e, e + width);
    }
    // The global candidate beyond the first minimum.
    int m = argMin(r, 0, maxLag);
    // Starting at the minimum skips the slope falling away from lag 0, which would otherwise win.
    // A minimum past a quarter of the frame would cut off too many lags, so the search then starts
    // at minLag.
    if (m > n / 4) m = 0;
    const int global = argMax(r, std::max(minLag, m), maxLag);

    // Regularity: peak runs above the threshold per expected period count.
    const float threshold = peakRatio * r[global];
    int runs = 0;
    bool inRun = false;
    for (int i = 0; i < maxLag; ++i) {
        if (inRun) {
            // Leaving a run takes a drop below 0.9 of the threshold, so ripple on top of one peak
            // does not count twice.
            if (r[i] < 0.9f * threshold) inRun = false;
        } else if (r[i] > threshold) {
            inRun = true;
            if (i != maxLag - 1) ++runs;
        }
    }
    // The peak at lag 0 counts as a run too. With a global lag of 200 and 1024 lags, 5.12 periods
    // fit; peaks at 0, 200 and so on to 1000 make 6 runs, giving about 1.17.
    const double regularity = global > 0 ? runs / (static_cast<double>(maxLag) / global) : 0.0;

    // An onset (the zero-lag value more than three times the last one) forgets the near candidate.
    if (R0prev > 0.0f ? r[0] > 3.0f * R0prev : r[0] > 0.0f) near = 0;
    R0prev = r[0];
    // The switch set here takes effect on the next frame. The differing limits, 1.5 to turn on and
    // 5 to turn off, keep it from flipping back and forth.
    if (compress) {
        if (regularity > 5.0) compress = false;
    } else if (regularity > 1.5) {
        compress = true;
    }

    int pick = global;
    if (near != 0) {
        const auto G = static_cast<float>(global);
        const auto C = static_cast<float>(near);
        // Agreement with earlier frames raises each candidate's weight. If the global lag jumps to
        // 400 after two at 200, it weighs 1.3; a near lag of 200 matching two picks of 200 weighs
        // 2.4, so it wins with about 54 percent of the global peak.
        float g = std::fabs(G - G1) < 0.2f * G ? 1.6f : 1.0f;
        if (std::fabs(G - G2) < 0.2f * G) g += 0.2f;
        const float right = std::fabs(G1 - G2) < 0.2f * G1 ? g + 0.3f : g;
        float w = P1 != 0.0f && std::fabs(C - P1) < 0.2f * C ? 1.9f : 1.3f;
        if (P2 != 0.0f && std::fabs(C - P2) < 0.2f * C) w += 0.2f;
        if (P1 != 0.0f && P2 != 0.0f && std::fabs(P1 - P2) < 0.2f * P1) w += 0.3f;
        if (w * r[near] >= right * r[global]) pick = near;
    }
    // The older value must be shifted before the newer one is overwritten. The global lag is
    // remembered even when the near one was picked.
    G2 = G1;
    G1 = static_cast<float>(global);
    P2 = P1;
    P1 = static_cast<float>(pick);
    return pick;
}

CPitchTracker::CPitchTracker(int channelCount, double rate, int capacityFrames)
    : CSampleHistory(channelCount, capacityFrames > 0 ? capacityFrames : static_cast<int>(2.0 * rate)),
      sampleRate(rate), hop(std::max(1, hopOf(rate))), window(windowOf(rate)), frameSize(frameSizeOf(rate)),
      frame(static_cast<size_t>(frameSize)), historyLength(historyLengthOf(rate)),
      periods(static_cast<size_t>(historyLength)), scratch(static_cast<size_t>(historyLength)),
      detector(frameSize, rate) {}

void CPitchTracker::reset() {
    CSampleHistory::reset();
    std::fill(frame.begin(), frame.end(), 0.0f);
    fill = 0;
    std::fill(periods.begin(), periods.end(), 0.0f);
    // The slot and the frame count must restart together: slot equals framesAnalysed modulo
    // historyLength, and median() finds entries by the count while periodAt() goes by the slot.
    slot = 0;
    framesAnalysed = 0.0;
    lastPeriod = 512.0f;
}

void CPitchTracker::analyse(float** in, int offset, int count) {
    if (count <= 0) return;
    write(in, offset, count);
    const int n = frameSize;
    int position = offset;
    int remaining = count;
    // Each pass completes one frame, and the loop leaves fill below n. At 44100 Hz a frame of 2048
    // keeps its last 1578 samples, so the next one is due after 470 more.
    while (fill + remaining >= n) {
        const int missing = n - fill;
        MixDown(channels, in, position, frame.data() + fill, missing);
        position += missing;
        remaining -= missing;
        periods[slot] = static_cast<float>(detector.detect(frame.data()));
        // The slot must advance before the correction, which takes the entry just behind it as the
        // newest.
        slot = (slot + 1) % historyLength;
        framesAnalysed += 1.0;
        correctOutliers();
        if (hop >= n) {
            fill = 0;
        } else {
            VecCopy(frame.data() + hop, frame.data(), n - hop);
            fill = n - hop;
        }
    }
    MixDown(channels, in, position, frame.data() + fill, remaining);
    fill += remaining;
}

void CPitchTracker::correctOutliers() {
    float a[20];
    for (int i = 0; i < 20; ++i) a[i] = periods[wrap(static_cast<long long>(slot) - 1 - i, historyLength)];
    // The same entry as a[10]: ten newer and nine older neighbours surround it.
    float& entry = periods[wrap(static_cast<long long>(slot) - 11, historyLength)];
    // An estimate below 30 right after one above 30 is stored as 0, meaning no period.
    if (a[10] < 30.0f && a[11] > 30.0f) {
        entry = 0.0f;
        return;
    }
    if (0.2f * a[10] >= std::fabs(a[11] - a[10])) return;
    struct Cluster {
        float centre, weights, weighted;
    };
    Cluster clusters[20];
    int count = 0;
    for (int i = 0; i < 20; ++i) {
        const float value = a[i];
        if (value == 0.0f) continue;
        Cluster* joined = nullptr;
        // A value joins the first cluster whose centre lies within 20 percent of it and then
        // becomes that centre, so a cluster can follow a gliding pitch.
        for (int c = 0; c < count && joined == nullptr; ++c)
            if (std::fabs(clusters[c].centre - value) < 0.2f * value) joined = &clusters[c];
        if (joined == nullptr) {
            clusters[count++] = {value, kClusterWeights[i], value * kClusterWeights[i]};
        } else {
            joined->centre = value;
            joined->weights += kClusterWeights[i];
            joined->weighted += value * kClusterWeights[i];
        }
    }
    if (count == 0) return;
    int best = 0;
    for (int c = 1; c < count; ++c)
        if (clusters[c].weights > clusters[best].weights) best = c;
    // The heaviest cluster's weighted mean replaces an entry more than 20 percent away from it. A
    // lone 400 among 200s weighs 7 against 68.75 and becomes 200. Later reviews see the corrected
    // value.
    const float m = clusters[best].weighted / clusters[best].weights;
    if (!(0.2f * m >= std::fabs(entry - m))) entry = m;
}

float CPitchTracker::median(double f, float floor, float fallback) {
    // The span reaches from the newest frame to equally far before f. With 100 frames analysed and
    // f = 95 it is 9, covering frames 91 to 99.
    const double span = 2.0 * (framesAnalysed - f) - 1.0;
    if (!(span > 0.0)) return fallback;
    const int k = static_cast<int>(std::min<double>(span, historyLength));
    int found = 0;
    const auto newest = static_cast<long long>(framesAnalysed) - 1;
    for (int j = 0; j < k; ++j) {
        const float value = periods[wrap(newest - j, historyLength)];
        if (value > floor) scratch[found++] = value;
    }
    if (found == 0) return fallback;
    std::sort(scratch.begin(), scratch.begin() + found, std::greater<float>());
    // For an even number of values, the descending order makes this the lower of the two middle
    // ones.
    return scratch[found / 2];
}

float CPitchTracker::periodAt(double time) {
    double position = std::isnan(time) ? framesAnalysed - 1.0 : std::min(time / hop, framesAnalysed - 1.0);
    // Times before the history's frames resolve to its oldest frame.
    position = std::max(position, framesAnalysed - historyLength - 1.0);
    // Rounds to the nearest frame: time 1000 with a hop of 470 is position 2.13, so frame 2.
    double f = std::trunc(position + 0.5);
    if (framesAnalysed - f > historyLength) f = std::trunc(framesAnalysed - historyLength);
    const auto back = static_cast<long long>(framesAnalysed - f);
    const int index = wrap(static_cast<long long>(slot) - back, historyLength);
    float h = periods[index];
    const float p = std::trunc(periods[wrap(static_cast<long long>(index) - 1, historyLength)]);
    // An entry more than 40 percent away from its predecessor is replaced by the median around it:
    // after 200, a 300 is replaced and a 270 stays. h was read before, so this call goes on with
    // the earlier value.
    if (p < 2.5f * std::fabs(p - h)) periods[index] = median(f, 30.0f, h);
    if (h == 0.0f) {
        const float m = median(f, 30.0f, 0.0f);
        // With no usable neighbour, the last period handed out is repeated, so the result depends
        // on earlier lookups; before the first it is 512.
        if (m == 0.0f) return lastPeriod;
        h = m;
    }
    lastPeriod = h;
    return h;
}

} // namespace audio
