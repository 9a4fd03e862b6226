// The player instance's timeline format and its desktop displays: the Direct3D display unless the
// GDI switch is set, and the switch of every instance to GDI when the Direct3D display fails, with
// the failure text in the registry and one report through the host's assertion display.
#include "media/player/PlayerInstance.h"

#include "media/player/Displays.h"
#include "media/player/DvDeviceManager.h"
#include "media/player/HostSupport.h"
#include "media/player/tests/InstanceTesting.h"
#include "media/player/tests/PlayerTesting.h"
#include "media/support/HostServices.h"
#include "outside/com/Com.h"
#include "outside/direct3d/Direct3D9.h"
#include "outside/dshow/MediaSample.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Marquel.h"
#include "outside/host/PlaymodHost.h"
#include "outside/host/VrpixSuite.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using delvar::Delvar;
using playertest::HostProperties;
using playertest::InstanceDisplayTest;
using playertest::InstanceSetUpTest;

// SetUpTimeline answers 5 for a size that isn't 720x480 or 720x576, but it has already settled the
// standard by then: both refused rows still report NTSC. They also report 32000 although 48000 was
// asked for, so the requested audio rate isn't applied to a refused size. In the accepted rows
// 48000 and 96000 give 48000, while 44100 and 32000 give 32000.
TEST(PlayerInstanceFormat, OnlyDvFrameSizesAreTakenAndTheAspectSaysWidescreen) {
    const struct {
        int32_t width, height, aspectNumerator, aspectDenominator, audio;
        int32_t answer;
        bool ntsc, widescreen;
        float rate;
    } cases[] = {
        {720, 486, 648, 720, 48000, 5, true, false, 32000.0f},
        {704, 480, 648, 720, 48000, 5, true, false, 32000.0f},
        {720, 480, 648, 720, 44100, 0, true, false, 32000.0f},
        {720, 576, 768, 720, 48000, 0, false, false, 48000.0f},
        {720, 480, 1728, 1440, 96000, 0, true, true, 48000.0f},
        {720, 480, 864, 720, 32000, 0, true, true, 32000.0f},
        {720, 576, 1024, 720, 48000, 0, false, true, 48000.0f},
    };
    for (const auto& c : cases) {
        Delvar instance;
        // The aspect isn't an argument of SetUpTimeline but part of the playback state, so it is
        // filled in first. Its ratio decides, not its numerator: 1728/1440 and 864/720 are both
        // 1.2 and widescreen at 480 rows, while 648/720 is 0.9 and isn't. At 576 rows 768/720 is
        // about 1.07 and normal, 1024/720 about 1.42 and wide.
        instance.Playback().aspectNumerator = c.aspectNumerator;
        instance.Playback().aspectDenominator = c.aspectDenominator;
        EXPECT_EQ(instance.SetUpTimeline(c.width, c.height, c.audio), c.answer) << c.width << "x" << c.height;
        EXPECT_EQ(instance.Playback().ntsc, c.ntsc) << c.height;
        EXPECT_EQ(instance.Widescreen(), c.widescreen) << c.aspectNumerator << "/" << c.aspectDenominator;
        EXPECT_EQ(instance.AudioRate(), c.rate) << c.audio;
        EXPECT_EQ(instance.CurrentDisplay(), nullptr) << "no display is made here";
    }
}

TEST_F(InstanceDisplayTest, TheGdiSwitchLeavesOutTheDirect3DDisplay) {
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyCurrentUser, delvar::kPlayerSettingsKey, &key), 0u);
    const uint8_t one[4] = {1, 0, 0, 0};
    win32::RegSetValueExA(key, delvar::kForceGDIValue, 0, win32::kRegDword, one, 4);
    win32::RegCloseKey(key);
    // The switch is taken from the registry at start-up, so the value has to be written before
    // this call, and the call has to come before Prepare chooses the display.
    delvar::StartUpRegistry();
    Delvar instance;
    // Construction clears the class data, so the settings dialog, which reads it, names neither
    // display until one has been made.
    EXPECT_EQ(media::hostlib::GetClassData(delvar::kDisplayClassDataKey), 0) << "written by construction";
    Prepare(instance);
    EXPECT_EQ(instance.DisplayKind(), delvar::kDisplayKindGDI);
    EXPECT_EQ(media::hostlib::GetClassData(delvar::kDisplayClassDataKey), delvar::kDisplayKindGDI);
    EXPECT_TRUE(host::PlaymodDisplayCopies().empty()) << "render suite position 9 is not called";
    // No Direct3D object was even created, which shows that the display was left out from the
    // start and not tried first and then dropped.
    EXPECT_TRUE(d3d9::RecordForTesting().creations.empty());
}

