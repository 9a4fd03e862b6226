// New projects: the project folder and file in the engine's temporary area, the forced project types,
// the default palette and transcoding parameters, and their re-application when the TV standard changes.
#pragma once

#include <cstdint>
#include <string>

class AVTreeMultiNode;
class AVUndoAccessor;
class DREditor;
class FileSpec;
class TranscodeParamsEditor;

// Undo code of the TV-standard change.
inline constexpr uint32_t kUndoSetTVStandard = 25;

// Builds and saves a new project in `tree`: the folder `name` in the engine temporary folder of
// `baseFolder` (emptied when it exists: links inside are removed, never followed), the project file
// "<name>.dr" in it, project type `projectType` unless the support file "force.project.svcd" (1)
// or "force.project.vcd" (2, which wins) exists (each shown as an OK notice), the 16 default palette
// entries, the checked mark, the transcoding defaults and the motion-menu bit rate 6,000,000; then
// written and marked saved. An empty name, or one that is not a single plain path component (a
// separator, "." or ".."), throws KV_X ('DVer', -43025) before anything is touched; an existing
// project file -45007 from the creation.
void NewProject(AVTreeMultiNode& tree, const std::string& name, const FileSpec& baseFolder,
                uint32_t projectType, const AVUndoAccessor& undo);

// The video and audio defaults of the project's type and TV standard.
void SetDefaultTranscodeParams(DREditor& project);
void SetDefaultVideoParams(TranscodeParamsEditor& params, DREditor& project);
void SetDefaultAudioParams(TranscodeParamsEditor& params, DREditor& project);

// In one undoable action (code 25): when the overview's "isNTSC" differs from `isNTSC`, stores it
// and writes the video defaults again; the audio parameters stay. An equal flag changes nothing.
void SetTVStandard(DREditor& project, bool isNTSC);

// For every stream entry (not a group) of the project's media palette: opens its session with its
// stream current and resolves the stream's data file, with the engine's default resolve flags, or
// with the lowest of those flags cleared when `fullResolution` is false. A session file that cannot
// be found raises the file error -19814 with its path; a data file that cannot be found, the stream
// layer's error.
void RefreshPaletteEntryFiles(DREditor& project, bool fullResolution);

// Opens an existing project file into `tree` (binary or text tree; a read-only file becomes a
// temporary copy) and records the opened state as saved. The errors of ProjectFile::Open.
void OpenProjectIntoTree(AVTreeMultiNode& tree, const FileSpec& projectFile, const FileSpec& baseFolder,
                         const AVUndoAccessor& undo);
