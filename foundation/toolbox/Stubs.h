// Toolbox calls kept so that client code links and runs: the silent stubs of the stub table
// (Stubs.def) that no manager's header declares, Gestalt, and the low-memory accessors that do work.
// The reporting stubs of the table are exported without a declaration here (no code of the library
// calls them). Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

struct EventRecord;
struct WindowRecord;
struct GrafPort;
struct GDevice;

// Silent stubs: no effect, the result in the comment; arguments are ignored.
ELVAST_C void DisposeIOCompletionUPP(void* procedure);
ELVAST_C void EMUL_SetAssertFailureBreaking(Boolean breaking);
ELVAST_C Boolean EMUL_GetAssertFailureBreaking(); // false
ELVAST_C void EMUL_TrackGDI();
ELVAST_C void LMSetCurrentA5(Ptr value);
ELVAST_C void LMSetSysFontFam(int16_t family);
ELVAST_C void LMSetSysFontSize(int16_t size);
ELVAST_C int16_t LMGetSysFontFam();  // 0
ELVAST_C int16_t LMGetSysFontSize(); // 0
ELVAST_C Ptr LMGetCurrentA5();       // null
ELVAST_C void SaveGWorld(GrafPort** port, GDevice*** device);
ELVAST_C void SystemClick(const EventRecord* event, WindowRecord* window);
ELVAST_C void U_HPurge(Handle handle);
ELVAST_C int32_t U_CompactMem(int32_t bytesNeeded);                                   // 0
ELVAST_C Boolean U_32QDAvailable();                                                   // true
ELVAST_C Boolean U_ColorQDAvailable();                                                // true
ELVAST_C int32_t SetA5(int32_t value);                                                // 0
ELVAST_C int32_t SetCurrentA5();                                                      // 0
ELVAST_C uint32_t KeyTranslate(const void* table, uint16_t keyCode, uint32_t* state); // 0
ELVAST_C Boolean FILE_NavServicesAvailable();                                         // false
// File, volume, connection and notification calls: 0 (no error).
ELVAST_C OSErr CloseConnection(int32_t connection);
ELVAST_C OSErr DIBadMount(Point where, int32_t event);
ELVAST_C OSErr FlushVol(const uint8_t* volumeName, int16_t volume);
ELVAST_C OSErr GetDiskFragment(const void* location, int32_t offset, int32_t length, const uint8_t* name,
                               int32_t options, void* connection, Ptr* main, uint8_t* error);
ELVAST_C OSErr HGetFInfo(int16_t volume, int32_t directory, const uint8_t* name, void* information);
ELVAST_C OSErr SetFInfo(const uint8_t* name, int16_t volume, const void* information);
ELVAST_C OSErr ResolveAliasFile(void* location, Boolean resolveChains, Boolean* isFolder,
                                Boolean* wasAliased);
ELVAST_C OSErr NMInstall(void* request);

// Every selector answers 0 in *response (when not null) and the result 0; the first call of the
// process writes "NA Gestalt(), GestaltEqu\r\n" to the debugger output.
ELVAST_C OSErr Gestalt(OSType selector, int32_t* response);
// The number of the open resource file whose module is hResInst (0 when none is); remembered once
// found.
ELVAST_C int16_t LMGetCurApRefNum();
// Accepted and kept; nothing in the library reads them.
ELVAST_C void LMSetCurDirStore(int32_t directory);
ELVAST_C void LMSetSFSaveDisk(int16_t volume);

namespace elvast::toolbox {

// The fixed results of the stub table (Stubs.def), the type each body answers and its value.
enum class StubResult { None, Zero16, ZeroOrNull, False, True, Unimplemented };
inline constexpr OSErr kUnimplemented = -4;

template <StubResult result> struct StubResultTraits;
template <> struct StubResultTraits<StubResult::None> {
    using Type = void;
    static void Value() {}
};
template <> struct StubResultTraits<StubResult::Zero16> {
    using Type = int16_t;
    static Type Value() { return 0; }
};
template <> struct StubResultTraits<StubResult::ZeroOrNull> {
    using Type = void*;
    static Type Value() { return nullptr; }
};
template <> struct StubResultTraits<StubResult::False> {
    using Type = Boolean;
    static Type Value() { return 0; }
};
template <> struct StubResultTraits<StubResult::True> {
    using Type = Boolean;
    static Type Value() { return 1; }
};
template <> struct StubResultTraits<StubResult::Unimplemented> {
    using Type = OSErr;
    static Type Value() { return kUnimplemented; }
};
template <StubResult result> using StubType = typename StubResultTraits<result>::Type;
template <StubResult result> StubType<result> StubValue() {
    return StubResultTraits<result>::Value();
}

} // namespace elvast::toolbox
