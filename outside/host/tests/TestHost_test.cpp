// Tests of the editing-host stand-in: exporters found by their resources on a mapped drive, the three
// selectors driven with the records and suites, frames, audio, markers, progress with a cancel, host
// memory and string lists, and suite results turned into exporter results.
#include "outside/host/Hadrel.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/win32/Modules.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

// Exercises TestHost from two sides: whole plug-in runs, and direct calls into the function tables
// it hands out. The fixture copies probe modules to a temporary folder mapped as drive P, once for
// its group of tests; each of those tests then builds its own host from Config and calls
// LoadPlugins before anything else. An export run needs ExportSettings before Export, and is
// checked twice, in the text journal read from the exporter module and in the host's own Journal
// record. The remaining tests need no modules: they set up a host or call the library's functions,
// and compare with hand-worked values or TestPixel, TestSample and TestTone.
class TestHostTest : public ::testing::Test {
protected:
    // The copies are made once because the tests only read them.
    static void SetUpTestSuite() {
        // The process id keeps two runs at the same time from sharing, and at the end deleting,
        // one folder.
        root_ = fs::temp_directory_path() / ("host-plugins-" + std::to_string(getpid()));
        fs::create_directories(root_ / "Plug-ins");
        for (const char* name : {"ProbeExporter.prm", "ProbeNoEntry.prm", "ProbeNoType.prm", "ProbeBare.prm",
                                 "ProbeImporter.prm", "ProbePiplImporter.prm"})
            fs::copy_file(fs::path(HOST_PROBE_FOLDER) / name, root_ / "Plug-ins" / name,
                          fs::copy_options::overwrite_existing);
        // A file that is no module at all, so that the loader's "not a module" answer gets tested
        // too.
        std::ofstream(root_ / "Plug-ins" / "readme.txt") << "not a plug-in\n";
        win32::DriveConfig drive;
        drive.hostFolder = root_.string();
        ASSERT_TRUE(win32::MapDrive('P', drive));
    }
    // The drive is unmapped first, so that it does not point at a folder that is already gone.
    static void TearDownTestSuite() {
        win32::UnmapDrive('P');
        fs::remove_all(root_);
    }

    static TestHostConfig Config() {
        TestHostConfig config;
        config.pluginsFolder = "P:\\PLUG-INS"; // names on the drive are matched without regard to case
        // Times are in units of which a frame lasts 1001, and the end is exclusive: 2002 to 6006
        // covers frames 2, 3, 4 and 5.
        config.range = {2 * 1001, 6 * 1001};
        // The first marker, at 3008, lies 5 units after the start of frame 3 (3003), which shows
        // that a marker need not fall on a frame's start to flag it. The second is exactly at the
        // start of frame 5.
        config.markers = {{3 * 1001 + 5, 11, {}}, {5 * 1001, 22, {"", "", "five"}}};
        return config;
    }

    // Reads the text that the first exporter's module has gathered, through a function the module
    // exports by name. LoadPlugins must have found an exporter, as at(0) throws otherwise; a
    // module without the function gives an empty text.
    static std::string Journal(const TestHost& host) {
        auto journal = reinterpret_cast<const char* (*)()>(
            win32::GetProcAddress(host.Exporters().at(0).module, "ProbeJournal"));
        return journal != nullptr ? journal() : "";
    }

    // Static, since the set-up and tear-down of the whole group run without a fixture object.
    static inline fs::path root_;
};

// Looks for the lines anywhere in the journal, in no set order. The added line break keeps
// "stopped 2" from being found in "stopped 20".
void ExpectLines(const std::string& journal, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        EXPECT_NE(journal.find(line + "\n"), std::string::npos) << line << "\nin:\n" << journal;
}

