// The control point editor over the document's control points, and the list of them over one object's
// points, with a pool of point editors kept for reuse.
#include "title/editing/editors/ControlPointEditors.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>

namespace Lumaret::Implementation {

namespace {

// The offsets are counted from x, not from the start of PointRecord, because the point's structure
// is created over the address of x.
const KeyTableEntry kPointKeys[] = {
    {"x", ValueType::kReal, 0, 0, 0, -1},
    {"y", ValueType::kReal, 0, 0, offsetof(PointRecord, y) - offsetof(PointRecord, x), -1},
};

const KeyTableEntry kControlPointKeys[] = {
    {"location", ValueType::kStructure, 0, 0, offsetof(ControlPointRecord, location.structure), -1},
    {"forward", ValueType::kStructure, 0, 0, offsetof(ControlPointRecord, forward.structure), -1},
    {"backward", ValueType::kStructure, 0, 0, offsetof(ControlPointRecord, backward.structure), -1},
    {"continuity", ValueType::kEnumeration, 0, 0, offsetof(ControlPointRecord, continuity), -1},
};

// Document parts of a control point.
constexpr uint32_t kPointPart = 1;
constexpr uint32_t kForwardPart = 2;
constexpr uint32_t kBackwardPart = 3;

// Only the change records are reset. The old coordinates stay until the first merge, which
// overwrites them because the state is Untouched.
void ResetPoint(PointRecord& point) {
    ResetChangeRecord(&point.xChange);
    ResetChangeRecord(&point.yChange);
}

// Both coordinates merged: true when both are mixed.
bool MergePoint(PointRecord& point, const double* value) {
    // Two separate statements, so that y is merged even when x is not mixed; a single && over the
    // calls would skip it.
    const bool x = MergeCommonReal(&point.xChange, &point.x, value[0]);
    const bool y = MergeCommonReal(&point.yChange, &point.y, value[1]);
    return x && y;
}

bool ApplyPoint(const PointRecord& point, double* value) {
    // Both coordinates are applied before the answers are combined. The document takes a point as
    // a whole, so a change in one coordinate is enough to write both.
    const bool x = ApplyChangeReal(point.xChange, &value[0], point.x);
    const bool y = ApplyChangeReal(point.yChange, &value[1], point.y);
    return x || y;
}

// The point and its handles of a target, or the point alone when the handles cannot be read; false when
// neither can.
bool ReadControlPoint(const ControlPointDocument& document, LDLayout layout, const ControlPointRef& ref,
                      double* point, double* forward, double* backward, bool* handles) {
    const auto id = static_cast<uint32_t>(ref.objectId);
    const auto index = static_cast<uint32_t>(ref.index);
    *handles = document.getControlPoint(layout, id, index, point, forward, backward) != 0;
    // The second read asks for the point alone, with null for the handles, and runs only when the
    // full read failed. The caller must not use forward or backward unless handles is true.
    return *handles || document.getControlPoint(layout, id, index, point, nullptr, nullptr) != 0;
}

} // namespace

// Only the read of a point and its handles goes through this table; continuity and the writes call
// the library directly.
const ControlPointDocument kControlPointDocument = {LDGetControlPoint};

// ---- one or more control points ----

ControlPointPropertiesEditorImpl::ControlPointPropertiesEditorImpl(Lumaret::TransactionSafety* context,
                                                                   ReportBacker* parent,
                                                                   const ControlPointDocument& document)
    : document_(document) {
    // A failed ball or record leaves record_ null, and the destructor still releases whatever ball
    // was made.
    ball_ = CreateEditorBall(context, parent, "control point editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<ControlPointRecord>(ball_);
    if (record_ == nullptr) return;
    ControlPointRecord& r = *record_;
    ResetChangeRecord(&r.continuityChange);
    // The three points are built before the outer structure, whose keys refer to their structures.
    // They share one modified flag, so Commit has a single test for the whole editor.
    for (PointRecord* point : {&r.location, &r.forward, &r.backward}) {
        ResetPoint(*point);
        // The values exposed run from x up to the change records, and the pairs at the end tie
        // each coordinate to its own record.
        point->structure = CreateEditorStructure(ball_, &point->x, &point->xChange, std::begin(kPointKeys),
                                                 std::end(kPointKeys), kPointStructureType, &r.modified,
                                                 {{"x", &point->xChange}, {"y", &point->yChange}});
    }
    r.continuity = CreateEditorEnumeration(ball_, kContinuityEnumeration, &r.continuityValue, &r.modified,
                                           &r.continuityChange);
    structure_ =
        CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kControlPointKeys),
                              std::end(kControlPointKeys), kControlPointStructureType, &r.modified, {});
}

