// The video-graph frame reader: graph building and rewiring, rate measuring, the reader thread, the
// grabber callback that repeats or drops frames, and delivery into the output queue.
#include "dvd/transcode/pipes/DSGrabberFrameReader.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"

namespace TesmarPipes {

namespace {

constexpr int32_t kTooFewFrames = -26400;
// The gap between pausing above 16 and resuming below 5 keeps the graph from flipping state on
// each frame. The hard limit of 20 lies above the pause mark, leaving room for pictures that
// arrive before Pump's next poll.
constexpr int32_t kMaxQueued = 20;
constexpr int32_t kPauseAbove = 16;
constexpr int32_t kResumeBelow = 5;

void Check(com::HRESULT result, const com::GUID& iid) {
    com::CheckResult(result, nullptr, iid);
}

// A null object raises E_POINTER before any query, so callers can pass the pointer of an empty
// Ref.
template <typename T> dshow::Ref<T> Require(com::IUnknown* object, const com::GUID& iid) {
    dshow::Ref<T> found;
    if (!object) throw com::_com_error(com::kEPointer, nullptr, iid);
    Check(dshow::QueryRef(object, iid, found), iid);
    return found;
}

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Rows of a delivered BGR24 picture: width x 3 bytes padded to 4.
int64_t GrabbedStride(int32_t width) {
    // The sum is rounded up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to 16, while
    // width 720 stays at 2160.
    return (int64_t(width) * 3 + 3) & ~int64_t(3);
}

// The grabber callback's plain function: user is the reader.
void ForwardSample(void* user, double sampleTime, uint8_t* buffer, int32_t length) {
    // The cast is valid because the constructor registers this same type's `this` as user.
    static_cast<DSGrabberFrameReaderFilterSync*>(user)->OnSample(sampleTime, buffer, length);
}

} // namespace

DSGrabberFrameReaderFilterSync::DSGrabberFrameReaderFilterSync() {
    // The callback keeps a raw pointer to this object, so the object must stay at its address
    // while a grabber can call it.
    callback_.SetCallback(ForwardSample, this);
}

// The graph stops before the queue is emptied, so the streaming thread cannot push a frame after
// ClearFrames. Detaching the callback keeps the grabber from holding a pointer to callback_, which
// dies with this object.
DSGrabberFrameReaderFilterSync::~DSGrabberFrameReaderFilterSync() {
    Close();
    if (graph_) {
        dshow::Ref<dshow::IMediaControl> control;
        // A plain query is used instead of Require because Require throws, and an exception must
        // not leave a destructor.
        if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaControl, control))) control->Stop();
    }
    ClearFrames();
    if (grabber_) grabber_->SetCallback(nullptr, 1);
}

void DSGrabberFrameReaderFilterSync::Open(const FileSpec& spec) {
    OpenSource(spec);
    // Only the text after the last dot counts and case matters: "a.b.xtl" is a timeline, while
    // "a.XTL" or a path without a dot goes through the ordinary graph.
    const size_t dot = path.rfind('.');
    timeline = dot != std::string::npos && path.compare(dot + 1, std::string::npos, "xtl") == 0;
}

void DSGrabberFrameReaderFilterSync::Load() {
    if (timeline) {
        LoadTimeline();
    } else {
        BuildGraph();
        RenderSource();
    }
    ReadMediaInfo();
}

// The steps depend on each other: the timeline is filled from the XML before the engine receives
// it, and the engine builds its graph in ConnectFrontEnd before graph_ can be fetched.
// RenderOutputPins then adds the renderers that RewireGraph later replaces.
void DSGrabberFrameReaderFilterSync::LoadTimeline() {
    Check(com::CoCreateInstance(dshow::kClsidAMTimeline, nullptr, com::kClsctxInprocServer,
                                dshow::kIidIAMTimeline, timeline_.OutVoid()),
          dshow::kIidIAMTimeline);
    dshow::Ref<dshow::IXml2Dex> reader;
    Check(com::CoCreateInstance(dshow::kClsidXml2Dex, nullptr, com::kClsctxInprocServer, dshow::kIidIXml2Dex,
                                reader.OutVoid()),
          dshow::kIidIXml2Dex);
    const std::u16string wide = NarrowToWide(path);
    Check(reader->ReadXMLFile(timeline_.Get(), wide.c_str()), dshow::kIidIXml2Dex);
    Check(com::CoCreateInstance(dshow::kClsidRenderEngine, nullptr, com::kClsctxInprocServer,
                                dshow::kIidIRenderEngine, renderEngine_.OutVoid()),
          dshow::kIidIRenderEngine);
    Check(renderEngine_->SetTimelineObject(timeline_.Get()), dshow::kIidIRenderEngine);
    Check(renderEngine_->ConnectFrontEnd(), dshow::kIidIRenderEngine);
    Check(renderEngine_->GetFilterGraph(graph_.Out()), dshow::kIidIRenderEngine);
    Check(renderEngine_->RenderOutputPins(), dshow::kIidIRenderEngine);
    DirectShowUtils::DumpGraph(graph_.Get(), wide);
}

