// Helpers over the engine's video graphs: standard filters, finders, pins, surgery, dumps and the
// grabber callback.
#include "dvd/transcode/dshow/DirectShowUtils.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/PathText.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "outside/dshow/StreamFilters.h"
#include "outside/win32/Registry.h"

namespace DirectShowUtils {

using com::HRESULT;
using dshow::GUID;
using dshow::PinDirection;

namespace {

void Check(HRESULT result, const GUID& iid) {
    com::CheckResult(result, nullptr, iid);
}

void RequirePointer(const void* pointer) {
    if (!pointer) throw com::_com_error(com::kEPointer, nullptr, com::kIidIUnknown);
}

// Every filter of the graph, counted; a missing enumerator raises E_POINTER.
std::vector<Ref<IBaseFilter>> GraphFilters(IGraphBuilder* graph) {
    std::vector<Ref<IBaseFilter>> filters;
    Check(dshow::ListFilters(graph, filters), dshow::kIidIFilterGraph);
    return filters;
}

// Every pin of the filter, counted; a failing enumeration is raised as a COM error.
std::vector<Ref<IPin>> FilterPins(IBaseFilter* filter) {
    std::vector<Ref<IPin>> pins;
    Check(dshow::ListPins(filter, pins), dshow::kIidIBaseFilter);
    return pins;
}

PinDirection Direction(IPin* pin) {
    PinDirection direction = dshow::kPinInput;
    Check(pin->QueryDirection(&direction), dshow::kIidIPin);
    return direction;
}

Ref<IPin> PeerOf(IPin* pin) {
    Ref<IPin> peer;
    if (pin->ConnectedTo(peer.Out()) != com::kSOk) peer.Reset();
    return peer;
}

Ref<IBaseFilter> OwnerOf(IPin* pin) {
    dshow::PinInfo info;
    Check(pin->QueryPinInfo(&info), dshow::kIidIPin);
    Ref<IBaseFilter> owner;
    owner.Attach(info.filter);
    return owner;
}

// Whether the object answers the interface; E_NOINTERFACE is false, other failures are raised.
bool Exposes(com::IUnknown* object, const GUID& iid) {
    Ref<com::IUnknown> found;
    const HRESULT result = object->QueryInterface(iid, found.OutVoid());
    if (result == com::kENoInterface) return false;
    Check(result, iid);
    return found.Get() != nullptr;
}

bool FindExposing(IGraphBuilder* graph, const GUID& iid, Ref<IBaseFilter>& filter) {
    filter.Reset();
    for (Ref<IBaseFilter>& candidate : GraphFilters(graph)) {
        if (Exposes(candidate.Get(), iid)) {
            filter = candidate;
            return true;
        }
    }
    return false;
}

com::IUnknown* Identity(com::IUnknown* object) {
    Ref<com::IUnknown> identity;
    if (!object || com::Failed(object->QueryInterface(com::kIidIUnknown, identity.OutVoid()))) return nullptr;
    return identity.Get(); // compared only while the caller holds the object
}

// The index-th pin of that direction; a failing enumeration is raised with its HRESULT.
Ref<IPin> PinAt(IBaseFilter* filter, PinDirection wanted, int32_t index) {
    int32_t seen = 0;
    for (Ref<IPin>& pin : FilterPins(filter)) {
        if (Direction(pin.Get()) != wanted) continue;
        if (seen++ == index) return pin;
    }
    return {};
}

void AddStandardFilter(IGraphBuilder* graph, const GUID& clsid, const char16_t* name,
                       Ref<IBaseFilter>& filter) {
    filter.Reset();
    RequirePointer(graph);
    Check(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, dshow::kIidIBaseFilter,
                                filter.OutVoid()),
          dshow::kIidIBaseFilter);
    Check(graph->AddFilter(filter.Get(), name), dshow::kIidIFilterGraph);
}

} // namespace

void AddNullRenderer(IGraphBuilder* graph, Ref<IBaseFilter>& filter) {
    AddStandardFilter(graph, dshow::kClsidNullRenderer, u"Null Renderer (S)", filter);
}

