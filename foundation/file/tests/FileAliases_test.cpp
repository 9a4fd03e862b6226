// Tests of alias records: the flattened form and the other platform's alias data byte by byte, the
// refusal of damaged forms before anything is allocated or read past them, the cut of long paths
// and of relative descriptions that do not fit their bytes, reading and writing them in files, and
// resolution after the document and its media moved, over a temporary folder mapped as T:.
#include "FileItemsFixture.h"
#include "FileTestSupport.h"

#include "base/StreamRest.h"
#include "foundation/file/FileAliases.h"
#include "foundation/file/FileNames.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Memory.h"
#include "foundation/toolbox/FileManager.h"

#include "outside/win32/files/Drives.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace ef = elvast::file;
using Bytes = std::vector<uint8_t>;

// The reference points straight into the handle's block, so it holds only until the alias is
// disposed of. Nothing checks for a null handle, so tests look at the call's result first.
const ef::FILEp_AliasRec& Alias(Handle alias) {
    return *reinterpret_cast<const ef::FILEp_AliasRec*>(*alias);
}

// Copies exactly size bytes without asking the handle how many it has, so the caller must not pass
// more than the block holds.
Bytes HandleBytes(Handle handle, size_t size) {
    const auto* at = reinterpret_cast<const uint8_t*>(*handle);
    return Bytes(at, at + size);
}

// The string's end gives no zero byte. Tests that need the terminator of a stored path add
// Bytes{0} themselves, and leave it off to build a path field without one.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The left side is taken by value and handed back, so header, path and trailing bytes can be
// chained in one expression.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A flattened header as the stored form defines it: version, 0, flags, type, A, P, 0.
Bytes Header(uint8_t version, uint16_t flags, uint32_t type, uint32_t platformLength, uint8_t pathLength) {
    // Numbers go highest byte first and each cast keeps the low 8 bits: flags 0x0009 become 00 09,
    // and a type of 0xFFFFFFFE becomes FF FF FF FE. The result is 14 bytes, the base for the sizes
    // and offsets in the tests below.
    return {version,
            0,
            uint8_t(flags >> 8),
            uint8_t(flags),
            uint8_t(type >> 24),
            uint8_t(type >> 16),
            uint8_t(type >> 8),
            uint8_t(type),
            uint8_t(platformLength >> 24),
            uint8_t(platformLength >> 16),
            uint8_t(platformLength >> 8),
            uint8_t(platformLength),
            pathLength,
            0};
}

// Tests take this figure before and after a refused call. Equal values show that the refusal left
// no block behind.
uint64_t MemoryInUse() {
    uint64_t used = 0;
    EXPECT_EQ(U_GetMemoryStat(1, &used), 0);
    return used;
}

