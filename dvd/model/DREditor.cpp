// The project root editor: cache, file locations, saved mark, child editors, lists and session-file look-ups.
#include "dvd/model/DREditor.h"

#include <new>

#include "dvd/files/FileRef.h"
#include "dvd/files/FrameCache.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/CMDEditor.h"
#include "dvd/model/DREditorCache.h"
#include "dvd/model/FadeEditors.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/HistoryEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ProjectRootKeys.h"

namespace {

// The name of the engine's folder inside the system's temporary folder.
constexpr const char* kRootTempFolderName = "Tesmar";

// The session-file entry type of a menu and the domain number of first play.
constexpr uint32_t kRootMenuEntryType = 1;
// The search by session file accepts this type alone, while the search by source just leaves out
// kRootMenuEntryType and so admits other types too.
constexpr uint32_t kRootSessionEntryType = 0;

// The path without the extension of its last component.
std::string PathWithoutExtension(const std::string& path) {
    // A dot before the last separator belongs to a folder name and is kept: "C:\a.b\clip" comes
    // back unchanged, while "C:\a\clip.m2v" becomes "C:\a\clip". Both kinds of slash count as
    // separators.
    const std::size_t dot = path.find_last_of('.');
    const std::size_t separator = path.find_last_of("\\/");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return path;
    return path.substr(0, dot);
}

// The full path of a file reference to the file, made relative to the project file in a tree of
// its own: what a reference stored in the project would hold.
std::string RootReferencePathOf(const FileSpec& file, const FileSpec& projectFile) {
    // The reference is written into a scratch tree, so a look-up leaves the project's own tree
    // alone. The scratch node has to live until the path has been read.
    NodePtr scratch(new AVTree(InternName("FileReference")));
    FileRef reference(scratch->AsMultiNode(), file, projectFile);
    return reference.GetFullPath();
}

} // namespace

DREditor::DREditor(AVTreeMultiNode* root, const AVUndoAccessor& accessor)
    : DREditorBase(EditorLocator{root, root, accessor, nullptr}) {}

DREditor::~DREditor() = default;

// ---- Cache -------------------------------------------------------------------------------------------

DREditorCache& DREditor::GetEditorCache() {
    // The qualification is needed: DREditor::GetCache hides the base method and returns the editor
    // of a project node instead of this run-time cache.
    AVUndo::ClientCache* cache = EditorBase::GetCache();
    if (cache == nullptr) {
        // The cache is made on first use, which is why even plain getters of this class are not
        // const. The non-throwing new turns a failed allocation into the same KV error as a cache
        // of the wrong class.
        auto* made = new (std::nothrow) DREditorCache();
        if (made == nullptr) ThrowKVErr(1);
        SetCache(made);
        return *made;
    }
    // A cache of another class is refused with an error and not replaced, so whatever installed it
    // keeps its data.
    auto* own = dynamic_cast<DREditorCache*>(cache);
    if (own == nullptr) ThrowKVErr(1);
    return *own;
}

// The root is bound through BindDocument; the validity check comes first because GetNode's result
// is handed straight on.
void DREditor::BindSchema(uint32_t flags) {
    CheckValid();
    kSchema.BindDocument(GetNode(), flags);
}

FileSpec DREditor::GetProjectFile() {
    return GetEditorCache().projectFile;
}

void DREditor::SetProjectFile(const FileSpec& file) {
    GetEditorCache().projectFile = file;
}

// Without a project file there is no folder either, and callers get an unset FileSpec that they
// have to test with IsSet.
FileSpec DREditor::GetProjectFileFolder() {
    const FileSpec file = GetProjectFile();
    if (!file.IsSet()) return FileSpec();
    return file.GetParent();
}

// An explicitly set folder wins. The fallback is worked out on each call and not stored, so it
// follows a later SetProjectFile, and setting an unset folder brings the fallback back.
FileSpec DREditor::GetProjectFolder() {
    const FileSpec folder = GetEditorCache().projectFolder;
    if (folder.IsSet()) return folder;
    return GetProjectFileFolder();
}

