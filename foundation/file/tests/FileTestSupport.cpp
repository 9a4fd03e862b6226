// The FILE tests' fixture: birth, string table, recorded reports.
#include "FileTestSupport.h"

#include "foundation/file/FilePackage.h"
#include "foundation/frame/Reporting.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Load.h"

#include "outside/win32/CodePages.h"
#include "outside/win32/files/Drives.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace filetest {
namespace {

// Shared at file level because the logging callback is a plain function without access to the
// fixture.
std::vector<Report> g_reports;

// The text comes from Up_G_buffer, not from the last parameter. Copying it into a string keeps it
// when that buffer changes.
int32_t RecordFileReport(void*, int32_t code, int16_t severity, const char*) {
    g_reports.push_back({code, severity, Up_G_buffer});
    return 0;
}

// The macro turns each catalogue row into one string, and the end marker closes the list.
const char* kDefaults[] = {
#define FILE_TEXT(index, text) text,
#include "foundation/file/FileTexts.def"
#undef FILE_TEXT
    STR_END_OF_DEFAULTS,
};

} // namespace

const std::vector<std::string>& CatalogueRows() {
    // Built on first use, leaving out the end marker.
    static const std::vector<std::string> rows(kDefaults, kDefaults + elvast::file::kCatalogueSize);
    return rows;
}

void FileTest::SetUp() {
    elvast::toolbox::InstallToolboxServices();
    ASSERT_EQ(U_Birth("FILE tests", 0), 0);
    ASSERT_EQ(U_SetLoggingCallback(RecordFileReport, nullptr), 0);
    g_reports.clear();
    FillStrings(true);
}

void FileTest::TearDown() {
    // The package must let go of table_ here, since it is destroyed together with the fixture.
    elvast::file::UseStringTable(nullptr);
    elvast::file::ResetFirstCallsForTesting();
    elvast::file::SetFileBuffering(0);
    win32::SetAnsiCodePage(1252);
    U_SetLoggingCallback(nullptr, nullptr);
    U_Death();
    g_reports.clear();
}

const std::vector<Report>& FileTest::Reports() const {
    return g_reports;
}

void FileTest::ClearReports() {
    g_reports.clear();
}

void FileTest::FillStrings(bool withCatalogue) {
    static const char* empty[] = {STR_END_OF_DEFAULTS};
    // The second, empty descriptor ends the list.
    STR_PackageDescriptor descriptors[] = {{0, &table_, withCatalogue ? kDefaults : empty},
                                           {0, nullptr, nullptr}};
    // A failed ASSERT leaves only this function, so the calling test would go on.
    ASSERT_EQ(STRp_BirthStrTab(descriptors), 0);
    elvast::file::UseStringTable(&table_);
}

void MappedDriveTest::SetUp() {
    FileTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-file-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a modifiable string.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    elvast::toolbox::ClearDirectories();
    win32::DriveConfig drive;
    drive.hostFolder = folder_.string();
    ASSERT_TRUE(win32::MapDrive('T', drive));
}

void MappedDriveTest::TearDown() {
    elvast::toolbox::ClearDirectories();
    win32::UnmapDrive('T');
    std::error_code ignored;
    // The error_code overload keeps a failed deletion from throwing out of the teardown.
    std::filesystem::remove_all(folder_, ignored);
    FileTest::TearDown();
}

} // namespace filetest
