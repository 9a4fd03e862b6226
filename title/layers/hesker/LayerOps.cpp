// Hesker's whole-layer operations over access records, in the table formulation of over.
#include "title/layers/hesker/LayerOps.h"

#include "title/layers/hesker/Compositing.h"
#include "title/layers/hesker/Layers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace hesker {

namespace {

// Composites, copies, fills, flips and trims whole layers of four-byte pixels. The operations open
// access records with BeginLayerAccess, walk the granted rectangle by first-pixel pointer and
// stride, and end every record they began, even one whose begin answered 0. A null firstB means
// that the second layer has nothing in common with the first. Where notifications are sent,
// refreshes come before the pixel loop and updates after it, while the access is still open. An
// answer of 1 does not prove that pixels changed, as a failed begin or a missing overlap often
// gives 1 too.
inline uint32_t LoadPixel(const uint8_t* at) {
    uint32_t p;
    std::memcpy(&p, at, 4);
    return p;
}

// Copies bytes as LoadPixel does, so a row pointer need not be aligned for uint32_t.
inline void StorePixel(uint8_t* at, uint32_t p) {
    std::memcpy(at, &p, 4);
}

// Pixel (x, y) of a common rectangle from its first pixel.
inline uint8_t* At(uint8_t* first, int32_t stride, int32_t x, int32_t y) {
    // Both products are formed in ptrdiff_t, so a large y times stride does not overflow 32 bits
    // where pointers are wider. The stride is in bytes and x in pixels, hence the factor 4.
    return first + ptrdiff_t(y) * stride + ptrdiff_t(x) * 4;
}

// Names a layer by its place in the access record, so that TwoLayerPass can be told which one to
// refresh and which one to write.
enum class Side { First, Second };

CompositLayer* LayerOf(const CompositLayerAccess& access, Side side) {
    return side == Side::First ? access.layerA : access.layerB;
}

// The common pattern of the two-layer operations: access (first, second), the refreshes in order,
// then (when they overlap) every pixel pair through `op`, whose answer is written to `write`'s layer,
// and its update.
template <typename PixelOp>
int32_t TwoLayerPass(CompositLayer* first, CompositLayer* second, Side refresh1, const Side* refresh2,
                     Side write, PixelOp op) {
    CompositLayerAccess access;
    if (BeginLayerAccess(&access, first, second) == 0) {
        // A failed begin still has to be ended on the same record.
        EndLayerAccess(&access);
        return 1;
    }
    NotifyRefresh(LayerOf(access, refresh1));
    // The refreshes come before the overlap test, so they are sent even when no pixel is then
    // touched.
    if (refresh2 != nullptr) NotifyRefresh(LayerOf(access, *refresh2));
    if (access.firstB == nullptr) {
        EndLayerAccess(&access);
        return 1;
    }
    for (int32_t y = 0; y < access.height; ++y) {
        uint8_t* a = At(access.firstA, access.strideA, 0, y);
        uint8_t* b = At(access.firstB, access.strideB, 0, y);
        // The output row is one of the two input rows. This works because both pixels of a column
        // are loaded before the result is stored, and no later column reads that position again.
        uint8_t* out = write == Side::First ? a : b;
        for (int32_t x = 0; x < access.width; ++x)
            StorePixel(out + 4 * x, op(LoadPixel(a + 4 * x), LoadPixel(b + 4 * x)));
    }
    NotifyUpdate(LayerOf(access, write));
    EndLayerAccess(&access);
    return 1;
}

// TwoLayerPass takes its second refresh as a pointer, with null for none, so the value needs an
// object whose address can be passed.
constexpr Side kRefreshFirstToo = Side::First;

// One access to one layer; on failure it is ended and false answered.
bool BeginSingle(CompositLayerAccess& access, CompositLayer* layer) {
    // The null second layer makes this a one-layer access: only the A fields of the record are
    // used afterwards.
    if (BeginLayerAccess(&access, layer, nullptr) != 0) return true;
    EndLayerAccess(&access);
    return false;
}

// Every pixel of a single access set to `value`: one block when the rows are contiguous.
void FillAccess(const CompositLayerAccess& access, uint32_t value) {
    // Rows without a gap can be treated as one long row. With width 100, height 50 and stride 400
    // there is one run of 5000 pixels; with stride 512 there are 50 runs of 100, and the bytes
    // between them stay untouched, as they may belong to pixels outside the clip.
    const bool contiguous = access.strideA == access.width * 4;
    const int32_t rows = contiguous ? 1 : access.height;
    // The product is taken in 64 bits, since width times height can exceed an int32_t.
    const int64_t perRow = contiguous ? int64_t(access.width) * access.height : access.width;
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = At(access.firstA, access.strideA, 0, y);
        // Zero has four equal bytes, so memset can write it; other values are stored pixel by
        // pixel.
        if (value == 0) {
            std::memset(row, 0, size_t(perRow) * 4);
        } else {
            for (int64_t x = 0; x < perRow; ++x) StorePixel(row + 4 * x, value);
        }
    }
}

