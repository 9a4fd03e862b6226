// Tests of the message catalogue, the error-number texts, the appended error texts, version words and
// version checks.
#include "FrameTestSupport.h"

#include "foundation/frame/Catalogue.h"

#include <cstring>
#include <string>

namespace {

using frametest::FrameTest;
using frametest::Reports;

TEST(CatalogueTest, HoldsTheTextsByIndex) {
    struct Row {
        int32_t index;
        const char* text;
    };
    const Row rows[] = {
        {0, ""},
        {3, " can't continue"},
        {4, "%s at line %d in file \"%s\"."},
        {7, "not enough memory to create %s.\n(%ldK requested, %ldK available)"},
        {23, "file not found"},
        {39, "an undefined code was passed to Gestalt"},
        {53, "assertion failed\n%s\nline: %ld of file: %s."},
        {63, "Win32"},
        {65, "unknown"},
        {92, " debug info"},
        {103, "QuickTime controller error"},
        {105, "( %d :: %d )"},
        {117, "Out of memory.\n(%ldK requested, %ldK available)"},
        {118, "unknown string"},
        {5000, "unknown string"},
    };
    for (const Row& row : rows) EXPECT_STREQ(Up_EnglishString(row.index), row.text) << row.index;
    for (int32_t index = 0; index <= 117; ++index)
        EXPECT_STRNE(Up_EnglishString(index), "unknown string") << index;
}

const char* OverrideNine(void* reference, int32_t index) {
    return index == 9 ? static_cast<const char*>(reference) : nullptr;
}

TEST(CatalogueTest, OverrideReplacesOnlyTheIndexesItAnswers) {
    U_SetStringCallback(OverrideNine, const_cast<char*>("structures absent"));
    EXPECT_STREQ(Up_EnglishString(9), "structures absent");
    EXPECT_STREQ(Up_EnglishString(10), "Error reporting error: %s");
    U_SetStringCallback(nullptr, nullptr);
    EXPECT_STREQ(Up_EnglishString(9), "null internal structures.");
}

TEST(CatalogueTest, SystemErrorsTryExactNumbersBeforeRanges) {
    struct Row {
        int32_t error;
        const char* text;
    };
    const Row rows[] = {
        {-33, "directory full"},
        {-43, "file not found"},
        {-50, "bad parameter"},
        {-108, "Out of memory."},
        {-111, "invalid memory block"},
        {-192, "resource not found"},
        {-2000, "QuickTime error"},
        {-2030, "QuickTime error"},
        {-2050, "bad QuickTime data reference"},
        {-2058, "QuickTime error"},
        {-2059, ""},
        {-2813, "code fragment library too old"},
        {-2850, "code fragment error"},
        {-8961, "missing QuickTime codec"},
        {-8965, "QuickTime codec error"},
        {-9404, "QuickTime digitizing error"},
        {-9994, "QuickTime controller error"},
        {-1, ""},
        {0, ""},
    };
    for (const Row& row : rows) EXPECT_STREQ(U_GetSysEnglish(row.error), row.text) << row.error;
}

TEST(CatalogueTest, LibraryErrorTexts) {
    EXPECT_STREQ(U_GetErrEnglish(0), "no error occurred");
    EXPECT_STREQ(U_GetErrEnglish(4), "Out of memory.");
    EXPECT_STREQ(U_GetErrEnglish(12), "multiple births");
    EXPECT_STREQ(U_GetErrEnglish(1), "");
    EXPECT_STREQ(U_GetErrEnglish(13), "");
}

TEST(CatalogueTest, ErrorTextsAreAppendedToThePendingMessage) {
    struct Row {
        bool system;
        int32_t error;
        const char* message;
        const char* result;
    };
    const Row rows[] = {
        {false, 99, "Open failed.", "Open failed (63)."},
        {false, 3, "Open failed.", "Open failed -- a bad parameter was passed."},
        {false, 3, "", "a bad parameter was passed."},
        {true, -43, "Open failed.", "Open failed -- file not found (-43)."},
        {true, -1, "Open failed.", "Open failed (-1)."},
    };
    for (const Row& row : rows) {
        std::strcpy(Up_G_buffer, row.message);
        if (row.system)
            Up_SysEnglishError(row.error);
        else
            Up_CoSAEnglishError(row.error);
        EXPECT_STREQ(Up_G_buffer, row.result) << row.error;
    }
}

TEST(CatalogueTest, VersionWordsAsText) {
    struct Row {
        uint32_t word;
        const char* text;
    };
    const uint32_t win32Build = (2u << 19) | (1u << 15) | (3u << 11) | (1u << 9) | 12u | (9u << 22);
    const Row rows[] = {
        {0x88600, "1.1"},
        {0x88000, "1.1x0"},
        {win32Build, "2.1.3x12 (Win32)"},
        {0x88600 | 0x80000000u, "1.1\xBC"},
        {0x88600 | (12u << 22), "1.1 (unknown)"},
        {0x88600 | (1u << 22), "1.1 (Macintosh)"},
    };
    for (const Row& row : rows) {
        char text[64];
        EXPECT_EQ(U_AsciiVersion(row.word, text), 0);
        EXPECT_STREQ(text, row.text) << std::hex << row.word;
    }
    EXPECT_EQ(U_PkgObjectVersion(), 0x390003);
    EXPECT_EQ(STR_PkgObjectVersion(), 0x30019);
}

TEST_F(FrameTest, VersionChecksReportAMismatch) {
    elvast::ResetVersionCheckForTesting();
    EXPECT_EQ(STR_CheckVersions(0x1C0009, 3), 0);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(STR_CheckVersions(0x1C0009, 2), 7);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].severity, 16);
    EXPECT_EQ(Reports()[0].code, 0x1C0009);
    EXPECT_NE(Reports()[0].text.find("Plug-in version mismatch detected"), std::string::npos);
    EXPECT_NE(Reports()[0].text.find("(\"STR package\" v3 != \"STR\" v2)"), std::string::npos)
        << Reports()[0].text;
    Reports().clear();
    EXPECT_EQ(U_CheckVersions(0x170009, 56), 7);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].text.find("(\"U package\" v57 != \"U\" v56)"), std::string::npos);
    EXPECT_EQ(U_CheckVersions(0x170009, 57), 0);
}

} // namespace
