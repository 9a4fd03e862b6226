// Tests of the settings record filled from a settings tree, the readers by key, the quality mapping,
// the codec's initial adjustments and the DVD compliance query, over the encoder library module.
#include "encoder/gildane/codec/EncoderSettings.h"
#include "encoder/gildane/properties/BooleanProperty.h"
#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/properties/NumericProperties.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/tests/EncoderLibraryTest.h"
#include "outside/vivezudadev/Encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace vz = vivezudadev;
namespace field = vivezudadev::field;

// Chooses the property class that Make builds for a row, and with it the reader that can answer
// for the key.
enum class Kind { List, Enum, Integer, Real, Flag };
// One property of a test tree. A double holds both the fractional settings and 32-bit codes such
// as 0x80000004 exactly.
struct Row {
    uint32_t key;
    Kind kind;
    double value;
};

// A DVD tree at NTSC with a distinct value for every integer key the record takes.
const std::initializer_list<Row> kDvdTree = {
    {406, Kind::List, 4},      {32, Kind::List, 0},          {5, Kind::Real, 3.5},
    {27, Kind::List, 2},       {3, Kind::List, 0x80000004u}, {31, Kind::List, 0},
    {30, Kind::Real, 6},       {9, Kind::Real, 8},           {10, Kind::Real, 6.5},
    {11, Kind::Real, 2.25},    {410, Kind::Enum, 15},        {411, Kind::List, 3},
    {466, Kind::Integer, 7},   {465, Kind::List, 1},         {470, Kind::Integer, 9},
    {476, Kind::Flag, 1},      {477, Kind::List, 1},         {8, Kind::List, 3},
    {408, Kind::Integer, 112}, {407, Kind::Integer, 5},      {434, Kind::List, 1},
    {315, Kind::List, 4},      {316, Kind::List, 8},         {409, Kind::List, 0},
    {318, Kind::List, 2},      {319, Kind::List, 6},         {320, Kind::List, 4},
    {412, Kind::List, 5},      {468, Kind::Integer, 704},    {469, Kind::Integer, 470},
    {317, Kind::List, 1},      {417, Kind::List, 2},         {323, Kind::List, 1},
    {423, Kind::List, 0},      {425, Kind::List, 0},         {424, Kind::List, 0},
    {427, Kind::List, 1},      {429, Kind::List, 0},         {428, Kind::List, 1},
    {419, Kind::List, 1},      {421, Kind::List, 0},         {420, Kind::List, 1},
    {431, Kind::List, 1},      {433, Kind::List, 0},         {432, Kind::List, 1},
    {416, Kind::List, 0},      {441, Kind::Integer, 441},    {443, Kind::Integer, 443},
    {442, Kind::Integer, 442}, {438, Kind::Integer, 438},    {445, Kind::Integer, 45},
    {447, Kind::Integer, 47},  {446, Kind::Integer, 46},     {439, Kind::Integer, 439},
    {448, Kind::Integer, 25},  {449, Kind::Integer, 10},     {460, Kind::List, 5},
    {461, Kind::Flag, 1},      {324, Kind::List, 1},         {413, Kind::List, 2},
    {414, Kind::Integer, 3},   {1, Kind::Integer, 720},      {2, Kind::Integer, 480},
    {325, Kind::List, 1},
};

// Builds a settings tree from rows and fills records from it over the loaded encoder library. The
// fixture owns one tree at a time: a pointer from Tree is good until the next call of Tree or the
// end of the test.
class EncoderSettingsTest : public EncoderLibraryTest {
protected:
    void TearDown() override {
        // The tree was created with the framework's services, so it goes before the base fixture
        // takes those down.
        if (tree_ != nullptr) tree_->Release();
        EncoderLibraryTest::TearDown();
    }

