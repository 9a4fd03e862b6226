/*
 * Keeps the current selection as two layers of state: base fields that the change methods write
 * (caret, control point, range ends, text and graphic lists) and two derived lists,
 * selectedObjects_ and effectiveTextObjects_, that most queries read. A change usually goes
 * through Clear, fills in the new base fields and leaves changed_ set; Validate then reconciles
 * those fields with the layout, rebuilds the derived lists and runs the selection observers. Until
 * Validate runs, the derived lists can still describe the previous selection, though SelectObjects
 * fills them at once. Methods take the lock on GetNavigationLayout() and call one another while
 * holding it, so that lock has to admit nested use by one thread. Snapshots carry a selection out
 * as plain values and back in through the same change methods.
 */
#include "title/editing/LayoutStateSelection.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "outside/xerces-dom1/Dom1.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// Binary search, so the list must be in ascending order; on an unordered one the answer means
// nothing.
bool Contains(const std::vector<uint16_t>& sorted, uint16_t id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// Takes both lists by value because set_union needs sorted input and the caller's order must stay
// as it is. {7, 3} and {3, 5} give {3, 5, 7}; an id repeated inside one list stays repeated.
std::vector<uint16_t> SortedUnion(std::vector<uint16_t> a, std::vector<uint16_t> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<uint16_t> out;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

} // namespace

// Chain 0 stands for no position. Equal offsets are a caret's collapsed range and do not count,
// while an end that lies before the start does.
bool LayoutStateSelection::HasRange() const {
    return rangeStart_.chain != 0 && rangeEnd_.chain != 0 && rangeStart_.offset != rangeEnd_.offset;
}

// ---- changes ----

void LayoutStateSelection::Clear() {
    // Only the base fields are emptied. selectedObjects_ and effectiveTextObjects_ keep their old
    // content until Validate or SelectObjects replaces them. No lock is taken here, so the methods
    // that call this take it first.
    textObjects_.clear();
    graphicObjects_.clear();
    rangeStart_ = {};
    rangeEnd_ = {};
    caret_ = {};
    controlPoint_ = {};
    changed_ = 1;
}

bool LayoutStateSelection::SetCaret(uint16_t id, int32_t index) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || !IsTextObject(id)) return false;
    Clear();
    ChainTextPosition position;
    // The caret is held twice, as object and index and as a collapsed range in chain form, which
    // lets Validate find the place again when the text has moved between objects. If the
    // conversion fails, the range stays empty and caret_ alone counts.
    if (GetTextPosition({id, index}, &position)) rangeStart_ = rangeEnd_ = position;
    // GetBaseKind reports a caret only when the text list holds exactly the caret's object, so
    // both are set together. The index is stored as given; Validate clamps it.
    textObjects_ = {id};
    caret_ = {id, index};
    return true;
}

bool LayoutStateSelection::SetTextRange(const ObjectTextPosition& start, const ObjectTextPosition& end) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    if (start == end) return SetCaret(start.id, start.index);
    ChainTextPosition chainStart;
    ChainTextPosition chainEnd;
    // Both ends are converted before anything is cleared, so a failure here leaves the selection
    // as it was.
    if (!GetTextPosition(start, &chainStart) || !GetTextPosition(end, &chainEnd)) return false;
    return SetRangePositions(chainStart, chainEnd);
}

bool LayoutStateSelection::SetRangePositions(const ChainTextPosition& start, const ChainTextPosition& end) {
    const WriteLock lock(GetNavigationLayout());
    // A range lives inside one chain; ends from two chains are refused, since their offsets could
    // not be compared.
    if (!lock.IsLocked() || start.chain == 0 || start.chain != end.chain) return false;
    Clear();
    if (start.offset == end.offset) return SetCaretAtPosition(start);
    // The ends keep the order they were given in, so the end may precede the start. The object
    // lists stay empty, which is what lets GetBaseKind reach its range case.
    rangeStart_ = start;
    rangeEnd_ = end;
    return true;
}

bool LayoutStateSelection::SetCaretAtPosition(const ChainTextPosition& position) {
    const WriteLock lock(GetNavigationLayout());
    ObjectTextPosition object;
    return lock.IsLocked() && GetObjectTextPosition(position, &object) && SetCaret(object.id, object.index);
}

