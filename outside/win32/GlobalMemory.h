// Global memory blocks of the kernel stand-in: movable blocks that the clipboard takes over, locked
// to reach their bytes. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

using HGlobal = void*; // 0 is none

inline constexpr uint32_t kGmemFixed = 0x0000;
inline constexpr uint32_t kGmemMoveable = 0x0002;
inline constexpr uint32_t kGmemZeroInit = 0x0040;
inline constexpr uint32_t kGmemShare = 0x2000;
inline constexpr uint32_t kGptr = kGmemFixed | kGmemZeroInit;

// A block of `bytes` bytes, always zeroed here; null with kErrorNotEnoughMemory when a test made the
// next allocation fail. A fixed block (without kGmemMoveable) is its own handle: the handle is the
// address of its bytes, which the owner may hand around as a plain pointer and free with GlobalFree.
HGlobal GlobalAlloc(uint32_t flags, size_t bytes);
// The block's bytes (null for a handle that is no block); every lock needs an unlock.
void* GlobalLock(HGlobal block);
bool GlobalUnlock(HGlobal block);
// The block's size in bytes, 0 for a handle that is no block.
size_t GlobalSize(HGlobal block);
// Frees the block and answers null; a handle that is no block is answered back.
HGlobal GlobalFree(HGlobal block);
// Makes the next GlobalAlloc fail, for tests.
void FailNextGlobalAllocForTesting();
// Blocks allocated and not freed, for tests of ownership.
size_t LiveGlobalBlocksForTesting();

} // namespace win32
