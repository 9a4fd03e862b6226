// The actions behind the media exports: adding a media file, finding a file already added, making a
// movie from an imported stream, putting audio on a movie, and emptying the temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CommandEditor;
class DREditor;
class FileSpec;
class PaletteEntryEditor;
class PGCEditor;
class Tickler;
class TrackEditor;

namespace MediaActions {

// Where the session file of a source is made: the "_psd_ses" folder beside a layered picture (a
// "qzv" file, extension compared ignoring case), unset for any other file (the importer chooses).
FileSpec SessionLocationFor(const FileSpec& file);
// Imports the file with a fresh decoder set, taking no companion files; the entries made are not
// kept. Import failures pass on as KV_X or FileError.
void AddMediaFile(DREditor& root, const FileSpec& file, const FileSpec& location, const Tickler& tickler);
// The name of the first session-file entry (menus skipped) holding a stream file of the file, with
// that stream file's index and the entry's stream count; the palette gets the entry's streams from
// that index on when its top elements lack the matched one (elements inside groups are not looked
// at). An empty text, the outputs untouched, when none does.
std::string FindAddedMediaFile(DREditor& root, const FileSpec& file, uint32_t& streamIndex,
                               uint32_t& streamCount);
// Selects only the palette entry of stream `streamIndex` of the session-file entry and answers the
// selection. A missing entry or stream raises the session layer's error (-19803).
std::vector<PaletteEntryEditor> SelectStream(DREditor& root, const std::string& sessionFile,
                                             uint32_t streamIndex);
// A movie from stream `streamIndex` of the session-file entry, as the movie builder makes it from
// that stream's palette entry selected alone. A missing entry or stream raises the session layer's
// error (-19803).
void CreateMovieFromStream(DREditor& root, const std::string& sessionFile, uint32_t streamIndex,
                           PGCEditor& movie, const Tickler& tickler);
// The track plays the palette entry's whole stream in place of its segments.
void ReplaceTrackAudio(TrackEditor& track, PaletteEntryEditor& entry);
// Removes everything inside the project's temporary folder (made with its parents when missing);
// the folder itself stays.
void EmptyTemporaryFolder(DREditor& root);

// Forwarders of the exports to the operations that do the work (errors pass through unchanged).
// The project tree, frame cache flushed first, replaces the project file's contents.
void SaveProjectFile(DREditor& root);
// The chain a link command names, its entry point's name in `entryPointName` (both empty for a
// command that is no link).
std::string GetButtonLinkName(std::string& entryPointName, CommandEditor& command);
// The menu's rendered motion is dropped at once (also while the renderer builds).
void InvalidateMotionMenu(PGCEditor& menu);
// The menu shows the entry's video or still from `streamPos` seconds.
void SetMenuBackgroundFromPalette(PGCEditor& menu, PaletteEntryEditor& entry, double streamPos);
// A seamless chapter entry point at `time` seconds, in time order.
void AddChapterEntryPoint(PGCEditor& movie, double time);

} // namespace MediaActions