ControlPointPropertiesEditorImpl::~ControlPointPropertiesEditorImpl() {
    ReleaseEditorBall(ball_);
}

void ControlPointPropertiesEditorImpl::SetTargets(const std::vector<ControlPointRef>& points) {
    if (&points != &targets_) targets_ = points;
}

void ControlPointPropertiesEditorImpl::SetTarget(int32_t objectId, int32_t index) {
    targets_.assign(1, ControlPointRef{objectId, index});
}

// Lets the list force a write when a point's index has changed but its values have not; without
// the flag Commit would return before writing anything.
void ControlPointPropertiesEditorImpl::MarkModified() {
    if (record_ != nullptr) record_->modified = true;
}

bool ControlPointPropertiesEditorImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    ControlPointRecord& r = *record_;
    r.modified = false;
    ResetChangeRecord(&r.continuityChange);
    // Without this reset, values merged by the previous Refresh would count as one more item and
    // could make equal points look mixed.
    for (PointRecord* point : {&r.location, &r.forward, &r.backward}) ResetPoint(*point);
    for (const ControlPointRef& ref : targets_) {
        double point[2] = {}, forward[2] = {}, backward[2] = {};
        bool handles = false;
        // A target that cannot be read is left out of the merge and does not fail the refresh.
        if (!ReadControlPoint(document_, layout, ref, point, forward, backward, &handles)) continue;
        bool allMixed = MergePoint(r.location, point);
        if (handles) {
            // The merge stands left of && so that it runs even when allMixed is already false.
            allMixed = MergePoint(r.forward, forward) && allMixed;
            allMixed = MergePoint(r.backward, backward) && allMixed;
        }
        int32_t continuity = 0;
        // The location and handles of this target are already merged by now; only its continuity
        // is left out.
        if (LDGetControlPointContinuity(layout, static_cast<uint32_t>(ref.objectId),
                                        static_cast<uint32_t>(ref.index), &continuity) == 0)
            continue;
        // Mixed is final until the next reset, so when the continuity and the coordinates merged
        // for this target are all mixed, going on would not change them and the loop ends.
        if (MergeCommonInt(&r.continuityChange, &r.continuityValue, continuity) && allMixed) break;
    }
    return true;
}

bool ControlPointPropertiesEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    ControlPointRecord& r = *record_;
    if (!r.modified) return true;
    for (const ControlPointRef& ref : targets_) {
        double point[2] = {}, forward[2] = {}, backward[2] = {};
        bool handles = false;
        // Each target's present values are read first, because a relative change works on them: an
        // x offset of 5 turns 10 and 30 into 15 and 35. All three points are read before any is
        // written, so the handle results do not depend on what writing the location does.
        if (!ReadControlPoint(document_, layout, ref, point, forward, backward, &handles)) continue;
        const auto id = static_cast<uint32_t>(ref.objectId);
        const auto index = static_cast<uint32_t>(ref.index);
        if (ApplyPoint(r.location, point)) LDSetControlPointPartMid(layout, id, kPointPart, index, point);
        // Handles that could not be read hold zeros here, and applying a change to them would
        // write made-up positions.
        if (handles) {
            if (ApplyPoint(r.forward, forward))
                LDSetControlPointPartMid(layout, id, kForwardPart, index, forward);
            if (ApplyPoint(r.backward, backward))
                LDSetControlPointPartMid(layout, id, kBackwardPart, index, backward);
        }
        int32_t continuity = 0;
        if (LDGetControlPointContinuity(layout, id, index, &continuity) == 0) continue;
        // The document is written only when the record yields a write, so an unchanged absolute
        // continuity costs no call.
        if (ApplyChangeElement(r.continuityChange, &continuity, r.continuityValue))
            LDSetControlPointContinuity(layout, id, index, continuity);
    }
    r.modified = false;
    return true;
}

