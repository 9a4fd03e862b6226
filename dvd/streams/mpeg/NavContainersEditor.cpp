// The navigation containers editor: locating, loading and appending header containers in the
// parameter data file.
#include "dvd/streams/mpeg/NavContainersEditor.h"

#include "dvd/files/FileRef.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// These child names are the keys for both loading and saving, so a container is found again only
// if both sides use the same one.
constexpr const char* kSeqName = "Seq_Header";
constexpr const char* kGOPName = "GOP_Header";
constexpr const char* kPicName = "Pic_Header";
// References of the data file are resolved without asking the user.
constexpr int32_t kParamFileResolveFlags = kResolveKnownFolders | kResolveNoThrow;

} // namespace

// Every constructor provides a Held, so the other methods use it without a null test.
EncoderVideoParamsEditor::EncoderVideoParamsEditor() : held_(std::make_shared<Held>()) {}

EncoderVideoParamsEditor::EncoderVideoParamsEditor(const EditorLocator& locator)
    : MPVNavContainersEditor(locator), held_(std::make_shared<Held>()) {}

// The memberwise copy shares the Held object: copies, assigned editors and clones see the same
// loaded containers and each other's changes to them. The folder is copied by value, so a later
// SetFolder affects one editor only.
EncoderVideoParamsEditor::EncoderVideoParamsEditor(const EncoderVideoParamsEditor& other) = default;

EncoderVideoParamsEditor&
EncoderVideoParamsEditor::operator=(const EncoderVideoParamsEditor& other) = default;

EncoderVideoParamsEditor::~EncoderVideoParamsEditor() = default;

EditorBase* EncoderVideoParamsEditor::Clone() const {
    return new EncoderVideoParamsEditor(*this);
}

// The folder must be set before containers are loaded or saved: it is the base for resolving the
// data file's reference, and the name of a new data file is derived from it.
void EncoderVideoParamsEditor::SetFolder(const FileSpec& folder) {
    folder_ = folder;
}

// A "ParamDataFile" child can exist with an empty reference, which counts as not set.
bool EncoderVideoParamsEditor::ParamDataFileSet() const {
    if (!HasChild("ParamDataFile")) return false;
    FileRef reference(FindChild("ParamDataFile"));
    return !reference.IsEmpty();
}

FileSpec EncoderVideoParamsEditor::ResolveParamDataFile(const FileSpec& base) {
    FileSpec resolved;
    std::string path;
    if (HasChild("ParamDataFile")) {
        FileRef reference(FindChild("ParamDataFile"));
        if (!reference.IsEmpty()) {
            // The path serves only the error message below; the stored text stands in when no full
            // path can be formed.
            path = reference.GetFullPath();
            if (path.empty()) path = reference.GetStoredPath();
            reference.ResolveFrom(resolved, base, kParamFileResolveFlags, nullptr);
        }
    }
    if (!resolved.IsSet() || !resolved.Exists())
        ThrowDVDErrMsg(kParamDataFileNotFound, (path + " not found").c_str());
    return resolved;
}

// The presence test comes first so that a missing container is reported by its name, before the
// data file is searched for.
void EncoderVideoParamsEditor::LocateContainer(const std::string& name, FileSpec& dataFile, uint32_t& endian,
                                               uint64_t& offset, uint32_t& count) {
    if (!HasChild(name)) ThrowKVErrMsg(kErrOutOfMemory, (name + " not found in param list").c_str());
    GetHeaderInfo(name, endian, offset, count);
    dataFile = ResolveParamDataFile(folder_);
}

template <class C>
C& EncoderVideoParamsEditor::Load(std::unique_ptr<C>& held, const char* name, bool writable) {
    // A container is read once and then shared, so the writable argument matters only for the call
    // that loads it. If anything throws before the assignment at the end, held stays empty and the
    // next call tries again.
    if (held) return *held;
    FileSpec dataFile;
    uint32_t endian = 1;
    uint64_t offset = 0;
    uint32_t count = 0;
    LocateContainer(name, dataFile, endian, offset, count);
    universal_file_rt_stream file(&dataFile, kFileStreamRead);
    if (const int32_t rc = file.GetError()) ThrowDVDErr(rc);
    // An endian value of 1 is passed on as true. SaveContainers stores 1 for each blob it writes,
    // so those are read back the same way.
    held = std::make_unique<C>(file, offset, count, writable, endian == 1);
    return *held;
}

