// The stand-in's system filters and helper objects: null renderer, sample grabber, file source,
// overlay mixers, default video and audio renderers, the capture graph builder's interface search,
// the graph-file writer (a text dump) and the Windows Media file test; with their class table rows.
#include "outside/dshow/SystemFilters.h"

#include "outside/avload/AvLoad.h"

#include "outside/dshow/AviWriting.h"

#include "outside/dshow/AcmWrapper.h"
#include "outside/dshow/Decoding.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/DvEncoder.h"
#include "outside/dshow/Enumerators.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/OutsideFilters.h"
#include "outside/dshow/OverlayFilters.h"
#include "outside/dshow/StreamFilters.h"
#include "outside/dshow/Timeline.h"
#include "outside/dshow/VideoCompressors.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/WinPath.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dshow {

// Turns a Windows path into the host's path of a regular file. An empty result is the one sign of
// failure: it covers an empty name, a path that does not resolve, a missing file and a directory
// alike. AsyncReaderFilter::Load and MetadataEditor::Open test for it and answer file-not-found,
// so a new caller has to test for it too before opening anything.
std::string HostFilePath(const std::u16string& windowsPath) {
    if (windowsPath.empty()) return {};
    const win32::detail::HostPath where = win32::detail::ResolvePath(windowsPath);
    if (where.error != 0 || !where.exists || !S_ISREG(where.st.st_mode)) return {};
    return where.path;
}

namespace {

// Atomic because it is set and read through free functions that take no lock. It holds 24 until
// SetDisplayBitsPerPixel is called.
std::atomic<uint32_t> g_displayBits{24};

class NullRendererFilter final : public RendererFilter {
public:
    NullRendererFilter() : RendererFilter(kClsidNullRenderer) { AddPin(kPinInput, u"In"); }
};

// Takes video of the wanted type on "Input" and gives the same type on "Output".
class SampleGrabberFilter final : public BaseFilter, public ISampleGrabber {
public:
    SampleGrabberFilter() : BaseFilter(kClsidSampleGrabber) {
        AddPin(kPinInput, u"Input");
        AddPin(kPinOutput, u"Output");
    }

    // The class inherits IUnknown's three methods twice, through BaseFilter and through
    // ISampleGrabber. Overriding them here settles both sets on BaseFilter's versions, so that a
    // reference taken through either interface counts on the same object. The other classes below
    // that add an interface to a filter or pin do the same.
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }

    // The cast has to come before the conversion to void*: the ISampleGrabber part lies at another
    // address than the start of the object, and a plain this would give the caller the wrong
    // method table.
    void* FindInterface(const GUID& iid) override {
        return iid == kIidISampleGrabber ? static_cast<ISampleGrabber*>(this) : nullptr;
    }
    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinOutput) return BaseFilter::AcceptsType(pin, type);
        // The input is tested against what SetMediaType stored. The format type counts only when
        // the caller named one; kGuidNull there lets any format type through.
        return TypeMatches(type, wanted_.majorType, wanted_.subtype) &&
               (wanted_.formatType == kGuidNull || type.formatType == wanted_.formatType);
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        const BasePin& input = *Pins()[0];
        // The output has nothing to offer until the input is connected, since its type is the
        // input's. A graph therefore has to be joined from the upstream side first.
        if (pin.Direction() != kPinOutput || !input.Peer()) return {};
        // The proposal gets its own copy of the format block, so that freeing it leaves the block
        // of the input's connection alone.
        MediaType copy;
        CopyMediaType(copy, input.Type());
        return {copy};
    }

    HRESULT SetOneShot(int32_t oneShot) override {
        oneShot_ = oneShot != 0;
        return com::kSOk;
    }
    HRESULT SetMediaType(const MediaType* type) override {
        if (!type) return com::kEPointer;
        // Only the type's identifiers are kept. The format block belongs to the caller and may be
        // gone after this call, so the copied pointer and its size are cleared at once; keeping
        // them would leave a dangling pointer in wanted_.
        wanted_ = *type;
        wanted_.format = nullptr;
        wanted_.formatSize = 0;
        return com::kSOk;
    }
    HRESULT GetConnectedMediaType(MediaType* type) override { return Pins()[0]->ConnectionMediaType(type); }

    // Hands the picture to the callback (on the streaming thread), then passes it on.
    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        // In one-shot mode the first sample of a run reaches the callback and the output. Later
        // ones are answered with success but dropped here, so neither the callback nor the
        // downstream filter sees them, and the upstream filter is not told to stop.
        if (oneShot_ && delivered_) return com::kSOk;
        delivered_ = true;
        if (callback_ && sample.data) {
            // Sample times are in 100-ns units and the callback wants seconds: a time of 15000000
            // becomes 1.5.
            const double seconds = double(sample.time) / 1e7;
            if (which_ == 1) {
                // BufferCB gets the sample's own bytes without a copy. The const is cast away only
                // because the callback's signature wants a writable pointer; the same bytes go on
                // to the output afterwards.
                callback_->BufferCB(seconds, const_cast<uint8_t*>(sample.data), sample.size);
            } else {
                // SampleCB needs a media sample object, so the data is copied into one. It lives
                // on the stack and is gone when this block ends: a callback may read it during the
                // call but must not keep the pointer, whatever references it takes.
                MemoryMediaSample copy(sample.size);
                uint8_t* bytes = nullptr;
                copy.GetPointer(&bytes);
                std::memcpy(bytes, sample.data, size_t(sample.size));
                copy.SetActualDataLength(sample.size);
                callback_->SampleCB(seconds, &copy);
            }
        }
        return Pins()[1]->Deliver(sample);
    }
    // Clearing the mark on every start gives each run its own first sample, so a one-shot grabber
    // works again after the graph is stopped and restarted.
    void StartStreaming(StreamContext&) override { delivered_ = false; }
    HRESULT SetBufferSamples(int32_t buffer) override {
        buffer_ = buffer != 0;
        return com::kSOk;
    }
    HRESULT SetCallback(ISampleGrabberCB* callback, int32_t which) override {
        // 0 selects SampleCB and 1 selects BufferCB. Another number is refused before anything is
        // stored, so the earlier callback stays in force. A null callback is accepted and turns
        // the calls off, as Receive tests the pointer; no reference is taken on the object.
        if (which != 0 && which != 1) return com::kEInvalidArg;
        callback_ = callback;
        which_ = which;
        return com::kSOk;
    }

