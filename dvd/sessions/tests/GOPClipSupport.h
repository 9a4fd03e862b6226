// Test helper: an ffmpeg-made NTSC MPEG-2 clip with a GOP every 15 frames, imported into the
// session-file entry of a test project, with the GOP starts ffprobe reads from it; an MPEG audio
// tone imported likewise, with its access-unit times.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"

namespace gopclip {

struct Clip {
    uint32_t id = 0; // the stream's unique id; 0 when the clip could not be made or imported
    double duration = 0.0;
    // ffprobe's key pictures, in seconds from the first picture.
    std::vector<double> gops;
};

// `seconds` of 720 x 480 pictures at 30000/1001 frames per second without B pictures, a GOP every
// `gopFrames` frames (15: 0.5005 s), written to the host file `hostPath` (the drive path `drivePath`)
// and imported into the project's entry.
inline Clip Import(mgrtest::MgrProject& project, const std::string& hostPath, const std::string& drivePath,
                   double seconds = 5.0, int gopFrames = 15) {
    Clip clip;
    EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
    EXPECT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
    const std::string recipe =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t " +
        std::to_string(seconds) + " -threads 1 -c:v mpeg2video -slices 1 -g " + std::to_string(gopFrames) +
        " -bf 0 -b:v 4M -bitexact -f mpeg2video";
    int status = 0;
    std::string made;
    outsidetool::MadeOnce(recipe, hostPath, &status, &made);
    EXPECT_EQ(status, 0) << made;
    // A clip of one recipe is the same file every time: ffprobe reads its key pictures once a run.
    static std::mutex probedMutex;
    static std::map<std::string, std::vector<double>> probed;
    std::lock_guard lock(probedMutex);
    if (const auto found = probed.find(recipe); found != probed.end()) {
        clip.gops = found->second;
    } else {
        std::istringstream lines(outsidetool::Run("ffprobe -v error -select_streams v:0 -show_entries "
                                                  "frame=key_frame,best_effort_timestamp_time -of csv=p=0 '" +
                                                  hostPath + "'"));
        double first = std::numeric_limits<double>::quiet_NaN();
        for (std::string line; std::getline(lines, line);) {
            const size_t comma = line.find(',');
            // The last picture has no time ("N/A"); it is no key picture.
            if (comma == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[comma + 1])))
                continue;
            const double time = std::stod(line.substr(comma + 1));
            if (std::isnan(first)) first = time;
            if (line.substr(0, comma) == "1") clip.gops.push_back(time - first);
        }
        if (status == 0 && !clip.gops.empty()) probed.emplace(recipe, clip.gops);
    }
    BasicSessionFileMgr manager(project.editor, project.sfName);
    std::vector<DVDStream> streams;
    manager.GetSession().ImportFile(FileSpec(drivePath), 6, 0, streams, Tickler());
    EXPECT_EQ(streams.size(), 1u);
    if (streams.empty()) return clip;
    clip.duration = streams[0].GetDuration();
    clip.id = streams[0].GetUniqueID();
    return clip;
}

struct Tone {
    uint32_t id = 0; // the stream's unique id; 0 when the tone could not be made or imported
    // ffprobe's packet times, in seconds from the first.
    std::vector<double> units;
};

// `seconds` of a 440 Hz tone as MPEG-1 Layer II at 44.1 kHz (frames of 1152 samples) in a program
// stream, written to the host file `hostPath` (the drive path `drivePath`) and imported into the
// project's entry `entry`.
inline Tone ImportTone(mgrtest::MgrProject& project, const std::string& hostPath,
                       const std::string& drivePath, double seconds, const std::string& entry) {
    Tone tone;
    EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
    EXPECT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
    int status = 0;
    const std::string made =
        outsidetool::Run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100 -t " +
                             std::to_string(seconds) +
                             " -threads 1 -c:a mp2 -b:a 128k -ac 2 -bitexact -f mpeg '" + hostPath + "' 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << made;
    std::istringstream lines(outsidetool::Run(
        "ffprobe -v error -select_streams a:0 -show_entries packet=pts_time -of csv=p=0 '" + hostPath + "'"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            tone.units.push_back(std::stod(line));
    for (size_t i = 1; i < tone.units.size(); ++i) tone.units[i] -= tone.units[0];
    if (!tone.units.empty()) tone.units[0] = 0.0;
    BasicSessionFileMgr manager(project.editor, entry);
    std::vector<DVDStream> streams;
    manager.GetSession().ImportFile(FileSpec(drivePath), 6, 0, streams, Tickler());
    EXPECT_EQ(streams.size(), 1u);
    if (!streams.empty()) tone.id = streams[0].GetUniqueID();
    return tone;
}

// The GOP start that a seek of the stream to the time reaches: the nearest one, the earlier of two
// equally near.
inline double Nearest(const std::vector<double>& gops, double seconds) {
    double found = gops.empty() ? 0.0 : gops[0];
    for (double start : gops)
        if (std::fabs(start - seconds) < std::fabs(found - seconds) - 1e-6) found = start;
    return found;
}

// A title chain with a video track and its first entry point at 0 in the test project; MakeClip
// imports the 5 s clip T:\proj\clip.m2v.
class MovieTest : public mgrtest::SessionMgrTest {
protected:
    void SetUp() override {
        SessionMgrTest::SetUp();
        movie = project->editor.GetPGCArray().Append();
        movie.SetDomainType(4);
        video = movie.InsertTrackOfType(1, true);
        movie.InsertEntryPointAtTime(0.0);
    }
    void TearDown() override {
        video = TrackEditor();
        movie = PGCEditor();
        SessionMgrTest::TearDown();
    }
    void MakeClip(int gopFrames = 15) {
        clip =
            Import(*project, (Host() / "proj" / "clip.m2v").string(), "T:\\proj\\clip.m2v", 5.0, gopFrames);
        ASSERT_NE(clip.id, 0u);
    }

    PGCEditor movie;
    TrackEditor video;
    Clip clip;
};

} // namespace gopclip
