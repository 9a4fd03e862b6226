// Styles through the flat interface: ids, the settings and fragment records with their version gates,
// painter shader references, use counts and deletion, and the notifications each call makes.
#include <gtest/gtest.h>

#include <cstring>

#include "title/document/model/TableRecords.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using document_test::CallLog;
using document_test::CollectVisitor;
using restrel::FragmentRecord;
using restrel::HookRecord;
using restrel::StyleBaseRecord;

using Lines = std::vector<std::string>;

// Styles are driven through the LD calls, and the tables are read directly where the interface
// would hide a value or refuse to show it. Both hooks write into log_, so the order of shader and
// style reports is part of what is tested. A style owns its shaders: replacing a reference deletes
// the old shader, a duplicate gets new ones, and the last release removes the style together with
// them. The layout starts without styles, which makes the ids predictable.
class StylesTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayout(0)); // no default style: the table starts empty
        ASSERT_NE(layout_, nullptr);
        style_ = {reinterpret_cast<void*>(&document_test::LogStyle), &log_};
        shader_ = {reinterpret_cast<void*>(&document_test::LogShader), &log_};
        LDSetStyleChangedHook(layout_, &style_);
        LDSetShaderChangedHook(layout_, &shader_);
    }
    LDLayout layout_ = nullptr;
    CallLog log_;
    HookRecord style_, shader_;
};

TEST_F(StylesTest, IdsStartAt4096AndARequestedFreeIdIsTaken) {
    EXPECT_EQ(LDCreateStyle(layout_, 0), 4096u);
    EXPECT_EQ(LDCreateStyle(layout_, 0), 4097u);
    // A free id is accepted even below 4096, and taking it does not disturb the numbering that
    // goes on from 4098.
    EXPECT_EQ(LDCreateStyle(layout_, 12), 12u);
    EXPECT_EQ(LDCreateStyle(layout_, 4096), 4098u);
    EXPECT_EQ(LDCreateStyle(nullptr, 0), 0u);
    // Walking the table in ascending order.
    std::vector<uint32_t> walked;
    for (uint32_t id = LDNextStyle(layout_, 0); id != 0; id = LDNextStyle(layout_, id)) walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<uint32_t>{12, 4096, 4097, 4098}));
    // 13 is not in the table, so the walk ends there and does not skip ahead to 4096.
    EXPECT_EQ(LDNextStyle(layout_, 13), 0u);
    EXPECT_EQ(LDNextStyle(nullptr, 0), 0u);
    // The log follows the order of creation, unlike the ascending walk, and the call without a
    // layout adds no line.
    EXPECT_EQ(log_.lines, (Lines{"style 4096 8", "style 4097 8", "style 12 8", "style 4098 8"}));
}

TEST_F(StylesTest, SettingsAreClampedAndGatedByVersion) {
    const uint32_t id = LDCreateStyle(layout_, 0);
    StyleBaseRecord in{};
    in.version = 4;
    in.type = 3;
    in.lineGradient = 7;
    // The reference in the record is not stored; reading gives the style's own id back.
    in.styleRef = 99;
    // -250 is cut to the lower limit of -100, while 100 in the other direction is kept as it is.
    in.faceDistortX = -250.0;
    in.faceDistortY = 100.0;
    in.linked = 1;
    in.shadow_softness = 2.5;
    in.PainterRampType = 2;
    ASSERT_EQ(LDSetStyleBase(layout_, &in, id), 1);
    StyleBaseRecord out{};
    out.version = 4;
    ASSERT_EQ(LDGetStyleBase(layout_, id, &out), 1);
    EXPECT_EQ(out.type, 3u);
    EXPECT_EQ(out.lineGradient, 1);
    EXPECT_EQ(out.styleRef, id);
    EXPECT_EQ(out.faceDistortX, -100.0);
    EXPECT_EQ(out.faceDistortY, 100.0);
    EXPECT_EQ(out.linked, 1);
    EXPECT_EQ(out.shadow_softness, 2.5);
    EXPECT_EQ(out.PainterRampType, 2u);
    // Version 3 neither writes nor reads the ramp type.
    in.version = 3;
    in.PainterRampType = 1;
    ASSERT_EQ(LDSetStyleBase(layout_, &in, id), 1);
    StyleBaseRecord old{};
    old.version = 3;
    // 77 was never written to the style, so it can only survive in the record if the read leaves
    // the field alone.
    old.PainterRampType = 77;
    ASSERT_EQ(LDGetStyleBase(layout_, id, &old), 1);
    EXPECT_EQ(old.PainterRampType, 77u);
    // The table shows what the version-3 read cannot: the ramp type is still the 2 written by
    // version 4, not the 1 just sent.
    EXPECT_EQ(layout_->tables.styles.Find(id)->PainterRampType, 2u);
    EXPECT_EQ(LDSetStyleBase(layout_, nullptr, id), 0);
    EXPECT_EQ(LDGetStyleBase(layout_, 4242, &out), 0);
    EXPECT_EQ(LDGetStyleBase(layout_, 0, &out), 0);
}

