// The foundation library's shared library: the frame's and the Toolbox emulation's exports, the
// services table the emulation fills, the new handler it puts in place while it is loaded (the
// previous one comes back when it is unloaded), and the FILE package's C interface: its functions,
// its catalogue and string-table record, and the three Win32 calls it shows under their own names.
#include "foundation/file/FileAccess.h"
#include "foundation/file/FileAliases.h"
#include "foundation/file/FileAsync.h"
#include "foundation/file/FileBuffer.h"
#include "foundation/file/FileDialogs.h"
#include "foundation/file/FileDirectories.h"
#include "foundation/file/FileNames.h"
#include "foundation/file/FileOperations.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/file/FileTypeMap.h"
#include "foundation/frame/Internal.h"
#include "foundation/frame/StringTables.h"
#include "foundation/toolbox/Load.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Resources.h"

namespace ef = elvast::file;

// The FILE package's built-in catalogue (118 texts, then the end mark that the string service stops
// at) and its string-table record, which the library's user fills with STRp_BirthStrTab.
ELVAST_EXPORT const char* FILEp_G_STRtab[ef::kCatalogueSize + 1] = {
#define FILE_TEXT(index, text) text,
#include "foundation/file/FileTexts.def"
#undef FILE_TEXT
    STR_END_OF_DEFAULTS,
};
// Its address, not its contents, is handed to the package when the library loads, so the record
// may still be empty then and be filled later in place. It has to stay at this address while the
// package holds the pointer.
ELVAST_EXPORT STR_Table FILEp_G_STRs = {};

namespace {
// Ties the library's setup and cleanup to the life of one object at namespace scope: the
// constructor runs when the library is loaded and the destructor when it is unloaded or the
// process exits normally. FILE_Birth is not called from here, so loading the library does not
// replace that call.
struct ElvastLoad {
    // Runs during static initialisation. The order among source files is not fixed by the
    // language, so the three calls must not depend on objects that another file sets up with a
    // constructor of its own.
    ElvastLoad() {
        elvast::toolbox::InstallToolboxServices();
        elvast::InstallLoadTimeNewHandler();
        ef::UseStringTable(&FILEp_G_STRs);
    }
    // Undoes the last two steps of the constructor in reverse order. The string table goes first
    // because FILEp_G_STRs lies in this library's own storage, and a pointer to it would dangle
    // once the library is unmapped.
    ~ElvastLoad() {
        ef::UseStringTable(nullptr);
        elvast::RestorePreviousNewHandler();
    }
    // A copy would run the destructor a second time, and so detach the string table and restore
    // the new handler twice for one load.
    ElvastLoad(const ElvastLoad&) = delete;
    ElvastLoad& operator=(const ElvastLoad&) = delete;
} elvastLoad;
} // namespace

// Module life, identity, switches.
ELVAST_C int32_t FILE_SetHostProcs(const uint32_t* procs) {
    return ef::SetHostProcs(procs);
}
ELVAST_C int32_t FILE_Birth() {
    return ef::Birth();
}
ELVAST_C int32_t FILE_Death() {
    return ef::Death();
}
// Returns a value without calling a package function, so it can be asked before FILE_Birth.
ELVAST_C int32_t FILE_PkgObjectVersion() {
    return ef::kPackageVersion;
}
ELVAST_C int32_t FILE_CheckVersions(int32_t location, int32_t expectedMajor) {
    return ef::CheckVersions(location, expectedMajor);
}
ELVAST_C int32_t FILE_TranslateError(int32_t code) {
    return ef::TranslateError(code);
}
// Takes no file handle, unlike FILE_SetAsynchWrite, which names the file record it applies to.
ELVAST_C int32_t FILE_SetFileAsynch(int32_t on) {
    return ef::SetFileAsynch(on);
}
ELVAST_C int32_t FILE_SetFileBuffering(int32_t on) {
    return ef::SetFileBuffering(on);
}
// The exported name and the inner one differ here: look for EnableNewNavigationDialogs to find the
// code. The exported name is what users of the library link to, so it cannot follow a rename
// inside.
ELVAST_C int32_t FILE_EnableUseOfNewNavAPIsOnOSX(int32_t on) {
    return ef::EnableNewNavigationDialogs(on);
}

