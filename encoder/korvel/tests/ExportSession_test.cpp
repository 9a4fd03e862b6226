// Tests of Korvel's entry and export session: the exporter description, module load, the settings
// selector with the preferences file, the engine's start and end, and the export selector.
#include "base/StreamRest.h"
#include "encoder/korvel/tests/KorvelFixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace korvel_test {
namespace {

using korvel::ExportSettings;

TEST_F(KorvelTest, StartupDescribesTheExporterByteForByte) {
    uint8_t record[sizeof(host::ExporterInfo)];
    std::memset(record, 0xEE, sizeof record);
    ASSERT_EQ(korvel::CompileEntry(0, host_->Parms(), record, nullptr), 0);
    const std::vector<uint8_t> type(record + 4, record + 8);
    EXPECT_EQ(type, (std::vector<uint8_t>{0x44, 0x56, 0x44, 0x20}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 8), 4), "????");
    struct Row {
        size_t offset;
        int32_t value;
    };
    for (const Row row : {Row{16, 1}, Row{20, 1}, Row{32, 0}, Row{296, 4}, Row{304, 1}, Row{308, 1}}) {
        int32_t value = 0;
        std::memcpy(&value, record + row.offset, 4);
        EXPECT_EQ(value, row.value) << row.offset;
    }
    // "输出到 DVD" in code page 936, with its NUL.
    const std::vector<uint8_t> name(record + 40, record + 51);
    EXPECT_EQ(name, (std::vector<uint8_t>{0xCA, 0xE4, 0xB3, 0xF6, 0xB5, 0xBD, 0x20, 0x44, 0x56, 0x44, 0}));
}

TEST_F(KorvelTest, OtherSelectorsDoNothingAndAnExceptionAnswersFour) {
    for (const int32_t selector : {1, 13, 16, -1}) EXPECT_EQ(Call(selector), 0) << selector;
    // A dialog that throws: the entry answers 4 and keeps no session.
    korvel::SetSettingsDialog([](void*, ExportSettings&) -> int32_t { throw std::runtime_error("dialog"); });
    EXPECT_EQ(Call(15), 4);
    EXPECT_EQ(korvel::Module().currentSession, nullptr);
    EXPECT_EQ(EngineLog(), "DR_Initialize\nDR_SetApplicationName Corvane Marquel Pro\nDR_Deinitialize\n");
}

TEST_F(KorvelTest, ModuleLoadFindsTheApplicationFolderAndPutsTheEngineFirstOnPath) {
    struct Row {
        const char* module;
        const char* folder;
    };
    const std::string saved = win32::EnvironmentValue("Path");
    for (const Row row : {Row{"C:\\App\\Plug-ins\\Korvel.prm", "C:\\App\\"}, Row{"Korvel.prm", "Korvel.prm"},
                          Row{"C:\\Korvel.prm", "C:"}}) {
        win32::SetEnvironmentVariableA("Path", "C:\\bin;D:\\tools");
        korvel::AttachModule(row.module);
        EXPECT_EQ(korvel::Module().ApplicationFolder, row.folder) << row.module;
        EXPECT_EQ(win32::EnvironmentValue("Path"), std::string(row.folder) + "Dravel;C:\\bin;D:\\tools");
    }
    win32::SetEnvironmentVariableA("Path", nullptr);
    korvel::AttachModule("C:\\App\\Plug-ins\\Korvel.prm");
    EXPECT_EQ(win32::EnvironmentValue("Path"), "C:\\App\\Dravel;");
    win32::SetEnvironmentVariableA("Path", saved.c_str());
}

TEST_F(KorvelTest, CancellingTheSettingsLeavesNoSessionAndTheFileUntouched) {
    std::ofstream(PreferencesFile(), std::ios::binary) << "kept";
    korvel::SetSettingsDialog([](void*, ExportSettings& settings) -> int32_t {
        settings.copies = 9;
        return 2;
    });
    EXPECT_EQ(Call(15), 2);
    EXPECT_EQ(korvel::Module().currentSession, nullptr);
    std::ifstream in(PreferencesFile(), std::ios::binary);
    EXPECT_EQ(std::string(streamrest::ReadRest(in)), "kept");
    EXPECT_EQ(EngineLog(), "DR_Initialize\nDR_SetApplicationName Corvane Marquel Pro\nDR_Deinitialize\n");
    // The export selector without a session does nothing.
    EXPECT_EQ(Call(14), 0);
    EXPECT_EQ(EngineLog(), "DR_Initialize\nDR_SetApplicationName Corvane Marquel Pro\nDR_Deinitialize\n");
}

