// Gray bitmaps, the marching-squares tracer and the outline record.
#include "title/document/rendering/LogoOutlines.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <new>

#include "title/document/model/Bytes.h"
#include "title/layers/ulvane/Ulvane.h"

namespace restrel {

namespace {

// Copies one channel of a layer into a byte-per-pixel bitmap, traces the border of the pixels that
// reach a threshold, and writes the contours out with y turned upwards. TraceOutline wraps the
// bitmap in a view and runs a Tracer over its two-by-two pixel cells, row by row. Unfinished
// contours wait in the tracer's open list, their ends on cell edges that the next cell or the row
// below picks up. Once its two ends meet, a contour moves to the outline, which GetOutlineRecord
// reads. Bitmaps and outlines are heap objects, given back through FreeGrayBitmap and FreeOutline.
constexpr int64_t kLargestBitmapBytes = int64_t(1) << 31;

// The luminance weights of blue, green and red, out of 255.
uint32_t WeightedSum(const uint8_t* p) {
    // The weights add up to 255, so the sum is at most 255 * 255 = 65025 and one division by 255
    // brings it back to a byte.
    return 29u * p[0] + 149u * p[1] + 77u * p[2];
}

uint8_t ChannelValue(const uint8_t* p, int32_t channel) {
    switch (channel) {
    case 0:
    case 1:
    case 2:
    case 3:
        return p[channel];
    case 4:
        // White at alpha 128 gives 65025 * 128 / 255 / 255 = 128. The product stays below 2^24, so
        // 32 bits hold it.
        return uint8_t(std::min<uint32_t>(WeightedSum(p) * p[3] / 255u / 255u, 255u));
    case 5:
        return uint8_t(std::min<uint32_t>(WeightedSum(p) / 255u, 255u));
    default: // never passed; read as alpha
        return p[3];
    }
}

// The walk over the cells, with its open contours in the order they were made.
class Tracer {
public:
    Tracer(const GrayBitmapView& view, double threshold, TracedOutline& outline)
        : view_(view), t_(threshold), outline_(outline) {}

    void Run() {
        // Starting at -1 lets cells straddle the top and left borders, and the last cells reach
        // one pixel past the others. Nothing is carried from one row to the next through left,
        // because the right corners of a row's last cell are both outside.
        for (int32_t r = -1; r < view_.height; ++r) {
            Contour* left = nullptr;
            for (int32_t c = -1; c < view_.width; ++c) left = Cell(c, r, left);
        }
    }

private:
    using Contour = TracedContour;
    using OpenList = std::list<Contour>;

    // The value at (x, y): -1 outside the bitmap, so every contour closes inside a one-pixel border.
    int32_t Value(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= view_.width || y >= view_.height) return -1;
        return view_.address[int64_t(y) * view_.stride + x];
    }
    // The test for v >= 0 keeps the border outside even when the threshold is zero or negative.
    bool Inside(int32_t v) const { return v >= 0 && double(v) >= t_; }

    // Asked only for edges with one corner inside and one outside, so u - v is never 0 here. With
    // u = 200, v = 50 and a threshold of 125 the crossing lies at 75 / 150 = 0.5. Next to the
    // border it falls on the centre of the inside pixel.
    double Fraction(int32_t u, int32_t v) const {
        if (u >= 0 && v >= 0) return (double(u) - t_) / double(u - v);
        if (u < 0 && v >= 0) return 1.0;
        return 0.0;
    }

    TracedPoint Widen(TracedPoint p) {
        double* b = outline_.bounds;
        b[0] = std::min(b[0], p.x);
        b[1] = std::min(b[1], p.y);
        b[2] = std::max(b[2], p.x);
        b[3] = std::max(b[3], p.y);
        return p;
    }
    TracedPoint Bottom(int32_t c, int32_t r, int32_t p01, int32_t p11) {
        // The key c is the one that cell c of the next row passes to Find, since this bottom edge
        // is that cell's top edge.
        return Widen({c + Fraction(p01, p11) + 0.5, r + 1.5, c, r + 1});
    }
    TracedPoint Right(int32_t c, int32_t r, int32_t p10, int32_t p11) {
        return Widen({c + 1.5, r + Fraction(p10, p11) + 0.5, c + 1, r});
    }

    static bool Collinear(const TracedPoint& neighbour, const TracedPoint& end, const TracedPoint& p) {
        // The cross product of the two steps, compared exactly with 0; a repeated point gives 0
        // too.
        return (end.x - neighbour.x) * (p.y - end.y) - (end.y - neighbour.y) * (p.x - end.x) == 0.0;
    }
    static void AddBack(Contour& k, const TracedPoint& p) {
        // With (1.5, 0.5) and (2.5, 0.5) at the end, (3.5, 0.5) overwrites the last point, so a
        // straight run keeps two points. The key is replaced along with the position, which later
        // lookups need.
        if (k.size() >= 2 && Collinear(k[k.size() - 2], k.back(), p))
            k.back() = p;
        else
            k.push_back(p);
    }
    static void AddFront(Contour& k, const TracedPoint& p) {
        if (k.size() >= 2 && Collinear(k[1], k.front(), p))
            k.front() = p;
        else
            k.push_front(p);
    }

