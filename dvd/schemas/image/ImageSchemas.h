// Schema classes of the disc-image script: the script ("ImageScript"), its source and its source folders.
#pragma once

#include <string>

#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ImageScriptKeys.h"

class FileRef;

namespace Image {

class DirEntry;
class FileDescriptor;
class ImageAdditions;
class ImageInfo;
class ImageOptions;
class ImageSink;
class ImageSource;
class ImageTargetArray;

// The source folders of an image ("folders" of the source), elements "filedescriptor".
class ImageFolders : public EditorArray<FileDescriptor> {
public:
    using EditorArray<FileDescriptor>::EditorArray;
    EditorBase* Clone() const override { return new ImageFolders(*this); }
};

// "ImageScript" nodes: the root of a disc-image script document. "uniqueCounts" (the document's
// element-name counters) and "VersionNumber" have no accessor; "uniqueCounts" has no class, so it
// is never bound (it stays dynamic: its children are counters no key table describes) and the
// child factory answers null for it.
class ImageScriptEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageScriptEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageScriptEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Tree children, created empty when missing and bound to their key tables when the script is.
    EditorLocator GetOptionsNode() { return GetChildTree(ImageScriptKeys::options); }
    ImageOptions& GetOptions(ImageOptions& out);
    EditorLocator GetSinkNode() { return GetChildTree(ImageScriptKeys::sink); }
    ImageSink& GetSink(ImageSink& out);
    EditorLocator GetSourceNode() { return GetChildTree(ImageScriptKeys::source); }
    ImageSource& GetSource(ImageSource& out);
    EditorLocator GetInfoNode() { return GetChildTree(ImageScriptKeys::info); }
    ImageInfo& GetInfo(ImageInfo& out);
    // The arrays, created empty when missing: "Targets" (elements "tg") and "additions" ("fi").
    EditorLocator GetTargetsNode() { return GetChildContainer(ImageScriptKeys::Targets); }
    ImageTargetArray& GetTargets(ImageTargetArray& out);
    EditorLocator GetAdditionsNode() { return GetChildContainer(ImageScriptKeys::additions); }
    ImageAdditions& GetAdditions(ImageAdditions& out);
};

// "ImageSource" nodes (child "source" of the script): where the content comes from.
class ImageSourceEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageSourceEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageSourceEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The "file" reference (created empty when missing).
    EditorLocator GetFileNode() { return GetChildTree(ImageSourceKeys::file); }
    // The "folders" array (created empty when missing), elements "filedescriptor".
    EditorLocator GetFoldersNode() { return GetChildContainer(ImageSourceKeys::folders); }
    ImageFolders& GetFolders(ImageFolders& out);
};

// "ImageFolder" nodes (elements of "folders"): one folder or file tree of the image.
class ImageFolderEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageFolderEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageFolderEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    void SetClickMeApplication(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(ImageFolderKeys::click_me_application, v);
    }
    bool GetIgnoreThisEntry() const {
        return GetField<StdFieldEditor<bool>>(ImageFolderKeys::ignore_this_entry);
    }
    void SetIgnoreThisEntry(bool v) { SetField<StdFieldEditor<bool>>(ImageFolderKeys::ignore_this_entry, v); }
    Image::as_inclusions GetIncludeAs() const {
        return GetField<StdFieldEditor<Image::as_inclusions>>(ImageFolderKeys::include_as);
    }
    void SetIncludeAs(Image::as_inclusions v) {
        SetField<StdFieldEditor<Image::as_inclusions>>(ImageFolderKeys::include_as, v);
    }
    bool GetIsAuthoringScript() const {
        return GetField<StdFieldEditor<bool>>(ImageFolderKeys::is_authoring_script);
    }
    void SetIsAuthoringScript(bool v) {
        SetField<StdFieldEditor<bool>>(ImageFolderKeys::is_authoring_script, v);
    }

    // The tree children (created empty when missing) and their setters: the child becomes a copy of
    // the given editor's node (an unbound editor clears it), as one undoable change.
    EditorLocator GetClickMeDataFolderNode() { return GetChildTree(ImageFolderKeys::click_me_data_folder); }
    void SetClickMeDataFolder(const EditorBase& v) { SetChildTree(ImageFolderKeys::click_me_data_folder, v); }
    EditorLocator GetDirEntryNode() { return GetChildTree(ImageFolderKeys::dir_entry); }
    void SetDirEntry(const EditorBase& v) { SetChildTree(ImageFolderKeys::dir_entry, v); }
    EditorLocator GetFileRefNode() { return GetChildTree(ImageFolderKeys::file_ref); }
    void SetFileRef(const EditorBase& v) { SetChildTree(ImageFolderKeys::file_ref, v); }
};

} // namespace Image
