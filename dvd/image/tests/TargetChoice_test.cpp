// The imager's target choice and recorder access on the simulated drives: device kinds from inquiry
// data and the drive's answers, the target a build makes of each kind and project type, the device
// search with its probe rounds, target selection, the recorder lock and the exclusive use of the
// drive's volume.
#include "dvd/image/Imager.h"

#include "base/StreamRest.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/image/targets/ADPIDTarget.h"
#include "dvd/image/targets/DDPTarget.h"
#include "dvd/image/targets/DVDRMasterTarget.h"
#include "dvd/image/targets/DummyTarget.h"
#include "dvd/image/targets/MtFujiTarget.h"
#include "dvd/image/targets/OstrelCDTarget.h"
#include "dvd/image/targets/OstrelTarget.h"
#include "dvd/image/tests/DDPTestScript.h"
#include "dvd/image/tests/RecorderTargetTest.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "outside/qorvel/Simulator.h"
#include "outside/vxblock/VxBlock.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/DeviceControl.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drive letters count from A as 0 in the recorder's info, so 4 reads back as "E:". A recorder
// whose letter is -1 comes out as "UnknownDriveName" instead.
constexpr int32_t kChoiceDriveE = 4; // lDriveLetter of E:

// Sleep lengths in milliseconds, in call order. The list is a global because the sleep hook is a
// plain function pointer that can carry no test object. SetUp empties it, and a test that measures
// a second search must empty it again itself.
std::vector<uint32_t> g_choiceSleeps;
// Returns at once, so a wait of a second costs the test no time and is still seen. Only the
// general sleep hook is replaced by this function; the recorder's own sleep and pause hooks keep
// the NoPause of the base fixture and leave nothing in the list.
void RecordSleep(uint32_t milliseconds) {
    g_choiceSleeps.push_back(milliseconds);
}

// 36 bytes of inquiry data: the type byte, vendor, product and revision, blank-filled.
std::vector<uint8_t> ChoiceInquiry(uint8_t type, const std::string& product,
                                   const std::string& vendor = "SIMCORP") {
    std::vector<uint8_t> bytes(block_device::kInquiryBytes, ' ');
    bytes[0] = type;
    // Bytes 1 to 7 are not text, so the blank fill (0x20) must be taken out of them again or it
    // would read as set flag bits.
    for (int i = 1; i < 8; ++i) bytes[i] = 0;
    // The copies are cut to the field widths and carry no terminator: vendor at 8 to 15, product
    // at 16 to 31, revision at 32 to 35. "DLT8000" fills bytes 16 to 22 and leaves the blanks in
    // 23 to 31. A longer name loses its end instead of running into the next field.
    std::memcpy(bytes.data() + 8, vendor.data(), std::min<size_t>(vendor.size(), 8));
    std::memcpy(bytes.data() + 16, product.data(), std::min<size_t>(product.size(), 16));
    std::memcpy(bytes.data() + 32, "1.00", 4);
    return bytes;
}

// Counts logged commands by their first byte, the operation code. The test for an empty command
// must come first, since it guards the read of cdb[0]. The count runs from the last
// ClearCommandLog, so a test clears the log just before the calls it measures.
size_t ChoiceCountOpcode(uint8_t opcode) {
    size_t count = 0;
    for (const qorvel::LoggedCommand& command : qorvel::GetCommandLog())
        count += !command.cdb.empty() && command.cdb[0] == opcode;
    return count;
}

// A recorder of the recording module only: it does not answer GET CONFIGURATION.
qorvel::RecorderConfig ChoiceModuleRecorder(int32_t flags) {
    // With the MMC answer switched off, the flags alone settle what the recorder is taken for: the
    // tables below expect kind 3 for 0x7 and kind 4 for 0x6 or 0x2.
    qorvel::RecorderConfig config;
    config.answersMmc = false;
    config.info.flags = flags;
    return config;
}

// The product name matters: a tape drive is usable only when it is known as a DLT. In the kinds
// table "DLT8000" gives kind 1 while "SDX-700C", also of tape type, gives 0.
qorvel::TapeConfig ChoiceDltTape() {
    qorvel::TapeConfig config;
    config.product = "DLT SIM 1";
    return config;
}

// The recorder-target set-up, with the sleeps recorded, no lock module and drive E: unmapped after.
class TargetChoice : public recordertest::RecorderTargetTest {
protected:
    // The base set-up has to run first, because it installs NoPause as the sleep function and this
    // one then replaces it. The lock module starts uninstalled, so a test that wants drive locks
    // must install it before it selects a target.
    void SetUp() override {
        recordertest::RecorderTargetTest::SetUp();
        g_choiceSleeps.clear();
        SetSleepFunction(&RecordSleep);
        DeviceTarget::ForgetLockModuleForTesting();
        vxblock::Uninstall();
        vxblock::ClearCalls();
        Options().SetApplicationName("Choice App");
    }
    // Undoes this fixture's part before the base takes down the rest, the reverse of SetUp. Drive
    // E: is unmapped here whether or not the test mapped it, and the base puts the sleep function
    // back to its default.
    void TearDown() override {
        DeviceTarget::ForgetLockModuleForTesting();
        vxblock::Uninstall();
        win32::UnmapDrive('E');
        recordertest::RecorderTargetTest::TearDown();
    }

    // A fresh simulator with one adapter and no module objects kept by the engine.
    void FreshSimulator() {
        // Lets table-driven tests put a new device at the same address in each row. The engine's
        // kept module objects go first, so that none outlives the simulator state it was made
        // from. The new adapter replaces adapter_, which the later fault and list-entry calls pass
        // on.
        block_device::OstrelDeviceManager::Reset();
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
    }

