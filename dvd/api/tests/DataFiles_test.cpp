// Data-file exports: the folder tree of files a disc carries beside its video, edited and read as a
// C program does, over files the test writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/qorvel/SimulatedHost.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

// A DVD project and files of known sizes below the test's folder.
class DataFiles : public apitest::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        if (HasFatalFailure()) return;
        Text name("data"), folder(OnDriveC(base_));
        project_ = DR_NewDR(name.record, folder.record, 1, 0);
        ASSERT_EQ(DR_GetLastError(), 0);
        fs::create_directories(base_ / "files" / "sub");
        Write("files/thousand.bin", 1000);
        Write("files/half.bin", 500);
        Write("files/sub/inner.bin", 300);
    }
    void TearDown() override {
        DR_DisposeProject(project_);
        EngineFolder::TearDown();
    }
    void Write(const std::string& relative, size_t bytes) {
        std::ofstream out(base_ / relative, std::ios::binary);
        out << std::string(bytes, 'd');
    }
    // Records of kind 0 for the texts, and the list of their addresses.
    struct List {
        std::vector<std::unique_ptr<Text>> texts;
        std::vector<DR_String*> records;
        explicit List(const std::vector<std::string>& items) {
            for (const std::string& item : items) {
                texts.push_back(std::make_unique<Text>(item));
                records.push_back(texts.back()->record);
            }
        }
        uint32_t Count() const { return uint32_t(records.size()); }
    };
    std::string Host(const std::string& relative) { return OnDriveC(base_ / relative); }
    bool Add(const std::vector<std::string>& hostPaths, const std::string& folder) {
        List list(hostPaths);
        Text target(folder);
        return DR_ROMAdd(project_, list.records.data(), list.Count(), target.record);
    }
    int32_t Count(const std::string& folder) {
        Text path(folder);
        return DR_ROMEntryCount(project_, path.record);
    }

    DR_Project project_ = nullptr;
};

TEST_F(DataFiles, AddingMakesTheFoldersOfThePath) {
    ASSERT_TRUE(Add({Host("files/thousand.bin")}, "\\Docs\\Pics"));
    EXPECT_EQ(Count("\\Docs\\Pics"), 1);
    EXPECT_EQ(Count("Docs\\\\Pics\\"), 1);
    EXPECT_EQ(Count("\\Docs"), 1);
    EXPECT_EQ(Count(""), 1);
    EXPECT_EQ(Count("\\"), 1);
    EXPECT_EQ(Count("\\docs"), 0); // case counts
    EXPECT_EQ(Count("\\Missing\\Pics"), 0);
    EXPECT_EQ(DR_ROMEstimate(project_), 1000u);
    EXPECT_EQ(DR_GetLastError(), 0);
}

// A folder holding a file whose name the code page cannot hold (the image would open it again by a
// narrow name of question marks, which names no file): refused when it is added, with the reason and
// the real name, and no entry of it is left; the other files stay addable.
TEST_F(DataFiles, AFolderWithANameTheCodePageCannotHoldIsRefusedWhenAdded) {
    fs::create_directories(base_ / "named");
    Write("named/plain.txt", 10);
    Write("named/\xE6\x97\xA5\xE6\x9C\xAC.txt", 20);
    EXPECT_FALSE(Add({Host("named")}, "\\Docs"));
    EXPECT_EQ(DR_GetLastError(), 1113);
    const std::string said = apitest::LastErrorText();
    EXPECT_NE(said.find("the name holds characters the ANSI code page lacks"), std::string::npos) << said;
    EXPECT_NE(said.find("named\\\xE6\x97\xA5\xE6\x9C\xAC.txt"), std::string::npos) << said;
    EXPECT_EQ(Count("\\Docs"), 0);
    EXPECT_EQ(DR_ROMEstimate(project_), 0u);
    ASSERT_TRUE(Add({Host("named/plain.txt")}, "\\Docs"));
    EXPECT_EQ(Count("\\Docs"), 1);
}

