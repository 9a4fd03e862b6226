// The chain flow over the line edits.
#include "title/document/rendering/ChainFlow.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>

#include "title/document/model/Groups.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/Boxes.h"
#include "title/document/rendering/CharacterClasses.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/rendering/Placement.h"

namespace restrel {

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
constexpr double kFitSlack = 0.0001;

uint32_t CharacterCount(const TE_RECORD& line) {
    return uint32_t(std::max(GetLastCharIndex(line), 0));
}

// The cell of character i turned back into the line's own frame.
Bounds CharacterCell(LayoutRecord& layout, TE_RECORD& line, uint32_t i) {
    const CharacterPlace place = PlaceCharacter(layout, line, i);
    const TextCharacter& c = line.characters[i];
    const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
    Bounds cell{place.x, place.top, place.x + c.advance, place.top + (td ? td->txHeight : 0.0)};
    RotatedBoxBounds(line.GetOrigin(), -line.GetRotation(), layout.pSCREENAR, cell);
    return cell;
}

bool Outside(const Bounds& cell, const Bounds& box) {
    return cell.left < box.left - kFitSlack || cell.top < box.top - kFitSlack ||
           cell.right > box.right + kFitSlack || cell.bottom > box.bottom + kFitSlack;
}

// The sum of the segment lengths of the line's traced path.
double PathLength(LayoutRecord& layout, TE_RECORD& line) {
    LineTrace::Pathv path;
    TracePathOfLine(layout, line, path);
    const std::vector<double>& f = path.flattened;
    double length = 0.0;
    LineTrace::ForEachRecord(f, [&](size_t offset, size_t n) {
        for (size_t i = offset + 2; i + 3 < offset + n; i += 2)
            length += std::hypot(f[i + 2] - f[i], f[i + 3] - f[i + 1]);
    });
    return length;
}

// The first and last non-blank characters, -1 when there is none.
std::pair<int32_t, int32_t> NonBlankEnds(const TE_RECORD& line) {
    int32_t first = -1, last = -1;
    for (uint32_t i = 0; i < CharacterCount(line); ++i)
        if (!IsBlankCharacter(line.characters[i])) {
            if (first < 0) first = int32_t(i);
            last = int32_t(i);
        }
    return {first, last};
}

void Relayout(LayoutRecord& layout, TE_RECORD& line) {
    static_cast<void>(RemeasureTextObject(layout, line));
    static_cast<void>(LineLayout(layout, line));
    for (CachedBox& box : line.boxes) box.valid = 0;
}

// Puts the line after the previous one, one line step down its own vertical axis; true when it moved.
bool PlaceAfter(LayoutRecord& layout, TextChain& chain, size_t k) {
    if (k == 0 || k >= chain.lines.size() || !chain.lines[k] || !chain.lines[k - 1]) return false;
    TE_RECORD& previous = *chain.lines[k - 1];
    TE_RECORD& line = *chain.lines[k];
    if (line.enclosingType == kSplineText) return false;
    const double step = LineHeight(layout, previous) + chain.leading;
    const double r = -line.GetRotation() * kDegreesToRadians;
    Point2 target{previous.XPos, previous.txBase + step};
    RotatePointAbout(target, Point2{previous.XPos, previous.txBase}, r, layout.pSCREENAR);
    const bool moved = line.XPos != target.x || line.txBase != target.y;
    line.XPos = target.x;
    line.txBase = target.y;
    return moved;
}

// Places the lines after line k, each after the one before, as far as one of them moves: a line left
// where it was leaves every line after it where it was.
void PlaceLinesAfter(LayoutRecord& layout, TextChain& chain, size_t k) {
    for (size_t j = k + 1; j < chain.lines.size(); ++j)
        if (chain.lines[j] && !PlaceAfter(layout, chain, j)) break;
}

// Cuts the characters from b to the line's end (a hard line end too) and holds them before the
// characters held earlier.
void CutOverflow(LayoutRecord& layout, TE_RECORD& line, HeldCharacters& held, uint32_t b) {
    const size_t before = held.Count();
    const int32_t taken = ExtractCharacters(line, b, nullptr, &held, 0);
    if (taken > int32_t(before)) DeleteCharacters(layout, line, b, uint32_t(taken - int32_t(before)));
    held.MoveTailToFront(before);
    Relayout(layout, line);
}

void PushOverflow(LayoutRecord& layout, TE_RECORD& line, HeldCharacters& held, std::vector<uint32_t>& breaks,
                  uint32_t fit) {
    const uint32_t n = CharacterCount(line);
    if (n < 2) return;
    uint32_t b = 0;
    bool chosen = false;
    if (line.Alignment == 0 || line.Alignment == 3) {
        // The first break at or after the fit count, and the list cut from it on; the fit count itself
        // when there is no break at all. A list whose breaks all lie before the fit count chooses
        // nothing here: the last of them is taken below.
        const auto it = std::lower_bound(breaks.begin(), breaks.end(), fit);
        const bool found = it != breaks.end();
        if (found) {
            b = *it;
            breaks.erase(it, breaks.end());
        } else if (breaks.empty()) {
            b = fit;
        }
        chosen = (found || breaks.empty()) && b > 0 && b < n;
    }
    if (!chosen && !breaks.empty()) {
        b = breaks.back();
        breaks.pop_back();
        chosen = b > 0;
    }
    if (!chosen) b = n - 1;
    if (b >= n) return;
    CutOverflow(layout, line, held, b);
}

// The count a line keeps after the run of pushes that each move only its last character on: while no
// break can be chosen and the first non-blank character's cell lies outside the box, every push cuts
// the last character alone. Without tabs or null records a cell depends only on the characters up to
// it, so that cell stays outside and the line keeps overflowing until the push takes that character
// itself or one character is left; the whole run is one cut. 0 when the run cannot be told in advance.
uint32_t KeptAfterSinglePushes(LayoutRecord& layout, TextChain& chain, TE_RECORD& line) {
    if (line.enclosingType == kSplineText) return 0;
    const uint32_t n = CharacterCount(line);
    for (uint32_t i = 0; i < n; ++i)
        if (line.characters[i].code == 0 || line.characters[i].code == 9) return 0;
    const int32_t first = NonBlankEnds(line).first;
    if (first < 0 || !Outside(CharacterCell(layout, line, uint32_t(first)), LineBox(layout, chain, line)))
        return 0;
    return std::max<uint32_t>(uint32_t(first), 1);
}

bool HasCharactersOrHardEnd(const TE_RECORD* line) {
    return line && (CharacterCount(*line) > 0 || LineHasHardEnd(*line));
}

// The index of the next line after line k with characters, but never past a hard end: an emptied line
// that ends its paragraph keeps the following paragraph where it is. The line count when there is none.
size_t NextSource(const TextChain& chain, size_t k) {
    for (size_t j = k + 1; j < chain.lines.size(); ++j) {
        if (!chain.lines[j]) continue;
        if (CharacterCount(*chain.lines[j]) > 0) return j;
        if (LineHasHardEnd(*chain.lines[j])) break;
    }
    return chain.lines.size();
}

// The first break opportunity of the records of a line from index from on (its terminator included),
// counted from there, with the preceding character; -1 for none (FirstBreakOpportunity of that tail).
int32_t FirstBreakFrom(const std::vector<TextCharacter>& records, size_t from,
                       const TextCharacter* preceding) {
    if (from >= records.size()) return -1;
    if (preceding && IsBreakOpportunity(*preceding, records[from])) return 0;
    for (size_t i = from + 1; i < records.size(); ++i)
        if (IsBreakOpportunity(records[i - 1], records[i])) return int32_t(i - from);
    return -1;
}

// One move of pulling back: how many records from the front of what is left of the source line, and
// whether it depends on a fit test. After the last character of the line (context), at a word that
// continues on the next line the rest of the word comes unconditionally, and when that line has no
// break at all, two characters; at a break, its first word, if it fits.
struct Pull {
    uint32_t count = 0;
    bool conditional = false;
    bool unbroken = false; // no break at all from the context on
};
Pull NextPull(const TE_RECORD& source, size_t from, const TextCharacter& context) {
    const uint32_t left = CharacterCount(source) - uint32_t(from);
    const int32_t first = FirstBreakFrom(source.characters, from, &context);
    Pull pull;
    if (first < 0) {
        pull.count = 2;
        pull.unbroken = true;
    } else if (first > 0) {
        pull.count = uint32_t(first);
    } else {
        const int32_t own = FirstBreakFrom(source.characters, from, nullptr);
        pull.count = own > 0 ? uint32_t(own) : left;
        pull.conditional = true;
    }
    pull.count = std::min(pull.count, left);
    return pull;
}

bool PullBack(LayoutRecord& layout, TextChain& chain, size_t k) {
    TE_RECORD& line = *chain.lines[k];
    const size_t j = NextSource(chain, k);
    if (j >= chain.lines.size()) return false;
    TE_RECORD* next = chain.lines[j];
    const Pull pull = NextPull(*next, 0, LastCharacterOfLine(&line.characters));
    const uint32_t n = pull.count;
    if (n == 0) return false;
    const uint32_t had = CharacterCount(line);
    HeldCharacters held(layout);
    static_cast<void>(CopyIntoHeld(*next, 0, n, held));
    static_cast<void>(InsertHeldCharacters(layout, line, had, held, true, true));
    Relayout(layout, line);
    if (pull.conditional && had > 0 && LineOverflows(layout, chain, line)) {
        DeleteCharacters(layout, line, had, n);
        Relayout(layout, line);
        return false;
    }
    DeleteCharacters(layout, *next, 0, n);
    MarkLineLayoutStale(*next);
    for (CachedBox& box : next->boxes) box.valid = 0;
    return true;
}

} // namespace

