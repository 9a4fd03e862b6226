// The motion-menu compositor: menu length and attempt accounting at their bounds, inputs fitted to
// the menu, the reader chosen per source, and frame production over inputs that the test feeds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/tests/MenuTestSupport.h"
#include "dvd/transcode/motionmenu/MotionMenuCompositor.h"
#include "dvd/transcode/motionmenu/MotionMenuInputReader.h"
#include "dvd/transcode/pipes/QTFrameReader.h"
#include "dvd/transcode/tests/PipesTestSupport.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

using MotionMenu::MotionInput;
using MotionMenu::MotionMenuCompositor;

namespace {

// An input whose frames the test queues: solid 32-bit pictures of the target size.
class FedInput : public TesmarPipes::FrameReaderFilterSyncBase {
public:
    FedInput(double sourceEnd) {
        end = sourceEnd;
        selectedEnd = sourceEnd;
        path = "fed";
    }
    ~FedInput() override {
        for (WinPIPixmap* picture : frames) delete picture;
    }
    int64_t Process(OpenTickler, int64_t) override { return 0; }
    void Open(const FileSpec&) override {}
    void Load() override {}
    void Close() override { ++closes; }
    void Pump() override { ++pumps; }
    void Start() override { ++starts; }
    void Stop() override { SetStopped(true); }
    WinPIPixmap* GetNextFrame() override {
        WinPIPixmap* picture = frames.back();
        frames.pop_back();
        return picture;
    }
    int32_t FramesReady() override { return int32_t(frames.size()); }
    void Feed(uint8_t value) {
        auto* picture = new WinGDIPIPixmap(16, 8, 32, nullptr, false);
        PixLock held(picture);
        for (int32_t r = 0; r < 8; ++r)
            std::fill(picture->GetRowPointer(uint16_t(r)), picture->GetRowPointer(uint16_t(r)) + 64, value);
        frames.push_front(picture);
    }

    std::list<WinPIPixmap*> frames;
    int pumps = 0;
    int starts = 0;
    int closes = 0;

protected:
    bool MoreToDeliver() override { return false; }
    int64_t DeliveryPosition() override { return 0; }
};

FedInput* AddFed(MotionMenuCompositor& compositor, const std::string& name, double sourceEnd, double start,
                 double itemEnd) {
    auto* input = new FedInput(sourceEnd);
    MotionInput entry;
    entry.input.reset(input);
    entry.item.name = name;
    entry.item.start = start;
    entry.item.end = itemEnd;
    compositor.inputs.push_back(std::move(entry));
    return input;
}

TEST(MotionMenuCompositorRules, MenuLengthRoundsAHalfDown) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double rows[][2] = {{10.6, 11.0}, {10.5, 10.0}, {10.4, 10.0}, {10.0, 10.0}, {0.6, 1.0},
                              {0.5, 0.0},   {0.0, 0.0},   {-3.0, 0.0},  {nan, 0.0},   {1e12, 0.0}};
    for (const auto& row : rows) EXPECT_EQ(MotionMenu::MenuLengthFor(row[0]), row[1]) << row[0];
}

