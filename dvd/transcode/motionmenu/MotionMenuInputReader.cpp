// The motion-menu input reader: graph building and rewiring, format and duration, preparing with the
// rate measurement, the grabber callback that retimes frames into the bounded queue, and the polling
// that runs, pauses, loops and restarts the graph.
#include "dvd/transcode/motionmenu/MotionMenuInputReader.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"

namespace MotionMenu {

namespace {

// Raised by MeasureFrameRate when fewer than 3 frames were queued, since it averages over at least
// two intervals.
constexpr int32_t kTooFewFrames = -26400;
// The pump pauses the graph from this many queued frames on; the callback waits above 2.
constexpr int32_t kPauseFrom = 4;
// The callback adds a frame while at most 2 are queued, so its queue reaches 3. MeasureFrameRate
// waits for exactly that number; a lower value here would make each measurement run into its time
// limit and fail.
constexpr int32_t kWaitAbove = 2;
// Hundredths of a second without activity after which a watched graph is restarted.
constexpr uint64_t kStallHundredths = 3999;

// The callbacks of every reader of the process take turns on this word.
int32_t g_callbackLock = 0;

void Check(com::HRESULT result, const com::GUID& iid) {
    com::CheckResult(result, nullptr, iid);
}

[[noreturn]] void Raise(com::HRESULT result, const com::GUID& iid) {
    throw com::_com_error(result, nullptr, iid);
}

// The returned reference is never empty: a null object, or a query that succeeds without giving an
// interface, raises E_POINTER, and a failed query raises its own result. Callers can use the
// result without a test.
template <typename T> dshow::Ref<T> Require(com::IUnknown* object, const com::GUID& iid) {
    dshow::Ref<T> found;
    if (!object) Raise(com::kEPointer, iid);
    const com::HRESULT result = dshow::QueryRef(object, iid, found);
    if (com::Failed(result) || !found) Raise(com::Failed(result) ? result : com::kEPointer, iid);
    return found;
}

// Rows of a grabbed RGB24 picture: width x 3 bytes padded to 4.
int64_t GrabbedStride(int32_t width) {
    // A width of 5 gives 15 bytes, plus 3 is 18, rounded down to a multiple of 4 is 16; a width of
    // 4 stays at 12. The 64-bit arithmetic keeps OnSample's product with the height from
    // overflowing.
    return (int64_t(width) * 3 + 3) & ~int64_t(3);
}

// One hundredth is 10,000 microseconds, so 25,000 microseconds count as 2. A clock reading that is
// not later than the given one yields 0 instead of wrapping around to a huge unsigned value.
uint64_t HundredthsSince(uint64_t then) {
    const uint64_t now = GetMicroseconds();
    return now > then ? (now - then) / 10000 : 0;
}

// Plain function for the grabber callback object; user is the reader that was passed along with it
// to SetCallback.
void ForwardBuffer(void* user, double sampleTime, uint8_t* buffer, int32_t length) {
    static_cast<MotionMenuInputReader*>(user)->OnGrabbedBuffer(sampleTime, buffer, length);
}

// QueryPinInfo hands out the filter with a reference already added. Attach takes that reference
// over, so it is given back once, when the returned owner goes.
dshow::Ref<dshow::IBaseFilter> OwnerOf(dshow::IPin* pin) {
    dshow::PinInfo info;
    Check(pin->QueryPinInfo(&info), dshow::kIidIPin);
    dshow::Ref<dshow::IBaseFilter> owner;
    owner.Attach(info.filter);
    return owner;
}

// A null filter, or one without the DV decoder interface, is left alone, so callers may pass
// whatever filter happens to feed the pin.
void SetFullDvResolution(dshow::IBaseFilter* filter) {
    dshow::Ref<dshow::IIPDVDec> dv;
    if (filter && com::Succeeded(dshow::QueryRef(filter, dshow::kIidIIPDVDec, dv)) && dv)
        Check(dv->put_IPDisplay(dshow::kDvResolutionFull), dshow::kIidIIPDVDec);
}

// Raises instead of returning an empty pin, so that the result can go straight into a Connect
// call.
dshow::Ref<dshow::IPin> FirstInput(dshow::IBaseFilter* filter) {
    dshow::Ref<dshow::IPin> pin = DirectShowUtils::GetInputPin(filter, 0);
    if (!pin) Raise(com::kEPointer, dshow::kIidIPin);
    return pin;
}

// A success code other than S_OK means that no video connection was found and gives false. On true
// the caller owns the type's format block and must release it with FreeMediaType.
bool FindVideoConnection(dshow::IBaseFilter* start, dshow::MediaType& type) {
    const com::HRESULT found = DirectShowUtils::FindVideoConnection(start, type);
    Check(found, dshow::kIidIBaseFilter);
    return found == com::kSOk;
}

// The graph's file source whose current file is path.
bool FindFileSourceOf(dshow::IGraphBuilder* graph, const std::u16string& path,
                      dshow::Ref<dshow::IBaseFilter>& found) {
    std::vector<dshow::Ref<dshow::IBaseFilter>> filters;
    if (!graph || com::Failed(dshow::ListFilters(graph, filters))) return false;
    for (dshow::Ref<dshow::IBaseFilter>& filter : filters) {
        dshow::Ref<dshow::IFileSourceFilter> loader;
        if (com::Failed(dshow::QueryRef(filter.Get(), dshow::kIidIFileSourceFilter, loader)) || !loader)
            continue;
        // The comparison is exact, including case and the form of the path, so it matches the path
        // as it was given to the graph. Filters without a current file are passed over.
        std::u16string file;
        if (com::Succeeded(loader->GetCurFile(&file, nullptr)) && file == path) {
            found = filter;
            return true;
        }
    }
    return false;
}

// Six significant digits, so 1234.5678 becomes 1234.57; used for the debug output of times, not
// for calculations.
std::string Seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

// Rates within 1 % of the menu's count as equal. For a menu rate of 25 the band runs from 24.75 to
// 25.25: a source at 30 gives mode 1 (OnSample leaves frames out), one at 24 gives mode 2
// (OnSample repeats frames), and one at 25.1 keeps the current mode.
int32_t RateModeFor(double sourceRate, double menuRate, int32_t current) {
    if (menuRate + menuRate * 0.01 < sourceRate) return 1;
    if (sourceRate < menuRate - menuRate * 0.01) return 2;
    return current;
}

PreferredDecoderSettings ProgramStreamSettings(const PreferredDecoderSettings& settings) {
    return DirectShowUtils::ByteStreamDecoderSettings(settings);
}

// Renders each output pin of the filter that is still free and stops at the first failure. Audio
// pins end in a null renderer, so no sound device is opened. With no free output the result is
// that of listing the pins.
dshow::HRESULT RenderOutputs(dshow::IGraphBuilder* graph, dshow::IBaseFilter* filter) {
    std::vector<dshow::Ref<dshow::IPin>> pins;
    dshow::HRESULT result = dshow::ListPins(filter, pins);
    if (com::Failed(result)) return result;
    for (dshow::Ref<dshow::IPin>& pin : pins) {
        dshow::Ref<dshow::IPin> peer;
        dshow::PinDirection direction = dshow::kPinInput;
        // Pins that are already connected are skipped, which is how ConnectProgramStream keeps its
        // AC3 pin out of this loop.
        if (pin->ConnectedTo(peer.Out()) != dshow::kVfwENotConnected) continue;
        if (com::Failed(pin->QueryDirection(&direction)) || direction != dshow::kPinOutput) continue;
        if (DirectShowUtils::IsAudioPin(pin.Get())) {
            dshow::Ref<dshow::IBaseFilter> nullRenderer;
            DirectShowUtils::AddNullRenderer(graph, nullRenderer);
            Check(graph->Connect(pin.Get(), FirstInput(nullRenderer.Get()).Get()), dshow::kIidIGraphBuilder);
            result = com::kSOk;
        } else {
            result = graph->Render(pin.Get());
        }
        if (result < 0) return result;
    }
    return result;
}

// Joins the stream source to the splitter by pin name, then renders what the splitter offers. All
// three pointers are required; a null one raises E_POINTER.
void ConnectProgramStream(dshow::IGraphBuilder* graph, dshow::IBaseFilter* source,
                          dshow::IBaseFilter* splitter) {
    if (!graph || !source || !splitter) Raise(com::kEPointer, dshow::kIidIGraphBuilder);
    dshow::Ref<dshow::IPin> output;
    dshow::Ref<dshow::IPin> input;
    Check(source->FindPin(u"Output", output.Out()), dshow::kIidIBaseFilter);
    Check(splitter->FindPin(u"Input", input.Out()), dshow::kIidIBaseFilter);
    Check(graph->Connect(output.Get(), input.Get()), dshow::kIidIGraphBuilder);
    // The AC3 pin is optional. It gets its null renderer before RenderOutputs runs, which then
    // finds it connected and does not look for a decoder for it.
    dshow::Ref<dshow::IPin> ac3;
    if (splitter->FindPin(u"AC3", ac3.Out()) == com::kSOk && ac3) {
        dshow::Ref<dshow::IBaseFilter> nullRenderer;
        DirectShowUtils::AddNullRenderer(graph, nullRenderer);
        Check(graph->Connect(ac3.Get(), FirstInput(nullRenderer.Get()).Get()), dshow::kIidIGraphBuilder);
    }
    Check(RenderOutputs(graph, splitter), dshow::kIidIGraphBuilder);
}

MotionMenuInputReader::MotionMenuInputReader() {
    grabberCallback.SetCallback(ForwardBuffer, this);
}

// Nothing may leave a destructor as an exception, so a failing Close is swallowed. Flush
// afterwards deletes the pictures that such a Close left in the queue.
MotionMenuInputReader::~MotionMenuInputReader() {
    try {
        Close();
    } catch (...) {
        // A graph that fails while it is torn down is released all the same.
    }
    Flush();
    // Still set when Close threw before releasing it; the grabber must not keep a callback that
    // leads to a deleted reader.
    if (sampleGrabber) sampleGrabber->SetCallback(nullptr, 1);
}

// Frames do not pass through here: Pump drives the graph and GetNextFrame hands out the pictures.
int64_t MotionMenuInputReader::Process(OpenTickler, int64_t) {
    return 0;
}

// A handle other than 0 makes BuildGraph read from the stream instead of a file; path then serves
// as the label in the log.
void MotionMenuInputReader::SetProgramStream(intptr_t handle) {
    programStream = handle;
    path = "Program Stream";
}

void MotionMenuInputReader::Open(const FileSpec& file) {
    OpenSource(file);
}

void MotionMenuInputReader::LogSetup(const std::string& text) {
    LogLine(("SETUP graph: " + path + text).c_str());
}

void MotionMenuInputReader::LogPrepare(const std::string& text) {
    LogLine(("PREPARE graph: " + path + text).c_str());
}

// Builds the graph, swaps its renderers for the grabber and null renderers, then reads size and
// duration from the finished connections. A graph that exists already makes the call return at
// once, even one left by a Load that threw, so Close has to come before another attempt.
void MotionMenuInputReader::Load() {
    if (graph) return;
    BuildGraph();
    RewireRenderers();
    // RewireRenderers creates the grabber when it finds a connected video renderer; without one
    // the source has no picture to deliver.
    if (!grabberFilter) Raise(dshow::kVfwENoVideo, dshow::kIidIGraphBuilder);
    // Connect may have inserted another filter between the old video pin and the grabber, so the
    // filter that now feeds the grabber is set to full resolution as well.
    dshow::Ref<dshow::IPin> feeder;
    if (FirstInput(grabberFilter.Get())->ConnectedTo(feeder.Out()) == com::kSOk && feeder)
        SetFullDvResolution(OwnerOf(feeder.Get()).Get());
    LogSetup(": Connected sample grabber and null renderers");
    // The preferred decoders were added whether or not this source needs them; those that stayed
    // without a connection go now.
    DirectShowUtils::RemoveUnconnectedFilters(graph.Get());
    ReadFormat();
    DirectShowUtils::DumpGraph(graph.Get(), NarrowToWide(path));
}

void MotionMenuInputReader::BuildGraph() {
    const com::HRESULT made =
        com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                              dshow::kIidIGraphBuilder, graph.OutVoid());
    // A missing interface is let through here because the next test catches the empty graph and
    // raises E_POINTER for it.
    if (com::Failed(made) && made != com::kENoInterface) Raise(made, dshow::kIidIGraphBuilder);
    if (!graph) Raise(com::kEPointer, dshow::kIidIGraphBuilder);
    LogSetup(": Created GraphBuilder");
    dshow::Ref<dshow::IBaseFilter> streamSource;
    if (programStream != 0) {
        streamAccess =
            std::make_unique<DirectShowUtils::StreamWriter>(reinterpret_cast<rt_stream*>(programStream));
        DirectShowUtils::AddRTStreamSource(graph.Get(), streamAccess.get(), nullptr, streamSource);
    }
    const PreferredDecoderSettings* settings = GetPreferredDecoderSettings();
    // Works on a copy, so the change for program streams does not reach the shared settings.
    // Without shared settings the defaults apply.
    PreferredDecoderSettings chosen = settings ? *settings : PreferredDecoderSettings{};
    if (programStream != 0) chosen = ProgramStreamSettings(chosen);
    // Added ahead of any rendering, because the graph builder tries the filters already in the
    // graph before it looks for registered ones.
    DirectShowUtils::AddPreferredDecoders(graph, preferred, chosen);
    LogSetup(": Created filters");
    const std::u16string wide = NarrowToWide(path);
    if (programStream != 0) {
        // The stream source needs a moment before its output pin is ready.
        SleepMs(1000);
        ConnectProgramStream(graph.Get(), streamSource.Get(), preferred.GetSplitter().Get());
    } else if (DirectShowUtils::IsWindowsMediaFile(wide)) {
        // ReadFormat later relies on this mark to treat the source as one that can be positioned.
        isWindowsMedia = true;
        dshow::Ref<dshow::IBaseFilter> reader;
        com::CoCreateInstance(dshow::kClsidWMAsfReader, nullptr, com::kClsctxInprocServer,
                              dshow::kIidIBaseFilter, reader.OutVoid());
        // If the ASF reader cannot be created, nothing is rendered here, and Load then ends with
        // the no-video error for want of a grabber.
        if (reader) {
            Check(graph->AddFilter(reader.Get(), u"ASF Reader"), dshow::kIidIFilterGraph);
            dshow::Ref<dshow::IFileSourceFilter> loader =
                Require<dshow::IFileSourceFilter>(reader.Get(), dshow::kIidIFileSourceFilter);
            // The file is loaded before RenderOutputs because the reader's output pins depend on
            // the streams found in it.
            Check(loader->Load(wide.c_str(), nullptr), dshow::kIidIFileSourceFilter);
            Check(RenderOutputs(graph.Get(), reader.Get()), dshow::kIidIGraphBuilder);
        }
    } else {
        const com::HRESULT rendered = DirectShowUtils::RenderFileOrReader(graph.Get(), wide, false);
        if (com::Failed(rendered)) Raise(rendered, dshow::kIidIGraphBuilder);
    }
    LogSetup(": Connected filters");
}

// Looks for the connected video and audio renderers first and changes the graph afterwards, so the
// filter list stays valid during the search. If there are several of one kind, the last one listed
// is replaced.
void MotionMenuInputReader::RewireRenderers() {
    std::vector<dshow::Ref<dshow::IBaseFilter>> filters;
    Check(dshow::ListFilters(graph.Get(), filters), dshow::kIidIFilterGraph);
    dshow::Ref<dshow::IBaseFilter> videoRenderer;
    dshow::Ref<dshow::IBaseFilter> audioRenderer;
    dshow::Ref<dshow::IPin> videoOut;
    dshow::Ref<dshow::IPin> audioOut;
    for (dshow::Ref<dshow::IBaseFilter>& filter : filters) {
        dshow::Ref<dshow::IPin> input;
        dshow::Ref<dshow::IPin> output;
        DirectShowUtils::GetFirstInputAndOutputPins(filter.Get(), input, output);
        // A renderer is recognised by having an input pin and no output pin; sources and
        // transforms are passed over.
        if (output || !input) continue;
        dshow::MediaType type;
        if (com::Failed(input->ConnectionMediaType(&type))) continue;
        const bool video = type.majorType == dshow::kMediaTypeVideo;
        const bool audio = type.majorType == dshow::kMediaTypeAudio;
        // The type owns an allocated format block, so it is freed as soon as the major type has
        // been compared.
        dshow::FreeMediaType(type);
        if (!video && !audio) continue;
        // The pin feeding the renderer has to be noted now: removing the renderer breaks the
        // connection, and the peer could no longer be asked for.
        dshow::Ref<dshow::IPin> peer;
        Check(input->ConnectedTo(peer.Out()), dshow::kIidIPin);
        (video ? videoRenderer : audioRenderer) = filter;
        (video ? videoOut : audioOut) = peer;
    }
    if (videoRenderer) {
        Check(graph->RemoveFilter(videoRenderer.Get()), dshow::kIidIFilterGraph);
        // Set while the pin is free, ahead of the connection to the grabber that settles the
        // picture format.
        SetFullDvResolution(OwnerOf(videoOut.Get()).Get());
        dshow::Ref<dshow::IBaseFilter> nullRenderer;
        DirectShowUtils::AddNullRenderer(graph.Get(), nullRenderer);
        DirectShowUtils::AddSampleGrabber(graph.Get(), grabberFilter);
        sampleGrabber = Require<dshow::ISampleGrabber>(grabberFilter.Get(), dshow::kIidISampleGrabber);
        // The format has to be set before the grabber is connected, since it restricts what the
        // connection may agree on. OnSample's size test and QueueFrame both count on 24 bits per
        // pixel.
        DirectShowUtils::SetGrabberVideoFormat(grabberFilter.Get(), 24);
        dshow::Ref<dshow::IPin> grabberOut = DirectShowUtils::GetOutputPin(grabberFilter.Get(), 0);
        if (!grabberOut) Raise(com::kEPointer, dshow::kIidIPin);
        Check(graph->Connect(videoOut.Get(), FirstInput(grabberFilter.Get()).Get()),
              dshow::kIidIGraphBuilder);
        // The grabber passes its samples on, so it needs a renderer behind it; the null renderer
        // discards them without opening a window.
        Check(graph->Connect(grabberOut.Get(), FirstInput(nullRenderer.Get()).Get()),
              dshow::kIidIGraphBuilder);
    }
    // The audio stream keeps an end that consumes it, so the source is not held up by sound that
    // nobody takes.
    if (audioRenderer) {
        Check(graph->RemoveFilter(audioRenderer.Get()), dshow::kIidIFilterGraph);
        dshow::Ref<dshow::IBaseFilter> nullRenderer;
        DirectShowUtils::AddNullRenderer(graph.Get(), nullRenderer);
        Check(graph->Connect(audioOut.Get(), FirstInput(nullRenderer.Get()).Get()), dshow::kIidIGraphBuilder);
    }
}

// Decides whether the source can be positioned, resets the time selection to the whole source and
// takes the picture size from the video connection. Because the selection is reset, a start or end
// has to be set after Load.
void MotionMenuInputReader::ReadFormat() {
    canSeek = false;
    endReached = false;
    seeking.Reset();
    dshow::QueryRef(graph.Get(), dshow::kIidIMediaSeeking, seeking);
    if (isWindowsMedia) {
        // Positioned through IMediaPosition, whatever it answers.
        dshow::Ref<dshow::IMediaPosition> position;
        int32_t forward = 0;
        if (com::Succeeded(dshow::QueryRef(graph.Get(), dshow::kIidIMediaPosition, position)) && position)
            (void)position->CanSeekForward(&forward);
        canSeek = true;
    } else if (seeking) {
        // Only a source that seeks absolutely is positioned; the others play from their start and
        // OnSample drops what comes before the selected start.
        uint32_t capabilities = dshow::kSeekingCanSeekAbsolute;
        // S_OK means that every capability asked for is present. Other answers leave canSeek
        // false, except for a pointer error, which is raised.
        const com::HRESULT answer = seeking->CheckCapabilities(&capabilities);
        if (answer == com::kEPointer) Raise(answer, dshow::kIidIMediaSeeking);
        canSeek = answer == com::kSOk;
        // Media time counts in units of 100 nanoseconds; the factors 1e-7 in ReadDuration and 1e7
        // in Seek depend on it.
        Check(seeking->SetTimeFormat(dshow::kTimeFormatMediaTime), dshow::kIidIMediaSeeking);
    }
    sourceRate = 0.0;
    start = 0.0;
    selectedStart = 0.0;
    ReadDuration();
    dshow::MediaType type;
    // The grabber's own connection is asked first; failing that, the search starts again from the
    // graph's file source.
    bool found = grabberFilter && FindVideoConnection(grabberFilter.Get(), type);
    if (!found) {
        dshow::Ref<dshow::IBaseFilter> source;
        if (!FindFileSourceOf(graph.Get(), NarrowToWide(path), source))
            Raise(dshow::kVfwENotInGraph, dshow::kIidIGraphBuilder);
        found = FindVideoConnection(source.Get(), type);
        if (!found) Raise(dshow::kVfwENoVideo, dshow::kIidIGraphBuilder);
    }
    dshow::VideoInfoHeader info;
    // The block is copied if it is large enough for a whole header, and the type is freed before
    // either error is raised, so neither path leaks it.
    const bool fits = type.format && type.formatSize >= sizeof info;
    if (fits) std::memcpy(&info, type.format, sizeof info);
    dshow::FreeMediaType(type);
    if (!fits) Raise(dshow::kVfwENoVideo, dshow::kIidIGraphBuilder);
    // A header size of 0 means that the bitmap header was not filled in; the source rectangle's
    // right and bottom edges then give the size. A negative height, the mark of a top-down
    // picture, is refused below, in keeping with the bottom-up rows QueueFrame expects.
    if (info.header.size != 0) {
        width = info.header.width;
        height = info.header.height;
    } else {
        width = info.source.right;
        height = info.source.bottom;
    }
    // A picture the grabber cannot describe is no usable video.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        Raise(dshow::kVfwENoVideo, dshow::kIidIGraphBuilder);
    // Until another target is set, pictures are delivered at the source's own size.
    targetWidth = width;
    targetHeight = height;
    name = "DirectShowFilterGrabber";
}

// Converts from units of 100 nanoseconds: 50,000,000 gives 5 seconds. The seeking interface is
// needed even for a source that cannot be positioned, because the duration comes from it.
void MotionMenuInputReader::ReadDuration() {
    if (!seeking) Raise(dshow::kVfwENotInGraph, dshow::kIidIMediaSeeking);
    int64_t duration = 0;
    Check(seeking->GetDuration(&duration), dshow::kIidIMediaSeeking);
    end = double(duration) * 1e-7;
    selectedEnd = end;
    DebugPrintf("Source Duration: %s : %s\n", path.c_str(), Seconds(end).c_str());
}

// The 1 passed to SetCallback selects the callback that receives a buffer rather than a sample
// object. One-shot mode is off, so the graph goes on after its first frame.
void MotionMenuInputReader::SetupCallbacks() {
    grabberCallback.SetCallback(ForwardBuffer, this);
    if (!sampleGrabber) Raise(com::kEPointer, dshow::kIidISampleGrabber);
    Check(sampleGrabber->SetCallback(&grabberCallback, 1), dshow::kIidISampleGrabber);
    Check(sampleGrabber->SetOneShot(0), dshow::kIidISampleGrabber);
    Check(sampleGrabber->SetBufferSamples(1), dshow::kIidISampleGrabber);
}

// Needs a loaded graph. The order matters: measuring runs the graph and fills the queue, so Seek
// and Flush come after it and the real run begins at the selected start with an empty queue. The
// graph itself is started by the next Pump.
void MotionMenuInputReader::Start() {
    if (!graph) ThrowKVErr(1);
    dshow::Ref<dshow::IMediaFilter> timing =
        Require<dshow::IMediaFilter>(graph.Get(), dshow::kIidIMediaFilter);
    // Without a clock the graph delivers as fast as it can decode; the bounded queue sets the pace
    // instead of the sample times.
    Check(timing->SetSyncSource(nullptr), dshow::kIidIMediaFilter);
    LogPrepare(": Disabled clock");
    SetupCallbacks();
    LogPrepare(": Setup Callbacks");
    ComputeCrop();
    LogPrepare(": Prepared scaling");
    MeasureFrameRate();
    LogPrepare(": Calculated frame rate");
    SetLoop(loop);
    Seek();
    LogPrepare(": Seeked to start frame");
    Flush();
    LogPrepare(": Flushed pipe");
    // The time spent on preparing must not count towards the stall limit.
    lastActivity = GetMicroseconds();
    SetStopped(false);
    ResetFrameCount();
}

// Runs the graph until 3 frames are queued and derives the source rate from their times. Looping
// is off meanwhile, so that a short source stops instead of rewinding and mixing the times of two
// passes; the stall watch is on. Both settings are put back on success and on failure.
void MotionMenuInputReader::MeasureFrameRate() {
    const bool savedLoop = loop;
    const bool savedWatch = watchStall;
    loop = false;
    watchStall = true;
    lastActivity = GetMicroseconds();
    const uint64_t began = GetMicroseconds();
    try {
        // Bounded: a source that ends or never delivers before 3 frames would keep this waiting.
        while (FramesReady() < 3 && HundredthsSince(began) <= measureLimit && !IsStopped()) {
            Pump();
            Yield();
            SleepMs(10);
        }
    } catch (...) {
        loop = savedLoop;
        watchStall = savedWatch;
        throw;
    }
    // Stopped before the queue is taken, so that no callback adds a frame during the calculation.
    StopGraph();
    loop = savedLoop;
    watchStall = savedWatch;
    DiscardEvents();
    // A rate that is already known is kept; ReadFormat sets it to 0, so it is measured once for
    // each loaded graph.
    if (sourceRate == 0.0) {
        rateMode = 0;
        std::list<GrabberSample> taken;
        {
            std::lock_guard guard(lock);
            taken.swap(queue);
        }
        const size_t n = taken.size();
        if (n < 3) {
            for (GrabberSample& sample : taken) delete sample.pixmap;
            ThrowDVDErr(kTooFewFrames);
        }
        // New frames enter at the front, so the back is the oldest. Three frames at 0, 0.04 and
        // 0.08 span 0.08 seconds over 2 intervals, which gives a rate of 25. If the times do not
        // increase, the menu's rate is assumed.
        const double t0 = taken.back().time;
        const double t1 = taken.front().time;
        for (GrabberSample& sample : taken) delete sample.pixmap;
        sourceRate = t1 > t0 ? 1.0 / ((t1 - t0) / double(n - 1)) : frameRate;
    }
    rateMode = RateModeFor(sourceRate, frameRate, rateMode);
}

// Entry from the streaming thread. held travels by reference through OnSample into QueueFrame, so
// both exits here know whether this call still owns the shared word.
void MotionMenuInputReader::OnGrabbedBuffer(double sampleTime, const uint8_t* buffer, int32_t length) {
    WinSpinLock spin;
    spin.Lock(&g_callbackLock);
    bool held = true;
    // Released once: QueueFrame gives the word up when it has to wait for room, and then it must not
    // be released again here (it may belong to another reader's callback by then).
    try {
        OnSample(sampleTime, buffer, length, held);
    } catch (...) {
        if (held) spin.Release(&g_callbackLock);
        throw;
    }
    if (held) spin.Release(&g_callbackLock);
}

// For a caller that does not own the shared word: held is false, so QueueFrame has nothing to
// release when it waits.
void MotionMenuInputReader::OnSample(double sampleTime, const uint8_t* buffer, int32_t length) {
    bool held = false;
    OnSample(sampleTime, buffer, length, held);
}

bool MotionMenuInputReader::Running() {
    std::lock_guard guard(lock);
    return running;
}

void MotionMenuInputReader::SetRunning(bool value) {
    std::lock_guard guard(lock);
    running = value;
}

bool MotionMenuInputReader::Stopping() {
    std::lock_guard guard(lock);
    return stopRequested;
}

// Assigns a grabbed sample to the menu's frame slots. Depending on rateMode it is queued with its
// own time, left out, or queued for several slots; frameCount shifts the times by one selected
// length d per count. With d = 5 and a count of 2, a time of 1.2 becomes 11.2.
void MotionMenuInputReader::OnSample(double t, const uint8_t* buffer, int32_t length, bool& held) {
    // A buffer shorter than the negotiated picture is dropped rather than read past.
    if (!buffer || length < 0 || int64_t(length) < GrabbedStride(width) * int64_t(height)) return;
    {
        std::lock_guard guard(lock);
        // A stopping graph waits for this thread, so the sample is dropped and the callback
        // returns at once.
        if (stopRequested) {
            running = false;
            return;
        }
    }
    const double s = canSeek ? selectedStart : start;
    const double d = selectedEnd - s;
    // A source without seeking may run past the selected end, so the end is recognised by time.
    // The callback sets a flag and leaves the rest to PollEvents: stopping the graph from here
    // would wait for this very thread.
    if (!canSeek && t >= selectedEnd) {
        {
            std::lock_guard guard(lock);
            endReached = true;
        }
        Yield();
        SleepMs(10);
        return;
    }
    if (rateMode == 0) {
        if (canSeek || t >= selectedStart) QueueFrame(t + frameCount * d, buffer, held);
        return;
    }
    // Adding 0.5 rounds to the nearest slot. In mode 1 with a source of 60, a menu rate of 24 and
    // s = 0, samples 0, 1 and 2 give 0.5, 0.9 and 1.3: sample 0 fills slot 0, sample 1 is left out
    // and sample 2 fills slot 1.
    double target = (t - s) * frameRate;
    // Reaches ahead by one source interval so that a slow source fills the gap to its next frame.
    // With a source of 15 and a menu rate of 30 this adds 2: the sample at 0 gives 2.5 and fills
    // slots 0 to 2, the next gives 4.5 and fills slots 3 and 4.
    if (rateMode == 2) target += frameRate / sourceRate;
    target += 0.5;
    while (std::floor(target) >= nextFrame) {
        const double slot = nextFrame / frameRate;
        // Both branches must advance nextFrame, QueueFrame doing it itself; otherwise this loop
        // would not end.
        if (canSeek || t >= slot)
            QueueFrame(slot + frameCount * d, buffer, held);
        else
            ++nextFrame;
        if (Stopping()) return;
    }
}

// Waits for room, scales the picture to the target size and puts it at the front of the queue.
// While waiting it gives up the shared word, so a full queue in one reader does not block the
// callbacks of the others.
void MotionMenuInputReader::QueueFrame(double time, const uint8_t* buffer, bool& held) {
    while (FramesReady() > kWaitAbove && !Stopping()) {
        if (held) {
            // The lock's state is in the word, not in the object, so a temporary can release what
            // OnGrabbedBuffer locked.
            WinSpinLock().Release(&g_callbackLock);
            held = false;
        }
        // Waits in steps of at most 100 ms, woken as soon as the compositor takes a frame.
        std::unique_lock guard(lock);
        // Tells StopGraph that a callback is in this wait; StopGraph does not stop the graph until
        // the mark is cleared below.
        waitingForRoom = true;
        room.wait_for(guard, std::chrono::milliseconds(100),
                      [this] { return int32_t(queue.size()) <= kWaitAbove || stopRequested; });
    }
    bool stop = false;
    {
        std::lock_guard guard(lock);
        waitingForRoom = false;
        stop = stopRequested;
        if (stop) running = false;
    }
    if (!stop) {
        // The grabbed rows are bottom-up, padded to 4 bytes.
        WinGDIPIPixmap grabbed(width, height, 24, buffer, true, true);
        // Drawn without the queue's lock, so the compositor can take frames meanwhile. A picture
        // whose width differs from the target counts as failed, just like a null one.
        std::unique_ptr<WinGDIPIPixmap> sized(
            new (std::nothrow) WinGDIPIPixmap(targetWidth, targetHeight, 32, nullptr, false));
        if (!sized || sized->GetWidth() != targetWidth) ThrowKVErr(1);
        DrawFrame(&grabbed, sized.get());
        std::lock_guard guard(lock);
        // The empty entry goes in first and the picture is released into it afterwards: if the
        // insertion throws, sized still owns the picture and deletes it.
        queue.push_front(GrabberSample{});
        queue.front().time = time;
        queue.front().pixmap = sized.release();
    }
    // Counted on a stop as well, so that OnSample's loop advances with each call.
    ++nextFrame;
}

// Takes the oldest frame, or gives null when none is queued. The picture leaves the queue's
// ownership, so the caller has to delete it. Taking a frame counts as activity for the stall watch
// and wakes a callback waiting for room.
WinPIPixmap* MotionMenuInputReader::GetNextFrame() {
    std::lock_guard guard(lock);
    if (queue.empty()) return nullptr;
    WinGDIPIPixmap* pixmap = queue.back().pixmap;
    queue.pop_back();
    lastActivity = GetMicroseconds();
    room.notify_all();
    return pixmap;
}

int32_t MotionMenuInputReader::FramesReady() {
    std::lock_guard guard(lock);
    return int32_t(queue.size());
}

dshow::Ref<dshow::IMediaControl> MotionMenuInputReader::Control() {
    return Require<dshow::IMediaControl>(graph.Get(), dshow::kIidIMediaControl);
}

// Ends when the wanted state is reported or when GetState answers S_OK, meaning that no change is
// pending any more.
void MotionMenuInputReader::WaitForState(dshow::IMediaControl* control, dshow::FilterState wanted) {
    for (;;) {
        dshow::FilterState state = dshow::kStateStopped;
        const com::HRESULT result = control->GetState(1, &state);
        if (state == wanted || result == com::kSOk) return;
        SleepMs(1);
    }
}

// One polling step, to be called repeatedly: it handles events, runs the graph when the queue is
// empty, pauses it when enough is queued and restarts it after a stall. Events come first because
// a completion can stop the reader, which the state test must see.
void MotionMenuInputReader::Pump() {
    if (!graph) return;
    const uint64_t began = GetMicroseconds();
    PollEvents();
    int32_t state = 0;
    if (!IsStopped()) {
        const int32_t queued = FramesReady();
        // From 1 to 3 queued frames leave the graph as it is, so it does not switch between
        // running and paused with each frame taken.
        state = queued == 0 ? 1 : queued >= kPauseFrom ? 2 : 0;
    }
    if (state == 1 && !Running()) {
        dshow::Ref<dshow::IMediaControl> control = Control();
        const com::HRESULT result = control->Run();
        // S_FALSE means that the change of state is still under way, so it is awaited before the
        // graph is marked as running.
        if (result == com::kSFalse) WaitForState(control.Get(), dshow::kStateRunning);
        SetRunning(true);
        lastActivity = began;
    } else if (state == 2 && Running()) {
        dshow::Ref<dshow::IMediaControl> control = Control();
        const com::HRESULT result = control->Pause();
        if (result == com::kSFalse) WaitForState(control.Get(), dshow::kStatePaused);
        SetRunning(false);
    }
    if (watchStall && HundredthsSince(lastActivity) > kStallHundredths) {
        Restart();
        LogLine((path + ": Stalled, restarting graph").c_str());
        // Without a new starting time the next Pump would find the same stall and restart again.
        lastActivity = GetMicroseconds();
    }
}

void MotionMenuInputReader::PollEvents() {
    dshow::Ref<dshow::IMediaEvent> events = Require<dshow::IMediaEvent>(graph.Get(), dshow::kIidIMediaEvent);
    bool reached = false;
    {
        std::lock_guard guard(lock);
        reached = endReached;
    }
    if (reached) {
        Complete(nullptr);
        std::lock_guard guard(lock);
        // Cleared after Complete, because samples arriving before the graph had stopped may have
        // set it again for the pass that just ended.
        endReached = false;
    }
    int32_t code = 0;
    intptr_t first = 0;
    intptr_t second = 0;
    // The timeout of 0 takes what is waiting and returns without blocking the pump.
    while (events->GetEvent(&code, &first, &second, 0) == com::kSOk) {
        events->FreeEventParams(code, first, second);
        if (code == dshow::kEcComplete) Complete(reinterpret_cast<dshow::IBaseFilter*>(second));
    }
}

void MotionMenuInputReader::DiscardEvents() {
    // A completion of the measuring run (a short source may end while it is measured) is not the end
    // of the run that follows.
    dshow::Ref<dshow::IMediaEvent> events = Require<dshow::IMediaEvent>(graph.Get(), dshow::kIidIMediaEvent);
    int32_t code = 0;
    intptr_t first = 0;
    intptr_t second = 0;
    while (events->GetEvent(&code, &first, &second, 0) == com::kSOk)
        events->FreeEventParams(code, first, second);
    std::lock_guard guard(lock);
    endReached = false;
}

// Without looping, any completion stops the reader. With looping, a null filter rewinds at once;
// otherwise the filter's pins decide whether the picture stream has reached its renderer or ended
// earlier in the graph.
void MotionMenuInputReader::Complete(dshow::IBaseFilter* filter) {
    if (!loop) {
        Stop();
        return;
    }
    if (!filter) {
        Rewind();
        return;
    }
    dshow::FilterInfo info;
    // QueryFilterInfo adds a reference to the graph it reports; unless released here it would keep
    // the graph alive after Close.
    if (com::Succeeded(filter->QueryFilterInfo(&info)) && info.graph) info.graph->Release();
    DebugPrintf("Filter Complete: %s\n", WideToNarrow(info.name).c_str());
    std::vector<dshow::Ref<dshow::IPin>> pins;
    Check(dshow::ListPins(filter, pins), dshow::kIidIBaseFilter);
    bool renderer = true;
    bool video = false;
    bool connected = false;
    for (dshow::Ref<dshow::IPin>& pin : pins) {
        dshow::PinDirection direction = dshow::kPinInput;
        pin->QueryDirection(&direction);
        if (direction == dshow::kPinOutput) renderer = false;
        dshow::Ref<dshow::IPin> peer;
        // An unconnected pin has no media type to ask for.
        if (pin->ConnectedTo(peer.Out()) != com::kSOk) continue;
        connected = true;
        dshow::MediaType type;
        Check(pin->ConnectionMediaType(&type), dshow::kIidIPin);
        if (type.majorType == dshow::kMediaTypeVideo) video = true;
        dshow::FreeMediaType(type);
    }
    // The end of an audio stream matches neither case, so sound that is shorter than the picture
    // does not cut the pass short.
    if (connected && video && renderer) {
        Rewind();
    } else if (connected && video) {
        StopGraph();
    }
}

void MotionMenuInputReader::Rewind() {
    // The streams have ended: stopped first, the graph runs again from the selected start at the
    // next Pump (the queue keeps what the pass delivered).
    StopGraph();
    Seek();
    CountFrame();
}

// Sets both ends of the selection in units of 100 nanoseconds, so 2.5 seconds become 25,000,000.
// Slot numbering starts again at 0 with each pass.
void MotionMenuInputReader::Seek() {
    DebugPrintf("Start/Stop times: %s : %s//%s\n", path.c_str(), Seconds(selectedStart).c_str(),
                Seconds(selectedEnd).c_str());
    if (!seeking) Raise(dshow::kVfwENotInGraph, dshow::kIidIMediaSeeking);
    int64_t current = int64_t(selectedStart * 1e7);
    int64_t stop = int64_t(selectedEnd * 1e7);
    const com::HRESULT result = seeking->SetPositions(&current, dshow::kSeekingAbsolutePositioning, &stop,
                                                      dshow::kSeekingAbsolutePositioning);
    if (com::Failed(result)) {
        // Played from its beginning instead; frames before the selected start are dropped.
        StopGraph();
        Check(Control()->Run(), dshow::kIidIMediaControl);
        // The graph runs already, and marking it keeps Pump from starting it a second time.
        SetRunning(true);
    }
    nextFrame = 0;
}

// Does nothing without a graph. It must not be called from the grabber callback, since it waits
// for that callback to leave. The queued frames stay available.
void MotionMenuInputReader::StopGraph() {
    if (!graph) return;
    // The stop is raised before the graph stops, whatever the graph's state: stopping waits for the
    // streaming thread, and a callback in the wait for room (or about to enter it: a graph paused by
    // Pause, or one whose callback has not started waiting yet) would otherwise never return.
    {
        std::lock_guard guard(lock);
        stopRequested = true;
        room.notify_all();
    }
    // Waits until the callback has left its wait for room; the lock is given up between the looks
    // so that the callback can clear the mark.
    for (;;) {
        {
            std::lock_guard guard(lock);
            if (!waitingForRoom) break;
        }
        Yield();
        SleepMs(10);
    }
    Control()->Stop();
    std::lock_guard guard(lock);
    // Lowered after the graph has stopped: any earlier, a late sample could be queued or start
    // waiting again. Left raised, it would make OnSample drop every frame of the next run.
    stopRequested = false;
    running = false;
}

// The stopped mark is what keeps Pump from running the graph again as soon as the queue is empty.
void MotionMenuInputReader::Stop() {
    StopGraph();
    SetStopped(true);
}

// Remembers whether this call did the pausing, so that Resume does not run a graph that was not
// running at the time.
void MotionMenuInputReader::Pause() {
    pausedByPause = false;
    if (graph && Running()) {
        Check(Control()->Pause(), dshow::kIidIMediaControl);
        SetRunning(false);
        pausedByPause = true;
        lastActivity = GetMicroseconds();
    }
}

void MotionMenuInputReader::Resume() {
    if (graph && pausedByPause) {
        Check(Control()->Run(), dshow::kIidIMediaControl);
        SetRunning(true);
        // The length of the pause must not be taken for a stall.
        lastActivity = GetMicroseconds();
    }
}

// Begins again at the selected start. Unlike Rewind it throws the queued frames away, and it
// clears the stopped mark so that the next Pump runs the graph.
void MotionMenuInputReader::Restart() {
    if (!graph) return;
    // Stop completes at once in this graph, so there is no completion to wait for.
    StopGraph();
    Seek();
    Flush();
    SetStopped(false);
}

// The queue owns its pictures, so they are deleted before the entries go. A callback waiting for
// room is woken because there is room now.
void MotionMenuInputReader::Flush() {
    {
        std::lock_guard guard(lock);
        for (GrabberSample& sample : queue) delete sample.pixmap;
        queue.clear();
        room.notify_all();
    }
    nextFrame = 0;
}

// Stops the graph before taking it apart, so that no callback arrives while filters are removed.
// The callback is detached before the grabber is released, and the graph goes last; a second call
// finds no graph and returns.
void MotionMenuInputReader::Close() {
    if (!graph) return;
    StopGraph();
    SetStopped(true);
    Flush();
    dshow::Ref<dshow::IBaseFilter> source;
    if (FindFileSourceOf(graph.Get(), NarrowToWide(path), source)) graph->RemoveFilter(source.Get());
    if (sampleGrabber) sampleGrabber->SetCallback(nullptr, 1);
    if (grabberFilter) graph->RemoveFilter(grabberFilter.Get());
    sampleGrabber.Reset();
    grabberFilter.Reset();
    seeking.Reset();
    graph.Reset();
}

void MotionMenuInputReader::Abort() {
    Close();
}

} // namespace MotionMenu