void DSGrabberFrameReaderFilterSync::BuildGraph() {
    Check(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                dshow::kIidIGraphBuilder, graph_.OutVoid()),
          dshow::kIidIGraphBuilder);
    DirectShowUtils::DumpGraph(graph_.Get(), NarrowToWide(path));
}

void DSGrabberFrameReaderFilterSync::RenderSource() {
    // This comes before any rendering because the graph tries filters it already holds before it
    // looks for registered ones.
    DirectShowUtils::AddPreferredDecodersFromSettings(graph_, preferred_);
    const std::u16string wide = NarrowToWide(path);
    if (DirectShowUtils::IsWindowsMediaFile(wide)) {
        dshow::Ref<dshow::IBaseFilter> reader;
        Check(com::CoCreateInstance(dshow::kClsidWMAsfReader, nullptr, com::kClsctxInprocServer,
                                    dshow::kIidIBaseFilter, reader.OutVoid()),
              dshow::kIidIBaseFilter);
        // The reader is added and given its file before its pins are rendered, since the pins
        // depend on the streams in that file.
        Check(graph_->AddFilter(reader.Get(), u"ASF Reader"), dshow::kIidIFilterGraph);
        dshow::Ref<dshow::IFileSourceFilter> loader =
            Require<dshow::IFileSourceFilter>(reader.Get(), dshow::kIidIFileSourceFilter);
        Check(loader->Load(wide.c_str(), nullptr), dshow::kIidIFileSourceFilter);
        Check(DirectShowUtils::RenderUnconnectedOutputPins(graph_.Get(), reader.Get()),
              dshow::kIidIGraphBuilder);
    } else {
        Check(graph_->RenderFile(wide.c_str(), nullptr), dshow::kIidIGraphBuilder);
    }
}

void DSGrabberFrameReaderFilterSync::ReadMediaInfo() {
    dshow::Ref<dshow::IMediaSeeking> seeking;
    int64_t duration = 0;
    end = 0.0;
    // A graph that cannot tell its duration is not an error; end just stays 0. The duration counts
    // 100 ns units, so 300,000,000 becomes 30.0 seconds.
    if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaSeeking, seeking)) &&
        com::Succeeded(seeking->GetDuration(&duration)))
        end = double(duration) * 1e-7;
    start = 0.0;
    selectedStart = start;
    selectedEnd = end;
    // Zero marks the rate as not yet measured, which makes the next Start call MeasureRate.
    measuredRate = 0.0;
    dshow::MediaType type;
    if (timeline) {
        // The media type of the timeline's video group.
        int32_t groups = 0;
        Check(timeline_->GetGroupCount(&groups), dshow::kIidIAMTimeline);
        bool found = false;
        for (int32_t group = 0; group < groups && !found; ++group) {
            Check(timeline_->GetGroupMediaType(group, &type), dshow::kIidIAMTimeline);
            // Each type owns a format block, so those of other groups are freed at once; the
            // matching one is kept until its header has been copied.
            found = type.majorType == dshow::kMediaTypeVideo;
            if (!found) dshow::FreeMediaType(type);
        }
        if (!found) throw com::_com_error(dshow::kVfwENotInGraph, nullptr, dshow::kIidIAMTimeline);
    } else {
        FindVideoType(type);
    }
    dshow::VideoInfoHeader info;
    // The size check keeps the copy from reading past a short format block. The block is freed
    // before the throw so that the failure path does not leak it.
    const bool fits = type.format && type.formatSize >= sizeof info;
    if (fits) std::memcpy(&info, type.format, sizeof info);
    dshow::FreeMediaType(type);
    if (!fits) throw com::_com_error(dshow::kVfwENoVideo, nullptr, dshow::kIidIGraphBuilder);
    // An empty bitmap header carries no size, so the source rectangle's right and bottom edges
    // stand in for it.
    if (info.header.size != 0) {
        width = info.header.width;
        height = info.header.height;
    } else {
        width = info.source.right;
        height = info.source.bottom;
    }
    // Zero and negative sizes are refused. The upper limit bounds a 24-bit picture to 8192 x 8192
    // x 3 = 201,326,592 bytes, which still fits the 32-bit length OnSample receives.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw com::_com_error(dshow::kVfwENoVideo, nullptr, dshow::kIidIGraphBuilder);
    targetWidth = width;
    targetHeight = height;
    name = "DirectShowFilterGrabber";
}

