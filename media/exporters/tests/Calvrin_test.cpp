// Tests of the QuickTime exporter Calvrin, loaded from the test host's plug-ins folder and called as the
// host calls it: its resources, the exporter's description and QuickTime's start, the compressors and
// sound formats it lists (a sound compressor the host's profile excludes is not offered), the answers
// of the other selectors and Cinepak's options block.
#include "base/ByteOrder.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using byteorder::GetLE32;
using byteorder::PutLE32;
using vfw::testing::Scratch;

uint32_t Code(const char* text) {
    return host::FourCC(text[0], text[1], text[2], text[3]);
}

std::string Resource(void* module, const char* type, uint16_t id) {
    const win32::HRSRC found = win32::FindResourceA(module, win32::MakeIntResourceA(id), type);
    if (found == nullptr) return "";
    return std::string(static_cast<const char*>(win32::LoadResource(module, found)),
                       win32::SizeofResource(module, found));
}

std::string Le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(value >> (8 * i));
    return bytes;
}

class CalvrinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path folder = Scratch() / "calvrin-plugins";
        fs::create_directories(folder);
        fs::copy_file(PLUGIN_CALVRIN, folder / fs::path(PLUGIN_CALVRIN).filename(),
                      fs::copy_options::overwrite_existing);
        win32::DriveConfig plugins;
        plugins.hostFolder = folder.string();
        ASSERT_TRUE(win32::MapDrive('P', plugins));
        win32::DriveConfig media;
        media.hostFolder = Scratch().string();
        ASSERT_TRUE(win32::MapDrive('M', media));
    }
    static void TearDownTestSuite() {
        win32::UnmapDrive('P');
        win32::UnmapDrive('M');
    }
    void SetUp() override { Load(""); }
    void TearDown() override { Unload(); }

    void Load(const std::string& profile) {
        host::ClearClassDataForTesting();
        host::TestHostConfig config;
        config.pluginsFolder = "P:\\";
        config.hostProfile = profile;
        host_ = std::make_unique<host::TestHost>(config);
        ASSERT_EQ(host_->LoadPlugins(), 1u);
        ASSERT_EQ(host_->Exporters().size(), 1u);
    }
    // The lists go with each test's host.
    void Unload() {
        if (host_ != nullptr) host_->Shutdown(0);
        host::MqDisposeHandle(static_cast<host::MqHandle>(host::GetClassData(host::LowFirstCode('C', 'O', 'M', 'P'))));
        host_.reset();
        host::ClearClassDataForTesting();
    }
    void StartUp() {
        host::ExporterInfo info;
        std::memset(&info, 0xCD, sizeof info);
        ASSERT_EQ(host_->Startup(0, &info), 0);
    }

    std::unique_ptr<host::TestHost> host_;
};

TEST_F(CalvrinTest, ResourcesHoldTheHostsBytes) {
    void* module = host_->Exporters()[0].module;
    EXPECT_EQ(host_->Exporters()[0].name, "QuickTime");
    EXPECT_EQ(Resource(module, "TYPE", 1000), std::string("\0\0MPMC", 6));
    EXPECT_EQ(Resource(module, "TEXT", 1000), std::string("\0\0QuickTime\0", 12));
    // Version 1, 0, six properties of vendor 'Y4RB' (its bytes reversed), each key, id 0, length, data
    // padded to 4 bytes.
    const std::string vendor = "BR4Y";
    std::string pipl = std::string("\1\0", 2) + Le32(0) + Le32(6);
    const auto property = [&](const char* key, const std::string& data) {
        pipl += vendor + std::string{key[3], key[2], key[1], key[0]} + Le32(0) + Le32(uint32_t(data.size())) + data;
        pipl.append((4 - data.size() % 4) % 4, '\0');
    };
    property("kind", "MPMC");
    property("name", std::string("\x09QuickTime"));
    property("eMNA", std::string("\x17") + "CRVN QuickTime Compiler");
    property("ePVR", Le32(0x00010002));
    property("eSVR", Le32(1));
    property("eVER", Le32(0x00300000));
    EXPECT_EQ(Resource(module, "PIPL", 16000), pipl);
}

