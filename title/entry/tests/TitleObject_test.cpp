// Titles over the fake environment: creation, the motion record's bytes, size, copies, swaps,
// templates, the font and file passes, and the render path with its bottom-up copy, backward
// sequences, time scale and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ByteOrder.h"
#include "title/entry/EntryStartUp.h"
#include "title/entry/TitleCaches.h"
#include "title/entry/TitleImplementation.h"
#include "title/entry/Veskar.h"
#include "title/entry/tests/FakeEnvironment.h"

namespace entry_tests {
namespace {

class TitleObject : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFake();
        ASSERT_TRUE(CG::CreateCaches());
    }
    void TearDown() override {
        for (CG::Title* title : made_) title->Release();
        CG::FreeCaches();
        CG::SetRequiredFunctions(nullptr);
    }
    CG::Title* Make(int32_t kind, int32_t width = 4, int32_t height = 3, double aspect = 1.0) {
        CG::Title* title = nullptr;
        EXPECT_EQ(CG_CreateEmptyTitle(&title, kind, width, height, aspect), 0);
        if (title != nullptr) made_.push_back(title);
        return title;
    }
    static FakeLayout* LayoutOf(CG::Title* title) { return static_cast<FakeLayout*>(title->GetLayout()); }
    static CG::MotionSettings Motion(uint8_t forward, uint8_t start, int32_t pre, int32_t easeIn, uint8_t end,
                                     int32_t post, int32_t easeOut) {
        CG::MotionSettings m;
        m.Play_Forward = forward;
        m.Start_on_Screen = start;
        m.Pre_Roll = pre;
        m.Ease_In = easeIn;
        m.End_off_Screen = end;
        m.Post_Roll = post;
        m.Ease_Out = easeOut;
        return m;
    }

    std::vector<CG::Title*> made_;
};

TEST_F(TitleObject, CreatesEachKindAndRefusesOthers) {
    for (int32_t kind = 0; kind <= 2; ++kind) {
        CG::Title* const title = Make(kind, 320, 240, 0.9);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(LayoutOf(title)->kind, kind);
        EXPECT_EQ(LayoutOf(title)->width, 320);
        EXPECT_DOUBLE_EQ(LayoutOf(title)->aspect, 0.9);
        // The title holds the layout's only reference.
        EXPECT_EQ(title->GetLayout()->GetReferenceCount(), 1);
    }
    CG::Title* title = reinterpret_cast<CG::Title*>(&made_);
    EXPECT_EQ(CG_CreateEmptyTitle(&title, 3, 4, 3, 1.0), -30);
    EXPECT_EQ(title, nullptr);
    EXPECT_EQ(CG_CreateEmptyTitle(nullptr, 0, 4, 3, 1.0), -30);
    Fake().createAnswer = -1;
    title = reinterpret_cast<CG::Title*>(&made_);
    EXPECT_EQ(CG_CreateEmptyTitle(&title, 0, 4, 3, 1.0), -1);
    EXPECT_EQ(title, nullptr);
    EXPECT_EQ(CG_CreateTitleFromLayout(nullptr, LayoutOf(made_[0])), -30);
    EXPECT_EQ(CG_CreateTitleFromLayout(&title, nullptr), -30);
}

TEST_F(TitleObject, MotionRecordBytesHaveTheFieldsAtTheirOffsetsAndZeroPadding) {
    CG::Title* const title = Make(1);
    uint8_t bytes[24];
    std::memset(bytes, 0xAA, sizeof bytes);
    title->GetMotionSettings(reinterpret_cast<CG::MotionSettings*>(bytes));
    const uint8_t fresh[24] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, fresh, 24), 0);
    // A host record with stray padding: the title keeps its fields, its own padding stays 0.
    uint8_t host[24];
    std::memset(host, 0xEE, sizeof host);
    host[0] = 0;
    host[1] = 1;
    byteorder::PutLE32(host + 4, 7);
    byteorder::PutLE32(host + 8, 8);
    host[12] = 1;
    byteorder::PutLE32(host + 16, uint32_t(-9));
    byteorder::PutLE32(host + 20, 10);
    title->SetMotionSettings(reinterpret_cast<const CG::MotionSettings*>(host));
    title->GetMotionSettings(reinterpret_cast<CG::MotionSettings*>(bytes));
    const uint8_t want[24] = {0, 1, 0, 0, 7,    0,    0,    0,    8,  0, 0, 0,
                              1, 0, 0, 0, 0xF7, 0xFF, 0xFF, 0xFF, 10, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, want, 24), 0);
}