// What the dialog saw of the session when it was asked.
struct Seen {
    ExportSettings* settings = nullptr;
    std::string log;
    std::string TemporaryFolder;
    bool suites = false;
};
Seen g_seen;

int32_t ConfirmingDialog(void*, ExportSettings& settings) {
    g_seen.settings = &settings;
    g_seen.log = EngineLog();
    g_seen.TemporaryFolder = korvel::Module().TemporaryFolder;
    const korvel::ExportSession* session = korvel::Module().servicesSession;
    g_seen.suites = session != nullptr && session->renderSuite != nullptr && session->audioSuite != nullptr &&
                    session->settingsSuite != nullptr;
    std::strcpy(settings.presetName, "DVD NTSC");
    settings.copies = 3;
    settings.exportRange = 0;
    return 500;
}

TEST_F(KorvelTest, ConfirmingTheSettingsKeepsTheSessionWritesTheFileAndTakesTheWholeRange) {
    g_seen = {};
    korvel::SetSettingsDialog(ConfirmingDialog);
    ASSERT_EQ(Call(15), 0);
    korvel::ExportSession* session = korvel::Module().currentSession;
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(g_seen.suites);
    EXPECT_EQ(g_seen.TemporaryFolder, host_->Config().tempFolder);
    EXPECT_EQ(g_seen.log, "DR_Initialize\nDR_SetApplicationName Corvane Marquel Pro\n");
    // Durations: 300 frames of the whole timeline and, for the work area from 2 s to 8 s, its frames
    // (240000 / 1001 - 60000 / 1001) = 180 (settings query 11 answers 1001 units a frame), each times
    // 1001 / 30000 seconds.
    const double perFrame = 1.0 / double(30000.0f / 1001.0f);
    EXPECT_DOUBLE_EQ(session->settings.timelineDuration, 300 * perFrame);
    EXPECT_DOUBLE_EQ(session->settings.workAreaDuration, 180 * perFrame);
    EXPECT_EQ(fs::file_size(PreferencesFile()), korvel::kPreferencesBytes);
    // The whole timeline times the frame-rate scale.
    EXPECT_EQ(host_->Range().start, 10 * 1001);
    EXPECT_EQ(host_->Range().end, 310 * 1001);
    // The export selector ends the session and the engine.
    EXPECT_EQ(Call(14), 0);
    EXPECT_EQ(korvel::Module().currentSession, nullptr);
    EXPECT_EQ(korvel::Module().servicesSession, nullptr);
    EXPECT_EQ(EngineLog(), "DR_Initialize\nDR_SetApplicationName Corvane Marquel Pro\nDR_Deinitialize\n");

    // A second settings call reads the preferences written by the first.
    korvel::SetSettingsDialog([](void*, ExportSettings& settings) -> int32_t {
        g_seen.log = settings.presetName;
        settings.exportRange = 1; // the work area: the host's range stays
        return 2 + int32_t(settings.copies);
    });
    host_->Range() = {60000, 240000};
    ASSERT_EQ(Call(15), 0);
    EXPECT_EQ(g_seen.log, "DVD NTSC");
    EXPECT_EQ(korvel::Module().currentSession->settings.copies, 3);
    EXPECT_EQ(host_->Range().start, 60000);
    EXPECT_EQ(host_->Range().end, 240000);
    EXPECT_EQ(Call(14), 0);
}

TEST_F(KorvelTest, ASecondSettingsCallEndsTheUnexportedSessionBeforeStartingTheEngineAgain) {
    korvel::SetSettingsDialog([](void*, ExportSettings&) -> int32_t { return 0; });
    ASSERT_EQ(Call(15), 0);
    ASSERT_EQ(Call(15), 0);
    const std::string once = "DR_Initialize\nDR_SetApplicationName Corvane Marquel Pro\n";
    EXPECT_EQ(EngineLog(), once + "DR_Deinitialize\n" + once);
    EXPECT_EQ(Call(14), 0);
    EXPECT_EQ(EngineLog(), once + "DR_Deinitialize\n" + once + "DR_Deinitialize\n");
}

