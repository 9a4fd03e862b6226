// Stateless helpers over the engine's video graphs: the standard filters under fixed names, finding
// filters and pins by what they expose, graph surgery around renderers and overlay mixers, the
// sample grabber's format, the Windows Media file test, graph dumps, and the grabber callback object.
// Failed platform calls are raised as com::_com_error carrying the HRESULT.
#pragma once

#include <cstdint>
#include <string>

#include "outside/dshow/Graph.h"

namespace DirectShowUtils {

using dshow::IBaseFilter;
using dshow::IGraphBuilder;
using dshow::IPin;
using dshow::Ref;

// Each releases what filter held, creates the filter and adds it to the graph under its fixed name
// ("Null Renderer (S)", "Overlay Mixer (S)" for kind 1 else "Overlay Mixer 2 (S)", "Sample Grabber
// (S)", "Async File Reader (S)"); the reader first loads path (no media type).
void AddNullRenderer(IGraphBuilder* graph, Ref<IBaseFilter>& filter);
void AddOverlayMixer(IGraphBuilder* graph, int32_t kind, Ref<IBaseFilter>& filter);
void AddSampleGrabber(IGraphBuilder* graph, Ref<IBaseFilter>& filter);
void AddAsyncFileReader(IGraphBuilder* graph, const std::u16string& path, Ref<IBaseFilter>& filter);
// The engine maker's stream source as "Tesmar RT Stream Source", given source (the caller's handle,
// passed on unchanged) and type; without a type, a byte stream of no particular kind.
void AddRTStreamSource(IGraphBuilder* graph, void* source, const dshow::MediaType* type,
                       Ref<IBaseFilter>& filter);

// RenderFile of the path; when no source filter takes the file (VFW_E_CANNOT_LOAD_SOURCE_FILTER),
// its bytes go through an async file reader whose first output is rendered, and a reader without
// an output or a failed render (with wholeFallback, any render short of S_OK) answers
// VFW_E_CANNOT_LOAD_SOURCE_FILTER. Otherwise RenderFile's own answer (the fallback's success is
// S_OK, or the render's answer without wholeFallback). Raises only when the reader cannot be made.
dshow::HRESULT RenderFileOrReader(IGraphBuilder* graph, const std::u16string& path, bool wholeFallback);

// The first filter of the graph exposing the interface; out emptied first, set only when found.
bool FindSampleGrabber(IGraphBuilder* graph, Ref<IBaseFilter>& filter);
bool FindFileSource(IGraphBuilder* graph, Ref<IBaseFilter>& filter);
bool FindBasicAudio(IGraphBuilder* graph, Ref<IBaseFilter>& filter);
bool FindVideoWindow(IGraphBuilder* graph, Ref<IBaseFilter>& filter);
// The first filter one of whose input pins exposes the mixer pin configuration.
bool FindOverlayMixer(IGraphBuilder* graph, Ref<IBaseFilter>& filter);
// The video window on the video path downstream of start.
bool FindDownstreamVideoWindow(IGraphBuilder* graph, IBaseFilter* start, Ref<dshow::IVideoWindow>& window);

// The index-th pin (from 0) of that direction, or empty.
Ref<IPin> GetInputPin(IBaseFilter* filter, int32_t index);
Ref<IPin> GetOutputPin(IBaseFilter* filter, int32_t index);
void GetFirstInputAndOutputPins(IBaseFilter* filter, Ref<IPin>& input, Ref<IPin>& output);
// True at once for two null types; else when one of the pin's proposed types matches, a null
// type standing for any value. Any failure answers false.
bool PinSupportsMediaType(IPin* pin, const dshow::Guid& majorType, const dshow::Guid& subtype);
bool IsAudioPin(IPin* pin);
bool IsFilterConnected(IBaseFilter* filter);

void DisconnectFilterPins(IGraphBuilder* graph, IBaseFilter* filter);
// Restarts the enumeration whenever it falls out of step with the graph.
void RemoveUnconnectedFilters(IGraphBuilder* graph);
// Renders every unconnected output pin; the first failure, else the enumeration's last result.
dshow::HRESULT RenderUnconnectedOutputPins(IGraphBuilder* graph, IBaseFilter* filter);
// Removes the chain feeding filter, stopping at any filter that also feeds another branch than
// the one through fromPin. The walk is iterative; a failed query ends it silently.
void RemoveUpstreamChain(IGraphBuilder* graph, IBaseFilter* filter, IPin* fromPin, bool removeFilters);
// Takes the overlay mixer out and joins what it linked; true when no mixer is left.
bool RemoveOverlayMixer(IGraphBuilder* graph);
// Puts filter between the video renderer and what feeds it (or the mixer's upstream); restores the
// old link when that fails.
void InsertFilterBeforeVideoRenderer(IGraphBuilder* graph, IBaseFilter* filter);
// RGB565 for 16, RGB32 for 32, RGB24 for another non-zero value; 0 asks the display mode.
void SetGrabberVideoFormat(IBaseFilter* filter, int32_t bitsPerPixel);
// Stretched aspect on the overlay mixer's first input; nothing without a mixer.
void StretchOverlayAspect(IGraphBuilder* graph);

// Downstream from start along connected output pins to the first connection carrying video: S_OK
// with its media type in type (the caller frees it), S_FALSE when none, or the failure of listing
// a filter's pins.
dshow::HRESULT FindVideoConnection(IBaseFilter* start, dshow::MediaType& type);

bool IsWindowsMediaFile(const std::u16string& path);

// With "DumpGraphs" set under HKEY_LOCAL_MACHINE\SOFTWARE\Tesmar\Testing, writes the graph to the
// file name with the extension "grf", else into "C:\TEMP\". Failures of writing are ignored.
void DumpGraph(IGraphBuilder* graph, const std::u16string& fileName);

// The sample grabber's callback on a plain function. Never deleted through Release; its owner
// keeps it alive while a grabber may call it. Callbacks run on the graph's streaming thread.
class DSGrabberCallBack : public dshow::ISampleGrabberCB {
public:
    // (user, sample time in seconds, buffer, buffer length in bytes)
    using Callback = void (*)(void* user, double sampleTime, uint8_t* buffer, int32_t length);

    DSGrabberCallBack() = default;
    virtual ~DSGrabberCallBack() = default;

    void SetCallback(Callback callback, void* user) {
        callback_ = callback;
        user_ = user;
    }

    dshow::HRESULT QueryInterface(const dshow::GUID& iid, void** object) override;
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    // Passes the sample's buffer size (not its data length).
    dshow::HRESULT SampleCB(double sampleTime, dshow::MediaSample* sample) override;
    dshow::HRESULT BufferCB(double sampleTime, uint8_t* buffer, int32_t length) override;

private:
    Callback callback_ = nullptr;
    void* user_ = nullptr;
};

} // namespace DirectShowUtils
