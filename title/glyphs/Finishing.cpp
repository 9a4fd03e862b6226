// Finishing a character into a plan (reusing what the rendered-character caches hold) and closing a
// surface (painting every plan, giving back the cache references).
#include <cstdlib>
#include <cstring>
#include <memory>

#include "title/glyphs/FloatGuard.h"
#include "title/glyphs/Script.h"
#include "title/glyphs/Surface.h"
#include "title/glyphs/Trace.h"
#include "title/glyphs/paint/PainterImages.h"
#include "title/glyphs/render/CharacterCache.h"
#include "title/imagecache/ReaderWriterLock.h"

namespace glyphs {

namespace {

// Carried in bit 31 of the same word as the mode: mode 3 with behind set travels as 0x80000003,
// MakePlan tests the top bit for the insertion place and strips it, so the painters see 3 again.
constexpr uint32_t kBehindBit = 0x80000000u;

// What the look-ups found.
struct Found {
    // Null means the character is not cached. A grid with results.imageWidth of 0 marks a
    // character already known to paint nothing.
    void* grid = nullptr;
    FaceResults results;
    CImage* shadow = nullptr;
    // Bevel images by painter slot. Parameter images are not kept here, because LookUp attaches
    // those to their stack painter as soon as it finds them.
    CImage* images[kPainterSlots] = {};
    // True only when the grid and each image looked up were found; one miss sends the finish down
    // the rendering path.
    bool all = false;
};

// The painter is a stack painter.
CStackPainter* Stack(CColorApplicator* p) {
    // The isStack flag is what permits the unchecked cast, so it may be non-zero only on a
    // CStackPainter. Null gives null, which lets callers pass empty slots.
    return p != nullptr && p->isStack != 0 ? static_cast<CStackPainter*>(p) : nullptr;
}

// Reads the first four bytes lowest first, whatever the host's byte order: 01 02 00 00 gives
// 0x0201, or 513. A result of 0 marks a parameter block that LookUp and MakeImages skip.
uint32_t FirstWord(const uint8_t block[32]) {
    return uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24;
}

// Gathers the numbers that are cached beside a grid, so that a later hit can restore the face
// without its outline. TakeResults is the inverse; a field added to one must be added to the
// other.
FaceResults ResultsOf(const CFace& face) {
    FaceResults r;
    r.imageWidth = face.imageWidth;
    r.imageHeight = face.imageHeight;
    r.originColumn = face.originColumn;
    r.originRow = face.originRow;
    // The order width, height, x, y is relied on by index in TakeResults.
    const double reference[4] = {face.referenceWidth, face.referenceHeight, face.referenceX, face.referenceY};
    std::memcpy(r.reference, reference, sizeof reference);
    std::memcpy(r.box, face.box, sizeof r.box);
    std::memcpy(r.outerBox, face.outerBox, sizeof r.outerBox);
    r.projectedOrigin[0] = face.projectedOriginX;
    r.projectedOrigin[1] = face.projectedOriginY;
    return r;
}

void TakeResults(CFace& face, const FaceResults& r) {
    face.imageWidth = r.imageWidth;
    face.imageHeight = r.imageHeight;
    face.originColumn = r.originColumn;
    face.originRow = r.originRow;
    face.referenceWidth = r.reference[0];
    face.referenceHeight = r.reference[1];
    face.referenceX = r.reference[2];
    face.referenceY = r.reference[3];
    std::memcpy(face.box, r.box, sizeof r.box);
    std::memcpy(face.outerBox, r.outerBox, sizeof r.outerBox);
    face.projectedOriginX = r.projectedOrigin[0];
    face.projectedOriginY = r.projectedOrigin[1];
}

// Makes the character's plan: its index, or 0 when there is nothing to paint. With a cached grid the
// face results come from the cache; without one the fragments are drawn into a new grid.
int32_t MakePlan(CSurface& s, CCharacter& c, uint32_t m, int32_t layerKey, int32_t shadowKey,
                 void* cachedGrid, FaceResults* results) {
    CFace& face = *c.face;
    uint16_t* grid = nullptr;
    if (cachedGrid == nullptr) {
        // All failing checks come before a plan is inserted, so a return of 0 leaves the plan list
        // as it was.
        if (face.outline == nullptr || face.outline->IsEmpty() || c.fragments.empty() ||
            face.outline->GetShapeCount() == 0)
            return 0;
        // Each fragment needs its face and its preparation before the image size is computed and
        // the fragments are drawn.
        for (CFragment& fragment : c.fragments) {
            fragment.face = &face;
            fragment.PrepareFragment();
        }
        face.ComputeImageSize();
        // A face whose size gives no number, or an image beyond the largest side, gets no plan.
        if (face.imageWidth <= 0 || face.imageHeight <= 0) return 0;
        grid = static_cast<uint16_t*>(std::malloc(GridBytes(face.imageWidth, face.imageHeight)));
        if (grid == nullptr) return 0;
        // The fragments are drawn into a zeroed grid, since malloc leaves its contents undefined.
        std::memset(grid, 0, GridBytes(face.imageWidth, face.imageHeight));
        c.renderer.RenderFragments(grid, c.fragments);
        *results = ResultsOf(face);
    } else {
        TakeResults(face, *results);
    }
    // From here on nothing fails. The reference taken next holds only until another plan is
    // inserted.
    const int32_t index = (m & kBehindBit) != 0 ? s.plans.InsertPlanBehind() : s.plans.AppendPlan();
    CPlan& plan = s.plans.plans[size_t(index)];
    plan.pixels = static_cast<uint32_t*>(s.record.pixels);
    plan.surfaceWidth = s.record.width;
    plan.surfaceHeight = s.record.height;
    plan.clip = {0, 0, s.record.width, s.record.height};
    plan.grid = cachedGrid != nullptr ? cachedGrid : grid;
    // A cached grid belongs to the cache and may be shared, so it must not be written through this
    // plan; MaskCastingPainter relies on this flag to decide whether to copy.
    plan.cached = cachedGrid != nullptr ? 1 : 0;
    plan.imageWidth = face.imageWidth;
    plan.imageHeight = face.imageHeight;
    plan.originColumn = face.originColumn;
    plan.originRow = face.originRow;
    CPainter* set = face.painters;
    plan.painters = set;
    // Null on a cache hit: the grid may be compressed, which only its cache entry tells, so
    // FinishCharacter settles the painters' grid afterwards.
    set->AttachGrid(grid, face.imageWidth, face.imageHeight);
    set->pixels = plan.pixels;
    // Moves from the character's origin to the image's corner: with a whole origin of 100 and an
    // origin column of 12, the image starts at surface column 88.
    set->originX = s.wholeOriginX - face.originColumn;
    set->originY = s.wholeOriginY - face.originRow;
    set->mode = int32_t(m & ~kBehindBit);
    set->pixelStride = s.record.stride;
    set->boxHalfWidth = face.referenceWidth;
    set->boxHalfHeight = face.referenceHeight;
    set->boxCentreX = face.referenceX;
    set->boxCentreY = face.referenceY;
    for (int32_t i = 0; i < 4; ++i) {
        // The boxes are flat x, y pairs: corner 2 comes from elements 4 and 5.
        set->facePoints[i] = {face.box[2 * i], face.box[2 * i + 1]};
        set->extentPoints[i] = {face.outerBox[2 * i], face.outerBox[2 * i + 1]};
    }
    set->angle = face.rotation;
    set->surfaceWidth = s.record.width;
    set->surfaceHeight = s.record.height;
    set->aspectRatio = s.record.aspectRatio;
    set->originPoint = {face.projectedOriginX, face.projectedOriginY};
    plan.layerKey = layerKey;
    plan.shadowKey = shadowKey;
    return index;
}

// The painter set goes with the face when no plan takes it.
void DropPainters(CSurface& s, CFace& face) {
    // Clears both the face's and the surface's pointer, since either would otherwise dangle after
    // the delete. A second finish then stops at its null check.
    delete face.painters;
    face.painters = nullptr;
    face.outline = nullptr;
    s.painters = nullptr;
}

// The look-ups of steps common to every finish: the grid, the shadow image, the painter images.
Found LookUp(CSurface& s, CPainter& set, const CacheKey& key) {
    Found f;
    // The surface's entry lists gather the references taken here and by the stores; CloseSurface
    // gives them back.
    f.grid = GridCache().Lookup(key, s.gridEntries, &f.results);
    bool all = f.grid != nullptr;
    // An empty character needs no images. The flag all stays false here, so the caller has to test
    // for emptiness before it tests all.
    if (f.grid != nullptr && f.results.imageWidth == 0) return f;
    CColorApplicator* shadow = set.slots[kSoftShadowSlot];
    if (shadow != nullptr && shadow->needsImage != 0) {
        const auto* soft = static_cast<CSoftShadow*>(shadow);
        f.shadow = static_cast<CImage*>(
            ShadowCache().Lookup(ShadowKey(key, double(soft->softness), soft->castingSlot), s.shadowEntries));
        all = all && f.shadow != nullptr;
    }
    for (int32_t slot = 0; slot < kPainterSlots; ++slot) {
        CColorApplicator* p = set.slots[slot];
        if (p == nullptr) continue;
        if (slot < kSoftShadowSlot && p->needsImage != 0) {
            const auto* bevel = dynamic_cast<CBevel*>(p);
            if (bevel != nullptr) {
                f.images[slot] = static_cast<CImage*>(ImageCache().Lookup(
                    BevelKey(key, bevel->kind, bevel->distance, bevel->size), s.imageEntries));
                all = all && f.images[slot] != nullptr;
            }
        }
        if (CStackPainter* stack = Stack(p)) {
            for (int32_t block = 0; block < 4; ++block) {
                if (FirstWord(stack->parameters[block]) == 0) continue;
                auto* image = static_cast<CImage*>(
                    ImageCache().Lookup(ParameterKey(key, stack->parameters[block]), s.imageEntries));
                // A found image is attached at once, with no renderer needed. A missing one can
                // only be made later by MakeImages, hence the cleared flag.
                if (image != nullptr)
                    static_cast<void>(MakeParameterImage(*stack, set, slot, block, image));
                else
                    all = false;
            }
        }
    }
    f.all = all;
    return f;
}

// The images of the painters that need them: found ones attached, new ones stored.
void MakeImages(CSurface& s, CPainter& set, const CacheKey& key, const Found& f, CXyR* renderer, double u) {
    for (int32_t slot = 0; slot < kPainterSlots; ++slot) {
        CColorApplicator* p = set.slots[slot];
        if (p == nullptr) continue;
        if (slot < kSoftShadowSlot && p->needsImage != 0) {
            // Receives the found image, or null when one has to be made; only a non-null result is
            // stored.
            CImage* made = MakeBevelImage(*p, set, f.images[slot], renderer, u);
            const auto* bevel = dynamic_cast<CBevel*>(p);
            if (made != nullptr && bevel != nullptr)
                ImageCache().StoreImage(BevelKey(key, bevel->kind, bevel->distance, bevel->size), made,
                                        s.imageEntries);
        }
        if (CStackPainter* stack = Stack(p)) {
            for (int32_t block = 0; block < 4; ++block) {
                // Skips unused blocks and those that already hold a mask, so an image attached
                // during LookUp is neither made nor stored again.
                if (FirstWord(stack->parameters[block]) == 0 || stack->context.masks[block] != nullptr)
                    continue;
                if (CImage* made = MakeParameterImage(*stack, set, slot, block, nullptr, renderer, u))
                    ImageCache().StoreImage(ParameterKey(key, stack->parameters[block]), made,
                                            s.imageEntries);
            }
        }
    }
    // The cast yields null for an empty slot too, so no separate check is needed.
    if (auto* soft = dynamic_cast<CSoftShadow*>(set.slots[kSoftShadowSlot])) {
        if (CImage* made = MakeSoftShadowImage(set, f.shadow))
            ShadowCache().StoreImage(ShadowKey(key, double(soft->softness), soft->castingSlot), made,
                                     s.shadowEntries);
    }
}

// A soft shadow that names a casting painter takes that painter's ids out of the character's grid
// before the main pass. Cached grids keep every id (the same glyph may be cast by another painter, or
// none), so the plan gets its own masked copy whether the grid was rendered now or found.
void MaskCastingPainter(CPlan& plan, CPainter& set) {
    const auto* soft = dynamic_cast<const CSoftShadow*>(set.slots[kSoftShadowSlot]);
    // Casting slot 0 names no painter, so there is nothing to mask and the shared grid can stay in
    // use.
    if (soft == nullptr || soft->needsImage == 0 || soft->castingSlot == 0 || plan.grid == nullptr) return;
    uint16_t* own = nullptr;
    if (plan.packed != 0) {
        own = ExpandGrid(static_cast<const uint32_t*>(plan.grid));
    } else if (plan.cached != 0) {
        const size_t bytes = GridBytes(plan.imageWidth, plan.imageHeight);
        own = static_cast<uint16_t*>(std::malloc(bytes));
        if (own != nullptr) std::memcpy(own, plan.grid, bytes);
    } else {
        // The grid was rendered for this plan and not taken into the cache, so it can be masked in
        // place.
        own = static_cast<uint16_t*>(plan.grid);
    }
    // Without memory for the copy the plan keeps its unmasked grid, and the cache entry stays
    // untouched.
    if (own == nullptr) return;
    MaskCastingIds(own, plan.imageWidth, plan.imageHeight, soft->castingSlot);
    plan.grid = own;
    // The plan now has a plain grid of its own, so every mark tying it to a cache entry is
    // cleared. The reference itself remains in the surface's list until the close.
    plan.cached = 0;
    plan.packed = 0;
    plan.cacheEntry = -1;
    // The painters still point at the former grid, or at none if it was packed.
    set.AttachGrid(own, plan.imageWidth, plan.imageHeight);
}

} // namespace

// Returns the plan's index, or 0 when nothing is to be painted. The character lock is held
// throughout, covering the look-ups, the stores and the use of the entries between them.
int32_t FinishCharacter(CSurface* surface, int32_t mode, int32_t behind, int32_t layerKey,
                        int32_t shadowKey) {
    imagecache::WriterSection section(CharacterLock());
    // Recorded before the Executes test, so a surface that only records still gets the call into
    // its script.
    if (surface != nullptr && surface->script != nullptr)
        surface->script->RecordFinish(mode, behind, layerKey, shadowKey);
    if (!Executes(surface) || surface->character == nullptr || surface->character->face == nullptr) return 0;
    CSurface& s = *surface;
    CCharacter& c = *s.character;
    CFace& face = *c.face;
    Trace("  %p FinishCharacter     Mode - %d\n", static_cast<void*>(surface), mode);
    const FloatGuard guard;
    // Finishing twice gives no second plan: the first took the painter set.
    if (face.painters == nullptr) return 0;
    CPainter& set = *face.painters;
    // Fills the empty slots below the soft shadow. That slot itself stays null when unused, which
    // the later steps test for.
    for (int32_t slot = 0; slot < kSoftShadowSlot; ++slot)
        if (set.slots[slot] == nullptr) set.slots[slot] = new CNullColor;
    const uint32_t m = uint32_t(mode) | ((behind & 1) != 0 ? kBehindBit : 0u);
    if ((s.flags & kFlagMitredJoins) != 0) c.renderer.mitredJoins = 1;

    const CacheKey key =
        MakeCacheKey(s.code, s.flags, s.face, c.fragments, s.record.aspectRatio, s.extraShear);
    Found f = LookUp(s, set, key);
    if (f.grid != nullptr && f.results.imageWidth == 0) {
        DropPainters(s, face);
        return 0;
    }
    int32_t index = 0;
    // With everything cached the outline is never requested. The face gets only its position and
    // rotation here; MakePlan restores the rest from the cached results.
    if (f.all) {
        face.originX = s.wholeOriginX;
        face.originY = s.wholeOriginY;
        face.rotation = s.face.rotation;
        index = MakePlan(s, c, m, layerKey, shadowKey, f.grid, &f.results);
        MakeImages(s, set, key, f, nullptr, 0.0);
    } else {
        // Without a callback the surface's present outline source is used as it stands, possibly
        // null.
        if (s.callback != nullptr) {
            auto source = std::make_unique<CCachedOutlineSource>();
            source->AddFlags(c.options);
            static_cast<void>(
                source->Request(s.context, s.flags, s.scale, s.callback, s.code, kFinishRequestKind));
            s.outlineSource = std::move(source);
        }
        face.aspectRatio = s.record.aspectRatio;
        const double perspective[2] = {s.face.perspectiveA, s.face.perspectiveB};
        face.SetFaceFromOutline(s.outlineSource.get(), s.face.size, s.face.verticalScale,
                                s.face.horizontalScale, s.face.shearX, s.face.shearY, s.face.rotation,
                                s.wholeOriginX, s.wholeOriginY, perspective, s.extraShear);
        FaceResults results;
        index = MakePlan(s, c, m, layerKey, shadowKey, nullptr, &results);
        if (index == 0) {
            // Only a missing or empty outline is remembered as empty. Other failures, such as a
            // refused allocation, may not recur, so they leave no entry and a later finish tries
            // again.
            if (s.outlineSource == nullptr || s.outlineSource->IsEmpty())
                GridCache().StoreEmpty(key, s.gridEntries);
            DropPainters(s, face);
            return 0;
        }
        CPlan& plan = s.plans.plans[size_t(index)];
        // When the grid was cached but an image was missing, the freshly rendered grid stays
        // private to this plan and is not stored a second time.
        if (f.grid == nullptr) {
            const bool compress = (c.options & 2) != 0;
            if (GridCache().StoreGrid(key, static_cast<uint16_t*>(plan.grid), results, compress,
                                      s.gridEntries))
                plan.cached = 1;
        }
        MakeImages(s, set, key, f, &c.renderer, face.unitsPerSubSample);
    }
    // The plan holds the painter set from now on; the null pointer is what makes a second finish
    // of this character return 0.
    face.painters = nullptr;
    face.outline = nullptr;
    // Find the plan again: a plan made behind sits at 1, the others at their index.
    CPlan& plan = s.plans.plans[size_t(index)];
    if (plan.cached != 0 && !s.gridEntries.empty()) {
        // Grids have their own entry list, so the last element is the grid this finish found or
        // stored, whatever images were added since.
        const int32_t entry = s.gridEntries.back();
        CacheEntry& e = GridCache().Entry(entry);
        if (e.compressed != 0) {
            plan.packed = 1;
            plan.cacheEntry = entry;
            plan.grid = e.value;
            // Compressed data cannot be read as 16-bit cells, so the painters get no grid until it
            // is expanded.
            set.grid = nullptr;
        } else {
            plan.grid = e.value;
            set.AttachGrid(static_cast<uint16_t*>(e.value), plan.imageWidth, plan.imageHeight);
        }
    }
    // Has to follow the block above, which settles whether the plan's grid is packed, shared or
    // its own.
    MaskCastingPainter(plan, set);
    return index;
}

void CloseSurface(CSurface* surface) {
    if (surface == nullptr) return;
    if (surface->script != nullptr) surface->script->Lock();
    // A surface that does not execute paints nothing, yet all the releases below still apply to
    // it.
    if (surface->execute != 0) {
        const FloatGuard guard;
        surface->plans.RenderPlans();
    }
    // Plans may point into cached grids, so they are painted and released before the cache
    // references go back.
    surface->plans.ReleasePlans();
    surface->outlineSource.reset();
    surface->character.reset();
    {
        // The references go back under the character lock: a finish on another thread may be
        // storing into the same caches.
        imagecache::WriterSection section(CharacterLock());
        GridCache().ReleaseSurface(surface->gridEntries);
        ShadowCache().ReleaseSurface(surface->shadowEntries);
        ImageCache().ReleaseSurface(surface->imageEntries);
    }
    Trace("%p Close Surface  \n", static_cast<void*>(surface));
    delete surface;
}

} // namespace glyphs
