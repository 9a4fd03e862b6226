// Tests of the 2-D graphics stand-in's fonts: families and their styles, the generic fallback,
// em sizes and text measuring with line breaks, wrapping and layout limits.
#include "outside/gdiplus/Fonts.h"

#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/tests/TestFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace gdiplus {
namespace {

// Checks font lookup and text measuring against real installed fonts. Before each test SetUp
// installs the test fonts and makes a small bitmap with a Graphics on it; the measuring tests then
// go through Measure, which wraps MeasureString and hands back the box. Expected sizes are mostly
// taken from the font's own height or compared between two texts, so few glyph widths are fixed in
// the tests. The last test repeats one measurement on several threads at once.
class FontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fatal failure ends SetUp, and GoogleTest then skips the test body, so no test runs
        // with graphics_ still null.
        if (!gdiplus_test::InstallTestFonts())
            GTEST_FAIL() << "DejaVu Sans (fonts-dejavu-core) is not installed";
        // The size of the picture plays no part: measuring takes its limits from the layout
        // rectangle, and nothing is drawn here.
        bitmap_ = Bitmap::Create(4, 4, PixelFormat32bppARGB);
        graphics_ = Graphics::FromImage(bitmap_.get());
    }

    RectF Measure(const std::u16string& text, const Font& font, RectF layout, const StringFormat* format,
                  int32_t* lines = nullptr, int32_t* fitted = nullptr) {
        RectF box;
        // A length of -1 measures up to the terminator. The check is an EXPECT because the fatal
        // ASSERT forms return without a value and cannot stand in a function that returns one.
        EXPECT_EQ(graphics_->MeasureString(text.c_str(), -1, &font, layout, format, &box, fitted, lines), Ok);
        return box;
    }

    // Declared before graphics_, so it is destroyed after it: the Graphics works on this bitmap
    // through a plain pointer.
    std::unique_ptr<Bitmap> bitmap_;
    std::unique_ptr<Graphics> graphics_;
};

TEST_F(FontsTest, GenericSansSerifIsDejaVuSans) {
    auto family = FontFamily::GenericSansSerif();
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->GetFamilyName(), u"DejaVu Sans");
    EXPECT_TRUE(family->IsStyleAvailable(FontStyleRegular));
    EXPECT_TRUE(family->IsStyleAvailable(FontStyleBold));
    // Heights here are in the font's design units, 2048 to the em, not in pixels.
    EXPECT_EQ(family->GetEmHeight(FontStyleRegular), 2048);
    EXPECT_GT(family->GetLineSpacing(FontStyleRegular), family->GetEmHeight(FontStyleRegular));
    // Ascent and descent make up the whole line spacing, with no further gap between lines.
    EXPECT_EQ(family->GetCellAscent(FontStyleRegular) + family->GetCellDescent(FontStyleRegular),
              family->GetLineSpacing(FontStyleRegular));
}

TEST_F(FontsTest, MetricCompatibleSubstitutes) {
    // Without these fonts the rows below would fail as if the lookup were wrong, so their absence
    // is reported by name first.
    ASSERT_FALSE(gdiplus_test::detail::LiberationFolder().empty()) << "fonts-liberation2 is not installed";
    struct Row {
        const char16_t* asked;
        const char16_t* found; // null: no family
    };
    const Row rows[] = {
        {u"Arial", u"Liberation Sans"},       {u"Times New Roman", u"Liberation Serif"},
        {u"Courier New", u"Liberation Mono"}, {u"DejaVu Sans", u"DejaVu Sans"},
        {u"No Such Face At All", nullptr},
    };
    for (const Row& row : rows) {
        Status status = Ok;
        auto family = FontFamily::Create(row.asked, nullptr, &status);
        // The two lookups differ: FontFamily::Create reports an unknown name, while Font::Create
        // replaces it.
        if (!row.found) {
            EXPECT_EQ(family, nullptr);
            EXPECT_EQ(status, FontFamilyNotFound);
            // A font of an unknown face falls back to DejaVu Sans.
            auto font = Font::Create(row.asked, 12.0f);
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->GetFamily()->GetFamilyName(), u"DejaVu Sans");
            continue;
        }
        // Prints the code of the first letter, as a char16_t string cannot be streamed to the
        // message directly.
        ASSERT_NE(family, nullptr) << int(row.asked[0]);
        EXPECT_EQ(family->GetFamilyName(), row.found);
    }
}

