// A test host that loads exporters, importers and video filters from a plug-ins folder: it drives an
// exporter's entry point through the startup, export-settings and export selectors, serving the suites
// and recording what it is given, calls an importer's entry with the records of the importer interface
// and a video filter's entry with a handle to a filter record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "outside/host/FilterRecords.h"
#include "outside/host/HostRecords.h"
#include "outside/host/ImporterRecords.h"

namespace host {

// A timeline marker the host serves: data 1 and 2, and the texts of data 3 to 6 ("" answers null).
struct HostMarker {
    int32_t time = 0;
    int32_t secondTime = 0;
    std::string texts[4];
};

struct TestHostConfig {
    std::string pluginsFolder;             // Windows path of the plug-ins folder
    std::string tempFolder = "C:\\Temp\\"; // answered to settings query 4
    // Answered to settings query 10; sound is served at it until an export set-up names another.
    int32_t sampleRate = 48000;
    // The sequence's time: timeBase host time units a second (answered to settings query 12) and
    // frameDuration of them a frame (query 11); 29.97 frames a second unless a test says otherwise.
    int32_t timeBase = 30000;
    int32_t frameDuration = 1001;
    int32_t width = 64; // settings queries 1 and 2
    int32_t height = 48;
    int32_t aspectWidth = 1; // settings queries 21 and 22: the terms of the pixel aspect
    int32_t aspectHeight = 1;
    RangeRecord range = {0, 10 * 1001};      // the export selector's range record
    RangeRecord wholeRange = {0, 10 * 1001}; // the compile record's whole range
    int32_t sequenceId = 7;
    int32_t hostValue =
        3; // the compile record's first field; the settings and error suites take it or the sequence id
    std::string titleText;              // settings item 3 ("" answers kSuiteErrUnsupported)
    std::vector<uint8_t> creatorRecord; // settings item 5, the host's bytes (empty: kSuiteErrUnsupported)
    int32_t audioAllowed = 1;           // settings item 6
    int32_t videoAllowed = 1;           // settings item 7
    int32_t setUpAnswer = 0;            // what the settings suite's export set-up answers
    // Scripted failures: the render call for that time (for frame-numbered renders, that frame), and
    // that audio call (from 1), answer the given suite result instead of serving (answer 0: never).
    int32_t renderFailTime = -1;
    int32_t renderFailAnswer = 0;
    int32_t audioFailCall = 0;
    int32_t audioFailAnswer = 0;
    std::vector<HostMarker> markers; // in time order
    int32_t markersValue = 916;      // the older compile selector's value standing for the markers
    // Stills of frame-numbered renders: frames [first, end) of a pair show frame first's picture, and
    // each answers how many frames after it repeat it.
    std::vector<std::pair<int32_t, int32_t>> stills;
    // Stored frames of a source file the timeline frames show (other frames are rendered).
    struct StoredFrame {
        int32_t frame = 0;
        SourceFrameInfo info{};
        std::vector<uint8_t> bytes;
        void* description = nullptr; // the older compile selector's: the source's sample description
    };
    std::vector<StoredFrame> storedFrames;
    std::vector<int32_t> keyFrameRequests; // frames whose repeat record asks for a key frame
    int32_t cancelAtProgressCall = 0;      // that call (from 1) answers cancelAnswer; 0 never
    int32_t cancelAnswer = kSuiteErrAbort;
    // The older compile selector's audio ends after these timeline frames; -1: it lasts for every frame
    // the exporter asks (the whole timeline). Frames [a, b) hold the sample frames from a x sampleRate
    // x frameDuration / timeBase to b x sampleRate x frameDuration / timeBase (rounded down), so that
    // none is lost at 29.97.
    int32_t compileAudioFrames = -1;
    // The host's sound: 0 for TestSample's sines, else a sine of this frequency in every channel at
    // toneLevel (TestTone), through the audio suite and the older compile selector alike.
    double toneHertz = 0;
    double toneLevel = 0.5;
    // Each picture of the older compile selector moves the stand-in clocks on by these milliseconds, as
    // a host that takes that long to render (0: no time passes for it); for tests with frozen clocks.
    int32_t renderMilliseconds = 0;
    std::string outputFileName = "C:\\Temp\\export.mpg";
    void* mainWindow = nullptr;
    int32_t fileCallbackAnswer = 0; // what the file callback answers (0 accepts)
    std::string hostProfile;        // the host's own profile file (Windows path), "" for none
};

// A plug-in the host keeps loaded: its file, the name it shows, its module, its entry and the resource
// file the host entered it as.
template <typename Entry> struct LoadedPlugin {
    std::string fileName;
    std::string name;
    void* module = nullptr;
    Entry entry = nullptr;
    int16_t resFile = 0;
};

// An exporter the host found: TYPE 1000 is two zero bytes and "MPMC", TEXT 1000 two zero bytes
// and its name, and it exports the entry point.
using LoadedExporter = LoadedPlugin<CompileEntry>;

// An importer the host found: TYPE 1000 is two zero bytes and 'IMPT' (little-endian), or its property
// list's kind is 'IMPT'; its name is TEXT 1000 after two zero bytes, else the property list's name; it
// exports xImportEntry.
using LoadedImporter = LoadedPlugin<ImportEntry>;

// A video filter the host found: its property list's kind is 'VFlt' and it exports the entry its
// 'wx86' property names; its name is the property list's name.
using LoadedFilter = LoadedPlugin<VideoFilterEntry>;

// A play module the host found: its property list's kind is 'PLYM' and it exports xPlayEntry; its
// name is the property list's name, and CLSS 1000 (two zero bytes, the class and subclass codes as
// stored, the class name) says what it plays.
using PlayModuleEntry = int32_t (*)(int32_t selector, const HostStandardParams* parms, void* third,
                                    intptr_t fourth);
inline constexpr char kPlayEntryName[] = "xPlayEntry";
struct LoadedPlayModule : LoadedPlugin<PlayModuleEntry> {
    std::string classCodes; // the eight bytes of the class and subclass codes
    std::string className;
};

struct SkippedModule {
    std::string fileName;
    std::string reason;
};

// What the host was given through its suites and callbacks, in call order.
struct HostJournal {
    std::vector<RenderSettings> settings;
    std::vector<RangeRecord> ranges;
    std::vector<std::vector<uint8_t>> setUpRecords; // output records of the export set-up, as given
    std::vector<int32_t> itemQueries;
    std::vector<std::string> errors;        // "title: message"
    std::vector<std::string> offeredFiles;  // paths of the file records given to the file callback
    std::vector<std::string> acceptedFiles; // those it accepted
    std::vector<int32_t> renderedTimes;
    std::vector<int32_t> renderedFrames;    // frame numbers asked of the render suite's getFrame
    std::vector<int32_t> queuedFrames;      // frame numbers queued through the render suite
    int32_t releasedFrames = 0;             // queued frames given back
    std::vector<int32_t> storedFramesGiven; // frame numbers whose stored bytes were asked for
    std::vector<int32_t> prefetchedTimes;
    int32_t progressCalls = 0;
    int32_t audioResets = 0;
    int64_t audioFramesServed = 0;
    std::vector<int32_t> audioRequests; // sample frames asked for, call by call
};

// The host's suites are plain functions, so one TestHost is current at a time: the last made.
class TestHost {
public:
    explicit TestHost(TestHostConfig config);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Loads each file of the plug-ins folder, in name order; files that are no exporter, importer or filter
    // are freed and listed with the reason. Answers the number of plug-ins kept.
    size_t LoadPlugins();
    const std::vector<LoadedExporter>& Exporters() const { return exporters_; }
    const std::vector<LoadedImporter>& Importers() const { return importers_; }
    const std::vector<LoadedFilter>& Filters() const { return filters_; }
    const std::vector<LoadedPlayModule>& PlayModules() const { return playModules_; }
    const std::vector<SkippedModule>& Skipped() const { return skipped_; }

