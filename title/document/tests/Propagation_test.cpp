// Resource changes reaching their users: a logo shown by a character and by a logo graphic, a style
// change that leaves the measuring boxes alone, a shader shared by two styles and the switched-off
// background, a description change over one chain, the uses dropped when records go, and the caches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/document/model/Propagation.h"
#include "title/document/model/References.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/tests/ChainTesting.h"

namespace {

using restrel::TE_RECORD;

class PropagationTest : public document_test::ChainTest {
protected:
    void SetUp() override {
        ChainTest::SetUp();
        hook_ = restrel::HookRecord{reinterpret_cast<void*>(&document_test::LogChange), &log_};
        LDSetChangeCallbacks(layout_, &hook_);
    }
    void TearDown() override {
        LDSetChangeCallbacks(layout_, nullptr);
        ChainTest::TearDown();
    }
    restrel::GE_RECORD* AddGraphic(uint32_t primitive) {
        restrel::GE_RECORD* graphic =
            restrel::CreateGraphicObjectRecord(*layout_, restrel::AllocateObjectId(*layout_, 0));
        graphic->primitive = primitive;
        graphic->size = {40, 40};
        layout_->pages[0]->drawObjects.push_back(graphic);
        return graphic;
    }
    static void Validate(TE_RECORD& line) {
        for (restrel::CachedBox& box : line.boxes) box.valid = 1;
    }
    std::string Change(uint16_t id, int kind) const {
        return "change " + std::to_string(id) + " kind " + std::to_string(kind);
    }
    document_test::CallLog log_;
    restrel::HookRecord hook_;
};

TEST_F(PropagationTest, ResourceChangesReachTheirUsers) {
    TE_RECORD* text = AddLine(u"xy", 60, restrel::kNormalText);
    const uint32_t logo = LDCreateLogo(layout_);
    ASSERT_NE(logo, 0u);
    text->characters[1].logoReference = int32_t(logo);
    restrel::GE_RECORD* graphic = AddGraphic(12);
    graphic->logo = logo;
    const std::string textChanged = Change(text->id, 0), textMeasured = Change(text->id, 1),
                      graphicChanged = Change(graphic->id, 0);

    struct Case {
        const char* name;
        bool relayout;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"before the logo changes: recorded only", false, {textChanged, graphicChanged}},
        {"after: measured again, then recorded", true, {textMeasured, textChanged, graphicChanged}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log_.lines.clear();
        text->remeasure = 0;
        restrel::PropagateLogoChange(*layout_, logo, k.relayout);
        std::vector<std::string> got;
        for (const std::string& line : log_.lines)
            if (line.rfind("change ", 0) == 0 && line.find(" kind ") != std::string::npos &&
                (line == textChanged || line == textMeasured || line == graphicChanged))
                got.push_back(line);
        EXPECT_EQ(got, k.want);
    }
    // A layout being loaded is left alone.
    log_.lines.clear();
    restrel::SetLoading(*layout_, true);
    restrel::PropagateLogoChange(*layout_, logo, true);
    restrel::SetLoading(*layout_, false);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(PropagationTest, AStyleChangeClearsOnlyTheAppearanceBoxes) {
    const uint32_t style = restrel::CreateStyle(layout_, 0);
    TE_RECORD* text = AddLine(u"ab", 60, restrel::kNormalText);
    restrel::SetCharacterReferences(*layout_, text->characters[0], style, td_);
    restrel::ClearStyleCache(*text);
    Validate(*text);
    restrel::PropagateStyleChange(*layout_, style);
    const uint32_t want[5] = {1, 0, 0, 1, 1};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(text->boxes[i].valid, want[i]) << "box " << i;
    EXPECT_EQ(log_.lines, std::vector<std::string>{Change(text->id, 0)});
}

TEST_F(PropagationTest, AShaderOfTwoStylesAndTheBackgroundOffSetsOnlyExtentBitFour) {
    const uint32_t shader = restrel::CreateShader(layout_, 0);
    const uint32_t a = restrel::CreateStyle(layout_, 0), b = restrel::CreateStyle(layout_, 0);
    layout_->tables.styles.Find(a)->painterShaders[3] = shader;
    layout_->tables.styles.Find(b)->shadowShader = shader;
    layout_->tables.backgroundShader = shader;
    layout_->tables.backgroundOn = 0;
    restrel::GE_RECORD* user = AddGraphic(1);
    user->style = b;
    restrel::HookRecord styles{reinterpret_cast<void*>(&document_test::LogStyle), &log_};
    LDSetStyleChangedHook(layout_, &styles);
    restrel::ClearChangeSet(*layout_, restrel::kChangedExtents);
    restrel::ClearChangeSet(*layout_, restrel::kChangedStyles);
    log_.lines.clear();
    restrel::PropagateShaderChange(*layout_, shader);
    const restrel::ChangeSet& extents = layout_->state->changeSets[restrel::kChangedExtents];
    ASSERT_EQ(extents.size(), 1u);
    EXPECT_EQ(extents.at(0), 4u);
    const std::vector<std::string> want = {"style " + std::to_string(a) + " 1",
                                           "style " + std::to_string(b) + " 1", Change(user->id, 0)};
    EXPECT_EQ(log_.lines, want);
    LDSetStyleChangedHook(layout_, nullptr);
}

TEST_F(PropagationTest, ADescriptionChangeListsItsChainOnce) {
    for (const char16_t* text : {u"one|", u"two|", u"three"}) AddLine(text, 60, restrel::kBoxText);
    std::vector<int32_t> chains;
    restrel::PropagateTextDescriptionChange(*layout_, td_, true, &chains);
    EXPECT_EQ(chains, std::vector<int32_t>{key_});
    // The last line and the one before it wait for the next flow.
    EXPECT_EQ(chain_->lines[2]->contentChanged, 1);
    EXPECT_EQ(chain_->lines[1]->contentChanged, 1);
    EXPECT_EQ(chain_->relayout, 1);
}

TEST_F(PropagationTest, DeletedRecordsDropTheirUsesAndLogos) {
    const uint32_t five = restrel::CreateStyle(layout_, 0), six = restrel::CreateStyle(layout_, 0);
    TE_RECORD* text = AddLine(u"abcd", 60, restrel::kNormalText);
    const uint32_t logo = LDCreateLogo(layout_);
    restrel::SetCharacterReferences(*layout_, text->characters[0], five, td_);
    restrel::SetCharacterReferences(*layout_, text->characters[1], six, td_);
    restrel::SetCharacterReferences(*layout_, text->characters[2], five, td_);
    text->characters[2].logoReference = int32_t(logo);
    const uint32_t fiveUses = layout_->tables.styles.Find(five)->contentUses;
    const uint32_t sixUses = layout_->tables.styles.Find(six)->contentUses;
    restrel::DeleteCharacterRecords(*layout_, *text, 0, 3);
    EXPECT_EQ(fiveUses - 2,
              layout_->tables.styles.Find(five) ? layout_->tables.styles.Find(five)->contentUses : 0);
    EXPECT_EQ(sixUses - 1,
              layout_->tables.styles.Find(six) ? layout_->tables.styles.Find(six)->contentUses : 0);
    EXPECT_EQ(restrel::FindLogo(layout_, logo), nullptr);
    ASSERT_EQ(text->characters.size(), 2u);
    EXPECT_EQ(text->characters[0].code, u'd');
    EXPECT_EQ(text->remeasure & 16u, 16u);
}

TEST_F(PropagationTest, CachesAndInvalidationOfOneObject) {
    TE_RECORD* text = AddLine(u"ab", 60, restrel::kNormalText);
    // No record goes after the terminator.
    EXPECT_FALSE(
        restrel::InsertNewCharacterRecord(*text, uint32_t(text->characters.size()), 'z', style_, td_));
    EXPECT_TRUE(restrel::InsertNewCharacterRecord(*text, 0, 'z', 7, td_));
    EXPECT_EQ(restrel::GetUsedStyles(*text),
              (std::vector<uint32_t>{style_ < 7 ? style_ : 7, style_ < 7 ? 7 : style_}));
    restrel::ReferenceSet set{{2, 5, 9, 5, 2, 11}, 3, {}};
    restrel::NormaliseReferenceSet(set);
    EXPECT_EQ(set.ids, (std::vector<uint32_t>{2, 5, 9, 11}));
    EXPECT_EQ(set.validCount, 4u);
    text->characters.erase(text->characters.begin()); // the record that no table holds
    // An unchained line: only its boxes.
    chain_->relayout = 0;
    Validate(*text);
    restrel::InvalidateTextObject(*layout_, *text);
    for (const restrel::CachedBox& box : text->boxes) EXPECT_EQ(box.valid, 0u);
    EXPECT_EQ(chain_->relayout, 0);
    EXPECT_FALSE(restrel::MarkChainForRelayout(*layout_, key_ + 50));
}

} // namespace
