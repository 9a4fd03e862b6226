// Logos, file references, layout tags, the background and graphic object defaults through the flat
// interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "title/document/tests/DocumentTesting.h"

namespace {

using document_test::CallLog;
using document_test::CollectVisitor;
using restrel::BackgroundData;
using restrel::FileReferenceData;
using restrel::GraphicDefaultsData;
using restrel::HookRecord;
using restrel::LogoData;

using Lines = std::vector<std::string>;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// Gives each test a layout made once the base module is up. The assert in SetUp is fatal, so gtest
// skips the test body when no layout came back, and the tests can use layout_ unchecked.
class ReferencesTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = NewLayout();
        ASSERT_NE(layout_, nullptr);
    }
    LDLayout layout_ = nullptr;
};

// The number returned is the id to look the entry up by, and 0 means nothing was added. Textures
// and logos count separately, so both kinds can hold an entry 1000, and a lookup must go through
// the getter of the right kind.
TEST_F(ReferencesTest, FileReferencesAreNumberedFrom1000PerKind) {
    EXPECT_EQ(LDAddTextureFileReference(layout_, u"C:\\a.png"), 1000);
    EXPECT_EQ(LDAddTextureFileReference(layout_, u"C:\\b.png"), 1001);
    EXPECT_EQ(LDAddTextureFileReference(layout_, u"C:\\a.png"), 1000) << "found again";
    EXPECT_EQ(LDAddTextureFileReference(layout_, u"C:\\A.png"), 1002) << "case matters";
    EXPECT_EQ(LDAddLogoFileReference(layout_, u"C:\\a.png"), 1000) << "a logo file is an entry of its own";
    EXPECT_EQ(LDAddLogoFileReference(layout_, nullptr), 0);
    EXPECT_EQ(LDAddLogoFileReference(nullptr, u"x"), 0);
    // Three texture paths (a, b and A) and one logo path; the repeated path and the two null calls
    // added no entry.
    EXPECT_EQ(layout_->tables.fileReferences.size(), 4u);

    FileReferenceData record{};
    ASSERT_EQ(LDGetTextureFileReference(layout_, 1001, &record), 1);
    EXPECT_EQ(std::u16string(record.fileString), u"C:\\b.png");
    EXPECT_EQ(record.seClass, 2);
    EXPECT_EQ(record.seCode, 1001);
    ASSERT_EQ(LDGetLogoFileReference(layout_, 1000, &record), 1);
    EXPECT_EQ(record.seClass, 1);
    EXPECT_EQ(LDGetLogoFileReference(layout_, 1001, &record), 0) << "1001 is a texture file only";
    // Texture 1001 exists, so the 0 here comes from the null record alone.
    EXPECT_EQ(LDGetTextureFileReference(layout_, 1001, nullptr), 0);
}

// The path field gets 259 units and a terminator, so a longer path is cut without an error: the
// getter still answers 1.
TEST_F(ReferencesTest, ARecordCopiesAtMost259UnitsOfALongPath) {
    const std::u16string longPath(400, u'p');
    const uint16_t id = LDAddTextureFileReference(layout_, longPath.c_str());
    FileReferenceData record{};
    // Filling with a visible unit keeps a missing terminator from hiding behind the zeros of the
    // initialiser: the string read back below ends at 259 units only if a zero was written there.
    std::fill(std::begin(record.fileString), std::end(record.fileString), u'#');
    ASSERT_EQ(LDGetTextureFileReference(layout_, id, &record), 1);
    EXPECT_EQ(std::u16string(record.fileString), longPath.substr(0, 259));
    EXPECT_EQ(record.seCode, id) << "the fields after the path are intact";
}