// Owns what the helpers hand out: aliases go through Keep, flattened forms into flats_, resolved
// file records into made_, and TearDown releases them even when a test stops at a failed ASSERT.
class AliasTest : public filetest::ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // The too-long warning is given once per process, so without this reset a test's report
        // count would depend on which tests ran before it.
        ef::ResetAliasWarningsForTesting();
    }
    void TearDown() override {
        for (Handle alias : aliases_) static_cast<void>(ef::DisposeAliasRec(alias));
        for (Handle spec : made_) {
            // A test may leave a fork open, so it is closed here while the drives are still
            // mapped. Clearing dataOpen keeps the record from claiming a reference that is already
            // closed.
            auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec);
            if (record->dataOpen != 0) static_cast<void>(FSClose(record->dataRef));
            record->dataOpen = 0;
        }
        for (Handle flat : flats_) static_cast<void>(U_FreeHandle(flat));
        // Both mappings are removed after every test, though only a few tests make them, so no
        // later test sees a drive or share it did not map.
        win32::UnmapShare(kLongShare);
        win32::UnmapDrive('U');
        ItemsTest::TearDown();
    }
    // The file record of a path that must be made (disposed of after the test).
    Handle Spec(const std::string& path) {
        // Starts at -1 so that a call that never sets the result fails the check. The check is an
        // EXPECT because ASSERT macros cannot be used in a function that returns a value.
        int32_t result = -1;
        Handle spec = ItemsTest::Spec(path, &result);
        EXPECT_EQ(result, 0) << path;
        return spec;
    }
    // Null passes through unrecorded, which lets Unflatten return the outcome of a refused form
    // directly. An alias that a test disposes of itself should not be given to this method, as
    // TearDown would dispose of it again.
    Handle Keep(Handle alias) {
        if (alias != nullptr) aliases_.push_back(alias);
        return alias;
    }
    Handle FromPath(const std::string& path, int32_t type = 0x41564920) {
        Handle alias = nullptr;
        EXPECT_EQ(ef::NewAliasRecFromPath(path.c_str(), ef::kBackslashSeparated, type, &alias), 0);
        return Keep(alias);
    }
    // Checks the reported length against the handle's real size on each call, then returns a copy,
    // so tests can compare the bytes without caring about the handle's lifetime.
    Bytes Flatten(Handle alias) {
        Handle flat = nullptr;
        int32_t length = -1;
        EXPECT_EQ(ef::FlattenAliasRec(alias, &flat, &length), 0);
        if (flat == nullptr) return {};
        flats_.push_back(flat);
        uint64_t size = 0;
        EXPECT_EQ(U_GetHandleSize(flat, &size), 0);
        EXPECT_EQ(size, uint64_t(length));
        return HandleBytes(flat, size);
    }
    Handle Unflatten(const Bytes& form, int32_t* result) {
        Handle flat = U_AllocateHandle(0, "test form", form.size());
        // An empty vector may give a null data pointer, which memcpy must not receive even for
        // zero bytes.
        if (!form.empty()) std::memcpy(*flat, form.data(), form.size());
        Handle alias = nullptr;
        *result = ef::UnflattenAliasRec(flat, &alias);
        // The form is freed before the caller looks at the record, so the tests' later reads of
        // the path and flags also show that the record does not depend on the form's bytes.
        U_FreeHandle(flat);
        return Keep(alias);
    }
    // Opens the item's data fork through the File Manager as an open of the package leaves it.
    void OpenFork(Handle spec, int8_t permission) {
        auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec);
        int16_t reference = 0;
        // A failed ASSERT leaves only this helper, not the test that called it. The record's
        // fields are then left as they were, so TearDown does not try to close a reference that
        // was never opened.
        ASSERT_EQ(EMUL_HOpen(record->volume, record->parentId, record->name, permission, 0, &reference), 0);
        record->dataOpen = 1;
        record->dataRef = reference;
        record->permission = permission;
    }
    // "result path" of resolving the alias from the referring path, the status when it is not 0.
    std::string Resolved(const std::string& referring, Handle alias) {
        // Folds status, result and path into one string so a test can compare them at once. In
        // these tests result 1 goes with a file found at its stored path, 3 with one found through
        // the relative description, and 0 with no file.
        Handle out = nullptr;
        int32_t result = -1;
        const int32_t status = ef::ResolveAliasRec(Spec(referring), alias, 0, &out, &result);
        if (status != 0) return "status " + std::to_string(status);
        if (out == nullptr) return std::to_string(result);
        // The resolved record is a new one that the caller must release, so it joins the fixture's
        // list before anything else can fail.
        made_.push_back(out);
        char path[260] = "";
        EXPECT_EQ(ef::InqName(out, ef::kFullPath, path), 0);
        return std::to_string(result) + " " + path;
    }
    int16_t Reference(Handle spec) const { return reinterpret_cast<FILEp_SpecRec*>(*spec)->dataRef; }
    // An index past the last report gives a readable text instead of reading outside the list, so
    // a missing report shows up as a plain mismatch.
    std::string Message(size_t index) const {
        return index < Reports().size() ? Reports()[index].text : std::string("(no report)");
    }
    // The share name alone has 33 characters, over the 27 that the platform data takes for a
    // volume. TearDown unmaps it by this same constant.
    static constexpr const char* kLongShare = "\\\\srv\\a_share_name_longer_than_27_chars";
    std::vector<Handle> aliases_;
    std::vector<Handle> flats_;
};

TEST_F(AliasTest, DrivePathFlattensToItsStoredBytesAndBack) {
    Handle alias = FromPath("C:\\media\\clip.avi", 0x41564920);
    const Bytes form = Flatten(alias);
    // The stored path is a colon followed by the path with its backslashes turned into colons: 1 +
    // 17 characters + a zero byte = 19, and 14 + 19 = 33 bytes in all. Flags 0x0009 are the path
    // bit 1 and the drive bit 8.
    const Bytes expected = Header(1, 0x0009, 0x41564920, 0, 19) + Text(":C::media:clip.avi") + Bytes{0};
    EXPECT_EQ(form, expected);
    EXPECT_EQ(form.size(), 33u);
    int32_t result = -1;
    Handle back = Unflatten(form, &result);
    ASSERT_EQ(result, 0);
    EXPECT_STREQ(Alias(back).fullPath, "C:\\media\\clip.avi");
    EXPECT_EQ(Alias(back).flags, ef::kAliasHasPath); // the drive bit is the stored form's only
    EXPECT_EQ(Alias(back).fileType, 0x41564920);
    EXPECT_EQ(Alias(back).platformData, nullptr);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AliasTest, NetworkPathRoundTrips) {
    Handle alias = FromPath("\\\\srv\\share\\a.avi", -2);
    const Bytes form = Flatten(alias);
    // A network path carries bit 0x10 where a drive path carries 8, and its two leading
    // backslashes become colons after the usual first one, hence three in a row. The type -2
    // checks that a negative value survives the trip through four unsigned bytes.
    EXPECT_EQ(form, Header(1, 0x0011, 0xFFFFFFFE, 0, 19) + Text(":::srv:share:a.avi") + Bytes{0});
    int32_t result = -1;
    Handle back = Unflatten(form, &result);
    ASSERT_EQ(result, 0);
    char path[ef::kAliasPathSize];
    EXPECT_EQ(ef::InqAliasRecFullPath(back, path), 0);
    EXPECT_STREQ(path, "\\\\srv\\share\\a.avi");
    int32_t type = 0;
    EXPECT_EQ(ef::InqAliasRecType(back, &type), 0);
    EXPECT_EQ(type, -2);
    char name[256];
    EXPECT_EQ(ef::InqAliasRecName(back, name), 0);
    EXPECT_STREQ(name, "a.avi");
}

