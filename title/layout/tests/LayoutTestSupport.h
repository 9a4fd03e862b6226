// What the layout engine's tests share: a render-queue entry that records its passes, the kernel
// names of this process's threads, a latch, and the tables of tests' data folders.
#pragma once

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/layout/RenderQueue.h"

namespace layout_tests {

// A manual-reset event that one thread opens for the others.
class Latch {
public:
    Latch() : event_(morlane::SysCreateEvent(1, 0, nullptr)) {}
    ~Latch() { morlane::SysDestroyEvent(event_); }
    Latch(const Latch&) = delete;
    Latch& operator=(const Latch&) = delete;
    void Open() { morlane::SysSetEvent(event_); }
    void Wait() { morlane::SysWaitForObject(event_, morlane::kSysNoTimeLimit); }

private:
    const morlane::SysHandle event_;
};

// The passes of every recording entry, in the order the worker ran them.
class PassLog {
public:
    void Add(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        ids_.push_back(id);
    }
    std::vector<int> Ids() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ids_;
    }

private:
    std::mutex mutex_;
    std::vector<int> ids_;
};

// A render-queue entry as the queue sees one: a request enqueues it unless it is queued already; a
// pass clears the mark, runs the hook (which may wait on a latch) and enqueues the entry again when
// asked to (requests that came during the pass). Its destructor records the thread it runs on.
class RecordingEntry : public QueuedRender, public Lumaret::Implementation::MutexThreadSafe {
public:
    RecordingEntry(PassLog* log, int id)
        : log_(log), id_(id), idle_(morlane::SysCreateEvent(1, 1, nullptr)) {}
    ~RecordingEntry() override;

    void AddRects(const Lumaret::Box*, const Lumaret::Box*) override { Request(); }
    void RenderAll() override { Request(); }
    void AddChanges(const Lumaret::ChangedObject*, const Lumaret::ChangedObject*) override { Request(); }
    void MarkLayoutReplaced() override {}
    morlane::SysHandle GetIdleEvent() override { return idle_; }
    void Process() override;
    void ClearQueued() override;

    // Runs inside each pass, after the pass is logged.
    std::function<void()> duringPass;
    // Runs in ClearQueued (under the entry's and the queue's locks).
    std::function<void()> onClearQueued;
    // Each pass ends by enqueueing the entry again, as a pass does when requests came meanwhile.
    std::atomic<bool> requeueAfterPass{false};
    // Where the destructor writes the kernel name of its thread (may be null).
    std::string* destroyedOn = nullptr;
    std::atomic<bool>* destroyed = nullptr;

private:
    void Request();

    PassLog* const log_;
    const int id_;
    const morlane::SysHandle idle_;
    bool queued_ = false; // under the entry's lock
};

// Waits until every deferred task queued before the call has run.
void DrainDeferredTasks();

// The kernel name of the calling thread.
std::string CurrentThreadName();
// How many threads of this process the kernel shows under the name.
int ThreadsNamed(const std::string& name);
// The same count once every thread of the name has gone: a thread joined a moment ago may still be
// listed while the kernel ends it, so the count is taken again (for up to about five seconds) while any
// is listed. A thread that is still running is counted as ThreadsNamed counts it.
int ThreadsNamedOnceGone(const std::string& name);

// The rows of a tab-separated table below the source folder (comment lines and empty lines skipped),
// each as its cells; none when the file cannot be opened.
inline std::vector<std::vector<std::string>> ReadTableRows(const std::string& path) {
    std::ifstream file(std::string(CORVANE_SOURCE_DIR) + "/" + path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream in(line);
        std::string cell;
        while (std::getline(in, cell, '\t')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

} // namespace layout_tests
