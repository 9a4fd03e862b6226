// Tests of the project overview, the to-do list and the automatic build settings: defaults of a new project,
// the frame size, values equal to their defaults, the child factories and the binding of encode clips.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "dvd/model/FadeEditors.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/tests/RootTestSupport.h"

namespace {

// A new project, bound (as a new project is) or left plain.
class OverviewNewProjectTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        if (GetParam()) project.editor.BindSchema(8);
        // Fetched only after the optional binding, so that in the bound run the tests work on the
        // overview of a bound project.
        overview = project.editor.GetOverview();
    }
    roottest::Project project{true};
    DROverViewEditor overview;
};

TEST_P(OverviewNewProjectTest, NewOverviewIsNTSCWithTheDefaultTitleAndAn720By480Frame) {
    EXPECT_TRUE(overview.GetIsNTSC());
    EXPECT_TRUE(overview.GetUseDefaultTitle());
    EXPECT_FALSE(overview.GetConvertAudioToAC3());
    // The outer parentheses keep the comma in {720, 480} from splitting the macro's arguments.
    EXPECT_EQ(overview.GetFrameSize(), (DROverViewEditor::FrameSize{720, 480}));
    overview.SetIsNTSC(false);
    EXPECT_EQ(overview.GetFrameSize(), (DROverViewEditor::FrameSize{720, 576}));
    // A second editor fetched from the project sees the new height as well, so the setting lives
    // in the tree and not in the editor object. The size follows the flag on each call: 480 lines
    // when it is true, 576 when it is false, with the width fixed at 720.
    EXPECT_EQ(project.editor.GetOverview().GetFrameSize(), (DROverViewEditor::FrameSize{720, 576}));
    overview.SetIsNTSC(true);
    EXPECT_EQ(overview.GetFrameSize(), (DROverViewEditor::FrameSize{720, 480}));
}

// The focus is stored unsigned 32-bit; the int operations pass its bits both ways.
TEST_P(OverviewNewProjectTest, SelectionFocusKeepsItsBits) {
    EXPECT_EQ(overview.GetSelectionFocus(), 0);
    overview.SetSelectionFocus(-1);
    EXPECT_EQ(overview.GetSelectionFocus(), -1);
    // The qualified call reaches the base class getter, which returns the stored unsigned value:
    // the bits of -1 are 0xFFFFFFFF, or 4294967295.
    EXPECT_EQ(overview.DROverviewEditorBase::GetSelectionFocus(), 4294967295u);
    EXPECT_EQ(project.editor.GetSelectionFocus(), -1);
}

