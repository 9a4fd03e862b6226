// The displays: frame conversion into 32-bit pictures, the pixel-type marker, the GDI display's
// shared object, source fractions, safe areas and notify windows, and what a window shows of a DV
// file against ffmpeg's own decode.
#include "media/player/Displays.h"

#include "host/nostrel/Nostrel.h"
#include "media/player/Direct3DDisplay.h"
#include "media/player/HostSupport.h"
#include "media/player/PlayerFrame.h"
#include "media/player/tests/PlayerTesting.h"
#include "outside/direct3d/Direct3D9.h"
#include "outside/gdi/Brushes.h"
#include "outside/host/VrpixSuite.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using delvar::PlayerFrame;

// The letters b, g, r and a with the first in the lowest byte: 0x62, 0x67, 0x72, 0x61. Read as
// bytes in memory, a pixel is blue, green, red, alpha, the order the comparisons below rely on.
constexpr uint32_t kBgra = 0x61726762;
constexpr char kSettingsKey[] = "Software\\Corvane\\Marquel\\7.0\\Settings\\Delvar";

// A private registry, the host's pixel-buffer suite, and a test window class.
class DisplayTest : public ::testing::Test {
protected:
    // The registry path goes into the environment before a test body makes a display, because a
    // shared display writes the marker setting when it finds none, and that must land in the
    // scratch registry.
    void SetUp() override {
        registry_ = playertest::ScratchPath("player-registry");
        setenv("CORVANE_WIN32_REGISTRY", registry_.c_str(), 1);
        host::ResetVrpixSuiteForTesting();
        // The player reaches the host's pixel buffers through this acquirer. TearDown sets it back
        // to null before it resets the suite, so the player does not keep an acquirer for a suite
        // that has been reset.
        delvar::SetSuiteAcquirer(host::VrpixSuiteAcquirer());
        win32::WndClassA windowClass;
        windowClass.windowProc = &win32::DefWindowProcA;
        windowClass.className = "PlayerTestWindow";
        win32::RegisterClassA(&windowClass);
    }
    // Windows go first, while the suite and the registry still stand; the registry's files go
    // before the variable that names them. Displays are not tracked here: a test calls Destroy on
    // those it made.
    void TearDown() override {
        for (const win32::Hwnd window : windows_) win32::DestroyWindow(window);
        delvar::SetSuiteAcquirer(nullptr);
        host::ResetVrpixSuiteForTesting();
        std::system(("rm -rf '" + registry_ + "'").c_str());
        unsetenv("CORVANE_WIN32_REGISTRY");
    }
    // The handle is recorded so that TearDown destroys the window. A test that calls this in a
    // loop therefore has its earlier windows still alive, at the same place (0, 0), while later
    // rows run.
    win32::Hwnd MakeWindow(int32_t width, int32_t height) {
        const win32::Hwnd window = win32::CreateWindowExA(0, "PlayerTestWindow", nullptr, 0, 0, 0, width,
                                                          height, 0, 0, nullptr, nullptr);
        windows_.push_back(window);
        return window;
    }
    // Call this before making the shared display that should see the value. The function returns
    // void because the ASSERT macros need that; a failing one leaves this function, not the test
    // that called it.
    static void SetMarker(uint32_t value) {
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyCurrentUser, kSettingsKey, &key), 0u);
        // A registry DWORD is stored lowest byte first, so 1 becomes 01 00 00 00. Just the low
        // byte of the value is kept, which limits the argument to 0-255.
        const uint8_t bytes[4] = {uint8_t(value), 0, 0, 0};
        ASSERT_EQ(win32::RegSetValueExA(key, "EnablePixelTypeDogEar_01", 0, win32::kRegDword, bytes, 4), 0u);
        win32::RegCloseKey(key);
    }
    // The window's pixels as 0xRRGGBB, top row first.
    static std::vector<uint32_t> WindowPixels(win32::Hwnd window, int32_t width, int32_t height) {
        std::vector<uint32_t> pixels;
        const gdi::HDC dc = win32::GetDC(window);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t ref = gdi::GetPixel(dc, x, y);
                // GetPixel answers 0x00BBGGRR, so red and blue change places here: 0x123456 comes
                // out as 0x563412. The result lines up with B, G, R bytes in memory when it is
                // shifted right by 0, 8 and 16.
                pixels.push_back((ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF));
            }
        win32::ReleaseDC(window, dc);
        return pixels;
    }
    // The colour is in GDI's order, red in the lowest byte, while WindowPixels answers with red in
    // the highest. A fill of 0x123456 is thus expected back as 0x563412.
    static void Fill(win32::Hwnd window, int32_t width, int32_t height, uint32_t colourRef) {
        const gdi::HDC dc = win32::GetDC(window);
        const gdi::HBRUSH brush = gdi::CreateSolidBrush(colourRef);
        const gdi::HBRUSH old = gdi::SelectObject(dc, brush);
        gdi::PatBlt(dc, 0, 0, width, height, gdi::kPatCopy);
        // The old brush goes back into the device context before the new one is deleted, since GDI
        // does not let go of an object that is still selected.
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(brush);
        win32::ReleaseDC(window, dc);
    }

    std::string registry_;
    std::vector<win32::Hwnd> windows_;
};

// A DV frame ffmpeg made, as a player frame.
std::unique_ptr<PlayerFrame> FfmpegFrame(bool ntsc) {
    const std::vector<uint8_t> bytes = playertest::FfmpegDVFrames(ntsc, 1);
    auto frame = std::make_unique<PlayerFrame>(delvar::ReadyFrame::None, ntsc);
    // When ffmpeg fails or gives another size, nothing is copied and the frame stays as it was
    // constructed. The conversion test notices this by looking at the first byte, which is not
    // zero in a real DV frame.
    if (bytes.size() == size_t(frame->GetDVSize()))
        std::memcpy(frame->GetDVData(), bytes.data(), bytes.size());
    return frame;
}

