// The cache operations that open sessions and streams: a cache entry's Open, OpenStream and Reload,
// the cache's Acquire, and the save of its modified sessions.
#include <memory>

#include "dvd/files/FileRef.h"
#include "dvd/sessions/SessionFileMgrCache.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Resolve flags of the session file's reference, as the session object resolves it.
constexpr int32_t kCacheSessionRefFlags = 0x30;
// "TVSystem" of the 525-line (29.97 frames per second) system.
constexpr uint32_t kCacheTVSystem525 = 2;

} // namespace

void SessionFileMgrCache::CacheEntry::Open() {
    if (session) return;
    Stream::SessionFileEditor summary;
    sessionFile.GetSession(summary);
    const FileSpec projectFile = project.GetProjectFile();
    summary.SetSessionFileSpec(projectFile);
    session = std::make_shared<DVDSession>(summary, projectFile);
}

void SessionFileMgrCache::CacheEntry::OpenStream(uint32_t uniqueID, DVDStream& stream, bool& rateFlag) {
    if (uniqueID == 0) ThrowStreamMessage(kStreamDoesNotExist);
    if (!session) ThrowStreamMessage(kSessionWrapperEmpty);
    session->GetStreamByUniqueID(uniqueID, stream);
    rateFlag = stream.IsVideoOrStill() &&
               static_cast<uint32_t>(stream.GetStreamInfo().GetTVSystem()) == kCacheTVSystem525;
}

bool SessionFileMgrCache::CacheEntry::Reload(int32_t allowed) {
    if (allowed < usageCount) return false;
    session.reset();
    FileRef reference = sessionFile.GetSessionFileRef();
    const FileSpec projectFile = project.GetProjectFile();
    if (reference.IsEmpty() || !reference.ExistsFrom(projectFile.GetParent(), kCacheSessionRefFlags))
        return false;
    Open();
    return true;
}

SessionFileMgrCache::CacheEntry& SessionFileMgrCache::Acquire(const DREditor& project,
                                                              const std::string& name) {
    CacheEntry* entry = Find(name);
    if (entry == nullptr) entry = Insert(project, name);
    entry->Open();
    return *entry;
}

void SessionFileMgrCache::SaveModified(DREditor& project) {
    SessionFileMgrCache* cache = nullptr;
    try {
        cache = project.GetSessionFileMgrCache();
    } catch (const KV_X&) {
        return; // the set keeps a client cache of another class: no sessions of ours are open
    }
    if (cache == nullptr) return;
    for (const auto& [name, entry] : cache->GetEntries()) {
        if (entry && entry->session) entry->session->Save(); // writes only a changed session
    }
}
