// The emulation tests' fixture: mapped drive, preferences file, pinned memory figures.
#include "ToolboxTestSupport.h"

#include "foundation/frame/Heaps.h"
#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Profile.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextDrawing.h"
#include "foundation/toolbox/WindowManager.h"

#include "outside/gdi/Regions.h"
#include "outside/win32/MemoryStatus.h"
#include "outside/win32/Profile.h"
#include "outside/win32/files/Drives.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace toolboxtest {

// Later steps need earlier ones: the drive maps the new folder, and the preferences path lies on
// that drive. The emulation heap is not started here but in StartMemory, so a test of plain
// ToolboxTest can choose when to start it.
void ToolboxTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-toolbox-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and
    // folder_ is taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "prefs");
    win32::DriveConfig drive;
    drive.hostFolder = folder_.string();
    ASSERT_TRUE(win32::MapDrive('P', drive));
    EMUL_SetJMPrefsFile(kPrefsPath);
    // 1024 << 20 is 1,073,741,824 bytes, so figures drawn from physical memory do not vary with
    // the host.
    win32::SetPhysicalMemoryForTesting(1024ull << 20);
    MEM_SetMemUsageLimits(0, 0);
    elvast::toolbox::ResetUsageEstimateForTesting();
    SetGrowZone(nullptr);
}

void ToolboxTest::StartMemory() {
    // WritePrefs replaces the whole file, so lines a test wrote before calling StartMemory are
    // lost. The key has to be in place before the subsystem starts on the next line.
    WritePrefs({{"TrackMemoryWithGPMI", "0"}});
    ASSERT_EQ(EMUL_InitializeMemorySubsystem(), 0);
}

void ToolboxTest::TearDown() {
    // The heap is shut down first, while the mapped drive and the preferences file still exist.
    EMUL_ShutdownMemory();
    MEM_SetMemUsageLimits(0, 0);
    SetGrowZone(nullptr);
    win32::SetPhysicalMemoryForTesting(0);
    win32::FailWorkingSetSizeForTesting(0);
    EMUL_SetJMPrefsFile("");
    win32::UnmapDrive('P');
    // The error_code overload reports a failed deletion here instead of throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void GraphicsTest::SetUp() {
    ToolboxTest::SetUp();
    // A fatal assertion inside StartMemory returns only from StartMemory; this wrapper makes SetUp
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(StartMemory());
    savedDepth_ = gbits_per_pixel;
    InitGraf(nullptr);
}

void GraphicsTest::TearDown() {
    // Graphics ends while the emulation heap still exists, so the base TearDown, which shuts that
    // heap down, has to come last.
    EMUL_ShutdownGraf();
    gbits_per_pixel = savedDepth_;
    elvast::toolbox::ReleaseMainDeviceForTesting();
    ToolboxTest::TearDown();
}

void FontPortTest::SetUp() {
    GraphicsTest::SetUp();
    ASSERT_EQ(InitFonts(), 0);
    // Taken before _SetPort below, so that TearDown can put the port InitGraf left current back.
    previous_ = qd.thePort;
    ASSERT_EQ(NewGWorld(&world_, 32, &worldBounds_, nullptr, nullptr, 0), 0);
    _SetPort(world_);
}

void FontPortTest::TearDown() {
    // The font leaves both ports before EMUL_ShutdownFonts checks for locks, and the port is
    // switched back before the world is disposed, so the current port does not point at a disposed
    // world.
    EMUL_UnselectFont(world_);
    _SetPort(previous_);
    EMUL_UnselectFont(previous_); // binding selected the font there too
    DisposeGWorld(world_);
    EXPECT_EQ(EMUL_ShutdownFonts(), 0) << "no font left locked";
    GraphicsTest::TearDown();
}

void ChildWindowTest::SetUp() {
    GraphicsTest::SetUp();
    ASSERT_EQ(InitFonts(), 0);
    // Every time: other tests take the emulation's classes away again (a class registered already
    // stays as it is).
    RegisterEMULClasses();
    // Rect runs top, left, bottom, right: this is 200 high and 300 wide, the same size as the 300,
    // 200 (width, height) passed for parent_.
    const Rect bounds{0, 0, 200, 300};
    owner_ = NewCWindow(nullptr, &bounds, nullptr, 1, 0, nullptr, 0, 0);
    ASSERT_NE(owner_, nullptr);
    parent_ = win32::CreateWindowExA(0, "static", nullptr, win32::kWsVisible, 0, 0, 300, 200, 0, 0, nullptr,
                                     nullptr);
    (*owner_->port.colour.portPixMap)->window = parent_;
}