TEST_F(FontsTest, FamiliesAreFoundWithoutRegardToCase) {
    auto family = FontFamily::Create(u"dejavu SANS");
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->GetFamilyName(), u"DejaVu Sans");
    Status status = Ok;
    EXPECT_EQ(FontFamily::Create(u"No Such Family Here", nullptr, &status), nullptr);
    EXPECT_EQ(status, FontFamilyNotFound);
    // An empty name is a bad argument and not a failed search, so it has a status of its own.
    EXPECT_EQ(FontFamily::Create(u"", nullptr, &status), nullptr);
    EXPECT_EQ(status, InvalidParameter);
}

TEST_F(FontsTest, StylesComeFromTheFamilysFaces) {
    struct Row {
        const char16_t* family;
        int32_t style;
        bool available;
    };
    // Bold and italic need a face of that very style: a family with only an italic face has
    // neither regular nor bold. Underline and strikeout need no face and are judged by the style
    // left without them, so italic with underline is available wherever italic is.
    const Row rows[] = {
        {gdiplus_test::kUprightFamily, FontStyleRegular, true},
        {gdiplus_test::kUprightFamily, FontStyleBold, true},
        {gdiplus_test::kUprightFamily, FontStyleItalic, false},
        {gdiplus_test::kUprightFamily, FontStyleBoldItalic, false},
        {gdiplus_test::kUprightFamily, FontStyleUnderline | FontStyleStrikeout, true}, // drawn over regular
        {gdiplus_test::kItalicOnlyFamily, FontStyleRegular, false},
        {gdiplus_test::kItalicOnlyFamily, FontStyleItalic, true},
        {gdiplus_test::kItalicOnlyFamily, FontStyleBold, false},
        {gdiplus_test::kItalicOnlyFamily, FontStyleItalic | FontStyleUnderline, true},
    };
    for (const Row& row : rows) {
        auto family = FontFamily::Create(row.family);
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(family->IsStyleAvailable(row.style), row.available)
            << "style " << row.style << " of family " << std::string(row.family, row.family + 5);
    }
}

TEST_F(FontsTest, FontsNeedTheStyleAndFallBackToSansSerif) {
    Status status = Ok;
    // The family exists and only the style is missing, so no other family takes its place and the
    // call gives null. The fallback further down is for unknown names alone.
    EXPECT_EQ(
        Font::Create(gdiplus_test::kItalicOnlyFamily, 12.0f, FontStyleRegular, UnitPixel, nullptr, &status),
        nullptr);
    EXPECT_EQ(status, FontStyleNotFound);
    auto italic = Font::Create(gdiplus_test::kItalicOnlyFamily, 12.0f, FontStyleItalic, UnitPixel);
    ASSERT_NE(italic, nullptr);
    EXPECT_EQ(italic->GetFamily()->GetFamilyName(), u"Corvane Italic Only");

    auto unknown = Font::Create(u"No Such Family Here", 12.0f, FontStyleBold, UnitPixel, nullptr, &status);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetFamily()->GetFamilyName(), u"DejaVu Sans");
    // The fallback changes the family but keeps the style that was asked for.
    EXPECT_EQ(unknown->GetStyle(), FontStyleBold);

    EXPECT_EQ(Font::Create(u"DejaVu Sans", 0.0f, FontStyleRegular, UnitPixel, nullptr, &status), nullptr);
    EXPECT_EQ(status, InvalidParameter);
}

TEST_F(FontsTest, EmSizesInPixels) {
    struct Row {
        float size;
        Unit unit;
        float pixels;
    };
    // At 96 pixels to the inch, 12 points are 12 * 96 / 72 = 16 pixels, and 300 document units or
    // 25.4 millimetres are one inch, so 96. World units count as pixels.
    const Row rows[] = {{12.0f, UnitPoint, 16.0f},      {16.0f, UnitPixel, 16.0f},
                        {1.0f, UnitInch, 96.0f},        {300.0f, UnitDocument, 96.0f},
                        {25.4f, UnitMillimeter, 96.0f}, {5.0f, UnitWorld, 5.0f}};
    for (const Row& row : rows) {
        auto font = Font::Create(u"DejaVu Sans", row.size, FontStyleRegular, row.unit);
        ASSERT_NE(font, nullptr);
        EXPECT_FLOAT_EQ(font->GetEmPixels(), row.pixels) << "unit " << row.unit;
    }
    // With the em at 2048 pixels one design unit is exactly one pixel, so the height must equal
    // the line spacing without any scaling.
    auto font = Font::Create(u"DejaVu Sans", 2048.0f, FontStyleRegular, UnitPixel);
    auto family = font->GetFamily();
    EXPECT_FLOAT_EQ(font->GetHeight(), float(family->GetLineSpacing(FontStyleRegular)));
    auto clone = font->Clone();
    EXPECT_FLOAT_EQ(clone->GetSize(), 2048.0f);
    EXPECT_EQ(clone->GetUnit(), UnitPixel);
}

