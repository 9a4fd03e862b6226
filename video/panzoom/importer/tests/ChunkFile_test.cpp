// Tests of the tag-tree chunk file: its bytes against a fixture written by hand from the format's
// tables, reading back, growth and compaction, ids, refusals, the memory store and damaged files.
#include "video/panzoom/importer/chunk/ChunkFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"
#include "video/panzoom/importer/chunk/ChunkMemory.h"
#include "video/panzoom/importer/chunk/FxNode.h"
#include "video/panzoom/importer/chunk/FxTag.h"

namespace {

using namespace panzoom;
using Bytes = std::vector<uint8_t>;

// The bytes of a ".hex" fixture: hexadecimal pairs, '#' starts a comment.
Bytes HexFixture(const std::string& name) {
    // A fixture that cannot be opened gives an empty vector and no error; the check for 421 bytes
    // in the byte-for-byte test shows that case.
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/video/panzoom/importer/tests/data/" + name);
    Bytes bytes;
    std::string line;
    while (std::getline(in, line)) {
        // On a line without '#', find returns npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) {
            bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
        }
    }
    return bytes;
}

// Overwrites four bytes, lowest first, whatever the host's byte order. The vector is not grown, so
// `at + 4` must not exceed its size.
void PutLe32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t Le32(const Bytes& bytes, size_t at) {
    // Each byte is widened to uint32_t before its shift; as a promoted int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// Where the fixture keeps its parts.
constexpr size_t kIndex = 16;
// The 16-byte header and nine index entries of 16 bytes come first: 16 + 9 * 16 = 160. Block
// offsets in the index count from here.
constexpr size_t kData = 160;
constexpr size_t kRootDirectory = kData;
// Blocks follow in index order: the root's directory takes 136 bytes, "Title" 3 and "BkgR" 3,
// which puts the directory of "Sub" at 142. It is 119 bytes long and ends the file at 160 + 261 =
// 421.
constexpr size_t kChildDirectory = kData + 142;

// Gives each test an empty host folder mapped as drive T:. The store works through "T:\\" paths
// while the helpers read and write the same files directly on the host, so what is checked is what
// really reached the disk.
class ChunkFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and
        // afterwards it holds the folder's real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "chunkfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        host_ = pattern;
        win32::DriveConfig drive;
        drive.hostFolder = host_.string();
        ASSERT_TRUE(win32::MapDrive('T', drive));
    }
    void TearDown() override {
        // The drive is unmapped before its folder goes. Cleanup uses the error_code overloads so
        // that a failure here cannot throw out of the teardown.
        win32::UnmapDrive('T');
        std::error_code ignored;
        std::filesystem::permissions(host_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(host_, ignored);
    }

    Bytes HostBytes(const std::string& name) const {
        std::ifstream in(host_ / name, std::ios::binary);
        return streamrest::ReadRest(in);
    }
    void WriteHost(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(host_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    bool HostExists(const std::string& name) const { return std::filesystem::exists(host_ / name); }

    // Writes the fixture's tree, creating the values out of their sorted order.
    static void WriteSmallTree(CChunkStore& store) {
        // Entries are numbered in creation order: root 0, "Title" 1, "Count" 2, "Angle" 3, "BkgR"
        // 4, "Sub" 5, "posx" 6, "PosX" 7 and "#1a" 8. The tests address index entries by these
        // numbers, so reordering the calls breaks them as well as the fixture. A failed ASSERT
        // returns from this helper only, not from the calling test.
        CFxTag root(store.OpenNode(0));
        ASSERT_TRUE(root.SetString("Title", "Hi"));
        ASSERT_TRUE(root.SetInt("Count", 7));
        ASSERT_TRUE(root.SetDouble("Angle", 0.5));
        const uint8_t binary[3] = {0xDE, 0xAD, 0xBE};
        ASSERT_TRUE(root.SetBinary("BkgR", binary, 3));
        {
            // The inner scope closes the child's tag, which stores its directory, before the root
            // gets its last value.
            std::unique_ptr<IFxTag> sub = root.OpenTag("Sub");
            ASSERT_NE(sub, nullptr);
            ASSERT_TRUE(sub->SetInt("posx", 2));
            ASSERT_TRUE(sub->SetInt("PosX", 1));
        }
        ASSERT_TRUE(root.SetInt("#1a", 26));
    }

    std::filesystem::path host_;
};

TEST_F(ChunkFileTest, ANewFileIsTheHeaderAloneAndStaysSoWhenClosedUnchanged) {
    const Bytes header = {'Z', 'C', 'L', 'A', 16, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    {
        CChunkFile file;
        ASSERT_TRUE(file.Open("T:\\new.vzp", kChunkOpenWrite | kChunkOpenNew));
        EXPECT_EQ(HostBytes("new.vzp"), header);
        ASSERT_NE(file.Root(), nullptr);
        EXPECT_EQ(file.Root()->SlotCount(), 0);
        // An empty directory is its 12-byte header and a one-byte string area.
        EXPECT_EQ(file.Root()->Directory().size(), 13u);
        EXPECT_EQ(file.Kind(), 1);
        EXPECT_EQ(file.ReleaseRoot(), 1);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(HostBytes("new.vzp"), header);
    // Opened again writable and closed untouched, it is not written.
    CChunkFile again;
    ASSERT_TRUE(again.Open("T:\\NEW.VZP", kChunkOpenWrite));
    // The writable open supplies a root entry in memory although the file's count is 0; the
    // comparison below shows that this alone does not cause a write.
    EXPECT_EQ(again.EntryCount(), 1);
    EXPECT_EQ(again.ReleaseRoot(), 1);
    EXPECT_EQ(HostBytes("new.vzp"), header);
}

TEST_F(ChunkFileTest, ASmallTreeIsWrittenByteForByteAsTheHandMadeFixture) {
    const Bytes expected = HexFixture("small-tree.hex");
    ASSERT_EQ(expected.size(), 421u);
    {
        CChunkFile file;
        ASSERT_TRUE(file.Open("T:\\small.vzp", kChunkOpenWrite | kChunkOpenCreate));
        WriteSmallTree(file);
        // Dead space exists before the close, so the exact match below also proves that closing
        // compacts the file and puts the blocks in index order.
        EXPECT_NE(file.Flags() & kChunkDeadSpace, 0u);
        EXPECT_EQ(file.ReleaseRoot(), 1);
    }
    EXPECT_EQ(HostBytes("small.vzp"), expected);
    EXPECT_FALSE(HostExists("small.BAK"));
}

TEST_F(ChunkFileTest, TheMemoryStoreHoldsTheSameBlocksBackToBack) {
    CChunkMemory memory(64);
    ASSERT_TRUE(memory.Open());
    EXPECT_EQ(memory.Kind(), 2);
    WriteSmallTree(memory);
    const Bytes fixture = HexFixture("small-tree.hex");
    // The child's directory went in when its tag closed; its bytes are the fixture's.
    ASSERT_EQ(memory.ValueSize(5), 119u);
    Bytes child(119);
    ASSERT_EQ(memory.GetValue(5, kChunkNode, child.data(), 119), 119u);
    EXPECT_EQ(child, Bytes(fixture.begin() + kChildDirectory, fixture.begin() + kChildDirectory + 119));
    EXPECT_EQ(memory.Capacity() % 64, 0u);
}

TEST_F(ChunkFileTest, EveryValueReadsBackFromAReadOnlyOpen) {
    WriteHost("small.vzp", HexFixture("small-tree.hex"));
    CChunkFile file;
    ASSERT_TRUE(file.Open("T:\\small.vzp", 0));
    EXPECT_TRUE(file.IsReadOnly());
    CFxTag root(file.OpenNode(0));
    char text[16] = {};
    // The count for a stored string includes its terminator: "Hi" gives 3.
    EXPECT_EQ(root.GetString("Title", text, sizeof text, "none"), 3u);
    EXPECT_STREQ(text, "Hi");
    EXPECT_EQ(root.GetInt("Count", -1), 7);
    EXPECT_EQ(root.GetDouble("Angle", -1), 0.5);
    uint8_t binary[3] = {};
    EXPECT_TRUE(root.GetBinary("BkgR", binary, 3));
    EXPECT_EQ(binary[0], 0xDE);
    EXPECT_EQ(binary[2], 0xBE);
    EXPECT_EQ(root.GetSize("BkgR"), 3u);
    EXPECT_EQ(root.GetSize("Count"), 4u);
    EXPECT_EQ(root.GetSize("Angle"), 8u);
    EXPECT_EQ(root.GetSize("Missing"), 0u);
    // Ids: the first value created by name has -2; "#1a" is found in either case.
    EXPECT_EQ(root.GetString("#fffffffe", text, sizeof text, nullptr), 3u);
    EXPECT_EQ(root.GetInt("#1a", 0), 26);
    EXPECT_EQ(root.GetInt("#1A", 0), 26);
    // Value names are case-sensitive, unlike the digits of an id, so this falls back to the
    // default.
    EXPECT_EQ(root.GetInt("count", -1), -1);
    std::unique_ptr<IFxTag> sub = root.OpenTag("Sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetInt("PosX", 0), 1);
    EXPECT_EQ(sub->GetInt("posx", 0), 2);
    // A read-only store makes nothing.
    EXPECT_EQ(root.OpenTag("Other"), nullptr);
    EXPECT_FALSE(root.SetInt("Count", 8));
    EXPECT_FALSE(root.SetInt("New", 1));
    // The low-level calls refuse as well, with -1 for no entry and 0 for nothing deleted; the last
    // check shows that "Count" was not touched.
    EXPECT_EQ(file.NewEntry(kChunkInt, 0), -1);
    EXPECT_EQ(file.DeleteEntry(2), 0);
    EXPECT_EQ(root.GetInt("Count", -1), 7);
}

TEST_F(ChunkFileTest, AValueThatGrowsIsAppendedAndTheCloseCompactsTheFile) {
    WriteHost("small.vzp", HexFixture("small-tree.hex"));
    {
        CChunkFile file;
        ASSERT_TRUE(file.Open("T:\\small.vzp", kChunkOpenWrite));
        {
            CFxTag root(file.OpenNode(0));
            ASSERT_TRUE(root.SetString("Title", "Hello world"));
            // The old three-byte text is now unused space inside the file, and the entry's offset
            // and size have changed.
            EXPECT_EQ(file.Flags(), kChunkIndexChanged | kChunkDeadSpace);
            // Appended at the end of the file, behind the old data.
            EXPECT_EQ(HostBytes("small.vzp").size(), 421u + 12u);
        }
        EXPECT_EQ(file.ReleaseRoot(), 1);
    }
    const Bytes bytes = HostBytes("small.vzp");
    // The text went from 3 to 12 bytes, so only the difference of 9 remains once the dead block is
    // squeezed out.
    ASSERT_EQ(bytes.size(), 421u + 9u);
    EXPECT_FALSE(HostExists("small.BAK"));
    EXPECT_EQ(Le32(bytes, 8), 9u);
    EXPECT_EQ(Le32(bytes, 12), 160u);
    // Index order again: the text takes the old place of the three bytes and the rest moves up.
    EXPECT_EQ(Le32(bytes, kIndex + 16 + 8), 136u);
    EXPECT_EQ(Le32(bytes, kIndex + 16 + 12), 12u);
    EXPECT_EQ(Le32(bytes, kIndex + 4 * 16 + 8), 148u);
    EXPECT_EQ(Le32(bytes, kIndex + 5 * 16 + 8), 151u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + kData + 136), "Hello world");
    CChunkFile file;
    ASSERT_TRUE(file.Open("T:\\small.vzp", 0));
    CFxTag root(file.OpenNode(0));
    uint8_t binary[3] = {};
    EXPECT_TRUE(root.GetBinary("BkgR", binary, 3));
    EXPECT_EQ(binary[1], 0xAD);
    EXPECT_EQ(root.OpenTag("Sub")->GetInt("PosX", 0), 1);
}

TEST_F(ChunkFileTest, ARefusedBackupFileLeavesTheOldFileAsItWas) {
    const Bytes fixture = HexFixture("small-tree.hex");
    WriteHost("small.vzp", fixture);
    WriteHost("small.BAK", {1, 2, 3});
    // The read-only attribute is what keeps the store from replacing the existing backup file.
    ASSERT_TRUE(win32::SetFileAttributesA("T:\\small.BAK", win32::kFileAttributeReadonly));
    {
        CChunkFile file;
        ASSERT_TRUE(file.Open("T:\\small.vzp", kChunkOpenWrite));
        CFxTag root(file.OpenNode(0));
        ASSERT_TRUE(root.SetInt("Count", 8)); // in the index only
        // Deleting through the store frees the three-byte block, so a rewritten index alone would
        // not be enough at the close.
        ASSERT_EQ(file.DeleteEntry(root.Node()->FindValue("BkgR")), 1);
        // The freed block must be compacted away: the close needs the ".BAK" file.
        EXPECT_EQ(file.Flags(), kChunkIndexChanged | kChunkDeadSpace);
    }
    // The file destructor has closed the store by now, after the tag declared later was destroyed.
    // Even the new "Count", which needs no data block, must not have reached the file, since a
    // half-applied close would mix old and new state.
    EXPECT_EQ(HostBytes("small.vzp"), fixture);
    EXPECT_EQ(HostBytes("small.BAK"), (Bytes{1, 2, 3}));
}

TEST_F(ChunkFileTest, BackupPathsReplaceTheLastExtensionOfTheFileName) {
    struct Row {
        std::string path;
        std::string backup;
    };
    // Only a dot in the last path component counts, so "dir.x" keeps its dot. The two long rows
    // fill the buffer differently: 255 + 4 characters and the terminator make exactly 260, while
    // 252 + ".vzp" loses its extension before ".BAK" is added.
    const Row rows[] = {
        {"T:\\a.vzp", "T:\\a.BAK"},
        {"T:\\noext", "T:\\noext.BAK"},
        {"T:\\a.b.vzp", "T:\\a.b.BAK"},
        {"T:\\dir.x\\file", "T:\\dir.x\\file.BAK"},
        {std::string(255, 'n'), std::string(255, 'n') + ".BAK"},
        {std::string(252, 'n') + ".vzp", std::string(252, 'n') + ".BAK"},
    };
    for (const Row& row : rows) {
        char out[260];
        ASSERT_TRUE(ChunkBackupPath(row.path.c_str(), out)) << row.path;
        EXPECT_EQ(std::string(out), row.backup);
    }
    char out[260];
    // 256 + 4 characters and the terminator need 261 bytes, one more than the buffer has.
    EXPECT_FALSE(ChunkBackupPath(std::string(256, 'n').c_str(), out));
}

TEST_F(ChunkFileTest, PathsTooLongForTheFileOrItsBackupAreRefused) {
    const std::string folder = "T:\\";
    CChunkFile file;
    EXPECT_FALSE(
        file.Open((folder + std::string(257, 'x') + ".vzp").c_str(), kChunkOpenWrite | kChunkOpenNew));
    // This path itself is short enough at 3 + 253 = 256 characters, but its backup name would need
    // 261 bytes with the terminator. One character less, as in the last open, fits exactly, so the
    // refusal comes from the backup's length.
    EXPECT_FALSE(file.Open((folder + std::string(253, 'x')).c_str(), kChunkOpenWrite | kChunkOpenNew));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Open((folder + std::string(252, 'x')).c_str(), kChunkOpenWrite | kChunkOpenNew));
}

TEST_F(ChunkFileTest, TheDirectoryGrowsByEightSlotsOf96Bytes) {
    CChunkMemory memory;
    ASSERT_TRUE(memory.Open());
    CFxNode* root = memory.Root();
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    for (int i = 0; i < 8; ++i) {
        // The last argument lets SetValue replace an existing value; here each name is new.
        ASSERT_GE(root->SetValue(names[i], kChunkInt, &i, 4, true), 0);
    }
    EXPECT_EQ(root->SlotCapacity(), 8u);
    const size_t before = root->Directory().size();
    // The ninth name does not fit the eight slots. The directory grows by 8 * 12 = 96 bytes of
    // slots and by 2 for "i" and its terminator, from 125 to 223 bytes.
    ASSERT_GE(root->SetValue(names[8], kChunkInt, &before, 4, true), 0);
    EXPECT_EQ(root->SlotCapacity(), 16u);
    EXPECT_EQ(root->Directory().size(), before + 96 + 2);
    // The field at +8 is where the strings start, so it has to move with the slots: 12 + 12 * 16 =
    // 204.
    EXPECT_EQ(Le32(Bytes(root->Directory()), 8), 12u + 12u * 16u);
}

TEST_F(ChunkFileTest, IdsCountDownPastThoseInUseAndStartAgainPastTheirRange) {
    CChunkMemory memory;
    ASSERT_TRUE(memory.Open());
    CFxNode* root = memory.Root();
    const int32_t value = 5;
    // Taking id -2 explicitly forces the first named value to skip it and get -3, which is
    // 0xfffffffd.
    const int32_t byId = root->SetValue("#fffffffe", kChunkInt, &value, 4, true);
    const int32_t named = root->SetValue("x", kChunkInt, &value, 4, true);
    EXPECT_EQ(root->FindValue("#fffffffe"), byId);
    EXPECT_EQ(root->FindValue("#fffffffd"), named);
    // A value created by id occupies a slot but has no name, so the two counts differ.
    EXPECT_EQ(root->NamedCount(), 1);
    EXPECT_EQ(root->SlotCount(), 2);
    // -0x10000000 is 0xf0000000 as an id, the lowest one given to a name. After it is used the
    // counter returns to -2.
    root->SetIdCounter(-0x10000000);
    const int32_t last = root->SetValue("y", kChunkInt, &value, 4, true);
    EXPECT_EQ(root->FindValue("#f0000000"), last);
    EXPECT_EQ(root->IdCounter(), -2);
    // -2 and -3 are taken: the next name gets -4.
    const int32_t next = root->SetValue("z", kChunkInt, &value, 4, true);
    EXPECT_EQ(root->FindValue("#fffffffc"), next);
    // An id needs at least one digit and nothing but hexadecimal digits.
    EXPECT_EQ(root->FindValue("#"), -1);
    EXPECT_EQ(root->FindValue("#12g"), -1);
}

TEST_F(ChunkFileTest, RefusedOperationsLeaveTheStoreAsItWas) {
    CChunkMemory memory;
    ASSERT_TRUE(memory.Open());
    CFxTag root(memory.OpenNode(0));
    ASSERT_TRUE(root.SetString("Name", "Hello"));
    // A value of another type is not overwritten, and the text stays.
    EXPECT_FALSE(root.SetInt("Name", 3));
    // Without permission to replace, even a value of the same type is refused.
    EXPECT_EQ(memory.Root()->SetValue("Name", kChunkString, "x", 2, false), -1);
    char text[8] = {};
    EXPECT_EQ(root.GetString("Name", text, sizeof text, nullptr), 6u);
    EXPECT_STREQ(text, "Hello");
    // Cut to the buffer less one, terminated.
    char small[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(root.GetString("Name", small, sizeof small, nullptr), 4u);
    EXPECT_STREQ(small, "Hel");
    // A fallback is cut like a stored string, but its count leaves out the terminator: "fal" gives
    // 3 where the stored "Hel" gave 4.
    EXPECT_EQ(root.GetString("None", small, sizeof small, "fallback"), 3u);
    EXPECT_STREQ(small, "fal");
    EXPECT_EQ(root.GetString("None", small, sizeof small, nullptr), 0u);
    // A binary read succeeds only when the whole length asked for arrives.
    ASSERT_TRUE(root.SetBinary("Blob", "abc", 3));
    char blob[4] = {};
    EXPECT_TRUE(root.GetBinary("Blob", blob, 3));
    EXPECT_FALSE(root.GetBinary("Blob", blob, 4));
    EXPECT_FALSE(root.GetBinary("Name", blob, 4)); // a string is not a binary value
    // A node that is open, or that still lists values, is not deleted; an empty closed one is.
    std::unique_ptr<IFxTag> child = root.OpenTag("Child");
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->SetInt("v", 1));
    const int32_t childEntry = memory.Root()->FindValue("Child");
    // Refused because the tag still holds the node open. After the reset below it is refused
    // again, this time because "v" is still listed.
    EXPECT_EQ(memory.DeleteEntry(childEntry), 0);
    child.reset();
    EXPECT_EQ(memory.DeleteEntry(childEntry), 0);
    EXPECT_EQ(memory.EntryType(childEntry), kChunkNode);
    // The temporary tag ends with this statement, so the node is already closed when it is
    // deleted.
    ASSERT_NE(root.OpenTag("Empty"), nullptr);
    const int32_t emptyEntry = memory.Root()->FindValue("Empty");
    EXPECT_EQ(memory.DeleteEntry(emptyEntry), 1);
    EXPECT_EQ(memory.EntryType(emptyEntry), kChunkFree);
    EXPECT_EQ(memory.DeleteEntry(0), 0); // the root is open
    EXPECT_EQ(memory.DeleteEntry(999), 0);
    EXPECT_EQ(memory.NewEntry(0, 0), -1);
    EXPECT_EQ(memory.NewEntry(8, 0), -1);
    // The freed entry is the first one reused.
    EXPECT_EQ(memory.NewEntry(kChunkInt, 0), emptyEntry);
}

TEST_F(ChunkFileTest, AReadOnlyFileWithoutEntriesHasNoRoot) {
    WriteHost("empty.vzp", {'Z', 'C', 'L', 'A', 16, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0});
    CChunkFile file;
    ASSERT_TRUE(file.Open("T:\\empty.vzp", 0));
    EXPECT_EQ(file.Root(), nullptr);
    EXPECT_EQ(file.OpenNode(0), nullptr);
    CFxTag root(file.OpenNode(0));
    // A tag over a null node is usable and answers with defaults, so a caller need not test the
    // root first.
    EXPECT_EQ(root.GetInt("x", 9), 9);
    EXPECT_EQ(file.ReleaseRoot(), 1);
}

TEST_F(ChunkFileTest, TheMemoryStoreShiftsLaterBlocksAndStopsAtItsMaximum) {
    // Capacity moves in steps of 16 bytes up to a maximum of 64.
    CChunkMemory memory(16, 64);
    ASSERT_TRUE(memory.Open());
    const int32_t a = memory.NewEntry(kChunkBinary, 0);
    const int32_t b = memory.NewEntry(kChunkBinary, 0);
    const int32_t c = memory.NewEntry(kChunkString, 0);
    ASSERT_TRUE(memory.SetValue(a, kChunkBinary, "aaaa", 4));
    ASSERT_TRUE(memory.SetValue(b, kChunkBinary, "bbbbbb", 6));
    // With a length of 0 the string is measured by the store, terminator included, so the total is
    // 4 + 6 + 3 = 13.
    ASSERT_TRUE(memory.SetValue(c, kChunkString, "cc", 0));
    EXPECT_EQ(memory.Used(), 13u);
    EXPECT_EQ(memory.Capacity(), 16u);
    // a grows: b and c move up by the difference and keep their bytes.
    ASSERT_TRUE(memory.SetValue(a, kChunkBinary, "AAAAAAAAAA", 10));
    EXPECT_EQ(memory.Used(), 19u);
    EXPECT_EQ(memory.Capacity(), 32u);
    char out[16] = {};
    EXPECT_EQ(memory.GetValue(b, kChunkBinary, out, sizeof out), 6u);
    EXPECT_EQ(std::string(out, 6), "bbbbbb");
    EXPECT_EQ(memory.GetValue(c, kChunkString, out, sizeof out), 3u);
    EXPECT_STREQ(out, "cc");
    // Past the maximum nothing is written.
    const std::string big(60, 'z');
    // 10 + 60 + 3 = 73 bytes would pass the maximum of 64. The checks after it make sure that the
    // refusal came before any block was moved or cut.
    EXPECT_FALSE(memory.SetValue(b, kChunkBinary, big.data(), 60));
    EXPECT_EQ(memory.Used(), 19u);
    EXPECT_EQ(memory.GetValue(b, kChunkBinary, out, sizeof out), 6u);
    EXPECT_EQ(std::string(out, 6), "bbbbbb");
    ASSERT_TRUE(memory.SetValue(b, kChunkBinary, big.data(), 51)); // 64 bytes exactly
    EXPECT_EQ(memory.Used(), 64u);
    EXPECT_EQ(memory.Capacity(), 64u);
    // Removing a block moves the rest down and gives memory back.
    ASSERT_EQ(memory.DeleteEntry(b), 1);
    EXPECT_EQ(memory.Used(), 13u);
    EXPECT_EQ(memory.Capacity(), 16u);
    EXPECT_EQ(memory.GetValue(c, kChunkString, out, sizeof out), 3u);
    EXPECT_STREQ(out, "cc");
    EXPECT_EQ(memory.GetValue(a, kChunkBinary, out, sizeof out), 10u);
    EXPECT_EQ(std::string(out, 10), "AAAAAAAAAA");
}

// Damaged files: each opens to null, 0 or the defaults, and no read leaves its buffer.
struct Damage {
    const char* name;
    size_t at; // where the fixture is patched (SIZE_MAX: it is cut to `value` bytes)
    uint32_t value;
    // Whether Open must accept the file. Damage to the header, the index extent or the root
    // directory's layout is refused at once; damage to single slots, names or other blocks shows
    // only when that value is read.
    bool opens;
};

class DamagedChunkFile : public ChunkFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedChunkFile, GivesNothingOrDefaults) {
    const Damage& damage = GetParam();
    Bytes bytes = HexFixture("small-tree.hex");
    if (damage.at == SIZE_MAX) {
        // A cut replaces the patch, since the two kinds of damage share the `value` field.
        bytes.resize(damage.value);
    } else {
        PutLe32(bytes, damage.at, damage.value);
    }
    WriteHost("bad.vzp", bytes);
    CChunkFile file;
    ASSERT_EQ(file.Open("T:\\bad.vzp", 0) != 0, damage.opens);
    if (!damage.opens) {
        EXPECT_FALSE(file.IsOpen());
        return;
    }
    CFxTag root(file.OpenNode(0));
    char text[8] = {};
    root.GetString("Title", text, sizeof text, "d");
    EXPECT_LT(std::strlen(text), sizeof text);
    // True for the stored 7 and for the default, so it fails only if a number from some other
    // place is returned. The check of "PosX" below works the same way with 1 and -1.
    EXPECT_EQ(root.GetInt("Count", 7) == 7 || root.GetInt("Count", 8) == 8, true);
    std::unique_ptr<IFxTag> sub = root.OpenTag("Sub");
    if (sub != nullptr) {
        EXPECT_EQ(sub->GetInt("PosX", -1) == 1 || sub->GetInt("PosX", -1) == -1, true);
    }
    uint8_t binary[3];
    root.GetBinary("BkgR", binary, 3);
}

// The values sit at edges. A count of 0x10000000 times 16 bytes is exactly 2^32, which 32-bit
// arithmetic would turn into 0. Root slots run "Angle", "BkgR", "Count", "Sub", "Title", "#1a", so
// nine slots exceed the capacity of 8 and seven names exceed the six slots. A strings offset of 50
// is not 12 plus a multiple of 12. "Sub" has the last name in the block, so without its terminator
// it runs to the block's end. A cut to 400 bytes loses part of the child's directory and nothing
// before it.
const Damage kDamages[] = {
    {"TruncatedHeader", SIZE_MAX, 10, false},
    {"WrongMagic", 0, 0x414C435B, false},
    {"CountBeyondTheFile", 8, 0x10000000, false},
    {"CountOfAllOnes", 8, 0xFFFFFFFF, false},
    {"TruncatedIndex", SIZE_MAX, 100, false},
    {"IndexOffsetPastTheEnd", 4, 0x7FFFFFF0, false},
    {"RootDataPastTheEnd", kIndex + 8, 1000, false},
    {"RootSizeHuge", kIndex + 12, 0xFFFFFF00, false},
    {"RootIsNotANode", kIndex, 2, false},
    {"SlotsAboveCapacity", kRootDirectory, 9, false},
    {"NamedAboveSlots", kRootDirectory + 4, 7, false},
    {"StringsOffsetBelowTwelve", kRootDirectory + 8, 4, false},
    {"StringsOffsetPastTheBlock", kRootDirectory + 8, 12 + 12 * 20, false},
    {"StringsOffsetBetweenSlots", kRootDirectory + 8, 50, false},
    {"DataCutShort", SIZE_MAX, 400, true},
    {"NameOffsetPastTheBlock", kRootDirectory + 12 + 8, 0xFFFF, true},
    {"NameWithoutTerminator", kRootDirectory + 132, 0x78627553, true},
    {"SlotEntryOutOfRange", kRootDirectory + 12 + 2 * 12, 99, true},
    {"SlotEntryNegative", kRootDirectory + 12 + 2 * 12, 0xFFFFFFFF, true},
    {"NodeListsItself", kRootDirectory + 12 + 3 * 12, 0, true},
    {"ChildOwnedElsewhere", kIndex + 5 * 16 + 4, 5, true},
    {"StringOfHugeSize", kIndex + 16 + 12, 0x7FFFFFFF, true},
    {"ChildSlotsAboveCapacity", kChildDirectory, 100, true},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedChunkFile, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // The row's name becomes the test's name, so it must be unique and
                             // made of letters and digits.
                             return std::string(info.param.name);
                         });

TEST_F(ChunkFileTest, TheRootIsNoNodesChildWhateverOwnerTheFileRecordsForIt) {
    Bytes bytes = HexFixture("small-tree.hex");
    // Field +4 of an index entry is its owner. With both patches the root and "Sub" each name the
    // other as parent, a loop that following the owner field alone would accept.
    PutLe32(bytes, kIndex + 4, 5);           // the root recorded as owned by "Sub"
    PutLe32(bytes, kChildDirectory + 12, 0); // and "Sub"'s "PosX" naming the root
    WriteHost("loop.vzp", bytes);
    // The writable mode is tried too because there OpenTag may create nodes; it must not create
    // one over the existing "PosX".
    for (const uint32_t mode : {0u, kChunkOpenWrite}) {
        CChunkFile file;
        ASSERT_TRUE(file.Open("T:\\loop.vzp", mode));
        CFxTag root(file.OpenNode(0));
        std::unique_ptr<IFxTag> sub = root.OpenTag("Sub");
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->OpenTag("PosX"), nullptr) << mode;
        EXPECT_EQ(sub->GetInt("posx", -1), 2);
    }
}

