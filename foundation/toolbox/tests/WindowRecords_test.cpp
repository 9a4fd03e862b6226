// Tests of window records: the record NewCWindow makes in either storage, the window list by
// procID, shared regions in minimal creation mode, failures that leave nothing, closing, and the
// window-pointer queries.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/WindowRecords.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using toolboxtest::BoxText;
using toolboxtest::RectText;

// A Pascal string: the length byte 5, then five characters, six bytes in all before the C
// terminator.
const uint8_t kWindowTitle[] = "\x05Notes";

class WindowRecordsTest : public toolboxtest::GraphicsTest {
protected:
    // The list head is checked and then cleared before the base TearDown ends the heap, so a
    // window left open by a failing test cannot leave a stale pointer for the next one.
    void TearDown() override {
        EXPECT_EQ(gFrontWindow, nullptr) << "every test closes its windows";
        gFrontWindow = nullptr;
        GraphicsTest::TearDown();
    }
};

TEST_F(WindowRecordsTest, NewWindowRecordHoldsItsPortRegionsAndTitle) {
    const Rect bounds{40, 30, 140, 231}; // 201 x 100
    WindowPtr window = NewCWindow(nullptr, &bounds, kWindowTitle, 1, 4, nullptr, 1, 77);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowKind, 8);
    EXPECT_EQ(window->visible, 1);
    EXPECT_EQ(window->goAwayFlag, 1);
    EXPECT_EQ(window->refCon, 77);
    EXPECT_EQ(window->windowDefProc, 4);
    EXPECT_EQ(window->controlList, nullptr);
    EXPECT_EQ(BoxText(window->strucRgn), "40,30,140,231");
    EXPECT_EQ(BoxText(window->contRgn), "40,30,140,231");
    EXPECT_TRUE(EmptyRgn(window->updateRgn));
    EXPECT_EQ(RectText(window->port.portRect), "40,30,140,231");
    EXPECT_EQ(BoxText(window->port.visRgn), "40,30,140,231");
    // Two Rects of 8 bytes each, which are the user and standard states used in zooming.
    EXPECT_EQ(GetHandleSize(window->dataHandle), 16);
    // Room for the longest Pascal string: one length byte and 255 characters, whatever the title's
    // own length.
    EXPECT_EQ(GetHandleSize(window->titleHandle), 256);
    EXPECT_EQ(std::memcmp(*window->titleHandle, kWindowTitle, 6), 0);
    EXPECT_TRUE(elvast::toolbox::IsColourPort(window->port));
    EXPECT_EQ(window->port.notAWindow, 0);
    // 201 x 32 is 6432 bits; plus 7, over 8, is 804; plus 3 is 807, cut down to 804. The flags
    // take the top two bits, so the cast to unsigned keeps the comparison from seeing a negative
    // number.
    const PixMap& map = **window->port.colour.portPixMap;
    // ((201 x 32 + 7) / 8 + 3) to a multiple of 4, with both flags.
    EXPECT_EQ(uint16_t(map.rowBytes), 0xC000u | 804u);
    EXPECT_EQ(map.pixelSize, 32);
    // The map's bounds are the port's size shifted by its negated origin: top -40, left -30,
    // bottom 100 - 40 = 60, right 201 - 30 = 171.
    EXPECT_EQ(RectText(map.bounds), "-40,-30,60,171");
    EXPECT_EQ(map.window, 0u);
    EXPECT_EQ(gFrontWindow, window);
    EXPECT_EQ(window->port.windowReserved, 0);
    EXPECT_NE(GetQDGlobalsThePort(), &window->port) << "the default port stays current";
    EXPECT_EQ(IsValidWindowPtr(window), 1);
    EXPECT_EQ(GetMacWindowPtrHwnd(window), 0u);
    DisposeWindow(window);
}

// Probes both edges of the listed range: 0 and 16 go in the list, 17 and -1 stay out and have
// windowReserved set to 1. A new listed window goes to the front, so second leads to first.
TEST_F(WindowRecordsTest, ProcIdDecidesTheListAndClosingUnlinks) {
    const Rect bounds{0, 0, 10, 10};
    WindowPtr first = NewCWindow(nullptr, &bounds, kWindowTitle, 0, 0, nullptr, 0, 0);
    WindowPtr second = NewCWindow(nullptr, &bounds, kWindowTitle, 0, 16, nullptr, 0, 0);
    WindowPtr outside = NewCWindow(nullptr, &bounds, kWindowTitle, 0, 17, nullptr, 0, 0);
    WindowPtr negative = NewCWindow(nullptr, &bounds, kWindowTitle, 0, -1, nullptr, 0, 0);
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(gFrontWindow, second);
    EXPECT_EQ(second->nextWindow, first);
    EXPECT_EQ(first->nextWindow, nullptr);
    EXPECT_EQ(outside->port.windowReserved, 1);
    EXPECT_EQ(negative->port.windowReserved, 1);
    DisposeWindow(outside); // not listed: the list stays
    EXPECT_EQ(gFrontWindow, second);
    DisposeWindow(second);
    EXPECT_EQ(gFrontWindow, first);
    // Made current on purpose, so that disposing the window shows the current port being cleared
    // rather than left pointing into a freed record.
    _SetPort(&first->port);
    DisposeWindow(first);
    EXPECT_EQ(gFrontWindow, nullptr);
    EXPECT_EQ(GetQDGlobalsThePort(), nullptr) << "the current port went with its window";
    DisposeWindow(negative);
    DisposeWindow(nullptr);
}

