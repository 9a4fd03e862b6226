// Tests of the font catalog through the scripted handler: creation with the handler under 6 and 5,
// family and face order, the style pass, vertical companions, keys and their numbers, the index, info,
// family styles, display names, substitutes and a second rebuild.
#include "title/fonts/tirrel/tests/CatalogFixture.h"

#include <algorithm>
#include <set>

namespace {

using tirrel_test::ScriptedFace;

// The first name the process registers, taken before any test runs.
uint32_t g_firstNameNumber = 0;

class FirstNameNumber : public ::testing::Environment {
public:
    void SetUp() override { g_firstNameNumber = tirrel::NameNumber(u"the first name of the process"); }
};
const auto* const g_firstNameEnvironment = ::testing::AddGlobalTestEnvironment(new FirstNameNumber);

const std::vector<ScriptedFace> kCatalogFaces = {
    {u"Arial", u"Bold", u"Arial Bold", true, false},
    {u"Zeta", u"Bold", u"Zeta Bold", true, false},
    {u"Arial", u"Regular", u"Arial", false, false},
    {u"\uFF21Wide", u"Regular", u"\uFF21Wide", false, false},
    {u"Arial", u"Bold Italic", u"Arial Bold Italic", true, true},
    {u"@Arial", u"Regular", u"@Arial", false, false},
    {u"Beta", u"Regular", u"Beta", false, false},
    {u"Arial", u"Italic", u"Arial Italic", false, true},
    {u"Beta", u"Book", u"Beta Book", false, false},
    {u"Ital", u"Italic", u"Ital Italic", false, true},
    {u"Dup", u"Italic", u"Dup Face", false, true},
    {u"Dup", u"Regular", u"Dup Face", false, false},
};

class FontCatalogTest : public tirrel_test::CatalogFixture {};

std::vector<std::u16string> FamilyNames(const tirrel::FontCatalog* catalog) {
    std::vector<std::u16string> names;
    for (const auto& [name, family] : catalog->familyMap) names.push_back(name);
    return names;
}

std::vector<std::u16string> FaceNames(const tirrel::FontFamily& family) {
    std::vector<std::u16string> names;
    for (const auto& [style, face] : family.faces) names.push_back(face.FullName());
    return names;
}

TEST_F(FontCatalogTest, NameNumbersStartAtOne) {
    EXPECT_EQ(g_firstNameNumber, 1u);
}

TEST_F(FontCatalogTest, CreationRegistersOneHandlerUnderSixAndFive) {
    const int32_t live = tirrel_test::FakeFontType::live();
    tirrel::FontCatalog* catalog = MakeCatalog(kCatalogFaces, false);
    ASSERT_NE(catalog, nullptr);
    ASSERT_EQ(catalog->handlers.size(), 2u);
    EXPECT_EQ(catalog->handlers.at(6), &handler());
    EXPECT_EQ(catalog->handlers.at(5), &handler());
    EXPECT_EQ(handler().calls[1], 1);
    EXPECT_EQ(handler().attachReserved, 0);
    EXPECT_EQ(tirrel_test::FakeFontType::live(), live + 1);
    // The list is empty until the first rebuild.
    EXPECT_EQ(tirrel::FEGetFontCount(catalog, 1), 0);
    EXPECT_EQ(handler().calls[0], 0);

    Destroy(catalog);
    EXPECT_EQ(tirrel_test::FakeFontType::live(), live); // destroyed once, through the entry under 6
}

TEST_F(FontCatalogTest, FamiliesAndFacesInOrder) {
    tirrel::FontCatalog* catalog = MakeCatalog(kCatalogFaces);
    // Each registered identifier's handler is asked in turn: the one handler enumerates twice.
    EXPECT_EQ(handler().calls[0], 2);
    // Unsigned 16-bit units: U+FF21 sorts after every ASCII name.
    EXPECT_EQ(FamilyNames(catalog), (std::vector<std::u16string>{u"@Arial", u"Arial", u"Beta", u"Dup",
                                                                 u"Ital", u"Zeta", u"\uFF21Wide"}));
    const tirrel::FontFamily& arial = catalog->familyMap.at(u"Arial");
    EXPECT_EQ(FaceNames(arial), (std::vector<std::u16string>{u"Arial", u"Arial", u"Arial Italic",
                                                             u"Arial Italic", u"Arial Bold", u"Arial Bold",
                                                             u"Arial Bold Italic", u"Arial Bold Italic"}));
    // Equal styles keep their insertion order.
    EXPECT_EQ(FaceNames(catalog->familyMap.at(u"Beta")),
              (std::vector<std::u16string>{u"Beta", u"Beta Book", u"Beta", u"Beta Book"}));
}

TEST_F(FontCatalogTest, StylePassMarksStandIns) {
    tirrel::FontCatalog* catalog = MakeCatalog(kCatalogFaces);
    struct Row {
        std::u16string fullName;
        uint32_t bold, italic;
    };
    const Row rows[] = {
        {u"Arial", 0, 0},      {u"Arial Italic", 0, 1}, {u"Arial Bold", 1, 0}, {u"Arial Bold Italic", 1, 1},
        {u"Zeta Bold", 3, 0},  // no regular: the bold face also stands for the other weight
        {u"Beta", 2, 0},       // no bold: the regular faces stand for bold
        {u"Ital Italic", 2, 3} // italic only: other slant and other weight
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fullName.begin(), row.fullName.end()));
        const tirrel::FontDescription face = Face(catalog, row.fullName);
        EXPECT_EQ(face.bold(), row.bold);
        EXPECT_EQ(face.italic(), row.italic);
    }
    EXPECT_EQ(tirrel::FEGetFamilyStyles(catalog, Position(catalog, u"Beta")), 0);
    EXPECT_EQ(tirrel::FEGetFamilyStyles(catalog, Position(catalog, u"Zeta Bold")), 2);
}

