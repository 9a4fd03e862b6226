// Host commands of the effect. Renders of every instance in the process run one at a time under the
// module's render lock, which a scope guard leaves on every path out of the render.
#include "video/stabiliser/StabiliserEntry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "outside/win32-ui/CommonControls.h"
#include "outside/win32/Sync.h"
#include "video/stabiliser/GlobalBlock.h"
#include "video/stabiliser/StabilisedRender.h"
#include "video/stabiliser/StabiliserPanel.h"

namespace stabiliser {

namespace {

using jostrum::ErrorCode;
using jostrum::InputRecord;
using jostrum::OutputRecord;
using jostrum::ParamDef;
using jostrum::World;

constexpr char kDescription[] =
    "Stabilize an image sequence.\nQuellin motion stabilisation for image sequences.";
constexpr int32_t kVersionMajor = 1;
constexpr int32_t kVersionMinor = 0;

// Sizes of the sequence block: its head, the room per unit of total time and the state's fixed part.
constexpr uint64_t kSequenceHead = 16;
constexpr uint64_t kSequencePerTime = 20;
constexpr uint64_t kSequenceFixed = 64008;
constexpr uint64_t kSequenceWithoutTime = 100000;
constexpr uint64_t kSequenceWords = 12; // word 0 and the two words the slider update reads

// The one lock of every instance's renders, alive while the module is loaded: global set-up and
// set-down need neither make nor destroy it, so no render can meet a lock that is not there yet or
// is being destroyed.
win32::CriticalSection& RenderLock() {
    static win32::CriticalSection lock;
    return lock;
}

class RenderLockGuard {
public:
    RenderLockGuard() { RenderLock().Enter(); }
    ~RenderLockGuard() { RenderLock().Leave(); }
    RenderLockGuard(const RenderLockGuard&) = delete;
    RenderLockGuard& operator=(const RenderLockGuard&) = delete;
};

uint32_t Le32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutLe32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// The sequence block's bytes when it holds the words read and written here; null otherwise.
uint8_t* SequenceBytes(const InputRecord& in, jostrum::Handle block) {
    if (block == nullptr || *block == nullptr || in.callbacks->handleSize(block) < kSequenceWords)
        return nullptr;
    return static_cast<uint8_t*>(*block);
}

ParamDef Slider(const char* name, int32_t id, int32_t minimum, int32_t maximum, int32_t value) {
    ParamDef def;
    def.type = jostrum::kParamSlider;
    std::strncpy(def.name, name, sizeof def.name - 1);
    def.id = id;
    def.uiFlags = jostrum::kUiHidden;
    def.flags = jostrum::kFlagCannotVary | jostrum::kFlagSupervise;
    def.slider.validMin = def.slider.sliderMin = minimum;
    def.slider.validMax = def.slider.sliderMax = maximum;
    def.slider.defaultValue = def.slider.value = value;
    return def;
}

ErrorCode GlobalSetup(InputRecord& in, OutputRecord& out) {
    win32::InitCommonControls();
    out.version = kEffectVersion;
    out.flags |= kGlobalFlags;
    out.flags2 = kGlobalFlags2;
    jostrum::Handle block = in.callbacks->newHandle(kGlobalBlockBytes);
    if (block == nullptr) return jostrum::kErrOutOfMemory;
    // Without an answer the block keeps no module instance and the panel draws nothing.
    in.callbacks->platformData(in.effectRef, jostrum::kPlatformModuleInstance, *block);
    out.globalData = block;
    return jostrum::kErrNone;
}

ErrorCode GlobalSetdown(InputRecord& in, OutputRecord& out) {
    if (out.globalData != nullptr) {
        in.callbacks->disposeHandle(out.globalData);
        out.globalData = nullptr;
    }
    return jostrum::kErrNone;
}

ErrorCode ParamsSetup(InputRecord& in, OutputRecord& out) {
    const jostrum::HostCallbacks& host = *in.callbacks;
    ParamDef controls;
    controls.type = jostrum::kParamNoData;
    std::strncpy(controls.name, "Controls", sizeof controls.name - 1);
    controls.id = 1;
    controls.uiFlags = jostrum::kUiCustomControl;
    controls.flags = jostrum::kFlagCannotVary;
    controls.uiWidth = 245;
    controls.uiHeight = 370;
    // The panel's own parameter and its registration are not checked: without them the host shows
    // no panel, and the sliders still work.
    host.addParam(in.effectRef, -1, &controls);
    jostrum::CustomUiInfo ui;
    ui.eventMask = jostrum::kEventMaskEffectWindow;
    host.registerUi(in.effectRef, &ui);
    const ParamDef smoothness = Slider("Smoothness", 2, 0, 100, 80);
    if (const ErrorCode error = host.addParam(in.effectRef, -1, &smoothness); error != jostrum::kErrNone)
        return error;
    const ParamDef maxCorrection = Slider("Max Correction", 3, 5, 15, 7);
    if (const ErrorCode error = host.addParam(in.effectRef, -1, &maxCorrection); error != jostrum::kErrNone)
        return error;
    out.paramCount = kParamCount;
    return jostrum::kErrNone;
}

ErrorCode SequenceSetup(InputRecord& in, OutputRecord& out) {
    const uint64_t size = SequenceBlockSize(in.totalTime);
    jostrum::Handle block = size != 0 ? in.callbacks->newHandle(size) : nullptr;
    if (block == nullptr || *block == nullptr) {
        if (block != nullptr) in.callbacks->disposeHandle(block);
        return jostrum::kErrNoSequenceMemory;
    }
    PutLe32(static_cast<uint8_t*>(*block), 0); // no stored state
    out.sequenceData = block;
    return jostrum::kErrNone;
}

ErrorCode SequenceSetdown(InputRecord& in, OutputRecord& out) {
    if (out.sequenceData != nullptr) {
        in.callbacks->disposeHandle(out.sequenceData);
        out.sequenceData = nullptr;
    }
    return jostrum::kErrNone;
}

// Words 1 and 2 of the sequence block become the slider values while no engine state is stored
// there (once it is, they are the start of the state, not values).
ErrorCode UpdateParamsUi(InputRecord& in, OutputRecord& out, ParamDef* params[]) {
    const uint8_t* bytes = SequenceBytes(in, out.sequenceData);
    if (bytes == nullptr || Le32(bytes) == kStateMarker || params == nullptr) return jostrum::kErrNone;
    if (ParamDef* smoothness = params[kParamSmoothness]) smoothness->slider.value = int32_t(Le32(bytes + 4));
    if (ParamDef* maxCorrection = params[kParamMaxCorrection])
        maxCorrection->slider.value = int32_t(Le32(bytes + 8));
    return jostrum::kErrNone;
}

// Draft quality: the input cropped by the allowed correction, scaled into the extent by the host.
// Full quality: the stabilised frame.
ErrorCode Render(InputRecord& in, OutputRecord& out, ParamDef* params[], World* output) {
    RenderLockGuard guard;
    if (params == nullptr || params[kParamInput] == nullptr || output == nullptr) return jostrum::kErrFailed;
    const jostrum::Rect16 extent = in.extent;
    // An empty extent (far edge not beyond the near one) has nothing to render.
    if (extent.right <= extent.left || extent.bottom <= extent.top) return jostrum::kErrNone;
    if (in.quality != 0) {
        if (params[kParamSmoothness] == nullptr || params[kParamMaxCorrection] == nullptr)
            return jostrum::kErrFailed;
        return StabilisedRender(in, out, params, output);
    }
    const jostrum::Rect32 target{extent.left, extent.top, extent.right, extent.bottom};
    jostrum::Rect32 source = target;
    if (in.quality == 0) {
        const ParamDef* maxCorrection = params[kParamMaxCorrection];
        if (maxCorrection == nullptr) return jostrum::kErrFailed;
        const CropAxis x = DraftCrop(extent.left, extent.right, maxCorrection->slider.value);
        const CropAxis y = DraftCrop(extent.top, extent.bottom, maxCorrection->slider.value);
        source = {x.nearEdge, y.nearEdge, x.farEdge, y.farEdge};
    }
    return in.callbacks->copy(in.effectRef, &params[kParamInput]->layer, output, &source, &target);
}

ErrorCode Dispatch(int32_t command, InputRecord& in, OutputRecord& out, ParamDef* params[], World* output,
                   void* extra) {
    switch (command) {
    case jostrum::kCommandAbout:
        in.callbacks->print(out.message, sizeof out.message, "%s, v%d.%d\r%s", "Scalmor", kVersionMajor,
                            kVersionMinor, kDescription);
        return jostrum::kErrNone;
    case jostrum::kCommandGlobalSetup:
        return GlobalSetup(in, out);
    case jostrum::kCommandGlobalSetdown:
        return GlobalSetdown(in, out);
    case jostrum::kCommandParamsSetup:
        return ParamsSetup(in, out);
    case jostrum::kCommandSequenceSetup:
        return SequenceSetup(in, out);
    case jostrum::kCommandSequenceResetup:
        return out.sequenceData == nullptr ? SequenceSetup(in, out) : jostrum::kErrNone;
    case jostrum::kCommandSequenceSetdown:
        return SequenceSetdown(in, out);
    case jostrum::kCommandRender:
        return Render(in, out, params, output);
    case jostrum::kCommandUpdateParamsUi:
        return UpdateParamsUi(in, out, params);
    case jostrum::kCommandEvent:
        if (extra == nullptr) return jostrum::kErrFailed;
        return HandlePanelEvent(in, out, params, *static_cast<jostrum::EventRecord*>(extra));
    default: // flatten, user-changed parameter and the commands the effect does not use
        return jostrum::kErrNone;
    }
}

} // namespace

uint64_t SequenceBlockSize(int32_t totalTime) {
    if (totalTime < 0) return 0;
    if (totalTime == 0) return kSequenceHead + kSequenceWithoutTime;
    return kSequenceHead + kSequencePerTime * uint64_t(totalTime) + kSequenceFixed;
}

CropAxis DraftCrop(int32_t nearEdge, int32_t farEdge, int32_t maxCorrection) {
    const float m = float(maxCorrection) * 0.01f;
    const float reach = float(farEdge) * m;
    const float low = float(nearEdge) + reach;
    const float high = float(farEdge) - reach;
    // Out-of-range corrections give edges beyond any picture, which the host's copy refuses.
    const auto edge = [](float value) {
        return std::isfinite(value) ? int32_t(std::clamp(value, -2.0e9f, 2.0e9f)) : 0;
    };
    return {edge(low), edge(high)};
}

ErrorCode RunCommand(int32_t command, InputRecord* in, OutputRecord* out, ParamDef* params[], World* output,
                     void* extra) noexcept {
    if (in == nullptr || out == nullptr || in->callbacks == nullptr) return jostrum::kErrFailed;
    try {
        return Dispatch(command, *in, *out, params, output, extra);
    } catch (const std::bad_alloc&) {
        return jostrum::kErrOutOfMemory;
    } catch (...) {
        return jostrum::kErrFailed;
    }
}

} // namespace stabiliser