TEST_F(AliasTest, PathsInColonFormAndRefusedArguments) {
    Handle alias = nullptr;
    ASSERT_EQ(ef::NewAliasRecFromPath("Disk:Folder:Doc", ef::kColonSeparated, 7, &alias), 0);
    Keep(alias);
    // The record holds the backslash form whichever separator the path came with, so the name
    // lookup below has one separator to deal with.
    EXPECT_STREQ(Alias(alias).fullPath, "Disk\\Folder\\Doc");
    char name[256];
    EXPECT_EQ(ef::InqAliasRecName(alias, name), 0);
    EXPECT_STREQ(name, "Doc");
    // Starts as a non-null value so that the null check after the refused call proves the call
    // cleared it. The other tests of refusals prepare their out handle the same way.
    Handle other = reinterpret_cast<Handle>(&alias);
    EXPECT_EQ(ef::NewAliasRecFromPath("C:\\a", 2, 0, &other), 3);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(ef::NewAliasRecFromPath(nullptr, 1, 0, &other), 3);
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_NE(Message(0).find("FILE_NewAliasRecFromPath: invalid parameters."), std::string::npos);
    EXPECT_EQ(Reports()[0].code, 0x30098);
}

TEST_F(AliasTest, PathOverTheStoredLimitIsCutTo253WithOneWarning) {
    const std::string path = "C:\\" + std::string(297, 'p'); // 300 characters; the record keeps 259
    Handle alias = FromPath(path);
    // The cut happens in two stages: the record keeps 259 characters, and only flattening shortens
    // the path further and warns.
    EXPECT_EQ(std::strlen(Alias(alias).fullPath), 259u);
    const Bytes form = Flatten(alias);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].severity, 4);
    EXPECT_EQ(Reports()[0].code, 0x3004E);
    EXPECT_NE(Message(0).find("file path too long, may be missing when read."), std::string::npos);
    // The path length is a single byte, so the field can take at most 255: the leading colon, 253
    // characters and the zero byte. With the header that makes 269 bytes.
    ASSERT_EQ(form.size(), 14u + 255u);
    EXPECT_EQ(form[12], 255);
    EXPECT_EQ(form.back(), 0);
    int32_t result = -1;
    Handle back = Unflatten(form, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(std::string(Alias(back).fullPath), path.substr(0, 253));
}

// A flattened form the tests build by hand, with what unflattening it must give.
struct DamagedRow {
    const char* what;
    Bytes form;
    int32_t result;
    const char* message; // part of the one report; null: none
};

// Each row departs from a sound form in one respect. A version that is too new, or a relative flag
// without a path, gives 1; lengths that do not add up give 3. Flag 4 promises two trailing bytes,
// levels and offset. The path C:\a has 4 characters, so an offset of 4 would still be accepted and
// 5 is the first one refused.
std::vector<DamagedRow> DamagedRows() {
    const Bytes path = Text(":C::a") + Bytes{0}; // P = 6
    // Needed only for the row that cuts the header to 13 bytes, one short of a whole one.
    const Bytes header = Header(1, 1, 0, 0, 6);
    return {
        {"version 2", Header(2, 1, 0, 0, 6) + path, 1, "alias record too new."},
        {"version 127", Header(127, 1, 0, 0, 6) + path, 1, "alias record too new."},
        {"relative without path", Header(1, 0x0004, 0, 0, 0) + Bytes{1, 0}, 1,
         "relative aliases require full path."},
        {"header cut short", Bytes(header.begin(), header.begin() + 13), 3, "invalid parameter."},
        {"path length 0", Header(1, 1, 0, 0, 0), 3, "invalid parameter."},
        {"path length 1", Header(1, 1, 0, 0, 1) + Text(":"), 3, "invalid parameter."},
        {"path field without its zero byte", Header(1, 1, 0, 0, 6) + Text(":C::ab"), 3, "invalid parameter."},
        {"path longer than the form", Header(1, 1, 0, 0, 200) + path, 3, "invalid parameter."},
        {"platform data beyond the form", Header(1, 3, 0, 100, 6) + path + Bytes(10, 0xAB), 3,
         "invalid parameter."},
        {"platform length negative", Header(1, 3, 0, 0x80000000, 6) + path, 3, "invalid parameter."},
        {"relative bytes missing", Header(1, 5, 0, 0, 6) + path + Bytes{1}, 3, "invalid parameter."},
        {"offset past the path's end", Header(1, 5, 0, 0, 6) + path + Bytes{1, 5}, 3, "invalid parameter."},
    };
}

