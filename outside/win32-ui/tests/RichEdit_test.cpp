// Tests of the rich-text edit control: rich text streamed in (formats per run), out and back, the
// text limit, the modules that carry the two classes, and formatting a range: where lines break and
// what is drawn, against text the GDI stand-in draws directly with the same fonts.
#include "outside/win32-ui/RichEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "outside/gdi/Brushes.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/tests/GdiTestDibs.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Modules.h"

namespace {

using namespace win32;

// Streams rich text into the control and checks the runs it keeps, the rich text it writes back,
// the lines it fits into a rectangle and the pixels it draws. StreamIn and StreamOut put the
// address of a Source or Sink into the stream's cookie, and the callbacks cast it back. Those
// objects are locals, which is enough because SendMessageA returns only after the streaming is
// over. The measuring and drawing tests take their expected values from GDI, with fonts made by
// FontOf. Ptr packs a pointer into a message argument.
LParam Ptr(const void* p) {
    return static_cast<LParam>(reinterpret_cast<intptr_t>(p));
}

struct Source {
    std::string text;
    size_t at = 0;
    size_t piece = 7; // small pieces: the control must join them
};
uint32_t ReadSource(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done) {
    auto* source = reinterpret_cast<Source*>(cookie);
    // The least of what is asked for, the piece size and what is left. A text of 16 bytes arrives
    // as 7, 7 and 2; after that the count is 0 with a success return, which marks the end.
    const size_t n = std::min({size_t(count), source->piece, source->text.size() - source->at});
    std::memcpy(buffer, source->text.data() + source->at, n);
    source->at += n;
    *done = int32_t(n);
    return 0;
}

struct Sink {
    std::string bytes;
    // The total number of bytes the sink takes; the default sets no limit.
    size_t room = std::string::npos;
};
uint32_t WriteSink(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done) {
    auto* sink = reinterpret_cast<Sink*>(cookie);
    // The bytes held never exceed the room, so the subtraction cannot wrap. A full sink reports a
    // short count but still returns 0, so the count alone tells the control that something was
    // refused.
    const size_t n = std::min(size_t(count), sink->room - sink->bytes.size());
    sink->bytes.append(reinterpret_cast<const char*>(buffer), n);
    *done = int32_t(n);
    return 0;
}

// Answers the number of characters the control took in, markup not counted.
LResult StreamIn(Hwnd rich, const std::string& text, WParam format = kSfRtf | kSffPlainRtf) {
    Source source{text};
    EditStream stream{reinterpret_cast<uintptr_t>(&source), 0, &ReadSource};
    return SendMessageA(rich, kEmStreamIn, format, Ptr(&stream));
}

// Returns the bytes the sink accepted; the message's answer and the stream's error are handed out
// only when asked for.
std::string StreamOut(Hwnd rich, LResult* answer = nullptr, uint32_t* error = nullptr,
                      size_t room = std::string::npos) {
    Sink sink{std::string(), room};
    EditStream stream{reinterpret_cast<uintptr_t>(&sink), 0, &WriteSink};
    const LResult took = SendMessageA(rich, kEmStreamOut, kSfRtf | kSffPlainRtf, Ptr(&stream));
    if (answer) *answer = took;
    if (error) *error = stream.error;
    return sink.bytes;
}

class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        rich_ = CreateWindowExA(0, kRichEditClass, nullptr, 0, 0, 0, 200, 100, 0, 0, nullptr, nullptr);
        ASSERT_NE(rich_, 0u);
    }
    void TearDown() override { DestroyWindow(rich_); }
    Hwnd rich_ = 0;
};

const uint32_t kAuto = GetSysColor(8); // the window text colour the automatic colour draws in

// Heights are in twips, twentieths of a point: the default 200 is 10 points, the size of a run for
// which the rich text sets none.
RichRun MakeRun(const char* text, int32_t height = 200, uint32_t colour = kAuto, bool bold = false,
                bool italic = false, bool underline = false, bool strikeOut = false) {
    return RichRun{text, bold, italic, underline, strikeOut, height, colour};
}

