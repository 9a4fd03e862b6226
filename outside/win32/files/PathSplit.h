// The C run time's bounded path splitting and joining (_splitpath, _makepath), 8-bit and 16-bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

// Buffer sizes that always suffice for each part, terminator included.
inline constexpr size_t kMaxDrive = 3;
inline constexpr size_t kMaxDir = 256;
inline constexpr size_t kMaxFname = 256;
inline constexpr size_t kMaxExt = 256;

// errno values the calls answer.
inline constexpr int32_t kSplitOk = 0;
inline constexpr int32_t kSplitInvalid = 22; // EINVAL
inline constexpr int32_t kSplitRange = 34;   // ERANGE

// Splits path into drive ("X:" when the second character is ':'), folder (up to and with the
// last '\' or '/'), name, and extension (from the last '.' of the name on). A part that is not
// wanted is passed as null with size 0. Answers kSplitInvalid for a null path or a buffer/size
// pair of which only one half is given, kSplitRange when a part does not fit its buffer; on
// either failure every given buffer is left empty.
int32_t SplitPath(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* fname,
                  size_t fnameSize, char* ext, size_t extSize);
int32_t SplitPath(const char16_t* path, char16_t* drive, size_t driveSize, char16_t* dir, size_t dirSize,
                  char16_t* fname, size_t fnameSize, char16_t* ext, size_t extSize);

// Joins drive (its first character and a ':'), folder (with a '\' added unless it ends with '\'
// or '/'), name and extension (with a '.' added unless it starts with one) into path of size
// units, terminator included; null or empty parts are left out. Answers kSplitInvalid for a null
// path or size 0, kSplitRange when the result does not fit (path is then left empty).
int32_t MakePath(char* path, size_t size, const char* drive, const char* dir, const char* fname,
                 const char* ext);
int32_t MakePath(char16_t* path, size_t size, const char16_t* drive, const char16_t* dir,
                 const char16_t* fname, const char16_t* ext);

} // namespace win32
