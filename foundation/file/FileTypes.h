// The FILE package's records as callers and the package's own sources see them: the location a
// caller hands in and the file record record behind a file-record handle.
#pragma once

#include "foundation/frame/Export.h"

// Location kinds.
inline constexpr int16_t kFILELocDirAndName = 0; // volume, parent directory id, length-prefixed name
inline constexpr int16_t kFILELocPath = 1;       // zero-terminated path
inline constexpr int16_t kFILELocResFile = 3;    // an open resource file (-1: the application's own)
inline constexpr int16_t kFILELocSaveDialog = 4; // a file the user names in a save dialog
inline constexpr int16_t kFILELocOpenDialog = 5; // a file the user picks in an open dialog

// A location, exchanged with callers. The fields keep their order; on this 64-bit platform the
// pointer fields are 8 bytes, so the record is larger than the 280 bytes of the 32-bit layout.
// A self-contained location points its name or path at its own inline buffer.
struct FILEp_FlatLoc {
    int16_t kind;
    int16_t padding;
    union {
        int16_t vRefNum;   // kind 0
        char* path;        // kind 1
        int32_t resRefNum; // kind 3
        int32_t h;         // kinds 4 and 5: horizontal dialog position, -1 default
    };
    union {
        int32_t parID; // kind 0
        int32_t v;     // kinds 4 and 5: vertical dialog position, -1 default
    };
    union {
        uint8_t* name;     // kind 0: length-prefixed, not empty
        char* defaultName; // kind 4
        int32_t typeCount; // kind 5
    };
    union {
        void* dialogOptions;    // kind 4: kept in the dialog options only
        const OSType* typeList; // kind 5
    };
    char buffer[260];
};

// Sentinels of a valid file record record.
inline constexpr int32_t kFILESpecHead = 0x10AC;
inline constexpr int32_t kFILESpecTail = 0x0A70;

// The record behind a file-record handle (allocated zero-filled under "file specification").
// -1 in a cached field means not yet known.
struct FILEp_SpecRec {
    int32_t head;               // 0x10AC while valid
    int32_t useDepth;           // nesting of enter/leave pairs
    int32_t fileType;           // four-character code; -2 a directory
    int32_t creator;            // four-character code
    int32_t dataSize;           // cached logical size of the data fork
    int32_t permission;         // of the open data fork (1, 2 or 6); 0 closed
    int32_t itemCount;          // cached number of items of a directory
    uint8_t dataOpen;           // 1 while the data fork is open
    uint8_t callerOwned;        // 1: initialised in a record the caller supplied (disposal keeps it)
    uint8_t resourceOrigin;     // bit 1: the resource fork was opened outside the package
    uint8_t name[256];          // length-prefixed name of the item
    int16_t volume;             // volume reference number
    int16_t dataRef;            // reference number of the open data fork; -1 closed
    int32_t parentId;           // id of the directory that holds the item
    int32_t directoryId;        // the item's own id when it is a directory
    int32_t resourceSize;       // cached logical size of the resource fork
    int32_t resourcePermission; // 1 read only, 2 read and write; 0 closed
    int16_t resourceRef;        // resource-file reference number; -1 none
    int16_t resourceOpens;      // how many times the resource fork is open
    Handle bufferData;          // buffer record; null when unbuffered
    int32_t bufferSize;         // -1 default (8192 bytes), 0 no buffering, else bytes
    int32_t asyncIncrement;     // growth step of an asynchronous write buffer
    int32_t openFlags;          // flags of the open; bit 0 asynchronous
    Handle asyncData;           // asynchronous-write record; null when none
    int32_t tail;               // 0x0A70 while valid
};
