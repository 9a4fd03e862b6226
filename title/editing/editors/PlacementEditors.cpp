// The placement editors over the document's objects and selection frame.
#include "title/editing/editors/PlacementEditors.h"

#include <cstddef>
#include <iterator>
#include <new>

#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// Edits the placement of selected objects in two ways: object by object, and as one selection
// frame. Both keep a value record with change records and written flags, shown through nested
// position and size structures, to which the frame adds a centre. For single objects,
// PlacementStructures owns the ball and passes the object list, invalidation and commits on to
// PlacementImpl, whose refresh takes its layout from the stored provider. For the frame,
// MultiPlacementImpl has its own ball and gets the layout as an argument. In both, the written
// flags choose which groups of values a commit sends to the document.
#define PLACEMENT_KEY(Record, name, type, field, flag)                                                       \
    { name, ValueType::type, 0, 0, offsetof(Record, field), int32_t(offsetof(Record, flag)) }
// A child key holds a pointer to another structure and has no written flag, hence the -1 where a
// value key gives the offset of its flag. The flags sit on the keys inside the child.
#define PLACEMENT_CHILD(Record, name, field)                                                                 \
    { name, ValueType::kStructure, 0, 0, offsetof(Record, field), -1 }

const KeyTableEntry kPlacementKeys[] = {
    PLACEMENT_KEY(PlacementRecord, "angle", kReal, angle, angleWritten),
    PLACEMENT_CHILD(PlacementRecord, "position", position),
    PLACEMENT_CHILD(PlacementRecord, "size", size),
    PLACEMENT_KEY(PlacementRecord, "temporary vertical boolean", kBoolean, vertical, verticalWritten),
};

// Both coordinates share one flag, so writing either marks the position as a whole. The commit
// then sets x and y together.
const KeyTableEntry kObjectPositionKeys[] = {
    PLACEMENT_KEY(PlacementRecord, "x", kReal, x, positionWritten),
    PLACEMENT_KEY(PlacementRecord, "y", kReal, y, positionWritten),
};

const KeyTableEntry kObjectSizeKeys[] = {
    PLACEMENT_KEY(PlacementRecord, "width", kReal, width, sizeWritten),
    PLACEMENT_KEY(PlacementRecord, "height", kReal, height, sizeWritten),
};

const KeyTableEntry kMultiplePlacementKeys[] = {
    PLACEMENT_CHILD(SelectionPlacementRecord, "position", position),
    PLACEMENT_CHILD(SelectionPlacementRecord, "size", size),
    PLACEMENT_CHILD(SelectionPlacementRecord, "centre", centre),
};

const KeyTableEntry kSelectionPositionKeys[] = {
    PLACEMENT_KEY(SelectionPlacementRecord, "x", kReal, originX, positionWritten),
    PLACEMENT_KEY(SelectionPlacementRecord, "y", kReal, originY, positionWritten),
};

const KeyTableEntry kSelectionSizeKeys[] = {
    PLACEMENT_KEY(SelectionPlacementRecord, "width", kReal, width, sizeWritten),
    PLACEMENT_KEY(SelectionPlacementRecord, "height", kReal, height, sizeWritten),
};

// The centre has the same key names and structure type as the position but its own fields and
// flag. That separate flag is how Commit knows that a centre was written and has to be turned into
// a move.
const KeyTableEntry kSelectionCentreKeys[] = {
    PLACEMENT_KEY(SelectionPlacementRecord, "x", kReal, centreX, centreWritten),
    PLACEMENT_KEY(SelectionPlacementRecord, "y", kReal, centreY, centreWritten),
};

#undef PLACEMENT_CHILD
#undef PLACEMENT_KEY

template <class Record, size_t N>
Lumaret::Structure* PlacementStructure(SuperReferenceBall* ball, Record* record,
                                       const KeyTableEntry (&table)[N], int32_t structureType,
                                       const ChangeRecordMap& records) {
    // No modified flag: the written flags alone decide what a commit writes.
    return CreateEditorStructure(ball, record, RecordEnd(record), std::begin(table), std::end(table),
                                 structureType, nullptr, records);
}

// One object's values as the document holds them.
void ReadObjectPlacement(LDLayout layout, uint16_t id, PlacementRecord* r) {
    LDGetObjectWidth(layout, id, &r->width);
    LDGetObjectHeight(layout, id, &r->height);
    LDGetObjectX(layout, id, &r->x);
    LDGetObjectY(layout, id, &r->y);
    LDGetObjectRotation(layout, id, &r->angle);
    LDGetVerticalText(layout, id, &r->vertical);
}