TEST_F(StylesTest, FragmentsPastTheEndAreFilledWithDefaults) {
    const uint32_t id = LDCreateStyle(layout_, 0);
    FragmentRecord f{};
    f.version = 5;
    f.size = -3.0;
    f.ghost = 9;
    f.placeHolderShaderIndex = 4;
    f.painterMix[0] = 2;
    ASSERT_EQ(LDSetFragment(layout_, id, 0, &f), 1);
    ASSERT_EQ(LDSetFragment(layout_, id, 1, &f), 1);
    // The style has two fragments at this point. Writing index 5 makes six of them, and 2, 3 and 4
    // come into being as fillers.
    ASSERT_EQ(LDSetFragment(layout_, id, 5, &f), 1);
    ASSERT_EQ(LDGetFragmentCount(layout_, id), 6u);
    for (uint32_t i = 2; i <= 4; ++i) {
        FragmentRecord got{};
        got.version = 5;
        ASSERT_EQ(LDGetFragment(layout_, id, i, &got), 1);
        // A filler's place-holder index is all ones and not 0, as 0 would be a valid index.
        EXPECT_EQ(got.placeHolderShaderIndex, 0xFFFFFFFFu) << i;
        EXPECT_EQ(got.size, 0.0);
        EXPECT_EQ(got.painterMix[0], 0);
    }
    FragmentRecord got{};
    got.version = 5;
    ASSERT_EQ(LDGetFragment(layout_, id, 5, &got), 1);
    EXPECT_EQ(got.size, 0.0); // a negative size is stored as 0
    EXPECT_EQ(got.ghost, 1);
    EXPECT_EQ(got.placeHolderShaderIndex, 4u);
    EXPECT_EQ(got.painterMix[0], 2);
    // Version 4 leaves the place-holder shader index on both roads.
    FragmentRecord v4 = f;
    v4.version = 4;
    // 11 is offered by a version without the field, so the 4 stored earlier must remain; 123 does
    // the same job for the read below.
    v4.placeHolderShaderIndex = 11;
    ASSERT_EQ(LDSetFragment(layout_, id, 5, &v4), 1);
    FragmentRecord read4{};
    read4.version = 4;
    read4.placeHolderShaderIndex = 123;
    ASSERT_EQ(LDGetFragment(layout_, id, 5, &read4), 1);
    EXPECT_EQ(read4.placeHolderShaderIndex, 123u);
    EXPECT_EQ(layout_->tables.styles.Find(id)->fragments[5].placeHolderShaderIndex, 4u);
    // 6 equals the count and lies one past the last fragment. Reading there fails and does not
    // lengthen the list as a write does.
    EXPECT_EQ(LDGetFragment(layout_, id, 6, &got), 0);
    EXPECT_EQ(LDGetFragmentCount(nullptr, id), 0u);
    EXPECT_EQ(LDGetFragmentCount(layout_, 0), 0u);
}

