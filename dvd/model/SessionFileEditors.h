// Stream references and the project's session-file entries: their editors, the entry set and its cache.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dvd/model/TrackSchemas.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/undo/TreeCache.h"

class DREditor;
class FileRef;
class SFSet;
class SessionFileMgrCache;
namespace MenuCore {
class MenuEditor;
}
namespace Stream {
class SessionFileEditor;
class StreamFileArray;
class StreamFileEditor;
} // namespace Stream

// The editor of a "StreamRef" node: the name of an entry of the project's session-file set and
// the unique ID of a stream file in that entry's session.
class StreamRefEditor : public DravelCore::StreamRefEditorBase {
public:
    StreamRefEditor() noexcept = default;
    explicit StreamRefEditor(const EditorLocator& locator) : StreamRefEditorBase(locator) {}
    StreamRefEditor(const StreamRefEditor& other) = default;
    StreamRefEditor& operator=(const StreamRefEditor& other) = default;
    ~StreamRefEditor() override;
    EditorBase* Clone() const override { return new StreamRefEditor(*this); }

    // A default StreamRefEditor becomes the StreamRef class prototype.
    static void RegisterPrototype();
};

// Names of session-file entries, sorted.
using SFNameSet = std::set<std::string>;
// Old entry name to new entry name.
using SFNameMap = std::map<std::string, std::string>;

// The editor of an "sf" entry of the project's session-file set. SFType 0: the entry's "session"
// child describes the stream files of one source; SFType 1: its "menu" child is a menu.
// Stream-file look-ups that find nothing leave their out editor as it was; none of them throws
// for a missing stream.
class SFEditor : public DravelCore::SFEditorBase {
public:
    SFEditor() noexcept = default;
    explicit SFEditor(const EditorLocator& locator) : SFEditorBase(locator) {}
    SFEditor(const SFEditor& other) = default;
    SFEditor& operator=(const SFEditor& other) = default;
    ~SFEditor() override;
    EditorBase* Clone() const override { return new SFEditor(*this); }

    // In order: the StreamRef prototype, the SF prototype, the stream schema's registration.
    static void RegisterPrototypes();

    // `out` becomes an editor over the "session" ("menu") child, created when absent.
    void GetSession(Stream::SessionFileEditor& out);
    void GetMenu(MenuCore::MenuEditor& out);
    uint32_t GetStreamFileCount();
    void GetStreamFileAt(uint32_t index, Stream::StreamFileEditor& out);
    // The first stream file, in list order, whose stream information has that UniqueID.
    void FindStreamFile(uint32_t uniqueID, Stream::StreamFileEditor& out);
    bool HasStreamFile(uint32_t uniqueID);
    // Appends a stream file with that UniqueID; the session's LastUniqueID becomes the ID.
    void AddStreamFile(uint32_t uniqueID, Stream::StreamFileEditor& out);
    // `out` is reset, then becomes the first stream file whose first part resolves to the same
    // path text as the reference (compared exactly).
    void FindStreamFileByFile(FileRef& file, Stream::StreamFileEditor& out);
    // The session's CurrentVersion becomes 6 (the session child is created when absent).
    void SetSessionCurrentVersion();
    // `out` becomes the list editor of the session's stream files (created when absent).
    void GetStreamFileArray(Stream::StreamFileArray& out);
    // The session's session-file reference (created when absent) / sets it to a copy of the
    // editor's node, or erases it for an unbound editor.
    FileRef GetSessionFileRef();
    void SetSessionFileRef(const EditorBase& reference);
    // Menu entries only: the SFRef of every non-empty stream reference of the menu's items.
    void CollectMenuReferences(SFNameSet& names);
    void RenameMenuReferences(const SFNameMap& renames);
    // The parent editor (the set), and its parent (the project root), owned by their nodes'
    // caches and copied here. Another class raises std::bad_cast.
    SFSet GetParentSet() const;
    DREditor GetDREditor() const;
};

// Orders editors by the identity of their node: a set of them holds each node once.
struct SFEditorByNode {
    bool operator()(const SFEditor& a, const SFEditor& b) const noexcept {
        return std::less<const void*>()(a.GetNode(), b.GetNode());
    }
};
using SFEditorSet = std::set<SFEditor, SFEditorByNode>;

