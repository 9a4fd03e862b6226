// What lies under the mouse: the objects of a layer or of a list under a point and the hit to act on,
// the grab handles of one object or of a selection with their positions and cursors, control points
// and path segments, and the nearest character of a text object or position of a chain.
#include <algorithm>

#include "title/editing/LayoutStateNavigation.h"
#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

namespace {

// The walk's callback: one record per object with something under the point.
void RecordHit(int32_t kind, int32_t id, void* user) {
    // The walk passes back the context that CollectHits gave it. Without a layout or a list to
    // fill there is nothing to record.
    auto* context = static_cast<ObjectHitContext*>(user);
    if (context == nullptr || context->layout == nullptr || context->hits == nullptr) return;
    ObjectHit hit;
    hit.kind = kind;
    hit.id = uint16_t(id);
    // Handles and control points are tested for kind 0 alone; a record of another kind keeps the
    // values ObjectHit starts with.
    if (kind == 0) {
        const double point[2] = {context->point.x, context->point.y};
        const double tolerance[2] = {context->tolerance.x, context->tolerance.y};
        hit.handle = LDHitTestHandles(context->layout, hit.id, point, &hit.cursor, tolerance);
        hit.pointPart = LDHitTestControlPoints(context->layout, hit.id, point, &hit.pointIndex, tolerance,
                                               &hit.curveParameter);
        // Part 5 is stored as 0, the code that HitTestControlPoints takes as no hit.
        if (hit.pointPart == 5) hit.pointPart = 0;
    }
    // Records stay in the order of the walk, and SelectBestHit relies on that order among hits of
    // the same kind.
    context->hits->push_back(hit);
}

// The filter for a walk over one layer. Both numbers are compared as 64 bits wide, so a negative
// wanted layer matches nothing: -1 does not equal 4294967295, as it would in 32 unsigned bits.
uint8_t AcceptLayerObject(int32_t id, void* user) {
    const auto* context = static_cast<const ObjectHitContext*>(user);
    uint32_t layer = 0;
    return context != nullptr && context->layout != nullptr &&
                   LDGetObjectLayer(context->layout, uint32_t(id), &layer) != 0 &&
                   int64_t(layer) == context->layer
               ? 1
               : 0;
}

// The filter for a walk over a list. It searches the list from the start for each object asked
// about and does not look at the layer, so listed objects of other layers are accepted too.
uint8_t AcceptListedObject(int32_t id, void* user) {
    const auto* context = static_cast<const ObjectHitContext*>(user);
    if (context == nullptr || context->listed == nullptr) return 0;
    const std::vector<uint16_t>& ids = *context->listed;
    return std::find(ids.begin(), ids.end(), id) != ids.end() ? 1 : 0;
}

} // namespace

// Kind decides first, in the order 0, 1, 3, and the position in the list decides within a kind:
// with kinds 3, 1, 1 the second record wins. Other kinds are passed over. When nothing fits, the
// outputs are not written, so callers must preset them, as they do here with id 0, kind 4 and no
// handle.
void SelectBestHit(const std::vector<ObjectHit>& hits, uint16_t* id, int32_t* kind, bool* handle) {
    for (const int32_t wanted : {0, 1, 3}) {
        const auto found = std::find_if(hits.begin(), hits.end(),
                                        [wanted](const ObjectHit& hit) { return hit.kind == wanted; });
        if (found == hits.end()) continue;
        *id = found->id;
        *kind = found->kind;
        *handle = found->id != 0 && found->handle != 0 && found->handle != 1;
        // The handle flag leaves out codes 0 and 1, so it is true from code 2 up for an object
        // with an id. That includes the rotation zones from 20 on.
        return;
    }
}

bool LayoutStateNavigation::CollectHits(ObjectHitContext* context) {
    const double point[2] = {context->point.x, context->point.y};
    const double tolerance[2] = {context->tolerance.x, context->tolerance.y};
    // One context serves both callbacks: the filter reads the list or the layer from it, and
    // RecordHit appends to its hits. A non-null list selects the list filter.
    LDForEachObjectPoint(context->layout, point, RecordHit,
                         context->listed != nullptr ? AcceptListedObject : AcceptLayerObject, context,
                         tolerance);
    // True says that the walk was made, not that it found something; callers look at the list for
    // that.
    return true;
}

bool LayoutStateNavigation::HitTestLayerObjects(const Point& point, int32_t layer, const Point& tolerance,
                                                std::vector<ObjectHit>* hits) {
    // The reading has to outlive the walk, because the context borrows its handle.
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr) return false;
    ObjectHitContext context{hits, reading.Handle(), this, point, tolerance, layer, nullptr};
    return CollectHits(&context);
}

