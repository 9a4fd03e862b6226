// Tests of the File Manager's calls on files and folders by name: types by extension and program
// headers, creating, renaming and deleting, new folders, the preferences folder, shortcut links,
// paths beside the program, and the graphics shut-down closing the catalogue's search.
#include "FileManagerFixture.h"

#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Ports.h"

#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/shell/ShellLink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using filemanagertest::FileManagerTest;
using filemanagertest::FromPascal;
using filemanagertest::Str255;

constexpr OSType kApplication = 0x4150504C; // 'APPL'

// The smallest file with the program headers: "MZ", the new header's offset, "PE\0\0".
std::string ProgramBytes() {
    std::string bytes(0x80, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;
    bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    return bytes;
}

TEST_F(FileManagerTest, FileTypesComeFromTheLastExtension) {
    struct Row {
        const char* name;
        OSType type;
    };
    const Row rows[] = {
        {"photo.JPG", 0x4A504547}, {"song.wav", 0x2E415649},
        {"clip.avi", 0x2E415649},  {"x.tar.gz", 0},
        {"notes.txt", 0x54455854}, {"art.ai", 0x54455854},
        {"page.EPS", 0x45505346},  {"layers.psd", 0x33515457},
        {"pic.tga", 0x54504943},   {"pic.bmp", 0x424D5020},
        {"amiga.iff", 0x494C424D}, {"project.jmp", 0x45676750},
        {"movie.MoV", 0x4D6F6F56}, {"noextension", 0},
        {"dir.txt\\file", 0},      {"C:\\dir.v1\\pic.jpg", 0x4A504547},
        {"trailing.", 0},          {".txt", 0x54455854},
    };
    for (const Row& row : rows) {
        FInfo info{};
        info.fdCreator = 0x41414141;
        info.fdFlags = 0x4242;
        info.fdLocation = Point{7, 8};
        info.fdFldr = 9;
        EXPECT_EQ(GetFInfo(Str255(row.name).get(), 0, &info), 0);
        EXPECT_EQ(+info.fdType, row.type) << row.name;
        EXPECT_EQ(+info.fdCreator, 0u);
        EXPECT_EQ(+info.fdFlags, 0);
        EXPECT_EQ(+info.fdLocation.v, 0);
        EXPECT_EQ(+info.fdLocation.h, 8) << "left alone";
        EXPECT_EQ(+info.fdFldr, 9) << "left alone";
    }
}

TEST_F(FileManagerTest, ProgramsAreApplicationsWhateverTheirName) {
    Write("tool.txt", ProgramBytes());
    Write("text.exe", "MZ but no more");
    FSSpec spec{};
    FInfo info{};
    ASSERT_EQ(FSMakeFSSpec(0, 0, Str255("P:\\tool.txt").get(), &spec), 0);
    EXPECT_EQ(FSpGetFInfo(&spec, &info), 0);
    EXPECT_EQ(+info.fdType, kApplication);
    ASSERT_EQ(FSMakeFSSpec(0, 0, Str255("P:\\text.exe").get(), &spec), 0);
    EXPECT_EQ(FSpGetFInfo(&spec, &info), 0);
    EXPECT_EQ(+info.fdType, 0u) << "no PE header, and .exe is no known extension";
    ASSERT_EQ(FSMakeFSSpec(0, 0, Str255("P:\\missing.jpg").get(), &spec), 0);
    EXPECT_EQ(FSpGetFInfo(&spec, &info), 0);
    EXPECT_EQ(+info.fdType, 0x4A504547u);

    HParamBlockRec block{};
    Str255 name("tool.txt");
    block.fileParam.ioNamePtr = name.get();
    block.fileParam.ioDirID = GetDirectoryID("P:\\");
    block.fileParam.ioFlCrDat = 5;
    EXPECT_EQ(PBHGetFInfoSync(&block), 0);
    EXPECT_EQ(+block.fileParam.ioFlFndrInfo.fdType, kApplication);
    EXPECT_EQ(+block.fileParam.ioFlLgLen, 0x80);
    EXPECT_EQ(+block.fileParam.ioFlPyLen, 0x80);
    EXPECT_EQ(+block.fileParam.ioFlRLgLen, 0);
    EXPECT_EQ(+block.fileParam.ioFlCrDat, 0u);
    Str255 missing("missing.mov");
    block.fileParam.ioNamePtr = missing.get();
    EXPECT_EQ(PBHGetFInfoSync(&block), -43);
    EXPECT_EQ(+block.fileParam.ioFlFndrInfo.fdType, 0x4D6F6F56u);
    EXPECT_EQ(+block.fileParam.ioFlLgLen, 0);
    block.fileParam.ioDirID = 999;
    EXPECT_EQ(PBHGetFInfoSync(&block), -120);
}

// A rename stays within the item's folder: names with a separator, "." and ".." (which would move the
// item, "..\\x" to the drive's root) and empty names give -37 and move nothing.
TEST_F(FileManagerTest, RenamesRefuseNamesThatLeaveTheFolder) {
    std::filesystem::create_directories(folder_ / "dir");
    Write("dir/a.txt", "a");
    const int32_t folder = GetDirectoryID("P:\\dir");
    for (const char* name :
         {"..\\moved.txt", "sub\\moved.txt", "../moved.txt", "P:moved.txt", "..", ".", ""}) {
        EXPECT_EQ(HRename(0, folder, Str255("a.txt").get(), Str255(name).get()), -37) << name;
        EXPECT_EQ(Read("dir/a.txt"), "a") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "moved.txt"));
    EXPECT_EQ(HRename(0, folder, Str255("a.txt").get(), Str255("b.txt").get()), 0);
    EXPECT_EQ(Read("dir/b.txt"), "a");
}

