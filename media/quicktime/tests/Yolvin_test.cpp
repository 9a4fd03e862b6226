// Tests of Yolvin through its exports, linked as the QuickTime plug-ins link it: the names and their
// ordinals, the record accessors, start-up, the 64-bit calls (their forms seen in the QuickTime
// stand-in's call log, the installed version scripted in a child process each, as the library caches
// it once), and sample references judged against ffprobe's packet list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "media/quicktime/Yolvin.h"
#include "outside/quicktime/Movies.h"
#include "outside/vfw/tests/FfmpegOutputs.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

namespace {

// The library's names in ordinal order, as its interface lists them.
const char* const kExportNames[] = {
#include "media/quicktime/tests/YolvinNames.inc"
};

// One row of YolvinExports.def, the list that also fills the library's ordinal table. Ordinals
// count from 1, so the name belonging to a row stands at kExportNames[ordinal - 1].
struct BuiltExport {
    uint16_t ordinal;
    const char* name;
};

// Expanding the .def with a macro that keeps the number and the spelling gives the rows without
// taking an address. There is no closing null row here, unlike the library's table, so std::size
// is exactly the number of exports.
const BuiltExport kBuilt[] = {
#define YOLVIN_EXPORT(ordinal, name) {ordinal, #name},
#include "media/quicktime/YolvinExports.def"
#undef YOLVIN_EXPORT
};

// Runs a shell command and answers its whole standard output, read in blocks because pictures and
// sound can pass through it too. An empty answer can mean that the pipe did not open, that the
// command failed or that it printed nothing; RunsWell exists for callers who must tell these
// apart.
std::string RunTool(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    // The output of a command that ended badly is dropped whole, so a caller never parses half a
    // packet list. The vector sizes asserted in the tests then show the failure.
    return pclose(pipe) == 0 ? out : std::string();
}

// The scratch folder of the test program, named by its process id when it starts, so that the child
// processes of the checks share it; removed by the program (not by a child) at its end.
struct ScratchFolder {
    // The process id is already held in owner when this body runs, as member initializers come
    // before it. TMPDIR wins over /tmp, and the number keeps two runs at the same time out of each
    // other's files.
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        path = std::filesystem::path(base != nullptr ? base : "/tmp") / ("yolvin-" + std::to_string(owner));
    }
    // A forked child carries a copy of this object with the parent's id in owner. If the child
    // ever ran this destructor, the comparison would fail there and leave the files for the
    // parent. The error_code form of remove_all keeps the destructor from throwing.
    ~ScratchFolder() {
        std::error_code error;
        if (getpid() == owner) std::filesystem::remove_all(path, error);
    }
    // Taken once at construction and constant from then on, so that getpid() in a forked child
    // differs from it.
    const pid_t owner = getpid();
    std::filesystem::path path;
} g_scratch;

// Makes the folder on demand and answers its path. Creating a folder that exists is no error, so
// callers need not know who came first.
std::filesystem::path Scratch() {
    std::filesystem::create_directories(g_scratch.path);
    return g_scratch.path;
}

// Runs the checks in a child process whose QuickTime answers 'qtim' with the version; the child's
// exit code is the number of the first failed check (0: all held). It ends without the process's exit
// handlers, which would clear the parent's scratch folders.
void WithVersion(int32_t qtim, const std::function<int()>& checks) {
    // The version is scripted before the checks start, because the library keeps the first usable
    // answer and a later change would go unnoticed. The checks' result becomes the exit code, of
    // which a process hands on 8 bits, so failure numbers must stay between 1 and 255. A gtest
    // EXPECT that fails in the child does not change that code by itself; checks built on EXPECT
    // therefore return HasFailure() as 1 or 0.
    EXPECT_EXIT(
        {
            qt::SetQuickTimeVersionForTesting(qtim, false);
            _exit(checks());
        },
        testing::ExitedWithCode(0), "");
}

// Ties three things together: the written list of names, the numbers in the .def, and what the
// loaded library answers. A name added, removed or renumbered in one place alone fails here.
TEST(YolvinExports, OrdinalsNumberTheNamesInAsciiOrderAndResolveByPath) {
    ASSERT_EQ(std::size(kExportNames), 210u);
    ASSERT_EQ(std::size(kBuilt), 210u);
    // Strictly smaller, not smaller or equal, so a name listed twice fails as well. Plain byte
    // order puts capitals first: GetPixRowBytes comes before qtNewGWorld.
    for (size_t i = 1; i < std::size(kExportNames); ++i)
        EXPECT_LT(std::string(kExportNames[i - 1]), std::string(kExportNames[i])) << i;
    // The library is loaded by its path, as a plug-in host would do it, so the lookups below go
    // through the module's table and not through the linker.
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(YOLVIN_FILE).c_str());
    ASSERT_NE(module, nullptr);
    for (const BuiltExport& row : kBuilt) {
        // These two bounds must end the test on failure, since the next line uses the ordinal
        // minus 1 as an index into 210 names.
        ASSERT_GE(row.ordinal, 1);
        ASSERT_LE(row.ordinal, 210);
        EXPECT_STREQ(kExportNames[row.ordinal - 1], row.name);
        // OrdinalArgument passes the number in place of the name pointer, as Win32 allows. Both
        // routes must give the same address, and the check against null is needed besides, because
        // two failed lookups would also be equal.
        void* byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(row.ordinal));
        EXPECT_NE(byOrdinal, nullptr) << row.name;
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, row.name)) << row.name;
    }
    EXPECT_TRUE(win32::FreeLibrary(module));
}

// Reads a buffer's geometry back through the pixel map and through the port. A rectangle is given
// as top, left, bottom, right, so the box is 10 rows of 33 pixels.
TEST(YolvinAccessors, ReadThePixelMapAndPortRecords) {
    qt::GWorldPtr world = nullptr;
    const qt::Rect box{0, 0, 10, 33};
    ASSERT_EQ(qtNewGWorld(&world, qt::k32BGRAPixelFormat, &box), qt::noErr);
    qt::Handle pixMap = GetPortPixMap(world);
    ASSERT_NE(pixMap, nullptr);
    // 33 pixels of 4 bytes with the pixel-map flag: 0x8084, sign-extended.
    EXPECT_EQ(GetPixRowBytes(pixMap), -32636);
    // The row length shares its 16 bits with flags in the top two. The mask removes them and the
    // sign extension together: 0xFFFF8084 & 0x3FFF is 0x84, or 132 bytes. The tests that walk
    // pixels rely on the same mask.
    EXPECT_EQ(GetPixRowBytes(pixMap) & 0x3FFF, 132);
    qt::Rect bounds;
    GetPixBounds(pixMap, &bounds);
    EXPECT_EQ(bounds.bottom, 10);
    EXPECT_EQ(bounds.right, 33);
    // Filled with values that differ from the buffer's box, so the checks can tell a rectangle
    // that was written from one left alone. The call answers the pointer it was given.
    qt::Rect port{1, 2, 3, 4};
    EXPECT_EQ(::GetPortBounds(world, &port), &port);
    EXPECT_EQ(port.bottom, 10);
    EXPECT_EQ(port.right, 33);
    qt::Rect untouched{1, 2, 3, 4};
    // Without a port there are no bounds to copy: the rectangle keeps its values, and the caller
    // still gets its own pointer back.
    EXPECT_EQ(::GetPortBounds(nullptr, &untouched), &untouched);
    EXPECT_EQ(untouched.right, 4);
    qtDisposeGWorld(world);
}

// Runs a start that finds no component, a start made to fail and a good start in turn, in one
// child. The count of QTML starts has to be back at 0 after each, or the next step would not begin
// from a clean state.
TEST(YolvinStartup, NeedsAGrexComponentAndPairsEveryStartWithItsEnd) {
    // The child's checks report through gtest there and its exit code.
    WithVersion(0x06508000, [] {
        qt::ResetStartLogForTesting();
        qt::SetGrexComponentsPresentForTesting(false);
        EXPECT_EQ(qtQTInitialize(), -1);
        qt::SetGrexComponentsPresentForTesting(true);
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
        // The missing component is noticed after QTML has started, so the library must undo that
        // start itself. The log shows just this pair, with no ExitMovies between them.
        EXPECT_EQ(qt::StartLogForTesting(), (std::vector<std::string>{"InitializeQTML", "TerminateQTML"}));

        qt::ResetStartLogForTesting();
        // Scripts a failing start with the component present. Which error comes back is left open;
        // what counts is that no QTML start stays behind. The script is cleared again before the
        // good start.
        qt::SetStartFailsForTesting(false, true);
        EXPECT_NE(qtQTInitialize(), 0);
        qt::SetStartFailsForTesting(false, false);
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);

        EXPECT_EQ(qtQTInitialize(), 0);
        EXPECT_EQ(qt::MoviesEntriesForTesting(), 1);
        // Emptying the log after the good start leaves just the calls of the shutdown to compare.
        // Movies is left before QTML is ended, the reverse of the order in which they are set up.
        qt::ResetStartLogForTesting();
        qtQTTerminate();
        EXPECT_EQ(qt::StartLogForTesting(), (std::vector<std::string>{"ExitMovies", "TerminateQTML"}));
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
        // Turns failed EXPECTs of this child into an exit code that WithVersion sees in the
        // parent.
        return testing::Test::HasFailure() ? 1 : 0;
    });
}

// The version given to WithVersion is replaced at once, because this test scripts three answers in
// a row: 0, then 0x05028000, then 0x07000000.
TEST(YolvinStartup, CachesTheHighWordOfTheFirstVersionAnswer) {
    WithVersion(0x05028000, [] {
        // An answer of 0 is handed on but not kept. If it were, the last check would read 0 and
        // not 0x0502.
        qt::SetQuickTimeVersionForTesting(0, true);
        if (qtQTVersion() != 0) return 1;
        qt::SetQuickTimeVersionForTesting(0x05028000, false);
        if (qtQTInitialize() != 0) return 2;
        // The version changes after start-up and before the next question. Getting 0x0502, the
        // high half of 0x05028000, shows that start-up had already filled the cache and that the
        // new answer is not looked at.
        qt::SetQuickTimeVersionForTesting(0x07000000, false);
        if (qtQTVersion() != 0x0502) return 3;
        qtQTTerminate();
        return 0;
    });
}

// The low word of a wide comes first and is unsigned, the high word second and signed. So {0, 1}
// is 2^32, {0xFFFFFFFF, 0} is one less, and {0xFFFFFFFF, -1} is -1, which must sort below both
// although its low word is as large as can be.
TEST(YolvinWide, ComparesAndSubtractsWithBorrow) {
    const qt::wide high{0, 1}, below{0xFFFFFFFFu, 0};
    EXPECT_GT(qtWCompare(&high, &below), 0);
    EXPECT_LT(qtWCompare(&below, &high), 0);
    EXPECT_EQ(qtWCompare(&high, &high), 0);
    const qt::wide negative{0xFFFFFFFFu, -1};
    EXPECT_LT(qtWCompare(&negative, &below), 0);
    // A value, the unsigned amount taken from it and the result. The first and last rows borrow
    // from the high word: 2^32 - 1 gives {0xFFFFFFFF, 0}, and 0 - 1 gives {0xFFFFFFFF, -1}.
    struct Case {
        qt::wide value;
        uint32_t amount;
        qt::wide after;
    };
    const Case cases[] = {
        {{0, 1}, 1, {0xFFFFFFFFu, 0}},
        {{5, 0}, 3, {2, 0}},
        {{0, 0}, 1, {0xFFFFFFFFu, -1}},
    };
    for (const Case& c : cases) {
        qt::wide value = c.value;
        // The low word of the difference is the return value, while the high word is read from the
        // wide changed in place.
        EXPECT_EQ(qtWUSub(&value, c.amount), c.after.lo);
        EXPECT_EQ(value.hi, c.after.hi);
    }
}

// A 16-byte file of the bytes 0..15 opened through a data handler with the flags.
struct HandlerFile {
    std::filesystem::path path = Scratch() / "data.bin";
    qt::DataHandler handler = nullptr;
    qt::OSErr opened = 0;

