// Mavrel, the channel and layer operations library: its named exports over the channel code, and the
// table win32_ordinal_exports listing {ordinal, name, address} for the module stand-in's
// GetProcAddress by ordinal (ELF symbols carry no ordinals).
#include "title/layers/mavrel/Mavrel.h"

#include "outside/win32/Modules.h"
#include "title/layers/mavrel/Channels.h"

#define MAVREL_API extern "C" __attribute__((visibility("default")))

MAVREL_API Channel* CreateChannel(int32_t width, int32_t height) {
    return mavrel::CreateChannel(width, height);
}
MAVREL_API Channel* CreateSimilarChannel(Channel* channel) {
    return mavrel::CreateSimilarChannel(channel);
}
MAVREL_API Channel* CreateCompatibleChannel(int32_t width, int32_t height, void* pixels) {
    return mavrel::CreateCompatibleChannel(width, height, static_cast<uint8_t*>(pixels));
}
MAVREL_API Channel* CreateClippedChannel(Channel* parent) {
    return mavrel::CreateClippedChannel(parent);
}
MAVREL_API intptr_t ClipChannel(Channel* channel, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return mavrel::ClipChannel(channel, x0, y0, x1, y1);
}
MAVREL_API Channel* CreateSizedChannel(CompositLayer* layer) {
    return mavrel::CreateSizedChannel(layer);
}
MAVREL_API void DeleteChannel(Channel* channel) {
    mavrel::DeleteChannel(channel);
}
MAVREL_API void BeginChannelAccess(ChannelAccess* access, Channel* channel, int32_t x0, int32_t y0,
                                   int32_t x1, int32_t y1) {
    mavrel::BeginChannelAccess(access, channel, x0, y0, x1, y1);
}
MAVREL_API void EndChannelAccess(ChannelAccess* access) {
    mavrel::EndChannelAccess(access);
}
MAVREL_API int32_t FillChannel(Channel* channel, int32_t value) {
    return mavrel::FillChannel(channel, value);
}
MAVREL_API int32_t CopyChannel(Channel* destination, Channel* source) {
    return mavrel::CopyChannel(destination, source);
}
MAVREL_API int32_t CopyChannelRect(Channel* destination, Channel* source, int32_t x0, int32_t y0, int32_t x1,
                                   int32_t y1) {
    return mavrel::CopyChannelRect(destination, source, x0, y0, x1, y1);
}
MAVREL_API int32_t CopyChannelOffset(Channel* destination, Channel* source, int32_t dx, int32_t dy) {
    return mavrel::CopyChannelOffset(destination, source, dx, dy);
}
MAVREL_API int32_t TileChannel(Channel* destination, Channel* source, int32_t x, int32_t y) {
    return mavrel::TileChannel(destination, source, x, y);
}

// Every deliverable names its table alike, and Mavrel loads Hesker (and through it Nostrel and the DV
// codec) with it: the sanitizer's one-definition check would take the like names for a clash.
__attribute__((no_sanitize("address"))) MAVREL_API const win32::ModuleExport win32_ordinal_exports[] = {
#define MAVREL_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<void*>(&name)},
#include "title/layers/mavrel/MavrelExports.def"
#undef MAVREL_EXPORT
    {0, nullptr, nullptr},
};
