// Tests of Sarnel's preferences: the record file's bytes, records cut short or with odd sizes, and
// the names a job loads and saves under the user's application-data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "encoder/sarnel/PreferenceStore.h"
#include "encoder/sarnel/tests/SarnelFixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Little-endian key and size, then the data.
Bytes Record(int32_t key, int32_t size, const Bytes& data = {}) {
    Bytes out;
    for (const int32_t value : {key, size}) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(uint32_t(value) >> shift));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}
Bytes Wide(const std::string& ascii) {
    Bytes out;
    for (const char c : ascii) out.insert(out.end(), {uint8_t(c), 0});
    out.insert(out.end(), {0, 0});
    return out;
}

class SarnelPreferences : public sarnel_test::AppDataTest {
protected:
    void Write(const Bytes& bytes) const {
        std::ofstream out(File(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes Read() const {
        std::ifstream in(File(), std::ios::binary);
        return streamrest::ReadRest(in);
    }
    std::string WinFile() const { return win32::HostPathToDriveC(File().string()); }
};

TEST_F(SarnelPreferences, RecordsAreWrittenLittleEndianInKeyOrder) {
    sarnel::PreferenceStore store;
    store.Set(10000, "\x01\x02\x03", 3);
    store.Set(-5, "\xFF", 1);
    store.SetText(1000, u"AB");
    store.WriteFile(WinFile());
    EXPECT_EQ(Read(), Join({Bytes{0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0xFF},
                            Bytes{0xE8, 0x03, 0, 0, 6, 0, 0, 0, 'A', 0, 'B', 0, 0, 0},
                            Bytes{0x10, 0x27, 0, 0, 3, 0, 0, 0, 1, 2, 3}}));
}

TEST_F(SarnelPreferences, ReadingTakesRecordsUntilOneIsCutShort) {
    const struct {
        const char* name;
        Bytes file;
        Bytes written; // the store written back
    } rows[] = {
        {"empty file", {}, {}},
        {"whole records", Join({Record(7, 2, {1, 2}), Record(3, 1, {9})}),
         Join({Record(3, 1, {9}), Record(7, 2, {1, 2})})},
        {"last data cut", Join({Record(7, 2, {1, 2}), Record(8, 4, {1, 2})}), Record(7, 2, {1, 2})},
        {"size field cut", Join({Record(7, 2, {1, 2}), Bytes{8, 0, 0, 0, 4, 0}}), Record(7, 2, {1, 2})},
        {"key cut", Join({Record(7, 2, {1, 2}), Bytes{8, 0}}), Record(7, 2, {1, 2})},
        {"huge size", Join({Record(7, 2, {1, 2}), Record(8, 0x7FFFFFFF, {1})}), Record(7, 2, {1, 2})},
        {"zero and negative sizes", Join({Record(1, 0), Record(2, -40), Record(3, 1, {5})}),
         Join({Record(1, 0), Record(2, 0), Record(3, 1, {5})})},
        {"repeated key", Join({Record(4, 1, {1}), Record(4, 2, {2, 3})}), Record(4, 2, {2, 3})},
    };
    for (const auto& row : rows) {
        Write(row.file);
        sarnel::PreferenceStore store;
        store.ReadFile(WinFile());
        store.WriteFile(WinFile());
        EXPECT_EQ(Read(), row.written) << row.name;
    }
}

TEST_F(SarnelPreferences, GetReportsTheSizeAndCopiesOnlyWithABuffer) {
    sarnel::PreferenceStore store;
    int32_t size = 99;
    store.Get(10000, nullptr, &size);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(store.Has(10000));
    store.Set(10000, "twelve bytes", 12);
    store.Get(10000, nullptr, &size);
    EXPECT_EQ(size, 12);
    char buffer[12] = {};
    store.Get(10000, buffer, &size);
    EXPECT_EQ(std::string(buffer, 12), "twelve bytes");
    store.Set(10000, "x", 0);
    EXPECT_TRUE(store.Has(10000));
    store.Get(10000, buffer, &size);
    EXPECT_EQ(size, 0);
}

TEST_F(SarnelPreferences, TextsAreCutAtTheirTerminatorOrTheirOwnSize) {
    const struct {
        Bytes data;
        std::u16string text;
    } rows[] = {
        {Wide("MPEG2-DVD"), u"MPEG2-DVD"},
        {{'A', 0, 'B', 0}, u"AB"},            // no terminator
        {{'A', 0, 'B', 0, 'C'}, u"AB"},       // odd size: the half unit is not read
        {{'A', 0, 0, 0, 'B', 0, 0, 0}, u"A"}, // bytes after the terminator
        {{}, u""},
    };
    for (const auto& row : rows) {
        sarnel::PreferenceStore store;
        store.Set(1000, row.data.data(), int32_t(row.data.size()));
        EXPECT_EQ(store.Text(1000), row.text);
    }
}

TEST_F(SarnelPreferences, AJobTakesItsNamesFromTheFileAndWritesThemBack) {
    Write(Join({Record(1000, 20, Wide("MPEG2-DVD")), Record(1001, 8, Wide("NTS")), Record(5, 1, {7})}));
    sarnel::PreferenceStore store;
    sarnel::JobNames names;
    sarnel::LoadJobPreferences(store, names);
    EXPECT_EQ(names.format, u"MPEG2-DVD");
    EXPECT_EQ(names.preset, u"NTS");
    names.format = u"MPEG1";
    sarnel::SaveJobPreferences(store, names);
    EXPECT_EQ(Read(),
              Join({Record(5, 1, {7}), Record(1000, 12, Wide("MPEG1")), Record(1001, 8, Wide("NTS"))}));
}

TEST_F(SarnelPreferences, WithoutAFileTheFormatIsWindowsMedia) {
    sarnel::PreferenceStore store;
    sarnel::JobNames names;
    sarnel::LoadJobPreferences(store, names);
    EXPECT_EQ(names.format, u"Windows Media");
    EXPECT_EQ(names.preset, u"");
    // A record 1000 that holds no bytes gives no name either.
    Write(Record(1000, 0));
    sarnel::PreferenceStore empty;
    sarnel::JobNames unnamed;
    sarnel::LoadJobPreferences(empty, unnamed);
    EXPECT_EQ(unnamed.format, u"Windows Media");
}

TEST_F(SarnelPreferences, NothingIsWrittenWhenTheFoldersBelowApplicationDataAreMissing) {
    fs::remove_all(root_ / "AppData" / "Corvane");
    sarnel::PreferenceStore store;
    sarnel::JobNames names{u"MPEG2", u"x"};
    sarnel::SaveJobPreferences(store, names);
    EXPECT_TRUE(fs::exists(root_ / "AppData"));
    EXPECT_FALSE(fs::exists(root_ / "AppData" / "Corvane"));
    // The application-data folder itself is made when it is missing, the folders below it are not.
    fs::remove_all(root_ / "AppData");
    sarnel::SaveJobPreferences(store, names);
    EXPECT_TRUE(fs::exists(root_ / "AppData"));
    EXPECT_FALSE(fs::exists(File()));
}

} // namespace