TEST_F(TitleObject, GetSizeFillsWhatIsGiven) {
    CG::Title* const title = Make(0, 720, 480);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(title->GetSize(&w, &h));
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 480);
    w = 0;
    EXPECT_FALSE(title->GetSize(&w, nullptr));
    EXPECT_EQ(w, 720);
    h = 0;
    EXPECT_FALSE(title->GetSize(nullptr, &h));
    EXPECT_EQ(h, 480);
}

TEST_F(TitleObject, CloneCopiesKindSizeContentAndMotion) {
    CG::Title* const title = Make(2, 352, 288, 1.25);
    LayoutOf(title)->content = 42;
    const CG::MotionSettings motion = Motion(0, 1, 2, 3, 1, 4, 5);
    title->SetMotionSettings(&motion);
    CG::Title* const clone = title->Clone();
    ASSERT_NE(clone, nullptr);
    made_.push_back(clone);
    EXPECT_EQ(LayoutOf(clone)->kind, 2);
    EXPECT_EQ(LayoutOf(clone)->width, 352);
    EXPECT_EQ(LayoutOf(clone)->height, 288);
    EXPECT_DOUBLE_EQ(LayoutOf(clone)->aspect, 1.25);
    EXPECT_EQ(LayoutOf(clone)->content, 42);
    CG::MotionSettings got;
    clone->GetMotionSettings(&got);
    EXPECT_EQ(std::memcmp(&got, &motion, sizeof got), 0);
    EXPECT_FALSE(title->CopyFrom(nullptr));
    Fake().copyAnswer = -1;
    EXPECT_EQ(title->Clone(), nullptr);
}

// A title of another library: Swap must refuse it.
class ForeignTitle final : public CG::Title,
                           public Lumaret::Implementation::ReferenceCount,
                           public Lumaret::Implementation::NotThreadSafe {
public:
    Lumaret::Layout* GetLayout() override { return nullptr; }
    int32_t Render(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*, int32_t,
                   const uint8_t*) override {
        return -1;
    }
    void GetMotionSettings(CG::MotionSettings*) override {}
    void SetMotionSettings(const CG::MotionSettings*) override {}
    bool GetSize(int32_t*, int32_t*) override { return false; }
    bool CopyFrom(Title*) override { return false; }
    Title* Clone() override { return nullptr; }
    bool Swap(Title*) override { return false; }
    bool ApplyTemplate(Title*, bool, bool) override { return false; }
    bool RunFontPasses() override { return false; }
    int32_t GetSerializedSize(uint32_t*) override { return 1; }
    int32_t SerializeAndCache(int32_t, uint8_t*) override { return 1; }
};

