// Probe exporter for the test host's tests: drives each host record, suite and callback in turn and
// keeps a journal of what it was answered, which the tests read through ProbeJournal.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "outside/host/Hadrel.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"

// Without PROBE_ENTRY the entry is exported under another name, so the host finds none.
#if !defined(PROBE_ENTRY) || PROBE_ENTRY
#define PROBE_ENTRY_NAME xCompileEntry
#else
#define PROBE_ENTRY_NAME xProbeEntryElsewhere
#endif

// C linkage keeps the names unmangled, so they can be looked up by their plain spelling, and
// default visibility keeps them exported when the build hides symbols.
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace host;

// Grows for as long as the module stays loaded: nothing here clears it, so notes from successive
// selectors follow one another in call order.
std::string g_journal;
// Allocated at the end of Settings and released by Export on both of its exits, each of which sets
// it back to null.
void* g_probeState = nullptr;

void Note(const std::string& line) {
    g_journal += line + "\n";
}

// The first byte is the length and the text follows without needing a terminator: the bytes 3,
// 'a', 'b', 'c' give "abc", and a length of 0 gives an empty string.
std::string Pascal(const uint8_t* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The pointer starts as null, so the journal shows separately what code the host returned and
// whether it filled in a table. The caller gets the pointer whatever the code was.
const void* Suite(const HostStandardParams* parms, const char* name) {
    const void* suite = nullptr;
    const int32_t result =
        parms->suites->utilities->suiteAcquirer->acquireSuiteByName(name, kSuiteVersion, &suite);
    Note(std::string("suite ") + name + " " + std::to_string(result) +
         (suite != nullptr ? " table" : " null"));
    return suite;
}

int32_t Startup(ExporterInfo* info) {
    uint8_t name[256] = {};
    GetIndString(name, 1000, 1);
    info->fileType = FourCC('M', 'P', 'E', 'G');
    info->subtype = FourCC('P', 'R', 'B', '1');
    std::snprintf(info->displayName, sizeof info->displayName, "%s", Pascal(name).c_str());
    Note("startup " + Pascal(name));
    return kCompileErrNone;
}

int32_t Settings(const HostStandardParams* parms, CompileRecord* compile, const RangeRecord* range) {
    for (const char* name : {kRenderSuiteName, kAudioSuiteName, kSettingsSuiteName, kErrorSuiteName,
                             "Marquel Compiler Nothing Suite"})
        Suite(parms, name);
    const auto query = parms->suites->utilities->settingsQuery;
    intptr_t value = 0;
    // The answer is an intptr_t for every selector; for this one it carries a pointer to text,
    // while the loop below prints its answers as numbers.
    query(kSettingTempFolder, &value);
    Note(std::string("temp ") + reinterpret_cast<const char*>(value));
    for (const int32_t selector : {kSettingSampleRate, kSettingFrameDuration, kSettingTimeBase, 99}) {
        // Reset before each query, so a selector that writes nothing is journaled as -1 and not as
        // the previous answer.
        value = -1;
        const int32_t result = query(selector, &value);
        Note("query " + std::to_string(selector) + " " + std::to_string(result) + " " +
             std::to_string(value));
    }
    uint8_t fileRecord[kFileRecordBytes] = {};
    // The bound stops one byte short of the record's end, and that byte is already zero, so an
    // overlong path is cut but still terminated.
    std::strncpy(reinterpret_cast<char*>(fileRecord + kFileRecordPath), compile->outputFileName,
                 kFileRecordBytes - kFileRecordPath - 1);
    Note("accept " + std::to_string(parms->callbacks->files->fileCallback(fileRecord, 1)));
    Note("range " + std::to_string(range->start) + " " + std::to_string(range->end) + " whole " +
         std::to_string(compile->wholeStart) + " " + std::to_string(compile->wholeEnd));
    g_probeState = MqNewPtr(64);
    return kCompileErrNone;
}

int32_t Export(const HostStandardParams* parms, CompileRecord* compile, const RangeRecord* range) {
    const int32_t id = compile->sequenceId;
    const auto* render = static_cast<const RenderSuite*>(Suite(parms, kRenderSuiteName));
    const auto* audio = static_cast<const AudioSuite*>(Suite(parms, kAudioSuiteName));
    const auto* settings = static_cast<const SettingsSuite*>(Suite(parms, kSettingsSuiteName));
    const auto* errors = static_cast<const ErrorSuite*>(Suite(parms, kErrorSuiteName));
    intptr_t duration = 0; // of one frame, in the host's time units
    parms->suites->utilities->settingsQuery(kSettingFrameDuration, &duration);
    intptr_t width = 0;
    intptr_t height = 0;
    settings->queryItem(1, &width, id);
    settings->queryItem(2, &height, id);
    const RenderSettings announced = {int32_t(width), int32_t(height), kPixelFormatBgra, 0};
    settings->announceSettings(&announced, id);
    settings->announceRange(range->start, range->end, id);
    // Whole frames only: a range of 1000 units with 300 a frame gives 3, and the remaining 100 are
    // not rendered.
    const int32_t total = int32_t((range->end - range->start) / duration);
    // The answer to start seeds the loop condition, so a refusal renders no frame and goes
    // straight to the stopped exit.
    int32_t result = SuiteErrorToCompilerError(parms->callbacks->progress->start(total));
    const uint32_t formats[] = {FourCC('y', 'u', 'v', '2'), kPixelFormatBgra};
    for (int32_t frame = 0; frame < total && result == kCompileErrNone; ++frame) {
        FrameInfo info = {};
        const int32_t rendered =
            render->renderFrame(range->start + frame * int32_t(duration), formats, 2, &info, id);
        char line[96];
        std::snprintf(line, sizeof line, "frame %d %d marker %d bottom %u %u %u %u", frame, rendered,
                      info.marker, info.pixels[0], info.pixels[1], info.pixels[2], info.pixels[3]);
        Note(line);
        // Reports frames finished, so 3 frames report 1, 2 and 3. The frame is journaled first, so
        // the one at which the host stops the export still appears.
        result = SuiteErrorToCompilerError(parms->callbacks->progress->progress(frame + 1, total));
    }
    // This exit skips the audio, marker, string and window notes, but still has to release the
    // block from Settings.
    if (result != kCompileErrNone) {
        Note("stopped " + std::to_string(result));
        MqDisposePtr(g_probeState);
        g_probeState = nullptr;
        return result;
    }
    float left[3] = {};
    float right[3] = {};
    float* channels[] = {left, right};
    audio->getAudio(channels, 2, 3, id);
    // One sample is read again after the reset, so the journal shows where reading resumes.
    audio->reset(id);
    float again[1] = {};
    float* first[] = {again};
    audio->getAudio(first, 1, 1, id);
    char line[96];
    std::snprintf(line, sizeof line, "audio %.6f %.6f %.6f reset %.6f", left[1], left[2], right[1], again[0]);
    Note(line);
    const MarkerFunctions* markers = parms->suites->markers;
    std::string walk = "markers";
    // A negative value ends the walk; 0 is a valid position. A marker with time 5, second time 0
    // and text "a" adds " 5:0a", and a null text adds nothing after the numbers.
    for (intptr_t at = markers->first(compile->markers); at >= 0; at = markers->next(compile->markers, at)) {
        int32_t time = 0, second = 0;
        markers->datum(at, kMarkerTime, &time);
        markers->datum(at, kMarkerSecondTime, &second);
        const char* text = nullptr;
        markers->datum(at, kMarkerFirstText + 2, &text);
        walk += " " + std::to_string(time) + ":" + std::to_string(second) + (text != nullptr ? text : "");
    }
    Note(walk);
    uint8_t text[256] = {};
    GetIndString(text, 1000, 2);
    Note("string " + Pascal(text));
    // The buffer still holds string 2 here, so a call that left it untouched would show that text
    // between the quotes, while an empty result shows as ''.
    GetIndString(text, 1000, 3);
    Note("missing '" + Pascal(text) + "'");
    errors->showError("Probe", "done", id);
    Note("window " + std::to_string(parms->suites->windows->mainWindow() != nullptr));
    MqDisposePtr(g_probeState);
    g_probeState = nullptr;
    return kCompileErrNone;
}

} // namespace

// The pointer refers to the journal's own storage, so a later Note may invalidate it; copy the
// text before calling the entry again.
PROBE_EXPORT const char* ProbeJournal() {
    return g_journal.c_str();
}

// What first and second point to depends on the selector: Startup takes only an ExporterInfo, the
// other two a CompileRecord and a RangeRecord. Any other selector fails without adding to the
// journal. Settings has to run before Export for the block to exist.
PROBE_EXPORT int32_t PROBE_ENTRY_NAME(int32_t selector, const host::HostStandardParams* parms, void* first,
                                      void* second) {
    switch (selector) {
    case host::CompileSel_Startup:
        return Startup(static_cast<host::ExporterInfo*>(first));
    case host::CompileSel_ExportSettings:
        return Settings(parms, static_cast<host::CompileRecord*>(first),
                        static_cast<const host::RangeRecord*>(second));
    case host::CompileSel_Export:
        return Export(parms, static_cast<host::CompileRecord*>(first),
                      static_cast<const host::RangeRecord*>(second));
    default:
        return host::kCompileErrFailed;
    }
}