void AddOverlayMixer(IGraphBuilder* graph, int32_t kind, Ref<IBaseFilter>& filter) {
    if (kind == 1)
        AddStandardFilter(graph, dshow::kClsidOverlayMixer, u"Overlay Mixer (S)", filter);
    else
        AddStandardFilter(graph, dshow::kClsidOverlayMixer2, u"Overlay Mixer 2 (S)", filter);
}

void AddSampleGrabber(IGraphBuilder* graph, Ref<IBaseFilter>& filter) {
    AddStandardFilter(graph, dshow::kClsidSampleGrabber, u"Sample Grabber (S)", filter);
}

void AddAsyncFileReader(IGraphBuilder* graph, const std::u16string& path, Ref<IBaseFilter>& filter) {
    filter.Reset();
    RequirePointer(graph);
    Check(com::CoCreateInstance(dshow::kClsidAsyncReader, nullptr, com::kClsctxInprocServer,
                                dshow::kIidIBaseFilter, filter.OutVoid()),
          dshow::kIidIBaseFilter);
    Ref<dshow::IFileSourceFilter> source;
    Check(dshow::QueryRef(filter.Get(), dshow::kIidIFileSourceFilter, source), dshow::kIidIFileSourceFilter);
    Check(source->Load(path.c_str(), nullptr), dshow::kIidIFileSourceFilter);
    Check(graph->AddFilter(filter.Get(), u"Async File Reader (S)"), dshow::kIidIFilterGraph);
}

void AddRTStreamSource(IGraphBuilder* graph, void* source, const dshow::MediaType* type,
                       Ref<IBaseFilter>& filter) {
    AddStandardFilter(graph, dshow::kClsidRTStreamSource, u"Tesmar RT Stream Source", filter);
    Ref<dshow::IRTStreamSource> control;
    Check(dshow::QueryRef(filter.Get(), dshow::kIidIRTStreamSource, control), dshow::kIidIRTStreamSource);
    dshow::MediaType stream;
    stream.majorType = dshow::kMediaTypeStream;
    stream.formatType = dshow::kFormatNone;
    Check(control->SetSource(source, type ? type : &stream), dshow::kIidIRTStreamSource);
}

dshow::HRESULT RenderFileOrReader(IGraphBuilder* graph, const std::u16string& path, bool wholeFallback) {
    const dshow::HRESULT rendered = graph->RenderFile(path.c_str(), nullptr);
    if (rendered != dshow::kVfwECannotLoadSourceFilter) return rendered;
    // No source for the file: its bytes through the async reader, if anything takes them.
    Ref<IBaseFilter> reader;
    AddAsyncFileReader(graph, path, reader);
    Ref<IPin> output = GetOutputPin(reader.Get(), 0);
    if (!output) return dshow::kVfwECannotLoadSourceFilter;
    const dshow::HRESULT fallback = graph->Render(output.Get());
    if (com::Failed(fallback) || (wholeFallback && fallback != com::kSOk))
        return dshow::kVfwECannotLoadSourceFilter;
    return wholeFallback ? com::kSOk : fallback;
}

bool FindSampleGrabber(IGraphBuilder* graph, Ref<IBaseFilter>& filter) {
    return FindExposing(graph, dshow::kIidISampleGrabber, filter);
}

bool FindFileSource(IGraphBuilder* graph, Ref<IBaseFilter>& filter) {
    return FindExposing(graph, dshow::kIidIFileSourceFilter, filter);
}

bool FindBasicAudio(IGraphBuilder* graph, Ref<IBaseFilter>& filter) {
    return FindExposing(graph, dshow::kIidIBasicAudio, filter);
}

bool FindVideoWindow(IGraphBuilder* graph, Ref<IBaseFilter>& filter) {
    return FindExposing(graph, dshow::kIidIVideoWindow, filter);
}