private:
    MediaType wanted_; // no format block
    bool oneShot_ = false;
    bool buffer_ = false;
    ISampleGrabberCB* callback_ = nullptr;
    int32_t which_ = 0;
    bool delivered_ = false;
};

// The stream subtype of a file as the reader's type detection sees it: MPEG system, program and
// transport streams, elementary MPEG video, AVI and WAVE files; null for anything else.
Guid StreamSubtypeOf(const std::string& host) {
    AVFormatContext* context = nullptr;
    // When opening fails, FFmpeg frees the context itself and leaves the pointer null, so this
    // early return has nothing to close. Each path after it runs down to avformat_close_input.
    if (avformat_open_input(&context, host.c_str(), nullptr, nullptr) < 0) return kGuidNull;
    const std::string name = context->iformat->name;
    Guid subtype = kGuidNull;
    if (name == "mpeg") {
        // The pack header's first bits after the start code: 01 for MPEG-2, 0010 for MPEG-1.
        uint8_t head[5] = {};
        // Detection has already read from the file, hence the seek back to the start. Bytes 0 to 3
        // are the start code, with 0xBA for a pack, and the top four bits of byte 4 tell the
        // version: 0x21 masks to 0x20 and gives MPEG-1, 0x44 masks to 0x40 and gives a program
        // stream. A failed seek or a short read also ends as a program stream.
        const bool read = avio_seek(context->pb, 0, SEEK_SET) == 0 && avio_read(context->pb, head, 5) == 5;
        subtype =
            read && head[3] == 0xBA && (head[4] & 0xF0) == 0x20 ? kSubtypeMpeg1System : kSubtypeMpeg2Program;
    } else if (name == "mpegts") {
        subtype = kSubtypeMpeg2Transport;
    } else if (name == "mpegvideo" || name == "mpeg1video") {
        subtype = kSubtypeMpeg1Video;
    } else if (name == "avi") {
        subtype = kSubtypeAvi;
    } else if (name == "wav") {
        subtype = kSubtypeWave;
    }
    avformat_close_input(&context);
    return subtype;
}

// Gives the bytes of a loaded file on "Output" as a stream.
class AsyncReaderFilter final : public BaseFilter, public IFileSourceFilter {
public:
    AsyncReaderFilter() : BaseFilter(kClsidAsyncReader) { AddPin(kPinOutput, u"Output"); }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }

    void* FindInterface(const GUID& iid) override {
        return iid == kIidIFileSourceFilter ? static_cast<IFileSourceFilter*>(this) : nullptr;
    }
    std::vector<MediaType> ProposedTypes(const BasePin&) override {
        // Before a successful Load there is no type to propose, so the pin has nothing to connect
        // with.
        if (file_.empty()) return {};
        MediaType type;
        type.majorType = kMediaTypeStream;
        type.subtype = subtype_;
        return {type};
    }

    HRESULT Load(const char16_t* file, const MediaType*) override {
        if (!file) return com::kEPointer;
        // The name is resolved before any member changes, so a Load that fails leaves the
        // previously loaded file and its subtype in place.
        const std::string host = HostFilePath(file);
        if (host.empty()) return ResultFromWin32(win32::kErrorFileNotFound);
        file_ = file;
        // The file is opened just for this detection and closed again; the filter keeps its name,
        // not a handle. A file of an unknown kind still loads, with a null subtype, and it is then
        // up to the downstream filter whether it takes such a stream.
        subtype_ = StreamSubtypeOf(host);
        return com::kSOk;
    }
    HRESULT GetCurFile(std::u16string* file, MediaType* type) override {
        if (!file) return com::kEPointer;
        *file = file_;
        if (type) {
            *type = MediaType{};
            type->majorType = kMediaTypeStream;
        }
        return com::kSOk;
    }

private:
    std::u16string file_;
    Guid subtype_;
};

class MixerInputPin final : public BasePin, public IMixerPinConfig {
public:
    MixerInputPin(BaseFilter& filter, const std::u16string& name) : BasePin(filter, kPinInput, name) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BasePin::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BasePin::AddRef(); }
    uint32_t Release() override { return BasePin::Release(); }

    void* FindPinInterface(const GUID& iid) override {
        return iid == kIidIMixerPinConfig ? static_cast<IMixerPinConfig*>(this) : nullptr;
    }
    HRESULT SetAspectRatioMode(int32_t mode) override {
        // Modes run from 0 to 2. Another value is refused and the mode set before stays.
        if (mode < 0 || mode > 2) return com::kEInvalidArg;
        mode_ = mode;
        return com::kSOk;
    }
    HRESULT GetAspectRatioMode(int32_t* mode) override {
        if (!mode) return com::kEPointer;
        *mode = mode_;
        return com::kSOk;
    }

private:
    int32_t mode_ = 1; // letter box
};