MPVNav::SeqHeaderContainer& EncoderVideoParamsEditor::GetSeqHeaders(bool writable) {
    return Load(held_->seq, kSeqName, writable);
}

MPVNav::GOPHeaderContainer& EncoderVideoParamsEditor::GetGOPHeaders(bool writable) {
    return Load(held_->gop, kGOPName, writable);
}

MPVNav::PicHeaderContainer& EncoderVideoParamsEditor::GetPicHeaders(bool writable) {
    return Load(held_->pic, kPicName, writable);
}

MPVNav::SeqHeaderContainer& EncoderVideoParamsEditor::GetOrCreateSeqHeaders(bool writable) {
    // An empty container is made only when none is held and the list names none. If the list names
    // one, it is loaded instead, so existing headers are not hidden by an empty container.
    if (!held_->seq && !HasChild(kSeqName)) held_->seq = std::make_unique<MPVNav::SeqHeaderContainer>();
    return GetSeqHeaders(writable);
}

MPVNav::GOPHeaderContainer& EncoderVideoParamsEditor::GetOrCreateGOPHeaders(bool writable) {
    if (!held_->gop && !HasChild(kGOPName)) held_->gop = std::make_unique<MPVNav::GOPHeaderContainer>();
    return GetGOPHeaders(writable);
}

MPVNav::PicHeaderContainer& EncoderVideoParamsEditor::GetOrCreatePicHeaders(bool writable) {
    if (!held_->pic && !HasChild(kPicName)) held_->pic = std::make_unique<MPVNav::PicHeaderContainer>();
    return GetPicHeaders(writable);
}

// One modified container causes all three to be appended, so each must be held already or be
// loadable from the data file; otherwise its getter throws. When nothing was modified, the file is
// not touched and the result is false.
bool EncoderVideoParamsEditor::SaveContainers() {
    Held& h = *held_;
    const bool modified =
        (h.seq && h.seq->IsModified()) || (h.gop && h.gop->IsModified()) || (h.pic && h.pic->IsModified());
    if (!modified) return false;
    const FileSpec base = folder_;
    const bool referenced = ParamDataFileSet();
    FileSpec path;
    if (referenced) {
        path = ResolveParamDataFile(base);
    } else {
        std::string folderPath = base.GetPath();
        // Dropping the trailing separator puts the data file beside the folder, not inside it:
        // "C:\proj\movie\" becomes "C:\proj\movie.dat".
        if (!folderPath.empty() && (folderPath.back() == '\\' || folderPath.back() == '/'))
            folderPath.pop_back();
        path = FileSpec(folderPath + ".dat");
    }
    // Write access without truncation: blobs of other streams stay where their nodes point.
    universal_file_rt_stream file(&path, kFileStreamWrite);
    if (const int32_t rc = file.GetError()) ThrowDVDErr(rc);
    auto append = [&](auto& container, const char* name) {
        int64_t end = 0;
        // The end is asked for again before each blob, since the one before has moved it. With a
        // file of 1000 bytes and a first blob of 200, the offsets are 1000 and 1200.
        if (const int32_t rc = file.GetSize(&end))
            ThrowDVDErrMsg(rc, "failed getting eof for param data file");
        SetHeaderInfo(name, 1, uint64_t(end), container.NumEntries());
        container.Save(file, uint64_t(end));
    };
    // The getter runs before the lambda's body, so a container not yet held is loaded from its old
    // offset before its node is pointed at the new one.
    append(GetSeqHeaders(true), kSeqName);
    append(GetGOPHeaders(true), kGOPName);
    append(GetPicHeaders(true), kPicName);
    // A new data file is recorded only after all three blobs have been appended, so an exception
    // on the way leaves no reference to an incomplete file.
    if (!referenced) {
        NodePtr node(new AVTree(InternName("ParamDataFile")));
        FileRef reference(node->AsMultiNode());
        reference.SetFromSpec(path, base);
        SetParamDataFile(reference);
    }
    return true;
}