// The folder's seven files split into one exporter and two importers, which make up the 3
// returned, and four skipped files. Both lists are compared by position, so the order of loading
// and skipping is tested as well.
TEST_F(TestHostTest, LoadsOnlyModulesWithThePluginResourcesAndEntry) {
    TestHost host(Config());
    ASSERT_EQ(host.LoadPlugins(), 3u);
    ASSERT_EQ(host.Importers().size(), 2u);
    EXPECT_EQ(host.Importers()[0].name, "Probe Importer");
    EXPECT_EQ(host.Importers()[1].name, "PIPL Probe");
    EXPECT_EQ(host.Exporters()[0].fileName, "ProbeExporter.prm");
    EXPECT_EQ(host.Exporters()[0].name, "Probe Exporter");
    std::vector<std::pair<std::string, std::string>> skipped;
    for (const SkippedModule& module : host.Skipped()) skipped.emplace_back(module.fileName, module.reason);
    EXPECT_EQ(skipped,
              (std::vector<std::pair<std::string, std::string>>{{"ProbeBare.prm", "no plug-in type"},
                                                                {"ProbeNoEntry.prm", "no entry point"},
                                                                {"ProbeNoType.prm", "no plug-in type"},
                                                                {"readme.txt", "not a module"}}));
}

TEST_F(TestHostTest, CallsImportersWithTheClassDataOfTheirCallbackTable) {
    // Class data is kept outside the host object, so a block left by an earlier test would change
    // the first answer to selector 2 below.
    ClearClassDataForTesting();
    TestHost host(Config());
    ASSERT_EQ(host.LoadPlugins(), 3u);
    ImporterInfoRec info = {};
    EXPECT_EQ(host.CallImporter(0, ImportSel_Startup, &info, nullptr), kImportOk);
    EXPECT_EQ(info.flags4, 1);
    // The first call with selector 2 returns OK and the second returns 7, because the second finds
    // the block that was stored under the importer's key in between.
    EXPECT_EQ(host.CallImporter(0, 2, nullptr, nullptr), kImportOk);
    EXPECT_EQ(host.CallImporter(0, 2, nullptr, nullptr), 7); // the block stays while the host runs
    EXPECT_NE(GetClassData(LowFirstCode('p', 'r', 'o', 'b')), nullptr);
    // Index 5 is past the two importers loaded; the answer is "unsupported" and no module is
    // called.
    EXPECT_EQ(host.CallImporter(5, 2, nullptr, nullptr), kImportUnsupported);
    ClearClassDataForTesting();

    // The record gets a file identifier that ValidFileID knows, but no open file: its fileRef is
    // 0.
    const ImportFileRec file = host.FileRecord("C:\\clip.avi", FourCC('A', 'V', 'I', 'V'));
    EXPECT_TRUE(ValidFileID(file.hostFileId));
    EXPECT_STREQ(file.fileName, "C:\\clip.avi");
    EXPECT_EQ(file.fileRef, 0);
}

