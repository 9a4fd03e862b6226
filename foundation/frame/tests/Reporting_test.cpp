// Tests of the library frame: birth and death, the globals check and alert, report lines, the log,
// the callback, re-entry, deferred reporting, assertions and verification failures.
#include "FrameTestSupport.h"

#include "foundation/frame/Catalogue.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using frametest::FrameTest;
using frametest::Reports;

// Writing leaves the position at the end of the file, and C requires a repositioning between
// writing to and reading from the same stream. The rewind serves both.
std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[512];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

TEST_F(FrameTest, ReportPrefixFollowsTheSeverity) {
    struct Row {
        int16_t severity;
        const char* line;
    };
    // Severities are single bits. 3 is not taken as 1 and 2 together but as an unknown severity,
    // and the report is still delivered.
    const Row rows[] = {
        {1, "Open failed."},
        {2, "Frame test: Open failed."},
        {4, "Frame test warning: Open failed."},
        {8, "Frame test error: Open failed."},
        {16, "Frame test can't continue: Open failed."},
        {32, "  Open failed."},
        {3, "Frame testinvalid severity code: Open failed."},
    };
    for (const Row& row : rows) {
        Reports().clear();
        EXPECT_EQ(Up_ReportErrString(0x170005, row.severity, "Open failed."), 0);
        ASSERT_EQ(Reports().size(), 1u) << row.severity;
        EXPECT_EQ(Reports()[0].text, row.line);
        EXPECT_EQ(Reports()[0].severity, row.severity);
        EXPECT_EQ(Reports()[0].code, 0x170005);
    }
}

TEST_F(FrameTest, DebugInformationIsNotLoggedByDefault) {
    uint32_t mask = 0;
    ASSERT_EQ(Up_GetInteract(&mask), 0);
    // The default leaves bits 0x400000, 0x40 and 0x20 clear. Setting every bit further down lets
    // the same report through to the callback.
    EXPECT_EQ(mask, 0xFFBFFF9Fu);
    Up_ReportErrString(1, 64, "details");
    EXPECT_TRUE(Reports().empty());
    int32_t count = 0;
    U_GetHowManyErrors(&count);
    EXPECT_EQ(count, 1); // counted all the same
    Up_SetInteract(0xFFFFFFFF);
    Up_ReportErrString(1, 64, "details");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "Frame test debug info: details");
}

TEST_F(FrameTest, LogLineCarriesTheCodeTextAndIsCutTo240Characters) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(U_SetLoggingOutput(log), 0);
    Up_ReportErrString(0x170005, 8, "Open failed.");
    Up_ReportErrString(0, 1, "plain");
    const std::string longText(300, 'a');
    Up_ReportErrString(0x1C0002, 2, longText.c_str());
    // The log writes a code as its upper and lower 16 bits, so 0x1C0002 becomes ( 28 :: 2 ). Code
    // 0 gets no pair, only the leading space.
    const std::string expected = "( 23 :: 5 ) Frame test error: Open failed.\n"
                                 " plain\n"
                                 "( 28 :: 2 ) Frame test: " +
                                 std::string(240 - std::strlen("Frame test: "), 'a') + "\n";
    EXPECT_EQ(ReadAll(log), expected);
    // The frame must let go of the file before it is closed, or it would be left holding a dead
    // stream.
    U_SetLoggingOutput(nullptr);
    std::fclose(log);
}

int32_t AnswerFortyTwo(void*, int32_t, int16_t, const char*) {
    return 42;
}

TEST_F(FrameTest, CallbackResultIsReturnedAndFatalReportsSetTheDiedFlag) {
    // This replaces the fixture's recording callback, so nothing reaches Reports in this test.
    U_SetLoggingCallback(AnswerFortyTwo, nullptr);
    // Whatever the callback returns becomes the result of the report call.
    EXPECT_EQ(Up_ReportErrString(0x170001, 8, "x"), 42);
    EXPECT_FALSE(U_Die());
    Up_ReportErrString(0x170001, 16, "fatal");
    EXPECT_TRUE(U_Die());
}

int32_t ReportAgain(void* reference, int32_t, int16_t, const char*) {
    *static_cast<int32_t*>(reference) = Up_ReportErrString(0x170099, 8, "nested");
    return 0;
}

