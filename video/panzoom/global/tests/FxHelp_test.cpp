// Bubble help: which help files a server opens, topic look-up across them, where bubbles open and
// how they slide in, what closes them (timer ticks are sent as the message loop would deliver them),
// and what a bubble draws.
#include "video/panzoom/global/help/FxHelp.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Raster.h"
#include "outside/win32-ui/CurrentDirectory.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Timers.h"
#include "outside/win32-ui/WindowActions.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include "video/panzoom/global/tests/TestSupport.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using morvith::FxHelpCall;
using morvith::FxHelpInit;
using morvith::FxHelpRequest;

// sizeof also counts the closing zero of the literal, so one is taken off: the prefix itself is
// 377 characters long, and any change to its length stops the build here.
static_assert(sizeof(morvith::kFxHelpRtfPrefix) - 1 == 377);

using Bytes = std::vector<uint8_t>;
// Appends the value low byte first by shifting, so the bytes come out the same whatever the byte
// order of the machine: 28 becomes 1C 00 00 00.
void PutHelpWord(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A help file by the file layout: the 24-byte header ("RFOF", index offset 24, record size 28, no
// strings, the record count, the data base after the index), the index, then each topic's bytes.
Bytes HelpFile(const std::vector<std::pair<uint16_t, std::string>>& topics) {
    const auto count = static_cast<uint32_t>(topics.size());
    Bytes bytes = {'R', 'F', 'O', 'F'};
    // The magic and these five words make up the 24 header bytes. With one topic the data base is
    // 24 + 28 = 52, with two it is 80.
    for (uint32_t word : {24u, 28u, 0u, count, 24 + 28 * count}) PutHelpWord(bytes, word);
    // Topic offsets count from the data base, not from the start of the file, so the first topic
    // is at 0.
    uint32_t offset = 0;
    for (const auto& [id, text] : topics) {
        // Seven words fill the 28-byte record: key, offset, length and four that stay zero. The
        // key has 1 in its high half and the topic id in its low half, so topic 5 becomes
        // 0x00010005.
        for (uint32_t word : {0x00010000u + id, offset, uint32_t(text.size()), 0u, 0u, 0u, 0u})
            PutHelpWord(bytes, word);
        offset += uint32_t(text.size());
    }
    // The texts follow one another in index order without separators or closing zeros; only the
    // offset and length in a record tell where its text begins and ends.
    for (const auto& topic : topics) bytes.insert(bytes.end(), topic.second.begin(), topic.second.end());
    return bytes;
}

// Gives each test an installation folder with an empty Help folder, and wraps the message-style
// FxHelpCall interface in typed helpers. The window class is registered once for the whole suite,
// because every bubble is a window of that class.
class FxHelpTest : public testing::Test {
protected:
    static void SetUpTestSuite() { morvith::RegisterHelpClass(nullptr); }
    static void TearDownTestSuite() { morvith::UnregisterHelpClass(); }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // registry folder that could not be made.
        ASSERT_FALSE(registry_.path().empty());
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        folder_ = fs::temp_directory_path() / ("morvith-help-" + std::to_string(getpid()));
        fs::create_directories(folder_ / "Help");
        morvith_test::NameInstallation(folder_);
        // Bubble() searches the recorded window calls and the tracking tests depend on the pointer
        // position, so both start afresh for each test.
        win32::ResetWindowActionsForTesting();
        win32::ResetInputForTesting();
    }
    void TearDown() override {
        // Messages a test left in the queue are delivered now, so that they do not turn up in the
        // next test of this process.
        Pump();
        // The overload taking an error code does not throw, so a folder that cannot be removed
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void Write(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete on disk before a server tries to open it.
        std::ofstream(folder_ / "Help" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Stores the time-out as a four-byte number under the current user's GUI key. The value stays
    // until it is overwritten, so a test that runs through several time-outs sets it again before
    // it shows the next bubble.
    void SetTimeOut(uint32_t milliseconds) {
        win32::HKey key = nullptr;
        ASSERT_EQ(
            win32::RegCreateKeyA(win32::kHKeyCurrentUser, "SOFTWARE\\Fenwright\\Vantrel Demo\\GUI", &key),
            0u);
        ASSERT_EQ(win32::RegSetValueExA(key, "BubbleHelpTimeOut", 0, win32::kRegDword,
                                        reinterpret_cast<const uint8_t*>(&milliseconds), 4),
                  0u);
        win32::RegCloseKey(key);
    }
    // The request travels as an address in the last argument, and the record lives only until the
    // call returns. The answer is the server to pass to later calls, or 0 when creation failed;
    // the caller must destroy it.
    static intptr_t Create(const char* own1, const char* own2, uint32_t flags = 0, uint32_t version = 2) {
        FxHelpInit init{version, own1, own2, flags};
        return FxHelpCall(morvith::FXHELP_CREATE, 0, reinterpret_cast<intptr_t>(&init));
    }
    // A tracking bubble differs from a plain one only in the call code; the record with anchor and
    // topic id is the same. Answers 1 when a bubble was shown and 0 when not.
    static intptr_t Show(intptr_t server, int32_t x, int32_t y, uint16_t id, bool tracking = false) {
        FxHelpRequest request{0, x, y, id};
        return FxHelpCall(tracking ? morvith::FXHELP_TRACK : morvith::FXHELP_SHOW, server,
                          reinterpret_cast<intptr_t>(&request));
    }
    // The bubble window shown last (the front window of the help class), or 0.
    static win32::Hwnd Bubble() {
        // Takes the first animate call in the record whose window still exists. Calls for closed
        // bubbles stay in the record and are skipped, so a test must destroy one bubble before it
        // asks for the next.
        for (const win32::WindowActionCall& call : win32::WindowActionCalls())
            if (call.kind == win32::WindowActionCall::kAnimate && win32::IsWindow(call.window))
                return call.window;
        return 0;
    }
    static void Pump() {
        // Peeking does not wait: the loop ends as soon as the queue is empty. Bubbles close
        // through a queued message, so a test sees a closed window only after this has run.
        win32::Msg message;
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) win32::DispatchMessageA(&message);
    }

    win32_test::RegistryFolder registry_;
    // The host path that plays the installation folder. The help files lie in its Help subfolder,
    // and the library sees it in its drive C form.
    fs::path folder_;
};

TEST_F(FxHelpTest, CreationOpensTheCommonFileThenTheOwnFilesWithoutSpaces) {
    Write("FxHelp.RFH", HelpFile({{5, "common"}}));
    Write("MyEffect.RFH", HelpFile({{6, "mine"}}));
    // A file without topics is just the 24-byte header, and it still counts as a help file that
    // opens.
    Write("Other.RFH", HelpFile({}));
    const intptr_t server = Create("My Effect", "Other");
    ASSERT_NE(server, 0);
    // The server value is the address of the CFxHelpServer object, so the test can cast it back
    // and read the slot paths. Slot 0 is the common file, slots 1 and 2 are the caller's own files
    // in the order given.
    const auto* help = reinterpret_cast<const morvith::CFxHelpServer*>(server);
    const std::string folder = win32::HostPathToDriveC(folder_.string()) + "\\Help\\";
    EXPECT_EQ(help->SlotPath(0), folder + "FxHelp.RFH");
    EXPECT_EQ(help->SlotPath(1), folder + "MyEffect.RFH");
    EXPECT_EQ(help->SlotPath(2), folder + "Other.RFH");
    // Topic 5 is only in the common file and topic 6 only in the first own file, so both answers
    // together show that the look-up goes through more than one slot.
    EXPECT_EQ(FxHelpCall(morvith::FXHELP_HASHELP, server, 5), 1);
    EXPECT_EQ(FxHelpCall(morvith::FXHELP_HASHELP, server, 6), 1);
    EXPECT_EQ(FxHelpCall(morvith::FXHELP_HASHELP, server, 0x10006), 1); // the low 16 bits only
    EXPECT_EQ(FxHelpCall(morvith::FXHELP_HASHELP, server, 7), 0);
    EXPECT_EQ(Show(server, 10, 10, 7), 0); // no topic: nothing shown
    EXPECT_EQ(Bubble(), 0u);
    // A call code that the interface does not know is answered with 0, even with a valid server.
    EXPECT_EQ(FxHelpCall(9, server, 0), 0);
    EXPECT_EQ(FxHelpCall(morvith::FXHELP_DESTROY, server, 0), 1);
}

TEST_F(FxHelpTest, WithoutAnInstallationFolderTheHelpFolderIsBelowTheCurrentOne) {
    Write("FxHelp.RFH", HelpFile({{5, "common"}}));
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, "SOFTWARE\\Fenwright\\Vantrel Demo", &key), 0u);
    // SetUp has named an installation folder; without this value the library has to fall back to
    // the current directory.
    win32::RegDeleteValueA(key, "DestDir");
    win32::RegCloseKey(key);
    // The current directory belongs to the whole process, so it is remembered here and put back
    // after the creation.
    char before[260] = {};
    ASSERT_GT(win32::GetCurrentDirectoryA(sizeof before, before), 0u);
    ASSERT_TRUE(win32::SetCurrentDirectoryA(win32::HostPathToDriveC(folder_.string()).c_str()));
    const intptr_t server = Create(nullptr, nullptr);
    // Restored before the next assertion, because a failed assertion leaves the test at once and
    // would keep the process inside a folder that TearDown removes.
    win32::SetCurrentDirectoryA(before);
    ASSERT_NE(server, 0);
    EXPECT_EQ(reinterpret_cast<const morvith::CFxHelpServer*>(server)->SlotPath(0), ".\\Help\\FxHelp.RFH");
    // The slot path is relative and the current directory has already changed back, yet the topic
    // is found: the look-up does not depend on resolving the path again.
    EXPECT_EQ(FxHelpCall(morvith::FXHELP_HASHELP, server, 5), 1);
    FxHelpCall(morvith::FXHELP_DESTROY, server, 0);
}

TEST_F(FxHelpTest, AnyFileThatCannotBeOpenedFailsCreation) {
    Write("MyEffect.RFH", HelpFile({{6, "mine"}}));
    // Two bytes are the start of the right magic but far short of the 24-byte header, so the file
    // exists and still cannot be opened as a help file.
    Write("Broken.RFH", Bytes{'R', 'F'});
    const struct {
        const char *own1, *own2;
        uint32_t flags, version;
        bool made;
    } cases[] = {
        {"My Effect", nullptr, 0, 2, false}, // no common file
        {"My Effect", nullptr, morvith::kFxHelpNoCommonFile, 2, true},
        {"My Effect", nullptr, morvith::kFxHelpNoCommonFile, 1, false}, // flags unread below version 2
        {"My Effect", "Missing", morvith::kFxHelpNoCommonFile, 2, false},
        {"Broken", nullptr, morvith::kFxHelpNoCommonFile, 2, false},
    };
    // The rows that fail pass server 0 to the destroy call below, which is allowed: destroying 0
    // answers 1, as checked after the loop.
    for (const auto& c : cases) {
        const intptr_t server = Create(c.own1, c.own2, c.flags, c.version);
        EXPECT_EQ(server != 0, c.made) << c.own1 << " " << (c.own2 ? c.own2 : "-") << " " << c.flags;
        FxHelpCall(morvith::FXHELP_DESTROY, server, 0);
    }
    // A null creation record gives no server, and with server 0 the look-up and the show call
    // answer 0.
    EXPECT_EQ(FxHelpCall(morvith::FXHELP_CREATE, 0, 0), 0);
    EXPECT_EQ(FxHelpCall(morvith::FXHELP_DESTROY, 0, 0), 1);
    EXPECT_EQ(FxHelpCall(morvith::FXHELP_HASHELP, 0, 5), 0);
    EXPECT_EQ(Show(0, 1, 1, 5), 0);
}

// The bubble's client size: the text's rendered size and a 3-pixel margin on every side.
win32::Rect Client(win32::Hwnd window) {
    win32::Rect client;
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height the
    // tests compare.
    win32::GetClientRect(window, &client);
    return client;
}

TEST_F(FxHelpTest, AnOwnFilesTopicBeatsTheCommonOne) {
    Write("FxHelp.RFH", HelpFile({{7, "x"}}));
    Write("MyEffect.RFH", HelpFile({{7, "a much longer text that needs a wider bubble than one letter"}}));
    const intptr_t common = Create(nullptr, nullptr);
    ASSERT_EQ(Show(common, 100, 100, 7), 1);
    const win32::Hwnd small = Bubble();
    ASSERT_NE(small, 0u);
    EXPECT_EQ(Client(small).right, 56); // the first width tried, 50, holds one letter
    // Must go before the second bubble is shown, otherwise Bubble() would find this one again.
    win32::DestroyWindow(small);
    // This server has both files open and topic 7 is in each. If the common file won, the bubble
    // would again be 56 wide.
    const intptr_t own = Create("My Effect", nullptr);
    ASSERT_EQ(Show(own, 100, 100, 7), 1);
    const win32::Hwnd wide = Bubble();
    ASSERT_NE(wide, 0u);
    EXPECT_GT(Client(wide).right, 56);
    win32::DestroyWindow(wide);
    FxHelpCall(morvith::FXHELP_DESTROY, common, 0);
    FxHelpCall(morvith::FXHELP_DESTROY, own, 0);
}

TEST_F(FxHelpTest, BubblesOpenAwayFromTheScreenEdgesAndSlideThatWay) {
    Write("FxHelp.RFH", HelpFile({{1, "Some help"}}));
    const intptr_t server = Create(nullptr, nullptr);
    ASSERT_NE(server, 0);
    // The rows state anchors near the right and bottom edges relative to the real screen size, so
    // they hold for any screen larger than the bubble.
    const int32_t screenWidth = win32::GetSystemMetrics(win32::kSmCxScreen);
    const int32_t screenHeight = win32::GetSystemMetrics(win32::kSmCyScreen);
    const struct {
        int32_t x, y;
        bool tracking;
        bool left, up; // opened to the left of / above the anchor
    } cases[] = {
        {100, 100, false, false, false},
        {screenWidth - 10, screenHeight - 5, false, true, true},
        {100, 100, true, false, true},
        {100, 5, true, false, false}, // above would leave the screen
        {screenWidth - 10, 5, true, true, false},
    };
    for (const auto& c : cases) {
        // Clears the calls of the previous row, so that exactly one call, the slide of this
        // bubble, is expected below.
        win32::ResetWindowActionsForTesting();
        ASSERT_EQ(Show(server, c.x, c.y, 1, c.tracking), 1);
        const win32::Hwnd bubble = Bubble();
        ASSERT_NE(bubble, 0u);
        const win32::Rect client = Client(bubble);
        const int32_t w = client.right, h = client.bottom;
        win32::Rect outer;
        win32::GetWindowRect(bubble, &outer);
        // The position is worked out from the client size, without the border. For a client 60
        // wide opened to the left of x = 1000, the window starts at 940 and, being 62 wide, ends
        // at 1002.
        EXPECT_EQ(outer.left, c.left ? c.x - w : c.x) << c.x << "," << c.y;
        EXPECT_EQ(outer.top, c.up ? c.y - h : c.y) << c.x << "," << c.y;
        EXPECT_EQ(outer.right - outer.left, w + 2); // the one-pixel border
        const std::vector<win32::WindowActionCall> calls = win32::WindowActionCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].milliseconds, 200u);
        // The slide runs away from the anchor: a bubble opened to the left and above slides in the
        // negative direction on both axes.
        EXPECT_EQ(calls[0].flags, win32::kAwSlide | (c.left ? win32::kAwHorNegative : win32::kAwHorPositive) |
                                      (c.up ? win32::kAwVerNegative : win32::kAwVerPositive));
        win32::DestroyWindow(bubble);
    }
    FxHelpCall(morvith::FXHELP_DESTROY, server, 0);
}

