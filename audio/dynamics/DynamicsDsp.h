// The dynamics processor: auto-gate, compressor, downward expander, soft clipper and peak limiter in
// series on every sub-block, each switchable, with one setter per parameter of the effect and the
// four meter values the effect hands to its editor.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/dynamics/DynamicsStages.h"
#include "audio/framework/BlockProcessors.h"
#include "audio/framework/GainRamp.h"
#include "audio/framework/PluginDsp.h"

namespace audio {

class CDynamicsDsp : public CPluginDsp, public CBlockedProcessor {
public:
    // sampleRate in Hz; outputChannels 0 means as many as the inputs. Every stage is built for the
    // input channels.
    CDynamicsDsp(int inputChannels, int sampleRate, int outputChannels, int blockSize);
    ~CDynamicsDsp() override;

    using CBlockedProcessor::process;
    using CPluginDsp::process;
    int32_t getLatency() override;
    // Silence or the host's suspend: the compressor starts again; the other stages keep their state.
    int32_t onSleep() override;
    void processCore(float** inputs, float** work, int frames) override;
    void processSubBlock(float** in, float** out, int frames) override;

    // The effect's parameter index (0 to 18) with its plain value; other indices change nothing.
    virtual void setParameter(int32_t index, float value);

    // The lowest compressor gain since the last call, in dB (at most 0).
    float compressorMeter();
    // The gate's state: 0 closed, 1 moving, 2 open.
    float gateMeter() const;
    // The expander's last gain change in dB.
    float expanderMeter() const;
    // 1 when the limiter lowered its gain since the last call, then 0 again.
    float limiterMeter();

    CAutoGate& gate() { return *gate_; }
    CCompressor& compressor() { return *compressor_; }
    CExpander& expander() { return *expander_; }
    CPeakLimiter& limiter() { return *limiter_; }
    CSoftClipper& clipper() { return *clipper_; }
    int32_t gateOn() const { return gateOn_; }
    int32_t compressorOn() const { return compressorOn_; }
    int32_t expanderOn() const { return expanderOn_; }
    int32_t limiterOn() const { return limiterOn_; }
    int32_t clipperOn() const { return clipperOn_; }

    // Built with the DSP at 0.01 dB a step; the processing does not move it.
    CGainRamp gainRamp{0.01f};

private:
    std::unique_ptr<CAutoGate> gate_;
    std::unique_ptr<CCompressor> compressor_;
    std::unique_ptr<CExpander> expander_;
    std::unique_ptr<CPeakLimiter> limiter_;
    std::unique_ptr<CSoftClipper> clipper_;
    int32_t gateOn_ = 1;
    int32_t compressorOn_ = 1;
    int32_t expanderOn_ = 0;
    int32_t limiterOn_ = 0;
    int32_t clipperOn_ = 0;
    int channels_;
};

} // namespace audio