Lumaret::Structure* ControlPointPropertiesEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

// ---- the list of one object's points ----

using PointStructureList = VectorList<Lumaret::Structure*>;

// The list's one key: the vector list's list face.
struct ControlPointListRecord {
    // Declared as the list's base type, so that the assignment converts the pointer to that face
    // before the key table reads it by offset.
    Lumaret::DynamicList* list;
};

// The state lives apart from the editor because the list's callbacks receive it as their user
// pointer. The ball deletes it. The first used entries of the pool match the structures in list,
// in the same order; acquiring and removing must change both together.
struct ControlPointListState {
    SuperReferenceBall* ball = nullptr;
    uint16_t objectId = 0;
    std::vector<ControlPointPropertiesEditor*> pool; // the points in use first, then spares
    // How many pool entries are in use, never more than the pool holds. Removing a point lowers it
    // without shrinking the pool.
    int32_t used = 0;
    PointStructureList* list = nullptr;
    Lumaret::Structure* structure = nullptr;
    ControlPointListRecord* record = nullptr;
    // Tells Commit that the number of points may differ from the document's. Changed coordinates
    // are tracked by each point editor's own flag.
    bool modified = false;
    // What new point editors are made with: the list's own context and parent.
    Lumaret::TransactionSafety* context = nullptr;
    ReportBacker* parent = nullptr;
};

