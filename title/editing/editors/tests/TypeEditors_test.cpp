// The type specification editors over real text descriptions: size and ratio folded into height and
// width, the font's type, the font mapping's fallback, the default description followed or copied,
// a selection's descriptions merged and written in place, into copies or joined per object, and the
// built-in default's bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "title/editing/editors/TypeEditors.h"

namespace {

using namespace Lumaret::Implementation;
using editor_tests::ChildStructure;
using editor_tests::ReadName;
using editor_tests::ReadReal;
using editor_tests::TestReportLink;
using editor_tests::TestState;

int32_t SetText(Lumaret::Structure* structure, const char* key, const std::u16string& text) {
    return static_cast<Lumaret::KeyAccess::Write::WString*>(structure)->Set(key, int32_t(text.size()),
                                                                            text.data());
}

std::u16string GetText(Lumaret::Structure* structure, const char* key) {
    char16_t text[128] = {};
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::WString*>(structure)->Get(key, text, 128), 0) << key;
    return std::u16string(text);
}

void SetName(FontDescription* font, const std::u16string& name) {
    font->fontName.fill(0);
    std::copy(name.begin(), name.end(), font->fontName.begin());
    font->familyName.fill(0);
    std::copy(name.begin(), name.end(), font->familyName.begin());
}

std::u16string Name(const FontDescription& font) {
    return std::u16string(font.fontName.data());
}

