// What the selection tests share: the document library started, one layout object with text and
// graphic objects made through the document library, and a selection over it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/editing/LayoutStateSelection.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/tests/LayoutTesting.h"

namespace selection_tests {

class SelectionFixture : public layout_tests::StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        layout_ = Lumaret::Implementation::CreateLayoutRec(720, 486, 1.0, 0);
        ASSERT_NE(layout_, nullptr);
        doc_ = layout_->GetLayoutRec();
        ASSERT_NE(doc_, nullptr);
        selection_.SetNavigationLayout(layout_);
    }
    void TearDown() override {
        selection_.SetNavigationLayout(nullptr);
        if (layout_ != nullptr) layout_->Release();
        StartedLibrary::TearDown();
    }
    // A text line of its own chain holding text.
    uint16_t Text(double x, double y, const std::u16string& text) {
        const uint16_t id = LDCreateObject(doc_, 0, x, y, 100);
        restrel::TextCaret caret{id, 0, 0, 0};
        EXPECT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
        return id;
    }
    // An open spline through n points.
    uint16_t Spline(int n) {
        const uint16_t id = LDCreateObject(doc_, 0, 300, 200, 16);
        while (LDGetControlPointCount(doc_, id) > n && LDDeleteControlPoint(doc_, id, 0) != 0) {
        }
        for (int i = LDGetControlPointCount(doc_, id); i < n; ++i) {
            const double point[2] = {300 + i * 20.0, 200 + i * 7.0};
            if (LDAppendControlPoint(doc_, id, point) < 0) break;
        }
        return id;
    }

    Lumaret::Implementation::LayoutRecInterface* layout_ = nullptr;
    LDLayout doc_ = nullptr;
    Lumaret::Implementation::LayoutStateSelection selection_;
};

} // namespace selection_tests
