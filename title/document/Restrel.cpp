// Restrel, the title document library: its C exports over the document model, and the ordinal table.
// ELF symbols carry no ordinals: the export names are the library's dynamic symbols, and the table
// win32_ordinal_exports beside them lists {ordinal, name, address} for the module stand-in's
// GetProcAddress by ordinal. No exception leaves an export: one that escapes (memory running out) gives
// the export's zero result.
#include "title/document/Restrel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "outside/win32/Modules.h"
#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/Layout.h"
#include "title/document/model/LayoutCleaning.h"
#include "title/document/model/LayoutQueries.h"
#include "title/document/model/Looks.h"
#include "title/document/model/Module.h"
#include "title/document/model/Pruning.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/DrawingPass.h"
#include "title/document/rendering/LayoutLoading.h"
#include "title/document/rendering/LayoutXmlReader.h"
#include "title/document/rendering/LayoutXmlWriter.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/framework/DataBlocks.h"
#include "title/glyphs/Valdric.h"

// Exposes a C++ document model as plain C functions that work on a layout handle. An export
// typically adapts its arguments, calls the model function behind it inside a catch-all guard and
// returns that function's answer. Long runs of such exports are generated by macros from a
// parameter list and an argument list. Layouts, iterators and geometries leave as raw pointers,
// which the caller gives back to the matching free call. Saving and reading XML do more than
// forward: they recalculate the layout and move bytes between data blocks. The ordinal table near
// the end is also searched by this code itself, to find its XML reader.
#define RESTREL_API extern "C" __attribute__((visibility("default")))