    // A crossing on the top edge and one handed over from the left can share a key, but they then
    // sit at opposite ends of their contours, so `front` selects the one from above.
    Contour* Find(int32_t key, bool front) {
        for (Contour& k : open_)
            if ((front ? k.front() : k.back()).columnKey == key) return &k;
        return nullptr;
    }
    OpenList::iterator Position(Contour* k) {
        for (auto it = open_.begin(); it != open_.end(); ++it)
            if (&*it == k) return it;
        return open_.end();
    }
    Contour* New(const TracedPoint& front, const TracedPoint& back) {
        open_.push_back(Contour{front, back});
        return &open_.back();
    }
    // `a` after the back of `b`; the same contour closes.
    void Join(Contour* a, Contour* b) {
        const auto at = Position(a);
        if (a == b) {
            outline_.contours.push_back(std::move(*a));
        } else {
            b->insert(b->end(), a->begin(), a->end());
        }
        // `a` is gone after this in both branches, so a caller may go on with `b` at most, and
        // with neither when the contour closed.
        open_.erase(at);
    }

    // One cell's action by its inside corners; the contour handed to the next cell.
    Contour* Cell(int32_t c, int32_t r, Contour* left) {
        const int32_t p00 = Value(c, r), p10 = Value(c + 1, r), p01 = Value(c, r + 1),
                      p11 = Value(c + 1, r + 1);
        // Top left counts 8, top right 4, bottom left 2 and bottom right 1. From front to back a
        // contour keeps the inside on its right as seen on screen, and this decides which end a
        // case extends.
        const int code = Inside(p00) << 3 | Inside(p10) << 2 | Inside(p01) << 1 | int(Inside(p11));
        auto D = [&] { return Bottom(c, r, p01, p11); };
        auto R = [&] { return Right(c, r, p10, p11); };
        switch (code) {
        case 0b0001:
            return New(D(), R());
        case 0b0010:
            if (left) AddBack(*left, D());
            return nullptr;
        case 0b0011:
            if (!left) return nullptr;
            AddBack(*left, R());
            return left;
        case 0b0100:
            if (Contour* f = Find(c, true)) {
                AddFront(*f, R());
                return f;
            }
            return nullptr;
        case 0b0101:
            if (Contour* f = Find(c, true)) AddFront(*f, D());
            return nullptr;
        // Two inside corners that touch diagonally stay connected: one line cuts off the top left
        // corner and a new one the bottom right. Case 1001 treats the other diagonal the same way.
        case 0b0110:
            if (Contour* f = Find(c, true); f && left) Join(f, left);
            return New(R(), D());
        case 0b0111:
            if (Contour* f = Find(c, true); f && left) Join(f, left);
            return nullptr;
        case 0b1000:
            if (Contour* k = Find(c, false); k && left) Join(left, k);
            return nullptr;
        case 0b1001:
            if (left) AddFront(*left, D());
            if (Contour* k = Find(c, false)) {
                AddBack(*k, R());
                return k;
            }
            return nullptr;
        case 0b1010:
            if (Contour* k = Find(c, false)) AddBack(*k, D());
            return nullptr;
        case 0b1011:
            if (Contour* k = Find(c, false)) {
                AddBack(*k, R());
                return k;
            }
            return nullptr;
        case 0b1100:
            if (!left) return nullptr;
            AddFront(*left, R());
            return left;
        case 0b1101:
            if (left) AddFront(*left, D());
            return nullptr;
        case 0b1110:
            return New(R(), D());
        default: // 0000 and 1111
            return nullptr;
        }
    }

    const GrayBitmapView& view_;
    const double t_;
    TracedOutline& outline_;
    // A list, because Run and Cell hold pointers to contours while others are added and erased.
    OpenList open_;
};

} // namespace

GrayBitmap* CreateGrayBitmap(int32_t width, int32_t height) {
    // The product is taken in 64 bits; 65536 by 32768 is exactly 2^31 and still passes.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kLargestBitmapBytes) return nullptr;
    auto* bitmap = new (std::nothrow) GrayBitmap;
    if (bitmap == nullptr) return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->stride = width;
    bitmap->data = new (std::nothrow) uint8_t[size_t(width) * size_t(height)]();
    bitmap->ownsData = bitmap->data != nullptr ? 1 : 0;
    return bitmap;
}

int32_t FillGrayBitmap(GrayBitmap* bitmap, uint8_t value) {
    if (bitmap == nullptr || bitmap->data == nullptr) return 0;
    // Going row by row leaves the bytes between width and stride alone.
    for (int32_t y = 0; y < bitmap->height; ++y)
        std::memset(bitmap->data + int64_t(y) * bitmap->stride, value, size_t(bitmap->width));
    return 1;
}

void FreeGrayBitmap(GrayBitmap* bitmap) {
    if (bitmap == nullptr) return;
    if (bitmap->ownsData) delete[] bitmap->data;
    delete bitmap;
}

