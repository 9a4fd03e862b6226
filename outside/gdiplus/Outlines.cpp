// Coverage rendering of outlines over FreeType's gray rasteriser, and FreeType's stroker for
// widened outlines.
#include "outside/gdiplus/Outlines.h"

#include "outside/gdiplus/Brushes.h"
#include "outside/gdiplus/Raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace gdiplus::detail {
namespace {

// A FreeType library of this file's own for rendering and stroking; FreeType objects are used by
// one thread at a time, so every use holds the lock.
struct OutlineLibrary {
    std::mutex mutex;
    FT_Library library = nullptr;
    OutlineLibrary() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~OutlineLibrary() {
        if (library) FT_Done_FreeType(library);
    }
    static OutlineLibrary& Instance() {
        static OutlineLibrary instance;
        return instance;
    }
};

// FreeType's view of a piece (the piece's points converted to FT_Pos).
struct FtPiece {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Outline outline{};

    explicit FtPiece(const OutlinePiece& piece) : tags(piece.tags) {
        points.resize(piece.xs.size());
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = FT_Vector{FT_Pos(piece.xs[i]), FT_Pos(piece.ys[i])};
        contours.assign(piece.contourEnds.begin(), piece.contourEnds.end());
        outline.n_points = short(points.size());
        outline.n_contours = short(contours.size());
        outline.points = points.data();
        outline.tags = tags.data();
        outline.contours = contours.data();
        outline.flags = piece.flags & ~FT_OUTLINE_OWNER;
    }
};

bool UsablePiece(const OutlinePiece& piece) {
    if (piece.xs.empty() || piece.xs.size() > kMaxPiecePoints || piece.contourEnds.empty()) return false;
    if (piece.ys.size() != piece.xs.size() || piece.tags.size() != piece.xs.size()) return false;
    // Contour ends must rise and stay inside the points, or the rasteriser would read past them.
    int32_t previous = -1;
    for (int16_t end : piece.contourEnds) {
        if (end <= previous || size_t(end) >= piece.xs.size()) return false;
        previous = end;
    }
    return size_t(previous) + 1 == piece.xs.size();
}

// What the span callback needs.
struct SpanTarget {
    const RasterView* view;
    const Brush* brush;
    std::vector<ARGB> run;
    FT_Pos shiftX = 0; // how far the piece was moved right and up, in pixels
    FT_Pos shiftY = 0;
    std::optional<ARGB> solid; // the colour of a solid brush
};

// The colour with its alpha multiplied by the coverage (0..255), rounded.
ARGB Covered(ARGB colour, uint32_t coverage) {
    const uint32_t alpha = ((colour >> 24) * coverage + 127) / 255;
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

void PaintSpans(int y, int count, const FT_Span* spans, void* user) {
    auto* target = static_cast<SpanTarget*>(user);
    // Scanline y covers device row -(y - shiftY) - 1.
    const int64_t row64 = -(int64_t(y) - target->shiftY) - 1;
    if (row64 < 0 || row64 >= target->view->height) return;
    const int32_t row = int32_t(row64);
    for (int i = 0; i < count; ++i) {
        const int64_t left = int64_t(spans[i].x) - target->shiftX;
        const int32_t x0 = int32_t(std::max<int64_t>(left, 0));
        const int32_t x1 = int32_t(std::min<int64_t>(left + spans[i].len, target->view->width));
        if (x0 >= x1 || spans[i].coverage == 0) continue;
        target->run.resize(size_t(x1 - x0));
        if (target->solid) {
            // One colour: the whole span takes it at the span's coverage.
            std::fill(target->run.begin(), target->run.end(), Covered(*target->solid, spans[i].coverage));
        } else {
            for (int32_t x = x0; x < x1; ++x)
                target->run[size_t(x - x0)] = Covered(target->brush->ColourAt(x, row), spans[i].coverage);
        }
        BlendRow(*target->view, x0, row, x1 - x0, target->run.data());
    }
}

int64_t ToFixed(double v) {
    // Points far off any bitmap are held at 2^22 pixels, inside what the rasteriser takes.
    constexpr double kLimit = 268435456.0; // 2^22 pixels in 26.6
    if (std::isnan(v)) return 0;
    return int64_t(std::llround(std::clamp(v * 64.0, -kLimit, kLimit)));
}

void AppendPiecePoint(OutlinePiece& piece, double x, double y) {
    piece.xs.push_back(ToFixed(x));
    piece.ys.push_back(-ToFixed(y));
    piece.tags.push_back(FT_CURVE_TAG_ON);
}

} // namespace

void FillOutline(const RasterView& view, const Brush& brush, const PathOutline& outline) {
    if (!view.scan0 || view.width <= 0 || view.height <= 0) return;
    OutlineLibrary& library = OutlineLibrary::Instance();
    std::lock_guard<std::mutex> hold(library.mutex);
    if (!library.library) return;
    SpanTarget target{&view, &brush, {}, 0, 0, std::nullopt};
    if (const auto* solid = dynamic_cast<const SolidBrush*>(&brush)) target.solid = solid->GetColor();
    for (const OutlinePiece& piece : outline.pieces) {
        if (!UsablePiece(piece)) continue;
        FtPiece ft(piece);
        FT_Raster_Params params{};
        params.source = &ft.outline;
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = PaintSpans;
        params.user = &target;
        // The rasteriser's integer arithmetic rounds negative coordinates differently, so each
        // piece is moved (by whole pixels) to start at (0, 0) as a glyph's own bitmap render does,
        // which keeps its coverage equal to that render's; spans are moved back when painted.
        FT_BBox box{};
        FT_Outline_Get_CBox(&ft.outline, &box);
        if (box.xMin >= FT_Pos(view.width) * 64 || box.xMax <= 0 || box.yMin >= 0 ||
            box.yMax <= -FT_Pos(view.height) * 64)
            continue; // nothing of it on the view
        const FT_Pos shiftX = -(box.xMin >> 6), shiftY = -(box.yMin >> 6);
        FT_Outline_Translate(&ft.outline, shiftX * 64, shiftY * 64);
        target.shiftX = shiftX;
        target.shiftY = shiftY;
        // The view in the moved coordinates.
        params.clip_box = FT_BBox{shiftX, -FT_Pos(view.height) + shiftY, FT_Pos(view.width) + shiftX, shiftY};
        FT_Outline_Render(library.library, &ft.outline, &params);
    }
}

bool WidenOutline(const PathOutline& in, double width, PathOutline& out) {
    OutlineLibrary& library = OutlineLibrary::Instance();
    std::lock_guard<std::mutex> hold(library.mutex);
    if (!library.library) return false;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library.library, &stroker) != 0) return false;
    const FT_Fixed radius = FT_Fixed(std::llround(std::clamp(width, 0.0, 1.0e6) * 32.0));
    FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER_FIXED,
                   FT_Fixed(10) << 16);
    for (const OutlinePiece& piece : in.pieces) {
        if (!UsablePiece(piece)) continue;
        FtPiece ft(piece);
        if (FT_Stroker_ParseOutline(stroker, &ft.outline, false) != 0) continue;
        FT_UInt points = 0, contours = 0;
        if (FT_Stroker_GetCounts(stroker, &points, &contours) != 0) continue;
        if (points == 0 || points > kMaxPiecePoints || contours > kMaxPiecePoints) continue;
        FT_Outline ring{};
        if (FT_Outline_New(library.library, points, FT_Int(contours), &ring) != 0) continue;
        ring.n_points = 0;
        ring.n_contours = 0;
        FT_Stroker_Export(stroker, &ring);
        OutlinePiece made;
        for (int i = 0; i < ring.n_points; ++i) {
            made.xs.push_back(ring.points[i].x);
            made.ys.push_back(ring.points[i].y);
            made.tags.push_back(ring.tags[i]);
        }
        for (int i = 0; i < ring.n_contours; ++i) made.contourEnds.push_back(int16_t(ring.contours[i]));
        FT_Outline_Done(library.library, &ring);
        if (UsablePiece(made)) out.pieces.push_back(std::move(made));
    }
    FT_Stroker_Done(stroker);
    return true;
}

