// Help resource files: the bytes a save writes (checked against the file layout), reading back,
// lookup, languages, entry copies, references and bad files.
#include "video/panzoom/global/help/FxResFile.h"

#include "base/StreamRest.h"
#include "outside/win32/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using morvith::CFxResEntryStream;
using morvith::CFxResFile;

using Bytes = std::vector<uint8_t>;

// Low byte first, the order of every number in the file: 1033 becomes 09 04 00 00.
void Put32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The reverse of Put32. Each byte is widened to unsigned before the shift, since a byte of 0x80 or
// more shifted by 24 would not fit a signed int. The caller must make sure that four bytes exist
// at the position.
uint32_t Get32(const Bytes& bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// A header by the file layout: "RFOF", index offset, record size, string table size, record count,
// data base.
Bytes Header(uint32_t indexOffset, uint32_t recordSize, uint32_t stringsSize, uint32_t count,
             uint32_t dataBase) {
    // The fields are written as given, without checks, so that tests can also state sizes and
    // offsets that do not match the file.
    Bytes bytes = {'R', 'F', 'O', 'F'};
    for (uint32_t word : {indexOffset, recordSize, stringsSize, count, dataBase}) Put32(bytes, word);
    return bytes;
}

// Gives each test a folder of its own process. Write and Read go past the library straight to the
// disk, so what the library saves is compared with bytes it did not produce or read itself.
class FxResFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("morvith-rfh-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        // The stream closes at the end of this statement, before the path is handed out, so an
        // Open on the answer finds the whole file.
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return win32::HostPathToDriveC((folder_ / name).string());
    }
    Bytes Read(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return streamrest::ReadRest(in);
    }
    // Adds an entry with the bytes (and extra1) through an entry stream.
    static void AddEntry(CFxResFile& file, uint32_t key, const Bytes& data, uint32_t extra1 = 0) {
        // The order matters: the stream creates the entry, takes the bytes and the extra words
        // while it is open, and Close ends it. A failed assertion leaves only this helper, not the
        // test that called it.
        CFxResEntryStream entry;
        ASSERT_EQ(entry.Create(&file, key), 1);
        ASSERT_EQ(entry.Write(data.data(), static_cast<int32_t>(data.size())),
                  static_cast<int32_t>(data.size()));
        // For a link entry extra1 is the number of its 8-byte pairs; the other entries leave it at
        // 0.
        if (extra1 != 0) entry.SetExtra(extra1, 0, 0, 0);
        ASSERT_EQ(entry.Close(), 1);
    }
    static std::string EntryText(CFxResFile& file, int32_t index) {
        CFxResEntryStream entry;
        EXPECT_EQ(entry.Open(&file, index, false), 1);
        // The text is sized from the entry itself, so the read must deliver exactly that many
        // bytes; entries carry no closing zero.
        std::string text(static_cast<size_t>(entry.GetSize()), '\0');
        EXPECT_EQ(entry.Read(text.data(), entry.GetSize()), entry.GetSize());
        EXPECT_EQ(entry.Close(), 1);
        return text;
    }
    fs::path folder_;
};

Bytes Text(const char* text) {
    // Leaves out the closing zero, so Text("five") is 4 bytes, the length the index is expected to
    // show.
    return {text, text + std::strlen(text)};
}

