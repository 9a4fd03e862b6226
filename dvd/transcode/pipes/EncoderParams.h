// Numbered parameters of a transcoder plug-in's encoder unit: one proxy per parameter, the 54
// parameters of an MPEG video unit, and the presets the transcoders apply before single settings.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "outside/transcoder-plugin/PluginAbi.h"

// Type codes a plug-in answers for 'GPTP'.
inline constexpr int32_t kParamContinuous = 0;
inline constexpr int32_t kParamList = 1;
inline constexpr int32_t kParamOnOff = 2;

// The MPEG video parameter numbers the engine itself gives meaning to.
inline constexpr int32_t kParamBitRate = 1;   // bits per second
inline constexpr int32_t kParamFrameRate = 2; // 3 = 25 frames/s, 4 = 30000/1001
inline constexpr int32_t kParamWidth = 4;     // pixels (also 300 and 302)
inline constexpr int32_t kParamHeight = 5;    // pixels (also 301 and 303)
inline constexpr int32_t kParamVcd = 106;     // on: the VCD constraint
// The unit has two parameters the interface numbers 201: a continuous one and an on/off one. This
// engine sends the continuous one as 201 and the on/off one as 202 (a number no other parameter
// uses); the plug-ins written for it answer both.
inline constexpr int32_t kParamOnOff201 = 202;

// One parameter of unit 1. Every request goes through the dispatcher with the unit and the number;
// a non-zero answer is thrown as a DVD error, except the queries 'IPSP', 'IPAV' and 'GPTP', whose
// out-values carry the answer (a failing query reads as 0 / not supported).
class PluginEncoderParam {
public:
    explicit PluginEncoderParam(int32_t parameterNumber) noexcept : number(parameterNumber) {}
    PluginEncoderParam(const PluginEncoderParam&) = delete;
    PluginEncoderParam& operator=(const PluginEncoderParam&) = delete;
    virtual ~PluginEncoderParam();
    virtual int32_t GetType() const = 0;

    void Bind(PluginDispatcher boundDispatcher) noexcept { dispatcher = boundDispatcher; }
    bool IsSupported();
    bool IsAvailable();
    int32_t Get();
    int32_t GetDefault();
    void Set(int32_t value);
    // Sets the default when supported and available.
    void ApplyDefault();
    // When supported: 'GPTP' must answer GetType, else DVD error -14 "Parameter mismatch err - Unit
    // <unit> Parameter Selector <number> \n".
    void CheckType();

    PluginDispatcher dispatcher = nullptr;
    int32_t unit = 1;
    int32_t number;

protected:
    // The out-value of a query preset to preset; with check, a non-zero answer is thrown.
    int32_t Query(uint32_t selector, int32_t preset, bool check);
};

class PluginEncoderParamContinuous : public PluginEncoderParam {
public:
    using PluginEncoderParam::PluginEncoderParam;
    int32_t GetType() const override { return kParamContinuous; }
    virtual int32_t GetMax();
    virtual int32_t GetMin();
};

class PluginEncoderParamSpecific : public PluginEncoderParam {
public:
    using PluginEncoderParam::PluginEncoderParam;
    int32_t GetType() const override { return kParamList; }
    // 'GPSP' into the own list; a count above 255 is DVD error -4, a null list engine error 1.
    // values becomes the first count values (none for a count below 1), sorted ascending.
    virtual void GetValues(std::vector<int32_t>* values);

    PluginParamList list;
};

class PluginEncoderParamBoolean : public PluginEncoderParam {
public:
    using PluginEncoderParam::PluginEncoderParam;
    int32_t GetType() const override { return kParamOnOff; }
};

// The 54 parameters of an MPEG video unit, in their fixed order. Presets stop at the first failure.
class PluginEncoderMPVParams {
public:
    PluginEncoderMPVParams();
    PluginEncoderMPVParams(const PluginEncoderMPVParams&) = delete;
    PluginEncoderMPVParams& operator=(const PluginEncoderMPVParams&) = delete;
    virtual ~PluginEncoderMPVParams();

    virtual void BindAll(PluginDispatcher dispatcher);
    virtual void ApplyDefaults();
    virtual void CheckTypes();

    // The parameter of that number (the continuous one for 201); null for a number not in the set.
    PluginEncoderParam* Find(int32_t number);
    // Sets only when the parameter is supported and available.
    void SetIfAvailable(int32_t number, int32_t value);

    void PresetMPEG1NTSC();
    void PresetMPEG1PAL();
    void PresetMPEG2NTSC();
    void PresetMPEG2PAL();
    void PresetMPEG2Extra();
    void PresetMPEG1Extra();
    void PresetMotionMenuExtra();

    std::vector<std::unique_ptr<PluginEncoderParam>> params;

private:
    struct PresetRow;
    struct ExtraRow;
    void ApplyPreset(const PresetRow& row);
    void ApplyExtra(const ExtraRow& row);
    // Set unconditionally; engine error 1 ('KVer') for a number not in the set.
    void SetAlways(int32_t number, int32_t value);
};
