// The build of an edited project into its volume: menus, save, an in-memory build copy, remote keys,
// text data, transcodes and the imager, with a cancel turned into a normal return.
#pragma once

#include <string>

class DREditor;
class Tickler;
namespace Image {
class ImageScript;
}

namespace BuildDriver {

// Builds the project into the image sink of its image script (a folder, an image file or a device),
// on the calling thread. The user's project has its motion menus rendered and is saved (unless it is
// a temporary copy); everything else a build adds (remote keys, text data, compiled menus,
// references to re-encoded sources) is made on a copy named "BuildDRCopy" that is never written and
// is gone when Build returns. Returns normally when the build succeeded, or when it failed while the
// tickler reports a cancel (the imager is then aborted and closed); any other failure of the
// transcode pass or the imager is rethrown unchanged after the imager was aborted and closed. Errors
// before the imager runs pass out as thrown. The thread's compositor context is released on every
// path.
void Build(DREditor& project, const Tickler& tickler);

// The file the DDP report of a build goes to: "DDP Report File" in the master options' report
// folder, or, when that is empty, in the folder the sink's path names, or, when the sink has none
// (a device), in `projectFolder`; one backslash between folder and name.
std::string DDPReportPath(Image::ImageScript& script, const std::string& projectFolder);

} // namespace BuildDriver