    // Answers a handle onto the document, not a detached copy: setting a field on the returned
    // temporary changes the script that the imager reads. Device() works the same way, which is
    // why the tests can write Device().SetTarget(6) as a whole statement.
    Image::ImageOptions Options() {
        Image::ImageOptions options;
        doc_.Script().GetOptions(options);
        return options;
    }
    Image::DeviceInfo Device() {
        Image::DeviceInfo device;
        doc_.Sink().GetDevice(device);
        return device;
    }
    // The sink names the device at (adapter 0, target) of the kind's transport.
    void UseDevice(int target, int32_t transport = block_device::kTransportOstrel) {
        // The path name is emptied because a sink that has one is treated as a file, whatever
        // device it names; the tape test below shows the target disappearing once a path is set.
        // Bus and unit are always 0, so the target number alone picks the drive.
        Image::ImageSink sink = doc_.Sink();
        sink.SetPathName("");
        Image::DeviceInfo device = Device();
        device.SetTransportId(uint32_t(transport));
        device.SetBus(0);
        device.SetTarget(uint32_t(target));
        device.SetLun(0);
    }
    // Drive E: as a CD-ROM drive of the file layer, so that its volume can be found.
    void MapDriveE() {
        // The host folder is made before the drive that stands on it is mapped. Only tests that
        // open the volume need this; the drive lock and the recorder's drive name work with the
        // letter in the recorder's info alone.
        std::filesystem::create_directories(top_ / "e");
        win32::DriveConfig drive;
        drive.hostFolder = (top_ / "e").string();
        drive.driveType = win32::kDriveCdrom;
        drive.fileSystemName = "CDFS";
        ASSERT_TRUE(win32::MapDrive('E', drive));
    }
    // The sink names a recorder at target 1, drive E:, whose drive "Other Burner" holds.
    void HoldRecorderForAnother() {
        // Order matters here: the lock module must be installed before the other application can
        // take E:, and the lock must be held before the test selects its target. The answer 1
        // means the lock was granted.
        ASSERT_TRUE(vxblock::Install((top_ / "locks").string()));
        qorvel::RecorderConfig config = recordertest::BlankDvdR();
        config.info.driveLetter = kChoiceDriveE;
        AddRecorder(1, config);
        char other[vxblock::kOwnerBufferBytes] = "Other Burner";
        ASSERT_EQ(vxblock::LockUnlockCd(1, 'E', other), 1);
        UseDevice(1);
    }
    // The buffer starts zeroed, so a drive without a holder reads as an empty string.
    static std::string HolderOfE() {
        char buffer[vxblock::kOwnerBufferBytes] = {};
        vxblock::QueryCd('E', buffer);
        return buffer;
    }

    // The document that the imager works on. Tests that loop over rows swap its root for that of a
    // new script, so settings written in one row do not reach the next.
    ddptest::DDPScript doc_;
};

// ---- Device kinds ----------------------------------------------------------------------------

