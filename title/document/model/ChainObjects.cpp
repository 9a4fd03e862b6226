// Text objects within chains and layers.
#include "title/document/model/ChainObjects.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/Groups.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/CharacterMetrics.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

// Finds, adds, orders and moves text lines within the chains of a layout's pages, and converts
// between chain offsets and line offsets. Look-ups by line id go through a position cache in each
// chain, which insertions must keep in step with the line list. New lines are put into their chain
// first, then given a group, text properties and a position, because the later steps find the line
// through the chain. Moves end in SetObjectPosition, which records the change. Box and block
// chains are handled through their first line, which later lines refer to for base id and group.
bool IsChained(const TE_RECORD& line) {
    return line.enclosingType == kBoxText || line.enclosingType == kBlockText;
}

// The tab position a line's leading tabs reach.
double TabPosition(const TextChain& chain, const TE_RECORD& line) {
    // The tab count is used directly as the index, so a count of 0 reads stop 0. A count past the
    // end takes the last stop, and a chain without stops gives 0.
    if (chain.tabs.empty()) return 0.0;
    const uint32_t index = CountLeadingTabs(line);
    if (index >= chain.tabs.size()) return chain.tabs.back().tabPos;
    // The position is cut to a whole number in the 16-bit range: 120.7 becomes 120 and 40000.0
    // becomes 32767. Clamping comes first because converting an out-of-range double to an integer
    // is undefined.
    return double(int16_t(std::clamp(std::trunc(chain.tabs[index].tabPos), -32768.0, 32767.0)));
}

// Text lines draw their anonymous ids from this counter of the layout.
constexpr size_t kTextAnonymousCounter = 13;

// The text properties a new line takes from the line it continues; its own leading starts at 0.
void CopyTextProperties(TE_RECORD& line, const TE_RECORD& model) {
    line.rotation = model.rotation;
    line.verticalText = model.verticalText;
    line.enclosingType = model.enclosingType;
    // The boxes bring the model's cached geometry with them, so whoever copies them must clear
    // their valid flags, as AddTextObjectToChain and CopyLineStart do.
    line.boxes = model.boxes;
    line.Alignment = model.Alignment;
    line.txBase = model.txBase;
    line.objectLeading = 0.0;
}

// The line's cached geometry and its chain's bounds must be made again.
void InvalidateLine(LayoutRecord& layout, TE_RECORD& line) {
    for (CachedBox& box : line.boxes) box.valid = 0;
    MarkLineLayoutStale(line);
    if (TextChain* chain = FindChainOfObject(layout, line.chainKey)) chain->boundsStale = 1;
}

void TakeAnonymousId(LayoutRecord& layout, TE_RECORD& line) {
    // The counter holds the last id given out: at 7, the line gets 8.
    line.anonymousID = ++layout.defaults.anonymousIds[kTextAnonymousCounter];
}

Point2 Minus(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}

// One vertical line is enough to compare the pair as vertical, so the answer does not depend on
// the order of the two.
bool Vertical(const TE_RECORD& a, const TE_RECORD& b) {
    return a.verticalText || b.verticalText;
}

// Bubble passes over neighbouring lines until one makes no swap. The comparisons are false for a NaN,
// so a NaN never swaps and the passes end.
template <typename Swap> void BubbleSort(std::vector<TE_RECORD*>& lines, Swap swap) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Writing the bound as i + 1 keeps an empty list from wrapping below zero. Callers pass
        // strict comparisons, so equal neighbours stay in their order.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (swap(*lines[i], *lines[i + 1])) {
                std::swap(lines[i], lines[i + 1]);
                swapped = true;
            }
        }
    }
}

} // namespace

TextChain* FindChainOfTextObject(LayoutRecord& layout, uint32_t object, uint32_t* layer) {
    const TE_RECORD* line = LookupTextObject(layout, object);
    if (!line) return nullptr;
    // The chain comes from the line's own chainKey and not from a search of the line lists, so
    // that key must be right before this is called.
    return FindChainOfKey(layout, line->chainKey, layer);
}