// FFmpeg's decode of one DV frame as B, G, R, A rows, top first ("" when it cannot decode it).
std::string FfmpegDecode(const std::vector<uint8_t>& dv) {
    const std::string file = playertest::ScratchPath("shown.dv");
    playertest::WriteFile(file, dv);
    bool ok = false;
    // The raw picture comes back on standard output, with logging held to errors, so the string
    // holds pixel bytes alone: 720 x 480 x 4 = 1,382,400 for a 525/60 frame. Callers compare the
    // size with that product to detect a failed decode, as a failure gives an empty string.
    std::string decoded = playertest::RunTool(
        "ffmpeg -v error -threads 1 -f dv -i '" + file + "' -frames:v 1 -pix_fmt bgra -f rawvideo -", &ok);
    std::remove(file.c_str());
    return ok ? decoded : std::string();
}

// The frame decoded whole, top row first, as the image renderer decodes it.
std::vector<uint8_t> DecodedTopDown(const PlayerFrame& frame, int32_t width, int32_t height, uint32_t flags) {
    std::vector<uint8_t> picture(size_t(width) * size_t(height) * 4);
    // The rows are packed without padding, so the stride is width x 4 and callers can index the
    // picture by 4 * (width * y + x). EXPECT stands here and not ASSERT because the function
    // returns a value.
    EXPECT_EQ(ExportedIR_DecompressDV(frame.GetDVData(), frame.GetDVSize(), picture.data(), width * 4, width,
                                      height, kBgra, flags),
              0);
    return picture;
}

