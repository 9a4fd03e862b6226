// Tests of string tables: 'LStr' resources (with damaged ones), replacement tags, double-byte-safe
// rewriting and cleaning, balls of strings and the conversion back to a resource.
#include "FrameTestSupport.h"

#include "foundation/frame/Memory.h"
#include "foundation/frame/StringTables.h"

#include <string>
#include <vector>

namespace {

using frametest::Fakes;
using frametest::FrameTest;
using frametest::Reports;

// Births string tables from compiled-in defaults plus faked 'LStr' resources and checks the text
// that lookups return. A resource string takes the place of the default at its index, and the
// defaults settle how many strings a table has. The replacement tag, the double-byte setting and
// the resource must be in place before a birth, since the tests read their effect from the table
// born afterwards. Balls go through the same steps behind a handle, and a callback gathers the
// resources written back from them. State shared between births is reset before and after each
// fixture test.
constexpr OSType kLStr = 0x4C537472;

class StringTablesTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        elvast::ResetStringTablesForTesting();
    }
    void TearDown() override {
        elvast::ResetStringTablesForTesting();
        FrameTest::TearDown();
    }

    // Births one table of package 7 (resource 1007) over the defaults.
    STR_Table Born(const char** defaults) {
        // The descriptor holds the address of this local table and birth fills it in. The caller
        // gets the finished table by value. The all-null descriptor ends the list.
        STR_Table table{};
        STR_PackageDescriptor descriptors[] = {{7, &table, defaults}, {0, nullptr, nullptr}};
        EXPECT_EQ(STRp_BirthStrTab(descriptors), 0);
        return table;
    }
};

const char* g_three[] = {"alpha", "beta", "gamma", STR_END_OF_DEFAULTS};

TEST_F(StringTablesTest, ResourceStringsReplaceDefaultsAndReadsStayInside) {
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<std::string> read;
    };
    // A resource is a big-endian 16-bit count followed by NUL-terminated strings. Lengths are
    // given explicitly because the bytes contain NULs: two count bytes, "one" and its NUL make 6.
    // An entry is used only when its terminator lies inside the data, so "tw" without one gives
    // way to "beta". The bytes FF FE are a count of -2 and replace nothing.
    const Row rows[] = {
        {"all three", std::string("\0\3one\0two\0three\0", 16), {"one", "two", "three"}},
        {"count above the strings present", std::string("\0\5one\0", 6), {"one", "beta", "gamma"}},
        {"unterminated last string", std::string("\0\2one\0tw", 8), {"one", "beta", "gamma"}},
        {"count 0", std::string("\0\0", 2), {"alpha", "beta", "gamma"}},
        {"negative count", std::string("\xFF\xFEone\0", 6), {"alpha", "beta", "gamma"}},
        {"one byte", std::string("\0", 1), {"alpha", "beta", "gamma"}},
        {"no data", std::string(), {"alpha", "beta", "gamma"}},
        {"more strings than defaults", std::string("\0\4a\0b\0c\0d\0", 10), {"a", "b", "c"}},
    };
    for (const Row& row : rows) {
        Fakes().resources[{kLStr, 1007}] = row.bytes;
        STR_Table table = Born(g_three);
        // The size comes from the defaults, so a resource with four strings still gives three and
        // "d" is dropped. The assertion also guards the three reads from row.read.
        ASSERT_EQ(table.count, 3) << row.what;
        for (int16_t i = 0; i < 3; ++i) EXPECT_STREQ(STRp_Lookup(&table, i), row.read[i].c_str()) << row.what;
        // Indexes just outside either end yield a placeholder text, not a null pointer.
        EXPECT_STREQ(STRp_Lookup(&table, -1), "[?]");
        EXPECT_STREQ(STRp_Lookup(&table, 3), "[?]");
    }
    Fakes().resources.clear();
    STR_Table table = Born(g_three);
    EXPECT_STREQ(STRp_Lookup(&table, 1), "beta"); // no resource: the defaults
}

TEST_F(StringTablesTest, CoreStringsTurnDoubleByteSafeModeOff) {
    // Set before the birth, because the rewriting shows in the born table: byte A9 becomes "(C)",
    // while E9 stays as it is.
    Fakes().doubleByte = true;
    const char* defaults[] = {"Caf\xE9 \xA9 2004", "plain", STR_END_OF_DEFAULTS};
    STR_Table table = Born(defaults);
    Boolean safe = 0;
    STR_IsDBCSafeMode(&safe);
    EXPECT_TRUE(safe);
    EXPECT_STREQ(STRp_Lookup(&table, 0), "Caf\xE9 (C) 2004");
    EXPECT_STREQ(STRp_Lookup(&table, 1), "plain");
    // Only the first string needed rewriting; "plain" is not counted.
    EXPECT_EQ(table.replaced, 1);
    EXPECT_STREQ(defaults[0], "Caf\xE9 \xA9 2004"); // the caller's array is left alone

    // Package 1 reads resource 1001, as package 7 reads 1007. Between the two mode queries the
    // only birth is this one, with its string supplied by the resource, and the mode goes from on
    // to off.
    Fakes().resources[{kLStr, 1001}] = std::string("\0\1Kern\0", 7);
    STR_Table core{};
    STR_PackageDescriptor descriptors[] = {{1, &core, defaults}, {0, nullptr, nullptr}};
    ASSERT_EQ(STRp_BirthStrTab(descriptors), 0);
    STR_IsDBCSafeMode(&safe);
    EXPECT_FALSE(safe);
    EXPECT_STREQ(STRp_Lookup(&core, 0), "Kern");
}

