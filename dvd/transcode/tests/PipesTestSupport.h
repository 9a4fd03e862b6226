// Shared helpers of the pull-filter tests: a drive with a host program folder, what a call raised,
// queue clean-up and pictures with a value per row.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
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
        MakeHostFile("app/prog.exe", "program");
        win32::SetHostProgramPathForTesting("T:\\app\\prog.exe");
        ReleaseAppSpec();
    }
    void TearDown() override {
        ReleaseAppSpec();
        win32::SetHostProgramPathForTesting("");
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

} // namespace pipestest
