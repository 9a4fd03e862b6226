// Source import: the session-file entry that describes a media file and its companions, the
// importers run on them, and the media palette entries offered for the imported streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BasicSessionFileMgr;
class DREditor;
class FileSpec;
class PaletteEntryEditor;
class SFEditor;
class SourceMediaImporter;
class Tickler;
namespace Stream {
class StreamFileEditor;
}

// Companion extensions an import never takes from the source's folder.
inline constexpr const char* kSkippedCompanionExtensions[] = {"grf", "dvr-ms", "dvr"};

namespace SourceImport {
// Imports the source F and its companions into a session-file entry (bound into `entry`) and saves
// the session. A ".ses" file (any case) is itself taken as the session file. Companions: with a
// list, for each extension the file of F's path with that extension when it exists, then F; with
// an empty list F alone; without a list (null) every file of F's folder with F's base name (any
// case) except the skipped extensions. `firstNewStream` is the smallest first new stream index of
// the imports; `ownIndex` (when given) F's own, -1 until known. A companion's engine error is
// skipped, except a user cancel (-19012), which passes on; so does every failure of F itself
// (FileError with the importer's code for F, its new entry removed again).
void ImportMediaFile(DREditor& root, const FileSpec& source, const FileSpec& targetFolder,
                     SourceMediaImporter& importer, SFEditor& entry, uint32_t& firstNewStream,
                     const Tickler& tickler, int32_t* ownIndex = nullptr,
                     const std::vector<std::string>* companions = nullptr);
// Imports one file unless its session already holds a stream file of it; `firstNewStream` is the
// index of its first stream either way.
void ImportOne(const FileSpec& source, SFEditor& entry, uint32_t& firstNewStream, DREditor& root,
               const FileSpec& targetFolder, SourceMediaImporter& importer, const Tickler& tickler,
               bool alone = false);
// True, with `streamIndex` the stream file's position, when the source's session already holds a
// stream file of it. Otherwise false, with `entry` bound to the entry to import into (a new one
// sets `newEntry`). `sessionFile` receives the session file chosen for the source. A source taken
// `alone` whose chosen session file describes other files only (another file of its base name) gets
// a session file of its own beside it ("<base>_<extension>.ses" in the same folder).
bool FindImported(DREditor& root, const FileSpec& source, const FileSpec& targetFolder, SFEditor& entry,
                  uint32_t& streamIndex, bool& newEntry, FileSpec& sessionFile, bool alone = false);
// The session file `chosen` for the source (StreamFiles::ChooseSessionFilePath), or, when it exists
// and describes other files only (another file of the source's base name: clip.mpg's beside
// clip.vob), the source's own one in the same folder, named after its base name and extension
// ("clip_ses\clip_vob.ses"). Reading the chosen file may raise what UseSessionFile raises.
FileSpec OwnSessionFile(DREditor& root, const FileSpec& chosen, const FileSpec& source);
// Runs the importer; 0 on success. Any other answer removes a new entry (or empties an old entry
// left without stream files) and throws FileError with that code for the source, its text
// "SourceMediaImporter::Import() returned <code> for <path>".
int32_t RunImporters(DREditor& root, const FileSpec& source, const FileSpec& sessionFile,
                     SourceMediaImporter& importer, SFEditor& entry, uint32_t& firstNewStream, bool newEntry,
                     const Tickler& tickler);
// Binds `entry` to the project's entry for the session file, adding one (opened once) when there is
// none; `firstNewStream` is 0. A new session file that is missing or cannot be read throws FileError
// -19011 for it, and its entry is removed again.
void UseSessionFile(const FileSpec& sessionFile, SFEditor& entry, DREditor& root, uint32_t& firstNewStream);
} // namespace SourceImport

// The media palette: entries for imported streams, their session files, and pruning.
namespace Palette {
// Appends to the group a stream entry for the stream file (Ref: the entry that owns its session).
void AddStreamFile(Stream::StreamFileEditor& streamFile, PaletteEntryEditor& group);
// Entries for the entry's streams from index `first` on: through the session file when the entry
// refers to one (skipping streams the group already lists at its top level), else from the
// entry's own stream records (no duplicate check).
void AddSessionStreams(SFEditor& entry, uint32_t first, PaletteEntryEditor& group);
void AddAllSessionStreams(SFEditor& entry, PaletteEntryEditor& group);
// The session-file entry named by the palette entry's Ref (unbound when none).
SFEditor EntrySessionFile(PaletteEntryEditor& paletteEntry);
// `mgr` becomes a manager on the entry's session file with the entry's stream current.
void OpenEntrySession(PaletteEntryEditor& paletteEntry, BasicSessionFileMgr& mgr);
// Nothing for a group. Throws FileError -19814 "unable to locate session file" with the session
// file's path when it is missing and cannot be found again, and the stream layer's error when the
// stream's data cannot be located with the resolve flags. `file` is not read.
void CheckEntryMedia(PaletteEntryEditor& paletteEntry, const FileSpec& file, int32_t resolveFlags);
// Removes, at every depth below the group, the stream entries whose stream is gone from the
// project and the groups left empty. Works without recursion, whatever the palette's depth.
void Prune(PaletteEntryEditor& group, DREditor& root);
void PruneProject(DREditor& root);
} // namespace Palette