TEST_F(ChunkFileTest, DamageThatLeavesTheFileReadableStillGivesDefaults) {
    Bytes bytes = HexFixture("small-tree.hex");
    // Slot 2 is "Count", and a slot starts with its entry number. Only nine entries exist, so 99
    // leads nowhere and the default is returned.
    PutLe32(bytes, kRootDirectory + 12 + 2 * 12, 99); // "Count" names entry 99
    bytes[kRootDirectory + 135] = 'x';                // "Sub" loses its terminator
    WriteHost("bad.vzp", bytes);
    CChunkFile file;
    ASSERT_TRUE(file.Open("T:\\bad.vzp", 0));
    CFxTag root(file.OpenNode(0));
    EXPECT_EQ(root.GetInt("Count", -1), -1);
    EXPECT_EQ(root.GetSize("Count"), 0u);
    EXPECT_EQ(root.OpenTag("Sub"), nullptr);
    char text[8] = {};
    // "Title" sorts after the damaged name: not found.
    EXPECT_EQ(root.GetString("Title", text, sizeof text, "d"), 1u);
    // "Angle" sorts before both damaged slots and is still found.
    EXPECT_DOUBLE_EQ(root.GetDouble("Angle", 0), 0.5);
}

TEST_F(ChunkFileTest, ASizeTheIndexDeclaresCountsOnlyWhenTheFileHoldsItsBytes) {
    // "BkgR"'s three bytes, then its size or its place beyond what the file holds: the size a reader
    // would allocate for is the file's, not the index's.
    const struct {
        size_t at;
        uint32_t value;
        uint32_t size;
    } rows[] = {
        {kIndex + 4 * 16 + 12, 3, 3},          // as written
        {kIndex + 4 * 16 + 12, 122, 122},      // up to the last byte of the file
        {kIndex + 4 * 16 + 12, 123, 0},        // one byte past it
        {kIndex + 4 * 16 + 12, 0x7FFFFFFF, 0}, // 2 GB
        {kIndex + 4 * 16 + 12, 0xFFFFFFFF, 0}, // 4 GB
        {kIndex + 4 * 16 + 8, 0xFFFFFFFE, 0},  // its place wraps round 32 bits
        {kIndex + 1 * 16 + 12, 0x80000000, 3}, // another value's damage leaves it alone
    };
    for (const auto& row : rows) {
        Bytes bytes = HexFixture("small-tree.hex");
        // Pins the data length on which the limits 122 and 123 depend.
        ASSERT_EQ(bytes.size(), kData + 261);
        PutLe32(bytes, row.at, row.value);
        WriteHost("sized.vzp", bytes);
        CChunkFile file;
        ASSERT_TRUE(file.Open("T:\\sized.vzp", 0));
        CFxTag root(file.OpenNode(0));
        EXPECT_EQ(root.GetSize("BkgR"), row.size) << row.at << " " << row.value;
        uint8_t binary[3] = {};
        // A size of 122 still lets the three bytes be read, since only the length asked for has to
        // arrive.
        EXPECT_EQ(root.GetBinary("BkgR", binary, 3) != 0, row.size != 0) << row.value;
    }
}

