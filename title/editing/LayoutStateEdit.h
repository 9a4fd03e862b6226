// The editing part of an editing state: the operations that change the title document through the
// document library and keep the selection in step (text and objects, geometry, stacking order and
// groups, alignment and distribution), typing at the caret, and the flags of the delete operations.
// Each operation takes the state's write lock (failing at once without it), gets the document handle
// (failing without one), calls the library and, on success, marks the state changed.
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/LayoutStateChanges.h"
#include "title/editing/LayoutStateInterfaces.h"
#include "title/editing/LayoutStateSelection.h"

namespace Lumaret::Implementation {

// The alignment modes: which coordinate of a bounding box an operation reads or sets.
enum AlignmentMode : int32_t {
    kAlignLeft = 0,
    kAlignRight = 1,
    kAlignHorizontalCentre = 2,
    kAlignTop = 3,
    kAlignBottom = 4,
    kAlignVerticalCentre = 5,
};

// The coordinate of the box that the mode names; 0 for another mode.
double BoxCoordinate(const Lumaret::Box& box, int32_t mode);
// Moves the box so that the named coordinate equals value; another mode leaves it.
void SetBoxCoordinate(Lumaret::Box* box, int32_t mode, double value);
// The flags typing passes to the document library: 16 for a still, 17 for a roll, 0 for a crawl.
uint32_t TextInsertionFlags(LDLayout handle);
// Sorted copies of both lists hold the same ids.
bool SameObjectSet(std::vector<uint16_t> a, std::vector<uint16_t> b);

class LayoutStateEdit : public virtual LayoutStateSelection,
                        public virtual LayoutStateChanges,
                        public virtual LayoutStateTextInsert {
public:
    LayoutStateEdit() = default;
    LayoutStateEdit(const LayoutStateEdit&) = delete;
    LayoutStateEdit& operator=(const LayoutStateEdit&) = delete;

    // Types the text at the caret (a range selected in a text mode is replaced first, a lone selected
    // text object is entered at its end); the caret goes after it. False when nothing went in.
    bool InsertText(const char16_t* text, uint32_t length) override;

    // ---- text and objects ----
    // Backspace: at a caret, the first keystroke of a run in an empty text deletes its object, others
    // delete the character before the caret; any other selection is deleted.
    void DeletePreviousCharacter();
    // Delete: as backspace with the character after the caret; at the end of the text nothing happens.
    void DeleteNextCharacter();
    void ResetDeletePreviousFlag();
    void ResetDeleteNextFlag();
    void InsertLineBreak(bool flag);
    // No lock of its own. The ends are put in document order and replaced by what remains; an end that
    // lands at the start of the next object of the layer collapses to the start.
    void DeleteTextRange(LDLayout layout, ObjectTextPosition* start, ObjectTextPosition* end);
    bool DeleteTextRangeAndPlaceCaret(LDLayout layout, ObjectTextPosition start, ObjectTextPosition end);
    void DeleteSelectedText();
    void DeleteSelection();
    uint16_t CreateTextObject(int32_t layer, double x, double y);
    // Kind codes as GetObjectKind answers them; kind 0 makes nothing (0).
    uint16_t CreateObject(int32_t layer, const Point& position, int32_t kind);
    void DeleteObject(uint16_t id);
    // Deletes the empty objects that are not selected.
    void KeepOnlySelectedObjects();
    uint16_t DuplicateObject(uint16_t id);
    // The copies' ids appended to out, which is then sorted; true when out is not empty.
    bool DuplicateObjects(const std::vector<uint16_t>& ids, std::vector<uint16_t>* out);
    bool DuplicateSelection(std::vector<uint16_t>* out);
    bool DuplicateSelectionAndSelect();

    // ---- styles of the selection ----
    // Out reset, then filled from the selection: the caret, else the range, else the text objects; the
    // control point and the graphic objects in every case.
    void DescribeSelection(SelectionSnapshot* out);
    // Embellishment from (0 to 11) moved to place to in every style the selection uses, under the
    // state's write lock for the whole operation; false for from = to, without the lock or a document,
    // or when a place is outside 0 to 11. A change is reported as the style data's.
    bool MoveSelectionEmbellishment(int32_t from, int32_t to);

    // ---- geometry ----
    // A null snapshot fails before the lock is taken.
    bool TransformObject(uint16_t id, int32_t handle, const Point& point, uint8_t constrain, uint8_t mode,
                         uint8_t symmetric, const restrel::ObjectGeometry* snapshot);
    // Null for an empty list or on failure; freed with FreeSelectionGeometry.
    restrel::SelectionGeometry* CreateSelectionGeometry(const std::vector<uint16_t>& ids);
    // Marks every listed object changed whatever the library answers; true with lock and layout.
    bool TransformSelection(const std::vector<uint16_t>& ids, int32_t handle, const Point& point,
                            uint8_t constrain, uint8_t mode, uint8_t symmetric,
                            const restrel::SelectionGeometry* snapshot);
    void FreeSelectionGeometry(restrel::SelectionGeometry* snapshot);
    // Part code 4 (the curve point at a parameter) addresses the segment by index + 1.
    bool SetControlPointPart(uint16_t id, int32_t index, double parameter, uint32_t part, const Point& point);
    bool SetControlPointContinuity(uint16_t id, int32_t index, int32_t continuity);
    bool DeleteControlPoint(uint16_t id, int32_t index);
    // An index equal to the point count inserts at 0; on the curve the library gives the index.
    bool InsertControlPoint(uint16_t id, int32_t index, const Point& point, int32_t* outIndex, bool onCurve);
    bool AppendControlPoint(uint16_t id, const Point& point);
    bool CloseSpline(uint16_t id);
    bool OpenSpline(uint16_t id);
    // Fails only when neither axis can be set.
    bool SetObjectPosition(uint16_t id, const Point& point);
    // Moves the object so that its bounding box's corner lies at target, keeping the offset between the
    // box and the object position.
    bool MoveObjectBoundsTo(uint16_t id, const Point& target);
    // Under the read lock; 0 on failure or for a mode outside 0 to 5.
    double GetAlignmentCoordinate(int32_t mode, uint16_t id);
    bool SetAlignmentCoordinate(int32_t mode, uint16_t id, double value);
    // Within 1e-6 of the current angle: true, no call, no change.
    bool SetObjectRotation(uint16_t id, double angle);
    bool SetVerticalText(uint16_t id, bool vertical);
    bool SizeGraphicToLogo(uint16_t id);
    bool FitGraphicToLogoAspect(uint16_t id);
    bool SizeGraphicsToLogo(const std::vector<uint16_t>& ids);
    bool FitGraphicsToLogoAspect(const std::vector<uint16_t>& ids);

    // ---- stacking order and groups ----
    bool MoveGroupTo(uint32_t group, int32_t index);
    bool MoveGroupForward(uint32_t group);
    bool MoveGroupBack(uint32_t group);
    bool MoveGroupToFront(uint32_t group);
    bool MoveGroupToBack(uint32_t group);
    // True when the list is not empty, whatever the single moves did.
    bool MoveGroupsForward(const std::vector<uint32_t>& groups);
    bool MoveGroupsBack(const std::vector<uint32_t>& groups);
    bool MoveGroupsToFront(const std::vector<uint32_t>& groups);
    bool MoveGroupsToBack(const std::vector<uint32_t>& groups);
    bool MoveSelectedGroupsForward();
    bool MoveSelectedGroupsBack();
    bool MoveSelectedGroupsToFront();
    bool MoveSelectedGroupsToBack();
    // A whole group moves; the listed part of a group goes into a new group beside it.
    bool MoveObjectsForward(const std::vector<uint16_t>& ids);
    bool MoveObjectsBack(const std::vector<uint16_t>& ids);
    bool MoveObjectsToFront(const std::vector<uint16_t>& ids);
    bool MoveObjectsToBack(const std::vector<uint16_t>& ids);
    bool MoveSelectionForward();
    bool MoveSelectionBack();
    bool MoveSelectionToFront();
    bool MoveSelectionToBack();
    // One new group at the index of the first object's layer holding the listed objects.
    bool GroupObjectsAt(const std::vector<uint16_t>& ids, int32_t index);
    bool GroupObjectsToFront(const std::vector<uint16_t>& ids);
    bool GroupObjectsToBack(const std::vector<uint16_t>& ids);
    bool MoveObjectGroupToFront(uint16_t id);
    // Marks the state changed once per member when flag is set.
    void ReportGroupChanged(uint32_t group, bool flag);

    // ---- alignment and distribution ----
    // One value per id; the objects of one text chain are set in chain order.
    bool SetAlignmentCoordinates(int32_t mode, const std::vector<uint16_t>& ids,
                                 const std::vector<double>& values);
    bool AlignObjects(double value, int32_t mode, const std::vector<uint16_t>& ids);
    // Ascending by the coordinate (not stable); false without the read lock.
    bool SortByAlignmentCoordinate(int32_t mode, std::vector<uint16_t>* ids);
    // Spreads the coordinates evenly between those of first and last.
    bool DistributeObjects(uint16_t first, uint16_t last, int32_t mode, const std::vector<uint16_t>& ids);
    // Equal gaps between the boxes, from first's start edge to last's end edge.
    bool DistributeGaps(uint16_t first, uint16_t last, bool horizontal, const std::vector<uint16_t>& ids);
    double SumOfWidths(const std::vector<uint16_t>& ids);
    double SumOfHeights(const std::vector<uint16_t>& ids);
    void DistributeCoordinates(double start, double span, int32_t mode, const std::vector<uint16_t>& ids);
    void DistributeHorizontalGaps(double start, double span, int32_t mode, const std::vector<uint16_t>& ids);
    void DistributeVerticalGaps(double start, double span, int32_t mode, const std::vector<uint16_t>& ids);

    // For tests: the two flags.
    bool DeleteNextFlag() const { return deleteNext_ != 0; }
    bool DeletePreviousFlag() const { return deletePrevious_ != 0; }

protected:
    ~LayoutStateEdit() override = default;

private:
    // The document's handle under the state's write lock.
    HasLayoutRec* Document() { return GetNavigationLayout(); }
    void DeleteCharacter(bool next);
    bool SetSplineClosed(uint16_t id, bool closed);
    // One logo call on one object; each call of a list under the list's lock.
    bool LogoCall(uint8_t (*call)(LDLayout, uint32_t), uint16_t id);
    bool LogoCalls(bool (LayoutStateEdit::*single)(uint16_t), const std::vector<uint16_t>& ids);
    void DistributeGapsBy(double start, double span, int32_t mode, const std::vector<uint16_t>& ids,
                          bool horizontal);
    double SumOfSides(const std::vector<uint16_t>& ids, bool horizontal);
    // The single move of a group, by direction (0 forward, 1 back, 2 front, 3 back-most).
    bool MoveGroupBy(uint32_t group, int32_t direction);
    bool MoveGroupsBy(const std::vector<uint32_t>& groups, int32_t direction);
    bool MoveSelectedGroupsBy(int32_t direction);
    bool MoveObjectsBy(const std::vector<uint16_t>& ids, int32_t direction);
    bool MoveSelectionBy(int32_t direction);

    uint8_t deleteNext_ = 0;
    uint8_t deletePrevious_ = 0;
};

} // namespace Lumaret::Implementation
