// The entry's life cycle: the environment started on a thread of its own and waited for, the host's
// function table, the image bridge through which the engine's image cache loads images from the host,
// the environment's factory and renderer, and the two-step shut-down.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "title/entry/Veskar.h"
#include "title/layout/Environment.h"

namespace CG {

// The start-up record: a manual-reset event (set once the environment's StartUp returned), the lock of
// the two bytes, the started byte and the shut-down byte. The first wait that sees the event joins the
// thread; one nobody waited for is joined when the library goes.
class StartUpState {
public:
    StartUpState() = default;
    StartUpState(const StartUpState&) = delete;
    StartUpState& operator=(const StartUpState&) = delete;
    ~StartUpState();

    // Starts the thread when it was not started; the started byte.
    uint8_t StartThreadOnce();
    // Waits without time-out for the event; true when it was set, false when no thread was started.
    bool WaitForStartUp();
    // Under the lock: whether the environment is to be shut down now (started and not yet shut
    // down); the started byte becomes the shut-down byte.
    bool TakeShutdown();
    void SignalStartedUp();

private:
    std::mutex lock_;
    uint8_t started_ = 0;
    uint8_t shutDown_ = 0;
    std::mutex eventLock_;
    std::condition_variable event_;
    bool signalled_ = false;
    std::thread thread_;
    std::once_flag joined_;
};

// The bridge between the image cache's loader calls and the host's image access. Made by CG_Startup
// with the host table of that moment, freed by CG_Shutdown.
struct ImageBridge {
    void* registration = nullptr; // the custom image manager's loader handle; null: not registered
    Lumaret::CustomImageManager* manager = nullptr;
    RequiredFunctions* host = nullptr;

    // Every image is offered to the host: 1.
    static int32_t CanLoadImage(const char* name, void* bridge);
    // 0 when the host answers 0, -1 when it answers anything else; -30 without bridge, -40 without
    // host table.
    static int32_t GetImageInfo(const char* name, int32_t* width, int32_t* height, void* bridge);
    static int32_t ReadImage(const char* name, uint8_t* pixels, int32_t stride, int32_t value1,
                             int32_t value2, int32_t width, int32_t height, void* bridge);
};

// The environment the entry drives. The deliverable binds the layout engine's export (ordinal 100 of
// Quintor, which it is linked with) on first use; a test program gives its own.
Lumaret::Global* Environment();

// The thread's body: the environment's StartUp (its result not looked at), then the event.
void StartUpThreadMain(StartUpState* state);
// Starts the thread when needed and waits for its end of start-up; false when no thread runs.
bool StartEnvironmentAndWait();
// The environment's Shutdown, once per process and only after it was started (and has finished
// starting).
void ShutdownEnvironmentOnce();

uint8_t ThreadVexilStartUp();
uint8_t SetRequiredFunctions(RequiredFunctions* functions);
int32_t Startup();
uint8_t Shutdown();

// The host table as it is now (the font and file passes read it at every call).
RequiredFunctions* CurrentRequiredFunctions();
// The bridge CG_Startup made; null before or after.
ImageBridge* CurrentImageBridge();

// The environment's layout factory and renderer, fetched on first use and kept for the process.
Lumaret::LayoutFactory* GetLayoutFactory();
Lumaret::LayoutRenderer* GetLayoutRenderer();

} // namespace CG
