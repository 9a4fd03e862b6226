// What the C-interface tests share: text records made through the interface, and host paths as the
// engine's Windows paths on drive C: (the host's root).
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/files/Drives.h"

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
int32_t ParvaneTestGroupPaletteEntries(void* handle, const char* groupName);
int32_t ParvaneTestTrackSegments(void* handle, const char* pgcName, int32_t type, uint32_t n,
                                 double* endTime);
void ParvaneTestCountSleeps(int32_t on);
uint32_t ParvaneTestSleeps();
uint64_t ParvaneTestSleptMilliseconds();
void ParvaneTestForgetRecorders();
bool ParvaneTestAddDataFile(void* handle, const char* windowsPath);
bool ParvaneTestDataFolder(void* handle, bool* hasFile, bool* isDirectory, char* name);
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
int32_t ParvaneTestProjectText(void* handle, char* text, uint32_t size);
int64_t ParvaneTestSelectedSpeed();
int64_t ParvaneTestSegmentStream(void* handle, const char* pgcName, int32_t type, uint32_t n, uint32_t index,
                                 char* entry);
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

// The project's whole tree as tree text (ParvaneTestProjectText); empty for no project.
inline std::string ProjectText(DR_Project project) {
    const int32_t length = ParvaneTestProjectText(project, nullptr, 0);
    if (length < 0) return std::string();
    std::string text(size_t(length) + 1, '\0');
    (void)ParvaneTestProjectText(project, text.data(), uint32_t(text.size()));
    text.resize(size_t(length));
    return text;
}

// The last error's text, as DR_GetLastErrorMessage copies it.
inline std::string LastErrorText() {
    DR_String* text = DR_NewString(0, 1024);
    DR_GetLastErrorMessage(text);
    std::string message(static_cast<const char*>(text->data));
    DR_FreeString(text);
    return message;
}

// A path in single quotes, as a word of a shell command.
inline std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// A progress callback that cancels at its first call.
inline int32_t CancelAtOnce(float, uintptr_t) {
    return 1;
}

inline std::string OnDriveC(const std::filesystem::path& host) {
    std::string path = "C:" + host.string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Makes `clip`, seconds of NTSC DVD video (test pattern, 4:3; at the target's bit rate unless `videoRate`,
// ffmpeg's form such as "800k", is given) and AC-3 audio (a sine), with ffmpeg pinned to one thread
// so the bytes never depend on the machine; false when ffmpeg fails or is missing. ffmpeg encodes each
// kind of clip once a process; a clip of a kind made before is a copy of that one.
inline bool MakeDVDClip(const std::filesystem::path& clip, int seconds, const std::string& videoRate = "") {
    int status = 0;
    outsidetool::MadeOnce("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 "
                          "-f lavfi -i sine=sample_rate=48000 -t " +
                              std::to_string(seconds) + " -threads 1 -target ntsc-dvd -aspect 4:3" +
                              (videoRate.empty() ? "" : " -b:v " + videoRate) + " -slices 1 -bitexact",
                          clip, &status);
    return status == 0;
}

// Key-frame times of the clip's video from its first one, as ffprobe reads them.
inline std::vector<double> KeyFrameTimes(const std::filesystem::path& clip) {
    const std::string command = "ffprobe -v error -threads 1 -select_streams v -show_entries "
                                "frame=key_frame,pts_time -of csv=p=0 '" +
                                clip.string() + "'";
    std::vector<double> times;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            int key = 0;
            double t = 0;
            if (std::sscanf(line, "%d,%lf", &key, &t) == 2 && key == 1) times.push_back(t);
        }
        pclose(pipe);
    }
    for (size_t i = times.size(); i-- > 0;) times[i] -= times.front();
    return times;
}