// Video in on "Input0" (aspect-ratio control), video out on "Output".
class OverlayMixerFilter : public BaseFilter {
public:
    explicit OverlayMixerFilter(const GUID& clsid) : BaseFilter(clsid) {
        // The input is built here instead of through the direction-and-name form of AddPin because
        // it has to be a MixerInputPin, which answers for IMixerPinConfig.
        AddPin(std::make_unique<MixerInputPin>(*this, u"Input0"));
        AddPin(kPinOutput, u"Output");
    }
    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinOutput) return BaseFilter::AcceptsType(pin, type);
        return type.majorType == kMediaTypeVideo;
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        // Only the output proposes a type, and it is RGB32 video without a format block, whatever
        // the input is connected with. The input leaves the proposal to the other side and merely
        // checks for video in AcceptsType.
        if (pin.Direction() != kPinOutput) return {};
        MediaType type;
        type.majorType = kMediaTypeVideo;
        type.subtype = kSubtypeRGB32;
        return {type};
    }
};
// The two mixers differ in their class identifier alone. They are separate types because
// CreateObject is given a type and no constructor arguments, so the identifier has to be fixed in
// a default constructor.
class OverlayMixer1 final : public OverlayMixerFilter {
public:
    OverlayMixer1() : OverlayMixerFilter(kClsidOverlayMixer) {}
};
class OverlayMixer2 final : public OverlayMixerFilter {
public:
    OverlayMixer2() : OverlayMixerFilter(kClsidOverlayMixer2) {}
};

// The default video renderer: the state of its window (visibility, owner, style, message drain,
// place) and of the picture in it, with the picture size and frame period of the connected type.
// There is no screen: once it has an owner the window is a child window "ActiveMovie Window" of the
// class "VideoRenderer" under it (in the user-interface stand-in), which follows the owner, style,
// place and visibility set; nothing is drawn in it.
// The renderer's input: the DirectDraw surface kinds it may use, all (AMDDS_ALL) until set.
class RendererInputPin final : public BasePin, public IDirectDrawVideo {
public:
    explicit RendererInputPin(BaseFilter& filter) : BasePin(filter, kPinInput, u"Input") {}
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BasePin::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BasePin::AddRef(); }
    uint32_t Release() override { return BasePin::Release(); }
    void* FindPinInterface(const GUID& iid) override {
        return iid == kIidIDirectDrawVideo ? static_cast<IDirectDrawVideo*>(this) : nullptr;
    }
    HRESULT GetSwitches(uint32_t* switches) override {
        if (!switches) return com::kEPointer;
        *switches = switches_;
        return com::kSOk;
    }
    HRESULT SetSwitches(uint32_t switches) override {
        switches_ = switches;
        return com::kSOk;
    }

private:
    std::atomic<uint32_t> switches_{0xFF};
};

