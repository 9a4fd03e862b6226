// Rosvane's export graph.
#include "media/exporters/rosvane/DvExportGraph.h"

#include "outside/dshow/DvEncoder.h"
#include "outside/dshow/MediaSubtypes.h"

namespace rosvane {

namespace {

// The filter's first pin of the direction that is not connected yet, with a reference; none when
// every such pin is connected.
dshow::Ref<dshow::IPin> FirstUnconnectedPin(dshow::IBaseFilter* filter, dshow::PinDirection direction) {
    dshow::Ref<dshow::IPin> found;
    dshow::Ref<dshow::IEnumPins> pins;
    if (filter == nullptr || com::Failed(filter->EnumPins(pins.Out())) || !pins) return found;
    dshow::IPin* each = nullptr;
    // Next hands over one reference for each pin; it is released at the end of the turn unless
    // found has taken a share. The first match ends the loop.
    while (!found && pins->Next(1, &each, nullptr) == com::kSOk) {
        dshow::Ref<dshow::IPin> pin;
        pin.Attach(each);
        dshow::PinDirection side = dshow::kPinInput;
        dshow::Ref<dshow::IPin> peer;
        // ConnectedTo gives kSOk only for a connected pin, so another answer marks the pin as
        // free. peer is there to release the reference a connected pin returns.
        if (com::Succeeded(pin->QueryDirection(&side)) && side == direction &&
            pin->ConnectedTo(peer.Out()) != com::kSOk)
            found = pin;
    }
    return found;
}

} // namespace

DvExportGraph::DvExportGraph(zpi::ZPIExporterModule& module, const zpi::ZPIOutputDesc& desc,
                             const DvSettings& settings, int32_t dvFormat, zpi::StatusCallback status,
                             void* user)
    : desc_(desc), settings_(settings), dvFormat_(dvFormat),
      core_(module, status, user, kTextWritingFailed, settings_.fileName) {}

DvExportGraph::~DvExportGraph() {
    (void)TearDown();
}

int32_t DvExportGraph::Run(const zpi::ZPIExportRequest& request) {
    using namespace dshow;
    // CreateOutput has to come first, because the graph and multiplexer used below come from the
    // output it makes.
    if (!core_.CreateOutput(settings_.fileName) || !core_.AddSource(desc_, 24, request))
        return zpi::kZpiFailed;
    IBaseFilter* mux = core_.Mux();
    Ref<IConfigAviMux> config;
    if (com::Succeeded(mux->QueryInterface(kIidIConfigAviMux, config.OutVoid())))
        config->SetOutputCompatibilityIndex(1);
    // Both multiplexer options are best effort, and the export continues without them. Only one
    // stream is connected below, so there is nothing to interleave it with.
    Ref<IConfigInterleaving> interleaving;
    if (com::Succeeded(mux->QueryInterface(kIidIConfigInterleaving, interleaving.OutVoid())))
        interleaving->put_Mode(kInterleaveNone);

    // The encoder takes the chosen DV video format as DVSD at full resolution.
    Ref<IDVEnc> settings;
    // The format is set before any pin is connected, so that the connections below are negotiated
    // with it. An encoder that refuses the format ends the run.
    if (com::Failed(com::CoCreateInstance(kClsidDvVideoEnc, nullptr, com::kClsctxInprocServer,
                                          kIidIBaseFilter, encoder_.OutVoid())) ||
        com::Failed(encoder_->QueryInterface(kIidIDVEnc, settings.OutVoid())) ||
        com::Failed(settings->put_IFormatResolution(dvFormat_, kDvEncDvsd, kDvEncFullResolution, 0, nullptr)))
        return zpi::kZpiFailed;
    // The range is set explicitly for both on and off, so the result does not rest on the
    // encoder's own default. Once support is flagged, failing to set it ends the run, unlike the
    // multiplexer options above.
    if (settings_.rgb219Supported != 0) {
        Ref<IDVRGB219> rgb219;
        if (com::Failed(encoder_->QueryInterface(kIidIDVRGB219, rgb219.OutVoid())) ||
            com::Failed(rgb219->SetRGB219(settings_.rgb219On != 0 ? 1 : 0)))
            return zpi::kZpiFailed;
    }
    IGraphBuilder* graph = core_.Graph();
    if (com::Failed(graph->AddFilter(encoder_.Get(), u"DV Video Encoder"))) return zpi::kZpiFailed;

    // Source to encoder to multiplexer, without filters between them.
    Ref<IPin> sourceOut = FirstUnconnectedPin(core_.Source(), kPinOutput);
    Ref<IPin> encoderIn = FirstUnconnectedPin(encoder_.Get(), kPinInput);
    // ConnectDirect inserts no converter, so the encoder has to accept the source's 24-bit frames
    // as they are.
    if (!sourceOut || !encoderIn ||
        com::Failed(graph->ConnectDirect(sourceOut.Get(), encoderIn.Get(), nullptr)))
        return zpi::kZpiFailed;
    // The input side is connected first because the encoder's output type depends on what its
    // input receives.
    Ref<IPin> encoderOut = FirstUnconnectedPin(encoder_.Get(), kPinOutput);
    Ref<IPin> muxIn = FirstUnconnectedPin(mux, kPinInput);
    if (!encoderOut || !muxIn || com::Failed(graph->ConnectDirect(encoderOut.Get(), muxIn.Get(), nullptr)))
        return zpi::kZpiFailed;
    // No watchdog: the export waits for the graph to complete, fail or be cancelled.
    return core_.Start(0) ? zpi::kZpiOk : zpi::kZpiFailed;
}

int32_t DvExportGraph::TearDown() {
    // The core stops the graph before the encoder is let go. When it will not stop, encoder_ stays
    // held and the call can be repeated.
    const int32_t stopped = core_.TearDown();
    if (stopped != zpi::kZpiOk) return stopped;
    encoder_.Reset();
    return zpi::kZpiOk;
}

} // namespace rosvane
