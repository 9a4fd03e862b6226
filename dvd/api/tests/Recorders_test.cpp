// Recorder and disc exports on the simulated recorders, called as a C program calls them: the
// recording module loaded and registered as a host does it, the engine's sleeps counted.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/files/Drives.h"

namespace {

namespace fs = std::filesystem;

// The erase callback's calls and answer.
std::vector<int32_t> gErasePercents;
int32_t gEraseAnswer = 1;
int32_t RecordErase(int32_t percent) {
    gErasePercents.push_back(percent);
    return gEraseAnswer;
}

// Each test: the simulated recorders of apitest::SimRecorders, the engine's sleeps counted.
// TEST UNIT READY answered "becoming ready" (not ready, 04/01) the given number of times.
qorvel::Fault BecomingReady(int32_t times) {
    qorvel::Fault fault;
    fault.opcode = 0x00;
    fault.times = times;
    fault.senseKey = 0x02;
    fault.asc = 0x04;
    fault.ascq = 0x01;
    return fault;
}

class ApiRecorders : public ::testing::Test {
protected:
    void SetUp() override {
        sim_.Start();
        base_ = sim_.Folder();
        adapter_ = sim_.Adapter();
    }
    void TearDown() override { sim_.Stop(); }
    qorvel::RecorderConfig DvdRecorder(int target) const { return sim_.DvdRecorder(target); }
    int AddDvdRecorder(int target) { return sim_.AddDvdRecorder(target); }