class VideoRendererFilter final : public RendererFilter, public IVideoWindow, public IBasicVideo {
public:
    VideoRendererFilter() : RendererFilter(kClsidVideoRenderer) {
        AddPin(std::make_unique<RendererInputPin>(*this));
    }
    ~VideoRendererFilter() override {
        // Destroying a parent window destroys its children too, so the handle may already be dead
        // when the filter goes; IsWindow keeps it from being destroyed twice.
        if (hwnd_ != 0 && win32::IsWindow(hwnd_)) win32::DestroyWindow(hwnd_);
    }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }

    void* FindInterface(const GUID& iid) override {
        // Each interface is cast to its own base, since the two lie at different addresses within
        // the object.
        if (iid == kIidIBasicVideo) return static_cast<IBasicVideo*>(this);
        return iid == kIidIVideoWindow ? static_cast<IVideoWindow*>(this) : nullptr;
    }
    bool AcceptsType(const BasePin&, const MediaType& type) override {
        return type.majorType == kMediaTypeVideo;
    }
    HRESULT put_AutoShow(int32_t autoShow) override {
        autoShow_ = autoShow;
        return com::kSOk;
    }
    HRESULT get_AutoShow(int32_t* autoShow) override {
        if (!autoShow) return com::kEPointer;
        *autoShow = autoShow_;
        return com::kSOk;
    }
    HRESULT get_AvgTimePerFrame(double* seconds) override {
        if (!seconds) return com::kEPointer;
        // The frame period comes from the connected type, so the question can be answered only
        // while the input is connected with a usable video block. A period of 400000 units of 100
        // ns gives 0.04 seconds, which is 25 frames a second.
        const std::optional<VideoInfoHeader> info = Connected();
        if (!info) return kVfwENotConnected;
        *seconds = double(info->averageTimePerFrame) / 1e7;
        return com::kSOk;
    }
    HRESULT GetVideoSize(int32_t* width, int32_t* height) override {
        if (!width || !height) return com::kEPointer;
        const std::optional<VideoInfoHeader> info = Connected();
        if (!info) return kVfwENotConnected;
        *width = info->header.width;
        *height = info->header.height < 0 ? -info->header.height : info->header.height;
        return com::kSOk;
    }
    HRESULT put_Visible(int32_t visible) override {
        visible_ = visible;
        if (hwnd_ != 0) win32::ShowWindow(hwnd_, visible != 0 ? win32::kSwShow : win32::kSwHide);
        return com::kSOk;
    }
    HRESULT get_Visible(int32_t* visible) override {
        if (!visible) return com::kEPointer;
        *visible = visible_;
        return com::kSOk;
    }
    HRESULT put_Owner(OaHwnd owner) override {
        // The owner is stored first, whatever follows, and get_Owner gives it back even when it is
        // 0 or no window. In that case the call succeeds without creating or moving a window, so a
        // child window that exists already stays under its old parent.
        owner_ = owner;
        const auto parent = win32::Hwnd(owner);
        if (parent == 0 || !win32::IsWindow(parent)) return com::kSOk;
        // A living child window is moved to the new parent, which keeps its handle. If the old one
        // went away with its former parent, the check fails and a fresh window is made below.
        if (hwnd_ != 0 && win32::IsWindow(hwnd_)) {
            win32::SetParent(hwnd_, parent);
            return com::kSOk;
        }
        // A window class can be registered once under a name, so the result is kept in a static
        // and shared by all renderers in the process. A failure is kept as well: each later call
        // that needs a new window then fails without another try.
        static const bool registered = [] {
            win32::WndClassA windowClass;
            windowClass.windowProc = &win32::DefWindowProcA;
            windowClass.className = "VideoRenderer";
            return win32::RegisterClassA(&windowClass) != 0;
        }();
        if (!registered) return com::kEFail;
        // Style and place set before there was an owner were only stored; they take effect here,
        // where the window is first made. Without an earlier SetWindowPosition it starts at 0,0
        // with no size.
        hwnd_ = win32::CreateWindowExA(0, "VideoRenderer", "ActiveMovie Window",
                                       win32::kWsChild | uint32_t(style_), window_.left, window_.top,
                                       window_.width, window_.height, parent, 0, nullptr, nullptr);
        return hwnd_ != 0 ? com::kSOk : com::kEFail;
    }
    HRESULT get_Owner(OaHwnd* owner) override { return Answer(owner, owner_); }
    HRESULT put_WindowStyle(int32_t style) override {
        style_ = style;
        if (hwnd_ != 0) win32::SetWindowLongPtrA(hwnd_, win32::kGwlStyle, intptr_t(uint32_t(style)));
        return com::kSOk;
    }
    HRESULT get_WindowStyle(int32_t* style) override { return Answer(style, style_); }
    HRESULT put_MessageDrain(OaHwnd drain) override {
        drain_ = drain;
        return com::kSOk;
    }
    HRESULT get_MessageDrain(OaHwnd* drain) override { return Answer(drain, drain_); }
    HRESULT put_BackgroundPalette(int32_t on) override {
        backgroundPalette_ = on;
        return com::kSOk;
    }
    HRESULT get_BackgroundPalette(int32_t* on) override { return Answer(on, backgroundPalette_); }
    HRESULT SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height) override {
        // An empty window is allowed here, whereas SetDestinationPosition refuses a width or
        // height of 0. A refused call leaves the stored place and the window as they were.
        if (width < 0 || height < 0) return com::kEInvalidArg;
        window_ = {left, top, width, height};
        if (hwnd_ != 0) win32::MoveWindow(hwnd_, left, top, width, height, false);
        return com::kSOk;
    }
    HRESULT GetWindowPosition(int32_t* left, int32_t* top, int32_t* width, int32_t* height) override {
        return AnswerPlace(window_, left, top, width, height);
    }
    HRESULT SetDestinationPosition(int32_t left, int32_t top, int32_t width, int32_t height) override {
        if (width <= 0 || height <= 0) return com::kEInvalidArg;
        // Stored for GetDestinationPosition only; nothing is drawn, so the window is not touched.
        destination_ = {left, top, width, height};
        return com::kSOk;
    }
    HRESULT GetDestinationPosition(int32_t* left, int32_t* top, int32_t* width, int32_t* height) override {
        return AnswerPlace(destination_, left, top, width, height);
    }

private:
    // A copy of the video block of the input's connection, or none.
    std::optional<VideoInfoHeader> Connected() const {
        const BasePin& input = *Pins()[0];
        const MediaType& type = input.Type();
        // The block is read only while the pin has a peer and only if it is long enough for the
        // whole header. The MPEG format qualifies as well because its block begins with the same
        // video header; the part after it is ignored.
        if (!input.Peer() || !type.format || type.formatSize < sizeof(VideoInfoHeader) ||
            (type.formatType != kFormatVideoInfo && type.formatType != kFormatMpegVideo))
            return std::nullopt;
        // Copied byte by byte because the format block is raw memory whose alignment for the
        // header is not guaranteed. The caller's copy also stays valid if the pin is disconnected
        // afterwards.
        VideoInfoHeader info;
        std::memcpy(&info, type.format, sizeof info);
        return info;
    }

    struct Place {
        int32_t left = 0;
        int32_t top = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    template <typename T> static HRESULT Answer(T* out, T value) {
        if (!out) return com::kEPointer;
        *out = value;
        return com::kSOk;
    }
    // All four pointers are tested before the first write, so a refused call has changed nothing
    // for the caller.
    static HRESULT AnswerPlace(const Place& place, int32_t* left, int32_t* top, int32_t* width,
                               int32_t* height) {
        if (!left || !top || !width || !height) return com::kEPointer;
        *left = place.left;
        *top = place.top;
        *width = place.width;
        *height = place.height;
        return com::kSOk;
    }

    // -1 is true in OLE Automation, so a new renderer reports itself as visible and as showing its
    // window by itself until told otherwise.
    int32_t visible_ = -1;
    int32_t autoShow_ = -1;
    OaHwnd owner_ = 0;
    int32_t style_ = 0;
    OaHwnd drain_ = 0;
    int32_t backgroundPalette_ = 0;
    Place window_;
    Place destination_;
    win32::Hwnd hwnd_ = 0; // the child window under the owner, once there is one
};

