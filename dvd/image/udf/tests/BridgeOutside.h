// Reading bridge images with outside programs: what isovfy says beyond the records' system-use bytes,
// where xorriso finds the VIDEO_TS files, and the names udfinfo reports and udfclient needs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <regex>
#include <string>

#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace bridgeoutside {

// Every record ends with six system-use bytes (protection marks, zero for most records), which
// isovfy takes for a SUSP area and calls "BAD SUSP"; the lines of any other complaint ("**"), which
// are errors of the image.
inline std::string IsovfyComplaints(const std::string& report) {
    std::string rest;
    std::size_t start = 0;
    while (start < report.size()) {
        const std::size_t end = std::min(report.find('\n', start), report.size());
        const std::string line = report.substr(start, end - start);
        if (line.find("RRlen=6 [**BAD SUSP 0 0]") == std::string::npos &&
            line.find("**") != std::string::npos)
            rest += line + "\n";
        start = end + 1;
    }
    return rest;
}

// The first sector of every file in the image's /VIDEO_TS folder, by name, as xorriso's report_lba
// gives it; `quotedIso` is the image's path quoted for the shell. The whole report and xorriso's exit
// status come back through `report` and `status`.
inline std::map<std::string, uint32_t> XorrisoVideoStarts(const std::string& quotedIso, std::string& report,
                                                          int& status) {
    report = outsidetool::Run(
        "xorriso -indev " + quotedIso + " -find /VIDEO_TS -type f -exec report_lba -- 2>&1", &status);
    std::map<std::string, uint32_t> starts;
    const std::regex row(R"(File data lba:\s*\d+\s*,\s*(\d+)\s*,\s*\d+\s*,\s*\d+\s*,\s*'/VIDEO_TS/([^']*)')");
    for (std::sregex_iterator it(report.begin(), report.end(), row), end; it != end; ++it)
        starts[(*it)[2]] = uint32_t(std::stoul((*it)[1]));
    return starts;
}

// The value of a "key=value" line of udfinfo's report; "" when there is none.
inline std::string UdfinfoValue(const std::string& info, const std::string& key) {
    const std::string wanted = key + "=";
    std::size_t at = info.rfind(wanted, 0) == 0 ? 0 : info.find("\n" + wanted);
    if (at == std::string::npos) return std::string();
    if (info[at] == '\n') ++at;
    at += wanted.size();
    return info.substr(at, std::min(info.find('\n', at), info.size()) - at);
}

// The root folder udfclient shows for the volume udfinfo described: full volume set id, primary
// volume id, logical volume id and file set id, joined by colons.
inline std::string UdfclientVolume(const std::string& info) {
    return UdfinfoValue(info, "fullvsid") + ":" + UdfinfoValue(info, "vid") + ":" +
           UdfinfoValue(info, "lvid") + ":" + UdfinfoValue(info, "fsid");
}

} // namespace bridgeoutside
