// Tests of BASE_COMMON: reports, Windows error mapping, the two debug lines and reference counting.
#include "dvd/files/api/fsapi/BaseCommon.h"

#include <gtest/gtest.h>

#include <string>

#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"
#include "outside/win32/LastError.h"

namespace {

using fstest::Output;

// The smallest concrete object of the layer.
class Probe : public BASE_COMMON {
public:
    int32_t checkInit() override { return 0; }
    ~Probe() = default;
    void setCount(int32_t count) { fnoAccessors = count; }
};

// The report line of a code: the engine exception's constructor line in the 'MFer' domain.
std::string Report(int32_t code, const char* text) {
    return "EXCEPTION: " + std::string(text) + " File err " + std::to_string(code) + "\n";
}

TEST(BaseCommonTest, SetRetvalReportsStoresAndReturns) {
    Probe probe;
    std::string out = Output([&] { EXPECT_EQ(probe.setRetval(-16000, false), -16000); });
    EXPECT_EQ(out, Report(-16000, "Access denied"));
    EXPECT_EQ(probe.getRetval(), -16000);

    out = Output([&] { EXPECT_EQ(probe.setRetval(32, false), 32); });
    EXPECT_EQ(out, Report(32, "Unknown error"));
}

TEST(BaseCommonTest, SilentCodesAreStoredWithoutReport) {
    for (const int32_t code : {0, -16019, -16049}) {
        Probe probe;
        probe.setRetval(-1, true);
        const std::string out = Output([&] { EXPECT_EQ(probe.setRetval(code, false), code); });
        EXPECT_EQ(out, "") << "code " << code;
        EXPECT_EQ(probe.getRetval(), code);
    }
}

TEST(BaseCommonTest, QuietArgumentOrFlagSilencesTheReport) {
    Probe probe;
    EXPECT_EQ(Output([&] { probe.setRetval(-16063, true); }), "");
    EXPECT_EQ(probe.getRetval(), -16063);
    probe.setQuiet(true);
    EXPECT_EQ(Output([&] { probe.setRetval(-16071, false); }), "");
    EXPECT_EQ(probe.getRetval(), -16071);
    EXPECT_EQ(Output([&] { EXPECT_EQ(probe.reportError(-16071, true), -16071); }), "");
}

TEST(BaseCommonTest, MapOSErrorStoresTheTranslationAndHonoursQuietRows) {
    struct Row {
        uint32_t windowsError;
        int32_t code;
        std::string report; // expected output with the caller's quiet setting false
    };
    const Row rows[] = {
        {0, 0, ""},
        {2, -16019, ""},
        {5, -16000, Report(-16000, "Access denied")},
        {38, 0, ""},
        {112, -16006, Report(-16006, "No free blocks")},
        {1006, -16049, ""},
        {32, 32, Report(32, "Unknown error")},
    };
    for (const Row& row : rows) {
        Probe probe;
        const std::string out =
            Output([&] { EXPECT_EQ(probe.mapOSError(row.windowsError, false), row.code); });
        EXPECT_EQ(out, row.report) << "windows error " << row.windowsError;
        EXPECT_EQ(probe.getRetval(), row.code);
        EXPECT_EQ(Output([&] { probe.mapOSError(row.windowsError, true); }), "");
    }
}

TEST(BaseCommonTest, CheckLastErrorWithoutPendingErrorLeavesTheObject) {
    Probe probe;
    probe.setRetval(-16016, true);
    win32::SetLastError(0);
    EXPECT_EQ(Output([&] { EXPECT_EQ(probe.checkLastError("read", "src", 10, false), 0); }), "");
    EXPECT_EQ(probe.getRetval(), -16016);
}

TEST(BaseCommonTest, CheckLastErrorWritesTheLastToMofsLine) {
    Probe probe;
    win32::SetLastError(5);
    const std::string out =
        Output([&] { EXPECT_EQ(probe.checkLastError("open", "ntfs_dir_entry", 42, false), -16000); });
    EXPECT_EQ(out, Report(-16000, "Access denied") +
                       "Last_to_MOFS_Error: open, File: ntfs_dir_entry, Line: 42, err: -16000\n");
    EXPECT_EQ(probe.getRetval(), -16000);

    win32::SetLastError(32);
    EXPECT_EQ(Output([&] { probe.checkLastError("write", "f", 7, false); }),
              Report(32, "Unknown error") + "Last_to_MOFS_Error: write, File: f, Line: 7, err: 32\n");
    win32::SetLastError(0);
}

TEST(BaseCommonTest, CheckLastErrorIsSilentForNotFoundQuietRowsAndQuietCalls) {
    struct Row {
        uint32_t windowsError;
        bool quiet;
        int32_t code;
    };
    const Row rows[] = {{2, false, -16019},    {3, false, -16019}, {267, false, -16019},
                        {1006, false, -16049}, {5, true, -16000},  {80, true, -16027}};
    for (const Row& row : rows) {
        Probe probe;
        win32::SetLastError(row.windowsError);
        const std::string out =
            Output([&] { EXPECT_EQ(probe.checkLastError("lookup", "x", 1, row.quiet), row.code); });
        EXPECT_EQ(out, "") << "windows error " << row.windowsError;
        EXPECT_EQ(probe.getRetval(), row.code);
    }
    win32::SetLastError(0);
}

TEST(BaseCommonTest, NotImplementedLineIsExactAndSilentWhenQuiet) {
    Probe probe;
    const std::string out = Output([&] {
        EXPECT_EQ(probe.notImplemented("setEof", "api\\fsapi\\base\\base_filechan", 77, "Jan  2 2004",
                                       "10:11:12", "VT_NTFS"),
                  -16063);
    });
    EXPECT_EQ(out, "Operation: \"setEof\", File: \"api\\fsapi\\base\\base_filechan\", Line: \"77\", "
                   "Date: \"Jan  2 2004\" Time: \"10:11:12\" not implemented for VT_NTFS!!\n");
    EXPECT_EQ(probe.getRetval(), 0); // the line alone stores nothing

    probe.setQuiet(true);
    EXPECT_EQ(Output([&] { probe.notImplemented("a", "b", 1, "d", "t", "n"); }), "");
}

TEST(BaseCommonTest, ReleaseCountsDownAndReportsBelowZero) {
    Probe probe;
    probe.addReference();
    EXPECT_EQ(probe.addReference(), 2);
    EXPECT_EQ(Output([&] { EXPECT_EQ(probe.release(), 1); }), "");
    EXPECT_EQ(Output([&] { EXPECT_EQ(probe.release(), 0); }), "");
    EXPECT_EQ(Output([&] { EXPECT_EQ(probe.release(), -1); }), Report(-16052, "Unknown error"));
    probe.setCount(0);
}

TEST(BaseCommonTest, DestroyingAnObjectStillCountedIsReportedAndGoesAhead) {
    const std::string out = Output([] {
        Probe probe;
        probe.addReference();
    });
    EXPECT_EQ(out, Report(-16052, "Unknown error"));
    EXPECT_EQ(Output([] { Probe probe; }), "");
}

} // namespace
