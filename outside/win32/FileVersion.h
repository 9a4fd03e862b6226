// File version information of the Windows kernel stand-in: the version resource (numeric type 16,
// identifier 1) of a module file, read without loading the module, and the queries into it.
#pragma once

#include <cstdint>

namespace win32 {

inline constexpr uint16_t kResourceTypeVersion = 16;

// The version resource is a tree of blocks in the 32-bit layout, little-endian: each block is its
// byte length (u16, trailing padding excluded), its value length (u16: bytes for binary values,
// 16-bit units with the terminator for texts), its type (u16: 0 binary, 1 text), its key (UTF-16,
// terminated), padding to a 4-byte boundary, the value, padding, then its child blocks, each
// starting on a 4-byte boundary. The root "VS_VERSION_INFO" holds the fixed record (signature
// 0xFEEF04BD, 52 bytes); its children "StringFileInfo" (string tables named by language and code
// page, "040904b0", holding the strings) and "VarFileInfo" (the "Translation" value: pairs of
// 16-bit language and code page).

// Bytes a block for GetFileVersionInfoA must have: the resource and room for the ANSI forms of its
// texts. 0 with the last error kErrorModNotFound (no such module file), kErrorBadExeFormat, or
// kErrorResourceDataNotFound / kErrorResourceTypeNotFound (no version resource). *handle, when
// given, is set to 0.
uint32_t GetFileVersionInfoSizeA(const char* file, uint32_t* handle);

// Fills data with the version information of the file. False with the last error of
// GetFileVersionInfoSizeA, kErrorInsufficientBuffer when size is smaller than it answered, or
// kErrorInvalidParameter for null data; nothing is written past size.
bool GetFileVersionInfoA(const char* file, uint32_t handle, uint32_t size, void* data);

// Finds a value in a block GetFileVersionInfoA filled. subBlock "\" gives the fixed record,
// "\VarFileInfo\Translation" the translation pairs, "\StringFileInfo\<table>\<key>" a string in
// the ANSI code page (keys compared without regard to ASCII letter case). *value points into the
// block; *length is the value's bytes, or for a string its characters with the terminator. False
// for a path that names no value.
bool VerQueryValueA(void* block, const char* subBlock, void** value, uint32_t* length);

} // namespace win32
