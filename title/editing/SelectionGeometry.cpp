// The corners and boxes of objects and of a selection, the screen aspect conversions, the marquee test
// and the safe area boxes of the editing state's navigation.
#include <cmath>

#include "title/editing/LayoutStateNavigation.h"
#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

namespace {

// An id counts as existing when the layout knows it as text or as a graphic. GetObjectCorners
// relies on this to refuse unknown ids before asking for corners.
bool ObjectExists(LDLayout handle, uint16_t id) {
    return LDIsTextObject(handle, id) != 0 || LDIsGraphicObject(handle, id) != 0;
}

// One after the other as c0, c1, c3, c2.
void HandOut(const Corners& c, Point* topLeft, Point* topRight, Point* bottomLeft, Point* bottomRight) {
    *topLeft = c[0];
    *topRight = c[1];
    *bottomLeft = c[3];
    *bottomRight = c[2];
}

} // namespace

double LayoutStateNavigation::GetScreenAspect() {
    const NavigationReading reading(GetNavigationLayout());
    // Without a layout the factor is 1.0, so both conversions below leave points unchanged.
    return reading.Handle() != nullptr ? LDGetScreenAspect(reading.Handle()) : 1.0;
}

Point LayoutStateNavigation::RemoveScreenAspect(const Point& point) {
    const double aspect = GetScreenAspect();
    // Written as a negated comparison so that a NaN aspect is caught as well as one near zero. In
    // both cases the point comes back undivided.
    if (!(std::fabs(aspect) >= kThinLimit)) return point;
    return {point.x / aspect, point.y};
}

Point LayoutStateNavigation::ApplyScreenAspect(const Point& point) {
    // The inverse of RemoveScreenAspect, on x only: at aspect 1.5, x = 3 becomes 2 there and 3
    // again here.
    return {point.x * GetScreenAspect(), point.y};
}

Point LayoutStateNavigation::RotatePointAbout(const Point& point, const Point& centre, double angle) {
    if (angle > -kThinLimit && angle < kThinLimit) return point;
    // The offset is rotated in aspect-free coordinates, since rotating the stretched ones would
    // distort shapes. At aspect 2, the point (2, 0) turned by a quarter about the origin becomes
    // (1, 0), then (0, 1), and the aspect is put back on x. The angle is in radians.
    const Point d = RemoveScreenAspect(PointSubtract(point, centre));
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return PointAdd(centre, ApplyScreenAspect({d.x * c - d.y * s, d.x * s + d.y * c}));
}

bool LayoutStateNavigation::GetObjectCorners(uint16_t id, Point* topLeft, Point* topRight, Point* bottomLeft,
                                             Point* bottomRight) {
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr || !ObjectExists(reading.Handle(), id)) return false;
    double values[8] = {};
    // The ids are passed as a first and one-past-last pointer pair, so &id and &id + 1 describe a
    // list of one. The eight values are four x and y pairs, zeroed beforehand.
    LDGetSelectionCorners(reading.Handle(), &id, &id + 1, values);
    Corners corners = CornersFromValues(values);
    // Corners of a single object are normalized with the layout's aspect before they are handed
    // out; GetSelectionCorners hands its corners out as they come.
    NormalizeCorners(&corners, AspectFreeFactor(LDGetScreenAspect(reading.Handle())), 1);
    HandOut(corners, topLeft, topRight, bottomLeft, bottomRight);
    return true;
}

// The box is upright and encloses the four corners, so a rotated object's box is larger than the
// object. On failure the output is not written.
bool LayoutStateNavigation::GetObjectBounds(uint16_t id, Lumaret::Box* out) {
    Point p[4];
    if (!GetObjectCorners(id, &p[0], &p[1], &p[2], &p[3])) return false;
    *out = BoundsOfPoints(p, p + 4);
    return true;
}

bool LayoutStateNavigation::GetSelectionBounds(const std::vector<uint16_t>& ids, Lumaret::Box* out) {
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr || ids.empty()) return false;
    GetObjectBounds(ids[0], out);
    for (size_t i = 1; i < ids.size(); ++i) {
        Lumaret::Box box;
        // An id whose bounds cannot be had is left out of the union instead of failing the whole
        // call.
        if (GetObjectBounds(ids[i], &box)) *out = UniteBoxes(*out, box);
    }
    return true;
}

bool LayoutStateNavigation::GetSelectionCorners(const std::vector<uint16_t>& ids, Point* topLeft,
                                                Point* topRight, Point* bottomLeft, Point* bottomRight) {
    const NavigationReading reading(GetNavigationLayout());
    // An empty list is refused here, before its data pointers are passed on. The outputs are not
    // written in that case.
    if (reading.Handle() == nullptr || ids.empty()) return false;
    double values[8] = {};
    LDGetSelectionCorners(reading.Handle(), ids.data(), ids.data() + ids.size(), values);
    HandOut(CornersFromValues(values), topLeft, topRight, bottomLeft, bottomRight);
    return true;
}

bool LayoutStateNavigation::GetSelectionCenter(const std::vector<uint16_t>& ids, Point* out) {
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr || ids.empty()) return false;
    double centre[2] = {};
    LDGetSelectionCenter(reading.Handle(), ids.data(), ids.data() + ids.size(), centre);
    *out = {centre[0], centre[1]};
    return true;
}

bool LayoutStateNavigation::HaveCommonRotation(const std::vector<uint16_t>& ids) {
    const NavigationReading reading(GetNavigationLayout());
    // An empty list has no common rotation and gives false, as does a missing layout.
    return reading.Handle() != nullptr && !ids.empty() &&
           LDHaveCommonRotation(reading.Handle(), ids.data(), ids.data() + ids.size()) != 0;
}

bool LayoutStateNavigation::IsObjectInBox(uint16_t id, const Lumaret::Box& rectangle) {
    Lumaret::Box box;
    // The test works on the object's upright bounds, not its rotated outline. An object without
    // bounds is never taken in.
    return GetObjectBounds(id, &box) && MarqueeTakesIn(box, rectangle);
}

// Shared by the title and action variants, which differ only in the area they read. LayoutSafeBox
// turns that area into a box for the given centre; without a layout the result is a default box.
Lumaret::Box LayoutStateNavigation::SafeBox(const Point& centre, bool title) {
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr) return {};
    double area[4] = {};
    if (title)
        LDGetSafeTitleArea(reading.Handle(), area);
    else
        LDGetSafeActionArea(reading.Handle(), area);
    return LayoutSafeBox(area, reading.Handle(), centre);
}

Lumaret::Box LayoutStateNavigation::GetSafeTitleBox(const Point& centre) {
    return SafeBox(centre, true);
}

Lumaret::Box LayoutStateNavigation::GetSafeActionBox(const Point& centre) {
    return SafeBox(centre, false);
}

void LayoutStateNavigation::GetSafeBoxes(const Point& centre, Lumaret::Box* action, Lumaret::Box* title) {
    *action = {};
    *title = {};
    // Both outputs have been reset by now, so the caller gets default boxes when there is no
    // layout.
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr) return;
    *action = GetSafeActionBox(centre);
    *title = GetSafeTitleBox(centre);
}

Lumaret::Box LayoutStateNavigation::GetContentBox() {
    const NavigationReading reading(GetNavigationLayout());
    return reading.Handle() != nullptr ? ContentBoxOf(reading.Handle()) : Lumaret::Box{};
}

} // namespace Lumaret::Implementation
