// Shared helpers of the pull-filter tests: a drive with a host program folder, what a call raised,
// queue clean-up and pictures with a value per row.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/pipes/FrameReader.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Process.h"

namespace pipestest {

// Drive T: on a temporary folder, with the host program at T:\app\prog.exe.
class PipesDrive : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        testsupport::SetUpHostProgram(Host());
    }
    void TearDown() override {
        testsupport::TearDownHostProgram();
        FileSpecDrive::TearDown();
    }
};

// "KV_X <domain> <code>", "other: <what>" or "no error".
template <class Call> std::string Raised(Call&& call) {
    return filespectest::RaisedBy(std::forward<Call>(call));
}

// Deletes every frame left in a queue.
inline void DeleteFrames(TesmarPipes::FrameQueue& queue) {
    for (PluginEncoderPUBitmap* frame : queue) delete frame;
    queue.clear();
}

// A 24-bit picture whose memory row r holds the byte (r + seed) & 0xFF in every channel.
inline WinPIPixmap* RowPicture(int32_t width, int32_t height, int32_t seed = 0) {
    auto* picture = new WinPIPixmap(width, height, 24);
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* row = picture->GetRowAddress(uint16_t(r));
        std::fill(row, row + size_t(width) * 3, uint8_t((r + seed) & 0xFF));
    }
    return picture;
}

// What ffprobe says of a file in one run: its streams' entries (the keys, such as
// "codec_name,width", as "key=value" lines; pictures counted first where `countFrames`) and the
// pictures' types in display order, one a line ("I", "P" or "B").
struct ProbedPictures {
    std::string streams;
    std::string types;
};
inline ProbedPictures ProbeStreamsAndPictureTypes(const std::string& path, const std::string& streamKeys,
                                                  bool countFrames) {
    const std::string listed = outsidetool::Run(
        std::string("ffprobe -v error") + (countFrames ? " -count_frames" : "") +
        " -show_entries stream=" + streamKeys + ":frame=pict_type -of default=nw=1 '" + path + "'");
    ProbedPictures probed;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("pict_type=", 0) == 0)
            probed.types += line.substr(10) + "\n";
        else
            probed.streams += line + "\n";
    }
    return probed;
}

} // namespace pipestest
