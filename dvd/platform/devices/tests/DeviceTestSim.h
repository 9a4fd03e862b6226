// Test fixture of the device tests: the COM stand-in, the recording module's classes and the simulated
// drives set up fresh for each test, one CD-ROM drive letter so adapters enumerate, temporary medium
// images, the debug log on a temporary drive, and the byte and exception helpers the tests share.
#pragma once

#include "base/StreamRest.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/SystemTime.h"
#include "outside/win32/files/Drives.h"
#include "recording/CdxInterfaces.h"
#include "recording/Frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace devicetest {

// Each test starts with: no COM registrations but the recording module's classes, no module objects
// kept by the engine, an empty simulator with one adapter (index 0, default settings), and drive R:
// mapped as a CD-ROM drive (without it no adapter is enumerated). Everything is torn down after it.
class DeviceTestSim : public ::testing::Test {
public:
    // The helpers are members so that a test body finds them before any same-named function of
    // another test file.

    // Runs f and answers the engine exception it raised (domain 0 and code 0 when none).
    static KV_X Raised(const std::function<void()>& f) {
        try {
            f();
        } catch (const KV_X& error) {
            return error;
        }
        KV_X none;
        none.SetDomain(0);
        return none;
    }

    // The text of the plain text exception f raised ("" when none).
    static std::string RaisedText(const std::function<void()>& f) {
        try {
            f();
        } catch (const block_device::text_exception& error) {
            return error.what();
        }
        return "";
    }

    // The bytes of a text, without a terminator.
    static std::vector<uint8_t> Text(const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // size bytes from a linear congruential sequence started at seed: the same bytes for the same seed.
    static std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
        std::vector<uint8_t> bytes(size);
        uint32_t x = seed;
        for (auto& b : bytes) {
            x = x * 1664525u + 1013904223u;
            b = uint8_t(x >> 24);
        }
        return bytes;
    }

    // Bytes as upper-case hexadecimal pairs separated by single spaces ("" for none).
    static std::string Hex(const std::vector<uint8_t>& bytes) {
        std::string text;
        char digits[4];
        for (uint8_t byte : bytes) {
            std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", byte);
            text += digits;
        }
        return text;
    }

    // The CDBs of a command log in order, each as Hex gives it.
    static std::vector<std::string> CdbsOf(const std::vector<qorvel::LoggedCommand>& log) {
        std::vector<std::string> cdbs;
        for (const qorvel::LoggedCommand& command : log) cdbs.push_back(Hex(command.cdb));
        return cdbs;
    }

    // A recorder sleep or pause that returns at once.
    static void NoPause(uint32_t) {}

protected:
    static constexpr char kCdromLetter = 'R';
    static constexpr char kLogLetter = 'Q';

    void SetUp() override {
        block_device::OstrelDeviceManager::Reset();
        com::ResetForTesting();
        recording::RegisterClasses();
        qorvel::Reset();
        char pattern[] = "/tmp/corvane-devices-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top_ = pattern;
        std::filesystem::create_directory(top_ / "cdrom");
        std::filesystem::create_directory(top_ / "media");
        win32::DriveConfig cdrom;
        cdrom.hostFolder = (top_ / "cdrom").string();
        cdrom.driveType = win32::kDriveCdrom;
        cdrom.fileSystemName = "CDFS";
        ASSERT_TRUE(win32::MapDrive(kCdromLetter, cdrom));
        adapter_ = qorvel::AddAdapter();
    }

    void TearDown() override {
        debugLog_.reset();
        block_device::OstrelDeviceManager::Reset();
        qorvel::Reset();
        win32::UnmapDrive(kCdromLetter);
        if (logMapped_) {
            BASE_LOCAL_SERVER().releaseVolumes();
            win32::UnmapDrive(kLogLetter);
            win32::SetSystemTimeForTesting(nullptr);
            logMapped_ = false;
        }
        com::ResetForTesting();
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }

    // The engine's address of a unit of the module's transport.
    static block_device::device_address Address(int target, int adapter = 0) {
        block_device::device_address address;
        address.kind = block_device::kTransportOstrel;
        address.hostAdapter = int16_t(adapter);
        address.target = uint8_t(target);
        address.lun = 0;
        return address;
    }

    // Host path of a medium image in the test's folder.
    std::string MediumPath(const std::string& name) const { return (top_ / "media" / name).string(); }

    // A recorder at (adapter, target) whose medium is a new image file (named after the target unless
    // config names one); answers its device-list index.
    int AddRecorder(int target, qorvel::RecorderConfig config = {}, int adapter = 0) {
        if (config.imagePath.empty())
            config.imagePath =
                MediumPath("recorder-" + std::to_string(adapter) + "-" + std::to_string(target) + ".img");
        return qorvel::AddRecorder(adapter, target, config);
    }

    // A tape drive at (adapter, target) whose tape is a new file; answers its device-list index.
    int AddTape(int target, qorvel::TapeConfig config = {}, int adapter = 0) {
        if (config.imagePath.empty())
            config.imagePath =
                MediumPath("tape-" + std::to_string(adapter) + "-" + std::to_string(target) + ".tape");
        return qorvel::AddTape(adapter, target, config);
    }

    // Opens the engine's debug log on a temporary drive Q: with a fixed clock, so that every line
    // starts with "07/08:09:10.011: ". The log stays open until CloseDebugLog or the end of the test.
    // The file layer's local back ends are installed for it (the log asks for the volume's space).
    void OpenDebugLog() {
        InstallWindowsFileSystems();
        std::filesystem::create_directory(top_ / "log");
        win32::DriveConfig drive;
        drive.hostFolder = (top_ / "log").string();
        ASSERT_TRUE(win32::MapDrive(kLogLetter, drive));
        logMapped_ = true;
        win32::SystemTime fixed;
        fixed.year = 2003;
        fixed.month = 5;
        fixed.day = 7;
        fixed.hour = 8;
        fixed.minute = 9;
        fixed.second = 10;
        fixed.milliseconds = 11;
        win32::SetSystemTimeForTesting(&fixed);
        debugLog_ = std::make_unique<CDebugLogFile>("Q:\\device.log", 0, 0, true);
        ASSERT_EQ(LogMarkEnd(), 1); // open
    }
    void CloseDebugLog() { debugLog_.reset(); }

    // What the debug log holds before its end mark (every writer flushes as it marks the end).
    std::string DebugLogText() const {
        std::ifstream in(top_ / "log" / "device.log", std::ios::binary);
        std::string text(streamrest::ReadRest(in));
        const size_t mark = text.find("----end of log----");
        if (mark != std::string::npos) text.resize(mark);
        return text;
    }

    std::filesystem::path top_;
    int adapter_ = -1;

private:
    std::unique_ptr<CDebugLogFile> debugLog_;
    bool logMapped_ = false;
};

} // namespace devicetest
