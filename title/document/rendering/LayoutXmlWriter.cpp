// The layout file's sections in their fixed order, each from the model's queries into records preset
// as the file expects when a query fills nothing.
#include "title/document/rendering/LayoutXmlWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "outside/win32/DebuggerOutput.h"

#include "title/document/model/Bytes.h"
#include "title/document/model/ChainObjects.h"
#include "title/document/model/Groups.h"
#include "title/document/model/LayoutFrame.h"
#include "title/document/model/LayoutQueries.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/LayoutXmlWords.h"
#include "title/document/rendering/XmlNumbers.h"

namespace restrel::xml {

namespace {

// Turns a layout held by the document model into the UTF-16 text of a layout XML file and puts
// that text into a data block. One writer object walks the model section by section, calling the
// model's queries and appending tags straight to a single output string; there is no tree in
// between, so the order of the calls is the order of the file. Elements nest by hand: a start tag
// is appended when an element writer is constructed and its end tag when End is called, so inner
// elements have to be ended before outer ones. Numbers pass through one shared scratch string,
// which has to be copied into the output before the next number is formatted. The finished text is
// checked against the size limit, padded, put in little-endian order and written to a caller's
// block or a new one.
constexpr size_t kReservedUnits = 1048576;

// The code units XML 1.0 does not allow in a document, not even as character references: the
// control characters except tab, line feed and carriage return, and the two noncharacters FFFE and
// FFFF. Surrogates are not covered here, because whether one is legal depends on its neighbour;
// WriteText decides that.
bool IsForbidden(char16_t unit) {
    return (unit < 0x20 && unit != 0x09 && unit != 0x0A && unit != 0x0D) || unit == 0xFFFE || unit == 0xFFFF;
}

// Counts up to the terminating 0, so the text must be terminated and not null.
size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

} // namespace

// With close false the start tag stays open, as in "<tab", so that attributes can follow; the
// caller then has to append either ">" or " />" itself.
XmlElementWriter::XmlElementWriter(std::u16string& buffer, const char16_t* name, bool close)
    : buffer_(&buffer) {
    Begin(name);
    if (close) buffer_->push_back(u'>');
}

// For the common case of exactly one attribute: the start tag is complete on return, so
// AddAttribute must not be called afterwards. The value has been copied into the buffer by then,
// which lets callers pass the shared number text and reuse it for the children.
XmlElementWriter::XmlElementWriter(std::u16string& buffer, const char16_t* name, const char16_t* attribute,
                                   const char16_t* value)
    : buffer_(&buffer) {
    Begin(name);
    AddAttribute(attribute, value);
    buffer_->push_back(u'>');
}

void XmlElementWriter::Begin(const char16_t* name) {
    // Only the pointer is kept, not a copy, so the name has to live until End, which writes it a
    // second time. The string literals and constant tables used here do.
    name_ = name;
    nameLength_ = uint32_t(Length(name));
    buffer_->push_back(u'<');
    buffer_->append(name_, nameLength_);
}

// The value goes in as it stands, without the escaping WriteText does, so it must not contain a
// quotation mark, "&" or "<". Numbers, fixed words and literals meet that. It is valid only while
// the start tag is still open.
void XmlElementWriter::AddAttribute(const char16_t* attribute, const char16_t* value) {
    buffer_->push_back(u' ');
    buffer_->append(attribute);
    if (value == nullptr) return;
    buffer_->append(u"=\"");
    buffer_->append(value);
    buffer_->push_back(u'"');
}

// Appends character data, ending at the first 0 or after limit units, whichever comes first, so a
// text without a terminator can be passed along with its exact length. "a<b&c" becomes
// "a&lt;b&amp;c". What XML cannot carry is replaced unit by unit with U+FFFD rather than dropped,
// so one bad unit still leaves one unit in its place.
void XmlElementWriter::WriteText(const char16_t* text, size_t limit) {
    std::u16string& out = *buffer_;
    for (size_t i = 0; i < limit && text[i] != 0; ++i) {
        const char16_t unit = text[i];
        switch (unit) {
        case u'&':
            out.append(u"&amp;");
            continue;
        case u'<':
            out.append(u"&lt;");
            continue;
        // A bare ">" is mostly legal in text, but the sequence "]]>" is not; escaping each one
        // saves looking back at what came before.
        case u'>':
            out.append(u"&gt;");
            continue;
        case 0x0D:
            // An XML parser turns a literal carriage return into a line feed before anyone sees
            // it; as a character reference it comes through a parse unchanged.
            out.append(u"&#13;");
            continue;
        default:
            break;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The limit is tested before the next unit is read, so a high surrogate in the last
            // place does not cause a read past the end; it counts as unpaired and becomes U+FFFD.
            if (i + 1 < limit && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                out.push_back(unit);
                // Steps over the low half too; otherwise the next turn would take it for an
                // unpaired one and add a U+FFFD after a good pair.
                out.push_back(text[++i]);
            } else {
                out.push_back(0xFFFD);
            }
            continue;
        }
        // A low surrogate that gets here had no high one before it. D83D DE00 passes unchanged,
        // while DE00 alone is written as FFFD.
        out.push_back((unit >= 0xDC00 && unit <= 0xDFFF) || IsForbidden(unit) ? char16_t(0xFFFD) : unit);
    }
}

// Has to be called once, after the children have ended theirs, and not for an element that was
// closed with " />".
void XmlElementWriter::End() {
    buffer_->append(u"</");
    buffer_->append(name_, nameLength_);
    buffer_->push_back(u'>');
}

// Null and empty text give different forms: null writes "<name />", an empty string writes
// "<name></name>". The optional attribute goes into the start tag before it is closed in either
// way.
void WriteElement(std::u16string& buffer, const char16_t* name, const char16_t* text,
                  const char16_t* attribute, const char16_t* value) {
    XmlElementWriter element(buffer, name, false);
    if (attribute != nullptr) element.AddAttribute(attribute, value);
    if (text == nullptr) {
        buffer.append(u" />");
        return;
    }
    buffer.push_back(u'>');
    element.WriteText(text);
    element.End();
}

// Writes the stops as two parallel lists, the n-th justification belonging to the n-th position.
// Stops at 10 and 20 with justifications 0 and 2 give two entries in tabPos and "0 2" in tabJust.
void WriteTabStops(std::u16string& buffer, uint32_t count, const TabStopReader& read) {
    std::u16string positions, justifications;
    // Room for 20 units per stop and at least 80, plus one: 3 stops reserve 81 units, 10 stops
    // 201. It is only a starting capacity; longer numbers make the strings grow.
    positions.reserve(std::max<size_t>(80, 20 * size_t(count)) + 1);
    justifications.reserve(std::max<size_t>(80, 20 * size_t(count)) + 1);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[tabrecord::kSize];
        // The record is preset on each turn, so a reader that succeeds without filling a field
        // yields 0 and not the previous stop's value.
        WriteTabRecord(record, TabStop{0, 0.0});
        // A stop that cannot be read is left out of both lists at once, which keeps them parallel.
        if (!read(i, record)) continue;
        if (i != 0) {
            positions.push_back(u' ');
            justifications.push_back(u' ');
        }
        AppendFixed6(positions, Double(record, tabrecord::kPosition));
        AppendSigned(justifications, int32_t(Word(record, tabrecord::kJustification)));
    }
    WriteElement(buffer, u"tabPos", positions.c_str());
    WriteElement(buffer, u"tabJust", justifications.c_str());
}