TEST_F(FxResFileTest, SavingSortsDropsAndRefreshesAndReadsBackTheSame) {
    // The smallest valid file, a header alone: the index and the data area both start at 24, right
    // behind it.
    const std::string path = Write("Help.RFH", Header(24, 28, 0, 0, 24));
    {
        CFxResFile file;
        ASSERT_EQ(file.Open(path.c_str(), true), 1);
        // The entries go in out of order, 7 before 5 and the higher kind after the lower, so the
        // order in the saved index can only come from the sort.
        AddEntry(file, 0x00010007, Text("seven"));
        AddEntry(file, 0x00010005, Text("five"));
        // The high half 0xFFFF marks a deleted entry, which the save leaves out.
        AddEntry(file, 0xFFFF0001, Text("deleted"));
        AddEntry(file, 0x00020001, Text("two"));
        // Pairs of target key and target index. The first names a real entry with the outdated
        // index 99, which the save has to correct; the second names a key that no entry has.
        Bytes pairs;
        for (uint32_t word : {0x00010005u, 99u, 0x00019999u, 7u})
            Put32(pairs, word); // the second target is gone
        AddEntry(file, 0x80000001, pairs, 2);
        EXPECT_EQ(file.SetString(0x00010005, "Hilfe", 1031), 1);
        EXPECT_EQ(file.SetString(0x00010005, "Help", 1033), 1);
        // Language 0 is stored as 1033, as the expected table below shows.
        EXPECT_EQ(file.SetString(0x00010007, "Seven", 0), 1);
        // No entry has this key. Setting the string still succeeds; it is the save that drops it.
        EXPECT_EQ(file.SetString(0x00030003, "orphan", 1033), 1);
        // Releasing the last reference writes the file, so the saved bytes can be read only after
        // this.
        EXPECT_EQ(file.Release(), 1);
    }
    // The help file's name with the ending TMP must not be left behind once the save is done.
    EXPECT_FALSE(fs::exists(folder_ / "Help.TMP"));
    const Bytes saved = Read("Help.RFH");
    // Header: four records after the 24 header bytes, the data area behind them.
    const Bytes strings = [] {
        Bytes table;
        const std::tuple<uint32_t, uint16_t, const char*> records[] = {
            {0x00010005, 1031, "Hilfe"}, {0x00010005, 1033, "Help"}, {0x00010007, 1033, "Seven"}};
        for (const auto& [key, language, text] : records) {
            Put32(table, key);
            // A record is 4 bytes of key, 2 of length, 2 of language, then the text and its zero.
            // "Hilfe" takes 14 bytes, "Help" 13 and "Seven" 14, so the table is 41 bytes long.
            const size_t length = 8 + std::strlen(text) + 1;
            table.insert(table.end(), {static_cast<uint8_t>(length), 0, static_cast<uint8_t>(language & 0xFF),
                                       static_cast<uint8_t>(language >> 8)});
            table.insert(table.end(), text, text + std::strlen(text) + 1);
        }
        return table;
    }();
    const uint32_t dataBase = 24 + 4 * 28;
    // Fatal, because the comparisons below build ranges from these offsets and would run past the
    // end of a shorter file.
    ASSERT_GE(saved.size(), dataBase + strings.size());
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 24),
              Header(24, 28, static_cast<uint32_t>(strings.size()), 4, dataBase));
    // The string table comes first in the data area, ahead of the data of the entries.
    EXPECT_EQ(Bytes(saved.begin() + dataBase, saved.begin() + dataBase + strings.size()), strings);
    // Kinds descending, items ascending; the link keeps its one live pair, pointing at index 2.
    const uint32_t keys[] = {0x80000001, 0x00020001, 0x00010005, 0x00010007};
    const uint32_t lengths[] = {8, 3, 4, 5};
    // Entry offsets count from the data base and start behind the 41 bytes of strings: 41, 49, 52
    // and 56, with the end at 61. The whole file is then 136 + 61 = 197 bytes.
    uint32_t next = static_cast<uint32_t>(strings.size());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Get32(saved, 24 + 28 * i), keys[i]) << i;
        EXPECT_EQ(Get32(saved, 24 + 28 * i + 4), next) << i;
        EXPECT_EQ(Get32(saved, 24 + 28 * i + 8), lengths[i]) << i;
        // The link was added with two pairs; extra1 and the length of 8 both have to follow the
        // pair that was dropped.
        EXPECT_EQ(Get32(saved, 24 + 28 * i + 12), i == 0 ? 1u : 0u) << i;
        next += lengths[i];
    }
    EXPECT_EQ(saved.size(), dataBase + next);
    const size_t link = dataBase + strings.size();
    EXPECT_EQ(Get32(saved, link), 0x00010005u);
    // The outdated 99 has become 2, the place of 0x00010005 in the sorted index.
    EXPECT_EQ(Get32(saved, link + 4), 2u);

    CFxResFile file;
    ASSERT_EQ(file.Open(path.c_str(), false), 1);
    EXPECT_EQ(file.GetRecordCount(), 4);
    EXPECT_EQ(EntryText(file, 2), "five");
    EXPECT_EQ(EntryText(file, 3), "seven");
    char text[16] = {};
    // The answer counts the closing zero: five letters and the zero make 6.
    EXPECT_EQ(file.GetString(0x00010005, text, sizeof text, 1031), 6);
    EXPECT_STREQ(text, "Hilfe");
    EXPECT_EQ(file.GetString(0x00010007, text, sizeof text, 0), 6);
    EXPECT_STREQ(text, "Seven");
    // Strings of one key are counted from 0 in table order, so number 1 is the English one behind
    // the German.
    EXPECT_EQ(file.GetNthString(0x00010005, 1, text, sizeof text), 5);
    EXPECT_STREQ(text, "Help");
    EXPECT_EQ(file.GetString(0x00030003, text, sizeof text, 1033), 0) << "the orphan string was dropped";
    // Opened without write access, so the change is refused and the error says why.
    EXPECT_EQ(file.SetString(0x00010005, "x", 1033), 0);
    EXPECT_EQ(file.GetError(), morvith::FxFileErrorReadOnly);
    EXPECT_EQ(file.Release(), 1);
}