bool LayoutStateSelection::SelectObjects(const std::vector<uint16_t>& ids) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    Clear();
    for (const uint16_t id : ids) {
        // An id that is neither text nor graphic enters neither base list. It remains in
        // selectedObjects_ only until Validate rebuilds that list from the two.
        if (IsTextObject(id))
            textObjects_.push_back(id);
        else if (IsGraphicObject(id))
            graphicObjects_.push_back(id);
    }
    selectedObjects_ = ids;
    effectiveTextObjects_ = textObjects_;
    return true;
}

bool LayoutStateSelection::AddObjectsToSelection(const std::vector<uint16_t>& ids) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || ids.empty()) return false;
    // Builds on the derived list, so the objects covered by a validated text range count as
    // selected and become plain objects here. The range itself is lost, because SelectObjects
    // clears it.
    return SelectObjects(SortedUnion(ids, selectedObjects_));
}

bool LayoutStateSelection::DeselectObject(uint16_t id) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    const size_t before = textObjects_.size() + graphicObjects_.size();
    std::erase(textObjects_, id);
    std::erase(graphicObjects_, id);
    // Only the base lists shrink here, so IsObjectSelected still answers from the old derived list
    // until Validate. An id that was not selected marks nothing, yet the call returns true.
    if (textObjects_.size() + graphicObjects_.size() != before) changed_ = 1;
    return true;
}

void LayoutStateSelection::DeselectObjects(const std::vector<uint16_t>& ids) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return;
    for (const uint16_t id : ids) DeselectObject(id);
}

bool LayoutStateSelection::SetCaretIndex(uint16_t id, int32_t index) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || GetBaseKind() != 1 || !IsTextObject(id) || !IsObjectSelected(id)) return false;
    if (caret_.id != id) return true;
    // False also means that the caret already stands at this index, so a caller cannot read it as
    // a failure only.
    if (caret_.index == index) return false;
    caret_.index = index;
    return SetCaret(caret_.id, index);
}

bool LayoutStateSelection::SelectControlPoint(uint16_t id, int32_t index) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || !HasEditablePoints(id)) return false;
    Clear();
    // SelectObject clears controlPoint_ again, so the point has to be stored after it. The index
    // is not compared with the point count here; Validate brings one that is too high down to the
    // last point.
    SelectObject(id);
    controlPoint_ = {id, index};
    return true;
}

bool LayoutStateSelection::EnterLoneTextObject() {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    const int32_t kind = GetBaseKind();
    if (kind == 1 || kind == 2 || selectedObjects_.size() != 1 || !IsTextObject(selectedObjects_[0]))
        return false;
    const uint16_t id = selectedObjects_[0];
    // The caret goes to the end of the object's text. SetCaret does not rebuild selectedObjects_,
    // but that list already holds just this object and stays right.
    return SetCaret(id, GetTextEnd(id));
}

bool LayoutStateSelection::SetCurrentLayer(int32_t layer) {
    const WriteLock lock(GetNavigationLayout());
    // Setting the layer already current returns false, like an index out of range. A successful
    // change does not set changed_, so by itself it does not make Validate filter the lists
    // against the new layer.
    if (!lock.IsLocked() || layer == currentLayer_ || layer < 0 || layer >= GetLayerCount()) return false;
    currentLayer_ = layer;
    return true;
}

void LayoutStateSelection::SetCaretMode(int32_t mode) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return;
    // The mode decides whether GetKind reports carets and ranges as such, so a switch changes the
    // visible selection even though no base field moves.
    if (mode != caretMode_) changed_ = 1;
    caretMode_ = mode;
}

void LayoutStateSelection::Reset() {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return;
    Clear();
    currentLayer_ = 0;
    // The selection starts over on layer 0: a caret at index 0 if its first object is text, the
    // object itself if it is anything else, and nothing when the id is 0.
    const uint16_t first = GetLayerFirstObject(0);
    if (IsTextObject(first))
        SetCaret(first, 0);
    else if (first != 0)
        SelectObject(first);
}