    // Writes the file anew each time, so a test that changed or shortened it does not disturb the
    // next one. Each byte equals its own offset, which lets a read prove where it took place. The
    // result of opening is kept in opened for the test to judge.
    explicit HandlerFile(int32_t flags) {
        std::ofstream out(path, std::ios::binary);
        for (char b = 0; b < 16; ++b) out.put(b);
        // The stream must be closed before the handler opens the file, or the 16 bytes might still
        // sit in its buffer.
        out.close();
        qt::FSSpec spec;
        spec.path = path.string();
        opened = qtDHOpen(&spec, flags, &handler);
    }
    // In the child processes this runs when the checks' function returns, which is before _exit,
    // so the handler is closed there too.
    ~HandlerFile() { qtDHClose(handler); }
};

// The limit for file offsets is bit 31. QuickTime 3 has calls that take signed 32-bit offsets, so
// 2^31 - 1 still goes through and 2^31 is refused. From the newer version on, the same offset goes
// to a 64-bit call.
TEST(YolvinDataHandler, FileOffsetsBeyond31BitsNeedQuickTime4) {
    WithVersion(0x03028000, [] {
        HandlerFile file(1);
        if (file.opened != 0 || file.handler == nullptr) return 1;
        char bytes[4] = {};
        const qt::wide at4{4, 0};
        // Four bytes from offset 4 are the values 4 to 7, so both ends of the block are checked.
        if (qtDHRead(file.handler, bytes, &at4, 4) != 0 || bytes[0] != 4 || bytes[3] != 7) return 2;
        // Forgets the read just made, so that the log compared at the end holds nothing but the
        // boundary calls.
        qt::ResetMediaCallsForTesting();
        const qt::wide last31{0x7FFFFFFFu, 0}, bit31{0x80000000u, 0};
        // Past the end of the file, through the 32-bit read.
        if (qtDHRead(file.handler, bytes, &last31, 4) != qt::eofErr) return 3;
        // The refusal is the library's own error -2125. Seen as 16 bits it is 65536 - 2125 =
        // 63411, or 0xF7B3, and both forms are checked because callers may compare either.
        const qt::OSErr refused = qtDHRead(file.handler, bytes, &bit31, 4);
        if (refused != -2125 || (uint32_t(refused) & 0xFFFF) != 0xF7B3) return 4;
        if (qtDHSetEOF(file.handler, &bit31) != -2125) return 5;
        // One entry for three calls: the read at 2^31 - 1 reached QuickTime, while the refused
        // read and the refused file size were turned away before any call was made.
        if (qt::MediaCallsForTesting() != std::vector<std::string>{"DataHScheduleData"}) return 6;
        return 0;
    });
    WithVersion(0x06508000, [] {
        // Flag 1 asks for reading and flag 8 for writing; this child needs both.
        HandlerFile file(1 | 8);
        if (file.opened != 0) return 1;
        qt::ResetMediaCallsForTesting();
        char bytes[4] = {'a', 'b', 'c', 'd'};
        const qt::wide bit31{0x80000000u, 0}, at2{2, 0}, size8{8, 0};
        // The offset lies far beyond the 16 bytes of the file, so the end-of-file error is the
        // expected answer. It differs from -2125, which shows that the call was made. The buffer
        // must come back unchanged, since its letters are written next.
        if (qtDHRead(file.handler, bytes, &bit31, 4) != qt::eofErr) return 2;
        if (qtDHWrite(file.handler, bytes, &at2, 4) != 0) return 3;
        // Cuts the file from 16 to 8 bytes after the write at offset 2. What remains is 0, 1, the
        // four letters, then 6 and 7.
        if (qtDHSetEOF(file.handler, &size8) != 0) return 4;
        const std::vector<std::string> forms{"DataHScheduleData64", "DataHWrite", "DataHSetFileSize"};
        if (qt::MediaCallsForTesting() != forms) return 5;
        // The file is read while the handler is still open, so the written bytes must have reached
        // it without waiting for the close.
        std::ifstream in(file.path, std::ios::binary);
        const std::string content = streamrest::ReadRest(in);
        if (content != std::string("\x00\x01"
                                   "abcd\x06\x07",
                                   8))
            return 6;
        return 0;
    });
}

// Covers the two refusals around opening: a write through a handler opened with flag 1 alone, and
// a file that does not exist.
TEST(YolvinDataHandler, OpensForWritingOnlyWithFlag8AndAnswersAMissingFile) {
    HandlerFile readOnly(1);
    ASSERT_EQ(readOnly.opened, 0);
    char bytes[1] = {'x'};
    const qt::wide at0{0, 0};
    EXPECT_EQ(qtDHWrite(readOnly.handler, bytes, &at0, 1), qt::wrPermErr);
    qt::FSSpec missing;
    missing.path = (Scratch() / "missing.bin").string();
    // Starts as a non-null pointer on purpose. The check for null afterwards then proves that a
    // failed open clears the caller's variable.
    qt::DataHandler handler = reinterpret_cast<qt::DataHandler>(1);
    EXPECT_EQ(qtDHOpen(&missing, 1, &handler), qt::fnfErr);
    EXPECT_EQ(handler, nullptr);
}

// Here the high word decides, not bit 31 as with data handlers. The offset 0xFFFFFFF0 still takes
// the 32-bit call on QuickTime 3, because its high word is 0.
TEST(YolvinSampleReferences, AZeroHighWordAddsThroughThe32BitCall) {
    WithVersion(0x03028000, [] {
        qt::ResetMediaCallsForTesting();
        const qt::wide low{0xFFFFFFF0u, 0}, high{0x10u, 1};
        qt::Media none;
        // The result is not looked at, as this Media belongs to no movie. What the test wants is
        // the form of the call in the log.
        qtAddMediaSampleReference64(none, &low, 8, 1, nullptr, 1, 0, nullptr);
        // With a high word of 1 there is no 32-bit form to fall back on, so QuickTime 3 gets the
        // error and the log keeps its single entry.
        if (qtAddMediaSampleReference64(none, &high, 8, 1, nullptr, 1, 0, nullptr) != -2125) return 1;
        if (qt::MediaCallsForTesting() != std::vector<std::string>{"AddMediaSampleReference"}) return 2;
        return 0;
    });
    WithVersion(0x06508000, [] {
        qt::ResetMediaCallsForTesting();
        const qt::wide high{0x10u, 1};
        qt::Media none;
        qtAddMediaSampleReference64(none, &high, 8, 1, nullptr, 1, 0, nullptr);
        return qt::MediaCallsForTesting() == std::vector<std::string>{"AddMediaSampleReferences64"} ? 0 : 1;
    });
}

// Uses the boundary pair of the data handler test, 2^31 - 1 and 2^31, which sets this call apart
// from sample references, where 2^31 would still pass as 32 bits.
TEST(YolvinDataFork, MovieIntoTheDataForkFollowsTheFileOffsetRule) {
    WithVersion(0x03028000, [] {
        qt::ResetMediaCallsForTesting();
        const qt::wide last31{0x7FFFFFFFu, 0}, bit31{0x80000000u, 0};
        // There is no movie behind this call, so its result says nothing and is ignored; the log
        // tells which form was chosen.
        qtPutMovieIntoDataFork64(nullptr, 1, &last31, 0);
        if (qt::MediaCallsForTesting() != std::vector<std::string>{"PutMovieIntoDataFork"}) return 1;
        const qt::OSErr refused = qtPutMovieIntoDataFork64(nullptr, 1, &bit31, 0);
        if (refused != -2125 || (uint32_t(refused) & 0xFFFF) != 0xF7B3) return 2;
        // Still the one entry from before, so the refused offset made no call.
        if (qt::MediaCallsForTesting().size() != 1) return 3;
        return 0;
    });
    WithVersion(0x06508000, [] {
        qt::ResetMediaCallsForTesting();
        const qt::wide high{0x10u, 1};
        qtPutMovieIntoDataFork64(nullptr, 1, &high, 0);
        return qt::MediaCallsForTesting() == std::vector<std::string>{"PutMovieIntoDataFork64"} ? 0 : 1;
    });
}

// Follows a file reference through its life: opened, used to set the size, closed, and refused
// when it is closed a second time.
TEST(YolvinDataFork, OpensSetsTheSizeOfAndClosesAFile) {
    const std::filesystem::path path = Scratch() / "fork.bin";
    // The unnamed stream is destroyed at the end of this statement, which puts the 100 bytes on
    // disk before the file is opened again.
    std::ofstream(path, std::ios::binary) << std::string(100, 'x');
    qt::FSSpec location;
    location.path = path.string();
    int16_t ref = 0;
    ASSERT_EQ(qtFSpOpenDF(&location, qt::fsRdWrPerm, &ref), qt::noErr);
    EXPECT_EQ(qtSetEOF(ref, 40), qt::noErr);
    // A negative size is refused. The 40 bytes measured after the close show that this call
    // changed nothing.
    EXPECT_EQ(qtSetEOF(ref, -1), qt::paramErr);
    EXPECT_EQ(qtFSClose(ref), qt::noErr);
    EXPECT_EQ(std::filesystem::file_size(path), 40u);
    // The number stopped naming an open file with the first close, so using it again is a
    // parameter error and not a silent success.
    EXPECT_EQ(qtFSClose(ref), qt::paramErr);
    qt::FSSpec missing;
    missing.path = (Scratch() / "none.bin").string();
    EXPECT_EQ(qtFSpOpenDF(&missing, qt::fsRdPerm, &ref), qt::fnfErr);
}

