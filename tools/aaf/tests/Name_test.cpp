// Tests of normalised names and the look-ups by name, over the AAF stand-in's dictionary.
#include "tools/aaf/Name.h"

#include "tools/aaf/AafCall.h"

#include <gtest/gtest.h>

namespace name_tests {

constexpr aaf::AUID kRational = {0x03010100, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
constexpr aaf::AUID kRoot = {0x0D010101, 0x0101, 0x0100, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
constexpr aaf::AUID kClassDefinition = {
    0x0D010101, 0x0201, 0, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
// The two ids share no field, so the id a look-up returns tells which of the two like-named
// classes it met first.
constexpr aaf::AUID kFirst = {0x11111111, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
constexpr aaf::AUID kSecond = {0x22222222, 2, 2, {2, 2, 2, 2, 2, 2, 2, 2}};

// One file for the suite, with a class "My Class" and after it a class "My_Class" of the same
// normalised name.
class AafNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        aaf::ProductIdentification id;
        aafCheck(aaf::AAFFileOpenNewModify(u"names.aaf", 0, &id, file_.out()));
        aafCheck(file_->GetDictionary(dictionary_.out()));
        aafHolder<aaf::IAAFClassDef> root;
        aafCheck(dictionary_->LookupClassDef(kRoot, root.out()));
        // The order matters: kFirst is registered before kSecond, and the tests expect the earlier
        // one for either spelling of the name.
        for (const auto& [auid, name] : {std::pair{kFirst, u"My Class"}, std::pair{kSecond, u"My_Class"}}) {
            aafHolder<aaf::IAAFClassDef> made;
            aafCheck(dictionary_->CreateMetaInstance(kClassDefinition, aaf::kIidIAAFClassDef,
                                                     reinterpret_cast<aaf::IUnknown**>(made.out())));
            aafCheck(made->Initialize(auid, root.get(), name, 1));
            aafCheck(dictionary_->RegisterClassDef(made.get()));
        }
    }
    static void TearDownTestSuite() {
        // The dictionary was obtained from the file, so its holder is emptied before the file's.
        dictionary_.clear();
        file_.clear();
    }
    static bool FindClass(const char16_t* text, aaf::AUID* id) {
        // Each call takes a new enumerator, because one that an earlier look-up has advanced would
        // no longer start at the first class.
        aafHolder<aaf::IEnumAAFClassDefs> classes;
        aafCheck(dictionary_->GetClassDefs(classes.out()));
        return aafName(text).lookupClass(classes.get(), id);
    }
    // Shared by the whole suite, which works because the tests only look things up and register
    // nothing themselves.
    static aafHolder<aaf::IAAFFile> file_;
    static aafHolder<aaf::IAAFDictionary> dictionary_;
};
aafHolder<aaf::IAAFFile> AafNames::file_;
aafHolder<aaf::IAAFDictionary> AafNames::dictionary_;

TEST_F(AafNames, BlanksAndUnderscoresMatchAlikeCaseMattersAndTheFirstMatchWins) {
    // Blanks and underscores count as the same character but are not merged: "My  Class" has two
    // and so does not match the single one. "Header" was not registered here and shows that
    // built-in classes are found the same way.
    const struct {
        const char16_t* text;
        bool found;
        aaf::AUID id;
    } cases[] = {
        {u"My Class", true, kFirst},
        {u"My_Class", true, kFirst},
        {u"my class", false, {}},
        {u"My  Class", false, {}},
        {u"Header", true, {0x0D010101, 0x0101, 0x2F00, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}}},
        {u"", false, {}},
    };
    for (const auto& c : cases) {
        // The nines show that a failed look-up writes to the id as well: the cases that find
        // nothing expect it to be all zeros afterwards, not left as it was.
        aaf::AUID id = {9, 9, 9, {9}};
        EXPECT_EQ(FindClass(c.text, &id), c.found);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(AafNames, EmptyEnumerationsAndTheOtherDefinitionKindsAnswerByName) {
    aafHolder<aaf::IEnumAAFCodecDefs> codecs;
    aafCheck(dictionary_->GetCodecDefs(codecs.out()));
    aaf::AUID id = {9, 9, 9, {9}};
    // The enumeration holds no codec, so the look-up meets its end at once; it still clears the
    // id.
    EXPECT_FALSE(aafName(u"Picture").lookupCodecDef(codecs.get(), &id));
    EXPECT_EQ(id, aaf::AUID{});

    aafHolder<aaf::IEnumAAFDataDefs> data;
    aafCheck(dictionary_->GetDataDefs(data.out()));
    EXPECT_TRUE(aafName(u"Sound").lookupDataDef(data.get(), &id));
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(id, (aaf::AUID{0x78E1EBE1, 0x6CEF, 0x11D2, {0x80, 0x7D, 0x00, 0x60, 0x08, 0x14, 0x3E, 0x6F}}));

    aafHolder<aaf::IEnumAAFTypeDefs> types;
    aafCheck(dictionary_->GetTypeDefs(types.out()));
    EXPECT_TRUE(aafName(u"Rational").lookupType(types.get(), &id));
    EXPECT_EQ(id, kRational);
}

TEST_F(AafNames, MemberIndexFindsARecordMemberOrGivesMinusOne) {
    aafHolder<aaf::IAAFTypeDef> rational;
    aafCheck(dictionary_->LookupTypeDef(kRational, rational.out()));
    aafHolder<aaf::IAAFTypeDefRecord> record;
    aafQuery(rational.get(), aaf::kIidIAAFTypeDefRecord, record);
    // Neither 7 nor any other leftover can pass for a result: the hit must write 1, counting
    // members from 0, and the miss must write -1.
    int32_t index = 7;
    EXPECT_TRUE(aafName(u"Denominator").memberIndex(record.get(), &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(aafName(u"denominator").memberIndex(record.get(), &index));
    EXPECT_EQ(index, -1);
}

TEST(AafName, CopiesAssignsAndClears) {
    aafName a(u"Frame Rate");
    EXPECT_EQ(std::u16string(a.text()), u"Frame_Rate");
    aafName b(a);
    EXPECT_TRUE(b.equals(a));
    b = aafName(u"Other");
    EXPECT_FALSE(b.equals(a));
    aafName& same = b;
    // Assigns b to itself through a reference; the text must survive, which it would not if the
    // assignment freed the old text before copying.
    b = same;
    EXPECT_EQ(std::u16string(b.text()), u"Other");
    // A name built without text and one built from a null pointer are equal, both having no text,
    // and neither makes equals fail on the null.
    aafName empty;
    EXPECT_EQ(empty.text(), nullptr);
    EXPECT_FALSE(empty.equals(a));
    // The cast picks the constructor that takes text, as a name can also be built from an
    // interface pointer.
    aafName null(static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(null.equals(empty));
}

} // namespace name_tests
