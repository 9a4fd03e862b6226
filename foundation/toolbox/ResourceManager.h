// The Resource Manager: ten resource files (reference numbers 1000 to 1009), each a module whose
// Win32 resources carry the Toolbox resources or a text file of private-profile sections, and the
// handles handed out from them. A 'PICT' a module lacks is made from its Win32 bitmap of the same id:
// a 14-byte record (size 14, frame 0, 0, height, width as i16, then the bitmap's handle in 32 bits)
// named "_BTMP_". Every call but ResError, GetResFileInst, HomeResFile and the EMUL_
// ones first clears the resource error. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include <string>

ELVAST_C OSErr InitResources();
ELVAST_C void EMUL_ShutdownResources();
ELVAST_C OSErr ResError();
ELVAST_C int16_t CurResFile();
// A number outside 1000 to 1009: -51 and the current file stays.
ELVAST_C void UseResFile(int16_t file);
// A module path or a ".txt" / ".ini" path (a missing text file is written on its first
// WriteResource). The same path again, in any letter case, gives the number it has and leaves the
// current file; a new file becomes current. -1 with -41 when all ten are open, 1 or the system's
// code when the path is neither.
ELVAST_C int16_t OpenResFile(const uint8_t* path);
// The name is the path for a directory id of 0 or less, else it is joined to the directory's path
// (GetDirectoryID) with a backslash. An id never handed out: -1 with -120; a joined path over 255
// characters: -1 with -50. The volume and the permission are not used.
ELVAST_C int16_t HOpenResFile(int16_t volume, int32_t directory, const uint8_t* name, int8_t permission);
// HOpenResFile of the location record's volume, parent directory and name; -1 with -50 for none.
ELVAST_C int16_t FSpOpenResFile(const struct FSSpec* location, int8_t permission);
ELVAST_C int16_t HCreateResFile(int16_t volume, int32_t directory, const uint8_t* name);
// Disposes the file's handles (a picture made from a bitmap with its bitmap) and frees its slot (the
// library's own module stays open); 1000 becomes current when the closed file was. -51 outside 1000 to 1009.
ELVAST_C void CloseResFile(int16_t file);
ELVAST_C void* GetResFileInst(int16_t file);
ELVAST_C int16_t HomeResFile(Handle resource);
// Search from slot 9 down to slot 0; text files only while the text search is enabled.
ELVAST_C Handle GetResource(OSType type, int16_t id);
ELVAST_C Handle Get1Resource(OSType type, int16_t id);
// Names of 64 characters or more: -50.
ELVAST_C Handle GetNamedResource(OSType type, const uint8_t* name);
ELVAST_C Handle Get1NamedResource(OSType type, const uint8_t* name);
ELVAST_C Handle Get1IndResource(OSType type, int16_t index);
ELVAST_C int16_t Count1Resources(OSType type);
ELVAST_C int16_t Unique1ID(OSType type);
ELVAST_C void _LoadResource(Handle resource);
// Disposes the handle and takes it out of its file's list. A menu resource ('HMNU', 'HCMN') first
// goes through the menu release hook; a picture made from a module's bitmap ('PICT' named
// "_BTMP_") first deletes the bitmap its record names.
ELVAST_C void ReleaseResource(Handle resource);
// Takes the handle out of every list, then tells the cursor forget hook; the handle stays valid
// and belongs to the caller.
ELVAST_C void DetachResource(Handle resource);
ELVAST_C void GetResInfo(Handle resource, int16_t* id, OSType* type, uint8_t* name);
ELVAST_C int32_t GetResourceSize(Handle resource);
// A name holding '=', '[', ']' or a line break could not be read back from a text file: such a
// name is refused with -50 and nothing is entered.
ELVAST_C void AddResource(Handle data, OSType type, int16_t id, const uint8_t* name);
ELVAST_C void WriteResource(Handle resource);
ELVAST_C void RemoveResource(Handle resource);
ELVAST_C int16_t GetResAttrs(Handle resource);
ELVAST_C void SetResAttrs(Handle resource, int16_t attributes);
ELVAST_C void ChangedResource(Handle resource);
ELVAST_C void UpdateResFile(int16_t file);
ELVAST_C void SetResLoad(Boolean load);
ELVAST_C void EMUL_SetLoadLibraryLite(uint8_t flag);
ELVAST_C uint8_t EMUL_GetLoadLibraryLite();
ELVAST_C void EMUL_BeginEnableSearchResourcesInTextFiles();
ELVAST_C void EMUL_EndEnableSearchResourcesInTextFiles();

namespace elvast::toolbox {

// The Win32 resource type and profile section name of a type: trailing blanks removed, "_" before a
// leading digit.
std::string ResourceTypeName(OSType type);

// Where the Menu Manager and the cursors take part in letting resources go: a released menu
// resource's handle (its Win32 menu destroyed, the menu taken out of the menu list), a detached
// handle (forgotten by the cursor cache). Null, the default, does nothing; main thread only.
using ResourceHook = void (*)(Handle resource);
void SetMenuReleaseHook(ResourceHook hook);
void SetCursorForgetHook(ResourceHook hook);
// Enters a handle made by a manager (a menu record) in the list of file `file` (a number from 1000 to
// 1009 that is open) as resource (type, id) with that name, so that ReleaseResource and
// GetResource find it; nothing is written to the file. False when the file is not open.
bool RegisterResource(Handle handle, OSType type, int16_t id, const std::string& name, int16_t file);
// The path an open resource file (1000 to 1009) was opened by, as given; empty for a number that is
// not open.
std::string ResourceFilePath(int16_t file);
// A handle of (type, id) already in the list of an open file, searching from the last slot to the
// first, without reading any file; null when none is.
Handle FindLoadedResource(OSType type, int16_t id);

} // namespace elvast::toolbox
