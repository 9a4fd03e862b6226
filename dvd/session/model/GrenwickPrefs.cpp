// The preferences document: class descriptors, loading and writing the preferences file, and the
// accessors the engine uses.
#include "dvd/session/model/GrenwickPrefs.h"

#include <iterator>
#include <sstream>

#include "dvd/files/FileCopy.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/session/model/SubImportParam.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// The whole file as bytes; the stream's error as KV_X.
std::string ReadPreferencesBytes(FileSpec& file) {
    universal_file_rt_stream stream(&file, kFileStreamRead);
    if (stream.GetError() != 0) throw KV_X(kDomainTesmar, stream.GetError());
    std::string bytes;
    char buffer[16384];
    uint32_t got = 0;
    int32_t code = 0;
    while ((code = stream.Read(buffer, sizeof buffer, &got)) == 0 && got > 0) bytes.append(buffer, got);
    return bytes;
}

} // namespace

namespace GrenwickPrefs {

namespace {
// clang-format off
constinit const SchemaChild kEncodeSetupChildren[] = {
    {&EncodeSetupKeys::AudioSets, SchemaChildKind::Array, nullptr, &EncodeSetupKeys::AudioSetsElement},
    {&EncodeSetupKeys::EncodeFolderPathRef, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&EncodeSetupKeys::TapeList, SchemaChildKind::Tree, &Stream::TapeListEditorBase::kSchema, nullptr},
    {&EncodeSetupKeys::VideoSets, SchemaChildKind::Array, nullptr, &EncodeSetupKeys::VideoSetsElement},
};
constinit const SchemaChild kGrenwickPrefsChildren[] = {
    {&GrenwickPrefsKeys::AVSetup, SchemaChildKind::Tree, nullptr, nullptr},
    {&GrenwickPrefsKeys::EncodeSetup, SchemaChildKind::Tree, &EncodeSetupEditorBase::kSchema, nullptr},
    {&GrenwickPrefsKeys::Proof, SchemaChildKind::Tree, nullptr, nullptr},
    {&GrenwickPrefsKeys::SessionFileDir, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&GrenwickPrefsKeys::SubtitleImportParameters, SchemaChildKind::Tree, &SubImportParam::SubImportParamEditorBase::kSchema, nullptr},
    {&GrenwickPrefsKeys::TempPathRef, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
};
// clang-format on

} // namespace

constinit const SchemaClass EncodeSetupEditorBase::kSchema{
    "GrenwickPrefs::EncodeSetupEditorBase", &EncodeSetupKeys::kGroup, std::begin(kEncodeSetupChildren),
    std::end(kEncodeSetupChildren)};

constinit const SchemaClass GrenwickPrefsEditorBase::kSchema{
    "GrenwickPrefs::GrenwickPrefsEditorBase", &GrenwickPrefsKeys::kGroup, std::begin(kGrenwickPrefsChildren),
    std::end(kGrenwickPrefsChildren)};

void RegisterPreferencePrototypes() {
    SubImportParam::SubImportParamEditorBase::RegisterPrototypes();
    EncodeSetupEditorBase::kSchema.SetPrototype(EncodeSetupEditor());
    GrenwickPrefsEditorBase::kSchema.SetPrototype(GrenwickPrefsEditor());
}

} // namespace GrenwickPrefs

GrenwickPrefsEditor::GrenwickPrefsEditor(AVTreeMultiNode& tree, const std::string& path) {
    FileSpec file(path);
    // Opening a stream on a missing file would create it: ask first, so that a file that exists but
    // cannot be read is reported instead of being replaced by an empty document.
    if (!file.Exists()) {
        *this = GrenwickPrefsEditor(EditorLocator{&tree, &tree, AVUndoAccessor(), nullptr});
        WriteFile(path);
        return;
    }
    std::istringstream text(ReadPreferencesBytes(file));
    NodePtr parsed(ParseAVTreeText(text));
    if (!parsed) ThrowKVErr(kErrOutOfMemory);
    tree.Assign(*parsed);
    *this = GrenwickPrefsEditor(EditorLocator{&tree, &tree, AVUndoAccessor(), nullptr});
}

void GrenwickPrefsEditor::WriteFile(const std::string& path) const {
    try {
        std::ostringstream text;
        text << AsTree();
        const std::string bytes = text.str();
        // Other engine processes read this file when they make a session: they must find the
        // previous preferences or these, whole, never a file cut short by a write in progress.
        ReplaceFileData(FileSpec(path), bytes.data(), uint32_t(bytes.size()));
    } catch (const std::exception&) {
        // The preferences are written on a best-effort basis; the session goes on without them.
    }
}

void GrenwickPrefsEditor::GetSubtitleImportParameters(SubImportParamEditor& out) {
    out = SubImportParamEditor(GetChildTree(GrenwickPrefs::GrenwickPrefsKeys::SubtitleImportParameters));
}

void GrenwickPrefsEditor::ResetSubtitleColorGroup() {
    SubImportParamEditor parameters;
    GetSubtitleImportParameters(parameters);
    parameters.ResetColorGroup();
}

void GrenwickPrefsEditor::SetSessionFileDir(const EditorBase& fileRef) {
    (void)SetChildTree(GrenwickPrefs::GrenwickPrefsKeys::SessionFileDir, fileRef);
}

void GrenwickPrefsEditor::ClearSessionFileDir(const FileSpec& file, const FileSpec& baseFolder) {
    // A reference built from an unset FileSpec would name the root ("/"): store an empty one.
    if (!file.IsSet()) {
        SetSessionFileDir(FileRef());
        return;
    }
    NodePtr scratch(new AVTree);
    const FileRef reference(scratch->AsMultiNode(), file, baseFolder);
    SetSessionFileDir(reference);
}