// The flags choose whole groups, so the record must hold valid values for both members of a
// flagged pair. Commit sees to this by filling it from the object first: if only x was edited, y
// is set to the value the object already has.
void WriteObjectPlacement(LDLayout layout, uint16_t id, const PlacementRecord& r) {
    if (r.angleWritten != 0) LDSetObjectRotation(layout, id, r.angle);
    if (r.positionWritten != 0) {
        LDSetObjectX(layout, id, r.x);
        LDSetObjectY(layout, id, r.y);
    }
    if (r.sizeWritten != 0) {
        LDSetObjectWidth(layout, id, r.width);
        LDSetObjectHeight(layout, id, r.height);
    }
    if (r.verticalWritten != 0) LDSetVerticalText(layout, id, r.vertical, 0);
}

// The written flags are left alone here, unlike in ResetSelectionChanges; MergeObjectPlacement
// clears them itself after merging.
void ResetObjectChanges(PlacementRecord* r) {
    for (ChangeRecord* record :
         {&r->xChange, &r->yChange, &r->widthChange, &r->heightChange, &r->angleChange, &r->verticalChange})
        ResetChangeRecord(record);
}

void ResetSelectionChanges(SelectionPlacementRecord* r) {
    for (ChangeRecord* record : {&r->originXChange, &r->originYChange, &r->widthChange, &r->heightChange,
                                 &r->centreXChange, &r->centreYChange})
        ResetChangeRecord(record);
    r->positionWritten = 0;
    r->sizeWritten = 0;
    r->centreWritten = 0;
}

// The pointer comes back as void*, so what is registered with this callback must be a
// PlacementImpl pointer and not a pointer to one of its bases.
void DeletePlacement(void* data) {
    delete static_cast<PlacementImpl*>(data);
}

} // namespace

// Each object on its own.

PlacementImpl::PlacementImpl(SuperReferenceBall* ball) {
    if (ball == nullptr) return;
    record_ = CreateValueRecord<PlacementRecord>(ball);
    if (record_ == nullptr) return;
    ResetObjectChanges(record_);
    hook_.object = static_cast<DirtyData*>(this);
    const KeyReadHookMap hooks{{nullptr, &hook_}};
    // The position and size structures are stored in the record before the outer structure is
    // built, because its "position" and "size" keys refer to those two fields.
    record_->position = PlacementStructure(ball, record_, kObjectPositionKeys, kPositionStructureType,
                                           {{"x", &record_->xChange}, {"y", &record_->yChange}});
    record_->size =
        PlacementStructure(ball, record_, kObjectSizeKeys, kSizeStructureType,
                           {{"width", &record_->widthChange}, {"height", &record_->heightChange}});
    structure_ = PlacementStructure(
        ball, record_, kPlacementKeys, kPlacementStructureType,
        {{"angle", &record_->angleChange}, {"temporary vertical boolean", &record_->verticalChange}});
    // The dynamic_cast gives null for a null pointer as well as for another kind of structure, so
    // a structure that could not be made is passed over. The same hook serves the outer structure
    // and both children.
    for (Lumaret::Structure* structure : {record_->position, record_->size, structure_})
        if (auto* const wrapped = dynamic_cast<WrappedStructure*>(structure)) wrapped->SetReadHooks(hooks);
}

// Nothing is read from the document here. The provider is kept as a plain pointer and asked for
// its layout only at the next refresh, so it must still be alive then.
void PlacementImpl::Invalidate(LayoutProvider* provider) {
    provider_ = provider;
    stale_ = true;
}

// Copies the half-open range, so the caller's array may go away afterwards. The record keeps
// showing the former objects' values until a refresh merges the new ones.
void PlacementImpl::SetObjects(const uint16_t* first, const uint16_t* last) {
    objects_.assign(first, last);
}

void PlacementImpl::Refresh() {
    MergeObjectPlacement();
    stale_ = false;
}

