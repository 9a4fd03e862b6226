// The adornment tests' shared doubles.
#include "title/editing/tools/tests/AdornmentTesting.h"

#include <cstring>
#include <string>

#include "title/framework/WritableStructures.h"
#include "title/layout/Environment.h"

namespace tools_tests {

using Lumaret::Implementation::Rect;

namespace {
// Tells the tear-down whether there is a start-up to give back; a run in which no test called
// StartEnvironment must not shut anything down.
std::atomic<bool> g_started{false};
}

void StartEnvironment() {
    // A local static is initialised once even when several threads call at the same time, so there
    // is one StartUp for the one Shutdown.
    static const bool started = [] {
        GetLumaretEnvironment()->StartUp();
        // Set after StartUp has returned, so true means the environment is usable.
        g_started.store(true);
        return true;
    }();
    (void)started;
}

bool EnvironmentStarted() {
    return g_started.load();
}

void FlushTasks() {
    GetLumaretEnvironment()->FlushDeferredTasks();
}

Lumaret::Structure* PreferenceStructure(std::initializer_list<const char*> path) {
    Lumaret::Structure* here = Lumaret::Implementation::GetAdornmentPreferences();
    for (const char* key : path) {
        if (here == nullptr) return nullptr;
        // Starts as null, so a key that yields nothing ends the walk with null. The parent is
        // released only after the child was fetched, which leaves the caller one reference to
        // release. An empty path gives the root itself.
        Lumaret::Structure* next = nullptr;
        static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(here)->GetStructure(key, &next);
        here->Release();
        here = next;
    }
    return here;
}

Lumaret::HostToken LiveOneShotTimer(const FakeHost& host) {
    Lumaret::HostToken found = 0;
    // The loop does not stop at the first match, so with several live one-shot timers the last in
    // the table's order wins.
    for (const auto& [token, timer] : host.Timers()) {
        if (!timer.repeating && timer.live) found = token;
    }
    return found;
}

MemoryOverlay::MemoryOverlay(int32_t width, int32_t height, int32_t stride, uint32_t fill)
    : ReferenceCount("MemoryOverlay"), width_(width), height_(height),
      stride_(stride != 0 ? stride : width * 4), reportedWidth_(width), reportedHeight_(height),
      reportedStride_(stride_) {
    const int32_t rowWords = (stride_ < 0 ? -stride_ : stride_) / 4;
    // The stride's sign gives only the direction, so its absolute value sizes the buffer. A height
    // below 1 counts as 0, and the extra word keeps the vector from being empty. 64 x 32 pixels
    // give 64 * 32 + 1 = 2049 words.
    words_.assign(static_cast<size_t>(rowWords) * static_cast<size_t>(height > 0 ? height : 0) + 1, fill);
}

bool MemoryOverlay::GetSize(int32_t* width, int32_t* height) {
    if (width_ <= 0 || height_ <= 0) return false;
    *width = width_;
    *height = height_;
    return true;
}

uint8_t* MemoryOverlay::FirstRow() {
    auto* base = reinterpret_cast<uint8_t*>(words_.data());
    // Bottom-up, the first row lies last in memory. With stride -256 and 32 rows it starts 256 *
    // 31 = 7936 bytes in, and adding the negative stride per row ends at the buffer's start.
    if (stride_ < 0 && height_ > 0) base += static_cast<size_t>(-stride_) * static_cast<size_t>(height_ - 1);
    return base;
}

Lumaret::ImageAccessToken MemoryOverlay::BeginAccess(uint8_t** address, int32_t* width, int32_t* height,
                                                     int32_t* stride) {
    // A refused access counts nowhere and leaves the caller's variables as they were.
    if (refuse_) return nullptr;
    ++accesses_;
    ++open_;
    *address = FirstRow();
    *width = reportedWidth_;
    *height = reportedHeight_;
    *stride = reportedStride_;
    // The object itself is the token. EndAccess counts down for this token only, so OpenAccesses
    // returns to 0 just when each access was ended with the token it got.
    return this;
}

void MemoryOverlay::EndAccess(Lumaret::ImageAccessToken token) {
    if (token == this) --open_;
}

// Uses the real stride, not the reported one, so tests read the true pixels even after ReportSize.
// With stride -256 and 32 rows, row 0 starts at word 1984 and row 1 at 1920. Nothing is checked: x
// and y must lie inside the image.
size_t MemoryOverlay::Index(int32_t x, int32_t y) const {
    const ptrdiff_t rowWords = stride_ / 4;
    ptrdiff_t first = 0;
    if (stride_ < 0 && height_ > 0) first = -rowWords * (height_ - 1);
    return static_cast<size_t>(first + rowWords * y + x);
}

uint32_t MemoryOverlay::At(int32_t x, int32_t y) const {
    return words_[Index(x, y)];
}
void MemoryOverlay::Set(int32_t x, int32_t y, uint32_t pixel) {
    words_[Index(x, y)] = pixel;
}
void MemoryOverlay::Fill(uint32_t pixel) {
    std::fill(words_.begin(), words_.end(), pixel);
}
void MemoryOverlay::ReportSize(int32_t width, int32_t height, int32_t stride) {
    reportedWidth_ = width;
    reportedHeight_ = height;
    reportedStride_ = stride;
}

void RecordingAdornment::Attach(Lumaret::Implementation::AdornmentDrawingManager* owner, int32_t handle,
                                int32_t group) {
    owner_ = owner;
    handle_ = handle;
    group_ = group;
    calls.push_back("Attach");
}
void RecordingAdornment::SetHost(Lumaret::InteractiveHost* host) {
    host_ = host;
    calls.push_back("SetHost");
}
void RecordingAdornment::SetScale(double, double) {
    calls.push_back("SetScale");
}
void RecordingAdornment::SetVisibleRect(const Rect&) {
    calls.push_back("SetVisibleRect");
}

bool RecordingAdornment::AddLayoutExtent(std::vector<Rect>& rects) {
    // Adds nothing unless ReportInLayoutUnits was switched on; false says that this adornment has
    // no layout extent.
    if (!layoutUnits_) return false;
    rects.insert(rects.end(), area_.begin(), area_.end());
    return true;
}

bool RecordingAdornment::AddDisplayExtent(std::vector<Rect>& rects) {
    rects.insert(rects.end(), area_.begin(), area_.end());
    return true;
}

void RecordingAdornment::DrawSpan(uint32_t* pixels, int32_t x, int32_t count, int32_t y) {
    spans.push_back({x, count, y});
    // pixels points at the span's first pixel, so the index starts at 0 and not at x.
    for (int32_t i = 0; i < count; ++i) pixels[i] = colour_;
}

WorkerGate::WorkerGate()
    : events_{morlane::SysCreateEvent(1, 0, nullptr), morlane::SysCreateEvent(1, 0, nullptr)} {
    // The environment must be started before a task can be queued, and a gate may be the first
    // thing a test makes.
    StartEnvironment();
    // The task gets the address of events_, so the gate must stay in place until the task has
    // ended. It reports its arrival, then blocks the worker and with it the tasks queued behind
    // it.
    GetLumaretEnvironment()->QueueDeferredTask(
        [](void* argument) {
            const auto* events = static_cast<const Events*>(argument);
            morlane::SysSetEvent(events->arrived);
            morlane::SysWaitForObject(events->open, morlane::kSysNoTimeLimit);
        },
        &events_);
}

void WorkerGate::Lift() {
    // Only signals: the worker may still be inside the task when this returns.
    open_ = true;
    morlane::SysSetEvent(events_.open);
}

void WorkerGate::Open() {
    // After a Lift the event is already set, but the flush is still needed to know that the task
    // has ended.
    if (!open_) Lift();
    FlushTasks();
}

void WorkerGate::WaitArrived() {
    morlane::SysWaitForObject(events_.arrived, morlane::kSysNoTimeLimit);
}

WorkerGate::~WorkerGate() {
    // Must come before the events are destroyed, because the worker may still be waiting on one of
    // them.
    Open();
    morlane::SysDestroyEvent(events_.open);
    morlane::SysDestroyEvent(events_.arrived);
}

} // namespace tools_tests
