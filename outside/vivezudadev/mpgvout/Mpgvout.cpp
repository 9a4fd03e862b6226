// The encoder library "mpgvout.dll": its settings ordinals as plain exports and, since ELF symbols
// carry no ordinals, the table win32_ordinal_exports that the module stand-in's GetProcAddress reads.
#include "outside/vivezudadev/Encoder.h"
#include "outside/win32/Modules.h"

#define MPGVOUT_EXPORT extern "C" __attribute__((visibility("default")))

MPGVOUT_EXPORT void mpgvout_defaults(uint8_t* record, uint32_t videoType, uint32_t pal) {
    vivezudadev::FillDefaults(record, videoType, pal);
}

MPGVOUT_EXPORT void mpgvout_performance(uint8_t* record, uint32_t online, uint32_t level, uint32_t) {
    vivezudadev::StorePerformance(record, online, level);
}

MPGVOUT_EXPORT uint32_t mpgvout_check_settings(vivezudadev::ResourceCallback, const uint8_t* record, uint32_t,
                                               uint32_t) {
    return vivezudadev::CheckSettings(record);
}

MPGVOUT_EXPORT const win32::ModuleExport win32_ordinal_exports[] = {
    {vivezudadev::kOrdinalDefaults, "mpgvout_defaults", reinterpret_cast<void*>(&mpgvout_defaults)},
    {vivezudadev::kOrdinalPerformance, "mpgvout_performance", reinterpret_cast<void*>(&mpgvout_performance)},
    {vivezudadev::kOrdinalCheckSettings, "mpgvout_check_settings",
     reinterpret_cast<void*>(&mpgvout_check_settings)},
    {0, nullptr, nullptr},
};
