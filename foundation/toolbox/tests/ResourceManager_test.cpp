// Tests of the Resource Manager: the ten slots and their search order, reopening a path, the module
// layout read from a small module built from a test manifest (names, the menu-bar count, malformed
// resources), text resource files written and read back (judged by crudini too), the text search
// switch, names that a text file could not keep, the sibling file of five types, handles refilled in
// place, and the error codes.
#include "ToolboxTestSupport.h"

#include "foundation/frame/Reporting.h"
#include "foundation/frame/Services.h"
#include "foundation/frame/StringTables.h"
#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Load.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Profile.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr OSType kStr = 0x53545220;   // 'STR '
constexpr OSType kMbar = 0x4D424152;  // 'MBAR'
constexpr OSType kDigit = 0x31414220; // '1AB '
constexpr OSType kData = 0x44415441;  // 'DATA'
constexpr OSType kOMin = 0x4F4D696E;  // 'OMin'
constexpr OSType kPict = 0x50494354;  // 'PICT'

// A length-prefixed copy of a text.
struct PascalBytes {
    explicit PascalBytes(const std::string& text) {
        bytes[0] = uint8_t(text.size());
        std::memcpy(bytes.data() + 1, text.data(), text.size());
    }
    const uint8_t* get() const { return bytes.data(); }
    std::array<uint8_t, 256> bytes{};
};

std::string HandleBytes(Handle handle) {
    return handle != nullptr && *handle != nullptr ? std::string(*handle, size_t(GetHandleSize(handle))) : "";
}

class ResourceManagerTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        saved_ = elvast::Services();
        elvast::toolbox::InstallToolboxServices(); // the frame's string tables read through them
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        win32::DriveConfig drive;
        drive.hostFolder = std::filesystem::path(TEST_RESOURCE_MODULE).parent_path().string();
        ASSERT_TRUE(win32::MapDrive('R', drive));
        ASSERT_EQ(InitResources(), 0);
    }
    void TearDown() override {
        while (searching_-- > 0) EMUL_EndEnableSearchResourcesInTextFiles();
        EMUL_ShutdownResources();
        win32::UnmapDrive('R');
        elvast::InstallFrameServices(saved_);
        ToolboxTest::TearDown();
    }
    static std::string ModulePath() {
        return "R:\\" + std::filesystem::path(TEST_RESOURCE_MODULE).filename().string();
    }
    int16_t Open(const std::string& path) { return OpenResFile(PascalBytes(path).get()); }
    void Search() {
        EMUL_BeginEnableSearchResourcesInTextFiles();
        ++searching_;
    }
    // Adds bytes as a resource of the current (text) file.
    Handle Add(OSType type, int16_t id, const std::string& bytes, const std::string& name = "") {
        Handle handle = NewHandle(Size(bytes.size()));
        std::memcpy(*handle, bytes.data(), bytes.size());
        AddResource(handle, type, id, PascalBytes(name).get());
        return handle;
    }
    std::string Host(const std::string& name) const { return (folder_ / name).string(); }
    int searching_ = 0;
    elvast::FrameServices saved_;
};

TEST_F(ResourceManagerTest, TypeNames) {
    EXPECT_EQ(elvast::toolbox::ResourceTypeName(kStr), "STR");
    EXPECT_EQ(elvast::toolbox::ResourceTypeName(0x53545223), "STR#");
    EXPECT_EQ(elvast::toolbox::ResourceTypeName(0x50494354), "PICT");
    EXPECT_EQ(elvast::toolbox::ResourceTypeName(0x41202020), "A");
    EXPECT_EQ(elvast::toolbox::ResourceTypeName(kDigit), "_1AB");
    EXPECT_EQ(elvast::toolbox::ResourceTypeName(0x31323334), "_1234");
}

