// Session files and their stream files: the editors the project model uses to find, add and reference them.
#pragma once

#include <cstdint>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/SessionFileKeys.h"

class SFEditor;

namespace Stream {

class SessionFileEditor;

// A session file's stream files ("StreamFileArray", elements "S"), in order. New stream files are
// named "AS", "BS", ... from the document's "uniqueCounts".
class StreamFileArray : public EditorArray<StreamFileEditor> {
public:
    StreamFileArray() noexcept = default;
    explicit StreamFileArray(const EditorLocator& locator) : EditorArray<StreamFileEditor>(locator) {}
    EditorBase* Clone() const override { return new StreamFileArray(*this); }

    // The session file that holds the array: the parent editor, kept by the parent's tree cache
    // (use it in place, never delete it). A parent of another class raises std::bad_cast; the
    // parent-editor errors of EditorBase pass through.
    SessionFileEditor& GetSessionFile() const;
};

// Where a session file lives on disk, kept in the client cache of the "SessionFile" node; it is
// not saved with the tree and dies with the node.
class SessionFileCache : public AVUndo::ClientCache {
public:
    SessionFileCache() = default;
    SessionFileCache(const SessionFileCache&) = default;
    SessionFileCache& operator=(const SessionFileCache&) = default;
    ClientCache* Clone() const override { return new SessionFileCache(*this); }

    FileSpec sessionFile; // unset until a location is known
};

// The editor of a session-file node (an "sf" entry's `session` child, or a session file as its own
// document). Every stream file carries an identity, the "UniqueID" of its "StreamInfo" child;
// "LastUniqueID" is the last identity given out.
class SessionFileEditor : public SessionFileEditorBase {
public:
    using SessionFileEditorBase::SessionFileEditorBase;
    SessionFileEditor() noexcept = default;
    // A session file as its own document: bound to `root`, which is its own document root, with
    // edits recorded in the log under `undoLog` (null: not recorded).
    SessionFileEditor(AVTreeMultiNode* root, AVTreeBase* undoLog);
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
    uint32_t GetSessionFileModDate() const {
        return GetField<StdFieldEditor<uint32_t>>(SessionFileKeys::SessionFileModDate);
    }
    void SetSessionFileModDate(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SessionFileKeys::SessionFileModDate, v);
    }
    // The tape list, created empty (a logged change) when absent.
    TapeListEditor& GetTapeList(TapeListEditor& out);

    // True when the editor of the document root is the project root's editor (DREditor): the
    // session file hangs in a project's session-file entry. False without a root, or when no
    // editor can be made for the root.
    bool IsInProject() const;
    // The project's session-file entry that holds this session file: the parent editor, kept by
    // the parent's tree cache. Another class raises std::bad_cast.
    SFEditor& GetOwnerSF() const;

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
    // may lower "LastUniqueID"); answers `out`.
    StreamFileEditor& CreateStreamFileWithID(uint32_t uniqueID, StreamFileEditor& out);
    // CreateStreamFileWithID with "LastUniqueID" + 1.
    StreamFileEditor& CreateStreamFile(StreamFileEditor& out);

    // A reference over the "SessionFileRef" child (created empty when absent).
    FileRef GetSessionFileRef();
    // "SessionFileRef" becomes a copy of the editor's node; an unbound editor erases it. One
    // undoable change.
    void SetSessionFileRef(const EditorBase& reference);
    // True when "SessionFileRef" holds a reference (nothing is created).
    bool IsReferenced() const;
    // The file "SessionFileRef" designates, resolved against the folder of `base` (`base` itself
    // when it is a folder) with the engine's default resolve flags and locate chooser. The file
    // errors of the resolution pass through.
    FileSpec ResolveSessionFileRef(const FileSpec& base);

    // The cache of the node, attached (empty) on first use. A client cache of another class on
    // the node, or no memory for a new one, raises KV_X ('KVer', 1).
    SessionFileCache& GetSessionFileCache();
    // True when a client cache (of any class) is attached to the node.
    bool HasCache() const;
    // Stores the location in the cache, attaching it when missing.
    void SetSessionFileSpec(const FileSpec& file);
    // The location of the session file: the cached one when a cache is attached; inside a project,
    // the reference resolved against the project file's folder, or the project file itself when
    // "SessionFileRef" is empty, stored in the cache and answered; otherwise an unset FileSpec and
    // nothing attached.
    FileSpec GetSessionFileSpec();
};

// Registers the session file's prototypes (the "S" container and the session-file editor), then
// the whole stream-file schema (RegisterStreamFilePrototypes). A second run replaces each
// prototype by an equal one.
void RegisterSessionFileEditorPrototypes();

} // namespace Stream
