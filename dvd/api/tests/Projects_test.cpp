// Project exports, called as a C program calls them, on folders of the test's own (drive C: is the
// host's root).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

class ApiProjects : public apitest::EngineFolder {
protected:
    // The project folder DR_NewDR makes for `name` below the base.
    fs::path ProjectFolder(const std::string& name) const { return base_ / "SS0" / "0000Tesmar" / name; }
};

TEST_F(ApiProjects, EmptyNameMakesProjectOneInTheBaseFolder) {
    Text name(""), folder(OnDriveC(base_));
    DR_Project project = DR_NewDR(name.record, folder.record, 1, 0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_TRUE(fs::is_regular_file(ProjectFolder("project1") / "project1.dr"));
    Text inside(OnDriveC(base_ / "SS0" / "0000Tesmar"));
    EXPECT_TRUE(DR_DRExist(nullptr, inside.record, name.record));
    EXPECT_EQ(DR_SaveDR(project), 0);
    DR_DisposeProject(project);
}

TEST_F(ApiProjects, NewProjectRecordsTheEngineInItsHistory) {
    Text name("history"), folder(OnDriveC(base_));
    DR_Project project = DR_NewDR(name.record, folder.record, 0, 0);
    ASSERT_EQ(DR_GetLastError(), 0);
    // Engine seconds count from local midnight starting 1 January 2000.
    std::tm base{};
    base.tm_year = 100;
    base.tm_mday = 1;
    base.tm_isdst = -1;
    const double now = std::difftime(std::time(nullptr), std::mktime(&base));
    uint32_t kind = 0, date = 0;
    char application[64] = {};
    EXPECT_EQ(ParvaneTestLastEdit(project, &kind, &date, application), 1);
    EXPECT_EQ(kind, 2u);
    EXPECT_STREQ(application, "Dravel");
    EXPECT_NEAR(double(date), now, 5.0);
    DR_DisposeProject(project);
}

TEST_F(ApiProjects, SameNameTwiceEmptiesTheFirstProjectsFolder) {
    Text name("twice"), folder(OnDriveC(base_));
    DR_Project first = DR_NewDR(name.record, folder.record, 0, 0);
    ASSERT_EQ(DR_GetLastError(), 0);
    std::ofstream(ProjectFolder("twice") / "left.txt") << "old";
    DR_DisposeProject(first);
    DR_Project second = DR_NewDR(name.record, folder.record, 0, 0);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_FALSE(fs::exists(ProjectFolder("twice") / "left.txt"));
    EXPECT_TRUE(fs::exists(ProjectFolder("twice") / "twice.dr"));
    DR_DisposeProject(second);
}

TEST_F(ApiProjects, NamesThatLeaveTheirFolderAreRefused) {
    Text folder(OnDriveC(base_));
    for (const char* bad : {"..", "a\\b", "x/y"}) {
        Text name(bad);
        DR_Project project = DR_NewDR(name.record, folder.record, 0, 0);
        ASSERT_NE(project, nullptr) << bad;
        EXPECT_NE(DR_GetLastError(), 0) << bad;
        EXPECT_EQ(DR_SaveDR(project), -1) << bad; // a project never made
        DR_DisposeProject(project);
    }
    EXPECT_FALSE(fs::exists(base_ / "SS0" / "0000Tesmar" / "a"));
}

// A folder the engine cannot use is refused as the media exports refuse a path: a host path and a
// relative one (-16049), a Windows path of a folder that does not exist or of a file (-16019); the
// project is made nowhere, least of all in the system temporary folder, where the next new project of
// that name would empty it. The other exports that take a folder refuse a host path the same way.
TEST_F(ApiProjects, AFolderTheEngineCannotUseIsRefused) {
    std::ofstream(base_ / "file.txt") << "a file";
    const char* root = getenv("TMPDIR");
    const fs::path temp = fs::path(root != nullptr && root[0] == '/' ? root : "/tmp") /
                          ("corvane-tmp-" + std::to_string(getuid())) / "SS0" / "0000Tesmar" / "elsewhere";
    struct Row {
        std::string folder;
        int32_t code;
        const char* said;
    };
    const Row rows[] = {
        {base_.string(), -16049, "the engine takes Windows paths that begin with a drive letter"},
        {"relative\\projects", -16049, "the engine takes Windows paths that begin with a drive letter"},
        {OnDriveC(base_ / "missing"), -16019, "No such folder: a new project goes into a folder that exists"},
        {OnDriveC(base_ / "file.txt"), -16019,
         "No such folder: a new project goes into a folder that exists"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        for (const bool style : {false, true}) {
            Text name("elsewhere"), folder(row.folder);
            DR_Project project = style ? DR_StyleNewDR(name.record, folder.record, 1, 0)
                                       : DR_NewDR(name.record, folder.record, 1, 0);
            EXPECT_EQ(DR_GetLastError(), row.code);
            EXPECT_NE(apitest::LastErrorText().find(row.said), std::string::npos) << apitest::LastErrorText();
            EXPECT_EQ(DR_SaveDR(project), -1); // no project was made
            DR_DisposeProject(project);
            EXPECT_FALSE(fs::exists(temp));
            EXPECT_FALSE(fs::exists(base_ / "missing"));
        }
    }

    Text host(base_.string()), name("host");
    EXPECT_FALSE(DR_DRExist(nullptr, host.record, name.record));
    Text made("made"), folder(OnDriveC(base_));
    DR_Project project = DR_NewDR(made.record, folder.record, 1, 0);
    ASSERT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(DR_SaveAsDR(project, host.record, name.record, false), -16049);
    EXPECT_EQ(DR_BuildVolume(project, host.record, nullptr, 0), -16049);
    EXPECT_EQ(DR_BuildVolumeToDisc(project, host.record, name.record, 0, nullptr, 0), -16049);
    EXPECT_FALSE(DR_LoadStyleSets(project, host.record));
    EXPECT_EQ(DR_GetLastError(), -16049);
    Text file((base_ / "file.txt").string());
    DR_MediaFileInfo info{};
    EXPECT_EQ(DR_AddMediaFile(project, file.record, &info, nullptr, 0), -16049);
    EXPECT_EQ(DR_SetJacketPicture(project, file.record), -16049);
    DR_DisposeProject(project);
}

TEST_F(ApiProjects, SaveAsEmptiesTheTargetOnlyWhenAsked) {
    Text name("saved"), folder(OnDriveC(base_));
    DR_Project project = DR_NewDR(name.record, folder.record, 0, 0);
    ASSERT_EQ(DR_GetLastError(), 0);
    const fs::path target = base_ / "out" / "copy";
    fs::create_directories(target);
    std::ofstream(target / "old.txt") << "old";
    Text outFolder(OnDriveC(base_ / "out")), outName("copy");
    // A folder that is not empty is refused by the save.
    EXPECT_NE(DR_SaveAsDR(project, outFolder.record, outName.record, false), 0);
    EXPECT_TRUE(fs::exists(target / "old.txt"));
    EXPECT_EQ(DR_SaveAsDR(project, outFolder.record, outName.record, true), 0);
    EXPECT_FALSE(fs::exists(target / "old.txt"));
    EXPECT_FALSE(fs::is_empty(target));
    DR_DisposeProject(project);
}

TEST_F(ApiProjects, EmptyTemporaryDirEmptiesTheProjectsTemporaryFolder) {
    Text name("temp"), folder(OnDriveC(base_));
    DR_Project project = DR_NewDR(name.record, folder.record, 0, 0);
    ASSERT_EQ(DR_GetLastError(), 0);
    // The project's temporary folder is the base folder it was made in.
    std::ofstream(base_ / "scratch.bin") << "scratch";
    fs::create_directories(base_ / "TempBuilds" / "one");
    EXPECT_EQ(DR_EmptyTemporaryDir(project), 0);
    EXPECT_TRUE(fs::is_directory(base_));
    EXPECT_TRUE(fs::is_empty(base_));
    DR_DisposeProject(project);
}

TEST_F(ApiProjects, NullHandlesAndRecordsFailWithoutHarm) {
    EXPECT_EQ(DR_SaveDR(nullptr), -1);
    EXPECT_EQ(DR_EmptyTemporaryDir(nullptr), -1);
    EXPECT_EQ(DR_SaveAsDR(nullptr, nullptr, nullptr, true), -1);
    EXPECT_FALSE(DR_DRExist(nullptr, nullptr, nullptr));
    DR_DisposeProject(nullptr);
    void* emptyCell = nullptr;
    EXPECT_EQ(DR_SaveDR(&emptyCell), -1);
}

} // namespace

namespace {

// Without a folder the project goes below the system temporary folder; given as the base folder
// itself, that folder is never emptied.
// Only the three project types are made: another type is refused before the project's folder is
// made, as the build would refuse it.
TEST_F(ApiProjects, ProjectTypesOtherThanDVDSVCDAndVCDAreRefused) {
    for (const int32_t type : {99, 3, -1}) {
        SCOPED_TRACE(type);
        Text name("typed"), folder(OnDriveC(base_));
        DR_Project project = DR_NewDR(name.record, folder.record, 1, type);
        EXPECT_EQ(DR_GetLastError(), -1);
        EXPECT_NE(apitest::LastErrorText().find("is none of 0 (DVD), 1 (SVCD) and 2 (VCD)"),
                  std::string::npos)
            << apitest::LastErrorText();
        EXPECT_FALSE(fs::exists(ProjectFolder("typed")));
        EXPECT_EQ(DR_SaveDR(project), -1);
        DR_DisposeProject(project);
    }
}

// A project asked for before the engine's start-up (or after its shut-down) says so; the handle
// holds no project.
TEST(ApiProjectsBeforeStartUp, ANewProjectNeedsTheEngineStarted) {
    DR_Deinitialize();
    char pattern[] = "/tmp/corvane-api-nostart-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Text name("early"), folder(OnDriveC(pattern));
    DR_Project project = DR_NewDR(name.record, folder.record, 1, 0);
    EXPECT_EQ(DR_GetLastError(), -19001);
    EXPECT_NE(apitest::LastErrorText().find("Not Initialized: DR_Initialize must be called"),
              std::string::npos)
        << apitest::LastErrorText();
    EXPECT_EQ(DR_MovieCount(project), 0);
    EXPECT_EQ(DR_GetLastError(), -1);
    DR_DisposeProject(project);
    EXPECT_TRUE(fs::is_empty(pattern));
    fs::remove_all(pattern);
}

TEST(ApiProjectsInSystemTemp, NullFolderUsesSystemTempWhichIsNotEmptied) {
    ASSERT_EQ(DR_Initialize(), 0);
    const char* root = getenv("TMPDIR");
    const fs::path temp = fs::path(root != nullptr && root[0] == '/' ? root : "/tmp") /
                          ("corvane-tmp-" + std::to_string(getuid()));
    const fs::path folder = temp / "SS0" / "0000Tesmar" / "corvane-api-null-folder";
    Text name("corvane-api-null-folder");
    DR_Project project = DR_NewDR(name.record, nullptr, 0, 0);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_TRUE(fs::exists(folder / "corvane-api-null-folder.dr"));
    DR_DisposeProject(project);

    Text base(OnDriveC(temp));
    project = DR_NewDR(name.record, base.record, 0, 0);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(DR_EmptyTemporaryDir(project), -43028);
    EXPECT_TRUE(fs::exists(folder / "corvane-api-null-folder.dr"));
    DR_DisposeProject(project);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    DR_Deinitialize();
}

} // namespace