bool PullBackWordByWord(LayoutRecord& layout, TextChain& chain, size_t k) {
    bool pulled = false;
    while (PullBack(layout, chain, k)) {
        Relayout(layout, *chain.lines[k]);
        pulled = true;
    }
    return pulled;
}

namespace {

// Whether a character's cell depends on the line's characters up to it alone, so that one layout of a
// longer line tells where every shorter prefix of it puts its characters: not after a tab (a run's
// place at a stop follows the run's width) or a record of code 0.
bool PlacedByPrefix(const TextCharacter& c) {
    return c.code != 0 && c.code != 9;
}

// The non-blank ends of a line's first records, grown record by record.
struct NonBlank {
    int32_t first = -1, last = -1;
    void Take(const TE_RECORD& line, uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i)
            if (!IsBlankCharacter(line.characters[i])) {
                if (first < 0) first = int32_t(i);
                last = int32_t(i);
            }
    }
};

// Whether the line's first count characters would overflow as a line of their own, read from the
// layout of the whole line (see PlacedByPrefix); as LineOverflows, for lines that are not on a path.
bool PrefixOverflows(LayoutRecord& layout, TextChain& chain, TE_RECORD& line, uint32_t count,
                     const NonBlank& ends) {
    if (!chain.wordWrap || count == 0) return false;
    if (line.enclosingType == kBoxText && !chain.boxCanGrow &&
        CharacterCell(layout, line, 0).top > chain.positionY + chain.sizeY)
        return false;
    const Bounds box = LineBox(layout, chain, line);
    for (int32_t i : {ends.last, ends.first})
        if (i >= 0 && Outside(CharacterCell(layout, line, uint32_t(i)), box)) return true;
    return false;
}

