// A fixture for the FILE package's tests: the library born around each test with the Toolbox
// emulation's services, the package's string table filled from its catalogue, and every report
// recorded (the message as formatted, its location code and severity).
#pragma once

#include "foundation/frame/StringTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace filetest {

struct Report {
    int32_t code;
    int16_t severity;
    std::string text;
};

// The catalogue rows as committed, in index order.
const std::vector<std::string>& CatalogueRows();

class FileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The reports since the test began (or since the last Clear).
    const std::vector<Report>& Reports() const;
    void ClearReports();
    // Fills the string table as the library's user does at start-up (empty: no strings).
    void FillStrings(bool withCatalogue);
    STR_Table table_{};
};

// The fixture above with a temporary folder mapped as the drive T: and the File Manager's tables
// forgotten before and after each test.
class MappedDriveTest : public FileTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path folder_;
};

} // namespace filetest
