// Session files and their stream files: the editors the project model uses to find, add and reference them.
#pragma once

#include <cstdint>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vocabulary/SessionFileKeys.h"

namespace Stream {

// A session file's stream files ("StreamFileArray", elements "S"), in order. New stream files are
// named "AS", "BS", ... from the document's "uniqueCounts".
class StreamFileArray : public EditorArray<StreamFileEditor> {
public:
    StreamFileArray() noexcept = default;
    explicit StreamFileArray(const EditorLocator& locator) : EditorArray<StreamFileEditor>(locator) {}
    EditorBase* Clone() const override { return new StreamFileArray(*this); }
};

// The editor of a session-file node (an "sf" entry's `session` child, or a session file as its own
// document). Every stream file carries an identity, the "UniqueID" of its "StreamInfo" child;
// "LastUniqueID" is the last identity given out.
class SessionFileEditor : public SessionFileEditorBase {
public:
    using SessionFileEditorBase::SessionFileEditorBase;
    EditorBase* Clone() const override { return new SessionFileEditor(*this); }

    uint32_t GetCurrentVersion() const {
        return GetField<StdFieldEditor<uint32_t>>(SessionFileKeys::CurrentVersion);
    }
    void SetCurrentVersion(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SessionFileKeys::CurrentVersion, v);
    }
    uint32_t GetLastUniqueID() const {
        return GetField<StdFieldEditor<uint32_t>>(SessionFileKeys::LastUniqueID);
    }
    void SetLastUniqueID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SessionFileKeys::LastUniqueID, v); }

    // The list of stream files, its array created (an undoable change) when absent.
    StreamFileArray GetStreamFileArray();
    uint32_t GetStreamFileCount();
    // `out` becomes an editor over the stream file at the index; an index past the end raises
    // BadEditorExcept "Not multi-node in container.".
    void GetStreamFile(uint32_t index, StreamFileEditor& out);
    // Walks the stream files in list order (each one's "StreamInfo" is created when missing, and
    // then reads identity 0) and copies the first whose identity equals `uniqueID` into `out`;
    // `out` is left as it was when none does.
    void FindStreamFileByID(uint32_t uniqueID, StreamFileEditor& out);
    // True when a stream file has that identity.
    bool HasStreamFileID(uint32_t uniqueID);
    // Appends a new stream file (bound to its class when this node is bound) as an undoable
    // change, copies it into `out`, and sets its identity and "LastUniqueID" to `uniqueID` (which
    // may lower "LastUniqueID").
    void AddStreamFileWithID(uint32_t uniqueID, StreamFileEditor& out);

    // A reference over the "SessionFileRef" child (created empty when absent).
    FileRef GetSessionFileRef();
    // "SessionFileRef" becomes a copy of the editor's node; an unbound editor erases it. One
    // undoable change.
    void SetSessionFileRef(const EditorBase& reference);
};

// Registers the session file's prototypes (the "S" container and the session-file editor), then
// the whole stream-file schema (RegisterStreamFilePrototypes). A second run replaces each
// prototype by an equal one.
void RegisterSessionFileEditorPrototypes();

} // namespace Stream
