// Services of the codec and project-upgrade layers that the engine session calls, as hooks filled at
// start-up, and the media importer interface that source imports hand each file to.
#pragma once

#include <cstdint>
#include <functional>

class DREditor;
class FileSpec;
class SFEditor;
class Tickler;

// The engine session lies below the decoders, the transcoder registry and the project upgrade, so it
// reaches them through these function objects, installed once at start-up (InstallSessionHooks) and
// called by the session's operations. Tests install fakes.
struct SessionHooks {
    // Brings a project tree of "VersionNumber" 1 to 11 up to version 12 in place (and writes 12).
    // ProjectFile::Open refuses an older project with KV_X ('KVer', 1) while this is empty.
    std::function<void(DREditor& root)> upgradeProject;
    // Releases every registered decoder factory, in registration order, then empties the registry.
    // Nothing is released while empty.
    std::function<void()> releaseDecoderFactories;
    // Unloads the transcoder plug-ins and deletes the registry; the answer (0 or an error code) is
    // not looked at. Nothing is released while empty.
    std::function<int32_t()> releaseTranscoders;
};

// Replaces the installed hooks and returns those installed before (empty at first). Called at
// start-up before any project is used, and by tests.
SessionHooks InstallSessionHooks(SessionHooks hooks);
const SessionHooks& GetSessionHooks();

// Imports one media file into the session file of a project's session-file entry, trying the ways
// it knows for the file's extension. Made by the caller for one action and handed down to the
// per-file import step (SourceImport.h).
class SourceMediaImporter {
public:
    SourceMediaImporter() = default;
    SourceMediaImporter(const SourceMediaImporter&) = delete;
    SourceMediaImporter& operator=(const SourceMediaImporter&) = delete;
    virtual ~SourceMediaImporter();

    // Imports `file` into the session of `entry`; `sessionFile` is the session file to open when a
    // way needs one (unset: none). `firstNewStream` receives the entry's stream-file count before
    // the streams it adds. Answers 0 on success, -19011 when no way accepted the file, another
    // negative code for other failures; a user cancel is thrown as KV_X ('DVer', -19012).
    virtual int32_t Import(const FileSpec& file, const FileSpec& sessionFile, SFEditor& entry,
                           uint32_t& firstNewStream, const Tickler& tickler) = 0;
};
