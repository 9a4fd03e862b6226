// What the tests of the second interface's deliverables share: the deliverable loaded as its host loads
// it (its one export), a host window that records the pages' notices, the settings page as the host
// asks for it, and the texts of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/exporters/zpi/DialogToolkit.h"
#include "media/exporters/zpi/ZpiRecords.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Modules.h"

namespace zpitest {

using ZpiExecuteFunction = int32_t (*)(uintptr_t handle, uint32_t command, uintptr_t a, void* b);

inline std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const win32::MessageBoxCall& call : win32::MessageBoxCalls()) texts.push_back(call.text);
    return texts;
}

// The notices (message 1124 with wparam 0) the host window got: the pages that sent them.
inline std::vector<win32::LParam>& PageNotices() {
    static std::vector<win32::LParam> notices;
    return notices;
}

inline win32::LResult PageHostProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                   win32::LParam lParam) {
    if (message == zpi::kZpiPageMessage && wParam == 0) PageNotices().push_back(lParam);
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// A fixture over one deliverable, loaded once for its suite.
class ZpiPluginTest : public ::testing::Test {
protected:
    static void LoadPlugin(const char* path) {
        library_ = win32::LoadLibraryA(path);
        ASSERT_NE(library_, nullptr);
        execute_ = reinterpret_cast<ZpiExecuteFunction>(win32::GetProcAddress(library_, "ZPIExecute"));
        ASSERT_NE(execute_, nullptr);
        win32::WndClassA hostClass;
        hostClass.windowProc = &PageHostProc;
        hostClass.className = "ZpiPluginTestHost";
        win32::RegisterClassA(&hostClass);
    }
    static void TearDownTestSuite() { win32::FreeLibrary(library_); }
    static win32::Hwnd MakeHostWindow() {
        return win32::CreateWindowExA(0, "ZpiPluginTestHost", "", 0xCF0000, 0, 0, 640, 480, 0, 0, nullptr,
                                      nullptr);
    }
    // The object's settings page inside host, after the messages it posted itself.
    static win32::Hwnd ShowPage(uintptr_t object, win32::Hwnd host) {
        zpi::ZPISettingsRequest request{sizeof(zpi::ZPISettingsRequest), host, 0};
        EXPECT_EQ(execute_(object, zpi::ZPICmd_ShowSettings, 0, &request), zpi::kZpiOk);
        win32::Msg message;
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) win32::DispatchMessageA(&message);
        return request.page;
    }
    static uintptr_t NewExporter() {
        uintptr_t object = 0;
        EXPECT_EQ(execute_(1, zpi::ZPICmd_CreateExporter, 0, &object), zpi::kZpiOk);
        return object;
    }

    static inline win32::HMODULE library_ = nullptr;
    static inline ZpiExecuteFunction execute_ = nullptr;
};

} // namespace zpitest
