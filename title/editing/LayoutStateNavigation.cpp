/*
 * Answers questions about the title document: what kind an object is, where it lies, how objects
 * are layered, grouped and chained, and how text positions map onto each other. A typical query
 * makes a NavigationReading on layout_, gives up with false, 0 or null when its Handle() is null,
 * and otherwise asks the document library. Lists are gathered by visitors that receive one id at a
 * time; some are then sorted by id, others keep the order of the walk. Text positions have two
 * forms, object with index and chain with offset, and the conversions between them carry the
 * chain, caret and ordering queries. Some queries call others while their own reading is alive, so
 * readings must be able to nest.
 */
#include "title/editing/LayoutStateNavigation.h"

#include <algorithm>

#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

namespace {

using Reading = NavigationReading;

constexpr uint32_t kOpenSpline = 16;
constexpr uint32_t kClosedSpline = 17;

} // namespace

// Accepts the ids from one end to the other, both included, whichever end the walk meets first.
// For a chain 3, 5, 7, 9 with ends 7 and 3, id 3 opens the range, 5 is taken because inside_ is
// set, 7 closes it and sets done_, and 9 would be refused.
bool RangeVisitor::Accept(uint16_t id) {
    if (id != first_ && id != second_) return inside_;
    // With equal ends the single match has to open and close the range at once, so this branch is
    // passed over and only that id is accepted.
    if (first_ != second_ && !inside_) {
        inside_ = true;
        return true;
    }
    inside_ = false;
    done_ = true;
    return true;
}

// The end met first decides the result, and the 0 returned with it asks for no more ids, since
// meeting the other end later would overwrite the answer. Equal ids give true, because first_ is
// tested before second_.
uint8_t OrderingVisitor::Visit(uint16_t id) {
    if (id == first_) {
        result_ = true;
        return 0;
    }
    if (id == second_) {
        result_ = false;
        return 0;
    }
    return 1;
}

bool LayoutStateNavigation::IsTextObject(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && LDIsTextObject(reading.Handle(), id) != 0;
}

bool LayoutStateNavigation::IsGraphicObject(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && LDIsGraphicObject(reading.Handle(), id) != 0;
}

bool LayoutStateNavigation::IsLogoGraphic(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && LDGetGraphicLogo(reading.Handle(), id) != 0;
}

bool LayoutStateNavigation::IsVerticalText(uint16_t id) {
    const Reading reading(layout_);
    uint8_t vertical = 0;
    // The object kind is checked before the library is asked for the setting, so a graphic answers
    // false without that call.
    return reading.Handle() != nullptr && LDIsTextObject(reading.Handle(), id) != 0 &&
           LDGetVerticalText(reading.Handle(), id, &vertical) != 0 && vertical != 0;
}

namespace {

// The primitive of a graphic (0 when it has none).
uint32_t PrimitiveOf(LDLayout handle, uint16_t id) {
    restrel::GraphicPrimitiveData record{12, 1, 0};
    return LDGetGraphicPrimitive(handle, id, &record) != 0 ? record.primitive : 0;
}

} // namespace

// A failed lookup gives primitive 0, which equals neither spline code, so it answers false here
// and in IsClosedSpline.
bool LayoutStateNavigation::IsOpenSpline(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && PrimitiveOf(reading.Handle(), id) == kOpenSpline;
}

bool LayoutStateNavigation::IsClosedSpline(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && PrimitiveOf(reading.Handle(), id) == kClosedSpline;
}

// Graphics with primitive 10, 16, 17 or 18 answer true without counting their points, 17 being
// folded into 16 first. Anything else, text objects included, needs a control point count above 0;
// a negative count gives false.
bool LayoutStateNavigation::HasEditablePoints(uint16_t id) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    uint32_t primitive = 0;
    if (LDIsGraphicObject(reading.Handle(), id) != 0) {
        primitive = PrimitiveOf(reading.Handle(), id);
        if (primitive == kClosedSpline) primitive = kOpenSpline;
    }
    if (primitive == 10 || primitive == kOpenSpline || primitive == 18) return true;
    return LDGetControlPointCount(reading.Handle(), id) > 0;
}