// Checks the argument orders, which are easy to mix up, and then the byte image of a region made
// from a rectangle.
TEST(YolvinQuickDraw, RectanglesAndRectangularRegions) {
    qt::Rect r;
    qtSetRect(&r, 10, 20, 110, 70); // left, top, right, bottom
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 70);
    EXPECT_EQ(r.right, 110);
    // Horizontal distance first, then vertical: left goes from 10 to 0 and top from 20 to 25,
    // while the width of 100 and the height of 50 stay.
    qtOffsetRect(&r, -10, 5);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.bottom, 75);
    // A region is expected as ten bytes: its own size, then top, left, bottom and right, each 16
    // bits with the low byte first. So -2 is FE FF and 300 is 2C 01. A rectangle counts as empty
    // when bottom is not below top or right is not beyond left, and its region then has a box of
    // zeros.
    struct Case {
        qt::Rect rect;
        bool empty;
        unsigned char region[10];
    };
    const Case cases[] = {
        {{25, 0, 75, 100}, false, {10, 0, 25, 0, 0, 0, 75, 0, 100, 0}},
        {{-2, -3, 1, 300}, false, {10, 0, 0xFE, 0xFF, 0xFD, 0xFF, 1, 0, 0x2C, 1}},
        {{5, 5, 5, 9}, true, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{5, 9, 8, 2}, true, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Starts without bytes and serves all the rows, so each call must size the handle to 10 and
    // replace what the row before it left there.
    qt::Handle region = qtNewHandle(0);
    for (const Case& c : cases) {
        EXPECT_EQ(qtEmptyRect(&c.rect), c.empty);
        qtRectRgn(region, &c.rect);
        ASSERT_EQ(qtGetHandleSize(region), 10);
        EXPECT_EQ(std::memcmp(region->bytes.data(), c.region, 10), 0) << c.rect.top << "," << c.rect.left;
    }
    qtDisposeHandle(region);
}

// Enlarges 2 x 2 pixels to 4 x 4, first whole and then through a mask, and ends with a pair of
// buffers the call must refuse.
TEST(YolvinQuickDraw, CopyBitsScalesBetweenBuffersOfOnePixelSize) {
    qt::GWorldPtr from = nullptr, to = nullptr, other = nullptr;
    const qt::Rect small{0, 0, 2, 2}, large{0, 0, 4, 4};
    ASSERT_EQ(qtNewGWorld(&from, qt::k32BGRAPixelFormat, &small), qt::noErr);
    ASSERT_EQ(qtNewGWorld(&to, qt::k32BGRAPixelFormat, &large), qt::noErr);
    ASSERT_EQ(qtNewGWorld(&other, qt::k24BGRPixelFormat, &large), qt::noErr);
    uint8_t* pixels = qtGetPixBaseAddr(from);
    const int32_t fromRow = GetPixRowBytes(GetPortPixMap(from)) & 0x3FFF;
    // Gives all four bytes of a pixel the same number: 1 and 2 in the first row, 3 and 4 in the
    // second. At destination x 3, y 1 the check then expects 1 + 0 + 1 = 2.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4 * 2; ++x) pixels[y * fromRow + x] = uint8_t(1 + y * 2 + x / 4);
    qtCopyBits(from, to, &small, &large, 0, nullptr);
    const uint8_t* out = qtGetPixBaseAddr(to);
    const int32_t toRow = GetPixRowBytes(GetPortPixMap(to)) & 0x3FFF;
    // Each source pixel covers 2 x 2 destination pixels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out[y * toRow + x * 4], 1 + (y / 2) * 2 + x / 2) << x << "," << y;
    // A mask region limits the copy to its box.
    qt::GWorldPtr masked = nullptr;
    ASSERT_EQ(qtNewGWorld(&masked, qt::k32BGRAPixelFormat, &large), qt::noErr);
    qt::Handle mask = qtNewHandle(0);
    // One pixel in the top left corner. After the masked copy the first pixel holds 1, and the
    // second, which starts at byte 4, is still 0 as the new buffer had it.
    const qt::Rect corner{0, 0, 1, 1};
    qtRectRgn(mask, &corner);
    qtCopyBits(from, masked, &small, &large, 0, mask);
    EXPECT_EQ(qtGetPixBaseAddr(masked)[0], 1);
    EXPECT_EQ(qtGetPixBaseAddr(masked)[4], 0);
    // 24-bit and 32-bit buffers do not mix.
    qtCopyBits(from, other, &small, &large, 0, nullptr);
    // The copy has no result of its own, so the refusal is read from QDError. The destination must
    // be untouched, not partly filled.
    EXPECT_EQ(qt::QDError(), qt::paramErr);
    EXPECT_EQ(qtGetPixBaseAddr(other)[0], 0);
    qtDisposeHandle(mask);
    for (qt::GWorldPtr w : {from, to, other, masked}) qtDisposeGWorld(w);
}

// Besides the sizes and zeroed contents this checks the difficult cases: an overlapping move, a
// negative length and a pointer the library did not hand out.
TEST(YolvinMemory, ClearedBlocksTheirSizesAndCopies) {
    qt::Ptr block = qtNewPtrClear(12);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(qtGetPtrSize(block), 12);
    EXPECT_EQ(std::string(block, 12), std::string(12, '\0'));
    std::memcpy(block, "abcdefghijkl", 12);
    // Source and destination share six bytes. The move must act as if the source were copied aside
    // first, giving "ab" + "abcdefgh" + "kl". Copying upwards byte by byte would repeat "ab"
    // instead.
    qtBlockMoveData(block, block + 2, 8); // overlapping, forward
    EXPECT_EQ(std::string(block, 12), "ababcdefghkl");
    qt::Handle copy = nullptr;
    // Makes a new handle holding the first five bytes of the block and stores it in copy; the
    // caller owns it.
    ASSERT_EQ(qtPtrToHand(block, &copy, 5), qt::noErr);
    EXPECT_EQ(std::string(copy->bytes.data(), copy->bytes.size()), "ababc");
    EXPECT_EQ(qtPtrToHand(block, &copy, -1), qt::paramErr);
    qtDisposeHandle(copy);
    qtDisposePtr(block);
    // An array of the test itself, which the library has no record of. Its size is answered as 0.
    char own[4];
    EXPECT_EQ(qtGetPtrSize(own), 0);
    qt::Handle cleared = qtNewHandleClear(3);
    EXPECT_EQ(std::string(cleared->bytes.data(), 3), std::string(3, '\0'));
    qtDisposeHandle(cleared);
}

// The conversion is value * to / from, rounded towards minus infinity, and the record takes on the
// new scale.
TEST(YolvinTimes, ConvertsBetweenScalesRoundingDown) {
    // 1 * 2997 / 600 is 4.995 and gives 4, while -1 gives -5 and not -4, which tells rounding down
    // from cutting off. 3003 * 600 / 30000 is 60.06 and gives 60. The row with 2^32 fails if the
    // product is kept in 32 bits.
    struct Case {
        int64_t value;
        qt::TimeScale from, to;
        int64_t after;
    };
    const Case cases[] = {
        {600, 600, 2997, 2997},
        {1, 600, 2997, 4},
        {-1, 600, 2997, -5},
        {3003, 30000, 600, 60},
        {0x100000000LL, 1, 2, 0x200000000LL},
        {7, 0, 600, 7}, // no scale to convert from: the value stays
    };
    for (const Case& c : cases) {
        qt::TimeRecord t;
        // Splits the 64-bit value into an unsigned low and a signed high word; -1 becomes
        // {0xFFFFFFFF, -1}. The check below joins them again the same way.
        t.value = qt::wide{uint32_t(uint64_t(c.value)), int32_t(uint64_t(c.value) >> 32)};
        t.scale = c.from;
        qtConvertTimeScale(&t, c.to);
        EXPECT_EQ(int64_t(uint64_t(uint32_t(t.value.hi)) << 32 | t.value.lo), c.after) << c.value;
        // Holds for the row with scale 0 too: the value stays as it was, yet the record is marked
        // with the target scale.
        EXPECT_EQ(t.scale, c.to);
    }
}

// Builds a description from a pixel buffer, hangs an extension on it and reads it back. The fields
// of the record are little-endian in memory, while the extension is stored big-endian, so the two
// must not be read alike.
TEST(YolvinDescriptions, ExtensionsAddedToADescriptionOfAPixelMapReadBack) {
    qt::GWorldPtr world = nullptr;
    const qt::Rect box{0, 0, 48, 64};
    ASSERT_EQ(qtNewGWorld(&world, qt::k32BGRAPixelFormat, &box), qt::noErr);
    qt::Handle description = nullptr;
    ASSERT_EQ(qtMakeImageDescriptionForPixMap(GetPortPixMap(world), &description), qt::noErr);
    // Reads a little-endian number of count bytes, going from the highest byte down. It reads
    // through the handle each time, so it also sees the bytes after the handle has grown.
    const auto le = [&](size_t at, int count) {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(description->bytes[at + size_t(i)]);
        return value;
    };
    // 86 bytes is the record without extensions. The box is 48 rows of 64 pixels, so the width at
    // 32 is 64 and the height at 34 is 48.
    EXPECT_EQ(le(0, 4), 86u);
    EXPECT_EQ(le(4, 4), 0x72617720u); // 'raw '
    EXPECT_EQ(le(32, 2), 64u);
    EXPECT_EQ(le(34, 2), 48u);
    EXPECT_EQ(le(82, 2), 32u);
    qt::Handle spacing = qtNewHandle(8);
    const unsigned char terms[8] = {0, 0, 0, 10, 0, 0, 0, 11};
    std::memcpy(spacing->bytes.data(), terms, 8);
    ASSERT_EQ(qtAddImageDescriptionExtension(description, spacing, qt::kPixelAspectExtension), qt::noErr);
    // The size field has to grow with the handle: 8 bytes of header and 8 of terms make 16, giving
    // 102. A reader that trusts the field would otherwise miss the extension.
    EXPECT_EQ(le(0, 4), 86u + 16u);
    // The atom as a file holds it: big-endian size 16 and 'pasp', then the terms.
    const unsigned char atom[8] = {0, 0, 0, 16, 'p', 'a', 's', 'p'};
    EXPECT_EQ(std::memcmp(description->bytes.data() + 86, atom, 8), 0);
    qt::Handle back = nullptr;
    ASSERT_EQ(qtGetImageDescriptionExtension(description, &back, qt::kPixelAspectExtension, 1), qt::noErr);
    // The handle read back holds the terms alone, without the size and type in front of them.
    EXPECT_EQ(back->bytes, spacing->bytes);
    // Twenty bytes cannot hold the fixed part of a description, so both calls for adding an
    // extension refuse the handle.
    qt::Handle shortOne = qtNewHandle(20);
    EXPECT_EQ(qtAddImageDescriptionExtension(shortOne, spacing, qt::kPixelAspectExtension), qt::paramErr);
    EXPECT_EQ(qtAddSoundDescriptionExtension(shortOne, spacing, 0x77617665), qt::paramErr);
    for (qt::Handle h : {description, spacing, back, shortOne}) qtDisposeHandle(h);
    qtDisposeGWorld(world);
}

// Builds a small tree, looks its atoms up by position, then checks that a locked container and a
// foreign handle are refused.
TEST(YolvinAtoms, ChildrenByTypeAndIndexWithTheirData) {
    qt::QTAtomContainer c = nullptr;
    ASSERT_EQ(qtQTNewAtomContainer(&c), qt::noErr);
    const qt::QTAtomType type = 0x65666374; // 'efct'
    qt::QTAtom first = 0, second = 0, front = 0, child = 0;
    // An id of 0 asks the container to give one, and an index of 0 puts the atom at the end. The
    // first two atoms get the ids 1 and 2 in this way.
    ASSERT_EQ(qtQTInsertChild(c, qt::kParentAtomIsContainer, type, 0, 0, 3, "abc", &first), qt::noErr);
    ASSERT_EQ(qtQTInsertChild(c, qt::kParentAtomIsContainer, type, 0, 0, 2, "de", &second), qt::noErr);
    // Brings its own id 9 and asks for index 1, which moves the two earlier atoms to 2 and 3. It
    // also carries no data, and that must be allowed.
    ASSERT_EQ(qtQTInsertChild(c, qt::kParentAtomIsContainer, type, 9, 1, 0, nullptr, &front), qt::noErr);
    // Goes below the first atom and not into the root, so the count of the root's children stays
    // at 3.
    ASSERT_EQ(qtQTInsertChild(c, first, 0x6E616D65, 0, 0, 1, "n", &child), qt::noErr);
    EXPECT_EQ(qtQTCountChildrenOfType(c, qt::kParentAtomIsContainer, type), 3);
    EXPECT_EQ(qtQTCountChildrenOfType(c, first, 0x6E616D65), 1);
    struct Case {
        int16_t index;
        qt::QTAtom atom;
        qt::QTAtomID id;
    };
    // Ids 1 and 2 given in turn; the one inserted at index 1 comes first.
    const Case cases[] = {{1, front, 9}, {2, first, 1}, {3, second, 2}, {4, 0, -1}};
    for (const Case& k : cases) {
        // Set to -1 before each search: the row for index 4 finds atom 0 and must leave this value
        // alone.
        qt::QTAtomID id = -1;
        EXPECT_EQ(qtQTFindChildByIndex(c, qt::kParentAtomIsContainer, type, k.index, &id), k.atom) << k.index;
        EXPECT_EQ(id, k.id) << k.index;
    }
    int32_t size = 0;
    qt::Ptr data = nullptr;
    ASSERT_EQ(qtQTGetAtomDataPtr(c, second, &size, &data), qt::noErr);
    EXPECT_EQ(std::string(data, size_t(size)), "de");
    EXPECT_EQ(qtQTGetAtomDataPtr(c, 99, &size, &data), qt::cannotFindAtomErr);
    // While the container is locked an insertion fails with its own error; the same insertion
    // succeeds after unlocking.
    ASSERT_EQ(qtQTLockContainer(c), qt::noErr);
    EXPECT_EQ(qtQTInsertChild(c, 0, type, 0, 0, 0, nullptr, nullptr), qt::lockedErr);
    ASSERT_EQ(qtQTUnlockContainer(c), qt::noErr);
    EXPECT_EQ(qtQTInsertChild(c, 0, type, 0, 0, 0, nullptr, nullptr), qt::noErr);
    EXPECT_EQ(qtQTDisposeAtomContainer(c), qt::noErr);
    // An ordinary handle is not an atom container. It is refused rather than freed, so the test
    // still has to dispose of it.
    qt::Handle plain = qtNewHandle(0);
    EXPECT_EQ(qtQTDisposeAtomContainer(plain), qt::paramErr);
    qtDisposeHandle(plain);
}

// The packet sizes are for one channel: 16-bit stereo 'twos' gives 2 bytes and not 4. Compressed
// formats pack several samples, such as 64 in 34 bytes for 'ima4', and bytesPerSample then speaks
// of the sound once it is decoded, as 'ulaw' shows with 1 byte packed and 2 decoded.
TEST(YolvinSoundCompression, PacketSizesAndNamesOfTheFormats) {
    struct Case {
        const char* format;
        int16_t channels, bits;
        uint16_t samplesPerPacket, bytesPerPacket, bytesPerSample;
    };
    const Case cases[] = {
        {"twos", 2, 16, 1, 2, 2},   {"raw ", 1, 8, 1, 1, 1},  {"sowt", 2, 16, 1, 2, 2},
        {"ima4", 2, 16, 64, 34, 2}, {"MAC3", 1, 8, 6, 2, 1},  {"MAC6", 1, 8, 6, 1, 1},
        {"ulaw", 1, 16, 1, 1, 2},   {"in24", 2, 24, 1, 3, 3},
    };
    // Packs four letters with the first one highest, so "twos" becomes 0x74776F73. Going through
    // uint8_t keeps a letter above 0x7F from spreading its sign into the others.
    const auto code = [](const char* four) {
        return qt::OSType(uint8_t(four[0])) << 24 | qt::OSType(uint8_t(four[1])) << 16 |
               qt::OSType(uint8_t(four[2])) << 8 | uint8_t(four[3]);
    };
    for (const Case& c : cases) {
        qt::CompressionInfo info;
        ASSERT_EQ(qtGetCompressionInfo(-1, code(c.format), c.channels, c.bits, &info), qt::noErr) << c.format;
        EXPECT_EQ(info.samplesPerPacket, c.samplesPerPacket) << c.format;
        EXPECT_EQ(info.bytesPerPacket, c.bytesPerPacket) << c.format;
        EXPECT_EQ(info.bytesPerSample, c.bytesPerSample) << c.format;
    }
    qt::CompressionInfo info;
    EXPECT_EQ(qtGetCompressionInfo(-1, code("zzzz"), 2, 16, &info), qt::paramErr);
    uint8_t name[256] = {};
    ASSERT_EQ(qtGetCompressionName(code("ima4"), name), qt::noErr);
    // The name is a Pascal string: the length is in byte 0 and the letters follow without an end
    // mark.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "IMA 4:1");
    EXPECT_EQ(qtGetCompressionName(code("zzzz"), name), qt::siInvalidCompression);
    // An unknown format also resets the length, so the name left by the call before is not
    // mistaken for an answer.
    EXPECT_EQ(name[0], 0);
}

// Goes from finding a codec, through the list of names and the capabilities, to the frame sizes
// and the checks made when a sequence begins.
TEST(YolvinCodecs, TheTableNamesEachCompressorAndItsLargestFrame) {
    qt::CodecComponent compressor = nullptr, decompressor = nullptr;
    ASSERT_EQ(qtFindCodec(qt::kDVCNTSCCodecType, nullptr, &compressor, &decompressor), qt::noErr);
    EXPECT_NE(compressor, nullptr);
    EXPECT_EQ(compressor, decompressor);
    // The variable still holds the DV component here, so the null check after this shows that a
    // failed search clears it. The decompressor may be left out.
    EXPECT_EQ(qtFindCodec(0x6D703476, nullptr, &compressor, nullptr), qt::noCodecErr); // 'mp4v'
    EXPECT_EQ(compressor, nullptr);
    qt::CodecNameList* list = nullptr;
    ASSERT_EQ(qtGetCodecNameList(&list, 1), qt::noErr);
    const std::pair<qt::CodecType, const char*> expected[] = {
        {qt::kDVCNTSCCodecType, "DV - NTSC"}, {qt::kDVCPALCodecType, "DV - PAL"},
        {qt::kRawCodecType, "None"},          {qt::kJPEGCodecType, "Photo - JPEG"},
        {qt::kPNGCodecType, "PNG"},           {qt::kCinepakCodecType, "Cinepak"},
    };
    // The list is compared entry by entry, so its order is part of what is checked, not just its
    // contents.
    ASSERT_EQ(list->count, int16_t(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(list->list[i].cType, expected[i].first);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(list->list[i].typeName + 1), list->list[i].typeName[0]),
                  expected[i].second);
    }
    EXPECT_EQ(qtDisposeCodecNameList(list), qt::noErr);
    // Cinepak alone compresses temporally and keeps to a data rate; 'raw ' alone keeps 32 and 8 bits.
    qt::CodecInfo info;
    ASSERT_EQ(qtGetCodecInfo(&info, qt::kCinepakCodecType, nullptr), qt::noErr);
    EXPECT_EQ(info.compressFlags & (1u << 23 | 1u << 10), 1u << 23 | 1u << 10);
    EXPECT_EQ(info.formatFlags, 64u);
    ASSERT_EQ(qtGetCodecInfo(&info, qt::kRawCodecType, nullptr), qt::noErr);
    EXPECT_EQ(info.compressFlags & (1u << 23 | 1u << 10), 0u);
    EXPECT_EQ(info.formatFlags, 64u | 32u | 8u);
    // For DV the height decides and not the codec type: the NTSC type gives 120,000 bytes at 480
    // rows and 144,000 at 576. Raw needs 64 * 48 * 4 = 12,288 bytes, and JPEG is given 1,024 more.
    struct Case {
        qt::CodecType type;
        qt::Rect box;
        qt::OSErr rc;
        int32_t size;
    };
    const Case cases[] = {
        {qt::kDVCNTSCCodecType, {0, 0, 480, 720}, qt::noErr, 120000},
        {qt::kDVCNTSCCodecType, {0, 0, 576, 720}, qt::noErr, 144000},
        {qt::kDVCPALCodecType, {0, 0, 576, 720}, qt::noErr, 144000},
        {qt::kRawCodecType, {0, 0, 48, 64}, qt::noErr, 64 * 48 * 4},
        {qt::kJPEGCodecType, {0, 0, 48, 64}, qt::noErr, 64 * 48 * 4 + 1024},
        {0x6D703476, {0, 0, 48, 64}, qt::noCodecErr, -1},
        {qt::kRawCodecType, {0, 0, 0, 64}, qt::paramErr, -1},
    };
    for (const Case& c : cases) {
        // Starts at -1 and must still be -1 in the rows that fail, an unknown type and a box
        // without height.
        int32_t size = -1;
        EXPECT_EQ(qtGetMaxCompressionSize(nullptr, &c.box, 24, 0, c.type, nullptr, &size), c.rc);
        EXPECT_EQ(size, c.size);
    }
    // A sequence needs a pixel map of a buffer and, for DV, the frame size of its standard.
    qt::ImageSequence sequence = 5;
    const qt::Rect small{0, 0, 48, 64};
    EXPECT_EQ(qtCompressSequenceBegin(&sequence, nullptr, nullptr, &small, nullptr, 24, qt::kRawCodecType,
                                      nullptr, 0, 0, 0, nullptr, 0, nullptr),
              qt::paramErr);
    EXPECT_EQ(sequence, 0);
    qt::GWorldPtr world = nullptr;
    ASSERT_EQ(qtNewGWorld(&world, qt::k32ARGBPixelFormat, &small), qt::noErr);
    // The same call with a valid buffer, refused now because 64 x 48 is not a DV frame. The call
    // after it shows that an unknown codec has an error of its own.
    EXPECT_EQ(qtCompressSequenceBegin(&sequence, GetPortPixMap(world), nullptr, &small, nullptr, 24,
                                      qt::kDVCPALCodecType, nullptr, 0, 0, 0, nullptr, 0, nullptr),
              qt::paramErr);
    EXPECT_EQ(qtCompressSequenceBegin(&sequence, GetPortPixMap(world), nullptr, &small, nullptr, 24,
                                      0x6D703476, nullptr, 0, 0, 0, nullptr, 0, nullptr),
              qt::noCodecErr);
    qtDisposeGWorld(world);
    EXPECT_EQ(qtCDSequenceEnd(12345), qt::paramErr);
}