    // The tree of rows, each changed by overrides of the same key.
    IVPropertyCollection* Tree(std::initializer_list<Row> rows, std::initializer_list<Row> overrides = {}) {
        // Overrides change rows that are already there. One whose key is not among the rows has no
        // effect, and of two with the same key the first wins.
        std::map<uint32_t, Row> changed;
        for (const Row& row : overrides) changed.emplace(row.key, row);
        if (tree_ != nullptr) tree_->Release();
        tree_ = CPropertyCollection::Create(services_);
        for (Row row : rows) {
            if (auto found = changed.find(row.key); found != changed.end()) row = found->second;
            IVProperty* property = Make(row);
            EXPECT_NE(property, nullptr) << row.key;
            if (property == nullptr) continue;
            EXPECT_EQ(tree_->Add(property), kVOk);
            // Drops the reference Make returned; the tree holds its own from Add on.
            property->Release();
        }
        return tree_;
    }
    // Builds one property and hands the caller its reference. The converted value cuts off
    // fractions, so the Real case uses row.value instead.
    IVProperty* Make(const Row& row) {
        const auto value = static_cast<uint32_t>(row.value);
        switch (row.kind) {
        case Kind::List: {
            CListProperty* list = CListProperty::Create("List", nullptr, 0, row.key, services_, nullptr);
            // The item that is not chosen comes first and has another value, so a reader that
            // answered with the first item or with an index would be caught.
            list->AddItem("other", value + 1);
            list->AddItem("chosen", value);
            list->StoreValue(value);
            return list;
        }
        case Kind::Enum: {
            CEnumProperty* list = CEnumProperty::Create("Enum", nullptr, 0, row.key, services_, nullptr);
            list->AddItem(value);
            list->StoreValue(value);
            return list;
        }
        case Kind::Integer:
            return CIntegerProperty::Create("Integer", nullptr, 0, row.key, kVUInt32, value, value, 0, 100000,
                                            services_, nullptr);
        case Kind::Real:
            return CRealProperty::Create("Real", nullptr, 0, row.key, kVDouble, row.value, row.value, 1.0,
                                         100.0, services_, nullptr);
        case Kind::Flag:
            return CBooleanProperty::Create("Flag", nullptr, 0, row.key, 0, static_cast<uint8_t>(value),
                                            services_, nullptr);
        }
        return nullptr;
    }
    // Returns the record by value, so it stays usable when the next Tree call releases the tree.
    // The 33 is a marker argument that the offset test finds again at offset 24.
    vz::SettingsRecord Filled(IVPropertyCollection* tree, FillOutcome* outcome = nullptr) {
        vz::SettingsRecord record;
        EXPECT_EQ(FillSettingsRecord(tree, calls_, 33, &record, outcome), kVOk);
        return record;
    }
    // Copies raw bytes, which lets a test check the stored byte order of fields that are not
    // aligned.
    static std::vector<uint8_t> BytesAt(const vz::SettingsRecord& record, size_t offset, size_t count) {
        return {record.Bytes() + offset, record.Bytes() + offset + count};
    }

    IVPropertyCollection* tree_ = nullptr;
};

