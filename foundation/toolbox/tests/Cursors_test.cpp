// Tests of the cursors: system cursors by ID, 'CURS' resources turned into AND and XOR planes at 16
// and 32 pixels, the Win32 cursor resources and the animated cursor's file and resource, the cache
// of 70 with its eviction and forgetting, and showing, hiding and setting.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Cursors.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/win32-ui/Cursors.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <string>
#include <vector>

namespace {

constexpr OSType kCurs = 0x43555253; // 'CURS'

// The handle's block begins with the Win32 cursor value, which is copied out of it. The handle
// must not be null and its block must hold at least one such value.
win32::HCursor CursorIn(Handle handle) {
    win32::HCursor cursor = nullptr;
    std::memcpy(&cursor, *handle, sizeof cursor);
    return cursor;
}

// Bits run from the high end of each byte, so column 0 is bit 7. With rowBytes 4, row 15 and
// column 4 read byte 60 and shift by 3; in a 16-pixel plane the same pixel is in byte 30.
bool PlaneBit(const std::vector<uint8_t>& plane, int rowBytes, int row, int column) {
    return (plane[size_t(row * rowBytes + column / 8)] >> (7 - column % 8)) & 1;
}

// The four pixels of row 0: (image, mask) = (0,0), (0,1), (1,0), (1,1); each row word low byte first.
std::string CursBytes() {
    // 32 bytes of image, 32 of mask and two words of hot spot make 68. As the low byte comes
    // first, byte 1 is the high half of row 0 and covers columns 0 to 7: 0x30 is 0011 0000,
    // columns 2 and 3.
    std::string bytes(68, '\0');
    bytes[1] = '\x30';  // image row 0: columns 2 and 3
    bytes[33] = '\x50'; // mask row 0: columns 1 and 3
    bytes[64] = 2;      // hot spot v
    bytes[66] = 6;      // hot spot h
    return bytes;
}

// The RIFF size counts everything after itself: 4 for ACON, 44 for the anih chunk with its 8-byte
// head, 12 for the LIST head and fram, and 10 for each icon chunk. Three frames give 90, in a file
// of 98 bytes. The frames hold two letters rather than an icon.
std::string AnimatedBytes(uint32_t frames) {
    std::string bytes = "RIFF";
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    u32(4 + 44 + 12 + 10 * frames);
    bytes += "ACONanih";
    u32(36);
    for (uint32_t v : {36u, frames, frames, 32u, 32u, 1u, 1u, 10u, 1u}) u32(v);
    bytes += "LIST";
    u32(4 + 10 * frames);
    bytes += "fram";
    for (uint32_t i = 0; i < frames; ++i) {
        bytes += "icon";
        u32(2);
        bytes += "ab";
    }
    return bytes;
}

class CursorsTest : public toolboxtest::GraphicsTest {
protected:
    // The module has to be in hResInst before a test asks for a cursor, since the Win32 cursor
    // resources are looked up there.
    void SetUp() override {
        GraphicsTest::SetUp();
        module_ = win32::LoadLibraryA(TEST_RESOURCE_MODULE);
        ASSERT_NE(module_, nullptr);
        savedRes_ = hResInst;
        hResInst = module_;
        ASSERT_EQ(InitResources(), 0);
        ASSERT_GT(OpenResFile(reinterpret_cast<const uint8_t*>("\x0DP:\\cursor.txt")), 0);
        EMUL_BeginEnableSearchResourcesInTextFiles();
        // The animated cursor is searched for in a folder beside this program, and WriteAnimated
        // puts its files in the matching app folder.
        win32::SetHostProgramPathForTesting("P:\\app\\prog.exe");
        gAnimCursor = 1;
        EMUL_SetAnimatedCursorDirectory("");
    }
    // The cached cursors go first, while the Resource Manager and the module are still there, and
    // hResInst is restored before the module it named is freed. The other settings outlive a test,
    // so they are put back for the next one.
    void TearDown() override {
        elvast::toolbox::ShutdownCursors();
        win32::SetCursorSizeForTesting(32);
        win32::SetHostProgramPathForTesting("");
        EMUL_SetAnimatedCursorDirectory("");
        gAnimCursor = 1;
        EMUL_EndEnableSearchResourcesInTextFiles();
        EMUL_ShutdownResources();
        hResInst = savedRes_;
        win32::FreeLibrary(module_);
        GraphicsTest::TearDown();
    }
    void WriteAnimated(const std::string& folder, const std::string& bytes) {
        std::filesystem::create_directories(folder_ / "app" / folder);
        std::ofstream(folder_ / "app" / folder / "render.ANI", std::ios::binary) << bytes;
    }
    static win32::CursorImage Image(Handle handle) {
        win32::CursorImage image;
        EXPECT_TRUE(win32::CursorImageForTesting(CursorIn(handle), &image));
        return image;
    }
    win32::HMODULE module_ = nullptr;
    win32::HInstance savedRes_ = nullptr;
};

TEST_F(CursorsTest, SystemCursorsByID) {
    const struct {
        int16_t id;
        uintptr_t system;
    } rows[] = {{1, win32::kIdcIBeam}, {2, win32::kIdcCross}, {3, win32::kIdcCross}, {4, win32::kIdcWait}};
    for (const auto& row : rows) {
        Handle cursor = MacGetCursor(row.id);
        ASSERT_NE(cursor, nullptr) << row.id;
        EXPECT_EQ(CursorIn(cursor), win32::LoadCursorA(nullptr, row.system)) << row.id;
        EXPECT_EQ(MacGetCursor(row.id), cursor) << row.id;
        EXPECT_EQ(GetCCursor(row.id), cursor) << row.id;
    }
}

TEST_F(CursorsTest, CursRowsBecomeAndXorPlanes) {
    for (const int size : {32, 16}) {
        win32::SetCursorSizeForTesting(size);
        // The resource ID is one more than the cursor ID, so MacGetCursor(7) reaches this one.
        toolboxtest::AddResourceBytes(kCurs, 8, CursBytes());
        Handle cursor = MacGetCursor(7); // 'CURS' 8
        ASSERT_NE(cursor, nullptr);
        const win32::CursorImage image = Image(cursor);
        EXPECT_EQ(image.width, size);
        EXPECT_EQ(image.xHotSpot, 6);
        EXPECT_EQ(image.yHotSpot, 2);
        const int rowBytes = size / 8;
        // Transparent, white, inverted, black.
        const bool andBits[] = {true, false, true, false};
        // AND is the inverse of the mask bit and XOR is image xor mask: column 1, with image 0 and
        // mask 1, gives 0 and 1, which Win32 draws white.
        const bool xorBits[] = {false, true, true, false};
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(PlaneBit(image.andPlane, rowBytes, 0, column), andBits[column])
                << size << " " << column;
            EXPECT_EQ(PlaneBit(image.xorPlane, rowBytes, 0, column), xorBits[column])
                << size << " " << column;
        }
        for (const int column : {4, 15, size - 1}) {
            EXPECT_TRUE(PlaneBit(image.andPlane, rowBytes, 15, column)) << column;
            EXPECT_FALSE(PlaneBit(image.xorPlane, rowBytes, 15, column)) << column;
        }
        if (size == 32) {
            EXPECT_TRUE(PlaneBit(image.andPlane, 4, 31, 31)); // outside the 16 x 16: transparent
            EXPECT_FALSE(PlaneBit(image.xorPlane, 4, 20, 3));
        }
        // Without emptying the cache, the second pass would get the cursor made at 32 pixels. The
        // resource is taken out as well, so that the next AddResourceBytes doesn't add a second
        // 'CURS' 8; once removed, its handle is the test's to dispose of.
        elvast::toolbox::ShutdownCursors();
        Handle resource = GetResource(kCurs, 8);
        RemoveResource(resource);
        DisposeHandle(resource);
    }
}