// The clear and fill of ClearLayer and SetLayer after the owner's override had its chance.
int32_t FillLayer(CompositLayer* layer, uint32_t value) {
    CompositLayerAccess access;
    // The answer is 1 even when access is refused, so callers cannot tell that nothing was filled.
    if (!BeginSingle(access, layer)) return 1;
    FillAccess(access, value);
    NotifyUpdate(access.layerA);
    EndLayerAccess(&access);
    return 1;
}

} // namespace

// Top is the first layer, so OverPixel gets it as the upper pixel, and the result replaces it.
// Only the bottom layer is refreshed.
int32_t CompositOnTopLayer(CompositLayer* top, CompositLayer* bottom) {
    return TwoLayerPass(top, bottom, Side::Second, nullptr, Side::First, &OverPixel);
}

int32_t CompositOnBottomLayer(CompositLayer* top, CompositLayer* bottom) {
    return TwoLayerPass(top, bottom, Side::Second, nullptr, Side::Second, &OverPixel);
}

// Refreshes bottom and then top. The opacity weakens the bottom pixel before the blend, so the top
// layer's own alpha enters unscaled.
int32_t CompositOnTopLayerEx(CompositLayer* top, CompositLayer* bottom, uint32_t opacity) {
    return TwoLayerPass(top, bottom, Side::Second, &kRefreshFirstToo, Side::First,
                        [opacity](uint32_t t, uint32_t b) { return OverPixel(t, ScaleAlpha(b, opacity)); });
}

// Here the opacity weakens the top pixel, and the bottom layer takes the result.
int32_t CompositOnBottomLayerEx(CompositLayer* top, CompositLayer* bottom, uint32_t opacity) {
    return TwoLayerPass(top, bottom, Side::Second, &kRefreshFirstToo, Side::Second,
                        [opacity](uint32_t t, uint32_t b) { return OverPixel(ScaleAlpha(t, opacity), b); });
}

// Uses the two-layer walk as a copy: the destination's old pixel is passed to the operation but
// ignored, so nothing is blended.
int32_t CopyWithOpacityLayer(CompositLayer* destination, CompositLayer* source, uint32_t opacity) {
    return TwoLayerPass(destination, source, Side::Second, nullptr, Side::First,
                        [opacity](uint32_t, uint32_t s) { return ScaleAlpha(s, opacity); });
}