// Pins the binary layout of the record. Many keys carry telling numbers, so a value stored in the
// wrong place shows: key 441 holds 441 and lands at offset 512, key 445 holds 45 and lands at 528.
TEST_F(EncoderSettingsTest, DvdTreeFillsEveryFieldAtItsOffset) {
    const vz::SettingsRecord r = Filled(Tree(kDvdTree));
    // Offset and expected 32-bit value, in the record's order.
    const std::pair<size_t, uint32_t> kWords[] = {
        {0, 4},     {4, 0},     {12, 15},   {16, 3},    {20, 1},    {24, 33},  {28, 7},   {32, 1},
        {36, 9},    {44, 0},    {48, 3},    {52, 4},    {84, 112},  {88, 0},   {92, 5},   {100, 1},
        {104, 4},   {108, 8},   {112, 0},   {392, 2},   {396, 6},   {400, 4},  {404, 5},  {408, 704},
        {412, 470}, {416, 1},   {436, 2},   {440, 1},   {444, 0},   {448, 0},  {452, 0},  {468, 1},
        {472, 0},   {476, 1},   {480, 1},   {484, 0},   {488, 1},   {492, 1},  {496, 0},  {500, 1},
        {508, 0},   {512, 441}, {516, 443}, {520, 442}, {524, 438}, {528, 45}, {532, 47}, {536, 46},
        {540, 439}, {544, 1},   {548, 25},  {552, 10},  {817, 0},   {845, 2},  {849, 3},  {869, 720},
        {873, 480},
    };
    // One key can feed two fields. Key 3 is 0x80000004 here: the low part gives 4 at offset 52 and
    // the high bit gives 1 at offset 20.
    for (auto [offset, value] : kWords) EXPECT_EQ(r.U32(offset), value) << "offset " << offset;
    // The mask limits the check to three option bits; the other bits of this word are left open.
    EXPECT_EQ(r.U32(40) & 0x10120u, 0x10120u);
    EXPECT_EQ(r.F64(56), 29.97);
    // Key 31 is 0, so the bitrate is variable and the constant rate stays zero although key 30
    // holds 6.
    EXPECT_EQ(r.F64(64), 0.0);
    // Bitrates are in millions in the tree and in single bits per second in the record: key 9 is
    // 8, which becomes 8,000,000.
    EXPECT_EQ(r.F64(72), 8000000.0);
    EXPECT_EQ(r.U8(812), 11);
    // 6,500,000.0 and 2,250,000.0 as little-endian doubles at the unaligned offsets.
    EXPECT_EQ(BytesAt(r, 821, 8), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0xA8, 0xCB, 0x58, 0x41}));
    // 2,250,000 lies between 2^21 and 2^22, so the biased exponent is 1023 + 21 = 1044 = 0x414.
    // Being the top bits of the number, it appears in the last two bytes.
    EXPECT_EQ(BytesAt(r, 829, 8), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x88, 0x2A, 0x41, 0x41}));
    EXPECT_EQ(BytesAt(r, 845, 4), (std::vector<uint8_t>{0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(BytesAt(r, 817, 4), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00}));
    // The last field read above starts at 873 and ends at 877, past 876 but inside the block of
    // 884 bytes. A change of the block's size stops the build.
    static_assert(vz::kSettingsBlockSize == 876 + 8);
}

// The flag changes between 3.3 and 3.4, and the level starts over there: 3.3 is online at level
// 31, while 3.4 is offline at level 11. The pass count comes from key 27, which is 2 in the tree,
// and does not depend on quality.
TEST_F(EncoderSettingsTest, QualityGivesOnlineFlagAndLevel) {
    const struct {
        double quality;
        uint32_t online, level;
    } kCases[] = {{1.0, 1, 2}, {3.3, 1, 31}, {3.4, 0, 11}, {5.0, 0, 31}, {3.5, 0, 12}};
    for (const auto& c : kCases) {
        FillOutcome outcome;
        Filled(Tree(kDvdTree, {{5, Kind::Real, c.quality}}), &outcome);
        EXPECT_EQ(outcome.performance.online, c.online) << c.quality;
        EXPECT_EQ(outcome.performance.level, c.level) << c.quality;
        EXPECT_EQ(outcome.passes, 2u);
    }
}

// The two modes use different fields. In variable mode key 10 gives 6,500,000 at offset 821 and
// offset 64 is zero. In constant mode key 30 gives 6,000,000 at offset 64, and the fields at 72,
// 821 and 829 are zero although their keys still have values.
TEST_F(EncoderSettingsTest, BitrateModeZeroesTheOtherModesFields) {
    const vz::SettingsRecord vbr = Filled(Tree(kDvdTree));
    EXPECT_EQ(vbr.F64(64), 0.0);
    EXPECT_EQ(vbr.F64(821), 6500000.0);
    const vz::SettingsRecord cbr = Filled(Tree(kDvdTree, {{31, Kind::List, 1}}));
    EXPECT_EQ(cbr.F64(64), 6000000.0);
    EXPECT_EQ(cbr.F64(72), 0.0);
    EXPECT_EQ(cbr.F64(821), 0.0);
    EXPECT_EQ(cbr.F64(829), 0.0);
    EXPECT_EQ(cbr.U32(88), 1u);
    EXPECT_EQ(cbr.U32(544), 0u);
    // Key 31 counts as constant only for the value 1.
    EXPECT_EQ(Filled(Tree(kDvdTree, {{31, Kind::List, 2}})).U32(88), 0u);
}

