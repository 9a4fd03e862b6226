// The pitch-shift engine: a waveform-similarity time stretcher followed by a windowed-sinc resampler
// (the pitch moves with the spectral envelope), or two-period grains overlap-added at a spacing of
// period / ratio (the envelope stays); switching modes crossfades over 40 ms.
#pragma once

#include <vector>

#include "audio/pitch/PackedFft.h"
#include "audio/pitch/PitchSupport.h"
#include "audio/pitch/PitchTracker.h"

namespace audio {

// Converts a block of input into a requested number of output samples through a windowed-sinc
// kernel, rebuilt when the step changes by more than 20 %. 32 input samples of delay at ratio 1.
class CSincResampler {
public:
    explicit CSincResampler(int channels);

    // Converts exactly inCount samples into *outCount samples (an input count of 0 writes zeros). The
    // caller's floating-point rounding mode is restored before it returns.
    void process(float** in, int inOffset, float** out, int outOffset, int inCount, int* outCount);
    void reset();

    // Input samples an output sample lags its input by at ratio 1.
    static constexpr int kDelay = 32;
    static constexpr int kHistory = 65;
    static constexpr int kBuffer = 1024 + kHistory;
    static constexpr int kTable = 34 * 256 + 1;

    int channels;
    std::vector<std::vector<float>> input;
    int fill = kHistory;
    double ratio = 0.0;
    double cutoff = 0.95;
    int zeroCrossings = 2;
    std::vector<float> table;

private:
    void buildKernel(double step);
};

// Two accumulators that overlap-add grains windowed by the rising and falling halves of a 1024-point
// three-term cosine window, stretched to each grain's rise and fall.
class CGrainOverlapAdd {
public:
    CGrainOverlapAdd(int channels, int sampleRate);

    // Adds a grain of length samples (rise + fall, any middle copied unweighted) and releases
    // min(previousHop, sampleRate) finished samples into out; *outCount receives their number.
    void addGrain(int previousHop, int rise, int fall, float** grain, int grainOffset, float** out,
                  int outOffset, int length, int* outCount);
    void reset();

    int channels;
    int sampleRate;
    CAlignedChannelBuffer accumulators[2];
    int older = 0;
    int olderValid;
    CCosine3Window window;
};

// Spectral flux over 128-point frames every 64 samples of the tracker's history.
class CTransientDetector {
public:
    CTransientDetector(int channels, int historyCapacity);

    // Computes every frame up to (t + length) / 64 that lies wholly in the history; nothing when t +
    // length lies beyond the newest input.
    void bringUp(const CSampleHistory& history, double t, int length);
    // 64 x the distance from t's frame to the last later frame whose flux exceeds 0.8 x t's.
    int lastStrongOffset(double t) const;
    // The largest flux of the frames in [t, t + length) and its time; false when none is computed.
    bool strongest(double t, int length, float* flux, double* time) const;
    void reset();

    float fluxOf(long long frame) const;

    int channels;
    static constexpr int kFrame = 128;
    static constexpr int kStep = 64;
    CHammingWindow window;
    CPackedFft fft;
    CAlignedChannelBuffer frameBuf;
    std::vector<std::vector<float>> previous;
    std::vector<float> flux;
    long long framesComputed = 0;

private:
    std::vector<float> spectrum_, magnitudes_;
};

// Cross-correlation of a reference segment against W candidate lags.
class CSpliceSearch {
public:
    CSpliceSearch(int channels, int referenceLength, int searchWidth);

    void search(const CSampleHistory& history, double referenceTime, double candidateTime);
    float quality() const;
    float periodEstimate() const;
    const float* correlation() const { return candidate.rows()[0]; }

    int channels;
    int referenceLength;
    int searchWidth;
    bool analyseOneChannel = true;
    CPackedFft fft2048, fft4096, fft8192;
    const CPackedFft* chosen;
    CAlignedChannelBuffer reference, candidate;
    float energy = 0.0f;
    float smallest = 0.0f, largest = 0.0f;
    int smallestLag = 0, largestLag = 0;
};

// Lengthens or shortens the input by ratio, splicing at points of best cross-correlation and passing
// transients through unstretched.
class CTimeStretcher {
public:
    CTimeStretcher(int channels, double sampleRate, CPitchTracker* tracker);

    // Writes at most capacity stretched samples into out; 0 when not enough input has arrived.
    int produce(float** out, int capacity);
    void restart(double inputTime, double outputTime, float newRatio);
    void setRatio(float newRatio);
    bool checkTransient(double t, int length, float* strength, double* time);
    int chooseLag(int ideal) const;
    // Forgets the transient frames (the history restarts at time 0).
    void reset();

    int channels;
    double sampleRate;
    float ratio = 1.0f;
    int segment;
    int searchWidth;
    int fadeLimit;
    double lastTransient = 0.0, readTime = 0.0, anchorTime = 0.0;
    double outputOffset = 0.0;
    CAlignedChannelBuffer spliceA, spliceB;
    CPitchTracker* tracker;
    CTransientDetector transients;
    CSplicer splicer;
    CSpliceSearch searcher;
    float transientThreshold = 10.0f;
    float smoothedQuality = 0.0f;

private:
    int copyStraight(float** out, int count);
};

class CPitchShiftEngine {
public:
    CPitchShiftEngine(CPitchTracker* tracker, int sampleRate);
    virtual ~CPitchShiftEngine() = default;

    // Writes exactly frames samples per channel; 0.
    virtual int process(float** out, int offset, int frames);
    // The delay the output has behind the input: the silent start and the stretch resampler's delay
    // (7032 up to about 170 kHz). The host compensates by it, so it is what an impulse measures, not the
    // silent start less the 256 samples the grains run ahead, which would leave the output 288 late.
    virtual int getLatency() const;
    virtual int grainStep(float ratio, float** out, int outOffset);

    void setPitch(float cents, float secondCents);
    void reset();

    int sampleRate;
    double sampleRateD;
    int outDelay;
    float cents = 0.0f, secondCents = 0.0f;
    int channels;
    double analysisTime = 0.0, outputTime = 0.0;
    int grain = 256;
    int hop = 256;
    CPitchTracker* tracker;
    int bufferLength;
    CAlignedChannelBuffer stretchBuf, grainBuf;
    CGrainOverlapAdd overlapAdd;
    CSincResampler grainResampler, stretchResampler;
    CAlignedChannelBuffer outBuf;
    int outRead = 0, outValid = 0;
    CTimeStretcher stretcher;
    CAlignedChannelBuffer switchBuf;
    int switchLength;
    bool firstBlock = true, resampleMode = true, switchPending = false;

private:
    int stretchChunk(float ratio, float** out, int outOffset, int capacity);
    void switchModes(float ratio);
    void makeChunk();
};

} // namespace audio
