// Where a project lives on disk: its project file, the folders beside it, the engine's temporary
// folders, its frame cache, the version gate at opening, and the engine-wide release at shut-down.
#pragma once

#include <cstdint>

#include "dvd/files/FileSpec.h"

class AVTreeBase;
class AVTreeMultiNode;
class AVUndoAccessor;
class DREditor;

// "VersionNumber" of every project file written; files of 1 to this version open.
inline constexpr uint32_t kProjectFileVersion = 12;
// Buffer of the byte streams over a project file, bytes.
inline constexpr int32_t kProjectFileBuffer = 0x20000;

// The project file: the whole project tree in the binary tree format. Stream errors while writing
// throw KV_X in the 'TMer' domain with the stream's code.
namespace ProjectFile {
// Makes the new project file `file` and writes `tree` into it: the root is bound (flags 8), gets
// the file, "VersionNumber" 12 and a fresh frame cache, then `tempFolder`. An existing file throws
// FileError -45007 "File of that name already exists" and is left untouched. Any later failure
// removes the partly made file and the project's "Cache" folder and passes the error on.
void Create(AVTreeMultiNode& tree, const FileSpec& file, const FileSpec& tempFolder,
            const AVUndoAccessor& undo);
// Reads `file` (binary tree format, else tree text) into `tree` and prepares the root editor:
// project file and `tempFolder` stored, temporary-copy flag cleared, older versions upgraded,
// schema bound (flags 10), frame cache re-attached. A file that cannot be written moves the
// project folder into the engine temporary folder of `tempFolder` and sets the temporary-copy flag.
// Errors, with `tree` left as it was: anything thrown while reading gives KV_X ('DVer', -45013
// "Invalid project file"); no tree KV_X ('KVer', 1); a root that is no multi-node -45013;
// "VersionNumber" 0 or above 12 KV_X ('DVer', -45000 "Unknown Version", context "Unrecognized
// Dravel version"); an older version without the upgrade service KV_X ('KVer', 1); the upgrade's
// own error (the tree then gets back the contents it had before the call).
void Open(AVTreeMultiNode& tree, const FileSpec& file, const FileSpec& tempFolder,
          const AVUndoAccessor& undo);
// Flushes an initialised frame cache and writes the tree into the project file (replacing its
// contents). Nothing for an unbound editor.
void Save(DREditor& root);
// Writes `root` into `file` in the binary tree format, replacing what it held (the file is made when
// missing). Stream errors throw KV_X ('TMer', the stream's code).
void WriteTree(const FileSpec& file, const AVTreeBase& root);
// Sets the frame cache up afresh (with `force`, or when it was never initialised) in the "Cache"
// folder, else re-attaches it there keeping its contents.
void SetUpCache(DREditor& root, bool force);
// Deletes the project's "Cache" folder with everything in it, when it exists.
void RemoveCache(DREditor& root);
} // namespace ProjectFile

// Folder getters: each returns the folder, creating it first when it does not exist; none removes
// anything. A project without project file and project folder throws KV_X ('DVer', -16019).
namespace ProjectFolders {
// The stored project folder, else the project file's folder (missing parents created too).
FileSpec Project(DREditor& root);
FileSpec Cache(DREditor& root);   // "Cache" in the project folder
FileSpec Sources(DREditor& root); // "Sources" in the project folder
FileSpec Menus(DREditor& root);   // "Menus" in "Sources"
FileSpec Video(DREditor& root);   // "Video" in "Sources"
FileSpec Jacket(DREditor& root);  // "JACKET_P" in the project folder
// The stored temporary folder, else "Tesmar" in the system temporary folder (parents created too).
FileSpec Temp(DREditor& root);
FileSpec Transcodes(DREditor& root); // "Transcodes" in the temporary folder
FileSpec TempBuilds(DREditor& root); // "TempBuilds" in the temporary folder
} // namespace ProjectFolders

namespace EngineTempFolder {
// "<base>\SS0\0000Tesmar", each level created when missing; an unset or missing base is replaced by
// the system temporary folder (created with its parents when missing).
FileSpec Get(const FileSpec& base);
} // namespace EngineTempFolder

// The engine-wide release at shut-down: the decoder factories, then the transcoder registry
// (SessionHooks.h; the registry's answer is not looked at).
void ReleaseEngineServices();
