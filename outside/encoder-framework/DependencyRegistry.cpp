// Dependency registry over a list of registrations guarded by one lock; handlers run without it, so
// a handler may register or remove registrations.
#include "outside/encoder-framework/DependencyRegistry.h"

#include "outside/encoder-framework/UnknownImpl.h"

#include <mutex>
#include <new>
#include <vector>

namespace Tondrel {

namespace {

class DependencyRegistry final : public VUnknownImpl<IVDependencyRegistry, &kIID_IVDependencyRegistry> {
public:
    VResult NotifyChange(uint32_t key, IVProperty* previous, IVProperty* changed, IVPropertyChangeSink* sink,
                         uint32_t mode) override {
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

} // namespace

IVDependencyRegistry* CreateDependencyRegistry() {
    return new (std::nothrow) DependencyRegistry();
}

} // namespace Tondrel