TEST_F(FontCatalogTest, KeysCompanionsAndDuplicates) {
    tirrel::FontCatalog* catalog = MakeCatalog(kCatalogFaces);
    // Every registered face carries its name number as key; "@Arial" makes Arial's faces companions.
    for (const auto& [key, face] : catalog->keyMap) {
        EXPECT_EQ(face->key(), key);
        EXPECT_EQ(tirrel::FindNameNumber(face->FullName()), key);
        EXPECT_EQ(face->verticalCompanion(), face->FamilyName() == u"Arial" ? 3u : 0u);
    }
    // The duplicate full name: the regular face comes first in family order and gets the key; the
    // italic one keeps its 1-based enumeration position (11th reported) and the companion value 0.
    const tirrel::FontFamily& dup = catalog->familyMap.at(u"Dup");
    auto it = dup.faces.begin();
    EXPECT_EQ(it->second.key(), tirrel::FindNameNumber(u"Dup Face"));
    ++it;
    EXPECT_EQ(it->second.key(), 12u); // the second enumeration's copy of the regular face
    ++it;
    EXPECT_EQ(it->second.italic() & 1, 1u);
    EXPECT_EQ(it->second.key(), 11u);
    EXPECT_EQ(catalog->keyMap.size(), 11u);
    EXPECT_EQ(tirrel::FEGetFontCount(catalog, 1), 11);
}

