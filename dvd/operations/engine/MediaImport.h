// Taking a media file into a project: the session files that describe it, the project's session-file
// set and the media palette entries of its streams, with the split of recorded-television files.
#pragma once

#include <string>
#include <vector>

class DREditor;
class FileSpec;
class SFEditor;
class SourceMediaImporter;
class Tickler;

// Imports the source into the project and appends to `imported` one session-file entry for every file
// taken, after listing the new streams under the palette's top entry. The status text reads "Adding "
// with the source's path (elided to 50 characters), then progress 0 is reported. By extension (any
// case): "dvr-ms" is split first (ImportDvrMsFile), in every project type; in a DVD project a "vob"
// gets a session file of its own (built once, beside it or in `targetFolder`), whose parent must be a
// folder (else KV_X 'DVer' -45010); a shortcut is followed to its target. In an (S)VCD project an
// "mpeg", "mpg" or "dat" source is first run through the MPEG stream identifier; every source is then
// imported as in a DVD project, except that a "vob" is not given a session file of its own. A layered
// still of two or more layers gets a group entry named after the source (expanded) that holds its
// layers. `companions` goes to the per-file step unchanged (SourceImport::ImportMediaFile).
// Failures of the per-file step are thrown ("SourceMediaImporter::Import() returned <code> for
// <path>"); entries already appended stay. A user cancel is thrown as KV_X ('DVer', -19012).
void ImportMediaFile(DREditor& root, const FileSpec& source, const FileSpec& targetFolder,
                     SourceMediaImporter& importer, const Tickler& tickler, std::vector<SFEditor>& imported,
                     const std::vector<std::string>* companions = nullptr);
// The importer's BeforeImport with the root and the source, then ImportMediaFile.
void ImportMediaFileWithHook(DREditor& root, const FileSpec& source, const FileSpec& targetFolder,
                             SourceMediaImporter& importer, const Tickler& tickler,
                             std::vector<SFEditor>& imported,
                             const std::vector<std::string>* companions = nullptr);
// A recorded-television file: split by the decoder set into "<base>.mpg" (video, its map recorded in
// the session while it is written) and "<base>.mpa" (audio) in `targetFolder` when it exists, else in
// the project's "Video" folder, both imported into one session-file entry with their start times. When
// a session file already describes the video file nothing is split (and no output file is opened):
// its streams are listed and its entry appended. No decoder that can split it: KV_X ('DVer', -47001).
void ImportDvrMsFile(const FileSpec& targetFolder, const FileSpec& source, DREditor& root,
                     SourceMediaImporter& importer, const Tickler& tickler, std::vector<SFEditor>& imported);