TEST_F(InstanceDisplayTest, AFailingDirect3DDisplaySwitchesEveryInstanceToGdi) {
    Delvar first;
    Delvar second;
    Prepare(first);
    Prepare(second);
    EXPECT_EQ(first.DisplayKind(), delvar::kDisplayKindDirect3D);
    EXPECT_EQ(media::hostlib::GetClassData(delvar::kDisplayClassDataKey), delvar::kDisplayKindDirect3D);
    // Each Prepare with a Direct3D display adds one entry of 1; the switch to GDI below adds a 0
    // to the same list.
    EXPECT_EQ(host::PlaymodDisplayCopies(), std::vector<int32_t>({1, 1}));
    // This pointer is kept for comparison only. The switch replaces the display, so it must not be
    // dereferenced after the failure.
    delvar::DxDisplay* direct3d = first.CurrentDisplay();

    // The failure is armed after both Prepare calls, so both instances already hold Direct3D
    // displays and it is the CreateDevice call made for the window that fails. SetDisplayWindow
    // still answers 0, because the instance recovers by moving the window to a GDI display.
    d3d9::FailNextForTesting("CreateDevice", d3d9::kErrNotAvailable);
    EXPECT_EQ(first.SetDisplayWindow(window_, 320, 240), 0);
    const std::string text = std::string("D3D Error: HR (0x8876086a) : D3DERR_NOTAVAILABLE : ") +
                             d3d9::DXGetErrorDescription9A(d3d9::kErrNotAvailable);
    EXPECT_EQ(FailureText(), text);
    const auto asserts = host::HostAsserts();
    ASSERT_EQ(asserts.size(), 1u);
    EXPECT_EQ(asserts[0].first, "Debug Assert failed!");
    // Searching backward from position 0 can match only at the start, so this is a test for a
    // prefix; the path, line and function are looked for separately below.
    EXPECT_EQ(asserts[0].second.rfind(
                  "Primary Display Failed: " + text + ". Resetting to GDI.\n\r\n\r\nExpression: 0\r\n", 0),
              0u)
        << asserts[0].second;
    // The location is expected as fixed text. A report built from the current source position
    // would stop matching as soon as the code around it moved.
    EXPECT_NE(
        asserts[0].second.find("File: \\dev\\Harvish\\Plugins\\Players\\Delvar\\Src\\Delvar\r\nLine: 2433\r\n"
                               "Function: Delvar::Delvar::DisablePrimaryDisplay\r\n"),
        std::string::npos)
        << asserts[0].second;
    EXPECT_EQ(first.DisplayKind(), delvar::kDisplayKindGDI);
    EXPECT_EQ(media::hostlib::GetClassData(delvar::kDisplayClassDataKey), delvar::kDisplayKindGDI);
    EXPECT_EQ(host::PlaymodDisplayCopies(), std::vector<int32_t>({1, 1, 0}));
    ASSERT_NE(first.CurrentDisplay(), nullptr);
    EXPECT_NE(first.CurrentDisplay(), direct3d);
    EXPECT_NE(first.CurrentDisplay()->NotifyWindow(), 0u) << "the GDI display was given the window";
    // The switch now holds for the whole process and not just for the first instance, and that is
    // how the second one learns of it.
    EXPECT_TRUE(delvar::ForceGDIDisplay());

    // The other instance shows through its GDI display from now on too.
    EXPECT_EQ(second.SetDisplayWindow(window_, 320, 240), 0);
    // The count stays at 1: the second instance goes to GDI without failing on Direct3D itself, so
    // the user gets no second report.
    EXPECT_EQ(host::HostAsserts().size(), 1u);
    EXPECT_NE(second.CurrentDisplay(), nullptr);
    // Making the displays anew must not bring Direct3D back, although nothing is armed to fail any
    // more.
    second.MakeDisplays();
    EXPECT_EQ(second.DisplayKind(), delvar::kDisplayKindGDI);
}

} // namespace

