// A fixture for the emulation's tests: a private preferences file on a mapped drive, the memory
// figures of the kernel stand-in pinned, and the emulation heap made and disposed around each test.
#pragma once

#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Regions.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

struct WindowRecord;

namespace toolboxtest {

// A length-prefixed copy of a text (at most 255 bytes), and its bytes as the calls take them.
inline std::string Pascal(const std::string& text) {
    return std::string(1, char(text.size())) + text;
}
inline const uint8_t* P(const std::string& pascal) {
    return reinterpret_cast<const uint8_t*>(pascal.data());
}

class ToolboxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The preferences file's text, and one key of its "Jostrum" section as the file holds it.
    std::string PrefsText() const;
    std::string PrefsValue(const std::string& key) const;
    // Makes the emulation heap and its limits over a profile whose usage estimate follows the heaps
    // alone ("TrackMemoryWithGPMI" 0), so that figures are exact.
    void StartMemory();
    // Replaces the preferences file by these lines of section "Jostrum".
    void WritePrefs(const std::map<std::string, std::string>& keys) const;
    std::filesystem::path folder_;
};

// The fixture above with the emulation heap made and graphics started (InitGraf at the screen depth
// the depth switch gives, 32 by default), shut down and the depth global given back afterwards.
class GraphicsTest : public ToolboxTest {
protected:
    void SetUp() override;
    void TearDown() override;
    int16_t savedDepth_ = 0;
};

// The graphics fixture with the Font Manager started and a 32-bit world of worldBounds_ as the
// current port; the font is given back, the world disposed and the port restored afterwards.
class FontPortTest : public GraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    Rect worldBounds_{0, 0, 20, 40};
    GrafPtr previous_ = nullptr;
    GWorldPtr world_ = nullptr;
};

// The graphics fixture with the Font Manager started, the emulation's window classes registered and a
// colour window owner_ (300 x 200) whose pixel map's Win32 window is the visible top-level parent_,
// for managers that make child windows; both are destroyed and the fonts shut down afterwards.
class ChildWindowTest : public GraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The window's style bits, and its place in its parent as "left,top widthxheight".
    static uint32_t Style(win32::Hwnd window);
    static std::string Place(win32::Hwnd window);
    WindowRecord* owner_ = nullptr;
    win32::Hwnd parent_ = 0;
};

// Adds the bytes as resource (type, id), unnamed, to the current resource file and releases it.
void AddResourceBytes(OSType type, int16_t id, const std::string& bytes);

// A rectangle as "top,left,bottom,right"; a region's box the same way.
std::string RectText(const Rect& rect);
std::string BoxText(RgnHandle region);
// The clip region's box of a dc in device coordinates as "left,top,right,bottom", or "none".
std::string DcClip(gdi::HDC dc);

// A 1-bit world's top-left width x height pixels as '1' where black (painted), row by row; and the
// same picture from a predicate of (x, y).
std::string PaintedBits(GrafPtr world, int width, int height);
std::string ExpectedBits(int width, int height, const std::function<bool(int, int)>& inside);

inline constexpr const char* kPrefsPath = "P:\\prefs\\app.ini";

} // namespace toolboxtest