bool FindOverlayMixer(IGraphBuilder* graph, Ref<IBaseFilter>& filter) {
    filter.Reset();
    for (Ref<IBaseFilter>& candidate : GraphFilters(graph)) {
        for (Ref<IPin>& pin : FilterPins(candidate.Get())) {
            if (Direction(pin.Get()) == dshow::kPinInput && Exposes(pin.Get(), dshow::kIidIMixerPinConfig)) {
                filter = candidate;
                return true;
            }
        }
    }
    return false;
}

bool FindDownstreamVideoWindow(IGraphBuilder* graph, IBaseFilter* start, Ref<dshow::IVideoWindow>& window) {
    window.Reset();
    Ref<dshow::ICaptureGraphBuilder2> builder;
    Check(com::CoCreateInstance(dshow::kClsidCaptureGraphBuilder2, nullptr, com::kClsctxInprocServer,
                                dshow::kIidICaptureGraphBuilder2, builder.OutVoid()),
          dshow::kIidICaptureGraphBuilder2);
    Check(builder->SetFiltergraph(graph), dshow::kIidICaptureGraphBuilder2);
    const GUID lookDownstream{dshow::kLookDownstreamOnly, 0, 0, {}};
    Ref<dshow::IVideoWindow> found;
    if (com::Failed(builder->FindInterface(&lookDownstream, &dshow::kMediaTypeVideo, start,
                                           dshow::kIidIVideoWindow, found.OutVoid())))
        return false;
    window = found;
    return window.Get() != nullptr;
}

// A failing pin enumeration is raised as a COM error carrying its HRESULT, so that every caller
// that handles COM errors handles it too.
Ref<IPin> GetInputPin(IBaseFilter* filter, int32_t index) {
    return PinAt(filter, dshow::kPinInput, index);
}

Ref<IPin> GetOutputPin(IBaseFilter* filter, int32_t index) {
    return PinAt(filter, dshow::kPinOutput, index);
}

void GetFirstInputAndOutputPins(IBaseFilter* filter, Ref<IPin>& input, Ref<IPin>& output) {
    input.Reset();
    output.Reset();
    for (Ref<IPin>& pin : FilterPins(filter)) {
        if (Direction(pin.Get()) == dshow::kPinInput) {
            if (!input) input = pin;
        } else if (!output) {
            output = pin;
        }
        if (input && output) return;
    }
}

bool PinSupportsMediaType(IPin* pin, const dshow::Guid& majorType, const dshow::Guid& subtype) {
    if (majorType == dshow::kGuidNull && subtype == dshow::kGuidNull) return true;
    if (!pin) return false;
    Ref<dshow::IEnumMediaTypes> types;
    if (com::Failed(pin->EnumMediaTypes(types.Out())) || !types) return false;
    bool found = false;
    dshow::MediaType* type = nullptr;
    while (!found && types->Next(1, &type, nullptr) == com::kSOk) {
        found =
            (majorType == dshow::kGuidNull || type->majorType == dshow::kGuidNull ||
             type->majorType == majorType) &&
            (subtype == dshow::kGuidNull || type->subtype == dshow::kGuidNull || type->subtype == subtype);
        dshow::DeleteMediaType(type);
    }
    return found;
}

bool IsAudioPin(IPin* pin) {
    return PinSupportsMediaType(pin, dshow::kMediaTypeAudio, dshow::kGuidNull);
}

bool IsFilterConnected(IBaseFilter* filter) {
    if (!filter) return false;
    for (Ref<IPin>& pin : FilterPins(filter)) {
        if (PeerOf(pin.Get())) return true;
    }
    return false;
}

void DisconnectFilterPins(IGraphBuilder* graph, IBaseFilter* filter) {
    RequirePointer(graph);
    for (Ref<IPin>& pin : FilterPins(filter)) {
        Ref<IPin> peer = PeerOf(pin.Get());
        if (!peer) continue;
        graph->Disconnect(pin.Get());
        graph->Disconnect(peer.Get());
    }
}