// One pull taken from a source line into the batch.
struct TakenPull {
    TE_RECORD* source;
    uint32_t count;
    bool conditional;
};

} // namespace

bool PullBackWords(LayoutRecord& layout, TextChain& chain, size_t k) {
    TE_RECORD& line = *chain.lines[k];
    if (line.enclosingType == kSplineText) return PullBackWordByWord(layout, chain, k);
    for (uint32_t i = 0; i < CharacterCount(line); ++i)
        if (!PlacedByPrefix(line.characters[i])) return PullBackWordByWord(layout, chain, k);
    // The pulls that one at a time would make are found from the characters alone; a batch of them is
    // appended and the line laid out once, and they are judged in order against that one layout as each
    // would be against its own: the first that needs a fit test and fails ends them, and what came
    // after it goes back. The first batch is one pull (a full line mostly takes no word, and then costs
    // what one pull costs), each later one as long as the line is, so that a line that takes many words
    // is laid out a few times in all, not once for each word.
    const bool hardEnd = LineHasHardEnd(line);
    bool pulled = false;
    for (bool first = true;; first = false) {
        const uint32_t had = CharacterCount(line);
        const size_t budget = first ? 1 : std::max<size_t>(64, had);
        std::vector<TakenPull> pulls;
        HeldCharacters held(layout);
        TextCharacter context = LastCharacterOfLine(&line.characters);
        size_t j = NextSource(chain, k), unbroken = chain.lines.size();
        uint32_t from = 0;
        bool ended = false, plain = true;
        while (held.Count() < budget) {
            if (j >= chain.lines.size()) {
                ended = true;
                break;
            }
            TE_RECORD& source = *chain.lines[j];
            if (from >= CharacterCount(source)) {
                // Emptied by the pulls, it is passed over as an empty line would be.
                j = LineHasHardEnd(source) ? chain.lines.size() : NextSource(chain, j);
                from = 0;
                continue;
            }
            // One at a time, each pull after a source's first copies what the deletion of the one
            // before left, measured again.
            if (from > 0) static_cast<void>(RemeasureTextObject(layout, source));
            // Within a source that had no break from the last pull's start on, none follows either:
            // two characters come each time, without searching the rest of it again.
            const Pull pull = from > 0 && j == unbroken && !hardEnd
                                  ? Pull{std::min<uint32_t>(2, CharacterCount(source) - from), false, true}
                                  : NextPull(source, from, context);
            unbroken = pull.unbroken ? j : chain.lines.size();
            if (pull.count == 0) {
                ended = true;
                break;
            }
            for (uint32_t i = from; i < from + pull.count; ++i)
                plain = plain && PlacedByPrefix(source.characters[i]);
            if (!plain) break;
            static_cast<void>(CopyIntoHeld(source, from, pull.count, held));
            pulls.push_back(TakenPull{&source, pull.count, pull.conditional});
            if (!hardEnd) context = source.characters[from + pull.count - 1];
            from += pull.count;
        }
        if (pulls.empty()) return ended ? pulled : PullBackWordByWord(layout, chain, k) || pulled;
        const uint32_t candidates = uint32_t(held.Count());
        static_cast<void>(InsertHeldCharacters(layout, line, had, held, true, true));
        Relayout(layout, line);
        NonBlank ends;
        ends.Take(line, 0, had);
        uint32_t end = had;
        size_t accepted = 0;
        for (const TakenPull& pull : pulls) {
            NonBlank grown = ends;
            grown.Take(line, end, end + pull.count);
            if (pull.conditional && end > 0 && PrefixOverflows(layout, chain, line, end + pull.count, grown))
                break;
            ends = grown;
            end += pull.count;
            ++accepted;
        }
        if (accepted < pulls.size()) {
            DeleteCharacters(layout, line, end, had + candidates - end);
            Relayout(layout, line);
        }
        // The accepted characters leave their sources, each source's share at once but for its last
        // pull: a source emptied by a later pull keeps the terminator the earlier deletions gave it.
        for (size_t i = 0; i < accepted;) {
            TE_RECORD& source = *pulls[i].source;
            uint32_t count = 0, last = 0;
            for (; i < accepted && pulls[i].source == &source; ++i) {
                count += pulls[i].count;
                last = pulls[i].count;
            }
            if (count > last) DeleteCharacters(layout, source, 0, count - last);
            DeleteCharacters(layout, source, 0, last);
            MarkLineLayoutStale(source);
            for (CachedBox& box : source.boxes) box.valid = 0;
        }
        if (accepted > 0) {
            Relayout(layout, line);
            pulled = true;
        }
        if (accepted < pulls.size() || ended) return pulled;
        if (!plain) return PullBackWordByWord(layout, chain, k) || pulled;
    }
}

