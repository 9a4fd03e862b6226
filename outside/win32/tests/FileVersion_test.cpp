// Tests of the file version stand-ins: the version resource this program's table carries (from
// tests/resources.manifest) read from its own file, in the 32-bit layout, and the queries into it.
#include "outside/win32/FileVersion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "outside/win32/LastError.h"
#include "outside/win32/Process.h"
#include "outside/win32/Resources.h"

namespace win32 {
namespace {

// Reads the version resource from the test program's own file and checks it twice, as raw bytes at
// fixed offsets and through the query call. OwnFile gives the path, and OwnVersionBlock asks for
// the size and then fills a block of that size. U16 and U32 decode fields from that block. The
// last test covers a missing file, a file without resources, and buffers that are too short or
// null.
std::string OwnFile() {
    char path[4096] = {};
    EXPECT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    return path;
}

// Low byte first: 0x34 0x00 gives 52. Nothing checks the range, so the caller must make sure that
// at + 1 lies inside the block.
uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The upper half is widened before the shift; as a promoted int, a half such as 0xFEEF would be
// shifted into the sign bit.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    return U16(bytes, at) | uint32_t(U16(bytes, at + 2)) << 16;
}

std::vector<uint8_t> OwnVersionBlock() {
    const std::string file = OwnFile();
    // Starts nonzero so that the check below proves the call wrote the zero.
    uint32_t handle = 7;
    const uint32_t size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size, 0xCC);
    EXPECT_TRUE(GetFileVersionInfoA(file.c_str(), handle, size, block.data()));
    return block;
}

// The root block as the 32-bit layout places it: lengths, key, and the fixed record at offset 40.
TEST(FileVersion, TheResourceHasTheThirtyTwoBitLayout) {
    const std::vector<uint8_t> block = OwnVersionBlock();
    ASSERT_GT(block.size(), 200u);
    const uint16_t length = U16(block, 0);
    // The length is rounded up to a multiple of 4 and doubled: 601 would become 604, and the block
    // 1208 bytes.
    EXPECT_EQ(block.size(), ((length + 3u) & ~3u) * 2) << "room for the ANSI texts behind the resource";
    EXPECT_EQ(U16(block, 2), 52); // the fixed record's bytes
    EXPECT_EQ(U16(block, 4), 0);  // binary
    std::u16string key;
    // The key starts after three 16-bit fields. Its 15 characters and terminator take 32 bytes, up
    // to offset 38, and rounding to 4 puts the fixed record at 40.
    for (size_t at = 6; U16(block, at) != 0; at += 2) key.push_back(static_cast<char16_t>(U16(block, at)));
    EXPECT_EQ(key, u"VS_VERSION_INFO");
    EXPECT_EQ(U32(block, 40), 0xFEEF04BDu);
    EXPECT_EQ(U32(block, 48), (2u << 16) | 1u); // file version 2.1
    EXPECT_EQ(U32(block, 52), (0u << 16) | 7u); // .0.7
}

TEST(FileVersion, QueriesFindTheFixedRecordTranslationAndStrings) {
    std::vector<uint8_t> block = OwnVersionBlock();
    void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    EXPECT_EQ(length, 52u);
    // The answer points into the block and is no copy, so the block must outlive it.
    EXPECT_EQ(value, block.data() + 40);

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    const auto* pair = static_cast<const uint8_t*>(value);
    // Two little-endian words, 0x0409 and 0x04B0, which spell the table name 040904b0 used in the
    // paths below.
    EXPECT_EQ(std::vector<uint8_t>(pair, pair + 4), std::vector<uint8_t>({0x09, 0x04, 0xB0, 0x04}));

    struct Row {
        const char* path;
        const char* text;
    };
    // The second path differs in case from the first, so the lookup has to ignore case at each
    // level.
    for (const Row& row : {Row{"\\StringFileInfo\\040904b0\\FileVersion", "2.1.0.7"},
                           Row{"\\stringfileinfo\\040904B0\\legalcopyright", "Copyright Orvelle"}}) {
        ASSERT_TRUE(VerQueryValueA(block.data(), row.path, &value, &length)) << row.path;
        EXPECT_STREQ(static_cast<const char*>(value), row.text);
        EXPECT_EQ(length, std::strlen(row.text) + 1);
        EXPECT_GE(static_cast<uint8_t*>(value), block.data() + U16(block, 0)) << "the ANSI copy lies behind";
        EXPECT_LT(static_cast<uint8_t*>(value), block.data() + block.size());
    }
    // Each path fails at another level: the language table, the string name, and the first name
    // under the root.
    for (const char* missing :
         {"\\StringFileInfo\\04070000\\FileVersion", "\\StringFileInfo\\040904b0\\Comments", "\\Nothing"})
        EXPECT_FALSE(VerQueryValueA(block.data(), missing, &value, &length)) << missing;
}

TEST(FileVersion, FilesWithoutVersionInformation) {
    uint32_t handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeA("C:\\no\\such\\file.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), kErrorModNotFound);
    // An ELF program with no resource table at all.
    EXPECT_EQ(GetFileVersionInfoSizeA("C:\\bin\\true", &handle), 0u);
    EXPECT_EQ(GetLastError(), kErrorResourceDataNotFound);

    const std::string file = OwnFile();
    const uint32_t size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    // One byte short of the need: the call must refuse as a whole and not fill what fits.
    std::vector<uint8_t> small(size - 1, 0xCC);
    EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, size - 1, small.data()));
    EXPECT_EQ(GetLastError(), 122u);
    EXPECT_EQ(small.back(), 0xCC) << "nothing written";
    EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, size, nullptr));
}

} // namespace
} // namespace win32