namespace {

// The names of the enumeration tables by value; a value outside its table is written as the first name,
// which is what a reader makes of a word it does not know.
template <size_t N> const char16_t* Named(const std::array<const char16_t*, N>& names, int64_t value) {
    // The comparison is made in 64 bits, so an unsigned 4294967295 stays large and does not turn
    // into -1; either way it lies outside the table. With kJoin, 1 gives "round" and 7 gives
    // "miter".
    return value >= 0 && value < int64_t(N) ? names[size_t(value)] : names[0];
}
// The painters of a style's shader list: 2 to 15, -1, 1000 to 1015.
constexpr std::array<int32_t, 31> kListedPainters{
    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,   -1,  1000,
    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015};

// The chain default rows the file keeps, with their element names.
struct DefaultRow {
    // The row number handed to the model's chain default query. Rows 0, 2, 4 and 6 are the ones
    // written; the reader can tell them apart only by the element name beside them.
    uint32_t row;
    const char16_t* name;
};
constexpr std::array<DefaultRow, 4> kDefaultRows{
    {{0, u"normal"}, {2, u"boxNormal"}, {4, u"blockNormal"}, {6, u"spline"}}};

// Holds references to the layout and the output string but owns neither, so both must outlive it.
// The methods append to out_ and return nothing: a query that fails leaves its element out or
// writes the preset values, and the rest of the file still follows.
class Writer {
public:
    Writer(LayoutRecord* layout, std::u16string& out) : layout_(layout), out_(out) {}

    void WriteLayoutsRoot() {
        XmlElementWriter root(out_, u"LumaretLayouts", u"Version", u"1.0");
        WriteLayout();
        root.End();
    }

private:
    // One number at a time in the scratch text, appended before the next is formatted.
    const char16_t* Unsigned(uint32_t v) {
        return Formatted([v](std::u16string& s) { AppendUnsigned(s, v); });
    }
    const char16_t* Signed(int32_t v) {
        return Formatted([v](std::u16string& s) { AppendSigned(s, v); });
    }
    const char16_t* Real(double v) {
        return Formatted([v](std::u16string& s) { AppendReal(s, v); });
    }
    // The pointer returned is good only until the next call, since each call clears and refills
    // number_. Two results must therefore not be held at the same time, for instance as two
    // arguments of one call; each has to be appended first, as WriteElement and AddAttribute do.
    template <typename F> const char16_t* Formatted(F format) {
        number_.clear();
        format(number_);
        return number_.c_str();
    }

    void Uint(const char16_t* name, uint32_t v) { WriteElement(out_, name, Unsigned(v)); }
    void Uint16(const char16_t* name, uint16_t v) { Uint(name, v); }
    void Int(const char16_t* name, int32_t v) { WriteElement(out_, name, Signed(v)); }
    // Widening a signed byte keeps its sign: the byte FF is written as -1, not 255. Int16 does the
    // same for 16 bits.
    void Int8(const char16_t* name, int8_t v) { Int(name, v); }
    void Int16(const char16_t* name, int16_t v) { Int(name, v); }
    void RealElement(const char16_t* name, double v) { WriteElement(out_, name, Real(v)); }
    // Any value other than 0 is written as "true", so a flag stored as 2 or -1 does not survive as
    // a number. The 64-bit parameter takes signed and unsigned flags of the model's records alike.
    void Bool(const char16_t* name, int64_t flag) {
        WriteElement(out_, name, flag != 0 ? u"true" : u"false");
    }
    void Text(const char16_t* name, const char16_t* text) { WriteElement(out_, name, text); }
    template <size_t N>
    void Enum(const char16_t* name, const std::array<const char16_t*, N>& names, int64_t v) {
        WriteElement(out_, name, Named(names, v));
    }
    // A container with nothing to hold: start and end tag.
    void Empty(const char16_t* name) {
        XmlElementWriter element(out_, name, true);
        element.End();
    }

    // An id list: the enumeration asked with 0, then with the id before, until it answers 0.
    template <typename Next> std::vector<uint32_t> Ids(Next next) {
        std::vector<uint32_t> ids;
        // An answer of 0 ends the list, so 0 can never be an id in the result. The whole list is
        // collected before anything is written, which lets callers leave out a section that would
        // be empty.
        for (uint32_t id = next(layout_, 0); id != 0; id = next(layout_, id)) ids.push_back(id);
        return ids;
    }

    void WriteLayout() {
        XmlElementWriter layout(out_, u"Layout", true);
        {
            XmlElementWriter info(out_, u"LayoutEffectInfo", u"Version", u"1");
            Uint16(u"EffectType", uint16_t(layout_->EffectType));
            info.End();
        }
        // The record is preset because the query fills it in place; the leading 1 agrees with the
        // Version attribute below. When the query fails, the whole element is missing from the
        // file rather than present with zeros.
        LayoutDimensionData dimension{1, 0, 0, 0.0, 0};
        if (GetLayoutDimension(layout_, &dimension)) {
            XmlElementWriter element(out_, u"LayoutDimension", u"Version", u"1");
            Uint(u"pXPIXELS", dimension.pXPIXELS);
            Uint(u"pYLINES", dimension.pYLINES);
            RealElement(u"pSCREENAR", dimension.pSCREENAR);
            Enum(u"growthDirection", kGrowth, dimension.growthDirection);
            element.End();
        }
        {
            XmlElementWriter attributes(out_, u"LayoutAttributes", true);
            double area[4] = {};
            GetSafeTitleArea(layout_, area);
            WriteRect(u"SafeTitleArea", area);
            // Cleared between the two queries: if the second one fills nothing, the action area is
            // written as zeros instead of repeating the title area.
            std::fill(std::begin(area), std::end(area), 0.0);
            GetSafeActionArea(layout_, area);
            WriteRect(u"SafeActionArea", area);
            attributes.End();
        }
        BackgroundData background{4, 0, 0, 0};
        if (GetBackground(layout_, &background)) {
            XmlElementWriter element(out_, u"Background", u"Version", u"4");
            Uint(u"ShaderReference", background.ShaderReference);
            Bool(u"On", background.On);
            Enum(u"paintingRange", kPaintRange, background.paintingRange);
            element.End();
        }
        // An id of 0 means that no default is set, and then the element is omitted instead of
        // referring to 0.
        if (const uint32_t style = GetDefaultStyle(layout_)) WriteReference(u"DefaultStyle", style);
        if (const uint32_t description = GetDefaultTextDescription(layout_))
            WriteReference(u"DefaultTextDescription", description);
        WriteGraphicObjectDefaults();
        WriteTextChainDefaults();
        WriteTextDescriptions();
        WriteResources();
        WriteLogos();
        WriteLayers();
        WriteFileReferences();
        layout.End();
    }

