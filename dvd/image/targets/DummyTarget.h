// The test output target: takes a whole image at full speed, discards it, and plays one of five
// simulated drives whose reported state changes from call to call.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/image/targets/ImageTarget.h"

class data_to_nulldev_thread;
class thread_buffered_rt_stream;
class thread_ring_rt_stream;

// The image's bytes go through GetStream into a ring of ringBytes that a drain thread empties in
// chunks of ringBytes / 2 into a scratch buffer, pausing 1 ms after each. Two threads: the build's
// thread writes, the drain reads; the ring's own locking is all the coordination.
class DummyTarget : public ImageTarget {
public:
    // The ring, the writer over it and the drain (not started). A ring or writer error throws
    // KV_X 'DVer' with its code.
    DummyTarget(const Image::ImageSink& sink, TesmarStatus* status, int32_t ringBytes);
    // Deletes the drain first, then the writer, then the ring.
    ~DummyTarget() override;

    // Slot 1: the simulated drive named by the device's "product" (exact) sets the device
    // information for call number n (0 first); an unknown product sets nothing. Every call counts.
    void UpdateTargetInfo() override;
    // Slot 2: nothing.
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Slot 3: starts the drain the first time; later calls do nothing.
    void Preroll(int32_t testMode, uint32_t speed) override;
    // Slot 8: the writer into the ring.
    rt_stream* GetStream() override;
    // Slot 9: shows "Flushing internal buffers" and waits until the drain has emptied the ring and
    // counted every byte (the status gets what is left as its total and what went as its progress). A ring
    // error throws KV_X 'DVer' with its code. The drain must have been started (Preroll), else KV_X 'KVer' 1:
    // a ring nobody empties would never drain.
    void EndImage() override;

    // Calls of UpdateTargetInfo so far.
    uint32_t GetCallCount() const noexcept { return callCount_; }
    // True once Preroll has started the drain.
    bool IsDrainStarted() const noexcept { return started_; }
    // The drain, for the bytes it has discarded.
    data_to_nulldev_thread* GetDrain() const noexcept { return drain_.get(); }

private:
    std::unique_ptr<thread_ring_rt_stream> ring_;
    std::unique_ptr<thread_buffered_rt_stream> writer_;
    std::unique_ptr<data_to_nulldev_thread> drain_;
    bool started_ = false;
    uint32_t callCount_ = 0;
};