void DREditor::SetProjectFolder(const FileSpec& folder) {
    GetEditorCache().projectFolder = folder;
}

// Follows the same pattern as the project folder, with a default below the system's temporary
// folder in place of the project file's folder.
FileSpec DREditor::GetTempFolder() {
    const FileSpec folder = GetEditorCache().tempFolder;
    if (folder.IsSet()) return folder;
    return GetTempFolderSpec().GetChild(kRootTempFolderName);
}

void DREditor::SetTempFolder(const FileSpec& folder) {
    GetEditorCache().tempFolder = folder;
}

bool DREditor::IsTemporaryCopy() {
    return GetEditorCache().temporaryCopy;
}

void DREditor::SetTemporaryCopy(bool on) {
    GetEditorCache().temporaryCopy = on;
}

// An existing project file decides alone, so a writable file in a read-only folder gives false.
// The folder counts when the file is not there yet, as before a first save; if neither exists, the
// answer is false.
bool DREditor::IsProjectReadOnly() {
    const FileSpec file = GetProjectFile();
    if (file.IsSet() && file.Exists()) return file.IsReadOnly();
    const FileSpec folder = GetProjectFileFolder();
    return folder.IsSet() && folder.Exists() && folder.IsReadOnly();
}

ChangeMark DREditor::GetSavedChangeMark() {
    return GetEditorCache().savedMark;
}

void DREditor::SetSavedChangeMark(const ChangeMark& mark) {
    GetEditorCache().savedMark = mark;
}

// A mark pairs the last action's ID with the last change number. An editor without a bound undo
// accessor gives a default mark, so such a project never looks modified once MarkSaved has run.
ChangeMark DREditor::GetCurrentChangeMark() const {
    const AVUndoAccessor& accessor = GetAccessor();
    if (!accessor.IsBound()) return ChangeMark{};
    return ChangeMark{accessor.LastActionID(), accessor.LastChangeNumber()};
}

// Call this after the last edit that belongs to the save: an edit logged later moves the current
// mark on and the project counts as modified again.
void DREditor::MarkSaved() {
    SetSavedChangeMark(GetCurrentChangeMark());
}

// The marks are compared for inequality and not for order, so a current mark that lies before the
// saved one counts as modified too.
bool DREditor::IsModified() {
    return GetSavedChangeMark() != GetCurrentChangeMark();
}

// ---- Child editors -----------------------------------------------------------------------------------

AMGEditor DREditor::GetAMG() {
    return AMGEditor(GetAMGNode());
}

// Searches the tree directly, without going through GetAMGNode, so this question can be asked on a
// const editor. The cast selects the const form of the tree.
bool DREditor::HasAMG() const {
    return FieldKey::FindSubtree(DravelCore::DRKeys::AMG, static_cast<const AVTreeBase&>(AsTree())) !=
           nullptr;
}

// The search comes first, so a project without an audio zone gives an unbound editor and
// GetAudioZoneNode is not called. Callers must test IsValid, unlike with the neighbouring getters,
// which go straight to their node.
AOSEditor DREditor::GetAudioZone() {
    if (FieldKey::FindSubtree(DravelCore::DRKeys::AudioZone, static_cast<const AVTreeBase&>(AsTree())) ==
        nullptr) {
        return AOSEditor();
    }
    return AOSEditor(GetAudioZoneNode());
}

// This edits a node stored in the project tree; the run-time data such as the project file and the
// saved mark come from GetEditorCache.
TesmarCacheEditor DREditor::GetCache() {
    return TesmarCacheEditor(GetCacheNode());
}

CMDEditor DREditor::GetCmdEditor() {
    return CMDEditor(GetCmdEditorNode());
}