namespace {

const KeyTableEntry kControlPointListKeys[] = {
    {"list", ValueType::kListDynamic, 0, 0, offsetof(ControlPointListRecord, list), -1},
};

void DeleteListState(void* state) {
    delete static_cast<ControlPointListState*>(state);
}
void DeletePointEditor(void* editor) {
    delete static_cast<ControlPointPropertiesEditor*>(editor);
}

// The list is null when the constructor stopped early, so this test guards the operations that
// change or exchange points.
bool Usable(const ControlPointListState* state) {
    return state != nullptr && state->ball != nullptr && state->list != nullptr;
}

// Every pool entry, spare or in use, aims at its own position.
void RenumberPointEditors(ControlPointListState* state) {
    // Retargeting neither reads the document nor clears a modified mark. An editor that moved
    // therefore carries its values to the new index at the next commit.
    for (size_t i = 0; i < state->pool.size(); ++i)
        if (state->pool[i] != nullptr) state->pool[i]->SetTarget(state->objectId, static_cast<int32_t>(i));
}

// A spare point editor taken back or a new one, in use at index (-1: the end); null when none can be made.
ControlPointPropertiesEditor* AcquirePointEditor(ControlPointListState* state, int32_t index) {
    ControlPointPropertiesEditor* editor = nullptr;
    // The entry just after those in use is the first spare. A null found there is erased and the
    // search goes on at the same place.
    while (static_cast<size_t>(state->used) < state->pool.size()) {
        const auto at = state->pool.begin() + state->used;
        if (*at != nullptr) {
            editor = *at;
            ++state->used;
            break;
        }
        state->pool.erase(at);
    }
    if (editor == nullptr) {
        editor = CreateControlPointPropertiesEditor(state->context, state->parent);
        if (editor == nullptr) return nullptr;
        // The ball owns every editor made here, which is why removal only moves it within the pool
        // and never deletes it.
        state->ball->AddDestroyCallback(editor, DeletePointEditor);
        state->pool.push_back(editor);
        // This is reached only with no spare left, so the new entry is the last one and the whole
        // pool is in use.
        state->used = static_cast<int32_t>(state->pool.size());
        // Makes the list the report parent of the new point's structure. Reused editors were
        // linked when they were made and skip this.
        auto* const link = dynamic_cast<ReportBacker*>(editor->GetStructure());
        auto* const listLink = dynamic_cast<ReportBacker*>(static_cast<Lumaret::DynamicList*>(state->list));
        if (link != nullptr && listLink != nullptr) link->SetParent(listLink, 0);
    }
    const int32_t last = state->used - 1;
    // The acquired editor now stands at last. A negative index or one past the end means it stays
    // there.
    const int32_t place = index < 0 || index > last ? last : index;
    const auto first = state->pool.begin();
    // Moves the acquired editor to its place and shifts those between up by one. With A B C in
    // use, D acquired and index 1, last is 3 and the order becomes A D B C.
    std::rotate(first + place, first + last, first + last + 1);
    editor->SetTarget(state->objectId, place);
    state->modified = true;
    return editor;
}

// The point editor of the index-th point in use marked modified with every entry after it, and moved to
// the pool's end as a spare.
bool RemovePointEditorAt(ControlPointListState* state, int32_t index) {
    int32_t seen = -1;
    for (size_t i = 0; i < state->pool.size(); ++i) {
        // Null entries are not counted, so index means the index-th editor present, not the raw
        // position in the pool.
        if (state->pool[i] == nullptr || ++seen != index) continue;
        // The entries behind the removed one move down and must write their values at new indices,
        // although the values themselves did not change.
        for (size_t j = i; j < state->pool.size(); ++j)
            if (state->pool[j] != nullptr) state->pool[j]->MarkModified();
        // With A B C in use, a spare S and index 1, the pool becomes A C S B. The caller then
        // lowers used to 2, which makes B a spare.
        std::rotate(state->pool.begin() + static_cast<std::ptrdiff_t>(i),
                    state->pool.begin() + static_cast<std::ptrdiff_t>(i) + 1, state->pool.end());
        return true;
    }
    return false;
}

} // namespace

ControlPointListImpl::ControlPointListImpl(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    SuperReferenceBall* const ball = CreateEditorBall(context, parent, "ControlPointListImpl ball");
    if (ball == nullptr) return;
    auto* const state = new (std::nothrow) ControlPointListState();
    if (state == nullptr) {
        // The destructor finds the ball through state_, which is not set yet, so this path must
        // release it here.
        ReleaseEditorBall(ball);
        return;
    }
    ball->AddDestroyCallback(state, DeleteListState);
    state->ball = ball;
    state->context = context;
    state->parent = parent;
    // Set before the remaining steps, so that the destructor can release the ball when one of them
    // fails.
    state_ = state;
    state->record = CreateValueRecord<ControlPointListRecord>(ball);
    if (state->record == nullptr) return;
    // The list gets the three callbacks and the state, so edits made through it can reach the
    // pool. The callbacks themselves update the list.
    state->list = new (std::nothrow) PointStructureList(ball, &InsertPointCallback, &RemovePointCallback,
                                                        &AppendPointCallback, state, &state->modified);
    if (state->list == nullptr) return;
    // Ties the list to the ball through its count; the destructor therefore has no separate step
    // for it.
    ball->AddReference(state->list->Count());
    state->record->list = state->list;
    state->structure = CreateEditorStructure(
        ball, state->record, RecordEnd(state->record), std::begin(kControlPointListKeys),
        std::end(kControlPointListKeys), kControlPointListStructureType, &state->modified, {});
}

ControlPointListImpl::~ControlPointListImpl() {
    // Releasing the ball can delete the state through its callback, so state_ must not be read
    // afterwards.
    if (state_ != nullptr) ReleaseEditorBall(state_->ball);
    state_ = nullptr;
}