TEST_F(DataFiles, DuplicatesAndListsOfTheWrongKind) {
    ASSERT_TRUE(Add({Host("files/thousand.bin"), Host("files/thousand.bin")}, "\\A"));
    EXPECT_EQ(Count("\\A"), 2);
    // A second element of kind 2: the first is added, the answer is false and no error is stored.
    List list({Host("files/half.bin")});
    DR_String* wide = DR_NewString(2, 4);
    list.records.push_back(wide);
    Text target("\\A");
    EXPECT_FALSE(DR_ROMAdd(project_, list.records.data(), 2, target.record));
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(Count("\\A"), 3);
    DR_FreeString(wide);
    // Deleting a name of two entries takes the first.
    List doomed({"\\A\\thousand.bin"});
    EXPECT_TRUE(DR_ROMDelete(project_, doomed.records.data(), 1));
    EXPECT_EQ(Count("\\A"), 2);
    List root({"", "\\"});
    EXPECT_TRUE(DR_ROMDelete(project_, root.records.data(), 2));
    EXPECT_EQ(Count(""), 1);
    List missing({"\\A\\none.bin"});
    EXPECT_FALSE(DR_ROMDelete(project_, missing.records.data(), 1));
    EXPECT_EQ(DR_GetLastError(), -1);
}

TEST_F(DataFiles, RecordsGiveSourcePathsAndSizes) {
    // A folder made from a path holding a 500-byte file, after a 1,000-byte file.
    ASSERT_TRUE(Add({Host("files/thousand.bin")}, "\\F"));
    ASSERT_TRUE(Add({Host("files/half.bin")}, "\\F\\Made"));
    ASSERT_EQ(Count("\\F"), 2);
    std::vector<char> first(256, 'x'), second(256, 'x');
    DR_ROMEntryAttrib records[2] = {{{first.data(), 255, 7}, 0}, {{second.data(), 255, 7}, 0}};
    DR_ROMEntryAttrib* pointers[2] = {&records[0], &records[1]};
    Text folder("\\F");
    ASSERT_TRUE(DR_ROMGetEntryAttribArray(project_, folder.record, pointers));
    EXPECT_STREQ(first.data(), Host("files/thousand.bin").c_str());
    EXPECT_EQ(records[0].path.length, Host("files/thousand.bin").size());
    EXPECT_EQ(records[0].path.kind, 0);
    EXPECT_EQ(records[0].size, 1000u);
    EXPECT_STREQ(second.data(), "");
    EXPECT_EQ(records[1].path.length, 0u);
    EXPECT_EQ(records[1].size, 500u);
    // A buffer too short for the path is cut at its length, and the length tells the full size.
    std::vector<char> shortBuffer(6, 'x');
    DR_ROMEntryAttrib cut[2] = {{{shortBuffer.data(), 5, 0}, 0}, {{second.data(), 255, 0}, 0}};
    DR_ROMEntryAttrib* cutPointers[2] = {&cut[0], &cut[1]};
    ASSERT_TRUE(DR_ROMGetEntryAttribArray(project_, folder.record, cutPointers));
    EXPECT_EQ(std::string(shortBuffer.data()), Host("files/thousand.bin").substr(0, 5));
    EXPECT_EQ(cut[0].path.length, Host("files/thousand.bin").size());
    Text missing("\\Missing");
    EXPECT_FALSE(DR_ROMGetEntryAttribArray(project_, missing.record, pointers));
    EXPECT_EQ(DR_GetLastError(), 0);
}

TEST_F(DataFiles, FoldersComeWithAllTheyHold) {
    ASSERT_TRUE(Add({Host("files")}, ""));
    EXPECT_EQ(Count("\\files"), 3);
    EXPECT_EQ(Count("\\files\\sub"), 1);
    EXPECT_EQ(DR_ROMEstimate(project_), 1800u);
    // A file deleted since counts 0.
    fs::remove(base_ / "files" / "half.bin");
    EXPECT_EQ(DR_ROMEstimate(project_), 1300u);
}

