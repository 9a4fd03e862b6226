// Text descriptions through the flat interface: creation from the layout's default or the module's
// default type spec, type specs written and read back by family on the test fonts, missing fonts,
// version gates, use counts and the notifications each call makes.
#include <gtest/gtest.h>

#include "title/document/model/Bytes.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextChains.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::TypeSpecBytes;
namespace typespec = restrel::typespec;
using document_test::CallLog;
using document_test::CollectVisitor;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// Starts from a fresh spec so that the size and version words are already valid, then sets values
// that differ from one another. A field read back from the wrong offset would then show up as a
// wrong number.
TypeSpecBytes SpecOf(const std::u16string& family) {
    TypeSpecBytes spec = restrel::FreshTypeSpec();
    restrel::SetDouble(spec.data(), typespec::kWidth, 90.0);
    restrel::SetDouble(spec.data(), typespec::kHeight, 60.0);
    restrel::SetDouble(spec.data(), typespec::kBaselineShift, 4.5);
    document_test::SetFamily(spec.data() + typespec::kFont, family);
    return spec;
}

std::u16string FamilyOf(const TypeSpecBytes& spec) {
    return document_test::Family(spec.data() + typespec::kFont);
}

class TextDescriptionsTest : public document_test::StartedModule {
protected:
    // The buffer must be a fresh spec, not zeros, because LDGetTypeSpec looks at its version word
    // to decide which fields to write. The result is checked with EXPECT since gtest's ASSERT
    // macros cannot be used in a function that returns a value. When the call fails, the caller
    // gets the spec as the call left it.
    TypeSpecBytes Read(LDLayout layout, uint32_t id, bool useMissing, uint8_t expected = 1) {
        TypeSpecBytes spec = restrel::FreshTypeSpec();
        EXPECT_EQ(LDGetTypeSpec(layout, spec.data(), id, useMissing ? 1 : 0), expected);
        return spec;
    }
};

TEST_F(TextDescriptionsTest, WithoutADefaultTheModuleTypeSpecMakesTheFirst) {
    // The layout is created directly because one from NewLayout already has a default description,
    // and the module's type spec would then not be used.
    LDLayout layout = Keep(LDCreateLayout(0));
    ASSERT_EQ(LDGetDefaultTextDescription(layout), 0u);
    const uint32_t id = LDCreateTextDescription(layout, 0);
    // An id of 0 asks for the next free one, and these start at 4096.
    EXPECT_EQ(id, 4096u);
    // The module's state is shared, so the spec is copied while the mutex is held and compared
    // after it is let go.
    const TypeSpecBytes module = restrel::WithModuleMutex([] { return restrel::Module().defaultTypeSpec; });
    const TypeSpecBytes read = Read(layout, id, false);
    EXPECT_EQ(FamilyOf(read), FamilyOf(module));
    // Without this check, two empty family names would also pass the comparison above.
    EXPECT_FALSE(FamilyOf(read).empty());
    EXPECT_EQ(restrel::Double(read.data(), typespec::kHeight),
              restrel::Double(module.data(), typespec::kHeight));
    EXPECT_EQ(LDCreateTextDescription(layout, 7), 7u);
    EXPECT_EQ(LDCreateTextDescription(layout, 7), 4097u) << "a taken id gives the next free one";
    EXPECT_EQ(LDTextDescriptionExists(layout, 7), 1);
    // The walk starts from 0 and ends when 0 comes back. It goes by rising id, not by order of
    // creation, so 7 comes first although 4096 was made before it.
    std::vector<uint32_t> walked;
    for (uint32_t t = LDNextTextDescription(layout, 0); t != 0; t = LDNextTextDescription(layout, t))
        walked.push_back(t);
    EXPECT_EQ(walked, (std::vector<uint32_t>{7, 4096, 4097}));
}