int32_t LayoutStateNavigation::GetControlPointCount(uint16_t id) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return 0;
    // A negative answer from the library becomes 0, so callers can use the count as a loop bound.
    return std::max(LDGetControlPointCount(reading.Handle(), id), 0);
}

bool LayoutStateNavigation::GetObjectPosition(uint16_t id, Point* out) {
    const Reading reading(layout_);
    // Both coordinates go into a local first: if x is read but y fails, the caller's point keeps
    // its old value instead of being half updated.
    Point point;
    if (reading.Handle() == nullptr || LDGetObjectX(reading.Handle(), id, &point.x) == 0 ||
        LDGetObjectY(reading.Handle(), id, &point.y) == 0)
        return false;
    *out = point;
    return true;
}

bool LayoutStateNavigation::GetObjectRotation(uint16_t id, double* out) {
    const Reading reading(layout_);
    double rotation = 0;
    if (reading.Handle() == nullptr || LDGetObjectRotation(reading.Handle(), id, &rotation) == 0)
        return false;
    *out = rotation;
    return true;
}

bool LayoutStateNavigation::GetObjectCenter(uint16_t id, Point* out) {
    const Reading reading(layout_);
    double centre[2] = {};
    if (reading.Handle() == nullptr || LDGetObjectCenter(reading.Handle(), id, centre) == 0) return false;
    *out = {centre[0], centre[1]};
    return true;
}

bool LayoutStateNavigation::GetControlPointPart(uint16_t id, int32_t index, double parameter, uint32_t part,
                                                Point* out) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    // The library names the curve point between point n and point n + 1 by n + 1.
    const int64_t asked = part == 4 ? int64_t(index) + 1 : int64_t(index);
    // The sum is made in 64 bits so that part 4 with index INT32_MAX is refused here instead of
    // overflowing. For part 4, index 2 asks for 3 and index -1 asks for 0, which passes; for other
    // parts -1 is refused.
    if (asked < 0 || asked > INT32_MAX) return false;
    double point[2] = {};
    if (LDGetControlPointPart(reading.Handle(), id, uint32_t(asked), part, point, parameter) == 0)
        return false;
    *out = {point[0], point[1]};
    return true;
}

// Appends to the list without clearing it. A point the library refuses is left out and the result
// is still true, so a place in the list need not equal the control point's index.
bool LayoutStateNavigation::GetControlPoints(uint16_t id, std::vector<Point>* points) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    const int32_t count = LDGetControlPointCount(reading.Handle(), id);
    if (count <= 0) return false;
    points->reserve(points->size() + size_t(count));
    for (int32_t n = 0; n < count; ++n) {
        double point[2] = {};
        if (LDGetControlPoint(reading.Handle(), id, uint32_t(n), point, nullptr, nullptr) != 0)
            points->push_back({point[0], point[1]});
    }
    return true;
}

// Asks twice: without a buffer to learn the number of points, then with one that holds an x and a
// y for each. Three points need six doubles, and the last is read from places 4 and 5. Earlier
// contents of the list are replaced, but only once both calls have succeeded.
bool LayoutStateNavigation::GetPathPoints(uint16_t id, std::vector<Point>* points, double factorX,
                                          double factorY) {
    constexpr double kPathFlatness = 1.6;
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    uint32_t count = 0;
    if (LDFindNearestPathPoint(reading.Handle(), id, factorX, factorY, kPathFlatness, nullptr, &count) == 0 ||
        count == 0)
        return false;
    std::vector<double> buffer(2 * size_t(count));
    // The factors and flatness must match those of the first call, because the buffer was sized
    // from the count it gave.
    if (LDFindNearestPathPoint(reading.Handle(), id, factorX, factorY, kPathFlatness, buffer.data(),
                               &count) == 0)
        return false;
    points->resize(count);
    for (uint32_t i = 0; i < count; ++i) (*points)[i] = {buffer[2 * i], buffer[2 * i + 1]};
    return true;
}