TEST_F(StylesTest, FragmentsAreInsertedAndDeletedInRange) {
    const uint32_t id = LDCreateStyle(layout_, 0);
    FragmentRecord f[3]{};
    for (int i = 0; i < 3; ++i) {
        f[i].version = 5;
        f[i].size = i + 1.0;
    }
    EXPECT_EQ(LDInsertFragments(layout_, id, 0, 1, f), 0); // no fragment to insert before
    ASSERT_EQ(LDSetFragment(layout_, id, 0, &f[0]), 1);
    // The new fragments go in front of index 0 in their given order, so sizes 2 and 3 come before
    // the old 1.
    ASSERT_EQ(LDInsertFragments(layout_, id, 0, 2, f + 1), 1);
    // This reference is used again after the deletion, which relies on the style keeping the same
    // list and changing it in place.
    const auto& fragments = layout_->tables.styles.Find(id)->fragments;
    ASSERT_EQ(fragments.size(), 3u);
    EXPECT_EQ(fragments[0].size, 2.0);
    EXPECT_EQ(fragments[1].size, 3.0);
    EXPECT_EQ(fragments[2].size, 1.0);
    // The two numbers are a first index and an end one past the last. 2 to 1 runs backwards and 0
    // to 4 passes the three fragments, so both are refused; 0 to 2 removes the first two.
    EXPECT_EQ(LDDeleteFragments(layout_, id, 2, 1), 0);
    EXPECT_EQ(LDDeleteFragments(layout_, id, 0, 4), 0);
    ASSERT_EQ(LDDeleteFragments(layout_, id, 0, 2), 1);
    ASSERT_EQ(fragments.size(), 1u);
    EXPECT_EQ(fragments[0].size, 1.0);
}

TEST_F(StylesTest, ShaderReferencesByPainterNumber) {
    const uint32_t id = LDCreateStyle(layout_, 0);
    // Painters 0 and 1 can be read but not set. -1, 2 to 15 and 1000 to 1015 allow both, tested at
    // the ends of each range, and the numbers just outside are refused.
    struct Case {
        int32_t painter;
        uint8_t set;
        uint8_t get;
    } cases[] = {{0, 0, 1}, {1, 0, 1},  {16, 0, 0},   {999, 0, 0},  {-2, 0, 0},  {-1, 1, 1},
                 {2, 1, 1}, {15, 1, 1}, {1000, 1, 1}, {1015, 1, 1}, {1016, 0, 0}};
    for (const Case& c : cases) {
        const uint32_t shader = restrel::CreateShader(layout_, 0);
        EXPECT_EQ(LDSetShaderRef(layout_, id, c.painter, shader), c.set) << c.painter;
        restrel::ShaderRefRecord ref{1, 0};
        EXPECT_EQ(LDGetShaderRef(layout_, id, c.painter, &ref), c.get) << c.painter;
        // For 0 and 1 the read succeeds although the write was refused, so the shader is compared
        // only where it was really stored.
        if (c.set) {
            EXPECT_EQ(ref.shader, shader) << c.painter;
        }
    }
    // Replacing a reference deletes the shader it named.
    const uint32_t first = restrel::CreateShader(layout_, 0), second = restrel::CreateShader(layout_, 0);
    ASSERT_EQ(LDSetShaderRef(layout_, id, 3, first), 1);
    log_.lines.clear();
    ASSERT_EQ(LDSetShaderRef(layout_, id, 3, second), 1);
    EXPECT_EQ(layout_->tables.shaders.Find(first), nullptr);
    // The old shader is reported as deleted first, then the new one gains its user, and the style
    // comes last.
    EXPECT_EQ(log_.lines,
              (Lines{"shader " + std::to_string(first) + " 16", "shader " + std::to_string(second) + " 2",
                     "style " + std::to_string(id) + " 1"}));
}