namespace {

TEST_F(InstanceDisplayTest, TheSourceRectangleAndDisplayModeSetTheFieldMode) {
    Delvar instance;
    Prepare(instance);
    ASSERT_EQ(instance.SetDisplayWindow(window_, 720, 480), 0);
    EXPECT_EQ(instance.DisplayKind(), delvar::kDisplayKindDirect3D);
    // The four fractions are left, top, right and bottom. From 0.25 to 0.75 is half the height, so
    // 480 source rows become 240, the figure the window height is compared with below.
    const float half[4] = {0.0f, 0.25f, 1.0f, 0.75f};
    EXPECT_EQ(instance.SetSourceRect(half), 0);
    const float* fractions = instance.CurrentDisplay()->SourceFractions();
    EXPECT_EQ(std::vector<float>(fractions, fractions + 4), std::vector<float>(half, half + 4));
    // A target as tall as the source shows whole frames; another height takes the field mode.
    EXPECT_EQ(instance.SetDisplayMode(1), 0);
    EXPECT_EQ(instance.CurrentDisplay()->FieldMode(), 2) << "480 rows against a source of 240";
    // The field mode is worked out again when the window changes: 240 rows against a source of 240
    // give 0, where 480 gave 2.
    ASSERT_EQ(instance.SetDisplayWindow(window_, 720, 240), 0);
    EXPECT_EQ(instance.CurrentDisplay()->FieldMode(), 0);
    EXPECT_EQ(instance.SetDisplayMode(2), 0);
    // This is the window height that gave field mode 2 in display mode 1, so the 0 that follows is
    // due to display mode 2 alone.
    ASSERT_EQ(instance.SetDisplayWindow(window_, 720, 480), 0);
    EXPECT_EQ(instance.CurrentDisplay()->FieldMode(), 0) << "half size never takes fields";

    EXPECT_EQ(instance.SetDesktopEnabled(1), 0);
    EXPECT_TRUE(instance.DesktopEnabled());
    // The argument isn't a truth value: 1 turns the desktop on, while 2, though not zero, turns it
    // off.
    EXPECT_EQ(instance.SetDesktopEnabled(2), 0);
    EXPECT_FALSE(instance.DesktopEnabled());
}

} // namespace