// A result that is not null belongs to the caller, who gives it back through FreeObjectGeometry.
// Null means no handle or a refusal by the library.
restrel::ObjectGeometry* LayoutStateNavigation::CreateObjectGeometry(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr ? LDCreateObjectGeometry(reading.Handle(), id) : nullptr;
}

restrel::ObjectGeometry* LayoutStateNavigation::CreateObjectGeometryScreenAspect(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr ? LDCreateObjectGeometryScreenAspect(reading.Handle(), id) : nullptr;
}

// Takes no reading, so a geometry can be given back even when the state has no document handle any
// more.
void LayoutStateNavigation::FreeObjectGeometry(restrel::ObjectGeometry* geometry) {
    LDFreeObjectGeometry(geometry);
}

uint32_t LayoutStateNavigation::GetObjectGroup(uint16_t id) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr ? LDGetObjectGroup(reading.Handle(), id) : 0;
}

// 0 stands for the first layer as well as for failure, since negative answers are raised to 0; a
// caller that must tell them apart needs another check. GetGroupIndex behaves the same way.
int32_t LayoutStateNavigation::GetGroupLayer(uint32_t group) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr ? std::max(LDGetGroupLayer(reading.Handle(), group), 0) : 0;
}

int32_t LayoutStateNavigation::GetGroupIndex(uint32_t group) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr ? std::max(LDGetGroupIndex(reading.Handle(), group), 0) : 0;
}

int32_t LayoutStateNavigation::GetTopGroupIndex(int32_t layer) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr || layer < 0) return 0;
    // Subtracting in 64 bits lets an empty layer give -1, which is then raised to 0, instead of
    // wrapping round as an unsigned count would. Four groups give 3.
    return int32_t(std::max<int64_t>(int64_t(LDGetGroupCount(reading.Handle(), uint32_t(layer))) - 1, 0));
}

bool LayoutStateNavigation::SortGroupsByStackingOrder(std::vector<uint32_t>* groups) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    // A group the library cannot place compares equal to every other, so the order is not a strict
    // weak one: an insertion sort stays within the array whatever the comparisons answer.
    std::vector<uint32_t>& g = *groups;
    // Each group sinks towards the front while the library places it before its neighbour. If C
    // lies before A and A before B, the list A, B, C becomes A, C, B and then C, A, B. Equal ids
    // stop the inner loop without a library call, and groups that compare equal keep their order.
    for (size_t i = 1; i < g.size(); ++i)
        for (size_t j = i;
             j > 0 && g[j] != g[j - 1] && LDCompareGroupOrder(reading.Handle(), g[j], g[j - 1]) < 0; --j)
            std::swap(g[j], g[j - 1]);
    return true;
}

bool LayoutStateNavigation::ForEachTextObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor) {
    const Reading reading(layout_);
    // The sign is tested before the cast, which would turn layer -1 into 4294967295.
    return reading.Handle() != nullptr && layer >= 0 &&
           LDForEachTextObjectInLayer(reading.Handle(), uint32_t(layer), visitor) != 0;
}

bool LayoutStateNavigation::ForEachGraphicObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && layer >= 0 &&
           LDForEachGraphicObjectInLayer(reading.Handle(), uint32_t(layer), visitor) != 0;
}

bool LayoutStateNavigation::ForEachObjectInLayer(int32_t layer, restrel::ObjectIdCallback* visitor) {
    // Text objects are visited before graphics, and a failed text walk skips the graphics. The
    // visitor may already have received ids when false comes back.
    return ForEachTextObjectInLayer(layer, visitor) && ForEachGraphicObjectInLayer(layer, visitor);
}

bool LayoutStateNavigation::ForEachChainObject(uint32_t chain, restrel::ObjectIdCallback* visitor) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && LDForEachChainObject(reading.Handle(), chain, visitor) != 0;
}

