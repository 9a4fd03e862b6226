// Opalen's export graph.
#include "media/exporters/opalen/ExportGraph.h"

#include <cstring>

#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/VideoCompressors.h"

namespace opalen {

// Builds, runs and takes down the filter graph of one AVI export on top of a shared graph core.
// Run keeps a fixed order: core_ makes the output and the source, the compressor and colour
// converter join the graph if the codec needs them, the builder connects the stream, the
// compressor's output format is adjusted, and only then does core_ start. A required step that
// fails returns at once and leaves the partly built graph to TearDown, which the destructor also
// calls.
ExportGraph::ExportGraph(zpi::ZPIExporterModule& module, const zpi::ZPIOutputDesc& desc,
                         const AviSettings& settings, StatusCallback status, void* user)
    : module_(module), desc_(desc), settings_(settings),
      core_(module, status, user, kTextWritingFailed, nullptr) {}

ExportGraph::~ExportGraph() {
    (void)TearDown();
}

int32_t ExportGraph::Run(const zpi::ZPIExportRequest& request) {
    using namespace dshow;
    using zpi::PushVideoSource;
    // The builder makes the graph, the multiplexer and the file writer for the AVI file.
    if (!core_.CreateOutput(settings_.fileName)) return zpi::kZpiFailed;
    const bool uncompressed = settings_.codec == kCodecUncompressed;
    // A compressor's code without the compressor made for it cannot be written.
    if (!uncompressed && !settings_.compressor) return zpi::kZpiFailed;
    // A compressor is fed 24-bit frames; uncompressed output carries 32 bits a pixel.
    if (!core_.AddSource(desc_, uncompressed ? 32 : 24, request)) return zpi::kZpiFailed;
    IGraphBuilder* graph = core_.Graph();
    Ref<IConfigAviMux> config;
    // The compatibility index is optional: the export goes on when the multiplexer lacks this
    // interface.
    if (com::Succeeded(core_.Mux()->QueryInterface(kIidIConfigAviMux, config.OutVoid())))
        config->SetOutputCompatibilityIndex(1);
    if (!uncompressed) {
        compressor_ = settings_.compressor;
        if (com::Failed(graph->AddFilter(compressor_.Get(), u"Video Compressor"))) return zpi::kZpiFailed;
        // The converter is there for the builder to use between source and compressor. Failing to
        // make it is not an error yet; RenderStream decides whether the stream connects.
        if (com::Succeeded(com::CoCreateInstance(kClsidColorSpaceConverter, nullptr, com::kClsctxInprocServer,
                                                 kIidIBaseFilter, converter_.OutVoid())))
            graph->AddFilter(converter_.Get(), u"Color Converter");
    }
    PushVideoSource* source = core_.Source();
    // For uncompressed output compressor_ is null, which tells the builder to connect without a
    // compression filter.
    if (source->GetPinCount() != 1 ||
        com::Failed(core_.Builder()->RenderStream(
            nullptr, &kMediaTypeVideo, static_cast<IBaseFilter*>(source), compressor_.Get(), core_.Mux()))) {
        module_.Error(kTextFrameSize);
        return zpi::kZpiFailed;
    }
    if (compressor_) {
        // The compressor's output gets the picture's size and frame time.
        Ref<IAMStreamConfig> stream;
        MediaType* format = nullptr;
        bool configured = false;
        if (com::Succeeded(core_.Builder()->FindInterface(nullptr, nullptr, compressor_.Get(),
                                                          kIidIAMStreamConfig, stream.OutVoid())) &&
            stream && com::Succeeded(stream->GetFormat(&format)) && format != nullptr) {
            if (format->formatType == kFormatVideoInfo && format->format != nullptr &&
                format->formatSize >= sizeof(VideoInfoHeader)) {
                VideoInfoHeader info;
                // The header is copied out, changed in three fields and copied back, so the rest
                // of the compressor's format block is kept.
                std::memcpy(&info, format->format, sizeof info);
                info.header.width = desc_.width;
                info.header.height = desc_.height;
                info.averageTimePerFrame = zpi::FrameTime(desc_);
                std::memcpy(format->format, &info, sizeof info);
                configured = com::Succeeded(stream->SetFormat(format));
            }
            DeleteMediaType(format);
        }
        if (!configured) {
            module_.Error(kTextCodecFailed, settings_.fileName);
            return zpi::kZpiFailed;
        }
    }

    return core_.Start(kWatchdogMs) ? zpi::kZpiOk : zpi::kZpiFailed;
}

int32_t ExportGraph::TearDown() {
    const int32_t stopped = core_.TearDown();
    // A graph that would not stop may still be using its filters, so their references stay held
    // and the call can be repeated.
    if (stopped != zpi::kZpiOk) return stopped;
    converter_.Reset();
    compressor_.Reset();
    return zpi::kZpiOk;
}

} // namespace opalen