TEST_F(EncoderSettingsTest, MpegOneFormatsForceThePerFrameFields) {
    for (uint32_t type : {0u, 1u}) {
        const vz::SettingsRecord r = Filled(Tree(kDvdTree, {{406, Kind::List, double(type)}}));
        // Each group has three consecutive 32-bit fields, so i walks over 444, 448 and 452 in the
        // first. The same tree as DVD gives zeros in that group and ones at the first and third
        // place of the others, so the expected values must come from the format and not from the
        // keys.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r.U32(444 + 4 * i), 1u) << type;
            EXPECT_EQ(r.U32(468 + 4 * i), 0u) << type;
            EXPECT_EQ(r.U32(480 + 4 * i), 0u) << type;
            EXPECT_EQ(r.U32(492 + 4 * i), 0u) << type;
        }
    }
    // VCD: aspect code by standard, whatever key 8 says; no user blocks.
    const vz::SettingsRecord ntsc = Filled(Tree(kDvdTree, {{406, Kind::List, 1}}));
    // Key 8 is 3 in the tree and would give 3 here, as it does for DVD.
    EXPECT_EQ(ntsc.U32(48), 12u);
    EXPECT_EQ(ntsc.U32(817), 0u);
    // Key 32 alone changes and the frame rate key keeps its NTSC value, so the aspect code follows
    // the standard and not the rate.
    EXPECT_EQ(Filled(Tree(kDvdTree, {{406, Kind::List, 1}, {32, Kind::List, 1}})).U32(48), 8u);
    // SVCD embeds its user blocks, MPEG-2 takes key 324.
    EXPECT_EQ(Filled(Tree(kDvdTree, {{406, Kind::List, 3}, {324, Kind::List, 0}})).U32(817), 1u);
    // An unusual value like 7 shows that the key is copied and not reduced to a flag.
    EXPECT_EQ(Filled(Tree(kDvdTree, {{406, Kind::List, 2}, {324, Kind::List, 7}})).U32(817), 7u);
}

TEST_F(EncoderSettingsTest, FilmRateSetsPulldownDropFrameAndFramePrediction) {
    const vz::SettingsRecord dvd = Filled(Tree(kDvdTree, {{3, Kind::List, 1}}));
    // Key 325 is 1 in the tree, yet a DVD at film rate gets 2. The MPEG-2 record below takes the
    // key's 1.
    EXPECT_EQ(dvd.U32(4), 2u);
    EXPECT_EQ(dvd.U32(20), 1u);
    EXPECT_EQ(dvd.U32(52), 1u);
    // This is 24000/1001 in full double precision, and the comparison is exact. The NTSC rate, by
    // contrast, is stored as the rounded 29.97.
    EXPECT_EQ(dvd.F64(56), 23.976023976023978);
    EXPECT_EQ(dvd.U32(444), 1u);
    const vz::SettingsRecord mpeg2 = Filled(Tree(kDvdTree, {{3, Kind::List, 1}, {406, Kind::List, 2}}));
    EXPECT_EQ(mpeg2.U32(4), 1u); // key 325
    EXPECT_EQ(mpeg2.U32(444), 0u);
    // The same rate code as in the tree but without the high bit, so the drop-frame field becomes
    // 0.
    const vz::SettingsRecord nonDrop = Filled(Tree(kDvdTree, {{3, Kind::List, 4}}));
    EXPECT_EQ(nonDrop.U32(20), 0u);
    EXPECT_EQ(nonDrop.U32(4), 0u);
    // A progressive program sequence predicts by frame as well.
    EXPECT_EQ(Filled(Tree(kDvdTree, {{409, Kind::List, 1}})).U32(448), 1u);
}

