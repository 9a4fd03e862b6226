// The frame of a selection of several objects: every object hands six points of its own frame to a
// point collector, the points are turned into the selection's common rotation, and their extent is the
// frame, drawn turned back about its top-left corner. A selection is a range of 16-bit ids; ids that
// name no object are passed over.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

namespace LayoutCG {
class GetObjectPointsCallback {
public:
    virtual ~GetObjectPointsCallback() = default;
    // A range of points, two doubles each.
    virtual void TakePoints(const double* first, const double* last) = 0;
};
} // namespace LayoutCG

class GroupPoints : public LayoutCG::GetObjectPointsCallback {
public:
    void TakePoints(const double* first, const double* last) override;
    std::vector<Point2> points;
};

class GroupPointsByObject : public GroupPoints {
public:
    GroupPointsByObject() = default;
    GroupPointsByObject(const GroupPointsByObject&) = default;
    void TakePoints(const double* first, const double* last) override;
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // (count before, count after) per object
};

class GetControlPointsCallback {
public:
    virtual ~GetControlPointsCallback() = default;
    virtual void TakeControlPoints(const ControlPoint* first, const ControlPoint* last) = 0;
};

class GroupControlPoints : public GetControlPointsCallback {
public:
    void TakeControlPoints(const ControlPoint* first, const ControlPoint* last) override;
    std::vector<ControlPoint> points;
};

class GroupControlPointsByObject : public GroupControlPoints {
public:
    virtual void TakeObjectControlPoints(const ControlPoint* first, const ControlPoint* last);
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
};

// The six points of one object: its rotation pivot, its corners left-top, right-top, left-bottom and
// right-bottom, and the origin of a graphic or spline turned about the pivot (else the pivot again).
void FeedObjectPoints(LayoutRecord& layout, GenericRenderObject& object,
                      LayoutCG::GetObjectPointsCallback& sink);
// The points of every object of the range, turned by +degrees about (0, 0).
void CollectObjectPoints(LayoutRecord& layout, const uint16_t* first, const uint16_t* last, double degrees,
                         GroupPointsByObject& collector);

struct SelectionBox {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};
SelectionBox SelectionFrame(const std::vector<Point2>& points, double degrees, double aspect);
// Zeros for a range without objects.
SelectionBox GetSelectionFrame(LayoutRecord& layout, const uint16_t* first, const uint16_t* last);

double GetCommonRotation(LayoutRecord* layout, const uint16_t* first, const uint16_t* last);
uint8_t HaveCommonRotation(LayoutRecord* layout, const uint16_t* first, const uint16_t* last);
void GetSelectionCorners(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, double* corners);
void GetSelectionOrigin(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, double* point);
void GetSelectionSize(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, double* size);
void GetSelectionCenter(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, double* point);
int32_t HitTestSelectionHandles(LayoutRecord* layout, const uint16_t* first, const uint16_t* last,
                                const double* point, const double* tolerance);
int32_t GetSelectionHandleCursor(LayoutRecord* layout, const uint16_t* first, const uint16_t* last,
                                 int32_t code);

} // namespace restrel