TEST_F(CalvrinTest, StartupDescribesTheExporterAndListsTheCompressors) {
    host::ExporterInfo info;
    std::memset(&info, 0xCD, sizeof info);
    ASSERT_EQ(host_->Startup(0, &info), 0);
    EXPECT_EQ(info.fileType, Code("MooV"));
    EXPECT_EQ(info.subtype, Code("????"));
    EXPECT_EQ(info.flags16, 1);
    EXPECT_EQ(info.flags20, 1);
    EXPECT_EQ(info.flags32, 1);
    EXPECT_STREQ(info.displayName, "QuickTime");
    EXPECT_NE(host::GetClassData(host::LowFirstCode('N', 'A', 'M', 'E')), nullptr);
    EXPECT_NE(host::GetClassData(host::LowFirstCode('C', 'O', 'M', 'P')), nullptr);
    // Shut down: the name list goes.
    EXPECT_EQ(host_->Shutdown(0), 0);
    EXPECT_EQ(host::GetClassData(host::LowFirstCode('N', 'A', 'M', 'E')), nullptr);
    uint8_t record[320];
    EXPECT_EQ(host_->VideoCodec(0, record, 0), 1);
}

TEST_F(CalvrinTest, DescribesEachVideoCompressor) {
    StartUp();
    struct Row {
        const char* type;
        const char* name;
        uint32_t depths;
        uint8_t rateConstrain, temporal;
    };
    // The codec table's compressors in its order: depth flags 24 bits (16), and 32 (32) for 'raw ';
    // Cinepak alone keeps to a data rate and compresses temporally.
    const Row rows[] = {
        {"dvc ", "DV - NTSC", 16, 0, 0}, {"dvcp", "DV - PAL", 16, 0, 0}, {"raw ", "None", 48, 0, 0},
        {"jpeg", "Photo - JPEG", 16, 0, 0}, {"png ", "PNG", 16, 0, 0},      {"cvid", "Cinepak", 16, 1, 1},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        uint8_t record[320];
        std::memset(record, 0xCD, sizeof record);
        ASSERT_EQ(host_->VideoCodec(0, record, int32_t(i)), 0) << i;
        EXPECT_EQ(GetLE32(record + 4), Code(rows[i].type)) << i;
        const size_t length = std::strlen(rows[i].name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 8), length), rows[i].name);
        // No terminator is written.
        EXPECT_EQ(record[8 + length], 0xCD) << i;
        EXPECT_EQ(GetLE32(record + 265), rows[i].depths) << i;
        EXPECT_EQ(GetLE32(record + 269), 60u);
        EXPECT_EQ(record[294], 1);
        EXPECT_EQ(record[295], rows[i].rateConstrain) << i;
        EXPECT_EQ(record[296], 0) << i; // no compressor here has a settings dialog
        EXPECT_EQ(record[297], rows[i].temporal) << i;
        EXPECT_EQ(GetLE32(record + 307), 0xFFFFFFFFu);
        EXPECT_EQ(GetLE32(record + 311), 0xFFFFFFFFu);
    }
    uint8_t past[320];
    std::memset(past, 0xCD, sizeof past);
    EXPECT_EQ(host_->VideoCodec(0, past, int32_t(std::size(rows))), 1);
    EXPECT_EQ(GetLE32(past + 4), 0xCDCDCDCDu);
}

