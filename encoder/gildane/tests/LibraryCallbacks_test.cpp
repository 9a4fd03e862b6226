// Tests of the encoder library's resource callback, the functions it hands out and the report of
// a failed library call.
#include "encoder/gildane/codec/LibraryCallbacks.h"
#include "encoder/gildane/tests/GildaneTestServices.h"

#include <gtest/gtest.h>

#include "outside/win32/DebuggerOutput.h"

#include <memory>
#include <string>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;

// The functions that the encoder library asks for by name are fetched through
// EncoderResourceCallback and then called as the library would call them. Asking() does this while
// it catches the debug output and the standard output, which proves where the log goes. The other
// tests cast the untyped pointers to their function types and check memory, message and progress
// behaviour. The last one covers ReportLibraryError, which returns the code it was given whether
// or not a report could be made.
class LibraryCallbacksTest : public GildaneTest {};

// What the callback writes: to the debug output, and nothing to the host's standard output.
struct Written {
    std::string debug;
    std::string printed;
};
Written Asking(const char* name, void** function) {
    Written written;
    // The sink keeps a reference to the local written, so it must be replaced before this function
    // returns.
    win32::SetDebugOutputSink([&written](const std::string& text) { written.debug += text; });
    ::testing::internal::CaptureStdout();
    *function = EncoderResourceCallback(name);
    written.printed = ::testing::internal::GetCapturedStdout();
    win32::SetDebugOutputSink({});
    return written;
}

TEST_F(LibraryCallbacksTest, NamesAreAnsweredExactlyAndLoggedToTheDebugOutput) {
    const struct {
        const char* name;
        bool found;
        const char* printed;
    } kCases[] = {
        {"malloc", true, "malloc\n"},
        {"free", true, "free\n"},
        {"err_printf", true, "err_printf\n"},
        {"wrn_printf", true, "wrn_printf\n"},
        {"inf_printf", true, "inf_printf\n"},
        {"prg_printf", true, "prg_printf\n"},
        {"Malloc", false, "Malloc\nNotInitialized: Malloc\n"},
        {"malloc2", false, "malloc2\nNotInitialized: malloc2\n"},
        {"", false, "\nNotInitialized: \n"},
    };
    for (const auto& c : kCases) {
        void* function = nullptr;
        const Written written = Asking(c.name, &function);
        EXPECT_EQ(written.debug, c.printed) << c.name;
        EXPECT_EQ(written.printed, "") << c.name;
        EXPECT_EQ(function != nullptr, c.found) << c.name;
    }
    ::testing::internal::CaptureStdout();
    // The message kinds needn't have functions of their own: errors and information share one.
    EXPECT_EQ(EncoderResourceCallback("err_printf"), EncoderResourceCallback("inf_printf"));
    ::testing::internal::GetCapturedStdout();
}

TEST_F(LibraryCallbacksTest, MemoryComesFromTheMemoryService) {
    ::testing::internal::CaptureStdout();
    auto allocate = reinterpret_cast<LibraryAllocate>(EncoderResourceCallback("malloc"));
    auto release = reinterpret_cast<LibraryFree>(EncoderResourceCallback("free"));
    ::testing::internal::GetCapturedStdout();
    // Taken after the lookups, so the difference counts just the block allocated below.
    const uint32_t before = LiveFrameworkAllocations();
    void* block = allocate(4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LiveFrameworkAllocations(), before + 1);
    std::memset(block, 0xAB, 4096);
    release(block);
    // Freeing null is allowed and must not lower the count; a second decrement would show in the
    // comparison with before.
    release(nullptr);
    EXPECT_EQ(LiveFrameworkAllocations(), before);
}

TEST_F(LibraryCallbacksTest, MessagesAreCutAtTheBuffer) {
    ::testing::internal::CaptureStdout();
    auto message = reinterpret_cast<LibraryMessage>(EncoderResourceCallback("err_printf"));
    auto progress = reinterpret_cast<LibraryProgress>(EncoderResourceCallback("prg_printf"));
    ::testing::internal::GetCapturedStdout();
    // Far longer than the message buffer. The message function returns nothing to check, so the
    // test is that the call comes back and that a short message still works after it.
    const std::string longText(5000, 'm');
    message("%s and %d", longText.c_str(), 7);
    message("%s", "short");
    EXPECT_EQ(progress(nullptr, "%d%%", 50), 3);
    // The result is the number of characters kept, 1023 plus a terminator, and not the 5000 that
    // the full text would need. "50%" above gives 3, and a null format gives 0.
    EXPECT_EQ(progress(nullptr, "%s", longText.c_str()), 1023);
    EXPECT_EQ(progress(nullptr, nullptr), 0);
}

TEST_F(LibraryCallbacksTest, ReportsReachTheErrorManagerOnlyWithAMessage) {
    KeptErrors errors;
    ServicesWithKeptErrors services(services_, &errors);
    EXPECT_EQ(ReportLibraryError(0xc00b0002, "encoder refused the settings", &services), 0xc00b0002u);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].code, 0xc00b0002u);
    EXPECT_EQ(errors.reports[0].severity, 2u);
    // The source stays empty here, and the narrow message arrives as UTF-16.
    EXPECT_EQ(errors.reports[0].source, "");
    EXPECT_EQ(errors.reports[0].message, u"encoder refused the settings");
    // The manager has been released by the time the call returns, so a caller has nothing to clean
    // up.
    EXPECT_EQ(errors.released, 1);
    EXPECT_EQ(ReportLibraryError(0xc00b0002, nullptr, &services), 0xc00b0002u);
    EXPECT_EQ(ReportLibraryError(0xc00b0002, "no services", nullptr), 0xc00b0002u);
    // Neither the null message nor the null services added a report, yet both calls returned their
    // code.
    EXPECT_EQ(errors.reports.size(), 1u);
    ServicesWithKeptErrors without(services_, nullptr);
    EXPECT_EQ(ReportLibraryError(5, "nobody listens", &without), 5u);
}

} // namespace
} // namespace gildane