// Any number of ids is accepted, but Refresh shows the first one and Commit writes only when there
// is exactly one.
bool ControlPointListImpl::SetTargets(const std::vector<uint16_t>& ids) {
    if (&ids != &targets_) targets_ = ids;
    return true;
}

bool ControlPointListImpl::InsertPointCallback(void* user, int32_t index) {
    auto* const state = static_cast<ControlPointListState*>(user);
    // A negative index is refused here because AcquirePointEditor would take it as a request for
    // the end.
    if (!Usable(state) || index < 0) return false;
    // The editor is acquired before the list is touched, so a failure leaves the list as it was.
    ControlPointPropertiesEditor* const editor = AcquirePointEditor(state, index);
    if (editor == nullptr) return false;
    state->list->Insert(editor->GetStructure(), index);
    state->modified = true;
    // The points after the new one move up by one: their editors write the shifted values at the commit,
    // as after a removal, so that the appended point at the end takes the last of them.
    const int32_t place = std::min(index, state->used - 1);
    // Inserting at 1 into three points makes used 4 and marks entries 2 and 3, the two that moved
    // up.
    for (size_t i = static_cast<size_t>(place) + 1; i < static_cast<size_t>(state->used); ++i)
        if (state->pool[i] != nullptr) state->pool[i]->MarkModified();
    // Acquiring aimed only the new editor; the shifted ones still point at their old indices until
    // this call.
    RenumberPointEditors(state);
    return true;
}

bool ControlPointListImpl::AppendPointCallback(void* user) {
    auto* const state = static_cast<ControlPointListState*>(user);
    if (!Usable(state)) return false;
    // Adding at the end moves no other point, so no neighbour needs to be marked as modified.
    ControlPointPropertiesEditor* const editor = AcquirePointEditor(state, -1);
    if (editor == nullptr) return false;
    state->list->Append(editor->GetStructure());
    state->modified = true;
    RenumberPointEditors(state);
    return true;
}

bool ControlPointListImpl::RemovePointCallback(void* user, int32_t index) {
    auto* const state = static_cast<ControlPointListState*>(user);
    if (!Usable(state) || index < 0 || index >= state->used) return false;
    // The pool is changed while used still counts the removed point; the list and the count follow
    // so that all three agree again.
    if (!RemovePointEditorAt(state, index)) return false;
    state->list->Erase(index);
    --state->used;
    state->modified = true;
    // After the decrement, index equals used when the last point was removed. No point in use has
    // moved then, and the renumbering can be skipped.
    if (index != state->used) RenumberPointEditors(state);
    return true;
}

bool ControlPointListImpl::AppendPoint() {
    return state_ != nullptr && AppendPointCallback(state_);
}

bool ControlPointListImpl::RemoveLastPoint() {
    // The false for an empty list is also what ends the removal loops.
    if (state_ == nullptr || state_->used == 0) return false;
    return RemovePointCallback(state_, state_->used - 1);
}

bool ControlPointListImpl::RemoveAllPoints(bool keep) {
    if (!Usable(state_)) return false;
    // Each removal sets the flag, so its earlier value is saved first. With keep it is restored,
    // without keep it ends cleared.
    const bool wasModified = state_->modified;
    while (state_->used > 0 && RemoveLastPoint()) {
    }
    state_->modified = keep && wasModified;
    // The answer is the modified flag, not success: emptying an unmodified list returns false.
    return state_->modified;
}