int32_t CopyLayer(CompositLayer* destination, CompositLayer* source) {
    if (destination == nullptr || destination->root == nullptr) return 0;
    const LayerOverrides* own = destination->root->overrides;
    // An override that answers nonzero has done the copy, and the pixel path is skipped. The
    // destination's override goes first and runs before the source is checked, so it can be handed
    // a null source.
    if (own != nullptr && own->copy != nullptr && own->copy(destination, source) != 0) return 1;
    if (source == nullptr || source->root == nullptr) return 0;
    const LayerOverrides* theirs = source->root->overrides;
    // The source's owner gets its turn only when the destination has no copy override or that one
    // answered 0.
    if (theirs != nullptr && theirs->copy != nullptr && theirs->copy(destination, source) != 0) return 1;

    CompositLayerAccess access;
    if (BeginLayerAccess(&access, destination, source) == 0) {
        EndLayerAccess(&access);
        return 1;
    }
    NotifyRefresh(access.layerB);
    if (access.firstB == nullptr) {
        EndLayerAccess(&access);
        return 1;
    }
    const int32_t rowBytes = access.width * 4;
    // One block move needs both layers to be free of row gaps; otherwise the move would also carry
    // or overwrite bytes outside the rectangle. At width 64 both strides must be 256.
    if (access.strideA == rowBytes && access.strideB == rowBytes) {
        std::memmove(access.firstA, access.firstB, size_t(rowBytes) * size_t(access.height));
    } else {
        for (int32_t y = 0; y < access.height; ++y)
            std::memmove(At(access.firstA, access.strideA, 0, y), At(access.firstB, access.strideB, 0, y),
                         size_t(rowBytes));
    }
    NotifyUpdate(access.layerA);
    EndLayerAccess(&access);
    return 1;
}

// Opens the output twice, once against each source, so each record holds that source's overlap
// with the output. Records are ended in the reverse order of their opening.
int32_t CompositOnOutputLayer(CompositLayer* top, CompositLayer* bottom, CompositLayer* output) {
    CompositLayerAccess withTop;
    CompositLayerAccess withBottom;
    if (BeginLayerAccess(&withTop, output, top) == 0) {
        EndLayerAccess(&withTop);
        return 1;
    }
    if (BeginLayerAccess(&withBottom, output, bottom) == 0) {
        EndLayerAccess(&withBottom);
        EndLayerAccess(&withTop);
        return 1;
    }
    NotifyRefresh(withTop.layerB);
    NotifyRefresh(withBottom.layerB);
    CompositLayer* copyFrom = nullptr;
    // When one source misses the output, the other is simply copied. If both miss it, bottom is
    // chosen and CopyLayer deals with the missing overlap. The choice can be null, hence the test
    // below.
    if (withTop.firstB == nullptr)
        copyFrom = bottom;
    else if (withBottom.firstB == nullptr)
        copyFrom = top;
    if (withTop.firstB == nullptr || withBottom.firstB == nullptr) {
        if (copyFrom != nullptr) {
            // CopyLayer opens its own access to the output while both records here are still open,
            // so accesses to one layer have to nest.
            CopyLayer(output, copyFrom);
            NotifyUpdate(withTop.layerA);
        }
    } else {
        // The bottom's rectangle is to be at least the top's; only what both grant is walked.
        const int32_t width = std::min(withTop.width, withBottom.width);
        const int32_t height = std::min(withTop.height, withBottom.height);
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* out = At(withTop.firstA, withTop.strideA, 0, y);
            // Each row starts at its own access's first pixel, so top and bottom line up only when
            // both overlaps begin at the same output pixel.
            const uint8_t* t = At(withTop.firstB, withTop.strideB, 0, y);
            const uint8_t* b = At(withBottom.firstB, withBottom.strideB, 0, y);
            for (int32_t x = 0; x < width; ++x)
                StorePixel(out + 4 * x, OverPixel(LoadPixel(t + 4 * x), LoadPixel(b + 4 * x)));
        }
        NotifyUpdate(withTop.layerA);
    }
    EndLayerAccess(&withBottom);
    EndLayerAccess(&withTop);
    return 1;
}