void RemoveUnconnectedFilters(IGraphBuilder* graph) {
    RequirePointer(graph);
    Ref<dshow::IEnumFilters> list;
    Check(graph->EnumFilters(list.Out()), dshow::kIidIFilterGraph);
    RequirePointer(list.Get());
    for (;;) {
        IBaseFilter* filter = nullptr;
        const HRESULT result = list->Next(1, &filter, nullptr);
        if (result == dshow::kVfwEEnumOutOfSync) {
            list->Reset();
            continue;
        }
        if (result != com::kSOk) return;
        Ref<IBaseFilter> held;
        held.Attach(filter);
        if (!IsFilterConnected(held.Get())) graph->RemoveFilter(held.Get());
    }
}

HRESULT RenderUnconnectedOutputPins(IGraphBuilder* graph, IBaseFilter* filter) {
    RequirePointer(graph);
    RequirePointer(filter);
    Ref<dshow::IEnumPins> list;
    HRESULT result = filter->EnumPins(list.Out());
    if (com::Failed(result) || !list) return com::Failed(result) ? result : com::kEPointer;
    IPin* pin = nullptr;
    while ((result = list->Next(1, &pin, nullptr)) == com::kSOk) {
        Ref<IPin> held;
        held.Attach(pin);
        Ref<IPin> peer;
        if (held->ConnectedTo(peer.Out()) != dshow::kVfwENotConnected) continue;
        if (Direction(held.Get()) != dshow::kPinOutput) continue;
        const HRESULT rendered = graph->Render(held.Get());
        if (com::Failed(rendered)) return rendered;
    }
    return result;
}

void RemoveUpstreamChain(IGraphBuilder* graph, IBaseFilter* filter, IPin* fromPin, bool removeFilters) {
    if (!graph || !filter) return;
    // One frame per filter on the walk; a frame goes through its filter's pins, descending into the
    // filter feeding each input before cutting that input's link.
    struct Frame {
        Ref<IBaseFilter> filter;
        std::vector<Ref<IPin>> pins;
        size_t next = 0;
        Ref<IPin> pending;     // the pin whose upstream chain is being removed
        Ref<IPin> pendingPeer; // and the output feeding it
    };
    // Whether the filter feeds a pin other than from (and so stays).
    auto feedsOtherBranch = [](IBaseFilter* current, IPin* from, std::vector<Ref<IPin>>& pins) {
        com::IUnknown* fromIdentity = Identity(from);
        for (Ref<IPin>& pin : pins) {
            if (Direction(pin.Get()) != dshow::kPinOutput) continue;
            Ref<IPin> peer = PeerOf(pin.Get());
            if (peer && Identity(peer.Get()) != fromIdentity) return true;
        }
        (void)current;
        return false;
    };
    try {
        std::vector<Frame> stack;
        auto enter = [&](IBaseFilter* current, IPin* from) {
            std::vector<Ref<IPin>> pins = FilterPins(current);
            if (feedsOtherBranch(current, from, pins)) return;
            Frame frame;
            frame.filter = Ref<IBaseFilter>(current);
            frame.pins = std::move(pins);
            stack.push_back(std::move(frame));
        };
        enter(filter, fromPin);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.pending) {
                // The chain above this input is gone: cut the link and drop the filter.
                graph->Disconnect(frame.pending.Get());
                graph->Disconnect(frame.pendingPeer.Get());
                if (removeFilters) graph->RemoveFilter(frame.filter.Get());
                frame.pending.Reset();
                frame.pendingPeer.Reset();
            }
            if (frame.next >= frame.pins.size()) {
                stack.pop_back();
                continue;
            }
            Ref<IPin> pin = frame.pins[frame.next++];
            Ref<IPin> peer = PeerOf(pin.Get());
            if (!peer || Direction(peer.Get()) != dshow::kPinOutput) continue;
            frame.pending = pin;
            frame.pendingPeer = peer;
            Ref<IBaseFilter> upstream = OwnerOf(peer.Get());
            enter(upstream.Get(), pin.Get()); // may move frames: frame is not used after this
        }
    } catch (const com::_com_error&) {
        // A failing query ends the walk.
    }
}

