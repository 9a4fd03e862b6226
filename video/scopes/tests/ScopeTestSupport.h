// Test helpers of the scopes: the library loaded by name as an outside caller loads it, a 32-bit
// bottom-up section with a guard value around the scope area, source pictures, and pictures written as
// PNG through ffmpeg.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outside/gdi/Gdi.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "video/scopes/Pruvel.h"

namespace scopetest {

using WaveformFn = int32_t (*)(WFMonitorParams*);
using VectorscopeFn = int32_t (*)(VectorscopeParams*);

// The two exports of the deliverable, bound by name; the library stays loaded for the process.
struct Exports {
    WaveformFn waveform = nullptr;
    VectorscopeFn vectorscope = nullptr;
};
inline const Exports& Library() {
    static const Exports exports = [] {
        Exports bound;
        win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(PRUVEL_FILE).c_str());
        if (module == nullptr) return bound;
        bound.waveform = reinterpret_cast<WaveformFn>(win32::GetProcAddress(module, "BRTIWFMonitor"));
        bound.vectorscope = reinterpret_cast<VectorscopeFn>(win32::GetProcAddress(module, "BRTIVectorscope"));
        return bound;
    }();
    return exports;
}

inline constexpr uint32_t kGuard = 0x5A3C7E11;

// A 32-bit bottom-up DIB section of width x height filled with the guard value.
class Canvas {
public:
    Canvas(int32_t width, int32_t height) : width_(width), height_(height) {
        gdi::BitmapInfoHeader header;
        header.size = sizeof header;
        header.width = width;
        header.height = height;
        header.planes = 1;
        header.bitCount = 32;
        void* bits = nullptr;
        section_ = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        Fill(kGuard);
    }
    ~Canvas() { gdi::DeleteObject(section_); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    gdi::HBITMAP Bitmap() const { return section_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void Fill(uint32_t value) {
        for (int32_t i = 0; i < width_ * height_; ++i) bits_[i] = value;
    }
    // The word at (x, y), y downward.
    uint32_t& At(int32_t x, int32_t y) { return bits_[size_t(height_ - 1 - y) * size_t(width_) + size_t(x)]; }
    uint32_t At(int32_t x, int32_t y) const {
        return bits_[size_t(height_ - 1 - y) * size_t(width_) + size_t(x)];
    }
    // Pixels outside rect that lost the guard value.
    int32_t GuardBroken(const ScopeRect& rect) const {
        int32_t broken = 0;
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) {
                const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                if (!inside && At(x, y) != kGuard) ++broken;
            }
        return broken;
    }
    // The pixels top row first, bytes blue, green, red, alpha (alpha forced opaque for viewing).
    std::vector<uint8_t> TopDownBgra() const {
        std::vector<uint8_t> bytes(size_t(width_) * size_t(height_) * 4);
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) {
                const uint32_t p = At(x, y) | 0xFF000000u;
                std::memcpy(&bytes[(size_t(y) * size_t(width_) + size_t(x)) * 4], &p, 4);
            }
        return bytes;
    }

private:
    int32_t width_;
    int32_t height_;
    gdi::HBITMAP section_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// A source picture of 32-bit words, rows top first, row length width x 4.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> words;

    Picture(int32_t w, int32_t h, uint32_t value)
        : width(w), height(h), words(size_t(w) * size_t(h), value) {}
    uint32_t& At(int32_t x, int32_t y) { return words[size_t(y) * size_t(width) + size_t(x)]; }
};

// A word of bytes blue, green, red, alpha.
constexpr uint32_t Bgra(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
    return uint32_t(blue) | (uint32_t(green) << 8) | (uint32_t(red) << 16) | (uint32_t(alpha) << 24);
}

inline int32_t Red(uint32_t p) {
    return int32_t((p >> 16) & 0xFF);
}
inline int32_t Green(uint32_t p) {
    return int32_t((p >> 8) & 0xFF);
}
inline int32_t Blue(uint32_t p) {
    return int32_t(p & 0xFF);
}

// Points a record of either scope at the picture.
template <typename Record> void UsePicture(Record& params, const Picture& picture) {
    params.source = picture.words.data();
    params.sourceWidth = picture.width;
    params.sourceHeight = picture.height;
    params.sourceRowBytes = picture.width * 4;
}

// Runs a shell command, feeding it input on standard input (when given) and answering its standard
// output; fails the test when it does not exit 0.
inline std::vector<uint8_t> RunTool(const std::string& command, const std::vector<uint8_t>* input = nullptr) {
    std::vector<uint8_t> output;
    std::string full = command;
    std::string inputFile;
    if (input != nullptr) {
        char name[] = "/tmp/scopetest-inXXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        if (fd < 0) return output;
        FILE* file = fdopen(fd, "wb");
        std::fwrite(input->data(), 1, input->size(), file);
        std::fclose(file);
        inputFile = name;
        full = command + " < '" + inputFile + "'";
    }
    FILE* pipe = popen(full.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << full;
    if (pipe != nullptr) {
        uint8_t buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.insert(output.end(), buffer, buffer + got);
        EXPECT_EQ(pclose(pipe), 0) << "failed: " << full;
    }
    if (!inputFile.empty()) std::remove(inputFile.c_str());
    return output;
}

// Writes the canvas as a PNG file through ffmpeg (a missing ffmpeg fails the test).
inline void WritePng(const Canvas& canvas, const std::string& path) {
    const std::vector<uint8_t> bytes = canvas.TopDownBgra();
    RunTool("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(canvas.Width()) +
                "x" + std::to_string(canvas.Height()) + " -i - -threads 1 -frames:v 1 '" + path + "'",
            &bytes);
}

} // namespace scopetest
