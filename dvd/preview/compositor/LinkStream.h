// The stream a menu button's command leads to, as the thumbnail code and the motion-menu sources
// read it: the session file, the stream in it and where in that stream the link's time falls.
#pragma once

#include <cstdint>
#include <string>

class CommandArray;
class DREditor;

namespace TesmarCompositor {

// The first link command (kind 3) of the list leads to a program chain of the project; at `time`
// on that chain (0: the linked entry point's time, when the command names one) the segment of its
// video track playing then gives the session file, the stream id and the time in that stream
// (its start in the stream + the time - its start on the chain), in seconds. The outputs are left
// as they were when there is no link, or the chain, its video track or a segment at that time is
// missing.
void ResolveLinkStream(DREditor& project, CommandArray& commands, double time, std::string& sessionFile,
                       uint32_t& streamId, double& streamTime);

} // namespace TesmarCompositor