namespace {

LineSnapshot Snapshot(LayoutRecord& layout, TE_RECORD& line, int32_t first) {
    LineSnapshot s;
    s.id = line.GetId();
    s.baseId = line.GetBaseId();
    s.first = first;
    s.end = first + GetLineCharCount(line);
    s.box173 = line.GetBounds(layout, 173);
    s.box162 = line.GetBounds(layout, 162);
    return s;
}

void CopyBox(double* to, const Bounds& b) {
    to[0] = b.left;
    to[1] = b.top;
    to[2] = b.right;
    to[3] = b.bottom;
}

} // namespace

bool LineSnapshot::operator==(const LineSnapshot& o) const {
    return id == o.id && baseId == o.baseId && first == o.first && end == o.end &&
           BoxesEqual(box173, o.box173) && BoxesEqual(box162, o.box162);
}

bool IsBlankCharacter(const TextCharacter& c) {
    if (c.logoReference != 0 || c.code == 9) return false;
    const wint_t w = wint_t(c.code);
    return !std::iswalpha(w) && !std::iswdigit(w) && !std::iswpunct(w);
}

Bounds LineBox(LayoutRecord& layout, const TextChain& chain, TE_RECORD& line) {
    if (!chain.wordWrap) return Bounds{-kInfinite, -kInfinite, kInfinite, kInfinite};
    if (line.enclosingType == kBoxText)
        return Bounds{chain.positionX, chain.positionY, chain.positionX + chain.sizeX, kInfinite};
    if (line.enclosingType == kSplineText)
        return Bounds{0.0, -kInfinite, PathLength(layout, line), kInfinite};
    const double w = double(layout.pXPIXELS), h = double(layout.pYLINES);
    const Area& safe = layout.defaults.SafeTitleArea;
    Bounds box{safe.left * w, safe.top * h, safe.right * w, safe.bottom * h};
    if (layout.growthDirection == 2) box.right = kInfinite;
    if (layout.growthDirection == 1) box.bottom = kInfinite;
    return box;
}