TEST_F(RichEditTest, RichTextInGivesRunsWithTheirFormats) {
    // The \fs values are half points, so \fs18 is 9 points or 180 twips; the extremes are held
    // between 20 and 32760. Colours have red in the low byte, so blue 128 reads 0x800000. An empty
    // first table entry makes \cf0 automatic, and an index past the table, such as \cf9, is
    // automatic too, which is why "Auto" and "X" form one run. A closed group gives its format
    // back, and text after the outermost brace is dropped.
    const struct {
        const char* rtf;
        std::vector<RichRun> runs;
    } cases[] = {
        {"{\\rtf1\\fs18 Plain}", {MakeRun("Plain", 180)}},
        {"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\\cf1 Red\\cf2 Navy\\cf0 "
         "Auto\\cf9 X}",
         {MakeRun("Red", 200, 0x0000FF), MakeRun("Navy", 200, 0x800000), MakeRun("AutoX")}},
        // The help bubble's table has no empty first entry: \cf0 is black.
        {"{\\rtf1{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue128;}\\cf1 a\\cf0 b}",
         {MakeRun("a", 200, 0x800000), MakeRun("b", 200, 0)}},
        {"{\\rtf1\\b B\\b0 n\\i I\\i0\\ul U\\ulnone\\strike S\\strike0 e}",
         {MakeRun("B", 200, kAuto, true), MakeRun("n"), MakeRun("I", 200, kAuto, false, true),
          MakeRun("U", 200, kAuto, false, false, true), MakeRun("S", 200, kAuto, false, false, false, true),
          MakeRun("e")}},
        {"{\\rtf1 a\\par b\\tab c\r\n}", {MakeRun("a\rb\tc")}},
        {"{\\rtf1 caf\\'e9 \\{x\\} \\\\}", {MakeRun("caf\xe9 {x} \\")}},
        {"{\\rtf1 {\\b in} out}", {MakeRun("in", 200, kAuto, true), MakeRun(" out")}},
        {"{\\rtf1{\\*\\generator Some 1.0;}{\\fonttbl{\\f0 Arial;}}\\f0 text}", {MakeRun("text")}},
        {"{\\rtf1\\fs24 abc{\\b def", {MakeRun("abc", 240), MakeRun("def", 240, kAuto, true)}}, // open groups
        {"{\\rtf1\\fs99999 big\\fs0 small}", {MakeRun("big", 32760), MakeRun("small", 20)}},
        {"{\\rtf1\\b\\fs30 x\\plain y}", {MakeRun("x", 300, kAuto, true), MakeRun("y")}},
        {"not rich\r\ntext", {MakeRun("not rich\rtext")}},
        {"{\\rtf1 first}after", {MakeRun("first")}},
    };
    for (const auto& c : cases) {
        // Empties the control, so that each case starts without the text of the one before.
        SetWindowTextA(rich_, "");
        std::string plain;
        for (const RichRun& run : c.runs) plain += run.text;
        // A paragraph end counts as one character, "\r", in the text and in the answer.
        EXPECT_EQ(StreamIn(rich_, c.rtf), LResult(plain.size())) << c.rtf;
        EXPECT_EQ(RichEditFormattedRuns(rich_), c.runs) << c.rtf;
    }
}