// One picture packet as ffprobe lists it.
struct Packet {
    long long pos = 0;
    int size = 0;
    bool key = false;
};

// Opens the movie file and answers its first picture track's media (the movie into `movie`); no media
// when the file does not open.
qt::Media OpenPictureMedia(const std::string& path, qt::Movie& movie) {
    // Opens the file, builds the movie, closes the file again and picks the first video track.
    // Callers test the index of the answer against 0, which stands for no media, before going on.
    qt::FSSpec spec;
    spec.path = path;
    int16_t ref = 0;
    if (qtOpenMovieFile(&spec, &ref, qt::fsRdPerm) != 0) return {};
    int16_t resId = 0;
    qtNewMovieFromFile(&movie, ref, &resId, nullptr, 0, nullptr);
    // The file reference is needed just for building the movie. The tests go on using the movie
    // after this close.
    qtCloseMovieFile(ref);
    return qtGetTrackMedia(qtGetMovieIndTrackType(movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType));
}

// The file and its packet list are made once for the whole suite, since that takes two tool runs.
// The movie is opened anew by each test, so one test's changes to it do not reach the next.
class YolvinMovie : public testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = new std::string((Scratch() / "frames.mov").string());
        // Six frames at 25 a second with a key picture every third one, so packets 0 and 3 are
        // keys. Leaving out B pictures keeps the order of the packets equal to the order of
        // display, and packet i is then the sample at time i.
        RunTool("ffmpeg -nostdin -v error -y -threads 1 -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 6 "
                "-c:v mpeg4 -g 3 -bf 0 -bitexact -threads 1 " +
                *path_);
        std::istringstream lines(
            RunTool("ffprobe -v error -select_streams v -show_entries packet=pos,size,flags "
                    "-of csv=p=0 " +
                    *path_));
        packets_ = new std::vector<Packet>;
        for (std::string line; std::getline(lines, line);) {
            Packet p;
            char flags[8] = {};
            // The size is read before the position, although the command names them the other way
            // round, because ffprobe prints fields in its own order. The width in %7s leaves room
            // for the closing zero in flags. A line without all three fields is skipped, and the
            // tests notice by asserting six packets.
            if (std::sscanf(line.c_str(), "%d,%lld,%7s", &p.size, &p.pos, flags) == 3) {
                p.key = flags[0] == 'K';
                packets_->push_back(p);
            }
        }
    }
    static void TearDownTestSuite() {
        delete path_;
        delete packets_;
    }

    // Opens the movie and answers its picture media (its movie in movie_).
    qt::Media OpenMedia() { return OpenPictureMedia(*path_, movie_); }
    // Runs after tests that stopped early as well, so the movie of a failed test is released too.
    void TearDown() override { qtDisposeMovie(movie_); }

    static std::string* path_;
    static std::vector<Packet>* packets_;
    qt::Movie movie_ = nullptr;
};

std::string* YolvinMovie::path_ = nullptr;
std::vector<Packet>* YolvinMovie::packets_ = nullptr;

// Compares each sample's offset, size and sync flag with ffprobe's packet, once for each of the
// two lookups.
TEST_F(YolvinMovie, SampleReferencesGiveWhereFfprobeSeesEachPacket) {
    ASSERT_EQ(packets_->size(), 6u) << "ffmpeg or ffprobe failed";
    const qt::Media media = OpenMedia();
    ASSERT_NE(media.index, 0);
    const qt::TimeScale scale = qtGetMediaTimeScale(media);
    // The steps below count in whole frames, which requires the media's scale to be divisible by
    // the 25 frames a second.
    ASSERT_EQ(scale % 25, 0);
    // On QuickTime 3 the 32-bit lookup serves, the high word 0; on 6.5 the 64-bit one.
    for (const int32_t version : {0x03028000, 0x06508000}) {
        // The movie was opened in the parent and the child inherits it by forking, so the child is
        // the first to ask for a version. Its exit code names both check and packet: 23 means that
        // the offset, size or count of packet 3 was wrong.
        WithVersion(version, [&] {
            for (size_t i = 0; i < packets_->size(); ++i) {
                qt::ResetMediaCallsForTesting();
                // Both words start with leftovers, so a lookup that fills in the low word alone is
                // caught by the check for a high word of 0.
                qt::wide offset{0xDEADBEEFu, 7};
                int32_t size = 0, count = 0;
                int16_t flags = -1;
                const qt::TimeValue at = qt::TimeValue(i) * (scale / 25);
                if (qtGetMediaSampleReference64(media, &offset, &size, at, nullptr, nullptr, nullptr, nullptr,
                                                1, &count, &flags) != 0)
                    return 10 + int(i);
                const Packet& p = (*packets_)[i];
                if (offset.hi != 0 || offset.lo != uint32_t(p.pos) || size != p.size || count != 1)
                    return 20 + int(i);
                // Flags of 0 mean a sync sample, so they must be 0 for exactly the packets ffprobe
                // marks as keys.
                if ((flags == 0) != p.key) return 30 + int(i);
                const std::string form =
                    version < 0x04000000 ? "GetMediaSampleReference" : "GetMediaSampleReferences64";
                if (qt::MediaCallsForTesting() != std::vector<std::string>{form}) return 40 + int(i);
            }
            return 0;
        });
    }
}