// Answers the line's index, or lines.size() when the chain does not hold it. Cached positions are
// hints checked against the list, so a stale one costs time but does not give a wrong index.
// SortChainLines can therefore reorder lines without touching the cache.
size_t FindObjectInChain(TextChain& chain, uint32_t object) {
    ChainPositionCache& cache = chain.positionCache;
    const std::vector<TE_RECORD*>& lines = chain.lines;
    const auto holds = [&](size_t i) {
        return i < lines.size() && lines[i] && lines[i]->GetId() == uint16_t(object);
    };
    const auto found = cache.at.find(object);
    if (found != cache.at.end()) {
        // The hint, or one line either side of it: a line inserted or taken away before this one.
        const size_t hint = found->second;
        // With a hint of 4 and one line inserted before it, index 5 matches and the hint is
        // corrected. A hint of 0 makes hint - 1 wrap to a huge index, which holds() rejects. If
        // none of the three fits, control falls through to the rebuild.
        for (const size_t i : {hint, hint + 1, hint - 1})
            if (holds(i)) {
                found->second = uint32_t(i);
                return i;
            }
    } else if (!lines.empty() && holds(lines.size() - 1)) {
        // A line just added at the end.
        cache.at.emplace(object, uint32_t(lines.size() - 1));
        return lines.size() - 1;
    } else if (cache.wholeFor == lines.size()) {
        return lines.size(); // not one of the chain's lines
    }
    // Made whole again: one pass over the list.
    cache.at.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i]) cache.at.emplace(lines[i]->GetId(), uint32_t(i));
    // This size is what lets a later miss be answered without a scan. Code that replaces a line
    // while keeping the count must clear the cache, or the new line may be reported as absent.
    cache.wholeFor = lines.size();
    const auto again = cache.at.find(object);
    return again != cache.at.end() ? again->second : lines.size();
}

TextChain* FindChainHolding(std::list<TextChain>& chains, uint32_t object) {
    for (TextChain& chain : chains)
        if (FindObjectInChain(chain, object) < chain.lines.size()) return &chain;
    return nullptr;
}

TextChain* FindChainByMember(std::list<TextChain>& chains, uint32_t object) {
    for (TextChain& chain : chains) {
        if (chain.lines.empty()) continue;
        if (IsChained(*chain.lines.front())) {
            if (chain.lines.front()->GetId() == uint16_t(object)) return &chain;
        } else if (FindObjectInChain(chain, object) < chain.lines.size()) {
            return &chain;
        }
    }
    return nullptr;
}

int32_t GetChainKey(LayoutRecord* layout, uint32_t object) {
    // 0 stands for both a null layout and an object that no chain answers for, including the later
    // lines of a box or block chain.
    if (!layout) return 0;
    for (auto& page : layout->pages)
        if (const TextChain* chain = FindChainByMember(page->chains, object)) return chain->key;
    return 0;
}

int32_t GetObjectLayerIndex(LayoutRecord& layout, uint32_t object) {
    // With a single page the answer is 0 without a search, even for an id that page does not hold,
    // so 0 is no proof that the object exists.
    if (layout.pages.size() == 1) return 0;
    for (size_t l = 0; l < layout.pages.size(); ++l) {
        Page& page = *layout.pages[l];
        if (FindChainHolding(page.chains, object)) return int32_t(l);
        for (const GE_RECORD* graphic : page.drawObjects)
            if (graphic->GetId() == uint16_t(object)) return int32_t(l);
    }
    return -1;
}

int32_t GetChainLayerIndex(LayoutRecord& layout, int32_t key) {
    // The same shortcut applies here: on a one-page layout an unknown key also gives 0.
    if (layout.pages.size() == 1) return 0;
    for (size_t l = 0; l < layout.pages.size(); ++l)
        for (const TextChain& chain : layout.pages[l]->chains)
            if (chain.key == key) return int32_t(l);
    return -1;
}

bool IsLayerTrivial(const Page& layer) {
    if (!layer.drawObjects.empty() || layer.chains.size() != 1) return false;
    const TextChain& chain = layer.chains.front();
    if (chain.lines.size() != 1) return false;
    const std::vector<TextCharacter>& c = chain.lines.front()->characters;
    // The line may hold one character, its terminator, or a tab (code 9) followed by one more. A
    // line with no characters at all does not count as trivial.
    return c.size() == 1 || (c.size() == 2 && c[0].code == 9);
}

