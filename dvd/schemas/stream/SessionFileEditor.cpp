// Session files: their stream files found and added by identity, and the session-file reference.
#include "dvd/schemas/stream/SessionFileEditor.h"

#include <iterator>

#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/vocabulary/StreamInfoKeys.h"

namespace Stream {

namespace {

// The identity of a stream file: the "UniqueID" of its "StreamInfo" child (created when missing).
uint32_t StreamFileID(StreamFileEditor& stream) {
    const StreamInfoEditor info(stream.GetStreamInfoNode());
    return StdFieldEditor<uint32_t>(info, StreamInfoKeys::UniqueID).Get();
}

} // namespace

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
    SessionFileEditorBase::kSchema.SetPrototype(SessionFileEditor());
    RegisterStreamFilePrototypes();
}

} // namespace Stream