// Field 0 asks for the whole picture, decoded straight into the destination at full or half size.
// Fields 1 and 2 ask for 240 of the 480 rows, which takes a full decode into the conversion buffer
// first. Both ways are checked against an independent decode, row by row and byte for byte.
TEST_F(DisplayTest, DVFramesDecodeStraightOrThroughTheConversionBuffer) {
    const std::unique_ptr<PlayerFrame> frame = FfmpegFrame(true);
    ASSERT_NE(frame->GetDVData()[0], 0) << "ffmpeg could not make the DV frame";
    delvar::DxSharedDisplay shared(720, 480);
    const struct {
        int32_t width, height, field;
        bool buffered;
    } rows[] = {{720, 480, 0, false}, {360, 240, 0, false}, {720, 240, 2, true}, {720, 240, 1, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " field " +
                     std::to_string(row.field));
        // The 0x11 fill makes a row that Convert leaves unwritten stand out against the decoded
        // picture.
        std::vector<uint8_t> out(size_t(row.width) * size_t(row.height) * 4, 0x11);
        ASSERT_TRUE(shared.Convert(*frame, out.data(), row.width * 4, row.width, row.height, row.field,
                                   delvar::MarkerKind::Gdi));
        // One shared object serves the four conversions, so the flag is read straight after the
        // Convert it belongs to.
        EXPECT_EQ(shared.UsedConversionBuffer(), row.buffered);
        // The destination is in the host's order: its first row is the picture's bottom row.
        const std::vector<uint8_t> whole =
            DecodedTopDown(*frame, row.field == 0 ? row.width : 720, row.field == 0 ? row.height : 480,
                           row.width == 360 ? 2 : 0);
        const size_t rowBytes = size_t(row.width) * 4;
        int64_t differing = 0;
        for (int32_t k = 0; k < row.height; ++k) {
            const int32_t pictureRow = row.height - 1 - k;
            // Field 1 takes the even picture rows and field 2 the odd ones. With height 240 and k
            // = 0, pictureRow is 239, so field 2 compares with source row 479 and field 1 with
            // 478; at k = 239 they end at rows 1 and 0.
            const int32_t sourceRow = row.field == 0 ? pictureRow : 2 * pictureRow + (row.field == 2 ? 1 : 0);
            // The comparison adds 0 or 1 for a row, so the sum counts differing rows and a broken
            // conversion gives one failure message, not hundreds.
            differing += std::memcmp(out.data() + rowBytes * size_t(k),
                                     whole.data() + rowBytes * size_t(sourceRow), rowBytes) != 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(DisplayTest, HostFramesCopyFromTheirFieldRowsAndOtherFormatsAreNotDrawn) {
    host::Vrpix* buffer = host::vrpixNew(4, 6);
    uint8_t* pixels = host::vrpixGetPixels(buffer);
    // The stride is asked of the suite and not taken as 4 x 4 = 16, because a buffer's rows may be
    // padded.
    const int32_t rowBytes = host::vrpixGetRowbytes(buffer);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t x = 0; x < 4; ++x) {
            uint8_t* p = pixels + rowBytes * r + 4 * x;
            // Each row gets one grey level, ten times its index, so a single byte of an output row
            // tells which buffer row it came from: 30 means row 3.
            p[0] = uint8_t(10 * r), p[1] = uint8_t(10 * r), p[2] = uint8_t(10 * r), p[3] = 0xFF;
        }
    PlayerFrame frame(buffer);
    delvar::DxSharedDisplay shared(720, 480);
    // These are buffer rows, counted from the picture's bottom. In a buffer of 6, rows 1, 3 and 5
    // are picture rows 4, 2 and 0, the even ones, and rows 0, 2 and 4 are picture rows 5, 3 and 1.
    // Fields 1 and 2 therefore mean the same here as for DV frames.
    const struct {
        int32_t field;
        std::vector<int32_t> sourceRows;
    } rows[] = {{1, {1, 3, 5}}, {2, {0, 2, 4}}};
    for (const auto& row : rows) {
        std::vector<uint8_t> out(4 * 3 * 4, 0);
        // The destination has 3 rows of 4 pixels, half the buffer's height, with a stride of 4 x 4
        // = 16 bytes.
        ASSERT_TRUE(shared.Convert(frame, out.data(), 16, 4, 3, row.field, delvar::MarkerKind::Gdi));
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(out[16 * k], 10 * row.sourceRows[k]) << row.field << " " << k;
    }
    host::Vrpix* packed = host::vrpixNew(4, 6);
    host::SetVrpixFormat(packed, host::LowFirstCode('y', 'u', 'y', '2'));
    PlayerFrame other(packed);
    std::vector<uint8_t> out(4 * 6 * 4, 0x33);
    // A refused format must answer false and leave the destination as it was, which the 0x33
    // pattern shows. Draw still succeeds with such a frame, and the safe area test uses that to
    // get a picture with nothing but the outlines.
    EXPECT_FALSE(shared.Convert(other, out.data(), 16, 4, 6, 0, delvar::MarkerKind::Gdi));
    EXPECT_EQ(out, std::vector<uint8_t>(4 * 6 * 4, 0x33));
}

TEST_F(DisplayTest, TheMarkerIsWrittenBackWhenAbsentAndDrawsBandsAndTheEndTriangle) {
    {
        // The registry is empty at this point, so the marker is off and the object writes the
        // value back as 0. The inner scope ends this object before the registry is read.
        delvar::DxSharedDisplay shared(720, 480);
        EXPECT_FALSE(shared.MarkerOn());
    }
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegOpenKeyExA(win32::kHKeyCurrentUser, kSettingsKey, 0, 0xF003F, &key), 0u);
    uint32_t type = 0, size = 4;
    // The bytes start as 9 so that the zeros expected below can come from nowhere but the
    // registry. The size is the buffer's length going in and the value's length coming out.
    uint8_t bytes[4] = {9, 9, 9, 9};
    EXPECT_EQ(win32::RegQueryValueExA(key, "EnablePixelTypeDogEar_01", nullptr, &type, bytes, &size), 0u);
    win32::RegCloseKey(key);
    EXPECT_EQ(type, win32::kRegDword);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(4, 0));

    // The value now exists, so the object made after this line finds 1 and turns the marker on.
    SetMarker(1);
    delvar::DxSharedDisplay shared(720, 480);
    EXPECT_TRUE(shared.MarkerOn());
    const std::unique_ptr<PlayerFrame> frame = FfmpegFrame(true);
    std::vector<uint8_t> out(720 * 480 * 4, 0);
    ASSERT_TRUE(shared.Convert(*frame, out.data(), 720 * 4, 720, 480, 0, delvar::MarkerKind::Gdi));
    // The y here counts buffer rows from the start of memory. The pixel is put together lowest
    // byte first, so B, G, R, A in memory reads as 0xAARRGGBB: blue is 0xFF0000FF and the yellow
    // of the end triangle 0xFFFFFF00.
    const auto pixel = [&](int32_t x, int32_t y) {
        const uint8_t* p = out.data() + 4 * (720 * y + x);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    // Side 40 for 480 lines; bands of 10 rows: blue, white, red, black for 'dvn2'.
    const uint32_t bands[4] = {0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF000000};
    // Both ends of a triangle's row are looked at. On the left, row i covers x from 0 to 39 - i:
    // 40 pixels in row 0, one in row 39. On the right it covers 680 + i to 719, narrowing the same
    // way towards the edge.
    for (int32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(pixel(0, i), bands[i / 10]) << i;
        EXPECT_EQ(pixel(39 - i, i), bands[i / 10]) << i;
        EXPECT_EQ(pixel(719, i), 0xFFFFFF00u) << i;
        EXPECT_EQ(pixel(720 - 40 + i, i), 0xFFFFFF00u) << i;
    }
    // These two pixels lie just outside: x = 40 is one past the longest row of the left triangle,
    // and row 40 is one past the last row of the right one.
    EXPECT_NE(pixel(40, 0), bands[0]);
    EXPECT_NE(pixel(719, 40), 0xFFFFFF00u);
    std::vector<uint8_t> small(720 * 48 * 4, 0);
    // The side goes with the height, a twelfth of it in both cases here: 480 lines give 40 and 48
    // lines give 4. The picture starts as zeros, so a single pixel drawn would show.
    delvar::DrawPixelTypeMarker(small.data(), 720 * 4, 720, 48, kBgra, delvar::MarkerKind::Direct3D);
    EXPECT_EQ(small, std::vector<uint8_t>(720 * 48 * 4, 0)); // side 4: not drawn
}

TEST_F(DisplayTest, OneSharedObjectSizedByTheFirstDisplay) {
    // This holds only if the tests run before it destroyed their GDI displays, since the shared
    // object outlives a display while another still refers to it.
    EXPECT_EQ(delvar::SharedGDIDisplayForTesting(), nullptr);
    auto* first = new delvar::DxGDIDisplay(720, 480);
    auto* second = new delvar::DxGDIDisplay(720, 576);
    EXPECT_EQ(first->GetShared(), second->GetShared());
    // The second display asked for 576 lines, yet the object keeps the 480 of the display that
    // created it; the second merely adds a reference.
    EXPECT_EQ(delvar::SharedGDIDisplayForTesting()->height, 480);
    EXPECT_EQ(delvar::SharedGDIDisplayForTesting()->references, 2);
    // The GDI display has no wording for error codes: even a failure code gives "None".
    EXPECT_STREQ(first->GetErrorText(delvar::kEFail), "None");
    // Destroy drops this display's reference. The shared object stays for the second display and
    // goes away when that one is destroyed too.
    first->Destroy();
    EXPECT_EQ(delvar::SharedGDIDisplayForTesting()->references, 1);
    second->Destroy();
    EXPECT_EQ(delvar::SharedGDIDisplayForTesting(), nullptr);
}

TEST_F(DisplayTest, DisplayChangeSetsTheResetFlagOfItsOwnDisplayOnly) {
    const win32::Hwnd window = MakeWindow(64, 48);
    auto* a = new delvar::DxGDIDisplay(720, 480);
    auto* b = new delvar::DxGDIDisplay(720, 480);
    ASSERT_EQ(a->SetWindow(window, {0, 0, 64, 48}, 0, 0, 0), delvar::kSOk);
    ASSERT_EQ(b->SetWindow(window, {0, 0, 64, 48}, 0, 0, 0), delvar::kSOk);
    ASSERT_NE(a->NotifyWindow(), 0u);
    ASSERT_NE(b->NotifyWindow(), a->NotifyWindow());
    // The notify window hangs from the desktop and not from the window drawn into, because Windows
    // sends display changes to top-level windows.
    EXPECT_EQ(win32::GetParent(a->NotifyWindow()), win32::GetDesktopWindow());
    // 0x007E is WM_DISPLAYCHANGE, and its first parameter is the new depth, 32 bits per pixel. It
    // goes to b's notify window alone, so a's flag must stay 0 even though both displays share one
    // object and one target window.
    EXPECT_EQ(win32::SendMessageA(b->NotifyWindow(), 0x007E, 32, 0), 0);
    EXPECT_EQ(a->ResetFlag(), 0u);
    EXPECT_EQ(b->ResetFlag(), 1u);
    const win32::Hwnd old = a->NotifyWindow();
    // Even with the same arguments SetWindow replaces the notify window, so a handle read earlier
    // is dead and must be fetched again.
    ASSERT_EQ(a->SetWindow(window, {0, 0, 64, 48}, 0, 0, 0), delvar::kSOk); // made anew
    EXPECT_FALSE(win32::IsWindow(old));
    // The handle is taken before Destroy because the display cannot be asked for it afterwards.
    const win32::Hwnd notify = a->NotifyWindow();
    a->Destroy();
    EXPECT_FALSE(win32::IsWindow(notify));
    b->Destroy();
}

TEST_F(DisplayTest, GdiDrawsTheSourceFractionsOverTheWindowAndEmptyRectanglesDrawNothing) {
    const win32::Hwnd window = MakeWindow(720, 480);
    const std::unique_ptr<PlayerFrame> frame = FfmpegFrame(true);
    auto* display = new delvar::DxGDIDisplay(720, 480);
    Fill(window, 720, 480, 0x123456);
    // The rectangle is left, top, right, bottom, so this one has no height. Draw must report
    // success and leave the window's fill as it was.
    ASSERT_EQ(display->SetWindow(window, {0, 0, 720, 0}, 0, 0, 0), delvar::kSOk);
    EXPECT_EQ(display->Draw(*frame), delvar::kSOk);
    EXPECT_EQ(WindowPixels(window, 720, 480), std::vector<uint32_t>(720 * 480, 0x563412));

    ASSERT_EQ(display->SetWindow(window, {0, 0, 720, 480}, 0, 0, 0), delvar::kSOk);
    // The fractions are left, top, right, bottom of the source: 0.25 x 720 = 180 and 0.25 x 480 =
    // 120 up to 540 and 360.
    ASSERT_EQ(display->SetSourceRect(0.25f, 0.25f, 0.75f, 0.75f), delvar::kSOk);
    EXPECT_EQ(display->Draw(*frame), delvar::kSOk);
    const std::vector<uint32_t> shown = WindowPixels(window, 720, 480);
    // The middle quarter (360 x 240 from (180, 120)), stretched twice each way: window pixel (2x, 2y)
    // shows picture pixel (180 + x, 120 + y).
    const std::vector<uint8_t> picture = DecodedTopDown(*frame, 720, 480, 0);
    int64_t far = 0;
    // A sample is enough: 35 rows by 72 columns, 2,520 pixels. Just the even window pixels are
    // compared, the ones the doubling maps straight to a source pixel.
    for (int32_t y = 0; y < 240; y += 7)
        for (int32_t x = 0; x < 360; x += 5) {
            const uint8_t* p = picture.data() + 4 * (720 * (120 + y) + 180 + x);
            const uint32_t want = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            const uint32_t got = shown[size_t(720 * (2 * y) + 2 * x)];
            // The three channels are compared one at a time, and a difference of one level is let
            // pass as rounding.
            for (int shift = 0; shift < 24; shift += 8)
                far += std::abs(int(want >> shift & 0xFF) - int(got >> shift & 0xFF)) > 1;
        }
    EXPECT_EQ(far, 0);
    display->Destroy();
}

// Both display kinds draw the same safe areas: GDI with pens over the window, Direct3D with fills of
// a 100 x 80 back buffer presented into a window of that size.
TEST_F(DisplayTest, SafeAreasArePixelExact) {
    const win32::Hwnd window = MakeWindow(100, 80);
    host::Vrpix* buffer = host::vrpixNew(4, 4);
    host::SetVrpixFormat(buffer, host::LowFirstCode('y', 'u', 'y', '2')); // not drawn: only the safe areas
    PlayerFrame frame(buffer);
    // Area 1: margins 12.5 and 10 give (12, 10, 87, 70); area 2: (25, 20, 75, 60). Expected by hand:
    // dark outlines on the rectangle, light ones one pixel up and left, marks as listed.
    std::vector<uint32_t> expected(100 * 80, 0);
    // The right and bottom edges are exclusive, as in Windows rectangles. A rectangle one pixel
    // high or wide is a plain line, which is how the marks are made: (6, 41, 18, 42) paints row 41
    // from x = 6 to 17.
    const auto rectOutline = [&](int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) {
        for (int32_t x = l; x < r; ++x)
            expected[size_t(100 * t + x)] = expected[size_t(100 * (b - 1) + x)] = c;
        for (int32_t y = t; y < b; ++y) expected[size_t(100 * y + l)] = expected[size_t(100 * y + r - 1)] = c;
    };
    const uint32_t dark = 0x505050, light = 0xE6E6E6;
    // Marks of (13, 11, 88, 71) dark: m = 41, c = 50.
    rectOutline(6, 41, 18, 42, dark), rectOutline(81, 41, 93, 42, dark);
    // The column is the middle of the rectangle, rounded down: (13 + 88) / 2 = 50. The light marks
    // below use (12 + 87) / 2 = 49. These two lines run across the top and the bottom edge.
    rectOutline(50, 4, 51, 16, dark), rectOutline(50, 64, 51, 76, dark);
    // Later calls paint over earlier ones, so their order is part of the expected picture. Pixel
    // (11, 41) is first dark, from the left mark, and then light, from the light outline's left
    // column.
    rectOutline(12, 10, 87, 70, dark), rectOutline(11, 9, 86, 69, light);
    // Marks of (12, 10, 87, 70) light: m = 40, c = 49.
    rectOutline(5, 40, 17, 41, light), rectOutline(80, 40, 92, 41, light);
    rectOutline(49, 3, 50, 15, light), rectOutline(49, 63, 50, 75, light);
    // The second area has outlines but no centre marks.
    rectOutline(25, 20, 75, 60, dark), rectOutline(24, 19, 74, 59, light);
    delvar::DxDisplay* displays[] = {new delvar::DxGDIDisplay(720, 480),
                                     new delvar::DxDirect3D9Display(100, 80, false)};
    for (delvar::DxDisplay* display : displays) {
        // The window is blacked out before each display draws, or the second display would pass on
        // what the first one left there. Black also matches the zeros that the expected picture
        // starts from.
        Fill(window, 100, 80, 0x000000);
        ASSERT_EQ(display->SetWindow(window, {0, 0, 100, 80}, 0, 0, 0), delvar::kSOk);
        // The percentages are the whole cut, split between two opposite sides: 25 % of 100 is 25,
        // so 12.5 on each side, and 25 % of 80 gives 10. The 50 % of the second area gives 25 and
        // 20.
        display->SetSafeAreas(1, 25.0f, 25.0f, 1, 50.0f, 50.0f);
        ASSERT_EQ(display->Draw(frame), delvar::kSOk);
        const std::vector<uint32_t> shown = WindowPixels(window, 100, 80);
        int64_t wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i) wrong += shown[i] != expected[i];
        EXPECT_EQ(wrong, 0) << (display == displays[0] ? "GDI" : "Direct3D");
        display->Destroy();
    }
}

