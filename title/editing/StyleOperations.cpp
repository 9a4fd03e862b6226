// Style operations on the selection.
#include "title/editing/StyleOperations.h"

#include <algorithm>
#include <utility>

#include "title/editing/LayoutStateEdit.h"
#include "title/editing/NavigationReading.h"
#include "title/editing/StyleLayering.h"

namespace Lumaret::Implementation {

namespace {

// Reads which styles a selection uses and moves one embellishment to another place in each of
// them. Data runs from the live selection into a SelectionSnapshot, from there into a sorted list
// of 16-bit style ids, and for each id through LoadStyle, swaps in the loaded StyleData and
// StoreStyle under the same id. A selected text range first gets style copies of its own, so that
// text outside it keeps its style; the ids must be collected after that step. The LayoutStateEdit
// methods at the end supply the handle and the snapshot, and report the change.
void AddStyle(uint32_t style, std::vector<uint16_t>* out) {
    if (style <= 0xFFFFu) out->push_back(uint16_t(style));
}

void AddCharacterStyle(LDLayout layout, uint16_t object, int32_t index, std::vector<uint16_t>* out) {
    uint32_t style = 0;
    if (LDGetCharStyle(layout, object, &style, index) != 0) AddStyle(style, out);
}

bool IsPlace(int32_t n) {
    return n >= 0 && n < kEmbellishmentCount;
}

// A run of characters of one object sharing one style: positions start to end.
struct StyleRun {
    uint16_t object = 0;
    int32_t start = 0;
    int32_t end = 0;
    uint32_t style = 0;
    bool styled = false;
};

// The run's characters get a new copy of its style; nothing when it cannot be loaded or stored.
void GiveRunItsOwnStyle(LDLayout layout, const StyleRun& run) {
    if (!run.styled || run.end <= run.start) return;
    StyleData data;
    // LoadStyle works on a record that starts as the caller set it, so the defaults go in before
    // it is called.
    StyleDataDefaults(&data);
    if (!LoadStyle(layout, run.style, &data)) return;
    const uint32_t copy = StoreStyle(data, layout, 0);
    if (copy == 0) return;
    static_cast<void>(LDSetRangeStyle(layout, run.object, copy, run.start, run.end - run.start));
}

} // namespace

void DescribeSelection(LayoutStateSelection& selection, SelectionSnapshot* out) {
    out->Reset();
    ObjectTextPosition caret;
    ObjectTextPosition start;
    ObjectTextPosition end;
    if (selection.GetCaret(&caret)) {
        out->caretId = caret.id;
        out->caretIndex = caret.index;
        out->hasCaret = 1;
    } else if (selection.GetTextRange(&start, &end)) {
        out->rangeStartId = start.id;
        out->rangeStartIndex = start.index;
        out->rangeEndId = end.id;
        out->rangeEndIndex = end.index;
        out->hasRange = 1;
    } else if (selection.GetSelectedTextObjects(&out->textObjects) && !out->textObjects.empty()) {
        out->hasTextObjects = 1;
    } else {
        out->textObjects.clear();
    }
    uint16_t point = 0;
    int32_t index = 0;
    if (selection.GetSelectedControlPoint(&point, &index)) {
        out->controlPointId = point;
        out->controlPointIndex = index;
        out->hasControlPoint = 1;
    }
    if (selection.GetSelectedGraphicObjects(&out->graphicObjects) && !out->graphicObjects.empty())
        out->hasGraphicObjects = 1;
    else
        out->graphicObjects.clear();
}

bool ResolveTextRange(LDLayout layout, const ObjectTextPosition& start, const ObjectTextPosition& end,
                      uint32_t* chain, int32_t* first, int32_t* second) {
    if (LDResolveTextPosition(layout, start.id, start.index, chain, first) == 0) return false;
    if (LDResolveTextPosition(layout, end.id, end.index, chain, second) == 0) return false;
    if (*first > *second) std::swap(*first, *second);
    return true;
}

void CollectSelectionStyles(LDLayout layout, const SelectionSnapshot& snapshot, std::vector<uint16_t>* out) {
    if (snapshot.hasCaret != 0 && snapshot.caretId <= 0xFFFFu)
        AddCharacterStyle(layout, uint16_t(snapshot.caretId), snapshot.caretIndex, out);
    if (snapshot.hasTextObjects != 0) {
        for (uint16_t object : snapshot.textObjects) {
            int32_t last = 0;
            if (LDGetTextEnd(layout, object, &last) == 0) continue;
            // The end position itself is asked too: with last = 3 the indices are 0, 1, 2 and 3,
            // and an object whose end is 0 still gets one query.
            for (int32_t index = 0; index <= last; ++index) AddCharacterStyle(layout, object, index, out);
        }
    }
    uint32_t chain = 0;
    int32_t low = 0;
    int32_t high = 0;
    if (snapshot.hasRange != 0 && snapshot.rangeStartId <= 0xFFFFu && snapshot.rangeEndId <= 0xFFFFu &&
        ResolveTextRange(layout, {uint16_t(snapshot.rangeStartId), snapshot.rangeStartIndex},
                         {uint16_t(snapshot.rangeEndId), snapshot.rangeEndIndex}, &chain, &low, &high)) {
        for (int32_t i = low; i < high; ++i) {
            uint16_t object = 0;
            int32_t offset = 0;
            // The style of the character at offset is asked at the insertion point after it,
            // offset + 1; MakeRangeStylesUnique asks the same way.
            if (LDNormalizeTextPosition(layout, chain, i, &object, &offset) != 0)
                AddCharacterStyle(layout, object, offset + 1, out);
        }
    }
    if (snapshot.hasGraphicObjects != 0) {
        for (uint16_t object : snapshot.graphicObjects) {
            uint32_t style = 0;
            if (LDGetGraphicStyle(layout, object, &style) != 0) AddStyle(style, out);
        }
    }
    // Each id must appear once: MoveSelectionEmbellishment runs one move per entry, and a style
    // listed twice would have its embellishments shifted twice.
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
}

// Each character is looked at once; a run ends where the object or the style changes and is given its
// copy then, the last run after the last character.
void MakeRangeStylesUnique(LDLayout layout, const SelectionSnapshot& snapshot) {
    if (snapshot.hasRange == 0 || snapshot.rangeStartId > 0xFFFFu || snapshot.rangeEndId > 0xFFFFu) return;
    uint32_t chain = 0;
    int32_t low = 0;
    int32_t high = 0;
    if (!ResolveTextRange(layout, {uint16_t(snapshot.rangeStartId), snapshot.rangeStartIndex},
                          {uint16_t(snapshot.rangeEndId), snapshot.rangeEndIndex}, &chain, &low, &high))
        return;
    StyleRun run;
    for (int32_t i = low; i < high; ++i) {
        uint16_t object = 0;
        int32_t n = 0;
        uint32_t style = 0;
        if (LDNormalizeTextPosition(layout, chain, i, &object, &n) == 0) continue;
        if (LDGetCharStyle(layout, object, &style, n + 1) == 0) continue;
        // A character that could not be read needs no closing of the run: it leaves a gap, so the
        // next one fails n == run.end. With run.end = 5 and character 5 unread, character 6 starts
        // a new run and 5 keeps its style.
        if (run.styled && style == run.style && object == run.object && n == run.end) {
            run.end = n + 1;
            continue;
        }
        // Before the first run, styled is still false and nothing happens. The copy goes to
        // characters before this one, so the ids still to be read are the old ones.
        GiveRunItsOwnStyle(layout, run);
        run = StyleRun{object, n, n + 1, style, true};
    }
    GiveRunItsOwnStyle(layout, run);
}

bool MoveStyleEmbellishment(LDLayout layout, uint32_t style, int32_t from, int32_t to) {
    if (!IsPlace(from) || !IsPlace(to)) return false;
    StyleData data;
    StyleDataDefaults(&data);
    if (!LoadStyle(layout, style, &data)) return false;
    // At most one of the two loops runs. With from = 1 and to = 3, A B C D becomes A C D B; with
    // from = 3 and to = 1 it becomes A D B C. innerCount is left alone, so an embellishment that
    // crosses that boundary changes between inner and outer.
    for (int32_t i = from; i < to; ++i) std::swap(data.embellishments[i], data.embellishments[i + 1]);
    for (int32_t i = from; i > to; --i) std::swap(data.embellishments[i], data.embellishments[i - 1]);
    return StoreStyle(data, layout, style) == style;
}

bool MoveSelectionEmbellishment(LDLayout layout, const SelectionSnapshot& snapshot, int32_t from,
                                int32_t to) {
    if (from == to) return true;
    if (!IsPlace(from) || !IsPlace(to)) return false;
    if (snapshot.hasRange != 0) MakeRangeStylesUnique(layout, snapshot);
    std::vector<uint16_t> styles;
    CollectSelectionStyles(layout, snapshot, &styles);
    // A style that cannot be loaded or stored is passed over and the others are still moved, so
    // true does not mean that each move succeeded.
    for (uint16_t style : styles) static_cast<void>(MoveStyleEmbellishment(layout, style, from, to));
    return true;
}

void LayoutStateEdit::DescribeSelection(SelectionSnapshot* out) {
    if (out != nullptr) Lumaret::Implementation::DescribeSelection(*this, out);
}

bool LayoutStateEdit::MoveSelectionEmbellishment(int32_t from, int32_t to) {
    const EditingWriting writing(Document());
    // from = to gives false here, although the free function answers true for it; either way
    // nothing is reported as changed when nothing moved.
    if (writing.Handle() == nullptr || from == to) return false;
    SelectionSnapshot snapshot;
    DescribeSelection(&snapshot);
    if (!Lumaret::Implementation::MoveSelectionEmbellishment(writing.Handle(), snapshot, from, to))
        return false;
    ReportStyleDataChanged();
    return true;
}

} // namespace Lumaret::Implementation
