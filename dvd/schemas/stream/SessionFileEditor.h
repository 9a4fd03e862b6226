// Session files and their stream files: the editors the project model uses to find, add and reference them.
#pragma once

#include <cstdint>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/StreamFileKeys.h"

namespace Stream {

// "StreamFile" nodes (keys: Stream::StreamFileKeys), the "S" elements of a session file's
// "StreamFileArray". Least form: the stream information and the system-stream parts.
class StreamFileEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    StreamFileEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StreamFileEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetStreamInfoNode() { return GetChildTree(StreamFileKeys::StreamInfo); }
    EditorLocator GetSystemStreamPartsNode() { return GetChildContainer(StreamFileKeys::SystemStreamParts); }
};

// "SystemStreamPart" nodes (keys: Stream::SystemStreamPartKeys): the byte range [From, To) of one
// media file; To 0 stands for the end of the file.
class SystemStreamPartEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SystemStreamPartEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SystemStreamPartEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    void SetAssetModDate(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SystemStreamPartKeys::AssetModDate, v);
    }
    uint64_t GetFrom() const { return GetField<StdFieldEditor<uint64_t>>(SystemStreamPartKeys::From); }
    void SetFrom(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(SystemStreamPartKeys::From, v); }
    uint64_t GetTo() const { return GetField<StdFieldEditor<uint64_t>>(SystemStreamPartKeys::To); }
    void SetTo(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(SystemStreamPartKeys::To, v); }
    EditorLocator GetFileNode() { return GetChildTree(SystemStreamPartKeys::File); }
    // The "File" child becomes a copy of the editor's node (an unbound editor erases it).
    void SetFile(const EditorBase& file) { SetChildTree(SystemStreamPartKeys::File, file); }
};

// The editor of a system-stream part.
class SystemStreamPartEditor : public SystemStreamPartEditorBase {
public:
    using SystemStreamPartEditorBase::SystemStreamPartEditorBase;
    EditorBase* Clone() const override { return new SystemStreamPartEditor(*this); }
};

// The parts of a stream file, in order ("SystemStreamParts", elements "SystemStreamPart").
using SystemStreamPartArray = EditorArray<SystemStreamPartEditor>;

// The editor of a stream file.
class StreamFileEditor : public StreamFileEditorBase {
public:
    using StreamFileEditorBase::StreamFileEditorBase;
    EditorBase* Clone() const override { return new StreamFileEditor(*this); }

    // The identity ("UniqueID") of the stream information; 0 when it has none (nothing is created).
    uint32_t GetUniqueID() const;
    // True when "SystemStreamParts" has an element (nothing is created).
    bool HasSystemStreamParts() const;
    // `out` becomes the "File" reference of the first system-stream part (the part's "File" child
    // is created empty when it has none), or an unbound reference when the stream has no parts;
    // the stream's part list is not created.
    void GetFirstPartFile(FileRef& out) const;
};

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

// Registers the prototypes of the stream-file classes above and the containers of "S" and
// "SystemStreamPart". A second run replaces each by an equal one.
void RegisterSessionFileEditorPrototypes();

} // namespace Stream
