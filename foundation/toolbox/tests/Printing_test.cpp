// Tests of the printer dc and default print record over the system profile's "device" entry and a
// fake printer, and of the debugger calls (output, and breaks only under a debugger).
#include "ToolboxTestSupport.h"

#include "foundation/frame/Reporting.h"
#include "foundation/frame/Services.h"
#include "foundation/toolbox/Load.h"
#include "foundation/toolbox/Printing.h"

#include "outside/gdi/Printers.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Profile.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The fields PrintDefault writes, as text.
std::string Fields(const TPrint& record) {
    return "v" + std::to_string(record.iPrVersion) + " res " + std::to_string(record.prInfo.iVRes) + "x" +
           std::to_string(record.prInfo.iHRes) + " page " + toolboxtest::RectText(record.prInfo.rPage) +
           " paper " + toolboxtest::RectText(record.rPaper) + " dev " + std::to_string(record.prStl.wDev) +
           " " + std::to_string(record.prStl.iPageV) + "x" + std::to_string(record.prStl.iPageH);
}

// A 600 dpi printer with an 8 x 10.5 inch printable area a quarter inch in from the corner of a
// US Letter sheet.
gdi::PrinterForTesting LaserPrinter() {
    gdi::PrinterForTesting printer;
    printer.driver = "winspool";
    printer.device = "Office Laser";
    printer.caps = {{gdi::kDriverVersion, 0x400}, {gdi::kLogPixelsX, 600}, {gdi::kLogPixelsY, 600},
                    {gdi::kHorzRes, 4800},        {gdi::kVertRes, 6300},   {gdi::kHorzSize, 203},
                    {gdi::kVertSize, 267}};
    // The first number in an escape answer is the call's return value, then x and y. At 600 dpi,
    // 5100 x 6600 dots is 8.5 x 11 inches and 150 dots is the quarter inch.
    printer.escapes = {{gdi::kGetPhysPageSize, {1, 5100, 6600}}, {gdi::kGetPrintingOffset, {1, 150, 150}}};
    return printer;
}

class PrintingTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        std::filesystem::create_directories(folder_ / "WINDOWS");
        win32::DriveConfig drive;
        drive.hostFolder = folder_.string();
        ASSERT_TRUE(win32::MapDrive('C', drive));
        gdi::AddPrinterForTesting(LaserPrinter());
        // Fills the record with a known byte, so a 16-bit field PrintDefault leaves alone still
        // reads 0x5A5A.
        std::memset(&record_, 0x5A, sizeof record_);
    }
    void TearDown() override {
        // Some tests end with a printer open. It must be closed here, because a later PrOpen would
        // keep it instead of reading the new entry.
        PrClose();
        gdi::RemovePrintersForTesting();
        win32::DriveConfig root;
        root.hostFolder = "/";
        win32::MapDrive('C', root);
        ToolboxTest::TearDown();
    }
    static void SetDevice(const char* entry) {
        ASSERT_TRUE(win32::WriteProfileStringA("windows", "device", entry));
    }
    // PrintDefault takes a pointer to a pointer, as a Toolbox handle is, so it gets the address of
    // master_ and its writes land in record_.
    std::string Default() {
        PrintDefault(&master_);
        return Fields(record_);
    }
    TPrint record_;
    TPrint* master_ = &record_;
};

// Rectangles read top, left, bottom, right in points: 720 x 576 is 10 x 8 inches, 792 x 612 is 11
// x 8.5. The last pair is the page in 120ths of an inch, 10 * 120 = 1200 by 8 * 120 = 960.
constexpr const char* kLetterAt72 = "v1 res 72x72 page 0,0,720,576 paper 0,0,792,612 dev 256 1200x960";

TEST_F(PrintingTest, DefaultsBeforeAnyPrinterIsOpen) {
    EXPECT_EQ(Default(), kLetterAt72);
    EXPECT_EQ(record_.prInfo.iDev, 0x5A5A); // not written
    EXPECT_EQ(record_.prStl.bPort, 0x5A);
    EXPECT_EQ(record_.rest[0], 0x5A);
    // Neither a null handle nor a handle to a null record may be written through; the test passes
    // if both calls return.
    PrintDefault(nullptr);
    TPrint* empty = nullptr;
    PrintDefault(&empty);
}

TEST_F(PrintingTest, ASixHundredDotPrinterGivesItsPageAndPaperInPoints) {
    SetDevice("Office Laser,winspool,LPT1:");
    PrOpen();
    // Dots become points by 72/600: 6300 gives 756, the offset 150 gives -18, and 6600 gives 792 -
    // 18 = 774. The last pair comes from the millimetre sizes, 267 / 25.4 * 120 = 1261 and 203 /
    // 25.4 * 120 = 959, hence not 1260 x 960.
    EXPECT_EQ(Default(), "v1024 res 72x72 page 0,0,756,576 paper -18,-18,774,594 dev 768 1261x959");
    PrClose();
    EXPECT_EQ(Default(), kLetterAt72);
}

TEST_F(PrintingTest, EscapesThePrinterDoesNotAnswerFallBackToThePrintableArea) {
    gdi::PrinterForTesting plain = LaserPrinter();
    // Covers both ways of not answering: the page size returns 0 despite filled-in numbers, and
    // the offset escape is absent from the map.
    plain.escapes = {{gdi::kGetPhysPageSize, {0, 1, 1}}};
    // Has the same driver and device names as the printer added in SetUp, so the test relies on
    // the later one taking its place.
    gdi::AddPrinterForTesting(plain);
    SetDevice("Office Laser,winspool,LPT1:");
    PrOpen();
    EXPECT_EQ(Default(), "v1024 res 72x72 page 0,0,756,576 paper 0,0,756,576 dev 768 1261x959");
}