namespace {
// A line of a fixed box (boxCanGrow off) whose first character lies below the box: it keeps its text.
bool BelowFixedBox(LayoutRecord& layout, const TextChain& chain, TE_RECORD& line) {
    return line.enclosingType == kBoxText && !chain.boxCanGrow && CharacterCount(line) > 0 &&
           CharacterCell(layout, line, 0).top > chain.positionY + chain.sizeY;
}
} // namespace

bool LineOverflows(LayoutRecord& layout, TextChain& chain, TE_RECORD& line) {
    if (!chain.wordWrap || CharacterCount(line) == 0) return false;
    if (BelowFixedBox(layout, chain, line)) return false;
    const auto [first, last] = NonBlankEnds(line);
    if (line.enclosingType == kSplineText) {
        const double length = PathLength(layout, line);
        auto at = [&](int32_t i) { return i < 0 ? 0.0 : CharacterX(layout, line, uint32_t(i), false); };
        const double a = at(last), b = at(first);
        return a < 0.0 || a > length || b < 0.0 || b > length;
    }
    const Bounds box = LineBox(layout, chain, line);
    for (int32_t i : {last, first})
        if (i >= 0 && Outside(CharacterCell(layout, line, uint32_t(i)), box)) return true;
    return false;
}

uint32_t FitCount(LayoutRecord& layout, TextChain& chain, TE_RECORD& line) {
    const Bounds box = LineBox(layout, chain, line);
    // Blanks are passed over, as the overflow test passes them over: a space before the box's left
    // edge would otherwise cut the line back to that space and push every word on, while the same
    // words taken back one by one fit.
    for (uint32_t i = 0; i < CharacterCount(line); ++i)
        if (!IsBlankCharacter(line.characters[i]) && Outside(CharacterCell(layout, line, i), box))
            return i == 0 ? 0 : i - 1;
    return 0;
}

std::vector<LineSnapshot> SnapshotLines(LayoutRecord& layout, TextChain& chain, size_t from) {
    std::vector<LineSnapshot> records;
    int32_t offset = 0;
    for (size_t k = 0; k < chain.lines.size(); ++k) {
        if (!chain.lines[k]) continue;
        if (k >= from) records.push_back(Snapshot(layout, *chain.lines[k], offset));
        offset += GetLineCharCount(*chain.lines[k]);
    }
    std::sort(records.begin(), records.end(),
              [](const LineSnapshot& a, const LineSnapshot& b) { return a.id < b.id; });
    return records;
}

