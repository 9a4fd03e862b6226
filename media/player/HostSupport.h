// The player's support layer over the host: its exceptions, event wrappers and draw-thread mixin, the
// host library's traces and assertion display, the performance-counter frequency, and the library-wide
// access to the host's pixel-buffer suite.
#pragma once

#include "outside/host/Ivrane.h"
#include "outside/win32/Sync.h"
#include "outside/win32/files/Kernel.h"

#include <array>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

namespace host {
struct SuiteAcquirer;
struct VrpixSuite;
} // namespace host

namespace ZSL {

// The support library's exceptions; what() answers each class's fixed text.
class Exception : public std::exception {
public:
    const char* what() const noexcept override;
};
class EventFailure : public Exception {
public:
    const char* what() const noexcept override;
};
class SuiteCallFailed : public Exception {
public:
    const char* what() const noexcept override;
};
class NullVrpixSuiteException : public Exception {
public:
    const char* what() const noexcept override;
};

// An unnamed event, not signalled at first, whose handle the wrapper owns; EventFailure when it
// cannot be made, or when setting or resetting it fails.
class Event {
public:
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event();

    void Set();
    void Reset();
    win32::Handle Handle() const { return handle_; }

protected:
    explicit Event(bool manualReset);

private:
    win32::Handle handle_;
};
class AutoResetEvent : public Event {
public:
    AutoResetEvent() : Event(false) {}
};
class ManualResetEvent : public Event {
public:
    ManualResetEvent() : Event(true) {}
};

// Starts threads that name themselves module name + "." + thread name before their procedure runs.
class ThreadManager {
public:
    // Answers the new thread's handle, or null when it could not be started (the start record is
    // freed then). security, stack size and creation flags are taken as the C run time takes them
    // here: a thread of the default size that starts at once.
    static win32::Handle StartThread(void* security, uint32_t stackSize, uint32_t (*procedure)(void*),
                                     void* argument, uint32_t creationFlags, uint32_t* threadId,
                                     const char* threadName, const char* moduleName);
    // The new thread's first code: takes the start record, names the thread and answers the
    // procedure's result; an exception escaping the procedure ends the thread with 0xFFFFFFFF.
    static uint32_t ThreadManagerStartupProc(void* record);
};

// A worker thread owned by an object: the body and its two hooks run on the new thread; Start and Stop
// are serialised by the object's lock. The thread must be stopped before the object is destroyed.
class ThreadMixinBase {
public:
    ThreadMixinBase() = default;
    ThreadMixinBase(const ThreadMixinBase&) = delete;
    ThreadMixinBase& operator=(const ThreadMixinBase&) = delete;
    virtual ~ThreadMixinBase();

    // The thread's work; its answer is the thread's exit code. It waits on StopEvent to end.
    virtual uint32_t ThreadBody() = 0;
    virtual void BeforeThreadBody() {}
    virtual void AfterThreadBody() {}

    // Sets the stop event, waits for the thread to end and forgets it; nothing without a thread.
    void Stop();
    bool HasThread() const { return thread_ != nullptr; }
    win32::Handle ThreadHandle() const { return thread_; }
    win32::Handle StopEvent() const { return stop_.Handle(); }

protected:
    // Resets the stop event and starts the thread on the policy's procedure; whether it started.
    bool StartOn(uint32_t (*procedure)(void*), const char* threadName, const char* moduleName);

private:
    win32::Handle thread_ = nullptr;
    ManualResetEvent stop_;
    win32::CriticalSection lock_;
};

// The thread procedure that runs an object's hooks and body with COM initialised for the thread
// (single-threaded apartment), uninitialising it afterwards also when an exception passes.
struct ThreadInitPolicy_CoInitialized {
    static uint32_t ThreadProc(void* object);
};

template <class Policy> class ThreadMixin : public ThreadMixinBase {
public:
    bool Start(const char* threadName, const char* moduleName) {
        return StartOn(&Policy::ThreadProc, threadName, moduleName);
    }
};

} // namespace ZSL

namespace delvar {

// The names of the default thread information record, which the assertion report quotes.
inline constexpr char kUnnamedThread[] = "Unnamed Thread";
inline constexpr char kUnnamedModule[] = "Unnamed Module";

// Hands "<cat:C> <vol:V> <tid:T> <msg:TEXT>\n" to the host's trace when the host wants the
// category at that volume; the message is built only then. TEXT is the parts in order: numbers in
// decimal, floating-point values in the general format with 6 significant digits.
bool TraceWanted(const char* category, int32_t volume);
void SendTrace(const char* category, int32_t volume, const std::string& text);
template <class... Parts> void Trace(const char* category, int32_t volume, const Parts&... parts) {
    if (!TraceWanted(category, volume)) return;
    std::ostringstream text;
    (text << ... << parts);
    SendTrace(category, volume, text.str());
}

// Shows the host's assertion display "Debug Assert failed!" unless *suppress is set; the host's
// answer 2 or 4 sets it, so that the site never shows again. Null texts leave their lines out. A host
// without the display (or answering 0, its request for a debugger) gets the report in the debugger
// output and the process goes on.
void ReportAssert(bool* suppress, const char* expression, const char* message, const char* file, int32_t line,
                  const char* function);
// The report's text as the display is given it (without its final zero character).
std::string AssertReportText(const char* expression, const char* message, const char* file, int32_t line,
                             const char* function);

// Counts per second of the performance counter, asked once; 1.0 when there is no counter.
double CounterFrequency();

// The library-wide suite acquirer (null clears it) and the pixel-buffer suite acquired through it:
// cached after the first success; a refusal or a null suite raises ZSL::NullVrpixSuiteException and
// the next call asks again.
void SetSuiteAcquirer(const host::SuiteAcquirer* acquirer);
const host::VrpixSuite& GetVrpixSuite();

// The suite's operations on a host pixel buffer; a negative answer raises ZSL::SuiteCallFailed.
namespace vrpix {
// Disposes of the buffer and forgets it (*buffer becomes null); nothing for none.
void Dispose(host::Vrpix** buffer);
uint8_t* GetPixels(host::Vrpix* buffer);
host::Rect GetBounds(host::Vrpix* buffer);
int32_t GetRowBytes(host::Vrpix* buffer);
uint32_t GetPixelFormat(host::Vrpix* buffer);
std::array<int32_t, 3> GetUniqueKey(host::Vrpix* buffer);
int32_t GetRenderTime(host::Vrpix* buffer);
} // namespace vrpix

} // namespace delvar
