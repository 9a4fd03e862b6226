// A small effect on the stand-in's base classes for the host tests: one input, one output, one gain
// parameter (0.5 at start) that scales the input; its chunk is the gain as 4 big-endian bytes.
#include <cstdint>
#include <cstring>

#include "outside/vst2/PluginEntry.h"

namespace {

class HalvingEffect : public vst2::AudioEffectX {
public:
    explicit HalvingEffect(vst2::HostCallback host) : AudioEffectX(host, 1, 1) {
        setNumInputs(1);
        setNumOutputs(1);
        setUniqueID(vst2::FourCC("CvHv"));
        canProcessReplacing();
        programsAreChunks();
    }

    void processReplacing(float** inputs, float** outputs, int32_t frames) override {
        for (int32_t i = 0; i < frames; ++i) outputs[0][i] = inputs[0][i] * gain_;
    }
    void process(float** inputs, float** outputs, int32_t frames) override {
        for (int32_t i = 0; i < frames; ++i) outputs[0][i] += inputs[0][i] * gain_;
    }
    void setParameter(int32_t index, float value) override {
        if (index == 0) gain_ = value;
    }
    float getParameter(int32_t index) override { return index == 0 ? gain_ : 0; }
    void getParameterName(int32_t index, char* text) override { std::strcpy(text, index == 0 ? "Gain" : ""); }
    int32_t getChunk(void** data, bool) override {
        uint32_t bits = 0;
        std::memcpy(&bits, &gain_, 4);
        for (int i = 0; i < 4; ++i) chunk_[i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
        *data = chunk_;
        return 4;
    }
    int32_t setChunk(void* data, int32_t size, bool) override {
        if (size != 4) return 0;
        const auto* bytes = static_cast<const uint8_t*>(data);
        const uint32_t bits =
            uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
        std::memcpy(&gain_, &bits, 4);
        return 0;
    }
    bool getEffectName(char* text) override {
        std::strcpy(text, "Halving");
        return true;
    }
    int32_t getPlugCategory() override { return vst2::kPlugCategEffect; }

private:
    float gain_ = 0.5f;
    uint8_t chunk_[4] = {};
};

} // namespace

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    return new HalvingEffect(host);
}
