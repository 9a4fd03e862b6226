// Tests of the FILE package's frame: reporter, translation, version check, capabilities, module life.
#include "FileTestSupport.h"

#include "foundation/file/FilePackage.h"
#include "foundation/frame/Reporting.h"

#include <cstring>

namespace {

using filetest::FileTest;
namespace ef = elvast::file;

// One expected outcome of ReportError. The code and the optional name go in, and the message and
// severity must come out. An empty message ends the row's checks early, so the severity of the
// code 0 row is never compared.
struct ReporterRow {
    int32_t code;
    // Null selects the wording without a name: 784 with "a.txt" gives file "a.txt" not found, with
    // null just file not found. It need not be a file name, since code 5 takes a routine's name
    // and 769 takes an action.
    const char* name;
    const char* message; // empty: no report
    int16_t severity;
};

TEST_F(FileTest, ReporterShowsTheStatusTablesMessages) {
    const ReporterRow rows[] = {
        {0, "a.txt", "", 0},
        {2, nullptr, "internal structure is damaged.", 16},
        {3, "a.txt", "invalid parameter.", 8},
        {5, "FILE_Copy", "unimplemented function \"FILE_Copy\".", 8},
        {5, nullptr, "unimplemented function.", 8},
        {769, "delete", "can not delete a directory.", 8},
        {769, nullptr, "invalid action on a directory.", 8},
        {770, nullptr, "requested action only valid on a directory.", 8},
        {771, "a.txt", "invalid file specification.", 8},
        {773, nullptr, "invalid file location specification.", 8},
        {777, "x", "illegal search for parent directory of root.", 8},
        {782, "rename", "cannot rename an open file.", 8},
        {783, nullptr, "invalid action on closed file.", 8},
        {784, "a.txt", "file \"a.txt\" not found.", 8},
        {784, nullptr, "file not found.", 8},
        {785, "a.txt", "disk is full.", 8},
        {786, nullptr, "attempt to read past end of file.", 8},
        {789, "a.txt", "unknown error (789).", 8},
        {790, "a.txt", "can't access file \"a.txt\".", 8},
        {792, nullptr, "file aleady exists.", 8},
        {793, "a.txt", "unable to overwrite \"a.txt\".", 8},
        {793, nullptr, "Unable to overwrite file.", 8},
        {797, "b", "file buffering must be enabled.", 8},
        {798, nullptr, "file not opened in asynchronous mode.", 8},
        {-43, nullptr, "unknown error (-43).", 8},
    };
    // Codes without a message of their own, such as 789 and -43, end in the "unknown error"
    // sentence with the number filled in, whether or not a name was passed.
    for (const ReporterRow& row : rows) {
        ClearReports();
        // The code comes back unchanged, 0 included, so a caller can return the result of the
        // report directly.
        EXPECT_EQ(ef::ReportError(27, row.code, row.name), row.code);
        if (row.message[0] == '\0') {
            EXPECT_TRUE(Reports().empty()) << row.code;
            continue;
        }
        // ASSERT rather than EXPECT, because the lines after it index element 0, which does not
        // exist when nothing was reported.
        ASSERT_EQ(Reports().size(), 1u) << row.code;
        EXPECT_EQ(Reports()[0].text, row.message) << row.code;
        EXPECT_EQ(Reports()[0].severity, row.severity) << row.code;
        // Routine 27 is 0x1B, which gives 0x3001B.
        EXPECT_EQ(Reports()[0].code, 0x3001B) << row.code; // 0x30000 + the routine number
        // A package error leaves the platform error variable at 0, while ReportSysError in the
        // next test leaves the platform code there.
        EXPECT_EQ(Up_G_err_buf, 0);
    }
}

TEST_F(FileTest, SystemErrorReportNamesTheActionAndTheFileThenThePlatformText) {
    // A length-prefixed name: the first byte counts the five characters and no zero byte follows
    // them.
    const uint8_t name[] = {5, 'a', '.', 't', 'x', 't'};
    EXPECT_EQ(ef::ReportSysError(6, -43, 16, name), -43);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x30006);
    EXPECT_EQ(Reports()[0].severity, 8);
    const std::string text = Reports()[0].text;
    // rfind with start position 0 can only match at the beginning, so this is a "starts with"
    // check. The platform's text after it is checked only for the number.
    EXPECT_EQ(text.rfind("reading from file \"a.txt\"", 0), 0u) << text;
    EXPECT_NE(text.find("-43"), std::string::npos) << text;
    EXPECT_EQ(Up_G_err_buf, -43);
    ClearReports();
    // Code 0 means success here too: it is returned and nothing is reported, although an action
    // and a name were given.
    EXPECT_EQ(ef::ReportSysError(6, 0, 16, name), 0);
    EXPECT_TRUE(Reports().empty());
}

