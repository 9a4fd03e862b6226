// The encoder library "mpgvout.dll": its settings and encoding ordinals as plain exports and, since ELF
// symbols carry no ordinals, the table win32_ordinal_exports that the module stand-in's GetProcAddress reads.
#include "outside/vivezudadev/Encoder.h"
#include "outside/vivezudadev/mpgvout/EncoderInstance.h"
#include "outside/win32/Modules.h"

#include "outside/vivezudadev/LibavMessages.h"

// Exposes the encoder library to its host as plain C functions that pass their arguments straight
// on to the settings and instance functions. It keeps no encoding state of its own: what lasts
// between calls is in the instance that mpgvout_create returns and the later calls take. Loading
// the module also redirects libavcodec's messages, and unloading it ends that.
#define MPGVOUT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// For the module's life: the callback lives in this module, so it is undone before it is unloaded.
__attribute__((constructor)) void RouteAtLoad() {
    // Runs while the module is being loaded, so the routing is in place before the host can call
    // an export.
    vivezudadev::RouteLibavMessages();
}
__attribute__((destructor)) void UnrouteAtUnload() {
    vivezudadev::UnrouteLibavMessages();
}

} // namespace

MPGVOUT_EXPORT void mpgvout_defaults(uint8_t* record, uint32_t videoType, uint32_t pal) {
    vivezudadev::FillDefaults(record, videoType, pal);
}

// The unnamed last argument is accepted to keep the host's call signature and is ignored.
MPGVOUT_EXPORT void mpgvout_performance(uint8_t* record, uint32_t online, uint32_t level, uint32_t) {
    vivezudadev::StorePerformance(record, online, level);
}

// Only the record is examined; the callback and the two trailing arguments have no effect on the
// result.
MPGVOUT_EXPORT uint32_t mpgvout_check_settings(vivezudadev::ResourceCallback, const uint8_t* record, uint32_t,
                                               uint32_t) {
    return vivezudadev::CheckSettings(record);
}

MPGVOUT_EXPORT vivezudadev::EncoderInstance* mpgvout_create(vivezudadev::ResourceCallback callback,
                                                            const uint8_t* record, uint32_t firstFrame) {
    return vivezudadev::CreateInstance(callback, record, firstFrame);
}

MPGVOUT_EXPORT int32_t mpgvout_init(vivezudadev::EncoderInstance* instance, vivezudadev::bufstream* output,
                                    uint32_t flags, const uintptr_t* options) {
    return vivezudadev::InitInstance(instance, output, flags, options);
}

MPGVOUT_EXPORT int32_t mpgvout_encode(vivezudadev::EncoderInstance* instance, const uint8_t* frame,
                                      int32_t pitch, uint32_t width, uint32_t height, uint32_t fourcc,
                                      uint32_t flags, vivezudadev::PreviewRequest* request) {
    return vivezudadev::EncodeFrame(instance, frame, pitch, width, height, fourcc, flags, request);
}

// A nonzero abort closes the encoder without writing out its remaining pictures.
MPGVOUT_EXPORT int32_t mpgvout_finish(vivezudadev::EncoderInstance* instance, uint32_t abort) {
    return vivezudadev::FinishInstance(instance, abort);
}

// The instance returns to the host's allocator, so the pointer must not be used afterwards. Null
// is accepted.
MPGVOUT_EXPORT void mpgvout_free(vivezudadev::EncoderInstance* instance) {
    vivezudadev::FreeInstance(instance);
}

// Each row ties an ordinal to a function, and the zero row ends the table, so new exports go
// before it. The casts to void* drop the signatures: a changed parameter list must be matched by
// hand in the function types the callers cast to.
WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
    {vivezudadev::kOrdinalDefaults, "mpgvout_defaults", reinterpret_cast<void*>(&mpgvout_defaults)},
    {vivezudadev::kOrdinalPerformance, "mpgvout_performance", reinterpret_cast<void*>(&mpgvout_performance)},
    {vivezudadev::kOrdinalCheckSettings, "mpgvout_check_settings",
     reinterpret_cast<void*>(&mpgvout_check_settings)},
    {vivezudadev::kOrdinalFree, "mpgvout_free", reinterpret_cast<void*>(&mpgvout_free)},
    {vivezudadev::kOrdinalCreate, "mpgvout_create", reinterpret_cast<void*>(&mpgvout_create)},
    {vivezudadev::kOrdinalInit, "mpgvout_init", reinterpret_cast<void*>(&mpgvout_init)},
    {vivezudadev::kOrdinalFinish, "mpgvout_finish", reinterpret_cast<void*>(&mpgvout_finish)},
    {vivezudadev::kOrdinalEncode, "mpgvout_encode", reinterpret_cast<void*>(&mpgvout_encode)},
    {0, nullptr, nullptr},
};
