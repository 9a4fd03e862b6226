// The player's support layer against the host library stand-in "Marquel.dll": traces, assertion
// reports, exceptions, the draw-thread mixin and the pixel-buffer suite by table position.
#include "media/player/HostSupport.h"

#include "media/support/HostServices.h"
#include "outside/com/Com.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Marquel.h"
#include "outside/host/VrpixSuite.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/StackWalk.h"
#include "outside/win32/Threads.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The host library entered afresh for each test, its records cleared.
class HostLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearHostLibraryRecords();
        ASSERT_TRUE(host::EnterHostLibrary());
        media::hostlib::ForgetForTesting();
    }
    void TearDown() override {
        win32::SetProcLookupFailureForTesting("ZKLTraceEnabled", false);
        win32::SetProcLookupFailureForTesting("ZKLDisplayAssert", false);
        host::ClearHostLibraryRecords();
        media::hostlib::ForgetForTesting();
    }
};

// A trace part that counts how often it is written into a message.
struct CountedPart {
    std::atomic<int>* writes;
};
std::ostream& operator<<(std::ostream& out, const CountedPart& part) {
    ++*part.writes;
    return out << "part";
}

using Traces = HostLibraryTest;

TEST_F(Traces, MessageCarriesCategoryVolumeThreadAndDecimalAndGeneralNumbers) {
    host::EnableHostTraces("Delvar.Render", true);
    delvar::Trace("Delvar.Render", 7, "frame ", 12, " took ", 1.0 / 3.0, " and ", 1234567.0, " ", -5);
    const std::string tid = std::to_string(win32::CurrentThreadNumber());
    EXPECT_EQ(host::HostTraces(),
              std::vector<std::string>{"<cat:Delvar.Render> <vol:7> <tid:" + tid +
                                       "> <msg:frame 12 took 0.333333 and 1.23457e+06 -5>\n"});
}

TEST_F(Traces, NoMessageIsBuiltWhenTheHostDoesNotWantItOrCannotBeAsked) {
    std::atomic<int> writes{0};
    delvar::Trace("Delvar.Prefetch", 1, CountedPart{&writes}); // category not wanted
    host::EnableHostTraces("Delvar.Prefetch", true);
    win32::SetProcLookupFailureForTesting("ZKLTraceEnabled", true);
    media::hostlib::ForgetForTesting();
    delvar::Trace("Delvar.Prefetch", 1, CountedPart{&writes}); // no ZKLTraceEnabled at all
    EXPECT_EQ(writes.load(), 0);
    EXPECT_TRUE(host::HostTraces().empty());
}

using AssertReports = HostLibraryTest;

TEST_F(AssertReports, TheDisplaySiteReportsItsLinesInOrder) {
    bool suppress = false;
    delvar::ReportAssert(&suppress, "0", "Primary Display Failed: lost. Resetting to GDI.\n",
                         "\\dev\\Harvish\\Plugins\\Players\\Delvar\\Src\\Delvar", 2433,
                         "Delvar::Delvar::DisablePrimaryDisplay");
    const auto shown = host::HostAsserts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Debug Assert failed!");
    const std::string expected = std::string("Primary Display Failed: lost. Resetting to GDI.\n\r\n\r\n") +
                                 "Expression: 0\r\n" + "Process: " + win32::GetCommandLineA() + "\r\n" +
                                 "File: \\dev\\Harvish\\Plugins\\Players\\Delvar\\Src\\Delvar\r\n" +
                                 "Line: 2433\r\n" + "Function: Delvar::Delvar::DisablePrimaryDisplay\r\n" +
                                 "ThreadName: Unnamed Thread\r\n" +
                                 "ThreadID: " + std::to_string(win32::CurrentThreadNumber()) + "\r\n" +
                                 "CurrentModule: Unnamed Module\r\n";
    EXPECT_EQ(shown[0].second, expected);
    EXPECT_FALSE(suppress); // the stand-in answers 1
    EXPECT_NE(std::string(win32::GetCommandLineA()).find("media_player_tests"), std::string::npos);
}

TEST_F(AssertReports, MissingTextsLeaveTheirLinesOut) {
    EXPECT_EQ(delvar::AssertReportText(nullptr, nullptr, nullptr, 9, nullptr),
              std::string("Process: ") + win32::GetCommandLineA() +
                  "\r\nLine: 9\r\nThreadName: Unnamed Thread\r\n" + "ThreadID: " +
                  std::to_string(win32::CurrentThreadNumber()) + "\r\nCurrentModule: Unnamed Module\r\n");
}

