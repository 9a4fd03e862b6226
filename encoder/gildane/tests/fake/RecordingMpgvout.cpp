// A stand-in "mpgvout.dll" for the codec's tests that encodes nothing: the settings ordinals of
// the real stand-in, and encoding ordinals that record the start frame and option flags each pass
// starts with.
#include <cstdint>
#include <cstring>
#include <vector>

#include "outside/vivezudadev/Encoder.h"
#include "outside/win32/Modules.h"

// Answers an encoder's calls without encoding: the settings functions pass straight to the
// vivezudadev helpers, while create and init append what they were given to two process-wide
// vectors. A caller runs its passes through the ordinals in the table at the end, then reads the
// vectors back through the two recorded_ functions, which the table leaves out and which are
// therefore found by name. The vectors only grow, so what they hold covers every pass since the
// library was loaded.
#define RECORDING_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::vector<uint32_t> g_initFlags;
std::vector<uint32_t> g_startFrames;
// Goes up in create and down in free; its address also serves as the instance handle.
int g_instances = 0;

} // namespace

RECORDING_EXPORT void recording_defaults(uint8_t* record, uint32_t videoType, uint32_t pal) {
    vivezudadev::FillDefaults(record, videoType, pal);
}

RECORDING_EXPORT void recording_performance(uint8_t* record, uint32_t online, uint32_t level, uint32_t) {
    vivezudadev::StorePerformance(record, online, level);
}

RECORDING_EXPORT uint32_t recording_check(vivezudadev::ResourceCallback, const uint8_t* record, uint32_t,
                                          uint32_t) {
    return vivezudadev::CheckSettings(record);
}

RECORDING_EXPORT vivezudadev::EncoderInstance* recording_create(vivezudadev::ResourceCallback,
                                                                const uint8_t* record, uint32_t) {
    // The raw bytes are copied into a SettingsRecord so that the field can be read by its offset;
    // the caller's record is left untouched.
    vivezudadev::SettingsRecord copy;
    std::memcpy(copy.Bytes(), record, vivezudadev::kSettingsRecordSize);
    g_startFrames.push_back(copy.U32(vivezudadev::field::kStartFrame));
    ++g_instances;
    // Any non-null pointer will do as a handle, because no function here looks behind it. All
    // instances share this one address.
    return reinterpret_cast<vivezudadev::EncoderInstance*>(&g_instances);
}

RECORDING_EXPORT int32_t recording_init(vivezudadev::EncoderInstance*, vivezudadev::bufstream*,
                                        uint32_t flags, const uintptr_t*) {
    // Init and create record separately, so the two vectors line up only when each create is
    // followed by one init.
    g_initFlags.push_back(flags);
    return 0;
}

RECORDING_EXPORT int32_t recording_encode(vivezudadev::EncoderInstance*, const uint8_t*, int32_t, uint32_t,
                                          uint32_t, uint32_t, uint32_t,
                                          vivezudadev::PreviewRequest* request) {
    // The picture is marked done at once, since no later work would do it; a caller polling the
    // status would otherwise wait forever.
    if (request != nullptr && request->picture != nullptr)
        request->picture->status.store(vivezudadev::kPreviewDone);
    return 0;
}

RECORDING_EXPORT int32_t recording_finish(vivezudadev::EncoderInstance*, uint32_t) {
    return 0;
}

RECORDING_EXPORT void recording_free(vivezudadev::EncoderInstance*) {
    --g_instances;
}

// The flags of every pass started so far, oldest first; the count goes to *count.
RECORDING_EXPORT const uint32_t* recorded_init_flags(size_t* count) {
    *count = g_initFlags.size();
    // Points into the vector: the next recording_init may move the storage, so read the values
    // before starting another pass. With a count of 0 the pointer must not be read.
    return g_initFlags.data();
}

// The start frame of every record an instance was made with, oldest first.
RECORDING_EXPORT const uint32_t* recorded_start_frames(size_t* count) {
    *count = g_startFrames.size();
    // Valid only until the next recording_create, which may move the storage.
    return g_startFrames.data();
}

// The zero row ends the table. A function is reachable by ordinal only through a row here.
WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
    {vivezudadev::kOrdinalFree, "recording_free", reinterpret_cast<void*>(&recording_free)},
    {vivezudadev::kOrdinalDefaults, "recording_defaults", reinterpret_cast<void*>(&recording_defaults)},
    {vivezudadev::kOrdinalPerformance, "recording_performance",
     reinterpret_cast<void*>(&recording_performance)},
    {vivezudadev::kOrdinalCreate, "recording_create", reinterpret_cast<void*>(&recording_create)},
    {vivezudadev::kOrdinalInit, "recording_init", reinterpret_cast<void*>(&recording_init)},
    {vivezudadev::kOrdinalFinish, "recording_finish", reinterpret_cast<void*>(&recording_finish)},
    {vivezudadev::kOrdinalEncode, "recording_encode", reinterpret_cast<void*>(&recording_encode)},
    {vivezudadev::kOrdinalCheckSettings, "recording_check", reinterpret_cast<void*>(&recording_check)},
    {0, nullptr, nullptr},
};