    // The selectors, with the exporter's module as the current resource file during the call.
    int32_t Startup(size_t exporter, ExporterInfo* info);
    int32_t ExportSettings(size_t exporter);
    int32_t Export(size_t exporter);
    // The listing, settings and compile selectors of exporters that write files themselves: shut-down,
    // the indexed video compressor and audio format (index as the second parameter), a compressor's
    // settings, and the compile with suites over Compile().
    int32_t Shutdown(size_t exporter);
    int32_t VideoCodec(size_t exporter, uint8_t* record, int32_t index);
    int32_t CodecSettings(size_t exporter, uint8_t* record);
    int32_t AudioFormat(size_t exporter, uint8_t* record, int32_t index);
    int32_t CompileWithSuites(size_t exporter);
    // Any selector, with the exporter's module the current resource file; kCompileErrFailed for an
    // exporter the host does not hold.
    int32_t CallExporter(size_t exporter, int32_t selector, void* first, void* second);

    // An importer's entry called with the selector, its module the current resource file; 3 for an
    // importer the host does not hold.
    int32_t CallImporter(size_t importer, uint32_t selector, void* first, void* second);
    // A video filter's entry called with the selector and a handle to the record, its module the
    // current resource file; 0 for a filter the host does not hold.
    int32_t CallFilter(size_t filter, int16_t selector, VideoFilterRecord* record);
    // A file record of a file the host hands an importer: a new host file identifier, the type and
    // the path (a Windows path).
    // A play module's entry called with the selector, the caller's standard parameters (a player
    // takes the playmod suites through them) and both arguments, its module the current resource
    // file; 9 for a play module the host does not hold.
    int32_t CallPlayModule(size_t module, int32_t selector, const HostStandardParams* parms, void* third,
                           intptr_t fourth);
    ImportFileRec FileRecord(const std::string& path, uint32_t fileType) const;

