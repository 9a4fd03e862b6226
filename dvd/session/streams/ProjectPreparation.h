// Project steps the exports share before a build and after an import: titles' audio trimmed to
// their video, where an added media file's streams landed, and the data file a segment plays.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class FileSpec;
class PGCEditor;
class SegmentEditor;

// Times are seconds. Errors of the session-file manager and the streams pass.
namespace ProjectPreparation {

// The project's volume information takes the application name; the disc-image script's source gets
// its five standard folders and folder 0 is the authoring script, put on the disc ("include_as" 2).
// When the folder "TesmarResources" lies beside the host program, the script's options take the
// name too and folder 0 becomes that folder, with the name as its click-me application.
void SetApplicationNameAndFolders(DREditor& root, const std::string& applicationName);

// The project's history records an edit of `kind` (1 made from a style or without menus, 2 otherwise)
// by `application`, dated now on the engine clock, with `text` as its serial text: the project's
// history editor records it newest first (HistoryEditor::RecordEdit). An undoable change.
void AddHistoryEntry(DREditor& root, uint32_t kind, const std::string& text, const std::string& application);

// TrimTitleAudioToVideo for every title of the project, in array order.
void TrimAudioToVideo(DREditor& root);
// Audio segments that start at or after the end of the title's first video track (the end of its
// last segment) are deleted; the last one left is cut to end at the video's end: on an access unit
// boundary no later than it when the stream's data can be read, by the overhang otherwise. A seek
// that fails steps back one access unit at a time, never past the stream's start (the play time is
// then kept). A title without a video segment raises the editors' error for an unbound editor.
void TrimTitleAudioToVideo(PGCEditor& title);
// The session-file entry (not a menu entry) and stream whose first part file is `file` (compared by
// folder and by name cut to 256 characters, relative to the project file): true with its node name,
// stream index and stream count. False when none is; `count` is 0 then, and `name` and `index`
// keep their values.
bool FindMediaFileInProject(DREditor& root, const FileSpec& file, std::string& name, uint32_t& index,
                            uint32_t& count);
// The data file of the segment's stream, resolved with the default resolve flags; `out` receives it.
FileSpec& GetSegmentDataFile(FileSpec& out, DREditor& root, SegmentEditor& segment);

} // namespace ProjectPreparation
