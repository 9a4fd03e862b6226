// The engine preferences document: schema classes of its root and encode setup, the editor that
// loads and writes the preferences file, and the registration of the preference prototypes.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/PreferenceKeys.h"

class AVTreeMultiNode;
class FileSpec;
class SubImportParamEditor;

namespace GrenwickPrefs {

// "EncodeSetup": encoding choices kept for the application (the engine reads none of them).
class EncodeSetupEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    EncodeSetupEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit EncodeSetupEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    int32_t GetAudioSetIndex() const {
        return GetField<StdFieldEditor<int32_t>>(EncodeSetupKeys::audioSetIndex);
    }
    void SetAudioSetIndex(int32_t v) { SetField<StdFieldEditor<int32_t>>(EncodeSetupKeys::audioSetIndex, v); }
    bool GetEncodeAudio() const { return GetField<StdFieldEditor<bool>>(EncodeSetupKeys::encodeAudio); }
    void SetEncodeAudio(bool v) { SetField<StdFieldEditor<bool>>(EncodeSetupKeys::encodeAudio, v); }
    bool GetEncodeVideo() const { return GetField<StdFieldEditor<bool>>(EncodeSetupKeys::encodeVideo); }
    void SetEncodeVideo(bool v) { SetField<StdFieldEditor<bool>>(EncodeSetupKeys::encodeVideo, v); }
    int32_t GetVideoSetIndex() const {
        return GetField<StdFieldEditor<int32_t>>(EncodeSetupKeys::videoSetIndex);
    }
    void SetVideoSetIndex(int32_t v) { SetField<StdFieldEditor<int32_t>>(EncodeSetupKeys::videoSetIndex, v); }
    EditorLocator GetEncodeFolderPathRefNode() { return GetChildTree(EncodeSetupKeys::EncodeFolderPathRef); }
    EditorLocator GetTapeListNode() { return GetChildTree(EncodeSetupKeys::TapeList); }
};

// "GrenwickPrefs": the root of the preferences document.
class GrenwickPrefsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    GrenwickPrefsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit GrenwickPrefsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetAVSetupInitialized() const {
        return GetField<StdFieldEditor<bool>>(GrenwickPrefsKeys::avSetupInitialized);
    }
    bool GetKeepCachedAudio() const {
        return GetField<StdFieldEditor<bool>>(GrenwickPrefsKeys::keepCachedAudio);
    }
    bool GetKeepCachedVideo() const {
        return GetField<StdFieldEditor<bool>>(GrenwickPrefsKeys::keepCachedVideo);
    }
    int32_t GetRecordSpeed() const {
        return GetField<StdFieldEditor<int32_t>>(GrenwickPrefsKeys::recordSpeed);
    }
    bool GetUseGlobalSessionDir() const {
        return GetField<StdFieldEditor<bool>>(GrenwickPrefsKeys::useGlobalSessionDir);
    }
    EditorLocator GetEncodeSetupNode() { return GetChildTree(GrenwickPrefsKeys::EncodeSetup); }
    EditorLocator GetSessionFileDirNode() { return GetChildTree(GrenwickPrefsKeys::SessionFileDir); }
    EditorLocator GetTempPathRefNode() { return GetChildTree(GrenwickPrefsKeys::TempPathRef); }
};

// Registers the prototypes of the preference classes (root, encode setup, subtitle import
// parameters and their contrast), so that the child factories of a preferences document answer
// an editor for each. Called at engine start-up with the project's prototypes.
void RegisterPreferencePrototypes();

} // namespace GrenwickPrefs

class EncodeSetupEditor : public GrenwickPrefs::EncodeSetupEditorBase {
public:
    EncodeSetupEditor() noexcept = default;
    explicit EncodeSetupEditor(const EditorLocator& locator) : EncodeSetupEditorBase(locator) {}
    EditorBase* Clone() const override { return new EncodeSetupEditor(*this); }
};

// The hand-written editor of the preferences root. Keys the engine does not use ("AVSetup",
// "EncodeSetup", "Proof", ...) are kept as read and written back unchanged.
class GrenwickPrefsEditor : public GrenwickPrefs::GrenwickPrefsEditorBase {
public:
    GrenwickPrefsEditor() noexcept = default;
    explicit GrenwickPrefsEditor(const EditorLocator& locator) : GrenwickPrefsEditorBase(locator) {}
    // Loads the preferences file at `path` (a Windows path) into `tree` and binds to it: the file's
    // root (value and name) replaces the tree's. A file that does not exist is not an error: the
    // editor binds to the tree as it is and writes the file at once, so that it exists from the
    // first session on. Text the parser refuses raises its std::runtime_error, a parse that gives
    // nothing KV_X ('KVer', 1), a file that exists but cannot be read the stream's KV_X; nothing is
    // written then.
    GrenwickPrefsEditor(AVTreeMultiNode& tree, const std::string& path);
    EditorBase* Clone() const override { return new GrenwickPrefsEditor(*this); }

    // Writes the node in the tree text format (from indentation 0) as the whole new content of the
    // file at `path`, replacing it in one step (ReplaceFileData), so that a reader finds the old
    // preferences or the new ones, never a part. A write that fails leaves the file as it was and
    // no temporary file behind; it is not reported.
    void WriteFile(const std::string& path) const;

    // Binds `out` to the "SubtitleImportParameters" child, made empty when missing; the child gets
    // the subtitle-import key table when this root is static, else it stays dynamic.
    void GetSubtitleImportParameters(SubImportParamEditor& out);
    // The subtitle colour group becomes 1; the session calls it after every load.
    void ResetSubtitleColorGroup();
    // Stores a copy of the file reference's node as "SessionFileDir" (an unbound reference stores an
    // empty node).
    void SetSessionFileDir(const EditorBase& fileRef);
    // Stores a reference to `file` relative to `baseFolder` as "SessionFileDir"; an unset `file`
    // leaves an empty reference (an empty node).
    void ClearSessionFileDir(const FileSpec& file, const FileSpec& baseFolder);
};