// Runs the three selectors in turn and checks what the probe saw against what the host recorded.
TEST_F(TestHostTest, DrivesStartupSettingsAndExportWithItsSuites) {
    TestHost host(Config());
    ASSERT_EQ(host.LoadPlugins(), 3u);
    ExporterInfo info = {};
    ASSERT_EQ(host.Startup(0, &info), kCompileErrNone);
    EXPECT_EQ(info.fileType, FourCC('M', 'P', 'E', 'G'));
    EXPECT_STREQ(info.displayName, "Probe display name");

    // ExportSettings leaves one host pointer alive for the export to use, and Export gives it
    // back. Counting against the value before the two calls shows both the handing over and the
    // release.
    const uint32_t pointers = LiveHostPointers();
    ASSERT_EQ(host.ExportSettings(0), kCompileErrNone);
    EXPECT_EQ(LiveHostPointers(), pointers + 1);
    // The number after a suite's name or a query's id is its result: 0 for the known ones, 3 for
    // the made-up suite, which yields a null table, and for query 99. The whole timeline ends at
    // 10010, which is 10 frames of 1001.
    ExpectLines(Journal(host), {
                                   "startup Probe display name",
                                   "suite Marquel Compiler Render Suite 0 table",
                                   "suite Marquel Compiler Audio Suite 0 table",
                                   "suite Marquel Compiler Settings Suite 0 table",
                                   "suite Marquel Error Suite 0 table",
                                   "suite Marquel Compiler Nothing Suite 3 null",
                                   "temp C:\\Temp\\",
                                   "query 10 0 48000",
                                   "query 11 0 1001",
                                   "query 12 0 30000",
                                   "query 99 3 -1",
                                   "accept 0",
                                   "range 2002 6006 whole 0 10010",
                               });

    ASSERT_EQ(host.Export(0), kCompileErrNone);
    EXPECT_EQ(LiveHostPointers(), pointers);
    // Frames 2 to 5; the bottom row comes first, so the first pixel is column 0 of the last row.
    std::vector<std::string> lines;
    // The exporter counts frames from 0 while the pictures are those of the timeline, hence frame
    // + 2. Markers sit in timeline frames 3 and 5, so the lines for frames 1 and 3 carry the flag.
    for (int frame = 0; frame < 4; ++frame) {
        uint8_t bgra[4];
        TestPixel(frame + 2, 0, host.Config().height - 1, bgra);
        const int marker = (frame + 2 == 3 || frame + 2 == 5) ? 1 : 0;
        lines.push_back("frame " + std::to_string(frame) + " 0 marker " + std::to_string(marker) +
                        " bottom " + std::to_string(bgra[0]) + " " + std::to_string(bgra[1]) + " " +
                        std::to_string(bgra[2]) + " " + std::to_string(bgra[3]));
    }
    char audio[96];
    // The sines are 440 and 880 Hz at half level, taken at 48000 samples a second. The angle of
    // 880 Hz at sample 1 is the same as that of 440 Hz at sample 2. The 0 after the reset is a
    // sine's value at sample 0.
    std::snprintf(audio, sizeof audio, "audio %.6f %.6f %.6f reset %.6f",
                  0.5 * std::sin(2 * M_PI * 440 / 48000), 0.5 * std::sin(2 * M_PI * 880 / 48000),
                  0.5 * std::sin(2 * M_PI * 880 / 48000), 0.0);
    lines.push_back(audio);
    lines.insert(lines.end(),
                 {"markers 3008:11 5005:22five", "string second text", "missing ''", "window 0"});
    ExpectLines(Journal(host), lines);

    const HostJournal& seen = host.Journal();
    ASSERT_EQ(seen.settings.size(), 1u);
    EXPECT_EQ(seen.settings[0].width, 64);
    EXPECT_EQ(seen.settings[0].height, 48);
    EXPECT_EQ(seen.settings[0].pixelFormat, kPixelFormatBgra);
    ASSERT_EQ(seen.ranges.size(), 1u);
    EXPECT_EQ(seen.ranges[0].start, 2002);
    EXPECT_EQ(seen.ranges[0].end, 6006);
    EXPECT_EQ(seen.itemQueries, (std::vector<int32_t>{1, 2}));
    // One time per frame, 1001 apart; the range's end, 6006, is not rendered.
    EXPECT_EQ(seen.renderedTimes, (std::vector<int32_t>{2002, 3003, 4004, 5005}));
    // One call at the start and one after each of the four frames.
    EXPECT_EQ(seen.progressCalls, 5);
    EXPECT_EQ(seen.audioResets, 1);
    EXPECT_EQ(seen.errors, (std::vector<std::string>{"Probe: done"}));
    EXPECT_EQ(seen.acceptedFiles, (std::vector<std::string>{"C:\\Temp\\export.mpg"}));
}

// An uncancelled run of this range makes five progress calls. Here the third one cancels, after
// two frames were rendered, and the export must end as an abort and not as a failure.
TEST_F(TestHostTest, ScriptedCancelStopsTheExportAsAnAbort) {
    TestHostConfig config = Config();
    config.cancelAtProgressCall = 3; // the start, frame 0, then the cancel after frame 1
    TestHost host(config);
    ASSERT_EQ(host.LoadPlugins(), 3u);
    ASSERT_EQ(host.ExportSettings(0), kCompileErrNone);
    EXPECT_EQ(host.Export(0), kCompileErrAbort);
    EXPECT_EQ(host.Journal().renderedTimes.size(), 2u);
    ExpectLines(Journal(host), {"stopped 2"});
}