// -34 has a translation, 785, so the caller gets 785 and the package's own sentence. -35 has none,
// so it comes back as it was and is reported in the system error form, which starts with the
// action.
TEST_F(FileTest, TranslatedReporterUsesThePackageMessageOnlyForTranslatedCodes) {
    EXPECT_EQ(ef::ReportTranslated(71, -34, 50), 785);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "disk is full.");
    ClearReports();
    EXPECT_EQ(ef::ReportTranslated(71, -35, 50), -35);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text.rfind("finding free space on volume", 0), 0u) << Reports()[0].text;
    // Routine 71 is 0x47, hence 0x30047.
    EXPECT_EQ(Reports()[0].code, 0x30047);
}

// A plain TEST without the fixture, as the translation is checked without a born library or a
// string table. Codes outside the table pass through, and so do file codes: -43 becomes 784, and
// translating 784 again still gives 784.
TEST(FileTranslateErrorTest, PlatformCodesBecomeFileCodesAndTheRestPassThrough) {
    const std::pair<int32_t, int32_t> rows[] = {
        {-54, 790}, {-48, 789}, {-46, 788}, {-45, 787}, {-43, 784}, {-39, 786},
        {-34, 785}, {0, 0},     {-35, -35}, {784, 784}, {-50, -50}, {2, 2},
    };
    for (const auto& [platform, file] : rows) EXPECT_EQ(ef::TranslateError(platform), file) << platform;
}

TEST_F(FileTest, VersionCheckAcceptsMajor32AndReportsAnyOther) {
    // The major version is the upper half: 0x00200006 shifted right by 16 bits is 0x20, or 32, the
    // number CheckVersions compares with.
    EXPECT_EQ(ef::kPackageVersion, 0x00200006);
    EXPECT_EQ(ef::CheckVersions(0x30099, 32), 0);
    EXPECT_TRUE(Reports().empty());
    // A mismatch answers 7, and the report carries the location code the caller passed in, not one
    // of the package's own routines.
    EXPECT_EQ(ef::CheckVersions(0x30099, 31), 7);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text,
              "Plug-in version mismatch detected (did you install over an older version of Jostrum?). Try "
              "uninstalling and re-installing. (\"FILE package\" v32 != \"FILE.h\" v31)");
    EXPECT_EQ(Reports()[0].severity, 16);
    EXPECT_EQ(Reports()[0].code, 0x30099);
}

TEST_F(FileTest, VersionCheckWithAnEmptyStringTableFailsEvenFor32) {
    // Refills the fixture's table with no strings, so the failure below comes from the missing
    // texts and not from the version, which matches.
    FillStrings(false);
    EXPECT_EQ(table_.count, 0);
    EXPECT_EQ(ef::CheckVersions(0x30001, 32), 7);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "no strings for pkg #3!");
    EXPECT_EQ(Reports()[0].severity, 16);
    // Without strings a text lookup still gives a printable placeholder instead of null.
    EXPECT_EQ(ef::Text(30), std::string("[?]"));
}

