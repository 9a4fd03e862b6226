// Rosvane's writing: the graph of one export, the shared push source of 24-bit frames connected
// directly to the system's DV Video Encoder and the encoder to the AVI multiplexer and file writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/exporters/rosvane/RosvaneExporter.h"
#include "media/exporters/zpi/PushGraph.h"

namespace rosvane {

class DvExportGraph {
public:
    DvExportGraph(zpi::ZPIExporterModule& module, const zpi::ZPIOutputDesc& desc, const DvSettings& settings,
                  int32_t dvFormat, zpi::StatusCallback status, void* user);
    ~DvExportGraph();
    DvExportGraph(const DvExportGraph&) = delete;
    DvExportGraph& operator=(const DvExportGraph&) = delete;

    // Builds, connects and runs the graph and waits until its event thread has ended; 0, or 2 when
    // the graph could not be built, connected or started.
    int32_t Run(const zpi::ZPIExportRequest& request);
    // Stops the graph and releases every part; 0, or 2 when it would not stop.
    int32_t TearDown();
    // The names of the graph's filters in the order they were added (none after TearDown), for
    // diagnostics.
    std::vector<std::u16string> FilterNames() const { return core_.FilterNames(); }

private:
    zpi::ZPIOutputDesc desc_;
    DvSettings settings_;
    int32_t dvFormat_;
    zpi::PushGraph core_;
    dshow::Ref<dshow::IBaseFilter> encoder_;
};

} // namespace rosvane
