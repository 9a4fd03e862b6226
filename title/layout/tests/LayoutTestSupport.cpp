// The layout engine's shared test helpers.
#include "title/layout/tests/LayoutTestSupport.h"

#include <dirent.h>
#include <pthread.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "title/framework/DeferredTasks.h"
#include "title/framework/ScopedLocks.h"

namespace layout_tests {

// The latch lives on this stack, so the wait also keeps it alive until the task has opened it.
void DrainDeferredTasks() {
    Latch done;
    Lumaret::Implementation::GetDeferredTaskManager()->Queue(
        [](void* latch) { static_cast<Latch*>(latch)->Open(); }, &done);
    done.Wait();
}

using Lumaret::Implementation::WriteLock;

RecordingEntry::~RecordingEntry() {
    // The name is written before the flag is set, so a thread that sees destroyed as true can read
    // the name.
    if (destroyedOn != nullptr) *destroyedOn = CurrentThreadName();
    if (destroyed != nullptr) destroyed->store(true);
    morlane::SysDestroyEvent(idle_);
}

void RecordingEntry::Request() {
    // The check, the mark and the enqueueing share one lock, so two requests before a pass enqueue
    // the entry once.
    WriteLock lock(this);
    if (queued_) return;
    queued_ = true;
    RenderQueue::Enqueue(RenderQueue::Instance(), this);
}

void RecordingEntry::Process() {
    {
        // The mark is cleared before the work, so a request arriving during the pass enqueues the
        // entry again. The lock ends here so that the hook can block without holding up such
        // requests.
        WriteLock lock(this);
        queued_ = false;
    }
    if (log_ != nullptr) log_->Add(id_);
    if (duringPass) duringPass();
    if (requeueAfterPass.load()) {
        WriteLock lock(this);
        queued_ = true;
        RenderQueue::Enqueue(RenderQueue::Instance(), this);
    }
}

void RecordingEntry::ClearQueued() {
    queued_ = false;
    if (onClearQueued) onClearQueued();
}

std::string CurrentThreadName() {
    // Linux thread names fit in 16 bytes with their terminator; if the call fails, the zeroed
    // buffer gives an empty name.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

int ThreadsNamed(const std::string& name) {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string line;
        // A thread that ended after being listed has no readable name and is not counted.
        if (std::getline(comm, line) && line == name) ++count;
    }
    closedir(tasks);
    return count;
}

int ThreadsNamedOnceGone(const std::string& name) {
    int count = ThreadsNamed(name);
    for (int attempt = 0; count > 0 && attempt < 5000; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadsNamed(name);
    }
    return count;
}

} // namespace layout_tests
