// Opening and closing of the graph decoder: files (with the audio of another file), timelines,
// byte streams, and the split of a recording into an audio and a video byte stream.
#include "dvd/transcode/dshow/DirectShowDecoder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/preview/decoders/PreferredDecoders.h"
#include "dvd/transcode/dshow/DSWindow.h"
#include "dvd/transcode/dshow/DirectShowGuard.h"
#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "dvd/transcode/dshow/StreamWriter.h"
#include "outside/dshow/StreamFilters.h"

using com::HRESULT;
using dshow::IBaseFilter;
using dshow::IPin;
using dshow::Ref;

namespace {

// Paths are kept as the platform keeps them: at most 259 characters and the terminating zero. A
// longer path is not kept at all (it opens nothing): cut short it could name another file.
constexpr size_t kMaxPathCharacters = 259;

// The AC-3 parser of the platform, left in file graphs for the graph builder to use.
const com::GUID kClsidAc3Parser = {
    0x280A3020, 0x86CF, 0x11D1, {0xAB, 0xE6, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75}};

std::u16string WidePath(const char* path) {
    std::u16string wide;
    if (path && !MultiByteToWideString(path, wide, 0)) wide.clear();
    if (wide.size() > kMaxPathCharacters) wide.clear();
    return wide;
}

std::string ExtensionOf(const char* path) {
    return path ? FileSpec(path).GetExtension() : std::string();
}

bool IsAiff(const std::string& extension) {
    return EqualNoCase(extension, "aif") || EqualNoCase(extension, "aiff");
}

com::IUnknown* Identity(com::IUnknown* object) {
    Ref<com::IUnknown> identity;
    if (!object || com::Failed(object->QueryInterface(com::kIidIUnknown, identity.OutVoid()))) return nullptr;
    return identity.Get(); // compared only while the caller holds the object
}

} // namespace

DirectShowDecoder::DirectShowDecoder(void* instance) : instance_(instance) {}

DirectShowDecoder::~DirectShowDecoder() {
    Close();
}

int32_t DirectShowDecoder::Open(const char* path, int32_t mode) {
    return dsguard::Guarded([&]() -> int32_t {
        videoPath_ = WidePath(path);
        mode_ = mode;
        extension_ = ExtensionOf(path);
        if (IsAiff(extension_)) return -1; // such files are the QuickTime decoder's
        isTimeline_ = EqualNoCase(extension_, "xtl");
        return OpenResult(isTimeline_ ? OpenTimeline() : OpenFile(), path ? path : "");
    });
}

int32_t DirectShowDecoder::OpenWithAudio(const char* videoPath, const char* audioPath, void* first,
                                         void* second, int32_t mode) {
    return dsguard::Guarded([&]() -> int32_t {
        videoPath_ = WidePath(videoPath);
        audioPath_ = WidePath(audioPath);
        first_ = first;
        second_ = second;
        mode_ = mode;
        extension_ = ExtensionOf(videoPath);
        isTimeline_ = videoPath && EqualNoCase(extension_, "xtl");
        if (audioPath && IsAiff(ExtensionOf(audioPath))) return -1;
        if (audioPath && *audioPath && audioPath_.empty()) return -1; // not kept: not dropped silently
        return OpenResult(isTimeline_ ? OpenTimeline() : OpenFile(), videoPath ? videoPath : "");
    });
}

// A failed open leaves the decoder closed; an opened graph gets its overlay aspect, its length and
// (when dumping is on) a dump.
int32_t DirectShowDecoder::OpenResult(int32_t result, const std::string& path) {
    if (result < 0) {
        Close();
        return result;
    }
    DirectShowUtils::StretchOverlayAspect(graph_.Get());
    ComputeLength();
    DirectShowUtils::DumpGraph(graph_.Get(), WidePath(path.c_str()));
    return result;
}

