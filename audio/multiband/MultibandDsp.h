// The multiband compressor's signal processing: two zero-phase elliptic crossovers split every channel
// into three complementary bands on fixed blocks, each band has its own compressor with a lookahead
// line, and the bands are summed again with a make-up gain (or one band is heard alone).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/dynamics/DynamicsStages.h"
#include "audio/framework/BlockProcessors.h"
#include "audio/framework/GainRamp.h"
#include "audio/framework/PluginDsp.h"
#include "audio/multiband/IirDesigner.h"

namespace audio {

// Output states below this magnitude are flushed to 0 after each call.
inline constexpr double kSectionFlush = 1.0 / 60000.0;
// A crossover change's warm-up, and its fade, in seconds.
inline constexpr double kCrossoverFadeSeconds = 0.02;

// One second-order section in double precision: 1 + n1 z^-1 + n2 z^-2 over 1 + d1 z^-1 + d2 z^-2.
class CBiquadSection {
public:
    explicit CBiquadSection(int channels = 1);
    void setCoefficients(double b0, double b1, double b2, double a1, double a2);
    // In place or not. A state that is no longer finite (a broken sample) is cleared at the end.
    void process(float** src, float** dst, int frames);
    void reset();

    int channels;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    std::vector<double> x1, x2, y1, y2;
    bool passThrough = true;
};

// The design's gain and up to two sections, for one channel.
class CBiquadCascade {
public:
    explicit CBiquadCascade(int maxOrder);
    // Takes the sections of the designer's result block; the states stay.
    void load(const std::vector<double>& result);
    // dst = gain x src (the gain as float), then each section in place.
    void process(const float* src, float* dst, int frames);
    void reset();

    double gain = 1.0;
    int32_t sectionCount = 0;
    std::vector<CBiquadSection> sectionFilters;
};

// A delay of d frames per channel, for any frame count, in place or not.
class CBlockDelay {
public:
    CBlockDelay(int channels, int delay, int maxBlock);
    bool isValid() const { return line_ != nullptr; }
    void setDelay(int frames);
    void process(float** src, int srcOffset, float** dst, int dstOffset, int frames);
    void reset();

    int channels;
    int delay;
    int maxBlock;

private:
    std::unique_ptr<CDelayLine> line_;
    CChannelPointers from_;
    CChannelPointers to_;
};

// One design of a crossover stage on states of its own: per channel the backward and forward cascades,
// and what the backward pass rang into the padding (c frames).
class CLowpassRun {
public:
    CLowpassRun(int channels, int maxOrder, int overlap);
    void reset();

    std::vector<CBiquadCascade> backward;
    std::vector<CBiquadCascade> forward;
    CChannelBuffer tail;
};

// The crossover stage: a block-wise backward-then-forward elliptic lowpass, c frames late, whose
// magnitude is the design's squared and whose phase is zero.
//
// A new cutoff never reaches states made by another design: a cascade redesigned with its states kept,
// at every few frames (a host that splits its cycles at a stepped automation line), rang up to no
// number. The new design starts from cleared states beside the running one, is heard from after a
// warm-up (its start from silence has faded by then) and cross-fades in, each over kCrossoverFadeSeconds;
// then it is the running design. Cutoffs asked for meanwhile wait, the last one winning, so that the
// stage follows a moving control within two such spans and each design it hears is a fixed filter: the
// output stays within what the designs give, and the split moves without a jump (the bands are formed
// as differences, so they still add up exactly). A stage at rest (new, or after a reset) takes a
// cutoff at once.
class CZeroPhaseLowpass {
public:
    // overlap -1 means trunc(N / 2).
    CZeroPhaseLowpass(int channels, int sampleRate, int blockLength, int overlap, double cutoff,
                      int maxOrder);
    virtual ~CZeroPhaseLowpass() = default;
    // One block of N frames per channel.
    virtual void process(float** in, float** out);
    virtual void reset();
    // A new design at f Hz (stopband f + 300 Hz), at once at rest, else through a change.
    void setCutoff(int hertz);
    // True while a new design warms up or fades in.
    bool changing() const { return changing_; }
    // The cutoff of the design heard when every change has ended.
    int requestedCutoff() const { return requested_; }

