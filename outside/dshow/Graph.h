// Filter graphs of the video graph stand-in: the filter, pin and enumerator interfaces, the graph
// manager's interfaces, the system filters' interfaces and class identifiers, and a counted reference.
#pragma once

#include "outside/com/Com.h"
#include "outside/dshow/MediaSample.h"
#include "outside/dshow/MediaType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dshow {

using com::GUID;
using com::HRESULT;
using com::IUnknown;

// Result codes of graph calls.
inline constexpr HRESULT kVfwEInvalidDirection = int32_t(0x80040208);
inline constexpr HRESULT kVfwENoVideo = int32_t(0x8004025D);    // no video stream where one is needed
inline constexpr HRESULT kVfwENotInGraph = int32_t(0x8004025F); // e.g. a timeline without video
inline constexpr HRESULT kVfwEWrongState = int32_t(0x80040227);
inline constexpr HRESULT kVfwENotStopped = int32_t(0x80040224); // connections change only while stopped
inline constexpr HRESULT kVfwEUnsupportedStream = int32_t(0x80040265);
inline constexpr HRESULT kVfwSDuplicateName = 0x0004022D;
inline constexpr HRESULT kVfwENoAcceptableTypes = int32_t(0x80040207);
inline constexpr HRESULT kVfwEAlreadyConnected = int32_t(0x80040204);
inline constexpr HRESULT kVfwEEnumOutOfSync = int32_t(0x80040203);
inline constexpr HRESULT kVfwENotConnected = int32_t(0x80040209);
inline constexpr HRESULT kVfwENotFound = int32_t(0x80040216);
inline constexpr HRESULT kVfwECannotConnect = int32_t(0x80040217);
inline constexpr HRESULT kVfwECannotRender = int32_t(0x80040218);
inline constexpr HRESULT kVfwETypeNotAccepted = int32_t(0x8004022A);
inline constexpr HRESULT kVfwECannotLoadSourceFilter = int32_t(0x80040241);
inline constexpr HRESULT kVfwSPartialRender = 0x00040242; // some streams could not be rendered
inline constexpr HRESULT kVfwSAudioNotRendered = 0x00040257;
inline constexpr HRESULT kVfwSVideoNotRendered = 0x00040258;

