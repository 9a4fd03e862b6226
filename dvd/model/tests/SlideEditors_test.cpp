// Slides, transitions, slideshows and timelines: settings made on first read, binding that follows
// the owner, registration, and the carried keys through a load and save.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "PgcTestSupport.h"
#include "RootTestSupport.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SlideEditors.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"

namespace {

// A lone node of one of the slide kinds, plain or bound to its key table with its children, with
// an undo log.
struct SlideNode {
    NodePtr root;
    NodePtr undo{new AVTree(InternName("undo"))};
    AVUndoAccessor accessor{undo.Get()};

    SlideNode(const char* name, const SchemaClass& schema, bool bound) : root(new AVTree(InternName(name))) {
        if (bound) schema.BindSchema(root->AsMultiNode(), 8);
    }
    EditorLocator Locator() {
        return EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr};
    }
    const AVTree& Tree() const { return *root->AsTree(); }
};

} // namespace

TEST(SlideSettings, LastSettingsOfABareSlideAreMadeWithTheirDefaults) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound slide" : "plain slide");
        SlideNode node("Slide", DravelCore::SlideEditorBase::kSchema, bound);
        SlideEditor slide(node.Locator());
        EXPECT_EQ(FieldKey::FindSubtree(DravelCore::SlideKeys::SlideSet, node.Tree()), nullptr);

        slEditor last;
        slide.GetLastSettings(last);
        ASSERT_TRUE(last.IsValid());
        const AVTree* set = FieldKey::FindSubtree(DravelCore::SlideKeys::SlideSet, node.Tree());
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->ChildCount(), 1u);
        EXPECT_EQ(last.GetName(), "last");
        EXPECT_EQ(last.AsTree().HasStaticContainer(), bound); // follows the slide
        EXPECT_EQ(last.GetDuration(), -1.0);
        EXPECT_EQ(FieldKey::Get<uint32_t>(DravelCore::slKeys::mod_date, last.AsTree()), 0u);
        EXPECT_EQ(FieldKey::Get<uint32_t>(DravelCore::slKeys::rotation, last.AsTree()), 0u);
        EXPECT_TRUE(FieldKey::Get<bool>(DravelCore::slKeys::useDfltBkgColor, last.AsTree()));
        EXPECT_FALSE(FieldKey::Get<bool>(DravelCore::slKeys::includeInfo, last.AsTree()));
    }
}

TEST(SlideSettings, AskingTwiceForCurrentKeepsOneMember) {
    SlideNode node("Slide", DravelCore::SlideEditorBase::kSchema, false);
    SlideEditor slide(node.Locator());
    slEditor first, second;
    slide.GetCurrentSettings(first);
    first.SetRotation(90);
    slide.GetCurrentSettings(second);
    EXPECT_TRUE(first.IsSameNode(second));
    EXPECT_EQ(FieldKey::Get<uint32_t>(DravelCore::slKeys::rotation, second.AsTree()), 90u);
    slSet set;
    slide.GetSlideSet(set);
    EXPECT_EQ(set.GetChildCount(), 1u);

    slEditor last;
    slide.GetLastSettings(last);
    EXPECT_EQ(set.GetChildCount(), 2u);
    EXPECT_FALSE(last.IsSameNode(first));
    EXPECT_TRUE(set.Get("last").IsSameNode(last));
    EXPECT_EQ(set.GetChildCount(), 2u);
}

TEST(SlideSettings, SetGetRefusesAnEmptyNameAndAnUnboundSet) {
    SlideNode node("Slide", DravelCore::SlideEditorBase::kSchema, false);
    SlideEditor slide(node.Locator());
    slSet set;
    EXPECT_EQ(pgctest::RaisedText<BadEditorExcept>([&] {
                  set.Get("current");
              }).rfind("Use of invalid editor : ", 0),
              0u);
    slide.GetSlideSet(set);
    EXPECT_EQ(pgctest::RaisedText<std::runtime_error>([&] { set.Get(""); }), "Node name is empty");
    EXPECT_EQ(set.GetChildCount(), 0u);
}

TEST(SlideSettings, TransitionSettingsAndStreamsAreMadeOnFirstRead) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound transition" : "plain transition");
        SlideNode node("Transition", DravelCore::TransitionEditorBase::kSchema, bound);
        TransitionEditor transition(node.Locator());
        tsEditor current, again, last;
        transition.GetCurrentSettings(current);
        EXPECT_EQ(current.GetFadeReference(), "");
        EXPECT_EQ(current.AsTree().HasStaticContainer(), bound);
        current.SetFadeReference("Dissolve \xE2\x80\x93 slow");
        transition.GetCurrentSettings(again);
        EXPECT_EQ(again.GetFadeReference(), "Dissolve \xE2\x80\x93 slow");
        transition.GetLastSettings(last);
        EXPECT_EQ(FieldKey::Get<double>(DravelCore::tsKeys::fadeDuration, last.AsTree()), -1.0);
        tsSet set;
        transition.GetTransitionSet(set);
        EXPECT_EQ(set.GetChildCount(), 2u);

        StreamRefEditor stream;
        transition.GetTransitionStream(stream);
        EXPECT_TRUE(stream.IsValid());
        EXPECT_NE(FieldKey::FindSubtree(DravelCore::TransitionKeys::TransitionStream, node.Tree()), nullptr);
    }
}

