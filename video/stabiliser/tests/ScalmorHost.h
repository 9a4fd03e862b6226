// Test fixture of the stabiliser effect: Scalmor loaded by the effect interface's test host from its
// module file, as the host loads it, globally set up, its parameters defined, and instances made.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/jostrum/TestHost.h"
#include "outside/win32/Process.h"

namespace stabiliser_test {

// Frames of width x height made by ffmpeg's test pattern (one thread, once a run for each size and
// count), as raw ARGB.
inline std::optional<jostrum::ArgbFrames> TestPatternFrames(int32_t width, int32_t height, int32_t count) {
    EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    outsidetool::ScratchFolder folder("scalmor-frames-");
    if (!folder.IsMade()) return std::nullopt;
    const std::string path = folder.Path("frames.argb");
    int status = 0;
    outsidetool::MadeOnce("ffmpeg -v error -nostdin -y -threads 1 -f lavfi -i testsrc=size=" +
                              std::to_string(width) + "x" + std::to_string(height) + ":rate=25 -frames:v " +
                              std::to_string(count) + " -f rawvideo -pix_fmt argb",
                          path, &status);
    EXPECT_EQ(status, 0);
    return jostrum::ReadArgbFrames(path, width, height);
}

// One picture of a lavfi source at width x height made by ffmpeg (one thread, once a run for each),
// through the filters when there are any, as raw ARGB.
inline std::optional<jostrum::ArgbFrames> LavfiStill(const std::string& source, int32_t width, int32_t height,
                                                     const std::string& filters = "") {
    EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    outsidetool::ScratchFolder folder("scalmor-still-");
    if (!folder.IsMade()) return std::nullopt;
    const std::string path = folder.Path("still.argb");
    int status = 0;
    outsidetool::MadeOnce("ffmpeg -v error -nostdin -y -threads 1 -filter_threads 1 -f lavfi -i " + source +
                              "=s=" + std::to_string(width) + "x" + std::to_string(height) +
                              (filters.empty() ? "" : " -vf '" + filters + "'") +
                              " -frames:v 1 -f rawvideo -pix_fmt argb",
                          path, &status);
    EXPECT_EQ(status, 0);
    return jostrum::ReadArgbFrames(path, width, height);
}

// A clip of width x height cut from the still's first picture at each (x, y) offset in turn.
inline jostrum::ArgbFrames CutFrames(const jostrum::ArgbFrames& still, int32_t width, int32_t height,
                                     const std::vector<std::pair<int32_t, int32_t>>& offsets) {
    jostrum::ArgbFrames frames{width, height, {}};
    for (const auto& [x, y] : offsets) {
        std::vector<uint8_t> picture(size_t(width) * height * 4);
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(&picture[size_t(row) * width * 4],
                        &still.pictures[0][(size_t(row + y) * still.width + size_t(x)) * 4],
                        size_t(width) * 4);
        frames.pictures.push_back(std::move(picture));
    }
    return frames;
}

// The pixels of an output world that still hold the host's fill in all four bytes (never written).
inline size_t UnwrittenPixels(const std::vector<uint8_t>& pixels, uint8_t fill) {
    size_t unwritten = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        unwritten +=
            pixels[i] == fill && pixels[i + 1] == fill && pixels[i + 2] == fill && pixels[i + 3] == fill;
    return unwritten;
}

class ScalmorHost : public ::testing::Test {
protected:
    // Loads the module and runs global and parameter set-up; the frames are ffmpeg's, 64 x 48.
    void SetUp() override { LoadWith({}); }
    void TearDown() override { Release(); }

    // Sets the instances and the module down and lets them go.
    void Release() {
        for (const auto& instance : instances_)
            if (instance->SequenceData() != nullptr) instance->Command(jostrum::kCommandSequenceSetdown);
        instances_.clear();
        if (host_ && host_->GlobalData() != nullptr && setup_)
            setup_->Command(jostrum::kCommandGlobalSetdown);
        setup_.reset();
        host_.reset();
    }

    // Loads the module afresh (after letting the instances so far go) over frames of ffmpeg's test
    // pattern.
    void LoadWith(const jostrum::TestHostConfig& config, int32_t width = 64, int32_t height = 48,
                  int32_t frames = 3) {
        Release();
        host_ = std::make_unique<jostrum::TestHost>(config);
        ASSERT_TRUE(host_->Load(win32::HostPathToDriveC(SCALMOR_FILE))) << host_->LoadError();
        std::optional<jostrum::ArgbFrames> pictures = TestPatternFrames(width, height, frames);
        ASSERT_TRUE(pictures);
        host_->SetFrames(std::move(*pictures));
        setup_ = host_->NewInstance();
        ASSERT_EQ(setup_->Command(jostrum::kCommandGlobalSetup), jostrum::kErrNone);
        ASSERT_EQ(setup_->Command(jostrum::kCommandParamsSetup), jostrum::kErrNone);
    }

    // A new instance with the effect's parameters and its sequence block.
    jostrum::TestInstance& Instance() {
        instances_.push_back(host_->NewInstance());
        EXPECT_EQ(instances_.back()->Command(jostrum::kCommandSequenceSetup), jostrum::kErrNone);
        return *instances_.back();
    }

    std::unique_ptr<jostrum::TestHost> host_;
    std::unique_ptr<jostrum::TestInstance> setup_; // the instance global and parameter set-up ran on
    std::vector<std::unique_ptr<jostrum::TestInstance>> instances_;
};

} // namespace stabiliser_test
