// Load, key and scale steps over Ulvane's exports and the loader registry.
#include "title/imagecache/StepKinds.h"

#include <algorithm>

#include "outside/nethrin/Nethrin.h"
#include "title/imagecache/ImageFactory.h"
#include "title/imagecache/ImageLoaders.h"
#include "title/layers/ulvane/AreaScaler.h"
#include "title/layers/ulvane/Ulvane.h"

namespace imagecache {

namespace {

// Builds tickets and supplies the functions their steps run. PictureTicket chains an optional
// scale step, an optional key step and a load step; the functions in a StepKind give the extent of
// a step's output, the part of the source it needs, and the pixels themselves. Load fills a layer
// through MasterLoader, key copies the source and rewrites its alpha, and scale feeds source rows
// to a scaler. Key and scale accept sections of full width only, so ScaleSource widens its
// requests to suit the checks in ScaleApply.
int32_t Width(const Range& r) {
    return r.hi - r.lo;
}

// A region moved to the origin, its flags kept.
Region AtOrigin(const Region& in) {
    Region out = in;
    out.x.lo = 0;
    out.x.hi = Width(in.x);
    out.y.lo = 0;
    out.y.hi = Width(in.y);
    return out;
}

// Load and key leave pixels where they are, so the region needed is the region wanted.
void SameRegion(Region* out, Region wanted, StepParameter, Region) {
    *out = wanted;
}

// ---- Load

void LoadExtent(Region* out, Region, StepParameter parameter) {
    const char* name = parameter.name.Text();
    MasterLoader& loaders = MasterLoader::Instance();
    int32_t width = 0;
    int32_t height = 0;
    // The object is checked for null before IsUsable is called on it. A name that fails here or
    // below gets the all-zero region, which counts as empty.
    const bool usable = parameter.name.Object() != nullptr && parameter.name.Object()->IsUsable() != 0;
    if (usable && loaders.CanLoad(name) && loaders.GetImageSize(name, &width, &height) == 0)
        *out = Region(RangeOf(0, width), RangeOf(0, height), false);
    else
        *out = Region(false);
}

// The source is not used: a load step ends the chain and has no input.
bool LoadApply(ImageData*, ImageData* destination, StepParameter parameter) {
    if (destination == nullptr || destination->layer == nullptr) return false;
    // A destination without coordinates gets them from its layer: 640 by 480 becomes x [0,640) and
    // y [0,480). The region is also marked infinite, so intersecting it with another takes that
    // one's bounds.
    if (!destination->flag) {
        int32_t width = 0;
        int32_t height = 0;
        PLGetLayerSize(destination->layer, &width, &height);
        destination->extent = Region(RangeOf(0, width), RangeOf(0, height), true);
        destination->section = destination->extent;
        destination->flag = true;
    }
    LayerAccess access;
    if (PLBeginLayerAccess(&access, destination->layer) == 0) return false;
    const int32_t result = MasterLoader::Instance().LoadImage(parameter.name.Text(), 0, 0, access.width,
                                                              access.height, access.address, access.stride);
    // Access is ended before the result is looked at, so a failed load closes it too.
    PLEndLayerAccess(&access);
    return result == 0;
}

// ---- Key

void KeyExtent(Region* out, Region input, StepParameter) {
    *out = AtOrigin(input);
}

// Copies the rectangle common to both layers' bounds, clearing what the source rows do not cover.
void CopyCommon(PLLayer destination, PLLayer source) {
    LayerRect d;
    LayerRect s;
    PLGetLayerBounds(destination, &d);
    PLGetLayerBounds(source, &s);
    // Bounds (0,0,100,50) and (0,0,80,60) share 80 by 50 pixels; destination columns 80 to 99 are
    // then not touched.
    const int32_t left = std::max(d.x, s.x);
    const int32_t top = std::max(d.y, s.y);
    const int32_t right = std::min(d.x + d.width, s.x + s.width);
    const int32_t bottom = std::min(d.y + d.height, s.y + s.height);
    const LayerRect common =
        right <= left || bottom <= top ? LayerRect{} : LayerRect{left, top, right - left, bottom - top};
    LayerAccess to;
    if (PLBeginLayerAccessRect(&to, destination, &common) == 0) return;
    LayerAccess from;
    const bool haveSource = PLBeginLayerAccessRect(&from, source, &common) != 0;
    const ulvane::CopyProc copy = PLGetCopyPixelsRoutine();
    const ulvane::RunProc clear = PLGetClearPixelsRoutine();
    for (int32_t y = 0; y < to.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(to.address + int64_t(y) * to.stride);
        // 0 when the source could not be opened or has run out of rows; the whole destination row
        // is then cleared.
        const int32_t covered = haveSource && y < from.height ? std::min(from.width, to.width) : 0;
        if (covered > 0)
            copy(row, reinterpret_cast<const uint32_t*>(from.address + int64_t(y) * from.stride), covered);
        if (to.width > covered) clear(row + covered, to.width - covered);
    }
    const LayerRect changed{to.x, to.y, to.width, to.height};
    PLNotifyLayerChanged(destination, &changed);
    if (haveSource) PLEndLayerAccess(&from);
    PLEndLayerAccess(&to);
}

void KeyAlpha(PLLayer layer, int32_t code) {
    if (code < 1 || code > 9) return;
    LayerAccess access;
    if (PLBeginLayerAccess(&access, layer) == 0) return;
    const ulvane::RunValueProc setAlpha = PLGetSetAlphaRoutine();
    for (int32_t y = 0; y < access.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(access.address + int64_t(y) * access.stride);
        // Codes 4 and 9 give one alpha for every pixel, so a whole row is set at once; the others
        // depend on the pixel.
        if (code == 4 || code == 9) {
            setAlpha(row, access.width, code == 4 ? 255u : 0u);
        } else {
            for (int32_t x = 0; x < access.width; ++x) row[x] = KeyPixel(row[x], code);
        }
    }
    if (code == 4 || code == 9) {
        const LayerRect changed{access.x, access.y, access.width, access.height};
        PLNotifyLayerChanged(layer, &changed);
    }
    PLEndLayerAccess(&access);
}

// The sections are only checked here; the copy itself goes by the layers' own bounds. An empty
// source section is a success with nothing done.
bool KeyApply(ImageData* source, ImageData* destination, StepParameter parameter) {
    if (source == nullptr || destination == nullptr || source->layer == nullptr ||
        destination->layer == nullptr)
        return false;
    Region section = source->section;
    section.Intersect(source->extent);
    if (section.IsEmpty()) return true;
    // Rows may be a part of the picture but columns may not: with an extent 200 wide, section x
    // [0,200) passes and [50,200) is refused.
    if (!section.x.whole) return false;
    if (destination->flag) {
        Region wanted = destination->section;
        wanted.Intersect(destination->extent);
        if (!wanted.x.whole) return false;
    }
    int32_t width = 0;
    int32_t height = 0;
    PLGetLayerSize(source->layer, &width, &height);
    if (width > 0 && height > 0) {
        // The alpha is rewritten in the destination after the copy, so the source layer keeps its
        // own.
        CopyCommon(destination->layer, source->layer);
        KeyAlpha(destination->layer, parameter.key);
    }
    return true;
}

// ---- Scale

void ScaleExtent(Region* out, Region, StepParameter parameter) {
    *out = AtOrigin(parameter.region);
}

PLScaler ScalerFor(const Region& from, const Region& to) {
    // A negative target size is raised to 0 before the scaler sees it.
    return PLCreateScaler(Width(from.x), Width(from.y), std::max(0, Width(to.x)), std::max(0, Width(to.y)));
}

// The scaler's source rectangle for the wanted region, as a region with all flags clear.
Region MapRegion(PLScaler scaler, const Region& wanted, int32_t extraRows) {
    LayerRect rect{wanted.x.lo, wanted.y.lo, Width(wanted.x), Width(wanted.y)};
    PLMapScalerRect(scaler, &rect);
    return Region(RangeOf(rect.x, rect.x + rect.width), RangeOf(rect.y, rect.y + rect.height + extraRows),
                  false);
}

void ScaleSource(Region* out, Region wanted, StepParameter parameter, Region inputExtent) {
    wanted.Intersect(parameter.region);
    // ScaleApply takes full-width rows only. For a 100 by 50 picture, a request for x [20,40), y
    // [10,20) becomes x [0,100), y [10,20).
    if (!wanted.x.whole) {
        wanted.x.lo = parameter.region.x.lo;
        wanted.x.hi = parameter.region.x.hi;
    }
    if (wanted.IsEmpty() || inputExtent.IsEmpty()) {
        *out = Region(false);
        return;
    }
    PLScaler scaler = ScalerFor(inputExtent, parameter.region);
    if (scaler == nullptr) {
        *out = Region(false);
        return;
    }
    // One spare source row is asked for below the mapped ones, and the intersection drops it when
    // the input ends there.
    Region mapped = MapRegion(scaler, wanted, 1);
    mapped.Intersect(inputExtent);
    *out = mapped;
    PLDestroyScaler(scaler);
}

bool ScaleApply(ImageData* source, ImageData* destination, StepParameter) {
    if (source == nullptr || destination == nullptr || !source->flag || !destination->flag) return false;
    const Region& se = source->extent;
    const Region& de = destination->extent;
    // Both extents have to start at the origin because only their widths and heights go to the
    // scaler.
    if (se.x.lo != 0 || se.y.lo != 0 || de.x.lo != 0 || de.y.lo != 0) return false;
    destination->section.Intersect(de);
    Region from = source->section;
    from.Intersect(se);
    if (from.IsEmpty()) return true;
    const Region& to = destination->section;
    if (!to.x.whole || !from.x.whole || source->layer == nullptr || destination->layer == nullptr)
        return false;
    PLScaler scaler = ScalerFor(se, de);
    if (scaler == nullptr) return false;
    Region mapped = MapRegion(scaler, to, 0);
    mapped.Intersect(from);
    // Turns picture rows into rows of the source view, whose row 0 is from.y.lo: mapped [120,160)
    // in a view of [100,200) becomes [20,60).
    mapped.y.Offset(from.y.lo);
    bool done =
        mapped.x.lo == 0 && mapped.x.hi == Width(se.x) && PLSetScalerWindow(scaler, 0, to.y.lo, to.x.hi) != 0;
    LayerAccess in;
    LayerAccess out;
    // Each access is tried only when the step before it succeeded, and the flags later decide
    // which ones to end.
    const bool haveIn = done && PLBeginLayerAccess(&in, source->layer) != 0;
    const bool haveOut = haveIn && PLBeginLayerAccess(&out, destination->layer) != 0;
    done = done && haveIn && haveOut;
    if (done) {
        // Mapped rows above the view's first row (a negative top) are fed from row 0.
        int32_t sourceRow = std::max(0, mapped.y.lo);
        int32_t row = 0;
        int32_t remaining = Width(to.y);
        while (remaining > 0 && row < out.height && sourceRow < in.height) {
            const auto* feed = reinterpret_cast<const uint32_t*>(in.address + int64_t(sourceRow) * in.stride);
            auto* target = reinterpret_cast<uint32_t*>(out.address + int64_t(row) * out.stride);
            if (PLScaleRow(target, feed, scaler) == 0) break;
            const bool produced = scaler->produced != 0;
            // Input and output advance apart: a source row may be used up without giving a row, or
            // may serve for several.
            if (scaler->wantsRow != 0) ++sourceRow;
            if (produced) {
                ++row;
                --remaining;
            }
        }
    }
    if (haveOut) PLEndLayerAccess(&out);
    if (haveIn) PLEndLayerAccess(&in);
    PLDestroyScaler(scaler);
    return done;
}

StepKind Kind(bool (*apply)(ImageData*, ImageData*, StepParameter),
              void (*extent)(Region*, Region, StepParameter),
              void (*source)(Region*, Region, StepParameter, Region), ImageFactory* (*create)(TicketStep)) {
    StepKind kind;
    kind.Apply = apply;
    kind.GetExtent = extent;
    kind.GetSourceRegion = source;
    kind.CreateFactory = create;
    return kind;
}

} // namespace

// A kind is identified in comparisons by its functions' addresses, `create` included, so steps
// meant to match must be built with the same factory function.
StepKind LoadStepKind(ImageFactory* (*create)(TicketStep)) {
    return Kind(&LoadApply, &LoadExtent, &SameRegion, create);
}

StepKind KeyStepKind(ImageFactory* (*create)(TicketStep)) {
    return Kind(&KeyApply, &KeyExtent, &SameRegion, create);
}

StepKind ScaleStepKind(ImageFactory* (*create)(TicketStep)) {
    return Kind(&ScaleApply, &ScaleExtent, &ScaleSource, create);
}

TicketStep LoadStepOf(const char* name) {
    TicketStep step;
    step.header = LoadStepKind(&CreateTranslucentFactory);
    // The field starts as a shared-kind holder, so the assignment makes a shared string from the
    // plain one's text.
    step.parameter.name = NameString(NethrinPlainStringOf(name), NameString::Made{});
    return step;
}

ImageTicket PictureTicket(const char* name, const Region& section, bool scaled, int32_t width, int32_t height,
                          int32_t key) {
    ImageTicket ticket;
    ticket.section = section;
    // Outermost first: a scaled picture with a key gets scale, key, load, so the key is applied to
    // unscaled pixels. The load step is added in every case, so the chain is never empty.
    if (scaled) {
        TicketStep scale;
        scale.header = ScaleStepKind(&CreateTranslucentFactory);
        scale.parameter.region = Region(RangeOf(0, width), RangeOf(0, height), false);
        ticket.steps.push_back(scale);
    }
    if (key != 0) {
        TicketStep keyStep;
        keyStep.header = KeyStepKind(&CreateTranslucentFactory);
        keyStep.parameter.key = key;
        ticket.steps.push_back(keyStep);
    }
    ticket.steps.push_back(LoadStepOf(name));
    return ticket;
}

// The bytes from the top are alpha, red, green and blue. Pixel 0x80402010 with code 1 gives
// 0x40402010, and with code 6 the alpha is 255 - 64 = 191, so 0xBF402010. The colour bytes are not
// adjusted to the new alpha, and codes outside 1 to 9 return the pixel unchanged.
uint32_t KeyPixel(uint32_t pixel, int32_t code) {
    const uint32_t b = pixel & 0xFF;
    const uint32_t g = (pixel >> 8) & 0xFF;
    const uint32_t r = (pixel >> 16) & 0xFF;
    const uint32_t a = pixel >> 24;
    uint32_t alpha = a;
    switch (code) {
    case 1:
        alpha = r;
        break;
    case 2:
        alpha = b;
        break;
    case 3:
        alpha = g;
        break;
    case 4:
        alpha = 255;
        break;
    case 5:
        alpha = 255 - a;
        break;
    case 6:
        alpha = 255 - r;
        break;
    case 7:
        alpha = 255 - b;
        break;
    case 8:
        alpha = 255 - g;
        break;
    case 9:
        alpha = 0;
        break;
    default:
        break;
    }
    return alpha << 24 | (pixel & 0x00FFFFFFu);
}

} // namespace imagecache
