// Worker threads over the queue of rendered frames, the free output buffers and the results.
#include "media/exporters/VfwFramePipeline.h"

#include <algorithm>
#include <new>
#include <utility>

namespace exporters {

VfwFramePipeline::VfwFramePipeline(size_t workers, size_t bufferBytes, Encode encode, Release release)
    : encode_(std::move(encode)), release_(std::move(release)) {
    buffers_.assign(kBuffers, std::vector<uint8_t>(bufferBytes));
    // Pushed in descending order because workers take from the back, so buffer 0 is used first.
    for (size_t n = 0; n < kBuffers; ++n) free_.push_back(kBuffers - 1 - n);
    workers_.reserve(workers);
    try {
        for (size_t n = 0; n < workers; ++n) workers_.emplace_back([this, n] { Work(n); });
    } catch (...) {
        // The destructor does not run for a constructor that throws, and destroying a joinable
        // thread ends the process, so the workers already started are joined here.
        Stop();
        throw;
    }
}

VfwFramePipeline::~VfwFramePipeline() {
    Stop();
}

// A frame with answer 0 is owed one release, made here, by the worker that compressed it, or by
// Stop. Frames with another answer are never released.
void VfwFramePipeline::Ready(const QueuedFrame& frame) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!stop_.load()) {
            try {
                rendered_.push_back(frame);
            } catch (const std::bad_alloc&) {
                // The host's thread gets nothing thrown at it; the writer learns that a frame is lost.
                lost_ = true;
                done_.notify_all();
                if (frame.answer == 0) release_(frame);
                return;
            }
            if (frame.answer == 0)
                coveredTo_ = std::max(coveredTo_, frame.frame + std::max(frame.repeats, 0) + 1);
            work_.notify_one();
            return;
        }
    }
    if (frame.answer == 0) release_(frame);
}

int32_t VfwFramePipeline::CoveredTo() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return coveredTo_;
}

// The lock is held except while compressing and releasing. Taking the front frame and a buffer
// under one hold is what gives the oldest frame the next free buffer.
void VfwFramePipeline::Work(size_t worker) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        // A failed render needs no buffer: its answer goes straight to the writer.
        work_.wait(hold, [this] {
            return stop_.load() || (!rendered_.empty() && (rendered_.front().answer != 0 || !free_.empty()));
        });
        if (stop_.load()) return;
        const QueuedFrame frame = rendered_.front();
        rendered_.pop_front();
        Result result;
        result.frame = frame.frame;
        result.sourceAnswer = frame.answer;
        result.repeats = frame.repeats;
        if (frame.answer == 0) {
            result.buffer = free_.back();
            free_.pop_back();
            uint8_t* out = buffers_[result.buffer].data();
            // Compression runs unlocked so that other workers, Ready and Take can go on; the
            // buffer is off the free list, so no other worker writes to it.
            hold.unlock();
            // Nothing may leave the worker: a compression that throws fails its frame.
            try {
                result.compileAnswer = encode_(worker, frame, out, &result.size, &result.key);
            } catch (const std::bad_alloc&) {
                result.compileAnswer = kCompileNoMemory;
            } catch (...) {
                result.compileAnswer = kCompileCompressorFailed;
            }
            result.bytes = out;
            hold.lock();
        }
        // The result goes to the writer before the frame goes back to the host.
        results_.push_back(result);
        done_.notify_all();
        if (frame.answer == 0) {
            hold.unlock();
            release_(frame);
            hold.lock();
        }
    }
}

// Several workers can finish out of order, so later results stay listed until asked for. Frames
// must be asked for in rising order, since earlier results are discarded, and only once handed
// over or on their way: the wait ends only with a result or a lost frame. The caller keeps the
// buffer until Give.
VfwFramePipeline::Result VfwFramePipeline::Take(int32_t frame) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        for (auto at = results_.begin(); at != results_.end();) {
            if (at->frame == frame) {
                const Result result = *at;
                results_.erase(at);
                return result;
            }
            if (at->frame < frame) {
                // Dropped results must free their buffers: if frames 5, 6 and 7 held all three
                // while 8 was wanted, no worker could start on 8.
                if (at->buffer != kNoBuffer) free_.push_back(at->buffer);
                at = results_.erase(at);
                work_.notify_all();
            } else {
                ++at;
            }
        }
        // Checked after the scan, so a finished result is still delivered. The flag is never
        // cleared.
        if (lost_) {
            Result failed;
            failed.frame = frame;
            failed.compileAnswer = kCompileNoMemory;
            return failed;
        }
        done_.wait(hold);
    }
}

// Call once per result; a second call would list the buffer twice and let two frames share it.
void VfwFramePipeline::Give(const Result& result) {
    if (result.buffer == kNoBuffer) return;
    const std::lock_guard<std::mutex> hold(lock_);
    free_.push_back(result.buffer);
    work_.notify_one();
}

void VfwFramePipeline::Stop() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        // Set under the lock, so a worker about to wait cannot miss the wake-up.
        stop_.store(true);
        work_.notify_all();
    }
    // Joined without the lock, which workers need in order to finish. A second Stop finds no
    // workers and an empty queue.
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
    workers_.clear();
    std::deque<QueuedFrame> left;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        left.swap(rendered_);
    }
    for (const QueuedFrame& frame : left)
        if (frame.answer == 0) release_(frame);
}

} // namespace exporters
