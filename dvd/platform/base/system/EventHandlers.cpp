// Event handler registry: registration life cycle of handlers and the process-wide registry.
#include "dvd/platform/base/system/EventHandlers.h"

#include "dvd/platform/base/system/Locks.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <cstdlib>
#include <new>

namespace {

std::atomic<PIEventRegistry*> gRegistry{nullptr}; // the global registry, published once built
int32_t gEnsureLockWord = 0;                      // spin-lock word serialising creation and exit

// Runs at process exit. The registry stays published while its destructor runs, then is withdrawn,
// so that handlers destroyed later find none.
void DestroyGlobalRegistry() {
    WinSpinLock guard(&gEnsureLockWord);
    delete gRegistry.load(std::memory_order_acquire);
    gRegistry.store(nullptr, std::memory_order_release);
}

} // namespace

PIEventRegistry* EnsureRegistry() {
    if (PIEventRegistry* registry = gRegistry.load(std::memory_order_acquire)) return registry;
    WinSpinLock guard(&gEnsureLockWord);
    PIEventRegistry* registry = gRegistry.load(std::memory_order_acquire);
    if (registry != nullptr) return registry; // another thread built it while this one waited
    registry = new (std::nothrow) PIEventRegistry;
    if (registry == nullptr || std::atexit(DestroyGlobalRegistry) != 0) {
        delete registry;
        ThrowKVErr(kErrOutOfMemory);
    }
    gRegistry.store(registry, std::memory_order_release);
    return registry;
}

// --- PIEventHandler ---

PIEventHandler::~PIEventHandler() {
    Unregister();
}

void PIEventHandler::Register(PIEventRegistry* registry) {
    PIEventRegistry* global = EnsureRegistry();
    PIEventRegistry* target = registry != nullptr ? registry : global;
    // Leaving the old entry behind would leave that registry a pointer to a handler that no longer
    // remembers it.
    if (registry_ != nullptr && registry_ != target) Unregister();
    target->Add(this);
    registry_ = target;
}

// A remembered registry is always alive: a registry's destructor makes every handler still in it
// forget it before the registry goes.
void PIEventHandler::Unregister() {
    if (registry_ == nullptr) return;
    registry_->Remove(this);
    registry_ = nullptr;
}

// --- PIEventRegistry ---

PIEventRegistry::~PIEventRegistry() {
    WinSpinLock guard(&lockWord_);
    closingThread_.store(std::this_thread::get_id(), std::memory_order_release);
    // Each Unregister erases the first entry through Remove, which sees this thread is closing and
    // does not take the lock again.
    while (!handlers_.empty()) {
        PIEventHandler* handler = handlers_.begin()->first;
        handler->Unregister();
        // A handler put in with Add alone remembers no registry, so its Unregister erases nothing.
        handlers_.erase(handler);
    }
}

PIEventRegistry* PIEventRegistry::Global() {
    return gRegistry.load(std::memory_order_acquire);
}

void PIEventRegistry::Add(PIEventHandler* handler) {
    if (handler == nullptr) return;
    WinSpinLock guard(&lockWord_);
    try {
        handlers_.insert_or_assign(handler, &handler->Name());
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
}

void PIEventRegistry::Remove(PIEventHandler* handler) {
    if (closingThread_.load(std::memory_order_acquire) == std::this_thread::get_id()) {
        handlers_.erase(handler);
        return;
    }
    WinSpinLock guard(&lockWord_);
    handlers_.erase(handler);
}

std::size_t PIEventRegistry::Count() const {
    WinSpinLock guard(&lockWord_);
    return handlers_.size();
}

bool PIEventRegistry::Contains(const PIEventHandler* handler) const {
    WinSpinLock guard(&lockWord_);
    return handlers_.count(const_cast<PIEventHandler*>(handler)) != 0;
}
