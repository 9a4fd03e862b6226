// Tests of the codec loader: the property list laid out as the codec plug-in's resource, lists cut
// short, and codec modules of a codecs folder on a mapped drive loaded or skipped.
#include "outside/encoder-framework/CodecLoader.h"
#include "outside/encoder-framework/ServicesManager.h"
#include "outside/encoder-framework/tests/CodecsFolderHost.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tondrel {
namespace {

namespace fs = std::filesystem;

// Builds a property list in memory byte by byte, feeds it whole and damaged to ParsePropertyList,
// and then runs CCodecLoader over a real folder. The small writers stack up: PutLe32 gives the
// little-endian words, PutProperty puts a head before its data, and CodecPropertyList joins eight
// properties into the list that both parser tests start from. The loader tests reach their folder
// through a mapped drive and the global path that CodecsProvider hands out, so the drive, the path
// and the services manager must be in place before a loader runs.
void PutLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}
// Each property is a 16-byte head followed by its data: vendor code, key, a zero word and the data
// length. Nothing is padded here, so callers pass data already filled up to the size they want.
void PutProperty(std::vector<uint8_t>& bytes, const char key[5], const std::vector<uint8_t>& data) {
    PutLe32(bytes, PropertyCode('Y', '4', 'R', 'B'));
    PutLe32(bytes, PropertyCode(key[0], key[1], key[2], key[3]));
    PutLe32(bytes, 0);
    PutLe32(bytes, uint32_t(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
}
// A length byte, the text, then zeros up to size. The size must be at least one more than the
// text's length, or resize cuts the text: "MPEG2-SVCD" takes 1 + 10 = 11 bytes and is filled up to
// 12.
std::vector<uint8_t> Counted(const std::string& text, size_t size) {
    std::vector<uint8_t> data = {uint8_t(text.size())};
    data.insert(data.end(), text.begin(), text.end());
    data.resize(size, 0);
    return data;
}
std::vector<uint8_t> Le32(uint32_t value) {
    std::vector<uint8_t> bytes;
    PutLe32(bytes, value);
    return bytes;
}

// The MPEG codec plug-in's property list, property by property as its table gives it.
std::vector<uint8_t> CodecPropertyList() {
    // The ten-byte header. The format word starts at byte 0 and the property count, 8, at byte 6;
    // the count must match the number of PutProperty calls below.
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0, 8, 0, 0, 0};
    PutProperty(bytes, "kind", Le32(PropertyCode('v', 'C', 'd', 'c')));
    PutProperty(bytes, "name", Counted("ViveZudadev MPEG Video Codec", 32));
    PutProperty(bytes, "catg", Counted("Codec Info jyx", 16));
    PutProperty(bytes, "vers", Le32(0x00010000));
    PutProperty(bytes, "vnNA", Counted("ViveZudadev MPEG Video Codec", 32));
    PutProperty(bytes, "vCdI", Le32(16515));
    std::vector<uint8_t> formats;
    // Five counted names, each with its own padded size, run together as the data of one property:
    // 8 + 12 + 8 + 12 + 12 = 52 bytes.
    for (const auto& [name, size] : std::vector<std::pair<std::string, size_t>>{
             {"MPEG1", 8}, {"MPEG1-VCD", 12}, {"MPEG2", 8}, {"MPEG2-SVCD", 12}, {"MPEG2-DVD", 12}}) {
        const std::vector<uint8_t> one = Counted(name, size);
        formats.insert(formats.end(), one.begin(), one.end());
    }
    PutProperty(bytes, "vCdF", formats);
    std::vector<uint8_t> entry(20, 0);
    // Copies the 17 letters without their terminator; the three zero bytes left of the 20 end the
    // string, which the test relies on when it reads the data as a C string.
    std::memcpy(entry.data(), "VGetCodecIterator", 17);
    PutProperty(bytes, "wx86", entry);
    return bytes;
}

TEST(CodecPropertyList, ReadsTheCodecsListOfEightProperties) {
    const std::vector<uint8_t> bytes = CodecPropertyList();
    // 10 bytes of header, 8 heads of 16 and 164 bytes of data make 302. The offsets in the damaged
    // lists below depend on this total.
    ASSERT_EQ(bytes.size(), 302u);
    // 'kind' is stored as the bytes d n i k.
    EXPECT_EQ(std::string(bytes.begin() + 14, bytes.begin() + 18), "dnik");
    const auto properties = ParsePropertyList(bytes.data(), bytes.size());
    ASSERT_TRUE(properties);
    ASSERT_EQ(properties->size(), 8u);
    const std::vector<uint32_t> keys = {kPropertyKind,
                                        kPropertyName,
                                        PropertyCode('c', 'a', 't', 'g'),
                                        PropertyCode('v', 'e', 'r', 's'),
                                        PropertyCode('v', 'n', 'N', 'A'),
                                        PropertyCode('v', 'C', 'd', 'I'),
                                        PropertyCode('v', 'C', 'd', 'F'),
                                        kPropertyEntry};
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ((*properties)[i].key, keys[i]) << i;
        EXPECT_EQ((*properties)[i].vendor, PropertyCode('Y', '4', 'R', 'B'));
    }
    EXPECT_EQ((*properties)[6].data.size(), 52u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>((*properties)[7].data.data())), "VGetCodecIterator");
}