namespace {

// A run of columns of one band and the sources covering it (bit 0 the first, bit 1 the second).
struct CoverSpan {
    int32_t left, right;
    int cover;
};

// A band of rows with its spans: two column ranges cut a band into at most three spans.
struct CoverBand {
    int32_t top, bottom;
    CoverSpan spans[3];
    int spanCount;
};

// Sorts at most four edges in place and drops repeats; answers how many remain.
int SortedEdges(int32_t* edges, int count) {
    // Insertion sort, enough for four values. Edges 10, 50, 30, 50 become 10, 30, 50, 50, and the
    // pass below keeps 10, 30, 50 and answers 3. Dropping repeats avoids bands and spans of zero
    // size.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && edges[j - 1] > edges[j]; --j) std::swap(edges[j - 1], edges[j]);
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (kept == 0 || edges[kept - 1] != edges[i]) edges[kept++] = edges[i];
    return kept;
}

} // namespace

// Lays both sources beneath what the output already holds, and the sources may cover different
// parts of it. The area is cut into rectangles with constant cover, so the pixel loop needs no
// bounds tests.
int32_t TwoLayerComposit(CompositLayer* output, CompositLayer* first, CompositLayer* second) {
    CompositLayerAccess f;
    CompositLayerAccess s;
    if (BeginLayerAccess(&f, output, first) == 0) {
        EndLayerAccess(&f);
        return 1;
    }
    if (BeginLayerAccess(&s, output, second) == 0) {
        EndLayerAccess(&s);
        EndLayerAccess(&f);
        return 1;
    }
    // A source without overlap is null here and adds no edges; with both null there are no bands,
    // and only the notifications are sent.
    const CompositRect* covered[2] = {f.firstB != nullptr ? &f.rect : nullptr,
                                      s.firstB != nullptr ? &s.rect : nullptr};
    // Bands between the sorted row edges of the counting sources, spans between their column edges.
    int32_t rowEdges[4];
    int rowEdgeCount = 0;
    for (const CompositRect* r : covered) {
        if (r == nullptr) continue;
        rowEdges[rowEdgeCount++] = r->top;
        rowEdges[rowEdgeCount++] = r->bottom;
    }
    rowEdgeCount = SortedEdges(rowEdges, rowEdgeCount);
    // Four row edges give at most three bands. Sources on rows 0 to 10 and 5 to 20 give edges 0,
    // 5, 10, 20: the first alone on 0 to 5, both on 5 to 10, the second alone on 10 to 20.
    CoverBand bands[3];
    int bandCount = 0;
    for (int e = 0; e + 1 < rowEdgeCount; ++e) {
        CoverBand& band = bands[bandCount];
        band = {rowEdges[e], rowEdges[e + 1], {}, 0};
        int32_t columnEdges[4];
        int columnEdgeCount = 0;
        int bandCover = 0;
        for (int i = 0; i < 2; ++i) {
            // Bands are cut at the sources' own edges, so a source with rows either spans a band
            // completely or misses it; no partial case arises.
            if (covered[i] == nullptr || covered[i]->top > band.top || covered[i]->bottom < band.bottom)
                continue;
            bandCover |= 1 << i;
            columnEdges[columnEdgeCount++] = covered[i]->left;
            columnEdges[columnEdgeCount++] = covered[i]->right;
        }
        if (bandCover == 0) continue; // rows between the sources: left alone
        columnEdgeCount = SortedEdges(columnEdges, columnEdgeCount);
        for (int c = 0; c + 1 < columnEdgeCount; ++c) {
            CoverSpan span{columnEdges[c], columnEdges[c + 1], 0};
            for (int i = 0; i < 2; ++i)
                if ((bandCover & (1 << i)) != 0 && covered[i]->left <= span.left &&
                    covered[i]->right >= span.right)
                    span.cover |= 1 << i;
            // A span with no cover is the gap between two sources that lie side by side; dropping
            // it leaves those output pixels alone.
            if (span.cover != 0) band.spans[band.spanCount++] = span;
        }
        // Advances only for a band that is kept, so a skipped one has its slot reused by the next.
        ++bandCount;
    }
    NotifyRefresh(f.layerB);
    NotifyRefresh(s.layerB);
    const CompositLayerAccess* sources[2] = {&f, &s};
    for (int b = 0; b < bandCount; ++b) {
        const CoverBand& band = bands[b];
        for (int32_t y = band.top; y < band.bottom; ++y) {
            for (int k = 0; k < band.spanCount; ++k) {
                const CoverSpan& span = band.spans[k];
                // Bands and spans hold coordinates of the record's rect, so pixels are addressed
                // from originA and originB, not from the first pixels used elsewhere.
                uint8_t* out = At(f.originA, f.strideA, 0, y);
                for (int32_t x = span.left; x < span.right; ++x) {
                    // The output pixel starts on top and each covering source goes beneath the
                    // result so far. With cover 3 this gives output over first, then that over
                    // second, so the first source lies above the second.
                    uint32_t p = LoadPixel(out + 4 * x);
                    for (int i = 0; i < 2; ++i)
                        if ((span.cover & (1 << i)) != 0)
                            p = OverPixel(p, LoadPixel(At(sources[i]->originB, sources[i]->strideB, x, y)));
                    StorePixel(out + 4 * x, p);
                }
            }
        }
    }
    NotifyUpdate(f.layerA);
    EndLayerAccess(&s);
    EndLayerAccess(&f);
    return 1;
}

