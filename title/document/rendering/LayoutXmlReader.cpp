// The reader's frame (parse, hooks, root, passes), its reading rules and id resolution, the layout-wide
// sections, the resources and the layers with their objects. Every walk over the tree is a loop over a
// parent's children; nothing recurses.
#include "title/document/rendering/LayoutXmlReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/win32/DebuggerOutput.h"
#include "outside/xerces-dom1/Dom1.h"
#include "title/document/model/Bytes.h"
#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChainProperties.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/ControlPointEdits.h"
#include "title/document/model/DrawAttributes.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/Groups.h"
#include "title/document/model/LayoutAccess.h"
#include "title/document/model/LayoutBuilding.h"
#include "title/document/model/LayoutFrame.h"
#include "title/document/model/LayoutQueries.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/References.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextEditing.h"
#include "title/document/model/TextOrientation.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/LayoutXmlWords.h"
#include "title/framework/Conversions.h"

namespace restrel::xml {

namespace reading {

// Compares with the six characters directly instead of calling isspace: the answer does not depend
// on the locale, and a negative char, such as a byte of a UTF-8 sequence, is simply no space and
// needs no cast.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace reading

using reading::IsDigit;
using reading::IsSpace;

// The test is for the exact word "false": an empty text, "0" or "False" reads as true. An element
// that is present but empty therefore switches its flag on, and callers for whom a missing text
// means off have to test for it first.
bool ReadFlag(const std::string& text) {
    return text != "false";
}

namespace {

// A decimal number after leading white space and an optional sign: the sign and the magnitude, which
// stops growing at 2^32, past every 32-bit value, so that a number of any length saturates instead of
// wrapping.
struct Decimal {
    bool negative = false;
    uint64_t magnitude = 0;
};

// The scan stops at the first character that is no digit and reports no error: "12px" gives 12,
// and an empty text or "abc" gives 0. Callers that must tell "no number" from 0 need another way
// to see it.
Decimal ReadDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    Decimal d;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
    constexpr uint64_t kBeyond = uint64_t(1) << 32;
    // The cap is applied at each digit, so the next step works on at most 2^32 * 10 + 9, far
    // inside 64 bits. "99999999999" stops at 4294967296, a value that both callers below recognise
    // as too large.
    for (; i < text.size() && IsDigit(text[i]); ++i)
        d.magnitude = std::min<uint64_t>(d.magnitude * 10u + uint64_t(text[i] - '0'), kBeyond);
    return d;
}

} // namespace

int32_t ReadInteger(const std::string& text) {
    // Within -2^31 .. 2^32 - 1 the value modulo 2^32 (so "4294967295", the writer's form of -1 in
    // unsigned fields, reads as -1); beyond, saturated at the signed field's own ends.
    const Decimal d = ReadDecimal(text);
    // The lowest value is answered by name because its magnitude, 2147483648, does not fit an
    // int32_t and could not be negated there. "-5" takes the other branch and gives -5.
    if (d.negative)
        return d.magnitude >= uint64_t(1) << 31 ? std::numeric_limits<int32_t>::min() : -int32_t(d.magnitude);
    // The cap of ReadDecimal lies one above the largest 32-bit value, so this test catches a
    // number of any length: "5000000000" gives 2147483647, while "3000000000" still fits 32 bits
    // and goes on to the line below as -1294967296.
    if (d.magnitude > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<int32_t>::max();
    return int32_t(uint32_t(d.magnitude));
}

uint32_t ReadUnsigned(const std::string& text) {
    // Saturated at 2^32 - 1; a minus sign gives the two's complement of a value of 32 bits ("-1" is
    // 4294967295, the model's -1), and a negative number beyond 32 bits the field's own low end, 0.
    const Decimal d = ReadDecimal(text);
    // Subtracting from an unsigned zero is defined to wrap, so no signed overflow can arise: "-1"
    // gives 4294967295 and "-4294967295" gives 1.
    if (d.negative)
        return d.magnitude > std::numeric_limits<uint32_t>::max() ? 0u : 0u - uint32_t(d.magnitude);
    return uint32_t(std::min<uint64_t>(d.magnitude, std::numeric_limits<uint32_t>::max()));
}

// Finds the extent of the number by hand and lets from_chars convert just that stretch, so the
// result does not depend on the locale. Words such as "inf" or "nan" have no digits and read as 0,
// and "0x10" reads as 0 with the end at the x. The end pointer lets callers walk through a list of
// numbers or see that there was none.
double ReadReal(const char* text, const char** end) {
    const char* p = text;
    while (IsSpace(*p)) ++p;
    bool negative = false;
    // The sign is taken off here because from_chars accepts no leading plus. It is put back on the
    // finished value, so the range handling further down deals with magnitudes alone.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* start = p;
    // Digits on both sides of the point are counted together, so "5.", ".5" and "0.5" are numbers,
    // while a lone "." or "-" is not.
    size_t digits = 0;
    while (IsDigit(*p)) ++p, ++digits;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) ++p, ++digits;
    }
    if (digits == 0) {
        // The end goes back to the very start of the text, before the white space and sign already
        // passed. Fillets and TabBody compare it with their start pointer to see that no number
        // was there.
        if (end) *end = text;
        return 0.0;
    }
    // The exponent is taken only when a digit follows it. In "2em" the number ends before the e
    // and the value is 2; moving p at once would hand from_chars a stretch it does not fully use
    // and report a wrong end.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q)) ++q;
            p = q;
        }
    }
    // On a range error from_chars leaves the value as it was, so the block below has to work out
    // which way the number left the range.
    double value = 0.0;
    const auto result = std::from_chars(start, p, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: as the C library rounds, to infinity or to zero.
        const char* e = std::find_if(start, p, [](char c) { return c == 'e' || c == 'E'; });
        long exponent = 0;
        // from_chars takes a minus but no plus, so a plus after the e is stepped over; the
        // comparison adds 1 exactly when there is one.
        if (e != p) std::from_chars(e + 1 + (e[1] == '+'), p, exponent);
        const char* first = std::find_if(start, e, [](char c) { return c != '0' && c != '.'; });
        const char* point = std::find(start, e, '.');
        // The position of the first significant digit relative to the point, added to the
        // exponent, shows whether the number is huge or tiny. "1e400" has a lead of 1 and gives
        // 401, so infinity; "0.001e-400" has a lead of -3 and gives -403, so zero. Without a
        // point, find returns e, which stands for a point after the last digit.
        const long lead = first < point ? long(point - first) : -long(first - point);
        value = exponent + lead > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (end) *end = p;
    return negative ? -value : value;
}

namespace reading {

// The word's position in the table; -1 when it is not there.
int32_t WordIndex(const std::u16string& word, const char16_t* const* table, size_t count) {
    // The comparison is exact, case included. The position found is itself the value that goes
    // into the records, so the order of the words in a table matters as much as their spelling.
    for (size_t i = 0; i < count; ++i)
        if (word == table[i]) return int32_t(i);
    return -1;
}

} // namespace reading

// An unknown or empty word becomes the table's first entry, as 0 stands for both. Where an empty
// element must leave a default alone, the caller tests the text before calling; TabList calls
// WordIndex instead because it needs to see the difference.
int32_t ReadWord(const std::u16string& word, const char16_t* const* table, size_t count) {
    return std::max(0, reading::WordIndex(word, table, count));
}

namespace reading {

using dom1::DOM_Element;
using dom1::DOM_Node;

// What ends a read that cannot go on: its text says why, for the debug log.
class LayoutReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest number still taken, so fragments 0 to 4096 are stored; FragmentList tests with
// "greater than".
constexpr uint32_t kLastFragmentNumber = 4096;
// Text of a tabPos or tabJust beyond this many code units is not looked at; Narrow cuts it before
// the words are separated.
constexpr size_t kTabTextUnits = 768;
constexpr size_t kMixTextBytes = 256;

// The type is tested before the name because an indented file has white-space text nodes between
// its elements, and because the node name of a processing instruction is its target, which could
// equal an element name.
bool Named(const DOM_Node& node, const char* name) {
    return node.getNodeType() == DOM_Node::ELEMENT_NODE && node.getNodeName().equals(name);
}

// The children of a node in document order.
class Children {
public:
    // A parent without children gives a null first child, which equals the end iterator, so the
    // loop body does not run. The same comparison ends a longer walk, when the last child has no
    // next sibling.
    explicit Children(const DOM_Node& parent) : first_(parent.getFirstChild()) {}
    class Iterator {
    public:
        explicit Iterator(DOM_Node node) : node_(std::move(node)) {}
        // The reference is to the iterator's own node, which the increment replaces. A loop body
        // that wants a node after its turn has to copy the DOM_Node, as Child does by returning
        // one.
        const DOM_Node& operator*() const { return node_; }
        Iterator& operator++() {
            node_ = node_.getNextSibling();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return !(node_ == other.node_); }

    private:
        DOM_Node node_;
    };
    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(DOM_Node()); }

private:
    DOM_Node first_;
};

// Looks at direct children alone and answers the first match, so a repeated element is ignored by
// callers of this function, whereas the loops over Children see each repetition. Without a match
// the result is a null node, which callers test before going on.
DOM_Node Child(const DOM_Node& parent, const char* name) {
    for (const DOM_Node& child : Children(parent))
        if (Named(child, name)) return child;
    return {};
}

// An element's text: the value of its first child node.
std::u16string Value16(const DOM_Node& element) {
    // Just the first child node is read. An empty element has none and gives an empty string, and
    // text that follows a comment or a nested element within the same element is not seen.
    const DOM_Node first = element.getFirstChild();
    return first.isNull() ? std::u16string() : first.getNodeValue().units();
}
std::string Value8(const DOM_Node& element) {
    const DOM_Node first = element.getFirstChild();
    return first.isNull() ? std::string() : first.getNodeValue().transcode();
}
// ASCII of up to limit units of the element's text; any other unit stands as '#', never within a number.
std::string Narrow(const DOM_Node& element, size_t limit) {
    const std::u16string text = Value16(element);
    std::string out;
    out.reserve(std::min(text.size(), limit));
    // Cutting a unit down to its low byte instead would turn U+0135 into the digit 5. The '#' is
    // neither digit nor white space, so a number being scanned ends there.
    for (size_t i = 0; i < text.size() && i < limit; ++i) out.push_back(text[i] < 0x80 ? char(text[i]) : '#');
    return out;
}
// A missing attribute and an empty one both come back as an empty string, as DOM's getAttribute
// defines it. Where the difference matters, as for objectID, the callers ask hasAttribute first.
std::string Attribute(const DOM_Node& element, const char* name) {
    return element.toElement().getAttribute(name).transcode();
}

template <size_t N> int32_t WordOf(const DOM_Node& element, const std::array<const char16_t*, N>& table) {
    return ReadWord(Value16(element), table.data(), N);
}

// The temporary string lives until the end of the full expression, so the pointer stays valid
// throughout the call. An element without a number gives 0.0.
double Real(const DOM_Node& element) {
    return ReadReal(Value8(element).c_str());
}
double RealAttribute(const DOM_Node& element, const char* name) {
    return ReadReal(Attribute(element, name).c_str());
}

// Copies up to units - 1 code units of text into a zeroed field.
void CopyText(const std::u16string& text, char16_t* field, size_t units) {
    // The field must have room for at least one unit, since units - 1 would wrap around at zero.
    // The last unit is kept for the terminator written below.
    const size_t n = std::min(text.size(), units - 1);
    std::copy_n(text.data(), n, field);
    field[n] = 0;
}
// The same for a field inside a byte record: each unit is stored low byte first, and units counts
// 16-bit units, so the field spans twice as many bytes. No terminator is written here; the field
// has to be zero beforehand.
void CopyText(const std::u16string& text, uint8_t* field, size_t units) {
    const size_t n = std::min(text.size(), units - 1);
    for (size_t i = 0; i < n; ++i) {
        field[2 * i] = uint8_t(text[i]);
        field[2 * i + 1] = uint8_t(text[i] >> 8);
    }
}

