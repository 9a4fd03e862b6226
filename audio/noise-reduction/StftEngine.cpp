// The short-time Fourier engine: framing, paired real transforms, overlap-add and overlap-save.
#include "audio/noise-reduction/StftEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace audio {

namespace {

// Cuts a stream into half-overlapping windowed frames, transforms them, lets a subclass change the
// spectra and puts the result back together. process accepts any block length and only moves
// samples until a hop is full, or two hops for mono; then a frame method runs buildFrame,
// forwardPair, processSpectrum, inversePair and emit in that order. Two real frames share each
// complex transform: two channels, or two consecutive frames of a single channel. The transform's
// work buffer is shared by all pairs, so each result must be emitted before the next transform.
// Mode 1 is overlap-add; modes 2 and 3 are overlap-save and differ here only in name.
constexpr double kHammingScale = 1.0 / 1.08;

// Clearing the lowest set bit leaves 0 only for a power of two: 1024 & 1023 is 0, but 12 & 11 is
// 8. Sizes below 8 are refused as well.
bool isPowerOfTwo(int n) {
    return n >= 8 && (n & (n - 1)) == 0;
}

// The window shape without its 1/N: overlap-add shapes are L-periodic (type 0 gives 0.5, so that two
// overlapping rectangles sum to one), overlap-save shapes N-periodic (type 0 gives 1).
double windowShape(int type, bool overlapAdd, int i, int period) {
    const double x = 2.0 * std::numbers::pi * i / period;
    switch (type) {
    case 0:
        return overlapAdd ? 0.5 : 1.0;
    case 1:
        // Two copies half a period apart sum to 1, because the cosine changes sign.
        return 0.5 - 0.5 * std::cos(x);
    case 2:
        // Two unscaled copies half a period apart sum to 0.54 + 0.54 = 1.08; the scale brings that
        // back to 1.
        return (0.54 - 0.46 * std::cos(x)) * kHammingScale;
    case 3:
        return overlapAdd ? 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x)
                          : 0.42323 - 0.49755 * std::cos(x) + 0.07922 * std::cos(2 * x);
    // Window 4 comes here, and only for overlap-save, since the constructor refuses it for mode 1.
    default:
        return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
}

} // namespace