    // Expects four values in the order left, top, right, bottom.
    void WriteRect(const char16_t* name, const double* area) {
        XmlElementWriter element(out_, name, true);
        RealElement(u"left", area[0]);
        RealElement(u"top", area[1]);
        RealElement(u"right", area[2]);
        RealElement(u"bottom", area[3]);
        element.End();
    }

    void WriteReference(const char16_t* name, uint32_t id) {
        XmlElementWriter element(out_, name, true);
        Uint(u"Reference", id);
        element.End();
    }

    // Reads exactly eight values, so the array must have at least that many. Each number is
    // followed by a blank, the last one included.
    void WriteRealList(const char16_t* name, const double* values) {
        std::u16string list;
        for (int i = 0; i < 8; ++i) {
            AppendReal6(list, values[i]);
            list.push_back(u' ');
        }
        Text(name, list.c_str());
    }

    void WriteGraphicObjectDefaults() {
        GraphicDefaultsData defaults{};
        defaults.version = 2;
        // The result is ignored on purpose of the format: this section is present in either case.
        // With nothing filled in, the zeroed record writes the first word of each table, "butt"
        // and "miter", along with zeros and "false".
        static_cast<void>(GetGraphicDefaults(layout_, &defaults));
        XmlElementWriter element(out_, u"GraphicObjectDefaults", true);
        Enum(u"endCapType", kCap, defaults.endCapType);
        Enum(u"joinTypeClosed", kJoin, defaults.joinTypeClosed);
        Enum(u"joinTypeOpen", kJoin, defaults.joinTypeOpen);
        RealElement(u"lineWidth", defaults.lineWidth);
        RealElement(u"miterLimit", defaults.miterLimit);
        Bool(u"windBeziers", defaults.windBeziers);
        WriteRealList(u"roundCornerFillets", defaults.roundCornerFillets);
        WriteRealList(u"clippedCornerFillets", defaults.clippedCornerFillets);
        element.End();
    }

    // Asks the model twice for each row: first without buffers, to learn how many tabs there are,
    // then with a buffer of that size. A row whose query fails is still written, from the zeroed
    // record.
    void WriteTextChainDefaults() {
        XmlElementWriter element(out_, u"TextChainDefaults", true);
        for (const DefaultRow& row : kDefaultRows) {
            uint32_t count = 0;
            static_cast<void>(GetChainDefaultsEx(layout_, row.row, nullptr, nullptr, &count));
            TextChainDefaults record{};
            record.version = 2;
            // Sized from the first answer. The second query fills this buffer, so it must not be
            // made smaller or allocated before the count is known.
            std::vector<uint8_t> tabs(size_t(count) * tabrecord::kSize);
            for (uint32_t i = 0; i < count; ++i)
                WriteTabRecord(tabs.data() + i * tabrecord::kSize, TabStop{0, 0.0});
            static_cast<void>(GetChainDefaultsEx(layout_, row.row, &record, tabs.data(), &count));
            WriteChainDefaultRow(row.name, record, tabs, count);
        }
        element.End();
    }

    void WriteChainDefaultRow(const char16_t* name, const TextChainDefaults& record,
                              const std::vector<uint8_t>& tabs, uint32_t count) {
        XmlElementWriter element(out_, name, true);
        RealElement(u"leading", record.leading);
        Bool(u"boxCanGrow", record.boxCanGrow);
        Bool(u"wordWrap", record.wordWrap);
        Bool(u"lockedLinesX", record.lockedLinesX);
        Bool(u"lockedLinesY", record.lockedLinesY);
        Enum(u"Alignment", kLineAlign, record.Alignment);
        Enum(u"tabModeStyle", kTabMode, record.tabModeStyle);
        RealElement(u"implicitTabSpacing", record.implicitTabSpacing);
        Enum(u"implicitTabType", kTabType, record.implicitTabType);
        // The second query may change count, so the number of tabs written is held to what the
        // buffer contains: a buffer for 3 records and a count of 5 write 3 tabs.
        WriteDefaultTabs(tabs, std::min<size_t>(count, tabs.size() / tabrecord::kSize));
        element.End();
    }

    void WriteDefaultTabs(const std::vector<uint8_t>& tabs, size_t count) {
        XmlElementWriter element(out_, u"tabs", true);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* record = tabs.data() + i * tabrecord::kSize;
            // Each default tab is one element with two attributes, unlike the tabs of a chain,
            // which WriteTabStops writes as two lists. The start tag is left open for the
            // attributes and closed with " />", so End is not called on it.
            XmlElementWriter tab(out_, u"tab", false);
            tab.AddAttribute(u"position", Real(Double(record, tabrecord::kPosition)));
            tab.AddAttribute(u"justification", Unsigned(Word(record, tabrecord::kJustification)));
            out_.append(u" />");
        }
        element.End();
    }

    void WriteTextDescriptions() {
        const std::vector<uint32_t> ids = Ids(NextTextDescription);
        // No descriptions, no section: the file then has no TextDescriptions element at all.
        if (ids.empty()) return;
        XmlElementWriter element(out_, u"TextDescriptions", u"Version", u"3");
        for (uint32_t id : ids) {
            XmlElementWriter description(out_, u"TextDescription", u"Reference", Unsigned(id));
            // A fresh record for each id, so nothing carries over from the description before. Its
            // font part is initialised separately, before the query sees it.
            TypeSpecBytes typeRecord = FreshTypeSpec();
            InitFontDescription(typeRecord.data() + typespec::kFont);
            // If the query fails, the TextDescription stays in the file with its Reference but
            // without a TypeSpec.
            if (GetTypeSpec(layout_, typeRecord.data(), id, true) != 0) WriteTypeSpec(typeRecord.data());
            description.End();
        }
        element.End();
    }

    // A 16-bit name of at most units code units at offset in a record, up to its first 0.
    void FontName(const char16_t* name, const uint8_t* at, size_t units) {
        std::u16string text;
        for (size_t i = 0; i < units; ++i) {
            // Puts the unit together from two bytes, low byte first, so the result does not depend
            // on the host's byte order or on the record's alignment: the bytes 41 00 give "A".
            const char16_t unit = char16_t(at[2 * i] | at[2 * i + 1] << 8);
            if (unit == 0) break;
            text.push_back(unit);
        }
        Text(name, text.c_str());
    }

