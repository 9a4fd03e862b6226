// A started module with a layout, a DejaVu Sans description of size 20 and one chain on layer 0 (box at
// (10, 20), 600 by 200) that tests fill with measured lines.
#pragma once

#include <string>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/tests/DocumentTesting.h"

namespace document_test {

using restrel::TE_RECORD;
using restrel::TextCharacter;

class ChainTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
        td_ = document_test::DejaVuDescription(layout_, 20.0);
        ASSERT_NE(td_, 0u);
        style_ = layout_->tables.defaultStyle;
        key_ = restrel::CreateChain(*layout_, 0, 1);
        chain_ = restrel::FindChainOfObject(*layout_, key_);
        ASSERT_NE(chain_, nullptr);
        chain_->positionX = 10;
        chain_->positionY = 20;
        chain_->sizeX = 600;
        chain_->sizeY = 200;
    }
    // A line of the chain at baseline y ('|' at the end of the text: a hard end), measured.
    TE_RECORD* AddLine(std::u16string text, double y, uint32_t kind = restrel::kBoxText) {
        const bool hard = !text.empty() && text.back() == u'|';
        if (hard) text.pop_back();
        TE_RECORD* line = restrel::CreateTextObjectRecord(*layout_, restrel::AllocateObjectId(*layout_, 0));
        line->characters = document_test::Line(text, hard).characters;
        for (TextCharacter& c : line->characters) restrel::SetCharacterReferences(*layout_, c, style_, td_);
        line->chainKey = key_;
        line->enclosingType = kind;
        line->XPos = chain_->positionX;
        line->txBase = y;
        line->remeasure = 1;
        static_cast<void>(restrel::RemeasureTextObject(*layout_, *line));
        line->baseId = chain_->lines.empty() ? line->id : chain_->lines.front()->id;
        chain_->lines.push_back(line);
        restrel::ComputeAnchor(*layout_, *line, true);
        return line;
    }
    size_t ChangeCount() const { return layout_->state->changeSets[restrel::kChangedObjects].size(); }
    LDLayout layout_ = nullptr;
    uint32_t td_ = 0, style_ = 0;
    int32_t key_ = 0;
    restrel::TextChain* chain_ = nullptr;
};

} // namespace document_test
