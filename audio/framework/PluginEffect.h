// The base class of every audio effect of the framework: answers the VST 2 host from the effect's
// parameter set, program store and snapshot bank, and turns the host's two audio calls into one
// block routine that each effect overrides.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "audio/framework/ProgramStore.h"
#include "outside/vst2/AudioEffect.h"

namespace audio {

class CParameterSet;
class CPluginDsp;
class CPluginEditor;
class CSnapshotBank;

// The mouse-wheel query of vendorSpecific: arg1 and arg2.
inline constexpr int32_t kWheelQueryVendor = vst2::FourCC("stCA");
inline constexpr int32_t kWheelQueryKind = vst2::FourCC("Whee");

// Two host threads come here: the audio thread (process and processReplacing, which never prepare)
// and the interface thread (the dispatcher, the editor, parameter changes, prepare). No lock is taken:
// the prepared and in-block flags are the only coordination.
class CPluginEffect : public vst2::AudioEffectX {
public:
    // uniqueId: a four-character code (vst2::FourCC). storedParameters counts at least the VST ones.
    CPluginEffect(vst2::HostCallback host, int32_t inputs, int32_t outputs, int32_t uniqueId,
                  int32_t vstParameters, int32_t storedParameters, int32_t programs);
    ~CPluginEffect() override;

    // A host parameter's normalised value, held to 0..1; a value that is no number changes nothing.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setParameterAutomated(int32_t index, float value) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void close() override;
    void setProgram(int32_t program) override;
    // Program names cross to the host as UTF-8 and are kept as the store's Windows bytes.
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    // The name the store holds for that program (the category is not read); false beyond the programs.
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset = false) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset = false) override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    bool string2parameter(int32_t index, char* text) override;
    int32_t getPlugCategory() override;
    bool setSpeakerArrangement(vst2::VstSpeakerArrangement* input,
                               vst2::VstSpeakerArrangement* output) override;
    bool getVendorString(char* text) override;
    intptr_t vendorSpecific(int32_t arg1, intptr_t arg2, void* ptr, float opt) override;

    // The block routine: accumulate adds into the outputs, else overwrites them. Nothing here.
    virtual void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate);
    // Copies that program's name; answers 0.
    virtual int32_t getStoredProgramName(char* text, int32_t program);
    virtual void reservedHook(int32_t, int32_t, int32_t);
    // True when the host's product text begins with "WaveLab", letter case ignored.
    virtual bool isHostWaveLab();
    // Hands the key to the snapshot bank when snapshots are enabled; 1 when it was taken.
    virtual int32_t onSnapshotKey(vst2::VstKeyCode& key);
    // Builds the program store from the present parameters, names the programs "Init 1"...,
    // loads the factory bank, recalls program 0 when an editor exists and creates the snapshot bank
    // when snapshots are enabled. Answers 1 when the store was built, 0 without a parameter set.
    virtual int32_t initPrograms();
    // (Re)builds the DSP for the present sample rate, block size and channel counts. An override
    // first calls unprepare() (which waits for the audio thread to leave the block routine), then
    // builds, and sets the prepared flag (setPrepared) only when the build succeeded.
    virtual int32_t prepare() = 0;
    // Builds the parameter set and the editor, loads the skin and calls initPrograms.
    virtual int32_t initialise() = 0;
    // Writes the live parameters into that program's cells / applies its cells to them.
    virtual void storeProgram(int32_t program);
    virtual void recallProgram(int32_t program);
    // Decodes the effect's factory bank text (factoryBankText) into the programs.
    virtual void loadFactoryBank();
    virtual int32_t getNumConnectedInputs();
    virtual int32_t getNumConnectedOutputs();
    // True (and the present configuration recorded) when channels, sample rate or block size changed
    // since the last check, a speaker arrangement came, or the effect is not prepared.
    virtual bool configurationChanged();
    // Reverses the four bytes at value in place and answers the result.
    virtual float swapFloat(void* value);
    // Reverses the bytes of each 32-bit word when count is a multiple of 4; else changes nothing.
    virtual void swapBlock(void* data, int32_t count);

    // The effect's factory bank: hexadecimal digit pairs, one per byte of a bank chunk, and the
    // text's length with its terminator. Null (no factory bank) here.
    virtual const char* factoryBankText(int32_t* lengthWithTerminator);

    // The effects' own hooks, after the base's other virtuals: the DSP built for the channels and the
    // integer sample rate, changed parameters handed to it before a block, and display values taken
    // back after. Nothing here.
    virtual void createDsp(int32_t channels, int32_t sampleRate, int32_t outputs);
    virtual void beforeProcess();
    virtual void afterProcess();

    CParameterSet* parameterSet() const { return parameters_; }
    CSnapshotBank* snapshotBank() const { return snapshots_.get(); }
    const CProgramStore* programStore() const { return store_.get(); }
    int32_t vstParameterCount() const { return vstParameters_; }
    int32_t storedParameterCount() const { return storedParameters_; }
    int32_t programCount() const { return programs_; }
    int32_t programSize() const { return programSize_; }
    int32_t inputsInUse() const { return inputsInUse_; }
    int32_t outputsInUse() const { return outputsInUse_; }
    int32_t previousBlockSize() const { return previousBlockSize_; }
    float previousSampleRate() const { return previousSampleRate_; }
    bool isPrepared() const { return prepared_.load(); }
    bool isInBlock() const { return inBlock_.load(); }