// The client cache of the session-file set's node: the names of the entries added through the
// set since the cache was made or cleared, in order of addition, and the project's session-file
// manager cache, which the set owns through a counted handle.
class SFSetCache : public AVUndo::ClientCache {
public:
    SFSetCache() = default;
    SFSetCache(const SFSetCache&) = delete;
    SFSetCache& operator=(const SFSetCache&) = delete;
    // Releases the handle: the manager cache is deleted when nothing else holds it.
    ~SFSetCache() override;

    const std::vector<std::string>& GetAddedNames() const noexcept { return added_; }
    void AddName(const std::string& name) { added_.push_back(name); }
    void ClearNames() noexcept { added_.clear(); }

    SessionFileMgrCache* GetSessionFileMgrCache() const noexcept { return manager_.get(); }
    // Takes ownership of the cache (null: none) and releases the one held before, which is
    // deleted when this was its last holder.
    void SetSessionFileMgrCache(SessionFileMgrCache* cache);

private:
    std::vector<std::string> added_;
    std::shared_ptr<SessionFileMgrCache> manager_;
};

// The project root's set of session-file entries ("sessionFiles", elements "sf").
class SFSet : public EditorSet<SFEditor> {
public:
    // Walks the session entries (SFType 0) in set order.
    class SessionIterator {
    public:
        SessionIterator(const SFSet* set, uint32_t index) : set_(set), index_(index) { Skip(); }
        SFEditor operator*() const { return set_->GetAt(index_); }
        SessionIterator& operator++() {
            ++index_;
            Skip();
            return *this;
        }
        uint32_t Index() const noexcept { return index_; }
        friend bool operator==(const SessionIterator& a, const SessionIterator& b) noexcept {
            return a.index_ == b.index_;
        }

    private:
        void Skip();
        const SFSet* set_;
        uint32_t index_;
    };

    SFSet() noexcept = default;
    explicit SFSet(const EditorLocator& locator) : EditorSet<SFEditor>(locator) {}
    SFSet(const SFSet& other) = default;
    SFSet& operator=(const SFSet& other) = default;
    ~SFSet() override;
    EditorBase* Clone() const override { return new SFSet(*this); }

    // The entry of that name; unbound when there is none.
    SFEditor Find(const std::string& name) const { return FindByName(name); }
    // A new entry under the next unique name ("Asf", "Bsf", ...), recorded in the cache, its
    // session at CurrentVersion 6.
    SFEditor AddNew();
    // The entry of that name, unchanged; else a new entry of exactly that name, as AddNew.
    SFEditor FindOrAdd(const std::string& name);
    // A copy of the editor's node under the next unique name, as AddNew, but bound to nothing:
    // the copy keeps its keys as they are. A copy whose session cannot take the version leaves the
    // set and the cache list as they were (the name counter has advanced).
    SFEditor AddCopy(const EditorBase& entry);

    SessionIterator SessionBegin() const { return SessionIterator(this, 0); }
    SessionIterator SessionEnd() const { return SessionIterator(this, GetChildCount()); }

    // Nothing without names; else the menu references of every editor of the set, in set order.
    void CollectMenuReferences(const SFEditorSet* editors, SFNameSet* names) const;
    // Adds to `entries`, transitively, the entries its menus refer to (a name that is not in this
    // set adds one unbound editor). Nothing when `entries` is null.
    void AddMenuReferencedEntries(SFEditorSet* entries) const;
    // Erases every entry whose name the set does not hold, walking from the last entry to the first.
    void EraseNamesNotIn(const SFNameSet& names);

    // The set node's SFSetCache, made on first use; a client cache of another class raises KV_X
    // ('KVer', 1).
    SFSetCache& GetCache();
    void ClearCache();
    SessionFileMgrCache* GetSessionFileMgrCache();
    void SetSessionFileMgrCache(SessionFileMgrCache* cache);

private:
    // What every addition does after inserting the entry: the session version, then the cache
    // record. A failure of the version erases the entry again and passes the error on.
    SFEditor Adopt(SFSetCache& cache, SFEditor entry);
};
