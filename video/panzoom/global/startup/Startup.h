// The global library's version handshake, its process-shared data and what it does when a process
// loads and unloads it.
#pragma once

#include <cstdint>

namespace morvith {

// The handshake record (the caller fills size and version). The size the caller states is that of
// the record's 32-bit form, 20 bytes; here the pointer is pointer-sized.
struct FXSInitInfo {
    uint32_t size = 0;
    uint32_t version = 0; // major in the high 16 bits (must be 1), minor in the low (0 to 3)
    void* sharedBlock = nullptr;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
};
inline constexpr uint32_t kInitInfoSize = 20;

// The data every process that has the library loaded shares, zero at the first load: a named
// mapping (kSharedDataName) made at attach; the last process's detach removes it, so the next load
// starts from zero again. The shared block is handed out and never read or written here; its
// layout belongs to its users. Only this library's code reads the mapping, on this machine.
struct SharedData {
    int32_t attachCount;
    uint8_t sharedBlock[36];
    uint32_t stageUpdateCounter;
};
static_assert(sizeof(SharedData) == 44);
inline constexpr char kSharedDataName[] = "Morvith Shared Data";

// The shared data of this process: the mapping while the library is attached, else (the parts
// linked into a test program, which never attaches) a block of this process.
SharedData& Shared();

// Answers 1 and fills sharedBlock (reserved words 0) when size is 20, the major version 1 and the
// minor at most 3; otherwise 0 and the record as it was (also for a null record).
int32_t InitDll(FXSInitInfo* info);

// Process attach and detach. Attach remembers the library's module handle, sets up the skinned
// controls with style 4, maps the shared data, opens the stage and scene registration, registers the
// bubble-help window class, reads the TV-format presets, starts the image decoder, loads the rich-edit
// 2.0 library and counts the process in; detach releases the rich-text renderer and that library, stops
// the decoder, unloads the stage library, frees the presets, unregisters the window class, releases the
// registration, counts the process out, unmaps the shared data and forgets the handle. Neither can fail:
// without the mapping the process keeps a block of its own.
void ProcessAttach(void* module);
void ProcessDetach();

// The module handle attach remembered (null outside attach and detach).
void* LibraryModule();

} // namespace morvith
