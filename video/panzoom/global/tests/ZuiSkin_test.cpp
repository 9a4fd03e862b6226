// The skinned dialog family: the plain system forms without the skin library, the version rule that
// decides whether a skin library is bound, the names bound and the style the shorthands pass, the
// order of the places searched, and the global library's own copy, bound on its own.
#include "video/panzoom/global/skin/ZuiSkin.h"

#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Resources.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kSkin14 = std::string(BRISVANE_14_DIR) + "/Brisvane.DLL";
const std::string kSkin15 = std::string(BRISVANE_15_DIR) + "/Brisvane.DLL";

// Each test binds afresh with its own search places: the common program-files folder (a scratch
// folder) and "Path"; the fallbacks come back at the end.
class ZuiSkinTest : public testing::Test {
protected:
    void SetUp() override {
        common_ = fs::temp_directory_path() / ("zui-common-" + std::to_string(getpid()));
        fs::create_directories(common_ / "Fenwright Shared");
        win32::SetEnvironmentVariableA("CommonProgramFiles",
                                       win32::HostPathToDriveC(common_.string()).c_str());
        win32::SetEnvironmentVariableA("Path", nullptr);
        zui::Unbind();
        win32::ResetMessageBoxes();
        win32::ResetDialogScript();
    }
    void TearDown() override {
        zui::Unbind();
        win32::SetEnvironmentVariableA("CommonProgramFiles", nullptr);
        win32::SetEnvironmentVariableA("Path", nullptr);
        fs::remove_all(common_);
    }
    static void SearchPath(const char* folder) {
        win32::SetEnvironmentVariableA("Path", win32::HostPathToDriveC(folder).c_str());
    }
    void PutInCommonFolder(const std::string& library) {
        fs::copy_file(library, common_ / "Fenwright Shared" / "Brisvane.DLL",
                      fs::copy_options::overwrite_existing);
    }
    // The calls the bound skin library logged.
    static std::string SkinLog(void* module) {
        auto* log = reinterpret_cast<const char* (*)()>(win32::GetProcAddress(module, "BrisvaneCallLog"));
        return log != nullptr ? log() : "(no log)";
    }
    static bool Loaded(const std::string& path) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) dlclose(handle);
        return handle != nullptr;
    }

    fs::path common_;
};

std::atomic<int64_t> g_initParameter{-1};

intptr_t EndAtInit(win32::Hwnd dialog, uint32_t message, win32::WParam, win32::LParam lParam) {
    if (message == win32::kWmInitDialog) {
        g_initParameter = lParam;
        win32::EndDialog(dialog, 41);
        return 1;
    }
    return 0;
}

TEST_F(ZuiSkinTest, WithoutTheSkinLibraryThePlainSystemFormsServe) {
    zui::Bind();
    EXPECT_EQ(zui::BoundModule(), nullptr);
    EXPECT_EQ(ZUIGetVersion(), 0u);
    EXPECT_EQ(ZCGetSysColor(24), win32::GetSysColor(24));
    EXPECT_EQ(ZCGetColor(5), win32::GetSysColor(5));
    EXPECT_EQ(ZUISetDefaultStyle(&ZCDefaultStyle), 0);
    EXPECT_EQ(ZUIInitControls(4), 0);
    win32::QueueMessageBoxAnswer(win32::kIdYes);
    EXPECT_EQ(ZCMessageBox(3, "Question", "Caption", win32::kMbYesNo), win32::kIdYes);
    EXPECT_EQ(ZUIMessageBoxEx(3, "Frage", "Titel", win32::kMbOk, 1031), win32::kIdOk);
    const auto calls = win32::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "Question");
    EXPECT_EQ(calls[0].style, win32::kMbYesNo);
    EXPECT_EQ(calls[0].language, 0u);
    EXPECT_EQ(calls[1].language, 1031u);
    // The modal dialog gets initial parameter 0 from the plain forms, the caller's from the Param forms.
    const win32::DialogTemplate dialog{"Skin", win32::kDsModalFrame, 100, 40, nullptr, 0};
    g_initParameter = -1;
    EXPECT_EQ(ZCDialogBoxIndirect(nullptr, &dialog, 0, EndAtInit), 41);
    EXPECT_EQ(g_initParameter.load(), 0);
    EXPECT_EQ(ZCDialogBoxIndirectParam(nullptr, &dialog, 0, EndAtInit, 99), 41);
    EXPECT_EQ(g_initParameter.load(), 99);
    // A template name the instance lacks reaches the system's modal dialog function, which refuses it.
    EXPECT_EQ(ZCDialogBox(nullptr, win32::MakeIntResourceA(301), 0, EndAtInit), -1);
    const win32::Hwnd modeless = ZCCreateDialogIndirect(nullptr, &dialog, 0, EndAtInit);
    EXPECT_NE(modeless, 0u);
    EXPECT_EQ(g_initParameter.load(), 0);
    win32::DestroyWindow(modeless);
}