// What a user sees: a DV file ffmpeg made, shown whole in a window of the frame's size, against
// ffmpeg's own decode of it into 32-bit pixels.
TEST_F(DisplayTest, AWindowShowsWhatFfmpegDecodes) {
    const struct {
        bool ntsc;
        double minimumPsnr; // 0: within one level everywhere
    } rows[] = {{false, 0}, {true, 34.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ntsc ? "525/60" : "625/50");
        const int32_t height = row.ntsc ? 480 : 576;
        const std::vector<uint8_t> dv = playertest::FfmpegDVFrames(row.ntsc, 1);
        ASSERT_FALSE(dv.empty()) << "ffmpeg could not make the DV frame";
        const std::string decoded = FfmpegDecode(dv);
        ASSERT_EQ(decoded.size(), size_t(720) * size_t(height) * 4) << "ffmpeg could not decode the DV frame";
        PlayerFrame frame(delvar::ReadyFrame::None, row.ntsc);
        std::memcpy(frame.GetDVData(), dv.data(), dv.size());
        const win32::Hwnd window = MakeWindow(720, height);
        auto* display = new delvar::DxGDIDisplay(720, height);
        ASSERT_EQ(display->SetWindow(window, {0, 0, 720, height}, 0, 0, 0), delvar::kSOk);
        ASSERT_EQ(display->Draw(frame), delvar::kSOk);
        const std::vector<uint32_t> shown = WindowPixels(window, 720, height);
        display->Destroy();
        double squared = 0;
        int64_t far = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < 720; ++x) {
                // Both pictures run from the top row down, so the same index serves both and no
                // row needs to be flipped.
                const auto* p = reinterpret_cast<const uint8_t*>(decoded.data()) + 4 * (720 * y + x);
                const uint32_t got = shown[size_t(720 * y + x)];
                // The differences are in the order blue, green, red, to match the bytes of the
                // ffmpeg picture.
                const int diffs[3] = {int(got & 0xFF) - p[0], int(got >> 8 & 0xFF) - p[1],
                                      int(got >> 16 & 0xFF) - p[2]};
                for (const int d : diffs) {
                    squared += double(d) * d;
                    far += std::abs(d) > 1;
                }
            }
        if (row.minimumPsnr == 0) {
            EXPECT_EQ(far, 0);
        } else {
            // This is the mean square over the three colour channels of the whole picture. The
            // limit of 34 dB allows a mean square of about 65,025 / 2,512 = 25.9, roughly five
            // levels. The floor of 1e-9 keeps two identical pictures from dividing by zero.
            const double mse = squared / (720.0 * height * 3.0);
            EXPECT_GE(10.0 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9)), row.minimumPsnr);
        }
    }
}