TEST_F(WindowRecordsTest, CallerStorageAndTheClientsWin32Window) {
    const Rect bounds{0, 0, 20, 30};
    // The record is a local, so the window must be closed before the test returns. ProcID 40 keeps
    // it off the window list.
    WindowRecord storage;
    WindowPtr window = NewCWindow(&storage, &bounds, nullptr, 0, 40, nullptr, 0, 0);
    ASSERT_EQ(window, &storage);
    const win32::Hwnd client = win32::CreateWindowExA(0, "static", "client", win32::kWsVisible, 0, 0, 30, 20,
                                                      0, 0, nullptr, nullptr);
    (*window->port.colour.portPixMap)->window = client;
    EXPECT_EQ(GetMacWindowPtrHwnd(window), client);
    // The dc is looked at once the window's port is current. The earlier port is put back before
    // the record closes, so no closed port stays current.
    GrafPtr previous = qd.thePort;
    _SetPort(&window->port);
    EXPECT_NE((*window->port.colour.portPixMap)->dc, nullptr);
    _SetPort(previous);
    // Closes the record without DisposeWindow, which would also release the record's memory, and
    // this one is on the stack.
    elvast::toolbox::CloseWindowRecord(window);
    EXPECT_TRUE(win32::IsWindow(client)) << "the client's window stays";
    EXPECT_TRUE(win32::DestroyWindow(client));
}

TEST_F(WindowRecordsTest, MinimalModeBorrowsTheSharedRegions) {
    const Rect bounds{0, 0, 10, 10};
    // The mode is ended right after the two creations and before the first assertion, so a failure
    // cannot leave it on for later tests.
    EMUL_BeginGdiMinimalisticWindowCreationMode();
    WindowPtr first = NewCWindow(nullptr, &bounds, kWindowTitle, 0, 0, nullptr, 0, 0);
    WindowPtr second = NewCWindow(nullptr, &bounds, kWindowTitle, 0, 0, nullptr, 0, 0);
    EMUL_EndGdiMinimalisticWindowCreationMode();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->strucRgn, second->strucRgn);
    EXPECT_EQ(first->contRgn, second->contRgn);
    EXPECT_EQ(first->updateRgn, second->updateRgn);
    EXPECT_EQ(first->port.clipRgn, second->port.clipRgn);
    // Copied out because first is gone after its disposal. The handle must still point at a region
    // then, since second is using it.
    RgnHandle shared = first->strucRgn;
    DisposeWindow(first);
    EXPECT_NE(*shared, nullptr);
    DisposeWindow(second);
}

TEST_F(WindowRecordsTest, FailuresLeaveNothing) {
    const Rect bounds{0, 0, 10, 10};
    // The baseline is taken after the fixture's own allocations, so any difference later comes
    // from a failed NewCWindow.
    const int32_t before = FreeMem();
    // Regions and the port's objects refused (each tried twice): no window, nothing kept.
    for (uint32_t failures : {2u, 4u, 6u}) {
        // The counts are even because each creation is tried twice: a single refusal would be made
        // good by the second try, and the window would be created.
        gdi::FailNextCreationsForTesting(failures);
        WindowPtr window = NewCWindow(nullptr, &bounds, kWindowTitle, 0, 0, nullptr, 0, 0);
        // Refusals not used up are cancelled before the checks, or they would hit later, unrelated
        // creations.
        gdi::FailNextCreationsForTesting(0);
        EXPECT_EQ(window, nullptr) << failures;
        EXPECT_EQ(gFrontWindow, nullptr);
        EXPECT_EQ(FreeMem(), before) << failures;
    }
    // Caller storage that fails before its port opened is not answered.
    WindowRecord storage;
    // Here the record is the caller's, so the failure must return null instead of the storage's
    // address, and still give back whatever was allocated for it.
    gdi::FailNextCreationsForTesting(2);
    EXPECT_EQ(NewCWindow(&storage, &bounds, kWindowTitle, 0, 0, nullptr, 0, 0), nullptr);
    gdi::FailNextCreationsForTesting(0);
    EXPECT_EQ(FreeMem(), before);
}

TEST_F(WindowRecordsTest, WindowPointerQueries) {
    EXPECT_EQ(IsValidWindowPtr(nullptr), 0);
    EXPECT_EQ(GetMacWindowPtrHwnd(nullptr), 0u);
    // Only a port stands behind the cast pointer, not a whole window record, so the query has to
    // reach its answer from the port's own fields.
    GrafPort basic{};
    OpenPort(&basic);
    EXPECT_EQ(GetMacWindowPtrHwnd(reinterpret_cast<WindowPtr>(&basic)), 0u) << "not a colour port";
    ClosePort(&basic);
    const Rect bounds{0, 0, 4, 4};
    // A world has a pixel map just as a window's port does, yet it must not pass as a window.
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), 0);
    EXPECT_EQ(IsValidWindowPtr(reinterpret_cast<WindowPtr>(world)), 0);
    DisposeGWorld(world);
    // OpenPort made the local port current, so the current port is cleared before the test's
    // locals go away.
    _SetPort(nullptr);
}

} // namespace
