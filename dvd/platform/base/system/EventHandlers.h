// Process-wide registry of live event handlers and the base class an object mixes in to be one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

class PIEventRegistry;

// Base of an object that receives engine events. A deriving class calls Register(nullptr) in its
// constructor; this destructor unregisters it. The registry keeps a pointer to the handler and to
// its name, so a handler must stay alive until it has unregistered. Not copyable: a copy would not
// be registered under its own address.
class PIEventHandler {
public:
    PIEventHandler() = default;
    PIEventHandler(const PIEventHandler&) = delete;
    PIEventHandler& operator=(const PIEventHandler&) = delete;
    // Unregisters the handler from the registry it remembers, if any.
    virtual ~PIEventHandler();

    // Receives one event with its two 32-bit values. Called on the sender's thread.
    virtual void HandleEvent(int32_t event, int32_t argument) = 0;

    // Creates the global registry when there is none and adds this handler to `registry`, or to the
    // global registry when `registry` is null. Registering twice with one registry leaves one entry;
    // registering with another registry first removes the handler from the one it remembers.
    // Throws KV_X 'KVer' 1 when memory runs out. Any thread.
    void Register(PIEventRegistry* registry = nullptr);
    // Removes the handler from the registry it remembers and forgets that registry; no effect when
    // it remembers none.
    void Unregister();

    // The registry the handler is registered with; null when not registered.
    PIEventRegistry* Registry() const { return registry_; }
    const std::string& Name() const { return name_; }

protected:
    std::string name_; // empty unless the deriving class sets it

private:
    PIEventRegistry* registry_ = nullptr; // not owned; null when not registered
};

// A set of registered handlers, each with a pointer to its name, guarded by a spin lock. The global
// registry is created on first use and destroyed at process exit; other registries belong to whoever
// constructs them.
class PIEventRegistry {
public:
    PIEventRegistry() = default;
    PIEventRegistry(const PIEventRegistry&) = delete;
    PIEventRegistry& operator=(const PIEventRegistry&) = delete;
    // Holds the registry's lock while it unregisters every handler still registered, so that each
    // ends up remembering no registry; the handlers themselves are not destroyed.
    virtual ~PIEventRegistry();

    // The global registry; null before first use and after process exit.
    static PIEventRegistry* Global();

    // Inserts the handler with a pointer to its name; when it is already present only the stored
    // name pointer is replaced. Throws KV_X 'KVer' 1 when memory runs out. A null handler is ignored.
    void Add(PIEventHandler* handler);
    // Erases the handler's entry; no effect when it is absent. Takes the lock unless the calling
    // thread is the one destroying the registry, which already holds it.
    void Remove(PIEventHandler* handler);

    // Number of registered handlers. Must not be called while the registry is being destroyed.
    std::size_t Count() const;
    // Whether the handler is registered here. Must not be called while the registry is being destroyed.
    bool Contains(const PIEventHandler* handler) const;

private:
    std::map<PIEventHandler*, const std::string*> handlers_; // ordered by handler address
    mutable int32_t lockWord_ = 0;                           // spin-lock word guarding handlers_
    // The thread running the destructor, which holds lockWord_ until it ends; no thread otherwise.
    std::atomic<std::thread::id> closingThread_{};
};

// Creates the global registry when there is none, under a process-wide lock so that concurrent first
// callers make one registry, and answers it. Throws KV_X 'KVer' 1 when memory runs out.
PIEventRegistry* EnsureRegistry();