TEST_F(ChunkFileTest, AValueWhoseBlockLiesPastTheEndIsWrittenAtTheEndNotAcrossTheGap) {
    Bytes bytes = HexFixture("small-tree.hex");
    // An equal size would normally allow the old place to be reused, so this is the case where the
    // recorded offset has to be checked before writing.
    PutLe32(bytes, kIndex + 16 + 8, 0xFF000000); // "Title"'s three bytes recorded almost 4 GB out
    WriteHost("far.vzp", bytes);
    {
        CChunkFile file;
        ASSERT_TRUE(file.Open("T:\\far.vzp", kChunkOpenWrite));
        CFxTag root(file.OpenNode(0));
        ASSERT_TRUE(root.SetString("Title", "Yo")); // the same size as before
        // Exactly three bytes longer: the text went to the end while the store is still open, with
        // no gap in front of it.
        EXPECT_EQ(std::filesystem::file_size(host_ / "far.vzp"), bytes.size() + 3);
    }
    // The close moves the text back into index order and drops the extra three bytes, so the file
    // has its first length again.
    EXPECT_EQ(std::filesystem::file_size(host_ / "far.vzp"), bytes.size());
    EXPECT_FALSE(HostExists("far.BAK"));
    CChunkFile file;
    ASSERT_TRUE(file.Open("T:\\far.vzp", 0));
    CFxTag root(file.OpenNode(0));
    char text[8] = {};
    root.GetString("Title", text, sizeof text, "d");
    EXPECT_STREQ(text, "Yo");
    EXPECT_EQ(root.GetInt("Count", 0), 7);
}

