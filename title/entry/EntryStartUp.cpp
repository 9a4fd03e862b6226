// The entry's start-up thread, host table, image bridge and shut-down.
#include "title/entry/EntryStartUp.h"

#include <new>

#include "title/entry/TitleCaches.h"

namespace CG {

namespace {

StartUpState& State() {
    static StartUpState state;
    return state;
}

// Set once CG_Startup has run, until the first CG_Shutdown after it (never above 1).
int32_t startUpCount = 0;
RequiredFunctions* hostTable = nullptr;
ImageBridge* bridge = nullptr;

} // namespace

StartUpState::~StartUpState() {
    // A thread nobody waited for is joined before the library goes.
    if (thread_.joinable()) thread_.join();
}

uint8_t StartUpState::StartThreadOnce() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (started_ == 0) {
        try {
            thread_ = std::thread(StartUpThreadMain, this);
            started_ = 1;
        } catch (const std::system_error&) {
            started_ = 0; // no thread: the byte stays 0
        }
    }
    return started_;
}

bool StartUpState::WaitForStartUp() {
    if (StartThreadOnce() != 1) return false;
    {
        std::unique_lock<std::mutex> hold(eventLock_);
        event_.wait(hold, [this] { return signalled_; });
    }
    // The thread ends right after the event: the first waiter joins it.
    std::call_once(joined_, [this] { thread_.join(); });
    return true;
}

bool StartUpState::TakeShutdown() {
    const std::lock_guard<std::mutex> hold(lock_);
    const bool now = started_ == 1 && shutDown_ == 0;
    shutDown_ = started_;
    return now;
}

void StartUpState::SignalStartedUp() {
    {
        const std::lock_guard<std::mutex> hold(eventLock_);
        signalled_ = true;
    }
    event_.notify_all();
}

// The thread keeps its normal priority: on this system the threads it starts (the engine's workers)
// would take over a lowered one for good.
void StartUpThreadMain(StartUpState* state) {
    if (Lumaret::Global* const environment = Environment()) environment->StartUp();
    state->SignalStartedUp();
}

bool StartEnvironmentAndWait() {
    return State().WaitForStartUp();
}

void ShutdownEnvironmentOnce() {
    if (!State().TakeShutdown()) return;
    static_cast<void>(StartEnvironmentAndWait()); // starts nothing: waits for the start-up to finish
    if (Lumaret::Global* const environment = Environment()) environment->Shutdown();
}

uint8_t ThreadVexilStartUp() {
    return State().StartThreadOnce();
}

uint8_t SetRequiredFunctions(RequiredFunctions* functions) {
    hostTable = functions;
    return 1;
}

int32_t Startup() {
    static_cast<void>(StartEnvironmentAndWait());
    if (startUpCount != 0) return 1;
    static_cast<void>(CreateCaches());
    startUpCount = 1;
    auto* const made = new (std::nothrow) ImageBridge;
    if (made == nullptr) return 1;
    made->host = hostTable;
    bridge = made;
    Lumaret::Global* const environment = Environment();
    Lumaret::CustomImageManager* const manager =
        environment != nullptr ? environment->GetCustomImageManager() : nullptr;
    if (manager != nullptr) {
        void* const registration = manager->RegisterImageLoader(
            &ImageBridge::CanLoadImage, &ImageBridge::GetImageInfo, &ImageBridge::ReadImage, made);
        if (registration != nullptr) {
            made->registration = registration;
            made->manager = manager;
        }
    }
    return 1;
}

uint8_t Shutdown() {
    if (startUpCount == 0) {
        ShutdownEnvironmentOnce();
        return 0;
    }
    startUpCount = 0;
    if (bridge != nullptr) {
        if (bridge->manager != nullptr && bridge->registration != nullptr &&
            bridge->manager->UnregisterImageLoader(bridge->registration) == 0) {
            bridge->registration = nullptr;
            bridge->manager = nullptr;
        }
        delete bridge; // freed whether the unregistration succeeded or not
        bridge = nullptr;
    }
    hostTable = nullptr;
    FreeCaches();
    return 1;
}

RequiredFunctions* CurrentRequiredFunctions() {
    return hostTable;
}

ImageBridge* CurrentImageBridge() {
    return bridge;
}

int32_t ImageBridge::CanLoadImage(const char*, void*) {
    return 1;
}

namespace {

// The image cache takes only 0 as success: a host 0 stays 0, anything else is a failure.
int32_t HostAnswer(uint8_t answer) {
    return answer == 0 ? 0 : -1;
}

} // namespace

int32_t ImageBridge::GetImageInfo(const char* name, int32_t* width, int32_t* height, void* user) {
    const auto* const self = static_cast<const ImageBridge*>(user);
    if (self == nullptr) return kBadArgument;
    if (self->host == nullptr) return kNoHostFunction;
    return HostAnswer(static_cast<HostImageAccess*>(self->host)->GetImageInfo(name, width, height));
}

int32_t ImageBridge::ReadImage(const char* name, uint8_t* pixels, int32_t stride, int32_t value1,
                               int32_t value2, int32_t width, int32_t height, void* user) {
    const auto* const self = static_cast<const ImageBridge*>(user);
    if (self == nullptr) return kBadArgument;
    if (self->host == nullptr) return kNoHostFunction;
    return HostAnswer(static_cast<HostImageAccess*>(self->host)
                          ->ReadImage(name, pixels, stride, value1, value2, width, height));
}

Lumaret::LayoutFactory* GetLayoutFactory() {
    static Lumaret::LayoutFactory* const factory =
        Environment() != nullptr ? Environment()->GetLayoutFactory() : nullptr;
    return factory;
}

Lumaret::LayoutRenderer* GetLayoutRenderer() {
    static Lumaret::LayoutRenderer* const renderer =
        Environment() != nullptr ? Environment()->GetLayoutRenderer() : nullptr;
    return renderer;
}

} // namespace CG