bool LayoutStateNavigation::GetObjectsInLayer(int32_t layer, std::vector<uint16_t>* ids) {
    ListVisitor visitor(ids);
    if (!ForEachObjectInLayer(layer, &visitor)) return false;
    // The ids arrive as two runs, text and then graphics, so they are merged into one ascending
    // list. Ids that were in the list before the call are sorted in with them; after a failed walk
    // nothing is sorted.
    std::sort(ids->begin(), ids->end());
    return true;
}

bool LayoutStateNavigation::GetChainObjects(uint32_t chain, std::vector<uint16_t>* ids) {
    ListVisitor visitor(ids);
    // Left unsorted on purpose of order: the ids stay as the walk along the chain delivers them,
    // which id order would destroy.
    return ForEachChainObject(chain, &visitor);
}

// The two ends may be given in either chain order, but only the chain of first is walked. If
// second is not in that chain, the range never closes and runs from first to the chain's end. The
// result is sorted by id, so the chain order is lost.
bool LayoutStateNavigation::GetChainRange(uint16_t first, uint16_t second, std::vector<uint16_t>* ids) {
    RangeVisitor visitor(ids, first, second);
    if (!ForEachChainObject(GetChainOfObject(first), &visitor)) return false;
    std::sort(ids->begin(), ids->end());
    return true;
}

bool LayoutStateNavigation::IsObjectBefore(uint16_t first, uint16_t second) {
    OrderingVisitor visitor(first, second);
    // The walk's own result is ignored; the answer is whatever the visitor recorded at the end it
    // met first.
    ForEachChainObject(GetChainOfObject(first), &visitor);
    return visitor.Result();
}

bool LayoutStateNavigation::TextPositionBefore(const ObjectTextPosition& first,
                                               const ObjectTextPosition& second) {
    // Indexes are compared only within one object. The same id must not reach IsObjectBefore,
    // which answers true for an object compared with itself.
    return first.id == second.id ? first.index < second.index : IsObjectBefore(first.id, second.id);
}

bool LayoutStateNavigation::ForEachGroupedObject(int32_t layer, restrel::ObjectIdCallback* visitor) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && layer >= 0 &&
           LDForEachGroupedObject(reading.Handle(), uint32_t(layer), visitor) != 0;
}

namespace {

// Callers pass the walk as the first argument, so it has finished and filled the list before this
// body sorts it. After a failed walk the list may hold unsorted ids.
bool SortedOnSuccess(bool walked, std::vector<uint16_t>* ids) {
    if (walked) std::sort(ids->begin(), ids->end());
    return walked;
}

} // namespace

bool LayoutStateNavigation::GetTextObjectsInLayer(int32_t layer, std::vector<uint16_t>* ids) {
    ListVisitor visitor(ids);
    return SortedOnSuccess(ForEachTextObjectInLayer(layer, &visitor), ids);
}

bool LayoutStateNavigation::GetGraphicObjectsInLayer(int32_t layer, std::vector<uint16_t>* ids) {
    ListVisitor visitor(ids);
    return SortedOnSuccess(ForEachGraphicObjectInLayer(layer, &visitor), ids);
}

bool LayoutStateNavigation::GetGroupedObjects(int32_t layer, std::vector<uint16_t>* ids) {
    ListVisitor visitor(ids);
    // Not sorted, unlike the text and graphic lists: the ids keep the order in which the library
    // walks the layer's grouped objects.
    return ForEachGroupedObject(layer, &visitor);
}

bool BoxListVisitor::Accept(uint16_t id) {
    // Calls back into the state in the middle of the library's walk, while the reading of
    // ForEachGroupedObject is still alive.
    return state_->IsObjectInBox(id, rectangle_);
}

bool LayoutStateNavigation::GetObjectsInBox(int32_t layer, const Lumaret::Box& rectangle,
                                            std::vector<uint16_t>* ids) {
    BoxListVisitor visitor(ids, this, rectangle);
    return SortedOnSuccess(ForEachGroupedObject(layer, &visitor), ids);
}