TEST_F(ChunkFileTest, ANameAddedToADamagedDirectoryIsRefusedAndTheFileKept) {
    Bytes bytes = HexFixture("small-tree.hex");
    // Names are kept sorted, so placing a new one means comparing it with the existing ones, and
    // "Angle" can no longer be read. A value found by id needs no names, which is why "#1a" can
    // still be set.
    PutLe32(bytes, kRootDirectory + 12 + 8, 0xFFFF); // "Angle", the first named slot, points past the block
    WriteHost("bad.vzp", bytes);
    {
        CChunkFile file;
        ASSERT_TRUE(file.Open("T:\\bad.vzp", kChunkOpenWrite));
        CFxTag root(file.OpenNode(0));
        EXPECT_FALSE(root.SetInt("New", 1));
        EXPECT_FALSE(root.SetString("Zeta", "z"));
        EXPECT_EQ(root.OpenTag("Child"), nullptr);
        EXPECT_TRUE(root.SetInt("#1a", 27)); // found by id
    }
    // An integer is stored in its index entry at +8, so the expected file differs from the damaged
    // one only in the value of entry 8. The refused names must not have left an entry or a changed
    // directory behind.
    PutLe32(bytes, kIndex + 8 * 16 + 8, 27);
    EXPECT_EQ(HostBytes("bad.vzp"), bytes);
}

} // namespace
