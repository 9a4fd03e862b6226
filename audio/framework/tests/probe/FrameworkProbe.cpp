// The probe effect on the framework, loaded by the tests' host and by outside hosts: one input, one
// output, a gain parameter of 0.5 at start (so it halves), a stepped mode and a byte block, three
// programs; its parameters come from a skin text read by the skin reader.
#include <cstring>
#include <memory>
#include <sstream>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "audio/framework/SkinReader.h"
#include "outside/vst2/PluginEntry.h"

namespace {

constexpr char kSkin[] = R"(<skin>
  <parameters>
    <p name="Gain" min="0" max="1" step="0" default="0.5" style="automatable"/>
    <p name="Mode" min="0" max="4" step="1" default="1" style="automatable"/>
    <p name="State" size="16" style="external"/>
  </parameters>
</skin>)";

class FrameworkProbe : public audio::CPluginEffect {
public:
    explicit FrameworkProbe(vst2::HostCallback host)
        : CPluginEffect(host, 1, 1, vst2::FourCC("CvFp"), 2, 3, 3) {}
    ~FrameworkProbe() override { delete parameterSet(); }

    int32_t initialise() override {
        audio::CSkinReader reader;
        std::istringstream text(kSkin);
        reader.parse(text);
        const auto& records = reader.parameterRecords();
        auto* parameters = new audio::CParameterSet(static_cast<int32_t>(records.size()));
        parameters->loadRecords(records.data(), static_cast<int32_t>(records.size()), false);
        setParameterSet(parameters);
        return initPrograms();
    }

    int32_t prepare() override {
        unprepare();
        setPrepared(getSampleRate() > 0);
        return isPrepared() ? 1 : 0;
    }

    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) override {
        setInBlock(true);
        const float gain = parameterSet()->getValue(0);
        for (int32_t i = 0; i < frames; ++i) {
            const float sample = inputs[0][i] * gain;
            outputs[0][i] = accumulate ? outputs[0][i] + sample : sample;
        }
        setInBlock(false);
    }

    int32_t getPlugCategory() override { return vst2::kPlugCategRestoration; }
    bool getEffectName(char* text) override {
        std::strcpy(text, "FrameworkProbe");
        return true;
    }
    bool getProductString(char* text) override { return getEffectName(text); }
    void resume() override {
        if (configurationChanged()) prepare();
    }
};

} // namespace

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    auto effect = std::make_unique<FrameworkProbe>(host);
    effect->initialise();
    return effect.release();
}