// Positions and justifications come from two separate texts, tabPos and tabJust, and are paired by
// their place in the list.
struct TabSlot {
    std::vector<double> positions;
    std::vector<int32_t> justifications;
    // A surplus in either list is left out: three positions with two justifications give two
    // stops.
    size_t Stops() const { return std::min(positions.size(), justifications.size()); }
};

// The read context of one read.
struct LayoutReadContext {
    // File id to the id the object got in the layout, entered by TextObject and Graphic and looked
    // up by MergeGroups through Object. Unlike the maps below, a mention does not create anything
    // here.
    std::map<uint16_t, uint16_t> objects;
    // This map and the four after it go from the file's number to the layout's and are filled
    // through Resolve, so a resource may be mentioned before its own section is read and still
    // ends up as one record.
    std::map<uint32_t, uint32_t> styles;
    std::map<uint32_t, uint32_t> shaders;
    std::map<uint32_t, uint32_t> textures;
    std::map<uint32_t, uint32_t> logos;
    std::map<uint32_t, uint32_t> textDescriptions;
    // Key and value are both packed as a number in the upper 16 bits and the kind of file in the
    // lower ones, so a logo file and a texture file with the same number in the XML stay apart.
    std::map<uint32_t, uint32_t> fileReferences;
    int32_t horizontalTabMode = 1;
    int32_t verticalTabMode = 1;
    // Slot 0 holds the stops of direction 1, slot 1 those of the other directions. They stay in
    // force from one section or chain to the next until another list overwrites them.
    std::array<TabSlot, 2> tabSlots;
};

// Sets the layout's six hooks and its listener list aside and gives back, on every way out, the
// hooks that were set and the list.
class HookSuspension {
public:
    // Must be constructed before ClearLayout, so that neither the clearing nor the building
    // reaches a hook or a listener. The list member starts empty, and swapping it in leaves the
    // layout without listeners for the duration.
    explicit HookSuspension(LayoutRecord& layout) : layout_(layout) {
        for (int slot = 0; slot < kHookSlots; ++slot)
            saved_[size_t(slot)] = SetHook(layout_, HookSlot(slot), nullptr);
        SwapLayoutNotifyList(layout_, list_);
    }
    // A slot that had no hook is left as it is, so a hook set there during the read remains. The
    // second swap brings the old listeners back; anything registered in between ends up in the
    // member and goes with it.
    ~HookSuspension() {
        for (int slot = 0; slot < kHookSlots; ++slot)
            if (saved_[size_t(slot)] != nullptr)
                static_cast<void>(SetHook(layout_, HookSlot(slot), saved_[size_t(slot)]));
        SwapLayoutNotifyList(layout_, list_);
    }
    // A copy would run the restoration twice, and its swap would take the listeners out of the
    // layout again.
    HookSuspension(const HookSuspension&) = delete;
    HookSuspension& operator=(const HookSuspension&) = delete;

private:
    LayoutRecord& layout_;
    std::array<HookRecord*, kHookSlots> saved_{};
    std::vector<ChangeListener*> list_;
};

class Reader {
public:
    // inputBytes: the size of the file read, against which the counts of what it makes are checked.
    Reader(LayoutRecord& layout, uint64_t inputBytes) : layout_(layout), inputBytes_(inputBytes) {}

    // The sections are handled in the order of this table, not in the order of the file, so the
    // file may have them anywhere.
    void ReadLayout(const DOM_Node& layoutElement) {
        using Pass = void (Reader::*)(const DOM_Node&);
        // Several passes rely on earlier ones. FileReference just looks numbers up, so "VLS"
        // precedes "Textures" and "Logos"; the frame comes before those that take pXPIXELS or
        // pSCREENAR as a default; "Background" follows "Shaders" because it may overwrite a
        // shader's colours; "Layers" comes last, when the resources and defaults are in place.
        static constexpr std::pair<const char*, Pass> kPasses[] = {
            {"VLS", &Reader::FileReferences},
            {"LayoutEffectInfo", &Reader::EffectInfo},
            {"LayoutDimension", &Reader::Dimension},
            {"LayoutTabs", &Reader::LayoutTabs},
            {"LayoutAttributes", &Reader::Attributes},
            {"TextDescriptions", &Reader::TextDescriptions},
            {"Textures", &Reader::Textures},
            {"Shaders", &Reader::Shaders},
            {"Background", &Reader::Background},
            {"Styles", &Reader::Styles},
            {"DefaultStyle", &Reader::DefaultStyle},
            {"DefaultTextDescription", &Reader::DefaultTextDescription},
            {"GraphicObjectDefaults", &Reader::GraphicDefaults},
            {"TextChainDefaults", &Reader::ChainDefaults},
            {"Logos", &Reader::Logos},
            {"Layers", &Reader::Layers},
        };
        // The children are walked once per table entry. A section that occurs twice is therefore
        // read twice by the same pass before the next pass begins, and elements with other names
        // are passed over.
        for (const auto& [name, pass] : kPasses)
            for (const DOM_Node& section : Children(layoutElement))
                if (Named(section, name)) (this->*pass)(section);
    }

private:
    LayoutRecord* L() { return &layout_; }

    // Id resolution: created on first mention.
    template <typename Create>
    uint32_t Resolve(std::map<uint32_t, uint32_t>& map, uint32_t fileId, Create create) {
        // The result is remembered even when create gives 0, so a failed creation is not tried
        // again at the next mention and later callers get the same 0, which they test for.
        const auto found = map.find(fileId);
        if (found != map.end()) return found->second;
        const uint32_t id = create();
        map.emplace(fileId, id);
        return id;
    }
    // File id 0 gets no special treatment here, unlike in Shader: it is entered in the map and
    // leads to one style of its own.
    uint32_t Style(uint32_t fileId) {
        return Resolve(context_.styles, fileId, [&] { return CreateStyle(L(), fileId); });
    }
    uint32_t Shader(uint32_t fileId) {
        // In the file 0 stands for "no shader", so it is passed through; without this line a mere
        // reference to 0 would create a record.
        if (fileId == 0) return 0;
        return Resolve(context_.shaders, fileId, [&] { return NewShader(L(), fileId); });
    }
    uint32_t Texture(uint32_t fileId) {
        return Resolve(context_.textures, fileId, [&] { return NewTexture(L(), fileId); });
    }
    uint32_t TextDescription(uint32_t fileId) {
        return Resolve(context_.textDescriptions, fileId, [&] { return NewTextDescription(L(), fileId); });
    }
    // CreateLogo is not told the file's number, so the map entry is the one link between the two
    // numbers.
    uint32_t Logo(uint32_t fileId) {
        return Resolve(context_.logos, fileId, [&] { return CreateLogo(L()); });
    }
    uint32_t FileReference(uint32_t fileId, uint8_t kind) {
        // The shift binds tighter than the bar, so number 3 with kind 2 looks for 0x00030002, the
        // same form FileReferences stores. The upper half of the entry is the layout's number; an
        // unknown key gives 0.
        const auto found = context_.fileReferences.find(fileId << 16 | kind);
        return found == context_.fileReferences.end() ? 0 : found->second >> 16;
    }
    // Group members are looked up by the id written in the file, since an object may have got a
    // different one. 0 tells the caller that no object with that file id has been made so far.
    uint16_t Object(int32_t fileId) {
        const auto found = context_.objects.find(uint16_t(fileId));
        return found == context_.objects.end() ? 0 : found->second;
    }

    // Layout-wide sections.
    void FileReferences(const DOM_Node& section) {
        for (const DOM_Node& entry : Children(section)) {
            if (!Named(entry, "FileReference")) continue;
            FileReferenceData record{};
            record.version = 1;
            for (const DOM_Node& c : Children(entry)) {
                if (Named(c, "fileString"))
                    CopyText(Value16(c), record.fileString, kFileReferenceUnits);
                else if (Named(c, "seClass"))
                    record.seClass = uint8_t(ReadInteger(Value8(c)));
                else if (Named(c, "seCode"))
                    record.seCode = uint16_t(ReadInteger(Value8(c)));
            }
            // The kind is part of the key, so it is taken once the children are read; seClass and
            // seCode may stand in either order.
            const uint8_t kind = record.seClass;
            uint32_t id = 0;
            // Other kinds are not added to the layout. They are still entered, with number 0, and
            // so read back exactly like a reference that is not there.
            if (kind == kLogoFile || kind == kTextureFile)
                id = AddFileReference(L(), record.fileString, kind);
            // Plain assignment lets the last of several entries with the same number and kind win,
            // whereas Resolve keeps the first. Number 5 that became 9 is stored as 5 << 16 | kind
            // leading to 9 << 16 | kind.
            context_.fileReferences[uint32_t(record.seCode) << 16 | kind] = id << 16 | kind;
        }
    }

    void EffectInfo(const DOM_Node& section) {
        for (const DOM_Node& c : Children(section))
            if (Named(c, "EffectType")) SetEffectType(layout_, int16_t(ReadInteger(Value8(c))));
    }

    void Dimension(const DOM_Node& section) {
        // Starts from zeros, so a child the section lacks reaches SetLayoutDimension as 0 and does
        // not keep the layout's earlier value.
        LayoutDimensionData record{1, 0, 0, 0.0, 0};
        for (const DOM_Node& c : Children(section)) {
            if (Named(c, "pXPIXELS"))
                record.pXPIXELS = ReadUnsigned(Value8(c));
            else if (Named(c, "pYLINES"))
                record.pYLINES = ReadUnsigned(Value8(c));
            else if (Named(c, "pSCREENAR"))
                record.pSCREENAR = Real(c);
            else if (Named(c, "growthDirection"))
                record.growthDirection = WordOf(c, kGrowth);
        }
        // A refusal ends the whole read through the exception, caught in ReadLayoutXmlDocument,
        // instead of being passed over like a refused resource: later passes compute their
        // defaults from the layout's width and pixel aspect.
        if (!SetLayoutDimension(L(), &record))
            throw LayoutReadError("a frame of " + std::to_string(record.pXPIXELS) + " x " +
                                  std::to_string(record.pYLINES) + " beyond " +
                                  std::to_string(kMaxFrameSide) + " pixels a side");
    }

    // tabPos / tabJust texts: words after white space, read until one does not begin with a number.
    template <typename Read> static void Words(const std::string& text, Read read) {
        size_t i = 0;
        while (true) {
            while (i < text.size() && IsSpace(text[i])) ++i;
            if (i >= text.size()) return;
            size_t j = i;
            while (j < text.size() && !IsSpace(text[j])) ++j;
            // A refused word ends the list and is not skipped, which keeps the remaining positions
            // and justifications from sliding against each other: "10 x 30" gives the single
            // position 10.
            if (!read(text.substr(i, j - i))) return;
            i = j;
        }
    }