TEST_F(CursorsTest, ShortOrUnconvertibleCurs) {
    toolboxtest::AddResourceBytes(kCurs, 10, CursBytes().substr(0, 67));
    EXPECT_EQ(MacGetCursor(9), nullptr);
    toolboxtest::AddResourceBytes(kCurs, 11, CursBytes());
    win32::SetCursorSizeForTesting(0); // CreateCursor refuses: the resource itself, uncached
    Handle resource = MacGetCursor(10);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource, GetResource(kCurs, 11));
    EXPECT_EQ(MacGetCursor(10), resource);
    EXPECT_EQ(win32::LiveCursorsForTesting(), 0u);
}

TEST_F(CursorsTest, Win32CursorResourcesAndTheAnimatedCursor) {
    Handle zero = MacGetCursor(0); // no 'CURS' 1: the module's cursor resource 1
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(CursorIn(zero), win32::LoadCursorA(hResInst, 1));
    EXPECT_EQ(Image(zero).xHotSpot, 3);
    EXPECT_EQ(Image(zero).yHotSpot, 5);
    EXPECT_FALSE(PlaneBit(Image(zero).andPlane, 2, 0, 0));
    EXPECT_TRUE(PlaneBit(Image(zero).andPlane, 2, 0, 4));
    EXPECT_EQ(MacGetCursor(50), nullptr); // neither 'CURS' 51 nor a cursor resource 51

    struct Row {
        const char* folder;  // given to EMUL_SetAnimatedCursorDirectory
        const char* written; // where render.ANI is written, or null
        std::string bytes;
        int32_t animate;
        uint32_t frames; // 0: the plain cursor resource 1030
    };
    // The files' frame counts differ from the 1 of the built-in ANICURSOR, so the count tells
    // where the cursor came from. Cutting at 60 bytes keeps the RIFF head and anih chunk, 56
    // bytes, and the LIST tag, but loses the list's size and its frames.
    const Row rows[] = {
        {"", "Required", AnimatedBytes(3), 1, 3},
        {"Mine", "Mine", AnimatedBytes(2), 1, 2},
        {"Mine", "Required", AnimatedBytes(2), 1, 1},         // not in the folder set: ANICURSOR 1030
        {"Bad", "Bad", AnimatedBytes(2).substr(0, 60), 1, 1}, // cut short: ANICURSOR 1030
        {"", "Required", AnimatedBytes(3), 0, 0},
    };
    for (const Row& row : rows) {
        std::filesystem::remove_all(folder_ / "app");
        if (row.written != nullptr) WriteAnimated(row.written, row.bytes);
        EMUL_SetAnimatedCursorDirectory(row.folder);
        gAnimCursor = row.animate;
        Handle cursor = MacGetCursor(1029);
        ASSERT_NE(cursor, nullptr) << row.folder;
        EXPECT_EQ(Image(cursor).frames, row.frames) << row.folder << " " << row.written;
        if (row.frames == 0) {
            EXPECT_EQ(CursorIn(cursor), win32::LoadCursorA(hResInst, 1030));
        }
        // The next row asks for the same ID and would get this cursor from the cache.
        elvast::toolbox::ShutdownCursors();
    }
}

