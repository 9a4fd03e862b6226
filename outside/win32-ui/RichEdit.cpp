// The rich-text edit control: one record per control under one lock, the text itself kept by the
// window (WM_SETTEXT resets every byte to the default format). Streaming reads or writes the
// caller's callback outside the lock; formatting lays the text out from a copy taken under it.
#include "outside/win32-ui/RichEdit.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/Raster.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32/Modules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace win32 {
namespace {

// Heights a format can take, in twips: 1 to 1638 points.
constexpr int32_t kLeastHeight = 20;
constexpr int32_t kMostHeight = 32760;
constexpr uint32_t kDefaultLimit = 32767;
constexpr uint32_t kZeroLimit = 65536; // what EM_EXLIMITTEXT of 0 sets
constexpr uint32_t kDefaultMode = kTmRichText | kTmMultiLevelUndo | kTmMultiCodePage;
constexpr int32_t kTabTwips = 720; // tab stops every half inch
constexpr int32_t kColorWindow = 5;
constexpr int32_t kColorWindowText = 8;
// The most bytes offered to a stream callback in one call, in either direction.
constexpr int32_t kStreamPiece = 4096;

// Equality of all fields decides where a run ends, which font is shared and what WriteRtf has to
// write; a field added here joins those decisions.
struct CharStyle {
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool autoColour = true;
    uint32_t colour = 0;
    int32_t height = kRichDefaultHeight;
    bool operator==(const CharStyle&) const = default;
    auto operator<=>(const CharStyle&) const = default;
};

// The state kept beside a window's text. Because the window owns the text, RichEditProc brings
// styles to the text's length before it handles a message, and handlers that change the text
// splice both alike.
struct RichRecord {
    std::vector<CharStyle> styles; // one per byte of the window's text
    // The selection as byte offsets [start, end), with start not above end. The text can change
    // underneath, so handlers clamp both before they index with them.
    size_t start = 0, end = 0;
    CharStyle insertStyle;  // the selection's format: what replaced text takes
    CharStyle defaultStyle; // the control's default format
    uint32_t background = 0x00FFFFFF;
    uint32_t limit = kDefaultLimit;
    uint32_t mode = kDefaultMode;
    Rect rect;
};

// The lock guards the map and the contents of its records. A reference into a record must not be
// used once the lock has been released, because the record can be erased with its window.
struct RichTable {
    std::mutex lock;
    std::map<Hwnd, RichRecord> records;
};

RichTable& Riches() {
    static RichTable table;
    return table;
}

// Takes 64 bits so that a large number from a stream can be scaled before it is cut to the range:
// a size of 0 becomes 20, a huge one 32760.
int32_t ClampHeight(int64_t twips) {
    return static_cast<int32_t>(std::clamp<int64_t>(twips, kLeastHeight, kMostHeight));
}

// Changes only the attributes the mask names; the effects then say on or off. A mask of kCfmBold
// with no effects clears bold and leaves italic as it was.
void Apply(CharStyle& style, const CharFormatA& format) {
    const auto set = [&](uint32_t mask, uint32_t effect, bool& flag) {
        if (format.mask & mask) flag = (format.effects & effect) != 0;
    };
    set(kCfmBold, kCfeBold, style.bold);
    set(kCfmItalic, kCfeItalic, style.italic);
    set(kCfmUnderline, kCfeUnderline, style.underline);
    set(kCfmStrikeOut, kCfeStrikeOut, style.strikeOut);
    if (format.mask & kCfmColor) {
        style.autoColour = (format.effects & kCfeAutoColor) != 0;
        // The top byte is dropped, so a stored colour is 0x00BBGGRR and compares equal whatever
        // the caller left there.
        style.colour = format.textColor & 0x00FFFFFF;
    }
    if (format.mask & kCfmSize) style.height = ClampHeight(format.height);
}

// The reverse of Apply: every attribute is filled in and the caller's mask is overwritten, so
// applying the result copies the whole style.
void Describe(const CharStyle& style, CharFormatA& format) {
    format.mask = kCfmBold | kCfmItalic | kCfmUnderline | kCfmStrikeOut | kCfmColor | kCfmSize;
    format.effects = (style.bold ? kCfeBold : 0) | (style.italic ? kCfeItalic : 0) |
                     (style.underline ? kCfeUnderline : 0) | (style.strikeOut ? kCfeStrikeOut : 0) |
                     (style.autoColour ? kCfeAutoColor : 0);
    format.height = style.height;
    format.textColor = style.colour;
}

// The automatic colour is looked up when it is needed and is not stored in the style.
uint32_t DrawnColour(const CharStyle& style) {
    return style.autoColour ? GetSysColor(kColorWindowText) : style.colour;
}

// Text with one format per byte.
struct Styled {
    std::string text;
    std::vector<CharStyle> styles;
    // Adds to both members together; the code that indexes styles by a text position relies on
    // their equal length.
    void Add(char c, const CharStyle& style) {
        text += c;
        styles.push_back(style);
    }
};

// ---- Rich text in ----

class RtfReader {
public:
    // The source is held by reference and must outlive the reader; the base style is copied, and
    // "plain" returns to it.
    RtfReader(const std::string& source, const CharStyle& base) : source_(source), base_(base) {}