namespace {

// The host's values of properties 1 (width), 2 (height) and 10 (audio rate).
// Showing the frame at the position outside playback: a synchronous render of the display mode's
// size and quality, drawn on the desktop and kept as the device frame; a refused render changes
// nothing, and during playback to the desktop the draw thread shows frames instead.
TEST_F(InstanceDisplayTest, AnUpdateRendersThePositionForTheDesktopAndTheDevice) {
    Delvar instance;
    Prepare(instance);
    // With 1001 ticks to a frame, the position 7 * 1001 is frame 7. The request must carry the
    // time in ticks and the kept device frame the number 7.
    instance.Playback().ticksPerFrame = 1001;
    instance.Playback().position = 7 * 1001;
    instance.Playback().state = delvar::kStateCued;
    instance.SetDesktopEnabled(1);
    instance.SetDisplayWindow(window_, 640, 480);
    // Mode 1 asks for the full 720x480 at quality 3 with the last flag set; mode 2 asks for half
    // of each side, 360x240, at quality 1 with the flag clear.
    const struct {
        int32_t mode;
        int32_t width, height, quality, flag;
    } cases[] = {{1, 720, 480, 3, 1}, {2, 360, 240, 1, 0}};
    for (const auto& c : cases) {
        // The reset empties the record of requests, so the count of one below belongs to this mode
        // alone.
        host::ResetPlaymodHost();
        instance.SetDisplayMode(c.mode);
        EXPECT_EQ(instance.Redraw(), 0);
        const auto requests = host::PlaymodRenderRequests();
        ASSERT_EQ(requests.size(), 1u);
        const host::PlaymodRenderRequest& r = requests[0];
        EXPECT_TRUE(r.synchronous);
        EXPECT_EQ(r.id, 6);
        EXPECT_EQ(r.time, 7 * 1001);
        // The list is compared in order, and the NTSC DV format comes first.
        EXPECT_EQ(r.formats, std::vector<uint32_t>({0x326E7664, 0x61797576, 0x61726762}));
        EXPECT_EQ(r.destination.right, c.width) << c.mode;
        EXPECT_EQ(r.destination.bottom, c.height) << c.mode;
        EXPECT_EQ(std::vector<int32_t>({r.aspectNumerator, r.aspectDenominator}),
                  std::vector<int32_t>({648, 720}));
        EXPECT_EQ(std::vector<int32_t>({r.first, r.second, r.third}),
                  std::vector<int32_t>({c.quality, -1, c.flag}));
        const delvar::PlayerFrameHandle device = instance.Prefetch().Queue().TakeDeviceFrame();
        ASSERT_NE(device, nullptr) << c.mode;
        EXPECT_EQ(device->GetFrameNumber(), 7);
        // The device frame is the very render made for the desktop, so in mode 2 it is only 360
        // wide. The width also shows that the second pass doesn't see the frame of the first.
        EXPECT_EQ(device->GetBounds().right, c.width);
    }
    auto black = std::make_shared<delvar::PlayerFrame>(delvar::ReadyFrame::Black, true);
    instance.Prefetch().Queue().SetDeviceFrame(black);
    host::RefusePlaymodRenders(1);
    instance.Redraw();
    // The comparison is between shared pointers, so it asks for the same frame object and not
    // merely for another black one.
    EXPECT_EQ(instance.Prefetch().Queue().TakeDeviceFrame(), black) << "a refused render changes nothing";

    host::ResetPlaymodHost();
    // Both conditions are needed for the early return tested here: the state is playing and the
    // settings send the picture to the desktop.
    instance.Playback().active = delvar::DesktopOnlySettings(delvar::DefaultPlayerSettings());
    instance.Playback().state = delvar::kStatePlaying;
    instance.RenderForUpdate();
    EXPECT_TRUE(host::PlaymodRenderRequests().empty()) << "the draw thread shows frames while playing";
    instance.Playback().state = delvar::kStateIdle;
}

TEST_F(InstanceSetUpTest, ANonDvFrameSizeAnswersFiveWithoutADisplay) {
    HostProperties::width = 720;
    HostProperties::height = 486;
    Delvar instance;
    EXPECT_EQ(instance.SetUp(&parms_), delvar::kPlayBadFormat);
    EXPECT_EQ(instance.CurrentDisplay(), nullptr);
    // The properties are static and shared by the tests, so each test puts back what it changed;
    // otherwise the next SetUp would be refused for its size.
    HostProperties::height = 480;
}

// A refusal of any of these three suites gives the same answer, and no display exists afterwards,
// so the suites have to be in hand before displays are made.
TEST_F(InstanceSetUpTest, ARefusedSuiteAnswersNinetyNine) {
    for (const char* name :
         {"Marquel Playmod Render Suite", "Marquel Time Suite", "Marquel Vrpix Creator Suite"}) {
        host::RefusePlaymodSuite(name);
        Delvar instance;
        EXPECT_EQ(instance.SetUp(&parms_), delvar::kPlaySuiteFailed) << name;
        EXPECT_EQ(instance.CurrentDisplay(), nullptr) << name;
    }
}

TEST_F(InstanceSetUpTest, SetUpTakesTheTimelineTheTimesTheBlackFrameAndTheDisplays) {
    HostProperties::width = 720;
    HostProperties::height = 576;
    HostProperties::audio = 44100;
    Delvar instance;
    // No audio-video source is registered here: the device output is missing.
    EXPECT_EQ(instance.SetUp(&parms_), delvar::kPlayNoDevice);
    EXPECT_FALSE(instance.Playback().ntsc);
    EXPECT_EQ(instance.AudioRate(), 32000.0f);
    // One frame is a twenty-fifth of the 254016000000 ticks in a second, which is 10160640000.
    EXPECT_EQ(instance.Playback().ticksPerFrame, 10160640000);
    EXPECT_EQ(instance.Playback().ticksPerSecond, host::kPlaymodTicksPerSecond);
    const delvar::PlayerFrameHandle device = instance.Prefetch().Queue().TakeDeviceFrame();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetUniqueKey(), (std::array<int32_t, 3>{1, 0, 0})) << "black";
    EXPECT_EQ(device->GetDVSize(), 144000);
    // A ready-made frame starts with the number -1, so the 0 shows that SetUp numbers the black
    // frame before it queues it.
    EXPECT_EQ(device->GetFrameNumber(), 0);
    EXPECT_EQ(instance.DisplayKind(), delvar::kDisplayKindDirect3D);
    EXPECT_EQ(host::PlaymodDisplayCopies(), std::vector<int32_t>({1}));
    HostProperties::height = 480;
    HostProperties::audio = 48000;
}

} // namespace