// The default audio renderer: its volume (hundredths of a decibel, 0 loudest); it plays samples at
// their times and its end of stream counts towards the graph's completion, as the video
// renderer's does (an audio-only graph completes).
class AudioRendererFilter final : public RendererFilter, public IBasicAudio {
public:
    AudioRendererFilter() : RendererFilter(kClsidAudioRenderer) {
        AddPin(kPinInput, u"Audio Input pin (rendered)");
    }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }

    void* FindInterface(const GUID& iid) override {
        return iid == kIidIBasicAudio ? static_cast<IBasicAudio*>(this) : nullptr;
    }
    bool AcceptsType(const BasePin&, const MediaType& type) override {
        return type.majorType == kMediaTypeAudio;
    }
    HRESULT put_Volume(int32_t volume) override {
        // The lowest value, -10000 hundredths, is -100 dB; -600 would be 6 dB below full volume.
        // Values outside the range are refused, not clamped, and the old volume stays.
        if (volume > 0 || volume < -10000) return com::kEInvalidArg;
        volume_ = volume;
        return com::kSOk;
    }
    HRESULT get_Volume(int32_t* volume) override {
        if (!volume) return com::kEPointer;
        *volume = volume_;
        return com::kSOk;
    }

private:
    int32_t volume_ = 0;
};

// Gives a snapshot that holds a reference on each pin, so callers may connect or disconnect pins
// while they go through it. A failed listing is not reported; the caller simply sees the pins
// gathered so far, perhaps none.
std::vector<Ref<IPin>> FilterPins(IBaseFilter* filter) {
    std::vector<Ref<IPin>> pins;
    ListPins(filter, pins);
    return pins;
}

PinDirection DirectionOfPin(IPin* pin) {
    // The preset means that a pin which fails to answer counts as an input. RenderStream relies on
    // this to refuse such a pin as a source.
    PinDirection direction = kPinInput;
    pin->QueryDirection(&direction);
    return direction;
}

// The filter's first unconnected pin of the direction; null when it has none.
Ref<IPin> FreePin(IBaseFilter* filter, PinDirection direction) {
    for (Ref<IPin>& pin : FilterPins(filter)) {
        Ref<IPin> peer;
        // Anything but success from ConnectedTo counts as unconnected. The peer is asked for only
        // to learn that, and its reference is dropped at the end of each round.
        if (DirectionOfPin(pin.Get()) == direction && pin->ConnectedTo(peer.Out()) != com::kSOk) return pin;
    }
    return Ref<IPin>();
}

class CaptureGraphBuilder final : public CountedObject<ICaptureGraphBuilder2> {
public:
    HRESULT SetFiltergraph(IGraphBuilder* graph) override {
        graph_ = graph;
        return com::kSOk;
    }
    HRESULT GetFiltergraph(IGraphBuilder** graph) override {
        if (!graph) return com::kEPointer;
        *graph = graph_.Get();
        // The out pointer has been set to null by now, so a caller that ignores the result does
        // not use an old value.
        if (!graph_) return com::kEUnexpected;
        graph_->AddRef();
        return com::kSOk;
    }

    HRESULT SetOutputFileName(const Guid* type, const char16_t* file, IBaseFilter** mux,
                              IFileSinkFilter** sink) override {
        if (mux) *mux = nullptr;
        if (sink) *sink = nullptr;
        if (!type || !file) return com::kEPointer;
        // AVI is the one output kind this builder can put together, as the muxer below is fixed.
        if (*type != kSubtypeAvi) return com::kEInvalidArg;
        // Without a graph set beforehand the builder makes its own and keeps it, also when a later
        // step fails. The caller can fetch it with GetFiltergraph.
        if (!graph_) {
            Ref<IGraphBuilder> made;
            const HRESULT created = com::CoCreateInstance(
                kClsidFilterGraph, nullptr, com::kClsctxInprocServer, kIidIGraphBuilder, made.OutVoid());
            if (com::Failed(created)) return created;
            graph_ = made;
        }
        Ref<IBaseFilter> muxer, writer;
        Ref<IFileSinkFilter> fileSink;
        HRESULT result = com::CoCreateInstance(kClsidAviMux, nullptr, com::kClsctxInprocServer,
                                               kIidIBaseFilter, muxer.OutVoid());
        if (com::Succeeded(result))
            result = com::CoCreateInstance(kClsidFileWriter, nullptr, com::kClsctxInprocServer,
                                           kIidIBaseFilter, writer.OutVoid());
        if (com::Succeeded(result)) result = writer->QueryInterface(kIidIFileSinkFilter, fileSink.OutVoid());
        // The name is set before the graph is touched. Up to and including the muxer's AddFilter a
        // failure leaves no new filter in the graph, which is why the return after it needs no
        // undoing; from the writer on, both have to be removed again.
        if (com::Succeeded(result)) result = fileSink->SetFileName(file, nullptr);
        if (com::Succeeded(result)) result = graph_->AddFilter(muxer.Get(), u"AVI Mux");
        if (com::Failed(result)) return result;
        result = graph_->AddFilter(writer.Get(), u"File Writer");
        // The pins are looked up even if adding the writer failed; the result is tested before
        // they are used, so that failure is kept and leads to the removal below.
        Ref<IPin> out = FreePin(muxer.Get(), kPinOutput), in = FreePin(writer.Get(), kPinInput);
        if (com::Succeeded(result))
            result = out && in ? graph_->ConnectDirect(out.Get(), in.Get(), nullptr) : kVfwECannotConnect;
        if (com::Failed(result)) {
            graph_->RemoveFilter(writer.Get());
            graph_->RemoveFilter(muxer.Get());
            return result;
        }
        // The local references are dropped on return, so each object handed out needs one of its
        // own for the caller to release. Either out pointer may be null when the caller has no use
        // for the object.
        if (mux) {
            muxer->AddRef();
            *mux = muxer.Get();
        }
        if (sink) {
            fileSink->AddRef();
            *sink = fileSink.Get();
        }
        return com::kSOk;
    }