TEST_F(FxHelpTest, ATrackingBubbleClosesWhenThePointerMovesOffOrTimeRunsOut) {
    Write("FxHelp.RFH", HelpFile({{1, "Some help"}}));
    const intptr_t server = Create(nullptr, nullptr);
    // Up to 3 pixels from the anchor on either axis the bubble stays; 4 close it at the next tick.
    // Ticks count 100 ms each and the time-out has to be passed: with 300 the bubble is open after
    // three ticks and closes at the fourth (400), with 350 likewise, and with 50 it closes at the
    // first.
    const struct {
        uint32_t timeOut; // milliseconds; 0: no time-out
        int32_t dx, dy;
        int ticksOpen; // ticks after which it is still open; the next one closes it (-1: never)
    } cases[] = {
        {0, 3, -3, -1}, {0, 4, 0, 0}, {0, 0, -4, 0}, {300, 3, 3, 3}, {350, 0, 0, 3}, {50, 0, 0, 0},
    };
    for (const auto& c : cases) {
        if (&c != &cases[0]) SetTimeOut(c.timeOut); // the first runs with no value at all; 0 is none too
        ASSERT_EQ(Show(server, 200, 200, 1, true), 1);
        const win32::Hwnd bubble = Bubble();
        ASSERT_NE(bubble, 0u);
        bool timer = false;
        // The ticks are sent by hand below, so this is the check that the bubble really started a
        // 100 ms timer of its own.
        for (const win32::TimerRecord& record : win32::ActiveTimers())
            timer = timer || (record.window == bubble && record.periodMs == 100);
        EXPECT_TRUE(timer);
        win32::SetCursorPos(200 + c.dx, 200 + c.dy);
        // Fifty ticks stand for five seconds, enough to show that a bubble without time-out does
        // not close by itself.
        const int limit = c.ticksOpen < 0 ? 50 : c.ticksOpen;
        for (int tick = 0; tick < limit; ++tick) {
            win32::SendMessageA(bubble, win32::kWmTimer, 1, 0);
            // Closing is only queued by the tick, so without this the window would still exist and
            // the number of open ticks would come out wrong.
            Pump();
        }
        EXPECT_TRUE(win32::IsWindow(bubble)) << c.timeOut << " " << c.dx << "," << c.dy;
        win32::SendMessageA(bubble, win32::kWmTimer, 1, 0);
        Pump();
        EXPECT_EQ(win32::IsWindow(bubble), c.ticksOpen < 0) << c.timeOut << " " << c.dx << "," << c.dy;
        if (win32::IsWindow(bubble)) win32::DestroyWindow(bubble);
    }
    FxHelpCall(morvith::FXHELP_DESTROY, server, 0);
}

