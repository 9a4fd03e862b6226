// The layout file's number forms against the values the file format gives, also under a locale whose
// decimal separator is a comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "title/document/rendering/XmlNumbers.h"

namespace xml_number_test {

// Units from 0x80 up turn into '?' instead of being dropped, so a stray non-ASCII character in the
// output makes the comparison with the expected ASCII text fail.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out.push_back(unit < 0x80 ? char(unit) : '?');
    return out;
}

// Hands format a fresh, empty string, so the result holds only what that one append wrote.
template <typename F> std::string Form(F format) {
    std::u16string text;
    format(text);
    return Narrow(text);
}

std::string Real(double v) {
    return Form([v](std::u16string& s) { restrel::xml::AppendReal(s, v); });
}
std::string Real6(double v) {
    return Form([v](std::u16string& s) { restrel::xml::AppendReal6(s, v); });
}
std::string Fixed6(double v) {
    return Form([v](std::u16string& s) { restrel::xml::AppendFixed6(s, v); });
}

struct RealCase {
    double value;
    const char* text;
};

// The file format's own examples, then the edges of the fixed range and of 17-digit rounding.
constexpr RealCase kReals[] = {
    {5.0, "5."},
    {0.0, "0."},
    {2.5, "2.5"},
    {-0.25, "-0.25"},
    {0.1, "0.10000000000000001"},
    {0.05, "5.0000000000000003e-002"},
    {1e30, "1.e+030"},
    {100.0, "100."},
    {36.0, "36."},
    {75.0, "75."},
    {1e24, "999999999999999980000000."},
    {1e25, "1.0000000000000001e+025"},
    {1e26, "1.e+026"},
    {0.5, "0.5"},
    {-1e-300, "-1.e-300"},
    {123456789012345678.0, "123456789012345680."},
    {1e23, "99999999999999992000000."},
};

// A formatter that took its separator from the C locale would print "2,5" here where the tables
// expect "2.5".
class DecimalComma : public ::testing::Test {
protected:
    void SetUp() override {
        // A null locale name only queries. The next setlocale call may overwrite the returned
        // string, so it is copied into saved_ before the switch.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        saved_ = previous ? previous : "C";
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the de_DE.UTF-8 locale of the set-up is not generated";
        // Without this check a locale that kept the point would let the tests pass without proving
        // anything.
        ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed, which is why saved_ is filled
    // before the first of them.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(DecimalComma, RealFormIsThe17DigitGeneralForm) {
    for (const RealCase& c : kReals) EXPECT_EQ(Real(c.value), c.text) << c.value;
}

TEST_F(DecimalComma, ListFixedAndIntegerForms) {
    std::u16string list;
    // The eight values go into one string, which shows that AppendReal6 adds to the text already
    // there.
    for (int i = 0; i < 8; ++i) {
        restrel::xml::AppendReal6(list, 0.0);
        list.push_back(u' ');
    }
    EXPECT_EQ(Narrow(list), "0 0 0 0 0 0 0 0 ");
    EXPECT_EQ(Real6(37.5), "37.5");
    EXPECT_EQ(Real6(1e-5), "1e-005");
    // Six significant digits round 1234567 to 1.23457, and the exponent is padded to three digits.
    EXPECT_EQ(Real6(1234567.0), "1.23457e+006");
    EXPECT_EQ(Real6(1e100), "1e+100");
    EXPECT_EQ(Real6(0.0001), "0.0001");
    EXPECT_EQ(Fixed6(36.0), "36.000000");
    EXPECT_EQ(Fixed6(-0.5), "-0.500000");
    EXPECT_EQ(Form([](std::u16string& s) { restrel::xml::AppendUnsigned(s, uint32_t(-1)); }), "4294967295");
    EXPECT_EQ(Form([](std::u16string& s) { restrel::xml::AppendUnsigned(s, 0); }), "0");
    EXPECT_EQ(Form([](std::u16string& s) { restrel::xml::AppendUnsigned(s, uint16_t(-2)); }), "65534")
        << "a 16-bit value is zero-extended";
    EXPECT_EQ(Form([](std::u16string& s) { restrel::xml::AppendSigned(s, int8_t(-56)); }), "-56")
        << "an 8-bit value is sign-extended";
    // 0x8000 as a 16-bit signed value is -32768, and widening has to keep that sign.
    EXPECT_EQ(Form([](std::u16string& s) { restrel::xml::AppendSigned(s, int16_t(0x8000)); }), "-32768");
    EXPECT_EQ(Form([](std::u16string& s) { restrel::xml::AppendSigned(s, INT32_MIN); }), "-2147483648");
}

TEST(XmlNumbers, NonFiniteValuesHaveOneStableForm) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The three wrappers share one signature, so the list deduces to plain function pointers.
    for (auto form : {Real, Real6, Fixed6}) {
        EXPECT_EQ(form(inf), "inf");
        EXPECT_EQ(form(-inf), "-inf");
        EXPECT_EQ(form(nan), "nan");
        // Negating a NaN changes at most its sign bit, which must not show in the text.
        EXPECT_EQ(form(-nan), "nan");
    }
}

} // namespace xml_number_test