// The Direct3D display over the software device, on two monitors side by side.
class Direct3DDisplayTest : public DisplayTest {
protected:
    // The base set-up comes first. The reset then clears what an earlier test recorded, so the
    // counts below start at zero. The monitors must be in place before a display looks for the
    // adapter of its window: x below 1920 belongs to adapter 0, the rest to adapter 1.
    void SetUp() override {
        DisplayTest::SetUp();
        d3d9::ResetForTesting();
        win32::SetMonitorsForTesting(
            {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}}});
    }
    void TearDown() override {
        win32::SetMonitorsForTesting({});
        d3d9::ResetForTesting();
        DisplayTest::TearDown();
    }
    // A host 'bgra' frame of that size.
    static std::unique_ptr<PlayerFrame> HostFrame(int32_t width, int32_t height) {
        return std::make_unique<PlayerFrame>(host::vrpixNew(width, height));
    }
};

TEST_F(Direct3DDisplayTest, FramesLockTheirRowsAndDrawTheirQuad) {
    // What the frames hold does not change which rows are locked or which quad is drawn.
    const auto dv = std::make_unique<PlayerFrame>(delvar::ReadyFrame::None, true);
    const std::unique_ptr<PlayerFrame> half = HostFrame(360, 240);
    const struct {
        const char* name;
        const PlayerFrame* frame;
        int32_t field;
        d3d9::Rect locked;
        float u, v; // the quad's far texture corner before the shift by half a 720 x 480 pixel
    } rows[] = {
        {"whole 720 x 480", dv.get(), 0, {0, 0, 720, 480}, 720.0f / 1024, 480.0f / 512},
        {"720 x 480 in field mode 2", dv.get(), 2, {0, 0, 720, 240}, 720.0f / 1024, 240.0f / 512},
        {"360 x 240 half size, field mode ignored",
         half.get(),
         2,
         {0, 0, 360, 240},
         360.0f / 1024,
         240.0f / 512},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Creations, locks and fans add up across displays, so the record is cleared for each row;
        // the checks for exactly one depend on it.
        d3d9::ResetForTesting();
        const win32::Hwnd window = MakeWindow(720, 480);
        auto* display = new delvar::DxDirect3D9Display(720, 480, false);
        ASSERT_EQ(display->SetWindow(window, {0, 0, 720, 480}, row.field, 0, 0), delvar::kSOk);
        ASSERT_EQ(display->Draw(*row.frame), delvar::kSOk);
        const d3d9::Record record = d3d9::RecordForTesting();
        ASSERT_EQ(record.textures.size(), 1u);
        // The texture's sides are powers of two that hold the 720 x 480 picture, so the picture
        // fills just part of it: 720 / 1024 = 0.703 across and 480 / 512 = 0.9375 up. In field
        // mode 240 rows are filled and v stops at 0.469.
        EXPECT_EQ(record.textures[0].width, 1024u);
        EXPECT_EQ(record.textures[0].height, 512u);
        EXPECT_EQ(record.textures[0].usage, d3d9::kUsageRenderTarget);
        ASSERT_EQ(record.locks.size(), 1u);
        EXPECT_EQ(
            std::vector<int32_t>(
                {record.locks[0].left, record.locks[0].top, record.locks[0].right, record.locks[0].bottom}),
            std::vector<int32_t>({row.locked.left, row.locked.top, row.locked.right, row.locked.bottom}));
        ASSERT_EQ(record.fans.size(), 1u);
        // Right by half a pixel across and down the picture by half a pixel (v grows upwards).
        const float du = 0.5f * row.u / 720, dv = 0.5f * row.v / 480;
        // The columns are x, y, z, u, v, and the loop below leaves out z. The fan starts at the
        // bottom left and goes round by the right. The smallest v is at the bottom, y = -1, which
        // suits rows stored from the picture's bottom up. For the whole picture du is 0.5 / 1024,
        // half a texel.
        const float expected[4][5] = {{-1, -1, 0, du, -dv},
                                      {1, -1, 0, row.u + du, -dv},
                                      {1, 1, 0, row.u + du, row.v - dv},
                                      {-1, 1, 0, du, row.v - dv}};
        ASSERT_EQ(record.fans[0].size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            const d3d9::Vertex& got = record.fans[0][i];
            EXPECT_FLOAT_EQ(got.x, expected[i][0]) << i;
            EXPECT_FLOAT_EQ(got.y, expected[i][1]) << i;
            EXPECT_FLOAT_EQ(got.u, expected[i][3]) << i;
            EXPECT_FLOAT_EQ(got.v, expected[i][4]) << i;
        }
        EXPECT_EQ(record.samplerStates.at(d3d9::kSampMagFilter), d3d9::kTexfLinear);
        EXPECT_EQ(record.samplerStates.at(d3d9::kSampAddressU), d3d9::kTaddressClamp);
        EXPECT_EQ(record.renderStates.at(d3d9::kRsSrcBlend), d3d9::kBlendSrcAlpha);
        display->Destroy();
        // Destroy must release the device as well, which the device count of the record shows
        // after the display is gone.
        EXPECT_EQ(d3d9::RecordForTesting().devicesAlive, 0u);
    }
}

