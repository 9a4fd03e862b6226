// Tests of font matching over a catalog the scripted handler fills: the rule chain of key hint, full
// name, family, style runs, italic made from upright faces and the style name, one case per row.
#include "title/fonts/tirrel/tests/CatalogFixture.h"

#include <cstring>
#include <optional>

namespace {

using tirrel::FontDescription;
using tirrel_test::ScriptedFace;

// Maps font descriptions against a small scripted catalog and compares the record, changed in
// place, with the face that should have won. SetUp stores the catalog in catalog_; Record then
// turns an Ask into a description and looks keys up in that catalog, so it has to run after SetUp.
// The families differ in what they lack: Alpha has regular, italic and bold, Beta just a regular,
// Gamma just a bold, and Delta two bold faces with neither regular nor italic. A row reaches a
// given rule mainly through the family it names, so adding or reordering faces can change the
// expected results.
const std::vector<ScriptedFace> kMatchFaces = {
    {u"Alpha", u"Regular", u"Alpha"},
    {u"Alpha", u"Italic", u"Alpha Italic", false, true},
    {u"Alpha", u"Bold", u"Alpha Bold", true, false},
    {u"Beta", u"Regular", u"Beta"},
    {u"Gamma", u"Bold", u"Gamma Bold", true, false},
    {u"Delta", u"Bold", u"Delta Bold", true, false},
    {u"Delta", u"Black", u"Delta Black", true, false},
};

// What the caller asks for: a fresh record with these public fields (a key by the full name it names).
struct Ask {
    // The braces in the rows call this constructor: the three names must be given, while the flags
    // and the key may be left off.
    Ask(std::u16string full, std::u16string family, std::u16string style, bool isBold = false,
        bool isItalic = false, std::u16string keyed = {})
        : fullName(std::move(full)), familyName(std::move(family)), styleName(std::move(style)), bold(isBold),
          italic(isItalic), keyOf(std::move(keyed)) {}
    std::u16string fullName, familyName, styleName;
    bool bold = false, italic = false;
    std::u16string keyOf; // the key of this registered face; empty: key 0
};

class FontMatchingTest : public tirrel_test::CatalogFixture {
protected:
    void SetUp() override { catalog_ = MakeCatalog(kMatchFaces); }

    // Initialise has to come before the setters because it zeroes the names and the key. It leaves
    // the reference alone, so those bytes stay 0x5A and a later match can be seen to have
    // overwritten them.
    FontDescription Record(const Ask& ask) const {
        FontDescription record;
        std::memset(record.data(), 0x5A, tirrel::kFontDescriptionSize); // the reference: anything
        record.Initialise();
        record.SetFullName(ask.fullName);
        record.SetFamilyName(ask.familyName);
        record.SetStyleName(ask.styleName);
        record.set(tirrel::description::kBold, ask.bold ? 1 : 0);
        record.set(tirrel::description::kItalic, ask.italic ? 1 : 0);
        // Keys are handed out by the catalog, so the row names a face and its key is read back
        // here.
        if (!ask.keyOf.empty()) record.set(tirrel::description::kKey, Face(catalog_, ask.keyOf).key());
        return record;
    }
    // The public part of a registered face, edited, as a previous description.
    FontDescription Previous(const std::u16string& fullName) const { return Face(catalog_, fullName); }

