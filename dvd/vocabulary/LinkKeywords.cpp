// Link keywords of menu templates, the link text read and written with them, and the menu layout constants
// beside them.
#include "dvd/vocabulary/LinkKeywords.h"

#include <cstddef>
#include <limits>
#include <vector>

#include "dvd/platform/base/geometry/Rectangles.h"

namespace LinkKeywords {

const std::string kKeywords[kKeywordCount] = {
    "",      "TITLE",     "ROOT",   "GOUP",       "NEXT",   "PREVIOUS", "CHAPTER",   "FOLDER",
    "INDEX", "INDEXSELF", "SCROLL", "PAGENUMBER", "SYSTEM", "SORT",     "BITBUDGET",
};

std::string WriteLink(const Link& link) {
    std::string text = link.kind >= 0 && link.kind < kKeywordCount ? kKeywords[link.kind] : std::string();
    if (link.number != 0) {
        text += ' ';
        text += link.number == -1 ? std::string("X") : std::to_string(link.number);
    }
    if ((link.flags & 0x3FFFFFFu) != 0) {
        text += ' ';
        for (int bit = 0; bit < 26; ++bit)
            if (link.flags & (1u << bit)) text += static_cast<char>('A' + bit);
    }
    return text;
}

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

uint32_t Letters(std::string_view word) {
    uint32_t flags = 0;
    for (char c : word)
        if (c >= 'A' && c <= 'Z') flags |= 1u << (c - 'A');
    return flags;
}

int32_t Number(std::string_view word) {
    int64_t value = 0;
    for (char c : word) {
        if (!IsDigit(c)) break;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

// Splits at single spaces; a space inside double quotes or a bracket pair ( ), < >, [ ], { } does not
// split. An opening mark left unclosed keeps the rest of the text in its field. Only the first
// `count` fields are kept.
std::vector<std::string_view> SplitFields(std::string_view text, std::size_t count) {
    std::vector<std::string_view> fields;
    std::string closers; // the marks that would close the open groups, innermost last
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size() && fields.size() < count; ++at) {
        const char c = text[at];
        if (!closers.empty() && c == closers.back()) {
            closers.pop_back();
        } else if (c == '"') {
            closers.push_back('"');
        } else if (c == '(' || c == '<' || c == '[' || c == '{') {
            closers.push_back(c == '(' ? ')' : c == '<' ? '>' : c == '[' ? ']' : '}');
        } else if (c == ' ' && closers.empty()) {
            fields.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    if (fields.size() < count) fields.push_back(text.substr(start));
    return fields;
}

} // namespace

Link ReadLink(std::string_view text) {
    Link link;
    if (text.size() < 4) return link;
    std::string upper(text);
    for (char& c : upper) c = Upper(c);
    const std::vector<std::string_view> fields = SplitFields(upper, 3);
    const auto field = [&](std::size_t n) { return n <= fields.size() ? fields[n - 1] : std::string_view(); };
    for (int32_t kind = 1; kind < kKeywordCount; ++kind)
        if (field(1) == kKeywords[kind]) link.kind = kind;
    if (link.kind == 0) return link;
    std::string_view hand = field(2);
    if (!hand.empty() && IsDigit(hand[0])) {
        link.number = Number(hand);
        hand = field(3);
        if (hand.empty()) return link;
    }
    if (hand == "X") {
        link.number = -1;
        hand = field(3);
    }
    link.flags = Letters(hand);
    return link;
}

const DoubleRect kMenuFrame = DoubleRect::FromEdges(0, 0, 640, 480);
const DoubleRect kMenuInnerArea = DoubleRect::FromEdges(0.1, 0.1, 0.9, 0.9);

const std::string kCacheImageExtension(".bmp");
const std::string kUniqueCountsName("uniqueCounts");

} // namespace LinkKeywords