// An estimate sums on a copy of the project's script: the project's tree is the same after it, fresh
// (its script not yet holding the standard folders) and holding data files.
TEST_F(DataFiles, AnEstimateLeavesTheProjectAsItWas) {
    const std::string fresh = apitest::ProjectText(project_);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(DR_ROMEstimate(project_), 0u);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(apitest::ProjectText(project_), fresh);
    ASSERT_TRUE(Add({Host("files/thousand.bin"), Host("files/sub")}, "\\Docs"));
    const std::string filled = apitest::ProjectText(project_);
    EXPECT_EQ(DR_ROMEstimate(project_), 1300u);
    EXPECT_EQ(apitest::ProjectText(project_), filled);
}

TEST_F(DataFiles, MovesAndRenames) {
    ASSERT_TRUE(Add({Host("files/thousand.bin"), Host("files/half.bin")}, "\\A"));
    List move({"\\A\\thousand.bin"});
    Text to("\\B");
    ASSERT_TRUE(DR_ROMMove(project_, move.records.data(), 1, to.record));
    EXPECT_EQ(Count("\\A"), 1);
    EXPECT_EQ(Count("\\B"), 1);
    // Into the folder it is in: to its end.
    ASSERT_TRUE(Add({Host("files/sub/inner.bin")}, "\\A"));
    List again({"\\A\\half.bin"});
    Text same("\\A");
    ASSERT_TRUE(DR_ROMMove(project_, again.records.data(), 1, same.record));
    EXPECT_EQ(Count("\\A"), 2);
    // A folder into itself or below it is refused and stays.
    List folder({"\\A"});
    Text inside("\\A\\Deeper");
    EXPECT_FALSE(DR_ROMMove(project_, folder.records.data(), 1, inside.record));
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(Count("\\A"), 3); // the made target folder stays
    EXPECT_EQ(DR_ROMEstimate(project_), 1800u);

    List renamed({"\\B\\thousand.bin"}), names({"\\x\\g.txt"});
    ASSERT_TRUE(DR_ROMRename(project_, renamed.records.data(), names.records.data(), 1));
    EXPECT_EQ(Count("\\B"), 1);
    List byNewName({"\\B\\g.txt"}), empty({"\\\\"});
    EXPECT_FALSE(DR_ROMRename(project_, byNewName.records.data(), empty.records.data(), 1));
    EXPECT_EQ(DR_GetLastError(), -1);
    List stillThere({"\\B\\g.txt"});
    EXPECT_TRUE(DR_ROMDelete(project_, stillThere.records.data(), 1));
    EXPECT_EQ(Count("\\B"), 0);
}

// The data files recorded alone to a simulated DVD recorder: isoinfo reads the volume identifiers
// cut to 32 characters, the project keeps the whole name on the tree's root, and 7z extracts every
// file byte for byte.
class RecordedDataFiles : public DataFiles {
protected:
    void SetUp() override {
        sim_.Start();
        if (HasFatalFailure()) return;
        DataFiles::SetUp();
    }
    void TearDown() override {
        DataFiles::TearDown();
        sim_.Stop();
    }
    apitest::SimRecorders sim_;
};

std::vector<float>* gDataDiscFractions = nullptr;
int32_t gDataDiscAnswer = 0; // what the callback answers
int32_t LogDataDiscProgress(float fraction, uintptr_t user) {
    if (user == 7) gDataDiscFractions->push_back(fraction);
    return gDataDiscAnswer;
}

using apitest::Quoted;

// The files of the tree as the disc names them, and their sources below the test's folder.
const std::vector<std::pair<std::string, std::string>> kRecordedFiles = {
    {"half.bin", "files/half.bin"},
    {"Docs/thousand.bin", "files/thousand.bin"},
    {"Docs/sub/inner.bin", "files/sub/inner.bin"},
};

