// Session files: their stream files found and created by identity, the session-file reference and
// the cached location of the session file.
#include "dvd/schemas/stream/SessionFileEditor.h"

#include <iterator>
#include <new>
#include <stdexcept>

#include "dvd/model/DREditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/StreamInfoKeys.h"

namespace Stream {

namespace {

// The identity of a stream file: the "UniqueID" of its "StreamInfo" child (created when missing).
uint32_t StreamFileID(StreamFileEditor& stream) {
    // The node is fetched through a call that may create it, so even a plain lookup by identity
    // can change the tree.
    const StreamInfoEditor info(stream.GetStreamInfoNode());
    return StdFieldEditor<uint32_t>(info, StreamInfoKeys::UniqueID).Get();
}

} // namespace

SessionFileEditor& StreamFileArray::GetSessionFile() const {
    return dynamic_cast<SessionFileEditor&>(GetParentEditor());
}

// The root is passed twice, first as the node being edited and then as the document root, so
// GetRoot is not null for a standalone session file with a non-null root.
SessionFileEditor::SessionFileEditor(AVTreeMultiNode* root, AVTreeBase* undoLog)
    : SessionFileEditorBase(EditorLocator{
          root, root, undoLog != nullptr ? AVUndoAccessor(undoLog) : AVUndoAccessor(), nullptr}) {}

TapeListEditor& SessionFileEditor::GetTapeList(TapeListEditor& out) {
    out = TapeListEditor(GetChildTree(SessionFileKeys::TapeList));
    return out;
}

bool SessionFileEditor::IsInProject() const {
    CheckValid();
    if (GetRoot() == nullptr) return false;
    try {
        // The pointer form of the cast gives null for a root of another class, so a standalone
        // session file answers false instead of raising. Exceptions not derived from
        // std::runtime_error still pass through.
        return dynamic_cast<const DREditor*>(&GetRootEditor()) != nullptr;
    } catch (const std::runtime_error&) {
        return false; // no editor can be made for the root: not a project's
    }
}

SFEditor& SessionFileEditor::GetOwnerSF() const {
    return dynamic_cast<SFEditor&>(GetParentEditor());
}

StreamFileArray SessionFileEditor::GetStreamFileArray() {
    EditorLocator locator = GetChildContainer(SessionFileKeys::StreamFileArray);
    // The element class is set before the array is built from the locator. It is the key under
    // which RegisterSessionFileEditorPrototypes registers StreamFileArray.
    locator.elementClass = &SessionFileKeys::StreamFileArrayElement;
    return StreamFileArray(locator);
}

uint32_t SessionFileEditor::GetStreamFileCount() {
    return GetStreamFileArray().GetChildCount();
}

void SessionFileEditor::GetStreamFile(uint32_t index, StreamFileEditor& out) {
    out = GetStreamFileArray().GetAt(index);
}

// With identities 3, 5, 5 a search for 5 gives the second stream file. Callers need an unbound
// `out`, or HasStreamFileID, to tell a miss from a hit.
void SessionFileEditor::FindStreamFileByID(uint32_t uniqueID, StreamFileEditor& out) {
    const StreamFileArray files = GetStreamFileArray();
    for (StreamFileEditor stream : files) {
        if (StreamFileID(stream) == uniqueID) {
            out = stream;
            return;
        }
    }
}

// The local editor starts unbound and is bound only by a match, so its validity is the answer.
// Identity 0 also matches a stream file that has not been given one.
bool SessionFileEditor::HasStreamFileID(uint32_t uniqueID) {
    StreamFileEditor found;
    FindStreamFileByID(uniqueID, found);
    return found.IsValid();
}

// No check for a duplicate identity is made here. The new stream file goes last, so with a
// repeated identity FindStreamFileByID still gives the earlier one.
StreamFileEditor& SessionFileEditor::CreateStreamFileWithID(uint32_t uniqueID, StreamFileEditor& out) {
    StreamFileArray files = GetStreamFileArray();
    out = files.AppendNew();
    // The append has to come first: the identity is written into the StreamInfo of the node it has
    // just made.
    StreamInfoEditor info(out.GetStreamInfoNode());
    StdFieldEditor<uint32_t>(info, StreamInfoKeys::UniqueID).Set(uniqueID);
    SetLastUniqueID(uniqueID);
    return out;
}

// The counter is moved on by CreateStreamFileWithID, not here: with "LastUniqueID" 7 the new
// stream file gets 8 and the counter becomes 8.
StreamFileEditor& SessionFileEditor::CreateStreamFile(StreamFileEditor& out) {
    // Unsigned arithmetic: after 4294967295 the next identity is 0, as the stored counter wraps.
    return CreateStreamFileWithID(GetLastUniqueID() + 1, out);
}

FileRef SessionFileEditor::GetSessionFileRef() {
    return FileRef(GetChildTree(SessionFileKeys::SessionFileRef));
}

void SessionFileEditor::SetSessionFileRef(const EditorBase& reference) {
    SetChildTree(SessionFileKeys::SessionFileRef, reference);
}

// The child is looked up directly because GetSessionFileRef would create it. A child that exists
// but is empty counts as no reference too.
bool SessionFileEditor::IsReferenced() const {
    const AVTree* stored =
        FieldKey::FindSubtree(SessionFileKeys::SessionFileRef, static_cast<const AVTreeBase&>(AsTree()));
    if (stored == nullptr) return false;
    // FileRef binds to a non-const node, hence the cast; the reference is only asked whether it is
    // empty.
    const FileRef reference(const_cast<AVTree*>(stored)->AsMultiNode());
    return !reference.IsEmpty();
}

FileSpec SessionFileEditor::ResolveSessionFileRef(const FileSpec& base) {
    FileRef reference = GetSessionFileRef();
    FileSpec found;
    reference.ResolveFrom(found, base, GetDefaultResolveFlags(), GetLocateChooser());
    return found;
}

SessionFileCache& SessionFileEditor::GetSessionFileCache() {
    AVUndo::ClientCache* cache = EditorBase::GetCache();
    if (cache == nullptr) {
        // The non-throwing new turns a lack of memory into the same KV error as a cache of another
        // class.
        auto* made = new (std::nothrow) SessionFileCache();
        if (made == nullptr) ThrowKVErr(1);
        // The node keeps the cache from here on, so callers must not delete what the returned
        // reference points to.
        SetCache(made);
        return *made;
    }
    auto* own = dynamic_cast<SessionFileCache*>(cache);
    if (own == nullptr) ThrowKVErr(1);
    return *own;
}

bool SessionFileEditor::HasCache() const {
    return EditorBase::GetCache() != nullptr;
}

void SessionFileEditor::SetSessionFileSpec(const FileSpec& file) {
    GetSessionFileCache().sessionFile = file;
}

FileSpec SessionFileEditor::GetSessionFileSpec() {
    // Any attached cache ends the search, even one whose location is unset, as after a bare
    // GetSessionFileCache call. SetSessionFileRef does not touch the cache, so a location found
    // earlier stays until SetSessionFileSpec replaces it.
    if (HasCache()) return GetSessionFileCache().sessionFile;
    // This test has to precede the cast below, which would raise std::bad_cast for a root of
    // another class.
    if (!IsInProject()) return FileSpec();
    DREditor& project = dynamic_cast<DREditor&>(GetRootEditor());
    // IsReferenced is asked first so that ResolveSessionFileRef, which creates a missing child,
    // runs only when a reference is there.
    const FileSpec location =
        IsReferenced() ? ResolveSessionFileRef(project.GetProjectFileFolder()) : project.GetProjectFile();
    SetSessionFileSpec(location);
    return location;
}

void RegisterSessionFileEditorPrototypes() {
    SetElementPrototype(SessionFileKeys::StreamFileArrayElement, StreamFileArray());
    // StreamFileArray::GetSessionFile casts the parent editor to this derived class, so
    // registering the base in its place would not do.
    SessionFileEditorBase::kSchema.SetPrototype(SessionFileEditor());
    RegisterStreamFilePrototypes();
}

} // namespace Stream