TEST_F(FxHelpTest, ButtonsCloseOnlyTrackingBubblesAndKeysOrDeactivationCloseAny) {
    Write("FxHelp.RFH", HelpFile({{1, "Some help"}}));
    const intptr_t server = Create(nullptr, nullptr);
    const struct {
        bool tracking;
        uint32_t message;
        win32::WParam wParam;
        bool closes;
    } cases[] = {
        {false, win32::kWmLButtonDown, 0, false}, {true, win32::kWmLButtonDown, 0, true},
        {true, win32::kWmNcRButtonUp, 0, true},   {false, win32::kWmKeyDown, 0, true},
        {false, win32::kWmKillFocus, 0, true},    {false, win32::kWmActivate, 0, true},
        {false, win32::kWmActivate, 1, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Show(server, 300, 300, 1, c.tracking), 1);
        const win32::Hwnd bubble = Bubble();
        ASSERT_NE(bubble, 0u);
        // For the activation message the wParam tells the direction: 0 means the window loses
        // activation, which closes the bubble, and 1 means it gains it, which does not.
        win32::SendMessageA(bubble, c.message, c.wParam, 0);
        EXPECT_TRUE(win32::IsWindow(bubble)); // closing waits for the current message to end
        Pump();
        EXPECT_EQ(!win32::IsWindow(bubble), c.closes) << c.tracking << " " << c.message;
        // The rows that leave the bubble open clean up here, so the next row's Bubble() cannot
        // return it.
        if (win32::IsWindow(bubble)) win32::DestroyWindow(bubble);
    }
    FxHelpCall(morvith::FXHELP_DESTROY, server, 0);
}