TEST(MotionMenuCompositorRules, AttemptsCountWithinTheirBounds) {
    const uint64_t t0 = 5'000'000;
    EXPECT_EQ(MotionMenu::AttemptHundredths(t0, t0 + 3'000'000), 15000u);
    EXPECT_EQ(MotionMenu::AttemptHundredths(t0, t0 + 3'600'000'000), 180000u);
    EXPECT_EQ(MotionMenu::AttemptHundredths(t0, t0 + 200'000'000), 20000u);
    EXPECT_EQ(MotionMenu::AttemptHundredths(t0, t0), 15000u);
}

class MotionCompositor : public pipestest::PipesDrive {
protected:
    void SetUp() override {
        PipesDrive::SetUp();
        manager_ = std::make_unique<TesmarCompositor::CompositorMgr>();
        manager_->Initialize();
    }
    void TearDown() override {
        manager_.reset();
        PipesDrive::TearDown();
    }
    std::unique_ptr<TesmarCompositor::CompositorMgr> manager_;
};

TEST_F(MotionCompositor, InputsShorterThanTheMenuLoopAndLongerAreCut) {
    MotionMenuCompositor compositor(1);
    compositor.end = 10.0;
    FedInput* shorter = AddFed(compositor, "short", 5.0, 1.0, 30.0);
    FedInput* longer = AddFed(compositor, "long", 20.0, 1.0, 30.0);
    compositor.SetStartTime(0.0);
    EXPECT_EQ(shorter->selectedStart, 1.0);
    compositor.SetEndTime(10.0);
    EXPECT_EQ(shorter->selectedEnd, 5.0);
    EXPECT_TRUE(shorter->loop);
    EXPECT_EQ(longer->selectedEnd, 11.0);
    EXPECT_FALSE(longer->loop);
    // With looping off the shorter input does not repeat.
    shorter->loop = false;
    compositor.SetLoop(false);
    compositor.SetEndTime(10.0);
    EXPECT_FALSE(shorter->loop);
    EXPECT_EQ(pipestest::Raised([&] { compositor.SetEndTime(12.0); }), "KV_X DVer -19004");
}

TEST_F(MotionCompositor, ReaderChosenBySource) {
    MakeHostFile("clip.MOV", "movie");
    MakeHostFile("clip.mpg", "mpeg");
    MotionMenuCompositor compositor(1);
    MotionItemSource item;
    item.name = "a";
    item.file = FileSpec("T:\\clip.MOV");
    compositor.AddItemInput(item);
    item.name = "b";
    item.file = FileSpec("T:\\clip.mpg");
    compositor.AddItemInput(item);
    item.name = "c";
    item.parts = std::make_shared<multi_rt_stream>(false);
    compositor.AddItemInput(item);
    item.name = "d";
    item.parts.reset();
    item.isSlideshow = true;
    compositor.AddItemInput(item);
    // The same name again: the entry keeps its input, the description is replaced.
    item.name = "a";
    item.isSlideshow = false;
    item.start = 4.0;
    compositor.AddItemInput(item);
    ASSERT_EQ(compositor.inputs.size(), 4u);
    auto entry = compositor.inputs.begin();
    EXPECT_NE(dynamic_cast<TesmarPipes::QTFrameReaderFilterSync*>(entry->input.get()), nullptr);
    EXPECT_EQ(entry->item.start, 4.0);
    ++entry;
    EXPECT_NE(dynamic_cast<MotionMenu::MotionMenuInputReader*>(entry->input.get()), nullptr);
    ++entry;
    ASSERT_NE(dynamic_cast<MotionMenu::MotionMenuInputReader*>(entry->input.get()), nullptr);
    EXPECT_EQ(entry->input->path, "Program Stream");
    ++entry;
    EXPECT_EQ(entry->input, nullptr);
    // A missing source is the reader's error.
    item.name = "e";
    item.file = FileSpec("T:\\absent.mpg");
    EXPECT_EQ(pipestest::Raised([&] { compositor.AddItemInput(item); }), "KV_X DVer -19005");
}

TEST_F(MotionCompositor, FramesWaitForEveryRunningInputAndStopAtTheMenuEnd) {
    MotionMenuCompositor compositor(1);
    compositor.frameWidth = 64;
    compositor.frameHeight = 48;
    compositor.motionDuration = 0.6; // one second
    compositor.Load();
    EXPECT_TRUE(compositor.prepared);
    EXPECT_EQ(compositor.end, 1.0);
    EXPECT_EQ(compositor.GetName(), "MotionMenuCompositor");
    EXPECT_NE(compositor.attemptStart, 0u);
    FedInput* moving = AddFed(compositor, "moving", 5.0, 0.0, 5.0);
    FedInput* still = AddFed(compositor, "still", 5.0, 0.0, 5.0);
    still->SetStopped(true);
    compositor.SetFrameRate(25.0);
    EXPECT_EQ(moving->frameRate, 25.0);
    TesmarPipes::FrameQueue queue;
    compositor.output.queue = &queue;
    compositor.Start();
    EXPECT_EQ(moving->starts, 1);
    EXPECT_EQ(compositor.GetFrameCount(), 25);

    // A running input without a frame: 1, nothing made, nothing advanced.
    EXPECT_EQ(compositor.Process(OpenTickler(), 1), 1);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(compositor.outputTime, 0.0);
    EXPECT_GE(moving->pumps, 1);

    moving->Feed(0x40);
    debugcapture::Start();
    EXPECT_EQ(compositor.Process(OpenTickler(), 1), 1);
    EXPECT_EQ(debugcapture::Take(), "Motion Menu Frame: 1 Pending: 1 0 \n");
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front()->frameNumber, 0);
    EXPECT_EQ(queue.front()->pixmap->GetDepth(), 24);
    EXPECT_EQ(queue.front()->pixmap->GetWidth(), 64);
    EXPECT_EQ(queue.front()->pixmap->GetHeight(), 48);
    EXPECT_EQ(moving->FramesReady(), 0);

    // The rest of the second; then nothing more.
    int made = 1;
    for (int i = 0; i < 40 && compositor.outputTime < compositor.outputEnd; ++i) {
        moving->Feed(uint8_t(i));
        debugcapture::Start();
        made += int(compositor.Process(OpenTickler(), 1));
        debugcapture::Take();
    }
    EXPECT_EQ(made, 25);
    EXPECT_EQ(queue.size(), 25u);
    EXPECT_EQ(queue.front()->frameNumber, 24);
    EXPECT_EQ(compositor.Process(OpenTickler(), 1), 0);
    pipestest::DeleteFrames(queue);

    // Without an output queue the compositor asks for a rebuild.
    compositor.output.queue = nullptr;
    EXPECT_EQ(compositor.Process(OpenTickler(), 1), 1);
    EXPECT_TRUE(compositor.rebuildRequested);

    // Abort: inputs gone, unprepared, one attempt counted at the least length.
    compositor.attemptTotal = 0;
    compositor.Abort();
    EXPECT_TRUE(compositor.inputs.empty());
    EXPECT_FALSE(compositor.prepared);
    EXPECT_FALSE(compositor.rebuildRequested);
    EXPECT_EQ(compositor.attemptCount, 1);
    EXPECT_EQ(compositor.attemptTotal, 15000u);
    compositor.RequestRebuild();
    EXPECT_FALSE(compositor.rebuildRequested);
}

TEST_F(MotionCompositor, MenuLengthOfZeroFailsTheLoadAndEditsDoNotReachIt) {
    MotionMenuCompositor compositor(1);
    compositor.frameWidth = 64;
    compositor.frameHeight = 48;
    compositor.motionDuration = 0.4;
    EXPECT_EQ(pipestest::Raised([&] { compositor.Load(); }), "KV_X DVer -19004");
    compositor.RegisterNotify();
    EXPECT_FALSE(compositor.IsObserving());
    // Its canvas is its own, never the preview compositor's.
    EXPECT_NE(compositor.GetContext(), nullptr);
    MotionMenuCompositor bare(2);
    EXPECT_EQ(bare.GetContext(), nullptr);
    EXPECT_EQ(bare.GetNextFrame(), nullptr);
}

class MotionCompositorMenu : public menutest::MenuFixture {};

TEST_F(MotionCompositorMenu, InputPicturesReachTheButtonsOfTheirItems) {
    LoadProject("M = { MenuItems = [ Bg = { Label = \"back\"; Bounds = { Right = 1.0; Bottom = 1.0; }; }, "
                "B = { Label = \"Play\"; Bounds = { Right = 0.5; Bottom = 0.5; }; ImageLayer = { On = true; "
                "SubRect = { Right = 1.0; Bottom = 1.0; }; }; } ]; }; P = { }");
    MotionMenuCompositor compositor(7);
    compositor.SetMenu(menu_, pgc_, false, true);
    // The frame size is the project's encoding size, not what the compositor held before.
    TranscodeParamsEditor params = Root().GetTranscodeParams();
    params.SetSrcHDim(64);
    params.SetSrcVDim(48);
    compositor.frameWidth = 720;
    compositor.frameHeight = 480;
    // The menu's own motion duration, not what the compositor held before.
    compositor.motionDuration = 0.0;
    menu_.SetMotionDuration(1.0);
    compositor.Load();
    EXPECT_EQ(compositor.selectedEnd, 1.0);
    EXPECT_EQ(compositor.frameWidth, 64);
    EXPECT_EQ(compositor.frameHeight, 48);
    EXPECT_EQ(compositor.width, 64);
    ASSERT_NE(compositor.FindItemByName("Bg"), nullptr);
    MenuCore::MenuItemArray list = menu_.GetMenuItems();
    FedInput* background = AddFed(compositor, "Bg", 5.0, 0.0, 5.0);
    compositor.inputs.back().item.item = list.FindByName("Bg");
    FedInput* button = AddFed(compositor, "B", 5.0, 0.0, 5.0);
    compositor.inputs.back().item.item = list.FindByName("B");
    compositor.SetFrameRate(25.0);
    TesmarPipes::FrameQueue queue;
    compositor.output.queue = &queue;
    compositor.Start();
    background->Feed(0xC0);
    button->Feed(0x40);
    debugcapture::Start();
    EXPECT_EQ(compositor.Process(OpenTickler(), 1), 1);
    debugcapture::Take();
    auto* bg = dynamic_cast<TesmarCompositor::MenuItem*>(compositor.FindItemByName("Bg"));
    auto* b = dynamic_cast<TesmarCompositor::MenuItem*>(compositor.FindItemByName("B"));
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(b, nullptr);
    // The image layer is off for the background: its thumbnail gets the picture; on for the button.
    EXPECT_TRUE(bg->HasThumbSource());
    EXPECT_FALSE(bg->HasImageSource());
    EXPECT_TRUE(b->HasImageSource());
    ASSERT_EQ(queue.size(), 1u);
    pipestest::DeleteFrames(queue);
    // The live menu's "compiled" flag stops the output.
    compositor.GetMenu().SetCompiled(true);
    EXPECT_EQ(compositor.Process(OpenTickler(), 1), 0);
}

} // namespace
