// Tests of names and paths as text: one table per function, double-byte text of code page 932, and
// iconv as the judge of every name made from random double-byte text.
#include "FileTestSupport.h"

#include "foundation/file/FileNames.h"
#include "foundation/file/FileSpecs.h"

#include "outside/win32/CodePages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using filetest::FileTest;
namespace ef = elvast::file;

// Code page 932 bytes: "so" in katakana and "table" (both end in the trail byte 0x5C), "no".
constexpr const char* kSo = "\x83\x5C";
constexpr const char* kHyou = "\x95\x5C";
constexpr const char* kNo = "\x82\xCC";

struct NameRow {
    const char* path;
    int32_t style;
    int32_t size;
    const char* name;
};

TEST_F(FileTest, NameFromPathTakesTheLastComponent) {
    const NameRow rows[] = {
        {"C:\\dir\\file.txt", 1, 260, "file.txt"},
        {"C:\\dir\\", 1, 260, "dir"},
        {"Disk:Folder:Doc", 0, 260, "Doc"},
        {"Disk:Folder:", 0, 260, "Folder"},
        {"plain.txt", 1, 260, "plain.txt"},
        {"C:\\dir\\file.txt", 0, 260, "\\dir\\file.txt"}, // colon style: the colon after C
        {"C:\\dir\\file.txt", 1, 5, "file"},
        {"\\", 1, 260, ""},
    };
    for (const NameRow& row : rows) {
        char out[260] = "unchanged";
        EXPECT_EQ(ef::NameFromPath(row.path, row.style, row.size, out), 0) << row.path;
        EXPECT_STREQ(out, row.name) << row.path;
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FileTest, NameFromPathRefusesBadParameters) {
    char out[16] = "kept";
    EXPECT_EQ(ef::NameFromPath("a\\b", 2, 16, out), 3);
    EXPECT_EQ(ef::NameFromPath(nullptr, 1, 16, out), 3);
    EXPECT_EQ(ef::NameFromPath("a\\b", 1, 0, out), 3);
    EXPECT_EQ(ef::NameFromPath("a\\b", 1, 16, nullptr), 3);
    EXPECT_STREQ(out, "kept");
    ASSERT_EQ(Reports().size(), 4u);
    EXPECT_NE(Reports()[0].text.find("FILE_NameFromPath: invalid parameters."), std::string::npos)
        << Reports()[0].text;
    EXPECT_EQ(Reports()[0].code, 0);
    EXPECT_EQ(Reports()[0].severity, 8);
}

TEST_F(FileTest, NameFromPathReadsOnly259CharactersOfALongPath) {
    std::string path = "C:\\" + std::string(250, 'd') + "\\" + std::string(40, 'n');
    char out[260];
    EXPECT_EQ(ef::NameFromPath(path.c_str(), 1, sizeof out, out), 0);
    EXPECT_EQ(std::string(out), std::string(259 - 254, 'n'));
}

TEST_F(FileTest, NameFromPathSkipsTrailBytesThatLookLikeSeparators) {
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    const std::string dir = std::string("C:\\") + kHyou;
    const std::string path = dir + "\\" + kSo;
    char out[260];
    EXPECT_EQ(ef::NameFromPath(path.c_str(), 1, sizeof out, out), 0);
    EXPECT_EQ(std::string(out), kSo);
    // A path ending in a double-byte character whose trail byte is 0x5C keeps that character.
    EXPECT_EQ(ef::NameFromPath(dir.c_str(), 1, sizeof out, out), 0);
    EXPECT_EQ(std::string(out), kHyou);
    // Truncation keeps double-byte characters whole: room for 2 bytes holds one byte of text.
    const std::string name = std::string("C:\\a") + kNo;
    EXPECT_EQ(ef::NameFromPath((std::string("C:\\") + kNo + "b").c_str(), 1, 2, out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ef::NameFromPath(name.c_str(), 1, 3, out), 0);
    EXPECT_STREQ(out, "a");
}

struct CleanRow {
    const char* name;
    bool portable;
    const char* clean;
};

TEST_F(FileTest, CleaningReplacesUnsafeCharactersAndALeadingStop) {
    const std::string forty(40, 'x');
    const std::string threeHundred(300, 'y');
    const CleanRow rows[] = {
        {".hidden: file", false, "_hidden- file"},
        {"a:b", false, "a-b"},
        {"a\\b/c*d?e\"f<g>h|i", true, "a-b-c-d-e-f-g-h-i"},
        {"a.b.c", false, "a.b.c"},
        {"..", false, "_."},
        {"", false, ""},
        {forty.c_str(), true, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {forty.c_str(), false, forty.c_str()},
    };
    for (const CleanRow& row : rows) {
        char name[512];
        std::strcpy(name, row.name);
        EXPECT_EQ(row.portable ? ef::CleanFilenameXplat(name) : ef::CleanFilename(name), 0) << row.name;
        EXPECT_STREQ(name, row.clean) << row.name;
    }
    char name[512];
    std::strcpy(name, threeHundred.c_str());
    EXPECT_EQ(ef::CleanFilename(name), 0);
    EXPECT_EQ(std::strlen(name), 255u);
    EXPECT_EQ(ef::CleanFilename(nullptr), 0);
}

TEST_F(FileTest, CleaningLeavesTrailBytesAndCutsDoubleByteCharactersWhole) {
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    char name[64];
    std::snprintf(name, sizeof name, "%s|%s", kSo, kHyou);
    EXPECT_EQ(ef::CleanFilename(name), 0);
    EXPECT_EQ(std::string(name), std::string(kSo) + "-" + kHyou);
    // 30 single bytes and a double-byte character: the portable cut at 31 drops the whole character.
    std::string text = std::string(30, 'a') + kNo;
    std::strcpy(name, text.c_str());
    EXPECT_EQ(ef::CleanFilenameXplat(name), 0);
    EXPECT_EQ(std::string(name), std::string(30, 'a'));
}

TEST_F(FileTest, ExtensionIsTheTextFromTheLastStopInLowerCase) {
    const struct {
        const char* name;
        const char* ext;
        int32_t length;
    } rows[] = {
        {"Movie.AVI", ".avi", 4},       {"README", "", 0},     {"a.b.c", ".c", 2},
        {"dir.x\\name", ".x\\name", 7}, {"trailing.", ".", 1},
    };
    for (const auto& row : rows) {
        char ext[256] = "stale";
        int32_t length = -1;
        EXPECT_EQ(ef::ExtFromName(row.name, ext, &length), 0) << row.name;
        EXPECT_STREQ(ext, row.ext) << row.name;
        EXPECT_EQ(length, row.length) << row.name;
    }
    char ext[256];
    EXPECT_EQ(ef::ExtFromName("x.TXT", ext, nullptr), 0);
    EXPECT_STREQ(ext, ".txt");
}

TEST_F(FileTest, ExtensionOfAFileRecordComesFromItsName) {
    uint8_t name[] = "\x09Movie.MOV";
    FILEp_FlatLoc location{};
    location.kind = kFILELocDirAndName;
    location.name = name;
    Handle spec = nullptr;
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    char ext[256];
    int32_t length = 0;
    EXPECT_EQ(ef::InqExtension(spec, ext, &length), 0);
    EXPECT_STREQ(ext, ".mov");
    EXPECT_EQ(length, 4);
    ASSERT_EQ(ef::Dispose(spec), 0);
    std::strcpy(ext, "stale");
    EXPECT_EQ(ef::InqExtension(spec, ext, &length), 2); // disposed
    EXPECT_STREQ(ext, "");
    EXPECT_EQ(length, 0);
}

TEST_F(FileTest, VolumeNameOfAFullPath) {
    const struct {
        const char* path;
        const char* volume;
    } rows[] = {
        {"C:\\dir", "C:"},
        {"c:", "c:"},
        {"\\\\server\\share\\dir", "\\\\server\\share"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\srv", ""},
        {"relative\\path", ""},
        {"", ""},
        {"\\dir", ""},
    };
    for (const auto& row : rows) {
        char out[64] = "stale";
        EXPECT_EQ(ef::GetVolumeNameFromFullPath(row.path, out), 0) << row.path;
        EXPECT_STREQ(out, row.volume) << row.path;
    }
    // Only the first 63 characters count: a share name past them is cut.
    const std::string longShare = "\\\\server\\" + std::string(100, 's') + "\\x";
    char out[64];
    EXPECT_EQ(ef::GetVolumeNameFromFullPath(longShare.c_str(), out), 0);
    EXPECT_EQ(std::string(out), longShare.substr(0, 63));
}

struct RelativeRow {
    const char* base;
    const char* target;
    int32_t same;
    int32_t levels;
    int32_t offset;
    const char* baseFile; // a file in the base directory, to resolve back from
};

TEST_F(FileTest, RelativePathsCompareAndResolveBack) {
    const RelativeRow rows[] = {
        {"c:\\proj\\sub\\", "c:\\proj\\media\\clip.avi", 1, 2, 8, "c:\\proj\\sub\\project.prj"},
        {"C:\\Proj\\", "c:\\proj\\clip.avi", 1, 1, 8, "C:\\Proj\\project.prj"},
        {"c:\\a\\b\\c\\", "c:\\x\\y.avi", 1, 4, 3, "c:\\a\\b\\c\\p.prj"},
        {"\\\\srv\\share\\p\\", "\\\\srv\\share\\m\\c.avi", 1, 2, 12, "\\\\srv\\share\\p\\x.prj"},
        {"c:\\a\\", "d:\\b", 0, 0, 0, nullptr},
        {"c:\\a\\", "", 0, 0, 0, nullptr},
    };
    for (const RelativeRow& row : rows) {
        int32_t same = -1, levels = -1, offset = -1;
        EXPECT_EQ(ef::CompareRelativePaths(row.base, row.target, &same, &levels, &offset), 0) << row.base;
        EXPECT_EQ(same, row.same) << row.base;
        EXPECT_EQ(levels, row.levels) << row.base;
        EXPECT_EQ(offset, row.offset) << row.base;
        if (row.baseFile == nullptr) continue;
        char back[260];
        EXPECT_EQ(ef::ResolveRelativePaths(row.baseFile, row.target, levels, offset, back), 0);
        char lowered[260];
        std::strcpy(lowered, back);
        for (char* c = lowered; *c != '\0'; ++c) *c = static_cast<char>(std::tolower(*c));
        EXPECT_STREQ(lowered, row.target) << row.base;
    }
}

TEST_F(FileTest, ResolvingGivesEmptyTextWhenThePathRunsOut) {
    char out[260] = "stale";
    EXPECT_EQ(ef::ResolveRelativePaths("c:\\proj\\sub\\project.prj", "media\\clip.avi", 2, 0, out), 0);
    EXPECT_STREQ(out, "c:\\proj\\media\\clip.avi");
    EXPECT_EQ(ef::ResolveRelativePaths("c:\\p.prj", "x.avi", 2, 0, out), 0);
    EXPECT_STREQ(out, ""); // a backslash is missing on the way
    EXPECT_EQ(ef::ResolveRelativePaths("proj\\p.prj", "x.avi", 1, 0, out), 0);
    EXPECT_STREQ(out, ""); // no volume left
    EXPECT_EQ(ef::ResolveRelativePaths("c:\\proj\\p.prj", "x.avi", 1, 6, out), 3);
    EXPECT_STREQ(out, ""); // an offset past the relative text is never read
    const std::string longRelative(300, 'r');
    EXPECT_EQ(ef::ResolveRelativePaths("c:\\proj\\p.prj", longRelative.c_str(), 1, 0, out), 0);
    EXPECT_EQ(std::strlen(out), 259u);
}

TEST_F(FileTest, RelativePathsIgnoreTrailBytesThatLookLikeBackslashes) {
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    // Directories named "so" and "sox": the shared start ends inside the double-byte character.
    const std::string base = std::string("c:\\") + kSo + "\\";
    const std::string target = std::string("c:\\") + kSo + "x\\clip.avi";
    int32_t same = 0, levels = 0, offset = 0;
    EXPECT_EQ(ef::CompareRelativePaths(base.c_str(), target.c_str(), &same, &levels, &offset), 0);
    EXPECT_EQ(same, 1);
    EXPECT_EQ(offset, 3); // after c:\, not after the trail byte 0x5C
    EXPECT_EQ(levels, 2);
    char back[260];
    EXPECT_EQ(ef::ResolveRelativePaths((base + "p.prj").c_str(), target.c_str(), levels, offset, back), 0);
    EXPECT_EQ(std::string(back), target);
}

// Random text of code page 932: hiragana, katakana (with the 0x5C trail byte of "so"), kanji ending
// in 0x5C, letters and the characters cleaning replaces.
std::string RandomDoubleByteText(std::mt19937& random, size_t characters) {
    static const char16_t pool[] = {u'\u3042', u'\u3093', u'\u30BD', u'\u8868', u'\u80FD', u'\u4E88',
                                    u'\u30A2', u'\u6F22', u'\u5B57', u'a',      u'Z',      u'.',
                                    u'\\',     u':',      u'|',      u'*',      u' ',      u'_'};
    std::uniform_int_distribution<size_t> pick(0, sizeof pool / sizeof pool[0] - 1);
    std::u16string wide;
    for (size_t i = 0; i < characters; ++i) wide.push_back(pool[pick(random)]);
    char bytes[1024];
    const int32_t length =
        win32::WideCharToMultiByte(932, wide.data(), static_cast<int32_t>(wide.size()), bytes, sizeof bytes);
    return std::string(bytes, static_cast<size_t>(length));
}

TEST_F(FileTest, IconvAcceptsEveryNameMadeFromRandomDoubleByteText) {
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    std::mt19937 random(20261220);
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        const std::string text = RandomDoubleByteText(random, 1 + static_cast<size_t>(i % 90));
        char out[260];
        const std::string path = "C:\\" + text;
        ASSERT_EQ(ef::NameFromPath(path.c_str(), 1, 1 + i % 40, out), 0);
        names.emplace_back(out);
        char clean[1024];
        std::strcpy(clean, text.c_str());
        ASSERT_EQ(ef::CleanFilenameXplat(clean), 0);
        EXPECT_LE(std::strlen(clean), 31u);
        names.emplace_back(clean);
    }
    std::string folder = (std::filesystem::temp_directory_path() / "corvane-file-names-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::filesystem::path list = std::filesystem::path(folder) / "names.txt";
    {
        std::ofstream file(list, std::ios::binary);
        for (const std::string& name : names) file << name << '\n';
    }
    const std::string command = "iconv -f CP932 -t UTF-8 '" + list.string() + "' > /dev/null";
    const int status = std::system(command.c_str());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(status, 0) << "iconv refused a name (or is missing)";
}

} // namespace