    const HostStandardParams* Parms() const;
    CompileRecord& Compile() { return *compile_; }
    RangeRecord& Range() { return range_; }
    const HostJournal& Journal() const { return journal_; }
    const TestHostConfig& Config() const { return config_; }

    // What the basic suite answers (for tests that call the suites themselves).
    static int32_t AcquireSuite(const char* name, int32_t version, const void** suite);

private:
    friend struct HostCalls;
    int32_t Call(size_t exporter, int32_t selector, void* first, void* second);
    // The rate the audio suite serves at: the export set-up's, else the configured one.
    int32_t AudioRate() const { return renderSampleRate_ > 0 ? renderSampleRate_ : config_.sampleRate; }
    // The host's sound of a channel at a sample index of a sound at rate (TestSample, or the configured
    // tone).
    float Sample(int32_t channel, int64_t index, int32_t rate) const;

    TestHostConfig config_;
    std::vector<LoadedExporter> exporters_;
    std::vector<LoadedImporter> importers_;
    std::vector<LoadedFilter> filters_;
    std::vector<LoadedPlayModule> playModules_;
    std::vector<SkippedModule> skipped_;
    std::unique_ptr<CompileRecord> compile_;
    RangeRecord range_;
    HostJournal journal_;
    std::vector<uint8_t> frame_;
    // Frames rendered ahead, by their pixels, until released; releases come from any thread.
    std::mutex queuedLock_;
    std::map<const uint8_t*, std::vector<uint8_t>> queued_;
    FrameReadyFunction frameReady_ = nullptr;
    void* frameReadyContext_ = nullptr;
    int32_t renderWidth_ = 0; // the frame size of the last export set-up (0: none yet)
    int32_t renderHeight_ = 0;
    int32_t renderSampleRate_ = 0; // the sample rate of the last export set-up (0: config_.sampleRate)
    // The frame rate of the last export set-up, value / scale frames a second (0: none yet): the render
    // suite's times are then its frame numbers.
    uint32_t renderRateValue_ = 0;
    uint32_t renderRateScale_ = 0;
    int64_t audioPosition_ = 0;
    void** compileAudio_ = nullptr; // the older compile selector's audio buffer (a host handle)
    int64_t renderClock_ = 0;       // how far its pictures moved the clocks
    TestHost* previous_ = nullptr;
};

// The test host's frame pixels: blue, green, red, alpha of picture column x, row y (0 at the top)
// of frame number frame (time / frameDuration); blue grows by 4 from one frame to the next, green by 1. The
// render suite stores the rows bottom-up.
void TestPixel(int32_t frame, int32_t x, int32_t y, uint8_t bgra[4]);
// The test host's audio: a sine of 440 Hz times (channel + 1), amplitude 0.5, at sample index.
float TestSample(int32_t channel, int64_t index, int32_t sampleRate);
// A sine of `hertz` at peak `level` at sample index.
float TestTone(double hertz, double level, int64_t index, int32_t sampleRate);

} // namespace host
