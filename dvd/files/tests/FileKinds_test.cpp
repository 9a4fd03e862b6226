// Tests of the process-wide file-kind table: entries set, replaced, looked up and cleared.
#include "dvd/files/FileKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dvd/files/tests/FileSpecTestDrive.h"

namespace {

class FileKindTableTest : public testing::Test {
protected:
    void SetUp() override { FileKindTable::Clear(); }
    void TearDown() override { FileKindTable::Clear(); }
};

TEST_F(FileKindTableTest, EntriesAreStoredReplacedAndCleared) {
    const struct {
        int32_t kind;
        FileKind entry;
    } rows[] = {
        {0, {"Projects", "*.prj", 0x50524A20u}},
        {17, {"TIFF Images", "*.tif;*.tiff", 0x54494646u}},
        {-5, {"", "", 0u}},
        {INT32_MAX, {"MPEG Movies", "*.mpg;*.mpeg;*.m2v", 0xFFFFFFFFu}},
    };
    for (const auto& row : rows) FileKindTable::Set(row.kind, row.entry);
    for (const auto& row : rows) {
        const FileKind got = FileKindTable::Get(row.kind);
        EXPECT_EQ(got.displayText, row.entry.displayText) << row.kind;
        EXPECT_EQ(got.pattern, row.entry.pattern) << row.kind;
        EXPECT_EQ(got.value, row.entry.value) << row.kind;
    }
    FileKindTable::Set(17, {"Pictures", "*.bmp", 2u});
    EXPECT_EQ(FileKindTable::Get(17).pattern, "*.bmp");
    EXPECT_EQ(FileKindTable::Get(0).pattern, "*.prj");

    EXPECT_EQ(filespectest::RaisedBy([] { FileKindTable::Get(1); }), "KV_X KVer 1");
    FileKindTable::Clear();
    for (const auto& row : rows) {
        EXPECT_EQ(filespectest::RaisedBy([&] { FileKindTable::Get(row.kind); }), "KV_X KVer 1") << row.kind;
    }
}

// Replaced on one thread while others read: every read sees one whole entry.
TEST_F(FileKindTableTest, ReadersSeeWholeEntriesWhileEntriesAreReplaced) {
    for (int32_t kind = 0; kind < 4; ++kind) FileKindTable::Set(kind, {"Kind", "", 7u});
    std::thread writer([] {
        for (int32_t i = 0; i < 200; ++i) FileKindTable::Set(i % 4, {"Kind", std::string(i % 7, '*'), 7u});
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([] {
            for (int32_t i = 0; i < 200; ++i) {
                const FileKind got = FileKindTable::Get(i % 4);
                EXPECT_EQ(got.displayText, "Kind");
                EXPECT_EQ(got.value, 7u);
                EXPECT_EQ(got.pattern.find_first_not_of('*'), std::string::npos);
            }
        });
    }
    writer.join();
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(FileKindTable::Get(3).pattern, std::string(199 % 7, '*'));
}

} // namespace
