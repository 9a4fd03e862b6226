// The navigation queries of the editing state: object kinds, control points and groups; the object
// walks of a layer, a group or a text chain turned into id lists; the two text position forms, the
// moves between them and the geometry drawn for text; the corners and boxes of objects and of a
// selection with the safe areas; and the hit tests with the grab handles. Each takes the edited
// layout's read lock and answers its failure value when the lock or the document is missing.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/NavigationGeometry.h"
#include "title/framework/document/LayoutInterfaces.h"

namespace Lumaret::Implementation {

// A place in the text by object: 16-bit object id, index within the object's characters.
struct ObjectTextPosition {
    uint16_t id = 0;
    int32_t index = 0;
    bool operator==(const ObjectTextPosition&) const = default;
};

// A place in the text by chain: the document library's chain handle, offset within the chain.
struct ChainTextPosition {
    uint32_t chain = 0;
    int32_t offset = 0;
    bool operator==(const ChainTextPosition&) const = default;
};

// Collects the ids of a walk into an array (appended to).
class ListVisitor : public restrel::ObjectIdCallback {
public:
    explicit ListVisitor(std::vector<uint16_t>* ids) : ids_(ids) {}
    virtual ~ListVisitor() = default;
    uint8_t Visit(uint16_t id) override {
        if (Accept(id)) ids_->push_back(id);
        return Continue() ? 1 : 0;
    }
    virtual bool Accept(uint16_t) { return true; }
    virtual bool Continue() { return true; }

private:
    std::vector<uint16_t>* ids_;
};

class LayoutStateNavigation;

// The objects that pass the marquee test of a rectangle.
class BoxListVisitor final : public ListVisitor {
public:
    BoxListVisitor(std::vector<uint16_t>* ids, LayoutStateNavigation* state, const Lumaret::Box& rectangle)
        : ListVisitor(ids), state_(state), rectangle_(rectangle) {}
    bool Accept(uint16_t id) override;

private:
    LayoutStateNavigation* state_;
    Lumaret::Box rectangle_;
};

// The stretch of a chain between two objects, in whichever order the walk meets them.
class RangeVisitor final : public ListVisitor {
public:
    RangeVisitor(std::vector<uint16_t>* ids, uint16_t first, uint16_t second)
        : ListVisitor(ids), first_(first), second_(second) {}
    bool Accept(uint16_t id) override;
    bool Continue() override { return !done_; }

private:
    uint16_t first_;
    uint16_t second_;
    bool inside_ = false;
    bool done_ = false;
};

// Which of two objects a chain walk meets first.
class OrderingVisitor final : public restrel::ObjectIdCallback {
public:
    OrderingVisitor(uint16_t first, uint16_t second) : first_(first), second_(second) {}
    virtual ~OrderingVisitor() = default;
    uint8_t Visit(uint16_t id) override;
    bool Result() const { return result_; }

private:
    uint16_t first_;
    uint16_t second_;
    bool result_ = false;
};

// Whether a walk meets any accepted object; the walk stops at the first.
class ExistenceVisitor : public restrel::ObjectIdCallback {
public:
    virtual ~ExistenceVisitor() = default;
    uint8_t Visit(uint16_t id) override {
        if (!Accept(id)) return 1;
        found_ = true;
        return 0;
    }
    virtual bool Accept(uint16_t) { return true; }
    bool Found() const { return found_; }

private:
    bool found_ = false;
};

// One object in view as the editor draws its frame.
struct ObjectOutline {
    uint16_t id = 0;
    int32_t value = 0;  // a value of a text object's chain, 0 for graphics
    uint32_t flags = 0; // 1 text, 2 graphic, 0x200 a path, 0x100 nothing worth drawing inside
    Corners corners{};
    Lumaret::Box box;
};

// Records the outlines of the objects that meet a rectangle.
class ObjectListVisitor final : public restrel::ObjectOutlineCallback {
public:
    ObjectListVisitor(std::vector<ObjectOutline>* outlines, const Lumaret::Box& rectangle, double factorX,
                      double factorY)
        : outlines_(outlines), rectangle_(rectangle), factorX_(factorX), factorY_(factorY) {}
    virtual ~ObjectListVisitor() = default;
    uint8_t Visit(uint16_t id, uint32_t value, uint32_t flags, const double* first,
                  const double* last) override;

private:
    std::vector<ObjectOutline>* outlines_;
    Lumaret::Box rectangle_;
    double factorX_;
    double factorY_;
};

// The baselines or tab lines of a text object, one segment each.
struct LineSegment {
    Point start;
    Point end;
    bool operator==(const LineSegment&) const = default;
};

class myBaselineCallback final : public restrel::SegmentCallback {
public:
    explicit myBaselineCallback(std::vector<LineSegment>* segments) : segments_(segments) {}
    virtual ~myBaselineCallback() = default;
    void Segment(const double* start, const double* end) override;

private:
    std::vector<LineSegment>* segments_;
};

// A closed polygon: its last point repeats its first.
using Polygon = std::vector<Point>;

class PolygonCallback final : public restrel::SelectionRegionSink {
public:
    explicit PolygonCallback(std::vector<Polygon>* polygons) : polygons_(polygons) {}
    virtual ~PolygonCallback() = default;
    void AddPolygon(const restrel::Point2* first, const restrel::Point2* last) override;

private:
    std::vector<Polygon>* polygons_;
};

// One object found under a point.
struct ObjectHit {
    int32_t kind = 0;      // 0 a part hit, 1 in the handle box only, 3 in the extent only
    int32_t handle = 0;    // kind 0: the handle number under the point
    int32_t pointPart = 0; // kind 0: the control point part (inside a filled shape stored as 0)
    uint16_t id = 0;
    int32_t pointIndex = 0;
    double curveParameter = 0;
    int32_t cursor = 0;
};

// One collecting hit test in progress (lives for one walk of the document library).
struct ObjectHitContext {
    std::vector<ObjectHit>* hits = nullptr;
    LDLayout layout = nullptr;
    LayoutStateNavigation* state = nullptr;
    Point point;
    Point tolerance;
    // What the walk's filter accepts: the objects of a layer, or the listed ones.
    int32_t layer = -1;
    const std::vector<uint16_t>* listed = nullptr;
};

// The hit to act on in a results array collected top-most first: the first part hit, else the first
// in a handle box, else the first in an extent. Leaves the outs alone when none qualifies.
void SelectBestHit(const std::vector<ObjectHit>& hits, uint16_t* id, int32_t* kind, bool* handle);

class LayoutStateNavigation {
public:
    // The edited layout (not owned; null: every query fails).
    void SetNavigationLayout(Lumaret::Implementation::HasLayoutRec* layout) { layout_ = layout; }
    Lumaret::Implementation::HasLayoutRec* GetNavigationLayout() const { return layout_; }

