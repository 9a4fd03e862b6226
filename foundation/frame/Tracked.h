// Tracked memory: named categories of large holdings whose handles the library counts, lets clients
// lock and unlock, refuses to resize while locked, and reports as leaks at death. A tracked handle's
// block starts with an 8-byte header (lock count, category); sizes seen by clients exclude it.
#pragma once

#include "foundation/frame/Export.h"

ELVAST_C int32_t U_RegisterHog(const char* name, uint32_t* id);
// flags: bit 0 zero the data, bit 1 quiet (no failure report).
ELVAST_C int32_t U_NewHogHandle(uint32_t id, int32_t code, const char* name, uint64_t size, uint32_t flags,
                                Handle* handle);
ELVAST_C int32_t U_LockHogHandle(Handle handle, Ptr* data);
ELVAST_C int32_t U_UnlockHogHandle(Handle handle);
ELVAST_C int32_t U_GetHogHandleSize(Handle handle, uint64_t* size);
// 1 while the handle is locked.
ELVAST_C int32_t U_ResizeHogHandle(int32_t code, const char* name, uint64_t size, Handle* handle);
ELVAST_C int32_t U_FreeHogHandle(Handle handle);
ELVAST_C int32_t U_GetHogStats(uint32_t id, int32_t* liveHandles, int32_t* bytes);
ELVAST_C int32_t U_SetHogReportingOn(Boolean on);
ELVAST_C int32_t U_NewHandleFromHogHandle(Handle hogHandle, Handle* copy);
ELVAST_C int32_t U_NewHogHandleFromHandle(uint32_t id, Handle handle, Handle* hogHandle);