    // Reads the fields from a raw byte record at the offsets of typespec, and the font fields at
    // those of fontpart counted from the start of the font part. Mixing the two bases would read
    // other fields without any error.
    void WriteTypeSpec(const uint8_t* typeRecord) {
        using namespace typespec;
        const uint8_t* font = typeRecord + kFont;
        XmlElementWriter element(out_, u"TypeSpec", true);
        Uint(u"size", Word(typeRecord, kSize));
        RealElement(u"txHeight", Double(typeRecord, kHeight));
        RealElement(u"txKern", Double(typeRecord, kKern));
        RealElement(u"baselineShift", Double(typeRecord, kBaselineShift));
        RealElement(u"leading", Double(typeRecord, kLeading));
        RealElement(u"txSCaps", Double(typeRecord, kSCaps));
        Bool(u"txSCapsOn", Word(typeRecord, kSCapsOn));
        RealElement(u"txSlant", Double(typeRecord, kSlant));
        Bool(u"txUnderline", Word(typeRecord, kUnderline));
        RealElement(u"txWidth", Double(typeRecord, kWidth));
        Bool(u"linked", Word(typeRecord, kLinked));
        // The word is taken as signed, so FFFFFFFF is written as -1.
        Int(u"fiBold", int32_t(Word(font, fontpart::kBold)));
        Int(u"fiItalic", int32_t(Word(font, fontpart::kItalic)));
        FontName(u"fifullName", font + fontpart::kFullName, fontpart::kFullNameUnits);
        FontName(u"fifontFamilyName", font + fontpart::kFamilyName, fontpart::kNameUnits);
        FontName(u"fifontStyle", font + fontpart::kStyleName, fontpart::kNameUnits);
        Int(u"fifontType", int32_t(Word(font, fontpart::kFontType)));
        element.End();
    }

    // Each of these three sections is left out when the model has nothing for it, whereas Logos,
    // Layers and VLS are written even when empty.
    void WriteResources() {
        const std::vector<uint32_t> styles = Ids(NextStyle);
        const std::vector<uint32_t> shaders = Ids(NextShader);
        const std::vector<uint32_t> textures = Ids(NextTexture);
        if (!styles.empty()) WriteStyles(styles);
        if (!shaders.empty()) WriteShaders(shaders);
        if (!textures.empty()) WriteTextures(textures);
    }

    void WriteStyles(const std::vector<uint32_t>& ids) {
        XmlElementWriter element(out_, u"Styles", true);
        for (uint32_t id : ids) {
            if (!StyleExists(layout_, id)) continue;
            XmlElementWriter style(out_, u"Style", u"ID", Unsigned(id));
            StyleBaseRecord base{};
            base.version = 4;
            static_cast<void>(GetStyleBase(layout_, id, &base));
            WriteStyleBase(base);
            // Only a style that refers to itself carries its own fragments and shader list. Style
            // 7 with styleRef 3 writes just its StyleBase. If the base query filled nothing,
            // styleRef is 0, which no listed id can equal, so the lists are skipped as well.
            if (base.styleRef == id) {
                const uint32_t count = GetFragmentCount(layout_, id);
                XmlElementWriter list(out_, u"FragmentList", u"Version", u"5");
                for (uint32_t i = 0; i < count; ++i) {
                    FragmentRecord fragment{};
                    fragment.version = 5;
                    // Written as 4294967295 when the query leaves the field alone; a plain zeroed
                    // record would name index 0 instead.
                    fragment.placeHolderShaderIndex = 0xFFFFFFFFu;
                    static_cast<void>(GetFragment(layout_, id, i, &fragment));
                    WriteFragment(fragment);
                }
                list.End();
                WriteShaderList(id);
            }
            style.End();
        }
        element.End();
    }

    void WriteStyleBase(const StyleBaseRecord& base) {
        XmlElementWriter element(out_, u"StyleBase", u"Version", u"4");
        Uint(u"type", base.type);
        Uint(u"positionDominance", base.positionDominance);
        Bool(u"lineGradient", base.lineGradient);
        Uint(u"styleRef", base.styleRef);
        RealElement(u"faceDistortX", base.faceDistortX);
        RealElement(u"faceDistortY", base.faceDistortY);
        RealElement(u"shadow_softness", base.shadow_softness);
        Uint(u"personality", base.personality);
        Bool(u"linked", base.linked);
        Bool(u"EmbellishmentSizeRule", base.EmbellishmentSizeRule);
        Enum(u"PainterRampType", kRampType, base.PainterRampType);
        element.End();
    }

    void WriteFragment(const FragmentRecord& fragment) {
        XmlElementWriter element(out_, u"Fragment", true);
        RealElement(u"size", fragment.size);
        RealElement(u"offset", fragment.offset);
        RealElement(u"angle", fragment.angle);
        Bool(u"ghost", fragment.ghost);
        Bool(u"isExtendedShadowFragment", fragment.isExtendedShadowFragment);
        Uint(u"eFragmentType", fragment.eFragmentType);
        Bool(u"fragmentOff", fragment.fragmentOff);
        Bool(u"placeHolder", fragment.placeHolder);
        Int(u"annotation", fragment.annotation);
        Uint(u"placeHolderShaderIndex", fragment.placeHolderShaderIndex);
        std::u16string mix;
        // Each byte takes at most three digits and a blank, so 224 units hold 56 bytes without
        // growing.
        mix.reserve(224);
        for (uint8_t byte : fragment.painterMix) {
            // The byte is written as a decimal number, not as a character: the bytes 0, 128 and
            // 255 give "0 128 255 " with a blank after each.
            AppendUnsigned(mix, byte);
            mix.push_back(u' ');
        }
        Text(u"painterMix", mix.c_str());
        element.End();
    }

    void WriteShaderList(uint32_t style) {
        XmlElementWriter element(out_, u"ShaderList", u"Version", u"1");
        // Every painter of the table gets an entry, 14 + 1 + 16 = 31 in all, whatever the model
        // answers for it, so each written list has the same length and order.
        for (int32_t painter : kListedPainters)
            WriteShaderRef(painter, GetStylePainterShader(layout_, style, painter));
        element.End();
    }

    void WriteShaderRef(int32_t painter, uint32_t shader) {
        XmlElementWriter ref(out_, u"ShaderRef", u"PainterNumber", Signed(painter));
        Uint(u"shaderRef", shader);
        ref.End();
    }

