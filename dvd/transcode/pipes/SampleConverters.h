// Pull filters that condition decoded PCM audio: the DVD linear-PCM sample swapper and the linear
// interpolating sample-rate converter.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/PCMSwapper.h"

namespace TesmarPipes {

// Converts interleaved little-endian samples into DVD linear PCM order; its unit is the swapper's
// unit of two sample frames. The constructor raises the swapper's configuration errors.
class PCMSampleSwapper : public FilterSync {
public:
    PCMSampleSwapper(int32_t bits, int32_t sampleRate, int32_t channels, bool grouped);
    // Up to count units from the input pin to the output pin (progress is ignored); raises the
    // swapper's stream errors. 0 when a pin is unconnected.
    int64_t Process(OpenTickler progress, int64_t count) override;

    IDataPin input;
    ODataPin output;

private:
    PCMSwapper swapper_;
};

// Converts interleaved signed 16-bit little-endian PCM from one rate to another by linear
// interpolation between neighbouring source frames. Call SetRates, SetCount, connect both pins
// (the input connection a whole number of frames long), Start, then Process repeatedly.
class SRClinterp : public FilterSync {
public:
    SRClinterp() : input(this), output(this) {}

    // Stores both rates (Hz) and checks them: equal rates throw std::invalid_argument, a rate above
    // 65534 throws std::out_of_range.
    void SetRates(uint32_t sourceRate, uint32_t destinationRate);
    // Samples per frame.
    void SetCount(uint32_t channels);

    // Resets the position and the previous frame and derives the step (source frames per output
    // frame in 1/65536, rounded to nearest). A bounded input connection whose size is not a whole
    // number of frames, no channels or a zero rate throw std::invalid_argument.
    void Start() override;
    void Stop() override {}
    // Takes in up to count source frames and writes one output frame whenever the next source frame
    // can be looked at and the output has room for a whole frame; answers the source frames taken.
    // A stream failure is thrown as KV_X in the 'TEer' domain with the stream's code.
    int64_t Process(OpenTickler progress, int64_t count) override;

    uint32_t GetStep() const noexcept { return step_; }
    uint32_t GetStepFraction() const noexcept { return stepFraction_; }

    IDataPin input;
    ODataPin output;

private:
    void Prepare() const;

    uint32_t sourceRate_ = 1;
    uint32_t destinationRate_ = 1;
    uint32_t channels_ = 1;
    uint32_t fraction_ = 0; // in 1/65536 of a source frame
    uint64_t position_ = 0; // whole source frames
    uint32_t stepFraction_ = 0;
    uint32_t step_ = 0;
    uint64_t consumed_ = 0; // source frames read so far
    std::vector<int16_t> previous_;
};

} // namespace TesmarPipes