TEST_F(AliasTest, DamagedFormsAreRefusedBeforeAnythingIsMadeOrReadPastThem) {
    for (const DamagedRow& row : DamagedRows()) {
        SCOPED_TRACE(row.what);
        // The form is refused a second time through a handle at the end of each row, so old
        // reports must go before this row's single report is counted.
        ClearReports();
        const uint64_t before = MemoryInUse();
        // Exactly the form's bytes on the C++ heap: a read past them is the sanitizer's finding.
        const auto exact = std::make_unique<uint8_t[]>(row.form.size());
        std::memcpy(exact.get(), row.form.data(), row.form.size());
        Handle alias = reinterpret_cast<Handle>(this);
        EXPECT_EQ(ef::UnflattenAliasBytes(exact.get(), int64_t(row.form.size()), &alias), row.result);
        EXPECT_EQ(alias, nullptr);
        // Checked for every row, including those that claim more platform data than the form has:
        // the claimed length must not leave an allocation behind.
        EXPECT_EQ(MemoryInUse(), before);
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_NE(Message(0).find(row.message), std::string::npos) << Message(0);
        EXPECT_EQ(Reports()[0].code, 0x3004F);
        // Starts at 0, unlike the -1 used elsewhere, because each row expects a nonzero refusal
        // here and a result left untouched must not look like one.
        int32_t result = 0;
        EXPECT_EQ(Unflatten(row.form, &result), nullptr);
        EXPECT_EQ(result, row.result);
    }
}

