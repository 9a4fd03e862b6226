// Tests of the export settings blob: its bytes at the offsets the export selector reads, and the
// file record it starts with.
#include "encoder/sarnel/SettingsBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "outside/host/Ivrane.h"

namespace {

TEST(SarnelSettingsBlob, ThePresetFollowsAHeaderOf280Bytes) {
    const std::vector<uint8_t> preset = {0xAA, 0xBB, 0xCC};
    const uint32_t live = host::LiveHostPointers();
    uint8_t* blob =
        sarnel::MakeSettingsBlob(sarnel::MakeFileRecord("C:\\out\\movie.mpg"), 1, 0x01020304, -2, preset);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(host::LiveHostPointers(), live + 1);
    // The file record: 16-bit 0, 32-bit 0, the path from byte 6; then 0 at 262.
    const uint8_t zeros[6] = {};
    EXPECT_EQ(std::memcmp(blob, zeros, 6), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(blob + 6), "C:\\out\\movie.mpg");
    EXPECT_EQ(blob[262], 0);
    EXPECT_EQ(blob[263], 0);
    const uint8_t header[] = {1, 0, 0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(blob + 264, header, sizeof header), 0); // range, start, end, P (little-endian)
    EXPECT_EQ(std::memcmp(blob + 280, preset.data(), preset.size()), 0);
    EXPECT_EQ(sarnel::BlobI32(blob, sarnel::blob::kEnd), -2);
    EXPECT_EQ(sarnel::BlobPath(blob), "C:\\out\\movie.mpg");
    host::MqDisposePtr(blob);
    EXPECT_EQ(host::LiveHostPointers(), live);
}

TEST(SarnelSettingsBlob, PathsAreCutToTheirFieldAndRecordsOfAnotherSizeRefused) {
    const std::string longPath(400, 'p');
    const std::vector<uint8_t> record = sarnel::MakeFileRecord(longPath);
    ASSERT_EQ(record.size(), 262u);
    uint8_t* blob = sarnel::MakeSettingsBlob(record, 0, 0, 0, {});
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(sarnel::BlobPath(blob), std::string(255, 'p'));
    EXPECT_EQ(sarnel::BlobI32(blob, sarnel::blob::kPresetSize), 0);
    host::MqDisposePtr(blob);
    EXPECT_EQ(sarnel::MakeSettingsBlob(std::vector<uint8_t>(10), 0, 0, 0, {}), nullptr);
}

} // namespace