TEST_F(FontCatalogTest, IndexIsBuiltByTheFirstCountAndSkipsVerticalFaces) {
    tirrel::FontCatalog* catalog = MakeCatalog(kCatalogFaces);
    uint8_t out[tirrel::kFontDescriptionSize] = {};
    EXPECT_EQ(tirrel::FEGetFontInfo(catalog, 0, out, 0), 0); // no index before the first count
    ASSERT_EQ(tirrel::FEGetFontCount(catalog, 0), 10);
    std::vector<uint32_t> keys;
    for (int32_t i = 0; i < 10; ++i) {
        ASSERT_EQ(tirrel::FEGetFontInfo(catalog, i, out, 0), 1);
        const tirrel::FontDescription face(out);
        EXPECT_NE(face.FullName(), u"@Arial");
        keys.push_back(face.key());
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // With byKey the "@" face is listed too.
    bool vertical = false;
    for (int32_t i = 0; i < 11; ++i) {
        ASSERT_EQ(tirrel::FEGetFontInfo(catalog, i, out, 1), 1);
        vertical = vertical || tirrel::FontDescription(out).FullName() == u"@Arial";
    }
    EXPECT_TRUE(vertical);

    struct Row {
        tirrel::FontCatalog* catalog;
        int32_t position;
        uint8_t* out;
        uint32_t byKey;
    };
    const Row refused[] = {{catalog, 10, out, 0},    {catalog, -1, out, 0}, {catalog, 11, out, 1},
                           {catalog, -1, out, 1},    {nullptr, 0, out, 0},  {catalog, 0, nullptr, 0},
                           {catalog, 10, out, 0x100}}; // only the low byte of the flag counts
    for (const Row& row : refused)
        EXPECT_EQ(tirrel::FEGetFontInfo(row.catalog, row.position, row.out, row.byKey), 0);
    EXPECT_EQ(tirrel::FEGetFontCount(nullptr, 0), 0);
    EXPECT_EQ(tirrel::FERebuildFontList(nullptr, 0), 0);
}

TEST_F(FontCatalogTest, InfoByKeyAndFamilyStyles) {
    tirrel::FontCatalog* catalog = MakeCatalog(kCatalogFaces);
    uint8_t out[tirrel::kFontDescriptionSize];
    const uint32_t arialBold = tirrel::FindNameNumber(u"Arial Bold");
    ASSERT_EQ(tirrel::FEGetFontInfoByKey(catalog, arialBold, out), 1);
    const tirrel::FontDescription face(out);
    EXPECT_EQ(face.FullName(), u"Arial Bold");
    EXPECT_EQ(tirrel::reference::Name(face.reference()), u"Arial Bold");
    EXPECT_EQ(tirrel::FEGetFontInfoByKey(catalog, 0, out), 0);
    EXPECT_EQ(tirrel::FEGetFontInfoByKey(catalog, tirrel::NameNumber(u"not a face of this catalog"), out), 0);
    EXPECT_EQ(tirrel::FEGetFontInfoByKey(nullptr, arialBold, out), 0);

    // Positions are one-based in key order; Arial has italic, bold and bold italic.
    EXPECT_EQ(tirrel::FEGetFamilyStyles(catalog, Position(catalog, u"Arial")), 1 + 2 + 4);
    EXPECT_EQ(tirrel::FEGetFamilyStyles(catalog, 0), 0);
    EXPECT_EQ(tirrel::FEGetFamilyStyles(catalog, 12), 0);
    EXPECT_EQ(tirrel::FEGetFamilyStyles(nullptr, 1), 0);
}

TEST_F(FontCatalogTest, KeysSurviveTheCatalog) {
    tirrel::FontCatalog* first = MakeCatalog(kCatalogFaces);
    const uint32_t key = Face(first, u"Arial Italic").key();
    ASSERT_NE(key, 0u);
    Destroy(first);
    tirrel::FontCatalog* second =
        MakeCatalog({{u"Other", u"", u"Other One"}, {u"Arial", u"Italic", u"Arial Italic", false, true}});
    EXPECT_EQ(Face(second, u"Arial Italic").key(), key);
}

TEST_F(FontCatalogTest, SecondRebuildLeavesOnlyTheNewList) {
    tirrel::FontCatalog* catalog = MakeCatalog(kCatalogFaces);
    ASSERT_EQ(tirrel::FEGetFontCount(catalog, 0), 10);
    // The handler now reports fewer faces: rebuild with a handler scripted afresh under both ids.
    tirrel_test::FakeFontType smaller({{u"Beta", u"Regular", u"Beta"}, {u"Omega", u"Regular", u"Omega"}});
    tirrel::FontTypeInterface* original = catalog->handlers.at(6);
    catalog->handlers[6] = &smaller;
    catalog->handlers[5] = &smaller;
    ASSERT_EQ(tirrel::FERebuildFontList(catalog, 0), 1);
    catalog->handlers[6] = original;
    catalog->handlers[5] = original;

    std::set<const tirrel::FontDescription*> faces;
    for (const auto& [name, family] : catalog->familyMap)
        for (const auto& [style, face] : family.faces) faces.insert(&face);
    for (const auto& [key, face] : catalog->keyMap) EXPECT_TRUE(faces.count(face) != 0);
    EXPECT_EQ(catalog->keyMap.size(), 2u);
    EXPECT_EQ(tirrel::FEGetFontCount(catalog, 0), 2); // the index is built again from the new list
    for (const tirrel::FontDescription* face : catalog->fontIndex) EXPECT_TRUE(faces.count(face) != 0);
    uint8_t out[tirrel::kFontDescriptionSize];
    EXPECT_EQ(tirrel::FEGetFontInfo(catalog, 2, out, 0), 0);
}

TEST_F(FontCatalogTest, DisplayNames) {
    std::vector<ScriptedFace> faces = kCatalogFaces;
    // A face whose stored reference names its family, with a full name of its own.
    faces.push_back({u"Gamma", u"Regular", u"Gamma Display", false, false, 6, u"Gamma"});
    tirrel::FontCatalog* catalog = MakeCatalog(faces);

    auto display = [catalog](const std::vector<uint8_t>& reference, int32_t append) {
        char16_t dst[80];
        std::fill(std::begin(dst), std::end(dst), u'#');
        EXPECT_EQ(tirrel::FEGetFontDisplayName(catalog, dst, reference.data(), append), dst);
        EXPECT_EQ(dst[79], u'#');
        return std::u16string(dst);
    };
    auto longForm = [](uint16_t slant, const std::u16string& name) {
        std::vector<uint8_t> bytes(tirrel::kFontReferenceSize, 0);
        tirrel::reference::WriteLong(bytes.data(), 6, slant, 400, name);
        return bytes;
    };
    std::vector<uint8_t> shortForm(tirrel::kFontReferenceSize, 0);
    shortForm[0] = 6;
    shortForm[2] = 'G', shortForm[4] = 'a', shortForm[6] = 'm', shortForm[8] = 'm', shortForm[10] = 'a';

    EXPECT_EQ(display(longForm(7, u"Gamma"), 0), u"Gamma Display");
    EXPECT_EQ(display(longForm(7, u"Gamma"), 1), u"Gamma Display (TT)");
    EXPECT_EQ(display(longForm(6, u"Gamma"), 0), u"Gamma"); // slant differs: no face matches
    EXPECT_EQ(display(shortForm, 0), u"Gamma Display");     // short form: compared by name
    EXPECT_EQ(display(longForm(7, u"Nowhere"), 1), u"Nowhere (TT)");
    // A name longer than the local buffer is cut at 69 units.
    EXPECT_EQ(display(longForm(7, std::u16string(300, u'x')), 1), std::u16string(69, u'x') + u" (TT)");
    char16_t dst[80] = {};
    EXPECT_EQ(tirrel::FEGetFontDisplayName(nullptr, dst, longForm(7, u"Arial").data(), 0), dst);
    EXPECT_EQ(std::u16string(dst), u"Arial");
}

TEST_F(FontCatalogTest, SubstituteNamesComeFromTheHandler) {
    tirrel::FontCatalog* catalog = MakeCatalog(kCatalogFaces);
    char16_t out[70] = {};
    EXPECT_EQ(tirrel::FEFindSubstituteName(catalog, u"Missing", out), 0);
    EXPECT_EQ(handler().calls[11], 2); // asked under 5, then under 6
    handler().substitute = u"Arial";
    EXPECT_EQ(tirrel::FEFindSubstituteName(catalog, u"Missing", out), 1);
    EXPECT_EQ(std::u16string(out), u"Arial");
    EXPECT_EQ(tirrel::FEFindSubstituteName(nullptr, u"Missing", out), 0);
}

TEST_F(FontCatalogTest, CatalogWithoutHandlerListsNothing) {
    tirrel::SetHandlerFactory({});
    tirrel::FontCatalog* catalog = tirrel::FECreateEngine(0, 0);
    ASSERT_NE(catalog, nullptr);
    EXPECT_TRUE(catalog->handlers.empty());
    EXPECT_EQ(tirrel::FERebuildFontList(catalog, 0), 1);
    EXPECT_EQ(tirrel::FEGetFontCount(catalog, 0), 0);
    tirrel::FEDestroyEngine(catalog);
    tirrel::FEDestroyEngine(nullptr);
}

} // namespace
