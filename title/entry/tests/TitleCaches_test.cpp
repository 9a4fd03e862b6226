// The parsed-title and sequence-state caches: capacities, eviction in insertion order, replacement,
// clones handed out, the render key's bytes and the renders that share or make states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/entry/EntryStartUp.h"
#include "title/entry/TitleCaches.h"
#include "title/entry/TitleImplementation.h"
#include "title/entry/tests/FakeEnvironment.h"

namespace entry_tests {
namespace {

class TitleCaches : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFake();
        ASSERT_TRUE(CG::CreateCaches());
        ASSERT_EQ(CG_CreateEmptyTitle(&title_, 0, 4, 3, 1.0), 0);
    }
    void TearDown() override {
        title_->Release();
        CG::FreeCaches();
    }
    static std::string Text(int n) { return "envelope text " + std::to_string(n); }
    static void Store(int n, CG::Title* title) {
        const std::string text = Text(n);
        CG::CacheTitle(int32_t(text.size()), reinterpret_cast<const uint8_t*>(text.data()), title);
    }
    static CG::Title* Find(int n) {
        const std::string text = Text(n);
        return CG::FindCachedTitle(int32_t(text.size()), reinterpret_cast<const uint8_t*>(text.data()));
    }
    // Whether the text is cached (the clone handed out is released at once).
    static bool Cached(int n) {
        CG::Title* const found = Find(n);
        if (found != nullptr) found->Release();
        return found != nullptr;
    }
    void SetPreRoll(CG::Title* title, int32_t preRoll) {
        CG::MotionSettings motion;
        title->GetMotionSettings(&motion);
        motion.Pre_Roll = preRoll;
        title->SetMotionSettings(&motion);
    }

    CG::Title* title_ = nullptr;
};

TEST_F(TitleCaches, SeventeenTextsEvictTheFirstAndStoringItAgainEvictsTheSecond) {
    for (int n = 0; n < 17; ++n) Store(n, title_);
    EXPECT_EQ(CG::TitleCache()->Count(), 16u);
    EXPECT_FALSE(Cached(0));
    EXPECT_TRUE(Cached(1));
    EXPECT_TRUE(Cached(16));
    Store(0, title_);
    EXPECT_TRUE(Cached(0));
    EXPECT_FALSE(Cached(1));
    EXPECT_TRUE(Cached(2));
}

TEST_F(TitleCaches, ALookupDoesNotProtectFromEviction) {
    for (int n = 0; n < 16; ++n) Store(n, title_);
    EXPECT_TRUE(Cached(0));
    Store(16, title_);
    EXPECT_FALSE(Cached(0));
}

TEST_F(TitleCaches, RestoringMovesToTheFrontWithAFreshClone) {
    for (int n = 0; n < 16; ++n) Store(n, title_);
    SetPreRoll(title_, 33);
    Store(0, title_); // replaced and moved to the front: now the newest
    CG::Title* const found = Find(0);
    ASSERT_NE(found, nullptr);
    CG::MotionSettings motion;
    found->GetMotionSettings(&motion);
    EXPECT_EQ(motion.Pre_Roll, 33);
    // Changing what a lookup gave changes neither the cache nor later lookups.
    SetPreRoll(found, 1);
    found->Release();
    CG::Title* const again = Find(0);
    ASSERT_NE(again, nullptr);
    again->GetMotionSettings(&motion);
    EXPECT_EQ(motion.Pre_Roll, 33);
    again->Release();
    Store(16, title_); // evicts 1, the oldest now
    EXPECT_TRUE(Cached(0));
    EXPECT_FALSE(Cached(1));
}

TEST_F(TitleCaches, WithoutCachesNothingIsFoundOrKept) {
    CG::FreeCaches();
    Store(0, title_);
    EXPECT_FALSE(Cached(0));
    EXPECT_EQ(CG::FindCachedTitle(4, nullptr), nullptr);
    ASSERT_TRUE(CG::CreateCaches());
}