// Throws on any unusable setting, so a constructed engine has consistent sizes. The channel count
// is rounded up to even, 3 becoming 4, because transforms work on pairs.
CStftEngine::CStftEngine(int mode, int channels, int N, int window, int p1, int p2)
    : mode_(mode), channels_(channels), pairedChannels_(channels + (channels & 1)), size_(N),
      windowType_(window), frameLength_(0), hop_(0), monoLatency_(0), multiLatency_(0), mono_(channels == 1),
      fft_(N) {
    if (mode < 1 || mode > 3) throw std::invalid_argument("STFT mode must be 1, 2 or 3");
    if (channels < 1) throw std::invalid_argument("STFT needs at least one channel");
    // fft_ is built in the initialiser list, before this test, so a missing work buffer is
    // reported here too.
    if (!isPowerOfTwo(N) || fft_.workBuffer == nullptr)
        throw std::invalid_argument("STFT size must be a power of two");
    if (window < 0 || window > 4) throw std::invalid_argument("unknown STFT window");
    const bool overlapAdd = mode == 1;
    if (overlapAdd && window == 4) throw std::invalid_argument("overlap-add has no window 4");
    if (mono_) pairedChannels_ = 2; // the mono forms pair two consecutive frames

    if (overlapAdd) {
        // Negative paddings ask for defaults: a quarter of N in front, and the same behind as in
        // front. With N = 1024 this gives a frame of 512, a hop of 256, a latency of 768 and 4
        // overlapping frames.
        front_ = p1 < 0 ? N / 4 : p1;
        back_ = p2 < 0 ? front_ : p2;
        frameLength_ = N - front_ - back_;
        // The frame is split into two equal hops, so its length must be even.
        if (frameLength_ < 2 || frameLength_ % 2 != 0)
            throw std::invalid_argument("STFT paddings leave no frame");
        hop_ = frameLength_ / 2;
        multiLatency_ = N - back_;
        // Rounds up, so that a last segment shorter than a hop still gets its buffer.
        overlapCount_ = (N + hop_ - 1) / hop_;
        name_ = mono_ ? "OlaMono" : "Ola";
    } else {
        frameLength_ = N;
        hop_ = N / 2;
        // With N = 1024 the default offset is 257, the hop 512 and the latency 769.
        offset_ = p1 < 0 ? N / 4 + 1 : p1;
        // emit reads from hop - offset, so a larger offset would start before the frame.
        if (offset_ > hop_) throw std::invalid_argument("STFT output offset beyond the hop");
        multiLatency_ = hop_ + offset_;
        name_ = mode == 2 ? (mono_ ? "OlsMono" : "Ols") : (mono_ ? "OlsWindowMono" : "OlsWindow");
    }
    // The mono forms collect two hops before they process.
    monoLatency_ = multiLatency_ + hop_;

    // The factor 1/N sits in the window because the forward and inverse passes together scale by
    // N.
    window_.resize(static_cast<size_t>(frameLength_));
    for (int i = 0; i < frameLength_; ++i)
        window_[static_cast<size_t>(i)] =
            static_cast<float>(windowShape(window, overlapAdd, i, frameLength_) / N);
    if (!overlapAdd) {
        compensation_.resize(static_cast<size_t>(hop_));
        // Overlap-save undoes the window by dividing the kept samples by its shape, so that shape
        // must not be zero there. With window 1 and an offset equal to the hop, the first kept
        // sample has index 0, where the shape is 0, and the constructor throws.
        for (int i = 0; i < hop_; ++i) {
            const double shape = windowShape(window, false, i + hop_ - offset_, N);
            const double value = 1.0 / shape;
            if (shape == 0.0 || !std::isfinite(value))
                throw std::invalid_argument("STFT output offset meets a zero of the window");
            compensation_[static_cast<size_t>(i)] = static_cast<float>(value);
        }
    }

    // Mono fills both hops of this room; the multichannel form uses only the first.
    const auto hopRoom = static_cast<size_t>(2 * hop_);
    input_.assign(static_cast<size_t>(channels), std::vector<float>(hopRoom));
    output_.assign(static_cast<size_t>(channels), std::vector<float>(hopRoom));
    history_.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(hop_)));
    re_.assign(static_cast<size_t>(pairedChannels_), std::vector<float>(static_cast<size_t>(N)));
    im_.assign(static_cast<size_t>(pairedChannels_), std::vector<float>(static_cast<size_t>(N)));
    if (overlapAdd) {
        overlap_.assign(static_cast<size_t>(channels),
                        std::vector<std::vector<float>>(static_cast<size_t>(overlapCount_),
                                                        std::vector<float>(static_cast<size_t>(N))));
        newest_.assign(static_cast<size_t>(channels), 0);
    }
    rePointers_.resize(static_cast<size_t>(pairedChannels_));
    imPointers_.resize(static_cast<size_t>(pairedChannels_));
    // These pointers stay valid because the spectrum buffers are never resized after this point.
    for (int c = 0; c < pairedChannels_; ++c) {
        rePointers_[static_cast<size_t>(c)] = re_[static_cast<size_t>(c)].data();
        imPointers_[static_cast<size_t>(c)] = im_[static_cast<size_t>(c)].data();
    }
    hopPointers_.resize(static_cast<size_t>(channels));
    CStftEngine::reset();
}

CStftEngine::~CStftEngine() = default;

// Returns to silence and to the start of a hop. Buffers are cleared in place, so the stored
// pointers remain usable.
void CStftEngine::reset() {
    for (auto* group : {&input_, &output_, &history_, &re_, &im_})
        for (auto& buffer : *group) std::fill(buffer.begin(), buffer.end(), 0.0f);
    for (auto& ring : overlap_)
        for (auto& buffer : ring) std::fill(buffer.begin(), buffer.end(), 0.0f);
    std::fill(newest_.begin(), newest_.end(), 0);
    position_ = 0;
}

// The two block hooks do nothing by default. They see the newest input hop in time order, one
// before and one after processSpectrum.
void CStftEngine::analyseBlock(float**, int, int) {}

void CStftEngine::synthesiseBlock(float**, int, int) {}

// Any block length works, since position_ carries a partly filled hop over to the next call. A
// count of 0 or less is returned without touching the buffers.
int CStftEngine::process(float** in, float** out, int n) {
    if (n <= 0) return n;
    if (mono_)
        collectMono(in, out, n);
    else
        collectMulti(in, out, n);
    return n;
}