    // Reads in one pass with a stack of states: a '{' saves the current state and its '}' brings
    // it back, so formats and skipping end with their group. In {\rtf1 a{\b b}c} only the b is
    // bold. The result is moved out, so a reader serves for one call.
    Styled Read() {
        State state{base_, false, false};
        std::vector<State> stack;
        bool started = false;
        while (pos_ < source_.size()) {
            const char c = source_[pos_++];
            if (c == '{') {
                stack.push_back(state);
                started = true;
                continue;
            }
            if (c == '}') {
                // Must come before the saved state is restored, since that clears the flag saying
                // a colour table was open.
                if (state.colourTable) FinishColour(true);
                if (stack.empty()) break;
                state = stack.back();
                stack.pop_back();
                // Bytes after the outermost group are ignored.
                if (stack.empty() && started) break; // the document's group is closed
                continue;
            }
            // Line breaks in the source are only layout; a paragraph end comes from \par.
            if (c == '\r' || c == '\n') continue;
            if (c == '\\') {
                ControlWord(state);
                continue;
            }
            // Tested after braces and control words, so that nesting is still followed inside a
            // skipped group and its end is found.
            if (state.skip) continue;
            if (state.colourTable) {
                if (c == ';') FinishColour(false);
                continue;
            }
            out_.Add(c, state.style);
        }
        return std::move(out_);
    }

private:
    struct State {
        CharStyle style;
        bool skip;        // inside a destination that is dropped
        bool colourTable; // inside \colortbl
    };

    // Stores the entry collected so far. In {\colortbl;\red255\green0\blue0;} the first ';' has no
    // component before it and stores "none" as entry 0; the second stores 0x0000FF as entry 1, and
    // the brace adds nothing.
    void FinishColour(bool closing) {
        // A table's last entry needs no ';' before its brace only when it set a component.
        if (closing && !entryHasComponent_) return;
        colours_.push_back(entryHasComponent_ ? std::optional<uint32_t>(entry_) : std::nullopt);
        entry_ = 0;
        entryHasComponent_ = false;
    }

    // Entered with pos_ just behind the backslash; consumes the symbol, or the word with its
    // number and one delimiting space. A backslash at the very end adds nothing.
    void ControlWord(State& state) {
        if (pos_ >= source_.size()) return;
        const char c = source_[pos_];
        if (c == '\\' || c == '{' || c == '}') {
            ++pos_;
            if (!state.skip && !state.colourTable) out_.Add(c, state.style);
            return;
        }
        // A byte in hexadecimal: \'e9 gives 14 * 16 + 9 = 233. It is stored as it is, with no code
        // page conversion; with fewer than two digits the sequence is consumed and adds nothing.
        if (c == '\'') {
            ++pos_;
            unsigned value = 0;
            int digits = 0;
            while (digits < 2 && pos_ < source_.size() &&
                   std::isxdigit(static_cast<unsigned char>(source_[pos_]))) {
                const char h = source_[pos_++];
                value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(h))
                                                  ? h - '0'
                                                  : std::tolower(h) - 'a' + 10);
                ++digits;
            }
            if (digits == 2 && !state.skip && !state.colourTable)
                out_.Add(static_cast<char>(value), state.style);
            return;
        }
        // A '*' drops the rest of its group, even when the word after it is known. '~' becomes an
        // ordinary space, and other symbols are consumed without effect.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            if (c == '*')
                state.skip = true;
            else if (c == '~' && !state.skip && !state.colourTable)
                out_.Add(' ', state.style);
            return;
        }
        std::string word;
        while (pos_ < source_.size() && std::isalpha(static_cast<unsigned char>(source_[pos_])) &&
               word.size() < 32)
            word += source_[pos_++];
        bool hasNumber = false;
        bool negative = false;
        int64_t number = 0;
        if (pos_ < source_.size() && source_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < source_.size() && std::isdigit(static_cast<unsigned char>(source_[pos_]))) {
            // Only ten digits enter the number, so it cannot overflow; further digits are still
            // consumed and do not turn up as text.
            if (digits++ < 10) number = number * 10 + (source_[pos_] - '0');
            hasNumber = true;
            ++pos_;
        }
        if (negative) number = -number;
        // One space belongs to the control word and is no text; a second one is kept.
        if (pos_ < source_.size() && source_[pos_] == ' ') ++pos_;
        Apply(state, word, hasNumber, number);
    }

    // Table words come first because they change how the rest of the group is read. Unknown words
    // fall through without effect, while the text around them is still kept.
    void Apply(State& state, const std::string& word, bool hasNumber, int64_t number) {
        if (word == "colortbl") {
            state.colourTable = true;
            return;
        }
        if (word == "fonttbl" || word == "stylesheet" || word == "info" || word == "pict") {
            state.skip = true;
            return;
        }
        // Components build a 0x00BBGGRR value: red 255, green 128, blue 0 give 0x0080FF. A missing
        // number counts as 0, and words other than the three colours leave the entry alone.
        if (state.colourTable) {
            const auto component = static_cast<uint32_t>(std::clamp<int64_t>(number, 0, 255));
            if (word == "red")
                entry_ = (entry_ & 0xFFFF00) | component;
            else if (word == "green")
                entry_ = (entry_ & 0xFF00FF) | component << 8;
            else if (word == "blue")
                entry_ = (entry_ & 0x00FFFF) | component << 16;
            else
                return;
            entryHasComponent_ = true;
            return;
        }
        if (state.skip) return;
        CharStyle& style = state.style;
        // A toggle without a number is on: \b and \b1 set bold, \b0 clears it. Sizes count half
        // points of 10 twips each, so \fs24 is 240 twips, or 12 points.
        const bool on = !hasNumber || number != 0;
        if (word == "b")
            style.bold = on;
        else if (word == "i")
            style.italic = on;
        else if (word == "ul")
            style.underline = on;
        else if (word == "ulnone")
            style.underline = false;
        else if (word == "strike")
            style.strikeOut = on;
        else if (word == "plain")
            style = base_;
        else if (word == "fs" && hasNumber)
            style.height = ClampHeight(number * 10);
        else if (word == "cf" && hasNumber) {
            // An index outside the table, or an entry without components, falls back to the
            // automatic colour. The table must therefore come before the text that uses it.
            if (number >= 0 && size_t(number) < colours_.size() && colours_[size_t(number)]) {
                style.autoColour = false;
                style.colour = *colours_[size_t(number)];
            } else {
                style.autoColour = true;
                style.colour = 0;
            }
        } else if (word == "par")
            out_.Add('\r', style);
        else if (word == "tab")
            out_.Add('\t', style);
    }

    const std::string& source_;
    const CharStyle base_;
    size_t pos_ = 0;
    Styled out_;
    // Indexed directly by the number of \cf.
    std::vector<std::optional<uint32_t>> colours_; // none: the automatic colour
    uint32_t entry_ = 0;
    bool entryHasComponent_ = false;
};