// The Win32 calls under their own names, arguments passed on unchanged.
ELVAST_C const void* LoadResource(win32::HMODULE module, win32::HRSRC resource) {
    // The win32:: qualifier is needed in these three functions: without it, the lookup would find
    // the exported function of the same name, that is, the function calling itself.
    return win32::LoadResource(module, resource);
}
ELVAST_C int32_t MoveWindow(win32::Hwnd window, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t repaint) {
    // A Win32 BOOL is an integer in which any non-zero value means true, so repaint is compared
    // with 0 rather than with 1: 1, 2 and -1 all ask for a repaint. The result goes back as
    // exactly 1 or 0.
    return win32::MoveWindow(window, x, y, width, height, repaint != 0) ? 1 : 0;
}
ELVAST_C int32_t ShowWindow(win32::Hwnd window, int32_t command) {
    // In Win32 this result tells whether the window was visible before the call, not whether the
    // call succeeded, so a 0 is no error.
    return win32::ShowWindow(window, command) ? 1 : 0;
}

// Interactive open and save.
ELVAST_C int32_t FILE_DoOpenInteractiveMultiple(Handle defaultSpec, const FILE_DialogOptions* options,
                                                const FILE_TypeEntry* types, int32_t ntypes, Handle* list,
                                                int32_t* count) {
    return ef::DoOpenInteractiveMultiple(defaultSpec, options, types, ntypes, list, count);
}
ELVAST_C int32_t FILE_DoOpenInteractiveSingle(Handle defaultSpec, const FILE_DialogOptions* options,
                                              const FILE_TypeEntry* types, int32_t ntypes, Handle* spec) {
    return ef::DoOpenInteractiveSingle(defaultSpec, options, types, ntypes, spec);
}
// The two parameters named unused are still passed on in their places, so whether they have an
// effect is decided in ef::DoSaveInteractive, not here.
ELVAST_C int32_t FILE_DoSaveInteractive(Handle defaultSpec, const FILE_DialogOptions* options,
                                        int32_t unused1, int32_t unused2, const char* defaultName,
                                        Handle* spec) {
    return ef::DoSaveInteractive(defaultSpec, options, unused1, unused2, defaultName, spec);
}
// defaultName and prompt are neighbours of the same type; if they were swapped, the code would
// still compile.
ELVAST_C int32_t FILE_CreateLocSaveInteractive(Handle defaultSpec, const char* defaultName,
                                               const char* prompt, Handle* spec) {
    return ef::CreateLocSaveInteractive(defaultSpec, defaultName, prompt, spec);
}

// Creating, deleting, renaming and copying files.
ELVAST_C int32_t FILE_Create(int32_t keep, int32_t type, int32_t creator, Handle spec) {
    return ef::Create(keep, type, creator, spec);
}
// Takes the file record alone, while FILE_Create and FILE_Rename put their other arguments first
// and the record last.
ELVAST_C int32_t FILE_Delete(Handle spec) {
    return ef::Delete(spec);
}
ELVAST_C int32_t FILE_Rename(const char* name, Handle spec) {
    return ef::Rename(name, spec);
}
ELVAST_C int32_t FILE_ExchFileData(Handle a, Handle b) {
    return ef::ExchFileData(a, b);
}
// The three arguments are accepted and dropped, so the result cannot depend on them. They stay in
// the signature to keep the exported function's parameter list.
ELVAST_C int32_t FILE_Duplicate(int32_t, int32_t, int32_t) {
    return ef::Duplicate();
}
// overwrite and keepDates are neighbouring bytes of the same type, as source and destination are
// both plain handles; the compiler cannot notice either pair being exchanged, so keep the order
// equal to that of ef::Copy.
ELVAST_C int32_t FILE_Copy(Handle source, Handle destination, FILE_CopyProgressProc progress, Handle buffer,
                           int32_t step, void* user, uint8_t overwrite, uint8_t keepDates,
                           Boolean* cancelled) {
    return ef::Copy(source, destination, progress, buffer, step, user, overwrite, keepDates, cancelled);
}
ELVAST_C int32_t FILE_SynchFiles(Handle source, Handle destination) {
    return ef::SynchFiles(source, destination);
}
ELVAST_C int32_t FILE_InqFileLocked(Handle spec, Boolean* locked) {
    return ef::InqFileLocked(spec, locked);
}