FileRef DREditor::GetDirectoryReference() {
    return FileRef(GetDirectoryReferenceNode());
}

HistoryEditor DREditor::GetHistory() {
    return HistoryEditor(GetHistoryNode());
}

StreamRefEditor DREditor::GetJacket_P() {
    return StreamRefEditor(GetJacket_PNode());
}

MMenuEncParmsEditor DREditor::GetMMenuEncParms() {
    return MMenuEncParmsEditor(GetMMenuEncParmsNode());
}

DROverViewEditor DREditor::GetOverview() {
    return DROverViewEditor(GetOverviewNode());
}

PaletteEditor DREditor::GetPalette() {
    return PaletteEditor(GetPaletteNode());
}

RemoteCommandEditor DREditor::GetRemoteCommand() {
    return RemoteCommandEditor(GetRemoteCommandNode());
}

SVCDEditor DREditor::GetSVCD() {
    return SVCDEditor(GetSVCDNode());
}

TranscodeParamsEditor DREditor::GetTranscodeParams() {
    return TranscodeParamsEditor(GetTranscodeParamsNode());
}

VMGEditor DREditor::GetVMG() {
    return VMGEditor(GetVMGNode());
}

VolInfoEditor DREditor::GetVolInfo() {
    return VolInfoEditor(GetVolInfoNode());
}

// ---- Lists -------------------------------------------------------------------------------------------

VTSArray DREditor::GetVTSArray() {
    return VTSArray(GetVTSNode());
}

PGCArray DREditor::GetPGCArray() {
    return PGCArray(GetPGCNode());
}

SFSet DREditor::GetSessionFilesSet() {
    return SFSet(GetSessionFilesNode());
}

FadeSet DREditor::GetFadesSet() {
    return FadeSet(GetFadesNode());
}

GlobalPaletteArray DREditor::GetGlobalPaletteArray() {
    return GlobalPaletteArray(GetGlobalPaletteNode());
}

// ---- Title sets --------------------------------------------------------------------------------------

uint32_t DREditor::GetVTSCount() {
    return GetVTSArray().GetChildCount();
}

VTSEditor DREditor::GetVTSAt(uint32_t index) {
    return GetVTSArray().GetAt(index);
}

VTSEditor DREditor::GetVTSByName(const std::string& name) {
    return GetVTSArray().FindByName(name);
}

VTSEditor DREditor::InsertVTSAt(uint32_t index) {
    return GetVTSArray().InsertAt(index);
}

// The count is the index just past the last title set: with 3 of them the new one goes to index 3.
VTSEditor DREditor::AppendVTS() {
    return InsertVTSAt(GetVTSCount());
}

// Title sets behind the removed one move down an index, so a loop that removes several should run
// from the highest index to the lowest.
void DREditor::RemoveVTS(uint32_t index) {
    GetVTSArray().EraseChildAt(index);
}

// ---- Program chains ----------------------------------------------------------------------------------

uint32_t DREditor::GetPGCCount() {
    return GetPGCArray().GetChildCount();
}

PGCEditor DREditor::GetPGCAt(uint32_t index) {
    return GetPGCArray().GetAt(index);
}

PGCEditor DREditor::GetPGCByName(const std::string& name) {
    return GetPGCArray().FindByName(name);
}

PGCEditor DREditor::InsertPGCAt(uint32_t index) {
    return GetPGCArray().InsertAt(index);
}

PGCEditor DREditor::AppendPGC() {
    return InsertPGCAt(GetPGCCount());
}

// The check has to precede the dereference of the node below. Work on with the returned editor,
// which is bound to the inserted chain, and not with the argument.
PGCEditor DREditor::InsertPGCCopyAt(const PGCEditor& pgc, uint32_t index) {
    pgc.CheckValid();
    PGCArray list = GetPGCArray();
    return PGCEditor(list.InsertChildAt(*pgc.GetNode(), index));
}

