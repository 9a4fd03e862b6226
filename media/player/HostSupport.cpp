// The player's support layer: exceptions, events, the thread mixin and thread start-up, traces,
// assertion reports, the counter frequency and the pixel-buffer suite.
#include "media/player/HostSupport.h"

#include "media/support/HostServices.h"
#include "outside/com/Com.h"
#include "outside/host/HostRecords.h"
#include "outside/host/VrpixSuite.h"
#include "outside/win32/Clock.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Process.h"
#include "outside/win32/StackWalk.h"
#include "outside/win32/Threads.h"

#include <atomic>
#include <memory>
#include <new>

namespace ZSL {

// Gives the player its basic services: events that throw on failure, named threads, traces and
// assertion reports passed to the host, and pixel-buffer calls whose failures become exceptions. A
// mixin thread is started by StartOn through ThreadManager, which passes a heap record to
// ThreadManagerStartupProc, and is ended by Stop, which signals and then waits. The vrpix
// functions all go through GetVrpixSuite, so SetSuiteAcquirer has to be called before the first of
// them.
const char* Exception::what() const noexcept {
    return "class ZSL::Exception";
}
const char* EventFailure::what() const noexcept {
    return "ZSL::EventFailure exception";
}
const char* SuiteCallFailed::what() const noexcept {
    return "An suite function failed!";
}
const char* NullVrpixSuiteException::what() const noexcept {
    return "Null Vrpix Suite";
}

Event::Event(bool manualReset) : handle_(win32::CreateEvent(manualReset, false)) {
    // Throwing here means the destructor never runs for an event that was not created, so it needs
    // no null test.
    if (handle_ == nullptr) throw EventFailure();
}

Event::~Event() {
    win32::CloseHandle(handle_);
}

void Event::Set() {
    if (!win32::SetEvent(handle_)) throw EventFailure();
}

void Event::Reset() {
    if (!win32::ResetEvent(handle_)) throw EventFailure();
}

namespace {

// What a new thread is handed: its procedure and argument and copies of both names.
struct StartRecord {
    uint32_t (*procedure)(void*);
    void* argument;
    std::string threadName;
    std::string moduleName;
};

// Holds a critical section for a scope, also when an exception leaves it.
class SectionLock {
public:
    explicit SectionLock(win32::CriticalSection& section) : section_(section) { section_.Enter(); }
    ~SectionLock() { section_.Leave(); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    win32::CriticalSection& section_;
};

} // namespace

// The security, stack size and creation flags are accepted but have no effect. Null names become
// empty strings, and a null handle reports failure.
win32::Handle ThreadManager::StartThread(void* /*security*/, uint32_t /*stackSize*/,
                                         uint32_t (*procedure)(void*), void* argument,
                                         uint32_t /*creationFlags*/, uint32_t* threadId,
                                         const char* threadName, const char* moduleName) {
    std::unique_ptr<StartRecord> record(
        new (std::nothrow) StartRecord{procedure, argument, threadName != nullptr ? threadName : "",
                                       moduleName != nullptr ? moduleName : ""});
    if (!record) return nullptr;
    // The unique_ptr keeps the record until the start is known to have worked, so a failed start
    // frees it. After a success the new thread may already have deleted it, and release() only
    // lets go of the pointer.
    const win32::Handle thread = win32::BeginThreadEx(&ThreadManagerStartupProc, record.get(), threadId);
    if (thread != nullptr) record.release(); // the new thread owns it now
    return thread;
}

uint32_t ThreadManager::ThreadManagerStartupProc(void* argument) {
    // Copies the record to this thread's stack and frees the heap one before the procedure runs,
    // however long that takes.
    const StartRecord record = [argument] {
        std::unique_ptr<StartRecord> owned(static_cast<StartRecord*>(argument));
        return *owned;
    }();
    // The debugger learns the thread's name from the kernel here; the whole name stays readable.
    const std::string name = record.moduleName + "." + record.threadName;
    win32::SetCurrentThreadName(name.c_str());
    // An exception leaving a thread's start procedure would end the whole process; here it ends
    // only this thread, with its own exit code.
    try {
        return record.procedure(record.argument);
    } catch (...) {
        return win32::kExitCodeException;
    }
}

ThreadMixinBase::~ThreadMixinBase() = default;

bool ThreadMixinBase::StartOn(uint32_t (*procedure)(void*), const char* threadName, const char* moduleName) {
    const SectionLock held(lock_);
    // Must come before the start: the event may still be set from an earlier Stop, and the new
    // thread would take that as its own signal to end.
    stop_.Reset();
    uint32_t threadId = 0;
    thread_ = ThreadManager::StartThread(nullptr, 0, procedure, this, 0, &threadId, threadName, moduleName);
    return thread_ != nullptr;
}

// Never call this from the thread being stopped: the wait has no time limit, so the thread would
// wait for itself. The lock is held throughout, so a StartOn from another thread waits until the
// old one has ended. A second Stop finds a null handle and returns.
void ThreadMixinBase::Stop() {
    const SectionLock held(lock_);
    if (thread_ == nullptr) return;
    stop_.Set();
    win32::WaitForSingleObject(thread_, win32::kInfinite);
    win32::CloseHandle(thread_);
    thread_ = nullptr;
}

uint32_t ThreadInitPolicy_CoInitialized::ThreadProc(void* object) {
    auto& mixin = *static_cast<ThreadMixinBase*>(object);
    com::CoInitialize(nullptr);
    // A destructor rather than a plain call, so that COM is also closed on this thread when the
    // body throws; AfterThreadBody is skipped in that case.
    struct Uninitialise {
        ~Uninitialise() { com::CoUninitialize(); }
    } uninitialise;
    mixin.BeforeThreadBody();
    const uint32_t exitCode = mixin.ThreadBody();
    mixin.AfterThreadBody();
    return exitCode;
}

} // namespace ZSL

namespace delvar {

bool TraceWanted(const char* category, int32_t volume) {
    return media::hostlib::TraceEnabled(category, volume);
}

// Sends without looking at the volume; asking TraceWanted first is up to the caller and saves
// building the text.
void SendTrace(const char* category, int32_t volume, const std::string& text) {
    const std::string message = std::string("<cat:") + category + "> <vol:" + std::to_string(volume) +
                                "> <tid:" + std::to_string(win32::CurrentThreadNumber()) + "> <msg:" + text +
                                ">\n";
    media::hostlib::Trace(message.c_str());
}

// Null parts are left out with their labels, but the line number is written even without a file.
std::string AssertReportText(const char* expression, const char* message, const char* file, int32_t line,
                             const char* function) {
    std::string text;
    if (message != nullptr) text += std::string(message) + "\r\n\r\n";
    if (expression != nullptr) text += std::string("Expression: ") + expression + "\r\n";
    text += std::string("Process: ") + win32::GetCommandLineA() + "\r\n";
    if (file != nullptr) text += std::string("File: ") + file + "\r\n";
    text += "Line: " + std::to_string(line) + "\r\n";
    if (function != nullptr) text += std::string("Function: ") + function + "\r\n";
    text += std::string("ThreadName: ") + kUnnamedThread + "\r\n";
    text += "ThreadID: " + std::to_string(win32::CurrentThreadNumber()) + "\r\n";
    text += std::string("CurrentModule: ") + kUnnamedModule + "\r\n";
    return text;
}

void ReportAssert(bool* suppress, const char* expression, const char* message, const char* file, int32_t line,
                  const char* function) {
    // Tested before the text is built, so a silenced assertion costs almost nothing.
    if (suppress != nullptr && *suppress) return;
    const std::string text = AssertReportText(expression, message, file, line, function);
    constexpr char kTitle[] = "Debug Assert failed!";
    const int32_t answer = media::hostlib::DisplayAssert(kTitle, text.c_str(), 0);
    // Both answers silence later reports through the caller's flag; without a flag the choice
    // cannot be kept and the report appears again.
    if ((answer == 2 || answer == 4) && suppress != nullptr) *suppress = true;
    // The host asks for a debugger (or has no display): there is none to break into, so the report
    // goes to the debugger output and the player carries on.
    if (answer == 0) win32::OutputDebugStringA((std::string(kTitle) + "\r\n" + text).c_str());
}

double CounterFrequency() {
    // Computed once, on first use, and initialised safely across threads. The fallback of 1.0
    // keeps callers such as EncodeToDV from dividing by zero.
    static const double frequency = [] {
        int64_t counts = 0;
        return win32::QueryPerformanceFrequency(&counts) && counts > 0 ? double(counts) : 1.0;
    }();
    return frequency;
}

namespace {

// Atomic because render completions on host threads reach the suite while the player's own threads
// use it.
std::atomic<const host::SuiteAcquirer*> g_acquirer{nullptr};
std::atomic<const host::VrpixSuite*> g_vrpixSuite{nullptr};

// Only negative answers are failures here, unlike the suite look-up in GetVrpixSuite, where any
// answer other than 0 is one.
void Check(int32_t answer) {
    if (answer < 0) throw ZSL::SuiteCallFailed();
}

} // namespace

void SetSuiteAcquirer(const host::SuiteAcquirer* acquirer) {
    g_acquirer.store(acquirer);
    // Drops the cached suite along with the acquirer, so later vrpix calls throw instead of using
    // a suite that was withdrawn.
    if (acquirer == nullptr) g_vrpixSuite.store(nullptr);
}

const host::VrpixSuite& GetVrpixSuite() {
    // After the first success the acquirer is no longer consulted.
    if (const host::VrpixSuite* cached = g_vrpixSuite.load()) return *cached;
    const host::SuiteAcquirer* acquirer = g_acquirer.load();
    if (acquirer == nullptr || acquirer->acquireSuiteByName == nullptr) throw ZSL::NullVrpixSuiteException();
    const void* suite = nullptr;
    if (acquirer->acquireSuiteByName(host::kVrpixSuiteName, 1, &suite) != 0 || suite == nullptr)
        throw ZSL::NullVrpixSuiteException();
    g_vrpixSuite.store(static_cast<const host::VrpixSuite*>(suite));
    return *static_cast<const host::VrpixSuite*>(suite);
}

namespace vrpix {

void Dispose(host::Vrpix** buffer) {
    if (buffer == nullptr || *buffer == nullptr) return;
    // The caller's pointer is cleared before the suite is called, so if the call fails and throws,
    // the buffer cannot be disposed of a second time.
    host::Vrpix* const disposed = *buffer;
    *buffer = nullptr;
    Check(GetVrpixSuite().dispose(disposed));
}

uint8_t* GetPixels(host::Vrpix* buffer) {
    uint8_t* pixels = nullptr;
    Check(GetVrpixSuite().getPixels(buffer, 0, &pixels));
    return pixels;
}

host::Rect GetBounds(host::Vrpix* buffer) {
    host::Rect bounds;
    Check(GetVrpixSuite().getBounds(buffer, &bounds));
    return bounds;
}

int32_t GetRowBytes(host::Vrpix* buffer) {
    int32_t rowBytes = 0;
    Check(GetVrpixSuite().getRowBytes(buffer, &rowBytes));
    return rowBytes;
}

uint32_t GetPixelFormat(host::Vrpix* buffer) {
    // A recognisable value to return should the suite report success without writing a format.
    uint32_t format = host::LowFirstCode('b', 'a', 'd', 'f');
    Check(GetVrpixSuite().getPixelFormat(buffer, &format));
    return format;
}

std::array<int32_t, 3> GetUniqueKey(host::Vrpix* buffer) {
    std::array<int32_t, 3> key{};
    // The 12 is the size of the key in bytes, three values of four bytes each, and has to change
    // with the array.
    Check(GetVrpixSuite().getUniqueKey(buffer, key.data(), 12));
    return key;
}

int32_t GetRenderTime(host::Vrpix* buffer) {
    int32_t milliseconds = 0;
    Check(GetVrpixSuite().getRenderTime(buffer, &milliseconds));
    return milliseconds;
}

} // namespace vrpix

} // namespace delvar