TEST_F(ResourceManagerTest, ModuleLayout) {
    const int16_t file = Open(ModulePath());
    ASSERT_EQ(file, 1001) << ResError();
    EXPECT_EQ(CurResFile(), 1001);
    Handle hello = Get1Resource(kStr, 128);
    EXPECT_EQ(HandleBytes(hello), "hello");
    EXPECT_EQ(Get1Resource(kStr, 128), hello) << "the listed handle again";
    EmptyHandle(hello);
    EXPECT_EQ(Get1Resource(kStr, 128), hello) << "refilled in place";
    EXPECT_EQ(HandleBytes(hello), "hello");
    EXPECT_EQ(HomeResFile(hello), 1001);
    // A named resource: payload = size - 2 - name - 1.
    Handle named = GetNamedResource(kStr, PascalBytes("greeting").get());
    EXPECT_EQ(HandleBytes(named), "payload");
    uint8_t name[256] = {};
    int16_t id = 0;
    OSType type = 0;
    GetResInfo(named, &id, &type, name);
    EXPECT_EQ(id, 129);
    EXPECT_EQ(type, kStr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "greeting");
    EXPECT_EQ(GetNamedResource(kStr, PascalBytes("Greeting").get()), nullptr) << "names compare exactly";
    // Malformed: an unterminated name, and a resource shorter than 2 bytes.
    EXPECT_EQ(Get1Resource(kStr, 130), nullptr);
    EXPECT_EQ(ResError(), -185);
    EXPECT_EQ(Get1Resource(kStr, 131), nullptr);
    EXPECT_EQ(ResError(), -185);
    EXPECT_EQ(Get1Resource(kStr, 500), nullptr);
    EXPECT_EQ(ResError(), -192);
    // Only the header (and a name): an empty handle, no memory error, the same handle again.
    Handle empty = Get1Resource(kStr, 132);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ResError(), 0);
    EXPECT_EQ(GetHandleSize(empty), 0);
    EXPECT_EQ(Get1Resource(kStr, 132), empty);
    EXPECT_EQ(ResError(), 0);
    Handle emptyNamed = GetNamedResource(kStr, PascalBytes("nothing").get());
    ASSERT_NE(emptyNamed, nullptr);
    EXPECT_EQ(ResError(), 0);
    EXPECT_EQ(GetHandleSize(emptyNamed), 0);
    // The menu bar: a count of (size - 4) / 2, then size - 2 bytes.
    Handle bar = Get1Resource(kMbar, 128);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetHandleSize(bar), 8);
    EXPECT_EQ(HandleBytes(bar), std::string("\x02\x00\x01\x00\x02\x00\x03\x00", 8));
    EXPECT_EQ(Get1Resource(kMbar, 129), nullptr) << "under 4 bytes";
    EXPECT_EQ(ResError(), -185);
    EXPECT_EQ(HandleBytes(Get1Resource(kDigit, 128)), "digit") << "stored as _1AB";
    EXPECT_EQ(Count1Resources(kStr), 6);
    EXPECT_EQ(Get1IndResource(kStr, 2), named);
    EXPECT_EQ(Unique1ID(kMbar), 129) << "129 is there but unreadable";
    // Module files take no writes.
    WriteResource(hello);
    EXPECT_EQ(ResError(), -194);
    // Detached, the handle is the caller's.
    DetachResource(hello);
    EXPECT_EQ(HomeResFile(hello), -1);
    DisposeHandle(hello);
}

