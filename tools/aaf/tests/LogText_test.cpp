// Tests of the log writer: escaping under the "C" and C.UTF-8 locales, indentation, attributes, and
// escaped texts read back by xmllint.
#include "tools/aaf/LogText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Switches the process's character-type locale for one test and puts the old one back.
class LocaleScope {
public:
    // With a null name setlocale only reports the current locale. The text it returns may be
    // overwritten by the next setlocale call, so it is copied into a string before the body makes
    // that call.
    explicit LocaleScope(const char* name) : old_(std::setlocale(LC_CTYPE, nullptr)) {
        // setlocale returns null for a locale the system does not have and then changes nothing.
        // The result is kept so that a test can stop instead of checking text under the wrong
        // locale.
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_CTYPE, old_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_;
};

// Uses the form of xmlEscape that stops at the first zero, so the text must hold one.
std::string Escaped(const char16_t* text) {
    std::ostringstream out;
    xmlEscape(out, text);
    return out.str();
}

// One text with the output expected under each of the two locales.
struct EscapeCase {
    const char16_t* text;
    const char* inC;
    const char* inUtf8;
};

TEST(LogText, EscapesLessThanAndAmpersandOnlyAndMarksWhatTheLocaleCannotWrite) {
    // The escaping works on single UTF-16 units. A lone surrogate becomes one "!" under both
    // locales, and U+1F600, which is a pair of surrogates, becomes two even under UTF-8. Quotes,
    // tabs and control characters pass unchanged. The literal with the lone surrogate is split in
    // two because a following b would be read as one more hex digit of the escape.
    const EscapeCase cases[] = {
        {u"a<b&c>d", "a&lt;b&amp;c>d", "a&lt;b&amp;c>d"},
        {u"", "", ""},
        {u"\"'\t\x01", "\"'\t\x01", "\"'\t\x01"},
        {u"\u00e9t\u00e9", "!t!", "\xc3\xa9t\xc3\xa9"},
        {u"\u20ac", "!", "\xe2\x82\xac"},
        {u"a\xd800"
         u"b",
         "a!b", "a!b"},
        {u"\U0001F600", "!!", "!!"},
    };
    for (const char* locale : {"C", "C.UTF-8"}) {
        // The scope ends with each round of the loop, so the second locale is set from the
        // original state, and a failing ASSERT restores it too.
        LocaleScope scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const EscapeCase& c : cases) {
            SCOPED_TRACE(locale);
            // The second character tells the locales apart: it is the terminating zero in "C" and
            // a dot in "C.UTF-8".
            EXPECT_EQ(Escaped(c.text), std::string(locale[1] ? c.inUtf8 : c.inC));
        }
    }
}

TEST(LogText, TheLengthFormGoesOnPastAZeroAndTheTerminatedFormStops) {
    // The array has no terminator of its own, but the zero at index 1 stops the terminated form
    // after "a". The counted form reads all four units and writes nothing for the zero, since a
    // zero byte in the output would make the strings differ in length.
    const char16_t text[] = {u'a', 0, u'<', u'b'};
    std::ostringstream counted;
    xmlEscape(counted, text, 4);
    EXPECT_EQ(counted.str(), "a&lt;b");
    EXPECT_EQ(Escaped(text), "a");
}

TEST(LogText, IndentEndsTheLineWithThreeBlanksPerLevelAndAttributesSkipEmptyValues) {
    std::ostringstream out;
    // The line end comes before the blanks: level 2 gives a line end and 6 blanks, level 0 the
    // line end alone.
    out << "x" << xmlIndent(2) << "y" << xmlIndent(0) << "z";
    EXPECT_EQ(out.str(), "x\n      y\nz");
    // Deeper than 16 levels the indentation stays at 16 levels' 48 blanks.
    for (const uint32_t level : {16u, 17u, 100000u}) {
        std::ostringstream deep;
        deep << xmlIndent(level);
        EXPECT_EQ(deep.str(), "\n" + std::string(48, ' ')) << level;
    }

    struct AttributeCase {
        xmlAttribute attribute;
        const char* written;
    };
    // The arguments are the prefix, the name, the prefix of the value and the value; the shorter
    // form leaves out the value's prefix. A colon is written only after a prefix that is not
    // empty. An empty name, or an empty or null value, drops the whole attribute including its
    // leading blank.
    const AttributeCase cases[] = {
        {xmlAttribute("g", "parse", "", u"SKIPPED"), " g:parse=\"SKIPPED\""},
        {xmlAttribute("", "cat", "", u"a<b"), " cat=\"a&lt;b\""},
        {xmlAttribute("g", "x", "v", u"1"), " g:x=\"v:1\""},
        {xmlAttribute("g", "parse", "", u""), ""},
        {xmlAttribute("g", "", "", u"1"), ""},
        {xmlAttribute("g", "nest", u"Property"), " g:nest=\"Property\""},
        {xmlAttribute("g", "nest", u""), ""},
        {xmlAttribute("g", "nest", nullptr), ""},
    };
    for (const AttributeCase& c : cases) {
        std::ostringstream written;
        written << c.attribute;
        EXPECT_EQ(written.str(), c.written);
    }
}

// What a reader of the log sees: each escaped text, wrapped in an element, reads back through
// xmllint as the original text.
TEST(LogText, EscapedTextsReadBackThroughXmllintAsTheOriginal) {
    // Under "C" the accented letter and the euro sign would be written as "!" and could not read
    // back as the original.
    LocaleScope scope("C.UTF-8");
    ASSERT_TRUE(scope.ok());
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("aaf-log-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const struct {
        const char16_t* text;
        const char* utf8;
    } cases[] = {
        {u"a<b&c>d", "a<b&c>d"},
        {u"say \"hi\" & 'bye'", "say \"hi\" & 'bye'"},
        {u"caf\u00e9 \u20ac <&>", "caf\xc3\xa9 \xe2\x82\xac <&>"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = folder / "x.xml";
        {
            // The block closes the stream, which flushes it, before xmllint opens the file. The
            // document carries no declaration, so XML rules have it read as UTF-8, the encoding
            // the locale above produces.
            std::ofstream out(file, std::ios::binary);
            out << "<x>";
            xmlEscape(out, c.text);
            out << "</x>";
        }
        // The error output is joined to the answer, so a missing program or a parse error shows up
        // in the failure message.
        const std::string command = "xmllint --xpath 'string(/x)' '" + file.string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string read;
        char buffer[256];
        // The pipe is read until it is empty before pclose waits for the program. Each round
        // appends exactly the n bytes read, as the buffer is not terminated.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) read.append(buffer, n);
        const int status = pclose(pipe);
        EXPECT_EQ(status, 0) << "xmllint is needed (libxml2-utils): " << read;
        EXPECT_EQ(read, std::string(c.utf8) + "\n"); // xmllint ends its answer with a line end
    }
    std::filesystem::remove_all(folder);
}

} // namespace
