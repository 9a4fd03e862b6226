// In-process activation: the process's initialisation count and the class table that CoCreateInstance
// looks classes up in.
#include "outside/com/Com.h"

#include <mutex>
#include <vector>

namespace com {

namespace {

struct ClassEntry {
    GUID clsid;
    ClassFactoryFunction factory;
};

struct ActivationState {
    std::mutex mutex;
    int32_t initialisations = 0;
    std::vector<ClassEntry> classes;
};

ActivationState& State() {
    static ActivationState state;
    return state;
}

} // namespace

HRESULT CoInitialize(void* /*reserved*/) {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    return state.initialisations++ == 0 ? kSOk : kSFalse;
}

void CoUninitialize() {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.initialisations > 0) --state.initialisations;
}

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** object) {
    if (object == nullptr) return kEPointer;
    *object = nullptr;
    ClassFactoryFunction factory = nullptr;
    {
        ActivationState& state = State();
        std::lock_guard lock(state.mutex);
        if (state.initialisations == 0) return kCoENotInitialized;
        if (outer != nullptr) return kClassENoAggregation;
        if ((context & kClsctxInprocServer) == 0) return kRegdbEClassNotReg;
        for (const ClassEntry& entry : state.classes) {
            if (entry.clsid == clsid) factory = entry.factory;
        }
    }
    if (factory == nullptr) return kRegdbEClassNotReg;
    // The factory runs outside the table's lock: it may create further objects.
    const HRESULT result = factory(iid, object);
    if (Failed(result)) *object = nullptr;
    return result;
}

void RegisterInprocClass(const GUID& clsid, ClassFactoryFunction factory) {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    for (ClassEntry& entry : state.classes) {
        if (entry.clsid == clsid) {
            entry.factory = factory;
            return;
        }
    }
    state.classes.push_back({clsid, factory});
}

void UnregisterInprocClass(const GUID& clsid) {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.classes, [&](const ClassEntry& entry) { return entry.clsid == clsid; });
}

void ResetForTesting() {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    state.initialisations = 0;
    state.classes.clear();
}

} // namespace com