bool LayoutStateNavigation::HitTestListedObjects(const Point& point, const Point& tolerance,
                                                 const std::vector<uint16_t>& ids,
                                                 std::vector<ObjectHit>* hits) {
    if (ids.empty()) return false;
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr) return false;
    // The layer is given as -1 because the list filter never reads it.
    ObjectHitContext context{hits, reading.Handle(), this, point, tolerance, -1, &ids};
    return CollectHits(&context);
}

// The unnamed layer parameter has no influence on the result. The answer is 0 when the list is
// empty or nothing in it lies under the point.
uint16_t LayoutStateNavigation::HitTestListedObject(const Point& point, int32_t, const Point& tolerance,
                                                    const std::vector<uint16_t>& ids) {
    uint16_t id = 0;
    int32_t kind = 4;
    bool handle = false;
    std::vector<ObjectHit> hits;
    if (!ids.empty() && HitTestListedObjects(point, tolerance, ids, &hits))
        SelectBestHit(hits, &id, &kind, &handle);
    return id;
}

uint16_t LayoutStateNavigation::HitTestLayerObject(const Point& point, int32_t layer,
                                                   const Point& tolerance) {
    std::vector<ObjectHit> hits;
    if (!HitTestLayerObjects(point, layer, tolerance, &hits)) return 0;
    // Rotation zones never pick an object of the layer.
    std::erase_if(hits, [](const ObjectHit& hit) { return hit.handle >= 20; });
    // After the erasure a lower object can win: if the first two hits have kind 0 and handles 22
    // and 3, the first is gone and the second is picked.
    uint16_t id = 0;
    int32_t kind = 4;
    bool handle = false;
    SelectBestHit(hits, &id, &kind, &handle);
    return id;
}

// Three steps in falling priority: a listed object hit on a handle, then the object found in the
// layer, then a listed object hit without a handle. The last step matters for a listed object on
// another layer, which the layer test cannot find.
uint16_t LayoutStateNavigation::HitTestObject(const Point& point, int32_t layer, const Point& tolerance,
                                              const std::vector<uint16_t>& ids) {
    uint16_t listed = 0;
    if (!ids.empty()) {
        std::vector<ObjectHit> hits;
        int32_t kind = 4;
        bool handle = false;
        if (HitTestListedObjects(point, tolerance, ids, &hits)) SelectBestHit(hits, &listed, &kind, &handle);
        // A grab handle of a listed object wins over every other object, also one stacked above it.
        if (listed != 0 && handle) return listed;
    }
    const uint16_t found = HitTestLayerObject(point, layer, tolerance);
    return found != 0 ? found : listed;
}

// The list holds this one id, so the first record belongs to the object asked about. Zero means no
// handle or no hit.
int32_t LayoutStateNavigation::HitTestObjectHandle(const Point& point, uint16_t id, const Point& tolerance) {
    std::vector<ObjectHit> hits;
    if (!HitTestListedObjects(point, tolerance, {id}, &hits) || hits.empty()) return 0;
    return hits.front().handle;
}

int32_t LayoutStateNavigation::HitTestSelectionHandles(const Point& point, const std::vector<uint16_t>& ids,
                                                       const Point& tolerance) {
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr) return 0;
    // A single object has handles of its own and leaves here, so the shift to rotation handles
    // further down concerns two or more objects. An empty list falls through to 0.
    if (ids.size() == 1) return HitTestObjectHandle(point, ids[0], tolerance);
    int32_t handle = 0;
    if (ids.size() >= 2) {
        const double p[2] = {point.x, point.y};
        const double t[2] = {tolerance.x, tolerance.y};
        handle = LDHitTestSelectionHandles(reading.Handle(), ids.data(), ids.data() + ids.size(), p, t);
    }
    // The resize handles of objects not turned alike become rotation handles.
    if (handle >= 10 && handle <= 17 && !HaveCommonRotation(ids)) handle += 10;
    // For example, handle 12 over two objects without a common rotation is answered as 22; the
    // range 10 to 17 becomes 20 to 27.
    return handle;
}

// The output is written on success alone, so a caller's value survives a false.
bool LayoutStateNavigation::GetHandlePosition(uint16_t id, int32_t handle, Point* out) {
    const NavigationReading reading(GetNavigationLayout());
    double p[2] = {};
    if (reading.Handle() == nullptr || LDGetHandleRect(reading.Handle(), id, handle, p) == 0) return false;
    *out = {p[0], p[1]};
    return true;
}

