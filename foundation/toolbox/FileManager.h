// The File Manager's directory table: directory ids for Win32 paths, handed out on first sight and
// kept until the memory shut-down, and the file location record. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include <string>

// A file location in the Toolbox layout (two-byte packing, 70 bytes): volume, parent directory
// id, length-prefixed name. A name holding a backslash is a whole path by itself.
#pragma pack(push, 2)
struct FSSpec {
    int16_t vRefNum;
    int32_t parID;
    uint8_t name[64];
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70, "the Toolbox's file location record");

// The path's directory id, registered when new: ids from 3 up, paths compared without regard to
// letter case and one trailing backslash ignored. A null or empty path gives the first registered
// directory's id, or 0 when none is; so does nothing else: a path of 260 characters or more gives 0.
ELVAST_C int32_t GetDirectoryID(const char* path);

namespace elvast::toolbox {

// The path registered under a directory id (without a trailing backslash, as first seen); empty
// for an id never handed out.
std::string DirectoryPath(int32_t directory);
// Forgets every directory (the memory shut-down); ids start again from 3.
void ClearDirectories();

} // namespace elvast::toolbox
