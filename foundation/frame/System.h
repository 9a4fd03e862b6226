// Small platform services of the frame: a monotonic clock, counting semaphores (usable from any
// thread), the processor count, rectangle placement on the main screen, the beep, modifier and mouse
// queries, and a one-time QuickTime start.
#pragma once

#include "foundation/frame/Export.h"

typedef void* U_Semaphore; // the platform semaphore; the caller keeps it in a variable

ELVAST_C int32_t U_SecondsSinceBoot(double* seconds);
ELVAST_C int32_t U_MillisecondsSinceBoot(int64_t* milliseconds);
// -50 after a report when it cannot be made (*semaphore null then).
ELVAST_C int32_t U_NewSemaphore(int32_t initial, int32_t maximum, U_Semaphore* semaphore);
ELVAST_C int32_t U_DisposeSemaphore(U_Semaphore* semaphore);
ELVAST_C int32_t U_UnacquireSemaphore(U_Semaphore* semaphore);
// Negative timeout: no limit. 0 with *acquired telling the outcome, or -50 for a failed wait.
// Completion routines queued to the thread run during the wait, which then goes on.
ELVAST_C int32_t U_WaitForSemaphore(U_Semaphore* semaphore, int32_t timeoutMilliseconds, Boolean* acquired);
ELVAST_C int32_t U_GetNumThreads(int32_t* count);
ELVAST_C Boolean U_IsOSX();
ELVAST_C int16_t U_ColorDepth();
ELVAST_C int32_t U_GetMainScreenRect(Rect* rect);
ELVAST_C int32_t U_CenterRect(Rect* rect, const Rect* within);
ELVAST_C int32_t U_CenterRectOnScreen(Rect* rect);
ELVAST_C int32_t U_PositionDlgRect(Rect* rect, const Rect* within);
ELVAST_C int32_t U_PlaceDlgRect(Rect* rect);
ELVAST_C void U_Beep();
ELVAST_C Boolean U_ModKeyDown(uint32_t mask);
ELVAST_C Boolean U_Single_StillDown();
ELVAST_C Boolean U_Loop_StillDown();
// Starts QuickTime on the first call that succeeds; true once it is started.
ELVAST_C Boolean U_QTAvailable();