TEST_F(ZuiSkinTest, VersionOneFourIsUnloadedAndOneFiveIsBound) {
    SearchPath(BRISVANE_14_DIR);
    zui::Bind();
    EXPECT_EQ(zui::BoundModule(), nullptr);
    EXPECT_EQ(ZUIGetVersion(), 0u);
    EXPECT_FALSE(Loaded(kSkin14));

    SearchPath(BRISVANE_15_DIR);
    zui::Bind();
    void* skin = zui::BoundModule();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(ZUIGetVersion(), 0x10005u);
    EXPECT_EQ(ZCGetSysColor(24), 0xABCDEFu);
    // The skin library lacks "ZUIGetColor": its fallback stays.
    EXPECT_EQ(ZCGetColor(24), win32::GetSysColor(24));
    // ZUISetDefaultStyle is bound to the library's "ZUIDefaultStyle".
    EXPECT_EQ(ZUISetDefaultStyle(&ZCDefaultStyle), 7);
    EXPECT_EQ(ZCDialogBox(nullptr, "PAGE", 5, EndAtInit), 33);
    EXPECT_EQ(ZCMessageBox(2, "Text", "Caption", 4), 6);
    EXPECT_EQ(SkinLog(skin), "ZUIGetSysColor(24,4);ZUIDefaultStyle(12,0x7f7f,4);"
                             "ZUIDialogBoxEx((nil),PAGE,5,1,12,0x7f7f,4);ZUIMessageBox(2,Text,Caption,4);");
    zui::Unbind();
    EXPECT_EQ(ZUIGetVersion(), 0u);
    EXPECT_FALSE(Loaded(kSkin15));
}

TEST_F(ZuiSkinTest, TheCommonProgramFilesFolderComesFirst) {
    PutInCommonFolder(kSkin15);
    SearchPath(BRISVANE_14_DIR);
    zui::Bind();
    EXPECT_EQ(ZUIGetVersion(), 0x10005u);
    zui::Unbind();
    // A library found there that is too old ends the search: the fallbacks stay.
    PutInCommonFolder(kSkin14);
    SearchPath(BRISVANE_15_DIR);
    zui::Bind();
    EXPECT_EQ(ZUIGetVersion(), 0u);
    EXPECT_FALSE(Loaded(kSkin15));
}

// The global library binds its own copy while it loads and initialises the controls with style 4 at
// attach; this program's copy stays as it was.
TEST_F(ZuiSkinTest, TheGlobalLibraryBindsItsOwnCopy) {
    SearchPath(BRISVANE_15_DIR);
    win32::HMODULE morvith = win32::LoadLibraryA(win32::HostPathToDriveC(MORVITH_FILE).c_str());
    ASSERT_NE(morvith, nullptr);
    auto* version = reinterpret_cast<uint32_t (*)()>(win32::GetProcAddress(morvith, "ZUIGetVersion"));
    auto* fallback = reinterpret_cast<uint32_t (*)()>(win32::GetProcAddress(morvith, "_ZUIGetVersion"));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(version(), 0x10005u);
    EXPECT_EQ(fallback(), 0u);
    EXPECT_EQ(ZUIGetVersion(), 0u);
    win32::HMODULE skin = win32::LoadLibraryA(win32::HostPathToDriveC(kSkin15).c_str());
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(SkinLog(skin), "ZUIInitControls(4);");
    win32::FreeLibrary(skin);
    EXPECT_TRUE(win32::FreeLibrary(morvith));
    // Unloading the global library unloaded its skin library.
    EXPECT_FALSE(Loaded(kSkin15));
}

} // namespace
