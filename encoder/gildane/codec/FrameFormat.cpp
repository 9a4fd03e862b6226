// The preview frame format object and its delivery threads.
#include "encoder/gildane/codec/FrameFormat.h"

#include "encoder/gildane/plugin/CountedLock.h"
#include "encoder/gildane/plugin/PluginMemory.h"
#include "outside/vivezudadev/EncoderLibrary.h"

namespace gildane {

using namespace Tondrel;
namespace vz = vivezudadev;

namespace {

// Holds the preview format and hands each finished picture to the client's callback on a thread of
// its own. WriteSample passes a picture to StartDelivery, whose thread polls the picture's status
// until the encoder is done, calls back if the picture is valid, then frees it. Two locks divide
// the state: lock_ guards the format and callback fields, deliveriesLock_ the thread list. Ended
// threads are joined at the next delivery, the rest in WaitForDeliveries, which the destructor
// also calls.
struct PixelFormat {
    uint32_t colourSpace;
    uint32_t fourcc;
};
// Searched by code in SetColourSpace and by pixel format in GetColourSpace, so each value may
// stand in one row only.
constexpr PixelFormat kPixelFormats[] = {
    {kColourBgr24, vz::FourCC("BGR3")},
    {kColourBgra32, vz::FourCC("BGR4")},
    {kColourI420, vz::FourCC("I420")},
    {kColourYv12, vz::FourCC("YV12")},
};

void FreePicture(vz::PreviewPicture* picture) {
    if (picture == nullptr) return;
    FreeBuffer(picture->bytes);
    FreeObject(picture);
}

// The body of one delivery thread; ended is set as its last step.
void Deliver(vz::PreviewPicture* picture, PreviewCallback callback, uintptr_t value,
             std::chrono::milliseconds poll, std::atomic<bool>* ended) {
    if (picture != nullptr && callback != nullptr) {
        // The wait has no time limit: it ends only because WriteSample sets the done bit itself
        // when the encoder has not.
        while ((picture->status.load(std::memory_order_acquire) & vz::kPreviewDone) == 0)
            std::this_thread::sleep_for(poll);
        if ((picture->status.load(std::memory_order_acquire) & vz::kPreviewValid) != 0) {
            const uint64_t perPixel = picture->fourcc == vz::FourCC("BGR3") ? 3 : 4;
            // 720 x 576 in BGR3 gives 3 x 720 x 576 = 1,244,160 bytes. The buffer is freed once
            // the callback returns, so the callback must copy what it wants to keep.
            const uint64_t count = perPixel * picture->width * picture->height;
            callback(1, picture->bytes, uint32_t(count), value);
        }
    }
    FreePicture(picture);
    ended->store(true, std::memory_order_release);
}

} // namespace

CFrameFormat* CFrameFormat::Create(IVServicesManager* services) {
    try {
        return NewObject<CFrameFormat>(services);
    } catch (...) {
        return nullptr;
    }
}

CFrameFormat::CFrameFormat(IVServicesManager* services) : services_(services), fourcc_(vz::FourCC("BGR4")) {
    if (services_ != nullptr) services_->AddRef();
}

CFrameFormat::~CFrameFormat() {
    WaitForDeliveries();
    if (services_ != nullptr) services_->Release();
}

void CFrameFormat::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CFrameFormat::QueryInterface(const _VGUID& iid, void** out) {
    return AnswerInterface(static_cast<IVFrameFormat*>(this), kIID_IVFrameFormat, iid, out);
}

uint32_t CFrameFormat::AddRef() {
    return AddReference(references_, lock_, &lockDepth_);
}

uint32_t CFrameFormat::Release() {
    return DropReference(this, references_, lock_, &lockDepth_);
}

VResult CFrameFormat::GetFrameSize(uint32_t* width, uint32_t* height) {
    if (width == nullptr || height == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    *width = width_;
    *height = height_;
    return kVOk;
}

VResult CFrameFormat::SetFrameSize(uint32_t width, uint32_t height) {
    CountedLockGuard guard(lock_, &lockDepth_);
    width_ = width;
    height_ = height;
    return kVOk;
}

VResult CFrameFormat::GetColourSpace(uint32_t* code) {
    if (code == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    // Leaves the caller's value alone when no row matches, which is why WriteSample sets its
    // variable to 0 first.
    for (const PixelFormat& format : kPixelFormats)
        if (format.fourcc == fourcc_) *code = format.colourSpace;
    return kVOk;
}

VResult CFrameFormat::SetColourSpace(uint32_t code) {
    CountedLockGuard guard(lock_, &lockDepth_);
    for (const PixelFormat& format : kPixelFormats) {
        if (format.colourSpace != code) continue;
        fourcc_ = format.fourcc;
        return kVOk;
    }
    // An unknown code keeps the format set before.
    return kVErrNotFound;
}

VResult CFrameFormat::IsOptionSupported(uint32_t option, uint32_t, uint8_t* supported, uint32_t) {
    if (supported == nullptr) return kVErrNullPointer;
    if (option > 1) return kVNotSupported;
    *supported = 1;
    return kVOk;
}

// A null callback turns previews off. Deliveries already started keep the callback and value they
// were given.
VResult CFrameFormat::SetPreviewCallback(PreviewCallback callback, uintptr_t value) {
    CountedLockGuard guard(lock_, &lockDepth_);
    callback_ = callback;
    callbackValue_ = value;
    return kVOk;
}

uint32_t CFrameFormat::FourCC() {
    CountedLockGuard guard(lock_, &lockDepth_);
    return fourcc_;
}

PreviewCallback CFrameFormat::Callback() {
    CountedLockGuard guard(lock_, &lockDepth_);
    return callback_;
}

void CFrameFormat::StartDelivery(vz::PreviewPicture* picture) {
    PreviewCallback callback = nullptr;
    uintptr_t value = 0;
    {
        // Callback and value are copied under one lock, so they belong together, and lock_ is
        // released before deliveriesLock_ is taken. The callback may have been cleared since
        // WriteSample looked, hence the test that follows.
        CountedLockGuard guard(lock_, &lockDepth_);
        callback = callback_;
        value = callbackValue_;
    }
    if (picture == nullptr || callback == nullptr) {
        FreePicture(picture);
        return;
    }
    std::lock_guard<std::mutex> guard(deliveriesLock_);
    JoinDeliveries(false);
    try {
        // The flag lives on the heap so that its address holds for the thread while the Delivery
        // is moved about in the vector.
        Delivery delivery{std::thread(), std::make_unique<std::atomic<bool>>(false)};
        // Room is made before the thread starts. If push_back had to grow and threw afterwards, a
        // joinable thread would be destroyed, which ends the process.
        deliveries_.reserve(deliveries_.size() + 1);
        delivery.thread =
            std::thread(&Deliver, picture, callback, value, pollInterval_, delivery.ended.get());
        deliveries_.push_back(std::move(delivery));
    } catch (...) {
        FreePicture(picture);
    }
}

// Needs deliveriesLock_ held. Joins ended threads, or all of them with every, and closes the gaps
// in order: if the first of three has ended, the others move to slots 0 and 1 and the list shrinks
// to 2.
void CFrameFormat::JoinDeliveries(bool every) {
    size_t kept = 0;
    for (size_t i = 0; i < deliveries_.size(); ++i) {
        Delivery& delivery = deliveries_[i];
        if (every || delivery.ended->load(std::memory_order_acquire)) {
            delivery.thread.join();
        } else {
            // A joinable thread must not be assigned over, itself included.
            if (kept != i) deliveries_[kept] = std::move(delivery);
            ++kept;
        }
    }
    deliveries_.resize(kept);
}

// Blocks until each callback has returned, so it must not be called from inside one: a thread
// cannot join itself.
void CFrameFormat::WaitForDeliveries() {
    std::lock_guard<std::mutex> guard(deliveriesLock_);
    JoinDeliveries(true);
}

} // namespace gildane