// Walks the samples forwards and the sync samples backwards. The direction is the sign of the
// rate, a 16.16 fixed-point number: 0x10000 is 1.0 and -0x10000 is -1.0.
TEST_F(YolvinMovie, SampleAndSyncSampleSearchesFollowTheFile) {
    ASSERT_EQ(packets_->size(), 6u) << "ffmpeg or ffprobe failed";
    const qt::Media media = OpenMedia();
    ASSERT_NE(media.index, 0);
    const qt::TimeValue frame = qtGetMediaTimeScale(media) / 25;
    // Forward from 0 with the edge counting: each sample in turn, one frame long.
    qt::TimeValue at = 0, duration = 0;
    for (int32_t i = 0; i < 6; ++i) {
        // The variable is both the start and the answer. With the edge counting, a search that
        // starts right on a sample finds this sample, so the step by duration further down is what
        // moves the walk on.
        qtGetMediaNextInterestingTime(media, qt::nextTimeMediaSample | qt::nextTimeEdgeOK, at, 0x10000, &at,
                                      &duration);
        EXPECT_EQ(at, i * frame);
        EXPECT_EQ(duration, frame);
        at += duration;
    }
    qtGetMediaNextInterestingTime(media, qt::nextTimeMediaSample | qt::nextTimeEdgeOK, at, 0x10000, &at,
                                  &duration);
    // A start behind the last sample finds nothing, and the time is then -1.
    EXPECT_EQ(at, -1);
    // Backward to the sync sample each sample depends on, as ffprobe flags the key packets.
    for (size_t i = 0; i < packets_->size(); ++i) {
        // Finds the nearest key packet at or before i. With keys at 0 and 3, packet 5 leads to 3,
        // and the search from 5 * frame must land on 3 * frame.
        size_t key = i;
        while (key > 0 && !(*packets_)[key].key) --key;
        qt::TimeValue sync = 0;
        qtGetMediaNextInterestingTime(media, qt::nextTimeSyncSample | qt::nextTimeEdgeOK,
                                      qt::TimeValue(i) * frame, -0x10000, &sync, nullptr);
        EXPECT_EQ(sync, qt::TimeValue(key) * frame) << i;
    }
    // The description in QuickTime's memory layout: its size first, 'mp4v' at 4, the width at 32.
    qt::Handle description = qtNewHandle(0);
    // The handle starts without bytes and the call sizes it. The first field must then agree with
    // the handle's length.
    ASSERT_EQ(qtGetMediaSampleDescription(media, 1, description), qt::noErr);
    const std::vector<char>& bytes = description->bytes;
    ASSERT_GE(bytes.size(), size_t(qt::kImageDescriptionBytes));
    const auto le = [&](size_t at, int count) {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
        return value;
    };
    EXPECT_EQ(le(0, 4), bytes.size());
    EXPECT_EQ(le(4, 4), 0x6D703476u); // 'mp4v'
    EXPECT_EQ(le(32, 2), 64u);
    // Descriptions are counted from 1 and this media has one, so 2 is out of range.
    EXPECT_EQ(qtGetMediaSampleDescription(media, 2, description), qt::paramErr);
    qtDisposeHandle(description);
}

TEST_F(YolvinMovie, MediaLengthSettingsAndTheTrackUserData) {
    ASSERT_EQ(packets_->size(), 6u) << "ffmpeg or ffprobe failed";
    const qt::Media media = OpenMedia();
    ASSERT_NE(media.index, 0);
    // Six frames at 25 per second in the media's own units.
    EXPECT_EQ(qtGetMediaDuration(media), 6 * (qtGetMediaTimeScale(media) / 25));
    EXPECT_EQ(qtGetMediaSampleDescriptionCount(media), 1);
    // A track number past the movie's tracks names no media.
    qt::OSType type = 1;
    // The refusal has two visible parts: the type stays at the 1 set before, and the error has to
    // be fetched with qtGetMoviesError.
    qtGetMediaHandlerDescription(qt::Media{movie_, 99}, &type, nullptr);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(qtGetMoviesError(), qt::paramErr);
    EXPECT_EQ(qtGetMediaSampleDescriptionCount(qt::Media{movie_, 99}), 0);
    EXPECT_EQ(qtGetTrackVolume(qtGetMovieIndTrack(movie_, 1)), 0);
    EXPECT_TRUE(qtGetMovieActive(movie_));
    qtSetMovieActive(movie_, false);
    EXPECT_FALSE(qtGetMovieActive(movie_));
    // A new movie scale: the duration of 0.24 s follows it.
    qtSetMovieTimeScale(movie_, 100);
    // After the change the 0.24 seconds of the movie are 24 units of a hundredth. The duration is
    // converted, not kept as a number in the old scale.
    EXPECT_EQ(qtGetMovieTimeScale(movie_), 100);
    EXPECT_EQ(qtGetMovieDuration(movie_), 24);
    qt::TimeRecord at;
    at.value = qt::wide{1, 0};
    at.scale = 10; // 0.1 s
    // The time comes with a scale of its own and must be converted: 1 unit of a tenth is 10 units
    // of the movie's hundredths.
    qtSetMovieTime(movie_, &at);
    EXPECT_EQ(qtGetMovieTime(movie_, nullptr), 10);
    EXPECT_EQ(qtGetMovieClipRgn(movie_), nullptr);
    // Each track's set is its own and stays with the movie; the caller's own sets are the caller's.
    qt::UserData trackSet = qtGetTrackUserData(qtGetMovieIndTrack(movie_, 1));
    ASSERT_NE(trackSet, nullptr);
    EXPECT_NE(trackSet, qtGetMovieUserData(movie_));
    // The set belongs to the movie, so the library refuses to free it here. The set made by the
    // test below can be disposed of.
    EXPECT_EQ(qtDisposeUserData(trackSet), qt::paramErr);
    qt::UserData own = nullptr;
    ASSERT_EQ(qtNewUserData(&own), qt::noErr);
    qt::Handle item = qtNewHandle(2);
    ASSERT_EQ(qtAddUserData(own, item, 0x6E616D65), qt::noErr); // 'name'
    // Replaces the two bytes of item 1 with seven. The next call aims at item 2, just behind the
    // last one, and shows that setting does not append; that is left to qtAddUserData.
    EXPECT_EQ(qtSetUserDataItem(own, "Chapter", 7, 0x6E616D65, 1), qt::noErr);
    EXPECT_EQ(qtSetUserDataItem(own, "x", 1, 0x6E616D65, 2), qt::userDataItemNotFound);
    // The handle had two bytes when it was added and is sized to the seven of the stored text when
    // it is filled.
    ASSERT_EQ(qtGetUserData(own, item, 0x6E616D65, 1), qt::noErr);
    EXPECT_EQ(std::string(item->bytes.data(), item->bytes.size()), "Chapter");
    qtDisposeHandle(item);
    EXPECT_EQ(qtDisposeUserData(own), qt::noErr);
}

// Component calls answer with 32 bits, but the callers expect 16-bit errors. Keeping the low half,
// 0x8002, and reading it as signed gives 32770 - 65536 = -32766.
TEST_F(YolvinMovie, TimeCodeResultsAreNarrowedTo16BitErrors) {
    const qt::Media media = OpenMedia();
    ASSERT_NE(media.index, 0);
    qt::MediaHandler handler = qtGetMediaHandler(media);
    ASSERT_NE(handler, nullptr);
    // The picture media has no time-code calls: badComponentSelector 0x80008002 becomes 0x8002.
    qt::Handle source = nullptr;
    EXPECT_EQ(qtTCGetSourceRef(handler, nullptr, &source), -32766);
    EXPECT_EQ(qtTCSetSourceRef(handler, nullptr, nullptr), -32766);
    EXPECT_EQ(qtTCSetTimeCodeFlags(handler, 0, 0), -32766);
}

// A picture movie of three frames, damaged in place: the bytes and where each atom named lies.
class YolvinDamagedMovie : public testing::Test {
protected:
    // Makes the movie afresh for each test, as the tests overwrite its bytes. The packet sizes are
    // taken from the undamaged file, since they say what the samples should be.
    void SetUp() override {
        const std::string made = (Scratch() / "three.mov").string();
        RunTool("ffmpeg -nostdin -v error -y -threads 1 -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 "
                "-c:v mjpeg -pix_fmt yuvj420p -bitexact " +
                made);
        std::ifstream in(made, std::ios::binary);
        const std::string content = streamrest::ReadRest(in);
        bytes_.assign(content.begin(), content.end());
        std::istringstream lines(
            RunTool("ffprobe -v error -select_streams v -show_entries packet=size -of csv=p=0 " + made));
        for (std::string line; std::getline(lines, line);) sizes_.push_back(std::atoi(line.c_str()));
    }
    void TearDown() override { qtDisposeMovie(movie_); }

    // Where the atom of the type starts (its size word), 0 for none.
    size_t AtomAt(const char (&type)[5]) const {
        // Looks for the four letters, leaving out the closing zero, and steps back over the size
        // word in front of them. The first match in the file counts. The file's very first atom
        // would also give 0, so 0 can serve as not found just for atoms that lie deeper in the
        // file.
        const auto found = std::search(bytes_.begin(), bytes_.end(), type, type + 4);
        return found == bytes_.end() || found - bytes_.begin() < 4 ? 0 : size_t(found - bytes_.begin() - 4);
    }
    // Overwrites four bytes with the highest first, the byte order of the file. The length does
    // not change, so the positions of all other atoms stay valid; the position must leave room for
    // four bytes.
    void PutWord(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + size_t(i)] = char(value >> (24 - 8 * i));
    }
    // Writes the bytes as a movie and answers its picture media (its movie in movie_).
    qt::Media Open(const std::string& name) {
        const std::string path = (Scratch() / name).string();
        // The stream lives for this one statement, so the file is complete before it is opened as
        // a movie.
        std::ofstream(path, std::ios::binary).write(bytes_.data(), std::streamsize(bytes_.size()));
        return OpenPictureMedia(path, movie_);
    }

    std::vector<char> bytes_;
    std::vector<int> sizes_; // the picture packets' sizes as ffprobe reads them
    qt::Movie movie_ = nullptr;
};

// Samples of just over 2^30 units in a track scale finer than a movie time holds (the media counted in
// the default scale, a sample a little over 196,608 units): each sample found from the end of the one
// before starts there, one after another, and the walk ends after the third.
TEST_F(YolvinDamagedMovie, SamplesOfNoWholeNumberOfUnitsFollowEachOtherToTheEnd) {
    ASSERT_EQ(sizes_.size(), 3u) << "ffmpeg or ffprobe failed";
    const size_t stts = AtomAt("stts"), mdhd = AtomAt("mdhd"), edts = AtomAt("edts");
    ASSERT_GT(stts, 0u);
    ASSERT_GT(mdhd, 0u);
    ASSERT_GT(edts, 0u);
    // Counted from the size word, the first table entry keeps its sample duration at 20. In the
    // media header the scale is at 20 and the length at 24. A sample of 0x40000001 units at
    // 3,276,800 a second lasts 196,608.0002 units of 1/600 second.
    PutWord(stts + 20, 0x40000001);
    PutWord(mdhd + 20, 3276800);
    PutWord(mdhd + 24, 0x7FFFFFFF);
    // Renames the edit list to 'free', which readers skip, so the samples count from the media's
    // own start. Changing the name alone keeps the sizes and offsets of the file intact.
    std::memcpy(bytes_.data() + edts + 4, "free", 4);
    const qt::Media media = Open("fractional.mov");
    ASSERT_NE(media.index, 0);
    ASSERT_EQ(qtGetMediaTimeScale(media), 600);
    std::vector<int> found;
    qt::TimeValue at = 0;
    // Three samples need four steps. The bound of ten ends the loop when a search keeps finding
    // the same sample, and the comparison of sizes then fails rather than the test hanging.
    for (int step = 0; step < 10; ++step) {
        int32_t offset = 0, size = 0;
        qt::TimeValue start = -1, duration = 0;
        if (qtGetMediaSampleReference(media, &offset, &size, at, &start, &duration, nullptr, nullptr, 1,
                                      nullptr, nullptr) != qt::noErr)
            break;
        // The end of one sample must be the start of the next, though the true ends are fractions.
        // Rounding may make a duration 196,608 or 196,609, but it must leave no gap that a search
        // could fall into.
        EXPECT_EQ(start, at) << step;
        EXPECT_GE(duration, 196608) << step;
        EXPECT_LE(duration, 196609) << step;
        found.push_back(size);
        at = start + duration;
    }
    EXPECT_EQ(found, sizes_);
    // The same samples through the search for the next sample.
    std::vector<qt::TimeValue> starts;
    qt::TimeValue next = 0, length = 0;
    for (int step = 0; step < 10; ++step) {
        qtGetMediaNextInterestingTime(media, qt::nextTimeMediaSample | qt::nextTimeEdgeOK, next, 0x10000,
                                      &next, &length);
        // Ends on the -1 of a search that found nothing, and also on a length of 0, with which the
        // walk would stand still.
        if (next < 0 || length <= 0) break;
        starts.push_back(next);
        next += length;
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], 0);
    EXPECT_EQ(starts[1], 196608);
    EXPECT_EQ(starts[2], 393216);
}