int32_t DirectShowDecoder::OpenFile() {
    isWindowsMedia_ = DirectShowUtils::IsWindowsMediaFile(videoPath_);
    if (com::Failed(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                          dshow::kIidIGraphBuilder, graph_.OutVoid())))
        return -1;
    const HRESULT rc = BuildFileGraph();
    int32_t result = 0;
    if (rc == dshow::kVfwSPartialRender || rc == dshow::kVfwSAudioNotRendered ||
        rc == dshow::kVfwSVideoNotRendered)
        result = 1;
    else if (rc < 0)
        return -1;
    Ref<dshow::IBasicAudio> audio;
    if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIBasicAudio, audio))) audio->put_Volume(0);
    return result;
}

HRESULT DirectShowDecoder::BuildFileGraph() {
    try {
        dshow::IGraphBuilder* graph = graph_.Get();
        DirectShowUtils::PreferredDecoderSet preferred;
        if (!EqualNoCase(extension_, "avi"))
            DirectShowUtils::AddPreferredDecodersFromSettings(graph_, preferred);

        Ref<IBaseFilter> modeFilter;
        if (mode_ == 1 && !isWindowsMedia_) {
            DirectShowUtils::AddOverlayMixer(graph, 1, modeFilter);
        } else if (mode_ == 2 || mode_ == 3) {
            DirectShowUtils::AddSampleGrabber(graph, modeFilter);
            DirectShowUtils::SetGrabberVideoFormat(modeFilter.Get(), 0);
        }

        Ref<IBaseFilter> parser;
        if (com::Succeeded(com::CoCreateInstance(kClsidAc3Parser, nullptr, com::kClsctxInprocServer,
                                                 dshow::kIidIBaseFilter, parser.OutVoid())))
            dsguard::Check(graph->AddFilter(parser.Get(), u"AC3 Parser (S)"));

        HRESULT rc = 0;
        if (isWindowsMedia_) {
            Ref<IBaseFilter> reader;
            dsguard::Check(com::CoCreateInstance(dshow::kClsidWMAsfReader, nullptr, com::kClsctxInprocServer,
                                                 dshow::kIidIBaseFilter, reader.OutVoid()));
            dsguard::Check(graph->AddFilter(reader.Get(), u"ASF Reader"));
            Ref<dshow::IFileSourceFilter> loader;
            dsguard::Check(dshow::QueryRef(reader.Get(), dshow::kIidIFileSourceFilter, loader));
            dsguard::Check(loader->Load(videoPath_.c_str(), nullptr));
            DirectShowUtils::RenderUnconnectedOutputPins(graph, reader.Get());
        } else {
            rc = DirectShowUtils::RenderFileOrReader(graph, videoPath_, true);
        }
        dsguard::Check(rc);

        if (!audioPath_.empty()) {
            RemoveAudioBranch(false);
            Ref<IBaseFilter> audioReader;
            DirectShowUtils::AddAsyncFileReader(graph, audioPath_, audioReader);
            rc = 1;
            Ref<IPin> output = DirectShowUtils::GetOutputPin(audioReader.Get(), 0);
            if (output) rc = graph->Render(output.Get());
            // A video path that the audio file brought with it is taken out again.
            Ref<dshow::IVideoWindow> fromMode;
            Ref<dshow::IVideoWindow> fromAudio;
            if (modeFilter) DirectShowUtils::FindDownstreamVideoWindow(graph, modeFilter.Get(), fromMode);
            DirectShowUtils::FindDownstreamVideoWindow(graph, audioReader.Get(), fromAudio);
            if (fromAudio && Identity(fromAudio.Get()) != Identity(fromMode.Get())) {
                Ref<IBaseFilter> window;
                if (com::Succeeded(dshow::QueryRef(fromAudio.Get(), dshow::kIidIBaseFilter, window)) &&
                    DirectShowUtils::IsFilterConnected(window.Get()))
                    DirectShowUtils::RemoveUpstreamChain(graph, window.Get(), nullptr, true);
            }
        }
        DirectShowUtils::RemoveUnconnectedFilters(graph);
        return rc;
    } catch (const com::_com_error& error) {
        return error.Error();
    }
}