// The list should be empty on entry, because the closing test looks at the whole list: ids already
// in it would make a group without members answer true.
bool LayoutStateNavigation::GetGroupMembers(uint32_t group, std::vector<uint16_t>* ids) {
    const Reading reading(layout_);
    ListVisitor visitor(ids);
    return reading.Handle() != nullptr && LDForEachGroupMember(reading.Handle(), group, &visitor) != 0 &&
           !ids->empty();
}

bool LayoutStateNavigation::GroupHasMembers(uint32_t group) {
    const Reading reading(layout_);
    ExistenceVisitor visitor;
    return reading.Handle() != nullptr && LDForEachGroupMember(reading.Handle(), group, &visitor) != 0 &&
           visitor.Found();
}

uint8_t ObjectListVisitor::Visit(uint16_t id, uint32_t value, uint32_t flags, const double* first,
                                 const double* last) {
    ObjectOutline outline;
    outline.id = id;
    outline.value = int32_t(value);
    // The library hands over the four corners of the object's rotated box; anything longer is not
    // taken for corners.
    const ptrdiff_t count = first != nullptr && last != nullptr && last > first ? (last - first) / 2 : 0;
    // The pointers count doubles, so eight of them make four corners. A longer run leaves the
    // corners at their initial values, while fewer than four fill only the first places.
    if (count <= 4) {
        for (ptrdiff_t i = 0; i < count; ++i) outline.corners[size_t(i)] = {first[2 * i], first[2 * i + 1]};
        NormalizeCorners(&outline.corners, factorX_, factorY_);
    }
    outline.box = BoundsOfPoints(outline.corners.data(), outline.corners.data() + 4);
    // An object whose overlap with the rectangle counts as thin is left out, but 1 is still
    // returned so that the walk goes on to the next object.
    if (IsThinBox(IntersectBoxes(outline.box, rectangle_))) return 1;
    // Bit 4 chooses between 1 and 2, and bit 1 adds 0x200. Either bit without its partner, 8 for 4
    // and 2 for 1, adds 0x100. So 5 gives 0x301, 15 gives 0x201 and 3 gives 0x202.
    if ((flags & 4) != 0) {
        outline.flags = 1;
        if ((flags & 8) == 0) outline.flags |= 0x100;
    } else {
        outline.flags = 2;
    }
    if ((flags & 1) != 0) {
        outline.flags |= 0x200;
        if ((flags & 2) == 0) outline.flags |= 0x100;
    }
    outlines_->push_back(outline);
    return 1;
}

void LayoutStateNavigation::GetObjectOutlines(int32_t layer, const Lumaret::Box& rectangle, double factorX,
                                              double factorY, std::vector<ObjectOutline>* outlines) {
    {
        // The inner block ends the reading before the sort, which works on the caller's list alone
        // and does not need the document.
        const Reading reading(layout_);
        if (reading.Handle() != nullptr && layer >= 0) {
            ObjectListVisitor visitor(outlines, rectangle, factorX, factorY);
            LDForEachObjectOutline(reading.Handle(), uint32_t(layer), &visitor);
        }
    }
    // Sorts the whole list by id, including outlines it held before the call, and runs even when
    // nothing was walked.
    std::sort(outlines->begin(), outlines->end(),
              [](const ObjectOutline& a, const ObjectOutline& b) { return a.id < b.id; });
}

bool LayoutStateNavigation::GetTextPosition(const ObjectTextPosition& position, ChainTextPosition* out) {
    const Reading reading(layout_);
    uint32_t chain = 0;
    int32_t offset = 0;
    if (reading.Handle() == nullptr ||
        LDResolveTextPosition(reading.Handle(), position.id, position.index, &chain, &offset) == 0)
        return false;
    *out = {chain, offset};
    return true;
}

bool LayoutStateNavigation::GetObjectTextPosition(const ChainTextPosition& position,
                                                  ObjectTextPosition* out) {
    const Reading reading(layout_);
    uint16_t id = 0;
    int32_t index = 0;
    // A call that succeeds but names object 0 counts as a failure too, so callers never receive a
    // position without an object.
    if (reading.Handle() == nullptr ||
        LDNormalizeTextPosition(reading.Handle(), position.chain, position.offset, &id, &index) == 0 ||
        id == 0)
        return false;
    *out = {id, index};
    return true;
}

