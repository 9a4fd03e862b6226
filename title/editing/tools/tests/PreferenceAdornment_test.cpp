// Preference adornments over the editor's real preferences: "on" and "blinking" read from the
// adornment's own structure, named colours converted from their four reals, redraws requested only
// when visibility changes, and a preference write reaching a manager's next paint.
#include "title/editing/tools/PreferenceAdornment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "title/editing/tools/AdornmentTimer.h"
#include "title/editing/tools/tests/AdornmentManagerFixture.h"
#include "title/editing/tools/tests/AdornmentTesting.h"
#include "title/framework/Structures.h"
#include "title/framework/WritableStructures.h"

namespace {

using Lumaret::Implementation::ColourChannel;
using Lumaret::Implementation::MultiColourPreferenceAdornment;
using Lumaret::Implementation::PreferenceAdornment;
using Lumaret::Implementation::Rect;
using Lumaret::Implementation::SingleColourPreferenceAdornment;

// Writes the four channels of a preference colour through its structure.
void WriteColour(std::initializer_list<const char*> path, double red, double green, double blue,
                 double alpha) {
    Lumaret::Structure* colour = tools_tests::PreferenceStructure(path);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->SetReal("red", red), 0);
    EXPECT_EQ(colour->SetReal("green", green), 0);
    EXPECT_EQ(colour->SetReal("blue", blue), 0);
    EXPECT_EQ(colour->SetReal("alpha", alpha), 0);
    colour->Release();
}

class PreferenceAdornmentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tools_tests::StartEnvironment(); }
    tools_tests::RecordingOwner owner;
};

TEST_F(PreferenceAdornmentTest, MissingOnKeepsTheStateAndAMissingStructureSwitchesOff) {
    const char* const off[] = {"vertical tabs"};
    const char* const offColour[] = {"vertical tabs", "colour"};
    const char* const on[] = {"baseline"};
    const char* const onColour[] = {"baseline", "colour"};
    const char* const missing[] = {"no such adornment"};
    PreferenceAdornment adornment(std::begin(off), std::end(off));
    EXPECT_TRUE(adornment.PreferencesStale());
    adornment.Update();
    EXPECT_TRUE(adornment.SwitchedOff());
    adornment.SetPreferencePath(std::begin(offColour), std::end(offColour)); // no "on" there
    adornment.Update();
    EXPECT_TRUE(adornment.SwitchedOff());
    adornment.SetPreferencePath(std::begin(on), std::end(on));
    adornment.Update();
    EXPECT_FALSE(adornment.SwitchedOff());
    adornment.SetPreferencePath(std::begin(onColour), std::end(onColour));
    adornment.Update();
    EXPECT_FALSE(adornment.SwitchedOff());
    const char* const blinkingPath[] = {"text insert cursor"};
    adornment.SetPreferencePath(std::begin(blinkingPath), std::end(blinkingPath));
    adornment.Update();
    EXPECT_TRUE(adornment.Blinking());
    adornment.SetPreferencePath(std::begin(missing), std::end(missing));
    adornment.Update();
    EXPECT_TRUE(adornment.SwitchedOff());
    EXPECT_FALSE(adornment.Blinking());
    EXPECT_FALSE(adornment.PreferencesStale());
}

TEST_F(PreferenceAdornmentTest, BlinkPhaseMarksDirtyOnlyWhenBlinking) {
    const char* const blinking[] = {"text insert cursor"};
    SingleColourPreferenceAdornment cursor(std::begin(blinking), std::end(blinking));
    cursor.Attach(&owner, 7, 1);
    cursor.Update();
    cursor.Show();
    EXPECT_EQ(owner.marked, std::vector<int32_t>{7});
    cursor.SetBlinkPhase(false);
    EXPECT_FALSE(cursor.IsVisible());
    EXPECT_EQ(owner.marked.size(), 2u);
    cursor.SetBlinkPhase(true);
    EXPECT_TRUE(cursor.IsVisible());
    EXPECT_EQ(owner.marked.size(), 3u);

    const char* const steady[] = {"baseline"};
    SingleColourPreferenceAdornment baseline(std::begin(steady), std::end(steady));
    baseline.Attach(&owner, 8, 2);
    baseline.Update();
    baseline.Show();
    EXPECT_EQ(owner.marked.back(), 8);
    const size_t marks = owner.marked.size();
    baseline.SetBlinkPhase(false);
    baseline.SetBlinkPhase(true);
    EXPECT_TRUE(baseline.IsVisible());
    EXPECT_EQ(owner.marked.size(), marks);
}