// A chunk moved to where its samples would run past the file's end: there are no such samples.
TEST_F(YolvinDamagedMovie, SamplesPastTheFilesEndAreBadData) {
    ASSERT_EQ(sizes_.size(), 3u) << "ffmpeg or ffprobe failed";
    const size_t stco = AtomAt("stco");
    ASSERT_GT(stco, 0u);
    // The first chunk offset lies 16 bytes into the atom, behind size, type, version and count.
    // Pointing it 16 bytes before the file's end leaves too little room for a picture.
    PutWord(stco + 16, uint32_t(bytes_.size() - 16));
    const qt::Media media = Open("past-the-end.mov");
    ASSERT_NE(media.index, 0);
    int32_t offset = 0, size = 0;
    EXPECT_EQ(qtGetMediaSampleReference(media, &offset, &size, 0, nullptr, nullptr, nullptr, nullptr, 1,
                                        nullptr, nullptr),
              qt::paramErr);
    qt::Handle sample = qtNewHandle(0);
    ASSERT_NE(sample, nullptr);
    // Reading the sample itself must fail like asking for its position; a short read must not pass
    // as a sample.
    EXPECT_EQ(
        qtGetMediaSample(media, sample, 0, &size, 0, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr),
        qt::paramErr);
    qtDisposeHandle(sample);
}