bool ControlPointListImpl::Refresh(LDLayout layout) {
    if (layout == nullptr || !Usable(state_)) return false;
    ControlPointListState& state = *state_;
    // An id of 0 counts as no object and empties the list, as does an empty target list.
    if (!targets_.empty() && targets_.front() != 0) {
        const uint16_t id = targets_.front();
        state.objectId = id;
        // A negative count is taken as no points.
        const int32_t count = std::max(LDGetControlPointCount(layout, id), 0);
        // The list is resized at its end only, so existing editors and their structures are kept
        // and reloaded below.
        while (state.used < count && AppendPoint()) {
        }
        while (state.used > count && RemoveLastPoint()) {
        }
        int32_t i = 0;
        for (int32_t k = 0; k < static_cast<int32_t>(state.pool.size()) && i < state.used; ++k) {
            ControlPointPropertiesEditor* const editor = state.pool[size_t(k)];
            // i advances only for editors present, so the points are handed out without gaps even
            // if the pool holds a null.
            if (editor == nullptr) continue;
            editor->SetTargets({{id, i++}});
            // This also clears the modified mark that an earlier removal may have left on a reused
            // editor.
            editor->Refresh(layout);
        }
    } else {
        while (state.used > 0 && RemoveLastPoint()) {
        }
    }
    // Matching the document's count set the flag through the callbacks. Left set, the next Commit
    // would treat the list as edited.
    state.modified = false;
    return true;
}

bool ControlPointListImpl::Commit(LDLayout layout) {
    if (layout == nullptr || !Usable(state_)) return false;
    // With no target or several there is no single object to write to, which is reported as
    // success.
    if (targets_.size() != 1) return true;
    ControlPointListState& state = *state_;
    const uint16_t id = targets_.front();
    // The count is matched before the values are written, because the editors write by index and
    // those points must exist. Removing point 1 of 4 deletes the document's last point; the
    // editors of old points 2 and 3, marked by the removal, then write to indices 1 and 2.
    if (state.modified) {
        int32_t count = LDGetControlPointCount(layout, id);
        // New points start at the origin as placeholders; a position comes from the point's own
        // editor when that has something to write.
        const double origin[2] = {0.0, 0.0};
        while (count < state.used && LDAppendControlPoint(layout, id, origin) >= 0) ++count;
        // Deletes from the end so that the remaining indices stay valid: from 5 points down to 3
        // it deletes index 4, then 3. A refused deletion ends the loop.
        while (count > state.used && count > 0 && LDDeleteControlPoint(layout, id, uint32_t(count - 1)) != 0)
            --count;
        LDGetControlPointCount(layout, id);
    }
    int32_t i = 0;
    for (int32_t k = 0; k < static_cast<int32_t>(state.pool.size()) && i < state.used; ++k) {
        ControlPointPropertiesEditor* const editor = state.pool[size_t(k)];
        if (editor == nullptr) continue;
        // Aims the editor at its index among the points in use right before the write. Its Commit
        // returns without writing when it is not marked as modified.
        editor->SetTargets({{id, i++}});
        editor->Commit(layout);
    }
    return true;
}

Lumaret::Structure* ControlPointListImpl::GetStructure() {
    return state_ != nullptr ? state_->structure : nullptr;
}

const std::vector<ControlPointPropertiesEditor*>& ControlPointListImpl::Pool() const {
    // Gives the returned reference something that outlives the call when there is no state.
    static const std::vector<ControlPointPropertiesEditor*> none;
    return state_ != nullptr ? state_->pool : none;
}

int32_t ControlPointListImpl::UsedCount() const {
    return state_ != nullptr ? state_->used : 0;
}

bool ControlPointListImpl::Modified() const {
    return state_ != nullptr && state_->modified;
}

ControlPointPropertiesEditor* CreateControlPointPropertiesEditor(Lumaret::TransactionSafety* context,
                                                                 ReportBacker* parent) {
    return new (std::nothrow) ControlPointPropertiesEditorImpl(context, parent);
}

ControlPointListEditor* CreateControlPointListEditor(Lumaret::TransactionSafety* context,
                                                     ReportBacker* parent) {
    // An editor whose construction stopped early is still returned. Its methods test the state, so
    // Refresh and Commit then answer false.
    return new (std::nothrow) ControlPointListImpl(context, parent);
}

} // namespace Lumaret::Implementation
