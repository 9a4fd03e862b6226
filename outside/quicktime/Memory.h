// QuickTime stand-in: the Memory Manager's relocatable blocks (handles) and plain blocks (pointers), and
// the 16.16 fixed-point numbers of the Movie Toolbox.
#pragma once

#include <cstdint>
#include <vector>

namespace qt {

using OSErr = int32_t;
using Fixed = int32_t;
using UnsignedFixed = uint32_t;

// A relocatable block: its bytes, and how often it is locked.
struct HandleRecord {
    std::vector<char> bytes;
    int32_t locks = 0;
};
using Handle = HandleRecord*;
using Ptr = char*;

// A zero-filled block of the size; null (MemError memFullErr) when it cannot be had or for a negative
// size.
Handle NewHandle(int32_t size);
void DisposeHandle(Handle handle);
int32_t GetHandleSize(Handle handle);
// Grows or shrinks the block, keeping its bytes (memFullErr when it cannot; a locked block cannot move
// and still grows here, as nothing else points into it).
OSErr SetHandleSize(Handle handle, int32_t size);
void HLock(Handle handle);
void HUnlock(Handle handle);
// A block of the size (uninitialised); null (MemError memFullErr) when it cannot be had.
Ptr NewPtr(int32_t size);
void DisposePtr(Ptr block);
// The error of the last memory call on this thread.
OSErr MemError();
// A zero-filled handle (as NewHandle) and a zero-filled pointer block.
Handle NewHandleClear(int32_t size);
Ptr NewPtrClear(int32_t size);
// The size a NewPtr or NewPtrClear block was made with; 0 (MemError paramErr) for null or a block
// this stand-in did not make.
int32_t GetPtrSize(Ptr block);
// Copies bytes between blocks, which may overlap.
void BlockMoveData(const void* source, void* destination, int32_t byteCount);
// Moves the handle's block high in its heap: no heap is compacted here, so nothing moves.
void MoveHHi(Handle handle);
// A new handle holding a copy of the bytes (memFullErr when it cannot be had, paramErr for a negative
// size or null arguments).
OSErr PtrToHand(const void* source, Handle* handle, int32_t size);

inline double Fix2X(Fixed value) {
    return double(value) / 65536.0;
}
inline Fixed X2Fix(double value) {
    return Fixed(value * 65536.0);
}

// Test switch: the next NewPtr calls (their count) answer null.
void FailNextPtrsForTesting(int32_t count);
// The largest size any handle has had since the last reset (all threads), for tests that bound
// what a caller holds at once.
int32_t PeakHandleSizeForTesting();
void ResetPeakHandleSizeForTesting();

} // namespace qt