// An engine that runs out of memory under any entry of a title: the entry answers its failure value and
// the title works again afterwards (the font passes can run again).
TEST_F(TitleObject, EveryEntryAnswersWhenTheEngineRunsOutOfMemory) {
    CG::Title* const still = Make(0, 8, 6);
    CG::Title* const roll = Make(1, 8, 6);
    const uint8_t key[4] = {1, 2, 3, 4};
    std::vector<uint8_t> frame(8 * 6 * 4, 0xAB);
    Fake().outOfMemory = true;
    EXPECT_EQ(still->Render(0, 10, 1, 8, 6, 32, frame.data(), 0, nullptr), -10);
    EXPECT_EQ(roll->Render(0, 10, 1, 8, 6, 32, frame.data(), 4, key), -10);
    EXPECT_EQ(frame, std::vector<uint8_t>(8 * 6 * 4, 0xAB));
    uint32_t size = 0;
    EXPECT_EQ(still->GetSerializedSize(&size), 1);
    std::vector<uint8_t> envelope(4096, 0);
    EXPECT_EQ(still->SerializeAndCache(int32_t(envelope.size()), envelope.data()), 1);
    EXPECT_EQ(still->Clone(), nullptr);
    EXPECT_FALSE(still->CopyFrom(roll));
    EXPECT_FALSE(still->RunFontPasses());
    EXPECT_FALSE(roll->ApplyTemplate(still, false, false));
    Fake().outOfMemory = false;
    Fake().fileNames = {u"a.png"};
    EXPECT_FALSE(still->RunFontPasses());
    EXPECT_EQ(Fake().fileAnswers, -1); // the passes ran: no host table
    EXPECT_EQ(still->Render(0, 10, 1, 8, 6, 32, frame.data(), 0, nullptr), 0);
    EXPECT_EQ(roll->Render(0, 10, 1, 8, 6, 32, frame.data(), 4, key), 0);
    EXPECT_EQ(still->GetSerializedSize(&size), 0);
}

TEST_F(TitleObject, SwapExchangesWithItsOwnKindOnly) {
    CG::Title* const a = Make(0, 10, 10);
    CG::Title* const b = Make(1, 20, 20);
    Lumaret::Layout* const layoutA = a->GetLayout();
    Lumaret::Layout* const layoutB = b->GetLayout();
    const CG::MotionSettings motion = Motion(0, 1, 5, 0, 0, 0, 0);
    b->SetMotionSettings(&motion);
    ForeignTitle foreign;
    EXPECT_FALSE(a->Swap(&foreign));
    EXPECT_EQ(a->GetLayout(), layoutA);
    EXPECT_TRUE(a->Swap(b));
    EXPECT_EQ(a->GetLayout(), layoutB);
    EXPECT_EQ(b->GetLayout(), layoutA);
    CG::MotionSettings got;
    a->GetMotionSettings(&got);
    EXPECT_EQ(got.Pre_Roll, 5);
    b->GetMotionSettings(&got);
    EXPECT_EQ(got.Play_Forward, 1);
    EXPECT_EQ(layoutA->GetReferenceCount(), 1);
    EXPECT_EQ(layoutB->GetReferenceCount(), 1);
}

TEST_F(TitleObject, EffectivePixelAspectOfTheFrameSizes) {
    struct Row {
        int32_t width, height;
        double aspect, want;
    };
    const Row rows[] = {
        {720, 480, 1.0, 0.8889}, {720, 486, 1.0, 0.9},     {720, 576, 1.0, 1.0667},
        {640, 480, 1.0, 1.0},    {720, 480, 1.2, 1 / 1.2}, {720, 576, 1.000005, 1.0667},
        {720, 576, 0.5, 2.0},    {1920, 1080, 1.0, 1.0},
    };
    for (const Row& row : rows) {
        FakeLayout* const layout = MakeFakeLayout(0, row.width, row.height, row.aspect);
        EXPECT_NEAR(CG::EffectivePixelAspect(layout), row.want, 5e-5) << row.width << "x" << row.height;
        layout->Release();
    }
    EXPECT_EQ(CG::EffectivePixelAspect(nullptr), 1.0);
}