// Walks the markers by the values that first and next return, with -1 as the end, then reads
// single fields by number through datum.
TEST(TestHostSuites, MarkersAreWalkedInOrderAndTheirDataCheckTheirArguments) {
    TestHostConfig config;
    config.markers = {{10, 20, {"b", "a", "", ""}}, {30, 40, {}}};
    TestHost host(config);
    const MarkerFunctions& markers = *host.Parms()->suites->markers;
    // The walk accepts just this handle from the compile record; a null one finds no marker.
    const void* handle = host.Compile().markers;
    const intptr_t first = markers.first(handle);
    ASSERT_NE(first, -1);
    const intptr_t second = markers.next(handle, first);
    ASSERT_NE(second, -1);
    EXPECT_EQ(markers.next(handle, second), -1);
    EXPECT_EQ(markers.first(nullptr), -1); // not the compile record's handle
    int32_t value = 0;
    ASSERT_EQ(markers.datum(second, kMarkerSecondTime, &value), kSuiteErrNone);
    EXPECT_EQ(value, 40);
    // Fields 4 and 5 are the second and third of a marker's four texts, so field 7 falls past the
    // last text, and field 0 before the first field.
    const char* text = nullptr;
    ASSERT_EQ(markers.datum(first, 4, &text), kSuiteErrNone);
    EXPECT_STREQ(text, "a");
    // A non-null start value, so that the null below must have been written by the call.
    text = "left";
    ASSERT_EQ(markers.datum(first, 5, &text), kSuiteErrNone);
    EXPECT_EQ(text, nullptr); // an empty text is none
    EXPECT_EQ(markers.datum(first, 7, &value), kSuiteErrBadParameter);
    EXPECT_EQ(markers.datum(first, 0, &value), kSuiteErrBadParameter);
    // 5 is not a value the walk handed out, so it is refused and not used as a marker.
    EXPECT_EQ(markers.datum(5, kMarkerTime, &value), kSuiteErrBadParameter);
    EXPECT_EQ(markers.datum(first, kMarkerTime, nullptr), kSuiteErrBadParameter);
}

TEST(TestHostSuites, FramesAreBottomUpAndCallsCheckTheirArguments) {
    TestHostConfig config;
    config.width = 5;
    config.height = 3;
    // AcquireSuite is static and the suite calls take no host, yet they serve this host's 5 x 3
    // picture. The host must therefore exist before the calls and outlive them.
    TestHost host(config);
    const void* table = nullptr;
    // The suite exists in version 1; asking for version 2 fails and leaves the table null.
    EXPECT_EQ(TestHost::AcquireSuite(kRenderSuiteName, 2, &table), kSuiteErrUnsupported);
    EXPECT_EQ(table, nullptr);
    ASSERT_EQ(TestHost::AcquireSuite(kRenderSuiteName, 1, &table), kSuiteErrNone);
    const auto* render = static_cast<const RenderSuite*>(table);
    FrameInfo frame = {};
    const uint32_t bgra = kPixelFormatBgra;
    const uint32_t other = FourCC('y', 'u', 'v', '2');
    // The last argument must be the value the host knows the export by: 8 is refused where 7 works
    // below.
    EXPECT_EQ(render->renderFrame(0, &bgra, 1, &frame, 8), kSuiteErrBadParameter);
    // The formats are passed as a list with its count. A list with no format the host can draw is
    // "unsupported", while an empty list is a bad parameter.
    EXPECT_EQ(render->renderFrame(0, &other, 1, &frame, 7), kSuiteErrUnsupported);
    EXPECT_EQ(render->renderFrame(0, &bgra, 0, &frame, 7), kSuiteErrBadParameter);
    // No export has been set up, so this is a time: 4 x 1001 is the start of frame 4.
    ASSERT_EQ(render->renderFrame(4 * 1001, &bgra, 1, &frame, 7), kSuiteErrNone);
    EXPECT_EQ(frame.rowBytes, 20);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            uint8_t expected[4];
            TestPixel(4, x, y, expected);
            // Picture row y is found 2 - y rows into memory: row 0, the top, starts at byte 40,
            // after two rows of 5 x 4 = 20 bytes.
            const uint8_t* pixel = frame.pixels + (2 - y) * frame.rowBytes + 4 * x;
            EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), std::vector<uint8_t>(expected, expected + 4));
        }
    }
    ASSERT_EQ(TestHost::AcquireSuite(kAudioSuiteName, 1, &table), kSuiteErrNone);
    const auto* audio = static_cast<const AudioSuite*>(table);
    // The channel list itself is there but its one channel has no buffer, which must be refused as
    // well.
    float* none[] = {nullptr};
    EXPECT_EQ(audio->getAudio(none, 1, 4, 7), kSuiteErrBadParameter);
    EXPECT_EQ(TestHost::AcquireSuite(nullptr, 1, &table), kSuiteErrUnsupported);
    EXPECT_EQ(TestHost::AcquireSuite(kErrorSuiteName, 1, nullptr), kSuiteErrBadParameter);
}

