// Clock, semaphores, processor count, rectangle placement, beep, modifier and mouse queries, and the
// one-time QuickTime start of the frame.
#include "foundation/frame/System.h"

#include "foundation/frame/Internal.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Services.h"
#include "outside/quicktime/Startup.h"
#include "outside/win32/Clock.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Version.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

constexpr int32_t kParameterError = -50;
constexpr int kPerformanceCounter = 1;
constexpr int kTickCount = 2;

// Decided once by the first reader, whatever its thread.
std::unique_ptr<std::once_flag> g_clockOnce = std::make_unique<std::once_flag>();
int g_clockMode = 0;
double g_secondsPerCount = 0;
int32_t g_qtStarted = 0;

void DecideClockMode() {
    g_clockMode = kTickCount;
    const elvast::FrameServices& services = elvast::Services();
    const int32_t alternative = services.getRequiredProfileInt != nullptr
                                    ? services.getRequiredProfileInt("UseAltPreviewTimingMode", 0)
                                    : 0;
    if (alternative != 0) return;
    int64_t frequency = 0;
    if (win32::QueryPerformanceFrequency(&frequency) && frequency > 0) {
        g_secondsPerCount = 1.0 / static_cast<double>(frequency);
        g_clockMode = kPerformanceCounter;
    }
}

double TickSeconds() {
    return static_cast<double>(win32::timeGetTime()) * 0.001;
}

win32::Semaphore* SemaphoreOf(U_Semaphore* semaphore) {
    return semaphore != nullptr ? static_cast<win32::Semaphore*>(*semaphore) : nullptr;
}

Rect MainScreen() {
    Rect bounds{0, 0, 0, 0};
    const elvast::FrameServices& services = elvast::Services();
    if (services.getMainScreenBounds != nullptr) services.getMainScreenBounds(&bounds);
    return bounds;
}

} // namespace

void elvast::ResetClockForTesting() {
    g_clockOnce = std::make_unique<std::once_flag>();
    g_clockMode = 0;
}

ELVAST_C int32_t U_SecondsSinceBoot(double* seconds) {
    std::call_once(*g_clockOnce, DecideClockMode);
    double value = 0;
    int64_t count = 0;
    if (g_clockMode == kPerformanceCounter && win32::QueryPerformanceCounter(&count))
        value = static_cast<double>(count) * g_secondsPerCount;
    else
        value = TickSeconds();
    if (seconds != nullptr) *seconds = value;
    return 0;
}

ELVAST_C int32_t U_MillisecondsSinceBoot(int64_t* milliseconds) {
    double seconds = 0;
    const int32_t result = U_SecondsSinceBoot(&seconds);
    if (milliseconds != nullptr) *milliseconds = static_cast<int64_t>(seconds * 1000.0);
    return result;
}

ELVAST_C int32_t U_NewSemaphore(int32_t initial, int32_t maximum, U_Semaphore* semaphore) {
    if (semaphore == nullptr) return kParameterError;
    *semaphore = win32::CreateSemaphore(initial, maximum).release();
    if (*semaphore != nullptr) return 0;
    Up_ReportErrString(0x170029, 8, "creating semaphore failed.");
    return kParameterError;
}

ELVAST_C int32_t U_DisposeSemaphore(U_Semaphore* semaphore) {
    if (semaphore == nullptr) return 0;
    delete SemaphoreOf(semaphore);
    *semaphore = nullptr;
    return 0;
}

ELVAST_C int32_t U_UnacquireSemaphore(U_Semaphore* semaphore) {
    win32::Semaphore* platform = SemaphoreOf(semaphore);
    if (platform == nullptr) return kParameterError;
    if (platform->Release(1, nullptr)) return 0;
    const uint32_t error = win32::GetLastError();
    const elvast::FrameServices& services = elvast::Services();
    const OSErr converted =
        services.convertError != nullptr ? services.convertError(error) : static_cast<OSErr>(error & 0xFFFF);
    if (converted != 0) Up_ReportErrString(0x17002B, 8, "unacquiring semaphore failed.");
    return converted;
}

