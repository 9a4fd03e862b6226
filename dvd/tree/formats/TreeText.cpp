// The tree text format: writing trees, arrays, child lines and roots, and parsing text into a tree.
// Both walk nested containers with an explicit stack, so the depth of a tree costs heap, not the caller's
// stack.
#include "dvd/tree/formats/TreeText.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/NameChars.h"
#include "dvd/tree/TreeInternal.h"

namespace {

// ---- Writing ----------------------------------------------------------------------------------

// Raw bytes, untouched by the stream's width, fill and base settings (the value writers change them).
void Put(std::ostream& out, std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Indentation: deep trees indent by thousands of tabs, so they go out in blocks.
void PutTabs(std::ostream& out, int32_t count) {
    static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    constexpr int32_t kBlock = sizeof kTabs - 1;
    for (; count > 0; count -= kBlock) out.write(kTabs, count < kBlock ? count : kBlock);
}

void PutDecimal(std::ostream& out, int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.write(digits, result.ptr - digits);
}

// The start of a child line: the index comment of an array element (standing in place of one tab),
// the indentation, and for a named child its name and " = ", with a line break and the indentation
// again when the value is a tree or an array.
void PutLineHead(std::ostream& out, const ConstAVTreeRef& ref, int32_t indent, int32_t elementIndex) {
    int32_t tabs = indent;
    if (elementIndex != -1) {
        Put(out, "/*");
        PutDecimal(out, elementIndex);
        Put(out, "*/");
        --tabs;
    }
    PutTabs(out, tabs);
    const std::string& name = ref.GetName().Text();
    if (!name.empty()) {
        Put(out, name);
        Put(out, " = ");
        if (IsContainerClass(ref.GetStorageClass())) {
            out.put('\n');
            PutTabs(out, indent);
        }
    }
}

// One container being written: the children still to write and how its lines are laid out.
struct OpenContainer {
    const AVTreeMultiNode* node;
    bool isTree;
    int32_t indent;
    uint32_t next;  // index of the next child
    uint32_t count; // ChildCount when opened
    bool wroteChild;
};

// Writes a tree or an array and every container below it.
void WriteContainer(std::ostream& out, const AVTreeMultiNode& top, int32_t indent) {
    std::vector<OpenContainer> open;
    // Writes the opening of a container, or the whole of an empty one; true when it was opened.
    auto begin = [&](const AVTreeMultiNode& node, int32_t level) {
        const bool isTree = node.GetStorageClass() == StorageClass::Tree;
        const uint32_t count = node.ChildCount();
        if (count == 0) {
            Put(out, isTree ? "{}" : "[]");
            return false;
        }
        Put(out, isTree ? "{" : "[\n");
        open.push_back({&node, isTree, level, 0, count, false});
        return true;
    };
    // What follows a child line: ";" in a tree, ",\n" between array elements, "\n" after the last one.
    auto endLine = [&](const OpenContainer& container, uint32_t index) {
        if (container.isTree) {
            Put(out, ";");
        } else {
            Put(out, index + 1 < container.count ? ",\n" : "\n");
        }
    };

    if (!begin(top, indent)) return;
    while (!open.empty()) {
        OpenContainer& container = open.back();
        if (container.next == container.count) {
            if (container.isTree) {
                if (container.wroteChild) {
                    out.put('\n');
                    PutTabs(out, container.indent);
                }
                Put(out, "}");
            } else {
                PutTabs(out, container.indent);
                Put(out, "]");
            }
            open.pop_back();
            if (!open.empty()) endLine(open.back(), open.back().next - 1);
            continue;
        }
        const uint32_t index = container.next++;
        const AVTreeBase::ConstChildIterator child = container.node->GetChildRefAt(index);
        if (container.isTree) {
            // Static slots at their key's default are not written.
            if (AVTreeBase::IsAbsent(child)) continue;
            container.wroteChild = true;
            out.put('\n');
        }
        const ConstAVTreeRef& ref = child.GetRef();
        const int32_t level = container.indent + 1;
        PutLineHead(out, ref, level, container.isTree ? -1 : static_cast<int32_t>(index));
        if (IsContainerClass(ref.GetStorageClass())) {
            // `container` may move when the child is opened: only open.back() is used from here.
            if (begin(*ref.AsMultiNode(), level)) continue;
        } else {
            ref.WriteValue(out, level);
        }
        endLine(open.back(), index);
    }
}

// ---- Reading ----------------------------------------------------------------------------------

// Identifiers and numbers keep this many characters; the rest of a longer one is read and dropped.
constexpr std::size_t kMaxTokenText = 4095;

bool IsSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

using treechars::HexValue;
using treechars::IsDigit;
using treechars::IsNameChar;
using treechars::IsNameStart;

bool EqualsNoCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// The value of a decimal float text that is beyond the range of a double, as the C library's
// conversion gives it: infinity when the number is too large, zero when it is too small.
double OutOfRangeValue(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    // Decimal position of the first significant digit, relative to the decimal point.
    int64_t position = 0;
    bool significant = false;
    bool afterPoint = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            afterPoint = true;
        } else if (!afterPoint) {
            if (significant || text[i] != '0') {
                ++position;
                significant = true;
            }
        } else if (!significant) {
            if (text[i] == '0') {
                --position;
            } else {
                significant = true;
            }
        }
    }
    int64_t exponent = 0;
    if (i < text.size()) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        for (; i < text.size() && exponent < 100000; ++i) exponent = exponent * 10 + (text[i] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    const double magnitude = position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// The tokenizer and parser of one text. It reads the stream's buffer one character at a time and
// looks one character ahead without taking it, so that nothing after the root is consumed.
class TreeTextParser {
public:
    explicit TreeTextParser(std::istream& in) : in_(in) {
        const std::istream::sentry sentry(in, /*noskipws=*/true);
        if (sentry) buffer_ = in.rdbuf();
    }

    AVTreeBase* ParseRoot();

private:
    enum class Kind { End, Identifier, Bool, Int, Int64, Float, String, Bad, Char };

    struct Token {
        Kind kind = Kind::End;
        char ch = 0;          // Char
        uint16_t format = 0;  // Int, Int64, String: the format bits the text form selects
        uint64_t integer = 0; // Bool (0 or 1), Int, Int64
        double real = 0.0;    // Float
    };

    static constexpr int kEnd = std::char_traits<char>::eof();

    int Peek() {
        if (buffer_ == nullptr) return kEnd;
        const int c = buffer_->sgetc();
        if (c == kEnd) in_.setstate(std::ios_base::eofbit);
        return c;
    }

    // Takes one character, counting line feeds, carriage return plus line feed, and lone carriage
    // returns as one line break each.
    int Get() {
        if (buffer_ == nullptr) return kEnd;
        const int c = buffer_->sbumpc();
        if (c == kEnd) {
            in_.setstate(std::ios_base::eofbit);
        } else if (c == '\n') {
            if (!afterReturn_) ++line_;
            afterReturn_ = false;
        } else {
            if (c == '\r') ++line_;
            afterReturn_ = c == '\r';
        }
        return c;
    }

    void Keep(int c) {
        if (text_.size() < kMaxTokenText) text_.push_back(static_cast<char>(c));
    }
    void KeepDigits() {
        while (IsDigit(Peek())) Keep(Get());
    }

    void Next();
    void SkipToNextToken(bool& slash);
    void ReadIdentifier();
    void ReadNumber(int first);
    void ReadRadix(int bitsPerDigit, uint32_t intDigits, uint16_t format);
    void ReadString();
    void ReadHexString();

    void SetChar(char c) {
        token_.kind = Kind::Char;
        token_.ch = c;
    }
    bool IsChar(char c) const { return token_.kind == Kind::Char && token_.ch == c; }

    [[noreturn]] void Fail(const char* message) const {
        throw std::runtime_error("Error parsing AVTree: line " + std::to_string(line_) + "; " + message);
    }
    [[noreturn]] void FailUnrecognized() const {
        throw std::runtime_error("Urecognized node at line " + std::to_string(line_));
    }

    AVTreeBase* MakeLeaf(const NameAtom& name) const;

    std::istream& in_;
    std::streambuf* buffer_ = nullptr;
    uint64_t line_ = 0;
    bool afterReturn_ = false;
    Token token_;
    std::string text_; // identifier text, number text or string bytes of the current token
};

// Skips white space and comments; a "/" that starts neither comment has been taken and is reported
// through `slash`.
void TreeTextParser::SkipToNextToken(bool& slash) {
    slash = false;
    for (;;) {
        const int c = Peek();
        if (IsSpace(c)) {
            Get();
            continue;
        }
        if (c != '/') return;
        Get();
        const int second = Peek();
        if (second == '*') {
            Get();
            // Runs to the next "*/" or to the end of the input; comments do not nest.
            int previous = 0;
            for (int d = Get(); d != kEnd; d = Get()) {
                if (previous == '*' && d == '/') break;
                previous = d;
            }
        } else if (second == '/') {
            while (Peek() != kEnd && Peek() != '\n' && Peek() != '\r') Get();
        } else {
            slash = true;
            return;
        }
    }
}

void TreeTextParser::Next() {
    token_ = Token();
    text_.clear();
    bool slash = false;
    SkipToNextToken(slash);
    if (slash) {
        SetChar('/');
        return;
    }
    const int c = Peek();
    if (c == kEnd) {
        token_.kind = Kind::End;
    } else if (IsNameStart(c)) {
        ReadIdentifier();
    } else if (IsDigit(c) || c == '-' || c == '.' || c == '+') {
        ReadNumber(Get());
    } else if (c == '$') {
        Get();
        ReadRadix(4, 8, kFormatHex);
    } else if (c == '%') {
        Get();
        ReadRadix(1, 32, kFormatBinary);
    } else if (c == '"') {
        Get();
        ReadString();
    } else {
        SetChar(static_cast<char>(Get()));
    }
}

void TreeTextParser::ReadIdentifier() {
    while (IsNameChar(Peek())) Keep(Get());
    if (EqualsNoCase(text_, "true") || EqualsNoCase(text_, "false")) {
        token_.kind = Kind::Bool;
        token_.integer = EqualsNoCase(text_, "true") ? 1 : 0;
    } else {
        token_.kind = Kind::Identifier;
    }
}

// Decimal numbers. A "-" or "." at the start, or a "." after the digits, makes a float (with an
// optional exponent); other numbers are ints, saturating at 2^32 - 1, or with "ULL" int64 modulo 2^64.
void TreeTextParser::ReadNumber(int first) {
    bool isFloat = first == '-' || first == '.';
    if (first == '+') {
        if (!IsDigit(Peek()) && Peek() != '.') {
            SetChar('+');
            return;
        }
    } else {
        Keep(first);
    }
    KeepDigits();
    if (first != '.' && Peek() == '.') {
        isFloat = true;
        Keep(Get());
        KeepDigits();
    }
    if (isFloat) {
        if (Peek() == 'e' || Peek() == 'E') {
            Keep(Get());
            if (Peek() == '+' || Peek() == '-') Keep(Get());
            KeepDigits();
        }
        double value = 0.0; // a text without digits ("-", ".") reads as 0
        const auto result = std::from_chars(text_.data(), text_.data() + text_.size(), value);
        if (result.ec == std::errc::result_out_of_range) value = OutOfRangeValue(text_);
        token_.kind = Kind::Float;
        token_.real = value;
        return;
    }
    bool isInt64 = false;
    if (Peek() == 'U') {
        Get();
        if (Peek() == 'L') {
            Get();
            if (Peek() == 'L') {
                Get();
                isInt64 = true;
            }
        }
    }
    uint64_t value = 0;
    for (const char digit : text_) {
        const uint64_t d = static_cast<uint64_t>(digit - '0');
        if (isInt64) {
            value = value * 10 + d; // modulo 2^64
        } else {
            value = value * 10 + d;
            if (value > UINT32_MAX) {
                value = UINT32_MAX;
                break;
            }
        }
    }
    token_.kind = isInt64 ? Kind::Int64 : Kind::Int;
    token_.integer = value;
}

// "$" or "%" numbers: up to `intDigits` digits make an int, more an int64 (the first digits of a longer
// run are pushed out); no digits at all read as 0.
void TreeTextParser::ReadRadix(int bitsPerDigit, uint32_t intDigits, uint16_t format) {
    const int maxDigit = (1 << bitsPerDigit) - 1;
    uint64_t value = 0;
    uint64_t digits = 0;
    for (;;) {
        const int digit = HexValue(Peek());
        if (digit < 0 || digit > maxDigit) break;
        Get();
        value = (value << bitsPerDigit) | static_cast<uint64_t>(digit);
        ++digits;
    }
    token_.kind = digits > intDigits ? Kind::Int64 : Kind::Int;
    token_.integer = token_.kind == Kind::Int ? (value & UINT32_MAX) : value;
    token_.format = format;
}

// A quoted string after its opening quote. The end of the input closes it; a malformed escape makes a
// bad token.
void TreeTextParser::ReadString() {
    token_.kind = Kind::String;
    for (bool first = true;; first = false) {
        int c = Get();
        if (c == kEnd || c == '"') return;
        if (c == '\\') {
            const int escaped = Get();
            if (escaped == kEnd) {
                token_.kind = Kind::Bad;
                return;
            }
            if (first && escaped == '$') {
                ReadHexString();
                return;
            }
            switch (escaped) {
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case 't':
                c = '\t';
                break;
            case 'x': {
                const int high = HexValue(Get());
                const int low = high < 0 ? -1 : HexValue(Get());
                if (low < 0) {
                    token_.kind = Kind::Bad;
                    return;
                }
                c = high * 16 + low;
                break;
            }
            default:
                c = escaped;
                break;
            }
        }
        text_.push_back(static_cast<char>(c));
    }
}

// The bytes of a hex string after its opening "\$": pairs of hex digits, any white space between them.
void TreeTextParser::ReadHexString() {
    token_.kind = Kind::String;
    token_.format = kFormatHex;
    int high = -1; // first digit of a pair, while the pair is open
    for (;;) {
        const int c = Get();
        if (c == kEnd || c == '"') break;
        if (IsSpace(c)) continue;
        const int digit = HexValue(c);
        if (digit < 0) {
            token_.kind = Kind::Bad;
            return;
        }
        if (high < 0) {
            high = digit;
        } else {
            text_.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) token_.kind = Kind::Bad; // odd number of digits
}

AVTreeBase* TreeTextParser::MakeLeaf(const NameAtom& name) const {
    switch (token_.kind) {
    case Kind::Bool:
        return new AVTreeLeaf(name, token_.integer != 0);
    case Kind::Int:
        return new AVTreeLeaf(name, static_cast<uint32_t>(token_.integer), token_.format);
    case Kind::Int64:
        return new AVTreeLeaf(name, static_cast<uint64_t>(token_.integer), token_.format);
    case Kind::Float:
        return new AVTreeLeaf(name, token_.real);
    case Kind::String:
        return new AVTreeLeaf(name, text_, token_.format);
    case Kind::End:
        Fail("unexpected EOF");
    case Kind::Bad:
        Fail("bad token");
    default:
        FailUnrecognized();
    }
}

AVTreeBase* TreeTextParser::ParseRoot() {
    // The containers open around the current position, outermost first. A container joins its parent
    // when it is closed, so that nothing of an unfinished text is linked into a deep chain.
    struct Open {
        NodePtr node;
        NameAtom name; // given to the container when it closes
        bool isTree;
        TreeMemberCollector members; // a tree's members until it closes
    };
    std::vector<Open> open;
    // Where the current token stands: at the start of a node (a root or an array element, which may be
    // named), at the start of a value, or inside a container after "{", "[", or a finished child.
    enum class At { Node, Value, Inside };
    At at = At::Node;
    NameAtom name;

    Next();
    for (;;) {
        NodePtr finished;
        switch (at) {
        case At::Node:
            name = NameAtom();
            if (token_.kind == Kind::Identifier) {
                name = InternName(text_);
                Next();
                if (!IsChar('=')) Fail("equals sign required");
                Next();
            }
            at = At::Value;
            continue;
        case At::Value:
            if (IsChar('{') || IsChar('[')) {
                if (open.size() >= kMaxTreeTextNesting) Fail("nesting too deep");
                const bool isTree = IsChar('{');
                AVTreeBase* container = isTree ? static_cast<AVTreeBase*>(new AVTree()) : new AVTreeArray();
                open.push_back({NodePtr(container), std::move(name), isTree, {}});
                name = NameAtom();
                Next();
                at = At::Inside;
                continue;
            }
            finished = MakeLeaf(name);
            break;
        case At::Inside: {
            Open& container = open.back();
            if (IsChar(container.isTree ? '}' : ']')) {
                if (container.isTree) container.members.Finish(*container.node->AsMultiNode());
                finished = std::move(container.node);
                if (!container.name.IsNull()) finished->Rename(container.name);
                open.pop_back();
                break;
            }
            if (container.isTree) {
                if (token_.kind != Kind::Identifier) Fail("identifier required");
                name = InternName(text_);
                Next();
                if (!IsChar('=')) Fail("equals sign required");
                Next();
                at = At::Value;
                continue;
            }
            if (container.node->AsMultiNode()->ChildCount() != 0) {
                if (!IsChar(',')) Fail("comma expected");
                Next();
            }
            at = At::Node;
            continue;
        }
        }
        // A node is complete: it is the root, or it joins the innermost open container. A tree takes
        // its members in sorted order when it closes, but a name it already has is refused here, as
        // the checked add refuses it.
        if (open.empty()) return finished.Detach();
        Open& parent = open.back();
        if (!parent.isTree) {
            parent.node->AsMultiNode()->AddChild(finished.Get());
        } else if (!parent.members.Add(finished.Get())) {
            throw std::runtime_error("Item " + finished->GetNameText() + " already exists in tree " +
                                     parent.node->GetPathText());
        }
        Next();
        if (open.back().isTree && IsChar(';')) Next();
        at = At::Inside;
    }
}

} // namespace

// ---- Node writers ---------------------------------------------------------------------------------

std::ostream& AVTree::WriteText(std::ostream& out, int32_t indent) const {
    WriteContainer(out, *this, indent);
    return out;
}

std::ostream& AVTreeArray::WriteText(std::ostream& out, int32_t indent) const {
    WriteContainer(out, *this, indent);
    return out;
}

void AVTreeRef::WriteNamed(std::ostream& out, int32_t indent, int32_t elementIndex) const {
    PutLineHead(out, ConstAVTreeRef(*this), indent, elementIndex);
    WriteValue(out, indent);
}

std::ostream& operator<<(std::ostream& out, const AVTreeBase& root) {
    const std::ostream::sentry sentry(out);
    if (sentry) ConstAVTreeRef(&root).WriteNamed(out, 0, -1);
    return out;
}

AVTreeBase* ParseAVTreeText(std::istream& in) {
    return TreeTextParser(in).ParseRoot();
}