// Moves runs up to the hop boundary: every channel's input is read before any output of the same
// run is written, so in-place calls are safe.
void CStftEngine::collectMulti(float** in, float** out, int n) {
    int done = 0;
    while (done < n) {
        // With a hop of 256 and position_ at 0, a call with 600 frames makes runs of 256, 256 and
        // 88, and 88 frames wait for the next call.
        const int run = std::min(n - done, hop_ - position_);
        for (int c = 0; c < channels_; ++c)
            std::copy_n(in[c] + done, run, input_[static_cast<size_t>(c)].data() + position_);
        for (int c = 0; c < channels_; ++c)
            std::copy_n(output_[static_cast<size_t>(c)].data() + position_, run, out[c] + done);
        done += run;
        position_ += run;
        if (position_ == hop_) {
            processMultiFrame();
            position_ = 0;
        }
    }
}

// Works like the multichannel form but over two hops, since two successive frames share one
// transform. This is the source of the extra hop in monoLatency_.
void CStftEngine::collectMono(float** in, float** out, int n) {
    int done = 0;
    float* input = input_[0].data();
    float* output = output_[0].data();
    while (done < n) {
        const int run = std::min(n - done, 2 * hop_ - position_);
        std::copy_n(in[0] + done, run, input + position_);
        std::copy_n(output + position_, run, out[0] + done);
        done += run;
        position_ += run;
        if (position_ == 2 * hop_) {
            processMonoFrames();
            position_ = 0;
        }
    }
}

// Joins the previous hop and the new one under the window. Overlap-add also writes zeros at both
// ends, giving the result of spectral filtering room to spread without wrapping around.
void CStftEngine::buildFrame(float* frame, const float* history, const float* hop) const {
    const float* w = window_.data();
    if (mode_ == 1) {
        std::fill_n(frame, front_, 0.0f);
        for (int i = 0; i < hop_; ++i) frame[front_ + i] = history[i] * w[i];
        for (int i = 0; i < hop_; ++i) frame[front_ + hop_ + i] = hop[i] * w[hop_ + i];
        std::fill_n(frame + front_ + frameLength_, back_, 0.0f);
    } else {
        for (int i = 0; i < hop_; ++i) frame[i] = history[i] * w[i];
        for (int i = 0; i < hop_; ++i) frame[hop_ + i] = hop[i] * w[hop_ + i];
    }
}

// Transforms two real frames as the real and imaginary part of one complex signal. On return only
// bins 0 to N/2 are valid; the upper half of the arrays holds leftovers until inversePair fills
// it.
void CStftEngine::forwardPair(float* reA, float* imA, float* reB, float* imB) {
    const int N = size_;
    float* zr = fft_.workBuffer;
    float* zi = fft_.workBuffer + N;
    std::copy_n(reA, N, zr);
    std::copy_n(reB, N, zi);
    fft_.forward(zr, zi);
    // Bins 0 and N/2 are their own mirror images, so both spectra are purely real there and need
    // no separation.
    reA[0] = zr[0];
    imA[0] = 0.0f;
    reB[0] = zi[0];
    imB[0] = 0.0f;
    reA[N / 2] = zr[N / 2];
    imA[N / 2] = 0.0f;
    reB[N / 2] = zi[N / 2];
    imB[N / 2] = 0.0f;
    // The even and odd parts around the mirror bin separate the frames. With rk = 3, rm = 1, ik =
    // 2 and im = 4, A is 2 - i and B is 3 - i.
    for (int k = 1; k < N / 2; ++k) {
        const float rk = zr[k], rm = zr[N - k], ik = zi[k], im = zi[N - k];
        reA[k] = (rk + rm) * 0.5f;
        imA[k] = (ik - im) * 0.5f;
        reB[k] = (ik + im) * 0.5f;
        imB[k] = (rm - rk) * 0.5f;
    }
}

// With W = conj(X1) + i conj(X2) the forward transform gives N x1 + i N x2; the window's 1/N
// makes the round trip unity. The two time frames are left in the FFT's scratch.
void CStftEngine::inversePair(float* reA, float* imA, float* reB, float* imB) {
    const int N = size_;
    // Rebuilds the upper half as the conjugate mirror of the lower, so whatever processSpectrum
    // wrote above N/2 is replaced.
    for (int k = 1; k < N / 2; ++k) {
        reA[N - k] = reA[k];
        imA[N - k] = -imA[k];
        reB[N - k] = reB[k];
        imB[N - k] = -imB[k];
    }
    float* zr = fft_.workBuffer;
    float* zi = fft_.workBuffer + N;
    // The imaginary parts of bins 0 and N/2 must still be 0 here, otherwise they would leak into
    // the partner frame.
    for (int k = 0; k < N; ++k) {
        zr[k] = reA[k] + imB[k];
        zi[k] = reB[k] - imA[k];
    }
    fft_.forward(zr, zi);
}

