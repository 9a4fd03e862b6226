// Saving a project in place and under a new name, with the gathering of its media into "Sources".
#pragma once

#include <string>

#include "dvd/operations/compilation/FileMovers.h"

class DREditor;
class FileSpec;
class Tickler;

// All run on the caller's thread. Errors of the file system, the copies and the tree writer pass
// through unchanged; folders made and files copied before a failure stay, and the files of the
// project's old place are never removed except the temporary copy's (SaveProjectAs).

// Writes the tree into the project file, saves every modified open session, empties the session
// list of the session-file set and records the undo position as saved. Nothing when the project is
// not modified; a modified temporary copy throws KV_X ('DVer', -43024) with the context "When
// working w/ temporary copy of Dravel, first save must be a Save As". The tickler is not used.
void SaveProject(DREditor& project, const Tickler& tickler);
// The save sequence itself, whatever the project's state: the tree into the project file, the
// modified open sessions, the session list emptied, the undo position recorded as saved.
void RunSaveSequence(DREditor& project);

// Copies the referenced media whose paths start with `prefix` into the project's "Sources" folder
// (".vob" files left where they are with `skipVOB`), rewrites the references, then saves as
// SaveProject does (also when the project was not modified).
void SaveProjectGatheringSources(DREditor& project, const std::string& prefix, bool skipVOB,
                                 const Tickler& tickler);

// Saves the project under `target`: an existing empty folder, a folder to make, or the current
// project file (saved in place). The project file becomes "<name>.dvd" in the folder ("DVDVolume"
// the name), the old "Sources" folders and the media under `prefix` are copied into the new
// "Sources", every reference is rewritten, and the project is saved there. A target folder (or the
// folder of an existing target file) that is not empty throws KV_X ('DVer', -43026, context "Parent
// directory of dravel must be empty"); a target that is neither file nor folder -43027 ("Filename
// is already in use"). After a temporary copy is saved this way its old place is removed.
void SaveProjectAs(DREditor& project, const FileSpec& target, const std::string& prefix, bool skipVOB,
                   const Tickler& tickler);

// Plans into `mover` the copy into `sources` of every collected existing file whose path starts
// with `prefix` (a plain text comparison) and that has no planned move: to the folder of its path
// without the drive below `sources` (made with its parents), under its name cut to 256 characters.
// Nothing for an empty prefix. With `skipVOB` files with the extension "vob" (any case) stay.
void GatherFilesUnderPrefix(const FileSpec& sources, const std::string& prefix,
                            const DREditorMacros::PathSet& collected, DREditorMacros::DRMoverBase& mover,
                            bool skipVOB);
// The same for collected files on CD-ROM drives other than `excludedVolume`. As on the platform's
// NT line, it plans nothing unless `excludedVolume` is "UnknownDriveName".
void GatherFilesFromCDROM(const FileSpec& sources, const std::string& excludedVolume,
                          const DREditorMacros::PathSet& collected, DREditorMacros::DRMoverBase& mover);

// The project file name save-as makes from the target folder's name: without its extension, cut
// to 240 characters, followed by ".dvd" unless it already ends so.
std::string MakeProjectFileName(const std::string& folderName);