TEST_F(PreferenceAdornmentTest, ShowOnAnAllTransparentAdornmentMarksNothing) {
    const char* const path[] = {"safe title area"}; // its "colour" and "outer colour" are transparent
    const char* const names[] = {"colour", "outer colour", "no such colour"};
    MultiColourPreferenceAdornment adornment(std::begin(path), std::end(path), std::begin(names),
                                             std::end(names));
    adornment.Attach(&owner, 3, 1);
    adornment.Update();
    EXPECT_EQ(adornment.Colours(), (std::vector<uint32_t>{0, 0, 0}));
    adornment.Show();
    adornment.Hide();
    EXPECT_TRUE(owner.marked.empty());
}

TEST_F(PreferenceAdornmentTest, ColoursAreConvertedFromTheirFourReals) {
    const char* const path[] = {"empty text object"};
    const char* const names[] = {"colour"};
    MultiColourPreferenceAdornment adornment(std::begin(path), std::end(path), std::begin(names),
                                             std::end(names));
    EXPECT_EQ(adornment.GetColour("colour"), 0u) << "before the first read";
    adornment.Update();
    EXPECT_EQ(adornment.GetColour("colour"), 0x70FFEEEEu); // the default 255, 238, 238, 112
    EXPECT_EQ(adornment.GetColour("inner colour"), 0u);
    EXPECT_EQ(adornment.GetColour(nullptr), 0u);
    WriteColour({"empty text object", "colour"}, 1.0, 0.5, 0, 1);
    adornment.PreferencesChanged();
    adornment.Update();
    EXPECT_EQ(adornment.GetColour("colour"), 0xFFFF8000u);
    WriteColour({"empty text object", "colour"}, 1.0, 238 / 255.0, 238 / 255.0, 112 / 255.0);
    tools_tests::FlushTasks();
}

TEST(PreferenceColourChannel, ValuesConvertToADefinedByte) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        uint8_t byte;
    } cases[] = {{0, 0},   {1, 255},   {0.5, 128}, {2.0, 254}, {3.7, 176}, {-1.0, 2},
                 {1e9, 0}, {1e300, 0}, {nan, 0},   {inf, 0},   {-inf, 0}};
    for (const auto& c : cases) EXPECT_EQ(ColourChannel(c.value), c.byte) << c.value;
}

TEST_F(PreferenceAdornmentTest, PreferencesChangedTwiceMarksDirtyOnce) {
    const char* const path[] = {"baseline"};
    SingleColourPreferenceAdornment adornment(std::begin(path), std::end(path));
    adornment.Attach(&owner, 4, 1);
    adornment.PreferencesChanged(); // still stale from construction: nothing
    EXPECT_TRUE(owner.marked.empty());
    adornment.Update();
    adornment.PreferencesChanged();
    adornment.PreferencesChanged();
    EXPECT_EQ(owner.marked, std::vector<int32_t>{4});
}

using PreferenceRoadTest = tools_tests::AdornmentManagerFixture;

