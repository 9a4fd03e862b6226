// The navigation and the selection as the editing state supplies them: through the layout the
// state edits, and failing once it edits none.
#include <gtest/gtest.h>

#include <vector>

#include "title/editing/tests/EditingTesting.h"

namespace selection_tests {
namespace {

using Lumaret::Implementation::Point;

// The editing fixture's state, detached at first.
class NavigationThroughState : public editing_tests::EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        ASSERT_TRUE(state_->SetEditedLayout(nullptr));
    }
};

TEST_F(NavigationThroughState, QueriesReachTheEditedLayoutOnly) {
    const uint16_t g = LDCreateObject(doc_, 0, 100, 100, 10);
    ASSERT_NE(LDSetObjectWidth(doc_, g, 100), 0);
    ASSERT_NE(LDSetObjectHeight(doc_, g, 100), 0);
    Lumaret::Box box;
    EXPECT_FALSE(state_->GetObjectBounds(g, &box)); // no layout yet
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    ASSERT_TRUE(state_->GetObjectBounds(g, &box));
    EXPECT_EQ(box.x, 100);
    EXPECT_EQ(box.width, 100);
    EXPECT_EQ(state_->HitTestLayerObject({150, 150}, 0, {1, 1}), g);
    ASSERT_TRUE(state_->SelectObject(g));
    state_->Validate();
    EXPECT_EQ(state_->GetSingleSelectedObject(), g);
    // Its rotation zone is taken only because the object is selected.
    EXPECT_EQ(state_->HitTestSelectionOrLayer({92, 92}, {1, 1}), g);
    EXPECT_EQ(state_->HitTestLayerObject({92, 92}, 0, {1, 1}), 0);

    ASSERT_TRUE(state_->SetEditedLayout(nullptr));
    EXPECT_FALSE(state_->GetObjectBounds(g, &box));
    EXPECT_EQ(state_->HitTestLayerObject({150, 150}, 0, {1, 1}), 0);
    EXPECT_EQ(state_->GetScreenAspect(), 1.0);
}

} // namespace
} // namespace selection_tests