TEST_F(FileManagerTest, CreatingRenamingAndDeleting) {
    const int32_t folder = GetDirectoryID("P:\\");
    EXPECT_EQ(HCreate(0, folder, Str255("new.txt").get(), 0x41414141, 0x54455854), 0);
    EXPECT_EQ(Read("new.txt"), "");
    EXPECT_EQ(HCreate(0, folder, Str255("new.txt").get(), 0, 0), -48) << "it exists";
    EXPECT_EQ(HCreate(0, 999, Str255("x.txt").get(), 0, 0), -120);
    EXPECT_EQ(HCreate(0, folder, Str255("no\\such\\x.txt").get(), 0, 0), -43);

    EXPECT_EQ(HRename(0, folder, Str255("new.txt").get(), Str255("renamed.txt").get()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "renamed.txt"));
    EXPECT_EQ(HRename(0, folder, Str255("new.txt").get(), Str255("again.txt").get()), -43);
    Write("other.txt", "");
    EXPECT_EQ(HRename(0, folder, Str255("other.txt").get(), Str255("renamed.txt").get()), -48);
    EXPECT_EQ(HRename(0, 0, Str255("P:\\other.txt").get(), Str255("whole.txt").get()), 0) << "a whole path";
    EXPECT_TRUE(std::filesystem::exists(folder_ / "whole.txt"));

    HParamBlockRec block{};
    Str255 name("made");
    block.fileParam.ioNamePtr = name.get();
    block.fileParam.ioDirID = folder;
    EXPECT_EQ(PBDirCreateSync(&block), 0);
    EXPECT_EQ(+block.fileParam.ioDirID, GetDirectoryID("P:\\made"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "made"));
    block.fileParam.ioDirID = folder;
    EXPECT_EQ(PBDirCreateSync(&block), -48) << "it exists";
    EXPECT_EQ(+block.fileParam.ioResult, -48);

    block = HParamBlockRec{};
    Str255 doomed("whole.txt");
    block.fileParam.ioNamePtr = doomed.get();
    block.fileParam.ioDirID = folder;
    EXPECT_EQ(PBHDeleteSync(&block), 0);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "whole.txt"));
    EXPECT_EQ(PBHDeleteSync(&block), -43);
    Str255 directory("made");
    block.fileParam.ioNamePtr = directory.get();
    EXPECT_EQ(PBHDeleteSync(&block), EMUL_ConvertError(win32::kErrorAccessDenied)) << "files only";
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "made"));
    EXPECT_EQ(PBDirCreateSync(nullptr), -50);
    EXPECT_EQ(PBHDeleteSync(nullptr), -50);
}

class PreferencesFolderTest : public FileManagerTest {
protected:
    void SetUp() override {
        FileManagerTest::SetUp();
        std::filesystem::create_directories(folder_ / "appdata");
        ASSERT_TRUE(win32::SetEnvironmentVariableA("APPDATA", "P:\\appdata"));
    }
    void TearDown() override {
        win32::SetEnvironmentVariableA("APPDATA", nullptr);
        FileManagerTest::TearDown();
    }
};

TEST_F(PreferencesFolderTest, FindFolderMakesCorvaneJostrumPrefs) {
    int16_t volume = 0;
    int32_t directory = 0;
    EXPECT_EQ(FindFolder(-32768, 0x70726566, 0, &volume, &directory), -120) << "missing, not made";
    EXPECT_FALSE(std::filesystem::exists(folder_ / "appdata" / "Corvane"));
    std::filesystem::create_directories(folder_ / "appdata" / "Corvane");
    EXPECT_EQ(FindFolder(-32768, 0x70726566, 1, &volume, &directory), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "appdata" / "Corvane" / "Jostrum" / "Prefs"));
    EXPECT_EQ(directory, GetDirectoryID("P:\\appdata\\Corvane\\Jostrum\\Prefs"));
    EXPECT_EQ(volume, 1);
    int32_t again = 0;
    EXPECT_EQ(FindFolder(-32768, 0x70726566, 0, &volume, &again), 0) << "found without making";
    EXPECT_EQ(again, directory);

    struct Row {
        int16_t volume;
        OSType type;
    };
    for (const Row row :
         {Row{-32768, 0x6465736B}, Row{-32768, 0x74656D70}, Row{0, 0x70726566}, Row{1, 0x70726566}})
        EXPECT_EQ(FindFolder(row.volume, row.type, 1, &volume, &directory), -4) << std::hex << row.type;
}

