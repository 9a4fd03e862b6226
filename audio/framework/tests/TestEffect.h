// A small effect on the plug-in base for the framework's tests, driven through the test host's
// callback: two VST parameters (0..10 in steps of 1, -20..20 continuous), two further stored ones
// (0..100, and a byte block when asked), one display parameter, and an editor that records its hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEditor.h"
#include "audio/framework/PluginEffect.h"
#include "outside/vst2/TestHost.h"

namespace audio::testing {

// Gives the framework's tests an effect whose shape is chosen per test and whose calls are
// recorded for checking. EffectOptions sets channels, programs and optional parts at construction;
// initialise then builds the parameter set, the editor if asked for, and the programs. After that
// prepare and processBlock write what they see into public fields and call the test's own
// functions at fixed moments, while TestEditor appends the notices it receives to its vectors.
struct EffectOptions {
    int32_t inputs = 1;
    int32_t outputs = 1;
    int32_t programs = 5;
    int32_t blockSize = 4; // size of parameter 3: 4 a number, more a byte block
    bool snapshots = false;
    bool editor = false;
};

// Serves parameter and blob notices alike; for a blob, value carries the length in place of a
// parameter value.
struct EditorCall {
    int32_t index;
    float value;
};

class TestEditor : public CPluginEditor {
public:
    TestEditor(CPluginEffect* effect, CParameterSet* parameters) : CPluginEditor(effect, parameters) {}
    void setParameter(int32_t index, float value) override { parameters.push_back({index, value}); }
    void onSampleRate(float rate) override { rates.push_back(rate); }
    void blobChanged(int32_t index, const void*, int32_t length, int32_t) override {
        blobs.push_back({index, float(length)});
    }
    bool onWheel(float distance) override {
        wheel.push_back(distance);
        return true;
    }
    std::vector<EditorCall> parameters;
    std::vector<float> rates;
    std::vector<EditorCall> blobs;
    std::vector<float> wheel;
};

class TestEffect : public CPluginEffect {
public:
    // The base class is constructed before options_, so its arguments must come from the options
    // parameter and not from the member.
    explicit TestEffect(const EffectOptions& options = {})
        : CPluginEffect(&vst2::TestVstHost::Callback, options.inputs, options.outputs, vst2::FourCC("CvTe"),
                        2, 4, options.programs),
          options_(options) {
        if (options.snapshots) enableSnapshots();
    }
    // The set allocated in initialise belongs to this class, so it is released here.
    ~TestEffect() override { delete parameterSet(); }

    int32_t initialise() override {
        auto* set = new CParameterSet(5);
        // The numbers after the index are the start value, minimum, maximum and step; a step of 0
        // makes the parameter continuous. The last argument is the size.
        set->defineParameter(0, 5, 0, 10, 1, "", "Steps", kStyleAutomatable, 1, 4);
        set->defineParameter(1, 0, -20, 20, 0, "dB", "Level", kStyleAutomatable, 1, 4);
        set->defineParameter(2, 25, 0, 100, 0, "%", "Amount", kStyleExternal, 1, 4);
        set->defineParameter(3, 1, 0, 4, 1, "", "Mode", kStyleExternal, 1, options_.blockSize);
        set->defineParameter(4, 0, -90, 0, 0, "dB", "Meter", kStyleOther, 1, 4);
        setParameterSet(set);
        if (options_.editor) editor_ = new TestEditor(this, set);
        return initPrograms();
    }

    int32_t prepare() override {
        unprepare();
        // Counts every attempt, including those that prepareSucceeds makes fail.
        ++prepares;
        blockAtPrepare = getBlockSize();
        // Runs while the effect is torn down and not yet marked prepared. blockAtPrepare is taken
        // before it, so a block size changed by this function does not show there.
        if (betweenTeardownAndBuild) betweenTeardownAndBuild();
        setPrepared(prepareSucceeds);
        return prepareSucceeds ? 1 : 0;
    }

    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) override {
        // Logged before insideBlock runs, so the record shows the state on entry even if that
        // function changes it.
        blocks.push_back({frames, getBlockSize(), prepares, accumulate});
        if (insideBlock) insideBlock();
        // Channel 0 is doubled: an input of 0.5 writes 1, or turns an output of 0.25 into 1.25
        // when accumulating.
        for (int32_t i = 0; i < frames; ++i)
            outputs[0][i] = accumulate ? outputs[0][i] + 2 * inputs[0][i] : 2 * inputs[0][i];
    }

    const char* factoryBankText(int32_t* length) override {
        *length = factoryLength;
        // The length reported comes from factoryLength and not from the text, so a test sets both.
        // An empty factory answers null, with the length still written.
        return factory.empty() ? nullptr : factory.c_str();
    }

    struct Block {
        int32_t frames;
        int32_t blockSize;
        int32_t prepares;
        bool accumulate;
    };
    // Null until initialise has run, and for an effect made without the editor option.
    TestEditor* testEditor() const { return editor_; }
    using CPluginEffect::enableWheelForwarding;
    using CPluginEffect::raiseConfigurationChanged;

    std::vector<Block> blocks;
    int32_t prepares = 0;
    int32_t blockAtPrepare = 0;
    bool prepareSucceeds = true;
    std::function<void()> insideBlock;
    std::function<void()> betweenTeardownAndBuild;
    std::string factory;
    int32_t factoryLength = 0;

private:
    EffectOptions options_;
    TestEditor* editor_ = nullptr;
};

} // namespace audio::testing
