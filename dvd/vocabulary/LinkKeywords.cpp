// Link keywords of menu templates, the link text read and written with them, and the menu layout constants
// beside them.
#include "dvd/vocabulary/LinkKeywords.h"

#include <cstddef>
#include <limits>
#include <vector>

#include "dvd/platform/geometry/Rectangles.h"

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

} // namespace

Link ReadLink(std::string_view text) {
    Link link;
    if (text.size() < 4) return link;
    std::string upper(text);
    for (char& c : upper) c = Upper(c);
    std::vector<std::string_view> words;
    std::string_view rest(upper);
    while (!rest.empty() && words.size() < 3) {
        const std::size_t blank = rest.find(' ');
        std::string_view word = rest.substr(0, blank);
        if (!word.empty()) words.push_back(word);
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    if (words.empty()) return link;
    for (int32_t kind = 1; kind < kKeywordCount; ++kind)
        if (words[0] == kKeywords[kind]) link.kind = kind;
    if (link.kind == 0) return link;
    if (words.size() >= 2) {
        if (IsDigit(words[1][0])) {
            link.number = Number(words[1]);
            if (words.size() >= 3) link.flags = Letters(words[2]);
        } else if (words[1] == "X") {
            link.number = -1;
            if (words.size() >= 3) link.flags = Letters(words[2]);
        } else {
            link.flags = Letters(words[1]);
        }
    }
    return link;
}

const DoubleRect kMenuFrame = DoubleRect::FromEdges(0, 0, 640, 480);
const DoubleRect kMenuInnerArea = DoubleRect::FromEdges(0.1, 0.1, 0.9, 0.9);

const std::string kCacheImageExtension(".bmp");
const std::string kUniqueCountsName("uniqueCounts");

} // namespace LinkKeywords
