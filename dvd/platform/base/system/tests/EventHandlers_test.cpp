// Tests of the event handler registry: registration life cycle, registry destruction, the global registry.
#include "dvd/platform/base/system/EventHandlers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A handler that is registered only when a test says so.
class PlainHandler : public PIEventHandler {
public:
    PlainHandler() = default;
    explicit PlainHandler(const char* name) { name_ = name; }
    void HandleEvent(int32_t, int32_t) override {}
};

// A handler that registers itself with the global registry when built, as the engine's handlers do.
class SelfRegisteringHandler : public PIEventHandler {
public:
    SelfRegisteringHandler() { Register(nullptr); }
    void HandleEvent(int32_t, int32_t) override {}
};

// --- registration on a registry of the test's own ---

TEST(EventHandlersTest, RegisteringTwiceLeavesOneEntry) {
    PIEventRegistry registry;
    PlainHandler handler("preview");
    handler.Register(&registry);
    handler.Register(&registry);
    EXPECT_EQ(registry.Count(), 1u);
    EXPECT_TRUE(registry.Contains(&handler));
    EXPECT_EQ(handler.Registry(), &registry);
    handler.Unregister();
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_EQ(handler.Registry(), nullptr);
}

TEST(EventHandlersTest, UnregisteringAHandlerThatWasNeverRegisteredChangesNothing) {
    PIEventRegistry registry;
    PlainHandler registered;
    registered.Register(&registry);
    {
        PlainHandler stranger;
        stranger.Unregister();
        EXPECT_EQ(stranger.Registry(), nullptr);
        registry.Remove(&stranger);
    } // its destructor unregisters again
    EXPECT_EQ(registry.Count(), 1u);
    EXPECT_TRUE(registry.Contains(&registered));
}

TEST(EventHandlersTest, DestroyingAHandlerRemovesItsEntry) {
    PIEventRegistry registry;
    PlainHandler kept;
    kept.Register(&registry);
    {
        PlainHandler gone;
        gone.Register(&registry);
        EXPECT_EQ(registry.Count(), 2u);
    }
    EXPECT_EQ(registry.Count(), 1u);
    EXPECT_TRUE(registry.Contains(&kept));
}

TEST(EventHandlersTest, RegisteringWithAnotherRegistryLeavesTheFirst) {
    PIEventRegistry first, second;
    PlainHandler handler;
    handler.Register(&first);
    handler.Register(&second);
    EXPECT_FALSE(first.Contains(&handler));
    EXPECT_TRUE(second.Contains(&handler));
    EXPECT_EQ(handler.Registry(), &second);
}

TEST(EventHandlersTest, DestroyedRegistryLeavesEveryHandlerUnregistered) {
    PlainHandler a("a"), b("b");
    {
        PIEventRegistry registry;
        a.Register(&registry);
        b.Register(&registry);
        ASSERT_EQ(registry.Count(), 2u);
    } // the destructor unregisters both under its own lock without locking twice
    EXPECT_EQ(a.Registry(), nullptr);
    EXPECT_EQ(b.Registry(), nullptr);
    a.Unregister(); // touches no freed registry
}

TEST(EventHandlersTest, DestroyedRegistryDropsAHandlerAddedWithoutRegister) {
    PlainHandler handler;
    {
        PIEventRegistry registry;
        registry.Add(&handler); // the handler does not remember this registry
        registry.Add(nullptr);
        ASSERT_EQ(registry.Count(), 1u);
    } // must not loop forever on the entry Unregister cannot erase
    EXPECT_EQ(handler.Registry(), nullptr);
}

TEST(EventHandlersTest, RegistrationsFromManyThreadsKeepTheMapWhole) {
    constexpr int kThreads = 4, kHandlers = 16, kRounds = 20;
    PIEventRegistry registry;
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<PlainHandler>> kept(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&registry, &kept, t] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<PlainHandler> handlers(kHandlers);
                for (auto& handler : handlers) handler.Register(&registry);
            } // each round's handlers unregister as they go
            kept[t] = std::make_unique<PlainHandler>();
            kept[t]->Register(&registry);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(registry.Count(), static_cast<std::size_t>(kThreads));
    for (const auto& handler : kept) EXPECT_TRUE(registry.Contains(handler.get()));
}

// --- the global registry ---

TEST(EventHandlersTest, NullRegistryMeansTheGlobalOne) {
    PIEventRegistry* global = nullptr;
    {
        SelfRegisteringHandler handler;
        global = PIEventRegistry::Global();
        ASSERT_NE(global, nullptr);
        EXPECT_EQ(handler.Registry(), global);
        EXPECT_TRUE(global->Contains(&handler));
        EXPECT_EQ(EnsureRegistry(), global);
    }
    EXPECT_EQ(PIEventRegistry::Global(), global);
}

// The checks below need a process in which no global registry has been made yet, and one that
// really exits; each runs in a fresh child process of its own and reports through its exit code.
class EventHandlersDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

constexpr int kAlreadyMade = 2, kWrongRegistry = 3, kWrongCount = 4, kStillRegistered = 5;

SelfRegisteringHandler* gExitHandlers[2] = {};

// Runs after the global registry's own exit hook, since it was registered before the registry existed.
void CheckAfterRegistryExit() {
    int status = 0;
    if (PIEventRegistry::Global() != nullptr) status = kStillRegistered;
    for (SelfRegisteringHandler* handler : gExitHandlers) {
        if (handler->Registry() != nullptr) status = kStillRegistered;
        delete handler; // finds no registry and unregisters nothing
    }
    std::_Exit(status);
}

void RegisterTwoThenExit() {
    if (PIEventRegistry::Global() != nullptr) std::_Exit(kAlreadyMade);
    std::atexit(CheckAfterRegistryExit);
    gExitHandlers[0] = new SelfRegisteringHandler;
    gExitHandlers[1] = new SelfRegisteringHandler;
    if (PIEventRegistry::Global()->Count() != 2) std::_Exit(kWrongCount);
    std::exit(0);
}

TEST_F(EventHandlersDeathTest, ProcessExitUnregistersEveryHandlerStillRegistered) {
    EXPECT_EXIT(RegisterTwoThenExit(), ::testing::ExitedWithCode(0), "");
}

void RegisterFirstFromManyThreads() {
    constexpr int kThreads = 8;
    if (PIEventRegistry::Global() != nullptr) std::_Exit(kAlreadyMade);
    std::vector<std::unique_ptr<SelfRegisteringHandler>> handlers(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&handlers, &go, i] {
            while (!go.load()) std::this_thread::yield();
            handlers[i] = std::make_unique<SelfRegisteringHandler>();
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    PIEventRegistry* global = PIEventRegistry::Global();
    for (const auto& handler : handlers)
        if (handler->Registry() != global) std::_Exit(kWrongRegistry);
    if (global->Count() != static_cast<std::size_t>(kThreads)) std::_Exit(kWrongCount);
    handlers.clear();
    if (global->Count() != 0) std::_Exit(kWrongCount);
    std::exit(0);
}

TEST_F(EventHandlersDeathTest, ConcurrentFirstRegistrationsMakeOneRegistry) {
    EXPECT_EXIT(RegisterFirstFromManyThreads(), ::testing::ExitedWithCode(0), "");
}

} // namespace