// Opening, reading and writing files.
ELVAST_C int32_t FILE_OpenPlus(int32_t permission, int32_t flags, Handle spec) {
    return ef::OpenPlus(permission, flags, spec);
}
ELVAST_C int32_t FILE_Open(int32_t permission, Handle spec) {
    return ef::Open(permission, spec);
}
// The record comes first and the permission second, the reverse of FILE_Open. As with
// FILE_CloseFork, no fork number is passed; the read, write, position and size calls for forks do
// take one.
ELVAST_C int32_t FILE_OpenForkWithPermissions(Handle spec, int32_t permission) {
    return ef::OpenForkWithPermissions(spec, permission);
}
ELVAST_C int32_t FILE_Close(Handle spec) {
    return ef::Close(spec);
}
ELVAST_C int32_t FILE_CloseFork(Handle spec) {
    return ef::CloseFork(spec);
}
// The count goes by address, so the package can report a number back through it. FILE_NRead takes
// it by value and leaves the caller only the return value to judge by; FILE_Write and FILE_NWrite
// differ in the same way.
ELVAST_C int32_t FILE_Read(Handle spec, int32_t* count, void* buffer) {
    return ef::Read(spec, count, buffer);
}
ELVAST_C int32_t FILE_NRead(Handle spec, int32_t count, void* buffer) {
    return ef::NRead(spec, count, buffer);
}
ELVAST_C int32_t FILE_ReadFork(Handle spec, int32_t fork, int32_t* count, void* buffer) {
    return ef::ReadFork(spec, fork, count, buffer);
}
ELVAST_C int32_t FILE_Write(Handle spec, int32_t* count, const void* buffer) {
    return ef::Write(spec, count, buffer);
}
ELVAST_C int32_t FILE_NWrite(Handle spec, int32_t count, const void* buffer) {
    return ef::NWrite(spec, count, buffer);
}
// The buffer comes before the count here, while FILE_ReadFork has the count before the buffer.
ELVAST_C int32_t FILE_WriteFork(Handle spec, int32_t fork, const void* buffer, int32_t* count) {
    return ef::WriteFork(spec, fork, buffer, count);
}
ELVAST_C int32_t FILE_InqPos(Handle spec, int32_t* position) {
    return ef::InqPos(spec, position);
}
ELVAST_C int32_t FILE_InqForkPos(Handle spec, int32_t fork, int32_t* position) {
    return ef::InqForkPos(spec, fork, position);
}
ELVAST_C int32_t FILE_SetPos(int32_t mode, int32_t offset, Handle spec) {
    return ef::SetPos(mode, offset, spec);
}
// mode, offset and fork are three 32-bit integers in a row, so a wrong order compiles without
// complaint. The fork sits between the offset and the record, whereas FILE_InqForkPos has it after
// the record.
ELVAST_C int32_t FILE_SetForkPos(int32_t mode, int32_t offset, int32_t fork, Handle spec) {
    return ef::SetForkPos(mode, offset, fork, spec);
}
// The size comes back in a signed 32-bit integer, which holds at most 2147483647; FILE_InqSizePlus
// and FILE_InqLargeSize have room for larger files.
ELVAST_C int32_t FILE_InqSize(Handle spec, int32_t selector, int32_t* size) {
    return ef::InqSize(spec, selector, size);
}
// The 64-bit size as two 32-bit words, the low one first.
ELVAST_C int32_t FILE_InqSizePlus(Handle spec, int32_t selector, uint32_t* size) {
    // Starts at 0 so that the caller gets two zero words, not stray stack contents, if the package
    // returns without storing a size.
    uint64_t value = 0;
    const int32_t result = ef::InqSizePlus(spec, selector, &value);
    // With a null size the package has still been called and its result is still returned; only
    // the storing is skipped. Otherwise both words are written whatever the result says, so the
    // caller must provide room for two.
    if (size != nullptr) {
        // Splitting by shifts fixes the word order whatever the byte order of the machine, and
        // asks no 64-bit alignment of the caller's array. A size of 5000000000 gives size[0] =
        // 705032704 and size[1] = 1, since 1 * 4294967296 + 705032704 is the whole.
        size[0] = static_cast<uint32_t>(value);
        size[1] = static_cast<uint32_t>(value >> 32);
    }
    return result;
}
// Hands the caller's 64-bit variable straight to the package, without the split into words and
// without a selector.
ELVAST_C int32_t FILE_InqLargeSize(Handle spec, uint64_t* size) {
    return ef::InqLargeSize(spec, size);
}
// The new size is a signed 32-bit integer, so 2147483647 bytes is the largest that can be asked
// for here, though the size queries can report more.
ELVAST_C int32_t FILE_SetSize(Handle spec, int32_t size) {
    return ef::SetSize(spec, size);
}
ELVAST_C int32_t FILE_SetForkSize(Handle spec, int32_t fork, int32_t size) {
    return ef::SetForkSize(spec, fork, size);
}
ELVAST_C int32_t FILE_Flush(Handle spec) {
    return ef::Flush(spec);
}
// create is passed by address, not by value, so the caller needs a Boolean variable of its own to
// point to.
ELVAST_C int32_t FILE_OpenResFile(int32_t permission, Boolean* create, Handle spec) {
    return ef::OpenResFile(permission, create, spec);
}
ELVAST_C int32_t FILE_CloseResFile(Handle spec) {
    return ef::CloseResFile(spec);
}