ELVAST_C int32_t U_WaitForSemaphore(U_Semaphore* semaphore, int32_t timeoutMilliseconds, Boolean* acquired) {
    if (acquired != nullptr) *acquired = 0;
    win32::Semaphore* platform = SemaphoreOf(semaphore);
    if (platform == nullptr) return kParameterError;
    const uint64_t start = win32::GetTickCount64();
    const uint32_t timeout =
        timeoutMilliseconds < 0 ? win32::kInfinite : static_cast<uint32_t>(timeoutMilliseconds);
    for (;;) {
        const uint32_t result = platform->WaitAlertable(timeout);
        if (result == win32::kWaitObject0) {
            if (acquired != nullptr) *acquired = 1;
            return 0;
        }
        if (result == win32::kWaitTimeout) return 0;
        if (result != win32::kWaitIoCompletion) {
            Up_ReportErrString(0x17002C, 8, "wait for semaphore failed.");
            return kParameterError;
        }
        // Woken by a completion routine: wait again, with the full timeout, while time is left.
        if (timeoutMilliseconds >= 0 && win32::GetTickCount64() - start >= timeout) return 0;
    }
}

ELVAST_C int32_t U_GetNumThreads(int32_t* count) {
    if (count == nullptr) return elvast::kBadParameter;
    win32::OsVersionInfo version;
    win32::GetVersionEx(&version);
    *count = version.platformId == win32::kVerPlatformWin32Windows
                 ? 1
                 : static_cast<int32_t>(win32::GetProcessorCount());
    return 0;
}

ELVAST_C Boolean U_IsOSX() {
    return 0;
}

ELVAST_C int16_t U_ColorDepth() {
    const elvast::FrameServices& services = elvast::Services();
    return services.getMainScreenDepth != nullptr ? services.getMainScreenDepth() : 0;
}

ELVAST_C int32_t U_GetMainScreenRect(Rect* rect) {
    if (rect != nullptr) *rect = MainScreen();
    return 0;
}

ELVAST_C int32_t U_CenterRect(Rect* rect, const Rect* within) {
    if (rect == nullptr || within == nullptr) return elvast::kBadParameter;
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    const int left = within->left + (within->right - within->left - width) / 2;
    const int top = within->top + (within->bottom - within->top - height) / 2;
    rect->left = static_cast<int16_t>(left);
    rect->top = static_cast<int16_t>(top);
    rect->right = static_cast<int16_t>(left + width);
    rect->bottom = static_cast<int16_t>(top + height);
    return 0;
}

ELVAST_C int32_t U_CenterRectOnScreen(Rect* rect) {
    const Rect screen = MainScreen();
    return U_CenterRect(rect, &screen);
}

ELVAST_C int32_t U_PositionDlgRect(Rect* rect, const Rect* within) {
    const int32_t result = U_CenterRect(rect, within);
    if (result != 0) return result;
    const int top = within->top + (rect->top - within->top) / 2;
    const int shift = rect->top - top;
    rect->top = static_cast<int16_t>(top);
    rect->bottom = static_cast<int16_t>(rect->bottom - shift);
    return 0;
}

ELVAST_C int32_t U_PlaceDlgRect(Rect* rect) {
    Rect screen = MainScreen();
    const elvast::FrameServices& services = elvast::Services();
    const int16_t menuBar = services.getMBarHeight != nullptr ? services.getMBarHeight() : 0;
    screen.top = static_cast<int16_t>(screen.top + menuBar + 4);
    return U_PositionDlgRect(rect, &screen);
}

ELVAST_C void U_Beep() {
    const elvast::FrameServices& services = elvast::Services();
    if (services.sysBeep != nullptr) services.sysBeep(1);
}

ELVAST_C Boolean U_ModKeyDown(uint32_t mask) {
    const elvast::FrameServices& services = elvast::Services();
    const uint32_t state = services.getModifiersState != nullptr ? services.getModifiersState() & 0xFFFF : 0;
    return (state & mask) == mask ? 1 : 0;
}

ELVAST_C Boolean U_Single_StillDown() {
    const elvast::FrameServices& services = elvast::Services();
    return services.stillDown != nullptr ? services.stillDown() : 0;
}

ELVAST_C Boolean U_Loop_StillDown() {
    return U_Single_StillDown();
}

ELVAST_C Boolean U_QTAvailable() {
    if (g_qtStarted == 0 && qt::InitializeQTML(0) == 0) g_qtStarted = 1;
    return g_qtStarted != 0 ? 1 : 0;
}