    int channels;
    int maxOrder;
    int blockLength;
    int overlap;
    int sampleRate;
    // The frames of a change's warm-up, and of its fade.
    int warmUpFrames;
    int fadeFrames;
    CChannelBuffer reversed;
    CChannelBuffer filtered;
    // The incoming design's output block during a change.
    CChannelBuffer incomingOut;
    // The design heard, and the one a change brings in.
    std::unique_ptr<CLowpassRun> current;
    std::unique_ptr<CLowpassRun> incoming;
    CIirDesigner designer;

private:
    // Designs f Hz into the run's cascades of every channel.
    void design(double cutoff, CLowpassRun& run);
    // Starts bringing in a design at f Hz from cleared states.
    void beginChange(int hertz);
    // One block of the run's backward and forward passes.
    void run(CLowpassRun& run, float** in, float** out);

    bool atRest_ = true;
    bool changing_ = false;
    // Frames of the running change so far.
    int changePosition_ = 0;
    int requested_ = 0;
    int incomingCutoff_ = 0;
    int currentCutoff_ = 0;
};

// Collects the host's frames into fixed blocks of N, hands each full block to processBlock and gives
// out the previous block's output: N frames late, whatever the host's split.
class CBlockRebuffer {
public:
    // outputChannels -1 means as many as the inputs.
    CBlockRebuffer(int channels, int blockLength, int outputChannels = -1);
    virtual ~CBlockRebuffer() = default;
    virtual void reset();
    virtual void push(float** in, float** out, int frames);
    virtual void processBlock(float** in, float** out) = 0;
    virtual void processBands(float*** bands) = 0;

    int blockLength;
    int fill = 0;
    int inputChannels;
    int outputChannels;
    CChannelBuffer inBlock;
    CChannelBuffer outBlock;
};

class CMultibandCore : public CBlockRebuffer {
public:
    CMultibandCore(int sampleRate, int channels, int blockLength, int bandCount, int maxOrder);
    void reset() override;
    void processBlock(float** in, float** out) override;
    void processBands(float*** bands) override;

    void setCrossoverFrequency(double hertz, int index);
    void setSoloBand(int band);
    int32_t getLatency() const;

    int sampleRate;
    int channels;
    int bandCount;
    int maxOrder;
    int soloBand = -1;
    bool soloActive = false;
    std::vector<std::unique_ptr<CChannelBuffer>> bandBuffers;
    std::vector<std::pair<double, double>> bandEdges;
    std::vector<std::unique_ptr<CZeroPhaseLowpass>> crossovers;
    std::vector<std::unique_ptr<CBlockDelay>> inputDelays;
    std::vector<std::unique_ptr<CBlockDelay>> bandDelays;
    CChannelBuffer scratch;
    float outputGain = 1.0f;
    std::vector<std::unique_ptr<CCompressor>> compressors;

private:
    std::vector<float**> bandRows_;
};

class CMultibandDsp : public CPluginDsp, public CBlockedProcessor {
public:
    // outputChannels 0 means as many as the inputs.
    CMultibandDsp(int inputChannels, int sampleRate, int outputChannels, int blockSize);

    using CBlockedProcessor::process;
    using CPluginDsp::process;
    int32_t getLatency() override;
    int32_t onSleep() override;
    void processCore(float** inputs, float** work, int frames) override;
    void processSubBlock(float** in, float** out, int frames) override;

    // Band setters; bands 3 and above change nothing.
    void setThreshold(float dB, int band);
    void setRatio(float ratio, int band);
    void setAttack(float ms, int band);
    void setRelease(float ms, int band);
    void setBandGain(float dB, int band);
    // v is the base-2 logarithm of the frequency in Hz; index 1 or 2.
    void setCrossover(float v, int index);
    void setSolo(float x);
    void setSelectedBand(int band);
    void setMakeUp(float dB);
    // The band's gain reduction in dB at the moment of reading.
    float getReduction(int band);

    std::unique_ptr<CMultibandCore> core;
    // Built with the DSP at 0.01 dB a step; the processing does not move it.
    CGainRamp gainRamp{0.01f};
    int soloOn = 0;
    int selectedBand = 1;
};

} // namespace audio