bool LayoutStateNavigation::GetSelectionHandlePosition(const std::vector<uint16_t>& ids, int32_t handle,
                                                       Point* out) {
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr) return false;
    if (ids.size() == 1) return GetHandlePosition(ids[0], handle, out);
    // A selection of several objects has the eight handles 10 to 17; a single object, answered
    // above, may be asked for other numbers too.
    if (handle < 10 || handle > 17) return false;
    // The corners arrive as four x, y pairs. They start as zeros, which is what an empty list goes
    // on with.
    double values[8] = {};
    if (!ids.empty()) LDGetSelectionCorners(reading.Handle(), ids.data(), ids.data() + ids.size(), values);
    Corners c = CornersFromValues(values);
    NormalizeCorners(&c, AspectFreeFactor(LDGetScreenAspect(reading.Handle())), 1);
    // Half the way from a to b: for (2, 4) and (6, 4) this gives (4, 4).
    const auto middle = [](const Point& a, const Point& b) {
        return PointAdd(a, PointScale(0.5, PointSubtract(b, a)));
    };
    // Even handles are corners and odd ones the middles of the sides between them, running round
    // the box from corner 0. The range check above leaves just 17 for the default case, the side
    // between corners 3 and 0.
    switch (handle) {
    case 10:
        *out = c[0];
        break;
    case 11:
        *out = middle(c[0], c[1]);
        break;
    case 12:
        *out = c[1];
        break;
    case 13:
        *out = middle(c[1], c[2]);
        break;
    case 14:
        *out = c[2];
        break;
    case 15:
        *out = middle(c[3], c[2]);
        break;
    case 16:
        *out = c[3];
        break;
    default:
        *out = middle(c[0], c[3]);
        break;
    }
    return true;
}

// Without a layout the handle number itself is returned as the cursor.
int32_t LayoutStateNavigation::GetHandleCursor(uint16_t id, int32_t handle) {
    const NavigationReading reading(GetNavigationLayout());
    return reading.Handle() != nullptr ? LDGetHandleCursor(reading.Handle(), id, handle) : handle;
}

int32_t LayoutStateNavigation::GetSelectionHandleCursor(const std::vector<uint16_t>& ids, int32_t handle) {
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr || ids.empty()) return handle;
    if (ids.size() == 1) return GetHandleCursor(ids[0], handle);
    return LDGetSelectionHandleCursor(reading.Handle(), ids.data(), ids.data() + ids.size(), handle);
}

// Both outputs are optional and are written on a hit alone; a result of 0 leaves them as they
// were.
int32_t LayoutStateNavigation::HitTestControlPoints(const Point& point, uint16_t id, const Point& tolerance,
                                                    int32_t* index, double* parameter) {
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr) return 0;
    const double p[2] = {point.x, point.y};
    const double t[2] = {tolerance.x, tolerance.y};
    int32_t n = 0;
    double along = 0;
    const int32_t code = LDHitTestControlPoints(reading.Handle(), id, p, &n, t, &along);
    if (code == 0) return 0;
    // The library names a hit segment by the point where it ends (the closing one by point 0).
    if (code == 4) n = n > 0 ? n - 1 : GetControlPointCount(id) - 1;
    // The index now names the point where a hit segment begins: a segment ending at point 3 gives
    // 2, and the closing one of a five-point path gives 4. The records made by RecordHit keep the
    // library's own number.
    if (index != nullptr) *index = n;
    if (parameter != nullptr) *parameter = along;
    return code;
}

// Objects that hold no text are turned away before the library is asked, and the index is written
// on success alone.
bool LayoutStateNavigation::HitTestText(uint16_t id, const Point& point, int32_t* index) {
    const NavigationReading reading(GetNavigationLayout());
    int32_t offset = 0;
    if (reading.Handle() == nullptr || !IsTextObject(id) ||
        LDHitTestText(reading.Handle(), id, &offset, point.x, point.y) == 0)
        return false;
    *index = offset;
    return true;
}

bool LayoutStateNavigation::HitTestChain(uint32_t chain, const Point& point, int32_t* offset) {
    const NavigationReading reading(GetNavigationLayout());
    int32_t found = 0;
    if (reading.Handle() == nullptr || LDHitTestChain(reading.Handle(), chain, point.x, point.y, &found) == 0)
        return false;
    *offset = found;
    return true;
}

// Two steps: the point gives an offset in the chain, and that offset is then turned into an object
// and a position in it. If the first fails, the second is not tried.
bool LayoutStateNavigation::HitTestChainPosition(uint32_t chain, const Point& point,
                                                 ObjectTextPosition* out) {
    int32_t offset = 0;
    return HitTestChain(chain, point, &offset) && GetObjectTextPosition({chain, offset}, out);
}

} // namespace Lumaret::Implementation