void FlowChain(LayoutRecord& layout, TextChain& chain, size_t start, const TE_RECORD* stop,
               const std::vector<LineSnapshot>& before) {
    HeldCharacters held(layout);
    std::vector<uint32_t> breaks;
    int32_t offset = 0;
    for (size_t k = 0; k < start && k < chain.lines.size(); ++k)
        if (chain.lines[k]) offset += GetLineCharCount(*chain.lines[k]);
    size_t k = start;
    bool again = false, repeat = false;
    // The last line that may give characters back (it has some, or ends hard): past it every line is
    // empty, and while the flow goes on no line after the one it is at gains any (held characters go
    // into that line), so it only moves back as pulls empty the lines; a line at or after it has
    // nothing to pull back, and the flow does not look through the empty lines for it again.
    size_t lastSource = chain.lines.size();
    while (lastSource > start && !HasCharactersOrHardEnd(chain.lines[lastSource - 1])) --lastSource;
    lastSource = lastSource > 0 ? lastSource - 1 : 0;
    // Every pass moves characters forward or back; a chain of c characters settles within a bounded
    // number of passes, which the guard holds against content that would not.
    size_t guard = 64 + 8 * size_t(std::max(GetChainTextEnd(chain), 0));
    // The first line sits at the chain's alignment anchor whatever its width: a centred or right-aligned
    // first line, whose alignment point moves as characters join or leave its end, is placed there
    // again after each change of its text, with the lines after it, before it is judged, so that it is
    // tested for overflow where it is drawn, not where its shorter or longer self stood. (A left-aligned
    // line's alignment point stays where it is as its end changes.)
    const bool movesWithWidth = !chain.lines.empty() && chain.lines.front() &&
                                (chain.lines.front()->Alignment == 1 || chain.lines.front()->Alignment == 2);
    auto placeFirst = [&](size_t at) {
        if (at == 0 && movesWithWidth && PlaceFirstLineAtAnchor(layout, chain))
            PlaceLinesAfter(layout, chain, 0);
    };
    while (k < chain.lines.size() && guard-- > 0) {
        TE_RECORD* line = chain.lines[k];
        if (!line) {
            ++k;
            continue;
        }
        if (stop && line == stop && held.Empty() && !again) break;
        bool done = false;
        if (!held.Empty()) {
            // A line that is never found overflowing (no word wrap, or below a fixed box) would take the
            // held characters 20 at a time, laid out after each, until it holds them all: it takes them
            // all at once.
            const bool all = !chain.wordWrap || BelowFixedBox(layout, chain, *line);
            done = InsertHeldCharacters(layout, *line, again ? CharacterCount(*line) : 0, held, all, true);
            PlaceLinesAfter(layout, chain, k);
        }
        Relayout(layout, *line);
        placeFirst(k);
        // The snapshot is sorted by line id.
        const auto old = std::lower_bound(before.begin(), before.end(), line->GetId(),
                                          [](const LineSnapshot& s, uint16_t id) { return s.id < id; });
        const bool moved = old == before.end() || old->id != line->GetId() || old->first != offset ||
                           old->end != offset + GetLineCharCount(*line);
        if (moved) line->contentChanged = 1;
        if (line->contentChanged) {
            if (LineOverflows(layout, chain, *line)) {
                breaks = BreakOpportunities(line->characters, TextCharacter{});
                while (LineOverflows(layout, chain, *line) && CharacterCount(*line) >= 2) {
                    const uint32_t count = CharacterCount(*line);
                    const uint32_t fit = FitCount(layout, chain, *line);
                    const uint32_t kept =
                        breaks.empty() && fit == 0 ? KeptAfterSinglePushes(layout, chain, *line) : 0;
                    if (kept > 0 && kept < count)
                        CutOverflow(layout, *line, held, kept);
                    else
                        PushOverflow(layout, *line, held, breaks, fit);
                    placeFirst(k);
                    if (CharacterCount(*line) == count) break;
                }
                done = true;
            } else if (!LineHasHardEnd(*line)) {
                // A line below a fixed box is never found overflowing, so it would pull back the whole
                // rest of the chain, a word at a time: it keeps its text instead, as it keeps any it has.
                if (held.Empty()) {
                    while (lastSource > k && !HasCharactersOrHardEnd(chain.lines[lastSource])) --lastSource;
                    const bool pulled = lastSource > k && !BelowFixedBox(layout, chain, *line) &&
                                        PullBackWords(layout, chain, k);
                    if (pulled) placeFirst(k);
                    // What is pulled back without a fit test (the rest of a word broken at the end of
                    // the line, or the first word taken into an empty line) can leave the line
                    // overflowing: it goes round again and pushes the overflow on, so that a flowed
                    // chain flowed again keeps its lines.
                    repeat = pulled && LineOverflows(layout, chain, *line);
                    done = !repeat;
                }
            } else {
                done = true;
            }
        } else {
            done = held.Empty() || done;
        }
        if (moved) {
            for (CachedBox& box : line->boxes) box.valid = 0;
            chain.boundsStale = 1;
        }
        if ((!held.Empty() || LineHasHardEnd(*line)) && k + 1 == chain.lines.size())
            static_cast<void>(AppendLineAfter(layout, *line));
        static_cast<void>(PlaceAfter(layout, chain, k + 1));
        line->contentChanged = repeat ? 1 : 0;
        if (repeat) {
            repeat = false;
        } else if (done || held.Empty()) {
            offset += GetLineCharCount(*line);
            ++k;
            again = false;
        } else {
            again = true;
        }
    }
}

namespace {

bool IsBlockChain(const TextChain& chain) {
    return !chain.lines.empty() && chain.lines.front() && chain.lines.front()->enclosingType == kBlockText;
}

// A block chain's lines stay where the flow left them while its width changes: the box position moves
// by what the alignment anchor, recomputed from the box and the new width, moved, so that the anchor
// stays where it was. A centred or right-aligned block that a flow widens grows to the left about its
// alignment point, and its saved box position is one from which a read recomputes the same anchor.
void KeepBlockAnchor(LayoutRecord& layout, TextChain& chain) {
    if (!IsBlockChain(chain)) return;
    const Point2 old{chain.anchorX, chain.anchorY};
    const Point2 now = ChainFirstLineOrigin(layout, chain);
    chain.positionX += old.x - now.x;
    chain.positionY += old.y - now.y;
    const Point2 kept = ChainFirstLineOrigin(layout, chain);
    chain.anchorX = kept.x;
    chain.anchorY = kept.y;
}

} // namespace