TEST_F(FileTest, CapabilitiesFollowBitThreeOnEveryCall) {
    // Asked three times so that an answer that differs between the first call and later ones would
    // show.
    for (int call = 0; call < 3; ++call) {
        EXPECT_FALSE(ef::Gestalt(ef::kResolvesDesktopAliases)) << call;
        EXPECT_FALSE(ef::Gestalt(ef::kMakesOwnAliases)) << call;
        EXPECT_TRUE(ef::Gestalt(ef::kExchangesFileData)) << call;
        EXPECT_TRUE(ef::Gestalt(ef::kGivesPlatformReferences)) << call;
    }
}

// Death answers 0 before any Birth and again after an earlier Death, so shutting down twice is no
// error. The completion routine exists only between Birth and Death.
TEST_F(FileTest, DeathWithoutBirthSucceedsAndBirthMakesTheCompletionRoutine) {
    EXPECT_EQ(ef::Death(), 0);
    EXPECT_EQ(ef::CompletionRoutine(), nullptr);
    EXPECT_EQ(ef::Birth(), 0);
    EXPECT_NE(ef::CompletionRoutine(), nullptr);
    EXPECT_EQ(ef::Death(), 0);
    EXPECT_EQ(ef::CompletionRoutine(), nullptr);
    EXPECT_EQ(ef::Death(), 0);
}

TEST_F(FileTest, SwitchesKeepTheLowByteAndHostProcsAreCopied) {
    EXPECT_FALSE(ef::FileAsynch());
    // 0x100 has a low byte of 0 and so means off, although the whole number is not zero.
    EXPECT_EQ(ef::SetFileAsynch(0x100), 0);
    EXPECT_FALSE(ef::FileAsynch()); // only the low byte counts
    EXPECT_EQ(ef::SetFileAsynch(1), 0);
    EXPECT_TRUE(ef::FileAsynch());
    // Switched off by hand, as the fixture's TearDown resets only the buffering switch.
    EXPECT_EQ(ef::SetFileAsynch(0), 0);
    // The low byte of 0x201 is 1, so this switches buffering on.
    EXPECT_EQ(ef::SetFileBuffering(0x201), 0);
    EXPECT_TRUE(ef::FileBuffering());
    EXPECT_EQ(ef::EnableNewNavigationDialogs(1), 0);
    EXPECT_TRUE(ef::NewNavigationDialogs());
    EXPECT_EQ(ef::EnableNewNavigationDialogs(0), 0);
    const uint32_t procs[2] = {0x11223344u, 0x55667788u};
    EXPECT_EQ(ef::SetHostProcs(procs), 0);
    EXPECT_EQ(ef::HostProcs()[0], 0x11223344u);
    EXPECT_EQ(ef::HostProcs()[1], 0x55667788u);
    // Null clears the stored copy, so its first word reads 0 afterwards.
    EXPECT_EQ(ef::SetHostProcs(nullptr), 0);
    EXPECT_EQ(ef::HostProcs()[0], 0u);
}

TEST(FileTemplateTest, FillsTextNumberAndLengthPrefixedPlaceholdersWithinTheRoom) {
    char out[64];
    // The text and the number are separate arguments, and each placeholder takes the one it needs.
    // Here the number is unused, and in the next call the text may be null because only %ld
    // appears.
    ef::FillTemplate("directory \"%#s\" does not exist.", "media", 0, out, sizeof out);
    EXPECT_STREQ(out, "directory \"media\" does not exist.");
    ef::FillTemplate("unknown error (%ld). 100%%", nullptr, -43, out, sizeof out);
    EXPECT_STREQ(out, "unknown error (-43). 100%");
    // Room for 12 bytes holds 11 characters and the closing zero. The same text fills each %s, so
    // the result is all ten letters and then one "a" from the second.
    ef::FillTemplate("%s%s%s", "abcdefghij", 0, out, 12);
    EXPECT_STREQ(out, "abcdefghija");
    ef::FillTemplate("%x %n", "t", 0, out, sizeof out); // other directives are copied, never read
    EXPECT_STREQ(out, "%x %n");
}

} // namespace