namespace {

// What the device gets outside playback: the device frame once, with silence, the aspect of the
// timeline and its media time, as ffmpeg reads it; then nothing until a new picture is set.
TEST(PlayerInstanceDelivery, OutsidePlaybackTheDeviceGetsItsFrameOnce) {
    const struct {
        bool ntsc;
        int32_t aspectNumerator;
        const char* aspect;
    } cases[] = {{true, 648, "4:3"}, {false, 1024, "16:9"}};
    for (const auto& c : cases) {
        playertest::ScratchRegistry registry;
        Delvar instance;
        instance.Playback().aspectNumerator = c.aspectNumerator;
        ASSERT_EQ(instance.SetUpTimeline(720, c.ntsc ? 480 : 576, 48000), delvar::kPlayOk);
        const int32_t size = c.ntsc ? 120000 : 144000;
        dshow::CMemAllocator allocator;
        dshow::AllocatorProperties properties;
        // There is a single buffer, so one sample serves all the calls below, and it goes back to
        // the allocator before Decommit.
        properties.buffers = 1;
        properties.bufferSize = size;
        ASSERT_EQ(allocator.SetProperties(properties, nullptr), com::kSOk);
        ASSERT_EQ(allocator.Commit(), com::kSOk);
        dshow::CMediaSample* sample = nullptr;
        ASSERT_EQ(allocator.GetBuffer(&sample), com::kSOk);

        EXPECT_EQ(instance.FillSample(sample), 1) << "idle: nothing";
        auto frame = std::make_shared<delvar::PlayerFrame>(delvar::ReadyFrame::Black, c.ntsc);
        frame->SetFrameNumber(5);
        instance.Prefetch().Queue().SetDeviceFrame(frame);
        instance.Playback().state = delvar::kStatePlaying;
        // A frame is already waiting at this point. Neither this call nor the one with the small
        // sample may use it up, because the later call in the cued state has to deliver it.
        EXPECT_EQ(instance.FillSample(sample), 1) << "playing: the frame due comes from the transport";
        instance.Playback().state = delvar::kStateCued;
        dshow::MemoryMediaSample small(1000);
        EXPECT_EQ(instance.FillSample(&small), 1) << "a sample too small for the frame takes nothing";
        ASSERT_EQ(instance.FillSample(sample), 2);
        EXPECT_EQ(sample->GetActualDataLength(), size);
        EXPECT_TRUE(sample->IsSyncPoint());
        int64_t start = -1;
        int64_t stop = -1;
        EXPECT_EQ(sample->GetMediaTime(&start, &stop), com::kSOk);
        EXPECT_EQ(start, 0);
        // The stop time carries the frame number: 5 + 65536 is 65541, while the start stays 0.
        EXPECT_EQ(stop, 5 + 65536);
        EXPECT_EQ(instance.FillSample(sample), 1) << "taken once";

        // The refused call just before left the sample alone, so its buffer still holds the
        // delivered frame. The bytes are copied to a file before Release, after which the pointer
        // must not be used.
        uint8_t* bytes = nullptr;
        sample->GetPointer(&bytes);
        const std::string path = playertest::ScratchPath("device-frame.dv");
        playertest::WriteFile(path, std::vector<uint8_t>(bytes, bytes + size));
        sample->Release();
        allocator.Decommit();
        bool ok = false;
        // With these options ffmpeg treats a damaged block as an error and stops, and its messages
        // go to standard output so that a failure can print them.
        const std::string strict =
            playertest::RunTool("ffmpeg -v error -err_detect crccheck+bitstream+explode -xerror -f dv -i '" +
                                    path + "' -f null - 2>&1",
                                &ok);
        EXPECT_TRUE(ok) << strict;
        const std::string sound =
            playertest::RunTool("ffmpeg -v error -f dv -i '" + path +
                                    "' -map 0:a:0 -f s16le - 2>/dev/null | od -An -v -tx1 | tr -d ' \\n'",
                                &ok);
        EXPECT_TRUE(ok);
        // An empty dump would pass the silence check too, since it has no character other than 0.
        // The pipe's status is that of its last command, so this line is what notices that ffmpeg
        // produced no samples.
        EXPECT_FALSE(sound.empty()) << "the frame carries sound";
        EXPECT_EQ(sound.find_first_not_of('0'), std::string::npos) << "silence";
        const std::string aspect = playertest::RunTool("ffprobe -v error -select_streams v:0 -show_entries "
                                                       "stream=display_aspect_ratio -of csv=p=0 '" +
                                                           path + "' 2>&1",
                                                       &ok);
        EXPECT_EQ(aspect, std::string(c.aspect) + "\n");
        std::remove(path.c_str());
    }
}

} // namespace