std::vector<GE_RECORD*>& GetDrawListOf(LayoutRecord& layout, const GE_RECORD& graphic) {
    if (layout.pages.size() > 1) {
        for (auto& page : layout.pages)
            for (const GE_RECORD* g : page->drawObjects)
                if (g->GetId() == graphic.GetId()) return page->drawObjects;
    }
    // Also the answer when several pages were searched and none holds the graphic. The layout must
    // have at least one page.
    return layout.pages.front()->drawObjects;
}

ChainOffset ChainOffsetOf(TextChain& chain, uint32_t object, int32_t offset) {
    // For an object outside the chain the index is the line count, so every line's characters are
    // added. With lines of 5 and 3 characters, offset 2 in the third line gives 10.
    const size_t index = FindObjectInChain(chain, object);
    int32_t before = 0;
    for (size_t i = 0; i < index && i < chain.lines.size(); ++i) before += GetLineCharCount(*chain.lines[i]);
    return {chain.key, before + offset};
}

// Turns a chain offset into a line and an offset within it. With lines of 5 and 3 characters, 7
// leaves 2 after the first line and gives offset 2 in the second. 8 gives the second line's end,
// and 9 lies past the chain and gives an empty result.
ObjectOffset ObjectOffsetOf(TextChain& chain, int32_t n) {
    const TE_RECORD* previous = nullptr;
    size_t i = 0;
    for (; i < chain.lines.size(); ++i) {
        const int32_t count = GetLineCharCount(*chain.lines[i]);
        if (count >= n) break;
        n -= count;
        if (count != 0) previous = chain.lines[i];
    }
    if (i == chain.lines.size()) return {};
    // An offset at the end of a line belongs to the start of the next: with 5 and 3 characters, 5
    // gives offset 0 in the second line. The last line has no successor and keeps its end offset.
    if (n > 0 && n == GetLineCharCount(*chain.lines[i]) && i + 1 < chain.lines.size()) {
        previous = chain.lines[i];
        ++i;
        n = 0;
    }
    const TE_RECORD& current = *chain.lines[i];
    // An empty line that merely follows on from earlier text is not answered itself; the last
    // character of the nearest non-empty line before it is. After a hard end the empty line stands
    // on its own and is answered.
    if (GetLineCharCount(current) != 0 || !previous || LineHasHardEnd(*previous)) return {current.GetId(), n};
    return {previous->GetId(), GetLastCharIndex(*previous)};
}

TE_RECORD* AddTextObjectToChain(TextChain& chain, LayoutRecord& layout, size_t insertAt,
                                const TE_RECORD* model, uint32_t requested) {
    // Both failures, no id and no record, return before the chain's list is touched.
    const uint16_t id = AllocateObjectId(layout, requested);
    TE_RECORD* line = id ? CreateTextObjectRecord(layout, id) : nullptr;
    if (!line) return nullptr;
    insertAt = std::min(insertAt, chain.lines.size());
    // A line added at the end keeps the index whole; one inserted before others shifts their hints by
    // one, which a look-up finds beside them.
    const bool atEnd = insertAt == chain.lines.size();
    chain.lines.insert(chain.lines.begin() + ptrdiff_t(insertAt), line);
    ChainPositionCache& index = chain.positionCache;
    // The list has already grown by one, so the index was whole if it covered the previous size.
    // In the other branch the index is marked as not whole, so that a miss leads to a rebuild and
    // not to a false "absent".
    if (atEnd && index.wholeFor == chain.lines.size() - 1) {
        index.at[id] = uint32_t(insertAt);
        index.wholeFor = chain.lines.size();
    } else {
        index.at[id] = uint32_t(insertAt);
        index.wholeFor = ChainPositionCache::kNotWhole;
    }
    // A line added behind the head of a box or block chain takes the head's id. A line that
    // becomes the head itself, or joins another kind of chain, uses its own.
    line->baseId =
        IsChained(*chain.lines.front()) && chain.lines.front() != line ? chain.lines.front()->GetId() : id;
    line->chainKey = chain.key;
    line->characters.clear();
    if (model) {
        CopyTextProperties(*line, *model);
        // With a model the terminator starts with zero references; CopyLineStart sets them
        // afterwards from a character of the source line.
        line->characters.emplace_back(uint16_t(0), 0u, 0u);
    } else {
        line->remeasure = 0;
        line->verticalText = 0;
        line->contentChanged = 0;
        line->cursor = {};
        // The terminator holds the defaults as every record holds its references, so that deleting the
        // line later does not take the layout's defaults with it.
        line->characters.emplace_back(uint16_t(0), 0u, 0u);
        SetCharacterReferences(layout, line->characters.back(), layout.tables.defaultStyle,
                               layout.tables.defaultTextDescription);
    }
    // On a layout with several pages this search finds the line only because it is already in the
    // chain's list.
    const int32_t layer = GetObjectLayerIndex(layout, id);
    if (layer >= 0) {
        // The lines of a box or block chain join the group of its head; any other line gets its own.
        const TE_RECORD* other = nullptr;
        for (const TE_RECORD* l : chain.lines)
            if (l != line && !other) other = l;
        if (chain.lines.size() >= 2 && other && IsChained(*other))
            line->SetGroup(chain.lines.front() == line ? other->GetGroup() : chain.lines.front()->GetGroup());
        else
            static_cast<void>(CreateObjectGroup(&layout, uint32_t(layer), id));
    }
    // Boxes copied from the model describe the model's geometry, so they are marked invalid
    // whichever branch was taken.
    for (CachedBox& box : line->boxes) box.valid = 0;
    line->contentChanged = 1;
    return line;
}