// Makes `still`, a 320x240 picture (a BMP for a .bmp name), with ffmpeg pinned to one thread (once a
// process for each kind of file); false when ffmpeg fails or is missing.
inline bool MakeStill(const std::filesystem::path& still) {
    int status = 0;
    outsidetool::MadeOnce(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240 -frames:v 1 -threads 1", still,
        &status);
    return status == 0;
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

// A fresh folder below /tmp and the engine started, and once MakeProject ran an NTSC DVD project in
// base_/projects; TearDown disposes of the project, stops the engine and removes the folder. The named
// streams of the files the engine writes (their Finder information) are kept in the folder too.
class EngineFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-api-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        win32::SetStreamStoreFolder((base_ / "streams").string());
        ASSERT_EQ(DR_Initialize(), 0);
    }
    void MakeProject(const std::string& name) {
        std::filesystem::create_directories(base_ / "projects");
        Text projectName(name), folder(OnDriveC(base_ / "projects"));
        project_ = DR_NewDR(projectName.record, folder.record, 1, 0);
        ASSERT_EQ(DR_GetLastError(), 0);
    }
    // Adds a clip of MakeDVDClip to the project; `video` and `audio` name its two streams.
    void AddClip(const std::filesystem::path& clip, DR_MediaStream& video, DR_MediaStream& audio) {
        Text path(OnDriveC(clip));
        DR_MediaFileInfo info{};
        ASSERT_EQ(DR_AddMediaFile(project_, path.record, &info, nullptr, 0), 0);
        ASSERT_EQ(info.streamCount, 2u);
        for (uint32_t index = 0; index < 2; ++index) {
            DR_MediaStream stream{};
            std::memcpy(stream.name, info.name, sizeof stream.name);
            stream.stream = index;
            (DR_IsVideo(project_, stream) ? video : audio) = stream;
        }
    }
    void TearDown() override {
        DR_DisposeProject(project_);
        project_ = nullptr;
        DR_Deinitialize();
        win32::SetStreamStoreFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }

    std::filesystem::path base_;
    DR_Project project_ = nullptr;
};

// EngineFolder holding a clip ffmpeg makes (MakeDVDClip) and the project "clip" with the clip added:
// its video and audio stream selectors.
class ClipProject : public EngineFolder {
protected:
    ClipProject(int seconds, std::string videoRate) : seconds_(seconds), videoRate_(std::move(videoRate)) {}
    void SetUp() override {
        EngineFolder::SetUp();
        if (HasFatalFailure()) return;
        clip_ = base_ / "clip.mpg";
        ASSERT_TRUE(MakeDVDClip(clip_, seconds_, videoRate_)) << "ffmpeg is required (scripts/packages.txt)";
        MakeProject("clip");
        if (HasFatalFailure()) return;
        AddClip(clip_, video_, audio_);
    }

    std::filesystem::path clip_;
    DR_MediaStream video_{}, audio_{};

private:
    int seconds_;
    std::string videoRate_;
};

// The simulated recorders as a host meets them: Start gives a fresh recorder state as after loading
// the engine (engine stopped), the recording module loaded and registered in a registry of its own,
// drive R: an optical drive, one simulated adapter, and the engine's sleeps counted (none waited);
// Stop undoes it all and removes the folder. Call both from the fixture's SetUp and TearDown.
class SimRecorders {
public:
    void Start() {
        char pattern[] = "/tmp/corvane-api-recorders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ / "cdrom");
        setenv("CORVANE_WIN32_REGISTRY", (folder_ / "registry").c_str(), 1);
        DR_Deinitialize();
        ParvaneTestForgetRecorders();
        qorvel::Reset();
        module_ = dlopen(ILBRANE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        const auto registerServer = reinterpret_cast<int32_t (*)()>(dlsym(module_, "DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), 0);
        win32::DriveConfig cdrom;
        cdrom.hostFolder = (folder_ / "cdrom").string();
        cdrom.driveType = win32::kDriveCdrom;
        ASSERT_TRUE(win32::MapDrive('R', cdrom));
        adapter_ = qorvel::AddAdapter();
        ParvaneTestCountSleeps(1);
    }
    void Stop() {
        DR_UnSelectDevice();
        DR_Deinitialize();
        ParvaneTestForgetRecorders();
        ParvaneTestCountSleeps(0);
        qorvel::Reset();
        win32::UnmapDrive('R');
        if (module_ != nullptr) {
            const auto unregister = reinterpret_cast<int32_t (*)()>(dlsym(module_, "DllUnregisterServer"));
            if (unregister != nullptr) unregister();
            dlclose(module_);
            module_ = nullptr;
        }
        unsetenv("CORVANE_WIN32_REGISTRY");
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    // A blank DVD-R in a DVD-R/-RW recorder at that target, named drive R:, its disc the file
    // ImagePath(target).
    qorvel::RecorderConfig DvdRecorder(int target) const {
        qorvel::RecorderConfig config;
        config.features = {0x001F, 0x002F};
        config.sequential = true;
        config.immediatePolls = 0;
        config.info.driveLetter = 'R' - 'A';
        config.imagePath = ImagePath(target).string();
        return config;
    }
    int AddDvdRecorder(int target) { return qorvel::AddRecorder(adapter_, target, DvdRecorder(target)); }
    std::filesystem::path ImagePath(int target) const {
        return folder_ / ("recorder-" + std::to_string(target) + ".img");
    }
    const std::filesystem::path& Folder() const { return folder_; }
    int Adapter() const { return adapter_; }

private:
    std::filesystem::path folder_;
    void* module_ = nullptr;
    int adapter_ = -1;
};

} // namespace apitest