void DirectShowDecoder::RemoveAudioBranch(bool removeFilters) {
    Ref<IBaseFilter> renderer;
    if (DirectShowUtils::FindBasicAudio(graph_.Get(), renderer) &&
        DirectShowUtils::IsFilterConnected(renderer.Get()))
        DirectShowUtils::RemoveUpstreamChain(graph_.Get(), renderer.Get(), nullptr, removeFilters);
}

int32_t DirectShowDecoder::OpenTimeline() {
    if (com::Failed(com::CoCreateInstance(dshow::kClsidAMTimeline, nullptr, com::kClsctxInprocServer,
                                          dshow::kIidIAMTimeline, timeline_.OutVoid())))
        return -1;
    Ref<dshow::IXml2Dex> reader;
    if (com::Failed(com::CoCreateInstance(dshow::kClsidXml2Dex, nullptr, com::kClsctxInprocServer,
                                          dshow::kIidIXml2Dex, reader.OutVoid())) ||
        com::Failed(reader->ReadXMLFile(timeline_.Get(), videoPath_.c_str())))
        return -1;
    int32_t count = 0;
    if (com::Failed(timeline_->GetGroupCount(&count))) return -1;
    for (int32_t group = 0; group < count; ++group) {
        dshow::MediaType type;
        if (com::Failed(timeline_->GetGroupMediaType(group, &type))) continue;
        // The timelines here carry no output rate of their own: the platform's default.
        const double rate = 30.0;
        TimelineGroupState* slot = nullptr;
        if (type.majorType == dshow::kMediaTypeVideo && !videoGroup_.present) slot = &videoGroup_;
        if (type.majorType == dshow::kMediaTypeAudio && !audioGroup_.present) slot = &audioGroup_;
        if (!slot) {
            dshow::FreeMediaType(type);
            continue;
        }
        slot->present = true;
        slot->index = group;
        slot->rate = rate;
        slot->type = type; // takes over the format block
        if (slot == &videoGroup_) {
            VideoStreamInfo video;
            bool made = false;
            ClassifyMediaType(type, &video, nullptr, true, &made, nullptr);
            if (made && video.width > videoWidth_) videoWidth_ = video.width;
            if (made && video.height > videoHeight_) videoHeight_ = video.height;
        }
    }
    timelineFrameRate_ = videoGroup_.present ? videoGroup_.rate : 0.0;
    if (audioGroup_.present && audioGroup_.rate > timelineFrameRate_) timelineFrameRate_ = audioGroup_.rate;

    if (com::Failed(com::CoCreateInstance(dshow::kClsidRenderEngine, nullptr, com::kClsctxInprocServer,
                                          dshow::kIidIRenderEngine, renderEngine_.OutVoid())) ||
        com::Failed(renderEngine_->SetTimelineObject(timeline_.Get())) ||
        com::Failed(renderEngine_->ConnectFrontEnd()) ||
        com::Failed(renderEngine_->GetFilterGraph(graph_.Out())) ||
        com::Failed(renderEngine_->RenderOutputPins()))
        return -1;
    return 0;
}

int32_t DirectShowDecoder::OpenStream(rt_stream* stream, const dshow::MediaType* type, int32_t mode) {
    return dsguard::Guarded([&]() -> int32_t {
        mode_ = mode;
        if (com::Failed(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                              dshow::kIidIGraphBuilder, graph_.OutVoid())))
            return -1;
        streamAccess_ = std::make_unique<DirectShowUtils::StreamWriter>(stream);
        const HRESULT rc = BuildStreamGraph(type);
        int32_t result = 0;
        if (rc == dshow::kVfwSPartialRender || rc == dshow::kVfwSAudioNotRendered ||
            rc == dshow::kVfwSVideoNotRendered) {
            result = 1;
        } else if (rc < 0) {
            Close();
            return -1;
        }
        Ref<dshow::IBasicAudio> audio;
        if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIBasicAudio, audio)))
            audio->put_Volume(0);
        DirectShowUtils::StretchOverlayAspect(graph_.Get());
        ComputeLength();
        DirectShowUtils::DumpGraph(graph_.Get(), u"C:\\Temp\\RTStreamGraph.grf");
        return result;
    });
}

