// The string, last-error, language and life-cycle exports, called as a C program calls them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

// A record of DR_NewString, freed at the end of the scope.
struct Record {
    DR_String* record;
    Record(int32_t kind, int32_t length) : record(DR_NewString(kind, length)) {}
    ~Record() { DR_FreeString(record); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
};

// Makes the last error that of a failed framed export; answers its full text.
std::string FailOnce() {
    DR_SetApplicationName(nullptr);
    Record all(0, 512);
    DR_GetLastErrorMessage(all.record);
    return static_cast<const char*>(all.record->data);
}

TEST(ApiStrings, NewStringGivesZeroedUnitsOfItsKind) {
    const struct {
        int32_t kind;
        size_t unit;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {7, 1}};
    for (const auto& row : cases) {
        Record made(row.kind, 5);
        ASSERT_NE(made.record, nullptr);
        EXPECT_EQ(made.record->kind, row.kind);
        EXPECT_EQ(made.record->length, 5u);
        const auto* bytes = static_cast<const unsigned char*>(made.record->data);
        for (size_t i = 0; i < 6 * row.unit; ++i) EXPECT_EQ(bytes[i], 0) << row.kind << " at " << i;
    }
    EXPECT_EQ(DR_NewString(0, -1), nullptr);
    DR_FreeString(nullptr);
}

TEST(ApiErrors, FailureIsKeptUntilTheNextFramedExport) {
    Record drain(0, 256); // a status an earlier operation left
    DR_GetStatusMessage(drain.record);
    const std::string text = FailOnce();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(DR_GetLastError(), -1);
    // Reading, and the exports without the frame, leave it as it is.
    Record again(0, 512);
    EXPECT_EQ(DR_GetLastErrorMessage(again.record), -1);
    EXPECT_EQ(std::string(static_cast<const char*>(again.record->data)), text);
    DR_FreeString(DR_NewString(0, 3));
    DR_FreeString(nullptr);
    EXPECT_EQ(DR_ErrorLanguageIndexCount(), 13);
    EXPECT_EQ(DR_GetLastError(), -1);
    // The status export is framed: it erases the error and empties the status.
    Record status(0, 16);
    EXPECT_EQ(DR_GetStatusMessage(status.record), 0);
    EXPECT_EQ(status.record->length, 0u);
    EXPECT_EQ(DR_GetLastError(), 0);
    Record empty(0, 16);
    EXPECT_EQ(DR_GetLastErrorMessage(empty.record), 0);
    EXPECT_EQ(empty.record->length, 0u);
}

TEST(ApiErrors, CopyRuleCutsZeroesAndReportsTheFullLength) {
    const std::string text = FailOnce();
    ASSERT_GT(text.size(), 10u);

    Record narrow(0, 10);
    std::memset(narrow.record->data, 'x', 11); // no help from a fresh buffer's zeros
    EXPECT_EQ(DR_GetLastErrorMessage(narrow.record), -1);
    const auto* bytes = static_cast<const char*>(narrow.record->data);
    EXPECT_EQ(std::string(bytes, 9), text.substr(0, 9));
    EXPECT_EQ(bytes[9], '\0');
    EXPECT_EQ(bytes[10], '\0');
    EXPECT_EQ(narrow.record->length, text.size());

    Record wide(2, 10);
    DR_GetLastErrorMessage(wide.record);
    const auto* units = static_cast<const char16_t*>(wide.record->data);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(units[i], char16_t(static_cast<unsigned char>(text[i])));
    EXPECT_EQ(units[9], u'\0');
    EXPECT_EQ(units[10], u'\0');
    EXPECT_EQ(wide.record->length, text.size());

    Record other(3, 10);
    DR_GetLastErrorMessage(other.record);
    const auto* words = static_cast<const uint32_t*>(other.record->data);
    for (size_t i = 0; i <= 10; ++i) EXPECT_EQ(words[i], 0u);
    EXPECT_EQ(other.record->length, text.size());

    // No room at all: nothing is written, the length still tells what is needed.
    char untouched = 'x';
    DR_String none{&untouched, 0, 0};
    DR_GetLastErrorMessage(&none);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(none.length, text.size());
    EXPECT_EQ(DR_GetLastErrorMessage(nullptr), -1);
}

TEST(ApiErrors, NullRecordsFailTheFramedExports) {
    EXPECT_EQ(DR_GetStatusMessage(nullptr), -1);
    EXPECT_EQ(DR_GetErrorLanguageName(0, nullptr), -1);
    DR_SetApplicationName(nullptr);
    EXPECT_EQ(DR_GetLastError(), -1);
}

TEST(ApiErrors, RecordsOfBadShapeAreReadSafelyOrRefused) {
    ASSERT_EQ(DR_Initialize(), 0);
    // A folder record whose buffer (length + 1 bytes) holds no zero: read up to its length only.
    char pattern[] = "/tmp/corvane-api-records-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path base = pattern;
    std::filesystem::create_directories(base / "inside");
    std::string path = "C:" + base.string();
    for (char& c : path)
        if (c == '/') c = '\\';
    std::vector<char> unterminated(path.begin(), path.end());
    unterminated.push_back('Z');
    DR_String folder{unterminated.data(), uint32_t(path.size()), 0};
    Record inside(0, 6);
    std::memcpy(inside.record->data, "inside", 6);
    EXPECT_TRUE(DR_DRExist(nullptr, &folder, inside.record));
    // A negative length: refused, nothing read.
    char16_t unit = u'x';
    DR_String negative{&unit, 0xFFFFFFFFu, 2};
    DR_SetApplicationName(&negative);
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_FALSE(DR_DRExist(nullptr, &negative, inside.record));
    // A kind without text is an empty name.
    DR_String other{&unit, 1, 7};
    DR_SetApplicationName(&other);
    EXPECT_EQ(DR_GetLastError(), 0);
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    EXPECT_EQ(DR_Deinitialize(), 0);
}

TEST(ApiLanguages, NamesAreWholeAndTerminated) {
    const struct {
        int32_t index;
        const char* name;
    } cases[] = {{0, "SimpleChinese"}, {1, "TraditionalChinese"}, {2, "English"}, {12, "Thai"}};
    for (const auto& row : cases) {
        char buffer[DR_LANGUAGE_NAME_SIZE];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(DR_GetErrorLanguageName(row.index, buffer), 0);
        EXPECT_STREQ(buffer, row.name);
    }
    for (const int32_t index : {13, -1}) {
        char buffer[DR_LANGUAGE_NAME_SIZE];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(DR_GetErrorLanguageName(index, buffer), 0);
        EXPECT_EQ(std::memcmp(buffer, "\0\0\0\0", 4), 0);
        EXPECT_EQ(buffer[4], 'x');
        EXPECT_EQ(DR_SetErrorLanguage(index), 0);
    }
    EXPECT_EQ(DR_ErrorLanguageIndexCount(), 13);
    EXPECT_EQ(DR_SetErrorLanguage(2), 0);
}

// Message folders beside a host program of the test's own: an English and a French text of the
// frame's message for a refused argument (high-level code -15).
class ApiErrorLanguages : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-api-languages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        WriteMessages("English", "-15 S Refused:");
        WriteMessages("French", "-15 S Refus :");
        std::ofstream(base_ / "prog.exe") << "program";
        ASSERT_EQ(DR_Initialize(), 0); // the file layer the finder looks through
        std::string program = "C:" + (base_ / "prog.exe").string();
        for (char& c : program)
            if (c == '/') c = '\\';
        ParvaneTestSetHostProgram(program.c_str());
    }
    void TearDown() override {
        ParvaneTestSetHostProgram("");
        DR_Deinitialize();
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }
    // A little-endian UTF-16 message file of the high-level domain with one line.
    void WriteMessages(const std::string& language, const std::string& line) const {
        const std::filesystem::path folder = base_ / "Error Strings" / language;
        std::filesystem::create_directories(folder);
        std::string bytes("\xFF\xFE", 2);
        for (const char c : line + "\n") bytes += std::string{c, '\0'};
        std::ofstream(folder / "HighLevelErrMessages.txt", std::ios::binary) << bytes;
    }

    std::filesystem::path base_;
};