// Downstream from the file source along connected pins to the first connection carrying video.
void DSGrabberFrameReaderFilterSync::FindVideoType(dshow::MediaType& type) {
    dshow::Ref<dshow::IBaseFilter> source;
    if (!DirectShowUtils::FindFileSource(graph_.Get(), source))
        throw com::_com_error(dshow::kVfwENoVideo, nullptr, dshow::kIidIGraphBuilder);
    const com::HRESULT found = DirectShowUtils::FindVideoConnection(source.Get(), type);
    // Check deals with failures; a success code other than S_OK means the walk ended without a
    // video connection, and is raised below as no video.
    Check(found, dshow::kIidIBaseFilter);
    if (found == com::kSOk) return;
    throw com::_com_error(dshow::kVfwENoVideo, nullptr, dshow::kIidIGraphBuilder);
}

// Finds the end of the video and of the audio chain, remembers the output pin feeding each, and
// puts new filters behind those pins. A renderer is recognised as a connected filter with no
// output pin, and its stream by the media type on its input. Only the first of each kind is
// replaced.
void DSGrabberFrameReaderFilterSync::RewireGraph() {
    std::vector<dshow::Ref<dshow::IBaseFilter>> filters;
    Check(dshow::ListFilters(graph_.Get(), filters), dshow::kIidIFilterGraph);
    std::vector<dshow::Ref<dshow::IBaseFilter>> unconnected;
    dshow::Ref<dshow::IBaseFilter> videoRenderer;
    dshow::Ref<dshow::IBaseFilter> audioRenderer;
    dshow::Ref<dshow::IPin> videoOut;
    dshow::Ref<dshow::IPin> audioOut;
    for (dshow::Ref<dshow::IBaseFilter>& filter : filters) {
        if (!DirectShowUtils::IsFilterConnected(filter.Get())) {
            unconnected.push_back(filter);
            continue;
        }
        if (DirectShowUtils::GetOutputPin(filter.Get(), 0)) continue;
        dshow::Ref<dshow::IPin> input = DirectShowUtils::GetInputPin(filter.Get(), 0);
        // The upstream pin has to be noted now, because removing the renderer later breaks the
        // connection that leads to it.
        dshow::Ref<dshow::IPin> peer;
        if (!input || input->ConnectedTo(peer.Out()) != com::kSOk) continue;
        dshow::MediaType type;
        if (com::Failed(input->ConnectionMediaType(&type))) continue;
        if (type.majorType == dshow::kMediaTypeVideo && !videoRenderer) {
            videoRenderer = filter;
            videoOut = peer;
        } else if (type.majorType == dshow::kMediaTypeAudio && !audioRenderer) {
            audioRenderer = filter;
            audioOut = peer;
        }
        dshow::FreeMediaType(type);
    }
    for (dshow::Ref<dshow::IBaseFilter>& filter : unconnected) graph_->RemoveFilter(filter.Get());
    if (videoRenderer) {
        graph_->RemoveFilter(videoRenderer.Get());
        dshow::PinInfo info;
        // The query returns a counted reference in info.filter; feeder takes it over and releases
        // it.
        Check(videoOut->QueryPinInfo(&info), dshow::kIidIPin);
        dshow::Ref<dshow::IBaseFilter> feeder;
        feeder.Attach(info.filter);
        dshow::Ref<dshow::IIPDVDec> dv;
        // The DV decoder is switched to full resolution while its output is disconnected, so the
        // connection to the grabber is negotiated with that size.
        if (com::Succeeded(dshow::QueryRef(feeder.Get(), dshow::kIidIIPDVDec, dv)))
            Check(dv->put_IPDisplay(dshow::kDvResolutionFull), dshow::kIidIIPDVDec);
        dshow::Ref<dshow::IBaseFilter> nullRenderer;
        // The null renderer is in the graph before the grabber's output is rendered, so Render can
        // connect to it instead of opening a video window.
        DirectShowUtils::AddNullRenderer(graph_.Get(), nullRenderer);
        DirectShowUtils::AddSampleGrabber(graph_.Get(), grabberFilter_);
        grabber_ = Require<dshow::ISampleGrabber>(grabberFilter_.Get(), dshow::kIidISampleGrabber);
        // The format must be set before Connect, where it limits what the upstream filter may
        // deliver. GrabbedStride and the row copy in QueueFrame rely on 3 bytes per pixel.
        DirectShowUtils::SetGrabberVideoFormat(grabberFilter_.Get(), 24);
        dshow::Ref<dshow::IPin> grabberIn = DirectShowUtils::GetInputPin(grabberFilter_.Get(), 0);
        dshow::Ref<dshow::IPin> grabberOut = DirectShowUtils::GetOutputPin(grabberFilter_.Get(), 0);
        if (!grabberIn || !grabberOut) throw com::_com_error(com::kEPointer, nullptr, dshow::kIidIPin);
        Check(graph_->Connect(videoOut.Get(), grabberIn.Get()), dshow::kIidIGraphBuilder);
        Check(graph_->Render(grabberOut.Get()), dshow::kIidIGraphBuilder);
    }
    // The audio chain also needs a renderer of its own, so that its samples are consumed without
    // being played.
    if (audioRenderer) {
        graph_->RemoveFilter(audioRenderer.Get());
        dshow::Ref<dshow::IBaseFilter> nullRenderer;
        DirectShowUtils::AddNullRenderer(graph_.Get(), nullRenderer);
        Check(graph_->Render(audioOut.Get()), dshow::kIidIGraphBuilder);
    }
    dshow::Ref<dshow::IMediaFilter> timing =
        Require<dshow::IMediaFilter>(graph_.Get(), dshow::kIidIMediaFilter);
    // Without a reference clock the renderers take samples as they arrive instead of at their
    // presentation times; the frame queue then sets the pace.
    Check(timing->SetSyncSource(nullptr), dshow::kIidIMediaFilter);
    if (!grabber_) throw com::_com_error(dshow::kVfwENoVideo, nullptr, dshow::kIidIGraphBuilder);
}