TEST(SlideSettings, SlideStreamsAreLocatedOrMade) {
    SlideNode node("Slide", DravelCore::SlideEditorBase::kSchema, true);
    SlideEditor slide(node.Locator());
    StreamRefEditor original, transcoded, originalAgain;
    slide.GetOriginalStream(original);
    slide.GetTranscodedStream(transcoded);
    slide.GetOriginalStream(originalAgain);
    EXPECT_TRUE(original.IsSameNode(originalAgain));
    EXPECT_FALSE(original.IsSameNode(transcoded));
    EXPECT_EQ(original.GetName(), "OriginalStream");
    EXPECT_EQ(transcoded.GetName(), "TranscodedStream");
}

TEST(SlideSettings, ReadingSettingsIsALoggedChange) {
    SlideNode node("Slide", DravelCore::SlideEditorBase::kSchema, false);
    SlideEditor slide(node.Locator());
    const uint32_t action = node.accessor.BeginAction(1);
    slEditor last;
    slide.GetLastSettings(last);
    node.accessor.EndAction(action);
    EXPECT_TRUE(slide.HasChild("SlideSet"));
    node.accessor.Undo(node.root.Get(), false);
    EXPECT_FALSE(slide.HasChild("SlideSet"));
}

TEST(SlideshowSettings, TransitionIsMadeAndFollowsTheSlideshow) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound slideshow" : "plain slideshow");
        SlideNode node("slideshow", DravelCore::SlideshowEditorBase::kSchema, bound);
        SlideshowEditor slideshow(node.Locator());
        EXPECT_FALSE(slideshow.GetIsSlideshow());
        EXPECT_FALSE(slideshow.GetArchiveSlides());
        EXPECT_TRUE(FieldKey::Get<bool>(DravelCore::SlideshowKeys::canArchiveSlides, node.Tree()));
        tsEditor transition;
        slideshow.GetTransition(transition);
        ASSERT_TRUE(transition.IsValid());
        EXPECT_EQ(transition.GetFadeReference(), "");
        EXPECT_EQ(transition.AsTree().HasStaticContainer(), bound);
        EXPECT_EQ(transition.GetName(), "transition");
    }
}