TE_RECORD* AddTextObjectAfter(TextChain& chain, LayoutRecord& layout, const TE_RECORD* after,
                              uint32_t requested) {
    // If the given line is not in the chain, the index is one past the line count, which
    // AddTextObjectToChain clamps to an append.
    const size_t at = after ? FindObjectInChain(chain, after->GetId()) + 1 : chain.lines.size();
    return AddTextObjectToChain(chain, layout, at, after, requested);
}

uint8_t SortChainLines(LayoutRecord* layout, int32_t key) {
    TextChain* chain = layout ? FindChainOfObject(*layout, key) : nullptr;
    if (!chain) return 0;
    ChangeScopes scopes(*layout);
    if (chain->lines.size() < 2) return 1;
    // The first sort orders horizontal lines by rising y and vertical ones by falling x.
    BubbleSort(chain->lines, [](const TE_RECORD& a, const TE_RECORD& b) {
        return Vertical(a, b) ? a.GetOrigin().x < b.GetOrigin().x : b.GetOrigin().y < a.GetOrigin().y;
    });
    // The second sort breaks exact ties: lines of equal y go by rising tab position, vertical
    // lines of equal x by rising y. Lines at 10.0 and 10.1 are no tie and keep the order of the
    // first sort.
    BubbleSort(chain->lines, [chain](const TE_RECORD& a, const TE_RECORD& b) {
        const Point2 pa = a.GetOrigin(), pb = b.GetOrigin();
        if (!Vertical(a, b)) return pa.y == pb.y && TabPosition(*chain, a) > TabPosition(*chain, b);
        return pa.x == pb.x && pb.y < pa.y;
    });
    return 1;
}

bool SetObjectPosition(LayoutRecord& layout, GenericRenderObject& object, Point2 position, int32_t mode) {
    // An unchanged position succeeds without recording anything, except in mode 1, which goes
    // through the whole path.
    if (object.GetOrigin() == position && mode != 1) return true;
    // Made before the object moves and passed on after the move, so a refused move records
    // nothing.
    const ChangeRecord change = MakeChangeRecord(object);
    if (auto* text = dynamic_cast<TE_RECORD*>(&object)) {
        // Moving a whole box or block chain belongs to the chain flow.
        if (IsChained(*text) && mode == 1) return false;
        // A text line keeps its place in three fields, which must be moved together; CopyLineStart
        // sets the same three.
        text->XPos = position.x;
        text->txBase = position.y;
        text->cursor = position;
        for (CachedBox& box : text->boxes) box.valid = 0;
        text->contentChanged = 1;
    } else if (auto* graphic = dynamic_cast<GE_RECORD*>(&object)) {
        graphic->cursor = position;
    } else {
        return false;
    }
    RecordObjectChange(layout, change);
    return true;
}