bool RemoveOverlayMixer(IGraphBuilder* graph) {
    Ref<IBaseFilter> mixer;
    if (!FindOverlayMixer(graph, mixer)) return true;
    if (!IsFilterConnected(mixer.Get())) {
        graph->RemoveFilter(mixer.Get());
        return true;
    }
    Ref<IPin> input;
    Ref<IPin> output;
    GetFirstInputAndOutputPins(mixer.Get(), input, output);
    RequirePointer(input.Get());
    RequirePointer(output.Get());
    Ref<IPin> upstream = PeerOf(input.Get());
    Ref<IPin> downstream = PeerOf(output.Get());
    DisconnectFilterPins(graph, mixer.Get());
    graph->RemoveFilter(mixer.Get());
    if (upstream && downstream) {
        if (com::Failed(upstream->Connect(downstream.Get(), nullptr)))
            Check(graph->Connect(upstream.Get(), downstream.Get()), dshow::kIidIGraphBuilder);
    }
    Ref<IBaseFilter> left;
    return !FindOverlayMixer(graph, left);
}

void InsertFilterBeforeVideoRenderer(IGraphBuilder* graph, IBaseFilter* filter) {
    RequirePointer(graph);
    RequirePointer(filter);
    Ref<IBaseFilter> window;
    if (IsFilterConnected(filter) || !FindVideoWindow(graph, window)) return;
    Ref<IPin> upstream;
    Ref<IPin> downstream;
    Ref<IBaseFilter> mixer;
    const bool haveMixer = FindOverlayMixer(graph, mixer) && IsFilterConnected(mixer.Get());
    if (haveMixer) {
        Ref<IPin> mixerInput;
        Ref<IPin> mixerOutput;
        GetFirstInputAndOutputPins(mixer.Get(), mixerInput, mixerOutput);
        RequirePointer(mixerInput.Get());
        RequirePointer(mixerOutput.Get());
        upstream = PeerOf(mixerInput.Get());
        downstream = PeerOf(mixerOutput.Get());
    } else {
        downstream = GetInputPin(window.Get(), 0);
        RequirePointer(downstream.Get());
        upstream = PeerOf(downstream.Get());
        graph->Disconnect(downstream.Get());
        if (upstream) graph->Disconnect(upstream.Get());
    }
    if (mixer) {
        DisconnectFilterPins(graph, mixer.Get());
        graph->RemoveFilter(mixer.Get());
    }
    RequirePointer(upstream.Get());
    RequirePointer(downstream.Get());
    Ref<IPin> filterInput;
    Ref<IPin> filterOutput;
    GetFirstInputAndOutputPins(filter, filterInput, filterOutput);
    RequirePointer(filterInput.Get());
    RequirePointer(filterOutput.Get());
    if (com::Succeeded(graph->Connect(upstream.Get(), filterInput.Get()))) {
        if (com::Succeeded(graph->Connect(filterOutput.Get(), downstream.Get()))) return;
        graph->Disconnect(upstream.Get());
        graph->Disconnect(filterInput.Get());
    }
    Check(graph->Connect(upstream.Get(), downstream.Get()), dshow::kIidIGraphBuilder);
}

void SetGrabberVideoFormat(IBaseFilter* filter, int32_t bitsPerPixel) {
    RequirePointer(filter);
    dshow::MediaType type;
    type.majorType = dshow::kMediaTypeVideo;
    type.formatType = dshow::kFormatVideoInfo;
    int32_t bits = bitsPerPixel;
    if (bits == 0) bits = int32_t(dshow::GetDisplayBitsPerPixel()); // 0: the query failed
    type.subtype = bits == 16   ? dshow::kSubtypeRGB565
                   : bits == 32 ? dshow::kSubtypeRGB32
                                : dshow::kSubtypeRGB24;
    Ref<dshow::ISampleGrabber> grabber;
    Check(dshow::QueryRef(filter, dshow::kIidISampleGrabber, grabber), dshow::kIidISampleGrabber);
    Check(grabber->SetMediaType(&type), dshow::kIidISampleGrabber);
}

