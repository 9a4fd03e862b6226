// Tests of the recorder facade over the simulated recorders: counting once, selection by a 16-bit
// index with the settle wait, unselecting, speeds, flags, erase, the log, and deletion at engine
// shut-down; and the end of its status chain (erase percentages and cancel).
#include "dvd/session/engine/ImagerAPI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/image/Imager.h"
#include "dvd/image/tests/RecorderTargetTest.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/session/engine/DRTickler.h"
#include "dvd/session/engine/EngineStartup.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "outside/vxblock/VxBlock.h"

namespace {

std::vector<uint32_t> g_facadeSleeps;
void RecordFacadeSleep(uint32_t ms) {
    g_facadeSleeps.push_back(ms);
}

// The erase percentages: 0.999 is 99; an answer of 0 cancels, any other (also negative) goes on.
int32_t g_answer = 1;
std::vector<int32_t> g_percents;
int32_t RecordingErase(int32_t percent) {
    g_percents.push_back(percent);
    return g_answer;
}

class ImagerFacade : public recordertest::RecorderTargetTest {
protected:
    void SetUp() override {
        recordertest::RecorderTargetTest::SetUp();
        g_facadeSleeps.clear();
        SetSleepFunction(&RecordFacadeSleep);
        DravelImagerAPI::DeleteInstance();
    }
    void TearDown() override {
        DravelImagerAPI::DeleteInstance();
        SetImagerEraseCallback(nullptr);
        vxblock::Uninstall();
        vxblock::ClearCalls();
        recordertest::RecorderTargetTest::TearDown();
    }
    // The facade's device count (its result code must be 0).
    static int32_t Counted(DravelImagerAPI& facade) {
        int32_t count = -1;
        EXPECT_EQ(facade.CountDevices(count), 0);
        return count;
    }
    // A recorder the module names drive R: (the fixture's CD-ROM drive), whose lock is kept by the
    // device-lock library.
    void AddLockableRecorder() {
        ASSERT_TRUE(vxblock::Install((top_ / "locks").string()));
        qorvel::RecorderConfig config = recordertest::BlankDvdR();
        config.info.driveLetter = kCdromLetter - 'A';
        AddRecorder(1, config);
    }
    static std::string HolderOfR() {
        char buffer[vxblock::kOwnerBufferBytes] = {};
        vxblock::QueryCd(kCdromLetter, buffer);
        return buffer;
    }
};

TEST_F(ImagerFacade, WithoutACdRomDriveNothingIsCountedForTheFacadesLife) {
    AddRecorder(1, recordertest::BlankDvdR());
    win32::UnmapDrive(kCdromLetter);
    qorvel::ClearCommandLog();
    EXPECT_EQ(Counted(DravelImagerAPI::Instance()), 0);
    EXPECT_TRUE(qorvel::GetCommandLog().empty()) << "the imager was asked";
    // The drive appears later: the count stays until a new facade is made.
    win32::DriveConfig cdrom;
    cdrom.hostFolder = (top_ / "cdrom").string();
    cdrom.driveType = win32::kDriveCdrom;
    ASSERT_TRUE(win32::MapDrive(kCdromLetter, cdrom));
    EXPECT_EQ(Counted(DravelImagerAPI::Instance()), 0);
    // Engine shut-down deletes the facade; the next device call makes a new one, which counts.
    ASSERT_EQ(DREngine::Deinitialize(), 0);
    EXPECT_FALSE(DravelImagerAPI::HasInstance());
    InstallWindowsFileSystems();
    EXPECT_EQ(Counted(DravelImagerAPI::Instance()), 1);
}

// The index is taken as a signed 16-bit number; an entry that is not there is -1.
TEST_F(ImagerFacade, SelectionByASixteenBitIndex) {
    AddRecorder(1, recordertest::BlankDvdR());
    AddRecorder(2, recordertest::BlankCdR());
    DravelImagerAPI& facade = DravelImagerAPI::Instance();
    ASSERT_EQ(Counted(facade), 2);
    const struct {
        int32_t index;
        int32_t result;
        int16_t kept;
        uint32_t target; // of the selected description, when selected
    } rows[] = {
        {65537, 0, 1, 2}, {0, 0, 0, 1}, {65536, 0, 0, 1}, {2, -1, 2, 0}, {-1, -1, -1, 0}, {65535, -1, -1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(facade.SelectDevice(row.index), row.result);
        EXPECT_EQ(facade.GetSelectedIndex(), row.kept);
        if (row.result == 0) {
            EXPECT_EQ(facade.GetSelectedDevice().GetTarget(), row.target);
            EXPECT_EQ(facade.SupportsDVDR(), row.target == 1);
        }
    }
}

// A recorder that stays "becoming ready" is waited for 30 times 1000 ms, then the selection succeeds.
TEST_F(ImagerFacade, ARecorderThatNeverSettlesIsGivenUpAfterThirtyWaits) {
    const qorvel::Fault becomingReady = recordertest::BecomingReadyFault(100000);
    AddRecorder(1, recordertest::BlankDvdR());
    DravelImagerAPI& facade = DravelImagerAPI::Instance();
    ASSERT_EQ(Counted(facade), 1);
    qorvel::QueueFault(adapter_, 1, becomingReady);
    g_facadeSleeps.clear();
    EXPECT_EQ(facade.SelectDevice(0), 0);
    const int32_t state = facade.GetDeviceState();
    EXPECT_TRUE(state == 3 || state == 6 || state == 8) << state;
    EXPECT_EQ(g_facadeSleeps, std::vector<uint32_t>(30, 1000));
}

TEST_F(ImagerFacade, SpeedsFlagsAndErase) {
    // A DVD-RW in the recorder, so that the erase goes through.
    qorvel::RecorderConfig rewritable = recordertest::BlankDvdR();
    rewritable.profiles = {0x11, 0x14};
    rewritable.currentProfile = 0x14;
    rewritable.currentProfiles = {0x14};
    AddRecorder(1, rewritable);
    DravelImagerAPI& facade = DravelImagerAPI::Instance();
    ASSERT_EQ(Counted(facade), 1);
    ASSERT_EQ(facade.SelectDevice(0), 0);

    Image::DeviceInfo& device = facade.GetSelectedDevice();
    Image::SupportedSpeedsEditorArray speeds = device.GetSupportedSpeeds();
    while (speeds.GetChildCount() > 0) speeds.Erase(0);
    device.SetSpeed(77);
    EXPECT_EQ(facade.SetDeviceSpeed(0), 0);
    EXPECT_EQ(device.GetSpeed(), 77u) << "no supported speeds: nothing changes";
    for (uint32_t speed : {1385u, 2770u, 5540u}) speeds.Append().SetSpeed(speed);
    int32_t n = 0;
    ASSERT_EQ(facade.CountSupportedSpeeds(n), 0);
    ASSERT_EQ(n, 3);
    const struct {
        int32_t index;
        uint32_t speed;
    } speedRows[] = {{0, 1385}, {1, 2770}, {2, 5540}, {3, 5540}, {-1, 5540}, {1 << 30, 5540}};
    for (const auto& row : speedRows) {
        EXPECT_EQ(facade.SetDeviceSpeed(row.index), 0);
        EXPECT_EQ(device.GetSpeed(), row.speed) << row.index;
    }

    // Flags stored inverted where the device record keeps the opposite.
    facade.SetTestMode(true);
    EXPECT_EQ(int32_t(device.GetIntest()), 1);
    EXPECT_TRUE(facade.IsTestMode());
    facade.SetTestMode(false);
    EXPECT_FALSE(facade.IsTestMode());
    facade.SetEjectOnCompletion(false);
    EXPECT_TRUE(device.GetDontEjectOnCompletion());
    EXPECT_FALSE(facade.IsEjectOnCompletion());
    facade.SetEjectOnCompletion(true);
    EXPECT_TRUE(facade.IsEjectOnCompletion());
    facade.SetSpeedOnInsert(false);
    facade.SetEraseMedia(true);
    EXPECT_TRUE(facade.IsEraseMedia());
    facade.SetApplicationName("Grenwick");
    EXPECT_EQ(facade.GetApplicationName(), "Grenwick");
    facade.SetCopies(3);
    EXPECT_EQ(facade.GetCopies(), 3u);

    // A successful erase marks the disc blank.
    device.SetIsBlank(false);
    g_percents.clear();
    g_answer = 1;
    facade.SetEraseCallback(RecordingErase);
    EXPECT_TRUE(facade.EraseMedia());
    EXPECT_TRUE(facade.IsMediaBlank());
    EXPECT_FALSE(g_percents.empty()) << "the erase reports through the facade's status chain";
    for (int32_t percent : g_percents) EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
}

// Unselecting closes the imager's target: the recorder's lock is given back, so another program can
// take it, and the close is logged with the device's flags; the next selection opens a new target and
// locks the recorder again. Without an open target nothing happens.
TEST_F(ImagerFacade, UnselectingReleasesTheRecorderUntilTheNextSelection) {
    AddLockableRecorder();
    OpenDebugLog();
    DravelImagerAPI& facade = DravelImagerAPI::Instance();
    facade.SetApplicationName("Grenwick");
    const std::string untouched = DebugLogText();
    EXPECT_EQ(facade.UnselectDevice(), 0);
    EXPECT_EQ(DebugLogText(), untouched) << "nothing selected: nothing closed";
    EXPECT_TRUE(vxblock::GetCalls().empty());

    ASSERT_EQ(Counted(facade), 1);
    ASSERT_EQ(facade.SelectDevice(0), 0);
    ASSERT_NE(facade.GetImager()->GetTarget(), nullptr);
    EXPECT_EQ(HolderOfR(), "Grenwick");
    facade.SetTestMode(true);
    facade.SetEraseMedia(true);
    facade.SetEjectOnCompletion(false);

    EXPECT_EQ(facade.UnselectDevice(), 0);
    EXPECT_EQ(facade.GetImager()->GetTarget(), nullptr);
    EXPECT_FALSE(facade.GetImager()->IsRecorderLocked());
    EXPECT_EQ(HolderOfR(), "");
    const std::string log = DebugLogText();
    EXPECT_NE(log.find("): intest=1 erase_disk=TRUE format=FALSE dont_eject_on_completion=TRUE tlo=FALSE\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Close options: is_master=FALSE"), std::string::npos) << log;
    char other[vxblock::kOwnerBufferBytes] = "Other Burner";
    ASSERT_EQ(vxblock::LockUnlockCd(1, kCdromLetter, other), 1) << "the recorder is free for others";
    ASSERT_EQ(vxblock::LockUnlockCd(0, kCdromLetter, other), 1);
    // A second unselect finds nothing open; the settings stay in the script.
    const std::string closed = DebugLogText();
    EXPECT_EQ(facade.UnselectDevice(), 0);
    EXPECT_EQ(DebugLogText().find("Close device", closed.size()), std::string::npos);
    EXPECT_TRUE(facade.IsTestMode());

    ASSERT_EQ(facade.SelectDevice(0), 0);
    EXPECT_NE(facade.GetImager()->GetTarget(), nullptr);
    EXPECT_TRUE(facade.GetImager()->IsRecorderLocked());
    EXPECT_EQ(HolderOfR(), "Grenwick");
}

// A "Targets" entry on a transport other than the recording library's cannot be opened: its
// selection fails with -1 before a device is made, so the (S)VCD question never reaches that
// transport; the recorder listed beside it is still selected and asked.
TEST_F(ImagerFacade, AnEntryOnAnotherTransportIsNotSelected) {
    AddRecorder(1, recordertest::BlankDvdR());
    DravelImagerAPI& facade = DravelImagerAPI::Instance();
    ASSERT_EQ(Counted(facade), 1);
    Image::ImageTargetArray targets;
    facade.GetScript()->GetTargets(targets);
    block_device::device_address address;
    targets.GetAt(0).GetDeviceAddress(address);
    address.kind = 6; // the placeholder transport: it answers no INQUIRY
    targets.Append().SetDevice(address, nullptr);
    EXPECT_EQ(facade.SelectDevice(1), -1);
    EXPECT_THROW((void)facade.CanBurnVCD(), BadEditorExcept) << "no device was selected";
    ASSERT_EQ(facade.SelectDevice(0), 0);
    EXPECT_NO_THROW((void)facade.CanBurnVCD());
}

// The queries of the selected device raise before a selection; the recording choices work.
TEST_F(ImagerFacade, QueriesBeforeASelectionRaiseTheUnboundEditorError) {
    DravelImagerAPI& facade = DravelImagerAPI::Instance();
    EXPECT_ANY_THROW((void)facade.GetVendor());
    // The recording choices reach the sink's empty device record, whose defaults they start from.
    EXPECT_TRUE(facade.IsTestMode());
    EXPECT_TRUE(facade.IsEjectOnCompletion());
    facade.SetTestMode(false);
    EXPECT_FALSE(facade.IsTestMode());
    EXPECT_FALSE(facade.EraseMedia());
    EXPECT_EQ(facade.EjectMedia(), 0);
}

TEST_F(ImagerFacade, TheSupportFileOpensTheImagersLog) {
    {
        DravelImagerAPI facade;
        EXPECT_FALSE(facade.HasLog());
    }
    std::ofstream(top_ / "app" / "tesmar.log") << "";
    {
        DravelImagerAPI facade;
        EXPECT_TRUE(facade.HasLog());
    }
    std::ifstream in(top_ / "app" / "tesmar.log", std::ios::binary);
    const std::string text(streamrest::ReadRest(in));
    ASSERT_GT(text.size(), 256u) << "text starts at offset 256";
    EXPECT_NE(text.find("\nP:\\app\\prog.exe\n", 256), std::string::npos) << text.substr(256);
}

TEST(ImagerStatusChain, EraseCallbackGetsPercentagesAndCanCancel) {
    ImagerAPITicklerImpl impl;
    impl.Progress(0.5); // no callback: nothing
    SetImagerEraseCallback(RecordingErase);
    g_percents.clear();
    const struct {
        double fraction;
        int32_t answer;
        int32_t percent;
        bool cancels;
    } rows[] = {{0.0, 1, 0, false}, {0.999, -5, 99, false}, {1.0, 7, 100, false}, {0.42, 0, 42, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fraction);
        g_answer = row.answer;
        if (row.cancels) {
            try {
                impl.Progress(row.fraction);
                ADD_FAILURE() << "no cancel";
            } catch (const KV_X& error) {
                EXPECT_EQ(error.GetError(), -19012);
                EXPECT_STREQ(error.what(), "Operation cancelled by user");
            }
        } else {
            EXPECT_NO_THROW(impl.Progress(row.fraction));
        }
        EXPECT_EQ(g_percents.back(), row.percent);
    }
    impl.SetStatusText("Erasing");
    EXPECT_EQ(GetEngineStatusText(), "Erasing");
    SetImagerEraseCallback(nullptr);
}

} // namespace
