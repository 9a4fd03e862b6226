// Tests of the one-handler Apple event dispatch: which events reach the handler, the record it gets,
// attribute reads and descriptor data copies.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/AppleEvents.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Sends events through the one-handler dispatch, reads attributes by keyword and copies data out
// of a descriptor's block. Handler stores what it was given in g_calls and ObserveNote its texts
// in g_notes, and the tests compare these lists after the calls return. The installed handler and
// the stub observer outlive a test, so TearDown replaces both with null.
constexpr OSType kAevt = 0x61657674; // 'aevt'
constexpr OSType kEvcl = 0x6576636C; // 'evcl'
constexpr OSType kEvid = 0x65766964; // 'evid'
constexpr OSType kMiss = 0x6D697373; // 'miss'
constexpr OSType kAddr = 0x61646472; // 'addr'

// Holds copies, because the event and the reply are just borrowed for the length of the handler
// call. eventID comes from the record's field and readID from AEGetAttributePtr, so a test can
// check that both ways agree.
struct Call {
    OSType eventClass;
    uint32_t eventID;
    uint32_t readID;
    AppleEvent reply;
    intptr_t reference;
};
std::vector<Call> g_calls;

OSErr Handler(const AppleEvent* event, AppleEvent* reply, intptr_t reference) {
    uint32_t id = 0;
    EXPECT_EQ(AEGetAttributePtr(event, kEvid, 0, nullptr, &id, sizeof id, nullptr), 0);
    g_calls.push_back({event->eventClass, event->eventID, id, *reply, reference});
    return -1; // ignored
}

std::vector<std::string> g_notes;
// A null note becomes empty text, since a std::string must not be built from a null pointer.
void ObserveNote(const char* module, const char* call, const char* note) {
    g_notes.push_back(std::string(module) + "/" + call + "/" + (note != nullptr ? note : ""));
}

class AppleEventsTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        // A fatal failure inside StartMemory returns from that function alone; the macro makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        g_calls.clear();
    }
    void TearDown() override {
        EXPECT_EQ(AEInstallEventHandler(0, 0, nullptr, 0, 0), 0);
        elvast::toolbox::SetStubObserver(nullptr);
        ToolboxTest::TearDown();
    }
    static EventRecord Event(uint16_t what, uint32_t message) {
        EventRecord event{};
        event.what = what;
        event.message = message;
        return event;
    }
};

TEST_F(AppleEventsTest, OnlyHighLevelEventsReachTheInstalledHandler) {
    EventRecord mouse = Event(1, 77);
    EXPECT_EQ(AEProcessAppleEvent(&mouse), 0); // no handler yet, and not a high-level event
    EXPECT_EQ(AEInstallEventHandler(kAevt, 0x6F646F63, Handler, 7, 0), 0);
    EXPECT_EQ(AEProcessAppleEvent(&mouse), 0);
    EXPECT_TRUE(g_calls.empty());
    EventRecord high = Event(23, 77);
    // The result is 0 although Handler returned -1. The event sets no class, yet the handler sees
    // 'aevt', and the message 77 arrives as the event ID.
    EXPECT_EQ(AEProcessAppleEvent(&high), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].eventClass, kAevt);
    EXPECT_EQ(g_calls[0].eventID, 77u);
    EXPECT_EQ(g_calls[0].readID, 77u);
    EXPECT_EQ(g_calls[0].reference, 7);
    EXPECT_EQ(g_calls[0].reply.eventClass, 0u);
    EXPECT_EQ(g_calls[0].reply.eventID, 0u);
    // Installing again replaces handler and reference, whatever class and ID are given.
    EXPECT_EQ(AEInstallEventHandler(0, 0, Handler, 9, 0), 0);
    EXPECT_EQ(AEProcessAppleEvent(&high), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].reference, 9);
    // A null event is accepted even with a handler installed.
    EXPECT_EQ(AEProcessAppleEvent(nullptr), 0);
}

TEST_F(AppleEventsTest, AttributesByKeyword) {
    const AppleEvent event{kAevt, 0x12345678};
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(AEGetAttributePtr(&event, kEvcl, 0, nullptr, &value, 4, nullptr), 0);
    EXPECT_EQ(value, kAevt);
    EXPECT_EQ(AEGetAttributePtr(&event, kEvid, 0, nullptr, &value, 4, nullptr), 0);
    EXPECT_EQ(value, 0x12345678u);
    // A known value, to show that a failed read leaves the output alone.
    value = 5;
    EXPECT_EQ(AEGetAttributePtr(&event, kMiss, 0, nullptr, &value, 4, nullptr), -1701);
    EXPECT_EQ(value, 5u);
    elvast::toolbox::SetStubObserver(ObserveNote);
    // This keyword reports success but writes nothing: value stays 5, and the note to the observer
    // is the one sign of it.
    EXPECT_EQ(AEGetAttributePtr(&event, kAddr, 0, nullptr, &value, 4, nullptr), 0);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(g_notes,
              std::vector<std::string>{"AppleEvents/AEGetAttributePtr/Not processing all AppleEvent types."});
}

TEST_F(AppleEventsTest, DescriptorDataIsCopiedFromTheBlock) {
    Handle block = NewHandle(6);
    std::memcpy(*block, "abcdef", 6);
    const AEDesc descriptor{0x54455854, block}; // 'TEXT'
    // Seven x and a terminator, so the array stays a readable string after a partial copy: 4 bytes
    // give "abcdxxx", 6 give "abcdefx".
    char data[8] = "xxxxxxx";
    EXPECT_EQ(AEGetDescData(&descriptor, data, 0), -50);
    EXPECT_EQ(AEGetDescData(nullptr, data, 4), -50);
    EXPECT_EQ(AEGetDescData(&descriptor, nullptr, 4), -50);
    EXPECT_EQ(std::string(data), "xxxxxxx");
    EXPECT_EQ(AEGetDescData(&descriptor, data, 4), 0);
    EXPECT_EQ(std::string(data), "abcdxxx");
    // A size beyond the block copies only what it holds, never reading past it.
    EXPECT_EQ(AEGetDescData(&descriptor, data, 8), 0);
    EXPECT_EQ(std::string(data), "abcdefx");
    // A descriptor without a block succeeds, whereas a null descriptor pointer gives -50.
    const AEDesc empty{0x54455854, nullptr};
    EXPECT_EQ(AEGetDescData(&empty, data, 4), 0);
    DisposeHandle(block);
}

} // namespace
