// Tests of the camera-view settings dialog as the host opens it (selector 1 of the loaded plug-in) and
// a user works it through the stand-in's script: the controls of its template, the trackbars and
// their boxes, the zoom text, Reset, OK and Cancel, the colour picker and the eyedropper, the state
// block's bytes, and the preview picture in the dialog's memory dc against the transform.
#include "outside/gdi/Gdi.h"
#include "outside/host/FilterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/IvraneWindows.h"
#include "outside/host/TestHost.h"
#include "outside/win32-ui/ColourDialog.h"
#include "outside/win32-ui/Cursors.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Drives.h"
#include "video/cameraview/CameraDialog.h"
#include "video/cameraview/CameraSettings.h"
#include "video/cameraview/CameraTransform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "video/cameraview/tests/CameraTestSupport.h"

namespace ebrane {
namespace {

using cameratest::Buffer;
using cameratest::Coordinates;
using cameratest::MakeBuffer;

// Client rectangles of the template's controls in pixels, from their dialog units and the
// stand-in's base units (x * 6 / 4, y * 13 / 8).
win32::Rect Pixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The right and bottom edges are converted from the unit sums, not from a converted width,
    // because each division drops its fraction. Control 30 runs from 193 * 6 / 4 = 289 to 242 * 6
    // / 4 = 363, which is 74 pixels wide, where 49 * 6 / 4 alone would give 73.
    return {x * 6 / 4, y * 13 / 8, (x + w) * 6 / 4, (y + h) * 13 / 8};
}
// The sample picture is control 30 (193, 123, 49 x 40) less one pixel on each side; the swatch
// is control 31 (148, 132, 25 x 24); the preview is 160 x 120 centred in group 23 (131, 0, 140 x 110).
const win32::Rect kSample{290, 200, 362, 263};
// Works out to left 222, top 214, right 259, bottom 253, with the one-pixel black frame on its
// outer edge.
const win32::Rect kSwatch = Pixels(148, 132, 25, 24);
// Group 23 converts to 196..406 by 0..178, so the margins are (210 - 160) / 2 = 25 and (178 - 120)
// / 2 = 29.
const win32::Rect kPreview{221, 29, 381, 149};

// Little-endian bytes of a state block, field by field as its table lists them.
class StateBytes {
public:
    // Negative values are stored in two's complement: -32767 is 0x8001 and gives the bytes 01 80.
    StateBytes& I16(int32_t value) { return Put(uint64_t(uint16_t(value)), 2); }
    StateBytes& I32(int32_t value) { return Put(uint64_t(uint32_t(value)), 4); }
    StateBytes& U64(uint64_t value) { return Put(value, 8); }
    StateBytes& Rect(const win32::Rect& r) { return I32(r.left).I32(r.top).I32(r.right).I32(r.bottom); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    // Appends the lowest byte first, without alignment or padding, and returns the object so that
    // calls can be chained in block order. 0x00FFFFFF in 4 bytes gives FF FF FF 00.
    StateBytes& Put(uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes_.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> BytesOf(host::MqHandle block) {
    // The handle points to a pointer to the bytes, so it must be a live block. The result is a
    // copy, which lets a test compare the block before and after the dialog has run.
    const auto* bytes = static_cast<const uint8_t*>(*block);
    return std::vector<uint8_t>(bytes, bytes + host::MqGetHandleSize(block));
}

// Asks the trackbar itself, not the dialog's state block, so a check also notices when the two
// have drifted apart.
int32_t Position(win32::Hwnd dialog, int32_t trackbar) {
    return int32_t(win32::SendDlgItemMessageA(dialog, trackbar, win32::kTbmGetPos, 0, 0));
}

std::string Text(win32::Hwnd dialog, int32_t id) {
    return win32::WindowText(win32::GetDlgItem(dialog, id));
}

// The colour the dialog's memory dc shows at a client point (0x00BBGGRR).
uint32_t Shown(win32::Hwnd dialog, int32_t x, int32_t y) {
    // Each call gets and releases its own dc, so a check can read thousands of pixels without
    // holding one.
    const gdi::HDC dc = win32::GetDC(dialog);
    const uint32_t colour = gdi::GetPixel(dc, x, y);
    win32::ReleaseDC(dialog, dc);
    return colour;
}

// A host pixel (0xAARRGGBB) as a dc shows it.
uint32_t AsShown(uint32_t pixel) {
    // Swaps red and blue and drops alpha, since a dc colour carries none: 0xFF400201 becomes
    // 0x00010240. Differences in alpha alone therefore pass unnoticed in comparisons built on
    // this.
    return (pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16;
}

// A test first queues its steps, then calls Open, which runs the dialog and plays them in order.
// The lambdas run inside Open, so the last queued step must end the dialog, and what follows Open
// sees only the result, the record and the host's buffers.
class CameraDialog : public ::testing::Test {
protected:
    // The drive is mapped once for the whole suite and has to exist before SetUp, where the host
    // loads its plug-ins from P:.
    static void SetUpTestSuite() {
        win32::DriveConfig plugins;
        plugins.hostFolder = EBRANE_PLUGINS_DIR;
        ASSERT_TRUE(win32::MapDrive('P', plugins));
    }
    static void TearDownTestSuite() { win32::UnmapDrive('P'); }
    // The script, the input, the message boxes and the colour dialogs are kept outside the
    // fixture, so they are cleared before each test, or one test's leftovers would play in the
    // next.
    void SetUp() override {
        win32::ResetDialogScript();
        win32::ResetInputForTesting();
        win32::ResetMessageBoxes();
        win32::ResetColourDialogs();
        // The zoom text depends on this separator and the zoom test changes it to a comma, so
        // every test starts again from the point.
        host::SetAGlobal(67, '.');
        host::TestHostConfig config;
        config.pluginsFolder = "P:\\";
        host_ = std::make_unique<host::TestHost>(config);
        host_->LoadPlugins();
        // Open calls the filter with index 0, which is certain to be this one only when exactly
        // one was loaded.
        ASSERT_EQ(host_->Filters().size(), 1u);
        // Every source pixel encodes its own column and row, so a wrongly mapped pixel shows up as
        // a wrong colour.
        source_ = MakeBuffer(kW, kH, [](int32_t x, int32_t y) { return Coordinates(x, y); });
        destination_ = MakeBuffer(kW, kH, [](int32_t, int32_t) { return 0xDEADBEEFu; });
        // The record only borrows both buffers; the fixture's members own them and must hold them
        // as long as the dialog can run.
        record_.source = source_.get();
        record_.destination = destination_.get();
    }
    void TearDown() override {
        win32::ResetDialogScript();
        // OK leaves a block in the record and one test puts its own there; the fixture owns it in
        // both cases and frees it while the host still exists.
        host::MqDisposeHandle(record_.settings);
        host_.reset();
    }
    // Opens the dialog with the script queued so far (which must end it) and answers its result.
    int32_t Open() { return host_->CallFilter(0, host::kFilterSelSetup, &record_); }
    // A step of the script that checks what the dialog shows; it always lets the script go on.
    static void Check(std::function<void(win32::Hwnd)> check) {
        // The function is captured by copy because the step runs later, inside Open, when the
        // parameter is gone. For the same reason callers capture loop variables by value.
        win32::QueueDialogStep([check](win32::Hwnd dialog) {
            check(dialog);
            return true;
        });
    }
    // The same as Check; the other name marks steps that act on the dialog instead of examining
    // it.
    static void Do(std::function<void(win32::Hwnd)> action) { Check(std::move(action)); }
    static CameraDialogState State(win32::Hwnd dialog) {
        // The dialog keeps its state block as a window property. The fields come back by value, so
        // a check has to call this again after each action.
        return ReadDialogState(
            reinterpret_cast<host::MqHandle>(win32::GetPropA(dialog, kDialogStateProperty)));
    }
    // The destination that the transform renders for these camera values in the 160-wide preview.
    Buffer Expected(int32_t longitude, int32_t latitude, int32_t roll, int32_t focal, int32_t distance,
                    int32_t zoom, uint32_t fill, int16_t fillAlpha) const {
        Buffer expected = MakeBuffer(kW, kH, [](int32_t, int32_t) { return 0u; });
        // Takes the units the dialog works in and converts them as the transform wants: degrees to
        // radians and zoom hundredths to a factor, so 150 becomes 1.5. The focal length and the
        // distance go in unchanged as preview pixels.
        RenderCameraView(source_.get(), expected.get(), longitude * kRadiansPerDegree,
                         latitude * kRadiansPerDegree, roll * kRadiansPerDegree, focal, distance, zoom * 0.01,
                         kPreview.left, kPreview.top, kPreview.right, kPreview.bottom, fill, fillAlpha, 1, 1);
        return expected;
    }
    // Every preview pixel the dialog shows is the expected destination's.
    static bool PreviewShows(win32::Hwnd dialog, const Buffer& expected) {
        // The frame and the preview are both 160 x 120, so pixels are compared one to one without
        // scaling. The first difference ends the search.
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (Shown(dialog, kPreview.left + x, kPreview.top + y) !=
                    AsShown(host::vrpixGetPixel(expected.get(), x, y)))
                    return false;
        return true;
    }
    // A point of the sample picture on the screen.
    static win32::Point SampleOnScreen(win32::Hwnd dialog, int32_t dx, int32_t dy) {
        // Pointer positions are queued in screen coordinates, while the sample's rectangle is in
        // client coordinates, hence the conversion.
        win32::Point point{kSample.left + dx, kSample.top + dy};
        win32::ClientToScreen(dialog, &point);
        return point;
    }
    static win32::LParam ClientPoint(int32_t x, int32_t y) {
        // Packs x into the low word and y into the high word, as mouse messages carry them: (5, 5)
        // gives 0x00050005. The 16-bit casts keep a negative x from spilling into y.
        return win32::LParam(uint16_t(x)) | win32::LParam(uint16_t(y)) << 16;
    }

    // Equal to the preview's size on purpose: PreviewShows relies on one frame pixel for each
    // preview pixel.
    static constexpr int32_t kW = 160, kH = 120;
    std::unique_ptr<host::TestHost> host_;
    Buffer source_;
    Buffer destination_;
    host::VideoFilterRecord record_;
};

// Places are in dialog units and are converted by Pixels. A null text means that the text is not
// compared, as for the number boxes, whose content comes from the settings.
struct ControlRow {
    int32_t id;
    const char* className;
    int32_t x, y, w, h;
    const char* text;
};
// Each trackbar has an even id from 10 to 20 and its box has the next odd one, which is why the
// tests write `trackbar + 1` for a box.
constexpr ControlRow kControls[] = {
    {1, "button", 165, 188, 44, 14, "OK"},      {2, "button", 226, 188, 44, 14, "Cancel"},
    {22, "button", 3, 187, 44, 14, "Reset"},    {31, "static", 148, 132, 25, 24, ""},
    {30, "static", 193, 123, 49, 40, ""},       {10, "msctls_trackbar32", 11, 26, 106, 9, ""},
    {11, "edit", 68, 36, 24, 12, nullptr},      {12, "msctls_trackbar32", 11, 52, 106, 9, ""},
    {13, "edit", 68, 62, 24, 12, nullptr},      {14, "msctls_trackbar32", 11, 78, 106, 9, ""},
    {15, "edit", 68, 88, 24, 12, nullptr},      {16, "msctls_trackbar32", 11, 104, 106, 9, ""},
    {17, "edit", 68, 113, 24, 12, nullptr},     {18, "msctls_trackbar32", 11, 130, 106, 9, ""},
    {19, "edit", 68, 139, 24, 12, nullptr},     {20, "msctls_trackbar32", 11, 156, 106, 9, ""},
    {21, "edit", 68, 166, 24, 12, nullptr},     {48, "button", 131, 112, 140, 69, "Fill"},
    {23, "button", 131, 0, 140, 110, "Sample"}, {24, "button", 148, 167, 77, 10, "Fill Alpha Channel"},
};

// Compares class, place and text of each listed control, and the total number of children, so a
// control added to or dropped from the template is noticed even when the table does not list it.
TEST_F(CameraDialog, TheTemplateMakesTheControlsOfItsTable) {
    Check([](win32::Hwnd dialog) {
        EXPECT_EQ(win32::WindowText(dialog), "Camera View Settings");
        win32::Rect client;
        win32::GetClientRect(dialog, &client);
        // The divisions drop their fractions here too: the client area is 412 x 334 pixels.
        EXPECT_EQ(client.right, 275 * 6 / 4);
        EXPECT_EQ(client.bottom, 206 * 13 / 8);
        int32_t children = 0;
        for (win32::Hwnd child = win32::GetWindow(dialog, win32::kGwChild); child != 0;
             child = win32::GetWindow(child, win32::kGwHwndNext))
            ++children;
        EXPECT_EQ(children, 30);
        for (const ControlRow& row : kControls) {
            const win32::Hwnd control = win32::GetDlgItem(dialog, row.id);
            // A failed ASSERT returns from this lambda only. The script goes on to the queued
            // Cancel, so the dialog still closes.
            ASSERT_NE(control, 0u) << row.id;
            char name[32];
            win32::GetClassNameA(control, name, sizeof name);
            EXPECT_STREQ(name, row.className) << row.id;
            win32::Rect place;
            win32::GetWindowRect(control, &place);
            const win32::Rect expected = Pixels(row.x, row.y, row.w, row.h);
            EXPECT_EQ(place.left, expected.left) << row.id;
            EXPECT_EQ(place.top, expected.top) << row.id;
            EXPECT_EQ(place.right, expected.right) << row.id;
            EXPECT_EQ(place.bottom, expected.bottom) << row.id;
            if (row.text != nullptr) {
                EXPECT_EQ(win32::WindowText(control), row.text) << row.id;
            }
        }
        // The low four bits of a button's style hold its type as one number, so they are masked
        // out and compared whole; testing a single bit would also match other button types.
        const uint32_t checkBoxStyle =
            uint32_t(win32::GetWindowLongPtrA(win32::GetDlgItem(dialog, 24), win32::kGwlStyle));
        EXPECT_EQ(checkBoxStyle & 0xF, win32::kBsAutoCheckBox);
    });
    win32::QueueDialogClick(kIdCancel);
    EXPECT_EQ(Open(), 1);
}

TEST_F(CameraDialog, OpensOnTheDefaultsWithTheStateOfItsTable) {
    Check([this](win32::Hwnd dialog) {
        // The values follow the order of kTrackbars: longitude, latitude, roll, focal length,
        // distance and zoom.
        const int32_t expected[] = {0, 0, 0, 500, 1, 100};
        for (size_t i = 0; i < kTrackbars.size(); ++i)
            EXPECT_EQ(Position(dialog, kTrackbars[i].trackbar), expected[i]) << i;
        const char* texts[] = {"0", "0", "0", "500", "1", "1.00"};
        for (size_t i = 0; i < kTrackbars.size(); ++i)
            EXPECT_EQ(Text(dialog, kTrackbars[i].trackbar + 1), texts[i]) << i;
        EXPECT_EQ(win32::SendDlgItemMessageA(dialog, kIdFillAlpha, win32::kBmGetCheck, 0, 0),
                  win32::kBstChecked);
        // Five pixels in from the corner lies well inside the black frame, which the next check
        // finds at the corner itself.
        EXPECT_EQ(Shown(dialog, kSwatch.left + 5, kSwatch.top + 5), 0x00FFFFFFu);
        EXPECT_EQ(Shown(dialog, kSwatch.left, kSwatch.top), 0u); // the black frame
        EXPECT_EQ(Shown(dialog, kPreview.left - 1, kPreview.top + 10), 0u);
        EXPECT_TRUE(PreviewShows(dialog, Expected(0, 0, 0, 500, 1, 100, 0x00FFFFFF, 1)));
        // The sample picture is the source scaled into 72 x 63 pixels: its top left pixel shows a
        // source pixel (red 0x40) of the first three columns (blue) and two rows (green).
        const uint32_t corner = Shown(dialog, kSample.left, kSample.top);
        // Red is the low byte here, then green, then blue. One sample pixel covers 160 / 72 = 2.2
        // columns and 120 / 63 = 1.9 rows, which gives the bounds 3 for blue and 2 for green.
        EXPECT_EQ(corner & 0xFF, 0x40u);
        EXPECT_LT(corner >> 16, 3u);
        EXPECT_LT(corner >> 8 & 0xFF, 2u);
        const auto* block = reinterpret_cast<host::MqHandle>(win32::GetPropA(dialog, kDialogStateProperty));
        ASSERT_NE(block, nullptr);
        StateBytes bytes;
        // Pairs: last rendered position, then the box's value (-32767 for the angles and for zoom,
        // whose text has not been read yet).
        bytes.I16(0).I16(-32767).I16(0).I16(-32767).I16(0).I16(-32767);
        // The boxes of focal length and distance have already been read when the dialog opens, so
        // their halves hold 500 and 1 like the positions.
        bytes.I16(500).I16(500).I16(1).I16(1).I16(100).I16(-32767);
        bytes.I16(0).I16(0).I16(0).I16(500).I16(1).I16(100); // the settings
        bytes.I16(0).I16(1);                                 // force-redraw flag, fill alpha
        bytes.Rect(kSample).Rect(kSwatch).Rect(kPreview);
        bytes.I32(0x00FFFFFF);
        // This address differs from run to run, so the expected bytes borrow it from the block
        // itself. The comparison proves nothing about this field; the two checks after it do.
        bytes.U64(uint64_t(reinterpret_cast<uintptr_t>(State(dialog).record)));
        // The vectors must also agree in length, which fixes the block at 24 + 12 + 4 + 48 + 4 + 8
        // = 100 bytes.
        EXPECT_EQ(BytesOf(const_cast<host::MqHandle>(block)), bytes.Bytes());
        ASSERT_NE(State(dialog).record, nullptr);
        EXPECT_EQ(*State(dialog).record, &record_);
    });
    win32::QueueDialogClick(kIdCancel);
    EXPECT_EQ(Open(), 1);
    // Cancel must not create a block in a record that came without one.
    EXPECT_EQ(record_.settings, nullptr);
}

TEST_F(CameraDialog, TheStoredSettingsOpenTheDialog) {
    record_.settings = host::MqNewHandle(kSettingsBlockSize);
    // The bounds 5, 6, 7, 8 differ from the dialog's preview rectangle on purpose: the preview
    // must be drawn with the dialog's own, and Cancel must leave these stored ones alone.
    PackCameraSettings(CameraSettings{30, 340, 90, 250, 70, 150, 0x00123456, 5, 6, 7, 8, 0},
                       record_.settings);
    Check([this](win32::Hwnd dialog) {
        const int32_t expected[] = {30, 340, 90, 250, 70, 150};
        for (size_t i = 0; i < kTrackbars.size(); ++i)
            EXPECT_EQ(Position(dialog, kTrackbars[i].trackbar), expected[i]) << i;
        EXPECT_EQ(Text(dialog, kIdZoom + 1), "1.50");
        EXPECT_EQ(win32::SendDlgItemMessageA(dialog, kIdFillAlpha, win32::kBmGetCheck, 0, 0),
                  win32::kBstUnchecked);
        EXPECT_EQ(Shown(dialog, kSwatch.left + 5, kSwatch.top + 5), 0x00123456u);
        EXPECT_TRUE(PreviewShows(dialog, Expected(30, 340, 90, 250, 70, 150, 0x00123456, 0)));
    });
    win32::QueueDialogClick(kIdCancel);
    // Taken before the dialog opens; the comparison after Cancel covers the whole block, bounds
    // and fill included.
    const std::vector<uint8_t> before = BytesOf(record_.settings);
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(BytesOf(record_.settings), before);
}

TEST_F(CameraDialog, MovingATrackbarRendersThePreviewAndWritesItsBox) {
    // The two trackbars move in separate steps, so the check after them sees both changes combined
    // in one picture.
    Do([](win32::Hwnd dialog) {
        win32::MoveTrackbarForTesting(win32::GetDlgItem(dialog, kIdLongitude), 45);
    });
    Do([](win32::Hwnd dialog) {
        win32::MoveTrackbarForTesting(win32::GetDlgItem(dialog, kIdFocalLength), 200);
    });
    Check([this](win32::Hwnd dialog) {
        EXPECT_EQ(Text(dialog, kIdLongitude + 1), "45");
        EXPECT_EQ(Text(dialog, kIdFocalLength + 1), "200");
        EXPECT_TRUE(PreviewShows(dialog, Expected(45, 0, 0, 200, 1, 100, 0x00FFFFFF, 1)));
        // The position last rendered is kept beside the box's value; the scroll sent next finds
        // the trackbar still at 45.
        EXPECT_EQ(State(dialog).pairs[0].rendered, 45);
        // A scroll that moved nothing renders nothing: the destination keeps what it holds.
        std::memset(host::vrpixGetPixels(destination_.get()), 0x5A, size_t(kW) * kH * 4);
        // The destination has just been overwritten with 0x5A bytes, so any rendering would change
        // the pixel read next.
        win32::SendMessageA(dialog, win32::kWmHScroll, win32::kTbEndTrack,
                            win32::LParam(win32::GetDlgItem(dialog, kIdLongitude)));
        EXPECT_EQ(host::vrpixGetPixel(destination_.get(), 80, 60), 0x5A5A5A5Au);
        // A click anywhere forces the next redraw.
        win32::SendMessageA(dialog, win32::kWmLButtonDown, 0, ClientPoint(5, 5));
        // The point (5, 5) lies outside both the swatch and the sample, so the click opens no
        // picker and starts no eyedropper. The only thing that can replace the marker is the
        // forced redraw.
        EXPECT_NE(host::vrpixGetPixel(destination_.get(), 80, 60), 0x5A5A5A5Au);
    });
    win32::QueueDialogClick(kIdOk);
    EXPECT_EQ(Open(), 0);
    ASSERT_NE(record_.settings, nullptr);
    const CameraSettings stored = UnpackCameraSettings(record_.settings);
    EXPECT_EQ(stored.longitude, 45);
    EXPECT_EQ(stored.focalLength, 200);
}

TEST_F(CameraDialog, AnAngleBoxIsClampedAndMovesItsTrackbar) {
    // Angles are clamped where the other boxes ignore or refuse a value out of range: 400 becomes
    // 360, and the box is rewritten to match.
    win32::QueueDialogTyping(kIdLongitude + 1, "400");
    Check([](win32::Hwnd dialog) {
        EXPECT_EQ(Text(dialog, kIdLongitude + 1), "360");
        EXPECT_EQ(Position(dialog, kIdLongitude), 360);
    });
    win32::QueueDialogTyping(kIdRoll + 1, "abc"); // unreadable: 0
    win32::QueueDialogTyping(kIdLatitude + 1, "120");
    Check([this](win32::Hwnd dialog) {
        EXPECT_EQ(Position(dialog, kIdRoll), 0);
        EXPECT_EQ(Position(dialog, kIdLatitude), 120);
        EXPECT_EQ(Text(dialog, kIdLatitude + 1), "120");
        // The longitude of 360 from the first step still applies, since the script works through
        // one open dialog.
        EXPECT_TRUE(PreviewShows(dialog, Expected(360, 120, 0, 500, 1, 100, 0x00FFFFFF, 1)));
    });
    win32::QueueDialogClick(kIdCancel);
    EXPECT_EQ(Open(), 1);
}

TEST_F(CameraDialog, FocalLengthAndDistanceBoxesFollowTheTypingWithinTheirRanges) {
    // Typing 800 into an empty box: the trackbar follows each digit.
    const std::pair<const char*, int32_t> digits[] = {{"8", 8}, {"80", 80}, {"800", 800}};
    // Each row holds the whole text after one more digit, as an edit box reports it while the user
    // types.
    for (const auto& digit : digits) {
        win32::QueueDialogTyping(kIdFocalLength + 1, digit.first);
        // The row is captured by value because the step runs inside Open, after this loop has
        // ended.
        Check([digit](win32::Hwnd dialog) {
            EXPECT_EQ(Position(dialog, kIdFocalLength), digit.second) << digit.first;
        });
    }
    win32::QueueDialogTyping(kIdFocalLength + 1, "200");
    win32::QueueDialogTyping(kIdFocalLength + 1, "2000"); // out of range: ignored, the box keeps it
    win32::QueueDialogTyping(kIdDistance + 1, "600");     // above 500
    win32::QueueDialogTyping(kIdDistance + 1, "x");
    Check([this](win32::Hwnd dialog) {
        EXPECT_EQ(Text(dialog, kIdFocalLength + 1), "2000");
        // The trackbar keeps 200, the last value in range, although the box goes on showing 2000;
        // the preview follows the trackbar.
        EXPECT_EQ(Position(dialog, kIdFocalLength), 200);
        EXPECT_EQ(Text(dialog, kIdDistance + 1), "x");
        // Neither 600 nor "x" is accepted, so the distance stays at its default of 1.
        EXPECT_EQ(Position(dialog, kIdDistance), 1);
        EXPECT_TRUE(PreviewShows(dialog, Expected(0, 0, 0, 200, 1, 100, 0x00FFFFFF, 1)));
    });
    win32::QueueDialogTyping(kIdDistance + 1, "250");
    Check([](win32::Hwnd dialog) { EXPECT_EQ(Position(dialog, kIdDistance), 250); });
    win32::QueueDialogClick(kIdCancel);
    EXPECT_EQ(Open(), 1);
}

// Two limits play together in these rows. "6.28" reads 628 and is accepted, and the trackbar stops
// at its end, 400, while the box keeps the text. "6.29" reads 629 and is refused: a beep sounds
// and the box is rewritten from the trackbar as "4.00". With a comma as separator, "2.5" is
// invalid, and the box returns to "1,50" from the row before.
struct ZoomRow {
    const char* typed;
    char separator;
    int32_t position; // the trackbar after the text
    bool beeps;
    const char* shown; // the box after the text
};
// In order: each row starts from where the one before left the dialog.
constexpr ZoomRow kZoomRows[] = {
    {"1.5", '.', 150, false, "1.5"}, {"6.28", '.', 400, false, "6.28"}, {"6.29", '.', 400, true, "4.00"},
    {"7", '.', 400, true, "4.00"},   {"1.x", '.', 400, true, "4.00"},   {"1.234", '.', 123, false, "1.234"},
    {"1,5", ',', 150, false, "1,5"}, {"2.5", ',', 150, true, "1,50"},   {"0,75", ',', 75, false, "0,75"},
};

TEST_F(CameraDialog, TheZoomBoxReadsTheHostsDecimalSeparator) {
    for (const ZoomRow& row : kZoomRows) {
        // All rows are queued before the dialog opens, so the separator has to change inside a
        // step; set directly in the loop, only the last row's would be in force. Clearing the
        // beeps here lets each row count from zero.
        Do([row](win32::Hwnd) {
            host::SetAGlobal(67, row.separator);
            win32::ResetMessageBoxes();
        });
        win32::QueueDialogTyping(kIdZoom + 1, row.typed);
        Check([row](win32::Hwnd dialog) {
            EXPECT_EQ(Position(dialog, kIdZoom), row.position) << row.typed;
            // Exactly one beep is expected for a refused text, so rewriting the box must not cause
            // a second one.
            EXPECT_EQ(win32::MessageBeeps().size(), row.beeps ? 1u : 0u) << row.typed;
            EXPECT_EQ(Text(dialog, kIdZoom + 1), row.shown) << row.typed;
        });
    }
    win32::QueueDialogClick(kIdCancel);
    EXPECT_EQ(Open(), 1);
}

TEST_F(CameraDialog, ResetPutsTheCameraBackAndKeepsTheFill) {
    // The answer waits in the queue until the click on the swatch opens the picker.
    win32::QueueColourChoice(0x00123456);
    // Every trackbar goes to its upper end, which is none of the reset values, so Reset has to
    // move all six.
    Do([](win32::Hwnd dialog) {
        for (const TrackbarRange& range : kTrackbars)
            win32::MoveTrackbarForTesting(win32::GetDlgItem(dialog, range.trackbar), range.high);
        // A click message makes the check box notify the dialog as a user's click does; setting
        // the mark alone would leave the state's fill alpha at 1.
        win32::SendDlgItemMessageA(dialog, kIdFillAlpha, win32::kBmClick, 0, 0); // unchecks it
        win32::SendMessageA(dialog, win32::kWmLButtonDown, 0, ClientPoint(kSwatch.left + 3, kSwatch.top + 3));
    });
    Check([](win32::Hwnd dialog) {
        EXPECT_EQ(Text(dialog, kIdZoom + 1), "4.00");
        // Confirms that the fill really changed before Reset is pressed; otherwise keeping it
        // would prove nothing.
        EXPECT_EQ(State(dialog).fillColour, 0x00123456u);
        EXPECT_EQ(State(dialog).fillAlpha, 0);
        EXPECT_EQ(Shown(dialog, kSwatch.left + 5, kSwatch.top + 5), 0x00123456u);
    });
    // Reset does not end the dialog, so further steps can follow it.
    win32::QueueDialogClick(kIdReset);
    Check([this](win32::Hwnd dialog) {
        for (const TrackbarRange& range : kTrackbars)
            EXPECT_EQ(Position(dialog, range.trackbar), range.reset);
        const char* texts[] = {"0", "0", "0", "500", "1", "1.00"};
        for (size_t i = 0; i < kTrackbars.size(); ++i)
            EXPECT_EQ(Text(dialog, kTrackbars[i].trackbar + 1), texts[i]);
        EXPECT_EQ(State(dialog).fillColour, 0x00123456u);
        EXPECT_EQ(State(dialog).fillAlpha, 0);
        // The picture must be redrawn with the default camera but the chosen colour and fill alpha
        // 0.
        EXPECT_TRUE(PreviewShows(dialog, Expected(0, 0, 0, 500, 1, 100, 0x00123456, 0)));
    });
    win32::QueueDialogClick(kIdOk);
    EXPECT_EQ(Open(), 0);
    const std::vector<win32::ColourDialogCall> calls = win32::ColourDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].record.result, 0x00FFFFFFu); // the picker opened on the fill colour of then
    const CameraSettings stored = UnpackCameraSettings(record_.settings);
    // The stored bounds are the dialog's preview rectangle, 221, 29, 381, 149, written although
    // the record had no settings before.
    EXPECT_TRUE(stored == (CameraSettings{0, 0, 0, 500, 1, 100, 0x00123456, kPreview.left, kPreview.top,
                                          kPreview.right, kPreview.bottom, 0}));
}

TEST_F(CameraDialog, ACancelledColourPickerKeepsTheFill) {
    win32::QueueColourCancel();
    Do([](win32::Hwnd dialog) {
        win32::SendMessageA(dialog, win32::kWmLButtonDown, 0, ClientPoint(kSwatch.left + 3, kSwatch.top + 3));
    });
    Check([](win32::Hwnd dialog) { EXPECT_EQ(State(dialog).fillColour, 0x00FFFFFFu); });
    win32::QueueDialogClick(kIdCancel);
    EXPECT_EQ(Open(), 1);
    // Shows that the picker did open: without this, a click that missed the swatch would leave the
    // fill white as well and pass.
    EXPECT_EQ(win32::ColourDialogCalls().size(), 1u);
}

TEST_F(CameraDialog, OkOnARecordWithoutABlockCreatesOne) {
    win32::QueueDialogClick(kIdOk);
    EXPECT_EQ(Open(), 0);
    ASSERT_NE(record_.settings, nullptr);
    // Checked apart from the bytes so that a wrong size is reported as such.
    EXPECT_EQ(host::MqGetHandleSize(record_.settings), kSettingsBlockSize);
    // The block is 36 bytes, low byte first: 500 is 0x01F4 and is stored as F4 01, and 381 is
    // 0x017D, stored as 7D 01. The last two bytes follow the fill alpha and must be zero.
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // longitude, latitude, roll 0
        0xF4, 0x01, 0x01, 0x00, 0x64, 0x00,             // focal length 500, distance 1, zoom 100
        0xFF, 0xFF, 0xFF, 0x00,                         // white
        0xDD, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x00, 0x00, // preview left 221, top 29
        0x7D, 0x01, 0x00, 0x00, 0x95, 0x00, 0x00, 0x00, // preview right 381, bottom 149: 160 x 120
        0x01, 0x00,                                     // fill alpha on
        0x00, 0x00};
    EXPECT_EQ(BytesOf(record_.settings), expected);
}

TEST_F(CameraDialog, OkWithoutMemoryForTheBlockStoresNothingAndEndsAsCancel) {
    // The failure is armed inside a step, when the dialog already has its own state block. Armed
    // before Open, it would hit that block instead of the settings.
    Do([](win32::Hwnd) { host::FailNewHandlesForTesting(1); });
    win32::QueueDialogClick(kIdOk);
    // The click was OK, but 1 tells the host that nothing was stored.
    EXPECT_EQ(Open(), 1);
    // Switched off at once, since the setting lives in the host library and would reach into later
    // tests.
    host::FailNewHandlesForTesting(0);
    EXPECT_EQ(record_.settings, nullptr);
}

TEST_F(CameraDialog, ACloseRequestEndsWithItsSignedLowWordAndFreesTheState) {
    // Counted before the dialog opens, so a state block that outlives it makes the count after
    // Open higher.
    const uint32_t handles = host::LiveHostHandles();
    // The low word 0xFFFF reads as -1 when signed, and the 1 above it must be dropped; the whole
    // value would be 131071. The message is posted, so it is handled after this step has returned,
    // and no click is needed to end the dialog.
    Do([](win32::Hwnd dialog) { win32::PostMessageA(dialog, win32::kWmClose, 0, 0x1FFFF); });
    EXPECT_EQ(Open(), -1);
    EXPECT_EQ(host::LiveHostHandles(), handles);
    EXPECT_EQ(record_.settings, nullptr);
}

TEST_F(CameraDialog, TheEyedropperTakesThePixelsUnderThePointerUntilTheButtonsAreUp) {
    Do([](win32::Hwnd dialog) {
        // Pressed over the sample, moved across it (the right button taking over), released.
        win32::QueuePointerState({SampleOnScreen(dialog, 9, 9), true, false});
        // An offset of 100 is past the sample's 72 pixels, so the colour taken at the first point
        // must survive this move.
        win32::QueuePointerState({SampleOnScreen(dialog, 100, 9), true, false}); // outside: nothing taken
        // The left button is up but the right one is down, so the loop has to go on and take the
        // pixel here.
        win32::QueuePointerState({SampleOnScreen(dialog, 36, 21), false, true});
        // The release happens at the same point as the last move, so the expected colour is the
        // same whether or not the released position is sampled.
        win32::QueuePointerState({SampleOnScreen(dialog, 36, 21), false, false});
        win32::QueuePointerState({SampleOnScreen(dialog, 0, 0), false, false}); // after the loop: kept
        // The message is sent, not posted: it returns only when the eyedropper's loop is over, so
        // the pointer states had to be queued first and the checks can follow directly.
        win32::SendMessageA(dialog, win32::kWmLButtonDown, 0, ClientPoint(kSample.left + 9, kSample.top + 9));
        // One state left means that the loop stopped at the release and read no further.
        EXPECT_EQ(win32::QueuedPointerStates(), 1u);
        // The offset (36, 21) maps to the source pixel (160 / 72 * 36, 120 / 63 * 21) = (80, 40).
        const uint32_t expected = AsShown(Coordinates(80, 40));
        EXPECT_EQ(MapSamplePoint(dialog, 36, 21).x, 80);
        EXPECT_EQ(MapSamplePoint(dialog, 36, 21).y, 40);
        // The first point, offset (9, 9), maps to source column 20 and row 17; its colour has been
        // replaced by that of the last point.
        EXPECT_EQ(State(dialog).fillColour, expected);
        EXPECT_EQ(Shown(dialog, kSwatch.left + 5, kSwatch.top + 5), expected);
        // Drops the unread state, so that nothing later in the dialog takes it for the pointer's
        // position.
        win32::ResetInputForTesting();
    });
    win32::QueueDialogClick(kIdOk);
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(UnpackCameraSettings(record_.settings).fillColour, AsShown(Coordinates(80, 40)));
}

TEST_F(CameraDialog, TheSampleCursorShowsOverTheSamplePicture) {
    Do([](win32::Hwnd dialog) {
        // The position is queued before the cursor message because the dialog looks up the pointer
        // while handling it.
        win32::QueuePointerState({SampleOnScreen(dialog, 10, 10), false, false});
        win32::SendMessageA(dialog, win32::kWmSetCursor, dialog, 1);
        win32::CursorImage image;
        // A cursor without an image of its own fails here, before its size and hot spot are
        // compared.
        ASSERT_TRUE(win32::CursorImageForTesting(win32::GetCursor(), &image));
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
        EXPECT_EQ(image.xHotSpot, 0);
        EXPECT_EQ(image.yHotSpot, 15);
        // This is client point (270, 180), still inside the dialog but outside the sample, so the
        // ordinary arrow must come back.
        win32::QueuePointerState({SampleOnScreen(dialog, -20, -20), false, false});
        win32::SendMessageA(dialog, win32::kWmSetCursor, dialog, 1);
        // Loading a system cursor again yields the same shared handle, so comparing handles is
        // enough.
        EXPECT_EQ(win32::GetCursor(), win32::LoadCursorA(nullptr, win32::kIdcArrow));
    });
    win32::QueueDialogClick(kIdCancel);
    EXPECT_EQ(Open(), 1);
}

TEST_F(CameraDialog, BoxCommandsWithoutTheStateDoNothing) {
    Do([](win32::Hwnd dialog) {
        // The removed value is kept, because it is the only reference this step has to the state
        // block.
        const intptr_t state = win32::RemovePropA(dialog, kDialogStateProperty);
        win32::SetDlgItemTextA(dialog, kIdLongitude + 1, "90");
        // The procedure is called directly, with the control's id in the low word and the
        // notification code in the high word. It must still answer 1 for the command although it
        // finds no state.
        EXPECT_EQ(CameraDialogProc(dialog, win32::kWmCommand,
                                   (kIdLongitude + 1) | (win32::WParam{win32::kEnChange} << 16), 0),
                  1);
        // The box reads 90 but the trackbar has not followed, which shows that the change was
        // ignored.
        EXPECT_EQ(Position(dialog, kIdLongitude), 0);
        // Put back before the step ends, so that the Cancel queued after it finds the dialog's
        // state again.
        win32::SetPropA(dialog, kDialogStateProperty, state);
    });
    win32::QueueDialogClick(kIdCancel);
    EXPECT_EQ(Open(), 1);
}

} // namespace
} // namespace ebrane