TEST_F(StylesTest, UsesAreCountedByKindAndTheLastReleaseDeletesTheStyleAndItsShaders) {
    const uint32_t id = LDCreateStyle(layout_, 0);
    const uint32_t shader = restrel::CreateShader(layout_, 0);
    ASSERT_EQ(LDSetShaderRef(layout_, id, 1000, shader), 1);
    // The kinds are 0 and 1; with 2, neither call has anything to count.
    EXPECT_EQ(LDRetainStyle(layout_, id, 2), 0);
    EXPECT_EQ(LDReleaseStyle(layout_, id, 2), 0);
    log_.lines.clear();
    ASSERT_EQ(LDRetainStyle(layout_, id, 0), 1);
    ASSERT_EQ(LDRetainStyle(layout_, id, 1), 1);
    EXPECT_EQ(log_.lines,
              (Lines{"style " + std::to_string(id) + " 2", "style " + std::to_string(id) + " 2"}));
    // Both start at 9, a count that is never reached here, so the values checked were written by
    // the call.
    uint8_t content = 9, holder = 9;
    ASSERT_EQ(LDGetStyleUse(layout_, id, &content, &holder), 1);
    EXPECT_EQ(content, 1);
    EXPECT_EQ(holder, 1);
    // A release answers 1 only when it deletes the style. Kind 0 is the holder count, and the
    // content use of kind 1 still keeps the style alive.
    EXPECT_EQ(LDReleaseStyle(layout_, id, 0), 0);
    ASSERT_EQ(LDGetStyleUse(layout_, id, &content, &holder), 1);
    EXPECT_EQ(holder, 0);
    log_.lines.clear();
    // Earlier marks are cleared so that the number checked at the end comes from the last release
    // alone.
    LDClearChangedStyles(layout_);
    EXPECT_EQ(LDReleaseStyle(layout_, id, 1), 1);
    EXPECT_EQ(LDStyleExists(layout_, id), 0);
    EXPECT_EQ(layout_->tables.shaders.Find(shader), nullptr);
    const std::string s = std::to_string(id);
    EXPECT_EQ(log_.lines,
              (Lines{"shader " + std::to_string(shader) + " 16", "style " + s + " 16", "style " + s + " 4"}));
    CollectVisitor styles;
    LDVisitChangedStyles(layout_, &styles);
    // The two style reports, 16 and 4, merge into one entry for the id: 16 + 4 = 20. The entry
    // stays in the list although the style is gone.
    EXPECT_EQ(styles.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{id, 20}}));
    EXPECT_EQ(LDReleaseStyle(layout_, id, 1), 0); // gone
}

TEST_F(StylesTest, ADuplicateHasItsOwnShadersAndOneUse) {
    const uint32_t id = LDCreateStyle(layout_, 0);
    const uint32_t shader = restrel::CreateShader(layout_, 0);
    ASSERT_EQ(LDSetShaderRef(layout_, id, 4, shader), 1);
    FragmentRecord f{};
    f.version = 5;
    f.size = 6.0;
    ASSERT_EQ(LDSetFragment(layout_, id, 0, &f), 1);
    const uint32_t copy = LDDuplicateStyle(layout_, id);
    ASSERT_NE(copy, 0u);
    const restrel::StyleRecord& made = *layout_->tables.styles.Find(copy);
    // A created style starts without uses, as the counts in the test above show, but a duplicate
    // already has one content use. Its caller needs no retain and owes one release.
    EXPECT_EQ(made.contentUses, 1u);
    EXPECT_EQ(made.fragments.size(), 1u);
    // The new reference must differ from the old one and also name a real shader, or deleting
    // either style would damage the other.
    EXPECT_NE(made.painterShaders[4], shader);
    EXPECT_NE(layout_->tables.shaders.Find(made.painterShaders[4]), nullptr);
    EXPECT_EQ(LDDuplicateStyle(layout_, 4242), 0u);
}

} // namespace
