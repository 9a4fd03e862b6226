// Dependency registry over a list of registrations guarded by one lock; handlers run without it, so
// a handler may register or remove registrations.
#include "outside/encoder-framework/DependencyRegistry.h"

#include "outside/encoder-framework/Properties.h"
#include "outside/encoder-framework/UnknownImpl.h"

#include <mutex>
#include <new>
#include <vector>

namespace Tondrel {

namespace {

// Keeps a locked list of handlers by property key and forwards property changes to them. The
// listener class below connects a collection to it: a new value reaches OnChange, which looks up
// the property's key and calls NotifyChange in direct mode, and the handler's result travels back
// the same way. The listener holds a reference to the registry, so the registry outlives each
// listener attached to it.
class DependencyRegistry final : public VUnknownImpl<IVDependencyRegistry, &kIID_IVDependencyRegistry> {
public:
    VResult NotifyChange(uint32_t key, IVProperty* previous, IVProperty* changed, IVPropertyChangeSink* sink,
                         uint32_t mode) override {
        // Matching registrations are copied under the lock and called after it is released.
        // std::mutex is not recursive, so a handler that called Register or Unregister under the
        // lock would deadlock, and changing the vector would invalidate the loop. A handler
        // registered during this pass first runs at the next notification.
        std::vector<Registration> calls;
        {
            std::lock_guard lock(mutex_);
            for (const Registration& one : registrations_) {
                if (one.key == key) calls.push_back(one);
            }
        }
        for (const Registration& one : calls) {
            if (const VResult result = one.handler(previous, changed, sink, one.context, mode);
                VFailed(result))
                return result;
        }
        return kVOk;
    }
    VResult Register(uint32_t key, PropertyChangeHandler handler, void* context, uint32_t* handle) override {
        if (handler == nullptr || handle == nullptr) return kVErrNullPointer;
        std::lock_guard lock(mutex_);
        // After handle 0xFFFFFFFF the counter wraps to 0 and stays there, so further registrations
        // are refused rather than reusing a handle.
        if (next_ == 0) return kVErrNoMemory; // every 32-bit handle has been given
        registrations_.push_back({next_, key, handler, context});
        *handle = next_++;
        return kVOk;
    }
    VResult Unregister(uint32_t handle) override {
        std::lock_guard lock(mutex_);
        for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
            if (it->handle == handle) {
                registrations_.erase(it);
                return kVOk;
            }
        }
        return kVErrNotFound;
    }

private:
    struct Registration {
        uint32_t handle;
        uint32_t key;
        PropertyChangeHandler handler;
        void* context;
    };
    std::mutex mutex_;
    std::vector<Registration> registrations_;
    uint32_t next_ = 1;
};

// {C1E7A3F0-44B2-4D9E-8A61-0F5B2C7D9E13}
constexpr _VGUID kIID_DependencyListener = {
    0xC1E7A3F0, 0x44B2, 0x4D9E, {0x8A, 0x61, 0x0F, 0x5B, 0x2C, 0x7D, 0x9E, 0x13}};

class DependencyListener final : public VUnknownImpl<IVPropertyListener, &kIID_DependencyListener> {
public:
    explicit DependencyListener(IVDependencyRegistry* registry) : registry_(registry) { registry_->AddRef(); }
    ~DependencyListener() override { registry_->Release(); }
    // What a listener is shown may be the property's inner part rather than the kind the codec
    // handed out, so the handlers get no property and read the new value from their tree.
    VResult OnChange(IVProperty*, IVProperty* property) override {
        uint32_t key = 0;
        // A missing property, or one that gives no key, has no handlers to ask, so its value is
        // accepted.
        if (property == nullptr || property->GetKey(&key) != kVOk) return kVOk;
        return registry_->NotifyChange(key, nullptr, nullptr, nullptr, kChangeModeDirect);
    }

private:
    IVDependencyRegistry* registry_;
};

} // namespace

VResult AttachDependencyListener(IVPropertyCollection* root, IVDependencyRegistry* registry) {
    if (root == nullptr || registry == nullptr) return kVErrNullPointer;
    auto* listener = new (std::nothrow) DependencyListener(registry);
    if (listener == nullptr) return kVErrNoMemory;
    uint32_t count = 0;
    // If the count cannot be read it stays 0 and nothing is attached.
    root->GetCount(&count);
    for (uint32_t i = 0; i < count; ++i) {
        IVProperty* property = nullptr;
        if (root->GetAt(i, &property) != kVOk || property == nullptr) continue;
        (void)property->SetListener(listener);
        property->Release();
    }
    // Drops the creation reference. If no property kept the listener, it ends here and releases
    // the registry.
    listener->Release();
    return kVOk;
}

IVDependencyRegistry* CreateDependencyRegistry() {
    return new (std::nothrow) DependencyRegistry();
}

} // namespace Tondrel