void FlowWithChangeRecords(LayoutRecord& layout, TextChain& chain, uint16_t startId, uint16_t stopId) {
    if (!layout.state || layout.state->batchNesting != 0) return;
    const size_t start = FindObjectInChain(chain, startId);
    if (start >= chain.lines.size()) return;
    const TE_RECORD* stop = nullptr;
    if (stopId != 0) {
        const size_t s = FindObjectInChain(chain, stopId);
        if (s < chain.lines.size()) stop = chain.lines[s];
    }
    const std::vector<LineSnapshot> before = SnapshotLines(layout, chain, start);
    // Changes noted by the flow itself are dropped: the snapshots say what changed. The pending ones are
    // set aside by exchange, not copied, so that a flow costs nothing for what the layout collected
    // before it (a layout of many chains would copy every change for every chain it flows); they are
    // put back on every way out, a flow that throws (memory) included.
    struct SetAside {
        LayoutState& state;
        ObjectBatch batch;
        ChangeSet objects, keys;
        explicit SetAside(LayoutState& s) : state(s) { Exchange(); }
        ~SetAside() { Exchange(); }
        void Exchange() noexcept {
            if (state.objectBatch) batch.swap(*state.objectBatch);
            objects.swap(state.changeSets[kChangedObjects]);
            keys.swap(state.changeSets[kChangedObjectKeys]);
        }
    };
    std::vector<LineSnapshot> after;
    {
        SetAside pending(*layout.state);
        FlowChain(layout, chain, start, stop, before);
        KeepBlockAnchor(layout, chain);
        after = SnapshotLines(layout, chain, start);
    }
    auto record = [&](const LineSnapshot* old, const LineSnapshot* now, int32_t kind) {
        ChangeRecord r;
        const LineSnapshot& ids = old ? *old : *now;
        r.objectId = ids.id != 0 ? ids.id : now ? now->id : 0;
        r.objectKey = ids.baseId != 0 ? ids.baseId : now ? now->baseId : 0;
        r.kind = kind;
        if (old) CopyBox(r.oldBox, old->box162);
        if (now) CopyBox(r.newBox, now->box162);
        RecordObjectChange(layout, r);
    };
    size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        if (j == after.size() || (i < before.size() && before[i].id < after[j].id)) {
            record(&before[i++], nullptr, 2);
        } else if (i == before.size() || after[j].id < before[i].id) {
            record(nullptr, &after[j++], 1);
        } else {
            if (!(before[i] == after[j])) record(&before[i], &after[j], 0);
            ++i;
            ++j;
        }
    }
}

namespace {

// Deletes the empty lines at the chain's end, down to one line, while the line before ends soft; each
// deletion is recorded as a change of the new last line. True when a line went.
bool RemoveEmptyTail(LayoutRecord& layout, TextChain& chain) {
    bool removed = false;
    while (chain.lines.size() > 1 && chain.lines.back() && CharacterCount(*chain.lines.back()) == 0 &&
           chain.lines[chain.lines.size() - 2] && !LineHasHardEnd(*chain.lines[chain.lines.size() - 2])) {
        TE_RECORD* last = chain.lines.back();
        const uint16_t id = last->GetId();
        // Its render group goes with it (or loses it as a member), as when the line is deleted by id:
        // a group naming no object would be saved and read back.
        const int32_t layer = GetObjectLayerIndex(layout, id);
        if (layer >= 0) RemoveObjectFromGroup(layout, uint32_t(layer), id, true);
        chain.lines.pop_back();
        ClearTextObject(layout, *last, true);
        DeleteObjectRecord(layout, id);
        chain.positionCache.clear();
        RecordObjectChange(layout, MakeChangeRecord(*chain.lines.back()));
        removed = true;
    }
    return removed;
}

// A box chain's lines stand on its box before it is flowed again: the first line's alignment point at
// the box's alignment anchor, lowered onto its first baseline, each other line one step below the one
// before (as a read of the chain's box places them). Nothing while flows are suspended (a read places
// the lines itself). True when the first line moved.
bool StandOnBox(LayoutRecord& layout, TextChain& chain) {
    if (!layout.state || layout.state->batchNesting != 0) return false;
    TE_RECORD* first = chain.lines.empty() ? nullptr : chain.lines.front();
    if (!first || first->enclosingType != kBoxText) return false;
    const Point2 before = first->GetOrigin();
    const Point2 anchor = ChainFirstLineOrigin(layout, chain);
    chain.anchorX = anchor.x;
    chain.anchorY = anchor.y;
    StackLines(layout, chain);
    const Point2 after = first->GetOrigin();
    return after.x != before.x || after.y != before.y;
}

} // namespace