TEST_F(TargetChoice, DeviceKindsFromInquiryTypeAndTheDrivesAnswers) {
    // None leaves the address without a simulated device, so only the inquiry bytes speak.
    // ListEntry makes the recording module report an entry there without adding a recorder.
    enum class Drive { None, Recorder, ListEntry };
    // A row either expects a kind or, when thrown is not null, the exact text raised; the kind is
    // then -1 and not looked at.
    struct Row {
        const char* name;
        uint8_t type;
        const char* product;
        Drive drive;
        qorvel::RecorderConfig config;
        int32_t transport;
        int kind;
        const char* thrown;
    };
    // Both ways to count as a recorder are closed here: the only profile is DVD-ROM (0x0010) and
    // the module's flags are 0. With flags left at their default, the row could not show that the
    // profile list alone is not enough.
    qorvel::RecorderConfig romOnly;
    romOnly.profiles = {0x0010};
    romOnly.currentProfiles = {0x0010};
    romOnly.info.flags = 0;
    qorvel::RecorderConfig plusRw;
    plusRw.profiles = {0x001A};
    plusRw.currentProfiles = {0x001A};
    qorvel::RecorderConfig cdRw;
    cdRw.profiles = {0x000A};
    cdRw.currentProfiles = {0x000A};
    const int32_t ostrel = block_device::kTransportOstrel;
    // The kinds expected are 1 for a DLT tape, 2 for an MMC recorder, 3 for a module DVD recorder,
    // 4 for a module CD recorder and 0 for a device that is not usable. Type 0x81 must give the
    // result of type 1, so its top bit does not count, while 64 (0x40) must keep a meaning of its
    // own and may not be cut down to 0.
    const Row rows[] = {
        {"DLT tape", 1, "DLT8000", Drive::None, {}, ostrel, 1, nullptr},
        {"another tape", 1, "SDX-700C", Drive::None, {}, ostrel, 0, nullptr},
        {"tape type with a high bit", 0x81, "DLT8000", Drive::None, {}, ostrel, 1, nullptr},
        {"MMC DVD-R recorder", 5, "SIMWRITER 1", Drive::Recorder, {}, ostrel, 2, nullptr},
        {"MMC recorder of type 4", 4, "SIMWRITER 1", Drive::Recorder, {}, ostrel, 2, nullptr},
        {"MMC DVD+RW recorder", 5, "SIMWRITER 1", Drive::Recorder, plusRw, ostrel, 2, nullptr},
        {"MMC CD-RW recorder", 5, "SIMWRITER 1", Drive::Recorder, cdRw, ostrel, 2, nullptr},
        {"module DVD recorder", 5, "SIMWRITER 1", Drive::Recorder, ChoiceModuleRecorder(0x7), ostrel, 3,
         nullptr},
        {"module CD recorder", 5, "SIMWRITER 1", Drive::Recorder, ChoiceModuleRecorder(0x6), ostrel, 4,
         nullptr},
        {"reader without recorder profiles", 5, "SIMWRITER 1", Drive::Recorder, romOnly, ostrel, 0, nullptr},
        {"type 64", 64, "ANYTHING", Drive::None, {}, ostrel, 3, nullptr},
        {"other type, module CD recorder", 8, "CHANGER", Drive::ListEntry, ChoiceModuleRecorder(0x2), ostrel,
         4, nullptr},
        {"other type, module knows nothing", 8, "CHANGER", Drive::None, {}, ostrel, 0, nullptr},
        {"other type on an unknown transport",
         8,
         "CHANGER",
         Drive::None,
         {},
         block_device::kTransportPrimo,
         -1,
         "Unknown Transport"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreshSimulator();
        if (row.drive == Drive::Recorder) AddRecorder(1, row.config);
        if (row.drive == Drive::ListEntry) qorvel::AddListEntry(adapter_, 1, row.config.info);
        block_device::device_address address = Address(1);
        // Only the address handed to the classifier carries the row's transport. The simulated
        // device stays where it was added, so the last row fails because of the transport and not
        // for want of a drive.
        address.kind = row.transport;
        const std::vector<uint8_t> inquiry = ChoiceInquiry(row.type, row.product);
        // The device is built from prepared inquiry bytes instead of being opened, so the type
        // byte under test is independent of what the simulated drive would report. This is how the
        // same recorder can appear as type 4 and as type 5.
        block_device::device device(address, inquiry.data());
        if (row.thrown != nullptr) {
            EXPECT_EQ(RaisedText([&] { Image::ClassifyDevice(device); }), row.thrown);
        } else {
            EXPECT_EQ(Image::ClassifyDevice(device), row.kind);
        }
    }
}

// A drive that answers GET CONFIGURATION but lists no recorder profile is "not fuji" on every call,
// asked once; the log says the drive answered before the profile list is read.
TEST_F(TargetChoice, TheFujiAnswerIsRememberedAsGiven) {
    // The log has to be open before the calls, since the expected results below are compared with
    // its text.
    OpenDebugLog();
    struct Row {
        std::vector<uint16_t> profiles;
        bool fuji;
        const char* logged;
    };
    // Both rows log "set to 1" first, even the one that ends as not fuji: that line tells of the
    // drive's answer to the command, and the profile list decides afterwards. Of the three lines
    // kept from three calls, the last two come from the remembered answer.
    const Row rows[] = {
        {{0x0010}, false, "Is Fuji set to 1\n|Assuming NOT fuji device\n|Assuming NOT fuji device\n"},
        {{0x0010, 0x0011}, true, "Is Fuji set to 1\n|Assuming fuji device\n|Assuming fuji device\n"},
    };
    for (const Row& row : rows) {
        FreshSimulator();
        qorvel::RecorderConfig config;
        config.profiles = row.profiles;
        // The current profile is DVD-ROM in both rows, so the rows differ only in the list of
        // supported profiles. The second row shows that a recorder counts as one even while its
        // current profile is a read-only one.
        config.currentProfiles = {0x0010};
        AddRecorder(1, config);
        std::unique_ptr<block_device::device> device = block_device::device::OpenDevice(Address(1));
        // Cleared after the device is opened, so that commands sent by opening it do not enter the
        // count.
        qorvel::ClearCommandLog();
        const std::string before = DebugLogText();
        // Three calls make the remembering visible: one inquiry of the drive costs three GET
        // CONFIGURATION commands (0x46), so asking anew each time would give nine.
        for (int call = 0; call < 3; ++call) EXPECT_EQ(Image::IsMtFujiDevice(*device), row.fuji) << call;
        EXPECT_EQ(device->GetFujiFlag(), row.fuji ? 1 : 0);
        // The command test and the profile list (header, then whole), on the first call only.
        EXPECT_EQ(ChoiceCountOpcode(0x46), 3u);
        std::string logged;
        std::istringstream lines(DebugLogText().substr(before.size()));
        for (std::string line; std::getline(lines, line);) {
            // The text of a log line starts after its first ": "; what precedes it is a prefix
            // that the comparison leaves out. Lines with no such separator, and messages on other
            // subjects, are skipped.
            const size_t text = line.find(": ");
            if (text == std::string::npos) continue;
            const std::string said = line.substr(text + 2);
            if (said.rfind("Is Fuji", 0) == 0 || said.rfind("Assuming", 0) == 0) logged += said + "\n|";
        }
        // Drops the "|" behind the last kept line, so the result ends in a line break as the
        // expected texts do.
        logged.pop_back();
        EXPECT_EQ(logged, row.logged);
    }
    // A drive that does not answer the command at all.
    FreshSimulator();
    qorvel::RecorderConfig silent;
    silent.answersMmc = false;
    AddRecorder(1, silent);
    std::unique_ptr<block_device::device> device = block_device::device::OpenDevice(Address(1));
    EXPECT_FALSE(Image::IsMtFujiDevice(*device));
    EXPECT_EQ(device->GetFujiFlag(), 0);
}

// ---- The target a build makes ---------------------------------------------------------------

TEST_F(TargetChoice, OneTableOfKindsProjectTypesAndTheirTargets) {
    enum class Drive { Recorder, Tape };
    // The values name the target class expected, except the last two. None and Internal both mean
    // that no target is made, and they differ in the error: domain KV with error 1, or domain DVD
    // with error -19024.
    enum class Made { MtFuji, Master, DDP, Ostrel, SVCD, VCD, None, Internal };
    struct Row {
        const char* name;
        Drive drive;
        qorvel::RecorderConfig config;
        uint32_t projectType;
        bool master;
        uint32_t sectorSize;
        Made made;
        int32_t ring;
    };
    // The project types are 0 for DVD, 1 for SVCD and 2 for VCD. A ring of 0 means the size is not
    // checked. The tape rows show the ring following the sector size: 4 * 16 * 2048 is 0x20000
    // (131072) bytes, and with 2054-byte sectors it is 4 * 16 * 2054, or 131456.
    const Row rows[] = {
        {"DVD on an MMC recorder", Drive::Recorder, recordertest::BlankDvdR(), 0, false, 2048, Made::MtFuji,
         0x800000},
        {"DVD master on an MMC recorder", Drive::Recorder, recordertest::BlankDvdR(), 0, true, 2048,
         Made::Master, 0x280000},
        {"DVD on a DLT tape", Drive::Tape, {}, 0, false, 2048, Made::DDP, 0x20000},
        {"DVD with sector headers on a DLT tape", Drive::Tape, {}, 0, false, 2054, Made::DDP, 4 * 16 * 2054},
        {"DVD on a module DVD recorder", Drive::Recorder, ChoiceModuleRecorder(0x7), 0, false, 2048,
         Made::Ostrel, 0},
        {"DVD on a module CD recorder", Drive::Recorder, ChoiceModuleRecorder(0x6), 0, false, 2048,
         Made::None, 0},
        {"SVCD on an MMC recorder", Drive::Recorder, recordertest::BlankDvdR(), 1, false, 2048, Made::SVCD,
         0},
        {"VCD on a module DVD recorder", Drive::Recorder, ChoiceModuleRecorder(0x7), 2, false, 2048,
         Made::VCD, 0},
        {"SVCD on a module CD recorder", Drive::Recorder, ChoiceModuleRecorder(0x6), 1, false, 2048,
         Made::Internal, 0},
        {"SVCD on a tape", Drive::Tape, {}, 1, false, 2048, Made::Internal, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreshSimulator();
        if (row.drive == Drive::Recorder) {
            AddRecorder(1, row.config);
        } else {
            AddTape(1, ChoiceDltTape());
        }
        // A new root drops the options, package and device that the previous row wrote. The
        // application name set in SetUp goes with the old root, so it has to be set again before
        // the build.
        ddptest::DDPScript fresh;
        doc_.root = fresh.root;
        Options().SetApplicationName("Choice App");
        UseDevice(1);
        // Choosing 2048 sectors makes the byte count a multiple of 2048 for both sizes: 2048 *
        // 2054 is 4206592 bytes, which is also 2054 sectors of 2048.
        doc_.SetSectors(2048, row.sectorSize); // whole 2048-byte sectors either way
        doc_.Info().SetSectorSize(row.sectorSize);
        Options().SetIsMaster(row.master);
        doc_.Script().SetProjectType(static_cast<eProjectType>(row.projectType));
        TesmarStatus status;
        Image::image imager(doc_.Script(), &status);
        KV_X error;
        // Domain 0 marks that no KV_X was raised, so the rows that expect an error cannot pass on
        // a value left from before.
        error.SetDomain(0);
        // A build may fail after it has chosen its target, so an exception does not end the row. A
        // KV_X is kept for the None and Internal rows; others are dropped, and the target is then
        // read from the imager.
        try {
            imager.Build(); // opening the image on the target is not what this test is about
        } catch (const KV_X& raised) {
            error = raised;
        } catch (...) {
        }
        ImageTarget* target = imager.GetTarget();
        switch (row.made) {
        case Made::MtFuji:
            // The second check tells the plain recorder target from the master target. A plain
            // recorder build also makes no package.
            ASSERT_NE(dynamic_cast<MtFujiTarget*>(target), nullptr);
            EXPECT_EQ(dynamic_cast<DVDRMasterTarget*>(target), nullptr);
            EXPECT_EQ(imager.GetPackage(), nullptr);
            break;
        case Made::Master:
            ASSERT_NE(dynamic_cast<DVDRMasterTarget*>(target), nullptr);
            ASSERT_NE(imager.GetPackage(), nullptr);
            // The same object must be on both sides: the target writes into the package the imager
            // holds, not into one of its own.
            EXPECT_EQ(dynamic_cast<DVDRMasterTarget*>(target)->GetPackage(), imager.GetPackage());
            break;
        case Made::DDP:
            ASSERT_NE(dynamic_cast<DDPTarget*>(target), nullptr);
            ASSERT_NE(imager.GetPackage(), nullptr);
            break;
        case Made::Ostrel:
            // The plain module target is meant, so the CD-ROM target is ruled out by a check of
            // its own.
            ASSERT_NE(dynamic_cast<OstrelTarget*>(target), nullptr);
            EXPECT_EQ(dynamic_cast<OstrelCDRomTarget*>(target), nullptr);
            break;
        case Made::SVCD:
            ASSERT_NE(dynamic_cast<OstrelSVCDTarget*>(target), nullptr);
            break;
        case Made::VCD:
            ASSERT_NE(dynamic_cast<OstrelVCDTarget*>(target), nullptr);
            break;
        case Made::None:
            EXPECT_EQ(target, nullptr);
            EXPECT_EQ(error.GetDomain(), kDomainKV);
            EXPECT_EQ(error.GetError(), 1);
            break;
        case Made::Internal:
            EXPECT_EQ(target, nullptr);
            EXPECT_EQ(error.GetDomain(), kDomainDVD);
            EXPECT_EQ(error.GetError(), -19024);
            break;
        }
        if (auto* realTime = dynamic_cast<RealTimeTarget*>(target); realTime != nullptr && row.ring != 0) {
            EXPECT_EQ(realTime->GetRingBytes(), row.ring);
        }
        // Only the two targets that work with a package fill in the T5 text. Its media type names
        // the medium of the target, "Tape" for the tape and "DVD-R" for the master recorder.
        if (row.made == Made::DDP || row.made == Made::Master) {
            Image::T5Text text;
            doc_.Master().GetT5Text(text);
            EXPECT_EQ(text.GetMediaType(), row.made == Made::DDP ? "Tape" : "DVD-R");
        }
    }
}

TEST_F(TargetChoice, FileSetAndDataDiscTargetsByTransport) {
    AddRecorder(1, ChoiceModuleRecorder(0x7));
    const std::vector<uint8_t> inquiry = ChoiceInquiry(5, "SIMWRITER 1");
    // Makes a device that claims any transport, with the same inquiry bytes throughout. The
    // factories below choose by this transport, so no drive of the other transports is needed.
    auto deviceOn = [&](int32_t transport) {
        block_device::device_address address = Address(1);
        address.kind = transport;
        return std::make_unique<block_device::device>(address, inquiry.data());
    };
    Image::ImageSink sink = doc_.Sink();
    // A directory entry on a tree of its own, with no undo accessor. The file-set factory takes
    // one as an argument; this test looks only at which target comes back.
    NodePtr tree(new AVTree(InternName("DirEntry")));
    Image::DirEntry directory = Image::DirEntryInfo(
        EditorLocator{tree->AsMultiNode(), tree->AsMultiNode(), AVUndoAccessor(), nullptr});
    const FileSpec noFolder;
    // Rows that expect an exception leave isExpected null, so it may be called only where thrown
    // is null.
    struct Row {
        const char* name;
        std::function<std::unique_ptr<ImageTarget>(block_device::device&)> make;
        int32_t transport;
        const char* thrown;
        std::function<bool(ImageTarget*)> isExpected;
    };
    // The flavor numbers here are not the project types of the table above: 2 asks for VCD and 3
    // for SVCD, where a project type of 1 led to the SVCD target and 2 to the VCD target. The
    // first argument of the data disc factory asks for a CD-ROM when true.
    const Row rows[] = {
        {"VCD on the module",
         [&](block_device::device& d) {
             return Image::CreateFileSetTarget(2, sink, d, nullptr, noFolder, directory, 0x280000);
         },
         block_device::kTransportOstrel, nullptr,
         [](ImageTarget* t) { return dynamic_cast<OstrelVCDTarget*>(t) != nullptr; }},
        {"SVCD on the module",
         [&](block_device::device& d) {
             return Image::CreateFileSetTarget(3, sink, d, nullptr, noFolder, directory, 0x280000);
         },
         block_device::kTransportOstrel, nullptr,
         [](ImageTarget* t) { return dynamic_cast<OstrelSVCDTarget*>(t) != nullptr; }},
        {"SVCD on IMAPI",
         [&](block_device::device& d) {
             return Image::CreateFileSetTarget(3, sink, d, nullptr, noFolder, directory, 0x280000);
         },
         block_device::kTransportImapi, "Unknown VCD Xpt!", nullptr},
        {"another flavor",
         [&](block_device::device& d) {
             return Image::CreateFileSetTarget(4, sink, d, nullptr, noFolder, directory, 0x280000);
         },
         block_device::kTransportOstrel, "Unknown FileSet flavor!", nullptr},
        {"data disc on the module",
         [&](block_device::device& d) { return Image::CreateDataDiscTarget(false, sink, d, nullptr); },
         block_device::kTransportOstrel, nullptr,
         [](ImageTarget* t) {
             // Excluding the CD-ROM target makes this row differ from the next one; otherwise a
             // factory that ignored its first argument could pass both.
             return dynamic_cast<OstrelTarget*>(t) != nullptr &&
                    dynamic_cast<OstrelCDRomTarget*>(t) == nullptr;
         }},
        {"CD-ROM on the module",
         [&](block_device::device& d) { return Image::CreateDataDiscTarget(true, sink, d, nullptr); },
         block_device::kTransportOstrel, nullptr,
         [](ImageTarget* t) { return dynamic_cast<OstrelCDRomTarget*>(t) != nullptr; }},
        {"data disc on IMAPI",
         [&](block_device::device& d) { return Image::CreateDataDiscTarget(false, sink, d, nullptr); },
         block_device::kTransportImapi, nullptr,
         [](ImageTarget* t) { return dynamic_cast<ImapiTarget*>(t) != nullptr; }},
        {"CD-ROM on IMAPI",
         [&](block_device::device& d) { return Image::CreateDataDiscTarget(true, sink, d, nullptr); },
         block_device::kTransportImapi, "ImapiCDRomTarget Implementation?", nullptr},
        {"data disc on another transport",
         [&](block_device::device& d) { return Image::CreateDataDiscTarget(false, sink, d, nullptr); },
         block_device::kTransportPrimo, "Unknown FS flavor!", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the target made from it, so the target is destroyed first and the device
        // outlives it.
        std::unique_ptr<block_device::device> device = deviceOn(row.transport);
        if (row.thrown != nullptr) {
            EXPECT_EQ(RaisedText([&] { row.make(*device); }), row.thrown);
        } else {
            std::unique_ptr<ImageTarget> target = row.make(*device);
            EXPECT_TRUE(row.isExpected(target.get()));
        }
    }
    // The IMAPI placeholder names no drive and no unit.
    std::unique_ptr<block_device::device> imapi = deviceOn(block_device::kTransportImapi);
    ImapiTarget placeholder(sink, *imapi, nullptr);
    EXPECT_EQ(placeholder.GetDriveLetter(), "UnknownDriveName");
    EXPECT_EQ(placeholder.GetDeviceIndex(), -1);
}

// An image file as the source on a DVD-R: its VIDEO_TS files are listed where the image holds them,
// and the recorder target is wrapped in the ADP_ID target. Another medium gets the plain target.
TEST_F(TargetChoice, ASourceImageOnADvdRIsWrappedForTheAdpIdRegion) {
    ASSERT_TRUE(outsidetool::OnPath("genisoimage")) << "genisoimage is missing (scripts/packages.txt)";
    const std::filesystem::path source = top_ / "src";
    std::filesystem::create_directories(source / "VIDEO_TS");
    std::filesystem::create_directories(source / "VIDEO_TS" / "SUB");
    // Each file is filled with one letter of its own, so its contents can be found again in the
    // finished image. The lengths are whole sectors, 3 and 5, and differ so that a mix-up of the
    // two entries would show.
    const std::string ifo(3 * 2048, 'I'), vob(5 * 2048, 'V');
    std::ofstream(source / "VIDEO_TS" / "VIDEO_TS.IFO", std::ios::binary) << ifo;
    std::ofstream(source / "VIDEO_TS" / "VTS_01_1.VOB", std::ios::binary) << vob;
    int status = -1;
    outsidetool::Run("genisoimage -quiet -udf -V X -o '" + (top_ / "in.iso").string() + "' '" +
                         source.string() + "' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(top_ / "in.iso", std::ios::binary);
    const std::string image(streamrest::ReadRest(in));
    // The first place where the whole run of letters occurs is the start of the file, and dividing
    // the byte offset by 2048 gives its sector: an offset of 614400 would be sector 300. The
    // imager's listing is compared with these sectors, not with fixed numbers, since the layout is
    // up to the tool.
    const uint32_t ifoSector = uint32_t(image.find(ifo) / 2048), vobSector = uint32_t(image.find(vob) / 2048);

    for (const uint32_t media : {1u, 2u}) { // DVD-R, then another medium
        SCOPED_TRACE(media);
        FreshSimulator();
        AddRecorder(1, recordertest::BlankDvdR());
        ddptest::DDPScript fresh;
        doc_.root = fresh.root;
        UseDevice(1);
        // Set after UseDevice and on the new root, since the medium is the only thing that differs
        // between the two passes.
        Device().SetMedia(static_cast<block_device::targetMedia>(media));
        Image::ImageSource imageSource;
        doc_.Script().GetSource(imageSource);
        // Drive P: is mapped to the test's top folder, so this path names the in.iso written there
        // above.
        FileRef(imageSource.GetFileNode()).SetFromPath("P:\\in.iso", FileSpec());
        doc_.SetSectors(image.size() / 2048);
        Image::image imager(doc_.Script(), nullptr);
        // Whether the build completes is not checked. The directory listing and the target are
        // made before it could fail on the disc, and they stay with the imager afterwards.
        try {
            imager.Build();
        } catch (...) {
        }
        Image::DirEntry videoTs;
        ASSERT_TRUE(imager.GetDirectoryRoot().GetEntries().Lookup("VIDEO_TS", videoTs, true));
        ASSERT_EQ(videoTs.GetEntries().GetChildCount(), 2u); // the folder SUB is not listed
        // Keyed by name, so the check does not depend on the order in which the entries are
        // listed. The values are the first sector and the count of sectors.
        std::map<std::string, std::pair<uint32_t, uint32_t>> files;
        for (uint32_t i = 0; i < 2; ++i) {
            Image::DirEntry file = videoTs.GetEntries().GetEntry(i);
            std::string name;
            file.GetName(&name);
            files[name] = {file.GetExtent(), file.GetSectors()};
        }
        EXPECT_EQ(files["VIDEO_TS.IFO"], std::make_pair(ifoSector, 3u));
        EXPECT_EQ(files["VTS_01_1.VOB"], std::make_pair(vobSector, 5u));
        if (media == 1) {
            ASSERT_NE(dynamic_cast<ADPIDTarget*>(imager.GetTarget()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<MtFujiTarget*>(imager.GetTarget()), nullptr);
        }
    }
}

// ---- Device search ---------------------------------------------------------------------------

TEST_F(TargetChoice, SearchListsEveryUsableDeviceWithItsKindAndProfiles) {
    OpenDebugLog();
    AddRecorder(1); // DVD-R, DVD-RW, DVD-ROM profiles
    AddTape(2, ChoiceDltTape());
    AddRecorder(3, ChoiceModuleRecorder(0x6));
    qorvel::RecorderConfig reader;
    reader.profiles = {0x0010};
    reader.currentProfiles = {0x0010};
    reader.info.flags = 0;
    AddRecorder(4, reader); // not usable
    Image::image imager(doc_.Script(), nullptr);
    // Zero rounds list the devices without probing them, so the states stay 0 and no sleep is
    // recorded. The log still counts four devices, because the reader is found and only then left
    // out of the list.
    imager.SearchDevices(0);

    Image::ImageTargetArray targets;
    doc_.Script().GetTargets(targets);
    ASSERT_EQ(targets.GetChildCount(), 3u);
    struct Expected {
        uint32_t target;
        uint32_t kind;
        const char* product;
        bool tape, dvdR, plusRw, cdR;
    };
    // The module CD recorder has kind 4 and yet supportsCDR is false: it does not answer GET
    // CONFIGURATION, so there is no profile list to set the support fields from.
    const Expected expected[] = {
        {1, 2, "SIMWRITER 1", false, true, false, false},
        {2, 1, "DLT SIM 1", true, false, false, false},
        {3, 4, "SIMWRITER 1", false, false, false, false},
    };
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Image::ImageTargets entry = targets.GetAt(i);
        EXPECT_EQ(entry.GetTransportId(), uint32_t(block_device::kTransportOstrel));
        EXPECT_EQ(entry.GetTarget(), expected[i].target);
        EXPECT_EQ(uint32_t(entry.GetTargetType()), expected[i].kind);
        EXPECT_EQ(entry.GetProduct(), expected[i].product);
        EXPECT_EQ(entry.GetSupportsTAPE(), expected[i].tape);
        EXPECT_EQ(entry.GetSupportsDVDR(), expected[i].dvdR);
        EXPECT_EQ(entry.GetSupportsDVDPlusRW(), expected[i].plusRw);
        EXPECT_EQ(entry.GetSupportsCDR(), expected[i].cdR);
        EXPECT_EQ(uint32_t(entry.GetDeviceState()), 0u); // not probed
    }
    const std::string log = DebugLogText();
    EXPECT_NE(log.find("Search for device targets: devMgr.Size=4\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Found device(0:1) is description: (SIMCORP|SIMWRITER 1,1.00)\n"), std::string::npos);
    EXPECT_NE(log.find("Found device(0:2) is description: (SIMTAPE|DLT SIM 1,1.00)\n"), std::string::npos);
    EXPECT_EQ(g_choiceSleeps.size(), 0u);

    // A second search starts the list afresh.
    imager.SearchDevices(0);
    // Three again and not six: the entries of the first search are replaced, not added to.
    doc_.Script().GetTargets(targets);
    EXPECT_EQ(targets.GetChildCount(), 3u);
}

// A recorder that stays "becoming ready" is probed in every round, a second apart.
TEST_F(TargetChoice, ProbeRoundsRepeatWhileADriveIsNotSettled) {
    // A thousand answers are far more than three rounds can use up, so the drive cannot become
    // ready during the search.
    const qorvel::Fault becomingReady = recordertest::BecomingReadyFault(1000);
    AddRecorder(1, recordertest::BlankDvdR());
    qorvel::QueueFault(adapter_, 1, becomingReady);
    Image::image imager(doc_.Script(), nullptr);
    qorvel::ClearCommandLog();
    imager.SearchDevices(3);
    // One TEST UNIT READY (0x00) per round gives three, with a sleep only between rounds: three
    // rounds make two sleeps of 1000 ms, and none follows the last.
    EXPECT_EQ(ChoiceCountOpcode(0x00), 3u);
    EXPECT_EQ(g_choiceSleeps, (std::vector<uint32_t>{1000, 1000}));
    Image::ImageTargetArray targets;
    doc_.Script().GetTargets(targets);
    ASSERT_EQ(targets.GetChildCount(), 1u);
    EXPECT_EQ(uint32_t(targets.GetAt(0).GetDeviceState()), 6u);
    EXPECT_EQ(uint32_t(targets.GetAt(0).GetTargetType()), 2u); // the entry keeps its own keys

    // A ready recorder settles on the third round (spin-up, identification): the rounds stop there.
    FreshSimulator();
    AddRecorder(1, recordertest::BlankDvdR());
    // The sleeps of the first search would otherwise be counted with those of the second.
    g_choiceSleeps.clear();
    // Eight rounds are allowed, which would mean seven sleeps if they all ran. The two sleeps
    // recorded below prove that the search stopped after the third round.
    imager.SearchDevices(8);
    doc_.Script().GetTargets(targets);
    ASSERT_EQ(targets.GetChildCount(), 1u);
    EXPECT_EQ(uint32_t(targets.GetAt(0).GetDeviceState()), 5u);
    EXPECT_EQ(g_choiceSleeps, (std::vector<uint32_t>{1000, 1000}));
}

// ---- Selection, lock and exclusive use --------------------------------------------------------

TEST_F(TargetChoice, SelectingADeviceLocksItForTheApplicationAndExclusiveUseSwitchesTheFilter) {
    OpenDebugLog();
    // Three things must be in place before the selection: the lock module, a volume at E:, and a
    // recorder whose info names that letter. Without the letter there would be no drive to lock.
    ASSERT_TRUE(vxblock::Install((top_ / "locks").string()));
    MapDriveE();
    qorvel::RecorderConfig config = recordertest::BlankDvdR();
    config.info.driveLetter = kChoiceDriveE;
    AddRecorder(1, config);
    UseDevice(1);
    Image::image imager(doc_.Script(), nullptr);
    // Selecting takes the drive lock under the application name from the options, but not yet the
    // exclusive use; that is a separate step below.
    imager.SelectTarget();
    ASSERT_NE(dynamic_cast<MtFujiTarget*>(imager.GetTarget()), nullptr);
    EXPECT_TRUE(imager.IsRecorderLocked());
    EXPECT_FALSE(imager.IsExclusive());
    EXPECT_EQ(HolderOfE(), "Choice App");
    EXPECT_EQ(Device().GetDriveName(), "E:"); // the refresh identified the recorder

    // Cleared here so that the list compared below holds only what the two exclusive-access calls
    // sent.
    win32::ClearDeviceControlLog();
    imager.set_exclusive_access(true);
    EXPECT_TRUE(imager.IsExclusive());
    imager.set_exclusive_access(false);
    EXPECT_FALSE(imager.IsExclusive());
    // The volume of E: is locked, then dismounted and unlocked.
    std::vector<uint32_t> controls;
    for (const win32::DeviceControlCall& call : win32::GetDeviceControlLog())
        controls.push_back(call.controlCode);
    EXPECT_EQ(controls, (std::vector<uint32_t>{win32::kFsctlLockVolume, win32::kFsctlDismountVolume,
                                               win32::kFsctlUnlockVolume}));
    // Giving up exclusive use also gives up the recorder lock that the selection took, so E: has
    // no holder afterwards.
    EXPECT_FALSE(imager.IsRecorderLocked());
    EXPECT_EQ(HolderOfE(), "");
    const std::string log = DebugLogText();
    const size_t enable = log.find("EnableDCDFilter for device 1\n");
    // The search starts at the enable message, so this one counts only if it was logged after it.
    const size_t disable = log.find("DisableDCDFilter for device 1\n", enable);
    EXPECT_NE(enable, std::string::npos) << log;
    EXPECT_NE(disable, std::string::npos) << log;
    EXPECT_NE(log.find("set_exclusive_access(TRUE) Request Volume Lock success, exclusive set to TRUE\n"),
              std::string::npos);
    EXPECT_NE(log.find("set_exclusive_access(FALSE) Request Volume Lock success, exclusive set to FALSE\n"),
              std::string::npos);
}

// A recorder the module cannot name ("UnknownDriveName") gets no drive lock and no volume call: drive
// U: is never touched.
TEST_F(TargetChoice, ARecorderWithoutADriveLetterLocksNoDriveAndNoVolume) {
    // The module is installed although no lock is expected: an empty call list then means that it
    // was not called, and not that it was absent.
    ASSERT_TRUE(vxblock::Install((top_ / "locks").string()));
    AddRecorder(1, recordertest::BlankDvdR()); // lDriveLetter -1
    UseDevice(1);
    Image::image imager(doc_.Script(), nullptr);
    win32::ClearDeviceControlLog();
    imager.SelectTarget();
    EXPECT_EQ(Device().GetDriveName(), "UnknownDriveName");
    imager.set_exclusive_access(true);
    // The recorder counts as locked even though no drive lock was asked for, so a missing drive
    // letter does not stop a burn from going on to exclusive use.
    EXPECT_TRUE(imager.IsRecorderLocked());
    EXPECT_TRUE(imager.IsExclusive());
    imager.set_exclusive_access(false);
    EXPECT_FALSE(imager.IsExclusive());
    EXPECT_TRUE(vxblock::GetCalls().empty());
    EXPECT_TRUE(win32::GetDeviceControlLog().empty());
}

TEST_F(TargetChoice, ABusyRecorderNamesItsHolderAndReleasingWhatWasNeverLockedDoesNothing) {
    HoldRecorderForAnother();
    Image::image imager(doc_.Script(), nullptr);
    imager.SelectTarget();
    EXPECT_FALSE(imager.IsRecorderLocked());
    Image::DeviceInfo device = Device();
    EXPECT_EQ(device.GetOwnerAppName(), "Other Burner");

    // Both logs are emptied after the selection, so the checks that follow show that the release
    // sent nothing to the lock module or to the drive. The other application's lock must survive
    // it.
    vxblock::ClearCalls();
    qorvel::ClearCommandLog();
    imager.set_exclusive_access(false);
    EXPECT_TRUE(vxblock::GetCalls().empty());
    EXPECT_TRUE(qorvel::GetCommandLog().empty());
    EXPECT_EQ(HolderOfE(), "Other Burner");
    EXPECT_FALSE(imager.IsExclusive());

    // Taking it while it is held fails the same way, and exclusive use is not taken.
    imager.set_exclusive_access(true);
    // A refused lock ends the request: exclusive use stays off, and the sink's device is put into
    // state 7, the busy state.
    EXPECT_FALSE(imager.IsRecorderLocked());
    EXPECT_FALSE(imager.IsExclusive());
    EXPECT_EQ(uint32_t(Device().GetDeviceState()), 7u);
    EXPECT_EQ(HolderOfE(), "Other Burner");
}

TEST_F(TargetChoice, ADeviceThatCannotBeOpenedWhileLockingIsReportedBusy) {
    OpenDebugLog();
    HoldRecorderForAnother();
    Image::image imager(doc_.Script(), nullptr);
    imager.SelectTarget(); // refused: not locked
    // Moves the sink to an empty address after the target was selected, so that the lock attempt
    // fails on opening the device and not on the other application's lock.
    Device().SetTarget(6); // no drive there
    imager.LockRecorder(true);
    EXPECT_FALSE(imager.IsRecorderLocked());
    EXPECT_EQ(uint32_t(Device().GetDeviceState()), 7u);
    // There is no drive to ask for a holder, so this general name replaces the "Other Burner" of
    // the refused selection. The log line below bears the name of set_exclusive_access although
    // LockRecorder was called directly.
    EXPECT_EQ(Device().GetOwnerAppName(), "Unknown Application");
    EXPECT_NE(DebugLogText().find(
                  "set_exclusive_access(TRUE) ERROR, assuming device is busy, exclusive set to false\n"),
              std::string::npos);
}

TEST_F(TargetChoice, OnlyADriveNameOfOneLetterAndAColonOpensAVolume) {
    MapDriveE();
    struct Row {
        const char* name;
        bool opens;
    };
    // Just E: is mapped, so "U:" has the right form but no volume behind it. "E" lacks the colon,
    // and "e:" is refused although its drive exists, because the letter must be a capital.
    const Row rows[] = {{"E:", true}, {"UnknownDriveName", false}, {"", false}, {"U:", false}, {"E", false},
                        {"e:", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Image::DeviceInfo device = Device();
        device.SetDriveName(row.name);
        QSE_VOLUME volume;
        EXPECT_EQ(Image::OpenDriveVolume(device, volume), row.opens);
        // The volume object must agree with the answer: it is left empty when the name is refused,
        // and an opened one gives back the name it was opened by.
        EXPECT_EQ(volume.empty(), !row.opens);
        if (row.opens) {
            char name[8] = {};
            EXPECT_EQ(volume.getName(name, sizeof name), 0);
            EXPECT_STREQ(name, row.name);
        }
    }
}

TEST_F(TargetChoice, TransportZeroSelectsTheDummyTargetAndTheDeviceOperationsNeedATarget) {
    Image::image imager(doc_.Script(), nullptr);
    // Without a target, erasing answers false and ejecting returns without raising anything. With
    // the dummy target that transport 0 selects, erasing still answers false.
    EXPECT_FALSE(imager.EraseMedia());
    imager.EjectMedia(); // nothing to finalize
    UseDevice(0, 0);
    imager.SelectTarget();
    EXPECT_NE(dynamic_cast<DummyTarget*>(imager.GetTarget()), nullptr);
    EXPECT_FALSE(imager.EraseMedia());
}

// A selected tape drive gets the tape target over a package of its own; the refresh reads the
// drive's state. A path sink's refresh takes the free space of its volume as the capacity.
TEST_F(TargetChoice, SelectingATapeAndRefreshingAPathSink) {
    AddTape(2, ChoiceDltTape());
    UseDevice(2);
    Image::image imager(doc_.Script(), nullptr);
    imager.SelectTarget();
    ASSERT_NE(dynamic_cast<DDPTarget*>(imager.GetTarget()), nullptr);
    EXPECT_NE(imager.GetPackage(), nullptr);
    // Selecting a tape gives a ring of 0x280000 bytes (2.5 MiB), unlike a build of a DVD on the
    // same kind of drive, where the table above expects 0x20000.
    EXPECT_EQ(dynamic_cast<RealTimeTarget*>(imager.GetTarget())->GetRingBytes(), 0x280000);
    EXPECT_EQ(uint32_t(Device().GetDeviceState()), 5u); // a loaded tape is ready
    EXPECT_FALSE(imager.IsRecorderLocked());            // a tape is never locked

    // The path now takes precedence over the tape that the sink still names. The next selection
    // drops the tape target and makes none in its place.
    doc_.Sink().SetPathName("P:\\out.iso");
    // Set to 0 so that a capacity above 0 afterwards can only have come from the refresh.
    doc_.Sink().SetCapacity(0);
    imager.SelectTarget();
    EXPECT_EQ(imager.GetTarget(), nullptr);
    FileSpec out;
    doc_.Sink().GetFileSpec(out);
    EXPECT_GT(doc_.Sink().GetCapacity(), 0u);
    // Other programs write to the same volume meanwhile: its free space is compared within 256 MiB.
    const double freeSpace = double(out.GetVolumeFreeSpace());
    EXPECT_NEAR(double(doc_.Sink().GetCapacity()), freeSpace, 256.0 * 1024 * 1024);
}

TEST_F(TargetChoice, TheDriveLetterComesFromTheRecordingModule) {
    qorvel::RecorderConfig named;
    named.info.driveLetter = kChoiceDriveE;
    AddRecorder(1, named);
    AddRecorder(2); // the module cannot tell
    Image::image imager(doc_.Script(), nullptr);
    std::string text;
    imager.GetDriveLetter(Address(1), text);
    EXPECT_EQ(text, "E:");
    // The string still holds "E:" from the call before, so this also shows that the text is
    // overwritten when the module cannot tell the letter.
    imager.GetDriveLetter(Address(2), text);
    EXPECT_EQ(text, "UnknownDriveName");
}

} // namespace
