// A stand-in for the global library, built in three kinds for the binding tests: complete, with a
// handshake that accepts versions up to 1.2 only (FAKE_MORVITH_old), and without "FXSRenderText"
// (FAKE_MORVITH_partial). It keeps a log of the handshake and help calls with their arguments and
// counts its buffer allocations and releases.
#include "video/panzoom/global/help/FxHelp.h"
#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/startup/Startup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

std::string g_log;
int32_t g_allocations = 0;
int32_t g_releases = 0;

void Log(const char* format, auto... values) {
    char line[200];
    std::snprintf(line, sizeof line, format, values...);
    g_log += line;
    g_log += ';';
}

#ifdef FAKE_MORVITH_old
constexpr uint32_t kLastMinor = 2;
#else
constexpr uint32_t kLastMinor = 3;
#endif

} // namespace

// The log since the last call, which empties it.
FAKE_API const char* FakeMorvithLog() {
    static std::string taken;
    taken = g_log;
    g_log.clear();
    return taken.c_str();
}
FAKE_API int32_t FakeMorvithAllocations() {
    return g_allocations;
}
FAKE_API int32_t FakeMorvithReleases() {
    return g_releases;
}

FAKE_API int32_t FXSInitDll(morvith::FXSInitInfo* info) {
    Log("init %u %x", info->size, info->version);
    return info->size == 20 && (info->version >> 16) == 1 && (info->version & 0xFFFF) <= kLastMinor ? 1 : 0;
}

FAKE_API void* FXSCreateStage(void*) {
    return nullptr;
}
FAKE_API int32_t FXSDestroyStage(void*) {
    return 0;
}
FAKE_API int32_t FXSCheckVideoFormat(uint32_t, float*, uint16_t*) {
    return 0;
}
FAKE_API int32_t FXSAllocateBuffer(FXSBuffer* buffer, uint32_t size) {
    if (size == 0) {
        size = static_cast<uint32_t>(buffer->stride) * static_cast<uint32_t>(buffer->height);
    }
    buffer->pixels = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (buffer->pixels == nullptr) {
        return 0;
    }
    ++g_allocations;
    return 1;
}
FAKE_API void FXSReleaseBuffer(FXSBuffer* buffer) {
    if (buffer->pixels != nullptr) {
        ++g_releases;
        std::free(buffer->pixels);
        buffer->pixels = nullptr;
    }
}
FAKE_API void* FXSLoadImage(const char*) {
    return nullptr;
}
FAKE_API int32_t FXSLoadImageBuffer(FXSBuffer*, const char*) {
    return 0;
}
FAKE_API int32_t FXSGetOpenFileName(void*) {
    return 0;
}
FAKE_API int32_t FXSRegisterScene(int32_t (*)(uint32_t), uint32_t, uint32_t) {
    return 0;
}
FAKE_API int32_t FXSSetRichText(uint32_t, const char*) {
    return 0;
}
FAKE_API int32_t FXSGetRichText(uint32_t, char*, int32_t) {
    return 0;
}
#ifndef FAKE_MORVITH_partial
FAKE_API void* FXSRenderText(const void*, int32_t, int32_t) {
    return nullptr;
}
#endif

// The help server: creation answers session 77 (the fields logged), showing logs the request.
FAKE_API intptr_t FxHelp(int32_t call, intptr_t server, intptr_t argument) {
    if (call == morvith::FXHELP_CREATE) {
        const auto* init = reinterpret_cast<const morvith::FxHelpInit*>(argument);
        Log("help 0 %jd {%u, %s, %jd, %u}", static_cast<intmax_t>(server), init->version, init->helpFile1,
            static_cast<intmax_t>(reinterpret_cast<intptr_t>(init->helpFile2)), init->flags);
        return 77;
    }
    if (call == morvith::FXHELP_SHOW) {
        const auto* request = reinterpret_cast<const morvith::FxHelpRequest*>(argument);
        Log("help 2 %jd {%u, %d, %d, %u}", static_cast<intmax_t>(server), request->parent, request->x,
            request->y, unsigned{request->helpId});
        return 0;
    }
    Log("help %d %jd %jd", call, static_cast<intmax_t>(server), static_cast<intmax_t>(argument));
    return 0;
}