bool ReflowChain(LayoutRecord& layout, TextChain& chain) {
    if (chain.lines.empty() || !chain.lines.front()) return false;
    static_cast<void>(StandOnBox(layout, chain));
    FlowWithChangeRecords(layout, chain, chain.lines.front()->GetId(), 0);
    return RemoveEmptyTail(layout, chain);
}

bool ReflowChainFrom(LayoutRecord& layout, TextChain& chain, uint16_t startId) {
    if (!layout.state || layout.state->batchNesting != 0 || layout.state->loading) return false;
    if (FindObjectInChain(chain, startId) >= chain.lines.size()) return false;
    // A first line that had to move takes every line after it along: the flow starts there.
    if (StandOnBox(layout, chain)) startId = chain.lines.front()->GetId();
    FlowWithChangeRecords(layout, chain, startId, 0);
    return RemoveEmptyTail(layout, chain);
}

} // namespace restrel

namespace restrel {

ObjectOffset InsertText(LayoutRecord& layout, ObjectOffset position, const char16_t* text, uint32_t count,
                        uint32_t mode) {
    TE_RECORD* line = LookupTextObject(layout, position.object);
    TextChain* chain = line ? FindChainOfObject(layout, line->chainKey) : nullptr;
    if (!chain || (!text && count > 0)) return position;
    const int32_t start = ChainOffsetOf(*chain, position.object, position.offset).offset;
    const std::optional<InsertionAttributes> attributes = InsertionAttributesAt(*chain, start);
    if (!attributes || !layout.tables.textDescriptions.Find(attributes->textDescription)) return position;
    MarkLineLayoutStale(*line);
    const size_t k = FindObjectInChain(*chain, line->GetId());
    TE_RECORD* flowStart = line;
    if (k > 0 && k < chain->lines.size() && chain->lines[k - 1]) {
        flowStart = chain->lines[k - 1];
        if (!LineHasHardEnd(*flowStart)) flowStart->contentChanged = 1;
    }
    std::vector<TE_RECORD*> touched{line};
    TE_RECORD* current = line;
    uint32_t index = uint32_t(std::max(position.offset, 0));
    int32_t reached = start;
    int64_t inserted = count;
    for (uint32_t i = 0; i < count; ++i) {
        const char16_t code = text[i];
        if (code == 10 || code == 13) {
            const uint32_t newline = mode & 15u;
            if (newline == kNewlineAsSpace) {
                InsertOneCharacter(layout, *current, index++, 32, attributes->style,
                                   attributes->textDescription);
                ++reached;
            } else {
                --inserted;
                if (newline == kNewlineSplits || newline == kNewlineSplitsToo) {
                    const ObjectOffset next = SplitAtLineEnd(layout, *current, index);
                    ++reached;
                    if (TE_RECORD* moved = LookupTextObject(layout, next.object)) {
                        current = moved;
                        MarkLineLayoutStale(*current);
                        touched.push_back(current);
                    } else if (TE_RECORD* appended = AppendLineAfter(layout, *current)) {
                        current = appended;
                        touched.push_back(current);
                    }
                    index = 0;
                }
            }
            const char16_t other = code == 10 ? 13 : 10;
            if (i + 1 < count && text[i + 1] == other) {
                ++i;
                --inserted;
            }
        } else if (code >= 32 || code == 9) {
            InsertOneCharacter(layout, *current, index++, uint16_t(code), attributes->style,
                               attributes->textDescription);
            ++reached;
        } else {
            --inserted;
        }
    }
    for (int64_t n = 0; n < inserted; ++n) {
        static_cast<void>(RetainStyle(&layout, attributes->style, kContentUse));
        static_cast<void>(RetainTextDescription(&layout, attributes->textDescription, 1));
    }
    for (TE_RECORD* t : touched) {
        t->contentChanged = 1;
        t->positionChanged = 1;
        t->remeasure |= 1;
        static_cast<void>(RemeasureTextObject(layout, *t));
    }
    const size_t from = FindObjectInChain(*chain, flowStart->GetId());
    const TE_RECORD* stop = from + 4 < chain->lines.size() ? chain->lines[from + 4] : nullptr;
    FlowWithChangeRecords(layout, *chain, flowStart->GetId(), stop ? stop->GetId() : 0);
    return ObjectOffsetOf(*chain, reached);
}

} // namespace restrel