    HRESULT RenderStream(const GUID*, const Guid*, IUnknown* source, IBaseFilter* intermediate,
                         IBaseFilter* sink) override {
        if (!source || !sink) return com::kEPointer;
        if (!graph_) return com::kEUnexpected;
        Ref<IPin> output;
        // The source may be a pin or a filter. The pin is tried first because it names the exact
        // output; for a filter the first unconnected output is taken, which depends on the order
        // of its pins.
        if (com::Failed(source->QueryInterface(kIidIPin, output.OutVoid()))) {
            Ref<IBaseFilter> filter;
            if (com::Failed(source->QueryInterface(kIidIBaseFilter, filter.OutVoid())))
                return com::kENoInterface;
            output = FreePin(filter.Get(), kPinOutput);
        }
        if (!output || DirectionOfPin(output.Get()) != kPinOutput) return kVfwECannotConnect;
        // The chain is built from the source downwards: the intermediate filter is fed first and
        // only then is its free output sought, since a filter may have no type to offer there
        // before its input is connected, as the sample grabber has none.
        if (intermediate) {
            const HRESULT step = ConnectInto(output.Get(), intermediate);
            if (com::Failed(step)) return step;
            output = FreePin(intermediate, kPinOutput);
            if (!output) return kVfwECannotConnect;
        }
        return ConnectInto(output.Get(), sink);
    }

    // With the capture category, an output pin of the filter itself first (every output of the
    // stand-in's devices is of the capture category); with none, the filter and its pins; then
    // breadth first over the filters downstream of filter,
    // each visited once.
    HRESULT FindInterface(const GUID* category, const Guid* type, IBaseFilter* filter, const GUID& iid,
                          void** object) override {
        if (!object) return com::kEPointer;
        *object = nullptr;
        if (!filter) return com::kEPointer;
        if (category != nullptr && *category == kPinCategoryCapture) {
            for (Ref<IPin>& pin : FilterPins(filter)) {
                PinDirection direction = kPinInput;
                pin->QueryDirection(&direction);
                if (direction == kPinOutput && com::Succeeded(pin->QueryInterface(iid, object)))
                    return com::kSOk;
            }
        }
        // Without a category the filter itself and its own pins come first.
        if (category == nullptr) {
            if (com::Succeeded(filter->QueryInterface(iid, object))) return com::kSOk;
            for (Ref<IPin>& pin : FilterPins(filter))
                if (com::Succeeded(pin->QueryInterface(iid, object))) return com::kSOk;
        }
        // The list serves as queue and as record of visited filters, so entries are never removed.
        // With A feeding B and B feeding C it grows from A to A, B and then A, B, C. It is walked
        // by index because push_back may move the elements; current stays valid since its
        // reference remains in the list.
        std::vector<Ref<IBaseFilter>> queue{Ref<IBaseFilter>(filter)};
        for (size_t at = 0; at < queue.size(); ++at) {
            IBaseFilter* current = queue[at].Get();
            // Position 0 is the starting filter, which was dealt with above as the category
            // demands. Asking it again here would return the filter itself for a capture search,
            // where only its output pins should answer.
            if (at > 0 && com::Succeeded(current->QueryInterface(iid, object))) return com::kSOk;
            for (Ref<IPin>& pin : FilterPins(current)) {
                PinDirection direction = kPinInput;
                pin->QueryDirection(&direction);
                // Downstream filters are asked before their pins, and of the pins only the inputs.
                // This finds interfaces that sit on a pin, such as the mixer's aspect-ratio
                // control on its input.
                if (at > 0 && direction == kPinInput && com::Succeeded(pin->QueryInterface(iid, object)))
                    return com::kSOk;
                Ref<IPin> peer;
                if (direction != kPinOutput || pin->ConnectedTo(peer.Out()) != com::kSOk) continue;
                // A null type, by pointer or by value, follows each connection. Otherwise a branch
                // is left out when its major type differs: a search for video does not go down an
                // audio connection.
                if (type && *type != kGuidNull) {
                    MediaType connection;
                    if (com::Failed(pin->ConnectionMediaType(&connection))) continue;
                    // A byte stream carries every kind of stream: the walk goes on through it.
                    const bool fits =
                        connection.majorType == *type || connection.majorType == kMediaTypeStream;
                    // The connection's type came with its own format block, which has to be freed
                    // before the continue below can leave this round.
                    FreeMediaType(connection);
                    if (!fits) continue;
                }
                PinInfo info;
                if (com::Failed(peer->QueryPinInfo(&info))) continue;
                Ref<IBaseFilter> next;
                // The pin's information carries a reference on its filter. Attach takes that one
                // over without adding another, so it is released with next or lives on in the
                // queue.
                next.Attach(info.filter);
                // Branches can meet again in one filter, for instance audio and video in a muxer.
                // Comparing the pointers keeps it from being queued twice and lets the walk end
                // even if connections form a loop.
                const bool seen = std::any_of(queue.begin(), queue.end(), [&](const Ref<IBaseFilter>& f) {
                    return f.Get() == next.Get();
                });
                if (!seen) queue.push_back(std::move(next));
            }
        }
        return com::kENoInterface;
    }

protected:
    const GUID& InterfaceId() const override { return kIidICaptureGraphBuilder2; }

private:
    // The output into a free input of target: directly, else through a converter, one already in the
    // graph with both pins free or a new colour space converter.
    HRESULT ConnectInto(IPin* output, IBaseFilter* target) {
        Ref<IPin> input = FreePin(target, kPinInput);
        if (!input) return kVfwECannotConnect;
        if (com::Succeeded(output->Connect(input.Get(), nullptr))) return com::kSOk;
        // The converters are gathered first and tried afterwards, so no connection is made while
        // the graph's enumerator is in use. The target is left out, as it cannot convert its own
        // input.
        Ref<IEnumFilters> filters;
        std::vector<Ref<IBaseFilter>> candidates;
        if (com::Succeeded(graph_->EnumFilters(filters.Out())) && filters) {
            IBaseFilter* each = nullptr;
            while (filters->Next(1, &each, nullptr) == com::kSOk) {
                Ref<IBaseFilter> held;
                held.Attach(each);
                GUID clsid{};
                if (held.Get() != target && com::Succeeded(held->GetClassID(&clsid)) &&
                    clsid == kClsidColorSpaceConverter)
                    candidates.push_back(held);
            }
        }
        // A converter already at work has no free pins, so Through turns it down without changing
        // it. Reusing an idle one keeps the graph from gathering spare converters.
        for (Ref<IBaseFilter>& converter : candidates)
            if (Through(output, converter.Get(), input.Get())) return com::kSOk;
        Ref<IBaseFilter> converter;
        if (com::Failed(com::CoCreateInstance(kClsidColorSpaceConverter, nullptr, com::kClsctxInprocServer,
                                              kIidIBaseFilter, converter.OutVoid())) ||
            com::Failed(graph_->AddFilter(converter.Get(), u"Color Space Converter")))
            return kVfwECannotConnect;
        // A new converter that does not help is taken out again, so a failed attempt leaves the
        // graph with the filters it had.
        if (Through(output, converter.Get(), input.Get())) return com::kSOk;
        graph_->RemoveFilter(converter.Get());
        return kVfwECannotConnect;
    }
    // Output into the converter and the converter into input; undone when the second step fails.
    static bool Through(IPin* output, IBaseFilter* converter, IPin* input) {
        Ref<IPin> in = FreePin(converter, kPinInput), out = FreePin(converter, kPinOutput);
        // If either pin is missing nothing has been connected yet, so there is nothing to undo.
        if (!in || !out || com::Failed(output->Connect(in.Get(), nullptr))) return false;
        if (com::Succeeded(out->Connect(input, nullptr))) return true;
        // In DirectShow each end of a connection is disconnected on its own. Both calls are
        // needed, or one pin would still count as connected and FreePin would pass it over in the
        // next attempt.
        output->Disconnect();
        in->Disconnect();
        return false;
    }