TEST_F(FrameTest, AReportFromTheCallbackChangesNothing) {
    // Starting from -1 shows that the nested call really returned 0.
    int32_t nested = -1;
    U_SetLoggingCallback(ReportAgain, &nested);
    Up_ReportErrString(0x170005, 8, "outer");
    EXPECT_EQ(nested, 0);
    int32_t count = 0;
    U_GetHowManyErrors(&count);
    // The nested report is dropped: it is not counted and does not replace the last error, which
    // is kept without the client and severity prefix.
    EXPECT_EQ(count, 1);
    char text[512];
    int16_t severity = 0;
    int32_t code = 0;
    U_GetLastError(text, &severity, &code, nullptr);
    EXPECT_STREQ(text, "outer");
    EXPECT_EQ(code, 0x170005);
}

TEST_F(FrameTest, ClientNameIsKeptTo30Characters) {
    U_Death();
    // The library is alive again after this, so born_ needs no change.
    ASSERT_EQ(U_Birth("A client name longer than thirty characters", 0), 0);
    char name[64];
    ASSERT_EQ(U_GetName(name), 0);
    EXPECT_STREQ(name, "A client name longer than thir");
}

TEST_F(FrameTest, ExportsBeforeBirthShowOneUntitledAlert) {
    ASSERT_EQ(U_Death(), 0);
    born_ = false;
    win32::ResetMessageBoxes();
    char name[64];
    // 0x1701 is the answer of calls made while there are no globals.
    EXPECT_EQ(U_GetName(name), 0x1701);
    const std::vector<win32::MessageBoxCall> boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "null internal structures.\n\n( 23 :: 9 )");
    // The client's name lives in the globals, so without them the box has no caption.
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].owner, 7u);
    EXPECT_EQ(boxes[0].style, win32::kMbOk | win32::kMbTaskModal | win32::kMbIconStop);

    // A report names its message instead.
    win32::ResetMessageBoxes();
    // The report cannot be delivered, so its text is put into the alert rather than lost. The code
    // shown belongs to the alert, not to the report.
    EXPECT_EQ(Up_ReportErrString(0x170005, 8, "Open failed."), 0x1701);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, "Error reporting error: Open failed.\n\n( 23 :: 13 )");
    int32_t count = 0;
    EXPECT_EQ(U_GetHowManyErrors(&count), 0x1701);

    // Birth after death works.
    ASSERT_EQ(U_Birth("Again", 0), 0);
    born_ = true;
    ASSERT_EQ(U_GetName(name), 0);
    EXPECT_STREQ(name, "Again");
}

TEST_F(FrameTest, DamagedGlobalsAreRefused) {
    Handle globals = nullptr;
    ASSERT_EQ(U_GetGlobals(&globals), 0);
    ASSERT_NE(globals, nullptr);
    uint32_t magic = 0;
    // The record begins with a 4-byte mark that is checked before the record is used.
    std::memcpy(&magic, *globals, 4);
    EXPECT_EQ(magic, 0x11868u);
    const uint32_t wrong = 0x12345;
    std::memcpy(*globals, &wrong, 4);
    win32::ResetMessageBoxes();
    // The damaged record is put in place even though the call answers 2, which is why U_GetName
    // below finds it and answers 2 as well.
    EXPECT_EQ(U_SetGlobals(&globals), 2);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, "Internal structures damaged.\n\n( 23 :: 6 )");
    EXPECT_EQ(win32::MessageBoxCalls()[0].caption, ""); // a damaged record names no client
    char name[64];
    EXPECT_EQ(U_GetName(name), 2);
    // Mended, the record still remembers that the library died.
    std::memcpy(*globals, &magic, 4);
    // Writing the mark back through the handle is enough, since the handle is the record in use
    // and not a copy.
    EXPECT_EQ(U_GetName(name), 0);
    EXPECT_TRUE(U_Die());
}

