// An output queue of the filter-writing base classes: samples handed to an output pin are delivered
// downstream by a thread of the queue, so that a slow downstream filter holds back only this output.
#pragma once

#include "outside/dshow/FilterBase.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace dshow {

class COutputQueue {
public:
    // Delivers through pin (an output pin of the caller's filter) until destroyed.
    explicit COutputQueue(BasePin& pin);
    COutputQueue(const COutputQueue&) = delete;
    COutputQueue& operator=(const COutputQueue&) = delete;
    // Ends the thread; samples still waiting are dropped.
    ~COutputQueue();

    // Queues the sample; its holder must keep its bytes alive (one is made from a copy when it has
    // none). S_OK, or the error of the last delivery that failed.
    HRESULT Receive(const StreamSample& sample);
    // Queues the end of the stream behind the samples.
    void EndOfStream();
    // Drops the samples waiting (a flush).
    void Flush();
    // Samples queued and not yet taken by the thread.
    int32_t Waiting() const;

private:
    struct Item {
        StreamSample sample;
        bool end = false;
    };
    void Run();

    BasePin& pin_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    bool quit_ = false;
    HRESULT lastError_ = 0;
    std::thread thread_;
};

// A holder over a copy of the sample's bytes, pointing the sample at the copy; nothing when it has one.
void HoldCopy(StreamSample& sample);

} // namespace dshow