    Ref<IGraphBuilder> graph_;
};

std::string Narrow(const std::u16string& text) {
    return win32::detail::Utf16ToUtf8(text);
}

// Writes one line per filter ("filter <name> <class>") and per connection
// ("connect <filter>.<pin> -> <filter>.<pin>") through the file stand-in.
class Xml2Dex final : public CountedObject<IXml2Dex> {
public:
    HRESULT WriteGrfFile(IUnknown* graph, const char16_t* file) override {
        if (!graph || !file) return com::kEPointer;
        Ref<IFilterGraph> filters;
        const HRESULT asked = QueryRef(graph, kIidIFilterGraph, filters);
        if (com::Failed(asked)) return asked;
        std::string text;
        // The whole text is put together before the file is created, so a graph that cannot be
        // listed leaves an existing file as it was.
        std::vector<Ref<IBaseFilter>> all;
        const HRESULT listed = ListFilters(filters.Get(), all);
        if (com::Failed(listed)) return listed;
        for (Ref<IBaseFilter>& each : all) {
            FilterInfo info;
            each->QueryFilterInfo(&info);
            // The filter's information comes with a counted reference on the graph. It is of no
            // use here and has to be given back, or the graph would never be freed.
            if (info.graph) info.graph->Release();
            GUID clsid;
            each->GetClassID(&clsid);
            text += "filter " + Narrow(info.name) + " " + com::GuidToString(clsid) + "\n";
        }
        // A second pass, so that the lines of all filters stand before the first connection. Only
        // output pins are followed, which writes each connection once and always from source to
        // target.
        for (Ref<IBaseFilter>& each : all) {
            for (Ref<IPin>& pin : FilterPins(each.Get())) {
                PinDirection direction = kPinInput;
                pin->QueryDirection(&direction);
                Ref<IPin> peer;
                if (direction != kPinOutput || pin->ConnectedTo(peer.Out()) != com::kSOk) continue;
                text += "connect " + PinText(pin.Get()) + " -> " + PinText(peer.Get()) + "\n";
            }
        }
        win32::Handle out =
            win32::CreateFileW(file, win32::kGenericWrite, 0, nullptr, win32::kCreateAlways, 0, nullptr);
        if (out == win32::kInvalidHandleValue) return ResultFromWin32(win32::GetLastError());
        uint32_t written = 0;
        const bool ok = win32::WriteFile(out, text.data(), uint32_t(text.size()), &written, nullptr);
        // The error is read before CloseHandle, which could replace the last error with its own.
        const uint32_t error = ok ? 0 : win32::GetLastError();
        win32::CloseHandle(out);
        return ok ? com::kSOk : ResultFromWin32(error);
    }

    HRESULT ReadXMLFile(IUnknown* timeline, const char16_t* file) override {
        return ReadTimelineFile(timeline, file);
    }

protected:
    const GUID& InterfaceId() const override { return kIidIXml2Dex; }

private:
    static std::string PinText(IPin* pin) {
        PinInfo info;
        pin->QueryPinInfo(&info);
        Ref<IBaseFilter> owner;
        // Takes over the reference that came with the pin's information, so it is released when
        // this function returns.
        owner.Attach(info.filter);
        FilterInfo filterInfo;
        if (owner) {
            owner->QueryFilterInfo(&filterInfo);
            if (filterInfo.graph) filterInfo.graph->Release();
        }
        return Narrow(filterInfo.name) + "." + Narrow(info.name);
    }
};