TEST_F(TitleObject, TemplateFittedToAWiderTitleGetsSideMarginsOnly) {
    CG::Title* const title = Make(0, 720, 480, 1.0);
    CG::Title* const wide = Make(0, 720, 480, 16.0 / 9.0);
    LayoutOf(wide)->content = 9;
    const CG::MotionSettings motion = Motion(0, 0, 4, 0, 0, 0, 0);
    wide->SetMotionSettings(&motion);
    EXPECT_TRUE(title->ApplyTemplate(wide, true, true));
    // Q = 720 × 480 at pixel aspect 9/16, R = 720 × 480 at screen aspect 1: each side
    // (480 × 720 / 480 − 720 × 0.5625) × 0.5 / 0.5625 = 280.
    ASSERT_EQ(Fake().margins.size(), 1u);
    EXPECT_NEAR(Fake().margins[0].left, 280.0, 1e-9);
    EXPECT_NEAR(Fake().margins[0].right, 280.0, 1e-9);
    EXPECT_EQ(Fake().margins[0].top, 0.0);
    EXPECT_EQ(Fake().margins[0].bottom, 0.0);
    EXPECT_EQ(Fake().margins[0].flags, 1u);
    EXPECT_EQ(Fake().updates, 1);
    EXPECT_EQ(Fake().keptSizeCopies, 1);
    EXPECT_EQ(LayoutOf(title)->content, 9);
    CG::MotionSettings got;
    title->GetMotionSettings(&got);
    EXPECT_EQ(got.Pre_Roll, 4);
    // The template itself is untouched (a clone was fitted).
    EXPECT_TRUE(LayoutOf(wide)->extended.empty());
}

TEST_F(TitleObject, TemplateFittedToANarrowerTitleGetsBandsAndAFailedUpdateStopsTheCopy) {
    CG::Title* const title = Make(0, 720, 480, 1.5);
    CG::Title* const narrow = Make(0, 640, 480, 1.0);
    EXPECT_TRUE(title->ApplyTemplate(narrow, false, true));
    // R shows 480 × 480 (1.0), Q 640 × 480 (1.333): R is narrower, bands (480 × 640 / 480 − 480) × 0.5.
    ASSERT_EQ(Fake().margins.size(), 1u);
    EXPECT_EQ(Fake().margins[0].left, 0.0);
    EXPECT_EQ(Fake().margins[0].right, 0.0);
    EXPECT_NEAR(Fake().margins[0].top, 80.0, 1e-9);
    EXPECT_NEAR(Fake().margins[0].bottom, 80.0, 1e-9);
    EXPECT_EQ(Fake().updates, 0);
    Fake().updateAnswer = -1;
    EXPECT_FALSE(title->ApplyTemplate(narrow, true, false));
    EXPECT_EQ(Fake().keptSizeCopies, 1); // only the first call copied
    EXPECT_FALSE(title->ApplyTemplate(nullptr, true, true));
}

// A host whose font answer runs the passes again from inside (the re-entry must be refused).
class ReenteringHost final : public CG::RequiredFunctions {
public:
    uint8_t GetImageInfo(const char*, int32_t*, int32_t*) override { return 1; }
    uint8_t ReadImage(const char*, uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        return 1;
    }
    int32_t ResolveFileReference(const char16_t*, char16_t*, int32_t capacity, uint8_t* changed) override {
        ++fileCalls;
        if (capacity == 0) return 0; // keep the name
        *changed = 1;
        return 0;
    }
    int32_t ResolveFontName(const char16_t*, char16_t* buffer, int32_t capacity, uint8_t* changed) override {
        if (capacity == 0) {
            inner = title->RunFontPasses();
            return 6;
        }
        std::memcpy(buffer, u"Arial", 12);
        *changed = 1;
        return 6;
    }
    CG::Title* title = nullptr;
    bool inner = true;
    int fileCalls = 0;
};

TEST_F(TitleObject, HostTableHoldsItsTwoInterfacePointersInOrder) {
    ReenteringHost host;
    const auto* const table = reinterpret_cast<const uint8_t*>(&host);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(static_cast<CG::HostImageAccess*>(&host)), table);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(static_cast<CG::HostNameResolver*>(&host)),
              table + sizeof(void*));
}

