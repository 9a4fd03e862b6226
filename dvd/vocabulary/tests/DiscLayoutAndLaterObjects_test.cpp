// Tests of the disc layout description keys and of the constants, texts and recorder model lists
// built among the later units.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/DiscLayoutKeys.h"
#include "dvd/vocabulary/LaterUnitObjects.h"
#include "dvd/vocabulary/LegacyVideoEncoderParamKeys.h"
#include "dvd/vocabulary/MenuCommonKeys.h"
#include "dvd/vocabulary/tests/VocabularyTestSupport.h"

namespace {

using namespace vocabtest;

// Checks a table of expected key properties against the live key objects, then checks fixed
// constants and the matching of recorder identification fields. Each row ties one key object to
// the name and storage class it must report; the first two key tests walk the whole table, while
// the third picks keys directly and reads and writes them on real nodes. The recorder tests build
// blank- or zero-padded byte fields with a small helper and pass them to the matching function
// together with a list number. The tests share no mutable state, so they can run in any order.
struct LayoutRow {
    // Points at the key object itself rather than a copy, because the test of same-named keys
    // compares these addresses.
    const AVTreeKey* key;
    const char* name;
    // Expected storage class, which also decides which kind of default the first test reads from
    // the key.
    int32_t storageClass;
};

// The documented keys in declaration order: link entry, disc header, disc, video manager menu,
// audio stream, button, subpicture stream, title set, title, program chain, chapter.
const LayoutRow kLayoutRows[] = {
    {&DiscLayout::LinkKeys::action, "action", StorageClass::String},
    {&DiscLayout::LinkKeys::link, "link", StorageClass::String},
    {&DiscLayout::LinkKeys::name, "name", StorageClass::String},
    {&DiscLayout::LinkKeys::target, "target", StorageClass::String},
    {&DiscLayout::LinkKeys::urlendtime, "urlendtime", StorageClass::String},
    {&DiscLayout::LinkKeys::urlstarttime, "urlstarttime", StorageClass::String},
    {&DiscLayout::HeaderKeys::author, "author", StorageClass::String},
    {&DiscLayout::HeaderKeys::authorid, "authorid", StorageClass::String},
    {&DiscLayout::HeaderKeys::discid, "discid", StorageClass::String},
    {&DiscLayout::HeaderKeys::project, "project", StorageClass::String},
    {&DiscLayout::HeaderKeys::projectid, "projectid", StorageClass::String},
    {&DiscLayout::HeaderKeys::projectversion, "projectversion", StorageClass::String},
    {&DiscLayout::HeaderKeys::publisher, "publisher", StorageClass::String},
    {&DiscLayout::HeaderKeys::publisherid, "publisherid", StorageClass::String},
    {&DiscLayout::HeaderKeys::toolmfg, "toolmfg", StorageClass::String},
    {&DiscLayout::HeaderKeys::toolname, "toolname", StorageClass::String},
    {&DiscLayout::HeaderKeys::tooltemplate, "tooltemplate", StorageClass::String},
    {&DiscLayout::HeaderKeys::toolversion, "toolversion", StorageClass::String},
    {&DiscLayout::HeaderKeys::userid, "userid", StorageClass::String},
    {&DiscLayout::DiscKeys::discname, "discname", StorageClass::String},
    {&DiscLayout::DiscKeys::layertype, "layertype", StorageClass::String},
    {&DiscLayout::DiscKeys::numtitles, "numtitles", StorageClass::Int},
    {&DiscLayout::DiscKeys::numvts, "numvts", StorageClass::Int},
    {&DiscLayout::DiscKeys::region, "region", StorageClass::Int},
    {&DiscLayout::DiscKeys::side, "side", StorageClass::String},
    {&DiscLayout::DiscKeys::titles, "titles", StorageClass::Array},
    {&DiscLayout::DiscKeys::tvsystem, "tvsystem", StorageClass::String},
    {&DiscLayout::DiscKeys::volumename, "volumename", StorageClass::String},
    {&DiscLayout::DiscKeys::vtss, "vtss", StorageClass::Array},
    {&DiscLayout::VideoManagerMenuKeys::aspect, "aspect", StorageClass::String},
    {&DiscLayout::VideoManagerMenuKeys::audiostreams, "audiostreams", StorageClass::Array},
    {&DiscLayout::VideoManagerMenuKeys::buttons, "buttons", StorageClass::Array},
    {&DiscLayout::VideoManagerMenuKeys::line21_1, "line21_1", StorageClass::String},
    {&DiscLayout::VideoManagerMenuKeys::line21_2, "line21_2", StorageClass::String},
    {&DiscLayout::VideoManagerMenuKeys::numaudio, "numaudio", StorageClass::Int},
    {&DiscLayout::VideoManagerMenuKeys::numbuttons, "numbuttons", StorageClass::Int},
    {&DiscLayout::VideoManagerMenuKeys::numsubpicture, "numsubpicture", StorageClass::Int},
    {&DiscLayout::VideoManagerMenuKeys::subpicturestreams, "subpicturestreams", StorageClass::Array},
    {&DiscLayout::VideoManagerMenuKeys::tv, "tv", StorageClass::String},
    {&DiscLayout::AudioStreamKeys::audioindex, "audioindex", StorageClass::Int},
    {&DiscLayout::AudioStreamKeys::audiolang, "audiolang", StorageClass::String},
    {&DiscLayout::AudioStreamKeys::audiolangext, "audiolangext", StorageClass::String},
    {&DiscLayout::ButtonKeys::buttonname, "buttonname", StorageClass::String},
    {&DiscLayout::ButtonKeys::gprmregister, "gprmregister", StorageClass::Int},
    {&DiscLayout::ButtonKeys::gprmvalue, "gprmvalue", StorageClass::Int},
    {&DiscLayout::SubpictureStreamKeys::subpictureindex, "subpictureindex", StorageClass::Int},
    {&DiscLayout::SubpictureStreamKeys::subpicturelang, "subpicturelang", StorageClass::String},
    {&DiscLayout::SubpictureStreamKeys::subpicturelangext, "subpicturelangext", StorageClass::String},
    {&DiscLayout::TitleSetKeys::aspect, "aspect", StorageClass::String},
    {&DiscLayout::TitleSetKeys::audiostreams, "audiostreams", StorageClass::Array},
    {&DiscLayout::TitleSetKeys::buttons, "buttons", StorageClass::Array},
    {&DiscLayout::TitleSetKeys::line21_1, "line21_1", StorageClass::String},
    {&DiscLayout::TitleSetKeys::line21_2, "line21_2", StorageClass::String},
    {&DiscLayout::TitleSetKeys::numaudio, "numaudio", StorageClass::Int},
    {&DiscLayout::TitleSetKeys::numbuttons, "numbuttons", StorageClass::Int},
    {&DiscLayout::TitleSetKeys::numsubpicture, "numsubpicture", StorageClass::Int},
    {&DiscLayout::TitleSetKeys::numtitles, "numtitles", StorageClass::Int},
    {&DiscLayout::TitleSetKeys::subpicturestreams, "subpicturestreams", StorageClass::Array},
    {&DiscLayout::TitleSetKeys::tv, "tv", StorageClass::String},
    {&DiscLayout::TitleSetKeys::vtsnum, "vtsnum", StorageClass::Int},
    {&DiscLayout::TitleSetKeys::vtstitlenum, "vtstitlenum", StorageClass::Array},
    {&DiscLayout::TitleKeys::aspect, "aspect", StorageClass::String},
    {&DiscLayout::TitleKeys::audiostreams, "audiostreams", StorageClass::Array},
    {&DiscLayout::TitleKeys::line21_1, "line21_1", StorageClass::String},
    {&DiscLayout::TitleKeys::line21_2, "line21_2", StorageClass::String},
    {&DiscLayout::TitleKeys::numangle, "numangle", StorageClass::Int},
    {&DiscLayout::TitleKeys::numaudio, "numaudio", StorageClass::Int},
    {&DiscLayout::TitleKeys::numpgcs, "numpgcs", StorageClass::Int},
    {&DiscLayout::TitleKeys::numsubpicture, "numsubpicture", StorageClass::Int},
    {&DiscLayout::TitleKeys::pgcs, "pgcs", StorageClass::Array},
    {&DiscLayout::TitleKeys::subpicturestreams, "subpicturestreams", StorageClass::Array},
    {&DiscLayout::TitleKeys::titlename, "titlename", StorageClass::String},
    {&DiscLayout::TitleKeys::titlenum, "titlenum", StorageClass::Int},
    {&DiscLayout::TitleKeys::tv, "tv", StorageClass::String},
    {&DiscLayout::TitleKeys::type, "type", StorageClass::String},
    {&DiscLayout::TitleKeys::urls, "urls", StorageClass::Array},
    {&DiscLayout::ProgramChainKeys::chapters, "chapters", StorageClass::Array},
    {&DiscLayout::ProgramChainKeys::numchapters, "numchapters", StorageClass::Int},
    {&DiscLayout::ProgramChainKeys::pgcname, "pgcname", StorageClass::String},
    {&DiscLayout::ProgramChainKeys::pgcnum, "pgcnum", StorageClass::Int},
    {&DiscLayout::ProgramChainKeys::urls, "urls", StorageClass::Array},
    {&DiscLayout::ChapterKeys::chaptername, "chaptername", StorageClass::String},
    {&DiscLayout::ChapterKeys::chapternum, "chapternum", StorageClass::Int},
    {&DiscLayout::ChapterKeys::urls, "urls", StorageClass::Array},
};

// Walks the table once and holds every key to the same pattern: no element class, no slot, no
// flags and an empty default of its storage class. A key added to the table with a real default or
// a slot would fail here.
TEST(DiscLayoutKeys, EightyFourKeysWithoutSlotsAndWithEmptyDefaults) {
    // The groups add up in table order as 6 + 13 + 10 + 10 + 3 + 3 + 3 + 13 + 15 + 5 + 3 = 84. The
    // assertion stops the test on a mismatch, so adding or removing a row means changing this
    // number too.
    ASSERT_EQ(std::size(kLayoutRows), 84u);
    for (const LayoutRow& row : kLayoutRows) {
        const AVTreeKey& key = *row.key;
        EXPECT_EQ(key.GetNameText(), row.name);
        EXPECT_EQ(key.GetStorageClass(), row.storageClass) << row.name;
        // This holds for the Array rows as well: such a key says that its value is an array but
        // names no class for the elements.
        EXPECT_EQ(key.GetElementClass(), StorageClass::None) << row.name;
        // An index of -1 means that the key has no slot, which is what forces the lookup by name
        // tested further down.
        EXPECT_EQ(key.GetSlotIndex(), -1) << row.name;
        EXPECT_EQ(key.GetFlags(), 0) << row.name;
        // The text was compared above; this compares the name object with one interned separately
        // from the same text, so equal texts must lead to equal names.
        EXPECT_EQ(key.GetName(), InternName(row.name)) << row.name;
        if (row.storageClass == StorageClass::String) {
            // The default has to be read with the type that belongs to the storage class, hence
            // the three branches.
            EXPECT_EQ(key.GetDefault<std::string>(), "") << row.name;
        } else if (row.storageClass == StorageClass::Int) {
            EXPECT_EQ(key.GetDefault<int32_t>(), 0) << row.name;
        } else {
            // The table uses just String, Int and Array, so this branch is reached by Array rows;
            // their default is the absence of a subtree, not an empty array.
            EXPECT_EQ(key.GetDefaultSlot().subtree, nullptr) << row.name;
        }
    }
}

// Keys of one name in several groups are separate objects that agree in everything.
TEST(DiscLayoutKeys, SameNamedKeysAreSeparateDefinitions) {
    // Groups the rows by name. The vectors hold pointers into the constant table and keep its
    // order, so the first entry of a name is the one declared first.
    std::map<std::string, std::vector<const LayoutRow*>> byName;
    for (const LayoutRow& row : kLayoutRows) byName[row.name].push_back(&row);
    // These counts make sure that the loop below has something to compare: "aspect", for instance,
    // occurs for the video manager menu, the title set and the title. Without them a table of
    // unique names would pass unnoticed.
    EXPECT_EQ(byName["aspect"].size(), 3u);
    EXPECT_EQ(byName["urls"].size(), 3u);
    EXPECT_EQ(byName["line21_1"].size(), 3u);
    for (const auto& [name, rows] : byName) {
        // Starts at 1 because entry 0 is the reference; a name that occurs once runs through no
        // pass at all.
        for (std::size_t i = 1; i < rows.size(); ++i) {
            // Compares addresses: two groups must not share one key object, even though the
            // objects agree in name and class.
            EXPECT_NE(rows[i]->key, rows[0]->key) << name;
            EXPECT_EQ(rows[i]->key->GetName(), rows[0]->key->GetName()) << name;
            // Compares the expected classes of the table, not the keys; the first test is what
            // ties those expectations to the key objects.
            EXPECT_EQ(rows[i]->storageClass, rows[0]->storageClass) << name;
        }
    }
}

// Without a slot, a key reads and writes the child of its name; in a node bound to a static layout
// it is still looked up by name and never reads a slot. A link entry without children reads empty
// texts.
TEST(DiscLayoutKeys, KeysAreFoundByNameAlsoInABoundNode) {
    // Used twice: on a node without children, and later on a node bound to a foreign layout.
    const AVTreeKey* const link[] = {&DiscLayout::LinkKeys::action,     &DiscLayout::LinkKeys::link,
                                     &DiscLayout::LinkKeys::name,       &DiscLayout::LinkKeys::target,
                                     &DiscLayout::LinkKeys::urlendtime, &DiscLayout::LinkKeys::urlstarttime};
    NodePtr node = NewTree("url");
    for (const AVTreeKey* key : link)
        EXPECT_EQ(FieldKey::Get<std::string>(*key, *node), "") << key->GetNameText();
    // Both values written here differ from their defaults, "" and 0, so each must create a child.
    // The chapter key works on this "url" node too, since a key without a slot depends on the name
    // and not on the type of the node.
    FieldKey::Set<std::string>(DiscLayout::LinkKeys::target, *node, "http://x");
    FieldKey::Set<int32_t>(DiscLayout::ChapterKeys::chapternum, *node, 3);
    // Looks the child up by plain text, without the key, to show that the value lies under the
    // key's own name.
    EXPECT_TRUE(node->FindConst("target").IsValid());
    EXPECT_TRUE(node->FindConst("chapternum").IsValid());
    EXPECT_EQ(FieldKey::Get<std::string>(DiscLayout::LinkKeys::target, *node), "http://x");
    EXPECT_EQ(FieldKey::Get<int32_t>(DiscLayout::ChapterKeys::chapternum, *node), 3);

    // A slot of this layout holds a value; keys without a slot do not see it.
    const KeyGroup& layout = OldStreams::TLPARAMKeys::kGroup;
    NodePtr bound = NewTree("pgc");
    // Binding comes before the write below so that the value 7 goes into a slot of the layout
    // instead of becoming a named child.
    bound.AsTree()->SetStatic(layout.begin(), layout.end(), 0);
    FieldKey::Set<int32_t>(OldStreams::TLPARAMKeys::VAL, *bound, 7);
    // The stored 7 differs from the default 0, so a key that wrongly took its value from the
    // filled slot would show up here.
    EXPECT_EQ(FieldKey::Get<int32_t>(DiscLayout::ProgramChainKeys::pgcnum, *bound), 0);
    EXPECT_EQ(FieldKey::Get<int32_t>(DiscLayout::ChapterKeys::chapternum, *bound), 0);
    for (const AVTreeKey* key : link)
        EXPECT_EQ(FieldKey::Get<std::string>(*key, *bound), "") << key->GetNameText();
    // Read once more at the end: the lookups by name in between must have left the slot as it was.
    EXPECT_EQ(FieldKey::Get<int32_t>(OldStreams::TLPARAMKeys::VAL, *bound), 7);
}

TEST(LaterUnitObjects, ConstantsAndTexts) {
    EXPECT_EQ(LaterUnitObjects::MenuItemEmptySize, PixelSize(0, 0));
    // A negative extent is raised to zero on construction: a width of -4 becomes 0 while the
    // height 5 stays.
    EXPECT_EQ(PixelSize(-4, 5), PixelSize(0, 5));
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the comma inside the braces.
    EXPECT_EQ(LaterUnitObjects::MenuItemOrigin, (PixelPoint{0, 0}));
    EXPECT_EQ(LaterUnitObjects::kUnknownDriveName, "UnknownDriveName");
    EXPECT_EQ(LaterUnitObjects::kParameterStoreMaker, "Tesmar");
    EXPECT_EQ(LaterUnitObjects::kScratchName, "dummy");
    // Each list number goes with a vendor text and a model text. Lists 2 and 3 share the vendor
    // and differ in the model alone, which the matching cases below depend on. The named variable
    // also keeps the commas of the braces out of the macro call.
    const LaterUnitObjects::RecorderModelLists expected = {
        {1, {"PIONEER", "S201"}}, {2, {"HP", "CD-Writer"}}, {3, {"HP", "DVD"}}};
    EXPECT_EQ(LaterUnitObjects::GetRecorderModelLists(), expected);
}

// An inquiry field filled from a text, padded with `pad` up to its size (excess bytes dropped).
template <std::size_t N> std::array<uint8_t, N> Field(const std::string& text, uint8_t pad = ' ') {
    std::array<uint8_t, N> field;
    // Filling comes first, so bytes that the text does not reach are padding and never
    // uninitialised: "HP" in a field of 8 gives two letters and six blanks.
    field.fill(pad);
    // Copies at most N bytes and adds no terminator; a text of N or more bytes fills the field
    // completely.
    std::memcpy(field.data(), text.data(), std::min(text.size(), N));
    return field;
}

// The two comparisons run in opposite directions. The recorder's vendor, without its padding, must
// occur within the vendor of the list, so "PION" matches "PIONEER" but "PIONEERX" does not. The
// model of the list must occur somewhere within the recorder's product text, so "S201" is found in
// "DVD-RW  DVR-S201" but not in "DVD-RW  DVR-S20".
TEST(LaterUnitObjects, RecordersAreMatchedByVendorAndModelWithinTheFixedFields) {
    struct Case {
        // May be a number without a list, as with 4, 0 and -1; the answer is then false rather
        // than an error.
        int32_t list;
        std::string vendor;  // up to 8 bytes, blank padded
        std::string product; // up to 16 bytes, blank padded
        bool member;
    };
    // "DVD-RW  DVR-S201" and "0123456CD-Writer" are exactly 16 bytes long, so their match ends on
    // the last byte of the field with no blank after it. "DVD Writer 100j" belongs to list 3 and
    // not to list 2 because it contains "DVD" but not "CD-Writer".
    const Case cases[] = {
        {1, "PIONEER", "DVD-RW  DVR-S201", true},
        {1, "PIONEER", "DVD-RW  DVR-S20", false},
        {1, "PIONEER", "S201", true},
        {1, "pioneer", "S201", false}, // case-sensitive
        {1, "PION", "S201", true},     // the pair's vendor contains the recorder's
        {1, "PIONEERX", "S201", false},
        {2, "HP", "CD-Writer+ 9100", true},
        {2, "HP", "DVD Writer 100j", false},
        {3, "HP", "DVD Writer 100j", true},
        {1, "HP", "DVD Writer 100j", false},
        {4, "HP", "DVD Writer 100j", false}, // no such list
        {0, "PIONEER", "S201", false},
        {-1, "PIONEER", "S201", false},
        {2, "HP", "0123456CD-Writer", true}, // the model in the field's last bytes
    };
    for (const Case& c : cases) {
        const auto vendor = Field<8>(c.vendor);
        const auto product = Field<16>(c.product);
        // The message repeats the inputs, because a failure inside the loop would otherwise not
        // tell which case it was.
        EXPECT_EQ(LaterUnitObjects::IsRecorderInModelList(c.list, vendor, product), c.member)
            << c.list << " " << c.vendor << " / " << c.product;
    }
}

// Full fields without a terminator are read to their last byte and no further; a zero byte ends
// the identification early.
TEST(LaterUnitObjects, InquiryFieldsAreNeverReadPastTheirSize) {
    // The fields sit inside larger buffers whose next bytes ("201") would complete a match if read.
    const std::array<uint8_t, 9> vendorBuffer = Field<9>("PIONEER");
    // The text has 19 bytes: byte 16 is the "S", and "201" follows directly behind the 16 bytes
    // that the span below covers.
    const std::array<uint8_t, 20> productBuffer = Field<20>("0123456789ABCDES201");
    // A span of fixed size over the larger buffer: the function gets 8 bytes, "PIONEER" and one
    // blank, while the ninth byte remains outside.
    const std::span<const uint8_t, 8> vendor(vendorBuffer.data(), 8);
    const std::span<const uint8_t, 16> product(productBuffer.data(), 16);
    // The vendor matches, so the product decides: within its 16 bytes it ends in "S", and "S201"
    // could be completed only by reading on.
    EXPECT_FALSE(LaterUnitObjects::IsRecorderInModelList(1, vendor, product));
    // The counterpart with the model in bytes 13 to 16, which shows that the last byte of the
    // field does take part in the match.
    const auto full = Field<16>("0123456789ABS201");
    EXPECT_TRUE(LaterUnitObjects::IsRecorderInModelList(1, Field<8>("PIONEER"), full));
    // Zero padding must serve as well as blanks: the text ends at the first zero byte and "S201"
    // remains.
    EXPECT_TRUE(LaterUnitObjects::IsRecorderInModelList(1, Field<8>("PIONEER", 0), Field<16>("S201", 0)));
    // Here the text ends after "S2", which is too short to contain the model.
    EXPECT_FALSE(LaterUnitObjects::IsRecorderInModelList(1, Field<8>("PIONEER"), Field<16>("S2", 0)));
}

} // namespace