void LayoutStateSelection::DropChangedObjects(const uint16_t* first, const uint16_t* end) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return;
    // The ids are a half-open run, end excluded. A match only sets changed_; whether an object
    // really goes is decided by Validate, from what the layer still holds. Without a match
    // Validate returns at once, unless an earlier change is pending.
    for (const uint16_t* it = first; it != end; ++it)
        if (Contains(selectedObjects_, *it)) changed_ = 1;
    Validate();
}

// An end of a range to object form with its index clamped to its object's text; false when it does
// not convert either way.
bool LayoutStateSelection::ClampedChainPosition(const ChainTextPosition& in, ObjectTextPosition* object,
                                                ChainTextPosition* out) {
    if (!GetObjectTextPosition(in, object)) return false;
    // With a text end of 8, index 12 becomes 8. The inner max keeps the upper bound at 0 or more,
    // because std::clamp requires its bounds in order.
    object->index = std::clamp(object->index, 0, std::max(GetTextEnd(object->id), 0));
    return GetTextPosition(*object, out);
}

void LayoutStateSelection::Validate() {
    const WriteLock lock(GetNavigationLayout());
    // Without a recorded change the call costs nothing and no observer runs, so it can be made
    // freely after any operation.
    if (!lock.IsLocked() || changed_ == 0) return;
    // 1, 2: the lists keep only what the current layer still holds.
    selectedObjects_.clear();
    effectiveTextObjects_.clear();
    std::vector<uint16_t> layer;
    GetObjectsInLayer(currentLayer_, &layer);
    for (std::vector<uint16_t>* list : {&textObjects_, &graphicObjects_}) {
        // Sorting comes first because the caret and control point checks below search these lists
        // with Contains. The layer's ids must likewise arrive in ascending order.
        std::sort(list->begin(), list->end());
        std::erase_if(*list, [&](uint16_t id) { return !Contains(layer, id); });
    }
    // 3
    if (!Contains(textObjects_, caret_.id)) caret_.id = 0;
    if (!Contains(textObjects_, controlPoint_.id) && !Contains(graphicObjects_, controlPoint_.id))
        controlPoint_.id = 0;
    // 4: the caret and the range ends brought back inside the text.
    const int32_t base = GetBaseKind();
    // The chain position wins over caret_. If offset 12 used to be index 12 of one object and that
    // object now holds 10 characters, the offset may convert to index 2 of the next one, and the
    // caret follows it there. The text list is then rewritten, since the caret's object may have
    // changed.
    if (base == 1) {
        ObjectTextPosition fromStart;
        ChainTextPosition caretChain;
        const bool caretConverts = GetTextPosition(caret_, &caretChain);
        if (rangeStart_.chain != 0 && !(caretConverts && caretChain == rangeStart_) &&
            GetObjectTextPosition(rangeStart_, &fromStart))
            caret_ = fromStart;
        caret_.index = std::clamp(caret_.index, 0, std::max(GetTextEnd(caret_.id), 0));
        ChainTextPosition position;
        if (GetTextPosition(caret_, &position)) rangeStart_ = rangeEnd_ = position;
        textObjects_ = {caret_.id};
    } else if (base == 2 || (base == 0 && (rangeStart_.chain != 0 || rangeEnd_.chain != 0))) {
        ObjectTextPosition start;
        ObjectTextPosition end;
        ChainTextPosition chainStart;
        ChainTextPosition chainEnd;
        if (ClampedChainPosition(rangeStart_, &start, &chainStart) &&
            ClampedChainPosition(rangeEnd_, &end, &chainEnd)) {
            rangeStart_ = chainStart;
            rangeEnd_ = chainEnd;
            // Clamping can bring both ends to one place, for example 9 and 12 in a text that now
            // ends at 8. The range then becomes a caret, which needs its object in the text list
            // to be recognised.
            if (chainStart == chainEnd) {
                caret_ = start;
                textObjects_.push_back(start.id);
            } else {
                caret_.id = 0;
            }
        } else {
            rangeStart_ = {};
            rangeEnd_ = {};
        }
    }
    // 5: the derived lists.
    ObjectTextPosition start;
    ObjectTextPosition end;
    // The kind is asked again because the step above may have turned a range into a caret or
    // dropped it.
    if (GetBaseKind() == 2 && GetObjectTextPosition(rangeStart_, &start) &&
        GetObjectTextPosition(rangeEnd_, &end)) {
        // Only the local copies are swapped; the stored ends keep their direction.
        if (rangeEnd_.offset < rangeStart_.offset) std::swap(start, end);
        // A range that ends at index 0 of a later object takes none of its text. If the end of the
        // preceding object is the same chain position, the end moves back there, so a range from A
        // to the start of B selects A alone. When the two chain positions differ, B stays.
        if (end.index == 0 && end.id != start.id) {
            ObjectTextPosition moved;
            ChainTextPosition a;
            ChainTextPosition b;
            if (MoveTextPosition(end, &moved, 5, 0) && GetTextPosition(moved, &a) &&
                GetTextPosition(end, &b) && a == b)
                end = moved;
        }
        GetChainRange(start.id, end.id, &effectiveTextObjects_);
        selectedObjects_ = effectiveTextObjects_;
    } else {
        // effectiveTextObjects_ stays empty in this case, and GetSelectedTextObjects falls back to
        // textObjects_.
        selectedObjects_ = SortedUnion(textObjects_, graphicObjects_);
    }
    // 6: a selected control point stays inside its object's points.
    if (caretMode_ != 0 && controlPoint_.id != 0 && selectedObjects_.size() == 1 &&
        selectedObjects_[0] == controlPoint_.id) {
        const int32_t count = GetControlPointCount(controlPoint_.id);
        // With 4 points left, index 9 becomes 3; with none it becomes 0.
        if (controlPoint_.index >= count) controlPoint_.index = count > 0 ? count - 1 : 0;
    }
    // 7
    if (caretMode_ != 0 && selectedObjects_.size() == 1) {
        const int32_t kind = GetKind();
        // In caret mode a lone text object turns into a caret at its end, unless one of its
        // control points is selected: SetCaret would clear that point.
        if ((kind == 3 || kind == 0 || kind == 6 || kind == 7) && !IsKind(5) && !IsKind(4))
            EnterLoneTextObject();
    }
    // 8: over a copy, since a callback may remove itself.
    const auto observers = selectionObservers_;
    // Callbacks run in id order with the write lock held and the lists already rebuilt.
    for (const auto& [id, entry] : observers) entry.first(this, entry.second);
    changed_ = 0;
}

