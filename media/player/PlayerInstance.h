// One player instance's device output: the process's shared DV play graph and its audio-video
// source, which this instance feeds as its data reader, the choice between desktop-only, device-only
// and device-and-desktop output with its fall-back, and the selectors that switch the instance on
// and off, apply settings and describe the display format.
#pragma once

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/player/DVAudioPacker.h"
#include "media/player/FramePrefetch.h"
#include "media/player/HostSupport.h"
#include "media/player/PlaybackClock.h"
#include "media/player/PlayerSettings.h"
#include "media/player/RenderSegments.h"
#include "outside/host/PlayRecords.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

namespace host {
struct HostStandardParams;
struct TimeSuite;
struct PlayStartRec;
struct PlayPrerollRec;
struct PlayPositionRec;
struct PlayStillRec;
} // namespace host

namespace delvar {

using com::HRESULT;

class DvDeviceGraph;
class DvDeviceManager;
class DxDisplay;

// Answers of the instance's selectors and set-up.
inline constexpr int32_t kPlayOk = 0;
inline constexpr int32_t kPlayNoDevice = 2;
inline constexpr int32_t kPlayNotNow = 9;
inline constexpr int32_t kPlayBadFormat = 5;
inline constexpr int32_t kPlaySuiteFailed = 99;

// The display-format record of selector 67, little-endian: width at byte 12, height 16, the three
// pixel formats at 20, 24, 28, their count at 276 and the quality at 280.
inline constexpr size_t kDisplayFormatBytes = 284;

// The record of selector 62: byte 0 the active flag, byte 4 the mode (32-bit).
struct PlaySetActiveRec {
    uint8_t active;
    uint8_t unused1[3];
    int32_t mode;
};

// The DV media type the audio-video source hands the device: interleaved 'dvsd' samples of the
// standard's frame size with the DVINFO block of the standard (its 32 bytes in *dvInfo, which the
// type's format block points to).
dshow::MediaType DvMediaType(bool ntsc, uint8_t (&dvInfo)[32]);

class Delvar;

// The thread that draws the desktop during playback: it waits on its stop event and the multimedia
// timer's event, and runs the instance's desktop step on every tick.
class DrawThread final : public ZSL::ThreadMixin<ZSL::ThreadInitPolicy_CoInitialized> {
public:
    explicit DrawThread(Delvar& owner) : owner_(owner) {}
    ~DrawThread() override { Stop(); }
    uint32_t ThreadBody() override;
    win32::Handle TimerEvent() const { return timer_.Handle(); }
    void ResetTimer() { timer_.Reset(); }

private:
    Delvar& owner_;
    ZSL::AutoResetEvent timer_;
};

// Answers of the transport's selectors beside kPlayOk and kPlaySuiteFailed.
inline constexpr int32_t kPlayRateAnswer = 16;
inline constexpr int32_t kPlayStillAnswer = 15;

class Delvar final : public media::dshow::IAvSourceDataReader {
public:
    // Writes class data 'pmDV' = 0 and counts the instance among the live ones.
    Delvar();
    // The last live instance stops and releases the shared play graph; any other leaves it running.
    ~Delvar();
    Delvar(const Delvar&) = delete;
    Delvar& operator=(const Delvar&) = delete;

    // The transport (selectors 60, 55, 10, 11, 54, 56, 57, 59, 63 and 64), the still picture
    // (selector 49) and the draw thread's work on each timer tick.
    int32_t PlaySel_Play(const host::PlayStartRec& record);
    int32_t PlaySel_Preroll(const host::PlayPrerollRec& record);
    int32_t PlaySel_Stop();
    int32_t PlaySel_Idle();
    int32_t PlaySel_SetRate(float rate);
    int32_t PlaySel_SetPosition(int64_t time);
    int32_t PlaySel_GetPosition(host::PlayPositionRec& record) const;
    int32_t PlaySel_Step(int64_t offset);
    int32_t PlaySel_PlayFrameAudio();
    int32_t PlaySel_StopAudio();
    int32_t PlaySel_ShowStill(const host::PlayStillRec& record);
    void DesktopStep();
    // Draws a frame during playback; a failing display is replaced by GDI and playback stops.
    void ShowDuringPlayback(const PlayerFrameHandle& frame);
    PlaybackClock& Clock() { return clock_; }
    uint32_t TimerId() const { return timerId_; }
    bool DrawThreadRuns() const { return draw_.HasThread(); }

    // The stream's start and stop need nothing of the instance.
    int32_t Start() override { return 0; }
    int32_t Stop() override { return 0; }
    // One DV frame with its sound and stamps for the device: 0 delivered during playback, 2 a still
    // frame delivered outside it, 1 nothing to deliver now.
    int32_t FillSample(dshow::MediaSample* sample) override;
    int32_t Unused() override { return 0; }

    // The set-up after the setup record was taken, in order: the seven suites (through the host's
    // acquirer, which becomes the library-wide one), the timeline's format from host properties 1, 2
    // and 10, the time values and the render completion, the black device frame, the displays and the
    // device output. 0, 2 (no device output), 5 (not a DV frame size) or 99 (a suite failed).
    int32_t SetUp(const host::HostStandardParams* parms);

