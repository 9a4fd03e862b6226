// QuickTime stand-in: data handlers of files named by alias data references, over the file stand-in,
// with the 32-bit calls and their 64-bit forms.
#pragma once

#include "outside/quicktime/Movies.h"
#include "outside/quicktime/Startup.h"

#include <cstdint>

namespace qt {

struct DataHandlerRecord;
using DataHandler = DataHandlerRecord*;

// The 64-bit forms need a 64-bit file offset; the handler answers this for a read past the file's end.
inline constexpr OSErr eofErr = -39;
// The file is not open for what is asked.
inline constexpr OSErr wrPermErr = -61;

// An alias data reference to the file: a handle holding its path. fnfErr for a missing file.
OSErr NewAliasMinimal(const FSSpec* file, Handle* alias);
// The data handler component for references of the type ('alis' only; null otherwise).
Component GetDataHandler(Handle dataRef, OSType dataRefType, int32_t flags);
// A new instance of the data handler component; paramErr for another component.
OSErr OpenAComponent(Component component, DataHandler* instance);
// Closes the file and frees the instance (null allowed).
OSErr CloseComponent(DataHandler instance);
OSErr DataHSetDataRef(DataHandler handler, Handle dataRef);
// Opens the referenced file for reading, or for reading and writing; the file's open error otherwise.
OSErr DataHOpenForRead(DataHandler handler);
OSErr DataHOpenForWrite(DataHandler handler);
// Reads size bytes at the offset into place at once (no schedule record or completion here); eofErr
// when they run past the end.
OSErr DataHScheduleData(DataHandler handler, Ptr place, int32_t offset, int32_t size, int32_t refCon,
                        void* scheduleRecord, void* completion);
OSErr DataHScheduleData64(DataHandler handler, Ptr place, const wide* offset, int32_t size, int32_t refCon,
                          void* scheduleRecord, void* completion);
// Writes size bytes at the offset (wrPermErr unless opened for writing).
OSErr DataHWrite(DataHandler handler, Ptr data, int32_t offset, int32_t size, void* completion,
                 int32_t refCon);
OSErr DataHWrite64(DataHandler handler, Ptr data, const wide* offset, int32_t size, void* completion,
                   int32_t refCon);
// Cuts or extends the file to the size.
OSErr DataHSetFileSize(DataHandler handler, int32_t fileSize);
OSErr DataHSetFileSize64(DataHandler handler, const wide* fileSize);
// The file's size.
OSErr DataHGetFileSize64(DataHandler handler, wide* fileSize);

} // namespace qt