void DSGrabberFrameReaderFilterSync::ConfigureGrabber() {
    // Mode 1 selects the callback that receives the sample time and a plain buffer, which is what
    // OnSample needs. One-shot is turned off because it would stop the graph after the first
    // sample.
    Check(grabber_->SetCallback(&callback_, 1), dshow::kIidISampleGrabber);
    Check(grabber_->SetOneShot(0), dshow::kIidISampleGrabber);
    Check(grabber_->SetBufferSamples(1), dshow::kIidISampleGrabber);
}

void DSGrabberFrameReaderFilterSync::Start() {
    if (!graph_) ThrowKVErr(1);
    if (!rewired_) {
        RewireGraph();
        // Set only once rewiring has succeeded. A second pass would take the null renderer for the
        // video renderer and insert another grabber.
        rewired_ = true;
    }
    ConfigureGrabber();
    ComputeCrop();
    nextFrameNumber = 0;
    lastFrameTime = selectedStart;
    // This is the start time of the last whole frame: an end of 10 s at 25 frames per second gives
    // 9.96.
    lastDeliverableTime = selectedEnd - 1.0 / frameRate;
    if (measuredRate == 0.0) MeasureRate();
    // Measuring leaves the graph part-way through the source and grabbedCount advanced, so both
    // the queue with its counter and the position are reset before the real run.
    ClearFrames();
    SeekGraph();
    SetStopped(false);
    stopRequest_ = false;
    // Set before the thread exists: set afterwards, it could overwrite the false left by a Pump
    // that ended quickly, and Close would wait forever.
    threadRunning_ = true;
    try {
        // An earlier run must have been joined through Close or Stop, since assigning to a
        // joinable std::thread terminates the process.
        thread_ = std::thread([this] { Pump(); });
    } catch (const std::exception&) {
        threadRunning_ = false;
        ThrowKVErr(1);
    }
}

