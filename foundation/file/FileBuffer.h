// The private buffer of an open file: gathers small reads and writes into large transfers while the
// process's buffering switch is on, and grows to carry an asynchronous write (FileAsync.h). The
// read, write and positioning functions of FileAccess.h offer each request here first; a request
// the buffer does not take goes to the direct path after the buffer was written out. Main thread only.
#pragma once

#include "foundation/frame/Export.h"

namespace elvast::file {

inline constexpr int32_t kFILEBufferSentinel = 0x2B3D1BAD;
// The default buffer size (setting -1).
inline constexpr int32_t kDefaultBufferSize = 8192;

// The buffer record behind a file record's buffer handle (a tracked handle of the class "File
// Buffer Data"; the memory is one of the class "File Buffer").
struct FILEp_BufferData {
    int32_t sentinel;         // 0x2B3D1BAD
    Handle memory;            // the buffer's bytes
    int32_t capacity;         // usable bytes of memory
    int32_t mode;             // 0 none, 1 reading, 2 writing
    int32_t start;            // file position of the buffer's first byte
    int32_t cursor;           // offset of the logical position within the buffer
    int32_t fill;             // valid bytes in the buffer
    int32_t directionChanges; // changes between reading and writing
    int32_t resizes;          // resizes of the memory
    uint8_t asyncWrite;       // the buffer grows to hold every write (an asynchronous write follows)
};
inline constexpr int32_t kBufferNone = 0;
inline constexpr int32_t kBufferReading = 1;
inline constexpr int32_t kBufferWriting = 2;

// The data of a tracked handle (its lock count left as it was), or null for an invalid one.
uint8_t* TrackedData(Handle handle);

// The record of a file record's buffer, or null when the file has none (or it is damaged).
FILEp_BufferData* BufferOf(Handle spec);

// Setting -1 the default size, 0 no buffering (the buffer is written out and keeps no room), n > 0
// n bytes. Does nothing with the process switch off. A buffer that cannot be made leaves the file
// unbuffered and switches asynchronous I/O off for the process; that still answers 0.
int32_t SetBuffer(Handle spec, int32_t size);
// Frees the buffer (after collecting an asynchronous write of it) and clears the handle.
int32_t ReleaseBuffer(Handle spec);

// The buffer's answers to the requests of FileAccess: true when the request was served, with its
// status in *result; false leaves it to the direct path (the buffer then holds nothing unwritten).
bool BufferedRead(Handle spec, int32_t* count, void* buffer, int32_t* result);
bool BufferedWrite(Handle spec, int32_t* count, const void* buffer, int32_t* result);
bool BufferedInqPos(Handle spec, int32_t* position, int32_t* result);
bool BufferedSetPos(Handle spec, int32_t mode, int32_t offset, int32_t* result);
// Writes out unwritten data at the buffer's start and puts the real position back to the logical
// one; *written (may be null) receives the bytes written. 0 without a buffer.
int32_t FlushBuffer(Handle spec, int32_t* written);
// After a direct operation: the buffer starts empty at the file's real position.
int32_t RestartBuffer(Handle spec);

// Tests only: the memory classes are registered again on the next allocation (after the library's
// death freed them).
void ForgetMemoryClassesForTesting();

} // namespace elvast::file