// The host renders sound at the sample rate of the record an exporter set it up with (a 64-bit float
// at byte 589), its own rate until then; a record without a usable rate leaves the rate as it was.
TEST(TestHostSuites, SoundIsServedAtTheRateOfTheExportSetUp) {
    TestHostConfig config;
    config.sampleRate = 44100;
    TestHost host(config);
    const void* table = nullptr;
    ASSERT_EQ(TestHost::AcquireSuite(kAudioSuiteName, 1, &table), kSuiteErrNone);
    const auto* audio = static_cast<const AudioSuite*>(table);
    ASSERT_EQ(TestHost::AcquireSuite(kSettingsSuiteName, 1, &table), kSuiteErrNone);
    const auto* settings = static_cast<const SettingsSuite*>(table);
    // Resets first, so that every round begins at sample 0, then compares eight samples with the
    // test sound at the given rate. The samples must be exactly equal.
    const auto served = [audio](int32_t rate) {
        std::vector<float> samples(8);
        float* channels[] = {samples.data()};
        EXPECT_EQ(audio->reset(7), kSuiteErrNone);
        EXPECT_EQ(audio->getAudio(channels, 1, 8, 7), kSuiteErrNone);
        for (int32_t n = 0; n < 8; ++n)
            EXPECT_EQ(samples[size_t(n)], TestSample(0, n, rate)) << rate << " " << n;
    };
    served(44100);
    // Writes the rate as its 64 bits in two halves, the low one first, which gives a little-endian
    // float at the field's odd offset. For 48000.0 the low half is 0 and the high half 0x40E77000.
    const auto setUpAt = [settings](double rate) {
        uint8_t record[kOutputRecordBytes] = {};
        const auto bits = std::bit_cast<uint64_t>(rate);
        SetOutputU32(record, kOutSampleRate, uint32_t(bits));
        SetOutputU32(record, kOutSampleRate + 4, uint32_t(bits >> 32));
        EXPECT_EQ(settings->setUpExport(record, nullptr, 0, 10, 7), kSuiteErrNone);
    };
    setUpAt(48000.0);
    served(48000);
    // Neither 0 nor a NaN is usable as a rate. The sound stays at the 48000 of the earlier set-up
    // and does not fall back to the configured 44100.
    setUpAt(0.0);
    setUpAt(std::nan(""));
    served(48000);
}

