// Helpers of Sarnel's tests: a temporary application-data folder holding the preferences folder
// "Corvane\Marquel Pro\7.0", named by "APPDATA" for the length of a test, and a working record.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "encoder/sarnel/SarnelModule.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"

namespace sarnel_test {

namespace fs = std::filesystem;

class AppDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("sarnel-" + std::to_string(getpid()));
        fs::create_directories(Folder());
        savedAppData_ = win32::EnvironmentValue("APPDATA");
        win32::SetEnvironmentVariableA("APPDATA",
                                       win32::HostPathToDriveC((root_ / "AppData").string()).c_str());
    }
    void TearDown() override {
        win32::SetEnvironmentVariableA("APPDATA", savedAppData_.empty() ? nullptr : savedAppData_.c_str());
        fs::remove_all(root_);
    }
    fs::path Folder() const { return root_ / "AppData" / "Corvane" / "Marquel Pro" / "7.0"; }
    fs::path File() const { return Folder() / "Sarnel.preferences"; }

    fs::path root_;
    std::string savedAppData_;
};

// A preset as the framework stores it.
inline std::vector<uint8_t> StoredPreset(const Tondrel::Preset& preset) {
    std::vector<uint8_t> block(4096);
    Tondrel::CStaticRamFilePort port(block.data(), uint32_t(block.size()), 0);
    EXPECT_EQ(Tondrel::WritePreset(port, preset), 0u);
    block.resize(size_t(port.Tell()));
    return block;
}

// A preset of 16-bit PCM audio alone.
inline Tondrel::Preset PcmPreset() {
    Tondrel::Preset preset;
    preset.name = "pcm";
    preset.components.push_back({"Audio", {{"codec", Tondrel::TextPresetValue(Tondrel::kAudioCodecPcm)}}});
    return preset;
}

// For a test's length: the framework's probe codec in "Sarnel\Codecs" of a base folder below
// root, which becomes the module's base folder, so that an encoder can make its video codec and
// writer.
class ProbeCodecsFolder {
public:
    explicit ProbeCodecsFolder(const fs::path& root) : saved_(sarnel::Module().baseFolder) {
        fs::create_directories(root / "base" / "Sarnel" / "Codecs");
        fs::copy_file(SARNEL_PROBE_CODEC, root / "base" / "Sarnel" / "Codecs" / "ProbeCodec.jyx",
                      fs::copy_options::overwrite_existing);
        sarnel::Module().baseFolder = win32::HostPathToDriveC((root / "base").string()) + "\\";
    }
    ~ProbeCodecsFolder() { sarnel::Module().baseFolder = saved_; }
    ProbeCodecsFolder(const ProbeCodecsFolder&) = delete;
    ProbeCodecsFolder& operator=(const ProbeCodecsFolder&) = delete;

private:
    std::string saved_;
};

// A working record (the host's packed output record) with setters of the fields negotiation reads.
struct WorkingRecord {
    uint8_t bytes[host::kOutputRecordBytes] = {};
    WorkingRecord& Rate(uint32_t value, uint32_t scale) {
        host::SetOutputU32(bytes, 573, value);
        host::SetOutputU32(bytes, 577, scale);
        return *this;
    }
    WorkingRecord& Size(uint32_t width, uint32_t height) {
        host::SetOutputU32(bytes, 565, width);
        host::SetOutputU32(bytes, 569, height);
        return *this;
    }
    WorkingRecord& SampleRate(double rate) {
        uint64_t bits = 0;
        std::memcpy(&bits, &rate, 8);
        host::SetOutputU32(bytes, 589, uint32_t(bits));
        host::SetOutputU32(bytes, 593, uint32_t(bits >> 32));
        return *this;
    }
    double SampleRate() const {
        const uint64_t bits = uint64_t(host::OutputU32(bytes, 589)) | uint64_t(host::OutputU32(bytes, 593))
                                                                          << 32;
        double rate = 0;
        std::memcpy(&rate, &bits, 8);
        return rate;
    }
};

} // namespace sarnel_test