void AppendLineOutline(PathOutline& outline, double x1, double y1, double x2, double y2, double width) {
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (!(length > 0.0) || !std::isfinite(length)) return;
    const double nx = -(y2 - y1) / length * width / 2.0, ny = (x2 - x1) / length * width / 2.0;
    const double corners[8] = {x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny};
    AppendPolygon(outline, corners, 4);
}

void AppendPolygon(PathOutline& outline, const double* points, int32_t count) {
    if (count < 3 || size_t(count) > kMaxPiecePoints) return;
    OutlinePiece piece;
    for (int32_t i = 0; i < count; ++i) AppendPiecePoint(piece, points[2 * i], points[2 * i + 1]);
    piece.contourEnds.push_back(int16_t(count - 1));
    outline.pieces.push_back(std::move(piece));
}

RectF OutlineBounds(const PathOutline& outline) {
    bool any = false;
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const OutlinePiece& piece : outline.pieces)
        for (size_t i = 0; i < piece.xs.size(); ++i) {
            if (!any) {
                minX = maxX = piece.xs[i];
                minY = maxY = piece.ys[i];
                any = true;
            }
            minX = std::min(minX, piece.xs[i]);
            maxX = std::max(maxX, piece.xs[i]);
            minY = std::min(minY, piece.ys[i]);
            maxY = std::max(maxY, piece.ys[i]);
        }
    if (!any) return RectF{};
    return RectF{float(minX / 64.0), float(-maxY / 64.0), float((maxX - minX) / 64.0),
                 float((maxY - minY) / 64.0)};
}

} // namespace gdiplus::detail
