// What the selection tests share: the document library started, one layout object with text and
// graphic objects made through the document library, and a selection over it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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
    // A chain of several objects: the document library gives each character typed into a free line
    // (kind 13) a line object of its own. The chain's objects in chain order.
    std::vector<uint16_t> Chain(const std::u16string& text) {
        const uint16_t first = LDCreateObject(doc_, 0, 40, 300, 13);
        restrel::TextCaret caret{first, 0, 0, 0};
        EXPECT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
        uint32_t chain = 0;
        int32_t offset = 0;
        EXPECT_NE(LDResolveTextPosition(doc_, first, 0, &chain, &offset), 0);
        struct Walk : restrel::ObjectIdCallback {
            std::vector<uint16_t> ids;
            uint8_t Visit(uint16_t id) override {
                ids.push_back(id);
                return 1;
            }
        } walk;
        EXPECT_NE(LDForEachChainObject(doc_, chain, &walk), 0);
        return walk.ids;
    }
    // A graphic that shows a logo of the layout.
    uint16_t Logo(double x, double y) {
        const uint16_t id = LDCreateObject(doc_, 0, x, y, 12);
        EXPECT_NE(LDSetGraphicLogo(doc_, id, LDCreateLogo(doc_)), 0);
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

// The hostile selection documents of the fuzz corpus, by name: each must be refused.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> BadDocuments() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> documents;
    for (const char* name : {"empty", "truncated", "odd_byte_count", "not_xml", "doctype_entity_bomb",
                             "doctype_external_entity", "deep_nesting"}) {
        std::ifstream file(std::string(CORVANE_SOURCE_DIR) + "/fuzz/corpus/selection_state_fuzz/" + name +
                               ".xml",
                           std::ios::binary);
        EXPECT_TRUE(file.good()) << name;
        documents.emplace_back(name, std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
    }
    return documents;
}

} // namespace selection_tests