TEST_F(FxHelpTest, ABubbleDrawsItsTextInsideTheMarginOnTheInfoBackground) {
    // The braces limit colour 12 to the one word; the text before and after it keeps the default
    // info text colour.
    Write("FxHelp.RFH", HelpFile({{1, "Some {\\cf12 red} help"}}));
    const intptr_t server = Create(nullptr, nullptr);
    ASSERT_EQ(Show(server, 300, 300, 1), 1);
    const win32::Hwnd bubble = Bubble();
    ASSERT_NE(bubble, 0u);
    const win32::Rect client = Client(bubble);
    void* bits = nullptr;
    gdi::HBITMAP target = morvith_test::TopDownSection(client.right, client.bottom, &bits);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    // The bitmap selected before is kept and put back at the end, because a bitmap should not be
    // deleted while a device context still has it selected.
    gdi::HGDIOBJ before = gdi::SelectObject(dc, target);
    // Drawing comes in two steps as in a real repaint: erasing fills the background and answers 1
    // for done, then printing the client area puts the text on top.
    EXPECT_EQ(win32::SendMessageA(bubble, win32::kWmEraseBkgnd, reinterpret_cast<win32::WParam>(dc), 0), 1);
    win32::SendMessageA(bubble, win32::kWmPrintClient, reinterpret_cast<win32::WParam>(dc), 0);
    const uint32_t infoBk = win32::GetSysColor(win32::kColorInfoBk);
    const uint32_t infoText = win32::GetSysColor(win32::kColorInfoText);
    int background = 0, text = 0, red = 0, other = 0;
    for (int32_t y = 0; y < client.bottom; ++y)
        for (int32_t x = 0; x < client.right; ++x) {
            // Colours are held as blue, green, red from high to low byte, so 0x000000FF is pure
            // red; the mask drops the unused top byte before comparing.
            const uint32_t colour = gdi::GetPixel(dc, x, y) & 0x00FFFFFF;
            const bool margin = x < 3 || y < 3 || x >= client.right - 3 || y >= client.bottom - 3;
            if (colour == infoBk)
                ++background;
            else if (margin)
                ++other; // the margin is background only
            else if (colour == infoText)
                ++text;
            else if (colour == 0x000000FF)
                ++red; // colour 12 of the table
            else
                ++other;
        }
    // Every pixel has to be exactly one of the three colours, so a blended shade at a letter's
    // edge would fail here just as a stray pixel in the margin would.
    EXPECT_EQ(other, 0);
    // Lower bounds only: they prove that both colours were drawn without tying the test to the
    // exact letter shapes.
    EXPECT_GT(text, 20);
    EXPECT_GT(red, 10);
    EXPECT_GT(background, text + red);
    gdi::SelectObject(dc, before);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(target);
    win32::DestroyWindow(bubble);
    FxHelpCall(morvith::FXHELP_DESTROY, server, 0);
}