// The call log costs a program that never asks for it nothing: a process that has not reset it
// notes no call (checked in a process of its own, started afresh). Once reset it holds the first
// calls noted, up to its bound, however many more are made.
TEST(YolvinCallLog, NotesNothingUntilResetAndThenNoMoreThanItsBound) {
    // The threadsafe style starts the program again for the child, whereas a plain fork would copy
    // a log that earlier tests have already reset. The old style is saved here because the setting
    // holds for the whole program.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const qt::wide low{0x10u, 0};
    EXPECT_EXIT(
        {
            qt::SetQuickTimeVersionForTesting(0x03028000, false);
            qt::Media none;
            qtAddMediaSampleReference64(none, &low, 8, 1, nullptr, 1, 0, nullptr);
            _exit(qt::MediaCallsForTesting().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Put back before the second child, which resets the log itself and can do with the usual
    // style.
    GTEST_FLAG_SET(death_test_style, style);
    WithVersion(0x03028000, [&] {
        qt::ResetMediaCallsForTesting();
        qt::Media none;
        // Ten calls more than the log may hold; its size must stop at the bound, with valid
        // entries at both ends.
        for (size_t i = 0; i < qt::kMostNotedMediaCalls + 10; ++i)
            qtAddMediaSampleReference64(none, &low, 8, 1, nullptr, 1, 0, nullptr);
        const std::vector<std::string> calls = qt::MediaCallsForTesting();
        if (calls.size() != qt::kMostNotedMediaCalls) return 1;
        if (calls.front() != "AddMediaSampleReference" || calls.back() != "AddMediaSampleReference") return 2;
        // A full log must take calls again after a reset, so the single new call gives a size of
        // 1.
        qt::ResetMediaCallsForTesting();
        qtAddMediaSampleReference64(none, &low, 8, 1, nullptr, 1, 0, nullptr);
        return qt::MediaCallsForTesting().size() == 1 ? 0 : 3;
    });
}

} // namespace

namespace {

// Packs four letters, the first one highest. The parameter takes an array of five characters, so a
// code of the wrong length does not compile, and the casts keep the byte 0xA9 of the comment's
// code from spreading its sign.
constexpr qt::OSType Code(const char (&text)[5]) {
    return qt::OSType(uint8_t(text[0])) << 24 | qt::OSType(uint8_t(text[1])) << 16 |
           qt::OSType(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

// Runs a tool and answers whether it ended well (its output into `out` when given).
bool RunsWell(const std::string& command, std::string* out = nullptr) {
    // The echo runs only when the tool has succeeded, so the mark separates a tool that succeeded
    // silently from one that failed. The last mark is the one that counts, as the output may be
    // raw pictures holding the same bytes.
    const std::string got = RunTool(command + " && echo =ok");
    const size_t mark = got.rfind("=ok");
    if (mark == std::string::npos) return false;
    if (out != nullptr) *out = got.substr(0, mark);
    return true;
}

// A little-endian field of a description in memory.
void PutLe(qt::Handle h, size_t at, uint32_t value, int count) {
    // Writes count bytes with the lowest first: 36 in four bytes is 24 00 00 00 in hexadecimal.
    // The handle must already be large enough.
    for (int i = 0; i < count; ++i) h->bytes[at + size_t(i)] = char(value >> (8 * i));
}

// What a written movie holds: its pictures as R, G, B rows and its 16-bit stereo sound.
struct WrittenMovie {
    // A default value, with rgb empty, is also how WriteMovie reports a failed step; the test
    // asserts that rgb is filled before it goes on.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    std::vector<int16_t> sound;
};

// The scale serves the movie and the picture media alike and a picture lasts one unit, so the
// length in seconds is frames / scale: 10 pictures at 30 make 0.333333.
struct WriteAsk {
    qt::CodecType type;
    int width;
    int height;
    qt::TimeScale scale; // frames per second
    int frames;
    bool soundAndText;
    bool fifthsSync; // every picture but each fifth added as no sync sample
};

// Writes a movie through the library as the exporter does: a created file, a picture track compressed
// by a sequence, optionally a sound track of 'sowt' samples, a chapter text track referred to by the picture
// track and a comment; the movie resource appended to the closed file's data fork.
WrittenMovie WriteMovie(const std::string& path, const WriteAsk& ask) {
    // The order matters. Samples go in between the begin and end of the media's edits, the media
    // is then inserted into its track, the file is closed, and the movie resource is put behind
    // the data last. A failure answers an empty WrittenMovie.
    WrittenMovie written;
    written.width = ask.width;
    written.height = ask.height;
    qt::FSSpec spec;
    spec.path = path;
    int16_t ref = 0;
    qt::Movie movie = nullptr;
    if (qtCreateMovieFile(&spec, Code("MqMr"), 0, int32_t(0x90000000u), &ref, &movie) != qt::noErr) return {};
    qtSetMovieTimeScale(movie, ask.scale);
    // Track sizes are 16.16 fixed-point numbers, hence the shifts: 64 pixels are passed as 64 *
    // 65536.
    const qt::Track video = qtNewMovieTrack(movie, ask.width << 16, ask.height << 16, 0);
    const qt::Media pictures = qtNewTrackMedia(video, qt::kVideoMediaType, ask.scale, nullptr, 0);
    qtBeginMediaEdits(pictures);
    qt::GWorldPtr world = nullptr;
    const qt::Rect box{0, 0, int16_t(ask.height), int16_t(ask.width)};
    qtNewGWorld(&world, qt::k32ARGBPixelFormat, &box);
    qt::Handle pixMap = GetPortPixMap(world);
    qt::Handle description = qtNewHandle(0);
    qt::ImageSequence sequence = 0;
    if (qtCompressSequenceBegin(&sequence, pixMap, nullptr, &box, nullptr, 24, ask.type, nullptr, 1023, 1023,
                                5, nullptr, 64, description) != qt::noErr)
        return {};
    // Compressing a frame gets a bare pointer with no length, so the buffer is sized beforehand
    // for the largest frame the codec can give.
    int32_t most = 0;
    qtGetMaxCompressionSize(pixMap, &box, 24, 1023, ask.type, nullptr, &most);
    qt::Handle data = qtNewHandle(most);
    uint8_t* base = qtGetPixBaseAddr(world);
    const int32_t rowBytes = GetPixRowBytes(pixMap) & 0x3FFF;
    for (int i = 0; i < ask.frames; ++i) {
        for (int y = 0; y < ask.height; ++y)
            for (int x = 0; x < ask.width; ++x) {
                // Colours that change across, down and over time show swapped axes or frames. The
                // largest red is 196 + 36 = 232 at 64 pixels wide, so no channel wraps around,
                // which would make hard edges for the lossy codecs.
                const uint8_t rgb[3] = {uint8_t(x * 200 / ask.width + i * 4), uint8_t(y * 200 / ask.height),
                                        uint8_t(60 + i * 10)};
                uint8_t* pixel = base + y * rowBytes + x * 4;
                // The buffer is ARGB, with alpha in the first byte and the colours behind it. The
                // expected rows are kept as R, G, B, the form in which ffmpeg gives them back.
                pixel[0] = 255;
                std::memcpy(pixel + 1, rgb, 3);
                written.rgb.insert(written.rgb.end(), rgb, rgb + 3);
            }
        int32_t size = 0;
        uint8_t similarity = 0;
        // A similarity of 0 means that the picture stands on its own and may be a sync sample.
        // With fifthsSync, pictures other than 0, 5 and so on are marked as not sync whatever the
        // codec says. Only the size bytes the codec produced are added, not the whole buffer.
        if (qtCompressSequenceFrame(sequence, pixMap, &box, 4, data->bytes.data(), &size, &similarity,
                                    nullptr) != qt::noErr ||
            qtAddMediaSample(pictures, data, 0, size, 1, description, 1,
                             similarity != 0 || (ask.fifthsSync && i % 5 != 0) ? qt::mediaSampleNotSync : 0,
                             nullptr) != qt::noErr)
            return {};
    }
    qtCDSequenceEnd(sequence);
    qtEndMediaEdits(pictures);
    // Samples added to a media are not shown until the media is inserted into its track; this
    // places all of it at time 0 at normal speed.
    qtInsertMediaIntoTrack(video, 0, 0, qtGetMediaDuration(pictures), 0x10000);
    if (ask.soundAndText) {
        constexpr int32_t kRate = 24000;
        const qt::Track soundTrack = qtNewMovieTrack(movie, 0, 0, 256);
        const qt::Media sound = qtNewTrackMedia(soundTrack, qt::kSoundMediaType, kRate, nullptr, 0);
        // A sound description of 36 bytes, filled by hand: its size, the format, data reference 1,
        // two channels, 16 bits and the rate. The rate is 16.16 fixed point, so 24,000 is shifted
        // up by 16 and still fits 32 unsigned bits.
        qt::Handle sd = qtNewHandle(36);
        PutLe(sd, 0, 36, 4);
        PutLe(sd, 4, Code("sowt"), 4);
        PutLe(sd, 14, 1, 2);
        PutLe(sd, 24, 2, 2);
        PutLe(sd, 26, 16, 2);
        PutLe(sd, 32, uint32_t(kRate) << 16, 4);
        // One chunk a picture: a rising tone on the left, a falling one on the right.
        const int32_t perFrame = kRate / ask.scale;
        // A picture at 30 a second goes with 800 sample frames, and four bytes for a left and
        // right pair make 3,200.
        qt::Handle chunk = qtNewHandle(perFrame * 4);
        for (int i = 0; i < ask.frames; ++i) {
            for (int32_t k = 0; k < perFrame; ++k) {
                // Counts on across the chunks, so a chunk lost, doubled or out of order breaks the
                // pattern. Left stays within -10000 to 9999 and right within -7999 to 8000, so the
                // narrowing loses nothing, and the different slopes reveal swapped channels.
                const int32_t n = i * perFrame + k;
                const auto left = int16_t((n * 37) % 20000 - 10000), right = int16_t(8000 - (n * 11) % 16000);
                written.sound.push_back(left);
                written.sound.push_back(right);
                PutLe(chunk, size_t(k) * 4, uint16_t(left), 2);
                PutLe(chunk, size_t(k) * 4 + 2, uint16_t(right), 2);
            }
            // For uncompressed sound a sample is one left and right pair lasting one unit, so the
            // count is perFrame and not 1.
            if (qtAddMediaSample(sound, chunk, 0, perFrame * 4, 1, sd, perFrame, 0, nullptr) != qt::noErr)
                return {};
        }
        qtInsertMediaIntoTrack(soundTrack, 0, 0, qtGetMediaDuration(sound), 0x10000);
        qtDisposeHandle(chunk);
        qtDisposeHandle(sd);
        // Two chapters, each half the movie.
        const qt::Track chapters = qtNewMovieTrack(movie, 0, 0, 0);
        const qt::Media text = qtNewTrackMedia(chapters, Code("text"), ask.scale, nullptr, 0);
        qt::MediaHandler handler = qtGetMediaHandler(text);
        qt::RGBColor black, white{0xFFFF, 0xFFFF, 0xFFFF};
        qt::Rect none;
        for (const char* title : {"Opening", "Middle"}) {
            // A copy, because the call takes text it could write to and a literal must not be
            // handed over for that.
            std::string t = title;
            if (qtTextMediaAddTextSample(handler, t.data(), uint32_t(t.size()), 0, 12, 0, &black, &white, 0,
                                         &none, 0, 0, 0, 0, nullptr, ask.frames / 2, nullptr) != qt::noErr)
                return {};
        }
        qtInsertMediaIntoTrack(chapters, 0, 0, qtGetMediaDuration(text), 0x10000);
        int32_t index = 0;
        // The 'chap' reference from the picture track is what makes the text track a list of
        // chapters to a reader, rather than a third track to show.
        qtAddTrackReference(video, chapters, Code("chap"), &index);
        qt::Handle comment = qtNewHandle(0);
        comment->bytes.assign({'w', 'r', 'i', 't', 't', 'e', 'n'});
        // The code is written as two literals because a hexadecimal escape takes in as many digits
        // as follow. In one piece, the c of cmt would be read as part of the number.
        qtAddUserDataText(qtGetMovieUserData(movie), comment,
                          Code("\xA9"
                               "cmt"),
                          1, 0);
        qtDisposeHandle(comment);
    }
    qtDisposeHandle(data);
    qtDisposeHandle(description);
    qtDisposeGWorld(world);
    qtCloseMovieFile(ref);
    int16_t fork = 0;
    // Measured after the file is closed, so it includes all media data; the movie resource goes
    // exactly there. The shift puts the part above 4 GiB into the high word.
    const auto size = std::filesystem::file_size(path);
    const qt::wide at{uint32_t(size), int32_t(size >> 32)};
    const bool put = qtFSpOpenDF(&spec, qt::fsRdWrPerm, &fork) == qt::noErr &&
                     qtPutMovieIntoDataFork64(movie, fork, &at, 0) == qt::noErr;
    qtFSClose(fork);
    qtDisposeMovie(movie);
    return put ? written : WrittenMovie{};
}

// Answers the likeness of two pictures in decibels. Different lengths or no data give 0, which
// fails any threshold used here, and equal data gives 99, as the formula would divide by zero.
// With all bytes off by one the mean square is 1 and the result is about 48.1.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// Writes with each codec, then lets ffmpeg and ffprobe read the file, so the library is not judged
// by its own reading. Raw and PNG must come back exactly; the others must reach a likeness of
// their own.
TEST(YolvinMovieWriting, MoviesWrittenAsTheExporterDoesDecodeAsTheyWereGiven) {
    struct Case {
        WriteAsk ask;
        const char* tag;
        double psnr; // 99: identical
    };
    const Case cases[] = {
        {{qt::kRawCodecType, 64, 48, 30, 10, true, false}, "raw ", 99.0},
        {{qt::kPNGCodecType, 64, 48, 30, 10, false, false}, "png ", 99.0},
        {{qt::kJPEGCodecType, 64, 48, 30, 10, false, false}, "jpeg", 40.0},
        {{qt::kCinepakCodecType, 64, 48, 30, 10, false, true}, "cvid", 25.0},
        {{qt::kDVCPALCodecType, 720, 576, 25, 4, false, false}, "dvcp", 35.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string path = (Scratch() / ("written-" + std::to_string(c.ask.type) + ".mov")).string();
        const WrittenMovie written = WriteMovie(path, c.ask);
        ASSERT_FALSE(written.rgb.empty());
        // One ffmpeg read of the movie: every packet decoded, stopping at the first error, with its
        // pictures and (when it has any) its sound.
        std::vector<std::string> outputs{"-f null", "-map 0:v -f rawvideo -pix_fmt rgb24"};
        // The order of the outputs fixes their index later on: 0 is the plain decoding run, 1 the
        // pictures and 2 the sound, when there is any.
        if (c.ask.soundAndText) outputs.emplace_back("-map 0:a -f s16le");
        const ffmpegoutputs::Outputs read = ffmpegoutputs::Run("ffmpeg -nostdin -v error -xerror -threads 1",
                                                               path, outputs, path + ".decoded");
        ASSERT_EQ(read.status, 0) << read.printed;
        std::string streams;
        ASSERT_TRUE(
            RunsWell("ffprobe -v error -count_frames -show_entries "
                     "stream=codec_type,codec_tag_string,nb_read_frames,duration,sample_rate,channels "
                     "-of compact=p=0:nk=0 " +
                         path,
                     &streams));
        const double seconds = double(c.ask.frames) / c.ask.scale;
        char expect[256];
        // The fields stand in the order ffprobe prints them, not the order asked for, because the
        // whole piece is searched as one string. The duration has six decimals: 4 pictures at 25 a
        // second give 0.160000.
        std::snprintf(expect, sizeof expect,
                      "codec_type=video|codec_tag_string=%s|duration=%.6f|nb_read_frames=%d", c.tag, seconds,
                      c.ask.frames);
        EXPECT_NE(streams.find(expect), std::string::npos) << streams;
        const std::string& pictures = read.bytes[1];
        const std::vector<uint8_t> decoded(pictures.begin(), pictures.end());
        if (c.psnr >= 99.0)
            EXPECT_TRUE(decoded == written.rgb);
        else
            EXPECT_GE(Psnr(decoded, written.rgb), c.psnr);
        if (c.ask.fifthsSync) {
            // Sync samples as they were added: the first and the sixth.
            std::string keys;
            ASSERT_TRUE(RunsWell(
                "ffprobe -v error -select_streams v -show_entries packet=flags -of csv=p=0 " + path, &keys));
            EXPECT_EQ(keys, "K_\n__\n__\n__\n__\nK_\n__\n__\n__\n__\n");
        }
        // The other movies have neither sound nor chapters, so there is nothing more to check for
        // them.
        if (!c.ask.soundAndText) continue;
        // 24,000 sample frames a second, two channels, for the movie's length.
        EXPECT_NE(streams.find("codec_type=audio|codec_tag_string=sowt|sample_rate=24000|channels=2|"
                               "duration=0.333333"),
                  std::string::npos)
            << streams;
        const std::string& sound = read.bytes[2];
        // Two bytes for each stored value. The length must match before the comparison, which
        // reads as many bytes as ffmpeg returned. Comparing memory directly relies on a
        // little-endian host, as the decoded sound is little-endian.
        ASSERT_EQ(sound.size(), written.sound.size() * 2);
        EXPECT_EQ(std::memcmp(sound.data(), written.sound.data(), sound.size()), 0);
        std::string chapters;
        ASSERT_TRUE(RunsWell("ffprobe -v error -show_chapters -show_entries format_tags=comment "
                             "-of compact=p=0:nk=0 " +
                                 path,
                             &chapters));
        // Each title lasts 10 / 2 = 5 units of a thirtieth of a second, so the first ends at
        // 0.166667 and the second starts there.
        EXPECT_NE(chapters.find("start_time=0.000000|end=5|end_time=0.166667|tag:title=Opening"),
                  std::string::npos)
            << chapters;
        EXPECT_NE(chapters.find("start_time=0.166667|end=10|end_time=0.333333|tag:title=Middle"),
                  std::string::npos)
            << chapters;
        EXPECT_NE(chapters.find("tag:comment=written"), std::string::npos) << chapters;
    }
}

} // namespace

namespace {

// A movie whose samples lie past 4 GiB of a sparse file: 'co64' offsets and a 64-bit 'mdat' header
// that ffprobe follows to every frame.
void WriteMoviePastFourGibibytes() {
    // Answers nothing, because gtest's ASSERT macros leave the function with a bare return; the
    // caller looks at HasFailure() instead.
    const std::string path = (Scratch() / "far.mov").string();
    qt::FSSpec spec;
    spec.path = path;
    int16_t ref = 0;
    qt::Movie movie = nullptr;
    ASSERT_EQ(qtCreateMovieFile(&spec, Code("MqMr"), 0, int32_t(0x90000000u), &ref, &movie), qt::noErr);
    // Holes up to 4.3 GB: the samples follow them.
    constexpr uint64_t kFar = 4300000000ull;
    // Lengthens the file without writing, so the next sample lands behind 2^32 = 4,294,967,296
    // while the hole takes hardly any disk space where the file system supports it.
    std::filesystem::resize_file(path, kFar);
    qtSetMovieTimeScale(movie, 25);
    const qt::Track track = qtNewMovieTrack(movie, 16 << 16, 16 << 16, 0);
    const qt::Media media = qtNewTrackMedia(track, qt::kVideoMediaType, 25, nullptr, 0);
    qt::GWorldPtr world = nullptr;
    const qt::Rect box{0, 0, 16, 16};
    ASSERT_EQ(qtNewGWorld(&world, qt::k32ARGBPixelFormat, &box), qt::noErr);
    qt::Handle pixMap = GetPortPixMap(world);
    qt::Handle description = qtNewHandle(0);
    qt::ImageSequence sequence = 0;
    ASSERT_EQ(qtCompressSequenceBegin(&sequence, pixMap, nullptr, &box, nullptr, 24, qt::kRawCodecType,
                                      nullptr, 1023, 1023, 0, nullptr, 64, description),
              qt::noErr);
    qt::Handle data = qtNewHandle(16 * 16 * 4);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 3; ++i) {
        uint8_t* base = qtGetPixBaseAddr(world);
        // With 256 pixels, p itself fits a byte and makes each pixel of the picture unique. The
        // row is p / 16 and the column p % 16, with the flags masked out of the row length.
        for (int p = 0; p < 16 * 16; ++p) {
            const uint8_t argb[4] = {255, uint8_t(40 * i), uint8_t(p), uint8_t(255 - p)};
            std::memcpy(base + (p / 16) * (GetPixRowBytes(pixMap) & 0x3FFF) + (p % 16) * 4, argb, 4);
            expected.insert(expected.end(), argb + 1, argb + 4);
        }
        int32_t size = 0;
        // The caller may pass no place for the similarity; these raw pictures are all added as
        // sync samples.
        ASSERT_EQ(
            qtCompressSequenceFrame(sequence, pixMap, &box, 4, data->bytes.data(), &size, nullptr, nullptr),
            qt::noErr);
        ASSERT_EQ(qtAddMediaSample(media, data, 0, size, 1, description, 1, 0, nullptr), qt::noErr);
    }
    qtCDSequenceEnd(sequence);
    ASSERT_EQ(qtInsertMediaIntoTrack(track, 0, 0, qtGetMediaDuration(media), 0x10000), qt::noErr);
    qtCloseMovieFile(ref);
    const auto size = std::filesystem::file_size(path);
    int16_t fork = 0;
    ASSERT_EQ(qtFSpOpenDF(&spec, qt::fsRdWrPerm, &fork), qt::noErr);
    // The size is just over 2^32, so the high word is 1 and the low word holds the rest. Losing
    // the high word would put the resource into the hole near the start.
    const qt::wide at{uint32_t(size), int32_t(size >> 32)};
    // Rule A on this QuickTime: the 64-bit form.
    ASSERT_EQ(qtPutMovieIntoDataFork64(movie, fork, &at, 0), qt::noErr);
    qtFSClose(fork);
    qtDisposeMovie(movie);
    qtDisposeHandle(data);
    qtDisposeHandle(description);
    qtDisposeGWorld(world);
    // The header: a 64-bit 'mdat' over the whole media.
    std::ifstream file(path, std::ios::binary);
    char head[16];
    ASSERT_TRUE(file.read(head, 16));
    // A size word of 1 means that the real size follows in the next eight bytes. The length 8 is
    // given because the text starts with zero bytes, at which a plain literal would end.
    EXPECT_EQ(std::string(head, 8), std::string("\0\0\0\1mdat", 8));
    uint64_t mdat = 0;
    for (int i = 8; i < 16; ++i) mdat = mdat << 8 | uint8_t(head[i]);
    // The file begins with this atom and the movie resource comes right behind it, so its size
    // equals the file's length before the resource was put in.
    EXPECT_EQ(mdat, size);
    std::string packets;
    ASSERT_TRUE(RunsWell("ffprobe -v error -select_streams v -show_entries packet=pos -of csv=p=0 " + path,
                         &packets));
    // The first picture sits right behind the hole. The steps of 768 are 16 * 16 * 3 bytes, so the
    // raw frames are stored with three bytes a pixel and follow one another without gaps.
    EXPECT_EQ(packets, std::to_string(kFar) + "\n" + std::to_string(kFar + 768) + "\n" +
                           std::to_string(kFar + 1536) + "\n");
    std::string pictures;
    ASSERT_TRUE(RunsWell("ffmpeg -nostdin -v error -threads 1 -i " + path + " -f rawvideo -pix_fmt rgb24 -",
                         &pictures));
    EXPECT_TRUE(std::vector<uint8_t>(pictures.begin(), pictures.end()) == expected);
    // Removed at once rather than with the folder, as its length is above 4 GB. After a failed
    // ASSERT it stays until the folder goes.
    std::filesystem::remove(path);
}
// In a child process: the 64-bit call makes the library cache the version, which this program's
// parent process never does, so that every child of WithVersion asks its own version first.
TEST(YolvinMovieWriting, SamplesPastFourGibibytesTakeSixtyFourBitOffsets) {
    WithVersion(0x06508000, [] {
        WriteMoviePastFourGibibytes();
        return testing::Test::HasFailure() ? 1 : 0;
    });
}

} // namespace

namespace {

// Decompression information as atoms: 'frma' naming the format, then the atoms given.
qt::Handle WaveHandle(qt::OSType format, const std::string& more) {
    // An atom of 12 bytes: size, name and the format, all big-endian. The length 8 is passed
    // because of the zero bytes. The literal is split before 'frma' because its f would otherwise
    // count as a digit of the escape.
    std::string bytes("\0\0\0\x0c"
                      "frma",
                      8);
    for (int i = 0; i < 4; ++i) bytes += char(format >> (24 - 8 * i));
    bytes += more;
    qt::Handle h = qtNewHandle(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), h->bytes.begin());
    return h;
}

// The block format's atom of a block description holding the block bytes.
std::string BlockAtom(uint16_t blockBytes) {
    // 28 bytes in all: 8 of header, 12 of zeros, the block size with its low byte first, and 6
    // more zeros. Behind the 12 bytes of 'frma' the block size lies at 32 and 33 of the handle,
    // which is where blockOf reads it.
    std::string atom("\0\0\0\x1c"
                     "ms\0\x11",
                     8);
    atom += std::string(12, '\0');
    atom += char(blockBytes & 0xFF);
    atom += char(blockBytes >> 8);
    atom += std::string(6, '\0');
    return atom;
}

} // namespace

// A sound compressor's kept 'wave' information is outside input: only information naming its format
// with a block size of 256 to 4096 bytes (a power of two) is taken; atoms running past the handle end
// the walk. The options dialog's choice comes back as the compressor's information.
TEST(YolvinSoundCompressor, TakesOnlyItsOwnDecompressionInformation) {
    constexpr qt::OSType kBlocks = 0x6D730011;
    // A kind of compressor that does not exist gives no instance, so callers can test for null.
    EXPECT_EQ(qtOpenDefaultComponent(qt::SoundCompressorType, 0x78787878), nullptr);
    qt::MovieExportComponent compressor = qtOpenDefaultComponent(qt::SoundCompressorType, kBlocks);
    ASSERT_NE(compressor, nullptr);
    int32_t dialog = 0;
    EXPECT_EQ(qtSoundComponentGetInfo(compressor, nullptr, qt::kOptionsDialogInfo, &dialog), 0);
    EXPECT_EQ(dialog, 1);
    // The rows run in order on one compressor. The first sets 2048; the rest are refused for a
    // foreign format, for 300, which is no power of two, and for 8192, which is too large, or they
    // name no block size. None of them may change the 2048 checked after the loop.
    struct Case {
        qt::OSType format;
        std::string more;
        qt::ComponentResult answer;
    };
    const Case cases[] = {
        {kBlocks, BlockAtom(2048), qt::noErr},
        {qt::kIma4Format, BlockAtom(512), qt::badFormat},
        {kBlocks, BlockAtom(300), qt::badFormat},
        {kBlocks, BlockAtom(8192), qt::badFormat},
        // An atom whose size runs past the handle: the walk ends, the format is named, no block size.
        {kBlocks,
         std::string("\0\0\x10\0"
                     "ms\0\x11",
                     8),
         qt::noErr},
    };
    for (const Case& c : cases) {
        qt::Handle wave = WaveHandle(c.format, c.more);
        EXPECT_EQ(qtSoundComponentSetInfo(compressor, nullptr, qt::siDecompressionParams, wave), c.answer);
        qtDisposeHandle(wave);
    }
    // Six bytes are less than the header of one atom, so no format is named and the answer is an
    // error, unlike the last row above, where 'frma' was still readable.
    qt::Handle cut = qtNewHandle(6);
    EXPECT_EQ(qtSoundComponentSetInfo(compressor, nullptr, qt::siDecompressionParams, cut), qt::badFormat);
    qtDisposeHandle(cut);
    // The 2048 of the first case stays; a cancelled dialog keeps it, a chosen size replaces it.
    const auto blockOf = [compressor]() {
        qt::Handle wave = qtNewHandle(0);
        EXPECT_EQ(qtSoundComponentGetInfo(compressor, nullptr, qt::siDecompressionParams, wave), 0);
        const auto* b = reinterpret_cast<const uint8_t*>(wave->bytes.data());
        const int32_t bytes = wave->bytes.size() >= 34 ? b[32] | b[33] << 8 : -1;
        qtDisposeHandle(wave);
        return bytes;
    };
    EXPECT_EQ(blockOf(), 2048);
    // A choice of 0 stands for a dialog that was cancelled. The setting belongs to the whole
    // process, so it is put back to 0 before the test ends.
    qt::SetSoundOptionsChoiceForTesting(0);
    EXPECT_EQ(qtSoundComponentSetInfo(compressor, nullptr, qt::kOptionsDialogInfo, nullptr),
              qt::userCanceledErr);
    EXPECT_EQ(blockOf(), 2048);
    qt::SetSoundOptionsChoiceForTesting(256);
    EXPECT_EQ(qtSoundComponentSetInfo(compressor, nullptr, qt::kOptionsDialogInfo, nullptr), 0);
    EXPECT_EQ(blockOf(), 256);
    qt::SetSoundOptionsChoiceForTesting(0);
    qtCloseComponent(compressor);
}

// An image compressor's kept settings are outside input: the JPEG compressor takes only its own 4-byte
// block of a known sampling (an empty one restores the default); compressors without settings and
// other instances refuse the calls.
TEST(YolvinImageCompressor, TakesOnlyItsOwnSettings) {
    constexpr qt::OSType kJpeg = 0x6A706567, kCinepak = 0x63766964;
    EXPECT_EQ(qtOpenDefaultComponent(qt::ImageCompressorComponentType, 0x78787878), nullptr);
    qt::MovieExportComponent jpeg = qtOpenDefaultComponent(qt::ImageCompressorComponentType, kJpeg);
    qt::MovieExportComponent cinepak = qtOpenDefaultComponent(qt::ImageCompressorComponentType, kCinepak);
    // A component of another kind, opened to show that the settings calls look at what sort of
    // instance they are given.
    qt::MovieExportComponent compressor = qtOpenDefaultComponent(qt::SoundCompressorType, 0x696D6134);
    ASSERT_NE(jpeg, nullptr);
    ASSERT_NE(cinepak, nullptr);
    ASSERT_NE(compressor, nullptr);
    EXPECT_EQ(qtCallComponentCanDo(jpeg, qt::kCodecSettingsDialogSelector), 1);
    // Cinepak has no settings, and says so here as well as by refusing the calls below. Callers
    // can ask before they offer a dialog.
    EXPECT_EQ(qtCallComponentCanDo(cinepak, qt::kCodecSettingsDialogSelector), 0);
    EXPECT_EQ(qtCallComponentCanDo(jpeg, 12), 0);
    // The block is one big-endian number. 1 is accepted, 3 and 256 are unknown samplings, and
    // blocks of 3 or 5 bytes have the wrong length. For the codec without settings the block does
    // not matter: the refusal names the call, not the data.
    struct Case {
        qt::MovieExportComponent codec;
        std::string settings;
        qt::ComponentResult answer;
    };
    const Case cases[] = {
        {jpeg, std::string("\0\0\0\x01", 4), qt::noErr},
        {jpeg, "", qt::noErr},
        {jpeg, std::string("\0\0\0\x03", 4), qt::paramErr},
        {jpeg, std::string("\0\0\x01\0", 4), qt::paramErr},
        {jpeg, std::string("\0\0\x01", 3), qt::paramErr},
        {jpeg, std::string("\0\0\0\x02\0", 5), qt::paramErr},
        {cinepak, std::string("\0\0\x01", 3), qt::badComponentSelector},
        {compressor, std::string("\0\0\0\x01", 4), qt::badComponentSelector},
        {nullptr, "", qt::paramErr},
    };
    for (const Case& c : cases) {
        qt::Handle settings = qtNewHandle(int32_t(c.settings.size()));
        std::copy(c.settings.begin(), c.settings.end(), settings->bytes.begin());
        EXPECT_EQ(qtImageCodecSetSettings(c.codec, settings), c.answer) << c.settings.size();
        qtDisposeHandle(settings);
    }
    // A missing handle is an error, whereas an empty one is a valid request for the default.
    EXPECT_EQ(qtImageCodecSetSettings(jpeg, nullptr), qt::paramErr);
    // The dialog: cancelled it leaves the handle as it was; a choice fills it.
    qt::Handle chosen = qtNewHandle(0);
    qt::Rect where{1, 2, 3, 4};
    qt::SetCodecSettingsChoiceForTesting(-1);
    EXPECT_EQ(qtImageCodecRequestSettings(jpeg, chosen, &where, nullptr), qt::userCanceledErr);
    EXPECT_TRUE(chosen->bytes.empty());
    qt::SetCodecSettingsChoiceForTesting(2);
    EXPECT_EQ(qtImageCodecRequestSettings(jpeg, chosen, &where, nullptr), qt::noErr);
    // The dialog writes the block in the form that qtImageCodecSetSettings takes, four bytes with
    // the highest first, and sizes the empty handle for it.
    EXPECT_EQ(std::string(chosen->bytes.begin(), chosen->bytes.end()), std::string("\0\0\0\x02", 4));
    // The scripted choice is still 2 here, so the refusal comes from the codec having no dialog
    // and not from a cancelled one.
    EXPECT_EQ(qtImageCodecRequestSettings(cinepak, chosen, &where, nullptr), qt::badComponentSelector);
    // Back to a cancelled dialog, since the scripted choice would otherwise last into later tests
    // of this process.
    qt::SetCodecSettingsChoiceForTesting(-1);
    qtDisposeHandle(chosen);
    qtCloseComponent(compressor);
    qtCloseComponent(cinepak);
    qtCloseComponent(jpeg);
}
