// The environment's start-up registers the action categories' descriptors once, in the catalogue's
// order, and puts the tab editors behind the tab list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/editing/LayoutActions.h"
#include "title/editing/editors/TabEditor.h"
#include "title/editing/editors/tests/EditorTesting.h"
#include "title/framework/FrameworkStructures.h"

namespace {

using namespace editor_tests;

struct Registered {
    int32_t identifier;
    int32_t keys;
    const char* first;
};

// The registrations in order: identifier, the number of entries, the first key.
const Registered kRegistered[] = {
    {95546, 20, "half-pixel left"},
    {95556, 24, "all"},
    {95566, 10, "selection"},
    {95576, 35, "move selection forward"},
    {95626, 2, "open spline"},
    {95586, 36, "selection left"},
    {95587, 36, "selection left"},
    {95588, 36, "selection left"},
    {95589, 36, "selection left"},
    {95596, 36, "selection left"},
    {95606, 12, "selection horizontal"},
    {95616, 2, "natural logo size"},
    {95618, 1, "insert text logo"},
    {95617, 1, "create graphic logo"},
    {95636, 3, "move"},
    {95656, 22, "left next position"},
    {95666, 16, "left next character"},
    {95676, 1, "link everything selected within objects"},
};

using ActionDescriptors = StartedEditors;

TEST_F(ActionDescriptors, StartUpRegistersEveryCategoryWithItsActionsFirst) {
    Lumaret::StructureManager* const manager = Lumaret::Implementation::FrameworkStructureManager();
    ASSERT_NE(manager, nullptr);
    for (const Registered& row : kRegistered) {
        structure_testing::Held<Lumaret::StructureDescriptor> descriptor;
        ASSERT_EQ(manager->Find(row.identifier, descriptor.out()), 0) << row.identifier;
        // The table's entries in its order: the actions, and for the embellishment movement its two
        // indexes after "move".
        const std::vector<const char*> actions = Lumaret::Implementation::ActionKeysOf(row.identifier);
        ASSERT_FALSE(actions.empty()) << row.identifier;
        EXPECT_EQ(std::string(actions.front()), row.first) << row.identifier;
        const size_t entries =
            row.identifier == 95636 ? structure_testing::KeyNames(descriptor.get()).size() : actions.size();
        EXPECT_EQ(entries, static_cast<size_t>(row.keys)) << row.identifier;
        EXPECT_EQ(descriptor->GetType(row.first), Lumaret::ValueType::kTrigger) << row.identifier;
    }
    structure_testing::Held<Lumaret::StructureDescriptor> style;
    ASSERT_EQ(manager->Find(95646, style.out()), 0);
    EXPECT_EQ(style->GetType("embelishment movement"), 60);
}

TEST_F(ActionDescriptors, ASecondRegistrationRegistersNothing) {
    // The start-up's registration was the first; this one finds its once-flag set and answers its result.
    EXPECT_EQ(Lumaret::Implementation::RegisterActionDescriptors(), 0);
}

TEST_F(ActionDescriptors, TheTabListsFactoryMakesTheTabEditor) {
    TestState state;
    TestReportLink link;
    auto* const ball = Lumaret::Implementation::CreateEditorBall(&state, &link, "tab list ball");
    ASSERT_NE(ball, nullptr);
    Lumaret::Implementation::TabEditor* const editor = Lumaret::Implementation::CreateTabEditor(ball, &state);
    EXPECT_NE(dynamic_cast<Lumaret::Implementation::TabEditorImpl*>(editor), nullptr);
    delete editor;
    Lumaret::Implementation::ReleaseEditorBall(ball);
}

} // namespace