    // A tab list body into a slot; answers false when an empty tabJust ended it.
    void TabBody(const DOM_Node& element, TabSlot& slot) {
        // The slot is emptied first, so a list without tabPos leaves no stops rather than the
        // previous ones. Several tabPos or tabJust children of one list add to each other.
        slot.positions.clear();
        slot.justifications.clear();
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "tabPos")) {
                Words(Narrow(c, kTabTextUnits), [&](const std::string& word) {
                    const char* end = nullptr;
                    const double value = ReadReal(word.c_str(), &end);
                    // The end still at the start of the word means there was no number. A word
                    // such as "12px" is accepted with the value 12.
                    if (end == word.c_str()) return false;
                    slot.positions.push_back(value);
                    return true;
                });
            } else if (Named(c, "tabJust")) {
                const std::string text = Narrow(c, kTabTextUnits);
                // Leaves the whole body, not merely this child: children after it are not read.
                // Positions already gathered stay, but stops exist only for pairs, so positions
                // with no justification at all count as none.
                if (text.empty()) return;
                Words(text, [&](const std::string& word) {
                    int32_t value = 0;
                    if (Lumaret::Implementation::ScanInteger(word.c_str(), &value) == nullptr) return false;
                    slot.justifications.push_back(value);
                    return true;
                });
            }
        }
    }

    void TabList(const DOM_Node& list) {
        const DOM_Node direction = Child(list, "Direction");
        const std::u16string directionWord = direction.isNull() ? std::u16string() : Value16(direction);
        // A missing or empty Direction means 1, horizontal. A word the table does not have becomes
        // 0 through ReadWord; its stops go into slot 1 and neither mode below changes.
        const int32_t dir =
            directionWord.empty() ? 1 : ReadWord(directionWord, kTabDirection.data(), kTabDirection.size());
        // A missing, empty or unknown style is "Word", unlike other words.
        const DOM_Node style = Child(list, "Style");
        const int32_t found =
            style.isNull() ? -1 : WordIndex(Value16(style), kTabMode.data(), kTabMode.size());
        const int32_t mode = found < 0 ? 1 : found;
        if (dir == 1) context_.horizontalTabMode = mode;
        if (dir == 3) context_.verticalTabMode = mode;
        TabBody(list, context_.tabSlots[dir == 1 ? 0 : 1]);
    }

    std::vector<uint8_t> TabRecords(const TabSlot& slot) {
        // Sized for complete pairs alone. A slot without stops gives an empty vector, which
        // callers pass on together with a count of 0.
        std::vector<uint8_t> records(slot.Stops() * tabrecord::kSize);
        for (size_t i = 0; i < slot.Stops(); ++i)
            WriteTabRecord(records.data() + i * tabrecord::kSize,
                           TabStop{slot.justifications[i], slot.positions[i]});
        return records;
    }

    // Accepts two forms of the section: TabList children, each with its direction and style, or
    // tabPos and tabJust placed directly in the section, which are taken as horizontal with mode
    // 1.
    void LayoutTabs(const DOM_Node& section) {
        bool bodyRead = false;
        for (const DOM_Node& c : Children(section)) {
            if (Named(c, "TabList")) {
                TabList(c);
            } else if (!bodyRead && (Named(c, "tabPos") || Named(c, "tabJust"))) {
                // TabBody reads the complete section in one go, so the first bare child is enough.
                // Without the mark, the next one would clear the slot and read the same texts
                // again.
                bodyRead = true;
                context_.horizontalTabMode = context_.verticalTabMode = 1;
                TabBody(section, context_.tabSlots[0]);
            }
            // Repeated after each child, with the horizontal slot as it stands by then, and
            // written to all kChainDefaultRows rows; the state after the last child is the one
            // that remains. A section without any child leaves the rows untouched.
            const std::vector<uint8_t> records = TabRecords(context_.tabSlots[0]);
            for (uint32_t row = 0; row < kChainDefaultRows; ++row)
                static_cast<void>(SetChainDefaultsEx(L(), row, nullptr, records.data(),
                                                     uint32_t(context_.tabSlots[0].Stops())));
        }
    }

    void Area(const DOM_Node& section, const char* name, bool title) {
        const DOM_Node element = Child(section, name);
        double area[4] = {};
        // An area counts only with all four sides. The loop ends at the first one missing.
        bool whole = !element.isNull();
        static constexpr const char* kSides[4] = {"left", "top", "right", "bottom"};
        for (size_t i = 0; whole && i < 4; ++i) {
            const DOM_Node side = Child(element, kSides[i]);
            if (side.isNull())
                whole = false;
            else
                area[i] = Real(side);
        }
        // When a side or the whole element is missing, the array goes through the getter, called
        // without a layout, before it is set, so that sides already read are not used on their
        // own.
        if (!whole) (title ? GetSafeTitleArea : GetSafeActionArea)(nullptr, area);
        (title ? SetSafeTitleArea : SetSafeActionArea)(L(), area);
    }

    void Attributes(const DOM_Node& section) {
        Area(section, "SafeTitleArea", true);
        Area(section, "SafeActionArea", false);
    }

    void Background(const DOM_Node& section) {
        BackgroundData record{4, 0, 1, 1};
        for (const DOM_Node& c : Children(section)) {
            if (Named(c, "ShaderReference")) {
                record.ShaderReference = Shader(ReadUnsigned(Value8(c)));
                // A section of version 1 has its shader recoloured: colour option 4 and colours 0
                // to 3 set to 0, 0, 0, 255, the fifth slot left as it is. The shader itself
                // changes, so a style that shares it shows the change too, and the Shaders pass
                // must be over or it would write the old colours back.
                if (ReadInteger(Attribute(section, "Version")) == 1 && record.ShaderReference != 0) {
                    ShaderData shader = DefaultShaderData();
                    if (GetShader(L(), record.ShaderReference, &shader)) {
                        shader.colorOption = 4;
                        for (int i = 0; i < 4; ++i) shader.colors[i] = ColorSpecRecord{0, 0, 0, 255};
                        static_cast<void>(SetShader(L(), record.ShaderReference, &shader));
                    }
                }
            } else if (Named(c, "On")) {
                record.On = ReadFlag(Value8(c)) ? 1 : 0;
            } else if (Named(c, "paintingRange")) {
                // An empty element keeps the initial value; WordOf would turn the empty text into
                // word 0.
                if (!Value16(c).empty()) record.paintingRange = uint32_t(WordOf(c, kPaintRange));
            }
        }
        static_cast<void>(SetBackground(L(), &record));
    }

    void DefaultStyle(const DOM_Node& section) {
        for (const DOM_Node& c : Children(section))
            if (Named(c, "Reference"))
                static_cast<void>(SetDefaultStyle(L(), Style(ReadUnsigned(Value8(c)))));
    }

    void DefaultTextDescription(const DOM_Node& section) {
        for (const DOM_Node& c : Children(section))
            if (Named(c, "Reference"))
                static_cast<void>(SetDefaultTextDescription(L(), TextDescription(ReadUnsigned(Value8(c)))));
    }

    static void Fillets(const DOM_Node& element, double* fillets) {
        std::string text = Narrow(element, SIZE_MAX);
        const char* p = text.c_str();
        // Stops at the first place without a number and leaves the remaining entries as the caller
        // filled them: "5 5" changes the first two of the eight. Only white space separates
        // numbers, so "1,2" gives just the 1.
        for (int i = 0; i < 8; ++i) {
            const char* end = nullptr;
            const double value = ReadReal(p, &end);
            if (end == p) return;
            fillets[i] = value;
            p = end;
        }
    }

    void GraphicDefaults(const DOM_Node& section) {
        GraphicDefaultsData record{};
        record.version = 2;
        // The current defaults are fetched before the children are read, so a setting the section
        // does not mention keeps its value. The record's version is filled in before the call.
        static_cast<void>(GetGraphicDefaults(L(), &record));
        for (const DOM_Node& c : Children(section)) {
            // For the word settings an empty element has to be told from the table's first word,
            // as both would read as 0. The plain numbers below have no such test: an empty
            // lineWidth sets 0.0.
            const bool hasText = !Value16(c).empty();
            if (Named(c, "endCapType")) {
                if (hasText) record.endCapType = uint32_t(WordOf(c, kCap));
            } else if (Named(c, "joinTypeClosed")) {
                if (hasText) record.joinTypeClosed = uint32_t(WordOf(c, kJoin));
            } else if (Named(c, "joinTypeOpen")) {
                if (hasText) record.joinTypeOpen = uint32_t(WordOf(c, kJoin));
            } else if (Named(c, "lineWidth")) {
                record.lineWidth = Real(c);
            } else if (Named(c, "miterLimit")) {
                record.miterLimit = Real(c);
            } else if (Named(c, "windBeziers")) {
                record.windBeziers = ReadFlag(Value8(c)) ? 1 : 0;
            } else if (Named(c, "roundCornerFillets")) {
                Fillets(c, record.roundCornerFillets);
            } else if (Named(c, "clippedCornerFillets")) {
                Fillets(c, record.clippedCornerFillets);
            }
        }
        static_cast<void>(SetGraphicDefaults(L(), &record));
    }

    std::vector<uint8_t> TabElements(const DOM_Node& tabs, uint32_t& count) {
        std::vector<uint8_t> records;
        count = 0;
        for (const DOM_Node& t : Children(tabs)) {
            if (!Named(t, "tab")) continue;
            // The vector grows first, and its address is taken after that, since growing may move
            // the storage. The count before its increment is the index of the new record.
            records.resize(records.size() + tabrecord::kSize);
            WriteTabRecord(records.data() + size_t(count) * tabrecord::kSize,
                           TabStop{ReadInteger(Attribute(t, "justification")), RealAttribute(t, "position")});
            ++count;
        }
        return records;
    }

    void ChainDefaults(const DOM_Node& section) {
        // The four elements go to the even rows 0, 2, 4 and 6; this pass does not write the rows
        // between them.
        static constexpr std::pair<const char*, uint32_t> kRows[] = {
            {"normal", 0}, {"boxNormal", 2}, {"blockNormal", 4}, {"spline", 6}};
        for (const DOM_Node& element : Children(section)) {
            for (const auto& [name, row] : kRows) {
                if (!Named(element, name)) continue;
                // A fresh record for each element, not the row's current one as in
                // GraphicDefaults, so a setting that is not mentioned goes to zero or false.
                TextChainDefaults record{};
                record.version = 2;
                // Unless the element says otherwise, implicit tabs stand an eighth of the frame's
                // width apart: 90 for a frame of 720. This needs the Dimension pass to have run.
                record.implicitTabSpacing = double(layout_.pXPIXELS) / 8.0;
                for (const DOM_Node& c : Children(element)) {
                    const bool hasText = !Value16(c).empty();
                    if (Named(c, "leading"))
                        record.leading = Real(c);
                    else if (Named(c, "boxCanGrow"))
                        record.boxCanGrow = ReadFlag(Value8(c));
                    else if (Named(c, "wordWrap"))
                        record.wordWrap = ReadFlag(Value8(c));
                    else if (Named(c, "lockedLinesX"))
                        record.lockedLinesX = ReadFlag(Value8(c));
                    else if (Named(c, "lockedLinesY"))
                        record.lockedLinesY = ReadFlag(Value8(c));
                    else if (Named(c, "Alignment") && hasText)
                        record.Alignment = WordOf(c, kLineAlign);
                    else if (Named(c, "tabModeStyle") && hasText)
                        record.tabModeStyle = WordOf(c, kTabMode);
                    else if (Named(c, "implicitTabSpacing"))
                        record.implicitTabSpacing = Real(c);
                    else if (Named(c, "implicitTabType") && hasText)
                        record.implicitTabType = WordOf(c, kTabType);
                    else if (Named(c, "tabs")) {
                        // The stops go into the row at once, because the record being filled here
                        // carries no list of them; the other settings are collected and stored
                        // together after the loop.
                        uint32_t count = 0;
                        const std::vector<uint8_t> records = TabElements(c, count);
                        static_cast<void>(SetChainDefaultsEx(L(), row, nullptr, records.data(), count));
                    }
                }
                static_cast<void>(SetChainDefaults(L(), row, &record));
            }
        }
    }

    // Resources.
    // A TypeSpec element into the text description of the file id, or into a new one (fileId null).
    uint32_t TypeSpec(const DOM_Node& element, const uint32_t* fileId) {
        using namespace typespec;
        // The record is a byte block addressed by offsets, and the font description is a part of
        // it, reached through a pointer into the same block. Fields the element does not mention
        // keep what FreshTypeSpec and InitFontDescription put there.
        TypeSpecBytes typeRecord = FreshTypeSpec();
        uint8_t* font = typeRecord.data() + kFont;
        InitFontDescription(font);
        for (const DOM_Node& c : Children(element)) {
            if (c.getNodeType() != DOM_Node::ELEMENT_NODE) continue;
            const dom1::DOMString name = c.getNodeName();
            struct RealField {
                const char* name;
                size_t offset;
            };
            static constexpr RealField kReals[] = {{"txWidth", kWidth},
                                                   {"txHeight", kHeight},
                                                   {"txKern", kKern},
                                                   {"leading", kLeading},
                                                   {"txSlant", kSlant},
                                                   {"txSCaps", kSCaps},
                                                   {"baselineShift", kBaselineShift}};
            static constexpr RealField kFlags[] = {
                {"txUnderline", kUnderline}, {"txSCapsOn", kSCapsOn}, {"linked", kLinked}};
            // Set once a table entry has matched, so that the other table and the chain of font
            // names below are skipped for this child.
            bool done = false;
            for (const RealField& f : kReals)
                if (!done && name.equals(f.name))
                    SetDouble(typeRecord.data(), f.offset, Real(c)), done = true;
            for (const RealField& f : kFlags)
                if (!done && name.equals(f.name))
                    SetWord(typeRecord.data(), f.offset, ReadFlag(Value8(c)) ? 1 : 0), done = true;
            if (done) continue;
            if (name.equals("fiBold"))
                SetWord(font, fontpart::kBold, uint32_t(ReadInteger(Value8(c))));
            else if (name.equals("fiItalic"))
                SetWord(font, fontpart::kItalic, uint32_t(ReadInteger(Value8(c))));
            else if (name.equals("fifontType"))
                SetWord(font, fontpart::kFontType, uint32_t(ReadInteger(Value8(c))));
            else if (name.equals("fifullName"))
                CopyText(Value16(c), font + fontpart::kFullName, fontpart::kFullNameUnits);
            else if (name.equals("fifontFamilyName"))
                CopyText(Value16(c), font + fontpart::kFamilyName, fontpart::kNameUnits);
            else if (name.equals("fifontStyle"))
                CopyText(Value16(c), font + fontpart::kStyleName, fontpart::kNameUnits);
        }
        // Resolved after the children are read. With a file id, repeated mentions lead to the same
        // description; without one, each call makes a new description, so an inline TypeSpec is
        // not shared.
        const uint32_t description = fileId ? TextDescription(*fileId) : NewTextDescription(L(), 0);
        // 0 tells the callers that no usable description came out, whether the creation or the
        // storing failed.
        if (description == 0 || !SetTypeSpec(L(), description, typeRecord.data(), true)) return 0;
        return description;
    }

    void TextDescriptions(const DOM_Node& section) {
        for (const DOM_Node& entry : Children(section)) {
            if (!Named(entry, "TextDescription")) continue;
            const int32_t reference = ReadInteger(Attribute(entry, "Reference"));
            // Takes out entries without a usable number: a missing attribute or a word reads as 0,
            // and "4294967295" reads as -1.
            if (reference <= 0) continue;
            const uint32_t fileId = uint32_t(reference);
            for (const DOM_Node& c : Children(entry))
                if (Named(c, "TypeSpec")) static_cast<void>(TypeSpec(c, &fileId));
        }
    }

    void Textures(const DOM_Node& section) {
        for (const DOM_Node& entry : Children(section)) {
            if (!Named(entry, "Texture")) continue;
            // The values set here are those of a Texture entry that lacks the matching child;
            // whatever is not named starts at zero.
            TextureData t{};
            t.version = 7;
            t.compositeRule = 4;
            t.scaleXRule = t.scaleYRule = 1;
            t.scaleX = t.scaleY = 1.0;
            t.tileX = t.tileY = 1;
            t.alignXRule = t.alignYRule = 1;
            t.textureMix = 1.0;
            t.alphaScale = 1.0;
            t.autoRotate = 1;
            t.textureOn = 1;
            // Taken from the layout's frame, which the Dimension pass has set by now; a
            // pixelAspect child overrides it.
            t.pixelAspect = layout_.pSCREENAR;
            for (const DOM_Node& c : Children(entry)) {
                if (c.getNodeType() != DOM_Node::ELEMENT_NODE) continue;
                const dom1::DOMString n = c.getNodeName();
                const std::string v = Value8(c);
                if (n.equals("textureRef"))
                    t.textureRef = ReadUnsigned(v);
                else if (n.equals("textureNameRef"))
                    t.textureNameRef = ReadUnsigned(v);
                else if (n.equals("compositeRule"))
                    t.compositeRule = uint16_t(ReadUnsigned(v));
                else if (n.equals("scaleXRule"))
                    t.scaleXRule = uint16_t(ReadUnsigned(v));
                else if (n.equals("scaleX"))
                    t.scaleX = ReadReal(v.c_str());
                else if (n.equals("scaleYRule"))
                    t.scaleYRule = uint16_t(ReadUnsigned(v));
                else if (n.equals("scaleY"))
                    t.scaleY = ReadReal(v.c_str());
                else if (n.equals("tileX"))
                    t.tileX = ReadFlag(v);
                else if (n.equals("tileY"))
                    t.tileY = ReadFlag(v);
                else if (n.equals("invertComposite"))
                    t.invertComposite = ReadFlag(v);
                else if (n.equals("autoReflect"))
                    t.autoReflect = ReadFlag(v);
                else if (n.equals("autoRotate"))
                    t.autoRotate = ReadFlag(v);
                else if (n.equals("alignXRule"))
                    t.alignXRule = uint16_t(ReadUnsigned(v));
                else if (n.equals("alignXSubRule"))
                    t.alignXSubRule = uint16_t(ReadUnsigned(v));
                else if (n.equals("textureXDelta"))
                    t.textureXDelta = ReadInteger(v);
                else if (n.equals("alignYRule"))
                    t.alignYRule = uint16_t(ReadUnsigned(v));
                else if (n.equals("alignYSubRule"))
                    t.alignYSubRule = uint16_t(ReadUnsigned(v));
                else if (n.equals("textureYDelta"))
                    t.textureYDelta = ReadInteger(v);
                else if (n.equals("textureMix"))
                    t.textureMix = ReadReal(v.c_str());
                else if (n.equals("alphaScale"))
                    t.alphaScale = ReadReal(v.c_str());
                else if (n.equals("textureAlphavsKey"))
                    t.textureAlphavsKey = ReadReal(v.c_str());
                else if (n.equals("rampAlphavsKey"))
                    t.rampAlphavsKey = ReadReal(v.c_str());
                else if (n.equals("classicTint"))
                    t.classicTint = ReadFlag(v);
                else if (n.equals("textureOn"))
                    t.textureOn = ReadFlag(v);
                else if (n.equals("pixelAspect"))
                    t.pixelAspect = ReadReal(v.c_str());
            }
            // Looked up after the loop because textureRef may be any of the children. The texture
            // may already exist through an earlier mention, and then it is filled in here.
            const uint32_t texture = Texture(t.textureRef);
            if (texture == 0) continue;
            // Replaces the file's number by the layout's before the record is stored. The result
            // is 0 when no texture file was entered under that number.
            t.textureNameRef = FileReference(t.textureNameRef, kTextureFile);
            static_cast<void>(SetTexture(L(), texture, &t));
        }
    }

    void Shaders(const DOM_Node& section) {
        for (const DOM_Node& entry : Children(section)) {
            if (!Named(entry, "Shader")) continue;
            ShaderData s = DefaultShaderData();
            // Keeps an entry without a cReference from being stored. An explicit 0 is passed over
            // as well, since Shader gives 0 for it.
            bool referenced = false;
            uint32_t counter = 0;
            for (const DOM_Node& c : Children(entry)) {
                if (c.getNodeType() != DOM_Node::ELEMENT_NODE) continue;
                const dom1::DOMString n = c.getNodeName();
                const std::string v = Value8(c);
                // The comma keeps both assignments in one statement, so the chain of else-ifs
                // stays unbroken.
                if (n.equals("cReference"))
                    s.cReference = ReadUnsigned(v), referenced = true;
                else if (n.equals("ColorSpec"))
                    ColorSpec(c, s, counter);
                else if (n.equals("textureRef"))
                    s.textureRef = ReadUnsigned(v);
                else if (n.equals("colorOption"))
                    s.colorOption = ReadUnsigned(v);
                else if (n.equals("shaderOn"))
                    s.shaderOn = ReadFlag(v);
                else if (n.equals("glintSize"))
                    s.glintSize = ReadReal(v.c_str());
                else if (n.equals("glintOffset"))
                    s.glintOffset = ReadReal(v.c_str());
                else if (n.equals("glintAngle"))
                    s.glintAngle = ReadReal(v.c_str());
                else if (n.equals("rampPosTop"))
                    s.rampPosTop = ReadReal(v.c_str());
                else if (n.equals("rampPosBottom"))
                    s.rampPosBottom = ReadReal(v.c_str());
                else if (n.equals("rampAngle"))
                    s.rampAngle = ReadReal(v.c_str());
                else if (n.equals("rampCycle"))
                    s.rampCycle = ReadUnsigned(v);
                else if (n.equals("classicStyle"))
                    s.classicStyle = ReadUnsigned(v);
                else if (n.equals("rampType"))
                    s.rampType = ReadUnsigned(v);
                else if (n.equals("bevelBalance"))
                    s.bevelBalance = ReadReal(v.c_str());
                else if (n.equals("bevelAngle"))
                    s.bevelAngle = ReadReal(v.c_str());
                else if (n.equals("bevelShape"))
                    s.bevelShape = ReadReal(v.c_str());
                else if (n.equals("bevelShining"))
                    s.bevelShining = ReadReal(v.c_str());
                else if (n.equals("bevelSize"))
                    s.bevelSize = ReadReal(v.c_str());
                else if (n.equals("bevelLight"))
                    s.bevelLight = ReadFlag(v);
                else if (n.equals("bevelMerge"))
                    s.bevelMerge = ReadFlag(v);
                else if (n.equals("bevelPipe"))
                    s.bevelPipe = ReadFlag(v);
                else if (n.equals("bevelDirection"))
                    s.bevelDirection = ReadUnsigned(v);
                else if (n.equals("sheenOn"))
                    s.sheenOn = ReadFlag(v);
            }
            const uint32_t shader = referenced ? Shader(s.cReference) : 0;
            if (shader != 0) static_cast<void>(SetShader(L(), shader, &s));
        }
    }

    static void ColorSpec(const DOM_Node& element, ShaderData& s, uint32_t& counter) {
        const std::string index = Attribute(element, "index");
        // Without an index the colour goes to its place among the ColorSpec elements. Those with
        // an index are counted too: after a first one with index 2, a second one without an index
        // goes to slot 1.
        const int32_t slot = index.empty() ? int32_t(counter) : ReadInteger(index);
        ++counter;
        if (slot < 0 || slot > 4) return; // a slot the record does not have
        // Written straight into the caller's shader, so a channel the element lacks keeps its
        // earlier value. Channels are cut to a byte: 300 becomes 44.
        ColorSpecRecord& color = s.colors[slot];
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "red"))
                color.red = uint8_t(ReadInteger(Value8(c)));
            else if (Named(c, "green"))
                color.green = uint8_t(ReadInteger(Value8(c)));
            else if (Named(c, "blue"))
                color.blue = uint8_t(ReadInteger(Value8(c)));
            else if (Named(c, "xpar"))
                color.xpar = uint8_t(ReadInteger(Value8(c)));
        }
    }

    // The style's file id, or 0 without a StyleBase; the base stored into the style.
    uint32_t StyleBase(const DOM_Node& element, const std::string& ownId) {
        StyleBaseRecord base{};
        base.version = 4;
        for (const DOM_Node& c : Children(element)) {
            if (c.getNodeType() != DOM_Node::ELEMENT_NODE) continue;
            const dom1::DOMString n = c.getNodeName();
            const std::string v = Value8(c);
            if (n.equals("type"))
                base.type = ReadUnsigned(v);
            else if (n.equals("positionDominance"))
                base.positionDominance = ReadUnsigned(v);
            else if (n.equals("lineGradient"))
                base.lineGradient = ReadFlag(v);
            else if (n.equals("styleRef"))
                base.styleRef = ReadUnsigned(v);
            else if (n.equals("faceDistortX"))
                base.faceDistortX = ReadReal(v.c_str());
            else if (n.equals("faceDistortY"))
                base.faceDistortY = ReadReal(v.c_str());
            else if (n.equals("shadow_softness"))
                base.shadow_softness = ReadReal(v.c_str());
            else if (n.equals("personality"))
                base.personality = ReadUnsigned(v);
            else if (n.equals("linked"))
                base.linked = ReadFlag(v);
            else if (n.equals("EmbellishmentSizeRule"))
                base.EmbellishmentSizeRule = ReadFlag(v);
            else if (n.equals("PainterRampType") && !Value16(c).empty())
                base.PainterRampType = uint32_t(WordOf(c, kRampType));
        }
        // The Style element's own ID names the style when it is given; styleRef then only names the
        // style whose fragments it borrows.
        const uint32_t fileId = ownId.empty() ? base.styleRef : ReadUnsigned(ownId);
        // The style is created here if it has not been mentioned so far; Styles then gets the same
        // one from the map when it resolves the returned file id.
        static_cast<void>(SetStyleBase(L(), &base, Style(fileId)));
        return fileId;
    }

    void Styles(const DOM_Node& section) {
        for (const DOM_Node& entry : Children(section)) {
            if (!Named(entry, "Style")) continue;
            const DOM_Node base = Child(entry, "StyleBase");
            const std::string ownId = Attribute(entry, "ID");
            // With a StyleBase its function decides on the file id and stores the base as well;
            // without one the ID attribute serves alone. If neither gives a number, the entry
            // belongs to file id 0.
            const uint32_t fileId =
                base.isNull() ? (ownId.empty() ? 0 : ReadUnsigned(ownId)) : StyleBase(base, ownId);
            const uint32_t style = Style(fileId);
            if (style == 0) continue;
            for (const DOM_Node& c : Children(entry)) {
                if (Named(c, "FragmentList"))
                    FragmentList(c, style);
                else if (Named(c, "ShaderList"))
                    ShaderList(c, style);
            }
        }
    }

    static void PainterMix(const DOM_Node& element, uint8_t* mix) {
        const std::string text = Narrow(element, kMixTextBytes);
        size_t position = 0, filled = 0;
        // A word that does not scan as a number takes no place: "1 x 3" fills two entries, 1 and
        // 3. Entries past the end of the text keep the zeros of the caller's fresh record, and
        // more than 16 numbers are cut off.
        while (filled < 16 && position < text.size()) {
            int32_t value = 0;
            if (Lumaret::Implementation::ScanInteger(text.c_str() + position, &value) != nullptr)
                mix[filled++] = uint8_t(value);
            const size_t space = text.find(' ', position);
            if (space == std::string::npos) break;
            position = space + 1;
        }
    }

    // Fragments are numbered by the Fragment elements alone, as layers are: counting the white space
    // between them too would give a file indented by another tool twice its fragments.
    void FragmentList(const DOM_Node& list, uint32_t style) {
        uint32_t number = 0;
        for (const DOM_Node& c : Children(list)) {
            if (!Named(c, "Fragment")) continue;
            // Counted before the limit is tested, so passed-over fragments use up numbers as well
            // and the number depends on the position in the list alone.
            const uint32_t n = number++;
            if (n > kLastFragmentNumber) continue; // a number no style holds: passed over
            FragmentRecord f{};
            f.version = 5;
            // The other fields start at zero; this one starts at the value ReadUnsigned gives for
            // "-1", so a fragment without the element and one that writes -1 are stored alike.
            f.placeHolderShaderIndex = 0xFFFFFFFFu;
            for (const DOM_Node& d : Children(c)) {
                if (d.getNodeType() != DOM_Node::ELEMENT_NODE) continue;
                const dom1::DOMString k = d.getNodeName();
                const std::string v = Value8(d);
                if (k.equals("size"))
                    f.size = ReadReal(v.c_str());
                else if (k.equals("offset"))
                    f.offset = ReadReal(v.c_str());
                else if (k.equals("angle"))
                    f.angle = ReadReal(v.c_str());
                else if (k.equals("ghost"))
                    f.ghost = ReadFlag(v);
                else if (k.equals("isExtendedShadowFragment"))
                    f.isExtendedShadowFragment = ReadFlag(v);
                else if (k.equals("eFragmentType"))
                    f.eFragmentType = ReadUnsigned(v);
                else if (k.equals("fragmentOff"))
                    f.fragmentOff = ReadFlag(v);
                else if (k.equals("placeHolder"))
                    f.placeHolder = ReadFlag(v);
                else if (k.equals("annotation"))
                    f.annotation = ReadInteger(v);
                else if (k.equals("placeHolderShaderIndex"))
                    f.placeHolderShaderIndex = ReadUnsigned(v);
                else if (k.equals("painterMix"))
                    PainterMix(d, f.painterMix);
            }
            static_cast<void>(SetFragment(L(), style, n, &f));
        }
    }

    void ShaderList(const DOM_Node& list, uint32_t style) {
        for (const DOM_Node& ref : Children(list)) {
            // Two elements differ only in the case of their first letter: the outer ShaderRef
            // carries the painter number, the inner shaderRef the file id of the shader. The
            // comparison of names is exact, so they are not mixed up.
            if (!Named(ref, "ShaderRef")) continue;
            const std::string number = Attribute(ref, "PainterNumber");
            const int32_t painter = number == "4294967295" ? -1 : ReadInteger(number);
            // The reference may be 0, which Shader passes through, so it reaches the style as "no
            // shader". A shader the file has not defined is created at this mention.
            for (const DOM_Node& c : Children(ref))
                if (Named(c, "shaderRef"))
                    static_cast<void>(SetShaderRef(L(), style, painter, Shader(ReadUnsigned(Value8(c)))));
        }
    }

    void Logos(const DOM_Node& section) {
        for (const DOM_Node& entry : Children(section)) {
            if (!Named(entry, "Logo")) continue;
            LogoData l{2, 0, 0, 0, 1.0, 1.0, layout_.pSCREENAR};
            for (const DOM_Node& c : Children(entry)) {
                if (Named(c, "logoReference"))
                    l.logoReference = ReadUnsigned(Value8(c));
                else if (Named(c, "fileReference"))
                    l.fileReference = ReadUnsigned(Value8(c));
                else if (Named(c, "useTexture"))
                    l.useTexture = ReadFlag(Value8(c));
                else if (Named(c, "alphaScale"))
                    l.alphaScale = Real(c);
                else if (Named(c, "mixToShader"))
                    l.mixToShader = Real(c);
                else if (Named(c, "pixelAspect"))
                    l.pixelAspect = Real(c);
            }
            // The record is stored under the layout's own number. A logo first mentioned in an
            // object, or in an earlier entry, is found again here, not made twice.
            const uint32_t logo = Logo(l.logoReference);
            if (logo == 0) continue;
            // The Logos pass can do this because the "VLS" pass has entered the files before it;
            // an unknown file gives 0.
            l.fileReference = FileReference(l.fileReference, kLogoFile);
            static_cast<void>(SetLogo(L(), logo, &l));
        }
    }

    // Layers.
    static bool IsTextPage(const DOM_Node& n) { return Named(n, "TextPage") || Named(n, "TPages"); }
    // Both kinds of page go by two names, and one name has two uses: a TextPage below a Layer is a
    // page, while a TextPage below such a page is a text object. The level of the walk decides,
    // not the name.
    static bool IsDrawPage(const DOM_Node& n) { return Named(n, "DrawPage") || Named(n, "GPages"); }
    static bool IsGraphic(const DOM_Node& n) { return Named(n, "DrawObject") || Named(n, "GraphicPage"); }

    // Id 0 names no object and is never reserved.
    void Reserve(const DOM_Node& element) {
        // Setting aside the ids written in the file, before any object exists, keeps an object
        // without an objectID from being given a number that a later element asks for. Requested
        // gives them free one at a time.
        if (!element.toElement().hasAttribute("objectID")) return;
        const uint16_t id = uint16_t(ReadInteger(Attribute(element, "objectID")));
        if (id != 0) static_cast<void>(ReserveObjectId(layout_, id));
    }

    // The points of an object's PolyPoints children and of its SplineData's.
    static uint64_t PointsOf(const DOM_Node& object) {
        uint64_t points = 0;
        for (const DOM_Node& c : Children(object)) {
            // Graphics have their points in a PolyPoints child of their own, text on a spline has
            // them one level deeper inside SplineData; other children give a null node and are
            // skipped.
            const DOM_Node list = Named(c, "PolyPoints")   ? c
                                  : Named(c, "SplineData") ? Child(c, "PolyPoints")
                                                           : DOM_Node();
            if (list.isNull()) continue;
            for (const DOM_Node& point : Children(list))
                if (Named(point, "Point") || Named(point, "ControlPoint")) ++points;
        }
        return points;
    }

    // Works in two walks. The first creates nothing: it counts what the section would make and
    // reserves the object ids. The second makes the layers' content. The two have to accept the
    // same elements; a kind of object added to the second must be counted and reserved in the
    // first.
    void Layers(const DOM_Node& section) {
        uint32_t layers = 0;
        LayerCounts counts;
        for (const DOM_Node& layer : Children(section)) {
            if (!Named(layer, "Layer")) continue;
            ++layers;
            for (const DOM_Node& page : Children(layer)) {
                if (IsTextPage(page)) {
                    for (const DOM_Node& c : Children(page)) {
                        if (Named(c, "TextChain")) {
                            ++counts.chains;
                            // Lines inside a chain and loose ones directly on the page are counted
                            // alike, since each becomes one text object.
                            for (const DOM_Node& line : Children(c))
                                if (Named(line, "TextLine")) {
                                    Reserve(line);
                                    ++counts.objects;
                                    counts.points += PointsOf(line);
                                }
                        } else if (Named(c, "TextLine") || Named(c, "TextPage")) {
                            Reserve(c);
                            ++counts.objects;
                            counts.points += PointsOf(c);
                        }
                    }
                } else if (IsDrawPage(page)) {
                    for (const DOM_Node& c : Children(page))
                        if (IsGraphic(c)) {
                            Reserve(c);
                            ++counts.objects;
                            counts.points += PointsOf(c);
                        }
                } else if (Named(page, "MergeGroups")) {
                    for (const DOM_Node& g : Children(page))
                        if (Named(g, "Group")) ++counts.groups;
                }
            }
        }
        counts.layers = layers;
        // Throws when the counts do not fit the size of the input. It stands ahead of
        // SetLayerCount, so such a file fails before a single layer is made.
        CheckCounts(counts);
        // Only Layer elements count: other children would make layers no one fills.
        if (layers > 0) SetLayerCount(L(), layers);
        // Advances for Layer elements alone, as the count in the first walk does, so the index
        // stays below the number of layers set. An empty layer still takes its index.
        uint32_t index = 0;
        for (const DOM_Node& layer : Children(section)) {
            if (!Named(layer, "Layer")) continue;
            for (const DOM_Node& page : Children(layer)) {
                if (IsTextPage(page))
                    TextPage(page, index);
                else if (IsDrawPage(page))
                    DrawPage(page, index);
                else if (Named(page, "MergeGroups"))
                    MergeGroups(page, index);
            }
            ++index;
        }
        if (layers > 0) SetLayerCount(L(), layers);
    }

    void TextPage(const DOM_Node& page, uint32_t layer) {
        int32_t implicit = 0;
        for (const DOM_Node& c : Children(page)) {
            if (Named(c, "TextChain")) {
                TextChain(c, layer);
            } else if (Named(c, "TextLine") || Named(c, "TextPage")) {
                // Loose text lines need a chain to belong to. One is made at the first of them and
                // serves the rest of the page; a page whose lines all sit in TextChain elements
                // makes none. If the creation fails, that line is dropped and the next one tries
                // again.
                if (implicit == 0) implicit = CreateTextChain(layout_, layer);
                if (implicit != 0) static_cast<void>(TextObject(c, layer, implicit));
            }
        }
    }

    void TextChain(const DOM_Node& element, uint32_t layer) {
        const int32_t chain = CreateTextChain(layout_, layer);
        // Without a chain its lines are not read either, as TextObject needs one to put them in.
        if (chain == 0) return;
        uint16_t first = 0;
        for (const DOM_Node& c : Children(element))
            if (Named(c, "TextLine")) {
                const uint16_t id = TextObject(c, layer, chain);
                if (first == 0) first = id;
            }
        // Read after the lines, wherever the element stands in the file, so the chain already has
        // its text when the properties are set.
        const DOM_Node properties = Child(element, "ChainProperty");
        if (!properties.isNull()) ChainProperties(properties, chain);
        // A chain without ChainTabs uses what the context holds at that moment: the stops of the
        // layout's tab section, or those of an earlier chain's TabList, which wrote over them.
        size_t slot = 0;
        const DOM_Node tabs = Child(element, "ChainTabs");
        if (!tabs.isNull()) {
            const DOM_Node list = Child(tabs, "TabList");
            if (!list.isNull()) TabList(list);
        } else {
            uint8_t vertical = 0;
            // The direction is taken from the chain's first line. A chain left without lines, for
            // instance because their creation failed, gives id 0 here instead of touching an empty
            // list.
            const restrel::TextChain* record = FindChainOfObject(layout_, chain);
            const uint32_t head = record && !record->lines.empty() && record->lines.front()
                                      ? record->lines.front()->GetId()
                                      : 0;
            if (GetVerticalText(L(), head, &vertical) && vertical) slot = 1;
        }
        // Vertical text falls back to the horizontal stops when no vertical list has been read, so
        // that it does not end up without any.
        const TabSlot& stops = slot == 1 && !context_.tabSlots[1].positions.empty() ? context_.tabSlots[1]
                                                                                    : context_.tabSlots[0];
        for (size_t i = 0; i < stops.Stops(); ++i) {
            // The count is raised by one before the new stop is written at index i, so the index
            // is inside the chain's list when SetChainTab is called. With no stops the chain keeps
            // the tabs it was created with.
            static_cast<void>(SetChainTabCount(layout_, chain, uint32_t(i + 1)));
            uint8_t record[tabrecord::kSize];
            WriteTabRecord(record, TabStop{stops.justifications[i], stops.positions[i]});
            static_cast<void>(SetChainTab(layout_, chain, uint32_t(i), record));
        }
    }

    static void PointElement(const DOM_Node& element, double* xy) {
        // A coordinate that is missing leaves the caller's value in place, which is zero for the
        // callers here.
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "x"))
                xy[0] = Real(c);
            else if (Named(c, "y"))
                xy[1] = Real(c);
        }
    }

    void ChainProperties(const DOM_Node& element, int32_t chain) {
        const DOM_Node mode = Child(element, "tabModeStyle");
        // Three cases: no element takes the mode of the last horizontal tab list, or 1 if there
        // was none; an empty element leaves the chain's mode alone; otherwise the word decides.
        if (mode.isNull())
            static_cast<void>(SetChainTabMode(layout_, chain, context_.horizontalTabMode));
        else if (!Value16(mode).empty())
            static_cast<void>(SetChainTabMode(layout_, chain, WordOf(mode, kTabMode)));
        ChainProperty p{};
        p.version = kChainPropertyVersion;
        p.tabModeStyle = 1;
        // The same eighth of the frame's width as in ChainDefaults, used when the chain gives no
        // spacing of its own.
        p.implicitTabSpacing = double(layout_.pXPIXELS) / 8.0;
        p.boxGiven = 1;
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "wordWrap"))
                p.wordWrap = ReadFlag(Value8(c));
            else if (Named(c, "lockedLinesX"))
                p.lockedLinesX = ReadFlag(Value8(c));
            else if (Named(c, "lockedLinesY"))
                p.lockedLinesY = ReadFlag(Value8(c));
            else if (Named(c, "boxCanGrow"))
                p.boxCanGrow = ReadFlag(Value8(c));
            else if (Named(c, "Position"))
                PointElement(c, p.Position);
            else if (Named(c, "Size"))
                PointElement(c, p.Size);
            else if (Named(c, "leading"))
                p.leading = Real(c);
            else if (Named(c, "implicitTabSpacing"))
                p.implicitTabSpacing = Real(c);
            else if (Named(c, "implicitTabType") && !Value16(c).empty())
                p.implicitTabType = WordOf(c, kTabType);
        }
        static_cast<void>(SetChainProperties(L(), chain, &p));
    }

    // The requested id of an object element, released from the reserved set when it is still reserved
    // there by this read (an id already taken stays taken, so the later object gets a new one).
    uint16_t Requested(const DOM_Node& element) {
        // 0 stands for "no wish", and the creating function picks an id. The attribute has to be
        // tested, because reading a missing one would give the same 0 as a written one.
        if (!element.toElement().hasAttribute("objectID")) return 0;
        const uint16_t id = uint16_t(ReadInteger(Attribute(element, "objectID")));
        // The first walk reserved the id, so it must be released before the object can be created
        // under it. If two elements carry id 7, the second finds object 7 in place and releases
        // nothing.
        if (id != 0 && !LookupObject(layout_, id)) static_cast<void>(ReleaseObjectId(layout_, id));
        return id;
    }

    uint16_t TextObject(const DOM_Node& element, uint32_t layer, int32_t chain) {
        const uint16_t requested = Requested(element);
        const uint16_t id = uint16_t(CreateTextObject(layout_, layer, requested, chain));
        if (id == 0) return 0;
        // Kept under the id from the file, which may differ from the one given. When a file id
        // occurs twice the later object replaces the earlier one here, and groups then find the
        // later one.
        if (requested != 0) context_.objects[requested] = id;
        // The text comes before the other children, whatever their order in the file, since logo
        // items address characters by index and the conversion of a left edge in BaseProperties
        // works on the finished line.
        TextContent(element, id);
        // Applied ahead of the loop below, so an active BoxData or SplineData found there sets the
        // enclosure again and has the last word.
        const DOM_Node enclosure = Child(element, "EnclosingObjectType");
        if (!enclosure.isNull())
            static_cast<void>(SetTextEnclosure(layout_, id, uint32_t(WordOf(enclosure, kEnclosing))));
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "BaseProperties"))
                BaseProperties(c, id);
            else if (Named(c, "LayoutTag"))
                Tag(c, id);
            else if (Named(c, "LogoItems"))
                LogoItems(c, id);
            else if (Named(c, "SplineData"))
                Spline(c, id);
            else if (Named(c, "BoxData")) {
                for (const DOM_Node& a : Children(c))
                    if (Named(a, "active") && ReadFlag(Value8(a)))
                        static_cast<void>(SetTextEnclosure(layout_, id, kBoxText));
            } else if (Named(c, "Alignment")) {
                static_cast<void>(SetLineAlignment(L(), id, WordOf(c, kLineAlign)));
            } else if (Named(c, "tagName")) {
                // Without a name child the name stays null, as the new object's is.
                const DOM_Node name = Child(c, "name");
                if (name.isNull()) continue;
                const std::u16string text = Value16(name);
                const ObjectNameData record{2, 0, text.c_str()};
                static_cast<void>(SetObjectName(L(), id, &record));
            }
        }
        // A missing attribute reads as 0 and gets both adjustments; version 1 gets the tab alone,
        // and from version 2 on the object stays as read.
        const int32_t version = ReadInteger(Attribute(element, "Version"));
        if (version < 1) ConvertRotatedTextPosition(layout_, id);
        // Inserted last on purpose: runs, styles and logos above were applied with the file's
        // character indices, which do not count this tab. From here on the file's character 0
        // stands at index 1.
        if (version < 2) {
            const char16_t tab = 0x09;
            static_cast<void>(InsertLineText(layout_, id, 0, &tab, 1));
        }
        return id;
    }

    void TextContent(const DOM_Node& element, uint16_t id) {
        uint64_t count = 0;
        const DOM_Node text = Child(element, "TRString");
        if (!text.isNull()) {
            const std::u16string units = Value16(text);
            if (!units.empty()) static_cast<void>(SetTextObjectText(layout_, id, units.data(), units.size()));
            // One more than the units of the text, so "AB" gives 3. Without a TRString the count
            // stays 0, and PerCharacterStyles then has no characters to style.
            count = units.size() + 1;
            if (!Attribute(text, "TXMarker").empty()) static_cast<void>(SetLineMarker(layout_, id));
        }
        // Fetched once the text is in place, because the run positions below are checked against
        // the number of characters the line has now. It may be null, which the check allows for.
        TE_RECORD* line = LookupTextObject(layout_, id);
        // Attributes come in one of two forms. If the run-length element is there, it is used
        // alone, and the separate style and value elements are not looked at.
        const DOM_Node runs = Child(element, "RunLengthEncodedCharacterAttributes");
        if (!runs.isNull()) {
            uint64_t position = 0;
            for (const DOM_Node& c : Children(runs)) {
                if (!Named(c, "CharacterAttributes")) continue;
                CharacterAttributes run;
                run.count = ReadUnsigned(Attribute(c, "RunCount"));
                run.StyleRef = ReadUnsigned(Attribute(c, "StyleRef"));
                run.TextRef = ReadUnsigned(Attribute(c, "TextRef"));
                run.TXKerning = RealAttribute(c, "TXKerning");
                run.BaselineShifting = RealAttribute(c, "BaselineShifting");
                run.TXPostKerning = RealAttribute(c, "TXPostKerning");
                // A run is applied whole or not at all. With 5 characters and runs of 3 and 4, the
                // second would reach 7 and is passed over. The sum is formed in 64 bits, so large
                // counts cannot wrap round and pass the test.
                if (line && position + run.count <= line->characters.size())
                    ApplyCharacterRun(layout_, *line, uint32_t(position), run);
                // Advances for a skipped run too; a later run does not move up into its place.
                position += run.count;
            }
        } else {
            for (const DOM_Node& c : Children(element)) {
                if (Named(c, "BaseID"))
                    PerCharacterStyles(element, c, id, count);
                else if (Named(c, "TXKerning"))
                    Values(c, id, kKerningArray);
                else if (Named(c, "TXPostKerning"))
                    Values(c, id, kPostKerningArray);
                else if (Named(c, "BaselineShifting"))
                    Values(c, id, kBaselineArray);
            }
        }
        // Done once, after all attributes are applied, and on a fresh lookup instead of the
        // earlier pointer.
        if (TE_RECORD* record = LookupTextObject(layout_, id)) RefreshTextObject(layout_, *record);
    }

    uint32_t DescriptionReference(const DOM_Node& element) {
        for (const DOM_Node& c : Children(element)) {
            if (!Named(c, "Reference")) continue;
            const uint32_t description = TextDescription(ReadUnsigned(Value8(c)));
            // TextDescription creates what the file has not yet named, so the default below is
            // reached when there is no Reference or when the creation gave nothing that exists.
            if (TextDescriptionExists(L(), description)) return description;
        }
        return GetDefaultTextDescription(L());
    }

    uint32_t StyleOf(const DOM_Node& baseId) {
        // Takes the first styleRef that leads to an existing style and falls back to the layout's
        // default, so the result can serve as the style of ordinary characters.
        for (const DOM_Node& c : Children(baseId)) {
            if (!Named(c, "styleRef")) continue;
            const uint32_t style = Style(ReadUnsigned(Value8(c)));
            if (StyleExists(L(), style)) return style;
        }
        return GetDefaultStyle(L());
    }

    // The text description an element gives through TextDescriptionReference or TypeSpec; 0 without.
    uint32_t DescriptionOf(const DOM_Node& element) {
        // A reference wins over an inline TypeSpec. The inline form makes a new description at
        // each call, so a line with ten sub-records of that kind gets ten.
        const DOM_Node reference = Child(element, "TextDescriptionReference");
        if (!reference.isNull()) return DescriptionReference(reference);
        const DOM_Node typeElement = Child(element, "TypeSpec");
        return typeElement.isNull() ? 0 : TypeSpec(typeElement, nullptr);
    }

    void PerCharacterStyles(const DOM_Node& element, const DOM_Node& baseId, uint16_t id, uint64_t count) {
        TE_RECORD* line = LookupTextObject(layout_, id);
        if (!line) return;
        // At most as many pairs as the line has records.
        const size_t n = size_t(std::min<uint64_t>(count, line->characters.size()));
        // The style and description given on the object itself, used for characters that no
        // sub-record covers.
        const CharacterStylePair defaults{StyleOf(baseId), DescriptionOf(element)};
        std::vector<CharacterStylePair> pairs(n, defaults);
        // A later record's range wins where ranges overlap. The records are painted last first, each
        // character once: `next` leads from a character to the first one at or after it that no later
        // record has painted, so that many records over one long line cost their count plus the line's
        // length, not their count times it.
        struct Range {
            size_t first, end;
            CharacterStylePair pair;
        };
        std::vector<Range> ranges;
        const DOM_Node records = Child(element, "SubTextRecords");
        if (!records.isNull()) {
            for (const DOM_Node& r : Children(records)) {
                if (!Named(r, "SubTextRecord")) continue;
                // Both values are read as 32 bits but added in 64, so a first of 4294967295 with a
                // length of 1 does not wrap to 0 and reach the start of the line.
                uint64_t first = 0, length = 0;
                const DOM_Node range = Child(r, "AppliedRange");
                if (!range.isNull()) {
                    const DOM_Node f = Child(range, "subFirst"), l = Child(range, "subLength");
                    if (!f.isNull()) first = ReadUnsigned(Value8(f));
                    if (!l.isNull()) length = ReadUnsigned(Value8(l));
                }
                const DOM_Node base = Child(r, "BaseID");
                // The pair replaces the default pair as a whole: a sub-record without a BaseID
                // brings style 0, not the object's style.
                const CharacterStylePair pair{base.isNull() ? 0 : StyleOf(base), DescriptionOf(r)};
                const uint64_t end = std::min<uint64_t>(first + length, n);
                // Ranges that are empty or begin past the last character are dropped here, so each
                // one kept satisfies first < end <= n, which the painting relies on.
                if (first < end) ranges.push_back(Range{size_t(first), size_t(end), pair});
            }
        }
        // One entry more than there are characters. Entry n leads to itself for good, because
        // painting changes entries below n alone, and so it ends each search at the end of the
        // line.
        std::vector<size_t> next(n + 1);
        for (size_t i = 0; i <= n; ++i) next[i] = i;
        const auto unpainted = [&next](size_t i) {
            while (next[i] != i) {
                // Shortens the chain while following it, by pointing each visited entry two steps
                // on, so later searches over the same painted stretch get quicker.
                next[i] = next[next[i]];
                i = next[i];
            }
            return i;
        };
        // With n = 5, record A over 0 to 3 and a later B over 2 to 4, B is painted first and its
        // characters lead on to 5. A then takes 0 and 1, and the search from 2 answers 5, past its
        // end. The result is A A B B B.
        for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
            for (size_t i = unpainted(r->first); i < r->end; i = unpainted(i)) {
                pairs[i] = r->pair;
                next[i] = i + 1;
            }
        }
        ApplyCharacterStyles(layout_, *line, pairs.data(), uint32_t(pairs.size()));
    }

    void Values(const DOM_Node& element, uint16_t id, uint32_t which) {
        const std::string size = Attribute(element, "Size");
        const std::string text = Narrow(element, SIZE_MAX);
        // Both the Size attribute and a text are needed; if either is missing the object's values
        // stay as they are.
        if (size.empty() || text.empty()) return;
        const uint32_t wanted = ReadUnsigned(size);
        std::vector<double> values;
        size_t i = 0;
        // Size is an upper limit; the text ends the loop as well, so a large Size cannot make the
        // vector longer than the text allows. Values are parted by single spaces, and an empty
        // piece counts as 0: "1  3" with Size 3 gives 1, 0, 3.
        while (values.size() < wanted && i <= text.size()) {
            size_t j = text.find(' ', i);
            if (j == std::string::npos) j = text.size();
            values.push_back(ReadReal(text.substr(i, j - i).c_str()));
            i = j + 1;
        }
        static_cast<void>(SetCharacterValues(layout_, id, which, values.data(), uint32_t(values.size())));
    }

    void BaseProperties(const DOM_Node& element, uint16_t id) {
        // The direction is set before anything else because it decides below how a left edge is
        // turned into XPos, and the elements may come in any order.
        const DOM_Node vertical = Child(element, "verticalText");
        if (!vertical.isNull())
            static_cast<void>(SetVerticalText(L(), id, ReadFlag(Value8(vertical)) ? 1 : 0, 0));
        // Starts at zero, so properties the element lacks are stored as 0. XPos can come from two
        // elements; if both are present the later one stays.
        BasePropertiesData record{};
        record.version = 5;
        uint8_t isVertical = 0;
        static_cast<void>(GetVerticalText(L(), id, &isVertical));
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "txBase"))
                record.txBase = Real(c);
            else if (Named(c, "XPos"))
                record.XPos = Real(c);
            else if (Named(c, "txTLXPos"))
                record.XPos = isVertical ? Real(c) : TopLeftXToBaseX(layout_, id, Real(c));
            else if (Named(c, "angle"))
                record.angle = Real(c);
            else if (Named(c, "objectLeading"))
                static_cast<void>(SetTextObjectLeading(layout_, id, Real(c)));
        }
        static_cast<void>(SetTextBaseProperties(L(), id, &record));
    }

    void Tag(const DOM_Node& element, uint16_t id) {
        LayoutTagData tag{};
        tag.version = 1;
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "seClass"))
                tag.seClass = uint8_t(ReadInteger(Value8(c)));
            else if (Named(c, "seCode"))
                tag.seCode = uint16_t(ReadInteger(Value8(c)));
            // The writer's name for the text and the older one.
            else if (Named(c, "fileString") || Named(c, "seString"))
                CopyText(Value16(c), tag.fileString, kLayoutTagUnits);
        }
        static_cast<void>(SetLayoutTag(layout_, id, &tag));
    }

    void LogoItems(const DOM_Node& element, uint16_t id) {
        for (const DOM_Node& pair : Children(element)) {
            if (!Named(pair, "LogoPair")) continue;
            const DOM_Node index = Child(pair, "index"), logo = Child(pair, "logoReference");
            // A pair needs both its parts; half a pair is passed over without making a logo.
            if (index.isNull() || logo.isNull()) continue;
            const uint32_t at = ReadUnsigned(Value8(index));
            // The index goes on as a signed number, so larger values would turn negative. An index
            // written as -1 reads as 4294967295 and is dropped here.
            if (at > uint32_t(INT32_MAX)) continue;
            static_cast<void>(SetCharLogo(L(), id, int32_t(at), int32_t(Logo(ReadUnsigned(Value8(logo))))));
        }
    }

    static ControlPointData ControlPointOf(const DOM_Node& element) {
        // A part that is missing stays at 0, 0. The coordinates are attributes here, whereas a
        // plain Point has them as child elements, which is why the two forms are read by different
        // code.
        ControlPointData p{};
        p.version = 1;
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "cp"))
                p.cp = {RealAttribute(c, "x"), RealAttribute(c, "y")};
            else if (Named(c, "forward"))
                p.forward = {RealAttribute(c, "x"), RealAttribute(c, "y")};
            else if (Named(c, "backward"))
                p.backward = {RealAttribute(c, "x"), RealAttribute(c, "y")};
            else if (Named(c, "continuity"))
                p.continuity = int32_t(ReadUnsigned(Value8(c)));
        }
        return p;
    }

    void Spline(const DOM_Node& element, uint16_t id) {
        SplineDataRecord record{};
        record.version = 2;
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "active")) {
                // The enclosure is switched at once, while offset, sizes and points are gathered
                // and stored together after the loop.
                if (ReadFlag(Value8(c))) static_cast<void>(SetTextEnclosure(layout_, id, kSplineText));
            } else if (Named(c, "offset"))
                record.offset = Real(c);
            else if (Named(c, "crsrX"))
                record.crsrX = Real(c);
            else if (Named(c, "crsrY"))
                record.crsrY = Real(c);
            else if (Named(c, "sizeX"))
                record.sizeX = Real(c);
            else if (Named(c, "sizeY"))
                record.sizeY = Real(c);
            else if (Named(c, "PolyPoints")) {
                for (const DOM_Node& p : Children(c)) {
                    if (Named(p, "Point")) {
                        double xy[2] = {};
                        PointElement(p, xy);
                        // A Point has no handles of its own: both handle entries get the point's
                        // coordinates, and the continuity is 0. A coordinate that is missing is 0.
                        record.points.push_back(
                            ControlPoint{{xy[0], xy[1]}, {xy[0], xy[1]}, {xy[0], xy[1]}, 0});
                    } else if (Named(p, "ControlPoint")) {
                        const ControlPointData d = ControlPointOf(p);
                        // The record built here takes the backward handle ahead of the forward
                        // one. Swapping the two would bend the curve the wrong way on both sides
                        // of the anchor.
                        record.points.push_back(
                            ControlPoint{d.cp, d.backward, d.forward, uint32_t(d.continuity)});
                    }
                }
            }
        }
        static_cast<void>(SetTextSplineData(layout_, id, &record));
    }

    void DrawPage(const DOM_Node& page, uint32_t layer) {
        for (const DOM_Node& c : Children(page))
            if (IsGraphic(c)) Graphic(c, layer);
    }

    void Graphic(const DOM_Node& element, uint32_t layer) {
        const uint16_t requested = Requested(element);
        // Made at position 0, 0; the cursor, the sizes and the rotation follow from
        // GraphicGeometry.
        const uint16_t id = uint16_t(CreateGraphicObject(layout_, layer, 0.0, 0.0, 0, requested));
        if (id == 0) return;
        if (requested != 0) context_.objects[requested] = id;
        const DOM_Node graphicElement = Child(element, "GraphicSpec");
        const DOM_Node primitiveElement =
            graphicElement.isNull() ? DOM_Node() : Child(graphicElement, "gPrimitive");
        // Without a primitive the object remains as created. It has already been entered in the
        // map, so a group can still contain it.
        if (primitiveElement.isNull()) return;
        const uint32_t read = ReadUnsigned(Value8(primitiveElement));
        // Some kinds in the file are stored as others: 10 and 11 become 18, 13 and 14 become 1,
        // and the rest keep their number. The number as read is kept, because 10 and 11 also need
        // the winding set further down.
        const uint32_t primitive = read == 10 || read == 11 ? 18 : read == 13 || read == 14 ? 1 : read;
        const GraphicPrimitiveData record{12, 1, primitive};
        static_cast<void>(SetGraphicPrimitive(L(), id, &record));
        const DOM_Node geometry = Child(element, "GraphicGeometry");
        if (!geometry.isNull()) Geometry(geometry, id);
        // Follows the geometry so that a winding element there cannot undo it for these two kinds.
        if (read == 10 || read == 11) static_cast<void>(SetGraphicWinding(L(), id, 1));
        for (const DOM_Node& c : Children(element)) {
            if (Named(c, "LineParameters")) {
                LineParametersData line{};
                line.version = 2;
                const std::string caps = Attribute(c, "EndCaps"), join = Attribute(c, "JoinType");
                // Reading an empty string gives 0, so the missing attribute has to be caught to
                // get the default join of 1; for the caps the default is 0 either way.
                line.EndCaps = caps.empty() ? 0 : ReadInteger(caps);
                line.JoinType = join.empty() ? 1 : ReadInteger(join);
                line.LineWidth = RealAttribute(c, "LineWidth");
                line.MiterLimit = RealAttribute(c, "MiterLimit");
                const std::string wind = Attribute(c, "windBeziers");
                // ReadFlag answers true for an empty text, so without the first test a missing
                // attribute would switch the setting on.
                line.windBeziers = !wind.empty() && ReadFlag(wind) ? 1 : 0;
                static_cast<void>(SetLineParameters(L(), id, line, LineParametersRule::kAsStored));
            } else if (Named(c, "LogoFile")) {
                uint32_t logo = 0;
                for (const DOM_Node& r : Children(c))
                    if (Named(r, "reference")) logo = Logo(ReadUnsigned(Value8(r)));
                if (logo != 0) static_cast<void>(SetGraphicLogo(L(), id, logo));
            } else if (Named(c, "BaseID")) {
                const DOM_Node ref = Child(c, "styleRef");
                // 0 marks the lack of a styleRef. That case and a style that could not be made
                // both end in the default style, so a BaseID element leaves the object with a
                // style in either case.
                const uint32_t style = ref.isNull() ? 0 : Style(ReadUnsigned(Value8(ref)));
                if (style != 0 && StyleExists(L(), style))
                    static_cast<void>(SetGraphicStyle(L(), id, style));
                else
                    static_cast<void>(SetGraphicDefaultStyle(layout_, id));
            } else if (Named(c, "PolyPoints")) {
                ControlPoints points;
                for (const DOM_Node& p : Children(c)) {
                    if (Named(p, "Point")) {
                        Point2 at;
                        // Points of a graphic name their coordinates geX and geY, unlike the x and
                        // y of spline and box points, so PointElement cannot read them.
                        for (const DOM_Node& q : Children(p)) {
                            if (Named(q, "geX"))
                                at.x = Real(q);
                            else if (Named(q, "geY"))
                                at.y = Real(q);
                        }
                        points.push_back(ControlPoint{at, at, at, 0});
                    } else if (Named(p, "ControlPoint")) {
                        const ControlPointData d = ControlPointOf(p);
                        points.push_back(ControlPoint{d.cp, d.backward, d.forward, uint32_t(d.continuity)});
                    }
                }
                AddGraphicPoints(layout_, id, points);
            }
        }
    }

    void Geometry(const DOM_Node& geometry, uint16_t id) {
        for (const DOM_Node& c : Children(geometry)) {
            if (Named(c, "gRotate"))
                static_cast<void>(SetGraphicRotation(layout_, id, Real(c)));
            else if (Named(c, "Fillets")) {
                static constexpr const char* kNames[8] = {"fillet0", "fillet1", "fillet2", "fillet3",
                                                          "fillet4", "fillet5", "fillet6", "fillet7"};
                double fillets[8];
                // The eight values are set together, and one whose attribute is missing becomes 0.
                for (size_t i = 0; i < 8; ++i) fillets[i] = RealAttribute(c, kNames[i]);
                static_cast<void>(SetFillets(L(), id, fillets));
            } else if (Named(c, "gAttribute"))
                static_cast<void>(SetGraphicAttributes(layout_, id, ReadUnsigned(Value8(c))));
            else if (Named(c, "gCrsrX"))
                static_cast<void>(SetObjectX(L(), id, Real(c)));
            else if (Named(c, "gCrsrY"))
                static_cast<void>(SetObjectY(L(), id, Real(c)));
            else if (Named(c, "gSizeX"))
                static_cast<void>(SetGraphicWidth(L(), id, Real(c)));
            else if (Named(c, "gSizeY"))
                static_cast<void>(SetGraphicHeight(L(), id, Real(c)));
            else if (Named(c, "Skew")) {
                // Both angles go into one call, so giving just one of them sets the other to 0.
                double h = 0.0, v = 0.0;
                for (const DOM_Node& s : Children(c)) {
                    if (Named(s, "horizontal"))
                        h = Real(s);
                    else if (Named(s, "vertical"))
                        v = Real(s);
                }
                static_cast<void>(SetSkew(L(), id, &h, &v));
            } else if (Named(c, "winding"))
                static_cast<void>(SetGraphicWinding(L(), id, ReadFlag(Value8(c))));
        }
        // The single value for all eight corners is looked up after the loop, so it replaces a
        // Fillets element wherever either of them stands in the file.
        const DOM_Node fillet = Child(geometry, "gFillet");
        if (!fillet.isNull()) {
            double fillets[8];
            std::fill(std::begin(fillets), std::end(fillets), Real(fillet));
            static_cast<void>(SetFillets(L(), id, fillets));
        }
    }

    void MergeGroups(const DOM_Node& element, uint32_t layer) {
        for (const DOM_Node& g : Children(element)) {
            if (!Named(g, "Group")) continue;
            const uint32_t group = CreateRenderGroup(layout_, layer);
            if (group == 0) continue;
            GroupPropertiesData record{2, 0, 1.0};
            for (const DOM_Node& c : Children(g)) {
                if (Named(c, "ObjectID")) {
                    // Turns the file's id into the layout's. It finds just what has been made so
                    // far, so groups see the objects of earlier layers and of the pages ahead of
                    // them in their own layer; an id without an object is left out.
                    const uint16_t object = Object(ReadInteger(Attribute(c, "value")));
                    if (object != 0) static_cast<void>(AddObjectToGroup(L(), group, object));
                } else if (Named(c, "punchThru")) {
                    record.punchThru = ReadFlag(Value8(c)) ? 1 : 0;
                } else if (Named(c, "opacity")) {
                    record.opacity = Real(c);
                }
            }
            // Stored after the members are added. Without a punchThru or opacity element the
            // initial values of the record go in.
            static_cast<void>(SetGroupProperties(L(), group, &record));
        }
    }

    // What the Layers section would make, checked against the bytes of the file before anything is
    // made: each kind may take at most one record per so many bytes of the input, a share that every
    // file the writer makes keeps (its least layer, chain, object and point take several times that
    // much in either encoding), so that the memory a read takes stays in proportion to its input.
    struct LayerCounts {
        uint64_t layers = 0, chains = 0, objects = 0, points = 0, groups = 0;
    };
    static constexpr uint64_t kBytesPerLayer = 32, kBytesPerChain = 32, kBytesPerObject = 64,
                              kBytesPerPoint = 16, kBytesPerGroup = 16;
    void CheckCounts(const LayerCounts& counts) const {
        const struct {
            uint64_t count, share;
            const char* what;
        } kinds[] = {{counts.layers, kBytesPerLayer, "layers"},
                     {counts.chains, kBytesPerChain, "text chains"},
                     {counts.objects, kBytesPerObject, "objects"},
                     {counts.points, kBytesPerPoint, "control points"},
                     {counts.groups, kBytesPerGroup, "render groups"}};
        // Dividing the size avoids a product that could overflow. A file of 6400 bytes may hold
        // 100 objects and fails at 101; the division rounds down, so 63 bytes allow none.
        for (const auto& kind : kinds)
            if (kind.count > inputBytes_ / kind.share)
                throw LayoutReadError(std::to_string(kind.count) + " " + kind.what + " in " +
                                      std::to_string(inputBytes_) + " bytes, more than one per " +
                                      std::to_string(kind.share) + " bytes");
    }

    LayoutRecord& layout_;
    // Fixed for the life of the reader, so the limits in CheckCounts refer to the whole input and
    // not to a single section.
    const uint64_t inputBytes_;
    LayoutReadContext context_;
};