// Replaces the output with top over faded middle over bottom; the output's old pixels are not
// read. No refresh or update is sent from here.
int32_t ThreeLayerComposit(CompositLayer* output, CompositLayer* bottom, CompositLayer* middle,
                           CompositLayer* top, uint32_t opacity) {
    CompositLayerAccess withTop;
    CompositLayerAccess withMiddle;
    CompositLayerAccess withBottom;
    if (BeginLayerAccess(&withTop, output, top) == 0) {
        EndLayerAccess(&withTop);
        return 1;
    }
    if (BeginLayerAccess(&withMiddle, output, middle) == 0) {
        EndLayerAccess(&withMiddle);
        EndLayerAccess(&withTop);
        return 1;
    }
    if (BeginLayerAccess(&withBottom, output, bottom) == 0) {
        EndLayerAccess(&withBottom);
        EndLayerAccess(&withMiddle);
        EndLayerAccess(&withTop);
        return 1;
    }
    int32_t result = 1;
    // The three overlaps must have equal sizes, as one pair of loop bounds serves them all. This
    // test comes before the overlap test, so differing sizes answer 1 with nothing written, even
    // if a layer also misses the output.
    if (withTop.width != withMiddle.width || withTop.width != withBottom.width ||
        withTop.height != withMiddle.height || withTop.height != withBottom.height) {
        result = 1;
    } else if (withTop.firstB == nullptr || withMiddle.firstB == nullptr || withBottom.firstB == nullptr) {
        result = 0;
    } else {
        for (int32_t y = 0; y < withTop.height; ++y) {
            uint8_t* out = At(withTop.firstA, withTop.strideA, 0, y);
            const uint8_t* t = At(withTop.firstB, withTop.strideB, 0, y);
            const uint8_t* m = At(withMiddle.firstB, withMiddle.strideB, 0, y);
            const uint8_t* b = At(withBottom.firstB, withBottom.strideB, 0, y);
            for (int32_t x = 0; x < withTop.width; ++x) {
                // The opacity scales only the middle pixel. Top and middle are joined first, and
                // their result is then laid over the bottom.
                const uint32_t p = OverPixel(LoadPixel(t + 4 * x), ScaleAlpha(LoadPixel(m + 4 * x), opacity));
                StorePixel(out + 4 * x, OverPixel(p, LoadPixel(b + 4 * x)));
            }
        }
    }
    EndLayerAccess(&withBottom);
    EndLayerAccess(&withMiddle);
    EndLayerAccess(&withTop);
    return result;
}

