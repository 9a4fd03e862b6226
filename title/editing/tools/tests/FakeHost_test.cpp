// The headless host fires what was registered with it, on the calling thread, and forgets what was
// unregistered; the interactive surface it stands for is counted like any render target.
#include "title/editing/tools/tests/FakeHost.h"

#include <gtest/gtest.h>

namespace tools_tests {
namespace {

// Four handlers append one line per call to a shared list of strings, and a single test drives the
// host through registration, input, removal, timers and reference counting, comparing the list
// with the expected order. The list lives on the test's stack and reaches the handlers as the
// untyped context given at registration, so it must outlive every firing. The host is reference
// counted and is given up through Release, with no delete.
struct Seen {
    std::vector<std::string> calls;
};

void OnPointer(Lumaret::InteractiveHost*, const Lumaret::PointerEvent* event, void* context) {
    static_cast<Seen*>(context)->calls.push_back("pointer " + std::to_string(int(event->x)));
}
void OnKey(Lumaret::InteractiveHost*, int32_t key, void* context) {
    static_cast<Seen*>(context)->calls.push_back("key " + std::to_string(key));
}
void OnText(const char16_t*, int32_t length, void* context) {
    static_cast<Seen*>(context)->calls.push_back("text " + std::to_string(length));
}
void OnTimer(Lumaret::HostTimers*, Lumaret::HostToken token, void* context) {
    static_cast<Seen*>(context)->calls.push_back("timer " + std::to_string(token));
}

TEST(FakeHost, FiresLiveHandlersOnlyAndAnswersItsScript) {
    auto* host = new FakeHost;
    Seen seen;
    Lumaret::HostToken press = host->RegisterPointerHandler(OnPointer, &seen, Lumaret::kPointerPress);
    Lumaret::HostToken filter = host->RegisterKeyFilter(OnKey, &seen);
    host->RegisterKeyDown(OnKey, Lumaret::kKeyTab, &seen);
    host->RegisterTextHandler(OnText, &seen);
    EXPECT_TRUE(host->Pointer(Lumaret::kPointerPress, 7, 0));
    EXPECT_FALSE(host->Pointer(Lumaret::kPointerDrag, 7, 0));
    EXPECT_TRUE(host->KeyDown(Lumaret::kKeyTab));
    EXPECT_TRUE(host->Type(u"ab"));
    host->UnregisterPointerHandler(press);
    host->UnregisterKeyHandler(filter);
    EXPECT_FALSE(host->Pointer(Lumaret::kPointerPress, 7, 0));
    EXPECT_TRUE(host->KeyDown(Lumaret::kKeyTab));
    // Tab logs key 9 twice while the filter and the key-down handler are both live, and once after
    // the filter is gone. The unheard drag and the press after unregistering leave no line.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"pointer 7", "key 9", "key 9", "text 2", "key 9"}));
    EXPECT_EQ(host->LiveRegistrations(), 2u);

    host->HoldKeys({Lumaret::kKeyShift});
    EXPECT_TRUE(host->IsKeyDown(16));
    EXPECT_FALSE(host->IsKeyDown(17));
    Lumaret::HitTestTransform scale;
    host->SetHitTestScale(2.0, 3.0);
    ASSERT_EQ(host->GetHitTestTransform(&scale), 0);
    EXPECT_EQ(scale.scaleX, 2.0);
    host->SetHitTestScale(5.0, 5.0, true);
    // The third argument makes the query fail, and a failed query leaves its output alone: scaleY
    // is still the 3.0 of the earlier answer, not 5.0.
    EXPECT_NE(host->GetHitTestTransform(&scale), 0);
    EXPECT_EQ(scale.scaleY, 3.0);

    Lumaret::HostToken once = host->StartOneShotTimer(OnTimer, &seen, 10);
    EXPECT_TRUE(host->FireTimer(once));
    EXPECT_FALSE(host->FireTimer(once));
    host->RefuseOneShotTimers(true);
    EXPECT_EQ(host->StartOneShotTimer(OnTimer, &seen, 10), 0);

    Lumaret::RenderTarget* surface = host;
    EXPECT_EQ(surface->AddRef(), 2);
    EXPECT_TRUE(surface->Release());
    EXPECT_FALSE(host->Release());
}

} // namespace
} // namespace tools_tests