void OffsetObjectPosition(LayoutRecord& layout, TE_RECORD& line, double step) {
    const Point2 origin = line.GetOrigin();
    Point2 moved{origin.x, origin.y + step};
    // The step is taken along y and then turned about the origin by the line's rotation, so it
    // follows the line's own frame. Unrotated, a line at (100, 200) with step 12 goes to (100,
    // 212).
    RotatePointAbout(moved, origin, -line.GetRotation() * kDegreesToRadians, layout.pSCREENAR);
    static_cast<void>(SetObjectPosition(layout, line, moved, 0));
}

void MoveTextObjectsBelow(LayoutRecord& layout, TextChain& chain, const TE_RECORD& first, double step) {
    // The first line moves too. A line opened after one at y 100 starts at 100 itself; with step
    // 12 it goes to 112, and a follower at 112 goes to 124. If the first line is not in the chain,
    // nothing moves.
    for (size_t i = FindObjectInChain(chain, first.GetId()); i < chain.lines.size(); ++i)
        OffsetObjectPosition(layout, *chain.lines[i], step);
}

void CopyLineStart(LayoutRecord& layout, TE_RECORD& line, const TE_RECORD& source, uint32_t index) {
    CopyTextProperties(line, source);
    if (!line.characters.empty() && !source.characters.empty()) {
        // An index past the end uses the source's last character: index 9 of 4 characters reads
        // character 3.
        const TextCharacter& from = source.characters[std::min<size_t>(index, source.characters.size() - 1)];
        SetCharacterReferences(layout, line.characters.back(), from.style, from.textDescription);
    }
    line.styles = ReferenceSet{};
    line.textDescriptions = ReferenceSet{};
    const Point2 origin = source.GetOrigin();
    line.XPos = origin.x;
    line.txBase = origin.y;
    line.cursor = origin;
    line.anchor = source.anchor;
    InvalidateLine(layout, line);
    // The line is placed from its frame point when it is next positioned.
    line.replace = 1;
}

double LineHeight(LayoutRecord& layout, const TE_RECORD& line) {
    double tallest = 0.0;
    bool any = false;
    for (const TextCharacter& c : line.characters) {
        const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
        if (!td) continue;
        const double height = td->txHeight + td->leading;
        // The first height found is taken even when negative, so the 0.0 start never competes with
        // real heights. Characters of 20 + 4 and 18 + 8 give 26; with no description found, just
        // the line's own leading remains.
        if (!any || height > tallest) tallest = height;
        any = true;
    }
    return tallest + line.objectLeading;
}

// On success the position is moved to the start of the line now open; on failure it is left as it
// was.
bool OpenLineAfter(LayoutRecord& layout, LinePosition& position, double step) {
    if (!position.line) return false;
    TextChain* chain = FindChainOfTextObject(layout, position.line->GetId(), nullptr);
    if (!chain) return false;
    const size_t at = FindObjectInChain(*chain, position.line->GetId());
    if (at + 1 < chain->lines.size() &&
        std::all_of(chain->lines.begin() + ptrdiff_t(at + 1), chain->lines.end(),
                    [](const TE_RECORD* l) { return GetLineCharCount(*l) == 0; })) {
        // Only empty lines follow: the break moves on to the next one instead of adding another.
        position = {chain->lines[at + 1], 0};
        return true;
    }
    TE_RECORD* line = AddTextObjectAfter(*chain, layout, position.line, 0);
    if (!line) return false;
    // The new line starts on top of the old one, and the move below carries it and its followers
    // down by the step.
    CopyLineStart(layout, *line, *position.line, uint32_t(std::max(position.offset, 0)));
    MoveTextObjectsBelow(layout, *chain, *line, step);
    position = {line, 0};
    return true;
}