TEST_F(RichEditTest, RichTextOutReadsBackAsTheSameRuns) {
    const char* rtf = "{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\fs18 one {\\b\\cf1 two}\\par\\i "
                      "thr\\'e9e\\tab\\{\\}\\\\ {\\ul\\strike\\fs40 four}}";
    StreamIn(rich_, rtf);
    const std::vector<RichRun> runs = RichEditFormattedRuns(rich_);
    // The paragraph end is a run of its own because the bold green group closes before it and the
    // italics start after it.
    ASSERT_EQ(runs.size(), 5u); // "one ", "two", the paragraph end, "thr\xe9e...", "four"
    LResult answer = 0;
    // Starts at a value other than 0, so that the 0 expected below must have been assigned by
    // StreamOut.
    uint32_t error = 9;
    const std::string out = StreamOut(rich_, &answer, &error);
    EXPECT_EQ(answer, LResult(out.size()));
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(out.rfind("{\\rtf1", 0), 0u) << out;
    const Hwnd other = CreateWindowExA(0, kRichEdit1Class, nullptr, 0, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
    ASSERT_NE(other, 0u);
    StreamIn(other, out);
    // The runs are compared rather than the rich text, since the same formats can be spelled in
    // several ways. The second control is of the other class, so both classes must read the output
    // alike.
    EXPECT_EQ(RichEditFormattedRuns(other), runs) << out;
    DestroyWindow(other);
}

TEST_F(RichEditTest, AStreamOutStopsWhereTheCallerTakesLess) {
    StreamIn(rich_, "{\\rtf1 a text longer than ten bytes}");
    LResult answer = 0;
    uint32_t error = 0;
    const std::string out = StreamOut(rich_, &answer, &error, 10);
    EXPECT_EQ(out.size(), 10u);
    // The answer counts just the ten bytes taken. The callback returned 0 throughout, so the error
    // comes from the short count.
    EXPECT_EQ(answer, 10);
    EXPECT_NE(error, 0u);
}

TEST_F(RichEditTest, TheTextLimitCutsWhatIsStreamedIn) {
    EXPECT_EQ(RichEditSettings(rich_).limit, 32767u);
    SendMessageA(rich_, kEmExLimitText, 0, 5);
    EXPECT_EQ(SendMessageA(rich_, kEmGetLimitText, 0, 0), 5);
    // Eight characters cut to five: the limit runs across the runs, and the bold one keeps "de"
    // with its format.
    EXPECT_EQ(StreamIn(rich_, "{\\rtf1 abc{\\b defgh}}"), 5);
    EXPECT_EQ(RichEditFormattedRuns(rich_),
              (std::vector<RichRun>{MakeRun("abc"), MakeRun("de", 200, kAuto, true)}));
    // A limit of 0 stands for 65536, not for "no text".
    SendMessageA(rich_, kEmExLimitText, 0, 0);
    EXPECT_EQ(RichEditSettings(rich_).limit, 65536u);
}

TEST_F(RichEditTest, TheTextModeChangesOnlyWhileEmpty) {
    EXPECT_EQ(SendMessageA(rich_, kEmSetTextMode, 0x2A, 0), 0);
    EXPECT_EQ(SendMessageA(rich_, kEmGetTextMode, 0, 0), 0x2A);
    SetWindowTextA(rich_, "x");
    // An answer other than 0 is a refusal, and the mode set earlier stays.
    EXPECT_NE(SendMessageA(rich_, kEmSetTextMode, kTmRichText, 0), 0);
    EXPECT_EQ(SendMessageA(rich_, kEmGetTextMode, 0, 0), 0x2A);
}

TEST(RichEditModules, BothControlLibrariesLoadByName) {
    // The names come with and without the extension and in different cases.
    for (const char* name : {"RichEd20", "RichEd32", "RICHED20.DLL"}) {
        HMODULE module = LoadLibraryA(name);
        EXPECT_NE(module, nullptr) << name;
        if (module) FreeLibrary(module);
    }
}

// A font of the configuration's default face sized in pixels per em, as the control makes them.
gdi::HFONT FontOf(int32_t em, bool bold = false) {
    gdi::LogFontA request;
    // A negative height asks for the size of the em rather than of the whole character cell.
    request.height = -em;
    request.weight = bold ? 700 : 400;
    return gdi::CreateFontIndirectA(&request);
}

int32_t WidthOf(gdi::HFONT font, const std::string& text) {
    gditest::SectionDc dc(gditest::TestDib(1, 1, 32));
    gdi::SelectObject(dc.Dc(), font);
    gdi::Size size;
    gdi::GetTextExtentPoint32A(dc.Dc(), text.data(), int32_t(text.size()), &size);
    // The font leaves the dc before the return, so that the caller can delete it.
    gdi::SelectObject(dc.Dc(), gdi::GetDefaultGuiFont());
    return size.cx;
}

TEST_F(RichEditTest, MeasuringBreaksLinesAtSpacesWithinTheRectangle) {
    StreamIn(rich_, "{\\rtf1\\fs18 alpha beta gamma}"); // 9 points: 12 pixels per em at 96 pixels an inch
    gdi::HFONT font = FontOf(12);
    ASSERT_NE(font, nullptr);
    gditest::SectionDc probe(gditest::TestDib(1, 1, 32));
    gdi::SelectObject(probe.Dc(), font);
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(probe.Dc(), &metrics));
    gdi::SelectObject(probe.Dc(), gdi::GetDefaultGuiFont());
    const int32_t line = metrics.height;
    // Measured without the space that follows: a space at the end of a line does not count towards
    // its width, so "alpha beta " still fits.
    const int32_t twoWords = WidthOf(font, "alpha beta");
    gdi::DeleteObject(font);
    gditest::SectionDc dc(gditest::TestDib(400, -100, 32));
    // The answer is the index of the first character that does not fit, and 16 is the whole text
    // (5 + 1 + 4 + 1 + 5). One pixel less than two words pushes "beta" to the second line, so two
    // lines end at 11. A line takes at least one character however narrow it is, so three lines of
    // width 1 end at 3.
    const struct {
        int32_t width, height; // pixels (15 twips each)
        LResult fitted;
    } cases[] = {
        {1000, line, 16},             // one line holds all
        {1000, line - 1, 0},          // not even one line
        {twoWords, line, 11},         // "alpha beta " on the first line
        {twoWords, 2 * line, 16},     // "gamma" on the second
        {twoWords - 1, 2 * line, 11}, // "alpha ", "beta "
        {1, 3 * line, 3},             // one character a line
    };
    for (const auto& c : cases) {
        // At 96 pixels an inch a pixel is 1440 / 96 = 15 twips. The range from 0 to -1 means all
        // of the text, and the 0 sent with the message asks for measuring without drawing.
        FormatRange range{dc.Dc(), dc.Dc(), Rect{0, 0, c.width * 15, c.height * 15}, Rect{},
                          CharRange{0, -1}};
        EXPECT_EQ(SendMessageA(rich_, kEmFormatRange, 0, Ptr(&range)), c.fitted)
            << c.width << " x " << c.height;
    }
    // A call without a range formats nothing and answers 0.
    EXPECT_EQ(SendMessageA(rich_, kEmFormatRange, 0, 0), 0);
}