// The sound formats: 'RAW ' at five rates of every sample kind, then the sound compressors, each with
// one list entry when it takes not every kind of input.
TEST_F(CalvrinTest, ListsTheSoundFormatsAndLeavesOutExcludedCompressors) {
    StartUp();
    uint8_t record[270];
    std::memset(record, 0xCD, sizeof record);
    ASSERT_EQ(host_->CallExporter(0, 3, record, reinterpret_cast<void*>(0)), 0);
    EXPECT_EQ(GetLE32(record + 4), Code("RAW "));
    const uint32_t rates = GetLE32(record + 265);
    ASSERT_EQ(host::MqRefSize(rates), 40);
    const auto* entries = static_cast<const uint8_t*>(host::MqRefAddress(rates));
    const uint32_t expected[] = {11025, 22050, 32000, 44100, 48000};
    for (size_t n = 0; n < 5; ++n) {
        EXPECT_EQ(GetLE32(entries + 8 * n), 15u);
        EXPECT_EQ(GetLE32(entries + 8 * n + 4), expected[n]);
    }
    host::MqDisposeRef(rates);
    struct Row {
        const char* format;
        const char* name;
        uint32_t mask; // 0: no list (every kind)
    };
    const auto offered = [&](const std::vector<Row>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            std::memset(record, 0xCD, sizeof record);
            ASSERT_EQ(host_->CallExporter(0, 3, record, reinterpret_cast<void*>(i + 1)), 0) << i;
            EXPECT_EQ(GetLE32(record + 4), Code(rows[i].format)) << i;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 9), std::strlen(rows[i].name)), rows[i].name);
            EXPECT_EQ(record[8], 0) << i; // no options dialog
            const uint32_t list = GetLE32(record + 265);
            if (rows[i].mask == 0) {
                EXPECT_EQ(list, 0u) << i;
                continue;
            }
            ASSERT_EQ(host::MqRefSize(list), 8) << i;
            const auto* entry = static_cast<const uint8_t*>(host::MqRefAddress(list));
            EXPECT_EQ(GetLE32(entry), rows[i].mask) << i;
            EXPECT_EQ(GetLE32(entry + 4), 0xFFFFFFFFu) << i;
            host::MqDisposeRef(list);
        }
        std::memset(record, 0xCD, sizeof record);
        EXPECT_EQ(host_->CallExporter(0, 3, record, reinterpret_cast<void*>(rows.size() + 1)), 1);
        EXPECT_EQ(GetLE32(record + 4), 0xCDCDCDCDu);
    };
    // IMA takes 16-bit mono and stereo input only: 4 + 8.
    offered({{"ima4", "IMA 4:1", 12}, {"ulaw", "mu-Law 2:1", 0}, {"alaw", "A-Law 2:1", 0}});
    // The profile's decimal subtypes ('ima4' and 'ulaw'), spaces after the comma skipped.
    Unload();
    {
        std::ofstream profile(Scratch() / "calvrin.ini", std::ios::binary | std::ios::trunc);
        profile << "[codec]\r\nQTAudCodecExclude=" << Code("ima4") << ",  " << Code("ulaw") << "\r\n";
    }
    Load("M:\\calvrin.ini");
    StartUp();
    offered({{"alaw", "A-Law 2:1", 0}});
}

TEST_F(CalvrinTest, AnswersFiveToSelectorFourAndNineToOthers) {
    EXPECT_EQ(host_->CallExporter(0, 4, nullptr, nullptr), 5);
    for (const int32_t selector : {5, 9, 12, 13, 14, -1})
        EXPECT_EQ(host_->CallExporter(0, selector, nullptr, nullptr), 9) << selector;
}

TEST_F(CalvrinTest, CinepakSettingsStartWithTheirDefaults) {
    StartUp();
    uint8_t record[8];
    PutLE32(record, Code("cvid"));
    PutLE32(record + 4, 0);
    ASSERT_EQ(host_->CallExporter(0, 6, record, nullptr), 0);
    const uint32_t block = GetLE32(record + 4);
    ASSERT_EQ(host::MqRefSize(block), 3);
    const auto* options = static_cast<const uint8_t*>(host::MqRefAddress(block));
    EXPECT_EQ(options[0], 0);
    EXPECT_EQ(options[1], 0);
    EXPECT_EQ(options[2], 1);
    // A kept block stays as it is.
    ASSERT_EQ(host_->CallExporter(0, 6, record, nullptr), 0);
    EXPECT_EQ(GetLE32(record + 4), block);
    host::MqDisposeRef(block);
}

} // namespace
