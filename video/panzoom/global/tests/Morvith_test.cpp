// The deliverable as the importer binds it: the version handshake and the buffer exports by name,
// and the shared data that every process loading the library sees.
#include "video/panzoom/global/Morvith.h"

#include "video/panzoom/global/help/FxHelp.h"
#include "video/panzoom/global/text/TextReduce.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/FileMapping.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include "video/panzoom/global/tests/TestSupport.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using morvith::FXSInitInfo;

// A namespace of named objects for this test process, so that runs at the same time keep apart.
class MorvithTest : public testing::Test {
protected:
    void SetUp() override {
        space_ = "morvith-test-" + std::to_string(getpid());
        setenv("CORVANE_WIN32_NAMESPACE", space_.c_str(), 1);
    }
    void TearDown() override { unsetenv("CORVANE_WIN32_NAMESPACE"); }
    std::string space_;
};

// The library loaded by name and its exports bound, released at the end.
class LoadedMorvith {
public:
    LoadedMorvith() : module_(win32::LoadLibraryA(win32::HostPathToDriveC(MORVITH_FILE).c_str())) {
        if (module_ == nullptr) return;
        initDll = reinterpret_cast<decltype(initDll)>(win32::GetProcAddress(module_, "FXSInitDll"));
        allocate = reinterpret_cast<decltype(allocate)>(win32::GetProcAddress(module_, "FXSAllocateBuffer"));
        release = reinterpret_cast<decltype(release)>(win32::GetProcAddress(module_, "FXSReleaseBuffer"));
    }
    ~LoadedMorvith() {
        if (module_ != nullptr) win32::FreeLibrary(module_);
    }
    LoadedMorvith(const LoadedMorvith&) = delete;
    LoadedMorvith& operator=(const LoadedMorvith&) = delete;
    win32::HMODULE Module() const { return module_; }
    bool Bound() const { return initDll != nullptr && allocate != nullptr && release != nullptr; }

    int32_t (*initDll)(FXSInitInfo*) = nullptr;
    int32_t (*allocate)(FXSBuffer*, uint32_t) = nullptr;
    void (*release)(FXSBuffer*) = nullptr;

private:
    win32::HMODULE module_;
};

// The attach count in the shared data, as another process reads it; -1 when there is none.
int32_t AttachCount() {
    win32::Handle mapping = win32::OpenFileMappingA(win32::kFileMapRead, false, morvith::kSharedDataName);
    if (mapping == nullptr) return -1;
    const auto* data =
        static_cast<const morvith::SharedData*>(win32::MapViewOfFile(mapping, win32::kFileMapRead, 0, 0, 0));
    const int32_t count = data != nullptr ? data->attachCount : -1;
    if (data != nullptr) win32::UnmapViewOfFile(data);
    win32::CloseHandle(mapping);
    return count;
}

TEST_F(MorvithTest, HandshakeAcceptsVersionsOneZeroToOneThree) {
    LoadedMorvith morvith;
    ASSERT_TRUE(morvith.Bound());
    void* block = nullptr;
    for (uint32_t minor = 0; minor <= 3; ++minor) {
        FXSInitInfo info{20, 0x10000u | minor, nullptr, 0xDEAD, 0xBEEF};
        EXPECT_EQ(morvith.initDll(&info), 1) << minor;
        EXPECT_NE(info.sharedBlock, nullptr);
        EXPECT_EQ(info.reserved1, 0u);
        EXPECT_EQ(info.reserved2, 0u);
        if (block == nullptr) block = info.sharedBlock;
        EXPECT_EQ(info.sharedBlock, block);
    }
    struct Row {
        uint32_t size, version;
    };
    for (const Row& row : {Row{20, 0x10004}, Row{20, 0x20000}, Row{24, 0x10003}, Row{20, 0x00003}}) {
        FXSInitInfo info{row.size, row.version, reinterpret_cast<void*>(uintptr_t{0x1234}), 7, 8};
        EXPECT_EQ(morvith.initDll(&info), 0) << row.size << " " << row.version;
        EXPECT_EQ(info.sharedBlock, reinterpret_cast<void*>(uintptr_t{0x1234}));
        EXPECT_EQ(info.reserved1, 7u);
        EXPECT_EQ(info.reserved2, 8u);
    }
    EXPECT_EQ(morvith.initDll(nullptr), 0);
}