TEST(CodecPropertyList, RefusesListsShorterThanTheySay) {
    const std::vector<uint8_t> good = CodecPropertyList();
    struct Row {
        const char* what;
        size_t keep;
        size_t at;
        uint8_t value;
    };
    // Each row overwrites one byte and then keeps the first keep bytes; rows that only cut write
    // back the 1 already at byte 0. The last property starts at 302 - 20 - 16 = 266, so its length
    // word is at 278, and 0xFF there claims 255 bytes where 20 remain. Byte 40 lies in the second
    // head, which runs from 30 to 46.
    const std::vector<Row> rows = {
        {"header only", 9, 0, 1},
        {"cut inside a property head", 40, 0, 1},
        {"cut inside the last data", 300, 0, 1},
        {"count beyond the bytes", 302, 6, 30},
        {"length beyond the list", 302, 278, 0xFF},
        {"other format word", 302, 0, 2},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes = good;
        // Patched before the cut, while the copy still has its full 302 bytes, so at is a valid
        // index whatever keep says.
        bytes[row.at] = row.value;
        bytes.resize(row.keep);
        EXPECT_FALSE(ParsePropertyList(bytes.data(), bytes.size())) << row.what;
    }
    EXPECT_FALSE(ParsePropertyList(nullptr, 0));
}

using testing_host::CodecsProvider;
using testing_host::g_codecsFolder;

class CodecLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("codec-loader-" + std::to_string(getpid()));
        const fs::path codecs = root_ / "Sarnel" / "Codecs";
        fs::create_directories(codecs);
        for (const char* name : {"ProbeCodec.jyx", "ProbeShortList.jyx", "ProbeNoEntryCodec.jyx",
                                 "ProbeFailingCodec.jyx", "ProbeNoList.jyx"})
            fs::copy_file(fs::path(FRAMEWORK_CODEC_FOLDER) / name, codecs / name,
                          fs::copy_options::overwrite_existing);
        // The upper-case extension makes this text file a candidate, so it must turn up among the
        // skipped ones, while notes.txt must not be mentioned at all.
        std::ofstream(codecs / "readme.JYX") << "text\n";
        std::ofstream(codecs / "notes.txt") << "text\n";
        win32::DriveConfig drive;
        drive.hostFolder = root_.string();
        ASSERT_TRUE(win32::MapDrive('K', drive));
        // Written in lower case although the folders were created as "Sarnel" and "Codecs", so the
        // lookup has to ignore case as Windows does.
        g_codecsFolder = u"K:\\sarnel\\codecs\\";
        services_ = CreateServicesManager(&CodecsProvider);
    }
    // Loaders are locals of the test bodies, so they are gone before the services manager they
    // were given is released and the drive is unmapped.
    void TearDown() override {
        services_->Release();
        win32::UnmapDrive('K');
        fs::remove_all(root_);
    }
    fs::path root_;
    IVServicesManager* services_ = nullptr;
};

TEST_F(CodecLoaderTest, LoadsCodecModulesAndSkipsTheRest) {
    CCodecLoader loader(services_, nullptr);
    ASSERT_EQ(loader.LoadAll(), kVOk);
    // Six files carry the module extension: one loads and the other five are expected in the
    // skipped list below.
    ASSERT_EQ(loader.Codecs().size(), 1u);
    const LoadedCodec& codec = loader.Codecs()[0];
    EXPECT_EQ(codec.fileName, "ProbeCodec.jyx");
    EXPECT_EQ(codec.name, "Probe Codec");
    uint32_t type = 0;
    EXPECT_EQ(codec.iterator->GetMediaType(&type), kVOk);
    EXPECT_EQ(type, 1u);
    uint32_t length = 0;
    // A null buffer asks for the length alone.
    EXPECT_EQ(codec.iterator->GetMediaTypeName(0, nullptr, &length), kVOk);
    EXPECT_EQ(length, 6u);
    void* out = nullptr;
    ASSERT_EQ(codec.iterator->QueryInterface(kIID_IVUnknown, &out), kVOk);
    // Gives back the reference the query added, so the loader's own hold on the iterator is
    // unchanged.
    static_cast<IVUnknown*>(out)->Release();
    std::vector<std::pair<std::string, std::string>> skipped;
    for (const SkippedCodec& one : loader.Skipped()) skipped.emplace_back(one.fileName, one.reason);
    // The comparison includes the order, which is by file name and not the order in which SetUp
    // made the files.
    EXPECT_EQ(skipped, (std::vector<std::pair<std::string, std::string>>{
                           {"ProbeFailingCodec.jyx", "entry failed"},
                           {"ProbeNoEntryCodec.jyx", "no entry"},
                           {"ProbeNoList.jyx", "no property list"},
                           {"ProbeShortList.jyx", "property list cut short"},
                           {"readme.JYX", "not a module"}}));
}

TEST_F(CodecLoaderTest, NeedsTheHostsCodecsFolder) {
    // CodecsProvider's getter reads the global each time it is called, so changing it after SetUp
    // still takes effect. Empty text counts as no folder named, a path to a folder that does not
    // exist gives not found, and a loader without a services manager answers as for empty text.
    g_codecsFolder.clear();
    CCodecLoader none(services_, nullptr);
    EXPECT_EQ(none.LoadAll(), kVErrNoCodecsFolder);
    g_codecsFolder = u"K:\\Sarnel\\Missing\\";
    CCodecLoader missing(services_, nullptr);
    EXPECT_EQ(missing.LoadAll(), kVErrNotFound);
    CCodecLoader plain(nullptr, nullptr);
    EXPECT_EQ(plain.LoadAll(), kVErrNoCodecsFolder);
}

} // namespace
} // namespace Tondrel
