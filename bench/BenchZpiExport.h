// One export of a second-interface exporter object as its host drives it through ZPIExecute's dispatch:
// the output described, the export with the host's video callback (the audio callback answers 1, for
// video-only exporters), the object released. Any answer but 0 ends the benchmark program.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "media/exporters/zpi/ExporterModule.h"

inline int32_t BenchNoAudio(intptr_t, zpi::ZPIAudioRecord*) {
    return 1;
}

inline void BenchZpiExport(uintptr_t object, const zpi::ZPIOutputDesc& desc, zpi::ZPIVideoCallback video) {
    zpi::ZPIOutputRecord output;
    output.size = sizeof output;
    output.desc = desc;
    zpi::ZPIExportRequest request{sizeof request, 0, 1, video, &BenchNoAudio};
    if (zpi::Execute(object, zpi::ZPICmd_SetOutput, 0, &output) != zpi::kZpiOk ||
        zpi::Execute(object, zpi::ZPICmd_Export, 0, &request) != zpi::kZpiOk ||
        zpi::Execute(object, zpi::ZPICmd_Release, 0, nullptr) != zpi::kZpiOk)
        std::abort();
}