TEST_F(ResourceManagerTest, DataOnlyLoadingReadsTheModuleFileWithoutLoadingIt) {
    EMUL_SetLoadLibraryLite(1);
    EXPECT_EQ(EMUL_GetLoadLibraryLite(), 1);
    const int16_t file = Open(ModulePath());
    EMUL_SetLoadLibraryLite(0);
    ASSERT_EQ(file, 1001) << ResError();
    EXPECT_EQ(dlopen(TEST_RESOURCE_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "not loaded";
    EXPECT_EQ(win32::GetProcAddress(GetResFileInst(file), "toolbox_test_resource_module"), nullptr);
    EXPECT_EQ(HandleBytes(Get1Resource(kStr, 128)), "hello");
    EXPECT_EQ(HandleBytes(GetNamedResource(kStr, PascalBytes("greeting").get())), "payload");
    EXPECT_EQ(Count1Resources(kStr), 6);
    EXPECT_EQ(Get1Resource(kStr, 130), nullptr);
    EXPECT_EQ(ResError(), -185);
    CloseResFile(file);
    EXPECT_EQ(ResError(), 0);
    EXPECT_EQ(GetResFileInst(file), reinterpret_cast<void*>(~uintptr_t(0))) << "slot freed";
    // A file that is no module of this platform, as data: neither a module nor a text file.
    std::ofstream(folder_ / "fake.dll") << "MZ";
    EMUL_SetLoadLibraryLite(1);
    EXPECT_EQ(Open("P:\\fake.dll"), -1);
    EMUL_SetLoadLibraryLite(0);
    EXPECT_NE(ResError(), 0);
}

TEST_F(ResourceManagerTest, APictureAModuleLacksIsMadeFromItsBitmap) {
    ASSERT_EQ(Open(ModulePath()), 1001);
    Handle picture = GetResource(kPict, 128);
    ASSERT_NE(picture, nullptr) << ResError();
    ASSERT_EQ(GetHandleSize(picture), 14);
    // size, frame top, left, bottom (height), right (width), then the bitmap in 32 bits
    int16_t fields[5] = {};
    std::memcpy(fields, *picture, sizeof fields);
    EXPECT_EQ(fields[0], 14);
    EXPECT_EQ(fields[1], 0);
    EXPECT_EQ(fields[2], 0);
    EXPECT_EQ(fields[3], 2);
    EXPECT_EQ(fields[4], 3);
    uint32_t value = 0;
    std::memcpy(&value, *picture + 10, sizeof value);
    const auto bitmap = reinterpret_cast<gdi::HBITMAP>(uintptr_t{value});
    gdi::BitmapDescription description;
    ASSERT_NE(gdi::GetObjectA(bitmap, sizeof description, &description), 0);
    EXPECT_EQ(description.width, 3);
    uint8_t name[256] = {};
    GetResInfo(picture, nullptr, nullptr, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "_BTMP_");
    EXPECT_EQ(GetResource(kPict, 128), picture) << "listed like any other";
    // Released, the record's bitmap goes with it.
    ReleaseResource(picture);
    EXPECT_EQ(gdi::GetObjectA(bitmap, sizeof description, &description), 0);
    EXPECT_EQ(HomeResFile(picture), -1);
    // A 'PICT' the module carries wins over its bitmap; neither: -192.
    EXPECT_EQ(HandleBytes(GetResource(kPict, 129)), "picture");
    EXPECT_EQ(GetResource(kPict, 130), nullptr);
    EXPECT_EQ(ResError(), -192);
    // A bitmap whose pixels are not in its resource makes no picture.
    EXPECT_EQ(Get1Resource(kPict, 131), nullptr);
    EXPECT_EQ(ResError(), -192);
    // Closing the file disposes the picture's handle, and so its bitmap, which nothing else names.
    Handle again = GetResource(kPict, 128);
    ASSERT_NE(again, nullptr);
    std::memcpy(&value, *again + 10, sizeof value);
    const auto second = reinterpret_cast<gdi::HBITMAP>(uintptr_t{value});
    ASSERT_NE(gdi::GetObjectA(second, sizeof description, &description), 0);
    CloseResFile(1001);
    EXPECT_EQ(gdi::GetObjectA(second, sizeof description, &description), 0);
}

// The hooks the Menu Manager and the cursors fill: menu types on release, any handle on detaching.
Handle g_hooked = nullptr;
int g_hookCalls = 0;
void RecordHook(Handle handle) {
    g_hooked = handle;
    ++g_hookCalls;
}

TEST_F(ResourceManagerTest, MenusAndCursorsTakePartInLettingResourcesGo) {
    ASSERT_EQ(Open("P:\\menus.txt"), 1001);
    elvast::toolbox::SetMenuReleaseHook(&RecordHook);
    elvast::toolbox::SetCursorForgetHook(nullptr);
    g_hookCalls = 0;
    for (const OSType type : {OSType(0x484D4E55), OSType(0x48434D4E)}) { // 'HMNU', 'HCMN'
        Handle menu = Add(type, 300, "menu");
        ReleaseResource(menu);
        EXPECT_EQ(g_hooked, menu);
        EXPECT_EQ(HomeResFile(menu), -1);
    }
    EXPECT_EQ(g_hookCalls, 2);
    ReleaseResource(Add(0x4D454E55, 300, "plain")); // 'MENU' is no Win32 menu record
    EXPECT_EQ(g_hookCalls, 2);
    elvast::toolbox::SetMenuReleaseHook(nullptr);
    elvast::toolbox::SetCursorForgetHook(&RecordHook);
    Handle cursor = Add(0x43555253, 1, std::string(68, '\0')); // 'CURS'
    DetachResource(cursor);
    EXPECT_EQ(g_hooked, cursor);
    EXPECT_EQ(g_hookCalls, 3);
    elvast::toolbox::SetCursorForgetHook(nullptr);
    DisposeHandle(cursor);
}

TEST_F(ResourceManagerTest, DirectoryIdsAndLocationRecordsNameTheFile) {
    std::filesystem::create_directory(folder_ / "res");
    const int32_t directory = GetDirectoryID("P:\\res\\");
    ASSERT_GE(directory, 3);
    const int16_t text = HOpenResFile(0, directory, PascalBytes("one.txt").get(), 1);
    ASSERT_EQ(text, 1001) << ResError();
    Add(kData, 1, "in the folder");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "res" / "one.txt"));
    FSSpec location{};
    location.parID = directory;
    std::memcpy(location.name, PascalBytes("ONE.txt").get(), 8);
    EXPECT_EQ(FSpOpenResFile(&location, 1), 1001) << "the same path, another letter case";
    location.parID = 0;
    std::memcpy(location.name, PascalBytes("P:\\res\\two.txt").get(), 15);
    EXPECT_EQ(FSpOpenResFile(&location, 3), 1002) << "a whole path with no directory";
    EXPECT_EQ(HCreateResFile(0, directory, PascalBytes("three.ini").get()), 1003);
    // A directory id never handed out, a joined path too long, no location record.
    EXPECT_EQ(HOpenResFile(0, directory + 50, PascalBytes("x.txt").get(), 1), -1);
    EXPECT_EQ(ResError(), -120);
    EXPECT_EQ(HOpenResFile(0, directory, PascalBytes(std::string(250, 'n') + ".txt").get(), 1), -1);
    EXPECT_EQ(ResError(), -50);
    EXPECT_EQ(FSpOpenResFile(nullptr, 1), -1);
    EXPECT_EQ(ResError(), -50);
    EXPECT_EQ(CurResFile(), 1003);
}