// Each file unpacked below `unpacked` equals its source, byte for byte.
void ExpectSources(const fs::path& unpacked, const fs::path& base, const char* tool) {
    for (const auto& [onDisc, source] : kRecordedFiles) {
        int status = 0;
        const std::string compared = outsidetool::Run(
            "cmp " + Quoted(unpacked / onDisc) + " " + Quoted(base / source) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << tool << ", " << onDisc << ": " << compared;
    }
}

TEST_F(RecordedDataFiles, TheTreeIsRecordedAsADataDisc) {
    for (const char* tool : {"isoinfo", "7z", "xorriso", "cmp"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    ASSERT_TRUE(Add({Host("files/half.bin")}, ""));
    ASSERT_TRUE(Add({Host("files/thousand.bin"), Host("files/sub")}, "\\Docs"));
    sim_.AddDvdRecorder(1);
    ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    const std::string label = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ"; // 40 characters
    Text name(label);
    std::vector<float> fractions;
    gDataDiscFractions = &fractions;
    ASSERT_EQ(DR_ROMBuildToDisc(project_, name.record, &LogDataDiscProgress, 7), 0)
        << apitest::LastErrorText();
    gDataDiscFractions = nullptr;
    DR_UnSelectDevice();
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0f);
    bool hasFile = false, isDirectory = false;
    char rootName[64] = {};
    ASSERT_TRUE(ParvaneTestDataFolder(project_, &hasFile, &isDirectory, rootName));
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(std::string(rootName), label) << "the project keeps the data-disc script";

    const fs::path image = sim_.ImagePath(1);
    int status = 0;
    const std::string primary = outsidetool::Run("isoinfo -d -i " + Quoted(image) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << primary;
    const std::string cut = label.substr(0, 32);
    EXPECT_NE(primary.find("Volume id: " + cut + "\n"), std::string::npos) << primary;
    EXPECT_NE(primary.find("Volume set id: " + cut + "\n"), std::string::npos) << primary;
    const fs::path unpacked = base_ / "unpacked";
    const std::string extracted =
        outsidetool::Run("7z x -y -o" + Quoted(unpacked) + " " + Quoted(image) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << extracted;
    ExpectSources(unpacked, base_, "7z");

    // xorriso loads the image as a drive would hold it: the volume id it reports and every file it
    // copies out.
    const std::string info =
        outsidetool::Run("xorriso -abort_on FAILURE -indev " + Quoted(image) + " -pvd_info 2>&1", &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Volume Id    : " + cut + "\n"), std::string::npos) << info;
    const fs::path copied = base_ / "copied";
    const std::string copiedOut =
        outsidetool::Run("xorriso -abort_on FAILURE -osirrox on -indev " + Quoted(image) + " -extract / " +
                             Quoted(copied) + " 2>&1",
                         &status);
    ASSERT_EQ(status, 0) << copiedOut;
    ExpectSources(copied, base_, "xorriso");
}

// A callback answering 1 at its first call: the export returns 0 with no error, the disc stays blank
// and the callback is not called again.
TEST_F(RecordedDataFiles, ACancelAtTheFirstReportLeavesTheDiscBlank) {
    ASSERT_TRUE(Add({Host("files")}, ""));
    const int recorder = sim_.AddDvdRecorder(1);
    ASSERT_GT(recorder, 0);
    ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    Text name("CANCELLED");
    std::vector<float> fractions;
    gDataDiscFractions = &fractions;
    gDataDiscAnswer = 1;
    EXPECT_EQ(DR_ROMBuildToDisc(project_, name.record, &LogDataDiscProgress, 7), 0);
    gDataDiscAnswer = 0;
    gDataDiscFractions = nullptr;
    EXPECT_EQ(DR_GetLastError(), 0) << apitest::LastErrorText();
    EXPECT_EQ(fractions, std::vector<float>{0.0f});
    EXPECT_EQ(qorvel::GetRecorderState(sim_.Adapter(), 1).blocksWritten, 0);
}

// The recorder refusing the first write (an address it cannot write, which is not repeated): the
// export reports the failure with a text, and the project keeps the data-disc script it recorded from.
TEST_F(RecordedDataFiles, ARecorderErrorIsReported) {
    ASSERT_TRUE(Add({Host("files")}, ""));
    sim_.AddDvdRecorder(1);
    ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    qorvel::Fault refused;
    refused.opcode = 0x2A;   // WRITE(10)
    refused.senseKey = 0x05; // ILLEGAL REQUEST, invalid address for write
    refused.asc = 0x21;
    refused.ascq = 0x02;
    qorvel::QueueFault(sim_.Adapter(), 1, refused);
    Text name("REFUSED");
    const int32_t result = DR_ROMBuildToDisc(project_, name.record, nullptr, 0);
    EXPECT_EQ(result, 0x052102) << "the sense key, code and qualifier of the refusal";
    EXPECT_EQ(DR_GetLastError(), result);
    EXPECT_FALSE(apitest::LastErrorText().empty());
    EXPECT_EQ(qorvel::GetRecorderState(sim_.Adapter(), 1).blocksWritten, 0);
    bool hasFile = false, isDirectory = false;
    char rootName[64] = {};
    ASSERT_TRUE(ParvaneTestDataFolder(project_, &hasFile, &isDirectory, rootName));
    EXPECT_STREQ(rootName, "REFUSED");
}

// Two rounds in one process as a caller makes them, each with the engine started and ended, a new
// project, a new simulated recorder (the recording module loaded and registered again) and a folder of
// many files recorded to it: the second disc holds every file of its folder as the first did. The
// engine used to keep the recording module's objects of the first round, which answer E_FAIL once the
// module is set up again.
TEST(DataDiscRounds, ASecondRoundRecordsAsTheFirst) {
    ASSERT_TRUE(outsidetool::InUsrBin("isoinfo")) << "isoinfo is required (scripts/packages.txt)";
    outsidetool::ScratchFolder scratch("corvane-api-rounds-");
    ASSERT_TRUE(scratch.IsMade());
    for (const int files : {20, 200}) {
        SCOPED_TRACE(::testing::Message() << files << " files");
        const fs::path round = scratch.Path("round" + std::to_string(files));
        fs::create_directories(round / "data");
        for (int i = 0; i < files; ++i)
            std::ofstream(round / "data" / ("file" + std::to_string(i) + ".bin"), std::ios::binary)
                << std::string(4096, char('a' + i % 26));
        const std::string image = (round / "disc.img").string();
        qorvel::SimulatedHost recorder;
        ASSERT_EQ(recorder.Start(round / "recorder", ILBRANE_PATH), "");
        ASSERT_GE(qorvel::AddRecorder(recorder.Adapter(), 0, qorvel::DvdRecorderOnDriveR(image)), 0);
        const int32_t before = recorder.LoadBlankDisc(0, image);

        ASSERT_EQ(DR_Initialize(), 0);
        Text name("rounds"), folder(OnDriveC(round)), data(OnDriveC(round / "data")), top(""), label("ROUND");
        DR_Project project = DR_NewDR(name.record, folder.record, 1, 0);
        ASSERT_EQ(DR_GetLastError(), 0) << apitest::LastErrorText();
        EXPECT_TRUE(DR_ROMAdd(project, &data.record, 1, top.record));
        EXPECT_EQ(DR_SelectDevice(0), 0) << apitest::LastErrorText();
        DR_SetMediaInTest(false);
        EXPECT_EQ(DR_ROMBuildToDisc(project, label.record, nullptr, 0), 0) << apitest::LastErrorText();
        DR_UnSelectDevice();
        DR_DisposeProject(project);
        EXPECT_EQ(DR_Deinitialize(), 0);
        const int32_t blocks = recorder.BlocksWritten(0) - before;
        recorder.Stop();
        ASSERT_GT(blocks, files * 2);

        int status = 0;
        const std::string listed = outsidetool::Run("isoinfo -f -i " + Quoted(image) + " 2>&1", &status);
        ASSERT_EQ(status, 0) << listed;
        int found = 0;
        for (size_t at = listed.find(".bin;1"); at != std::string::npos; at = listed.find(".bin;1", at + 1))
            ++found;
        EXPECT_EQ(found, files) << listed;
    }
}

} // namespace
