// The folders re-encodes go into: names from the source's first eight characters, numbered
// alternatives when taken, and the refusal when all are taken.
#include "dvd/session/engine/TranscodePass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"

namespace {

// The tests see one folder from two sides: "Transcodes" under Host() is the same place as
// T:\Transcodes.
class TranscodeFolderTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        std::filesystem::create_directory(Host() / "Transcodes");
    }
    // Each call also creates the folder it names, so repeating a source yields the next free name.
    std::string Make(const std::string& source) {
        return TranscodePass::MakeUniqueTranscodeFolder(FileSpec("T:\\Transcodes"), source).GetName();
    }
};

TEST_F(TranscodeFolderTest, NamesFromTheSourceThenNumberedOnes) {
    const struct {
        const char* source;
        const char* first;
        const char* second;
        const char* third;
    } rows[] = {
        {"holiday.mpg", "holiday_", "_holiday001", "_holiday002"}, // the stem "holiday." has no extension
        {"ab.c.mpg", "ab_c_mpg", "_ab.c001.mpg", "_ab.c002.mpg"},
        {"clip", "clip", "_clip001", "_clip002"},
        {"x.m2v", "x_m2v", "_x001.m2v", "_x002.m2v"},
    };
    // "holiday.mpg" is cut to "holiday.", whose dot becomes an underscore in the plain name and
    // vanishes in "_holiday001". "ab.c.mpg" is exactly eight characters, so its extension survives
    // and the number goes before it. The rows share one parent folder, so their stems must differ.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(Make(row.source), row.first);
        EXPECT_EQ(Make(row.source), row.second);
        EXPECT_EQ(Make(row.source), row.third);
        EXPECT_TRUE(std::filesystem::is_directory(Host() / "Transcodes" / row.third));
    }
}

TEST_F(TranscodeFolderTest, AFileOfTheNameAlsoTakesIt) {
    std::filesystem::create_directory(Host() / "Transcodes" / "clip");
    MakeHostFile("Transcodes/_clip001", "x");
    EXPECT_EQ(Make("clip"), "_clip002");
}

TEST_F(TranscodeFolderTest, AllThousandTakenIsRefused) {
    std::filesystem::create_directory(Host() / "Transcodes" / "holiday_");
    // The plain name and the numbers 001 to 999 make up the thousand candidates.
    for (int i = 1; i < 1000; ++i) {
        // The longest name, "_holiday999", needs 12 bytes with its terminator.
        char name[16];
        std::snprintf(name, sizeof name, "_holiday%03d", i);
        std::filesystem::create_directory(Host() / "Transcodes" / name);
    }
    try {
        (void)Make("holiday.mpg");
        FAIL() << "a folder was made";
    } catch (const FileError& error) {
        EXPECT_EQ(error.GetError(), -16027);
    }
}

} // namespace
