// Pruvel, the test-instrument library: its two exports over the scopes. Nothing is set up when the
// library loads; the lookup tables are made on first use.
#include "video/scopes/Pruvel.h"

#include "video/scopes/Vectorscope.h"
#include "video/scopes/Waveform.h"

PRUVEL_API int32_t BRTIWFMonitor(WFMonitorParams* params) {
    if (params == nullptr) return 0;
    try {
        pruvel::DrawWaveformMonitor(*params);
    } catch (...) {
        // Nothing is reported to the caller: what was drawn stays.
    }
    return 0;
}

PRUVEL_API int32_t BRTIVectorscope(VectorscopeParams* params) {
    if (params == nullptr) return 0;
    try {
        pruvel::DrawVectorscope(*params);
    } catch (...) {
        // Nothing is reported to the caller: what was drawn stays.
    }
    return 0;
}