TEST_F(AssertReports, AnswersTwoAndFourSilenceTheSiteOthersDoNot) {
    const struct {
        int32_t answer;
        size_t shownAfterTwoReports;
    } rows[] = {{1, 2}, {2, 1}, {3, 2}, {4, 1}};
    for (const auto& row : rows) {
        host::ClearHostLibraryRecords();
        host::SetHostAssertAnswer(row.answer);
        bool suppress = false;
        delvar::ReportAssert(&suppress, "x", nullptr, "f", 1, nullptr);
        delvar::ReportAssert(&suppress, "x", nullptr, "f", 1, nullptr);
        EXPECT_EQ(host::HostAsserts().size(), row.shownAfterTwoReports) << row.answer;
    }
}

TEST_F(AssertReports, WithoutTheDisplayTheReportGoesToTheDebuggerAndThePlayerGoesOn) {
    std::vector<std::string> output;
    win32::SetDebugOutputSink([&](const std::string& text) { output.push_back(text); });
    win32::SetProcLookupFailureForTesting("ZKLDisplayAssert", true);
    media::hostlib::ForgetForTesting();
    const uint32_t breaks = win32::DebugBreakCount();
    bool suppress = false;
    delvar::ReportAssert(&suppress, "0", "lost", "f", 3, "g");
    win32::SetDebugOutputSink(nullptr);
    EXPECT_TRUE(host::HostAsserts().empty());
    EXPECT_EQ(win32::DebugBreakCount(), breaks);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0].rfind("Debug Assert failed!\r\nlost\r\n\r\nExpression: 0\r\n", 0), 0u);
    EXPECT_FALSE(suppress);
}

TEST(SupportExceptions, EachClassAnswersItsText) {
    EXPECT_STREQ(ZSL::Exception().what(), "class ZSL::Exception");
    EXPECT_STREQ(ZSL::EventFailure().what(), "ZSL::EventFailure exception");
    EXPECT_STREQ(ZSL::SuiteCallFailed().what(), "An suite function failed!");
    EXPECT_STREQ(ZSL::NullVrpixSuiteException().what(), "Null Vrpix Suite");
    const ZSL::Exception& base = ZSL::NullVrpixSuiteException();
    EXPECT_STREQ(base.what(), "Null Vrpix Suite");
}

// A draw thread that records what its hooks and body see and runs until stopped.
class RecordingThread : public ZSL::ThreadMixin<ZSL::ThreadInitPolicy_CoInitialized> {
public:
    uint32_t ThreadBody() override {
        bodyCom = com::CoInitializeCountOfThread();
        fullName = win32::CurrentThreadName();
        char kernelName[32] = {};
        pthread_getname_np(pthread_self(), kernelName, sizeof kernelName);
        shortName = kernelName;
        win32::WaitForSingleObject(StopEvent(), win32::kInfinite);
        return 42;
    }
    void BeforeThreadBody() override { beforeCom = com::CoInitializeCountOfThread(); }
    void AfterThreadBody() override { afterCom = com::CoInitializeCountOfThread(); }

    int32_t beforeCom = -1, bodyCom = -1, afterCom = -1;
    std::string fullName, shortName;
};

TEST(ThreadMixin, RunsNamedWithComInitialisedUntilStopped) {
    RecordingThread thread;
    thread.Stop(); // no thread yet: nothing to do
    EXPECT_FALSE(thread.HasThread());
    ASSERT_TRUE(thread.Start("DrawThread", "Delvar.prm"));
    const win32::Handle handle = thread.ThreadHandle();
    ASSERT_NE(handle, nullptr);
    thread.Stop();
    EXPECT_FALSE(thread.HasThread());
    EXPECT_EQ(thread.fullName, "Delvar.prm.DrawThread");
    EXPECT_EQ(thread.shortName, "Delvar.prm.Draw");
    EXPECT_EQ(thread.beforeCom, 1);
    EXPECT_EQ(thread.bodyCom, 1);
    EXPECT_EQ(thread.afterCom, 1);
    thread.Stop(); // stopped twice: nothing more
}

TEST(ThreadMixin, AFailedStartKeepsNoThread) {
    RecordingThread thread;
    win32::SetThreadStartFailureForTesting(true);
    EXPECT_FALSE(thread.Start("DrawThread", "Delvar.prm"));
    win32::SetThreadStartFailureForTesting(false);
    EXPECT_FALSE(thread.HasThread());
}

uint32_t Throwing(void*) {
    throw ZSL::SuiteCallFailed();
}
uint32_t WaitsForItsEvent(void* event) {
    win32::WaitForSingleObject(static_cast<win32::Handle>(event), win32::kInfinite);
    return 7;
}