// The live road: a write through the preference structure reaches the manager on the deferred-task
// worker, its redraw request arms the host's timer, and the paint that timer runs uses the new colour.
TEST_F(PreferenceRoadTest, APreferenceWriteReachesTheNextPaint) {
    EXPECT_NE(manager->ObserverRegistration(), 0);
    const char* const path[] = {"baseline"};
    tools_tests::FilledPreferenceAdornment adornment(std::begin(path), std::end(path), {10, 10, 5, 5});
    manager->AddAdornment(&adornment, 1);
    adornment.Show();
    const auto armedTimer = [&] { return tools_tests::LiveOneShotTimer(*host); };
    // Attaching requests the first paint: the host's one-shot timer runs it.
    Attach();
    ASSERT_NE(armedTimer(), 0);
    EXPECT_TRUE(host->FireTimer(armedTimer()));
    EXPECT_EQ(overlay->At(10, 10), 0xB0FFFFFFu);
    const size_t starts = host->OneShotStarts();
    WriteColour({"baseline", "colour"}, 0, 1, 1, 176 / 255.0);
    tools_tests::FlushTasks(); // the observation's delivery, which queues the manager's task
    tools_tests::FlushTasks(); // that task, which requests the redraw
    tools_tests::FlushTasks(); // the redraw request arming the timer
    EXPECT_EQ(host->OneShotStarts(), starts + 1);
    const Lumaret::HostToken armed = armedTimer();
    ASSERT_NE(armed, 0);
    EXPECT_EQ(overlay->At(10, 10), 0xB0FFFFFFu) << "nothing paints in answer to the change itself";
    EXPECT_TRUE(host->FireTimer(armed));
    EXPECT_EQ(overlay->At(10, 10), 0xB000FFFFu);
    EXPECT_EQ(overlay->At(15, 10), tools_tests::MemoryOverlay::kSentinel);
    manager->RemoveAdornment(adornment.GetHandle());
    WriteColour({"baseline", "colour"}, 1, 1, 1, 176 / 255.0);
    tools_tests::FlushTasks();
    tools_tests::FlushTasks();
}

// A preference task queued before the manager's end finds no manager.
TEST_F(PreferenceRoadTest, APreferenceTaskQueuedBeforeTheManagerEndsDoesNotReachIt) {
    tools_tests::WorkerGate first;
    WriteColour({"baseline", "colour"}, 0.25, 1, 1, 176 / 255.0); // its delivery waits behind the gate
    tools_tests::WorkerGate second;                               // and the manager's task behind this one
    first.Lift();
    second.WaitArrived(); // the delivery has run: the manager's task is queued
    delete static_cast<Lumaret::Implementation::AdornmentDrawingManager*>(manager);
    manager = new Lumaret::Implementation::ActualAdornmentManager(display); // for the fixture's end
    second.Open();
    first.Open();
    WriteColour({"baseline", "colour"}, 1, 1, 1, 176 / 255.0);
    tools_tests::FlushTasks();
    tools_tests::FlushTasks();
}

// Blinking end to end: the display's repeating 600 tick (ToggleBlink, then Draw), fired by the test,
// turns a blinking adornment's pixels off and on.
TEST_F(PreferenceRoadTest, TheBlinkTickTurnsABlinkingAdornmentOffAndOn) {
    const char* const path[] = {"text insert cursor"};
    tools_tests::FilledPreferenceAdornment cursor(std::begin(path), std::end(path), {20, 20, 3, 10});
    manager->AddAdornment(&cursor, 1);
    cursor.Show();
    Attach();
    manager->Draw();
    EXPECT_EQ(overlay->At(21, 25), 0xDEFFFFFFu);
    auto tick = [](Lumaret::HostTimers*, Lumaret::HostToken, void* context) {
        auto* m = static_cast<Lumaret::Implementation::ActualAdornmentManager*>(context);
        m->ToggleBlink();
        m->Draw();
    };
    const Lumaret::HostToken blink = host->StartRepeatingTimer(tick, manager, 600);
    EXPECT_EQ(host->Timers()[blink].interval, 600);
    EXPECT_TRUE(host->FireTimer(blink));
    EXPECT_EQ(overlay->At(21, 25), 0u);
    EXPECT_EQ(overlay->At(20, 20), 0u);
    EXPECT_TRUE(host->FireTimer(blink));
    EXPECT_EQ(overlay->At(21, 25), 0xDEFFFFFFu);
    host->StopRepeatingTimer(blink);
    manager->RemoveAdornment(cursor.GetHandle());
}

} // namespace
