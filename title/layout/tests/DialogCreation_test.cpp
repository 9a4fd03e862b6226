// The user-interface manager's dialogs as the layout engine makes them: each over a new editing state
// that only the dialog holds, or over the state of the object it is attached to.
#include <gtest/gtest.h>

#include "title/editing/LayoutRecState.h"
#include "title/layout/LayoutRecDialog.h"
#include "title/layout/LayoutServices.h"

namespace {

using Lumaret::Implementation::HasLayoutRecState;

Lumaret::Implementation::LayoutRecState* StateOf(Lumaret::UIDialog* dialog) {
    auto* const holder = dynamic_cast<HasLayoutRecState*>(dialog);
    return holder != nullptr ? holder->GetLayoutRecState() : nullptr;
}

int32_t Count(Lumaret::Implementation::LayoutRecState* state) {
    return static_cast<Lumaret::ReferenceCount*>(state)->GetReferenceCount();
}

TEST(DialogCreation, ANewDialogAloneHoldsItsNewState) {
    LayoutServices& services = LayoutServices::Instance();
    Lumaret::UIDialog* const first = services.NewDialog();
    ASSERT_NE(first, nullptr);
    Lumaret::Implementation::LayoutRecState* const state = StateOf(first);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(Count(state), 1);

    Lumaret::UIDialog* const second = services.NewDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(StateOf(second), state);

    // Attached to the first: the same state, with one more reference.
    Lumaret::UIDialog* const attached = services.NewAttachedDialog(first);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(StateOf(attached), state);
    EXPECT_EQ(Count(state), 2);

    EXPECT_EQ(services.NewAttachedDialog(nullptr), nullptr);
    attached->Release();
    EXPECT_EQ(Count(state), 1);
    second->Release();
    first->Release();
}

} // namespace