TEST_F(TextDescriptionsTest, WithADefaultANewOneCopiesItWithoutUses) {
    LDLayout layout = NewLayout();
    const uint32_t def = LDGetDefaultTextDescription(layout);
    ASSERT_NE(def, 0u);
    // The default gets a value of its own here, so that a copy of it can be told from a
    // description built out of the module's type spec.
    layout->tables.textDescriptions.Find(def)->txKern = 12.0;
    const uint32_t id = LDCreateTextDescription(layout, 0);
    const restrel::TextDescriptionRecord* made = layout->tables.textDescriptions.Find(id);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->txKern, 12.0);
    EXPECT_EQ(made->fontKey, layout->tables.textDescriptions.Find(def)->fontKey);
    // Uses belong to whoever holds the default, so they are not copied. The new description starts
    // at zero in both counts.
    EXPECT_EQ(made->holderUses + made->contentUses, 0u);
}

TEST_F(TextDescriptionsTest, AFamilyResolvesAndReadsBack) {
    LDLayout layout = NewLayout();
    const uint32_t id = LDCreateTextDescription(layout, 0);
    const TypeSpecBytes spec = SpecOf(u"DejaVu Sans");
    // The last argument is 0, which allows no substitute font. Success therefore means that the
    // family itself was found.
    ASSERT_EQ(LDSetTypeSpec(layout, id, spec.data(), 0), 1);
    const TypeSpecBytes read = Read(layout, id, false);
    EXPECT_EQ(FamilyOf(read), u"DejaVu Sans");
    EXPECT_EQ(restrel::Double(read.data(), typespec::kWidth), 90.0);
    EXPECT_EQ(restrel::Double(read.data(), typespec::kBaselineShift), 4.5);
    EXPECT_EQ(restrel::Word(read.data(), typespec::kFontMissing), 0u);
    EXPECT_EQ(restrel::Word(read.data(), typespec::kSize), restrel::kTypeSpecSize) << "the size word stays";
}

TEST_F(TextDescriptionsTest, AnUninstalledFamilyIsKeptAsMissing) {
    LDLayout layout = NewLayout();
    const uint32_t id = LDCreateTextDescription(layout, 0);
    const TypeSpecBytes spec = SpecOf(u"Nowhere Grotesk");
    // With 1 as the last argument a substitute may be used, so the call succeeds although the
    // family is not installed. The wanted name is kept beside the font that is drawn.
    ASSERT_EQ(LDSetTypeSpec(layout, id, spec.data(), 1), 1);
    const restrel::TextDescriptionRecord* td = layout->tables.textDescriptions.Find(id);
    // The index counts from one: the first font added to an empty list gets 1, not 0.
    EXPECT_EQ(td->missingFont, layout->defaults.missingFonts.size()) << "the index is the list's new length";
    EXPECT_EQ(FamilyOf(Read(layout, id, true)), u"Nowhere Grotesk") << "use-missing gives the wanted font";
    const TypeSpecBytes drawn = Read(layout, id, false);
    EXPECT_NE(FamilyOf(drawn), u"Nowhere Grotesk");
    // Without use-missing the spec names the substitute, and this word is how the caller learns
    // that it is not the wanted font.
    EXPECT_EQ(restrel::Word(drawn.data(), typespec::kFontMissing), 1u);

    // Without substitution: nothing resolves, the description stays, and the change is still reported.
    const uint32_t other = LDCreateTextDescription(layout, 0);
    // This is a copy of the whole record, not a pointer to it, so the comparison after the failed
    // call covers every field that the record's equality covers.
    const restrel::TextDescriptionRecord before = *layout->tables.textDescriptions.Find(other);
    // Creating and setting descriptions above may have left entries in the list of changes.
    // Clearing it means that the one pair found below comes from the failed call.
    LDClearChangedTextDescriptions(layout);
    EXPECT_EQ(LDSetTypeSpec(layout, other, spec.data(), 0), 0);
    EXPECT_EQ(*layout->tables.textDescriptions.Find(other), before);
    CollectVisitor visited;
    LDVisitChangedTextDescriptions(layout, &visited);
    EXPECT_EQ(visited.entries, (Pairs{{other, 1}}));
}

