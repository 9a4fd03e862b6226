// The short-time Fourier engine of the effects: cuts a continuous multichannel signal into overlapping
// windowed frames, transforms them two real frames per complex FFT, hands each frame's spectrum to the
// subclass hooks, transforms back and reassembles the output with a fixed latency.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/framework/RealFft.h"

namespace audio {

class CStftEngine {
public:
    // mode 1 overlap-add, 2 overlap-save, 3 windowed overlap-save; window 0 rectangular, 1 Hann,
    // 2 Hamming, 3 Blackman (overlap-add) or 3-term Blackman-Harris (overlap-save), 4 4-term
    // Blackman-Harris (overlap-save only). p1: overlap-add front padding (-1: N/4), overlap-save
    // output offset (-1: N/4 + 1); p2: overlap-add back padding (-1: the front padding).
    // Throws std::invalid_argument for a mode outside 1..3, an unknown window, overlap-add with
    // window 4, a size that is not a power of two of at least 8, or paddings that leave no frame.
    CStftEngine(int mode, int channels, int N, int window, int p1 = -1, int p2 = -1);
    virtual ~CStftEngine();
    CStftEngine(const CStftEngine&) = delete;
    CStftEngine& operator=(const CStftEngine&) = delete;

    // Processes n sample frames of every channel; in place is allowed. Returns n.
    int process(float** in, float** out, int n);
    // Clears every sample buffer and restarts the hop; tables and configuration stay.
    virtual void reset();

    // Delay of the mono form (one channel) and of the multichannel form, in samples.
    int latency() const { return monoLatency_; }
    int multichannelLatency() const { return multiLatency_; }

    const std::string& modeName() const { return name_; }
    int frameLength() const { return frameLength_; }
    int hop() const { return hop_; }
    int fftSize() const { return size_; }
    int channelCount() const { return channels_; }
    int windowType() const { return windowType_; }
    // The analysis window (with its 1/N) and, in overlap-save, the compensation table.
    const std::vector<float>& windowTable() const { return window_; }
    const std::vector<float>& compensationTable() const { return compensation_; }

protected:
    // The hop's new input samples of one frame (n = hop per channel), before windowing.
    virtual void analyseBlock(float** in, int channels, int n);
    // One frame's spectra, N floats of real and imaginary parts per channel; bins 0..N/2 count.
    virtual void processSpectrum(float** re, float** im, int channels, int N) = 0;
    // Called right after processSpectrum, before the back-transform; does nothing here.
    virtual void synthesiseBlock(float** channels, int count, int n);

private:
    void collectMulti(float** in, float** out, int n);
    void collectMono(float** in, float** out, int n);
    // Builds the frame of channel c (or of the mono form's frame f) from history and new hop.
    void buildFrame(float* frame, const float* history, const float* hop) const;
    // Forward transform of the pair in the work arrays a and b, separating both spectra.
    void forwardPair(float* reA, float* imA, float* reB, float* imB);
    // Mirrors both spectra, packs and transforms back: reA and reB then hold the two time frames.
    void inversePair(float* reA, float* imA, float* reB, float* imB);
    // Adds one time frame to the channel's overlap ring (overlap-add) or picks the output segment
    // (overlap-save) and writes hop output samples to out.
    void emit(int channel, const float* frame, float* out);
    void processMultiFrame();
    void processMonoFrames();

    int mode_;
    int channels_;
    int pairedChannels_;
    int size_;
    int windowType_;
    int front_ = 0;
    int back_ = 0;
    int offset_ = 0;
    int frameLength_;
    int hop_;
    int monoLatency_;
    int multiLatency_;
    bool mono_;
    std::string name_;
    CRealFft fft_;
    std::vector<float> window_;
    std::vector<float> compensation_;
    std::vector<std::vector<float>> input_;
    std::vector<std::vector<float>> output_;
    std::vector<std::vector<float>> history_;
    std::vector<std::vector<float>> re_;
    std::vector<std::vector<float>> im_;
    // Overlap-add: per channel a ring of frames (four with the default paddings) and its newest index.
    int overlapCount_ = 0;
    std::vector<std::vector<std::vector<float>>> overlap_;
    std::vector<int> newest_;
    int position_ = 0;
    std::vector<float*> rePointers_;
    std::vector<float*> imPointers_;
    std::vector<float*> hopPointers_;
};

} // namespace audio