HRESULT DirectShowDecoder::BuildStreamGraph(const dshow::MediaType* type) {
    try {
        dshow::IGraphBuilder* graph = graph_.Get();
        // Byte streams are program streams: the splitter that reads those best.
        PreferredDecoderSettings settings =
            DirectShowUtils::ByteStreamDecoderSettings(*GetPreferredDecoderSettings());
        DirectShowUtils::PreferredDecoderSet preferred;
        DirectShowUtils::AddPreferredDecoders(graph_, preferred, settings);
        Ref<IBaseFilter> splitter = preferred.GetSplitter();

        Ref<IBaseFilter> source;
        DirectShowUtils::AddRTStreamSource(graph, streamAccess_.get(), type, source);
        Ref<IBaseFilter> modeFilter;
        if (mode_ == 1) {
            DirectShowUtils::AddOverlayMixer(graph, 1, modeFilter);
        } else if (mode_ == 2 || mode_ == 3) {
            DirectShowUtils::AddSampleGrabber(graph, modeFilter);
            DirectShowUtils::SetGrabberVideoFormat(modeFilter.Get(), 0);
        }
        Ref<IBaseFilter> parser;
        if (com::Succeeded(com::CoCreateInstance(kClsidAc3Parser, nullptr, com::kClsctxInprocServer,
                                                 dshow::kIidIBaseFilter, parser.OutVoid())))
            dsguard::Check(graph->AddFilter(parser.Get(), u"AC3 Parser (S)"));

        if (!splitter) dsguard::Check(com::kEPointer);
        Ref<IPin> output;
        Ref<IPin> input;
        dsguard::Check(source->FindPin(u"Output", output.Out()));
        dsguard::Check(splitter->FindPin(u"Input", input.Out()));
        dsguard::Check(graph->Connect(output.Get(), input.Get()));

        Ref<IPin> ac3;
        if (splitter->FindPin(u"AC3", ac3.Out()) == com::kSOk && ac3) {
            Ref<IBaseFilter> decoder;
            if (settings.audioDecoder == DecoderChoice::Moradel) decoder = preferred.GetAudioDecoder();
            if (!decoder) {
                settings.audioDecoder = DecoderChoice::Moradel;
                DirectShowUtils::AddPreferredDecoders(graph_, preferred, settings);
                decoder = preferred.GetAudioDecoder();
            }
            if (decoder) {
                Ref<IPin> decoderInput = DirectShowUtils::GetInputPin(decoder.Get(), 0);
                if (decoderInput && com::Succeeded(graph->Connect(ac3.Get(), decoderInput.Get())))
                    DirectShowUtils::RenderUnconnectedOutputPins(graph, decoder.Get());
                else
                    decoder.Reset();
            }
            if (!decoder) {
                Ref<IBaseFilter> nullRenderer;
                DirectShowUtils::AddNullRenderer(graph, nullRenderer);
                Ref<IPin> nullInput = DirectShowUtils::GetInputPin(nullRenderer.Get(), 0);
                if (!nullInput) dsguard::Check(com::kEPointer);
                dsguard::Check(graph->Connect(ac3.Get(), nullInput.Get()));
            }
        }
        const HRESULT rc = DirectShowUtils::RenderUnconnectedOutputPins(graph, splitter.Get());
        DirectShowUtils::RemoveUnconnectedFilters(graph);
        return rc;
    } catch (const com::_com_error& error) {
        return error.Error();
    }
}