TEST_F(EncoderSettingsTest, OptionBitsFollowGopPlacementAndNoiseControl) {
    // Switching key 476 off and setting key 477 to 2 clears the three masked bits together; with
    // the tree's own values they are all set.
    const vz::SettingsRecord off = Filled(Tree(kDvdTree, {{476, Kind::Flag, 0}, {477, Kind::List, 2}}));
    EXPECT_EQ(off.U32(40) & 0x10120u, 0u);
    // The byte at 812 is 11 while key 461 is set, so clearing the flag lowers it by one.
    EXPECT_EQ(Filled(Tree(kDvdTree, {{461, Kind::Flag, 0}})).U8(812), 10);
}

TEST_F(EncoderSettingsTest, ReadersAnswerByKindAndZeroForMissingKeys) {
    IVPropertyCollection* tree = Tree({{5, Kind::Real, 3.5},
                                       {32, Kind::List, 1},
                                       {410, Kind::Enum, 12},
                                       {466, Kind::Integer, 7},
                                       {476, Kind::Flag, 1},
                                       {3, Kind::List, 0x80000004u}});
    EXPECT_EQ(ReadReal(tree, 5), 3.5);
    EXPECT_EQ(ReadListValue(tree, 32), 1u);
    // The high bit has to come through the list reader unchanged, since the drop-frame field
    // depends on it.
    EXPECT_EQ(ReadListValue(tree, 3), 0x80000004u);
    EXPECT_EQ(ReadConstrainedInteger(tree, 410), 12u);
    EXPECT_EQ(ReadInteger(tree, 466), 7u);
    EXPECT_EQ(ReadFlag(tree, 476), 1);
    // Another kind's reader, a missing key and a null tree answer 0.
    EXPECT_EQ(ReadInteger(tree, 5), 0u);
    EXPECT_EQ(ReadListValue(tree, 999), 0u);
    EXPECT_EQ(ReadReal(nullptr, 5), 0.0);
    // This reader takes the value whatever the property's kind. Key 5 gives 3 because 3.5 loses
    // its fraction, whereas ReadInteger above answers 0 for the same key.
    EXPECT_EQ(ReadKeyValue(tree, 410), 12u);
    EXPECT_EQ(ReadKeyValue(tree, 5), 3u);
}

// Starts without a settings tree: the values come from the library's defaults and the codec's
// changes to them.
TEST_F(EncoderSettingsTest, InitialRecordIsNtscDvdWithTheCodecsAdjustments) {
    vz::SettingsRecord r;
    ASSERT_EQ(InitialSettingsRecord(calls_, &r), kVOk);
    EXPECT_EQ(r.U32(0), 4u);
    EXPECT_EQ(r.U32(552), 90u);
    EXPECT_EQ(r.U32(28), 1u);
    EXPECT_EQ(r.U32(12), 15u);
    EXPECT_EQ(r.U32(40) & 0x10010u, 0x10010u);
    EXPECT_EQ(r.U32(52), 4u);
    EXPECT_EQ(r.U32(20), 0u);
    // Checked before the adjustments for encoding again are applied, so the answer holds for the
    // initial record alone.
    EXPECT_EQ(vz::CheckSettings(r.Bytes()), 0u);
    // Changes the record in place, so it needs one that has already been initialised.
    ApplyReencodeAdjustments(&r);
    EXPECT_EQ(r.U32(100), 0u);
    EXPECT_EQ(r.U32(548), 100u);
}

TEST_F(EncoderSettingsTest, WithoutTheLibraryNothingIsFilled) {
    vz::SettingsRecord r;
    // A value no format uses in these tests. Finding it again at the end shows that the refused
    // calls left the record's first field alone.
    r.SetU32(0, 77);
    // A default EncoderCalls holds null function pointers, as the last check confirms, so the
    // filler must refuse before it calls through them.
    EXPECT_EQ(FillSettingsRecord(Tree(kDvdTree), EncoderCalls{}, 0, &r, nullptr), kVErrEncoderLibrary);
    EXPECT_EQ(FillSettingsRecord(nullptr, calls_, 0, &r, nullptr), kVErrNullPointer);
    EXPECT_EQ(InitialSettingsRecord(EncoderCalls{}, &r), kVErrEncoderLibrary);
    EXPECT_EQ(r.U32(0), 77u);
    EncoderCalls none;
    EXPECT_FALSE(LoadEncoderCalls(nullptr, &none));
    EXPECT_EQ(none.defaults, nullptr);
}

