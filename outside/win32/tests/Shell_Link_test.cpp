// Tests of the shell link stand-in: the .lnk format, the link object, resolution, an outside reader.
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/shell/ShellLink.h"
#include "outside/win32/shell/ShellLinkFormat.h"
#include "outside/win32/tests/Files_TestDrive.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace win32::filetest {
namespace {

using ShellLinkObject = TestDrive;

// The bytes of the header fields that the format fixes: HeaderSize 0x4C and the link CLSID
// 00021401-0000-0000-C000-000000000046 (Data1..3 little-endian, Data4 as bytes).
constexpr uint8_t kHeaderStart[] = {0x4C, 0x00, 0x00, 0x00, 0x01, 0x14, 0x02, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

TEST(ShellLinkFormat, EncodesHeaderLinkInfoAndName) {
    ShellLinkData link;
    link.fileAttributes = 0x20;
    link.creationTime = 0x0102030405060708;
    link.fileSize = 0x1234;
    link.hasLocalPath = true;
    link.driveType = 3;
    link.driveSerialNumber = 0xA1B2C3D4;
    link.volumeLabel = "VOL";
    link.localBasePath = "C:\\a.txt";
    link.name = u"Shortcut file";
    const std::vector<uint8_t> bytes = EncodeShellLink(link);

    std::vector<uint8_t> expected(std::begin(kHeaderStart), std::end(kHeaderStart));
    Put32(expected, 0x86);       // LinkFlags: HasLinkInfo, HasName, IsUnicode
    Put32(expected, 0x20);       // FileAttributes
    Put32(expected, 0x05060708); // CreationTime
    Put32(expected, 0x01020304);
    for (int i = 0; i < 4; ++i) Put32(expected, 0); // AccessTime, WriteTime
    Put32(expected, 0x1234);                        // FileSize
    Put32(expected, 0);                             // IconIndex
    Put32(expected, 1);                             // ShowCommand SW_SHOWNORMAL
    for (int i = 0; i < 3; ++i) Put32(expected, 0); // HotKey, Reserved1, Reserved2, Reserved3
    // LinkInfo: header of 0x1C bytes, VolumeID of 0x10 + "VOL\0", "C:\a.txt\0", empty suffix.
    Put32(expected, 0x1C + 0x14 + 9 + 1); // LinkInfoSize
    Put32(expected, 0x1C);                // LinkInfoHeaderSize
    Put32(expected, 0x1);                 // VolumeIDAndLocalBasePath
    Put32(expected, 0x1C);                // VolumeIDOffset
    Put32(expected, 0x30);                // LocalBasePathOffset
    Put32(expected, 0);                   // CommonNetworkRelativeLinkOffset
    Put32(expected, 0x39);                // CommonPathSuffixOffset
    Put32(expected, 0x14);                // VolumeIDSize
    Put32(expected, 3);                   // DriveType DRIVE_FIXED
    Put32(expected, 0xA1B2C3D4);          // DriveSerialNumber
    Put32(expected, 0x10);                // VolumeLabelOffset
    for (const char c : std::string("VOL\0C:\\a.txt\0\0", 14)) expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(13); // NAME_STRING: CountCharacters, then UTF-16LE
    expected.push_back(0);
    for (const char c : std::string("Shortcut file")) {
        expected.push_back(static_cast<uint8_t>(c));
        expected.push_back(0);
    }
    Put32(expected, 0); // TerminalBlock
    EXPECT_EQ(bytes, expected);

    ShellLinkData decoded;
    ASSERT_TRUE(DecodeShellLink(bytes.data(), bytes.size(), &decoded));
    EXPECT_EQ(decoded.linkFlags, 0x86u);
    EXPECT_EQ(decoded.localBasePath, "C:\\a.txt");
    EXPECT_EQ(decoded.volumeLabel, "VOL");
    EXPECT_EQ(decoded.driveSerialNumber, 0xA1B2C3D4u);
    EXPECT_EQ(decoded.creationTime, 0x0102030405060708u);
    EXPECT_EQ(decoded.name, u"Shortcut file");
}

// A link as another writer makes it: a target ID list, LinkInfo with a path suffix and a
// Unicode base path, 8-bit string data.
std::vector<uint8_t> ForeignLink() {
    std::vector<uint8_t> bytes(std::begin(kHeaderStart), std::end(kHeaderStart));
    Put32(bytes, 0x1 | 0x2 | 0x4 | 0x10); // ID list, LinkInfo, name, working folder; 8-bit strings
    for (int i = 0; i < 13; ++i) Put32(bytes, 0);
    bytes[60] = 1;                                                             // ShowCommand
    const uint8_t idList[] = {0x06, 0x00, 0x04, 0x00, 0xAA, 0xBB, 0x00, 0x00}; // size 6: one item, terminator
    bytes.insert(bytes.end(), std::begin(idList), std::end(idList));
    std::vector<uint8_t> info;
    Put32(info, 0);    // LinkInfoSize, patched below
    Put32(info, 0x24); // header with the Unicode offsets
    Put32(info, 0x1);
    Put32(info, 0x24); // VolumeIDOffset
    Put32(info, 0x35); // LocalBasePathOffset
    Put32(info, 0);
    Put32(info, 0x3C); // CommonPathSuffixOffset
    Put32(info, 0x40); // LocalBasePathOffsetUnicode
    Put32(info, 0);
    Put32(info, 0x11); // VolumeID: size, type, serial, label offset, "\0"
    Put32(info, 2);
    Put32(info, 7);
    Put32(info, 0x10);
    info.push_back(0);
    for (const char c : std::string("D:\\dir\0x.y\0", 11)) info.push_back(static_cast<uint8_t>(c));
    for (const char16_t c : std::u16string(u"D:\\dir\\x.y\0", 11)) {
        info.push_back(static_cast<uint8_t>(c));
        info.push_back(static_cast<uint8_t>(c >> 8));
    }
    const uint32_t infoSize = static_cast<uint32_t>(info.size());
    for (int i = 0; i < 4; ++i) info[i] = static_cast<uint8_t>(infoSize >> (8 * i));
    bytes.insert(bytes.end(), info.begin(), info.end());
    for (const std::string text : {"note", "D:\\dir"}) {
        bytes.push_back(static_cast<uint8_t>(text.size()));
        bytes.push_back(0);
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    Put32(bytes, 0);
    return bytes;
}

TEST(ShellLinkFormat, DecodesLinksOfOtherWriters) {
    const std::vector<uint8_t> bytes = ForeignLink();
    ShellLinkData link;
    ASSERT_TRUE(DecodeShellLink(bytes.data(), bytes.size(), &link));
    EXPECT_EQ(link.targetIdList, (std::vector<uint8_t>{0x04, 0x00, 0xAA, 0xBB, 0x00, 0x00}));
    EXPECT_TRUE(link.hasLocalPath);
    EXPECT_EQ(link.driveType, 2u);
    EXPECT_EQ(link.driveSerialNumber, 7u);
    EXPECT_EQ(link.localBasePath, "D:\\dirx.y"); // base path and suffix, joined as written
    EXPECT_EQ(link.localBasePathUnicode, u"D:\\dir\\x.y");
    EXPECT_EQ(link.name, u"note");
    EXPECT_EQ(link.workingDir, u"D:\\dir");
    EXPECT_FALSE(link.arguments);
}

TEST(ShellLinkFormat, MalformedBytesAreRefused) {
    const std::vector<uint8_t> good = ForeignLink();
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Row> rows;
    rows.push_back({"empty", {}});
    rows.push_back({"cut header", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
    std::vector<uint8_t> badClsid = good;
    badClsid[5] ^= 0xFF;
    rows.push_back({"other class", badClsid});
    std::vector<uint8_t> bigList = good;
    bigList[76] = 0xFF;
    rows.push_back({"ID list beyond the end", bigList});
    std::vector<uint8_t> bigInfo = good;
    bigInfo[84 + 1] = 0x7F;
    rows.push_back({"LinkInfo beyond the end", bigInfo});
    std::vector<uint8_t> badOffset = good;
    badOffset[84 + 16] = 0xF0;
    rows.push_back({"base path outside LinkInfo", badOffset});
    std::vector<uint8_t> noTerminator = good;
    noTerminator[84 + 0x24 + 0x10] = 'x';
    rows.push_back({"volume label without terminator in its VolumeID", noTerminator});
    std::vector<uint8_t> cutString = good;
    cutString.resize(good.size() - 8);
    rows.push_back({"string data cut", cutString});
    for (const Row& row : rows) {
        ShellLinkData link;
        link.volumeLabel = "untouched";
        EXPECT_FALSE(DecodeShellLink(row.bytes.data(), row.bytes.size(), &link)) << row.what;
        EXPECT_EQ(link.volumeLabel, "untouched") << row.what;
    }
}

TEST_F(ShellLinkObject, SavesAndLoadsPathAndDescription) {
    MakeFile("T:\\target.txt", "hello");
    ShellLink link;
    ASSERT_EQ(link.SetPath("T:\\dir\\..\\target.txt"), kSOk);
    ASSERT_EQ(link.SetDescription("Shortcut file"), kSOk);
    ASSERT_EQ(link.Save(u"\\\\?\\T:\\target.lnk", true), kSOk);
    EXPECT_EQ(link.data().fileSize, 5u);
    EXPECT_EQ(link.data().volumeLabel, "TESTVOL");

    ShellLink loaded;
    ASSERT_EQ(loaded.Load(u"T:\\TARGET.LNK", kStgmRead), kSOk);
    ASSERT_EQ(loaded.Resolve(kSlrNoUi | kSlrAnyMatch), kSOk);
    char path[260];
    EXPECT_EQ(loaded.GetPath(path, sizeof path, kSlgpUncPriority), kSOk);
    EXPECT_STREQ(path, "T:\\target.txt");
    char cut[5];
    EXPECT_EQ(loaded.GetPath(cut, sizeof cut, 0), kSOk);
    EXPECT_STREQ(cut, "T:\\t");
    char description[64];
    EXPECT_EQ(loaded.GetDescription(description, sizeof description), kSOk);
    EXPECT_STREQ(description, "Shortcut file");
}

TEST_F(ShellLinkObject, FailuresGiveTheirResults) {
    ShellLink link;
    char path[16] = "x";
    EXPECT_EQ(link.GetPath(path, sizeof path, 0), kSFalse);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(link.GetPath(nullptr, 16, 0), kEInvalidArg);
    EXPECT_EQ(link.Resolve(0), kEFail);
    EXPECT_EQ(link.Load(u"T:\\missing.lnk", kStgmRead), static_cast<HResult>(0x80070002));
    MakeFile("T:\\text.lnk",
             "not a link at all, but long enough to hold a header of seventy-six bytes........");
    EXPECT_EQ(link.Load(u"T:\\text.lnk", kStgmRead), kEFail);
    EXPECT_EQ(link.Save(u"T:\\missing\\x.lnk", false), static_cast<HResult>(0x80070003));
    EXPECT_EQ(link.SetPath(nullptr), kEInvalidArg);
    EXPECT_EQ(HResultFromWin32(0), kSOk);
    EXPECT_TRUE(Failed(HResultFromWin32(kErrorAccessDenied)));
}

TEST_F(ShellLinkObject, ResolveFindsMovedAndRenamedTargets) {
    ASSERT_TRUE(CreateDirectoryA("T:\\old", nullptr));
    ASSERT_TRUE(CreateDirectoryA("T:\\new", nullptr));
    MakeFile("T:\\old\\movie.mpg", "frames");
    ShellLink link;
    ASSERT_EQ(link.SetPath("T:\\old\\movie.mpg"), kSOk);
    char path[260];

    ASSERT_TRUE(MoveFileExA("T:\\old\\movie.mpg", "T:\\new\\movie.mpg", 0));
    EXPECT_EQ(link.Resolve(kSlrNoUi | kSlrNoSearch), HResultFromWin32(kErrorFileNotFound));
    EXPECT_EQ(link.Resolve(kSlrNoUi | kSlrAnyMatch), kSOk);
    link.GetPath(path, sizeof path, 0);
    EXPECT_STREQ(path, "T:\\new\\movie.mpg");

    ASSERT_TRUE(MoveFileExA("T:\\new\\movie.mpg", "T:\\new\\renamed.mpg", 0));
    EXPECT_EQ(link.Resolve(kSlrNoUi | kSlrAnyMatch), kSOk);
    link.GetPath(path, sizeof path, 0);
    EXPECT_STREQ(path, "T:\\new\\renamed.mpg");

    ASSERT_TRUE(DeleteFileA("T:\\new\\renamed.mpg"));
    EXPECT_EQ(link.Resolve(kSlrNoUi | kSlrAnyMatch), HResultFromWin32(kErrorFileNotFound));
}

TEST_F(ShellLinkObject, AnOutsideReaderShowsTheTarget) {
    const char* const tool = "/usr/bin/lnkinfo";
    ASSERT_EQ(access(tool, X_OK), 0) << "lnkinfo (Debian package liblnk-utils) is not installed";
    MakeFile("T:\\clip.mpg", "x");
    ShellLink link;
    ASSERT_EQ(link.SetPath("T:\\clip.mpg"), kSOk);
    ASSERT_EQ(link.SetDescription("Shortcut file"), kSOk);
    ASSERT_EQ(link.Save(u"T:\\clip.lnk", false), kSOk);
    const std::string command = std::string(tool) + " " + (Host() / "clip.lnk").string() + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 512> chunk;
    while (std::fgets(chunk.data(), chunk.size(), pipe.get()) != nullptr) output += chunk.data();
    EXPECT_NE(output.find("T:\\clip.mpg"), std::string::npos) << output;
    EXPECT_NE(output.find("Shortcut file"), std::string::npos) << output;
}

} // namespace
} // namespace win32::filetest