TEST_F(StringTablesTest, ReplacementTagsChooseTheText) {
    // Text before the first tag is the fallback, and each tag introduces an alternative that runs
    // to the next tag. With BETA in force the first entry yields "Open Lesson". The second entry
    // lacks a closing brace, so its tag is damaged.
    const char* defaults[] = {"Open{{*ALPHA*}}Open Project{{*BETA*}}Open Lesson", "Open{{*ALPHA*}", "Close",
                              STR_END_OF_DEFAULTS};
    struct Row {
        const char* tag;
        const char* first;
    };
    const Row rows[] = {{"{{*ALPHA*}}", "Open Project"},
                        {"{{*BETA*}}", "Open Lesson"},
                        {"", "Open"},
                        {"{{*GAMMA*}}", "Open"}};
    for (const Row& row : rows) {
        // The tag has to be chosen before the birth, as the choice is made there and lookups
        // return the finished text. Reports are cleared so that each row counts only its own
        // warnings.
        STR_UseReplacementTag(row.tag);
        Reports().clear();
        STR_Table table = Born(defaults);
        EXPECT_STREQ(STRp_Lookup(&table, 0), row.first) << row.tag;
        EXPECT_STREQ(STRp_Lookup(&table, 1), "Open") << row.tag;
        EXPECT_STREQ(STRp_Lookup(&table, 2), "Close");
        // Both strings with tag text count as replaced, even when the fallback is the result;
        // "Close" does not.
        EXPECT_EQ(table.replaced, 2);
        const bool alpha = std::string(row.tag) == "{{*ALPHA*}}";
        // The damaged tag is reported only when ALPHA is the tag looked for. The other rows cut
        // the string at the same place silently.
        ASSERT_EQ(Reports().size(), alpha ? 1u : 0u) << row.tag;
        if (alpha) {
            EXPECT_EQ(Reports()[0].text, "Frame test warning: bad replacement string tag.");
        }
    }
    // A tag longer than 31 characters is ignored.
    STR_UseReplacementTag("{{*BETA*}}");
    // This tag has 37 characters. The BETA set just before stays in force, which the lookup below
    // shows.
    STR_UseReplacementTag("{{*A_TAG_NAME_FAR_TOO_LONG_TO_KEEP*}}");
    STR_Table table = Born(defaults);
    EXPECT_STREQ(STRp_Lookup(&table, 0), "Open Lesson");
}

TEST(StringCleaningTest, SevenBitAndDoubleByteSafeForms) {
    struct Row {
        const char* text;
        char substitute;
        int32_t size;
        const char* out;
        bool changed;
    };
    // The size counts the terminator, so 4 leaves room for "pla". Being cut short does not count
    // as a change, but a replaced character does, even if its replacement is cut: "(C)" with two
    // text bytes available gives "A(". Output can outgrow its input, as the four bytes that become
    // seven characters show.
    const Row rows[] = {
        {"A\xA9\xE9", '?', 64, "A(C)?", true},
        {"A\xA9\xE9", 0, 64, "A(C)\xE9", true},
        {"\x99\xB0\xB7\xBC", 0, 64, "TMdgr*d", true},
        {"plain", '?', 64, "plain", false},
        {"plain", '?', 4, "pla", false},
        {"A\xA9", '?', 3, "A(", true}, // a replacement cut to the room left
        {"", '?', 1, "", false},
    };
    for (const Row& row : rows) {
        // Both start values are deliberately wrong. The empty row passes only if a terminator is
        // written, and the unchanged rows pass only if the flag is set to 0.
        char out[64] = "garbage";
        Boolean changed = 2;
        // A substitute of 0 selects the double-byte-safe routine, which takes no substitute and
        // lets E9 through.
        if (row.substitute != 0)
            STR_CleanTo7BitOnly(row.text, row.substitute, row.size, out, &changed);
        else
            STR_MakeDBCSSafeStr(row.text, row.size, out, &changed);
        EXPECT_STREQ(out, row.out) << row.text;
        EXPECT_EQ(changed != 0, row.changed) << row.text;
    }
}

