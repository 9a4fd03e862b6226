// Services of the codec and project-upgrade layers that the engine session calls, as hooks filled at
// start-up.
#pragma once

#include <cstdint>
#include <functional>

class CWinDecoders;
class DREditor;
class FileSpec;
namespace Stream {
class StreamInfoArray;
}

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
    // Lets the decoder set describe the file's streams into the list (CWinDecoders::DescribeStreams):
    // false when it cannot. The media importer's decoder import raises KV_X ('KVer', 1) while empty.
    std::function<bool(CWinDecoders& decoders, const FileSpec& file, Stream::StreamInfoArray& list)>
        describeStreams;
};

// Replaces the installed hooks and returns those installed before (empty at first). Called at
// start-up before any project is used, and by tests.
SessionHooks InstallSessionHooks(SessionHooks hooks);
const SessionHooks& GetSessionHooks();
