// What the editing operations' tests share: an editing state attached to the selection tests' layout,
// with helpers that make objects through the document library and read back what the operations did.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/editing/LayoutRecState.h"
#include "title/editing/tests/SelectionTesting.h"
#include "title/framework/DeferredTasks.h"
#include "title/framework/FrameworkStructures.h"
#include "title/layout/Environment.h"
#include "title/layout/tests/LayoutTestSupport.h"

namespace editing_tests {

using Lumaret::Implementation::ObjectTextPosition;
using Lumaret::Implementation::Point;

// Counts the change reports (the changed flag is cleared again by the layout's transaction end, so
// the flag alone cannot show them).
class CountingState final : public LayoutRecStateImpl {
public:
    void SetFirst() override {
        ++changes;
        LayoutRecStateImpl::SetFirst();
    }
    int changes = 0;
};

// Text objects are made in a box (kind 100): offset 0 lies before the line's leading record, so the
// first character follows offset 1 and the text of n characters ends at n + 1.
class EditingFixture : public selection_tests::SelectionFixture {
protected:
    static void SetUpTestSuite() {
        GetLumaretEnvironment();
        Lumaret::Implementation::RegisterFrameworkStructures();
    }
    void SetUp() override {
        SelectionFixture::SetUp();
        state_ = new CountingState;
        ASSERT_TRUE(state_->InitialiseState());
        ASSERT_TRUE(state_->SetEditedLayout(layout_));
        // The text editing mode: a caret is a caret, a range a range.
        state_->SetCaretMode(1);
    }
    void TearDown() override {
        if (state_ != nullptr) {
            state_->SetEditedLayout(nullptr);
            // The state's deliveries hold its property root: let them run before the last release.
            layout_tests::Latch done;
            Lumaret::Implementation::GetDeferredTaskManager()->Queue(
                [](void* latch) { static_cast<layout_tests::Latch*>(latch)->Open(); }, &done);
            done.Wait();
            static_cast<Lumaret::ReferenceCount*>(state_)->Release();
        }
        SelectionFixture::TearDown();
    }
    // A filled rectangle graphic at (x, y) of the size.
    uint16_t Rectangle(double x, double y, double width, double height) {
        const uint16_t id = LDCreateObject(doc_, 0, x, y, 10);
        EXPECT_NE(id, 0);
        EXPECT_NE(LDSetObjectWidth(doc_, id, width), 0);
        EXPECT_NE(LDSetObjectHeight(doc_, id, height), 0);
        return id;
    }
    std::u16string ChainText(uint16_t id) {
        const int32_t size = LDGetChainText(doc_, id, nullptr, 0);
        if (size <= 0) return {};
        std::u16string text(size_t(size), u'\0');
        LDGetChainText(doc_, id, text.data(), uint32_t(size));
        while (!text.empty() && text.back() == u'\0') text.pop_back();
        return text;
    }
    bool Exists(uint16_t id) { return LDIsTextObject(doc_, id) != 0 || LDIsGraphicObject(doc_, id) != 0; }
    // Runs the operation and answers whether it reported a change.
    template <class Operation> bool MarksChange(Operation operation) {
        const int before = state_->changes;
        operation();
        return state_->changes != before;
    }
    Lumaret::Box Bounds(uint16_t id) {
        Lumaret::Box box;
        EXPECT_TRUE(state_->GetObjectBounds(id, &box));
        return box;
    }
    ObjectTextPosition Caret() {
        ObjectTextPosition caret;
        EXPECT_TRUE(state_->GetCaret(&caret));
        return caret;
    }

    CountingState* state_ = nullptr;
};

} // namespace editing_tests