// A counted reference to an interface: construction and assignment from a pointer add a reference
// of its own, Attach and Out take over one the caller already holds; reset and destruction release.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(T* pointer) : p_(pointer) { // NOLINT: implicit on purpose, adds a reference
        if (p_) p_->AddRef();
    }
    Ref(const Ref& other) : Ref(other.p_) {}
    Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    Ref& operator=(Ref other) noexcept {
        T* old = p_;
        p_ = other.p_;
        other.p_ = old;
        return *this;
    }
    ~Ref() { Reset(); }

    void Reset() {
        if (p_) {
            T* old = p_;
            p_ = nullptr;
            old->Release();
        }
    }
    // Takes over a reference the caller already holds.
    void Attach(T* pointer) {
        Reset();
        p_ = pointer;
    }
    // For out-arguments that hand over a reference: empties this first.
    T** Out() {
        Reset();
        return &p_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Queries object for iid into a Ref; the interface's own result.
template <typename T> HRESULT QueryRef(IUnknown* object, const GUID& iid, Ref<T>& out) {
    out.Reset();
    if (!object) return com::kEPointer;
    return object->QueryInterface(iid, out.OutVoid());
}

enum PinDirection : int32_t { kPinInput = 0, kPinOutput = 1 };

struct IBaseFilter;
struct IPin;
struct IFilterGraph;

// Media types handed out by enumerators and connection queries own a copy of their format block.
// Copies the record and its format block into a new record (free with DeleteMediaType).
MediaType* CreateMediaType(const MediaType& type);
// Fills target with a copy of source, format block included (free with FreeMediaType).
void CopyMediaType(MediaType& target, const MediaType& source);
// Frees the format block of a record filled by CopyMediaType or a connection query.
void FreeMediaType(MediaType& type);
void DeleteMediaType(MediaType* type);
// The stream major type of a byte source, and audio.
inline constexpr Guid kMediaTypeStream{
    0xE436EB83, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid kMediaTypeAudio{
    0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr Guid kFormatNone{
    0x0F6417D6, 0xC318, 0x11D0, {0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
inline constexpr Guid kFormatWaveFormatEx{
    0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr Guid kGuidNull{};

struct PinInfo {
    IBaseFilter* filter = nullptr; // with a reference the caller releases
    PinDirection direction = kPinInput;
    std::u16string name;
};

struct FilterInfo {
    std::u16string name;
    IFilterGraph* graph = nullptr; // with a reference the caller releases; null outside a graph
};

struct IEnumPins : IUnknown {
    // Up to count pins with a reference each; S_OK when all were given, S_FALSE when fewer.
    virtual HRESULT Next(uint32_t count, IPin** pins, uint32_t* fetched) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumPins() = default;
};

struct IEnumFilters : IUnknown {
    // kVfwEEnumOutOfSync once filters were added or removed since the enumerator was made or reset.
    virtual HRESULT Next(uint32_t count, IBaseFilter** filters, uint32_t* fetched) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumFilters() = default;
};

struct IEnumMediaTypes : IUnknown {
    // Each type is new (DeleteMediaType).
    virtual HRESULT Next(uint32_t count, MediaType** types, uint32_t* fetched) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumMediaTypes() = default;
};

struct IPin : IUnknown {
    // On an output pin: connects to receiver with the type given, or with the first of this pin's
    // types (then of the receiver's) that both accept.
    virtual HRESULT Connect(IPin* receiver, const MediaType* type) = 0;
    virtual HRESULT ReceiveConnection(IPin* connector, const MediaType* type) = 0;
    // Breaks this side of the connection only; S_FALSE when not connected.
    virtual HRESULT Disconnect() = 0;
    // kVfwENotConnected when unconnected.
    virtual HRESULT ConnectedTo(IPin** peer) = 0;
    virtual HRESULT ConnectionMediaType(MediaType* type) = 0;
    virtual HRESULT QueryPinInfo(PinInfo* info) = 0;
    virtual HRESULT QueryDirection(PinDirection* direction) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
    // S_OK when the pin takes the type, S_FALSE otherwise.
    virtual HRESULT QueryAccept(const MediaType* type) = 0;

protected:
    ~IPin() = default;
};

struct IBaseFilter : IUnknown {
    virtual HRESULT EnumPins(IEnumPins** pins) = 0;
    virtual HRESULT FindPin(const char16_t* id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FilterInfo* info) = 0;
    // Called by the graph when the filter is added (graph set) or removed (null).
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, const char16_t* name) = 0;
    virtual HRESULT GetClassID(GUID* clsid) = 0;

protected:
    ~IBaseFilter() = default;
};

struct IFilterGraph : IUnknown {
    // A null or taken name gets a free one (the name with " 0001", " 0002", ...).
    virtual HRESULT AddFilter(IBaseFilter* filter, const char16_t* name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
    // kVfwENotFound (and null) when no filter has the name.
    virtual HRESULT FindFilterByName(const char16_t* name, IBaseFilter** filter) = 0;
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const MediaType* type) = 0;
    // Disconnects one side of a connection.
    virtual HRESULT Disconnect(IPin* pin) = 0;
    // Breaks the pin's connection and makes it again between the same two pins (the types are
    // agreed anew); VFW_E_NOT_CONNECTED for a pin without one.
    virtual HRESULT Reconnect(IPin* pin) = 0;

protected:
    ~IFilterGraph() = default;
};

struct IGraphBuilder : IFilterGraph {
    // Adds a source for the file (Windows path) and renders its outputs: decoded video into the
    // default video renderer, audio into the default audio renderer. The play list is not read.
    virtual HRESULT RenderFile(const char16_t* file, const char16_t* playList) = 0;
    // Direct connection, else through a decoder or parser made for the output's type.
    virtual HRESULT Connect(IPin* output, IPin* input) = 0;
    // Connects the output pin on to a renderer, through what the stream needs.
    virtual HRESULT Render(IPin* output) = 0;

protected:
    ~IGraphBuilder() = default;
};

enum FilterState : int32_t { kStateStopped = 0, kStatePaused = 1, kStateRunning = 2 };

// Run starts a streaming thread per connected source output; Pause holds them between samples;
// Stop ends and joins them. State changes complete at once.
struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(int32_t timeoutMs, FilterState* state) = 0;

protected:
    ~IMediaControl() = default;
};

inline constexpr int32_t kEcComplete = 1;   // every renderer saw the end of its stream
inline constexpr int32_t kEcUserAbort = 2;  // the run was ended by its user
inline constexpr int32_t kEcErrorAbort = 3; // a filter stopped the run on an error (param1: the error)
inline constexpr HRESULT kEAbort = int32_t(0x80004004);

struct IMediaEvent : IUnknown {
    // The oldest pending event; kEAbort when none comes within timeoutMs.
    virtual HRESULT GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t timeoutMs) = 0;
    virtual HRESULT FreeEventParams(int32_t code, intptr_t param1, intptr_t param2) = 0;
    // Waits while the graph runs until every renderer saw its end (code kEcComplete) or a filter
    // aborted the run (code kEcUserAbort or kEcErrorAbort); a graph that is not running answers
    // kVfwEWrongState at once. A negative time-out waits without limit.
    virtual HRESULT WaitForCompletion(int32_t timeoutMs, int32_t* code) = 0;
    // A manual-reset event (a kernel stand-in handle) that is set while events are pending; the graph
    // owns it.
    virtual HRESULT GetEventHandle(intptr_t* handle) = 0;
    // The graph handles no event itself here: every code is queued for the caller either way, with
    // its default handling cancelled or restored.
    virtual HRESULT CancelDefaultHandling(int32_t code) = 0;
    virtual HRESULT RestoreDefaultHandling(int32_t code) = 0;

protected:
    ~IMediaEvent() = default;
};

// Window handles as the graph's interfaces carry them (pointer-sized); 0 is none.
using OaHwnd = intptr_t;

// Events with a window to tell: each event queued from then on posts `message` to the window with
// wParam 0 and lParam the instance data; the receiver takes the events with GetEvent. A window of 0
// stops the posting.
struct IMediaEventEx : IMediaEvent {
    virtual HRESULT SetNotifyWindow(OaHwnd window, int32_t message, intptr_t instanceData) = 0;

protected:
    ~IMediaEventEx() = default;
};

struct IReferenceClock : IUnknown {
    // 100-ns units.
    virtual HRESULT GetTime(int64_t* time) = 0;

protected:
    ~IReferenceClock() = default;
};

struct IMediaFilter : IUnknown {
    // With a clock the renderers present samples at their times; with none (null) the streams
    // run as fast as the filters go.
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
    // The filter's own state; E_NOTIMPL for a filter that leaves it to the graph.
    virtual HRESULT GetState(int32_t timeoutMs, FilterState* state) {
        (void)timeoutMs;
        (void)state;
        return com::kENotImpl;
    }

protected:
    ~IMediaFilter() = default;
};

// Units of IMediaSeeking positions.
inline constexpr Guid kTimeFormatFrame{
    0x7B785570, 0x8C82, 0x11CF, {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
inline constexpr Guid kTimeFormatByte{
    0x7B785571, 0x8C82, 0x11CF, {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
inline constexpr Guid kTimeFormatMediaTime{
    0x7B785574, 0x8C82, 0x11CF, {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
// A time format the graph cannot use for its streams.
inline constexpr HRESULT kVfwENoTimeFormat = int32_t(0x80040246);
inline constexpr int32_t kEcStreamErrorStopped = 6;

inline constexpr uint32_t kSeekingNoPositioning = 0;
inline constexpr uint32_t kSeekingAbsolutePositioning = 1;
// Capability bits of CheckCapabilities.
inline constexpr uint32_t kSeekingCanSeekAbsolute = 1;

// Media times in 100-ns units from the start of the file; positions take effect at the next Run
// from stopped.
struct IMediaSeeking : IUnknown {
    virtual HRESULT GetDuration(int64_t* duration) = 0;
    virtual HRESULT GetCurrentPosition(int64_t* position) = 0;
    virtual HRESULT GetStopPosition(int64_t* stop) = 0;
    virtual HRESULT SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop,
                                 uint32_t stopFlags) = 0;
    // The unit of the positions above (kTimeFormatMediaTime unless changed); only the graph knows
    // other units, filters answer E_NOTIMPL.
    virtual HRESULT SetTimeFormat(const Guid& format) {
        return format == kTimeFormatMediaTime ? com::kSOk : com::kENotImpl;
    }
    virtual HRESULT GetTimeFormat(Guid* format) {
        if (!format) return com::kEPointer;
        *format = kTimeFormatMediaTime;
        return com::kSOk;
    }
    // S_OK when every capability asked for in *capabilities is there, S_FALSE when only some are
    // (those stay set), E_FAIL when none is; a filter that seeks has them all unless it says
    // otherwise. The graph answers for its first filter that seeks (E_NOTIMPL without one).
    virtual HRESULT CheckCapabilities(uint32_t* capabilities) {
        return capabilities ? com::kSOk : com::kEPointer;
    }

protected:
    ~IMediaSeeking() = default;
};

// The graph's positions in seconds. Positions set take effect at the next Run from stopped.
struct IMediaPosition : IUnknown {
    virtual HRESULT get_Duration(double* seconds) = 0;
    virtual HRESULT put_CurrentPosition(double seconds) = 0;
    virtual HRESULT get_CurrentPosition(double* seconds) = 0;
    virtual HRESULT get_StopTime(double* seconds) = 0;
    virtual HRESULT put_StopTime(double seconds) = 0;
    // kOaTrue (-1) or 0.
    virtual HRESULT CanSeekForward(int32_t* can) = 0;

protected:
    ~IMediaPosition() = default;
};
inline constexpr int32_t kOaTrue = -1;

// The video renderer's picture: the size of the connected type and its frame period.
struct IBasicVideo : IUnknown {
    virtual HRESULT get_AvgTimePerFrame(double* seconds) = 0;
    virtual HRESULT GetVideoSize(int32_t* width, int32_t* height) = 0;
    // Where the picture goes in the video window; an empty or negative size is refused
    // (E_INVALIDARG).
    virtual HRESULT SetDestinationPosition(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual HRESULT GetDestinationPosition(int32_t* left, int32_t* top, int32_t* width, int32_t* height) = 0;

protected:
    ~IBasicVideo() = default;
};

// The DV video decoder's control of the decoded picture size.
inline constexpr int32_t kDvResolutionFull = 1000;
inline constexpr int32_t kDvResolutionHalf = 1001;
struct IIPDVDec : IUnknown {
    virtual HRESULT get_IPDisplay(int32_t* resolution) = 0;
    virtual HRESULT put_IPDisplay(int32_t resolution) = 0;

protected:
    ~IIPDVDec() = default;
};

struct ISampleGrabberCB : IUnknown {
    virtual HRESULT SampleCB(double sampleTime, MediaSample* sample) = 0;
    virtual HRESULT BufferCB(double sampleTime, uint8_t* buffer, int32_t length) = 0;

protected:
    ~ISampleGrabberCB() = default;
};

struct ISampleGrabber : IUnknown {
    virtual HRESULT SetOneShot(int32_t oneShot) = 0;
    // The type the input accepts: null fields (GUID_NULL) match anything; the format block is not
    // compared. Delivered video is converted to it.
    virtual HRESULT SetMediaType(const MediaType* type) = 0;
    virtual HRESULT GetConnectedMediaType(MediaType* type) = 0;
    virtual HRESULT SetBufferSamples(int32_t buffer) = 0;
    // which: 0 SampleCB, 1 BufferCB. The callback is not counted.
    virtual HRESULT SetCallback(ISampleGrabberCB* callback, int32_t which) = 0;

protected:
    ~ISampleGrabber() = default;
};

struct IFileSourceFilter : IUnknown {
    virtual HRESULT Load(const char16_t* file, const MediaType* type) = 0;
    virtual HRESULT GetCurFile(std::u16string* file, MediaType* type) = 0;

protected:
    ~IFileSourceFilter() = default;
};

struct IMixerPinConfig : IUnknown {
    // 0 stretched, 1 letter box, 2 crop.
    virtual HRESULT SetAspectRatioMode(int32_t mode) = 0;
    virtual HRESULT GetAspectRatioMode(int32_t* mode) = 0;

protected:
    ~IMixerPinConfig() = default;
};

struct IVideoWindow : IUnknown {
    virtual HRESULT put_Visible(int32_t visible) = 0;
    virtual HRESULT get_Visible(int32_t* visible) = 0;
    // Whether the window shows itself when the graph runs.
    virtual HRESULT put_AutoShow(int32_t autoShow) = 0;
    virtual HRESULT get_AutoShow(int32_t* autoShow) = 0;
    // The window that holds the video window as a child (0: a window of its own).
    virtual HRESULT put_Owner(OaHwnd owner) = 0;
    virtual HRESULT get_Owner(OaHwnd* owner) = 0;
    virtual HRESULT put_WindowStyle(int32_t style) = 0;
    virtual HRESULT get_WindowStyle(int32_t* style) = 0;
    // The window that receives the video window's mouse and keyboard messages.
    virtual HRESULT put_MessageDrain(OaHwnd drain) = 0;
    virtual HRESULT get_MessageDrain(OaHwnd* drain) = 0;
    virtual HRESULT put_BackgroundPalette(int32_t on) = 0;
    virtual HRESULT get_BackgroundPalette(int32_t* on) = 0;
    // The video window's place in its owner's client area; a negative size is refused
    // (E_INVALIDARG).
    virtual HRESULT SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual HRESULT GetWindowPosition(int32_t* left, int32_t* top, int32_t* width, int32_t* height) = 0;

protected:
    ~IVideoWindow() = default;
};

// What kinds of DirectDraw surface a video renderer may use (AMDDS_* bits; the stand-in draws on no
// surface, so they are kept as set).
struct IDirectDrawVideo : IUnknown {
    virtual HRESULT GetSwitches(uint32_t* switches) = 0;
    virtual HRESULT SetSwitches(uint32_t switches) = 0;

protected:
    ~IDirectDrawVideo() = default;
};

struct IBasicAudio : IUnknown {
    virtual HRESULT put_Volume(int32_t volume) = 0;
    virtual HRESULT get_Volume(int32_t* volume) = 0;

protected:
    ~IBasicAudio() = default;
};

inline constexpr uint32_t kLookDownstreamOnly = 2;

struct IFileSinkFilter;

struct ICaptureGraphBuilder2 : IUnknown {
    virtual HRESULT SetFiltergraph(IGraphBuilder* graph) = 0;
    // The graph set or made (with a reference); E_UNEXPECTED while there is none.
    virtual HRESULT GetFiltergraph(IGraphBuilder** graph) = 0;
    // For the AVI file type (kSubtypeAvi): makes the graph when none is set, adds an AVI Mux ("AVI
    // Mux") and a File Writer ("File Writer") writing the file (a Windows path), connects them and
    // answers both with a reference each (either output may be null). E_INVALIDARG for another type.
    virtual HRESULT SetOutputFileName(const Guid* type, const char16_t* file, IBaseFilter** mux,
                                      IFileSinkFilter** sink) = 0;
    // Walks downstream from filter along connected pins (media type of the connection matching
    // type when not null) to the first filter, or its input pin, exposing iid.
    virtual HRESULT FindInterface(const GUID* category, const Guid* type, IBaseFilter* filter,
                                  const GUID& iid, void** object) = 0;
    // Connects a free output of source (a filter, or an output pin) through intermediate (when not
    // null) into sink: each step directly, else through a free converter already in the graph or a
    // new colour space converter added as "Color Space Converter". Category and type are not read.
    // VFW_E_CANNOT_CONNECT when a step cannot be made (what was connected stays connected).
    virtual HRESULT RenderStream(const GUID* category, const Guid* type, IUnknown* source,
                                 IBaseFilter* intermediate, IBaseFilter* sink) = 0;

protected:
    ~ICaptureGraphBuilder2() = default;
};

// Writes a graph file (here a text dump of filters and connections) and reads timeline files:
// <timeline>, <group type="video|audio" width= height=>, <clip src= start= stop=> (seconds); a
// file that is not such a timeline fails with E_FAIL, a clip file that is missing with its error.
struct IXml2Dex : IUnknown {
    virtual HRESULT WriteGrfFile(IUnknown* graph, const char16_t* file) = 0;
    virtual HRESULT ReadXMLFile(IUnknown* timeline, const char16_t* file) = 0;

protected:
    ~IXml2Dex() = default;
};

// A timeline of the editing services, reduced to groups (one per major type, video with its
// picture size) of clips played one after the other. Times in 100-ns units.
struct IAMTimeline : IUnknown {
    virtual HRESULT AddGroup(const Guid& majorType, int32_t width, int32_t height, int32_t* group) = 0;
    // The clip's part from start to stop of its file plays after the group's earlier clips.
    virtual HRESULT AddClip(int32_t group, const char16_t* file, int64_t start, int64_t stop) = 0;
    virtual HRESULT GetGroupCount(int32_t* count) = 0;
    // The group's media type; a video group's holds a plain video format block (FreeMediaType).
    virtual HRESULT GetGroupMediaType(int32_t group, MediaType* type) = 0;
    // Seconds: the length of the longest group (its clips' lengths added up).
    virtual HRESULT GetDuration2(double* seconds) = 0;

protected:
    ~IAMTimeline() = default;
};

// Builds a graph that plays a timeline: one output per group on its source.
struct IRenderEngine : IUnknown {
    virtual HRESULT SetTimelineObject(IAMTimeline* timeline) = 0;
    virtual HRESULT ConnectFrontEnd() = 0;
    virtual HRESULT GetFilterGraph(IGraphBuilder** graph) = 0;
    // Renders every output of the front end onto the default renderers.
    virtual HRESULT RenderOutputPins() = 0;

protected:
    ~IRenderEngine() = default;
};

struct IWMMetadataEditor : IUnknown {
    // Fails unless the file is an Advanced Systems Format file.
    virtual HRESULT Open(const char16_t* file) = 0;
    virtual HRESULT Close() = 0;

protected:
    ~IWMMetadataEditor() = default;
};
HRESULT WMCreateEditor(IWMMetadataEditor** editor);

// Every pin of the filter, or every filter of the graph, counted, in their order; the enumeration's
// failure (pins left empty) or S_OK.
HRESULT ListPins(IBaseFilter* filter, std::vector<Ref<IPin>>& pins);
HRESULT ListFilters(IFilterGraph* graph, std::vector<Ref<IBaseFilter>>& filters);

// Interface identifiers.
extern const GUID kIidIBaseFilter;
extern const GUID kIidIPin;
extern const GUID kIidIEnumPins;
extern const GUID kIidIEnumFilters;
extern const GUID kIidIEnumMediaTypes;
extern const GUID kIidIFilterGraph;
extern const GUID kIidIGraphBuilder;
extern const GUID kIidISampleGrabber;
extern const GUID kIidISampleGrabberCB;
extern const GUID kIidIFileSourceFilter;
extern const GUID kIidIMixerPinConfig;
extern const GUID kIidIVideoWindow;
extern const GUID kIidIBasicAudio;
extern const GUID kIidIDirectDrawVideo;
extern const GUID kIidIMediaControl;
extern const GUID kIidIMediaEvent;
extern const GUID kIidIMediaEventEx;
extern const GUID kIidIMediaFilter;
extern const GUID kIidIMediaSeeking;
extern const GUID kIidIMediaPosition;
extern const GUID kIidIBasicVideo;
extern const GUID kIidIReferenceClock;
extern const GUID kIidIIPDVDec;
extern const GUID kIidICaptureGraphBuilder2;
extern const GUID kIidIXml2Dex;
extern const GUID kIidIWMMetadataEditor;
extern const GUID kIidIAMTimeline;
extern const GUID kIidIRenderEngine;

// Class identifiers of the graph manager and the system filters.
extern const GUID kClsidFilterGraph;
extern const GUID kClsidNullRenderer;
extern const GUID kClsidSampleGrabber;
extern const GUID kClsidAsyncReader;
extern const GUID kClsidOverlayMixer;
extern const GUID kClsidOverlayMixer2;
extern const GUID kClsidVideoRenderer;
extern const GUID kClsidAudioRenderer;
extern const GUID kClsidCaptureGraphBuilder2;
extern const GUID kClsidXml2Dex;
extern const GUID kClsidWMAsfReader;
extern const GUID kClsidAMTimeline;
extern const GUID kClsidRenderEngine;
extern const GUID kClsidTimelineSource;
extern const GUID kClsidMediaSource; // the source that RenderFile adds for other containers
// Splits the byte stream of a recognised container (MPEG, AVI, WAVE) from the file source into
// its "Video" and "Audio" streams; RenderFile puts it behind the file source.
extern const GUID kClsidStreamSplitter;
extern const GUID kClsidVideoDecoder;
extern const GUID kClsidDvVideoDecoder;

// Registers the graph manager and the system filters in the class table (done at load; again after
// the table was reset).
void RegisterSystemClasses();

// Test switch, process-wide: when off, the file sources and splitters answer that they cannot
// seek (CheckCapabilities fails with no capabilities), as a source over a pipe does.
void SetSourcesSeekForTesting(bool seek);

// The time the stand-in's reference clocks answer (the graph's own and the simulated camcorder's,
// and so the stream time of every filter on them), in 100-ns units: the monotonic clock's.
int64_t ReferenceTime();
// Test switch, process-wide, for tests that pace a graph themselves: while on, the reference time
// stands where it stood when switched on and moves only by AdvanceReferenceTimeForTesting, so that
// no stream time depends on how fast the machine runs (the graph's renderers still present their
// samples on the monotonic clock). Off, it runs on from where it stood at the monotonic clock's pace,
// never going back. Off by default.
void SetReferenceTimeManualForTesting(bool manual);
// Moves the manual reference time forward by `units` (100 ns); a count below 1, or any move while the
// time is not manual, is ignored.
void AdvanceReferenceTimeForTesting(int64_t units);

// Display bits per pixel that the display-mode query answers (24 at start).
void SetDisplayBitsPerPixel(uint32_t bits);
uint32_t GetDisplayBitsPerPixel();

} // namespace dshow