TEST_F(FxResFileTest, LookupLanguagesAndShortBuffers) {
    const std::string path = Write("Look.RFH", Header(24, 28, 0, 0, 24));
    CFxResFile file;
    ASSERT_EQ(file.Open(path.c_str(), true), 1);
    AddEntry(file, 0x00010005, {});
    AddEntry(file, 0x00010007, {});
    // A key whose low half is 0 stands for any item of that kind, and the first argument is the
    // index to start from: from 0 it finds entry 0, from 1 entry 1. Any other key has to match
    // exactly, and -1 means not found.
    EXPECT_EQ(file.Find(0, 0x00010000), 0);
    EXPECT_EQ(file.Find(1, 0x00010000), 1);
    EXPECT_EQ(file.Find(0, 0x00010006), -1);
    EXPECT_EQ(file.Find(0, 0x00010007), 1);

    ASSERT_EQ(file.SetString(0x00010005, "Deutsch", 1031), 1);
    ASSERT_EQ(file.SetString(0x00010005, "English", 1033), 1);
    ASSERT_EQ(file.SetString(0x00010007, "Nur", 1031), 1);
    char text[16] = {};
    struct Case {
        uint32_t key;
        uint16_t language;
        const char* text;
    };
    // The order of choice is the language asked for, then 1033, then whatever the key has: 1036
    // gives "English" for the first key, and "Nur" for the second, which has only 1031. Language 0
    // gives the 1033 text.
    for (const Case& c : {Case{0x00010005, 1036, "English"}, Case{0x00010005, 1031, "Deutsch"},
                          Case{0x00010005, 0, "English"}, Case{0x00010007, 1036, "Nur"}}) {
        EXPECT_GT(file.GetString(c.key, text, sizeof text, c.language), 0);
        EXPECT_STREQ(text, c.text) << c.language;
    }
    // Key and language are already there, so this replaces "English" instead of adding a second
    // text.
    ASSERT_EQ(file.SetString(0x00010005, "Fives", 1033), 1);
    // Filled with x so that the zero at the end is known to have been written. The text is cut to
    // three letters and the zero, while the answer stays 6, the size the full text needs.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(file.GetString(0x00010005, small, sizeof small, 1033), 6);
    EXPECT_EQ(std::string(small, 4), std::string("Fiv\0", 4));
    // The same text and language under another key is that key's own text.
    EXPECT_EQ(file.SetString(0x00010007, "Fives", 1033), 1);
    EXPECT_EQ(file.GetString(0x00010007, text, sizeof text, 1033), 6);
    // Setting a text that the key already has in that language changes nothing and answers 0.
    EXPECT_EQ(file.SetString(0x00010007, "Fives", 1033), 0);

    char name[32] = {}; // the longest name with its zero fits
    EXPECT_EQ(file.GetErrorText(14, name), 1);
    EXPECT_STREQ(name, "FXFILE_ERROR_LINKED");
    // An unknown error number answers 0 and still empties the buffer, so the earlier name does not
    // linger.
    EXPECT_EQ(file.GetErrorText(20, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(file.Release(), 1);
}

TEST_F(FxResFileTest, EntryWritesStayInACopyUntilTheEntryIsClosedAndTheFileReleased) {
    const std::string path = Write("Copy.RFH", Header(24, 28, 0, 0, 24));
    {
        CFxResFile file;
        ASSERT_EQ(file.Open(path.c_str(), true), 1);
        AddEntry(file, 0x00010001, Text("original"));
        // Saves an entry to disk first, so that the second round changes an existing entry and has
        // old bytes to compare with.
        ASSERT_EQ(file.Release(), 1);
    }
    const Bytes before = Read("Copy.RFH");
    CFxResFile file;
    ASSERT_EQ(file.Open(path.c_str(), true), 1);
    CFxResEntryStream entry;
    ASSERT_EQ(entry.Open(&file, 0, true), 1);
    // 25 bytes in place of the 8 of "original", so the entry has to grow and would not fit where
    // it lay.
    const Bytes longer = Text("a longer text than before");
    ASSERT_EQ(entry.WriteAt(0, longer.data(), static_cast<int32_t>(longer.size())),
              static_cast<int32_t>(longer.size()));
    EXPECT_EQ(Read("Copy.RFH"), before);
    // The refused release still gives up the caller's own hold on the file. The open entry is then
    // the last one, which is why its Close does the saving.
    EXPECT_EQ(file.Release(), 0) << "the entry still holds the file";
    EXPECT_EQ(file.GetError(), morvith::FxFileErrorLinked);
    EXPECT_EQ(Read("Copy.RFH"), before);
    EXPECT_EQ(entry.Close(), 1); // the last reference: saved now
    CFxResFile again;
    ASSERT_EQ(again.Open(path.c_str(), false), 1);
    EXPECT_EQ(EntryText(again, 0), "a longer text than before");
    EXPECT_EQ(again.Release(), 1);
}

TEST_F(FxResFileTest, BadFilesAreRefusedWithTheirErrors) {
    Bytes foreign = Header(24, 28, 0, 0, 24);
    foreign[0] = 'X';
    // One record of 32 bytes, and the file is padded to 24 + 32 = 56, so that the record size is
    // the only thing wrong with it.
    Bytes wideRecords = Header(24, 32, 0, 1, 56);
    wideRecords.resize(56, 0);
    Bytes cut = Header(24, 28, 0, 0, 24);
    cut.resize(20);
    // Three records need 24 + 3 * 28 = 108 bytes, but the file ends at 60, in the middle of the
    // second.
    Bytes shortIndex = Header(24, 28, 0, 3, 108);
    shortIndex.resize(60, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t error;
    };
    const Case cases[] = {{"short.RFH", cut, 3},
                          {"foreign.RFH", foreign, 3},
                          {"wide.RFH", wideRecords, 3},
                          {"index.RFH", shortIndex, 3}};
    for (const Case& c : cases) {
        CFxResFile file;
        EXPECT_EQ(file.Open(Write(c.name, c.bytes).c_str(), false), 0) << c.name;
        EXPECT_EQ(file.GetError(), c.error) << c.name;
    }
    CFxResFile missing;
    EXPECT_EQ(missing.Open(win32::HostPathToDriveC((folder_ / "none.RFH").string()).c_str(), false), 0);
    EXPECT_EQ(missing.GetError(), morvith::FxFileErrorFileNotFound);

    // String tables whose records are shorter than their fixed part (0 would never move on) or reach
    // past the table; a link count beyond its entry's data stops the save.
    for (const uint16_t length : {uint16_t{0}, uint16_t{7}, uint16_t{40}}) {
        Bytes bytes = Header(24, 28, 12, 0, 24);
        Put32(bytes, 0x00010001);
        bytes.insert(bytes.end(), {static_cast<uint8_t>(length), 0, 0x09, 0x04, 'a', 'b', 'c', 0});
        CFxResFile file;
        // Opening succeeds in each round: the string table is checked only when a string is first
        // asked for, and that is where the error shows.
        ASSERT_EQ(file.Open(Write("strings.RFH", bytes).c_str(), false), 1);
        EXPECT_EQ(file.GetString(0x00010001, nullptr, 0, 0), 0) << length;
        EXPECT_EQ(file.GetError(), morvith::FxFileErrorInvalidFile) << length;
        EXPECT_EQ(file.Release(), 1);
    }
    const std::string links = Write("links.RFH", Header(24, 28, 0, 0, 24));
    CFxResFile file;
    ASSERT_EQ(file.Open(links.c_str(), true), 1);
    Bytes pair;
    Put32(pair, 0x00010001);
    Put32(pair, 0);
    // One pair is 8 bytes, but the entry claims five, which would take 40.
    AddEntry(file, 0x80000001, pair, 5);
    EXPECT_EQ(file.Release(), 0);
    EXPECT_EQ(file.GetError(), morvith::FxFileErrorInvalidFile);
    EXPECT_FALSE(fs::exists(folder_ / "links.TMP"));
}

TEST_F(FxResFileTest, SizesAndOffsetsCountOnlyWhereTheFileHoldsTheirBytes) {
    // The string table the header declares: one 12-byte record ("abc" of key 0x00010001) right behind
    // the header, in a file of 36 bytes. A table reaching past the end is a damaged file (error 3),
    // found before anything is read or allocated for it.
    Bytes record;
    Put32(record, 0x00010001);
    // The length 12 is 8 fixed bytes, three letters and the zero; 09 04 is language 1033.
    record.insert(record.end(), {12, 0, 0x09, 0x04, 'a', 'b', 'c', 0});
    struct Row {
        const char* name;
        uint32_t stringsSize, dataBase;
        bool loads;
    };
    // In the last row 0xFFFFFFF0 + 0x20 comes to 0x10 in 32 bits, which lies inside the 36-byte
    // file. Only a sum in a wider type sees that the table is out of reach.
    const Row rows[] = {
        {"as written: the table ends at the file's end", 12, 24, true},
        {"one byte past the end", 13, 24, false},
        {"2 GB", 0x7FFFFFFF, 24, false},
        {"4 GB", 0xFFFFFFFF, 24, false},
        {"the 24-byte file's 4,294,967,040 bytes", 0xFFFFFF00, 24, false},
        {"a data base past the end", 12, 40, false},
        {"a table that wraps round 32 bits from its base", 0x20, 0xFFFFFFF0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes bytes = Header(24, 28, row.stringsSize, 0, row.dataBase);
        bytes.insert(bytes.end(), record.begin(), record.end());
        CFxResFile file;
        ASSERT_EQ(file.Open(Write("sized.RFH", bytes).c_str(), false), 1);
        char text[8] = {};
        EXPECT_EQ(file.GetString(0x00010001, text, sizeof text, 0), row.loads ? 4 : 0);
        EXPECT_EQ(file.GetError(), row.loads ? morvith::FxFileErrorNone : morvith::FxFileErrorInvalidFile);
        EXPECT_STREQ(text, row.loads ? "abc" : "");
        EXPECT_EQ(file.Release(), 1);
    }
    // The issue's own file: a header alone, claiming a table of 4,294,967,040 bytes.
    CFxResFile bare;
    ASSERT_EQ(bare.Open(Write("bare.RFH", Header(24, 28, 0xFFFFFF00, 0, 24)).c_str(), false), 1);
    EXPECT_EQ(bare.GetString(0x00010001, nullptr, 0, 0), 0);
    EXPECT_EQ(bare.GetError(), morvith::FxFileErrorInvalidFile);
    EXPECT_EQ(bare.Release(), 1);

    // An entry's data as its record places it: a save copies every entry and reads every link entry's
    // pairs into memory; a record whose data, or whose pairs, reach past the end refuses the save (error
    // 3) and leaves the file as it was.
    struct Entry {
        const char* name;
        uint32_t key, offset, length, extra1;
        bool saves;
    };
    // The file is 60 bytes long with its data at 52. For a link the pair count decides, 8 bytes
    // each, so a false length alone does no harm; for other entries the length decides. In 32 bits
    // the wrapping rows would end at 52 - 4 + 8 = 56 and 52 - 8 + 16 = 60 and seem to fit.
    const Entry entries[] = {
        {"a link as written", 0x80000001, 0, 8, 1, true},
        {"a link longer than its one pair (which the save writes as its length)", 0x80000001, 0, 0xFFFFFFFF,
         1, true},
        {"a link of two pairs, one past the end", 0x80000001, 0, 16, 2, false},
        {"a link of 2^28 pairs in 2 GB", 0x80000001, 0, 0x80000000, 0x10000000, false},
        {"a link of 2^29 - 1 pairs in 4 GB", 0x80000001, 0, 0xFFFFFFF8, 0x1FFFFFFF, false},
        {"a link whose pairs' place wraps round 32 bits", 0x80000001, 0xFFFFFFFC, 8, 1, false},
        {"an entry as written", 0x00010002, 0, 8, 0, true},
        {"an entry one byte past the end", 0x00010002, 0, 9, 0, false},
        {"an entry of 2 GB", 0x00010002, 0, 0x80000000, 0, false},
        {"an entry of 4 GB", 0x00010002, 0, 0xFFFFFFFF, 0, false},
        {"an entry whose place wraps round 32 bits", 0x00010002, 0xFFFFFFF8, 16, 0, false},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        // One record behind the header, its data (one pair naming the record itself) behind it.
        Bytes bytes = Header(24, 28, 0, 1, 52);
        for (const uint32_t word : {entry.key, entry.offset, entry.length, entry.extra1, 0u, 0u, 0u})
            Put32(bytes, word);
        // The pair names the record's own key at index 0, a target that exists, so the save has no
        // reason to drop it.
        Put32(bytes, entry.key);
        Put32(bytes, 0);
        const std::string path = Write("entry.RFH", bytes);
        {
            CFxResFile file;
            ASSERT_EQ(file.Open(path.c_str(), true), 1);
            // The key is that of the one entry, so the string is no orphan, and the change makes
            // the release write the file.
            EXPECT_EQ(file.SetString(entry.key, "text", 0), 1); // something to save
            EXPECT_EQ(file.Release(), entry.saves ? 1 : 0);
            EXPECT_EQ(file.GetError(),
                      entry.saves ? morvith::FxFileErrorNone : morvith::FxFileErrorInvalidFile);
        }
        EXPECT_FALSE(fs::exists(folder_ / "entry.TMP"));
        // Only refused saves are compared, since a successful one adds the string and so changes
        // the bytes.
        if (!entry.saves) EXPECT_EQ(Read("entry.RFH"), bytes);
    }
}

} // namespace