void ChildWindowTest::TearDown() {
    // The record refers to parent_ through its pixel map, so it is disposed before that window is
    // destroyed.
    DisposeWindow(owner_);
    win32::DestroyWindow(parent_);
    EMUL_UnselectFont(qd.thePort); // the font was selected into the current port too
    EMUL_ShutdownFonts();
    GraphicsTest::TearDown();
}

uint32_t ChildWindowTest::Style(win32::Hwnd window) {
    return static_cast<uint32_t>(win32::GetWindowLongPtrA(window, win32::kGwlStyle));
}

// Width and height are differences: left 10, top 20, right 110, bottom 70 reads "10,20 100x50".
std::string ChildWindowTest::Place(win32::Hwnd window) {
    win32::Rect r;
    win32::GetWindowRect(window, &r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top);
}

// The name passed is a Pascal string of length zero. Once added, the handle belongs to the
// resource file, hence ReleaseResource rather than a plain dispose. A failed assertion returns
// only from this helper; the calling test runs on.
void AddResourceBytes(OSType type, int16_t id, const std::string& bytes) {
    Handle data = NewHandle(Size(bytes.size()));
    ASSERT_NE(data, nullptr);
    std::memcpy(*data, bytes.data(), bytes.size());
    AddResource(data, type, id, reinterpret_cast<const uint8_t*>("\0"));
    ReleaseResource(data);
}

std::string RectText(const Rect& rect) {
    return std::to_string(rect.top) + "," + std::to_string(rect.left) + "," + std::to_string(rect.bottom) +
           "," + std::to_string(rect.right);
}

std::string BoxText(RgnHandle region) {
    Rect box{};
    GetRegionBounds(region, &box);
    return RectText(box);
}

// The leftmost pixel is the high bit of its byte: x = 10 reads byte 1, shifted right by 5. A set
// bit is white and gives '0', a clear one '1'. GetPixRowBytes is used because the rowBytes field
// also carries flag bits.
std::string PaintedBits(GrafPtr world, int width, int height) {
    const PixMap& map = **world->colour.portPixMap;
    const int32_t rowBytes = GetPixRowBytes(world->colour.portPixMap);
    std::string bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits += ((uint8_t(map.baseAddr[y * rowBytes + x / 8]) >> (7 - x % 8)) & 1) ? '0' : '1';
    return bits;
}

// Walks rows and columns in the same order as PaintedBits, so character y * width + x is the same
// pixel in both strings.
std::string ExpectedBits(int width, int height, const std::function<bool(int, int)>& inside) {
    std::string bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bits += inside(x, y) ? '1' : '0';
    return bits;
}

// GetClipRgn copies into an existing region, so an empty one is made first and deleted at the end.
// Only the result 1 means a clip was set; no clip and an error both read "none".
std::string DcClip(gdi::HDC dc) {
    gdi::HRGN read = gdi::CreateRectRgn(0, 0, 0, 0);
    std::string text = "none";
    if (gdi::GetClipRgn(dc, read) == 1) {
        gdi::Rect box;
        gdi::GetRgnBox(read, &box);
        text = std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.right) +
               "," + std::to_string(box.bottom);
    }
    gdi::DeleteObject(read);
    return text;
}

// Binary mode keeps the file's \r\n visible to comparisons. A file that cannot be opened gives an
// empty text.
std::string ToolboxTest::PrefsText() const {
    std::ifstream file(folder_ / "prefs" / "app.ini", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Reads through the emulated profile call and mapped path, where PrefsText reads the host file. An
// absent key gives "<missing>", distinct from an empty value; values over 63 characters are cut to
// fit the buffer.
std::string ToolboxTest::PrefsValue(const std::string& key) const {
    char value[64];
    win32::GetPrivateProfileStringA("Jostrum", key.c_str(), "<missing>", value, sizeof value, kPrefsPath);
    return value;
}

// Keys come out in the map's sorted order, not the order written in the test.
// {"TrackMemoryWithGPMI", "0"} becomes the section line followed by TrackMemoryWithGPMI=0.
void ToolboxTest::WritePrefs(const std::map<std::string, std::string>& keys) const {
    std::ofstream file(folder_ / "prefs" / "app.ini", std::ios::binary | std::ios::trunc);
    file << "[Jostrum]\r\n";
    for (const auto& [key, value] : keys) file << key << '=' << value << "\r\n";
}

} // namespace toolboxtest