void StretchOverlayAspect(IGraphBuilder* graph) {
    Ref<IBaseFilter> mixer;
    if (!FindOverlayMixer(graph, mixer)) return;
    Ref<IPin> input = GetInputPin(mixer.Get(), 0);
    RequirePointer(input.Get());
    Ref<dshow::IMixerPinConfig> config;
    Check(dshow::QueryRef(input.Get(), dshow::kIidIMixerPinConfig, config), dshow::kIidIMixerPinConfig);
    Check(config->SetAspectRatioMode(0), dshow::kIidIMixerPinConfig);
}

dshow::HRESULT FindVideoConnection(IBaseFilter* start, dshow::MediaType& type) {
    if (!start) return com::kEPointer;
    std::vector<Ref<IBaseFilter>> walk{Ref<IBaseFilter>(start)};
    for (size_t at = 0; at < walk.size() && walk.size() < 64; ++at) {
        std::vector<Ref<IPin>> pins;
        const dshow::HRESULT listed = dshow::ListPins(walk[at].Get(), pins);
        if (com::Failed(listed)) return listed;
        for (Ref<IPin>& pin : pins) {
            dshow::PinDirection direction = dshow::kPinInput;
            pin->QueryDirection(&direction);
            Ref<IPin> peer;
            if (direction != dshow::kPinOutput || pin->ConnectedTo(peer.Out()) != com::kSOk) continue;
            if (com::Succeeded(pin->ConnectionMediaType(&type)) && type.majorType == dshow::kMediaTypeVideo)
                return com::kSOk;
            dshow::FreeMediaType(type);
            dshow::PinInfo info;
            if (com::Failed(peer->QueryPinInfo(&info))) continue;
            Ref<IBaseFilter> next;
            next.Attach(info.filter);
            walk.push_back(next);
        }
    }
    return com::kSFalse;
}

bool IsWindowsMediaFile(const std::u16string& path) {
    if (path.empty()) return false;
    Ref<dshow::IWMMetadataEditor> editor;
    if (com::Failed(dshow::WMCreateEditor(editor.Out())) || !editor) return false;
    const bool opened = com::Succeeded(editor->Open(path.c_str()));
    if (opened) editor->Close();
    return opened;
}

void DumpGraph(IGraphBuilder* graph, const std::u16string& fileName) {
    uint32_t dump = 0;
    if (!ReadRegistryDword("SOFTWARE\\Tesmar\\Testing", win32::kHKeyLocalMachine, "DumpGraphs", dump) ||
        dump == 0)
        return;
    const std::u16string path = ReplaceExtensionW(fileName, u"grf", true);
    Ref<dshow::IXml2Dex> writer;
    if (com::Failed(com::CoCreateInstance(dshow::kClsidXml2Dex, nullptr, com::kClsctxInprocServer,
                                          dshow::kIidIXml2Dex, writer.OutVoid())) ||
        !writer)
        return;
    if (com::Succeeded(writer->WriteGrfFile(graph, path.c_str()))) return;
    const std::u16string fallback = u"C:\\TEMP\\" + GetFileNameTruncatedW(path, 256);
    (void)writer->WriteGrfFile(graph, fallback.c_str());
}

HRESULT DSGrabberCallBack::QueryInterface(const GUID& iid, void** object) {
    if (!object) return com::kEPointer;
    *object = nullptr;
    if (iid != com::kIidIUnknown && iid != dshow::kIidISampleGrabberCB) return com::kENoInterface;
    *object = static_cast<dshow::ISampleGrabberCB*>(this);
    return com::kSOk;
}

HRESULT DSGrabberCallBack::SampleCB(double sampleTime, dshow::MediaSample* sample) {
    if (callback_ && sample) {
        uint8_t* buffer = nullptr;
        const int32_t size = sample->GetSize();
        sample->GetPointer(&buffer);
        callback_(user_, sampleTime, buffer, size);
    }
    return com::kSOk;
}

HRESULT DSGrabberCallBack::BufferCB(double sampleTime, uint8_t* buffer, int32_t length) {
    if (callback_) callback_(user_, sampleTime, buffer, length);
    return com::kSOk;
}

} // namespace DirectShowUtils
