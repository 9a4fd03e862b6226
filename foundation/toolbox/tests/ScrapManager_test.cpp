// Tests of the Scrap Manager: the scrap number with its absorbed increment, flavours on the clipboard
// by format, text read with CR LF as CR into buffers of every capacity, the promise keeper, and the
// debugger texts of failures.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/ScrapManager.h"

#include "outside/win32-ui/Clipboard.h"
#include "outside/win32/DebuggerOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr OSType kText = 0x54455854; // 'TEXT'
constexpr OSType kKz = 0x4B5A4342;   // 'KZCB'

class ScrapManagerTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        win32::ResetClipboardForTesting();
        win32::SetDebugOutputSink([this](const std::string& text) { debug_ += text; });
    }
    void TearDown() override {
        win32::SetDebugOutputSink(nullptr);
        win32::ResetClipboardForTesting();
        ClearCurrentScrap(); // forgets the promise
        GraphicsTest::TearDown();
    }
    static ScrapRef Current() {
        ScrapRef scrap = -1;
        EXPECT_EQ(GetCurrentScrap(&scrap), 0);
        return scrap;
    }
    static std::string ClipboardBytes(uint32_t format) {
        if (!win32::OpenClipboard(0)) return "closed";
        win32::HGlobal block = win32::GetClipboardData(format);
        std::string bytes = block == nullptr ? "none"
                                             : std::string(static_cast<const char*>(win32::GlobalLock(block)),
                                                           win32::GlobalSize(block));
        if (block != nullptr) win32::GlobalUnlock(block);
        win32::CloseClipboard();
        return bytes;
    }
    std::string debug_;
};

TEST_F(ScrapManagerTest, ScrapNumberAbsorbsOneIncrementAfterAClear) {
    const ScrapRef start = Current();
    ClearCurrentScrap();
    EXPECT_EQ(Current(), start + 1);
    ClearCurrentScrap();
    EXPECT_EQ(Current(), start + 2);
    EMUL_IncrementScrapRef(); // absorbed
    EXPECT_EQ(Current(), start + 2);
    EMUL_IncrementScrapRef();
    EXPECT_EQ(Current(), start + 3);
    win32::ShutClipboardForTesting(true); // nothing happens without the clipboard
    ClearCurrentScrap();
    win32::ShutClipboardForTesting(false);
    EXPECT_EQ(Current(), start + 3);
    win32::RefuseEmptyClipboardForTesting(true);
    ClearCurrentScrap();
    EXPECT_EQ(debug_, "Emptying clipboard failed.\r\n");
    EXPECT_EQ(Current(), start + 4);
    EMUL_IncrementScrapRef(); // absorbed
}

TEST_F(ScrapManagerTest, FlavoursGoToTheirFormatsWithANul) {
    ASSERT_EQ(PutScrapFlavor(0, kText, 0, 5, "ab\r\nc"), 0);
    ASSERT_EQ(PutScrapFlavor(0, kKz, 0, 3, "kz!"), 0);
    ASSERT_EQ(PutScrapFlavor(0, 0x1234, 0, 2, "\x01\x02"), 0);
    EXPECT_EQ(ClipboardBytes(win32::kCfText), std::string("ab\r\nc\0", 6));
    EXPECT_EQ(ClipboardBytes(win32::RegisterClipboardFormatA("corvane kz3")), std::string("kz!\0", 4));
    EXPECT_EQ(ClipboardBytes(0x1234), std::string("\x01\x02\0", 3));
    int32_t size = -1;
    GetScrapFlavorSize(0, kText, &size);
    EXPECT_EQ(size, 6);
    GetScrapFlavorSize(0, 0x9999, &size);
    EXPECT_EQ(size, 0);
    win32::FailNextGlobalAllocForTesting();
    PutScrapFlavor(0, kText, 0, 1, "x");
    EXPECT_EQ(debug_, "Setting clipboard failed.\r\n");
    EXPECT_EQ(ClipboardBytes(win32::kCfText), std::string("ab\r\nc\0", 6));
}

TEST_F(ScrapManagerTest, TextIsReadWithCrLfAsCrIntoAnyCapacity) {
    PutScrapFlavor(0, kText, 0, 7, "ab\r\ncd\n");
    const struct {
        int32_t capacity;
        std::string text; // what the buffer holds up to its capacity
    } rows[] = {
        {64, std::string("ab\rcd\n") + std::string(58, '\0')},
        {8, std::string("ab\rcd\n\0\0", 8)},
        {4, std::string("ab\r\0", 4)}, // three bytes read: the LF after the CR is not among them
        {5, std::string("ab\r\0\0", 5)},
        {1, std::string("\0", 1)},
        {0, std::string()},
    };
    for (const auto& row : rows) {
        std::vector<char> buffer(size_t(row.capacity) + 1, 'z');
        int32_t size = row.capacity;
        ASSERT_EQ(GetScrapFlavorData(0, kText, &size, buffer.data()), 0);
        EXPECT_EQ(size, 8) << row.capacity; // the block's size
        EXPECT_EQ(std::string(buffer.data(), size_t(row.capacity)), row.text) << row.capacity;
        EXPECT_EQ(buffer[size_t(row.capacity)], 'z') << "written past the capacity " << row.capacity;
    }
    PutScrapFlavor(0, 0x4142, 0, 4, "\0\r\n1");
    char raw[8] = {};
    int32_t size = 3;
    GetScrapFlavorData(0, 0x4142, &size, raw);
    EXPECT_EQ(std::string(raw, 4), std::string("\0\r\n\0", 4)); // other flavours are copied unchanged
    EXPECT_EQ(size, 5);
}

OSErr g_keeperCalls = 0;
OSType g_keeperFlavour = 0;
OSErr Keeper(ScrapRef, OSType flavour, void* data) {
    ++g_keeperCalls;
    g_keeperFlavour = flavour;
    return static_cast<OSErr>(reinterpret_cast<intptr_t>(data));
}

TEST_F(ScrapManagerTest, PromiseKeeper) {
    g_keeperCalls = 0;
    EXPECT_EQ(CallInScrapPromises(), 0); // none stored
    ASSERT_EQ(SetScrapPromiseKeeper(Current(), Keeper, reinterpret_cast<void*>(intptr_t{-7})), 0);
    PutScrapFlavor(0, kKz, 0, 0xFFFFFFFF, nullptr); // only the promised flavour
    EXPECT_EQ(ClipboardBytes(win32::RegisterClipboardFormatA("CORVANE KZ3")), "none");
    EXPECT_EQ(CallInScrapPromises(), -7);
    EXPECT_EQ(g_keeperFlavour, kKz);
    SetScrapPromiseKeeper(Current() + 1, Keeper, nullptr); // another scrap
    EXPECT_EQ(CallInScrapPromises(), 0);
    SetScrapPromiseKeeper(Current(), Keeper, nullptr);
    ClearCurrentScrap();
    EXPECT_EQ(CallInScrapPromises(), 0);
    EXPECT_EQ(g_keeperCalls, 1);
    EXPECT_EQ(gJostrumClipboardFormat, 0u);
}

} // namespace