// The logo is added last but walked first: its key is 1000 << 16 | 1 = 65536001, before the
// textures at 65536002 and 65601538.
TEST_F(ReferencesTest, TheWalkGivesPathsInKeyOrderIntoBuffersLargeEnough) {
    LDAddTextureFileReference(layout_, u"tex1000");
    LDAddTextureFileReference(layout_, u"tex1001");
    LDAddLogoFileReference(layout_, u"logo1000");
    LDIterator* walk = LDBeginFileReferences(layout_);
    ASSERT_NE(walk, nullptr);
    std::vector<std::u16string> paths;
    char16_t buffer[16];
    // A null buffer of size 0 only asks for the length, terminator included, so "tex1000" needs 8.
    // As even an empty path would need room for its terminator, 0 is free to mean the end of the
    // walk.
    for (uint32_t needed; (needed = LDGetFileReferencePath(walk, nullptr, 0)) != 0;
         LDNextFileReference(walk)) {
        // One unit short: nothing is copied, and the length needed is still answered.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(LDGetFileReferencePath(walk, buffer, needed - 1), needed);
        EXPECT_EQ(buffer[0], u'#');
        ASSERT_EQ(LDGetFileReferencePath(walk, buffer, needed), needed);
        paths.emplace_back(buffer);
    }
    // Keys are (id << 16) | kind: the logo file of 1000 comes before the texture file of 1000.
    EXPECT_EQ(paths, (std::vector<std::u16string>{u"logo1000", u"tex1000", u"tex1001"}));
    // Stepping on at the end hands back the same walk and leaves it at the end, so the path write
    // that follows has no entry to change.
    EXPECT_EQ(LDNextFileReference(walk), walk);
    EXPECT_EQ(LDSetFileReferencePath(walk, u"late"), 0) << "past the end";
    LDEndFileReferences(walk);

    // The first walk is used up, so a new one is begun. One step passes the logo and lands on
    // texture 1000, whose path changes while its id stays.
    walk = LDBeginFileReferences(layout_);
    LDNextFileReference(walk);
    ASSERT_EQ(LDSetFileReferencePath(walk, u"moved"), 1);
    LDEndFileReferences(walk);
    FileReferenceData record{};
    ASSERT_EQ(LDGetTextureFileReference(layout_, 1000, &record), 1);
    EXPECT_EQ(std::u16string(record.fileString), u"moved");
    EXPECT_EQ(LDNextFileReference(nullptr), nullptr);
    LDEndFileReferences(nullptr);
    EXPECT_EQ(LDBeginFileReferences(nullptr), nullptr);
}

// The class that is filtered on is the record's second field, not the upper half of the key: the
// tag under key 1 << 16 | 5 is of class 3. Filter 255 lets class 3 through but holds class 6 back,
// which has to be asked for by its number.
TEST_F(ReferencesTest, LayoutTagsAreFilteredByClassAndCutToTheBuffer) {
    layout_->tables.layoutTags[1u << 16 | 5] = {u"first", 3, 11};
    layout_->tables.layoutTags[2u << 16 | 5] = {u"hidden", 6, 12};
    layout_->tables.layoutTags[3u << 16 | 5] = {u"third", 3, 13};
    struct Case {
        uint8_t filter;
        Lines texts;
    };
    for (const Case& c : {Case{255, {"first:3:11", "third:3:13"}}, Case{6, {"hidden:6:12"}}, Case{4, {}}}) {
        LDIterator* walk = LDBeginLayoutTags(layout_, c.filter);
        Lines got;
        char16_t buffer[8];
        uint32_t tagClass = 0, code = 0;
        while (LDNextLayoutTag(walk, buffer, 8, &tagClass, &code)) {
            std::string text;
            for (const char16_t* at = buffer; *at; ++at) text += char(*at);
            got.push_back(text + ":" + std::to_string(tagClass) + ":" + std::to_string(code));
        }
        EXPECT_EQ(got, c.texts) << int(c.filter);
        LDFreeIterator(walk);
    }
    // A short buffer gets the start of the text; one of no room gets nothing at all, not even a terminator.
    LDIterator* walk = LDBeginLayoutTags(layout_, 3);
    // A size of 3 leaves room for two units and the terminator, hence "fi". The size passed is
    // what bounds the copy, not the array's real length of 4.
    char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
    uint32_t tagClass = 0, code = 0;
    ASSERT_EQ(LDNextLayoutTag(walk, buffer, 3, &tagClass, &code), 1);
    EXPECT_EQ(std::u16string(buffer), u"fi");
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A call with no room still uses up its tag: it answers 1 and fills in class and code, here 13
    // of "third". The next call therefore finds no class 3 tag left.
    ASSERT_EQ(LDNextLayoutTag(walk, buffer, 0, &tagClass, &code), 1);
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(code, 13u);
    EXPECT_EQ(LDNextLayoutTag(walk, buffer, 4, &tagClass, &code), 0);
    LDFreeIterator(walk);
}