    tirrel::FontCatalog* catalog_ = nullptr;
};

TEST_F(FontMatchingTest, RuleChain) {
    struct Row {
        const char* what;
        Ask desc;
        std::optional<Ask> prev; // built from the face of prev.keyOf, names and styles then replaced
        int32_t result;
        std::u16string chosen; // full name of the face copied over desc
        // 1 comes from a real italic face, 5 marks an upright face standing in for an italic, and
        // 0 is an upright result.
        uint32_t italic;       // desc.italic afterwards
        std::u16string styleName;
    };
    // In the first row the key names Alpha Bold, but the flags ask for italic without bold, so
    // Alpha Italic wins inside the same family. In the rows ending in 5 the style name is expected
    // empty, although Beta and Gamma Bold are registered as Regular and Bold.
    const Row rows[] = {
        {"key hint, empty full name: the wanted style of the key's family",
         {u"", u"", u"", false, true, u"Alpha Bold"},
         std::nullopt,
         1,
         u"Alpha Italic",
         1,
         u"Italic"},
        {"key hint of the wanted style is kept",
         {u"", u"", u"", true, false, u"Alpha Bold"},
         std::nullopt,
         1,
         u"Alpha Bold",
         0,
         u"Bold"},
        {"italic from an upright face",
         {u"Beta", u"Beta", u"Regular", false, true},
         std::nullopt,
         1,
         u"Beta",
         5,
         u""},
        {"bold italic from bold", {u"", u"Gamma", u"", true, true}, std::nullopt, 1, u"Gamma Bold", 5, u""},
        {"bold without a bold face: the family's first",
         {u"", u"Beta", u"", true, false},
         std::nullopt,
         1,
         u"Beta",
         0,
         u"Regular"},
        {"italic, no upright: the face the style name names",
         {u"", u"Delta", u"Black", false, true},
         std::nullopt,
         1,
         u"Delta Black",
         0,
         u"Black"},
        {"style name picks within the run's family",
         {u"", u"Delta", u"Black", true, false},
         std::nullopt,
         1,
         u"Delta Black",
         0,
         u"Black"},
        {"an unknown style name: the family's first",
         {u"", u"Delta", u"Heavy", false, true},
         std::nullopt,
         1,
         u"Delta Bold",
         0,
         u"Bold"},
        {"family changed against prev: desc's style in the new family",
         {u"Alpha Bold", u"Delta", u"Bold", true, false, u"Alpha Bold"},
         Ask{u"Alpha Bold", u"Alpha", u"Bold", true, false, u"Alpha Bold"},
         1,
         u"Delta Bold",
         0,
         u"Bold"},
        {"key changed against prev: the key's face",
         {u"Delta Bold", u"Delta", u"Bold", true, false, u"Delta Black"},
         Ask{u"Delta Bold", u"Delta", u"Bold", true, false, u"Delta Bold"},
         1,
         u"Delta Black",
         0,
         u"Black"},
        {"full name changed, same style name and a prev: H kept",
         {u"Alpha Bold", u"Alpha", u"Regular", true, false, u"Alpha"},
         Ask{u"Alpha", u"Alpha", u"Regular", false, false, u"Alpha"},
         1,
         u"Alpha Bold",
         0,
         u"Bold"},
        {"unknown full name, no family, no prev",
         {u"Never Installed Face", u"", u""},
         std::nullopt,
         0,
         u"",
         0,
         u""},
        {"unknown family", {u"", u"Omega", u""}, std::nullopt, 0, u"", 0, u""},
        {"nothing at all", {u"", u"", u""}, std::nullopt, 0, u"", 0, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FontDescription desc = Record(row.desc);
        // FEMapFont writes into desc, so the copy must be taken before the call.
        const FontDescription untouched = desc;
        std::optional<FontDescription> prev;
        // The previous description is a fresh record built the same way as desc; of the face named
        // by keyOf it takes just the key.
        if (row.prev) prev = Record(*row.prev);
        const int32_t result = tirrel::FEMapFont(catalog_, desc.data(), prev ? prev->data() : nullptr);
        ASSERT_EQ(result, row.result);
        if (result == 0) {
            // A failed match must leave the whole record as it was, reference included.
            EXPECT_EQ(std::memcmp(desc.data(), untouched.data(), tirrel::kFontDescriptionSize), 0);
            continue;
        }
        EXPECT_EQ(desc.FullName(), row.chosen);
        EXPECT_EQ(desc.italic(), row.italic);
        EXPECT_EQ(desc.StyleName(), row.styleName);
        // The whole face was copied, reference included.
        const FontDescription face = Face(catalog_, row.chosen);
        // Only the reference is compared as bytes, since the public part may differ from the face
        // in its italic value and style name.
        EXPECT_EQ(std::memcmp(desc.reference(), face.reference(), tirrel::kFontReferenceSize), 0);
    }
}

TEST_F(FontMatchingTest, UnknownFullNameIsRegistered) {
    const std::u16string name = u"A face nobody installed";
    // The lookup takes no catalog, so this name must not have been registered earlier in the
    // process; RuleChain uses a different unknown name for its own row.
    ASSERT_EQ(tirrel::FindNameNumber(name), 0u);
    FontDescription desc = Record({name, u"", u""});
    EXPECT_EQ(tirrel::FEMapFont(catalog_, desc.data(), nullptr), 0);
    EXPECT_NE(tirrel::FindNameNumber(name), 0u);
}

TEST_F(FontMatchingTest, NullArguments) {
    FontDescription desc = Record({u"Alpha", u"Alpha", u""});
    EXPECT_EQ(tirrel::FEMapFont(nullptr, desc.data(), nullptr), 0);
    EXPECT_EQ(tirrel::FEMapFont(catalog_, nullptr, nullptr), 0);
    // The same record maps once both pointers are given, so the zeros above come from the null
    // arguments and not from its contents.
    EXPECT_EQ(tirrel::FEMapFont(catalog_, desc.data(), nullptr), 1);
}

// A previous description needs only its 288-byte public part.
TEST_F(FontMatchingTest, PreviousIsReadOnlyInItsPublicPart) {
    const FontDescription alpha = Previous(u"Alpha");
    // The block is exactly as long as the public part, so reading the reference of prev would run
    // past the allocation.
    auto prev = std::make_unique<uint8_t[]>(tirrel::kPublicDescriptionSize);
    std::memcpy(prev.get(), alpha.data(), tirrel::kPublicDescriptionSize);
    // Full name and key agree with prev and still point to Alpha; the family alone differs, and
    // that change decides for Beta.
    FontDescription desc = Record({u"Alpha", u"Beta", u"Regular", false, false, u"Alpha"});
    EXPECT_EQ(tirrel::FEMapFont(catalog_, desc.data(), prev.get()), 1); // ASan guards the 288 bytes
    EXPECT_EQ(desc.FullName(), u"Beta");
}

} // namespace