bool DSGrabberFrameReaderFilterSync::DrainEvents() {
    dshow::Ref<dshow::IMediaEvent> events = Require<dshow::IMediaEvent>(graph_.Get(), dshow::kIidIMediaEvent);
    bool complete = false;
    int32_t code = 0;
    intptr_t first = 0;
    intptr_t second = 0;
    // The zero timeout makes this a poll that ends when no event is pending. Every event read must
    // have its parameters freed, and draining goes on after completion so none is left behind.
    while (events->GetEvent(&code, &first, &second, 0) == com::kSOk) {
        if (code == dshow::kEcComplete) complete = true;
        events->FreeEventParams(code, first, second);
    }
    return complete;
}

void DSGrabberFrameReaderFilterSync::MeasureRate() {
    ClearFrames();
    // Must be cleared before the graph runs, because with a value of 2 OnSample divides by
    // measuredRate, which is still 0 on the first measurement.
    rateCheck = 0;
    dshow::Ref<dshow::IMediaControl> control =
        Require<dshow::IMediaControl>(graph_.Get(), dshow::kIidIMediaControl);
    stopRequest_ = false;
    Check(control->Run(), dshow::kIidIMediaControl);
    bool complete = false;
    while (!complete && FramesReady() < 3) {
        complete = DrainEvents();
        std::this_thread::yield();
        Sleep(10);
    }
    // Raised before Stop because OnSample may be waiting in a full queue, and the graph cannot
    // stop until that callback returns.
    stopRequest_ = true;
    control->Stop();
    // Counted after the graph has stopped, so no late picture can make the count differ from the
    // frames taken below; it may exceed 3.
    const int32_t n = FramesReady();
    if (n < 3) {
        ClearFrames();
        ThrowDVDErr(kTooFewFrames);
    }
    GrabberSample sample{};
    TakeOldest(sample);
    const double t0 = sample.time;
    delete sample.pixmap;
    double t1 = t0;
    while (TakeOldest(sample)) {
        t1 = sample.time;
        delete sample.pixmap;
    }
    measuredRate = 1.0 / ((t1 - t0) / double(n - 1));
    const double r = frameRate;
    if (measuredRate > r + r * 0.01)
        rateCheck = 1;
    else if (measuredRate < r - r * 0.01)
        rateCheck = 2;
}

void DSGrabberFrameReaderFilterSync::SeekGraph() {
    dshow::Ref<dshow::IMediaSeeking> seeking =
        Require<dshow::IMediaSeeking>(graph_.Get(), dshow::kIidIMediaSeeking);
    // Seconds become 100 ns units, rounded to the nearest: 1.5 gives 15,000,000. Both are
    // variables because the call takes their addresses.
    int64_t stop = int64_t(std::llround(selectedEnd * 1e7));
    int64_t current = int64_t(std::llround(selectedStart * 1e7));
    Check(seeking->SetPositions(&current, dshow::kSeekingAbsolutePositioning, &stop,
                                dshow::kSeekingAbsolutePositioning),
          dshow::kIidIMediaSeeking);
}

void DSGrabberFrameReaderFilterSync::Pump() {
    try {
        dshow::Ref<dshow::IMediaControl> control =
            Require<dshow::IMediaControl>(graph_.Get(), dshow::kIidIMediaControl);
        control->Run();
        bool complete = false;
        while (!complete && !stopRequest_) {
            dshow::FilterState state = dshow::kStateStopped;
            control->GetState(0, &state);
            if (state == dshow::kStateRunning) {
                complete = DrainEvents();
                std::this_thread::yield();
                Sleep(10);
            } else if (state == dshow::kStatePaused) {
                std::this_thread::yield();
                Sleep(40);
            }
            // For example, the 17th queued frame pauses the graph, and it stays paused while
            // Process drains the queue down to 4. Checking the state as well avoids repeating a
            // request already in effect.
            const int32_t queue = QueueState();
            if (queue == 1 && state == dshow::kStatePaused) control->Run();
            if (queue == 2 && state == dshow::kStateRunning) control->Pause();
        }
        // Also set at the normal end of the stream, and before Stop, so that an OnSample waiting
        // for room returns instead of holding up the stop.
        stopRequest_ = true;
        control->Stop();
    } catch (...) {
        // The reader thread never lets a failure out; Process sees the graph stopped.
        stopRequest_ = true;
    }
    // Written last on both the normal and the failed path: Close polls it, and Process needs it to
    // tell a graph that has ended from one not yet started.
    threadRunning_ = false;
}