// A read that failed, and why, to the debug log: the caller has only the failure code.
void ReportReadFailure(const std::string& reason) {
    win32::OutputDebugStringA(("Layout XML not read: " + reason + "\n").c_str());
}

// The parsed document of the block's bytes; null when they give none with a root element (the
// parser's message with its line and column go to the debug log).
dom1::DOM_Document Parse(Lumaret::DataBlock& block) {
    // The bytes are used where they lie, so parsing has to finish before UnlockData below. The
    // document is used by the caller after the parser is gone and the block is unlocked.
    void* address = block.LockData();
    const uint32_t size = block.GetSize();
    dom1::DOM_Document document;
    if (address == nullptr || size == 0) {
        ReportReadFailure("no bytes");
    } else {
        try {
            dom1::DOMParser parser;
            const dom1::MemBufInputSource source(static_cast<const uint8_t*>(address), size,
                                                 "LumaretLayouts");
            parser.parse(source);
            document = parser.getDocument();
        } catch (const dom1::XMLException& failure) {
            // Drops whatever the failed parse may have left, so the caller sees a null document
            // and not a partial one.
            document = dom1::DOM_Document();
            ReportReadFailure(std::string(failure.what()) + " at line " + std::to_string(failure.line()) +
                              ", column " + std::to_string(failure.column()));
        }
    }
    // Pairs with a lock that gave an address, also when the size was 0 or the parse failed.
    if (address != nullptr) block.UnlockData(address);
    return document;
}

} // namespace reading