TEST_F(Direct3DDisplayTest, TheDeviceFollowsTheWindowAcrossAdaptersAndResetsOnlyWhenItsRectangleChanged) {
    const std::unique_ptr<PlayerFrame> frame = HostFrame(720, 480);
    const win32::Hwnd window = MakeWindow(720, 480);
    auto* display = new delvar::DxDirect3D9Display(720, 480, false);
    ASSERT_EQ(display->SetWindow(window, {0, 0, 720, 480}, 0, 0, 0), delvar::kSOk);
    ASSERT_EQ(display->Draw(*frame), delvar::kSOk);
    ASSERT_EQ(display->SetWindow(window, {0, 0, 720, 480}, 0, 0, 0), delvar::kSOk); // unchanged: nothing
    // The record is a copy of the counts at this moment, so it is fetched again after each step
    // that should change them.
    d3d9::Record record = d3d9::RecordForTesting();
    ASSERT_EQ(record.creations.size(), 1u);
    EXPECT_EQ(record.creations[0].adapter, 0u);
    EXPECT_EQ(record.creations[0].parameters.backBufferWidth, 720u);
    EXPECT_EQ(record.creations[0].parameters.swapEffect, d3d9::kSwapEffectCopy);
    EXPECT_EQ(record.resets, 0u);
    EXPECT_EQ(record.presents, 1u);

    win32::MoveWindow(window, 100, 50, 720, 480, false); // within the first monitor
    // The window moved but stayed on its adapter, so the existing device is reset and no new one
    // is made.
    ASSERT_EQ(display->Refresh(), delvar::kSOk);
    record = d3d9::RecordForTesting();
    EXPECT_EQ(record.creations.size(), 1u);
    EXPECT_EQ(record.resets, 1u);

    win32::MoveWindow(window, 2000, 50, 720, 480, false); // onto the second monitor
    ASSERT_EQ(display->Draw(*frame), delvar::kSOk);
    record = d3d9::RecordForTesting();
    ASSERT_EQ(record.creations.size(), 2u);
    EXPECT_EQ(record.creations[1].adapter, 1u);
    EXPECT_EQ(display->Adapter(), 1u);
    // The device of the first adapter was let go when the second was made; a device that was kept
    // would make this 2.
    EXPECT_EQ(record.devicesAlive, 1u);
    // There were two calls of Draw up to here, and two presents: the Refresh in between set the
    // device up without presenting.
    EXPECT_EQ(record.presents, 2u);

    // A failing reset gives way to a new device on the same adapter.
    d3d9::FailNextForTesting("Reset", d3d9::kErrDriverInternalError);
    win32::MoveWindow(window, 2100, 60, 720, 480, false);
    // Refresh still succeeds, since the failed reset is made good by the third device creation and
    // its error does not reach the caller.
    ASSERT_EQ(display->Refresh(), delvar::kSOk);
    EXPECT_EQ(d3d9::RecordForTesting().creations.size(), 3u);

    // A set-up that fails after its reset leaves no surfaces behind: the next frame sets up again.
    d3d9::FailNextForTesting("CreateTexture", d3d9::kErrOutOfVideoMemory);
    win32::MoveWindow(window, 2200, 60, 720, 480, false);
    // Here the error does come back to the caller. The Draw that follows recovers on its own,
    // without a new SetWindow, and presents its frame in the same call.
    EXPECT_EQ(display->Refresh(), d3d9::kErrOutOfVideoMemory);
    EXPECT_EQ(display->Draw(*frame), delvar::kSOk);
    record = d3d9::RecordForTesting();
    EXPECT_EQ(record.resets, 3u);
    EXPECT_EQ(record.presents, 3u);
    display->Destroy();
}