// Finds the chain by resolving the start of the object's text. 0 means the position could not be
// resolved, and the chain walks above pass that 0 on to the library.
uint32_t LayoutStateNavigation::GetChainOfObject(uint16_t id) {
    ChainTextPosition position;
    return GetTextPosition({id, 0}, &position) ? position.chain : 0;
}

int32_t LayoutStateNavigation::GetTextEnd(uint16_t id) {
    const Reading reading(layout_);
    // IsTextObject makes a second reading inside this one. Objects that are not text end at 0, the
    // same answer as an empty text or a failure.
    if (reading.Handle() == nullptr || !IsTextObject(id)) return 0;
    int32_t end = 0;
    return LDGetTextEnd(reading.Handle(), id, &end) != 0 ? end : 0;
}

bool LayoutStateNavigation::MoveTextPosition(const ObjectTextPosition& position, ObjectTextPosition* out,
                                             uint32_t direction, uint32_t unit) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    // The position is copied into the caret before out is written, so both may be the same object,
    // as MoveForwardOnePosition and IsChainEmpty require. On failure out keeps its value.
    restrel::TextCaret caret{position.id, position.index, 0, 0};
    if (LDMoveTextPosition(reading.Handle(), &caret, direction, unit) == 0) return false;
    *out = {caret.resultId, caret.resultOffset};
    return true;
}

// Several object positions can resolve to one chain position, and this keeps the caller's choice
// among them. If {3, 12} and {5, 0} both resolve to chain 2, offset 12, a preferred {5, 0} comes
// back unchanged; only when preferred resolves elsewhere or not at all does the library choose.
bool LayoutStateNavigation::GetObjectTextPositionNear(const ChainTextPosition& position,
                                                      const ObjectTextPosition& preferred,
                                                      ObjectTextPosition* out) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    ChainTextPosition resolved;
    if (GetTextPosition(preferred, &resolved) && resolved == position) {
        *out = preferred;
        return true;
    }
    return GetObjectTextPosition(position, out);
}

bool LayoutStateNavigation::MoveForwardOnePosition(ObjectTextPosition* position) {
    return MoveTextPosition(*position, position, 4, 1);
}

// Starts at chain offset 0, moves in the direction MoveForwardOnePosition uses but with unit 4,
// and converts back: still at offset 0 means empty, while offset 7 means there is text. A failure
// at any step gives false, so a chain that cannot be resolved is not reported as empty.
bool LayoutStateNavigation::IsChainEmpty(uint32_t chain) {
    ObjectTextPosition p;
    ChainTextPosition c;
    return GetObjectTextPosition({chain, 0}, &p) && MoveTextPosition(p, &p, 4, 4) && GetTextPosition(p, &c) &&
           c.offset == 0;
}

bool LayoutStateNavigation::GetChainInsertPoint(uint16_t id, Point* out) {
    const Reading reading(layout_);
    double point[2] = {};
    if (reading.Handle() == nullptr || LDGetChainInsertPoint(reading.Handle(), id, point) == 0) return false;
    *out = {point[0], point[1]};
    return true;
}

bool LayoutStateNavigation::GetCaretLine(uint16_t id, int32_t index, Point* first, Point* second) {
    const Reading reading(layout_);
    double bottom[2] = {};
    double top[2] = {};
    if (reading.Handle() == nullptr || LDGetCaretLine(reading.Handle(), id, index, bottom, top, nullptr) == 0)
        return false;
    // Handed out top first.
    *first = {top[0], top[1]};
    *second = {bottom[0], bottom[1]};
    return true;
}

void myBaselineCallback::Segment(const double* start, const double* end) {
    segments_->push_back({{start[0], start[1]}, {end[0], end[1]}});
}