// Returns false without touching the record when there is no provider or no current layout. With
// an empty object list the change records are reset and nothing is merged into them.
bool PlacementImpl::MergeObjectPlacement() {
    if (record_ == nullptr || provider_ == nullptr) return false;
    const LDLayout layout = provider_->CurrentLayout();
    if (layout == nullptr) return false;
    ResetObjectChanges(record_);
    for (const uint16_t id : objects_) {
        // The braces zero the record for every object, so no value is carried over from the object
        // before it.
        PlacementRecord item{};
        ReadObjectPlacement(layout, id, &item);
        MergeCommonReal(&record_->widthChange, &record_->width, item.width);
        MergeCommonReal(&record_->heightChange, &record_->height, item.height);
        MergeCommonReal(&record_->xChange, &record_->x, item.x);
        MergeCommonReal(&record_->yChange, &record_->y, item.y);
        MergeCommonReal(&record_->angleChange, &record_->angle, item.angle);
        MergeCommonByte(&record_->verticalChange, &record_->vertical, item.vertical);
    }
    // Clearing the flags marks the merged values as read rather than written, and drops any edit
    // not yet committed.
    record_->angleWritten = 0;
    record_->positionWritten = 0;
    record_->sizeWritten = 0;
    record_->verticalWritten = 0;
    return true;
}

// The answer says whether any object was changed, so false can also mean that there was nothing to
// do. The change is applied to values read from each object: setting only x to 50 for objects at
// (10, 20) and (30, 40) gives (50, 20) and (50, 40).
bool PlacementImpl::Commit(LDLayout layout) {
    if (layout == nullptr || record_ == nullptr) return false;
    const PlacementRecord& r = *record_;
    const KeyLimits widthLimits(kSizeStructureType, "width");
    const KeyLimits heightLimits(kSizeStructureType, "height");
    const KeyLimits angleLimits(kPlacementStructureType, "angle");
    bool anyWritten = false;
    for (const uint16_t id : objects_) {
        PlacementRecord item{};
        ReadObjectPlacement(layout, id, &item);
        // WriteObjectPlacement looks at the flags of the record it is given, and this one starts
        // zeroed; without the copies it would write nothing.
        item.angleWritten = r.angleWritten;
        item.positionWritten = r.positionWritten;
        item.sizeWritten = r.sizeWritten;
        item.verticalWritten = r.verticalWritten;
        bool wrote = ApplyChangeReal(r.widthChange, &item.width, r.width, &widthLimits);
        // The |= evaluates its right side even when wrote is already true, so all six values are
        // applied. A short-circuiting || would stop at the first change.
        wrote |= ApplyChangeReal(r.heightChange, &item.height, r.height, &heightLimits);
        wrote |= ApplyChangeReal(r.xChange, &item.x, r.x);
        wrote |= ApplyChangeReal(r.yChange, &item.y, r.y);
        wrote |= ApplyChangeReal(r.angleChange, &item.angle, r.angle, &angleLimits);
        wrote |= ApplyChangeBool(r.verticalChange, &item.vertical, r.vertical);
        if (!wrote) continue;
        WriteObjectPlacement(layout, id, item);
        anyWritten = true;
    }
    return anyWritten;
}

PlacementStructures::PlacementStructures(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    ball_ = CreateEditorBall(context, parent, "placement editor ball");
    if (ball_ == nullptr) return;
    placement_ = new (std::nothrow) PlacementImpl(ball_);
    // The ball takes over the object through its destroy callback. The destructor therefore
    // releases only the ball; deleting placement_ there too would free it twice.
    if (placement_ != nullptr) ball_->AddDestroyCallback(placement_, DeletePlacement);
}

PlacementStructures::~PlacementStructures() {
    ReleaseEditorBall(ball_);
}

// An empty list gives an empty range, which clears the objects held by the placement.
void PlacementStructures::PushObjects() {
    if (placement_ != nullptr) placement_->SetObjects(objects_.data(), objects_.data() + objects_.size());
}

void PlacementStructures::Invalidate(LayoutProvider* provider) {
    if (placement_ != nullptr) placement_->Invalidate(provider);
}

bool PlacementStructures::Commit(LDLayout layout) {
    return placement_ != nullptr && placement_->Commit(layout);
}

// The selection as a whole.

MultiPlacementImpl::MultiPlacementImpl(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    ball_ = CreateEditorBall(context, parent, "multiple object position");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<SelectionPlacementRecord>(ball_);
    if (record_ == nullptr) return;
    ResetSelectionChanges(record_);
    SelectionPlacementRecord* const r = record_;
    r->position = PlacementStructure(ball_, r, kSelectionPositionKeys, kPositionStructureType,
                                     {{"x", &r->originXChange}, {"y", &r->originYChange}});
    r->size = PlacementStructure(ball_, r, kSelectionSizeKeys, kSizeStructureType,
                                 {{"width", &r->widthChange}, {"height", &r->heightChange}});
    r->centre = PlacementStructure(ball_, r, kSelectionCentreKeys, kPositionStructureType,
                                   {{"x", &r->centreXChange}, {"y", &r->centreYChange}});
    // The change record map is empty because all three keys are child structures, whose own keys
    // were given their change records above.
    structure_ = PlacementStructure(ball_, r, kMultiplePlacementKeys, kMultiplePlacementStructureType, {});
}

