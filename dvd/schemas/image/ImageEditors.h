// Hand-written editors of the disc-image script, its source and its source folders, the script's
// set-up from a project, and the registration of every editor prototype of the script.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/SchemaEnums.h"
#include "dvd/schemas/image/ImageSchemas.h"

class DREditor;
class FileRef;
class FileSpec;

namespace Image {

// The editor of a disc-image script (the volume information's "imageScript" child, or a script
// the imager builds).
class ImageScript : public ImageScriptEditorBase {
public:
    using ImageScriptEditorBase::ImageScriptEditorBase;
    EditorBase* Clone() const override { return new ImageScript(*this); }

    // The options' "ProjectType" (the options are created when absent).
    eProjectType GetProjectType();
    void SetProjectType(eProjectType type);

    // Fills the script from the project's volume information: publisher, project type and file
    // systems, the master (sides, size, regions, protocol, identifier, layers, layer options), the
    // DVD-ROM data folder, application name, volume identifiers and the image information. Every
    // change is logged through the script's accessor. An unbound project changes nothing.
    //
    // Errors, thrown with what was already changed left in place (the caller discards the script):
    // KV_X ('DVer', -27351) "Region Codes are Invalid" when all eight region flags of the video
    // manager are set in a project without audio title sets; KV_X ('DVer', -27350) "Rom Data folder
    // does not exist" when the DVD-ROM path names nothing on disk; the file errors of a reference
    // that cannot be resolved. `imageSize` (bytes) is used only when the volume's own image size
    // cannot be read.
    void SetFromProject(DREditor& project, uint64_t imageSize);

    // The start-up registration of the whole script (RegisterImageEditorPrototypes).
    static void RegisterPrototypes();
};

class FileDescriptor;

// The editor of the script's source. Folder 0 is the authoring-script folder, folder 1 the data
// folder; EnsureFolders keeps at least the five standard folders.
class ImageSource : public ImageSourceEditorBase {
public:
    using ImageSourceEditorBase::ImageSourceEditorBase;
    EditorBase* Clone() const override { return new ImageSource(*this); }

    static constexpr uint32_t kStandardFolderCount = 5;

    // Appends new folders (logged) until "folders" holds at least five; more are left alone.
    void EnsureFolders();
    // EnsureFolders, then `out` becomes folder 0 / folder 1; answers `out`.
    FileDescriptor& GetAuthoringScriptFolder(FileDescriptor& out);
    FileDescriptor& GetDataFolder(FileDescriptor& out);
    // True when the "file" reference stores a path (the reference is created empty when absent).
    bool HasFile();
    // The "file" reference resolved: relative to `base` when `base` is set and exists, else on its
    // own, with the engine-wide resolve flags and chooser. The file errors pass on. Answers `out`.
    FileSpec& GetFileSpec(FileSpec& out, const FileSpec& base);
};

class DirEntry;

// The editor of one source folder ("ImageFolder" node).
class FileDescriptor : public ImageFolderEditorBase {
public:
    using ImageFolderEditorBase::ImageFolderEditorBase;
    EditorBase* Clone() const override { return new FileDescriptor(*this); }

    // The generated tree setters (the child becomes a copy of the editor's node) stay reachable
    // beside the forms that take a file.
    using ImageFolderEditorBase::SetClickMeDataFolder;
    using ImageFolderEditorBase::SetFileRef;

    // `out` becomes the reference of "file_ref" (created empty when absent); answers `out`.
    FileRef& GetFileRef(FileRef& out);
    // "file_ref" resolved as ImageSource::GetFileSpec resolves its file.
    FileSpec& GetFileSpec(FileSpec& out, const FileSpec& base);
    // "file_ref" becomes a reference to `file`, relative to `base` (an unset base: absolute), as one
    // logged change.
    void SetFileRef(const FileSpec& file, const FileSpec& base);
    // "click_me_data_folder" becomes a reference to the folder (no base), as one logged change.
    void SetClickMeDataFolder(const FileSpec& folder);
    // "click_me_data_folder" resolved on its own; the file errors pass on.
    FileSpec& GetClickMeDataFolderSpec(FileSpec& out);
    // Whether "click_me_data_folder" resolves, with the search flags 0x32.
    bool ClickMeDataFolderExists();
    // True when "file_ref" is empty and the folder is not the authoring script.
    bool IsUnused();
    // `out` becomes the root entry of "dir_entry" (created empty when absent); answers `out`.
    DirEntry& GetDirEntry(DirEntry& out);
    // True when the folder's directory tree holds at least one entry. Reads in place: creates
    // neither "dir_entry" nor its "entries".
    bool HasEntries() const;
    bool IsEmptyFolder() const { return !HasEntries(); }
};

// 8-bit text of the ANSI code page to 16-bit text; on failure the narrow conversion is tried once
// more, which answers an empty text when it fails too.
std::u16string AnsiToWide(const std::string& text);

} // namespace Image

// Registers the prototypes of the whole image script, in this order: the script; the targets; the
// options with the master, layer and T5 text; the sink with the device and speed records (so the
// device-information prototype is a DeviceInfo); the source, its folder list ("filedescriptor"),
// its folders and the directory entries; the additions and the image information. Called at engine start-up;
// a second run replaces every prototype by an equal one.
void RegisterImageEditorPrototypes();