TEST_F(PreferencesFolderTest, AFileInTheWayOrAMissingFolderGivesDirNotFound) {
    Write("appdata/Corvane", "a file, not a folder");
    int16_t volume = 0;
    int32_t directory = 0;
    EXPECT_EQ(FindFolder(-32768, 0x70726566, 1, &volume, &directory), -120);
    ASSERT_TRUE(win32::SetEnvironmentVariableA("APPDATA", "P:\\no\\such"));
    EXPECT_EQ(FindFolder(-32768, 0x70726566, 1, &volume, &directory), -120);
}

TEST_F(FileManagerTest, ResolveLinkReplacesALinkByItsTarget) {
    Write("target.txt", "the target");
    win32::ShellLink link;
    ASSERT_EQ(link.SetPath("P:\\target.txt"), win32::kSOk);
    ASSERT_EQ(link.Save(u"P:\\Shortcut.LNK", false), win32::kSOk);
    char path[260] = "P:\\Shortcut.LNK";
    EXPECT_EQ(ResolveLink(path), 0);
    EXPECT_STREQ(path, "P:\\target.txt");
    char plain[260] = "P:\\target.txt";
    EXPECT_EQ(ResolveLink(plain), 0);
    EXPECT_STREQ(plain, "P:\\target.txt") << "no .lnk: left alone";

    // A link whose target has gone where no search finds it, a missing link, a file that is no link.
    std::filesystem::remove(folder_ / "target.txt");
    char broken[260] = "P:\\Shortcut.LNK";
    EXPECT_EQ(ResolveLink(broken), win32::HResultFromWin32(win32::kErrorFileNotFound));
    EXPECT_STREQ(broken, "P:\\Shortcut.LNK");
    char missing[260] = "P:\\missing.lnk";
    EXPECT_LT(ResolveLink(missing), 0);
    EXPECT_STREQ(missing, "P:\\missing.lnk");
    Write("fake.lnk", "not a link at all");
    char fake[260] = "P:\\fake.lnk";
    EXPECT_EQ(ResolveLink(fake), win32::kEFail);
    EXPECT_STREQ(fake, "P:\\fake.lnk");
    char tooLong[260] = "P:\\"; // 257 characters
    std::memset(tooLong + 3, 'l', 250);
    std::memcpy(tooLong + 253, ".lnk", 5);
    EXPECT_LT(ResolveLink(tooLong), 0);
    EXPECT_EQ(ResolveLink(nullptr), 0);
}

TEST_F(FileManagerTest, AppRelativePathsStartBesideTheProgram) {
    win32::SetHostProgramPathForTesting("T:\\app\\bin\\prog.exe");
    char path[260];
    EMUL_BuildAppRelativePath("Required\\render.ANI", path);
    EXPECT_STREQ(path, "T:\\app\\bin\\Required\\render.ANI");
    EMUL_BuildAppRelativePath(std::string(300, 'r').c_str(), path);
    EXPECT_EQ(std::strlen(path), 259u) << "cut to the buffer";
    win32::SetHostProgramPathForTesting("");
}

class FileSearchShutdownTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        elvast::toolbox::ClearDirectories();
        std::filesystem::create_directories(folder_ / "g");
        for (const char* name : {"a", "b"}) std::ofstream(folder_ / "g" / name) << "";
    }
    void TearDown() override {
        EMUL_ClearIndexedFileNameCache();
        GraphicsTest::TearDown();
    }
};

TEST_F(FileSearchShutdownTest, TheGraphicsShutDownClosesTheCatalogueSearch) {
    CInfoPBRec block{};
    uint8_t name[256] = {};
    block.hFileInfo.ioNamePtr = name;
    block.hFileInfo.ioDirID = GetDirectoryID("P:\\g");
    block.hFileInfo.ioFDirIndex = 1;
    ASSERT_EQ(PBGetCatInfoSync(&block), 0);
    EXPECT_EQ(FromPascal(name), "a");
    // The open search keeps its snapshot; after the shut-down the next index searches again.
    std::ofstream(folder_ / "g" / "0") << "";
    EMUL_ShutdownGraf();
    InitGraf(nullptr);
    block.hFileInfo.ioDirID = GetDirectoryID("P:\\g"); // a file's answer cleared it
    block.hFileInfo.ioFDirIndex = 2;
    ASSERT_EQ(PBGetCatInfoSync(&block), 0);
    EXPECT_EQ(FromPascal(name), "a") << "a new search, which sees 0 first";
}

} // namespace