PGCEditor DREditor::AppendPGCCopy(const PGCEditor& pgc) {
    return InsertPGCCopyAt(pgc, GetPGCCount());
}

// Takes the first match in list order, so if several chains were marked as first play the later
// ones are ignored. With none, the result is an unbound editor.
PGCEditor DREditor::GetFirstPlayPGC() {
    const PGCArray list = GetPGCArray();
    for (PGCEditor pgc : list) {
        if (pgc.IsFirstPlay()) return pgc;
    }
    return PGCEditor();
}

// ---- Overview ----------------------------------------------------------------------------------------

int32_t DREditor::GetSelectionFocus() {
    return static_cast<int32_t>(GetOverview().GetSelectionFocus());
}

void DREditor::SetSelectionFocus(int32_t focus) {
    GetOverview().SetSelectionFocus(focus);
}

// ---- Session files -----------------------------------------------------------------------------------

SFEditor DREditor::GetSessionFileByName(const std::string& name) {
    return GetSessionFilesSet().Find(name);
}

bool DREditor::HasSessionFile(const std::string& name) {
    return GetSessionFilesSet().HasChild(name);
}

// An unknown name is no error and changes nothing. The validity test must stay ahead of the erase,
// because an unbound entry has no index in the set to erase by.
void DREditor::RemoveSessionFile(const std::string& name) {
    SFSet set = GetSessionFilesSet();
    const SFEditor entry = set.Find(name);
    if (!entry.IsValid()) return;
    set.EraseChildAt(static_cast<uint32_t>(entry.GetIndexInParent()));
}

// The name is output alone: the value passed in is not read, and it is overwritten with the name
// the new entry received from the set.
void DREditor::AddSessionFile(std::string& name, const FileSpec& file) {
    SFEditor entry = GetSessionFilesSet().AddNew();
    NodePtr scratch(new AVTree(InternName("SessionFileRef")));
    // The reference is first built on a scratch node against the current project file, so the
    // project file should be set before files are added.
    const FileRef reference(scratch->AsMultiNode(), file, GetProjectFile());
    entry.SetSessionFileRef(reference);
    name = entry.GetName();
}

// Unlike GetSessionFileByName, this adds an entry when the name is unknown, so it can change the
// project.
SFEditor DREditor::GetOrAddSessionFile(const std::string& name) {
    return GetSessionFilesSet().FindOrAdd(name);
}

SFEditor DREditor::AddSessionFileEntry() {
    return GetSessionFilesSet().AddNew();
}

// Matches an entry by the first part of its first stream, ignoring case and extension, so a search
// for "clip.wav" also finds an entry whose stream is "clip.ac3" in the same folder. The first
// match in set order wins; with none the editor is unbound.
SFEditor DREditor::FindSessionFileOfSource(const FileSpec& file) {
    // The wanted file goes through a reference as well, so both sides of the comparison have the
    // form that GetFullPath gives.
    const std::string wanted = PathWithoutExtension(RootReferencePathOf(file, GetProjectFile()));
    const SFSet set = GetSessionFilesSet();
    for (SFEditor entry : set) {
        if (static_cast<uint32_t>(entry.GetSFType()) == kRootMenuEntryType) continue;
        // Guards the read of stream 0 below; an entry without streams cannot match.
        if (entry.GetStreamFileCount() == 0) continue;
        Stream::StreamFileEditor stream;
        entry.GetStreamFileAt(0, stream);
        FileRef part;
        stream.GetFirstPartFile(part);
        // An entry whose first part names no file is passed over, so that an empty path is never
        // compared.
        if (!part.IsValid() || part.IsEmpty()) continue;
        if (EqualNoCase(PathWithoutExtension(part.GetFullPath()), wanted)) return entry;
    }
    return SFEditor();
}

