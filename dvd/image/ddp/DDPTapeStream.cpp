// The DDP master tape's byte stream with its one layer break.
#include "dvd/image/ddp/DDPTapeStream.h"

#include "dvd/platform/devices/TapeDevice.h"
#include "dvd/tree/diagnostics/KV_X.h"

layerBreakCallBack::~layerBreakCallBack() = default;

ddp_tape_rt_stream::ddp_tape_rt_stream(tape_device* tape) noexcept : device_rt_stream(tape) {}

ddp_tape_rt_stream::~ddp_tape_rt_stream() = default;

int32_t ddp_tape_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    const int64_t end = pos + int64_t(n);
    // A write that starts at the break passes unsplit. With the break at 1000, 100 bytes at 900
    // end exactly there and run the callback, and the next write at 1000 does not run it again.
    if (callback_ == nullptr || breakPosition_ == 0 || pos >= breakPosition_ || end < breakPosition_)
        return device_rt_stream::WriteAt(pos, buf, n, written);

    const uint8_t* bytes = static_cast<const uint8_t*>(buf);
    const uint32_t before = uint32_t(breakPosition_ - pos);
    uint32_t done = 0;
    if (written != nullptr) *written = 0;
    if (before > 0) {
        const int32_t result = device_rt_stream::WriteAt(pos, bytes, before, &done);
        if (written != nullptr) *written = done;
        // A failed first part returns before the callback, so the layer change is not started.
        if (result != 0) return result;
    }
    // Exceptions become result codes here, and `written` keeps the count of the first part.
    try {
        callback_->OnLayerBreak();
    } catch (const KV_X& error) {
        return error.GetError();
    } catch (...) {
        return -19024;
    }
    if (before == n) return 0;
    uint32_t after = 0;
    // The position carries on across the layer change and does not restart at 0.
    const int32_t result = device_rt_stream::WriteAt(breakPosition_, bytes + before, n - before, &after);
    if (written != nullptr) *written = done + after;
    return result;
}