TEST_F(FontsTest, OneLineIsOneLineSpacingHighAndWidensWithItsText) {
    auto font = Font::Create(u"DejaVu Sans", 24.0f, FontStyleRegular, UnitPixel);
    StringFormat format;
    int32_t lines = 0, fitted = 0;
    // A layout of zero width and height sets no limit, so the text stays on one line.
    const RectF narrow = Measure(u"iii", *font, RectF{}, &format, &lines, &fitted);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(fitted, 3);
    EXPECT_FLOAT_EQ(narrow.Height, font->GetHeight());
    const RectF wide = Measure(u"MMM", *font, RectF{}, &format);
    EXPECT_GT(wide.Width, narrow.Width);
    // Margins of a sixth of the em at either end even for one letter.
    const RectF one = Measure(u"i", *font, RectF{}, &format);
    // A sixth of 24 is 4, so the two margins alone make 8 and the letter has to add to that.
    EXPECT_GT(one.Width, 8.0f);
    // Empty text has no lines and no margins, yet its box still sits at the layout's origin. The
    // count was left at 1 by the first call, so the 0 shows that it is written in this case too.
    const RectF none = Measure(u"", *font, RectF{10.0f, 20.0f, 0.0f, 0.0f}, &format, &lines);
    EXPECT_EQ(lines, 0);
    EXPECT_FLOAT_EQ(none.Width, 0.0f);
    EXPECT_FLOAT_EQ(none.Height, 0.0f);
    EXPECT_FLOAT_EQ(none.X, 10.0f);
}

TEST_F(FontsTest, WrappingBreaksAtSpacesAndMeasuresTaller) {
    auto font = Font::Create(u"DejaVu Sans", 20.0f, FontStyleRegular, UnitPixel);
    StringFormat format;
    const std::u16string text = u"one two three four five six";
    int32_t lines = 0;
    // The height of 0 leaves the number of lines open while the width is limited; each side counts
    // on its own.
    const RectF single = Measure(text, *font, RectF{0, 0, 10000.0f, 0}, &format, &lines);
    EXPECT_EQ(lines, 1);
    const RectF wrapped = Measure(text, *font, RectF{0, 0, 90.0f, 0}, &format, &lines);
    EXPECT_GT(lines, 2);
    // The exact number of lines depends on the glyph widths, so the height is checked against the
    // count that was reported.
    EXPECT_FLOAT_EQ(wrapped.Height, float(lines) * font->GetHeight());
    EXPECT_GT(wrapped.Height, single.Height);
    EXPECT_LE(wrapped.Width, 90.0f);
    // No wrapping asked for: one line, however narrow the layout.
    StringFormat noWrap(StringFormatFlagsNoWrap);
    Measure(text, *font, RectF{0, 0, 90.0f, 0}, &noWrap, &lines);
    EXPECT_EQ(lines, 1);
    // A word longer than the line breaks between letters.
    Measure(u"abcdefghijklmnopqrstuvwxyz", *font, RectF{0, 0, 60.0f, 0}, &format, &lines);
    EXPECT_GT(lines, 3);
}

TEST_F(FontsTest, LineBreaksAndHeightLimits) {
    auto font = Font::Create(u"DejaVu Sans", 10.0f, FontStyleRegular, UnitPixel);
    StringFormat format;
    int32_t lines = 0, fitted = 0;
    // The carriage return and line feed together are one break; counted singly they would give
    // four lines.
    Measure(u"a\nb\r\nc", *font, RectF{}, &format, &lines);
    EXPECT_EQ(lines, 3);
    // A break at the end opens a further, empty line, which counts.
    Measure(u"a\n", *font, RectF{}, &format, &lines);
    EXPECT_EQ(lines, 2);
    const float line = font->GetHeight();
    // A layout of two and a half lines shows three lines (the third cut) and is no higher.
    const RectF cut = Measure(u"a\nb\nc\nd", *font, RectF{0, 0, 0, 2.5f * line}, &format, &lines, &fitted);
    EXPECT_EQ(lines, 3);
    // The fitted count includes the break that ends the third line: three letters and three breaks
    // are 6, and only the "d" is left out.
    EXPECT_EQ(fitted, 6); // "a\nb\nc\n"
    EXPECT_FLOAT_EQ(cut.Height, 2.5f * line);
    // With this flag only whole lines count, so the half line is dropped and 2 remain.
    StringFormat whole(StringFormatFlagsLineLimit);
    Measure(u"a\nb\nc\nd", *font, RectF{0, 0, 0, 2.5f * line}, &whole, &lines);
    EXPECT_EQ(lines, 2);
}