TEST_F(TextDescriptionsTest, TheBaselineShiftIsReadAndWrittenFromVersion3) {
    LDLayout layout = NewLayout();
    const uint32_t id = LDCreateTextDescription(layout, 0);
    TypeSpecBytes spec = SpecOf(u"DejaVu Sans");
    // Version 2 is older than the baseline shift. The spec still holds 4.5 in that field, but the
    // call must ignore it and succeed with the rest.
    restrel::SetWord(spec.data(), typespec::kVersion, 2);
    const double before = layout->tables.textDescriptions.Find(id)->baselineShift;
    ASSERT_EQ(LDSetTypeSpec(layout, id, spec.data(), 1), 1);
    EXPECT_EQ(layout->tables.textDescriptions.Find(id)->baselineShift, before);
    layout->tables.textDescriptions.Find(id)->baselineShift = 8.0;
    TypeSpecBytes old = restrel::FreshTypeSpec();
    restrel::SetWord(old.data(), typespec::kVersion, 2);
    // The -3.0 is a marker in the caller's buffer. A version 2 read must not write this field, so
    // the marker survives, while a fresh spec reads the 8.0 stored in the record.
    restrel::SetDouble(old.data(), typespec::kBaselineShift, -3.0);
    ASSERT_EQ(LDGetTypeSpec(layout, old.data(), id, 0), 1);
    EXPECT_EQ(restrel::Double(old.data(), typespec::kBaselineShift), -3.0);
    EXPECT_EQ(restrel::Double(Read(layout, id, false).data(), typespec::kBaselineShift), 8.0);
}

TEST_F(TextDescriptionsTest, AbsentIdsChangeNothing) {
    LDLayout layout = NewLayout();
    CallLog log;
    // The hook pairs a function with the log it writes to. Both are locals of this test, and the
    // log has to stay alive as long as the hook can be called.
    restrel::HookRecord hook{reinterpret_cast<void*>(&document_test::LogStyle), &log};
    LDSetTextDescriptionChangedHook(layout, &hook);
    const TypeSpecBytes spec = SpecOf(u"DejaVu Sans");
    EXPECT_EQ(LDSetTypeSpec(layout, 9999, spec.data(), 1), 0);
    EXPECT_TRUE(log.lines.empty());
    Read(layout, 9999, false, 0);
    // Here the id is valid and the buffer is null, so the 0 comes from the missing buffer.
    EXPECT_EQ(LDGetTypeSpec(layout, nullptr, LDGetDefaultTextDescription(layout), 0), 0);
    const TypeSpecBytes module = restrel::WithModuleMutex([] { return restrel::Module().defaultTypeSpec; });
    EXPECT_EQ(LDSetDefaultTypeSpec(layout, 9999), 0);
    // The whole spec is compared, so a failed call that had already changed part of the module's
    // default would be caught.
    EXPECT_EQ(restrel::WithModuleMutex([] { return restrel::Module().defaultTypeSpec; }), module);
    EXPECT_EQ(LDCreateTextDescription(nullptr, 0), 0u);
}

TEST_F(TextDescriptionsTest, TheSecondReleaseOfANewOneDeletesIt) {
    LDLayout layout = NewLayout();
    const uint32_t id = LDCreateTextDescription(layout, 0);
    // A new description has no uses, so two retains bring it to 2. The first release leaves 1 and
    // returns 0; the second reaches 0, deletes the description and returns 1.
    ASSERT_EQ(LDRetainTextDescription(layout, id, 1), 1);
    ASSERT_EQ(LDRetainTextDescription(layout, id, 1), 1);
    EXPECT_EQ(LDReleaseTextDescription(layout, id, 1), 0);
    EXPECT_EQ(LDReleaseTextDescription(layout, id, 1), 1);
    EXPECT_EQ(LDTextDescriptionExists(layout, id), 0);
    EXPECT_EQ(LDRetainTextDescription(layout, id, 1), 0);
    EXPECT_EQ(LDRetainTextDescription(layout, LDGetDefaultTextDescription(layout), 2), 0) << "kind 2";
}

