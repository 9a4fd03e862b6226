// The per-project cache of open session files, as the project model holds it.
#pragma once

// A project's cache of the session files the session-file manager has open. The project root's
// session-file set keeps one through a counted holder and deletes it, through this virtual
// destructor, when the last holder goes away; the manager derives its own cache from it.
class SessionFileMgrCache {
public:
    SessionFileMgrCache() = default;
    SessionFileMgrCache(const SessionFileMgrCache&) = delete;
    SessionFileMgrCache& operator=(const SessionFileMgrCache&) = delete;
    virtual ~SessionFileMgrCache();
};
