// C runtime stand-in: stdio files opened by Windows path.
#pragma once

#include <cstdio>

namespace win32 {

// fopen of the host file behind a Windows path ("T:\logs\x.log"); null with errno set when the
// path is not on a mapped drive, a folder on the way is missing, or the host open fails.
std::FILE* OpenFileA(const char* path, const char* mode);

} // namespace win32