// Drawing: the line's band in the control's background, the characters in their colours; the
// reference is the same text drawn with TextOutA, with fonts twice the size under a 2:1 mapping.
TEST_F(RichEditTest, DrawingEqualsTheTextDrawnDirectly) {
    StreamIn(rich_, "{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}\\fs18 Ab {\\b\\cf1 Cd}}");
    SendMessageA(rich_, kEmSetBkgndColor, 0, 0x00E0F0FF);
    for (const int scale : {1, 2}) {
        const int32_t w = 120 * scale, h = 40 * scale;
        gditest::SectionDc drawn(gditest::TestDib(w, -h, 32));
        gditest::SectionDc reference(gditest::TestDib(w, -h, 32));
        // Both pictures start at the same zero bytes, so the area below the line compares equal if
        // neither side draws there.
        std::memset(drawn.Bits(), 0, size_t(w) * h * 4);
        std::memset(reference.Bits(), 0, size_t(w) * h * 4);
        // 1000 logical units become 2000 device pixels, so the same range in twips covers twice
        // the pixels each way. The reference gets no mapping; its fonts are twice as large
        // instead.
        if (scale == 2) {
            gdi::SetMapMode(drawn.Dc(), gdi::kMmAnisotropic);
            gdi::SetWindowExtEx(drawn.Dc(), 1000, 1000, nullptr);
            gdi::SetViewportExtEx(drawn.Dc(), 2000, 2000, nullptr);
        }
        FormatRange range{drawn.Dc(), drawn.Dc(), Rect{0, 0, 120 * 15, 40 * 15}, Rect{}, CharRange{0, -1}};
        // The 1 asks for drawing; the answer 5 is the end of "Ab Cd".
        EXPECT_EQ(SendMessageA(rich_, kEmFormatRange, 1, Ptr(&range)), 5);

        gdi::HFONT regular = FontOf(12 * scale), bold = FontOf(12 * scale, true);
        gdi::HDC dc = reference.Dc();
        gdi::TextMetricA regularMetrics, boldMetrics;
        gdi::SelectObject(dc, bold);
        gdi::GetTextMetricsA(dc, &boldMetrics);
        gdi::SelectObject(dc, regular);
        gdi::GetTextMetricsA(dc, &regularMetrics);
        const int32_t ascent = std::max(regularMetrics.ascent, boldMetrics.ascent);
        const int32_t height = ascent + std::max(regularMetrics.height - regularMetrics.ascent,
                                                 boldMetrics.height - boldMetrics.ascent);
        gdi::HBRUSH brush = gdi::CreateSolidBrush(0x00E0F0FF);
        gdi::SelectObject(dc, brush);
        // The background fills the full width of the rectangle but only the height of the line.
        gdi::PatBlt(dc, 0, 0, w, height, gdi::kPatCopy);
        // The brush must be out of the dc before it is deleted.
        gdi::SelectObject(dc, gdi::GetStockWhiteBrush());
        gdi::DeleteObject(brush);
        gdi::SetBkMode(dc, gdi::kTransparent);
        gdi::SetTextColor(dc, kAuto);
        // TextOutA takes the top of the cell, so each font is moved down by what its ascent lacks
        // to the line's.
        gdi::TextOutA(dc, 0, ascent - regularMetrics.ascent, "Ab ", 3);
        const int32_t x = WidthOf(regular, "Ab ");
        gdi::SelectObject(dc, bold);
        gdi::SetTextColor(dc, 0x000000C8);
        gdi::TextOutA(dc, x, ascent - boldMetrics.ascent, "Cd", 2);
        gdi::SelectObject(dc, gdi::GetDefaultGuiFont());
        gdi::DeleteObject(regular);
        gdi::DeleteObject(bold);

        int differing = 0, inked = 0;
        for (size_t i = 0; i < size_t(w) * h * 4; i += 4) {
            // Compares three of the four bytes; the fourth holds no colour. The order is blue,
            // green, red, so the next test finds red 0xC8 at i + 2 and blue at i.
            if (std::memcmp(drawn.Bits() + i, reference.Bits() + i, 3) != 0) ++differing;
            if (reference.Bits()[i + 2] == 0xC8 && reference.Bits()[i] == 0) ++inked;
        }
        EXPECT_EQ(differing, 0) << scale;
        // Two pictures without text would also be equal, so the red word must be present. Its area
        // grows with the square of the scale, hence more than 10 and more than 40 pixels.
        EXPECT_GT(inked, 10 * scale * scale) << scale; // the red bold word is there
    }
}

} // namespace
