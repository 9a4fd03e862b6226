// The AVI exporter's threaded compression: frames the host renders ahead are compressed on worker
// threads into a few output buffers, and the writer takes the results back in frame order.
#pragma once

#include "media/exporters/VfwCompileJob.h"
#include "media/exporters/VfwCompileSettings.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace exporters {

class VfwFramePipeline {
public:
    // Compresses a rendered frame on worker `worker` into out (the buffer size given below): *size
    // bytes, *key for a key frame. Answers 0 or a compile answer.
    using Encode = std::function<int32_t(size_t worker, const QueuedFrame& frame, uint8_t* out,
                                         uint32_t* size, bool* key)>;
    using Release = std::function<void(const QueuedFrame&)>;

    // The compressed result of one frame. sourceAnswer is the render's (0 when rendered),
    // compileAnswer the compression's; bytes is valid until the result is handed back.
    struct Result {
        int32_t frame = 0;
        int32_t sourceAnswer = 0;
        int32_t compileAnswer = 0;
        int32_t repeats = 0;
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
        bool key = false;
        size_t buffer = kNoBuffer;
    };
    static constexpr size_t kNoBuffer = SIZE_MAX;
    // Output buffers: a frame is taken only together with a free one, the oldest frame first, so the
    // frame the writer waits for never waits behind later frames for a buffer.
    static constexpr size_t kBuffers = 3;

    VfwFramePipeline(size_t workers, size_t bufferBytes, Encode encode, Release release);
    ~VfwFramePipeline();
    VfwFramePipeline(const VfwFramePipeline&) = delete;
    VfwFramePipeline& operator=(const VfwFramePipeline&) = delete;

    // The frame-ready function: a rendered (or failed) frame for the workers. After the stop it is
    // released at once.
    void Ready(const QueuedFrame& frame);
    // One past the last frame the rendered frames' repeat counts cover.
    int32_t CoveredTo() const;
    // Waits for the result of `frame`; results of earlier frames (covered by a repeat) are dropped. A
    // compression that throws, or a frame that could not be queued, comes back as a failure.
    Result Take(int32_t frame);
    // Gives a result's buffer back.
    void Give(const Result& result);
    // Sets the stop flag, waits for every worker and releases the frames still queued. Also run by
    // the destructor.
    void Stop();

private:
    void Work(size_t worker);

    const Encode encode_;
    const Release release_;
    mutable std::mutex lock_;
    std::condition_variable work_; // a rendered frame with a free buffer, or the stop
    std::condition_variable done_; // a result
    std::deque<QueuedFrame> rendered_;
    std::vector<size_t> free_;
    std::deque<Result> results_;
    std::vector<std::vector<uint8_t>> buffers_;
    int32_t coveredTo_ = INT32_MIN;
    bool lost_ = false; // a frame the host handed over could not be queued
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

} // namespace exporters