// ---- queries ----

int32_t LayoutStateSelection::GetBaseKind() {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return 0;
    const size_t t = textObjects_.size();
    const size_t g = graphicObjects_.size();
    // The order of the tests matters: 7 is text and graphics together, 1 a caret, 3 text objects,
    // 6 graphics, 2 a range, 0 nothing. Objects in the lists outrank a range, so 2 is reached only
    // when both are empty.
    if (t > 0 && g > 0) return 7;
    if (t == 1 && caret_.id != 0 && caret_.id == textObjects_[0]) return 1;
    if (t > 0) return 3;
    if (g > 0) return 6;
    if (HasRange()) return 2;
    return 0;
}

int32_t LayoutStateSelection::GetKind() {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return 0;
    const int32_t base = GetBaseKind();
    if (caretMode_ != 0) return base;
    // With caret mode off, a caret or a range is presented as selected text objects.
    if (base == 1 || base == 2) return 3;
    return base;
}

// Wider than comparing with GetKind: one selection can answer to several kinds. One text and one
// graphic object have kind 7 but also satisfy 3 and 6, and a caret in caret mode satisfies 1, 3
// and 7.
bool LayoutStateSelection::IsKind(int32_t kind) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    const int32_t current = GetKind();
    if (current == kind) return true;
    const size_t t = textObjects_.size();
    const size_t g = graphicObjects_.size();
    switch (kind) {
    case 3: {
        std::vector<uint16_t> ids;
        return GetSelectedTextObjects(&ids) || current == 2 || current == 1;
    }
    case 4:
    case 5: {
        // GetBaseKind never yields 4 or 5, so they are settled here: exactly one object, graphic
        // for 4 and text for 5, that owns the stored control point and still has points. The test
        // against 0 keeps an empty control point from matching.
        if (caretMode_ == 0 || t + g != 1) return false;
        const uint16_t id = kind == 4 ? (g == 1 ? graphicObjects_[0] : 0) : (t == 1 ? textObjects_[0] : 0);
        return id != 0 && id == controlPoint_.id && GetControlPointCount(id) >= 1;
    }
    case 6:
        return g > 0;
    case 7:
        return t + g > 0;
    default:
        return false;
    }
}

