// The instance's device output and the selectors over it.
#include "media/player/PlayerInstance.h"

#include "base/ByteOrder.h"

#include "media/player/DVFrame.h"
#include "media/player/Direct3DDisplay.h"
#include "media/player/Displays.h"
#include "media/player/DvDeviceGraph.h"
#include "media/player/DvDeviceManager.h"
#include "media/player/HostSupport.h"
#include "media/player/Rounding.h"
#include "media/support/HostServices.h"
#include "outside/dshow/MediaSample.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/host/HostRecords.h"
#include "outside/host/PlayRecords.h"
#include "outside/win32/Clock.h"
#include "outside/win32/MultimediaTimer.h"
#include "outside/win32/Threads.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace delvar {

namespace {

// Raised in the constructor and lowered in the destructor; the instance that brings it to zero
// takes the shared graph down.
std::atomic<int32_t> g_liveInstances{0};
// The shared play graph with the process's own reference; made by the first instance's set-up and
// released by the last instance's destruction, both on the host's thread.
DvDeviceGraph* g_sharedGraph = nullptr;

constexpr dshow::Guid kFormatDvInfo{
    0x05589F84, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

// DVINFO: the source and control packs of the first and second audio blocks and of the video.
constexpr uint32_t kDvInfoNtsc[8] = {0xD1C030CF, 0xFFA0C733, 0xD1C03FCF, 0xFFA0FF3F,
                                     0xFF00FFFF, 0xFFFCC833, 0,          0};
constexpr uint32_t kDvInfoPal[8] = {0xD1E030D0, 0xFFA0CF3F, 0xD1E03FD0, 0xFFA0CF3F,
                                    0xFF20FFFF, 0xFFFDC83F, 0,          0};

} // namespace

dshow::MediaType DvMediaType(bool ntsc, uint8_t (&dvInfo)[32]) {
    const uint32_t* values = ntsc ? kDvInfoNtsc : kDvInfoPal;
    // Eight 32-bit values written little-endian fill the 32 bytes exactly, whatever the byte order
    // of the machine.
    for (size_t i = 0; i < 8; ++i) byteorder::PutLE32(dvInfo + 4 * i, values[i]);
    dshow::MediaType type;
    type.majorType = dshow::kMediaTypeInterleaved;
    type.subtype = dshow::FourCCSubtype(0x64737664); // 'dvsd'
    type.fixedSizeSamples = 1;
    type.temporalCompression = 0;
    type.sampleSize = ntsc ? 120000 : 144000;
    type.formatType = kFormatDvInfo;
    type.formatSize = sizeof dvInfo;
    // The type refers to the caller's array, so the array has to live as long as the type is used;
    // SetUpDeviceOutput keeps both on its stack until SetFormat has returned.
    type.format = dvInfo;
    return type;
}

// The host's main window is the target until SetDisplayWindow names another.
Delvar::Delvar() : targetWindow_(win32::Hwnd(uintptr_t(media::hostlib::GetMainWnd()))) {
    ++g_liveInstances;
    media::hostlib::SetClassData(kDisplayClassDataKey, kDisplayKindNone);
}

Delvar::~Delvar() {
    // A host that disposes of a playing instance leaves its timer running: it goes first.
    if (timerId_ != 0) win32::timeKillEvent(timerId_);
    timerId_ = 0;
    if (--g_liveInstances == 0 && g_sharedGraph != nullptr) {
        // Detaching needs source_ and waits for the stream thread to leave FillSample, so it comes
        // before the graph is stopped and before any reference is released.
        DetachDevice();
        DetachDevice();
        g_sharedGraph->Stop(0xF0);
        g_sharedGraph->Dismantle(0xF0);
        g_sharedGraph->Release();
        g_sharedGraph = nullptr;
    }
    if (direct3d_ != nullptr) direct3d_->Destroy();
    if (gdi_ != nullptr) gdi_->Destroy();
    if (manager_ != nullptr) manager_->Release();
    if (source_ != nullptr) source_->Release();
    // This is the instance's own reference to the graph, taken with AddRef in SetUpDeviceOutput,
    // apart from the process's reference given up above.
    if (graph_ != nullptr) graph_->Release();
    prefetch_.Queue().EmptyQueue();
}

namespace {

// numerator = round(denominator x wide / 720), halves up.
bool AspectIs(int32_t numerator, int32_t denominator, int32_t wide) {
    // The product is formed in 64 bits so that large denominators cannot overflow. With 864 the
    // aspect 6/5 matches, since 5 x 864 / 720 = 6; with 1024 the aspect 64/45 matches, since 45 x
    // 1024 / 720 = 64.
    return int64_t(numerator) == RoundedQuotient(int64_t(denominator) * wide, 720);
}

int32_t RoundHalfUp(float fraction, int32_t size) {
    // Adding a half before floor sends halves upward on both sides of zero: 2.5 gives 3 and -2.5
    // gives -2.
    return int32_t(std::floor(double(fraction) * size + 0.5));
}

} // namespace

namespace {

// The suites a player acquires, in the order of acquisition.
const char* const kSuiteNames[7] = {
    host::kPlaymodRenderSuiteName, host::kPlaymodAudioSuiteName,         host::kTimeSuiteName,
    host::kPlayerAudioSuiteName,   host::kPlaymodDeviceControlSuiteName, "Marquel Vrpix Suite",
    host::kVrpixCreatorSuiteName};

// Ticks per second, asked of the host once per process.
std::atomic<int64_t> g_ticksPerSecond{0};

} // namespace

int32_t Delvar::SetUp(const host::HostStandardParams* parms) {
    const host::SuiteAcquirer* acquirer =
        parms != nullptr && parms->suites != nullptr && parms->suites->utilities != nullptr
            ? parms->suites->utilities->suiteAcquirer
            : nullptr;
    if (acquirer == nullptr) return kPlaySuiteFailed;
    SetSuiteAcquirer(acquirer);
    // The index in kSuiteNames is the index in suites_, and the casts here and in PackFrameSound
    // go by it, so reordering the names would hand a suite to the wrong type.
    for (size_t i = 0; i < 7; ++i)
        if (acquirer->acquireSuiteByName(kSuiteNames[i], 1, &suites_[i]) != 0) return kPlaySuiteFailed;
    playback_.render = static_cast<const host::PlaymodRenderSuite*>(suites_[0]);
    tapeReport_ = host::TapeFrameReportOf(parms->callbacks);
    clock_.SetAudioSuite(static_cast<const host::PlaymodAudioSuite*>(suites_[1]));
    // The timeline comes first because it settles ntsc, which picks the time standard and the
    // black frame below, and the width and height that MakeDisplays passes on.
    const int32_t format = SetUpTimeline(int32_t(HostProperty(parms, 1)), int32_t(HostProperty(parms, 2)),
                                         int32_t(HostProperty(parms, 10)));
    if (format != kPlayOk) return format;
    const auto* time = static_cast<const host::TimeSuite*>(suites_[2]);
    // Zero means that no instance has asked yet; later instances take the stored value without
    // calling the host.
    if (g_ticksPerSecond.load() == 0) {
        int64_t ticks = 0;
        if (time->getTicksPerSecond(&ticks) < 0) return kPlaySuiteFailed;
        g_ticksPerSecond = ticks;
    }
    playback_.ticksPerSecond = g_ticksPerSecond.load();
    if (time->getTicksPerVideoFrame(playback_.ntsc ? host::kTimeStandard525 : host::kTimeStandard625,
                                    &playback_.ticksPerFrame) < 0)
        return kPlaySuiteFailed;
    if (!prefetch_.RegisterCompletion()) return kPlaySuiteFailed;
    // This gives the device a picture of the right standard to send before RenderForUpdate has
    // rendered anything.
    auto black = std::make_shared<PlayerFrame>(ReadyFrame::Black, playback_.ntsc);
    black->SetFrameNumber(0);
    prefetch_.Queue().SetDeviceFrame(black);
    MakeDisplays();
    // The displays already exist at this point, so an instance that reports kPlayNoDevice can
    // still draw on the desktop.
    return SetUpDeviceOutput() == kPlayNoDevice ? kPlayNoDevice : kPlayOk;
}

int32_t Delvar::SetUpTimeline(int32_t width, int32_t height, int32_t audioRate) {
    // Height alone separates the two standards, so nothing but 720 x 480 and 720 x 576 may pass,
    // and the members stay unchanged on refusal.
    if (width != 720 || (height != 480 && height != 576)) return kPlayBadFormat;
    width_ = width;
    height_ = height;
    playback_.ntsc = height == 480;
    const int32_t numerator = playback_.aspectNumerator;
    const int32_t denominator = playback_.aspectDenominator;
    // The result is the aspect mode FillSample stamps into each DV frame it sends: 2 for
    // widescreen, 0 otherwise.
    playback_.widescreen = AspectIs(numerator, denominator, 864) || AspectIs(numerator, denominator, 1024);
    // There are just two outcomes: 48,000 and above becomes 48,000, and anything lower becomes
    // 32,000, so 44,100 ends up as 32,000.
    audioRate_ = audioRate >= 48000 ? 48000.0f : 32000.0f;
    packer_.Configure(playback_.ntsc, int32_t(audioRate_), true);
    return kPlayOk;
}

DxDisplay* Delvar::CurrentDisplay() const {
    // Until MakeDisplays has run both pointers may be null, so callers have to test the answer.
    // They also have to ask again after DisablePrimaryDisplay, which destroys the Direct3D
    // display.
    return direct3d_ != nullptr && !ForceGDIDisplay() ? direct3d_ : gdi_;
}

void Delvar::PublishDisplay() {
    DxDisplay* current = CurrentDisplay();
    const int32_t kind = current == nullptr ? kDisplayKindNone
                         : current == gdi_  ? kDisplayKindGDI
                                            : kDisplayKindDirect3D;
    // The class data is written only when the kind changes, so this can be called after any step
    // that might switch displays.
    if (kind == displayKind_) return;
    displayKind_ = kind;
    media::hostlib::SetClassData(kDisplayClassDataKey, kind);
}

void Delvar::MakeDisplays() {
    // The GDI display is made even when Direct3D is to be used, so that there is something to fall
    // back on when a Direct3D call fails later.
    if (gdi_ == nullptr) gdi_ = new DxGDIDisplay(width_, height_);
    if (!ForceGDIDisplay() && direct3d_ == nullptr) {
        direct3d_ = new DxDirect3D9Display(width_, height_, ForceD3DStretchCopy());
        if (playback_.render != nullptr)
            playback_.render->setDisplayCopies(playback_.instanceId, ForceD3DStretchCopy() ? 0 : 1);
    }
    PublishDisplay();
}

void Delvar::SetupDisplay() {
    DxDisplay* display = CurrentDisplay();
    if (display == nullptr) return;
    const float* source = display->SourceFractions();
    // Both edges are rounded before subtracting, so the height is the number of whole lines
    // between them. Fractions 0 and 1 of 480 lines give 480: a target 480 high then gets field
    // mode 0, and one 240 high gets 2. Display mode 2 gets 0 at any height.
    const int32_t sourceHeight = RoundHalfUp(source[3], height_) - RoundHalfUp(source[1], height_);
    const int32_t targetHeight = targetRect_.bottom - targetRect_.top;
    fieldMode_ = playback_.displayMode == 2 ? 0 : (targetHeight != sourceHeight ? 2 : 0);
    const HResult answer =
        display->SetWindow(targetWindow_, targetRect_, fieldMode_, playback_.displayMode, 1);
    if (answer >= 0) return;
    // The error text is fetched before the call because the display it comes from may be destroyed
    // inside it; the fallback is then looked up afresh instead of reusing the old pointer.
    DisablePrimaryDisplay(display->GetErrorText(answer));
    if (DxDisplay* fallback = CurrentDisplay())
        fallback->SetWindow(targetWindow_, targetRect_, fieldMode_, playback_.displayMode, 1);
}

void Delvar::DisablePrimaryDisplay(const std::string& text) {
    WriteDisplayFailure(text);
    // One report per process, until the host asks for no more.
    static bool suppress = false;
    const std::string message = "Primary Display Failed: " + text + ". Resetting to GDI.\n";
    ReportAssert(&suppress, "0", message.c_str(), "\\dev\\Harvish\\Plugins\\Players\\Delvar\\Src\\Delvar",
                 2433, "Delvar::Delvar::DisablePrimaryDisplay");
    if (direct3d_ != nullptr) {
        direct3d_->Destroy();
        // Once this is null CurrentDisplay returns gdi_, which is why PublishDisplay below sends
        // the host the new kind.
        direct3d_ = nullptr;
    }
    SetForceGDIDisplay();
    PublishDisplay();
    // This takes back the 1 that MakeDisplays may have given the host along with the Direct3D
    // display.
    if (playback_.render != nullptr) playback_.render->setDisplayCopies(playback_.instanceId, 0);
}

void Delvar::ShowOnDesktop(const PlayerFrameHandle& frame) {
    DxDisplay* display = CurrentDisplay();
    if (display == nullptr || !frame) return;
    const HResult answer = display->Draw(*frame);
    if (answer >= 0) return;
    DisablePrimaryDisplay(display->GetErrorText(answer));
    // The GDI display needs the window, rectangle and field mode before it can draw; the same
    // frame is then drawn again so that this picture is not lost with the failed display.
    SetupDisplay();
    if (DxDisplay* fallback = CurrentDisplay()) fallback->Draw(*frame);
}

void Delvar::RenderForUpdate() {
    const int32_t state = playback_.state.load();
    const bool playing = state == kStatePrerolling || state == kStatePlaying || state == kStateStopping;
    const PlayerSettings& settings = playback_.active;
    // While playback itself feeds the desktop, an update must not put a separately rendered
    // picture over it.
    if (playing && (settings[kDesktopOnly] != 0 || settings[kDeviceAndDesktop] != 0)) return;
    const bool full = playback_.displayMode != 2;
    PlayerFrameHandle frame;
    // When playback goes to the device alone, the desktop gets the ready-made notice and the host
    // is not asked to render.
    if (playing && settings[kDeviceOnly] != 0) {
        try {
            frame = std::make_shared<PlayerFrame>(ReadyFrame::PlayingOnHardware, playback_.ntsc);
        } catch (const std::bad_alloc&) {
            return;
        }
    } else {
        if (playback_.render == nullptr) return;
        int64_t began = 0;
        win32::QueryPerformanceCounter(&began);
        const uint32_t formats[3] = {playback_.ntsc ? kFormatDVNtsc : kFormatDVPal, kFormatVuya, kFormatBgra};
        // Display mode 2 halves both sides, so a 720 x 480 timeline is rendered at 360 x 240.
        const host::Rect destination{0, 0, full ? width_ : width_ / 2, full ? height_ : height_ / 2};
        const int64_t position = playback_.position;
        host::Vrpix* buffer = nullptr;
        if (playback_.render->renderVideoFrame(
                playback_.instanceId, &position, &buffer, formats, 3, &destination, playback_.aspectNumerator,
                playback_.aspectDenominator, full ? 3 : 1, -1, full ? 1 : 0) < 0)
            return;
        int64_t ended = 0;
        win32::QueryPerformanceCounter(&ended);
        const double frequency = CounterFrequency();
        Trace("Delvar.Render", 7, "RenderVideoFrame(", position, ") for update took ",
              frequency > 0 && ended > began ? double(ended - began) * 1000.0 / frequency : 0.0, " ms");
        // The host can report success and still hand back no buffer; there is then nothing to
        // show.
        if (buffer == nullptr) return;
        try {
            // The frame owns the buffer from here, so no path below disposes of it separately.
            frame = std::make_shared<PlayerFrame>(buffer);
        } catch (const ZSL::Exception&) {
            return; // the frame gave the buffer back
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    // The division truncates to the frame that contains the position: at 10 ticks per frame,
    // position 25 is frame 2. The test keeps a zero frame length out of the division.
    if (playback_.ticksPerFrame > 0)
        frame->SetFrameNumber(int32_t(playback_.position / playback_.ticksPerFrame));
    if (desktopEnabled_ && targetWindow_ != 0 && targetRect_.right - targetRect_.left != 0)
        ShowOnDesktop(frame);
    // Outside playback FillSample sends what is stored here; during playback it looks in the
    // prefetch queue, so the picture is not stored.
    if (!playing) prefetch_.Queue().SetDeviceFrame(frame);
}

int32_t Delvar::Redraw() {
    SetupDisplay();
    RenderForUpdate();
    return kPlayOk;
}

void Delvar::DisposeInstance(Delvar* instance) {
    if (instance == nullptr) return;
    // An active instance may be the source's reader, so it is detached, and any FillSample call
    // waited out, before its memory goes.
    if (instance->active_) instance->DetachDevice();
    delete instance;
}

int32_t Delvar::SetDisplayWindow(win32::Hwnd window, int32_t width, int32_t height) {
    targetWindow_ = window;
    // The rectangle starts at the window's origin, so its right and bottom are simply the width
    // and height. SetupDisplay compares that height with the source's to choose the field mode.
    targetRect_ = gdi::Rect{0, 0, width, height};
    SetupDisplay();
    return kPlayOk;
}

int32_t Delvar::SetDisplayMode(int32_t mode) {
    playback_.displayMode = mode;
    SetupDisplay();
    return kPlayOk;
}

int32_t Delvar::SetDisplayAdjustments(const uint32_t (&values)[6]) {
    // The record's six 32-bit values go to the display bit for bit, in order.
    if (DxDisplay* display = CurrentDisplay())
        display->SetSafeAreas(int32_t(values[0]), std::bit_cast<float>(values[1]),
                              std::bit_cast<float>(values[2]), int32_t(values[3]),
                              std::bit_cast<float>(values[4]), std::bit_cast<float>(values[5]));
    SetupDisplay();
    return kPlayOk;
}

int32_t Delvar::SetSourceRect(const float (&fractions)[4]) {
    DxDisplay* display = CurrentDisplay();
    if (display == nullptr) return kPlayOk;
    const HResult answer = display->SetSourceRect(fractions[0], fractions[1], fractions[2], fractions[3]);
    if (answer >= 0) return kPlayOk;
    // A refused source rectangle counts as a display failure: Direct3D is given up for good and
    // the same fractions go to the GDI display, whose answer is not looked at.
    DisablePrimaryDisplay(display->GetErrorText(answer));
    if (DxDisplay* fallback = CurrentDisplay())
        fallback->SetSourceRect(fractions[0], fractions[1], fractions[2], fractions[3]);
    return kPlayOk;
}

int32_t Delvar::SetDesktopEnabled(int32_t flag) {
    // Only the value 1 enables the desktop; any other number, 2 included, turns it off.
    // RenderForUpdate reads the flag.
    desktopEnabled_ = flag == 1;
    return kPlayOk;
}

DvDeviceGraph* Delvar::SharedGraph() {
    return g_sharedGraph;
}

int32_t Delvar::LiveInstances() {
    return g_liveInstances.load();
}

int32_t Delvar::FillSample(dshow::MediaSample* sample) {
    // The count rises before the state is read. DetachDevice sets the state to idle before it
    // looks at the count, so it either sees this call and waits, or this call sees idle and sends
    // nothing.
    ++inFlight_;
    // The guard lowers the count on each return and on an exception. It is declared before the
    // lock and so destroyed after it: once the count is zero the delivery lock is free too.
    struct Leave {
        std::atomic<int32_t>& count;
        ~Leave() { --count; }
    } leave{inFlight_};
    const std::lock_guard delivering(deliveryLock_);
    const int32_t state = playback_.state.load();
    const PlayerSettings& settings = playback_.active;
    // The answer 1 means that no frame was put in the sample; at the end, 0 means a frame of
    // playback and 2 a still frame.
    if (sample == nullptr || state == kStateIdle || settings[kVideoOnDevice] == 0) return 1;
    const bool playing = state == kStatePrerolling || state == kStatePlaying || state == kStateStopping;
    if (playing && settings[kDesktopOnly] != 0) return 1;
    clock_.AdvanceClock();
    const int64_t tpf = playback_.ticksPerFrame;
    int32_t due = playing ? clock_.DeviceFrame() : kNoFrame;
    // Sound goes out only in the playing state and with a frame from the clock; prerolling and
    // stopping frames carry silence.
    const bool withAudio = settings[kAudioOnDevice] != 0 && state == kStatePlaying && due != kNoFrame;
    // The clock's own answer is kept before due may be replaced by the start frame, because the
    // end of a stop below must depend on a real clock frame.
    const int32_t valid = due;
    PlayerFrameHandle frame;
    if (playing) {
        // Until the clock has a frame the start of playback stands in: a start time of 50 ticks at
        // 10 ticks per frame gives frame 5.
        if (due == kNoFrame) due = tpf != 0 ? int32_t(playback_.startTime / tpf) : 0;
        // An export sends black during preroll, so no timeline picture leaves before playback
        // starts. If memory is short the frame stays empty and the request is answered with 1.
        if (playback_.exportToTape && state == kStatePrerolling) {
            try {
                frame = std::make_shared<PlayerFrame>(ReadyFrame::Black, playback_.ntsc);
                frame->SetFrameNumber(due);
            } catch (const std::bad_alloc&) {
            }
        } else {
            const int32_t found = prefetch_.Queue().FindFrame(due, playback_.rate, &frame);
            if (found == kFrameNotFound) frame.reset();
            // On tape every frame counts: the host hears of one sent in place of the frame due.
            if (playback_.exportToTape && found != kFrameExact && tapeReport_ != nullptr)
                tapeReport_(playback_.instanceId, frame ? due - frame->GetFrameNumber() : due);
            if (frame) {
                // The stamp tells the queue how far output has got, and it is that of the frame
                // actually found, which need not be the one due.
                prefetch_.Queue().SetLastPlayedStamp(frame->GetUseStamp());
                Trace("Delvar.Prefetch", 9, "Transmit. Last played frame:", frame->GetFrameNumber(),
                      " queue item counter:", frame->GetUseStamp());
            }
        }
    } else {
        // A still picture is taken out of the queue to be sent, and may be a host picture in
        // another format, which has to be encoded for the DV stream first.
        frame = prefetch_.Queue().TakeDeviceFrame();
        if (frame && !frame->IsDVOfStandard(playback_.ntsc)) prefetch_.EncodeToDV(frame);
    }
    bool delivered = false;
    uint8_t* destination = nullptr;
    sample->GetPointer(&destination);
    const int32_t length = frame ? frame->GetDVSize() : 0;
    // The sample is the source's own, sized for the standard's frame: a frame that does not fit is
    // no frame (a still one stays for the next request).
    if (frame && (destination == nullptr || length > sample->GetSize())) {
        if (!playing) prefetch_.Queue().SetDeviceFrame(frame);
    } else if (frame) {
        if (length > 0 && frame->GetDVData() != nullptr)
            std::memcpy(destination, frame->GetDVData(), size_t(length));
        // The sound is fetched for the frame due and not for the picture's own number, so a
        // substituted picture does not shift the sound.
        if (withAudio && length > 0)
            PackFrameSound(destination, due);
        else if (length > 0)
            packer_.WriteSilence(destination);
        // Over the frame's own length: a damaged frame's DSF bit cannot take the stamp past its end.
        if (length > 0) CDVFrame(destination, uint32_t(length)).SetAspectMode(playback_.widescreen ? 2 : 0);
        sample->SetActualDataLength(length);
        if (auto* counted = dynamic_cast<dshow::CMediaSample*>(sample)) {
            counted->SetSyncPoint(true);
            const int64_t start = 0;
            // The stop time carries the frame number above a fixed offset: frame 100 gives 65636.
            const int64_t stop = int64_t(frame->GetFrameNumber()) + 65536;
            counted->SetMediaTime(&start, &stop);
        }
        delivered = true;
    }
    // The first frame delivered while stopping ends the stop, unless Stop's own wait ended first.
    int32_t stopping = kStateStopping;
    // The exchange succeeds only if the state is still stopping, so a change made by another
    // thread since the state was read is not overwritten. The position then lands on the start of
    // the delivered frame: frame 100 at 10 ticks per frame gives 1000.
    if (state == kStateStopping && valid != kNoFrame &&
        playback_.state.compare_exchange_strong(stopping, kStateCued))
        playback_.position = int64_t(valid) * tpf;
    if (!delivered) return 1;
    return playing ? 0 : 2;
}

void Delvar::PackFrameSound(uint8_t* destination, int32_t frame) {
    const auto* audio = static_cast<const host::PlaymodAudioSuite*>(suites_[1]);
    const auto* interleave = static_cast<const host::PlayerAudioSuite*>(suites_[3]);
    int64_t offset = 0;
    int32_t bytes = 0;
    // The packer decides the byte count for this frame number. Each sample pair takes 4 bytes, two
    // channels of 2 bytes, so bytes / 4 is the count per channel: 1,920 samples at 48,000 Hz and
    // 25 frames a second make 7,680 bytes.
    packer_.GetFrameSamples(frame, &offset, &bytes);
    // Two channel buffers of 8,192 bytes and an interleave buffer of as many: no frame of either
    // standard needs more, and nothing beyond them is asked for.
    constexpr int32_t kBufferBytes = 8192;
    if (bytes > kBufferBytes) bytes = kBufferBytes;
    // Each channel holds 2,048 floats, the most that the capped byte count can ask for, and starts
    // as silence.
    float left[kBufferBytes / 4] = {};
    float right[kBufferBytes / 4] = {};
    float* channels[2] = {left, right};
    int32_t cell = 0;
    if (audio == nullptr || audio->frameAudio == nullptr ||
        audio->frameAudio(playback_.instanceId, &cell, channels, bytes / 4) != 0 || interleave == nullptr ||
        interleave->interleave == nullptr) {
        // Silence is written over the frame's audio when the host gives none, so sound already in
        // the copied DV data does not go out.
        packer_.WriteSilence(destination);
        return;
    }
    uint8_t interleaved[kBufferBytes] = {};
    interleave->interleave(channels, interleaved, 2, bytes / 4);
    packer_.WriteAudio(destination, interleaved, bytes);
}

int32_t Delvar::SetUpDeviceOutput() {
    if (manager_ == nullptr) manager_ = GetDvDeviceManager();
    if (manager_ == nullptr) return kPlayNoDevice;
    bool made = false;
    if (g_sharedGraph == nullptr) {
        manager_->GetCount();
        DvDeviceGraph* graph = nullptr;
        if (com::Failed(manager_->CreateGraph(&graph)) || graph == nullptr) return kPlayNoDevice;
        g_sharedGraph = graph;
        made = true;
    }
    if (graph_ == nullptr) {
        // Each instance holds its own reference, so the graph outlives the process's reference for
        // as long as an instance still uses it.
        graph_ = g_sharedGraph;
        graph_->AddRef();
    }
    void* filter = nullptr;
    if (com::Failed(graph_->GetObject(kKeyAvSource, &filter)) || filter == nullptr) return kPlayNoDevice;
    void* source = nullptr;
    const HRESULT asked =
        static_cast<dshow::IBaseFilter*>(filter)->QueryInterface(media::dshow::kIidIAvSource, &source);
    // The filter was needed only to reach its source interface; its reference is given back before
    // the result is tested, so both outcomes release it.
    static_cast<dshow::IBaseFilter*>(filter)->Release();
    if (com::Failed(asked) || source == nullptr) return kPlayNoDevice;
    // A repeated set-up would otherwise lose the reference to the earlier source.
    if (source_ != nullptr) source_->Release();
    source_ = static_cast<media::dshow::IAvSource*>(source);
    // Standard, priority and sample format are set once, by the instance that made the graph;
    // later instances join it as it stands.
    if (made) {
        graph_->SetStandard(playback_.ntsc ? kStandard525 : kStandard625);
        graph_->SetPriority(40);
        uint8_t dvInfo[32];
        const dshow::MediaType type = DvMediaType(playback_.ntsc, dvInfo);
        if (com::Failed(source_->SetFormat(&type, int32_t(type.sampleSize)))) return kPlayNoDevice;
    }
    return kPlayOk;
}

void Delvar::DetachReader() {
    if (g_sharedGraph != nullptr && g_sharedGraph->OwnsDevice() && source_ != nullptr) {
        // Idle is set before the reader is removed, so a request arriving in between returns at
        // once without touching the queue.
        playback_.state = kStateIdle;
        source_->SetDataReader(nullptr);
    }
    playback_.state = kStateIdle;
}

void Delvar::DetachDevice() {
    if (playback_.state.load() != kStateIdle) DetachReader();
    // The stream thread may be inside FillSample: the reader must stay until it has left.
    while (inFlight_.load() != 0) win32::Sleep(33);
}

void Delvar::StopDeviceOutput() {
    // The stream thread has to be out of FillSample before the graph it is called from is stopped
    // and dismantled.
    DetachDevice();
    if (graph_ != nullptr) {
        graph_->Stop(0xF0);
        graph_->Dismantle(0xF0);
    }
}

void Delvar::SetState(int32_t state) {
    if (playback_.state.load() == state) return;
    // Idle also means that the source has no reader, so this state goes through DetachReader,
    // while the others are simply stored.
    if (state == kStateIdle)
        DetachReader();
    else
        playback_.state = state;
}

HRESULT Delvar::ConfigureOutput(bool retry, const PlayerSettings& settings, bool start) {
    PlayerSettings wanted = settings;
    // The audio clock is switched on whatever the caller's settings say, for desktop and device
    // output alike.
    wanted[kAudioClock] = 1;
    const auto desktopOnly = [this](const PlayerSettings& chosen) {
        DetachDevice();
        if (graph_ != nullptr) {
            graph_->Stop(0xF0);
            graph_->Dismantle(0xF0);
        }
        // DetachDevice has left the state idle, in which GetDisplayFormat refuses to answer; an
        // instance on the desktop alone has to be cued instead.
        if (playback_.state.load() == kStateIdle) playback_.state = kStateCued;
        playback_.active.Store(chosen);
        return HRESULT(com::kSOk);
    };
    // A missing graph or a device that is not ready is no error: output goes to the desktop and
    // the call succeeds.
    if (wanted[kVideoOnDevice] != 0 && (graph_ == nullptr || !graph_->IsDeviceReady(0x30)))
        return desktopOnly(DesktopOnlySettings(wanted));
    if (wanted[kVideoOnDevice] == 0) return desktopOnly(wanted);
    // Device output belongs to an active instance, which is why SetActive sets active_ before it
    // calls here.
    if (!active_) return com::kEFail;
    const HRESULT acquired = graph_->Acquire(40);
    if (com::Failed(acquired)) return acquired;
    HRESULT built = graph_->Build(kPlaySend);
    // This answer is tested before the general failure check, as a playing deck leads straight to
    // the desktop without a second attempt at building.
    if (built == kDeckIsPlaying) {
        StopDeviceOutput();
        return ConfigureOutput(false, DesktopOnlySettings(wanted), start);
    }
    if (com::Failed(built)) {
        // A graph left half built or in another arrangement can make the first attempt fail, so
        // everything is taken down and built once more. If that fails too, retry decides between
        // falling back to the desktop and reporting the error.
        StopDeviceOutput();
        built = graph_->Build(kPlaySend);
        if (com::Failed(built)) {
            if (!retry) return com::kEFail;
            StopDeviceOutput();
            return ConfigureOutput(false, DesktopOnlySettings(wanted), start);
        }
    }
    // The reader is in place and the state no longer idle before the graph runs, so the first
    // request from the stream thread can already be answered.
    if (source_ != nullptr) source_->SetDataReader(this);
    if (playback_.state.load() == kStateIdle) playback_.state = kStateCued;
    if (start && com::Failed(graph_->Run(kPlaySend))) {
        if (!retry) return com::kEFail;
        StopDeviceOutput();
        return ConfigureOutput(false, DesktopOnlySettings(wanted), start);
    }
    // The settings become active only after each step has succeeded; a failure returned earlier
    // leaves the previous ones in force.
    playback_.active.Store(wanted);
    return com::kSOk;
}

int32_t Delvar::SetActive(const PlaySetActiveRec& record) {
    if (graph_ == nullptr) return kPlayOk;
    const bool active = record.active != 0;
    if (active == active_) return kPlayOk;
    // The flag changes before the device is touched because ConfigureOutput refuses device output
    // to an inactive instance.
    active_ = active;
    if (active) {
        if (com::Succeeded(graph_->Acquire(40)) && source_ != nullptr) source_->SetDataReader(this);
        SetupDisplay();
        if (ConfigureOutput(true, stored_, true) >= 0) RenderForUpdate();
        return kPlayOk;
    }
    if (!graph_->OwnsDevice()) return kPlayOk;
    const int32_t state = playback_.state.load();
    // Playback is stopped first, since going idle at once would take the reader away in the middle
    // of it.
    if (state == kStatePrerolling || state == kStatePlaying) PlaySel_Stop();
    SetState(kStateIdle);
    // In modes 0 and 1 the graph is taken down as well; any other mode only detaches the reader
    // and leaves the graph built.
    if (record.mode == 0 || record.mode == 1) StopDeviceOutput();
    return kPlayOk;
}

int32_t Delvar::ApplySettings(const host::HostStandardParams* parms, uint32_t block) {
    int32_t size = 0;
    const uint8_t* bytes = block != 0 ? HostBlockBytes(parms, block, &size) : nullptr;
    LoadSettings(&stored_, bytes, block != 0 ? size : 0);
    // Comparing with the active settings avoids taking down and rebuilding the device output when
    // nothing has changed.
    if (!SettingsEqual(stored_, playback_.active)) ConfigureOutput(true, stored_, true);
    return kPlayOk;
}

int32_t Delvar::GetDisplayFormat(uint8_t (&record)[kDisplayFormatBytes]) const {
    const int32_t state = playback_.state.load();
    // Cued and stopping instances are answered; the other states return before anything is written
    // to the record.
    if (state == kStateIdle || state == kStatePrerolling || state == kStatePlaying) return kPlayNotNow;
    const bool half = playback_.displayMode == 2;
    const int32_t width = 720;
    const int32_t height = playback_.ntsc ? 480 : 576;
    // Display mode 2 gives 360 x 240 or 360 x 288. The three formats follow in the order
    // RenderForUpdate offers them to the host, and the bytes not written here keep what the caller
    // put there.
    byteorder::PutLE32(record + 12, uint32_t(half ? width / 2 : width));
    byteorder::PutLE32(record + 16, uint32_t(half ? height / 2 : height));
    byteorder::PutLE32(record + 20, playback_.ntsc ? kFormatDVNtsc : kFormatDVPal);
    byteorder::PutLE32(record + 24, kFormatVuya);
    byteorder::PutLE32(record + 28, kFormatBgra);
    byteorder::PutLE32(record + 276, 3);
    byteorder::PutLE32(record + 280, half ? 1 : 3);
    return kPlayOk;
}

} // namespace delvar