TEST_F(ResourceManagerTest, ReopeningAPathAndTheSlotOrder) {
    const int16_t module = Open(ModulePath());
    ASSERT_EQ(module, 1001);
    const int16_t text = Open("P:\\one.txt");
    ASSERT_EQ(text, 1002);
    std::string upper = ModulePath();
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    EXPECT_EQ(Open(upper), 1001) << "the same path in another case";
    EXPECT_EQ(CurResFile(), 1002) << "and the current file stays";
    Search();
    Add(kData, 5, "from slot 2");
    const int16_t third = Open("P:\\two.ini");
    ASSERT_EQ(third, 1003);
    Add(kData, 5, "from slot 3");
    EXPECT_EQ(HandleBytes(GetResource(kData, 5)), "from slot 3");
    // Slot 2 freed and taken by a new file: still searched after slot 3.
    CloseResFile(1002);
    EXPECT_EQ(CurResFile(), 1003);
    ASSERT_EQ(Open("P:\\three.txt"), 1002);
    Add(kData, 6, "x");
    EXPECT_EQ(HandleBytes(GetResource(kData, 5)), "from slot 3");
    // Closing the current file makes 1000 current; closing another leaves it.
    UseResFile(1003);
    CloseResFile(1002);
    EXPECT_EQ(CurResFile(), 1003);
    CloseResFile(1003);
    EXPECT_EQ(CurResFile(), 1000);
    // All ten in use.
    for (int i = 2; i < 10; ++i) ASSERT_EQ(Open("P:\\f" + std::to_string(i) + ".txt"), 1000 + i);
    EXPECT_EQ(Open("P:\\eleven.txt"), -1);
    EXPECT_EQ(ResError(), -41);
    EXPECT_EQ(Open("P:\\not-a-resource.bin"), -1);
    EXPECT_NE(ResError(), 0);
}