int32_t DirectShowDecoder::SplitToStreams(const char* path, rt_stream* audio, rt_stream* video,
                                          double* videoStart, double* videoLength, double* audioStart,
                                          double* audioLength, ProgressCallback progress,
                                          void* progressContext) {
    videoPath_ = WidePath(path);
    // Without a graph nothing was split: a failure, not the success the platform's code answered.
    if (com::Failed(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                          dshow::kIidIGraphBuilder, graph_.OutVoid())))
        return -1;
    DirectShowUtils::StreamWriter audioWriter(audio);
    DirectShowUtils::StreamWriter videoWriter(video);
    try {
        BuildSplitGraph(audio ? &audioWriter : nullptr, video ? &videoWriter : nullptr);
        const int64_t total = int64_t(FileSpec(path).GetSize());
        Ref<dshow::IMediaControl> control;
        Ref<dshow::IMediaEvent> events;
        dsguard::Check(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaControl, control));
        dsguard::Check(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaEvent, events));
        dsguard::Check(control->Run());
        for (;;) {
            int32_t code = 0;
            intptr_t first = 0;
            intptr_t second = 0;
            if (events->GetEvent(&code, &first, &second, 10) == com::kSOk) {
                events->FreeEventParams(code, first, second);
                if (code == dshow::kEcComplete) break;
                if (code == dshow::kStreamBufferEcReadFailure && first < 0) dsguard::Check(kSplitReadFailure);
            }
            const int64_t done = audioWriter.Position() + videoWriter.Position();
            const int32_t percent = total > 0 ? int32_t(done * 100 / total) : 0;
            if (progress && !progress(progressContext, percent, 100)) break;
        }
        if (progress) progress(progressContext, 100, 100);
        (void)control->Stop();
        ReadSinkTimes(videoStart, videoLength, audioStart, audioLength);
        Close();
        return 0;
    } catch (const com::_com_error& error) {
        Close();
        return error.Error();
    } catch (...) {
        Close();
        throw;
    }
}

void DirectShowDecoder::BuildSplitGraph(dshow::ByteStreamAccess* audio, dshow::ByteStreamAccess* video) {
    dshow::IGraphBuilder* graph = graph_.Get();
    Ref<IBaseFilter> source;
    dsguard::Check(com::CoCreateInstance(dshow::kClsidStreamBufferSource, nullptr, com::kClsctxInprocServer,
                                         dshow::kIidIBaseFilter, source.OutVoid()));
    Ref<dshow::IFileSourceFilter> loader;
    dsguard::Check(dshow::QueryRef(source.Get(), dshow::kIidIFileSourceFilter, loader));
    dsguard::Check(loader->Load(videoPath_.c_str(), nullptr));
    dsguard::Check(graph->AddFilter(source.Get(), u"DVR Source"));

    Ref<IPin> audioPin;
    Ref<IPin> videoPin;
    bool plainVideo = false;
    std::vector<Ref<IPin>> pins;
    dsguard::Check(dshow::ListPins(source.Get(), pins));
    for (Ref<IPin>& pin : pins) {
        Ref<dshow::IEnumMediaTypes> types;
        dshow::MediaType* type = nullptr;
        if (com::Failed(pin->EnumMediaTypes(types.Out())) || !types ||
            types->Next(1, &type, nullptr) != com::kSOk)
            continue;
        if (type->majorType == dshow::kMediaTypeVideo) {
            videoPin = pin;
            if (type->formatType == dshow::kFormatMpeg2Video) plainVideo = true;
        } else if (type->majorType == dshow::kMediaTypeAudio) {
            audioPin = pin;
        }
        dshow::DeleteMediaType(type);
    }
    if (!plainVideo) {
        // Tagged recordings go through the decrypter/detagger, one for each stream.
        Ref<IBaseFilter> audioTag;
        Ref<IBaseFilter> videoTag;
        for (auto [filter, name] :
             {std::pair{&audioTag, u"Encrypt/Tag"}, std::pair{&videoTag, u"Encrypt/Tag_0002"}}) {
            dsguard::Check(com::CoCreateInstance(dshow::kClsidDecryptTag, nullptr, com::kClsctxInprocServer,
                                                 dshow::kIidIBaseFilter, filter->OutVoid()));
            dsguard::Check(graph->AddFilter(filter->Get(), name));
        }
        dsguard::Check(graph->Connect(audioPin.Get(), DirectShowUtils::GetInputPin(audioTag.Get(), 0).Get()));
        dsguard::Check(graph->Connect(videoPin.Get(), DirectShowUtils::GetInputPin(videoTag.Get(), 0).Get()));
        audioPin = DirectShowUtils::GetOutputPin(audioTag.Get(), 0);
        videoPin = DirectShowUtils::GetOutputPin(videoTag.Get(), 0);
    }
    Ref<IBaseFilter> sinks[2];
    const char16_t* names[2] = {u"RTStreamSink Audio", u"RTStreamSink Video"};
    for (int i = 0; i < 2; ++i) {
        dsguard::Check(com::CoCreateInstance(dshow::kClsidRTStreamSink, nullptr, com::kClsctxInprocServer,
                                             dshow::kIidIBaseFilter, sinks[i].OutVoid()));
        dsguard::Check(graph->AddFilter(sinks[i].Get(), names[i]));
        Ref<dshow::IRTStreamSink> sink;
        dsguard::Check(dshow::QueryRef(sinks[i].Get(), dshow::kIidIRTStreamSink, sink));
        dsguard::Check(i == 0 ? sink->SetAudio() : sink->SetVideo());
        dsguard::Check(sink->SetStream(i == 0 ? audio : video));
    }
    dsguard::Check(graph->Connect(audioPin.Get(), DirectShowUtils::GetInputPin(sinks[0].Get(), 0).Get()));
    dsguard::Check(graph->Connect(videoPin.Get(), DirectShowUtils::GetInputPin(sinks[1].Get(), 0).Get()));
}

