// A stand-in for the outside stage libraries, built three times (STAGE_KOLVETRA, STAGE_PARDISK,
// STAGE_VENMORAL): whether it is usable, whether it has default options, and a record of what its
// initialisation received and how often it ran, for the loader tests.
#include <cstdint>
#include <cstring>

#define FAKE_API extern "C" __attribute__((visibility("default")))

// The initialisation record as the loader fills it, spelled out under the loader's own name (a
// call through a pointer of another type is undefined).
namespace morvith {
struct FXSStageInit {
    uint32_t size;
    uint8_t options[64];
    void* sharedBlock;
    int32_t (*registerStage)(int32_t (*)(uint32_t), uint32_t, uint32_t);
};
} // namespace morvith

namespace {

using morvith::FXSStageInit;

FXSStageInit g_lastInit{};
int32_t g_inits = 0;

} // namespace

FAKE_API int32_t FXSTestStage() {
#ifdef STAGE_KOLVETRA
    return 0;
#else
    return 1;
#endif
}

FAKE_API int32_t FXSEnumOptions(uint32_t, uint32_t, uint8_t* options) {
#ifdef STAGE_PARDISK
    for (int i = 0; i < 64; ++i) options[i] = static_cast<uint8_t>(i + 1);
    return 1;
#else
    std::memset(options, 0xEE, 64); // scribbled, but not given as defaults
    return 0;
#endif
}

FAKE_API int32_t FXSInitStage(FXSStageInit* init) {
    g_lastInit = *init;
    ++g_inits;
    return 1;
}

// A stage is the caller's parameters handed back.
FAKE_API void* FXSCreateStage(void* parameters) {
    return parameters;
}

FAKE_API int32_t FXSDestroyStage(void* stage) {
    return stage != nullptr ? 7 : 0;
}

FAKE_API const void* FakeStageLastInit(int32_t* inits) {
    *inits = g_inits;
    return &g_lastInit;
}
