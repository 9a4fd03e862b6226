// Operations of the disc-image script's editors (project type, standard folders, folder references
// and directory trees) and the registration of the script's editor prototypes.
#include "dvd/schemas/image/ImageEditors.h"

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/DirEntryKeys.h"

namespace {

// The search flags with which a click-me data folder is looked for.
constexpr int32_t kClickMeFolderSearchFlags = 0x32;

// The reference resolved relative to an existing base, else on its own, with the engine-wide flags
// and chooser.
FileSpec& ResolveFolderReference(FileRef& reference, FileSpec& out, const FileSpec& base) {
    // A base that is set but no longer on disk is skipped, so the reference falls back to
    // resolving on its own instead of failing against a missing folder.
    if (base.IsSet() && base.Exists()) {
        return reference.ResolveFrom(out, base, GetDefaultResolveFlags(), GetLocateChooser());
    }
    return reference.Resolve(out, GetDefaultResolveFlags(), GetLocateChooser());
}

// Two kinds of registration are mixed here: the folder list is a container and is registered under
// its element key, while the source and the single folder are registered on their schema class.
void RegisterImageSourcePrototypes() {
    Image::ImageSourceEditorBase::kSchema.SetPrototype(Image::ImageSource());
    SetElementPrototype(Image::ImageSourceKeys::foldersElement, Image::ImageFolders());
    Image::ImageFolderEditorBase::kSchema.SetPrototype(Image::FileDescriptor());
    Image::RegisterDirEntryPrototypes();
}

} // namespace

namespace Image {

// The partly filled result of a failed first conversion is dropped, because the fallback converts
// the original text afresh.
std::u16string AnsiToWide(const std::string& text) {
    std::u16string wide;
    if (MultiByteToWideString(text, wide, 0)) return wide;
    return NarrowToWide(text);
}

// ---- Script -----------------------------------------------------------------------------------------

eProjectType ImageScript::GetProjectType() {
    ImageOptions options;
    return GetOptions(options).GetProjectType();
}

// The local options editor is only a handle: GetOptions binds it to the script's own options, so
// the value set here stays in the script after the local goes out of scope.
void ImageScript::SetProjectType(eProjectType type) {
    ImageOptions options;
    GetOptions(options).SetProjectType(type);
}

void ImageScript::RegisterPrototypes() {
    RegisterImageEditorPrototypes();
}

// ---- Source -----------------------------------------------------------------------------------------

void ImageSource::EnsureFolders() {
    // The list editor is bound to the source's own folders, so each AppendNew raises the count
    // that the loop tests. With 2 folders present 3 are appended; with 7 the loop body never runs.
    ImageFolders folders;
    GetFolders(folders);
    while (folders.GetCount() < kStandardFolderCount) folders.AppendNew();
}

// EnsureFolders must run first, since it guarantees that index 0 exists. On a source with too few
// folders this getter therefore changes the script.
FileDescriptor& ImageSource::GetAuthoringScriptFolder(FileDescriptor& out) {
    EnsureFolders();
    ImageFolders folders;
    out = GetFolders(folders).GetAt(0);
    return out;
}

FileDescriptor& ImageSource::GetDataFolder(FileDescriptor& out) {
    EnsureFolders();
    ImageFolders folders;
    out = GetFolders(folders).GetAt(1);
    return out;
}

// Only the stored path is examined, not the disk: a reference to a deleted file still answers
// true.
bool ImageSource::HasFile() {
    const FileRef file(GetFileNode());
    return !file.GetStoredPath().empty();
}

FileSpec& ImageSource::GetFileSpec(FileSpec& out, const FileSpec& base) {
    FileRef file(GetFileNode());
    return ResolveFolderReference(file, out, base);
}

// ---- Folder -----------------------------------------------------------------------------------------

FileRef& FileDescriptor::GetFileRef(FileRef& out) {
    out = FileRef(GetFileRefNode());
    return out;
}

FileSpec& FileDescriptor::GetFileSpec(FileSpec& out, const FileSpec& base) {
    FileRef file;
    return ResolveFolderReference(GetFileRef(file), out, base);
}

// The reference is built in a detached scratch node and handed over complete, so the script's tree
// sees a single change and not one for each part of the reference. The setter copies the node,
// which lets the scratch tree be released on return.
void FileDescriptor::SetFileRef(const FileSpec& file, const FileSpec& base) {
    NodePtr scratch(new AVTree(InternName("file_ref")));
    const FileRef reference(scratch->AsMultiNode(), file, base);
    SetFileRef(static_cast<const EditorBase&>(reference));
}

void FileDescriptor::SetClickMeDataFolder(const FileSpec& folder) {
    NodePtr scratch(new AVTree(InternName("click_me_data_folder")));
    const FileRef reference(scratch->AsMultiNode(), folder, FileSpec());
    // The cast selects the generated setter that takes an editor, rather than this overload, which
    // takes a FileSpec.
    SetClickMeDataFolder(static_cast<const EditorBase&>(reference));
}

FileSpec& FileDescriptor::GetClickMeDataFolderSpec(FileSpec& out) {
    FileRef folder(GetClickMeDataFolderNode());
    return folder.Resolve(out, GetDefaultResolveFlags(), GetLocateChooser());
}

bool FileDescriptor::ClickMeDataFolderExists() {
    FileRef folder(GetClickMeDataFolderNode());
    return folder.Exists(kClickMeFolderSearchFlags);
}

// The authoring-script flag is read only when the reference is empty. Because GetFileRef creates
// an absent "file_ref", asking this question can add a node to the tree.
bool FileDescriptor::IsUnused() {
    FileRef file;
    return GetFileRef(file).IsEmpty() && !GetIsAuthoringScript();
}

DirEntry& FileDescriptor::GetDirEntry(DirEntry& out) {
    out = DirEntry(GetDirEntryNode());
    return out;
}

// The tree is searched directly instead of through GetDirEntry, which would create the missing
// root and could not be called from a const method.
bool FileDescriptor::HasEntries() const {
    CheckValid();
    const AVTree* root = FieldKey::FindSubtree(ImageFolderKeys::dir_entry, AsTree());
    if (root == nullptr) return false;
    const AVTreeArray* entries = FieldKey::FindArray(DirEntryKeys::entries, *root);
    // An absent entry array and a present but empty one give the same answer, false.
    return entries != nullptr && entries->ChildCount() > 0;
}

} // namespace Image

void RegisterImageEditorPrototypes() {
    Image::ImageScriptEditorBase::kSchema.SetPrototype(Image::ImageScript());
    Image::RegisterImageTargetsPrototypes();
    Image::RegisterImageOptionsPrototypes();
    Image::RegisterImageSinkPrototypes();
    RegisterImageSourcePrototypes();
    // This call registers the directory entries a second time, after the source step has done so;
    // the repeat just sets equal prototypes again.
    Image::RegisterImageInfoPrototypes(); // the additions, then the image information
}
