// Reference balls: the order in which a ball's end releases its views and runs its callbacks, the
// count it shares with its owner, the views that keep it alive, and the colour and adornment style
// records it holds with their defaults, keys and creation order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "title/framework/ReferenceBalls.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"

namespace reference_balls_test {
namespace {

using namespace structure_testing;
using Lumaret::Implementation::AdornmentStyle;
using Lumaret::Implementation::ColourFromPacked;
using Lumaret::Implementation::ColourRecord;
using Lumaret::Implementation::OutlinedAdornmentStyle;
using Lumaret::Implementation::SuperReferenceBall;
using Owner = framework_testing::TransactionObject<Lumaret::Implementation::MutexThreadSafe>;
using Log = std::vector<std::string>;

SuperReferenceBall* NewBall(Owner& owner) {
    return new SuperReferenceBall(&owner, &owner, "test ball");
}

// A counted view that notes its end; its end may add another view to a ball.
class LoggingView : public Lumaret::Implementation::ReferenceCount,
                    public Lumaret::Implementation::NotThreadSafe {
public:
    LoggingView(Log* log, std::string name, SuperReferenceBall* addOnEnd = nullptr)
        : ReferenceCount("LoggingView"), log_(log), name_(std::move(name)), addOnEnd_(addOnEnd) {}
    ~LoggingView() override {
        log_->push_back(name_);
        if (addOnEnd_ != nullptr) addOnEnd_->AddReference(new LoggingView(log_, "view added meanwhile"));
    }

private:
    Log* log_;
    std::string name_;
    SuperReferenceBall* addOnEnd_;
};

struct Note {
    Log* log;
    const char* name;
    SuperReferenceBall* addOnRun;
};

void NoteCallback(void* data) {
    auto* const note = static_cast<Note*>(data);
    note->log->push_back(note->name);
    if (note->addOnRun != nullptr) {
        static Note added{nullptr, "callback added meanwhile", nullptr};
        added.log = note->log;
        note->addOnRun->AddDestroyCallback(&added, NoteCallback);
    }
}

TEST(ReferenceBalls, EndReleasesViewsThenRunsCallbacksOldestFirst) {
    Owner owner;
    SuperReferenceBall* const ball = NewBall(owner);
    Log log;
    ball->AddReference(new LoggingView(&log, "view 1", ball));
    ball->AddReference(nullptr);
    ball->AddReference(new LoggingView(&log, "view 2"));
    Note first{&log, "callback 1", ball}, second{&log, "callback 2", nullptr};
    ball->AddDestroyCallback(&first, NoteCallback);
    ball->AddDestroyCallback(&second, NoteCallback);
    EXPECT_EQ(ball->HeldViews().size(), 3u);
    EXPECT_STREQ(ball->Name(), "test ball");
    EXPECT_FALSE(static_cast<Lumaret::ReferenceCount*>(ball)->Release());
    EXPECT_EQ(log, (Log{"view 1", "view 2", "view added meanwhile", "callback 1", "callback 2",
                        "callback added meanwhile"}));
    EXPECT_EQ(owner.GetReferenceCount(), 1);
}

TEST(ReferenceBalls, AnEmptyBallEndsCleanlyAndLeavesItsOwnersCount) {
    Owner owner;
    owner.AddRef();
    SuperReferenceBall* const ball = NewBall(owner);
    EXPECT_TRUE(ball->HeldViews().empty());
    EXPECT_EQ(ball->HeldViews().capacity(), 0u);
    EXPECT_EQ(ball->CallbackCapacity(), 0u);
    EXPECT_EQ(static_cast<Lumaret::ReferenceCount*>(ball)->AddRef(), 3)
        << "a further reference holds the owner";
    EXPECT_TRUE(static_cast<Lumaret::ReferenceCount*>(ball)->Release());
    EXPECT_EQ(owner.GetReferenceCount(), 2);
    EXPECT_FALSE(static_cast<Lumaret::ReferenceCount*>(ball)->Release()) << "the creator's reference ends it";
    EXPECT_EQ(owner.GetReferenceCount(), 2);
    owner.Release();
}

void DeleteStyle(void* data) {
    auto** const style = static_cast<AdornmentStyle**>(data);
    delete *style;
    *style = nullptr;
}

// A client that holds a view keeps the ball and its records alive past the creator's release; its
// own release then ends both.
TEST(ReferenceBalls, AViewHeldElsewhereKeepsBallAndRecordsAlive) {
    Owner owner;
    SuperReferenceBall* const ball = NewBall(owner);
    AdornmentStyle* style = new AdornmentStyle;
    ball->AddDestroyCallback(&style, DeleteStyle);
    ASSERT_TRUE(style->Initialise(ball));
    Lumaret::Structure* const view = style->structure;
    EXPECT_EQ(static_cast<Lumaret::ReferenceCount*>(view)->AddRef(), 2) << "the ball's count";
    EXPECT_TRUE(static_cast<Lumaret::ReferenceCount*>(ball)->Release());
    ASSERT_NE(style, nullptr);
    bool on = false;
    EXPECT_EQ(view->GetBoolean("on", &on), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(static_cast<Lumaret::ReferenceCount*>(view)->Release(), false) << "the ball ended with it";
    EXPECT_EQ(style, nullptr) << "the record's callback ran";
    EXPECT_EQ(owner.GetReferenceCount(), 1);
}

TEST(ReferenceBalls, PackedColoursFillTheFourReals) {
    ColourRecord colour;
    ColourFromPacked(0xFF00CC00u, &colour);
    EXPECT_DOUBLE_EQ(colour.red, 0.0);
    EXPECT_NEAR(colour.green, 0.8, 1e-15);
    EXPECT_DOUBLE_EQ(colour.blue, 0.0);
    EXPECT_DOUBLE_EQ(colour.alpha, 1.0);
    ColourFromPacked(0x3E0102FFu, &colour);
    EXPECT_NEAR(colour.alpha, 62 * 0.00392156862745098, 1e-15);
    EXPECT_NEAR(colour.red, 1 * 0.00392156862745098, 1e-15);
    EXPECT_NEAR(colour.green, 2 * 0.00392156862745098, 1e-15);
    EXPECT_DOUBLE_EQ(colour.blue, 1.0);
}

std::vector<double> Colour(Lumaret::Structure* style, const char* key) {
    Held<Lumaret::ReadOnlyStructure> colour;
    EXPECT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(style)->GetStructure(key, colour.out()), 0) << key;
    if (colour.get() == nullptr) return {};
    std::vector<double> values;
    for (const char* channel : {"red", "green", "blue", "alpha"}) {
        double value = -1;
        EXPECT_EQ(colour->GetReal(channel, &value), 0);
        values.push_back(value);
    }
    return values;
}

Lumaret::ReferenceCount* Face(Lumaret::Structure* structure) {
    return static_cast<Lumaret::ReferenceCount*>(structure);
}

TEST(ReferenceBalls, AdornmentStylesDefaultsKeysAndCreationOrder) {
    Owner owner;
    SuperReferenceBall* const ball = NewBall(owner);
    AdornmentStyle style;
    OutlinedAdornmentStyle outlined;
    ASSERT_TRUE(style.Initialise(ball));
    ASSERT_TRUE(outlined.Initialise(ball));
    EXPECT_EQ(ball->HeldViews(), (std::vector<Lumaret::ReferenceCount*>{
                                     Face(style.colourStructure), Face(style.structure),
                                     Face(outlined.colourStructure), Face(outlined.innerColourStructure),
                                     Face(outlined.outerColourStructure), Face(outlined.structure)}));
    EXPECT_EQ(KeyNames(style.structure), (std::vector<std::string>{"colour", "on", "blinking"}));
    EXPECT_EQ(KeyNames(outlined.structure),
              (std::vector<std::string>{"colour", "inner colour", "outer colour", "on", "blinking"}));
    EXPECT_EQ(KeyNames(style.colourStructure), (std::vector<std::string>{"red", "green", "blue", "alpha"}));
    int32_t type = 0;
    EXPECT_TRUE(style.structure->GetStructureType(&type));
    EXPECT_EQ(type, 0x10956);
    EXPECT_TRUE(outlined.structure->GetStructureType(&type));
    EXPECT_EQ(type, 0x10960);
    EXPECT_TRUE(style.colourStructure->GetStructureType(&type));
    EXPECT_EQ(type, 1);

    EXPECT_EQ(Colour(style.structure, "colour"), (std::vector<double>{0.0, 0.8, 0.0, 0.9}));
    EXPECT_EQ(Colour(outlined.structure, "colour"), (std::vector<double>{0.0, 0.8, 0.0, 0.9}));
    EXPECT_EQ(Colour(outlined.structure, "inner colour"), (std::vector<double>{0.8, 0.0, 0.0, 0.4}));
    EXPECT_EQ(Colour(outlined.structure, "outer colour"), (std::vector<double>{0.0, 0.0, 0.8, 0.6}));
    for (Lumaret::Structure* structure : {style.structure, outlined.structure}) {
        bool on = false, blinking = true;
        EXPECT_EQ(structure->GetBoolean("on", &on), 0);
        EXPECT_EQ(structure->GetBoolean("blinking", &blinking), 0);
        EXPECT_TRUE(on);
        EXPECT_FALSE(blinking);
    }
    static_cast<Lumaret::ReferenceCount*>(ball)->Release();
}

// The top of a report chain: counts the changes that reach it.
class CountingLink final : public Lumaret::Implementation::ReportBackerSimple {
public:
    int32_t ForwardChange(Lumaret::Implementation::ReportPath*, uintptr_t) override { return ++changes; }
    int changes = 0;
};

TEST(ReferenceBalls, AnEditorsBallLocksWithItsContextAndReportsToItsParent) {
    Owner context;
    CountingLink parent;
    auto* const ball = new SuperReferenceBall(&context, &parent, "editor ball", 1);
    EXPECT_STREQ(ball->Name(), "editor ball");
    auto& contextWrite = static_cast<Lumaret::ThreadSafetyWrite&>(context);
    const Lumaret::LockToken held = static_cast<Lumaret::ThreadSafetyWrite&>(*ball).Lock();
    ASSERT_NE(held, 0u);
    const Lumaret::LockToken again = contextWrite.Lock();
    EXPECT_NE(again, 0u) << "the ball's lock is the context's: this thread takes it again";
    EXPECT_TRUE(contextWrite.Unlock(again));
    EXPECT_TRUE(contextWrite.Unlock(held)) << "the token the ball gave is the context's";
    ball->ReportValueChange(0);
    EXPECT_EQ(parent.changes, 1);
    static_cast<Lumaret::ReferenceCount*>(ball)->Release();
    auto* const alone = new SuperReferenceBall(
        &context, static_cast<Lumaret::Implementation::ReportBacker*>(nullptr), "ball without parent", 1);
    alone->ReportValueChange(0); // reports end at a ball without parent
    EXPECT_EQ(parent.changes, 1);
    static_cast<Lumaret::ReferenceCount*>(alone)->Release();
}

} // namespace
} // namespace reference_balls_test