void DSGrabberFrameReaderFilterSync::Close() {
    if (threadRunning_) {
        stopRequest_ = true;
        while (threadRunning_) Sleep(40);
    }
    // Needed even when Pump ended by itself: a finished thread stays joinable, and destroying or
    // reassigning it in that state terminates the process.
    if (thread_.joinable()) thread_.join();
    SetStopped(true);
}

void DSGrabberFrameReaderFilterSync::Stop() {
    Close();
    // Emptied only after the reader thread has stopped the graph, so no callback refills the queue
    // behind it.
    ClearFrames();
}

void DSGrabberFrameReaderFilterSync::OnSample(double sampleTime, const uint8_t* buffer, int32_t length) {
    // A picture smaller than the negotiated size is dropped rather than read past.
    if (!buffer || length < 0 || int64_t(length) < GrabbedStride(width) * int64_t(height)) return;
    // Converts the sample time to a position in output frames, rounded to the nearest below. With
    // a start of 0 and an output rate of 30, a 25 fps source gives 0, 1.2, 2.4 and 3.6, hence 0,
    // 1, 2 and 4: the fourth picture fills frames 3 and 4. A 50 fps source gives 0, 0.6 and 1.2,
    // so the third picture maps to frame 1 again and is dropped.
    double d = (sampleTime - selectedStart) * frameRate;
    if (rateCheck == 2) d += frameRate / measuredRate;
    const int64_t index = int64_t(std::floor(d + 0.5));
    while (grabbedCount <= index) {
        // Blocking here holds back the graph's streaming thread, which bounds the queue even
        // before Pump has paused the graph. The stop request must end the wait, or stopping the
        // graph would deadlock.
        while (FramesReady() >= kMaxQueued && !stopRequest_) {
            std::this_thread::yield();
            Sleep(40);
        }
        if (stopRequest_) return;
        // The time comes from the output frame number, not from the sample, so queued frames are
        // evenly spaced: frame 3 at 25 fps is 0.12 s.
        QueueFrame(double(grabbedCount) / frameRate, buffer);
    }
}

// The delivered buffer belongs to the graph and is only usable during the callback, so each path
// puts the pixels into a pixmap of its own before queueing.
void DSGrabberFrameReaderFilterSync::QueueFrame(double time, const uint8_t* buffer) {
    std::unique_ptr<WinPIPixmap> picture;
    if (!sameSize && !cropRows) {
        // A whole-picture resize draws straight from the delivered rows, through a GDI+ bitmap over
        // them (bottom-up rows padded to 4 bytes, as a 24-bit section has them): the same bicubic
        // resample the section's draw gives, without first copying the picture into a new section.
        picture.reset(new (std::nothrow) WinPIPixmap(targetWidth, targetHeight, 24));
        if (!picture || picture->GetBits() == nullptr) return;
        WinGDIPIPixmap rows(width, height, 24, buffer, true, true);
        DrawFrame(&rows, picture.get());
        // The lock covers only the push and the counter, so a slow resample does not hold up the
        // thread taking frames.
        std::lock_guard lock(lock_);
        frames_.push_front({time, picture.release()});
        ++grabbedCount;
        return;
    }
    picture.reset(new (std::nothrow) WinPIPixmap(width, height, 24));
    if (!picture || picture->GetBits() == nullptr) return;
    // Source rows are found by the padded stride and target rows by the pixmap's own addressing;
    // only width x 3 bytes are copied, leaving the padding out.
    const int64_t stride = GrabbedStride(width);
    // Both are bottom-up rows: memory row r is buffer row r.
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(picture->GetRowAddress(uint16_t(r)), buffer + stride * r, size_t(width) * 3);
    // A resize reaches this point only with cropRows set, since the other resizes returned above.
    if (!sameSize) {
        std::unique_ptr<WinPIPixmap> sized(new (std::nothrow) WinPIPixmap(targetWidth, targetHeight, 24));
        if (!sized || sized->GetBits() == nullptr) return;
        DrawFrame(picture.get(), sized.get());
        picture = std::move(sized);
    }
    std::lock_guard lock(lock_);
    frames_.push_front({time, picture.release()});
    ++grabbedCount;
}