bool LayoutStateSelection::GetCaret(ObjectTextPosition* caret) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || GetBaseKind() != 1) return false;
    // Applies Validate's rule that the chain position outranks caret_, but only to the result,
    // because a read lock does not allow storing it.
    if (rangeStart_.chain != 0 && rangeStart_ == rangeEnd_) {
        ChainTextPosition position;
        if (!(GetTextPosition(caret_, &position) && position == rangeStart_)) {
            ObjectTextPosition fromStart;
            if (GetObjectTextPosition(rangeStart_, &fromStart)) {
                *caret = fromStart;
                return true;
            }
        }
    }
    *caret = caret_;
    return true;
}

bool LayoutStateSelection::GetTextRangeEnds(ChainTextPosition* start, ChainTextPosition* end) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    const int32_t kind = GetKind();
    if (kind == 1) {
        ObjectTextPosition caret;
        ChainTextPosition position;
        if (!GetCaret(&caret) || !GetTextPosition(caret, &position)) return false;
        *start = *end = position;
        return true;
    }
    // With caret mode off the kind is 3, so a stored range is not reported. The ends come out as
    // stored, possibly with the later one first.
    if (kind != 2) return false;
    *start = rangeStart_;
    *end = rangeEnd_;
    return true;
}

bool LayoutStateSelection::GetTextRange(ObjectTextPosition* start, ObjectTextPosition* end) {
    const ReadLock lock(GetNavigationLayout());
    ChainTextPosition chainStart;
    ChainTextPosition chainEnd;
    ObjectTextPosition a;
    ObjectTextPosition b;
    if (!lock.IsLocked() || !GetTextRangeEnds(&chainStart, &chainEnd)) return false;
    // Two object positions can share one chain position, at the end of one object and the start of
    // the next. Taking the caret directly keeps the object it stands in, which a trip through
    // chain form might not.
    if (GetKind() == 1) {
        if (!GetCaret(&a)) return false;
        *start = *end = a;
        return true;
    }
    if (!GetObjectTextPosition(chainStart, &a) || !GetObjectTextPosition(chainEnd, &b)) return false;
    *start = a;
    *end = b;
    return true;
}

bool LayoutStateSelection::GetCaretIndexIn(uint16_t id, int32_t* index) {
    const ReadLock lock(GetNavigationLayout());
    ObjectTextPosition caret;
    if (!lock.IsLocked() || !GetCaret(&caret) || caret.id != id || id == 0) return false;
    *index = caret.index;
    return true;
}

// The range's ends in object form, the earlier one in chain order first.
bool LayoutStateSelection::OrderedRange(ObjectTextPosition* start, ObjectTextPosition* end) {
    if (!GetTextRange(start, end)) return false;
    if (!TextPositionBefore(*start, *end)) std::swap(*start, *end);
    return true;
}

bool LayoutStateSelection::GetOrderedTextRange(ObjectTextPosition* start, ObjectTextPosition* end) {
    const ReadLock lock(GetNavigationLayout());
    // HasRange excludes the caret, which OrderedRange alone would accept as an empty range.
    return lock.IsLocked() && HasRange() && OrderedRange(start, end);
}

bool LayoutStateSelection::GetRangeInObject(uint16_t id, int32_t* start, int32_t* end) {
    const ReadLock lock(GetNavigationLayout());
    ObjectTextPosition a;
    ObjectTextPosition b;
    // The selection test is what keeps objects outside the range out; without it they would be
    // reported as fully covered. For a range from index 4 in A to index 2 in C, A gives 4 to its
    // end, an object between them 0 to its end, and C 0 to 2.
    if (!lock.IsLocked() || !IsObjectSelected(id) || !OrderedRange(&a, &b)) return false;
    *start = a.id == id ? a.index : 0;
    *end = b.id == id ? b.index : GetTextEnd(id);
    return true;
}