inline constexpr HRESULT kNsEInvalidInputFormat = int32_t(0xC00D0BBD);

class MetadataEditor final : public CountedObject<IWMMetadataEditor> {
public:
    HRESULT Open(const char16_t* file) override {
        if (!file) return com::kEPointer;
        const std::string host = HostFilePath(file);
        if (host.empty()) return ResultFromWin32(win32::kErrorFileNotFound);
        AVFormatContext* context = nullptr;
        // Detection goes by content, not by the file's extension. A file FFmpeg cannot open and
        // one of another format get the same answer, so a caller cannot tell damaged from foreign.
        if (avformat_open_input(&context, host.c_str(), nullptr, nullptr) < 0) return kNsEInvalidInputFormat;
        const bool asf = context->iformat && std::strcmp(context->iformat->name, "asf") == 0;
        avformat_close_input(&context);
        if (!asf) return kNsEInvalidInputFormat;
        open_ = true;
        return com::kSOk;
    }
    HRESULT Close() override {
        open_ = false;
        return com::kSOk;
    }

protected:
    const GUID& InterfaceId() const override { return kIidIWMMetadataEditor; }

private:
    bool open_ = false;
};

// The identifier is held by pointer, so a row must refer to a constant that lives as long as the
// program, as the ones below do.
struct ClassRow {
    const GUID* clsid;
    com::ClassFactoryFunction factory;
};

// Classes whose factories have no registering function of their own; the others come in through
// the calls at the end of RegisterSystemClasses. The table has to stand above g_registeredAtLoad,
// whose initialiser already reads it.
const ClassRow kSystemClassRows[] = {
    {&kClsidFilterGraph, CreateFilterGraph},
    {&kClsidNullRenderer, CreateNullRenderer},
    {&kClsidSampleGrabber, CreateSampleGrabber},
    {&kClsidAsyncReader, CreateAsyncReader},
    {&kClsidOverlayMixer, CreateOverlayMixer},
    {&kClsidOverlayMixer2, CreateOverlayMixer2},
    {&kClsidVideoRenderer, CreateVideoRenderer},
    {&kClsidAudioRenderer, CreateAudioRenderer},
    {&kClsidCaptureGraphBuilder2, CreateCaptureGraphBuilder2},
    {&kClsidXml2Dex, CreateXml2Dex},
    {&kClsidMediaSource, CreateMediaSource},
    {&kClsidWMAsfReader, CreateAsfReader},
    {&kClsidVideoDecoder, CreateVideoDecoder},
    {&kClsidDvVideoDecoder, CreateDvVideoDecoder},
    {&kClsidAMTimeline, CreateTimeline},
    {&kClsidRenderEngine, CreateRenderEngine},
};

// Damaged input is answered through results: FFmpeg prints nothing. Set once it is loaded (the
// stand-ins load it on their first call of it).
void QuietLibav() {
    av_log_set_level(AV_LOG_QUIET);
}
// Runs when this module is unloaded or the process ends. It names the same function as
// RegisterSystemClasses did, so that no pointer to it is left behind once its code is gone.
__attribute__((destructor)) void ForgetQuietLibav() {
    AvLoadForget(&QuietLibav);
}

// The comma expression is there for its side effect: the classes are registered during static
// initialisation, before main, without anyone asking for it. The value is always true and says
// nothing about success.
[[maybe_unused]] const bool g_registeredAtLoad = (RegisterSystemClasses(), true);

} // namespace

HRESULT CreateNullRenderer(const GUID& iid, void** object) {
    return CreateObject<NullRendererFilter>(iid, object);
}
HRESULT CreateSampleGrabber(const GUID& iid, void** object) {
    return CreateObject<SampleGrabberFilter>(iid, object);
}
HRESULT CreateAsyncReader(const GUID& iid, void** object) {
    return CreateObject<AsyncReaderFilter>(iid, object);
}
HRESULT CreateOverlayMixer(const GUID& iid, void** object) {
    return CreateObject<OverlayMixer1>(iid, object);
}
HRESULT CreateOverlayMixer2(const GUID& iid, void** object) {
    return CreateObject<OverlayMixer2>(iid, object);
}
HRESULT CreateVideoRenderer(const GUID& iid, void** object) {
    return CreateObject<VideoRendererFilter>(iid, object);
}
HRESULT CreateAudioRenderer(const GUID& iid, void** object) {
    return CreateObject<AudioRendererFilter>(iid, object);
}
HRESULT CreateCaptureGraphBuilder2(const GUID& iid, void** object) {
    return CreateObject<CaptureGraphBuilder>(iid, object);
}
HRESULT CreateXml2Dex(const GUID& iid, void** object) {
    return CreateObject<Xml2Dex>(iid, object);
}

HRESULT WMCreateEditor(IWMMetadataEditor** editor) {
    if (!editor) return com::kEPointer;
    *editor = new MetadataEditor();
    return com::kSOk;
}

void RegisterSystemClasses() {
    // Comes first so that the log level is arranged for before the classes whose objects use
    // FFmpeg can be created. FFmpeg itself need not be loaded for this.
    AvLoadWhenLoaded(&QuietLibav);
    for (const ClassRow& row : kSystemClassRows) com::RegisterInprocClass(*row.clsid, row.factory);
    RegisterOutsideDecoders();
    RegisterDvVideoEncoder();
    RegisterStreamFilters();
    RegisterOverlayFilters();
    RegisterAcmWrapper();
    RegisterAviWriting();
    RegisterVideoCompressors();
    RegisterDeviceEnumerator();
}

void SetDisplayBitsPerPixel(uint32_t bits) {
    g_displayBits = bits;
}

uint32_t GetDisplayBitsPerPixel() {
    return g_displayBits;
}

} // namespace dshow
