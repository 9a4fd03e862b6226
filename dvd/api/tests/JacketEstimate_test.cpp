// The jacket picture and the project size estimate, on a still and files the test makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

// Fixture that gives each test a still picture and a 1000-byte data file in the engine's folder. A
// test calls Open before it uses `project_`, and TearDown disposes the project before the base
// class cleans up.
class JacketEstimate : public apitest::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before `base_` is used.
        if (HasFatalFailure()) return;
        still_ = base_ / "still.bmp";
        ASSERT_TRUE(apitest::MakeStill(still_)) << "ffmpeg is required (scripts/packages.txt)";
        std::ofstream(base_ / "data.bin", std::ios::binary) << std::string(1000, 'd');
    }
    void TearDown() override {
        DR_DisposeProject(project_);
        EngineFolder::TearDown();
    }
    // Overwrites `project_` without disposing what it held, so a test that opens a second project
    // disposes the first one itself.
    void Open(int32_t type) {
        Text name("sized"), folder(OnDriveC(base_));
        project_ = DR_NewDR(name.record, folder.record, 1, type);
        ASSERT_EQ(DR_GetLastError(), 0);
    }
    // A menu made from the still; the data file added to the tree's root.
    void AddMenuAndData() {
        const DR_MediaStream stream = apitest::AddFirstStream(project_, still_);
        char menu[DR_MENU_NAME_SIZE] = {};
        ASSERT_EQ(DR_CreateMenu(project_, stream, nullptr, menu), 0);
        Text data(OnDriveC(base_ / "data.bin")), root("");
        DR_String* list[] = {data.record};
        ASSERT_TRUE(DR_ROMAdd(project_, list, 1, root.record));
    }

    fs::path still_;
    DR_Project project_ = nullptr;
};

TEST_F(JacketEstimate, JacketAddedTwiceIsImportedOnce) {
    Open(0);
    Text path(OnDriveC(still_));
    ASSERT_EQ(DR_SetJacketPicture(project_, path.record), 0);
    // Counted after the first import, as the baseline that the second call with the same path must
    // leave unchanged.
    const int32_t entries = ParvaneTestPaletteEntries(project_, false);
    char entry[64] = {};
    int32_t streamId = -1;
    ASSERT_TRUE(ParvaneTestJacket(project_, entry, &streamId));
    EXPECT_GT(std::strlen(entry), 0u);
    ASSERT_EQ(DR_SetJacketPicture(project_, path.record), 0);
    EXPECT_EQ(ParvaneTestPaletteEntries(project_, false), entries);
    char again[64] = {};
    int32_t againId = -1;
    ASSERT_TRUE(ParvaneTestJacket(project_, again, &againId));
    EXPECT_STREQ(again, entry);
    EXPECT_EQ(againId, streamId);
}

// A picture that cannot be imported keeps the import's own report and sets no jacket.
TEST_F(JacketEstimate, FailedImportKeepsItsReport) {
    Open(0);
    Text path(OnDriveC(base_ / "missing.bmp"));
    const int32_t code = DR_SetJacketPicture(project_, path.record);
    EXPECT_NE(code, 0);
    EXPECT_EQ(DR_GetLastError(), code);
    DR_String* message = DR_NewString(0, 400);
    DR_GetLastErrorMessage(message);
    // The import's own message must survive; a later complaint about an empty node name would hide
    // the real cause.
    EXPECT_EQ(std::string(static_cast<char*>(message->data)).find("Node name is empty"), std::string::npos);
    DR_FreeString(message);
    char entry[64] = {};
    int32_t streamId = -1;
    ASSERT_TRUE(ParvaneTestJacket(project_, entry, &streamId));
    EXPECT_STREQ(entry, "");
}

TEST_F(JacketEstimate, SectorsOfTheProjectTypePlusTheDataFiles) {
    for (const int32_t type : {0, 2}) {
        SCOPED_TRACE(type);
        // TearDown disposes only the last project, so the one from the previous round goes here.
        if (project_ != nullptr) {
            DR_DisposeProject(project_);
            project_ = nullptr;
        }
        Open(type);
        // Starts at 7 so that the 0 below proves the call wrote the value.
        uint64_t empty = 7;
        ASSERT_EQ(DR_EstimateDR(project_, &empty), 0);
        EXPECT_EQ(empty, 0u);
        AddMenuAndData();
        uint64_t bytes = 0;
        ASSERT_EQ(DR_EstimateDR(project_, &bytes), 0);
        EXPECT_EQ(DR_ROMEstimate(project_), 1000u);
        // More than the data file alone, so the menu counts too and the unsigned subtractions
        // below cannot wrap.
        ASSERT_GT(bytes, 1000u);
        const uint64_t sectorBytes = type == 0 ? 2048 : 2352;
        // The data file counts by its bytes, not rounded up to sectors: 10 sectors of type 0 give
        // 20480 + 1000 = 21480, and 20480 % 2048 is 0.
        EXPECT_EQ((bytes - 1000) % sectorBytes, 0u) << bytes;
        // Rules out the other type's sector size: 20480 % 2352 is 1664. Both sizes divide 301056,
        // so this holds only while the menu's sectors are no multiple of 147 (type 0) or 128 (type
        // 2).
        EXPECT_NE((bytes - 1000) % (type == 0 ? 2352 : 2048), 0u) << bytes;
    }
}

} // namespace
