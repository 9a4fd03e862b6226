// What the framework's control tests share: a frame of an editor that logs begin-edit and end-edit, a
// 32-bit screen to draw into, a listener that logs the values it is told, the scripted mouse, a frozen
// process clock, and pictures written for ImageMagick to compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << kScreenWidth << ' ' << kScreenHeight << "\n255\n";
        for (int32_t i = 0; i < kScreenWidth * kScreenHeight; ++i) {
            const uint32_t p = screen.pixels()[i];
            const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
            out.write(rgb, 3);
        }
    }

    // Runs a command and answers its standard output and error.
    static std::string Run(const std::string& command) {
        std::string output;
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (pipe == nullptr) return "cannot run";
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
        return output;
    }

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