// The bytes decide as well as the flag: input without the {\rtf opening is taken as plain text
// even when rich text was asked for. Either way a paragraph end is stored as one CR.
Styled ReadStream(const std::string& bytes, bool rich, const CharStyle& base) {
    if (rich && bytes.compare(0, 5, "{\\rtf") == 0) return RtfReader(bytes, base).Read();
    Styled plain;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r') continue; // CR LF: one paragraph end
        // A lone LF becomes CR, so CR LF, LF and CR all leave the same single byte.
        plain.Add(bytes[i] == '\n' ? '\r' : bytes[i], base);
    }
    return plain;
}

// ---- Rich text out ----

std::string WriteRtf(const Styled& styled) {
    // The distinct colours in order of first use. Their table numbers start at 1, since entry 0
    // stands for the automatic colour.
    std::vector<uint32_t> colours;
    for (const CharStyle& style : styled.styles)
        if (!style.autoColour && std::find(colours.begin(), colours.end(), style.colour) == colours.end())
            colours.push_back(style.colour);
    std::string out = "{\\rtf1\\ansi";
    if (!colours.empty()) {
        out += "{\\colortbl;"; // entry 0: the automatic colour
        // The longest entry, with three components of 255, takes 25 characters and the NUL.
        char entry[48];
        for (uint32_t colour : colours) {
            std::snprintf(entry, sizeof entry, "\\red%u\\green%u\\blue%u;", colour & 0xFF,
                          (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
            out += entry;
        }
        out += "}";
    }
    // The first character writes out every attribute, so the result does not depend on the base
    // style of whoever reads it; after that only differences are written. For a bold "ab" followed
    // by a plain "c", just \b0 stands before the c.
    bool first = true;
    CharStyle last;
    for (size_t i = 0; i < styled.text.size(); ++i) {
        const CharStyle& style = styled.styles[i];
        std::string words;
        const auto flag = [&](bool now, bool before, const char* on, const char* off) {
            if (first || now != before) words += now ? on : off;
        };
        flag(style.bold, last.bold, "\\b", "\\b0");
        flag(style.italic, last.italic, "\\i", "\\i0");
        flag(style.underline, last.underline, "\\ul", "\\ulnone");
        flag(style.strikeOut, last.strikeOut, "\\strike", "\\strike0");
        if (first || style.autoColour != last.autoColour || style.colour != last.colour) {
            const size_t index =
                style.autoColour
                    ? 0
                    : size_t(std::find(colours.begin(), colours.end(), style.colour) - colours.begin()) + 1;
            words += "\\cf" + std::to_string(index);
        }
        // Twips to half points: 240 becomes \fs24. The division drops what is below 10 twips.
        if (first || style.height != last.height) words += "\\fs" + std::to_string(style.height / 10);
        // The space ends the last control word; without it, letters or digits of the text would be
        // read as part of that word.
        if (!words.empty()) out += words + " ";
        first = false;
        last = style;
        const auto c = static_cast<unsigned char>(styled.text[i]);
        // The line break after \par is for readability only; RtfReader drops it, so one CR comes
        // back as one CR.
        if (c == '\r')
            out += "\\par\r\n";
        else if (c == '\t')
            out += "\\tab ";
        else if (c == '\\' || c == '{' || c == '}')
            out += std::string("\\") + char(c);
        else if (c < 0x20 || c >= 0x80) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        } else
            out += char(c);
    }
    return out + "}";
}

// ---- Formatting ----

struct FontEntry {
    CharStyle style;
    gdi::HFONT font = nullptr;
    gdi::TextMetricA metrics;
    // Advance widths by byte value, so text must be indexed as unsigned char; all 0 when there is
    // no font.
    int32_t widths[256] = {};
};

// The fonts of one formatting call, sized through the dc's pixels per inch and mapping, selected
// into a measuring dc of the call's own.
class FontSet {
public:
    // Reads the dc's scale once, as pixels per inch times viewport extent over window extent.
    // Absolute values serve axes that run upwards, and the denominator is kept at 1 or more for
    // the division in Of.
    FontSet(gdi::HDC dc) : measure_(gdi::CreateCompatibleDC(nullptr)) {
        ppiY_ = gdi::GetDeviceCaps(dc, gdi::kLogPixelsY);
        if (ppiY_ <= 0) ppiY_ = gdi::kScreenDpi;
        gdi::Point window{1, 1}, viewport{1, 1};
        gdi::GetWindowExtEx(dc, &window);
        gdi::GetViewportExtEx(dc, &viewport);
        scaleNum_ = std::abs(int64_t(viewport.y));
        scaleDen_ = std::max<int64_t>(1, std::abs(int64_t(window.y)));
    }
    ~FontSet() {
        // GDI does not delete a font while it is selected, so the measuring dc gets the stock font
        // before the fonts are deleted.
        if (measure_) gdi::SelectObject(measure_, gdi::GetDefaultGuiFont());
        for (FontEntry& entry : entries_)
            if (entry.font) gdi::DeleteObject(entry.font);
        if (measure_) gdi::DeleteDC(measure_);
    }
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The entry of a style; its font null when none could be made (it then measures 0).
    const FontEntry& Of(const CharStyle& style) {
        // Finds the style or makes its font on first use. The reference points into a vector that
        // can grow on the next call with a new style, so callers must finish with it before they
        // call again.
        for (const FontEntry& entry : entries_)
            if (entry.style == style) return entry;
        FontEntry& entry = entries_.emplace_back();
        // The entry exists before the font is made, so a failure is remembered too and not tried
        // again for each character.
        entry.style = style;
        gdi::LogFontA request;
        // Twips to device pixels, rounded to nearest by adding half the divisor. At 96 pixels per
        // inch and scale 1, 200 twips give (19200 + 720) / 1440 = 13.
        const int64_t em = (int64_t(style.height) * ppiY_ * scaleNum_ + 720 * scaleDen_) / (1440 * scaleDen_);
        // A negative height asks GDI for the character height without internal leading. The least
        // value is 1 because 0 would select a default size.
        request.height = -static_cast<int32_t>(std::clamp<int64_t>(em, 1, 16384));
        request.weight = style.bold ? 700 : 400;
        request.italic = style.italic;
        request.underline = style.underline;
        request.strikeOut = style.strikeOut;
        entry.font = gdi::CreateFontIndirectA(&request);
        if (entry.font && measure_) {
            gdi::SelectObject(measure_, entry.font);
            gdi::GetTextMetricsA(measure_, &entry.metrics);
            gdi::GetCharWidthA(measure_, 0, 255, entry.widths);
        }
        return entry;
    }

private:
    gdi::HDC measure_;
    int32_t ppiY_ = gdi::kScreenDpi;
    int64_t scaleNum_ = 1, scaleDen_ = 1;
    std::vector<FontEntry> entries_;
};

// One laid-out line; top counts from the first line's top, and ascent is the distance from there
// to the common baseline.
struct Line {
    size_t start = 0, end = 0; // characters [start, end)
    int32_t top = 0, height = 0, ascent = 0;
};

// Lays the characters [from, to) out in lines `width` device pixels wide; `tab` is the tab step.
std::vector<Line> LayOut(const Styled& styled, size_t from, size_t to, int32_t width, int32_t tab,
                         FontSet& fonts) {
    // Lines are filled greedily and follow one another without gaps, so together they cover [from,
    // to). A line takes at least one character even when the width is too small, which keeps the
    // loop moving.
    std::vector<Line> lines;
    int32_t top = 0;
    size_t at = from;
    while (at < to) {
        Line line;
        line.start = at;
        int32_t x = 0;
        size_t breakAfter = 0; // index after the last space of the line, 0 for none
        size_t i = at;
        for (; i < to; ++i) {
            const auto c = static_cast<unsigned char>(styled.text[i]);
            // The CR belongs to the line it ends, so an empty paragraph gets its height from the
            // CR's own style.
            if (c == '\r') {
                ++i;
                break;
            }
            const FontEntry& font = fonts.Of(styled.styles[i]);
            // A tab runs to the next multiple of the step: from x = 50 with a step of 48 it
            // advances 46, to 96.
            const int32_t advance = c == '\t' ? tab - x % std::max(tab, 1) : font.widths[c];
            // Spaces may hang over the edge; another character breaks the line, after its last
            // space if it has one and otherwise in mid-word. At 10 pixels a character and width
            // 50, "aaa bbb" breaks into "aaa " and "bbb".
            if (c != ' ' && x + advance > width && i > at) {
                if (breakAfter > at) i = breakAfter;
                break;
            }
            x += advance;
            if (c == ' ') breakAfter = i + 1;
        }
        line.end = i;
        // Measured once the end is settled, since going back to a space drops characters. Largest
        // ascent and largest descent are taken apart: they may come from different fonts that
        // share a baseline.
        int32_t descent = 0;
        for (size_t k = line.start; k < line.end; ++k) {
            const gdi::TextMetricA& metrics = fonts.Of(styled.styles[k]).metrics;
            line.ascent = std::max(line.ascent, metrics.ascent);
            descent = std::max(descent, metrics.height - metrics.ascent);
        }
        line.height = line.ascent + descent;
        line.top = top;
        top += line.height;
        lines.push_back(line);
        at = line.end;
    }
    return lines;
}

// Twips to device pixels of the dc, as two corners.
bool DeviceRect(gdi::HDC dc, const Rect& twips, gdi::Rect& device) {
    // An inch is 1440 twips, so 720 twips at 96 pixels per inch are 48 before the dc's mapping is
    // applied. The products use 64 bits to avoid overflow.
    int32_t ppiX = gdi::GetDeviceCaps(dc, gdi::kLogPixelsX), ppiY = gdi::GetDeviceCaps(dc, gdi::kLogPixelsY);
    if (ppiX <= 0) ppiX = gdi::kScreenDpi;
    if (ppiY <= 0) ppiY = gdi::kScreenDpi;
    gdi::Point corners[2] = {{static_cast<int32_t>(int64_t(twips.left) * ppiX / 1440),
                              static_cast<int32_t>(int64_t(twips.top) * ppiY / 1440)},
                             {static_cast<int32_t>(int64_t(twips.right) * ppiX / 1440),
                              static_cast<int32_t>(int64_t(twips.bottom) * ppiY / 1440)}};
    if (!gdi::LPtoDP(dc, corners, 2)) return false;
    device = gdi::Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return true;
}

// Answers the index of the first character that did not fit, which a caller can pass as the next
// range's start to go on with a further page. Without a usable dc or rectangle it answers the
// start itself.
LResult FormatRangeOf(const Styled& styled, uint32_t background, bool draw, const FormatRange& range) {
    const size_t length = styled.text.size();
    // A negative end means the end of the text; clamping keeps from <= to <= length, as LayOut
    // needs.
    const size_t from = std::min<size_t>(size_t(std::max(range.range.min, 0)), length);
    const size_t to =
        range.range.max < 0 ? length : std::clamp<size_t>(size_t(range.range.max), from, length);
    gdi::Rect box;
    if (!range.dc || !DeviceRect(range.dc, range.rect, box)) return LResult(from);
    // The tab step through the same conversion as the rectangle.
    gdi::Rect tabBox;
    DeviceRect(range.dc, Rect{0, 0, kTabTwips, 0}, tabBox);
    // Taking the difference of the corners cancels the dc's origin; the least step of 1 keeps the
    // modulo below valid.
    const int32_t tab = std::max(1, tabBox.right - tabBox.left);
    FontSet fonts(range.dc);
    const std::vector<Line> lines = LayOut(styled, from, to, box.right - box.left, tab, fonts);
    size_t fitted = from;
    // The box is already in device pixels, while drawing calls subtract the window origin from
    // what they are given; it is added to their coordinates in advance.
    gdi::Point origin{};
    gdi::GetWindowOrgEx(range.dc, &origin);
    gdi::HBRUSH brush = draw ? gdi::CreateSolidBrush(background) : nullptr;
    for (const Line& line : lines) {
        // Only whole lines count. When even the first is too tall the answer equals the start, so
        // a caller that loops over pages must check for progress.
        if (line.top + line.height > box.bottom - box.top) break;
        fitted = line.end;
        // When only measuring, the lines are still counted but nothing is painted.
        if (!draw) continue;
        const int32_t y = box.top + line.top;
        const Rect band{box.left + origin.x, y + origin.y, box.right + origin.x, y + line.height + origin.y};
        // The whole band gets the background first; the text is then drawn transparently over it.
        if (brush) FillRect(range.dc, &band, brush);
        const int32_t oldMode = gdi::SetBkMode(range.dc, gdi::kTransparent);
        int32_t x = 0;
        for (size_t k = line.start; k < line.end;) {
            const auto c = static_cast<unsigned char>(styled.text[k]);
            if (c == '\r' || c == '\t') {
                // The same step as in LayOut; the two must agree, or text would be drawn away from
                // where it was measured.
                if (c == '\t') x += tab - x % tab;
                ++k;
                continue;
            }
            // A run is a stretch of one style without CR or tab, drawn by a single call. The
            // character at k meets all the conditions, so a run is never empty.
            size_t stop = k;
            while (stop < line.end && styled.styles[stop] == styled.styles[k] && styled.text[stop] != '\r' &&
                   styled.text[stop] != '\t')
                ++stop;
            const FontEntry& font = fonts.Of(styled.styles[k]);
            int32_t width = 0;
            for (size_t m = k; m < stop; ++m)
                width += font.widths[static_cast<unsigned char>(styled.text[m])];
            // Without a font the widths are 0, and the run is passed over.
            if (font.font) {
                const gdi::HFONT before = gdi::SelectObject(range.dc, font.font);
                gdi::SetTextColor(range.dc, DrawnColour(font.style));
                // Moves smaller fonts down to the common baseline: with a line ascent of 20 and a
                // font ascent of 12 the run starts 8 pixels lower.
                gdi::TextOutA(range.dc, box.left + x + origin.x,
                              y + line.ascent - font.metrics.ascent + origin.y, styled.text.data() + k,
                              static_cast<int32_t>(stop - k));
                // The dc's own font returns before FontSet deletes this one at the end of the
                // call.
                gdi::SelectObject(range.dc, before);
            }
            x += width;
            k = stop;
        }
        gdi::SetBkMode(range.dc, oldMode);
    }
    if (brush) gdi::DeleteObject(brush);
    return LResult(fitted);
}

// The in-process modules of both control generations.
[[maybe_unused]] const bool kModulesEntered = [] {
    RegisterModule("RichEd20.dll", nullptr, 0);
    RegisterModule("RichEd32.dll", nullptr, 0);
    return true;
}();

} // namespace