bool LayoutStateSelection::GetRangeBoundaryObjects(uint32_t* chain, uint16_t* before, uint16_t* after) {
    const ReadLock lock(GetNavigationLayout());
    ObjectTextPosition a;
    ObjectTextPosition b;
    ChainTextPosition chainStart;
    if (!lock.IsLocked() || !OrderedRange(&a, &b) || !GetTextPosition(a, &chainStart)) return false;
    ObjectTextPosition moved;
    *chain = chainStart.chain;
    *before = MoveTextPosition(a, &moved, 7, 0) && moved.id != a.id ? moved.id : 0;
    *after = MoveTextPosition(b, &moved, 6, 0) && moved.id != b.id ? moved.id : 0;
    return true;
}

uint16_t LayoutStateSelection::GetSingleSelectedObject() {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() && selectedObjects_.size() == 1 ? selectedObjects_[0] : 0;
}

bool LayoutStateSelection::IsObjectSelected(uint16_t id) {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() && Contains(selectedObjects_, id);
}

bool LayoutStateSelection::GetSelectedTextObjects(std::vector<uint16_t>* ids) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    *ids = effectiveTextObjects_.empty() ? textObjects_ : effectiveTextObjects_;
    return !ids->empty();
}

bool LayoutStateSelection::GetSelectedGraphicObjects(std::vector<uint16_t>* ids) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    *ids = graphicObjects_;
    return !ids->empty();
}

bool LayoutStateSelection::CopySelectedObjects(std::vector<uint16_t>* ids) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    *ids = selectedObjects_;
    // Succeeds with an empty list too, unlike the two getters above, which return false when there
    // is nothing to give.
    return true;
}

bool LayoutStateSelection::GetSelectedControlPoint(uint16_t* id, int32_t* index) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || !(IsKind(4) || IsKind(5)) || controlPoint_.id == 0) return false;
    *id = controlPoint_.id;
    *index = controlPoint_.index;
    return true;
}

bool LayoutStateSelection::IsControlPointSelected(uint16_t id, int32_t index, int32_t mode) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || selectedObjects_.size() != 1 || selectedObjects_[0] != id) return false;
    if (mode == 1 || mode == 4) return true;
    if (mode != 2 && mode != 3) return false;
    if (index == controlPoint_.index) return true;
    const int64_t count = GetControlPointCount(id);
    if (count <= 0) return false;
    const int64_t step = mode == 2 ? -1 : 1;
    // Modes 2 and 3 also accept the neighbour before or after the selected point, wrapping round.
    // With 4 points, point 0 and mode 2, -1 % 4 is -1, and adding 4 gives point 3. The second
    // remainder brings sums of 4 or more back into range.
    return index == int32_t(((int64_t(controlPoint_.index) + step) % count + count) % count);
}

bool LayoutStateSelection::GetSelectedLogoGraphics(std::vector<uint16_t>* ids) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return false;
    for (const uint16_t id : graphicObjects_)
        if (IsLogoGraphic(id)) ids->push_back(id);
    // The list is not cleared first, so ids the caller already had in it also make the result
    // true.
    return !ids->empty();
}

bool LayoutStateSelection::GetSelectedChains(std::vector<uint32_t>* chains) {
    const ReadLock lock(GetNavigationLayout());
    std::vector<uint16_t> ids;
    if (!lock.IsLocked()) return false;
    chains->clear();
    GetSelectedTextObjects(&ids);
    for (const uint16_t id : ids)
        if (const uint32_t chain = GetChainOfObject(id); chain != 0) chains->push_back(chain);
    // std::unique removes only adjacent repeats, so the sort has to precede it: chains 5, 2, 5
    // become 2, 5.
    std::sort(chains->begin(), chains->end());
    chains->erase(std::unique(chains->begin(), chains->end()), chains->end());
    return !chains->empty();
}

bool LayoutStateSelection::IsChainSelected() {
    std::vector<uint32_t> chains;
    return GetSelectedChains(&chains);
}

bool LayoutStateSelection::HitTestCurrentLayer(std::vector<ObjectHit>* hits, const Point& point,
                                               const Point& tolerance) {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() && HitTestLayerObjects(point, currentLayer_, tolerance, hits);
}

bool LayoutStateSelection::HitTestSelected(std::vector<ObjectHit>* hits, const Point& point,
                                           const Point& tolerance) {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() && HitTestListedObjects(point, tolerance, selectedObjects_, hits);
}

uint16_t LayoutStateSelection::HitTestSelectionOrLayer(const Point& point, const Point& tolerance) {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() ? HitTestObject(point, currentLayer_, tolerance, selectedObjects_) : 0;
}