TEST_F(TitleObject, FontPassesReportTheHostsChangesAndRefuseReentry) {
    CG::Title* const title = Make(0);
    Fake().fileNames = {u"logo.png"};
    Fake().fontNames = {u"Helvetica"};
    EXPECT_FALSE(title->RunFontPasses()); // no host table: the callbacks answer -1
    EXPECT_EQ(Fake().fileAnswers, -1);
    ReenteringHost host;
    host.title = title;
    CG::SetRequiredFunctions(&host);
    EXPECT_TRUE(title->RunFontPasses());
    EXPECT_FALSE(host.inner);
    EXPECT_EQ(host.fileCalls, 1);
    EXPECT_EQ(Fake().fontAnswers, 6);
    // Free again after the passes.
    Fake().fontNames.clear();
    Fake().fileNames.clear();
    EXPECT_FALSE(title->RunFontPasses());
}

// A host whose file answer holds the passes until another thread has tried to run them.
class HoldingHost final : public CG::RequiredFunctions {
public:
    uint8_t GetImageInfo(const char*, int32_t*, int32_t*) override { return 1; }
    uint8_t ReadImage(const char*, uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        return 1;
    }
    int32_t ResolveFileReference(const char16_t*, char16_t*, int32_t, uint8_t* changed) override {
        std::unique_lock<std::mutex> hold(lock);
        inside = true;
        wake.notify_all();
        wake.wait(hold, [this] { return otherDone; });
        *changed = 1;
        return 0;
    }
    int32_t ResolveFontName(const char16_t*, char16_t*, int32_t, uint8_t*) override { return 0; }
    std::mutex lock;
    std::condition_variable wake;
    bool inside = false, otherDone = false;
};

TEST_F(TitleObject, FontPassesOnAnotherThreadMeanwhileAnswerFalse) {
    CG::Title* const first = Make(0);
    CG::Title* const second = Make(0);
    Fake().fileNames = {u"logo.png"};
    HoldingHost host;
    CG::SetRequiredFunctions(&host);
    bool firstAnswer = false;
    std::thread running([&] { firstAnswer = first->RunFontPasses(); });
    bool secondAnswer = true;
    {
        std::unique_lock<std::mutex> hold(host.lock);
        host.wake.wait(hold, [&] { return host.inside; });
    }
    secondAnswer = second->RunFontPasses();
    {
        const std::lock_guard<std::mutex> hold(host.lock);
        host.otherDone = true;
    }
    host.wake.notify_all();
    running.join();
    EXPECT_FALSE(secondAnswer);
    EXPECT_TRUE(firstAnswer);
}

// A host frame filled with a pattern, to see what a render writes.
struct HostFrame {
    HostFrame(int32_t w, int32_t h, int32_t pad = 0)
        : width(w), height(h), rowBytes(w * 4 + pad), pixels(size_t(rowBytes) * size_t(h), 0xAB) {}
    uint32_t At(int32_t x, int32_t y) const {
        return byteorder::GetLE32(pixels.data() + y * rowBytes + x * 4);
    }
    bool Untouched() const {
        for (const uint8_t b : pixels)
            if (b != 0xAB) return false;
        return true;
    }
    int32_t width, height, rowBytes;
    std::vector<uint8_t> pixels;
};

constexpr uint32_t kRed = 0xFFFF0000; // B 0, G 0, R 255, A 255 as a little-endian word