// Frames enter at the front, so the oldest is at the back. The picture passes to the caller, who
// must delete it; on an empty queue sample is left unchanged.
bool DSGrabberFrameReaderFilterSync::TakeOldest(GrabberSample& sample) {
    std::lock_guard lock(lock_);
    if (frames_.empty()) return false;
    sample = frames_.back();
    frames_.pop_back();
    return true;
}

// The list holds raw pointers, so each picture is deleted by hand. Resetting the counter restarts
// output frame numbers, and thus frame times, at 0.
void DSGrabberFrameReaderFilterSync::ClearFrames() {
    std::lock_guard lock(lock_);
    for (GrabberSample& sample : frames_) delete sample.pixmap;
    frames_.clear();
    grabbedCount = 0;
}

int32_t DSGrabberFrameReaderFilterSync::FramesReady() {
    std::lock_guard lock(lock_);
    return int32_t(frames_.size());
}

// With 4 frames queued the answer is 1, with 5 to 16 it is 0, and with 17 it is 2. The lock is
// released before the count is used, so the answer is a snapshot.
int32_t DSGrabberFrameReaderFilterSync::QueueState() {
    const int32_t queued = FramesReady();
    if (queued < kResumeBelow) return 1;
    if (queued > kPauseAbove) return 2;
    return 0;
}

WinPIPixmap* DSGrabberFrameReaderFilterSync::GetNextFrame() {
    GrabberSample sample{};
    // The frame's time is discarded, so taking pictures this way does not advance lastFrameTime as
    // Process does.
    if (!TakeOldest(sample)) return nullptr;
    return sample.pixmap;
}

bool DSGrabberFrameReaderFilterSync::HasDVDecoder() {
    std::vector<dshow::Ref<dshow::IBaseFilter>> filters;
    if (!graph_) return false;
    Check(dshow::ListFilters(graph_.Get(), filters), dshow::kIidIFilterGraph);
    for (dshow::Ref<dshow::IBaseFilter>& filter : filters) {
        dshow::Ref<dshow::IIPDVDec> dv;
        if (com::Succeeded(dshow::QueryRef(filter.Get(), dshow::kIidIIPDVDec, dv))) return true;
    }
    return false;
}

bool DSGrabberFrameReaderFilterSync::MoreToDeliver() {
    // The margin lets the comparison tolerate rounding in the frame times. With a last deliverable
    // time of 9.96 the limit is 9.94332: after the frame at 9.92 one more follows, and after 9.96
    // delivery ends.
    return lastFrameTime < lastDeliverableTime - 0.01668;
}

int64_t DSGrabberFrameReaderFilterSync::DeliveryPosition() {
    // Adding one half before the floor gives the nearest frame number, so a product just under 249
    // still reports 249.
    return int64_t(std::floor(lastFrameTime * frameRate + 0.5));
}

int64_t DSGrabberFrameReaderFilterSync::Process(OpenTickler progress, int64_t count) {
    if (!output.IsConnected() || count <= 0) return 0;
    dshow::Ref<dshow::IMediaControl> control =
        Require<dshow::IMediaControl>(graph_.Get(), dshow::kIidIMediaControl);
    int64_t done = 0;
    while (MoreToDeliver()) {
        progress.Tickle(DeliveryPosition());
        if (progress.IsCancelled()) break;
        while (FramesReady() == 0) {
            Sleep(40);
            // Starts as running so that a failed query is not taken for a stopped graph. The queue
            // is checked again after the state, because a last frame may have arrived in between.
            dshow::FilterState state = dshow::kStateRunning;
            control->GetState(100, &state);
            // Stopped for good once the reader thread has ended too (it runs the graph first).
            if (state == dshow::kStateStopped && !threadRunning_ && FramesReady() == 0) return done;
        }
        GrabberSample sample{};
        if (!TakeOldest(sample)) continue;
        lastFrameTime = sample.time;
        // The picture keeps its owner until the frame object exists, so a failed allocation frees
        // it. After that the frame holds it, and release prevents a second delete.
        std::unique_ptr<WinPIPixmap> picture(sample.pixmap);
        std::unique_ptr<PluginEncoderPUBitmap> frame(
            new (std::nothrow) PluginEncoderPUBitmap(picture.get(), nextFrameNumber, 1));
        if (!frame) ThrowKVErr(1);
        picture.release();
        output.queue->push_front(frame.release());
        ++nextFrameNumber;
        if (++done == count) return done;
    }
    return done;
}

} // namespace TesmarPipes
