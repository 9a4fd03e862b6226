// The dynamics processor's chain, setters and meters.
#include "audio/dynamics/DynamicsDsp.h"

#include <cmath>
#include <cstring>

namespace audio {

namespace {

// Runs audio through up to five stages in a fixed order and turns numbered plain values into stage
// settings. processCore passes a block to CBlockedProcessor, whose sub-blocks arrive in
// processSubBlock, where each stage runs if its switch is on. setParameter writes those switches
// and the stages' settings, converting times and decibels first. The meter methods read what the
// stages left behind while processing.
int32_t SwitchValue(float value) {
    // 0.5 and above means on: 0.5 becomes 1.0, while 0.49 becomes 0.99 and truncates to 0.
    // Negative values and NaN fail the comparison below and mean off.
    const float decoded = std::trunc(value + 0.5f);
    return decoded >= 1.0f ? 1 : 0;
}

} // namespace

CDynamicsDsp::CDynamicsDsp(int inputChannels, int sampleRate, int outputChannels, int blockSize)
    : CPluginDsp(inputChannels, static_cast<float>(sampleRate), outputChannels, blockSize),
      CBlockedProcessor(inputChannels, blockSize, outputChannels == 0 ? inputChannels : outputChannels),
      channels_(inputChannels) {
    enableSilenceSleep(true);
    const auto rate = static_cast<float>(sampleRate);
    gate_ = std::make_unique<CAutoGate>(channels_, rate);
    compressor_ = std::make_unique<CCompressor>(channels_, rate);
    expander_ = std::make_unique<CExpander>(channels_, rate);
    limiter_ = std::make_unique<CPeakLimiter>(channels_, rate);
    clipper_ = std::make_unique<CSoftClipper>(channels_);
}

CDynamicsDsp::~CDynamicsDsp() = default;

int32_t CDynamicsDsp::getLatency() {
    return 0;
}

int32_t CDynamicsDsp::onSleep() {
    compressor_->reset();
    return 0;
}

void CDynamicsDsp::processCore(float** inputs, float** work, int frames) {
    CBlockedProcessor::process(inputs, work, frames);
}

void CDynamicsDsp::processSubBlock(float** in, float** out, int frames) {
    // src follows the newest audio. The first enabled stage reads in and writes out; later ones
    // run in place on out, so a stage must cope with equal source and target.
    float** src = in;
    if (gateOn_ != 0) {
        gate_->process(src, out, frames);
        src = out;
    }
    if (compressorOn_ != 0) {
        compressor_->process(src, out, frames);
        src = out;
    }
    if (expanderOn_ != 0) {
        expander_->process(src, out, frames);
        src = out;
    }
    if (clipperOn_ != 0) {
        clipper_->process(src, out, frames);
        src = out;
    }
    if (limiterOn_ != 0) {
        limiter_->process(src, out, frames);
        src = out;
    }
    // The copy happens only when no stage ran, since src then still points at in. The pointer test
    // skips a host buffer used for both sides, which memcpy must not be given.
    for (int c = 0; c < channels_; ++c)
        if (src[c] != out[c]) std::memcpy(out[c], src[c], static_cast<size_t>(frames) * sizeof(float));
}

void CDynamicsDsp::setParameter(int32_t index, float value) {
    const float rate = sampleRate();
    switch (index) {
    case 0:
        gateOn_ = SwitchValue(value);
        break;
    case 1:
        gate_->threshold = value;
        break;
    case 2:
        gate_->attackCoef = OnePoleCoefficient(rate, value);
        break;
    case 3:
        gate_->releaseCoef = OnePoleCoefficient(rate, value);
        break;
    case 4: {
        // Milliseconds to whole samples: 20 ms at 48000 Hz gives 960. NaN, zero, negative and huge
        // results become 0, so the cast below stays in range.
        const double samples = std::trunc(static_cast<double>(value) * rate * 0.001);
        gate_->holdLength = samples > 0 && samples < 1e9 ? static_cast<int32_t>(samples) : 0;
        break;
    }
    case 5:
        compressorOn_ = SwitchValue(value);
        break;
    case 6:
        compressor_->setThreshold(value);
        break;
    case 7:
        compressor_->setRatio(value);
        break;
    case 8:
        compressor_->attackCoef = OnePoleCoefficient(rate, value);
        break;
    case 9:
        compressor_->releaseCoef = OnePoleCoefficient(rate, value);
        break;
    case 10:
        compressor_->autoRelease = SwitchValue(value) != 0;
        break;
    case 11:
        // Decibels to a linear factor: 20 dB gives 10, 0 dB gives 1.
        compressor_->makeUpGain = std::pow(10.0f, value / 20.0f);
        break;
    case 12:
        expanderOn_ = SwitchValue(value);
        break;
    case 13:
        expander_->setThreshold(value);
        break;
    case 14:
        expander_->setRatio(value);
        break;
    case 15:
        limiterOn_ = SwitchValue(value);
        break;
    case 16:
        // The limiter works 0.025 below the set value, so -0.5 arrives as -0.525.
        limiter_->setThreshold(value - 0.025f);
        break;
    case 17:
        limiter_->releaseCoef = OnePoleCoefficient(rate, value);
        break;
    case 18:
        clipperOn_ = SwitchValue(value);
        break;
    default:
        break;
    }
}

float CDynamicsDsp::compressorMeter() {
    return compressor_->takeMeter();
}

float CDynamicsDsp::gateMeter() const {
    return gate_->state;
}

float CDynamicsDsp::expanderMeter() const {
    return static_cast<float>(expander_->lastGainDb);
}

float CDynamicsDsp::limiterMeter() {
    return static_cast<float>(limiter_->takeEngaged());
}

} // namespace audio
