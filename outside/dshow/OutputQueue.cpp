// Output queues: one delivery thread per queue.
#include "outside/dshow/OutputQueue.h"

#include <vector>

namespace dshow {

// Decouples callers from delivery: Receive and EndOfStream append to one list, and a single thread
// takes items off in order and passes them to the pin. A sample without a holder is first given
// its own copy of the bytes, so the caller may reuse its buffer at once. The mutex guards the
// list, the quit flag and the last error.
void HoldCopy(StreamSample& sample) {
    if (sample.holder) return;
    auto copy = std::make_shared<std::vector<uint8_t>>();
    if (sample.data != nullptr && sample.size > 0) copy->assign(sample.data, sample.data + sample.size);
    sample.data = copy->data();
    sample.holder = std::move(copy);
}

// The thread is the last member declared, so the mutex, list and flags exist before Run uses them.
COutputQueue::COutputQueue(BasePin& pin) : pin_(pin), thread_([this] { Run(); }) {}

COutputQueue::~COutputQueue() {
    {
        std::lock_guard hold(mutex_);
        quit_ = true;
        items_.clear();
    }
    changed_.notify_all();
    // Waits for a delivery in progress to finish.
    thread_.join();
}

HRESULT COutputQueue::Receive(const StreamSample& sample) {
    Item item{sample};
    HoldCopy(item.sample);
    std::lock_guard hold(mutex_);
    items_.push_back(std::move(item));
    changed_.notify_all();
    return lastError_;
}

void COutputQueue::EndOfStream() {
    std::lock_guard hold(mutex_);
    items_.push_back(Item{StreamSample{}, true});
    changed_.notify_all();
}

void COutputQueue::Flush() {
    std::lock_guard hold(mutex_);
    // An end of stream still queued is dropped too; an item the thread has already taken is not.
    items_.clear();
}

int32_t COutputQueue::Waiting() const {
    std::lock_guard hold(mutex_);
    return int32_t(items_.size());
}

void COutputQueue::Run() {
    std::unique_lock hold(mutex_);
    for (;;) {
        changed_.wait(hold, [this] { return quit_ || !items_.empty(); });
        if (quit_) return;
        Item item = std::move(items_.front());
        items_.pop_front();
        // Delivery runs unlocked, so a slow pin does not block Receive or Flush.
        hold.unlock();
        if (item.end) {
            pin_.DeliverEndOfStream();
        } else {
            const HRESULT delivered = pin_.Deliver(item.sample);
            item.sample.holder.reset(); // before the next wait: downstream holds its own copy
            hold.lock();
            // A later success does not reset the error.
            if (com::Failed(delivered)) lastError_ = delivered;
            continue;
        }
        hold.lock();
    }
}

} // namespace dshow
