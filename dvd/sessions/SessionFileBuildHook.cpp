// The session-file manager as the stream loader of the project model's build preparation sweeps.
#include "dvd/sessions/SessionFileBuildHook.h"

#include <utility>

#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"

// A manager local to the call resolves the entry and the stream, and the two facts are copied out
// before it goes. At start-up this function is put into the hook table for callers of the model
// layer.
std::optional<StreamVideoFacts> LoadStreamVideoFacts(DREditor& root, const std::string& sfRef,
                                                     uint32_t streamID) {
    BasicSessionFileMgr manager(root, sfRef, streamID);
    DVDStream& stream = manager.GetStream();
    if (stream.IsEmpty()) return std::nullopt;
    const Stream::StreamInfoEditor info = stream.GetStreamInfo();
    StreamVideoFacts facts;
    facts.aspectRatio = info.GetAspectRatio();
    facts.tvSystem = info.GetTVSystem();
    return facts;
}

void InstallSessionFileMgrBuildHook() {
    // The hooks are installed as one table, so it starts from the current one; a fresh table would
    // drop the other hooks.
    BuildHooks hooks = GetBuildHooks();
    hooks.loadStreamVideo = &LoadStreamVideoFacts;
    InstallBuildHooks(std::move(hooks));
}