TEST_F(PrintingTest, ASecondOpenKeepsTheFirstPrinter) {
    gdi::PrinterForTesting other = LaserPrinter();
    other.device = "Other";
    other.caps[gdi::kDriverVersion] = 7;
    gdi::AddPrinterForTesting(other);
    SetDevice("Office Laser,winspool,LPT1:");
    PrOpen();
    SetDevice("Other,winspool,LPT2:");
    PrOpen();
    // PrOpen leaves the caller's record alone; the fill pattern stays until PrintDefault runs.
    EXPECT_EQ(record_.iPrVersion, 0x5A5A);
    PrintDefault(&master_);
    EXPECT_EQ(record_.iPrVersion, 0x400);
    // The changed entry takes effect once the first printer is closed and PrOpen runs again.
    PrClose();
    PrOpen();
    PrintDefault(&master_);
    EXPECT_EQ(record_.iPrVersion, 7);
}

TEST_F(PrintingTest, EntriesOfTheWrongFormOrUnknownPrintersLeaveNoPrinter) {
    // An entry needs device, driver and port parted by commas, and the first two must name a known
    // printer. These miss a part, use the wrong separator, name an unknown device or leave names
    // blank.
    for (const char* entry : {"", "Office Laser", "Office Laser,winspool", "Office Laser;winspool;LPT1:",
                              "Missing,winspool,LPT1:", ",,", "Office Laser,,LPT1:"}) {
        SetDevice(entry);
        PrOpen();
        EXPECT_EQ(Default(), kLetterAt72) << entry;
        // Closing in every round keeps a printer opened by one entry from deciding the result of
        // the next.
        PrClose();
    }
    // No profile entry at all.
    ASSERT_TRUE(win32::WriteProfileStringA("windows", "device", nullptr));
    PrOpen();
    EXPECT_EQ(Default(), kLetterAt72);
}

TEST_F(PrintingTest, APrinterWithoutAResolutionKeepsTheDefaults) {
    gdi::PrinterForTesting broken = LaserPrinter();
    // One missing resolution is enough to drop everything the printer reports: even its driver
    // version 0x400 gives way to the default 1.
    broken.caps.erase(gdi::kLogPixelsY);
    gdi::AddPrinterForTesting(broken);
    SetDevice("Office Laser,winspool,LPT1:");
    PrOpen();
    EXPECT_EQ(Default(), kLetterAt72);
}

class DebuggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::SetDebugOutputSink([this](const std::string& text) { texts_.push_back(text); });
    }
    // The sink holds this fixture's address, so it must be cleared before the fixture is
    // destroyed.
    void TearDown() override { win32::SetDebugOutputSink({}); }
    std::vector<std::string> texts_;
};

TEST_F(DebuggerTest, DebugStrWritesTheTextAndALineFeed) {
    DebugStr(reinterpret_cast<const uint8_t*>("\x00"));
    // The first byte is the length, so output stops after abc. The literal is split because a to f
    // are hex digits and would otherwise be read as part of the escape.
    DebugStr(reinterpret_cast<const uint8_t*>("\x03"
                                              "abcdef"));
    // The longest text a length byte allows, 1 + 255 bytes with no terminator, so the length alone
    // must bound the read.
    uint8_t longest[256];
    longest[0] = 255;
    std::memset(longest + 1, 'x', 255);
    DebugStr(longest);
    DebugStr(nullptr);
    ASSERT_EQ(texts_.size(), 4u);
    EXPECT_EQ(texts_[0], "\n");
    EXPECT_EQ(texts_[1], "abc\n");
    EXPECT_EQ(texts_[2], std::string(255, 'x') + "\n");
    EXPECT_EQ(texts_[3], "\n");
}

TEST_F(DebuggerTest, TheFramesDebuggerOutputIsDebugStr) {
    // The services are shared by the whole process, so the previous set is put back before the
    // test ends.
    const elvast::FrameServices saved = elvast::Services();
    elvast::toolbox::InstallToolboxServices();
    EXPECT_EQ(elvast::Services().debugStr, &DebugStr);
    EXPECT_EQ(Up_DebugCStr("frame text"), 0);
    elvast::InstallFrameServices(saved);
    EXPECT_EQ(texts_, std::vector<std::string>{"frame text\n"});
}

TEST_F(DebuggerTest, NoBreakWithoutADebugger) {
    // Stops here when the tests themselves run under a debugger, before Debugger() could break
    // into it.
    ASSERT_FALSE(win32::IsDebuggerPresent());
    const uint32_t breaks = win32::DebugBreakCount();
    Debugger();
    EXPECT_EQ(win32::DebugBreakCount(), breaks);
}

TEST_F(DebuggerTest, UnderADebuggerItBreaks) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Makes the parent the tracer, so a break stops the child with SIGTRAP. _exit leaves
        // without running the exit handlers copied from the parent.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(3);
        Debugger();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Worked out before the second waitpid overwrites status. A traced child's stop is reported
    // without WUNTRACED.
    const bool trapped = WIFSTOPPED(status) && WSTOPSIG(status) == SIGTRAP;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    EXPECT_TRUE(trapped);
}

} // namespace
