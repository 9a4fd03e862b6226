// The session-file manager as the stream loader of the project model's build preparation sweeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dvd/model/BuildHooks.h"

class DREditor;

// Opens a session-file manager on the project's session-file entry `sfRef` with the stream of
// unique ID `streamID` and answers the stream's "AspectRatio" and "TVSystem"; no value when the
// manager has no current stream. The manager's errors (unknown entry or stream: KV_X 'DVer'
// -19803; the session's version and load errors) pass through.
std::optional<StreamVideoFacts> LoadStreamVideoFacts(DREditor& root, const std::string& sfRef,
                                                     uint32_t streamID);

// Installs LoadStreamVideoFacts as the build hooks' stream loader; the other hooks stay as they
// are installed. Part of engine start-up: call it before any project is used.
void InstallSessionFileMgrBuildHook();