TEST_F(FontsTest, TrailingSpacesCountOnlyWhenAsked) {
    auto font = Font::Create(u"DejaVu Sans", 20.0f, FontStyleRegular, UnitPixel);
    StringFormat plain;
    StringFormat trailing(StringFormatFlagsMeasureTrailingSpaces);
    const RectF bare = Measure(u"ab", *font, RectF{}, &plain);
    // By default the spaces at the end add nothing, so the two widths are equal and not just
    // close.
    EXPECT_FLOAT_EQ(Measure(u"ab   ", *font, RectF{}, &plain).Width, bare.Width);
    EXPECT_GT(Measure(u"ab   ", *font, RectF{}, &trailing).Width, bare.Width);
}

TEST_F(FontsTest, AlignmentPlacesTheBox) {
    auto font = Font::Create(u"DejaVu Sans", 20.0f, FontStyleRegular, UnitPixel);
    StringFormat format;
    ASSERT_EQ(format.SetAlignment(StringAlignmentCenter), Ok);
    ASSERT_EQ(format.SetLineAlignment(StringAlignmentFar), Ok);
    const RectF box = Measure(u"ab", *font, RectF{10.0f, 10.0f, 200.0f, 100.0f}, &format);
    // The layout runs from 10 to 210 across, with its middle at 110, and from 10 to 110 down.
    // Centred text has its middle there, and far line alignment puts the bottom of the box on the
    // lower edge.
    EXPECT_FLOAT_EQ(box.X + box.Width / 2.0f, 110.0f);
    EXPECT_FLOAT_EQ(box.Y + box.Height, 110.0f);
    // The value 3 lies past near, centre and far, and is refused.
    EXPECT_EQ(format.SetAlignment(StringAlignment(3)), InvalidParameter);
    EXPECT_EQ(format.SetTrimming(StringTrimmingWord), Ok);
    EXPECT_EQ(format.GetTrimming(), StringTrimmingWord);
}

TEST_F(FontsTest, MeasureNeedsAFontAndText) {
    RectF box;
    StringFormat format;
    EXPECT_EQ(graphics_->MeasureString(u"a", -1, nullptr, RectF{}, &format, &box), InvalidParameter);
    auto font = Font::Create(u"DejaVu Sans", 10.0f, FontStyleRegular, UnitPixel);
    EXPECT_EQ(graphics_->MeasureString(nullptr, -1, font.get(), RectF{}, &format, &box), InvalidParameter);
    // An explicit length stops before the terminator.
    int32_t fitted = 0;
    // The text has three letters but only two are offered, and the fitted count agrees with that.
    ASSERT_EQ(graphics_->MeasureString(u"abc", 2, font.get(), RectF{}, &format, &box, &fitted), Ok);
    EXPECT_EQ(fitted, 2);
}

TEST_F(FontsTest, FontsMeasureFromSeveralThreadsAlike) {
    auto font = Font::Create(u"DejaVu Sans", 14.0f, FontStyleBold, UnitPixel);
    StringFormat format;
    // Measured on the main thread before the others start, as the value they all have to reach.
    // The text mixes Latin letters with an accented and a Chinese character, and the width makes
    // it subject to wrapping.
    const RectF expected =
        Measure(u"Threads \u00e9\u4e00 measure alike", *font, RectF{0, 0, 120.0f, 0}, &format);
    std::vector<std::thread> threads;
    // Sized before the threads start, so no thread moves the storage. Each one writes only its own
    // element, which needs no lock.
    std::vector<float> heights(4), widths(4);
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            auto bitmap = Bitmap::Create(1, 1, PixelFormat32bppARGB);
            auto graphics = Graphics::FromImage(bitmap.get());
            auto own = font->Clone();
            auto family = FontFamily::Create(u"DejaVu Sans");
            RectF box;
            for (int i = 0; i < 20; ++i) {
                const std::u16string text = u"Threads \u00e9\u4e00 measure alike";
                // Odd rounds use the thread's own clone and even rounds the one font shared by all
                // threads, so both kinds of use run side by side.
                graphics->MeasureString(text.c_str(), -1, (i % 2) ? own.get() : font.get(),
                                        RectF{0, 0, 120.0f, 0}, &format, &box);
                // The answer is not needed: the call mixes family lookups in with the measuring of
                // the other threads.
                family->IsStyleAvailable(FontStyleBold);
            }
            // Only the box of the last round is kept and compared.
            heights[t] = box.Height;
            widths[t] = box.Width;
        });
    // The results may be read only after the join, which also makes the threads' writes visible
    // here.
    for (auto& thread : threads) thread.join();
    for (size_t t = 0; t < 4; ++t) {
        EXPECT_FLOAT_EQ(heights[t], expected.Height);
        EXPECT_FLOAT_EQ(widths[t], expected.Width);
    }
}

} // namespace
} // namespace gdiplus