protected:
    // The rule for a host parameter's normalised value, which every effect's setParameter keeps:
    // false for a value that is no number (NaN or infinite; the call then changes nothing), else
    // true with the value held to 0..1 (one beyond lands on the range's end).
    static bool holdHostValue(float& value);
    // The parameter set; the effect's own destructor frees it.
    void setParameterSet(CParameterSet* parameters) { parameters_ = parameters; }
    void enableSnapshots(bool state = true) { snapshotsEnabled_ = state; }
    void enableWheelForwarding(bool state) { wheelForwarding_ = state; }
    void raiseConfigurationChanged() { configurationChanged_ = true; }
    // The prepare contract: when prepared, clears the prepared flag and waits until the audio
    // thread has left the block routine.
    void unprepare();
    // A prepare that succeeded also records the block size it built for: the audio calls never hand the
    // effect a longer block than that.
    void setPrepared(bool state) {
        if (state) preparedBlock_.store(blockSize > 1 ? blockSize : 1);
        prepared_.store(state);
    }
    // The effect's block routine raises the in-block flag on entry and clears it on exit.
    void setInBlock(bool state) { inBlock_.store(state); }
    // An effect's block routine over its DSP: beforeProcess, the DSP with the in-block flag up, and
    // afterProcess before the flag comes down (a prepare on another thread waits for it before it
    // deletes the DSP that afterProcess reads). Nothing without a DSP or frames.
    void processThroughDsp(CPluginDsp* dsp, float** inputs, float** outputs, int32_t frames, bool accumulate);
    // The end of an effect's prepare: with a DSP the host learns its latency as the initial delay,
    // beforeProcess hands it the parameters and the effect is prepared; then every tracked record is
    // marked, so that the first block applies all of them. Answers 1 when prepared, else 0.
    int32_t completePrepare(CPluginDsp* dsp);
    // An effect's DSP for the given channels and rate and the host's block size (at least 1);
    // null when memory runs out, so that the effect stays unprepared instead of failing the host.
    template <class Dsp>
    std::unique_ptr<Dsp> makeDsp(int32_t channels, int32_t sampleRate, int32_t outputs) const {
        try {
            const int32_t block = getBlockSize() > 1 ? getBlockSize() : 1;
            return std::make_unique<Dsp>(channels, sampleRate, outputs, block);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    // The prepare of an effect whose DSP follows the connected inputs and outputs: a prepared
    // effect is unprepared and its DSP dropped; createDsp builds the new one only at rates within
    // the bounds (a rate that is no number, or beyond any audio interface, builds none).
    template <class Dsp> int32_t prepareDsp(std::unique_ptr<Dsp>& dsp, float lowestRate, float highestRate) {
        if (isPrepared()) {
            unprepare();
            dsp.reset();
        }
        const float rate = getSampleRate();
        if (rate >= lowestRate && rate <= highestRate)
            createDsp(inputsInUse(), static_cast<int32_t>(rate), outputsInUse());
        else
            dsp.reset();
        return completePrepare(dsp.get());
    }
    CPluginEditor* pluginEditor() const;

private:
    // The audio calls' common road. An effect that is not prepared (no DSP for this rate, or one being
    // rebuilt) gives the host its dry input from a replacing call and adds nothing from an
    // accumulating one, so that the host never plays its own stale buffer. A call longer than the block
    // size the effect was prepared for (a host rendering offline with a larger buffer than it announced)
    // is processed in pieces of that size, one after the other with the running state, rather than by
    // adopting the longer size and preparing again: a rebuild on the audio thread would allocate there
    // and restart the effect's sound.
    void runBlock(float** inputs, float** outputs, int32_t frames, bool accumulate);
    // processBlock over consecutive pieces of at most piece frames of the call's channels.
    void processInPieces(float** inputs, float** outputs, int32_t frames, int32_t piece, bool accumulate);
    // Output channel c takes input channel c (the last input for c beyond the inputs; silence without
    // inputs).
    void writeDryInput(float** inputs, float** outputs, int32_t frames);

    int32_t vstParameters_;
    int32_t storedParameters_;
    int32_t programs_;
    int32_t nameCellIndex_;
    int32_t nameCellSize_ = kProgramNameSize;
    int32_t programSize_ = 0;
    std::unique_ptr<CProgramStore> store_;
    CParameterSet* parameters_ = nullptr;
    std::unique_ptr<CSnapshotBank> snapshots_;
    int32_t previousBlockSize_;
    int32_t inputsInUse_;
    int32_t outputsInUse_;
    float previousSampleRate_;
    bool configurationChanged_ = false;
    std::atomic<bool> prepared_{false};
    // The block size of the last successful prepare (at least 1); read by the audio thread while prepared.
    std::atomic<int32_t> preparedBlock_{1};
    // The channel tables of a piece of a longer call, made with the effect (one entry per declared input
    // and output), so that cutting a call into pieces allocates nothing.
    std::vector<float*> pieceInputs_;
    std::vector<float*> pieceOutputs_;
    std::atomic<bool> inBlock_{false};
    bool snapshotsEnabled_ = false;
    bool wheelForwarding_ = true;
};

} // namespace audio