    // ---- object queries, control points and groups ----
    bool IsTextObject(uint16_t id);
    bool IsVerticalText(uint16_t id);
    bool IsGraphicObject(uint16_t id);
    bool IsLogoGraphic(uint16_t id);
    bool IsOpenSpline(uint16_t id);
    bool IsClosedSpline(uint16_t id);
    bool HasEditablePoints(uint16_t id);
    bool GetObjectPosition(uint16_t id, Point* out);
    bool GetObjectRotation(uint16_t id, double* out);
    bool GetObjectCenter(uint16_t id, Point* out);
    int32_t GetControlPointCount(uint16_t id);
    // Point part code 4 names the curve point between point index and index + 1.
    bool GetControlPointPart(uint16_t id, int32_t index, double parameter, uint32_t part, Point* out);
    // Appended; points the library refuses are left out.
    bool GetControlPoints(uint16_t id, std::vector<Point>* points);
    // The object's path as a polyline at flatness 1.6 in units scaled by the factors; replaces the
    // array's contents (left alone on failure).
    bool GetPathPoints(uint16_t id, std::vector<Point>* points, double factorX, double factorY);
    restrel::ObjectGeometry* CreateObjectGeometry(uint16_t id);
    restrel::ObjectGeometry* CreateObjectGeometryScreenAspect(uint16_t id);
    static void FreeObjectGeometry(restrel::ObjectGeometry* geometry);
    uint32_t GetObjectGroup(uint16_t id);
    int32_t GetGroupLayer(uint32_t group);
    int32_t GetGroupIndex(uint32_t group);
    int32_t GetTopGroupIndex(int32_t layer);
    // By layer and, within a layer, by stacking position, bottom first.
    bool SortGroupsByStackingOrder(std::vector<uint32_t>* groups);