// Buffered and asynchronous file access.
ELVAST_C int32_t FILE_SetBuffer(Handle spec, int32_t size) {
    return ef::SetBuffer(spec, size);
}
ELVAST_C int32_t FILE_GetFileAsynch(Handle spec, Boolean* available) {
    return ef::GetFileAsynch(spec, available);
}
ELVAST_C int32_t FILE_SetAsynchWrite(Handle spec, int32_t increment, Boolean flag) {
    return ef::SetAsynchWrite(spec, increment, flag);
}
ELVAST_C int32_t FILE_FlushAsync(Handle spec, Boolean* started) {
    return ef::FlushAsync(spec, started);
}
ELVAST_C int32_t FILE_IsOperationPending(Handle spec, Boolean* pending) {
    return ef::IsOperationPending(spec, pending);
}
ELVAST_C int32_t FILE_WaitOnPendingOperation(Handle spec) {
    return ef::WaitOnPendingOperation(spec);
}
// requested and written are both pointers to 32-bit integers; exchanging them would compile and
// silently give the caller the two numbers the wrong way round.
ELVAST_C int32_t FILE_GetPendingOperationResult(Handle spec, int32_t* requested, int32_t* written) {
    return ef::GetPendingOperationResult(spec, requested, written);
}

// File records and locations.
ELVAST_C int32_t FILE_New(const FILEp_FlatLoc* location, Handle reinit, Handle* out) {
    return ef::New(location, reinit, out);
}
ELVAST_C int32_t FILE_Dispose(Handle spec) {
    return ef::Dispose(spec);
}
// The const on source guards the order: passing the two on the wrong way round would not compile.
ELVAST_C int32_t FILE_CopyFlatLoc(const FILEp_FlatLoc* source, FILEp_FlatLoc* destination) {
    return ef::CopyFlatLoc(source, destination);
}
ELVAST_C int32_t FILE_UpdateFlatLoc(FILEp_FlatLoc* location) {
    return ef::UpdateFlatLoc(location);
}
ELVAST_C int32_t FILE_InqLocSpec(Handle spec, int32_t form, FILEp_FlatLoc* location) {
    return ef::InqLocSpec(spec, form, location);
}
ELVAST_C int32_t FILE_InqBestLoc(Handle spec, FILEp_FlatLoc* location) {
    return ef::InqBestLoc(spec, location);
}
// No buffer size travels with out, so the caller must know how much room the requested kind of
// name needs.
ELVAST_C int32_t FILE_InqName(Handle spec, int32_t kind, char* out) {
    return ef::InqName(spec, kind, out);
}
ELVAST_C int32_t FILE_InqSeparator(char* separator) {
    return ef::InqSeparator(separator);
}
// out is untyped, so the compiler cannot check that the caller's variable fits the requested kind.
ELVAST_C int32_t FILE_InqPlatDepRef(Handle spec, int32_t kind, void* out) {
    return ef::InqPlatDepRef(spec, kind, out);
}
ELVAST_C int32_t FILE_InqPerm(Handle spec, int32_t* permission) {
    return ef::InqPerm(spec, permission);
}
ELVAST_C int32_t FILE_InqNameFromLoc(const FILEp_FlatLoc* location, int32_t kind, char* out) {
    return ef::InqNameFromLoc(location, kind, out);
}
// The answer is stored through exists; the return value is separate and must not be read as yes or
// no. The same holds for the other queries with a Boolean pointer, such as FILE_Compare and
// FILE_InqIsRoot.
ELVAST_C int32_t FILE_InqExist(Handle spec, Boolean* exists) {
    return ef::InqExist(spec, exists);
}
ELVAST_C int32_t FILE_InqLocExist(const FILEp_FlatLoc* location, Boolean* exists) {
    return ef::InqLocExist(location, exists);
}
ELVAST_C int32_t FILE_Compare(Handle a, Handle b, Boolean* equal) {
    return ef::Compare(a, b, equal);
}
ELVAST_C int32_t FILE_InqFileType(Handle spec, int32_t* type, int32_t* creator) {
    return ef::InqFileType(spec, type, creator);
}

