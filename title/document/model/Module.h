// The module-wide state of the document library: the start count, the module mutex, ModuleSettings,
// the font engine with the module font table, the module defaults, and the records made as the library
// is loaded. One instance per process; starting and stopping are not called concurrently with anything.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "title/document/model/FontEngineCalls.h"
#include "title/document/model/Layout.h"
#include "title/document/model/Looks.h"
#include "title/document/model/Resources.h"

namespace imagecache {
class ReaderWriterLock;
}
namespace Lumaret {
class StubLayer;
}

namespace restrel {

struct ModuleSettings {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t newLayoutWidth = 0;
    int32_t newLayoutHeight = 0;
    double pixelAspect = 0.0;
    int32_t fontCount = 0;
    double screenAspectNumerator = 0.0;
    double screenAspectDenominator = 0.0;
    uint32_t pairKerning = 0;
};

// One installed font as the engine lists it.
struct ModuleFontEntry {
    std::array<uint8_t, kFontReferenceSize>
        reference{};    // what opening takes; its first word is the type word
    int32_t ascent = 0; // at size 2048; 0 until the font was opened once
    int32_t descent = 0;
    uint32_t key = 0;
    uint16_t TypeWord() const { return uint16_t(reference[0] | reference[1] << 8); }
};

struct ModuleState {
    int32_t startCount = 0;
    morlane::SysHandle mutex = 0;
    std::unique_ptr<ModuleSettings> settings;
    tirrel::FontCatalog* engine = nullptr;
    std::vector<ModuleFontEntry> fonts;
    std::map<uint32_t, int32_t> fontIds; // font key to module font index
    Area defaultSafeTitle{0.1, 0.1, 0.9, 0.9};
    Area defaultSafeAction{0.1, 0.1, 0.9, 0.9};
    TypeSpecBytes defaultTypeSpec{};
    bool defaultTypeSpecBuilt = false;
    double pi = 0.0;
    std::array<uint32_t, 6> colourTable{};
    std::unique_ptr<imagecache::ReaderWriterLock> glyphKeyLock;
    Lumaret::StubLayer* logoPlaceholder = nullptr; // the cached logo place-holder picture, released at unload
    uint8_t viewerFlag = 0;
    LookDescription defaultLook; // guarded by the module mutex
    // For tests: how many times the library made and freed each of its module records.
    struct Counts {
        int mutexes = 0, settings = 0, engines = 0, fontTables = 0, typeSpecBuilds = 0;
        int platformStarts = 0, platformStops = 0;
    } made, freed;
};

ModuleState& Module();

// The start count is kept at 0 or above: an unbalanced stop does nothing.
int32_t Initialize();
void Terminate();

// Builds the module font table from the engine: true when the engine lists no font.
bool BuildModuleFontTable();

// Runs body with the module mutex held (skipped when there is no mutex).
template <typename F> auto WithModuleMutex(F body) {
    struct Hold {
        morlane::SysHandle mutex;
        explicit Hold(morlane::SysHandle m) : mutex(m) {
            if (mutex) morlane::SysLockMutex(mutex);
        }
        ~Hold() {
            if (mutex) morlane::SysUnlockMutex(mutex);
        }
    } hold(Module().mutex);
    return body();
}

// Reports a message of the library: the texts go nowhere.
void ReportMessage(const char* text);

} // namespace restrel