TEST_F(ApiErrorLanguages, LanguageSwitchPicksTheOtherFolderAndBadIndexesChangeNothing) {
    EXPECT_EQ(FailOnce().rfind("Refused: ", 0), 0u);
    EXPECT_EQ(DR_SetErrorLanguage(3), 0);
    EXPECT_EQ(FailOnce().rfind("Refus : ", 0), 0u);
    for (const int32_t index : {13, -1}) {
        EXPECT_EQ(DR_SetErrorLanguage(index), 0) << index;
        EXPECT_EQ(FailOnce().rfind("Refus : ", 0), 0u) << index;
    }
    // A language without a folder of its own has no text for the code: the built-in default.
    EXPECT_EQ(DR_SetErrorLanguage(4), 0);
    EXPECT_EQ(FailOnce().rfind("Unknown error ", 0), 0u);
    EXPECT_EQ(DR_SetErrorLanguage(2), 0);
    EXPECT_EQ(FailOnce().rfind("Refused: ", 0), 0u);
}

TEST(ApiLifeCycle, StopsWithoutAStartAndTwice) {
    EXPECT_EQ(DR_Deinitialize(), 0);
    EXPECT_EQ(DR_Deinitialize(), 0);
}

TEST(ApiLifeCycle, StartsWithoutPluginsOrRegistryValuesAndStopsAgain) {
    ASSERT_EQ(DR_Initialize(), 0);
    Record name(2, 4);
    const char16_t units[] = u"Mark";
    std::memcpy(name.record->data, units, 8);
    DR_SetApplicationName(name.record);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(DR_Initialize(), 0); // a second start replaces what the first made
    EXPECT_EQ(DR_Deinitialize(), 0);
    EXPECT_EQ(DR_Deinitialize(), 0);
}

// A host that exits without stopping the engine: the engine's objects go with the process's statics,
// and the exit stays clean (the sanitizer turns a double free there into a failed exit).
TEST(ApiLifeCycleDeathTest, ExitWithoutStoppingTheEngineIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (DR_Initialize() != 0) std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ApiLifeCycle, QuickTimeStartsCountAndStop) {
    EXPECT_EQ(DR_QTInitialize(), 0);
    EXPECT_EQ(DR_QTInitialize(), 0);
    EXPECT_EQ(DR_QTDeinitialize(), 0);
    EXPECT_EQ(DR_QTDeinitialize(), 0);
    EXPECT_EQ(DR_GetLastError(), 0);
}

} // namespace