    // ---- object visitors and id lists ----
    bool ForEachTextObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor);
    bool ForEachGraphicObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor);
    bool ForEachObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor);
    bool ForEachGroupedObject(int32_t layer, restrel::ObjectIdCallback* visitor);
    bool ForEachChainObject(uint32_t chain, restrel::ObjectIdCallback* visitor);
    // Appended; on success the whole array sorted ascending.
    bool GetObjectsInLayer(int32_t layer, std::vector<uint16_t>* ids);
    bool GetTextObjectsInLayer(int32_t layer, std::vector<uint16_t>* ids);
    bool GetGraphicObjectsInLayer(int32_t layer, std::vector<uint16_t>* ids);
    // Appended in the library's order.
    bool GetGroupedObjects(int32_t layer, std::vector<uint16_t>* ids);
    // Appended in chain order.
    bool GetChainObjects(uint32_t chain, std::vector<uint16_t>* ids);
    // The grouped objects of the layer that pass the marquee test; the whole array sorted.
    bool GetObjectsInBox(int32_t layer, const Lumaret::Box& rectangle, std::vector<uint16_t>* ids);
    // The first id's chain from one end to the other, appended, the whole array sorted ascending.
    bool GetChainRange(uint16_t first, uint16_t second, std::vector<uint16_t>* ids);
    // True when the walk of first's chain meets first before second (or they are the same).
    bool IsObjectBefore(uint16_t first, uint16_t second);
    // Document order: by offset inside one object, else by the order of the objects in their chain.
    // Equal positions are not in order.
    bool TextPositionBefore(const ObjectTextPosition& first, const ObjectTextPosition& second);
    bool GetGroupMembers(uint32_t group, std::vector<uint16_t>* ids);
    bool GroupHasMembers(uint32_t group);
    // Appended; the whole array sorted by object id afterwards.
    void GetObjectOutlines(int32_t layer, const Lumaret::Box& rectangle, double factorX, double factorY,
                           std::vector<ObjectOutline>* outlines);

    // ---- text positions and text geometry ----
    bool GetTextPosition(const ObjectTextPosition& position, ChainTextPosition* out);
    bool GetObjectTextPosition(const ChainTextPosition& position, ObjectTextPosition* out);
    uint32_t GetChainOfObject(uint16_t id);
    // Keeps the preferred object position when it names the same chain position.
    bool GetObjectTextPositionNear(const ChainTextPosition& position, const ObjectTextPosition& preferred,
                                   ObjectTextPosition* out);
    int32_t GetTextEnd(uint16_t id);
    bool MoveTextPosition(const ObjectTextPosition& position, ObjectTextPosition* out, uint32_t direction,
                          uint32_t unit);
    bool MoveForwardOnePosition(ObjectTextPosition* position);
    bool IsChainEmpty(uint32_t chain);
    bool GetCaretLine(uint16_t id, int32_t index, Point* first, Point* second);
    // Where a further line of the object's boxed chain would start.
    bool GetChainInsertPoint(uint16_t id, Point* out);
    // Appended; emptied when the library call fails.
    bool GetBaselines(uint16_t id, std::vector<LineSegment>* segments);
    bool GetTabLines(uint16_t id, std::vector<LineSegment>* segments);
    // The set is emptied first; one closed polygon per highlighted box.
    bool GetSelectionRegion(uint16_t id, int32_t start, int32_t end, std::vector<Polygon>* polygons);

    // ---- selection geometry and safe areas ----
    double GetScreenAspect();
    Point RemoveScreenAspect(const Point& point);
    Point ApplyScreenAspect(const Point& point);
    // Turned in aspect-free units.
    Point RotatePointAbout(const Point& point, const Point& centre, double angle);
    // Handed out as c0, c1, c3, c2 (top-left, top-right, bottom-left, bottom-right).
    bool GetObjectCorners(uint16_t id, Point* topLeft, Point* topRight, Point* bottomLeft,
                          Point* bottomRight);
    bool GetObjectBounds(uint16_t id, Lumaret::Box* out);
    bool GetSelectionBounds(const std::vector<uint16_t>& ids, Lumaret::Box* out);
    bool GetSelectionCorners(const std::vector<uint16_t>& ids, Point* topLeft, Point* topRight,
                             Point* bottomLeft, Point* bottomRight);
    bool GetSelectionCenter(const std::vector<uint16_t>& ids, Point* out);
    bool HaveCommonRotation(const std::vector<uint16_t>& ids);
    // The marquee test: at least 15 percent of the object's box inside, or an end of a thin one.
    bool IsObjectInBox(uint16_t id, const Lumaret::Box& rectangle);
    Lumaret::Box GetSafeTitleBox(const Point& centre);
    Lumaret::Box GetSafeActionBox(const Point& centre);
    void GetSafeBoxes(const Point& centre, Lumaret::Box* action, Lumaret::Box* title);
    Lumaret::Box GetSafeTitleBoxAtOrigin() { return GetSafeTitleBox({0, 0}); }
    Lumaret::Box GetSafeActionBoxAtOrigin() { return GetSafeActionBox({0, 0}); }
    Lumaret::Box GetContentBox();

    // ---- hit testing and handles ----
    bool HitTestLayerObjects(const Point& point, int32_t layer, const Point& tolerance,
                             std::vector<ObjectHit>* hits);
    bool HitTestListedObjects(const Point& point, const Point& tolerance, const std::vector<uint16_t>& ids,
                              std::vector<ObjectHit>* hits);
    uint16_t HitTestObject(const Point& point, int32_t layer, const Point& tolerance,
                           const std::vector<uint16_t>& ids);
    uint16_t HitTestListedObject(const Point& point, int32_t layer, const Point& tolerance,
                                 const std::vector<uint16_t>& ids);
    uint16_t HitTestLayerObject(const Point& point, int32_t layer, const Point& tolerance);
    int32_t HitTestObjectHandle(const Point& point, uint16_t id, const Point& tolerance);
    int32_t HitTestSelectionHandles(const Point& point, const std::vector<uint16_t>& ids,
                                    const Point& tolerance);
    bool GetHandlePosition(uint16_t id, int32_t handle, Point* out);
    bool GetSelectionHandlePosition(const std::vector<uint16_t>& ids, int32_t handle, Point* out);
    int32_t GetHandleCursor(uint16_t id, int32_t handle);
    int32_t GetSelectionHandleCursor(const std::vector<uint16_t>& ids, int32_t handle);
    // A path hit (code 4) names the point where the hit segment starts.
    int32_t HitTestControlPoints(const Point& point, uint16_t id, const Point& tolerance, int32_t* index,
                                 double* parameter);
    bool HitTestText(uint16_t id, const Point& point, int32_t* index);
    bool HitTestChain(uint32_t chain, const Point& point, int32_t* offset);
    bool HitTestChainPosition(uint32_t chain, const Point& point, ObjectTextPosition* out);

    // ---- layers and stacking order ----
    int32_t GetLayerCount();
    uint16_t GetLayerFirstObject(int32_t layer);
    // The object's kind: 13 plain text, 100 text in a box, 200 text block, 14 text on a spline, else
    // the graphic primitive (a closed spline as 16); 0 when neither can be read.
    int32_t GetObjectKind(uint16_t id);
    // The neighbour in the layer's stacking order; the given id when there is none.
    uint16_t GetNextObjectInLayer(uint16_t id);
    uint16_t GetPreviousObjectInLayer(uint16_t id);
    int32_t GetObjectLayer(uint16_t id);
    // The objects' groups appended (0 for an object without one), the whole list then put in stacking
    // order with each group once.
    bool GetGroupsOfObjects(const std::vector<uint16_t>& ids, std::vector<uint32_t>* groups);
    // Appends the listed ids whose group is the given one, in list order.
    bool SelectObjectsOfGroup(std::vector<uint16_t>* out, const std::vector<uint16_t>& ids, uint32_t group);

protected:
    LayoutStateNavigation() = default;
    ~LayoutStateNavigation() = default;

private:
    bool EnumLines(uint16_t id, std::vector<LineSegment>* segments, bool tabs);
    bool CollectHits(ObjectHitContext* context);
    Lumaret::Box SafeBox(const Point& centre, bool title);

    Lumaret::Implementation::HasLayoutRec* layout_ = nullptr;
};

} // namespace Lumaret::Implementation