    void WriteShaders(const std::vector<uint32_t>& ids) {
        XmlElementWriter element(out_, u"Shaders", true);
        for (uint32_t id : ids) {
            // These presets matter for fields that a successful query leaves unset; a shader whose
            // query fails is not written at all.
            ShaderData s{};
            s.version = 4;
            s.colorOption = 4;
            s.glintSize = 10.0;
            s.rampPosTop = 75.0;
            s.rampPosBottom = 25.0;
            s.colors[4].red = s.colors[4].green = s.colors[4].blue = 250;
            s.bevelShape = 1.0;
            s.bevelMerge = 1;
            s.shaderOn = 1;
            // Tested before the Shader element is opened, so skipping an id leaves no start tag
            // behind without its end.
            if (!GetShader(layout_, id, &s)) continue;
            XmlElementWriter shader(out_, u"Shader", u"Version", u"4");
            Uint(u"cReference", s.cReference);
            Uint(u"textureRef", s.textureRef);
            Uint(u"colorOption", s.colorOption);
            Bool(u"shaderOn", s.shaderOn);
            RealElement(u"glintSize", s.glintSize);
            RealElement(u"glintOffset", s.glintOffset);
            RealElement(u"rampPosTop", s.rampPosTop);
            RealElement(u"rampPosBottom", s.rampPosBottom);
            RealElement(u"rampAngle", s.rampAngle);
            RealElement(u"bevelBalance", s.bevelBalance);
            Uint(u"rampCycle", s.rampCycle);
            Uint(u"classicStyle", s.classicStyle);
            Uint(u"rampType", s.rampType);
            // The colours are told apart by the index attribute, 0 to 4, so the record must hold
            // at least five.
            for (int32_t i = 0; i < 5; ++i) {
                XmlElementWriter color(out_, u"ColorSpec", u"index", Signed(i));
                Uint(u"red", s.colors[i].red);
                Uint(u"green", s.colors[i].green);
                Uint(u"blue", s.colors[i].blue);
                Uint(u"xpar", s.colors[i].xpar);
                color.End();
            }
            RealElement(u"glintAngle", s.glintAngle);
            RealElement(u"bevelSize", s.bevelSize);
            Uint(u"bevelDirection", s.bevelDirection);
            Bool(u"bevelPipe", s.bevelPipe);
            RealElement(u"bevelAngle", s.bevelAngle);
            RealElement(u"bevelShape", s.bevelShape);
            RealElement(u"bevelShining", s.bevelShining);
            Bool(u"bevelLight", s.bevelLight);
            Bool(u"bevelMerge", s.bevelMerge);
            Bool(u"sheenOn", s.sheenOn);
            shader.End();
        }
        element.End();
    }

    void WriteTextures(const std::vector<uint32_t>& ids) {
        XmlElementWriter element(out_, u"Textures", true);
        for (uint32_t id : ids) {
            // A new zeroed record per texture, with the version set before the query; a field the
            // query does not fill is written as 0 or "false".
            TextureData t{};
            t.version = 7;
            if (!GetTexture(layout_, id, &t)) continue;
            XmlElementWriter texture(out_, u"Texture", u"Version", u"7");
            Uint(u"textureRef", t.textureRef);
            Uint(u"textureNameRef", t.textureNameRef);
            Uint16(u"compositeRule", t.compositeRule);
            Bool(u"invertComposite", t.invertComposite);
            Bool(u"autoReflect", t.autoReflect);
            Bool(u"autoRotate", t.autoRotate);
            Uint16(u"scaleXRule", t.scaleXRule);
            RealElement(u"scaleX", t.scaleX);
            Uint16(u"scaleYRule", t.scaleYRule);
            RealElement(u"scaleY", t.scaleY);
            Bool(u"tileX", t.tileX);
            Bool(u"tileY", t.tileY);
            Uint16(u"alignXRule", t.alignXRule);
            Uint16(u"alignXSubRule", t.alignXSubRule);
            Int(u"textureXDelta", t.textureXDelta);
            Uint16(u"alignYRule", t.alignYRule);
            Uint16(u"alignYSubRule", t.alignYSubRule);
            Int(u"textureYDelta", t.textureYDelta);
            RealElement(u"textureMix", t.textureMix);
            RealElement(u"alphaScale", t.alphaScale);
            RealElement(u"textureAlphavsKey", t.textureAlphavsKey);
            RealElement(u"rampAlphavsKey", t.rampAlphavsKey);
            Bool(u"classicTint", t.classicTint);
            Bool(u"textureOn", t.textureOn);
            RealElement(u"pixelAspect", t.pixelAspect);
            texture.End();
        }
        element.End();
    }

    void WriteLogos() {
        const std::vector<uint32_t> ids = Ids(NextLogo);
        // Opened before any logo has been read, so the section is there even if the list is empty
        // or every query fails.
        XmlElementWriter element(out_, u"Logos", true);
        for (uint32_t id : ids) {
            LogoData logo{};
            logo.version = 2;
            if (!GetLogo(layout_, id, &logo)) continue;
            XmlElementWriter entry(out_, u"Logo", u"Version", u"2");
            Uint(u"logoReference", logo.logoReference);
            Uint(u"fileReference", logo.fileReference);
            Bool(u"useTexture", logo.useTexture);
            RealElement(u"alphaScale", logo.alphaScale);
            RealElement(u"mixToShader", logo.mixToShader);
            RealElement(u"pixelAspect", logo.pixelAspect);
            entry.End();
        }
        element.End();
    }

    void WriteLayers() {
        XmlElementWriter element(out_, u"Layers", true);
        // An entry is written for each layer, even one without a draw list, text or groups.
        // Nothing in the Layer element gives its number, so its position is all that identifies
        // it; leaving out an empty layer would shift those after it.
        for (uint32_t layer = 0; layer < GetLayerCount(layout_); ++layer) {
            XmlElementWriter entry(out_, u"Layer", true);
            if (Page* page = GetLayerDrawList(layout_, layer)) WriteDrawPage(page);
            WriteTextPage(layer);
            WriteMergeGroups(layer);
            entry.End();
        }
        element.End();
    }

    void WriteDrawPage(Page* page) {
        XmlElementWriter element(out_, u"DrawPage", true);
        DrawObjectCursor cursor;
        // On success the cursor already stands on the first object, hence the loop that writes
        // before it advances; a for loop that advanced first would miss that object. An empty page
        // leaves an empty DrawPage.
        if (BeginDrawList(page, cursor)) {
            do {
                WriteDrawObject(uint16_t(CurrentDrawId(cursor)));
            } while (NextDraw(cursor));
        }
        element.End();
    }

    // Gives the coordinates as attributes, as in "<cp x=... y=... />"; WritePoint gives them as
    // child elements. The two forms are not interchangeable in the file. Each number is appended
    // before the next one is formatted.
    void WritePointElement(const char16_t* name, const Point2& point) {
        XmlElementWriter element(out_, name, false);
        element.AddAttribute(u"x", Real(point.x));
        element.AddAttribute(u"y", Real(point.y));
        out_.append(u" />");
    }