TEST_F(FxHelpTest, ATextThatDoesNotFitIsDrawnCutAtTheTwentiethSize) {
    std::string words;
    // 5000 characters, far more than the largest bubble can hold.
    for (int i = 0; i < 1000; ++i) words += "word ";
    Write("FxHelp.RFH", HelpFile({{1, words}}));
    const intptr_t server = Create(nullptr, nullptr);
    ASSERT_EQ(Show(server, 10, 10, 1), 1);
    const win32::Hwnd bubble = Bubble();
    ASSERT_NE(bubble, 0u);
    // The first width tried is 50 and the twentieth is 1000, to which the two 3-pixel margins add
    // 6.
    EXPECT_EQ(Client(bubble).right, 1006);
    // The height limit is a third of that width, 1000 / 3 = 333, plus the margins. Being above 300
    // shows that the cut text fills the bubble nearly to the bottom.
    EXPECT_LE(Client(bubble).bottom, 333 + 6);
    EXPECT_GT(Client(bubble).bottom, 300);
    win32::DestroyWindow(bubble);
    FxHelpCall(morvith::FXHELP_DESTROY, server, 0);
}

TEST_F(FxHelpTest, TheWindowClassHasItsStyles) {
    win32::WndClassA record;
    ASSERT_TRUE(win32::GetClassInfoA(nullptr, morvith::kFxHelpWindowClass, &record));
    EXPECT_EQ(record.style, 0x243u);
    // Without a class cursor or background brush Windows neither sets a pointer shape nor fills
    // the window by itself; the bubble answers the erase message on its own, as the drawing test
    // shows.
    EXPECT_EQ(record.cursor, nullptr);
    EXPECT_EQ(record.background, 0u);
}

} // namespace
