// Pull filter that encodes interleaved 16-bit stereo PCM into an MPEG-1 Layer II audio stream.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/transcode/pipes/Filters.h"

namespace TesmarPipes {

struct MPAEncoderState;

// Configure once, connect both pins, then Process as often as the net pulls: every call encodes each
// whole 1152-sample frame waiting on the input (4608 bytes); a partial frame stays in the input.
// Stop writes the pending bytes, one zero byte after the last frame included, and flushes the output.
// The filter bank history and the psychoacoustic model belong to this encoder and start afresh at
// every Configure, so encodings never leak into each other.
class StereoPCMMPAEncoder : public FilterSync {
public:
    StereoPCMMPAEncoder();
    ~StereoPCMMPAEncoder() override;

    // bitRate in bit/s (truncated to kbit/s), sampleRate in Hz (32000, 44100 or 48000). Loads the
    // bit-allocation table "components\tables\alloc_N" beside the host program when the table
    // number changes (-27901 when it cannot be opened or read). A kbit/s rate outside the Layer II
    // table raises -27911 (a free-format stream no disc player reads); another sample rate raises
    // -27908. Both in the 'DVer' domain.
    void Configure(int32_t bitRate, int32_t sampleRate);

    void Start() override {}
    // Writes the bit writer's pending bytes and flushes the buffered output; stream errors are raised
    // as DVD errors with their code.
    void Stop() override;
    // Encodes every whole frame on the input; always 0. Before a Configure that succeeded it raises
    // -27908 ('DVer') and encodes nothing.
    int64_t Process(OpenTickler progress, int64_t count) override;

    IDataPin& GetInputPin() noexcept { return input; }
    ODataPin& GetOutputPin() noexcept { return output; }

    // Frames written so far.
    int64_t GetFramesEncoded() const noexcept;
    // Subband limit and number of the loaded allocation table (-1 before the first).
    int32_t GetSubbandLimit() const noexcept;
    int32_t GetTableNumber() const noexcept;

    IDataPin input;
    ODataPin output;

private:
    std::unique_ptr<MPAEncoderState> state_;
    bool opened_ = false;
};

} // namespace TesmarPipes