TEST_F(TextDescriptionsTest, AnyDescriptionCanBecomeTheModuleDefault) {
    LDLayout layout = NewLayout();
    const uint32_t id = LDCreateTextDescription(layout, 0);
    ASSERT_EQ(LDSetTypeSpec(layout, id, SpecOf(u"DejaVu Sans").data(), 1), 1);
    // The default belongs to the module, not to this layout. The old value is saved so that the
    // last line can put it back for whatever runs next.
    const TypeSpecBytes module = restrel::WithModuleMutex([] { return restrel::Module().defaultTypeSpec; });
    ASSERT_EQ(LDSetDefaultTypeSpec(layout, id), 1);
    const TypeSpecBytes now = restrel::WithModuleMutex([] { return restrel::Module().defaultTypeSpec; });
    EXPECT_EQ(FamilyOf(now), u"DejaVu Sans");
    EXPECT_EQ(restrel::Double(now.data(), typespec::kWidth), 90.0);
    restrel::WithModuleMutex([&module] { restrel::Module().defaultTypeSpec = module; });
}

// A box line typed at one height and given another through its description lays out as the same text
// typed at the new height does: the re-measured characters stay on one line when they fit.
TEST_F(TextDescriptionsTest, AHeightChangeLaysABoxLineOutAtTheNewHeight) {
    // Both widths have room for the three letters at the larger height, so one line is expected
    // each time.
    for (const double width : {150.0, 430.0}) {
        LDLayout layout = Keep(LDCreateLayoutSized(480, 240, 1.0));
        const uint32_t id = LDCreateTextDescription(layout, 0);
        TypeSpecBytes spec = SpecOf(u"DejaVu Sans");
        restrel::SetDouble(spec.data(), typespec::kWidth, 20.0);
        restrel::SetDouble(spec.data(), typespec::kHeight, 20.0);
        restrel::SetDouble(spec.data(), typespec::kBaselineShift, 0.0);
        ASSERT_EQ(LDSetTypeSpec(layout, id, spec.data(), 1), 1);
        // The description becomes the layout's default before the object is made, so that the
        // typed text uses it and the later change of height reaches that text.
        ASSERT_NE(LDSetDefaultTextDescription(layout, id), 0);
        const uint16_t object = LDCreateObject(layout, 0, 40, 60, 100);
        const int32_t chain = LDGetChainKey(layout, object);
        // The version is set first, and the current properties are then read into the struct. Only
        // the position, the size and boxGiven are changed, so the other properties go back as they
        // were.
        restrel::ChainProperty box{};
        box.version = restrel::kChainPropertyVersion;
        ASSERT_NE(LDGetChainProperties(layout, chain, &box), 0);
        box.Position[0] = 40;
        box.Position[1] = 60;
        box.Size[0] = width;
        box.Size[1] = 120;
        box.boxGiven = 1;
        ASSERT_NE(LDSetChainProperties(layout, chain, &box), 0);
        restrel::TextCaret caret{object, 0, 0, 0};
        const std::u16string text = u"HHH";
        ASSERT_NE(LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0), 0);
        // The same description is changed after typing. The characters were measured at 20, and
        // setting the spec has to measure them again at 40 and flow the box anew.
        restrel::SetDouble(spec.data(), typespec::kWidth, 40.0);
        restrel::SetDouble(spec.data(), typespec::kHeight, 40.0);
        ASSERT_EQ(LDSetTypeSpec(layout, id, spec.data(), 1), 1);
        const restrel::TextChain* flowed = restrel::FindChainOfObject(*layout, chain);
        ASSERT_NE(flowed, nullptr);
        std::vector<std::u16string> lines;
        // A null line adds an empty string instead of being skipped, so a stray entry in the chain
        // would make the comparison below fail. Records with code 0, such as the terminator, add
        // no letter.
        for (const restrel::TE_RECORD* line : flowed->lines) {
            std::u16string t;
            if (line)
                for (const restrel::TextCharacter& c : line->characters)
                    if (c.code != 0) t.push_back(char16_t(c.code));
            lines.push_back(t);
        }
        // The whole list is compared, so a break such as "HH" and "H" fails just as a lost letter
        // does.
        EXPECT_EQ(lines, (std::vector<std::u16string>{text})) << "box width " << width;
    }
}

} // namespace
