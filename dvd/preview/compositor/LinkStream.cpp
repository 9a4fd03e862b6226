// Link commands resolved to the stream they lead to.
#include "dvd/preview/compositor/LinkStream.h"

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/session/model/CommandLinks.h"

namespace TesmarCompositor {

// Follows a menu command to the video it plays, going from link to program chain, to track
// segment, to stream reference. Each missing step returns before the outputs are written, so they
// change together or not at all.
void ResolveLinkStream(DREditor& project, CommandArray& commands, double time, std::string& sessionFile,
                       uint32_t& streamId, double& streamTime) {
    if (!project.IsValid()) return;
    const uint32_t count = commands.GetCount();
    uint32_t link = 0;
    while (link < count && !commands.GetAt(link).IsCommandType3()) ++link;
    if (link == count) return;
    CommandEditor command = commands.GetAt(link);
    std::string entryPointName;
    const std::string pgcName = CommandLinks::GetDestinations(command, entryPointName);
    if (pgcName.empty()) return;
    PGCEditor pgc = project.GetPGCByName(pgcName);
    if (!pgc.IsValid()) return;
    TrackEditor track = pgc.GetVideoTrack();
    if (!track.IsValid()) return;
    // Only a time of exactly 0 gives way to the entry point; an unknown entry point leaves it at
    // 0, the chain's start.
    if (time == 0.0 && !entryPointName.empty()) {
        EntryPointEditor entryPoint = pgc.FindEntryPointByName(entryPointName);
        if (entryPoint.IsValid()) time = entryPoint.GetPgcRelativeTime();
    }
    SegmentEditor segment = track.FindSegmentByTime(time, 0.0, PGCEditor::kTimeTolerance);
    if (!segment.IsValid()) return;
    StreamRefEditor reference = segment.GetStreamRef();
    sessionFile = reference.GetSFRef();
    streamId = reference.GetStreamID();
    // A segment starting at 60 on the chain and at 10 in its stream gives 10 + 75 - 60 = 25 for
    // time 75.
    streamTime = segment.GetEsRelativeStart() + time - segment.GetPgcRelativeStartTime();
}

} // namespace TesmarCompositor
