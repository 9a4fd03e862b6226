// Engine services the build preparation sweeps call on, as hooks the engine installs at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dvd/schemas/stream/StreamEnums.h"

class DREditor;
class PGCEditor;

// What the sweeps need to know of a loaded media stream: its StreamInfo's `AspectRatio` (2 is 16:9,
// every other number 4:3) and `TVSystem` (2 NTSC, 1 PAL).
struct StreamVideoFacts {
    eAspectRatioType aspectRatio{};
    eVideoFormatType tvSystem{};
};

// The project model lies below the session-file managers, the engine session and the navigation
// layout, so it cannot call them directly: the engine installs these function objects once at
// start-up (InstallBuildHooks) and the sweeps call them. A hook left empty behaves as documented
// at its use (PGCStreamInfo.h). Tests install fakes.
struct BuildHooks {
    // Opens a session-file manager on the project with the session-file entry of node name `sfRef`
    // and loads its stream of unique ID `streamID`. Returns the facts of the manager's current
    // stream, or no value when the manager has no current stream after the load. A load that fails
    // throws (any exception).
    std::function<std::optional<StreamVideoFacts>(DREditor& root, const std::string& sfRef,
                                                  uint32_t streamID)>
        loadStreamVideo;
    // Adds a new program chain with the engine session's defaults to the project's program-chain
    // list and returns its editor.
    std::function<PGCEditor(DREditor& root)> addPGC;
    // Places the program chain in the navigation: `domain` 4 makes it a title program chain of the
    // title set of node name `vtsName` (with its title and search pointer).
    std::function<void(DREditor& root, PGCEditor& pgc, int32_t domain, const std::string& vtsName)> placePGC;
};

// Replaces the installed hooks and returns the ones installed before (empty hooks at first), so
// that a test can put them back. Called during start-up, before any project is used; not to be
// called while a sweep runs.
BuildHooks InstallBuildHooks(BuildHooks hooks);
// The installed hooks.
const BuildHooks& GetBuildHooks();
