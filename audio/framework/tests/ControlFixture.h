// What the framework's control tests share: a frame of an editor that logs begin-edit and end-edit, a
// 32-bit screen to draw into, a listener that logs the values it is told, the scripted mouse, a frozen
// process clock, and pictures written for ImageMagick to compare (kept only when a test fails).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Frame.h"
#include "outside/vstgui/GuiEditor.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32/Clock.h"

namespace audio::testing {

// Begin-edit and end-edit of the frame, and the listener's calls, in one log: "begin 7", "value 0.5",
// "end 7".
struct ControlLog : vstgui::AEffGUIEditor, vstgui::CControlListener {
    ControlLog() : AEffGUIEditor(nullptr) {}
    void beginEdit(int32_t index) override { entries.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { entries.push_back("end " + std::to_string(index)); }
    void valueChanged(vstgui::CDrawContext*, vstgui::CControl* control) override {
        values.push_back(control->getValue());
        entries.push_back("value");
    }
    std::vector<std::string> entries;
    std::vector<float> values;
};

// 0x00RRGGBB as the screen's pixels hold it.
constexpr uint32_t Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// Writes 0x00RRGGBB pixels, row by row from the top, as a binary PPM.
inline void WritePpm(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (int32_t i = 0; i < width * height; ++i) {
        const uint32_t p = pixels[i];
        const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
        out.write(rgb, 3);
    }
}

// Runs a command and answers its standard output and error.
inline std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return "cannot run";
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

// A fresh folder for the pictures a test writes, removed with them at the end of the scope unless the
// test has failed by then: a failed comparison's pictures stay to be looked at, and every failure
// inside the scope names the folder ("pictures in ...").
class PictureFolder {
public:
    PictureFolder()
        : scratch_("audio-pictures-"), trace_(__FILE__, __LINE__, "pictures in " + scratch_.Path("")) {
        if (!scratch_.IsMade()) ADD_FAILURE() << "no folder for the pictures";
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;
    ~PictureFolder() {
        if (::testing::Test::HasFailure()) scratch_.Keep();
    }
    // The path of a picture named name in the folder.
    std::string Path(const std::string& name) const { return scratch_.Path(name); }

private:
    outsidetool::ScratchFolder scratch_;
    ::testing::ScopedTrace trace_;
};

// The frame's whole window drawn redraws times into an offscreen picture of its size (meters move a
// step per redraw), written as PPM; answers the pixels, row by row from the top.
inline std::vector<uint32_t> WriteWindow(vstgui::CFrame* frame, const std::string& path,
                                         int32_t redraws = 1) {
    const vstgui::CRect& size = frame->getViewSize();
    vstgui::COffscreenContext window(frame, size.width(), size.height());
    for (int32_t i = 0; i < redraws; ++i) frame->draw(&window);
    WritePpm(path, window.pixels(), size.width(), size.height());
    return std::vector<uint32_t>(window.pixels(), window.pixels() + size.width() * size.height());
}

// A bitmap drawn alone into a picture of its size, written as PPM.
inline void WriteBitmap(vstgui::CBitmap* bitmap, const std::string& path) {
    ASSERT_NE(bitmap, nullptr) << path;
    vstgui::COffscreenContext picture(nullptr, bitmap->getWidth(), bitmap->getHeight());
    bitmap->draw(&picture, vstgui::CRect{0, 0, bitmap->getWidth(), bitmap->getHeight()});
    WritePpm(path, picture.pixels(), bitmap->getWidth(), bitmap->getHeight());
}

// ImageMagick arguments that composite the w x h crop at (fromX, fromY) of a picture file at (x, y).
inline std::string PlacedCrop(const std::string& file, int32_t w, int32_t h, int32_t fromX, int32_t fromY,
                              int32_t x, int32_t y) {
    return " \\( " + file + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
           std::to_string(fromX) + "+" + std::to_string(fromY) + " +repage \\) -geometry +" +
           std::to_string(x) + "+" + std::to_string(y) + " -composite";
}

// ImageMagick arguments that fill the box with both corners (x0, y0) and (x1, y1) inside.
inline std::string FilledBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& colour) {
    return " -fill '" + colour + "' -draw 'rectangle " + std::to_string(x0) + "," + std::to_string(y0) + " " +
           std::to_string(x1) + "," + std::to_string(y1) + "'";
}

// The same mask (ImageMagick draw arguments) over our window picture and over the golden picture that
// the convert command goldenCommand builds; answers compare's count of differing pixels.
inline std::string MaskedDifference(const std::string& window, const std::string& goldenCommand,
                                    const std::string& mask) {
    const std::string ours = window + "-masked.png", golden = window + "-golden.png";
    RunCommand(goldenCommand + " +antialias" + mask + " " + golden);
    RunCommand("/usr/bin/convert " + window + " +antialias" + mask + " " + ours);
    return RunCommand("/usr/bin/compare -metric AE " + ours + " " + golden + " null:");
}

class ControlTest : public ::testing::Test {
protected:
    static constexpr int32_t kScreenWidth = 160;
    static constexpr int32_t kScreenHeight = 140;

    void SetUp() override {
        win32::ResetInputForTesting();
        vstgui::SetMouseScriptForTesting({});
    }
    void TearDown() override {
        vstgui::SetMouseScriptForTesting({});
        win32::ResetInputForTesting();
        win32::SetClockFrozenForTesting(false);
        win32::SetClockOffsetForTesting(0);
    }

    uint32_t pixel(int32_t x, int32_t y) const { return screen.pixels()[y * kScreenWidth + x] & 0x00FFFFFF; }

    // A bitmap of width x height in one colour (0x00RRGGBB).
    static vstgui::CBitmap* Filled(int32_t width, int32_t height, uint32_t colour) {
        auto* bitmap = new vstgui::CBitmap(width, height);
        for (int32_t i = 0; i < width * height; ++i) bitmap->pixels()[i] = colour;
        return bitmap;
    }

    // Writes the screen as a binary PPM.
    void writeScreen(const std::string& path) const {
        WritePpm(path, screen.pixels(), kScreenWidth, kScreenHeight);
    }

    static std::string Run(const std::string& command) { return RunCommand(command); }

    // Moves the frozen process clock on by milliseconds.
    void advanceClock(int64_t milliseconds) {
        clockOffset_ += milliseconds;
        win32::SetClockOffsetForTesting(clockOffset_);
    }
    void freezeClock() {
        win32::SetClockFrozenForTesting(true);
        clockOffset_ = 0;
        win32::SetClockOffsetForTesting(0);
    }

    ControlLog log;
    vstgui::CFrame frame{vstgui::CRect{0, 0, kScreenWidth, kScreenHeight}, 0, &log};
    vstgui::COffscreenContext screen{&frame, kScreenWidth, kScreenHeight};

private:
    int64_t clockOffset_ = 0;
};

} // namespace audio::testing