MultiPlacementImpl::~MultiPlacementImpl() {
    ReleaseEditorBall(ball_);
}

void MultiPlacementImpl::SetObjects(const uint16_t* first, const uint16_t* last) {
    objects_.assign(first, last);
}

bool MultiPlacementImpl::Refresh(LDLayout layout) {
    if (layout == nullptr || record_ == nullptr) return false;
    SelectionPlacementRecord& r = *record_;
    // This comes before the check for an empty selection, so that an empty one also ends up with
    // reset change records and no written flags.
    ResetSelectionChanges(&r);
    if (objects_.empty()) return true;
    const uint16_t* const first = objects_.data();
    const uint16_t* const last = first + objects_.size();
    double pair[2] = {0.0, 0.0};
    // Without a common rotation the frame has no size the selection could be given.
    if (LDHaveCommonRotation(layout, first, last) != 0) {
        // The pair is reused for size, origin and centre, with the horizontal value first, so it
        // has to be merged before the next call fills it again. When this block is skipped, width
        // and height keep their reset change records.
        LDGetSelectionSize(layout, first, last, pair);
        MergeCommonReal(&r.widthChange, &r.width, pair[0]);
        MergeCommonReal(&r.heightChange, &r.height, pair[1]);
    }
    LDGetSelectionOrigin(layout, first, last, pair);
    MergeCommonReal(&r.originXChange, &r.originX, pair[0]);
    MergeCommonReal(&r.originYChange, &r.originY, pair[1]);
    LDGetSelectionCenter(layout, first, last, pair);
    MergeCommonReal(&r.centreXChange, &r.centreX, pair[0]);
    MergeCommonReal(&r.centreYChange, &r.centreY, pair[1]);
    return true;
}

// The order matters: the size is set first, then the centre is turned into an origin, and the move
// comes last. The centre and origin are read from the document after the resize, so they describe
// the frame as it then stands. True is returned even when nothing changed.
bool MultiPlacementImpl::Commit(LDLayout layout) {
    if (layout == nullptr || record_ == nullptr) return false;
    if (objects_.empty()) return true;
    SelectionPlacementRecord& r = *record_;
    const uint16_t* const first = objects_.data();
    const uint16_t* const last = first + objects_.size();
    if (r.sizeWritten != 0) {
        double size[2] = {0.0, 0.0};
        LDGetSelectionSize(layout, first, last, size);
        const KeyLimits widthLimits(kSizeStructureType, "width");
        const KeyLimits heightLimits(kSizeStructureType, "height");
        bool wrote = ApplyChangeReal(r.widthChange, &size[0], r.width, &widthLimits);
        wrote |= ApplyChangeReal(r.heightChange, &size[1], r.height, &heightLimits);
        if (wrote) LDSetSelectionSize(layout, first, last, size);
    }
    if (r.centreWritten != 0) {
        // Setting the flag leads into the position block below even if only the centre was
        // written. With a recorded origin x of 10, a current centre x of 60 and a written centre x
        // of 80, the recorded origin x becomes 10 + (80 - 60) = 30.
        r.positionWritten = 1;
        double centre[2] = {0.0, 0.0};
        LDGetSelectionCenter(layout, first, last, centre);
        // The written centre moves the (resized) selection by the difference.
        r.originX += r.centreX - centre[0];
        r.originY += r.centreY - centre[1];
    }
    if (r.positionWritten != 0) {
        // The move takes both coordinates, so the pair starts from the current origin and a
        // coordinate without a change is passed on as it is.
        double origin[2] = {0.0, 0.0};
        LDGetSelectionOrigin(layout, first, last, origin);
        bool wrote = ApplyChangeReal(r.originXChange, &origin[0], r.originX);
        wrote |= ApplyChangeReal(r.originYChange, &origin[1], r.originY);
        if (wrote) LDMoveSelectionTo(layout, first, last, origin);
    }
    return true;
}

MultiPlacementEditor* CreateMultiPlacement(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    auto* const made = new (std::nothrow) MultiPlacementImpl(context, parent);
    // The constructor may have stopped early, which shows as a missing structure. Deleting the
    // object runs its destructor, which releases the ball, so the caller gets either a working
    // editor or null.
    if (made != nullptr && made->GetStructure() == nullptr) {
        delete made;
        return nullptr;
    }
    return made;
}

} // namespace Lumaret::Implementation