// Types, creators and the extension map.
ELVAST_C int32_t FILE_AddExtensionMap(const char* ext, int32_t type, int32_t creator) {
    return ef::AddExtensionMap(ext, type, creator);
}
ELVAST_C int32_t FILE_AddFiletypeMapFunc(ef::FILE_FiletypeMapProc routine, void* user) {
    return ef::AddFiletypeMapFunc(routine, user);
}
// Takes the same pair of routine and user pointer as FILE_AddFiletypeMapFunc, so a caller that
// registers a routine should keep both values for removing it.
ELVAST_C int32_t FILE_RemoveFiletypeMapFunc(ef::FILE_FiletypeMapProc routine, void* user) {
    return ef::RemoveFiletypeMapFunc(routine, user);
}
ELVAST_C int32_t FILE_InqFileTypeFromName(const char* name, int32_t* type, int32_t* creator, Boolean* found) {
    return ef::InqFileTypeFromName(name, type, creator, found);
}
// type and creator come before the record, while FILE_InqFileType has the record first.
ELVAST_C int32_t FILE_SetFileType(int32_t type, int32_t creator, Handle spec) {
    return ef::SetFileType(type, creator, spec);
}

// Directories, volumes and dates.
ELVAST_C int32_t FILE_ParentDir(Handle spec, Handle reinit, Handle* out) {
    return ef::ParentDir(spec, reinit, out);
}
// Takes the address of the caller's handle, so the package can put another handle in that
// variable. Other variables holding the old handle are not updated by this.
ELVAST_C int32_t FILE_ParentDirReplace(Handle* spec) {
    return ef::ParentDirReplace(spec);
}
ELVAST_C int32_t FILE_InqIsRoot(Handle spec, Boolean* root) {
    return ef::InqIsRoot(spec, root);
}
ELVAST_C int32_t FILE_DirFileCount(Handle dir, int32_t* count) {
    return ef::DirFileCount(dir, count);
}
ELVAST_C int32_t FILE_DirInqFileSpec(Handle dir, int32_t index, Boolean* housekeeping, Handle reinit,
                                     Handle* out) {
    return ef::DirInqFileSpec(dir, index, housekeeping, reinit, out);
}
ELVAST_C int32_t FILE_DirInqFileSpecByName(Handle dir, const char* name, Handle reinit, Handle* out) {
    return ef::DirInqFileSpecByName(dir, name, reinit, out);
}
// The count is 16 bits wide, unlike the 32-bit one of FILE_DirFileCount. A caller that points to a
// wider variable through a cast would have only two of its bytes set.
ELVAST_C int32_t FILE_VolCount(int16_t* count) {
    return ef::VolCount(count);
}
ELVAST_C int32_t FILE_InqVolSpec(int32_t index, Handle* out) {
    return ef::InqVolSpec(index, out);
}
// Signed 32-bit bytes reach only 2147483647, just under 2 GiB. FILE_InqVolKBAvailable uses the
// same type for kilobytes, which reaches just under 2 TiB.
ELVAST_C int32_t FILE_InqVolSpaceAvailable(Handle spec, int32_t* bytes) {
    return ef::InqVolSpaceAvailable(spec, bytes);
}
// The pointer is passed on as it is: unlike in FILE_InqSizePlus, nothing is split or set to zero
// here, so what is stored through it is wholly up to ef::InqVolSpacePlusAvailable.
ELVAST_C int32_t FILE_InqVolSpacePlusAvailable(Handle spec, uint32_t* bytes) {
    return ef::InqVolSpacePlusAvailable(spec, bytes);
}
ELVAST_C int32_t FILE_InqVolKBAvailable(Handle spec, int32_t* kilobytes) {
    return ef::InqVolKBAvailable(spec, kilobytes);
}
ELVAST_C int32_t FILE_InqCreatDate(Handle spec, uint32_t* value) {
    return ef::InqCreatDate(spec, value);
}
ELVAST_C int32_t FILE_InqModDate(Handle spec, uint32_t* value) {
    return ef::InqModDate(spec, value);
}
ELVAST_C int32_t FILE_SetCreatDate(Handle spec, uint32_t value) {
    return ef::SetCreatDate(spec, value);
}
ELVAST_C int32_t FILE_SetModDate(Handle spec, uint32_t value) {
    return ef::SetModDate(spec, value);
}
// Dates have two forms in this interface, a DateSpec and a single 32-bit value. The file date
// calls use the value, so a DateSpec has to go through FILE_DateSpec2DateValue before it can be
// set on a file.
ELVAST_C int32_t FILE_GetDateSpecTime(ef::DateSpec* spec) {
    return ef::GetDateSpecTime(spec);
}
ELVAST_C int32_t FILE_GetDateValueTime(uint32_t* value) {
    return ef::GetDateValueTime(value);
}
ELVAST_C int32_t FILE_DateValue2DateSpec(uint32_t value, ef::DateSpec* spec) {
    return ef::DateValue2DateSpec(value, spec);
}
ELVAST_C int32_t FILE_DateSpec2DateValue(const ef::DateSpec* spec, uint32_t* value) {
    return ef::DateSpec2DateValue(spec, value);
}