TEST_F(TitleObject, StillRendersBottomUpIntoTheHostRows) {
    CG::Title* const title = Make(0, 5, 3);
    HostFrame frame(5, 3, 12);
    ASSERT_EQ(title->Render(0, 30, 1, 5, 3, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(Fake().stillsDrawn, 1);
    // The layer's top-left marker is in the host's last row; the rest is transparent black.
    EXPECT_EQ(frame.At(0, 2), kRed);
    EXPECT_EQ(frame.At(0, 0), 0u);
    EXPECT_EQ(frame.At(4, 2), 0u);
    // The row padding is the host's: never written.
    EXPECT_EQ(frame.pixels[size_t(frame.rowBytes) - 1], 0xAB);
}

TEST_F(TitleObject, StillIsResampledToAnotherHostSize) {
    CG::Title* const title = Make(0, 4, 4);
    HostFrame frame(16, 8);
    ASSERT_EQ(title->Render(0, 30, 1, 16, 8, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    // The marker pixel covers the top-left quarter by quarter of the host frame's last rows.
    const uint32_t corner = frame.At(0, 7);
    EXPECT_GE((corner >> 16) & 0xFF, 128u);
    EXPECT_EQ(corner & 0xFF, 0u);
    EXPECT_EQ(frame.At(15, 0), 0u);
}

TEST_F(TitleObject, RefusedRendersWriteNothing) {
    CG::Title* const crawl = Make(2);
    HostFrame frame(4, 3);
    Fake().refuseSequences = true;
    EXPECT_EQ(crawl->Render(0, 30, 1, 4, 3, frame.rowBytes, frame.pixels.data(), 0, nullptr), -10);
    Fake().refuseSequences = false;
    // Pre-roll and post-roll beyond the duration: a motion length of 0.
    const CG::MotionSettings longRolls = Motion(1, 0, 20, 0, 0, 20, 0);
    crawl->SetMotionSettings(&longRolls);
    EXPECT_EQ(crawl->Render(0, 30, 1, 4, 3, frame.rowBytes, frame.pixels.data(), 0, nullptr), -10);
    // Frame counts that overflow 32 bits when scaled saturate: the motion length is 0 too.
    const CG::MotionSettings huge = Motion(1, 0, 2000000000, 0, 0, 0, 0);
    crawl->SetMotionSettings(&huge);
    EXPECT_EQ(crawl->Render(0, 30, 2, 4, 3, frame.rowBytes, frame.pixels.data(), 0, nullptr), -10);
    EXPECT_TRUE(Fake().framesDrawn.empty());
    // A layout of no known kind, a host frame without size, no pixels.
    CG::Title* const still = Make(0);
    LayoutOf(still)->kind = 7;
    EXPECT_EQ(still->Render(0, 30, 1, 4, 3, frame.rowBytes, frame.pixels.data(), 0, nullptr), -50);
    LayoutOf(still)->kind = 0;
    EXPECT_EQ(still->Render(0, 30, 1, 0, 3, frame.rowBytes, frame.pixels.data(), 0, nullptr), -10);
    EXPECT_EQ(still->Render(0, 30, 1, 4, 3, frame.rowBytes, nullptr, 0, nullptr), -30);
    EXPECT_TRUE(frame.Untouched());
}

// A host stride shorter than a row's width × 4 bytes, either way up, would lay the host's rows over one
// another: the render is refused as a bad argument, draws nothing and writes nothing. (The negative
// strides start at the buffer's last row, so that what a render would write stays inside it.)
TEST_F(TitleObject, AStrideShorterThanARowIsRefusedAndNothingIsWritten) {
    CG::Title* const title = Make(0, 4, 3);
    struct Case {
        int32_t rowBytes;
        int32_t startRow;
    };
    for (const Case c : {Case{15, 0}, Case{1, 0}, Case{0, 0}, Case{-15, 2}, Case{-4, 2}}) {
        SCOPED_TRACE(c.rowBytes);
        HostFrame frame(4, 3);
        uint8_t* const start = frame.pixels.data() + size_t(c.startRow) * size_t(frame.rowBytes);
        EXPECT_EQ(title->Render(0, 30, 1, 4, 3, c.rowBytes, start, 0, nullptr), -30);
        EXPECT_TRUE(frame.Untouched());
    }
    EXPECT_EQ(Fake().stillsDrawn, 0);
    // The row's own length is enough; a frame stored top row first is walked up from its last row.
    HostFrame frame(4, 3);
    EXPECT_EQ(title->Render(0, 30, 1, 4, 3, 16, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(frame.At(0, 2), kRed);
    HostFrame upward(4, 3);
    EXPECT_EQ(title->Render(0, 30, 1, 4, 3, -16, upward.pixels.data() + 2 * 16, 0, nullptr), 0);
    EXPECT_EQ(upward.At(0, 0), kRed);
    EXPECT_EQ(upward.At(0, 2), 0u);
}

// Without a usable key, a title over a layout that reports its writes keeps its render state from frame
// to frame, and makes it again when the layout was written to or the motion changed.
TEST_F(TitleObject, ARollWithoutAKeyKeepsItsStateWhileTheLayoutIsUnchanged) {
    auto* const layout = new WriteCountedFakeLayout(1, 8, 6, 1.0);
    CG::Title* roll = nullptr;
    ASSERT_EQ(CG_CreateTitleFromLayout(&roll, layout), 0);
    layout->Release();
    made_.push_back(roll);
    HostFrame frame(8, 6);
    const std::vector<uint8_t> tooLong(46, 1);
    for (int32_t at = 0; at < 5; ++at)
        ASSERT_EQ(roll->Render(at, 60, 1, 8, 6, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    ASSERT_EQ(roll->Render(5, 60, 1, 8, 6, frame.rowBytes, frame.pixels.data(), 46, tooLong.data()), 0);
    EXPECT_EQ(Fake().sequences.size(), 1u);
    EXPECT_EQ(Fake().framesDrawn, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    ++layout->writes; // an edit
    ASSERT_EQ(roll->Render(6, 60, 1, 8, 6, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(Fake().sequences.size(), 2u);
    CG::Title* const other = Make(1, 8, 6);
    ASSERT_TRUE(roll->CopyFrom(other)); // the factory's copy writes the layout
    ASSERT_EQ(roll->Render(7, 60, 1, 8, 6, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(Fake().sequences.size(), 3u);
    const CG::MotionSettings motion = Motion(1, 0, 2, 0, 0, 0, 0);
    roll->SetMotionSettings(&motion);
    ASSERT_EQ(roll->Render(8, 60, 1, 8, 6, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    ASSERT_EQ(roll->Render(8, 90, 1, 8, 6, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(Fake().sequences.size(), 5u);
    // A layout that cannot report its writes: a state each time it is asked, as before.
    ASSERT_EQ(other->Render(0, 60, 1, 8, 6, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(Fake().sequences.size(), 7u);
}

// With a host key, the state kept under it follows the title's content: a title rendered again takes
// it, and so does a clone of it, but another title under the same key, the same title after a write to
// its layout, and after CopyFrom, Swap and ApplyTemplate each make their own.
TEST_F(TitleObject, AKeyedStateServesTheContentItWasMadeFor) {
    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    HostFrame frame(8, 6);
    auto render = [&](CG::Title* title) {
        return title->Render(0, 60, 1, 8, 6, frame.rowBytes, frame.pixels.data(), 8, key);
    };
    auto* const layout = new WriteCountedFakeLayout(1, 8, 6, 1.0);
    CG::Title* roll = nullptr;
    ASSERT_EQ(CG_CreateTitleFromLayout(&roll, layout), 0);
    made_.push_back(roll);
    CG::Title* other = Make(1, 8, 6);
    CG::Title* const third = Make(1, 8, 6);
    CG::Title* clone = nullptr;
    struct Step {
        const char* name;
        std::function<void()> change;
        CG::Title** drawn; // the title rendered after the change
        size_t made;       // the states its render makes
    };
    const Step steps[] = {
        {"the first render", [] {}, &roll, 1},
        {"the same title again", [] {}, &roll, 0},
        {"a clone of it", [&] { clone = roll->Clone(); }, &clone, 0},
        {"another title", [] {}, &other, 1},
        {"an edit of the layout", [&] { ++layout->writes; }, &roll, 1},
        {"a copy over it", [&] { ASSERT_TRUE(roll->CopyFrom(other)); }, &roll, 1},
        {"a swap", [&] { ASSERT_TRUE(roll->Swap(third)); }, &roll, 1},
        {"a template", [&] { ASSERT_TRUE(roll->ApplyTemplate(other, false, false)); }, &roll, 1},
    };
    for (const Step& step : steps) {
        step.change();
        const size_t before = Fake().sequences.size();
        ASSERT_NE(*step.drawn, nullptr) << step.name;
        ASSERT_EQ(render(*step.drawn), 0) << step.name;
        EXPECT_EQ(Fake().sequences.size() - before, step.made) << step.name;
    }
    if (clone != nullptr) clone->Release();
    layout->Release();
}

TEST_F(TitleObject, SequencesDrawTheirFrameAfterThePreRollScaledByTheTimeScale) {
    CG::Title* const crawl = Make(2);
    const CG::MotionSettings motion = Motion(1, 1, 5, 3, 0, 10, 7);
    crawl->SetMotionSettings(&motion);
    Fake().stateWidth = 8;
    Fake().stateHeight = 6;
    HostFrame frame(8, 6);
    ASSERT_EQ(crawl->Render(30, 100, 2, 8, 6, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    // Without a key nothing is cached: the size and the drawing each make the state.
    ASSERT_EQ(Fake().sequences.size(), 2u);
    const SequenceRequest& made = Fake().sequences[1];
    EXPECT_EQ(made.kind, 2);
    EXPECT_EQ(made.fieldMode, 10);
    EXPECT_EQ(made.frameCount, 100u - 10u - 20u);
    EXPECT_EQ(made.easeIn, 6.0);
    EXPECT_EQ(made.easeOut, 14.0);
    EXPECT_FALSE(made.blankStart); // it starts on screen
    EXPECT_FALSE(made.blankEnd);
    ASSERT_EQ(Fake().framesDrawn.size(), 1u);
    EXPECT_EQ(Fake().framesDrawn[0], 20u);
    // Drawn at the state's size and copied into the host frame, bottom-up.
    EXPECT_EQ(frame.At(0, 5), kRed);
    EXPECT_EQ(frame.At(0, 0), 0u);
    // Frames of the pre-roll show the motion's first frame.
    ASSERT_EQ(crawl->Render(3, 100, 2, 8, 6, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(Fake().framesDrawn.back(), 0u);
}

TEST_F(TitleObject, BackwardCrawlRunsFromTheEndAndBackwardRollOnlyExchangesItsEnds) {
    const CG::MotionSettings backward = Motion(0, 1, 0, 3, 0, 0, 7);
    CG::Title* const crawl = Make(2);
    crawl->SetMotionSettings(&backward);
    HostFrame frame(4, 3);
    ASSERT_EQ(crawl->Render(10, 100, 1, 4, 3, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(Fake().framesDrawn.back(), 90u);
    CG::Title* const roll = Make(1);
    roll->SetMotionSettings(&backward);
    ASSERT_EQ(roll->Render(10, 100, 1, 4, 3, frame.rowBytes, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(Fake().framesDrawn.back(), 10u);
    const SequenceRequest& made = Fake().sequences.back();
    EXPECT_EQ(made.kind, 1);
    EXPECT_EQ(made.easeIn, 7.0);
    EXPECT_EQ(made.easeOut, 3.0);
    EXPECT_TRUE(made.blankStart); // the exchanged start is not on screen
    EXPECT_TRUE(made.blankEnd);   // the exchanged end is off screen
    CG::MotionSettings kept;
    roll->GetMotionSettings(&kept);
    EXPECT_EQ(std::memcmp(&kept, &backward, sizeof kept), 0);
}

} // namespace
} // namespace entry_tests
