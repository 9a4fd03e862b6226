// The per-project cache of open session files: entries by name, usage counts, removal and the
// set's removal notices.
#include "dvd/sessions/SessionFileMgrCache.h"

#include <stdexcept>

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/StreamSessionMessages.h"

namespace {

// "Stream requested does not exist".
constexpr int32_t kStreamMissing = -19803;

// Raises the message-table record that carries this code, and the bare code only when the table
// has no such record.
[[noreturn]] void ThrowStreamMissing() {
    for (const TesmarMessage& record : StreamSessionMessages::kStreamSessionMessages) {
        if (record.GetCode() == kStreamMissing) ThrowTesmarMessage(record);
    }
    ThrowDVDErr(kStreamMissing);
}

} // namespace

SessionFileMgrCache::CacheEntry::CacheEntry(const DREditor& project, const SFEditor& sessionFile,
                                            const std::string& name)
    : project(project), sessionFile(sessionFile), name(name) {}

SessionFileMgrCache::CacheEntry::~CacheEntry() = default;

SessionFileMgrCache::SessionFileMgrCache() : entries_(std::make_shared<EntryMap>()) {}

SessionFileMgrCache::SessionFileMgrCache(const DREditor& project)
    : project_(std::make_unique<DREditor>(project)), entries_(std::make_shared<EntryMap>()) {
    registeredSet_ = project_->GetSessionFilesSet();
    registeredSet_.RegisterNotify(this);
}

SessionFileMgrCache::SessionFileMgrCache(std::shared_ptr<EntryMap> entries) : entries_(std::move(entries)) {}

// Only a cache made for a project has a bound set, so one without a project, such as a clone,
// skips the unregistering. The catch is needed because an exception leaving a destructor ends the
// program.
SessionFileMgrCache::~SessionFileMgrCache() {
    try {
        if (registeredSet_.IsValid() && registeredSet_.IsNotifyRegistered(this)) {
            registeredSet_.UnregisterNotify(this);
        }
    } catch (...) {
        // A set that is going away forgets its receivers itself.
    }
}

AVUndo::ClientCache* SessionFileMgrCache::Clone() const {
    // The clone holds the same entries, so usage counts and open sessions are common to both; a
    // removal made through one is seen by the other.
    return new SessionFileMgrCache(entries_);
}

SessionFileMgrCache::CacheEntry* SessionFileMgrCache::Find(const std::string& name) {
    const auto found = entries_->find(name);
    return found != entries_->end() ? found->second.get() : nullptr;
}

SessionFileMgrCache::CacheEntry* SessionFileMgrCache::Insert(const DREditor& project,
                                                             const std::string& name) {
    DREditor root(project);
    const SFEditor sessionFile = root.GetSessionFileByName(name);
    // Checked before the map is touched, so an unknown name leaves no entry behind.
    if (!sessionFile.IsValid()) ThrowStreamMissing();
    auto entry = std::make_unique<CacheEntry>(project, sessionFile, name);
    const auto inserted = entries_->emplace(name, std::move(entry));
    // emplace does not replace an entry: for a name already present the old one stays, with its
    // count and session, and the new one is destroyed.
    return inserted.second ? inserted.first->second.get() : nullptr;
}

void SessionFileMgrCache::RemoveSessionFromCache(const std::string& name) {
    const auto found = entries_->find(name);
    if (found == entries_->end()) return;
    // Acquire hands out references to entries, and erasing one in use would leave them dangling.
    if (found->second->usageCount != 0)
        throw std::range_error("RemoveSessionFromCache: Usage count not zero.");
    found->second->session.reset();
    entries_->erase(found);
}

void SessionFileMgrCache::OnChildRemoving(EditorBase* editor, const std::string& name) {
    // Only a child name of a session-file set is a key of this map, so notices from other editors
    // are ignored. For an entry in use, the range_error passes on to the sender of the notice.
    if (dynamic_cast<SFSet*>(editor) == nullptr) return;
    RemoveSessionFromCache(name);
}