TEST_F(TitleCaches, RenderKeyIsTheHostBytesAndNineteenBytesOfTheMotion) {
    CG::MotionSettings motion;
    motion.Play_Forward = 1;
    motion.Start_on_Screen = 0;
    motion.End_off_Screen = 1;
    motion.Ease_In = 5;
    motion.Ease_Out = -6;
    const uint8_t host[3] = {0xA1, 0xA2, 0xA3};
    CG::ByteKeyCache::Key key;
    ASSERT_TRUE(CG::SequenceKey(3, host, 10, 100, motion, &key));
    const std::vector<uint8_t> want = {0xA1, 0xA2, 0xA3, 10, 0, 0, 0, 100,  0,    0,    0,
                                       1,    0,    1,    5,  0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(key, want);
    const std::vector<uint8_t> long45(45, 7), long46(46, 7);
    ASSERT_TRUE(CG::SequenceKey(45, long45.data(), 10, 100, motion, &key));
    EXPECT_EQ(key.size(), 64u);
    EXPECT_FALSE(CG::SequenceKey(46, long46.data(), 10, 100, motion, &key));
    EXPECT_FALSE(CG::SequenceKey(0, host, 10, 100, motion, &key));
    EXPECT_FALSE(CG::SequenceKey(3, nullptr, 10, 100, motion, &key));
}

class SequenceRenders : public TitleCaches {
protected:
    void SetUp() override {
        TitleCaches::SetUp();
        ASSERT_EQ(CG_CreateEmptyTitle(&crawl_, 2, 4, 3, 1.0), 0);
        SetPreRoll(crawl_, 2); // scaled by the time scale into the motion length and the frame
    }
    void TearDown() override {
        crawl_->Release();
        TitleCaches::TearDown();
    }
    int32_t Render(int32_t frame, int32_t duration, int32_t timeScale, const std::vector<uint8_t>& key) {
        return crawl_->Render(frame, duration, timeScale, 4, 3, 16, pixels_, int32_t(key.size()), key.data());
    }
    CG::Title* crawl_ = nullptr;
    uint8_t pixels_[48] = {};
};

TEST_F(SequenceRenders, FramesOfOneSequenceShareTheirState) {
    const std::vector<uint8_t> key(8, 1);
    for (int32_t frame = 0; frame < 5; ++frame) ASSERT_EQ(Render(frame, 60, 1, key), 0);
    EXPECT_EQ(Fake().sequences.size(), 1u);
    EXPECT_EQ(Fake().framesDrawn.size(), 5u);
}

TEST_F(SequenceRenders, AKeyOfFortySixBytesMakesTheStateAfreshEveryFrame) {
    const std::vector<uint8_t> key(46, 1);
    ASSERT_EQ(Render(0, 60, 1, key), 0);
    ASSERT_EQ(Render(1, 60, 1, key), 0);
    EXPECT_EQ(Fake().sequences.size(), 4u); // size and drawing, each frame
    EXPECT_EQ(CG::SequenceCache()->Count(), 0u);
}

TEST_F(SequenceRenders, OtherTimeScalesOrDurationsUseOtherStates) {
    const std::vector<uint8_t> key(8, 1);
    ASSERT_EQ(Render(0, 60, 1, key), 0);
    ASSERT_EQ(Render(0, 60, 2, key), 0);
    ASSERT_EQ(Render(0, 90, 1, key), 0);
    ASSERT_EQ(Fake().sequences.size(), 3u);
    // Two states are kept: the first was evicted and is made again; the last is shared.
    ASSERT_EQ(Render(0, 60, 1, key), 0);
    ASSERT_EQ(Render(0, 60, 1, key), 0);
    EXPECT_EQ(Fake().sequences.size(), 4u);
    EXPECT_EQ(CG::SequenceCache()->Count(), 2u);
}

} // namespace
} // namespace entry_tests
