// Opalen's writing: the graph of one export (the shared push source, the compressor, AVI multiplexer
// and file writer) with the watchdog that ends an export no frame was asked for within its time-out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/exporters/opalen/OpalenExporter.h"
#include "media/exporters/zpi/PushGraph.h"

namespace opalen {

using zpi::kStatusCancelled;
using zpi::kStatusFailed;
using zpi::kStatusTimedOut;
using zpi::StatusCallback;

// The graph of one export, built and torn down on the call's thread.
class ExportGraph {
public:
    ExportGraph(zpi::ZPIExporterModule& module, const zpi::ZPIOutputDesc& desc, const AviSettings& settings,
                StatusCallback status, void* user);
    ~ExportGraph();
    ExportGraph(const ExportGraph&) = delete;
    ExportGraph& operator=(const ExportGraph&) = delete;

    // Builds and runs the graph and waits until its event thread has ended; 0, or 2 when the graph
    // could not be built or started.
    int32_t Run(const zpi::ZPIExportRequest& request);
    // Stops the graph and releases every part; 0, or 2 when it would not stop.
    int32_t TearDown();
    bool TimedOut() const { return core_.TimedOut(); }
    // The names of the graph's filters, in the order they were added (none before Run or after
    // TearDown), for diagnostics.
    std::vector<std::u16string> FilterNames() const { return core_.FilterNames(); }

private:
    zpi::ZPIExporterModule& module_;
    zpi::ZPIOutputDesc desc_;
    AviSettings settings_;
    zpi::PushGraph core_;
    dshow::Ref<dshow::IBaseFilter> compressor_;
    dshow::Ref<dshow::IBaseFilter> converter_;
};

} // namespace opalen