void DirectShowDecoder::ReadSinkTimes(double* videoStart, double* videoLength, double* audioStart,
                                      double* audioLength) {
    for (double* output : {videoStart, videoLength, audioStart, audioLength}) {
        if (output) *output = 0.0;
    }
    std::vector<Ref<IBaseFilter>> filters;
    dsguard::Check(dshow::ListFilters(graph_.Get(), filters));
    for (Ref<IBaseFilter>& filter : filters) {
        Ref<dshow::IRTStreamSink> sink;
        if (com::Failed(dshow::QueryRef(filter.Get(), dshow::kIidIRTStreamSink, sink))) continue;
        dshow::FilterInfo info;
        dsguard::Check(filter->QueryFilterInfo(&info));
        if (info.graph) info.graph->Release();
        double* start = nullptr;
        double* length = nullptr;
        if (info.name == u"RTStreamSink Audio") {
            start = audioStart;
            length = audioLength;
        } else if (info.name == u"RTStreamSink Video") {
            start = videoStart;
            length = videoLength;
        } else {
            dsguard::Check(kSplitUnknownSink);
        }
        int64_t first = 0;
        int64_t last = 0;
        dsguard::Check(sink->GetTimes(&first, &last));
        const double begin = double(first) * 1e-7;
        if (start) *start = begin;
        if (length) *length = double(last) * 1e-7 - begin;
    }
}

void DirectShowDecoder::CloseTimeline() {
    for (TimelineGroupState* group : {&videoGroup_, &audioGroup_}) {
        if (group->present) dshow::FreeMediaType(group->type);
        *group = TimelineGroupState{};
    }
    if (renderEngine_) graph_.Reset();
    renderEngine_.Reset();
    timeline_.Reset();
}

int32_t DirectShowDecoder::Close() {
    if (graph_) StopGraph(false);
    window_.reset();          // the window holds a reference to the graph
    overlayRenderer_.Reset(); // before the graph that holds it
    if (isTimeline_) CloseTimeline();
    graph_.Reset();
    streamAccess_.reset(); // after the graph: its filters read through it
    audioPath_.clear();    // a later Open must not bring this audio back
    isTimeline_ = false;
    lengthKnown_ = false;
    done_ = false;
    videoWidth_ = 0;
    videoHeight_ = 0;
    frameCount_ = 0;
    frameDuration_ = 0.0;
    duration_ = 0.0;
    return 0;
}