// Messages that need the record are handled under the lock. The lock is not recursive, so the
// handlers that stream, set the text or pass a message on release it first: a callback or the
// window may come back into this procedure.
LResult RichEditProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    // Handled before the record lookup below, which would create a record for a window that is
    // going away.
    if (message == kWmNcDestroy) {
        std::lock_guard<std::mutex> hold(Riches().lock);
        Riches().records.erase(window);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    const std::string text = WindowText(window); // read before the lock: it is a message
    std::unique_lock<std::mutex> hold(Riches().lock);
    // The first message of a window creates its record with the defaults.
    RichRecord& r = Riches().records[window];
    // Text may have changed outside these handlers; new bytes at the end take the default format.
    r.styles.resize(text.size(), r.defaultStyle);
    // Meaningful only for the two character format messages; for others lParam is something else
    // and must not be read through this pointer.
    const auto format = reinterpret_cast<CharFormatA*>(static_cast<intptr_t>(lParam));
    // Goes straight to the default processing, because this procedure's own kWmSetText would reset
    // the styles just prepared. The record must be complete before the call, since the lock is
    // given up here.
    const auto setText = [&](std::unique_lock<std::mutex>& held, const std::string& next) {
        held.unlock();
        // The window keeps the text; its default processing takes no format.
        DefWindowProcA(window, kWmSetText, 0, static_cast<LParam>(reinterpret_cast<intptr_t>(next.c_str())));
    };
    switch (message) {
    case kWmSetText: {
        const auto* set = reinterpret_cast<const char*>(static_cast<intptr_t>(lParam));
        // A null pointer counts as empty text. The styles are sized for the new text before the
        // window stores it.
        r.styles.assign(set ? std::string(set).size() : 0, r.defaultStyle);
        r.start = r.end = 0;
        r.insertStyle = r.defaultStyle;
        hold.unlock();
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case kEmSetSel: {
        const auto limit = static_cast<int64_t>(text.size());
        // Negative and too large positions both mean the end, so 0 and -1 select everything, and
        // -1 twice puts the caret at the end.
        const auto clampTo = [&](int64_t v) { return size_t(v < 0 || v > limit ? limit : v); };
        r.start = clampTo(static_cast<int32_t>(wParam));
        r.end = clampTo(static_cast<int32_t>(lParam));
        if (r.start > r.end) std::swap(r.start, r.end);
        return 0;
    }
    case kEmGetCharFormat:
        if (!format) return 0;
        // Any wParam other than kScfSelection asks for the default format.
        Describe(wParam == kScfSelection ? r.insertStyle : r.defaultStyle, *format);
        return format->mask;
    case kEmSetCharFormat:
        if (!format) return 0;
        if (wParam & kScfAll) {
            // Existing text, the default and the insertion format all change, so text added later
            // matches.
            for (CharStyle& style : r.styles) Apply(style, *format);
            Apply(r.defaultStyle, *format);
            Apply(r.insertStyle, *format);
        } else if (wParam & kScfSelection) {
            // With an empty selection this is the only change, and it shows in what is inserted
            // next.
            Apply(r.insertStyle, *format);
            for (size_t i = std::min(r.start, r.styles.size()); i < std::min(r.end, r.styles.size()); ++i)
                Apply(r.styles[i], *format);
        } else {
            Apply(r.defaultStyle, *format);
        }
        return 1;
    case kEmSetBkgndColor: {
        const uint32_t before = r.background;
        // The system colour is resolved now and stored; a later change of it does not reach this
        // control.
        r.background = wParam != 0 ? GetSysColor(kColorWindow) : static_cast<uint32_t>(lParam) & 0x00FFFFFF;
        return before;
    }
    case kEmExLimitText: {
        const auto limit = static_cast<uint32_t>(lParam);
        // Sets the limit for later input; text already present is not cut.
        r.limit = limit == 0 ? kZeroLimit : limit;
        return 0;
    }
    case kEmGetLimitText:
        return r.limit;
    case kEmSetTextMode:
        if (!text.empty()) return 1; // the mode changes only while the control is empty
        r.mode = static_cast<uint32_t>(wParam);
        return 0;
    case kEmGetTextMode:
        return r.mode;
    case kEmSetRect:
        if (lParam) r.rect = *reinterpret_cast<const Rect*>(static_cast<intptr_t>(lParam));
        return 0;
    case kEmGetRect:
        if (lParam) *reinterpret_cast<Rect*>(static_cast<intptr_t>(lParam)) = r.rect;
        return 0;
    // Text and styles are spliced at the same offsets, so their lengths stay equal. With "hello",
    // selection 1 to 3 and "XYZ" inserted, the text becomes "hXYZlo" and the caret stands at 4.
    case kEmReplaceSel: {
        const char* added = reinterpret_cast<const char*>(static_cast<intptr_t>(lParam));
        const std::string insert = added ? added : "";
        const size_t start = std::min(r.start, text.size());
        const size_t end = std::min(r.end, text.size());
        const std::string next = text.substr(0, start) + insert + text.substr(end);
        std::vector<CharStyle> styles(r.styles.begin(), r.styles.begin() + std::ptrdiff_t(start));
        styles.insert(styles.end(), insert.size(), r.insertStyle);
        styles.insert(styles.end(), r.styles.begin() + std::ptrdiff_t(end), r.styles.end());
        r.styles = std::move(styles);
        r.start = r.end = start + insert.size();
        setText(hold, next);
        return 0;
    }
    // Collects and parses the whole stream without the lock, then takes the lock again and splices
    // the result into whatever the text is by then.
    case kEmStreamIn: {
        auto* stream = reinterpret_cast<EditStream*>(static_cast<intptr_t>(lParam));
        if (!stream || !stream->callback) return 0;
        // Copied while the lock is held, since r must not be used after the unlock.
        const CharStyle base = (wParam & kSffSelection) ? r.insertStyle : r.defaultStyle;
        hold.unlock();
        std::string bytes;
        stream->error = 0;
        uint8_t piece[kStreamPiece];
        for (;;) {
            int32_t got = 0;
            const uint32_t answer = stream->callback(stream->cookie, piece, kStreamPiece, &got);
            // An error ends the reading, but what arrived before it is still parsed and inserted.
            if (answer != 0) {
                stream->error = answer;
                break;
            }
            if (got <= 0) break;
            // The callback's count is cut to the buffer's size so that no bytes beyond it are
            // read.
            bytes.append(reinterpret_cast<const char*>(piece), size_t(std::min(got, kStreamPiece)));
        }
        Styled read = ReadStream(bytes, (wParam & kSfRtf) != 0, base);
        // Read again because the callbacks may have changed the text, and before locking because
        // it is a message.
        const std::string now = WindowText(window);
        hold.lock();
        RichRecord& again = Riches().records[window]; // the window may have changed meanwhile
        again.styles.resize(now.size(), again.defaultStyle);
        const bool selection = (wParam & kSffSelection) != 0;
        const size_t start = selection ? std::min(again.start, now.size()) : 0;
        const size_t end = selection ? std::min(again.end, now.size()) : now.size();
        // The replaced part does not count against the limit: with limit 10, 8 bytes of text and 3
        // of them selected, 5 are kept and 5 more may come in.
        const size_t kept = now.size() - (end - start);
        const size_t room = again.limit > kept ? again.limit - kept : 0;
        if (read.text.size() > room) {
            read.text.resize(room);
            read.styles.resize(room);
        }
        const std::string next = now.substr(0, start) + read.text + now.substr(end);
        std::vector<CharStyle> styles(again.styles.begin(), again.styles.begin() + std::ptrdiff_t(start));
        styles.insert(styles.end(), read.styles.begin(), read.styles.end());
        styles.insert(styles.end(), again.styles.begin() + std::ptrdiff_t(end), again.styles.end());
        again.styles = std::move(styles);
        again.start = again.end = start + read.text.size();
        setText(hold, next);
        // The number of text bytes inserted after the cut, not the number of bytes streamed.
        return LResult(read.text.size());
    }
    case kEmStreamOut: {
        auto* stream = reinterpret_cast<EditStream*>(static_cast<intptr_t>(lParam));
        if (!stream || !stream->callback) return 0;
        const bool selection = (wParam & kSffSelection) != 0;
        const size_t start = selection ? std::min(r.start, text.size()) : 0;
        const size_t end = selection ? std::min(r.end, text.size()) : text.size();
        // A copy taken under the lock, so encoding and callbacks work on a fixed state of the
        // text.
        Styled styled{text.substr(start, end - start),
                      std::vector<CharStyle>(r.styles.begin() + std::ptrdiff_t(start),
                                             r.styles.begin() + std::ptrdiff_t(end))};
        hold.unlock();
        const std::string bytes = (wParam & kSfRtf) ? WriteRtf(styled) : styled.text;
        stream->error = 0;
        size_t done = 0;
        std::vector<uint8_t> piece;
        while (done < bytes.size()) {
            const size_t count = std::min<size_t>(kStreamPiece, bytes.size() - done);
            // Each piece is a copy, so a callback that writes into its buffer does not alter the
            // bytes still to be sent.
            piece.assign(bytes.begin() + std::ptrdiff_t(done), bytes.begin() + std::ptrdiff_t(done + count));
            int32_t took = 0;
            const uint32_t answer = stream->callback(stream->cookie, piece.data(), int32_t(count), &took);
            // The count advances done, so it is held between 0 and what was offered.
            took = std::clamp<int32_t>(took, 0, int32_t(count));
            done += size_t(took);
            // Taking less than offered stops the stream, with error 1 if the callback gave none of
            // its own; the answer still counts the bytes taken.
            if (answer != 0 || size_t(took) < count) {
                stream->error = answer != 0 ? answer : 1;
                break;
            }
        }
        return LResult(done);
    }
    case kEmFormatRange: {
        const auto* range = reinterpret_cast<const FormatRange*>(static_cast<intptr_t>(lParam));
        if (!range) return 0; // no layout is kept between calls: nothing to forget
        const Styled styled{text, r.styles};
        const uint32_t background = r.background;
        hold.unlock();
        // A nonzero wParam draws; zero only measures, with the same layout and the same answer.
        return FormatRangeOf(styled, background, wParam != 0, *range);
    }
    default:
        hold.unlock();
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Splits the text where the style changes; the texts of the runs joined together give the whole
// text. Bytes without a stored style count as the default CharStyle, and find is used so that
// asking does not create a record.
std::vector<RichRun> RichEditFormattedRuns(Hwnd window) {
    const std::string text = WindowText(window);
    std::lock_guard<std::mutex> hold(Riches().lock);
    std::vector<RichRun> runs;
    const auto found = Riches().records.find(window);
    CharStyle previous;
    for (size_t i = 0; i < text.size(); ++i) {
        const CharStyle style = found != Riches().records.end() && i < found->second.styles.size()
                                    ? found->second.styles[i]
                                    : CharStyle{};
        // The first byte always opens a run; previous holds no style of the text until then.
        if (runs.empty() || !(style == previous)) {
            runs.push_back(RichRun{std::string(), style.bold, style.italic, style.underline, style.strikeOut,
                                   style.height, DrawnColour(style)});
            previous = style;
        }
        runs.back().text += text[i];
    }
    return runs;
}

// Joins neighbouring runs that differ only in something other than bold.
std::vector<std::pair<std::string, bool>> RichEditRuns(Hwnd window) {
    std::vector<std::pair<std::string, bool>> runs;
    for (const RichRun& run : RichEditFormattedRuns(window)) {
        if (runs.empty() || runs.back().second != run.bold) runs.emplace_back(std::string(), run.bold);
        runs.back().first += run.text;
    }
    return runs;
}

// A window without a record answers white, the value a new record starts with, and no record is
// created.
uint32_t RichEditBackground(Hwnd window) {
    std::lock_guard<std::mutex> hold(Riches().lock);
    const auto found = Riches().records.find(window);
    return found == Riches().records.end() ? 0x00FFFFFF : found->second.background;
}

RichSettings RichEditSettings(Hwnd window) {
    std::lock_guard<std::mutex> hold(Riches().lock);
    const auto found = Riches().records.find(window);
    // The same values a new record would hold, so callers need not tell the two cases apart.
    if (found == Riches().records.end()) return RichSettings{kDefaultLimit, kDefaultMode, Rect{}};
    return RichSettings{found->second.limit, found->second.mode, found->second.rect};
}

} // namespace win32