    // The timeline's frame size (720 x 480 or 720 x 576, else 5 with nothing changed), its widescreen
    // flag by the pixel aspect ratio, and the audio rate (48,000 from 48,000 up, else 32,000) with
    // the packer configured for it; 0.
    int32_t SetUpTimeline(int32_t width, int32_t height, int32_t audioRate);
    // The GDI display, and the Direct3D one unless the GDI switch is set (then render suite position
    // 9 is told the copy mode); the current display's kind goes to the class data.
    void MakeDisplays();
    // Hands the current display the target window and rectangle with the field mode; a failing
    // display is replaced by the GDI one for every instance, which is given the window instead.
    void SetupDisplay();
    void DisablePrimaryDisplay(const std::string& text);
    // Selector 5: the window and its size (width, height); answers 0.
    int32_t SetDisplayWindow(win32::Hwnd window, int32_t width, int32_t height);
    // Selectors 53 (display mode), 61 (six 32-bit safe-area values in record order: the enable and
    // the horizontal and vertical percentages of the first area, then of the second; the
    // percentages are floats as the display takes them), 65 (source fractions left, top,
    // right, bottom; a failing display is replaced by GDI and asked again) and 66 (1 enables the
    // desktop); each answers 0.
    int32_t SetDisplayMode(int32_t mode);
    int32_t SetDisplayAdjustments(const uint32_t (&values)[6]);
    int32_t SetSourceRect(const float (&fractions)[4]);
    int32_t SetDesktopEnabled(int32_t flag);
    bool DesktopEnabled() const { return desktopEnabled_; }
    DxDisplay* CurrentDisplay() const;
    int32_t DisplayKind() const { return displayKind_; }
    float AudioRate() const { return audioRate_; }
    bool Widescreen() const { return playback_.widescreen; }

    // Takes the device manager and the shared play graph (made by the first instance) and the
    // audio-video source's IAvSource; 0, or 2 when any of them is missing.
    int32_t SetUpDeviceOutput();
    // Chooses the output by the settings: to the device when it asks for video there and the deck is
    // ready, else desktop only; answers 0, or a failure when a retry is not allowed.
    HRESULT ConfigureOutput(bool retry, const PlayerSettings& settings, bool start);
    void DetachDevice();
    void StopDeviceOutput();
    void SetState(int32_t state);

    // Shows the frame at the current position outside playback: a synchronous render (or, playing to
    // the device only, the playing-on-hardware picture) on the desktop, and as the device frame.
    void RenderForUpdate();
    // The current display draws the frame; a failing display is replaced by GDI, which draws it.
    void ShowOnDesktop(const PlayerFrameHandle& frame);
    // Selector 6: the display set up again and the picture shown anew; answers 0.
    int32_t Redraw();
    // Selector 12: an active instance leaves the device first; then the instance goes.
    static void DisposeInstance(Delvar* instance);

    // Selectors 62 (answers 0), 46 (the host's settings block, answers 0) and 67.
    int32_t SetActive(const PlaySetActiveRec& record);
    int32_t ApplySettings(const host::HostStandardParams* parms, uint32_t block);
    int32_t GetDisplayFormat(uint8_t (&record)[kDisplayFormatBytes]) const;

    PlaybackState& Playback() { return playback_; }
    // The render segments of selectors 31 and 32, and the timeline's frame rate and pixel aspect they
    // are judged by (the frame-rate triple's third value is kept unread).
    RTSegmentList<RTSegmentData>& Segments() { return segments_; }
    TimelineFormat& Timeline() { return timeline_; }
    int32_t& RateThird() { return rateThird_; }
    FramePrefetch& Prefetch() { return prefetch_; }
    const PlayerSettings& ActiveSettings() const { return playback_.active; }
    PlayerSettings& StoredSettings() { return stored_; }
    bool Active() const { return active_; }
    DvDeviceGraph* Graph() const { return graph_; }
    media::dshow::IAvSource* Source() const { return source_; }

    // The process's shared play graph (no reference added) and the live instances, for tests.
    static DvDeviceGraph* SharedGraph();
    static int32_t LiveInstances();

private:
    void DetachReader();
    void PublishDisplay();

    // The host's sound of `frame` packed into the DV frame; silence when the host has none.
    void PackFrameSound(uint8_t* destination, int32_t frame);
    int32_t FrameDue() const; // the device's frame, or the desktop's when the device shows nothing
    bool Playing() const;
    // Whether the set-up took the render, playmod audio and device-control suites.
    bool SuitesReady() const;

    PlaybackState playback_;
    FramePrefetch prefetch_{playback_};
    PlaybackClock clock_{playback_};
    RTSegmentList<RTSegmentData> segments_;
    TimelineFormat timeline_;
    int32_t rateThird_ = 0;
    int32_t deviceControl_ = 0;
    bool hasDeviceControl_ = false;
    int64_t prerollStart_ = 0;
    uint32_t timerId_ = 0;
    DrawThread draw_{*this};
    PlayerSettings stored_ = DefaultPlayerSettings();
    bool active_ = false;
    std::atomic<int32_t> inFlight_{0};
    // Held by each delivery to the device and by the end of a desktop step while they hand the
    // stopping transport over (state 5 to 1 with the position): Stop takes it once its wait ends, so
    // that a delivery begun while playing has stepped the clock and left before Stop reads the clock,
    // empties the queue and shows the position.
    std::mutex deliveryLock_;
    DvDeviceManager* manager_ = nullptr;
    DvDeviceGraph* graph_ = nullptr; // this instance's reference to the shared graph
    media::dshow::IAvSource* source_ = nullptr;
    CDVAudioPacker packer_;
    float audioRate_ = 32000.0f;
    int32_t width_ = 720;
    int32_t height_ = 480;
    int32_t fieldMode_ = 0;
    DxDisplay* direct3d_ = nullptr;
    DxDisplay* gdi_ = nullptr;
    int32_t displayKind_ = 0;
    bool desktopEnabled_ = false;
    host::TapeFrameReport tapeReport_ = nullptr; // from the host's callback table
    const void* suites_[7] = {}; // render, playmod audio, time, audio, device control, pixel buffer, creator
    win32::Hwnd targetWindow_ = 0;
    gdi::Rect targetRect_{};
};

} // namespace delvar