TEST_F(StringTablesTest, ABallWithCopiedDefaultsOutlivesTheirArray) {
    auto** defaults = new const char*[3];
    std::string first = "first";
    std::string second = "second {{*X*}}";
    defaults[0] = first.c_str();
    defaults[1] = second.c_str();
    defaults[2] = STR_END_OF_DEFAULTS;
    Handle ball = nullptr;
    // Resource id 0 goes with no resource here, and the 1 asks for the defaults to be copied. The
    // array and both texts are then destroyed or overwritten, so the lookups pass only if the ball
    // owns the characters as well as the pointers.
    ASSERT_EQ(STR_NewBall(defaults, 0, "Plug", 1, &ball), 0);
    delete[] defaults;
    first.assign("overwritten");
    second.assign("overwritten too");
    EXPECT_STREQ(STR_BallStringLookup(ball, 0), "first");
    // No tag X is in force, so the text before it remains, including the trailing space.
    EXPECT_STREQ(STR_BallStringLookup(ball, 1), "second ");
    EXPECT_STREQ(STR_BallStringLookup(ball, 2), "[?]");
    EXPECT_EQ(STR_DisposeBall(ball), 0);
}

// Parallel lists with one entry per call of the writer: index 0 in each belongs to the same
// resource.
struct Written {
    std::vector<std::string> resources;
    std::vector<int32_t> ids;
    std::vector<std::string> names;
};

// The callback handed to the string tables; the reference is the Written given along with it. The
// length comes from the handle, because the data contains NULs and cannot be measured as a C
// string. Returning 0 reports success.
int32_t WriteResource(void* reference, Handle resource, int32_t resourceId, const char* name) {
    auto* written = static_cast<Written*>(reference);
    uint64_t size = 0;
    U_GetHandleSize(resource, &size);
    written->resources.emplace_back(*resource, size);
    written->ids.push_back(resourceId);
    written->names.emplace_back(name != nullptr ? name : "(null)");
    return 0;
}

TEST_F(StringTablesTest, BallsFromResourcesAreWrittenBackWhole) {
    Fakes().resources[{kLStr, 2000}] = std::string("\0\2Open{{*ALPHA*}}Open Project\0Quit\0", 35);
    STR_UseReplacementTag("{{*ALPHA*}}");
    Written written;
    STR_SetQuesselGeneration(WriteResource, &written);
    Handle ball = nullptr;
    ASSERT_EQ(STR_NewBall(g_three, 2000, "Plug", 0, &ball), 0);
    EXPECT_STREQ(STR_BallStringLookup(ball, 0), "Open Project");
    EXPECT_STREQ(STR_BallStringLookup(ball, 1), "Quit");
    EXPECT_STREQ(STR_BallStringLookup(ball, 2), "gamma");
    EXPECT_EQ(STR_DisposeBall(ball), 0);
    ASSERT_EQ(written.resources.size(), 1u);
    // The written form keeps the raw tags although lookups gave "Open Project", so the other
    // alternatives survive. The missing third string is filled in from the defaults: the count
    // goes from 2 to 3 and "gamma" with its NUL adds 6 bytes to the original 35.
    EXPECT_EQ(written.resources[0], std::string("\0\3Open{{*ALPHA*}}Open Project\0Quit\0gamma\0", 41));
    EXPECT_EQ(written.ids[0], 2000);
    EXPECT_EQ(written.names[0], "Plug");
}

TEST_F(StringTablesTest, NullStringsBecomeEmptyAndAreCounted) {
    // The table's count of 4 bounds this array; it has no end marker, and the nulls are ordinary
    // entries. Each becomes a lone NUL: 2 + 4 + 1 + 6 + 1 = 14 bytes.
    const char* strings[] = {"one", nullptr, "three", nullptr};
    STR_Table table{4, 0, strings, nullptr};
    Written written;
    EXPECT_EQ(STR_ConvertStrTab2Resource(&table, 3000, nullptr, WriteResource, &written), 0);
    ASSERT_EQ(written.resources.size(), 1u);
    EXPECT_EQ(written.resources[0], std::string("\0\4one\0\0three\0\0", 14));
    EXPECT_EQ(written.names[0], "(null)");
    // One warning carries the total, instead of one warning for each null.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text,
              "Frame test warning: there were 2 NULLs in your table, they are now zero-length strings.");
}

TEST_F(StringTablesTest, ForgottenTablesAreFatal) {
    // The returned error differs from the reported code. In the test the fatal report is only
    // recorded, so the call comes back and shutdown can still be checked.
    EXPECT_EQ(STRp_ForgotInit(12), 0x1C01);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "Frame test can't continue: no strings for pkg #12!");
    EXPECT_EQ(Reports()[0].code, 0x1C0002);
    EXPECT_EQ(STRp_Death(), 0);
}

} // namespace