    // The two handles have the same type, so swapping forward and backward in a call would compile
    // and silently change the shape of the curve.
    void WriteControlPoint(const Point2& cp, const Point2& forward, const Point2& backward,
                           int32_t continuity) {
        XmlElementWriter element(out_, u"ControlPoint", true);
        WritePointElement(u"cp", cp);
        WritePointElement(u"forward", forward);
        WritePointElement(u"backward", backward);
        Int(u"continuity", continuity);
        element.End();
    }

    void WriteDrawObject(uint16_t id) {
        XmlElementWriter element(out_, u"DrawObject", u"objectID", Unsigned(id));
        uint32_t style = 0;
        // Without a style nothing else is asked about the object: its element then holds only the
        // objectID.
        if (GetGraphicStyle(layout_, id, &style)) {
            WriteBaseId(id, style);
            GraphicPrimitiveData primitive{12, 1, 0};
            if (GetGraphicPrimitive(layout_, id, &primitive)) {
                WriteGraphicSpec(primitive.primitive);
                // Primitive 12 is the one that gets a LogoFile after its GraphicSpec, naming the
                // logo the model gives for the object.
                if (primitive.primitive == 12) WriteLogoFile(GetGraphicLogo(layout_, id));
            }
            GraphicGeometryData geometry{};
            geometry.version = 3;
            if (GetGraphicGeometry(layout_, id, &geometry)) WriteGraphicGeometry(geometry);
            LineParametersData line{};
            line.version = 2;
            // The join written when the query succeeds but leaves the field alone.
            line.JoinType = 1;
            if (GetLineParameters(layout_, id, &line)) WriteLineParameters(line);
            const uint32_t count = GetControlPointCount(layout_, id);
            // An object without control points gets no PolyPoints element; a single point that
            // cannot be read is passed over and the others are kept.
            if (count > 0) {
                XmlElementWriter points(out_, u"PolyPoints", true);
                for (uint32_t i = 0; i < count; ++i) {
                    ControlPointData point{};
                    point.version = 1;
                    if (GetControlPoint(layout_, id, i, &point))
                        WriteControlPoint(point.cp, point.forward, point.backward, point.continuity);
                }
                points.End();
            }
        }
        element.End();
    }

    void WriteBaseId(uint16_t id, uint32_t style) {
        XmlElementWriter base(out_, u"BaseID", true);
        Uint16(u"ID", id);
        Uint(u"styleRef", style);
        base.End();
    }

    void WriteGraphicSpec(uint32_t primitive) {
        XmlElementWriter graphic(out_, u"GraphicSpec", u"Version", u"1");
        Uint(u"gPrimitive", primitive);
        graphic.End();
    }

    void WriteLogoFile(uint32_t logo) {
        XmlElementWriter element(out_, u"LogoFile", true);
        Uint(u"reference", logo);
        element.End();
    }

    // End caps and joins are numbers here, while GraphicObjectDefaults writes the same kinds of
    // value as words: a join of 1 is "1" here and "round" there.
    void WriteLineParameters(const LineParametersData& line) {
        XmlElementWriter parameters(out_, u"LineParameters", false);
        parameters.AddAttribute(u"EndCaps", Signed(line.EndCaps));
        parameters.AddAttribute(u"JoinType", Signed(line.JoinType));
        parameters.AddAttribute(u"LineWidth", Real(line.LineWidth));
        parameters.AddAttribute(u"MiterLimit", Real(line.MiterLimit));
        parameters.AddAttribute(u"windBeziers", line.windBeziers != 0 ? u"true" : u"false");
        out_.append(u" />");
    }

    void WriteFillets(const double* values) {
        // One attribute name for each of the eight fillets, so the array passed in must have eight
        // values.
        static constexpr std::array<const char16_t*, 8> kFillets{
            u"fillet0", u"fillet1", u"fillet2", u"fillet3", u"fillet4", u"fillet5", u"fillet6", u"fillet7"};
        XmlElementWriter fillets(out_, u"Fillets", false);
        for (size_t i = 0; i < 8; ++i) fillets.AddAttribute(kFillets[i], Real(values[i]));
        out_.append(u" />");
    }

    void WriteSkew(double horizontal, double vertical) {
        XmlElementWriter skew(out_, u"Skew", true);
        RealElement(u"horizontal", horizontal);
        RealElement(u"vertical", vertical);
        skew.End();
    }

    void WriteGraphicGeometry(const GraphicGeometryData& g) {
        XmlElementWriter element(out_, u"GraphicGeometry", u"Version", u"3");
        RealElement(u"gRotate", g.gRotate);
        WriteFillets(g.fillets);
        WriteSkew(g.horizontal, g.vertical);
        Uint(u"gAttribute", g.gAttribute);
        RealElement(u"gCrsrX", g.gCrsrX);
        RealElement(u"gCrsrY", g.gCrsrY);
        RealElement(u"gSizeX", g.gSizeX);
        RealElement(u"gSizeY", g.gSizeY);
        element.End();
    }

    void WriteTextPage(uint32_t layer) {
        XmlElementWriter element(out_, u"TextPage", true);
        LayerChainCursor chains;
        if (BeginLayerChains(layout_, layer, chains)) {
            // A chain key of 0 ends the list. The key is fetched in the condition, after each
            // advance, so the body only sees a valid one; the loop over the chain's lines works
            // the same way with ids.
            for (int32_t key; (key = CurrentChainKey(chains)) != 0; NextChain(chains)) {
                XmlElementWriter chain(out_, u"TextChain", true);
                WriteChainProperty(key);
                WriteChainTabs(key);
                ChainObjectCursor lines;
                if (BeginChainObjects(layout_, key, lines)) {
                    for (uint32_t id; (id = ChainObjectsCurrent(lines)) != 0; ChainObjectsNext(lines))
                        WriteTextLine(uint16_t(id));
                }
                chain.End();
            }
        }
        element.End();
    }

    void WritePoint(const char16_t* name, const double* xy) {
        XmlElementWriter element(out_, name, true);
        RealElement(u"x", xy[0]);
        RealElement(u"y", xy[1]);
        element.End();
    }

    void WriteChainProperty(int32_t key) {
        ChainProperty p{};
        p.version = 8;
        // Presets for fields the query leaves unset: tab mode 1, written as "Word", with a spacing
        // of 100 and type 0, written as "left".
        p.tabModeStyle = 1;
        p.implicitTabSpacing = 100.0;
        p.implicitTabType = 0;
        // Only the low byte of the answer tells success: 0x0100 counts as failure, 0x0101 as
        // success. On failure the ChainProperty element is missing, but the chain's tabs and lines
        // are still written by the caller.
        if ((GetChainProperties(layout_, key, &p) & 0xFF) == 0) return;
        XmlElementWriter element(out_, u"ChainProperty", true);
        Bool(u"wordWrap", p.wordWrap);
        WritePoint(u"Position", p.Position);
        WritePoint(u"Size", p.Size);
        RealElement(u"leading", p.leading);
        Bool(u"lockedLinesX", p.lockedLinesX);
        Bool(u"lockedLinesY", p.lockedLinesY);
        Bool(u"boxCanGrow", p.boxCanGrow);
        Enum(u"tabModeStyle", kTabMode, p.tabModeStyle);
        RealElement(u"implicitTabSpacing", p.implicitTabSpacing);
        Enum(u"implicitTabType", kTabType, p.implicitTabType);
        element.End();
    }