uint8_t* GetGrayBitmapView(GrayBitmapView* view, const GrayBitmap* bitmap, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1) {
    if (view == nullptr) return nullptr;
    *view = GrayBitmapView{};
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const int32_t w = bitmap ? bitmap->width : 0, h = bitmap ? bitmap->height : 0;
    // In a bitmap 10 wide, corners 12 and -3 are swapped to -3 and 12 and clamped to 0 and 10.
    x0 = std::clamp(x0, 0, w);
    x1 = std::clamp(x1, 0, w);
    y0 = std::clamp(y0, 0, h);
    y1 = std::clamp(y1, 0, h);
    view->left = x0;
    view->top = y0;
    view->right = x1;
    view->bottom = y1;
    if (bitmap != nullptr) {
        view->width = std::max(x1 - x0, 0);
        view->height = std::max(y1 - y0, 0);
        view->stride = bitmap->stride;
        // An empty rectangle gets an address as well, possibly just past a row, so width and
        // height must be checked before reading.
        if (bitmap->data != nullptr) view->address = bitmap->data + int64_t(y0) * bitmap->stride + x0;
    }
    return view->address;
}

int32_t CopyLayerChannel(GrayBitmap* bitmap, Lumaret::StubLayer* layer, int32_t channel) {
    if (bitmap == nullptr || bitmap->data == nullptr) return 1;
    TwoLayerAccess access;
    if (PLBeginLayerAccess(&access.first, layer) == 0) return 1;
    const int32_t w = std::min(access.first.width, bitmap->width);
    const int32_t h = std::min(access.first.height, bitmap->height);
    for (int32_t y = 0; y < bitmap->height; ++y) {
        uint8_t* to = bitmap->data + int64_t(y) * bitmap->stride;
        if (y >= h) {
            std::memset(to, 0, size_t(bitmap->width));
            continue;
        }
        const uint8_t* from = access.first.address + int64_t(y) * access.first.stride;
        // Layer pixels take four bytes each, while the layer's stride already counts bytes.
        for (int32_t x = 0; x < w; ++x) to[x] = ChannelValue(from + 4 * x, channel);
        std::memset(to + w, 0, size_t(bitmap->width - w));
    }
    (void)PLEndTwoLayerAccess(&access);
    return 1;
}

TracedOutline* TraceOutline(const GrayBitmap* bitmap, double threshold) {
    if (bitmap == nullptr) return nullptr;
    try {
        auto outline = std::make_unique<TracedOutline>();
        outline->width = bitmap->width;
        outline->height = bitmap->height;
        // The minima start at the far sides and the maxima at 0, so the first crossing sets them.
        // Without crossings a 10 by 8 bitmap keeps 10, 8, 0, 0.
        outline->bounds[0] = bitmap->width;
        outline->bounds[1] = bitmap->height;
        GrayBitmapView view;
        GetGrayBitmapView(&view, bitmap, 0, 0, bitmap->width, bitmap->height);
        // Without pixels the walk shrinks to one outside cell and gives an outline with no
        // contours instead of null.
        if (view.address == nullptr) view.width = view.height = 0;
        Tracer(view, threshold, *outline).Run();
        return outline.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t GetOutlineRecord(const TracedOutline* outline, uint8_t* header, uint8_t* data, int32_t capacity) {
    if (outline == nullptr || outline->tag != kTracedOutlineTag) return 0;
    const uint64_t contours = outline->contours.size();
    uint64_t points = 0;
    for (const TracedContour& k : outline->contours) points += k.size();
    // Eight bytes per contour and sixteen per point: one contour of four points takes (1 + 8) * 8
    // = 72.
    const uint64_t size = (contours + 2 * points) * 8;
    int32_t result = 1;
    if (data != nullptr) {
        if (capacity >= 0 && uint64_t(capacity) >= size) {
            uint8_t* at = data;
            for (const TracedContour& k : outline->contours) {
                SetWord(at, 0, 0);
                SetWord(at, 4, uint32_t(k.size()));
                at += 8;
                for (const TracedPoint& p : k) {
                    SetDouble(at, 0, p.x);
                    SetDouble(at, 8, outline->height - p.y);
                    at += 16;
                }
            }
        } else {
            // The header is still filled in below, so the caller can read the size it needs and
            // call again.
            result = 0;
        }
    }
    if (header == nullptr || int32_t(Word(header, 0)) < kOutlineHeaderSize) return 0;
    SetWord(header, 4, kOutlineRecordTag);
    SetWord(header, 8, uint32_t(contours));
    SetWord(header, 12, uint32_t(points));
    SetWord(header, 16, uint32_t(size));
    SetWord(header, 20, 0);
    SetDouble(header, 24, outline->bounds[0]);
    SetDouble(header, 32, outline->height - outline->bounds[1]);
    SetDouble(header, 40, outline->bounds[2]);
    SetDouble(header, 48, outline->height - outline->bounds[3]);
    return result;
}

void FreeOutline(TracedOutline* outline) {
    if (outline == nullptr || outline->tag != kTracedOutlineTag) return;
    outline->tag = 0;
    delete outline;
}

} // namespace restrel
