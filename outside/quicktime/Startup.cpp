// QuickTime stand-in: start-up counts and the fixed component list.
#include "outside/quicktime/Startup.h"

#include <algorithm>
#include <mutex>

namespace qt {

// The OS error of a media layer that cannot start.
inline constexpr OSErr kQTMLStartErr = -2093;

// Keeps a process-wide model of starting and stopping the media layer and the Movie Toolbox, and
// answers searches over a fixed table of components. InitializeQTML has to succeed before
// EnterMovies can; both raise a counter that TerminateQTML and ExitMovies lower. FindNextComponent
// walks the table and hands out pointers to its entries, which callers pass back to continue the
// search or to GetComponentInfo to read an entry. The test functions change the switches that make
// starts fail, hide entries or alter the version answer.
struct ComponentRecord {
    ComponentDescription description;
    const char* name;
};

namespace {

// Guards the counters, switches and log below. It is not recursive, so a function holding it must
// not call another one here that locks it.
std::mutex gLock;
int32_t gQTMLStarts = 0;
int32_t gMoviesEntries = 0;
bool gBMPPresent = true;
bool gQTMLFails = false;
bool gMoviesFail = false;
std::vector<std::string> gLog;

// The maker code of every component here: this stand-in's own.
constexpr OSType kMaker = 0x73746E64; // 'stnd'

// The array order is the search order, and an entry's address is its Component value, so entries
// must stay in place while callers hold such pointers.
ComponentRecord gComponents[] = {
    {{GraphicsExporterComponentType, kQTFileTypeBMP, kMaker, 0, 0}, "BMP"},
    {{GraphicsExporterComponentType, 0x504E4766, kMaker, 0, 0}, "PNG"},   // 'PNGf'
    {{GraphicsExporterComponentType, 0x4A504547, kMaker, 0, 0}, "JPEG"},  // 'JPEG'
    {{GraphicsExporterComponentType, 0x736E6420, kMaker, 0, 0}, "Sound"}, // 'snd '
    {{GrexComponentType, kQTFileTypeBMP, kMaker, 0, 0}, "BMP"},
    {{GrexComponentType, 0x504E4766, kMaker, 0, 0}, "PNG"},
    {{ImageCompressorComponentType, 0x64766320, kMaker, 0, 0}, "DV - NTSC"},       // 'dvc '
    {{ImageCompressorComponentType, 0x64766370, kMaker, 0, 0}, "DV - PAL"},        // 'dvcp'
    {{ImageCompressorComponentType, 0x72617720, kMaker, 0, 0}, "None"},            // 'raw '
    {{ImageCompressorComponentType, 0x6A706567, kMaker, 0, 0}, "Photo - JPEG"},    // 'jpeg'
    {{ImageCompressorComponentType, 0x706E6720, kMaker, 0, 0}, "PNG"},             // 'png '
    {{ImageCompressorComponentType, 0x63766964, kMaker, 0, 0}, "Cinepak"},         // 'cvid'
    {{StandardCompressionType, 0x696D6167, kMaker, 0, 0}, "Standard Compression"}, // 'imag'
    // Sound compressors, their flags the inputs they take: 8-bit 1, 16-bit 4, stereo 8.
    {{SoundCompressorType, 0x696D6134, kMaker, 4 | 8, 0}, "IMA 4:1"},          // 'ima4'
    {{SoundCompressorType, 0x6D730011, kMaker, 4 | 8, 0}, "IMA ADPCM Blocks"}, // IMA in 1024-byte blocks
    {{SoundCompressorType, 0x756C6177, kMaker, 1 | 4 | 8, 0}, "mu-Law 2:1"},   // 'ulaw'
    {{SoundCompressorType, 0x616C6177, kMaker, 1 | 4 | 8, 0}, "A-Law 2:1"},    // 'alaw'
    {{DataHandlerType, rAliasType, kMaker, 0, 0}, "Alias Data Handler"},
};

bool gGrexPresent = true;
int32_t gQuickTimeVersion = 0x06508000;
bool gVersionQueryFails = false;

} // namespace

// The call is logged before the failure switch is looked at, so the log shows failed attempts too.
// A failed start is not counted and needs no TerminateQTML.
OSErr InitializeQTML(int32_t flags) {
    (void)flags;
    std::lock_guard<std::mutex> hold(gLock);
    gLog.emplace_back("InitializeQTML");
    if (gQTMLFails) return kQTMLStartErr;
    ++gQTMLStarts;
    return noErr;
}

void TerminateQTML() {
    std::lock_guard<std::mutex> hold(gLock);
    gLog.emplace_back("TerminateQTML");
    // An extra stop leaves the count at zero; a negative count would make the next successful
    // start look like none to EnterMovies.
    if (gQTMLStarts > 0) --gQTMLStarts;
}

OSErr EnterMovies() {
    std::lock_guard<std::mutex> hold(gLock);
    gLog.emplace_back("EnterMovies");
    // Without a counted InitializeQTML the toolbox refuses to start, with the same error as the
    // test switch gives.
    if (gMoviesFail || gQTMLStarts == 0) return kQTMLStartErr;
    ++gMoviesEntries;
    return noErr;
}

void ExitMovies() {
    std::lock_guard<std::mutex> hold(gLock);
    gLog.emplace_back("ExitMovies");
    if (gMoviesEntries > 0) --gMoviesEntries;
}

// Returns a pointer into gComponents, or null at the end of the table. Passing each result back as
// `previous` lists the matches in table order.
Component FindNextComponent(Component previous, const ComponentDescription* looking) {
    if (looking == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(gLock);
    bool after = previous == nullptr;
    for (ComponentRecord& component : gComponents) {
        // Skips entries up to and including `previous`. A pointer that is not in the table never
        // turns `after` on, so the search ends with null.
        if (!after) {
            after = &component == previous;
            continue;
        }
        const ComponentDescription& d = component.description;
        // Hidden entries are dropped after the `previous` step, so a search can still go on from
        // an entry that a test has hidden in the meantime.
        if (d.componentSubType == kQTFileTypeBMP && d.componentType == GraphicsExporterComponentType &&
            !gBMPPresent)
            continue;
        if (d.componentType == GrexComponentType && !gGrexPresent) continue;
        // Only bits in the mask count. With mask 1 and flags 0, flags 4 | 8 match (12 & 1 is 0)
        // but 1 | 4 | 8 do not (13 & 1 is 1); a zero mask matches everything.
        if ((d.componentFlags & looking->componentFlagsMask) !=
            (looking->componentFlags & looking->componentFlagsMask))
            continue;
        if ((looking->componentType == 0 || looking->componentType == d.componentType) &&
            (looking->componentSubType == 0 || looking->componentSubType == d.componentSubType) &&
            (looking->componentManufacturer == 0 ||
             looking->componentManufacturer == d.componentManufacturer))
            return &component;
    }
    return nullptr;
}

// Takes no lock because it reads only table entries, which nothing here changes. The description
// is already filled in when resizing the name handle fails.
OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle name, Handle info,
                       Handle icon) {
    (void)info;
    (void)icon;
    if (component == nullptr) return paramErr;
    if (description != nullptr) *description = component->description;
    if (name != nullptr) {
        const std::string text = component->name;
        // One byte more than the text for the length: "BMP" gives 4 bytes, a 3 and then the
        // letters.
        if (SetHandleSize(name, int32_t(text.size() + 1)) != noErr) return memFullErr;
        name->bytes[0] = char(text.size());
        std::copy(text.begin(), text.end(), name->bytes.begin() + 1);
    }
    return noErr;
}

OSErr Gestalt(OSType selector, int32_t* response) {
    if (response == nullptr) return paramErr;
    std::lock_guard<std::mutex> hold(gLock);
    if (selector != gestaltQuickTime || gVersionQueryFails) return gestaltUndefSelectorErr;
    *response = gQuickTimeVersion;
    return noErr;
}

void SetQuickTimeVersionForTesting(int32_t version, bool queryFails) {
    std::lock_guard<std::mutex> hold(gLock);
    gQuickTimeVersion = version;
    gVersionQueryFails = queryFails;
}

void SetGrexComponentsPresentForTesting(bool present) {
    std::lock_guard<std::mutex> hold(gLock);
    gGrexPresent = present;
}

void SetBMPExporterPresentForTesting(bool present) {
    std::lock_guard<std::mutex> hold(gLock);
    gBMPPresent = present;
}

void SetStartFailsForTesting(bool qtmlFails, bool moviesFail) {
    std::lock_guard<std::mutex> hold(gLock);
    gQTMLFails = qtmlFails;
    gMoviesFail = moviesFail;
}

int32_t QTMLStartsForTesting() {
    std::lock_guard<std::mutex> hold(gLock);
    return gQTMLStarts;
}

int32_t MoviesEntriesForTesting() {
    std::lock_guard<std::mutex> hold(gLock);
    return gMoviesEntries;
}

std::vector<std::string> StartLogForTesting() {
    std::lock_guard<std::mutex> hold(gLock);
    // The copy is made while the lock is held, so the caller can read it while other threads add
    // entries.
    return gLog;
}

void ResetStartLogForTesting() {
    std::lock_guard<std::mutex> hold(gLock);
    gLog.clear();
}

} // namespace qt