    void WriteChainTabs(int32_t key) {
        XmlElementWriter element(out_, u"ChainTabs", true);
        WriteTabList(key);
        element.End();
    }

    void WriteTabList(int32_t key) {
        XmlElementWriter list(out_, u"TabList", true);
        uint32_t count = 0;
        // Without tabs the TabList stays empty; calling WriteTabStops with a count of 0 would add
        // an empty tabPos and an empty tabJust.
        if (GetChainTabCount(layout_, key, &count) && count > 0) {
            // The callback is used only during this call, so capturing this and the key is enough;
            // a false answer makes WriteTabStops pass over that stop.
            WriteTabStops(out_, count, [this, key](uint32_t index, uint8_t* record) {
                return GetChainTab(layout_, key, index, record) != 0;
            });
        }
        list.End();
    }

    void WriteTextLine(uint16_t id) {
        // Two attributes are needed, so the start tag is opened without closing it and the ">"
        // follows by hand once both are in.
        XmlElementWriter element(out_, u"TextLine", false);
        element.AddAttribute(u"Version", u"2");
        element.AddAttribute(u"objectID", Unsigned(id));
        out_.push_back(u'>');
        BasePropertiesData base{};
        base.version = 5;
        // The base properties are written whether or not the query succeeds, as zeros if it filled
        // nothing; the spline, enclosing type, alignment and tag below appear only when their
        // query succeeds.
        static_cast<void>(GetBaseProperties(layout_, id, &base));
        WriteBaseProperties(base);
        SplineDataRecord spline{};
        spline.version = 2;
        if (GetSplineData(layout_, id, &spline)) WriteSplineData(spline);
        uint32_t enclosing = 0;
        if (GetEnclosingObjectType(layout_, id, &enclosing)) WriteEnclosingObjectType(enclosing);
        int32_t alignment = 0;
        if (GetLineAlignment(layout_, id, &alignment)) Enum(u"Alignment", kLineAlign, alignment);
        LayoutTagData tag{};
        tag.version = 1;
        if (GetLayoutTag(layout_, id, &tag)) {
            XmlElementWriter entry(out_, u"LayoutTag", u"Version", u"1");
            // Narrowed and then written with its sign, so a stored 255 appears as -1; the code in
            // the next element is treated the same way in 16 bits, 65493 appearing as -43.
            Int8(u"seClass", int8_t(tag.seClass));
            Int16(u"seCode", int16_t(tag.seCode));
            Text(u"fileString", tag.fileString);
            entry.End();
        }
        // Called without a buffer the query gives the number of units, which sizes the buffer in
        // WriteLineContent. A line of length 0 gets no text, logo items or runs, though its name
        // is still written.
        const uint32_t count = GetLineText(layout_, id, nullptr, 0);
        if (count > 0) WriteLineContent(count, id);
        WriteTagName(id);
        element.End();
    }

    void WriteBaseProperties(const BasePropertiesData& base) {
        XmlElementWriter properties(out_, u"BaseProperties", u"Version", u"5");
        RealElement(u"txBase", base.txBase);
        RealElement(u"XPos", base.XPos);
        RealElement(u"angle", base.angle);
        Bool(u"verticalText", base.verticalText);
        RealElement(u"objectLeading", base.objectLeading);
        properties.End();
    }

    void WriteSplineData(const SplineDataRecord& spline) {
        XmlElementWriter data(out_, u"SplineData", u"Version", u"2");
        RealElement(u"offset", spline.offset);
        RealElement(u"crsrX", spline.crsrX);
        RealElement(u"crsrY", spline.crsrY);
        RealElement(u"sizeX", spline.sizeX);
        RealElement(u"sizeY", spline.sizeY);
        XmlElementWriter points(out_, u"PolyPoints", true);
        // The model's outgoing handle becomes "forward" and the incoming one "backward", so the
        // arguments are not in the order point, in, out.
        for (const ControlPoint& point : spline.points)
            WriteControlPoint(point.point, point.out, point.in, int32_t(point.kind));
        points.End();
        data.End();
    }

    void WriteEnclosingObjectType(uint32_t enclosing) { Enum(u"EnclosingObjectType", kEnclosing, enclosing); }

    void WriteLineContent(uint32_t count, uint16_t id) {
        std::vector<char16_t> text(count);
        // The text is written only if the second call delivers exactly as many units as were
        // announced; otherwise TRString is left out, while the logo items and runs are still
        // written.
        if (GetLineText(layout_, id, text.data(), count) == count) {
            XmlElementWriter line(out_, u"TRString", false);
            if (HasLineMarker(layout_, id)) line.AddAttribute(u"TXMarker", u"Booyah");
            out_.push_back(u'>');
            // The count is passed as the limit because the buffer has no room beyond the text for
            // a terminating 0.
            line.WriteText(text.data(), count);
            line.End();
        }
        TE_RECORD* record = LookupTextObject(*layout_, id);
        // An object that cannot be found gives an empty list, so neither this section nor the one
        // for the runs is written for it.
        const std::vector<LogoItem> pairs = record ? CollectLogoItems(*record) : std::vector<LogoItem>{};
        if (!pairs.empty()) {
            XmlElementWriter items(out_, u"LogoItems", true);
            for (const LogoItem& pair : pairs) {
                XmlElementWriter entry(out_, u"LogoPair", true);
                Uint(u"index", pair.index);
                Uint(u"logoReference", pair.logoReference);
                entry.End();
            }
            items.End();
        }
        const std::vector<CharacterAttributes> runs =
            record ? CollectCharacterRuns(*record) : std::vector<CharacterAttributes>{};
        if (!runs.empty()) {
            XmlElementWriter list(out_, u"RunLengthEncodedCharacterAttributes", true);
            // Each entry stands for run.count characters with the same attributes, in text order
            // as collected; the numbers are formatted and appended one at a time through the
            // shared scratch text.
            for (const CharacterAttributes& run : runs) {
                XmlElementWriter entry(out_, u"CharacterAttributes", false);
                entry.AddAttribute(u"RunCount", Unsigned(run.count));
                entry.AddAttribute(u"StyleRef", Unsigned(run.StyleRef));
                entry.AddAttribute(u"TextRef", Unsigned(run.TextRef));
                entry.AddAttribute(u"TXKerning", Real(run.TXKerning));
                entry.AddAttribute(u"TXPostKerning", Real(run.TXPostKerning));
                entry.AddAttribute(u"BaselineShifting", Real(run.BaselineShifting));
                out_.append(u" />");
            }
            list.End();
        }
    }

