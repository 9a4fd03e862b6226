// Tests of the recording library's ISO 9660 image reader and reader import, over images made by
// genisoimage and read from a file or from a simulated recorder's disc.
#include "base/StreamRest.h"
#include "outside/qorvel/FileSys.h"
#include "outside/qorvel/ImageReader.h"
#include "outside/qorvel/Layout.h"
#include "outside/qorvel/Library.h"
#include "outside/qorvel/Simulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace qorvel {
namespace {

constexpr size_t kCdiTestBlock = 2048;

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return streamrest::ReadRest(in);
}

// An import over a file of blocks: each block of blockSize bytes holds 2048 image bytes at offset.
class FileImport final : public CCdxReaderImport {
public:
    FileImport(std::vector<uint8_t> image, int32_t blockSize, int32_t offset)
        : CCdxReaderImport(nullptr, nullptr, 0, 0, nullptr), blockSize_(blockSize), offset_(offset) {
        const size_t blocks = image.size() / kCdiTestBlock;
        bytes_.assign(blocks * size_t(blockSize), 0x5A);
        for (size_t b = 0; b < blocks; ++b)
            std::memcpy(bytes_.data() + b * size_t(blockSize) + size_t(offset),
                        image.data() + b * kCdiTestBlock, kCdiTestBlock);
    }
    int Open(int32_t& blockSize, int32_t& blockOffset, int32_t& startAddress) override {
        blockSize = blockSize_;
        blockOffset = offset_;
        startAddress = 0;
        return 1;
    }
    int Read(void* buffer, int32_t address, int32_t blocks) override {
        const size_t from = size_t(address) * size_t(blockSize_);
        const size_t count = size_t(blocks) * size_t(blockSize_);
        if (address < 0 || from + count > bytes_.size()) return 0;
        std::memcpy(buffer, bytes_.data() + from, count);
        return 1;
    }
    int Close() override { return 1; }

private:
    std::vector<uint8_t> bytes_;
    int32_t blockSize_;
    int32_t offset_;
};

class CdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qorvel-cdi-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const std::filesystem::path tree = folder_ + "/tree";
        std::filesystem::create_directories(tree / "SUB");
        std::ofstream(tree / "A.TXT") << "hello image";
        std::string big(5000, '\0');
        for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
        std::ofstream(tree / "SUB" / "B.DAT", std::ios::binary) << big;
        big_ = big;
        const std::string command = "genisoimage -quiet -V CDITEST -p PREPARER -o " + ImagePath() + " " +
                                    tree.string() + " 2>" + folder_ + "/err.txt";
        ASSERT_EQ(std::system(command.c_str()), 0) << "genisoimage must be installed";
        image_ = ReadWholeFile(ImagePath());
        ASSERT_GT(image_.size(), 17 * kCdiTestBlock);
    }
    void TearDown() override {
        Reset();
        std::filesystem::remove_all(folder_);
    }
    std::string ImagePath() const { return folder_ + "/image.iso"; }

    std::string folder_;
    std::string big_;
    std::vector<uint8_t> image_;
};

TEST_F(CdiTest, ListsFilesAndReadsTheirBytesAtAnyBlockLayout) {
    for (const auto& [blockSize, offset] : {std::pair{2048, 0}, std::pair{2352, 16}, std::pair{2336, 8}}) {
        SCOPED_TRACE(blockSize);
        FileImport import(image_, blockSize, offset);
        CCdi cdi;
        ASSERT_EQ(cdi.Initialize(&import, 0), 1);
        std::vector<uint8_t> pvd(kCdiTestBlock);
        ASSERT_EQ(cdi.GetPVD(pvd.data()), 1);
        EXPECT_TRUE(std::equal(pvd.begin(), pvd.end(), image_.begin() + 16 * kCdiTestBlock));
        CCdpImageData info;
        ASSERT_EQ(cdi.GetInfo(info), 1);
        EXPECT_STREQ(info.volume, "CDITEST");
        EXPECT_STREQ(info.preparer, "PREPARER");

        CCdpFileData entry;
        void* find = cdi.FindFirst(0, entry);
        ASSERT_NE(find, nullptr);
        std::set<std::string> names;
        int32_t bigIndex = -1;
        do {
            names.insert(entry.name);
            if (std::string(entry.name) == "SUB\\B.DAT") {
                bigIndex = entry.index;
                EXPECT_EQ(entry.order, 5000);
                EXPECT_STREQ(entry.nameIso, "B.DAT;1");
            }
        } while (cdi.FindNext(find, entry) != 0);
        EXPECT_EQ(names, (std::set<std::string>{"A.TXT", "SUB", "SUB\\B.DAT"}));
        EXPECT_STREQ(entry.name, ""); // past the last: an empty entry
        EXPECT_EQ(cdi.FindNext(find, entry), 0);
        EXPECT_EQ(cdi.FindClose(find), 1);
        EXPECT_EQ(cdi.FindClose(find), 0);
        EXPECT_EQ(cdi.FindNext(find, entry), 0); // a closed handle is not followed

        ASSERT_GE(bigIndex, 0);
        void* file = cdi.Open(bigIndex);
        ASSERT_NE(file, nullptr);
        std::string read(6000, '\0');
        uint32_t got = 0;
        ASSERT_EQ(cdi.Read(file, read.data(), 3000, &got), 1);
        EXPECT_EQ(got, 3000u);
        uint32_t more = 0;
        ASSERT_EQ(cdi.Read(file, read.data() + 3000, 3000, &more), 1);
        EXPECT_EQ(more, 2000u);
        read.resize(got + more);
        EXPECT_EQ(read, big_);
        EXPECT_EQ(cdi.Read(file, read.data(), 10, &more), 0);
        EXPECT_EQ(cdi.Close(file), 1);
    }
}

