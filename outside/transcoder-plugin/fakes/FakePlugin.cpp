// Small transcoder plug-ins that refuse in one way each, for the loader's tests. FAKE_MODE selects the
// refusal: 0 no dispatcher, 1 accepts everything, 2 refuses the handshake, 3 reports a refused
// version, 4 writes no name and has no usable unit. Every request is appended to the file named by
// CORVANE_FAKE_PLUGIN_LOG as "<FAKE_NAME> <selector>".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "outside/transcoder-plugin/PluginAbi.h"

#if FAKE_MODE == 0

extern "C" __attribute__((visibility("default"))) int32_t NotTheDispatcher() {
    return 0;
}

#else

namespace {

void Note(uint32_t selector) {
    const char* path = std::getenv("CORVANE_FAKE_PLUGIN_LOG");
    if (path == nullptr) return;
    if (FILE* log = std::fopen(path, "a")) {
        std::fprintf(log, "%s %c%c%c%c\n", FAKE_NAME, char(selector >> 24), char(selector >> 16),
                     char(selector >> 8), char(selector));
        std::fclose(log);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t TPEncAPIDispatcher(int32_t unit, uint32_t selector,
                                                                             intptr_t, intptr_t arg2) {
    Note(selector);
    switch (selector) {
    case PluginSel::kSERB:
        return FAKE_MODE == 2 ? 5 : (arg2 == kPluginHandshake ? 0 : 6);
    case PluginSel::kGVER: {
        auto* version = reinterpret_cast<PluginVersionInfo*>(arg2);
        version->words[4] = FAKE_MODE == 3 ? 1 : 0;
        return 0;
    }
    case PluginSel::kUSTS:
        *reinterpret_cast<int32_t*>(arg2) = FAKE_MODE == 4 && unit == 1 ? 1 : 0;
        return 0;
    case PluginSel::kGNAM:
        if (FAKE_MODE != 4) std::strcpy(reinterpret_cast<char*>(arg2), FAKE_NAME);
        return 0;
    default:
        return 0;
    }
}

#endif