TEST_F(FrameTest, GlobalsCanBeParkedAndReinstalled) {
    Up_ReportErrString(1, 8, "one");
    Handle globals = nullptr;
    // Getting the globals also takes them out of use, so the calls that follow behave as if the
    // library had not been born.
    ASSERT_EQ(U_GetGlobals(&globals), 0);
    int32_t count = 0;
    EXPECT_EQ(U_GetHowManyErrors(&count), 0x1701);
    EXPECT_TRUE(U_Die()); // missing globals: two beeps and true
    EXPECT_EQ(frametest::Fakes().beeps, 2);
    EXPECT_EQ(U_SetGlobals(&globals), 0);
    EXPECT_EQ(U_GetHowManyErrors(&count), 0);
    // The error count travels inside the record and survives the parking. The true answer given by
    // U_Die meanwhile left no mark in it.
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(U_Die());
}

TEST_F(FrameTest, DeferredFailuresAreForgottenOrToldOnce) {
    // One earlier report makes the count start at 1, so the deferral has to tell old errors from
    // new ones.
    Up_ReportErrString(1, 8, "before");
    Reports().clear();
    U_DeferredState state;
    ASSERT_EQ(U_DeferredReportingStart(16, &state), 0);
    Up_ReportErrString(0x170030, 8, "first");
    Up_ReportErrString(0x170031, 8, "second");
    Up_ReportErrString(0x170032, 4, "third");
    EXPECT_TRUE(Reports().empty());
    // Ending with false forgets the three failures: the count goes back to 1 and the interaction
    // mask is restored.
    ASSERT_EQ(U_DeferredReportingEnd(false, nullptr, &state), 0);
    int32_t count = 0;
    U_GetHowManyErrors(&count);
    EXPECT_EQ(count, 1);
    uint32_t mask = 0;
    Up_GetInteract(&mask);
    EXPECT_EQ(mask, 0xFFBFFF9Fu);

    ASSERT_EQ(U_DeferredReportingStart(16, &state), 0);
    Up_ReportErrString(0x170030, 8, "first");
    Up_ReportErrString(0x170031, 8, "second");
    Up_ReportErrString(0x170032, 4, "third");
    ASSERT_EQ(U_DeferredReportingEnd(true, "fallback", &state), 0);
    U_GetHowManyErrors(&count);
    EXPECT_EQ(count, 5);            // one before, three deferred, one more told again
    EXPECT_TRUE(Reports().empty()); // told again with the logging bits off
    char text[512];
    int16_t severity = 0;
    int32_t code = 0;
    U_GetLastError(text, &severity, &code, nullptr);
    // Only the last deferred report is told again, with its own code and severity. The fallback is
    // not used because that report has a text.
    EXPECT_STREQ(text, "third");
    EXPECT_EQ(severity, 4);
    EXPECT_EQ(code, 0x170032);
    Up_GetInteract(&mask);
    EXPECT_EQ(mask, 0xFFBFFF9Fu);

    // Nothing new: nothing told.
    ASSERT_EQ(U_DeferredReportingStart(16, &state), 0);
    ASSERT_EQ(U_DeferredReportingEnd(true, "fallback", &state), 0);
    U_GetHowManyErrors(&count);
    EXPECT_EQ(count, 5);
}

TEST_F(FrameTest, DeferredReissueFallsBackWhenTheTextIsEmpty) {
    // The cast gives both entries the type const char*; a bare nullptr would keep the list's
    // element type from being deduced.
    for (const char* fallback : {"fallback text", static_cast<const char*>(nullptr)}) {
        U_DeferredState state;
        ASSERT_EQ(U_DeferredReportingStart(16, &state), 0);
        Up_ReportErrString(0x170030, 8, "");
        U_DeferredReportingEnd(true, fallback, &state);
        char text[512];
        // Null may be passed for any of the results that are not wanted.
        U_GetLastError(text, nullptr, nullptr, nullptr);
        EXPECT_STREQ(text, fallback != nullptr ? fallback : "missing deferred error information.");
    }
}

