// Event objects and the binary semaphore built on one, with which a command's thread waits for completion
// signalled from another thread.
#pragma once

#include <cstdint>

namespace win32 {
struct KernelHandle;
}

// An event of the kernel. Set, Reset and Wait may come from any thread.
class WinEvent {
public:
    // Creates the event. name is accepted for the callers that pass one, but events of this
    // system are private to the process: a name shares nothing. When the event cannot be made
    // the handle is null, Set and Reset do nothing and Wait answers false.
    WinEvent(bool manualReset, bool initiallySignalled, const char* name);
    WinEvent(const WinEvent&) = delete;
    WinEvent& operator=(const WinEvent&) = delete;
    // Closes the handle; no thread may still wait on it.
    virtual ~WinEvent();

    void Set();
    void Reset();
    // True when the event was signalled within the time (0xFFFFFFFF: no limit). An auto-reset
    // event is cleared by the wait that it lets through.
    bool Wait(uint32_t milliseconds);

    // The event's handle, which other parts of the system (and the stand-ins) may signal.
    win32::KernelHandle* GetHandle() const { return handle_; }

private:
    win32::KernelHandle* handle_;
};

// A binary semaphore over an auto-reset event, unsignalled at first: one Signal lets one Wait
// through; signals given while nobody waits do not add up.
class WinBinarySemaphore {
public:
    // Wait time that means "without limit".
    static constexpr uint32_t kWaitForever = 0x7FFFFFFF;

    WinBinarySemaphore();
    WinBinarySemaphore(const WinBinarySemaphore&) = delete;
    WinBinarySemaphore& operator=(const WinBinarySemaphore&) = delete;
    virtual ~WinBinarySemaphore();

    virtual void Reset();
    virtual void Signal();
    // 0 when signalled within the time, -1 when it ran out; kWaitForever waits without limit.
    // Wait(0) only looks.
    virtual int32_t Wait(uint32_t milliseconds);

protected:
    WinEvent event_;
};

// The engine's binary semaphore; its handle is given to the disc-recording module as the event
// that module sets when a request completes.
class TesmarBinarySemaphore : public WinBinarySemaphore {
public:
    win32::KernelHandle* GetHandle() const { return event_.GetHandle(); }
};