// Compares the entry's own session file, not its streams, and here the extension counts: two files
// that differ just in extension do not match. Case is still ignored.
SFEditor DREditor::FindSessionFileOfSessionFile(const FileSpec& file) {
    const std::string wanted = RootReferencePathOf(file, GetProjectFile());
    const SFSet set = GetSessionFilesSet();
    for (SFEditor entry : set) {
        if (static_cast<uint32_t>(entry.GetSFType()) != kRootSessionEntryType) continue;
        FileRef reference = entry.GetSessionFileRef();
        if (!reference.IsValid() || reference.IsEmpty()) continue;
        if (EqualNoCase(reference.GetFullPath(), wanted)) return entry;
    }
    return SFEditor();
}

void DREditor::ClearSessionFileCache() {
    GetSessionFilesSet().ClearCache();
}

SessionFileMgrCache* DREditor::GetSessionFileMgrCache() {
    return GetSessionFilesSet().GetSessionFileMgrCache();
}

void DREditor::SetSessionFileMgrCache(SessionFileMgrCache* cache) {
    GetSessionFilesSet().SetSessionFileMgrCache(cache);
}

// ---- Volume information ------------------------------------------------------------------------------

Image::ImageScript DREditor::GetImageScript() {
    return Image::ImageScript(GetVolInfo().GetImageScriptNode());
}

eProjectType DREditor::GetProjectType() {
    return GetVolInfo().GetProjectType();
}

bool DREditor::IsVCDProject() {
    return static_cast<uint32_t>(GetProjectType()) == 2;
}

bool DREditor::IsSVCDProject() {
    return static_cast<uint32_t>(GetProjectType()) == 1;
}

// Covers project types 1 and 2; other types give false.
bool DREditor::IsVideoCDProject() {
    return IsVCDProject() || IsSVCDProject();
}

uint32_t DREditor::CountMenus() {
    return GetPGCArray().CountMenuPGCs();
}

void DREditor::SetProjectType(eProjectType type) {
    GetVolInfo().SetProjectType(type);
}

// ---- Directory reference -----------------------------------------------------------------------------

void DREditor::SetDirectoryReference(const EditorBase& reference) {
    SetDirectoryReferenceNode(reference);
}

// Takes the path as text, where SetDirectoryReferenceFile takes a FileSpec. Both build the
// reference against the current project file and then store it under the root.
void DREditor::SetDirectoryReferencePath(const std::string& path) {
    // The scratch tree holds the node that the reference edits, so it has to outlive the call that
    // stores the reference.
    NodePtr scratch(new AVTree(InternName("DirectoryReference")));
    const FileRef reference(scratch->AsMultiNode(), path, GetProjectFile());
    SetDirectoryReferenceNode(reference);
}

void DREditor::SetDirectoryReferenceFile(const FileSpec& file) {
    NodePtr scratch(new AVTree(InternName("DirectoryReference")));
    const FileRef reference(scratch->AsMultiNode(), file, GetProjectFile());
    SetDirectoryReferenceNode(reference);
}

// Resolves afresh on each call against the current project file, so the result can change after
// SetProjectFile. An absent or empty reference gives an empty string without trying to resolve.
std::string DREditor::GetDirectoryReferencePath() {
    FileRef reference = GetDirectoryReference();
    if (!reference.IsValid() || reference.IsEmpty()) return std::string();
    FileSpec resolved;
    reference.ResolveFrom(resolved, GetProjectFile(), GetDefaultResolveFlags(), GetLocateChooser());
    return resolved.GetPath();
}

void DREditor::GetDirectoryReferenceFolder(FileSpec& out) {
    FileRef reference = GetDirectoryReference();
    if (!reference.IsValid() || reference.IsEmpty()) {
        // Clears whatever the caller passed in, so that an old folder is not taken for the result.
        out = FileSpec();
        return;
    }
    reference.ResolveFrom(out, GetProjectFile(), GetDefaultResolveFlags(), GetLocateChooser());
}

void DREditor::SetSVCD(const EditorBase& svcd) {
    SetSVCDNode(svcd);
}