TEST(ThreadManager, ABodyThatThrowsEndsOnlyItsOwnThreadWithTheExceptionCode) {
    ZSL::ManualResetEvent release;
    uint32_t id = 0;
    const win32::Handle survivor = ZSL::ThreadManager::StartThread(
        nullptr, 0, &WaitsForItsEvent, release.Handle(), 0, &id, "Waiter", "Test");
    const win32::Handle thrower =
        ZSL::ThreadManager::StartThread(nullptr, 0, &Throwing, nullptr, 0, &id, "Thrower", "Test");
    ASSERT_NE(survivor, nullptr);
    ASSERT_NE(thrower, nullptr);
    EXPECT_EQ(win32::WaitForSingleObject(thrower, win32::kInfinite), win32::kWaitObject0);
    uint32_t code = 0;
    ASSERT_TRUE(win32::GetExitCodeThread(thrower, &code));
    EXPECT_EQ(code, 0xFFFFFFFFu);
    ASSERT_TRUE(win32::GetExitCodeThread(survivor, &code));
    EXPECT_EQ(code, win32::kStillActive);
    release.Set();
    EXPECT_EQ(win32::WaitForSingleObject(survivor, win32::kInfinite), win32::kWaitObject0);
    ASSERT_TRUE(win32::GetExitCodeThread(survivor, &code));
    EXPECT_EQ(code, 7u);
    win32::CloseHandle(thrower);
    win32::CloseHandle(survivor);
}

// A pixel-buffer suite of the test's own: every slot records its position and what it was handed.
struct SlotRecord {
    std::vector<int32_t> positions;
    uint32_t presetFormat = 0;
    int32_t keyBytes = 0;
    int32_t accessMode = -1;
    int32_t failing = -1;
};
SlotRecord g_slots;
int32_t Answer(int32_t position) {
    g_slots.positions.push_back(position);
    return position == g_slots.failing ? -1 : 0;
}
host::VrpixSuite MakeRecordingSuite() {
    host::VrpixSuite suite{};
    suite.dispose = [](host::Vrpix*) { return Answer(0); };
    suite.getPixels = [](host::Vrpix*, int32_t mode, uint8_t** pixels) {
        g_slots.accessMode = mode;
        *pixels = reinterpret_cast<uint8_t*>(0x1000);
        return Answer(1);
    };
    suite.getBounds = [](host::Vrpix*, host::Rect* bounds) {
        *bounds = {1, 2, 3, 4};
        return Answer(2);
    };
    suite.getRowBytes = [](host::Vrpix*, int32_t* rowBytes) {
        *rowBytes = 2880;
        return Answer(3);
    };
    suite.getPixelFormat = [](host::Vrpix*, uint32_t* format) {
        g_slots.presetFormat = *format;
        return Answer(5);
    };
    suite.getUniqueKey = [](host::Vrpix*, void* key, int32_t bytes) {
        g_slots.keyBytes = bytes;
        const int32_t values[3] = {9, 8, 7};
        std::memcpy(key, values, sizeof values);
        return Answer(6);
    };
    suite.getRenderTime = [](host::Vrpix*, int32_t* ms) {
        *ms = 17;
        return Answer(8);
    };
    return suite;
}
const host::VrpixSuite g_recordingSuite = MakeRecordingSuite();
int32_t g_acquisitions = 0;
int32_t g_acquireAnswer = 0;
const host::SuiteAcquirer g_recordingAcquirer = {[](const char* name, int32_t version, const void** suite) {
                                                     ++g_acquisitions;
                                                     *suite = nullptr;
                                                     if (std::string(name) != "Marquel Vrpix Suite" ||
                                                         version != 1 || g_acquireAnswer != 0)
                                                         return g_acquireAnswer != 0 ? g_acquireAnswer : 3;
                                                     *suite = &g_recordingSuite;
                                                     return 0;
                                                 },
                                                 nullptr};

class VrpixAccess : public ::testing::Test {
protected:
    void SetUp() override {
        g_slots = {};
        g_acquisitions = 0;
        g_acquireAnswer = 0;
        delvar::SetSuiteAcquirer(nullptr);
        delvar::SetSuiteAcquirer(&g_recordingAcquirer);
    }
    void TearDown() override { delvar::SetSuiteAcquirer(nullptr); }
};

