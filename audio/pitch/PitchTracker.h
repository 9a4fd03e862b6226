// The pitch shifter's input history, addressed by absolute sample time, and the pitch tracker on it:
// one period estimate per analysis hop of about 10.7 ms, corrected afterwards for octave jumps and
// outliers, read back by the grain engine for any time in the history.
#pragma once

#include <vector>

#include "audio/pitch/PackedFft.h"
#include "audio/pitch/PitchSupport.h"

namespace audio {

// A circular multichannel store of the last capacity samples. Sample t (counted from the last reset)
// is the one written t-th; the newest has time totalWritten - 1.
class CSampleHistory {
public:
    CSampleHistory(int channels, int capacity);
    virtual ~CSampleHistory() = default;

    // Appends count samples of every channel from offset of each source row. A write longer than the
    // store keeps its last capacity samples (the time still counts every sample).
    void write(float** source, int offset, int count);
    // Copies up to count samples from absolute time on into every destination row at dstOffset; the
    // start is clamped into the stored window, and no more are copied than were stored after it.
    // outCount receives the number copied.
    void read(double time, float** destination, int dstOffset, int count, int* outCount) const;
    virtual void reset();

    int channels;
    int capacity;
    CAlignedChannelBuffer store;
    int writeIndex = 0;
    double totalWritten = 0.0;
};

// One frame's period by autocorrelation: centre clipping or spectral compression, a band-ratio test,
// a near candidate around the last picks and a global one, weighed against each other.
class CPeriodDetector {
public:
    CPeriodDetector(int size, double sampleRate);

    // The frame's period in samples (an integer lag). A silent frame, or one holding a non-finite
    // sample, gives 0 (no estimate) and leaves the memory as it was.
    int detect(const float* frame);
    // The shortest lag the global candidate may take: 50 samples, or 1 ms above 50 kHz.
    int minimumLag() const;

    float cutoff = 2000.0f;
    float peakRatio = 0.7f;
    float clipRatio = 0.3f;
    float searchRatio = 0.2f;
    int size;
    double sampleRate;
    CPackedFft fft;
    CHannWindow window;
    std::vector<float> work;
    float R0prev = 0.0f;
    float P1 = 0.0f, P2 = 0.0f;
    float G1 = 0.0f, G2 = 0.0f;
    bool compress = false;
};

class CPitchTracker : public CSampleHistory {
public:
    // capacity 0 keeps two seconds.
    CPitchTracker(int channels, double sampleRate, int capacity = 0);

    void reset() override;
    // Writes the block into the history and analyses every frame it completes.
    virtual void analyse(float** in, int offset, int count);

    // The period in samples around a time of the history, lastPeriod when none is known.
    float periodAt(double time);
    double newestTime() const { return totalWritten; }
    int historyCapacity() const { return capacity; }

    // Reviews the entry ten frames behind the newest against its neighbours (after every frame).
    void correctOutliers();
    // The median of the entries above floor around frame f; fallback when there are none.
    float median(double f, float floor, float fallback);

    double sampleRate;
    int hop;
    int window;
    int frameSize;
    std::vector<float> frame;
    int fill = 0;
    int historyLength;
    std::vector<float> periods;
    std::vector<float> scratch;
    int slot = 0;
    double framesAnalysed = 0.0;
    float lastPeriod = 512.0f;
    CPeriodDetector detector;
};

} // namespace audio