TEST_F(ReferencesTest, LogosTakeTheLayoutAspect) {
    LDLayout sized = Keep(LDCreateLayoutSized(720, 480, 1.125));
    EXPECT_EQ(LDCreateLogo(sized), 4096u);
    EXPECT_EQ(LDCreateLogo(sized), 4097u);
    EXPECT_EQ(LDCreateLogo(nullptr), 0u);
    LogoData logo{};
    // The caller sets the version before reading, as it decides which fields the getter fills in.
    logo.version = 2;
    ASSERT_EQ(LDGetLogo(sized, 4096, &logo), 1);
    EXPECT_EQ(logo.logoReference, 4096u);
    EXPECT_EQ(logo.pixelAspect, 1.125);
    EXPECT_EQ(logo.alphaScale, 1.0);
    EXPECT_EQ(logo.mixToShader, 1.0);
    EXPECT_EQ(logo.useTexture, 0);

    // A version-1 record with values that show what is kept: useTexture 9 is stored as 1, the
    // pixel aspect 3.0 is ignored, and the logo written is the one named in the call, not the 0 in
    // the record.
    LogoData in{1, 0, 1000, 9, 0.5, 0.25, 3.0};
    ASSERT_EQ(LDSetLogo(sized, 4097, &in), 1);
    LogoData out{};
    out.version = 1;
    out.pixelAspect = -1.0;
    ASSERT_EQ(LDGetLogo(sized, 4097, &out), 1);
    EXPECT_EQ(out.fileReference, 1000u);
    EXPECT_EQ(out.useTexture, 1);
    EXPECT_EQ(out.mixToShader, 0.25);
    EXPECT_EQ(out.pixelAspect, -1.0) << "not in a version-1 record";
    EXPECT_EQ(sized->tables.logos.at(4097).pixelAspect, 1.125)
        << "a version-1 writer leaves the layout aspect";
    EXPECT_EQ(LDSetLogo(sized, 5000, &in), 0);
    std::vector<uint32_t> walked;
    // Starting from 0 gives the first logo and a 0 ends the walk. That only 4096 and 4097 turn up
    // also shows that the failed write to 5000 created nothing.
    for (uint32_t id = LDNextLogo(sized, 0); id != 0; id = LDNextLogo(sized, id)) walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<uint32_t>{4096, 4097}));
}

TEST_F(ReferencesTest, BackgroundWritesGateAndBoundThePaintingRange) {
    struct Case {
        uint32_t version, range;
        int32_t stored;
    };
    for (const Case& c : {Case{4, 7, 0}, Case{4, 0, 0}, Case{4, 1, 1}, Case{3, 0, 1}}) {
        // Reset for each case, so that a stored 0 proves a write and a remaining 1 under version 3
        // proves there was none. Range 7 is out of bounds and is stored as 0.
        layout_->tables.paintingRange = 1;
        const BackgroundData in{c.version, layout_->tables.backgroundShader, 0, c.range};
        ASSERT_EQ(LDSetBackground(layout_, &in), 1);
        EXPECT_EQ(layout_->tables.paintingRange, c.stored) << c.version << " " << c.range;
    }
    // The 99 is a marker: a version-3 read must leave the range field as the caller had it.
    BackgroundData out{3, 0, 0, 99};
    ASSERT_EQ(LDGetBackground(layout_, &out), 1);
    EXPECT_EQ(out.ShaderReference, layout_->tables.backgroundShader);
    EXPECT_EQ(out.paintingRange, 99u);
    EXPECT_EQ(LDSetBackground(layout_, nullptr), 0);
    EXPECT_EQ(LDGetBackground(nullptr, &out), 0);
}