    void WriteTagName(uint16_t id) {
        ObjectNameData name{2, 0, nullptr};
        static_cast<void>(GetObjectName(layout_, id, &name));
        // Decided from the record alone, since the query's result is ignored: with neither an id
        // nor a name there is no tagName element.
        if (name.anonymousID == 0 && name.name == nullptr) return;
        XmlElementWriter element(out_, u"tagName", true);
        // An anonymous id takes precedence; a name is written only when that id is 0.
        if (name.anonymousID != 0)
            Uint(u"anonymousID", name.anonymousID);
        else
            Text(u"name", name.name);
        element.End();
    }

    void WriteMergeGroups(uint32_t layer) {
        XmlElementWriter element(out_, u"MergeGroups", true);
        for (uint32_t n = 0; n < GetGroupCount(layout_, layer); ++n) {
            const uint32_t members = GetGroupMemberCount(layout_, layer, n);
            // A group without members is dropped completely, before its start tag is written.
            if (members == 0) continue;
            // The loop counter is only the group's place in the layer; the file gets the id the
            // model gives for that place, which need not be the same number.
            XmlElementWriter group(out_, u"Group", u"groupID", Unsigned(GetGroupId(layout_, layer, n)));
            // The last value is the opacity, preset to 1.0 for a query that succeeds without
            // setting it. When the query fails, both property elements are left out and the
            // members still follow.
            GroupPropertiesData properties{2, 0, 1.0};
            if (GetGroupPropertiesAt(layout_, layer, n, &properties)) {
                Bool(u"punchThru", properties.punchThru);
                RealElement(u"opacity", properties.opacity);
            }
            for (uint32_t m = 0; m < members; ++m)
                WriteElement(out_, u"ObjectID", nullptr, u"value",
                             Unsigned(uint16_t(GetGroupMember(layout_, layer, n, m))));
            group.End();
        }
        element.End();
    }

    void WriteFileReferences() {
        XmlElementWriter element(out_, u"VLS", true);
        // Walks the references with a cursor, so an entry that is skipped still has to advance it;
        // the step in the loop header sees to that for both continue statements.
        for (FileReferenceCursor cursor = BeginFileReferences(*layout_); !cursor.atEnd;
             NextFileReference(cursor)) {
            // The key packs two numbers, the kind in its low half and the reference's number in
            // the upper half: 0x00030001 is number 3, kind 1. Entries with a kind above 2 are not
            // written.
            const uint8_t kind = uint8_t(cursor.key & 0xFFFF);
            if (kind > 2) continue;
            FileReferenceData record{};
            record.version = 1;
            if (!GetFileReference(layout_, cursor.key >> 16, kind, &record)) continue;
            // A path the record cannot hold whole is written as empty text.
            char16_t path[kFileReferenceUnits] = {};
            static_cast<void>(GetFileReferencePath(cursor, path, kFileReferenceUnits));
            XmlElementWriter reference(out_, u"FileReference", u"Version", u"1");
            Text(u"fileString", path);
            Int8(u"seClass", int8_t(record.seClass));
            Int16(u"seCode", int16_t(record.seCode));
            reference.End();
        }
        element.End();
    }

    LayoutRecord* layout_;
    std::u16string& out_;
    std::u16string number_;
};

} // namespace

std::u16string WriteLayoutText(LayoutRecord* layout) {
    std::u16string text;
    // The one case that gives an empty text; any layout yields at least the root element.
    // WriteLayoutXmlToBlock relies on this to recognise a null layout.
    if (!layout) return text;
    // Room for 1048576 units, which is 2 MiB, so that the many small appends do not keep moving
    // the text. A larger layout still grows the string.
    text.reserve(kReservedUnits);
    Writer(layout, text).WriteLayoutsRoot();
    return text;
}

// Changes the text it is given: blanks are added up to a multiple of 4 units, so 10 units become
// 12 and the size is 24 bytes. White space after the root element is legal in XML. Returns the
// number of bytes written, or 0 on failure, in which case *outBlock is not set.
uint32_t EmitToDataBlock(std::u16string& text, Lumaret::DataBlock** outBlock,
                         Lumaret::DataBlock* existingBlock) {
    while (text.size() % 4 != 0) text.push_back(u' ');
    // At most 2147483647 units pass, which is 4294967294 bytes, so the doubling below cannot
    // overflow 32 bits.
    if (text.size() > UINT32_MAX / 2) return 0;
    const uint32_t size = uint32_t(text.size() * 2);
    // The units in little-endian order: as they lie in memory on a little-endian host, else swapped.
    if constexpr (std::endian::native != std::endian::little)
        for (char16_t& unit : text) unit = char16_t(unit << 8 | unit >> 8);
    // The caller's block is used only if the whole text fits; one that is too small is left alone
    // and a new block takes its place. A reused block can be larger than the text, so its own size
    // does not tell where the text ends; the returned count does.
    const bool reuse = existingBlock != nullptr && existingBlock->GetSize() >= size;
    Lumaret::DataBlock* target = reuse ? existingBlock : new (std::nothrow) HeapDataBlock(size);
    if (target == nullptr) return 0;
    // A short write counts as failure. Only a block created here is released; the caller's remains
    // the caller's, though part of it may have been overwritten.
    if (target->Write(text.data(), size) < size) {
        if (!reuse) target->Release();
        return 0;
    }
    // A new block passes to the caller, who then has to release it. An existing block is handed
    // back as the same pointer with no reference added here, so a caller has to compare the two
    // pointers to know which it received. Without outBlock a new block would be out of reach, so
    // it is released at once and only the size is reported.
    if (outBlock != nullptr)
        *outBlock = target;
    else if (!reuse)
        target->Release();
    return size;
}

// The unnamed third parameter is accepted but has no effect. Returns the bytes written, and 0 for
// a null layout, a text above the limit or a block that could not be made or filled; these cases
// look alike to the caller.
uint32_t WriteLayoutXmlToBlock(LayoutRecord* layout, Lumaret::DataBlock** outBlock, uint32_t,
                               Lumaret::DataBlock* existingBlock) {
    std::u16string text = WriteLayoutText(layout);
    if (text.empty()) return 0;
    // What the reader would refuse is not written: the caller learns of it (0, and why in the debug
    // log) now rather than when the file does not load.
    if (uint64_t(text.size()) * 2 > kLargestLayoutFileBytes) {
        win32::OutputDebugStringA(("Layout XML not written: " + std::to_string(uint64_t(text.size()) * 2) +
                                   " bytes, more than the " + std::to_string(kLargestLayoutFileBytes) +
                                   " a layout file may have\n")
                                      .c_str());
        return 0;
    }
    return EmitToDataBlock(text, outBlock, existingBlock);
}

} // namespace restrel::xml