// Entries run from bottom to top, and those with no layer or zero opacity are skipped. With
// opacities 0, 255, 128, 0 on real layers, entry 1 is copied as the base, entry 2 is blended over
// it, and entry 3 is ignored.
int32_t CompositMany(CompositLayer* output, const CompositManyEntry* entries, int32_t count) {
    if (output == nullptr || entries == nullptr || count == 0) return 0;
    int32_t base = 0;
    while (base < count && (entries[base].layer == nullptr || entries[base].opacity == 0)) ++base;
    if (base >= count) { // none qualifies, or a negative count
        ClearLayer(output);
        return 1;
    }
    // Full opacity needs no scaling, so it takes the plain copy, which also gives the layers' copy
    // overrides their chance.
    if (entries[base].opacity == 255)
        CopyLayer(output, entries[base].layer);
    else
        CopyWithOpacityLayer(output, entries[base].layer, entries[base].opacity);

    struct Source {
        CompositLayerAccess access;
        uint32_t opacity;
    };
    std::vector<Source> sources;
    try {
        // Room for all remaining entries is taken before any access is opened, so push_back cannot
        // run out of memory with records still open. If this fails, the output holds just the
        // base.
        sources.reserve(size_t(count - base - 1));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    for (int32_t i = base + 1; i < count; ++i) {
        if (entries[i].layer == nullptr || entries[i].opacity == 0) continue;
        Source source{{}, entries[i].opacity};
        // The record is copied into the vector after it was opened, and the copy is the one later
        // ended, so a record must not depend on its own address. A failed begin was already ended
        // by BeginSingle and is not kept.
        if (BeginSingle(source.access, entries[i].layer)) sources.push_back(source);
    }
    if (sources.empty()) return 1;
    CompositLayerAccess out;
    if (BeginSingle(out, output)) {
        for (int32_t y = 0; y < out.height; ++y) {
            uint8_t* row = At(out.firstA, out.strideA, 0, y);
            for (int32_t x = 0; x < out.width; ++x) {
                // The running result starts from the base written above, passes through the
                // sources in entry order and is stored once. Source pixel (x, y) is matched to
                // output pixel (x, y), each counted from its own access's first pixel.
                uint32_t p = LoadPixel(row + 4 * x);
                for (const Source& source : sources) {
                    // Sources are to cover the output; a pixel one does not grant is left to the others.
                    if (x >= source.access.width || y >= source.access.height) continue;
                    const uint32_t s = LoadPixel(At(source.access.firstA, source.access.strideA, x, y));
                    p = OverPixel(ScaleAlpha(s, source.opacity), p);
                }
                StorePixel(row + 4 * x, p);
            }
        }
        EndLayerAccess(&out);
    }
    // The output's record has been ended by now; the sources follow, last opened first.
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) EndLayerAccess(&it->access);
    return 1;
}

int32_t ClearLayer(CompositLayer* layer) {
    if (layer == nullptr || layer->root == nullptr) return 0;
    const LayerOverrides* overrides = layer->root->overrides;
    // A nonzero answer means the owner cleared the layer itself; 0 or no override leads to the
    // plain fill.
    if (overrides != nullptr && overrides->clear != nullptr && overrides->clear(layer) != 0) return 1;
    return FillLayer(layer, 0);
}

int32_t SetLayer(CompositLayer* layer, uint32_t colour) {
    if (layer == nullptr || layer->root == nullptr) return 0;
    const LayerOverrides* overrides = layer->root->overrides;
    // SetLayer has its own hook, fill, so even a colour of 0 does not go through the clear
    // override.
    if (overrides != nullptr && overrides->fill != nullptr && overrides->fill(layer, colour) != 0) return 1;
    return FillLayer(layer, colour);
}

int32_t SetAlphaLayer(CompositLayer* layer, uint32_t alpha) {
    CompositLayerAccess access;
    if (!BeginSingle(access, layer)) return 1;
    for (int32_t y = 0; y < access.height; ++y) {
        uint8_t* row = At(access.firstA, access.strideA, 0, y);
        // Byte 3 holds the alpha of a 0xAARRGGBB pixel in little-endian memory. Only the low eight
        // bits of the argument count: 255 stays 255, while 256 becomes 0.
        for (int32_t x = 0; x < access.width; ++x) row[4 * x + 3] = uint8_t(alpha);
    }
    NotifyUpdate(access.layerA);
    EndLayerAccess(&access);
    return 1;
}