// Settings query 11 answers one frame's duration and 12 the time base, in the host's time units. Once an
// exporter has set up its export at a frame rate, the render suite takes frame numbers of that rate and
// draws the host's frame nearest to each one's start (a marker within that frame flags it); before, it
// takes times in the host's units.
TEST(TestHostSuites, AfterAnExportSetUpTheRenderSuiteDrawsTheFramesOfItsRate) {
    struct Row {
        int32_t timeBase, frameDuration; // the host's
        uint32_t value, scale;           // the set-up record's
        int32_t frame, hostFrame;
    };
    // Frame 25 at 25 a second starts at 1 s, which is 29.97 host frames, so frame 30 is drawn.
    // Frame 30 at 30000/1001 starts at 1.001 s, or 25.025 host frames of 25 a second, so 25. In
    // the last row frame 60 falls at 59.99994 host frames; rounding down would draw 59.
    const Row rows[] = {
        {30000, 1001, 30000, 1001, 1, 1}, {30000, 1001, 30000, 1001, 124, 124},
        {30000, 1001, 29970, 1000, 1, 1}, {30000, 1001, 29970, 1000, 124, 124}, // 29.97 written two ways
        {30000, 1001, 25, 1, 25, 30},     {25, 1, 25, 1, 7, 7},
        {25, 1, 30000, 1001, 30, 25},     {2997, 100, 30000, 1001, 60, 60},
    };
    for (const Row& row : rows) {
        TestHostConfig config;
        config.timeBase = row.timeBase;
        config.frameDuration = row.frameDuration;
        // The marker stands at the start of the expected host frame, so its flag confirms the
        // choice of frame independently of the picture.
        config.markers = {{row.hostFrame * row.frameDuration, 0, {}}};
        TestHost host(config);
        const HostUtilityFuncs& utilities = *host.Parms()->suites->utilities;
        intptr_t duration = 0, base = 0;
        ASSERT_EQ(utilities.settingsQuery(kSettingFrameDuration, &duration), kSuiteErrNone);
        ASSERT_EQ(utilities.settingsQuery(kSettingTimeBase, &base), kSuiteErrNone);
        EXPECT_EQ(duration, row.frameDuration);
        EXPECT_EQ(base, row.timeBase);
        const void* table = nullptr;
        ASSERT_EQ(TestHost::AcquireSuite(kRenderSuiteName, 1, &table), kSuiteErrNone);
        const auto* render = static_cast<const RenderSuite*>(table);
        ASSERT_EQ(TestHost::AcquireSuite(kSettingsSuiteName, 1, &table), kSuiteErrNone);
        const auto* settings = static_cast<const SettingsSuite*>(table);
        const uint32_t bgra = kPixelFormatBgra;
        // The frame number (modulo 256) the picture is of, from its bottom-left pixel, which comes first;
        // its marker flag.
        const auto drawn = [&](int32_t time, int32_t* marker) {
            FrameInfo frame = {};
            EXPECT_EQ(render->renderFrame(time, &bgra, 1, &frame, 7), kSuiteErrNone);
            *marker = frame.marker;
            // The picture does not carry its number, so it is found by comparing the first pixel
            // with that of every frame from 0 to 255; -1 means none matched.
            for (int32_t f = 0; f < 256; ++f) {
                uint8_t expected[4];
                TestPixel(f, 0, frame.height - 1, expected);
                if (std::equal(expected, expected + 4, frame.pixels)) return f;
            }
            return -1;
        };
        int32_t marker = 0;
        // Before the set-up the argument is a time, for example 30 x 1001 = 30030 for host frame
        // 30.
        EXPECT_EQ(drawn(row.hostFrame * row.frameDuration, &marker), row.hostFrame % 256);
        EXPECT_EQ(marker, 1);
        uint8_t record[kOutputRecordBytes] = {};
        SetOutputU32(record, kOutFrameRateValue, row.value);
        SetOutputU32(record, kOutFrameRateScale, row.scale);
        ASSERT_EQ(settings->setUpExport(record, nullptr, 0, row.frame + 1, 7), kSuiteErrNone);
        const std::string name = std::to_string(row.frame) + " at " + std::to_string(row.value) + "/" +
                                 std::to_string(row.scale) + " in " + std::to_string(row.timeBase) + "/" +
                                 std::to_string(row.frameDuration);
        // The same function now takes a frame number: after the set-up, 25 stands for frame 25 and
        // no longer for a time.
        EXPECT_EQ(drawn(row.frame, &marker), row.hostFrame % 256) << name;
        EXPECT_EQ(marker, 1) << name;
        // Two frames on must give another host frame, without the marker. In the row of frame 30
        // on a 25 a second host, frame 32 falls at 26.69 and draws 27 instead of 25.
        EXPECT_NE(drawn(row.frame + 2, &marker), row.hostFrame % 256) << name;
        EXPECT_EQ(marker, 0) << name;
    }
}