    apitest::SimRecorders sim_;
    fs::path base_;
    int adapter_ = -1;
};

TEST_F(ApiRecorders, CountingSelectsTheFirstRecorder) {
    AddDvdRecorder(1);
    AddDvdRecorder(2);
    EXPECT_EQ(DR_GetCurSelectedDeviceID(), -1);
    // Before a selection the queries of the selected recorder fail with their start values.
    EXPECT_EQ(DR_GetDeviceState(), 0);
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(DR_GetNumOfSupportedSpeeds(), 0);
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_FALSE(DR_IsMediaBlank());
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(DR_GetNumOfDiscCopies(), 1);
    EXPECT_FALSE(DR_IsDVDDevice(0)); // nothing counted yet
    EXPECT_EQ(DR_GetLastError(), -1);

    int32_t count = -1;
    ASSERT_EQ(DR_CountDevices(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(DR_GetCurSelectedDeviceID(), 0);
    EXPECT_TRUE(DR_IsDVDDevice(1));
    EXPECT_FALSE(DR_IsDVDDevice(2));
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(DR_GetDeviceState(), 5);
    EXPECT_EQ(DR_GetMediaState(), 12); // usable: blank
    EXPECT_TRUE(DR_IsMediaBlank());
    EXPECT_TRUE(DR_CanBurnDVD());
    EXPECT_EQ(DR_GetLastError(), 0);
    // Counted once: a recorder added later is not seen.
    AddDvdRecorder(3);
    ASSERT_EQ(DR_CountDevices(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(DR_CountDevices(nullptr), -1);
}

// An index outside the recorders fails and keeps the selection, also where its low 16 bits would
// name a recorder.
TEST_F(ApiRecorders, SelectionByIndexCarriesTheRecordingChoices) {
    AddDvdRecorder(1);
    AddDvdRecorder(2);
    ASSERT_EQ(DR_SelectDevice(0), 0); // counts first
    EXPECT_EQ(DR_GetCurSelectedDeviceID(), 0);
    DR_SetMediaInTest(false);
    DR_SetToEjectMedia(false);
    DR_SetToEraseMedia(true);
    DR_SetDeviceSpeed(1);
    ASSERT_EQ(DR_GetLastError(), 0);
    ASSERT_EQ(DR_SelectDevice(1), 0);
    EXPECT_EQ(DR_GetCurSelectedDeviceID(), 1);
    EXPECT_EQ(DR_GetLastError(), 0);
    for (const int32_t index : {2, -1, 65536, 65537}) {
        EXPECT_EQ(DR_SelectDevice(index), -1) << index;
        EXPECT_EQ(DR_GetCurSelectedDeviceID(), 1) << index;
    }
    DR_String* vendor = DR_NewString(0, 32);
    DR_String* product = DR_NewString(0, 3);
    DR_String* version = DR_NewString(0, 32);
    ASSERT_EQ(DR_DeviceName(vendor, product, version), 0);
    EXPECT_STREQ(static_cast<const char*>(vendor->data), "SIMCORP");
    EXPECT_STREQ(static_cast<const char*>(product->data), "SIM"); // cut to the record's length
    EXPECT_STREQ(static_cast<const char*>(version->data), "1.00");
    EXPECT_EQ(product->length, 3u);
    EXPECT_EQ(DR_DeviceName(vendor, nullptr, version), -1);
    DR_FreeString(vendor);
    DR_FreeString(product);
    DR_FreeString(version);
    char drive[DR_DRIVE_NAME_SIZE];
    EXPECT_EQ(DR_GetDriveLetter(drive), 0) << apitest::LastErrorText();
    EXPECT_STREQ(drive, "R:");
    EXPECT_EQ(DR_GetDriveLetter(nullptr), -1);
}

// The speeds the recorder offers, each a multiple of the disc's single speed; an index past them
// takes the last. Copies: 0 changes nothing.
TEST_F(ApiRecorders, SpeedsAndCopies) {
    AddDvdRecorder(1);
    ASSERT_EQ(DR_SelectDevice(0), 0);
    const int32_t n = DR_GetNumOfSupportedSpeeds();
    ASSERT_GE(n, 1);
    std::vector<uint32_t> speeds(size_t(n) + 1, 0xFFFFFFFFu);
    DR_GetSupportedSpeedArray(speeds.data());
    EXPECT_EQ(speeds[size_t(n)], 0xFFFFFFFFu) << "written past the count";
    for (int32_t i = 0; i < n; ++i) EXPECT_GT(speeds[size_t(i)], 0u);
    for (const uint32_t index : {0u, 7u, 0xFFFFFFFFu}) {
        DR_SetDeviceSpeed(index);
        EXPECT_EQ(DR_GetLastError(), 0) << index;
    }
    DR_GetSupportedSpeedArray(nullptr);
    EXPECT_EQ(DR_GetLastError(), -1);
    DR_SetNumOfDiscCopies(3);
    DR_SetNumOfDiscCopies(0);
    EXPECT_EQ(DR_GetNumOfDiscCopies(), 3);
    // More copies than the count the getter answers (a signed 32-bit value) are refused.
    for (const uint32_t copies : {0xFFFFFFFFu, 0x80000000u}) {
        DR_SetNumOfDiscCopies(copies);
        EXPECT_EQ(DR_GetLastError(), -1) << copies;
        EXPECT_EQ(DR_GetNumOfDiscCopies(), 3) << copies;
    }
    DR_SetNumOfDiscCopies(0x7FFFFFFFu);
    EXPECT_EQ(DR_GetNumOfDiscCopies(), 0x7FFFFFFF);
    EXPECT_GT(DR_GetDiscCapacity(), 2000000u);
}

// A recorder that stays "becoming ready" is refreshed after each of 30 waits of a second, then
// selected as it is. One that answers "becoming ready" three times is refreshed once on selection
// and after each wait: the three answers, then the spin-up start, its ready poll (state 3) and the
// identification each come one wait apart, six waits in all. The selection itself refreshes only
// once; a second refresh before the first wait would take one answer unpaced (five waits).
TEST_F(ApiRecorders, TheSettleWaitEndsAfterThirtyRefreshes) {
    AddDvdRecorder(1);
    int32_t count = 0;
    ASSERT_EQ(DR_CountDevices(&count), 0);
    ASSERT_EQ(count, 1);
    DR_UnSelectDevice();
    const struct {
        int32_t notReady;
        uint32_t waits;
    } rows[] = {{3, 6}, {100000, 30}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.notReady);
        qorvel::QueueFault(adapter_, 1, BecomingReady(row.notReady));
        ParvaneTestCountSleeps(1);
        EXPECT_EQ(DR_SelectDevice(0), 0);
        const uint32_t waits = ParvaneTestSleeps();
        EXPECT_EQ(waits, row.waits);
        EXPECT_EQ(ParvaneTestSleptMilliseconds(), uint64_t(waits) * 1000);
        DR_UnSelectDevice();
    }
}

// A recorder the recording module lists as virtual (a simulated one) moves only with the probes: it
// is refreshed until it settles, or 30 times, without a wait.
TEST_F(ApiRecorders, AVirtualRecorderSettlesWithoutWaiting) {
    qorvel::RecorderConfig config = DvdRecorder(1);
    config.info.virtualAnswer = 1;
    ASSERT_GT(qorvel::AddRecorder(adapter_, 1, config), 0);
    int32_t count = 0;
    ASSERT_EQ(DR_CountDevices(&count), 0);
    ASSERT_EQ(count, 1);
    DR_UnSelectDevice();
    for (const int32_t notReady : {3, 100000}) {
        SCOPED_TRACE(notReady);
        qorvel::QueueFault(adapter_, 1, BecomingReady(notReady));
        ParvaneTestCountSleeps(1);
        EXPECT_EQ(DR_SelectDevice(0), 0);
        EXPECT_EQ(ParvaneTestSleeps(), 0u);
        DR_UnSelectDevice();
    }
}

TEST_F(ApiRecorders, AnEraseTheCallbackAnswersZeroToIsCancelled) {
    qorvel::RecorderConfig rewritable = DvdRecorder(1);
    rewritable.profiles = {0x11, 0x14};
    rewritable.currentProfile = 0x14;
    rewritable.currentProfiles = {0x14};
    qorvel::AddRecorder(adapter_, 1, rewritable);
    ASSERT_EQ(DR_SelectDevice(0), 0);
    EXPECT_TRUE(DR_IsMediaErasable());
    gErasePercents.clear();
    gEraseAnswer = 0;
    EXPECT_FALSE(DR_EraseMedia(&RecordErase));
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(gErasePercents.size(), 1u);
    // A callback that lets it go on: the disc is erased, and blank.
    gErasePercents.clear();
    gEraseAnswer = 1;
    EXPECT_TRUE(DR_EraseMedia(&RecordErase)) << apitest::LastErrorText();
    EXPECT_EQ(DR_GetLastError(), 0);
    // The erase after a cancelled one reports to the callback as the first did, from 0 %.
    ASSERT_FALSE(gErasePercents.empty());
    EXPECT_EQ(gErasePercents.front(), 0);
    for (const int32_t percent : gErasePercents) {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
    }
    EXPECT_TRUE(DR_IsMediaBlank());
    DR_EjectMedia();
    EXPECT_EQ(DR_GetLastError(), 0);
}

TEST_F(ApiRecorders, WithoutAnOpticalDriveNothingIsCounted) {
    AddDvdRecorder(1);
    win32::UnmapDrive('R');
    int32_t count = -1;
    EXPECT_EQ(DR_CountDevices(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(DR_SelectDevice(0), 0);
    EXPECT_EQ(DR_GetCurSelectedDeviceID(), -1);
    // Nothing selected: ejecting does nothing; the setters reach the empty record.
    DR_EjectMedia();
    EXPECT_EQ(DR_GetLastError(), 0);
    DR_SetMediaInTest(false);
    EXPECT_EQ(DR_GetLastError(), 0);
}

} // namespace
namespace {

// A recorder writing at 353, 706 and 1412 kB/s offers the speeds 2, 4 and 8 (multiples of 176 kB/s, as
// the recorder layer counts them). An index past the list takes the fastest; a new selection forgets
// the choice. (The default recorder's DVD speeds, 1385 kB/s and up, give the one multiple 7.)
TEST_F(ApiRecorders, TheSpeedChosenByIndex) {
    qorvel::RecorderConfig config = DvdRecorder(1);
    config.writeSpeeds = {353, 706, 1412};
    ASSERT_GT(qorvel::AddRecorder(adapter_, 1, config), 0);
    EXPECT_EQ(ParvaneTestSelectedSpeed(), -1);
    ASSERT_EQ(DR_SelectDevice(0), 0);
    const int64_t selected = ParvaneTestSelectedSpeed();
    EXPECT_EQ(selected, 8) << "a selection starts at the fastest speed the recorder lists";
    ASSERT_EQ(DR_GetNumOfSupportedSpeeds(), 3);
    uint32_t speeds[4] = {0, 0, 0, 0xFFFFFFFFu};
    DR_GetSupportedSpeedArray(speeds);
    EXPECT_EQ(std::vector<uint32_t>(speeds, speeds + 4), (std::vector<uint32_t>{2, 4, 8, 0xFFFFFFFFu}));
    const struct {
        uint32_t index;
        int64_t speed;
    } rows[] = {{1, 4}, {0, 2}, {2, 8}, {7, 8}, {0xFFFFFFFFu, 8}};
    for (const auto& row : rows) {
        DR_SetDeviceSpeed(row.index);
        EXPECT_EQ(DR_GetLastError(), 0) << row.index;
        EXPECT_EQ(ParvaneTestSelectedSpeed(), row.speed) << row.index;
    }
    DR_SetDeviceSpeed(0);
    DR_UnSelectDevice();
    ASSERT_EQ(DR_SelectDevice(0), 0);
    EXPECT_EQ(ParvaneTestSelectedSpeed(), selected) << "a selection forgets the speed chosen";
}

} // namespace