int32_t LayoutStateSelection::GetCurrentLayer() {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() ? currentLayer_ : 0;
}

// ---- observers ----

int32_t LayoutStateSelection::AddSelectionObserver(Observer callback, void* user) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return 0;
    // Both observer maps draw on one counter that starts at 1, so an id belongs to one map only
    // and 0 can mean failure.
    selectionObservers_[++lastObserverId_] = {callback, user};
    return lastObserverId_;
}

int32_t LayoutStateSelection::AddHighlightObserver(Observer callback, void* user) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return 0;
    highlightObservers_[++lastObserverId_] = {callback, user};
    return lastObserverId_;
}

void LayoutStateSelection::RemoveSelectionObserver(int32_t id) {
    const WriteLock lock(GetNavigationLayout());
    if (lock.IsLocked()) selectionObservers_.erase(id);
}

void LayoutStateSelection::SetHighlight(uint16_t id) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return;
    if (Contains(selectedObjects_, id)) id = 0;
    if (id == highlight_) return;
    highlight_ = id;
    // Ids only grow, so without the copy an observer added by a callback would already run in this
    // same pass.
    const auto observers = highlightObservers_;
    for (const auto& [key, entry] : observers) entry.first(this, entry.second);
}

uint16_t LayoutStateSelection::GetHighlight() {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() ? highlight_ : 0;
}

// ---- snapshots ----

void LayoutStateSelection::TakeSnapshot(SelectionSnapshot* record) {
    const ReadLock lock(GetNavigationLayout());
    // Emptied before the lock test, so the caller gets a blank record instead of old values when
    // the lock fails.
    record->Reset();
    if (!lock.IsLocked()) return;
    ObjectTextPosition a;
    ObjectTextPosition b;
    // Caret, range and text objects exclude one another in a record. GetCaret ignores the caret
    // mode but GetTextRange does not, so with the mode off a validated range is recorded as the
    // text objects it covers.
    if (GetCaret(&a)) {
        record->caretId = a.id;
        record->caretIndex = a.index;
        record->hasCaret = 1;
    } else if (GetTextRange(&a, &b)) {
        record->rangeStartId = a.id;
        record->rangeStartIndex = a.index;
        record->rangeEndId = b.id;
        record->rangeEndIndex = b.index;
        record->hasRange = 1;
    } else if (GetSelectedTextObjects(&record->textObjects)) {
        record->hasTextObjects = 1;
    }
    uint16_t id = 0;
    int32_t index = 0;
    if (GetSelectedControlPoint(&id, &index)) {
        record->controlPointId = id;
        record->controlPointIndex = index;
        record->hasControlPoint = 1;
    }
    if (GetSelectedGraphicObjects(&record->graphicObjects)) record->hasGraphicObjects = 1;
}

void LayoutStateSelection::ApplyState(const SelectionSnapshot& record) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return;
    Clear();
    if (record.hasTextObjects != 0 || record.hasGraphicObjects != 0) {
        std::vector<uint16_t> ids;
        if (record.hasTextObjects != 0) ids = record.textObjects;
        if (record.hasGraphicObjects != 0)
            ids.insert(ids.end(), record.graphicObjects.begin(), record.graphicObjects.end());
        // Objects go first because each later call clears what came before it. A control point
        // therefore ends up with only its own object selected, while a caret or range that is
        // refused leaves the objects in place.
        SelectObjects(ids);
    }
    if (record.hasCaret != 0) SetCaret(uint16_t(record.caretId), record.caretIndex);
    if (record.hasRange != 0)
        SetTextRange({uint16_t(record.rangeStartId), record.rangeStartIndex},
                     {uint16_t(record.rangeEndId), record.rangeEndIndex});
    if (record.hasControlPoint != 0)
        SelectControlPoint(uint16_t(record.controlPointId), record.controlPointIndex);
}

void LayoutStateSelection::Refresh() {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return;
    SelectionSnapshot record;
    // Writing the selection back through the change methods converts its positions anew and sets
    // changed_, so the next Validate rebuilds the lists and notifies the observers even if nothing
    // differs.
    TakeSnapshot(&record);
    ApplyState(record);
}

} // namespace Lumaret::Implementation