TEST_F(CdiTest, BadImagesAreRefused) {
    CCdi cdi;
    EXPECT_EQ(cdi.Initialize(nullptr, 0), 0);
    struct Case {
        const char* name;
        size_t keepBlocks; // 0: all
        size_t patchAt;
        uint8_t patch;
    } const cases[] = {
        {"truncated before the descriptor", 10, 0, 0},
        {"truncated inside the volume", 18, 0, 0},
        {"no CD001", 0, 16 * kCdiTestBlock + 1, 'X'},
        {"volume size past the limit", 0, 16 * kCdiTestBlock + 83, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = image_;
        if (c.keepBlocks != 0) bytes.resize(c.keepBlocks * kCdiTestBlock);
        if (c.patchAt != 0) bytes[c.patchAt] = c.patch;
        FileImport import(bytes, 2048, 0);
        EXPECT_EQ(cdi.Initialize(&import, 0), 0);
        CCdpFileData entry;
        EXPECT_EQ(cdi.FindFirst(0, entry), nullptr);
        uint8_t pvd[kCdiTestBlock];
        EXPECT_EQ(cdi.GetPVD(pvd), 0);
    }
}

// A folder whose directory record points back at the root directory: listed once, not walked.
TEST_F(CdiTest, FolderPointingBackAtTheRootIsListedOnce) {
    std::vector<uint8_t> bytes = image_;
    const uint8_t* root = bytes.data() + 16 * kCdiTestBlock + 156;
    const uint32_t rootExtent =
        uint32_t(root[2]) | uint32_t(root[3]) << 8 | uint32_t(root[4]) << 16 | uint32_t(root[5]) << 24;
    uint8_t* record = bytes.data() + size_t(rootExtent) * kCdiTestBlock;
    bool patched = false;
    for (size_t at = 0; at < kCdiTestBlock && record[at] != 0; at += record[at]) {
        uint8_t* entry = record + at;
        if (entry[32] == 3 && std::memcmp(entry + 33, "SUB", 3) == 0) {
            for (int i = 0; i < 4; ++i) {
                entry[2 + i] = uint8_t(rootExtent >> (8 * i)); // little-endian copy
                entry[9 - i] = uint8_t(rootExtent >> (8 * i)); // big-endian copy
            }
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    FileImport import(bytes, 2048, 0);
    CCdi cdi;
    ASSERT_EQ(cdi.Initialize(&import, 0), 1);
    CCdpFileData entry;
    void* find = cdi.FindFirst(0, entry);
    ASSERT_NE(find, nullptr);
    std::set<std::string> names;
    do names.insert(entry.name);
    while (cdi.FindNext(find, entry) != 0);
    EXPECT_EQ(names, (std::set<std::string>{"A.TXT", "SUB"}));
}

TEST_F(CdiTest, ImportReadsTheSimulatedDiscThroughItsTrack) {
    AddAdapter();
    RecorderConfig config;
    config.imagePath = ImagePath();
    ASSERT_GT(AddRecorder(0, 1, config), 0);
    CCdxTOC toc;
    toc.sessions.resize(1);
    toc.sessions[0].tracks.resize(1);
    CCdxCDReader reader(0, 1);
    CCdxReaderImport import(&reader, &toc, 0, 0, nullptr);
    std::vector<uint8_t> block(kCdiTestBlock);
    EXPECT_EQ(import.Read(block.data(), 16, 1), 0); // not open
    int32_t size = 0, offset = -1, start = -1;
    ASSERT_EQ(import.Open(size, offset, start), 1);
    EXPECT_EQ(size, 2048);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(import.Read(block.data(), 16, 0), 0);
    EXPECT_EQ(import.Read(block.data(), -1, 1), 0);
    ASSERT_EQ(import.Read(block.data(), 16, 1), 1);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), image_.begin() + 16 * kCdiTestBlock));
    CCdi cdi;
    ASSERT_EQ(cdi.Initialize(&import, 1), 1);
    CCdpFileData entry;
    EXPECT_NE(cdi.FindFirst(0, entry), nullptr);
    EXPECT_EQ(import.Close(), 1);
    EXPECT_EQ(import.Close(), 0);
}

} // namespace
} // namespace qorvel