// Success appends to the list, but failure discards everything in it, including segments from
// before the call.
bool LayoutStateNavigation::EnumLines(uint16_t id, std::vector<LineSegment>* segments, bool tabs) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    myBaselineCallback callback(segments);
    if ((tabs ? LDEnumTabLines(reading.Handle(), id, &callback)
              : LDEnumBaselines(reading.Handle(), id, &callback)) != 0)
        return true;
    // Swapping with a temporary also releases the storage, which clear() would keep as capacity.
    std::vector<LineSegment>().swap(*segments);
    return false;
}

bool LayoutStateNavigation::GetBaselines(uint16_t id, std::vector<LineSegment>* segments) {
    return EnumLines(id, segments, false);
}

bool LayoutStateNavigation::GetTabLines(uint16_t id, std::vector<LineSegment>* segments) {
    return EnumLines(id, segments, true);
}

void PolygonCallback::AddPolygon(const restrel::Point2* first, const restrel::Point2* last) {
    // An empty range must stop here, because the closing step below reads front(), which needs at
    // least one point.
    if (first == nullptr || last == nullptr || last <= first) return;
    Polygon& polygon = polygons_->emplace_back();
    polygon.reserve(size_t(last - first) + 1);
    for (const restrel::Point2* p = first; p != last; ++p) polygon.push_back({p->x, p->y});
    // Closes the outline by repeating its first point, so four points are stored as five; the
    // reserve above already counts the extra one.
    polygon.push_back(polygon.front());
}

// Both ends of the range lie in the same object. The list is replaced, not extended, and is
// emptied again on failure so that no partial region is left.
bool LayoutStateNavigation::GetSelectionRegion(uint16_t id, int32_t start, int32_t end,
                                               std::vector<Polygon>* polygons) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    polygons->clear();
    PolygonCallback callback(polygons);
    if (LDGetSelectionRegion(reading.Handle(), id, start, id, end, &callback) != 0) return true;
    polygons->clear();
    return false;
}

int32_t LayoutStateNavigation::GetLayerCount() {
    const Reading reading(layout_);
    return reading.Handle() != nullptr ? int32_t(LDGetLayerCount(reading.Handle())) : 0;
}

uint16_t LayoutStateNavigation::GetLayerFirstObject(int32_t layer) {
    const Reading reading(layout_);
    return reading.Handle() != nullptr && layer >= 0
               ? LDGetLayerFirstObject(reading.Handle(), uint32_t(layer))
               : 0;
}

// A failed lookup answers 0, which is also the number of the first layer.
int32_t LayoutStateNavigation::GetObjectLayer(uint16_t id) {
    const Reading reading(layout_);
    uint32_t layer = 0;
    return reading.Handle() != nullptr && LDGetObjectLayer(reading.Handle(), id, &layer) != 0 ? int32_t(layer)
                                                                                              : 0;
}

bool LayoutStateNavigation::GetGroupsOfObjects(const std::vector<uint16_t>& ids,
                                               std::vector<uint32_t>* groups) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    for (const uint16_t id : ids) groups->push_back(LDGetObjectGroup(reading.Handle(), id));
    SortGroupsByStackingOrder(groups);
    // std::unique drops only neighbouring repeats, so the groups must be sorted first: 8, 5, 8
    // with 5 lower in the stack becomes 5, 8, 8 and then 5, 8. Groups already in the list take
    // part as well.
    groups->erase(std::unique(groups->begin(), groups->end()), groups->end());
    return true;
}

// Appends the members of ids that lie in the group, in their given order and with repeats kept.
// True means the document could be read, even when no object matched.
bool LayoutStateNavigation::SelectObjectsOfGroup(std::vector<uint16_t>* out, const std::vector<uint16_t>& ids,
                                                 uint32_t group) {
    const Reading reading(layout_);
    if (reading.Handle() == nullptr) return false;
    for (const uint16_t id : ids)
        if (LDGetObjectGroup(reading.Handle(), id) == group) out->push_back(id);
    return true;
}

} // namespace Lumaret::Implementation