TEST_F(ResourceManagerTest, TextFilesWriteAndReadBack) {
    ASSERT_EQ(Open("P:\\res.txt"), 1001);
    EXPECT_EQ(Unique1ID(kData), 128) << "an empty file";
    Handle data = Add(kData, 200, std::string("\x00\x01\xFE\xFF", 4), "four bytes");
    EXPECT_EQ(ResError(), 0);
    // The keys as an outside reader of INI files sees them.
    const auto crudini = [&](const std::string& key) {
        const std::string command = "crudini --get '" + Host("res.txt") + "' DATA '" + key + "' 2>&1";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
            EXPECT_EQ(pclose(pipe), 0) << command << ": " << out;
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    };
    EXPECT_EQ(crudini("200_Size"), "4");
    EXPECT_EQ(crudini("200"), "0001FEFFFE") << "hexadecimal and the checksum";
    EXPECT_EQ(crudini("200_Name"), "four bytes");
    EXPECT_EQ(crudini("Name_four bytes"), "200");
    // Invisible until the text search is on, and again after it is off.
    ReleaseResource(data);
    EXPECT_EQ(GetResource(kData, 200), nullptr);
    Search();
    Handle read = GetResource(kData, 200);
    EXPECT_EQ(HandleBytes(read), std::string("\x00\x01\xFE\xFF", 4));
    EXPECT_EQ(GetNamedResource(kData, PascalBytes("four bytes").get()), read);
    EXPECT_EQ(Count1Resources(kData), 1);
    EXPECT_EQ(Get1IndResource(kData, 1), nullptr) << "text files have no index order";
    EmptyHandle(read);
    _LoadResource(read);
    EXPECT_EQ(GetHandleSize(read), 4);
    // Removing deletes the keys and detaches the handle.
    RemoveResource(read);
    EXPECT_EQ(ResError(), 0);
    EXPECT_EQ(HomeResFile(read), -1);
    DisposeHandle(read);
    EXPECT_EQ(GetResource(kData, 200), nullptr);
    char value[16] = {};
    EXPECT_EQ(win32::GetPrivateProfileStringA("DATA", "Name_four bytes", "gone", value, sizeof value,
                                              "P:\\res.txt"),
              4u);
    EXPECT_STREQ(value, "gone");
    searching_--;
    EMUL_EndEnableSearchResourcesInTextFiles();
    Handle other = Add(kData, 7, "z");
    EXPECT_EQ(Get1Resource(kData, 7), other) << "the listed handle is the file's whatever the search";
    ReleaseResource(other);
    EXPECT_EQ(GetResource(kData, 7), nullptr) << "search off again";
}

TEST_F(ResourceManagerTest, NamesATextFileCouldNotKeepAreRefused) {
    ASSERT_EQ(Open("P:\\names.txt"), 1001);
    for (const char* bad : {"a=b", "[x]", "two\nlines", "x]"}) {
        Handle handle = NewHandle(1);
        AddResource(handle, kData, 9, PascalBytes(bad).get());
        EXPECT_EQ(ResError(), -50) << bad;
        EXPECT_EQ(HomeResFile(handle), -1);
        DisposeHandle(handle);
    }
    EXPECT_EQ(GetNamedResource(kData, PascalBytes(std::string(64, 'n')).get()), nullptr);
    EXPECT_EQ(ResError(), -50);
}

TEST_F(ResourceManagerTest, FiveTypesLiveInASiblingFile) {
    ASSERT_EQ(Open("P:\\plug.TXT"), 1001);
    Add(kOMin, 1, "options");
    Add(kData, 1, "data");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "plug_.txt"));
    char value[8] = {};
    win32::GetPrivateProfileStringA("OMin", "1_Size", "", value, sizeof value, "P:\\plug_.txt");
    EXPECT_STREQ(value, "7");
    win32::GetPrivateProfileStringA("DATA", "1_Size", "", value, sizeof value, "P:\\plug.TXT");
    EXPECT_STREQ(value, "4");
}