TEST_F(MorvithTest, BuffersAreAllocatedAndReleasedThroughTheExports) {
    LoadedMorvith morvith;
    ASSERT_TRUE(morvith.Bound());
    FXSBuffer buffer{3, 5, 2, 0, 0, nullptr};
    ASSERT_EQ(morvith.allocate(&buffer, 0), 1);
    EXPECT_EQ(buffer.stride, 16);
    EXPECT_EQ(buffer.bitsPerPixel, 24u);
    std::memset(buffer.pixels, 0, 32);
    buffer.pixels += 16;
    buffer.stride = -16;
    morvith.release(&buffer);
    EXPECT_EQ(buffer.pixels, nullptr);
    FXSBuffer empty{3, 0, 0, 0, 0, nullptr};
    EXPECT_EQ(morvith.allocate(&empty, 0), 0);
    EXPECT_EQ(morvith.allocate(nullptr, 0), 0);
}

// Two processes that load the library count as two and see one shared block; when the last has
// unloaded it, the shared data is gone.
TEST_F(MorvithTest, ProcessesShareOneAttachCountAndOneBlock) {
    // The children load the library themselves: this process must not have it loaded.
    ASSERT_EQ(dlopen(MORVITH_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr);
    ASSERT_EQ(AttachCount(), -1);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // Each child loads the library, reports the attach count and the block's first byte it finds,
    // marks the block, and unloads the library when told to.
    auto start = [&](uint8_t mark) {
        const pid_t child = fork();
        if (child != 0) return child;
        close(ready[0]);
        close(done[1]);
        int32_t report[2] = {-1, -1};
        {
            LoadedMorvith morvith;
            FXSInitInfo info{20, 0x10003, nullptr, 0, 0};
            if (morvith.Bound() && morvith.initDll(&info) == 1) {
                auto* block = static_cast<uint8_t*>(info.sharedBlock);
                report[0] = AttachCount();
                report[1] = block[0];
                block[0] = mark;
            }
            if (write(ready[1], report, sizeof report) != sizeof report) _exit(2);
            char go = 0;
            if (read(done[0], &go, 1) != 1) _exit(3);
        }
        _exit(0);
    };
    const pid_t first = start(0x5A);
    ASSERT_GT(first, 0);
    int32_t report[2] = {};
    ASSERT_EQ(read(ready[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
    EXPECT_EQ(report[0], 1);
    EXPECT_EQ(report[1], 0);
    const pid_t second = start(0x6B);
    ASSERT_GT(second, 0);
    ASSERT_EQ(read(ready[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
    EXPECT_EQ(report[0], 2);
    EXPECT_EQ(report[1], 0x5A);
    EXPECT_EQ(AttachCount(), 2);
    ASSERT_EQ(write(done[1], "gg", 2), 2);
    for (pid_t child : {first, second}) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    EXPECT_EQ(AttachCount(), -1);
}

} // namespace

namespace {

// The loaded library decodes with what its attach started (the pixel routines, the decoder) and
// reads the installation's presets at load.
TEST_F(MorvithTest, ALoadedLibraryDecodesImagesAndKnowsTheInstalledPresets) {
    win32_test::RegistryFolder registry;
    const std::filesystem::path install = registry.path() / "install";
    std::filesystem::create_directories(install / "Presets");
    std::ofstream(install / "Presets" / "TvFormats.cfg")
        << "[NTSC]\nFrame=720x480\nPAspect=0.9\nUnderscan=36, 24, 684, 456\n";
    const std::string picture = (install / "red.png").string();
    ASSERT_EQ(std::system(("convert -size 3x2 xc:#FF2010 png24:" + picture).c_str()), 0) << "convert";
    morvith_test::NameInstallation(install);

    LoadedMorvith morvith;
    ASSERT_TRUE(morvith.Bound());
    auto load = reinterpret_cast<int32_t (*)(FXSBuffer*, const char*)>(
        win32::GetProcAddress(morvith.Module(), "FXSLoadImageBuffer"));
    auto check = reinterpret_cast<int32_t (*)(uint32_t, float*, uint16_t*)>(
        win32::GetProcAddress(morvith.Module(), "FXSCheckVideoFormat"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(check, nullptr);
    FXSBuffer buffer{morvith::FxsFormatRGBQ, 0, 0, 0, 32, nullptr};
    ASSERT_EQ(load(&buffer, win32::HostPathToDriveC(picture).c_str()), 1);
    ASSERT_EQ(buffer.width, 3);
    EXPECT_EQ(buffer.pixels[0], 0x10);
    EXPECT_EQ(buffer.pixels[1], 0x20);
    EXPECT_EQ(buffer.pixels[2], 0xFF);
    EXPECT_EQ(buffer.pixels[3], 0xFF);
    morvith.release(&buffer);
    float aspect = 0.0f;
    uint16_t underscan[4] = {};
    EXPECT_EQ(check(720 | 480 << 16, &aspect, underscan), 1);
    EXPECT_EQ(aspect, 0.9f);
    EXPECT_EQ(underscan[3], 456);
}

// While loaded, the library has the bubble windows' class under its module and serves help and
// rendered text through its exports; unloading takes the class away.
TEST_F(MorvithTest, HelpAndRichTextExportsWorkWhileTheLibraryIsLoaded) {
    win32_test::RegistryFolder registry;
    const std::filesystem::path install = registry.path() / "install";
    std::filesystem::create_directories(install / "Help");
    // A help file with no strings and one topic, 5: header, one index record, the topic's bytes.
    const std::string topic = "Help text";
    std::string file = "RFOF";
    for (uint32_t word : {24u, 28u, 0u, 1u, 52u, 0x10005u, 0u, uint32_t(topic.size()), 0u, 0u, 0u, 0u})
        for (int i = 0; i < 4; ++i) file += char(word >> (8 * i));
    std::ofstream(install / "Help" / "FxHelp.RFH", std::ios::binary) << file << topic;
    morvith_test::NameInstallation(install);
    win32::WndClassA record;
    {
        LoadedMorvith morvith;
        ASSERT_TRUE(morvith.Bound());
        EXPECT_TRUE(win32::GetClassInfoA(morvith.Module(), morvith::kFxHelpWindowClass, &record));
        auto help = reinterpret_cast<intptr_t (*)(int32_t, intptr_t, intptr_t)>(
            win32::GetProcAddress(morvith.Module(), "FxHelp"));
        auto render = reinterpret_cast<gdi::BitmapObject* (*)(const morvith::FXSTextDesc*, int32_t, int32_t)>(
            win32::GetProcAddress(morvith.Module(), "FXSRenderText"));
        ASSERT_NE(help, nullptr);
        ASSERT_NE(render, nullptr);
        EXPECT_NE(win32::GetProcAddress(morvith.Module(), "FXSSetRichText"), nullptr);
        EXPECT_NE(win32::GetProcAddress(morvith.Module(), "FXSGetRichText"), nullptr);
        morvith::FxHelpInit init{2, nullptr, nullptr, 0};
        const intptr_t server = help(morvith::FXHELP_CREATE, 0, reinterpret_cast<intptr_t>(&init));
        ASSERT_NE(server, 0);
        EXPECT_EQ(help(morvith::FXHELP_HASHELP, server, 5), 1);
        EXPECT_EQ(help(morvith::FXHELP_HASHELP, server, 4), 0);
        EXPECT_EQ(help(morvith::FXHELP_DESTROY, server, 0), 1);
        morvith::FXSTextDesc description;
        std::strcpy(description.rtf, "{\\rtf1 x}");
        description.layoutWidth = 10;
        description.layoutHeight = 10;
        gdi::HBITMAP picture = render(&description, 10, 10);
        EXPECT_NE(picture, nullptr);
        if (picture) gdi::DeleteObject(picture);
    }
    EXPECT_FALSE(win32::GetClassInfoA(nullptr, morvith::kFxHelpWindowClass, &record));
}

} // namespace