// Names and paths.
ELVAST_C int32_t FILE_NameFromPath(const char* path, int32_t style, int32_t size, char* out) {
    return ef::NameFromPath(path, style, size, out);
}
// There is no separate output, so a cleaned name can only come back in the caller's own buffer.
// Pass a writable array, not a string literal; the same goes for FILE_CleanFilenameXplat.
ELVAST_C int32_t FILE_CleanFilename(char* name) {
    return ef::CleanFilename(name);
}
ELVAST_C int32_t FILE_CleanFilenameXplat(char* name) {
    return ef::CleanFilenameXplat(name);
}
ELVAST_C int32_t FILE_ExtFromName(const char* name, char* ext, int32_t* length) {
    return ef::ExtFromName(name, ext, length);
}
// The user pointer comes before the two callbacks here, but after the routine in
// FILE_AddFiletypeMapFunc.
ELVAST_C int32_t FILE_EnsureUnique(Handle spec, void* user, ef::FILE_ExistsProc exists,
                                   ef::FILE_ShortenProc shorten, Boolean* changed) {
    return ef::EnsureUnique(spec, user, exists, shorten, changed);
}
ELVAST_C int32_t FILE_InqExtension(Handle spec, char* ext, int32_t* length) {
    return ef::InqExtension(spec, ext, length);
}
ELVAST_C int32_t FILE_GetVolumeNameFromFullPath(const char* path, char* out) {
    return ef::GetVolumeNameFromFullPath(path, out);
}
ELVAST_C int32_t FILE_CompareRelativePaths(const char* base, const char* target, int32_t* same,
                                           int32_t* levels, int32_t* offset) {
    return ef::CompareRelativePaths(base, target, same, levels, offset);
}
// Takes by value the levels and offset that FILE_CompareRelativePaths stores through pointers, so
// the outputs of that call can be fed into this one.
ELVAST_C int32_t FILE_ResolveRelativePaths(const char* base, const char* relative, int32_t levels,
                                           int32_t offset, char* out) {
    return ef::ResolveRelativePaths(base, relative, levels, offset, out);
}

