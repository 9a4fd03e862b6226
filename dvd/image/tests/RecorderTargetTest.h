// Test support of the recorder-target tests: a blank DVD-R on the simulated recorder, and a fixture
// with no pauses in the recorder's waits, the program's folder on drive P: (for support files) and
// the message-box script emptied around each test.
#pragma once

#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/schemas/image/ImageSink.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace recordertest {

// The threads of this process now: a build that ended must leave none of its own behind.
inline size_t ThreadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// The count once it has fallen to the bound: a thread joined a moment ago may still be listed while the
// kernel ends it, so the count is taken again (for up to about five seconds) while it is above the bound.
inline size_t ThreadCountOnceAtMost(size_t bound) {
    size_t count = ThreadCount();
    for (int attempt = 0; count > bound && attempt < 5000; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadCount();
    }
    return count;
}

// A blank DVD-R in a DVD-R/-RW recorder that reads DVDs and writes DVD-R.
inline qorvel::RecorderConfig BlankDvdR() {
    qorvel::RecorderConfig config;
    config.features = {0x001F, 0x002F};
    config.sequential = true;
    config.capacityBlocks = 2295104;
    config.immediatePolls = 0; // START, BLANK and closes end at once
    return config;
}

// A blank CD-R in a recorder that writes CD-R, of 32 blocks at the most per write.
inline qorvel::RecorderConfig BlankCdR() {
    qorvel::RecorderConfig config;
    config.currentProfile = 0x0009; // CD-R
    config.profiles = {0x0009};
    config.currentProfiles = {0x0009};
    config.capacityBlocks = 360000;
    config.formatCapacities = {360000};
    config.info.blocksMax = 32;
    return config;
}

// TEST UNIT READY answered "becoming ready" (not ready, 04/01) the given number of times.
inline qorvel::Fault BecomingReadyFault(int32_t times) {
    qorvel::Fault fault;
    fault.opcode = 0x00;
    fault.times = times;
    fault.senseKey = 0x02;
    fault.asc = 0x04;
    fault.ascq = 0x01;
    return fault;
}

class RecorderTargetTest : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        devicetest::DeviceTestSim::SetUp();
        win32::ResetMessageBoxes();
        SetSleepFunction(&NoPause);
        mt_fuji_recorder::SetSleepFunction(&NoPause);
        mt_fuji_recorder::SetPauseFunction(&NoPause);
        mt_fuji_recorder::ResetRecordingState();
        retryLimit_ = mt_fuji_recorder::GetRetryWaitLimit();
        InstallWindowsFileSystems();
        win32::DriveConfig drive;
        drive.hostFolder = top_.string();
        ASSERT_TRUE(win32::MapDrive('P', drive));
        testsupport::SetUpHostProgram(top_, 'P');
    }
    void TearDown() override {
        ReleaseAppSpec();
        BASE_LOCAL_SERVER().releaseVolumes();
        testsupport::TearDownHostProgram();
        win32::UnmapDrive('P');
        SetSleepFunction(nullptr);
        mt_fuji_recorder::SetSleepFunction(nullptr);
        mt_fuji_recorder::SetPauseFunction(nullptr);
        mt_fuji_recorder::ResetRecordingState();
        mt_fuji_recorder::SetRetryWaitLimit(retryLimit_);
        win32::ResetMessageBoxes();
        devicetest::DeviceTestSim::TearDown();
    }

    // The image through the image-file target as "P:\\image.iso", in one write; answers the file's
    // path on the host.
    std::string FileImage(const std::vector<uint8_t>& image, int32_t ringBytes) {
        FileSpec path("P:\\image.iso");
        FileTarget file(Image::ImageSink(), path, 0, nullptr, ringBytes);
        file.BeginImage(int64_t(image.size()), 0, 2048);
        file.Preroll(0, 0);
        uint32_t written = 0;
        EXPECT_EQ(file.GetStream()->Write(image.data(), uint32_t(image.size()), &written), 0);
        file.EndImage();
        return (top_ / "image.iso").string();
    }

private:
    uint32_t retryLimit_ = 0;
};

} // namespace recordertest
