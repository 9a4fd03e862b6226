// What the C-interface tests share: text records made through the interface, and host paths as the
// engine's Windows paths on drive C: (the host's root).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"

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

// The last error's text, as DR_GetLastErrorMessage copies it.
inline std::string LastErrorText() {
    DR_String* text = DR_NewString(0, 1024);
    DR_GetLastErrorMessage(text);
    std::string message(static_cast<const char*>(text->data));
    DR_FreeString(text);
    return message;
}

inline std::string OnDriveC(const std::filesystem::path& host) {
    std::string path = "C:" + host.string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Makes `clip`, seconds of NTSC DVD video (test pattern) and AC-3 audio (a sine), with ffmpeg pinned
// to one thread so the bytes never depend on the machine; false when ffmpeg fails or is missing.
inline bool MakeDVDClip(const std::filesystem::path& clip, int seconds) {
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
        "sine=sample_rate=48000 -t " +
        std::to_string(seconds) + " -threads 1 -target ntsc-dvd -slices 1 -bitexact '" + clip.string() +
        "' 2>&1";
    return std::system(command.c_str()) == 0;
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

// A test with its own temporary folder `base_` (removed afterwards) and, once MakeProject ran, the
// engine started and an NTSC DVD project in base_/projects; the project is disposed of and the
// engine stopped after the test.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-api-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
    }
    void MakeProject(const std::string& name) {
        ASSERT_EQ(DR_Initialize(), 0);
        std::filesystem::create_directories(base_ / "projects");
        Text projectName(name), folder(OnDriveC(base_ / "projects"));
        project_ = DR_NewDR(projectName.record, folder.record, 1, 0);
        ASSERT_EQ(DR_GetLastError(), 0);
    }
    void TearDown() override {
        DR_DisposeProject(project_);
        DR_Deinitialize();
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }

    std::filesystem::path base_;
    DR_Project project_ = nullptr;
};

} // namespace apitest
