// The per-project cache of open session files: one entry per session-file name, each counting the
// session-file managers that hold it and owning the open session.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/tree/undo/TreeCache.h"

class DVDSession;
class DVDStream;

// A project's cache of the session files the session-file managers have open. The project root's
// session-file set keeps it through a counted holder (SFSetCache) and deletes it, through the
// virtual destructor, when the last holder goes. A cache made for a project listens to that set:
// removing an entry of the set removes the cached session of that name.
//
// The entry map is shared by a cache and its clones; it and its entries (with their sessions) are
// destroyed when the last of them goes. One thread at a time; usage counts are plain integers.
//
// Opening sessions and streams needs the session objects, which sit above the project model: the
// operations that do (CacheEntry::Open, OpenStream, Reload and SessionFileMgrCache::Acquire) are
// defined with the session-file manager, in dvd/sessions/SessionFileMgrCacheEntry.cpp.
class SessionFileMgrCache : public AVUndo::ClientCache, public AVUndo::NotifyBase {
public:
    // One session-file name's record.
    class CacheEntry {
    public:
        CacheEntry(const DREditor& project, const SFEditor& sessionFile, const std::string& name);
        CacheEntry(const CacheEntry&) = delete;
        CacheEntry& operator=(const CacheEntry&) = delete;
        // Deletes the open session.
        ~CacheEntry();

        // When no session is open: a session over the entry's "session" record, with the project
        // file as its location. The session's errors (version, load) pass through; the entry then
        // stays without a session.
        void Open();
        // The open session's stream file with that UniqueID becomes `stream`; `rateFlag` becomes
        // true exactly for a video or still stream whose "TVSystem" is 2 (29.97 frames per
        // second). KV_X ('DVer', -19803) for no such stream; ('DVer', -19811) without a session.
        void OpenStream(uint32_t uniqueID, DVDStream& stream, bool& rateFlag);
        // With a usage count above `allowed`: false, nothing changed. Otherwise the session is
        // closed and, when the record's "SessionFileRef" resolves to an existing file (against the
        // project file), opened again (true); else false and the entry keeps no session.
        bool Reload(int32_t allowed);

        DREditor project;
        SFEditor sessionFile;
        std::string name;
        int32_t usageCount = 0;
        // The open session, owned by the entry alone (a shared_ptr only so that this layer can
        // destroy it without seeing the class); empty when none is open.
        std::shared_ptr<DVDSession> session;
    };
    using EntryMap = std::map<std::string, std::unique_ptr<CacheEntry>>;

    // A cache with no project and a map of its own; it listens to nothing.
    SessionFileMgrCache();
    // A cache for the project; it registers itself as a receiver of the project's session-file
    // set.
    explicit SessionFileMgrCache(const DREditor& project);
    SessionFileMgrCache(const SessionFileMgrCache&) = delete;
    SessionFileMgrCache& operator=(const SessionFileMgrCache&) = delete;
    // Unregisters from the set (errors swallowed), then lets go of the map: the last holder
    // destroys the entries and their sessions.
    ~SessionFileMgrCache() override;

    // A cache sharing this one's map, with no project, registered nowhere.
    AVUndo::ClientCache* Clone() const override;

    // The entry of that name (exact comparison); null when none.
    CacheEntry* Find(const std::string& name);
    // A new entry (usage count 0, no session) for the project's session-file entry of that name;
    // null when the name is present already. KV_X ('DVer', -19803) when the project has no
    // session-file entry of that name.
    CacheEntry* Insert(const DREditor& project, const std::string& name);
    // Find, else Insert; then Open the entry.
    CacheEntry& Acquire(const DREditor& project, const std::string& name);
    // Nothing for an absent name. A usage count that is not 0 throws std::range_error
    // "RemoveSessionFromCache: Usage count not zero." and keeps the entry; otherwise the session is
    // deleted and the entry erased.
    void RemoveSessionFromCache(const std::string& name);
    // Removal of a named child of the project's session-file set: RemoveSessionFromCache(name).
    void OnChildRemoving(EditorBase* editor, const std::string& name) override;

    // Saves every modified session open in the project's cache (a session whose file or folder is
    // read-only stays as it is); nothing when the project has no cache. Errors of a save stop the
    // walk: sessions saved before stay saved.
    static void SaveModified(DREditor& project);

    // Every entry in name order.
    const EntryMap& GetEntries() const noexcept { return *entries_; }
    // The project of a cache made for one; null otherwise.
    const DREditor* GetProject() const noexcept { return project_.get(); }

private:
    // For Clone.
    explicit SessionFileMgrCache(std::shared_ptr<EntryMap> entries);

    std::unique_ptr<DREditor> project_;
    std::shared_ptr<EntryMap> entries_;
    // The set the receiver is registered with; unbound when none.
    SFSet registeredSet_;
};
