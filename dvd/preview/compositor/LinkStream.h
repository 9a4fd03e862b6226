// The stream a menu button's command leads to, as the thumbnail code reads it: the session file,
// the stream in it and where in that stream the linked entry point falls.
#pragma once

#include <cstdint>
#include <string>

class CommandArray;
class DREditor;

namespace TesmarCompositor {

// The command at `index` of the list, when it is a link (kind 3) to a program chain of the project:
// the session file and stream id of the chain's video segment playing at the linked entry point's
// time (the chain's first video segment when none plays there), and the offset of that time into
// the segment's stream in seconds. `sessionFile` is "" (id and offset 0) when the index is past the
// list, the command is no link, or the chain, its video track or a segment is missing.
void ResolveLinkStream(DREditor& project, CommandArray& commands, uint32_t index, std::string& sessionFile,
                       uint32_t& streamId, double& timeOffset);

} // namespace TesmarCompositor