TEST(SlideshowSettings, RegistrationInstallsTheSlideClasses) {
    SlideshowEditor::RegisterPrototypes();
    TimelineEditor::RegisterPrototypes();
    SlideshowEditor::RegisterPrototypes(); // again: each prototype replaced by an equal one
    EXPECT_NE(dynamic_cast<SlideshowEditor*>(DravelCore::SlideshowEditorBase::kSchema.FindEditor("")),
              nullptr);
    EXPECT_NE(dynamic_cast<TimelineEditor*>(DravelCore::TimelineEditorBase::kSchema.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<SlideEditor*>(DravelCore::SlideEditorBase::kSchema.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<TransitionEditor*>(DravelCore::TransitionEditorBase::kSchema.FindEditor("")),
              nullptr);
    // The settings kinds and their sets get no prototype: the factories answer with none.
    EXPECT_EQ(DravelCore::SlideshowEditorBase::kSchema.FindEditor("transition"), nullptr);
    EXPECT_EQ(DravelCore::SlideEditorBase::kSchema.FindEditor("SlideSet"), nullptr);
    EXPECT_EQ(DravelCore::TimelineEditorBase::kSchema.FindEditor("thumbnailRef"), nullptr);
}

namespace {

// The project after a save in text form, a load, a save in binary form and a second load; the
// loads bind the project as an opened project is bound (flags 10).
NodePtr SaveAndLoad(const std::string& projectText) {
    NodePtr first = roottest::ParseTree(projectText);
    EXPECT_TRUE(first);
    if (!first) return NodePtr();
    DREditor(first->AsMultiNode(), AVUndoAccessor()).BindSchema(10);
    NodePtr second = roottest::ParseTree(roottest::TreeText(*first));
    EXPECT_TRUE(second);
    if (!second) return NodePtr();
    DREditor(second->AsMultiNode(), AVUndoAccessor()).BindSchema(10);
    std::ostringstream binary(std::ios::binary);
    WriteAVTreeBinaryShared(binary, *second);
    const std::string bytes = binary.str();
    MemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    NodePtr third(ReadAVTreeBinary(in));
    EXPECT_TRUE(third);
    if (!third) return NodePtr();
    DREditor(third->AsMultiNode(), AVUndoAccessor()).BindSchema(10);
    return third;
}

const AVTree& Walk(const AVTreeBase& from, const std::string& path) {
    return *const_cast<AVTreeBase&>(from).GetChild(path).AsTree();
}

} // namespace

TEST(SlideCarriedKeys, SlideshowTimelineAndSettingsSurviveLoadAndSave) {
    roottest::EnsurePrototypes();
    const NodePtr project = SaveAndLoad(
        "DR = { PGC = [ Apgc = { domain = \"VTS\";\n"
        "  slideshow = { audioFade = true; AudioOptions = 7; autoFitSlides = true; isSlideshow = true;\n"
        "    thumbnailRef = \"thumb.bmp\"; slide = { includeInfo = true; order = 4; duration = 4.5 };\n"
        "    transition = { fadeReference = \"Wipe\"; fadeDuration = 0.75; randomFadeRef = \"rnd\" } };\n"
        "  timeline = { isTimelinePGC = true; thumbnailRef = \"tl.bmp\" };\n"
        "  track = [ Atrk = { trackType = \"VIDEO\"; Stream = [ Astrm = {\n"
        "    Slide = { esRelativeStart = 2.5; SlideSet = { last = { duration = 59.7; useDfltBkgColor = "
        "false;\n"
        "      order = 3; includeInfo = true } } };\n"
        "    Transition = { TransitionSet = { current = { fadeReference = \"Iris\"; randomFadeRef = \"r2\";\n"
        "      fadeDuration = 1.25 } } } } ] } ] } ] }");
    ASSERT_TRUE(project);
    using namespace DravelCore;
    const AVTree& pgc = Walk(*project, "PGC/Apgc");
    const AVTree& slideshow = Walk(pgc, "slideshow");
    EXPECT_TRUE(slideshow.HasStaticContainer());
    EXPECT_TRUE(FieldKey::Get<bool>(SlideshowKeys::audioFade, slideshow));
    EXPECT_EQ(FieldKey::Get<int32_t>(SlideshowKeys::AudioOptions, slideshow), 7);
    EXPECT_TRUE(FieldKey::Get<bool>(SlideshowKeys::autoFitSlides, slideshow));
    EXPECT_EQ(FieldKey::Get<std::string>(SlideshowKeys::thumbnailRef, slideshow), "thumb.bmp");
    const AVTree& wide = Walk(slideshow, "slide");
    EXPECT_TRUE(FieldKey::Get<bool>(slKeys::includeInfo, wide));
    EXPECT_EQ(FieldKey::Get<int32_t>(slKeys::order, wide), 4);
    EXPECT_EQ(FieldKey::Get<double>(slKeys::duration, wide), 4.5);
    const AVTree& fade = Walk(slideshow, "transition");
    EXPECT_EQ(FieldKey::Get<std::string>(tsKeys::fadeReference, fade), "Wipe");
    EXPECT_EQ(FieldKey::Get<double>(tsKeys::fadeDuration, fade), 0.75);
    EXPECT_EQ(FieldKey::Get<std::string>(tsKeys::randomFadeRef, fade), "rnd");
    const AVTree& timeline = Walk(pgc, "timeline");
    EXPECT_TRUE(FieldKey::Get<bool>(TimelineKeys::isTimelinePGC, timeline));
    EXPECT_EQ(FieldKey::Get<std::string>(TimelineKeys::thumbnailRef, timeline), "tl.bmp");

    const AVTree& slide = Walk(pgc, "track/Atrk/Stream/Astrm/Slide");
    EXPECT_EQ(FieldKey::Get<double>(SlideKeys::esRelativeStart, slide), 2.5);
    const AVTree& last = Walk(slide, "SlideSet/last");
    EXPECT_TRUE(last.HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<double>(slKeys::duration, last), 59.7);
    EXPECT_FALSE(FieldKey::Get<bool>(slKeys::useDfltBkgColor, last));
    EXPECT_EQ(FieldKey::Get<int32_t>(slKeys::order, last), 3);
    const AVTree& current = Walk(pgc, "track/Atrk/Stream/Astrm/Transition/TransitionSet/current");
    EXPECT_EQ(FieldKey::Get<std::string>(tsKeys::fadeReference, current), "Iris");
    EXPECT_EQ(FieldKey::Get<std::string>(tsKeys::randomFadeRef, current), "r2");
    EXPECT_EQ(FieldKey::Get<double>(tsKeys::fadeDuration, current), 1.25);
}
