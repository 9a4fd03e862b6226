// The process's current folder in drive-letter form, read through the user-interface stand-in.
#pragma once

#include <cstdint>

namespace win32 {

// Writes the current folder ("C:\" for a drive root, "C:\work\clips" below it; the file
// stand-in's current folder, set with SetCurrentDirectoryA) with its terminator and answers its
// length. When `size` is too small nothing is written and the answer is the size needed,
// terminator included; 0 for a null buffer with a non-zero size. The folder is in the ANSI code page:
// one that holds a letter the code page lacks (the host's working folder at the start) answers 0 with
// kErrorNoUnicodeTranslation, said on the debug output.
uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer);

} // namespace win32