TEST_F(Direct3DDisplayTest, OnlyVertexShaderVersionOneOneGetsHardwareVertexProcessing) {
    // The low two bytes of the version are major and minor: 0x0101 is 1.1, 0x0200 is 2.0 and
    // 0x0100 is 1.0. The match is exact and not a minimum, so the newer 2.0 gets software
    // processing just as 1.0 does.
    const struct {
        uint32_t version;
        uint32_t processing;
    } rows[] = {{0xFFFE0101, d3d9::kCreateHardwareVertexProcessing},
                {0xFFFE0200, d3d9::kCreateSoftwareVertexProcessing},
                {0xFFFE0100, d3d9::kCreateSoftwareVertexProcessing}};
    for (const auto& row : rows) {
        d3d9::ResetForTesting();
        // The version is set after the reset and before SetWindow, because SetWindow creates the
        // device and the processing flag is chosen then.
        d3d9::SetVertexShaderVersionForTesting(0, row.version);
        const win32::Hwnd window = MakeWindow(720, 480);
        auto* display = new delvar::DxDirect3D9Display(720, 480, false);
        ASSERT_EQ(display->SetWindow(window, {0, 0, 720, 480}, 0, 0, 0), delvar::kSOk);
        const d3d9::Record record = d3d9::RecordForTesting();
        ASSERT_EQ(record.creations.size(), 1u);
        EXPECT_EQ(record.creations[0].behaviour,
                  d3d9::kCreateFpuPreserve | d3d9::kCreateMultithreaded | row.processing)
            << std::hex << row.version;
        display->Destroy();
    }
}