namespace {

// Runs the body and turns whatever it throws into R{}, which is 0, 0.0 or a null pointer for the
// result types used here. The caller names R and the compiler deduces F, so the body's own result
// is converted to R: a bool true comes out of a uint8_t export as 1. Changes the body made before
// it threw stay in place, because nothing is rolled back here.
template <typename R, typename F> R Guarded(F body) noexcept {
    try {
        return body();
    } catch (...) {
        // This zero looks the same as a zero the model answered itself, so the caller cannot tell
        // an exception from an ordinary refusal.
        return R{};
    }
}

// The counterpart for exports without a result, since Guarded has to make a value of its result
// type. The caller gets no sign of a failure: the export returns as usual, with whatever the body
// had done up to the throw.
template <typename F> void GuardedVoid(F body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

// A frame size from the caller, truncated toward zero; what no 32-bit count holds is cut to its range.
uint32_t FrameSize(double value) {
    // Written as a negated comparison so that NaN, for which value >= 1.0 is false, also ends
    // here. Negative sizes and fractions below one give 0 as well: -5.0, 0.0 and 0.99 become 0.
    if (!(value >= 1.0)) return 0;
    // Converting a double beyond the uint32_t range is undefined, so the limit has to be tested
    // before the cast below. The largest uint32_t, 4294967295, is exact as a double. Both 1e12 and
    // infinity come out as that value, while 720.9 passes on and becomes 720.
    if (value >= double(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return uint32_t(std::trunc(value));
}

} // namespace

// Returns the model's answer, or 0 if it throws. It belongs before LDCreateLayout with setUp set,
// which answers null as long as the module has no settings.
RESTREL_API int32_t LDInitialize() {
    return Guarded<int32_t>([] { return restrel::Initialize(); });
}

RESTREL_API void LDTerminate() {
    GuardedVoid([] { restrel::Terminate(); });
}

RESTREL_API void CallViewer() {
    restrel::Module().viewerFlag = 1;
}

// Releases with std::free, so the buffer has to come from the malloc family and not from new. Null
// is accepted and does nothing.
RESTREL_API void LDFreeMemory(void* buffer) {
    std::free(buffer);
}

// Frees a walk of whichever kind. The delete goes through the base type, which relies on
// LDIterator having a virtual destructor, so that the cursor or line snapshot of the derived
// iterator is destroyed too. Null does nothing. The pointers returned by the stepping calls are
// this same pointer, so they are dead afterwards as well.
RESTREL_API void LDFreeIterator(LDIterator* iterator) {
    delete iterator;
}

// With setUp zero the layout comes back just as ConstructLayout made it. With setUp nonzero it
// also gets the frame size and pixel aspect from the module settings. A null from ConstructLayout
// skips the set-up and is returned as it is. The caller owns the result and ends it with
// LDDestroyLayout.
RESTREL_API LDLayout LDCreateLayout(uint8_t setUp) {
    return Guarded<LDLayout>([&]() -> LDLayout {
        restrel::LayoutRecord* layout = restrel::ConstructLayout();
        if (layout && setUp) {
            const restrel::ModuleSettings* settings = restrel::Module().settings.get();
            if (!settings) {
                // Not started: there are no module defaults to set up from.
                restrel::DestroyLayout(layout);
                // The record had already been constructed, so it is destroyed before this return;
                // otherwise nobody would hold a pointer to free it by. Null tells the caller that
                // the requested set-up could not be done.
                return nullptr;
            }
            restrel::SetUpLayout(*layout, uint32_t(settings->newLayoutWidth),
                                 uint32_t(settings->newLayoutHeight), settings->pixelAspect);
        }
        return layout;
    });
}

// Frames that are too large are refused before anything is constructed, so that return has nothing
// to undo. FrameSize has already cut both sides to whole numbers: 720.9 by 480.0 sets up 720 by
// 480. A side that is NaN, negative or below one goes on as 0 and is not refused here. The aspect
// is passed as given.
RESTREL_API LDLayout LDCreateLayoutSized(double width, double height, double aspect) {
    return Guarded<LDLayout>([&]() -> LDLayout {
        const uint32_t w = FrameSize(width), h = FrameSize(height);
        if (w > restrel::kMaxFrameSide || h > restrel::kMaxFrameSide) return nullptr;
        restrel::LayoutRecord* layout = restrel::ConstructLayout();
        if (layout) restrel::SetUpLayout(*layout, w, h, aspect);
        return layout;
    });
}

// Hands both layouts, the pair of pointers and the flags to the model unchanged and returns the
// layout it answers. The two shorter forms end in the same model call: LDCopyLayout passes null
// for both pointers, and LDDuplicateLayout does so too, with flags 0 and a destination it
// constructs itself.
RESTREL_API LDLayout LDCopyLayoutEx(LDLayout destination, LDLayout source, const uint16_t* first,
                                    const uint16_t* end, uint32_t flags) {
    return Guarded<LDLayout>([&] { return restrel::CopyLayout(destination, source, first, end, flags); });
}

RESTREL_API LDLayout LDCopyLayout(LDLayout destination, LDLayout source, uint32_t flags) {
    return LDCopyLayoutEx(destination, source, nullptr, nullptr, flags);
}

RESTREL_API LDLayout LDDuplicateLayout(LDLayout source) {
    return Guarded<LDLayout>([&]() -> LDLayout {
        // Tested before ConstructLayout runs, so that a null source does not leave behind a new
        // layout that nothing was copied into.
        if (!source) return nullptr;
        restrel::LayoutRecord* copy = restrel::ConstructLayout();
        if (!copy) return nullptr;
        return restrel::CopyLayout(copy, source, nullptr, nullptr, 0);
    });
}

RESTREL_API void LDDestroyLayout(LDLayout layout) {
    GuardedVoid([&] { restrel::DestroyLayout(layout); });
}

// Makes one setter per hook kind; the setters differ in name and slot constant alone.
// LDSetStyleChangedHook(layout, hook), for example, becomes SetHook(*layout, kStyleHook, hook),
// and the record SetHook returns is the export's answer. The layout is dereferenced on the spot,
// so it must not be null.
#define RESTREL_HOOK(name, slot)                                                                             \
    RESTREL_API restrel::HookRecord* name(LDLayout layout, restrel::HookRecord* hook) {                      \
        return restrel::SetHook(*layout, slot, hook);                                                        \
    }
RESTREL_HOOK(LDSetChangeCallbacks, restrel::kChangeHook)
RESTREL_HOOK(LDSetStyleChangedHook, restrel::kStyleHook)
RESTREL_HOOK(LDSetShaderChangedHook, restrel::kShaderHook)
RESTREL_HOOK(LDSetTextDescriptionChangedHook, restrel::kTextDescriptionHook)
RESTREL_HOOK(LDSetSettingChangedHook, restrel::kSettingHook)
RESTREL_HOOK(LDSetListChangedHook, restrel::kListHook)
#undef RESTREL_HOOK

RESTREL_API void LDAddChangeListener(LDLayout layout, restrel::ChangeListener* listener) {
    // The export has no result, so a registration ended by an exception looks to the caller like
    // one that worked. The layout must not be null. The listener is taken off again by passing the
    // same pointer to LDRemoveChangeListener.
    GuardedVoid([&] { restrel::AddChangeListener(*layout, listener); });
}

RESTREL_API void LDRemoveChangeListener(LDLayout layout, restrel::ChangeListener* listener) {
    restrel::RemoveChangeListener(*layout, listener);
}

// Makes a pair of exports per change set: with Styles and kChangedStyles it yields
// LDVisitChangedStyles and LDClearChangedStyles. The visit runs under the guard, so an exception
// thrown by the visitor ends the walk there and does not reach the caller. Clearing is a separate
// call with the same kind, which lets a caller visit a set first and empty it afterwards. Neither
// export accepts a null layout.
#define RESTREL_CHANGE_SET(name, kind)                                                                       \
    RESTREL_API void LDVisitChanged##name(LDLayout layout, restrel::ChangeVisitor* visitor) {                \
        GuardedVoid([&] { restrel::VisitChangeSet(*layout, kind, visitor); });                               \
    }                                                                                                        \
    RESTREL_API void LDClearChanged##name(LDLayout layout) {                                                 \
        restrel::ClearChangeSet(*layout, kind);                                                              \
    }
RESTREL_CHANGE_SET(Objects, restrel::kChangedObjects)
RESTREL_CHANGE_SET(ObjectKeys, restrel::kChangedObjectKeys)
RESTREL_CHANGE_SET(Settings, restrel::kChangedSettings)
RESTREL_CHANGE_SET(Styles, restrel::kChangedStyles)
RESTREL_CHANGE_SET(TextDescriptions, restrel::kChangedTextDescriptions)
RESTREL_CHANGE_SET(Shaders, restrel::kChangedShaders)
RESTREL_CHANGE_SET(Lists, restrel::kChangedLists)
RESTREL_CHANGE_SET(Extents, restrel::kChangedExtents)
RESTREL_CHANGE_SET(LayoutProperties, restrel::kChangedLayoutProperties)
#undef RESTREL_CHANGE_SET

// The style calls are the model's own; the exports only guard them.
// The content extent as the caller reads it.
namespace {
// Fixes the order of a rectangle in the C interface: left, top, right, bottom. The caller's array
// must hold four doubles.
void CopyRect(double* rect, const restrel::Bounds& b) {
    rect[0] = b.left;
    rect[1] = b.top;
    rect[2] = b.right;
    rect[3] = b.bottom;
}
} // namespace

// Copies the extent stored in the layout's tables without recomputing it, so the answer is as
// fresh as the last update; LDUpdateContentExtent brings it up to date. With a null argument the
// rectangle is left untouched.
RESTREL_API void LDGetContentBounds(LDLayout layout, double* rect) {
    if (!layout || !rect) return;
    const double* e = layout->tables.contentExtent;
    CopyRect(rect, restrel::Bounds{e[0], e[1], e[2], e[3]});
}

// Asks ContentExtentForEffect for the extent instead of copying the stored one as
// LDGetContentBounds does. The four values are written after that call has returned, so if it
// throws the caller's rectangle keeps its old content.
RESTREL_API void LDGetContentExtent(LDLayout layout, double* rect) {
    if (!layout || !rect) return;
    GuardedVoid([&] { CopyRect(rect, restrel::ContentExtentForEffect(*layout)); });
}

// Resets an existing layout and gives it a new frame. Width and height are stored as given,
// without the kMaxFrameSide test that LDCreateLayoutSized makes. The same pointer comes back in
// every case, null included, so the result does not show whether the reset succeeded.
RESTREL_API LDLayout LDResetLayoutDimensions(LDLayout layout, uint32_t width, uint32_t height,
                                             double aspect) {
    if (!layout) return layout;
    GuardedVoid([&] {
        // The reset comes before the three assignments, so the caller's values stand whatever it
        // leaves in those fields. If it throws, the assignments are skipped.
        restrel::ResetLayout(*layout);
        layout->pXPIXELS = width;
        layout->pYLINES = height;
        layout->pSCREENAR = aspect;
    });
    return layout;
}

// The plain getters from here to LDGetGrowthDirection read a field directly and answer zero for a
// null layout, so a zero can mean either a zero field or no layout.
RESTREL_API uint32_t LDGetXPixels(LDLayout layout) {
    return layout ? layout->pXPIXELS : 0;
}
// Returns the value passed in, even for a null layout where nothing was stored, so the result is
// no proof of a change. The field is written directly and no model function runs.
RESTREL_API uint32_t LDSetXPixels(LDLayout layout, uint32_t value) {
    if (layout) layout->pXPIXELS = value;
    return value;
}
RESTREL_API uint32_t LDGetYLines(LDLayout layout) {
    return layout ? layout->pYLINES : 0;
}
RESTREL_API uint32_t LDSetYLines(LDLayout layout, uint32_t value) {
    if (layout) layout->pYLINES = value;
    return value;
}
RESTREL_API double LDGetScreenAspect(LDLayout layout) {
    return layout ? layout->pSCREENAR : 0.0;
}
// Returns the layout, unlike the pixel and line setters, which return the value.
RESTREL_API LDLayout LDSetScreenAspect(LDLayout layout, double aspect) {
    if (layout) layout->pSCREENAR = aspect;
    return layout;
}
RESTREL_API int32_t LDGetEffectType(LDLayout layout) {
    return layout ? layout->EffectType : 0;
}
RESTREL_API int32_t LDGetGrowthDirection(LDLayout layout) {
    return layout ? layout->growthDirection : 0;
}

// Goes through the model, unlike the setters above that store straight into a field. The type is
// taken as 16 bits, although LDGetEffectType returns it as 32.
RESTREL_API void LDSetEffectType(LDLayout layout, int16_t type) {
    if (layout) GuardedVoid([&] { restrel::SetEffectType(*layout, type); });
}
RESTREL_API void LDSetGrowthDirection(LDLayout layout, int32_t direction) {
    if (layout) GuardedVoid([&] { restrel::SetGrowthDirection(*layout, direction); });
}
// The four safe area calls do not test the layout or the array here; both pointers reach the model
// as they came. The exports return nothing, so after an exception the area may not have been
// filled or stored.
RESTREL_API void LDGetSafeTitleArea(LDLayout layout, double* area) {
    GuardedVoid([&] { restrel::GetSafeTitleArea(layout, area); });
}
RESTREL_API void LDSetSafeTitleArea(LDLayout layout, const double* area) {
    GuardedVoid([&] { restrel::SetSafeTitleArea(layout, area); });
}
RESTREL_API void LDGetSafeActionArea(LDLayout layout, double* area) {
    GuardedVoid([&] { restrel::GetSafeActionArea(layout, area); });
}
RESTREL_API void LDSetSafeActionArea(LDLayout layout, const double* area) {
    GuardedVoid([&] { restrel::SetSafeActionArea(layout, area); });
}
// LDWriteLayoutXml and LDReadLayoutXml make this same model call themselves, so a caller need not
// add it before writing or after reading. A null layout is passed on to the model and not caught
// here.
RESTREL_API int32_t LDRecalculateLayout(LDLayout layout) {
    return Guarded<int32_t>([&] { return restrel::RecalculateLayout(layout); });
}
// The caller gives no length, so the image must hold at least kLegacyImageSize bytes: that
// constant is what the importer is told. A null layout or image answers 0 without calling the
// model. The Default form below passes code page 0.
RESTREL_API int32_t LDImportLegacyLayout(LDLayout layout, const uint8_t* image, uint32_t codePage) {
    if (!layout || !image) return 0;
    return Guarded<int32_t>(
        [&] { return restrel::ImportLegacyLayout(*layout, image, restrel::kLegacyImageSize, codePage); });
}
RESTREL_API int32_t LDImportLegacyLayoutDefault(LDLayout layout, const uint8_t* image) {
    return LDImportLegacyLayout(layout, image, 0);
}
RESTREL_API uint8_t LDImportLegacyLayoutFile(LDLayout layout, const char* path, uint32_t codePage) {
    if (!layout || !path) return 0;
    return Guarded<uint8_t>([&] { return restrel::ImportLegacyLayoutFile(*layout, path, codePage); });
}
RESTREL_API uint8_t LDImportLegacyLayoutFileDefault(LDLayout layout, const char* path) {
    return LDImportLegacyLayoutFile(layout, path, 0);
}
RESTREL_API void LDRelayoutChains(LDLayout layout) {
    if (layout) GuardedVoid([&] { restrel::RelayoutChains(*layout); });
}
// The id is that of a text object, not of a chain: its chain is looked up first and then flowed
// again. An object without a chain changes nothing. The answer is 0 whether the chain was flowed,
// not found or ended by an exception, and the result of ReflowChain is dropped on purpose, as the
// cast to void shows.
RESTREL_API int32_t LDRelayoutChain(LDLayout layout, uint32_t id) {
    if (!layout) return 0;
    GuardedVoid([&] {
        // Declared first so that it spans both the search and the reflow. Its destructor runs at
        // the end of the body, after the reflow, and also when the reflow throws.
        restrel::ChangeScopes scopes(*layout);
        if (restrel::TextChain* chain = restrel::FindChainOfTextObject(*layout, id, nullptr))
            static_cast<void>(restrel::ReflowChain(*layout, *chain));
    });
    return 0;
}
RESTREL_API void LDUpdateContentExtent(LDLayout layout) {
    if (layout) GuardedVoid([&] { restrel::UpdateContentExtent(*layout); });
}
// The region is an array of four doubles, passed to Bounds in the order given. Without a region
// nothing is enumerated; null does not stand for the whole layout. An exception from the visitor
// ends the enumeration silently.
RESTREL_API void LDEnumRenderRects(LDLayout layout, restrel::RenderRectVisitor* visitor,
                                   const double* region) {
    if (!layout || !visitor || !region) return;
    GuardedVoid([&] {
        restrel::EnumRenderRects(*layout, *visitor,
                                 restrel::Bounds{region[0], region[1], region[2], region[3]});
    });
}

// Without an engine in the module there are no fonts to count and the answer is 0. The count is
// what gives the index of LDGetFontInfo its range.
RESTREL_API int32_t LDGetFontCount() {
    restrel::ModuleState& module = restrel::Module();
    return module.engine ? restrel::EngineCalls().getFontCount(module.engine, 0) : 0;
}

// The engine fills a whole EngineDescription, which is why a local record stands between it and
// the caller. The first kFontPartSize bytes of it go out, so the caller's buffer needs no more
// than that. If the engine refuses the index, the buffer is left as it was.
RESTREL_API uint8_t LDGetFontInfo(int32_t index, uint8_t* description) {
    restrel::ModuleState& module = restrel::Module();
    if (!description || !module.engine) return 0;
    return Guarded<uint8_t>([&]() -> uint8_t {
        restrel::EngineDescription record{};
        if (!restrel::EngineCalls().getFontInfo(module.engine, index, record.data(), 0)) return 0;
        std::memcpy(description, record.data(), restrel::kFontPartSize);
        return 1;
    });
}

// The description is both input and output. Its kFontPartSize bytes are placed in a record whose
// remaining bytes are zero, the engine changes that record in place, and the same leading part is
// copied back. When mapping fails, the answer is 0 and the caller's description is unchanged,
// since the engine worked on the copy.
RESTREL_API uint8_t LDMapFont(uint8_t* description, const uint8_t* previous) {
    restrel::ModuleState& module = restrel::Module();
    if (!description || !module.engine) return 0;
    return Guarded<uint8_t>([&]() -> uint8_t {
        restrel::EngineDescription record{};
        std::memcpy(record.data(), description, restrel::kFontPartSize);
        if (!restrel::EngineCalls().mapFont(module.engine, record.data(), previous)) return 0;
        std::memcpy(description, record.data(), restrel::kFontPartSize);
        return 1;
    });
}

// Flags of 0 stand for a full drawing, background and objects together, so there is no way to ask
// for neither. To draw one part, pass kDrawBackground or kDrawObjects alone. A null layout or
// layer answers 0.
RESTREL_API int32_t LDRenderLayoutRect(LDLayout layout, double x0, double y0, double x1, double y1,
                                       uint32_t flags, PLLayer layer) {
    if (!layout || !layer) return 0;
    if (flags == 0) flags = restrel::kDrawBackground | restrel::kDrawObjects;
    return Guarded<int32_t>([&] {
        return restrel::DrawLayoutRect(*layout, restrel::Point2{x0, y0}, restrel::Point2{x1, y1}, flags,
                                       layer);
    });
}

// With a rectangle this is LDRenderLayoutRect with the coordinates taken from an array, and the
// render origin plays no part. Without one, the rectangle takes the layer's size and starts at the
// render origin. A layer of 720 by 480 with the origin at (10, 20) draws the layout from (10, 20)
// to (730, 500). The result of the drawing call is dropped.
RESTREL_API void LDRenderLayout(LDLayout layout, const double* rect, uint32_t flags, PLLayer layer) {
    if (!layout || !layer) return;
    if (rect) {
        LDRenderLayoutRect(layout, rect[0], rect[1], rect[2], rect[3], flags, layer);
        return;
    }
    // The access is opened just to learn the layer's size. It is ended before the drawing call, so
    // that drawing does not start while this access is still open. A layer that grants no access
    // is not drawn.
    LayerAccess access;
    if (!PLBeginLayerAccess(&access, layer)) return;
    const double w = access.width, h = access.height;
    PLEndLayerAccess(&access);
    // A layout without a state has nowhere to keep an origin and is drawn from (0, 0).
    const double ox = layout->state ? layout->state->renderOriginX : 0.0;
    const double oy = layout->state ? layout->state->renderOriginY : 0.0;
    LDRenderLayoutRect(layout, ox, oy, ox + w, oy + h, flags, layer);
}

// Stores the origin that LDRenderLayout uses when it is given no rectangle; calls with a rectangle
// do not read it. On a layout without a state the values are dropped.
RESTREL_API void LDSetRenderOrigin(LDLayout layout, double x, double y) {
    if (!layout || !layout->state) return;
    layout->state->renderOriginX = x;
    layout->state->renderOriginY = y;
}

RESTREL_API void LDSetCharacterCacheSizes(int32_t grids, int32_t shadows, int32_t images) {
    GRSetCacheSizes(grids, shadows, images);
}

// The parameter list and the argument list come in their own parentheses, so their commas do not
// split the macro's arguments. The argument list lands straight behind the model's name: (l, id)
// after restrel::NextStyle makes the call restrel::NextStyle(l, id). Because the lists are
// separate, an export can fix, convert or reorder arguments. Null layouts and unknown ids are not
// tested here; that is left to the model.
#define RESTREL_FORWARD(result, name, model, params, args)                                                   \
    RESTREL_API result name params {                                                                         \
        return Guarded<result>([&] { return restrel::model args; });                                         \
    }
// Not all of these pass their parameters straight through. The file reference exports fix the
// kind, so the logo and the texture versions share one model function. LDGetTypeSpec and
// LDSetTypeSpec turn an int32_t flag into a bool. The order of parameters also varies:
// LDGetStyleBase takes the id before the record and LDSetStyleBase after it, and LDGetTypeSpec
// takes the buffer before the id while LDSetTypeSpec takes the id first.
RESTREL_FORWARD(uint32_t, LDGetDefaultStyle, GetDefaultStyle, (LDLayout l), (l))
RESTREL_FORWARD(uint32_t, LDNextStyle, NextStyle, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint8_t, LDStyleExists, StyleExists, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint32_t, LDCreateStyle, CreateStyle, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint32_t, LDDuplicateStyle, DuplicateStyle, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint8_t, LDSetDefaultStyleDescription, SetDefaultStyleDescription, (LDLayout l, uint32_t id),
                (l, id))
RESTREL_FORWARD(uint8_t, LDRetainStyle, RetainStyle, (LDLayout l, uint32_t id, uint32_t kind), (l, id, kind))
RESTREL_FORWARD(uint8_t, LDReleaseStyle, ReleaseStyle, (LDLayout l, uint32_t id, uint32_t kind),
                (l, id, kind))
RESTREL_FORWARD(uint8_t, LDGetStyleUse, GetStyleUse, (LDLayout l, uint32_t id, uint8_t* c, uint8_t* h),
                (l, id, c, h))
RESTREL_FORWARD(uint8_t, LDGetStyleBase, GetStyleBase, (LDLayout l, uint32_t id, restrel::StyleBaseRecord* r),
                (l, id, r))
RESTREL_FORWARD(uint8_t, LDSetStyleBase, SetStyleBase,
                (LDLayout l, const restrel::StyleBaseRecord* r, uint32_t id), (l, r, id))
RESTREL_FORWARD(uint8_t, LDGetShaderRef, GetShaderRef,
                (LDLayout l, uint32_t id, int32_t p, restrel::ShaderRefRecord* r), (l, id, p, r))
RESTREL_FORWARD(uint8_t, LDSetShaderRef, SetShaderRef, (LDLayout l, uint32_t id, int32_t p, uint32_t s),
                (l, id, p, s))
RESTREL_FORWARD(uint32_t, LDGetFragmentCount, GetFragmentCount, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint8_t, LDGetFragment, GetFragment,
                (LDLayout l, uint32_t id, uint32_t i, restrel::FragmentRecord* r), (l, id, i, r))
RESTREL_FORWARD(uint8_t, LDSetFragment, SetFragment,
                (LDLayout l, uint32_t id, uint32_t i, const restrel::FragmentRecord* r), (l, id, i, r))
RESTREL_FORWARD(uint8_t, LDInsertFragments, InsertFragments,
                (LDLayout l, uint32_t id, uint32_t i, uint32_t n, const restrel::FragmentRecord* r),
                (l, id, i, n, r))
RESTREL_FORWARD(uint8_t, LDDeleteFragments, DeleteFragments,
                (LDLayout l, uint32_t id, uint32_t f, uint32_t e), (l, id, f, e))
RESTREL_FORWARD(uint32_t, LDCreateShader, NewShader, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint32_t, LDNextShader, NextShader, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint8_t, LDGetShader, GetShader, (LDLayout l, uint32_t id, restrel::ShaderData* r),
                (l, id, r))
RESTREL_FORWARD(uint8_t, LDSetShader, SetShader, (LDLayout l, uint32_t id, const restrel::ShaderData* r),
                (l, id, r))
RESTREL_FORWARD(uint32_t, LDCreateTexture, NewTexture, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint32_t, LDNextTexture, NextTexture, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint8_t, LDGetTexture, GetTexture, (LDLayout l, uint32_t id, restrel::TextureData* r),
                (l, id, r))
RESTREL_FORWARD(uint8_t, LDSetTexture, SetTexture, (LDLayout l, uint32_t id, const restrel::TextureData* r),
                (l, id, r))
RESTREL_FORWARD(uint32_t, LDCreateLogo, CreateLogo, (LDLayout l), (l))
RESTREL_FORWARD(uint32_t, LDNextLogo, NextLogo, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint8_t, LDGetLogo, GetLogo, (LDLayout l, uint32_t id, restrel::LogoData* r), (l, id, r))
RESTREL_FORWARD(uint8_t, LDSetLogo, SetLogo, (LDLayout l, uint32_t id, const restrel::LogoData* r),
                (l, id, r))
RESTREL_FORWARD(uint16_t, LDAddLogoFileReference, AddFileReference, (LDLayout l, const char16_t* path),
                (l, path, restrel::kLogoFile))
RESTREL_FORWARD(uint16_t, LDAddTextureFileReference, AddFileReference, (LDLayout l, const char16_t* path),
                (l, path, restrel::kTextureFile))
RESTREL_FORWARD(uint8_t, LDGetLogoFileReference, GetFileReference,
                (LDLayout l, uint32_t id, restrel::FileReferenceData* r), (l, id, restrel::kLogoFile, r))
RESTREL_FORWARD(uint8_t, LDGetTextureFileReference, GetFileReference,
                (LDLayout l, uint32_t id, restrel::FileReferenceData* r), (l, id, restrel::kTextureFile, r))
RESTREL_FORWARD(uint8_t, LDGetBackground, GetBackground, (LDLayout l, restrel::BackgroundData* r), (l, r))
RESTREL_FORWARD(uint8_t, LDSetBackground, SetBackground, (LDLayout l, const restrel::BackgroundData* r),
                (l, r))
RESTREL_FORWARD(uint8_t, LDSetBackgroundShader, SetBackgroundShader, (LDLayout l, uint32_t shader),
                (l, shader))
RESTREL_FORWARD(uint8_t, LDGetGraphicDefaults, GetGraphicDefaults,
                (LDLayout l, restrel::GraphicDefaultsData* r), (l, r))
RESTREL_FORWARD(uint8_t, LDSetGraphicDefaults, SetGraphicDefaults,
                (LDLayout l, const restrel::GraphicDefaultsData* r), (l, r))
RESTREL_FORWARD(uint32_t, LDGetDefaultTextDescription, GetDefaultTextDescription, (LDLayout l), (l))
RESTREL_FORWARD(uint32_t, LDNextTextDescription, NextTextDescription, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint8_t, LDTextDescriptionExists, TextDescriptionExists, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint32_t, LDCreateTextDescription, NewTextDescription, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint32_t, LDDuplicateTextDescription, DuplicateTextDescription, (LDLayout l, uint32_t id),
                (l, id))
RESTREL_FORWARD(uint8_t, LDRetainTextDescription, RetainTextDescription,
                (LDLayout l, uint32_t id, uint32_t k), (l, id, k))
RESTREL_FORWARD(uint8_t, LDReleaseTextDescription, ReleaseTextDescription,
                (LDLayout l, uint32_t id, uint32_t k), (l, id, k))
RESTREL_FORWARD(uint8_t, LDGetTypeSpec, GetTypeSpec,
                (LDLayout l, uint8_t* spec, uint32_t id, int32_t useMissing), (l, spec, id, useMissing != 0))
RESTREL_FORWARD(uint8_t, LDSetTypeSpec, SetTypeSpec,
                (LDLayout l, uint32_t id, const uint8_t* spec, int32_t substitution),
                (l, id, spec, substitution != 0))
RESTREL_FORWARD(uint8_t, LDSetDefaultTypeSpec, SetDefaultTypeSpec, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint32_t, LDGetLayerCount, GetLayerCount, (LDLayout l), (l))
RESTREL_FORWARD(uint8_t, LDGetObjectLayer, GetObjectLayer, (LDLayout l, uint32_t id, uint32_t* layer),
                (l, id, layer))
RESTREL_FORWARD(uint8_t, LDMoveObjectToLayer, MoveObjectToLayer, (LDLayout l, uint32_t id, uint32_t layer),
                (l, id, layer))
RESTREL_FORWARD(uint32_t, LDGetGroupCount, GetGroupCount, (LDLayout l, uint32_t layer), (l, layer))
RESTREL_FORWARD(uint32_t, LDGetGroupId, GetGroupId, (LDLayout l, uint32_t layer, uint32_t n), (l, layer, n))
RESTREL_FORWARD(uint32_t, LDGetGroupMemberCount, GetGroupMemberCount,
                (LDLayout l, uint32_t layer, uint32_t n), (l, layer, n))
RESTREL_FORWARD(uint32_t, LDGetGroupMember, GetGroupMember,
                (LDLayout l, uint32_t layer, uint32_t n, uint32_t m), (l, layer, n, m))
RESTREL_FORWARD(uint32_t, LDGetFirstGroup, GetFirstGroup, (LDLayout l, uint32_t layer), (l, layer))
RESTREL_FORWARD(uint32_t, LDGetNextGroup, GetNextGroup, (LDLayout l, uint32_t group), (l, group))
RESTREL_FORWARD(int32_t, LDGetGroupLayer, GetGroupLayer, (LDLayout l, uint32_t group), (l, group))
RESTREL_FORWARD(int32_t, LDGetGroupIndex, GetGroupIndex, (LDLayout l, uint32_t group), (l, group))
RESTREL_FORWARD(int32_t, LDCompareGroupOrder, CompareGroupOrder, (LDLayout l, uint32_t a, uint32_t b),
                (l, a, b))
RESTREL_FORWARD(uint32_t, LDGetObjectGroup, GetObjectGroup, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint32_t, LDGetFirstGroupMember, GetFirstGroupMember, (LDLayout l, uint32_t group),
                (l, group))
RESTREL_FORWARD(uint32_t, LDGetNextGroupMember, GetNextGroupMember, (LDLayout l, uint32_t id), (l, id))
RESTREL_FORWARD(uint8_t, LDGetGroupPropertiesAt, GetGroupPropertiesAt,
                (LDLayout l, uint32_t layer, uint32_t n, restrel::GroupPropertiesData* r), (l, layer, n, r))
RESTREL_FORWARD(uint8_t, LDGetGroupProperties, GetGroupProperties,
                (LDLayout l, uint32_t group, restrel::GroupPropertiesData* r), (l, group, r))
RESTREL_FORWARD(uint8_t, LDSetGroupProperties, SetGroupProperties,
                (LDLayout l, uint32_t group, const restrel::GroupPropertiesData* r), (l, group, r))
RESTREL_FORWARD(uint8_t, LDAddObjectToGroup, AddObjectToGroup, (LDLayout l, uint32_t group, uint32_t id),
                (l, group, id))
RESTREL_FORWARD(uint32_t, LDCreateObjectGroup, CreateObjectGroup, (LDLayout l, uint32_t layer, uint32_t id),
                (l, layer, id))
RESTREL_FORWARD(uint32_t, LDInsertGroup, InsertGroup,
                (LDLayout l, uint32_t layer, uint32_t position, uint32_t id), (l, layer, position, id))
RESTREL_FORWARD(uint8_t, LDMoveGroup, MoveGroup, (LDLayout l, uint32_t group, uint32_t position),
                (l, group, position))
RESTREL_FORWARD(uint8_t, LDSortChainLines, SortChainLines, (LDLayout l, int32_t key), (l, key))
RESTREL_FORWARD(int32_t, LDGetChainKey, GetChainKey, (LDLayout l, uint32_t id), (l, id))
#undef RESTREL_FORWARD

RESTREL_API void LDSetLayerCount(LDLayout layout, uint32_t count) {
    // Written by hand because the forwarding macro needs a result type it can make a zero value
    // of, which void is not.
    GuardedVoid([&] { restrel::SetLayerCount(layout, count); });
}

namespace {

// The walks the library hands out: the file references (freed by LDEndFileReferences) and the layout
// tags (freed by LDFreeIterator).
struct FileReferenceIterator : LDIterator {
    // The cursor is held by value, so the position of the walk lives and dies with the iterator.
    restrel::FileReferenceCursor cursor;
};
// A type of its own, although it too holds just a cursor: the exports recognise their walk by
// dynamic_cast, and separate types keep a tag walk out of the file reference calls and the other
// way round.
struct LayoutTagIterator : LDIterator {
    restrel::LayoutTagCursor cursor;
};

} // namespace

// Starts the walk that the path calls and LDNextFileReference work on; those get the iterator and
// no layout, so the cursor is their whole link to the references. A null layout gives a null
// iterator, which the other calls of this walk accept.
RESTREL_API LDIterator* LDBeginFileReferences(LDLayout layout) {
    return Guarded<LDIterator*>([&]() -> LDIterator* {
        if (!layout) return nullptr;
        auto* iterator = new FileReferenceIterator;
        iterator->cursor = restrel::BeginFileReferences(*layout);
        return iterator;
    });
}

// The cast gives null for a null iterator and for one of another kind, so both answer 0 and leave
// the buffer untouched. The length is passed on next to the buffer and counts char16_t units if it
// is to match the buffer's type.
RESTREL_API uint32_t LDGetFileReferencePath(LDIterator* iterator, char16_t* buffer, uint32_t length) {
    auto* walk = dynamic_cast<FileReferenceIterator*>(iterator);
    return walk ? restrel::GetFileReferencePath(walk->cursor, buffer, length) : 0;
}

// Changes the path at the cursor's present position and does not step on. A null iterator or one
// of another kind answers 0.
RESTREL_API uint8_t LDSetFileReferencePath(LDIterator* iterator, const char16_t* path) {
    auto* walk = dynamic_cast<FileReferenceIterator*>(iterator);
    return Guarded<uint8_t>(
        [&] { return walk ? restrel::SetFileReferencePath(walk->cursor, path) : uint8_t(0); });
}

// Steps the cursor in place and returns the pointer it was given. That pointer is the same whether
// or not another reference follows, so it cannot serve as a test for the end of the walk. An
// iterator of another kind is returned without being moved.
RESTREL_API LDIterator* LDNextFileReference(LDIterator* iterator) {
    if (auto* walk = dynamic_cast<FileReferenceIterator*>(iterator)) restrel::NextFileReference(walk->cursor);
    return iterator;
}

// Does the same delete as LDFreeIterator. Call one of the two, once per walk; calling both would
// free the iterator twice.
RESTREL_API void LDEndFileReferences(LDIterator* iterator) {
    delete iterator;
}

// The filter is given once, here, and is not asked for again by LDNextLayoutTag. A null layout
// gives a null iterator. The walk is ended with LDFreeIterator.
RESTREL_API LDIterator* LDBeginLayoutTags(LDLayout layout, uint8_t filter) {
    return Guarded<LDIterator*>([&]() -> LDIterator* {
        if (!layout) return nullptr;
        auto* iterator = new LayoutTagIterator;
        iterator->cursor = restrel::BeginLayoutTags(*layout, filter);
        return iterator;
    });
}

// This is the one call that reads a tag walk: there is no separate step as with file references,
// so the text, the class and the code come out of the same call. For a null iterator or another
// kind of walk the answer is 0 and none of the outputs is written.
RESTREL_API uint8_t LDNextLayoutTag(LDIterator* iterator, char16_t* buffer, uint32_t length,
                                    uint32_t* tagClass, uint32_t* code) {
    auto* walk = dynamic_cast<LayoutTagIterator*>(iterator);
    return walk ? restrel::NextLayoutTag(walk->cursor, buffer, length, tagClass, code) : 0;
}

// Text editing.
#define RESTREL_TEXT_CALL(result, name, model, params, args)                                                 \
    RESTREL_API result name params {                                                                         \
        return Guarded<result>([&] { return restrel::model args; });                                         \
    }
// Expands just as RESTREL_FORWARD does. Some argument lists from here on are not plain copies:
// LDInsertLineBreak ignores its unnamed last parameter, LDCreateObject fixes the option at 2 where
// LDCreateObjectEx takes it from the caller, LDHitTestControlPointsDefault passes null for t, and
// LDForEachObjectPointAll passes a null filter. Order varies too: LDHitTestText wants the pointer
// at before x and y, LDHitTestChain after them.
RESTREL_TEXT_CALL(uint8_t, LDInsertText, InsertTextAtCaret,
                  (LDLayout l, restrel::TextCaret* c, const char16_t* text, uint32_t n, uint32_t mode),
                  (l, c, text, n, mode))
RESTREL_TEXT_CALL(uint8_t, LDInsertLineBreak, InsertLineBreak, (LDLayout l, restrel::TextCaret* c, uint32_t),
                  (l, c))
RESTREL_TEXT_CALL(uint8_t, LDDeletePreviousChar, DeletePreviousChar, (LDLayout l, restrel::TextCaret* c),
                  (l, c))
RESTREL_TEXT_CALL(uint8_t, LDDeleteTextRange, DeleteTextRange,
                  (LDLayout l, restrel::TextCaret* s, restrel::TextCaret* e), (l, s, e))
RESTREL_TEXT_CALL(uint8_t, LDSetCharCode, SetCharCode, (LDLayout l, uint32_t id, uint32_t i, uint16_t code),
                  (l, id, i, code))
RESTREL_TEXT_CALL(uint8_t, LDSetCharLogo, SetCharLogo, (LDLayout l, uint32_t id, int32_t at, int32_t logo),
                  (l, id, at, logo))
RESTREL_TEXT_CALL(int32_t, LDGetCharLogo, GetCharLogo, (LDLayout l, uint32_t id, int32_t at), (l, id, at))
RESTREL_TEXT_CALL(int32_t, LDSetCharAttributes, SetCharAttributes,
                  (LDLayout l, uint32_t key, int32_t at, int32_t n, const double* kerning, const double* post,
                   const double* shift, const int32_t* logos),
                  (l, key, at, n, kerning, post, shift, logos))
RESTREL_TEXT_CALL(uint8_t, LDFixLineBreaks, FixLineBreaks, (LDLayout l, uint32_t key), (l, key))
// Text queries.
RESTREL_TEXT_CALL(uint8_t, LDHitTestText, HitTestText,
                  (LDLayout l, uint32_t id, int32_t* at, double x, double y), (l, id, at, x, y))
RESTREL_TEXT_CALL(uint8_t, LDHitTestChain, HitTestChain,
                  (LDLayout l, uint32_t key, double x, double y, int32_t* at), (l, key, x, y, at))
RESTREL_TEXT_CALL(uint8_t, LDGetTextEnd, GetTextEnd, (LDLayout l, uint32_t id, int32_t* end), (l, id, end))
RESTREL_TEXT_CALL(int32_t, LDHasLineMarker, HasLineMarker, (LDLayout l, uint32_t id), (l, id))
RESTREL_TEXT_CALL(int32_t, LDGetCharAttributes, GetCharAttributes,
                  (LDLayout l, uint32_t key, int32_t at, int32_t n, double* kerning, double* post,
                   double* shift, int32_t* logos, int32_t* ends),
                  (l, key, at, n, kerning, post, shift, logos, ends))
RESTREL_TEXT_CALL(int32_t, LDGetChainText, GetChainText, (LDLayout l, uint32_t id, char16_t* b, uint32_t n),
                  (l, id, b, n))
RESTREL_TEXT_CALL(int32_t, LDGetLineText, GetLineText, (LDLayout l, uint32_t id, char16_t* b, uint32_t n),
                  (l, id, b, n))
RESTREL_TEXT_CALL(uint8_t, LDGetLineSpan, GetLineSpan,
                  (LDLayout l, uint32_t key, int32_t s, int32_t e, int32_t* index, int32_t* count),
                  (l, key, s, e, index, count))
RESTREL_TEXT_CALL(int32_t, LDSetLineLeadings, SetLineLeadings,
                  (LDLayout l, uint32_t key, uint32_t first, uint32_t n, const double* values),
                  (l, key, first, n, values))
RESTREL_TEXT_CALL(int32_t, LDGetLineLeadings, GetLineLeadings,
                  (LDLayout l, uint32_t key, uint32_t first, uint32_t n, double* values),
                  (l, key, first, n, values))
RESTREL_TEXT_CALL(uint8_t, LDGetChainOverflowPoint, GetChainOverflowPoint,
                  (LDLayout l, uint32_t id, double* p), (l, id, p))
RESTREL_TEXT_CALL(uint8_t, LDGetChainInsertPoint, GetChainInsertPoint, (LDLayout l, uint32_t id, double* p),
                  (l, id, p))
RESTREL_TEXT_CALL(uint8_t, LDFindNearestPathPoint, FindNearestPathPoint,
                  (LDLayout l, uint32_t id, double fx, double fy, double flatness, double* points,
                   uint32_t* n),
                  (l, id, fx, fy, flatness, points, n))
RESTREL_TEXT_CALL(uint8_t, LDGetPathOutlinePoints, GetPathOutlinePoints,
                  (LDLayout l, uint32_t id, double sx, double sy, double width, double* points, uint32_t* n),
                  (l, id, sx, sy, width, points, n))
RESTREL_TEXT_CALL(uint8_t, LDGetSelectionRegion, GetSelectionRegion,
                  (LDLayout l, uint32_t s, int32_t so, uint32_t e, int32_t eo,
                   restrel::SelectionRegionSink* sink),
                  (l, s, so, e, eo, sink))
RESTREL_TEXT_CALL(int32_t, LDGetSelectionQuads, GetSelectionQuads,
                  (LDLayout l, uint32_t s, int32_t so, uint32_t e, int32_t eo, double* quads, uint32_t* n),
                  (l, s, so, e, eo, quads, n))
// Text positions.
RESTREL_TEXT_CALL(int32_t, LDGetTextRange, GetTextRange,
                  (LDLayout l, uint32_t s, int32_t so, uint32_t e, int32_t eo, char16_t* b, uint32_t n),
                  (l, s, so, e, eo, b, n))
RESTREL_TEXT_CALL(uint8_t, LDNextTextPosition, NextTextPosition, (LDLayout l, restrel::TextCaret* c), (l, c))
RESTREL_TEXT_CALL(uint8_t, LDPreviousTextPosition, PreviousTextPosition, (LDLayout l, restrel::TextCaret* c),
                  (l, c))
RESTREL_TEXT_CALL(uint8_t, LDResolveTextPosition, ResolveTextPosition,
                  (LDLayout l, uint32_t id, int32_t at, uint32_t* chain, int32_t* chainOffset),
                  (l, id, at, chain, chainOffset))
RESTREL_TEXT_CALL(uint8_t, LDNormalizeTextPosition, NormalizeTextPosition,
                  (LDLayout l, uint32_t chain, int32_t at, uint16_t* id, int32_t* offset),
                  (l, chain, at, id, offset))
RESTREL_TEXT_CALL(uint8_t, LDTextPositionsEqual, TextPositionsEqual,
                  (LDLayout l, uint32_t chain, int32_t at, uint32_t id, int32_t offset),
                  (l, chain, at, id, offset))
RESTREL_TEXT_CALL(uint8_t, LDMoveTextPosition, MoveTextPosition,
                  (LDLayout l, restrel::TextCaret* c, uint32_t direction, uint32_t kind),
                  (l, c, direction, kind))
// Character styles and text descriptions.
RESTREL_TEXT_CALL(uint8_t, LDGetCharStyle, GetCharStyle,
                  (LDLayout l, uint32_t id, uint32_t* style, int32_t at), (l, id, style, at))
RESTREL_TEXT_CALL(uint8_t, LDGetCharTextDescription, GetCharTextDescription,
                  (LDLayout l, uint32_t id, uint32_t* td, int32_t at), (l, id, td, at))
RESTREL_TEXT_CALL(int32_t, LDGetChainCharStyles, GetChainCharStyles,
                  (LDLayout l, uint32_t id, int32_t at, int32_t n, uint32_t* styles, uint32_t* tds),
                  (l, id, at, n, styles, tds))
RESTREL_TEXT_CALL(int32_t, LDGetCharStyles, GetCharStyles,
                  (LDLayout l, uint32_t key, int32_t at, int32_t n, uint32_t* styles, uint32_t* tds,
                   int32_t* ends),
                  (l, key, at, n, styles, tds, ends))
RESTREL_TEXT_CALL(uint8_t, LDSetRangeStyle, SetRangeStyle,
                  (LDLayout l, uint32_t id, uint32_t style, int32_t at, int32_t n), (l, id, style, at, n))
RESTREL_TEXT_CALL(uint8_t, LDSetRangeTextDescription, SetRangeTextDescription,
                  (LDLayout l, uint32_t id, uint32_t td, int32_t at, int32_t n), (l, id, td, at, n))
RESTREL_TEXT_CALL(int32_t, LDSetCharStyles, SetCharStyles,
                  (LDLayout l, uint32_t key, int32_t at, int32_t n, const uint32_t* styles,
                   const uint32_t* tds),
                  (l, key, at, n, styles, tds))
RESTREL_TEXT_CALL(uint8_t, LDReplaceChainStyle, ReplaceChainStyle,
                  (LDLayout l, uint32_t id, uint32_t style, int32_t at), (l, id, style, at))
RESTREL_TEXT_CALL(uint8_t, LDReplaceChainAttributes, ReplaceChainAttributes,
                  (LDLayout l, uint32_t key, uint32_t style, uint32_t td, int32_t at),
                  (l, key, style, td, at))
// Text orientation.
RESTREL_TEXT_CALL(uint8_t, LDGetCaretLine, GetCaretLine,
                  (LDLayout l, uint32_t id, int32_t at, double* bottom, double* top, double* angle),
                  (l, id, at, bottom, top, angle))
// Object queries and placement.
RESTREL_TEXT_CALL(uint8_t, LDIsGraphicObject, IsGraphicObject, (LDLayout l, uint32_t id), (l, id))
RESTREL_TEXT_CALL(uint8_t, LDIsTextObject, IsTextObject, (LDLayout l, uint32_t id), (l, id))
RESTREL_TEXT_CALL(uint8_t, LDGetObjectRotation, GetObjectRotation, (LDLayout l, uint32_t id, double* v),
                  (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDSetObjectRotation, SetObjectRotation, (LDLayout l, uint32_t id, double v),
                  (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDGetObjectX, GetObjectX, (LDLayout l, uint32_t id, double* v), (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDGetObjectY, GetObjectY, (LDLayout l, uint32_t id, double* v), (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDSetObjectX, SetObjectX, (LDLayout l, uint32_t id, double v), (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDSetObjectY, SetObjectY, (LDLayout l, uint32_t id, double v), (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDGetObjectCenter, GetObjectCenter, (LDLayout l, uint32_t id, double* p),
                  (l, id, p))
RESTREL_TEXT_CALL(uint8_t, LDGetObjectBounds, GetObjectBounds,
                  (LDLayout l, uint32_t id, double* box, uint32_t flags), (l, id, box, flags))
RESTREL_TEXT_CALL(uint8_t, LDGetObjectCorners, GetObjectCorners, (LDLayout l, uint32_t id, double* corners),
                  (l, id, corners))
RESTREL_TEXT_CALL(uint8_t, LDSetSkew, SetSkew, (LDLayout l, uint32_t id, const double* h, const double* v),
                  (l, id, h, v))
RESTREL_TEXT_CALL(uint8_t, LDGetSkew, GetSkew, (LDLayout l, uint32_t id, double* h, double* v), (l, id, h, v))
RESTREL_TEXT_CALL(uint8_t, LDSetObjectName, SetObjectName,
                  (LDLayout l, uint32_t id, const restrel::ObjectNameData* r), (l, id, r))
RESTREL_TEXT_CALL(uint8_t, LDGetObjectName, GetObjectName,
                  (LDLayout l, uint32_t id, restrel::ObjectNameData* r), (l, id, r))
// Graphic kinds, object creation and deletion, and walks.
RESTREL_TEXT_CALL(uint8_t, LDGetGraphicPrimitive, GetGraphicPrimitive,
                  (LDLayout l, uint32_t id, restrel::GraphicPrimitiveData* r), (l, id, r))
RESTREL_TEXT_CALL(uint8_t, LDSetGraphicPrimitive, SetGraphicPrimitive,
                  (LDLayout l, uint32_t id, const restrel::GraphicPrimitiveData* r), (l, id, r))
RESTREL_TEXT_CALL(uint32_t, LDGetGraphicLogo, GetGraphicLogo, (LDLayout l, uint32_t id), (l, id))
RESTREL_TEXT_CALL(uint8_t, LDSetGraphicLogo, SetGraphicLogo, (LDLayout l, uint32_t id, uint32_t logo),
                  (l, id, logo))
RESTREL_TEXT_CALL(uint8_t, LDGetGraphicStyle, GetGraphicStyle, (LDLayout l, uint32_t id, uint32_t* style),
                  (l, id, style))
RESTREL_TEXT_CALL(uint8_t, LDSetGraphicStyle, SetGraphicStyle, (LDLayout l, uint32_t id, uint32_t style),
                  (l, id, style))
RESTREL_TEXT_CALL(uint8_t, LDAssignGraphicStyle, AssignGraphicStyle,
                  (LDLayout l, uint32_t id, uint32_t style), (l, id, style))
RESTREL_TEXT_CALL(uint8_t, LDSetDefaultStyle, SetDefaultStyle, (LDLayout l, uint32_t style), (l, style))
RESTREL_TEXT_CALL(uint8_t, LDSetDefaultTextDescription, SetDefaultTextDescription, (LDLayout l, uint32_t td),
                  (l, td))
RESTREL_TEXT_CALL(uint16_t, LDCreateObject, CreateObject,
                  (LDLayout l, uint32_t layer, double x, double y, uint32_t type), (l, layer, x, y, type, 2))
RESTREL_TEXT_CALL(uint16_t, LDCreateObjectEx, CreateObject,
                  (LDLayout l, uint32_t layer, double x, double y, uint32_t type, uint32_t option),
                  (l, layer, x, y, type, option))
RESTREL_TEXT_CALL(uint16_t, LDDuplicateObject, DuplicateObject, (LDLayout l, uint32_t id, const double* at),
                  (l, id, at))
RESTREL_TEXT_CALL(uint8_t, LDDeleteObject, DeleteObject, (LDLayout l, uint32_t id), (l, id))
RESTREL_TEXT_CALL(uint8_t, LDCopyControlPoints, CopyControlPoints, (LDLayout l, uint32_t to, uint32_t from),
                  (l, to, from))
RESTREL_TEXT_CALL(uint16_t, LDGetLayerFirstObject, GetLayerFirstObject, (LDLayout l, uint32_t layer),
                  (l, layer))
RESTREL_TEXT_CALL(uint8_t, LDGetNextObjectInLayer, GetNextObjectInLayer,
                  (LDLayout l, uint32_t id, uint16_t* r), (l, id, r))
RESTREL_TEXT_CALL(uint8_t, LDGetPreviousObjectInLayer, GetPreviousObjectInLayer,
                  (LDLayout l, uint32_t id, uint16_t* r), (l, id, r))
RESTREL_TEXT_CALL(uint8_t, LDForEachObjectInStackOrder, ForEachObjectInStackOrder,
                  (LDLayout l, uint32_t layer, restrel::ObjectIdCallback* c), (l, layer, c))
RESTREL_TEXT_CALL(uint8_t, LDForEachTextObjectInLayer, ForEachTextObjectInLayer,
                  (LDLayout l, uint32_t layer, restrel::ObjectIdCallback* c), (l, layer, c))
RESTREL_TEXT_CALL(uint8_t, LDForEachGraphicObjectInLayer, ForEachGraphicObjectInLayer,
                  (LDLayout l, uint32_t layer, restrel::ObjectIdCallback* c), (l, layer, c))
RESTREL_TEXT_CALL(uint8_t, LDForEachGroupedObject, ForEachGroupedObject,
                  (LDLayout l, uint32_t layer, restrel::ObjectIdCallback* c), (l, layer, c))
RESTREL_TEXT_CALL(uint8_t, LDForEachGroupMember, ForEachGroupMember,
                  (LDLayout l, uint32_t group, restrel::ObjectIdCallback* c), (l, group, c))
RESTREL_TEXT_CALL(uint8_t, LDForEachChainObject, ForEachChainObject,
                  (LDLayout l, uint32_t chain, restrel::ObjectIdCallback* c), (l, chain, c))
RESTREL_TEXT_CALL(uint8_t, LDForEachObjectOutline, ForEachObjectOutline,
                  (LDLayout l, uint32_t layer, restrel::ObjectOutlineCallback* c), (l, layer, c))
RESTREL_TEXT_CALL(uint8_t, LDIsEmptyBoxChain, IsEmptyBoxChain, (LDLayout l, uint32_t chain), (l, chain))
// Text orientation, alignment and guides.
RESTREL_TEXT_CALL(uint8_t, LDGetVerticalText, GetVerticalText, (LDLayout l, uint32_t id, uint8_t* v),
                  (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDSetVerticalText, SetVerticalText,
                  (LDLayout l, uint32_t id, uint8_t v, uint8_t swap), (l, id, v, swap))
RESTREL_TEXT_CALL(uint8_t, LDGetLineAlignment, GetLineAlignment, (LDLayout l, uint32_t id, int32_t* a),
                  (l, id, a))
RESTREL_TEXT_CALL(uint8_t, LDSetLineAlignment, SetLineAlignment, (LDLayout l, uint32_t id, int32_t a),
                  (l, id, a))
RESTREL_TEXT_CALL(uint8_t, LDEnumBaselines, EnumBaselines,
                  (LDLayout l, uint32_t id, restrel::SegmentCallback* c), (l, id, c))
RESTREL_TEXT_CALL(uint8_t, LDEnumTabLines, EnumTabLines,
                  (LDLayout l, uint32_t id, restrel::SegmentCallback* c), (l, id, c))
// Chain properties.
RESTREL_TEXT_CALL(uint8_t, LDGetChainProperties, GetChainProperties,
                  (LDLayout l, int32_t key, restrel::ChainProperty* r), (l, key, r))
RESTREL_TEXT_CALL(uint8_t, LDSetChainProperties, SetChainProperties,
                  (LDLayout l, int32_t key, const restrel::ChainProperty* r), (l, key, r))
RESTREL_TEXT_CALL(uint32_t, LDGetChainDefaultsEx, GetChainDefaultsWithTabs,
                  (LDLayout l, uint32_t row, restrel::TextChainDefaults* r, uint8_t* tabs, uint32_t* count),
                  (l, row, r, tabs, count))
RESTREL_TEXT_CALL(uint8_t, LDGetChainEnclosingType, GetChainEnclosingType,
                  (LDLayout l, int32_t key, int32_t* type), (l, key, type))
RESTREL_TEXT_CALL(uint8_t, LDGetEnclosingObjectType, GetEnclosingObjectType,
                  (LDLayout l, uint32_t id, int32_t* type), (l, id, reinterpret_cast<uint32_t*>(type)))
RESTREL_TEXT_CALL(uint8_t, LDMoveTextObjectToChain, MoveTextObjectToChain,
                  (LDLayout l, int32_t key, uint32_t id), (l, key, id))
RESTREL_TEXT_CALL(uint8_t, LDSetChainLeading, SetChainLeading, (LDLayout l, int32_t key, double leading),
                  (l, key, leading))
RESTREL_TEXT_CALL(uint8_t, LDGetChainLeading, GetChainLeading, (LDLayout l, int32_t key, double* leading),
                  (l, key, leading))
RESTREL_TEXT_CALL(uint8_t, LDSetChainTabMode, SetChainTabMode, (LDLayout l, int32_t key, int32_t mode),
                  (l, key, mode))
RESTREL_TEXT_CALL(uint8_t, LDGetChainTabMode, GetChainTabMode, (LDLayout l, int32_t key, int32_t* mode),
                  (l, key, mode))
RESTREL_TEXT_CALL(uint8_t, LDGetChainTabCount, GetChainTabCount, (LDLayout l, int32_t key, uint32_t* count),
                  (l, key, count))
RESTREL_TEXT_CALL(uint8_t, LDSetChainTabCount, SetChainTabCount, (LDLayout l, int32_t key, uint32_t count),
                  (l, key, count))
RESTREL_TEXT_CALL(uint8_t, LDGetChainTab, GetChainTab, (LDLayout l, int32_t key, uint32_t i, uint8_t* r),
                  (l, key, i, r))
RESTREL_TEXT_CALL(uint8_t, LDSetChainTab, SetChainTab,
                  (LDLayout l, int32_t key, uint32_t i, const uint8_t* r), (l, key, i, r))
// Line parameters, winding, fillets of draw objects.
RESTREL_TEXT_CALL(uint8_t, LDSetLineParameters, SetLineParametersRecord,
                  (LDLayout l, uint32_t id, const uint8_t* r), (l, id, r))
RESTREL_TEXT_CALL(uint8_t, LDGetLineParameters, GetLineParametersRecord,
                  (LDLayout l, uint32_t id, uint8_t* r), (l, id, r))
RESTREL_TEXT_CALL(uint8_t, LDGetGraphicWinding, GetGraphicWinding, (LDLayout l, uint32_t id, uint8_t* w),
                  (l, id, w))
RESTREL_TEXT_CALL(uint8_t, LDSetGraphicWinding, SetGraphicWinding, (LDLayout l, uint32_t id, int32_t v),
                  (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDSetFillets, SetFillets, (LDLayout l, uint32_t id, const double* f), (l, id, f))
RESTREL_TEXT_CALL(uint8_t, LDGetFillets, GetFillets, (LDLayout l, uint32_t id, double* f), (l, id, f))
// Control points of path objects, in the layout frame.
RESTREL_TEXT_CALL(int32_t, LDGetControlPointCount, CountPathControlPoints, (LDLayout l, uint32_t id), (l, id))
RESTREL_TEXT_CALL(uint8_t, LDGetControlPoint, GetControlPointInLayout,
                  (LDLayout l, uint32_t id, uint32_t n, double* p, double* f, double* b), (l, id, n, p, f, b))
RESTREL_TEXT_CALL(uint8_t, LDGetControlPointPart, GetControlPointPart,
                  (LDLayout l, uint32_t id, uint32_t n, uint32_t part, double* p, double t),
                  (l, id, n, part, p, t))
RESTREL_TEXT_CALL(uint8_t, LDGetControlPointContinuity, GetControlPointContinuity,
                  (LDLayout l, uint32_t id, uint32_t n, int32_t* c), (l, id, n, c))
RESTREL_TEXT_CALL(uint8_t, LDSetControlPointContinuity, SetControlPointContinuity,
                  (LDLayout l, uint32_t id, uint32_t n, int32_t c), (l, id, n, c))
RESTREL_TEXT_CALL(uint8_t, LDInsertControlPoint, InsertControlPoint,
                  (LDLayout l, uint32_t id, uint32_t n, const double* p), (l, id, n, p))
RESTREL_TEXT_CALL(int32_t, LDAppendControlPoint, AppendControlPoint,
                  (LDLayout l, uint32_t id, const double* p), (l, id, p))
RESTREL_TEXT_CALL(uint8_t, LDDeleteControlPoint, DeleteControlPoint, (LDLayout l, uint32_t id, uint32_t n),
                  (l, id, n))
RESTREL_TEXT_CALL(int32_t, LDHitTestHandles, HitTestObjectHandles,
                  (LDLayout l, uint32_t id, const double* p, int32_t* c, const double* tol),
                  (l, id, p, c, tol))
RESTREL_TEXT_CALL(int32_t, LDGetHandleCursor, GetHandleCursor, (LDLayout l, uint32_t id, int32_t code),
                  (l, id, code))
RESTREL_TEXT_CALL(int32_t, LDHitTestControlPoints, HitTestControlPoints,
                  (LDLayout l, uint32_t id, const double* p, int32_t* n, const double* tol, double* t),
                  (l, id, p, n, tol, t))
RESTREL_TEXT_CALL(int32_t, LDHitTestControlPointsDefault, HitTestControlPoints,
                  (LDLayout l, uint32_t id, const double* p, int32_t* n, const double* tol),
                  (l, id, p, n, tol, nullptr))
RESTREL_TEXT_CALL(uint8_t, LDGetHandleRect, GetHandleRect, (LDLayout l, uint32_t id, int32_t code, double* p),
                  (l, id, code, p))
RESTREL_TEXT_CALL(uint8_t, LDForEachObjectPoint, ForEachObjectPoint,
                  (LDLayout l, const double* p, restrel::ObjectPointCallback c, restrel::ObjectPointFilter f,
                   void* user, const double* tol),
                  (l, p, c, f, user, tol))
RESTREL_TEXT_CALL(uint8_t, LDForEachObjectPointAll, ForEachObjectPoint,
                  (LDLayout l, const double* p, restrel::ObjectPointCallback c, void* user,
                   const double* tol),
                  (l, p, c, nullptr, user, tol))
RESTREL_TEXT_CALL(restrel::ObjectGeometry*, LDCreateObjectGeometry, CreateObjectGeometry,
                  (LDLayout l, uint32_t id), (l, id, false))
RESTREL_TEXT_CALL(restrel::ObjectGeometry*, LDCreateObjectGeometryScreenAspect, CreateObjectGeometry,
                  (LDLayout l, uint32_t id), (l, id, true))
RESTREL_TEXT_CALL(int32_t, LDTransformObject, TransformObject,
                  (LDLayout l, uint32_t id, int32_t h, restrel::Point2 p, uint8_t k, uint8_t m, uint8_t s,
                   const restrel::ObjectGeometry* g),
                  (l, id, h, p.x, p.y, k, m, s, g))
RESTREL_TEXT_CALL(uint8_t, LDGetObjectWidth, GetObjectWidth, (LDLayout l, uint32_t id, double* v), (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDGetObjectHeight, GetObjectHeight, (LDLayout l, uint32_t id, double* v),
                  (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDSetObjectWidth, SetObjectWidth, (LDLayout l, uint32_t id, double v), (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDSetObjectHeight, SetObjectHeight, (LDLayout l, uint32_t id, double v),
                  (l, id, v))
RESTREL_TEXT_CALL(uint8_t, LDSizeGraphicToLogo, SizeGraphicToLogo, (LDLayout l, uint32_t id), (l, id))
RESTREL_TEXT_CALL(uint8_t, LDFitGraphicToLogoAspect, FitGraphicToLogoAspect, (LDLayout l, uint32_t id),
                  (l, id))
RESTREL_TEXT_CALL(double, LDGetCommonRotation, GetCommonRotation,
                  (LDLayout l, const uint16_t* f, const uint16_t* e), (l, f, e))
RESTREL_TEXT_CALL(uint8_t, LDHaveCommonRotation, HaveCommonRotation,
                  (LDLayout l, const uint16_t* f, const uint16_t* e), (l, f, e))
RESTREL_TEXT_CALL(int32_t, LDHitTestSelectionHandles, HitTestSelectionHandles,
                  (LDLayout l, const uint16_t* f, const uint16_t* e, const double* p, const double* t),
                  (l, f, e, p, t))
RESTREL_TEXT_CALL(int32_t, LDGetSelectionHandleCursor, GetSelectionHandleCursor,
                  (LDLayout l, const uint16_t* f, const uint16_t* e, int32_t c), (l, f, e, c))
RESTREL_TEXT_CALL(uint8_t, LDInsertControlPointOnCurve, InsertControlPointOnCurve,
                  (LDLayout l, uint32_t id, const double* p, int32_t* n), (l, id, p, n))
RESTREL_TEXT_CALL(uint8_t, LDInsertControlPointAtParameter, InsertControlPointAtParameter,
                  (LDLayout l, uint32_t id, uint32_t k, double t), (l, id, k, t))
RESTREL_TEXT_CALL(restrel::SelectionGeometry*, LDCreateSelectionGeometry, CreateSelectionGeometry,
                  (LDLayout l, const uint16_t* f, const uint16_t* e), (l, f, e))
RESTREL_TEXT_CALL(int32_t, LDTransformSelection, TransformSelection,
                  (LDLayout l, int32_t h, restrel::Point2 p, uint8_t k, uint8_t m,
                   const restrel::SelectionGeometry* g),
                  (l, h, p, k, m, g))
#undef RESTREL_TEXT_CALL
RESTREL_API uint8_t LDHitTestSelectionFrame(LDLayout l, const uint16_t* f, const uint16_t* e,
                                            restrel::Point2 p, const double* t) {
    // The point arrives by value, while the handle test wants a pointer to two doubles, so it is
    // laid out as an array first. That test answers a code; here any code other than 0, negative
    // ones included, becomes 1. It carries its own guard, so an exception in it comes out as no
    // hit.
    const double point[2] = {p.x, p.y};
    return LDHitTestSelectionHandles(l, f, e, point, t) != 0 ? 1 : 0;
}
// Makes the selection queries that fill an array and return nothing. After an exception the array
// holds whatever had been written by then, and the caller is not told, so it helps to set the
// array to known values before the call.
#define RESTREL_SELECTION_QUERY(name, model)                                                                 \
    RESTREL_API void name(LDLayout l, const uint16_t* f, const uint16_t* e, double* out) {                   \
        GuardedVoid([&] { restrel::model(l, f, e, out); });                                                  \
    }
RESTREL_SELECTION_QUERY(LDGetSelectionCorners, GetSelectionCorners)
RESTREL_SELECTION_QUERY(LDGetSelectionOrigin, GetSelectionOrigin)
RESTREL_SELECTION_QUERY(LDGetSelectionSize, GetSelectionSize)
RESTREL_SELECTION_QUERY(LDGetSelectionCenter, GetSelectionCenter)
RESTREL_API void LDSetSelectionSize(LDLayout l, const uint16_t* f, const uint16_t* e, const double* size) {
    GuardedVoid([&] { restrel::SetSelectionSize(l, f, e, size); });
}
RESTREL_API void LDMoveSelectionTo(LDLayout l, const uint16_t* f, const uint16_t* e, const double* point) {
    GuardedVoid([&] { restrel::MoveSelectionTo(l, f, e, point); });
}
// Takes back what LDCreateSelectionGeometry returned. A geometry of a single object is another
// type and goes to LDFreeObjectGeometry.
RESTREL_API void LDFreeSelectionGeometry(restrel::SelectionGeometry* g) {
    GuardedVoid([&] { restrel::FreeSelectionGeometry(g); });
}
#undef RESTREL_SELECTION_QUERY
// Serves both LDCreateObjectGeometry and LDCreateObjectGeometryScreenAspect. Those two call the
// same model function and differ just in the flag they pass, false or true, so their results are
// freed the same way.
RESTREL_API void LDFreeObjectGeometry(restrel::ObjectGeometry* g) {
    GuardedVoid([&] { restrel::FreeObjectGeometry(g); });
}
// The part comes before the point number n here, while LDGetControlPointPart takes n before the
// part. Both are uint32_t, so the compiler accepts them swapped; check the order when writing a
// matching pair of calls.
RESTREL_API void LDSetControlPointPart(LDLayout l, uint32_t id, uint32_t part, uint32_t n, const double* p,
                                       double t) {
    GuardedVoid([&] { restrel::SetControlPointPart(l, id, part, n, p, t); });
}
// LDSetControlPointPart with the last argument fixed at 0.5.
RESTREL_API void LDSetControlPointPartMid(LDLayout l, uint32_t id, uint32_t part, uint32_t n,
                                          const double* p) {
    GuardedVoid([&] { restrel::SetControlPointPart(l, id, part, n, p, 0.5); });
}
RESTREL_API void LDGetChainDefaults(LDLayout layout, uint32_t row, restrel::TextChainDefaults* record) {
    GuardedVoid([&] { restrel::GetChainDefaults(layout, row, record); });
}
// Reaches the model as WriteChainDefaults, with the row before the record as in the getter. Tabs
// are not part of this call; LDSetChainDefaultsEx passes them too.
RESTREL_API void LDSetChainDefaults(LDLayout layout, uint32_t row, const restrel::TextChainDefaults* record) {
    GuardedVoid([&] { restrel::WriteChainDefaults(layout, row, record); });
}
RESTREL_API void LDShiftContent(LDLayout layout, double dx, double dy) {
    GuardedVoid([&] { restrel::ShiftContent(layout, dx, dy); });
}
// The four numbers are edges in the order left, top, right, bottom, the same order in which
// rectangles are handed out above.
RESTREL_API void LDExtendLayout(LDLayout layout, double left, double top, double right, double bottom,
                                uint32_t flags) {
    GuardedVoid([&] { restrel::ExtendLayout(layout, left, top, right, bottom, flags); });
}
RESTREL_API uint8_t LDDeleteEmptyObjects(LDLayout layout, const uint16_t* first, const uint16_t* end) {
    return Guarded<uint8_t>([&] { return restrel::DeleteEmptyObjects(layout, first, end); });
}
RESTREL_API void LDSplitPlainChains(LDLayout layout) {
    GuardedVoid([&] { restrel::SplitPlainChains(layout); });
}
// The guard also covers the callback, so an exception thrown from it ends the copying and is
// swallowed. Nothing is rolled back here: objects copied before that point remain in the
// destination, and the caller is not told. The data pointer is passed on next to the callback
// without being looked at.
RESTREL_API void LDCopyObjectsFrom(LDLayout destination, uint32_t layer, LDLayout source,
                                   const uint16_t* first, const uint16_t* end, uint32_t option,
                                   restrel::CopiedObjectCallback callback, void* data) {
    GuardedVoid(
        [&] { restrel::CopyObjectsFrom(destination, layer, source, first, end, option, callback, data); });
}
// Takes the place to insert at, the range in the source, and four pointers through which the
// copied range is reported. After an exception the answer is 0 and those four may be unset or half
// set, so do not use them after a zero.
RESTREL_API uint8_t LDCopyTextRangeFrom(LDLayout destination, uint32_t id, int32_t offset, LDLayout source,
                                        uint32_t startId, int32_t startOffset, uint32_t endId,
                                        int32_t endOffset, uint16_t* copyStartId, int32_t* copyStartOffset,
                                        uint16_t* copyEndId, int32_t* copyEndOffset) {
    return Guarded<uint8_t>([&] {
        return restrel::CopyTextRangeFrom(destination, id, offset, source, startId, startOffset, endId,
                                          endOffset, copyStartId, copyStartOffset, copyEndId, copyEndOffset);
    });
}
RESTREL_API void LDUpdateLayoutFrom(LDLayout destination, LDLayout source, uint32_t flags) {
    GuardedVoid([&] { restrel::UpdateLayoutFrom(destination, source, flags); });
}
RESTREL_API void LDUnlinkGroupedResources(LDLayout layout) {
    GuardedVoid([&] { restrel::UnlinkGroupedResources(layout); });
}
// Extends LDSetChainDefaults by a tab array and its count. The reading side is
// LDGetChainDefaultsEx, which takes the count by pointer.
RESTREL_API void LDSetChainDefaultsEx(LDLayout layout, uint32_t row, const restrel::TextChainDefaults* record,
                                      const uint8_t* tabs, uint32_t count) {
    GuardedVoid([&] { restrel::WriteChainDefaultsEx(layout, row, record, tabs, count); });
}

namespace {

// A chain's lines as they were when the iterator was made.
struct ChainLinesIterator : LDIterator {
    restrel::ChainLineSnapshot lines;
};

} // namespace

// Makes a walk over a copy of the chain's lines, so that editing the chain during the walk does
// not shift the sequence. The caller frees it with LDFreeIterator. Neither the layout nor the key
// is tested here; Take decides whether there is a chain to walk.
RESTREL_API LDIterator* LDBeginChainObjects(LDLayout layout, int32_t key) {
    return Guarded<LDIterator*>([&]() -> LDIterator* {
        auto iterator = std::make_unique<ChainLinesIterator>();
        // Until release() hands the iterator over, the unique_ptr owns it. It is therefore freed
        // both when Take answers false and when Take throws, and the caller gets null.
        return iterator->lines.Take(layout, key) ? iterator.release() : nullptr;
    });
}

// Reads the present line without moving, so it may be called repeatedly between two steps. A null
// iterator or another kind of walk answers 0.
RESTREL_API uint32_t LDChainObjectsCurrent(LDIterator* iterator) {
    const auto* walk = dynamic_cast<const ChainLinesIterator*>(iterator);
    return walk ? walk->lines.Current() : 0;
}

// Steps in place and returns the pointer it was given, at the end of the lines too. Use
// LDChainObjectsCurrent to see where the walk stands.
RESTREL_API LDIterator* LDChainObjectsNext(LDIterator* iterator) {
    if (auto* walk = dynamic_cast<ChainLinesIterator*>(iterator)) walk->lines.Next();
    return iterator;
}
// The layout is brought up to date before it is written: what nothing uses any more pruned
// (LDRecalculateLayout), its chains laid out and its content extent recomputed.
RESTREL_API int32_t LDWriteLayoutXml(LDLayout layout, Lumaret::DataBlock** result, uint32_t flag,
                                     Lumaret::DataBlock* block) {
    // Both returns are cast to int32_t because a lambda without a stated result type must deduce
    // the same type from each of them.
    return Guarded<int32_t>([&] {
        if (!layout) return int32_t(0);
        // The layout itself is changed by this and the next step, not a copy, so writing a
        // document can remove things from the layout that nothing uses. What the recalculation
        // answers is not looked at; writing goes on regardless.
        restrel::RecalculateLayout(layout);
        // Beyond the recalculation: chains whose flow is still pending (held back while a batch or a
        // load ran) are flowed first, as every read flows them, so that what is written reads back to
        // the same lines. A chain that is up to date costs one pass over its lines.
        restrel::UpdateContentExtent(*layout);
        // The flag and the caller's block go to the writer as they came. The finished block is
        // reported through result, and the number returned is the writer's own answer.
        return int32_t(restrel::xml::WriteLayoutXmlToBlock(layout, result, flag, block));
    });
}

// A block the writer made is never handed to the caller: its bytes are copied into the caller's block when
// that holds them, and it is released.
RESTREL_API int32_t LDSaveLayout(LDLayout layout, Lumaret::DataBlock* block) {
    // Returns how many bytes the document takes, or 0 when there is nothing to write or no block
    // came back. The test for a state comes on top of the null test that LDWriteLayoutXml makes
    // itself.
    if (!layout || !layout->state) return 0;
    Lumaret::DataBlock* written = nullptr;
    int32_t count = LDWriteLayoutXml(layout, &written, 1, block);
    // Decided by the block and not by the count: without a block there are no bytes to deliver, so
    // a count that says otherwise is dropped and the answer is 0.
    if (!written) return 0;
    return Guarded<int32_t>([&] {
        const uint32_t size = written->GetSize();
        // Keeps the count within the block the bytes are taken from. With a block of 500 bytes, a
        // count of -1 or 800 becomes 500 and a count of 300 stays. The sign is tested first, as a
        // negative count turned into uint32_t would be a huge number.
        if (count < 0 || uint32_t(count) > size) count = int32_t(size);
        // The writer used the caller's own block, so the bytes are already where they belong.
        // Copying is skipped, and so is the release below, which is meant for a block of the
        // writer's own.
        if (written == block) return count;
        // A block that is missing or too small gets no bytes, yet the count is still returned. For
        // a document of 5000 bytes and a block of 1000, the answer is 5000 and nothing is copied,
        // so the caller can come back with a larger block. It must therefore compare the answer
        // with its block's size before using the content.
        if (count != 0 && block && block->GetSize() >= uint32_t(count)) {
            if (void* bytes = written->LockData()) {
                block->Write(bytes, uint32_t(count));
                written->UnlockData(bytes);
            }
        }
        // Done after the copy and the unlock, as the locked bytes belong to this block.
        written->Release();
        return count;
    });
}

// The caller's block is only read: its bytes are copied once into a private block, which the reader
// parses. The layout is recalculated (LDRecalculateLayout) and its content extent brought up to date
// after every read that was begun, whatever the reader answered.
RESTREL_API int32_t LDReadLayoutXml(LDLayout layout, Lumaret::DataBlock* block) {
    // A missing argument answers -30, which keeps it apart from the -1 used below for lack of
    // memory, a failed lock or an exception. Other values are the reader's own.
    if (!layout || !block) return -30;
    try {
        // The private block is made as large as the caller's. With nothrow, a failed allocation of
        // the object gives null and is handled on the next line; an exception from the constructor
        // goes to the outer handler. Both end in -1.
        HeapDataBlock* copy = new (std::nothrow) HeapDataBlock(block->GetSize());
        if (!copy) return -1;
        void* bytes = copy->LockData();
        if (!bytes) {
            // Nothing is locked at this point, so the release alone is enough. The layout has not
            // been touched either, which is why this return skips the recalculation.
            copy->Release();
            return -1;
        }
        // Fills the locked bytes of the private block. They stay locked through the parsing below,
        // until the unlock near the end.
        block->Read(bytes, copy->GetSize());
        int32_t result = -1;
        // Has a handler of its own so that an exception in the reader does not jump past the
        // recalculation and the release of the copy. The layout may be partly filled by then and
        // still needs both steps.
        try {
            result = restrel::xml::ReadLayoutXmlDocument(layout, copy);
        } catch (...) {
            result = -1;
        }
        // Guarded separately for the same reason: the unlock and the release below must be
        // reached.
        try {
            restrel::RecalculateLayout(layout);
            restrel::UpdateContentExtent(*layout);
        } catch (...) {
            // Replaces the reader's answer, even a good one: a document that was parsed but whose
            // layout could not be brought up to date counts as failed.
            result = -1;
        }
        // The two handlers above catch whatever is thrown, so once parsing has begun these two
        // lines are reached on success and on failure alike. The unlock comes first because the
        // release may destroy the block that owns the bytes.
        copy->UnlockData(bytes);
        copy->Release();
        return result;
    } catch (...) {
        // Catches what is thrown before parsing starts, such as by the constructor of the copy or
        // by reading the caller's block.
        return -1;
    }
}

// The entries come from the included list, which RESTREL_EXPORT turns into rows of the ordinal,
// the name as text and the function's address. A new export therefore needs a line in that list to
// be found by ordinal, and its name must be declared before this point. The closing row with a
// null address marks the end for code that walks the table, so it has to stay last.
WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
#define RESTREL_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<void*>(&::name)},
#include "title/document/RestrelExports.def"
#undef RESTREL_EXPORT
    {0, nullptr, nullptr},
};

namespace {

// The layout XML reader is the entry at ordinal 700 of this module's own table; none there reads nothing.
restrel::LayoutXmlReader ReaderAtOrdinal() {
    // Walks the rows up to the one with a null address and takes the first that matches, should an
    // ordinal occur twice. The address is stored as void*, so the cast back is not checked by the
    // compiler: whatever is listed under 700 must have exactly the signature of LayoutXmlReader.
    for (const win32::ModuleExport* e = win32_ordinal_exports; e->address; ++e)
        if (e->ordinal == 700) return reinterpret_cast<restrel::LayoutXmlReader>(e->address);
    return nullptr;
}

} // namespace

// Gives LoadLayout the reader as a function pointer, looked up anew on each call. The pointer is
// null when the table has no such entry, and LoadLayout is called all the same. The lookup and the
// load both run under the guard, so an exception answers 0.
RESTREL_API uint8_t LDLoadLayout(LDLayout layout, Lumaret::DataBlock* block) {
    return Guarded<uint8_t>([&] { return restrel::LoadLayout(layout, block, ReaderAtOrdinal()); });
}
