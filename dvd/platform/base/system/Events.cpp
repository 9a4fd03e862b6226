// Events and binary semaphores over the kernel stand-in's event objects.
#include "dvd/platform/base/system/Events.h"

#include "outside/win32/Threads.h"
#include "outside/win32/files/Kernel.h"

WinEvent::WinEvent(bool manualReset, bool initiallySignalled, const char* /*name*/)
    : handle_(win32::CreateEvent(manualReset, initiallySignalled)) {}

WinEvent::~WinEvent() {
    if (handle_ != nullptr && handle_ != win32::kInvalidHandleValue) win32::CloseHandle(handle_);
}

void WinEvent::Set() {
    if (handle_ != nullptr) win32::SetEvent(handle_);
}

void WinEvent::Reset() {
    if (handle_ != nullptr) win32::ResetEvent(handle_);
}

bool WinEvent::Wait(uint32_t milliseconds) {
    if (handle_ == nullptr) return false;
    return win32::WaitForSingleObject(handle_, milliseconds) == win32::kWaitObject0;
}

WinBinarySemaphore::WinBinarySemaphore() : event_(false, false, nullptr) {}

WinBinarySemaphore::~WinBinarySemaphore() = default;

void WinBinarySemaphore::Reset() {
    event_.Reset();
}

void WinBinarySemaphore::Signal() {
    event_.Set();
}

int32_t WinBinarySemaphore::Wait(uint32_t milliseconds) {
    const uint32_t limit = milliseconds == kWaitForever ? win32::kInfinite : milliseconds;
    return event_.Wait(limit) ? 0 : -1;
}
