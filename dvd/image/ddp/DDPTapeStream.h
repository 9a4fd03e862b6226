// The byte stream of a DDP master tape: the device stream over the tape drive that stops once at the
// layer break, so that the target can close the first tape and load the second.
#pragma once

#include <cstdint>

#include "dvd/platform/devices/DeviceStream.h"

class tape_device;

// Called by the tape stream when its writes reach the break position. Runs on the writing thread.
class layerBreakCallBack {
public:
    virtual ~layerBreakCallBack();
    // Ends the first layer's tape and prepares the second; the bytes before the break are written,
    // the rest follow after the call. Failures raise KV_X.
    virtual void OnLayerBreak() = 0; // 1
};

// Passes writes to the tape. A write that reaches the armed break position (0: none) is split there:
// the bytes before it are written, the callback runs (also when the write ends exactly at the
// break), then the remaining bytes are written at the break position. A KV_X of the callback ends
// the write with its code, any other exception with -19024; the bytes written count both parts.
// The tape and the callback are not owned. One thread at a time.
class ddp_tape_rt_stream : public device_rt_stream {
public:
    explicit ddp_tape_rt_stream(tape_device* tape) noexcept;
    ~ddp_tape_rt_stream() override;

    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;

    void SetBreakPosition(int64_t position) noexcept { breakPosition_ = position; }
    int64_t GetBreakPosition() const noexcept { return breakPosition_; }
    void SetBreakCallback(layerBreakCallBack* callback) noexcept { callback_ = callback; }
    layerBreakCallBack* GetBreakCallback() const noexcept { return callback_; }

private:
    int64_t breakPosition_ = 0;
    layerBreakCallBack* callback_ = nullptr;
};