class TypeEditors : public editor_tests::StartedEditors {
protected:
    void SetUp() override {
        doc_ = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override { LDDestroyLayout(doc_); }

    // A new description of the height and width in DejaVu Sans.
    uint32_t Description(double height, double width, uint32_t technology = kTrueTypeTechnology) {
        const uint32_t id = LDCreateTextDescription(doc_, 0);
        EXPECT_NE(id, 0u);
        TypeSpec spec = LoadDefaultTypeSpec();
        spec.height = height;
        spec.width = width;
        SetName(&spec.font, u"DejaVu Sans");
        spec.font.kindCode = technology;
        EXPECT_TRUE(WriteTypeSpec(doc_, id, spec));
        return id;
    }
    TypeSpec Read(uint32_t id) {
        TypeSpec spec = LoadDefaultTypeSpec();
        EXPECT_TRUE(ReadTypeSpec(doc_, id, &spec)) << id;
        return spec;
    }
    // Text of its own chain with the characters on the descriptions, one each.
    uint32_t Text(const std::vector<uint32_t>& descriptions) {
        const uint16_t id = LDCreateObject(doc_, 0, 40, 40, 100);
        LDSetObjectWidth(doc_, id, 600);
        LDSetObjectHeight(doc_, id, 200);
        const std::u16string text(descriptions.size(), u'H');
        restrel::TextCaret caret{id, 0, 0, 0};
        EXPECT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
        const auto chain = uint32_t(LDGetChainKey(doc_, id));
        EXPECT_EQ(LDSetCharStyles(doc_, chain, 0, int32_t(descriptions.size()), nullptr, descriptions.data()),
                  int32_t(descriptions.size()));
        return chain;
    }
    std::vector<uint32_t> Descriptions(uint32_t chain, int32_t count) {
        std::vector<uint32_t> out(size_t(count), 0);
        EXPECT_EQ(LDGetCharStyles(doc_, chain, 0, count, nullptr, out.data(), nullptr), count);
        return out;
    }
    std::unique_ptr<TextSpecEditor> Heavy() {
        std::unique_ptr<TextSpecEditor> editor(CreateTextSpecHeavy(&state_, &link_));
        EXPECT_NE(editor, nullptr);
        return editor;
    }

    LDLayout doc_ = nullptr;
    TestState state_;
    TestReportLink link_;
};

TEST_F(TypeEditors, SizeAndRatioFoldIntoHeightAndWidth) {
    const uint32_t id = Description(20, 10);
    auto editor = Heavy();
    editor->SetTextDescription(id);
    ASSERT_TRUE(editor->Refresh(doc_));
    Lumaret::Structure* const text = editor->GetStructure();
    EXPECT_EQ(ReadReal(text, "size").value, 20.0);
    EXPECT_EQ(ReadReal(text, "ratio").value, 0.5);
    ASSERT_EQ(text->SetReal("size", 40.0), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    EXPECT_EQ(Read(id).height, 40.0);
    EXPECT_EQ(Read(id).width, 20.0);
    // A written height wins over a written size.
    ASSERT_TRUE(editor->Refresh(doc_));
    ASSERT_EQ(text->SetReal("size", 60.0), 0);
    ASSERT_EQ(text->SetReal("height", 25.0), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    EXPECT_EQ(Read(id).height, 25.0);
    EXPECT_EQ(Read(id).width, 20.0);
}

TEST_F(TypeEditors, RatioOfAZeroHeightIsOne) {
    const uint32_t id = Description(0, 10);
    auto editor = Heavy();
    editor->SetTextDescription(id);
    ASSERT_TRUE(editor->Refresh(doc_));
    EXPECT_EQ(ReadReal(editor->GetStructure(), "ratio").value, 1.0);
    ASSERT_EQ(editor->GetStructure()->SetReal("size", 20.0), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    EXPECT_EQ(Read(id).height, 20.0);
    EXPECT_EQ(Read(id).width, 20.0);
}

TEST_F(TypeEditors, FontTypeByTechnology) {
    struct Case {
        uint32_t technology;
        const char* type;
    };
    for (const Case c : {Case{6, "Corvane Type 1"}, Case{5, "TrueType"}, Case{0, "TrueType"}}) {
        TypeSpecEditRecord record;
        record.spec.font.kindCode = c.technology;
        DeriveEditFields(&record);
        EXPECT_EQ(record.type, c.technology == 6 ? 1 : 0) << c.technology;
    }
    for (const int32_t type : {0, 1}) {
        TypeSpecEditRecord record;
        record.type = type;
        FoldEditFields(&record);
        EXPECT_EQ(record.spec.font.kindCode, type == 1 ? 6u : 5u);
    }
    const uint32_t id = Description(20, 20);
    auto editor = Heavy();
    editor->SetTextDescription(id);
    ASSERT_TRUE(editor->Refresh(doc_));
    Lumaret::Structure* const font = ChildStructure(editor->GetStructure(), "font");
    int32_t code = -1;
    EXPECT_EQ(ReadName(font, "type", &code), "TrueType");
    ASSERT_EQ(font->SetOpaque("type", 1), 0);
    EXPECT_EQ(ReadName(font, "type", &code), "Corvane Type 1");
    EXPECT_TRUE(editor->IsModified());
    ASSERT_EQ(font->SetOpaque("type", 0), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    EXPECT_EQ(Read(id).font.kindCode, kTrueTypeTechnology);
}

TEST_F(TypeEditors, UnmatchedFontKeepsThePreviousOne) {
    const uint32_t id = Description(20, 20);
    auto editor = Heavy();
    editor->SetTextDescription(id);
    ASSERT_TRUE(editor->Refresh(doc_));
    Lumaret::Structure* const font = ChildStructure(editor->GetStructure(), "font");
    const std::u16string before = Name(Read(id).font);
    ASSERT_FALSE(before.empty());
    const std::u16string unknown = u"No Face Of This Name";
    ASSERT_EQ(SetText(font, "name", unknown), 0);
    ASSERT_EQ(SetText(font, "family", unknown), 0);
    ASSERT_EQ(font->SetBoolean("italic", true), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    const TypeSpec after = Read(id);
    EXPECT_EQ(Name(after.font), before);
    EXPECT_EQ(std::u16string(after.font.familyName.data()), u"DejaVu Sans");
    EXPECT_EQ(after.font.italicBits & 1u, 0u) << "the whole previous description";
}

TEST_F(TypeEditors, LongFontNamesAreCut) {
    const uint32_t id = Description(20, 20);
    auto editor = Heavy();
    editor->SetTextDescription(id);
    ASSERT_TRUE(editor->Refresh(doc_));
    Lumaret::Structure* const font = ChildStructure(editor->GetStructure(), "font");
    const std::u16string longName(100, u'x');
    SetText(font, "name", longName);
    SetText(font, "family", longName);
    EXPECT_EQ(GetText(font, "name").size(), 63u);
    EXPECT_EQ(GetText(font, "family").size(), 31u);
}

TEST_F(TypeEditors, NonFiniteSizesNeverReachTheDocument) {
    const uint32_t id = Description(20, 10);
    auto editor = Heavy();
    editor->SetTextDescription(id);
    ASSERT_TRUE(editor->Refresh(doc_));
    editor->GetStructure()->SetReal("size", std::numeric_limits<double>::quiet_NaN());
    editor->GetStructure()->SetReal("ratio", std::numeric_limits<double>::infinity());
    editor->Commit(doc_);
    EXPECT_TRUE(std::isfinite(Read(id).height));
    EXPECT_TRUE(std::isfinite(Read(id).width));
}

TEST_F(TypeEditors, DefaultEditorCopiesUnlessLinked) {
    const uint32_t first = Description(20, 20);
    ASSERT_NE(LDSetDefaultTextDescription(doc_, first), 0);
    Text({first}); // the text that keeps the old default
    auto editor = Heavy();
    editor->UseLayoutDefault();
    EXPECT_TRUE(editor->UsesLayoutDefault());
    ASSERT_TRUE(editor->Refresh(doc_));
    EXPECT_EQ(editor->GetTextDescription(), first);
    ASSERT_EQ(editor->GetStructure()->SetReal("kerning", 5.0), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    const uint32_t second = LDGetDefaultTextDescription(doc_);
    EXPECT_NE(second, first);
    EXPECT_EQ(Read(first).kerning, 0.0) << "the old default stays with its text";
    EXPECT_EQ(Read(second).kerning, 5.0);
    Text({second});
    ASSERT_TRUE(editor->Refresh(doc_));
    ASSERT_EQ(editor->GetStructure()->SetReal("kerning", 6.0), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    const uint32_t third = LDGetDefaultTextDescription(doc_);
    EXPECT_NE(third, second);
    // Linked, the current default is rewritten.
    ASSERT_TRUE(editor->Refresh(doc_));
    ASSERT_EQ(editor->GetStructure()->SetBoolean("linked", true), 0);
    ASSERT_EQ(editor->GetStructure()->SetReal("kerning", 7.0), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    EXPECT_EQ(LDGetDefaultTextDescription(doc_), third);
    EXPECT_EQ(Read(third).kerning, 7.0);
    // Committing without a change writes nothing.
    ASSERT_TRUE(editor->Refresh(doc_));
    EXPECT_FALSE(editor->IsModified());
    EXPECT_TRUE(editor->Commit(doc_));
    EXPECT_EQ(LDGetDefaultTextDescription(doc_), third);
}

TEST_F(TypeEditors, DefaultEditorMakesADefaultWhereThereIsNone) {
    auto editor = Heavy();
    editor->UseLayoutDefault();
    const uint32_t before = LDGetDefaultTextDescription(doc_);
    ASSERT_TRUE(editor->Refresh(doc_));
    EXPECT_NE(editor->GetTextDescription(), 0u);
    if (before == 0) {
        EXPECT_EQ(LDGetDefaultTextDescription(doc_), editor->GetTextDescription());
    }
}

TEST_F(TypeEditors, BuiltInDefaultBytes) {
    uint8_t bytes[TypeSpec::kSize] = {};
    LoadDefaultTypeSpec().ToBytes(bytes);
    const uint8_t size[] = {0x70, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes, size, sizeof size), 0);
    const uint8_t seventyFive[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x52, 0x40}; // 75.0
    EXPECT_EQ(std::memcmp(bytes + 48, seventyFive, 8), 0);
    const uint8_t font[] = {0x20, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes + 80, font, sizeof font), 0);
    EXPECT_EQ(bytes[80 + 272], 2);
    for (size_t i = 8; i < 48; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // Read back field by field.
    const TypeSpec back = TypeSpec::FromBytes(bytes);
    EXPECT_EQ(back.smallCapsSize, 75.0);
    EXPECT_EQ(back.font.recordSize, 288u);
    // An older version carries no baseline shift.
    bytes[4] = 2;
    bytes[72 + 7] = 0x40;
    EXPECT_EQ(TypeSpec::FromBytes(bytes).baselineShift, 0.0);
}

class SelectionTypes : public TypeEditors {
protected:
    void SetUp() override {
        TypeEditors::SetUp();
        structures_ = std::make_unique<TypeSpecStructures>(&state_, &link_);
        ASSERT_NE(structures_->GetStructure(), nullptr);
    }
    void TearDown() override {
        structures_.reset();
        TypeEditors::TearDown();
    }
    std::unique_ptr<TypeSpecStructures> structures_;
};

TEST_F(SelectionTypes, MixedHeightsAndCopiesOnCommit) {
    const uint32_t low = Description(20, 20), high = Description(30, 30);
    const uint32_t chain = Text({low, low, high, high});
    // Other text uses the originals too.
    LDRetainTextDescription(doc_, low, 0);
    LDRetainTextDescription(doc_, high, 0);
    structures_->AddRun(low, chain, 0, 2);
    structures_->AddRun(high, chain, 2, 2);
    structures_->Refresh(doc_);
    Lumaret::Structure* const text = structures_->GetStructure();
    EXPECT_EQ(ReadReal(text, "height").code, 120);
    EXPECT_EQ(ReadReal(text, "kerning").value, 0.0);
    ASSERT_EQ(ChildStructure(text, "font")->SetBoolean("bold", true), 0);
    structures_->SetCopyOnCommit(true);
    structures_->Commit(doc_, false);
    const std::vector<uint32_t> now = Descriptions(chain, 4);
    EXPECT_EQ(now[0], now[1]);
    EXPECT_EQ(now[2], now[3]);
    for (const uint32_t id : {now[0], now[2]}) {
        EXPECT_NE(id, low);
        EXPECT_NE(id, high);
        EXPECT_EQ(Read(id).font.boldBits & 1u, 1u);
    }
    EXPECT_EQ(Read(now[0]).height, 20.0);
    EXPECT_EQ(Read(now[2]).height, 30.0);
    EXPECT_EQ(Read(low).font.boldBits & 1u, 0u) << "the originals are left as they were";
    EXPECT_EQ(structures_->Runs().count(now[0]), 1u);
    EXPECT_EQ(structures_->Runs().count(low), 0u);
    EXPECT_TRUE(structures_->TakeRunsChanged());
}

TEST_F(SelectionTypes, CaretRewritesInPlace) {
    const uint32_t id = Description(20, 20);
    const uint32_t chain = Text({id, id, id});
    structures_->AddRun(id, chain, 1, 0);
    structures_->Refresh(doc_);
    ASSERT_EQ(structures_->GetStructure()->SetReal("kerning", 3.0), 0);
    structures_->SetCopyOnCommit(false);
    structures_->Commit(doc_, true); // the link flag does not join a caret
    EXPECT_EQ(Descriptions(chain, 3), (std::vector<uint32_t>{id, id, id}));
    EXPECT_EQ(Read(id).kerning, 3.0);
    // Whole text objects without the link flag: in place too, for every text that uses the description.
    const uint32_t other = Text({id, id});
    structures_->ClearRuns();
    structures_->AddRun(id, chain, 0, 3);
    structures_->Refresh(doc_);
    ASSERT_EQ(structures_->GetStructure()->SetReal("kerning", 4.0), 0);
    structures_->Commit(doc_, false);
    EXPECT_EQ(Descriptions(chain, 3), (std::vector<uint32_t>{id, id, id}));
    EXPECT_EQ(Descriptions(other, 2), (std::vector<uint32_t>{id, id}));
    EXPECT_EQ(Read(id).kerning, 4.0);
    EXPECT_FALSE(structures_->TakeRunsChanged());
}

TEST_F(SelectionTypes, LinkJoinsAnObjectsRunsOnTheHighestDescription) {
    const uint32_t first = Description(20, 20), second = Description(30, 30);
    ASSERT_LT(first, second);
    const uint32_t chain = Text({first, first, second, second});
    structures_->AddRun(first, chain, 0, 2);
    structures_->AddRun(second, chain, 2, 2);
    structures_->Refresh(doc_);
    ASSERT_EQ(structures_->GetStructure()->SetReal("slant", 12.0), 0);
    structures_->SetCopyOnCommit(true);
    structures_->Commit(doc_, true);
    const std::vector<uint32_t> now = Descriptions(chain, 4);
    EXPECT_EQ(now, (std::vector<uint32_t>(4, now[0])));
    EXPECT_NE(now[0], first);
    EXPECT_NE(now[0], second);
    EXPECT_EQ(Read(now[0]).height, 30.0);
    EXPECT_EQ(Read(now[0]).slant, 12.0);
    ASSERT_EQ(structures_->Runs().size(), 1u);
    EXPECT_EQ(structures_->Runs().at(now[0]).size(), 2u) << "both runs stay with the joined description";
}

TEST_F(SelectionTypes, NoDescriptionAddsNoRun) {
    structures_->AddRun(0, 1, 0, 3);
    EXPECT_TRUE(structures_->Runs().empty());
    EXPECT_FALSE(structures_->TakeRunsChanged());
    const uint32_t id = Description(20, 20);
    structures_->AddRun(id, 1, 0, 3);
    EXPECT_TRUE(structures_->TakeRunsChanged());
    // The same description again, whatever its runs.
    structures_->ClearRuns();
    structures_->AddRun(id, 1, 1, 2);
    EXPECT_FALSE(structures_->TakeRunsChanged());
    structures_->ClearRuns();
    EXPECT_TRUE(structures_->TakeRunsChanged());
}

TEST_F(SelectionTypes, VanishedDescriptionIsSkipped) {
    const uint32_t id = Description(20, 20);
    structures_->AddRun(id, 1, 0, 0);
    structures_->Refresh(doc_);
    ASSERT_EQ(structures_->GetStructure()->SetReal("kerning", 3.0), 0);
    LDReleaseTextDescription(doc_, id, 0);
    structures_->Commit(doc_, false);
    TypeSpec spec = LoadDefaultTypeSpec();
    EXPECT_FALSE(ReadTypeSpec(doc_, id, &spec));
}

} // namespace
