// Link commands resolved to the stream they lead to.
#include "dvd/preview/compositor/LinkStream.h"

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/session/CommandLinks.h"

namespace TesmarCompositor {

void ResolveLinkStream(DREditor& project, CommandArray& commands, uint32_t index, std::string& sessionFile,
                       uint32_t& streamId, double& timeOffset) {
    sessionFile.clear();
    streamId = 0;
    timeOffset = 0.0;
    if (!project.IsValid() || index >= commands.GetCount()) return;
    CommandEditor command = commands.GetAt(index);
    if (!command.IsCommandType3()) return;
    std::string entryPointName;
    const std::string pgcName = CommandLinks::GetDestinations(command, entryPointName);
    if (pgcName.empty()) return;
    PGCEditor pgc = project.GetPGCByName(pgcName);
    if (!pgc.IsValid()) return;
    double time = 0.0;
    if (!entryPointName.empty()) {
        EntryPointEditor entryPoint = pgc.FindEntryPointByName(entryPointName);
        if (entryPoint.IsValid()) time = entryPoint.GetPgcRelativeTime();
    }
    TrackEditor track = pgc.GetVideoTrack();
    if (!track.IsValid() || track.GetSegmentCount() == 0) return;
    SegmentEditor segment = track.GetSegmentAtTime(time);
    if (!segment.IsValid()) segment = track.GetSegmentAt(0);
    if (!segment.IsValid()) return;
    const std::string reference = segment.GetSfReference();
    if (reference.empty()) return;
    sessionFile = reference;
    const int32_t id = segment.GetStreamID();
    streamId = id < 0 ? 0u : uint32_t(id);
    const double offset = time - segment.GetPgcRelativeStartTime() + segment.GetEsRelativeStart();
    timeOffset = offset > 0.0 ? offset : 0.0;
}

} // namespace TesmarCompositor