using dom1::DOM_Element;
using dom1::DOM_Node;
using reading::Child;

// Has the form of a LayoutXmlReader, so LoadLayout can be given it. It answers 0 for a complete
// read, -30 for a null argument and -1 for the other failures, with the reason in the debug log.
int32_t ReadLayoutXmlDocument(LayoutRecord* layout, Lumaret::DataBlock* block) {
    if (layout == nullptr || block == nullptr) return -30;
    // Parsing comes before anything touches the layout: input that is not well formed, or has no
    // root element, leaves the old content standing.
    const dom1::DOM_Document document = reading::Parse(*block);
    const DOM_Element root = document.isNull() ? DOM_Element() : document.getDocumentElement();
    if (root.isNull()) return -1;
    // Lives until the function returns, so the hooks and listeners come back on the failing paths
    // as well, after the content has been read and not during it.
    reading::HookSuspension suspended(*layout);
    ClearLayout(*layout);
    DOM_Node start = root;
    const DOM_Node envelope = Child(root, "Corvane_Title"), layouts = Child(root, "LumaretLayouts");
    // The layouts sit one level deeper when the root has both of these children. With just one of
    // them, or neither, the Layout element is looked for directly below the root.
    if (!envelope.isNull() && !layouts.isNull()) start = layouts;
    const DOM_Node layoutElement = Child(start, "Layout");
    // By now the layout has been cleared, so a well-formed document without a Layout element
    // leaves it empty.
    if (layoutElement.isNull()) {
        reading::ReportReadFailure("no Layout element");
        return -1;
    }
    try {
        // The reader and its id maps exist for this one call, so numbers from one file cannot be
        // taken for those of the next.
        reading::Reader(*layout, block->GetSize()).ReadLayout(layoutElement);
    } catch (const std::exception& failure) {
        reading::ReportReadFailure(failure.what());
        // What was read before the failure stays in the layout; it is neither rolled back nor
        // cleared again here.
        return -1;
    }
    return 0;
}

} // namespace restrel::xml
