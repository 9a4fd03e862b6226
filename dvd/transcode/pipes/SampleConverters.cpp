// The sample swapper filter and the linear-interpolation rate converter.
#include "dvd/transcode/pipes/SampleConverters.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace TesmarPipes {

namespace {

// Domain of the converter's stream failures.
constexpr uint32_t kDomainTranscodeStream = FourCharCode("TEer");

// The largest rate the 16.16 step arithmetic takes.
constexpr uint32_t kConverterMaxRate = 65534;

[[noreturn]] void ThrowConverterStreamError(int32_t code) {
    throw KV_X(kDomainTranscodeStream, code);
}

} // namespace

PCMSampleSwapper::PCMSampleSwapper(int32_t bits, int32_t sampleRate, int32_t channels, bool grouped)
    : input(this), output(this), swapper_(sampleRate, bits, channels, grouped) {}

int64_t PCMSampleSwapper::Process(OpenTickler /*progress*/, int64_t count) {
    if (!input.IsConnected() || !output.IsConnected()) return 0;
    return swapper_.Copy(input.stream, output.stream, count);
}

// The pair is stored before Prepare tests it, so a throw leaves the refused rates in place until
// the next call.
void SRClinterp::SetRates(uint32_t sourceRate, uint32_t destinationRate) {
    sourceRate_ = sourceRate;
    destinationRate_ = destinationRate;
    Prepare();
}

void SRClinterp::SetCount(uint32_t channels) {
    channels_ = channels;
}

void SRClinterp::Prepare() const {
    if (sourceRate_ == destinationRate_)
        throw std::invalid_argument("SRClinterp::Prepare - rates must be different");
    // The bound keeps the largest possible step inside 32 bits: 65534 Hz to 1 Hz gives 65534 *
    // 65536 = 4294836224, just below 2^32.
    if (sourceRate_ > kConverterMaxRate || destinationRate_ > kConverterMaxRate)
        throw std::out_of_range("SRClinterp::Prepare - rates must be less than 65535 Hz");
}

void SRClinterp::Start() {
    fraction_ = 0;
    position_ = 0;
    consumed_ = 0;
    // A zero destination rate would divide by zero; a zero channel count has no frames.
    if (destinationRate_ == 0 || sourceRate_ == 0)
        throw std::invalid_argument("SRClinterp::Start - rates must not be 0");
    if (channels_ == 0)
        throw std::invalid_argument("SRC source buffer size not a modulo for sample size and channels");
    // Rounded to the nearest 1/65536 (44100 -> 48000 gives 60211, 48000 -> 44100 gives 71332), so
    // that converting down does not drift a little slower than the ratio.
    const auto s = uint32_t(std::nearbyint(double(sourceRate_) / double(destinationRate_) * 65536.0));
    // Splits the step into whole source frames and a remainder: 71332 becomes 1 and 5796, while
    // 60211 becomes 0 and 60211.
    step_ = s / 65536;
    stepFraction_ = s % 65536;
    previous_.assign(channels_, 0);
    // Only a bounded input can wrap a frame round its end.
    const int64_t inputSpace = input.IsConnected() ? input.stream->GetMaxSize() : 0;
    if (inputSpace != kStreamUnbounded && inputSpace % (int64_t(2) * channels_) != 0)
        throw std::invalid_argument("SRC source buffer size not a modulo for sample size and channels");
}

int64_t SRClinterp::Process(OpenTickler /*progress*/, int64_t count) {
    // previous_ gets its size in Start, so a call before Start, or after SetCount has changed the
    // channel count, does nothing.
    if (count <= 0 || !input.IsConnected() || !output.IsConnected() || previous_.size() != channels_)
        return 0;
    rt_stream* in = input.stream;
    rt_stream* out = output.stream;
    const uint32_t frameBytes = 2 * channels_;
    std::vector<uint8_t> frame(frameBytes);
    int64_t done = 0;
    for (;;) {
        // A partial frame on either side waits for the next call: it is never taken or written.
        if (in->GetReadRemaining() <= 0 || out->GetMaxSize() < int64_t(frameBytes)) return done;
        // Reads until previous_ holds source frame number position_, which is when consumed_ is
        // position_ + 1. Converting down may pass over a frame, which is read and overwritten;
        // converting up may need no read at all, and the same pair of frames is used again.
        while (position_ >= consumed_) {
            if (in->GetReadRemaining() < int64_t(frameBytes)) return done;
            uint32_t got = 0;
            const int32_t result = in->Read(frame.data(), frameBytes, &got);
            if (result != 0) ThrowConverterStreamError(result);
            for (uint32_t c = 0; c < channels_; ++c)
                previous_[c] = int16_t(uint16_t(frame[2 * c] | (uint16_t(frame[2 * c + 1]) << 8)));
            ++consumed_;
            ++done;
            // Interpolation needs a following frame, so the last one taken stays in previous_. The
            // next call finds position_ below consumed_ and carries on from there without reading
            // it again.
            if (in->GetReadRemaining() <= 0) return done;
        }
        if (in->GetReadRemaining() <= 0) return done;
        uint32_t span = frameBytes;
        void* region = nullptr;
        // Looks at the following frame without taking it; the loop above reads it once position_
        // gets there.
        const int32_t spanResult = in->GetReadSpan(&span, &region);
        if (spanResult != 0) ThrowConverterStreamError(spanResult);
        if (span < frameBytes) {
            DebugWrite("SRClinterp::Process - not enough data in src\n");
            return done;
        }
        const auto* next = static_cast<const uint8_t*>(region);
        const double t = double(fraction_) / 65536.0;
        for (uint32_t c = 0; c < channels_; ++c) {
            const auto nextValue = int16_t(uint16_t(next[2 * c] | (uint16_t(next[2 * c + 1]) << 8)));
            // With t = 60211 / 65536, a previous sample of 100 and a next one of 200 give 191.87,
            // cut to 191. As t stays below 1, the result lies between the two samples and fits 16
            // bits.
            const auto value = int32_t(double(nextValue) * t + double(previous_[c]) * (1.0 - t));
            frame[2 * c] = uint8_t(value & 0xFF);
            frame[2 * c + 1] = uint8_t((value >> 8) & 0xFF);
        }
        uint32_t written = 0;
        const int32_t writeResult = out->Write(frame.data(), frameBytes, &written);
        if (writeResult != 0) ThrowConverterStreamError(writeResult);
        // Both parts are below 65536, so at most one whole frame is carried: 60211 + 60211 =
        // 120422 moves position_ on by 1 and leaves 54886.
        const uint32_t w = fraction_ + stepFraction_;
        position_ += step_ + (w / 65536);
        fraction_ = w % 65536;
        // done counts source frames taken, not output frames written, so converting up writes more
        // frames than it reports.
        if (done >= count) return done;
    }
}

} // namespace TesmarPipes