TEST_F(KorvelTest, AFailedEngineStartKeepsTheEnginesErrorText) {
    ResetEngine(5);
    korvel::DiscBuilder builder;
    EXPECT_EQ(builder.InitializeEngine(), 5);
    EXPECT_EQ(builder.LastErrorText(), "engine start refused");
    builder.ShutdownEngine();
    EXPECT_EQ(EngineLog(), "DR_Initialize\nDR_SetApplicationName Corvane Marquel "
                           "Pro\nDR_GetLastErrorMessage\nDR_Deinitialize\n");
}

// The preferences file, field by field as it is stored.
TEST(KorvelPreferences, FieldsAreStoredLittleEndianAtTheirOffsets) {
    ExportSettings settings;
    std::strcpy(settings.presetName, "P");
    std::strcpy(settings.burnerName, "E:\\ Vendor");
    settings.presetFromSystemList = 1;
    settings.fieldOrder = 2;
    settings.exportRange = 1;
    settings.maxBitrate = 1;
    settings.forceVBR = 0;
    settings.chaptersAtMarkers = 1;
    settings.loopPlayback = 1;
    settings.recorderIndex = -1;
    settings.copies = 0x01020304;
    settings.burnMode = 2;
    const std::vector<uint8_t> bytes = korvel::PackPreferences(settings);
    ASSERT_EQ(bytes.size(), 548u);
    EXPECT_EQ(bytes[0], 'P');
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[260])), "E:\\ Vendor");
    const std::vector<uint8_t> tail(bytes.begin() + 520, bytes.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{1, 0, 0,    0,    2,    0,    0, 0, 1, 0, 0, 0, 1, 0,
                                          1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 2, 0, 0, 0}));
    ExportSettings back;
    back.outputAudio = 0; // not kept: stays as it is
    korvel::UnpackPreferences(bytes.data(), bytes.size(), back);
    EXPECT_EQ(korvel::PackPreferences(back), bytes);
    EXPECT_EQ(back.outputAudio, 0);
}

TEST(KorvelPreferences, DefaultsHoldAndShortOrGarbageFilesFillWhatTheyCover) {
    const ExportSettings defaults;
    EXPECT_EQ(defaults.outputAudio, 1);
    EXPECT_EQ(defaults.outputVideo, 1);
    EXPECT_EQ(defaults.fieldOrder, 1);
    EXPECT_EQ(defaults.exportRange, 0);
    EXPECT_EQ(defaults.recorderIndex, -1);
    EXPECT_EQ(defaults.copies, 1);
    EXPECT_EQ(defaults.burnMode, 0);
    // A missing file and an empty path keep the defaults.
    ExportSettings read;
    EXPECT_EQ(korvel::ReadPreferences("", read), 1);
    EXPECT_EQ(korvel::ReadPreferences("C:\\no\\such\\Korvel.preferences", read), 1);
    EXPECT_EQ(korvel::PackPreferences(read), korvel::PackPreferences(defaults));
    // Garbage without any NUL: the texts end at byte 259; a cut after the field order keeps the rest.
    std::vector<uint8_t> garbage(528, 'x');
    garbage[524] = 0;
    garbage[525] = garbage[526] = garbage[527] = 0;
    ExportSettings cut;
    korvel::UnpackPreferences(garbage.data(), garbage.size(), cut);
    EXPECT_EQ(std::strlen(cut.presetName), 259u);
    EXPECT_EQ(std::strlen(cut.burnerName), 259u);
    EXPECT_EQ(cut.presetFromSystemList, 0x78787878);
    EXPECT_EQ(cut.fieldOrder, 0);
    EXPECT_EQ(cut.exportRange, 0);
    EXPECT_EQ(cut.copies, 1);
    EXPECT_EQ(cut.recorderIndex, -1);
    // A field the cut runs into is not read at all.
    ExportSettings partial;
    korvel::UnpackPreferences(garbage.data(), 522, partial);
    EXPECT_EQ(partial.presetFromSystemList, 0);
}

} // namespace
} // namespace korvel_test
