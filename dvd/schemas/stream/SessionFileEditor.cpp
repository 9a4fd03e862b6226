// Session files and their stream files: descriptors, the look-ups and insertions by identity, the first part
// file.
#include "dvd/schemas/stream/SessionFileEditor.h"

#include <iterator>

#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/vocabulary/StreamInfoKeys.h"

// clang-format off
namespace Stream {

namespace {

constinit const SchemaChild kStreamFileChildren[] = {
    {&StreamFileKeys::StreamInfo, SchemaChildKind::Tree, &StreamInfoEditorBase::kSchema, nullptr},
    {&StreamFileKeys::SystemStreamParts, SchemaChildKind::Array, &SystemStreamPartEditorBase::kSchema, &StreamFileKeys::SystemStreamPartsElement},
};
constinit const SchemaChild kSystemStreamPartChildren[] = {
    {&SystemStreamPartKeys::File, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
};

} // namespace

constinit const SchemaClass StreamFileEditorBase::kSchema{"Stream::StreamFileEditorBase", &StreamFileKeys::kGroup,
    std::begin(kStreamFileChildren), std::end(kStreamFileChildren)};
constinit const SchemaClass SystemStreamPartEditorBase::kSchema{"Stream::SystemStreamPartEditorBase", &SystemStreamPartKeys::kGroup,
    std::begin(kSystemStreamPartChildren), std::end(kSystemStreamPartChildren)};
// clang-format on

namespace {

// The identity of a stream file: the "UniqueID" of its "StreamInfo" child (created when missing).
uint32_t StreamFileID(StreamFileEditor& stream) {
    const StreamInfoEditor info(stream.GetStreamInfoNode());
    return StdFieldEditor<uint32_t>(info, StreamInfoKeys::UniqueID).Get();
}

} // namespace

bool StreamFileEditor::HasSystemStreamParts() const {
    const AVTreeArray* parts =
        FieldKey::FindArray(StreamFileKeys::SystemStreamParts, static_cast<const AVTreeBase&>(AsTree()));
    return parts != nullptr && parts->ChildCount() != 0;
}

uint32_t StreamFileEditor::GetUniqueID() const {
    const AVTree* info =
        FieldKey::FindSubtree(StreamFileKeys::StreamInfo, static_cast<const AVTreeBase&>(AsTree()));
    return info != nullptr ? FieldKey::Get<uint32_t>(StreamInfoKeys::UniqueID, *info) : 0;
}

void StreamFileEditor::GetFirstPartFile(FileRef& out) const {
    AVTreeArray* parts = FieldKey::FindArray(StreamFileKeys::SystemStreamParts, AsTree());
    if (parts == nullptr || parts->ChildCount() == 0) {
        out = FileRef();
        return;
    }
    const SystemStreamPartArray list(
        EditorLocator{parts, GetRoot(), GetAccessor(), &StreamFileKeys::SystemStreamPartsElement});
    SystemStreamPartEditor first = list.GetAt(0);
    out = FileRef(first.GetFileNode());
}

StreamFileArray SessionFileEditor::GetStreamFileArray() {
    EditorLocator locator = GetChildContainer(SessionFileKeys::StreamFileArray);
    locator.elementClass = &SessionFileKeys::StreamFileArrayElement;
    return StreamFileArray(locator);
}

uint32_t SessionFileEditor::GetStreamFileCount() {
    return GetStreamFileArray().GetChildCount();
}

void SessionFileEditor::GetStreamFile(uint32_t index, StreamFileEditor& out) {
    out = GetStreamFileArray().GetAt(index);
}

void SessionFileEditor::FindStreamFileByID(uint32_t uniqueID, StreamFileEditor& out) {
    const StreamFileArray files = GetStreamFileArray();
    for (StreamFileEditor stream : files) {
        if (StreamFileID(stream) == uniqueID) {
            out = stream;
            return;
        }
    }
}

bool SessionFileEditor::HasStreamFileID(uint32_t uniqueID) {
    StreamFileEditor found;
    FindStreamFileByID(uniqueID, found);
    return found.IsValid();
}

void SessionFileEditor::AddStreamFileWithID(uint32_t uniqueID, StreamFileEditor& out) {
    StreamFileArray files = GetStreamFileArray();
    out = files.Append();
    StreamInfoEditor info(out.GetStreamInfoNode());
    StdFieldEditor<uint32_t>(info, StreamInfoKeys::UniqueID).Set(uniqueID);
    SetLastUniqueID(uniqueID);
}

FileRef SessionFileEditor::GetSessionFileRef() {
    return FileRef(GetChildTree(SessionFileKeys::SessionFileRef));
}

void SessionFileEditor::SetSessionFileRef(const EditorBase& reference) {
    SetChildTree(SessionFileKeys::SessionFileRef, reference);
}

void RegisterSessionFileEditorPrototypes() {
    SetElementPrototype(SessionFileKeys::StreamFileArrayElement, StreamFileArray());
    SetElementPrototype(StreamFileKeys::SystemStreamPartsElement, SystemStreamPartArray());
    SystemStreamPartEditorBase::kSchema.SetPrototype(SystemStreamPartEditor());
    StreamFileEditorBase::kSchema.SetPrototype(StreamFileEditor());
}

} // namespace Stream
