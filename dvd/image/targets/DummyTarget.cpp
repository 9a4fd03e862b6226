// The test output target and its simulated drives.
#include "dvd/image/targets/DummyTarget.h"

#include <string>

#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/io/ThreadedStreams.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

namespace {

// Milliseconds the drain pauses after each chunk.
constexpr int32_t kDummyDrainPauseMs = 1;

// The values of one call of a simulated drive.
void SetDeviceStates(Image::DeviceInfo& device, uint32_t deviceState, uint32_t mediaState, uint32_t media) {
    // Takes plain numbers so that callers can choose them with a conditional; the casts check no
    // range.
    device.SetDeviceState(static_cast<Image::device_state>(deviceState));
    device.SetMediaState(static_cast<Image::media_state>(mediaState));
    device.SetMedia(static_cast<block_device::targetMedia>(media));
}

// Empties the speed list and adds one record per speed.
template <size_t N> void SetSpeeds(Image::DeviceInfo& device, const uint32_t (&speeds)[N]) {
    Image::SupportedSpeedsEditorArray list = device.GetSupportedSpeeds();
    // Cleared first, so the list ends up with exactly the given speeds, in their order.
    list.Clear();
    for (uint32_t speed : speeds) list.Append().SetSpeed(speed);
}

} // namespace

DummyTarget::DummyTarget(const Image::ImageSink& sink, TesmarStatus* status, int32_t ringBytes)
    : ImageTarget(sink, status) {
    // A ring of 1,048,576 bytes gives halves of 524,288. The ring is built first because the
    // writer and the drain both take its bare pointer, and each error is checked before the next
    // object is built on top.
    const int32_t half = ringBytes / 2;
    ring_ = std::make_unique<thread_ring_rt_stream>(ringBytes, half, half);
    if (const int32_t error = ring_->GetError()) throw KV_X(kDomainDVD, error);
    writer_ = std::make_unique<thread_buffered_rt_stream>(0, ringBytes, ring_.get());
    if (const int32_t error = writer_->GetError()) throw KV_X(kDomainDVD, error);
    drain_ = std::make_unique<data_to_nulldev_thread>(ring_.get(), kDummyDrainPauseMs, half);
}

DummyTarget::~DummyTarget() {
    // The drain and the writer hold the ring's bare address, so both must be gone before the ring
    // is.
    drain_.reset();
    writer_.reset();
    ring_.reset();
}

void DummyTarget::UpdateTargetInfo() {
    Image::DeviceInfo device;
    GetSink().GetDevice(device);
    const std::string product = device.GetProduct();
    // Taken before the increment at the end, so the whole call works with one number.
    const uint32_t n = callCount_;
    if (product == "Dummy Tape Device1") {
        // Set on the first call only; later calls change just the protection and the states.
        if (n == 0) {
            device.SetDeviceSupportsMaster(true);
            device.SetHasTestMode(false);
            device.SetIsErasable(false);
        }
        device.SetIsWriteProtected(n % 2 == 1);
        // Calls 0, 5, 10 report a loaded drive (5, 12, 12), the others 2, 0, 0. Protection follows
        // odd numbers, so call 0 is loaded and writable, call 5 loaded but protected.
        const bool fifth = n % 5 == 0;
        SetDeviceStates(device, fifth ? 5 : 2, fifth ? 12 : 0, fifth ? 12 : 0);
    } else if (product == "Dummy Tape Device2") {
        device.SetDeviceSupportsMaster(true);
        device.SetHasTestMode(false);
        device.SetIsErasable(false);
        // Protection is off on calls 0, 3, 6 and the drive is loaded on even calls: 0 and 6 are
        // loaded and writable, 2 and 4 loaded but protected.
        device.SetIsWriteProtected(n % 3 != 0);
        const bool even = n % 2 == 0;
        SetDeviceStates(device, even ? 5 : 2, even ? 12 : 0, even ? 12 : 0);
    } else if (product == "Dummy DVD-RW Device1") {
        if (n == 0) SetSpeeds(device, {1u});
        device.SetHasTestMode(true);
        device.SetIsErasable(false);
        device.SetDeviceSupportsMaster(true);
        // The same rhythm of five as the first tape drive, but a loaded call reports media 2.
        const bool fifth = n % 5 == 0;
        SetDeviceStates(device, fifth ? 5 : 2, fifth ? 12 : 0, fifth ? 2 : 0);
    } else if (product == "Dummy CD-R Device1") {
        if (n == 0) {
            device.SetHasTestMode(true);
            device.SetIsErasable(false);
            SetSpeeds(device, {1u, 2u, 4u, 6u, 8u});
        }
        // Even calls give 5, 12, 8 and odd calls 6, 7, 0, so two calls in a row never agree.
        const bool even = n % 2 == 0;
        SetDeviceStates(device, even ? 5 : 6, even ? 12 : 7, even ? 8 : 0);
    } else if (product == "Dummy CD-RW Device1") {
        if (n == 0) {
            device.SetHasTestMode(false);
            device.SetIsErasable(true);
            SetSpeeds(device, {2u, 6u, 10u});
        }
        // Calls 0, 4, 8 give 5, 12, 9; the three calls between them give 4, 8, 0.
        const bool fourth = n % 4 == 0;
        SetDeviceStates(device, fourth ? 5 : 4, fourth ? 12 : 8, fourth ? 9 : 0);
    }
    ++callCount_;
}

// The sizes are not needed: the ring and its chunks were fixed in the constructor.
void DummyTarget::BeginImage(int64_t, int64_t, int32_t) {}

void DummyTarget::Preroll(int32_t, uint32_t) {
    // Keeps a repeated Preroll from resuming the drain thread twice.
    if (started_) return;
    drain_->Resume();
    started_ = true;
}

rt_stream* DummyTarget::GetStream() {
    // Stays owned by the target; the pointer is good only while the target lives.
    return writer_.get();
}

void DummyTarget::EndImage() {
    if (!started_) ThrowKVErr(kErrOutOfMemory);
    // Shown before the calls below, which block until the drain has caught up.
    SetMessage(targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages,
                                    targetmessages::kFlushingInternalBuffers));
    if (const int32_t error = ring_->Drain(GetStatusObject())) throw KV_X(kDomainDVD, error);
    // The ring is empty once the drain has read its last bytes, a moment before it counts them: the
    // image has ended when every byte the ring took is counted.
    drain_->WaitForTotal(ring_->GetWritePos());
}