TEST_F(ResourceManagerTest, BadTextStructuresReadNothing) {
    {
        std::ofstream file(folder_ / "bad.txt", std::ios::binary);
        file << "[DATA]\r\n1_Size=2\r\n1=0102FF\r\n" // wrong checksum
             << "2_Size=2\r\n2=01G203\r\n"           // not hexadecimal
             << "3_Size=3\r\n3=010203\r\n"           // shorter than its size says
             << "4_Size=2147483647\r\n4=00\r\n";     // 2 GB: nothing allocated
    }
    ASSERT_EQ(Open("P:\\bad.txt"), 1001);
    Search();
    for (int16_t id : {1, 2, 3, 4}) {
        EXPECT_EQ(Get1Resource(kData, id), nullptr) << id;
        EXPECT_EQ(ResError(), -185) << id;
    }
}

TEST_F(ResourceManagerTest, ErrorCodes) {
    UseResFile(999);
    EXPECT_EQ(ResError(), -51);
    EXPECT_EQ(CurResFile(), 1000);
    CloseResFile(1010);
    EXPECT_EQ(ResError(), -51);
    Handle stranger = NewHandle(4);
    WriteResource(stranger);
    EXPECT_EQ(ResError(), -194);
    RemoveResource(stranger);
    EXPECT_EQ(ResError(), -196);
    GetResInfo(stranger, nullptr, nullptr, nullptr);
    EXPECT_EQ(ResError(), -192);
    EXPECT_EQ(GetResFileInst(2000), nullptr);
    EXPECT_EQ(GetResAttrs(stranger), 0);
    DisposeHandle(stranger);
    // A resource of a file that is not current is not removed.
    ASSERT_EQ(Open("P:\\a.txt"), 1001);
    Handle kept = Add(kData, 3, "k");
    ASSERT_EQ(Open("P:\\b.txt"), 1002);
    RemoveResource(kept);
    EXPECT_EQ(ResError(), -196);
    EXPECT_EQ(HomeResFile(kept), -1) << "but detached";
    DisposeHandle(kept);
}

TEST_F(ResourceManagerTest, TheFramesStringTablesReadATextResourceFile) {
    ASSERT_EQ(U_Birth("Resource test", 0), 0);
    ASSERT_EQ(Open("P:\\strings.txt"), 1001);
    Handle strings = Add(0x4C537472, 3000, std::string("\0\2first\0second\0", 15)); // 'LStr'
    ReleaseResource(strings);
    Search();
    static const char* defaults[] = {"a", "b", "c", STR_END_OF_DEFAULTS};
    Handle ball = nullptr;
    ASSERT_EQ(STR_NewBall(defaults, 3000, "Plug", 0, &ball), 0);
    EXPECT_STREQ(STR_BallStringLookup(ball, 0), "first");
    EXPECT_STREQ(STR_BallStringLookup(ball, 1), "second");
    EXPECT_STREQ(STR_BallStringLookup(ball, 2), "c");
    EXPECT_EQ(STR_DisposeBall(ball), 0);
    EXPECT_EQ(U_Death(), 0);
}

TEST_F(ResourceManagerTest, ColourTablesComeFromClutResources) {
    ASSERT_EQ(Open("P:\\colours.txt"), 1001);
    constexpr OSType kClut = 0x636C7574;
    // Header, then two entries of (value, red, green, blue) in memory order.
    std::string clut(8, '\0');
    const uint16_t entries[2][4] = {{9, 0x1111, 0x2222, 0x3333}, {9, 0xFFFF, 0, 0x8000}};
    clut.append(reinterpret_cast<const char*>(entries), sizeof entries);
    ReleaseResource(Add(kClut, 300, clut));
    ReleaseResource(Add(kClut, 2, std::string(12, '\x7F'))); // a partial entry: not used
    Search();
    CTabHandle table = GetCTable(300);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)->ctSize, 1);
    EXPECT_EQ((*table)->ctSeed, 0);
    const ColorEntry second = elvast::toolbox::TableEntry(table, 1);
    EXPECT_EQ(second.value, 1);
    EXPECT_EQ(second.rgb.red, 0xFFFF);
    EXPECT_EQ(second.rgb.blue, 0x8000);
    EXPECT_EQ(elvast::toolbox::TableEntry(table, 0).rgb.green, 0x2222);
    DisposeCTable(table);
    table = GetCTable(2);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)->ctSize, 7) << "the built table of id 2";
    EXPECT_EQ((*table)->ctSeed, 2);
    DisposeCTable(table);
}

} // namespace
