// Stills for the decoder tests made and decoded by ffmpeg in batches: every still of a table from one
// ffmpeg run, and every decode of them from one more, instead of a run for each.
#pragma once

#include <string>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace stilltest {

// One still: a lavfi source through the filters to one picture at `path`, in the pixel format with the
// further output options.
struct Still {
    std::string path;
    std::string source;
    std::string filters;
    std::string pixelFormat;
    std::string extra;
    bool decoded = true; // whether MakeAndDecode has ffmpeg decode it back
};

// Writes the stills (one thread each) in one ffmpeg run: each source is an input of its own, mapped to
// its own output. The exit status goes to `status`; ffmpeg's words are answered.
inline std::string FfmpegStills(const std::vector<Still>& stills, int* status) {
    std::string inputs;
    std::string outputs;
    for (size_t i = 0; i < stills.size(); ++i) {
        const Still& still = stills[i];
        inputs += " -f lavfi -i " + still.source;
        outputs += " -map " + std::to_string(i) + ":v -vf " + still.filters + " -frames:v 1 -threads 1 " +
                   still.extra + " -pix_fmt " + still.pixelFormat + " '" + still.path + "'";
    }
    return outsidetool::Run("ffmpeg -v error -y" + inputs + outputs + " 2>&1", status);
}

// ffmpeg's decodes of the first picture of each file as B, G, R, A bytes, rows top first (one thread),
// in the files' order, from one run: each file is an input of its own whose picture goes to a file
// beside it (its path with ".bgra" added). The exit status goes to `status`.
inline std::vector<std::string> FfmpegBgras(const std::vector<std::string>& paths, int* status) {
    std::string inputs;
    std::string outputs;
    for (size_t i = 0; i < paths.size(); ++i) {
        inputs += " -threads 1 -i '" + paths[i] + "'";
        outputs +=
            " -map " + std::to_string(i) + ":v -frames:v 1 -f rawvideo -pix_fmt bgra '" + paths[i] + ".bgra'";
    }
    outsidetool::Run("ffmpeg -v error -y" + inputs + outputs, status);
    std::vector<std::string> decoded;
    for (const std::string& path : paths) decoded.push_back(outsidetool::ReadWhole(path + ".bgra"));
    return decoded;
}

// The stills made in one run and those marked decoded decoded in another: the first failing run's exit
// status (0 when both succeed) and words, and the decodes in the stills' order.
struct MadeStills {
    int status = -1;
    std::string said;
    std::vector<std::string> bgras;
};
inline MadeStills MakeAndDecode(const std::vector<Still>& stills) {
    MadeStills made;
    made.said = FfmpegStills(stills, &made.status);
    if (made.status != 0) return made;
    std::vector<std::string> paths;
    for (const Still& still : stills)
        if (still.decoded) paths.push_back(still.path);
    made.bgras = FfmpegBgras(paths, &made.status);
    return made;
}

} // namespace stilltest