TEST_F(FrameTest, AssertionsAndVerificationFailuresAreErrors) {
    EXPECT_EQ(Up_AssertFailed("count > 0", "Lists.cpp", 12), 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text,
              "Frame test error: assertion failed\ncount > 0\nline: 12 of file: Lists.cpp.");
    EXPECT_EQ(Reports()[0].code, 0);
    uint32_t mask = 0;
    Up_GetInteract(&mask);
    // Reporting an assertion must leave the interaction mask as it found it.
    EXPECT_EQ(mask, 0xFFBFFF9Fu);

    Reports().clear();
    // Without a check name the number stands in the braces; with a name and a detail, those two
    // are shown instead.
    U_ReportFailedVerification(0x170040, 139, nullptr, nullptr);
    U_ReportFailedVerification(0x170041, 0, "list check", "empty list");
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].text, "Frame test error: internal verification failure, sorry! {139}");
    EXPECT_EQ(Reports()[1].text, "Frame test error: Verification failure: list check {empty list}");
    EXPECT_EQ(Reports()[1].severity, 8);
}

TEST_F(FrameTest, SystemAndLibraryErrorsAreAppendedToTheReport) {
    // An error of 0 means that nothing went wrong, so nothing is reported.
    EXPECT_EQ(Up_ReportSyserrString(0x170005, 8, 0, "Open failed."), 0);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Up_ReportSyserrString(0x170005, 8, -43, "Open failed."), -43);
    EXPECT_EQ(Up_ReportCoSAErrString(0x170005, 8, 3, "Open failed."), 3);
    ASSERT_EQ(Reports().size(), 2u);
    // The full stop of the message is dropped before the error text is joined on. System errors
    // also show their number, while library errors give the text alone.
    EXPECT_EQ(Reports()[0].text, "Frame test error: Open failed -- file not found (-43).");
    EXPECT_EQ(Reports()[1].text, "Frame test error: Open failed -- a bad parameter was passed.");
    int32_t error = 0;
    U_GetLastError(nullptr, nullptr, nullptr, &error);
    EXPECT_EQ(error, 3);
}

TEST_F(FrameTest, AlertGoesToTheClipboardWithShiftDown) {
    // 0x200 is the Toolbox's modifier bit for the shift key.
    frametest::Fakes().modifiers = 0x200;
    Up_ShowAlert("Look here", 0x170010, 4);
    ASSERT_EQ(frametest::Fakes().scrap.size(), 1u);
    // The clipboard gets the text with its code pair; 0x170010 reads as 23 and 16, the lower half
    // being hexadecimal 10.
    EXPECT_EQ(frametest::Fakes().scrap[0], "Look here\n\n( 23 :: 16 )");
    const win32::MessageBoxCall box = win32::MessageBoxCalls().back();
    EXPECT_EQ(box.caption, "Frame test");
    EXPECT_EQ(box.style, win32::kMbOk | win32::kMbTaskModal | win32::kMbIconExclamation);
    Up_ShowAlert("Plain", 0x170010, 1);
    // At severity 1 the box leaves out both the code pair and the icon, although a code was
    // passed.
    EXPECT_EQ(win32::MessageBoxCalls().back().text, "Plain");
    EXPECT_EQ(win32::MessageBoxCalls().back().style, win32::kMbOk | win32::kMbTaskModal);
}

TEST_F(FrameTest, DebuggerTextIsCutTo255Characters) {
    const std::string text(300, 'd');
    Up_DebugCStr(text.c_str());
    ASSERT_EQ(frametest::Fakes().debugger.size(), 1u);
    EXPECT_EQ(frametest::Fakes().debugger[0], std::string(255, 'd'));
}

TEST_F(FrameTest, RandomErrorFilters) {
    // With no filter installed the answer is false.
    EXPECT_FALSE(U_RandErr(1, 2));
    // The reference carries the number 10 itself, not an address. Going through intptr_t gives it
    // the width of a pointer before the cast.
    U_SetRandErrFilter(U_StandardRandErrFilter, reinterpret_cast<void*>(intptr_t{10}));
    frametest::Fakes().random = 5;
    // The standard filter compares the random number with the reference: 5 is under 10 and yields
    // an error, 20 is over it and does not.
    EXPECT_TRUE(U_RandErr(1, 2));
    frametest::Fakes().random = 20;
    EXPECT_FALSE(U_RandErr(1, 2));
    U_SetRandErrFilter(nullptr, nullptr);
}

} // namespace