TEST_F(Direct3DDisplayTest, ALostDeviceSkipsFramesAndANotResetOrDisplayChangeRebuildsAndDraws) {
    const std::unique_ptr<PlayerFrame> frame = HostFrame(720, 480);
    const win32::Hwnd window = MakeWindow(720, 480);
    auto* display = new delvar::DxDirect3D9Display(720, 480, false);
    ASSERT_EQ(display->SetWindow(window, {0, 0, 720, 480}, 0, 0, 0), delvar::kSOk);
    d3d9::SetCooperativeLevelForTesting(d3d9::kErrDeviceLost);
    // A lost device is no error for the caller: the frame is dropped before its texture is locked,
    // and playing can go on.
    EXPECT_EQ(display->Draw(*frame), delvar::kSOk);
    EXPECT_EQ(d3d9::RecordForTesting().presents, 0u);
    EXPECT_EQ(d3d9::RecordForTesting().locks.size(), 0u);

    d3d9::SetCooperativeLevelForTesting(d3d9::kErrDeviceNotReset);
    EXPECT_EQ(display->Draw(*frame), delvar::kSOk);
    d3d9::Record record = d3d9::RecordForTesting();
    EXPECT_EQ(record.resets, 1u);
    EXPECT_EQ(record.presents, 1u);

    ASSERT_EQ(win32::SendMessageA(display->NotifyWindow(), 0x007E, 32, 0), 0);
    // The message does no more than raise the flag. The next Draw does the rebuilding, presents
    // the frame and lowers the flag again.
    EXPECT_EQ(display->ResetFlag(), 1u);
    EXPECT_EQ(display->Draw(*frame), delvar::kSOk);
    record = d3d9::RecordForTesting();
    EXPECT_EQ(record.resets, 2u);
    EXPECT_EQ(record.presents, 2u);
    EXPECT_EQ(display->ResetFlag(), 0u);

    // A failing rebuild ends the frame with its code, which the error text then names.
    d3d9::SetCooperativeLevelForTesting(d3d9::kErrDeviceNotReset);
    d3d9::FailNextForTesting("Reset", d3d9::kErrDriverInternalError);
    // Both calls have to fail. With Reset failing alone, the display would create a new device and
    // carry on; the code that comes back is that of the last attempt, CreateDevice, not that of
    // Reset.
    d3d9::FailNextForTesting("CreateDevice", d3d9::kErrNotAvailable);
    const delvar::HResult failed = display->Draw(*frame);
    EXPECT_EQ(failed, d3d9::kErrNotAvailable);
    EXPECT_EQ(std::string(display->GetErrorText(failed)),
              std::string("D3D Error: HR (0x8876086a) : D3DERR_NOTAVAILABLE : ") +
                  d3d9::DXGetErrorDescription9A(d3d9::kErrNotAvailable));
    display->Destroy();
}

TEST_F(Direct3DDisplayTest, TheErrorTextWritesTheCodeInLowerCaseHexWithoutLeadingZeros) {
    // No window is set, as the text needs neither a device nor a target.
    auto* display = new delvar::DxDirect3D9Display(720, 480, false);
    const struct {
        delvar::HResult code;
        const char* text;
    } rows[] = {
        {d3d9::kErrDeviceLost, "D3D Error: HR (0x88760868) : D3DERR_DEVICELOST : "},
        {5, "D3D Error: HR (0x5) : Unknown : "},
        {delvar::kEFail, "D3D Error: HR (0x80004005) : E_FAIL : "},
    };
    for (const auto& row : rows)
        EXPECT_EQ(std::string(display->GetErrorText(row.code)),
                  row.text + std::string(d3d9::DXGetErrorDescription9A(row.code)));
    // The pointers themselves are compared: the text lives in the shared object, not in a string
    // of the caller's. Copy it if it must outlive the display or a later call.
    EXPECT_EQ(display->GetErrorText(5), display->GetShared()->GetText());
    display->Destroy();
}

// What a user sees: a DV frame ffmpeg made, shown 1:1 by the Direct3D display in a window of the
// frame's size, is ffmpeg's decode of it (the host's picture, as the GDI display shows it) within one
// level everywhere, through the textured quad as through stretch-copy: each window pixel samples its
// own texel's centre, so the bilinear filter neither moves nor blurs it.
TEST_F(Direct3DDisplayTest, AWindowShowsFfmpegsDecodeOneToOne) {
    for (const bool ntsc : {true, false}) {
        const int32_t width = 720, height = ntsc ? 480 : 576;
        const std::vector<uint8_t> dv = playertest::FfmpegDVFrames(ntsc, 1);
        ASSERT_FALSE(dv.empty()) << "ffmpeg could not make the DV frame";
        const std::string decoded = FfmpegDecode(dv);
        ASSERT_EQ(decoded.size(), size_t(width) * size_t(height) * 4)
            << "ffmpeg could not decode the DV frame";
        for (const bool stretchCopy : {false, true}) {
            SCOPED_TRACE(std::string(ntsc ? "525/60 " : "625/50 ") +
                         (stretchCopy ? "stretch-copy" : "textured quad"));
            // The reset lets the fan count below speak for this drawing path alone.
            d3d9::ResetForTesting();
            PlayerFrame frame(delvar::ReadyFrame::None, ntsc);
            std::memcpy(frame.GetDVData(), dv.data(), dv.size());
            const win32::Hwnd window = MakeWindow(width, height);
            auto* display = new delvar::DxDirect3D9Display(width, height, stretchCopy);
            ASSERT_EQ(display->SetWindow(window, {0, 0, width, height}, 0, 0, 0), delvar::kSOk);
            ASSERT_EQ(display->Draw(frame), delvar::kSOk);
            const std::vector<uint32_t> shown = WindowPixels(window, width, height);
            display->Destroy();
            // This proves that the intended path was taken: the textured quad draws one fan and
            // stretch-copy none. Without it both rounds could pass by the same path.
            EXPECT_EQ(d3d9::RecordForTesting().fans.size(), stretchCopy ? 0u : 1u);
            int worst = 0;
            int64_t far = 0;
            for (size_t i = 0; i < shown.size(); ++i)
                for (int c = 0; c < 3; ++c) {
                    // The string's char may be signed, so a byte such as 0xFF goes through uint8_t
                    // to count as 255 and not -1. Channel c is blue, green, red for 0, 1, 2 on
                    // both sides.
                    const int d =
                        std::abs(int(uint8_t(decoded[4 * i + size_t(c)])) - int(shown[i] >> (8 * c) & 0xFF));
                    worst = std::max(worst, d);
                    far += d > 1;
                }
            // The worst difference tells how far off a failing picture is, and the count below
            // tells how widely.
            EXPECT_LE(worst, 1);
            EXPECT_EQ(far, 0);
        }
    }
}

} // namespace