// The older compile selector's audio lasts for every frame asked unless an end is configured; frames
// [a, b) hold the timeline's sample frames a x 48000 x 1001 / 30000 to b x ... (rounded down), so that
// 300 frames at 29.97 are 480,480 sample frames; a configured tone is served in every channel.
TEST(TestHostSuites, CompileAudioCoversTheWholeTimelineExactly) {
    TestHostConfig config;
    config.toneHertz = 1000;
    config.toneLevel = 0.25;
    TestHost host(config);
    const CompileAudioFunctions& audio = *host.Parms()->callbacks->audio;
    void** buffer = nullptr;
    int64_t samples = 0;
    // Asks in steps of 7, which does not divide 300, so the last call is for 6 frames.
    for (int32_t frame = 0; frame < 300; frame += 7) {
        // The count goes in as the frames wanted and comes back as the frames served, so it is set
        // anew for each call.
        int32_t frames = std::min(7, 300 - frame), bytes = 0;
        ASSERT_EQ(audio.getAudio(frame, &frames, &bytes, 0, &buffer, config.hostValue), kSuiteErrNone)
            << frame;
        ASSERT_EQ(frames, std::min(7, 300 - frame));
        // The big-endian words of sample frame n of the timeline in both channels.
        const int64_t first = int64_t(frame) * 48000 * 1001 / 30000;
        // A frame lasts 1601.6 sample frames, so the pieces differ in length: frame 7 starts at
        // 11211 (11211.2 rounded down), frame 28 at 44844 and frame 35 at 56056, a piece of 11212.
        // Equality with the running total proves that no sample is lost or repeated between calls.
        ASSERT_EQ(first, samples);
        const auto* bytesOut = static_cast<const uint8_t*>(*buffer);
        // A sample frame is 4 bytes, two channels of 16 bits. Both channels are compared with the
        // same tone value.
        for (int64_t n = 0; n < bytes / 4; ++n)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(int16_t(bytesOut[n * 4 + c * 2] << 8 | bytesOut[n * 4 + c * 2 + 1]),
                          int16_t(std::lround(TestTone(1000, 0.25, first + n, 48000) * 32767.0f)));
        samples += bytes / 4;
    }
    EXPECT_EQ(samples, 480480);
    EXPECT_EQ(host.Journal().audioFramesServed, 480480);
    // With an end: served up to it, and its answer says so.
    TestHostConfig ending;
    ending.compileAudioFrames = 10;
    TestHost endingHost(ending);
    const CompileAudioFunctions& endingAudio = *endingHost.Parms()->callbacks->audio;
    int32_t frames = 30, bytes = 0;
    // Asks for 30 frames where the sound ends after 10. The call still delivers those 10, or 10 x
    // 1601.6 = 16016 sample frames, and reports the end through its result.
    EXPECT_EQ(endingAudio.getAudio(0, &frames, &bytes, 0, &buffer, ending.hostValue), kCompileAudioEnd);
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(bytes, 16016 * 4);
}

// 0 and 2 pass through unchanged; the other values tried, among them a negative one and the
// largest 32-bit integer, become the general failure.
TEST(HostResults, SuiteErrorsBecomeCompilerErrors) {
    const std::vector<std::pair<int32_t, int32_t>> rows = {{0, 0},
                                                           {2, 2},
                                                           {1, kCompileErrFailed},
                                                           {3, kCompileErrFailed},
                                                           {-1, kCompileErrFailed},
                                                           {0x7FFFFFFF, kCompileErrFailed}};
    for (const auto& [suite, compiler] : rows) EXPECT_EQ(SuiteErrorToCompilerError(suite), compiler) << suite;
}

TEST(HostMemory, PointersAreCountedAndListsNeedACurrentFile) {
    // The count is shared by all code in the process, so it is compared with its value at the
    // start and not with 0.
    const uint32_t before = LiveHostPointers();
    void* block = MqNewPtr(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(block)[15], 0);
    EXPECT_EQ(MqNewPtr(-1), nullptr);
    EXPECT_EQ(LiveHostPointers(), before + 1);
    MqDisposePtr(block);
    MqDisposePtr(nullptr);
    EXPECT_EQ(LiveHostPointers(), before);
    UseResFile(0);
    // The text starts with its length. It begins as 9 here so that the 0 expected below shows
    // GetIndString wrote an empty text, as no file is current after UseResFile(0).
    uint8_t text[256] = {9, 'x'};
    GetIndString(text, 1000, 1);
    EXPECT_EQ(text[0], 0);
}

TEST(HostOutputRecord, FieldsAreLittleEndianAndStayInside) {
    uint8_t record[kOutputRecordBytes] = {};
    // The offsets are odd, so the fields cannot be read as aligned integers. The 32-bit one fills
    // bytes 573 to 576 and the 16-bit one follows at 577 and 578.
    SetOutputU32(record, 573, 0x11223344);
    SetOutputU16(record, 577, 0xA1B2);
    EXPECT_EQ(std::vector<uint8_t>(record + 573, record + 579),
              (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0xB2, 0xA1}));
    EXPECT_EQ(OutputU32(record, 573), 0x11223344u);
    EXPECT_EQ(OutputU16(record, 577), 0xA1B2);
    // A field that does not fit whole is dropped, not cut: 618 + 4 = 622 is past 620, so byte 618
    // keeps its 0. Reads past the end, such as 2 bytes at 619, give 0.
    SetOutputU32(record, 618, 0xFFFFFFFF); // would end past byte 620
    EXPECT_EQ(record[618], 0);
    EXPECT_EQ(OutputU32(record, 618), 0u);
    EXPECT_EQ(OutputU16(record, 619), 0u);
}

} // namespace
} // namespace host
