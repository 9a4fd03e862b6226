// What the C-interface tests share: text records made through the interface, and host paths as the
// engine's Windows paths on drive C: (the host's root).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "dvd/api/DravelAPI.h"

// The test queries Parvane exports in builds with tests (dvd/ParvaneTestHooks.cpp); names are 64 bytes.
extern "C" {
bool ParvaneTestPGCAt(void* handle, uint32_t index, char* name, int32_t* domain);
bool ParvaneTestAddMenu(void* handle, char* name);
bool ParvaneTestPGCTiming(void* handle, const char* pgcName, double* userPlayTime, uint32_t* stillTime);
int32_t ParvaneTestEndAction(void* handle, const char* movieName, char* target);
int32_t ParvaneTestTrackCount(void* handle, const char* pgcName, int32_t type);
bool ParvaneTestEntryPoint(void* handle, const char* pgcName, uint32_t index, double* time, bool* chapter,
                           bool* seamless);
bool ParvaneTestAddStreamChapter(void* handle, const char* entry, uint32_t index, double time, uint32_t type);
void ParvaneTestSetHostProgram(const char* windowsPath);
int32_t ParvaneTestLastEdit(void* handle, uint32_t* kind, uint32_t* date, char* application);
int32_t ParvaneTestPaletteEntries(void* handle, bool erase);
int32_t ParvaneTestTrackSegments(void* handle, const char* pgcName, int32_t type, uint32_t n,
                                 double* endTime);
bool ParvaneTestMenuState(void* handle, const char* menuName, bool* backgroundMotion, double* motionDuration,
                          char* backgroundEntry);
void ParvaneTestGetDefaultFrame(int32_t edges[4]);
int32_t ParvaneTestOwnPalette(void* handle, const char* pgcName, int32_t keep, bool* useGlobal);
int32_t ParvaneTestMenuItem(void* handle, const char* menuName, uint32_t index, int32_t bounds[4],
                            uint32_t* number, bool* autoActivate, char* linkTarget, char* text,
                            bool* subpictureOn);
bool ParvaneTestJacket(void* handle, char* entry, int32_t* streamId);
bool ParvaneTestDiscSettings(void* handle, uint32_t values[6]);
int32_t ParvaneTestCopyrighted(void* handle, const char* pgcName);
int32_t ParvaneTestMenuKey(void* handle, const char* pgcName, char* target);
int32_t ParvaneTestButtonCommands(void* handle, const char* menuName, uint32_t index, uint32_t* highlighted);
bool ParvaneTestMenuFontColour(void* handle, const char* menuName, double hsl[3]);
bool ParvaneTestMenuColourSet(void* handle, const char* menuName, int32_t which, uint32_t values[4]);
void ParvaneTestSetDefaultFrame(int32_t left, int32_t top, int32_t right, int32_t bottom);
}

namespace apitest {

// A kind-0 record of `text` made by DR_NewString, freed with the holder.
struct Text {
    DR_String* record;
    explicit Text(const std::string& text) : record(DR_NewString(0, int32_t(text.size()))) {
        std::memcpy(record->data, text.data(), text.size());
    }
    ~Text() { DR_FreeString(record); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
};

inline std::string OnDriveC(const std::filesystem::path& host) {
    std::string path = "C:" + host.string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Makes `clip`, seconds of NTSC DVD video (test pattern; at the target's bit rate unless `videoRate`,
// ffmpeg's form such as "800k", is given) and AC-3 audio (a sine), with ffmpeg pinned to one thread
// so the bytes never depend on the machine; false when ffmpeg fails or is missing.
inline bool MakeDVDClip(const std::filesystem::path& clip, int seconds, const std::string& videoRate = "") {
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
        "sine=sample_rate=48000 -t " +
        std::to_string(seconds) + " -threads 1 -target ntsc-dvd" +
        (videoRate.empty() ? "" : " -b:v " + videoRate) + " -slices 1 -bitexact '" + clip.string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

// Makes `still`, a 320x240 picture (a BMP for a .bmp name), with ffmpeg pinned to one thread; false
// when ffmpeg fails or is missing.
inline bool MakeStill(const std::filesystem::path& still) {
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240 -frames:v 1 "
                                "-threads 1 '" +
                                still.string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

// Adds the file to the project (EXPECTing success) and answers the selector of its first stream.
inline DR_MediaStream AddFirstStream(DR_Project project, const std::filesystem::path& file) {
    Text path(OnDriveC(file));
    DR_MediaFileInfo info{};
    EXPECT_EQ(DR_AddMediaFile(project, path.record, &info, nullptr, 0), 0);
    DR_MediaStream stream{};
    std::memcpy(stream.name, info.name, sizeof stream.name);
    stream.stream = info.firstStream;
    return stream;
}

// A fresh folder below /tmp and the engine started; TearDown stops the engine and removes the folder.
class EngineFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-api-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        ASSERT_EQ(DR_Initialize(), 0);
    }
    void TearDown() override {
        DR_Deinitialize();
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }

    std::filesystem::path base_;
};

// EngineFolder holding a clip ffmpeg makes (MakeDVDClip) and an NTSC DVD project made in the folder
// with the clip added: its video and audio stream selectors. TearDown disposes of the project first.
class ClipProject : public EngineFolder {
protected:
    ClipProject(int seconds, std::string videoRate) : seconds_(seconds), videoRate_(std::move(videoRate)) {}
    void SetUp() override {
        EngineFolder::SetUp();
        if (HasFatalFailure()) return;
        clip_ = base_ / "clip.mpg";
        ASSERT_TRUE(MakeDVDClip(clip_, seconds_, videoRate_)) << "ffmpeg is required (scripts/packages.txt)";
        std::filesystem::create_directories(base_ / "projects");
        Text name("clip"), folder(OnDriveC(base_ / "projects"));
        project_ = DR_NewDR(name.record, folder.record, 1, 0);
        ASSERT_EQ(DR_GetLastError(), 0);
        Text path(OnDriveC(clip_));
        DR_MediaFileInfo info{};
        ASSERT_EQ(DR_AddMediaFile(project_, path.record, &info, nullptr, 0), 0);
        ASSERT_EQ(info.streamCount, 2u);
        for (uint32_t index = 0; index < 2; ++index) {
            DR_MediaStream stream{};
            std::memcpy(stream.name, info.name, sizeof stream.name);
            stream.stream = index;
            (DR_IsVideo(project_, stream) ? video_ : audio_) = stream;
        }
    }
    void TearDown() override {
        DR_DisposeProject(project_);
        EngineFolder::TearDown();
    }

    std::filesystem::path clip_;
    DR_Project project_ = nullptr;
    DR_MediaStream video_{}, audio_{};

private:
    int seconds_;
    std::string videoRate_;
};

} // namespace apitest