TEST_F(CursorsTest, CacheOf70EvictsTheFirstAndForgetsDetached) {
    for (int16_t id = 100; id < 171; ++id) toolboxtest::AddResourceBytes(kCurs, id + 1, CursBytes());
    Handle first = MacGetCursor(100);
    const win32::HCursor firstCursor = CursorIn(first);
    Handle second = MacGetCursor(101);
    // IDs 100 and 101 plus these 68 fill the cache exactly.
    for (int16_t id = 102; id < 170; ++id) ASSERT_NE(MacGetCursor(id), nullptr);
    EXPECT_EQ(win32::LiveCursorsForTesting(), 70u);
    // A hit doesn't renew the entry: 100 is still the first to go below, so eviction follows the
    // order of making and not of use.
    EXPECT_EQ(MacGetCursor(100), first);
    Handle last = MacGetCursor(170); // the 71st: the first entry's cursor goes, its handle stays
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(win32::LiveCursorsForTesting(), 70u);
    win32::CursorImage gone;
    EXPECT_FALSE(win32::CursorImageForTesting(firstCursor, &gone));
    EXPECT_NE(MacGetCursor(100), first); // made again: now the second one's cursor goes
    EXPECT_FALSE(win32::CursorImageForTesting(CursorIn(second), &gone));
    // An evicted entry's handle is left to its holder, so the test disposes of both.
    DisposeHandle(first);
    DisposeHandle(second);

    DetachResource(last); // forgotten, not destroyed
    EXPECT_TRUE(win32::CursorImageForTesting(CursorIn(last), &gone));
    Handle again = MacGetCursor(170);
    EXPECT_NE(again, last);
    // After detaching, ShutdownCursors no longer knows this cursor, so the test must destroy it
    // along with its handle.
    win32::DestroyCursor(CursorIn(last));
    DisposeHandle(last);
}

TEST_F(CursorsTest, SettingShowingAndHiding) {
    Handle beam = MacGetCursor(1);
    MacSetCursor(*beam);
    // The count of calls that reach Win32. The three requests below must add none: the same
    // cursor, a null pointer and a pointer to a null cursor.
    const uint32_t calls = win32::SetCursorCallsForTesting();
    MacSetCursor(*beam); // already shown
    MacSetCursor(nullptr);
    const win32::HCursor none = nullptr;
    MacSetCursor(&none);
    EXPECT_EQ(win32::SetCursorCallsForTesting(), calls);
    InitCursor();
    EXPECT_EQ(win32::GetCursor(), win32::LoadCursorA(nullptr, win32::kIdcArrow));
    EXPECT_EQ(win32::SetCursorCallsForTesting(), calls + 1);
    HideCursor();
    // Win32's ShowCursor returns the new display count: hiding takes 0 to -1 and this call brings
    // it back to 0. _ShowCursor then raises it to 1 and the last call lowers it to 0, leaving the
    // count balanced.
    EXPECT_EQ(win32::ShowCursor(true), 0);
    _ShowCursor();
    EXPECT_EQ(win32::ShowCursor(false), 0);
}

} // namespace
