// Tests of the link keywords, the system-register bit fields, filter names, UDF identifiers and volume
// constants.
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "dvd/files/RelativeRect.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/vocabulary/DecoderFilterNames.h"
#include "dvd/vocabulary/DiscMasterMessages.h"
#include "dvd/vocabulary/LinkKeywords.h"
#include "dvd/vocabulary/SystemRegisterBitFields.h"
#include "dvd/vocabulary/UdfEntityIdentifiers.h"
#include "dvd/vocabulary/VolumeLayoutNames.h"

namespace {

using LinkKeywords::Link;

// The letters after the number form a bit set in which A is bit 0 and T is bit 19, so AT is
// 0x80001. The number -1 is spelled X, and this link has to come through both writing and reading
// unchanged.
TEST(LinkText, WrittenAndReadAsTheTemplatesSpellThem) {
    constexpr uint32_t A = 1u << 0, T = 1u << 19;
    EXPECT_EQ(LinkKeywords::WriteLink({6, -1, A | T}), "CHAPTER X AT");
    EXPECT_EQ(LinkKeywords::ReadLink("CHAPTER X AT"), (Link{6, -1, A | T}));
    // A number of 0 and an empty letter set are left out of the text, so only the bare keyword
    // remains.
    EXPECT_EQ(LinkKeywords::WriteLink({4, 0, 0}), "NEXT");
    struct Case {
        std::string text;
        Link link;
    };
    // None of these texts may make the reader fail. An unknown keyword gives the default link, a
    // lower-case keyword is accepted, characters between the letters that are not letters are
    // skipped, and a number too large for int32_t stops at its maximum. The explicit length 7
    // keeps the zero byte inside the text.
    const Case cases[] = {
        {"ab", {}},
        {"next 2", {4, 2, 0}},
        {"BOGUS 2 A", {}},
        {"TITLE 3 B-C!", {1, 3, (1u << 1) | (1u << 2)}},
        {"ROOT Z", {2, 0, 1u << 25}},
        {"PAGENUMBER 99999999999999999999 A", {11, std::numeric_limits<int32_t>::max(), 1}},
        {std::string("SORT\0\xff\x80", 7), {}},
        {std::string(100000, 'X'), {}},
        {"BITBUDGET ", {14, 0, 0}},
    };
    // The text is cut to 40 characters so that the entry of 100000 cannot flood a failure message.
    for (const Case& c : cases) EXPECT_EQ(LinkKeywords::ReadLink(c.text), c.link) << c.text.substr(0, 40);
    // This is an ASSERT because index 14 is read below and must exist.
    ASSERT_EQ(LinkKeywords::kKeywordCount, 15);
    EXPECT_EQ(LinkKeywords::kKeywords[0], "");
    EXPECT_EQ(LinkKeywords::kKeywords[3], "GOUP");
    EXPECT_EQ(LinkKeywords::kKeywords[14], "BITBUDGET");
}

TEST(LinkText, LayoutConstants) {
    // Margin and size both keep the ratio 4 to 3: 64 by 48 and 512 by 384. The comparisons leave
    // room for the rounding of the mapping.
    const DoubleRect inner = MapFromRelative(LinkKeywords::kMenuFrame, LinkKeywords::kMenuInnerArea);
    EXPECT_DOUBLE_EQ(inner.x, 64);
    EXPECT_DOUBLE_EQ(inner.y, 48);
    EXPECT_DOUBLE_EQ(inner.width, 512);
    EXPECT_DOUBLE_EQ(inner.height, 384);
    EXPECT_EQ(LinkKeywords::kCacheImageExtension, ".bmp");
    EXPECT_EQ(LinkKeywords::kUniqueCountsName, "uniqueCounts");
}

TEST(SystemBitFields, DerivedValuesOfTheDocumentedFields) {
    using namespace SystemRegisterBitFields;
    struct Case {
        const char* name;
        uint16_t values[kPropertyCount]; // 0, max, register, mask, inverse, unit, offset, width
    };
    // Mask, inverse and unit follow from offset and width. HL_BTNN has offset 10 and width 6, so
    // its mask is 63 shifted left by 10, 0xFC00, the inverse is 0x03FF and the unit 1024. The
    // maximum does not follow from the width: it is 36 here, though six bits hold 63.
    const Case cases[] = {
        {"HL_BTNN", {0, 36, 8, 0xFC00, 0x03FF, 1024, 10, 6}},
        {"M_LCD_upper", {0, 255, 0, 0xFF00, 0x00FF, 256, 8, 8}},
        {"NV_TMR", {0, 65535, 9, 0xFFFF, 0x0000, 1, 0, 16}},
        {"PTL_LVL", {0, 8, 13, 0x000F, 0xFFF0, 1, 0, 4}},
        {"ACH2_mixing_ACH0", {0, 1, 11, 0x0400, 0xFBFF, 1024, 10, 1}},
        {"ACH3_mixing_ACH0", {0, 1, 11, 0x0800, 0xF7FF, 2048, 11, 1}},
    };
    // An empty project lookup is enough, because these names are found in the system table.
    for (const Case& c : cases)
        for (int i = 0; i < kPropertyCount; ++i)
            EXPECT_EQ(BitFieldValue(c.name, i, {}), c.values[i]) << c.name << " " << i;
    ASSERT_EQ(kSystemBitFieldCount, 40);
    EXPECT_EQ(kSystemBitFields[0].name, "M_LCD_lower");
    EXPECT_EQ(kSystemBitFields[39].name, "P_RCD");
    // Names are matched with regard to case.
    EXPECT_FALSE(IsSystemBitField("hl_btnn"));
    EXPECT_TRUE(IsSystemBitField("HL_BTNN"));
}

TEST(SystemBitFields, StoredPropertyOutsideRangeAnswersZero) {
    using namespace SystemRegisterBitFields;
    // Properties run from 0 to 7, so -1 and 8 are the nearest values outside. They are answered
    // with 0, not with an exception.
    for (int32_t property : {-1, 8, 1000, std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(BitFieldValue("HL_BTNN", property, {}), 0) << property;
}

TEST(SystemBitFields, ProjectFieldsAndUndefinedNames) {
    using namespace SystemRegisterBitFields;
    const ProjectBitFieldLookup project = [](const std::string& name) -> std::optional<ProjectBitField> {
        // Register 3 comes back as it is, and 15 shifted left by 4 gives the mask 0x00F0 expected
        // below.
        if (name == "score") return ProjectBitField{3, 4, 15};
        return std::nullopt;
    };
    EXPECT_EQ(BitFieldValue("score", kMask, project), 0x00F0);
    EXPECT_EQ(BitFieldValue("score", kRegister, project), 3);
    EXPECT_EQ(BitFieldValue("score", 0, project), 0);
    EXPECT_EQ(BitFieldValue("score", 8, project), 0);
    // The try block is written out because the message is compared too. FAIL is reached only when
    // nothing was thrown.
    try {
        BitFieldValue("nothing", 1, project);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Undefined GPRM bit field : nothing");
    }
}

TEST(StartUpTables, NamesIdentifiersAndCapacities) {
    EXPECT_EQ(VolumeLayoutNames::SingleLayerSectors12cm, 2294921);
    EXPECT_EQ(VolumeLayoutNames::DualLayerSectors12cm, 2084960);
    EXPECT_EQ(VolumeLayoutNames::SingleLayerSectors8cm, 712890);
    EXPECT_EQ(VolumeLayoutNames::DualLayerSectors8cm, 649414);
    EXPECT_EQ(VolumeLayoutNames::kProjectCopyFolder, "Velmarin");
    EXPECT_EQ(VolumeLayoutNames::kVideoFolder, "VIDEO_TS");
    EXPECT_EQ(VolumeLayoutNames::kVcdStreamFolder, "MPEGAV");
    EXPECT_EQ(DiscMasterMessages::kImageScriptBanner, "Tesmar ImageScript (NoRev)");
    EXPECT_EQ(DecoderFilterNames::kFilterNames[11], u"MainConept MPEG Splitter (S)");
    EXPECT_EQ(DecoderFilterNames::kFilterNames[12], u"ViveZudadev Audio Decoder (S)");
    EXPECT_EQ(DecoderFilterNames::kDecoderChoiceMessages[0].GetCode(), -59001);
    EXPECT_EQ(DecoderFilterNames::kDecoderChoiceMessages[1].GetCode(), -59002);
    ASSERT_EQ(UdfEntityIdentifiers::kIdentifierCount, 18);
    EXPECT_EQ(UdfEntityIdentifiers::kIdentifiers[0].text, "*UDF FreeEASpace");
    EXPECT_EQ(UdfEntityIdentifiers::kOwnImplementation.text, "*Tarnlockwell 1.0");
    // An identifier of another kind added to the table would fail here.
    for (const auto& id : UdfEntityIdentifiers::kIdentifiers) EXPECT_EQ(id.kind, 0);
}

} // namespace
