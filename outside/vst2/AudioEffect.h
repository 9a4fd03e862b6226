// The VST 2 effect base classes: AudioEffect turns the host's opcodes into virtual operations of the
// effect object, AudioEffectX adds the 2.x opcodes and the effect's questions to the host; AEffEditor
// is the base of an effect's editor window.
#pragma once

#include <cstdint>

#include "outside/vst2/AEffect.h"

namespace vst2 {

class AudioEffect;

// An effect's editor. The effect owns it and deletes it when the effect is destroyed.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // *rect receives the window's rectangle (null: none); true when there is one.
    virtual bool getRect(ERect** rect);
    // Opens the window inside the host's parent window; true when it opened.
    virtual bool open(void* parentWindow);
    virtual void close();
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    // Key presses; true when the editor used the key.
    virtual bool onKeyDown(VstKeyCode& key);
    virtual bool onKeyUp(VstKeyCode& key);
    // The mouse wheel turned by distance notches; true when the editor used it.
    virtual bool onWheel(float distance);
    virtual bool setKnobMode(int32_t mode);

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect = nullptr;
    void* systemWindow = nullptr;
};

// The effect object. Construction fills the effect record (getAeffect) that the entry hands the host;
// every host call reaches the object through the record. Host calls arrive on the host's interface
// thread (dispatcher) and audio thread (process calls); no exception leaves the record's functions.
class AudioEffect {
public:
    AudioEffect(HostCallback host, int32_t programs, int32_t parameters);
    // Deletes the editor.
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Turns one host opcode into the virtual operations below; unknown opcodes answer 0.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }

    // Audio: inputs and outputs hold one pointer per channel to frames samples each.
    virtual void process(float** inputs, float** outputs, int32_t frames);
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t frames);

    // Parameters as the host sees them: normalised values 0 to 1.
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);
    // A change made by the effect (its editor): setParameter, then the host's automation message.
    virtual void setParameterAutomated(int32_t index, float value);

    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    // Chunks (with kFlagProgramChunks): *data receives the effect's block, which stays the effect's;
    // the answer is its size in bytes.
    virtual int32_t getChunk(void** data, bool isPreset = false);
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset = false);

    // Record set-up.
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(kFlagCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(kFlagCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(kFlagProgramChunks, state); }
    // Takes ownership of the editor (null: none) and sets or clears kFlagHasEditor.
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    AEffect* getAeffect() { return &cEffect; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    HostCallback getHostCallback() const { return audioMaster; }
    // The host's interface version (audioMasterVersion); 0 from a host that does not answer.
    int32_t getMasterVersion();

    // The interface's number display: value with two decimals, cut to maxLen - 1 characters.
    static void float2string(float value, char* text, int32_t maxLen);

protected:
    void setFlag(int32_t flag, bool state);
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0);

    float sampleRate = 44100.0f;
    AEffEditor* editor = nullptr;
    HostCallback audioMaster = nullptr;
    int32_t numPrograms = 0;
    int32_t numParams = 0;
    int32_t curProgram = 0;
    int32_t blockSize = 1024;
    AEffect cEffect;
};

// The 2.x effect: the later opcodes and the effect's questions to the host.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(HostCallback host, int32_t programs, int32_t parameters);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    virtual int32_t processEvents(void* events);
    virtual bool canParameterBeAutomated(int32_t index);
    // Sets the parameter from its display text; true when done.
    virtual bool string2parameter(int32_t index, char* text);
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text);
    virtual bool getInputProperties(int32_t index, void* properties);
    virtual bool getOutputProperties(int32_t index, void* properties);
    virtual int32_t getPlugCategory();
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output);
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output);
    virtual bool setBypass(bool onOff);
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual int32_t getVendorVersion();
    virtual intptr_t vendorSpecific(int32_t arg1, intptr_t arg2, void* ptr, float opt);
    // 1 yes, -1 no, 0 do not know.
    virtual int32_t canDo(char* text);
    virtual int32_t getTailSize();
    virtual int32_t getVstVersion();
    virtual int32_t startProcess();
    virtual int32_t stopProcess();
    virtual bool setProcessPrecision(int32_t precision);

    // Questions to the host.
    // The host's transport and tempo (filter: the fields wanted); null when the host gives none.
    VstTimeInfo* getTimeInfo(int32_t filter);
    // Connection of an input or output pin: the host's pin query, whose answer 0 means connected.
    bool isInputConnected(int32_t input);
    bool isOutputConnected(int32_t output);
    // The host's product text into text (64 bytes); false when the host gives none.
    bool getHostProductString(char* text);
    bool getHostVendorString(char* text);
    // Tells the host that inputs, outputs or latency changed.
    bool ioChanged();
    void canMono(bool state = true) { setFlag(kFlagCanMono, state); }
    void isSynth(bool state = true) { setFlag(kFlagIsSynth, state); }
    void noTail(bool state = true) { setFlag(kFlagNoSoundInStop, state); }
};

} // namespace vst2