TEST_F(VrpixAccess, EachOperationCallsItsTablePositionOnce) {
    auto* buffer = reinterpret_cast<host::Vrpix*>(0x10);
    EXPECT_EQ(delvar::vrpix::GetPixels(buffer), reinterpret_cast<uint8_t*>(0x1000));
    const host::Rect bounds = delvar::vrpix::GetBounds(buffer);
    EXPECT_EQ(std::vector<int32_t>({bounds.left, bounds.top, bounds.right, bounds.bottom}),
              std::vector<int32_t>({1, 2, 3, 4}));
    EXPECT_EQ(delvar::vrpix::GetRowBytes(buffer), 2880);
    delvar::vrpix::GetPixelFormat(buffer);
    EXPECT_EQ(delvar::vrpix::GetUniqueKey(buffer), (std::array<int32_t, 3>{9, 8, 7}));
    EXPECT_EQ(delvar::vrpix::GetRenderTime(buffer), 17);
    delvar::vrpix::Dispose(&buffer);
    EXPECT_EQ(buffer, nullptr);
    delvar::vrpix::Dispose(&buffer); // none left: the suite is not called
    EXPECT_EQ(g_slots.positions, std::vector<int32_t>({1, 2, 3, 5, 6, 8, 0}));
    EXPECT_EQ(g_slots.accessMode, 0);
    EXPECT_EQ(g_slots.presetFormat, 0x66646162u); // 'badf', first character in the low byte
    EXPECT_EQ(g_slots.keyBytes, 12);
    EXPECT_EQ(g_acquisitions, 1); // cached after the first use
}

TEST_F(VrpixAccess, ANegativeAnswerAtAnyPositionRaisesSuiteCallFailed) {
    auto* buffer = reinterpret_cast<host::Vrpix*>(0x10);
    const struct {
        int32_t position;
        void (*call)(host::Vrpix*);
    } rows[] = {
        {0, [](host::Vrpix* b) { delvar::vrpix::Dispose(&b); }},
        {1, [](host::Vrpix* b) { delvar::vrpix::GetPixels(b); }},
        {2, [](host::Vrpix* b) { delvar::vrpix::GetBounds(b); }},
        {3, [](host::Vrpix* b) { delvar::vrpix::GetRowBytes(b); }},
        {5, [](host::Vrpix* b) { delvar::vrpix::GetPixelFormat(b); }},
        {6, [](host::Vrpix* b) { delvar::vrpix::GetUniqueKey(b); }},
        {8, [](host::Vrpix* b) { delvar::vrpix::GetRenderTime(b); }},
    };
    for (const auto& row : rows) {
        g_slots.failing = row.position;
        EXPECT_THROW(row.call(buffer), ZSL::SuiteCallFailed) << row.position;
    }
}

TEST_F(VrpixAccess, AMissingSuiteRaisesNullVrpixSuiteAndIsAskedForAgain) {
    g_acquireAnswer = 3;
    EXPECT_THROW(delvar::GetVrpixSuite(), ZSL::NullVrpixSuiteException);
    g_acquireAnswer = 0;
    EXPECT_EQ(&delvar::GetVrpixSuite(), &g_recordingSuite);
    EXPECT_EQ(g_acquisitions, 2);
    delvar::SetSuiteAcquirer(nullptr);
    EXPECT_THROW(delvar::GetVrpixSuite(), ZSL::NullVrpixSuiteException);
}

TEST(HostVrpixSuite, TheHostsSuiteAnswersItsBuffersAndInjectedFailures) {
    host::ResetVrpixSuiteForTesting();
    delvar::SetSuiteAcquirer(host::VrpixSuiteAcquirer());
    host::Vrpix* buffer = host::vrpixNew(4, 2);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(delvar::vrpix::GetPixelFormat(buffer), host::LowFirstCode('b', 'g', 'r', 'a'));
    EXPECT_EQ(delvar::vrpix::GetRowBytes(buffer), 16);
    EXPECT_EQ(delvar::vrpix::GetPixels(buffer), host::vrpixGetPixels(buffer));
    host::SetVrpixFormat(buffer, host::LowFirstCode('d', 'v', 'n', '2'));
    host::SetVrpixUniqueKey(buffer, {5, 6, 7});
    EXPECT_EQ(delvar::vrpix::GetPixelFormat(buffer), 0x326E7664u);
    EXPECT_EQ(delvar::vrpix::GetUniqueKey(buffer), (std::array<int32_t, 3>{5, 6, 7}));
    host::FailVrpixSuiteCallForTesting(3, true);
    EXPECT_THROW(delvar::vrpix::GetRowBytes(buffer), ZSL::SuiteCallFailed);
    delvar::vrpix::Dispose(&buffer);
    EXPECT_EQ(host::VrpixSuiteDisposals(), 1);
    host::ResetVrpixSuiteForTesting();
    delvar::SetSuiteAcquirer(nullptr);
}

TEST(CounterFrequency, IsAskedOnceAndPositive) {
    const double first = delvar::CounterFrequency();
    EXPECT_GT(first, 1.0);
    EXPECT_EQ(delvar::CounterFrequency(), first);
}

} // namespace
