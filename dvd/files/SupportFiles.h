// Support files beside the host program, folder helpers, and temporary and unique file names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class FileSpec;

// Paths are narrow Windows paths (PathText.h). Unless stated, failures are those of the FileSpec
// operations used: FileError, or KV_X in the 'MFer' domain.

// The file itself, or the target of the shortcut it names.
FileSpec ResolvedShortcut(const FileSpec& spec);

// The file `name` beside the host program when it exists there, else `name` in the host
// program's folder "Tesmar Solutions" (which need not exist: the caller checks). A shortcut found
// at either place is replaced by its target. When the host program's path cannot be read, throws
// KV_X ('MFer', the system error).
FileSpec FindSupportFile(const std::string& name);

// FindSupportFile gives a spec that is set and exists. Engine errors on the way answer false. A name
// not found is not searched for again while the host program's folder and its "Tesmar Solutions"
// folder show no change (SearchUnlessKnownMissing), unless it is there, at either place, as a link
// whose target is missing: that target may appear elsewhere at any time.
bool SupportFileExists(const std::string& name);

// Runs `search` (for what `key` names, below `folder` or its "Tesmar Solutions" folder) and answers what
// it found, unless an earlier search for `key` found nothing and both folders are unchanged since: then
// answers false without searching. Unchanged is what the file layer's folder stamps show (both taken
// before the earlier search, settled, and equal now: nothing was made, removed or renamed in either);
// where a stamp cannot tell (a folder changed within the last second, a file system that does not stamp
// each change) every call searches. A search that finds something is never skipped. `search` runs
// without any lock held and may throw, which passes through and records nothing. Process-wide; any
// thread.
bool SearchUnlessKnownMissing(const std::string& folder, const std::string& key,
                              const std::function<bool()>& search);

// What a search run by SearchUnlessKnownMissing found. kMissingForNow is nothing found where the answer
// may change while both folders show no change: a name there is a link or a shortcut whose target is
// missing, and that target lies elsewhere. It answers false like kMissing but is not kept.
enum class SearchAnswer { kFound, kMissing, kMissingForNow };
bool SearchUnlessKnownMissing(const std::string& folder, const std::string& key,
                              const std::function<SearchAnswer()>& search);

// The process-wide spec of the host program file, made on first use. When the path cannot be
// read, throws KV_X ('MFer', the system error) with the file layer's text for that number.
// The reference stays valid until ReleaseAppSpec.
FileSpec& GetAppSpec();
// Forgets the host program's spec (at shut-down of the file layer); the next GetAppSpec makes it
// again.
void ReleaseAppSpec();

// out = the host program's folder joined with `name`.
void GetAppRelativeSpec(const std::string& name, FileSpec& out);

// Free bytes of the volume that holds `path`.
uint64_t GetVolumeSpaceOfPath(const std::string& path);

// The temporary folder: a folder private to the user (see win32::GetTempPathA). When the platform
// gives none, throws KV_X ('MFer', -16019).
FileSpec GetTempFolderSpec();

// Creates the folder unless it exists; one that another process makes at the same moment counts as
// made. A folder that cannot be made raises the file error.
void CreateFolderIfMissing(const std::string& path);
// Creates the folder and every missing folder above it.
void CreateFolderTree(const std::string& path);
// Removes the entry with everything below it.
void RemoveTreeOf(FileSpec& spec);
// Removes the folder at `path` when it is a folder that holds nothing; anything else (a missing entry,
// a file, a folder with entries, one that cannot be read or removed) stays. Never throws.
void RemoveFolderIfEmpty(const std::string& path) noexcept;
// Removes every entry of the folder; the folder itself stays. A link to a folder is left alone,
// and links inside the folder are removed themselves (FileSpec::RemoveTree).
void EmptyFolder(FileSpec& folder);

// Stores type and creator codes on the file when its volume keeps finder information; otherwise
// nothing.
void SetFileTypeCreator(const char* path, uint32_t type, uint32_t creator);
void SetFileTypeCreator(const std::string& path, uint32_t type, uint32_t creator);

// Names a new file in `folder`: "<folder>\<prefix>-<t>.<extension>", t being the millisecond clock
// divided by 100 (prefix and extension may be null, which leaves out the extension and its
// period); while the name is taken it is numbered on ("-<t>_1", "-<t>_2", ...). The file is
// created, empty and exclusively (an existing file or link of that name is never opened or
// followed), so that the name is the caller's alone; out names it. Callers of one process are
// serialised. After 1000 names in a row that others hold, or any other failure of the creation,
// throws the FileError of the creation.
void MakeUniqueFileSpec(const FileSpec& folder, FileSpec& out, const char* prefix, const char* extension);