TEST_P(OverviewNewProjectTest, DefaultsIsTheMenuDefaultsEditorOverTheDefaultsChild) {
    MenuCore::DefaultsEffectsEditor defaults = overview.GetDefaults();
    ASSERT_TRUE(defaults.IsValid());
    EXPECT_STREQ(defaults.GetClassName(), "MenuCore::DefaultsEffectsEditorBase");
    // The Defaults child follows the binding of the project: it has a static container in the
    // bound run and none in the plain one.
    EXPECT_EQ(defaults.AsTree().HasStaticContainer(), GetParam());
    EXPECT_NE(roottest::TreeText(project.Root()).find("Defaults"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OverviewPlainAndBound, OverviewNewProjectTest, ::testing::Bool());

// On a plain overview a value equal to its default is never stored.
TEST(OverviewPlain, StyleNameChromeStoresNothing) {
    roottest::Project project(true);
    DROverViewEditor overview = project.editor.GetOverview();
    overview.SetStyleName("Chrome");
    EXPECT_EQ(overview.GetChildCount(), 0u);
    overview.SetStyleName("Glass");
    EXPECT_NE(roottest::TreeText(overview.AsTree()).find("\"Glass\""), std::string::npos);
    // Setting the default over a stored "Glass" has to remove the field again and not merely skip
    // the write, since a missing field is what stands for the default.
    overview.SetStyleName("Chrome");
    EXPECT_EQ(roottest::TreeText(overview.AsTree()).find("styleName"), std::string::npos);
    overview.SetThemeName("DefaultStyle");
    overview.SetIsNTSC(true);
    overview.SetUseDefaultTitle(true);
    // Four fields have been set by now, each last to its default, so the node must be as empty as
    // at the start. The tree text in the message shows which field was left behind.
    EXPECT_EQ(overview.GetChildCount(), 0u) << roottest::TreeText(overview.AsTree());
}

TEST(OverviewFactory, PathsOfTheOverviewToDoAndAutoDVD) {
    roottest::EnsurePrototypes();
    const SchemaClass& toDo = DravelCore::ToDoEditorBase::kSchema;
    // The empty path asks for the schema's own editor. The to-do node has no child editors, so
    // both an unknown name and the name of its field hasBeenChecked give null.
    const EditorBase* toDoOwn = toDo.FindEditor("");
    ASSERT_NE(toDoOwn, nullptr);
    EXPECT_EQ(typeid(*toDoOwn), typeid(ToDoEditor));
    EXPECT_EQ(toDo.FindEditor("x"), nullptr);
    EXPECT_EQ(toDo.FindEditor("hasBeenChecked"), nullptr);

    const SchemaClass& overview = DravelCore::DROverviewEditorBase::kSchema;
    const EditorBase* overviewOwn = overview.FindEditor("");
    ASSERT_NE(overviewOwn, nullptr);
    EXPECT_EQ(typeid(*overviewOwn), typeid(DROverViewEditor));
    const EditorBase* defaults = overview.FindEditor("Defaults");
    ASSERT_NE(defaults, nullptr);
    EXPECT_STREQ(defaults->GetClassName(), "MenuCore::DefaultsEffectsEditorBase");
    // Null for two different reasons: styleName is a plain field without an editor, and "defaults"
    // differs from "Defaults" in case.
    EXPECT_EQ(overview.FindEditor("styleName"), nullptr);
    EXPECT_EQ(overview.FindEditor("defaults"), nullptr);

    const SchemaClass& autoDVD = DravelCore::AutoDVDEditorBase::kSchema;
    const EditorBase* autoOwn = autoDVD.FindEditor("");
    ASSERT_NE(autoOwn, nullptr);
    EXPECT_EQ(typeid(*autoOwn), typeid(AutoDVDEditor));
    const EditorBase* clips = autoDVD.FindEditor("encodeClips");
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(typeid(*clips), typeid(EncodeClipArray));
    // Clip names are free, so whatever follows "encodeClips/" leads to the editor of a list
    // element.
    const EditorBase* clip = autoDVD.FindEditor("encodeClips/anyClip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(typeid(*clip), typeid(EncodeClipEditor));
    EXPECT_EQ(autoDVD.FindEditor("projectTitle"), nullptr);
}

TEST(OverviewToDo, CheckResultReadsBack) {
    roottest::Project project(true);
    ToDoEditor toDo(project.editor.GetToDoNode());
    EXPECT_FALSE(toDo.GetHasBeenChecked());
    EXPECT_EQ(toDo.GetViolationCount(), 0u);
    toDo.SetHasBeenChecked(true);
    EXPECT_TRUE(ToDoEditor(project.editor.GetToDoNode()).GetHasBeenChecked());
    EXPECT_STREQ(toDo.GetClassName(), "DravelCore::ToDoEditorBase");
}

// One clip holds a value and the other is empty, so binding is tried on both a filled and an empty
// element.
const char* const kAutoDVDProject = R"(DR = {
    VersionNumber = 12;
    autoDVD = { projectTitle = "Night"; dvdrCopies = 3; encodeClips = [ clipA = { encoder = "one"; }, clipB = { } ]; };
})";

// Each existing clip is bound with the project; flags 0 binds the settings node only.
TEST(OverviewAutoDVD, BindingWithFlag8BindsEveryEncodeClip) {
    // 10 contains the bit 8 and must bind the clips just as 8 does; 0 lacks it and leaves them
    // plain.
    for (uint32_t flags : {0u, 8u, 10u}) {
        // Parsed again in each round, so that no clip is still bound from the round before.
        NodePtr root = roottest::ParseTree(kAutoDVDProject);
        const DREditor project(root->AsMultiNode(), AVUndoAccessor());
        AutoDVDEditor autoDVD(project.FindChild("autoDVD"));
        ASSERT_TRUE(autoDVD.IsValid());
        // Only the settings node is handed to the schema; the project around it is not bound here.
        DravelCore::AutoDVDEditorBase::kSchema.BindSchema(&autoDVD.AsTree(), flags);
        EXPECT_TRUE(autoDVD.AsTree().HasStaticContainer()) << flags;
        EncodeClipArray clips(autoDVD.FindChild("encodeClips"));
        ASSERT_EQ(clips.GetChildCount(), 2u);
        for (const EncodeClipEditor& clip : clips)
            EXPECT_EQ(clip.AsTree().HasStaticContainer(), (flags & 8) != 0) << flags;
        // Binding must not lose stored values, neither on the settings node ("Night") nor inside a
        // clip ("one").
        const std::string text = roottest::TreeText(*root);
        EXPECT_NE(text.find("\"Night\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"one\""), std::string::npos) << text;
    }
}

TEST(OverviewAutoDVD, BindingWithoutClipsCreatesNothingBelowTheNode) {
    // Here the settings node is itself the root of the tree, so it is bound without a project
    // around it.
    NodePtr root = roottest::ParseTree("autoDVD = { burnDVD = true; }");
    DravelCore::AutoDVDEditorBase::kSchema.BindSchema(root->AsMultiNode(), 8);
    EXPECT_TRUE(root->AsMultiNode()->HasStaticContainer());
    const std::string text = roottest::TreeText(*root);
    EXPECT_EQ(text.find("encodeClips"), std::string::npos) << text;
    EXPECT_NE(text.find("burnDVD"), std::string::npos) << text;
}

} // namespace