// The version byte counts as signed, so 0xFF is older than 1 while 127 is newer. The leading colon
// is dropped, the drive bit makes the second character a colon, and reading stops at the first
// zero byte: the field :ab, 0, c, d yields ab.
TEST_F(AliasTest, SoundEdgesOfTheStoredForm) {
    struct Row {
        const char* what;
        Bytes form;
        const char* path;
        int16_t flags;
    };
    const Row rows[] = {
        {"version byte 0xFF reads as an older version", Header(0xFF, 9, 0, 0, 6) + Text(":C::a") + Bytes{0},
         "C:\\a", 1},
        {"empty path", Header(1, 1, 0, 0, 2) + Text(":") + Bytes{0}, "", 1},
        {"zero byte inside the field", Header(1, 1, 0, 0, 6) + Text(":ab") + Bytes{0, 'c', 'd'}, "ab", 1},
        {"relative at the path's end", Header(1, 13, 0, 0, 6) + Text(":C::a") + Bytes{0, 3, 4}, "C:\\a", 5},
        {"platform data of zero bytes", Header(1, 11, 0, 0, 6) + Text(":C::a") + Bytes{0}, "C:\\a", 3},
        {"drive bit and a one-character path", Header(1, 9, 0, 0, 3) + Text(":C") + Bytes{0}, "C:", 1},
        {"drive bit and a one-character path with bytes after its zero byte",
         Header(1, 9, 0, 0, 6) + Text(":C") + Bytes{0, 'x', 'y', 0}, "C:", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int32_t result = -1;
        Handle alias = Unflatten(row.form, &result);
        ASSERT_EQ(result, 0);
        EXPECT_STREQ(Alias(alias).fullPath, row.path);
        // The drive bit 8 never reaches the record, so the expected flags are the stored ones
        // without it: 9 becomes 1, 11 becomes 3 and 13 becomes 5.
        EXPECT_EQ(Alias(alias).flags, row.flags);
    }
    EXPECT_TRUE(Reports().empty());
}

// The other platform's alias data as its table lays it out, built here offset by offset.
Bytes PlatformData(const std::string& volume, const std::string& name, const std::string& colonPath,
                   bool folder) {
    const size_t L = colonPath.size();
    // The size is rounded up to an even number: 154 bytes before the path, the path, one padding
    // byte when L is odd, and four closing bytes. L = 16 gives 174 and L = 17 gives 176.
    const size_t S = L + 158 + (L % 2);
    // The block starts as zeros, so the lines below write only the bytes that differ from zero.
    // The padding byte and the last two bytes of the block stay zero this way.
    Bytes data(S, 0);
    const uint8_t mark[] = {0x45, 0x4B, 0x41, 0x46};
    std::memcpy(data.data(), mark, 4);
    data[4] = uint8_t(S >> 8);
    data[5] = uint8_t(S);
    data[7] = 2;
    data[9] = folder ? 1 : 0;
    // The length leaves out the colon although the copy below includes it: for C: the byte is 1
    // while two characters are stored. The name's length at 50 counts all its characters.
    data[10] = uint8_t(volume.size() - 1);
    std::memcpy(&data[11], volume.data(), volume.size());
    data[44] = data[45] = 0xFF;
    for (size_t i = 46; i < 50; ++i) data[i] = 0xFF;
    data[50] = uint8_t(name.size());
    std::memcpy(&data[51], name.data(), name.size());
    for (size_t i = 114; i < 118; ++i) data[i] = 0xFF;
    data[130] = data[131] = data[132] = data[133] = 0xFF;
    data[151] = 2;
    data[152] = uint8_t(L >> 8);
    data[153] = uint8_t(L);
    std::memcpy(&data[154], colonPath.data(), L);
    // The closing FF FF must start at an even offset, so the padding byte of an odd path is
    // skipped here just as it was counted in S.
    const size_t end = 154 + L + (L % 2);
    data[end] = data[end + 1] = 0xFF;
    return data;
}

TEST_F(AliasTest, PlatformAliasDataLaysOutItsFields) {
    struct Row {
        const char* path;
        bool folder;
        Bytes expected;
    };
    // A folder's path gains a trailing colon and its name stays empty. A network path loses its
    // server, and the share becomes the volume. The odd and even path lengths cover both cases of
    // the padding.
    const Row rows[] = {
        {"C:\\media\\clip.avi", false, PlatformData("C:", "clip.avi", "C:media:clip.avi", false)}, // even L
        {"C:\\media\\clip1.avi", false, PlatformData("C:", "clip1.avi", "C:media:clip1.avi", false)}, // odd L
        {"C:\\media", true, PlatformData("C:", "", "C:media:", true)},
        {"\\\\srv\\share\\f.avi", false, PlatformData("share:", "f.avi", "share:f.avi", false)},
        {ef::kPlaceholderAliasPath, false,
         PlatformData("dummy_volume_:", "filename_was_too_long", "dummy_volume_:filename_was_too_long",
                      false)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        Handle data = nullptr;
        ASSERT_EQ(ef::MakePlatformAliasData(row.path, row.folder, &data), 0);
        uint64_t size = 0;
        EXPECT_EQ(U_GetHandleSize(data, &size), 0);
        EXPECT_EQ(size, row.expected.size());
        EXPECT_EQ(HandleBytes(data, row.expected.size()), row.expected);
        U_FreeHandle(data);
    }
    // 45 4B 41 46 and S = L + 158 (+ 1 for odd L), read straight off the first rows.
    EXPECT_EQ(rows[0].expected.size(), 16u + 158u);
    EXPECT_EQ(rows[1].expected.size(), 17u + 159u);
}

TEST_F(AliasTest, PathsThePlatformAliasDataCannotHold) {
    struct Row {
        // A std::string, because some rows join their path from pieces and the row must own the
        // result for as long as the loop uses it.
        std::string path;
        bool folder;
        int32_t result;
        const char* message;
    };
    // Lengths beyond a limit give 10, and a path with no separator after its drive or server gives
    // 3. The first path has 3 + 256 = 259 characters, which a record can hold but the platform
    // data cannot.
    const Row rows[] = {
        {"C:\\" + std::string(256, 'n'), false, 10, "full path too long for alias."},
        {"C:", false, 3, "missing separator in full path."},
        {"\\\\server", false, 3, "missing separator in full path."},
        {"\\\\srv\\a_share_name_longer_than_27_chars\\f.avi", false, 10,
         "volume name \"a_share_name_longer_than_27_chars:\" too long"},
        {"C:\\" + std::string(32, 'c') + "\\f.avi", false, 10,
         "\"cccccccccccccccccccccccccccccccc\" too long for Mac"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        ClearReports();
        // Makes each row start as if nothing had been warned about yet, so its report does not
        // depend on the rows before it.
        ef::ResetAliasWarningsForTesting();
        Handle data = reinterpret_cast<Handle>(this);
        EXPECT_EQ(ef::MakePlatformAliasData(row.path.c_str(), row.folder, &data), row.result);
        EXPECT_EQ(data, nullptr);
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_NE(Message(0).find(row.message), std::string::npos) << Message(0);
        EXPECT_EQ(Reports()[0].code, 0x30061);
    }
    Handle data = nullptr;
    // A folder name of 31 characters is the longest accepted, one less than the 32 refused in the
    // last row above.
    EXPECT_EQ(ef::MakePlatformAliasData(("C:\\" + std::string(31, 'c') + "\\f.avi").c_str(), false, &data),
              0);
    U_FreeHandle(data);
}

TEST_F(AliasTest, TooLongVolumeGetsThePlaceholderDataWarnedOncePerProcess) {
    win32::DriveConfig share;
    share.hostFolder = folder_.string();
    ASSERT_TRUE(win32::MapShare(kLongShare, share));
    Touch("f.avi");
    Touch("g.avi");
    Handle first = nullptr;
    Handle second = nullptr;
    ASSERT_EQ(ef::NewAliasRec(Spec(std::string(kLongShare) + "\\f.avi"), nullptr, &first), 0);
    Keep(first);
    ASSERT_EQ(ef::NewAliasRec(Spec(std::string(kLongShare) + "\\g.avi"), nullptr, &second), 0);
    Keep(second);
    const Bytes placeholder =
        PlatformData("dummy_volume_:", "filename_was_too_long", "dummy_volume_:filename_was_too_long", false);
    for (Handle alias : {first, second}) {
        EXPECT_EQ(Alias(alias).flags, ef::kAliasHasPath | ef::kAliasHasPlatformData);
        ASSERT_NE(Alias(alias).platformData, nullptr);
        EXPECT_EQ(HandleBytes(Alias(alias).platformData, placeholder.size()), placeholder);
    }
    // Only the platform data is replaced; the record's own path stays whole, so the alias can
    // still lead to its file.
    EXPECT_EQ(std::string(Alias(second).fullPath), std::string(kLongShare) + "\\g.avi");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].severity, 4);
    EXPECT_NE(Message(0).find("Subsequent warnings will be suppressed."), std::string::npos);
    // A component too long later in the process is not warned about either.
    Touch("c_folder_name_longer_than_thirty_one/h.avi");
    Handle third = nullptr;
    ASSERT_EQ(ef::NewAliasRec(Spec("T:\\c_folder_name_longer_than_thirty_one\\h.avi"), nullptr, &third), 0);
    Keep(third);
    EXPECT_EQ(HandleBytes(Alias(third).platformData, placeholder.size()), placeholder);
    // The folder name has 36 characters, so it gets the placeholder as well, but the one warning
    // already given covers both kinds of excess.
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(AliasTest, MediaMovedWithTheDocumentIsFoundByTheRelativeDescription) {
    Touch("proj/doc.prj");
    Touch("proj/media/clip.avi");
    Handle alias = nullptr;
    ASSERT_EQ(ef::NewAliasRec(Spec("T:\\proj\\media\\clip.avi"), Spec("T:\\proj\\doc.prj"), &alias), 0);
    Keep(alias);
    EXPECT_EQ(Alias(alias).flags, 7);
    EXPECT_STREQ(Alias(alias).fullPath, "T:\\proj\\media\\clip.avi");
    // Going up one level from the document's path leaves T:\proj\, which is 8 characters long.
    // Offset 8 into the stored path is therefore where the part to append begins.
    EXPECT_EQ(Alias(alias).levels, 1);
    EXPECT_EQ(Alias(alias).offset, 8); // media\clip.avi
    const Bytes platform = PlatformData("T:", "clip.avi", "T:proj:media:clip.avi", false);
    EXPECT_EQ(HandleBytes(Alias(alias).platformData, platform.size()), platform);
    const Bytes form = Flatten(alias);
    // The path has 22 characters, so its field is 24 bytes with the colon and the zero byte. The
    // flags are the record's 7 plus the drive bit 8.
    EXPECT_EQ(Bytes(form.begin(), form.begin() + 14), Header(1, 0x000F, 0, uint32_t(platform.size()), 24));
    // Levels and offset are the last two bytes of the form, after the platform data. The extra
    // parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(Bytes(form.end() - 2, form.end()), (Bytes{1, 8}));

    // Nothing moved yet.
    EXPECT_EQ(Resolved("T:\\proj\\doc.prj", alias), "1 T:\\proj\\media\\clip.avi");
    // The document and its media moved together; the stored path leads nowhere now.
    std::filesystem::create_directories(folder_ / "elsewhere");
    std::filesystem::rename(folder_ / "proj", folder_ / "elsewhere" / "moved");
    // One level up from the moved document gives T:\elsewhere\moved\, and adding media\clip.avi
    // from offset 8 finds the file although T:\proj is gone.
    EXPECT_EQ(Resolved("T:\\elsewhere\\moved\\doc.prj", alias), "3 T:\\elsewhere\\moved\\media\\clip.avi");
    // Moved together to another disk.
    std::filesystem::create_directories(folder_ / "disk2");
    // Copied rather than renamed, because the steps at the end of the test still use the tree
    // under elsewhere.
    std::filesystem::copy(folder_ / "elsewhere", folder_ / "disk2", std::filesystem::copy_options::recursive);
    win32::DriveConfig disk;
    disk.hostFolder = (folder_ / "disk2").string();
    ASSERT_TRUE(win32::MapDrive('U', disk));
    EXPECT_EQ(Resolved("U:\\moved\\doc.prj", alias), "3 U:\\moved\\media\\clip.avi");
    Handle out = nullptr;
    int32_t result = -1;
    // Without a referring document only the stored path is tried.
    EXPECT_EQ(ef::ResolveAliasRec(nullptr, alias, 0, &out, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(Reports().empty());

    // The media deleted: quietly nothing, or 784 when asked to report.
    std::filesystem::remove(folder_ / "elsewhere" / "moved" / "media" / "clip.avi");
    EXPECT_EQ(ef::ResolveAliasRec(Spec("T:\\elsewhere\\moved\\doc.prj"), alias, 0, &out, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Reports().empty());
    // The only change from the call before is the option 4, which turns a silent failure into
    // status 784 with a report. The result and the out handle are the same in both cases.
    EXPECT_EQ(ef::ResolveAliasRec(Spec("T:\\elsewhere\\moved\\doc.prj"), alias, 4, &out, &result), 784);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Message(0), "unable to resolve file alias.");
    EXPECT_EQ(Reports()[0].code, 0x3004B);
}

TEST_F(AliasTest, StoredRelativeDescriptionsThatLeadNowhereFallBackToTheStoredPath) {
    Touch("a/b/doc.prj");
    Touch("a/clip.avi");
    // Levels deeper than the referring path, an offset at the path's end: the relative attempt
    // finds nothing and reads nothing outside the record; the stored path still answers.
    const Bytes path = Text(":T::a:clip.avi") + Bytes{0}; // P = 15, the path 13 characters
    struct Row {
        uint8_t levels;
        uint8_t offset;
    };
    // The referring path has far fewer than 9 folders to go up. Offset 13 equals the path's
    // length, which unflattening accepts, and leaves nothing to append.
    for (const Row& row : {Row{9, 0}, Row{200, 13}}) {
        SCOPED_TRACE(int(row.levels));
        int32_t made = -1;
        Handle alias = Unflatten(Header(1, 0x000D, 0, 0, 15) + path + Bytes{row.levels, row.offset}, &made);
        ASSERT_EQ(made, 0);
        Handle out = nullptr;
        int32_t result = -1;
        // Option 4 would report a failed resolution, so the empty report list at the end shows
        // that a useless relative description alone does not count as a failure.
        EXPECT_EQ(ef::ResolveAliasRec(Spec("T:\\a\\b\\doc.prj"), alias, 4, &out, &result), 0);
        EXPECT_EQ(result, 1);
        ASSERT_NE(out, nullptr);
        made_.push_back(out);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AliasTest, RelativeDescriptionThatDoesNotFitItsBytesIsLeftOut) {
    // An offset of 257: as a byte it would be 1 and lead to another path.
    const std::string directory(253, 'd');
    Touch(directory + "/r");
    Touch(directory + "/a");
    const std::string base = "T:\\" + directory + "\\";
    Handle alias = nullptr;
    ASSERT_EQ(ef::NewAliasRec(Spec(base + "a"), Spec(base + "r"), &alias), 0);
    Keep(alias);
    int32_t levels = 0;
    int32_t offset = 0;
    int32_t same = 0;
    // Confirms that the true offset really is past 255. Without this the missing relative bit
    // below could have some other cause.
    ASSERT_EQ(ef::CompareRelativePaths(base.c_str(), Alias(alias).fullPath, &same, &levels, &offset), 0);
    ASSERT_EQ(offset, 257);
    EXPECT_EQ(Alias(alias).flags, ef::kAliasHasPath | ef::kAliasHasPlatformData);
    const Bytes form = Flatten(alias);
    // The size is exactly header, path field and platform data, with the platform length read
    // highest byte first. Two bytes more would mean that levels and offset had been written after
    // all.
    EXPECT_EQ(form.size(), 14u + form[12] + ((form[8] << 24) | (form[9] << 16) | (form[10] << 8) | form[11]));
    Handle out = nullptr;
    int32_t result = -1;
    EXPECT_EQ(ef::ResolveAliasRec(Spec(base + "r"), alias, 4, &out, &result), 0);
    EXPECT_EQ(result, 1);
    ASSERT_NE(out, nullptr);
    made_.push_back(out);
}

TEST_F(AliasTest, RecordsWrittenToAFileReadBack) {
    Touch("doc.prj");
    Handle file = Spec("T:\\doc.prj");
    OpenFork(file, 3);
    Handle alias = FromPath("C:\\media\\clip.avi");
    int32_t written = 0;
    ASSERT_EQ(ef::WriteAliasRec(file, alias, &written), 0);
    EXPECT_EQ(written, 33);
    // The count is optional. This second record follows directly after the first, so the file
    // holds 66 bytes.
    ASSERT_EQ(ef::WriteAliasRec(file, alias, nullptr), 0);
    // Writing left the position at the end, so it goes back to the start before the records are
    // read.
    ASSERT_EQ(SetFPos(Reference(file), 1, 0), 0);
    for (int i = 0; i < 2; ++i) {
        Handle back = nullptr;
        ASSERT_EQ(ef::ReadAliasRec(file, &back), 0);
        Keep(back);
        EXPECT_STREQ(Alias(back).fullPath, "C:\\media\\clip.avi");
        int32_t position = 0;
        EXPECT_EQ(GetFPos(Reference(file), &position), 0);
        // Each read must stop exactly at its record's end, at 33 and then 66, or the next header
        // would be read from the wrong place.
        EXPECT_EQ(position, 33 * (i + 1));
    }
    Handle none = nullptr;
    EXPECT_EQ(ef::ReadAliasRec(file, &none), 3); // nothing left
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Reports().size(), 1u);
    std::ifstream stored(folder_ / "doc.prj", std::ios::binary);
    const Bytes bytes = streamrest::ReadRest(stored);
    const Bytes one = Header(1, 0x0009, 0x41564920, 0, 19) + Text(":C::media:clip.avi") + Bytes{0};
    EXPECT_EQ(bytes, one + one);
}

TEST_F(AliasTest, DamagedRecordsInAFileAreRefusedBeforeReadingPastThem) {
    struct Row {
        const char* what;
        Bytes bytes;
        int32_t result;
        int32_t position; // where the file's position stays
    };
    const Bytes path = Text(":C::a") + Bytes{0};
    // The header is read on its own and then checked, so a refusal after a whole header leaves the
    // position at 14. With only 10 bytes in the file the position stays at 0.
    const Row rows[] = {
        {"platform data past the end of the file", Header(1, 3, 0, 1000, 6) + path + Bytes(20, 7), 3, 14},
        {"path past the end of the file", Header(1, 1, 0, 0, 40) + path, 3, 14},
        {"relative bytes past the end", Header(1, 5, 0, 0, 6) + path + Bytes{1}, 3, 14},
        {"version 2", Header(2, 1, 0, 0, 6) + path, 1, 14},
        {"a header cut short", Bytes(10, 1), 3, 0},
        {"a form the record refuses", Header(1, 1, 0, 0, 0) + Bytes(4, 9), 3, 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            // The inner block closes the stream, so the bytes are in the file before it is opened
            // through the File Manager.
            std::ofstream out(folder_ / "damaged.prj", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(row.bytes.data()), std::streamsize(row.bytes.size()));
        }
        Handle file = Spec("T:\\damaged.prj");
        OpenFork(file, 1);
        // Taken after the file record is made and its fork opened, so that only memory used by the
        // read itself can make a difference.
        const uint64_t before = MemoryInUse();
        Handle alias = reinterpret_cast<Handle>(this);
        EXPECT_EQ(ef::ReadAliasRec(file, &alias), row.result);
        EXPECT_EQ(alias, nullptr);
        EXPECT_EQ(MemoryInUse(), before);
        int32_t position = -1;
        EXPECT_EQ(GetFPos(Reference(file), &position), 0);
        EXPECT_EQ(position, row.position);
        auto* record = reinterpret_cast<FILEp_SpecRec*>(*file);
        FSClose(record->dataRef);
        // The fork is closed in every row because the next one rewrites the same file. Clearing
        // the flag keeps TearDown from closing this reference a second time.
        record->dataOpen = 0;
    }
}

TEST_F(AliasTest, ClosedFilesAndDisposedRecords) {
    Touch("doc.prj");
    Handle file = Spec("T:\\doc.prj");
    Handle alias = nullptr;
    // This alias is not given to Keep, because the test disposes of it itself and goes on using
    // the stale handle on purpose.
    ASSERT_EQ(ef::NewAliasRecFromPath("C:\\a.avi", 1, 5, &alias), 0);
    EXPECT_EQ(ef::WriteAliasRec(file, alias, nullptr), 783);
    Handle back = nullptr;
    EXPECT_EQ(ef::ReadAliasRec(file, &back), 783);
    EXPECT_EQ(ef::DisposeAliasRec(alias), 0);
    // A disposed handle is recognized and answered with 2, and so are the calls below that receive
    // it. Their outputs are still set to a neutral value: type -1, an empty path, a null handle or
    // result 0.
    EXPECT_EQ(ef::DisposeAliasRec(alias), 2);
    int32_t type = 0;
    EXPECT_EQ(ef::InqAliasRecType(alias, &type), 2);
    EXPECT_EQ(type, -1);
    char path[260] = "kept";
    EXPECT_EQ(ef::InqAliasRecFullPath(alias, path), 2);
    EXPECT_STREQ(path, "");
    char name[256];
    EXPECT_EQ(ef::InqAliasRecName(nullptr, name), 2);
    Handle flat = nullptr;
    EXPECT_EQ(ef::FlattenAliasRec(alias, &flat, nullptr), 2);
    EXPECT_EQ(flat, nullptr);
    Handle out = nullptr;
    int32_t result = -1;
    EXPECT_EQ(ef::ResolveAliasRec(nullptr, alias, 0, &out, &result), 2);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ef::NewAliasRec(nullptr, nullptr, &out), 2);
    EXPECT_EQ(out, nullptr);
}

TEST_F(AliasTest, DesktopAliasFilesDoNotExistHere) {
    Touch("doc.prj");
    Handle file = Spec("T:\\doc.prj");
    // Both flags start at 1, so reading 0 afterwards shows that the call set them.
    Boolean was = 1;
    Boolean changed = 1;
    EXPECT_EQ(ef::ResolveFinderAlias(0, file, &was, &changed), 0);
    EXPECT_EQ(was, 0);
    EXPECT_EQ(changed, 0);
    OpenFork(file, 1);
    // The same file that gave 0 while closed is refused once its fork is open. The null last
    // argument is accepted, as that output is optional.
    EXPECT_EQ(ef::ResolveFinderAlias(0, file, &was, nullptr), 782);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Message(0), "cannot try to resolve an alias which is an open file.");
    EXPECT_EQ(ef::ResolveFinderAlias(0, nullptr, nullptr, nullptr), 2);
}

} // namespace
