// A fixture for Korvel's tests: a temporary application-data folder, the stand-in engine beside the
// test program, code page 936, and a test host whose compile record carries a frame rate.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "encoder/korvel/CompileEntry.h"
#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/ExportWorker.h"
#include "encoder/korvel/TimelineEncoder.h"
#include "encoder/korvel/tests/engine/FakeEngineControl.h"
#include "outside/host/HostRecords.h"
#include "outside/host/TestHost.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Drives.h"

namespace korvel_test {

namespace fs = std::filesystem;

// The stand-in engine that Korvel's code in this program loads ("Parvane.dll" beside the program),
// loaded once for the whole program and never let go: a control's address and the state it sets (the
// recorders, the start result) must outlive the call also when Korvel has not loaded the engine yet, or
// has let it go; freed, the library would unload and take both with it. Null when it is missing.
inline win32::HMODULE HeldEngine() {
    static const win32::HMODULE engine = win32::LoadLibraryA(korvel::kEngineLibrary);
    return engine;
}
// The engine's log, and its reset with the start result to answer.
inline std::string EngineLog() {
    win32::HMODULE engine = HeldEngine();
    if (engine == nullptr) return "no engine";
    const auto log = reinterpret_cast<const char* (*)()>(win32::GetProcAddress(engine, "FakeEngineLog"));
    return log != nullptr ? log() : "no log";
}
// A control export of the stand-in engine (FakeEngineControl.h), null when it is missing.
template <typename Function> Function EngineControl(const char* name) {
    win32::HMODULE engine = HeldEngine();
    if (engine == nullptr) return nullptr;
    return reinterpret_cast<Function>(win32::GetProcAddress(engine, name));
}
inline void ResetEngine(int32_t initResult = 0) {
    win32::HMODULE engine = HeldEngine();
    ASSERT_NE(engine, nullptr);
    const auto reset = reinterpret_cast<void (*)(int32_t)>(win32::GetProcAddress(engine, "FakeEngineReset"));
    ASSERT_NE(reset, nullptr);
    reset(initResult);
}

// "关闭" in code page 936: the progress window's button once the export has ended in an error.
inline constexpr char kCloseText[] = "\xB9\xD8\xB1\xD5";

inline int32_t FailingEncode(korvel::ExportSession&) {
    win32::QueueDialogClick(korvel::kIdCancelButton, kCloseText);
    return korvel::kEncodeFailed;
}

// The host's settings queries (11 one frame's duration, 12 the time base, in the host's time units),
// answered from TimelineSettings(), which a test sets; 29.97 frames a second unless it does.
struct TimelineSettingsAnswers {
    std::string tempFolder;
    int32_t sampleRate = 48000;
    int32_t frameDuration = 1001;
    int32_t timeBase = 30000;
};
inline TimelineSettingsAnswers& TimelineSettings() {
    static TimelineSettingsAnswers answers;
    return answers;
}
inline int32_t TimelineSettingsQuery(int32_t selector, intptr_t* value) {
    const TimelineSettingsAnswers& answers = TimelineSettings();
    switch (selector) {
    case host::kSettingTempFolder:
        *value = reinterpret_cast<intptr_t>(answers.tempFolder.c_str());
        return 0;
    case host::kSettingSampleRate:
        *value = answers.sampleRate;
        return 0;
    case host::kSettingFrameDuration:
        *value = answers.frameDuration;
        return 0;
    case host::kSettingTimeBase:
        *value = answers.timeBase;
        return 0;
    default:
        return host::kSuiteErrUnsupported;
    }
}

class KorvelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("korvel-" + std::to_string(getpid()));
        fs::create_directories(root_ / "AppData" / "Corvane" / "Marquel Pro" / "7.0");
        fs::create_directories(root_ / "Temp");
        savedAppData_ = win32::EnvironmentValue("APPDATA");
        win32::SetEnvironmentVariableA("APPDATA",
                                       win32::HostPathToDriveC((root_ / "AppData").string()).c_str());
        ASSERT_TRUE(win32::SetAnsiCodePage(936));
        ResetEngine();
        // Exports fail at once in their encoding unless a test says otherwise; the user then
        // closes the window that shows the error.
        korvel::SetEncodeStep(FailingEncode);
        win32::ResetDialogScript();
        win32::ResetMessageBoxes();
        host::TestHostConfig config;
        config.tempFolder = win32::HostPathToDriveC((root_ / "Temp").string()) + "\\";
        config.width = 720; // the probe video codec's frame size
        config.height = 480;
        config.wholeRange = {10, 310};  // frames
        config.range = {60000, 240000}; // host time units, 30000 a second
        host_ = std::make_unique<host::TestHost>(config);
        // 30000/1001 frames a second at the host's offsets 0x245 and 0x249.
        host::SetOutputU32(host_->Compile().output, 573, 30000);
        host::SetOutputU32(host_->Compile().output, 577, 1001);
    }
    void TearDown() override {
        korvel::SetSettingsDialog(nullptr);
        korvel::SetEncodeStep(nullptr);
        win32::ResetDialogScript();
        win32::ResetMessageBoxes();
        host_.reset();
        win32::SetEnvironmentVariableA("APPDATA", savedAppData_.empty() ? nullptr : savedAppData_.c_str());
        win32::SetAnsiCodePage(1252);
        fs::remove_all(root_);
    }

    int32_t Call(int32_t selector) {
        return korvel::CompileEntry(selector, host_->Parms(), &host_->Compile(), &host_->Range());
    }
    // Maps the letter to a CD drive over the temporary folder, where the stand-in engine's
    // recorders are found.
    static bool MapRecorderDrive(char letter, const fs::path& folder) {
        win32::DriveConfig cd;
        cd.hostFolder = folder.string();
        cd.driveType = win32::kDriveCdrom;
        return win32::MapDrive(letter, cd);
    }
    fs::path PreferencesFile() const {
        return root_ / "AppData" / "Corvane" / "Marquel Pro" / "7.0" / "Korvel.preferences";
    }

    fs::path root_;
    std::string savedAppData_;
    std::unique_ptr<host::TestHost> host_;
};

} // namespace korvel_test