// Writes one hop of output. In overlap-add mode each call also advances the channel's ring, so it
// must run exactly once per frame and in time order.
void CStftEngine::emit(int channel, const float* frame, float* out) {
    const int H = hop_;
    if (mode_ != 1) {
        const float* source = frame + H - offset_;
        for (int i = 0; i < H; ++i) out[i] = compensation_[static_cast<size_t>(i)] * source[i];
        return;
    }
    auto& ring = overlap_[static_cast<size_t>(channel)];
    int& newest = newest_[static_cast<size_t>(channel)];
    newest = (newest + 1) % overlapCount_;
    std::copy_n(frame, size_, ring[static_cast<size_t>(newest)].data());
    std::fill_n(out, H, 0.0f);
    // The frame k steps old contributes its segment starting at k hops. With N = 1024 and a hop of
    // 312 the last segment starts at 936 and has only 88 samples, hence the limit on count.
    for (int k = 0; k < overlapCount_; ++k) {
        const float* buffer = ring[static_cast<size_t>((newest - k + overlapCount_) % overlapCount_)].data();
        const int start = k * H;
        const int count = std::min(H, size_ - start);
        for (int i = 0; i < count; ++i) out[i] += buffer[start + i];
    }
}

void CStftEngine::processMultiFrame() {
    const int H = hop_;
    for (int c = 0; c < pairedChannels_; c += 2) {
        for (int m = c; m < c + 2; ++m) {
            float* frame = re_[static_cast<size_t>(m)].data();
            if (m < channels_) {
                auto& history = history_[static_cast<size_t>(m)];
                const float* hop = input_[static_cast<size_t>(m)].data();
                buildFrame(frame, history.data(), hop);
                // The new hop becomes history only after the frame is built, because buildFrame
                // still needs the old one.
                std::copy_n(hop, H, history.data());
            } else {
                // The odd channel count's empty partner.
                std::fill_n(frame, size_, 0.0f);
            }
        }
        forwardPair(re_[static_cast<size_t>(c)].data(), im_[static_cast<size_t>(c)].data(),
                    re_[static_cast<size_t>(c) + 1].data(), im_[static_cast<size_t>(c) + 1].data());
    }
    for (int c = 0; c < channels_; ++c)
        hopPointers_[static_cast<size_t>(c)] = input_[static_cast<size_t>(c)].data();
    analyseBlock(hopPointers_.data(), channels_, H);
    // Receives the real channel count, so the silent partner of an odd channel is not shown to the
    // subclass.
    processSpectrum(rePointers_.data(), imPointers_.data(), channels_, size_);
    synthesiseBlock(hopPointers_.data(), channels_, H);
    for (int c = 0; c < pairedChannels_; c += 2) {
        inversePair(re_[static_cast<size_t>(c)].data(), im_[static_cast<size_t>(c)].data(),
                    re_[static_cast<size_t>(c) + 1].data(), im_[static_cast<size_t>(c) + 1].data());
        emit(c, fft_.workBuffer, output_[static_cast<size_t>(c)].data());
        // The partner of an odd last channel has no output buffer and is skipped.
        if (c + 1 < channels_)
            emit(c + 1, fft_.workBuffer + size_, output_[static_cast<size_t>(c) + 1].data());
    }
}

// Builds two frames from three hops: the history with the first hop, then the first with the
// second. The second hop is then kept as the next history.
void CStftEngine::processMonoFrames() {
    const int H = hop_;
    float* input = input_[0].data();
    float* history = history_[0].data();
    buildFrame(re_[0].data(), history, input);
    buildFrame(re_[1].data(), input, input + H);
    std::copy_n(input + H, H, history);
    forwardPair(re_[0].data(), im_[0].data(), re_[1].data(), im_[1].data());
    // Each frame is presented as channel 0 of a one-channel engine, the earlier one first, so a
    // subclass with memory between frames sees the same sequence as in the multichannel form.
    for (int f = 0; f < 2; ++f) {
        hopPointers_[0] = input + f * H;
        analyseBlock(hopPointers_.data(), 1, H);
        processSpectrum(rePointers_.data() + f, imPointers_.data() + f, 1, size_);
        synthesiseBlock(hopPointers_.data(), 1, H);
    }
    inversePair(re_[0].data(), im_[0].data(), re_[1].data(), im_[1].data());
    // The second frame's time signal sits in the scratch's imaginary half; the first is emitted first.
    emit(0, fft_.workBuffer, output_[0].data());
    emit(0, fft_.workBuffer + size_, output_[0].data() + H);
}

} // namespace audio