TEST_F(EncoderSettingsTest, DvdComplianceChecksTheSettingsOfTheTreeNow) {
    // With nowhere to put the answer the query returns 1, a code of its own that differs from
    // success.
    EXPECT_EQ(QueryDvdCompliance(Tree(kDvdTree), calls_, nullptr), 1u);
    // 7 is neither of the two possible answers, so a query that left the byte alone would show.
    uint8_t compliant = 7;
    EXPECT_EQ(QueryDvdCompliance(Tree(kDvdTree), calls_, &compliant), kVOk);
    EXPECT_EQ(compliant, 1);
    // M above N is only a warning.
    EXPECT_EQ(QueryDvdCompliance(Tree(kDvdTree, {{411, Kind::List, 16}}), calls_, &compliant), kVOk);
    // Key 411 was 16 against 15 in key 410, which the library reports without making the record
    // fail.
    EXPECT_EQ(compliant, 1);
    // A maximum of 10 Mbps is an error for DVD; an MPEG-2 record is never DVD compliant.
    EXPECT_EQ(QueryDvdCompliance(Tree(kDvdTree, {{9, Kind::Real, 10}}), calls_, &compliant), kVOk);
    EXPECT_EQ(compliant, 0);
    EXPECT_EQ(QueryDvdCompliance(Tree(kDvdTree, {{406, Kind::List, 2}}), calls_, &compliant), kVOk);
    EXPECT_EQ(compliant, 0);
    compliant = 7;
    // The error still writes the result: the byte goes from 7 to 0, so a caller that ignores the
    // return code reads "not compliant".
    EXPECT_EQ(QueryDvdCompliance(Tree(kDvdTree), EncoderCalls{}, &compliant), kVErrEncoderLibrary);
    EXPECT_EQ(compliant, 0);
}

TEST_F(EncoderSettingsTest, LibraryChecksAnswerWarningsBelowErrors) {
    // One record serves the whole test. The defaults are written again before each change, so an
    // answer names that change and not one left from the step before.
    vz::SettingsRecord r;
    // The defaults of all five stream types must pass the check in both standards; otherwise the
    // changes below would prove nothing.
    for (uint32_t type = 0; type <= 4; ++type) {
        for (uint32_t pal : {0u, 1u}) {
            calls_.defaults(r.Bytes(), type, pal);
            EXPECT_EQ(calls_.checkSettings(nullptr, r.Bytes(), 0, 0), 0u) << type << " " << pal;
        }
    }
    calls_.defaults(r.Bytes(), vz::kVcd, 0);
    r.SetF64(field::kConstantBitrate, 1152000.0);
    EXPECT_EQ(calls_.checkSettings(nullptr, r.Bytes(), 0, 0), vz::kCheckBitrate);
    calls_.defaults(r.Bytes(), vz::kSvcd, 1);
    r.SetU32(field::kVbvBufferSize, 113);
    EXPECT_EQ(calls_.checkSettings(nullptr, r.Bytes(), 0, 0), vz::kCheckVbv);
    calls_.defaults(r.Bytes(), vz::kDvd, 1);
    // An M of 13 is larger than the N that the PAL DVD defaults set, and this alone is changed.
    r.SetU32(field::kMFrames, 13);
    EXPECT_EQ(calls_.checkSettings(nullptr, r.Bytes(), 0, 0), vz::kCheckMGreaterThanN);
    EXPECT_EQ(calls_.checkSettings(nullptr, nullptr, 0, 0), vz::kCheckNullRecord);
    // The second and third arguments come back in the record as the online flag and the level.
    calls_.performance(r.Bytes(), 1, 31, 0);
    EXPECT_EQ(r.U32(field::kOnlineFlag), 1u);
    EXPECT_EQ(r.U32(field::kPerformanceLevel), 31u);
}

} // namespace
} // namespace gildane