int32_t FlipHorzLayer(CompositLayer* layer) {
    CompositLayerAccess access;
    if (!BeginSingle(access, layer)) return 1;
    NotifyRefresh(access.layerA);
    // An odd width leaves the middle column in place: width 5 gives two pairs, columns 0 and 4,
    // then 1 and 3.
    const int32_t pairs = access.width / 2;
    for (int32_t y = 0; y < access.height && pairs > 0; ++y) {
        uint8_t* row = At(access.firstA, access.strideA, 0, y);
        for (int32_t i = 0; i < pairs; ++i) {
            const uint32_t left = LoadPixel(row + 4 * i);
            StorePixel(row + 4 * i, LoadPixel(row + 4 * (access.width - 1 - i)));
            StorePixel(row + 4 * (access.width - 1 - i), left);
        }
    }
    // An update is sent only if pixels were exchanged; a layer one column wide has no pairs and
    // reports none.
    if (pairs > 0 && access.height > 0) NotifyUpdate(access.layerA);
    EndLayerAccess(&access);
    return 1;
}

int32_t FlipVertLayer(CompositLayer* layer) {
    CompositLayerAccess access;
    if (!BeginSingle(access, layer)) return 1;
    NotifyRefresh(access.layerA);
    const int32_t pairs = access.height / 2;
    for (int32_t j = 0; j < pairs; ++j) {
        uint8_t* upper = At(access.firstA, access.strideA, 0, j);
        uint8_t* lower = At(access.firstA, access.strideA, 0, access.height - 1 - j);
        // Exchanges only the rectangle's own bytes, so anything between rows stays put. The two
        // rows always differ because j stays below half the height, and a middle row is never
        // visited.
        std::swap_ranges(upper, upper + ptrdiff_t(access.width) * 4, lower);
    }
    if (pairs > 0 && access.width > 0) NotifyUpdate(access.layerA);
    EndLayerAccess(&access);
    return 1;
}

int32_t ClipToAlphaLayer(CompositLayer* layer) {
    CompositLayerAccess access;
    if (!BeginSingle(access, layer)) return 1;
    // The minimums start past the far edge and the maximums at -1, so the first visible pixel sets
    // all four, and a maxX still at -1 means that none was found.
    int32_t minX = access.width, minY = access.height, maxX = -1, maxY = -1;
    for (int32_t y = 0; y < access.height; ++y) {
        const uint8_t* row = At(access.firstA, access.strideA, 0, y);
        for (int32_t x = 0; x < access.width; ++x) {
            if (row[4 * x + 3] == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // The access is ended before the clip changes, since the record was granted for the old
    // rectangle.
    EndLayerAccess(&access);
    if (maxX >= 0)
        ClipLayerXYWH(layer, minX + layer->clipRect.left, minY + layer->clipRect.top, maxX - minX + 1,
                      maxY - minY + 1);
    return 1;
}

CompositLayer* ClipToAlphaLayerEx(CompositLayer* layer, int32_t* x, int32_t* y, int32_t* width,
                                  int32_t* height) {
    // Trimming is done on the new layer, so the given layer's own clip stays unchanged. On failure
    // none of the outputs is written.
    CompositLayer* clipped = CreateClippedLayer(layer);
    if (clipped == nullptr) return nullptr;
    ClipToAlphaLayer(clipped);
    // Read after the trim, so the outputs describe the final clip; if nothing was visible, they
    // give the clip that the new layer started with.
    const CompositRect& r = clipped->clipRect;
    if (x != nullptr) *x = r.left;
    if (y != nullptr) *y = r.top;
    if (width != nullptr) *width = r.right - r.left;
    if (height != nullptr) *height = r.bottom - r.top;
    return clipped;
}

} // namespace hesker