TEST_F(ReferencesTest, SwitchingTheBackgroundReportsBothShadersAndTheExtent) {
    CallLog log;
    HookRecord shaderHook{reinterpret_cast<void*>(&document_test::LogShader), &log};
    LDSetShaderChangedHook(layout_, &shaderHook);
    const uint32_t old = layout_->tables.backgroundShader;
    const uint32_t shader = LDCreateShader(layout_, 0);
    // Cleared after the new shader is made, so that the log and the change lists hold only what
    // the switch itself causes.
    log.lines.clear();
    LDClearChangedExtents(layout_);
    LDClearChangedShaders(layout_);
    // Set by hand so that the 0 expected at the end can only come from a later call dropping the
    // cached extent.
    layout_->tables.contentExtentValid = 1;
    layout_->tables.paintingRange = 0;
    ASSERT_EQ(LDSetBackgroundShader(layout_, shader), 1);
    CollectVisitor extents;
    LDVisitChangedExtents(layout_, &extents);
    EXPECT_TRUE(extents.entries.empty()) << "a hidden background's shader changes no extent";
    EXPECT_EQ(log.lines,
              (Lines{"shader " + std::to_string(old) + " 4", "shader " + std::to_string(shader) + " 2"}));

    // The same shader again, now with the background switched on. The collector is still empty
    // from the first visit, so the one pair expected below belongs to this call.
    const BackgroundData on{4, shader, 1, 0};
    ASSERT_EQ(LDSetBackground(layout_, &on), 1);
    LDVisitChangedExtents(layout_, &extents);
    EXPECT_EQ(extents.entries, (Pairs{{0, 2}}));
    EXPECT_EQ(layout_->tables.contentExtentValid, 0u) << "a page-extended range follows the background";
    EXPECT_EQ(layout_->tables.backgroundOn, 1);
}

TEST_F(ReferencesTest, GraphicDefaultsRoundTripWithWindingFromVersion2) {
    GraphicDefaultsData in{};
    in.version = 2;
    in.endCapType = 0;
    in.joinTypeClosed = 2;
    in.joinTypeOpen = 0;
    in.lineWidth = 3.5;
    in.miterLimit = 7.0;
    in.roundCornerFillets[7] = 11.0;
    in.clippedCornerFillets[0] = 12.0;
    // Any non-zero winding is meant to come back as 1, which a 5 shows and a 1 would not.
    in.windBeziers = 5;
    ASSERT_EQ(LDSetGraphicDefaults(layout_, &in), 1);
    GraphicDefaultsData out{};
    out.version = 2;
    ASSERT_EQ(LDGetGraphicDefaults(layout_, &out), 1);
    EXPECT_EQ(out.joinTypeClosed, 2u);
    EXPECT_EQ(out.lineWidth, 3.5);
    EXPECT_EQ(out.roundCornerFillets[7], 11.0);
    EXPECT_EQ(out.clippedCornerFillets[0], 12.0);
    EXPECT_EQ(out.windBeziers, 1);
    // The same record is sent again as version 1 with winding 0; the stored 1 would turn to 0 if
    // the field were read despite the version.
    in.version = 1;
    in.windBeziers = 0;
    ASSERT_EQ(LDSetGraphicDefaults(layout_, &in), 1);
    EXPECT_EQ(layout_->defaults.graphics.windBeziers, 1) << "a version-1 record carries no winding";
    EXPECT_EQ(LDGetGraphicDefaults(layout_, nullptr), 0);
}

} // namespace