// Alias records.
ELVAST_C int32_t FILE_NewAliasRec(Handle spec, Handle referring, Handle* out) {
    return ef::NewAliasRec(spec, referring, out);
}
ELVAST_C int32_t FILE_NewAliasRecFromPath(const char* path, int32_t style, int32_t fileType, Handle* out) {
    return ef::NewAliasRecFromPath(path, style, fileType, out);
}
ELVAST_C int32_t FILE_DisposeAliasRec(Handle alias) {
    return ef::DisposeAliasRec(alias);
}
ELVAST_C int32_t FILE_FlattenAliasRec(Handle alias, Handle* flat, int32_t* length) {
    return ef::FlattenAliasRec(alias, flat, length);
}
// Takes only the flat handle; the length that FILE_FlattenAliasRec reports is not passed back in.
ELVAST_C int32_t FILE_UnflattenAliasRec(Handle flat, Handle* out) {
    return ef::UnflattenAliasRec(flat, out);
}
ELVAST_C int32_t FILE_WriteAliasRec(Handle spec, Handle alias, int32_t* written) {
    return ef::WriteAliasRec(spec, alias, written);
}
ELVAST_C int32_t FILE_ReadAliasRec(Handle spec, Handle* out) {
    return ef::ReadAliasRec(spec, out);
}
// There are two outcomes to look at: the integer stored through result and the function's own
// return value.
ELVAST_C int32_t FILE_ResolveAliasRec(Handle referring, Handle alias, int32_t flags, Handle* out,
                                      int32_t* result) {
    return ef::ResolveAliasRec(referring, alias, flags, out, result);
}
ELVAST_C int32_t FILE_InqAliasRecName(Handle alias, char* name) {
    return ef::InqAliasRecName(alias, name);
}
ELVAST_C int32_t FILE_InqAliasRecType(Handle alias, int32_t* type) {
    return ef::InqAliasRecType(alias, type);
}
ELVAST_C int32_t FILE_InqAliasRecFullPath(Handle alias, char* path) {
    return ef::InqAliasRecFullPath(alias, path);
}
// spec is passed by value and there is no output handle, so the caller's handle variable keeps its
// value; what the call finds out comes back through was and changed, two neighbours of the same
// type whose order matters.
ELVAST_C int32_t FILE_ResolveFinderAlias(int32_t flags, Handle spec, Boolean* was, Boolean* changed) {
    return ef::ResolveFinderAlias(flags, spec, was, changed);
}