TE_RECORD* AppendLineAfter(LayoutRecord& layout, TE_RECORD& source) {
    TextChain* chain = FindChainOfTextObject(layout, source.GetId(), nullptr);
    if (!chain) return nullptr;
    // Unlike OpenLineAfter, this works out the step itself, and it adds a line even when empty
    // ones follow.
    const double step = LineHeight(layout, source) + chain->leading;
    TE_RECORD* line = AddTextObjectAfter(*chain, layout, &source, 0);
    if (!line) return nullptr;
    CopyLineStart(layout, *line, source, uint32_t(std::max(GetLastCharIndex(source), 0)));
    MoveTextObjectsBelow(layout, *chain, *line, step);
    return line;
}

void MoveLineInChainFrame(LayoutRecord& layout, TE_RECORD& line, Point2 position, double step) {
    const TextChain* chain = FindChainOfTextObject(layout, line.GetId(), nullptr);
    if (!chain) return;
    const double r = line.GetRotation() * kDegreesToRadians;
    const double aspect = layout.pSCREENAR;
    Point2 target{position.x, position.y + step};
    RotatePointAbout(target, position, -r, aspect);
    // The distance still to go, later subtracted from the origin, so zeroing an axis leaves the
    // line where it is on that axis. Unrotated, a line at (50, 200) with target (40, 212) gives
    // (10, -12); with just x locked it ends at (40, 200).
    Point2 d = Minus(line.GetOrigin(), target);
    Point2 g = Minus(line.anchor, target);
    // In the line's own frame an unlocked axis keeps the place the chain flow gave the line.
    RotatePointAbout(d, {}, r, aspect);
    if (!chain->lockedLinesX) d.x = g.x = 0.0;
    if (!chain->lockedLinesY) d.y = g.y = 0.0;
    RotatePointAbout(d, {}, -r, aspect);
    line.anchor = Minus(line.anchor, g);
    static_cast<void>(SetObjectPosition(layout, line, Minus(line.GetOrigin(), d), 0));
}

uint32_t CreateTextObjectInNewChain(LayoutRecord& layout, uint32_t layer, uint32_t requested, double x,
                                    double y) {
    if (layer >= layout.pages.size()) return 0;
    ChangeScopes scopes(layout);
    const int32_t key = CreateChain(layout, layer, 1);
    TextChain* chain = key ? FindChainOfObject(layout, key) : nullptr;
    if (!chain) return 0;
    const ChainDefaultRow& row = layout.defaults.chainDefaults[0];
    // These defaults go to the chain; the line's Alignment is taken from the same row separately,
    // once the line exists.
    ApplyChainDefaults(*chain, row);
    TE_RECORD* line = AddTextObjectToChain(*chain, layout, chain->lines.size(), nullptr, requested);
    if (!line) {
        // No id was free: the chain made for the line goes again.
        static_cast<void>(RemoveEmptyChain(layout, layer, uint32_t(key)));
        return 0;
    }
    line->Alignment = row.Alignment;
    TakeAnonymousId(layout, *line);
    static_cast<void>(SetObjectPosition(layout, *line, {x, y}, 0));
    return line->GetId();
}

uint32_t AddChainLine(LayoutRecord& layout, uint32_t layer, int32_t key, uint32_t requested) {
    if (layer >= layout.pages.size()) return 0;
    uint32_t holder = 0;
    TextChain* const chain = FindChainOfKey(layout, key, &holder);
    // The chain must lie on the layer the caller named; finding it on another one fails before
    // anything is added.
    if (!chain || holder != layer) return 0;
    ChangeScopes scopes(layout);
    // Read before the line is added, because in an empty chain the new line would otherwise be its
    // own head.
    const TE_RECORD* head = chain->lines.empty() ? nullptr : chain->lines.front();
    TE_RECORD* line = AddTextObjectToChain(*chain, layout, chain->lines.size(), nullptr, requested);
    if (!line) return 0;
    // A line added to a box or block chain takes the chain's alignment, which its first line carries
    // (a later line's own alignment is not set apart from it): a chain read back line by line aligns
    // and breaks every line as the chain it was saved from, whose lines took it as the flow made them.
    if (head && head != line && IsBoxOrBlockLine(*head)) line->Alignment = head->Alignment;
    if (!IsChained(*line)) TakeAnonymousId(layout, *line);
    return line->GetId();
}

} // namespace restrel
