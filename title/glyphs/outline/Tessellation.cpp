// The two tessellation runs over GLU 1.2's tessellation interface, and their callbacks.
#include "title/glyphs/outline/Tessellation.h"

#include <GL/glu.h>

#include <cstdint>
#include <new>

#include "title/imagecache/ReaderWriterLock.h"

namespace glyphs {

namespace {

// What the callbacks reach; valid only while the lock is held. Made when the library is loaded.
struct TessellationState {
    imagecache::ReaderWriterLock lock;
    ContourList* target = nullptr; // the boundary run's output list
    CContour store;                // the boundary run's input and crossing points, at fixed addresses
    CShape* shape = nullptr;       // the triangle run's shape
    int32_t counter = 0;           // the triangle run's next vertex index
    bool outOfMemory = false;      // a callback could not allocate: the run throws after GLU returns
};

TessellationState g_state;

// GLU is C: nothing may unwind through it, so a callback that cannot allocate notes it instead.
template <typename F> void Guarded(F f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        g_state.outOfMemory = true;
    }
}

void GLAPIENTRY OnResolveBegin(GLenum) {
    Guarded([] { AppendContour(*g_state.target); });
}

void GLAPIENTRY OnResolveVertex(void* vertex, void*) {
    Guarded([vertex] {
        if (g_state.target->empty()) return;
        const auto* point = static_cast<const OutlinePoint*>(vertex);
        g_state.target->back().AppendPoint(point->x, point->y, 0.0);
    });
}

void GLAPIENTRY OnResolveCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void*) {
    *out = nullptr;
    Guarded([coords, out] {
        g_state.store.AppendPoint(coords[0], coords[1], coords[2]);
        *out = &g_state.store.points.back();
    });
}

void GLAPIENTRY OnTriangleVertex(void* vertex, void*) {
    Guarded([vertex] { g_state.shape->triangles.push_back(int32_t(reinterpret_cast<intptr_t>(vertex))); });
}

void GLAPIENTRY OnTriangleCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void*) {
    *out = nullptr;
    Guarded([coords, out] {
        g_state.shape->extraVertices.AppendPoint(coords[0], coords[1], coords[2]);
        *out = reinterpret_cast<void*>(intptr_t(g_state.counter));
        ++g_state.counter;
    });
}

void GLAPIENTRY Ignore(void) {}
void GLAPIENTRY IgnoreEnum(GLenum) {}
void GLAPIENTRY IgnoreFlag(GLboolean) {}

template <typename F> _GLUfuncptr Callback(F* f) {
    return reinterpret_cast<_GLUfuncptr>(f);
}

// A tessellator set up for one run; deleted with the object.
class Tessellator {
public:
    Tessellator() : tess_(gluNewTess()) {
        if (tess_ == nullptr) throw std::bad_alloc();
    }
    ~Tessellator() { gluDeleteTess(tess_); }
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;
    GLUtesselator* operator*() const { return tess_; }

private:
    GLUtesselator* tess_;
};

// Clears the run's items and releases the lock on every way out.
class Run {
public:
    Run() : section_(g_state.lock) { g_state.outOfMemory = false; }
    ~Run() {
        g_state.target = nullptr;
        g_state.shape = nullptr;
        g_state.store.points.clear();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // After gluEndPolygon: a callback that could not allocate fails the run.
    static void Check() {
        if (g_state.outOfMemory) throw std::bad_alloc();
    }

private:
    imagecache::WriterSection section_;
};

// Hands the contour's points over with the running vertex index as their data.
void FeedIndexed(GLUtesselator* tess, const CContour& contour) {
    for (const OutlinePoint& point : contour.points) {
        GLdouble coords[3] = {point.x, point.y, point.z};
        gluTessVertex(tess, coords, reinterpret_cast<void*>(intptr_t(g_state.counter++)));
    }
}

} // namespace

imagecache::ReaderWriterLock& TessellationLock() {
    return g_state.lock;
}

void ResolveOverlaps(ContourList& list, uint32_t flags, uint32_t options) {
    Run run;
    g_state.target = &list;
    g_state.store.points.clear();
    if (!list.empty()) g_state.store.points = list.front().points;
    list.clear();
    // A coordinate that is not finite or huge never reaches GLU (one NaN vertex crashes it).
    if (g_state.store.points.empty() || !IsSafeContour(g_state.store)) return;
    Tessellator tess;
    gluTessProperty(*tess, GLU_TESS_BOUNDARY_ONLY, 1.0);
    gluTessProperty(*tess, GLU_TESS_WINDING_RULE,
                    (flags & 0x1000) != 0 ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
    gluTessCallback(*tess, GLU_TESS_BEGIN, Callback(&OnResolveBegin));
    gluTessCallback(*tess, GLU_TESS_VERTEX_DATA, Callback(&OnResolveVertex));
    gluTessCallback(*tess, GLU_TESS_COMBINE_DATA, Callback(&OnResolveCombine));
    gluTessCallback(*tess, GLU_TESS_EDGE_FLAG, Callback(&IgnoreFlag));
    gluTessCallback(*tess, GLU_TESS_END, Callback(&Ignore));
    gluTessCallback(*tess, GLU_TESS_ERROR, Callback(&IgnoreEnum));
    gluBeginPolygon(*tess);
    gluNextContour(*tess, GLU_CW);
    // The store's points: appending crossing points later never moves them.
    const auto end = g_state.store.points.end();
    for (auto it = g_state.store.points.begin(); it != end; ++it) {
        GLdouble coords[3] = {it->x, it->y, it->z};
        gluTessVertex(*tess, coords, &*it);
    }
    gluEndPolygon(*tess);
    Run::Check();
    if ((options & 1) != 0) ClearTinyContours(list);
}

void Tessellate(CShape& shape) {
    Run run;
    if (!IsSafeContour(shape.outline)) return;
    for (const CContour& hole : shape.holes)
        if (!IsSafeContour(hole)) return;
    g_state.shape = &shape;
    Tessellator tess;
    gluTessProperty(*tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessCallback(*tess, GLU_TESS_BEGIN, Callback(&IgnoreEnum));
    gluTessCallback(*tess, GLU_TESS_VERTEX_DATA, Callback(&OnTriangleVertex));
    gluTessCallback(*tess, GLU_TESS_COMBINE_DATA, Callback(&OnTriangleCombine));
    // Registered, the edge-flag callback makes the tessellator deliver independent triangles only.
    gluTessCallback(*tess, GLU_TESS_EDGE_FLAG, Callback(&IgnoreFlag));
    gluTessCallback(*tess, GLU_TESS_END, Callback(&Ignore));
    gluTessCallback(*tess, GLU_TESS_ERROR, Callback(&IgnoreEnum));
    g_state.counter = 0;
    gluBeginPolygon(*tess);
    gluNextContour(*tess, GLU_CW);
    FeedIndexed(*tess, shape.outline);
    for (CContour& hole : shape.holes) {
        gluNextContour(*tess, GLU_CW);
        FeedIndexed(*tess, hole);
    }
    gluEndPolygon(*tess);
    Run::Check();
}

void TessellateAll(CShapeSet& set) {
    for (CShape& shape : set.shapes) Tessellate(shape);
}

} // namespace glyphs
